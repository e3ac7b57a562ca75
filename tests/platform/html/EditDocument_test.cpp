// The editable chat document: editing by items (a double-byte character is
// one item), and the outer HTML a browser would report for what was written.
// Literals are GBK bytes: "\xD6\xD0" is one Chinese character.

#include "platform/html/EditDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using html::EditDocument;

namespace {

std::string Inner(const EditDocument& d) { return d.InnerHtml(); }

TEST(EditDocument, TypedTextIsEscapedAndBlanksStayVisible)
{
    struct Case {
        std::string typed, inner;
    };
    const std::vector<Case> cases = {
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"a b", "a b"},
        {"a  b", "a &nbsp;b"},           // the second of two blanks
        {" a ", "&nbsp;a&nbsp;"},        // blanks at both ends
        {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
        {"x\r\ny\nz", "x\r\ny\r\nz"},    // raw line ends become CR LF
        {"a \r\nb", "a&nbsp;\r\nb"},     // a blank before a line end stays visible
        {"a\tb", "a b"},
        {"a\x01" "b\x7F", "ab"},         // control characters are dropped
        {"ab\xD6", "ab"},                // half a character at the end too
        {"\"q\"", "&quot;q&quot;"},
    };
    for (const auto& c : cases) {
        EditDocument d;
        d.InsertText(c.typed);
        EXPECT_EQ(Inner(d), c.inner) << c.typed;
    }
    // So does one before a soft break (Ctrl+Enter).
    EditDocument d;
    d.InsertText("a ");
    d.InsertSoftBreak();
    d.InsertText("b");
    EXPECT_EQ(Inner(d), "a&nbsp;<BR><!--  -->b");
}

TEST(EditDocument, CaretMovesAndDeletesWholeCharacters)
{
    EditDocument d;
    d.InsertText("a\xD6\xD0" "b");
    ASSERT_EQ(d.Items().size(), 3u);
    d.MoveLeft(false);  // before b
    d.DeleteBackward(); // the Chinese character, both bytes
    EXPECT_EQ(d.PlainText(), "ab");
    d.InsertText("\xCE\xC4");
    EXPECT_EQ(d.PlainText(), "a\xCE\xC4" "b");
    EXPECT_EQ(d.Caret(), 2u);
    d.MoveHome(false);
    d.DeleteForward();
    EXPECT_EQ(d.PlainText(), "\xCE\xC4" "b");
    // Moving past either end stays at the end.
    d.MoveLeft(false);
    EXPECT_EQ(d.Caret(), 0u);
    d.MoveEnd(false);
    d.MoveRight(false);
    EXPECT_EQ(d.Caret(), 2u);
}

TEST(EditDocument, SelectionIsReplacedByWhatComesNext)
{
    EditDocument d;
    d.InsertText("hello world");
    d.MoveHome(false);
    for (int i = 0; i < 5; ++i) d.MoveRight(true);
    EXPECT_EQ(d.SelectedText(), "hello");
    d.InsertText("bye");
    EXPECT_EQ(d.PlainText(), "bye world");
    EXPECT_FALSE(d.HasSelection());

    // An arrow without Shift collapses the selection to its side.
    d.SelectAll();
    d.MoveLeft(false);
    EXPECT_EQ(d.Caret(), 0u);
    d.SelectAll();
    d.MoveRight(false);
    EXPECT_EQ(d.Caret(), d.Items().size());

    d.SelectAll();
    d.DeleteBackward();
    EXPECT_TRUE(d.Empty());
}

TEST(EditDocument, PastedHtmlKeepsTextPicturesAndBreaksOnly)
{
    struct Case {
        std::string html, inner;
    };
    const std::vector<Case> cases = {
        {"<b>bold</b> <i>it</i>", "bold it"},
        {"a<br>b", "a<BR>b"},
        {"<img src=\"/app/Emotions/5.gif\">", "<IMG src=\"file:///app/Emotions/5.gif\">"},
        {"<img src='C:\\app\\emotions\\7.gif'>", "<IMG src=\"file:///C:/app/emotions/7.gif\">"},
        {"<img src=\"http://x.example/a.gif\">", "<IMG src=\"http://x.example/a.gif\">"},
        {"<img>", ""}, // no source, no picture
        {"x<script>alert(1)</script><style>p{}</style>y", "xy"},
        {"<p>one</p><p>two</p>", "<P>one</P>\r\n<P>two</P>"},
        {"&lt;tag&gt; &amp;", "&lt;tag&gt; &amp;"},
        {"\xD6\xD0<a href=\"id:1:x\">link</a>", "\xD6\xD0link"},
    };
    for (const auto& c : cases) {
        EditDocument d;
        d.InsertHtml(c.html);
        EXPECT_EQ(Inner(d), c.inner) << c.html;
    }

    // Deep hostile nesting is flattened, its text kept.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<span>";
    deep += "z";
    EditDocument d;
    d.InsertHtml(deep);
    EXPECT_EQ(d.PlainText(), "z");
}

TEST(EditDocument, AppendingLeavesTheCaretAndSoftBreaksAreMarked)
{
    EditDocument d;
    d.InsertText("ab");
    d.AppendText(" ");
    EXPECT_EQ(d.Caret(), 2u); // the caret stays before the appended blank
    d.InsertImage("/p/emotions/3.gif");
    d.InsertSoftBreak();
    d.InsertText("c");
    EXPECT_EQ(Inner(d), "ab<IMG src=\"file:///p/emotions/3.gif\"><BR><!--  -->c&nbsp;");
    EXPECT_EQ(d.ImageCount(), 1u);
    EXPECT_TRUE(d.HasText());
    EXPECT_EQ(d.PlainText(), "ab\r\nc ");
}

TEST(EditDocument, BodyCarriesOneStyle)
{
    EditDocument d;
    d.style.family = "Arial\"><x";
    d.style.sizePt = 12;
    d.style.color = 0x0000FF; // red
    d.style.bold = true;
    d.style.underline = true;
    d.InsertText("t");
    EXPECT_EQ(d.OuterHtml(), "<BODY style=\"FONT-SIZE: 12pt; FONT-FAMILY: Arialx; COLOR: #ff0000; FONT-WEIGHT: "
                             "bold; FONT-STYLE: normal; TEXT-DECORATION: underline\">t</BODY>");
    d.SetText("plain <b>");
    EXPECT_EQ(Inner(d), "plain &lt;b&gt;");
    d.SetHtml("<u>x</u>");
    EXPECT_EQ(Inner(d), "x");
    d.Clear();
    EXPECT_EQ(Inner(d), "");
    EXPECT_FALSE(d.HasText());
}

} // namespace
