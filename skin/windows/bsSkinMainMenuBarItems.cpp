// The entries of the main menu bar: items that open their menu item's
// submenu, and the buttons of a maximised MDI child.

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "platform/win/Encoding.h"
#include "platform/win/Text.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/data/bsDataSkinObject.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include <algorithm>

namespace {

// Returns null when the bar has no skin data or the entry has no descriptor. Each entry calls this
// once, in its constructor, and keeps the raw pointer, so an entry must not outlive the skin data
// it was built from.
const TbsSkinPicture* PictureOf(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* d)
{
    TbsSkinData* sd = bar->SkinData();
    return sd && d ? sd->GetActivePicture(d->ActivePictureIndex) : nullptr;
}

// Copies src of pic into a fresh bitmap of w x h (stretched).
void CopyInto(TbsBitmap& b, const TbsSkinPicture* pic, const win::RECT& src, int w, int h)
{
    b.SetSize(w, h);
    // The bitmap gets its size before this test, so the caller has a w x h bitmap to blend or copy
    // even when there is no picture.
    if (!pic || !pic->Handle() || IsNullRect(src)) return;
    TbsBitmapDC from(pic->Handle());
    win::StretchBlt(b.DC(), 0, 0, w, h, from.Ref().dc, src.left, src.top, RectWidth(src), RectHeight(src),
                    win::SRCCOPY);
}

} // namespace

// ---- the morphing base ------------------------------------------------------------

TbsMenuBarObject::TbsMenuBarObject(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* d) : Parent(bar)
{
    // Without a descriptor the entry keeps its field defaults: no picture, no morphing and empty
    // rectangles.
    if (!d) return;
    IDName = d->SectionName;
    SkinRect = ObjectRect = d->SkinRect;
    // The pressed face starts out as the active one; the item and button constructors replace it
    // with their own when their descriptor type matches.
    ActiveSkinRect = DownRect = d->ActiveSkinRect;
    // A morph blends towards the active face, so it is turned off when the skin gives none.
    Morphing = d->Morphing && !IsNullRect(d->ActiveSkinRect);
    MorphKind = d->MorphKind;
    Picture = PictureOf(bar, d);
}

// With morphing nothing is painted here: the timer is started and the drawing is left to
// MorphStep. Otherwise the entry is drawn at once in its new state.
void TbsMenuBarObject::ReDraw()
{
    if (CanMorph())
        Parent->MorphTimer()->SetEnabled(true);
    else
        Parent->DrawObject(this);
}

void TbsMenuBarObject::MouseEnter()
{
    MouseIn = Active = true;
    ReDraw();
}

void TbsMenuBarObject::MouseLeave()
{
    MouseIn = Active = false;
    ReDraw();
}

// True while MorphFactor has not reached the end that Active asks for, 1 when active and 0 when
// not. A pressed entry with its own pressed face does not blend, whatever the factor is.
bool TbsMenuBarObject::IsMorphing()
{
    if (Down && !IsNullRect(DownRect)) return false;
    return (Active && MorphFactor < 1) || (!Active && MorphFactor > 0);
}

bool TbsMenuBarObject::CanMorph() const
{
    TbsSkinData* sd = Parent->UsableSkinData();
    return Morphing && sd && sd->EnableSkinEffects;
}

void TbsMenuBarObject::MorphStep()
{
    // A full fade takes five steps: from 0 through 0.2, 0.4, 0.6 and 0.8 to 1. Changing Active
    // midway turns the fade round from the current value without a jump.
    SetMorphFactor(Active ? MorphFactor + 0.2 : MorphFactor - 0.2);
    Parent->DrawObject(this);
}

// IsMorphing compares with exactly 0 and 1, so a tiny remainder left by subtraction would keep the
// fade going. Values outside the range are clamped too: 1.2 is stored as 1.
void TbsMenuBarObject::SetMorphFactor(double value)
{
    // Steps of 0.2 do not add up exactly; the ends must be reached.
    MorphFactor = value < 0.0001 ? 0.0 : value > 0.9999 ? 1.0 : value;
}

void TbsMenuBarObject::DrawMorph(TCanvas* cnvs, const win::RECT& normal, const win::RECT& active)
{
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0) return;
    // Both faces are stretched to the size of the entry first, so that the two bitmaps handed to
    // the blend have equal dimensions.
    TbsBitmap a, b;
    CopyInto(a, Picture, normal, w, h);
    CopyInto(b, Picture, active, w, h);
    TbsBitmap out;
    out.SetSize(w, h);
    DrawMorphedFaces(out.DC(), a, b, MorphKind, MorphFactor);
    win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, out.DC(), 0, 0, win::SRCCOPY);
}

void TbsMenuBarObject::DrawDefaultFace(TCanvas* c, bool hot, bool pressed)
{
    // The canvas is a bitmap of the entry's own size, so ObjectRect supplies only width and height
    // and drawing starts at 0, 0.
    const win::RECT r{0, 0, RectWidth(ObjectRect), RectHeight(ObjectRect)};
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(r);
    if (!hot && !pressed) return;
    // The whole rectangle is filled with the frame colour, then the inside, one pixel smaller on
    // each side, with the face colour. What remains visible is a one-pixel frame.
    c->Brush()->SetColor(TColor(0x800000));
    c->FillRect(r);
    c->Brush()->SetColor(pressed ? TColor(0xB59385) : TColor(0xD2BDB6));
    c->FillRect(win::RECT{1, 1, r.right - 1, r.bottom - 1});
}

// ---- items -------------------------------------------------------------------------

TbsSkinMainMenuBarItem::TbsSkinMainMenuBarItem(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* d)
    : TbsMenuBarObject(bar, d)
{
    // With any other descriptor, or none, SkinSupport stays false and the item uses the plain look
    // and the bar's default font.
    if (const auto* m = dynamic_cast<const TbsDataSkinMainMenuItem*>(d)) {
        SkinSupport = true;
        FontName = m->FontName;
        FontHeight = m->FontHeight;
        FontStyle = m->FontStyle;
        FontColor = m->FontColor;
        ActiveFontColor = m->ActiveFontColor;
        DownFontColor = m->DownFontColor;
        UnEnabledFontColor = m->UnEnabledFontColor;
        TextRct = m->TextRect;
        DownRect = m->DownRect;
        ItemLeftOffset = m->ItemLeftOffset;
        ItemRightOffset = m->ItemRightOffset;
        StretchEffect = m->StretchEffect;
        AnimateSkinRect = m->AnimateSkinRect;
        FrameCount = m->FrameCount;
        AnimateInterval = m->AnimateInterval;
        InActiveAnimation = m->InActiveAnimation;
        // The descriptor's DownRect has just overwritten the base class's fallback, so it is
        // applied again here: an empty pressed face becomes the active face, or the normal one if
        // that is empty too.
        if (IsNullRect(DownRect)) DownRect = IsNullRect(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
        if (IsNullRect(ActiveSkinRect)) Morphing = false;
    }
    WasEnabled = Enabled;
}

bool TbsSkinMainMenuBarItem::HasAnimation() const
{
    TbsSkinData* sd = Parent->UsableSkinData();
    return !IsNullRect(AnimateSkinRect) && sd && sd->EnableSkinEffects;
}

// Cuts one frame out of the animation strip. FrameIndex counts from 1, and a strip taller than the
// normal face is read downwards, any other from left to right. With a face 20 high and a strip at
// top 0, 100 high with 5 frames, frame 3 spans 40 to 60.
win::RECT TbsSkinMainMenuBarItem::AnimationFrame() const
{
    // Keeps the divisions below valid when the skin gives a frame count of 0.
    const int n = std::max(1, FrameCount);
    win::RECT r = AnimateSkinRect;
    if (RectHeight(AnimateSkinRect) > RectHeight(SkinRect)) {
        const int h = RectHeight(AnimateSkinRect) / n;
        r.top = AnimateSkinRect.top + (FrameIndex - 1) * h;
        r.bottom = r.top + h;
    } else {
        const int w = RectWidth(AnimateSkinRect) / n;
        r.left = AnimateSkinRect.left + (FrameIndex - 1) * w;
        r.right = r.left + w;
    }
    return r;
}

void TbsSkinMainMenuBarItem::SelectFont(TCanvas* c) const
{
    TFont* f = c->Font();
    if (SkinSupport && Parent->UseSkinFont) {
        f->SetName(FontName);
        f->SetHeight(FontHeight);
        f->SetStyle(FontStyle);
    } else {
        f->Assign(*Parent->DefItemFont());
    }
    TbsSkinData* sd = Parent->SkinData();
    // The charset is set after either font choice, so the one in the skin's string resources also
    // replaces that of the default font.
    f->SetCharset(sd && sd->GetResourceStrData() ? sd->GetResourceStrData()->CharSet
                                                   : Parent->DefItemFont()->GetCharset());
}

// Reads the right edge of the item before it, so items must be laid out in list order. Draw calls
// this, which means that painting an item also updates its position and its Enabled state.
bool TbsSkinMainMenuBarItem::Layout(TCanvas* c)
{
    // After the nearest item before this one (child buttons do not count).
    int left = 0;
    auto& list = Parent->BarObjects();
    for (size_t i = 0; i < list.size() && list[i].get() != this; ++i)
        if (dynamic_cast<TbsSkinMainMenuBarItem*>(list[i].get())) left = list[i]->ObjectRect.right;
    // A left edge of 0 means that no earlier item was found, so this one starts at the beginning
    // of the items area.
    if (left == 0) left = Parent->ItemsArea.left;
    const int top = Parent->ItemsArea.top;
    SelectFont(c);
    const std::u16string text = win::AnsiToWide(MenuItem ? MenuItem->Caption : "");
    win::RECT tr{0, 0, 0, 0};
    const win::HDC dc = c->GetHandle();
    win::HGDIOBJ old = win::SelectObject(dc, c->Font()->Handle());
    DrawTextWide(dc, text, tr, win::DT_CALCRECT | win::DT_CENTER);
    win::SelectObject(dc, old);
    const int w = RectWidth(tr);
    // The skinned width keeps the margins around the skin's text area and swaps that area for the
    // measured caption. With SkinRect 60 wide, TextRct 40 and a caption of 50, the item is 60 - 40
    // + 50 + 2 = 72 wide; the plain look gives 50 + 12 = 62.
    if (SkinSupport)
        ObjectRect = win::RECT{left, top, left + (RectWidth(SkinRect) - RectWidth(TextRct)) + w + 2,
                               top + RectHeight(SkinRect)};
    else
        ObjectRect = win::RECT{left, top, left + w + 12, Parent->ItemsArea.bottom};
    // With ScrollMenu the last 5 pixels of the area stay free: if it ends at 400, an item may
    // reach 395.
    const int limit = Parent->ScrollMenu ? Parent->ItemsArea.right - 5 : Parent->ItemsArea.right;
    if (ObjectRect.right > limit) {
        Parent->ItemsOverflow = true;
        // Enabled is saved only on the change from fitting to not fitting. Saving it on every
        // failed layout would store the false set here, and the item would stay disabled once
        // there was room again.
        if (FitsOnBar) {
            WasEnabled = Enabled;
            Enabled = false;
            FitsOnBar = false;
        }
        // ObjectRect keeps its position past the limit, so the next item starts there and fails
        // the test as well.
        return false;
    }
    if (!FitsOnBar) {
        FitsOnBar = true;
        Enabled = WasEnabled;
    }
    return true;
}

void TbsSkinMainMenuBarItem::DrawText(TCanvas* c, win::RECT r, TColor color, bool selected)
{
    (void)selected;
    if (!MenuItem) return;
    const std::u16string text = win::AnsiToWide(MenuItem->Caption);
    const win::HDC dc = c->GetHandle();
    // The old font goes back into the device context after drawing, because a GDI font must not be
    // deleted while it is still selected.
    win::HGDIOBJ old = win::SelectObject(dc, c->Font()->Handle());
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, ColorToRGB(color));
    DrawTextWide(dc, text, r,
                 win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE | Parent->DrawTextBiDiModeFlagsReadingOnly());
    win::SelectObject(dc, old);
}

void TbsSkinMainMenuBarItem::Draw(TCanvas* cnvs)
{
    if (SkinSupport && (IsNullRect(SkinRect) || IsNullRect(TextRct))) return;
    // The position depends on the caption and on the previous item, so it is worked out again
    // before each drawing. An item that does not fit leaves the canvas untouched.
    if (!Layout(cnvs)) return;
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0) return;
    TBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    SelectFont(c);
    if (!SkinSupport) {
        DrawDefaultFace(c, MouseIn, Down);
        win::RECT tr{0, 0, 0, 0};
        const std::u16string text = win::AnsiToWide(MenuItem ? MenuItem->Caption : "");
        {
            const win::HDC dc = c->GetHandle();
            win::HGDIOBJ old = win::SelectObject(dc, c->Font()->Handle());
            DrawTextWide(dc, text, tr, win::DT_CALCRECT | win::DT_CENTER);
            win::SelectObject(dc, old);
        }
        const int th = RectHeight(tr);
        // Centres the caption by its measured height: with h 22 and a text height of 14 it runs
        // from 4 to 18. A pressed item shifts it by one pixel right and down.
        win::RECT r{0, h / 2 - th / 2, w, h / 2 - th / 2 + th};
        if (Down) win::OffsetRect(&r, 1, 1);
        // The grey colour follows the menu item's own Enabled, not that of the entry, which the
        // fit test also changes.
        DrawText(c, r, !MenuItem || MenuItem->Enabled ? Parent->DefItemFont()->GetColor() : clBtnShadow, Down);
        win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, c->GetHandle(), 0, 0, win::SRCCOPY);
        return;
    }
    // The order of the tests sets the priority: pressed, then a running animation frame, then a
    // morph, then the active face. The active flag also selects the caption colour and allows the
    // stretch effect.
    win::RECT face = SkinRect;
    bool active = false;
    if (Down) {
        face = DownRect;
        // Only indexes from 1 to FrameCount show a frame; 0 and FrameCount + 1 are resting values
        // that fall through to the later cases.
        active = true;
    } else if (HasAnimation() && FrameIndex > 0 && FrameIndex <= FrameCount) {
        face = AnimationFrame();
        active = true;
    } else if (CanMorph() && IsMorphing()) {
        DrawMorph(cnvs, SkinRect, ActiveSkinRect);
        return;
    } else if (Active) {
        face = IsNullRect(ActiveSkinRect) ? SkinRect : ActiveSkinRect;
        active = true;
    }
    TbsSkinData* sd = Parent->UsableSkinData();
    // The background is copied from the target canvas, so the bar must already be painted there.
    // The faces are compared by coordinates, so a pressed item whose DownRect fell back to
    // SkinRect is transparent too.
    if (Parent->ItemTransparent && win::EqualRect(&face, &SkinRect) && sd) {
        // The item shows the bar's own background.
        win::BitBlt(c->GetHandle(), 0, 0, w, h, cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, win::SRCCOPY);
    } else if (Picture && Picture->Handle()) {
        TbsBitmap strip;
        TbsBitmapDC from(Picture->Handle());
        BuildHStripImage(ItemLeftOffset, ItemRightOffset, strip, from, face, w, h, active && StretchEffect);
        win::BitBlt(c->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, win::SRCCOPY);
    }
    const TColor color = Down                               ? DownFontColor
                         : active                           ? ActiveFontColor
                         : !MenuItem || MenuItem->Enabled ? FontColor
                                                            : UnEnabledFontColor;
    // Starts as an empty rectangle at the corner of the skin's text area, so that measuring the
    // caption extends it from there.
    win::RECT tr{TextRct.left, TextRct.top, TextRct.left, TextRct.top};
    {
        const std::u16string text = win::AnsiToWide(MenuItem ? MenuItem->Caption : "");
        const win::HDC dc = c->GetHandle();
        win::HGDIOBJ old = win::SelectObject(dc, c->Font()->Handle());
        DrawTextWide(dc, text, tr, win::DT_CALCRECT | win::DT_CENTER);
        win::SelectObject(dc, old);
    }
    // The same 2 pixels that Layout adds to the width. The height is then raised to at least the
    // skin's text area, so the caption is centred vertically in it: a TextRct of 10, 3, 50, 19 and
    // a caption of 50 x 14 give 10, 3, 62, 19.
    tr.right += 2;
    tr.bottom = std::max<int>(tr.bottom, TextRct.bottom);
    DrawText(c, tr, color, active);
    win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, c->GetHandle(), 0, 0, win::SRCCOPY);
}

// An animated item is handed to the frame timer and does not use the morph timer, even if it could
// morph as well.
void TbsSkinMainMenuBarItem::ReDraw()
{
    if (!HasAnimation()) {
        TbsMenuBarObject::ReDraw();
        return;
    }
    // The bar has one frame timer for its items, so the interval of the item redrawn last applies.
    Parent->FrameAnimationTimer()->SetInterval(static_cast<unsigned>(std::max(1, AnimateInterval)));
    Parent->FrameAnimationTimer()->SetEnabled(true);
}

// If another item is down, its open submenu moves here; otherwise this item only takes over the
// highlight. The first case returns early, without the enter event and the hint update.
void TbsSkinMainMenuBarItem::MouseEnter()
{
    for (auto& o : Parent->BarObjects()) {
        auto* other = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (other && other != this && other->IDName != IDName && other->Down) {
            // The open submenu moves to this item.
            other->SetDown(false);
            Active = MouseIn = true;
            if (CanMorph()) MorphFactor = 1;
            SetDown(true);
            return;
        }
    }
    // Takes the highlight off other items that are still active before this one gets it.
    for (auto& o : Parent->BarObjects()) {
        auto* other = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (other && other != this && other->IDName != IDName && other->Active) other->MouseLeave();
    }
    MouseIn = Active = true;
    ReDraw();
    if (Parent->OnItemMouseEnter) Parent->OnItemMouseEnter(MenuItem);
    if (MenuItem && Parent->Hint != MenuItem->Hint) Parent->Hint = MenuItem->Hint;
}

void TbsSkinMainMenuBarItem::MouseLeave()
{
    Active = MouseIn = false;
    // Without InActiveAnimation the item drops its current frame and is drawn at once in its
    // resting look; with it, FrameIndex is kept for the timer to go on from.
    if (HasAnimation() && !InActiveAnimation) {
        FrameIndex = 0;
        Parent->DrawObject(this);
    }
    if (CanMorph() && Down) MorphFactor = 0;
    ReDraw();
    if (Parent->OnItemMouseLeave) Parent->OnItemMouseLeave(MenuItem);
}

// Pressing also opens the submenu, but releasing changes only the state and look of the item: it
// does not close a menu.
void TbsSkinMainMenuBarItem::SetDown(bool value)
{
    if (value) {
        Down = true;
        MorphFactor = 1;
        Parent->DrawObject(this);
        TbsSkinForm* sf = Parent->GetSkinForm();
        // Must come before PopupSubmenu, which turns main menu mode on. The event therefore fires
        // on entering the mode and not when the submenu moves from one item to another within it.
        if (sf && !sf->MainMenuMode() && sf->OnMainMenuEnter) sf->OnMainMenuEnter(Parent);
        PopupSubmenu();
        return;
    }
    Down = Active = false;
    if (HasAnimation()) {
        if (InActiveAnimation) {
            // One past the last frame, 6 for an animation of 5, so Draw shows the normal face
            // until the timer changes the index.
            FrameIndex = FrameCount + 1;
            ReDraw();
        } else {
            FrameIndex = 0;
            Parent->DrawObject(this);
        }
    } else if (CanMorph()) {
        // Active is already false, so a factor of 1 makes IsMorphing true and the item fades out
        // from its full active face.
        MorphFactor = 1;
        ReDraw();
    } else {
        Parent->DrawObject(this);
    }
}

void TbsSkinMainMenuBarItem::PopupSubmenu()
{
    TbsSkinForm* sf = Parent->GetSkinForm();
    if (!sf || !MenuItem) return;
    // The menu engine gets the item's rectangle in screen coordinates, with the size taken from
    // the last layout.
    const win::POINT tl = Parent->ClientToScreen(win::POINT{ObjectRect.left, ObjectRect.top});
    const win::RECT r{tl.x, tl.y, tl.x + RectWidth(ObjectRect), tl.y + RectHeight(ObjectRect)};
    sf->SkinMenuOpen();
    sf->SetMainMenuMode(true);
    sf->SkinMenu()->OpenMenu(nullptr, Parent->SkinData(), 0, r, MenuItem, Parent->PopupToUp);
}

void TbsSkinMainMenuBarItem::MouseDown(int, int, TMouseButton button)
{
    // Enabled is also false for items that do not fit on the bar, so a press cannot reach them.
    if (button != TMouseButton::mbLeft || !Enabled || !Parent->GetSkinForm()) return;
    TbsSkinForm* sf = Parent->GetSkinForm();
    if (HasSubItems()) {
        Parent->MenuActive = true;
        SetDown(true);
        return;
    }
    // An item without subitems opens nothing, so menu mode is ended and the item redrawn before
    // its command runs.
    if (sf->MainMenuMode()) sf->LeaveMainMenuMode();
    sf->ClearSkinMenuOpen();
    if (CanMorph())
        ReDraw();
    else
        Parent->DrawObject(this);
    // The command runs on the press.
    if (MenuItem) MenuItem->Click();
}

// ---- buttons of a maximised MDI child --------------------------------------------

TbsSkinMainMenuBarButton::TbsSkinMainMenuBarButton(TbsSkinMainMenuBar* bar, const TbsDataSkinObject* d)
    : TbsMenuBarObject(bar, d)
{
    // Translates the skin's command constants into the bar's own numbers. Without a button
    // descriptor Command stays 0 and the plain look is used, so whoever creates the button must
    // then set it.
    if (const auto* b = dynamic_cast<const TbsDataSkinStdButton*>(d)) {
        switch (b->Command) {
        case cmClose: Command = 0; break;
        case cmMaximize: Command = 1; break;
        case cmMinimize: Command = 2; break;
        case cmSysMenu: Command = 3; break;
        default: Command = 0; break;
        }
        // Unlike in an item, there is no fallback here: the rectangle may be empty, so Draw and
        // MouseDown test it before using it.
        DownRect = b->DownRect;
        SkinSupport = true;
    }
}

void TbsSkinMainMenuBarButton::Draw(TCanvas* cnvs)
{
    const int w = RectWidth(ObjectRect), h = RectHeight(ObjectRect);
    if (w <= 0 || h <= 0) return;
    // A skinned button whose picture is unavailable is drawn in the plain look too, with a glyph
    // chosen by Command.
    if (!SkinSupport || !Picture || !Picture->Handle()) {
        TBitmap b;
        b.SetSize(w, h);
        TCanvas* c = b.Canvas();
        // The button looks pressed only while the mouse is over it, so dragging off shows that a
        // release there will do nothing.
        const bool pressed = Down && MouseIn;
        DrawDefaultFace(c, MouseIn, pressed);
        // Places the glyph around the centre: a button of 18 x 18 puts it at 4, 5, or at 5, 6 when
        // pressed.
        const int x = w / 2 - 5 + (pressed ? 1 : 0), y = h / 2 - 4 + (pressed ? 1 : 0);
        const win::COLORREF color = ColorToRGB(Enabled ? clBtnText : clBtnShadow);
        const win::HDC dc = c->GetHandle();
        switch (Command) {
        case 0: DrawCloseGlyph(dc, x, y, color); break;
        case 1: DrawRestoreGlyph(dc, x, y, color); break;
        case 2: DrawMinimizeGlyph(dc, x, y, color); break;
        default: DrawSysMenuGlyph(dc, x, y, color); break;
        }
        win::BitBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, dc, 0, 0, win::SRCCOPY);
        return;
    }
    win::RECT face = SkinRect;
    // If the mouse has been dragged off a held button, IsMorphing is false because of Down and
    // Active is false as well, so the normal face is shown without a fade.
    if (Down && !IsNullRect(DownRect) && MouseIn) {
        face = DownRect;
    } else if (CanMorph() && IsMorphing()) {
        DrawMorph(cnvs, SkinRect, ActiveSkinRect);
        return;
    } else if (Active && !IsNullRect(ActiveSkinRect)) {
        face = ActiveSkinRect;
    }
    TbsBitmapDC from(Picture->Handle());
    win::StretchBlt(cnvs->GetHandle(), ObjectRect.left, ObjectRect.top, w, h, from.Ref().dc, face.left, face.top,
                    RectWidth(face), RectHeight(face), win::SRCCOPY);
}

void TbsSkinMainMenuBarButton::MouseEnter()
{
    // The system-menu button stays down while its menu is in use, so only the state changes here
    // and its look is left alone.
    if (Down && Command == 3) {
        MouseIn = Active = true;
    } else if (Down && CanMorph()) {
        MouseIn = Active = true;
        Parent->DrawObject(this);
    } else {
        TbsMenuBarObject::MouseEnter();
    }
}

void TbsSkinMainMenuBarButton::MouseLeave()
{
    if (Down && Command == 3) {
        // Leaves the factor at the active end, so that the button can fade out from there once it
        // is no longer down.
        if (CanMorph()) MorphFactor = 1;
        MouseIn = Active = false;
    } else if (Down && CanMorph()) {
        MouseIn = Active = false;
        Parent->DrawObject(this);
    } else {
        TbsMenuBarObject::MouseLeave();
    }
}

// A press while the button is already down is ignored, which keeps the system menu from being
// opened a second time.
void TbsSkinMainMenuBarButton::MouseDown(int, int, TMouseButton button)
{
    if (!Enabled || button != TMouseButton::mbLeft || Down) return;
    Down = true;
    // The pressed face replaces any fade in progress, and a later fade-out starts from the full
    // active face.
    if (CanMorph() && !IsNullRect(DownRect)) MorphFactor = 1;
    Parent->DrawObject(this);
    // The system menu opens on the press, after the pressed face is drawn; the other commands wait
    // for MouseUp.
    if (Command == 3) DoCommand();
}

// The system-menu button is left out, so letting go of the mouse neither releases it nor repeats
// its command.
void TbsSkinMainMenuBarButton::MouseUp(int, int, TMouseButton button)
{
    if (!Enabled || button != TMouseButton::mbLeft || Command == 3) return;
    Down = false;
    Parent->DrawObject(this);
    if (CanMorph()) ReDraw();
    // MouseLeave clears Active, so a release outside the button cancels the command. The command
    // comes last because it can close the child that the button belongs to.
    if (Active) DoCommand();
}

// A double click on the system-menu button closes the child window. Its first press has already
// opened the menu, so that is closed and the form's menu state ended before the child goes.
void TbsSkinMainMenuBarButton::DblClick()
{
    if (Command != 3) return;
    TbsSkinForm* child = GetMaximizedMDIChildSkinForm();
    TbsSkinForm* sf = Parent->GetSkinForm();
    if (!child || !sf) return;
    if (sf->SkinMenu()->MenuOpen) sf->SkinMenu()->CloseMenu();
    sf->SkinMenuClose();
    child->Form()->Close();
}

void TbsSkinMainMenuBarButton::DoCommand()
{
    // The child is looked up at each command and not stored, so the command goes to the one
    // maximised now; with none it does nothing.
    TbsSkinForm* child = GetMaximizedMDIChildSkinForm();
    if (!child) return;
    switch (Command) {
    case 0: child->Form()->Close(); break;
    // The buttons act on a maximised child, so command 1 means restoring it to its normal state.
    case 1: child->SetWindowState(TWindowState::wsNormal); break;
    case 2: child->SetWindowState(TWindowState::wsMinimized); break;
    default: {
        TbsSkinForm* sf = Parent->GetSkinForm();
        if (!sf) return;
        // Paints the bar before the menu opens over it, so that the button already shows its
        // pressed state.
        Parent->Repaint();
        const win::POINT tl = Parent->ClientToScreen(win::POINT{ObjectRect.left, ObjectRect.top});
        const win::RECT r{tl.x, tl.y, tl.x + RectWidth(ObjectRect), tl.y + RectHeight(ObjectRect)};
        sf->SkinMenuOpen();
        // The entries come from the child's system menu, but the menu is run by the skin form of
        // the bar and drawn with that form's menu skin, not with the bar's own skin data as the
        // item submenus are.
        sf->SkinMenu()->OpenMenu(Parent, sf->GetMenuSkinData(), 0, r, child->GetSystemMenuItems(),
                                 Parent->PopupToUp);
        break;
    }
    }
}
