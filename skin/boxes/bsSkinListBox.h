#pragma once
// The skinned list box: a container (TbsSkinCustomListBox) that draws its
// frame, an optional caption bar with up, down and check buttons from the
// skin element "listbox", and hosts an inner owner-drawn list (TbsListBox)
// whose every row it paints itself. The list window's own scroll bars are
// never shown (its non-client area is swallowed); their ranges are read and
// mirrored into skinned scroll bars that the container creates when they
// are needed and frees when they are not.
//
// Item painting has three looks: plain system colours (unskinned), skinned
// rows stretched to the list's fixed item height, and skinned rows at the
// skin's own item height (UseSkinItemHeight). Caption buttons: a press on
// up or down without a handler moves ItemIndex and repeats (500 ms, then
// every 100 ms) while held; a handler, when assigned, runs on release
// instead.

#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "platform/components/ListBox.h"
#include "platform/components/Strings.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/controls/bsSkinScrollBar.h"

#include <array>
#include <functional>
#include <memory>

class TbsSkinCustomListBox;

using TbsDrawSkinItemEvent = std::function<void(TCanvas* Cnvs, int Index, int ItemWidth, int ItemHeight,
                                                const win::RECT& TxtRect, TOwnerDrawState State)>;

// The tab positions of TabWidths: the first ten lines, each a number when
// it holds digits only, else 0.
std::vector<int> TabPositions(const TStrings& tabWidths);
// Text with tab stops from TabWidths, vertically centred in rect, starting
// offset + 2 pixels in; on the DC with its font and colour chosen.
void DrawTabbedItemText(const std::string& text, const TStrings& tabWidths, int offset, const win::RECT& rect,
                        win::HDC dc);

// The inner list of the skinned list box.
class TbsListBox : public TListBox {
public:
    explicit TbsListBox(TComponent* owner);
    const char* ClassName() const override { return "TbsListBox"; }

    int HorzOffset = 0;
    TbsSkinCustomListBox* SkinListBox = nullptr;

    void WndProc(TMessage& m) override;
    void SetBounds(int left, int top, int width, int height) override;
    // Draws one row in the container's look (nothing outside the list).
    void DrawSkinItem(win::HDC dc, int index, const win::RECT& rect, TOwnerDrawState state);
    // The empty-list background over r.
    void PaintBGWH(win::HDC dc, const win::RECT& r);
    void PaintWindow(win::HDC dc) override;
    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyUp(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DrawItem(int index, const win::RECT& rect, TOwnerDrawState state) override;

private:
    void DefaultDraw(win::HDC dc, int index, const win::RECT& rect, TOwnerDrawState state);
    void SkinDraw(win::HDC dc, int index, const win::RECT& rect, TOwnerDrawState state);
    void SkinDraw2(win::HDC dc, int index, const win::RECT& rect, TOwnerDrawState state);
    void DrawContent(TbsBitmap& b, int index, int itemHeight, const win::RECT& textRect, TOwnerDrawState state);
};

struct TbsListBoxCaptionButton {
    win::RECT R{};
    bool MouseIn = false;
    bool Down = false;
};

class TbsSkinCustomListBox : public TbsSkinCustomControl {
public:
    explicit TbsSkinCustomListBox(TComponent* owner);
    ~TbsSkinCustomListBox() override;
    const char* ClassName() const override { return "TbsSkinCustomListBox"; }

    bool GetShowCaptionButtons() const { return showCaptionButtons_; }
    void SetShowCaptionButtons(bool value);
    TStrings* TabWidths() { return tabWidths_.get(); }
    void SetTabWidths(const TStrings& value);
    bool UseSkinItemHeight = true;
    bool GetHorizontalExtent() const { return horizontalExtent_; }
    void SetHorizontalExtent(bool value);
    int GetRowCount() const { return rowCount_; }
    void SetRowCount(int value);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap& value);
    int GetNumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int value);
    TImageList* GetImages() const { return images_; }
    void SetImages(TImageList* value);
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    bool GetCaptionMode() const { return captionMode_; }
    void SetCaptionMode(bool value);
    int GetDefaultCaptionHeight() const { return defaultCaptionHeight_; }
    void SetDefaultCaptionHeight(int value);
    TFont* DefaultCaptionFont() { return defaultCaptionFont_.get(); }
    void SetDefaultCaptionFont(const TFont& value) { defaultCaptionFont_->Assign(value); }
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    int GetDefaultItemHeight() const { return defaultItemHeight_; }
    void SetDefaultItemHeight(int value);
    TStrings* Items() { return ListBox->Items(); }
    void SetItems(const TStrings& value);
    int GetItemIndex() { return ListBox->GetItemIndex(); }
    void SetItemIndex(int value) { ListBox->SetItemIndex(value); }
    bool GetSorted() const { return ListBox->GetSorted(); }
    void SetSorted(bool value);
    bool GetMultiSelect() const { return ListBox->GetMultiSelect(); }
    void SetMultiSelect(bool value) { ListBox->SetMultiSelect(value); }
    TFont* ListBoxFont() { return ListBox->Font(); }

    int ItemAtPos(win::POINT pos, bool existing) { return ListBox->ItemAtPos(pos, existing); }
    void SetTopIndex(int index) { ListBox->SetTopIndex(index); }
    int GetTopIndex() { return ListBox->GetTopIndex(); }
    void UpdateScrollBars();
    int CalcHeightForRows(int rows);
    void UpdateLayout();

    TNotifyEvent OnUpButtonClick, OnDownButtonClick, OnCheckButtonClick;
    TbsDrawSkinItemEvent OnDrawItem;
    TNotifyEvent OnListBoxClick, OnListBoxDblClick;
    TMouseEvent OnListBoxMouseDown, OnListBoxMouseUp;
    TMouseMoveEvent OnListBoxMouseMove;
    TKeyEvent OnListBoxKeyDown, OnListBoxKeyUp;
    TKeyPressEvent OnListBoxKeyPress;

    // Layout and caption state.
    win::RECT ContentRect{}, ListBoxRect{}, CaptionTextRect{};
    std::array<TbsListBoxCaptionButton, 3> Buttons{};
    int OldActiveButton = -1, ActiveButton = -1, DownButton = -1;
    int RepeatDirection = 0;
    bool FirstRepeat = false;
    bool InChangeSkinData = false;
    TbsSkinScrollBar* VScrollBar = nullptr;
    TbsSkinScrollBar* HScrollBar = nullptr;
    TbsListBox* ListBox = nullptr;

    // Copies of the "listbox" element.
    std::string FontName = "Arial";
    int FontHeight = 14;
    TFontStyles FontStyle{};
    win::RECT SItemRect{}, ActiveItemRect{}, FocusItemRect{};
    int ItemLeftOffset = 0, ItemRightOffset = 0;
    win::RECT ItemTextRect{};
    TColor FontColor = 0, ActiveFontColor = 0, FocusFontColor = 0;
    win::RECT CaptionRect{};
    std::string CaptionFontName = "Arial";
    int CaptionFontHeight = 14;
    TFontStyles CaptionFontStyle{};
    TColor CaptionFontColor = 0;
    win::RECT UpButtonRect{}, ActiveUpButtonRect{}, DownUpButtonRect{}, DownButtonRect{}, ActiveDownButtonRect{},
        DownDownButtonRect{}, CheckButtonRect{}, ActiveCheckButtonRect{}, DownCheckButtonRect{};
    std::string VScrollBarName = "vscrollbar", HScrollBarName = "hscrollbar", BothScrollBarName = "bothhscrollbar";
    bool ShowFocus = false;
    win::RECT ButtonsArea{}, DisabledButtonsRect{};

    // The virtual hooks of the inner list, in order.
    virtual int GetItemWidth(int index, TCanvas* cnvs);
    virtual void ListBoxMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void ListBoxMouseMove(TShiftState shift, int x, int y);
    virtual void ListBoxMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void ListBoxClick();
    virtual void ListBoxDblClick();
    virtual void ListBoxKeyDown(win::WORD& key, TShiftState shift);
    virtual void ListBoxKeyUp(win::WORD& key, TShiftState shift);
    virtual void ListBoxKeyPress(char& key);
    virtual void ListBoxEnter() {}
    virtual void ListBoxExit() {}
    virtual void ListBoxWProc(TMessage& m, bool& handled);
    virtual void ListBoxCreateWnd() {}

    void GetSkinData() override;
    void ChangeSkinData() override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void DefaultFontChanged() override;
    void SetBounds(int left, int top, int width, int height) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Dispatch(TMessage& m) override;

    void DrawButton(win::HDC dc, int i);
    void TestActiveButton(int x, int y);

    bool Skinned() const { return SkinElementIndex != -1; }

protected:
    void CreateParams(TCreateParams& params) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TbsListBox;
    void ShowVScrollBar();
    void ShowHScrollBar();
    void HideVScrollBar();
    void HideHScrollBar();
    void VScrollBarChange();
    void HScrollBarChange();
    void CaptionFont(TFont& f);
    void DrawCaptionContent(win::HDC dc, const win::RECT& r, int y, int x0, bool skinned);
    TNotifyEvent& ButtonEvent(int i);
    void RedrawButton(int i);
    void StopRepeat();
    void RepeatTick();

    bool showCaptionButtons_ = true;
    std::unique_ptr<TStringList> tabWidths_;
    bool horizontalExtent_ = false;
    int rowCount_ = 0;
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    int spacing_ = 2;
    TImageList* images_ = nullptr;
    int imageIndex_ = -1;
    bool captionMode_ = false;
    int defaultCaptionHeight_ = 20;
    std::unique_ptr<TFont> defaultCaptionFont_;
    TAlignment alignment_ = taLeftJustify;
    int defaultItemHeight_ = 20;
    bool timerOn_ = false;
};

class TbsSkinListBox : public TbsSkinCustomListBox {
public:
    using TbsSkinCustomListBox::TbsSkinCustomListBox;
    const char* ClassName() const override { return "TbsSkinListBox"; }
};
