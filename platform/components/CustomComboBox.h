#pragma once
// TCustomComboBox: a text field with a drop-down list, made of the layer's
// own parts (there is no native combo box): an "EDIT" child for the text
// (Style csDropDown) or the selected item drawn by the control
// (csDropDownList), a button at the right, and while dropped down a
// "LISTBOX" popup window below the control.
//
// While dropped the control holds the mouse: moving over the list follows
// the pointer, a release on a row picks it and closes the list, a press
// anywhere else closes it unchanged, as does losing the focus. Keys: Up and
// Down pick the previous / next item (in the list while dropped), F4 or
// Alt+Down open or close the list, Enter picks the list's row and Esc
// closes it unchanged (both only while dropped; otherwise they go to the
// form). In csDropDownList a typed character picks the next item starting
// with it.
//
// OnSelect runs when the user picks an item, then OnChange; OnChange also
// runs when the user edits the text. Setting ItemIndex or Text runs
// neither. In csDropDown the edit is the tab stop (the combo box itself is
// not), so Tab and Shift+Tab pass through the control once.

#include "platform/components/CustomControl.h"
#include "platform/components/Strings.h"

#include <memory>

class TEdit;

enum class TComboBoxStyle { csDropDown, csDropDownList };

class TCustomComboBox : public TCustomControl {
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;
    const char* ClassName() const override { return "TCustomComboBox"; }

    TStrings* Items() { return items_.get(); }
    int GetItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    TComboBoxStyle GetStyle() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    bool GetDroppedDown() const { return popup_ != 0; }
    void SetDroppedDown(bool on);
    bool GetSorted() const;
    void SetSorted(bool on);
    int DropDownCount = 8;
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes);
    // The edit part (csDropDown), or nullptr.
    TEdit* EditControl() const { return edit_; }
    // The popup list's window while dropped down, else 0.
    win::HWND ListHandle() const { return popup_; }
    void SelectAll();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void Dispatch(TMessage& message) override;
    void SetFocus() override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void CreateWnd() override;
    void Paint() override;
    std::string GetTextBuf() override;
    void SetTextBuf(const std::string& text) override;
    virtual void Change();
    virtual void Select();

private:
    friend class TComboEdit;
    friend class TComboStrings;
    // Keys shared by the control and its edit; true when taken.
    bool ComboKey(win::WORD key, TShiftState shift);
    bool WantsKey(win::WORD key) const;
    void CharKey(char c);
    void PickByUser(int index);
    void Mouse(TMessage& m);
    void ItemsChanged();
    void PlaceEdit();
    win::RECT ButtonRect();
    int ListRowAt(win::POINT screen);

    std::unique_ptr<TStringList> items_;
    TEdit* edit_ = nullptr;
    TComboBoxStyle style_ = TComboBoxStyle::csDropDownList; // until the constructor makes the edit part
    int itemIndex_ = -1;
    int maxLength_ = 0;
    win::HWND popup_ = 0;
    bool settingText_ = false;
};
