/*
 * Runs a menu as a stack of windows inside a nested message loop. PopupItems opens the first
 * window, installs the hook and loops until open_ drops; meanwhile Filter routes keys, characters
 * and mouse messages to handlers that move the hot row, push or pop levels, or record a choice.
 * Choose only stores a chosen leaf item and closes the menu; the click runs in PopupItems after
 * the loop. levels_ owns the windows, outermost first, and alive_ lets the loop notice that the
 * menu was deleted.
 */
#include "platform/components/PopupMenu.h"

#include "platform/components/Application.h"
#include "platform/components/Control.h"
#include "platform/components/MenuWindow.h"
#include "platform/win/Window.h"

using namespace win;

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

TPopupMenu::~TPopupMenu()
{
    // Tells a PopupItems call still on the stack that its object is gone; the pointer is null when
    // no loop runs.
    if (alive_) *alive_ = false;
    if (hook_) Application->RemoveMessageHook(hook_);
    CloseLevelsAfter(-1);
}

void TPopupMenu::Popup(int x, int y)
{
    if (open_) return;
    if (OnPopup) OnPopup(this);
    PopupItems(Items(), x, y);
}

void TPopupMenu::PopupItems(TMenuItem* parent, int x, int y)
{
    if (open_ || !parent) return;
    bool any = false;
    for (int i = 0; i < parent->Count(); ++i) any = any || parent->Items(i)->Visible;
    if (!any) return;
    // This flag lives on the stack, so it can still be read after the menu is deleted; members
    // cannot.
    bool alive = true;
    alive_ = &alive;
    open_ = true;
    chosen_ = nullptr;
    if (GetCapture()) ReleaseCapture();
    OpenLevel(parent, x, y);
    Application->HookMessages();
    hook_ = Application->AddMessageHook([this](MSG& m) { return Filter(m); });
    const int hook = hook_;
    Application->LoopStarted();
    try {
        // alive is tested first, so open_ is not read from a deleted menu.
        RunModalLoop([&] { return !alive || !open_; });
    } catch (...) {
        Application->LoopFinished();
        Application->RemoveMessageHook(hook);
        if (alive) {
            hook_ = 0;
            alive_ = nullptr;
            CloseLevelsAfter(-1);
            open_ = false;
        }
        throw;
    }
    Application->LoopFinished();
    Application->RemoveMessageHook(hook);
    if (!alive) return; // freed inside its own loop
    hook_ = 0;
    alive_ = nullptr;
    CloseLevelsAfter(-1);
    open_ = false;
    // chosen_ is copied and cleared before Click, and no member is used afterwards, since the
    // handler may free this menu.
    TMenuItem* item = chosen_;
    chosen_ = nullptr;
    if (item) item->Click();
}

void TPopupMenu::CloseMenu()
{
    CloseLevelsAfter(-1);
    open_ = false;
}

void TPopupMenu::OpenLevel(TMenuItem* parent, int x, int y)
{
    auto* w = new TMenuWindow(this, parent);
    w->Font()->SetColor(clMenuText);
    levels_.push_back(w);
    w->ShowAt(x, y);
}

void TPopupMenu::CloseLevelsAfter(int level)
{
    // Level -1 closes everything; level 0 with three windows open deletes the two innermost, last
    // first.
    while (static_cast<int>(levels_.size()) > level + 1) {
        TMenuWindow* w = levels_.back();
        levels_.pop_back();
        delete w;
    }
}

void TPopupMenu::OpenSubmenu(int level, bool selectFirst)
{
    TMenuWindow* w = levels_.at(static_cast<size_t>(level));
    const int hot = w->GetHot();
    if (hot < 0) return;
    TMenuItem* item = w->Rows()[static_cast<size_t>(hot)];
    if (item->Count() == 0 || !item->Enabled) return;
    CloseLevelsAfter(level);
    RECT wr;
    GetWindowRect(w->Handle(), &wr);
    const RECT row = w->RowRect(hot);
    // The submenu overlaps its parent by 2 pixels: a parent window with right edge 200 and top
    // 100, and a row at 44, opens it at (198, 144).
    OpenLevel(item, wr.right - 2, wr.top + row.top);
    if (selectFirst) MoveHot(level + 1, 1);
}

void TPopupMenu::MoveHot(int level, int step)
{
    TMenuWindow* w = levels_.at(static_cast<size_t>(level));
    const int n = static_cast<int>(w->Rows().size());
    int i = w->GetHot();
    // With nothing hot the search starts just outside the list, so down tries row 0 first and up
    // tries n - 1.
    if (i < 0) i = step > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        // Adding n keeps the remainder from going negative: from row 0 of 5, step -1 gives (-1 +
        // 5) % 5 = 4. There are at most n tries, so a menu of separators alone ends with no
        // change.
        i = ((i + step) % n + n) % n;
        if (!w->Rows()[static_cast<size_t>(i)]->IsLine()) {
            w->SetHot(i);
            return;
        }
    }
}

void TPopupMenu::Choose(TMenuItem* item)
{
    if (!item || item->IsLine() || !item->Enabled) return;
    if (item->Count() > 0) {
        const int level = LevelCount() - 1;
        // OpenSubmenu works on the hot row, so the item's row is found and made hot first.
        for (int l = level; l >= 0; --l) {
            const auto& rows = levels_[static_cast<size_t>(l)]->Rows();
            for (size_t r = 0; r < rows.size(); ++r)
                if (rows[r] == item) {
                    levels_[static_cast<size_t>(l)]->SetHot(static_cast<int>(r));
                    OpenSubmenu(l, true);
                    return;
                }
        }
        return;
    }
    chosen_ = item;
    CloseMenu();
}

bool TPopupMenu::Key(WORD key)
{
    const int level = LevelCount() - 1;
    if (level < 0) return true;
    TMenuWindow* w = levels_.back();
    const int hot = w->GetHot();
    TMenuItem* item = hot >= 0 ? w->Rows()[static_cast<size_t>(hot)] : nullptr;
    switch (key) {
    case VK_UP: MoveHot(level, -1); break;
    case VK_DOWN: MoveHot(level, 1); break;
    case VK_RIGHT:
        if (item && item->Count() > 0) OpenSubmenu(level, true);
        break;
    case VK_LEFT:
        if (level > 0) CloseLevelsAfter(level - 1);
        break;
    case VK_ESCAPE:
        if (level > 0) CloseLevelsAfter(level - 1);
        else CloseMenu();
        break;
    case VK_RETURN:
    case VK_SPACE: Choose(item); break;
    case VK_MENU:
    case VK_F10: CloseMenu(); break;
    default: break;
    }
    return true;
}

bool TPopupMenu::Char(char c)
{
    if (levels_.empty()) return true;
    TMenuWindow* w = levels_.back();
    const auto& rows = w->Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r]->IsLine() || !IsAccel(static_cast<unsigned char>(c), rows[r]->Caption)) continue;
        w->SetHot(static_cast<int>(r));
        // Choose can delete the window whose rows are being walked, so the loop must stop right
        // after it.
        Choose(rows[r]);
        break;
    }
    return true;
}

bool TPopupMenu::Mouse(MSG& msg)
{
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &p);
    int level = -1;
    // Innermost first, so a point where a submenu overlaps its parent counts as the submenu's.
    for (int l = LevelCount() - 1; l >= 0 && level < 0; --l) {
        RECT r;
        GetWindowRect(levels_[static_cast<size_t>(l)]->Handle(), &r);
        if (PtInRect(&r, p)) level = l;
    }
    int row = -1;
    TMenuItem* item = nullptr;
    if (level >= 0) {
        TMenuWindow* w = levels_[static_cast<size_t>(level)];
        POINT c = p;
        ScreenToClient(w->Handle(), &c);
        row = w->RowAt(c);
        if (row >= 0) item = w->Rows()[static_cast<size_t>(row)];
    }
    switch (msg.message) {
    case WM_MOUSEMOVE:
        if (level < 0) return false;
        // Only a change of hot row opens or closes levels, so moving back to the parent row of an
        // open submenu keeps it open.
        if (item && !item->IsLine() && levels_[static_cast<size_t>(level)]->GetHot() != row) {
            levels_[static_cast<size_t>(level)]->SetHot(row);
            CloseLevelsAfter(level);
            if (item->Count() > 0) OpenSubmenu(level, false);
        }
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (level < 0) CloseMenu();
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (item && item->Count() == 0) Choose(item);
        return true;
    default: return level >= 0;
    }
}

bool TPopupMenu::Filter(MSG& msg)
{
    if (!open_) return false;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return Key(static_cast<WORD>(msg.wParam));
    case WM_CHAR:
    case WM_SYSCHAR: return Char(static_cast<char>(msg.wParam));
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    default: break;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) return Mouse(msg);
    return false;
}
