#pragma once
// TbsCustomEdit: the single-line editor under every skinned edit. It is the
// layer's native EDIT window made borderless and multi-line (so that a
// formatting rectangle can be set), with
//  - a transparent mode: the text is drawn over whatever lies behind the
//    control, and every change repaints the parent's area first;
//  - Enter and Esc handed to the form (CM_DIALOGKEY), never into the text;
//  - a read-only guard of its own: the window itself is never read-only,
//    the guard swallows the character, Delete, cut, paste, clear and undo
//    messages, so caret moves, selection and copy keep working. Ctrl+C
//    arrives as character 3 and is swallowed with the other characters;
//    Ctrl+Insert and the menu's Copy copy;
//  - an edit menu built fresh on every right click (or the menu key).
//
// Decisions of our own:
//  - the window is multi-line, so a paste would keep line breaks; the edit
//    pastes the clipboard text up to its first line break, as a one-line
//    edit does;
//  - Ctrl+Enter (character 10) is dropped like Enter, never a line break.
//
// TbsSkinNumEdit filters keys for numbers and turns Up, Down and the wheel
// into step events.

#include "platform/components/CustomEdit.h"
#include "skin/boxes/bsEditCore.h"
#include "skin/menus/bsSkinMenus.h" // TbsSkinPopupMenu, BSM_SKINMENUCOMMANDDONE
#include "skin/data/bsSkinData.h"

#include <functional>
#include <string>

class TMenuItem;

using TbsCancelModeEvent = std::function<void(TObject* Sender, TControl* Taker)>;

class TbsResourceStrData;

// The edit menu of an edit or memo: Undo, Cut, Copy, Paste, Delete and
// Select All, a skinned popup menu owned by the edit. Captions come from the
// skin strings ("EDIT_UNDO" ...) when given, else the built-in texts. The
// commands call the edit's own operations (so its read-only guard sees them)
// and then post BSM_SKINMENUCOMMANDDONE to it, which frees the menu.
// Where no skinned form can show it, the menu opens as the framework's plain
// popup menu, so an edit always has its context menu.
struct TbsEditMenuState {
    bool readOnly = false;
    bool selection = false;
    bool selectAll = true;
};
TbsSkinPopupMenu* BuildEditMenu(TCustomEdit* edit, const TbsEditMenuState& state, const TbsResourceStrData* strings);
void ShowEditMenu(TbsSkinPopupMenu* menu, TControl* edit, int x, int y);
// The skin strings of the form that shows control's menus, or nil.
const TbsResourceStrData* FormSkinStrings(TControl* control);
// Where WM_CONTEXTMENU opens the menu: the message's screen point, or the
// control's centre for the menu key and Shift+F10 (a negative point).
win::POINT ContextMenuPoint(TControl* control, win::LPARAM lParam);
// The answer to the native window's colour query in transparent mode: text
// in the colour, no background.
void AnswerTransparentColour(TMessage& m, TColor text);

class TbsCustomEdit : public TCustomEdit {
public:
    explicit TbsCustomEdit(TComponent* owner);
    ~TbsCustomEdit() override;
    const char* ClassName() const override { return "TbsCustomEdit"; }

    bool GetTransparent() const { return transparent_; }
    void SetTransparent(bool value);
    // The guard of the class; the window stays writable.
    bool GetReadOnly() const { return core_.ReadOnly; }
    void SetReadOnly(bool value) { core_.ReadOnly = value; }
    bool AutoSelect = true;
    // The control's own context menu; the edit menu is built only without one.
    TPopupMenu* PopupMenu = nullptr;
    // After a CM_CANCELMODE, with the control that took the mouse.
    TbsCancelModeEvent OnCancelMode;

    // The menu of the last right click (nil once a command ran).
    TbsSkinPopupMenu* EditMenu() const { return core_.Menu(); }
    // Builds the edit menu (Undo, Cut, Copy, Paste, Delete, Select All).
    void CreateEditMenu();
    void Invalidate() override;
    void Dispatch(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void Change() override;
    // Shows the edit menu at a screen point.
    virtual void PopupEditMenu(int x, int y);
    bool TransparentNow() const { return transparent_ && !(ComponentState() & csDesigning); }
    void RepaintIfTransparent()
    {
        if (transparent_) Invalidate();
    }
    // The family's shared behaviour (guard, menu, paint routing).
    TbsEditCore& EditCore() { return core_; }

private:
    void WMChar(TMessage& m);
    void WMPaste(TMessage& m);

    bool transparent_ = false;
    bool leftButton_ = false;
    TbsEditCore core_{*this};
};

class TbsSkinNumEdit : public TbsCustomEdit {
public:
    explicit TbsSkinNumEdit(TComponent* owner);
    const char* ClassName() const override { return "TbsSkinNumEdit"; }

    TNotifyEvent OnUpKey;   // Up, or the wheel turned towards the user
    TNotifyEvent OnDownKey; // Down, or the wheel turned away
    bool EditorEnabled = true;
    bool Float = false;

    bool IsValidChar(char key);
    void Dispatch(TMessage& message) override;

protected:
    void KeyDown(win::WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
};

// The decimal separator of the locale (fixed in this build).
char DecimalSeparator();
