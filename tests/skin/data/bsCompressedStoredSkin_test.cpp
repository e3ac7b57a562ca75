/*
 * Tests the store that keeps a skin as a zlib-compressed payload: its container format, the
 * inflater, the builder that packs an ini file with its pictures, and the list holding several
 * skins. Payloads come from the support helpers and are compared as whole byte strings, so one
 * changed byte or line ending shows. Loading and building are also run into failure on a filled
 * skin, because the outcomes differ: a failed container load leaves the skin empty, while a failed
 * build keeps the previous data.
 */
#include "support/SkinTestData.h"

#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "skin/data/bsCompressedStoredSkin.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace skintest;

namespace {

// Takes the whole buffer from its start, whatever the stream position, so callers need not rewind
// before comparing.
std::string Bytes(TCustomMemoryStream& s)
{
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.GetSize()));
}

std::string Inflated(TbsCompressedStoredSkin& skin)
{
    TMemoryStream out;
    DecompressStoredSkin(skin, out);
    return Bytes(out);
}

// Has each section the builder asks for and names form.bmp, a.bmp and b.bmp, so a test must write
// those three into its folder for the build to succeed.
const char* kMinimalIni = "[VERSION]\r\nskinname=t\r\n[PICTURES]\r\npicture=form.bmp\r\n"
                          "activepicturescount=2\r\n0=a.bmp\r\n1=b.bmp\r\n[FORMINFO]\r\nborderwidth=1\r\n"
                          "[SKINOBJECTS]\r\ncount=0\r\n[SKINCONTROLS]\r\ncount=0\r\n";

} // namespace

TEST(StoredSkin, ContainerLayoutAndRoundTrip)
{
    TbsCompressedStoredSkin skin;
    Store(skin, IniPayload("[VERSION]\r\n"));
    TMemoryStream stream;
    stream.WriteBuffer("xy", 2); // the container goes at the position
    skin.SaveToCompressedStream(stream);
    const std::string bytes = Bytes(stream);
    const std::string data = Bytes(skin.CompressedStream);
    // Two bytes already written, then a header of two little-endian 32-bit integers, version 3 and
    // data length, then the compressed data.
    ASSERT_EQ(bytes.size(), 2 + 8 + data.size());
    EXPECT_EQ(bytes.substr(2, 4), std::string("\x03\0\0\0", 4));
    std::string n;
    AppendI32(n, int32_t(data.size()));
    EXPECT_EQ(bytes.substr(6, 4), n);
    EXPECT_EQ(bytes.substr(10), data);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x78); // zlib framing

    TMemoryStream back;
    skin.SaveToCompressedStream(back);
    TbsCompressedStoredSkin copy;
    copy.LoadFromCompressedStream(back);
    EXPECT_EQ(Bytes(copy.CompressedStream), data);
}

TEST(StoredSkin, ContainerVersionsAndLengths)
{
    const std::string z = DeflateSkinData(IniPayload("[VERSION]\r\n"));
    struct Case {
        std::string file;
        bool loaded;      // holds the data afterwards
        bool throws;
    };
    // Versions up to 3, even 0 and -1, load alike. Version 4 and length 0 do not throw but leave
    // the skin empty. A length one past the data, a negative length, a file cut inside the length
    // field and an empty file raise EReadError.
    const Case cases[] = {
        {Container(3, int32_t(z.size()), z), true, false},
        {Container(2, int32_t(z.size()), z), true, false},
        {Container(0, int32_t(z.size()), z), true, false},
        {Container(-1, int32_t(z.size()), z), true, false},
        {Container(4, int32_t(z.size()), z), false, false},
        {Container(3, 0, z), false, false},
        {Container(3, int32_t(z.size()) + 1, z), false, true},
        {Container(3, -5, z), false, true},
        {std::string("\x03\0\0\0\x10\0", 6), false, true},
        {"", false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        TbsCompressedStoredSkin skin;
        // Filled beforehand so that IsEmpty proves something: a refused or failed load may not
        // leave the earlier data behind.
        Store(skin, "old");
        TStringStream in(c.file);
        if (c.throws)
            EXPECT_THROW(skin.LoadFromCompressedStream(in), EReadError);
        else
            skin.LoadFromCompressedStream(in);
        EXPECT_EQ(!skin.IsEmpty(), c.loaded);
        if (c.loaded) {
            EXPECT_EQ(Bytes(skin.CompressedStream), z);
        }
    }
}

TEST(StoredSkin, FilesAndTheRawProperty)
{
    TempFolder dir;
    const std::string z = DeflateSkinData(IniPayload("[VERSION]\r\n"));
    // The length in the header decides how much is read, so the eight extra bytes do not reach
    // CompressedStream.
    dir.Write("s.skn", Container(3, int32_t(z.size()), z) + "trailing");
    TbsCompressedStoredSkin skin;
    skin.LoadFromCompressedFile(dir.Path() + "s.skn");
    EXPECT_EQ(Bytes(skin.CompressedStream), z);
    EXPECT_THROW(skin.LoadFromCompressedFile(dir.Path() + "missing.skn"), EFOpenError);

    TMemoryStream prop;
    TbsCompressedStoredSkin empty;
    empty.WriteCompressedData(prop);
    // An empty skin writes no bytes at all, and reading that zero-length property back must clear
    // a skin that held data.
    EXPECT_EQ(prop.GetSize(), 0);
    prop.SetPosition(0);
    skin.ReadCompressedData(prop);
    EXPECT_TRUE(skin.IsEmpty());

    skin.SetFileName("other.ini");
    EXPECT_EQ(skin.FileName, "other.ini");
    EXPECT_TRUE(skin.IsEmpty());
}

TEST(StoredSkin, InflateRejectsDamageAndIgnoresTrailingBytes)
{
    const std::string payload = IniPayload(std::string(5000, 'x'));
    const std::string z = DeflateSkinData(payload);
    EXPECT_EQ(InflateSkinData(z + "garbage"), payload);
    EXPECT_THROW(InflateSkinData(z.substr(0, z.size() / 2)), EReadError);
    // Two bytes short cuts into zlib's four-byte Adler-32 trailer: the data itself is complete,
    // but without the full checksum it must still be refused.
    EXPECT_THROW(InflateSkinData(z.substr(0, z.size() - 2)), EReadError);
    std::string bad = z;
    // Byte 1 carries the check bits of zlib's two-byte header, which read as a big-endian number
    // must be a multiple of 31; this flip breaks that.
    bad[1] = char(bad[1] ^ 0x55);
    EXPECT_THROW(InflateSkinData(bad), EReadError);
    EXPECT_THROW(InflateSkinData(""), EReadError);
}

// A skin of a few MB that compresses far better than pictures do (flat
// pictures, like the second shipped skin's) is inflated once: the pages it
// touches are about its own.
TEST(StoredSkin, AWellCompressedSkinIsInflatedOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator touches pages of its own";
#endif
    for (const size_t size : {size_t(1) << 20, size_t(3) << 20}) {
        SCOPED_TRACE(size);
        const std::string payload = IniPayload(std::string(size, 'x'));
        const std::string z = DeflateSkinData(payload);
        rusage before{}, after{};
        // Minor faults are counted for this thread alone, and the payload and compressed data
        // exist before the first reading, so the difference belongs to the inflation.
        getrusage(RUSAGE_THREAD, &before);
        const TbsInflatedData inflated = InflateSkinBuffer(z);
        getrusage(RUSAGE_THREAD, &after);
        ASSERT_EQ(inflated.View(), payload);
        const long pages = long(payload.size() / 4096);
        // For 3 MiB, about 768 pages, the limit is near 768 + 96 + 64 = 928 faults; a second
        // full-size buffer would add some 768 more and fail.
        EXPECT_LT(after.ru_minflt - before.ru_minflt, pages + pages / 8 + 64);
    }
}

TEST(StoredSkin, BuilderWritesThePayloadInOrder)
{
    TempFolder dir;
    const std::string form = SolidBmp(5, 3, 0xFF102030);
    const std::string a = SolidBmp(2, 2, 0xFFFF0000);
    const std::string b = SolidBmp(1, 4, 0xFF00FF00);
    dir.Write("form.bmp", form);
    dir.Write("a.bmp", a);
    dir.Write("b.bmp", b);
    // LF-only lines and a comment: the payload keeps every line, ended CR LF.
    std::string ini = std::string("; comment\n") + kMinimalIni;
    dir.Write("skin.ini", ini);
    TbsCompressedStoredSkin skin;
    ASSERT_TRUE(skin.LoadFromSkinFile(dir.Path() + "skin.ini"));

    PayloadSpec expect;
    expect.picture = form;
    expect.list = {a, b};
    expect.ini = std::string("; comment\r\n") + kMinimalIni;
    EXPECT_EQ(Inflated(skin), Payload(expect));
}

TEST(StoredSkin, BuilderRefusalsLeaveTheStoredSkinAlone)
{
    TempFolder dir;
    dir.Write("form.bmp", SolidBmp(5, 3, 0xFF102030));
    dir.Write("a.bmp", SolidBmp(2, 2, 0xFFFF0000));
    TbsCompressedStoredSkin skin;
    Store(skin, "previous");
    const std::string before = Bytes(skin.CompressedStream);

    // Lacks [SKINCONTROLS]: a missing section is answered with false, whereas missing or bad
    // pictures throw.
    dir.Write("nosection.ini", "[VERSION]\nx=1\n[PICTURES]\nx=1\n[FORMINFO]\nx=1\n[SKINOBJECTS]\ncount=0\n");
    EXPECT_FALSE(skin.LoadFromSkinFile(dir.Path() + "nosection.ini"));
    EXPECT_EQ(Bytes(skin.CompressedStream), before);

    // Two of the three pictures exist, so the build can be well under way when it fails; stored
    // data may be replaced only after everything has been read.
    dir.Write("missingpicture.ini", kMinimalIni); // b.bmp does not exist
    EXPECT_THROW(skin.LoadFromSkinFile(dir.Path() + "missingpicture.ini"), EFOpenError);
    EXPECT_EQ(Bytes(skin.CompressedStream), before);

    // Has to follow the missing-file check above: the same ini now finds a file and fails on its
    // content, with EReadError instead of EFOpenError.
    dir.Write("b.bmp", "BMnot a picture");
    EXPECT_THROW(skin.LoadFromSkinFile(dir.Path() + "missingpicture.ini"), EReadError);
    EXPECT_EQ(Bytes(skin.CompressedStream), before);

    // Two pictures are announced but key 0 is absent; the gap is an error, not an empty entry.
    dir.Write("hole.ini", "[VERSION]\nx=1\n[PICTURES]\nactivepicturescount=2\n1=a.bmp\n[FORMINFO]\nx=1\n"
                          "[SKINOBJECTS]\ncount=0\n[SKINCONTROLS]\ncount=0\n");
    EXPECT_THROW(skin.LoadFromSkinFile(dir.Path() + "hole.ini"), EReadError);
    EXPECT_EQ(Bytes(skin.CompressedStream), before);
}

TEST(StoredSkin, BuilderWithoutMaskOrList)
{
    TempFolder dir;
    dir.Write("skin.ini", "[VERSION]\nx=1\n[PICTURES]\nmask=\nactivepicturescount=0\n[FORMINFO]\nx=1\n"
                          "[SKINOBJECTS]\ncount=0\n[SKINCONTROLS]\ncount=0\n");
    TbsCompressedStoredSkin skin;
    ASSERT_TRUE(skin.LoadFromSkinFile(dir.Path() + "skin.ini"));
    const std::string payload = Inflated(skin);
    ASSERT_GE(payload.size(), 11u);
    // The explicit length 11 keeps the embedded zero bytes, where a plain literal would end at the
    // first one.
    EXPECT_EQ(payload.substr(0, 11), std::string("\x03\0\0\0\x01\x01\x01\0\0\0\0", 11));
}

TEST(StoredSkin, SkinListNamesItemsByCreationIndex)
{
    TbsCompressedSkinList list;
    for (int i = 0; i < 3; ++i)
        list.Skins().Add();
    EXPECT_EQ(list.Skins().GetItem(0)->GetDisplayName(), "bsSkin0");
    EXPECT_EQ(list.Skins().GetItem(2)->Name, "bsSkin2");
    EXPECT_EQ(list.Skins().GetItem(3), nullptr);
    EXPECT_EQ(list.Skins().GetOwner(), &list);

    Store(list.Skins().GetItem(1)->Skin, IniPayload("[VERSION]\r\n"));
    TMemoryStream prop;
    list.Skins().GetItem(1)->WriteSkin(prop);
    TbsCompressedSkinList other;
    other.SetSkins(list.Skins());
    EXPECT_EQ(other.Skins().Count(), 3);
    EXPECT_EQ(Bytes(other.Skins().GetItem(1)->Skin.CompressedStream),
              Bytes(list.Skins().GetItem(1)->Skin.CompressedStream));
    // The property written from item 1 fills item 0, which was empty, so those bytes carry a full
    // skin on their own.
    other.Skins().GetItem(0)->ReadSkin(prop);
    EXPECT_EQ(Inflated(other.Skins().GetItem(0)->Skin), IniPayload("[VERSION]\r\n"));
}
