/*
 * Runs a stack of popup levels for one form: opening pushes a window onto Levels, closing pops
 * from the back, and the chosen command is posted so that it runs after the menu has closed.
 * DoPopup finds the form's engine and opens the first level; hovering and clicking entries come
 * back through ItemAction, which opens a submenu, closes deeper levels or picks a command. Closed
 * levels wait in closed_ until a timer deletes them. CloseMenu, ItemAction and RunChosen hold a
 * copy of alive_ across calls that may destroy the engine, and stop when it reads false.
 */
#include "skin/menus/bsSkinMenus.h"

#include "platform/components/Application.h"
#include "platform/components/Control.h"
#include "platform/components/WinControl.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "skin/data/bsUtils.h"

#include <algorithm>

using namespace win;

IbsSkinMenuHost* FindSkinForm(TComponent* form)
{
    if (!form) return nullptr;
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto* h = dynamic_cast<IbsSkinMenuHost*>(form->Components(i))) return h;
    return nullptr;
}

void PostMenuCommand(const std::shared_ptr<bool>& alive, TObject* sender, std::function<void()> command)
{
    // The queue holds a weak pointer, so a waiting command does not keep the flag alive. Both
    // tests are needed: lock() fails once the engine and its flag are gone, while *a is false if
    // some caller still holds a copy after the destructor ran.
    win::PostCall([menu = std::weak_ptr<bool>(alive), sender, command = std::move(command)] {
        const std::shared_ptr<bool> a = menu.lock();
        if (!a || !*a) return;
        try {
            command();
        } catch (...) {
            HandleDispatchException(sender);
        }
    });
}

// ---- the engine ------------------------------------------------------------------

TbsSkinMenu::TbsSkinMenu(TComponent* owner, TCustomForm* form) : TComponent(owner), OwnerForm(form)
{
    DefMenuItemFont.SetName("Arial");
    DefMenuItemFont.SetHeight(14);
    DefMenuItemFont.SetStyle({});
    SubmenuTimer = new TTimer(this);
    SubmenuTimer->SetEnabled(false);
    SubmenuTimer->SetInterval(500);
    SubmenuTimer->SetOnTimer([this](TObject*) { SubmenuTimerTick(); });
    reaper_ = new TTimer(this);
    reaper_->SetEnabled(false);
    reaper_->SetInterval(1);
    reaper_->SetOnTimer([this](TObject*) {
        reaper_->SetEnabled(false);
        FreeClosedLevels();
    });
}

TbsSkinMenu::~TbsSkinMenu()
{
    *alive_ = false;
    // The flag is already false here, because closing calls the opener and OnMenuClose. CloseFrom
    // moves the open levels to closed_, so FreeClosedLevels has to come after it.
    CloseFrom(0);
    FreeClosedLevels();
}

void TbsSkinMenu::Tell(TControl* control, UINT msg)
{
    if (!control) return;
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->HandleAllocated())
        SendMessage(w->Handle(), msg, 0, 0);
    else
        control->Perform(msg, 0, 0);
}

void TbsSkinMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // These are plain pointers; clearing them here keeps Tell and RunChosen from using a freed
    // control or item. It relies on Watch having been called for the component.
    if (component == OpenerControl) OpenerControl = nullptr;
    if (component == CommandControl) CommandControl = nullptr;
    if (component == chosen_) chosen_ = nullptr;
}

void TbsSkinMenu::Watch(TComponent* c)
{
    if (c) c->FreeNotification(this);
}

void TbsSkinMenu::UpdateWorkRect() { GetMonitorArea(OwnerForm && OwnerForm->HandleAllocated() ? OwnerForm->Handle() : 0, true, WorkRect); }

void TbsSkinMenu::BeginOpen(TControl* opener, TbsSkinData* skinData)
{
    OpeningFirstLevel = !MenuOpen;
    if (!Levels.empty() || MenuOpen) {
        // The replaced menu ends: its opener hears of it once.
        CloseFrom(0);
    }
    OpenerControl = opener;
    Watch(opener);
    UpdateWorkRect();
    SkinData = skinData;
}

void TbsSkinMenu::OpenMenu(TControl* opener, TbsSkinData* skinData, int startIndex, const RECT& r, TMenuItem* item,
                           bool popupUp)
{
    BeginOpen(opener, skinData);
    // An item without children, or a start index past the last child, opens nothing and leaves
    // MenuOpen false; DoPopup tests that to end menu mode.
    if (item && item->Count() > 0 && startIndex < item->Count()) {
        MenuOpen = true;
        OpenLevel(r, item, startIndex, false, popupUp);
        OpeningFirstLevel = false;
    }
}

void TbsSkinMenu::OpenMergedMenu(TControl* opener, TbsSkinData* skinData, int startIndex, const RECT& r,
                                 TMenuItem* item1, TMenuItem* item2, bool popupUp)
{
    BeginOpen(opener, skinData);
    const int total = (item1 ? item1->Count() : 0) + (item2 ? item2->Count() : 0);
    // startIndex runs over both lists: with 3 and 4 entries, 6 is the last one accepted. An empty
    // or null item1 opens nothing, even if item2 has entries.
    if (item1 && item1->Count() > 0 && startIndex < total) {
        MenuOpen = true;
        OpenMergedLevel(r, item1, startIndex, false, popupUp, item2);
        OpeningFirstLevel = false;
    }
}

static TbsDataSkinPopupWindow* LevelDescriptor(TbsSkinData* sd)
{
    return sd && !sd->Empty ? &sd->PopupWindow : nullptr;
}

void TbsSkinMenu::OpenLevel(const RECT& r, TMenuItem* item, int startIndex, bool besideItem, bool popupUp)
{
    auto* level = new TbsSkinPopupWindow(this, LevelDescriptor(SkinData));
    Levels.push_back(level);
    level->Show(r, item, startIndex, besideItem, popupUp);
}

void TbsSkinMenu::OpenMergedLevel(const RECT& r, TMenuItem* item1, int startIndex, bool besideItem, bool popupUp,
                                  TMenuItem* item2)
{
    auto* level = new TbsSkinPopupWindow(this, LevelDescriptor(SkinData));
    Levels.push_back(level);
    level->ShowMerged(r, item1, startIndex, besideItem, popupUp, item2);
}

int TbsSkinMenu::IndexOfLevel(const TbsSkinPopupWindow* level) const
{
    const auto it = std::find(Levels.begin(), Levels.end(), level);
    // A level no longer in the stack gives Levels.size(), not -1; ItemAction tests for that after
    // calling a handler.
    return static_cast<int>(it - Levels.begin());
}

void TbsSkinMenu::RetireLevel(TbsSkinPopupWindow* level)
{
    // The level may be the one whose mouse or key handler is running: it
    // is hidden and silenced now and freed once that handler returned.
    if (PendingItem && PendingItem->PopupWindow == level) {
        // PendingItem points into this level and would dangle once the level is deleted.
        SubmenuTimer->SetEnabled(false);
        PendingItem = nullptr;
    }
    level->CursorTimer->SetEnabled(false);
    level->AnimationTimer->SetEnabled(false);
    if (level->HandleAllocated()) {
        KillTimer(level->Handle(), 1);
        ShowWindow(level->Handle(), SW_HIDE);
    }
    level->SetVisible(false);
    closed_.push_back(level);
    reaper_->SetEnabled(true);
}

void TbsSkinMenu::FreeClosedLevels()
{
    std::vector<TbsSkinPopupWindow*> dead;
    // Swapped out first, so a level retired while these are deleted goes into a fresh list and
    // does not disturb the loop.
    dead.swap(closed_);
    for (TbsSkinPopupWindow* l : dead) delete l;
}

// Keeps the lowest n levels and closes the rest from the top down. With three open, CloseFrom(1)
// retires the third, then the second; 0 or less ends the whole menu and reports it.
void TbsSkinMenu::CloseFrom(int n)
{
    n = std::max(0, n);
    while (static_cast<int>(Levels.size()) > n) {
        TbsSkinPopupWindow* level = Levels.back();
        Levels.pop_back();
        RetireLevel(level);
    }
    if (n != 0) return;
    MenuOpen = false;
    SubmenuTimer->SetEnabled(false);
    PendingItem = nullptr;
    CommandControl = OpenerControl;
    if (TControl* opener = OpenerControl) {
        // Cleared before the message goes out, so a nested close from its handler does not report
        // twice.
        OpenerControl = nullptr;
        Tell(opener, BSM_SKINMENUCLOSED);
    }
    if (OnMenuClose) {
        // Moved to a local and cleared first: the handler runs once, and may set a new OnMenuClose
        // without it being wiped afterwards.
        TNotifyEvent handler = std::move(OnMenuClose);
        OnMenuClose = nullptr;
        handler(this);
    }
}

void TbsSkinMenu::CloseMenu()
{
    const std::shared_ptr<bool> alive = alive_;
    CloseFrom(0);
    if (!*alive) return;
    SubmenuTimer->SetEnabled(false);
    PendingItem = nullptr;
    if (OwnerForm && OwnerForm->HandleAllocated()) SendMessage(OwnerForm->Handle(), BSM_SKINMENUCLOSED, 0, 0);
}

// Hovering a plain entry closes the deeper levels, and clicking it closes the menu and posts the
// command. Hovering a submenu entry with the mouse starts the delay, clicking it opens the submenu
// at once. Reaching a submenu entry by keyboard matches no branch, so nothing opens until it is
// chosen.
void TbsSkinMenu::ItemAction(TbsSkinPopupWindow* level, TbsSkinMenuItem* entry, bool click, bool keyboard)
{
    TMenuItem* item = entry->Item;
    const bool sub = item->Count() > 0;
    const int i = IndexOfLevel(level);
    if (!sub && !click) {
        SubmenuTimer->SetEnabled(false);
        PendingItem = nullptr;
        if (i < static_cast<int>(Levels.size()) - 1) CloseFrom(i + 1);
        return;
    }
    if (!sub && click) {
        SubmenuTimer->SetEnabled(false);
        PendingItem = nullptr;
        const std::shared_ptr<bool> alive = alive_;
        // Kept in a watched member, not in the posted lambda, so Notification can null it if the
        // item is freed before the command runs.
        chosen_ = item;
        Watch(item);
        CloseMenu();
        if (!*alive) return;
        // A command that asks a question runs a modal loop, which frees the
        // closed levels: nothing of the menu may be on the stack under it.
        PostMenuCommand(alive_, this, [this] { RunChosen(); });
        return;
    }
    if (sub && !click && !keyboard) {
        SubmenuTimer->SetEnabled(false);
        PendingItem = nullptr;
        if (i < static_cast<int>(Levels.size()) - 1) CloseFrom(i + 1);
        PendingItem = entry;
        SubmenuTimer->SetEnabled(true);
        return;
    }
    if (sub && click) {
        const std::shared_ptr<bool> alive = alive_;
        if (item->OnClick) {
            item->OnClick(item);
            // The handler may have closed this level or destroyed the engine; entry and level must
            // not be used then.
            if (!*alive || IndexOfLevel(level) >= static_cast<int>(Levels.size())) return;
        }
        SubmenuTimer->SetEnabled(false);
        PendingItem = nullptr;
        if (i < static_cast<int>(Levels.size()) - 1) CloseFrom(i + 1);
        entry->SubmenuShown = true;
        RECT r = entry->EntryRect;
        OffsetRect(&r, level->GetLeft(), level->GetTop());
        OpenLevel(r, item, 0, true, false);
    }
}

void TbsSkinMenu::RunChosen()
{
    const std::shared_ptr<bool> alive = alive_;
    TMenuItem* chosen = chosen_;
    chosen_ = nullptr;
    // The item may have gone meanwhile (freed by a close handler).
    if (chosen) chosen->Click();
    if (!*alive) return;
    if (TControl* c = CommandControl) {
        CommandControl = nullptr;
        Tell(c, BSM_SKINMENUCOMMANDDONE);
    }
}

void TbsSkinMenu::SubmenuTimerTick()
{
    SubmenuTimer->SetEnabled(false);
    if (TbsSkinMenuItem* e = PendingItem) ItemAction(e->PopupWindow, e, true, false);
}

// ---- the component ------------------------------------------------------------------

TbsSkinPopupMenu::TbsSkinPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

// HostForm wins if set. Otherwise the form is the owner or the owner's owner, and an MDI child
// uses the main form's host in place of its own; a child without a host gets nullptr.
IbsSkinMenuHost* TbsSkinPopupMenu::FindHost() const
{
    if (HostForm) return FindSkinForm(HostForm);
    TComponent* owner = Owner();
    TCustomForm* form = dynamic_cast<TCustomForm*>(owner);
    if (!form && owner) form = dynamic_cast<TCustomForm*>(owner->Owner());
    if (!form) return nullptr;
    IbsSkinMenuHost* host = FindSkinForm(form);
    if (host && form->GetFormStyle() == TFormStyle::fsMDIChild && Application->MainForm)
        host = FindSkinForm(Application->MainForm);
    return host;
}

void TbsSkinPopupMenu::Popup(int x, int y) { DoPopup(nullptr, RECT{x, y, x, y}, false, false, true); }

void TbsSkinPopupMenu::PopupAtRect(const RECT& r, bool popupUp) { DoPopup(nullptr, r, popupUp, false, false); }

void TbsSkinPopupMenu::PopupAtControlRect(TControl* control, const RECT& r, bool popupUp)
{
    DoPopup(control, r, popupUp, false, false);
}

void TbsSkinPopupMenu::PopupAtControlPoint(TControl* control, int x, int y)
{
    DoPopup(control, RECT{x, y, x, y}, false, true, true);
}

void TbsSkinPopupMenu::DoPopup(TControl* opener, const RECT& r, bool popupUp, bool needSkin, bool atPoint)
{
    if (OnPopup) OnPopup(this);
    IbsSkinMenuHost* host = FindHost();
    if (host && !SkinData) SkinData = host->GetMenuSkinData();
    if (!host || (needSkin && !SkinData)) return;
    TbsSkinMenu* engine = host->GetSkinMenu();
    if (!engine) return;
    if (!atPoint) SkinPopupPoint = POINT{r.left, r.top};
    if (engine->MenuOpen) host->SkinMenuClose();
    host->SkinMenuOpen();
    if (atPoint) SkinPopupPoint = POINT{r.left, r.top};
    engine->OpenMenu(opener, SkinData, 0, r, Items(), popupUp);
    // Nothing to show: menu mode ends now rather than eating the next key.
    if (!engine->MenuOpen) {
        host->SkinMenuClose();
        return;
    }
    // Set after OpenMenu, whose CloseFrom(0) would have used up the handler for the menu being
    // replaced. It is a copy, so the component keeps its own for the next popup.
    if (OnMenuClose) engine->OnMenuClose = OnMenuClose;
}
