// Controls on a form built in code, on the headless display: alignment,
// anchors, parent font and colour, mouse routing, capture and hover.
#include "platform/components/Form.h"
#include "platform/components/GraphicControl.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

// A windowless box that records its mouse events.
class Box : public TGraphicControl {
public:
    explicit Box(TComponent* owner) : TGraphicControl(owner)
    {
        // Every handler appends one entry to log, so a test can compare the whole order of events
        // in one check. The coordinates are written as the handler receives them: a press at 5,6
        // inside the box becomes "down 5,6".
        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        };
        OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
            log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        };
        OnClick = [this](TObject*) { log.push_back("click"); };
        OnMouseEnter = [this](TObject*) { log.push_back("enter"); };
        OnMouseLeave = [this](TObject*) { log.push_back("leave"); };
    }
    std::vector<std::string> log;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(RECT{0, 0, GetWidth(), GetHeight()});
    }
};

// Without a border the client area is as large as the bounds, so the rectangles in the tests can
// be compared with the form's size directly: a 400x300 form gives its aligned children the full
// 400x300.
TForm* PlainForm(RECT r)
{
    auto* f = new TForm(Application);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBoundsRect(r);
    return f;
}

// Builds a child owned by the form around the parent, or by the parent itself when there is no
// such form. Bounds go in before the alignment, because an aligned control takes its thickness and
// its place in the order from them: a rectangle 30 high with alTop keeps the 30 and has its width
// stretched.
template <class T>
T* Put(TWinControl* parent, RECT r, TAlign align = TAlign::alNone)
{
    T* c = new T(GetParentForm(parent) ? static_cast<TComponent*>(GetParentForm(parent)) : parent);
    c->SetParent(parent);
    c->SetBoundsRect(r);
    c->SetAlign(align);
    return c;
}

} // namespace

class TControlTest : public FormTest {};

TEST_F(TControlTest, AlignedPanelsFollowTheFormSize)
{
    TForm* f = PlainForm(RECT{0, 0, 400, 300});
    auto* top = Put<TPanel>(f, RECT{0, 0, 10, 30}, TAlign::alTop);
    auto* top2 = Put<TPanel>(f, RECT{0, 100, 10, 110}, TAlign::alTop); // below `top`: by position
    auto* bottom = Put<TPanel>(f, RECT{0, 0, 10, 20}, TAlign::alBottom);
    auto* left = Put<TPanel>(f, RECT{0, 0, 50, 10}, TAlign::alLeft);
    auto* right = Put<TPanel>(f, RECT{0, 0, 40, 10}, TAlign::alRight);
    auto* client = Put<TPanel>(f, RECT{}, TAlign::alClient);
    // The strips are taken off in turn: top and bottom first over the full width, then left and
    // right between them, and the client panel gets what remains. Heights 30 and 10 put the left
    // panel at 40. At 500x420 the client panel is {50, 40, 460, 400}, so 410 wide and 360 high.
    auto check = [&](int w, int h) {
        EXPECT_EQ(top->BoundsRect(), (RECT{0, 0, w, 30}));
        EXPECT_EQ(top2->BoundsRect(), (RECT{0, 30, w, 40}));
        EXPECT_EQ(bottom->BoundsRect(), (RECT{0, h - 20, w, h}));
        EXPECT_EQ(left->BoundsRect(), (RECT{0, 40, 50, h - 20}));
        EXPECT_EQ(right->BoundsRect(), (RECT{w - 40, 40, w, h - 20}));
        EXPECT_EQ(client->BoundsRect(), (RECT{50, 40, w - 40, h - 20}));
    };
    check(400, 300);
    f->Show();
    f->SetBounds(0, 0, 500, 420);
    Pump();
    check(500, 420);
    EXPECT_EQ(client->ClientWidth(), 410);

    // A hidden aligned control gives up its space at once, without a pump: the 10 rows of top2 go
    // and the left panel moves from 40 to 30.
    top2->Hide();
    EXPECT_EQ(left->GetTop(), 30);
    top2->Show();
    EXPECT_EQ(left->GetTop(), 40);

    // Inside a panel the children stay within the bevel and border.
    client->SetBorderWidth(3);
    auto* inner = Put<TPanel>(client, RECT{}, TAlign::alClient);
    // The border of 3 and a bevel of 1 leave 4 on each side of the 410x360 panel.
    EXPECT_EQ(inner->BoundsRect(), (RECT{4, 4, 410 - 4, 360 - 4}));
}

TEST_F(TControlTest, AnchorsKeepTheirDistancesOnResize)
{
    TForm* f = PlainForm(RECT{0, 0, 400, 300});
    auto* ok = Put<TPanel>(f, RECT{300, 250, 380, 275});
    // With right and bottom anchors the panel keeps 20 to the right edge and 25 to the bottom, so
    // it moves and keeps its size. The next panel, anchored left and right, keeps 10 on both sides
    // and grows from 380 to 480 wide.
    ok->SetAnchors(akRight | akBottom);
    auto* wide = Put<TPanel>(f, RECT{10, 10, 390, 30});
    wide->SetAnchors(akLeft | akTop | akRight);
    auto* fixed = Put<TPanel>(f, RECT{10, 40, 50, 60});
    f->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(ok->BoundsRect(), (RECT{400, 350, 480, 375}));
    EXPECT_EQ(wide->BoundsRect(), (RECT{10, 10, 490, 30}));
    EXPECT_EQ(fixed->BoundsRect(), (RECT{10, 40, 50, 60}));
    // Moved by hand: the new distances count from then on.
    ok->SetLeft(200);
    // At left 200 and 80 wide the panel ends 220 before the edge of the 500 wide form. At 450 it
    // must end at 230, which puts its left at 150.
    f->SetBounds(0, 0, 450, 400);
    EXPECT_EQ(ok->GetLeft(), 150);
}

TEST_F(TControlTest, ParentFontAndColourFlowDownUntilSetOwn)
{
    TForm* f = PlainForm(RECT{0, 0, 200, 100});
    auto* panel = Put<TPanel>(f, RECT{0, 0, 100, 50});
    auto* a = Put<TLabel>(panel, RECT{0, 0, 10, 10});
    auto* b = Put<TLabel>(panel, RECT{0, 20, 10, 30});
    EXPECT_TRUE(a->GetParentColor());
    f->Font()->SetSize(14);
    EXPECT_EQ(panel->Font()->GetSize(), 14);
    EXPECT_EQ(a->Font()->GetSize(), 14) << "through two levels";
    // Changing any part of its own font cuts the label off from its parent: it keeps the size 14
    // it had inherited until SetParentFont takes the parent's font again.
    b->Font()->SetStyle(fsBold);
    EXPECT_FALSE(b->GetParentFont());
    f->Font()->SetSize(20);
    EXPECT_EQ(a->Font()->GetSize(), 20);
    EXPECT_EQ(b->Font()->GetSize(), 14);
    b->SetParentFont(true);
    EXPECT_EQ(b->Font()->GetSize(), 20);

    panel->SetColor(clYellow);
    EXPECT_EQ(a->GetColor(), clYellow);
    a->SetColor(clRed);
    EXPECT_FALSE(a->GetParentColor());
    panel->SetColor(clAqua);
    EXPECT_EQ(a->GetColor(), clRed);
    EXPECT_EQ(b->GetColor(), clAqua);
}

TEST_F(TControlTest, TextChangeIsAnnouncedOnlyWhenTheTextChanges)
{
    TForm* f = PlainForm(RECT{0, 0, 200, 100});
    auto* p = Put<TPanel>(f, RECT{0, 0, 50, 20});
    int changes = 0;
    auto old = p->WindowProc;
    // Counts each message and then passes it to the former procedure, without which the panel
    // would no longer handle its own messages.
    p->WindowProc = [&, old](TMessage& m) {
        if (m.Msg == CM_TEXTCHANGED) ++changes;
        old(m);
    };
    p->SetText("甲");
    p->SetText("甲");
    p->SetCaption("乙");
    // Three calls, two changes: the second 甲 equals the text already there, and SetCaption goes
    // through the same announcement as SetText.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(p->GetText(), "乙");
    EXPECT_EQ(GetWindowText(p->Handle()), "乙");
}

TEST_F(TControlTest, WindowlessControlsGetTheirMouseInTheirOwnCoordinates)
{
    TForm* f = PlainForm(RECT{100, 100, 400, 300});
    auto* panel = Put<TPanel>(f, RECT{20, 20, 220, 120});
    auto* box = Put<Box>(panel, RECT{10, 10, 60, 40});
    f->Show();
    Pump();

    Click(box, POINT{5, 6});
    EXPECT_EQ(box->log, (std::vector<std::string>{"enter", "down 5,6", "click", "up 5,6"}));

    // Pressed inside, released outside: the box keeps the mouse, but no click.
    box->log.clear();
    // The outer point is beyond the 50x30 box but still inside the panel, so the panel is under
    // the mouse after the release. The log starts without "enter" because the click before left
    // the pointer over the box.
    const POINT in = At(box, POINT{5, 5}), out = At(box, POINT{100, 70});
    headless::MouseDown(in.x, in.y);
    headless::MoveMouse(out.x, out.y);
    headless::MouseUp(out.x, out.y);
    Pump();
    EXPECT_EQ(box->log, (std::vector<std::string>{"down 5,5", "leave", "up 100,70"}));
    EXPECT_EQ(MouseControl(), panel);

    // The panel hears the mouse where no windowless child is.
    int panelClicks = 0;
    panel->OnClick = [&](TObject*) { ++panelClicks; };
    Click(panel, POINT{150, 80});
    EXPECT_EQ(panelClicks, 1);
    // Leaving every window of ours leaves the control too.
    box->log.clear();
    MoveTo(box, POINT{3, 3});
    headless::MoveMouse(900, 700);
    Pump();
    EXPECT_EQ(box->log, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(MouseControl(), nullptr);

    // The pointer takes the shape of the control under it; the screen's cursor wins.
    box->Cursor = crHandPoint;
    MoveTo(box, POINT{3, 3});
    EXPECT_EQ(headless::CursorShape(), IDC_HAND);
    Screen->SetCursor(crHourGlass);
    MoveTo(box, POINT{4, 4});
    EXPECT_EQ(headless::CursorShape(), IDC_WAIT);
    Screen->SetCursor(crDefault);

    box->SetEnabled(false);
    Click(box, POINT{5, 5});
    EXPECT_EQ(panelClicks, 2) << "a disabled windowless control lets its parent have the click";
}

TEST_F(TControlTest, PressOnAControlCancelsTheModeOfTheFocusedOne)
{
    struct Pane : TPanel {
        using TPanel::TPanel;
        std::vector<LPARAM> cancels;
        void Dispatch(TMessage& m) override
        {
            // LParam names the control that was pressed. It is noted before the base class handles
            // the message.
            if (m.Msg == CM_CANCELMODE) cancels.push_back(m.LParam);
            TPanel::Dispatch(m);
        }
    };
    TForm* f = PlainForm(RECT{0, 0, 300, 200});
    auto* a = Put<Pane>(f, RECT{0, 0, 100, 50});
    auto* b = Put<Pane>(f, RECT{0, 100, 100, 150});
    auto* box = Put<Box>(b, RECT{10, 10, 30, 30});
    a->SetTabStop(true);
    f->Show();
    a->SetFocus();
    Pump();
    ASSERT_EQ(f->ActiveControl(), a);
    Click(b, POINT{80, 40});
    Click(box, POINT{1, 1});
    // Both pointers are cast to TControl first, since that is the address the message carries; a
    // pointer to a derived class need not have the same value.
    EXPECT_EQ(a->cancels, (std::vector<LPARAM>{reinterpret_cast<LPARAM>(static_cast<TControl*>(b)),
                                               reinterpret_cast<LPARAM>(static_cast<TControl*>(box))}));
}
