// The gallery's menus page under X11: an open skinned popup menu holds the
// pointer, so a press in another program (here the bare desktop) closes it
// with its submenu, and the grab goes with it.

#include "platform/components/Graphics.h"
#include "platform/win/Png.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string BinDir()
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return bin && *bin ? bin : "../bin";
}

uint32_t Px(const win::Image& img, int x, int y) { return img.At(x, y) & 0xFFFFFFu; }

uint32_t Rgb(TColor c)
{
    const uint32_t v = ::ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

TEST(SkinGalleryMenus, APressOnTheDesktopClosesAnOpenMenuUnderX11)
{
    const std::string gallery = BinDir() + "/skingallery";
    if (!testx::FileExists(gallery)) GTEST_SKIP() << "skingallery is not built at " << gallery;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty() || testx::FindTool("import").empty()) GTEST_SKIP() << "xdotool or import is missing";
    testx::XvfbServer server("1280x1024x24");
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start)";
    testx::XProgram program(server, "env QUENLO_DRIVER=x11 " + gallery + " --page menus --exit-after 60000");
    std::string line = program.Line();
    if (line.rfind("skin ", 0) == 0) line = program.Line();
    ASSERT_EQ(line, "ready x11\n");
    // The default-look form (the last one opened, at x 850) on the face
    // colour: its menu's rows and its submenu's rows are window-coloured.
    const int menuX = 980, menuY = 150, subX = 1100, subY = 160;
    auto open = [&](const win::Image& s) {
        return Px(s, menuX, menuY) == Rgb(clWindow) && Px(s, subX, subY) == Rgb(clWindow);
    };
    ASSERT_TRUE(open(server.ScreenshotWhen(open))) << "the menu and its submenu show";
    const std::string click = "DISPLAY=" + server.Display() + " " + xdotool + " mousemove 1200 900 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    auto closed = [&](const win::Image& s) {
        return Px(s, menuX, menuY) == Rgb(clBtnFace) && Px(s, subX, subY) == Rgb(clBtnFace);
    };
    EXPECT_TRUE(closed(server.ScreenshotWhen(closed))) << "the form shows where the menus were";
}

} // namespace
