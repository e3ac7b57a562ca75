#pragma once
// What the drawing units of this folder share behind Gdi.h: the bitmap, pen
// and brush objects, the DC record and the clipped-rectangle walk.

#include "platform/win/Gdi.h"
#include "platform/win/GdiObject.h"
#include "platform/win/Region.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win::gdi {

// The pixels of a surface: zero ones of its own, or pixels decoded elsewhere
// that it takes over. A picture is painted whole as soon as it is made, and
// a new window makes tens of megabytes of them, where a fresh page costs a
// fault (tens of microseconds each on a virtual machine). So the blocks of
// pictures that went are kept, up to a bound, for the next pictures of their
// size (a window closed and made again, a video frame opened again makes the
// same pictures); otherwise zero pixels come from calloc and a large block's
// pages are asked for in one call.
class SurfacePixels {
public:
    SurfacePixels() = default;
    SurfacePixels(const SurfacePixels&) = delete;
    SurfacePixels& operator=(const SurfacePixels&) = delete;

    // count zero pixels (none for 0); throws std::bad_alloc as a vector does.
    void Zero(size_t count);
    void Take(std::vector<uint32_t>& pixels)
    {
        zero_.reset();
        taken_.clear();
        taken_.swap(pixels);
    }
    uint32_t* data() { return zero_ ? zero_.get() : taken_.empty() ? nullptr : taken_.data(); }
    const uint32_t* data() const { return zero_ ? zero_.get() : taken_.empty() ? nullptr : taken_.data(); }
    size_t size() const { return zero_ ? zero_.get_deleter().count : taken_.size(); }
    bool empty() const { return size() == 0; }

private:
    struct Free {
        size_t count; // of pixels
        void operator()(uint32_t* p) const; // kept for a later picture, or freed
    };
    std::unique_ptr<uint32_t, Free> zero_;
    std::vector<uint32_t> taken_;
};

// Pixels of a bitmap. Held by shared_ptr so that a DC keeps the pixels of its
// bitmap even when the bitmap's handle is deleted under it.
struct Surface {
    SurfacePixels pixels;
    int width = 0;
    int height = 0;
    bool mono = false;  // pixels are 0x00000000 or 0x00FFFFFF
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    std::shared_ptr<Surface> surf;
    bool dib = false;    // made as a DIB section: GetObject reports its bits
    HDC selectedIn = 0;  // the memory DC it is selected into
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(GdiKind::Pen) {}
    int style = 0;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;  // DC_PEN: the DC's pen colour
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiKind::Brush) {}
    bool null = false;
    bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
    COLORREF color = 0;
};

// The target of a DC: pixels of a bitmap or of the window system.
struct Target {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool mono = false;
    uint32_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * stride; }
};

// The part of a DC that SaveDC saves.
struct DcAttrs {
    HBITMAP bitmap = 0;
    std::shared_ptr<Surface> surf;
    POINT windowOrg;
    POINT viewportOrg;
    bool hasClip = false;
    Region clip;  // DC device coordinates
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    int rop2 = R2_COPYPEN;
    int polyFill = ALTERNATE;
    UINT textAlign = 0;
    POINT curPos;
    COLORREF dcBrush = 0xFFFFFF;
    COLORREF dcPen = 0;
};

struct Dc {
    HDC handle = 0;
    bool pixelsDc = false;  // made by CreatePixelsDC
    DibPixels ext;          // the pixels of a pixels DC
    POINT base;             // pixel position of the DC's device (0,0)
    RECT limit;             // pixels DC: what the window system lets it touch
    bool hasVis = false;    // pixels DC: the window system's finer limit
    Region vis;             // buffer pixels
    HWND window = 0;
    DcAttrs a;
    std::vector<DcAttrs> saved;

    Region eff;  // the drawable pixels: target bounds, limit and clip
    bool effDirty = true;

    // Window DCs: the pictures of the window's buffer, forgotten where this
    // DC may draw at each hand-out of the pixels (kept.serial last seen).
    std::shared_ptr<KeptPictures> kept;
    mutable uint64_t keptSeen = ~uint64_t{0};
    mutable bool used = false; // GetTarget was called

    // The pixels to draw on or read; on a window DC it first forgets the
    // kept pictures this DC may cover.
    Target GetTarget() const;
    // The pixels' place and size only, for working out where drawing goes.
    Target Pixels() const;
    const Region& Effective();
    // Logical to pixel offset.
    int64_t OffX() const { return int64_t{base.x} + a.viewportOrg.x - a.windowOrg.x; }
    int64_t OffY() const { return int64_t{base.y} + a.viewportOrg.y - a.windowOrg.y; }
};

// The DC of a live handle. Valid until DeleteDC of that handle.
Dc* GetDc(HDC h);

// A rectangle in pixel space with wide coordinates (before clamping).
struct Box {
    int64_t l = 0, t = 0, r = 0, b = 0;
    bool Empty() const { return r <= l || b <= t; }
};
inline Box Intersect(const Box& x, const Box& y)
{
    return Box{std::max(x.l, y.l), std::max(x.t, y.t), std::min(x.r, y.r), std::min(x.b, y.b)};
}
// The logical rectangle [l,r) x [t,b) (normalised) in pixel space.
Box ToPixels(const Dc& dc, int64_t l, int64_t t, int64_t r, int64_t b);

// Calls fn(x0, y0, x1, y1) (ints, non-empty) for each part of box inside the
// DC's drawable pixels.
template <class Fn>
void ForEachClip(Dc& dc, const Box& box, Fn&& fn)
{
    if (box.Empty())
        return;
    const Region& eff = dc.Effective();
    int n = 0;
    const pixman_box32_t* rs = pixman_region32_rectangles(const_cast<pixman_region32_t*>(eff.get()), &n);
    for (int i = 0; i < n; ++i) {
        Box c = Intersect(box, Box{rs[i].x1, rs[i].y1, rs[i].x2, rs[i].y2});
        if (!c.Empty())
            fn(static_cast<int>(c.l), static_cast<int>(c.t), static_cast<int>(c.r), static_cast<int>(c.b));
    }
}

constexpr uint32_t ColorToPixel(COLORREF c)
{
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF PixelToColor(uint32_t p)
{
    return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}
// A colour drawn on a monochrome surface: the nearer of black and white.
constexpr uint32_t MonoPixel(COLORREF c)
{
    return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 384 ? 0x00FFFFFFu : 0u;
}
inline uint32_t DrawPixel(const Target& t, COLORREF c) { return t.mono ? MonoPixel(c) : ColorToPixel(c); }

// n pixels of one value, four at a time: most of what a window paints is
// such runs, and the compiler leaves the plain loop one pixel a step.
inline void FillPixels(uint32_t* d, ptrdiff_t n, uint32_t v)
{
    ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi32(static_cast<int>(v));
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), q);
#endif
    for (; i < n; ++i)
        d[i] = v;
}

// The brush colour the DC paints with; false for a null or stale brush.
bool BrushColor(Dc& dc, HBRUSH brush, COLORREF* color);

// One row of a ternary raster operation (rop3 = bits 16-23 of the code).
void RopRow(uint8_t rop3, uint32_t* d, const uint32_t* s, uint32_t pat, int n);
// A mix mode (R2_*) applied to one pixel.
inline uint32_t Mix(int rop2, uint32_t pen, uint32_t dst)
{
    unsigned t = static_cast<unsigned>(rop2 - 1) & 15u;
    uint32_t r = 0;
    if (t & 1u) r |= ~pen & ~dst;
    if (t & 2u) r |= ~pen & dst;
    if (t & 4u) r |= pen & ~dst;
    if (t & 8u) r |= pen & dst;
    return r;
}

} // namespace win::gdi
