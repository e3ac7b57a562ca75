// The view window on the headless display with the virtual clock and the
// fixed-metric test font (20 px: one-byte characters are 10 px wide, lines
// 20 px high).
#include "platform/html/HtmlWindow.h"
#include "platform/html/UrlFetch.h"

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Font.h"
#include "platform/win/Png.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/controls/ScrollInfo.h"
#include "platform/win/drivers/headless/Headless.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace win;
using html::HtmlWindow;

namespace {

constexpr const char* kStyle = "<style>body{margin:0;font-family:QuenloTest;font-size:20px}</style>";

struct ViewTest : ::testing::Test {
    ScopedVirtualClock clock{5000};
    HWND top = 0;
    HWND hwnd = 0;
    HtmlWindow* view = nullptr;
    std::vector<std::string> events;

    void SetUp() override
    {
        ASSERT_TRUE(headless::Use());
        SetScreenGeometryForTests(SIZE{}, RECT{});
        ResetWindowSystemForTests();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HtmlViewTestTop";
        RegisterClass(wc);
        top = CreateWindowEx(0, "HtmlViewTestTop", "t", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, 0, nullptr);
        hwnd = HtmlWindow::Create(top, RECT{0, 0, 300, 200});
        ASSERT_NE(hwnd, 0u);
        view = HtmlWindow::FromHandle(hwnd);
        ASSERT_NE(view, nullptr);
        view->SetDefaultFont(kTestFontFace, 20);
        view->OnBeforeNavigate2 = [this](const std::string& url, bool&) { events.push_back("before:" + url); };
        view->OnNavigateComplete2 = [this](const std::string& url) { events.push_back("nav:" + url); };
        view->OnDocumentComplete = [this](const std::string& url) { events.push_back("doc:" + url); };
    }
    void TearDown() override { ResetWindowSystemForTests(); }

    void Page(const std::string& body) { view->LoadFromString("<html><head>" + std::string(kStyle) + "</head><body>" + body + "</body></html>"); }
    uint32_t Pixel(int x, int y)
    {
        PaintAllNow();
        Image img = headless::WindowImage(top);
        return img.At(x, y) & 0xFFFFFF;
    }
    // Pumps until done() or a real-time limit (network results arrive from a worker).
    bool PumpUntil(const std::function<bool()>& done)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
};

TEST_F(ViewTest, PaintsAPageWithLinksFontsColoursAndAPicture)
{
    testutil::TempDir dir;
    Image pic(10, 10, 0xFF00FF00u);
    ASSERT_TRUE(SavePng(pic, dir / "g.png"));
    Page("<div style=\"background:#ff0000;height:10px;width:40px\"></div>"
         "<font color=\"#0000ff\" face=\"QuenloTest\">AA</font><a href=\"room:1\">B</a>"
         "<img src=\"" + dir.Path() + "G.PNG\"><br>"
         "<b style=\"color:#00ff00;font-size:40px\">W</b>");
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(50, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(5, 20), 0x0000FFu);
    EXPECT_EQ(Pixel(25, 20), 0x0000FFu);  // the link, blue by default
    EXPECT_EQ(Pixel(35, 24), 0x00FF00u);  // the picture on the baseline (10 + 16)
    EXPECT_EQ(Pixel(35, 27), 0xFFFFFFu);
    // The 40 px glyph on the next line: a 20 px wide box from y = 30.
    EXPECT_EQ(Pixel(10, 50), 0x00FF00u);
    EXPECT_EQ(Pixel(25, 50), 0xFFFFFFu);
}

TEST_F(ViewTest, LinkClicksRaiseBeforeNavigateWithTheUrlAsWritten)
{
    Page("<a href=\"id:1234:昵称\">AB</a> <a href=\"rm:agree_5\">CD</a><br><a href=\"about:blank\">EF</a>");
    std::string seen;
    bool cancelAll = true;
    view->OnBeforeNavigate2 = [&](const std::string& url, bool& cancel) {
        seen = url;
        cancel = cancelAll;
    };
    headless::Click(5, 5);
    PumpMessages();
    EXPECT_EQ(seen, "id:1234:昵称");
    headless::Click(45, 5);
    PumpMessages();
    EXPECT_EQ(seen, "rm:agree_5");
    // Cancelled: the page stays.
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "AB CD\r\nEF");
    EXPECT_EQ(view->LocationURL(), "about:blank");

    // A drag over a link selects text instead of following it.
    seen.clear();
    headless::MouseDown(1, 5);
    headless::MoveMouse(30, 5);
    headless::MouseUp(30, 5);
    PumpMessages();
    EXPECT_EQ(seen, "");

    // Script addresses and jumps inside the page load nothing.
    cancelAll = false;
    view->Navigate("javascript:alert(1)");
    view->Navigate("#top");
    PumpMessages();
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "AB CD\r\nEF");

    // Not cancelled: the navigation goes on; its completion is posted.
    cancelAll = false;
    view->OnNavigateComplete2 = [this](const std::string& url) { events.push_back("nav:" + url); };
    events.clear();
    headless::Click(5, 25);
    PumpMessages();
    EXPECT_EQ(seen, "about:blank");
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "");
    EXPECT_EQ(events, (std::vector<std::string>{"nav:about:blank", "doc:about:blank"}));
}

TEST_F(ViewTest, NavigationEventsArePostedAndFilesLoad)
{
    testutil::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir / "Page.htm", "<body>文件页</body>"));
    view->Navigate("file://" + dir.Path() + "page.htm");
    EXPECT_EQ(events, std::vector<std::string>{"before:file://" + dir.Path() + "page.htm"});
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "文件页");
    PumpMessages();
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], "nav:file://" + dir.Path() + "page.htm");
    EXPECT_EQ(events[2], "doc:file://" + dir.Path() + "page.htm");

    // A page that says it is UTF-8 is read as such.
    ASSERT_TRUE(WriteFileAtomic(dir / "u.htm", std::string(Utf8Bytes(u8"<meta charset=\"utf-8\"><body>统一码</body>"))));
    view->Navigate(dir / "u.htm");
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "统一码");

    // A missing file and an unknown scheme give the error page.
    view->Navigate(dir / "none.htm");
    EXPECT_NE(view->GetDocument().InnerText(view->GetDocument().Body()).find("无法显示该网页"), std::string::npos);
    view->Navigate("room:5");
    EXPECT_NE(view->GetDocument().InnerText(view->GetDocument().Body()).find("room:5"), std::string::npos);

    // A cancel in the event stops everything, completion included.
    PumpMessages();
    events.clear();
    view->OnBeforeNavigate2 = [](const std::string&, bool& cancel) { cancel = true; };
    view->Navigate("about:blank");
    PumpMessages();
    EXPECT_TRUE(events.empty());
}

TEST_F(ViewTest, ChatPatternAppendsClearsAndReplays)
{
    Page("");
    auto& d = view->GetDocument();
    for (int i = 0; i < 150; ++i)
        d.InsertBeforeEnd(d.Body(), "<font color=\"#ff0000\">用户" + std::to_string(i) + "</font>说：你好<br>");
    EXPECT_EQ(view->ContentHeight(), 150 * 20);
    view->ScrollToBottom();
    EXPECT_EQ(view->ScrollTop(), 150 * 20 - 200);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(hwnd, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 150 * 20 - 1);
    EXPECT_EQ(si.nPos, 150 * 20 - 200);
    std::string text = d.InnerText(d.Body());
    EXPECT_EQ(text.substr(0, 20), "用户0说：你好\r\n用户1");
    EXPECT_EQ(text.substr(text.size() - 15), "用户149说：你好");
    // The last line is painted at the bottom of the view.
    EXPECT_EQ(Pixel(5, 190), 0xFF0000u);

    d.ClearBody();
    EXPECT_EQ(d.InnerText(d.Body()), "");
    for (int i = 0; i < 5; ++i) d.InsertBeforeEnd(d.Body(), "第" + std::to_string(i) + "行<br>");
    EXPECT_EQ(d.InnerText(d.Body()), "第0行\r\n第1行\r\n第2行\r\n第3行\r\n第4行");
    EXPECT_EQ(view->ContentHeight(), 100);
    EXPECT_EQ(view->ScrollTop(), 0);
}

// A line appended to a painted view shows without anything else asking for a repaint.
// A view keeps its scroll bar's state while it lives and not after: views
// made, scrolled and destroyed again and again (a room's chat each time the
// room opens) leave nothing behind.
TEST_F(ViewTest, DestroyedViewsLeaveNoScrollBarsBehind)
{
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "<br>";
    const size_t kept = KeptScrollInfoCount();
    for (int i = 0; i < 4; ++i) {
        const HWND h = HtmlWindow::Create(top, RECT{0, 0, 300, 200});
        HtmlWindow* v = HtmlWindow::FromHandle(h);
        ASSERT_NE(v, nullptr);
        v->SetDefaultFont(kTestFontFace, 20);
        v->LoadFromString("<html><head>" + std::string(kStyle) + "</head><body>" + lines + "</body></html>");
        v->ScrollToBottom();
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &si));
        EXPECT_EQ(si.nMax, 40 * 20 - 1);
        EXPECT_EQ(KeptScrollInfoCount(), kept + 1);
        DestroyWindow(h);
        EXPECT_EQ(KeptScrollInfoCount(), kept) << "view " << i << "'s bars outlived it";
    }
}

TEST_F(ViewTest, AnAppendedLineIsPaintedOnItsOwn)
{
    Page("<font color=\"#ff0000\">first</font><br>");
    ASSERT_EQ(Pixel(5, 10), 0xFF0000u);
    ASSERT_NE(Pixel(5, 30), 0xFF0000u);
    auto& d = view->GetDocument();
    d.InsertBeforeEnd(d.Body(), "<font color=\"#ff0000\">second</font><br>");
    EXPECT_EQ(Pixel(5, 30), 0xFF0000u);
}

// The view keeps its painted page for repaints it did not ask for (the
// owner redrawn): such a repaint shows the same pixels, and after each change
// of what the page shows a full redraw shows the change, never the kept
// picture.
TEST_F(ViewTest, AKeptPictureNeverOutlivesAChange)
{
    std::string body;
    for (int i = 0; i < 15; ++i) body += "<font color=\"#ff0000\">line</font><br>";
    Page(body);
    auto redrawAll = [&] {
        RedrawWindow(top, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return headless::WindowImage(top);
    };
    auto same = [](const Image& a, const Image& b) {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                if ((a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF)) return false;
        return true;
    };
    PaintAllNow();
    const Image first = headless::WindowImage(top);
    EXPECT_TRUE(same(redrawAll(), first)) << "a repaint from outside shows the page as it was";
    ASSERT_EQ(first.At(5, 10) & 0xFFFFFF, 0xFF0000u);

    struct Change {
        const char* what;
        std::function<void()> make;
        int x, y;
        uint32_t expect;
    };
    auto& d = view->GetDocument();
    const Change changes[] = {
        {"a chat line replaces the page", [&] { d.SetInnerHtml(d.Body(), "<font color=\"#0000ff\">chat</font>"); }, 5, 10,
         0x0000FFu},
        {"a chat line appended", [&] { d.InsertBeforeEnd(d.Body(), "<br><font color=\"#00ff00\">more</font>"); }, 5, 30,
         0x00FF00u},
        {"select all", [&] { view->SelectAll(); }, 5, 10, 0xFFFF00u}, // blue inverted
        {"selection cleared", [&] { view->ClearSelection(); }, 5, 10, 0x0000FFu},
        {"page grows and scrolls",
         [&] {
             for (int i = 0; i < 20; ++i) d.InsertBeforeEnd(d.Body(), "<br><font color=\"#00ff00\">more</font>");
             view->ScrollToBottom();
         },
         5, 190, 0x00FF00u},
        {"scrolled back to the top", [&] { view->SetScrollTop(0); }, 5, 10, 0x0000FFu},
        {"two words on a line",
         [&] { d.SetInnerHtml(d.Body(), "<font color=\"#0000ff\">aaaa</font> <font color=\"#00ff00\">bbbb</font>"); },
         5, 30, 0xFFFFFFu},
        // The second word wraps under the first.
        {"view made narrower", [&] { SetWindowPos(hwnd, 0, 0, 0, 60, 200, SWP_NOZORDER | SWP_NOMOVE); }, 5, 30,
         0x00FF00u},
    };
    for (const Change& c : changes) {
        PaintAllNow();
        c.make();
        const Image after = redrawAll();
        EXPECT_EQ(after.At(c.x, c.y) & 0xFFFFFF, c.expect) << c.what;
        // And once more from outside: the new picture is the one kept.
        EXPECT_TRUE(same(redrawAll(), after)) << c.what;
    }
}

TEST_F(ViewTest, SelectionAndCopy)
{
    Page("abc 中文字<br>second");
    SetClipboardText("");
    // Drag from the left edge of 'b' to after the second Chinese character.
    headless::MouseDown(10, 5);
    headless::MoveMouse(40, 5);
    headless::MoveMouse(80, 25);
    headless::MouseUp(80, 25);
    PumpMessages();
    EXPECT_TRUE(view->HasSelection());
    EXPECT_EQ(view->SelectionText(), "bc 中文字\r\nsecond");
    SetFocus(hwnd);
    InjectKey(VK_CONTROL, true);
    headless::Key('C');
    InjectKey(VK_CONTROL, false);
    PumpMessages();
    EXPECT_EQ(GetClipboardText(), "bc 中文字\r\nsecond");
    // A chat line arriving keeps the reader's selection.
    view->GetDocument().InsertBeforeEnd(view->GetDocument().Body(), "<br>third");
    EXPECT_EQ(view->SelectionText(), "bc 中文字\r\nsecond");

    headless::MouseDown(30, 5);
    headless::MouseUp(30, 5);
    PumpMessages();
    EXPECT_FALSE(view->HasSelection());
    EXPECT_FALSE(view->CopyToClipboard());

    view->SelectAll();
    EXPECT_TRUE(view->CopyToClipboard());
    EXPECT_EQ(GetClipboardText(), "abc 中文字\r\nsecond\r\nthird");
    // The selection shows inverted: a glyph pixel of 'a' turns white.
    EXPECT_EQ(Pixel(5, 10), 0xFFFFFFu);
}

// Dragging a selection below the view scrolls it, and the selection ends
// under the pointer in the scrolled page.
TEST_F(ViewTest, SelectionDraggedBelowTheViewFollowsTheScroll)
{
    std::string body;
    for (int i = 0; i < 30; ++i) body += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "<br>";
    Page(body);
    headless::MouseDown(5, 5);
    headless::MoveMouse(35, 100);
    headless::MoveMouse(35, 240); // 40 px below the view: the page scrolls by 40
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 40);
    headless::MouseUp(35, 240);
    PumpMessages();
    const std::string text = view->SelectionText();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "L14") << "line under the pointer after the scroll";
}

TEST_F(ViewTest, ScrollsByWheelKeysAndBar)
{
    std::string body;
    for (int i = 0; i < 30; ++i) body += "line<br>";
    Page(body);
    EXPECT_EQ(view->ContentHeight(), 600);
    SetFocus(hwnd);
    headless::Wheel(10, 10, -WHEEL_DELTA);
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 60);
    SetFocus(hwnd);
    headless::Key(VK_END);
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 400);
    headless::Key(VK_UP);
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 380);
    SendMessage(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 123), 0);
    EXPECT_EQ(view->ScrollTop(), 123);
    headless::Key(VK_HOME);
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 0);
    // The element at a point follows the scroll position.
    view->GetDocument().SetInnerHtml(view->GetDocument().Body(), body + "<span id=\"end\">end</span>");
    view->ScrollToBottom();
    auto* n = view->ElementAtPoint(POINT{5, 190});
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(view->GetDocument().GetAttribute(n, "id"), "end");

    // overflow hidden: no scrolling at all.
    view->LoadFromString("<body style=\"overflow:hidden;margin:0;font:20px QuenloTest\">" + body + "</body>");
    headless::Wheel(10, 10, -WHEEL_DELTA);
    PumpMessages();
    EXPECT_EQ(view->ScrollTop(), 0);
}

TEST_F(ViewTest, MarqueeScrollsOnTheTimer)
{
    Page("<marquee scrollamount=\"2\" scrolldelay=\"90\" truespeed><font color=\"#0000ff\">MM</font></marquee>");
    auto firstBlue = [&] {
        PaintAllNow();
        Image img = headless::WindowImage(top);
        for (int x = 0; x < 300; ++x)
            if ((img.At(x, 10) & 0xFFFFFF) == 0x0000FF) return x;
        return -1;
    };
    PumpMessages();
    clock->Advance(100);
    PumpMessages();
    int x0 = firstBlue();
    ASSERT_GE(x0, 0);
    for (int i = 0; i < 9; ++i) {
        clock->Advance(100);
        PumpMessages();
    }
    int x1 = firstBlue();
    // 2 px per 90 ms; each pump also moves the virtual clock by its step (10 ms).
    EXPECT_NEAR(x0 - x1, 2 * 990 / 90, 2);
}

// A GIF of two 10 x 10 frames, red then blue, 100 ms each, looping.
std::string TwoFrameGif()
{
    std::string out;
    int err = 0;
    GifFileType* g = EGifOpen(&out, [](GifFileType* f, const GifByteType* b, int n) {
        static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(b), static_cast<size_t>(n));
        return n;
    }, &err);
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, 10, 10, 1, 0, map);
    for (int frame = 0; frame < 2; ++frame) {
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 10;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t len = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
        EGifPutImageDesc(g, 0, 0, 10, 10, false, nullptr);
        GifPixelType line[10];
        for (auto& p : line) p = static_cast<GifPixelType>(frame);
        for (int y = 0; y < 10; ++y) EGifPutLine(g, line, 10);
    }
    EGifCloseFile(g, &err);
    GifFreeMapObject(map);
    return out;
}

TEST_F(ViewTest, AnimatedPicturesMoveOnWithTheClock)
{
    testutil::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir / "a.gif", TwoFrameGif()));
    // The picture stands on the baseline: rows 6 to 15.
    Page("<img src=\"" + dir.Path() + "a.gif\">");
    EXPECT_EQ(Pixel(5, 12), 0xFF0000u);
    clock->Advance(100);
    PumpMessages();
    EXPECT_EQ(Pixel(5, 12), 0x0000FFu);
    clock->Advance(100);
    PumpMessages();
    EXPECT_EQ(Pixel(5, 12), 0xFF0000u);
}

// A loopback server that answers every request with a fixed response.
class TinyServer {
public:
    explicit TinyServer(std::string response) : response_(std::move(response))
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (true) {
                int c = accept(fd_, nullptr, nullptr);
                if (c < 0 || stop_) {
                    if (c >= 0) close(c);
                    return;
                }
                std::string req;
                char buf[1024];
                while (req.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    req.append(buf, static_cast<size_t>(n));
                }
                requests_.push_back(req.substr(0, req.find("\r\n")));
                while (hold_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
                close(c);
            }
        });
    }
    ~TinyServer()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        // Wake accept with a connection of our own.
        int c = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        close(c);
        thread_.join();
        close(fd_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requests_;
    std::atomic<bool> hold_{false}; // the response waits while set

private:
    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string HttpResponse(const std::string& status, const std::string& type, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(ViewTest, LoadsAnHttpPageFromALoopbackServer)
{
    // The page comes in UTF-8 as the server says; the DOM hands out CP936.
    TinyServer server(HttpResponse("200 OK", "text/html; charset=utf-8",
                                   std::string(Utf8Bytes(u8"<html><body><a href=\"room:7\">大厅</a></body></html>"))));
    view->Navigate(server.Url("/roomList.jsp?x=1"));
    EXPECT_TRUE(view->Busy());
    ASSERT_TRUE(PumpUntil([&] { return !view->Busy(); }));
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "大厅");
    EXPECT_EQ(view->LocationURL(), server.Url("/roomList.jsp?x=1"));
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events[1], "nav:" + server.Url("/roomList.jsp?x=1"));
    EXPECT_EQ(server.requests_.at(0), "GET /roomList.jsp?x=1 HTTP/1.1");
}

TEST_F(ViewTest, HttpErrorsAndStopsGiveAPlainOutcome)
{
    TinyServer server(HttpResponse("404 Not Found", "text/html", "<body>gone</body>"));
    view->Navigate(server.Url("/missing"));
    ASSERT_TRUE(PumpUntil([&] { return !view->Busy(); }));
    std::string text = view->GetDocument().InnerText(view->GetDocument().Body());
    EXPECT_NE(text.find("无法显示该网页"), std::string::npos);
    EXPECT_NE(text.find("HTTP 404"), std::string::npos);

    // Nothing listens on a closed port: an error page, not a hang.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    const std::string closed = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    // The failed page names where, never the credentials an address carries
    // (the hall's pages hold the password hash the service signs in with).
    const struct {
        std::string url, shown;
    } failures[] = {
        {"http://" + closed + "/right.jsp?UserID=30004&UserPass=94406f55", "http://" + closed + "/right.jsp"},
        {"http://demo:94406f55@" + closed + "/a.jsp#UserPass=94406f55", "http://" + closed + "/a.jsp"},
        {"ftp://demo:94406f55@" + closed + "/x?UserPass=94406f55", "ftp://" + closed + "/x"},
        {"/no/such/folder/page.htm?UserPass=94406f55", "/no/such/folder/page.htm"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.url);
        view->Navigate(f.url);
        ASSERT_TRUE(PumpUntil([&] { return !view->Busy(); }));
        const std::string shown = view->GetDocument().InnerText(view->GetDocument().Body());
        EXPECT_NE(shown.find("无法显示该网页"), std::string::npos);
        EXPECT_NE(shown.find(f.shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find("94406f55"), std::string::npos) << shown;
    }

    // Stop: the page in place stays and no completion fires.
    Page("kept");
    events.clear();
    view->Navigate(server.Url("/slow"));
    view->Stop();
    EXPECT_FALSE(view->Busy());
    for (int i = 0; i < 50; ++i) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(view->GetDocument().InnerText(view->GetDocument().Body()), "kept");
    EXPECT_EQ(events.size(), 1u); // the before-navigate only
}

TEST_F(ViewTest, StopAllCancelsFetchesInFlightAndWaitsForThem)
{
    // The program ends while a page is still loading: the transfer is given
    // up at once rather than after its time limit, and its callback never runs.
    TinyServer server(HttpResponse("200 OK", "text/html", "<body>late</body>"));
    server.hold_ = true;
    bool called = false;
    auto fetch = html::Fetch::Start(server.Url("/held"), 60000, [&](const html::FetchResult&) { called = true; });
    ASSERT_TRUE(PumpUntil([&] { return !server.requests_.empty(); })) << "the request reached the server";
    html::Fetch::StopAll();
    EXPECT_TRUE(fetch->Cancelled());
    server.hold_ = false;
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);
}

TEST_F(ViewTest, PicturesOfAPageLoadOverHttp)
{
    Image pic(10, 10, 0xFF00FF00u);
    TinyServer server(HttpResponse("200 OK", "image/png", EncodePng(pic)));
    // The page shows before its picture arrives.
    server.hold_ = true;
    Page("<img src=\"" + server.Url("/pic.png") + "\">");
    EXPECT_EQ(Pixel(5, 12), 0xFFFFFFu);
    server.hold_ = false;
    ASSERT_TRUE(PumpUntil([&] { return Pixel(5, 12) == 0x00FF00u; }));
    EXPECT_EQ(server.requests_.at(0), "GET /pic.png HTTP/1.1");
}

TEST_F(ViewTest, TheObjectLivesAndDiesWithItsWindow)
{
    EXPECT_TRUE(view->ContainsWindow(hwnd));
    EXPECT_FALSE(view->ContainsWindow(top));
    EXPECT_EQ(HtmlWindow::FromHandle(top), nullptr);
    DestroyWindow(hwnd);
    EXPECT_EQ(HtmlWindow::FromHandle(hwnd), nullptr);
}

// ---- forms ----

// The registration page's form; fields on lines of their own.
constexpr const char* kRegForm =
    "<form action=\"SoftReg.jsp\" method=\"get\"><input type=\"hidden\" name=\"RegisterType\" value=\"0\">"
    "<input name=\"NewAccount\"><br><input type=\"password\" name=\"NewPassword\"><br>"
    "<input name=\"NickName\"><br><input type=\"submit\" value=\"注册\"></form>";

// Keys with Shift held.
void ShiftKey(UINT vk)
{
    InjectKey(VK_SHIFT, true);
    headless::Key(vk);
    InjectKey(VK_SHIFT, false);
}

TEST_F(ViewTest, TypedFieldsSubmitAsAQueryInThePagesEncoding)
{
    struct Case {
        bool utf8Page;
        const char* account;
        const char* password;
        const char* nick;
        const char* query;
    };
    const Case cases[] = {
        {false, "", "", "", "RegisterType=0&NewAccount=&NewPassword=&NickName="},
        {false, "newbie", "pw", "张三", "RegisterType=0&NewAccount=newbie&NewPassword=pw&NickName=%D5%C5%C8%FD"},
        {true, "newbie", "pw", "张三", "RegisterType=0&NewAccount=newbie&NewPassword=pw&NickName=%E5%BC%A0%E4%B8%89"},
        {true, "a_1.x", "a&b=c+d e%", "~!/?#", "RegisterType=0&NewAccount=a_1.x&NewPassword=a%26b%3Dc%2Bd+e%25"
                                               "&NickName=%7E%21%2F%3F%23"},
    };
    testutil::TempDir dir;
    std::string seen;
    view->OnBeforeNavigate2 = [&](const std::string& url, bool& cancel) {
        seen = url;
        cancel = true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        if (c.utf8Page) {
            ASSERT_TRUE(WriteFileAtomic(dir / "reg.htm", "<meta charset=\"utf-8\">" + AnsiToUtf8(kStyle) +
                                                             AnsiToUtf8(kRegForm)));
            view->OnBeforeNavigate2 = nullptr;
            view->Navigate(dir / "reg.htm");
            view->OnBeforeNavigate2 = [&](const std::string& url, bool& cancel) {
                seen = url;
                cancel = true;
            };
        } else {
            Page(kRegForm);
        }
        seen.clear();
        // Into the first field, then on with Tab; Enter sends.
        headless::Click(10, 10);
        headless::Type(c.account);
        headless::Key(VK_TAB);
        headless::Type(c.password);
        headless::Key(VK_TAB);
        headless::Type(c.nick);
        headless::Key(VK_RETURN);
        PumpMessages();
        EXPECT_EQ(seen, std::string("SoftReg.jsp?") + c.query);
        auto& d = view->GetDocument();
        EXPECT_EQ(d.GetAttribute(d.GetElementByName("NickName"), "value"), c.nick);
    }
}

TEST_F(ViewTest, FieldsEditAtTheCaretAndTabGoesRound)
{
    Page("<form action=\"go\"><input name=\"a\"><input name=\"b\"><input type=\"submit\" name=\"s\" value=\"OK\"></form>");
    auto& d = view->GetDocument();
    html::Node* a = d.GetElementByName("a");
    html::Node* b = d.GetElementByName("b");
    html::Node* s = d.GetElementByName("s");
    auto value = [&](html::Node* n) { return d.GetAttribute(n, "value"); };

    headless::Click(10, 10);
    PumpMessages();
    EXPECT_EQ(view->FocusedControl(), a);
    headless::Type("ab");
    headless::Key(VK_LEFT);
    headless::Type("X");
    PumpMessages();
    EXPECT_EQ(value(a), "aXb");
    headless::Key(VK_HOME);
    headless::Key(VK_DELETE);
    headless::Key(VK_END);
    headless::Type("中文");
    headless::Key(VK_BACK);
    headless::Key(VK_LEFT);
    headless::Type(" ");
    PumpMessages();
    // Whole characters go.
    EXPECT_EQ(value(a), "Xb 中");

    // Tab: a, b, the button, round to a; Shift+Tab back.
    std::vector<html::Node*> order;
    for (int i = 0; i < 4; ++i) {
        headless::Key(VK_TAB);
        PumpMessages();
        order.push_back(view->FocusedControl());
    }
    EXPECT_EQ(order, (std::vector<html::Node*>{b, s, a, b}));
    ShiftKey(VK_TAB);
    ShiftKey(VK_TAB);
    PumpMessages();
    EXPECT_EQ(view->FocusedControl(), s);

    // Space on the button sends the form with the button's own name.
    std::string seen;
    view->OnBeforeNavigate2 = [&](const std::string& url, bool& cancel) {
        seen = url;
        cancel = true;
    };
    d.SetAttribute(b, "value", "设定");
    headless::Key(VK_SPACE);
    PumpMessages();
    EXPECT_EQ(seen, "go?a=Xb+%D6%D0&b=%C9%E8%B6%A8&s=OK");

    // A click beside the fields leaves none focused; typing changes nothing.
    headless::Click(150, 150);
    headless::Type("zz");
    PumpMessages();
    EXPECT_EQ(view->FocusedControl(), nullptr);
    EXPECT_EQ(value(a), "Xb 中");

    // A value set from outside never leaves the caret inside a character.
    view->FocusControl(a);
    d.SetAttribute(a, "value", "a中文");
    headless::Type("x");
    PumpMessages();
    EXPECT_EQ(value(a), "a中x文");
}

TEST_F(ViewTest, SubmitButtonsAndTheFormsAddress)
{
    Page("<form action=\" http://h/dir/p?old=1#f \"><input type=\"submit\" name=\"go\" value=\"Go now\">"
         "<input name=\"k\" value=\"v\"></form>"
         "<form action=\"b\"><input id=\"k2\" name=\"k\" value=\"v\"><button name=\"n\" value=\"1\">"
         "<b id=\"bold\">按钮</b></button></form>"
         "<form action=\"q\" method=\"post\"><input name=\"x\" value=\"1\"></form><input name=\"free\">");
    std::vector<std::string> seen;
    view->OnBeforeNavigate2 = [&](const std::string& url, bool& cancel) {
        seen.push_back(url);
        cancel = true;
    };
    auto& d = view->GetDocument();
    // A press that ends off the button is no click.
    headless::MouseDown(5, 5);
    headless::MouseUp(5, 150);
    PumpMessages();
    EXPECT_TRUE(seen.empty());
    headless::Click(5, 5);
    PumpMessages();
    // The address's own query and fragment give way to the form's.
    EXPECT_EQ(seen, std::vector<std::string>{"http://h/dir/p?go=Go+now&k=v"});

    seen.clear();
    // A <button> (its content included) submits; Enter in a field sends the
    // form's first button along.
    EXPECT_TRUE(view->Submit(d.GetElementById("bold")));
    view->FocusControl(d.GetElementById("k2"));
    headless::Key(VK_RETURN);
    PumpMessages();
    EXPECT_EQ(seen, (std::vector<std::string>{"b?k=v&n=1", "b?k=v&n=1"}));

    // Nothing goes for a POST form or a field outside any form.
    seen.clear();
    EXPECT_FALSE(view->Submit(d.GetElementByName("x")));
    EXPECT_FALSE(view->Submit(d.GetElementByName("free")));
    EXPECT_TRUE(seen.empty());
}

TEST_F(ViewTest, FieldsDrawTheirValueBulletsAndCaret)
{
    // Content boxes start at x = 3 (border and padding). The hidden input
    // takes no room: the password field starts at the left.
    Page("<input type=\"hidden\" value=\"WWWW\"><input type=\"password\" value=\"ab\">");
    // Bullets (8 px rounds centred in 20 px cells), not the letters' boxes.
    EXPECT_EQ(Pixel(13, 10), 0x000000u);
    EXPECT_EQ(Pixel(33, 10), 0x000000u);
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(Pixel(53, 10), 0xFFFFFFu);

    Page("<input name=\"a\" value=\"ab\"><input type=\"submit\">");
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
    EXPECT_EQ(Pixel(23, 10), 0xFFFFFFu);
    // Focused, the caret stands after the text.
    headless::Click(100, 10);
    PumpMessages();
    EXPECT_EQ(Pixel(23, 10), 0x000000u);
    EXPECT_EQ(Pixel(24, 10), 0xFFFFFFu);
    // A click puts it at the nearer character edge.
    headless::Click(10, 10);
    PumpMessages();
    EXPECT_EQ(Pixel(13, 10), 0x000000u);
    headless::Type("X");
    PumpMessages();
    auto& d = view->GetDocument();
    EXPECT_EQ(d.GetAttribute(d.GetElementByName("a"), "value"), "aXb");
    // A long value slides left to keep the caret in the box.
    headless::Key(VK_END);
    headless::Type(std::string(30, 'x'));
    PumpMessages();
    EXPECT_EQ(Pixel(152, 10), 0x000000u);
    EXPECT_EQ(Pixel(5, 5), 0x000000u);
}

} // namespace
