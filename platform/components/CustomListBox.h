#pragma once
// TCustomListBox over the native "LISTBOX" window. Items (strings with
// objects) live in the control, so they exist before the window and
// survive RecreateWnd; every change is mirrored into the window at once
// (the object also as the row's item data). Sorted lists place each added
// string by a case-insensitive comparison, after equal ones.
//
// ItemIndex is the selected row (the caret row with MultiSelect), -1 for
// none. OnClick runs when the user changes the selection (LBN_SELCHANGE),
// OnDblClick on a double click on a row. With Style lbOwnerDrawFixed every
// row is drawn by DrawItem (OnDrawItem, or the plain text on the selection
// colours) on Canvas, ItemHeight pixels high.

#include "platform/components/ControlCanvas.h"
#include "platform/components/Strings.h"
#include "platform/components/WinControl.h"

#include <memory>

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TOwnerDrawStateBits : unsigned { odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8, odFocused = 16 };
using TOwnerDrawState = unsigned;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, const win::RECT& Rect, TOwnerDrawState State)>;

class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    const char* ClassName() const override { return "TCustomListBox"; }

    TStrings* Items() { return items_.get(); }
    int GetItemIndex();
    void SetItemIndex(int index);
    int GetTopIndex();
    void SetTopIndex(int index);
    bool GetSelected(int index);
    void SetSelected(int index, bool on);
    int SelCount();
    void ClearSelection();
    void SelectAll();
    // The row at p (client coordinates); -1 when p is not on a row and
    // existing is true, else the nearest row.
    int ItemAtPos(win::POINT p, bool existing);
    win::RECT ItemRect(int index);
    void Clear() { items_->Clear(); }

    TListBoxStyle GetStyle() const { return style_; }
    void SetStyle(TListBoxStyle style);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    // With MultiSelect: Shift and Ctrl clicks (true) or every click toggling (false).
    bool GetExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool on);
    bool GetSorted() const { return sorted_; }
    void SetSorted(bool on);
    int GetItemHeight();
    void SetItemHeight(int height);
    TCanvas* Canvas() { return &canvas_; }

    TDrawItemEvent OnDrawItem;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void DrawItem(int index, const win::RECT& rect, TOwnerDrawState state);

private:
    friend class TListBoxStrings;
    void CNDrawItem(TMessage& m);
    std::unique_ptr<TStrings> items_;
    TControlCanvas canvas_{this};
    TListBoxStyle style_ = TListBoxStyle::lbStandard;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    int itemHeight_ = 16;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    std::vector<int> savedSel_;
};
