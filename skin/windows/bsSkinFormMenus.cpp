// Menu mode of the skinned form: while one of its skinned menus is open
// the application's messages pass a hook of the form first, which routes
// key presses to the deepest open level, swallows the mouse wheel and
// closes the menu on a press outside it. The hook is one of the
// application's chained hooks: it never replaces OnMessage, and it goes
// when the menu closes or the component is freed.

#include "platform/components/Application.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinAnimateObject.h"
#include "skin/menus/bsSkinHint.h"
#include "skin/windows/bsSkinStdButtonObject.h"
#include "skin/windows/bsSkinButtonObject.h"
#include "skin/windows/bsSkinCaptionObject.h"
#include "skin/data/bsResourceStrData.h"
#include "skin/controls/bsTrayIcon.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include <algorithm>

// Together with UnhookAppMessage this keeps at most one hook per form. menuHook_ is both the
// handle and the flag, and 0 means none is in place. SkinMenuOpen and EnterMenuMode may both ask
// for the hook in either order, and a second request returns at once, so a single UnhookAppMessage
// is enough to end it.
void TbsSkinForm::HookAppMessage()
{
    if (menuHook_) return;
    Application->HookMessages();
    menuHook_ = Application->AddMessageHook([this](win::MSG& msg) { return AppMessage(msg); });
}

void TbsSkinForm::UnhookAppMessage()
{
    if (!menuHook_) return;
    Application->RemoveMessageHook(menuHook_);
    menuHook_ = 0;
}

// A menu opened outside main-menu mode needs its own hook, while in main-menu mode EnterMenuMode
// has already installed it. A repeated call with a menu already open returns before the event, so
// OnSkinMenuOpen fires once per opening.
void TbsSkinForm::SkinMenuOpen()
{
    if (!mainMenuMode_) HookAppMessage();
    if (skinMenuIsOpen_) return;
    skinMenuIsOpen_ = true;
    if (OnSkinMenuOpen) OnSkinMenuOpen(this);
}

void TbsSkinForm::SkinMenuClose()
{
    menuGlowLayer_.Hide();
    // Remembered before the flag is cleared: OnSkinMenuClose must fire for a menu that was really
    // open, while the buttons, the hook and main-menu mode are cleaned up in either case.
    const bool wasOpen = skinMenuIsOpen_;
    skinMenuIsOpen_ = false;
    // The frame button that opened the menu stops looking pressed.
    for (auto& o : objects_)
        if (auto* c = dynamic_cast<TbsSkinCaptionObject*>(o.get()); c && c->MenuQuickButton >= 0)
            c->ReleaseMenuQuickButton();
    for (auto& o : objects_)
        if (auto* b = dynamic_cast<TbsSkinButtonObject*>(o.get()); b && b->MenuItem && b->Down) {
            b->SetDown(false);
            break;
        }
    for (auto& o : objects_)
        if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get()); a && a->MenuItem && a->MenuTracking) {
            a->MenuClosed();
            break;
        }
    // The hook goes before the events fire. A handler that shows a dialog pumps messages, and with
    // the hook still on AppMessage would swallow the keys meant for that dialog.
    UnhookAppMessage();
    if (wasOpen && OnSkinMenuClose) OnSkinMenuClose(this);
    if (mainMenuMode_) {
        // Cleared before the bar is reset and OnMainMenuExit runs, so both see a form that has
        // left the mode.
        mainMenuMode_ = false;
        if (mainMenuBar_) mainMenuBar_->ResetItems();
        if (OnMainMenuExit) OnMainMenuExit(this);
    }
}

// Puts the menu bar under keyboard control without opening a popup. The hook has to be installed
// here, because SkinMenuOpen skips it once mainMenuMode_ is set.
void TbsSkinForm::EnterMenuMode()
{
    if (mainMenuMode_) return;
    HookAppMessage();
    mainMenuMode_ = true;
    if (OnMainMenuEnter) OnMainMenuEnter(this);
}

void TbsSkinForm::LeaveMainMenuMode()
{
    // Cleared first, so that if closing the levels leads back to SkinMenuClose its main-menu
    // branch is skipped, and OnMainMenuExit fires once, from the end of this method.
    mainMenuMode_ = false;
    if (skinMenu_->MenuOpen) skinMenu_->CloseMenu();
    // Closing ends skin-menu mode as well (the bar is reset there).
    skinMenuIsOpen_ = false;
    if (mainMenuBar_) mainMenuBar_->ResetItems();
    UnhookAppMessage();
    if (OnMainMenuExit) OnMainMenuExit(this);
}

// Ends the popup but not the mode: mainMenuMode_ and the hook stay, so the keys go on steering the
// bar. The next Escape then finds no open level and ends in LeaveMainMenuMode.
void TbsSkinForm::CloseMainMenuPopup()
{
    skinMenuIsOpen_ = false;
    if (mainMenuBar_) mainMenuBar_->RestoreDownItem();
    if (OnSkinMenuClose) OnSkinMenuClose(this);
}

bool TbsSkinForm::MenuBarAccelerator(unsigned key)
{
    return mainMenuBar_ && mainMenuBar_->HandleAccel(key);
}

// Child windows of a level count as part of it, so a press on a control inside a popup does not
// close the menu. A level without a window is passed over before its handle is asked for.
static bool IsLevelWindow(TbsSkinMenu* engine, win::HWND h)
{
    for (TbsSkinPopupWindow* l : engine->Levels)
        if (l->HandleAllocated() && (l->Handle() == h || win::IsChild(l->Handle(), h))) return true;
    return false;
}

// The result tells the hook chain what to do: true swallows the message, false lets it go on to
// its window. Keys are swallowed after MenuKeyDown has had them, while mouse presses are passed on
// whether or not they closed the menu.
bool TbsSkinForm::AppMessage(win::MSG& msg)
{
    switch (msg.message) {
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
        // Alt with a letter in main-menu mode opens that item of the bar.
        if (msg.message == win::WM_SYSKEYDOWN && mainMenuMode_ && msg.wParam != win::VK_F4 &&
            MenuBarAccelerator(static_cast<unsigned>(msg.wParam)))
            return true;
        // Alt and F10 arrive as system keys themselves, so they are let through to MenuKeyDown as
        // plain keys; otherwise pressing Alt alone would close the menu here. Alt+F4 fails both
        // exclusions, closes the menu and still reaches the window.
        if (msg.message == win::WM_SYSKEYDOWN && msg.wParam != win::VK_MENU && msg.wParam != win::VK_F10) {
            // Alt with a key closes the menu and goes on (Alt+F4 and the like).
            if (skinMenu_->MenuOpen) skinMenu_->CloseMenu();
            else SkinMenuClose();
            return false;
        }
        MenuKeyDown(static_cast<win::WORD>(msg.wParam));
        return true;
    // The remaining parts of a keystroke and the wheel are held back as well, so the control that
    // has the focus behind the menu neither receives typing nor scrolls.
    case win::WM_CHAR:
    case win::WM_SYSCHAR:
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
    case win::WM_MOUSEWHEEL: return true;
    case win::WM_LBUTTONDOWN:
    case win::WM_RBUTTONDOWN:
    case win::WM_MBUTTONDOWN:
    case win::WM_NCLBUTTONDOWN:
    case win::WM_NCRBUTTONDOWN:
    case win::WM_NCMBUTTONDOWN:
        // A press anywhere but on the menu ends it; the press then does what
        // it does (as a click beside a menu does). The menu bar decides
        // itself what a press on it does to its open item.
        if (mainMenuBar_ && mainMenuBar_->HandleAllocated() && msg.hwnd == mainMenuBar_->Handle()) return false;
        // With no popup open, as in main-menu mode with just the bar active, there is nothing for
        // CloseMenu to close, so SkinMenuClose is called directly to end the mode and drop the
        // hook.
        if (!IsLevelWindow(skinMenu_, msg.hwnd)) {
            if (skinMenu_->MenuOpen) skinMenu_->CloseMenu();
            else SkinMenuClose();
        }
        return false;
    default: return false;
    }
}

// The steps are in order of priority, and the one that takes the key returns: a child's
// forwarding, the bar's accelerators, Escape on a bar without a popup, Left and Right along the
// bar, Enter or Down to open the active item, and last the deepest open level.
void TbsSkinForm::MenuKeyDown(win::WORD key)
{
    // A child's menus open through the main form's engine.
    if (form_->GetFormStyle() == TFormStyle::fsMDIChild && Application->MainForm &&
        Application->MainForm != form_) {
        TbsSkinForm* main = GetSkinForm(Application->MainForm);
        // Forwarded just while the main form has a menu or the mode active; otherwise the child
        // handles the key itself. The call cannot forward again, because there form_ is the main
        // form.
        if (main && (main->skinMenuIsOpen_ || main->mainMenuMode_ || main->skinMenu_->MenuOpen)) {
            main->MenuKeyDown(key);
            return;
        }
    }
    if (mainMenuMode_ && MenuBarAccelerator(key)) return;
    // Both conditions are needed: LastLevel() is dereferenced further down when this is true, so
    // an engine marked open but without levels must count as closed.
    const bool open = skinMenu_->MenuOpen && !skinMenu_->Levels.empty();
    if (key == win::VK_ESCAPE && mainMenuMode_ && !open) {
        LeaveMainMenuMode();
        return;
    }
    // With one popup, or none, Left moves along the bar. With a submenu open there are two levels
    // or more, and the key falls through to the deepest one.
    if (mainMenuBar_ && mainMenuMode_ && key == win::VK_LEFT && skinMenu_->Levels.size() <= 1) {
        mainMenuBar_->SelectPrevItem();
        return;
    }
    if (mainMenuBar_ && mainMenuMode_ && key == win::VK_RIGHT) {
        TbsSkinPopupWindow* last = skinMenu_->LastLevel();
        // SelIndex is negative when nothing is selected, and the upper bound guards the index into
        // Items. No selection counts as an item without a submenu, so Right then moves on to the
        // next bar item; on an item with children the key is left to the level.
        TMenuItem* selected = last && last->SelIndex >= 0 && last->SelIndex < static_cast<int>(last->Items.size())
                                  ? last->Items[static_cast<size_t>(last->SelIndex)]->Item
                                  : nullptr;
        if (!selected || selected->Count() == 0) {
            mainMenuBar_->SelectNextItem();
            return;
        }
    }
    if ((key == win::VK_RETURN || key == win::VK_DOWN) && mainMenuBar_ && mainMenuMode_ &&
        mainMenuBar_->OpenActiveItem())
        return;
    if (open) {
        // The key may run an item's handler, and that handler may free this component. The weak
        // pointer shows whether alive_ has gone, after which no member may be touched.
        const std::weak_ptr<bool> alive = alive_;
        skinMenu_->LastLevel()->KeyDown(key);
        if (alive.expired()) return;
    }
    // Catches up with what the level did to the menu. If Escape closed the last popup, main-menu
    // mode falls back to the bar and a standalone menu ends. If another key closed a standalone
    // menu, such as Enter on an item, the second branch ends it unless skinMenuIsOpen_ was already
    // cleared on the way.
    if (key == win::VK_ESCAPE && !skinMenu_->MenuOpen) {
        if (mainMenuMode_) CloseMainMenuPopup();
        else SkinMenuClose();
    } else if (!skinMenu_->MenuOpen && skinMenuIsOpen_ && !mainMenuMode_) {
        SkinMenuClose();
    }
}

// Offers a key to OnShortCut, then to Alt+Space, the form's main menu, the child's main menu and
// finally oldShortCut_. The first that takes it sets handled and ends the search, so the form's
// own menu wins over a child's with the same shortcut.
void TbsSkinForm::FormShortCut(TWMKey& msg, bool& handled)
{
    if (OnShortCut) {
        OnShortCut(msg, handled);
        if (handled) return;
    }
    // GetKeyState sets the high bit of its signed result while the key is down, hence the test for
    // a negative value.
    const bool alt = win::GetKeyState(win::VK_MENU) < 0;
    const bool ctrl = win::GetKeyState(win::VK_CONTROL) < 0;
    const bool shift = win::GetKeyState(win::VK_SHIFT) < 0;
    if (alt && !ctrl && !shift && msg.CharCode == win::VK_SPACE) {
        ShowSystemMenuAtButton();
        shortCutHandled_ = false;
        handled = true;
        return;
    }
    // The mark left by an earlier match is used up here, so this key is judged afresh.
    if (shortCutHandled_) {
        shortCutHandled_ = false;
        handled = false;
    }
    if (mainMenuBar_ && mainMenuBar_->GetMainMenu()) {
        // Alt+F4 is kept from the bar's accelerators so that it can still close the window.
        if (alt && !ctrl && !shift && msg.CharCode != win::VK_F4 && MenuBarAccelerator(msg.CharCode)) {
            handled = true;
            return;
        }
        shortCutHandled_ = mainMenuBar_->GetMainMenu()->IsShortCut(msg);
        handled = shortCutHandled_;
        if (!shortCutHandled_)
            if (TMainMenu* child = mainMenuBar_->GetChildMainMenu()) {
                if (alt && !ctrl && !shift && MenuBarAccelerator(msg.CharCode)) {
                    handled = true;
                    return;
                }
                shortCutHandled_ = child->IsShortCut(msg);
                handled = shortCutHandled_;
            }
        if (handled) return;
    }
    if (oldShortCut_) oldShortCut_(msg, handled);
}

// ---- the system menu -------------------------------------------------------------

namespace {
// name is the component name and also the identity that HasSysEntry and NewStandardEntry compare;
// key looks the caption up in the skin's string resource; text is the caption used when there is
// no such resource.
struct SysEntry {
    const char* name;
    const char* key;
    const char* text;
};
constexpr SysEntry kMin{"SKF_MINITEM", "MI_MINCAPTION", "Mi&nimize"};
constexpr SysEntry kMax{"SKF_MAXITEM", "MI_MAXCAPTION", "Ma&ximize"};
constexpr SysEntry kRestore{"SKF_RESTORE", "MI_RESTORECAPTION", "&Restore"};
constexpr SysEntry kRollUp{"SKF_ROLLUP", "MI_ROLLUPCAPTION", "Ro&llUp"};
constexpr SysEntry kMinToTray{"SKF_MINTOTRAY", "MI_MINTOTRAYCAPTION", "Minimize to &Tray"};
constexpr SysEntry kClose{"SKF_CLOSE", "MI_CLOSECAPTION", "&Close"};
// The tray entries share captions with the standard ones but need names of their own, so that they
// can exist beside them and FreeStandardEntries leaves them alone.
constexpr SysEntry kTrayRestore{"TRAY_SKF_RESTORE", "MI_RESTORECAPTION", "&Restore"};
constexpr SysEntry kTrayClose{"TRAY_SKF_CLOSE", "MI_CLOSECAPTION", "&Close"};
// Has to list each name made through NewStandardEntry. A name left out would survive into the next
// build and clash with the new entry.
constexpr const char* kStandardNames[] = {"SKF_MINITEM", "SKF_MAXITEM", "SKF_CLOSE",
                                          "SKF_MINTOTRAY", "SKF_ROLLUP", "SKF_RESTORE"};
} // namespace

TMenuItem* TbsSkinForm::NewSysEntry(const char* name, const char* key, const char* text, TNotifyEvent onClick)
{
    auto* item = new TMenuItem(this);
    item->SetName(name);
    if (skinData_ && skinData_->GetResourceStrData())
        item->Caption = skinData_->GetResourceStrData()->LookupString(key);
    else
        item->Caption = text;
    // Matches both SKF_CLOSE and TRAY_SKF_CLOSE. An MDI child is closed with Ctrl+F4, other forms
    // with Alt+F4.
    if (std::string(name).find("CLOSE") != std::string::npos)
        item->ShortCut = ShortCut(win::VK_F4, form_->GetFormStyle() == TFormStyle::fsMDIChild ? ssCtrl : ssAlt);
    item->OnClick = std::move(onClick);
    return item;
}

// Decides from the border icons and the present state. A maximized form, for example, gets Restore
// but not Maximize, and a rolled-up one gets Restore but not RollUp. Names without a rule, such as
// SKF_CLOSE, are present in any state.
bool TbsSkinForm::HasSysEntry(const char* name) const
{
    const TWindowState state = emulatedState_;
    const std::string n = name;
    if (n == "SKF_MINITEM") return borderIcons_ & biMinimize;
    if (n == "SKF_MAXITEM") return (borderIcons_ & biMaximize) && state != TWindowState::wsMaximized;
    if (n == "SKF_RESTORE") return state != TWindowState::wsNormal || rolledUp_;
    if (n == "SKF_ROLLUP")
        return (borderIcons_ & biRollUp) && !rolledUp_ &&
               !(form_->GetFormStyle() == TFormStyle::fsMDIChild && state == TWindowState::wsMaximized);
    if (n == "SKF_MINTOTRAY") return borderIcons_ & biMinimizeToTray;
    return true;
}

// Picks the action by name. The last branch closes the form, so a new entry needs a branch of its
// own here or it would act as Close.
TMenuItem* TbsSkinForm::NewStandardEntry(const char* name, const char* key, const char* text)
{
    const std::string n = name;
    TNotifyEvent click;
    if (n == "SKF_MINITEM")
        click = [this](TObject*) {
            if (AlwaysMinimizeToTray) MinimizeToTray();
            else SetWindowState(TWindowState::wsMinimized);
        };
    else if (n == "SKF_MAXITEM")
        click = [this](TObject*) { SetWindowState(TWindowState::wsMaximized); };
    else if (n == "SKF_RESTORE")
        click = [this](TObject*) {
            // Restore undoes a roll-up before it touches the window state: a form rolled up from
            // normal size is merely unrolled, and one that is maximized and not rolled up goes
            // back to normal.
            if (rolledUpMaximized_ || (rolledUp_ && windowState_ == TWindowState::wsNormal)) SetRollUpState(false);
            else SetWindowState(TWindowState::wsNormal);
        };
    else if (n == "SKF_ROLLUP")
        click = [this](TObject*) { SetRollUpState(true); };
    else if (n == "SKF_MINTOTRAY")
        click = [this](TObject*) { MinimizeToTray(); };
    else
        click = [this](TObject*) { form_->Close(); };
    return NewSysEntry(name, key, text, std::move(click));
}

// Entry names are component names: the entries of the last build go, in
// whichever menu they were, before new ones are made.
void TbsSkinForm::FreeStandardEntries()
{
    // Runs from the end because deleting a component takes it out of the list; the indices still
    // to be visited stay valid.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = Components(i);
        for (const char* n : kStandardNames)
            if (c->GetName() == n && dynamic_cast<TMenuItem*>(c)) {
                delete c;
                // The component is gone, so its name must not be compared with the rest of the
                // list.
                break;
            }
    }
}

// Builds the menu anew from the present state. A form in normal state with just the minimize and
// maximize icons gets Minimize, Maximize, a line and Close; with no entry above Close the line is
// left out.
void TbsSkinForm::BuildDefaultSystemMenu()
{
    TMenuItem* items = defaultSystemMenu_->Items();
    while (items->Count() > 0) items->Delete(items->Count() - 1);
    FreeStandardEntries();
    bool any = false;
    for (const SysEntry* e : {&kMin, &kMax, &kRestore, &kRollUp, &kMinToTray}) {
        if (!HasSysEntry(e->name)) continue;
        items->Add(NewStandardEntry(e->name, e->key, e->text));
        any = true;
    }
    if (any) {
        auto* line = new TMenuItem(this);
        line->Caption = "-";
        items->Add(line);
    }
    items->Add(NewStandardEntry(kClose.name, kClose.key, kClose.text));
}

// Puts the standard entries around the items the application placed in SystemMenu. Without
// UseDefaultSysMenu that menu is shown exactly as it is.
void TbsSkinForm::RebuildSystemMenu()
{
    if (!SystemMenu || !UseDefaultSysMenu) return;
    TMenuItem* items = SystemMenu->Items();
    FreeStandardEntries();
    // FreeStandardEntries reaches the entries this component owns; this loop also takes out items
    // of the same names that belong to another owner. The scan starts over after each removal,
    // since the indices have moved.
    for (bool found = true; found;) {
        found = false;
        for (int i = 0; i < items->Count() && !found; ++i)
            for (const char* n : kStandardNames)
                if (items->Items(i)->GetName() == n) {
                    items->Delete(i);
                    found = true;
                    break;
                }
    }
    // Each entry is inserted at index 0, so the list runs backwards: the menu reads Minimize,
    // Restore, Maximize, RollUp, Minimize to Tray, then the application's items, then Close.
    for (const SysEntry* e : {&kMinToTray, &kRollUp, &kMax, &kRestore, &kMin})
        if (HasSysEntry(e->name)) items->Insert(0, NewStandardEntry(e->name, e->key, e->text));
    items->Add(NewStandardEntry(kClose.name, kClose.key, kClose.text));
}

// Built on each request, because the entries depend on the window state at that moment.
TMenuItem* TbsSkinForm::GetSystemMenuItems()
{
    if (SystemMenu) {
        RebuildSystemMenu();
        return SystemMenu->Items();
    }
    BuildDefaultSystemMenu();
    return defaultSystemMenu_->Items();
}

// Adds without clearing first, so it expects an empty trayMenu_; a second call would repeat the
// entries and their names.
void TbsSkinForm::BuildTrayMenu()
{
    TMenuItem* items = trayMenu_->Items();
    items->Add(NewSysEntry(kTrayRestore.name, kTrayRestore.key, kTrayRestore.text,
                           [this](TObject*) { RestoreFromTray(); }));
    auto* line = new TMenuItem(this);
    line->Caption = "-";
    items->Add(line);
    items->Add(NewSysEntry(kTrayClose.name, kTrayClose.key, kTrayClose.text, [this](TObject*) { form_->Close(); }));
}

// An MDI child's menu is opened by the main form's engine, and without a skinned main form nothing
// opens. The entries still come from this form, so their clicks act on the child. SkinMenuOpen
// precedes OpenMenu so that the hook is in place when the popup appears.
void TbsSkinForm::PopupSystemMenuAtRect(win::RECT r)
{
    TMenuItem* items = GetSystemMenuItems();
    IbsSkinMenuHost* host = this;
    if (form_->GetFormStyle() == TFormStyle::fsMDIChild) {
        host = Application->MainForm ? FindSkinForm(Application->MainForm) : nullptr;
        if (!host) return;
    }
    host->SkinMenuOpen();
    host->GetSkinMenu()->OpenMenu(nullptr, host->GetMenuSkinData(), 0, r, items, false);
}

void TbsSkinForm::PopupSystemMenuAtPoint(int x, int y) { PopupSystemMenuAtRect(win::RECT{x, y, x, y}); }

void TbsSkinForm::ShowSystemMenuAtButton()
{
    for (auto& o : objects_) {
        auto* b = dynamic_cast<TbsSkinStdButtonObject*>(o.get());
        if (!o->Enabled || !b || b->Command != cmSysMenu) continue;
        win::RECT r = o->ObjectRect;
        // ObjectRect is relative to the form: a button at 4,4 on a form at 100,50 opens its menu
        // at 104,54.
        OffsetRect(&r, form_->GetLeft(), form_->GetTop());
        PopupSystemMenuAtRect(r);
    }
}

void TbsSkinForm::SystemMenuRequested(win::RECT r)
{
    // Fired before the entries are collected, so a handler can still change SystemMenu for this
    // popup.
    if (OnSystemMenu) OnSystemMenu(r);
    PopupSystemMenuAtRect(r);
}

// The old icon stops notifying this component and the new one starts, so that trayIcon_ can be
// dropped when the icon is freed. Null just detaches the old icon.
void TbsSkinForm::SetTrayIcon(TbsTrayIcon* value)
{
    if (trayIcon_) trayIcon_->RemoveFreeNotification(this);
    trayIcon_ = value;
    if (!value) return;
    value->FreeNotification(this);
    if (!AlwaysShowInTray) value->SetIconVisible(false);
    value->MinimizeToTray = false;
    if (value->ComponentState() & csDesigning) {
        borderIcons_ |= biMinimizeToTray;
        return;
    }
    // An icon with a popup menu of its own is left as the application set it up, which includes
    // its double click.
    if (value->PopupMenu) return;
    value->PopupMenu = trayMenu_;
    if (!value->OnDblClick) value->OnDblClick = [this](TObject*) { RestoreFromTray(); };
}

// With a tray icon the icon shows the form again and the event follows. Without one, a handler of
// OnRestoreFromTray replaces the default of showing the form in normal state.
void TbsSkinForm::RestoreFromTray()
{
    if (trayIcon_) {
        trayIcon_->MinimizeToTray = false;
        trayIcon_->ShowMainForm();
        // The form can be visible again and still be minimized, so an iconic window is restored
        // separately.
        if (form_->HandleAllocated() && win::IsIconic(form_->Handle())) win::ShowWindow(form_->Handle(), win::SW_RESTORE);
        if (!AlwaysShowInTray) trayIcon_->SetIconVisible(false);
        if (OnRestoreFromTray) OnRestoreFromTray(this);
        return;
    }
    if (OnRestoreFromTray) {
        OnRestoreFromTray(this);
        return;
    }
    form_->Show();
    ChangeWindowState(TWindowState::wsNormal);
}

void TbsSkinForm::SetSkinHint(TbsSkinHint* value)
{
    SkinHint = value;
    if (value) value->FreeNotification(this);
}
