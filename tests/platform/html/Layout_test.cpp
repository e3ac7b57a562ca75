// Painting through the container onto a bitmap, with the fixed-metric test
// font: a one-byte character of a 20-pixel font is a 10 x 20 cell holding a
// box inset by one pixel.
#include "platform/html/HtmlLayout.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"

#include <litehtml/el_td.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace win;

namespace {

struct Canvas {
    Canvas(int w, int h)
    {
        bmp = CreateDIBSection32(w, h, &bits);
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, bmp);
        width = w;
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
    HBITMAP bmp = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    uint32_t* bits = nullptr;
    int width = 0;
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kMagenta = 0xFF00FF;

struct LayoutFixture : ::testing::Test {
    html::ImageStore images;
    html::Container container{images};
    html::Layout layout{container};
    html::Document doc;
    testutil::TempDir dir;

    void SetUp() override { container.baseUrl = dir.Path(); }

    void WritePng(const std::string& name, int w, int h, uint32_t argb)
    {
        Image img(w, h, argb);
        ASSERT_TRUE(SavePng(img, dir / name));
    }
};

TEST_F(LayoutFixture, PaintsTextColoursLinksBordersAndPictures)
{
    WritePng("Pic.png", 8, 8, 0xFF000000u | kMagenta);
    doc.Load("<html><head><style>body{margin:0;font-family:QuenloTest;font-size:20px;background-color:#ffff00}"
             "</style></head><body>"
             "<div style=\"background-color:#00ff00;width:50px;height:10px\"></div>"
             "<font color=\"#ff0000\">AB</font><a href=\"room:1\">C</a><img src=\"pic.PNG\">"
             "<div style=\"border-left:4px solid #0000ff;height:6px;width:20px\"></div>"
             "</body></html>");
    layout.Sync(doc, 200);
    Canvas c(200, 60);
    layout.Paint(c.dc, 0, 0, RECT{0, 0, 200, 60});

    EXPECT_EQ(c.At(5, 5), kGreen);
    EXPECT_EQ(c.At(60, 5), kYellow);  // the body's background beside the block
    // "AB" in red from x = 0 on the line below the block; glyph boxes are inset by one.
    EXPECT_EQ(c.At(5, 20), kRed);
    EXPECT_EQ(c.At(0, 20), kYellow);
    EXPECT_EQ(c.At(15, 20), kRed);
    EXPECT_EQ(c.At(25, 20), kBlue);   // the link's default colour
    // The picture sits on the baseline (ascent 16 of 20) right after the link.
    int base = 10 + 16;
    EXPECT_EQ(c.At(34, base - 4), kMagenta);
    EXPECT_NE(c.At(34, base + 1), kMagenta);
    // The bordered block below the line.
    int h = layout.Height();
    EXPECT_EQ(c.At(1, h - 3), kBlue);
    EXPECT_EQ(c.At(10, h - 3), kYellow);
}

TEST_F(LayoutFixture, AppendedLinesStackBelowAndElementsMapBack)
{
    doc.Load("<body style=\"margin:0;font:20px QuenloTest\"><span id=\"first\">A</span><br></body>");
    layout.Sync(doc, 100);
    int h1 = layout.Height();
    EXPECT_EQ(h1, 20);
    for (int i = 0; i < 3; ++i) doc.InsertBeforeEnd(doc.Body(), "<font id=\"l" + std::to_string(i) + "\">BB</font><br>");
    layout.Sync(doc, 100);
    EXPECT_EQ(layout.Height(), 80);
    auto* n = layout.ElementAt(doc, 5, 45);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(doc.GetAttribute(n, "id"), "l1");
    n = layout.ElementAt(doc, 5, 5);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(doc.GetAttribute(n, "id"), "first");

    // Inline content without a break flows on into the next append.
    doc.InsertBeforeEnd(doc.Body(), "C");
    doc.InsertBeforeEnd(doc.Body(), "D<br>");
    layout.Sync(doc, 100);
    EXPECT_EQ(layout.Height(), 100);
    EXPECT_EQ(layout.TextBetween(layout.TextStart(), layout.TextEnd()), "A\r\nBB\r\nBB\r\nBB\r\nCD");

    // Any other change lays the whole body out as one.
    doc.SetInnerHtml(doc.Body(), "X<br>Y");
    layout.Sync(doc, 100);
    EXPECT_EQ(layout.Height(), 40);
}

// The master style sheet (a link's blue, a paragraph's margins) is parsed
// once and shared: a view made after another was gone paints the same page
// to the same pixels through the same sheet.
TEST(MasterStyleSheet, SharedByEveryViewAndPaintsAlike)
{
    const std::string page = "<body style=\"margin:0;font:20px QuenloTest;background-color:#ffff00\">"
                             "<a href=\"room:1\">AB</a><p>C</p><font color=\"#ff0000\">D</font></body>";
    struct View {
        html::ImageStore images;
        html::Container container{images};
        html::Layout layout{container};
        html::Document doc;
        std::vector<uint32_t> Paint(const std::string& APage)
        {
            doc.Load(APage);
            layout.Sync(doc, 100);
            Canvas c(100, 100);
            layout.Paint(c.dc, 0, 0, RECT{0, 0, 100, 100});
            std::vector<uint32_t> px;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    px.push_back(c.At(x, y));
            return px;
        }
    };
    auto first = std::make_unique<View>();
    const litehtml::css* sheet = &first->container.Context().master_css();
    const std::vector<uint32_t> painted = first->Paint(page);
    first.reset();
    View second;
    EXPECT_EQ(&second.container.Context().master_css(), sheet);
    EXPECT_EQ(second.Paint(page), painted);
    EXPECT_EQ(painted[5 * 100 + 5], kBlue);        // the link's colour
    // The paragraph's default margins of one line put its text at 40 and
    // what follows at 80.
    EXPECT_EQ(painted[25 * 100 + 5], kYellow);
    EXPECT_EQ(painted[45 * 100 + 5], 0u);
    EXPECT_EQ(painted[65 * 100 + 5], kYellow);
    EXPECT_EQ(painted[85 * 100 + 5], kRed);
}

TEST_F(LayoutFixture, TextSelectionByPoints)
{
    doc.Load("<body style=\"margin:0;font:20px QuenloTest\">abcd efgh<br>中文</body>");
    layout.Sync(doc, 300);
    auto a = layout.HitText(12, 5);   // between a and b (nearer b's left edge)
    auto b = layout.HitText(68, 5);   // inside "efgh" after "f"
    EXPECT_EQ(layout.TextBetween(a, b), "bcd ef");
    EXPECT_EQ(layout.TextBetween(b, a), "bcd ef");
    auto c = layout.HitText(25, 30);  // after the first Chinese character (20 px wide)
    EXPECT_EQ(win::Utf8ToAnsi(layout.TextBetween(b, c)), "gh\r\n中");
    Canvas cv(300, 40);
    layout.Paint(cv.dc, 0, 0, RECT{0, 0, 300, 40});
    uint32_t before = cv.At(15, 10);
    layout.PaintSelection(cv.dc, a, b, 0, 0);
    EXPECT_EQ(cv.At(15, 10), (~before) & 0xFFFFFF);
    EXPECT_EQ(cv.At(5, 10), 0u); // 'a' untouched: black glyph
}

TEST_F(LayoutFixture, HostilePagesStayBounded)
{
    // A device as a picture, a picture stretched to a billion pixels, a cell
    // spanning a million columns: each must finish at once and paint sanely.
    WritePng("p.png", 2, 2, 0xFF000000u | kRed);
    doc.Load("<body style=\"margin:0\"><img src=\"/dev/zero\"><img src=\"p.png\" width=\"999999999\" height=\"30\">"
             "<table><tr><td colspan=\"1000000\" rowspan=\"1000000\">x</td></tr></table>"
             "<div style=\"height:20px;background:url(p.png) repeat 1000000000px 0\"></div></body>");
    layout.Sync(doc, 200);
    Canvas c(200, 100);
    layout.Paint(c.dc, 0, 0, RECT{0, 0, 200, 100});
    // The stretched picture fills the width of its line; the far-off tiles still line up.
    EXPECT_EQ(c.At(199, 30), kRed);
    EXPECT_EQ(c.At(100, layout.Height() - 5), kRed);
    const auto* dev = images.Find("/dev/zero");
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->state, html::ImageStore::Entry::State::Failed);
}

TEST_F(LayoutFixture, LengthsInPointsAreHeldInRange)
{
    struct Case {
        int pt, px;
    };
    const std::vector<Case> cases = {
        {0, 0}, {72, 96}, {-72, -96}, {9, 12}, {99999999, html::kMaxLengthPx}, {-99999999, -html::kMaxLengthPx},
        {INT32_MAX, html::kMaxLengthPx}, {INT32_MIN, -html::kMaxLengthPx},
    };
    for (const auto& c : cases) EXPECT_EQ(container.pt_to_px(c.pt), c.px) << c.pt;

    // A page's huge length lays out as the held length, not a wrapped one.
    doc.Load("<body style=\"margin:0\"><div style=\"height:99999999pt\"></div></body>");
    layout.Sync(doc, 200);
    EXPECT_EQ(layout.Height(), html::kMaxLengthPx);
}

} // namespace

namespace {

// A container that counts how often a table cell is laid out.
struct CountingContainer : html::Container {
    using html::Container::Container;
    struct Cell : litehtml::el_td {
        Cell(const std::shared_ptr<litehtml::document>& d, long& n) : litehtml::el_td(d), count(n) {}
        int render(int x, int y, int maxWidth, bool secondPass) override
        {
            ++count;
            return litehtml::el_td::render(x, y, maxWidth, secondPass);
        }
        long& count;
    };
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map& attrs,
                                                      const std::shared_ptr<litehtml::document>& d) override
    {
        if (tag && std::string_view(tag) == "td") return std::make_shared<Cell>(d, cellLayouts);
        return html::Container::create_element(tag, attrs, d);
    }
    long cellLayouts = 0;
};

std::string NestedTables(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "<table><tr><td>";
    s += "x";
    for (int i = 0; i < n; ++i) s += "</td></tr></table>";
    return s;
}

} // namespace

// Each level of nested tables lays the cells inside out about 2.6 times
// over (3, 11, 32, 87, ... 196416 layouts of cells for 1 to 12 levels): a
// member's line of tables nested a few dozen deep would freeze every view
// showing it. Others' tables keep a few levels, a page's a few more, so the
// count stops there.
TEST(OthersTables, CellLayoutsStayFewHoweverDeepTheyNest)
{
    html::ImageStore images;
    auto cellLayouts = [&](int levels, html::Markup from) {
        CountingContainer container(images);
        html::Layout layout(container);
        html::Document doc;
        doc.Load("<html><body></body></html>");
        layout.Sync(doc, 300);
        doc.InsertBeforeEnd(doc.Body(), NestedTables(levels), from);
        layout.Sync(doc, 300);
        EXPECT_EQ(doc.InnerText(doc.Body()), "x");
        return container.cellLayouts;
    };
    const long capped = cellLayouts(html::kMaxOutsideTables, html::Markup::Outside);
    EXPECT_EQ(capped, cellLayouts(html::kMaxOutsideTables, html::Markup::Own)) << "the levels kept lay out as before";
    for (int levels : {html::kMaxOutsideTables + 1, 8, 12}) EXPECT_EQ(cellLayouts(levels, html::Markup::Outside), capped) << levels;
    // A page's own tables keep more levels, and stop there too.
    const long page = cellLayouts(html::kMaxTables, html::Markup::Own);
    EXPECT_GT(page, capped * 50);
    EXPECT_EQ(cellLayouts(html::kMaxTables + 12, html::Markup::Own), page);
}
