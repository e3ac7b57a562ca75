// The skin gallery's page of combo and list boxes, drawn headless: both
// skins' columns are there, the focused combo box differs from the plain
// one, and the open lists show below their combo boxes. Under X11 the open
// pop-ups (the list, the menus page's menus) close on a press elsewhere.

#include "platform/components/Graphics.h"
#include "platform/win/Png.h"

#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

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

TEST(SkinGalleryBoxes, BothSkinsFocusedAndOpen)
{
    const std::string gallery = BinDir() + "/skingallery";
    if (!testx::FileExists(gallery)) GTEST_SKIP() << "skingallery is not built at " << gallery;
    // Its own file: other builds run this test at the same time.
    const std::string png =
        (std::filesystem::temp_directory_path() / ("skingallery-boxes-" + std::to_string(getpid()) + ".png")).string();
    const std::string second = png.substr(0, png.rfind('.')) + "-focus2.png";
    ASSERT_EQ(std::system((gallery + " --page boxes --png " + png + " > /dev/null").c_str()), 0);
    auto load = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto r = win::DecodePng(bytes);
        EXPECT_TRUE(r.ok()) << path << ": " << r.error();
        return r.ok() ? r.value() : win::Image{};
    };
    const win::Image first = load(png), focus2 = load(second);
    ASSERT_EQ(first.width, 1280);
    ASSERT_EQ(focus2.width, 1280);
    // Skin 2 draws the default look: the open list's selected row (row 2 of
    // the list under the combo box at (496, 290)) on the selection colour.
    EXPECT_EQ(Px(first, 560, 290 + 21 + 2 * 20 + 10), Rgb(clHighlight));
    // The focused combo boxes: skin 1's in the first picture, skin 2's in the second.
    EXPECT_NE(Px(first, 200, 130), Px(first, 200, 40)) << "skin 1: focused and plain differ";
    EXPECT_EQ(Px(focus2, 600, 130), Rgb(clHighlight)) << "skin 2: the focused item";
    EXPECT_EQ(Px(first, 600, 130), Rgb(clWindow));
    std::remove(png.c_str());
    std::remove(second.c_str());
}

// Under X11 the open list holds the pointer, so a click on the bare desktop
// (no window of the program there) still closes it.
TEST(SkinGalleryBoxes, AClickOnTheDesktopClosesAnOpenListUnderX11)
{
    testx::GalleryUnderX g("1024x768x24");
    if (const std::string why = g.Start(BinDir(), "boxes"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(g.ready, "ready x11\n");
    testx::XvfbServer& server = g.server;
    const std::string& xdotool = g.xdotool;
    // Skin 2's open list: its selected row lies under the combo box at (496, 290).
    const int x = 560, y = 290 + 21 + 2 * 20 + 10;
    const win::Image open = server.ScreenshotWhen([&](const win::Image& s) { return Px(s, x, y) == Rgb(clHighlight); });
    ASSERT_EQ(open.width, 1024);
    ASSERT_EQ(Px(open, x, y), Rgb(clHighlight));
    const std::string click = "DISPLAY=" + server.Display() + " " + xdotool + " mousemove 950 700 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    const win::Image closed = server.ScreenshotWhen([&](const win::Image& s) { return Px(s, x, y) == Rgb(clBtnFace); });
    ASSERT_EQ(closed.width, 1024);
    EXPECT_EQ(Px(closed, x, y), Rgb(clBtnFace)) << "the form shows where the list was";
}

// The menus page under X11: an open skinned popup menu holds the pointer,
// so a press in another program (here the bare desktop) closes it with its
// submenu.
TEST(SkinGalleryMenus, APressOnTheDesktopClosesAnOpenMenuUnderX11)
{
    testx::GalleryUnderX g("1280x1024x24");
    if (const std::string why = g.Start(BinDir(), "menus"); !why.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(g.ready, "ready x11\n");
    testx::XvfbServer& server = g.server;
    const std::string& xdotool = g.xdotool;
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
