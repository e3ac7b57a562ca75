/*
 * Builds skin pictures of a new size out of parts of a source picture: strips, areas, whole
 * frames, separate frame borders, and window regions made from masks. Sources arrive as a
 * TbsPictureRef, a DC with its size and sometimes direct pixels; TbsBitmapDC makes one for a raw
 * bitmap handle. Fixed ends and corners are copied, and the stretches between them are scaled or
 * tiled, all through CopyPart. Frames take two sets of points: the old set finds a part in the
 * skin, the new set says where it lands. Regions go from border masks to runs of black pixels to
 * one combined region.
 */
#include "skin/data/bsSkinImage.h"

#include "skin/data/bsUtils.h"

#include <algorithm>
#include <cstring>

using win::POINT;
using win::RECT;

// ---- pictures --------------------------------------------------------------

TbsPictureRef::TbsPictureRef(const TbsBitmap& bitmap)
    : dc(bitmap.DC()), width(bitmap.Width()), height(bitmap.Height()), bits(bitmap.Bits()), stride(bitmap.Width())
{
}

uint32_t TbsPictureRef::Pixel(int x, int y) const
{
    // The stride counts pixels, not bytes, and x and y are not checked, so the caller must stay
    // inside the picture.
    if (bits) return bits[static_cast<size_t>(y) * stride + x];
    const win::COLORREF c = win::GetPixel(dc, x, y);
    // A COLORREF keeps red in its low byte, so the channels are swapped to give 0xRRGGBB like the
    // direct pixels. The top byte is 0 on this path but may be set in direct pixels, so callers
    // that compare colours must mask it off.
    return (uint32_t(win::GetRValue(c)) << 16) | (uint32_t(win::GetGValue(c)) << 8) | win::GetBValue(c);
}

// Opens a memory DC on a bitmap the caller still owns. If the bitmap can't be described or
// selected, for instance because another DC holds it, ref_ is never filled in and the destructor
// has nothing to undo.
TbsBitmapDC::TbsBitmapDC(win::HBITMAP bitmap)
{
    win::BITMAP info;
    if (!win::GetObject(bitmap, sizeof(info), &info)) return;
    win::HDC dc = win::CreateCompatibleDC(0);
    old_ = win::SelectObject(dc, bitmap);
    if (!old_) {
        win::DeleteDC(dc);
        return;
    }
    ref_.dc = dc;
    ref_.width = info.bmWidth;
    ref_.height = info.bmHeight;
    const win::DibPixels px = win::GetBitmapPixels(bitmap);
    // Direct pixels are used only when their size agrees with what GetObject reported; otherwise
    // bits is left alone and Pixel falls back to GetPixel.
    if (px.bits && px.width == info.bmWidth && px.height == info.bmHeight) {
        ref_.bits = px.bits;
        ref_.stride = px.stride;
    }
}

TbsBitmapDC::~TbsBitmapDC()
{
    if (!ref_.dc) return;
    // The old object must go back before the DC is deleted, so that the caller's bitmap is no
    // longer selected anywhere. The bitmap itself is not deleted.
    win::SelectObject(ref_.dc, old_);
    win::DeleteDC(ref_.dc);
}

namespace {

// Inverted rectangles count as empty too, which the copy helpers rely on when ends and margins
// overlap.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }
RECT Offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The canvas rectangle copy: 1:1 when the sizes agree, else stretched.
void CopyPart(win::HDC dst, const RECT& d, const TbsPictureRef& src, const RECT& s)
{
    // Without this check a negative width or height would reach StretchBlt, which mirrors the
    // picture in that case.
    if (IsEmpty(d) || IsEmpty(s)) return;
    if (W(d) == W(s) && H(d) == H(s))
        win::BitBlt(dst, d.left, d.top, W(d), H(d), src.dc, s.left, s.top, win::SRCCOPY);
    else
        win::StretchBlt(dst, d.left, d.top, W(d), H(d), src.dc, s.left, s.top, W(s), H(s), win::SRCCOPY);
}

// Copies of part across span, left to right; the last one cut.
void TileX(win::HDC dst, const RECT& span, const TbsPictureRef& src, const RECT& part)
{
    // A step of zero or less would keep the loop below from ever reaching span.right.
    const int p = W(part);
    if (p <= 0 || H(part) <= 0) return;
    for (int x = span.left; x < span.right; x += p) {
        // Source and target are cut by the same amount, so the last copy is not squeezed. A part
        // 10 wide over a span of 25 gives copies at 0 and 10 and a last one of 5 columns at 20. If
        // the span's height differs from the part's, each copy is still scaled in that direction.
        const int w = std::min(p, span.right - x);
        CopyPart(dst, RECT{x, span.top, x + w, span.bottom}, src, RECT{part.left, part.top, part.left + w, part.bottom});
    }
}

void TileY(win::HDC dst, const RECT& span, const TbsPictureRef& src, const RECT& part)
{
    const int p = H(part);
    if (p <= 0 || W(part) <= 0) return;
    for (int y = span.top; y < span.bottom; y += p) {
        const int h = std::min(p, span.bottom - y);
        CopyPart(dst, RECT{span.left, y, span.right, y + h}, src, RECT{part.left, part.top, part.right, part.top + h});
    }
}

void TileXY(win::HDC dst, const RECT& span, const TbsPictureRef& src, const RECT& part)
{
    const int ph = H(part);
    if (ph <= 0 || W(part) <= 0) return;
    // Each row is a TileX run, and the last row is cut in height in both source and target, so
    // nothing is scaled.
    for (int y = span.top; y < span.bottom; y += ph) {
        const int h = std::min(ph, span.bottom - y);
        TileX(dst, RECT{span.left, y, span.right, y + h}, src, RECT{part.left, part.top, part.right, part.top + h});
    }
}

void StretchOrTileX(bool stretch, win::HDC dst, const RECT& span, const TbsPictureRef& src, const RECT& part)
{
    if (stretch)
        CopyPart(dst, span, src, part);
    else
        TileX(dst, span, src, part);
}

void StretchOrTileY(bool stretch, win::HDC dst, const RECT& span, const TbsPictureRef& src, const RECT& part)
{
    if (stretch)
        CopyPart(dst, span, src, part);
    else
        TileY(dst, span, src, part);
}

bool Size(TbsBitmap& dest, int w, int h)
{
    // On a size of zero or less the bitmap keeps its former size and content, and the builders
    // return without drawing.
    if (w <= 0 || h <= 0) return false;
    dest.SetSize(w, h);
    return true;
}

// The client of a frame: tiled from its top-left, or stretched by type;
// strips of stHorz and stVert are clipped to clipTo.
void DrawClientArea(win::HDC dst, const RECT& ncr, const RECT& clipTo, const TbsPictureRef& src, const RECT& cr,
                    const TbsFrameStretch& stretch)
{
    if (!stretch.Effect) {
        TileXY(dst, ncr, src, cr);
        return;
    }
    // Past this point W(cr) and H(cr) are above zero, which the divisions below need.
    if (IsEmpty(ncr) || IsEmpty(cr)) return;
    if (stretch.Type == kbsStretchHorz || stretch.Type == kbsStretchVert) {
        // The clip is saved and restored around the strips so that it does not cut later drawing
        // on the same DC.
        const int saved = win::SaveDC(dst);
        win::IntersectClipRect(dst, clipTo.left, clipTo.top, clipTo.right, clipTo.bottom);
        if (stretch.Type == kbsStretchHorz) {
            // Counting down through 0 draws one strip more than fits whole. With ncr 25 wide and
            // cr 10, n starts at 2 and strips start at 0, 10 and 20; the clip cuts the last one at
            // 25. When the width is an exact multiple, the extra strip falls wholly outside.
            // Strips keep their own width but take the full height of ncr.
            for (int x = ncr.left, n = W(ncr) / W(cr); n >= 0; --n, x += W(cr))
                CopyPart(dst, RECT{x, ncr.top, x + W(cr), ncr.bottom}, src, cr);
        } else {
            for (int y = ncr.top, n = H(ncr) / H(cr); n >= 0; --n, y += H(cr))
                CopyPart(dst, RECT{ncr.left, y, ncr.right, y + H(cr)}, src, cr);
        }
        win::RestoreDC(dst, saved);
    } else {
        CopyPart(dst, ncr, src, cr);
    }
}

// Sizes dest to newWidth by the source height, copies both ends unscaled and fills what lies
// between. With ends of 5, a source 30 wide and newWidth 100, the 20 middle columns fill 5 to 95.
// With openRight the right end is left out and the middle runs on to 100, though rightWidth still
// keeps that end out of the middle's source.
void BuildHStrip(int leftWidth, int rightWidth, TbsBitmap& dest, const TbsPictureRef& source, const RECT& srcRect,
                 int newWidth, bool stretch, bool openRight)
{
    const int h = H(srcRect);
    if (source.Empty() || !Size(dest, newWidth, h)) return;
    const win::HDC dc = dest.DC();
    if (leftWidth != 0)
        CopyPart(dc, RECT{0, 0, leftWidth, h}, source,
                 RECT{srcRect.left, srcRect.top, srcRect.left + leftWidth, srcRect.bottom});
    if (rightWidth != 0 && !openRight)
        CopyPart(dc, RECT{newWidth - rightWidth, 0, newWidth, h}, source,
                 RECT{srcRect.right - rightWidth, srcRect.top, srcRect.right, srcRect.bottom});
    // When the two ends use up the whole source, the column repeated is the first one of the right
    // end. A middle of negative width is left as it is, and the copy helpers then draw nothing for
    // it.
    RECT middle{srcRect.left + leftWidth, srcRect.top, srcRect.right - rightWidth, srcRect.bottom};
    // An empty middle repeats one column, as the skins expect of it.
    if (W(middle) == 0) middle.right = middle.left + 1;
    const RECT span{leftWidth, 0, openRight ? newWidth : newWidth - rightWidth, h};
    // The ends alone fill or overfill the new width here; where they overlap, the right one was
    // drawn last and shows.
    if (W(span) <= 0) return;
    StretchOrTileX(stretch, dc, span, source, middle);
}

} // namespace

// ---- strips and areas ----------------------------------------------------

void BuildHStripImage(int leftWidth, int rightWidth, TbsBitmap& dest, const TbsPictureRef& source,
                      const RECT& srcRect, int newWidth, int /*newHeight*/, bool stretch)
{
    // The new height is ignored: the result is as high as srcRect.
    BuildHStrip(leftWidth, rightWidth, dest, source, srcRect, newWidth, stretch, false);
}

void BuildHStripImageOpenRight(int leftWidth, int rightWidth, TbsBitmap& dest, const TbsPictureRef& source,
                               const RECT& srcRect, int newWidth, int /*newHeight*/, bool stretch)
{
    BuildHStrip(leftWidth, rightWidth, dest, source, srcRect, newWidth, stretch, true);
}

void BuildVStripImage(int topHeight, int bottomHeight, TbsBitmap& dest, const TbsPictureRef& source,
                      const RECT& srcRect, int /*newWidth*/, int newHeight, bool stretch)
{
    // The width comes from srcRect, not from newWidth; only the height can change. Top and bottom
    // ends are copied unscaled and the middle fills the rows between them.
    const int w = W(srcRect);
    if (source.Empty() || !Size(dest, w, newHeight)) return;
    const win::HDC dc = dest.DC();
    if (topHeight != 0)
        CopyPart(dc, RECT{0, 0, w, topHeight}, source,
                 RECT{srcRect.left, srcRect.top, srcRect.right, srcRect.top + topHeight});
    if (bottomHeight != 0)
        CopyPart(dc, RECT{0, newHeight - bottomHeight, w, newHeight}, source,
                 RECT{srcRect.left, srcRect.bottom - bottomHeight, srcRect.right, srcRect.bottom});
    const RECT middle{srcRect.left, srcRect.top + topHeight, srcRect.right, srcRect.bottom - bottomHeight};
    const RECT span{0, topHeight, w, newHeight - bottomHeight};
    if (H(span) <= 0) return;
    StretchOrTileY(stretch, dc, span, source, middle);
}

void BuildAreaImage(const RECT& srcRect, const RECT& destRect, TbsBitmap& dest, TbsStretchType stretchType,
                    bool stretch, int newHeight, int newWidth, const RECT& skinRect, const TbsPictureRef& source)
{
    // dest is sized before destRect is checked, so an empty destRect still leaves a bitmap of the
    // new size.
    if (source.Empty() || !Size(dest, newWidth, newHeight)) return;
    if (W(destRect) <= 0 || H(destRect) <= 0) return;
    const win::HDC dc = dest.DC();
    // srcRect is given relative to the skin's corner, while destRect is in dest's own coordinates
    // and needs no shift.
    const RECT part = Offset(srcRect, skinRect.left, skinRect.top);
    if (!stretch) {
        // From the origin, whatever the rectangle's position.
        TileXY(dc, RECT{0, 0, W(destRect), H(destRect)}, source, part);
        return;
    }
    // Guards the divisions by the part's width and height below.
    if (IsEmpty(part)) return;
    if (stretchType == kbsStretchHorz) {
        // Whole strips, the last one running past the rectangle.
        for (int x = destRect.left, n = W(destRect) / W(part); n >= 0; --n, x += W(part))
            CopyPart(dc, RECT{x, destRect.top, x + W(part), destRect.bottom}, source, part);
    } else if (stretchType == kbsStretchVert) {
        for (int y = destRect.top, n = H(destRect) / H(part); n >= 0; --n, y += H(part))
            CopyPart(dc, RECT{destRect.left, y, destRect.right, y + H(part)}, source, part);
    } else {
        CopyPart(dc, destRect, source, part);
    }
}

// ---- frames ------------------------------------------------------------------

TbsFramePoints GrownFramePoints(const TbsFramePoints& p, int dw, int dh)
{
    // LeftTop and the client's left and top stay put; right-hand points move by dw and lower ones
    // by dh. With dw 40 and dh 10, a RightBottom of (90, 50) becomes (130, 60). The margins
    // outside the client stay the same as long as the picture grows by the same dw and dh.
    TbsFramePoints n = p;
    n.RightTop.x += dw;
    n.LeftBottom.y += dh;
    n.RightBottom.x += dw;
    n.RightBottom.y += dh;
    n.Client.right += dw;
    n.Client.bottom += dh;
    return n;
}

namespace {

// Draws a frame in three passes: the four edges between the corner points, the corners, then the
// client if asked for. Points in p are relative to skinRect's corner, points in n are positions in
// dest. With openRight the right edge and right corners are skipped, and the top, bottom and
// client run on to newWidth.
void BuildFrame(const TbsFramePoints& p, const TbsFramePoints& n, TbsBitmap& dest, const TbsPictureRef& source,
                const RECT& skinRect, int newWidth, int newHeight, bool drawClient, const TbsFrameStretch& stretch,
                bool openRight)
{
    if (!Size(dest, newWidth, newHeight)) return;
    const POINT LT = p.LeftTop, RT = p.RightTop, LB = p.LeftBottom, RB = p.RightBottom;
    const POINT NLT = n.LeftTop, NRT = n.RightTop, NLB = n.LeftBottom, NRB = n.RightBottom;
    const RECT CR = p.Client, NCR = n.Client;
    // Points that span no width or height, or an empty source, leave dest sized but undrawn.
    if (RB.x == LT.x || RB.y == LT.y || source.Empty()) return;
    const win::HDC dc = dest.DC();
    const int sw = W(skinRect), sh = H(skinRect);
    const int ox = skinRect.left, oy = skinRect.top;
    // Turns frame coordinates into source coordinates, so the calls below can use the points as
    // they are.
    auto src = [&](int l, int t, int r, int b) { return RECT{l + ox, t + oy, r + ox, b + oy}; };
    const int rightEdge = openRight ? newWidth : NRT.x;
    const int bottomRightEdge = openRight ? newWidth : NRB.x;

    // With LT.x 20, RT.x 80 and a frame grown by 200, the 60 source columns cover 20 to 280:
    // scaled as one piece, or tiled as four whole copies and one of 20 columns.
    StretchOrTileX(stretch.Top, dc, RECT{NLT.x, 0, rightEdge, NCR.top}, source, src(LT.x, 0, RT.x, CR.top));
    StretchOrTileX(stretch.Bottom, dc, RECT{NLB.x, NCR.bottom, bottomRightEdge, newHeight}, source,
                   src(LB.x, CR.bottom, RB.x, sh));
    StretchOrTileY(stretch.Left, dc, RECT{0, NLT.y, NCR.left, NLB.y}, source, src(0, LT.y, CR.left, LB.y));
    if (!openRight)
        StretchOrTileY(stretch.Right, dc, RECT{NCR.right, NRT.y, newWidth, NRB.y}, source,
                       src(CR.right, RT.y, sw, RB.y));

    // A corner point may lie further in than the client's edge, so each corner is an L made of two
    // pieces: one in the top or bottom border and one beside the client. With LT.y 15 and CR.top
    // 10, the second piece here is the 5 rows of the left border under the first. When the point
    // lies on the client's corner, that piece is empty and CopyPart skips it.
    CopyPart(dc, RECT{0, 0, NLT.x, NCR.top}, source, src(0, 0, LT.x, CR.top));
    CopyPart(dc, RECT{0, NCR.top, NCR.left, NLT.y}, source, src(0, CR.top, CR.left, LT.y));
    if (!openRight) {
        CopyPart(dc, RECT{NRT.x, 0, newWidth, NCR.top}, source, src(RT.x, 0, sw, CR.top));
        CopyPart(dc, RECT{NCR.right, NCR.top, newWidth, NRT.y}, source, src(CR.right, CR.top, sw, RT.y));
    }
    CopyPart(dc, RECT{0, NLB.y, NCR.left, newHeight}, source, src(0, LB.y, CR.left, sh));
    CopyPart(dc, RECT{NCR.left, NCR.bottom, NLB.x, newHeight}, source, src(CR.left, CR.bottom, LB.x, sh));
    if (!openRight) {
        CopyPart(dc, RECT{NRB.x, NCR.bottom, newWidth, newHeight}, source, src(RB.x, CR.bottom, sw, sh));
        CopyPart(dc, RECT{NCR.right, NRB.y, newWidth, NCR.bottom}, source, src(CR.right, RB.y, sw, CR.bottom));
    }

    if (drawClient) {
        RECT area = NCR;
        if (openRight) area.right = newWidth;
        // The client serves as its own clip, so the extra strip of the stretch loops can't run
        // over the borders already drawn.
        DrawClientArea(dc, area, area, source, src(CR.left, CR.top, CR.right, CR.bottom), stretch);
    }
}

} // namespace

void BuildFrameImage(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                     const TbsPictureRef& source, const RECT& skinRect, int newWidth, int newHeight, bool drawClient,
                     const TbsFrameStretch& stretch)
{
    BuildFrame(points, newPoints, dest, source, skinRect, newWidth, newHeight, drawClient, stretch, false);
}

void BuildPopupFrameImage(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                          const TbsPictureRef& source, const RECT& skinRect, int newWidth, int newHeight,
                          bool drawClient, const TbsFrameStretch& stretch)
{
    BuildFrame(points, newPoints, dest, source, skinRect, newWidth, newHeight, drawClient, stretch, false);
}

void BuildFrameImageOpenRight(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                              const TbsPictureRef& source, const RECT& skinRect, int newWidth, int newHeight,
                              bool drawClient, const TbsFrameStretch& stretch)
{
    // The last argument drops the right border, for a frame that carries on past its right side.
    BuildFrame(points, newPoints, dest, source, skinRect, newWidth, newHeight, drawClient, stretch, true);
}

namespace {

TbsFramePoints CornersOf(const RECT& r)
{
    // With the corner points on the client's own corners, each edge spans exactly one side of the
    // client and the corners need no second piece.
    return TbsFramePoints{POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom},
                          POINT{r.right, r.bottom}, r};
}

} // namespace

void BuildStretchedFrameImage(TbsBitmap& dest, const TbsPictureRef& source, const RECT& skinRect, bool drawClient,
                              const RECT& clientRect)
{
    // The bitmap's present size is the size to build, so the caller must set it beforehand.
    if (dest.Empty()) return;
    const int w = dest.Width(), h = dest.Height();
    RECT ncr = clientRect;
    // Keeps the right and bottom borders at their skin thickness. A skin 50 wide with the client
    // ending at 45 has a border of 5, so in a bitmap 200 wide the client ends at 195.
    ncr.right = w - (W(skinRect) - clientRect.right);
    ncr.bottom = h - (H(skinRect) - clientRect.bottom);
    TbsFrameStretch all;
    all.Left = all.Top = all.Right = all.Bottom = all.Effect = true;
    all.Type = kbsStretchFull;
    BuildFrameImage(CornersOf(clientRect), CornersOf(ncr), dest, source, skinRect, w, h, drawClient, all);
}

void BuildFrameBorders(const TbsFramePoints& p, const TbsFramePoints& n, TbsBitmap& leftImage, TbsBitmap& topImage,
                       TbsBitmap& rightImage, TbsBitmap& bottomImage, const TbsPictureRef& source,
                       const RECT& skinRect, int newWidth, int newHeight, bool leftStretch, bool topStretch,
                       bool rightStretch, bool bottomStretch)
{
    // Each border gets its own bitmap: top and bottom take the full width with the corners, and
    // the sides fill the height between them. A border without thickness or without a middle to
    // repeat leaves its bitmap untouched.
    if (source.Empty()) return;
    const POINT LT = p.LeftTop, RT = p.RightTop, LB = p.LeftBottom, RB = p.RightBottom;
    const POINT NLT = n.LeftTop, NRT = n.RightTop, NLB = n.LeftBottom, NRB = n.RightBottom;
    const RECT CR = p.Client, NCR = n.Client;
    const int sw = W(skinRect), sh = H(skinRect);
    const int ox = skinRect.left, oy = skinRect.top;
    auto src = [&](int l, int t, int r, int b) { return RECT{l + ox, t + oy, r + ox, b + oy}; };

    if (newWidth > 0 && NCR.top > 0 && RT.x > LT.x) {
        topImage.SetSize(newWidth, NCR.top);
        const win::HDC dc = topImage.DC();
        // The thickness comes from the new points for source and target alike, so this border is
        // not scaled across.
        const RECT middle = src(LT.x, 0, RT.x, NCR.top);
        if (topStretch)
            CopyPart(dc, RECT{NLT.x, 0, NRT.x, NCR.top}, source, middle);
        else
            TileX(dc, RECT{0, 0, newWidth, NCR.top}, source, middle);
        CopyPart(dc, RECT{0, 0, NLT.x, NCR.top}, source, src(0, 0, LT.x, NCR.top));
        CopyPart(dc, RECT{NRT.x, 0, newWidth, NCR.top}, source, src(RT.x, 0, sw, NCR.top));
    }
    const int bh = newHeight - NCR.bottom;
    if (newWidth > 0 && bh > 0 && RB.x > LB.x) {
        bottomImage.SetSize(newWidth, bh);
        const win::HDC dc = bottomImage.DC();
        // The lowest bh rows of the skin are taken, measured up from its bottom edge.
        const RECT middle = src(LB.x, sh - bh, RB.x, sh);
        if (bottomStretch)
            CopyPart(dc, RECT{NLB.x, 0, NRB.x, bh}, source, middle);
        else
            TileX(dc, RECT{0, 0, newWidth, bh}, source, middle);
        CopyPart(dc, RECT{0, 0, NLB.x, bh}, source, src(0, sh - bh, LB.x, sh));
        CopyPart(dc, RECT{NRB.x, 0, newWidth, bh}, source, src(RB.x, sh - bh, sw, sh));
    }
    // Uses the heights the two bitmaps really have now, so the top and bottom must be built before
    // the sides.
    const int h = newHeight - bottomImage.Height() - topImage.Height();
    if (NCR.left > 0 && h > 0 && LB.y > LT.y) {
        leftImage.SetSize(NCR.left, h);
        const win::HDC dc = leftImage.DC();
        const RECT middle = src(0, LT.y, NCR.left, LB.y);
        if (leftStretch)
            CopyPart(dc, RECT{0, LT.y - CR.top, NCR.left, h + LB.y - CR.bottom}, source, middle);
        else
            TileY(dc, RECT{0, 0, NCR.left, h}, source, middle);
        if (LT.y > CR.top) CopyPart(dc, RECT{0, 0, NCR.left, LT.y - CR.top}, source, src(0, CR.top, NCR.left, LT.y));
        if (CR.bottom > LB.y)
            CopyPart(dc, RECT{0, h - (CR.bottom - LB.y), NCR.left, h}, source, src(0, LB.y, NCR.left, CR.bottom));
    }
    const int rw = newWidth - NCR.right;
    if (rw >= 1 && h >= 1 && RB.y > RT.y) {
        rightImage.SetSize(rw, h);
        const win::HDC dc = rightImage.DC();
        const RECT middle = src(CR.right, RT.y, sw, RB.y);
        if (rightStretch)
            CopyPart(dc, RECT{0, RT.y - CR.top, rw, h + RB.y - CR.bottom}, source, middle);
        else
            TileY(dc, RECT{0, 0, rw, h}, source, middle);
        // As on the left, the fixed ends go over the middle last, because tiles start at row 0 and
        // run under them.
        if (RT.y > CR.top) CopyPart(dc, RECT{0, 0, rw, RT.y - CR.top}, source, src(CR.right, CR.top, sw, RT.y));
        if (CR.bottom > RB.y)
            CopyPart(dc, RECT{0, h - (CR.bottom - RB.y), rw, h}, source, src(CR.right, RB.y, sw, CR.bottom));
    }
}

void DrawGlyphStripFrame(win::HDC dc, int x, int y, int frameIndex, int frameCount, const TbsPictureRef& strip)
{
    // Frames are numbered from 1; a number outside 1 to frameCount draws nothing.
    if (strip.Empty() || frameCount <= 0 || frameIndex < 1 || frameIndex > frameCount) return;
    const int cw = strip.width / frameCount;
    if (cw <= 0) return;
    // A strip 64 wide with 4 frames has cells of 16, so frame 3 starts at column 32. Columns left
    // over by the division belong to no frame.
    const int x0 = (frameIndex - 1) * cw;
    // The bottom-left pixel of the frame itself gives the transparent colour, so each frame may
    // have its own background.
    const uint32_t key = strip.Pixel(x0, strip.height - 1);
    win::TransparentBlt(dc, x, y, cw, strip.height, strip.dc, x0, 0, cw, strip.height,
                        win::RGB(static_cast<win::BYTE>(key >> 16), static_cast<win::BYTE>(key >> 8),
                                 static_cast<win::BYTE>(key)));
}

// ---- masks and regions -------------------------------------------------------

win::DWORD GetRgnDataFromMask(const TbsPictureRef& mask, int xOffset, int yOffset, std::vector<uint8_t>& data)
{
    // Black mask pixels are inside the region, any other colour outside. Each row is split into
    // runs of black, and each run becomes a rectangle one row high. Only an empty mask returns 0;
    // a mask without black still gives a header with no rectangles.
    if (mask.Empty()) return 0;
    std::vector<RECT> rects;
    for (int y = 0; y < mask.height; ++y) {
        int x = 0;
        while (x < mask.width) {
            while (x < mask.width && (mask.Pixel(x, y) & 0x00FFFFFFu) != 0) ++x;
            if (x == mask.width) break;
            // Right and bottom are exclusive: black at columns 3 to 6 of row 2 gives (3, 2, 7, 3)
            // before the offsets. Runs come out top to bottom and left to right.
            const int x0 = x;
            while (x < mask.width && (mask.Pixel(x, y) & 0x00FFFFFFu) == 0) ++x;
            rects.push_back(RECT{x0 + xOffset, y + yOffset, x + xOffset, y + 1 + yOffset});
        }
    }
    win::RGNDATAHEADER header;
    header.nCount = static_cast<win::DWORD>(rects.size());
    // The bound is the whole mask, not the tightest box around the runs.
    header.rcBound = RECT{xOffset, yOffset, xOffset + mask.width, yOffset + mask.height};
    const size_t size = sizeof(header) + rects.size() * sizeof(RECT);
    // The rectangles follow the header without a gap, the layout ExtCreateRegion reads.
    data.assign(size, 0);
    std::memcpy(data.data(), &header, sizeof(header));
    if (!rects.empty()) std::memcpy(data.data() + sizeof(header), rects.data(), rects.size() * sizeof(RECT));
    return static_cast<win::DWORD>(size);
}

void CreateRegionFromMask(win::HRGN& rgn, const TbsPictureRef& mask)
{
    std::vector<uint8_t> data;
    const win::DWORD size = GetRgnDataFromMask(mask, 0, 0, data);
    // rgn is output only: its former handle is overwritten without being deleted, and the caller
    // owns the new one. It is 0 when the mask is empty.
    rgn = size ? win::ExtCreateRegion(nullptr, size, reinterpret_cast<const win::RGNDATA*>(data.data())) : 0;
}

void BuildFrameBorderMasks(const TbsFramePoints& p, const TbsFramePoints& n, const TbsPictureRef& mask,
                           TbsBitmap& topMask, TbsBitmap& leftMask, TbsBitmap& rightMask, TbsBitmap& bottomMask,
                           int newWidth, int /*newHeight*/)
{
    // Mask coordinates take no skin offset, so the mask must hold just the frame, with its corner
    // at (0, 0).
    if (mask.Empty()) return;
    const POINT LT = p.LeftTop, RT = p.RightTop, LB = p.LeftBottom, RB = p.RightBottom;
    const POINT NLT = n.LeftTop, NRT = n.RightTop, NLB = n.LeftBottom, NRB = n.RightBottom;
    const RECT CR = p.Client, NCR = n.Client;
    // The side masks cover only the rows of the new client; the corner areas above and below
    // belong to the top and bottom masks.
    const int mw = mask.width, mh = mask.height, nh = H(NCR);

    // The left and right columns: middle tiled down, then their fixed ends.
    auto side = [&](TbsBitmap& out, int x0, int x1, int midTop, int midBottom) {
        const int w = x1 - x0;
        if (w <= 0 || nh <= 0) return;
        out.SetSize(w, nh);
        const win::HDC dc = out.DC();
        // The middle is tiled over the full height first, then the fixed ends cover its first and
        // last rows.
        if (midBottom != midTop) TileY(dc, RECT{0, 0, w, nh}, mask, RECT{x0, midTop, x1, midBottom});
        if (midTop > CR.top) CopyPart(dc, RECT{0, 0, w, midTop - CR.top}, mask, RECT{x0, CR.top, x1, midTop});
        if (CR.bottom > midBottom)
            CopyPart(dc, RECT{0, nh - (CR.bottom - midBottom), w, nh}, mask, RECT{x0, midBottom, x1, CR.bottom});
    };
    side(leftMask, 0, CR.left, LT.y, LB.y);
    side(rightMask, CR.right, mw, RT.y, RB.y);

    // The top and bottom rows: middle tiled from the new corner, then the ends.
    auto edge = [&](TbsBitmap& out, int y0, int y1, int midLeft, int midRight, int newLeft, int newRight) {
        const int h = y1 - y0;
        if (newWidth <= 0 || h <= 0) return;
        out.SetSize(newWidth, h);
        const win::HDC dc = out.DC();
        // Here the tiles begin at the new left corner rather than at 0, so the first whole copy
        // starts right beside the fixed end.
        if (midRight != midLeft) TileX(dc, RECT{newLeft, 0, newRight, h}, mask, RECT{midLeft, y0, midRight, y1});
        CopyPart(dc, RECT{0, 0, midLeft, h}, mask, RECT{0, y0, midLeft, y1});
        CopyPart(dc, RECT{newRight, 0, newWidth, h}, mask, RECT{midRight, y0, mw, y1});
    };
    edge(topMask, 0, CR.top, LT.x, RT.x, NLT.x, NRT.x);
    edge(bottomMask, CR.bottom, mh, LB.x, RB.x, NLB.x, NRB.x);
}

void BuildFrameRegion(win::HRGN& rgn, const TbsFramePoints& p, const TbsFramePoints& n, const TbsPictureRef& mask,
                      int newWidth, int newHeight)
{
    // Set first, so that every early way out hands back 0. New corners that have crossed, as when
    // the window is smaller than its borders, give no region.
    rgn = 0;
    if (n.RightTop.x < n.LeftTop.x || n.LeftBottom.y < n.LeftTop.y) return;
    TbsBitmap top, left, right, bottom;
    BuildFrameBorderMasks(p, n, mask, top, left, right, bottom, newWidth, newHeight);
    const RECT& ncr = n.Client;
    // Turns one border mask into a region already moved to its place in the window; a mask that
    // was not built gives 0 and is passed over below.
    auto part = [](const TbsBitmap& m, int x, int y) -> win::HRGN {
        if (m.Empty()) return 0;
        std::vector<uint8_t> data;
        const win::DWORD size = GetRgnDataFromMask(m, x, y, data);
        return size ? win::ExtCreateRegion(nullptr, size, reinterpret_cast<const win::RGNDATA*>(data.data())) : 0;
    };
    // The client counts as wholly solid and needs no mask. The offsets put the bottom mask under
    // the client and the side masks level with its top, matching the rows each mask was built for.
    win::HRGN parts[5] = {IsEmpty(ncr) ? 0 : win::CreateRectRgn(ncr.left, ncr.top, ncr.right, ncr.bottom),
                          part(top, 0, 0), part(bottom, 0, ncr.bottom), part(left, 0, ncr.top),
                          part(right, ncr.right, ncr.top)};
    for (win::HRGN r : parts) {
        if (!r) continue;
        // The first region found becomes the result and passes to the caller, so it must not be
        // deleted here. The others are merged into it and then released.
        if (!rgn) {
            rgn = r;
            continue;
        }
        win::CombineRgn(rgn, rgn, r, win::RGN_OR);
        win::DeleteObject(r);
    }
}

// ---- layered pictures ---------------------------------------------------------

void MakeLayeredBitmap(const TbsPictureRef& bitmap, const TbsPictureRef& mask, TbsBitmap& dest)
{
    // Without a bitmap dest is untouched; without a mask it is a plain copy and the alpha step is
    // skipped.
    if (bitmap.Empty()) return;
    dest.SetSize(bitmap.width, bitmap.height);
    win::BitBlt(dest.DC(), 0, 0, bitmap.width, bitmap.height, bitmap.dc, 0, 0, win::SRCCOPY);
    if (mask.Empty()) return;
    // The mask is copied into a bitmap of its own size because AlphaFromMask is handed bitmaps,
    // while the mask comes as a reference to a DC.
    TbsBitmap temp;
    temp.SetSize(mask.width, mask.height);
    win::BitBlt(temp.DC(), 0, 0, mask.width, mask.height, mask.dc, 0, 0, win::SRCCOPY);
    AlphaFromMask(dest, temp);
    // Must follow AlphaFromMask, since the colours are fitted to the alpha that step works out.
    // Layered windows expect colour channels no higher than the pixel's alpha.
    dest.ClampColorToAlpha();
}

void UpdateLayeredWindowFromBitmap(const TbsBitmap& bitmap, uint8_t alpha, win::HWND window, win::POINT pos)
{
    const auto& entries = User32Entries();
    // The function is looked up in a table of entries and may be absent; the window is then left
    // as it is, with no error reported.
    if (!entries.UpdateLayeredWindow || bitmap.Empty()) return;
    entries.UpdateLayeredWindow(window, pos, win::SIZE{bitmap.Width(), bitmap.Height()}, bitmap.DC(), alpha);
}
