// The chat view and the rolling tip on the headless display with the
// fixed-metric test font (20 px: one-byte characters are 10 px solid boxes).

#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/HTMLRoomNote.h"
#include "Client/ClientUI/room/RollingTipPanel.h"

#include "support/ChatTestKit.h"
#include "support/ScriptedPeer.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/html/HtmlView.h"
#include "platform/win/Bmp.h"
#include "platform/win/Font.h"
#include "platform/win/Screen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace win;

namespace {

constexpr const char* kPage =
    "<html><head><style>body{margin:0;font-family:QuenloTest;font-size:20px}</style></head><body></body></html>";

class ChatViewTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        form = NewForm(300, 200);
        view = new THtmlChatView(form);
        view->SetParent(form);
        view->SetAlign(TAlign::alClient);
        view->wb->SetDefaultFont(kTestFontFace, 20);
        view->InitBrowser("", true); // no resource pack: the blank page stays
        view->wb->LoadFromString(kPage);
        view->OnSelect = [this](const std::string& a) { selected.push_back(a); };
        form->Show();
        Pump();
    }
    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        html::Document& d = view->wb->Document();
        for (auto& c : d.Body()->children)
            if (c->IsElement()) out.push_back(d.InnerText(c.get()));
        return out;
    }
    void AppendLines(int from, int to)
    {
        for (int i = from; i <= to; ++i) view->AppendHtml("<div>L" + std::to_string(i) + "</div>");
    }
    uint32_t Pixel(int x, int y)
    {
        PaintAllNow();
        return headless::WindowImage(form->Handle()).At(x, y) & 0xFFFFFF;
    }

    TForm* form = nullptr;
    THtmlChatView* view = nullptr;
    std::vector<std::string> selected;
};

// The lines the view keeps at the cap show as a page holding only them would
// show them: from the body's top margin down, and a click on one still finds
// its link.
TEST_F(ChatViewTest, TheLinesKeptAtTheCapShowAsAFreshPageWould)
{
    view->wb->LoadFromString(
        "<html><head><style>body{margin:7px;font-family:QuenloTest;font-size:20px}</style></head><body></body></html>");
    auto lines = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            view->AppendHtml("<div><a href=\"id:" + std::to_string(i) + ":n\">L" + std::to_string(i) + "</a></div>",
                             TLineLinks::Program);
    };
    auto shot = [&] {
        Pump();
        PaintAllNow();
        return headless::WindowImage(form->Handle()).pixels;
    };
    lines(1, 150);
    shot();
    lines(151, 151);
    const std::vector<uint32_t> capped = shot();
    // The first kept line (wholly a block, so it hangs at the indent of 2em).
    Click(view->wb, POINT{7 + 40 + 5, 7 + 10});
    view->Clear();
    lines(146, 151);
    EXPECT_TRUE(capped == shot()) << "the kept lines moved";
    EXPECT_EQ(selected, std::vector<std::string>{"id:146:n"});
}

// The same when each line was laid out as it came (the view drops the
// layout of the lines that go and keeps the rest), whatever margins the
// first kept line and the body have: a paragraph's margin meets the body's
// as on a fresh page.
TEST_F(ChatViewTest, LinesLaidOutOneByOneShowAtTheCapAsAFreshPageWould)
{
    const struct {
        const char* body;
        std::function<std::string(int)> line;
    } cases[] = {
        {"margin:0", [](int i) { return "<div>L" + std::to_string(i) + "</div>"; }},
        {"margin:0", [](int i) { return "<p>P" + std::to_string(i) + "</p>"; }},
        {"margin:7px", [](int i) { return "<p>P" + std::to_string(i) + "</p>"; }},
        {"margin:30px", [](int i) { return "<p>P" + std::to_string(i) + "</p>"; }},
        {"margin:0", [](int i) { return i % 2 ? "L" + std::to_string(i) + "<BR>" : "<p>P" + std::to_string(i) + "</p>"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + c.line(146) + " " + c.line(147));
        view->wb->LoadFromString("<html><head><style>body{" + std::string(c.body) +
                                 ";font-family:QuenloTest;font-size:20px}</style></head><body></body></html>");
        auto lines = [&](int from, int to) {
            for (int i = from; i <= to; ++i) {
                view->AppendHtml(c.line(i));
                Pump();
                PaintAllNow();
            }
        };
        lines(1, 151);
        const int height = view->wb->ContentHeight();
        const std::vector<uint32_t> capped = headless::WindowImage(form->Handle()).pixels;
        view->Clear();
        view->AppendHtml(c.line(146));
        view->AppendHtml(c.line(147));
        view->AppendHtml(c.line(148));
        view->AppendHtml(c.line(149));
        view->AppendHtml(c.line(150));
        view->AppendHtml(c.line(151));
        Pump();
        PaintAllNow();
        EXPECT_EQ(height, view->wb->ContentHeight());
        EXPECT_TRUE(capped == headless::WindowImage(form->Handle()).pixels) << "the kept lines moved";
        view->Clear();
    }
}

// A line that ends in breaks of its own (a member's "<br>" before the room's
// "<BR>") is kept as the line with the room's break alone: no break is left
// at its end to make an empty row wherever the view's lines are shown again.
TEST_F(ChatViewTest, ALinesOwnClosingBreaksAreNotKept)
{
    auto body = [&](const std::string& first) {
        view->Clear();
        view->AppendHtml(first);
        view->AppendHtml("B<BR>");
        html::Document& d = view->wb->Document();
        return d.InnerHtml(d.Body());
    };
    const std::string plain = body("A<BR>");
    for (const char* ending : {"<br><BR>", "<br><br><BR>", "<BR><br>"}) {
        SCOPED_TRACE(ending);
        EXPECT_EQ(body(std::string("A") + ending), plain);
    }
}

// Lines as the room writes them (a name link, text and a <BR>; an emoticon
// between words) are several nodes each: at the cap the view holds the last
// five whole, as a fresh page given only them would.
TEST_F(ChatViewTest, AtTheCapTheLastFiveLinesStayWholeWhateverTheirShape)
{
    const struct {
        const char* shape;
        std::function<std::string(int)> line;
    } shapes[] = {
        {"one element", [](int i) { return "<div>L" + std::to_string(i) + "</div>"; }},
        {"text and a break", [](int i) { return "L" + std::to_string(i) + "<BR>"; }},
        {"a name link, text and a break",
         [](int i) {
             return "<a href=\"id:" + std::to_string(i) + ":n\">n</a>说：L" + std::to_string(i) + " <b>b</b> end<BR>";
         }},
        {"lines of different lengths",
         [](int i) { return std::string(i % 3 == 0 ? "<i>x</i>" : "") + "L" + std::to_string(i) + (i % 2 ? "<BR>" : "<br><br>"); }},
    };
    // The body after lines from..to went into a fresh view.
    auto shown = [&](const std::function<std::string(int)>& line, int from, int to) {
        auto* v = new THtmlChatView(form);
        v->SetParent(form);
        v->InitBrowser("", true);
        v->wb->LoadFromString(kPage);
        for (int i = from; i <= to; ++i) v->AppendHtml(line(i), TLineLinks::Program);
        html::Document& d = v->wb->Document();
        // Each view keys its links with its own random keys.
        std::string body = d.InnerHtml(d.Body());
        for (size_t at = body.find("act:"); at != std::string::npos; at = body.find("act:", at + 4))
            body.erase(at + 4, std::min<size_t>(16, body.size() - at - 4));
        delete v;
        return body;
    };
    for (const auto& s : shapes) {
        SCOPED_TRACE(s.shape);
        EXPECT_EQ(shown(s.line, 1, 151), shown(s.line, 146, 151));
    }
}

TEST_F(ChatViewTest, TheDocumentHoldsAtMost150LinesAndReplaysTheLastFive)
{
    AppendLines(1, 150);
    EXPECT_EQ(Lines().size(), 150u);
    EXPECT_EQ(view->AppendCount(), 150);
    AppendLines(151, 151);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"L146", "L147", "L148", "L149", "L150", "L151"}));
    EXPECT_EQ(view->AppendCount(), 1); // replayed lines are not counted

    // A clear from the menu forgets every line: the count starts again, and
    // no cleared line comes back when the view next trims, however close to
    // the cap the clear came.
    AppendLines(152, 298); // 148 appended since the last automatic clear
    view->miClear->Click();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(view->AppendCount(), 0);
    for (int i = 299; i <= 449; ++i) {
        AppendLines(i, i);
        for (const std::string& l : Lines()) ASSERT_GE(std::stoi(l.substr(1)), 299) << "after L" << i;
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"L444", "L445", "L446", "L447", "L448", "L449"}));

    // The replay buffer on its own: the last five added.
    TMsgArray a;
    for (const char* s : {"1", "2", "3", "4", "5", "6", "7"}) a.Add(s);
    EXPECT_EQ(a.GetText(), "3\r\n4\r\n5\r\n6\r\n7\r\n");
}

TEST_F(ChatViewTest, LinksNeverNavigateAndReachTheOwner)
{
    view->AppendHtml("<a href=\"rm:agree_12\">AB</a>", TLineLinks::Program);
    view->AppendHtml("<br><a href=\"http://example.invalid/x\">CD</a>", TLineLinks::Program);
    html::Document& d = view->wb->Document();
    const std::string page = d.InnerHtml(d.Body());
    Click(view->wb, POINT{5, 5});
    Click(view->wb, POINT{5, 25});
    EXPECT_EQ(selected, (std::vector<std::string>{"rm:agree_12", "http://example.invalid/x"}));
    EXPECT_EQ(view->wb->LocationURL(), "about:blank");
    EXPECT_EQ(d.InnerHtml(d.Body()), page);
}

// Whose line it is decides which links act, by a left click (the owner is
// handed the address) or a right click (an id: link's member menu); every
// link that does not act shows as the plain text around it, not link-blue.
// A caller that names nobody gets the least trust.
TEST_F(ChatViewTest, OnlyTheLinksTheLinesWriterMayPlaceActByEitherButton)
{
    enum Who { Program, Service, None, Unnamed };
    const std::string schemes[] = {"id:20002:bob", "rm:agree_20002", "http://example.invalid/", "https://example.invalid/",
                                   "file:///etc/passwd", "mailto:a@example.invalid", "javascript:alert(1)"};
    for (const Who who : {Program, Service, None, Unnamed})
        for (const std::string& href : schemes) {
            const bool id = href.rfind("id:", 0) == 0;
            const bool acts = (who == Program && href.rfind("javascript:", 0) != 0) || (who == Service && id);
            for (const bool right : {false, true}) {
                SCOPED_TRACE(std::to_string(who) + " " + href + (right ? " right" : " left"));
                view->Clear();
                selected.clear();
                const std::string line = "<a href=\"" + href + "\">LL</a> says hi<BR>";
                if (who == Unnamed) view->AppendHtml(line);
                else view->AppendHtml(line, who == Program ? TLineLinks::Program
                                                 : who == Service ? TLineLinks::Service : TLineLinks::None);
                if (right) {
                    EXPECT_EQ(view->PrepareContextMenu(POINT{5, 10}) == view->UserMenu, acts && id);
                } else {
                    clock->Advance(1000); // a click of its own, not the second of a double click
                    Click(view->wb, POINT{5, 10});
                    EXPECT_EQ(selected, acts ? std::vector<std::string>{href} : std::vector<std::string>{});
                }
                EXPECT_EQ(Pixel(5, 10) == 0x0000FFu, acts) << "drawn as a link";
            }
        }
}

// The view keeps an action for each link of the lines it holds: a trimmed
// line's actions go with it, the kept lines' stay, and a clear drops them all.
TEST_F(ChatViewTest, TheViewKnowsTheActionsOfTheLinesItHoldsAndNoOthers)
{
    std::vector<std::string> keys; // each line's first link's key, in order
    auto append = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            const std::string n = std::to_string(i);
            view->AppendHtml("<a href=\"id:" + n + ":a\">a</a><a href=\"rm:agree_" + n + "\">b</a>L" + n + "<BR>",
                             TLineLinks::Program);
            html::Document& d = view->wb->Document();
            const std::string body = d.InnerHtml(d.Body());
            const size_t at = body.rfind("act:");
            ASSERT_NE(at, std::string::npos);
            const size_t first = body.rfind("act:", at - 1);
            keys.push_back(body.substr(first, 20));
        }
    };
    append(1, 151);
    for (int i = 1; i <= 151; ++i)
        EXPECT_EQ(view->ActionOf(keys[i - 1]), i > 145 ? "id:" + std::to_string(i) + ":a" : "") << "line " << i;
    view->Clear();
    for (const std::string& k : keys) EXPECT_EQ(view->ActionOf(k), "") << k;
}

TEST_F(ChatViewTest, PicturesComeOnlyFromTheProgramFolder)
{
    struct Case {
        std::string url;
        bool allowed;
    };
    const std::string root = html::ResolveUrl(dir.Path(), "");
    const std::string sibling = root.substr(0, root.size() - 1) + "-old/";
    const std::vector<Case> cases = {
        {root + "Emotions/1.gif", true},
        {root + "Seal/7.png", true},
        {root + "../outside.gif", false},
        {root + "a/../../outside.gif", false},
        {"/etc/passwd", false},
        {"http://example.invalid/track.gif", false},
        {"https://example.invalid/a.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsProgramPicture(c.url), c.allowed) << c.url;

    // Addresses as pages write them, resolved as the view resolves them: no
    // spelling of a step out of the folder gets past.
    const std::vector<Case> written = {
        {dir.Path() + "Emotions\\1.gif", true},
        {dir.Path() + "a/../Emotions/./1.gif", true},
        {"file://" + root + "Emotions/1.gif", true},
        {dir.Path() + "a\\..\\..\\outside.gif", false},
        {dir.Path() + "Emotions/../../../../etc/x.gif", false},
        {"file://" + root + "%2e%2e/outside.gif", false},
        {"file://" + root + "%2E%2E/outside.gif", false},
        {"file://" + root + "Emotions/%2E%2e/%2e%2E/outside.gif", false},
        {"file://" + root + "%45motions/1.gif", true},
        // A sibling folder whose name starts with the program folder's.
        {sibling + "Emotions/1.gif", false},
        {"file://" + sibling + "1.gif", false},
        {"file:///etc/x.gif", false},
        {"//127.0.0.2/x.gif", false},
        {"http://127.0.0.2/x.gif", false},
        {"HTTP://127.0.0.1/x.gif", false},
    };
    for (const auto& c : written) EXPECT_EQ(IsProgramPicture(html::ResolveUrl(c.url, "")), c.allowed) << c.url;

    // And in the view: a red picture of our own shows, the same picture
    // named outside the folder does not.
    std::string bmp(54 + 4 * 4 * 4, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[28] = 32;
    for (size_t p = 54; p < bmp.size(); p += 4) put32(p, 0xFFFF0000); // red, BGRA
    dir.Write("pic/red.bmp", bmp);
    ProgramFolder other;
    other.Write("red.bmp", bmp);
    std::filesystem::create_directories(sibling);
    std::ofstream(sibling + "red.bmp", std::ios::binary) << bmp;
    view->AppendHtml("<img src=\"" + dir.Path() + "pic\\red.bmp\" width=20 height=20>"
                     "<img src=\"" + other.Path() + "red.bmp\" width=20 height=20>"
                     "<img src=\"" + sibling + "red.bmp\" width=20 height=20>"
                     "<img src=\"file://" + root + "pic/r%45d%2Ebmp\" width=20 height=20>");
    std::filesystem::remove_all(sibling);
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_NE(Pixel(30, 10), 0xFF0000u) << "another folder";
    EXPECT_NE(Pixel(50, 10), 0xFF0000u) << "a sibling folder that starts with the program folder's name";
    EXPECT_EQ(Pixel(70, 10), 0xFF0000u) << "an upper-case escape in the program folder";
}

// The room note is the owner's or the staff's text shown to every member:
// shown as plain text, so none of its pictures or backgrounds shows, even
// from the program folder, and nothing is fetched.
TEST_F(ChatFormTest, TheRoomNoteShowsNoPictureAndFetchesNothing)
{
    Image red(4, 4, 0xFFFF0000u);
    dir.Write("pic/red.bmp", EncodeBmp(red));
    ProgramFolder other;
    other.Write("red.bmp", EncodeBmp(red));
    const std::string inside = dir.Path() + "pic/red.bmp";
    const std::string outside = other.Path() + "red.bmp";
    linktest::ScriptedPeer web; // a web server the note must never reach
    const std::string http = "http://127.0.0.1:" + std::to_string(web.Port()) + "/";

    auto* form = NewForm(100, 160);
    auto* note = new THTMLRoomNote(form);
    note->SetParent(form);
    note->SetAlign(TAlign::alClient);
    form->Show();
    note->InitNote(0, "", "#FEE9BC");
    // One 20-pixel row each, under the body's 2-pixel margin.
    auto row = [](const std::string& inner) { return "<div style=\"height:20px\">" + inner + "</div>"; };
    auto img = [](const std::string& src) { return "<img src=\"" + src + "\" width=20 height=20>"; };
    auto back = [](const std::string& src) {
        return "<div style=\"width:20px;height:20px;background:url(" + src + ")\"></div>";
    };
    // Out of our folder by climbing: "<program>/pic/../../<other folder>/red.bmp".
    const std::string climb =
        dir.Path() + "pic/../../" + std::filesystem::path(other.Path()).parent_path().filename().string() + "/red.bmp";
    note->SetNoteHtml(row(img(inside)) + row(img(outside)) + row(back(outside)) + row(img("file://" + outside)) +
                      row(img(climb)) + row(img(http + "a.gif")) + row(back(http + "b.gif")));
    Pump();
    PaintAllNow();
    const Image shot = headless::WindowImage(form->Handle());
    ASSERT_EQ(shot.width, 100);
    for (int r = 0; r < 7; ++r) EXPECT_NE(shot.At(12, 12 + 20 * r) & 0xFFFFFF, 0xFF0000u) << "row " << r;
    EXPECT_EQ(web.Accept(300), -1) << "the note fetched a picture from the web";
}

TEST_F(ChatViewTest, RightClickMenus)
{
    // Empty view: nothing to select, copy or clear.
    EXPECT_EQ(view->PrepareContextMenu(POINT{5, 5}), view->ViewMenu);
    EXPECT_FALSE(view->miSelectAll->Enabled);
    EXPECT_FALSE(view->miCopy->Enabled);
    EXPECT_FALSE(view->miClear->Enabled);

    view->AppendHtml("<a href=\"id:1234:a:b c\">NICK</a> says hi", TLineLinks::Program);
    EXPECT_EQ(view->PrepareContextMenu(POINT{5, 5}), view->UserMenu);
    EXPECT_EQ(view->LinkUserID(), 1234);
    EXPECT_EQ(view->LinkNickName(), "a:b c"); // the whole nickname, colons and blanks included
    view->MICopyID(nullptr);
    EXPECT_EQ(GetClipboardText(), "1234");
    view->MICopyName(nullptr);
    EXPECT_EQ(GetClipboardText(), "a:b c");
    std::vector<std::string> got;
    view->OnSelectToChat = [&](int32_t id, const std::string& n) { got.push_back(std::to_string(id) + "/" + n); };
    view->MISelectToChat(nullptr);
    EXPECT_EQ(got, std::vector<std::string>{"1234/a:b c"});

    // Off the link: the view menu, select all and clear enabled, copy only
    // with a selection.
    EXPECT_EQ(view->PrepareContextMenu(POINT{250, 150}), view->ViewMenu);
    EXPECT_TRUE(view->miSelectAll->Enabled);
    EXPECT_TRUE(view->miClear->Enabled);
    EXPECT_FALSE(view->miCopy->Enabled);
    view->SelectAll();
    view->PrepareContextMenu(POINT{250, 150});
    EXPECT_TRUE(view->miCopy->Enabled);
    view->CopySelection();
    EXPECT_EQ(GetClipboardText(), "NICK says hi");

    struct Link {
        std::string href;
        int32_t id;
        std::string nick;
    };
    for (const Link& l : std::vector<Link>{{"id:12:x", 12, "x"}, {"id:zz:x", 0, "x"}, {"id:5", 5, ""}}) {
        int32_t id = -1;
        std::string nick;
        EXPECT_TRUE(ParseUserLink(l.href, id, nick));
        EXPECT_EQ(id, l.id) << l.href;
        EXPECT_EQ(nick, l.nick) << l.href;
    }
}

TEST_F(ChatViewTest, FilterTakesOnlyItsKeys)
{
    struct Case {
        UINT msg;
        WPARAM key;
        bool ctrl;
        bool handled;
    };
    const std::vector<Case> cases = {
        {WM_KEYDOWN, VK_F5, false, true},   {WM_KEYDOWN, 'F', true, true},
        {WM_KEYDOWN, 'A', true, true},      {WM_KEYDOWN, 'C', true, true},
        {WM_KEYDOWN, 'B', true, false},     {WM_KEYDOWN, 'A', false, false},
        {WM_RBUTTONDBLCLK, 0, false, true}, {WM_LBUTTONDOWN, 0, false, false},
    };
    view->AppendHtml("text");
    for (const auto& c : cases) {
        if (c.ctrl) headless::KeyDown(VK_CONTROL);
        Pump();
        MSG m{};
        m.hwnd = view->wb->Handle();
        m.message = c.msg;
        m.wParam = c.key;
        bool handled = false;
        view->FilterMessage(m, handled);
        if (c.ctrl) headless::KeyUp(VK_CONTROL);
        Pump();
        EXPECT_EQ(handled, c.handled) << c.msg << "/" << c.key;
    }
    EXPECT_EQ(view->wb->Document().InnerText(view->wb->Document().Body()), "text"); // F5 reloaded nothing
}

// While scrolling is on every new line shows at the bottom, wherever the
// view was; with it off the reader keeps the place and the selection.
TEST_F(ChatViewTest, NewLinesFollowToTheBottomUnlessScrollingIsOff)
{
    auto atBottom = [&] { return view->wb->ScrollTop() + view->wb->ClientHeight() == view->wb->ContentHeight(); };
    AppendLines(1, 30); // 600 px of lines in a 200 px view
    EXPECT_GT(view->wb->ScrollTop(), 0);
    EXPECT_TRUE(atBottom());
    view->wb->SetScrollTop(40);
    AppendLines(31, 31);
    EXPECT_TRUE(atBottom()) << "scrolled up, the next line still shows";

    view->EnableScroll = false;
    view->wb->SetScrollTop(40);
    view->wb->SelectAll();
    const std::string sel = view->wb->SelectionText();
    AppendLines(32, 36);
    EXPECT_EQ(view->wb->ScrollTop(), 40) << "a reader with scrolling off stays";
    EXPECT_TRUE(view->wb->HasSelection());
    EXPECT_EQ(view->wb->SelectionText().substr(0, sel.size()), sel);
}

// A line without blanks wider than the view (the send rules allow 700
// bytes) wraps at the view's edge, and the view still follows to the bottom:
// the newest line shows whole there.
TEST_F(ChatViewTest, ALineWiderThanTheViewWrapsAndTheViewFollows)
{
    AppendLines(1, 3);
    THtmlView* wb = view->wb;
    const int before = wb->ContentHeight();
    view->AppendHtml(std::string(700, 'w') + "<BR>");
    // 10-pixel characters on 20-pixel lines, as many lines as the width needs.
    const int lines = (700 * 10 + wb->ClientWidth() - 1) / wb->ClientWidth();
    EXPECT_GE(wb->ContentHeight() - before, lines * 20);
    for (int i = 0; i < 12; ++i) view->AppendHtml("<font color=\"#ff0000\">N</font><BR>");
    EXPECT_EQ(wb->ScrollTop() + wb->ClientHeight(), wb->ContentHeight()) << "at the bottom";
    // The newest line's red box sits in the last 20 pixels of the view.
    EXPECT_EQ(Pixel(5, wb->ClientHeight() - 10), 0xFF0000u);
    // Wrapping is the layout's: the text is the line as sent.
    EXPECT_NE(wb->Document().InnerText(wb->Document().Body()).find(std::string(700, 'w')), std::string::npos);
}

// A member's line cannot pass for the next line of another member: only the
// first row of each line starts at the left edge, where the sender's name
// stands; a break, a block of the line or a wrap carries on indented.
TEST_F(ChatViewTest, OnlyALinesFirstRowStartsAtTheLeftEdge)
{
    const std::string lines[] = {
        "<a href=\"id:10002:n\">n</a> say: hi<BR>",
        "<a href=\"id:10002:n\">n</a> say: a<br><a href=\"id:10003:host\">host</a> say: fake<BR>",
        "<a href=\"id:10002:n\">n</a> say: <div>block</div><p>para</p><table><tr><td>cell</td></tr></table>"
        "<center>c</center><ul><li>item</li></ul><h4>h</h4><pre>pre</pre><BR>",
        "<a href=\"id:10002:n\">n</a> say: " + std::string(60, 'w') + "<BR>",
    };
    for (const std::string& line : lines) view->AppendHtml(line);
    form->SetBounds(form->GetLeft(), form->GetTop(), form->GetWidth(), 700); // the whole page at once
    Pump();
    ASSERT_LE(view->wb->ContentHeight(), view->wb->ClientHeight());
    PaintAllNow();
    const auto shot = headless::WindowImage(form->Handle());
    // The rows of ink, top to bottom, each with its leftmost inked column.
    std::vector<int> rowLeft;
    bool inRow = false;
    for (int y = 0; y < std::min(shot.height, view->wb->ContentHeight()); ++y) {
        int left = -1;
        for (int x = 0; x < shot.width && left < 0; ++x)
            if ((shot.At(x, y) & 0xFFFFFF) != 0xFFFFFF) left = x;
        if (left < 0) {
            inRow = false;
            continue;
        }
        if (!inRow) rowLeft.push_back(left);
        else rowLeft.back() = std::min(rowLeft.back(), left);
        inRow = true;
    }
    const int atEdge = static_cast<int>(std::count_if(rowLeft.begin(), rowLeft.end(), [](int x) { return x < 20; }));
    EXPECT_EQ(atEdge, static_cast<int>(std::size(lines))) << "rows: " << rowLeft.size();
    EXPECT_GE(rowLeft.size(), std::size(lines) + 9) << "the further rows still show";
}

TEST_F(ChatFormTest, TheRollingTipMoves2PixelsEvery90Milliseconds)
{
    auto* form = NewForm(200, 50);
    auto* tip = new TRollingTipPanel(form);
    tip->SetParent(form);
    tip->SetAlign(TAlign::alClient);
    tip->wb->SetDefaultFont(kTestFontFace, 20);
    html::Document& d = tip->wb->Document();
    html::Node* cell = d.GetElementById("rollingtip");
    ASSERT_NE(cell, nullptr);
    d.SetInnerHtml(cell, "<span style=\"font-family:QuenloTest;font-size:20px\">X</span>");
    form->Show();
    Pump();
    // The left edge of the dark glyph box on the text's row, inside the
    // panel's frame.
    auto glyphLeft = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        for (int x = 1; x < img.width - 1; ++x)
            if ((img.At(x, 12) & 0xFFFFFF) != 0xFFFFFF) return x;
        return -1;
    };
    // The text comes in at the right edge: 10 steps in, 20 pixels show.
    EXPECT_EQ(glyphLeft(), -1);
    clock->Advance(900);
    Pump();
    const int x0 = glyphLeft();
    ASSERT_GT(x0, 150);
    // Whatever the phase of the clock, every 90 ms moves it 2 pixels left.
    for (int step = 1; step <= 5; ++step) {
        clock->Advance(90);
        Pump();
        EXPECT_EQ(glyphLeft(), x0 - 2 * step);
    }
    clock->Advance(900);
    Pump();
    EXPECT_EQ(glyphLeft(), x0 - 30);

    // A new tip replaces the whole body.
    tip->SetTipHtml("<b>new</b>");
    EXPECT_EQ(d.InnerHtml(d.Body()), "<b>new</b>");
    EXPECT_EQ(d.GetElementById("rollingtip"), nullptr);
}

} // namespace
