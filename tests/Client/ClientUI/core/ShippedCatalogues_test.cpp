// The catalogues and the resource pack that the build puts into the program
// folder load without error and hold what the program relies on.

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/FilterWords.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/LayoutPictures.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"

#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "platform/win/Gif.h"
#include "platform/win/Png.h"
#include "skin/data/bsPngImageList.h"
#include "skin/menus/bsSkinMenus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Each test starts from the program folder that QUENLO_BIN_DIR names. A failed ASSERT in SetUp
// keeps the test body from running, so an unbuilt folder is reported once instead of as many
// missing files.
class Shipped : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        // The tests append relative names directly to app, so it must end in a delimiter.
        app = win::IncludeTrailingPathDelimiter(bin);
        ASSERT_TRUE(win::FileExists(app + "GiftItem\\gift.xml")) << "program folder not built: " << app;
    }
    std::string app;
};

} // namespace

TEST_F(Shipped, GiftsHaveThreeDigitIdsAndOnePicturePerGift)
{
    TGiftInfoManager gifts;
    gifts.LoadFromDir(app + "GiftItem\\");
    ASSERT_GE(gifts.GiftList.Count(), 24);
    std::set<int> categories, ids;
    for (int i = 0; i < gifts.GiftList.Count(); ++i) {
        // The list holds untyped pointers; the cast relies on LoadFromDir having stored gift
        // records.
        const auto* g = static_cast<PGiftInfo>(gifts.GiftList.Objects(i));
        // "%3d.bmp" and "<id>.bmp" name the same file only for 100..999, and
        // lookups use the decimal text, so no leading zeros either.
        EXPECT_GE(g->GiftID, 100);
        EXPECT_LE(g->GiftID, 999);
        // The key must be the plain decimal text: id 100 is listed as "100", and a key "0100"
        // would fail here.
        EXPECT_EQ(gifts.GiftList.Strings(i), std::to_string(g->GiftID));
        EXPECT_TRUE(ids.insert(g->GiftID).second) << g->GiftID;
        EXPECT_FALSE(g->GiftName.Get().empty());
        EXPECT_NE(gifts.GetGiftUnit(g->GiftID), "");
        categories.insert(g->Category);
        auto bmp = win::ReadFileBytes(app + "GiftItem\\" + GiftPictureName(g->GiftID));
        ASSERT_TRUE(bmp) << g->GiftID;
        auto picture = win::DecodeBmp(*bmp);
        ASSERT_TRUE(picture) << g->GiftID;
        EXPECT_EQ(picture->width, kGiftImageSize);
        EXPECT_EQ(picture->height, kGiftImageSize);
    }
    // Equality works both ways: a tab without gifts fails, and so does a category outside 1 to 6.
    EXPECT_EQ(categories, (std::set<int>{1, 2, 3, 4, 5, 6})); // the gift panel's six tabs
    // A gift whose picture was not added, or was added twice, would make the counts differ.
    EXPECT_EQ(gifts.GiftImages->Count(), gifts.GiftList.Count());
    EXPECT_NE(gifts.GetDefaultGiftID(), 0);
}

TEST_F(Shipped, EmoticonsNameTheirAnimatedPictures)
{
    TEmotionManager faces;
    faces.LoadFromDir(app + "emotions\\");
    ASSERT_GE(faces.TabList.Count(), 1);
    EXPECT_EQ(faces.TabList.Strings(0), "1");
    ASSERT_GE(faces.EmotionList.Count(), 16);
    for (int i = 0; i < faces.EmotionList.Count(); ++i) {
        const auto* e = static_cast<PEmotionRec>(faces.EmotionList.Objects(i));
        const std::string fp = e->FileName.Get();
        // The number is turned back into a name: "12.gif" gives 12 and matches, while "012.gif"
        // comes back as "12.gif" and "smile.gif" as "0.gif", so both fail.
        const int n = std::atoi(fp.c_str());
        EXPECT_EQ(fp, std::to_string(n) + ".gif"); // the chat codes name "<N>.gif", N in 1..899
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 899);
        // An emoticon whose group is not among the tabs would have no tab to appear under.
        EXPECT_NE(faces.TabList.IndexOf(e->Group.Get()), -1) << fp;
        EXPECT_FALSE(e->Hint.Get().empty());
        auto bytes = win::ReadFileBytes(app + "emotions\\" + fp);
        ASSERT_TRUE(bytes) << fp;
        auto gif = win::DecodeGif(*bytes);
        ASSERT_TRUE(gif) << fp;
        // A single frame would be a still picture.
        EXPECT_GE(gif->frames.size(), 2u) << fp;
    }
}

TEST_F(Shipped, ColouredWordsAreNumberedInOrderAndTheirPicturesExist)
{
    auto raw = win::ReadFileBytes(app + "ColorWord\\word.xml");
    ASSERT_TRUE(raw);
    // Looked for in the raw bytes, because the loaded records no longer show how the text was
    // written in the XML.
    EXPECT_NE(raw->find("<![CDATA["), std::string::npos);
    TColorWordManager words;
    const std::string folder = app + "ColorWord\\";
    words.LoadFromDir(folder);
    ASSERT_GE(words.WordList.Count(), 4);
    for (int i = 0; i < words.WordList.Count(); ++i) {
        const auto* w = static_cast<PColorWordRec>(words.WordList.Objects(i));
        // The index counts from 1 while the list counts from 0: entry 0 must carry "1".
        EXPECT_EQ(w->Index.Get(), std::to_string(i + 1));
        const std::string html = w->GetHtml();
        // The picture's path is cut out of the HTML, from the folder name up to the next double
        // quote, so the file that the chat would show is the one opened below.
        const size_t at = html.find(folder);
        ASSERT_NE(at, std::string::npos) << html;
        const std::string file = html.substr(at, html.find('"', at) - at);
        auto gif = win::ReadFileBytes(file);
        ASSERT_TRUE(gif) << file;
        EXPECT_TRUE(win::DecodeGif(*gif)) << file;
    }
    // The chat frame's menu lists the words as radio items, refilled anew.
    TbsSkinPopupMenu menu(nullptr);
    words.FillPopupMenu(&menu);
    // The second call must replace the items of the first; with 4 words, appending would leave 8
    // items and fail the count below.
    words.FillPopupMenu(&menu);
    ASSERT_EQ(menu.Items()->Count(), words.WordList.Count());
    for (int i = 0; i < words.WordList.Count(); ++i) {
        const TMenuItem* item = menu.Items()->Items(i);
        EXPECT_EQ(item->Caption, static_cast<PColorWordRec>(words.WordList.Objects(i))->Name.Get());
        EXPECT_TRUE(item->RadioItem);
    }
}

TEST_F(Shipped, SealsHaveBothPictures)
{
    TSealList seals;
    TImageList images(nullptr);
    // The cell size is set before loading, as LoadFromDir fills this list with the seals' bitmaps.
    images.SetSize(65, 32);
    ASSERT_GE(seals.LoadFromDir(app, &images), 5);
    EXPECT_EQ(images.Count(), seals.Count());
    std::set<int> types;
    TbsPngImageList pngs;
    for (int i = 0; i < seals.Count(); ++i) {
        const auto* s = static_cast<PSealRec>(seals.Objects(i));
        types.insert(s->SealType);
        EXPECT_TRUE(win::FileExists(app + SealBitmapName(s->ID))) << s->ID;
        // Loading writes PngIndex into the seal's record, which s points to. The list starts empty
        // and seals load in order, so seal i must get index i.
        seals.LoadSealPng(s->Key, app, pngs);
        EXPECT_EQ(s->PngIndex, i);
        EXPECT_EQ(pngs.PngImages.GetItem(i).GetPngImage().Width(), 45);
    }
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(Shipped, FilterWordsNeverMatchChatMarkup)
{
    TStringList words;
    ASSERT_TRUE(LoadFilterWords(words, app + "Filter.txt"));
    EXPECT_GE(words.Count(), 3);
    // Holds tags, attributes, a path, a colour and the fixed words around a name; a filter word
    // found in any of them would change the text and break the page's markup.
    const std::string markup =
        "<a href=\"id:12345:nick\" class=\"nickrgb\">nick(12345)</a><FONT class=\"nickrgb\"> 对 大家 说: </FONT>"
        "<img src=\"C:\\Emotions\\1.gif\"><font color=\"#FF0000\" size=\"5\"><b>x</b></font><br>";
    EXPECT_EQ(FilterText(markup, words), markup);
}

TEST_F(Shipped, TheStripsHoldThePicturesAsTheyAreDrawn)
{
    for (const layoutpic::Strip& s : layoutpic::Strips()) {
        const auto bytes = win::ReadFileBytes(app + layoutpic::StripFileName(s));
        ASSERT_TRUE(bytes) << s.list;
        const auto strip = win::DecodeBmp(*bytes);
        ASSERT_TRUE(strip) << s.list << ": " << strip.error();
        const win::Image drawn = layoutpic::DrawStrip(s);
        // Sizes are compared first, and a mismatch ends the test before the pixels are looked at.
        ASSERT_EQ(strip->width, drawn.width) << s.list;
        ASSERT_EQ(strip->height, drawn.height) << s.list;
        // Comparing inside EXPECT_TRUE makes a failure print the strip's name instead of two whole
        // pixel arrays.
        EXPECT_TRUE(strip->pixels == drawn.pixels) << s.list;
    }
}

TEST_F(Shipped, ResourcePackHoldsEveryNamedResource)
{
    TResDLL res(app + kResPackFileName);
    ASSERT_TRUE(res.Loaded());
    TImageList list(nullptr);
    res.LoadImageList(list, "UserOrder", "BMP");
    // Both ends count: 150 - 47 + 1 = 104.
    EXPECT_EQ(list.Count(), 104); // row icons 47 .. 150
    struct Gif {
        const char* name;
        int w, h;
    } gifs[] = {// the video frame's pictures: the size of its picture area
                {"gifVideoBack", 183, 150}, {"gifVideoWait", 183, 150}, {"gifVideoNone", 183, 150},
                {"gifDownLoad", 418, 150},  {"icoinfos", 0, 0},         {"imageLoginBar", 412, 65}};
    for (const Gif& g : gifs) {
        win::GifAnimation gif;
        ASSERT_TRUE(res.LoadGIF(gif, g.name, "GIF")) << g.name;
        // A width of 0 in the table means that the picture only has to load; its size is left
        // unchecked.
        if (g.w) {
            EXPECT_EQ(gif.width, g.w) << g.name;
            EXPECT_EQ(gif.height, g.h) << g.name;
        }
    }
    win::GifAnimation wait;
    res.LoadGIF(wait, "gifVideoWait", "GIF");
    // Loading succeeds for a still picture too, so the animation is checked separately.
    EXPECT_GT(wait.frames.size(), 1u);
    win::Image hint;
    ASSERT_TRUE(res.LoadJPG(hint, "loginhint", "JPG"));
    EXPECT_EQ(hint.width, 266);
    EXPECT_EQ(hint.height, 87);
    for (const char* page : {"template", "editor"}) {
        auto html = res.GetResBytes(page, "html");
        ASSERT_TRUE(html) << page;
        EXPECT_TRUE(html->find("<BODY") != std::string::npos || html->find("<body") != std::string::npos) << page;
    }
    // A missing page has already ended the test in the loop above, so both results hold a value
    // here. "nickrgb" is the class that the chat markup gives to names.
    EXPECT_NE(res.GetResBytes("template", "html")->find("nickrgb"), std::string::npos);
    EXPECT_NE(res.GetResBytes("editor", "html")->find("idEditbox"), std::string::npos);
}
