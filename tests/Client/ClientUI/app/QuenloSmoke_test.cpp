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
    if (!FileExists((bin / "Quenlo").string()) || !FileExists((bin / "quenlo-server").string()))
        GTEST_SKIP() << "Quenlo or quenlo-server is not built in " << bin;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";

    TempProgramFolder folder(bin);
    ASSERT_FALSE(folder.Path().empty());
    const std::string portFile = (folder.Path() / "ports.txt").string();
    Child service;
    service.pid = Spawn({(bin / "quenlo-server").string(), "--data", (bin / "server").string() + "/", "--ephemeral",
                         "--port-file", portFile, "--bot-interval", "0"},
                        {}, {}, true);
    const auto ports = ReadPortFile(portFile, 10000);
    ASSERT_FALSE(ports.empty()) << "the demo service did not start";
    std::ofstream((folder.Path() / "loginsl.dat").string())
        << "[server]\r\nServerCount=1\r\nServerPort=" << ports.at("login") << "\r\nServer1=127.0.0.1\r\n"
        << "[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:" << ports.at("http") << "/\r\n";

    testx::XvfbServer screen("1280x800x24");
    if (!screen.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = screen.Display();
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);

    Child quenlo;
    quenlo.pid = Spawn({(folder.Path() / "Quenlo").string()}, display);
    ASSERT_GT(quenlo.pid, 0);

    const ::Window login = WaitWindow(d, Utf8(u8"用户登录"), 20000);
    ASSERT_NE(login, 0u) << "the login window was not mapped";
    usleep(300000); // its first paint and focus
    const std::string id = std::to_string(login);
    // The account box has the focus when the window opens; Tab goes to the
    // password, Enter presses the default login button.
    ASSERT_EQ(RunTool({xdotool, "windowfocus", "--sync", id}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "type", "--delay", "20", "10001"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "key", "Tab"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "type", "--delay", "20", "demo123"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);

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
    XEvent c{};
    c.xclient.type = ClientMessage;
    c.xclient.window = hall;
    c.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    c.xclient.format = 32;
    c.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, hall, False, NoEventMask, &c);
    XSync(d, False);
    usleep(500000);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
    XCloseDisplay(d);
}
