#pragma once
// TListView over the "SysListView32" window in report view, with its
// "SysHeader32" header: columns, items with sub-items, small images and
// selection. Columns and items live in the control (they exist before the
// window and survive RecreateWnd) and every change is mirrored into the
// window at once; an item's lParam in the window is its TListItem.
//
// Images: the small images (and in icon view the large ones) come from a
// TImageList, drawn by the control over each item's icon place after the
// window drew the item (the window keeps the place by an empty native list
// of the same size); a large picture is centred in the icon place, 2
// pixels below its top. The icon spacing is kept and given to every window.
//
// Check boxes (Checkboxes): each item's Checked, toggled by a press on its
// box or Space; state images (StateImages) by each item's StateIndex, drawn
// left of the small image; sub-item images by SubItemImage.
//
// Owner drawing: OnCustomDrawItem and OnAdvancedCustomDrawItem /
// OnAdvancedCustomDrawSubItem (stage cdPrePaint) run for every row painted,
// with Canvas() bound to the paint; DefaultDraw false leaves the row (or the
// cell) to the handler.
//
// Owner data (OwnerData): the list keeps no items, only their count
// (SetItemCount) and, in the window, each row's state. Item(i) hands out an
// item that OnData fills for row i, valid until a few more Item calls; what
// is set on it is not kept. Changes of the owner's rows show by
// SetItemCount or UpdateItems. A list of thousands costs nothing per row.
//
// Items of a list that keeps them know their place: inserting or deleting
// renumbers the items after it, so Index() is a look-up.
//
// Events: OnSelectItem for every selection change the window reports,
// OnColumnClick for a click on a header section, OnClick / OnDblClick for
// clicks on the rows. A column width dragged in the header is read back
// from the window.

#include "platform/components/Label.h" // TAlignment
#include "platform/components/Strings.h"
#include "platform/components/WinControl.h"

#include <memory>
#include <vector>

namespace win {
struct NMLVCUSTOMDRAW;
}
class TListView;
class TListItem;
class TCanvas;
using TCustomListViewSender = TListView;
class TListColumn;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVOwnerDataEvent = std::function<void(TObject* Sender, TListItem* Item)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
// cdsSelected, cdsFocused ...
using TCustomDrawState = unsigned;
constexpr TCustomDrawState cdsSelected = 0x01;
constexpr TCustomDrawState cdsFocused = 0x10;
enum class TCustomDrawStage { cdPrePaint, cdPostPaint };
using TLVCustomDrawItemEvent =
    std::function<void(TCustomListViewSender* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawItemEvent = std::function<void(TCustomListViewSender* Sender, TListItem* Item,
                                                          TCustomDrawState State, TCustomDrawStage Stage,
                                                          bool& DefaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    std::function<void(TCustomListViewSender* Sender, TListItem* Item, int SubItem, TCustomDrawState State,
                       TCustomDrawStage Stage, bool& DefaultDraw)>;

class TListColumn {
public:
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int GetWidth() const;
    void SetWidth(int width);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    int Index() const;

private:
    friend class TListView;
    explicit TListColumn(TListView* view) : view_(view) {}
    void Update();
    TListView* view_;
    std::string caption_;
    int width_ = 50;
    TAlignment alignment_ = TAlignment::taLeftJustify;
};

class TListItem {
public:
    ~TListItem();
    std::string GetCaption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Column 1 on; changes show at once.
    TStrings* SubItems() { return subItems_.get(); }
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    void* Data = nullptr;
    bool GetSelected() const;
    void SetSelected(bool on);
    bool GetFocused() const;
    void SetFocused(bool on);
    // Ticked, with the list's Checkboxes on.
    bool GetChecked() const;
    void SetChecked(bool on);
    // The state image (0 none; with check boxes 1 unchecked, 2 checked).
    int GetStateIndex() const;
    void SetStateIndex(int index);
    // The image of sub-item i (0 = the first sub-item), -1 none.
    int GetSubItemImage(int i) const;
    void SetSubItemImage(int i, int image);
    int Index() const;
    TListView* ListView() const { return view_; }
    win::RECT DisplayRect(int code) const; // win::LVIR_*
    // Scrolls the list until the item shows (partly is enough with APartialOK).
    void MakeVisible(bool APartialOK);
    void Delete();

private:
    friend class TListView;
    explicit TListItem(TListView* view);
    void SetState(win::UINT bit, bool on);
    void UpdateSubItems();
    TListView* view_;
    std::string caption_;
    std::unique_ptr<TStringList> subItems_;
    int imageIndex_ = -1;
    std::vector<int> subImages_;
    win::UINT state_ = 0; // kept while there is no window
    int index_ = 0;       // the item's place
};

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;
    const char* ClassName() const override { return "TListView"; }

    // ---- columns ----
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    TListColumn* Column(int index) const { return columns_.at(static_cast<size_t>(index)).get(); }
    TListColumn* AddColumn();
    void DeleteColumn(int index);

    // ---- items ----
    int ItemCount() const { return ownerData_ ? ownerCount_ : static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    bool GetOwnerData() const { return ownerData_; }
    // Drops the items kept so far.
    void SetOwnerData(bool on);
    // The owner's row count (owner data only).
    void SetItemCount(int count);
    // Rows first..last to be painted again.
    void UpdateItems(int first, int last);
    TListItem* AddItem() { return InsertItem(ItemCount()); }
    TListItem* InsertItem(int index);
    void DeleteItem(int index);
    void ClearItems();
    // The first selected item, or nullptr.
    TListItem* Selected() const;
    int SelCount() const;
    int GetItemIndex() const;
    void SetItemIndex(int index);
    TListItem* GetItemAt(int x, int y);
    int TopIndex();
    void Scroll(int dx, int dy);

    // ---- look ----
    TViewStyle GetViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    bool GetMultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);
    bool GetRowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    // True (the default): the selection shows only while the view has the focus.
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool on);
    bool GetGridLines() const { return gridLines_; }
    void SetGridLines(bool on);
    bool GetCheckboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool GetShowColumnHeaders() const { return showHeaders_; }
    void SetShowColumnHeaders(bool on);
    TImageList* GetSmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* images);
    TImageList* GetStateImages() const { return stateImages_; }
    void SetStateImages(TImageList* images);
    TImageList* GetLargeImages() const { return largeImages_; }
    void SetLargeImages(TImageList* images);
    // The icon view's cell size (LVM_SETICONSPACING); 0 = the window's default.
    void SetIconSpacing(int cx, int cy);
    // Icon view captions break over two lines (on by default).
    bool GetWrapText() const { return wrapText_; }
    void SetWrapText(bool on);
    // Bound to the paint while an owner-draw event runs.
    TCanvas* Canvas() const { return canvas_.get(); }
    // The header's window (made with the list view's).
    win::HWND HeaderHandle();

    TLVSelectItemEvent OnSelectItem;
    TLVOwnerDataEvent OnData;
    TLVColumnClickEvent OnColumnClick;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TListItem;
    friend class TListColumn;
    void CNNotify(TMessage& m);
    void InsertIntoWindow(int index);
    void SetImages(TImageList*& slot, TImageList* images);
    void UpdateImageRoom();
    void UpdateExStyle();
    win::LRESULT CustomDraw(const win::NMLVCUSTOMDRAW& cd);
    void DrawImagesOf(win::HDC dc, int index);
    void Renumber(int from);

    std::vector<std::unique_ptr<TListColumn>> columns_;
    std::vector<std::unique_ptr<TListItem>> items_;
    TViewStyle viewStyle_ = TViewStyle::vsReport;
    bool multiSelect_ = false;
    bool rowSelect_ = false;
    bool hideSelection_ = true;
    bool gridLines_ = false;
    bool showHeaders_ = true;
    bool checkboxes_ = false;
    TImageList* smallImages_ = nullptr;
    TImageList* stateImages_ = nullptr;
    TImageList* largeImages_ = nullptr;
    int iconSpacingX_ = 0, iconSpacingY_ = 0;
    bool wrapText_ = true;
    uintptr_t largeRoom_ = 0;
    uintptr_t imageRoom_ = 0; // a win::HIMAGELIST
    uintptr_t stateRoom_ = 0;
    std::unique_ptr<TCanvas> canvas_;
    bool clearing_ = false;
    bool ownerData_ = false;
    int ownerCount_ = 0;
    // The items handed out for owner data, used in turn.
    mutable std::unique_ptr<TListItem> scratch_[4];
    mutable unsigned nextScratch_ = 0;
};
