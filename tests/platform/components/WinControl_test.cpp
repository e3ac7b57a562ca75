// Windowed controls: handles on demand, recreation, message dispatch,
// painting, focus and the keyboard pipeline.
#include "platform/components/Button.h"
#include "platform/components/CustomControl.h"
#include "platform/components/Form.h"
#include "platform/components/GraphicControl.h"
#include "platform/components/Panel.h"
#include "platform/components/ScrollingWinControl.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/Gdi.h"

#include <functional>

#include "support/FormTestKit.h"

using namespace win;

namespace {

// Shared by the panes of a test, so that the order of events between controls can be compared. A
// test that reads it clears it first.
std::vector<std::string> gEvents;

// A focusable pane that paints a red square, logs focus and characters,
// and can ask for special keys.
class Pane : public TCustomControl {
public:
    Pane(TComponent* owner, std::string name) : TCustomControl(owner)
    {
        SetName(name);
        SetTabStop(true);
        // The name is read when the event fires, not when the handler is set.
        OnEnter = [this](TObject*) { gEvents.push_back("enter " + GetName()); };
        OnExit = [this](TObject*) { gEvents.push_back("exit " + GetName()); };
    }
    UINT wantKey = 0;
    DWORD extraExStyle = 0;
    std::string chars;

    void DefaultHandler(TMessage& m) override
    {
        // Only characters that the control's own key handling let through arrive here, so chars
        // shows the result after OnKeyPress has changed or dropped them.
        if (m.Msg == WM_CHAR) chars += static_cast<char>(m.WParam);
        TCustomControl::DefaultHandler(m);
    }
    void Dispatch(TMessage& m) override
    {
        // A result of 1 claims the key for this control, so it is not used for moving the focus.
        // With wantKey at 0 nothing is claimed.
        if (m.Msg == CM_WANTSPECIALKEY && wantKey && m.WParam == wantKey) {
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
    }

protected:
    void CreateParams(TCreateParams& p) override
    {
        TCustomControl::CreateParams(p);
        // Added after the base class has filled the structure, which might otherwise overwrite it.
        p.ExStyle |= extraExStyle;
    }
    void Paint() override
    {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(RECT{2, 2, 6, 6});
    }
};

TForm* NewForm(RECT r)
{
    auto* f = new TForm(Application);
    // Without a border, client and window coordinates coincide, so the positions and pixels in the
    // tests need no offset.
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBoundsRect(r);
    return f;
}

Pane* AddPane(TForm* f, const char* name, RECT r)
{
    // The form is the owner, which governs lifetime; the parent, which governs where the control
    // is shown, is set separately.
    auto* p = new Pane(f, name);
    p->SetParent(f);
    p->SetBoundsRect(r);
    return p;
}

} // namespace

class TWinControlTest : public FormTest {};

TEST_F(TWinControlTest, HandleIsMadeOnDemandFromCreateParamsAndSurvivesRecreation)
{
    auto* loose = new Pane(Application, "Loose");
    // Must be set before the first Handle call, because CreateParams reads it when the window is
    // made.
    loose->extraExStyle = WS_EX_TRANSPARENT;
    loose->SetText("文字");
    EXPECT_FALSE(loose->HandleAllocated());
    const HWND first = loose->Handle();
    EXPECT_TRUE(loose->HandleAllocated());
    EXPECT_EQ(FindControl(first), loose);
    EXPECT_TRUE(GetWindowLong(first, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    EXPECT_EQ(GetClassName(first), "TCustomControl");

    // Parented under a form: the child window lives in the form's window.
    TForm* f = NewForm(RECT{0, 0, 200, 100});
    loose->SetParent(f);
    loose->SetBounds(10, 20, 30, 40);
    EXPECT_EQ(GetParent(loose->Handle()), f->Handle());
    RECT r;
    GetWindowRect(loose->Handle(), &r);
    // GetWindowRect gives screen coordinates. They equal the bounds only because the form sits at
    // 0,0: the right edge is 10 + 30 = 40 and the bottom edge is 20 + 40 = 60.
    EXPECT_EQ(r, (RECT{10, 20, 40, 60}));

    loose->SetText("新的");
    // The window is replaced while the control object stays. The old handle must stop resolving to
    // the control, and text, bounds and extra style must turn up on the new window.
    loose->RecreateWnd();
    EXPECT_NE(loose->Handle(), first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(FindControl(first), nullptr);
    EXPECT_EQ(GetWindowText(loose->Handle()), "新的");
    EXPECT_EQ(loose->BoundsRect(), (RECT{10, 20, 40, 60}));
    EXPECT_TRUE(GetWindowLong(loose->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) << "CreateParams runs again";
}

TEST_F(TWinControlTest, WindowProcCanBeReplacedAndChained)
{
    TForm* f = NewForm(RECT{0, 0, 200, 100});
    Pane* p = AddPane(f, "P", RECT{0, 0, 50, 50});
    std::vector<UINT> seen;
    TWndMethod saved = p->WindowProc;
    // The previous procedure is captured by value, since the lambda calls it for every message it
    // does not handle itself. The other locals are captured by reference.
    p->WindowProc = [&, saved](TMessage& m) {
        seen.push_back(m.Msg);
        if (m.Msg == WM_USER + 7) {
            m.Result = 42; // handled here, never reaches the control
            return;
        }
        saved(m);
    };
    EXPECT_EQ(SendMessage(p->Handle(), WM_USER + 7, 0, 0), 42);
    bool entered = false;
    p->OnMouseEnter = [&](TObject*) { entered = true; };
    p->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(p->MouseInControl());
    // Goes in through the window handle rather than the control, which shows that messages sent to
    // the window also pass the replaced procedure.
    SetWindowText(p->Handle(), "x");
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_SETTEXT), seen.end());
    EXPECT_EQ(p->GetText(), "x");
    // Put back before the locals captured by reference go out of scope; the form outlives this
    // function and may still receive messages.
    p->WindowProc = saved;
}

TEST_F(TWinControlTest, PaintsBackgroundSelfAndWindowlessChildren)
{
    struct Dot : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        void Paint() override { Canvas()->SetPixel(0, 0, clLime); }
    };
    TForm* f = NewForm(RECT{50, 50, 150, 120});
    f->SetColor(clBlue);
    Pane* p = AddPane(f, "P", RECT{10, 10, 30, 30});
    p->SetColor(clYellow);
    auto* dot = new Dot(f);
    dot->SetParent(p);
    dot->SetBounds(8, 9, 4, 4);
    f->Show();
    PaintAllNow();
    // The image is the form's own, so its position on the screen at 50,50 plays no part in the
    // coordinates below.
    const Image img = headless::WindowImage(f->Handle());
    ASSERT_EQ(img.width, 100);
    // Drops the top byte and leaves red, green and blue, in that order from the high end.
    auto px = [&](int x, int y) { return img.At(x, y) & 0xFFFFFF; };
    EXPECT_EQ(px(5, 5), 0x0000FFu);      // the form's colour
    EXPECT_EQ(px(10 + 1, 10 + 1), 0xFFFF00u); // the pane's background
    EXPECT_EQ(px(10 + 3, 10 + 3), 0xFF0000u); // Paint's square
    // The child is at 8,9 inside a pane at 10,10, so its pixel is at 18,19 in the form.
    EXPECT_EQ(px(10 + 8, 10 + 9), 0x00FF00u); // the windowless child, at its place in the pane
    // One pixel to the right is still inside the child's bounds but was not painted by it, so the
    // pane's background must show through.
    EXPECT_EQ(px(10 + 9, 10 + 9), 0xFFFF00u);
}

TEST_F(TWinControlTest, TabMovesFocusInTabOrderWithEnterAndExit)
{
    TForm* f = NewForm(RECT{0, 0, 300, 200});
    Pane* a = AddPane(f, "A", RECT{0, 0, 20, 20});
    Pane* b = AddPane(f, "B", RECT{30, 0, 50, 20});
    Pane* c = AddPane(f, "C", RECT{60, 0, 80, 20});
    Pane* off = AddPane(f, "Off", RECT{90, 0, 110, 20});
    Pane* hidden = AddPane(f, "Hidden", RECT{120, 0, 140, 20});
    auto* group = new TPanel(f);
    group->SetParent(f);
    group->SetBounds(0, 50, 200, 100);
    // Owned by the form but placed in the panel, so Tab has to go down into a container to reach
    // it.
    auto* inner = new Pane(f, "Inner");
    inner->SetParent(group);
    off->SetEnabled(false);
    hidden->Hide();
    b->SetTabStop(false);
    c->SetTabOrder(0); // C, A, B, Off, Hidden, group(Inner)
    // Moving C to the front pushes A from 0 to 1.
    EXPECT_EQ(a->GetTabOrder(), 1);

    // Creating the panes must not count; the log begins with the focus given by showing the form.
    gEvents.clear();
    f->Show();
    Pump();
    EXPECT_EQ(f->ActiveControl(), c) << "the first tab stop takes the focus";
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), a);
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), inner) << "B has no tab stop, Off is disabled, Hidden invisible";
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), c) << "round again";
    ShiftTab();
    EXPECT_EQ(f->ActiveControl(), inner);
    // Each move logs the exit of the old control before the enter of the new one, and skipped
    // controls leave no trace.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"enter C", "exit C", "enter A", "exit A", "enter Inner",
                                                 "exit Inner", "enter C", "exit C", "enter Inner"}));
    EXPECT_TRUE(inner->Focused());

    // A control freed on the way leaves the tab order.
    delete c;
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), a);
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), inner);

    // A control that takes Tab keeps it: the key goes on to it as a character.
    inner->wantKey = VK_TAB;
    Key(VK_TAB);
    EXPECT_EQ(f->ActiveControl(), inner);
    EXPECT_EQ(inner->chars, "\t");
}

TEST_F(TWinControlTest, KeyEventsCanChangeOrDropKeys)
{
    TForm* f = NewForm(RECT{0, 0, 300, 200});
    Pane* p = AddPane(f, "P", RECT{0, 0, 20, 20});
    std::vector<WORD> downs, ups;
    p->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { downs.push_back(key); };
    p->OnKeyUp = [&](TObject*, WORD& key, TShiftState) { ups.push_back(key); };
    // The character comes by reference: setting it to 0 drops it, and any other value replaces it.
    // Of "abc", a becomes A, b disappears and c passes.
    p->OnKeyPress = [](TObject*, char& key) {
        if (key == 'b') key = 0;
        else if (key == 'a') key = 'A';
    };
    f->Show();
    Pump();
    // Keyboard input goes to the focused control, so the results below would mean nothing without
    // this.
    ASSERT_TRUE(p->Focused());
    // Enters characters without key-down messages, which is why only the X that follows is found
    // in downs and ups.
    headless::Type("abc");
    Key('X');
    Pump();
    // "Ac" is left of the typed text, and the X key without Shift adds a lower-case x.
    EXPECT_EQ(p->chars, "Acx");
    EXPECT_EQ(downs, (std::vector<WORD>{'X'}));
    EXPECT_EQ(ups, (std::vector<WORD>{'X'}));
}

TEST_F(TWinControlTest, ChangesAreAnnouncedByTheirNotifications)
{
    TForm* f = NewForm(RECT{0, 0, 200, 100});
    Pane* parent = AddPane(f, "Parent", RECT{0, 0, 100, 100});
    auto* p = new Pane(f, "P");
    p->SetParent(parent);
    std::vector<UINT> got;
    TWndMethod saved = p->WindowProc;
    p->WindowProc = [&, saved](TMessage& m) {
        // Keeps only the component notifications; ordinary window messages pass by unrecorded.
        if (m.Msg >= CM_BASE && m.Msg < CM_BASE + 0x100) got.push_back(m.Msg);
        saved(m);
    };
    struct Case {
        std::function<void()> change;
        UINT expected;
    };
    // The rows run in order on the same controls and their effects add up. The pane gets its own
    // colour and font before the parent's are changed, so the last two checks can show that it is
    // told of the parent's change but keeps its own.
    const Case cases[] = {
        {[&] { p->SetEnabled(false); }, CM_ENABLEDCHANGED},
        {[&] { p->SetVisible(false); }, CM_VISIBLECHANGED},
        {[&] { p->SetText("x"); }, CM_TEXTCHANGED},
        {[&] { p->SetColor(clRed); }, CM_COLORCHANGED},
        {[&] { p->Font()->SetSize(20); }, CM_FONTCHANGED},
        {[&] { parent->SetColor(clBlue); }, CM_PARENTCOLORCHANGED},
        {[&] { parent->Font()->SetSize(11); }, CM_PARENTFONTCHANGED},
        {[&] { p->SetTabStop(false); }, CM_TABSTOPCHANGED},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so a notification from an earlier change cannot satisfy a later
        // one.
        got.clear();
        c.change();
        // Looks for the expected message among all those received, because one change may announce
        // more than one thing.
        EXPECT_NE(std::find(got.begin(), got.end(), c.expected), got.end()) << std::hex << c.expected;
    }
    EXPECT_FALSE(IsWindowEnabled(p->Handle()));
    EXPECT_FALSE(IsWindowVisible(p->Handle()));
    EXPECT_EQ(p->GetColor(), clRed) << "own colour kept";
    EXPECT_EQ(p->Font()->GetSize(), 20) << "own font kept";
}

TEST_F(TWinControlTest, ColourQueriesOfNativeChildrenComeBackToTheirControls)
{
    struct Edit : TWinControl {
        using TWinControl::TWinControl;
        int queries = 0;
        // A member rather than a local, because its handle is returned as the result and is used
        // for painting after Dispatch has returned.
        TBrush brush;
        void CreateParams(TCreateParams& p) override
        {
            TWinControl::CreateParams(p);
            // Called after the base class so that the native EDIT class takes effect on the filled
            // structure.
            CreateSubClass(p, "EDIT");
        }
        void Dispatch(TMessage& m) override
        {
            // The native edit asks for its colours when it paints. The query is passed back to the
            // control it concerns, which answers with a brush for the background and sets the
            // colour behind the text on the device context in WParam.
            if (m.Msg == CN_CTLCOLOREDIT) {
                ++queries;
                brush.SetColor(clLime);
                SetBkColor(static_cast<HDC>(m.WParam), RGB(0, 255, 0));
                m.Result = static_cast<LRESULT>(brush.Handle());
                return;
            }
            TWinControl::Dispatch(m);
        }
    };
    TForm* f = NewForm(RECT{0, 0, 200, 100});
    auto* e = new Edit(f);
    e->SetParent(f);
    e->SetBounds(10, 10, 100, 24);
    EXPECT_EQ(GetClassName(e->Handle()), "EDIT") << "subclassed, not renamed";
    f->Show();
    PaintAllNow();
    EXPECT_GT(e->queries, 0);
    const Image img = headless::WindowImage(f->Handle());
    // This is the middle of the edit, 50,12 inside a control at 10,10, and it is green only if the
    // returned brush was used.
    EXPECT_EQ(img.At(10 + 50, 10 + 12) & 0xFFFFFF, 0x00FF00u);
}

class TScrollingWinControlTest : public FormTest {};

TEST_F(TScrollingWinControlTest, PositionsMoveTheChildrenWithinTheRange)
{
    TForm* f = NewForm(RECT{0, 0, 100, 100});
    auto* box = new TScrollingWinControl(f);
    box->SetParent(f);
    box->SetBounds(0, 0, 100, 100);
    Pane* deep = AddPane(f, "Deep", RECT{0, 0, 10, 10});
    deep->SetParent(box);
    deep->SetBounds(10, 250, 20, 20);
    box->SetAutoScroll(true);
    // The range reaches the bottom of the lowest child: 250 + 20 = 270. Across, the child ends at
    // 10 + 20 = 30, which fits in 100, so no horizontal bar appears.
    EXPECT_EQ(box->VertScrollBar()->GetRange(), 270);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    box->VertScrollBar()->SetPosition(50);
    // Scrolling moves the child itself: 250 - 50 = 200.
    EXPECT_EQ(deep->GetTop(), 200);
    box->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    // One line is 8 pixels, so the position goes from 50 to 58 and the child's top from 200 to
    // 192.
    EXPECT_EQ(box->VertScrollBar()->GetPosition(), 58);
    EXPECT_EQ(deep->GetTop(), 192);
    box->VertScrollBar()->SetPosition(1000);
    // The position is limited to 270 - 100 = 170, where the end of the content meets the bottom of
    // the box.
    EXPECT_EQ(box->VertScrollBar()->GetPosition(), 170) << "range minus the client height";
    box->VertScrollBar()->SetPosition(0);
    box->ScrollInView(deep);
    // Scrolls only as far as needed: the child's bottom edge lands on the box's lower edge at 100,
    // and the child is not moved to the top.
    EXPECT_EQ(deep->GetTop() + deep->GetHeight(), 100);
}
