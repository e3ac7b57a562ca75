// Telling nicknames apart as a reader does: a name that reads on screen as
// another's is the same name; names people really have, which only share an
// entry of some folding table, are not.

#include "libs/sdk/TextRules.h"
#include "platform/win/Encoding.h"

#include <gtest/gtest.h>

namespace {

std::string Ansi(const char8_t* utf8) { return win::Utf8ToAnsi(win::Utf8Bytes(utf8)); }

TEST(NickNameFold, NamesThatReadAlikeFoldAlikeAndOthersDoNot)
{
    const struct {
        const char8_t *kept, *asked;
        bool same;
    } cases[] = {
        // Honest names of their own.
        {u8"于小", u8"於小", false}, // 於 is a simplified character too
        {u8"李干", u8"李乾", false},
        {u8"Amie", u8"Arnie", false}, // "rn" is two letters of the name
        {u8"Emie", u8"Ernie", false},
        {u8"Lina", u8"Li Na", false}, // a blank parts two words
        {u8"Tommy", u8"Tomrny", false},
        {u8"Tom", u8"Tom Lee", false},
        {u8"站长", u8"站长2", false},
        {u8"站长", u8"长站", false},
        {u8"房主阿杰", u8"房主阿明", false},
        // Look-alikes of kept names.
        {u8"好友小明", u8"好友小眀", true},
        {u8"演示用户", u8"演示用戸", true},
        {u8"普通会员", u8"普通会貟", true},
        {u8"站长", u8"站镸", true},
        {u8"站长", u8"站長", true}, // a traditional form no simplified text uses
        {u8"杜鹃", u8"杜鵑", true}, // whatever the simplified form's own skeleton is
        {u8"房主阿杰", u8"房主阿傑", true},
        {u8"管理员甲", u8"管理员曱", true},
        {u8"副室主一", u8"副室主—", true},
        {u8"副室主一", u8"副室主ㄧ", true},
        {u8"Tom", u8"Tom丨", true}, // a stroke decorates as punctuation does
        {u8"Tom", u8"Tom|", true},
        {u8"Toml", u8"TomI", true},
        {u8"Toml", u8"Tom丨", false},
        {u8"Tom", u8"T0m", true},
        {u8"Tom", u8"Тom", true}, // a Cyrillic Т
        {u8"Tom", u8"Τom", true}, // a Greek Τ
        {u8"Tom", u8"ＴＯＭ", true},
        {u8"Tom", u8"tOM", true},
        {u8"Alice", u8"AIice", true},
        {u8"站长", u8"站 长", true}, // Chinese is read without blanks
        {u8"站长", u8"站　长", true},
        {u8"站长", u8"站长。", true},
        {u8"房主阿杰", u8"房主·阿杰", true},
        {u8"Li Na", u8"Li  Na", true}, // a run of blanks reads as one
        {u8"Li Na", u8"Li　Na", true},
        {u8"Li Na", u8" Li Na.", true},
    };
    for (const auto& c : cases) {
        const std::string kept = Ansi(c.kept), asked = Ansi(c.asked);
        SCOPED_TRACE(std::string(win::Utf8Bytes(c.kept)) + " / " + std::string(win::Utf8Bytes(c.asked)));
        ASSERT_EQ(win::AnsiToUtf8(kept), win::Utf8Bytes(c.kept)) << "the code page holds the kept name";
        ASSERT_EQ(win::AnsiToUtf8(asked), win::Utf8Bytes(c.asked)) << "the code page holds the asked name";
        ASSERT_FALSE(sdk::FoldedNickName(kept).empty());
        EXPECT_EQ(sdk::FoldedNickName(kept) == sdk::FoldedNickName(asked), c.same);
        EXPECT_EQ(sdk::FoldedNickName(asked) == sdk::FoldedNickName(kept), c.same);
    }
}

TEST(NickNameFold, WhatShowsNothingReadsAsNothing)
{
    for (const char8_t* nick : {u8"...", u8"。。", u8"· ·", u8"　"}) {
        SCOPED_TRACE(std::string(win::Utf8Bytes(nick)));
        EXPECT_TRUE(sdk::FoldedNickName(Ansi(nick)).empty());
    }
    EXPECT_FALSE(sdk::FoldedNickName("12345").empty());
}

} // namespace
