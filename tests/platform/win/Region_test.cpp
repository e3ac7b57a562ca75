// Regions: combination results, normalisation, queries and RGNDATA.

#include "platform/win/Gdi.h"
#include "platform/win/Region.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace win {
namespace {

// Sums width times height over the region's rectangles. This equals the covered area only if the
// rectangles do not overlap, so a region that stored overlaps would break the sums below. The
// product is widened to 64 bits first, and the handle must be a valid region.
int64_t Area(HRGN h)
{
    int64_t a = 0;
    for (const RECT& r : RegionFromHandle(h)->Rects())
        a += int64_t{RectW(r)} * RectH(r);
    return a;
}

// Owns one region handle and deletes it at the end of the scope, also when an ASSERT returns
// early. Keep a single Rgn per handle, since each destructor calls DeleteObject. The conversion
// operator lets it be passed straight to the GDI calls.
struct Rgn {
    HRGN h;
    explicit Rgn(HRGN x) : h(x) {}
    Rgn(int l, int t, int r, int b) : h(CreateRectRgn(l, t, r, b)) {}
    ~Rgn() { DeleteObject(h); }
    operator HRGN() const { return h; }
};

TEST(GdiRegion, CombineModesAndTypes)
{
    // Expected return type, bounding box and area for each mode. Both squares cover 16 and share
    // 4, so OR gives 16 + 16 - 4 = 28, XOR 28 - 4 = 24 and DIFF 16 - 4 = 12. COPY ignores B.
    struct Case {
        int mode;
        int type;
        RECT box;
        int64_t area;
    };
    // A = [0,4)x[0,4), B = [2,6)x[2,6): overlap 2x2.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {2, 2, 4, 4}, 4},
        {RGN_OR, COMPLEXREGION, {0, 0, 6, 6}, 28},
        {RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}, 24},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}, 12},
        {RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}, 16},
    };
    for (const Case& c : cases) {
        // The destination must already exist as a region, so d starts out empty and is
        // overwritten.
        Rgn a(0, 0, 4, 4), b(2, 2, 6, 6), d(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(d, &box), c.type);
        EXPECT_EQ(box, c.box) << c.mode;
        EXPECT_EQ(Area(d), c.area) << c.mode;
    }
    // XOR leaves out exactly the overlap.
    Rgn a(0, 0, 4, 4), b(2, 2, 6, 6), x(0, 0, 0, 0);
    CombineRgn(x, a, b, RGN_XOR);
    EXPECT_TRUE(PtInRegion(x, 1, 1));
    EXPECT_FALSE(PtInRegion(x, 2, 2));
    EXPECT_FALSE(PtInRegion(x, 3, 3));
    EXPECT_TRUE(PtInRegion(x, 5, 5));
    // A ends before y = 4, so this point belongs to B alone and stays in the XOR.
    EXPECT_TRUE(PtInRegion(x, 3, 4));

    // The destination may be a source; disjoint AND is empty; bad mode fails.
    Rgn e(10, 10, 12, 12);
    // This leaves a empty. The two calls after it fail on the mode and on the invalid handle
    // 0xBAD.
    EXPECT_EQ(CombineRgn(a, a, e, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(a, a, e, 99), ERROR);
    EXPECT_EQ(CombineRgn(a, 0xBAD, e, RGN_OR), ERROR);
}

TEST(GdiRegion, AreaIsConservedAcrossCombinations)
{
    // Overlapping rectangles in every arrangement, inverted ones included.
    const RECT as[] = {{0, 0, 5, 5}, {5, 5, 0, 0}, {1, 1, 9, 3}, {-3, 2, 4, 7}};
    const RECT bs[] = {{3, 3, 8, 8}, {0, 0, 5, 5}, {2, -1, 4, 10}, {6, 6, 7, 7}};
    for (const RECT& ra : as)
        for (const RECT& rb : bs) {
            Rgn a(CreateRectRgnIndirect(&ra)), b(CreateRectRgnIndirect(&rb));
            Rgn o(0, 0, 0, 0), n(0, 0, 0, 0), x(0, 0, 0, 0), d1(0, 0, 0, 0), d2(0, 0, 0, 0);
            CombineRgn(o, a, b, RGN_OR);
            CombineRgn(n, a, b, RGN_AND);
            CombineRgn(x, a, b, RGN_XOR);
            CombineRgn(d1, a, b, RGN_DIFF);
            CombineRgn(d2, b, a, RGN_DIFF);
            // These identities hold for any two sets, so no expected areas need listing. For the
            // first pair, 25 + 25 = 46 + 4, XOR is 46 - 4 = 42, the two differences are 21 each,
            // and 21 + 4 = 25.
            EXPECT_EQ(Area(a) + Area(b), Area(o) + Area(n));
            EXPECT_EQ(Area(x), Area(o) - Area(n));
            EXPECT_EQ(Area(d1) + Area(d2), Area(x));
            EXPECT_EQ(Area(d1) + Area(n), Area(a));
        }
}

TEST(GdiRegion, InvertedRectanglesAreNormalised)
{
    // Both pairs of edges are swapped in a, yet it must equal the ordered b.
    Rgn a(4, 5, 1, 2), b(1, 2, 4, 5);
    EXPECT_TRUE(EqualRgn(a, b));
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{1, 2, 4, 5}));
    EXPECT_TRUE(SetRectRgn(a, 9, 9, 7, 8));
    GetRgnBox(a, &box);
    EXPECT_EQ(box, (RECT{7, 8, 9, 9}));
    // Empty rectangles give the empty region; all empty regions are equal.
    Rgn e1(3, 3, 3, 9), e2(0, 0, 0, 0);
    EXPECT_EQ(GetRgnBox(e1, &box), NULLREGION);
    EXPECT_EQ(box, (RECT{}));
    EXPECT_TRUE(EqualRgn(e1, e2));
    // Extreme coordinates neither wrap nor crash.
    Rgn huge(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    EXPECT_TRUE(PtInRegion(huge, 0, 0));
    // The right edge is exclusive, so INT32_MAX - 1 is the last column inside.
    EXPECT_TRUE(PtInRegion(huge, INT32_MAX - 1, INT32_MIN));
}

TEST(GdiRegion, QueriesUseExclusiveRightAndBottom)
{
    Rgn r(1, 1, 3, 3);
    EXPECT_TRUE(PtInRegion(r, 1, 1));
    EXPECT_TRUE(PtInRegion(r, 2, 2));
    EXPECT_FALSE(PtInRegion(r, 3, 2));
    EXPECT_FALSE(PtInRegion(r, 2, 3));
    // The first rectangle starts at x = 3, where r ends, so they share no pixel. The empty one
    // lies within r but covers nothing, so it does not count as a hit.
    RECT touching{3, 1, 5, 3}, overlapping{2, 2, 9, 9}, inverted{9, 9, 2, 2}, empty{2, 2, 2, 2};
    EXPECT_FALSE(RectInRegion(r, &touching));
    EXPECT_TRUE(RectInRegion(r, &overlapping));
    EXPECT_TRUE(RectInRegion(r, &inverted));
    EXPECT_FALSE(RectInRegion(r, &empty));
    // The region moves to [0,2)x[3,5), which puts (0, 3) inside and (2, 3) just past the right
    // edge.
    EXPECT_EQ(OffsetRgn(r, -1, 2), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 0, 3));
    EXPECT_FALSE(PtInRegion(r, 2, 3));
    EXPECT_FALSE(PtInRegion(0xBAD, 0, 0));
    EXPECT_EQ(OffsetRgn(0xBAD, 1, 1), ERROR);
}

TEST(GdiRegion, RegionDataRoundTripAndChecks)
{
    Rgn a(0, 0, 4, 2), b(2, 1, 6, 3), u(0, 0, 0, 0);
    CombineRgn(u, a, b, RGN_OR);
    // A null buffer asks for the size: a 32-byte header plus 16 bytes per rectangle. The union
    // splits into rows y = 0 with x 0 to 4, y = 1 with x 0 to 6, and y = 2 with x 2 to 6.
    DWORD need = GetRegionData(u, 0, nullptr);
    ASSERT_EQ(need, 32u + 3 * 16u); // three bands
    std::vector<unsigned char> buf(need);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    // A buffer one byte short yields 0, not a partial copy.
    EXPECT_EQ(GetRegionData(u, need - 1, data), 0u);
    ASSERT_EQ(GetRegionData(u, need, data), need);
    RGNDATAHEADER h;
    std::memcpy(&h, buf.data(), sizeof h);
    EXPECT_EQ(h.dwSize, 32u);
    EXPECT_EQ(h.iType, RDH_RECTANGLES);
    EXPECT_EQ(h.nCount, 3u);
    EXPECT_EQ(h.rcBound, (RECT{0, 0, 6, 3}));
    RECT first;
    std::memcpy(&first, buf.data() + 32, sizeof first);
    EXPECT_EQ(first, (RECT{0, 0, 4, 1}));

    Rgn back(ExtCreateRegion(nullptr, need, data));
    ASSERT_NE(back.h, 0u);
    EXPECT_TRUE(EqualRgn(back, u));

    // Overlapping, unordered and inverted rectangles are accepted.
    struct {
        RGNDATAHEADER h;
        RECT r[3];
    } raw{};
    raw.h.nCount = 3;
    raw.r[0] = RECT{5, 5, 2, 2};
    raw.r[1] = RECT{0, 0, 3, 3};
    raw.r[2] = RECT{1, 1, 2, 2};
    Rgn mixed(ExtCreateRegion(nullptr, sizeof raw, reinterpret_cast<const RGNDATA*>(&raw)));
    ASSERT_NE(mixed.h, 0u);
    // The inverted rectangle becomes [2,5)x[2,5) and shares one pixel with [0,3)x[0,3). The third
    // lies wholly inside the second and adds nothing, so the area is 17.
    EXPECT_EQ(Area(mixed), 9 + 9 - 1);

    // Bad headers and short buffers are refused.
    auto bad = raw;
    // Four rectangles need 32 + 64 = 96 bytes, but only 80 are passed.
    bad.h.nCount = 4;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, reinterpret_cast<const RGNDATA*>(&bad)), 0u);
    bad = raw;
    // Computed in 32 bits, 32 + 16 * 0xFFFFFFFF wraps round to 16, which would seem to fit in the
    // 80 bytes given.
    bad.h.nCount = 0xFFFFFFFFu;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, reinterpret_cast<const RGNDATA*>(&bad)), 0u);
    bad = raw;
    bad.h.dwSize = 40;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, reinterpret_cast<const RGNDATA*>(&bad)), 0u);
    bad = raw;
    bad.h.iType = 2;
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof bad, reinterpret_cast<const RGNDATA*>(&bad)), 0u);
    // 31 bytes is one less than the header itself.
    EXPECT_EQ(ExtCreateRegion(nullptr, 31, reinterpret_cast<const RGNDATA*>(&raw)), 0u);
    int xform = 0;
    // The data is the block accepted earlier, so the non-null transform alone causes the refusal.
    EXPECT_EQ(ExtCreateRegion(&xform, sizeof raw, reinterpret_cast<const RGNDATA*>(&raw)), 0u);
}

} // namespace
} // namespace win
