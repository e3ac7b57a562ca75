/*
 * Connects controls to a skin model that may disappear before they do, and supplies the painting,
 * font and focus steps they share. A binding turns an element name into an index, BindFrame turns
 * that index into frame data, and PaintSkinImage builds the chosen look in a bitmap before it
 * reaches the screen. The remaining functions keep no state of their own and work on the objects
 * passed in.
 */
#include "skin/controls/bsSkinBinding.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/components/WinControl.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/controls/bsSkinGeometry.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

void TbsSkinBinding::Set(TbsSkinData* value)
{
    // Pointer and token must change together, because Data judges the pointer by the token. A null
    // model leaves an empty token, which counts as expired.
    data_ = value;
    alive_ = value ? value->LifeToken() : std::weak_ptr<bool>();
}

int32_t TbsSkinBinding::IndexOf(const std::string& name) const
{
    TbsSkinData* data = UsableSkin(Data());
    return data ? data->IndexOfControl(name) : -1;
}

void PaintSkinImage(TCanvas* canvas, int width, int height, bool skinned,
                    const std::function<void(TbsBitmap&)>& makeDefault,
                    const std::function<void(TbsBitmap&)>& makeSkin, TbsBitmap* buffer)
{
    if (width <= 0 || height <= 0) return;
    TbsBitmap fresh;
    // The caller's buffer is used when there is one; fresh then stays unused.
    TbsBitmap& b = buffer ? *buffer : fresh;
    b.Renew(width, height);
    if (skinned)
        makeSkin(b);
    else
        makeDefault(b);
    b.Draw(canvas, 0, 0);
}

std::unique_ptr<TFont> MakeDefaultSkinFont()
{
    auto f = std::make_unique<TFont>();
    f->SetName("Arial");
    f->SetHeight(14);
    f->SetStyle(0);
    return f;
}

void FillDefaultImage(TbsBitmap& b, int width, int height)
{
    TCanvas* c = b.GetCanvas();
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(win::RECT{0, 0, width, height});
}

const TbsDataSkinCustomControl* BindFrame(TbsSkinGeometry& g, TbsSkinData* data, int32_t index)
{
    // There is no range check, so the caller must pass an index that was just looked up in this
    // same model.
    const auto* d = dynamic_cast<const TbsDataSkinCustomControl*>(data->ControlList[index].get());
    if (!d) {
        // Only the mode and the picture are reset here; the other frame fields keep their earlier
        // values, and the null picture is what tells callers to draw the default look.
        g.ResizeMode = 0;
        g.Picture = nullptr;
        return nullptr;
    }
    g.CopyFrame(*d);
    g.Picture = data->GetActivePicture(d->PictureIndex);
    // The mode is asked for after CopyFrame, so that it answers for the new element's frame.
    g.ResizeMode = g.GetResizeMode();
    return d;
}

bool FocusOnClick(TWinControl& control, bool designing, bool& clicksDisabled, const TMessage& m)
{
    switch (m.Msg) {
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
        if (!designing && control.HandleAllocated() && !control.Focused()) {
            // SetFocus sends messages before it returns, and command messages among them come back
            // through this function. The flag marks them as used up, so taking the focus does not
            // count as a click.
            clicksDisabled = true;
            if (control.CanFocus()) control.SetFocus();
            clicksDisabled = false;
            // The focus was refused or went elsewhere at once, so the click is dropped.
            if (!control.Focused()) return true;
        }
        return false;
    case CN_COMMAND: return clicksDisabled;
    default: return false;
    }
}

TbsPictureRef GlyphRef(TBitmap& glyph)
{
    TbsPictureRef ref;
    if (glyph.Empty()) return ref;
    // The reference borrows the glyph's DC and pixel memory, so it may be used only while the
    // glyph exists and is unchanged.
    ref.dc = glyph.Canvas()->GetHandle();
    ref.width = glyph.GetWidth();
    ref.height = glyph.GetHeight();
    ref.bits = glyph.ScanLine(0);
    ref.stride = glyph.GetWidth();
    return ref;
}

void SkinFaceFont(TFont& font, bool useSkin, const std::string& name, int32_t height, TFontStyles style,
                  const TFont& defaultFont, TbsSkinData* data)
{
    if (useSkin) {
        font.SetName(name);
        font.SetHeight(height);
        font.SetStyle(style);
    } else {
        font.Assign(defaultFont);
    }
    // This comes last because Assign copies the default font's character set along with the rest.
    font.SetCharset(SkinCharset(data, defaultFont));
}

uint8_t SkinCharset(TbsSkinData* data, const TFont& fallback)
{
    return data && data->GetResourceStrData() ? data->GetResourceStrData()->CharSet : fallback.GetCharset();
}

void DrawHLine(win::HDC dc, int x1, int x2, int y, TColor color)
{
    const win::HPEN pen = win::CreatePen(win::PS_SOLID, 1, ColorToRGB(color));
    const win::HGDIOBJ old = win::SelectObject(dc, pen);
    win::MoveToEx(dc, x1, y, nullptr);
    win::LineTo(dc, x2, y);
    // The pen must be out of the DC before it is deleted, since GDI does not free an object that
    // is still selected.
    win::SelectObject(dc, old);
    win::DeleteObject(pen);
}

void DrawTextIn(win::HDC dc, const std::string& text, win::RECT r, win::UINT flags, TColor color)
{
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ColorToRGB(color));
    // The rectangle is a by-value copy, so flags that make DrawText adjust it do not affect the
    // caller.
    win::DrawText(dc, text, -1, &r, flags);
}

void RealizeCanvasFont(TCanvas* c) { c->TextExtent(""); }
