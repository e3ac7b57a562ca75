#pragma once
// TbsSkinPasswordEdit: a self-drawn password box. It keeps its own CP936
// text, caret, selection and horizontal scroll and shows every byte as one
// fixed cell holding a glyph (a rounded square, a square or a triangle), so
// neither the characters nor their widths are ever shown. There is no copy,
// cut, undo or context menu: the password never reaches the clipboard.
//
// Positions count bytes; a double-byte character takes two cells. Unlike a
// plain byte editor, the caret and the selection never stand inside a
// double-byte character: moves, clicks, Backspace and Delete work on whole
// characters, and a double-byte character typed through an input method
// (two character messages) is inserted as one, so no half character can
// enter or leave the text.
//
// Selection: a reference position and a signed length; a positive length
// runs right from the reference, a negative one ends at it.
//
// The layer has no system caret: the box draws its caret itself, a bar in
// the glyph colour at the insertion point while it has the focus.

#include "skin/controls/bsSkinCustomControl.h"
#include "platform/components/CustomEdit.h" // TEditCharCase

enum class TbsPasswordKind { pkRoundRect, pkRect, pkTriangle };

class TbsSkinPasswordEdit : public TbsSkinCustomControl {
public:
    explicit TbsSkinPasswordEdit(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinPasswordEdit"; }

    TColor GetDefaultColor() const { return defaultColor_; }
    void SetDefaultColor(TColor value);
    bool GetAutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    TEditCharCase GetCharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    bool GetHideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = value; }
    bool ReadOnly = false;
    TbsPasswordKind GetPasswordKind() const { return passwordKind_; }
    void SetPasswordKind(TbsPasswordKind value);
    TAlignment GetTextAlignment() const { return textAlignment_; }
    void SetTextAlignment(TAlignment value);
    TNotifyEvent OnChange;

    // Caret and selection.
    int CursorPos() const { return cursor_; }
    void SetCursorPos(int pos);
    int SelStart() const;
    int SelLength() const { return selLength_ < 0 ? -selLength_ : selLength_; }
    int SelectionReference() const { return selRef_; }
    int SelectionLength() const { return selLength_; }
    std::string SelText() const;
    void SetSelectionStart(int pos);
    void SetSelectionLength(int length);
    void SelectAll();
    int FirstVisible() const { return firstVisible_; }

    // Editing.
    void InsertText(const std::string& s);
    void InsertChar(char ch);
    void DeleteSelection();
    void PasteFromClipboard();
    void SelectWord();
    int NextWordPos(int pos) const;
    int PrevWordPos(int pos) const;

    // Geometry.
    virtual void GetTextRect(win::RECT& r);
    virtual void GetSelectionRect(win::RECT& r);
    int GlyphCellWidth();
    int PosToX(int pos);
    int XToPos(int x);

    void GetSkinData() override;
    void CalcSize(int& w, int& h) override;
    void CreateControlDefaultImage(TbsBitmap& b) override;
    void CreateControlSkinImage(TbsBitmap& b) override;
    void Dispatch(TMessage& message) override;

protected:
    std::string GetTextBuf() override { return text_; }
    void SetTextBuf(const std::string& value) override;
    virtual void Change();
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    bool Focused_();
    void ScrollToCursor();
    int Snap(int pos) const;
    int PrevChar(int pos) const;
    int NextChar(int pos) const;
    void DrawContent(TbsBitmap& b);
    void DrawGlyph(TCanvas* c, const win::RECT& cell, bool selected);
    TColor GlyphColor();

    TColor defaultColor_ = clWindow;
    bool mouseIn_ = false;
    std::string text_;
    bool selecting_ = false;
    int cursor_ = 0;
    int selRef_ = 0;
    int selLength_ = 0;
    int firstVisible_ = 1;
    bool autoSelect_ = true;
    TEditCharCase charCase_ = TEditCharCase::ecNormal;
    bool hideSelection_ = true;
    int maxLength_ = 0;
    TbsPasswordKind passwordKind_ = TbsPasswordKind::pkRoundRect;
    TAlignment textAlignment_ = taLeftJustify;
    int pendingLead_ = -1;
    // The skin copy.
    int leftFrame_ = 0, rightFrame_ = 0;
    win::RECT activeSkinRect_{};
    TColor fontColor_ = 0, activeFontColor_ = 0, disabledFontColor_ = 0;
};
