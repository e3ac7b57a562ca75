// The built program under Xvfb, in room 1001 of a demo service whose room
// data is hostile: its note and rolling tip hold tables nested 540 deep, and
// another member (a scripted client of the room service) says a line of 24
// nested tables. Each level of nested tables used to multiply the layout's
// work by about 2.6: the room window stayed black, the line never showed.
// Now the room settles and the member's next line shows at once.

#include "platform/win/Png.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "support/TestClient.h"
#include "support/QuenloUnderX.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace testx;

namespace {

long long NowMs()
{
    // <chrono> does not build with the GBK execution character set.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Tables nested n deep around the text, left open as a sender may (the
// parser closes them).
std::string NestedTables(int n, const std::string& text)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "<table><tr><td>";
    return s + text;
}

} // namespace

class HostileTablesUnderX : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binEnv = std::getenv("QUENLO_BIN_DIR");
        bin = binEnv ? binEnv : "";
        if (const std::string why = MissingForX(bin, &xdotool); !why.empty()) GTEST_SKIP() << why;
        folder = std::make_unique<TempProgramFolder>(bin);
        ASSERT_FALSE(folder->Path().empty());
        // The service's data with room 1001's note and tip made hostile.
        const fs::path data = folder->Path() / "hostile-service";
        fs::create_directories(data);
        fs::copy_file(bin / "server" / "accounts.ini", data / "accounts.ini");
        std::ifstream in((bin / "server" / "rooms.ini").string(), std::ios::binary);
        std::ofstream out((data / "rooms.ini").string(), std::ios::binary);
        bool inRoom = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '[') inRoom = line.rfind("[Room1001]", 0) == 0;
            if (inRoom && line.rfind("Note=", 0) == 0) line = "Note=" + NestedTables(540, "NOTE");
            if (inRoom && line.rfind("RollingTip=", 0) == 0) line = "RollingTip=" + NestedTables(540, "TIP");
            out << line << "\n";
        }
        out.close();
        ports = StartDemoService(bin, folder->Path(), service, data);
        ASSERT_TRUE(ports.count("room")) << "the demo service did not start";
        screen = std::make_unique<testx::XvfbServer>("1280x1024x24");
        if (!screen->Start()) GTEST_SKIP() << "Xvfb does not start";
        display = screen->Display();
        d = XOpenDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        TolerateVanishingWindows();
        setenv("QUENLO_ROOM_PORT", ports.at("room").c_str(), 1);
        quenlo.pid = Spawn({(folder->Path() / "Quenlo").string()}, display);
        unsetenv("QUENLO_ROOM_PORT");
        ASSERT_GT(quenlo.pid, 0);
        ASSERT_TRUE(SignInByKeyboard(d, display, xdotool, "10001", "demo123")) << "no login window, or no key press";
        ASSERT_NE(WaitWindow(d, Utf8(u8"大厅("), 20000), 0u) << "the hall was not shown after signing in";
    }
    void TearDown() override
    {
        quenlo.Kill();
        if (d) XCloseDisplay(d);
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
};

TEST_F(HostileTablesUnderX, TheRoomSettlesAndAMembersNextLineShows)
{
    const uint16_t roomPort = static_cast<uint16_t>(std::stoi(ports.at("room")));
    servertest::EngineClient friendClient;
    ASSERT_TRUE(friendClient.Enter(roomPort, 1001, 10002, "friend123"));

    const long long clicked = NowMs();
    ASSERT_TRUE(ClickFirstHallLink(*screen, display, xdotool)) << "no room link in the hall";
    const ::Window room = WaitWindow(d, Utf8(u8"1001房间("), 60000);
    ASSERT_NE(room, 0u) << "the room window did not appear";
    ASSERT_TRUE(friendClient.WaitFor<sdk::engine::OnUserEnter>(
        [](const sdk::engine::OnUserEnter& e) { return e.UserID == 10001; }, 20000));
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, room, &a));
    int rx = 0, ry = 0;
    Origin(d, room, &rx, &ry);

    // The member's line of 24 nested tables, then a plain line on a magenta
    // ground: the room shows the second once it is done with the first.
    ASSERT_TRUE(friendClient.Send(sdk::engine::SendChat{0, "", 0, 0, NestedTables(24, "DEEP")}));
    const long long sent = NowMs();
    usleep(500000); // the service takes one line in 300 ms from a member
    ASSERT_TRUE(friendClient.Send(sdk::engine::SendChat{
        0, "", 0, 0, "<FONT STYLE=\"background-color:#FF00FF\">MMMMMMMMMMMMMMMMMMMM</FONT>"}));
    const win::Image shot = screen->ScreenshotWhen(
        [&](const win::Image& s) { return CountIn(s, rx, ry, rx + a.width, ry + a.height, Magenta) >= 200; }, 90000);
    const long long shown = NowMs();
    if (const char* keep = std::getenv("QUENLO_KEEP_ROOM_SHOT"); keep && *keep) win::SavePng(shot, keep);
    EXPECT_GE(CountIn(shot, rx, ry, rx + a.width, ry + a.height, Magenta), 200)
        << "the member's line after the tables did not show";
    std::printf("room window after %lld ms; the line after the tables showed %lld ms after it was sent\n",
                sent - clicked, shown - sent);
}
