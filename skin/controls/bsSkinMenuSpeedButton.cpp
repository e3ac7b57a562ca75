/*
 * Runs a speed button that opens a drop-down menu, either from its whole face or, in track mode,
 * from a strip beside the content. A left press asks CanMenuTrack; on yes, MenuTracking is set,
 * the button goes down and TrackMenu hands over to Core(). MenuClosed ends that state, reached by
 * the BSM_SKINMENUCLOSED message or by the images menu callback. While MenuTracking is set,
 * releases and enter or leave messages do not reach the base class. The drawing methods share
 * Strip and ContentBeside for their split and read the same flag to choose pressed or hot parts.
 */
#include "skin/controls/bsSkinMenuSpeedButton.h"

#include "platform/components/Canvas.h"
#include "platform/win/Gdi.h"
#include "skin/controls/bsSkinControl.h"
#include "skin/controls/bsSkinMenuButton.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

#include <algorithm>

TbsSkinMenuSpeedButton::TbsSkinMenuSpeedButton(TComponent* owner) : TbsSkinSpeedButton(owner)
{
    // This name does more than pick the skin element: ToolSection, ResizeSection and
    // CreateButtonImage compare it to choose the way of drawing.
    SkinDataName = "toolmenubutton";
}

void TbsSkinMenuSpeedButton::Notification(TComponent* component, TOperation operation)
{
    TbsSkinSpeedButton::Notification(component, operation);
    // Core() holds the popup menu, so it must hear of removed components as well as the base
    // class.
    Core().PopupMenuRemoved(component, operation);
}

void TbsSkinMenuSpeedButton::GetSkinData()
{
    TbsSkinSpeedButton::GetSkinData();
    // Read after the inherited call, so that the track rectangle belongs to the element just
    // bound.
    Core().ReadTrackRect();
}

bool TbsSkinMenuSpeedButton::ToolSection() const { return IsToolMenuSection(SkinDataName); }

bool TbsSkinMenuSpeedButton::ResizeSection() const { return IsResizeMenuSection(SkinDataName); }

// With a 100 by 22 button and the 15-pixel strip this gives {85, 0, 100, 22} at the right, or {0,
// 7, 100, 22} at the bottom.
win::RECT TbsSkinMenuSpeedButton::Strip() const
{
    const int w = GetWidth(), h = GetHeight();
    return BottomStrip() ? win::RECT{0, h - kbsTrackStrip, w, h} : win::RECT{w - kbsTrackStrip, 0, w, h};
}

// Cuts r back to the strip's edge but never widens it. For a button 100 wide, a right edge of 95
// becomes 85, while one of 80 stays.
win::RECT TbsSkinMenuSpeedButton::ContentBeside(const win::RECT& r) const
{
    win::RECT c = r;
    if (BottomStrip())
        c.bottom = std::min<int>(c.bottom, GetHeight() - kbsTrackStrip);
    else
        c.right = std::min<int>(c.right, GetWidth() - kbsTrackStrip);
    return c;
}

bool TbsSkinMenuSpeedButton::CanMenuTrack(int x, int y)
{
    return Core().CanMenuTrack(x, y, TrackButtonMode, ToolSection() || ResizeSection(), Strip());
}

// Core() opens the menu and gets two callbacks: one drops the face of a flat button without a
// repaint, the other ends tracking when an images menu closes.
void TbsSkinMenuSpeedButton::TrackMenu()
{
    // A flat button shows no face under its open menu.
    Core().TrackMenu(
        OnShowTrackMenu,
        [this] {
            if (GetFlat() && !GetTransparent()) SetTransparentNoRepaint(true);
        },
        MenuTracking, [this] { ImagesMenuClosed(); });
}

// An images menu reports back by callback, so Core() must leave that mode first. The rest is the
// same close-up that Dispatch starts for the menu message.
void TbsSkinMenuSpeedButton::ImagesMenuClosed()
{
    Core().LeaveImagesMenu();
    MenuClosed();
}

void TbsSkinMenuSpeedButton::MenuClosed()
{
    // Cleared before SetDown and the handler run, so that code they call already sees the menu as
    // closed.
    MenuTracking = false;
    SetDown(false);
    MouseIn = false;
    if (OnHideTrackMenu) OnHideTrackMenu(this);
    // Comes after OnHideTrackMenu, so changes made by the handler show in the same repaint.
    Repaint();
}

void TbsSkinMenuSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != TMouseButton::mbLeft) {
        TbsSkinSpeedButton::MouseDown(button, shift, x, y);
        return;
    }
    // Decided afresh on each left press; the other mouse methods rely on this flag until the menu
    // closes.
    MenuTracking = CanMenuTrack(x, y);
    // MenuClosed clears MouseIn even if the pointer is still over the button, so a second press
    // without a move has to set it again.
    MouseIn = true;
    if (!MenuTracking) {
        TbsSkinSpeedButton::MouseDown(button, shift, x, y);
        return;
    }
    // The press skips the base MouseDown from here on, so the animation is stopped and the down
    // state set by hand before the menu opens.
    if (Animates()) StopAnimation();
    if (!GetDown()) SetDown(true);
    TrackMenu();
}

void TbsSkinMenuSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    // The release of the press that opened the menu is dropped; the button stays down until
    // MenuClosed lifts it.
    if (MenuTracking) return;
    TbsSkinSpeedButton::MouseUp(button, shift, x, y);
}

void TbsSkinMenuSpeedButton::CMMouseEnter(TMessage& m)
{
    // With the menu open just the flag is kept up to date; the base handling is left out, so the
    // face shown under the menu is not disturbed.
    if (MenuTracking) {
        MouseIn = true;
        return;
    }
    TbsSkinSpeedButton::CMMouseEnter(m);
}

void TbsSkinMenuSpeedButton::CMMouseLeave(TMessage& m)
{
    if (MenuTracking) {
        MouseIn = false;
        return;
    }
    TbsSkinSpeedButton::CMMouseLeave(m);
}

void TbsSkinMenuSpeedButton::Dispatch(TMessage& m)
{
    if (m.Msg == BSM_SKINMENUCLOSED) {
        MenuClosed();
        return;
    }
    TbsSkinSpeedButton::Dispatch(m);
}

// ---------------------------------------------------------------- faces

void TbsSkinMenuSpeedButton::DrawMenuMarker(win::HDC dc, const win::RECT& r, bool aFlat, bool aPressed, bool aActive)
{
    // Pressed wins over active, and active over flat. A pressed marker under the mouse thus takes
    // MenuMarkerDownRect.
    const win::RECT& src = aPressed  ? MenuMarkerDownRect
                           : aActive ? MenuMarkerActiveRect
                           : aFlat   ? MenuMarkerFlatRect
                                     : MenuMarkerRect;
    DrawMenuMarkerPicture(dc, r, Picture, src, MenuMarkerTransparentColor);
}

void TbsSkinMenuSpeedButton::DrawMarker(win::HDC dc, const win::RECT& strip, bool aFlat, bool aPressed, bool aActive,
                                        TColor color)
{
    // ArrowMarker overrides the skin. The skin's own marker needs a bound element and a non-null
    // MenuMarkerRect; otherwise a small arrow is drawn in the text colour.
    if (ArrowMarker)
        DrawArrowImage(dc, strip, ColorToRGB(color), ArrowMarkerKind);
    else if (SkinElementIndex != -1 && !IsNullRect(MenuMarkerRect))
        DrawMenuMarker(dc, strip, aFlat, aPressed, aActive);
    else
        DrawSmallDownArrow(dc, strip, ColorToRGB(color));
}

void TbsSkinMenuSpeedButton::DrawElementFace(TbsBitmap& b, const win::RECT& part, int elementIndex, bool pressed,
                                             bool active)
{
    TbsSkinData* data = SkinData();
    if (!data || elementIndex < 0 || RectWidth(part) <= 0 || RectHeight(part) <= 0) return;
    const auto* d = dynamic_cast<const TbsDataSkinButtonControl*>(data->ControlList[elementIndex].get());
    TbsSkinGeometry g;
    if (!d || !BindFrame(g, data, elementIndex) || !g.Picture || !g.Picture->Handle()) return;
    // Missing state rectangles fall back step by step: down to active, active to the normal
    // SkinRect. A skin with only SkinRect therefore draws the same face in every state.
    const win::RECT activeRect = IsNullRect(d->ActiveSkinRect) ? g.SkinRect : d->ActiveSkinRect;
    const win::RECT downRect = IsNullRect(d->DownSkinRect) ? activeRect : d->DownSkinRect;
    // Pressed counts only together with active; a pressed but inactive part gets the normal face.
    const win::RECT& src = pressed && active ? downRect : active ? activeRect : g.SkinRect;
    int w = RectWidth(part), h = RectHeight(part);
    // FitSize gets copies; the bitmap and the cut below keep the part's full size, so the strip
    // and body meet without a gap.
    g.FitSize(w, h);
    TbsBitmap p;
    p.SetSize(RectWidth(part), RectHeight(part));
    g.CutImage(p, TbsBitmapDC(g.Picture->Handle()), src, RectWidth(part), RectHeight(part));
    p.DrawToBitmap(b, part.left, part.top);
}

void TbsSkinMenuSpeedButton::DrawNewStyleFace(TbsBitmap& b, bool aDown, bool aMouseIn)
{
    TbsSkinData* data = SkinData();
    int body = data->IndexOfControl("resizetoolbutton");
    if (body < 0) body = data->IndexOfControl("resizebutton");
    if (body < 0) return; // nothing at all, not even the content
    const int w = GetWidth(), h = GetHeight();
    // In track mode an open menu belongs to the strip, so the body stays hot and only the strip
    // looks pressed.
    const bool bodyPressed = aDown && aMouseIn && !(TrackButtonMode && MenuTracking);
    const win::RECT all{0, 0, w, h};
    if (aMouseIn && TrackButtonMode) {
        const win::RECT track = Strip();
        const win::RECT bodyPart = ContentBeside(all);
        const int trackElement =
            data->IndexOfControl(TrackPosition == bstpBottom ? "htracktoolbutton" : "vtracktoolbutton");
        // A track element is laid over a body that spans the whole button. Without one, the body
        // element is drawn twice, once beside the strip and once in it.
        if (trackElement >= 0) {
            DrawElementFace(b, all, body, bodyPressed, true);
            DrawElementFace(b, track, trackElement, MenuTracking, true);
        } else {
            DrawElementFace(b, bodyPart, body, bodyPressed, true);
            DrawElementFace(b, track, body, MenuTracking, true);
        }
    } else {
        DrawElementFace(b, all, body, bodyPressed, aMouseIn);
    }
    TFont font;
    FaceFont(font);
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), bodyPressed, aMouseIn);
    DrawContent(b.DC(), b.GetCanvas(), ContentBeside(all), bodyPressed, aMouseIn, color, font);
    DrawMarker(b.DC(), Strip(), false, (aDown && aMouseIn) || MenuTracking, aMouseIn, color);
}

void TbsSkinMenuSpeedButton::DrawToolFaces(TbsBitmap& b, bool aDown, bool aMouseIn, bool tool)
{
    const int w = GetWidth();
    // A flat button at rest gets no face here, just its content and marker.
    const bool faced = !GetFlat() || aMouseIn || aDown || MenuTracking;
    if (faced) Core().DrawToolParts(b, aDown, aMouseIn, tool, TrackButtonMode, MenuTracking);
    TFont font;
    FaceFont(font);
    const TColor color = FaceColor(GetEnabled(), UseSkinFontColor, DefaultFont()->GetColor(), aDown, aMouseIn);
    win::RECT content = NewClientRect;
    // The strip here is the rightmost kbsTrackStrip pixels, and the marker is kept within the
    // client area's height.
    content.right = std::min<int>(content.right, w - kbsTrackStrip);
    DrawContent(b.DC(), b.GetCanvas(), content, aDown, aMouseIn, color, font);
    DrawMarker(b.DC(), win::RECT{w - kbsTrackStrip, NewClientRect.top, w, NewClientRect.bottom}, false,
               (aDown && aMouseIn) || MenuTracking, aMouseIn, color);
}

void TbsSkinMenuSpeedButton::CreateButtonImage(TbsBitmap& b, win::RECT r, bool aDown, bool aMouseIn)
{
    if (NewStyle && SkinDataName == "resizetoolbutton") {
        DrawNewStyleFace(b, aDown, aMouseIn);
        return;
    }
    if (ToolSection() || ResizeSection()) {
        DrawToolFaces(b, aDown, aMouseIn, ToolSection());
        return;
    }
    // In track mode with the menu open, Core() gets a callback that draws the inherited face hot
    // but not pressed. If PaintTrackFace returns false, the plain inherited face below is used.
    if (MenuTracking && TrackButtonMode && Core().PaintTrackFace(b, [this](TbsBitmap& face, const win::RECT& active) {
            TbsSkinSpeedButton::CreateButtonImage(face, active, false, true);
        }))
        return;
    TbsSkinSpeedButton::CreateButtonImage(b, r, aDown, aMouseIn);
}

void TbsSkinMenuSpeedButton::CreateControlDefaultImage(TbsBitmap& b)
{
    const int w = GetWidth(), h = GetHeight();
    TCanvas* c = b.GetCanvas();
    const bool pressed = GetDown() && MouseIn;
    using S = TbsMenuFaceState;
    // At design time a flat button is drawn with the normal face, so that its bounds can be seen.
    const S idle = GetFlat() && !Designing() ? S::FlatIdle : S::Normal;
    const win::RECT all{0, 0, w, h};
    const win::RECT strip = Strip();
    // The new style splits only while hot in track mode.
    const bool split = TrackButtonMode && (!NewStyle || MouseIn || MenuTracking);
    if (split) {
        S m = idle, t = idle;
        // An open menu is tested first: the body is hot and the strip down. A plain press lowers
        // both parts, and hovering gives the strip its own HotTrack state.
        if (MenuTracking) {
            m = S::Hot;
            t = S::Down;
        } else if (pressed) {
            m = t = S::Down;
        } else if (MouseIn) {
            m = S::Hot;
            t = S::HotTrack;
        }
        FillMenuButtonArea(c, ContentBeside(all), m);
        FillMenuButtonArea(c, strip, t);
    } else {
        FillMenuButtonArea(c, all, pressed || MenuTracking ? S::Down : MouseIn ? S::Hot : idle);
    }
    TFont font;
    FaceFont(font);
    DrawContent(b.DC(), c, ContentBeside(all), GetDown(), MouseIn,
                GetEnabled() ? DefaultFont()->GetColor() : clBtnShadow, font);
    win::RECT arrow = strip;
    // Moves the arrow with the pressed face: a strip of {85, 0, 100, 22} becomes {87, 2, 100, 24},
    // the right edge staying in place.
    if (pressed || MenuTracking) {
        arrow.left += 2;
        arrow.top += 2;
        arrow.bottom += 2;
    }
    DrawMarker(b.DC(), arrow, GetFlat(), pressed || MenuTracking, MouseIn, clBtnText);
}

void TbsSkinMenuSpeedButton::Paint()
{
    // Only a transparent button at rest is painted here; every other state, and an empty size,
    // goes to the base class.
    const bool idle = !MouseIn && !GetDown() && !MenuTracking && GetTransparent();
    if (!idle || GetWidth() < 1 || GetHeight() < 1) {
        TbsSkinSpeedButton::Paint();
        return;
    }
    GetSkinData();
    const bool skinned = SkinElementIndex != -1 && Picture && Picture->Handle();
    const bool other = skinned && !ToolSection() && !ResizeSection();
    if (skinned) {
        int w = GetWidth(), h = GetHeight();
        // Run before NewClientRect is read below, so that the client area matches the current
        // size.
        CalcSize(w, h);
    }
    const win::RECT all{0, 0, GetWidth(), GetHeight()};
    // For elements outside the tool and resize sections the client area is used uncut, and the
    // marker goes to the right of it.
    const win::RECT content = other ? NewClientRect : ContentBeside(skinned ? NewClientRect : all);
    PaintTransparentContent(content);
    win::RECT strip = Strip();
    if (other) {
        strip.left = content.right;
        if (ResizeMode != 1) strip.left -= 2;
    }
    const TbsSkinData* data = SkinData();
    const win::HDC dc = Canvas()->GetHandle();
    // Checks the flat marker's own rectangle, because DrawMarker would take the skin picture only
    // if MenuMarkerRect is set.
    if (skinned && !IsNullRect(MenuMarkerFlatRect) && !ArrowMarker)
        DrawMenuMarker(dc, strip, true, false, false);
    else
        DrawMarker(dc, strip, true, false, false,
                   skinned && data ? TColor(data->SkinColors.CBtnText) : TColor(clBtnText));
}
