// The gallery of standard controls on an X server (Xvfb): its screenshot
// shows the form where the gallery puts it, with the controls' colours at
// known places and, pixel for pixel, what the layer drew off screen.

#include "platform/win/Png.h"

#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using testx::FileExists;

std::string Gallery()
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    std::string path = bin && *bin ? std::string(bin) + "/gallery" : std::string();
    if (!path.empty() && FileExists(path)) return path;
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    return dir.substr(0, dir.find_last_of('/')) + "/../bin/gallery";
}

struct Ready {
    std::string driver;
    int cx = 0, cy = 0, wx = 0, wy = 0;
};

bool ParseReady(const std::string& line, Ready& r)
{
    char driver[32] = {};
    if (std::sscanf(line.c_str(), "ready %31s %d %d %d %d", driver, &r.cx, &r.cy, &r.wx, &r.wy) != 5) return false;
    r.driver = driver;
    return true;
}

bool ReadReady(FILE* p, Ready& r)
{
    char line[256] = {};
    return std::fgets(line, sizeof line, p) && ParseReady(line, r);
}

win::Image Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto pic = win::DecodePng(ss.str());
    return pic.ok() ? pic.value() : win::Image{};
}

} // namespace

TEST(Gallery, ScreenshotShowsEveryControlAsTheLayerDrewIt)
{
    const std::string gallery = Gallery();
    if (!FileExists(gallery)) GTEST_SKIP() << "gallery is not built at " << gallery;
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";
    testx::XvfbServer x;
    if (!x.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start)";

    // What the layer draws, off screen.
    const std::string ref = "/tmp/quenlo_gallery_ref_" + std::to_string(getpid()) + ".png";
    FILE* h = popen((gallery + " --png " + ref).c_str(), "r");
    ASSERT_NE(h, nullptr);
    Ready off;
    ASSERT_TRUE(ReadReady(h, off));
    ASSERT_EQ(pclose(h), 0);
    const win::Image drawn = Load(ref);
    unlink(ref.c_str());
    ASSERT_EQ(drawn.width, 620);

    // The same form on the X server.
    // Ended once the screen is taken; the time given only bounds a test that hangs.
    testx::XProgram shown(x, "env QUENLO_DRIVER=x11 " + gallery + " --exit-after 120000");
    Ready on;
    ASSERT_TRUE(ParseReady(shown.Line(), on));
    EXPECT_EQ(on.driver, "x11");
    // Drawn once the teal panel shows.
    const win::Image screen = x.ScreenshotWhen(
        [&](const win::Image& shot) { return shot.width == 800 && (shot.At(on.cx + 20, on.cy + 352) & 0xFFFFFFu) == 0x008080u; });
    ASSERT_EQ(screen.width, 800);

    // Client coordinates on the screen and in the off-screen picture.
    auto onScreen = [&](int x0, int y0) { return screen.At(on.cx + x0, on.cy + y0) & 0xFFFFFFu; };
    auto offScreen = [&](int x0, int y0) { return drawn.At(off.cx - off.wx + x0, off.cy - off.wy + y0) & 0xFFFFFFu; };
    EXPECT_EQ(onScreen(20, 352), 0x008080u) << "the teal panel";
    EXPECT_EQ(onScreen(232, 20), 0xFFFFFFu) << "the edit's background";
    EXPECT_EQ(onScreen(560, 245), 0x000080u) << "the list view's selected row, across the row";
    EXPECT_EQ(onScreen(248, 400), onScreen(5, 5)) << "the form's face between the columns";
    EXPECT_NE(onScreen(248, 400), 0xFFFFFFu);
    const int probes[][2] = {{20, 352},  {232, 20},  {560, 245}, {30, 240},  {300, 30},  {300, 215},
                             {140, 228}, {200, 170}, {16, 198},  {135, 198}, {100, 326}, {600, 380}};
    for (const auto& pr : probes) EXPECT_EQ(onScreen(pr[0], pr[1]), offScreen(pr[0], pr[1])) << pr[0] << "," << pr[1];
}
