// The main menu bar: its entries, layout, painting, hover tracking and the
// keyboard operations the skin form drives in menu mode.

#include "skin/windows/bsSkinMainMenuBar.h"

#include "platform/components/Application.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsDataSkinObject.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>

// Turns a TMainMenu into entries in objects_, paints them and sends mouse and keyboard input to
// them. RebuildItems creates the entries, merging in the active MDI child's menu and putting the
// child's window buttons in front. ActiveIndex, OldActiveIndex and CaptureIndex are positions in
// objects_, so rebuilding the list resets them. PaintBar settles the layout on each paint, and
// TestActive, driven by the mouse and the hover timer, moves the highlight between entries. The
// skin form is borrowed for popups and menu mode. The three timers start disabled and switch
// themselves off when they have nothing to do.
TbsSkinMainMenuBar::TbsSkinMainMenuBar(TComponent* owner) : TbsSkinControl(owner)
{
    SetSkinDataName("mainmenubar");
    defItemFont_.SetName("Arial");
    defItemFont_.SetHeight(14);
    defItemFont_.SetStyle(0);
    defItemFont_.SetColor(clBtnText);
    SetAlign(TAlign::alTop);
    SetHeight(22);
    hoverTimer_ = new TTimer(this);
    hoverTimer_->SetEnabled(false);
    hoverTimer_->SetInterval(50);
    hoverTimer_->SetOnTimer([this](TObject*) { HoverTimerTick(); });
    morphTimer_ = new TTimer(this);
    morphTimer_->SetEnabled(false);
    morphTimer_->SetInterval(25);
    morphTimer_->SetOnTimer([this](TObject*) { MorphTimerTick(); });
    frameAnimationTimer_ = new TTimer(this);
    frameAnimationTimer_->SetEnabled(false);
    frameAnimationTimer_->SetInterval(25);
    frameAnimationTimer_->SetOnTimer([this](TObject*) { FrameAnimationTimerTick(); });
}

// The entries are built with a pointer to this bar, so they are destroyed while the bar's own
// members still exist.
TbsSkinMainMenuBar::~TbsSkinMainMenuBar()
{
    ClearObjects();
}

TbsSkinData* TbsSkinMainMenuBar::UsableSkinData() const { return UsableSkin(SkinData()); }

// The menus and the skin form belong to others; each setter asks for a free notification, and this
// drops the pointer when its component goes. The checks are independent of each other, and
// operations other than removal stop after the base class.
void TbsSkinMainMenuBar::Notification(TComponent* component, TOperation operation)
{
    TbsSkinControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == mainMenu_) {
        mainMenu_ = nullptr;
        ClearObjects();
    }
    if (component == skinForm_) skinForm_ = nullptr;
    if (component == mergedMenu_) {
        // The child's menu goes with its form: its items must not stay on the bar.
        mergedMenu_ = nullptr;
        // Runs only after mergedMenu_ is cleared; otherwise RebuildItems could call
        // RemoveFreeNotification on the menu that is being destroyed.
        RebuildItems();
        Invalidate();
    }
}

void TbsSkinMainMenuBar::SetSkinForm(TbsSkinForm* value)
{
    if (skinForm_) skinForm_->RemoveFreeNotification(this);
    skinForm_ = value;
    if (value) value->FreeNotification(this);
}

// Moves the free notification from the old menu to the new one before rebuilding. Null is allowed:
// RebuildItems then leaves the bar empty.
void TbsSkinMainMenuBar::SetMainMenu(TMainMenu* value)
{
    if (mainMenu_) mainMenu_->RemoveFreeNotification(this);
    mainMenu_ = value;
    if (value) value->FreeNotification(this);
    RebuildItems();
    Invalidate();
}

void TbsSkinMainMenuBar::SetDefItemFont(const TFont& font)
{
    defItemFont_.Assign(font);
    if (!HasSkin) Invalidate();
}

// The value is kept even while a skin is in use, but it resizes the bar only without one. Zero or
// a negative value leaves the current width alone.
void TbsSkinMainMenuBar::SetDefaultWidth(int value)
{
    defaultWidth_ = value;
    if (!HasSkin && value > 0) SetWidth(value);
}

// While a skin is active its own height rules, so the value is only stored; ChangeSkinData applies
// it once the skin is gone.
void TbsSkinMainMenuBar::SetDefaultHeight(int value)
{
    defaultHeight_ = value;
    if (!HasSkin && value > 0) SetHeight(value);
}

// Copies the skin descriptor's values into the bar. A descriptor of another kind is treated as no
// skin by setting the index to -1, which PaintBar and SetBounds test. On either early return the
// earlier values stay in place, so check the index before using them.
void TbsSkinMainMenuBar::GetSkinData()
{
    TbsSkinControl::GetSkinData();
    if (SkinElementIndex == -1) return;
    const auto* d = dynamic_cast<const TbsDataSkinMainMenuBar*>(SkinData()->ControlList[SkinElementIndex].get());
    if (!d) {
        SkinElementIndex = -1;
        return;
    }
    SkinRect = d->SkinRect;
    ItemsRect = d->ItemsRect;
    MenuBarItemName = d->MenuBarItem;
    CloseButtonName = d->CloseButton;
    MaxButtonName = d->MaxButton;
    MinButtonName = d->MinButton;
    SysMenuButtonName = d->SysMenuButton;
    TrackMarkColor = d->TrackMarkColor;
    TrackMarkActiveColor = d->TrackMarkActiveColor;
    Picture = SkinData()->GetActivePicture(d->PictureIndex);
    StretchEffect = d->StretchEffect;
    ItemTransparent = d->ItemTransparent;
}

// The order matters: HasSkin follows from the index GetSkinData finds, and RebuildItems needs both
// the new names and HasSkin to pick the entries' skin objects. The height comes last, from the
// skin or else from a positive default height. It goes through the base SetBounds because this
// class's own would read the skin again.
void TbsSkinMainMenuBar::ChangeSkinData()
{
    GetSkinData();
    HasSkin = SkinElementIndex != -1;
    RebuildItems();
    if (HasSkin)
        TbsSkinControl::SetBounds(GetLeft(), GetTop(), GetWidth(), RectHeight(SkinRect));
    else if (defaultHeight_ > 0)
        TbsSkinControl::SetBounds(GetLeft(), GetTop(), GetWidth(), defaultHeight_);
    Invalidate();
}

// Entries are constructed from raw pointers into the skin's object list, so they are dropped
// before the skin data changes. ChangeSkinData builds them again.
void TbsSkinMainMenuBar::BeforeChangeSkinData()
{
    HasSkin = false;
    TbsSkinControl::BeforeChangeSkinData();
    ClearObjects();
}

// With a skin the requested height is ignored: if SkinRect is 24 high, asking for 40 still gives
// 24. The skin data is read first so that the check uses the current descriptor.
void TbsSkinMainMenuBar::SetBounds(int left, int top, int width, int height)
{
    GetSkinData();
    if (SkinElementIndex != -1 && RectHeight(SkinRect) > 0) height = RectHeight(SkinRect);
    TbsSkinControl::SetBounds(left, top, width, height);
    Invalidate();
}

// ---- entries ------------------------------------------------------------------------

void TbsSkinMainMenuBar::ClearObjects()
{
    // closedByPress_ points at an entry owned by objects_, so it is forgotten before the entries
    // are freed. The indexes are reset for the same reason.
    closedByPress_ = nullptr;
    objects_.clear();
    ButtonCount = 0;
    ActiveIndex = OldActiveIndex = CaptureIndex = -1;
}

// Returns the first TMainMenu among the components of the main form's active MDI child, or null
// when there is no main form, no active child or no such component.
TMainMenu* TbsSkinMainMenuBar::GetChildMainMenu() const
{
    TCustomForm* main = Application->MainForm;
    TCustomForm* child = main ? main->ActiveMDIChild() : nullptr;
    if (!child) return nullptr;
    for (int i = 0; i < child->ComponentCount(); ++i)
        if (auto* m = dynamic_cast<TMainMenu*>(child->Components(i))) return m;
    return nullptr;
}

// Starts from an empty list, so without a main menu the bar stays empty. It does not repaint;
// callers invalidate when they need to.
void TbsSkinMainMenuBar::RebuildItems()
{
    ClearObjects();
    if (!mainMenu_) return;
    TMainMenu* childMenu = nullptr;
    if (skinForm_ && skinForm_->Form()->GetFormStyle() == TFormStyle::fsMDIForm) childMenu = GetChildMainMenu();
    const TbsDataSkinObject* itemData = nullptr;
    if (TbsSkinData* sd = UsableSkinData()) {
        const int i = sd->IndexOfObject(MenuBarItemName);
        if (i != -1) itemData = sd->ObjectList[static_cast<size_t>(i)].get();
    }
    ChildMenuMerged = childMenu != nullptr;
    // The free notification moves only when the merged menu really changes, so repeated rebuilds
    // with the same child do not register again.
    if (mergedMenu_ != childMenu) {
        if (mergedMenu_) mergedMenu_->RemoveFreeNotification(this);
        mergedMenu_ = childMenu;
        if (childMenu) childMenu->FreeNotification(this);
    }
    std::vector<TMenuItem*> items;
    if (childMenu) {
        ScrollMenu = false;
        TMenuItem* own = mainMenu_->Items();
        TMenuItem* theirs = childMenu->Items();
        // A child item replaces the bar's own items of the same GroupIndex. With own groups 0, 1,
        // 9 and child groups 1, 5, own group 1 is dropped, the list becomes 0, 9, 1, 5 and sorting
        // gives 0, 1, 5, 9. Visibility is tested later, so a hidden child item still displaces its
        // group.
        for (int i = 0; i < own->Count(); ++i) {
            bool taken = false;
            for (int j = 0; j < theirs->Count() && !taken; ++j)
                taken = theirs->Items(j)->GroupIndex == own->Items(i)->GroupIndex;
            if (!taken) items.push_back(own->Items(i));
        }
        for (int j = 0; j < theirs->Count(); ++j) items.push_back(theirs->Items(j));
        // The sort must be stable: items sharing a GroupIndex keep the order they have in their
        // menu.
        std::stable_sort(items.begin(), items.end(),
                         [](TMenuItem* a, TMenuItem* b) { return a->GroupIndex < b->GroupIndex; });
    } else {
        for (int i = 0; i < mainMenu_->Items()->Count(); ++i) items.push_back(mainMenu_->Items()->Items(i));
    }
    for (TMenuItem* mi : items) {
        if (!mi->Visible) continue;
        auto entry = std::make_unique<TbsSkinMainMenuBarItem>(this, itemData);
        entry->IDName = mi->GetName();
        entry->Enabled = entry->WasEnabled = mi->Enabled;
        entry->MenuItem = mi;
        objects_.push_back(std::move(entry));
    }
    // ClearObjects also removed the child buttons, so they are put back, after the items because
    // AddChildButtons inserts at the front. Their enabled state is then taken again from the
    // maximized child.
    if (ChildButtonsVisible) {
        AddChildButtons();
        if (TbsSkinForm* child = GetMaximizedMDIChildSkinForm()) SetButtonsEnabled(child->GetBorderIcons());
    }
}

// The rebuild loses the highlight, so the hover timer is started: its next tick finds the entry
// under the cursor, or stops the timer if the cursor is off the bar.
void TbsSkinMainMenuBar::RefreshItems()
{
    RebuildItems();
    Invalidate();
    ActiveIndex = OldActiveIndex = -1;
    hoverTimer_->SetEnabled(true);
}

void TbsSkinMainMenuBar::AddChildButtons()
{
    ButtonCount = 0;
    TbsSkinData* sd = HasSkin ? UsableSkinData() : nullptr;
    struct Spec {
        const std::string* skinName;
        const char* plainName;
        int command;
    };
    // Each button is inserted at the front, so the final order is the reverse of this table:
    // system menu at 0, then close, maximize and minimize. CalcItemsArea relies on that order.
    const Spec specs[] = {{&MinButtonName, "MinButton", 2},
                          {&MaxButtonName, "MaxButton", 1},
                          {&CloseButtonName, "CloseButton", 0},
                          {&SysMenuButtonName, "SysMenuButton", 3}};
    for (const Spec& s : specs) {
        const TbsDataSkinObject* d = nullptr;
        if (sd) {
            const int i = sd->IndexOfObject(*s.skinName);
            if (i != -1) d = sd->ObjectList[static_cast<size_t>(i)].get();
        }
        auto b = std::make_unique<TbsSkinMainMenuBarButton>(this, d);
        b->IDName = sd ? *s.skinName : s.plainName;
        // The table's command is used only for a button without skin support.
        if (!b->SkinSupport) b->Command = s.command;
        objects_.insert(objects_.begin(), std::move(b));
        ++ButtonCount;
    }
}

// Only commands 2 and 3 can be disabled here; the others are always enabled. The static cast holds
// because the first ButtonCount entries are the buttons.
void TbsSkinMainMenuBar::SetButtonsEnabled(uint8_t icons)
{
    for (int i = 0; i < ButtonCount && i < static_cast<int>(objects_.size()); ++i) {
        auto* b = static_cast<TbsSkinMainMenuBarButton*>(objects_[static_cast<size_t>(i)].get());
        b->Enabled = !((b->Command == 2 && !(icons & biMinimize)) || (b->Command == 3 && !(icons & biSystemMenu)));
    }
}

// The buttons occupy the front of the list, so erasing the first entry ButtonCount times leaves
// just the menu items. Each erase shifts the positions, which is why the active and capture
// indexes are dropped.
void TbsSkinMainMenuBar::RemoveChildButtons()
{
    for (int i = 0; i < ButtonCount && !objects_.empty(); ++i) {
        ActiveIndex = CaptureIndex = -1;
        objects_.erase(objects_.begin());
    }
    ButtonCount = 0;
}

// The early return keeps a second set of buttons from being inserted.
void TbsSkinMainMenuBar::ShowChildButtons()
{
    if (ChildButtonsVisible) return;
    ChildButtonsVisible = true;
    ActiveIndex = OldActiveIndex = CaptureIndex = -1;
    AddChildButtons();
    if (TbsSkinForm* child = GetMaximizedMDIChildSkinForm()) SetButtonsEnabled(child->GetBorderIcons());
    Invalidate();
}

// Removes the buttons once no child is maximized, or refreshes their enabled state. It never adds
// them; that is left to ShowChildButtons and RebuildItems.
void TbsSkinMainMenuBar::UpdateChildButtons()
{
    TbsSkinForm* child = GetMaximizedMDIChildSkinForm();
    if (!child && ChildButtonsVisible) {
        ChildButtonsVisible = false;
        RemoveChildButtons();
        Invalidate();
    } else if (child) {
        SetButtonsEnabled(child->GetBorderIcons());
    }
}

// Returns null both for an index out of range and for a child button, so callers can walk all of
// objects_ and skip the buttons without a separate test.
TbsSkinMainMenuBarItem* TbsSkinMainMenuBar::ItemAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(objects_.size())) return nullptr;
    return dynamic_cast<TbsSkinMainMenuBarItem*>(objects_[static_cast<size_t>(index)].get());
}

bool TbsSkinMainMenuBar::UsableItem(int index) const
{
    TbsSkinMainMenuBarItem* it = ItemAt(index);
    return it && it->Enabled && it->FitsOnBar;
}

int TbsSkinMainMenuBar::FittingItemCount() const
{
    int n = 0;
    for (auto& o : objects_)
        if (auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get()); it && it->FitsOnBar) ++n;
    return n;
}

// ---- layout and painting ------------------------------------------------------------

void TbsSkinMainMenuBar::CalcItemsArea()
{
    const int w = GetWidth(), h = GetHeight();
    // ItemsRect is in skin coordinates, so the right edge keeps its distance from the end of the
    // skin. With a bar 500 wide, a skin 100 wide and ItemsRect.right at 95, the area ends at 500 +
    // 95 - 100 = 495.
    if (HasSkin)
        ItemsArea = win::RECT{ItemsRect.left, ItemsRect.top, w + ItemsRect.right - RectWidth(SkinRect), ItemsRect.bottom};
    else
        ItemsArea = win::RECT{2, 2, w - 2, h - 2};
    if (!ChildButtonsVisible || ButtonCount != 4) return;
    for (int i = 0; i < 4; ++i) {
        auto* b = static_cast<TbsSkinMainMenuBarButton*>(objects_[static_cast<size_t>(i)].get());
        int bw, bh;
        if (b->SkinSupport) {
            bw = RectWidth(b->SkinRect);
            bh = RectHeight(b->SkinRect);
        } else {
            bw = bh = RectHeight(ItemsArea);
        }
        const int top = ItemsArea.top + RectHeight(ItemsArea) / 2 - bh / 2;
        // Entry 0 takes the left end, the others stack inwards from the right, and each narrows
        // ItemsArea by its width plus a gap of 2. On an unskinned bar of 500 by 22 the area starts
        // as 2 to 498 and buttons are 18 wide: the first spans 2 to 20, the others start at 480,
        // 460 and 440, and 22 to 438 is left for items.
        if (i == 0) {
            b->ObjectRect = win::RECT{ItemsArea.left, top, ItemsArea.left + bw, top + bh};
            ItemsArea.left += bw + 2;
        } else {
            b->ObjectRect = win::RECT{ItemsArea.right - bw, top, ItemsArea.right, top + bh};
            ItemsArea.right -= bw + 2;
        }
    }
}

// Everything is composed in an off-screen bitmap and copied in one step, which avoids flicker and
// lets entries draw over a finished background.
void TbsSkinMainMenuBar::PaintBar(TCanvas* canvas)
{
    GetSkinData();
    const int w = GetWidth(), h = GetHeight();
    if (w <= 0 || h <= 0) return;
    TBitmap b;
    b.SetSize(w, h);
    TCanvas* c = b.Canvas();
    TbsSkinData* sd = UsableSkinData();
    if (SkinElementIndex == -1 || !sd) {
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(win::RECT{0, 0, w, h});
    } else if (sd->MainMenuBarTransparent) {
        PaintParentInto(this, c->GetHandle());
    } else if (Picture && Picture->Handle()) {
        TbsBitmap strip;
        TbsBitmapDC from(Picture->Handle());
        BuildHStripImage(ItemsRect.left, RectWidth(SkinRect) - ItemsRect.right, strip, from, SkinRect, w, h,
                         StretchEffect);
        win::BitBlt(c->GetHandle(), 0, 0, w, h, strip.DC(), 0, 0, win::SRCCOPY);
    }
    // The area must be known before the entries draw. ItemsOverflow is cleared here and read after
    // the drawing loop, so the track mark reflects this paint and not an earlier one.
    CalcItemsArea();
    ItemsOverflow = false;
    for (auto& o : objects_)
        if (o->Visible) o->Draw(c);
    if (ItemsOverflow && ScrollMenu) DrawTrackMark(c);
    win::BitBlt(canvas->GetHandle(), 0, 0, w, h, c->GetHandle(), 0, 0, win::SRCCOPY);
}

void TbsSkinMainMenuBar::Paint() { PaintBar(Canvas()); }

// The entry is drawn again through a paint of the bar: the whole bar is one
// off-screen picture, so an entry over a see-through face gets its
// background too, and nothing is drawn past the window's paint.
void TbsSkinMainMenuBar::DrawObject(TbsMenuBarObject* entry)
{
    if (!HandleAllocated() || !entry->Visible) return;
    Repaint();
}

// The mark is the last 5 pixels of ItemsArea, so it lies to the left of any child buttons on the
// right. It is valid only after CalcItemsArea.
win::RECT TbsSkinMainMenuBar::TrackMarkRect() const
{
    return win::RECT{ItemsArea.right - 5, ItemsArea.top, ItemsArea.right, ItemsArea.bottom};
}

void TbsSkinMainMenuBar::DrawTrackMark(TCanvas* canvas)
{
    TColor color;
    if (HasSkin)
        color = TrackMarkActive ? TrackMarkActiveColor : TrackMarkColor;
    else
        color = TrackMarkActive ? clBtnText : clBtnShadow;
    DrawArrowImage(canvas->GetHandle(), TrackMarkRect(), ColorToRGB(color), 2);
}

// Opens the popup at the track mark, whose rectangle is converted to screen coordinates. The count
// of fitting items is passed along, and in an MDI form the child's menu is passed too, so the
// popup works from the same two menus as the bar.
void TbsSkinMainMenuBar::PopupHiddenItems()
{
    if (!skinForm_ || !mainMenu_) return;
    const int n = FittingItemCount();
    const win::RECT m = TrackMarkRect();
    const win::POINT tl = ClientToScreen(win::POINT{m.left, m.top});
    const win::RECT r{tl.x, tl.y, tl.x + RectWidth(m), tl.y + RectHeight(m)};
    skinForm_->SkinMenuOpen();
    TMainMenu* child = skinForm_->Form()->GetFormStyle() == TFormStyle::fsMDIForm ? GetChildMainMenu() : nullptr;
    if (child)
        skinForm_->SkinMenu()->OpenMergedMenu(nullptr, SkinData(), n, r, child->Items(), mainMenu_->Items(), false);
    else
        skinForm_->SkinMenu()->OpenMenu(nullptr, SkinData(), n, r, mainMenu_->Items(), false);
}

// ---- hover and mouse -----------------------------------------------------------------

void TbsSkinMainMenuBar::TestActive(int x, int y)
{
    if (objects_.empty()) return;
    // Makes the first enabled entry under the point the active one and tells the old and new
    // entries about it. Callers pass -1, -1 to say that the cursor is nowhere on the bar.
    OldActiveIndex = ActiveIndex;
    int found = -1;
    const win::POINT p{x, y};
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i]->Enabled && win::PtInRect(&objects_[i]->ObjectRect, p)) {
            found = static_cast<int>(i);
            break;
        }
    if (found == -1 && OldActiveIndex != -1 && MenuActive && ItemAt(OldActiveIndex))
        ; // the open item stays the active one while the cursor is off the bar
    else
        ActiveIndex = found;
    // While a button is held, only the entry that was pressed may be active; moving over another
    // counts as being over none.
    if (CaptureIndex != -1 && ActiveIndex != -1 && CaptureIndex != ActiveIndex) ActiveIndex = -1;
    if (ActiveIndex >= static_cast<int>(objects_.size())) ActiveIndex = -1;
    if (ActiveIndex != OldActiveIndex) {
        if (OldActiveIndex >= 0 && OldActiveIndex < static_cast<int>(objects_.size()) &&
            objects_[static_cast<size_t>(OldActiveIndex)]->Enabled)
            objects_[static_cast<size_t>(OldActiveIndex)]->MouseLeave();
        if (ActiveIndex >= 0 && objects_[static_cast<size_t>(ActiveIndex)]->Enabled)
            objects_[static_cast<size_t>(ActiveIndex)]->MouseEnter();
    }
    if (ItemsOverflow && ScrollMenu && HandleAllocated()) {
        const win::RECT m = TrackMarkRect();
        const bool in = win::PtInRect(&m, p);
        if (in != TrackMarkActive) {
            TrackMarkActive = in;
            Repaint();
        }
    }
}

// Polls the real cursor position, so a departure is noticed even without a leave message. Off the
// bar it stops the timer and clears the highlight; if the timer is already off, it does nothing.
void TbsSkinMainMenuBar::HoverTimerTick()
{
    win::POINT p{};
    win::GetCursorPos(&p);
    p = ScreenToClient(p);
    if (p.x < 0 || p.y < 0 || p.x > GetWidth() || p.y > GetHeight()) {
        if (!hoverTimer_->GetEnabled()) return;
        hoverTimer_->SetEnabled(false);
        TestActive(-1, -1);
        return;
    }
    TestActive(p.x, p.y);
}

void TbsSkinMainMenuBar::MorphTimerTick()
{
    bool any = false;
    for (auto& o : objects_)
        if (o->CanMorph() && o->IsMorphing()) {
            o->MorphStep();
            any = true;
        }
    if (!any) morphTimer_->SetEnabled(false);
}

// Active items step forward and inactive ones step back to 0, one frame per tick. With a
// FrameCount of 5, the index stops at 6 going up. The timer stops on the first tick that changes
// nothing.
void TbsSkinMainMenuBar::FrameAnimationTimerTick()
{
    bool any = false;
    for (auto& o : objects_) {
        auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (!it || !it->HasAnimation()) continue;
        if (it->Active && it->FrameIndex <= it->FrameCount) {
            ++it->FrameIndex;
            DrawObject(it);
            any = true;
        } else if (!it->Active && it->FrameIndex > 0) {
            --it->FrameIndex;
            DrawObject(it);
            any = true;
        }
    }
    if (!any) frameAnimationTimer_->SetEnabled(false);
}

void TbsSkinMainMenuBar::Dispatch(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_ERASEBKGND: m.Result = 1; return; // Paint covers the whole bar
    case CM_MOUSEENTER:
        TbsSkinControl::Dispatch(m);
        if (!Designing()) {
            if (OnMouseEnter) OnMouseEnter(this);
            hoverTimer_->SetEnabled(true);
        }
        return;
    case CM_MOUSELEAVE:
        TbsSkinControl::Dispatch(m);
        if (!Designing()) {
            if (OnMouseLeave) OnMouseLeave(this);
            hoverTimer_->SetEnabled(false);
            TestActive(-1, -1);
        }
        return;
    case BSM_SKINMENUCLOSED:
        // The child's system menu opened by its button closed.
        for (size_t i = 0; i < objects_.size(); ++i) {
            auto* b = dynamic_cast<TbsSkinMainMenuBarButton*>(objects_[i].get());
            if (!b || b->Command != 3 || !b->Down) continue;
            b->Down = false;
            // If the cursor is still on the button, its highlight stays; only the pressed look
            // goes.
            if (static_cast<int>(i) != ActiveIndex) b->Active = b->MouseIn = false;
            DrawObject(b);
        }
        return;
    // A transparent bar shows its parent's picture, so a change in the parent's background means
    // painting again. Moving the bar has the same effect below.
    case BSM_PARENTBACKGROUNDCHANGED: {
        TbsSkinData* sd = UsableSkinData();
        if (HasSkin && sd && sd->MainMenuBarTransparent) Invalidate();
        return;
    }
    case win::WM_MOVE: {
        TbsSkinControl::Dispatch(m);
        TbsSkinData* sd = UsableSkinData();
        if (HasSkin && sd && sd->MainMenuBarTransparent && GetAlign() == TAlign::alNone) Invalidate();
        return;
    }
    // The area is recalculated at once so that hit tests on the track mark and child buttons use
    // the new width before the next paint.
    case win::WM_SIZE:
        TbsSkinControl::Dispatch(m);
        CalcItemsArea();
        return;
    default: TbsSkinControl::Dispatch(m);
    }
}

// HoverTimerTick may have switched its timer off, so any movement over the bar starts it again.
void TbsSkinMainMenuBar::MouseMove(TShiftState shift, int x, int y)
{
    if (!hoverTimer_->GetEnabled()) hoverTimer_->SetEnabled(true);
    TbsSkinControl::MouseMove(shift, x, y);
}

void TbsSkinMainMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TbsSkinControl::MouseDown(button, shift, x, y);
    TestActive(x, y);
    // The pointer is taken and cleared on every press, so it can suppress just one: the press that
    // already closed that item's menu in ResetItems.
    TbsMenuBarObject* justClosed = closedByPress_;
    closedByPress_ = nullptr;
    if (ActiveIndex != -1) {
        TbsMenuBarObject* o = objects_[static_cast<size_t>(ActiveIndex)].get();
        if (o == justClosed && button == TMouseButton::mbLeft) return;
        auto* item = dynamic_cast<TbsSkinMainMenuBarItem*>(o);
        if (item && item->Down && skinForm_ && button == TMouseButton::mbLeft) {
            // A press on the open item closes its menu.
            if (skinForm_->SkinMenu()->MenuOpen) skinForm_->SkinMenu()->CloseMenu();
            if (skinForm_->MainMenuMode()) skinForm_->LeaveMainMenuMode();
            return;
        }
        CaptureIndex = ActiveIndex;
        o->MouseDown(x, y, button);
        // The capture index is checked again and the entry looked up afresh, because handling the
        // press may have rebuilt the list and freed the entry.
        if ((shift & ssDouble) && CaptureIndex >= 0 && CaptureIndex < static_cast<int>(objects_.size()))
            objects_[static_cast<size_t>(CaptureIndex)]->DblClick();
        return;
    }
    const win::RECT m = TrackMarkRect();
    if (ItemsOverflow && ScrollMenu && win::PtInRect(&m, win::POINT{x, y})) PopupHiddenItems();
}

void TbsSkinMainMenuBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (CaptureIndex != -1 && CaptureIndex < static_cast<int>(objects_.size())) {
        // The release goes to the entry that was pressed, even if the cursor has moved away. The
        // index is cleared first so that a handler which changes the list or calls TestActive
        // finds no capture.
        const int i = CaptureIndex;
        CaptureIndex = -1;
        objects_[static_cast<size_t>(i)]->MouseUp(x, y, button);
    }
    CaptureIndex = -1;
    TbsSkinControl::MouseUp(button, shift, x, y);
}

// ---- keyboard menu mode ----------------------------------------------------------------

void TbsSkinMainMenuBar::EnterMenuMode()
{
    // Set before an item is chosen, because TestActive keeps the active item highlighted off the
    // bar only while this is true. An item already highlighted is preferred, otherwise the first
    // menu item is taken; child buttons are passed over.
    MenuActive = true;
    TbsMenuBarObject* target = nullptr;
    for (auto& o : objects_)
        if (dynamic_cast<TbsSkinMainMenuBarItem*>(o.get()) && o->Active) {
            target = o.get();
            break;
        }
    if (!target)
        for (auto& o : objects_)
            if (dynamic_cast<TbsSkinMainMenuBarItem*>(o.get())) {
                target = o.get();
                break;
            }
    if (target) target->MouseEnter();
    if (skinForm_) skinForm_->EnterMenuMode();
}

// Searches forward with wraparound, skipping buttons, disabled items and items that do not fit.
// With four buttons and three items, n is 7: from index 6 the search rejects 0 to 3 and lands on
// 4. If only the current item is usable, the search comes back to it and nothing changes. With no
// current item, the first usable one is taken.
void TbsSkinMainMenuBar::SelectNextItem()
{
    const int n = static_cast<int>(objects_.size());
    int current = -1;
    for (int i = 0; i < n && current == -1; ++i)
        if (UsableItem(i) && (ItemAt(i)->Active || ItemAt(i)->Down)) current = i;
    int next = -1;
    if (current != -1) {
        for (int k = 1; k <= n && next == -1; ++k)
            if (UsableItem((current + k) % n)) next = (current + k) % n;
        if (next == current) return;
        objects_[static_cast<size_t>(current)]->MouseLeave();
    } else {
        for (int i = 0; i < n && next == -1; ++i)
            if (UsableItem(i)) next = i;
    }
    if (next != -1) objects_[static_cast<size_t>(next)]->MouseEnter();
}

// Mirrors SelectNextItem. Adding n keeps the remainder from going negative: with n at 7, from
// index 4 and k at 5, (4 - 5 + 7) % 7 gives 6. With no current item the search starts at the last
// one.
void TbsSkinMainMenuBar::SelectPrevItem()
{
    const int n = static_cast<int>(objects_.size());
    int current = -1;
    for (int i = n - 1; i >= 0 && current == -1; --i)
        if (UsableItem(i) && (ItemAt(i)->Active || ItemAt(i)->Down)) current = i;
    int prev = -1;
    if (current != -1) {
        for (int k = 1; k <= n && prev == -1; ++k)
            if (UsableItem((current - k + n) % n)) prev = (current - k + n) % n;
        if (prev == current) return;
        objects_[static_cast<size_t>(current)]->MouseLeave();
    } else {
        for (int i = n - 1; i >= 0 && prev == -1; --i)
            if (UsableItem(i)) prev = i;
    }
    if (prev != -1) objects_[static_cast<size_t>(prev)]->MouseEnter();
}

// Acts as a left press on the first item that is either down without a submenu, or highlighted
// while no menu is open. Returns false if there is none, so the caller knows the key was not used.
bool TbsSkinMainMenuBar::OpenActiveItem()
{
    if (!skinForm_) return false;
    for (auto& o : objects_) {
        auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (!it) continue;
        if ((it->Down && !it->HasSubItems()) || (it->Active && !it->Down && !skinForm_->SkinMenu()->MenuOpen)) {
            it->Active = false;
            it->MouseDown(0, 0, TMouseButton::mbLeft);
            return true;
        }
    }
    return false;
}

// The first usable item whose caption matches the key wins. It is always highlighted, but the
// press is left out when it is already down, or when a popup is open and the item has a submenu.
bool TbsSkinMainMenuBar::HandleAccel(unsigned key)
{
    if (!skinForm_ || !skinForm_->Form()->GetVisible()) return false;
    for (int i = 0; i < static_cast<int>(objects_.size()); ++i) {
        TbsSkinMainMenuBarItem* it = ItemAt(i);
        if (!UsableItem(i) || !it->MenuItem || !IsAccel(key, it->MenuItem->Caption)) continue;
        const bool popupOpen = skinForm_->SkinMenu()->MenuOpen;
        it->MouseEnter();
        if (!(popupOpen && it->HasSubItems()) && !it->Down) it->MouseDown(0, 0, TMouseButton::mbLeft);
        return true;
    }
    return false;
}

// Returns the first pressed item to the plain highlighted state. MorphFactor is set to 1 so that
// it appears fully highlighted at once instead of fading in.
void TbsSkinMainMenuBar::RestoreDownItem()
{
    for (auto& o : objects_) {
        auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (!it || !it->Down) continue;
        it->Down = false;
        it->Active = true;
        if (it->CanMorph()) it->MorphFactor = 1;
        DrawObject(it);
        return;
    }
}

// Ends menu mode and clears the first item found down or highlighted. Animation and morph state go
// straight to their resting values, so no timer is needed to finish them.
void TbsSkinMainMenuBar::ResetItems()
{
    MenuActive = false;
    for (auto& o : objects_) {
        auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get());
        if (!it || !(it->Down || it->Active)) continue;
        // A press on the open item closes its menu; the same press must
        // not open it again when it reaches the bar.
        if (it->Down && HandleAllocated() && win::GetKeyState(win::VK_LBUTTON) < 0) {
            win::POINT p{};
            win::GetCursorPos(&p);
            p = ScreenToClient(p);
            if (win::PtInRect(&it->ObjectRect, p)) closedByPress_ = it;
        }
        it->Down = it->Active = it->MouseIn = false;
        if (it->HasAnimation() && !it->InActiveAnimation) it->FrameIndex = 0;
        if (it->CanMorph()) it->MorphFactor = 0;
        DrawObject(it);
        break;
    }
    // With no remembered index, the next TestActive treats the entry under the cursor as newly
    // entered and highlights it again.
    ActiveIndex = OldActiveIndex = -1;
}
