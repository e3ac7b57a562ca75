// The ribbon component: tabs and their pages, selection, keys, mouse and
// wheel, the caption and MDI buttons, and showing or hiding the application
// menu. Layout and painting are in bsRibbonPaint.cpp.

#include "skin/ribbon/bsRibbon.h"

#include "platform/components/Application.h"
#include "platform/components/Messages.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/ribbon/bsRibbonDraw.h"
#include "skin/windows/bsSkinForm.h"

#include <cstdio>

using namespace win;

// ---------------------------------------------------------------- tabs

TbsRibbonTab::TbsRibbonTab(TCollection* collection) : TCollectionItem(collection) {}

TbsRibbonTab::~TbsRibbonTab() = default;

// Returns null for a tab outside a collection or in one without a ribbon, so callers have to test
// the result.
TbsRibbon* TbsRibbonTab::Ribbon() const
{
    auto* tabs = static_cast<TbsRibbonTabs*>(GetCollection());
    return tabs ? tabs->GetOwner() : nullptr;
}

// The free notification lets TbsRibbon::Notification clear page_ when the page is destroyed. A
// page that already knows its ribbon also gets its tab selected; for one that does not yet, Loaded
// makes the link.
void TbsRibbonTab::SetPage(TbsRibbonPage* value)
{
    if (value == page_) return;
    page_ = value;
    TbsRibbon* ribbon = Ribbon();
    if (value && ribbon) value->FreeNotification(ribbon);
    if (value && value->Ribbon()) value->Ribbon()->SetTabIndex(Index());
}

void TbsRibbonTab::SetVisible(bool value)
{
    if (value == visible_) return;
    visible_ = value;
    TbsRibbon* ribbon = Ribbon();
    if (!ribbon) return;
    if (!value && page_ && page_->GetVisible()) page_->SetVisible(false);
    // Hiding the selected tab moves the selection to the nearest visible tab on the right, or
    // failing that on the left. With tabs 0 to 3 and tab 2 being hidden, tab 3 is chosen if
    // visible, otherwise tab 1, then tab 0.
    if (!value && ribbon->GetTabIndex() == Index()) {
        bool found = false;
        ribbon->SelectVisibleFrom(Index() + 1, ribbon->Tabs()->Count() - 1, 1, found);
        if (!found) ribbon->SelectVisibleFrom(Index() - 1, 0, -1, found);
        // SetTabIndex has already asked for the repaint.
        if (found) return;
    }
    ribbon->Invalidate();
}

void TbsRibbonTab::Assign(const TbsRibbonTab& source) { SetPage(source.page_); }

TbsRibbonTabs::TbsRibbonTabs(TbsRibbon* ribbon) : TCollection(ItemClassOf<TbsRibbonTab>()), ribbon_(ribbon) {}

// The collection calls this when it changes. No repaint is asked for while the ribbon is loading
// or being destroyed.
void TbsRibbonTabs::Update(TCollectionItem*)
{
    if (ribbon_ && !(ribbon_->ComponentState() & (csLoading | csDestroying))) ribbon_->Invalidate();
}

// The page is freed with its tab only at run time; while designing or loading it is left alone. An
// index out of range does nothing.
void TbsRibbonTabs::DeleteTab(int index)
{
    if (index < 0 || index >= Count()) return;
    TbsRibbonTab* tab = Items(index);
    if (ribbon_ && !(ribbon_->ComponentState() & (csDesigning | csLoading)) && tab->page_) {
        TbsRibbonPage* page = tab->page_;
        // Cleared before Free, so the tab no longer points at the page while the page is being
        // destroyed.
        tab->page_ = nullptr;
        page->Free();
    }
    Delete(index);
}

void TbsRibbonTabs::Assign(const TbsRibbonTabs& source)
{
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        TbsRibbonTab* t = Add();
        // The tabs share the source's pages; none is copied. The field is written directly because
        // SetPage could select each tab in turn, and so the free notification must be requested
        // here as well.
        t->page_ = source.Items(i)->page_;
        if (t->page_ && ribbon_) t->page_->FreeNotification(ribbon_);
        t->visible_ = source.Items(i)->visible_;
    }
    EndUpdate();
}

// Counts up from 1 until the form owns no component of that name: with bsRibbonPage1 and
// bsRibbonPage2 taken, the result is bsRibbonPage3. The format needs one int placeholder, since
// the loop can end only if the number changes the name. Without a form, number 1 is used
// unchecked.
std::string MakeUniquePageName(const std::string& format, TComponent* form)
{
    auto name = [&](int n) {
        char buf[128];
        std::snprintf(buf, sizeof buf, format.c_str(), n);
        return std::string(buf);
    };
    int n = 1;
    std::string s = name(n);
    if (!form) return s;
    while (form->FindComponent(s)) s = name(++n);
    return s;
}

// Creates a page, ties it to the tab and selects it. Returns null, creating nothing, when there is
// no tab or no owning ribbon.
TbsRibbonPage* AddPageForTab(TbsRibbonTabs* tabs, TbsRibbonTab* tab)
{
    TbsRibbon* ribbon = tabs ? tabs->GetOwner() : nullptr;
    if (!ribbon || !tab) return nullptr;
    TCustomForm* form = GetParentForm(ribbon);
    // The form is the preferred owner because FindComponent searches owned components, which is
    // what keeps later page names unique.
    auto* page = new TbsRibbonPage(form ? static_cast<TComponent*>(form) : ribbon);
    // Parent and ribbon must both be set before SetBounds, whose override replaces the zeros only
    // when it has the two.
    page->SetParent(ribbon);
    page->SetRibbon(ribbon);
    page->FreeNotification(ribbon);
    page->SetBounds(0, 0, 0, 0); // takes the page rectangle
    page->SetName(MakeUniquePageName("bsRibbonPage%d", form));
    tab->page_ = page;
    page->SetCaption(page->GetName());
    // Lets SetTabIndex go on even if no tab is visible yet; otherwise it would reset the selection
    // to -1 and return.
    ribbon->creatingTab_ = true;
    ribbon->SetTabIndex(tab->Index());
    ribbon->creatingTab_ = false;
    ribbon->Invalidate();
    return page;
}

// ---------------------------------------------------------------- pages

TbsRibbonPage::TbsRibbonPage(TComponent* owner) : TbsRibbonCustomPage(owner)
{
    ControlStyle |= csAcceptsControls | csNoDesignVisible;
    SetAnchors(akLeft | akTop | akRight | akBottom);
    pageOfControls_ = true;
}

// Children are destroyed here, while the page's own members still exist.
TbsRibbonPage::~TbsRibbonPage() { DestroyOwned(); }

void TbsRibbonPage::SetCaption(const std::string& value)
{
    caption_ = value;
    if (ribbon_) ribbon_->Invalidate();
}

// Once the page has a parent and a ribbon, the arguments are ignored: GetPageRect overwrites them.
// That is why other code passes a page its own current bounds, simply to make it fit the ribbon
// again.
void TbsRibbonPage::SetBounds(int left, int top, int width, int height)
{
    if (Parent() && ribbon_) ribbon_->GetPageRect(left, top, width, height);
    TbsRibbonCustomPage::SetBounds(left, top, width, height);
}

// Tries three sources in order: the skin's separate background picture, the client part of the tab
// element's picture, then plain clBtnFace. The skin data pointer is read only after Skinned() has
// said yes.
void TbsRibbonPage::PaintBackground(HDC dc)
{
    const int w = ClientWidth(), h = GetClientRect().bottom;
    if (!ribbon_ || w <= 0 || h <= 0) return;
    ribbon_->GetSkinData();
    const TbsDataSkinTabControl* d = ribbon_->TabData();
    TbsSkinData* data = UsableSkin(ribbon_->SkinData());
    // An index of -1 means the skin has no separate background picture.
    if (ribbon_->Skinned() && data && d->BGPictureIndex != -1) {
        if (const TbsSkinPicture* bg = data->GetActivePicture(d->BGPictureIndex); bg && !bg->Empty()) {
            ribbondraw::CoverArea(dc, *bg, RECT{0, 0, bg->Width(), bg->Height()}, w, h, d->StretchEffect,
                                  d->StretchType);
            return;
        }
    }
    if (ribbon_->Skinned() && ribbon_->SkinPicture()) {
        const RECT& s = d->SkinRect;
        const RECT& c = d->ClientRect;
        // ClientRect is measured from the corner of SkinRect, hence the sums.
        ribbondraw::CoverArea(dc, *ribbon_->SkinPicture(),
                              RECT{s.left + c.left, s.top + c.top, s.left + c.right, s.top + c.bottom}, w, h,
                              d->StretchEffect, d->StretchType);
        return;
    }
    ribbondraw::FillSolid(dc, RECT{0, 0, w, h}, clBtnFace);
}

// ---------------------------------------------------------------- caption buttons

void TbsRibbonButtonItem::Changed()
{
    if (auto* items = static_cast<TbsRibbonButtonItems*>(GetCollection()); items && items->GetOwner())
        if (!(items->GetOwner()->ComponentState() & csLoading)) items->GetOwner()->Invalidate();
}

void TbsRibbonButtonItem::SetImageIndex(int value)
{
    imageIndex_ = value;
    Changed();
}

void TbsRibbonButtonItem::SetEnabled(bool value)
{
    enabled_ = value;
    Changed();
}

void TbsRibbonButtonItem::SetVisible(bool value)
{
    visible_ = value;
    Changed();
}

// Asks for no repaint: TrackMouse reads the hint when the mouse enters the button.
void TbsRibbonButtonItem::SetHint(const std::string& value) { hint_ = value; }

// Copies the settings only; OnClick, FMDIKind and the hot and pressed states of the target stay as
// they were.
void TbsRibbonButtonItem::Assign(const TbsRibbonButtonItem& source)
{
    imageIndex_ = source.imageIndex_;
    hint_ = source.hint_;
    enabled_ = source.enabled_;
    visible_ = source.visible_;
    Changed();
}

TbsRibbonButtonItems::TbsRibbonButtonItems(TbsRibbon* ribbon)
    : TCollection(ItemClassOf<TbsRibbonButtonItem>()), ribbon_(ribbon)
{
}

void TbsRibbonButtonItems::Update(TCollectionItem*)
{
    if (ribbon_ && !(ribbon_->ComponentState() & (csLoading | csDestroying))) ribbon_->Invalidate();
}

void TbsRibbonButtonItems::Assign(const TbsRibbonButtonItems& source)
{
    BeginUpdate();
    Clear();
    for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.Items(i));
    EndUpdate();
}

// ---------------------------------------------------------------- the ribbon

TbsRibbon::TbsRibbon(TComponent* owner) : TbsSkinControl(owner), tabs_(this), buttons_(this), mdiButtons_(this)
{
    ControlStyle |= csAcceptsControls;
    SetSkinDataName("officetab");
    SetAlign(TAlign::alTop);
    SetHeight(115);
    CreateAppButton();
    tabsLeft_ = appButtonWidth_ + 6;
}

// The message hook goes first because its callback holds a pointer to this ribbon.
TbsRibbon::~TbsRibbon()
{
    UnhookAppMessages();
    DestroyOwned();
}

// Any earlier button is freed before a new one is made. FRibbon is set before the bounds and the
// parent, so the button's overrides can reach the ribbon from then on.
void TbsRibbon::CreateAppButton()
{
    if (appButton_) {
        appButton_->Free();
        appButton_ = nullptr;
    }
    appButton_ = new TbsAppButton(this);
    appButton_->SetCanFocused(true);
    appButton_->SetTabStop(false);
    appButton_->FRibbon = this;
    appButton_->SetBounds(3, 1, appButtonWidth_, 24);
    appButton_->SetParent(this);
    appButton_->SetSkinDataName("officemenubutton");
    // Passes the closing of the button's popup menu on as OnMenuClose, the event that HideAppMenu
    // also raises for the application menu.
    appButton_->OnHideTrackMenu = [this](TObject*) {
        if (OnMenuClose) OnMenuClose(this);
    };
    tabsLeft_ = appButtonWidth_ + 6;
}

// Leaves one of two states: both pointers set, or both null with SkinElementIndex at -1. They are
// cleared first so that nothing from an earlier skin survives an early return.
void TbsRibbon::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    tabData_ = nullptr;
    skinPicture_ = nullptr;
    if (SkinElementIndex == -1) return;
    TbsSkinData* data = SkinData();
    // An element of another type gives null here and is treated as if the skin had none.
    tabData_ = dynamic_cast<const TbsDataSkinTabControl*>(data->ControlList[size_t(SkinElementIndex)].get());
    if (!tabData_) {
        SkinElementIndex = -1;
        return;
    }
    skinPicture_ = data->GetActivePicture(tabData_->PictureIndex);
    // A picture that does not exist draws the default look.
    if (!skinPicture_ || skinPicture_->Empty()) {
        skinPicture_ = nullptr;
        tabData_ = nullptr;
        SkinElementIndex = -1;
    }
}

void TbsRibbon::SetSkinData(TbsSkinData* value)
{
    TbsSkinControl::SetSkinData(value);
    if (appButton_) appButton_->SetSkinData(value);
}

// A new skin may change the page rectangle, so the active page is sent through SetBounds, which
// fetches it afresh. The application button is put back at (3, 1) with its current size.
void TbsRibbon::ChangeSkinData()
{
    TbsSkinControl::ChangeSkinData();
    if (TbsRibbonPage* p = GetActivePage()) {
        p->SetBounds(p->GetLeft(), p->GetTop(), p->GetWidth(), p->GetHeight());
        p->Invalidate(); // its background comes from the new skin even at the same size
    }
    if (appButton_) appButton_->SetBounds(3, 1, appButton_->GetWidth(), appButton_->GetHeight());
}

void TbsRibbon::CreateParams(TCreateParams& params)
{
    TbsSkinControl::CreateParams(params);
    // Windows then no longer repaints the whole control by itself on a size change; Dispatch
    // invalidates on WM_SIZE instead.
    params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Drops the ribbon's pointers to a component being destroyed. This works only for those that were
// given FreeNotification or that the ribbon owns, so a setter storing a new component must request
// it.
void TbsRibbon::Notification(TComponent* component, TOperation operation)
{
    TbsSkinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == appButtonPopupMenu_) {
        appButtonPopupMenu_ = nullptr;
        if (appButton_) appButton_->SetSkinPopupMenu(nullptr);
    }
    if (component == skinHint_) skinHint_ = nullptr;
    if (component == appMenu_) {
        // The Escape hook has no purpose without a menu, so it goes together with the pointer.
        UnhookAppMessages();
        appMenu_ = nullptr;
    }
    if (component == appButton_) appButton_ = nullptr;
    for (int i = 0; i < tabs_.Count(); ++i)
        if (tabs_.Items(i)->page_ == component) tabs_.Items(i)->page_ = nullptr;
}

// Finishes what could not be done while tabs and pages were being read: each page learns its
// ribbon and reports its destruction, and pages of tabs other than the selected one are hidden.
void TbsRibbon::Loaded()
{
    TbsSkinControl::Loaded();
    for (int i = 0; i < tabs_.Count(); ++i) {
        TbsRibbonPage* p = tabs_.Items(i)->page_;
        if (!p) continue;
        p->SetRibbon(this);
        p->FreeNotification(this);
        if (i != tabIndex_) p->SetVisible(false);
    }
    if (appMenu_) appMenu_->SetRibbon(this);
}

void TbsRibbon::SetTabs(const TbsRibbonTabs& value)
{
    tabs_.Assign(value);
    Invalidate();
}

void TbsRibbon::SetButtons(const TbsRibbonButtonItems& value)
{
    buttons_.Assign(value);
    Invalidate();
}

void TbsRibbon::SetButtonsImageList(IbsImageList* value)
{
    buttonsImageList_ = value;
    Invalidate();
}

// The notification is moved from the old hint component to the new one, so that only the current
// one is tracked.
void TbsRibbon::SetSkinHint(TbsSkinHint* value)
{
    if (skinHint_) skinHint_->RemoveFreeNotification(this);
    skinHint_ = value;
    if (value) value->FreeNotification(this);
}

void TbsRibbon::SetAppButtonWidth(int value)
{
    // Widths under 35 are ignored, not raised to the limit: 34 changes nothing, 35 is accepted.
    if (value == appButtonWidth_ || value < 35) return;
    appButtonWidth_ = value;
    if (appButton_) appButton_->SetWidth(value);
    // Tabs start 6 pixels beyond the button's width, so a width of 60 puts them at 66.
    // CreateAppButton uses the same sum, and the two must agree.
    tabsLeft_ = value + 6;
    Invalidate();
}

void TbsRibbon::SetAppButtonImageList(IbsImageList* value)
{
    appButtonImageList_ = value;
    if (appButton_) {
        appButton_->ImageList = value;
        Invalidate();
    }
}

void TbsRibbon::SetAppButtonImageIndex(int value)
{
    // Negative values become 0, so -1 selects the first image and not "none".
    appButtonImageIndex_ = value < 0 ? 0 : value;
    if (appButton_) {
        appButton_->SetImageIndex(appButtonImageIndex_);
        appButton_->Invalidate();
    }
}

void TbsRibbon::SetAppButtonPopupMenu(TbsSkinPopupMenu* value)
{
    if (appButtonPopupMenu_) appButtonPopupMenu_->RemoveFreeNotification(this);
    appButtonPopupMenu_ = value;
    if (value) value->FreeNotification(this);
    if (appButton_) appButton_->SetSkinPopupMenu(value);
}

// The hook is removed before the menu changes, since it belongs to the menu that was open. The new
// menu stays hidden until ShowAppMenu.
void TbsRibbon::SetAppMenu(TbsAppMenu* value)
{
    if (appMenu_ == value) return;
    UnhookAppMessages();
    if (appMenu_) appMenu_->RemoveFreeNotification(this);
    appMenu_ = value;
    if (value) {
        value->FreeNotification(this);
        value->SetVisible(false);
    }
}

// ---- tabs and pages

bool TbsRibbon::HasVisibleTab() const
{
    for (int i = 0; i < tabs_.Count(); ++i)
        if (tabs_.Items(i)->visible_) return true;
    return false;
}

int TbsRibbon::IndexOfPage(const TbsRibbonPage* page) const
{
    for (int i = 0; i < tabs_.Count(); ++i)
        if (tabs_.Items(i)->page_ == page) return i;
    return -1;
}

// Hidden tabs are skipped because their FTabRect may be left from when they were shown. Returns -1
// when no tab is hit.
int TbsRibbon::TabAtPoint(POINT p) const
{
    for (int i = 0; i < tabs_.Count(); ++i) {
        const TbsRibbonTab* t = tabs_.Items(i);
        if (t->visible_ && PtInRect(&t->FTabRect, p)) return i;
    }
    return -1;
}

// Selecting a hidden tab makes it visible. With no visible tab the selection becomes -1, unless a
// page is just being created; otherwise an index out of range, -1 included, leaves the selection
// alone.
void TbsRibbon::SetTabIndex(int value)
{
    if ((tabs_.Count() == 0 || !HasVisibleTab()) && !creatingTab_) {
        tabIndex_ = -1;
        Invalidate();
        return;
    }
    if (value < 0 || value >= tabs_.Count()) return;
    TbsRibbonTab* tab = tabs_.Items(value);
    tab->visible_ = true;
    const int old = tabIndex_;
    if (value != old) {
        tabIndex_ = value;
        if (TbsRibbonPage* p = tab->page_) {
            // Parent and ribbon come first so that SetBounds can fit the page to the ribbon's page
            // rectangle.
            p->SetParent(this);
            p->SetRibbon(this);
            p->SetBounds(p->GetLeft(), p->GetTop(), p->GetWidth(), p->GetHeight());
            p->SetVisible(true);
            p->BringToFront();
        }
        // The old page is hidden only after the new one is up, so the ribbon is not left bare in
        // between. The comparison keeps a page shared by both tabs from being hidden again.
        if (old >= 0 && old < tabs_.Count())
            if (TbsRibbonPage* p = tabs_.Items(old)->page_; p && p != tab->page_) p->SetVisible(false);
        // Raised only when the index really changes, after both pages have been switched.
        if (OnChangePage) OnChangePage(this);
    } else if (TbsRibbonPage* p = tab->page_; p && !p->GetVisible()) {
        // Choosing the selected tab again just brings back a hidden page, without OnChangePage.
        p->SetVisible(true);
    }
    Invalidate();
}

TbsRibbonPage* TbsRibbon::GetActivePage() const
{
    return tabIndex_ >= 0 && tabIndex_ < tabs_.Count() ? tabs_.Items(tabIndex_)->page_ : nullptr;
}

void TbsRibbon::SetActivePage(TbsRibbonPage* value)
{
    // The null test matters: IndexOfPage would match null to the first tab that has no page.
    if (!value || !HasVisibleTab()) return;
    const int i = IndexOfPage(value);
    if (i == -1) return;
    tabs_.Items(i)->visible_ = true;
    SetTabIndex(i);
}

// Selects the first visible tab from first to last, both included. The sign of step decides the
// end test, and indices out of range are skipped. With five tabs of which 3 and 4 are hidden,
// going from 4 to 0 by -1 selects 2.
void TbsRibbon::SelectVisibleFrom(int first, int last, int step, bool& found)
{
    found = false;
    for (int i = first; step > 0 ? i <= last : i >= last; i += step) {
        if (i < 0 || i >= tabs_.Count()) continue;
        if (tabs_.Items(i)->visible_) {
            SetTabIndex(i);
            found = true;
            return;
        }
    }
}

// Stops at the last tab without wrapping round.
void TbsRibbon::SelectNextTab()
{
    if (tabIndex_ == -1 || tabIndex_ == tabs_.Count() - 1) return;
    bool found;
    SelectVisibleFrom(tabIndex_ + 1, tabs_.Count() - 1, 1, found);
}

// From tab 0 there is nothing further left, so the focus may move to the application button
// instead. Arrow keys ask for that; the mouse wheel does not.
void TbsRibbon::SelectPrevTab(bool focusAppButton)
{
    if (tabIndex_ == 0 && focusAppButton && appButton_ && appButton_->CanFocus()) appButton_->SetFocus();
    if (tabIndex_ == -1 || tabIndex_ == 0) return;
    bool found;
    SelectVisibleFrom(tabIndex_ - 1, 0, -1, found);
}

// ---- keys, wheel, mouse

void TbsRibbon::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinControl::KeyDown(key, shift);
    bool found;
    switch (key) {
    // The search starts at the far end, so Page Down goes to the last visible tab and Page Up to
    // the first, whatever is selected now.
    case VK_NEXT: SelectVisibleFrom(tabs_.Count() - 1, 0, -1, found); break;
    case VK_PRIOR: SelectVisibleFrom(0, tabs_.Count() - 1, 1, found); break;
    case VK_LEFT:
    case VK_UP: SelectPrevTab(true); break;
    case VK_RIGHT:
    case VK_DOWN: SelectNextTab(); break;
    default: break;
    }
}

// Finds the button under the point, stores it in index (-1 for none) and brings the FHot flags
// into line. With onlyUsable, disabled and hidden buttons cannot be hit.
bool TbsRibbon::TrackButtons(TbsRibbonButtonItems& items, int& index, int x, int y, bool onlyUsable)
{
    const int old = index;
    index = -1;
    for (int i = 0; i < items.Count(); ++i) {
        const TbsRibbonButtonItem* b = items.Items(i);
        if (onlyUsable && !(b->GetEnabled() && b->GetVisible())) continue;
        if (PtInRect(&b->FButtonRect, POINT{x, y})) {
            index = i;
            break;
        }
    }
    bool changed = index != old;
    for (int i = 0; i < items.Count(); ++i) {
        TbsRibbonButtonItem* b = items.Items(i);
        const bool hot = i == index;
        // A flag out of step with the index also counts as a change, so the caller repaints even
        // when index stays the same.
        if (b->FHot != hot) changed = true;
        b->FHot = hot;
    }
    return changed;
}

void TbsRibbon::TrackMouse(int x, int y)
{
    if (tabs_.Count() == 0) return;
    oldMouseInTab_ = mouseInTab_;
    mouseInTab_ = TabAtPoint(POINT{x, y});
    if (mouseInTab_ != oldMouseInTab_) {
        // The remembered index is checked because tabs may have been deleted since the last mouse
        // move.
        if (oldMouseInTab_ >= 0 && oldMouseInTab_ < tabs_.Count()) tabs_.Items(oldMouseInTab_)->FHot = false;
        if (mouseInTab_ >= 0) tabs_.Items(mouseInTab_)->FHot = true;
        Invalidate();
    }
    if (mdiButtons_.Count() > 0) {
        oldMouseInMDIButton_ = mouseInMDIButton_;
        if (TrackButtons(mdiButtons_, mouseInMDIButton_, x, y, false)) Invalidate();
    }
    if (buttons_.Count() > 0) {
        oldMouseInButton_ = mouseInButton_;
        const bool changed = TrackButtons(buttons_, mouseInButton_, x, y, true);
        if (changed) Invalidate();
        if (skinHint_ && ButtonsShowHint) {
            // The hint is requested once, on entering a button that has one, and not on each move
            // within it.
            if (mouseInButton_ != oldMouseInButton_ && mouseInButton_ != -1 &&
                !buttons_.Items(mouseInButton_)->GetHint().empty())
                skinHint_->ShowDelayedHint(buttons_.Items(mouseInButton_)->GetHint());
            // Taken down only when the mouse has left the buttons altogether.
            if (changed && mouseInButton_ == -1) skinHint_->HideHint();
        }
    }
}

void TbsRibbon::MouseMove(TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseMove(shift, x, y);
    TrackMouse(x, y);
}

void TbsRibbon::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // Refreshes the hit indices first, as the rest of the method works from them and not from x
    // and y.
    TrackMouse(x, y);
    // While the application menu is open, clicks do not change tabs. Otherwise a click beside the
    // tabs passes -1, which SetTabIndex ignores as long as some tab is visible.
    if (!AppMenuShown()) {
        if (tabIndex_ != mouseInTab_) SetTabIndex(mouseInTab_);
        if (mouseInTab_ != -1 && !Focused() && CanFocus()) SetFocus();
    }
    auto press = [this](TbsRibbonButtonItems& items, int index) {
        if (index == -1 || items.Count() == 0) return;
        for (int i = 0; i < items.Count(); ++i) {
            TbsRibbonButtonItem* b = items.Items(i);
            // At most one button in a collection is pressed: the one hit gets the flag and the
            // others lose it.
            b->FPressed = i == index;
            if (i != index) b->FHot = false;
        }
        Invalidate();
    };
    press(mdiButtons_, mouseInMDIButton_);
    press(buttons_, mouseInButton_);
    if (ButtonsShowHint && skinHint_) skinHint_->HideHint();
}

void TbsRibbon::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseUp(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // The position at release decides which button's handler runs.
    TrackMouse(x, y);
    auto release = [this](TbsRibbonButtonItems& items, const int& index) {
        if (index == -1 || items.Count() == 0) return;
        for (int i = 0; i < items.Count(); ++i) items.Items(i)->FPressed = false;
        Invalidate();
        // The handler may change the collection: read the handler first.
        const TNotifyEvent click = items.Items(index)->OnClick;
        if (click) click(this);
    };
    release(mdiButtons_, mouseInMDIButton_);
    release(buttons_, mouseInButton_);
}

void TbsRibbon::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    // Asks Windows for the arrow keys, which dialog navigation could otherwise take before KeyDown
    // sees them.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SIZE:
        TbsSkinControl::Dispatch(m);
        Invalidate();
        return;
    case WM_MOUSEWHEEL:
        TbsSkinControl::Dispatch(m);
        if (Focused()) {
            // The cast restores the sign of the wheel delta: 0xFF88 is -120 and selects the next
            // tab, but as an unsigned word it would never be below zero.
            if (static_cast<int16_t>(HIWORD(m.WParam)) < 0) SelectNextTab();
            else SelectPrevTab(false);
        }
        return;
    case WM_ERASEBKGND:
        if (m.WParam) {
            TCanvas c;
            c.SetHandle(static_cast<HDC>(m.WParam));
            PaintRibbon(&c);
            // Detaches the borrowed DC before the local canvas is destroyed, as it belongs to the
            // message's sender.
            c.SetHandle(0);
            // The whole ribbon has just been drawn, so the Paint that follows has nothing left to
            // do and consumes this flag.
            skipPaint_ = true;
        }
        // Tells Windows that the background is done.
        m.Result = 1;
        return;
    case CM_MOUSELEAVE:
        TbsSkinControl::Dispatch(m);
        // The point (-1, -1) stands for "outside", clearing the hot tab and buttons and hiding the
        // hint.
        TrackMouse(-1, -1);
        return;
    default: TbsSkinControl::Dispatch(m);
    }
}

void TbsRibbon::Paint()
{
    if (skipPaint_) {
        skipPaint_ = false;
        return;
    }
    PaintRibbon(Canvas());
}

// ---- application menu

bool TbsRibbon::AppMenuShown() const { return appMenu_ && appMenu_->GetVisible(); }

// Lets Escape close the menu wherever the focus is within the form. The key is taken only if the
// menu is shown and the form owning skinForm_ is the active one. A nonzero hookId_ means a hook is
// in place, so repeated calls add no second one.
void TbsRibbon::HookAppMessages()
{
    if (Designing() || hookId_) return;
    hookId_ = Application->AddMessageHook([this](MSG& msg) {
        if (msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE || !AppMenuShown() || !skinForm_) return false;
        auto* form = dynamic_cast<TCustomForm*>(skinForm_->Owner());
        if (!form || !Screen || Screen->ActiveForm() != form) return false;
        HideAppMenu(nullptr);
        // Emptied so that the key has no further effect after closing the menu.
        msg.message = 0;
        return true;
    });
}

// May be called at any time, as it does nothing without a hook. The id is cleared before the
// removal, and Application is tested because it may already be gone at shutdown.
void TbsRibbon::UnhookAppMessages()
{
    if (!hookId_) return;
    const int id = hookId_;
    hookId_ = 0;
    if (Application) Application->RemoveMessageHook(id);
}

void TbsRibbon::ShowAppMenu()
{
    if (!appMenu_) return;
    // Runs before the item to select is looked up, so changes the handler makes to the menu are
    // taken into account.
    if (!Designing() && appMenu_->OnShowMenu) appMenu_->OnShowMenu(this);
    HookAppMessages();
    TCustomForm* form = GetParentForm(this);
    if (!form || !appButton_) return;
    // The menu starts at the button's lower edge and fills the rest of the form. With the ribbon
    // at 0 and a button at 1 that is 24 high, top is 25, leaving 575 of a client height of 600.
    const int top = GetTop() + appButton_->GetTop() + appButton_->GetHeight();
    appMenu_->SetRibbon(this);
    appMenu_->SetVisible(true);
    appMenu_->SetBounds(0, top, form->ClientWidth(), std::max(0, form->GetClientRect().bottom - top));
    // Makes the open menu follow the form's size; HideAppMenu takes the anchors off again.
    appMenu_->SetAnchors(akLeft | akTop | akRight | akBottom);
    // Opens on the item of the page last active, or on the first item when there is none.
    const int sel = appMenu_->GetActivePage() ? appMenu_->IndexOfPage(appMenu_->GetActivePage()) : 0;
    appMenu_->SelectItem(sel);
    appMenu_->SetParent(form);
    appMenu_->BringToFront();
    if (!Designing() && appMenu_->CanFocus()) appMenu_->SetFocus();
    const int s = appMenu_->SelectedIndex();
    // If the selection landed on an item that cannot be selected, it moves on to the next one.
    if (s >= 0 && s < appMenu_->Items()->Count() && !appMenu_->Items()->Items(s)->Selectable())
        appMenu_->SelectNextItem();
    if (TbsAppMenuPage* p = appMenu_->GetActivePage()) {
        // Recalculation is allowed again before SetBounds and UpdateScroll, so that the page fits
        // the menu's new size.
        p->RecalcLocked = false;
        p->SetBounds(p->GetLeft(), p->GetTop(), p->GetWidth(), p->GetHeight());
        if (p->CanScroll) p->UpdateScroll();
    }
    Invalidate();
}

// Closes the menu; item is the entry that was chosen, or null when the menu is merely dismissed.
// The events follow in a fixed order: the item's OnClick, OnMenuClose, then the menu's OnHideMenu,
// which is not raised while designing.
void TbsRibbon::HideAppMenu(TbsAppMenuItem* item)
{
    UnhookAppMessages();
    if (appMenu_) {
        appMenu_->SetAnchors(0);
        appMenu_->SetVisible(false);
    }
    Invalidate();
    if (appButton_) {
        // Undoes the held state set by TrackMenu, so the button comes up and can open the menu
        // again.
        appButton_->MenuTracking = false;
        appButton_->HoldDown = false;
        appButton_->SetDown(false);
    }
    // Lets pending paint messages through, so the menu is gone from the screen before a possibly
    // long click handler starts.
    Application->ProcessMessages();
    // The handlers may free the menu: take what they need first.
    const TNotifyEvent click = item ? item->OnClick : TNotifyEvent{};
    const TNotifyEvent hide = appMenu_ ? appMenu_->OnHideMenu : TNotifyEvent{};
    if (click) click(this);
    if (OnMenuClose) OnMenuClose(this);
    if (!Designing() && hide) hide(this);
}

// ---- MDI child buttons

void TbsRibbon::MDIChildMaximized()
{
    // A second child being maximized finds the buttons already there and adds none.
    if (mdiButtons_.Count() == 0) AddMDIButtons();
}

// The buttons stay as long as some child is still maximized.
void TbsRibbon::MDIChildRestored()
{
    const bool anyMaximized = GetMaximizedMDIChildSkinForm() != nullptr;
    if (!anyMaximized && mdiButtons_.Count() > 0) RemoveMDIButtons();
}

// Kind 1 closes the child, 2 restores it and 3 minimizes it.
void TbsRibbon::AddMDIButtons()
{
    if (mdiButtons_.Count() > 0) return;
    mdiButtons_.BeginUpdate();
    mdiButtons_.Clear();
    for (int kind = 1; kind <= 3; ++kind) {
        TbsRibbonButtonItem* b = mdiButtons_.Add();
        b->FMDIKind = kind;
        b->OnClick = [kind](TObject*) {
            // The child is looked up at the click and not stored, since another one may be
            // maximized by then.
            TbsSkinForm* child = GetMaximizedMDIChildSkinForm();
            if (!child) return;
            if (kind == 1) {
                if (auto* f = dynamic_cast<TCustomForm*>(child->Owner())) f->Close();
            } else {
                child->SetWindowState(kind == 2 ? TWindowState::wsNormal : TWindowState::wsMinimized);
            }
        };
    }
    mdiButtons_.EndUpdate();
    Invalidate();
}

void TbsRibbon::RemoveMDIButtons()
{
    mdiButtons_.Clear();
    // The remembered indices would otherwise point into the emptied collection.
    mouseInMDIButton_ = oldMouseInMDIButton_ = -1;
    Invalidate();
}

// ---------------------------------------------------------------- application button

TbsAppButton::TbsAppButton(TComponent* owner) : TbsSkinMenuButton(owner) {}

// With the menu open, a left click only closes it. The base class is not called, because its
// handling could open the menu again with the same click.
void TbsAppButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == TMouseButton::mbLeft && FRibbon && FRibbon->AppMenuShown()) {
        FRibbon->HideAppMenu(nullptr);
        return;
    }
    TbsSkinMenuButton::MouseDown(button, shift, x, y);
}

// An application menu can be opened from any point of the button; only without one does the base
// class decide.
bool TbsAppButton::CanMenuTrack(int x, int y)
{
    if (FRibbon && FRibbon->GetAppMenu()) return true;
    return TbsSkinMenuButton::CanMenuTrack(x, y);
}

void TbsAppButton::TrackMenu()
{
    if (FRibbon && FRibbon->GetAppMenu()) {
        // Keeps the button down while the menu is open; HideAppMenu resets it.
        HoldDown = true;
        FRibbon->ShowAppMenu();
        return;
    }
    TbsSkinMenuButton::TrackMenu();
}

void TbsAppButton::KeyDown(WORD& key, TShiftState shift)
{
    TbsSkinMenuButton::KeyDown(key, shift);
    switch (key) {
    case VK_DOWN:
    case VK_SPACE:
        // MenuTracking keeps a repeated key from opening a menu that is already being tracked.
        if (CanMenuTrack(0, 0) && !MenuTracking) DropDown();
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
        // Hands the focus back to the ribbon, the counterpart of SelectPrevTab, which gives it to
        // this button.
        if (FRibbon && FRibbon->CanFocus()) FRibbon->SetFocus();
        break;
    default: break;
    }
}

void TbsAppButton::Dispatch(TMessage& m)
{
    if (m.Msg == WM_GETDLGCODE) {
        m.Result = DLGC_WANTARROWS;
        return;
    }
    if (m.Msg == WM_KILLFOCUS && MenuTracking) {
        // The menu takes the focus as it opens; the button stays down until it closes.
        TbsSkinMenuButton::Dispatch(m);
        if (!GetDown()) SetDown(true);
        return;
    }
    TbsSkinMenuButton::Dispatch(m);
    // Enter opens the menu when the key is released, whereas Down and Space act on the press in
    // KeyDown.
    if (m.Msg == WM_KEYUP && m.WParam == VK_RETURN && CanMenuTrack(0, 0) && !MenuTracking) DropDown();
}
