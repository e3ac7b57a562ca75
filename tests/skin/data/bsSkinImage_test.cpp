/*
 * Checks the routines that build skin bitmaps, layered pictures and window regions, mostly by
 * following where each pixel came from. MakeCoded fills a picture with pixels that encode their
 * own coordinates, the routine under test copies them about, and Decode turns a result pixel back
 * into its source position. For strips, frames and areas a list of Piece rectangles goes through
 * Model, which works out the expected origins on its own, and ExpectOrigins compares both. Region
 * tests use small black and white masks instead. In the drawing tests a result pixel of 0 counts
 * as not drawn.
 */
#include "skin/data/bsSkinImage.h"

#include "support/SkinPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace win;
using skintest::Code;
using skintest::Decode;
using skintest::MakeCoded;
using skintest::Origin;

// ---- an independent model of where each destination pixel comes from ----

// The layer's nearest-pixel sampling: destination i of n takes source
// left + ((2 i + 1) * len) / (2 n).
int Sample(int left, int len, int i, int n) { return n == len ? left + i : left + ((2 * i + 1) * len) / (2 * n); }

// The tiled modes repeat the source along the named axis only; the other axis still goes through
// Sample, which is 1:1 when both lengths agree.
enum class Mode { Stretch, TileX, TileY, TileXY };

// Both rectangles exclude their right and bottom edges. src is in coordinates of the whole
// picture, not of the skin element inside it.
struct Piece {
    RECT dst, src;
    Mode mode;
};

// Expected source coordinates of every destination pixel, later pieces
// over earlier ones; (-1, -1) where nothing is drawn.
std::vector<Origin> Model(int w, int h, const std::vector<Piece>& pieces)
{
    std::vector<Origin> out(static_cast<size_t>(w) * h);
    for (const Piece& p : pieces) {
        const int sw = p.src.right - p.src.left, sh = p.src.bottom - p.src.top;
        const int dw = p.dst.right - p.dst.left, dh = p.dst.bottom - p.dst.top;
        // Empty pieces draw nothing. Skipping them here also keeps a zero sw or sh out of the
        // remainders below.
        if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
        // Only the loop is clipped to the destination. i and j still count from the piece's own
        // corner, so clipping never shifts the pattern.
        for (int y = std::max(0, p.dst.top); y < std::min(h, p.dst.bottom); ++y)
            for (int x = std::max(0, p.dst.left); x < std::min(w, p.dst.right); ++x) {
                const int i = x - p.dst.left, j = y - p.dst.top;
                const bool tx = p.mode == Mode::TileX || p.mode == Mode::TileXY;
                const bool ty = p.mode == Mode::TileY || p.mode == Mode::TileXY;
                // With a 13-pixel source starting at 8, offset 42 tiles to 8 + 42 % 13 = 11.
                const int sx = tx ? p.src.left + i % sw : Sample(p.src.left, sw, i, dw);
                const int sy = ty ? p.src.top + j % sh : Sample(p.src.top, sh, j, dh);
                out[static_cast<size_t>(y) * w + x] = Origin{sx, sy, 0};
            }
    }
    return out;
}

// Compares a whole bitmap with a model. The size checks come first because the pixel loop relies
// on them; a failed ASSERT leaves this helper only, and the calling test goes on.
void ExpectOrigins(const TbsBitmap& dest, int w, int h, const std::vector<Origin>& expect, const char* what)
{
    ASSERT_EQ(dest.Width(), w) << what;
    ASSERT_EQ(dest.Height(), h) << what;
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Origin e = expect[static_cast<size_t>(y) * w + x];
            const TbsColor p = *dest.GetPixelPtr(x, y);
            const Origin got = p == 0 ? Origin{} : Decode(p);
            // bad goes up only on a mismatch, thanks to the short circuit. The first five are
            // reported one by one, while the final check gives the full count.
            if (!(got == e) && bad++ < 5)
                ADD_FAILURE() << what << " at " << x << "," << y << ": from " << got.x << "," << got.y << " expected "
                              << e.x << "," << e.y;
        }
    EXPECT_EQ(bad, 0) << what;
}

TEST(BuildHStripImage, EndsAndTiledMiddle)
{
    TbsBitmap src, dest;
    MakeCoded(src, 40, 10);
    // The element is 20 x 3 and lies away from the picture's corner, so a routine that ignored the
    // offset would show wrong origins.
    const RECT sr{5, 2, 25, 5};
    // Ends of 3 and 4 leave a middle of 20 - 3 - 4 = 13 source columns, 8 to 20. With 0 passed as
    // the height, the result is as high as the element, 3.
    BuildHStripImage(3, 4, dest, src, sr, 50, 0, false);
    // Copies of the 13-pixel middle at 3, 16 and 29; the one at 42 cut to 4.
    ExpectOrigins(dest, 50, 3,
                  Model(50, 3,
                        {{RECT{0, 0, 3, 3}, RECT{5, 2, 8, 5}, Mode::Stretch},
                         {RECT{46, 0, 50, 3}, RECT{21, 2, 25, 5}, Mode::Stretch},
                         {RECT{3, 0, 46, 3}, RECT{8, 2, 21, 5}, Mode::TileX}}),
                  "tiled");
    // Column 42 is offset 39 in the middle, and 39 % 13 = 0, so a new copy starts there at source
    // column 8.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(42, 0)).x, 8);
    EXPECT_EQ(Decode(*dest.GetPixelPtr(45, 0)).x, 11);

    BuildHStripImage(3, 4, dest, src, sr, 50, 0, true);
    ExpectOrigins(dest, 50, 3,
                  Model(50, 3,
                        {{RECT{0, 0, 3, 3}, RECT{5, 2, 8, 5}, Mode::Stretch},
                         {RECT{46, 0, 50, 3}, RECT{21, 2, 25, 5}, Mode::Stretch},
                         {RECT{3, 0, 46, 3}, RECT{8, 2, 21, 5}, Mode::Stretch}}),
                  "stretched");

    TbsBitmap open;
    // The right end is not drawn, but its width of 4 still counts: source columns 21 to 24 stay
    // out of the tiled middle. The middle covers 27 columns, two copies of 13 and one column more.
    BuildHStripImageOpenRight(3, 4, open, src, sr, 30, 0, false);
    ExpectOrigins(open, 30, 3,
                  Model(30, 3,
                        {{RECT{0, 0, 3, 3}, RECT{5, 2, 8, 5}, Mode::Stretch},
                         {RECT{3, 0, 30, 3}, RECT{8, 2, 21, 5}, Mode::TileX}}),
                  "open right");
}

TEST(BuildVStripImage, EndsAndMiddle)
{
    TbsBitmap src, dest;
    MakeCoded(src, 10, 40);
    const RECT sr{1, 3, 4, 13};
    // The same layout turned upright. The middle is 10 - 2 - 3 = 5 source rows repeated over 12,
    // so two full copies and two rows. The width of 0 yields the element's own 3.
    BuildVStripImage(2, 3, dest, src, sr, 0, 17, false);
    ExpectOrigins(dest, 3, 17,
                  Model(3, 17,
                        {{RECT{0, 0, 3, 2}, RECT{1, 3, 4, 5}, Mode::Stretch},
                         {RECT{0, 14, 3, 17}, RECT{1, 10, 4, 13}, Mode::Stretch},
                         {RECT{0, 2, 3, 14}, RECT{1, 5, 4, 10}, Mode::TileY}}),
                  "tiled");
    // No middle: nothing between the ends.
    TbsBitmap ends;
    // Ends of 5 and 5 use up all 10 source rows. Row 8 lies in the gap between them, rows 5 to 11,
    // and must stay 0.
    BuildVStripImage(5, 5, ends, src, sr, 0, 17, false);
    EXPECT_EQ(*ends.GetPixelPtr(1, 8), 0u);
}

// A 30 x 20 frame element at (2, 3) of a coded picture.
struct FrameFixture {
    TbsBitmap src;
    RECT skin{2, 3, 32, 23};
    // Relative to the element, not the picture. The client starts at (4, 3), before the corner
    // point (6, 4), so the corners are L-shaped rather than plain rectangles.
    TbsFramePoints p{POINT{6, 4}, POINT{24, 4}, POINT{6, 15}, POINT{24, 15}, RECT{4, 3, 26, 17}};
    FrameFixture() { MakeCoded(src, 40, 30); }

    // The new points at a new size, corner distances kept.
    TbsFramePoints At(int w, int h) const
    {
        // Growth is added to the right and bottom coordinates only. At 71 x 45 it is 41 and 25,
        // which moves RightTop to (65, 4) and the client's corner to (67, 42).
        const int dx = w - 30, dy = h - 20;
        return TbsFramePoints{POINT{6, 4}, POINT{24 + dx, 4}, POINT{6, 15 + dy}, POINT{24 + dx, 15 + dy},
                              RECT{4, 3, 26 + dx, 17 + dy}};
    }

    // Turns element coordinates into picture coordinates by adding the element's corner (2, 3).
    RECT S(int l, int t, int r, int b) const { return RECT{l + 2, t + 3, r + 2, b + 3}; }

    // Lists what a frame of w x h should consist of: four sides that follow their stretch flags,
    // then each corner as two rectangles, because the client cuts into it. Corners keep their
    // size, so Stretch copies them 1:1. The client comes last and can be left out by a test that
    // models it differently.
    std::vector<Piece> Pieces(const TbsFramePoints& n, int w, int h, const TbsFrameStretch& st, bool client) const
    {
        auto side = [](bool stretch, Mode tile) { return stretch ? Mode::Stretch : tile; };
        std::vector<Piece> v = {
            {RECT{n.LeftTop.x, 0, n.RightTop.x, n.Client.top}, S(6, 0, 24, 3), side(st.Top, Mode::TileX)},
            {RECT{n.LeftBottom.x, n.Client.bottom, n.RightBottom.x, h}, S(6, 17, 24, 20), side(st.Bottom, Mode::TileX)},
            {RECT{0, n.LeftTop.y, n.Client.left, n.LeftBottom.y}, S(0, 4, 4, 15), side(st.Left, Mode::TileY)},
            {RECT{n.Client.right, n.RightTop.y, w, n.RightBottom.y}, S(26, 4, 30, 15), side(st.Right, Mode::TileY)},
            {RECT{0, 0, 6, n.Client.top}, S(0, 0, 6, 3), Mode::Stretch},
            {RECT{0, n.Client.top, 4, 4}, S(0, 3, 4, 4), Mode::Stretch},
            {RECT{n.RightTop.x, 0, w, n.Client.top}, S(24, 0, 30, 3), Mode::Stretch},
            {RECT{n.Client.right, n.Client.top, w, n.RightTop.y}, S(26, 3, 30, 4), Mode::Stretch},
            {RECT{0, n.LeftBottom.y, 4, h}, S(0, 15, 4, 20), Mode::Stretch},
            {RECT{4, n.Client.bottom, 6, h}, S(4, 17, 6, 20), Mode::Stretch},
            {RECT{n.RightBottom.x, n.Client.bottom, w, h}, S(24, 17, 30, 20), Mode::Stretch},
            {RECT{n.Client.right, n.RightBottom.y, w, n.Client.bottom}, S(26, 15, 30, 17), Mode::Stretch},
        };
        if (client) v.push_back({n.Client, S(4, 3, 26, 17), st.Effect ? Mode::Stretch : Mode::TileXY});
        return v;
    }
};

TEST(BuildFrameImage, SameSizeReproducesTheElement)
{
    FrameFixture f;
    TbsBitmap dest;
    // Equal old and new points make every part as long as its source, so tiling must come down to
    // a plain copy of all 600 pixels.
    BuildFrameImage(f.p, f.p, dest, f.src, f.skin, 30, 20, true, TbsFrameStretch{});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(*dest.GetPixelPtr(x, y), Code(x + 2, y + 3)) << x << "," << y;
}

TEST(BuildFrameImage, SidesTiledOrStretchedByFlag)
{
    FrameFixture f;
    struct Case {
        const char* name;
        TbsFrameStretch st;
    } cases[] = {
        {"all tiled", TbsFrameStretch{}},
        {"all stretched", TbsFrameStretch{true, true, true, true, true, kbsStretchFull}},
        {"top and left stretched", TbsFrameStretch{true, true, false, false, false, kbsStretchFull}},
    };
    for (const auto& c : cases) {
        TbsBitmap dest;
        // A size at which no tiled part fits a whole number of times: the top side is 59 = 3 * 18
        // + 5 wide, the left side 36 = 3 * 11 + 3 high, and the client 63 x 39 from 22 x 14.
        // Cut-off copies are thus covered too.
        const TbsFramePoints n = f.At(71, 45);
        BuildFrameImage(f.p, n, dest, f.src, f.skin, 71, 45, true, c.st);
        ExpectOrigins(dest, 71, 45, Model(71, 45, f.Pieces(n, 71, 45, c.st, true)), c.name);
    }
}

TEST(BuildFrameImage, ClientStripsClippedToClient)
{
    FrameFixture f;
    const TbsFramePoints n = f.At(60, 20);
    TbsBitmap dest;
    BuildFrameImage(f.p, n, dest, f.src, f.skin, 60, 20, true, TbsFrameStretch{false, false, false, false, true, kbsStretchHorz});
    // Client 22 wide in a new client 52 wide: strips at 4, 26, 48, the last one cut at 56.
    std::vector<Piece> pieces = f.Pieces(n, 60, 20, TbsFrameStretch{}, false);
    // The source is cut together with the destination: the strip at 48 has 8 columns left and
    // takes the first 8 source columns, rather than squeezing 22 into 8.
    for (int x = 4; x < 56; x += 22)
        pieces.push_back({RECT{x, 3, std::min(x + 22, 56), 17}, f.S(4, 3, 4 + std::min(22, 56 - x), 17), Mode::Stretch});
    ExpectOrigins(dest, 60, 20, Model(60, 20, pieces), "stHorz");
}

TEST(BuildFrameImage, CoincidingCornersOnlySizeTheDestination)
{
    FrameFixture f;
    TbsFramePoints p = f.p;
    // Only the old points are changed; the new ones stay valid. The bitmap must still get its
    // size, with every pixel left at 0.
    p.RightBottom.x = p.LeftTop.x;
    TbsBitmap dest;
    BuildFrameImage(p, f.At(50, 30), dest, f.src, f.skin, 50, 30, true, TbsFrameStretch{});
    ASSERT_EQ(dest.Width(), 50);
    for (int i = 0; i < 50 * 30; ++i) ASSERT_EQ(dest.Bits()[i], 0u);
}

// A tiling loop that advances by the source length would never finish at length 0, so merely
// returning from these calls is part of what is tested.
TEST(BuildFrameImage, ZeroLengthTiledPartsDrawNothingAndEnd)
{
    FrameFixture f;
    TbsFramePoints p = f.p;
    p.RightTop.x = p.LeftTop.x;      // top side of length 0
    p.LeftBottom.y = p.LeftTop.y;    // left side of length 0
    p.Client = RECT{4, 3, 4, 3};     // empty client
    TbsBitmap dest;
    BuildFrameImage(p, f.At(50, 30), dest, f.src, f.skin, 50, 30, true, TbsFrameStretch{});
    EXPECT_EQ(*dest.GetPixelPtr(10, 1), 0u) << "no top side";
    TbsBitmap area;
    // The source is 0 wide but 5 high. The destination is sized even though nothing can be tiled
    // into it.
    BuildAreaImage(RECT{3, 3, 3, 8}, RECT{0, 0, 10, 10}, area, kbsStretchFull, false, 10, 10, f.skin, f.src);
    EXPECT_EQ(area.Width(), 10);
    TbsBitmap borders[4];
    // No expectation follows, as the call only has to return with the zero-length sides.
    BuildFrameBorders(p, f.At(50, 30), borders[0], borders[1], borders[2], borders[3], f.src, f.skin, 50, 30, false,
                      false, false, false);
}

TEST(BuildFrameImage, OpenRightDropsTheRightColumn)
{
    FrameFixture f;
    const TbsFramePoints n = f.At(50, 20);
    TbsBitmap dest;
    // At column 49 the top side is at offset 43, and 43 % 18 = 7, giving source column 2 + 6 + 7 =
    // 15. The client is at offset 45, and 45 % 22 = 1, giving 7.
    BuildFrameImageOpenRight(f.p, n, dest, f.src, f.skin, 50, 20, true, TbsFrameStretch{});
    // Top side runs to the right edge, repeating its 18-pixel part.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(49, 0)), (Origin{2 + 6 + (49 - 6) % 18, 3, 0}));
    // The client reaches the edge as well.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(49, 10)), (Origin{2 + 4 + (49 - 4) % 22, 3 + 10, 0}));
}

TEST(BuildStretchedFrameImage, EverythingStretched)
{
    FrameFixture f;
    TbsBitmap dest;
    // The size must be set before the call, which takes no width or height of its own.
    dest.SetSize(60, 40);
    // Only the old client is passed; its margins of 4 and 3 pixels stay fixed. The last client
    // column, offset 51 of 52, samples (103 * 22) / 104 = 21, and the last row, 33 of 34, samples
    // (67 * 14) / 68 = 13.
    BuildStretchedFrameImage(dest, f.src, f.skin, true, f.p.Client);
    // Corners keep their pixels: bottom-right corner piece comes 1:1.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(59, 39)), (Origin{31, 22, 0}));
    EXPECT_EQ(Decode(*dest.GetPixelPtr(0, 0)), (Origin{2, 3, 0}));
    // The client 22 x 14 stretched to 52 x 34.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(4 + 51, 3 + 33)), (Origin{2 + 4 + 21, 3 + 3 + 13, 0}));
}

TEST(BuildAreaImage, TilesFromOriginOrStretchesUnclipped)
{
    TbsBitmap src, dest;
    MakeCoded(src, 20, 20);
    const RECT skin{1, 1, 19, 19};
    // The source rectangle is relative to skin, so (2, 2) becomes picture position (3, 3).
    BuildAreaImage(RECT{2, 2, 6, 5}, RECT{7, 7, 17, 14}, dest, kbsStretchFull, false, 20, 20, skin, src);
    // Tiled from (0, 0) over the rectangle's size, not its position.
    ExpectOrigins(dest, 20, 20, Model(20, 20, {{RECT{0, 0, 10, 7}, RECT{3, 3, 7, 6}, Mode::TileXY}}), "tiled");

    // Unlike the tiled call, this one keeps the rectangle's position. Pixel (14, 8) is column 3 of
    // the strip at 11, so source column 6; its row is 6 of 7 taken from 3 rows, (13 * 3) / 14 = 2,
    // so source row 5.
    BuildAreaImage(RECT{2, 2, 6, 5}, RECT{3, 2, 13, 9}, dest, kbsStretchHorz, true, 20, 20, skin, src);
    // Strips 4 wide at 3, 7, 11: the last one runs past the rectangle to 15.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(14, 8)), (Origin{6, 5, 0}));
    EXPECT_EQ(*dest.GetPixelPtr(15, 8), 0u);
}

TEST(GetRgnDataFromMask, RunsOfBlackRowByRow)
{
    TbsBitmap mask;
    mask.SetSize(3, 2);
    *mask.GetPixelPtr(1, 0) = 0xFFFFFFFF;
    std::vector<uint8_t> data;
    // Black runs become rectangles, one row high and not merged between rows: two in row 0, one in
    // row 1. The size is a 32-byte header plus 3 * 16 bytes.
    ASSERT_EQ(GetRgnDataFromMask(mask, 0, 0, data), 80u);
    // The fields of a RGNDATAHEADER: its size, the rectangle type, the count, a region size of 0,
    // and the bounds.
    const uint32_t header[8] = {32, 1, 3, 0, 0, 0, 3, 2};
    EXPECT_EQ(std::memcmp(data.data(), header, 32), 0);
    const int32_t rects[12] = {0, 0, 1, 1, 2, 0, 3, 1, 0, 1, 3, 2};
    EXPECT_EQ(std::memcmp(data.data() + 32, rects, 48), 0);

    // The offset moves the rectangles and the bounds, which sit at byte 16 of the header.
    GetRgnDataFromMask(mask, 10, 20, data);
    const int32_t moved[4] = {10, 20, 11, 21};
    EXPECT_EQ(std::memcmp(data.data() + 32, moved, 16), 0);
    const int32_t bound[4] = {10, 20, 13, 22};
    EXPECT_EQ(std::memcmp(data.data() + 16, bound, 16), 0);

    TbsBitmap empty;
    // Filled beforehand to show that an empty mask returns 0 and leaves the vector's length alone.
    data.assign(3, 7);
    EXPECT_EQ(GetRgnDataFromMask(empty, 0, 0, data), 0u);
    EXPECT_EQ(data.size(), 3u);
}

TEST(GetRgnDataFromMask, ManyRunsHaveNoLimit)
{
    TbsBitmap mask;
    mask.SetSize(400, 60); // every other pixel white: 200 runs a row, 12000 in all
    // The white here has a zero top byte, while other masks use 0xFFFFFFFF; both end a run.
    for (int y = 0; y < 60; ++y)
        for (int x = 1; x < 400; x += 2) *mask.GetPixelPtr(x, y) = 0xFFFFFF;
    HRGN rgn = 0;
    CreateRegionFromMask(rgn, mask);
    ASSERT_NE(rgn, 0u);
    EXPECT_TRUE(PtInRegion(rgn, 398, 59));
    EXPECT_FALSE(PtInRegion(rgn, 399, 59));
    DeleteObject(rgn);
}

// A 10 x 10 mask: a black frame 2 pixels wide around a white middle.
struct MaskFixture {
    TbsBitmap mask;
    MaskFixture(int top = 2)
    {
        mask.SetSize(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // With top = 0 the black border is open at the top, leaving only the left, right
                // and bottom bands.
                const bool frame = x < 2 || x >= 8 || y < top || y >= 8;
                *mask.GetPixelPtr(x, y) = frame ? 0xFF000000 : 0xFFFFFFFF;
            }
    }
};

TEST(BuildFrameRegion, UnionOfClientAndBorders)
{
    MaskFixture m(0);
    const TbsFramePoints p{POINT{3, 3}, POINT{7, 3}, POINT{3, 7}, POINT{7, 7}, RECT{2, 0, 8, 8}};
    const TbsFramePoints n{POINT{3, 3}, POINT{17, 3}, POINT{3, 17}, POINT{17, 17}, RECT{2, 0, 18, 18}};
    HRGN rgn = 0;
    // The client joins the region as a rectangle although the mask is white there. It spans
    // columns 2 to 17 and rows 0 to 17, and the borders supply the remaining bands of 2 pixels.
    BuildFrameRegion(rgn, p, n, m.mask, 20, 20);
    ASSERT_NE(rgn, 0u);
    // Client, left, right and bottom: everything of 20 x 20 is inside.
    HRGN full = CreateRectRgn(0, 0, 20, 20);
    EXPECT_TRUE(EqualRgn(rgn, full));
    DeleteObject(full);
    DeleteObject(rgn);

    // Empty new client: the borders alone.
    MaskFixture framed;
    const TbsFramePoints p2{POINT{3, 3}, POINT{7, 3}, POINT{3, 7}, POINT{7, 7}, RECT{2, 2, 8, 8}};
    // The client has zero width, so the middle must stay out while the border corners remain in.
    const TbsFramePoints n2{POINT{3, 3}, POINT{17, 3}, POINT{3, 17}, POINT{17, 17}, RECT{2, 2, 2, 18}};
    BuildFrameRegion(rgn, p2, n2, framed.mask, 20, 20);
    ASSERT_NE(rgn, 0u);
    EXPECT_TRUE(PtInRegion(rgn, 0, 0));
    EXPECT_TRUE(PtInRegion(rgn, 19, 19));
    EXPECT_FALSE(PtInRegion(rgn, 10, 10)) << "no client";
    DeleteObject(rgn);

    // New points out of order: no region.
    TbsFramePoints bad = n2;
    bad.RightTop.x = 1;
    BuildFrameRegion(rgn, p2, bad, framed.mask, 20, 20);
    // rgn still held the handle deleted above, so a 0 shows that the call itself resets it.
    EXPECT_EQ(rgn, 0u);
}

TEST(DrawGlyphStripFrame, OneCellWithItsBottomLeftColourTransparent)
{
    TbsBitmap strip, dest;
    MakeCoded(strip, 40, 5);
    *strip.GetPixelPtr(12, 1) = *strip.GetPixelPtr(10, 4); // keyed out like the cell's bottom-left pixel
    dest.SetSize(12, 5);
    // Cells are counted from 1: the second of 4 in a 40-pixel strip covers columns 10 to 19, drawn
    // here from x = 1. Strip pixel (12, 1) therefore lands on (3, 1), where it is keyed out.
    DrawGlyphStripFrame(dest.DC(), 1, 0, 2, 4, strip);
    EXPECT_EQ(*dest.GetPixelPtr(0, 0), 0u);
    EXPECT_EQ(Decode(*dest.GetPixelPtr(1, 0)), (Origin{10, 0, 0}));
    EXPECT_EQ(Decode(*dest.GetPixelPtr(10, 3)), (Origin{19, 3, 0}));
    EXPECT_EQ(*dest.GetPixelPtr(3, 1), 0u);
    EXPECT_EQ(*dest.GetPixelPtr(1, 4), 0u);
    // No cell to draw.
    TbsBitmap other;
    other.SetSize(12, 5);
    // In turn: no cells, an index below 1, an index past the count, and so many cells that each
    // would be 40 / 100 = 0 pixels wide.
    for (auto [index, count] : {std::pair{1, 0}, {0, 4}, {5, 4}, {1, 100}}) DrawGlyphStripFrame(other.DC(), 0, 0, index, count, strip);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(other.Bits()[i], 0u);
}

TEST(MakeLayeredBitmap, AlphaFromGreyColoursLimited)
{
    TbsBitmap pic, mask, dest;
    pic.SetSize(2, 1);
    mask.SetSize(2, 1);
    *pic.GetPixelPtr(0, 0) = 0xFFC8E6FA;
    *pic.GetPixelPtr(1, 0) = 0xFF102030;
    *mask.GetPixelPtr(0, 0) = 0xFFC86400; // (200 + 100 + 0) div 3 = 100
    *mask.GetPixelPtr(1, 0) = 0xFFFFFFFF;
    // The mask's grey becomes the alpha, and each colour is capped at it, not scaled: 200, 230 and
    // 250 all become 100, or 0x64, where scaling would turn 200 into about 78. With alpha 255 the
    // colours pass unchanged.
    MakeLayeredBitmap(pic, mask, dest);
    EXPECT_EQ(*dest.GetPixelPtr(0, 0), 0x64646464u);
    EXPECT_EQ(*dest.GetPixelPtr(1, 0), 0xFF102030u);
}

TEST(TbsBitmapDC, ReadsBitmapsOfTheLayer)
{
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(8, 4, &bits);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) bits[y * 8 + x] = Code(x, y);
    TbsBitmap dest;
    {
        // src ends with this block, before the bitmap is deleted and before dest is read, so the
        // result must not depend on it.
        TbsBitmapDC src(bmp);
        BuildHStripImage(2, 2, dest, src, RECT{0, 0, 8, 4}, 12, 4, false);
    }
    EXPECT_EQ(Decode(*dest.GetPixelPtr(11, 3)), (Origin{7, 3, 0}));
    // Column 6 is offset 4 in a middle of 4 source columns, the start of the second copy.
    EXPECT_EQ(Decode(*dest.GetPixelPtr(6, 0)), (Origin{2, 0, 0}));
    DeleteObject(bmp);
}

} // namespace
