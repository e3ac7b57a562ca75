/*
 * Keeps an ordered list of sheets and mirrors those with a visible tab in a native tab control.
 * The list and the active page are the lasting state; UpdateTabs rebuilds the native tabs from
 * them, also after the window is made again. A page index counts all sheets but a tab index only
 * the visible tabs, so the two must not be mixed. A tab click or Ctrl+Tab asks OnChanging and then
 * fires OnChange, while SetActivePage called from code fires neither.
 */
#include "platform/components/PageControl.h"

#include "platform/components/Form.h"
#include "platform/win/controls/Controls.h"

#include <algorithm>

using namespace win;

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner)
{
    ControlStyle = csAcceptsControls | csDoubleClicks;
    width_ = 289;
    height_ = 193;
    SetTabStop(true);
}

TPageControl::~TPageControl()
{
    // The sheets go with the control (as children) or before it: none may call back into it.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
}

void TPageControl::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "SysTabControl32");
    switch (tabPosition_) {
    case tpTop: break;
    case tpBottom: p.Style |= TCS_BOTTOM; break;
    case tpLeft: p.Style |= TCS_VERTICAL; break;
    case tpRight: p.Style |= TCS_VERTICAL | TCS_RIGHT; break;
    }
    if (style_ == tsButtons) p.Style |= TCS_BUTTONS;
    // The flat look applies only to button tabs, so both bits are needed.
    if (style_ == tsFlatButtons) p.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    if (multiLine_) p.Style |= TCS_MULTILINE;
}

void TPageControl::CreateWnd()
{
    TWinControl::CreateWnd();
    // A new window knows none of the settings, so images, tab size and tabs are sent each time one
    // is made.
    if (images_) SendMessage(Handle(), TCM_SETIMAGELIST, 0, static_cast<LPARAM>(images_));
    // With both at 0 the new control keeps its own tab size.
    if (tabWidth_ > 0 || tabHeight_ > 0) SendTabSize();
    UpdateTabs();
}

void TPageControl::SendTabSize()
{
    if (!HandleAllocated()) return;
    SendMessage(Handle(), TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, tabHeight_));
    // The size of the tabs changes the area left for the sheets.
    Realign();
}

void TPageControl::SetTabWidth(int value)
{
    if (value < 0 || value == tabWidth_) return;
    tabWidth_ = value;
    SendTabSize();
}

void TPageControl::SetTabHeight(int value)
{
    if (value < 0 || value == tabHeight_) return;
    tabHeight_ = value;
    SendTabSize();
}

void TPageControl::SetTabPosition(TTabPosition value)
{
    if (value == tabPosition_) return;
    tabPosition_ = value;
    if (HandleAllocated()) RecreateWnd();
}

void TPageControl::SetStyle(TTabStyle value)
{
    if (value == style_) return;
    style_ = value;
    if (HandleAllocated()) RecreateWnd();
}

void TPageControl::SetMultiLine(bool value)
{
    if (value == multiLine_) return;
    multiLine_ = value;
    if (HandleAllocated()) RecreateWnd();
}

void TPageControl::SetNativeImages(HIMAGELIST list)
{
    // The handle is kept for the next CreateWnd and not freed here, so the caller must keep the
    // list alive while it is set.
    images_ = list;
    if (HandleAllocated()) {
        SendMessage(Handle(), TCM_SETIMAGELIST, 0, static_cast<LPARAM>(list));
        Realign();
    }
}

int TPageControl::GetTabIndex()
{
    // With a window the native selection is the answer; during a tab click it can already be ahead
    // of activePage_.
    if (!HandleAllocated()) return activePage_ ? activePage_->TabIndex() : -1;
    return static_cast<int>(SendMessage(Handle(), TCM_GETCURSEL, 0, 0));
}

bool TPageControl::CanChange()
{
    // Without a handler the change is allowed.
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange) OnChange(this);
}

void TPageControl::AdjustClientRect(RECT& rect)
{
    TWinControl::AdjustClientRect(rect);
    // With FALSE the message shrinks the rectangle to the area beside the tabs, where the sheets
    // go.
    if (HandleAllocated()) SendMessage(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rect));
}

void TPageControl::InsertPage(TTabSheet* page)
{
    page->pageControl_ = this;
    pages_.push_back(page);
    // The tab has to exist before SetActivePage selects it.
    UpdateTabs();
    if (!activePage_) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    TTabSheet* next = nullptr;
    if (page == activePage_) {
        // Searched before the erase, since the search starts from the page's own position. It
        // returns the page itself when no other has a visible tab.
        next = FindNextPage(page, true);
        if (next == page) next = nullptr;
    }
    pages_.erase(it);
    page->pageControl_ = nullptr;
    if (page == activePage_) {
        // Cleared first, so that SetActivePage does not hide the leaving sheet as the old page.
        activePage_ = nullptr;
        SetActivePage(next);
    }
    // The rebuild also sets the selection again, which SetActivePage sent while the removed tab
    // was still there.
    UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    // The index is a place in the list without the page: of 3 pages, index 5 becomes 2, the last
    // place.
    index = std::clamp(index, 0, static_cast<int>(pages_.size()));
    pages_.insert(pages_.begin() + index, page);
    UpdateTabs();
}

TTabSheet* TPageControl::PageOfTab(int tab) const
{
    for (TTabSheet* p : pages_)
        if (p->tabVisible_ && tab-- == 0) return p;
    return nullptr;
}

void TPageControl::UpdateTabs()
{
    if (!HandleAllocated()) return;
    const HWND h = Handle();
    SendMessage(h, TCM_DELETEALLITEMS, 0, 0);
    int tab = 0;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_) continue;
        std::string caption = p->GetCaption();
        TCITEM item;
        item.mask = TCIF_TEXT | TCIF_PARAM;
        // The control copies the text during the message, so a local string is enough.
        item.pszText = caption.data();
        item.lParam = reinterpret_cast<LPARAM>(p);
        SendMessage(h, TCM_INSERTITEM, static_cast<WPARAM>(tab++), reinterpret_cast<LPARAM>(&item));
    }
    SendMessage(h, TCM_SETCURSEL, activePage_ ? static_cast<WPARAM>(activePage_->TabIndex()) : static_cast<WPARAM>(-1), 0);
    Realign();
    Invalidate();
}

int TPageControl::GetActivePageIndex() const { return activePage_ ? activePage_->GetPageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index)
{
    // An index out of range leaves no page active.
    SetActivePage(index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->pageControl_ != this) return;
    if (page == activePage_) return;
    TTabSheet* old = activePage_;
    activePage_ = page;
    if (page) {
        // The new sheet is shown before the old one is hidden, so at no moment are both gone.
        page->BringToFront();
        page->SetVisible(true);
    }
    if (old) {
        // The focus leaves the hidden page for the page control.
        if (TCustomForm* form = GetParentForm(this); form) {
            bool inside = false;
            // Climbs from the active control through its parents to see whether it sits on the old
            // sheet; this has to come before that sheet is hidden.
            for (TControl* c = form->ActiveControl(); c && !inside; c = c->Parent()) inside = c == old;
            if (inside && CanFocus() && form->Showing()) SetFocus();
        }
        old->SetVisible(false);
    }
    if (HandleAllocated())
        SendMessage(Handle(), TCM_SETCURSEL, page ? static_cast<WPARAM>(page->TabIndex()) : static_cast<WPARAM>(-1), 0);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward) const
{
    const int n = PageCount();
    if (n == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), current);
    // For an unknown or null page the start is chosen so that the first step lands on an end: of 3
    // pages, forward goes 2 to 0 and backward 0 to 2.
    int start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
    int i = start;
    do {
        // Adding n - 1 steps back without a negative remainder. The loop tests the starting page
        // last.
        i = goForward ? (i + 1) % n : (i + n - 1) % n;
        if (pages_[static_cast<size_t>(i)]->tabVisible_) return pages_[static_cast<size_t>(i)];
    } while (i != start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool goForward)
{
    TTabSheet* next = FindNextPage(activePage_, goForward);
    if (!next || next == activePage_) return;
    if (!CanChange()) return;
    SetActivePage(next);
    Change();
}

void TPageControl::CMDialogKey(TMessage& m)
{
    const bool focusInside = HandleAllocated() && (Focused() || IsChild(Handle(), GetFocus()));
    if (m.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && focusInside) {
        // A negative key state means the key is down, so Shift held goes backward.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        // The key counts as handled even when the page did not change.
        m.Result = 1;
        return;
    }
    TWinControl::Dispatch(m);
}

void TPageControl::Dispatch(TMessage& m)
{
    if (m.Msg == CM_DIALOGKEY) {
        CMDialogKey(m);
        return;
    }
    if (m.Msg == CN_NOTIFY) {
        const NMHDR* nm = reinterpret_cast<const NMHDR*>(m.LParam);
        if (nm->code == TCN_SELCHANGING) {
            // A non-zero result makes the tab control keep its old tab.
            m.Result = CanChange() ? 0 : 1;
            return;
        }
        if (nm->code == TCN_SELCHANGE) {
            // The native selection has already moved by now; the sheets follow it.
            const int tab = static_cast<int>(SendMessage(Handle(), TCM_GETCURSEL, 0, 0));
            SetActivePage(PageOfTab(tab));
            Change();
            return;
        }
    }
    TWinControl::Dispatch(m);
}
