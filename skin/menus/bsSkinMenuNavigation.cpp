// How an open level follows the mouse (polled, never captured), the keys
// its host routes to it, and how a level too long for its window scrolls.
#include "skin/menus/bsSkinMenus.h"

#include "platform/components/Control.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {
// Identifies the one timer of the level's window that StartScroll sets and StopScroll kills. Both
// must pass the same id, or the scrolling would go on.
constexpr uintptr_t kScrollTimer = 1;
// Height in pixels of an arrow strip. The strip rectangles and MaxTopIndex share it, so the
// entries counted as fitting stay clear of both strips.
constexpr int kStrip = 10;
} // namespace

RECT TbsSkinPopupWindow::UpStripRect() const
{
    return RECT{NewItemsRect.left, NewItemsRect.top, NewItemsRect.right, NewItemsRect.top + kStrip};
}

RECT TbsSkinPopupWindow::DownStripRect() const
{
    return RECT{NewItemsRect.left, NewItemsRect.bottom - kStrip, NewItemsRect.right, NewItemsRect.bottom};
}

bool TbsSkinPopupWindow::CursorOverLevel(POINT p) { return HandleAllocated() && WindowFromPoint(p) == Handle(); }

// Acts only when the position in client coordinates has changed, so a resting pointer does not
// take the selection back from the arrow keys. Off the level, only the strips' lit state is reset;
// the selected entry stays.
void TbsSkinPopupWindow::CursorTimerTick()
{
    if (!HandleAllocated()) return;
    POINT p;
    GetCursorPos(&p);
    POINT c = p;
    win::ScreenToClient(Handle(), &c);
    if (c.x != LastCursorX || c.y != LastCursorY) {
        if (CursorOverLevel(p)) {
            TrackCursor(c.x, c.y);
        } else if (ScrollMode) {
            ScrollState = 0;
            DrawUpStrip(Surface());
            DrawDownStrip(Surface());
            InvalidateEntry(UpStripRect());
            InvalidateEntry(DownStripRect());
        }
    }
    LastCursorX = c.x;
    LastCursorY = c.y;
}

void TbsSkinPopupWindow::TrackCursor(int x, int y)
{
    const POINT pt{x, y};
    if (ScrollMode) {
        const RECT up = UpStripRect(), down = DownStripRect();
        // A scroll starts only from state 0. Moves within the same strip therefore don't restart
        // the timer, which would put off the next step each time.
        if (PtInRect(&up, pt) && ScrollState == 0 && CanScroll(1)) {
            ScrollState = 1;
            DrawUpStrip(Surface());
            InvalidateEntry(up);
            StartScroll();
        } else if (PtInRect(&down, pt) && ScrollState == 0 && CanScroll(2)) {
            ScrollState = 2;
            DrawDownStrip(Surface());
            InvalidateEntry(down);
            StartScroll();
        } else if (ScrollState != 0 && !PtInRect(&up, pt) && !PtInRect(&down, pt)) {
            StopScroll();
        }
    }
    if (Items.empty()) return;
    const int count = static_cast<int>(Items.size());
    PrevSelIndex = SelIndex;
    // When no entry is under the point, SelIndex keeps its value, so the last entry stays selected
    // while the pointer is over a strip or border.
    for (int i = 0; i < count; ++i) {
        const TbsSkinMenuItem& e = *Items[static_cast<size_t>(i)];
        if (e.Shown && PtInRect(&e.EntryRect, pt)) {
            SelIndex = i;
            break;
        }
    }
    // Items may hold fewer entries than when the indices were stored, so both are checked before
    // they index it.
    if (SelIndex >= count) SelIndex = -1;
    if (PrevSelIndex >= count) PrevSelIndex = -1;
    if (SelIndex == PrevSelIndex) {
        if (SelIndex != -1) {
            TbsSkinMenuItem& e = *Items[static_cast<size_t>(SelIndex)];
            // An entry selected before the pointer came gets its Enter on the first move over it,
            // though the selection doesn't change. The flag is cleared first, so this happens
            // once, and only entries with a submenu need it.
            if (e.Preselected) {
                e.Preselected = false;
                if (e.Item->Count() > 0) e.Enter(false);
            }
        }
        return;
    }
    // The old entry leaves before the new one enters. Disabled entries and separators get neither
    // call, yet they do become SelIndex.
    if (PrevSelIndex != -1) {
        TbsSkinMenuItem& e = *Items[static_cast<size_t>(PrevSelIndex)];
        if (e.Item->Enabled && !e.IsSeparator()) e.Leave();
    }
    if (SelIndex != -1) {
        TbsSkinMenuItem& e = *Items[static_cast<size_t>(SelIndex)];
        if (e.Item->Enabled && !e.IsSeparator()) e.Enter(false);
    }
}

bool TbsSkinPopupWindow::EntryAtPoint(int x, int y) const
{
    const POINT pt{x, y};
    for (auto& e : Items)
        if (e->Shown && PtInRect(&e->EntryRect, pt)) return true;
    return false;
}

void TbsSkinPopupWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Brings SelIndex up to the release point, as the polling timer may not have seen the last
    // move.
    TrackCursor(x, y);
    // SelIndex outlives the pointer's stay on an entry, so the point itself must also lie on one;
    // otherwise a release on a strip would choose the old selection.
    if (SelIndex == -1 || button != TMouseButton::mbLeft || !EntryAtPoint(x, y)) return;
    TbsSkinMenuItem& e = *Items[static_cast<size_t>(SelIndex)];
    if (!e.IsSeparator()) e.Choose(); // may free this level
}

void TbsSkinPopupWindow::KeyDown(WORD key)
{
    if (!GetVisible()) return;
    // A matching accelerator has already chosen its entry and may have freed this level, so
    // nothing here may touch members afterwards.
    if (CheckAccelerator(key)) return;
    TbsSkinMenu* engine = SkinMenu;
    const int levels = static_cast<int>(engine->Levels.size());
    switch (key) {
    case VK_RETURN:
        if (SelIndex >= 0 && SelIndex < static_cast<int>(Items.size())) Items[static_cast<size_t>(SelIndex)]->Choose();
        break;
    case VK_ESCAPE:
    case VK_LEFT:
        // Goes back one level. With three open, the parent is Levels[1] and CloseFrom(2) closes
        // the deepest. On a single level Left does nothing, while Escape closes the whole menu.
        if (levels > 1) {
            TbsSkinPopupWindow* parent = engine->Levels[static_cast<size_t>(levels - 2)];
            if (parent->SelIndex >= 0 && parent->SelIndex < static_cast<int>(parent->Items.size())) {
                TbsSkinMenuItem& pe = *parent->Items[static_cast<size_t>(parent->SelIndex)];
                pe.SubmenuShown = false;
                pe.StartAnimation();
            }
            engine->CloseFrom(levels - 1);
        } else if (key == VK_ESCAPE) {
            engine->CloseFrom(0);
        }
        break;
    case VK_UP: SelectPrev(); break;
    case VK_DOWN: SelectNext(); break;
    case VK_RIGHT:
        // Right opens submenus only; on a plain entry it does nothing, unlike Return, which
        // chooses either kind.
        if (SelIndex >= 0 && SelIndex < static_cast<int>(Items.size()) &&
            Items[static_cast<size_t>(SelIndex)]->Item->Count() > 0)
            Items[static_cast<size_t>(SelIndex)]->Choose();
        break;
    default: break;
    }
}

bool TbsSkinPopupWindow::CheckAccelerator(WORD key)
{
    if (!GetEnabled()) return false;
    for (size_t i = 0; i < Items.size(); ++i) {
        TbsSkinMenuItem& e = *Items[i];
        // The first match in Items order wins; later entries with the same accelerator are not
        // reached.
        if (!IsAccel(key, e.Item->Caption)) continue;
        e.Enter(false);
        PrevSelIndex = SelIndex;
        SelIndex = static_cast<int>(i);
        if (PrevSelIndex != -1 && PrevSelIndex != SelIndex && PrevSelIndex < static_cast<int>(Items.size()))
            Items[static_cast<size_t>(PrevSelIndex)]->Leave();
        e.Choose(); // may free this level
        return true;
    }
    return false;
}

// The next selectable entry from the selection in a direction (+1 down,
// -1 up), going round the ends; -1 when there is none.
static int NextSelectable(const std::vector<std::unique_ptr<TbsSkinMenuItem>>& items, int from, int step)
{
    const int count = static_cast<int>(items.size());
    // Without a selection, Down starts at the first entry and Up at the last.
    int i = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
    // At most count tries, the last being the starting entry itself. An empty list skips the loop,
    // so the modulo never divides by zero.
    for (int n = 0; n < count; ++n, i += step) {
        // Wraps both ways: with 5 entries, 5 becomes 0, and -1 becomes (-1 + 5) % 5 = 4.
        i = (i % count + count) % count;
        const TbsSkinMenuItem& e = *items[static_cast<size_t>(i)];
        if (e.Item->Enabled && !e.IsSeparator()) return i;
    }
    return -1;
}

void TbsSkinPopupWindow::SelectNext() { SelectStep(1); }

void TbsSkinPopupWindow::SelectPrev() { SelectStep(-1); }

void TbsSkinPopupWindow::SelectStep(int step)
{
    const int next = NextSelectable(Items, SelIndex, step);
    if (next == -1 || next == SelIndex) return;
    PrevSelIndex = SelIndex;
    SelIndex = next;
    // Scrolling may lay the entries out anew, so it comes before Enter, which then finds the
    // entry's final rectangle.
    ScrollIntoView(next);
    Items[static_cast<size_t>(SelIndex)]->Enter(true);
    if (PrevSelIndex != -1) Items[static_cast<size_t>(PrevSelIndex)]->Leave();
}

// Upwards it jumps to the entry in one layout; downwards it steps. With TopIndex 0, index 7 and a
// VisibleCount that stays 5, it stops at TopIndex 3, where 7 is the last visible entry.
void TbsSkinPopupWindow::ScrollIntoView(int index)
{
    // Not while the pointer on an arrow strip scrolls.
    if (!ScrollMode || ScrollState != 0) return;
    if (index < TopIndex) {
        TopIndex = index;
        LayoutItems();
        Repaint();
    }
    while (index >= TopIndex + VisibleCount && CanScroll(2)) ScrollDown();
}

bool TbsSkinPopupWindow::CanScroll(int direction) const
{
    if (direction == 1) return TopIndex > 0;
    // True while the last visible entry isn't the last of all. With 12 entries and 5 visible,
    // TopIndex 6 gives 10 < 11 and can scroll; 7 gives 11 < 11 and can't.
    if (direction == 2) return TopIndex + VisibleCount - 1 < static_cast<int>(Items.size()) - 1;
    return false;
}

void TbsSkinPopupWindow::ScrollUp()
{
    if (TopIndex <= 0) return;
    --TopIndex;
    LayoutItems();
    Repaint();
}

void TbsSkinPopupWindow::ScrollDown()
{
    if (!CanScroll(2)) return;
    ++TopIndex;
    LayoutItems();
    Repaint();
}

// Stacks entries from the last one upwards until the next would cross the upper strip. With the
// rectangle from 3 to 123 the band is 13 to 113, so five entries of 20 fit, and 12 entries give 12
// - 5 = 7.
int TbsSkinPopupWindow::MaxTopIndex() const
{
    // The band between the strips, wherever the items rectangle starts.
    int y = NewItemsRect.bottom - kStrip;
    const int top = NewItemsRect.top + kStrip;
    int n = 0;
    for (int i = static_cast<int>(Items.size()) - 1; i >= 0; --i) {
        y -= EntryHeight(*Items[static_cast<size_t>(i)]);
        if (y < top) break;
        ++n;
    }
    return static_cast<int>(Items.size()) - n;
}

void TbsSkinPopupWindow::StartScroll()
{
    // Closes the levels deeper than this one, since the entries they opened from are about to
    // move.
    SkinMenu->CloseFrom(SkinMenu->IndexOfLevel(this) + 1);
    KillTimer(Handle(), kScrollTimer);
    // With no callback, the ticks arrive as WM_TIMER messages at this window, every 100 ms.
    SetTimer(Handle(), kScrollTimer, 100, nullptr);
}

void TbsSkinPopupWindow::StopScroll()
{
    // Must precede the drawing, because DrawStrip picks the lit colour by comparing ScrollState
    // with its strip.
    ScrollState = 0;
    DrawUpStrip(Surface());
    DrawDownStrip(Surface());
    InvalidateEntry(UpStripRect());
    InvalidateEntry(DownStripRect());
    if (HandleAllocated()) KillTimer(Handle(), kScrollTimer);
}

// One arrow strip: 1 up (kind 3 arrow), 2 down (kind 4).
static void DrawStrip(TbsSkinPopupWindow* w, TCanvas* c, int which)
{
    const bool lit = w->ScrollState == which;
    TColor color;
    RECT r;
    if (w->PopupDescriptor) {
        r = which == 1 ? w->UpStripRect() : w->DownStripRect();
        w->DrawStripBackground(c, r);
        color = lit ? w->PopupDescriptor->ScrollMarkerActiveColor : w->PopupDescriptor->ScrollMarkerColor;
    } else {
        // Without a skin the strips follow the window's size, not NewItemsRect: at width 120 the
        // upper one spans x 3 to 117 and y 3 to 13.
        r = which == 1 ? RECT{3, 3, w->GetWidth() - 3, 13} : RECT{3, w->GetHeight() - 10, w->GetWidth() - 3, w->GetHeight() - 3};
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(clWindow);
        c->FillRect(r);
        color = lit ? clBtnText : clBtnShadow;
    }
    DrawArrowImage(c->GetHandle(), r, ColorToRGB(color), which == 1 ? 3 : 4);
}

void TbsSkinPopupWindow::DrawUpStrip(TCanvas* c) { DrawStrip(this, c, 1); }

void TbsSkinPopupWindow::DrawDownStrip(TCanvas* c) { DrawStrip(this, c, 2); }

void TbsSkinPopupWindow::DrawStripBackground(TCanvas* c, const RECT& r)
{
    if (!SkinData || IsNullRect(r)) return;
    int i = SkinData->IndexOfObject("menuitem");
    if (i < 0) i = SkinData->IndexOfObject("MENUITEM");
    if (i < 0) return;
    auto* d = dynamic_cast<TbsDataSkinMenuItem*>(SkinData->ObjectList[static_cast<size_t>(i)].get());
    if (!d) return;
    // Copies the background from the same coordinates, so the strip continues the picture around
    // it.
    if (Descriptor && Descriptor->InActiveTransparent && BackImage) {
        BitBlt(c->GetHandle(), r.left, r.top, RectWidth(r), RectHeight(r), BackImage->Canvas()->GetHandle(), r.left,
               r.top, SRCCOPY);
        return;
    }
    const TbsSkinPicture* pic = SkinData->GetActivePicture(d->ActivePictureIndex);
    if (!pic || !pic->Handle() || IsNullRect(d->SkinRect)) return;
    TbsBitmapDC from(pic->Handle());
    TbsBitmap g;
    // Built at the strip's width but the skin's own height; the draw below then takes only the top
    // rows that fit, 10 of 22 for example.
    BuildHStripImage(d->ItemLeftOffset, d->ItemRightOffset, g, from, d->SkinRect, RectWidth(r),
                     RectHeight(d->SkinRect), d->InActiveStretchEffect);
    g.DrawRectToDC(c->GetHandle(), r.left, r.top,
                   RECT{0, 0, g.Width(), std::min(g.Height(), static_cast<int>(RectHeight(r)))});
}
