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
    // The room list page and the navigation list arrive over HTTP.
    usleep(1500000);

    // QUENLO_KEEP_SHOT=<file.png> keeps the screenshot for a person to look at.
    const win::Image img = screen.Screenshot();
    ASSERT_EQ(img.width, 1280);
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
    auto rgb = [&](int px, int py) { return img.At(px, py) & 0xFFFFFFu; };
    const struct {
        const char* what;
        int px, py;
        uint32_t colour;
    } spots[] = {
        {"the caption bar of the skin", 640, 14, 0x415876},
        {"the forehead of face 1", 37, 58, 0xF0C8A0},
        {"the blue chat bubble of the first category", 38, 162, 0x5386CE},
        {"the beam of the second category's notes", 43, 199, 0x689CE0},
        {"the room list page's background", 700, 500, 0xFFFFFF},
    };
    for (const auto& s : spots) EXPECT_EQ(rgb(s.px, s.py), s.colour) << s.what;
    // The page's welcome line and room table are drawn: dark text pixels.
    int dark = 0;
    for (int px = 210; px < 400; ++px)
        for (int py = 125; py < 235; ++py)
            if ((rgb(px, py) & 0xFF) < 0x60) ++dark;
    EXPECT_GT(dark, 300) << "no text on the room list page";

    // The display's close request asks the exit question; Enter confirms.
    AskToClose(d, hall);
    usleep(500000);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
    XCloseDisplay(d);
}
