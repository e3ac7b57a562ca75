#pragma once
// The skinned combo box: one item of a string list shown in a text area
// beside a drop-down button, the whole list opening in a pop-up skinned
// list box below (or, near the bottom of the work area, above) the control.
// Fixed style paints the text area itself; edit style puts a single-line
// editor there whose typed text is completed from the list.
//
// Committed index: the index the list returns to when it closes without
// acceptance. Only SetItemIndex and DropDown write it; while the list is
// open the text area shows the committed item, afterwards the list's.
//
// Notifications: SetItemIndex fires OnClick and the Change hook but not
// OnChange (callers that select in code are not told of their own change);
// OnChange follows every change of Text the user makes: typing into the
// editor, an accepted drop-down, keys, wheel, type-ahead and completion.

#include "platform/components/CustomEdit.h"
#include "skin/boxes/bsSkinListBox.h"
#include "skin/windows/bsMDICancelModeTarget.h"

enum class TbsSkinCustomComboBoxStyle { bscbFixedStyle, bscbEditStyle };

class TbsSkinCustomComboBox;

// The drop-down: a pop-up tool window that never takes activation.
class TbsPopupListBox : public TbsSkinListBox {
public:
    explicit TbsPopupListBox(TComponent* owner);
    const char* ClassName() const override { return "TbsPopupListBox"; }

    bool Layered = false;
    uint8_t AppliedAlpha = 0;

    void ShowPopupListBox(win::POINT p);
    void HidePopupListBox();
    void Dispatch(TMessage& m) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TbsSkinCustomComboBox : public TbsSkinCustomControl, public IbsMDICancelModeTarget {
public:
    explicit TbsSkinCustomComboBox(TComponent* owner);
    ~TbsSkinCustomComboBox() override;
    const char* ClassName() const override { return "TbsSkinCustomComboBox"; }

    // ---- properties ----
    TbsSkinCustomComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TbsSkinCustomComboBoxStyle value);
    TStrings* Items() { return PopupListBox->Items(); }
    void SetItems(const TStrings& value) { PopupListBox->Items()->Assign(value); }
    int GetItemIndex() { return PopupListBox->GetItemIndex(); }
    void SetItemIndex(int value);
    int GetDropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value);
    int ListBoxWidth = 0;
    bool AutoComplete = true;
    bool HideSelection = true;
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    TColor GetDefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor value);
    bool GetToolButtonStyle() const { return toolButtonStyle_; }
    void SetToolButtonStyle(bool value);
    bool UseSkinSize = true;
    bool AlphaBlend = false;
    bool AlphaBlendAnimation = false;
    uint8_t AlphaBlendValue = 0;
    TImageList* GetImages() const { return PopupListBox->GetImages(); }
    void SetImages(TImageList* value);
    int GetImageIndex() const { return PopupListBox->GetImageIndex(); }
    void SetImageIndex(int value);
    TStrings* TabWidths() { return PopupListBox->TabWidths(); }
    bool GetSorted() const { return PopupListBox->GetSorted(); }
    void SetSorted(bool value) { PopupListBox->SetSorted(value); }
    void SetListBoxCaption(const std::string& value) { PopupListBox->SetCaption(value); }
    void SetListBoxCaptionMode(bool value) { PopupListBox->SetCaptionMode(value); }
    void SetListBoxDefaultItemHeight(int value) { PopupListBox->SetDefaultItemHeight(value); }
    void SetOnListBoxDrawItem(TbsDrawSkinItemEvent value);
    TbsDrawSkinItemEvent OnComboBoxDrawItem;
    bool GetDroppedDown() const { return DroppedDown; }

    TNotifyEvent OnChange, OnClick, OnCloseUp, OnDropDown;

    // ---- operations ----
    void CloseUp(bool accept);
    virtual void EditWndProc(TMessage& m);
    virtual void CreateEditor();
    virtual void Change() {}
    virtual void DropDown();

    // Item moves (commit: through SetItemIndex; else only the highlight).
    void PageUpItem(bool commit);
    void PageDownItem(bool commit);
    void PriorItem(bool commit);
    void NextItem(bool commit);
    void EditPriorItem(bool commit);
    void EditNextItem(bool commit);
    void TypeAhead(char ch);
    void EditAutoComplete();
    void ListBoxHotTrack(TShiftState shift, int x, int y);
    void ListBoxWindowProc(TMessage& m);
    void TrackListBox();

    void UpdateComboLayout();
    void AdjustEditHeight();
    // The charset of the item text: the skin's resource strings', else the default font's.
    uint8_t TextCharset();
    TColor GetDisabledFontColor();

    // ---- state ----
    bool NumericEditor = false;
    bool DroppedDown = false;
    bool ListEntered = false;
    int ScrollDirection = 0;
    uint32_t LastKeyTime = 0;
    std::string SearchText;
    bool MouseIn = false;
    int CommittedIndex = 0;
    bool ListTracking = false;
    TWndMethod OldListBoxWndProc;
    TWndMethod OldEditWndProc;
    TbsPopupListBox* PopupListBox = nullptr;
    win::RECT TextRect{};
    TOwnerDrawState ItemState = 0;
    win::RECT DropButtonRect{};
    bool ButtonActive = false;
    bool ButtonDown = false;
    TCustomEdit* Editor = nullptr;
    bool EditChanging = false;

    // Copies of the "combobox" element.
    win::RECT ActiveSkinRect{};
    TColor ActiveFontColor = 0;
    win::RECT SItemRect{}, ActiveItemRect{}, FocusItemRect{};
    int ItemLeftOffset = 0, ItemRightOffset = 0;
    win::RECT ItemTextRect{};
    std::string FontName = "Arial";
    TFontStyles FontStyle{};
    int FontHeight = 14;
    TColor FontColor = 0, FocusFontColor = 0;
    win::RECT ButtonRect{}, ActiveButtonRect{}, DownButtonRect{}, UnEnabledButtonRect{};
    std::string ListBoxName;
    bool ItemStretchEffect = false, FocusItemStretchEffect = false;
    bool ShowFocus = false;

    bool Skinned() const { return SkinElementIndex != -1; }

    void GetSkinData() override;
    void ChangeSkinData() override;
    void DefaultFontChanged() override;
    void CalcSize(int& w, int& h) override;
    void SetControlRegion() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void Invalidate() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;

protected:
    // The kept picture holds while the shown item is the same; items edited
    // in place tell the control nothing, so each paint compares it.
    bool CachesPaint() const override { return !OnComboBoxDrawItem; }
    // The editor of the edit style (a skinned edit, numeric when NumericEditor).
    virtual TCustomEdit* NewEditor();
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool ActiveLook() const { return Skinned() && !IsNullRect(ActiveSkinRect); }
    int DisplayedIndex();
    // What the closed box shows: compared at each paint (see CachesPaint).
    std::string ShownItem();
    std::string shownPainted_;
    void SetTextQuiet(const std::string& text);
    // SetItemIndex for a choice the user made: Text changes with OnChange.
    void CommitByUser(int index);
    void EditChange();
    void CancelModeFrom(TControl* sender);
    void StartScrollTimer();
    void StopScrollTimer();
    void SetEditorFontColor(TColor c);
    int FindString(const std::string& s, int start);
    bool IsOwnPart(TControl* c);

    void DrawComboButton(TbsBitmap& b);
    void DrawSkinComboButton(TbsBitmap& b);
    void DrawDefaultItem(TbsBitmap& b);
    void DrawSkinItem(TbsBitmap& b);
    void DrawStretchedItem(TbsBitmap& b);
    void DrawToolButtonDefault(TbsBitmap& b);
    void DrawToolButtonSkin(TbsBitmap& b);
    void DrawItemContent(TbsBitmap& b, win::RECT txtRect, int width, int height, TCanvas* eventCanvas);
    void ItemFont(TFont& f);
    // The text of the displayed item on a skinned item strip.
    void DrawSkinItemText(TbsBitmap& tb, const win::RECT& txt, bool focused);

    TbsSkinCustomComboBoxStyle style_ = TbsSkinCustomComboBoxStyle::bscbFixedStyle;
    int dropDownCount_ = 8;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    TColor defaultColor_ = clWindow;
    bool toolButtonStyle_ = false;
    bool quietText_ = false;
    bool userCommit_ = false;
    bool scrollTimerOn_ = false;
};

class TbsSkinComboBox : public TbsSkinCustomComboBox {
public:
    using TbsSkinCustomComboBox::TbsSkinCustomComboBox;
    const char* ClassName() const override { return "TbsSkinComboBox"; }
};
