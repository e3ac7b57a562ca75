#pragma once
// What the windowed and the windowless skinned bases share: the binding to
// the skin model (held by its life token, looked up by element name), the
// one-draw off-screen paint, the resizable bases' defaults and element
// frame, the focus-on-click rule of the focusable skinned controls, and a
// few drawing steps the controls share.

#include "platform/components/Graphics.h"
#include "platform/components/Messages.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TbsBitmap;
class TbsSkinGeometry;
class TbsDataSkinCustomControl;
class TBitmap;
class TCanvas;
class TFont;
class TWinControl;

// A control's hold on its skin model. The model is not a framework
// component, so its removal is heard through its life token: a model that
// has been destroyed reads as nil. Controls not built on the skinned bases
// (the std label, the splitter, the bevel) also keep their element's name
// and index here.
class TbsSkinBinding {
public:
    TbsSkinBinding() = default;
    explicit TbsSkinBinding(std::string name) : Name(std::move(name)) {}

    TbsSkinData* Data() const { return alive_.expired() ? nullptr : data_; }
    void Set(TbsSkinData* value);
    // The element's index in the usable model, -1 when there is none.
    int32_t IndexOf(const std::string& name) const;
    // Looks Name up again into Index.
    int32_t Resolve() { return Index = IndexOf(Name); }
    // The element at Index as a D, nil while unskinned or of another class.
    template <class D>
    const D* Element() const
    {
        TbsSkinData* d = Data();
        if (!d || Index < 0 || size_t(Index) >= d->ControlList.size()) return nullptr;
        return dynamic_cast<const D*>(d->ControlList[size_t(Index)].get());
    }

    std::string Name;
    int32_t Index = -1;

private:
    TbsSkinData* data_ = nullptr;
    std::weak_ptr<bool> alive_;
};

// The whole look built in a fresh width x height bitmap (unskinned or
// skinned) and copied onto canvas in one draw; nothing for an empty size.
// A caller that paints often at one size names its own buffer, renewed
// for each look (TbsBitmap::Renew), instead of a bitmap made each time.
void PaintSkinImage(TCanvas* canvas, int width, int height, bool skinned,
                    const std::function<void(TbsBitmap&)>& makeDefault,
                    const std::function<void(TbsBitmap&)>& makeSkin, TbsBitmap* buffer = nullptr);

// The default font of the resizable bases: Arial, 14 pixels, plain.
std::unique_ptr<TFont> MakeDefaultSkinFont();
// The unskinned look of the resizable bases: button face over the bitmap.
void FillDefaultImage(TbsBitmap& b, int width, int height);
// Copies the element's frame and picture into g; nil (and g without a
// picture) when the element is not a resizable one. data must be usable.
const TbsDataSkinCustomControl* BindFrame(TbsSkinGeometry& g, TbsSkinData* data, int32_t index);

// Focus-on-click of a focusable skinned control: a click first takes the
// focus, and the command messages the focus change raises are not clicks.
// True when m is used up and must not go on.
bool FocusOnClick(TWinControl& control, bool designing, bool& clicksDisabled, const TMessage& m);

// A framework bitmap as the glyph routines read it.
TbsPictureRef GlyphRef(TBitmap& glyph);

// What the skinned form's broadcast calls, after every skin change, on a
// control that is not built on the skinned bases when its model is the form's.
class IbsSkinReapplicable {
public:
    virtual ~IbsSkinReapplicable() = default;
    virtual TbsSkinData* SkinData() const = 0;
    virtual void ChangeSkinData() = 0;
};

// data when it holds a loaded skin, else nil (bsSkinControl.cpp).
TbsSkinData* UsableSkin(TbsSkinData* data);

// The element called name in data, as a D; nil when the model is unusable,
// or the element is missing or of another class.
template <class D>
const D* FindSkinElement(TbsSkinData* data, const std::string& name)
{
    data = UsableSkin(data);
    if (!data) return nullptr;
    const int32_t i = data->IndexOfControl(name);
    if (i < 0 || size_t(i) >= data->ControlList.size()) return nullptr;
    return dynamic_cast<const D*>(data->ControlList[size_t(i)].get());
}
// The face font of a skinned control: the element's name, height and style
// when useSkin, else a copy of defaultFont; the skin's character set, else
// defaultFont's.
void SkinFaceFont(TFont& font, bool useSkin, const std::string& name, int32_t height, TFontStyles style,
                  const TFont& defaultFont, TbsSkinData* data);
// The skin's character set, else the fallback font's.
uint8_t SkinCharset(TbsSkinData* data, const TFont& fallback);
// A one-pixel line from (x1, y) to (x2, y), x2 not drawn.
void DrawHLine(win::HDC dc, int x1, int x2, int y, TColor color);
// DrawText of text in r in color, transparent.
void DrawTextIn(win::HDC dc, const std::string& text, win::RECT r, win::UINT flags, TColor color);
// Selects the canvas font into its DC (the canvas does so lazily).
void RealizeCanvasFont(TCanvas* c);
