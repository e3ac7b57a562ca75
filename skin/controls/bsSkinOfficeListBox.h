#pragma once
// TbsSkinOfficeListBox: an owner-drawn list of header rows and items (bold
// title, grey caption, image, optional check box and separator line) with a
// vertical skinned scroll bar of its own that exists only while the rows are
// taller than the view. The layout (CalcItemRects) is recomputed at the top
// of every paint, hit test and scroll computation, so nothing acts on
// rectangles an earlier paint left behind.
//
// Selection: ItemIndex and the Active mark of the item always agree.
// Deleting the current item clears the selection; deleting an item before it
// moves ItemIndex down with it.

#include "platform/components/Collection.h"
#include "platform/components/ImageList.h"
#include "skin/controls/bsSkinCustomControl.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TbsSkinScrollBar;
class TbsDataSkinListBox;
class TbsDataSkinCheckListBox;

class TbsSkinOfficeListBox;

class TbsSkinOfficeItem : public TCollectionItem {
public:
    explicit TbsSkinOfficeItem(TCollection* ACollection);

    int ImageIndex() const { return imageIndex_; }
    const std::string& Title() const { return title_; }
    const std::string& Caption() const { return caption_; }
    intptr_t Data() const { return data_; }
    bool Enabled() const { return enabled_; }
    bool Header() const { return header_; }
    bool Checked() const { return checked_; }
    virtual void SetImageIndex(int AValue);
    virtual void SetTitle(const std::string& AValue);
    virtual void SetCaption(const std::string& AValue);
    virtual void SetData(intptr_t AValue) { data_ = AValue; }
    virtual void SetEnabled(bool AValue);
    virtual void SetHeader(bool AValue);
    virtual void SetChecked(bool AValue);
    // Copies the look and state of another item (not Data, not OnClick).
    void Assign(const TbsSkinOfficeItem& ASource);

    TNotifyEvent OnClick;
    win::RECT ItemRect{};
    bool InView = false;
    bool Active = false;

private:
    void Changed();
    int imageIndex_ = -1;
    std::string title_;
    std::string caption_;
    intptr_t data_ = 0;
    bool enabled_ = true;
    bool header_ = false;
    bool checked_ = false;
};

class TbsSkinOfficeItems : public TCollection {
public:
    explicit TbsSkinOfficeItems(TbsSkinOfficeListBox* AListBox);
    TbsSkinOfficeItem* GetItem(int AIndex) const;
    TbsSkinOfficeItem* Add();
    void Delete(int AIndex);
    TbsSkinOfficeListBox* ListBox() const { return listBox_; }

protected:
    void Update(TCollectionItem* AItem) override;

private:
    TbsSkinOfficeListBox* listBox_;
};

using TbsDrawSkinOfficeItemEvent = std::function<void(TCanvas* Cnvs, int Index, const win::RECT& TextRct)>;

class TbsSkinOfficeListBox : public TbsSkinCustomControl {
public:
    explicit TbsSkinOfficeListBox(TComponent* AOwner);
    ~TbsSkinOfficeListBox() override;
    const char* ClassName() const override { return "TbsSkinOfficeListBox"; }

    TbsSkinOfficeItems* Items() const { return items_.get(); }
    // Copies the items of another collection.
    void SetItems(const TbsSkinOfficeItems& AValue);
    TImageList* Images = nullptr;
    // Stores the list and hears of its removal (Images is cleared then).
    void SetImages(TImageList* AValue);
    int ItemHeight = 30;
    int HeaderHeight = 20;
    void SetItemHeight(int AValue);
    void SetHeaderHeight(int AValue);
    bool GetShowItemTitles() const { return showItemTitles_; }
    void SetShowItemTitles(bool AValue);
    bool GetShowCheckBoxes() const { return showCheckBoxes_; }
    void SetShowCheckBoxes(bool AValue);
    bool GetShowLines() const { return showLines_; }
    void SetShowLines(bool AValue);
    bool GetHeaderLeftAlignment() const { return headerLeftAlignment_; }
    void SetHeaderLeftAlignment(bool AValue);
    bool MouseMoveChangeIndex = false;
    std::string ItemSkinDataName = "listbox";
    std::string HeaderSkinDataName = "menuheader";
    TNotifyEvent OnItemClick;
    TNotifyEvent OnItemCheckClick;
    TbsDrawSkinOfficeItemEvent OnDrawItem;

    int GetItemIndex() const { return itemIndex_; }
    // Selects V (below 0: nothing), scrolls it into view and fires the
    // item's OnClick and OnItemClick. V at or past the count raises the
    // collection's index error and changes nothing.
    void SetItemIndex(int V);
    // As SetItemIndex, without events.
    void SelectIndex(int I);
    void SelectNext();
    void SelectPrevious();
    void PageUp();
    void PageDown();

    // The item whose rectangle holds (AX, AY) in client coordinates, -1 none.
    int ItemAtPos(int AX, int AY);
    void CalcItemRects();
    void ScrollIntoView(int I);
    void UpdateScrollBar();
    void SetTopOffset(int AValue);
    int TopOffset() const { return topOffset_; }
    // Min, Max, Page and Position the scroll bar gets.
    void GetScrollInfo(int& AMin, int& AMax, int& APage, int& APosition);
    // The rows' area in client coordinates (left of the scroll bar).
    const win::RECT& ViewRect() const { return viewRect_; }
    int CheckAreaWidth() const { return checkAreaWidth_; }
    // The own scroll bar; nil while the rows fit the view.
    TbsSkinScrollBar* ScrollBar() const { return FScrollBar; }
    TColor DisabledFontColor() const { return disabledFontColor_; }

    void ChangeSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& B) override;
    void CreateControlSkinImage(TbsBitmap& B) override;
    void WndProc(TMessage& M) override;
    void Dispatch(TMessage& M) override;

    // Called by the collection after any change.
    void ItemsChanged();
    // Keeps ItemIndex on the same item when the item at AIndex goes.
    void ItemDeleting(int AIndex);

protected:
    bool CachesPaint() const override { return true; }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Resize() override;
    void KeyDown(win::WORD& Key, TShiftState Shift) override;
    void KeyUp(win::WORD& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool Skinned() const { return SkinElementIndex != -1; }
    bool Selectable(int I) const;
    void PageWalk(int Step);
    void MarkActive(int I);
    void CreateScrollBar();
    void FreeScrollBar();
    void AdjustScrollBar();
    void ClampTopOffset();
    void ToggleChecked(int I);
    void DrawDefaultItem(TCanvas* C, int I);
    void DrawSkinItem(TbsBitmap& B, int I);
    void DrawHeaderItem(TbsBitmap& B, int I);
    void DrawSkinContent(TbsBitmap& Dest, int I, const win::RECT& R, TColor FontColor, const TbsDataSkinListBox& D,
                         const TbsDataSkinCheckListBox* Check);
    void SelectItemFont(TCanvas* C, const TbsDataSkinListBox* D);
    win::RECT BaseViewRect();

    std::unique_ptr<TbsSkinOfficeItems> items_;
    TbsSkinScrollBar* FScrollBar = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    win::RECT viewRect_{};
    int itemIndex_ = -1;
    int topOffset_ = 0;
    int contentBottom_ = 0;
    int lastInViewBottom_ = 0;
    int checkAreaWidth_ = 0;
    int lastIndex_ = -1;
    int FLastHeight = -1;
    TColor disabledFontColor_ = 0x808080;
    bool showItemTitles_ = true;
    bool showCheckBoxes_ = false;
    bool showLines_ = false;
    bool headerLeftAlignment_ = false;
    bool mouseDown_ = false;
    bool focusing_ = false;
};
