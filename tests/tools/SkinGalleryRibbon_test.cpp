// The skin gallery's ribbon page under X11: the default-look form opened
// with its application menu shows the menu's page; on the other
// default-look form a click on the application button opens the menu over
// the form and Escape closes it again.

#include "platform/components/Graphics.h"
#include "support/PixelColor.h"

#include "support/XvfbServer.h"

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

TEST(SkinGalleryRibbon, TheApplicationMenuOpensByClickAndClosesByEscapeUnderX11)
{
    const std::string gallery = BinDir() + "/skingallery";
    if (!testx::FileExists(gallery)) GTEST_SKIP() << "skingallery is not built at " << gallery;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty() || testx::FindTool("import").empty()) GTEST_SKIP() << "xdotool or import is missing";
    testx::XvfbServer server("1280x1024x24");
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start)";
    testx::XProgram program(server, "env QUENLO_DRIVER=x11 " + gallery + " --page ribbon --exit-after 60000");
    std::string line = program.Line();
    if (line.rfind("skin ", 0) == 0) line = program.Line();
    ASSERT_EQ(line, "ready x11\n");
    // The default-look forms: at (645, 500) with its menu open (the page is
    // window-coloured), at (645, 5) with the menu closed (the form's face).
    auto shown = [&](const win::Image& s) { return Px(s, 900, 700) == Rgb(clWindow); };
    const win::Image first = server.ScreenshotWhen(shown);
    ASSERT_TRUE(shown(first)) << "the open menu's page shows";
    EXPECT_EQ(Px(first, 900, 205), Rgb(clBtnFace));

    const std::string click = "DISPLAY=" + server.Display() + " " + xdotool + " mousemove 677 40 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    auto open = [&](const win::Image& s) { return Px(s, 900, 205) == Rgb(clWindow); };
    ASSERT_TRUE(open(server.ScreenshotWhen(open))) << "the click opens the menu over the form";

    const std::string escape = "DISPLAY=" + server.Display() + " " + xdotool + " key Escape";
    ASSERT_EQ(std::system(escape.c_str()), 0);
    auto closed = [&](const win::Image& s) { return Px(s, 900, 205) == Rgb(clBtnFace); };
    EXPECT_TRUE(closed(server.ScreenshotWhen(closed))) << "Escape closes it";
}

} // namespace
