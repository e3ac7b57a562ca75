#include "platform/win/Ini.h"

#include <gtest/gtest.h>

using namespace win;

TEST(Ini, ParsingRules)
{
    const std::string text =
        "Orphan=before any section\r\n"
        "[Main]\r\n"
        "  Name = Alice  \r\n"
        "; Name=comment\n"
        "   ;Port=1\n"
        "\t\n"
        "Flag\n"
        "name=Bob\r"          // duplicate key: the last wins, the first spelling stays
        "Url=http://x/?a=b\n" // only the first "=" splits
        "[ Other ]\n"
        "K=1\n"
        "[MAIN]\n"            // duplicate section: the last one wins
        "Port=8080\n"
        "NAME=Carol\n"
        "[Empty]\n";
    IniDocument d = IniDocument::Parse(text);
    EXPECT_EQ(d.Sections(), (std::vector<std::string>{"MAIN", "Other", "Empty"}));
    EXPECT_EQ(d.Keys("main"), (std::vector<std::string>{"Port", "NAME"}));
    EXPECT_EQ(d.ReadString("Main", "name", "?"), "Carol");
    EXPECT_FALSE(d.ValueExists("main", "Flag"));
    EXPECT_FALSE(d.ValueExists("main", "Orphan"));
    EXPECT_TRUE(d.SectionExists("empty"));
    EXPECT_TRUE(d.Keys("Empty").empty());
    EXPECT_EQ(d.ReadInteger("other", "k", 0), 1);

    IniDocument e = IniDocument::Parse("[S]\nFlag\nname=Bob\nName=Dan\nUrl=http://x/?a=b\n ; c\n;x=1\n");
    EXPECT_EQ(e.SectionValues("s"), (std::vector<std::string>{"Flag=", "name=Dan", "Url=http://x/?a=b"}));
    EXPECT_FALSE(e.Find("s", ";x").has_value());
    EXPECT_EQ(e.ReadString("nope", "Flag", "def"), "def");
}

TEST(Ini, IntegersDecimalOrHexElseDefault)
{
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"007", 7},
        {"$1F", 31},
        {"0x1f", 31},
        {"0XFF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},        // hexadecimal uses all 32 bits
        {"0x80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, // decimal overflow
        {"$100000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
        {"$G", std::nullopt},
        {"1.5", std::nullopt},
        {"--1", std::nullopt},
        {"\xA3\xB1", std::nullopt}, // full-width digit 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << c.text;

    IniDocument d = IniDocument::Parse("[N]\nA= $10 \nB=ten\nC=\n");
    EXPECT_EQ(d.ReadInteger("n", "a", -1), 16);
    EXPECT_EQ(d.ReadInteger("n", "b", -1), -1);
    EXPECT_EQ(d.ReadInteger("n", "c", -2), -2);
    EXPECT_EQ(d.ReadInteger("n", "missing", 9), 9);
}

TEST(Ini, DoubleByteCharactersAreNeverSplit)
{
    // Trail bytes that look like ASCII: 瓳 (AD 61, "a"), 猇 (AA 42, "B"),
    // 乗 (81 5D, "]" as trail); and in damaged text a stray lead byte, which
    // never swallows "=" or a space.
    const std::string text =
        "[\xAD\x61]\n"        // section 瓳
        "k\xAA\x42=1\n"
        "[\xAD\x41]\n"        // a different section: trail "A" is not "a"
        "k\xAA\x62=2\n"
        "[x\x81]\n"           // "]" is a trail byte: a key line, not a section
        "v=\x81 \n"           // a stray lead byte, then a space that is trimmed
        "\x81=z\n"            // "=" still splits
        "[ y\x81 \xFE ]\n";  // stray lead bytes at a name's end are dropped
    IniDocument d = IniDocument::Parse(text);
    EXPECT_EQ(d.Sections(), (std::vector<std::string>{"\xAD\x61", "\xAD\x41", "y"}));
    EXPECT_EQ(d.ReadString("\xAD\x61", "K\xAA\x42", "?"), "1");
    EXPECT_FALSE(d.ValueExists("\xAD\x61", "k\xAA\x62"));
    EXPECT_EQ(d.SectionValues("\xAD\x41"),
              (std::vector<std::string>{"k\xAA\x62=2", "[x\x81]=", "v=\x81", "\x81=z"}));
    EXPECT_EQ(IniDocument::Parse(d.Serialize()).Serialize(), d.Serialize());
    // Writing names that differ only in an ASCII-looking trail byte keeps both.
    d.WriteString("\xAD\x61", "k\xAA\x62", "3");
    EXPECT_EQ(d.Keys("\xAD\x61"), (std::vector<std::string>{"k\xAA\x42", "k\xAA\x62"}));
}

TEST(Ini, WritingKeepsStoredCaseAndSerializes)
{
    IniDocument d = IniDocument::Parse("[Room]\nRoomId=1\n");
    d.WriteString("ROOM", "roomid", "2");
    d.WriteInteger("Net", "Port", -8);
    d.WriteString("net", "Host", "宋体");
    EXPECT_EQ(d.Serialize(), "[Room]\r\nRoomId=2\r\n\r\n[Net]\r\nPort=-8\r\nHost=宋体\r\n");
    d.DeleteKey("NET", "port");
    d.EraseSection("room");
    EXPECT_EQ(d.Serialize(), "[Net]\r\nHost=宋体\r\n");
    EXPECT_EQ(IniDocument::Parse(d.Serialize()).Serialize(), d.Serialize());
    EXPECT_EQ(IniDocument().Serialize(), "");
}
