/*
 * Fits a skin element's picture and the rectangles inside it to a control's size, and keeps
 * finished cuts for reuse. The anchor points from CopyFrame decide the resize mode, and FitSize,
 * CutImage and CalcObjectRect all branch on ResizeMode. FitSize settles the size and the moved
 * points, so it comes before CutImage and CutKey for that size. A key from CutKey lets TbsKeptCuts
 * hand back an earlier picture instead of cutting it again. The two free functions copy picture
 * areas without any resizing.
 */
#include "skin/controls/bsSkinGeometry.h"

#include "skin/data/bsBitmap.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"

#include <algorithm>
#include <cstring>

// Gives -1 for no element, 0 for a fixed size, 1 for both directions, 2 for width only and 3 for
// height only. The right bottom point is tested first because a frame that grows both ways has the
// other points set too.
int32_t TbsSkinGeometry::GetResizeMode() const
{
    if (IsNullRect(SkinRect)) return -1;
    if (RightBottomPoint.x != 0 && RightBottomPoint.y != 0) return 1;
    if (RightTopPoint.x != 0 || RightTopPoint.y != 0) return 2;
    if (LeftBottomPoint.x != 0 || LeftBottomPoint.y != 0) return 3;
    return 0;
}

// ResizeMode is not touched here, yet the sizing methods depend on it.
void TbsSkinGeometry::CopyFrame(const TbsDataSkinCustomControl& d)
{
    LeftTopPoint = d.LeftTopPoint;
    RightTopPoint = d.RightTopPoint;
    LeftBottomPoint = d.LeftBottomPoint;
    RightBottomPoint = d.RightBottomPoint;
    SkinRect = d.SkinRect;
    SkinClientRect = d.ClientRect;
    StretchEffect = d.StretchEffect;
    StretchType = d.StretchType;
    LeftStretch = d.LeftStretch;
    TopStretch = d.TopStretch;
    RightStretch = d.RightStretch;
    BottomStretch = d.BottomStretch;
}

// Points right of the stretching part move by the extra width, those below it by the extra height.
// With a 100 by 30 skin in mode 2, asking for 160 by 50 gives 160 by 30 and moves a right top
// point from x 90 to 150. Points a mode does not use keep their former values.
void TbsSkinGeometry::FitSize(int& w, int& h)
{
    const int sw = RectWidth(SkinRect);
    const int sh = RectHeight(SkinRect);
    const int dw = w - sw;
    const int dh = h - sh;
    switch (ResizeMode) {
    case 0:
        w = sw;
        h = sh;
        NewClientRect = SkinClientRect;
        break;
    case 1:
        NewLeftTopPoint = LeftTopPoint;
        NewRightTopPoint = {RightTopPoint.x + dw, RightTopPoint.y};
        NewLeftBottomPoint = {LeftBottomPoint.x, LeftBottomPoint.y + dh};
        NewRightBottomPoint = {RightBottomPoint.x + dw, RightBottomPoint.y + dh};
        NewClientRect = SkinClientRect;
        NewClientRect.right += dw;
        NewClientRect.bottom += dh;
        break;
    case 2:
        h = sh;
        NewLeftTopPoint = LeftTopPoint;
        NewRightTopPoint = {RightTopPoint.x + dw, RightTopPoint.y};
        NewClientRect = SkinClientRect;
        NewClientRect.right += dw;
        break;
    case 3:
        w = sw;
        NewLeftTopPoint = LeftTopPoint;
        NewLeftBottomPoint = {LeftBottomPoint.x, LeftBottomPoint.y + dh};
        NewClientRect = SkinClientRect;
        NewClientRect.bottom += dh;
        break;
    default: break;
    }
}

void TbsSkinGeometry::CutImage(TbsBitmap& b, const TbsPictureRef& source, const win::RECT& r, int width,
                               int height) const
{
    // Nothing to cut leaves b as it was, so the caller can't take a changed b for granted.
    if (source.Empty() || IsNullRect(r)) return;
    switch (ResizeMode) {
    case 0:
        b.SetSize(RectWidth(r), RectHeight(r));
        win::BitBlt(b.DC(), 0, 0, RectWidth(r), RectHeight(r), source.dc, r.left, r.top, win::SRCCOPY);
        break;
    case 1:
        BuildFrameImage(OldPoints(), NewPoints(), b, source, r, width, height, true, Stretch());
        break;
    case 2:
        // The right end is the distance from the right point to the skin's edge: 100 - 90 gives a
        // fixed end of 10. Mode 3 does the same for the bottom.
        BuildHStripImage(LeftTopPoint.x, RectWidth(SkinRect) - RightTopPoint.x, b, source, r, width, RectHeight(r),
                         StretchEffect);
        break;
    case 3:
        BuildVStripImage(LeftTopPoint.y, RectHeight(SkinRect) - LeftBottomPoint.y, b, source, r, RectWidth(r), height,
                         StretchEffect);
        break;
    default: break;
    }
}

std::vector<int64_t> TbsSkinGeometry::CutKey(const TbsSkinData* data, const TbsSkinPicture* source,
                                             const win::RECT& r, int width, int height) const
{
    // Holds the inputs of a cut in a fixed order, so two equal keys mean the same picture. The
    // generation and the handle tell apart skins or pictures that come to lie at the same address.
    std::vector<int64_t> k{reinterpret_cast<intptr_t>(data), data ? data->Generation() : 0,
                           reinterpret_cast<intptr_t>(source),
                           source ? static_cast<int64_t>(source->Handle()) : 0,
                           width, height, ResizeMode, StretchEffect, static_cast<int64_t>(StretchType),
                           LeftStretch, TopStretch, RightStretch, BottomStretch};
    for (const win::POINT& p : {LeftTopPoint, RightTopPoint, LeftBottomPoint, RightBottomPoint, NewLeftTopPoint,
                                NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint})
        k.insert(k.end(), {p.x, p.y});
    for (const win::RECT& q : {r, SkinRect, SkinClientRect, NewClientRect})
        k.insert(k.end(), {q.left, q.top, q.right, q.bottom});
    return k;
}

void TbsSkinGeometry::CalcObjectRect(const win::RECT& r, win::RECT& newR, int width, int height) const
{
    const int sw = RectWidth(SkinRect);
    const int sh = RectHeight(SkinRect);
    const int dw = width - sw;
    const int dh = height - sh;
    newR = r;
    auto move = [&](int dx, int dy) {
        newR.left += dx;
        newR.right += dx;
        newR.top += dy;
        newR.bottom += dy;
    };
    switch (ResizeMode) {
    case 1: {
        // An object wholly inside a corner moves with it, and one reaching from corner to corner
        // stretches between them. With a skin 100 wide, a control 160 wide and a right corner from
        // 90, a button at 92 to 98 goes to 152 to 158. Objects that fit neither case stay put.
        const win::RECT lt{0, 0, LeftTopPoint.x, LeftTopPoint.y};
        const win::RECT rt{RightTopPoint.x, 0, sw, RightTopPoint.y};
        const win::RECT lb{0, LeftBottomPoint.y, LeftBottomPoint.x, sh};
        const win::RECT rb{RightBottomPoint.x, RightBottomPoint.y, sw, sh};
        if (RectInRect(r, lt)) return;
        if (RectInRect(r, rt)) return move(dw, 0);
        if (RectInRect(r, lb)) return move(0, dh);
        if (RectInRect(r, rb)) return move(dw, dh);
        const win::POINT tl{r.left, r.top};
        const win::POINT br{r.right, r.bottom};
        if (IsPointInRect(lt, tl) && IsPointInRect(rb, br)) {
            newR.right += dw;
            newR.bottom += dh;
        } else if (IsPointInRect(lt, tl) && IsPointInRect(rt, br)) {
            newR.right += dw;
        } else if (IsPointInRect(lb, tl) && IsPointInRect(rb, br)) {
            newR.right += dw;
            move(0, dh);
        } else if (IsPointInRect(lt, tl) && IsPointInRect(lb, br)) {
            newR.bottom += dh;
        } else if (IsPointInRect(rt, tl) && IsPointInRect(rb, br)) {
            move(dw, 0);
            newR.bottom += dh;
        }
        return;
    }
    case 2:
        // An object spanning the stretching part grows, one starting at or past the right point
        // moves, and others stay.
        if (r.left <= LeftTopPoint.x && r.right >= RightTopPoint.x)
            newR.right += dw;
        else if (r.left >= RightTopPoint.x && r.right > RightTopPoint.x)
            move(dw, 0);
        return;
    case 3:
        if (r.top <= LeftTopPoint.y && r.bottom >= LeftBottomPoint.y)
            newR.bottom += dh;
        else if (r.top >= LeftBottomPoint.y && r.bottom > LeftBottomPoint.y)
            move(0, dh);
        return;
    default: return;
    }
}

void CopyPictureArea(TbsBitmap& b, const TbsSkinPicture& picture, const win::RECT& r)
{
    // Pixel by pixel: the picture's bitmap may be selected into a DC
    // already, and a bitmap can be selected into one DC only.
    if (IsNullRect(r)) return;
    b.SetSize(RectWidth(r), RectHeight(r));
    for (int y = 0; y < b.Height(); ++y) {
        const uint32_t* row = picture.ScanLine(r.top + y);
        TbsColor* out = b.GetScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            const int sx = r.left + x;
            // Pixels outside the picture become 0, so b still has the full size of r.
            out[x] = row && sx >= 0 && sx < picture.Width() ? row[sx] : 0;
        }
    }
}

void DrawPictureAreaKeyed(TbsBitmap& dest, int x, int y, const TbsSkinPicture& picture, const win::RECT& r)
{
    if (IsNullRect(r) || dest.Empty()) return;
    const win::RECT in{std::max(r.left, 0), std::max(r.top, 0), std::min<int>(r.right, picture.Width()),
                       std::min<int>(r.bottom, picture.Height())};
    if (IsNullRect(in)) return;
    const uint32_t* last = picture.ScanLine(in.bottom - 1);
    if (!last) return;
    // The bottom left pixel of the clipped area is the transparent colour, compared without its
    // alpha byte.
    const uint32_t key = last[in.left] & 0xFFFFFFu;
    for (int sy = in.top; sy < in.bottom; ++sy) {
        // Counted from r, not from the clipped area, so clipping does not shift the picture: with
        // r.left at -3 the first column drawn lands at x + 3.
        const int dy = y + sy - r.top;
        if (dy < 0 || dy >= dest.Height()) continue;
        const uint32_t* row = picture.ScanLine(sy);
        for (int sx = in.left; sx < in.right; ++sx) {
            const int dx = x + sx - r.left;
            if (dx < 0 || dx >= dest.Width() || (row[sx] & 0xFFFFFFu) == key) continue;
            *dest.GetPixelPtr(dx, dy) = row[sx] | 0xFF000000u;
        }
    }
}

struct TbsKeptCuts::Cut {
    std::vector<int64_t> key;
    TbsBitmap picture;
};

namespace {

// b made the size of from, with its pixels; false when it cannot be.
bool CopyPixels(const TbsBitmap& from, TbsBitmap& b)
{
    if (!from.Bits() || from.Width() <= 0 || from.Height() <= 0) return false;
    b.SetSize(from.Width(), from.Height());
    // SetSize may not have produced the bitmap, and the copy below needs its full size.
    if (!b.Bits() || b.Width() != from.Width() || b.Height() != from.Height()) return false;
    std::memcpy(b.Bits(), from.Bits(), static_cast<size_t>(from.Width()) * from.Height() * sizeof(TbsColor));
    return true;
}

} // namespace

bool TbsKeptCuts::CopyTo(const std::vector<int64_t>& key, TbsBitmap& b) const
{
    // Keep leaves at most one entry per key, so the first match settles it. A failed copy counts
    // as a miss.
    for (const auto& c : cuts_)
        if (c->key == key) return CopyPixels(c->picture, b);
    return false;
}

void TbsKeptCuts::Keep(std::vector<int64_t> key, const TbsBitmap& b)
{
    std::erase_if(cuts_, [&](const auto& c) { return c->key == key; });
    auto c = std::make_shared<Cut>();
    c->key = std::move(key);
    // Returns before the eviction, so a failed copy costs no other entry. When full, the oldest
    // entry goes, however recently CopyTo used it.
    if (!CopyPixels(b, c->picture)) return;
    if (cuts_.size() >= most_) cuts_.erase(cuts_.begin());
    cuts_.push_back(std::move(c));
}
