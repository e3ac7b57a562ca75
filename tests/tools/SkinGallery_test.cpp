// The skin gallery on an X server (Xvfb): its screenshot holds the pieces of
// the shipped skins where the gallery puts them, pixel for pixel where the
// cutting rules keep a piece unchanged (frame corners, strip ends).

#include "platform/win/Png.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "tools/skingallery.h"

#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

namespace g = skingallery;

std::string BinDir()
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return bin && *bin ? bin : "../bin";
}

struct Skin {
    TbsCompressedStoredSkin stored;
    TbsSkinData data;
    explicit Skin(const char* name)
    {
        stored.LoadFromCompressedFile(BinDir() + "/SkinRes/Default/" + name);
        EXPECT_TRUE(data.LoadStoredSkin(stored)) << data.LastError;
    }
    uint32_t Pixel(const TbsSkinPicture* p, int x, int y) const { return p->ScanLine(y)[x] & 0xFFFFFFu; }
    const TbsSkinPicture* Picture(int index) const { return data.GetActivePicture(index); }
    template <class T>
    const T* Control(const char* name) const
    {
        const int i = data.IndexOfControl(name);
        return i < 0 ? nullptr : dynamic_cast<const T*>(data.ControlList[size_t(i)].get());
    }
};

TEST(SkinGallery, ScreenShowsTheSkinsPieces)
{
    const std::string gallery = BinDir() + "/skingallery";
    if (!testx::FileExists(gallery)) GTEST_SKIP() << "skingallery is not built at " << gallery;
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";
    testx::XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start)";

    // Ended once the screen is taken; the time given only bounds a test that hangs.
    testx::XProgram shown(server, "env QUENLO_DRIVER=x11 " + gallery + " --exit-after 120000");
    EXPECT_EQ(shown.Line(), "ready x11\n");
    Skin skin1("skin1.skn"), skin2("skin2.skn");
    ASSERT_FALSE(skin1.data.Empty);
    ASSERT_FALSE(skin2.data.Empty);
    // Drawn when the second form's top-left corner shows its skin.
    const win::Image img = server.ScreenshotWhen([&](const win::Image& shot) {
        return shot.width == g::kWidth &&
               (shot.At(g::kForm2.x + 12, g::kForm2.y + 26) & 0xFFFFFFu) == skin2.Pixel(&skin2.data.Picture, 12, 26);
    });
    ASSERT_EQ(img.width, g::kWidth);
    ASSERT_EQ(img.height, g::kHeight);
    auto at = [&](int x, int y) { return img.At(x, y) & 0xFFFFFFu; };

    // Form frames: the corners come out unchanged where the mask keeps them.
    for (const auto* s : {&skin1, &skin2}) {
        const win::POINT o = s == &skin1 ? g::kForm1 : g::kForm2;
        const TbsSkinPicture& form = s->data.Picture;
        const TbsSkinPicture& mask = s->data.MaskPicture;
        const int W = form.Width(), H = form.Height(), w = g::kFormSize.cx, h = g::kFormSize.cy;
        struct Corner { int sx, sy, dx, dy; };
        const Corner corners[] = {{12, 26, 12, 26}, {W - 12, 14, w - 12, 14}, {3, H - 3, 3, h - 3},
                                  {W - 3, H - 3, w - 3, h - 3}};
        for (const Corner& c : corners) {
            SCOPED_TRACE(testing::Message() << (s == &skin1 ? "skin1" : "skin2") << " at " << c.sx << "," << c.sy);
            ASSERT_EQ(s->Pixel(&mask, c.sx, c.sy), 0u) << "a corner point the mask keeps";
            EXPECT_EQ(at(o.x + c.dx, o.y + c.dy), s->Pixel(&form, c.sx, c.sy));
        }
    }
    // Skin 2 is told apart by its caption band (below the caption text).
    EXPECT_NE(at(g::kForm1.x + 12, g::kForm1.y + 26), at(g::kForm2.x + 12, g::kForm2.y + 26));

    // Strips: the fixed ends of each face.
    const auto* button = skin1.Control<TbsDataSkinButtonControl>("button");
    ASSERT_NE(button, nullptr);
    const TbsSkinPicture* controls = skin1.Picture(button->PictureIndex);
    ASSERT_NE(controls, nullptr);
    const win::RECT faces[4] = {button->SkinRect, button->ActiveSkinRect, button->DownSkinRect,
                                button->DisabledSkinRect};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const win::RECT& f = faces[i];
        const int mid = (f.bottom - f.top) / 2;
        EXPECT_EQ(at(g::kStripLeft[i] + 1, g::kStripTop + mid), skin1.Pixel(controls, f.left + 1, f.top + mid));
        EXPECT_EQ(at(g::kStripLeft[i] + g::kStripWidth - 2, g::kStripTop + mid),
                  skin1.Pixel(controls, f.right - 2, f.top + mid));
    }
    EXPECT_NE(at(g::kStripLeft[0] + 1, g::kStripTop + 12), at(g::kStripLeft[2] + 1, g::kStripTop + 12))
        << "the down face differs from the normal one";

    // 9-part frames: their top-left and bottom-right corners.
    const char* frames[3] = {"groupbox", "listbox", "panel_hall_top"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(frames[i]);
        const auto* c = skin1.Control<TbsDataSkinCustomControl>(frames[i]);
        ASSERT_NE(c, nullptr);
        const TbsSkinPicture* src = skin1.Picture(c->PictureIndex);
        ASSERT_NE(src, nullptr);
        EXPECT_EQ(at(g::kFrameLeft[i] + 1, g::kFrameTop + 1), skin1.Pixel(src, c->SkinRect.left + 1, c->SkinRect.top + 1));
        EXPECT_EQ(at(g::kFrameLeft[i] + g::kFrameSize.cx - 2, g::kFrameTop + g::kFrameSize.cy - 2),
                  skin1.Pixel(src, c->SkinRect.right - 2, c->SkinRect.bottom - 2));
    }

    // Effects on the normal face: grey has equal channels, invert the complement.
    const int grey = g::kEffectLeft + 2 * g::kEffectStep, invert = g::kEffectLeft + 4 * g::kEffectStep;
    const uint32_t g1 = at(grey + g::kEffectSize.cx / 2, g::kEffectTop + g::kEffectSize.cy / 2);
    EXPECT_EQ(g1 & 0xFF, (g1 >> 8) & 0xFF);
    EXPECT_EQ(g1 & 0xFF, g1 >> 16);
    EXPECT_EQ(at(invert + 1, g::kEffectTop + 1),
              ~skin1.Pixel(controls, button->SkinRect.left + 1, button->SkinRect.top + 1) & 0xFFFFFFu);

    // Glow text: the glow colour shows around the letters over the page.
    int glowing = 0;
    for (int y = g::kGlowRect.top; y < g::kGlowRect.bottom; ++y)
        for (int x = g::kGlowRect.left; x < g::kGlowRect.right; ++x) {
            const uint32_t c = at(x, y);
            if ((c & 0xFF) > ((c >> 16) & 0xFF) + 40) ++glowing; // blue well above red
        }
    EXPECT_GT(glowing, 100);
}

} // namespace

// The menus page: each form's menu is open with its submenu; where the skin
// has no popup picture (the form without a skin) the selected entries of
// both levels show the default look's hot fill, and both skins draw their own
// (skin 2 carries the first skin's menu pictures).
TEST(SkinGallery, MenusPageOpensAMenuWithItsSubmenuOnEachForm)
{
    const std::string gallery = BinDir() + "/skingallery";
    if (!testx::FileExists(gallery)) GTEST_SKIP() << "skingallery is not built at " << gallery;
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";
    testx::XvfbServer server("1280x800x24");
    if (!server.Start()) GTEST_SKIP() << "Xvfb is not installed (or would not start)";
    testx::XProgram shown(server, "env QUENLO_DRIVER=x11 " + gallery + " --page menus --exit-after 120000");
    std::string ready;
    for (std::string line = "-"; ready.rfind("ready", 0) != 0 && !line.empty();) ready = line = shown.Line();
    EXPECT_EQ(ready, "ready x11\n");
    // Forms at x = 10 + 420 * i, 400 wide; the menus open 30 pixels in.
    auto hotPixelsOf = [](const win::Image& shot, int form) {
        int n = 0;
        for (int y = 60; y < 300; ++y)
            for (int x = 10 + 420 * form; x < 410 + 420 * form; ++x) n += (shot.At(x, y) & 0xFFFFFFu) == 0xB6BDD2u;
        return n;
    };
    const win::Image img = server.ScreenshotWhen([&](const win::Image& shot) {
        return shot.width == 1280 && hotPixelsOf(shot, 2) > 1000;
    });
    ASSERT_EQ(img.width, 1280);
    if (const char* keep = std::getenv("QUENLO_KEEP_SHOT")) win::SavePng(img, keep);
    auto hotPixels = [&](int form) { return hotPixelsOf(img, form); };
    EXPECT_EQ(hotPixels(0), 0) << "skin 1 draws its own menu entries";
    EXPECT_EQ(hotPixels(1), 0) << "skin 2 draws its own menu entries";
    EXPECT_GT(hotPixels(2), 1000) << "two selected entries in the default look";
}
