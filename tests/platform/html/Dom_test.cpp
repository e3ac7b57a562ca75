#include "platform/html/Dom.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(d.GetAttribute(account, "VALUE"), "甲");
    d.SetAttribute(account, "value", "乙&\"");
    EXPECT_EQ(d.GetAttribute(account, "value"), "乙&\"");
    EXPECT_NE(d.OuterHtml(account).find("value=\"乙&amp;&quot;\""), std::string::npos);

    // The "rm" link pattern: drop the id, then innerHTML := innerText.
    auto* action = d.GetElementById("action_5");
    ASSERT_NE(action, nullptr);
    d.RemoveAttribute(action, "id");
    EXPECT_FALSE(d.HasAttribute(action, "id"));
    d.SetInnerHtml(action, d.InnerText(action));
    EXPECT_EQ(d.InnerHtml(action), "同意");
    EXPECT_EQ(d.GetElementById("action_5"), nullptr);

    d.Remove(d.GetElementByName("Account"));
    EXPECT_EQ(d.GetElementByName("Account"), nullptr);
    d.Remove(d.Body()); // the body stays
    EXPECT_NE(d.Body(), nullptr);
    EXPECT_EQ(d.GetElementById("missing"), nullptr);
    EXPECT_EQ(d.GetElementByName(""), nullptr);
}

TEST(Dom, InnerHtmlAndTextOfTheBody)
{
    Document d;
    d.Load("<body>x</body>");
    d.SetInnerHtml(d.Body(), "<font color=\"#ff0000\">红色</font><br>第二行&lt;b&gt;");
    EXPECT_EQ(d.InnerHtml(d.Body()), "<font color=\"#ff0000\">红色</font><br>第二行&lt;b&gt;");
    EXPECT_EQ(d.InnerText(d.Body()), "红色\r\n第二行<b>");

    d.SetInnerText(d.Body(), "a<b>\r\n中");
    EXPECT_EQ(d.InnerHtml(d.Body()), "a&lt;b&gt;<br>中");
    EXPECT_EQ(d.InnerText(d.Body()), "a<b>\r\n中");

    d.Load("<p>one  two\n three</p><p>&nbsp;four</p><table><tr><td>a</td><td>b</td></tr></table>");
    EXPECT_EQ(d.InnerText(d.Body()), "one two three\r\n four\r\na\tb");
    EXPECT_NE(d.InnerHtml(d.Body()).find("&nbsp;four"), std::string::npos);
}

TEST(Dom, AppendsAtTheBodyEndAreTrackedApartFromOtherChanges)
{
    Document d;
    d.Load("<body><p>t</p></body>");
    EXPECT_TRUE(d.TakeChanges().full);
    d.InsertBeforeEnd(d.Body(), "<font>一</font><br>");
    d.InsertBeforeEnd(d.Body(), "二<br>");
    auto c = d.TakeChanges();
    EXPECT_TRUE(c.any);
    EXPECT_FALSE(c.full);
    EXPECT_EQ(c.firstAppended, 1u);
    EXPECT_EQ(d.InnerText(d.Body()), "t\r\n一\r\n二");

    d.InsertBeforeEnd(d.Body(), "");  // nothing parsed: no change
    EXPECT_FALSE(d.TakeChanges().any);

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
    d.SetInnerHtml(tb, "<tr><td>1</td></tr>");
    EXPECT_EQ(d.InnerHtml(tb), "<tr><td>1</td></tr>");
}

TEST(Dom, HostileInputIsTamed)
{
    // Deep enough to keep the parser busy for minutes if it reached it whole.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += (i % 2) ? "<div class=\"x\">" : "<span>";
    deep += "core";
    for (int i = 0; i < 1000; ++i) deep += "</span></div>";
    deep += "<p id=\"after\">tail";
    Document d;
    d.Load(deep);
    // The paragraph still lies ~200,000 levels down: its tag goes, its text stays.
    EXPECT_EQ(d.InnerText(d.Body()), "coretail");
    int maxDepth = 0;
    std::vector<const html::Node*> stack{d.Root()};
    while (!stack.empty()) {
        auto* n = stack.back();
        stack.pop_back();
        maxDepth = std::max(maxDepth, html::DepthOf(n));
        for (auto& c : n->children) stack.push_back(c.get());
    }
    EXPECT_LE(maxDepth, html::kMaxDepth + 1);

    d.Load("<a href='x' <<>><img src=\"" + std::string(100000, 'A') + "\"><b><i></b></i><td>q</tr>");
    EXPECT_NE(d.Body(), nullptr);
    EXPECT_NE(d.Serialize().find("<img src=\"AAAA"), std::string::npos);

    // Tags pages leave open close by themselves and never count as depth.
    std::string cells = "<table>";
    for (int i = 0; i < 600; ++i) cells += "<tr><td id=\"c" + std::to_string(i) + "\"><p>x";
    d.Load(cells + "</table><script>if (a < b) { x = '<div>'; }</script>");
    EXPECT_NE(d.GetElementById("c599"), nullptr);
    EXPECT_EQ(d.GetElementById("c599")->tag, "td");

    // Attribute names that would break the serialisation are refused.
    auto* b = d.Body();
    d.SetAttribute(b, "on\"x", "1");
    EXPECT_EQ(d.OuterHtml(b).find("on\"x"), std::string::npos);
}

TEST(Dom, ElementsKeepDistinctSerials)
{
    Document d;
    d.Load("<p id=a>1</p><p id=b>2</p>");
    auto* a = d.GetElementById("a");
    auto* b = d.GetElementById("b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->serial, b->serial);
    EXPECT_EQ(d.FindBySerial(b->serial), b);
    d.InsertBeforeEnd(d.Body(), "<p id=c>3</p>");
    auto* c = d.GetElementById("c");
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->serial, b->serial);
    std::string s;
    html::SerializeNode(c, s, true);
    EXPECT_EQ(s, "<p id=\"c\" data-qn=\"" + std::to_string(c->serial) + "\">3</p>");
}

} // namespace
