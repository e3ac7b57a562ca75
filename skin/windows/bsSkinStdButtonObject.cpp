#include "skin/windows/bsSkinStdButtonObject.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Gdi.h"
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
    if (const auto* d = dynamic_cast<const TbsDataSkinStdButton*>(data)) {
        Command = d->Command;
        RestoreRect = d->RestoreRect;
        RestoreActiveRect = d->RestoreActiveRect;
        RestoreInActiveRect = d->RestoreInActiveRect;
        RestoreDownRect = d->RestoreDownRect;
        RestoreHint = d->RestoreHint;
        NormalHint = d->Hint;
        Skinned = true;
    }
}

bool TbsSkinStdButtonObject::RestoreFace()
{
    switch (Command) {
    case cmMaximize: return Parent->GetWindowState() == TWindowState::wsMaximized;
    case cmMinimize:
        return Parent->Form()->GetWindowState() == TWindowState::wsMinimized &&
               Parent->Form() != Application->MainForm;
    case cmRollUp: return Parent->RolledUp();
    default: return false;
    }
}

bool TbsSkinStdButtonObject::IconCase() { return Command == cmSysMenu && SkinRectInAPicture && Parent->GetShowIcon(); }

bool TbsSkinStdButtonObject::HitTestMask(int x, int y)
{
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
        MorphFactor = 0;
        return;
    }
    if (Enabled && RestoreFace() && !IsNullRect(RestoreRect)) {
        if (!Parent->FormActive() && !IsNullRect(RestoreInActiveRect)) {
            CopyFace(cnvs, ObjectPicture, RestoreInActiveRect);
        } else if (!Down || IsNullRect(RestoreDownRect) || !MouseIn) {
            if (CanMorph() && MorphUnfinished()) {
                DrawMorphFrame(cnvs, ObjectPicture, RestoreRect, RestoreActiveRect);
                return;
            }
            CopyFace(cnvs, ObjectPicture, Active && !IsNullRect(RestoreActiveRect) ? RestoreActiveRect : RestoreRect);
        } else {
            CopyFace(cnvs, ObjectPicture, RestoreDownRect);
        }
        return;
    }
    TbsSkinButtonObject::Draw(cnvs, update);
}

void TbsSkinStdButtonObject::DrawDefault(TCanvas* cnvs)
{
    if (Command == cmSysMenu && Parent->GetShowIcon()) {
        Parent->DrawSmallIcon(cnvs, ObjectRect.left, ObjectRect.top);
        return;
    }
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0) return;
    TBitmap b;
    b.SetWidth(w);
    b.SetHeight(h);
    TCanvas* c = b.Canvas();
    const bool pressed = Down && MouseIn;
    if (MouseIn) {
        c->Brush()->SetColor(clNavy);
        c->FillRect(win::RECT{0, 0, w, h});
        c->Brush()->SetColor(pressed ? kDownFill : kHotFill);
        c->FillRect(win::RECT{1, 1, w - 1, h - 1});
    } else {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(win::RECT{0, 0, w, h});
    }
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
    case cmSysMenu: break;
    case cmDefault:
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
    if (Command != cmDefault)
        Hint = Parent->CommandInRestoreState(Command) && !RestoreHint.empty() ? RestoreHint : NormalHint;
    if (!IconCase()) TbsSkinButtonObject::MouseEnter();
    // The built-in look has no active face to morph to: show the hot frame now.
    if (!Skinned) Parent->RepaintObject(this);
}

void TbsSkinStdButtonObject::MouseLeave()
{
    if (!IconCase()) TbsSkinButtonObject::MouseLeave();
    if (!Skinned) Parent->RepaintObject(this);
}
