// Chat wire text and chat-line HTML: tables of cases per routine. String
// literals are GBK bytes; "\x95\x5C" is a double-byte character whose second
// byte is a backslash, "\xB0\x61" one whose second byte is "a".

#include "Client/ClientUI/room/ChatText.h"

#include "platform/components/Strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    std::string in, out;
};

const TChatTextContext kCtx{"C:\\app\\", nullptr};

TEST(ChatWireText, ColorToHtmlReordersToRgb)
{
    EXPECT_EQ(ColorToHtml(0x0000FF), "#ff0000");
    EXPECT_EQ(ColorToHtml(0x00FF00), "#00ff00");
    EXPECT_EQ(ColorToHtml(0xFF0000), "#0000ff");
    EXPECT_EQ(ColorToHtml(0x123456), "#563412");
    EXPECT_EQ(ColorToHtml(0), "#000000");
    EXPECT_EQ(ColorToHtml(0xFF0000FFu), "#ff0000"); // top byte ignored
}

TEST(ChatWireText, FontStyleText)
{
    const TFontStyles none = 0, bu = fsBold | fsUnderline, all = fsUnderline | fsItalic | fsBold | fsStrikeOut;
    EXPECT_EQ(ChatFontStyle(bu, "宋体", 12, 0x0000FF), "font:bold 12pt 宋体; color:#ff0000; text-decoration:underline");
    EXPECT_EQ(ChatFontStyle(none, "宋体", 10, 0), kDefaultChatFontStyle);
    EXPECT_EQ(ChatFontStyle(all, "Arial", 9, 0x00FF00),
        "font:bold italic 9pt Arial; color:#00ff00; text-decoration:underline");
    // A name from the user-editable settings cannot close the STYLE attribute.
    EXPECT_EQ(ChatFontStyle(none, "x\"><b>&y", 10, 0), "font:10pt xby; color:#000000");
}

TEST(ChatWireText, WireTextWrapsNonEmptyBody)
{
    EXPECT_EQ(MakeChatWireText(kDefaultChatFontStyle, ""), "");
    EXPECT_EQ(MakeChatWireText("font:10pt 宋体; color:#000000", "你好\\e105"),
        "<FONT STYLE=\"font:10pt 宋体; color:#000000\">你好\\e105</FONT>");
}

TEST(ChatWireText, BodyFromEditorHtml)
{
    const std::vector<Case> cases = {
        // Nothing worth sending.
        {"<BODY></BODY>", ""},
        {"<BODY contentEditable=true>   \r\n </BODY>", ""},
        {"<BODY>&nbsp;&NBSP;&nbsp;</BODY>", ""},
        {"<BODY><P></P></BODY>", ""},
        {"<BODY><P>&nbsp;</P></BODY>", ""},
        {"<BODY><BR><!--  --><BR><!--  --></BODY>", ""},
        {"<BODY><FONT> </FONT></BODY>", ""},
        // Two Chinese characters, emoticon 5 and VIP emoticon 12.
        {"<BODY contentEditable=true>你好<IMG src=\"file:///C:/app/emotions/5.gif\">"
         "<IMG src=\"file:///C:/app/VIPEmotions/12.gif\"></BODY>",
            "你好\\e105\\E112"},
        {"<BODY><IMG src=\"file:///C:/app/emotions/899.gif\"></BODY>", "\\e999"},
        // Only the first paragraph.
        {"<BODY><P>first</P>\r\n<P>second</P></BODY>", "first"},
        // Ctrl+Enter marks become blanks; other breaks end the line.
        {"<BODY>a<BR><!--  -->b</BODY>", "a b"},
        {"<BODY>  a b  </BODY>", "a b"},
        {"<BODY>line\r\nnext</BODY>", "line"},
        {"<BODY>line\nnext</BODY>", "line"},
        {"<BODY>a<BR>b</BODY>", "ab"},
        // Formatting tags go, escaped text stays as the editor wrote it.
        {"<BODY><FONT color=red>hi</FONT> <B>you</B></BODY>", "hi you"},
        {"<BODY>&lt;b&gt; &amp;nbsp; 1&gt;0</BODY>", "&lt;b&gt; &amp;nbsp; 1&gt;0"},
        {"<BODY>a&nbsp; b</BODY>", "a b"},
        // Lower-case markup and back-slashed emoticon paths (an expanded reply
        // put back into the editor).
        {"<body><p>x<img src=\"file:///c:/app/Emotions/3.gif\"></p></body>", "x\\e103"},
        {"<BODY><img src=\"C:\\app\\\\Emotions\\9.gif\"><img src=\"C:\\app\\\\VIPEmotions\\10.gif\"></BODY>",
            "\\e109\\E110"},
        // Foreign pictures are dropped and do not stop the conversion.
        {"<BODY>a<IMG src=\"file:///C:/x/photo.png\">b<IMG src=\"file:///C:/app/emotions/7.gif\"></BODY>",
            "ab\\e107"},
        {"<BODY><IMG src=\"file:///C:/x/1234.gif\"><IMG src=\"file:///C:/x/0.gif\">"
         "<IMG src=\"file:///C:/x/a.gif\">z</BODY>",
            "z"},
        {"<BODY><IMG alt=\"VIPEmotions\" src=\"file:///C:/x/q.png\"><IMG src=\"file:///C:/e/4.gif\"></BODY>",
            "\\e104"},
        // An unclosed tag leaves the rest as it is.
        {"<BODY>a<IMG src=\"x.gif\"</BODY>", "a<IMG src=\"x.gif\""},
        // Text of an editor model without BODY is taken whole.
        {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatBodyFromHtml(c.in), c.out) << c.in;
}

TEST(ChatWireText, ReadChatInfoWrapsTheBody)
{
    EXPECT_EQ(ReadChatInfoFromHtml("<BODY> &nbsp; </BODY>", kDefaultChatFontStyle), "");
    EXPECT_EQ(ReadChatInfoFromHtml("<BODY>hi<IMG src=\"file:///a/emotions/1.gif\"></BODY>", "font:9pt x; color:#000000"),
        "<FONT STYLE=\"font:9pt x; color:#000000\">hi\\e101</FONT>");
    EXPECT_EQ(GetChatTextFromHtml("<BODY><P>a</P><P>b</P></BODY>"), "a");
}

TEST(ChatWireText, TextLengthCountsBlankResults)
{
    EXPECT_EQ(ExtractChatText("<BODY><FONT> </FONT></BODY>"), " ");
    EXPECT_EQ(ExtractChatText("<BODY>你好<IMG src=\"file:///e/5.gif\"></BODY>").size(), 4u + 5u);
}

TEST(ChatWireText, BreakMarksAndTags)
{
    EXPECT_EQ(ReplaceBreakMarks("  a<BR><!--  -->b<BR><!--  --> \r\n"), "a b ");
    EXPECT_EQ(ReplaceBreakMarks("a<BR><!-- -->b"), "a<BR><!-- -->b");
    EXPECT_EQ(StripTags("<a>x<b>y</b>\r\nz"), "xy");
    EXPECT_EQ(StripTags("x>y<z>"), "x>y<z>");
    EXPECT_EQ(StripTags("a\rb"), "a");
}

TEST(ChatText, ExpandEmotionCodes)
{
    const std::string e = "<img src=\"C:\\app\\\\Emotions\\";
    const std::string v = "<img src=\"C:\\app\\\\VIPEmotions\\";
    const std::vector<Case> cases = {
        {"\\e101", e + "1.gif\">"},
        {"\\e999", e + "899.gif\">"},
        {"\\E112", v + "12.gif\">"},
        {"a\\e105b\\E112c", "a" + e + "5.gif\">b" + v + "12.gif\">c"},
        {"\\e101\\e102", e + "1.gif\">" + e + "2.gif\">"},
        {"\\e1010", e + "1.gif\">0"},
        // Not codes: the number is not above 100 or not three digits.
        {"\\e100", "\\e100"},
        {"\\e05x", "\\e05x"},
        {"\\e+12 \\e$FF \\e 99", "\\e+12 \\e$FF \\e 99"},
        {"\\e10", "\\e10"},
        {"\\e", "\\e"},
        {"\\", "\\"},
        {"", ""},
        {"\\x101 /e101 e101", "\\x101 /e101 e101"},
        // A window that is not a code is skipped whole.
        {"\\e\\e101", "\\e\\e101"},
        {"\\e12\\e101", "\\e12\\e101"},
        {"\\e12 \\e101", "\\e12 " + e + "1.gif\">"},
        // Never across a character boundary: a backslash that is the second
        // byte of a character starts nothing, and a skipped window ends on a
        // character boundary.
        {"\x95\x5C" "e101", "\x95\x5C" "e101"},
        {"\x95\x5C" "E101", "\x95\x5C" "E101"},
        {"\\e1\x95\x5C" "e101", "\\e1\x95\x5C" "e101"},
        {"你\\e101好", "你" + e + "1.gif\">好"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandEmotionCodes(kCtx, c.in), c.out) << c.in;
        EXPECT_EQ(ReplaceEmotionCodes(kCtx, c.in), c.out) << c.in;
    }
}

TEST(ChatText, ExpansionLeavesItsOwnPicturesAlone)
{
    // A program folder that reads like a VIP code, and one with a quote.
    const TChatTextContext odd{"C:\\E123\\", nullptr};
    EXPECT_EQ(ExpandEmotionCodes(odd, "\\e101\\E102"),
        "<img src=\"C:\\E123\\\\Emotions\\1.gif\"><img src=\"C:\\E123\\\\VIPEmotions\\2.gif\">");
    const TChatTextContext quoted{"/opt/a\"b/", nullptr};
    EXPECT_EQ(ExpandEmotionCodes(quoted, "\\e101"), "<img src=\"/opt/a&quot;b/\\Emotions\\1.gif\">");
}

TEST(ChatText, ColorWordIndex)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"\\ColorWord7", 7},
        {"\\ColorWord12", 12},
        {"\\ColorWord123", 12},
        {"\\ColorWord07", 7},
        {"abc\\ColorWord3", 3},
        {"", -1},
        {"ColorWord7", -1},
        {"\\ColorWord", -1},
        {"\\ColorWordx1", -1},
        {"\\ColorWord-1", -1},
        {"\\colorword7", -1},
        {"\\ColorWord7\xC4\xE3", -1},
        {"\x95\x5C" "ColorWord7", -1},
    };
    for (const auto& [text, index] : cases) EXPECT_EQ(GetColorWordIndex(text), index) << text;
}

TEST(ChatText, FilterWordsStarsEachWord)
{
    TStringList words;
    for (const char* w : {"abc", "坏蛋", "", "nickrgb", "ab", "x "}) words.Add(w);
    const TChatTextContext ctx{"C:\\app\\", &words};
    const std::vector<Case> cases = {
        {"abcabc", "******"},
        {"你是坏蛋", "你是***"},
        {"ab abx", "*** ***x"},
        {"x y", "***y"},
        // Inside markup too.
        {"<FONT class=\"nickrgb\">hi</FONT>", "<FONT class=\"***\">hi</FONT>"},
        // Never across a character boundary.
        {"\xB0\x61" "b", "\xB0\x61" "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(FilterWords(ctx, c.in), c.out) << c.in;
    EXPECT_EQ(FilterWords(kCtx, "abc"), "abc"); // no list loaded
}

TEST(ChatText, SealImage)
{
    EXPECT_EQ(FormatSealImage(kCtx, 2105), "<img src=\"C:\\app\\Seal\\105.png\">");
    EXPECT_EQ(FormatSealImage(kCtx, 1007), "<img src=\"C:\\app\\Seal\\7.png\">");
    EXPECT_EQ(FormatSealImage(kCtx, 0), "<img src=\"C:\\app\\Seal\\0.png\">");
    EXPECT_EQ(FormatSealImage(kCtx, -1), "");
    EXPECT_EQ(FormatSealImage(kCtx, -2105), "");
}

// A program folder holding some badges of "Dat".
class LevelImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "chattext-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        fs::create_directory(dir_ / "Dat");
        ctx_.AppPath = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Badge(const std::string& name) { std::ofstream(dir_ / "Dat" / name) << "GIF89a"; }
    std::string Pic(const std::string& n) { return "<img src=\"" + ctx_.AppPath + "Dat\\" + n + ".gif\">"; }

    fs::path dir_;
    TChatTextContext ctx_;
};

TEST_F(LevelImage, RoleBadgeTakesPrecedence)
{
    Badge("1030.gif");
    Badge("2025.gif");
    EXPECT_EQ(FormatLevelImage(ctx_, 0, 1030), Pic("1030"));
    EXPECT_EQ(FormatLevelImage(ctx_, 0, 2025), Pic("2025"));
    EXPECT_EQ(FormatLevelImage(ctx_, 51, 1030), Pic("1030")); // not a badge role
    // The role's badge is missing: nothing, even though the level's exists.
    EXPECT_EQ(FormatLevelImage(ctx_, 49, 1030), "");
    Badge("50.gif");
    EXPECT_EQ(FormatLevelImage(ctx_, 50, 1030), Pic("50"));
    EXPECT_EQ(FormatLevelImage(ctx_, 50, 0), Pic("50"));
    // The folder is looked at once per picture: a later change goes unseen.
    fs::remove(dir_ / "Dat" / "50.gif");
    Badge("49.gif");
    EXPECT_EQ(FormatLevelImage(ctx_, 50, 0), Pic("50"));
    EXPECT_EQ(FormatLevelImage(ctx_, 49, 0), "");
}

TEST_F(LevelImage, OnlyListedCodesHaveBadges)
{
    for (const char* n : {"25", "49", "50", "70", "100", "200", "235", "255", "306", "1", "1031", "24"})
        Badge(std::string(n) + ".gif");
    for (int role : {25, 49, 50, 70, 100, 200, 235, 255})
        EXPECT_EQ(FormatLevelImage(ctx_, int16_t(role), 0), Pic(std::to_string(role))) << role;
    EXPECT_EQ(FormatLevelImage(ctx_, 306, 0), Pic("306")); // low byte 50
    for (int role : {0, 1, 24, 26, 101, 254})
        EXPECT_EQ(FormatLevelImage(ctx_, int16_t(role), 0), "") << role;
    EXPECT_EQ(FormatLevelImage(ctx_, 0, 1), "");
    EXPECT_EQ(FormatLevelImage(ctx_, 0, 1031), "");
}

TEST(ChatLines, SystemMessage)
{
    EXPECT_EQ(FormatSystemMessage("请选择聊天对象！"),
        "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: black\">请选择聊天对象！</FONT>");
}

TEST(ChatLines, ChatLineTemplates)
{
    EXPECT_EQ(FormatChatLine(kCtx, "小明", "", "<FONT STYLE=\"x\">hi</FONT>", 1234, 0, 0, 0, 0, 0, -1, -1),
        "<a href=\"id:1234:小明\" class=\"nickrgb\">小明(1234)</a><FONT class=\"nickrgb\"> 对 大家 </FONT>"
        "<FONT class=\"nickrgb\"> 说: </FONT><FONT STYLE=\"x\">hi</FONT>");
    EXPECT_EQ(FormatChatLine(kCtx, "a", "b", "m", 1, 2, 0, 0, 0, 0, 3105, 7),
        "<img src=\"C:\\app\\Seal\\105.png\"><a href=\"id:1:a\" class=\"nickrgb\">a(1)</a>"
        "<FONT class=\"nickrgb\"> 对 </FONT><img src=\"C:\\app\\Seal\\7.png\">"
        "<a href=\"id:2:b\" class=\"nickrgb\">b</a><FONT class=\"nickrgb\"> 说: </FONT>m");
}

TEST(ChatLines, NicknamesCannotBreakOutOfTheirLink)
{
    const std::string line = FormatChatLine(kCtx, "x\"><b>&", "<i>", "m", 5, 6, 0, 0, 0, 0, -1, -1);
    EXPECT_EQ(line,
        "<a href=\"id:5:x&quot;&gt;&lt;b&gt;&amp;\" class=\"nickrgb\">x&quot;&gt;&lt;b&gt;&amp;(5)</a>"
        "<FONT class=\"nickrgb\"> 对 </FONT><a href=\"id:6:&lt;i&gt;\" class=\"nickrgb\">&lt;i&gt;</a>"
        "<FONT class=\"nickrgb\"> 说: </FONT>m");
    EXPECT_EQ(FormatOwnMessagePrefix(6, "\"", false),
        "<FONT class=\"nickrgb\">你 对 </FONT><a href=\"id:6:&quot;\" class=\"nickrgb\">&quot;(6)</a>"
        "<FONT class=\"nickrgb\"> 说:</FONT> ");
    // Double-byte nicknames pass untouched, even with a backslash second byte.
    EXPECT_NE(FormatChatLine(kCtx, "\x95\x5C", "", "", 1, 0, 0, 0, 0, 0, -1, -1).find("id:1:\x95\x5C\""),
        std::string::npos);
}

TEST(ChatLines, OwnMessageEcho)
{
    EXPECT_EQ(FormatOwnMessagePrefix(0, "大家", false), "<FONT class=\"nickrgb\">你 对 大家 说:</FONT> ");
    EXPECT_EQ(FormatOwnMessagePrefix(0, "", true), "<FONT class=\"nickrgb\">你 对 大家 说:</FONT> ");
    EXPECT_EQ(FormatOwnMessagePrefix(42, "小红", false),
        "<FONT class=\"nickrgb\">你 对 </FONT><a href=\"id:42:小红\" class=\"nickrgb\">小红(42)</a>"
        "<FONT class=\"nickrgb\"> 说:</FONT> ");
    EXPECT_EQ(FormatOwnMessagePrefix(42, "小红", true),
        "<FONT class=\"nickrgb\">你 对 </FONT><a href=\"id:42:小红\" class=\"nickrgb\">小红(42)</a>"
        "<FONT class=\"nickrgb\"> 悄悄说: </FONT>");

    // Filtered before the codes expand, so a word cannot hit a picture's path.
    TStringList words;
    words.Add("abc");
    words.Add("Emotions");
    const TChatTextContext ctx{"C:\\app\\", &words};
    EXPECT_EQ(FormatOwnMessageLine(ctx, 0, "", false, "<FONT STYLE=\"s\">abc\\e101</FONT>"),
        "<FONT class=\"nickrgb\">你 对 大家 说:</FONT> <FONT STYLE=\"s\">***"
        "<img src=\"C:\\app\\\\Emotions\\1.gif\"></FONT><BR>");
}

} // namespace
