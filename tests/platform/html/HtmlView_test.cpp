// THtmlView on a form on the headless display, with the fixed-metric test
// font (20 px: one-byte characters are 10 px wide solid boxes, lines 20 px).
#include "platform/html/HtmlView.h"

#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/win/Files.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/drivers/headless/Headless.h"

#include "support/FormTestKit.h"
#include "support/TempDir.h"

using namespace win;

namespace {

constexpr const char* kStyle = "<style>body{margin:0;font-family:QuenloTest;font-size:20px}</style>";

std::string PageText(const std::string& body)
{
    return "<html><head>" + std::string(kStyle) + "</head><body>" + body + "</body></html>";
}

class THtmlViewTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBoundsRect(RECT{0, 0, 300, 200});
        view = new THtmlView(form);
        view->SetParent(form);
        view->SetAlign(TAlign::alClient);
        view->SetDefaultFont(kTestFontFace, 20);
        view->OnBeforeNavigate2 = [this](TObject* sender, const std::string& url, bool& cancel) {
            EXPECT_EQ(sender, view);
            events.push_back("before:" + url);
            cancel = cancelNavigation;
        };
        view->OnNavigateComplete2 = [this](TObject* sender, const std::string& url) {
            EXPECT_EQ(sender, view);
            events.push_back("nav:" + url);
        };
        view->OnDocumentComplete = [this](TObject*, const std::string& url) { events.push_back("doc:" + url); };
        form->Show();
        Pump();
    }

    uint32_t Pixel(int x, int y)
    {
        PaintAllNow();
        return headless::WindowImage(form->Handle()).At(x, y) & 0xFFFFFF;
    }
    std::string BodyText() { return view->Document().InnerText(view->Document().Body()); }

    TForm* form = nullptr;
    THtmlView* view = nullptr;
    std::vector<std::string> events;
    bool cancelNavigation = false;
};

TEST_F(THtmlViewTest, AnAlignedViewShowsAPageAndLinkClicksAskFirst)
{
    EXPECT_EQ(view->BoundsRect(), (RECT{0, 0, 300, 200}));
    view->LoadFromString(PageText("<div style=\"background:#ff0000;height:10px\"></div>"
                                  "<a href=\"id:1234:昵称\">AB</a> <a href=\"about:blank\">CD</a>"));
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(5, 20), 0x0000FFu); // the first link
    EXPECT_TRUE(events.empty());        // a page from text is no navigation

    // Cancelled: the exact address was asked about, and the page stays.
    cancelNavigation = true;
    Click(view, POINT{5, 20});
    EXPECT_EQ(events, std::vector<std::string>{"before:id:1234:昵称"});
    EXPECT_EQ(BodyText(), "AB CD");
    EXPECT_EQ(view->LocationURL(), "about:blank");

    // Allowed: the navigation goes on and both completions follow, posted.
    cancelNavigation = false;
    events.clear();
    Click(view, POINT{35, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"before:about:blank", "nav:about:blank", "doc:about:blank"}));
    EXPECT_EQ(BodyText(), "");
    EXPECT_FALSE(view->Busy());
}

TEST_F(THtmlViewTest, TheDocumentAndAddressSurviveANewWindow)
{
    testutil::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir / "page.htm",
                                PageText("<p id=\"top\" style=\"margin:0;height:300px;background:#00ff00\">上</p>"
                                         "<a href=\"rm:agree_5\">AB</a>")));
    const std::string url = "file://" + dir.Path() + "page.htm";
    view->Navigate(url);
    view->RecreateWnd(); // before the completions were raised: they still come
    Pump();
    EXPECT_EQ(events, (std::vector<std::string>{"before:" + url, "nav:" + url, "doc:" + url}));
    html::Node* top = view->Document().GetElementById("top");
    ASSERT_NE(top, nullptr);
    view->Document().InsertBeforeEnd(view->Document().Body(), "<b>尾</b>");
    view->ScrollToBottom();
    const int scrolled = view->ScrollTop();
    ASSERT_GT(scrolled, 0);

    const HWND before = view->Handle();
    view->RecreateWnd();
    EXPECT_NE(view->Handle(), before);
    EXPECT_EQ(view->LocationURL(), url);
    EXPECT_EQ(view->Document().GetElementById("top"), top); // the same nodes, not a copy
    EXPECT_EQ(BodyText(), "上\r\nAB尾");
    EXPECT_EQ(view->ScrollTop(), scrolled);
    EXPECT_EQ(Pixel(150, 10), 0x00FF00u); // laid out and painted by the new window

    // The form's window re-made around it, and the new window still asks before navigating.
    form->RecreateWnd();
    Pump();
    EXPECT_EQ(view->LocationURL(), url);
    EXPECT_EQ(view->Document().GetElementById("top"), top);
    events.clear();
    cancelNavigation = true;
    const int linkY = 300 - view->ScrollTop() + 5;
    Click(view, POINT{5, linkY});
    EXPECT_EQ(events, std::vector<std::string>{"before:rm:agree_5"});
}

TEST_F(THtmlViewTest, ResizingTheFormLaysThePageOutAgain)
{
    view->LoadFromString(PageText("<div style=\"text-align:right;color:#ff0000\">XX</div>"));
    EXPECT_EQ(Pixel(295, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(5, 10), 0xFFFFFFu);

    form->SetBounds(0, 0, 400, 200);
    Pump();
    EXPECT_EQ(view->BoundsRect(), (RECT{0, 0, 400, 200}));
    EXPECT_EQ(Pixel(295, 10), 0xFFFFFFu);
    EXPECT_EQ(Pixel(395, 10), 0xFF0000u);
}

TEST_F(THtmlViewTest, TheMessageFilterFindsTheBrowsersWindows)
{
    std::vector<bool> inside;
    Application->OnMessage = [&](MSG& msg, bool&) {
        if (msg.message == WM_LBUTTONDOWN) inside.push_back(view->ContainsWindow(msg.hwnd));
    };
    auto* other = new TForm(Application);
    other->SetBorderStyle(TFormBorderStyle::bsNone);
    other->SetBoundsRect(RECT{400, 0, 500, 100});
    other->Show();
    Pump();
    Click(view, POINT{50, 50});
    Click(other, POINT{50, 50});
    EXPECT_EQ(inside, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view->ContainsWindow(form->Handle()));
    EXPECT_FALSE(view->ContainsWindow(0));

    THtmlView loose(nullptr); // no window yet: nothing lies inside it
    EXPECT_FALSE(loose.ContainsWindow(view->Handle()));
}

TEST_F(THtmlViewTest, ContextMenusOnlyThroughTheOwner)
{
    int parentHeard = 0;
    TWndMethod formProc = form->WindowProc;
    form->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_CONTEXTMENU) ++parentHeard;
        formProc(m);
    };
    SendMessage(view->Handle(), WM_CONTEXTMENU, view->Handle(), MAKELPARAM(30, 40));
    EXPECT_EQ(parentHeard, 0); // nobody shows a menu

    std::vector<POINT> asked;
    view->OnContextMenu = [&](TObject*, POINT at, bool& handled) {
        asked.push_back(at);
        handled = true;
    };
    SendMessage(view->Handle(), WM_CONTEXTMENU, view->Handle(), MAKELPARAM(30, 40));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (POINT{30, 40}));
    EXPECT_EQ(parentHeard, 0);
    form->WindowProc = formProc;
}

TEST_F(THtmlViewTest, TabAndEnterInAPageFieldStayWithThePage)
{
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(250, 170, 40, 20);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    cancelNavigation = true;
    view->LoadFromString(PageText("<form action=\"go\"><input name=\"a\"><br><input name=\"b\"></form>"));
    Click(view, {10, 10});
    headless::Type("x");
    Key(VK_TAB);
    headless::Type("y");
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "before:go?a=x&b=y");
    // Off the fields, Enter is the form's again.
    Click(view, {200, 120});
    Key(VK_RETURN);
    EXPECT_EQ(clicks, 1);
}


// The keyboard alone reaches a page's links: Tab from the control before the
// view lands on the first shown link (one hidden is passed over), the page
// scrolls to the next, Enter follows it as a click would (not the dialog's
// default button), and Tab past the last goes on to the next control;
// Shift+Tab walks back the same way. The focused link wears a mark while the
// view has the keyboard.
TEST_F(THtmlViewTest, TabReachesThePagesLinksAndEnterFollowsThem)
{
    view->SetAlign(TAlign::alNone);
    view->SetBounds(0, 0, 300, 160);
    auto* before = new TButton(form);
    before->SetParent(form);
    before->SetBounds(10, 170, 40, 20);
    before->SetTabOrder(0);
    auto* after = new TButton(form);
    after->SetParent(form);
    after->SetBounds(250, 170, 40, 20);
    after->SetDefault(true);
    int clicks = 0;
    after->OnClick = [&](TObject*) { ++clicks; };
    cancelNavigation = true;
    view->LoadFromString(PageText("<a id=\"r1\" href=\"room:1001,0,0,0\">R1</a><br>"
                                  "<a href=\"x\" style=\"display:none\">H</a><div style=\"height:400px\"></div>"
                                  "<a id=\"r2\" href=\"room:1002,0,0,0\">R2</a>"));
    html::Node* const links[] = {view->Document().GetElementById("r1"), view->Document().GetElementById("r2")};
    auto* viewWindow = html::HtmlWindow::FromHandle(view->Handle());
    auto focused = [&] { return viewWindow->FocusedControl(); };
    // The first link and a little around it, where the mark is drawn.
    auto firstLink = [&] {
        PaintAllNow();
        Image shot = headless::WindowImage(form->Handle());
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) pixels.push_back(shot.At(x, y) & 0xFFFFFF);
        return pixels;
    };

    before->SetFocus();
    Pump();
    const auto plain = firstLink();
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), view->Handle());
    EXPECT_EQ(focused(), links[0]);
    EXPECT_NE(firstLink(), plain) << "the focused link shows a mark";
    EXPECT_EQ(view->ScrollTop(), 0);

    Key(VK_TAB);
    EXPECT_EQ(focused(), links[1]);
    EXPECT_GT(view->ScrollTop(), 0) << "scrolled to show the focused link";
    Key(VK_RETURN);
    EXPECT_EQ(events, std::vector<std::string>{"before:room:1002,0,0,0"});
    EXPECT_EQ(clicks, 0);

    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), after->Handle());
    ShiftTab();
    EXPECT_EQ(GetFocus(), view->Handle());
    EXPECT_EQ(focused(), links[1]);
    ShiftTab();
    EXPECT_EQ(focused(), links[0]);
    EXPECT_EQ(view->ScrollTop(), 0);
    ShiftTab();
    EXPECT_EQ(GetFocus(), before->Handle());
    EXPECT_EQ(firstLink(), plain) << "no mark without the keyboard";

    // A click on the page's text focuses nothing in it; Tab then starts at the first link.
    Click(view, {200, 60});
    EXPECT_EQ(GetFocus(), view->Handle());
    EXPECT_EQ(focused(), nullptr);
    Key(VK_TAB);
    EXPECT_EQ(focused(), links[0]);
}

} // namespace
