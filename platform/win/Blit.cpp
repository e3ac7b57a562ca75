// The raster loops: BitBlt and PatBlt with any raster operation, the
// nearest-neighbour stretch, AlphaBlend and TransparentBlt. The inner loops
// work on whole 32-bit pixels (two channels per 32-bit lane where they
// multiply) so that the compiler vectorises them.

#include "platform/win/Font.h"
#include "platform/win/GdiInternal.h"

#include <cstring>

namespace win {

using namespace gdi;

namespace gdi {

void RopRow(uint8_t rop3, uint32_t* d, const uint32_t* s, uint32_t p, int n)
{
    switch (rop3) {
    case 0xCC: CopyPixels(d, s, static_cast<size_t>(n)); return;                  // SRCCOPY
    case 0xEE: for (int i = 0; i < n; ++i) d[i] |= s[i]; return;                  // SRCPAINT
    case 0x88: for (int i = 0; i < n; ++i) d[i] &= s[i]; return;                  // SRCAND
    case 0x66: for (int i = 0; i < n; ++i) d[i] ^= s[i]; return;                  // SRCINVERT
    case 0x44: for (int i = 0; i < n; ++i) d[i] = s[i] & ~d[i]; return;           // SRCERASE
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i]; return;                  // NOTSRCCOPY
    case 0x11: for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]); return;         // NOTSRCERASE
    case 0xC0: for (int i = 0; i < n; ++i) d[i] = s[i] & p; return;               // MERGECOPY
    case 0xBB: for (int i = 0; i < n; ++i) d[i] = ~s[i] | d[i]; return;           // MERGEPAINT
    case 0xF0: FillPixels(d, n, p); return;                                       // PATCOPY
    case 0x5A: for (int i = 0; i < n; ++i) d[i] ^= p; return;                     // PATINVERT
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i]; return;                  // DSTINVERT
    case 0x00: std::fill(d, d + n, 0u); return;                                   // BLACKNESS
    case 0xFF: std::fill(d, d + n, 0x00FFFFFFu); return;                          // WHITENESS: a white fill
    case 0xAA: return;                                                            // the destination
    default: break;
    }
    // Any other operation from its truth table: bit (P<<2 | S<<1 | D) of rop3.
    for (int i = 0; i < n; ++i) {
        uint32_t sv = s ? s[i] : 0u, dv = d[i], r = 0;
        for (unsigned k = 0; k < 8; ++k)
            if (rop3 & (1u << k))
                r |= ((k & 4u) ? p : ~p) & ((k & 2u) ? sv : ~sv) & ((k & 1u) ? dv : ~dv);
        d[i] = r;
    }
}

} // namespace gdi

namespace {

bool UsesSource(uint8_t rop3) { return ((rop3 >> 2) ^ rop3) & 0x33; }
bool UsesPattern(uint8_t rop3) { return ((rop3 >> 4) ^ rop3) & 0x0F; }

// The DC's brush as a pattern pixel; false for a null (or stale) brush,
// with which operations that use the pattern draw nothing.
bool PatternPixel(Dc& dc, const Target& t, uint8_t rop3, uint32_t* pat)
{
    *pat = 0;
    if (!UsesPattern(rop3))
        return true;
    COLORREF c;
    if (!BrushColor(dc, dc.a.brush, &c))
        return false;
    *pat = DrawPixel(t, c);
    return true;
}

// Where source pixels are read: the source target itself, or a copy of the
// part [need] of it when source and destination share pixels (overlapping
// copies read the picture as it was before the call).
struct Source {
    Target t;
    std::vector<uint32_t> copy;
    int ox = 0, oy = 0, cw = 0; // the copied box's origin and width

    Source(const Target& src, const Target& dst, const Box& need) : t(src)
    {
        if (!src.bits || src.bits != dst.bits)
            return;
        Box b = Intersect(need, Box{0, 0, src.width, src.height});
        if (b.Empty())
            return;
        ox = static_cast<int>(b.l);
        oy = static_cast<int>(b.t);
        cw = static_cast<int>(b.r - b.l);
        int ch = static_cast<int>(b.b - b.t);
        copy.resize(static_cast<size_t>(cw) * static_cast<size_t>(ch));
        for (int y = 0; y < ch; ++y)
            std::memcpy(copy.data() + static_cast<size_t>(y) * static_cast<size_t>(cw), src.Row(oy + y) + ox,
                        static_cast<size_t>(cw) * 4);
    }
    // Pixel (x, y) of the source; x may run on along the row.
    const uint32_t* At(int64_t x, int64_t y) const
    {
        if (copy.empty())
            return t.Row(static_cast<int>(y)) + x;
        return copy.data() + (y - oy) * cw + (x - ox);
    }
};

// Colour <-> monochrome conversion of source pixels, as the familiar API does.
struct Convert {
    enum Kind { None, MonoToColor, ColorToMono } kind = None;
    uint32_t black = 0, white = 0, key = 0;

    Convert(Dc& dst, const Target& dt, Dc& src, const Target& st)
    {
        if (st.mono && !dt.mono) {
            kind = MonoToColor;
            black = ColorToPixel(dst.a.textColor);
            white = ColorToPixel(dst.a.bkColor);
        } else if (!st.mono && dt.mono) {
            kind = ColorToMono;
            key = ColorToPixel(src.a.bkColor);
        }
    }
    void Row(uint32_t* out, const uint32_t* in, int n) const
    {
        if (kind == MonoToColor)
            for (int i = 0; i < n; ++i)
                out[i] = in[i] & 0xFFFFFFu ? white : black;
        else
            for (int i = 0; i < n; ++i)
                out[i] = (in[i] & 0xFFFFFFu) == key ? 0x00FFFFFFu : 0u;
    }
};

void MaskMono(const Target& t, uint32_t* d, int n)
{
    if (t.mono)
        for (int i = 0; i < n; ++i)
            d[i] &= 0x00FFFFFFu;
}

// Destination columns (or rows) of a stretch: for each pixel position p in
// [from, to) the source position, following the rule in Gdi.h. dstStart and
// W describe the normalised destination span, srcStart and SW the source's.
// The rule is srcStart + (2j + 1) * SW / (2W), j the destination index
// (counted from the far end when mirrored), rounded toward zero. Only the
// first position is divided (in 128 bits, as the product may not fit in 64);
// the rest step the quotient and remainder by 2 * SW / (2W).
std::vector<int64_t> StretchMap(int64_t from, int64_t to, int64_t dstStart, int64_t W, int64_t srcStart, int64_t SW,
                                bool mirror)
{
    std::vector<int64_t> m;
    if (to <= from || W <= 0)
        return m;
    m.resize(static_cast<size_t>(to - from));
    // Rounding toward zero of a negative quotient is the floor of the
    // positive one, negated: work on |SW| and put the sign back.
    const int64_t sign = SW < 0 ? -1 : 1;
    const int64_t a = SW < 0 ? -SW : SW;
    const int64_t d = 2 * W;
    const int64_t j0 = mirror ? W - 1 - (from - dstStart) : from - dstStart;
    const __int128 num = (2 * __int128{j0} + 1) * a;
    int64_t q = static_cast<int64_t>(num / d), r = static_cast<int64_t>(num % d);
    const int64_t stepQ = (2 * a) / d, stepR = (2 * a) % d;
    for (size_t k = 0; k < m.size(); ++k) {
        m[k] = srcStart + sign * q;
        if (!mirror) {
            q += stepQ;
            r += stepR;
            if (r >= d) {
                r -= d;
                ++q;
            }
        } else {
            q -= stepQ;
            r -= stepR;
            if (r < 0) {
                r += d;
                --q;
            }
        }
    }
    return m;
}

// The part [lo, hi) of a monotonic map whose source lies in [0, limit).
void ValidSpan(const std::vector<int64_t>& m, int64_t limit, size_t* lo, size_t* hi)
{
    size_t a = 0, b = m.size();
    while (a < b && (m[a] < 0 || m[a] >= limit))
        ++a;
    while (b > a && (m[b - 1] < 0 || m[b - 1] >= limit))
        --b;
    *lo = a;
    *hi = b;
}

// A stretched transfer: for every visible destination row, fills a row of
// sampled (and converted) source pixels and hands it to row(dst, src, n).
struct Stretch {
    Dc* dst = nullptr;
    Dc* src = nullptr;
    Box dbox;           // normalised destination, pixels
    std::vector<int64_t> xmap, ymap;
    int64_t visL = 0, visT = 0;

    // False when nothing can be drawn.
    bool Setup(Dc& d, int x, int y, int w, int h, Dc& s, int sx, int sy, int sw, int sh, const Target& st)
    {
        dst = &d;
        src = &s;
        if (w == 0 || h == 0 || sw == 0 || sh == 0)
            return false;
        dbox = ToPixels(d, x, y, int64_t{x} + w, int64_t{y} + h);
        Box sbox = ToPixels(s, sx, sy, int64_t{sx} + sw, int64_t{sy} + sh);
        Box vis = Intersect(dbox, [&] {
            RECT b = d.Effective().Box();
            return Box{b.left, b.top, b.right, b.bottom};
        }());
        if (vis.Empty())
            return false;
        xmap = StretchMap(vis.l, vis.r, dbox.l, dbox.r - dbox.l, sbox.l, sbox.r - sbox.l, (w < 0) != (sw < 0));
        ymap = StretchMap(vis.t, vis.b, dbox.t, dbox.b - dbox.t, sbox.t, sbox.b - sbox.t, (h < 0) != (sh < 0));
        size_t x0, x1, y0, y1;
        ValidSpan(xmap, st.width, &x0, &x1);
        ValidSpan(ymap, st.height, &y0, &y1);
        if (x0 >= x1 || y0 >= y1)
            return false;
        xmap = std::vector<int64_t>(xmap.begin() + static_cast<ptrdiff_t>(x0), xmap.begin() + static_cast<ptrdiff_t>(x1));
        ymap = std::vector<int64_t>(ymap.begin() + static_cast<ptrdiff_t>(y0), ymap.begin() + static_cast<ptrdiff_t>(y1));
        visL = vis.l + static_cast<int64_t>(x0);
        visT = vis.t + static_cast<int64_t>(y0);
        dbox = Box{visL, visT, visL + static_cast<int64_t>(xmap.size()), visT + static_cast<int64_t>(ymap.size())};
        return true;
    }

    // The source pixels the mapped rows and columns read.
    Box SourceBox() const
    {
        auto [x0, x1] = std::minmax_element(xmap.begin(), xmap.end());
        auto [y0, y1] = std::minmax_element(ymap.begin(), ymap.end());
        return Box{*x0, *y0, *x1 + 1, *y1 + 1};
    }

    template <class RowFn>
    void Run(const Target& dt, const Source& source, const Convert& conv, RowFn&& row)
    {
        std::vector<uint32_t> tmp(xmap.size());
        // Columns relative to the leftmost one read, so rows start at a real pixel.
        int64_t xmin = *std::min_element(xmap.begin(), xmap.end());
        std::vector<int32_t> xrel(xmap.size());
        bool straight = conv.kind == Convert::None; // columns 1:1 and nothing to convert
        for (size_t i = 0; i < xmap.size(); ++i) {
            xrel[i] = static_cast<int32_t>(xmap[i] - xmin);
            straight = straight && xrel[i] == static_cast<int32_t>(i);
        }
        ForEachClip(*dst, dbox, [&](int x0, int y0, int x1, int y1) {
            int64_t sampled = -1; // the source row tmp holds (enlarging repeats rows)
            for (int py = y0; py < y1; ++py) {
                int64_t sy = ymap[static_cast<size_t>(py - visT)];
                int n = x1 - x0;
                if (straight) {
                    // Only rows are stretched: the source row is the sample.
                    row(dt.Row(py) + x0, source.At(xmin, sy) + (x0 - visL), n);
                    continue;
                }
                if (sy != sampled) {
                    const uint32_t* srow = source.At(xmin, sy);
                    const int32_t* xm = xrel.data() + (x0 - visL);
                    for (int i = 0; i < n; ++i)
                        tmp[static_cast<size_t>(i)] = srow[xm[i]];
                    if (conv.kind != Convert::None)
                        conv.Row(tmp.data(), tmp.data(), n);
                    sampled = sy;
                }
                row(dt.Row(py) + x0, tmp.data(), n);
            }
        });
    }
};

// A 1:1 transfer: the destination box clipped to where the source exists;
// calls row(dst, src, n) per clipped row.
template <class RowFn>
bool Direct(Dc& d, int x, int y, int w, int h, Dc& s, int sx, int sy, RowFn&& row)
{
    Target dt = d.GetTarget(), st = s.GetTarget();
    if (w <= 0 || h <= 0 || !dt.bits || !st.bits)
        return true;
    Box dst = ToPixels(d, x, y, int64_t{x} + w, int64_t{y} + h);
    int64_t ddx = dst.l - (sx + s.OffX()), ddy = dst.t - (sy + s.OffY()); // dst pixel - src pixel
    dst = Intersect(dst, Box{ddx, ddy, ddx + st.width, ddy + st.height});
    Source source(st, dt, Box{dst.l - ddx, dst.t - ddy, dst.r - ddx, dst.b - ddy});
    Convert conv(d, dt, s, st);
    std::vector<uint32_t> tmp;
    ForEachClip(d, dst, [&](int x0, int y0, int x1, int y1) {
        int n = x1 - x0;
        for (int py = y0; py < y1; ++py) {
            const uint32_t* srow = source.At(x0 - ddx, py - ddy);
            if (conv.kind != Convert::None) {
                tmp.resize(static_cast<size_t>(n));
                conv.Row(tmp.data(), srow, n);
                srow = tmp.data();
            }
            row(dt.Row(py) + x0, srow, n);
        }
    });
    return true;
}

// ---- blend rows ----------------------------------------------------------------

// x / 255 rounded, on two 16-bit lanes (bits 0-15 and 16-31) each <= 65025.
inline uint32_t Div255x2(uint32_t v)
{
    v += 0x00800080u;
    return ((v + ((v >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// Per-byte a + b, saturating at 255.
inline uint32_t AddSat(uint32_t a, uint32_t b)
{
    uint32_t sum = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
    uint32_t carry = ((a & b) | ((a | b) & sum)) & 0x80808080u;
    return (sum ^ ((a ^ b) & 0x80808080u)) | ((carry >> 7) * 0xFFu);
}

// Eight pixels at a time as sixteen 16-bit lanes (B,R and G,A of each
// pixel): every product stays below 2^16, so lanes never carry into each
// other. GCC and clang map these vector types onto whatever the processor
// has (two SSE2 halves, or AVX2 in the clone picked at load time); the
// scalar forms finish the rows and are the same formulas.
// clang refuses 32-byte vector arguments in the SSE2 clone, so it gets
// 16-byte vectors (its builds are the fuzzing ones).
#if defined(__clang__)
constexpr int kLanes = 4; // pixels per vector
#else
constexpr int kLanes = 8;
#endif
typedef uint32_t U32x4 __attribute__((vector_size(kLanes * 4)));
typedef uint16_t U16x8 __attribute__((vector_size(kLanes * 4)));
#define QUENLO_SIMD_CLONES __attribute__((target_clones("avx2", "default")))

inline U16x8 Div255v(U16x8 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline U16x8 Splat(uint16_t v)
{
    U16x8 out;
    for (size_t i = 0; i < sizeof out / sizeof out[0]; ++i)
        out[i] = v;
    return out;
}

inline U16x8 Min255v(U16x8 x)
{
    U16x8 m = Splat(255);
    U16x8 over = reinterpret_cast<U16x8>(x > m);
    return (x & ~over) | (m & over);
}

inline U32x4 Load4(const uint32_t* p)
{
    U32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store4(uint32_t* p, U32x4 v) { std::memcpy(p, &v, sizeof v); }

inline U16x8 Lo(U32x4 v) { return reinterpret_cast<U16x8>(v & 0x00FF00FFu); }
inline U16x8 Hi(U32x4 v) { return reinterpret_cast<U16x8>((v >> 8) & 0x00FF00FFu); }
inline U32x4 Join(U16x8 lo, U16x8 hi) { return reinterpret_cast<U32x4>(lo) | (reinterpret_cast<U32x4>(hi) << 8); }

// 255 - alpha (the A lane of hi) in both lanes of each pixel.
inline U16x8 InvAlpha(U16x8 hi)
{
    U32x4 ia = 255u - (reinterpret_cast<U32x4>(hi) >> 16);
    return reinterpret_cast<U16x8>(ia | (ia << 16));
}

// Premultiplied source over, constant alpha 255.
QUENLO_SIMD_CLONES
void BlendPremul(uint32_t* __restrict d, const uint32_t* __restrict s, int n)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        U32x4 sv = Load4(s + i), dv = Load4(d + i);
        U16x8 slo = Lo(sv), shi = Hi(sv), ia = InvAlpha(shi);
        Store4(d + i, Join(Min255v(slo + Div255v(Lo(dv) * ia)), Min255v(shi + Div255v(Hi(dv) * ia))));
    }
    for (; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t ia = 255u - (sp >> 24);
        uint32_t rb = Div255x2((dp & 0x00FF00FFu) * ia);
        uint32_t ag = Div255x2(((dp >> 8) & 0x00FF00FFu) * ia);
        d[i] = AddSat(sp, rb | (ag << 8));
    }
}

// Premultiplied source scaled by k, then over.
QUENLO_SIMD_CLONES
void BlendPremulK(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t k)
{
    int i = 0;
    const U16x8 kv = Splat(static_cast<uint16_t>(k));
    for (; i + kLanes <= n; i += kLanes) {
        U32x4 sv = Load4(s + i), dv = Load4(d + i);
        U16x8 slo = Div255v(Lo(sv) * kv), shi = Div255v(Hi(sv) * kv), ia = InvAlpha(shi);
        Store4(d + i, Join(Min255v(slo + Div255v(Lo(dv) * ia)), Min255v(shi + Div255v(Hi(dv) * ia))));
    }
    for (; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t ss = Div255x2((sp & 0x00FF00FFu) * k) | (Div255x2(((sp >> 8) & 0x00FF00FFu) * k) << 8);
        uint32_t ia = 255u - (ss >> 24);
        uint32_t rb = Div255x2((dp & 0x00FF00FFu) * ia);
        uint32_t ag = Div255x2(((dp >> 8) & 0x00FF00FFu) * ia);
        d[i] = AddSat(ss, rb | (ag << 8));
    }
}

// Opaque source mixed by k.
QUENLO_SIMD_CLONES
void BlendConst(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t k)
{
    uint32_t ik = 255u - k;
    int i = 0;
    const U16x8 kv = Splat(static_cast<uint16_t>(k)), ikv = Splat(static_cast<uint16_t>(ik));
    for (; i + kLanes <= n; i += kLanes) {
        U32x4 sv = Load4(s + i), dv = Load4(d + i);
        Store4(d + i, Join(Div255v(Lo(sv) * kv + Lo(dv) * ikv), Div255v(Hi(sv) * kv + Hi(dv) * ikv)));
    }
    for (; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t rb = Div255x2((sp & 0x00FF00FFu) * k + (dp & 0x00FF00FFu) * ik);
        uint32_t ag = Div255x2(((sp >> 8) & 0x00FF00FFu) * k + ((dp >> 8) & 0x00FF00FFu) * ik);
        d[i] = rb | (ag << 8);
    }
}

QUENLO_SIMD_CLONES
void KeyRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key)
{
    int i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        U32x4 sv = Load4(s + i), dv = Load4(d + i);
        U32x4 keep = reinterpret_cast<U32x4>(((sv ^ key) & 0xFFFFFFu) == 0u); // all ones where keyed
        Store4(d + i, (dv & keep) | (sv & ~keep));
    }
    for (; i < n; ++i)
        d[i] = ((s[i] ^ key) & 0xFFFFFFu) ? s[i] : d[i];
}

} // namespace

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop)
{
    Dc* dc = GetDc(h);
    uint8_t r3 = static_cast<uint8_t>(rop >> 16);
    if (!dc || UsesSource(r3))
        return FALSE;
    Target t = dc->GetTarget();
    uint32_t pat;
    if (!PatternPixel(*dc, t, r3, &pat))
        return TRUE;
    ForEachClip(*dc, ToPixels(*dc, x, y, int64_t{x} + w, int64_t{y} + hgt), [&](int x0, int y0, int x1, int y1) {
        for (int py = y0; py < y1; ++py) {
            RopRow(r3, t.Row(py) + x0, nullptr, pat, x1 - x0);
            MaskMono(t, t.Row(py) + x0, x1 - x0);
        }
    });
    return TRUE;
}

BOOL BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, DWORD rop)
{
    uint8_t r3 = static_cast<uint8_t>(rop >> 16);
    if (!UsesSource(r3))
        return PatBlt(hd, x, y, w, h, rop);
    Dc* d = GetDc(hd);
    Dc* s = GetDc(hs);
    if (!d || !s)
        return FALSE;
    Target dt = d->GetTarget();
    uint32_t pat;
    if (!PatternPixel(*d, dt, r3, &pat))
        return TRUE;
    return Direct(*d, x, y, w, h, *s, sx, sy, [&](uint32_t* dr, const uint32_t* sr, int n) {
        RopRow(r3, dr, sr, pat, n);
        MaskMono(dt, dr, n);
    });
}

BOOL StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, DWORD rop)
{
    uint8_t r3 = static_cast<uint8_t>(rop >> 16);
    if (!UsesSource(r3))
        return PatBlt(hd, x, y, w, h, rop);
    Dc* d = GetDc(hd);
    Dc* s = GetDc(hs);
    if (!d || !s)
        return FALSE;
    if (w == sw && h == sh && w > 0 && h > 0)
        return BitBlt(hd, x, y, w, h, hs, sx, sy, rop);
    Target dt = d->GetTarget(), st = s->GetTarget();
    if (!dt.bits || !st.bits)
        return TRUE;
    Stretch str;
    if (!str.Setup(*d, x, y, w, h, *s, sx, sy, sw, sh, st))
        return TRUE;
    uint32_t pat;
    if (!PatternPixel(*d, dt, r3, &pat))
        return TRUE;
    Source source(st, dt, str.SourceBox());
    Convert conv(*d, dt, *s, st);
    str.Run(dt, source, conv, [&](uint32_t* dr, const uint32_t* sr, int n) {
        RopRow(r3, dr, sr, pat, n);
        MaskMono(dt, dr, n);
    });
    return TRUE;
}

BOOL AlphaBlend(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, BLENDFUNCTION bf)
{
    Dc* d = GetDc(hd);
    Dc* s = GetDc(hs);
    if (!d || !s || bf.BlendOp != AC_SRC_OVER || bf.BlendFlags != 0 || (bf.AlphaFormat & ~AC_SRC_ALPHA) != 0)
        return FALSE;
    if (w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    uint32_t k = bf.SourceConstantAlpha;
    bool premul = bf.AlphaFormat == AC_SRC_ALPHA;
    Target dt = d->GetTarget(), st = s->GetTarget();
    auto row = [&](uint32_t* dr, const uint32_t* sr, int n) {
        if (!premul)
            BlendConst(dr, sr, n, k);
        else if (k == 255)
            BlendPremul(dr, sr, n);
        else
            BlendPremulK(dr, sr, n, k);
        MaskMono(dt, dr, n);
    };
    if (w == sw && h == sh)
        return Direct(*d, x, y, w, h, *s, sx, sy, row);
    if (!dt.bits || !st.bits)
        return TRUE;
    Stretch str;
    if (!str.Setup(*d, x, y, w, h, *s, sx, sy, sw, sh, st))
        return TRUE;
    Source source(st, dt, str.SourceBox());
    str.Run(dt, source, Convert(*d, dt, *s, st), row);
    return TRUE;
}

BOOL TransparentBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, UINT transparent)
{
    Dc* d = GetDc(hd);
    Dc* s = GetDc(hs);
    if (!d || !s || w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    uint32_t key = ColorToPixel(transparent);
    Target dt = d->GetTarget(), st = s->GetTarget();
    // The key is compared with the source as stored, before any conversion.
    auto row = [&](uint32_t* dr, const uint32_t* sr, int n) {
        KeyRow(dr, sr, n, key);
        MaskMono(dt, dr, n);
    };
    if (dt.mono != st.mono)
        return FALSE;
    if (w == sw && h == sh)
        return Direct(*d, x, y, w, h, *s, sx, sy, row);
    if (!dt.bits || !st.bits)
        return TRUE;
    Stretch str;
    if (!str.Setup(*d, x, y, w, h, *s, sx, sy, sw, sh, st))
        return TRUE;
    Source source(st, dt, str.SourceBox());
    str.Run(dt, source, Convert(*d, dt, *s, st), row);
    return TRUE;
}

} // namespace win
