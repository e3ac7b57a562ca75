#include "Client/ClientUI/core/XMLParser.h"

#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Test documents are written as u8 literals: the XML on disk is UTF-8.
std::u16string Xml(std::u8string_view utf8) { return win::Utf8ToWide(win::Utf8Bytes(utf8)); }

TEST(XMLParser, BuildsTheTree)
{
    auto root = ParseXML(Xml(u8"<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
                             u8"<!-- catalogue -->\n"
                             u8"<gifts>\n"
                             u8"  <cat id=\"1\">\n"
                             u8"    <gift id=\"7\" name=\"&#x73AB;&#x7470; &amp; co\" unit='个'/>\n"
                             u8"    <gift id=\"8\"></gift>\n"
                             u8"  </cat>\n"
                             u8"  <FC><FP>a.gif</FP><FN> smile \n</FN><nType>   </nType></FC>\n"
                             u8"</gifts>"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name, u"gifts");
    EXPECT_EQ(root->GetChildTags().Count(), 2);
    EXPECT_EQ(root->Children.size(), 2u); // blank text between tags is not stored
    TXMLTag* cat = root->FindChildTag(u"cat");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->GetAttribute("id"), "1");
    const TXMLTagList gifts = cat->GetChildTags();
    ASSERT_EQ(gifts.Count(), 2);
    // Attribute values are CP936 with entities and character references resolved.
    EXPECT_EQ(gifts[0]->GetAttribute("name"), "玫瑰 & co");
    EXPECT_EQ(gifts[0]->GetAttribute("unit"), "个");
    EXPECT_TRUE(gifts[0]->Children.empty());
    EXPECT_EQ(gifts[1]->Parent, cat);
    TXMLTag* fc = root->FindChildTag(u"FC");
    EXPECT_EQ(fc->GetChildText(u"FP"), u"a.gif");
    EXPECT_EQ(fc->GetChildText(u"FN"), u"smile");
    EXPECT_EQ(fc->GetChildText(u"nType"), u""); // blank content is not stored
    EXPECT_TRUE(fc->FindChildTag(u"nType")->Children.empty());
}

TEST(XMLParser, TextIsJoinedAcrossEntitiesAndKeptUntrimmed)
{
    auto root = ParseXML(Xml(u8"<r> a &amp; b\r\n c <x/>tail&lt;</r>"));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Children.size(), 3u);
    auto* first = dynamic_cast<TXMLCData*>(root->Children[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Text, u" a & b\n c "); // expat folds CR LF to LF
    EXPECT_EQ(first->Name, u"#TEXT");
    EXPECT_EQ(root->GetFirstText(), u"a & b\n c");
    EXPECT_EQ(dynamic_cast<TXMLCData*>(root->Children[2].get())->Text, u"tail<");
}

TEST(XMLParser, CDataSectionsBecomeCDataNodes)
{
    auto root = ParseXML(Xml(u8"<item><html>pre<![CDATA[<img src=\"images/x.gif\">&nbsp;]]>post</html>"
                             u8"<e><![CDATA[   ]]></e></item>"));
    ASSERT_NE(root, nullptr);
    TXMLTag* html = root->FindChildTag(u"html");
    ASSERT_EQ(html->Children.size(), 3u);
    auto* cdata = dynamic_cast<TXMLCData*>(html->Children[1].get());
    EXPECT_EQ(cdata->Name, u"#CDATA");
    EXPECT_EQ(cdata->Text, u"<img src=\"images/x.gif\">&nbsp;");
    EXPECT_EQ(html->GetFirstText(), u"pre");
    EXPECT_TRUE(root->FindChildTag(u"e")->Children.empty());
    EXPECT_EQ(html->GetXML(), u"<html>pre<![CDATA[ <img src=\"images/x.gif\">&nbsp; ]]>post</html>");
}

TEST(XMLParser, EdgeRules)
{
    const struct {
        const char8_t* text;
        const char16_t* root; // nullptr: no result
    } cases[] = {
        // Two roots: the first closed root is the result; nothing after it is read.
        {u8"<a><b/></a><c/>", u"a"},
        {u8"<a/>trailing junk <<<", u"a"},
        {u8"\xEF\xBB\xBF<bom/>", u"bom"},
        // Nothing, no tag, or a root never closed.
        {u8"", nullptr},
        {u8"just text", nullptr},
        {u8"<a><b></b>", nullptr},
        {u8"<a", nullptr},
        {u8"<a><b", nullptr},
        // What the tokeniser refuses gives no result at all (a stricter rule
        // than closing whatever is open: a broken file reads as empty).
        {u8"<a><b></a>", nullptr},
        {u8"<a x=\"1\" x=\"2\"/>", nullptr},
        {u8"<a>&nbsp;</a>", nullptr},
        {u8"junk<a/>", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.text));
        auto root = ParseXML(Xml(c.text));
        if (!c.root) {
            EXPECT_EQ(root, nullptr);
        } else {
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->Name, c.root);
        }
    }
}

TEST(XMLParser, NestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < kMaxXMLDepth; ++i) deep += "<a>";
    for (int i = 0; i < kMaxXMLDepth; ++i) deep += "</a>";
    EXPECT_NE(ParseXML(Xml(std::u8string(deep.begin(), deep.end()))), nullptr);
    EXPECT_EQ(ParseXML(Xml(u8"<a>" + std::u8string(deep.begin(), deep.end()) + u8"</a>")), nullptr);
}

TEST(XMLParser, StopTagClosesAtOnce)
{
    TXMLTagParser parser;
    ASSERT_TRUE(parser.Parse(u"<p>a<br>b</br>c<br/><i/></p>", u" br "));
    auto root = parser.Pop();
    ASSERT_NE(root, nullptr);
    // Each br closes as it opens; what it holds and what follows go to p.
    std::vector<std::u16string> names;
    for (const auto& child : root->Children) names.push_back(child->Name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"#TEXT", u"br", u"#TEXT", u"#TEXT", u"br", u"i"}));
    EXPECT_EQ(parser.Pop(), nullptr);
}

TEST(XMLParser, LoadTextFileJoinsLinesWithCrLf)
{
    std::string tmpl = (fs::temp_directory_path() / "xmlparser-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path file = fs::path(tmpl) / "word.xml";
    std::ofstream(file, std::ios::binary) << "<a>\n<b/>\r\n</a>";
    EXPECT_EQ(LoadTextFile(file.string()), "<a>\r\n<b/>\r\n</a>\r\n");
    EXPECT_EQ(LoadTextFile((fs::path(tmpl) / "missing.xml").string()), "");
    fs::remove_all(tmpl);
}

} // namespace
