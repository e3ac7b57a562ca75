// MDI of the forms: children live in the parent's client window, the
// child shown or pressed last is the active one and hears of it, and the
// list follows children that go.

#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/Panel.h"

#include "support/FormTestKit.h"

#include <vector>

using namespace win;

namespace {

// A child that records the WM_NCACTIVATE it gets.
class TRecordingForm : public TForm {
public:
    using TForm::TForm;
    std::vector<bool> ncActivations;
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_NCACTIVATE) ncActivations.push_back(m.WParam != 0);
        TForm::Dispatch(m);
    }
};

class FormMDITest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        parent = new TForm(Application);
        parent->SetFormStyle(TFormStyle::fsMDIForm);
        parent->SetBounds(40, 40, 600, 400);
        Application->MainForm = parent;
        auto* top = new TPanel(parent);
        top->SetAlign(TAlign::alTop);
        top->SetHeight(30);
        top->SetParent(parent);
        parent->Show();
        Pump();
    }

    TRecordingForm* NewChild(int x, int y)
    {
        auto* f = new TRecordingForm(Application);
        f->SetFormStyle(TFormStyle::fsMDIChild);
        f->SetBounds(x, y, 200, 150);
        return f;
    }

    TForm* parent = nullptr;
};

TEST_F(FormMDITest, ChildrenAreChildWindowsOfTheClientArea)
{
    TRecordingForm* a = NewChild(10, 20);
    a->Show();
    Pump();
    ASSERT_NE(parent->MDIClient(), nullptr);
    EXPECT_EQ(parent->MDIClient()->BoundsRect(), (RECT{0, 30, parent->ClientWidth(), parent->ClientHeight()}));
    EXPECT_EQ(GetParent(a->Handle()), parent->MDIClient()->Handle());
    EXPECT_EQ(a->MDIParent(), parent);
    // Positions are in the client window: the child's corner is below the panel.
    const POINT s = a->ClientToScreen(POINT{0, 0});
    const POINT c = parent->MDIClient()->ClientToScreen(POINT{10, 20});
    EXPECT_GE(s.x, c.x);
    EXPECT_GE(s.y, c.y);
    // The parent stays the active window.
    EXPECT_TRUE(parent->Active());
    // A form that is not a child is untouched.
    auto* plain = new TForm(Application);
    plain->Show();
    Pump();
    EXPECT_EQ(plain->MDIParent(), nullptr);
    EXPECT_EQ(parent->MDIChildCount(), 1);
}

TEST_F(FormMDITest, TheChildShownOrPressedLastIsActive)
{
    TRecordingForm* a = NewChild(10, 10);
    TRecordingForm* b = NewChild(100, 60);
    a->Show();
    Pump();
    b->Show();
    Pump();
    EXPECT_EQ(parent->ActiveMDIChild(), b);
    EXPECT_EQ(a->ncActivations, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->ncActivations, (std::vector<bool>{true}));
    // A press on a control inside the child behind brings it forward.
    auto* button = new TButton(a);
    button->SetParent(a);
    button->SetBounds(5, 5, 60, 24);
    Pump();
    Click(button, POINT{10, 10});
    EXPECT_EQ(parent->ActiveMDIChild(), a);
    EXPECT_EQ(a->ncActivations.back(), true);
    EXPECT_EQ(b->ncActivations.back(), false);
    // In front now: the point both cover belongs to it.
    const POINT both = parent->MDIClient()->ScreenToClient(b->ClientToScreen(POINT{20, 20}));
    EXPECT_EQ(ChildWindowFromPoint(parent->MDIClient()->Handle(), both), a->Handle());
}

TEST_F(FormMDITest, HidingOrFreeingTheActiveChildHandsOnToTheOneBefore)
{
    TRecordingForm* a = NewChild(10, 10);
    TRecordingForm* b = NewChild(40, 40);
    TRecordingForm* c = NewChild(70, 70);
    for (TForm* f : {static_cast<TForm*>(a), static_cast<TForm*>(b), static_cast<TForm*>(c)}) {
        f->Show();
        Pump();
    }
    c->Hide();
    Pump();
    EXPECT_EQ(parent->ActiveMDIChild(), b);
    delete b;
    Pump();
    EXPECT_EQ(parent->MDIChildCount(), 2);
    EXPECT_EQ(parent->ActiveMDIChild(), a);
    a->Hide();
    Pump();
    EXPECT_EQ(parent->ActiveMDIChild(), nullptr);
    // Children outlive a parent that goes first without harm.
    delete parent;
    parent = nullptr;
    EXPECT_EQ(c->MDIParent(), nullptr);
}

} // namespace
