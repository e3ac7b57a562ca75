/*
 * Wraps the system's list view window and keeps columns and items that outlive it. Setters store a
 * value and, once there is a handle, pass it to the window; CreateWnd replays the stored state
 * into a new window, and DestroyWnd first fetches what the old one alone knew. With owner data no
 * items are stored, and Item fills one of a few reused objects through OnData. The window's image
 * lists just reserve room, the pictures being drawn in the custom draw stages. clearing_ silences
 * change notices while rows go away.
 */
#include "platform/components/ListView.h"

#include "platform/components/ControlCanvas.h"
#include "platform/components/ImageList.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ImageList.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

using namespace win;

// ---------------------------------------------------------------- TListColumn

int TListColumn::Index() const
{
    // The place is searched for by address, so inserting or deleting columns needs no renumbering;
    // a column no longer in the view gives -1.
    const auto& c = view_->columns_;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].get() == this) return static_cast<int>(i);
    return -1;
}

void TListColumn::SetCaption(const std::string& caption)
{
    caption_ = caption;
    Update();
}

int TListColumn::GetWidth() const
{
    // The user can drag the header, so a live window knows the current width; width_ is the one
    // last set or brought back by DestroyWnd.
    if (view_->HandleAllocated())
        return static_cast<int>(SendMessage(view_->Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(Index()), 0));
    return width_;
}

void TListColumn::SetWidth(int width)
{
    width_ = std::max(0, width);
    Update();
}

void TListColumn::SetAlignment(TAlignment a)
{
    alignment_ = a;
    Update();
}

void TListColumn::Update()
{
    if (!view_->HandleAllocated()) return;
    // pszText is not const, so the caption goes through a copy that lives until SendMessage
    // returns.
    std::string text = caption_;
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.pszText = text.data();
    c.cx = width_;
    c.fmt = alignment_ == TAlignment::taRightJustify ? LVCFMT_RIGHT
            : alignment_ == TAlignment::taCenter     ? LVCFMT_CENTER
                                                     : LVCFMT_LEFT;
    SendMessage(view_->Handle(), LVM_SETCOLUMN, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&c));
}

// ---------------------------------------------------------------- TListItem

TListItem::TListItem(TListView* view) : view_(view), subItems_(std::make_unique<TStringList>())
{
    // Any edit of the list by a caller reaches the window this way, one update for each change
    // notice. Before there is a window the call returns at once, and InsertIntoWindow makes it
    // again later.
    subItems_->OnChange = [this](TObject*) { UpdateSubItems(); };
}

TListItem::~TListItem() = default;

int TListItem::Index() const
{
    // Kept by every insertion and deletion (and set for an owner-data row).
    if (view_->ownerData_) return index_;
    const auto& items = view_->items_;
    // A negative index_ turns into a huge size_t and fails the range test. The comparison of
    // addresses also turns down an index_ that belongs to another item by now.
    const size_t known = static_cast<size_t>(index_);
    return known < items.size() && items[known].get() == this ? index_ : -1;
}

void TListItem::SetCaption(const std::string& caption)
{
    caption_ = caption;
    // With owner data the window stores no texts and asks for them when needed, so the caption is
    // just kept in the item.
    if (!view_->HandleAllocated() || view_->ownerData_) return;
    std::string text = caption;
    LVITEM it;
    it.iSubItem = 0;
    it.pszText = text.data();
    SendMessage(view_->Handle(), LVM_SETITEMTEXT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

void TListItem::UpdateSubItems()
{
    if (!view_->HandleAllocated() || view_->ownerData_) return;
    const int index = Index();
    if (index < 0) return;
    // Every column after the first: the sub-items there are, empty past them.
    const int columns = std::max(view_->ColumnCount(), subItems_->Count() + 1);
    // With three columns and one sub-item, s runs over 1 and 2: column 1 gets the text and column
    // 2 an empty one, which wipes what stood there before.
    for (int s = 1; s < columns; ++s) {
        std::string text = s - 1 < subItems_->Count() ? subItems_->Strings(s - 1) : std::string();
        LVITEM it;
        it.iSubItem = s;
        it.pszText = text.data();
        SendMessage(view_->Handle(), LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
    }
}

void TListItem::SetImageIndex(int index)
{
    imageIndex_ = index;
    if (!view_->HandleAllocated() || view_->ownerData_) return;
    // Only the row: an animated icon changes a few rows four times a second.
    const RECT row = DisplayRect(LVIR_BOUNDS);
    InvalidateRect(view_->Handle(), &row, TRUE);
}

bool TListItem::GetSelected() const
{
    // The user changes the selection in the window without state_ hearing of it, so state_ counts
    // just while there is no window.
    if (view_->HandleAllocated())
        return SendMessage(view_->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_SELECTED) != 0;
    return state_ & LVIS_SELECTED;
}

bool TListItem::GetFocused() const
{
    if (view_->HandleAllocated())
        return SendMessage(view_->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_FOCUSED) != 0;
    return state_ & LVIS_FOCUSED;
}

void TListItem::SetSelected(bool on) { SetState(LVIS_SELECTED, on); }

int TListItem::GetStateIndex() const
{
    if (view_->HandleAllocated())
        return static_cast<int>(STATEIMAGEINDEX(static_cast<UINT>(
            SendMessage(view_->Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(Index()), LVIS_STATEIMAGEMASK))));
    return static_cast<int>(STATEIMAGEINDEX(state_));
}

void TListItem::SetStateIndex(int index)
{
    // The state image index sits in bits 12 to 15 of the state, hence the limit of 15: index 2
    // becomes 0x2000.
    const UINT bits = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(std::clamp(index, 0, 15)));
    // Replaces the index bits and leaves selection and focus alone. state_ is written even when a
    // window exists, and DestroyWnd later reads the same bits back.
    state_ = (state_ & ~LVIS_STATEIMAGEMASK) | bits;
    if (!view_->HandleAllocated()) return;
    LVITEM it;
    it.state = bits;
    it.stateMask = LVIS_STATEIMAGEMASK;
    SendMessage(view_->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

// Checkboxes are state images: 1 is the empty box, 2 the checked one and 0 no box, which reads as
// unchecked.
bool TListItem::GetChecked() const { return GetStateIndex() == 2; }
void TListItem::SetChecked(bool on) { SetStateIndex(on ? 2 : 1); }

int TListItem::GetSubItemImage(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < subImages_.size() ? subImages_[static_cast<size_t>(i)] : -1;
}

void TListItem::SetSubItemImage(int i, int image)
{
    if (i < 0) return;
    // Gaps are filled with -1, which means no picture: setting index 2 on an empty list gives -1,
    // -1 and then the image.
    if (subImages_.size() <= static_cast<size_t>(i)) subImages_.resize(static_cast<size_t>(i) + 1, -1);
    subImages_[static_cast<size_t>(i)] = image;
    if (!view_->HandleAllocated() || view_->ownerData_) return;
    LVITEM it;
    it.mask = LVIF_IMAGE;
    it.iItem = Index();
    // Sub-item 0 is the item itself, so picture 0 belongs to sub-item 1, the second column.
    it.iSubItem = i + 1;
    it.iImage = image;
    SendMessage(view_->Handle(), LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
}
void TListItem::SetFocused(bool on) { SetState(LVIS_FOCUSED, on); }

void TListItem::SetState(UINT bit, bool on)
{
    // Without a window nobody enforces single selection, so the other items lose the bit here
    // before this one gets it.
    if (!view_->HandleAllocated()) {
        if (on && bit == LVIS_SELECTED && !view_->multiSelect_)
            for (auto& other : view_->items_) other->state_ &= ~LVIS_SELECTED;
        state_ = on ? (state_ | bit) : (state_ & ~bit);
        return;
    }
    // Row -1 addresses every row at once, so the old selection goes before the new row is
    // selected.
    if (on && bit == LVIS_SELECTED && !view_->multiSelect_) {
        LVITEM none;
        none.stateMask = LVIS_SELECTED;
        SendMessage(view_->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    }
    LVITEM it;
    it.state = on ? bit : 0;
    // The mask limits the change to this one bit, so setting the focus does not touch the
    // selection or the checkbox.
    it.stateMask = bit;
    SendMessage(view_->Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&it));
}

RECT TListItem::DisplayRect(int code) const
{
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part, an LVIR_ code, from left and overwrites it with the
    // answer. Without a window the code must not stay there, so the result is an empty rectangle.
    r.left = code;
    if (view_->HandleAllocated())
        SendMessage(view_->Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(Index()), reinterpret_cast<LPARAM>(&r));
    else
        r = RECT{};
    return r;
}

// A stored item is destroyed by this call, so neither it nor a pointer to it may be used
// afterwards.
void TListItem::Delete() { view_->DeleteItem(Index()); }

void TListItem::MakeVisible(bool APartialOK)
{
    if (view_->HandleAllocated())
        SendMessage(view_->Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(Index()), APartialOK ? TRUE : FALSE);
}

// ---------------------------------------------------------------- TListView

TListView::TListView(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>())
{
    ControlStyle = csDoubleClicks;
    width_ = 250;
    height_ = 150;
    SetTabStop(true);
    SetColor(clWindow);
}

TListView::~TListView()
{
    clearing_ = true; // the window's deletion notices name items already gone
    DestroyHandle();
    // The window is gone by now, so items and then image lists can be released without it
    // referring to them.
    items_.clear();
    if (imageRoom_) ImageList_Destroy(imageRoom_);
    if (stateRoom_) ImageList_Destroy(stateRoom_);
    if (largeRoom_) ImageList_Destroy(largeRoom_);
}

void TListView::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "SysListView32");
    p.Style |= WS_BORDER;
    // These styles go in when the window is created. That is why setters such as SetViewStyle and
    // SetMultiSelect call RecreateWnd when a handle exists, instead of sending a message.
    if (!hideSelection_) p.Style |= LVS_SHOWSELALWAYS;
    switch (viewStyle_) {
    case TViewStyle::vsIcon: p.Style |= LVS_ICON; break;
    case TViewStyle::vsSmallIcon: p.Style |= LVS_SMALLICON; break;
    case TViewStyle::vsList: p.Style |= LVS_LIST; break;
    case TViewStyle::vsReport: p.Style |= LVS_REPORT; break;
    }
    if (!multiSelect_) p.Style |= LVS_SINGLESEL;
    if (ownerData_) p.Style |= LVS_OWNERDATA;
    if (!showHeaders_) p.Style |= LVS_NOCOLUMNHEADER;
    if (!wrapText_) p.Style |= LVS_NOLABELWRAP;
}

void TListView::CreateWnd()
{
    TWinControl::CreateWnd();
    const HWND h = Handle();
    UpdateExStyle();
    UpdateImageRoom();
    if (iconSpacingX_ > 0 || iconSpacingY_ > 0) SetIconSpacing(iconSpacingX_, iconSpacingY_);
    // Columns go in before the rows, so the sub-item texts and pictures InsertIntoWindow sends
    // have columns to land in.
    for (size_t i = 0; i < columns_.size(); ++i) {
        std::string text = columns_[i]->caption_;
        LVCOLUMN c;
        c.mask = LVCF_TEXT | LVCF_WIDTH;
        c.pszText = text.data();
        c.cx = columns_[i]->width_;
        SendMessage(h, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&c));
        // Sends the alignment too, which the insertion above leaves out of its mask.
        columns_[i]->Update();
    }
    // With owner data the window needs the number of rows alone; items_ is empty then, so the loop
    // below does nothing.
    if (ownerData_) SendMessage(h, LVM_SETITEMCOUNT, static_cast<WPARAM>(ownerCount_), 0);
    for (size_t i = 0; i < items_.size(); ++i) InsertIntoWindow(static_cast<int>(i));
}

void TListView::DestroyWnd()
{
    // What only the window knew comes back into the control.
    for (auto& c : columns_) c->width_ = c->GetWidth();
    for (auto& it : items_) {
        // Selection, focus and state image are saved in state_, from where InsertIntoWindow gives
        // them to the next window. This has to happen while the handle still exists.
        const int index = it->Index();
        it->state_ = static_cast<UINT>(SendMessage(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index),
                                                   LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
    }
    // Rows that vanish with the window may report changed states; the flag keeps them from
    // reaching OnSelectItem.
    clearing_ = true;
    TWinControl::DestroyWnd();
    clearing_ = false;
}

// Copies one stored item into the window: caption, pointer and state with the insertion itself,
// then sub-item texts and pictures, which can be set once the row exists. items_ must already hold
// the item at index.
void TListView::InsertIntoWindow(int index)
{
    TListItem* item = items_[static_cast<size_t>(index)].get();
    std::string text = item->caption_;
    LVITEM it;
    it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    it.iItem = index;
    it.pszText = text.data();
    it.lParam = reinterpret_cast<LPARAM>(item);
    it.state = item->state_;
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK;
    // The calls below address the row through index_, so it has to be right before them.
    item->index_ = index;
    SendMessage(Handle(), LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    item->UpdateSubItems();
    for (size_t s = 0; s < item->subImages_.size(); ++s)
        if (item->subImages_[s] >= 0) item->SetSubItemImage(static_cast<int>(s), item->subImages_[s]);
}

TListColumn* TListView::AddColumn()
{
    columns_.push_back(std::unique_ptr<TListColumn>(new TListColumn(this)));
    TListColumn* c = columns_.back().get();
    if (HandleAllocated()) {
        LVCOLUMN lc;
        // A new column has just a width to send; caption and alignment follow through its setters,
        // which call Update.
        lc.mask = LVCF_WIDTH;
        lc.cx = c->width_;
        SendMessage(Handle(), LVM_INSERTCOLUMN, columns_.size() - 1, reinterpret_cast<LPARAM>(&lc));
    }
    return c;
}

void TListView::DeleteColumn(int index)
{
    if (index < 0 || index >= ColumnCount()) return;
    columns_.erase(columns_.begin() + index);
    if (HandleAllocated()) SendMessage(Handle(), LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0);
}

void TListView::Renumber(int from)
{
    // Items before from keep their place: after an insertion at 3 among what are now 6 items, 3, 4
    // and 5 are written. Index depends on this being called after each change of items_.
    for (size_t i = static_cast<size_t>(std::max(0, from)); i < items_.size(); ++i)
        items_[i]->index_ = static_cast<int>(i);
}

TListItem* TListView::Item(int index) const
{
    // A negative index becomes a huge size_t, so at throws std::out_of_range for it as well, the
    // same exception as the owner-data branch.
    if (!ownerData_) return items_.at(static_cast<size_t>(index)).get();
    if (index < 0 || index >= ownerCount_) throw std::out_of_range("TListView::Item");
    // The slots are used in turn, so a returned item describes its row until std::size(scratch_)
    // further calls have come round to it. Callers must not keep the pointer, nor compare items by
    // address.
    auto& slot = scratch_[nextScratch_++ % std::size(scratch_)];
    if (!slot) slot.reset(new TListItem(const_cast<TListView*>(this)));
    TListItem* item = slot.get();
    // The slot still holds its former row, so its fields are reset before OnData runs; whatever
    // the handler leaves out then stays empty instead of showing another row's data.
    item->index_ = index;
    item->Data = nullptr;
    item->caption_.clear();
    // Clearing triggers OnChange, but UpdateSubItems returns at once with owner data, so nothing
    // is sent to the window.
    item->subItems_->Clear();
    item->imageIndex_ = -1;
    item->subImages_.clear();
    item->state_ = 0;
    if (OnData) OnData(const_cast<TListView*>(this), item);
    return item;
}

void TListView::SetOwnerData(bool on)
{
    if (on == ownerData_) return;
    // ClearItems acts by the mode, so it has to run while ownerData_ still has the old value;
    // afterwards stored items would stay behind in items_.
    ClearItems();
    ownerData_ = on;
    ownerCount_ = 0;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetItemCount(int count)
{
    // Without owner data the number of rows follows from items_, so the call has no effect.
    if (!ownerData_) return;
    ownerCount_ = std::max(0, count);
    if (HandleAllocated()) SendMessage(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(ownerCount_), 0);
}

void TListView::UpdateItems(int first, int last)
{
    // The range is cut to the rows there are: -3 to 100 in a list of 10 becomes 0 to 9. An empty
    // list gives last -1 and returns below.
    first = std::max(first, 0);
    last = std::min(last, ItemCount() - 1);
    if (!HandleAllocated() || first > last) return;
    RECT a{}, b{};
    a.left = b.left = LVIR_BOUNDS;
    SendMessage(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(&a));
    SendMessage(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&b));
    RECT both{};
    // In a report the union of the first and last row also covers the rows between them, so two
    // queries are enough.
    UnionRect(&both, &a, &b);
    InvalidateRect(Handle(), &both, TRUE);
}

TListItem* TListView::InsertItem(int index)
{
    if (ownerData_) {
        // With owner data just the count grows. The returned item is a reused one, filled by
        // OnData for the row asked for; what the row shows is up to that handler.
        SetItemCount(ownerCount_ + 1);
        return Item(std::clamp(index, 0, ownerCount_ - 1));
    }
    // Any index is accepted: with 4 rows, -1 becomes 0 and 9 becomes 4, which appends.
    index = std::clamp(index, 0, ItemCount());
    items_.insert(items_.begin() + index, std::unique_ptr<TListItem>(new TListItem(this)));
    Renumber(index);
    // The empty checkbox has to be in state_ before InsertIntoWindow sends that state to the
    // window.
    if (checkboxes_) items_[static_cast<size_t>(index)]->state_ |= INDEXTOSTATEIMAGEMASK(1);
    if (HandleAllocated()) InsertIntoWindow(index);
    return items_[static_cast<size_t>(index)].get();
}

void TListView::DeleteItem(int index)
{
    if (index < 0 || index >= ItemCount()) return;
    if (ownerData_) {
        SetItemCount(ownerCount_ - 1);
        return;
    }
    // The window's row goes first, while items_ still holds the item its notices refer to; then
    // the item is destroyed and the ones after it move up. During the message both sides differ by
    // a row, which is why clearing_ is set.
    if (HandleAllocated()) {
        clearing_ = true;
        SendMessage(Handle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
        clearing_ = false;
    }
    items_.erase(items_.begin() + index);
    Renumber(index);
}

void TListView::ClearItems()
{
    if (ownerData_) {
        SetItemCount(0);
        return;
    }
    if (HandleAllocated()) {
        clearing_ = true;
        SendMessage(Handle(), LVM_DELETEALLITEMS, 0, 0);
        clearing_ = false;
    }
    // Destroys the stored items, so pointers to them from InsertItem or Item end here.
    items_.clear();
}

TListItem* TListView::Selected() const
{
    if (HandleAllocated()) {
        const int i = static_cast<int>(SendMessage(const_cast<TListView*>(this)->Handle(), LVM_GETNEXTITEM,
                                                   static_cast<WPARAM>(-1), LVNI_SELECTED));
        // The search starts before the first row, so with several rows selected this is the
        // topmost one. With owner data the result is a reused item, as for Item.
        return i >= 0 && i < ItemCount() ? Item(i) : nullptr;
    }
    for (auto& it : items_)
        if (it->GetSelected()) return it.get();
    return nullptr;
}

int TListView::SelCount() const
{
    if (HandleAllocated()) return static_cast<int>(SendMessage(const_cast<TListView*>(this)->Handle(), LVM_GETSELECTEDCOUNT, 0, 0));
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](auto& i) { return i->state_ & LVIS_SELECTED; }));
}

int TListView::GetItemIndex() const
{
    // With owner data this goes through Item, so asking for the index also runs OnData for that
    // row.
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

void TListView::SetItemIndex(int index)
{
    if (index >= 0 && index < ItemCount()) {
        // SetSelected clears the former selection just in single selection; with multiSelect_ on,
        // the row joins those already selected.
        Item(index)->SetSelected(true);
        Item(index)->SetFocused(true);
    } else if (HandleAllocated()) {
        LVITEM none;
        // An index out of range, -1 by custom, deselects all rows; the focus stays where it is.
        none.stateMask = LVIS_SELECTED;
        SendMessage(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    } else {
        for (auto& it : items_) it->SetSelected(false);
    }
}

TListItem* TListView::GetItemAt(int x, int y)
{
    LVHITTESTINFO hi;
    hi.pt = POINT{x, y};
    const int i = static_cast<int>(SendMessage(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    // A point that hits no row gives -1 and so null.
    return i >= 0 && i < ItemCount() ? Item(i) : nullptr;
}

int TListView::TopIndex() { return static_cast<int>(SendMessage(Handle(), LVM_GETTOPINDEX, 0, 0)); }

void TListView::Scroll(int dx, int dy)
{
    SendMessage(Handle(), LVM_SCROLL, static_cast<WPARAM>(dx), static_cast<LPARAM>(dy));
}

void TListView::SetViewStyle(TViewStyle style)
{
    if (style == viewStyle_) return;
    viewStyle_ = style;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetMultiSelect(bool on)
{
    if (on == multiSelect_) return;
    multiSelect_ = on;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetWrapText(bool on)
{
    if (on == wrapText_) return;
    wrapText_ = on;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetShowColumnHeaders(bool on)
{
    if (on == showHeaders_) return;
    showHeaders_ = on;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetHideSelection(bool on)
{
    if (on == hideSelection_) return;
    hideSelection_ = on;
    if (HandleAllocated()) RecreateWnd();
}

void TListView::SetRowSelect(bool on)
{
    rowSelect_ = on;
    // Extended styles can be changed on a live window, so unlike the setters above this one needs
    // no new window.
    UpdateExStyle();
}

void TListView::SetCheckboxes(bool on)
{
    checkboxes_ = on;
    // Items without a state image get 1, the empty box; those that have one, such as a checked 2,
    // keep it.
    if (on)
        for (auto& it : items_)
            if (!STATEIMAGEINDEX(it->state_)) it->state_ |= INDEXTOSTATEIMAGEMASK(1);
    UpdateExStyle();
}

void TListView::SetGridLines(bool on)
{
    gridLines_ = on;
    UpdateExStyle();
}

void TListView::UpdateExStyle()
{
    if (!HandleAllocated()) return;
    const DWORD ex = (rowSelect_ ? LVS_EX_FULLROWSELECT : 0) | (gridLines_ ? LVS_EX_GRIDLINES : 0) |
                     (checkboxes_ ? LVS_EX_CHECKBOXES : 0) | LVS_EX_SUBITEMIMAGES;
    // The mask names all four styles, so the ones missing from ex are switched off and not just
    // left as they were.
    SendMessage(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE,
                LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES, ex);
}

void TListView::SetImages(TImageList*& slot, TImageList* images)
{
    if (images == slot) return;
    // slot is one of the three image list members. The free notification makes a list that is
    // destroyed first report to Notification, which empties the slot so that no drawing uses a
    // dead pointer.
    if (slot) slot->RemoveFreeNotification(this);
    slot = images;
    if (images) images->FreeNotification(this);
    UpdateImageRoom();
}

void TListView::SetSmallImages(TImageList* images) { SetImages(smallImages_, images); }
void TListView::SetStateImages(TImageList* images) { SetImages(stateImages_, images); }
void TListView::SetLargeImages(TImageList* images) { SetImages(largeImages_, images); }

void TListView::SetIconSpacing(int cx, int cy)
{
    iconSpacingX_ = cx;
    iconSpacingY_ = cy;
    // Stored for CreateWnd, which repeats the call when either value is above 0. A value of 0 or
    // less is sent as 0xFFFF, the -1 that asks for the default spacing.
    if (HandleAllocated())
        SendMessage(Handle(), LVM_SETICONSPACING, 0,
                    MAKELPARAM(cx > 0 ? cx : 0xFFFF, cy > 0 ? cy : 0xFFFF));
}

void TListView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Three separate tests, because one TImageList may serve several slots and all of them have to
    // be emptied.
    if (operation == TOperation::opRemove && component == smallImages_) {
        smallImages_ = nullptr;
        UpdateImageRoom();
    }
    if (operation == TOperation::opRemove && component == stateImages_) {
        stateImages_ = nullptr;
        UpdateImageRoom();
    }
    if (operation == TOperation::opRemove && component == largeImages_) {
        largeImages_ = nullptr;
        UpdateImageRoom();
    }
}

void TListView::UpdateImageRoom()
{
    if (!HandleAllocated()) return;
    // Creates lists without pictures that have just the cell size of the TImageLists; from that
    // size the window works out how much room to leave. Without a TImageList the handle stays 0,
    // which takes the room away.
    HIMAGELIST room = 0;
    if (smallImages_) room = ImageList_Create(smallImages_->GetWidth(), smallImages_->GetHeight(), ILC_COLOR32, 0, 1);
    SendMessage(Handle(), LVM_SETIMAGELIST, static_cast<WPARAM>(LVSIL_SMALL), static_cast<LPARAM>(room));
    // The old list is destroyed after the window has been given the new one, so the window is not
    // left with a dead handle. The other two lists follow the same order.
    if (imageRoom_) ImageList_Destroy(imageRoom_);
    imageRoom_ = room;
    // The window keeps the places; the pictures are drawn from the TImageLists.
    HIMAGELIST state = 0;
    if (stateImages_) state = ImageList_Create(stateImages_->GetWidth(), stateImages_->GetHeight(), ILC_COLOR32, 0, 1);
    SendMessage(Handle(), LVM_SETIMAGELIST, static_cast<WPARAM>(LVSIL_STATE), static_cast<LPARAM>(state));
    if (stateRoom_) ImageList_Destroy(stateRoom_);
    stateRoom_ = state;
    HIMAGELIST large = 0;
    if (largeImages_) large = ImageList_Create(largeImages_->GetWidth(), largeImages_->GetHeight(), ILC_COLOR32, 0, 1);
    SendMessage(Handle(), LVM_SETIMAGELIST, static_cast<WPARAM>(LVSIL_NORMAL), static_cast<LPARAM>(large));
    if (largeRoom_) ImageList_Destroy(largeRoom_);
    largeRoom_ = large;
    Invalidate();
}

HWND TListView::HeaderHandle() { return static_cast<HWND>(SendMessage(Handle(), LVM_GETHEADER, 0, 0)); }

void TListView::CNNotify(TMessage& m)
{
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(m.LParam);
    switch (nm->code) {
    case LVN_ITEMCHANGED: {
        const auto* lv = reinterpret_cast<const NMLISTVIEW*>(m.LParam);
        // While rows are being removed the notices are dropped. An iItem of -1 stands for a change
        // to all rows at once and names no item to pass on.
        if (clearing_ || lv->iItem < 0 || lv->iItem >= ItemCount()) return;
        // The XOR leaves the bits that changed: going from focused to focused and selected fires
        // with true, while a change of focus alone fires nothing.
        if (((lv->uNewState ^ lv->uOldState) & LVIS_SELECTED) && OnSelectItem)
            OnSelectItem(this, Item(lv->iItem), (lv->uNewState & LVIS_SELECTED) != 0);
        return;
    }
    case LVN_COLUMNCLICK: {
        const auto* lv = reinterpret_cast<const NMLISTVIEW*>(m.LParam);
        if (lv->iSubItem >= 0 && lv->iSubItem < ColumnCount() && OnColumnClick)
            OnColumnClick(this, Column(lv->iSubItem));
        return;
    }
    case NM_CLICK: Click(); return;
    case NM_DBLCLK: DblClick(); return;
    // The result tells the window which further drawing stages to report.
    case NM_CUSTOMDRAW: m.Result = CustomDraw(*reinterpret_cast<const NMLVCUSTOMDRAW*>(m.LParam)); return;
    default: break;
    }
    // Goes to the base class directly; this class's own Dispatch would lead straight back here.
    TWinControl::Dispatch(m);
}

void TListView::DrawImagesOf(HDC dc, int index)
{
    TListItem* item = Item(index);
    TCanvas canvas;
    // The DC is the window's and merely borrowed, so each way out sets the handle back to 0 before
    // the canvas is destroyed.
    canvas.SetHandle(dc);
    if (viewStyle_ == TViewStyle::vsIcon) {
        // The large picture alone: icon cells have no state place or sub-items.
        if (largeImages_ && item->imageIndex_ >= 0) {
            RECT r{};
            r.left = LVIR_ICON;
            SendMessage(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
            // Centred across the icon's rectangle: with 50 wide and a picture of 32, it starts 9
            // from the left.
            largeImages_->Draw(&canvas, r.left + (r.right - r.left - largeImages_->GetWidth()) / 2, r.top + 2,
                               item->imageIndex_, GetEnabled());
        }
        canvas.SetHandle(0);
        return;
    }
    const int state = static_cast<int>(STATEIMAGEINDEX(static_cast<UINT>(
        SendMessage(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), LVIS_STATEIMAGEMASK))));
    // State images count from 1 and the cells from 0, so a checked row with state 2 draws cell 1,
    // and state 0 draws nothing.
    if (stateImages_ && state > 0) {
        RECT r{};
        r.left = LVIR_BOUNDS;
        SendMessage(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        stateImages_->Draw(&canvas, r.left, r.top + (r.bottom - r.top - stateImages_->GetHeight()) / 2, state - 1,
                           GetEnabled());
    }
    if (smallImages_ && item->imageIndex_ >= 0) {
        RECT r{};
        r.left = LVIR_ICON;
        SendMessage(Handle(), LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        smallImages_->Draw(&canvas, r.left, r.top + (r.bottom - r.top - smallImages_->GetHeight()) / 2,
                           item->imageIndex_, GetEnabled());
    }
    if (smallImages_)
        for (size_t s = 0; s < item->subImages_.size(); ++s) {
            // Entry s belongs to column s + 1. With two columns, entry 1 would need column 2 and
            // is skipped.
            if (item->subImages_[s] < 0 || static_cast<int>(s) + 1 >= ColumnCount()) continue;
            RECT r{};
            // LVM_GETSUBITEMRECT reads the sub-item from top and the wanted part from left, then
            // overwrites both with the answer.
            r.top = static_cast<int>(s) + 1;
            r.left = LVIR_BOUNDS;
            SendMessage(Handle(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
            smallImages_->Draw(&canvas, r.left, r.top + (r.bottom - r.top - smallImages_->GetHeight()) / 2,
                               item->subImages_[s], GetEnabled());
        }
    canvas.SetHandle(0);
}

// Answers the window's drawing stages, where each reply decides which stages follow: item stages
// come if the first reply asks for them, sub-item and post-paint stages if the item's reply does.
// With neither handlers nor pictures the first answer is the default and rows are drawn without
// further calls.
LRESULT TListView::CustomDraw(const NMLVCUSTOMDRAW& cd)
{
    const bool owner = OnCustomDrawItem || OnAdvancedCustomDrawItem || OnAdvancedCustomDrawSubItem;
    // Large pictures count in the icon view alone, since DrawImagesOf uses them nowhere else.
    const bool images = smallImages_ || stateImages_ || (largeImages_ && viewStyle_ == TViewStyle::vsIcon);
    const int index = static_cast<int>(cd.nmcd.dwItemSpec);
    const bool valid = index >= 0 && index < ItemCount();
    const TCustomDrawState state = ((cd.nmcd.uItemState & CDIS_SELECTED) ? cdsSelected : 0) |
                                   ((cd.nmcd.uItemState & CDIS_FOCUS) ? cdsFocused : 0);
    switch (cd.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: return owner || images ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
    case CDDS_ITEMPREPAINT: {
        if (!valid) return CDRF_DODEFAULT;
        bool defaultDraw = true;
        if (owner) {
            canvas_->SetHandle(cd.nmcd.hdc);
            // The font is set anew for every row, so a colour or style a handler chose for one row
            // does not carry over to the next.
            canvas_->Font()->Assign(*Font());
            if (OnCustomDrawItem) OnCustomDrawItem(this, Item(index), state, defaultDraw);
            // The second handler is asked just when the first has left the default drawing on.
            if (defaultDraw && OnAdvancedCustomDrawItem)
                OnAdvancedCustomDrawItem(this, Item(index), state, TCustomDrawStage::cdPrePaint, defaultDraw);
            canvas_->SetHandle(0);
        }
        // A row the handler drew itself gets no post-paint stage, so DrawImagesOf does not run for
        // it and its pictures are the handler's task.
        if (!defaultDraw) return CDRF_SKIPDEFAULT;
        return (images ? CDRF_NOTIFYPOSTPAINT : 0) | (OnAdvancedCustomDrawSubItem ? CDRF_NOTIFYSUBITEMDRAW : 0);
    }
    // Reached when the item stage asked for sub-items; the handler can turn off the default
    // drawing of a single cell here without affecting the rest of the row.
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        if (!valid || !OnAdvancedCustomDrawSubItem) return CDRF_DODEFAULT;
        bool defaultDraw = true;
        canvas_->SetHandle(cd.nmcd.hdc);
        canvas_->Font()->Assign(*Font());
        OnAdvancedCustomDrawSubItem(this, Item(index), cd.iSubItem, state, TCustomDrawStage::cdPrePaint, defaultDraw);
        canvas_->SetHandle(0);
        return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
    }
    case CDDS_ITEMPOSTPAINT:
        // Pictures come last, after the window has painted background and texts, which would
        // otherwise cover them.
        if (valid) DrawImagesOf(cd.nmcd.hdc, index);
        return CDRF_DODEFAULT;
    default: return CDRF_DODEFAULT;
    }
}

void TListView::Dispatch(TMessage& m)
{
    // Notices the parent sends back to the control end in CNNotify, which itself hands the codes
    // it does not know to the base class.
    if (m.Msg == CN_NOTIFY) {
        CNNotify(m);
        return;
    }
    TWinControl::Dispatch(m);
}
