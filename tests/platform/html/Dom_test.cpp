/*
 * Checks the HTML document tree from parsing to serialising: lookups, edits, text extraction,
 * change tracking and the limits put on markup. A test loads a page, changes it through the
 * document's methods and compares the resulting HTML or text, mostly as exact strings. Markup
 * added as Markup::Outside goes through a stricter filter than the program's own, and several
 * tests run both to show the difference. Broken or very deep input must still give a usable tree
 * with its text kept.
 */
#include "platform/html/Dom.h"

#include <gtest/gtest.h>

#include <algorithm>

using html::Document;

namespace {

TEST(Dom, LookupByIdAndNameWithCp936RoundTrips)
{
    Document d;
    d.Load("<html><body><span id=\"Label1\">旧</span><input name=\"Account\" value=\"甲\">"
           "<div id=\"action_5\"><a href=\"rm:agree_5\">同意</a></div></body></html>");
    auto* label = d.GetElementById("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(d.InnerText(label), "旧");
    d.SetInnerText(label, "用户名或密码错误");
    EXPECT_EQ(d.InnerText(label), "用户名或密码错误");
    EXPECT_EQ(d.InnerHtml(label), "用户名或密码错误");

    auto* account = d.GetElementByName("Account");
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->tag, "input");
    // Attribute names are matched without regard to case.
    EXPECT_EQ(d.GetAttribute(account, "VALUE"), "甲");
    d.SetAttribute(account, "value", "乙&\"");
    EXPECT_EQ(d.GetAttribute(account, "value"), "乙&\"");
    // The value is held unescaped, as the getter above shows; & and the quote are escaped only
    // when the element is written out.
    EXPECT_NE(d.OuterHtml(account).find("value=\"乙&amp;&quot;\""), std::string::npos);

    // The "rm" link pattern: drop the id, then innerHTML := innerText.
    auto* action = d.GetElementById("action_5");
    ASSERT_NE(action, nullptr);
    d.RemoveAttribute(action, "id");
    EXPECT_FALSE(d.HasAttribute(action, "id"));
    // The inner text of the block is just the link's text, so writing it back as HTML removes the
    // <a> and leaves plain text.
    d.SetInnerHtml(action, d.InnerText(action));
    EXPECT_EQ(d.InnerHtml(action), "同意");
    // Lookup follows the current attributes: the element is still in the tree but can no longer be
    // found by the id it lost.
    EXPECT_EQ(d.GetElementById("action_5"), nullptr);

    d.Remove(d.GetElementByName("Account"));
    EXPECT_EQ(d.GetElementByName("Account"), nullptr);
    d.Remove(d.Body()); // the body stays
    EXPECT_NE(d.Body(), nullptr);
    EXPECT_EQ(d.GetElementById("missing"), nullptr);
    // An empty name is a valid argument and finds nothing.
    EXPECT_EQ(d.GetElementByName(""), nullptr);
}

TEST(Dom, InnerHtmlAndTextOfTheBody)
{
    Document d;
    d.Load("<body>x</body>");
    d.SetInnerHtml(d.Body(), "<font color=\"#ff0000\">红色</font><br>第二行&lt;b&gt;");
    EXPECT_EQ(d.InnerHtml(d.Body()), "<font color=\"#ff0000\">红色</font><br>第二行&lt;b&gt;");
    // In the text a <br> becomes CR LF and entities are decoded, so the escaped &lt;b&gt; reads as
    // the literal characters <b>.
    EXPECT_EQ(d.InnerText(d.Body()), "红色\r\n第二行<b>");

    // The opposite direction: CR LF turns into <br> and angle brackets are escaped, so text set
    // this way reads back unchanged and never becomes elements.
    d.SetInnerText(d.Body(), "a<b>\r\n中");
    EXPECT_EQ(d.InnerHtml(d.Body()), "a&lt;b&gt;<br>中");
    EXPECT_EQ(d.InnerText(d.Body()), "a<b>\r\n中");

    d.Load("<p>one  two\n three</p><p>&nbsp;four</p><table><tr><td>a</td><td>b</td></tr></table>");
    // Runs of blanks and line ends shrink to one blank, but the one from &nbsp; survives at the
    // start of its paragraph. Paragraphs are parted by a single CR LF, cells of a row by a tab,
    // and nothing follows the last block.
    EXPECT_EQ(d.InnerText(d.Body()), "one two three\r\n four\r\na\tb");
    EXPECT_NE(d.InnerHtml(d.Body()).find("&nbsp;four"), std::string::npos);
}

TEST(Dom, AppendsAtTheBodyEndAreTrackedApartFromOtherChanges)
{
    Document d;
    d.Load("<body><p>t</p></body>");
    // Loading counts as a full change. Taking the changes also resets them, so the next call
    // reports only what came after this one.
    EXPECT_TRUE(d.TakeChanges().full);
    d.InsertBeforeEnd(d.Body(), "<font>一</font><br>");
    d.InsertBeforeEnd(d.Body(), "二<br>");
    auto c = d.TakeChanges();
    EXPECT_TRUE(c.any);
    EXPECT_FALSE(c.full);
    // An index into the body's children: the <p> is child 0, so the first appended node is child
    // 1. The second append joins the same report and does not move the index.
    EXPECT_EQ(c.firstAppended, 1u);
    // The <br> at the very end adds no line end to the text.
    EXPECT_EQ(d.InnerText(d.Body()), "t\r\n一\r\n二");

    d.InsertBeforeEnd(d.Body(), "");  // nothing parsed: no change
    EXPECT_FALSE(d.TakeChanges().any);

    // This appends at the end of the <p>, not of the body, so it cannot be reported as an append
    // and counts as a full change.
    d.InsertBeforeEnd(d.Body()->children[0].get(), "x");
    EXPECT_TRUE(d.TakeChanges().full);

    d.ClearBody();
    EXPECT_TRUE(d.TakeChanges().full);
    EXPECT_EQ(d.InnerHtml(d.Body()), "");
    EXPECT_EQ(d.InnerText(d.Body()), "");
}

TEST(Dom, FragmentsParseInTheirContext)
{
    Document d;
    d.Load("<table><tbody id=\"t\"></tbody></table>");
    auto* tb = d.GetElementById("t");
    ASSERT_NE(tb, nullptr);
    // Rows are only valid inside a table. Parsed as if in the body, the <tr> and <td> tags would
    // be dropped and just the 1 would remain.
    d.SetInnerHtml(tb, "<tr><td>1</td></tr>");
    EXPECT_EQ(d.InnerHtml(tb), "<tr><td>1</td></tr>");
}

TEST(Dom, HostileInputIsTamed)
{
    // Deep enough to keep the parser busy for minutes if it reached it whole.
    std::string deep;
    // Opens 100,000 spans and 100,000 divs in turn. The loop further down closes just 1,000 of
    // each, so 198,000 levels are still open when the paragraph comes.
    for (int i = 0; i < 200000; ++i) deep += (i % 2) ? "<div class=\"x\">" : "<span>";
    deep += "core";
    for (int i = 0; i < 1000; ++i) deep += "</span></div>";
    deep += "<p id=\"after\">tail";
    Document d;
    d.Load(deep);
    // The paragraph still lies ~200,000 levels down: its tag goes, its text stays.
    EXPECT_EQ(d.InnerText(d.Body()), "coretail");
    int maxDepth = 0;
    // The walk keeps its own stack instead of recursing, so a tree deeper than the limit shows up
    // as a failed check and not as an exhausted call stack.
    std::vector<const html::Node*> stack{d.Root()};
    while (!stack.empty()) {
        auto* n = stack.back();
        stack.pop_back();
        maxDepth = std::max(maxDepth, html::DepthOf(n));
        for (auto& c : n->children) stack.push_back(c.get());
    }
    EXPECT_LE(maxDepth, html::kMaxDepth + 1);

    // Stray brackets, a 100,000-byte attribute, crossed <b> and <i> tags and a cell outside a
    // table, all at once. The tree must still have a body, and the picture must keep its source.
    d.Load("<a href='x' <<>><img src=\"" + std::string(100000, 'A') + "\"><b><i></b></i><td>q</tr>");
    EXPECT_NE(d.Body(), nullptr);
    EXPECT_NE(d.Serialize().find("<img src=\"AAAA"), std::string::npos);

    // Tags pages leave open close by themselves and never count as depth.
    std::string cells = "<table>";
    // None of the 600 rows closes its tr, td or p. Each new <tr> ends the ones before it, so the
    // tree stays shallow; counting every open tag would give 1,800 levels and cost the later cells
    // their tags.
    for (int i = 0; i < 600; ++i) cells += "<tr><td id=\"c" + std::to_string(i) + "\"><p>x";
    d.Load(cells + "</table><script>if (a < b) { x = '<div>'; }</script>");
    EXPECT_NE(d.GetElementById("c599"), nullptr);
    EXPECT_EQ(d.GetElementById("c599")->tag, "td");

    // Attribute names that would break the serialisation are refused.
    auto* b = d.Body();
    d.SetAttribute(b, "on\"x", "1");
    EXPECT_EQ(d.OuterHtml(b).find("on\"x"), std::string::npos);
}

// Others' markup restyles nothing but itself: no style sheet, a style
// attribute keeps colours and bounded font settings only, no oversized
// heights, no text that grows by nesting. Our own markup keeps everything.
TEST(Dom, OthersMarkupKeepsItsStyleToItself)
{
    // Each case pairs outside markup with the exact HTML it must leave. Kept declarations are
    // rewritten with lower-case names, no blank after the colon and a closing semicolon; if none
    // is left, an empty style attribute remains. Sizes of 18pt and 48px pass, while 37pt, 500px
    // and relative sizes go. In "font:700 900px x" the 700 is a weight and the 900px is the size,
    // so the whole declaration is dropped, but "font:700 12px x" stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<style>a{display:none}</style>x", "x"},
        {"<font style=\"FONT:bold; color: black\">a</font>", "<font style=\"font:bold;color:black;\">a</font>"},
        {"<font style=\"font:bold italic 10pt 宋体; color:#000000; text-decoration:underline\">a</font>",
         "<font style=\"font:bold italic 10pt 宋体;color:#000000;text-decoration:underline;\">a</font>"},
        {"<span style=\"position:absolute;top:0;left:0;background-color:#fff;width:100%\">a</span>",
         "<span style=\"background-color:#fff;\">a</span>"},
        {"<span style=\"display:none;visibility:hidden;margin-left:-300px;line-height:900px;float:left\">a</span>",
         "<span style=\"\">a</span>"},
        {"<span style=\"font-size:18pt\">a</span><span style=\"font-size:48px\">b</span>",
         "<span style=\"font-size:18pt;\">a</span><span style=\"font-size:48px;\">b</span>"},
        {"<span style=\"font-size:37pt\">a</span><span style=\"font-size:500px\">b</span>"
         "<span style=\"font-size:300%\">c</span><span style=\"font-size:9em\">d</span>"
         "<span style=\"font-size:larger\">e</span>",
         "<span style=\"\">a</span><span style=\"\">b</span><span style=\"\">c</span><span style=\"\">d</span>"
         "<span style=\"\">e</span>"},
        {"<span style=\"font:400px x\">a</span><span style=\"font:10pt/900px x\">b</span>"
         "<span style=\"font:700 900px x\">c</span><span style=\"font:700 12px x\">d</span>",
         "<span style=\"\">a</span><span style=\"\">b</span><span style=\"\">c</span>"
         "<span style=\"font:700 12px x;\">d</span>"},
        {"<span style=\"color:red/*;*/;position:fixed\">a</span><span style=\"posit\\ion:absolute;color:red\">b</span>",
         "<span style=\"\">a</span><span style=\"color:red;\">b</span>"},
        {"<span style=\"background:url(http://x/)\">a</span>", "<span style=\"\">a</span>"},
        {"<h1>a<span><h1>b</h1></span></h1>", "<h1>a<span>b</span></h1>"},
        {"<h2>a<span><h2>b</h2></span></h2>", "<h2>a<span>b</span></h2>"},
        {"<h3>a<span><h3>b<span><h3>c</h3></span></h3></span></h3>", "<h3>a<span>b<span>c</span></span></h3>"},
        {"<h1>a<span><h3>b<span><big>c<span><h2>d</h2></span></big></span></h3></span></h1>",
         "<h1>a<span>b<span>c<span>d</span></span></span></h1>"},
        {"<big>a<span><h2>b</h2></span></big>", "<big>a<span>b</span></big>"},
        // Headings of the body's size or smaller do not grow: they stay.
        {"<h4>a<span><h4>b</h4></span></h4><h5>c<span><h6>d</h6></span></h5>",
         "<h4>a<span><h4>b</h4></span></h4><h5>c<span><h6>d</h6></span></h5>"},
        {"<big>a<big>b<big>c</big></big></big>", "<big>abc</big>"},
        {"<form action=\"http://x/\">a<b>b</b></form>", "a<b>b</b>"},
        {"<img src=\"e.gif\" width=\"4000\"><img src=\"e.gif\" height=\"24\" width=\"24\">",
         "<img src=\"e.gif\"><img src=\"e.gif\" height=\"24\" width=\"24\">"},
        {"<table height=\"3000\" width=\"600\"><tbody><tr><td height=\"20\">a</td></tr></tbody></table>",
         "<table width=\"600\"><tbody><tr><td height=\"20\">a</td></tr></tbody></table>"},
    };
    for (const auto& c : cases) {
        Document d;
        d.Load("<html><body></body></html>");
        // Markup::Outside selects the strict filter; the call without it further down keeps the
        // style sheet and the positioned element.
        d.InsertBeforeEnd(d.Body(), c.in, html::Markup::Outside);
        EXPECT_EQ(d.InnerHtml(d.Body()), c.out) << c.in;
    }
    // The program's own markup keeps its sheet and its styles.
    Document own;
    own.Load("<html><body></body></html>");
    own.InsertBeforeEnd(own.Body(), "<style>b{color:red}</style><b style=\"position:relative\">x</b>");
    EXPECT_EQ(own.InnerHtml(own.Body()), "<style>b{color:red}</style><b style=\"position:relative\">x</b>");
}

// Others' markup read back and parsed again as the view's own holds nothing
// that acts: no element that changes how what it holds is parsed (a name cut
// short to "svg", a raw text element inside an svg) lets text become markup.
TEST(Dom, OthersMarkupReadBackHoldsNothingThatActs)
{
    // Tells whether a script or iframe lies anywhere below n; n itself is not tested. A lambda
    // cannot name itself, so it is handed in as self for the recursion.
    auto active = [](const html::Node* n, auto&& self) -> bool {
        for (auto& c : n->children)
            if (c->IsElement() && (c->tag == "script" || c->tag == "iframe" || self(c.get(), self))) return true;
        return false;
    };
    // In the svg and math cases the entities are decoded while parsing, because an xmp there is
    // not a raw text element. Written out unescaped, as text in an xmp is, "<script>2</script>"
    // would come back as a real element.
    for (const char* in : {"<svg中pt><xmp><script>2</script></xmp></svg中pt>",
                           "<div><svg中pt><img src=x>\"><xmp><script>2</script></xmp></div>",
                           "<svg><xmp>&lt;script&gt;2&lt;/script&gt;</xmp></svg>",
                           "<math><xmp>&lt;iframe src=x&gt;</xmp></math>",
                           "<xmp中><xmp><script>2</script></xmp></xmp中>"}) {
        Document d;
        d.Load("<html><body></body></html>");
        d.InsertBeforeEnd(d.Body(), in, html::Markup::Outside);
        ASSERT_FALSE(active(d.Body(), active)) << in;
        // Writes the body out and parses it again without the outside filter, so whatever the
        // first pass left must be harmless by itself.
        d.SetInnerHtml(d.Body(), d.InnerHtml(d.Body()));
        EXPECT_FALSE(active(d.Body(), active)) << in << " read back as " << d.InnerHtml(d.Body());
    }
    // Text of a raw text element without a "<" still reads back as written.
    Document own;
    own.Load("<html><body></body></html>");
    own.InsertBeforeEnd(own.Body(), "<xmp>a & b</xmp>");
    // The & is not turned into &amp;, since a parser does not decode entities inside an xmp and
    // would show the escape literally.
    EXPECT_EQ(own.InnerHtml(own.Body()), "<xmp>a & b</xmp>");
}

// Others' tables keep kMaxOutsideTables levels, a page's kMaxTables: the
// parts of deeper ones give up their tags, their content (a picture, a link,
// text) stays in place.
TEST(Dom, OthersTablesNestOnlyAFewLevels)
{
    // Counts tables along the deepest chain, not in total: one table holding two tables side by
    // side gives 2, not 3.
    auto tableDepth = [](const html::Node* n, auto&& self) -> int {
        int best = 0;
        for (auto& c : n->children) best = std::max(best, self(c.get(), self));
        return best + (n->IsElement() && n->tag == "table" ? 1 : 0);
    };
    // Tries a single table, the limit itself, one past it, and two depths chosen as plain numbers.
    for (int levels : {1, html::kMaxOutsideTables, html::kMaxOutsideTables + 1, 18, 25}) {
        std::string line;
        // Each level has two cells: the first holds a numbered text, the second the next level.
        // The innermost second cell gets the link and the picture.
        for (int i = 0; i < levels; ++i) line += "<table border=1><tr><td>c" + std::to_string(i) + "</td><td>";
        line += "<a href=\"id:1:n\">x</a><img src=\"e.gif\">";
        for (int i = 0; i < levels; ++i) line += "</td></tr></table>";
        Document d;
        d.Load("<html><body></body></html>");
        d.InsertBeforeEnd(d.Body(), line, html::Markup::Outside);
        EXPECT_EQ(tableDepth(d.Body(), tableDepth), std::min(levels, html::kMaxOutsideTables)) << levels;
        const std::string kept = d.InnerHtml(d.Body());
        EXPECT_NE(kept.find("<a href=\"id:1:n\">x</a><img src=\"e.gif\">"), std::string::npos) << levels;
        // The text of the deepest level, c24 for 25 levels, must survive even though its table is
        // gone.
        EXPECT_NE(d.InnerText(d.Body()).find("c" + std::to_string(levels - 1)), std::string::npos) << levels;
        // Cells and rows of dropped tables must go too. A level brings two <td, so the kept levels
        // account for at most twice the limit; rows and bodies come once per level and stay well
        // under it.
        for (const char* part : {"<td", "<tr", "<tbody"}) {
            size_t count = 0;
            for (size_t at = kept.find(part); at != std::string::npos; at = kept.find(part, at + 1)) ++count;
            EXPECT_LE(count, 2u * html::kMaxOutsideTables) << part;
        }
        // The view's own markup keeps more.
        Document own;
        own.Load("<html><body></body></html>");
        own.InsertBeforeEnd(own.Body(), line);
        EXPECT_EQ(tableDepth(own.Body(), tableDepth), std::min(levels, html::kMaxTables)) << levels;
        // The same limit must hold when the markup is loaded as a whole page and not appended.
        own.Load(line);
        EXPECT_EQ(tableDepth(own.Body(), tableDepth), std::min(levels, html::kMaxTables)) << levels;
    }
}

TEST(Dom, ElementsKeepDistinctSerials)
{
    Document d;
    d.Load("<p id=a>1</p><p id=b>2</p>");
    auto* a = d.GetElementById("a");
    auto* b = d.GetElementById("b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->serial, b->serial);
    // A serial leads back to the very same node, not to a copy.
    EXPECT_EQ(d.FindBySerial(b->serial), b);
    d.InsertBeforeEnd(d.Body(), "<p id=c>3</p>");
    auto* c = d.GetElementById("c");
    ASSERT_NE(c, nullptr);
    // Nodes added later get higher serials, and b is still valid after the insertion.
    EXPECT_GT(c->serial, b->serial);
    std::string s;
    // With true as the last argument the serial is written into the tag as data-qn, next to the
    // element's own attributes.
    html::SerializeNode(c, s, true);
    EXPECT_EQ(s, "<p id=\"c\" data-qn=\"" + std::to_string(c->serial) + "\">3</p>");
}

} // namespace
