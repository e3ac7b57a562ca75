// Lines, rectangles, ellipses, polygons and the shaped regions.

#include "support/GdiFixture.h"

#include <map>
#include <vector>

namespace win {
namespace {

using test::Canvas;

constexpr uint32_t kSentinel = 0xEEEEEEEEu;
// Pixels hold 0x00RRGGBB while RGB() puts red in the low byte, so RGB(255, 0, 0) arrives in the
// bitmap as this value.
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kBlue = 0x000000FFu;

// One character per pixel from a legend; '.' for anything else.
std::string Picture(const Canvas& c, const std::map<uint32_t, char>& legend)
{
    // Rows come top first, each closed by a newline, so an expected string in a test reads like
    // the image itself.
    std::string s;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            auto it = legend.find(c.bits[y * c.w + x]);
            s += it == legend.end() ? '.' : it->second;
        }
        s += '\n';
    }
    return s;
}

// Selects a red one-pixel pen and a blue brush into a DC for the length of a scope. Declare it
// after its Canvas, so that it is destroyed first and the DC is still there for the destructor.
struct Tools {
    HPEN pen;
    HBRUSH brush;
    explicit Tools(HDC dc, int penStyle = PS_SOLID)
        : pen(CreatePen(penStyle, 1, RGB(255, 0, 0))), brush(CreateSolidBrush(RGB(0, 0, 255)))
    {
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        dc_ = dc;
    }
    ~Tools()
    {
        // The stock tools go back in first, because GDI objects should not be deleted while a DC
        // still has them selected.
        SelectObject(dc_, GetStockObject(BLACK_PEN));
        SelectObject(dc_, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(brush);
    }
    HDC dc_;
};

TEST(GdiLines, EndPointExcludedAndPinnedSteps)
{
    struct Case {
        POINT a, b;
        const char* want;
    };
    // Traced for (0,0) to (4,1): i = 0..3 gives 4/8, 6/8, 8/8 and 10/8, so y is 0, 0, 1, 1. Going
    // back, the tie at i = 2 again rounds away from the start, which is why the two directions
    // cover different pixels.
    const Case cases[] = {
        {{0, 0}, {4, 0}, "####.\n.....\n.....\n"},
        {{4, 2}, {4, 0}, ".....\n....#\n....#\n"},
        {{0, 0}, {3, 3}, "#....\n.#...\n..#..\n"},
        {{0, 0}, {4, 1}, "##...\n..##.\n.....\n"},  // y = (2*i*1 + 4) / 8
        {{4, 1}, {0, 0}, ".##..\n...##\n.....\n"},  // the same rule from the other end
        {{0, 2}, {1, 0}, ".....\n.#...\n#....\n"},  // steep: x = (2*i*1 + 2) / 4
        {{2, 1}, {2, 1}, ".....\n.....\n.....\n"},  // zero length: nothing
    };
    for (const Case& c : cases) {
        Canvas cv(5, 3);
        Tools t(cv.dc);
        MoveToEx(cv.dc, c.a.x, c.a.y, nullptr);
        ASSERT_TRUE(LineTo(cv.dc, c.b.x, c.b.y));
        EXPECT_EQ(cv.Mask(kRed), c.want) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        // The position moves to the end point although that pixel stays blank; a following LineTo
        // then paints it as its own start.
        POINT cp;
        GetCurrentPositionEx(cv.dc, &cp);
        EXPECT_EQ(cp, c.b);
    }
}

TEST(GdiLines, PolylineDrawsInnerVerticesOnceAndDotsRunOn)
{
    // On a background of 0, one XOR with red gives plain red and a second gives 0 again, so the
    // mask shows only pixels drawn an odd number of times.
    Canvas c(5, 4, 0);
    Tools t(c.dc);
    SetROP2(c.dc, R2_XORPEN); // a vertex drawn twice would vanish
    const POINT pts[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    ASSERT_TRUE(Polyline(c.dc, pts, 4));
    EXPECT_EQ(c.Mask(kRed), "####.\n...#.\n...#.\n.###.\n");
    // A single point makes no segment, and the call reports failure.
    EXPECT_FALSE(Polyline(c.dc, pts, 1));

    Canvas d(7, 2, 0);
    Tools dot(d.dc, PS_DOT);
    const POINT bend[] = {{0, 0}, {3, 0}, {3, 2}};
    Polyline(d.dc, bend, 3); // pixels in order: (0,0) (1,0) (2,0) (3,0) (3,1) -> on off on off on
    // Had the pattern restarted at the bend, (3,0) would be on; it is off because the dot count
    // runs on from the first segment.
    EXPECT_EQ(d.Mask(kRed), "#.#....\n...#...\n");
}

TEST(GdiLines, MixModesAndAlpha)
{
    // The background has a non-zero top byte so that the effect of a mode on alpha can be seen.
    // Each LineTo below starts where the last one ended and paints exactly one pixel.
    Canvas c(4, 1, 0xFF123456u);
    Tools t(c.dc);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 1, 0);
    EXPECT_EQ(c.At(0, 0), kRed); // COPYPEN writes alpha 0
    SetROP2(c.dc, R2_NOT);
    LineTo(c.dc, 2, 0);
    // R2_NOT flips all 32 bits, alpha included, whereas the XOR below keeps alpha because the
    // pen's top byte is 0.
    EXPECT_EQ(c.At(1, 0), ~0xFF123456u);
    SetROP2(c.dc, R2_XORPEN);
    LineTo(c.dc, 3, 0);
    EXPECT_EQ(c.At(2, 0), 0xFF123456u ^ kRed);
    EXPECT_EQ(c.At(3, 0), 0xFF123456u);
    EXPECT_EQ(GetROP2(c.dc), R2_XORPEN);
    // 0 is no valid mode, so the result is the failure value and not the previous mode.
    EXPECT_EQ(SetROP2(c.dc, 0), 0);
}

TEST(GdiShapes, RectangleOutlineAndInterior)
{
    const std::map<uint32_t, char> legend{{kRed, 'R'}, {kBlue, 'B'}};
    Canvas c(6, 5);
    Tools t(c.dc);
    ASSERT_TRUE(Rectangle(c.dc, 5, 4, 0, 0)); // inverted corners are normalised
    // Right and bottom are exclusive: the corners (0,0) and (5,4) cover columns 0 to 4 and rows 0
    // to 3.
    EXPECT_EQ(Picture(c, legend), "RRRRR.\nRBBBR.\nRBBBR.\nRRRRR.\n......\n");

    c.Fill(kSentinel);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    Rectangle(c.dc, 1, 1, 4, 3);
    // Without a pen the brush takes the whole box, columns 1 to 3 and rows 1 to 2, with no border
    // left free.
    EXPECT_EQ(Picture(c, legend), "......\n.BBB..\n.BBB..\n......\n......\n");

    c.Fill(kSentinel);
    SelectObject(c.dc, t.pen);
    SelectObject(c.dc, GetStockObject(NULL_BRUSH));
    // Two columns are both outline, so a fill would have nothing to cover here.
    Rectangle(c.dc, 0, 0, 2, 3); // no room for an interior
    Rectangle(c.dc, 3, 0, 6, 4);
    EXPECT_EQ(Picture(c, legend), "RR.RRR\nRR.R.R\nRR.R.R\n...RRR\n......\n");
}

TEST(GdiShapes, FillFrameInvertAndFocusRects)
{
    Canvas c(5, 4, 0xFF000000u);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 4, 3};
    ASSERT_TRUE(FrameRect(c.dc, &r, red));
    EXPECT_EQ(c.Mask(kRed), "####.\n#..#.\n####.\n.....\n");
    RECT in{1, 1, 3, 2};
    ASSERT_TRUE(FillRect(c.dc, &in, red));
    EXPECT_EQ(c.Mask(kRed), "####.\n####.\n####.\n.....\n");
    RECT inv{3, 2, 5, 4};
    ASSERT_TRUE(InvertRect(c.dc, &inv));
    // The pixel was red, 0x00FF0000: the low 24 bits flip to 0x00FFFF and the top byte stays 0.
    // The next one starts as 0xFF000000 and keeps its FF.
    EXPECT_EQ(c.At(3, 2), 0x0000FFFFu); // colour bytes inverted, alpha kept
    EXPECT_EQ(c.At(4, 3), 0xFFFFFFFFu);
    // An empty rectangle is a success that paints nothing; a handle that names no brush is a
    // failure.
    RECT empty{2, 2, 2, 4};
    EXPECT_TRUE(FillRect(c.dc, &empty, red));
    EXPECT_FALSE(FillRect(c.dc, &r, 0xBAD));

    Canvas f(5, 4, 0);
    RECT fr{0, 0, 5, 4};
    ASSERT_TRUE(DrawFocusRect(f.dc, &fr));
    // Border pixels are inverted where x + y is even, which leaves row 1 bare: its border pixels
    // have sums 1 and 5. Drawing the same rectangle again inverts them back.
    EXPECT_EQ(f.Mask(0x00FFFFFFu), "#.#.#\n.....\n#...#\n.#.#.\n");
    DrawFocusRect(f.dc, &fr);
    EXPECT_EQ(f.Mask(0u), "#####\n#####\n#####\n#####\n");
    DeleteObject(red);
}

TEST(GdiShapes, EllipsePixelsAndOutline)
{
    const std::map<uint32_t, char> legend{{kRed, 'R'}, {kBlue, 'B'}};
    Canvas c(7, 6);
    Tools t(c.dc);
    ASSERT_TRUE(Ellipse(c.dc, 1, 0, 6, 5));
    EXPECT_EQ(Picture(c, legend), "..RRR..\n.RBBBR.\n.RBBBR.\n.RBBBR.\n..RRR..\n.......\n");
    Canvas wide(7, 3);
    Tools t2(wide.dc);
    Ellipse(wide.dc, 0, 0, 7, 3);
    EXPECT_EQ(Picture(wide, legend), ".RRRRR.\nRBBBBBR\n.RRRRR.\n");
}

// Shapes and the regions of the same parameters cover the same pixels.
TEST(GdiShapes, ShapesMatchTheirRegions)
{
    struct Case {
        int kind; // 0 ellipse, 1 round rect, 2 polygon
        RECT r;
        int w, h;
    };
    // The boxes include a 2 by 1 ellipse, a round rectangle with no corner rounding, and one whose
    // 40 by 40 corners exceed its 9 by 7 box. The polygon ignores r, w and h.
    const Case cases[] = {
        {0, {1, 1, 12, 8}, 0, 0}, {0, {0, 0, 13, 13}, 0, 0}, {0, {2, 3, 4, 4}, 0, 0}, {0, {3, 2, 10, 11}, 0, 0},
        {1, {0, 0, 14, 10}, 6, 4}, {1, {1, 1, 12, 9}, 3, 3}, {1, {0, 0, 8, 8}, 0, 0}, {1, {0, 0, 9, 7}, 40, 40},
        {2, {}, 0, 0},
    };
    const POINT tri[] = {{0, 0}, {11, 2}, {4, 9}, {7, 3}};
    for (const Case& cs : cases) {
        Canvas c(15, 13, 0);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // With no pen, the red pixels are the filled area alone, which is what a region describes.
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, red);
        HRGN rgn = 0;
        if (cs.kind == 0) {
            Ellipse(c.dc, cs.r.left, cs.r.top, cs.r.right, cs.r.bottom);
            rgn = CreateEllipticRgn(cs.r.left, cs.r.top, cs.r.right, cs.r.bottom);
        } else if (cs.kind == 1) {
            RoundRect(c.dc, cs.r.left, cs.r.top, cs.r.right, cs.r.bottom, cs.w, cs.h);
            rgn = CreateRoundRectRgn(cs.r.left, cs.r.top, cs.r.right, cs.r.bottom, cs.w, cs.h);
        } else {
            Polygon(c.dc, tri, 4);
            rgn = CreatePolygonRgn(tri, 4, ALTERNATE);
        }
        ASSERT_NE(rgn, 0u);
        // Counted so that an empty shape compared with an empty region cannot pass.
        int count = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                EXPECT_EQ(c.At(x, y) == kRed, PtInRegion(rgn, x, y) != 0) << cs.kind << " at " << x << "," << y;
                count += c.At(x, y) == kRed;
            }
        EXPECT_GT(count, 0);
        // Symmetric shapes stay symmetric about the centre of their box.
        if (cs.kind != 2) {
            for (int y = cs.r.top; y < cs.r.bottom; ++y)
                for (int x = cs.r.left; x < cs.r.right; ++x) {
                    // The partner is the pixel turned half round the box centre: with left 1 and
                    // right 12, column 1 pairs with 1 + 12 - 1 - 1 = 11.
                    EXPECT_EQ(PtInRegion(rgn, x, y), PtInRegion(rgn, cs.r.left + cs.r.right - 1 - x,
                                                                cs.r.top + cs.r.bottom - 1 - y));
                }
        }
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        DeleteObject(rgn);
    }
}

TEST(GdiShapes, PolygonFillRuleAndOutline)
{
    Canvas c(5, 4);
    {
        Tools t(c.dc);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        const POINT tri[] = {{0, 0}, {4, 0}, {0, 4}};
        ASSERT_TRUE(Polygon(c.dc, tri, 3));
        // This agrees with testing pixel centres: on row 0 the slanted edge passes x = 3.5,
        // exactly the centre of pixel 3, which is left out.
        EXPECT_EQ(c.Mask(kBlue), "###..\n##...\n#....\n.....\n");
        c.Fill(kSentinel);
        SelectObject(c.dc, t.pen);
        Polygon(c.dc, tri, 3);
        // The fill is not widened to meet the pen. On row 1 it ends at x = 1 and the outline is at
        // x = 3, so pixel 2 stays untouched.
        EXPECT_EQ(Picture(c, {{kRed, 'R'}, {kBlue, 'B'}}), "RRRRR\nRB.R.\nR.R..\nRR...\n");
    }
    // A self-overlapping star: the centre is out with ALTERNATE, in with WINDING.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    // A ray to the right from (10,10) crosses two edges running the same way: an even count, but a
    // winding of 2. From (10,3), inside the top tip, it crosses only one.
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN wind = CreatePolygonRgn(star, 5, WINDING);
    EXPECT_FALSE(PtInRegion(alt, 10, 10));
    EXPECT_TRUE(PtInRegion(wind, 10, 10));
    EXPECT_TRUE(PtInRegion(alt, 10, 3));
    DeleteObject(alt);
    DeleteObject(wind);
    EXPECT_EQ(CreatePolygonRgn(star, 1, ALTERNATE), 0u);
    EXPECT_EQ(CreatePolygonRgn(nullptr, 5, ALTERNATE), 0u);
}

TEST(GdiShapes, PixelsAndHugeCoordinates)
{
    Canvas c(3, 3);
    EXPECT_EQ(SetPixel(c.dc, 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    // RGB(1, 2, 3) is 0x00030201 as a colour value; SetPixel swaps the bytes on the way in and
    // GetPixel swaps them back.
    EXPECT_EQ(c.At(1, 1), 0x00010203u);
    EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(c.dc, 3, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc, -1, 0, 0), CLR_INVALID);
    // Nothing here may crash or take long.
    Tools t(c.dc);
    // The width of this box is 2^32 - 1, which does not fit in 32 signed bits, so size arithmetic
    // has to be wider.
    EXPECT_TRUE(Ellipse(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    EXPECT_TRUE(RoundRect(c.dc, -1000000, -5, 1000000, 5, INT32_MAX, 7));
    MoveToEx(c.dc, INT32_MIN, 0, nullptr);
    EXPECT_TRUE(LineTo(c.dc, INT32_MAX, 2));
    RECT huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_TRUE(FillRect(c.dc, &huge, t.brush));
    EXPECT_TRUE(DrawFocusRect(c.dc, &huge));
    // Adding this origin to the coordinates below passes the 32-bit range.
    SetViewportOrgEx(c.dc, INT32_MAX, INT32_MAX, nullptr);
    EXPECT_TRUE(Rectangle(c.dc, INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX));
    // A region 1048576 rows high is refused with 0, although drawing an even larger ellipse
    // succeeds above.
    EXPECT_EQ(CreateEllipticRgn(0, 0, 10, 1 << 20), 0u);
}

} // namespace
} // namespace win
