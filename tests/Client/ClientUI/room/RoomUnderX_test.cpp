// The built program under Xvfb against the built demo service: signed in by
// synthetic key presses, it opens room 1001 by a click on its link in the
// hall's room list; the room window appears with its title, its note and its
// members, closes on the display's close request and leaves the hall up. In
// the room, a line typed into the chat input and sent with Enter reaches
// another member (a scripted client of the room service), and that member's
// line shows in the room's chat view.

#include "platform/win/Png.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "support/TestClient.h"
#include "support/QuenloUnderX.h"

#include <algorithm>
#include <functional>
#include <vector>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace testx;

// The program signed in as the demo user, its hall up, against a demo
// service of its own on a display of its own.
class RoomUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binEnv = std::getenv("QUENLO_BIN_DIR");
        bin = binEnv ? binEnv : "";
        if (const std::string why = MissingForX(bin, &xdotool); !why.empty()) GTEST_SKIP() << why;
        folder = std::make_unique<TempProgramFolder>(bin);
        ASSERT_FALSE(folder->Path().empty());
        ports = StartDemoService(bin, folder->Path(), service);
        ASSERT_FALSE(ports.empty()) << "the demo service did not start";
        ASSERT_TRUE(ports.count("room"));
        screen = std::make_unique<testx::XvfbServer>("1280x1024x24");
        if (!screen->Start()) GTEST_SKIP() << "Xvfb does not start";
        display = screen->Display();
        d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        TolerateVanishingWindows();
        // Every room of the ephemeral service listens on one port.
        setenv("QUENLO_ROOM_PORT", ports.at("room").c_str(), 1);
        quenlo.pid = Spawn({(folder->Path() / "Quenlo").string()}, display);
        unsetenv("QUENLO_ROOM_PORT");
        ASSERT_GT(quenlo.pid, 0);
        ASSERT_TRUE(SignInByKeyboard(d, display, xdotool, "10001", "demo123")) << "no login window, or no key press";
        hall = WaitWindow(d, Utf8(u8"大厅("), 20000);
        ASSERT_NE(hall, 0u) << "the hall was not shown after signing in";
    }
    void TearDown() override
    {
        quenlo.Kill();
        if (d)
            XCloseDisplay(d);
    }
    // Clicks room 1001's link, the first in the hall's list, and waits for
    // the room window; 0 when there was no link or no window.
    ::Window OpenRoom1001(std::string* title = nullptr)
    {
        if (!ClickFirstHallLink(*screen, display, xdotool))
            return 0;
        return WaitWindow(d, Utf8(u8"1001房间("), 20000, title);
    }

    fs::path bin;
    std::string xdotool;
    std::unique_ptr<TempProgramFolder> folder;
    Child service;
    std::map<std::string, std::string> ports;
    std::unique_ptr<testx::XvfbServer> screen;
    std::string display;
    Display* d = nullptr;
    Child quenlo;
    ::Window hall = 0;
};

TEST_F(RoomUnderX, ARoomOpensFromTheHallsListShowsItsMembersAndCloses)
{
    std::string title;
    const ::Window room = OpenRoom1001(&title);
    ASSERT_NE(room, 0u) << "the room window did not appear";
    EXPECT_EQ(title, Utf8(u8"1001房间(演示用户)"));
    // Members and lines arrive, then paint; a busy machine may take seconds.
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, room, &a));
    int rx = 0, ry = 0;
    Origin(d, room, &rx, &ry);
    const auto note = [](uint32_t c) { return c == 0xFEE9BC; };
    const auto dark = [](uint32_t c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60; };
    const auto painted = [&](const win::Image& s) {
        return CountIn(s, rx, ry, rx + a.width, ry + 90, note) > 5000 &&
               CountIn(s, rx + a.width - 250, ry + 80, rx + a.width, ry + 200, dark) > 150 &&
               CountIn(s, rx + 200, ry + 80, rx + a.width - 260, ry + 300, dark) > 50;
    };
    win::Image shot = screen->Screenshot();
    for (int waited = 0; waited < 20000 && !painted(shot); waited += 250) {
        usleep(250000);
        shot = screen->Screenshot();
    }
    // Its own size, centred on the 1280 x 1024 screen (the skin frame
    // around the 1008 x 720 client area).
    EXPECT_GE(a.width, 1008);
    EXPECT_LE(a.width, 1008 + 40);
    EXPECT_NEAR(rx + a.width / 2, 640, 20);
    // The room note's background in the top strip.
    EXPECT_GT(CountIn(shot, rx, ry, rx + a.width, ry + 90, note), 5000) << "no room note";
    // Members' names in the right column, text in the chat.
    EXPECT_GT(CountIn(shot, rx + a.width - 250, ry + 80, rx + a.width, ry + 200, dark), 150) << "no member listed";
    EXPECT_GT(CountIn(shot, rx + 200, ry + 80, rx + a.width - 260, ry + 300, dark), 50) << "no chat line";
    if (const char* keep = std::getenv("QUENLO_KEEP_ROOM_SHOT"); keep && *keep)
        win::SavePng(shot, keep);

    // Closing the room leaves the hall and the program running.
    AskToClose(d, room);
    for (int waited = 0; waited < 5000 && FindWindow(d, Utf8(u8"1001房间(")); waited += 50)
        usleep(50000);
    EXPECT_EQ(FindWindow(d, Utf8(u8"1001房间(")), 0u) << "the room window is still shown";
    EXPECT_NE(FindWindow(d, Utf8(u8"大厅(")), 0u);

    AskToClose(d, hall);
    usleep(500000);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
}


TEST_F(RoomUnderX, ALineTypedInTheRoomReachesAnotherMemberAndTheirLineShows)
{
    const uint16_t roomPort = static_cast<uint16_t>(std::stoi(ports.at("room")));
    // The other member is in the room first.
    servertest::EngineClient friendClient;
    ASSERT_TRUE(friendClient.Enter(roomPort, 1001, 10002, "friend123"));

    const ::Window room = OpenRoom1001();
    ASSERT_NE(room, 0u) << "the room window did not appear";
    // The member learns of the newcomer.
    ASSERT_TRUE(friendClient.WaitFor<sdk::engine::OnUserEnter>(
        [](const sdk::engine::OnUserEnter& e) { return e.UserID == 10001; }, 10000));

    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, room, &a));
    int rx = 0, ry = 0;
    Origin(d, room, &rx, &ry);
    // The chat input: the middle column's bottom strip, below the tool bar.
    const int inputX = rx + a.width / 2 - 60, inputY = ry + a.height - 30;
    ASSERT_EQ(RunTool({xdotool, "mousemove", std::to_string(inputX), std::to_string(inputY), "click", "1"}, display),
              0);
    ASSERT_EQ(RunTool({xdotool, "type", "--delay", "15", "hello from quenlo 42"}, display), 0);
    // A registered member waits ten seconds after entering before speaking;
    // a refused line stays in the input, so Enter is pressed until the line
    // goes out.
    std::optional<sdk::engine::OnChatMessage> heard;
    for (int tries = 0; tries < 25 && !heard; ++tries) {
        ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
        heard = friendClient.WaitFor<sdk::engine::OnChatMessage>(
            [](const sdk::engine::OnChatMessage& m) {
                return m.Html.find("hello from quenlo 42") != std::string::npos;
            },
            1000);
    }
    if (!heard) win::SavePng(screen->Screenshot(), (folder->Path() / "not-sent.png").string());
    ASSERT_TRUE(heard) << "the typed line did not reach the other member";
    EXPECT_EQ(heard->Public, 1);
    EXPECT_NE(heard->Html.find("<FONT STYLE="), std::string::npos) << "sent as chat wire text: " << heard->Html;

    // The member's line, on a magenta ground, shows in the room's chat.
    EXPECT_EQ(CountIn(screen->Screenshot(), rx, ry, rx + a.width, ry + a.height, Magenta), 0);
    ASSERT_TRUE(friendClient.Send(sdk::engine::SendChat{
        0, "", 0, 0, "<FONT STYLE=\"background-color:#FF00FF\">MMMMMMMMMMMMMMMMMMMM</FONT>"}));
    int shown = 0;
    for (int waited = 0; waited < 10000 && shown < 200; waited += 100) {
        usleep(100000);
        shown = CountIn(screen->Screenshot(), rx, ry, rx + a.width, ry + a.height, Magenta);
    }
    if (const char* keep = std::getenv("QUENLO_KEEP_ROOM_SHOT"); keep && *keep)
        win::SavePng(screen->Screenshot(), keep);
    EXPECT_GE(shown, 200) << "the other member's line is not in the chat view";

    AskToClose(d, room);
    for (int waited = 0; waited < 5000 && FindWindow(d, Utf8(u8"1001房间(")); waited += 50)
        usleep(50000);
}

// However its session ends, the program ends by its own main (status 0, no
// core) and keeps what it wrote: its display going away (the X server ends,
// as at a desktop's logout) after a window of it was destroyed from outside,
// or SIGTERM from a session manager.
class ProgramEndUnderX : public RoomUnderX {
protected:
    void EndsInOrder(const std::function<void()>& end)
    {
        const ::Window room = OpenRoom1001();
        ASSERT_NE(room, 0u) << "the room window did not appear";
        const fs::path data = folder->DataHome();
        ASSERT_FALSE(data.empty());
        std::vector<fs::path> written;
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.is_regular_file()) written.push_back(e.path());
        ASSERT_FALSE(written.empty()) << "nothing written by the sign-in";
        // A window of the program destroyed by another client: the program's
        // later requests about it are errors.
        XDestroyWindow(d, hall);
        XSync(d, False);
        end();
        const int status = quenlo.WaitExit(30000);
        EXPECT_EQ(status, 0) << "exit code, or 128 + the signal that ended it (-1: still running)";
        for (const fs::path& f : written) EXPECT_TRUE(fs::exists(f)) << f;
    }
};

TEST_F(ProgramEndUnderX, TheDisplayGoingAwayEndsTheProgramInOrder)
{
    EndsInOrder([&] {
        XCloseDisplay(d);
        d = nullptr;
        screen->Stop();
    });
}

TEST_F(ProgramEndUnderX, SigtermEndsTheProgramInOrder)
{
    EndsInOrder([&] { kill(quenlo.pid, SIGTERM); });
}

