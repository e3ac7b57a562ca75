// The skinned form in an MDI application: the main form's menu bar and
// tabs bar hear of its children, the Window menu lists them, maximised
// children fill the parent's client area and minimised ones line up at its
// bottom. The MDI parent is always the application's main form.

#include "platform/components/Application.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/data/bsSkinImage.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinMDITabsBar.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include <algorithm>

#include <string>


// Takes the first match in the main form's child order, whether it is active or not;
// GetMaximizedMDIChildForm looks at the active child first.
TbsSkinForm* GetMaximizedMDIChildSkinForm()
{
    TCustomForm* main = Application->MainForm;
    if (!main) return nullptr;
    for (int i = 0; i < main->MDIChildCount(); ++i)
        if (TbsSkinForm* f = GetSkinForm(main->MDIChildren(i));
            f && main->MDIChildren(i)->GetVisible() && f->GetWindowState() == TWindowState::wsMaximized)
            return f;
    return nullptr;
}

TbsSkinForm* GetActiveMDIChildSkinForm()
{
    TCustomForm* main = Application->MainForm;
    TCustomForm* child = main ? main->ActiveMDIChild() : nullptr;
    return child ? GetSkinForm(child) : nullptr;
}

void TbsSkinForm::SetMainMenuBar(TbsSkinMainMenuBar* value)
{
    // The notification lets this component hear when the bar is freed. The old bar's is withdrawn
    // first, so that a bar no longer in use stops reporting here.
    if (mainMenuBar_) mainMenuBar_->RemoveFreeNotification(this);
    mainMenuBar_ = value;
    if (value) value->FreeNotification(this);
}

// Links form and ribbon in both directions. The fields are set before SetSkinForm, so if that
// calls back with the same ribbon, the first test ends it.
void TbsSkinForm::SetSkinRibbon(IbsSkinFormRibbon* value)
{
    if (value == skinRibbon_) return;
    if (skinRibbon_) {
        skinRibbonComponent_->RemoveFreeNotification(this);
        // The old ribbon must not keep a form that may go before it.
        if (skinRibbon_->SkinForm() == this) skinRibbon_->SetSkinForm(nullptr);
    }
    skinRibbon_ = value;
    // The component is kept beside the interface because free notifications go through the
    // component.
    skinRibbonComponent_ = value ? value->RibbonControl() : nullptr;
    if (!value) return;
    skinRibbonComponent_->FreeNotification(this);
    value->SetSkinForm(this);
}

void TbsSkinForm::SetMDITabsBar(TbsSkinMDITabsBar* value)
{
    if (mdiTabsBar_) mdiTabsBar_->RemoveFreeNotification(this);
    mdiTabsBar_ = value;
    if (value) value->FreeNotification(this);
}

// The style alone is not enough: a form with the child style but no MDI parent is treated as an
// ordinary one.
bool TbsSkinForm::IsMDIChildForm() const { return form_->GetFormStyle() == TFormStyle::fsMDIChild && form_->MDIParent(); }

namespace {

// Ties a menu entry to its child by name: the entry for Form2 is named Form2_SKFCHILDITEM, and
// cutting the suffix off gives Form2 again.
constexpr const char* kChildItemSuffix = "_SKFCHILDITEM";

TbsSkinForm* MainSkinForm()
{
    return Application->MainForm ? GetSkinForm(Application->MainForm) : nullptr;
}

// The child's name when item is a child entry, else "" with false.
bool ChildEntryName(TMenuItem* item, std::string& name)
{
    name = item->GetName();
    const size_t at = name.find(kChildItemSuffix);
    // name still holds the item's own name here, so callers must test the result before they use
    // it.
    if (at == std::string::npos) return false;
    name.erase(at, std::string(kChildItemSuffix).size());
    return true;
}

TMenuItem* ChildEntry(TMenuItem* menu, TCustomForm* child)
{
    std::string name;
    for (int i = 0; i < menu->Count(); ++i)
        if (ChildEntryName(menu->Items(i), name) && name == child->GetName()) return menu->Items(i);
    return nullptr;
}

} // namespace

void TbsSkinForm::AddChildMenuItem(TCustomForm* child)
{
    TCustomForm* main = Application->MainForm;
    // The Window menu is looked after only when the main form is itself skinned and has one;
    // otherwise there is nowhere to list the child.
    if (!main || !GetSkinForm(main) || !main->GetWindowMenu() || !child) return;
    // The entry is owned by this component, so it can't outlive the object that its click handler
    // captures.
    auto* entry = new TMenuItem(this);
    entry->SetName(child->GetName() + kChildItemSuffix);
    entry->Caption = child->GetCaption();
    entry->OnClick = [this](TObject* sender) { ChildMenuItemClick(sender); };
    main->GetWindowMenu()->Add(entry);
}

// Deletes the child's entry, then checks whether any other visible child is left. If none is, a
// child entry still in the menu goes as well.
void TbsSkinForm::RemoveChildMenuItem(TCustomForm* child)
{
    TCustomForm* main = Application->MainForm;
    if (!main || !GetSkinForm(main) || !main->GetWindowMenu() || !child) return;
    TMenuItem* menu = main->GetWindowMenu();
    if (TMenuItem* entry = ChildEntry(menu, child)) delete entry;
    // The child being hidden may still be counted: it is leaving.
    int left = 0;
    for (int i = 0; i < main->MDIChildCount(); ++i)
        if (main->MDIChildren(i) != child && main->MDIChildren(i)->GetVisible()) ++left;
    if (left > 0) return;
    std::string name;
    for (int i = 0; i < menu->Count(); ++i)
        if (ChildEntryName(menu->Items(i), name)) {
            delete menu->Items(i);
            // The delete has changed the list being walked, so the loop must not go on with the
            // old index.
            break;
        }
}

void TbsSkinForm::UpdateChildMenuItemCaption(TCustomForm* child)
{
    TCustomForm* main = Application->MainForm;
    if (!main || !GetSkinForm(main) || !main->GetWindowMenu() || !child) return;
    if (TMenuItem* entry = ChildEntry(main->GetWindowMenu(), child)) entry->Caption = child->GetCaption();
}

void TbsSkinForm::CheckActiveChildMenuItem()
{
    TCustomForm* main = Application->MainForm;
    if (!main || !GetSkinForm(main) || !main->GetWindowMenu()) return;
    TCustomForm* active = main->ActiveMDIChild();
    TMenuItem* menu = main->GetWindowMenu();
    std::string name;
    // With no active child every child entry loses its check mark. Other items of the menu are not
    // touched, as they lack the suffix.
    for (int i = 0; i < menu->Count(); ++i)
        if (ChildEntryName(menu->Items(i), name)) menu->Items(i)->SetChecked(active && name == active->GetName());
}

void TbsSkinForm::ChildMenuItemClick(TObject* sender)
{
    auto* entry = dynamic_cast<TMenuItem*>(sender);
    TCustomForm* main = Application->MainForm;
    std::string name;
    if (!entry || !main || !ChildEntryName(entry, name)) return;
    for (int i = 0; i < main->MDIChildCount(); ++i) {
        TCustomForm* child = main->MDIChildren(i);
        if (child->GetName() != name) continue;
        // A minimised child is restored first; showing it alone would leave it as a caption at the
        // bottom.
        if (TbsSkinForm* f = GetSkinForm(child); f && f->GetWindowState() == TWindowState::wsMinimized)
            f->SetWindowState(TWindowState::wsNormal);
        child->Show();
    }
}

// Without a handler the child is accepted. The handler is this component's own, while the bar
// belongs to the main form's.
void TbsSkinForm::AddChildToTabsBar(TCustomForm* child)
{
    bool accept = true;
    if (OnAcceptToMDITabsBar) OnAcceptToMDITabsBar(accept);
    TbsSkinForm* main = MainSkinForm();
    if (accept && main && main->mdiTabsBar_) main->mdiTabsBar_->AddTab(child);
}

void TbsSkinForm::RemoveChildFromTabsBar(TCustomForm* child)
{
    TbsSkinForm* main = MainSkinForm();
    if (main && main->mdiTabsBar_) main->mdiTabsBar_->RemoveTab(child);
}

void TbsSkinForm::RepaintChildTab(TCustomForm* child)
{
    TbsSkinForm* main = MainSkinForm();
    if (!main || !main->mdiTabsBar_ || !main->mdiTabsBar_->HandleAllocated()) return;
    // The bar is one off-screen picture: the tab is drawn again through its paint.
    for (auto& t : main->mdiTabsBar_->Tabs())
        if (t->Child == child) main->mdiTabsBar_->Repaint();
}

// More than one child can be maximised, so the active one is preferred and the child order decides
// only after it.
TCustomForm* TbsSkinForm::GetMaximizedMDIChildForm()
{
    TCustomForm* main = Application->MainForm;
    if (!main) return nullptr;
    const auto maximised = [](TCustomForm* f) {
        // The null test comes first because there may be no active child.
        TbsSkinForm* s = f && f->GetVisible() ? GetSkinForm(f) : nullptr;
        return s && s->GetWindowState() == TWindowState::wsMaximized;
    };
    if (maximised(main->ActiveMDIChild())) return main->ActiveMDIChild();
    for (int i = 0; i < main->MDIChildCount(); ++i)
        if (maximised(main->MDIChildren(i))) return main->MDIChildren(i);
    return nullptr;
}

// The children are refitted before the minimised ones are lined up. A child with no window yet is
// left out of the message.
void TbsSkinForm::RefitMDIChildren()
{
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
        TCustomForm* child = form_->MDIChildren(i);
        if (child->HandleAllocated()) win::SendMessage(child->Handle(), BSM_MDICHILDREFIT, 0, 0);
    }
    ArrangeMinimizedMDIChildren();
}

// Starts from the main form's whole client area and cuts off what visible aligned controls take.
// In a client area of 800 by 600, a toolbar down to 40 and a status bar from 580 leave {0, 40,
// 800, 580}. Of several controls on one side the innermost counts. Without a main form r keeps the
// caller's value.
void TbsSkinForm::GetMDIClientArea(win::RECT& r)
{
    TCustomForm* main = Application->MainForm;
    if (!main) return;
    int top = 0, left = 0, bottom = main->ClientHeight(), right = main->ClientWidth();
    for (int i = 0; i < main->ControlCount(); ++i) {
        TControl* c = main->Controls(i);
        if (!c->GetVisible()) continue;
        switch (c->GetAlign()) {
        case TAlign::alTop: top = std::max(top, c->GetTop() + c->GetHeight()); break;
        case TAlign::alBottom: bottom = std::min(bottom, c->GetTop()); break;
        case TAlign::alLeft: left = std::max(left, c->GetLeft() + c->GetWidth()); break;
        case TAlign::alRight: right = std::min(right, c->GetLeft()); break;
        default: break;
        }
    }
    r = win::RECT{left, top, right, bottom};
}

// Each child is placed before the next one asks, so later ones see the places already given away.
void TbsSkinForm::ArrangeMinimizedMDIChildren()
{
    for (int i = 0; i < form_->MDIChildCount(); ++i) {
        TbsSkinForm* f = GetSkinForm(form_->MDIChildren(i));
        if (!f || f->GetWindowState() != TWindowState::wsMinimized) continue;
        win::POINT p{};
        f->GetMinimizedPosition(p);
        f->form_->SetBounds(p.x, p.y, f->form_->GetWidth(), f->form_->GetHeight());
    }
}

// Finds the first free place on a grid that fills from the bottom left to the right, then row by
// row upwards. In an area of 500 by 400 with captions of 200 by 30 the places are (0, 370), (200,
// 370) and then (0, 340), as a third would end at 600.
void TbsSkinForm::GetMinimizedPosition(win::POINT& p)
{
    const int w = GetMinWidth(), h = GetMinHeight();
    win::RECT a{};
    GetMDIClientArea(a);
    // Only the width and height of the area count: children are positioned relative to the MDI
    // client, not to the main form.
    int x = 0, y = RectHeight(a) - h;
    TCustomForm* main = Application->MainForm;
    const auto taken = [&](int cx, int cy) {
        if (!main) return false;
        for (int i = 0; i < main->MDIChildCount(); ++i) {
            TCustomForm* c = main->MDIChildren(i);
            TbsSkinForm* f = GetSkinForm(c);
            // A place is taken only by an exact match, so a minimised child that was dragged off
            // the grid blocks nothing. The form itself is skipped, or its own position would count
            // as taken.
            if (c != form_ && c->GetVisible() && f && f->GetWindowState() == TWindowState::wsMinimized &&
                c->GetLeft() == cx && c->GetTop() == cy)
                return true;
        }
        return false;
    };
    while (taken(x, y)) {
        x += w;
        if (x + w > RectWidth(a)) {
            x = 0;
            y -= h;
            // When the rows are used up the first place is given again, on top of another child;
            // this also makes sure that the loop ends.
            if (y < 0) {
                y = RectHeight(a) - h;
                break;
            }
        }
    }
    p = win::POINT{x, y};
}

void TbsSkinForm::MinimizeMDIChild()
{
    // The minimised child stays in the client area as its caption alone.
    win::POINT p{};
    GetMinimizedPosition(p);
    form_->SetBounds(p.x, p.y, GetMinWidth(), GetMinHeight());
}

void TbsSkinForm::UpdateMainMenuBarMDIButtons()
{
    TbsSkinForm* main = MainSkinForm();
    if (!main || !main->mainMenuBar_) return;
    TbsSkinMainMenuBar* bar = main->mainMenuBar_;
    if (bar->ChildMenuMerged || bar->GetChildMainMenu()) bar->RefreshItems();
}

void TbsSkinForm::UpdateMainMDITabs()
{
    TbsSkinForm* main = MainSkinForm();
    if (main && main->mdiTabsBar_) main->mdiTabsBar_->UpdateActiveTab();
}

// Puts this component's handler in front of the MDI client's window procedure and keeps the old
// one to pass messages on.
void TbsSkinForm::HookMDIClient()
{
    TWinControl* client = form_->MDIClient();
    // Hooking the same client twice would store our own handler as the old procedure, and every
    // message passed on would call itself without end.
    if (!client || hookedMDIClient_ == client) return;
    UnhookMDIClient();
    hookedMDIClient_ = client;
    // The client may go first (a component made after it): its removal is heard.
    client->FreeNotification(this);
    oldMDIClientProc_ = client->WindowProc;
    client->WindowProc = [this](TMessage& m) { MDIClientWndProc(m); };
    client->Invalidate();
}

// Puts the saved procedure back. A second call does nothing, as the pointer is cleared.
void TbsSkinForm::UnhookMDIClient()
{
    if (!hookedMDIClient_) return;
    // The hook must not outlive this component.
    hookedMDIClient_->RemoveFreeNotification(this);
    hookedMDIClient_->WindowProc = oldMDIClientProc_;
    hookedMDIClient_ = nullptr;
}

// Paints by what is at hand: the plain workspace colour without a skin frame, then the skin's MDI
// picture, then the form's own background.
void TbsSkinForm::PaintMDIClient(win::HDC dc)
{
    if (!skinFrameOn_) {
        const win::HBRUSH b = win::CreateSolidBrush(ColorToRGB(clAppWorkSpace));
        const win::RECT r = hookedMDIClient_->GetClientRect();
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
        DrawLogo(dc);
        return;
    }
    // skinData_ is used untested from here on, so skinFrameOn_ may be set only while there is a
    // skin data object.
    if (const TbsSkinPicture* p = skinData_->GetActivePicture(skinData_->MDIBGPictureIndex); p && p->Handle()) {
        TbsBitmapDC src(p->Handle());
        SpreadClientPicture(dc, src.Ref().dc, p->Width(), p->Height(), skinData_->MDIBGStretchEffect,
                            skinData_->MDIBGStretchType);
        DrawLogo(dc);
        return;
    }
    EraseBackground(dc);
}

void TbsSkinForm::MDIClientWndProc(TMessage& m)
{
    switch (m.Msg) {
    case win::WM_SIZE:
        // The client handles its new size first; the children are then refitted to an area that is
        // already right.
        oldMDIClientProc_(m);
        RefitMDIChildren();
        // Only a background that depends on the size is drawn again in full: a logo, or a
        // stretched picture, where index -1 means that the skin has no MDI picture and the form's
        // own background is used.
        if (!logo_.Empty() || (skinFrameOn_ && ((skinData_->StretchEffect && skinData_->MDIBGPictureIndex == -1) ||
                                                (skinData_->MDIBGStretchEffect && skinData_->MDIBGPictureIndex != -1))))
            hookedMDIClient_->Invalidate();
        return;
    case win::WM_ERASEBKGND:
        PaintMDIClient(static_cast<win::HDC>(m.WParam));
        // Tells Windows that the background is done, so the old procedure is not asked to erase
        // over it.
        m.Result = 1;
        return;
    default: oldMDIClientProc_(m);
    }
}

// Builds the text anew at each call: a main form captioned Editor with a maximised child Notes
// gives Editor - [Notes]. Without such a child it is the form's own caption.
std::string TbsSkinForm::FrameCaptionText()
{
    std::string text = form_->GetCaption();
    if (form_->GetFormStyle() == TFormStyle::fsMDIForm && mdiChildMaximized_)
        if (TCustomForm* child = GetMaximizedMDIChildForm()) text += " - [" + child->GetCaption() + "]";
    return text;
}
