#include "platform/win/Shell.h"

#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using namespace win;

TEST(Shell, RecorderReplacesTheLaunch)
{
    std::vector<std::string> seen;
    SetShellOpenRecorder([&](std::string_view t) {
        seen.emplace_back(t);
        return t != "fail";
    });
    EXPECT_TRUE(ShellOpen("http://example.com/房间"));
    EXPECT_FALSE(ShellOpen("fail"));
    SetShellOpenRecorder(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"http://example.com/房间", "fail"}));
}

namespace {

// A stand-in xdg-open first on PATH, writing its argument to a file.
struct FakeOpener : ::testing::Test {
    testutil::TempDir dir;
    std::string oldPath;
    void SetUp() override
    {
        Install("");
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

    // The opener writes its argument, then runs ATail (its way of ending).
    void Install(const std::string& ATail)
    {
        const std::string script = dir / "xdg-open";
        std::filesystem::remove(script);
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << dir / "arg.tmp" << "\"\nmv \""
                              << dir / "arg.tmp" << "\" \"" << dir / "arg" << "\"\n"
                              << ATail << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }

    std::string WaitForArg()
    {
        for (int i = 0; i < 500; ++i) {
            if (auto a = ReadFileBytes(dir / "arg"))
                return *a;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "<nothing launched>";
    }
};

} // namespace

TEST_F(FakeOpener, UrlsReachTheOpenerAsUtf8)
{
    ASSERT_TRUE(ShellOpen("http://example.com/?room=房间"));
    EXPECT_EQ(WaitForArg(), Utf8Bytes(u8"http://example.com/?room=房间"));
}

TEST_F(FakeOpener, PathsAreMappedToTheirDiskNames)
{
    std::filesystem::create_directories(dir / std::string(Utf8Bytes(u8"截图")));
    std::ofstream(dir / (std::string(Utf8Bytes(u8"截图")) + "/Shot.bmp")) << "x";
    ASSERT_TRUE(ShellOpen(dir.Path() + "截图\\shot.BMP"));
    EXPECT_EQ(WaitForArg(), dir.Path() + std::string(Utf8Bytes(u8"截图/Shot.bmp")));
}

TEST_F(FakeOpener, RefusesWhatTheOpenerWouldTakeForAnOption)
{
    EXPECT_FALSE(ShellOpen("--help"));
    EXPECT_FALSE(ShellOpen(""));
}

// An opener that cannot open the target (no handler: exit 3) or dies is a
// launch that failed; one that ends well, or still runs after the short
// wait (it runs the handler itself), started it.
TEST_F(FakeOpener, AnOpenerThatFailsIsALaunchThatFailed)
{
    const struct {
        const char* tail;
        bool started;
    } cases[] = {
        {"exit 0", true}, {"exit 3", false}, {"exit 1", false}, {"kill -9 $$", false}, {"sleep 4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        Install(c.tail);
        std::filesystem::remove(dir / "arg");
        EXPECT_EQ(ShellOpen(dir.Path() + "update.exe"), c.started);
        EXPECT_EQ(WaitForArg(), dir.Path() + "update.exe") << "the opener was asked";
    }
}
