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
    testx::GalleryUnderX g("1280x1024x24");
    if (const std::string why = g.Start(BinDir(), "ribbon"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(g.ready, "ready x11\n");
    testx::XvfbServer& server = g.server;
    const std::string& xdotool = g.xdotool;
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
