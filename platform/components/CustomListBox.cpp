/*
 * Keeps rows, objects and selection in the control and copies them to a native list box whenever
 * one exists. TListBoxStrings holds the rows and sends each edit to the window. While there is a
 * window it answers the selection queries; DestroyWnd reads selection and scroll position out of
 * it, and CreateWnd puts them back after Fill. Dispatch turns the window's notifications into
 * Click and DblClick, and its draw requests into DrawItem on the control's canvas.
 */
#include "platform/components/CustomListBox.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Gdi.h"
#include "platform/win/controls/Controls.h"

#include <algorithm>
#include <vector>

using namespace win;

// The list box's items, mirrored into its window.
class TListBoxStrings : public TStrings {
public:
    // A plain back pointer: the box owns this list through items_, not the other way round.
    explicit TListBoxStrings(TCustomListBox* box) : box_(box) {}

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Strings(int index) const override { return items_[Check(index)].s; }
    void* Objects(int index) const override { return items_[Check(index)].object; }
    void SetObjects(int index, void* object) override
    {
        items_[Check(index)].object = object;
        if (box_->HandleAllocated())
            SendMessage(box_->Handle(), LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
    }
    void SetStrings(int index, const std::string& s) override
    {
        // Checked first, so a bad index throws before anything has changed.
        Check(index);
        // The row is replaced as a whole, keeping its object and its selection.
        const bool sel = box_->HandleAllocated() && box_->GetSelected(index);
        void* object = items_[static_cast<size_t>(index)].object;
        Delete(index);
        // The new text goes back to the same index even in a sorted list; the order is applied by
        // AddObject and SortNow.
        InsertItem(index, s, object);
        if (sel) box_->SetSelected(index, true);
    }
    void Insert(int index, const std::string& s) override { InsertObject(index, s, nullptr); }
    void InsertObject(int index, const std::string& s, void* object) override
    {
        // An index equal to Count is allowed here and appends, which Check would refuse.
        if (index < 0 || index > Count()) throw EStringListError(Format("List index out of bounds (%d)", index));
        InsertItem(index, s, object);
    }
    int Add(const std::string& s) override { return AddObject(s, nullptr); }
    int AddObject(const std::string& s, void* object) override
    {
        int index = Count();
        if (box_->GetSorted()) {
            // The binary search relies on rows that are already in CompareStrings order. It finds
            // the first row greater than s: adding "b" to a, b, c gives index 2, behind the equal
            // row.
            const auto it = std::upper_bound(items_.begin(), items_.end(), s, [this](const std::string& a, const Item& b) {
                return CompareStrings(a, b.s) < 0;
            });
            index = static_cast<int>(it - items_.begin());
        }
        InsertItem(index, s, object);
        return index;
    }
    void Delete(int index) override
    {
        items_.erase(items_.begin() + Check(index));
        if (box_->HandleAllocated()) SendMessage(box_->Handle(), LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        // The stored index follows its row: with 5 stored, deleting row 5 gives -1, deleting row 2
        // gives 4, and deleting row 7 leaves 5.
        if (box_->itemIndex_ == index) box_->itemIndex_ = -1;
        else if (box_->itemIndex_ > index) --box_->itemIndex_;
    }
    void Clear() override
    {
        items_.clear();
        box_->itemIndex_ = -1;
        box_->topIndex_ = 0;
        if (box_->HandleAllocated()) SendMessage(box_->Handle(), LB_RESETCONTENT, 0, 0);
    }
    // Fills a new window.
    void Fill() const
    {
        // Expects a window without rows. LB_INSERTSTRING puts each string at the index given, so
        // the window's rows and items_ share one numbering.
        const HWND h = box_->Handle();
        for (size_t i = 0; i < items_.size(); ++i) {
            SendMessage(h, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(items_[i].s.c_str()));
            SendMessage(h, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(items_[i].object));
        }
    }
    // Sorts what is there (Sorted switched on).
    void SortNow()
    {
        // Equal strings keep their former order, in line with AddObject, which puts a new string
        // behind its equals.
        std::stable_sort(items_.begin(), items_.end(),
                         [this](const Item& a, const Item& b) { return CompareStrings(a.s, b.s) < 0; });
        if (box_->HandleAllocated()) {
            SendMessage(box_->Handle(), LB_RESETCONTENT, 0, 0);
            Fill();
        }
        // The rows have moved, so the stored index no longer stands for the string it was set for.
        box_->itemIndex_ = -1;
    }

private:
    // The object is a bare pointer that the list stores and hands back; nothing here frees it.
    struct Item {
        std::string s;
        void* object = nullptr;
    };
    size_t Check(int index) const
    {
        if (index < 0 || index >= Count()) throw EStringListError(Format("List index out of bounds (%d)", index));
        return static_cast<size_t>(index);
    }
    void InsertItem(int index, const std::string& s, void* object)
    {
        // Does no check of its own: the callers make sure that index lies in 0..Count. The string
        // goes into the window before the object, since LB_SETITEMDATA needs an existing row.
        items_.insert(items_.begin() + index, Item{s, object});
        if (box_->HandleAllocated()) {
            SendMessage(box_->Handle(), LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
            SendMessage(box_->Handle(), LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
        } else if (box_->itemIndex_ >= index) {
            // Without a window the stored index moves along with its row: 3 stored and a row
            // inserted at 1 gives 4.
            ++box_->itemIndex_;
        }
    }
    TCustomListBox* box_;
    std::vector<Item> items_;
};

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TListBoxStrings>(this))
{
    ControlStyle = csSetCaption;
    width_ = 121;
    height_ = 97;
    SetTabStop(true);
    SetColor(clWindow);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& p)
{
    TWinControl::CreateParams(p);
    CreateSubClass(p, "LISTBOX");
    // LBS_NOTIFY makes the window report selection changes and double clicks, which Dispatch waits
    // for. LBS_HASSTRINGS makes it keep the text even when rows are owner-drawn. LBS_SORT is left
    // out, as the order comes from TListBoxStrings.
    p.Style |= LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER;
    if (multiSelect_) p.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (style_ == TListBoxStyle::lbOwnerDrawFixed) p.Style |= LBS_OWNERDRAWFIXED;
}

void TCustomListBox::CreateWnd()
{
    TWinControl::CreateWnd();
    const HWND h = Handle();
    // The window asks its parent for the row height by control id, which framework windows do not use.
    if (style_ == TListBoxStyle::lbOwnerDrawFixed) SendMessage(h, LB_SETITEMHEIGHT, 0, itemHeight_);
    // The rows must be there before selection, caret and top row can be set on them.
    static_cast<TListBoxStrings*>(items_.get())->Fill();
    if (multiSelect_) {
        // Saved rows beyond the current end are skipped, as items may have been removed while
        // there was no window.
        for (int i : savedSel_)
            if (i < items_->Count()) SendMessage(h, LB_SETSEL, TRUE, i);
        if (itemIndex_ >= 0) SendMessage(h, LB_SETCARETINDEX, static_cast<WPARAM>(itemIndex_), 0);
    } else if (itemIndex_ >= 0) {
        SendMessage(h, LB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
    }
    // From here on the window holds the selection, and DestroyWnd collects it again.
    savedSel_.clear();
    SendMessage(h, LB_SETTOPINDEX, static_cast<WPARAM>(topIndex_), 0);
}

void TCustomListBox::DestroyWnd()
{
    // The getters ask the live window, so all of this has to come before the base destroys it.
    itemIndex_ = GetItemIndex();
    topIndex_ = GetTopIndex();
    savedSel_.clear();
    if (multiSelect_)
        for (int i = 0; i < items_->Count(); ++i)
            if (GetSelected(i)) savedSel_.push_back(i);
    TWinControl::DestroyWnd();
}

int TCustomListBox::GetItemIndex()
{
    if (!HandleAllocated()) return itemIndex_;
    if (multiSelect_) {
        // The caret row counts only when something is selected.
        if (SendMessage(Handle(), LB_GETSELCOUNT, 0, 0) <= 0) return -1;
        return static_cast<int>(SendMessage(Handle(), LB_GETCARETINDEX, 0, 0));
    }
    // With nothing selected the message answers LB_ERR, which is -1, the value that stands for no
    // row here as well.
    return static_cast<int>(SendMessage(Handle(), LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int index)
{
    // An index out of range clears the selection, where SetSelected would throw.
    if (index < -1 || index >= items_->Count()) index = -1;
    itemIndex_ = index;
    if (!HandleAllocated()) return;
    if (multiSelect_) {
        // Row -1 addresses all rows, so the old selection is dropped before the wanted row is
        // selected. The caret moves too, because GetItemIndex reads the caret row.
        SendMessage(Handle(), LB_SETSEL, FALSE, -1);
        if (index >= 0) {
            SendMessage(Handle(), LB_SETSEL, TRUE, index);
            SendMessage(Handle(), LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
        }
    } else {
        SendMessage(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

int TCustomListBox::GetTopIndex()
{
    if (!HandleAllocated()) return topIndex_;
    return static_cast<int>(SendMessage(Handle(), LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int index)
{
    topIndex_ = std::max(0, index);
    if (HandleAllocated()) SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(topIndex_), 0);
}

bool TCustomListBox::GetSelected(int index)
{
    if (index < 0 || index >= items_->Count()) throw EListError(Format("List index out of bounds (%d)", index));
    if (!HandleAllocated()) {
        if (multiSelect_) return std::find(savedSel_.begin(), savedSel_.end(), index) != savedSel_.end();
        return itemIndex_ == index;
    }
    // LB_GETSEL is positive for a selected row, 0 for an unselected one and negative on failure,
    // so a failure counts as not selected.
    return SendMessage(Handle(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TCustomListBox::SetSelected(int index, bool on)
{
    if (index < 0 || index >= items_->Count()) throw EListError(Format("List index out of bounds (%d)", index));
    // With single selection, switching a row on replaces the selected one, and switching a row off
    // does something only if it is the selected one.
    if (!multiSelect_) {
        if (on) SetItemIndex(index);
        else if (GetItemIndex() == index) SetItemIndex(-1);
        return;
    }
    if (!HandleAllocated()) {
        // The search keeps a row from being listed twice, as SelCount returns the size of this
        // list.
        auto it = std::find(savedSel_.begin(), savedSel_.end(), index);
        if (on && it == savedSel_.end()) savedSel_.push_back(index);
        if (!on && it != savedSel_.end()) savedSel_.erase(it);
        return;
    }
    SendMessage(Handle(), LB_SETSEL, on, index);
}

int TCustomListBox::SelCount()
{
    if (!multiSelect_) return GetItemIndex() >= 0 ? 1 : 0;
    if (!HandleAllocated()) return static_cast<int>(savedSel_.size());
    return static_cast<int>(SendMessage(Handle(), LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::ClearSelection()
{
    if (!multiSelect_) {
        SetItemIndex(-1);
        return;
    }
    savedSel_.clear();
    if (HandleAllocated()) SendMessage(Handle(), LB_SETSEL, FALSE, -1);
}

void TCustomListBox::SelectAll()
{
    if (!multiSelect_) return;
    if (!HandleAllocated()) {
        savedSel_.clear();
        for (int i = 0; i < items_->Count(); ++i) savedSel_.push_back(i);
        return;
    }
    SendMessage(Handle(), LB_SETSEL, TRUE, -1);
}

int TCustomListBox::ItemAtPos(POINT p, bool existing)
{
    // The low word of the answer is the nearest row and a non-zero high word means that the point
    // is not on it. A point below the last row 4 thus gives 4, or -1 when existing is true.
    const LRESULT r = SendMessage(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
    if (LOWORD(r) == 0xFFFF) return -1;
    if (existing && HIWORD(r)) return -1;
    return LOWORD(r);
}

RECT TCustomListBox::ItemRect(int index)
{
    RECT r{};
    SendMessage(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
}

void TCustomListBox::SetStyle(TListBoxStyle style)
{
    if (style == style_) return;
    style_ = style;
    if (HandleAllocated()) RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool on)
{
    if (on == multiSelect_) return;
    // The window goes while multiSelect_ still describes it, since the selection getters choose
    // their messages by that flag. The next window gets its style from the new value in
    // CreateParams.
    if (HandleAllocated()) DestroyHandle();
    // The selection of one kind means nothing to the other.
    itemIndex_ = -1;
    savedSel_.clear();
    multiSelect_ = on;
}

void TCustomListBox::SetExtendedSelect(bool on)
{
    if (on == extendedSelect_) return;
    extendedSelect_ = on;
    // CreateParams looks at this flag only together with multiSelect_, so for a single selection
    // list it is just kept for later.
    if (HandleAllocated() && multiSelect_) RecreateWnd();
}

void TCustomListBox::SetSorted(bool on)
{
    if (on == sorted_) return;
    sorted_ = on;
    // Switching it off leaves the rows in their present order; strings added afterwards go to the
    // end.
    if (on) static_cast<TListBoxStrings*>(items_.get())->SortNow();
}

int TCustomListBox::GetItemHeight()
{
    if (HandleAllocated()) itemHeight_ = static_cast<int>(SendMessage(Handle(), LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomListBox::SetItemHeight(int height)
{
    if (height < 1 || height > 255) return; // the window's own rows are 1..255 pixels
    itemHeight_ = height;
    // Only owner-drawn rows take the height. For a standard list it is just stored, and
    // GetItemHeight overwrites it with the window's own value once there is a window.
    if (HandleAllocated() && style_ == TListBoxStyle::lbOwnerDrawFixed) {
        SendMessage(Handle(), LB_SETITEMHEIGHT, 0, height);
        Invalidate();
    }
}

void TCustomListBox::DrawItem(int index, const RECT& rect, TOwnerDrawState state)
{
    if (OnDrawItem) {
        OnDrawItem(this, index, rect, state);
        return;
    }
    // The background is filled with the brush CNDrawItem prepared. The window may ask for a row
    // that does not exist, as an empty list with the focus does with -1, and then only the fill is
    // drawn.
    TCanvas* c = Canvas();
    c->FillRect(rect);
    if (index >= 0 && index < items_->Count()) c->TextOut(rect.left + 2, rect.top, items_->Strings(index));
}

void TCustomListBox::CNDrawItem(TMessage& m)
{
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
    TOwnerDrawState state = 0;
    if (dis->itemState & ODS_SELECTED) state |= odSelected;
    if (dis->itemState & ODS_GRAYED) state |= odGrayed;
    if (dis->itemState & ODS_DISABLED) state |= odDisabled;
    if (dis->itemState & ODS_FOCUS) state |= odFocused;
    // The DC belongs to the window, so its state is saved here and restored on both ways out,
    // after the canvas has let go of it.
    const int saved = SaveDC(dis->hDC);
    canvas_.SetHandle(dis->hDC);
    canvas_.Font()->Assign(*Font());
    canvas_.Brush()->Assign(*Brush());
    // These colours come after the two Assign calls, which would overwrite them. An OnDrawItem
    // handler therefore finds the highlight colours already on the canvas for a selected row.
    if (state & odSelected) {
        canvas_.Brush()->SetColor(clHighlight);
        canvas_.Font()->SetColor(clHighlightText);
    }
    try {
        DrawItem(static_cast<int>(dis->itemID), dis->rcItem, state);
    } catch (...) {
        canvas_.SetHandle(0);
        RestoreDC(dis->hDC, saved);
        throw;
    }
    canvas_.SetHandle(0);
    RestoreDC(dis->hDC, saved);
    m.Result = 1;
}

void TCustomListBox::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case CN_COMMAND:
        switch (HIWORD(m.WParam)) {
        case LBN_SELCHANGE: Click(); break;
        case LBN_DBLCLK: DblClick(); break;
        default: break;
        }
        return;
    case CN_MEASUREITEM:
        // Uses the stored height instead of asking the window, which is the one sending this
        // question.
        reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam)->itemHeight = static_cast<UINT>(itemHeight_);
        m.Result = 1;
        return;
    case CN_DRAWITEM: CNDrawItem(m); return;
    case CN_CTLCOLORLISTBOX: {
        const HDC dc = static_cast<HDC>(m.WParam);
        SetTextColor(dc, ColorToRGB(Font()->GetColor()));
        SetBkColor(dc, ColorToRGB(GetColor()));
        m.Result = static_cast<LRESULT>(Brush()->Handle());
        return;
    }
    default: break;
    }
    TWinControl::Dispatch(m);
}
