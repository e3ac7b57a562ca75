// The built program under Xvfb against the built demo service, as a user
// meets it: it starts from a program folder of its own, shows the login
// window, is signed in by synthetic key presses (xdotool), shows the hall,
// which the X server's screenshot shows filled, and ends with exit code 0
// once the exit question is confirmed.

#include "platform/win/Png.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "support/QuenloUnderX.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace testx;

TEST(QuenloSmoke, SignsInByKeyboardShowsTheHallAndEndsAfterTheExitQuestion)
{
    const char* binEnv = std::getenv("QUENLO_BIN_DIR");
    const fs::path bin = binEnv ? binEnv : "";
    std::string xdotool;
    if (const std::string why = MissingForX(bin, &xdotool); !why.empty()) GTEST_SKIP() << why;

    TempProgramFolder folder(bin);
    ASSERT_FALSE(folder.Path().empty());
    Child service;
    const auto ports = StartDemoService(bin, folder.Path(), service);
    ASSERT_FALSE(ports.empty()) << "the demo service did not start";

    testx::XvfbServer screen("1280x800x24");
    if (!screen.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = screen.Display();
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);

    Child quenlo;
    quenlo.pid = Spawn({(folder.Path() / "Quenlo").string()}, display);
    ASSERT_GT(quenlo.pid, 0);

    ASSERT_TRUE(SignInByKeyboard(d, display, xdotool, "10001", "demo123")) << "no login window, or no key press";

    std::string title;
    const ::Window hall = WaitWindow(d, Utf8(u8"大厅("), 20000, &title);
    ASSERT_NE(hall, 0u) << "the hall was not shown after signing in";
    EXPECT_EQ(title, Utf8(u8"大厅(演示用户)"));
    EXPECT_EQ(FindWindow(d, Utf8(u8"用户登录")), 0u) << "the login window is still shown";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, hall, &a));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, hall, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // Maximised over the whole screen by its skin frame (the X border
    // aside), so the spots below are screen positions.
    EXPECT_LE(x, 1);
    EXPECT_LE(y, 1);
    EXPECT_GE(a.width, 1278);
    const struct {
        const char* what;
        int px, py;
        uint32_t colour;
    } spots[] = {
        {"the caption bar of the skin", 640, 14, 0x415876},
        {"the forehead of face 1, centred in its square", 46, 67, 0xF0C8A0},
        {"the blue chat bubble of the first category", 38, 162, 0x5386CE},
        {"the beam of the second category's notes", 43, 199, 0x689CE0},
        {"the room list page's background", 700, 500, 0xFFFFFF},
    };
    // The room list page and the navigation list arrive over HTTP: wait
    // until the screen shows them, then check what it shows.
    auto rgbOf = [](const win::Image& shot, int px, int py) { return shot.At(px, py) & 0xFFFFFFu; };
    auto darkPixels = [&](const win::Image& shot) {
        // The page's welcome line and room table: dark text pixels.
        int dark = 0;
        for (int px = 210; px < 400; ++px)
            for (int py = 125; py < 235; ++py)
                if ((rgbOf(shot, px, py) & 0xFF) < 0x60) ++dark;
        return dark;
    };
    // QUENLO_KEEP_SHOT=<file.png> keeps the screenshot for a person to look at.
    const win::Image img = screen.ScreenshotWhen([&](const win::Image& shot) {
        if (shot.width != 1280) return false;
        for (const auto& s : spots)
            if (rgbOf(shot, s.px, s.py) != s.colour) return false;
        return darkPixels(shot) > 300;
    });
    ASSERT_EQ(img.width, 1280);
    for (const auto& s : spots) EXPECT_EQ(rgbOf(img, s.px, s.py), s.colour) << s.what;
    EXPECT_GT(darkPixels(img), 300) << "no text on the room list page";

    // The display's close request asks the exit question; Enter confirms.
    AskToClose(d, hall);
    const ::Window question = WaitWindow(d, Utf8(u8"提示"), 10000);
    ASSERT_NE(question, 0u) << "no exit question";
    ASSERT_TRUE(FocusWindow(display, xdotool, question));
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
    XCloseDisplay(d);
}

namespace {
// The viewable override-redirect windows (menus, hints) at the top level.
std::vector<XWindowAttributes> Popups(Display* d)
{
    std::vector<XWindowAttributes> out;
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
            out.push_back(a);
    }
    if (children) XFree(children);
    return out;
}
} // namespace

TEST(QuenloSmoke, LoginSystemMenuButtonOpensTheSkinnedMenuAndEscapeClosesIt)
{
    const char* binEnv = std::getenv("QUENLO_BIN_DIR");
    const fs::path bin = binEnv ? binEnv : "";
    if (!FileExists((bin / "Quenlo").string())) GTEST_SKIP() << "Quenlo is not built in " << bin;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    TempProgramFolder folder(bin);
    ASSERT_FALSE(folder.Path().empty());
    std::ofstream((folder.Path() / "loginsl.dat").string())
        << "[server]\r\nServerCount=1\r\nServerPort=9\r\nServer1=127.0.0.1\r\n"
        << "[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:9/\r\n";
    testx::XvfbServer screen("1280x800x24");
    if (!screen.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = screen.Display();
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Child quenlo;
    quenlo.pid = Spawn({(folder.Path() / "Quenlo").string()}, display, {}, true);
    const ::Window login = WaitWindow(d, Utf8(u8"用户登录"), 20000);
    ASSERT_NE(login, 0u) << "the login window was not mapped";
    ASSERT_TRUE(FocusWindow(display, xdotool, login));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, login, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const size_t before = Popups(d).size();
    // The system-menu button sits at the caption's left.
    ASSERT_EQ(RunTool({xdotool, "mousemove", std::to_string(x + 15), std::to_string(y + 12), "click", "1"}, display),
              0);
    std::vector<XWindowAttributes> open;
    WaitUntil([&] { return (open = Popups(d)).size() > before; }, 3000);
    ASSERT_EQ(open.size(), before + 1) << "no menu level was mapped";
    const XWindowAttributes& level = open.back();
    EXPECT_NEAR(level.x, x, 30) << "below the button";
    EXPECT_GT(level.y, y + 12);
    EXPECT_LT(level.y, y + 40);
    ASSERT_EQ(RunTool({xdotool, "key", "Escape"}, display), 0);
    size_t after = open.size();
    WaitUntil([&] { return (after = Popups(d).size()) <= before; }, 3000);
    EXPECT_EQ(after, before) << "Escape left the menu open";
    quenlo.Kill();
    XCloseDisplay(d);
}
