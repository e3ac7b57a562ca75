/*
 * Checks how the client's catalogues, resource pack and word filter read their data and what they
 * do when it is absent, damaged or oversized. The loading tests write small files into a temporary
 * folder, point a loader at it, and read the records back through the string lists, whose objects
 * are cast to the record types. Pictures and packs are built with the same encoders the program
 * links, so decoding is exercised as well. The expected texts depend on two bytes per Chinese
 * character, which is what the length cuts are measured in. A test builds its own folder and
 * managers, so no state passes from one to the next.
 */
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/FilterWords.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/SealList.h"

#include "libs/ResPack/ResPack.h"
#include "platform/win/Bmp.h"
#include "platform/win/Files.h"
#include "platform/win/Png.h"
#include "platform/win/Synchronize.h"
#include "skin/data/bsPngImageList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the X's in place, so it needs a writable buffer. The slash is
        // appended only after that call, when tmpl already holds the final name.
        std::string tmpl = (fs::temp_directory_path() / "catalogues-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
    }
    ~TempFolder()
    {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // The folder as the system writes it: "\" between components.
    const std::string& Path() const { return path_; }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        const fs::path p = fs::path(path_) / rel;
        // Parent folders are made on demand, so "Seal/105.bmp" can be written into an empty
        // folder.
        fs::create_directories(p.parent_path());
        // Binary mode keeps "\r\n" and picture bytes as given. The temporary stream closes at the
        // end of the statement, so a loader called next sees the whole file.
        std::ofstream(p, std::ios::binary) << bytes;
    }

private:
    std::string path_;
};

// A picture whose every pixel tells where it came from: x in red, y in green.
win::Image Ramp(int w, int h)
{
    win::Image img(w, h);
    // Pixel (16, 15) becomes 0xFF100F00. Values stay distinct only while both sides are at most
    // 256, since a larger y would run into the red byte and a larger x into alpha.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    return img;
}

// A one-colour picture as the bytes of a BMP file, for tests where only size and presence matter.
std::string Bmp(int w, int h, uint32_t fill = 0xFF336699u)
{
    return win::EncodeBmp(win::Image(w, h, fill));
}

// Sets the cell size on construction, before a picture can be added.
struct ImageList {
    explicit ImageList(int w, int ht) { h.SetSize(w, ht); }
    int Count() const { return h.Count(); }
    TImageList h{nullptr};
};

} // namespace

// ---------------------------------------------------------------- resource library

TEST(ImageCells, CountsFollowTheCellArithmetic)
{
    struct Case {
        // The counts are not simply columns times rows. 48x32 gives 3 x 2 = 6, but a single 16x16
        // cell gives 0, and 40x32, with two whole columns and two rows, gives 2 rather than 4.
        int w, h, cells;
    } cases[] = {{64, 16, 4}, {16, 64, 4}, {16, 16, 0}, {40, 16, 0}, {48, 32, 6}, {40, 32, 2}, {8, 8, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CutImageCells(Ramp(c.w, c.h), 16, 16).size(), size_t(c.cells)) << c.w << "x" << c.h;
        // A fresh list for each case, so the number added and the list's total must agree.
        ImageList list(16, 16);
        EXPECT_EQ(AddImageCells(list.h, Ramp(c.w, c.h)), c.cells);
        EXPECT_EQ(list.Count(), c.cells);
    }
}

TEST(ImageCells, RowMajorOrderAndBottomLeftTransparentColour)
{
    const auto cells = CutImageCells(Ramp(48, 32), 16, 16);
    ASSERT_EQ(cells.size(), 6u);
    for (size_t i = 0; i < cells.size(); ++i) {
        // For i = 4 the cell starts at (16, 16), so its first pixel is 0xFF101000. Its transparent
        // colour comes from the cell's own bottom left, (16, 31), which is 0xFF101F00, and not
        // from the corner of the whole picture.
        const int cx = int(i % 3) * 16, cy = int(i / 3) * 16;
        EXPECT_EQ(cells[i].image.At(0, 0), Ramp(48, 32).At(cx, cy)) << i;
        EXPECT_EQ(cells[i].transparent, Ramp(48, 32).At(cx, cy + 15)) << i;
    }
}

TEST(ResDLL, ReadsPicturesAndPicksUpAPackPlacedLater)
{
    TempFolder dir;
    // The object is made before the pack exists. The reads that follow must fail quietly and must
    // not fix that failure for good, because the same object is used once the pack is written.
    TResDLL res(dir.Path() + kResPackFileName);
    EXPECT_FALSE(res.Loaded());
    win::Image bmp;
    EXPECT_FALSE(res.LoadBMP(bmp, "UserOrder", "BMP"));
    // With no pack at all the stream is null. Once a pack is open, a missing name throws instead,
    // as checked further down.
    EXPECT_EQ(res.GetResStream("UserOrder", "BMP"), nullptr);
    ImageList list(16, 16);
    res.LoadImageList(list.h, "UserOrder", "BMP");
    EXPECT_EQ(list.Count(), 0);

    dir.Write(kResPackFileName, respack::BuildPack({{"BMP", "UserOrder", win::EncodeBmp(Ramp(64, 16))},
                                                     {"GIF", "broken", "GIF89a"},
                                                     {"html", "template", "<html></html>"}}));
    // This read is what finds the new pack. It also asks in lower case for an entry stored as
    // "UserOrder" under "BMP", so names and types match in any case.
    EXPECT_TRUE(res.LoadBMP(bmp, "userorder", "bmp"));
    EXPECT_TRUE(res.Loaded());
    EXPECT_EQ(bmp.width, 64);
    res.LoadImageList(list.h, "UserOrder", "BMP");
    EXPECT_EQ(list.Count(), 4);

    win::GifAnimation gif;
    EXPECT_FALSE(res.LoadGIF(gif, "broken", "GIF")); // does not decode
    EXPECT_FALSE(res.LoadGIF(gif, "missing", "GIF"));
    // The picture loaders report a missing entry as false, while the raw stream call throws, so
    // its callers need a handler.
    EXPECT_THROW(res.GetResStream("missing", "GIF"), EResNotFound);
    auto page = res.GetResStream("TEMPLATE", "HTML");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPosition(), 0);
    // "<html></html>" is 6 + 7 = 13 bytes, and the stream starts at its beginning.
    EXPECT_EQ(page->GetSize(), 13);
}

TEST(ResDLL, DamagedPackReadsAsNoPack)
{
    TempFolder dir;
    // The file exists but holds no readable pack. The caller gets the same plain false as with no
    // file, not an exception.
    dir.Write(kResPackFileName, std::string("RPK1\xFF\xFF\xFF\x7F", 8) + "junk");
    TResDLL res(dir.Path() + kResPackFileName);
    win::Image bmp;
    EXPECT_FALSE(res.LoadBMP(bmp, "UserOrder", "BMP"));
}

// ---------------------------------------------------------------- gifts

TEST(Gifts, PictureNamesArePaddedToThreeColumns)
{
    // The number is padded with spaces, not zeros, and four digits are kept whole. Files on disk
    // must carry the same leading spaces to be found.
    EXPECT_EQ(GiftPictureName(7), "  7.bmp");
    EXPECT_EQ(GiftPictureName(42), " 42.bmp");
    EXPECT_EQ(GiftPictureName(101), "101.bmp");
    EXPECT_EQ(GiftPictureName(1000), "1000.bmp");
}

namespace {

// gift.xml in UTF-8, with pictures for some gifts.
void WriteGifts(const TempFolder& dir)
{
    // The byte order mark goes in front by hand, and the cast is needed because u8 literals are
    // char8_t. The four gifts cover a plain one, one without unit or picture, an overlong name and
    // one with values that do not fit.
    const std::string xml = std::string("\xEF\xBB\xBF") + reinterpret_cast<const char*>(u8R"(<?xml version="1.0" encoding="UTF-8"?>
<gifts horn="4500">
  <category id="1">
    <gift id="7" name="玫瑰" unit="朵" type="1" value="10" simple="0"/>
    <gift id="101" name="蛋糕" unit="" type="1" value="500" simple="1"/>
  </category>
  <category id="2">
    <gift id="1000" name="跑车跑车跑车跑车跑车跑" unit="辆" type="5" value="500" simple="1"/>
    <gift id="99999" name="x" unit=" " type="abc" value="7"/>
  </category>
</gifts>)");
    dir.Write("GiftItem/gift.xml", xml);
    dir.Write("GiftItem/  7.bmp", Bmp(30, 30, 0xFFFF0000u));
    dir.Write("GiftItem/1000.bmp", Bmp(60, 30)); // too wide: still one picture
}

} // namespace

TEST(Gifts, LoadsRecordsAndKeepsPictureIndexesEqualToGiftIndexes)
{
    TempFolder dir;
    WriteGifts(dir);
    TGiftInfoManager gifts;
    gifts.LoadFromDir(dir.Path() + "GiftItem\\");
    // ASSERT, not EXPECT: the indexed reads below need the four records to be there.
    ASSERT_EQ(gifts.GiftList.Count(), 4);
    EXPECT_EQ(gifts.GiftList.Strings(0), "7");
    const auto* rose = static_cast<PGiftInfo>(gifts.GiftList.Objects(0));
    EXPECT_EQ(rose->GiftName.Get(), "玫瑰");
    EXPECT_EQ(rose->GiftUnit.Get(), "朵");
    EXPECT_EQ(rose->Category, 1);
    // The name in the file has 11 characters of two bytes each, 22 in all. With room for 21, ten
    // whole characters (20 bytes) remain.
    const auto* car = static_cast<PGiftInfo>(gifts.GiftList.Objects(2));
    EXPECT_EQ(car->GiftType, kChequeGiftType);
    EXPECT_EQ(car->Category, 2);
    // 21 bytes of name: the cut never splits the last character.
    EXPECT_EQ(car->GiftName.Get(), "跑车跑车跑车跑车跑车");
    const auto* odd = static_cast<PGiftInfo>(gifts.GiftList.Objects(3));
    EXPECT_EQ(odd->GiftID, 0); // 99999 does not fit 16 bits
    // Type "abc" is no number and the simple attribute is absent; both read as 0 and the record is
    // still kept.
    EXPECT_EQ(odd->GiftType, 0);
    EXPECT_EQ(odd->Simple, 0);
    // Gift 101 has no picture file: a blank stands in, so indexes stay paired.
    EXPECT_EQ(gifts.GiftImages->Count(), 4);
    EXPECT_EQ(gifts.HornPrice, 4500); // the root's price of a horn message
}

TEST(Gifts, TopGiftsDefaultGiftAndUnits)
{
    TempFolder dir;
    WriteGifts(dir);
    TGiftInfoManager gifts;
    EXPECT_EQ(gifts.GetDefaultGiftID(), 0); // empty catalogue
    gifts.LoadFromDir(dir.Path() + "GiftItem\\");
    EXPECT_TRUE(gifts.IsTopGift(101)); // 101 and 1000 share the top value
    EXPECT_TRUE(gifts.IsTopGift(1000));
    EXPECT_FALSE(gifts.IsTopGift(7));
    EXPECT_FALSE(gifts.IsTopGift(555));
    EXPECT_TRUE(gifts.IsTopGiftByID(1000));
    // 1000 + 65536 has the same low 16 bits as 1000, so an ID narrowed before the comparison would
    // wrongly match.
    EXPECT_FALSE(gifts.IsTopGiftByID(1000 + 65536));
    EXPECT_EQ(gifts.GetDefaultGiftID(), 101); // the first simple gift
    // A default set by hand wins over the first simple gift, even though gift 7 is not simple
    // itself.
    gifts.SetDefaultGiftID(7);
    EXPECT_EQ(gifts.GetDefaultGiftID(), 7);
    EXPECT_EQ(gifts.GetGiftUnit(7), "朵");
    EXPECT_EQ(gifts.GetGiftUnit(101), "个"); // blank unit
    EXPECT_EQ(gifts.GetGiftUnit(555), "个"); // unknown gift
}

TEST(Gifts, NoSimpleGiftGivesNoDefault)
{
    TempFolder dir;
    // The element names differ from those in the other file: the loader goes by nesting and
    // attributes. The gift has no simple attribute, so it cannot become the default.
    dir.Write("g/gift.xml", R"(<g><c id="1"><x id="120" value="1"/></c></g>)");
    TGiftInfoManager gifts;
    gifts.LoadFromDir(dir.Path() + "g\\");
    EXPECT_EQ(gifts.GiftList.Count(), 1);
    EXPECT_EQ(gifts.GetDefaultGiftID(), 0);
}

TEST(Gifts, MissingOrDamagedFileGivesAnEmptyCatalogue)
{
    TempFolder dir;
    dir.Write("bad/gift.xml", "<gifts><category id=\"1\"><gift id=\"1\"");
    // An absent folder and a file cut off inside a tag must end alike: loaded, empty, and with the
    // fallback unit still answered.
    for (const char* sub : {"none\\", "bad\\"}) {
        TGiftInfoManager gifts;
        gifts.LoadFromDir(dir.Path() + sub);
        EXPECT_TRUE(gifts.Loaded());
        EXPECT_EQ(gifts.GiftList.Count(), 0);
        EXPECT_EQ(gifts.GetGiftUnit(1), "个");
    }
}

TEST(Gifts, LoaderThreadHandsTheCatalogueOverOnTheUiThread)
{
    // Must come before the loader starts, as the hand-over is directed to the thread marked here.
    win::SetUiThread();
    TempFolder dir;
    WriteGifts(dir);
    TGiftInfoManager gifts;
    auto* loader = TThread::Create<TGiftLoaderThread>(gifts, dir.Path() + "GiftItem\\");
    // This thread is the one the hand-over needs, so it has to be served inside the wait. The list
    // is full as soon as the wait returns.
    loader->WaitFor();
    EXPECT_EQ(gifts.GiftList.Count(), 4);
    delete loader;

    // Deleting a loader that may still run stops it cleanly; whatever it
    // hands over is whole.
    TGiftInfoManager other;
    delete TThread::Create<TGiftLoaderThread>(other, dir.Path() + "GiftItem\\");
    EXPECT_TRUE(other.GiftList.Count() == 0 || other.GiftList.Count() == 4);
}

// ---------------------------------------------------------------- emoticons and coloured words

TEST(Emotions, ReadsGroupsAndFacesAndCutsOnCharacterBoundaries)
{
    TempFolder dir;
    dir.Write("emotions/faceconfig.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><faces>"
              "<FaceTab><nType> 1 </nType><TabName>默认表情大全</TabName></FaceTab>"
              "<FaceTab><nType>2</nType><TabName>动物</TabName></FaceTab>"
              "<FC><FP>1.gif</FP><nType>1</nType><FN>微笑</FN></FC>"
              "<FC><FP>2.gif</FP><nType>2</nType><FN>一二三四五六七八九十一</FN></FC></faces>");
    TEmotionManager faces;
    faces.LoadFromDir(dir.Path() + "emotions\\");
    EXPECT_TRUE(faces.Loaded);
    ASSERT_EQ(faces.TabList.Count(), 2);
    EXPECT_EQ(faces.TabList.Strings(0), "1");
    // The key above was written as " 1 " and is trimmed. The tab name has six characters, 12
    // bytes, and is cut to five whole ones.
    EXPECT_EQ(static_cast<PEmotionTabRec>(faces.TabList.Objects(0))->TabName.Get(), "默认表情大");
    ASSERT_EQ(faces.EmotionList.Count(), 2);
    // Faces are keyed by their file name and keep the order of the file.
    EXPECT_EQ(faces.EmotionList.IndexOf("2.gif"), 1);
    EXPECT_EQ(static_cast<PEmotionRec>(faces.EmotionList.Objects(0))->Hint.Get(), "微笑");
    // Eleven characters, 22 bytes, are cut to ten.
    EXPECT_EQ(static_cast<PEmotionRec>(faces.EmotionList.Objects(1))->Hint.Get(), "一二三四五六七八九十");

    TEmotionManager missing;
    missing.LoadFromDir(dir.Path() + "nowhere\\");
    // Loaded tells that loading was attempted, not that a file was found.
    EXPECT_TRUE(missing.Loaded);
    EXPECT_EQ(missing.EmotionList.Count(), 0);
}

TEST(ColorWords, ImagePathsPointIntoTheFolderInAnyCase)
{
    TempFolder dir;
    dir.Write("ColorWord/word.xml",
              "<words><item><index>1</index><Name>生日快乐</Name>"
              "<html><![CDATA[<img src=\"IMAGES/cake.gif\"><img src='Images/b.gif'>images/]]></html></item>"
              "<item><index>2</index><Name>x</Name><html>plain</html></item></words>");
    TColorWordManager words;
    const std::string folder = dir.Path() + "ColorWord\\";
    words.LoadFromDir(folder);
    ASSERT_EQ(words.WordList.Count(), 2);
    const auto* first = static_cast<PColorWordRec>(words.WordList.Objects(0));
    EXPECT_EQ(first->Index.Get(), "1");
    EXPECT_EQ(first->Name.Get(), "生日快乐");
    // The folder replaces "images/" in three spellings, with either quote before it, and also in
    // plain text outside a tag.
    EXPECT_EQ(first->GetHtml(),
              "<img src=\"" + folder + "cake.gif\"><img src='" + folder + "b.gif'>" + folder);

    // Loaded after the first call: the file is not read again.
    dir.Write("ColorWord/word.xml", "<words/>");
    words.LoadFromDir(folder);
    EXPECT_EQ(words.WordList.Count(), 2);
}

TEST(ColorWords, MissingFileStillMarksLoaded)
{
    TColorWordManager words;
    words.LoadFromDir("/nonexistent/ColorWord\\");
    EXPECT_TRUE(words.Loaded);
    EXPECT_EQ(words.WordList.Count(), 0);
}

TEST(ColorWords, LongHtmlIsCutBeforeAHalfTagAndOnACharacter)
{
    // The limit counts bytes. In the last of these calls the first 14 bytes are "de<x>e<img\n</i",
    // with an unclosed '<' at offsets 6 and 11; cutting at 6 leaves "de<x>e".
    EXPECT_EQ(CutColorWordHtml("abc<b>d</b>", 20), "abc<b>d</b>");
    EXPECT_EQ(CutColorWordHtml("abc<b>d</b>", 8), "abc<b>d");  // "</" would be half a tag
    EXPECT_EQ(CutColorWordHtml("ab\xB0\xA1" "c", 3), "ab");    // half a character
    // Two '<' before the limit and no '>': the tag began at the first.
    EXPECT_EQ(CutColorWordHtml("de<x>e<img\n</i<x>tail", 14), "de<x>e");
    TempFolder dir;
    dir.Write("w/word.xml", "<w><item><index>1</index><Name>n</Name><html><![CDATA[" + std::string(4000, 'x') +
                                "]]></html></item></w>");
    TColorWordManager words;
    words.LoadFromDir(dir.Path() + "w\\");
    ASSERT_EQ(words.WordList.Count(), 1);
    // A run of plain letters gives neither the tag rule nor the character rule anything to trim,
    // so the size shows the bare limit.
    EXPECT_EQ(static_cast<PColorWordRec>(words.WordList.Objects(0))->GetHtml().size(), kColorWordHtmlSize - 1);
}

// ---------------------------------------------------------------- the word filter

TEST(Filter, ReplacesEachWordInOrder)
{
    // A match becomes three stars whatever its length, and case must agree. For {"ab", "b*"} the
    // first word turns "abab" into "******", where the second finds no b. In "\xB0" "AA" the first
    // A is the second byte of a character, so only the last A is replaced.
    struct Case {
        std::vector<std::string> words;
        std::string text, filtered;
    } cases[] = {
        {{"abc"}, "xabcyabc", "x***y***"},
        {{"ABC"}, "xabcyabc", "xabcyabc"},
        {{""}, "xabcyabc", "xabcyabc"},
        {{" "}, "a b c", "a b c"},         // blank-only lines are ignored
        {{"a b"}, "xa by", "x***y"},       // blanks inside a word count
        {{"red"}, "<font color=\"red\">hi</font>", "<font color=\"***\">hi</font>"},
        {{"ab", "b*"}, "abab", "******"},  // later words see earlier replacements
        {{"A"}, "\xB0" "A" "A", "\xB0" "A***"}, // not inside a double-byte character
        {{"坏蛋"}, "你这个坏蛋", "你这个***"},
    };
    for (const Case& c : cases) {
        TStringList words;
        for (const auto& w : c.words) words.Add(w);
        EXPECT_EQ(FilterText(c.text, words), c.filtered) << c.text;
    }
}

TEST(Filter, MissingFileGivesAnEmptyListAndStartUpGoesOn)
{
    TempFolder dir;
    TStringList words;
    // An old entry shows that the list is emptied even when the file cannot be read, so no words
    // of an earlier load stay in force.
    words.Add("stale");
    EXPECT_FALSE(LoadFilterWords(words, dir.Path() + "Filter.txt"));
    EXPECT_EQ(words.Count(), 0);
    // Both line endings are accepted, and the last line counts without one.
    dir.Write("Filter.txt", "abc\r\nd e\nf");
    EXPECT_TRUE(LoadFilterWords(words, dir.Path() + "Filter.txt"));
    ASSERT_EQ(words.Count(), 3);
    EXPECT_EQ(words.Strings(1), "d e");
}

// ---------------------------------------------------------------- seals

TEST(Seals, KeysAndPictureNames)
{
    // Seal numbers are padded with zeros to three digits, unlike the gift pictures.
    EXPECT_EQ(SealBitmapName(105), "Seal\\105.bmp");
    EXPECT_EQ(SealPngName(105), "Seal\\105.png");
    EXPECT_EQ(SealBitmapName(7), "Seal\\007.bmp");
    EXPECT_EQ(SealPngName(7), "Seal\\007.png");

    TempFolder dir;
    // The key is Type * 1000 + ID, so section 1 gives 2105. Section 2 has no Type and counts as 1,
    // giving 1007. Section 3 would give 1000 + 1105 = 2105 again and is refused, as is Type 6.
    // Sections 1, 2 and 6 remain, hence the 3 expected below.
    dir.Write("Seal/seal.ini",
              "[Count]\r\nCount=6\r\n"
              "[1]\r\nID=105\r\nType=2\r\nName=称赞\r\nValue=800\r\nTime=30\r\n"
              "[2]\r\nID=7\r\n"
              "[3]\r\nID=1105\r\nType=1\r\n" // would collide with Type 2 / ID 105
              "[4]\r\nID=9\r\nType=6\r\n"
              "[6]\r\nID=12\r\nType=5\r\n");  // section 5 is missing
    dir.Write("Seal/105.bmp", Bmp(65, 32));
    dir.Write("Seal/105.png", win::EncodePng(win::Image(45, 22, 0xFF00FF00u)));
    TSealList seals;
    ImageList images(65, 32);
    EXPECT_EQ(seals.LoadFromDir(dir.Path(), &images.h), 3);
    ASSERT_EQ(seals.Count(), 3);
    EXPECT_EQ(seals.Strings(0), "2105");
    const PSealRec praise = seals.FindSeal(2105);
    ASSERT_NE(praise, nullptr);
    EXPECT_EQ(praise->Name.Get(), "称赞");
    EXPECT_EQ(praise->Price, 800);
    EXPECT_EQ(praise->Minutes, 30);
    const PSealRec plain = seals.FindSeal(1007);
    ASSERT_NE(plain, nullptr);
    // Section 2 names only an ID, so these are the defaults for price and minutes.
    EXPECT_EQ(plain->Price, 500);
    EXPECT_EQ(plain->Minutes, 50);
    EXPECT_EQ(plain->PngIndex, -1);
    // The gap at section 5 does not end the reading; section 6 is still reached.
    EXPECT_NE(seals.FindSeal(5012), nullptr);
    EXPECT_EQ(images.Count(), 3); // one picture per seal, blanks for the missing files

    TbsPngImageList pngs;
    // PNG pictures are loaded one at a time on request. The record keeps the index, which is what
    // stops the second call from adding the picture again.
    seals.LoadSealPng(2105, dir.Path(), pngs);
    seals.LoadSealPng(2105, dir.Path(), pngs); // only once
    seals.LoadSealPng(1007, dir.Path(), pngs); // no 007.png
    seals.LoadSealPng(4242, dir.Path(), pngs); // no such seal
    EXPECT_EQ(pngs.PngImages.Count(), 1);
    EXPECT_EQ(praise->PngIndex, 0);
    EXPECT_EQ(plain->PngIndex, -1);

    // Filled: a second room reads nothing.
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=0\r\n");
    EXPECT_EQ(seals.LoadFromDir(dir.Path(), &images.h), 3);
}

TEST(Seals, MissingIniIsReadAgainByTheNextRoom)
{
    TempFolder dir;
    TSealList seals;
    // The image list may be null. A result of 0 leaves the list unfilled, so the next call reads
    // the file again, unlike the coloured words, which stay loaded.
    EXPECT_EQ(seals.LoadFromDir(dir.Path(), nullptr), 0);
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=1\r\n[1]\r\nID=101\r\nType=1\r\n");
    EXPECT_EQ(seals.LoadFromDir(dir.Path(), nullptr), 1);
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=2000000000\r\n");
    // A new list is needed, because the filled one would no longer look at the file.
    TSealList huge;
    EXPECT_EQ(huge.LoadFromDir(dir.Path(), nullptr), 0); // capped, and no section is there
}
