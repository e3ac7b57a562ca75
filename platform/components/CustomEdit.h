#pragma once
// TCustomEdit: the framework side of the native "EDIT" window. Everything
// about editing (CP936 positions, the clipboard shortcuts, undo, the limit)
// is the window's; the control keeps its settings while there is no window
// and gives them to every window it makes, and turns EN_CHANGE into Change
// (OnChange) and the colour queries into its Color and Font colour.
//
// Positions (SelStart, SelLength) count CP936 bytes, as the window does.
// CutToClipboard, PasteFromClipboard ... send WM_CUT, WM_PASTE ... to the
// control's own WindowProc, so whoever replaced it sees them as the
// keyboard shortcuts would send them.

#include "platform/components/WinControl.h"

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum class TBorderStyle { bsNone, bsSingle };

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* owner);
    const char* ClassName() const override { return "TCustomEdit"; }

    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes); // 0: no limit
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    char GetPasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c); // '\0': none
    bool GetReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Left and right margins of the text inside the window, in pixels.
    void SetMargins(int left, int right);
    int GetLeftMargin() const { return leftMargin_; }
    int GetRightMargin() const { return rightMargin_; }
    bool GetModified();
    void SetModified(bool on);

    int GetSelStart();
    void SetSelStart(int pos);
    int GetSelLength();
    void SetSelLength(int length);
    std::string GetSelText();
    void SetSelText(const std::string& text);
    void SelectAll();
    void ClearSelection() { Perform(win::WM_CLEAR, 0, 0); }
    void CopyToClipboard() { Perform(win::WM_COPY, 0, 0); }
    void CutToClipboard() { Perform(win::WM_CUT, 0, 0); }
    void PasteFromClipboard() { Perform(win::WM_PASTE, 0, 0); }
    void Undo() { Perform(win::WM_UNDO, 0, 0); }
    bool CanUndo();
    void ClearUndo();
    void Clear() { SetText(""); }

    TNotifyEvent OnChange;

    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();

private:
    void ColorQuery(TMessage& m);
    int maxLength_ = 0;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    char passwordChar_ = 0;
    bool readOnly_ = false;
    TBorderStyle borderStyle_ = TBorderStyle::bsSingle;
    int leftMargin_ = 0;
    int rightMargin_ = 0;
    bool modified_ = false;
    int selStart_ = 0;
    int selLength_ = 0;
    bool creating_ = false;
};
