// Bitmaps, device contexts, origins, clipping and saved states.

#include "support/GdiFixture.h"

#include "platform/win/Font.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Text.h"
#include "platform/win/Region.h"

#include <algorithm>

#include <cstring>
#include <vector>

namespace win {
namespace {

using test::Canvas;

// Colours made with RGB are written with alpha 0, so filling or drawing with them cannot produce
// this value. A pixel that still holds it was not touched. A Canvas made without a fill value
// starts out with it.
constexpr uint32_t kSentinel = 0xEEEEEEEEu;
constexpr uint32_t kRedPix = 0x00FF0000u; // RGB(255,0,0) as a pixel, alpha 0

TEST(GdiBitmap, DibSectionIsZeroFilledAndDescribed)
{
    uint32_t* bits = nullptr;
    HBITMAP b = CreateDIBSection32(3, 2, &bits);
    ASSERT_NE(b, 0u);
    ASSERT_NE(bits, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits[i], 0u);
    BITMAP bm;
    // GetObject answers the number of bytes it wrote, so the full structure size means success.
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Rows of 32-bit pixels need no padding: 3 pixels of 4 bytes make 12. That is why row 1 starts
    // at bits + 3 and pixel (2,1) is at 1 * 3 + 2 = 5.
    EXPECT_EQ(bm.bmWidthBytes, 12);
    EXPECT_EQ(bm.bmBits, bits);
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetBitmapScanLine(b, 1), bits + 3);
    EXPECT_EQ(GetBitmapPixelPtr(b, 2, 1), bits + 5);
    // In debug builds the out-of-range access must abort with this message. With NDEBUG the
    // statement simply runs, and then the inner check demands a null pointer.
    EXPECT_DEBUG_DEATH(EXPECT_EQ(GetBitmapScanLine(b, 2), nullptr), "out of range");
    EXPECT_DEBUG_DEATH(EXPECT_EQ(GetBitmapPixelPtr(b, 3, 0), nullptr), "out of range");
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b)); // stale

    // A picture made where one of its size went (whose pixels a new one
    // may reuse) starts zero too.
    uint32_t* used = nullptr;
    HBITMAP gone = CreateDIBSection32(64, 64, &used);
    ASSERT_NE(used, nullptr);
    // The old pixels are filled with a visible value first; otherwise a reused block could be zero
    // by chance and the count below would prove nothing.
    std::fill(used, used + 64 * 64, kSentinel);
    EXPECT_TRUE(DeleteObject(gone));
    HBITMAP fresh = CreateDIBSection32(64, 64, &bits);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(std::count(bits, bits + 64 * 64, 0u), 64 * 64);
    DeleteObject(fresh);

    // Zero size is a valid, empty bitmap; negative and absurd sizes are not.
    HBITMAP z = CreateDIBSection32(0, 5, &bits);
    EXPECT_NE(z, 0u);
    EXPECT_EQ(bits, nullptr);
    DeleteObject(z);
    EXPECT_EQ(CreateDIBSection32(-1, 5, &bits), 0u);
    // 2^20 by 2^20 is 2^40 pixels, which wraps to 0 in 32 bits, so a size check done in 32-bit
    // arithmetic would take it for an empty bitmap.
    EXPECT_EQ(CreateDIBSection32(1 << 20, 1 << 20, &bits), 0u);
    EXPECT_EQ(CreateCompatibleBitmap(0, 100000, 100000), 0u);
}

TEST(GdiBitmap, DibSectionTakesOverPixelsItIsGiven)
{
    std::vector<uint32_t> pixels{1, 2, 3, 4, 5, 6};
    uint32_t* bits = nullptr;
    HBITMAP b = CreateDIBSection32(3, 2, pixels, &bits);
    ASSERT_NE(b, 0u);
    // The vector is emptied on success, so from here on the pixels are reached through bits or the
    // bitmap handle.
    EXPECT_TRUE(pixels.empty());
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, b);
    // The given pixel is 0x00000003, which is blue 3. A COLORREF keeps blue in its third byte,
    // hence 0x030000. The mask drops the top byte, which carries no colour.
    EXPECT_EQ(GetPixel(dc, 2, 0) & 0xFFFFFF, 0x030000u) << "row 0, column 2 as given (BGR order)";
    EXPECT_EQ(bits[4], 5u);
    DeleteDC(dc);
    DeleteObject(b);

    // A size that does not match the pixels makes nothing and keeps them.
    std::vector<uint32_t> five(5, 7u);
    // A 3 by 2 bitmap needs 6 pixels and gets 5. On this failure bits is set to null and the
    // vector stays with the caller.
    EXPECT_EQ(CreateDIBSection32(3, 2, five, &bits), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(five, std::vector<uint32_t>(5, 7u));
    EXPECT_EQ(CreateDIBSection32(-3, -2, pixels, &bits), 0u);
}

TEST(GdiBitmap, MonochromeMaskFromBitsAndBlitToColour)
{
    // Rows of 3 pixels padded to 16 bits: 101 / 010
    const unsigned char rows[] = {0xA0, 0x00, 0x40, 0x00};
    HBITMAP mask = CreateBitmap(3, 2, 1, 1, rows);
    ASSERT_NE(mask, 0u);
    BITMAP bm;
    GetObject(mask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // A monochrome bitmap gives out no pixel pointer, so callers have to go through a DC or the
    // bitmap functions.
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_TRUE(IsMonochromeBitmap(mask));

    HDC mdc = CreateCompatibleDC(0);
    SelectObject(mdc, mask);
    Canvas c(3, 2);
    SetTextColor(c.dc, RGB(1, 2, 3)); // mono black -> text colour
    SetBkColor(c.dc, RGB(4, 5, 6));   // mono white -> background colour
    ASSERT_TRUE(BitBlt(c.dc, 0, 0, 3, 2, mdc, 0, 0, SRCCOPY));
    // The first mask bit is 1 and takes the background colour. RGB(4, 5, 6) becomes 0x00040506
    // because pixels hold red in the higher byte, the reverse of a COLORREF.
    EXPECT_EQ(c.At(0, 0), 0x00040506u);
    EXPECT_EQ(c.At(1, 0), 0x00010203u);
    EXPECT_EQ(c.At(1, 1), 0x00040506u);

    // Colour -> mono: white where the source equals the source DC's background.
    c.At(0, 0) = 0xFF112233u;
    SetBkColor(c.dc, RGB(0x11, 0x22, 0x33));
    ASSERT_TRUE(BitBlt(mdc, 0, 0, 3, 2, c.dc, 0, 0, SRCCOPY));
    DeleteDC(mdc);
    Canvas back(3, 2);
    // The mask has to leave its first DC before another one can take it. The bits belong to the
    // bitmap, so they outlast the DC that drew them.
    SelectObject(mdc = CreateCompatibleDC(0), mask);
    SetTextColor(back.dc, RGB(0, 0, 0));
    // Black text on white background turns the mask bits into plain 0 and 0x00FFFFFF, so the mask
    // can be read from the canvas.
    SetBkColor(back.dc, RGB(255, 255, 255));
    BitBlt(back.dc, 0, 0, 3, 2, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(back.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(back.At(1, 0), 0u);
    DeleteDC(mdc);
    DeleteObject(mask);
}

TEST(GdiBitmap, GetDIBitsTo24BitBottomUpWithPadding)
{
    Canvas c(3, 2, 0);
    c.At(0, 0) = 0xAA030201u;
    c.At(2, 1) = 0xBB060504u;
    BITMAPINFO bi{};
    // Without a buffer the call only fills in the header and answers the number of rows.
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, nullptr, &bi, DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    bi.bmiHeader.biBitCount = 24; // rows of 9 bytes padded to 12
    // Two rows of 12 bytes, filled with 0x77 beforehand so that padding bytes left unwritten would
    // show up.
    std::vector<unsigned char> out(24, 0x77);
    // Five rows are asked for, but the bitmap has two: the count is cut to what exists and the
    // answer is the number of rows copied.
    ASSERT_EQ(GetDIBits(c.dc, c.bmp, 0, 5, out.data(), &bi, DIB_RGB_COLORS), 2);
    // First stored row is the bottom one.
    EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + 12),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(out.begin() + 12, out.end()),
              (std::vector<unsigned char>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    bi.bmiHeader.biWidth = 4; // a header that does not describe the bitmap
    EXPECT_EQ(GetDIBits(c.dc, c.bmp, 0, 2, out.data(), &bi, DIB_RGB_COLORS), 0);
}

TEST(GdiBitmap, SetDIBitsToDeviceFrom24And32Bit)
{
    Canvas c(4, 3);
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = 2;
    bi.bmiHeader.biHeight = 2; // bottom-up
    bi.bmiHeader.biBitCount = 24;
    // bottom row: (1,2,3) (4,5,6); top row: (7,8,9) (10,11,12); rows pad to 8 bytes
    const unsigned char rows24[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 1, 1, 2, 2, 0, 0, 0, 2, rows24, &bi, DIB_RGB_COLORS), 2);
    // The second stored row is the top one and lands at y = 1. Its bytes 7, 8, 9 are blue, green,
    // red, which reads 0x090807 as a pixel.
    EXPECT_EQ(c.At(1, 1), 0x00090807u); // alpha 0 from 24 bit
    EXPECT_EQ(c.At(2, 2), 0x00060504u);
    EXPECT_EQ(c.At(0, 0), kSentinel);
    EXPECT_EQ(c.At(3, 1), kSentinel);

    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biHeight = -1; // top-down, one row
    const uint32_t rows32[] = {0x80112233u, 0x90445566u};
    // Starting at source pixel 1: one pixel taken, partly off the left edge.
    EXPECT_EQ(SetDIBitsToDevice(c.dc, -1, 0, 2, 1, 0, 0, 0, 1, rows32, &bi, DIB_RGB_COLORS), 1);
    // With the destination at x = -1, source pixel 0 falls off the canvas and source pixel 1 lands
    // in column 0. Its top byte 0x90 is kept, whereas pixels from 24-bit data get alpha 0.
    EXPECT_EQ(c.At(0, 0), 0x90445566u);
    EXPECT_EQ(c.At(1, 0), kSentinel);
}

TEST(GdiDc, SelectionsReturnThePreviousObject)
{
    HDC dc = CreateCompatibleDC(0);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
    // A new memory DC holds a monochrome stock bitmap. Here CreateCompatibleBitmap still makes a
    // colour bitmap from such a DC.
    HBITMAP stockMono = GetCurrentObject(dc, OBJ_BITMAP);
    EXPECT_TRUE(IsMonochromeBitmap(stockMono));
    HBITMAP b = CreateCompatibleBitmap(dc, 2, 2);
    EXPECT_FALSE(IsMonochromeBitmap(b));
    EXPECT_EQ(SelectObject(dc, b), stockMono);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), b);

    // A bitmap lives in one memory DC at a time.
    HDC other = CreateCompatibleDC(0);
    // The refusal is a 0 result, and the bitmap stays selected in the first DC.
    EXPECT_EQ(SelectObject(other, b), 0u);

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    HBRUSH br = CreateSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(SelectObject(dc, br), GetStockObject(WHITE_BRUSH));

    // Stale handles select nothing; a region becomes the clip.
    EXPECT_EQ(SelectObject(dc, 0xDEADu), 0u);
    EXPECT_EQ(SelectObject(0xDEADu, pen), 0u);
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    // For a region the answer is its complexity and not a previous handle, so it must not be
    // selected back later like a pen or a bitmap.
    EXPECT_EQ(SelectObject(dc, r), static_cast<HGDIOBJ>(SIMPLEREGION));

    // Deleting the DC frees the bitmap for another one.
    DeleteDC(dc);
    EXPECT_NE(SelectObject(other, b), 0u);
    DeleteDC(other);
    // The DCs that held these objects are gone by now, so each deletion has to succeed.
    for (HGDIOBJ o : {b, pen, br, r})
        EXPECT_TRUE(DeleteObject(o));
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock
}

TEST(GdiDc, DeletedBitmapStaysSafeWhileSelected)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP b = CreateCompatibleBitmap(dc, 4, 4);
    SelectObject(dc, b);
    // The handle goes out of the count at once even though the DC still uses the bitmap; only the
    // pixels live on through the selection.
    size_t before = GdiCount();
    DeleteObject(b);
    EXPECT_EQ(GdiCount(), before - 1);
    RECT r{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(dc, &r, GetStockObject(BLACK_BRUSH))); // draws on the kept pixels
    DeleteDC(dc);
}

TEST(GdiDc, OriginsMoveDrawingAndClipStaysInDeviceCoordinates)
{
    Canvas c(6, 4, 0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Device = logical - window origin + viewport origin. For the point (1,0) that is (1 - 1 + 2,
    // 0 - 0 + 1) = (2,1).
    SetViewportOrgEx(c.dc, 2, 1, nullptr);
    SetWindowOrgEx(c.dc, 1, 0, nullptr); // logical (1,0) lands on device (2,1)
    RECT r{1, 0, 2, 1};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(c.At(2, 1), kRedPix);
    EXPECT_EQ(c.Mask(kRedPix), "......\n..#...\n......\n......\n");

    // The clip region ignores the origins; IntersectClipRect takes logical ones.
    c.Fill(0);
    HRGN clip = CreateRectRgn(0, 0, 4, 4); // device
    SelectClipRgn(c.dc, clip);
    IntersectClipRect(c.dc, 0, 0, 3, 3); // logical (0..3) = device (1..4)
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    // The box is answered in logical coordinates: device (1,1)-(4,4) minus the offset of (1,1).
    EXPECT_EQ(box, (RECT{0, 0, 3, 3}));
    RECT all{-10, -10, 10, 10};
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Mask(kRedPix), "......\n.###..\n.###..\n.###..\n");

    // GetClipRgn answers device coordinates; ExcludeClipRect is logical.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc, got), 1);
    RECT gb;
    GetRgnBox(got, &gb);
    EXPECT_EQ(gb, (RECT{1, 1, 4, 4}));
    c.Fill(0);
    // Logical (1,0)-(2,1) is the single device pixel (2,1). Taking it out of the 3 by 3 clip
    // leaves a hole in the top row, which no single rectangle can describe.
    EXPECT_EQ(ExcludeClipRect(c.dc, 1, 0, 2, 1), COMPLEXREGION); // device (2,1)
    FillRect(c.dc, &all, red);
    EXPECT_EQ(c.Mask(kRedPix), "......\n.#.#..\n.###..\n.###..\n");

    // Region 0 removes the clip, after which GetClipRgn answers 0 for "no clip" and leaves the box
    // to the bitmap's size.
    SelectClipRgn(c.dc, 0);
    EXPECT_EQ(GetClipRgn(c.dc, got), 0);
    OffsetViewportOrgEx(c.dc, -2, -1, nullptr);
    POINT vp, wo;
    GetViewportOrgEx(c.dc, &vp);
    GetWindowOrgEx(c.dc, &wo);
    EXPECT_EQ(vp, (POINT{0, 0}));
    EXPECT_EQ(wo, (POINT{1, 0}));
    EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
    // The viewport origin is back at (0,0), but the window origin is still (1,0), so the 6 by 4
    // bitmap spans x from 1 to 7 in logical coordinates.
    EXPECT_EQ(box, (RECT{1, 0, 7, 4}));
    for (HGDIOBJ o : {red, clip, got})
        DeleteObject(o);
}

TEST(GdiDc, SaveAndRestoreLevels)
{
    Canvas c(4, 4, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(9, 9, 9));
    // SaveDC answers the new level, counted from 1. The text colours set between the saves mark
    // the levels: level 1 holds 0, level 2 RGB(1, 1, 1) and level 3 RGB(2, 2, 2).
    EXPECT_EQ(SaveDC(c.dc), 1);
    SelectObject(c.dc, pen);
    SetTextColor(c.dc, RGB(1, 1, 1));
    SetViewportOrgEx(c.dc, 1, 1, nullptr);
    IntersectClipRect(c.dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(c.dc), 2);
    SetTextColor(c.dc, RGB(2, 2, 2));
    EXPECT_EQ(SaveDC(c.dc), 3);
    SetTextColor(c.dc, RGB(3, 3, 3));

    EXPECT_TRUE(RestoreDC(c.dc, -1)); // back to level 3's state
    EXPECT_EQ(GetTextColor(c.dc), RGB(2, 2, 2));
    EXPECT_FALSE(RestoreDC(c.dc, 3)); // dropped
    // A positive number names a level directly. Going back to level 1 also drops level 2, so the
    // stack is empty afterwards and the later restores fail.
    EXPECT_TRUE(RestoreDC(c.dc, 1));
    EXPECT_EQ(GetTextColor(c.dc), 0u);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box;
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box, (RECT{0, 0, 4, 4}));
    POINT vp;
    GetViewportOrgEx(c.dc, &vp);
    EXPECT_EQ(vp, (POINT{0, 0}));
    // The bitmap was selected before the first save, so restoring brings it back instead of the
    // stock bitmap.
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BITMAP), c.bmp);
    EXPECT_FALSE(RestoreDC(c.dc, -1)); // nothing saved any more
    EXPECT_FALSE(RestoreDC(c.dc, 0));
    // The restore has put the stock pen back, so the pen is no longer selected when it is deleted.
    DeleteObject(pen);
}

TEST(GdiDc, PixelsDcSharesStateWithOtherUnits)
{
    std::vector<uint32_t> px(8 * 4, kSentinel);
    // The buffer is 8 pixels per row, of which 6 are drawable. Row y therefore starts at y * 8,
    // and columns 6 and 7 must remain untouched.
    DibPixels p{px.data(), 6, 4, 8}; // stride wider than the width
    // The arguments after the pixels are the window's origin in the buffer, the box that drawing
    // may reach, and the window handle that WindowFromDC answers.
    HDC dc = CreatePixelsDC(p, POINT{2, 1}, RECT{2, 1, 5, 3}, 77);
    ASSERT_NE(dc, 0u);
    EXPECT_EQ(WindowFromDC(dc), 77u);
    EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_DC));
    // The DC draws straight on the caller's pixels, so there is no bitmap object to report.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), 0u);
    SetWindowOrgEx(dc, 1, 0, nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 5, 6, nullptr);

    DcDrawState st;
    ASSERT_TRUE(GetDcDrawState(dc, &st));
    EXPECT_EQ(st.target.bits, px.data());
    EXPECT_EQ(st.target.stride, 8);
    EXPECT_EQ(st.origin, (POINT{1, 1})); // base (2,1) - window origin (1,0)
    ASSERT_NE(st.clip, nullptr);
    // The pixman call takes a non-const pointer but only reads the region, so the cast changes
    // nothing.
    const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(st.clip));
    EXPECT_EQ((RECT{e->x1, e->y1, e->x2, e->y2}), (RECT{2, 1, 5, 3}));
    EXPECT_EQ(st.textColor, RGB(1, 2, 3));
    EXPECT_EQ(st.bkMode, TRANSPARENT);
    EXPECT_EQ(st.currentPos, (POINT{5, 6}));
    EXPECT_EQ(st.window, 77u);
    EXPECT_TRUE(SetDcCurrentPos(dc, POINT{7, 8}));
    POINT cp;
    GetCurrentPositionEx(dc, &cp);
    EXPECT_EQ(cp, (POINT{7, 8}));

    // Drawing stays inside the window's box of the buffer.
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    int black = 0;
    // The scan covers the full stride and not just the width, so a write into the padding columns
    // is found too. The box of 3 by 2 pixels must give exactly 6.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (px[static_cast<size_t>(y * 8 + x)] == 0u) {
                ++black;
                EXPECT_TRUE(x >= 2 && x < 5 && y >= 1 && y < 3) << x << "," << y;
            }
    EXPECT_EQ(black, 6);
    // A clip region selected by the window's code is in its own coordinates.
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    SelectClipRgn(dc, r);
    ASSERT_TRUE(GetDcDrawState(dc, &st));
    e = pixman_region32_extents(const_cast<pixman_region32_t*>(st.clip));
    // Only the base origin (2,1) is added to the region, giving (2,1)-(3,2). The window origin of
    // (1,0) is not subtracted, unlike for drawing.
    EXPECT_EQ((RECT{e->x1, e->y1, e->x2, e->y2}), (RECT{2, 1, 3, 2}));
    DeleteObject(r);

    // The window system's visible region narrows the DC; the DC's own clip
    // comes on top and removing it does not lift the visible region.
    std::fill(px.begin(), px.end(), kSentinel);
    // The visible region is an L of three pixels, (3,1), (4,1) and (3,2). Its shape shows that the
    // region itself limits drawing and not merely its bounding box.
    Region vis(RECT{3, 1, 5, 3});
    vis.Subtract(Region(RECT{4, 2, 5, 3}));
    ASSERT_TRUE(SetDcVisibleRegion(dc, vis.get()));
    SelectClipRgn(dc, 0);
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    // Draws the buffer as text, including the padding columns. It captures by reference, so each
    // call shows the pixels as they are at that moment.
    auto mask = [&] {
        std::string m;
        for (int y = 0; y < 4; ++y, m += '\n')
            for (int x = 0; x < 8; ++x)
                m += px[static_cast<size_t>(y * 8 + x)] == 0u ? '#' : '.';
        return m;
    };
    EXPECT_EQ(mask(), "........\n...##...\n...#....\n........\n");
    // Adding the base origin (2,1) gives buffer (3,1)-(4,3). Together with the visible region that
    // leaves (3,1) and (3,2).
    HRGN own = CreateRectRgn(1, 0, 2, 2); // DC coordinates: buffer x 3
    SelectClipRgn(dc, own);
    std::fill(px.begin(), px.end(), kSentinel);
    FillRect(dc, &all, GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(mask(), "........\n...#....\n...#....\n........\n");
    DeleteObject(own);
    // A null region lifts the window system's limit again; the call still succeeds.
    EXPECT_TRUE(SetDcVisibleRegion(dc, nullptr));
    HDC mem = CreateCompatibleDC(0);
    EXPECT_FALSE(SetDcVisibleRegion(mem, vis.get())); // memory DCs have no window limit
    DeleteDC(mem);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(GetDcDrawState(dc, &st));
    // Pixels without a pointer make no DC, even though the size is valid.
    EXPECT_EQ(CreatePixelsDC(DibPixels{nullptr, 4, 4, 4}, POINT{}, RECT{}, 0), 0u);
}

TEST(GdiStock, StockObjectsAndSystemColours)
{
    EXPECT_NE(GetStockObject(NULL_BRUSH), 0u);
    EXPECT_EQ(GetStockObject(NULL_BRUSH), GetStockObject(HOLLOW_BRUSH));
    EXPECT_EQ(GetStockObject(99), 0u);
    // Font ids come from the text unit; fonts answer GetObject with their LOGFONTA.
    HFONT sys = GetStockObject(SYSTEM_FONT);
    EXPECT_EQ(GetObjectType(sys), static_cast<DWORD>(OBJ_FONT));
    LOGFONTA lf;
    EXPECT_EQ(GetObject(sys, sizeof lf, &lf), static_cast<int>(sizeof lf));
    // A buffer one byte short gets nothing at all instead of a cut LOGFONTA.
    EXPECT_EQ(GetObject(sys, sizeof lf - 1, &lf), 0);
    HDC dc = CreateCompatibleDC(0);
    HFONT mine = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, kTestFontFace);
    // The system font is what a new DC has selected, so it comes back as the previous object.
    EXPECT_EQ(SelectObject(dc, mine), sys);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), mine);
    DcDrawState st;
    GetDcDrawState(dc, &st);
    EXPECT_EQ(st.font, mine);
    DeleteDC(dc);
    DeleteObject(mine);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(-1), 0u);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // The brush for a system colour is shared: the same handle comes back for each request here,
    // and DeleteObject refuses it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_FALSE(DeleteObject(face));

    Canvas c(2, 1);
    RECT r{0, 0, 1, 1};
    FillRect(c.dc, &r, face);
    EXPECT_EQ(c.At(0, 0), 0x00C0C0C0u);
    r = RECT{1, 0, 2, 1};
    // A small integer in place of a brush handle means a system colour, offset by one so that
    // colour 0 does not look like a null handle. The highlight colour shows as 0x000080, dark
    // blue.
    FillRect(c.dc, &r, static_cast<HBRUSH>(COLOR_HIGHLIGHT + 1)); // colour index + 1
    EXPECT_EQ(c.At(1, 0), 0x00000080u);

    // DC_BRUSH is one shared stock object without a colour of its own; the fill takes the colour
    // stored in the DC that draws.
    SetDCBrushColor(c.dc, RGB(0, 255, 0));
    SelectObject(c.dc, GetStockObject(DC_BRUSH));
    PatBlt(c.dc, 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(c.At(0, 0), 0x0000FF00u);
}

} // namespace
} // namespace win
