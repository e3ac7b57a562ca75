/*
 * Checks PNG pictures, the lists that draw them, the storage that holds them and their copy to a
 * bitmap. MakePng encodes a small picture in memory, Load decodes it, and a list item then holds
 * it for drawing. DrawnAlphas draws an item on an empty bitmap and reads the alphas back, which
 * shows how a disabled draw weakens the picture. The list's size must be set before items are
 * added, because a change of size drops them.
 */
#include "skin/data/bsPngImageList.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Png.h"

#include <gtest/gtest.h>

namespace {

using namespace win;

// A 4 x 2 PNG file of a colour type: pixel 0 holds the special value of the
// case, the others an opaque colour.
std::string MakePng(int colorType, uint32_t first, std::optional<uint32_t> trns = {},
                    std::vector<uint32_t> palette = {})
{
    Image img(4, 2, 0xFF336699);
    img.pngColorType = colorType;
    img.bitDepth = 8;
    // Grey types cannot hold the blue filler colour, so the filler gets equal red, green and blue.
    if (colorType == 0 || colorType == 4) std::fill(img.pixels.begin(), img.pixels.end(), 0xFF505050u);
    // Set after the fill, which would otherwise overwrite the special pixel.
    img.At(0, 0) = first;
    img.palette = std::move(palette);
    img.transparentColor = trns;
    // What counts is whether trns is present, not its value, so black (0) would work as a clear
    // colour too. The palette is read from img because the parameter has been moved from by now.
    img.hasAlpha = colorType == 4 || colorType == 6 || trns || !img.palette.empty();
    return EncodePng(img);
}

TbsPngImage Load(const std::string& data)
{
    TbsPngImage png;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; after a failed
    // load the caller still gets a picture.
    EXPECT_TRUE(png.LoadFromData(data));
    return png;
}

// The alphas a draw leaves on a transparent black bitmap, row 0.
std::vector<int> DrawnAlphas(const TbsPngImageList& list, int index, bool enabled)
{
    TbsBitmap target;
    // The target takes the list's size, so the caller must have set a width of at least 4 for the
    // loop below.
    target.SetSize(list.GetPngWidth(), list.GetPngHeight());
    list.DoDraw(index, target.DC(), 0, 0, 0, enabled);
    std::vector<int> out;
    for (int x = 0; x < 4; ++x) out.push_back(int(*target.GetPixelPtr(x, 0) >> 24));
    return out;
}

TEST(TbsPngImage, ColourTypesAndTransparencyModes)
{
    // Mode 0 is a picture without transparency, 1 has a single clear colour, 2 has alpha per
    // pixel. A palette gives 1 when its one special entry is fully clear and 2 when it is partly
    // so. The key has no alpha byte (0x00FF0000 gives 0xFF0000) and is compared in mode 1 alone.
    struct Case {
        const char* name;
        std::string data;
        int type, mode;
        uint32_t key;
    } cases[] = {
        {"rgba", MakePng(6, 0xC8112233), 6, 2, 0},
        {"rgb", MakePng(2, 0xFF112233), 2, 0, 0},
        {"rgb trns", MakePng(2, 0x00112233, 0x112233), 2, 1, 0x112233},
        {"grey", MakePng(0, 0xFF808080), 0, 0, 0},
        {"grey alpha", MakePng(4, 0x40808080), 4, 2, 0},
        {"palette one clear", MakePng(3, 0x00FF0000, {}, {0x00FF0000, 0xFF336699}), 3, 1, 0xFF0000},
        {"palette partial", MakePng(3, 0x80FF0000, {}, {0x80FF0000, 0xFF336699}), 3, 2, 0},
    };
    for (const auto& c : cases) {
        TbsPngImage png = Load(c.data);
        EXPECT_EQ(png.ColorType(), c.type) << c.name;
        EXPECT_EQ(png.TransparencyMode(), c.mode) << c.name;
        if (c.mode == 1) {
            EXPECT_EQ(png.TransparentColor(), c.key) << c.name;
        }
        // The stored form reads back the same picture.
        TbsPngImage again = Load(png.SaveToData());
        EXPECT_EQ(again.Image().pixels, png.Image().pixels) << c.name;
        EXPECT_EQ(again.ColorType(), c.type) << c.name;
    }
    TbsPngImage bad;
    // The signature is right but no valid chunk follows: the load reports false and the picture
    // stays empty.
    EXPECT_FALSE(bad.LoadFromData("\x89PNG\r\n\x1a\n broken"));
    EXPECT_TRUE(bad.Empty());
}

TEST(TbsPngImageList, DisabledDrawMakesTranslucent)
{
    // For colour types 2 and 6 the disabled draw halves the alpha: 200 gives 100, 255 gives 128, 1
    // gives 0. In the palette and grey cases a pixel that is not fully clear gets 127 whatever its
    // alpha, so the entry with 0x80 gives 127 as well. Clear pixels stay at 0.
    struct Case {
        const char* name;
        std::string data;
        std::vector<int> disabled, enabled;
    } cases[] = {
        {"rgba alpha 200", MakePng(6, 0xC8112233), {100, 128, 128, 128}, {200, 255, 255, 255}},
        {"opaque rgb", MakePng(2, 0xFF112233), {128, 128, 128, 128}, {255, 255, 255, 255}},
        {"palette, clear entry", MakePng(3, 0x00FF0000, {}, {0x00FF0000, 0xFF336699}), {0, 127, 127, 127},
         {0, 255, 255, 255}},
        {"palette, partial entry", MakePng(3, 0x80FF0000, {}, {0x80FF0000, 0xFF336699}), {127, 127, 127, 127},
         {128, 255, 255, 255}},
        {"grey", MakePng(0, 0xFF808080), {127, 127, 127, 127}, {255, 255, 255, 255}},
        {"rgb with a clear colour", MakePng(2, 0x00112233, 0x112233), {0, 128, 128, 128}, {0, 255, 255, 255}},
        {"alpha 1", MakePng(6, 0x01112233), {0, 128, 128, 128}, {1, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        TbsPngImageList list;
        list.SetPngWidth(4);
        list.SetPngHeight(2);
        TbsPngImageItem& item = list.PngImages.Add();
        item.SetPngImage(Load(c.data));
        const auto before = item.GetPngImage().Image().pixels;
        // The disabled draw comes first, so if it weakened the stored picture itself, the enabled
        // draw after it would show that.
        EXPECT_EQ(DrawnAlphas(list, 0, false), c.disabled) << c.name;
        EXPECT_EQ(DrawnAlphas(list, 0, true), c.enabled) << c.name;
        EXPECT_EQ(item.GetPngImage().Image().pixels, before) << "the stored picture stays";
    }
}

TEST(TbsPngImageList, DrawsStraightAlphaOverTheTarget)
{
    TbsPngImageList list;
    list.SetPngWidth(4);
    list.SetPngHeight(2);
    list.PngImages.Add().SetPngImage(Load(MakePng(6, 0x80FF0000)));
    TbsBitmap target;
    target.SetSize(4, 2);
    // The 8 is the whole 4 x 2 target, made opaque blue.
    std::fill(target.Bits(), target.Bits() + 8, 0xFF0000FFu);
    list.Draw(target.DC(), 0, 0, 0, true);
    // Half red over blue: 128 of red, 127 of blue left.
    EXPECT_EQ(*target.GetPixelPtr(0, 0), 0xFF80007Fu);
}

// Pictures are drawn from copies kept between paints: every way of changing
// the item's picture shows in the next draw, enabled and disabled.
TEST(TbsPngImageList, DrawsFollowEveryChangeOfThePicture)
{
    TbsPngImageList list;
    list.SetPngWidth(4);
    list.SetPngHeight(2);
    list.PngImages.Add().SetPngImage(Load(MakePng(6, 0xC8FF0000)));
    // These two draws make both kept copies, so that a copy not renewed after a change would be
    // seen below.
    EXPECT_EQ(DrawnAlphas(list, 0, true)[0], 200);
    EXPECT_EQ(DrawnAlphas(list, 0, false)[0], 100);
    // The reference changes the picture inside the item without going through the item's setter;
    // the list has to notice such changes as well.
    TbsPngImage& png = list.PngImages.GetItem(0).PngImage();
    png.SetAlpha(0, 0, 100);
    EXPECT_EQ(DrawnAlphas(list, 0, true)[0], 100);
    EXPECT_EQ(DrawnAlphas(list, 0, false)[0], 50);
    png.LoadFromData(MakePng(2, 0xFF00FF00)); // opaque RGB: the disabled draw is 128 everywhere
    EXPECT_EQ(DrawnAlphas(list, 0, true)[0], 255);
    EXPECT_EQ(DrawnAlphas(list, 0, false)[0], 128);
    TbsPngImage other = Load(MakePng(6, 0x40FF0000));
    png.Assign(other);
    // 0x40 is 64, halved to 32.
    EXPECT_EQ(DrawnAlphas(list, 0, false)[0], 32);
    // This change goes through the setter and replaces the whole picture: 0x10 is 16, halved to 8.
    list.PngImages.GetItem(0).SetPngImage(Load(MakePng(6, 0x10FF0000)));
    EXPECT_EQ(DrawnAlphas(list, 0, true)[0], 16);
    EXPECT_EQ(DrawnAlphas(list, 0, false)[0], 8);
}

TEST(TbsPngImageList, ItemsNamesAndPlaceholders)
{
    TbsPngImageList list;
    list.SetPngWidth(45);
    list.SetPngHeight(22);
    EXPECT_EQ(list.GetWidth(), 45);
    EXPECT_EQ(list.GetHeight(), 22);
    for (int i = 0; i < 3; ++i) list.PngImages.Add();
    EXPECT_EQ(list.ImageCount(), 3);
    EXPECT_EQ(list.PngImages.GetItem(2).Name, "PngImage2");
    // Two items are left, PngImage1 and PngImage2. The next one is numbered by the count, 2, so
    // two items now share a name and a name does not identify an item.
    list.PngImages.Delete(0);
    list.PngImages.Add();
    // Names are given once: they repeat after a deletion.
    EXPECT_EQ(list.PngImages.GetItem(0).Name, "PngImage1");
    EXPECT_EQ(list.PngImages.GetItem(2).Name, "PngImage2");
    EXPECT_EQ(list.ImageCount(), 3);
    // With no name of its own, an item shows its class name.
    list.PngImages.GetItem(1).Name.clear();
    EXPECT_EQ(list.PngImages.GetItem(1).GetDisplayName(), "TbsPngImageItem");

    list.SetPngWidth(45);
    EXPECT_EQ(list.PngImages.Count(), 3) << "unchanged size keeps the items";
    // While Loading is set, a new size leaves the items alone; once it is cleared, the same kind
    // of change empties the list.
    list.Loading = true;
    list.SetPngWidth(46);
    EXPECT_EQ(list.PngImages.Count(), 3) << "loading keeps them";
    list.Loading = false;
    list.SetPngHeight(20);
    EXPECT_EQ(list.PngImages.Count(), 0);
    EXPECT_EQ(list.ImageCount(), 0);
}

TEST(TbsPngImageList, IndexErrors)
{
    TbsPngImageList list;
    list.PngImages.Add();
    TbsBitmap target;
    target.SetSize(16, 16);
    // With one item, 1 is the first index out of range. The index is checked for enabled and
    // disabled draws alike.
    EXPECT_THROW(list.DoDraw(1, target.DC(), 0, 0, 0, true), EListError);
    EXPECT_THROW(list.DoDraw(-1, target.DC(), 0, 0, 0, false), EListError);
    EXPECT_THROW(list.PngImages.GetItem(1), EListError);
    list.DoDraw(0, target.DC(), 0, 0, 0, false); // an empty picture draws nothing
}

TEST(TbsPngImageStorage, ItemsCopyAndReadTheirSize)
{
    TbsPngImageStorage store, copy;
    auto& item = store.PngImages.Add();
    EXPECT_EQ(item.Name, "PngImage0");
    item.SetPngImage(Load(MakePng(6, 0xC8112233)));
    EXPECT_EQ(item.PngWidth(), 4);
    EXPECT_EQ(item.PngHeight(), 2);
    // Add counts as one change and SetPngImage as another.
    EXPECT_EQ(store.PngImages.ChangeCount(), 2);
    // A name that Add would not give, so the copy below is shown to take names over and not to
    // number its items anew.
    item.Name = "user";
    copy.SetPngImages(store.PngImages);
    ASSERT_EQ(copy.PngImages.Count(), 1);
    EXPECT_EQ(copy.PngImages.GetItem(0).Name, "user");
    EXPECT_EQ(copy.PngImages.GetItem(0).GetPngImage().Image().pixels, item.GetPngImage().Image().pixels);
}

TEST(CopyPngToBitmap, StraightColoursAndAlpha)
{
    TbsPngImage png = Load(MakePng(6, 0xC8112233));
    TbsBitmap bmp;
    CopyPngToBitmap(bmp, png);
    // The colours stay 112233 although the alpha is 200; they are not multiplied by it.
    EXPECT_EQ(*bmp.GetPixelPtr(0, 0), 0xC8112233u);
    EXPECT_TRUE(bmp.AlphaBlend);
    // The same bitmap is used again, so the flag left on by the first picture must be switched
    // off.
    CopyPngToBitmap(bmp, Load(MakePng(2, 0xFF112233)));
    EXPECT_FALSE(bmp.AlphaBlend);
}

} // namespace
