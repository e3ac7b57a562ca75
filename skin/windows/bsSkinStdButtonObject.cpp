/*
 * Paints a caption command button and turns its mouse events into form commands. Painting has two
 * routes: Draw copies a face from ObjectPicture to a canvas, while DrawOnLayer blends one of the
 * images that PrepareLayerImages must have made beforehand. Both use RestoreFace, which reads the
 * form's state afresh on each call, to choose between ordinary and restore faces. A system-menu
 * button may show the form's small icon instead, and then leaves out faces, glow and morphing.
 * Presses and releases lead to ExecuteCommand, except that the system menu is requested on the
 * press.
 */
#include "skin/windows/bsSkinStdButtonObject.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Gdi.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

namespace {
// The hot and pressed fills of the default look (0x00BBGGRR).
constexpr TColor kHotFill = 0xD2BDB6;
constexpr TColor kDownFill = 0xB59385;
} // namespace

TbsSkinStdButtonObject::TbsSkinStdButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : TbsSkinButtonObject(form, data)
{
    // With any other data type the cast gives null and the header's defaults stay: Skinned is
    // false, so Draw takes the DrawDefault route.
    if (const auto* d = dynamic_cast<const TbsDataSkinStdButton*>(data)) {
        Command = d->Command;
        RestoreRect = d->RestoreRect;
        RestoreActiveRect = d->RestoreActiveRect;
        RestoreInActiveRect = d->RestoreInActiveRect;
        RestoreDownRect = d->RestoreDownRect;
        RestoreHint = d->RestoreHint;
        // Kept apart from Hint because MouseEnter overwrites Hint with either this text or
        // RestoreHint.
        NormalHint = d->Hint;
        AlphaMaskPictureIndex = d->AlphaMaskPictureIndex;
        AlphaMaskActivePictureIndex = d->AlphaMaskActivePictureIndex;
        AlphaMaskInActivePictureIndex = d->AlphaMaskInActivePictureIndex;
        Skinned = true;
    }
}

bool TbsSkinStdButtonObject::RestoreFace()
{
    switch (Command) {
    case cmMaximize: return Parent->GetWindowState() == TWindowState::wsMaximized;
    case cmMinimize:
        // This asks the form itself, not Parent, for its state. The main form is excluded, so its
        // minimise button keeps the ordinary face even while minimised.
        return Parent->Form()->GetWindowState() == TWindowState::wsMinimized &&
               Parent->Form() != Application->MainForm;
    case cmRollUp: return Parent->RolledUp();
    default: return false;
    }
}

// Does not test Skinned itself. It is stricter than the test in DrawOnLayer, which shows the icon
// without asking for SkinRectInAPicture.
bool TbsSkinStdButtonObject::IconCase() { return Command == cmSysMenu && SkinRectInAPicture && Parent->GetShowIcon(); }

bool TbsSkinStdButtonObject::HitTestMask(int x, int y)
{
    // The whole icon area takes the mouse; the base class's mask test is for skin faces.
    if (Skinned && IconCase()) return true;
    return TbsSkinButtonObject::HitTestMask(x, y);
}

void TbsSkinStdButtonObject::ShowGlowLayer()
{
    if (!(Skinned && IconCase())) TbsSkinButtonObject::ShowGlowLayer();
}

void TbsSkinStdButtonObject::HideGlowLayer()
{
    if (!(Skinned && IconCase())) TbsSkinButtonObject::HideGlowLayer();
}

bool TbsSkinStdButtonObject::IsMorphing() { return IconCase() ? false : TbsSkinButtonObject::IsMorphing(); }

void TbsSkinStdButtonObject::Draw(TCanvas* cnvs, bool update)
{
    if (!Skinned) {
        DrawDefault(cnvs);
        return;
    }
    if (!SkinLoaded()) return;
    if (IconCase()) {
        Parent->DrawSmallIcon(cnvs, ObjectRect.left, ObjectRect.top);
        // The icon has no second face to blend with, so no morph progress is kept.
        MorphFactor = 0;
        return;
    }
    // A disabled button, or a skin without RestoreRect, falls through to the base class and its
    // ordinary faces even while the restore state holds.
    if (Enabled && RestoreFace() && !IsNullRect(RestoreRect)) {
        // An inactive form comes before the pressed and hovered states, so its face wins even with
        // the button held down.
        if (!Parent->FormActive() && !IsNullRect(RestoreInActiveRect)) {
            CopyFace(cnvs, ObjectPicture, RestoreInActiveRect);
        } else if (!Down || IsNullRect(RestoreDownRect) || !MouseIn) {
            // Also reached when the button is held but the cursor has left it, or when there is no
            // pressed restore face. An unfinished morph draws a frame between the two restore
            // faces instead of either one.
            if (CanMorph() && MorphUnfinished()) {
                DrawMorphFrame(cnvs, ObjectPicture, RestoreRect, RestoreActiveRect);
                return;
            }
            CopyFace(cnvs, ObjectPicture, Active && !IsNullRect(RestoreActiveRect) ? RestoreActiveRect : RestoreRect);
        } else {
            CopyFace(cnvs, ObjectPicture, RestoreDownRect);
        }
        // Leaving here keeps the base class from painting an ordinary face over the restore face.
        return;
    }
    TbsSkinButtonObject::Draw(cnvs, update);
}

void TbsSkinStdButtonObject::PrepareLayerImages()
{
    TbsSkinData* sd = Parent->GetSkinData();
    auto make = [&](std::unique_ptr<TbsBitmap>& image, const win::RECT& face, int maskIndex) {
        // Dropped first, so a face that is now missing leaves nullptr and not the image of an
        // earlier call.
        image.reset();
        if (IsNullRect(face) || !ObjectPicture || !ObjectPicture->Handle()) return;
        const int w = RectWidth(face), h = RectHeight(face);
        image = std::make_unique<TbsBitmap>();
        image->SetSize(w, h);
        {
            TbsBitmapDC from(ObjectPicture->Handle());
            // Moves the face to the image's origin: a face at left 40, top 0, 25 wide and 18 high
            // becomes a 25 by 18 image starting at 0, 0.
            win::BitBlt(image->DC(), 0, 0, w, h, from.Ref().dc, face.left, face.top, win::SRCCOPY);
        }
        image->AlphaBlend = true;
        // A mask the skin does not hold leaves the face opaque.
        const TbsSkinPicture* mask = maskIndex != -1 && sd ? sd->GetActivePicture(maskIndex) : nullptr;
        // DrawOnLayer blends with per-pixel alpha, so even an unmasked face needs its alpha bytes
        // set, here to 255.
        if (!mask || !mask->Handle()) {
            image->SetAlpha(255);
            return;
        }
        TbsBitmap m;
        m.SetSize(w, h);
        {
            TbsBitmapDC from(mask->Handle());
            // The mask is read from its own top left corner, not from the face's position, so one
            // mask can serve several faces of the same size.
            win::BitBlt(m.DC(), 0, 0, w, h, from.Ref().dc, 0, 0, win::SRCCOPY);
        }
        // AC_SRC_ALPHA expects colours already multiplied by alpha: a channel of 200 under a mask
        // grey of 128 becomes about 100.
        AlphaFromMaskPremultiplied(*image, m);
    };
    make(NormalLayerImage, SkinRect, AlphaMaskPictureIndex);
    make(ActiveLayerImage, ActiveSkinRect, AlphaMaskActivePictureIndex);
    make(DownLayerImage, DownSkinRect, AlphaMaskActivePictureIndex);
    make(RestoreLayerImage, RestoreRect, AlphaMaskPictureIndex);
    make(RestoreActiveLayerImage, RestoreActiveRect, AlphaMaskActivePictureIndex);
    make(RestoreDownLayerImage, RestoreDownRect, AlphaMaskActivePictureIndex);
    make(InActiveLayerImage, InActiveSkinRect, AlphaMaskInActivePictureIndex);
    make(RestoreInActiveLayerImage, RestoreInActiveRect, AlphaMaskInActivePictureIndex);
}

TbsBitmap* TbsSkinStdButtonObject::LayerImage()
{
    const bool restore = RestoreFace();
    auto pick = [restore](const std::unique_ptr<TbsBitmap>& restoreImage, const std::unique_ptr<TbsBitmap>& image) {
        // A missing restore image falls back to the ordinary one, so a maximised form still gets a
        // button face.
        return restore && restoreImage ? restoreImage.get() : image.get();
    };
    // The order decides: inactive form, then pressed, then hovered, then normal. A state whose
    // ordinary rectangle is null is passed over.
    if (!Parent->FormActive() && !IsNullRect(InActiveSkinRect))
        return pick(RestoreInActiveLayerImage, InActiveLayerImage);
    if (Down && MouseIn && !IsNullRect(DownSkinRect)) return pick(RestoreDownLayerImage, DownLayerImage);
    if (MouseIn && !IsNullRect(ActiveSkinRect)) return pick(RestoreActiveLayerImage, ActiveLayerImage);
    return pick(RestoreLayerImage, NormalLayerImage);
}

void TbsSkinStdButtonObject::DrawIconOnLayer(TbsBitmap& layer)
{
    if (Parent->IconAlpha()) {
        Parent->DrawSmallIcon(layer.GetCanvas(), ObjectRect.left, ObjectRect.top);
        return;
    }
    // An icon without alpha of its own: the keyed copy makes whatever it
    // covers opaque, the rest (the colour key) shows the layer.
    const win::SIZE s = Parent->GetSmallIconSize();
    if (s.cx <= 0 || s.cy <= 0) return;
    TbsBitmap icon;
    icon.SetSize(s.cx, s.cy);
    // Must come before the icon is drawn: pixels the icon leaves alone keep the key colour and are
    // skipped by the transparent copy.
    icon.FillRect(win::RECT{0, 0, s.cx, s.cy}, kbsTransparentKey);
    Parent->DrawSmallIcon(icon.GetCanvas(), 0, 0);
    icon.Transparent = true;
    icon.DrawToBitmap(layer, ObjectRect.left, ObjectRect.top);
}

void TbsSkinStdButtonObject::DrawOnLayer(TbsBitmap& layer)
{
    if (Command == cmSysMenu && Parent->GetShowIcon()) {
        DrawIconOnLayer(layer);
        return;
    }
    const TbsBitmap* image = LayerImage();
    // The blend function comes from msimg32, so without that library no face is drawn here.
    if (!image || image->Empty() || layer.Empty() || !IsMsimg32Loaded()) return;
    win::BLENDFUNCTION blend;
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    // Source and target sizes are given separately, so the image is stretched when ObjectRect
    // differs from the face's size.
    AlphaBlendFunc(layer.DC(), ObjectRect.left, ObjectRect.top, RectWidth(ObjectRect), RectHeight(ObjectRect),
                   image->DC(), 0, 0, image->Width(), image->Height(), blend);
}

void TbsSkinStdButtonObject::DrawDefault(TCanvas* cnvs)
{
    if (Command == cmSysMenu && Parent->GetShowIcon()) {
        Parent->DrawSmallIcon(cnvs, ObjectRect.left, ObjectRect.top);
        return;
    }
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0) return;
    // Everything is composed in this bitmap at origin 0, 0, and the canvas receives the finished
    // button in one copy at the end.
    TBitmap b;
    b.SetWidth(w);
    b.SetHeight(h);
    TCanvas* c = b.Canvas();
    const bool pressed = Down && MouseIn;
    if (MouseIn) {
        c->Brush()->SetColor(clNavy);
        c->FillRect(win::RECT{0, 0, w, h});
        c->Brush()->SetColor(pressed ? kDownFill : kHotFill);
        // Filling one pixel in from each side leaves a navy frame: at 20 by 18 this covers columns
        // 1 to 18 and rows 1 to 16.
        c->FillRect(win::RECT{1, 1, w - 1, h - 1});
    } else {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(win::RECT{0, 0, w, h});
    }
    // The glyph's top left corner, moved one pixel right and down while pressed: at 25 by 18 it is
    // 7, 5, and pressed 8, 6.
    const int x = w / 2 - 5 + (pressed ? 1 : 0);
    const int y = h / 2 - 4 + (pressed ? 1 : 0);
    const win::COLORREF color = ColorToRGB(Enabled ? clBtnText : clBtnShadow);
    const win::HDC dc = c->GetHandle();
    switch (Command) {
    case cmClose: DrawCloseGlyph(dc, x, y, color); break;
    case cmMaximize:
        if (RestoreFace())
            DrawRestoreGlyph(dc, x, y, color);
        else
            DrawMaximizeGlyph(dc, x, y, color);
        break;
    case cmMinimize:
        if (RestoreFace())
            DrawRestoreGlyph(dc, x, y, color);
        else
            DrawMinimizeGlyph(dc, x, y, color);
        break;
    case cmSysMenu: DrawSysMenuGlyph(dc, x, y, color); break;
    case cmRollUp:
        if (Parent->RolledUp())
            DrawRollDownGlyph(dc, x, y, color);
        else
            DrawRollUpGlyph(dc, x, y, color);
        break;
    case cmMinimizeToTray: DrawMinToTrayGlyph(dc, x, y, color); break;
    case cmDefault: break;
    }
    win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, dc, 0, 0, win::SRCCOPY);
}

void TbsSkinStdButtonObject::ExecuteCommand()
{
    TbsSkinForm* f = Parent;
    switch (Command) {
    // Nothing is left to do on release, as MouseDown has already requested the menu.
    case cmSysMenu: break;
    case cmDefault:
        // Free commands are told apart by IDName, which must match exactly; other names do
        // nothing.
        if (IDName == "zoominbutton")
            win::SendMessage(f->Form()->Handle(), win::WM_SYSCOMMAND, win::SC_MAXIMIZE, 0);
        else if (IDName == "zoomoutbutton")
            win::SendMessage(f->Form()->Handle(), win::WM_SYSCOMMAND, win::SC_MINIMIZE, 0);
        break;
    default: f->RunFrameCommand(Command, [this] { HideGlowLayer(); }); break;
    }
}

void TbsSkinStdButtonObject::MouseDown(int, int, TMouseButton button)
{
    if (!Enabled || button != TMouseButton::mbLeft || Down) return;
    // The icon never goes down, so MouseUp skips the base class's release handling for it too.
    if (!IconCase()) SetDown(true);
    if (Command == cmSysMenu) {
        MenuItem = Parent->GetSystemMenuItems();
        Parent->SystemMenuRequested(ObjectScreenRect());
    }
}

void TbsSkinStdButtonObject::MouseUp(int x, int y, TMouseButton button)
{
    // The close button's events must run while the form is still there.
    if (Command == cmClose) {
        TbsSkinButtonObject::MouseUp(x, y, button);
        // Has to be the last step: closing may destroy the form and this button with it, so no
        // member is touched afterwards.
        if (Active && button == TMouseButton::mbLeft) ExecuteCommand();
        return;
    }
    if (Active && button == TMouseButton::mbLeft) ExecuteCommand();
    if (!IconCase()) TbsSkinButtonObject::MouseUp(x, y, button);
}

void TbsSkinStdButtonObject::DblClick()
{
    if (Command == cmSysMenu) Parent->Form()->Close();
}

void TbsSkinStdButtonObject::MouseEnter()
{
    // Chosen anew on each entry, since the form's state may have changed since the last one. A
    // free command keeps the Hint it has.
    if (Command != cmDefault)
        Hint = Parent->CommandInRestoreState(Command) && !RestoreHint.empty() ? RestoreHint : NormalHint;
    if (!IconCase()) TbsSkinButtonObject::MouseEnter();
    // The built-in look has no active face to morph to: show the hot frame now.
    if (!Skinned) Parent->RepaintObject(this);
}

void TbsSkinStdButtonObject::MouseLeave()
{
    if (!IconCase()) TbsSkinButtonObject::MouseLeave();
    // Takes the navy hot frame off again.
    if (!Skinned) Parent->RepaintObject(this);
}
