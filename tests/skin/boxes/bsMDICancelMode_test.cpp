// An MDI parent that moves, is clicked or loses activation closes what its
// own combo boxes dropped down and the skinned menu of its active child.

#include "support/BoxesKit.h"

#include "platform/components/Application.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Panel.h"
#include "platform/win/Window.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include <algorithm>

using namespace boxes;
using namespace win;

namespace {

class MDICancelModeTest : public BoxesTest {
protected:
    // Builds an MDI main form with a combo box and an edit on a top panel, plus one MDI child,
    // both forms skinned. The parent is shown before the child.
    void SetUp() override
    {
        BoxesTest::SetUp();
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(40, 40, 500, 400);
        form->SetFormStyle(TFormStyle::fsMDIForm);
        Application->MainForm = form;
        skf = new TbsSkinForm(form);
        auto* top = new TPanel(form);
        top->SetParent(form);
        top->SetAlign(TAlign::alTop);
        top->SetHeight(40);
        combo = new TbsSkinComboBox(form);
        combo->SetParent(top);
        combo->SetBounds(10, 10, 120, 20);
        for (const char* s : {"one", "two", "three"}) combo->Items()->Add(s);
        Record(combo);
        edit = new TbsSkinEdit(form);
        edit->SetParent(top);
        edit->SetBounds(150, 10, 100, 20);
        // Logs "cancel" when no control takes over and "cancel?" when one does, so the tests can
        // count the first kind alone.
        edit->OnCancelMode = [this](TObject*, TControl* taker) { log.push_back(taker ? "cancel?" : "cancel"); };
        child = new TForm(Application);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetBounds(10, 10, 200, 150);
        childSkf = new TbsSkinForm(child);
        form->Show();
        Pump();
        child->Show();
        Pump();
    }
    bool ListShown() const
    {
        // HandleAllocated() has to come first: in the VCL, reading Handle creates the window if
        // there is none yet.
        return combo->PopupListBox->HandleAllocated() && IsWindowVisible(combo->PopupListBox->Handle());
    }
    TbsSkinForm* skf = nullptr;
    TbsSkinComboBox* combo = nullptr;
    TbsSkinEdit* edit = nullptr;
    TForm* child = nullptr;
    TbsSkinForm* childSkf = nullptr;
};

TEST_F(MDICancelModeTest, MovingTheParentClosesItsDroppedDownList)
{
    combo->DropDown();
    Pump();
    ASSERT_TRUE(ListShown());
    // Drops what opening the list logged, so the counts below cover the move alone.
    log.clear();
    form->SetLeft(form->GetLeft() + 30);
    Pump();
    EXPECT_FALSE(ListShown());
    EXPECT_FALSE(combo->GetDroppedDown());
    // Exactly one: the move must not report the closing twice.
    EXPECT_EQ(std::count(log.begin(), log.end(), "closeup"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel"), 1) << "the edit hears of it too";

    // Hidden or disabled controls are left alone.
    combo->DropDown();
    Pump();
    // The combo box stays enabled, so the next press still closes its list while the edit gets no
    // cancel call.
    edit->SetEnabled(false);
    log.clear();
    // Sent straight to the window procedure as a press on the title bar, so the closing is tested
    // without moving the form.
    SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Pump();
    EXPECT_FALSE(ListShown());
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel"), 0);
}

TEST_F(MDICancelModeTest, APressOnTheParentClosesTheActiveChildsMenu)
{
    auto* menu = new TbsSkinPopupMenu(child);
    auto* item = new TMenuItem(child);
    item->Caption = "Item";
    menu->Items()->Add(item);
    // Menus of MDI children open on the parent's engine unless they name the child.
    menu->HostForm = child;
    // Popup takes screen coordinates, so the menu opens 20 pixels inside the child's client area.
    menu->Popup(child->ClientOrigin().x + 20, child->ClientOrigin().y + 20);
    Pump();
    ASSERT_TRUE(childSkf->SkinMenu()->MenuOpen);
    // A precondition: the press on the parent reaches the menu through its active child, so
    // another active child would make the test meaningless.
    ASSERT_EQ(form->ActiveMDIChild(), child);
    SendMessage(form->Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    Pump();
    EXPECT_FALSE(childSkf->SkinMenu()->MenuOpen);
    EXPECT_FALSE(childSkf->SkinMenuIsOpen());
    // Closing has to release the application message hook too, not just hide the menu.
    EXPECT_FALSE(childSkf->AppMessageHooked());
}

} // namespace
