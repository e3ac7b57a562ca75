/*
 * Builds small resource packs in memory, damages some of them and checks what loading and lookup
 * make of the result. Failure has two levels: a bad header or directory makes Load fail and leaves
 * the pack empty, while an entry that points outside the file still loads and fails only when it
 * is looked up. Lookups ignore the case of single-byte letters and need both type and name.
 */
#include "libs/ResPack/ResPack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using respack::BuildPack;
using respack::ResPack;
using respack::Resource;

namespace {

// The entry without bytes is there to tell an empty resource from a missing one.
std::string SamplePack()
{
    return BuildPack({{"BMP", "UserOrder", "BM-bytes"},
                      {"GIF", "gifVideoBack", "GIF89a-bytes"},
                      {"html", "template", "<html><body></body></html>"},
                      {"html", "empty", ""}});
}

// Overwrites four bytes in place, lowest first: 0xFFFFFFF0 becomes F0 FF FF FF. The string keeps
// its size, so it must already reach at + 4.
void PutU32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

TEST(ResPack, FindsResourcesByTypeAndNameInAnyCase)
{
    ResPack pack;
    ASSERT_TRUE(pack.Load(SamplePack()));
    EXPECT_EQ(pack.Count(), 4u);
    EXPECT_EQ(pack.Find("BMP", "UserOrder").value(), "BM-bytes");
    EXPECT_EQ(pack.Find("bmp", "USERORDER").value(), "BM-bytes");
    EXPECT_EQ(pack.Find("HTML", "Template").value(), "<html><body></body></html>");
    EXPECT_EQ(pack.Find("html", "empty").value(), "");
    EXPECT_FALSE(pack.Find("GIF", "UserOrder")); // the type is part of the key
    EXPECT_FALSE(pack.Find("BMP", "UserOrde"));
}

TEST(ResPack, FoldsOnlySingleByteLetters)
{
    // 0xB0 0x41 is one double-byte character whose trail byte reads as 'A'.
    EXPECT_EQ(respack::FoldName("Ab\xB0\x41" "C"), "ab\xB0\x41" "c");
    ResPack pack;
    ASSERT_TRUE(pack.Load(BuildPack({{"GIF", "\xB0\x41", "x"}})));
    EXPECT_TRUE(pack.Find("gif", "\xB0\x41"));
    // 0x61 is 'a'. Had the trail byte 0x41 been folded like a letter, both names would match.
    EXPECT_FALSE(pack.Find("gif", "\xB0\x61"));
}

TEST(ResPack, BuilderRefusesNamesThePackCannotHold)
{
    EXPECT_THROW(BuildPack({{"", "x", "d"}}), std::invalid_argument);
    // A name's length takes one byte in the directory, so 255 is the longest it can state and 256
    // would wrap to 0.
    EXPECT_THROW(BuildPack({{"BMP", std::string(256, 'n'), "d"}}), std::invalid_argument);
    EXPECT_NO_THROW(BuildPack({{"BMP", std::string(255, 'n'), "d"}}));
}

TEST(ResPack, DamagedHeaderOrDirectoryGivesAnEmptyPack)
{
    const std::string good = SamplePack();
    // The first entry takes 1 + 3 + 1 + 9 + 8 = 22 bytes from offset 8 on, so a cut at 20 ends
    // inside its name.
    std::vector<std::string> damaged = {
        "",
        "RPK",
        "XPK1" + good.substr(4),
        good.substr(0, 8),  // count without entries
        good.substr(0, 20), // cut inside the directory
    };
    std::string hugeCount = good;
    // The count lies at offset 4, right after the magic; only four entries follow it.
    PutU32(hugeCount, 4, 0xFFFFFFFFu);
    damaged.push_back(hugeCount);
    for (const std::string& bytes : damaged) {
        ResPack pack;
        EXPECT_FALSE(pack.Load(bytes)) << bytes.size();
        EXPECT_EQ(pack.Count(), 0u);
        EXPECT_FALSE(pack.Find("BMP", "UserOrder"));
    }
}

TEST(ResPack, EntryPointingOutsideTheFileIsNotFound)
{
    std::string bytes = BuildPack({{"A", "a", "1234"}, {"B", "b", "5678"}});
    // Directory: magic, count, then {1,'A',1,'a',offset,size} = 12 bytes each.
    const size_t firstOffset = 8 + 1 + 1 + 1 + 1;
    const size_t firstSize = firstOffset + 4;
    // For the wrapping case, 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would look like an end
    // inside the file.
    struct Case {
        uint32_t offset, size;
    } cases[] = {
        {0, 4},                           // into the header
        {uint32_t(bytes.size()) - 2, 4},  // runs past the end
        {uint32_t(bytes.size()) + 1, 0},  // starts past the end
        {0xFFFFFFF0u, 0x20},              // offset + size wraps in 32 bits
        {uint32_t(bytes.size()) - 8, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        std::string b = bytes;
        PutU32(b, firstOffset, c.offset);
        PutU32(b, firstSize, c.size);
        ResPack pack;
        ASSERT_TRUE(pack.Load(b));
        EXPECT_FALSE(pack.Find("A", "a")) << c.offset << "+" << c.size;
        // One bad entry must not cost its neighbours: the second is still found.
        EXPECT_EQ(pack.Find("B", "b").value(), "5678");
    }
}

TEST(ResPack, MissingFileIsNotLoaded)
{
    ResPack pack;
    EXPECT_FALSE(pack.LoadFile("/nonexistent/ResPack.dll"));
    EXPECT_FALSE(pack.IsLoaded());
    EXPECT_FALSE(pack.Find("BMP", "UserOrder"));
}
