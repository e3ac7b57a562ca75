#pragma once
// What the windowed and the windowless skinned bases share: the binding to
// the skin model (held by its life token, looked up by element name), the
// one-draw off-screen paint, the resizable bases' defaults and element
// frame, and the focus-on-click rule of the focusable skinned controls.

#include "platform/components/Messages.h"
#include "skin/data/bsSkinImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TbsSkinData;
class TbsBitmap;
class TbsSkinGeometry;
class TbsDataSkinCustomControl;
class TBitmap;
class TCanvas;
class TFont;
class TWinControl;

// A control's hold on its skin model. The model is not a framework
// component, so its removal is heard through its life token: a model that
// has been destroyed reads as nil.
class TbsSkinBinding {
public:
    TbsSkinData* Data() const { return alive_.expired() ? nullptr : data_; }
    void Set(TbsSkinData* value);
    // The element's index in the usable model, -1 when there is none.
    int32_t IndexOf(const std::string& name) const;

private:
    TbsSkinData* data_ = nullptr;
    std::weak_ptr<bool> alive_;
};

// The whole look built in a fresh width x height bitmap (unskinned or
// skinned) and copied onto canvas in one draw; nothing for an empty size.
void PaintSkinImage(TCanvas* canvas, int width, int height, bool skinned,
                    const std::function<void(TbsBitmap&)>& makeDefault,
                    const std::function<void(TbsBitmap&)>& makeSkin);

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
