/*
 * Implements a scrolling list of rows with headings, titles, images and check boxes, drawn with or
 * without a skin. Changes to items end in ItemsChanged, which repairs the selection, updates the
 * scroll bar and repaints. CalcItemRects turns topOffset_ into row rectangles, and hit testing,
 * scrolling and painting all work from those, so it has to run again after the offset, the size or
 * the bar changes. SelectIndex moves the selection silently, while SetItemIndex also runs the
 * click handlers. Those handlers may destroy the list, which alive_ lets the callers detect.
 */
#include "skin/controls/bsSkinOfficeListBox.h"

#include "skin/menus/bsSkinImagesMenu.h"

#include "platform/components/Canvas.h"
#include "platform/components/Screen.h"
#include "platform/win/Gdi.h"
#include "platform/win/Shell.h"
#include "platform/win/Text.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

namespace {

using ImageListRef = TbsImageListRef;

// The caption word-wrapped in r, vertically centred but never above r's top.
void WrappedCaption(HDC dc, const std::string& text, RECT r, TColor color)
{
    const UINT flags = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    RECT calc{0, 0, RectWidth(r), 0};
    DrawText(dc, text, -1, &calc, flags | DT_CALCRECT);
    // Centres by half the spare height. In a 40-pixel row, 16 pixels of text start 12 lower; 60
    // pixels of text would start 10 above the row, so max keeps the old top and the end is cut
    // instead.
    r.top = std::max(r.top, r.top + (RectHeight(r) - RectHeight(calc)) / 2);
    DrawTextIn(dc, text, r, flags, color);
}

} // namespace

// ====================================================================== items

TbsSkinOfficeItem::TbsSkinOfficeItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

// Items know their list only through the collection. An item outside a TbsSkinOfficeItems
// collection changes without telling anyone.
void TbsSkinOfficeItem::Changed()
{
    if (auto* items = dynamic_cast<TbsSkinOfficeItems*>(GetCollection())) items->ListBox()->ItemsChanged();
}

void TbsSkinOfficeItem::SetImageIndex(int AValue) { imageIndex_ = AValue; Changed(); }
void TbsSkinOfficeItem::SetTitle(const std::string& AValue) { title_ = AValue; Changed(); }
void TbsSkinOfficeItem::SetCaption(const std::string& AValue) { caption_ = AValue; Changed(); }
void TbsSkinOfficeItem::SetEnabled(bool AValue) { enabled_ = AValue; Changed(); }
void TbsSkinOfficeItem::SetHeader(bool AValue) { header_ = AValue; Changed(); }
void TbsSkinOfficeItem::SetChecked(bool AValue) { checked_ = AValue; Changed(); }

// Writes the fields directly instead of using the setters, so the list lays itself out once and
// not six times. The Active mark and the OnClick handler are not copied.
void TbsSkinOfficeItem::Assign(const TbsSkinOfficeItem& ASource)
{
    imageIndex_ = ASource.imageIndex_;
    caption_ = ASource.caption_;
    title_ = ASource.title_;
    enabled_ = ASource.enabled_;
    checked_ = ASource.checked_;
    header_ = ASource.header_;
    Changed();
}

TbsSkinOfficeItems::TbsSkinOfficeItems(TbsSkinOfficeListBox* AListBox)
    : TCollection(ItemClassOf<TbsSkinOfficeItem>()), listBox_(AListBox)
{
}

TbsSkinOfficeItem* TbsSkinOfficeItems::GetItem(int AIndex) const
{
    // The cast holds because the constructor registers TbsSkinOfficeItem as the collection's item
    // class.
    return static_cast<TbsSkinOfficeItem*>(Items(AIndex));
}

TbsSkinOfficeItem* TbsSkinOfficeItems::Add()
{
    auto* item = static_cast<TbsSkinOfficeItem*>(TCollection::Add());
    // If the list's index already points at the new row's place, the row starts active, so that
    // the mark and the index agree.
    item->Active = item->Index() == listBox_->GetItemIndex();
    return item;
}

void TbsSkinOfficeItems::Delete(int AIndex)
{
    (void)Items(AIndex); // a bad index raises before anything moves
    // Must come before the removal: the list shifts its indexes by the old numbering, and the
    // collection's update then finds them already right.
    listBox_->ItemDeleting(AIndex);
    TCollection::Delete(AIndex);
}

// Changes of the collection itself arrive here; changes of an item's properties go through
// TbsSkinOfficeItem::Changed.
void TbsSkinOfficeItems::Update(TCollectionItem*) { listBox_->ItemsChanged(); }

// ====================================================================== list box

TbsSkinOfficeListBox::TbsSkinOfficeListBox(TComponent* AOwner)
    : TbsSkinCustomControl(AOwner), items_(std::make_unique<TbsSkinOfficeItems>(this))
{
    SetSkinDataName("listbox");
    SetBounds(GetLeft(), GetTop(), 150, 150);
}

TbsSkinOfficeListBox::~TbsSkinOfficeListBox()
{
    *alive_ = false;
    // Owned components, the scroll bar among them, go while the items still exist. The items go
    // last, and with alive_ already false a late ItemsChanged returns at once.
    DestroyOwned();
    FScrollBar = nullptr;
    items_.reset();
}

// Replaces all rows with copies. AValue has to be another collection than the list's own, because
// Clear runs before the copying.
void TbsSkinOfficeListBox::SetItems(const TbsSkinOfficeItems& AValue)
{
    items_->BeginUpdate();
    items_->Clear();
    for (int i = 0; i < AValue.Count(); ++i) items_->Add()->Assign(*AValue.GetItem(i));
    items_->EndUpdate();
}

void TbsSkinOfficeListBox::SetImages(TImageList* AValue)
{
    if (Images == AValue) return;
    // The list does not own the images. It signs off from the old list and asks the new one for a
    // notice, so that Notification can clear the pointer when the images are destroyed.
    if (Images) RemoveFreeNotification(Images);
    Images = AValue;
    if (Images) FreeNotification(Images);
    Invalidate();
}

void TbsSkinOfficeListBox::Notification(TComponent* AComponent, TOperation Operation)
{
    TbsSkinCustomControl::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == Images) Images = nullptr;
    // Covers a bar destroyed by something other than FreeScrollBar; layout and wheel code test
    // this pointer before using it.
    if (Operation == TOperation::opRemove && AComponent == FScrollBar) FScrollBar = nullptr;
}

void TbsSkinOfficeListBox::SetItemHeight(int AValue)
{
    if (AValue == ItemHeight) return;
    ItemHeight = AValue;
    // One arrow click or wheel step scrolls by one normal row, so the bar's step follows the row
    // height.
    if (FScrollBar) FScrollBar->SmallChange = AValue;
    UpdateScrollBar();
    Invalidate();
}

void TbsSkinOfficeListBox::SetHeaderHeight(int AValue)
{
    if (AValue == HeaderHeight) return;
    HeaderHeight = AValue;
    UpdateScrollBar();
    Invalidate();
}

// These flags change only how rows are painted, not their heights, so a repaint is enough and the
// scroll bar is left alone. The check box width is worked out again by CalcItemRects during the
// paint.
#define BS_REPAINT_SETTER(Name, Field)                  \
    void TbsSkinOfficeListBox::Set##Name(bool AValue)   \
    {                                                   \
        if (AValue == Field) return;                    \
        Field = AValue;                                 \
        Invalidate();                                   \
    }
BS_REPAINT_SETTER(ShowItemTitles, showItemTitles_)
BS_REPAINT_SETTER(ShowCheckBoxes, showCheckBoxes_)
BS_REPAINT_SETTER(ShowLines, showLines_)
BS_REPAINT_SETTER(HeaderLeftAlignment, headerLeftAlignment_)
#undef BS_REPAINT_SETTER

void TbsSkinOfficeListBox::ItemsChanged()
{
    // Items can report changes while the list is being built or torn down, when there is nothing
    // to lay out.
    if (!*alive_ || !items_) return;
    // Items cleared behind the list's back leave no selection past the end.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    UpdateScrollBar();
    Invalidate();
}

// Keeps both indexes on the same rows. With row 5 selected, deleting row 3 makes it 4, deleting
// row 5 makes it -1, and deleting row 7 changes nothing.
void TbsSkinOfficeListBox::ItemDeleting(int AIndex)
{
    if (AIndex == itemIndex_)
        itemIndex_ = -1;
    else if (AIndex < itemIndex_)
        --itemIndex_;
    if (AIndex == lastIndex_) lastIndex_ = -1;
    else if (AIndex < lastIndex_) --lastIndex_;
}

// ---------------------------------------------------------------- layout

RECT TbsSkinOfficeListBox::BaseViewRect()
{
    // Gives the area inside the border before the scroll bar takes its share. Without a skin that
    // is a 2-pixel margin; with one it is the client area computed by CalcSize, or the whole
    // control if the skin has none.
    GetSkinData();
    if (!Skinned()) return RECT{2, 2, GetWidth() - 2, GetHeight() - 2};
    int w = GetWidth(), h = GetHeight();
    CalcSize(w, h);
    if (ResizeMode < 0 || IsNullRect(NewClientRect)) return RECT{0, 0, GetWidth(), GetHeight()};
    return NewClientRect;
}

// Lays out every row from the top. ItemRect is already shifted by the scroll offset, while
// contentBottom_ is not: with the view at 2, rows of 30 and an offset of 40, the third row starts
// at 62 unshifted and gets a top of 22.
void TbsSkinOfficeListBox::CalcItemRects()
{
    viewRect_ = BaseViewRect();
    if (FScrollBar) viewRect_.right -= FScrollBar->GetWidth();

    checkAreaWidth_ = 0;
    if (showCheckBoxes_) {
        // Has to match the space that DrawSkinContent and DrawDefaultItem leave for the box, since
        // MouseUp uses this width to tell a click on the box from one on the text.
        checkAreaWidth_ = 14;
        if (Skinned())
            if (const auto* ck = FindSkinElement<TbsDataSkinCheckListBox>(SkinData(), "checklistbox"))
                checkAreaWidth_ = RectWidth(ck->CheckImageRect) + 5;
    }

    int y = viewRect_.top;
    lastInViewBottom_ = viewRect_.top;
    for (int i = 0; i < items_->Count(); ++i) {
        auto* item = items_->GetItem(i);
        const int h = item->Header() ? HeaderHeight : ItemHeight;
        item->ItemRect = RECT{viewRect_.left, y - topOffset_, viewRect_.right, y + h - topOffset_};
        const RECT& r = item->ItemRect;
        // The second test catches a row so tall that it covers the view from top to bottom.
        item->InView = RectOverlapsVert(r, viewRect_) || (r.top <= viewRect_.top && r.bottom >= viewRect_.bottom);
        // Ends up as the bottom of the last visible row; Resize uses it to find empty space below
        // the rows.
        if (item->InView) lastInViewBottom_ = r.bottom;
        y += h;
    }
    contentBottom_ = y;
}

// Lays out first, so the answer fits the current offset. Disabled rows are passed over, but
// headers are returned and the mouse methods have to filter them out.
int TbsSkinOfficeListBox::ItemAtPos(int AX, int AY)
{
    CalcItemRects();
    const POINT p{AX, AY};
    for (int i = 0; i < items_->Count(); ++i) {
        auto* item = items_->GetItem(i);
        if (item->Enabled() && PtInRect(&item->ItemRect, p)) return i;
    }
    return -1;
}

// ---------------------------------------------------------------- scrolling

void TbsSkinOfficeListBox::GetScrollInfo(int& AMin, int& AMax, int& APage, int& APosition)
{
    CalcItemRects();
    AMin = 0;
    AMax = contentBottom_ - viewRect_.top;
    APage = RectHeight(viewRect_);
    APosition = topOffset_;
    // A range of zero means that everything fits and no bar is needed. In a 146-pixel view, four
    // rows of 30 (120) give zero, while five (150) give a maximum of 150 and a page of 146.
    if (APage >= AMax) AMax = APage = 0;
}

void TbsSkinOfficeListBox::ClampTopOffset()
{
    // Never past the last row, so that nothing stays out of reach when the
    // rows shrink or the bar goes.
    const int limit = std::max(0, contentBottom_ - viewRect_.top - RectHeight(viewRect_));
    topOffset_ = std::clamp(topOffset_, 0, limit);
}

void TbsSkinOfficeListBox::UpdateScrollBar()
{
    int mn, mx, page, pos;
    GetScrollInfo(mn, mx, page, pos);
    // With the bar gone the view is wider, so the rows are laid out again. ClampTopOffset reads
    // the fresh layout, and a last pass applies the offset it may have changed.
    if (mx == 0) {
        FreeScrollBar();
        CalcItemRects();
        ClampTopOffset();
        CalcItemRects();
        return;
    }
    if (!FScrollBar) {
        CreateScrollBar();
        // The new bar narrows the view, so the numbers are taken again.
        GetScrollInfo(mn, mx, page, pos);
        if (mx == 0) return; // cannot happen: the view only narrowed
    }
    const int before = topOffset_;
    ClampTopOffset();
    if (before != topOffset_) {
        CalcItemRects();
        Invalidate();
    }
    // The offset is clamped before this, so the bar's position and the rows shown agree.
    FScrollBar->SetRange(mn, mx, TbsScrollPageSize{page}, TbsScrollPosition{topOffset_});
    FScrollBar->LargeChange = page;
}

void TbsSkinOfficeListBox::CreateScrollBar()
{
    FScrollBar = new TbsSkinScrollBar(this);
    FScrollBar->SetKind(TScrollBarKind::sbVertical);
    FScrollBar->SetSkinDataName("vscrollbar");
    FScrollBar->SetDefaultWidth(19);
    FScrollBar->SetDefaultHeight(0);
    FScrollBar->SetWidth(19);
    FScrollBar->SmallChange = ItemHeight;
    FScrollBar->LargeChange = ItemHeight;
    // Scrolling by the bar comes back through SetTopOffset, so the bar and the code share one path
    // for clamping and repainting.
    FScrollBar->OnChange = [this](TObject*) { SetTopOffset(FScrollBar->GetPosition()); };
    FScrollBar->SetParent(this);
    FScrollBar->SetSkinData(SkinData());
    // The bar is parented, skinned and placed before it is made visible, so it does not appear at
    // a wrong spot first.
    AdjustScrollBar();
    FScrollBar->SetVisible(true);
}

void TbsSkinOfficeListBox::FreeScrollBar()
{
    if (!FScrollBar) return;
    TbsSkinScrollBar* bar = FScrollBar;
    // Cleared before the delete, so that code running during the destruction finds no bar to use.
    FScrollBar = nullptr;
    delete bar;
}

void TbsSkinOfficeListBox::AdjustScrollBar()
{
    if (!FScrollBar) return;
    // Takes the view before the bar's share is removed; viewRect_ already leaves the bar out and
    // would put it one width too far left.
    const RECT v = BaseViewRect();
    const int w = FScrollBar->GetWidth() > 0 ? FScrollBar->GetWidth() : 19;
    FScrollBar->SetBounds(v.right - w, v.top, w, RectHeight(v));
}

void TbsSkinOfficeListBox::SetTopOffset(int AValue)
{
    topOffset_ = AValue;
    // The clamp needs the content height, and the rows need the clamped offset, hence a layout
    // before and after it.
    CalcItemRects();
    ClampTopOffset();
    CalcItemRects();
    Invalidate();
    UpdateScrollBar();
}

// Scrolls just far enough to show row I, and does nothing to the offset if the row is fully inside
// the view. An index out of range only refreshes the bar.
void TbsSkinOfficeListBox::ScrollIntoView(int I)
{
    CalcItemRects();
    if (I >= 0 && I < items_->Count()) {
        const RECT r = items_->GetItem(I)->ItemRect;
        const int top = r.top + topOffset_; // unshifted
        const int bottom = r.bottom + topOffset_;
        bool moved = false;
        if (r.top <= viewRect_.top) {
            // Row 1 under a header goes to offset 0, so that the group's heading comes into view
            // with its first item.
            topOffset_ = (I == 1 && items_->GetItem(0)->Header()) ? 0 : top - viewRect_.top;
            moved = true;
        } else if (r.bottom >= viewRect_.bottom) {
            // The item's bottom on the view's bottom, whatever the margins.
            topOffset_ = bottom - viewRect_.bottom;
            moved = true;
        }
        if (moved) {
            ClampTopOffset();
            CalcItemRects();
            Invalidate();
        }
    }
    UpdateScrollBar();
}

void TbsSkinOfficeListBox::Resize()
{
    TbsSkinCustomControl::Resize();
    if (!items_) return;
    if (GetHeight() != FLastHeight) {
        CalcItemRects();
        // When the list grows while scrolled to the end, the rows are pulled down to fill the gap.
        // With an offset of 100, a last row ending at 148 and a view ending at 178, the offset
        // becomes 70.
        if (viewRect_.bottom >= lastInViewBottom_ && topOffset_ > 0) {
            topOffset_ = std::max(0, topOffset_ + lastInViewBottom_ - viewRect_.bottom);
            CalcItemRects();
            Invalidate();
        }
    }
    // The bar is placed for the new size first; UpdateScrollBar may then remove it or create one.
    AdjustScrollBar();
    UpdateScrollBar();
    FLastHeight = GetHeight();
}

// ---------------------------------------------------------------- selection

bool TbsSkinOfficeListBox::Selectable(int I) const
{
    const auto* item = items_->GetItem(I);
    // Used by the keyboard walks. A valid index is required.
    return !item->Header() && item->Enabled();
}

void TbsSkinOfficeListBox::MarkActive(int I)
{
    // Walks all rows, so at most one is marked; an index of -1 clears every mark.
    for (int i = 0; i < items_->Count(); ++i) items_->GetItem(i)->Active = i == I;
}

void TbsSkinOfficeListBox::SelectIndex(int I)
{
    // Fetches the row only to check the index: a bad one raises before the selection changes.
    // Negative values are allowed and mean no selection.
    if (I >= 0) (void)items_->GetItem(I);
    itemIndex_ = I;
    MarkActive(I);
    Invalidate();
    if (I >= 0) ScrollIntoView(I);
}

void TbsSkinOfficeListBox::SetItemIndex(int V)
{
    SelectIndex(V);
    if (V < 0 || Designing()) return;
    // A handler may destroy the list itself. The weak pointer lives on the stack, so it can still
    // be asked afterwards, when members can no longer be touched.
    std::weak_ptr<bool> alive = alive_;
    // Copied: the handler may delete the item.
    if (const TNotifyEvent onClick = items_->GetItem(V)->OnClick) onClick(this);
    if (alive.expired() || !*alive_) return;
    if (OnItemClick) OnItemClick(this);
}

void TbsSkinOfficeListBox::SelectNext()
{
    // From no selection (-1) the search starts at row 0. Headers and disabled rows are skipped,
    // and without a further match the selection stays.
    for (int j = std::max(0, itemIndex_ + 1); j < items_->Count(); ++j)
        if (Selectable(j)) {
            SetItemIndex(j);
            return;
        }
}

void TbsSkinOfficeListBox::SelectPrevious()
{
    if (itemIndex_ < 1) return;
    // The bound by Count keeps the start inside the list. If only headers or disabled rows lie
    // above, nothing changes.
    for (int j = std::min(itemIndex_, items_->Count()) - 1; j >= 0; --j)
        if (Selectable(j)) {
            SetItemIndex(j);
            return;
        }
}

// Moves by about one view of rows in the direction of Step, to the last selectable row met on the
// way. Headers and disabled rows count as steps but are not chosen.
void TbsSkinOfficeListBox::PageWalk(int Step)
{
    CalcItemRects();
    // A 146-pixel view with rows of 30 gives 4 steps. Both max calls guard against a zero height
    // and make sure that at least one row is tried.
    const int n = std::max(1, RectHeight(viewRect_) / std::max(1, ItemHeight));
    int target = -1;
    bool passedHeader = false;
    int j = Step < 0 ? std::min(itemIndex_, items_->Count()) - 1 : std::max(0, itemIndex_ + 1);
    for (int steps = 0; j >= 0 && j < items_->Count() && steps < n; j += Step, ++steps) {
        if (items_->GetItem(j)->Header()) {
            passedHeader = true;
            continue;
        }
        if (!Selectable(j)) continue;
        target = j;
        // Past a header the first item of the next group is the page's end.
        if (passedHeader) break;
    }
    if (target >= 0) SetItemIndex(target);
}

void TbsSkinOfficeListBox::PageUp()
{
    if (itemIndex_ >= 1) PageWalk(-1);
}

void TbsSkinOfficeListBox::PageDown() { PageWalk(1); }

void TbsSkinOfficeListBox::ToggleChecked(int I)
{
    auto* item = items_->GetItem(I);
    // The setter repaints through Changed, and the handler runs after it, so it sees the new
    // state.
    item->SetChecked(!item->Checked());
    if (OnItemCheckClick) OnItemCheckClick(this);
}

// ---------------------------------------------------------------- input

void TbsSkinOfficeListBox::KeyDown(WORD& Key, TShiftState Shift)
{
    // Key is passed by reference, so a key changed in the base call is what the switch sees.
    TbsSkinCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_UP:
    case VK_LEFT: SelectPrevious(); break;
    case VK_DOWN:
    case VK_RIGHT: SelectNext(); break;
    case VK_PRIOR: PageUp(); break;
    case VK_NEXT: PageDown(); break;
    default: break;
    }
}

void TbsSkinOfficeListBox::KeyUp(WORD& Key, TShiftState Shift)
{
    TbsSkinCustomControl::KeyUp(Key, Shift);
    // Toggles on release, because a held key repeats its down message and would flip the box again
    // and again.
    if (Key == VK_SPACE && showCheckBoxes_ && itemIndex_ >= 0 && itemIndex_ < items_->Count()) ToggleChecked(itemIndex_);
}

void TbsSkinOfficeListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TbsSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft) return;
    const int i = ItemAtPos(X, Y);
    if (i < 0 || items_->GetItem(i)->Header()) return;
    // The press only moves the selection; the click handlers wait for MouseUp.
    SelectIndex(i);
    mouseDown_ = true;
    lastIndex_ = i;
}

void TbsSkinOfficeListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TbsSkinCustomControl::MouseMove(Shift, X, Y);
    // Rows follow the pointer while the left button is held, or without a button if
    // MouseMoveChangeIndex is set.
    if (!mouseDown_ && !MouseMoveChangeIndex) return;
    const int i = ItemAtPos(X, Y);
    // lastIndex_ stops the same row from being selected again on every small move.
    if (i < 0 || i == lastIndex_ || items_->GetItem(i)->Header()) return;
    SelectIndex(i);
    lastIndex_ = i;
}

void TbsSkinOfficeListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    std::weak_ptr<bool> alive = alive_;
    if (Button == TMouseButton::mbLeft) {
        mouseDown_ = false;
        const int i = ItemAtPos(X, Y);
        if (i >= 0 && !items_->GetItem(i)->Header()) {
            SetItemIndex(i);
            if (alive.expired()) return;
            // The item may have moved or gone in a handler: look again.
            const int now = ItemAtPos(X, Y);
            // The box is toggled only if the row under the pointer is still the selected one and X
            // lies in the check area at its left. With a check area of 14 and a row starting at 2,
            // that means X below 16.
            if (showCheckBoxes_ && now >= 0 && now == itemIndex_ && X < items_->GetItem(now)->ItemRect.left + checkAreaWidth_)
                ToggleChecked(now);
            // The check handler may destroy the list too, and the base call below needs a living
            // object.
            if (alive.expired()) return;
        }
    }
    TbsSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

void TbsSkinOfficeListBox::WndProc(TMessage& M)
{
    if (FocusOnClick(*this, Designing(), focusing_, M)) return;
    TbsSkinCustomControl::WndProc(M);
}

void TbsSkinOfficeListBox::Dispatch(TMessage& M)
{
    switch (M.Msg) {
    // Without this answer a dialog would take the arrow keys for moving between controls, and
    // KeyDown would not get them.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS; return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TbsSkinCustomControl::Dispatch(M);
        // The selected row looks different with and without focus, so both messages need a
        // repaint.
        Invalidate();
        return;
    case WM_MOUSEWHEEL:
        if (FScrollBar) {
            // The wheel distance is the signed high word of WParam. Only its sign is used: -120
            // moves one step down and 120 one step up.
            const int16_t delta = int16_t((M.WParam >> 16) & 0xFFFF);
            const int step = FScrollBar->SmallChange;
            FScrollBar->SetPosition(FScrollBar->GetPosition() + (delta < 0 ? step : -step));
            return;
        }
        TbsSkinCustomControl::Dispatch(M);
        return;
    default: TbsSkinCustomControl::Dispatch(M);
    }
}

// ---------------------------------------------------------------- skin

void TbsSkinOfficeListBox::ChangeSkinData()
{
    TbsSkinCustomControl::ChangeSkinData();
    if (TbsSkinData* data = UsableSkin(SkinData())) {
        const auto* edit = FindSkinElement<TbsDataSkinEditControl>(data, "edit");
        // Disabled text takes its colour from the skin's edit element, or from the skin's shadow
        // colour if there is no such element.
        disabledFontColor_ = edit ? TColor(edit->DisabledFontColor) : TColor(data->SkinColors.CBtnShadow);
    }
    if (FScrollBar) {
        FScrollBar->SetSkinData(SkinData());
        AdjustScrollBar();
    }
    // A new skin can change the client area and so the room for rows, which decides whether the
    // bar is still needed.
    UpdateScrollBar();
    Invalidate();
}

// ---------------------------------------------------------------- painting

void TbsSkinOfficeListBox::CreateControlDefaultImage(TbsBitmap& B)
{
    CalcItemRects();
    TCanvas* c = B.GetCanvas();
    const RECT all{0, 0, GetWidth(), GetHeight()};
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(all);
    c->Brush()->SetColor(clWindow);
    c->FillRect(RECT{1, 1, all.right - 1, all.bottom - 1});
    const HDC dc = c->GetHandle();
    const int saved = SaveDC(dc);
    // Rows half out of view have rectangles that reach past it; the clip keeps them off the border
    // and the scroll bar.
    IntersectClipRect(dc, viewRect_.left, viewRect_.top, viewRect_.right, viewRect_.bottom);
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->GetItem(i)->InView) DrawDefaultItem(c, i);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::CreateControlSkinImage(TbsBitmap& B)
{
    // The base draws the skin's frame first, and the rows then go on top of it, clipped to the
    // view.
    TbsSkinCustomControl::CreateControlSkinImage(B);
    CalcItemRects();
    const HDC dc = B.GetCanvas()->GetHandle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, viewRect_.left, viewRect_.top, viewRect_.right, viewRect_.bottom);
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->GetItem(i)->InView) DrawSkinItem(B, i);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::DrawDefaultItem(TCanvas* C, int I)
{
    const auto* item = items_->GetItem(I);
    const RECT ir = item->ItemRect;
    TColor text, back;
    // A header's colours win over the active mark, and the active mark over the disabled grey.
    if (item->Header()) {
        text = clBtnHighlight;
        back = clBtnShadow;
    } else if (item->Active) {
        text = clHighlightText;
        back = clHighlight;
    } else {
        text = item->Enabled() ? clWindowText : clGray;
        back = clWindow;
    }
    C->Font()->Assign(*DefaultFont());
    C->Font()->SetColor(text);
    C->Brush()->SetStyle(TBrushStyle::bsSolid);
    C->Brush()->SetColor(back);
    C->FillRect(ir);
    RealizeCanvasFont(C);
    const HDC dc = C->GetHandle();
    RECT r{ir.left + 2, ir.top + 2, ir.right - 2, ir.bottom - 2};
    if (item->Header()) {
        DrawTextIn(dc, item->Caption(), r,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (headerLeftAlignment_ ? DT_LEFT : DT_CENTER), text);
        return;
    }
    // The handler replaces only the title, image and caption. The line, the check mark and the
    // focus frame below are still drawn.
    if (OnDrawItem) {
        OnDrawItem(C, I, ir);
    } else {
        if (showCheckBoxes_) r.left += 14;
        if (!item->Title().empty() && showItemTitles_) {
            C->Font()->SetStyle(TFontStyles(C->Font()->GetStyle() | fsBold));
            RealizeCanvasFont(C);
            const int th = C->TextHeight("Wg");
            DrawTextIn(dc, item->Title(), RECT{r.left, r.top, r.right, r.top + th}, DT_SINGLELINE | DT_NOPREFIX, text);
            // The bold style was for the title alone; the plain font is restored before the
            // caption is drawn.
            C->Font()->Assign(*DefaultFont());
            C->Font()->SetColor(text);
            RealizeCanvasFont(C);
            r.top += th;
        }
        // An index outside the image list simply means a row without an image, and its caption is
        // wrapped instead.
        if (Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count()) {
            const ImageListRef images(Images);
            SetTextColor(dc, ColorToRGB(text));
            DrawImageAndTextLeft(dc, r, 0, 0, false, item->Enabled(), false, &images, item->ImageIndex(),
                                 item->Caption(), blGlyphLeft, 2);
        } else {
            RECT cr = r;
            if (showItemTitles_) cr.left += 10;
            WrappedCaption(dc, item->Caption(), cr, text);
        }
    }
    if (showLines_) DrawHLine(dc, ir.left, ir.right, ir.bottom - 1, clBtnFace);
    if (showCheckBoxes_ && item->Checked())
        DrawCheckMark(dc, ir.left + 2 + 2, (ir.top + ir.bottom) / 2 - 5, ColorToRGB(text));
    if (item->Active && Focused()) {
        C->Brush()->SetColor(back);
        C->DrawFocusRect(ir);
    }
}

// The skin's font is used only if UseSkinFont allows it and an element is given. The charset is
// set in both cases.
void TbsSkinOfficeListBox::SelectItemFont(TCanvas* C, const TbsDataSkinListBox* D)
{
    TFont* f = C->Font();
    if (D && UseSkinFont) {
        f->SetName(D->FontName);
        f->SetHeight(D->FontHeight);
        f->SetStyle(D->FontStyle);
    } else {
        f->Assign(*DefaultFont());
    }
    f->SetCharset(SkinCharset(SkinData(), *DefaultFont()));
}

void TbsSkinOfficeListBox::DrawHeaderItem(TbsBitmap& B, int I)
{
    TbsSkinData* data = SkinData();
    const auto* d = FindSkinElement<TbsDataSkinLabelControl>(data, HeaderSkinDataName);
    // A skin without the named header element uses its plain label. If that is missing as well,
    // the header row is left undrawn.
    if (!d) d = FindSkinElement<TbsDataSkinLabelControl>(data, "label");
    if (!d) return;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    const auto* item = items_->GetItem(I);
    const RECT ir = item->ItemRect;
    const int w = RectWidth(ir), h = RectHeight(ir);
    if (w <= 0 || h <= 0) return;
    // The header is put together in a bitmap of its own, so text and frame use coordinates from 0,
    // and then copied to the row's place.
    TbsBitmap cell;
    cell.SetSize(w, h);
    if (pic && pic->Handle()) {
        TbsBitmapDC src(pic->Handle());
        BuildStretchedFrameImage(cell, src, d->SkinRect, true, d->ClientRect);
    }
    TCanvas* c = cell.GetCanvas();
    c->Font()->SetName(d->FontName);
    c->Font()->SetHeight(d->FontHeight);
    c->Font()->SetStyle(d->FontStyle);
    c->Font()->SetCharset(SkinCharset(data, *DefaultFont()));
    RealizeCanvasFont(c);
    RECT tr{1, 1, w - 1, h - 1};
    if (headerLeftAlignment_) tr.left = d->ClientRect.left;
    DrawTextIn(c->GetHandle(), item->Caption(), tr,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (headerLeftAlignment_ ? DT_LEFT : DT_CENTER), d->FontColor);
    cell.DrawToDC(B.GetCanvas()->GetHandle(), ir.left, ir.top);
}

void TbsSkinOfficeListBox::DrawSkinItem(TbsBitmap& B, int I)
{
    const auto* item = items_->GetItem(I);
    if (item->Header()) {
        DrawHeaderItem(B, I);
        return;
    }
    TbsSkinData* data = SkinData();
    const auto* d = FindSkinElement<TbsDataSkinListBox>(data, ItemSkinDataName);
    if (!d) return;
    const TbsDataSkinCheckListBox* check =
        showCheckBoxes_ ? FindSkinElement<TbsDataSkinCheckListBox>(data, "checklistbox") : nullptr;
    // With check boxes on, the check list element takes over completely: the fonts, colours and
    // row frames come from it as well.
    if (check) d = check;
    // When both colours are 0, disabled text would look the same as enabled text, so grey is used
    // instead.
    if (d->FontColor == 0 && disabledFontColor_ == 0) disabledFontColor_ = clGray;
    const TbsSkinPicture* pic = data->GetActivePicture(d->PictureIndex);
    const RECT ir = item->ItemRect;
    const int w = RectWidth(ir), h = RectHeight(ir);
    if (w <= 0 || h <= 0) return;
    const HDC dc = B.GetCanvas()->GetHandle();

    // The active row is built in a cell of its own, so OnDrawItem gets a rectangle starting at 0,
    // 0 here. This branch returns before the separator line is drawn.
    if (item->Active && item->Enabled()) {
        const bool focused = Focused();
        TbsBitmap cell;
        cell.SetSize(w, h);
        if (pic && pic->Handle()) {
            TbsBitmapDC src(pic->Handle());
            BuildStretchedFrameImage(cell, src, focused ? d->FocusItemRect : d->ActiveItemRect, true, d->ItemTextRect);
        }
        const RECT cr{0, 0, w, h};
        if (OnDrawItem) {
            SelectItemFont(cell.GetCanvas(), d);
            cell.GetCanvas()->Font()->SetColor(focused ? TColor(d->FocusFontColor) : TColor(d->ActiveFontColor));
            OnDrawItem(cell.GetCanvas(), I, cr);
        } else {
            DrawSkinContent(cell, I, cr, focused ? TColor(d->FocusFontColor) : TColor(d->ActiveFontColor), *d, check);
        }
        cell.DrawToDC(dc, ir.left, ir.top);
        return;
    }

    const int saved = SaveDC(dc);
    // Other rows draw straight into the list's bitmap, so the clip stops long wrapped text from
    // running into the next row.
    IntersectClipRect(dc, ir.left, ir.top, ir.right, ir.bottom);
    if (OnDrawItem) {
        SelectItemFont(B.GetCanvas(), d);
        B.GetCanvas()->Font()->SetColor(item->Enabled() ? TColor(d->FontColor) : disabledFontColor_);
        // Here the handler works in the list's coordinates, gets the row less 2 pixels on each
        // side, and draws without a skin frame behind it.
        OnDrawItem(B.GetCanvas(), I, RECT{ir.left + 2, ir.top + 2, ir.right - 2, ir.bottom - 2});
    } else {
        if (pic && pic->Handle()) {
            TbsBitmap cell;
            cell.SetSize(w, h);
            TbsBitmapDC src(pic->Handle());
            BuildStretchedFrameImage(cell, src, d->ItemRect, true, d->ItemTextRect);
            cell.DrawToDC(dc, ir.left, ir.top);
        }
        DrawSkinContent(B, I, ir, item->Enabled() ? TColor(d->FontColor) : disabledFontColor_, *d, check);
    }
    if (showLines_) DrawHLine(dc, ir.left, ir.right, ir.bottom - 1, data->SkinColors.CBtnShadow);
    RestoreDC(dc, saved);
}

void TbsSkinOfficeListBox::DrawSkinContent(TbsBitmap& Dest, int I, const RECT& R, TColor FontColor,
                                           const TbsDataSkinListBox& D, const TbsDataSkinCheckListBox* Check)
{
    const auto* item = items_->GetItem(I);
    TCanvas* c = Dest.GetCanvas();
    const HDC dc = c->GetHandle();
    int left = R.left;
    if (showCheckBoxes_) {
        const TbsSkinPicture* cp = Check ? SkinData()->GetActivePicture(Check->PictureIndex) : nullptr;
        if (Check && cp) {
            const RECT src = item->Checked() ? Check->CheckImageRect : Check->UncheckImageRect;
            // Centres the box in the row: for a row from 0 to 30 and an image 13 high, the top is
            // (0 + 30 - 13) / 2 = 8.
            DrawPictureAreaKeyed(Dest, R.left, (R.top + R.bottom - RectHeight(src)) / 2, *cp, src);
            // The same width that CalcItemRects computes for the check area; change both together,
            // or clicks will miss the box.
            left += RectWidth(Check->CheckImageRect) + 5;
        } else {
            if (item->Checked())
                DrawCheckMark(dc, R.left + 2, (R.top + R.bottom) / 2 - 5,
                              ColorToRGB(item->Active ? TColor(D.ActiveFontColor)
                                                      : TColor(SkinData()->SkinColors.CWindowText)));
            left += 14;
        }
    }
    SelectItemFont(c, &D);
    // A titled row has a fixed layout from its top: with a title 16 high, it spans 12 to 28 and
    // the caption starts at 32. The image, if there is one, moves both texts right by its width
    // plus 5.
    if (!item->Title().empty() && showItemTitles_) {
        int x = left + 10;
        if (Images && item->ImageIndex() >= 0 && item->ImageIndex() < Images->Count()) {
            const ImageListRef images(Images);
            DrawImageAndTextLeft(dc, RECT{x, R.top, R.right, R.bottom}, 0, 0, false, item->Enabled(), false, &images,
                                 item->ImageIndex(), "", blGlyphLeft, 10);
            x += Images->GetWidth() + 5;
        }
        c->Font()->SetStyle(TFontStyles(c->Font()->GetStyle() | fsBold));
        RealizeCanvasFont(c);
        const int th = c->TextHeight("Wg");
        const int titleTop = R.top + 12;
        DrawTextIn(dc, item->Title(), RECT{x, titleTop, R.right, titleTop + th}, DT_SINGLELINE | DT_NOPREFIX, FontColor);
        // Takes the bold off again, so that the caption is drawn in the element's normal style.
        c->Font()->SetStyle(TFontStyles(c->Font()->GetStyle() & ~fsBold));
        RealizeCanvasFont(c);
        const int captionTop = titleTop + th + 4;
        DrawTextIn(dc, item->Caption(), RECT{x, captionTop, R.right, R.bottom}, DT_SINGLELINE | DT_NOPREFIX,
               TColor(0x999999));
        return;
    }
    RealizeCanvasFont(c);
    RECT cr{left, R.top, R.right, R.bottom};
    // A row without a title keeps the indent of 10 that titled rows have, so the texts line up.
    if (showItemTitles_) cr.left += 10;
    WrappedCaption(dc, item->Caption(), cr, FontColor);
}
