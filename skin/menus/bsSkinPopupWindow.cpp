/*
 * Builds, sizes, places and paints one level of a popup menu, with a skin's frame or in plain
 * system colours. ShowMerged drives the sequence: BuildMerged turns menu items into entries,
 * SetSize derives the window size, LayoutItems gives the entries their rectangles, and Place picks
 * the screen position before the window appears. Painting goes through a cached surface that
 * Repaint drops and Surface rebuilds on demand, so one entry can be redrawn without the rest. When
 * the entries do not fit, ScrollMode reserves a strip above and below them, and TopIndex and
 * VisibleCount mark the run on show.
 */
#include "skin/menus/bsSkinMenus.h"

#include "platform/components/Application.h"
#include "platform/components/Control.h"
#include "platform/components/ImageList.h"
#include "platform/components/Menu.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsMenuPainting.h"

#include <algorithm>

using namespace win;

namespace {
constexpr uintptr_t kScrollTimer = 1;
constexpr int kStrip = 10;

// An index outside the list, or no skin at all, gives null, which the constructor takes as no
// picture. The result points into ActivePictures itself and goes stale if that vector is resized
// or cleared.
const TbsSkinPicture* PictureAt(const TbsSkinData* sd, int index)
{
    if (!sd || index < 0 || index >= static_cast<int>(sd->ActivePictures.size())) return nullptr;
    return &sd->ActivePictures[static_cast<size_t>(index)];
}

TbsFramePoints SourcePoints(const TbsDataSkinPopupWindow& d)
{
    return TbsFramePoints{d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ItemsRect};
}
} // namespace

// Starts hidden with both timers stopped; ShowMerged starts the cursor timer. PopupDescriptor is
// set only together with a non-empty WindowPicture, so later code can take a set PopupDescriptor
// to mean that a frame picture exists.
TbsSkinPopupWindow::TbsSkinPopupWindow(TbsSkinMenu* skinMenu, TbsDataSkinPopupWindow* popupDescriptor)
    : TCustomControl(skinMenu), SkinMenu(skinMenu)
{
    ControlStyle = 0;
    SetVisible(false);
    CursorTimer = new TTimer(this);
    CursorTimer->SetEnabled(false);
    CursorTimer->SetInterval(50);
    CursorTimer->SetOnTimer([this](TObject*) { CursorTimerTick(); });
    AnimationTimer = new TTimer(this);
    AnimationTimer->SetEnabled(false);
    AnimationTimer->SetInterval(20);
    AnimationTimer->SetOnTimer([this](TObject*) { AnimationTimerTick(); });
    if (popupDescriptor && popupDescriptor->WindowPictureIndex != -1) {
        TbsSkinData* sd = skinMenu->SkinData;
        WindowPicture = PictureAt(sd, popupDescriptor->WindowPictureIndex);
        // A window picture outside the skin's list: the level is drawn in
        // the default look rather than with a frame cut from nothing.
        if (WindowPicture && !WindowPicture->Empty()) {
            PopupDescriptor = popupDescriptor;
            SkinData = sd;
            if (popupDescriptor->MaskPictureIndex != -1)
                MaskPicture = PictureAt(sd, popupDescriptor->MaskPictureIndex);
        } else {
            WindowPicture = nullptr;
        }
    }
}

TbsSkinPopupWindow::~TbsSkinPopupWindow()
{
    CursorTimer->SetEnabled(false);
    AnimationTimer->SetEnabled(false);
    if (HandleAllocated()) KillTimer(Handle(), kScrollTimer);
    Items.clear();
    if (HandleAllocated()) DestroyHandle();
    if (Region) DeleteObject(Region);
}

void TbsSkinPopupWindow::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP;
    // A tool window gets no taskbar button, and WS_EX_NOACTIVATE keeps the activation with the
    // program's form while the menu is open.
    p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

void TbsSkinPopupWindow::WndProc(TMessage& m)
{
    switch (m.Msg) {
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_CANCELMODE:
        // A press outside every window of the program (the first level holds
        // the pointer grab); the message was posted, so the menu may be
        // another one by now.
        if (!SkinMenu->Levels.empty() && SkinMenu->Levels.front() == this) SkinMenu->CloseMenu();
        return;
    case WM_TIMER:
        // The base class sees the message first; below, only the scroll timer counts. State 1
        // scrolls up and 2 down, and a tick that finds no room left stops the scrolling.
        TCustomControl::WndProc(m);
        if (m.WParam != kScrollTimer) return;
        if (ScrollState == 1) {
            if (CanScroll(1)) ScrollUp();
            else StopScroll();
        } else if (ScrollState == 2) {
            if (CanScroll(2)) ScrollDown();
            else StopScroll();
        }
        return;
    default: TCustomControl::WndProc(m);
    }
}

// Builds the cached picture of the whole window on first use after a Repaint or a new SetSize,
// then hands out the same one. Entry animation draws straight onto it, so what was drawn stays
// until the cache is dropped.
TCanvas* TbsSkinPopupWindow::Surface()
{
    if (!surface_) {
        surface_ = std::make_unique<TBitmap>();
        surface_->SetPixelFormat(TPixelFormat::pf32bit);
        surface_->SetSize(std::max(1, GetWidth()), std::max(1, GetHeight()));
        PaintTo(surface_->Canvas()->GetHandle());
    }
    return surface_->Canvas();
}

// Marks one entry's area for copying to the screen but keeps the cached surface, so the entry must
// have been drawn on Surface() beforehand. Use Repaint when the cached picture itself is out of
// date.
void TbsSkinPopupWindow::InvalidateEntry(const RECT& r)
{
    if (HandleAllocated()) InvalidateRect(Handle(), &r, FALSE);
}

void TbsSkinPopupWindow::Repaint()
{
    surface_.reset();
    if (HandleAllocated()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TbsSkinPopupWindow::Paint()
{
    Surface();
    BitBlt(Canvas()->GetHandle(), 0, 0, surface_->GetWidth(), surface_->GetHeight(), surface_->Canvas()->GetHandle(),
           0, 0, SRCCOPY);
}

// SetSize adds these heights up and LayoutItems stacks the entries by them; if the two differed,
// the last entries would not fit the window.
int TbsSkinPopupWindow::EntryHeight(const TbsSkinMenuItem& e) const
{
    if (Descriptor) return e.IsSeparator() ? RectHeight(Descriptor->DividerRect) : RectHeight(Descriptor->SkinRect);
    return e.IsSeparator() ? 4 : SkinMenu->DefMenuItemHeight;
}

// ---- building ---------------------------------------------------------------------

void TbsSkinPopupWindow::AddEntries(TMenuItem* item, int from)
{
    if (!item) return;
    // Separators that would lead, trail or double up among the visible
    // items are left out.
    std::vector<TMenuItem*> visible;
    for (int i = std::max(0, from); i < item->Count(); ++i)
        if (item->Items(i)->Visible) visible.push_back(item->Items(i));
    std::vector<TMenuItem*> kept;
    // With visible items line, A, line, line, B, line, the first line is dropped because nothing
    // is kept yet, the third item stays because B follows, the fourth is dropped as a double and
    // the last because no item comes after it. That leaves A, line, B.
    for (size_t i = 0; i < visible.size(); ++i) {
        if (visible[i]->IsLine()) {
            if (kept.empty() || kept.back()->IsLine()) continue;
            bool later = false;
            for (size_t j = i + 1; j < visible.size() && !later; ++j) later = !visible[j]->IsLine();
            if (!later) continue;
        }
        kept.push_back(visible[i]);
    }
    for (TMenuItem* sub : kept) Items.push_back(std::make_unique<TbsSkinMenuItem>(this, Descriptor, sub));
}

static TbsDataSkinMenuItem* FirstMenuItemDescriptor(TbsSkinData* sd)
{
    if (!sd) return nullptr;
    for (auto& o : sd->ObjectList)
        if (auto* d = dynamic_cast<TbsDataSkinMenuItem*>(o.get())) return d;
    return nullptr;
}

// The skin's font is used only when frame and entries are both skinned and the engine allows it.
// The character set is chosen last, separately from the font, so that Assign cannot overwrite it.
static void PrepareFont(TbsSkinPopupWindow* w, TCanvas* c)
{
    TbsSkinMenu* engine = w->SkinMenu;
    TFont* f = c->Font();
    if (w->PopupDescriptor && w->Descriptor && engine->UseSkinFontInMenu) {
        f->SetHeight(w->Descriptor->FontHeight);
        f->SetStyle(w->Descriptor->FontStyle);
        f->SetName(w->Descriptor->FontName);
    } else {
        f->Assign(engine->DefMenuItemFont);
    }
    if (engine->SkinData && engine->SkinData->GetResourceStrData())
        f->SetCharset(engine->SkinData->GetResourceStrData()->CharSet);
    else
        f->SetCharset(engine->DefMenuItemFont.GetCharset());
}

void TbsSkinPopupWindow::Build(TMenuItem* item, int startIndex) { BuildMerged(item, nullptr, startIndex); }

void TbsSkinPopupWindow::BuildMerged(TMenuItem* item1, TMenuItem* item2, int startIndex)
{
    // Entries use the skin's menu-item look only on a skinned level.
    Descriptor = PopupDescriptor ? FirstMenuItemDescriptor(SkinData) : nullptr;
    TMenu* menu = item1 ? item1->GetParentMenu() : nullptr;
    Images = menu ? menu->GetImages() : nullptr;
    Items.clear();
    if (item1 && startIndex < item1->Count()) AddEntries(item1, startIndex);
    // startIndex runs on from the first menu into the second. With 5 items in the first, an index
    // of 7 skips them all and starts the second at 2; an index of 3 leaves the second starting at
    // 0.
    if (item2) AddEntries(item2, std::max(0, startIndex - (item1 ? item1->Count() : 0)));
    SetSize(item2 != nullptr);
    const int picW = WindowPicture ? WindowPicture->Width() : 0;
    const int picH = WindowPicture ? WindowPicture->Height() : 0;
    const int w = GetWidth(), h = GetHeight();
    if (PopupDescriptor) {
        const TbsDataSkinPopupWindow& d = *PopupDescriptor;
        NewLeftTop = d.LeftTopPoint;
        // Each corner keeps its distance from the window edges it belongs to. With a picture 100
        // wide and a window 180 wide, a right corner at x 90 moves to 180 + 90 - 100 = 170, still
        // 10 from the right edge.
        NewRightTop = POINT{w + d.RightTopPoint.x - picW, d.RightTopPoint.y};
        NewLeftBottom = POINT{d.LeftBottomPoint.x, h + d.LeftBottomPoint.y - picH};
        NewRightBottom = POINT{w + d.RightBottomPoint.x - picW, h + d.RightBottomPoint.y - picH};
        NewItemsRect = RECT{d.ItemsRect.left, d.ItemsRect.top, w + d.ItemsRect.right - picW,
                            h + d.ItemsRect.bottom - picH};
    } else {
        NewItemsRect = RECT{2, 2, w - 2, h - 2};
    }
    LayoutItems();
    if (MaskPicture) SetRegion();
}

void TbsSkinPopupWindow::SetSize(bool merged)
{
    TopIndex = 0;
    VisibleCount = static_cast<int>(Items.size());
    ScrollMode = ScrollByMaxItems = false;
    // Width: the widest caption (with its shortcut) on the level's font.
    const HDC mdc = CreateCompatibleDC(0);
    TCanvas mc;
    mc.SetHandle(mdc);
    PrepareFont(this, &mc);
    MenuTextDC(&mc);
    int a = 0;
    for (auto& e : Items) {
        std::string text = e->Item->Caption;
        if (e->Item->ShortCut != 0) text += "  " + ShortCutToText(e->Item->ShortCut);
        RECT r{0, 0, 0, 0};
        DrawTextWide(mdc, AnsiToWide(text), r, DT_CALCRECT);
        a = std::max(a, static_cast<int>(RectWidth(r)) + 2);
    }
    mc.SetHandle(0);
    DeleteDC(mdc);
    ImageColumnWidth = Images ? Images->GetWidth() + 5 : 19;
    a += ImageColumnWidth + 19;
    int width;
    const int picW = WindowPicture ? WindowPicture->Width() : 0;
    const int picH = WindowPicture ? WindowPicture->Height() : 0;
    if (PopupDescriptor) {
        const RECT ir = PopupDescriptor->ItemsRect;
        const RECT tr = Descriptor ? Descriptor->TextRect : RECT{};
        const RECT sr = Descriptor ? Descriptor->SkinRect : RECT{};
        // Adds to the text the margins around TextRect inside SkinRect and the frame around
        // ItemsRect inside the picture. With a = 150, a picture 100 wide, ItemsRect from 5 to 95,
        // SkinRect 90 wide and TextRect from 10 to 80, this gives 100 + 150 + 10 + 90 - 80 + 5 -
        // 95 = 180.
        width = picW + a + tr.left + RectWidth(sr) - tr.right + ir.left - ir.right;
    } else {
        width = a + 10;
    }
    // Height.
    const int frame = PopupDescriptor ? picH + PopupDescriptor->ItemsRect.top - PopupDescriptor->ItemsRect.bottom
                                      : (merged ? 6 : 4);
    int height;
    const int maxItems = SkinMenu->MaxMenuItemsInWindow;
    if (maxItems > 0 && maxItems < static_cast<int>(Items.size())) {
        // Every entry counts as a full row here, separators included. A limit of 10 with rows of
        // 20 in an unmerged default level gives 200 + 4 + 20 = 224, the last 20 being the two
        // strips.
        const int unit = Descriptor ? RectHeight(Descriptor->SkinRect) : SkinMenu->DefMenuItemHeight;
        height = unit * maxItems + frame + 2 * kStrip;
        ScrollMode = ScrollByMaxItems = true;
    } else {
        int s = 0;
        for (auto& e : Items) s += EntryHeight(*e);
        height = s + frame;
    }
    const int workH = RectHeight(SkinMenu->WorkRect);
    if (workH > 0 && workH < height) {
        // Taller than the work area, so the window takes its full height and scrolls.
        // ScrollByMaxItems stays as it was, which lets Place tell this case from the item limit.
        height = workH;
        ScrollMode = true;
    }
    SetBounds(GetLeft(), GetTop(), std::max(1, width), std::max(1, height));
    surface_.reset();
}

// Stacks entries from TopIndex down and stops at the first that would cross the bottom edge, so no
// entry is shown in part. Entries outside the run are marked as not shown only in ScrollMode,
// since otherwise the window was sized to hold them all.
void TbsSkinPopupWindow::LayoutItems()
{
    int y = NewItemsRect.top, bottom = NewItemsRect.bottom;
    if (ScrollMode) {
        y += kStrip;
        bottom -= kStrip;
    }
    VisibleCount = 0;
    for (size_t i = static_cast<size_t>(std::max(0, TopIndex)); i < Items.size(); ++i) {
        TbsSkinMenuItem& e = *Items[i];
        const int h = EntryHeight(e);
        e.EntryRect = RECT{NewItemsRect.left, y, NewItemsRect.right, y + h};
        if (y + h > bottom) break;
        e.Shown = true;
        ++VisibleCount;
        y += h;
    }
    if (ScrollMode)
        for (size_t i = 0; i < Items.size(); ++i)
            if (static_cast<int>(i) < TopIndex || static_cast<int>(i) >= TopIndex + VisibleCount) Items[i]->Shown = false;
}

// Leaves the position in PopupX and PopupY, using the size and item area from BuildMerged. Where
// the preferred side lacks room, the half of the work area that r.top lies in helps decide the
// edge to push against.
void TbsSkinPopupWindow::Place(const RECT& r, bool besideItem, bool popupUp)
{
    const RECT w = SkinMenu->WorkRect;
    const int mid = RectHeight(w) / 2 + w.top;
    const int h = GetHeight(), wd = GetWidth();
    const int it = NewItemsRect.top;
    bool flipped = false;
    const bool fullHeight = ScrollMode && !ScrollByMaxItems;
    int y;
    if (fullHeight) {
        y = w.top;
    } else if (besideItem) {
        if (r.top + h - it <= w.bottom) y = r.top - it;
        else if (r.top < mid) y = w.bottom - h;
        else y = std::max(static_cast<int>(w.top), static_cast<int>(r.bottom) - h + it);
    } else if (popupUp) {
        if (r.top - h >= w.top) {
            y = r.top - h;
        } else if (r.top >= mid) {
            y = w.top;
            // Pushed against an edge, the window may cover r, so flipped makes the code below put
            // it to the side instead.
            flipped = true;
        } else if (r.bottom + h > w.bottom) {
            y = w.bottom - h;
            flipped = true;
        } else {
            y = r.bottom;
        }
    } else {
        // With a work area from 0 to 1000, a window 700 high and r from 300 to 320, 320 + 700
        // passes the bottom and 300 is above the middle, so y becomes 1000 - 700 = 300 and the
        // window goes beside r.
        if (r.bottom + h <= w.bottom) {
            y = r.bottom;
        } else if (r.top < mid) {
            y = w.bottom - h;
            flipped = true;
        } else if (r.top - h >= w.top) {
            y = r.top - h;
        } else {
            y = w.top;
            flipped = true;
        }
    }
    int x;
    if (!besideItem && !fullHeight && !flipped) {
        if (r.left + wd > w.right) x = w.right - wd;
        else if (r.left < w.left) x = w.left;
        else x = r.left;
    } else {
        x = r.right + wd + 1 <= w.right ? r.right + 1 : r.left - wd - 1;
    }
    PopupX = x;
    PopupY = y;
}

void TbsSkinPopupWindow::Show(const RECT& r, TMenuItem* item, int startIndex, bool besideItem, bool popupUp)
{
    ShowMerged(r, item, startIndex, besideItem, popupUp, nullptr);
}

void TbsSkinPopupWindow::ShowMerged(const RECT& r, TMenuItem* item1, int startIndex, bool besideItem, bool popupUp,
                                    TMenuItem* item2)
{
    const bool fade = IsWin2000OrLater() && SkinMenu->MenusAlphaBlend && SkinMenu->MenusAlphaBlendAnimation &&
                      SkinMenu->OpeningFirstLevel;
    if (fade) Application->ProcessMessages();
    BuildMerged(item1, item2, startIndex);
    Place(r, besideItem, popupUp);
    SetBounds(PopupX, PopupY, GetWidth(), GetHeight());
    const HWND hwnd = Handle();
    if (IsWin2000OrLater() && SkinMenu->MenusAlphaBlend) {
        // The layered style must be on before an alpha can be set, and the alpha is set before the
        // window is shown, so a fading menu starts out fully transparent.
        SetWindowLong(hwnd, GWL_EXSTYLE, GetWindowLong(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
        SetLayeredWindowAlpha(hwnd, fade ? 0 : SkinMenu->MenusAlphaBlendValue);
    }
    SetWindowPos(hwnd, HWND_TOPMOST, PopupX, PopupY, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetVisible(true);
    // A click in another program closes the menu; hiding or freeing the
    // first level ends the grab, so submenus coming and going keep it.
    if (!SkinMenu->Levels.empty() && SkinMenu->Levels.front() == this) SetPointerGrab(hwnd);
    if (fade) FadeInLayered(hwnd, SkinMenu->MenusAlphaBlendValue, SkinMenu->MenusAlphaBlendValue / 15, 5);
    CursorTimer->SetEnabled(true);
    SelIndex = -1;
    for (size_t i = 0; i < Items.size(); ++i) {
        TbsSkinMenuItem& e = *Items[i];
        if (e.Item->Enabled && !e.IsSeparator()) {
            e.Preselected = true;
            SelIndex = static_cast<int>(i);
            e.Enter(true);
            break;
        }
    }
}

// ---- painting -------------------------------------------------------------------------

void TbsSkinPopupWindow::CreatePopupImage(TBitmap& b, bool drawClient)
{
    const int w = GetWidth(), h = GetHeight();
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(w, h);
    if (PopupDescriptor && WindowPicture) {
        const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewItemsRect};
        DrawElementFrame(b.Canvas()->GetHandle(), *WindowPicture, SourcePoints(*PopupDescriptor), np, w, h,
                         drawClient, ElementStretch(*PopupDescriptor));
        return;
    }
    TCanvas* c = b.Canvas();
    // The image column plus the 2 pixels of frame: without images 19 + 2 = 21, matching the column
    // SetSize allowed for.
    const int col = Images ? ImageColumnWidth + 2 : 21;
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(RECT{0, 0, col, h});
    c->Brush()->SetColor(clWindow);
    c->FillRect(RECT{col, 0, w, h});
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(RECT{0, 0, w, h});
    c->Brush()->SetColor(clWindow);
    c->FrameRect(RECT{1, 1, w - 1, h - 1});
}

void TbsSkinPopupWindow::PaintTo(HDC dc)
{
    TBitmap g;
    CreatePopupImage(g, ScrollMode);
    if (PopupDescriptor && Descriptor && Descriptor->InActiveTransparent) {
        BackImage = std::make_unique<TBitmap>();
        CreatePopupImage(*BackImage, true);
    }
    int last = NewItemsRect.top;
    for (int i = TopIndex; i < TopIndex + VisibleCount && i < static_cast<int>(Items.size()); ++i) {
        Items[static_cast<size_t>(i)]->Draw(g.Canvas());
        last = Items[static_cast<size_t>(i)]->EntryRect.bottom;
    }
    if (ScrollMode) {
        DrawUpStrip(g.Canvas());
        DrawDownStrip(g.Canvas());
        // Rows need not fill the space between the strips exactly. With NewItemsRect from 5 to 205
        // the rows run from 15 to 195; eight rows of 22 end at 191, and the 4 pixels left are
        // filled here.
        if (PopupDescriptor && last < NewItemsRect.bottom - kStrip)
            DrawStripBackground(g.Canvas(), RECT{NewItemsRect.left, last, NewItemsRect.right, NewItemsRect.bottom - kStrip});
    }
    BitBlt(dc, 0, 0, g.GetWidth(), g.GetHeight(), g.Canvas()->GetHandle(), 0, 0, SRCCOPY);
}

void TbsSkinPopupWindow::SetRegion()
{
    if (!MaskPicture || !PopupDescriptor) return;
    const TbsFramePoints np{NewLeftTop, NewRightTop, NewLeftBottom, NewRightBottom, NewItemsRect};
    ApplyElementRegion(Handle(), Region, MaskPicture, SourcePoints(*PopupDescriptor), np, GetWidth(), GetHeight(),
                       TRUE);
}

// ---- entry animation -------------------------------------------------------------------

void TbsSkinPopupWindow::AnimationTimerTick()
{
    if (!PopupDescriptor) return;
    // Records whether this pass moved anything; a pass that did not stops the timer. The frame
    // index climbs while an entry is hot and falls back to 0 afterwards.
    bool any = false;
    for (auto& p : Items) {
        TbsSkinMenuItem& e = *p;
        if (e.MorphApplies() && e.IsMorphing()) {
            e.MorphStep();
            any = true;
        } else if (e.FrameAnimationApplies()) {
            if (e.Hot && e.FrameIndex <= e.Descriptor->FrameCount) {
                ++e.FrameIndex;
                e.Draw(Surface());
                InvalidateEntry(e.EntryRect);
                any = true;
            } else if (!e.Hot && e.FrameIndex > 0) {
                --e.FrameIndex;
                e.Draw(Surface());
                InvalidateEntry(e.EntryRect);
                any = true;
            }
        }
    }
    if (!any) AnimationTimer->SetEnabled(false);
}
