/*
 * Builds small tag trees by hand and checks what the lookups, the attribute list, GetXML and
 * copying make of them, with no parser involved. AddChild hands back a pointer to a node its
 * parent holds, so the tests keep the root on the stack and fill the tree through such pointers.
 * CDATA markers are taken out of a text as it is stored, and GetXML puts them back on the way out.
 */
#include "Client/ClientUI/core/XMLTag.h"

#include <gtest/gtest.h>

namespace {

TEST(XMLTag, ChildLookups)
{
    TXMLTag root(u"root");
    root.AddChild(u"item")->AddText(u"  one \r\n");
    root.AddText(u"between");
    root.AddChild(u"other");
    TXMLTag* second = root.AddChild(u"item");
    second->AddText(u"two");
    second->AddText(u"ignored");

    EXPECT_EQ(root.GetChildTags().Count(), 3);
    // The name asked for is trimmed before it is compared, but case still counts, so "Item" finds
    // nothing.
    const TXMLTagList items = root.GetChildTagsByName(u"  item ");
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[1], second);
    // An index below zero or past the end gives nullptr.
    EXPECT_EQ(items[2], nullptr);
    EXPECT_EQ(items[-1], nullptr);
    EXPECT_EQ(root.GetChildTagsByName(u"Item").Count(), 0);
    EXPECT_EQ(root.FindChildTag(u"ITEM"), nullptr);
    EXPECT_EQ(second->Parent, &root);
    EXPECT_EQ(root.Parent, nullptr);

    EXPECT_EQ(root.GetChildText(u"item"), u"one"); // trimmed, first item only
    EXPECT_EQ(second->GetFirstText(), u"two");     // further text children ignored
    EXPECT_EQ(root.GetChildText(u"other"), u"");
    EXPECT_EQ(root.GetChildText(u"missing"), u"");
}

TEST(XMLTag, AttributesSortedAndExact)
{
    TXMLTag tag(u"gift");
    tag.SetAttribute("name", "玫瑰");
    tag.SetAttribute("id", "7");
    tag.SetAttribute("Price", "10");
    // Setting a name again replaces its value and adds no second entry. Names sort by character
    // code, so "Price" comes before "id".
    tag.SetAttribute("id", "8");
    EXPECT_EQ(tag.GetAttribute("id"), "8");
    EXPECT_EQ(tag.GetAttribute("ID"), "");
    EXPECT_EQ(tag.GetAttribute("missing"), "");
    std::vector<std::string> names;
    for (const auto& kv : tag.Attributes) names.push_back(kv.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Price", "id", "name"}));
}

TEST(XMLTag, GetXML)
{
    TXMLTag empty(u"e");
    EXPECT_EQ(empty.GetXML(), u"<e/>");

    TXMLTag tag(u"a");
    tag.SetAttribute("q", "<'&\">");
    tag.AddChild(u"b");
    tag.AddText(u"x<y");
    tag.AddChild(u"c")->AddText(u"<![CDATA[raw & <b>]]>");
    // A tag's own Text is written after its children, so "tail" follows c although it was never
    // added as a child.
    tag.Text = u"tail";
    EXPECT_EQ(tag.GetXML(),
              u"<a q=\"&lt;&apos;&amp;&quot;&gt;\"><b/>x&lt;y<c><![CDATA[ raw & <b> ]]></c>tail</a>");

    TXMLTag withText(u"t");
    withText.Text = u"only";
    EXPECT_EQ(withText.GetXML(), u"<t>only</t>");
    EXPECT_EQ(TXMLTag(u"n", u"v").GetXML(), u"<n>v</n>");
    EXPECT_EQ(XMLEscape(u"'\"&", false, false), u"'\"&amp;");
}

TEST(XMLTag, CDataMarkers)
{
    // The first opening marker goes first, then the first "]]>" in what is left: "]]>a<![CDATA[b"
    // becomes "]]>ab", then "ab". Without an opening marker a "]]>" is plain text and stays.
    const struct {
        const char16_t* text;
        const char16_t* stored;
        const char16_t* name;
    } cases[] = {
        {u"x<![cdata[y]]>z", u"xyz", u"#CDATA"},
        {u"]]>a<![CDATA[b", u"ab", u"#CDATA"}, // the first "]]>" of what remains, wherever it is
        {u"a<![CDATA[b<![CDATA[c]]>]]>", u"ab<![CDATA[c]]>", u"#CDATA"},
        {u"plain ]]> text", u"plain ]]> text", u"#TEXT"},
    };
    for (const auto& c : cases) {
        TXMLCData node(c.text);
        EXPECT_EQ(node.Text, c.stored);
        EXPECT_EQ(node.Name, c.name);
        EXPECT_EQ(node.NodeType, TXMLNode::ntText);
    }
}

TEST(XMLTag, CopyIsDeep)
{
    TXMLTag source(u"root");
    source.SetAttribute("k", "v");
    TXMLTag* child = source.AddChild(u"child");
    child->AddText(u"text");
    child->AddChild(u"leaf");

    TXMLTag copy(source);
    // Renamed after the copy was made: the copy must still find "child", which shows it holds
    // nodes of its own.
    child->Name = u"changed";
    EXPECT_EQ(copy.Parent, nullptr);
    EXPECT_EQ(copy.GetAttribute("k"), "v");
    TXMLTag* copied = copy.FindChildTag(u"child");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, child);
    EXPECT_EQ(copied->Parent, &copy);
    EXPECT_EQ(copied->GetFirstText(), u"text");
    EXPECT_EQ(copied->FindChildTag(u"leaf")->Parent, copied);
}

} // namespace
