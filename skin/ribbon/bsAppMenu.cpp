// The ribbon's application menu: entries, their pages, selection, keys,
// mouse, entry layout, page placement, the entry scroll bar and the size
// grip. Painting is in bsAppMenuPaint.cpp.
//
// The first size only records the height; every later change of height
// adds or drops the entry scroll bar, so a menu opened over a form too short
// for its entries has the bar at once.
//
// Entry layout: rows from y = 7, 8 pixels more above every run of page
// entries and 8 below each page entry. A list that starts with a page entry
// starts lower, at y = 30 + 8, clear of the skin's top line; the content
// height is measured by the same walk, so the scroll bar always reaches the
// last entry.

#include "skin/ribbon/bsRibbon.h"

#include "platform/components/Messages.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/ribbon/bsRibbonDraw.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>

using namespace win;

// ---------------------------------------------------------------- entries

TbsAppMenuItem::TbsAppMenuItem(TCollection* collection)
    : TCollectionItem(collection), caption_("TbsAppMenuItem" + std::to_string(collection ? collection->Count() : 0))
{
}

TbsAppMenuItem::~TbsAppMenuItem() = default;

TbsAppMenu* TbsAppMenuItem::Menu() const
{
    auto* items = static_cast<TbsAppMenuItems*>(GetCollection());
    return items ? items->GetOwner() : nullptr;
}

void TbsAppMenuItem::Changed()
{
    if (TbsAppMenu* m = Menu()) m->Invalidate();
}

void TbsAppMenuItem::SetCaption(const std::string& value)
{
    if (value == caption_) return;
    caption_ = value;
    Changed();
}

void TbsAppMenuItem::SetEnabled(bool value)
{
    if (value == enabled_) return;
    enabled_ = value;
    Changed();
}

void TbsAppMenuItem::SetImageIndex(int value)
{
    if (value == imageIndex_) return;
    imageIndex_ = value;
    Changed();
}

void TbsAppMenuItem::SetVisible(bool value)
{
    if (value == visible_) return;
    visible_ = value;
    Changed();
}

// Giving an entry a page also makes that page active, provided the page already knows its menu;
// otherwise the two are linked later by Loaded or SetActivePage. The free notification lets the
// menu's Notification clear page_ if the page is destroyed first.
void TbsAppMenuItem::SetPage(TbsAppMenuPage* value)
{
    if (value == page_) return;
    page_ = value;
    TbsAppMenu* menu = Menu();
    if (value && menu) value->FreeNotification(menu);
    if (value && value->OwnerMenu()) value->OwnerMenu()->SetActivePage(value);
}

// Copies the page pointer, so both entries then share one page. It is set directly rather than
// through SetPage, which could switch the active page in the middle of a copy.
void TbsAppMenuItem::Assign(const TbsAppMenuItem& source)
{
    page_ = source.page_;
    if (page_ && Menu()) page_->FreeNotification(Menu());
    caption_ = source.caption_;
    imageIndex_ = source.imageIndex_;
    visible_ = source.visible_;
    enabled_ = source.enabled_;
    Changed();
}

TbsAppMenuItems::TbsAppMenuItems(TbsAppMenu* menu) : TCollection(ItemClassOf<TbsAppMenuItem>()), menu_(menu) {}

void TbsAppMenuItems::Update(TCollectionItem*)
{
    if (menu_ && !(menu_->ComponentState() & csDestroying)) menu_->Invalidate();
}

void TbsAppMenuItems::Assign(const TbsAppMenuItems& source)
{
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.Items(i));
    EndUpdate();
}

// ---------------------------------------------------------------- entry pages

TbsAppMenuPage::TbsAppMenuPage(TComponent* owner) : TbsAppMenuCustomPage(owner)
{
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    pageOfControls_ = true;
}

// Runs here, while the object is still a TbsAppMenuPage, so a Notification sent by a dying child
// reaches the override below. From the base destructor it would not, and firstActiveControl_ could
// dangle.
TbsAppMenuPage::~TbsAppMenuPage() { DestroyOwned(); }

void TbsAppMenuPage::SetDefaultWidth(int value)
{
    if (value == defaultWidth_) return;
    defaultWidth_ = value;
    SetWidth(value);
}

void TbsAppMenuPage::SetFirstActiveControl(TWinControl* value)
{
    if (firstActiveControl_) firstActiveControl_->RemoveFreeNotification(this);
    firstActiveControl_ = value;
    if (value) value->FreeNotification(this);
}

void TbsAppMenuPage::Notification(TComponent* component, TOperation operation)
{
    TbsAppMenuCustomPage::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == firstActiveControl_) firstActiveControl_ = nullptr;
    if (component == ownerMenu_) ownerMenu_ = nullptr;
}

// Once the page has a parent and an owner menu, the menu decides its place: the left, top and
// height passed in are ignored and the width serves only as a test against the area. Callers in
// the menu therefore pass the current bounds just to have the placing done again.
void TbsAppMenuPage::SetBounds(int left, int top, int width, int height)
{
    if (Parent() && ownerMenu_) {
        int al, at, aw, ah;
        ownerMenu_->GetPageArea(al, at, aw, ah);
        // A menu 600 wide with an item width of 200 and no page offset has an area 375 wide. A
        // default width of 300 gives 300 when 300 is asked for; asking for 400, or a default of 0
        // or 500, gives 375.
        if (width > aw || defaultWidth_ == 0 || defaultWidth_ > aw) width = aw;
        else width = defaultWidth_;
        width = std::max(width, 100);
        height = ah;
        const int i = ownerMenu_->IndexOfPage(this);
        const int bottom = i >= 0 ? int(ownerMenu_->Items()->Items(i)->FItemRect.bottom) : 0;
        // The page reaches at least 20 below its own entry. In a menu 400 high it would end at 25
        // + 350 = 375; an entry ending at 370 needs 390, so the height becomes 365.
        if (bottom + 20 > at + ah) height = bottom + 20 - at;
        height = std::max(height, 100);
        left = al;
        top = at;
    }
    TbsAppMenuCustomPage::SetBounds(left, top, width, height);
}

// ---------------------------------------------------------------- the menu

TbsAppMenu::TbsAppMenu(TComponent* owner) : TbsSkinControl(owner), items_(this)
{
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    SetBounds(0, 0, 250, 200);
    SetAlign(TAlign::alNone);
    SetSkinDataName("appmenu");
}

TbsAppMenu::~TbsAppMenu() { DestroyOwned(); }

// Drops the pointers of the previous skin before looking up the new ones. Afterwards menuData_ and
// skinPicture_ are both set or both null, and a missing background picture alone does not cost the
// menu its skin.
void TbsAppMenu::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    menuData_ = nullptr;
    skinPicture_ = bgPicture_ = nullptr;
    if (SkinElementIndex == -1) return;
    TbsSkinData* data = SkinData();
    menuData_ = dynamic_cast<const TbsDataSkinAppMenu*>(data->ControlList[size_t(SkinElementIndex)].get());
    if (menuData_) skinPicture_ = data->GetActivePicture(menuData_->PictureIndex);
    // An element without its picture draws the default look.
    if (!menuData_ || !skinPicture_ || skinPicture_->Empty()) {
        menuData_ = nullptr;
        skinPicture_ = nullptr;
        SkinElementIndex = -1;
        return;
    }
    if (menuData_->BGPictureIndex != -1) {
        bgPicture_ = data->GetActivePicture(menuData_->BGPictureIndex);
        if (bgPicture_ && bgPicture_->Empty()) bgPicture_ = nullptr;
    }
}

void TbsAppMenu::ChangeSkinData()
{
    TbsSkinControl::ChangeSkinData();
    if (activePage_) activePage_->Invalidate(); // its background comes from the skin
}

void TbsAppMenu::CreateParams(TCreateParams& params)
{
    TbsSkinControl::CreateParams(params);
    // With these class styles Windows would invalidate the whole client area at each change of
    // size; Resized asks for the repaint itself.
    params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TbsAppMenu::Notification(TComponent* component, TOperation operation)
{
    TbsSkinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == skinHint_) skinHint_ = nullptr;
    if (component == activePage_) activePage_ = nullptr;
    if (component == ribbon_) ribbon_ = nullptr;
    if (component == scrollBar_) scrollBar_ = nullptr;
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Items(i)->page_ == component) items_.Items(i)->page_ = nullptr;
}

void TbsAppMenu::Loaded()
{
    TbsSkinControl::Loaded();
    // While loading, SetActivePage only records the page, so each entry's page is linked to its
    // menu here and all but the active one are hidden.
    for (int i = 0; i < items_.Count(); ++i)
        if (TbsAppMenuPage* p = items_.Items(i)->GetPage()) {
            p->SetOwnerMenu(this);
            p->SetVisible(p == activePage_);
        }
}

void TbsAppMenu::SetSkinHint(TbsSkinHint* value)
{
    if (skinHint_) skinHint_->RemoveFreeNotification(this);
    skinHint_ = value;
    if (value) value->FreeNotification(this);
}

void TbsAppMenu::SetItems(const TbsAppMenuItems& value)
{
    items_.Assign(value);
    Invalidate();
}

void TbsAppMenu::SetItemWidth(int value)
{
    itemWidth_ = std::max(value, 100);
    if (activePage_)
        activePage_->SetBounds(activePage_->GetLeft(), activePage_->GetTop(), activePage_->GetWidth(),
                               activePage_->GetHeight());
    Invalidate();
}

void TbsAppMenu::SetItemImageList(IbsImageList* value)
{
    itemImageList_ = value;
    Invalidate();
}

void TbsAppMenu::SetItemPageImageList(IbsImageList* value)
{
    itemPageImageList_ = value;
    Invalidate();
}

// ---- selection and pages

int TbsAppMenu::IndexOfPage(const TbsAppMenuPage* page) const
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Items(i)->page_ == page) return i;
    return -1;
}

RECT TbsAppMenu::ActivePageRect() const
{
    if (!activePage_) return RECT{0, 0, 0, 0};
    return RECT{activePage_->GetLeft(), activePage_->GetTop(), activePage_->GetLeft() + activePage_->GetWidth(),
                activePage_->GetTop() + activePage_->GetHeight()};
}

// Null hides the current page and leaves none active. During loading the new page is only
// recorded. Setting the page that is already active places it again but does not raise
// OnChangePage.
void TbsAppMenu::SetActivePage(TbsAppMenuPage* value)
{
    TbsAppMenuPage* old = activePage_;
    activePage_ = value;
    if (old && old != value) {
        old->SetVisible(false);
        old->RecalcLocked = true;
    }
    if (value && !(ComponentState() & csLoading)) {
        // Owner menu and parent must be set before SetBounds below, because the page places itself
        // only when it has both.
        value->SetOwnerMenu(this);
        value->FreeNotification(this);
        value->SetParent(this);
        value->SetVisible(true);
        value->BringToFront();
        value->SetBounds(value->GetLeft(), value->GetTop(), value->GetWidth(), value->GetHeight());
        value->RecalcLocked = !GetVisible();
        if (value->CanScroll) value->UpdateScroll();
        if (old != value && OnChangePage) OnChangePage(this);
    }
    Invalidate();
}

// An index of -1 clears the selection but leaves the active page on show, as does a command entry,
// which has no page. Scrolling follows the selection only while there is a scroll bar.
void TbsAppMenu::SelectItem(int index)
{
    selectedIndex_ = index;
    if (index >= 0 && index < items_.Count()) {
        TbsAppMenuPage* p = items_.Items(index)->GetPage();
        if (p && p != activePage_) SetActivePage(p);
    }
    if (scrollBar_) ScrollIntoView(selectedIndex_);
    Invalidate();
}

void TbsAppMenu::SelectNextItem()
{
    if (selectedIndex_ == -1 || selectedIndex_ >= items_.Count() - 1) return;
    for (int i = selectedIndex_ + 1; i < items_.Count(); ++i)
        if (items_.Items(i)->Selectable()) {
            SelectItem(i);
            return;
        }
}

void TbsAppMenu::SelectPrevItem()
{
    if (selectedIndex_ <= 0) return;
    // The selection can lie past the end after entries were removed. With 3 entries and a
    // selection of 6 the search starts at 2.
    for (int i = std::min(selectedIndex_, items_.Count()) - 1; i >= 0; --i)
        if (items_.Items(i)->Selectable()) {
            SelectItem(i);
            return;
        }
}

void TbsAppMenu::SelectFirstItem()
{
    for (int i = 0; i < items_.Count(); ++i)
        if (items_.Items(i)->Selectable()) {
            SelectItem(i);
            return;
        }
}

void TbsAppMenu::SelectLastItem()
{
    for (int i = items_.Count() - 1; i >= 0; --i)
        if (items_.Items(i)->Selectable()) {
            SelectItem(i);
            return;
        }
}

// ---- layout

void TbsAppMenu::RowHeights(int& pageRow, int& commandRow) const
{
    if (Skinned()) {
        pageRow = RectHeight(menuData_->PageItemRect);
        commandRow = RectHeight(menuData_->ItemRect);
    } else {
        pageRow = 35;
        commandRow = 28;
    }
}

namespace {

// The entry walk: calls place(i, rect) for every visible entry from y0 and
// returns the final y.
template <class F>
int WalkEntries(const TbsAppMenuItems& items, int y0, int itemWidth, int pageRow, int commandRow, F place)
{
    // Take default rows of 35 and 28, y0 = 7, and two page entries followed by a command. The
    // first moves from 7 to 30 and then 38, and takes 38 to 73. The second follows at 81 to 116,
    // without the extra 8 since the run goes on. The command takes 124 to 152, and 152 is
    // returned.
    int y = y0;
    bool first = true, prevPage = false;
    for (int i = 0; i < items.Count(); ++i) {
        const TbsAppMenuItem* it = items.Items(i);
        if (!it->GetVisible()) continue;
        if (it->GetPage()) {
            if (first) y += 30 - 7; // below the top line
            if (!prevPage) y += 8;
            place(i, RECT{0, y, itemWidth, y + pageRow});
            y += pageRow + 8;
            prevPage = true;
        } else {
            place(i, RECT{8, y, itemWidth - 8, y + commandRow});
            y += commandRow;
            prevPage = false;
        }
        first = false;
    }
    return y;
}

} // namespace

// Starting at 7 - scrollPos_ makes the rectangles client coordinates, directly comparable with the
// mouse position and the menu's height. They must be worked out again whenever scrollPos_ changes.
void TbsAppMenu::CalcItemRects()
{
    int pr, cr;
    RowHeights(pr, cr);
    WalkEntries(items_, 7 - scrollPos_, itemWidth_, pr, cr,
                [this](int i, const RECT& r) { items_.Items(i)->FItemRect = r; });
}

// Measures with the scroll position left out, so the result does not depend on how far the list is
// scrolled. With content ending at 152 and a menu 150 high, page is 143, less than max, and
// Resized adds the bar.
void TbsAppMenu::GetItemScrollInfo(int& min, int& max, int& page)
{
    GetSkinData();
    int pr, cr;
    RowHeights(pr, cr);
    min = 0;
    max = WalkEntries(items_, 7, itemWidth_, pr, cr, [](int, const RECT&) {});
    page = GetHeight() - 7;
}

void TbsAppMenu::GetPageArea(int& left, int& top, int& width, int& height)
{
    GetSkinData();
    const int p = Skinned() ? menuData_->PageOffset : 0;
    left = p + itemWidth_;
    top = 25;
    // Leaves 25 free above, below and to the right. In a small menu the results can be negative;
    // the page's SetBounds raises its size to at least 100.
    width = GetWidth() - itemWidth_ - p - 25;
    height = GetHeight() - 50;
}

bool TbsAppMenu::SizeGripVisible() const
{
    if (!ribbon_ || !ribbon_->SkinForm()) return false;
    TbsSkinForm* sf = ribbon_->SkinForm();
    auto* form = dynamic_cast<TCustomForm*>(sf->Owner());
    return sf->GetWindowState() != TWindowState::wsMaximized &&
           (!form || form->GetBorderStyle() != TFormBorderStyle::bsSingle) && !sf->CommandInRestoreState(cmRollUp);
}

// ---- scroll bar

void TbsAppMenu::CreateScrollBar()
{
    if (scrollBar_) return;
    scrollBar_ = new TbsSkinScrollBar(this);
    scrollBar_->SetVisible(false);
    scrollBar_->SetParent(this);
    scrollBar_->SetDefaultHeight(0);
    scrollBar_->SetDefaultWidth(19);
    scrollBar_->SetWidth(19);
    scrollBar_->SetSmallChange(28);
    scrollBar_->SetLargeChange(28);
    scrollBar_->SetSkinDataName("vscrollbar");
    scrollBar_->SetKind(TScrollBarKind::sbVertical);
    scrollBar_->SetSkinData(SkinData());
    // The bar leads and the list follows: its new position is copied into scrollPos_, from which
    // CalcItemRects offsets the entries. The range is not set here but by Resized, right after the
    // call.
    scrollBar_->OnChange = [this](TObject*) {
        scrollPos_ = scrollBar_->GetPosition();
        Repaint();
    };
    PlaceScrollBar();
    scrollBar_->SetVisible(true);
    Repaint();
}

void TbsAppMenu::FreeScrollBar()
{
    if (!scrollBar_) return;
    TbsSkinScrollBar* bar = scrollBar_;
    // Cleared before the bar is freed, so nothing that runs during its removal, such as a layout,
    // can reach it through scrollBar_.
    scrollBar_ = nullptr;
    bar->SetVisible(false);
    bar->Free();
    Repaint();
}

void TbsAppMenu::PlaceScrollBar()
{
    if (!scrollBar_) return;
    const int w = scrollBar_->GetWidth();
    // With a size grip the bar stops 20 short of the bottom, so it does not cover the grip, whose
    // hit area in Dispatch is 10 by 10.
    scrollBar_->SetBounds(GetWidth() - w, 0, w, SizeGripVisible() ? GetHeight() - 20 : GetHeight());
}

void TbsAppMenu::ScrollIntoView(int index)
{
    if (!scrollBar_ || index < 0 || index >= items_.Count()) return;
    RECT r = items_.Items(index)->FItemRect;
    const int d = (r.top < 0 ? r.top : r.bottom) - scrollPos_;
    if (scrollBar_->GetVisible() && (r.top < 0 || r.bottom > GetHeight()))
        scrollBar_->SetPosition(scrollBar_->GetPosition() + d);
    if (items_.Items(index)->GetPage()) {
        // The position may just have changed, and with it scrollPos_, so the rectangles are
        // refreshed first. A page entry's top is then brought between 30 and 30 short of the
        // bottom: a top at 12 takes 18 off the position.
        CalcItemRects();
        r = items_.Items(index)->FItemRect;
        if (r.top < 30) scrollBar_->SetPosition(scrollBar_->GetPosition() - (30 - r.top));
        else if (r.top > GetHeight() - 30) scrollBar_->SetPosition(scrollBar_->GetPosition() + (r.top - (GetHeight() - 30)));
    }
}

void TbsAppMenu::Resized()
{
    if (activePage_)
        activePage_->SetBounds(activePage_->GetLeft(), activePage_->GetTop(), activePage_->GetWidth(),
                               activePage_->GetHeight());
    if (lastHeight_ != -1 && lastHeight_ != GetHeight()) {
        int mn, mx, pg;
        GetItemScrollInfo(mn, mx, pg);
        // Keeps the lower end of the visible list in place. Growing from 300 to 340 with a
        // position of 60 gives 20; growing by more than 60 gives 0.
        if (scrollPos_ > 0) scrollPos_ = std::max(0, scrollPos_ + lastHeight_ - GetHeight());
        if (pg < mx && !scrollBar_) CreateScrollBar();
        else if (pg >= mx && scrollBar_) FreeScrollBar();
        if (scrollBar_) {
            scrollBar_->SetRange(mn, mx, TbsScrollPageSize{pg}, TbsScrollPosition{scrollPos_});
            scrollBar_->SetLargeChange(pg);
        }
    }
    if (scrollBar_) PlaceScrollBar();
    Invalidate();
    lastHeight_ = GetHeight();
}

// ---- keys and mouse

void TbsAppMenu::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinControl::KeyDown(key, shift);
    switch (key) {
    case VK_RETURN:
    case VK_TAB: {
        if (selectedIndex_ < 0 || selectedIndex_ >= items_.Count()) break;
        TbsAppMenuItem* it = items_.Items(selectedIndex_);
        // A page entry passes the focus into its page, but only to a control sitting directly on
        // the page and able to take it. A command entry hides the menu instead.
        if (TbsAppMenuPage* p = it->GetPage()) {
            TWinControl* c = p->GetFirstActiveControl();
            if (c && c->Parent() == p && c->GetVisible() && c->GetEnabled() && c->CanFocus()) c->SetFocus();
        } else if (ribbon_) {
            ribbon_->HideAppMenu(it);
        }
        break;
    }
    case VK_NEXT: SelectLastItem(); break;
    case VK_PRIOR: SelectFirstItem(); break;
    case VK_LEFT:
    case VK_UP: SelectPrevItem(); break;
    case VK_RIGHT:
    case VK_DOWN: SelectNextItem(); break;
    default: break;
    }
}

// Moves the hot mark to the entry under the point and repaints only when that entry changes, so
// movement inside one entry costs no painting. A point of (-1, -1) hits none, as no entry starts
// left of x 0, and so clears the mark.
void TbsAppMenu::TrackMouse(int x, int y)
{
    if (items_.Count() == 0) return;
    oldMouseInItem_ = mouseInItem_;
    mouseInItem_ = -1;
    for (int i = 0; i < items_.Count(); ++i) {
        const TbsAppMenuItem* it = items_.Items(i);
        if (it->Selectable() && PtInRect(&it->FItemRect, POINT{x, y})) {
            mouseInItem_ = i;
            break;
        }
    }
    if (mouseInItem_ == oldMouseInItem_) return;
    if (oldMouseInItem_ >= 0 && oldMouseInItem_ < items_.Count()) items_.Items(oldMouseInItem_)->FHot = false;
    if (mouseInItem_ >= 0) items_.Items(mouseInItem_)->FHot = true;
    Invalidate();
}

void TbsAppMenu::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseMove(shift, x, y);
    TrackMouse(x, y);
}

void TbsAppMenu::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    TrackMouse(x, y);
    if (mouseInItem_ != selectedIndex_) SelectItem(mouseInItem_);
    if (!Focused() && CanFocus()) SetFocus();
}

void TbsAppMenu::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    TrackMouse(x, y);
    if (selectedIndex_ < 0 || selectedIndex_ >= items_.Count()) return;
    TbsAppMenuItem* it = items_.Items(selectedIndex_);
    // The press selected an entry, so requiring it to be the one under the mouse lets the user
    // cancel a command by releasing elsewhere. Page entries did their work on the press.
    if (!it->GetPage() && ribbon_ && selectedIndex_ == mouseInItem_) ribbon_->HideAppMenu(it);
}

void TbsAppMenu::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case WM_NCHITTEST: {
        // The screen coordinates are signed: on a monitor left of the main one x is negative, and
        // without the cast to int16_t it would read as a large positive number.
        POINT p{static_cast<int16_t>(LOWORD(m.LParam)), static_cast<int16_t>(HIWORD(m.LParam))};
        if (HandleAllocated()) win::ScreenToClient(Handle(), &p);
        const int w = GetWidth(), h = GetHeight();
        if (p.x >= w - 10 && p.y >= h - 10 && p.x < w && p.y < h && SizeGripVisible()) {
            m.Result = HTBOTTOMRIGHT;
            return;
        }
        break;
    }
    // Without these flags a dialog-style message loop would use the arrows and Tab to move the
    // focus, and KeyDown would not see them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTTAB; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TbsSkinControl::Dispatch(m);
        Invalidate();
        return;
    case WM_ERASEBKGND: m.Result = 1; return;
    case CM_MOUSELEAVE:
        TbsSkinControl::Dispatch(m);
        TrackMouse(-1, -1);
        return;
    default: break;
    }
    TbsSkinControl::Dispatch(m);
}

void TbsAppMenu::Paint() { PaintAppMenu(Canvas()); }

// Runs once the new size is in place (the window's WM_SIZE comes before it).
void TbsAppMenu::Resize()
{
    TbsSkinControl::Resize();
    Resized();
}
