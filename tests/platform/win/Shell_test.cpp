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
        std::string script = dir / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << dir / "arg.tmp" << "\"\nmv \""
                              << dir / "arg.tmp" << "\" \"" << dir / "arg" << "\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* p = std::getenv("PATH");
        oldPath = p ? p : "";
        setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }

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
