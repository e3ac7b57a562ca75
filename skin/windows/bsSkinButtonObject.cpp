/*
 * Runs a skinned push button on the form's frame, with an optional menu that opens on the press.
 * The mouse handlers change Down, MouseIn and Active, and Draw chooses the disabled, pressed or
 * inherited face from them. SetDown is the path for press and release, since it also keeps the
 * morph between the normal and active faces in step.
 */
#include "skin/windows/bsSkinButtonObject.h"

#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/menus/bsSkinMenus.h"
#include "platform/components/MenuItem.h"

TbsSkinButtonObject::TbsSkinButtonObject(TbsSkinForm* form, const TbsDataSkinObject* data)
    : TbsActiveSkinObject(form, data)
{
    if (const auto* b = dynamic_cast<const TbsDataSkinButton*>(data)) {
        DownSkinRect = b->DownRect;
        DisableSkinRect = b->DisableSkinRect;
    }
}

void TbsSkinButtonObject::Draw(TCanvas* cnvs, bool update)
{
    if (!SkinLoaded()) return;
    if (!Enabled && !IsNullRect(DisableSkinRect))
        CopyFace(cnvs, ObjectPicture, DisableSkinRect);
    else if (Down && MouseIn && !IsNullRect(DownSkinRect))
        CopyFace(cnvs, ObjectPicture, DownSkinRect);
    else
        TbsActiveSkinObject::Draw(cnvs, update);
}

// A press ends a running morph at its fully active end, 1.0, and a release starts morphing again
// from there.
void TbsSkinButtonObject::SetDown(bool value)
{
    Down = value;
    if (CanMorph() && Active) MorphFactor = 1.0;
    Parent->RepaintObject(this);
    if (CanMorph() && !Down) StartMorph();
}

void TbsSkinButtonObject::MouseDown(int x, int y, TMouseButton button)
{
    if (!Enabled) return;
    if (button == TMouseButton::mbLeft && !Down) {
        SetDown(true);
        TrackMenu();
    }
    TbsActiveSkinObject::MouseDown(x, y, button);
}

void TbsSkinButtonObject::MouseUp(int x, int y, TMouseButton button)
{
    if (!Enabled) return;
    // A button with a menu ignores the release, because it stays down for as long as the menu is
    // open.
    if (button == TMouseButton::mbLeft && !MenuItem && Down) SetDown(false);
    TbsActiveSkinObject::MouseUp(x, y, button);
}

void TbsSkinButtonObject::MouseEnter()
{
    MouseIn = true;
    Active = true;
    // The cursor came back to a button still held down: the pressed face returns at once, with no
    // morph.
    if (Down && !IsNullRect(DownSkinRect)) {
        if (CanMorph()) MorphFactor = 1.0;
        Parent->RepaintObject(this);
    } else if (!IsNullRect(ActiveSkinRect)) {
        StartMorph();
    }
    Parent->DoMouseEnterEvent(IDName);
    ShowGlowLayer();
}

void TbsSkinButtonObject::MouseLeave()
{
    MouseIn = false;
    Active = false;
    Parent->RepaintObject(this);
    StartMorph();
    Parent->DoMouseLeaveEvent(IDName);
    HideGlowLayer();
}

void TbsSkinButtonObject::TrackMenu()
{
    if (!MenuItem || MenuItem->Count() == 0) return;
    Parent->GlowLayer()->Hide();
    Parent->MenuGlowLayer()->Hide();
    const win::RECT r = ObjectScreenRect();
    if (auto* menu = dynamic_cast<TbsSkinPopupMenu*>(MenuItem->GetParentMenu())) {
        menu->PopupAtRect(r, PopupUp);
        return;
    }
    Parent->SkinMenuOpen();
    Parent->SkinMenu()->OpenMenu(nullptr, Parent->GetMenuSkinData(), 0, r, MenuItem, PopupUp);
}
