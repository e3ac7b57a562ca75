// Text layout and drawing (rules in Text.h). Everything works on code points,
// so whole characters are the unit of every break, cut and measurement; the
// CP936 entry points convert once at the door.

#include "platform/win/Text.h"

#include "platform/win/Encoding.h"
#include "platform/win/FontEngine.h"
#include "platform/win/TextLayout.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win {
namespace {

// Far beyond any text on screen; keeps widths and coordinates inside int
// (262,144 characters of at most 2,048 pixels, tabs included).
constexpr size_t kMaxChars = size_t{1} << 18;
// 2^28, so a clamped coordinate plus the widest text (2^18 characters of 2^11 pixels, 2^29) still
// stays below the int limit of 2^31.
constexpr int kMaxCoord = 1 << 28;

// Takes 64 bits so that callers can add first and clamp afterwards; a sum made in int could
// overflow before it got here.
int ClampCoord(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -kMaxCoord, kMaxCoord));
}

// With both edges clamped, the width or height of the result is at most 2^29 and cannot overflow.
RECT ClampRect(const RECT& r)
{
    return RECT{ClampCoord(r.left), ClampCoord(r.top), ClampCoord(r.right), ClampCoord(r.bottom)};
}

// The mark sits beside its character, so wrapping and shortening a line carry it along with no
// index to adjust.
struct Ch {
    char32_t c;
    bool underline; // "&x" prefix
};
using Chars = std::vector<Ch>;

// A negative count means the whole text, and a count past the end is reduced to the size. The
// count is in bytes here, so a double-byte character takes two.
std::string_view Cut(std::string_view s, int count)
{
    return count < 0 ? s : s.substr(0, std::min(s.size(), static_cast<size_t>(count)));
}

// Same rule, but counted in UTF-16 units: a surrogate pair takes two.
std::u16string_view Cut(std::u16string_view s, int count)
{
    return count < 0 ? s : s.substr(0, std::min(s.size(), static_cast<size_t>(count)));
}

// Turns UTF-16 into code points with no marks set, and stops after kMaxChars characters; whatever
// follows is dropped.
Chars Decode(std::u16string_view s)
{
    Chars out;
    out.reserve(std::min(s.size(), kMaxChars));
    for (size_t i = 0; i < s.size() && out.size() < kMaxChars; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra step of i keeps the second half from being read again as a lone
            // one.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A half without its partner becomes the replacement character, so no surrogate value
            // reaches the font.
            c = 0xFFFD;
        }
        out.push_back({c, false});
    }
    return out;
}

// "&x" marks x, "&&" is "&", a last lone "&" goes.
Chars ApplyPrefixes(const Chars& in)
{
    Chars out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i].c != U'&') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 1 >= in.size())
            break;
        // Steps onto the character after the "&" and emits it here, so the second "&" of a pair
        // cannot start a prefix of its own. "a&&b&c" becomes "a&bc" with only c marked.
        ++i;
        // A line break after "&" stays in the text unmarked, so SplitParagraphs still sees it.
        bool mark = in[i].c != U'&' && in[i].c != U'\r' && in[i].c != U'\n';
        out.push_back({in[i].c, mark});
    }
    return out;
}

// Only the space and the tab. The full-width space U+3000 is not blank here, so at the end of a
// wrapped line it is kept and counts in the width.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// Where a tab moves the pen. Positions are relative to the start of the line.
struct Tabs {
    // In Blank mode Measurer does not ask for a stop at all: a tab advances like any other
    // character of the font.
    enum Mode { Blank, Every, List } mode = Blank;
    int interval = 0;
    int offset = 0;          // where stops are counted from
    std::vector<int> stops;  // ascending, relative to offset

    // Returns the first stop strictly to the right of x, so a tab always moves the pen on when a
    // stop is found. With an interval of 64 and offset 0, x = 0 goes to 64 and x = 64 goes to 128.
    int Next(int x, int blankWidth) const
    {
        if (mode == Every && interval > 0) {
            long long rel = static_cast<long long>(x) - offset;
            // Integer division drops the fraction towards zero, hence the separate case left of
            // the offset. With interval 64, offset 100 and x = 30, rel is -70 and k is -1, which
            // puts the stop at 36.
            long long k = rel >= 0 ? rel / interval + 1 : -((-rel) / interval);
            // Needed when x lies exactly on a stop left of the offset: x = 36 in the same setting
            // gives k = -1 and 36 again, so k moves on to 0 and the stop to 100.
            if (k * interval + offset <= x)
                ++k;
            return ClampCoord(k * interval + offset);
        }
        // The stops are sorted, so the first one past x is the nearest. Past the last stop a tab
        // moves by the width of a blank.
        if (mode == List)
            for (int s : stops)
                if (static_cast<long long>(s) + offset > x)
                    return ClampCoord(static_cast<long long>(s) + offset);
        return x + blankWidth;
    }
};

// Holds the rule for moving the pen; wrapping, shortening and drawing all go through Step, so an
// ordinary character advances alike in each. It keeps references only: the font and the tabs must
// outlive it.
class Measurer {
public:
    Measurer(FontRenderer& f, const Tabs& tabs) : font_(f), tabs_(tabs) {}

    int Step(int x, char32_t c) const
    {
        if (c == U'\t' && tabs_.mode != Tabs::Blank)
            return tabs_.Next(x, font_.Advance(U' '));
        return x + font_.Advance(c);
    }
    // Returns the pen's end, not a distance; the two are equal only when x starts at 0. The start
    // matters because the width of a tab depends on where the pen stands.
    int Width(const Ch* b, const Ch* e, int x = 0) const
    {
        for (; b != e; ++b)
            x = Step(x, b->c);
        return x;
    }
    int Width(const Chars& s) const { return Width(s.data(), s.data() + s.size()); }
    bool IsTab(char32_t c) const { return c == U'\t' && tabs_.mode != Tabs::Blank; }
    FontRenderer& Font() const { return font_; }

private:
    FontRenderer& font_;
    const Tabs& tabs_;
};

// Cuts at CR, LF or CR LF and drops the break characters. The result has at least one line,
// possibly empty. In single-line mode nothing is cut, and the break characters stay in the line as
// ordinary ones.
std::vector<Chars> SplitParagraphs(const Chars& all, bool singleLine)
{
    std::vector<Chars> lines(1);
    if (singleLine) {
        lines[0] = all;
        return lines;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        char32_t c = all[i].c;
        if (c == U'\r' || c == U'\n') {
            // Skips the LF of a pair before the test below, so CR LF counts as one break and is
            // recognised as the end of the text.
            if (c == U'\r' && i + 1 < all.size() && all[i + 1].c == U'\n')
                ++i;
            // A break at the very end opens no further line: "a\n" is one line, while "a\n\nb" is
            // three, the middle one empty.
            if (i + 1 < all.size())
                lines.emplace_back();
            continue;
        }
        lines.back().push_back(all[i]);
    }
    return lines;
}

// The end of the break unit starting at i: a run of blanks, one double-byte
// character, or a run of other characters.
size_t UnitEnd(const Chars& p, size_t i)
{
    // Starting one past i makes each unit at least one character long, which keeps the caller's
    // loop moving. i must be inside p.
    size_t j = i + 1;
    if (IsBlank(p[i].c)) {
        while (j < p.size() && IsBlank(p[j].c))
            ++j;
    } else if (!IsDoubleByteChar(p[i].c)) {
        while (j < p.size() && !IsBlank(p[j].c) && !IsDoubleByteChar(p[j].c))
            ++j;
    }
    return j;
}

// Adds whole break units while they fit and appends each finished line to out. With 10 pixels per
// character and a limit of 80, "hello  world" reaches 50, then 70 with the blanks, then 120: the
// line ends after "hello" and the next starts at "world". An empty paragraph, or one of blanks
// only, still yields one empty line.
void WrapParagraph(const Chars& p, int limit, const Measurer& m, std::vector<Chars>* out)
{
    size_t start = 0;
    for (;;) {
        int x = 0;
        size_t i = start, lastEnd = start;
        bool any = false;
        while (i < p.size()) {
            size_t j = UnitEnd(p, i);
            bool blank = IsBlank(p[i].c);
            // Measures on from x rather than from 0, so a tab within the unit lands on the stop
            // that fits its place in the line.
            int nx = m.Width(&p[i], &p[j], x);
            // The first word of a line is taken even when it is too wide. Without the any test, a
            // word wider than the limit would never be consumed and the loop would not end. Blanks
            // never cause a break either, as they may hang over the edge.
            if (!blank && any && nx > limit)
                break;
            x = nx;
            if (!blank) {
                any = true;
                lastEnd = j;
            }
            i = j;
        }
        // Blanks at the end of a line never show and never count.
        out->emplace_back(p.begin() + static_cast<ptrdiff_t>(start), p.begin() + static_cast<ptrdiff_t>(lastEnd));
        if (i >= p.size())
            return;
        // i stands on the unit that did not fit, which is never blank, so continuation lines have
        // no leading blanks. Blanks that open the paragraph are kept.
        start = i;
    }
}

const Chars kDots = {{U'.', false}, {U'.', false}, {U'.', false}};

// The longest start of s (whole characters) that fits before the dots.
Chars EndEllipsis(const Chars& s, int limit, const Measurer& m)
{
    // The dots' width is set aside for every character tried: with 10 pixels per character and a
    // limit of 50, two characters stay before the three dots. The dots are added even if nothing
    // fits before them, so the result can be wider than a very small limit.
    int dots = m.Width(kDots);
    Chars out;
    int x = 0;
    for (const Ch& ch : s) {
        int nx = m.Step(x, ch.c);
        if (nx + dots > limit)
            break;
        out.push_back(ch);
        x = nx;
    }
    out.insert(out.end(), kDots.begin(), kDots.end());
    return out;
}

// Keeps the last separator and what follows it, and puts the dots in place of the end of the
// directory part. With 10 pixels per character and a limit of 90, "C:\dir\file" has the tail
// "...\file" of 80, leaving room for one character: "C...\file".
Chars PathEllipsis(const Chars& s, int limit, const Measurer& m)
{
    size_t sep = s.size();
    for (size_t i = s.size(); i-- > 0;)
        if (s[i].c == U'\\' || s[i].c == U'/') {
            sep = i;
            break;
        }
    if (sep == s.size())
        return EndEllipsis(s, limit, m);
    Chars tail = kDots;
    tail.insert(tail.end(), s.begin() + static_cast<ptrdiff_t>(sep), s.end());
    int tailWidth = m.Width(tail);
    // When not even the dots and the file name fit, the text is cut at its end instead, as for
    // text without a separator.
    if (tailWidth > limit)
        return EndEllipsis(s, limit, m);
    Chars out;
    int x = 0;
    for (size_t i = 0; i < sep; ++i) {
        int nx = m.Step(x, s[i].c);
        if (nx + tailWidth > limit)
            break;
        out.push_back(s[i]);
        x = nx;
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A COLORREF has red in its lowest byte, while the pixels have blue there, so the two change
// places: 0x000000FF, pure red, becomes 0x00FF0000. The top byte is left zero.
uint32_t PixelOf(COLORREF c)
{
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Draws into a state's pixels through the device clip, optionally narrowed to
// a rectangle. Coordinates passed in are logical.
// One glyph pixel over a pixel: coverage a of the colour (red and blue in
// rb's two 16-bit lanes, green gc). The lanes never carry into each other
// (products stay below 2^16); the rounding is round(x / 255), the same as
// (x + 127) / 255. Touched pixels lose their alpha, untouched ones keep it.
inline uint32_t BlendPixel(uint32_t d, uint32_t a, uint32_t rb, uint32_t gc)
{
    uint32_t na = 255 - a;
    // The two weights add up to 255, so a lane holds at most 255 * 255 + 128 = 65,153. For 255
    // over 0 at coverage 128 the lane is 32,768; adding its own upper byte, 128, and shifting down
    // gives 128.
    uint32_t prb = (d & 0x00FF00FFu) * na + rb * a + 0x00800080u;
    prb = ((prb + ((prb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t pg = ((d >> 8) & 0xFFu) * na + gc * a + 0x80u;
    // Green is not shifted down: its result already lies in bits 8 to 15, where the pixel keeps
    // it, and the mask removes the rest.
    pg = (pg + (pg >> 8)) & 0xFF00u;
    uint32_t blended = prb | pg;
    return a ? blended : d; // branch-free: coverage is noise to a branch predictor
}

// One row of a glyph over the pixels, as a line of text is mostly this loop:
// four pixels at a time (each channel the same formula as BlendPixel), and
// runs of four empty coverage bytes skipped.
void BlendRow(uint32_t* row, const uint8_t* cov, int n, uint32_t rb, uint32_t gc)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi16(255), c128 = _mm_set1_epi16(128);
    const __m128i noAlpha = _mm_set1_epi32(0x00FFFFFF);
    const uint32_t colour = rb | (gc << 8);
    // Interleaving with zero widens each colour byte to a 16-bit lane, giving the products room.
    // The alpha lane is zero.
    const __m128i cc = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero); // two pixels' channels
    for (; x + 4 <= n; x += 4) {
        uint32_t c4;
        std::memcpy(&c4, cov + x, 4);
        // Besides saving work, this leaves the four pixels unread and unwritten.
        if (c4 == 0) continue;
        const __m128i a8 = _mm_cvtsi32_si128(static_cast<int>(c4));
        const __m128i a16 = _mm_unpacklo_epi8(a8, zero);   // a0 a1 a2 a3 (16-bit)
        const __m128i a32 = _mm_unpacklo_epi16(a16, zero); // a0 a1 a2 a3 (32-bit)
        // The two unpacking steps repeat each coverage value four times, once per channel of its
        // pixel: aLo serves pixels 0 and 1, aHi pixels 2 and 3.
        const __m128i aPairs = _mm_unpacklo_epi16(a16, a16); // a0 a0 a1 a1 a2 a2 a3 a3
        const __m128i aLo = _mm_unpacklo_epi32(aPairs, aPairs), aHi = _mm_unpackhi_epi32(aPairs, aPairs);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        auto mix = [&](__m128i dc, __m128i a) {
            // Keeping the low 16 bits of each product loses nothing, as products stay below 2^16.
            // Values may exceed 32,767, so the shifts further down must be the unsigned ones.
            __m128i t = _mm_add_epi16(_mm_mullo_epi16(dc, _mm_sub_epi16(c255, a)), _mm_mullo_epi16(cc, a));
            t = _mm_add_epi16(t, c128);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        const __m128i lo = mix(_mm_unpacklo_epi8(d, zero), aLo), hi = mix(_mm_unpackhi_epi8(d, zero), aHi);
        const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), noAlpha);
        // All ones for pixels with zero coverage. They take d back whole, including the alpha that
        // noAlpha cleared in the blend, which matches the last line of BlendPixel.
        const __m128i untouched = _mm_cmpeq_epi32(a32, zero);
        const __m128i out = _mm_or_si128(_mm_and_si128(untouched, d), _mm_andnot_si128(untouched, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
#endif
    // Does the last zero to three pixels, or the whole row without SSE2. For n of zero or less
    // neither loop runs, which Blit relies on when a glyph lies beside a clip box.
    for (; x < n; ++x)
        row[x] = BlendPixel(row[x], cov[x], rb, gc);
}

// Keeps the clip twice: as a pixman region for narrowing it and as a plain list of boxes for
// drawing. Each change of region_ must be followed by Refresh, or drawing would use the old boxes.
// The state and the font are held by reference and must outlive the painter.
class Painter {
public:
    Painter(const DcDrawState& st, FontRenderer& font) : st_(st), font_(font)
    {
        const DibPixels& t = st.target;
        // A target that fails the test gets an empty region, so nothing is written, while DrawLine
        // still returns the pen's end. The stride is counted in pixels.
        bool usable = t.bits && t.width > 0 && t.height > 0 && t.stride >= t.width;
        pixman_region32_init_rect(&region_, 0, 0, usable ? static_cast<unsigned>(t.width) : 0u,
                                  usable ? static_cast<unsigned>(t.height) : 0u);
        // The region starts as the bitmap's own bounds and is only ever intersected, so no clip
        // can let a write fall outside the pixels.
        if (usable && st.clip)
            pixman_region32_intersect(&region_, &region_, const_cast<pixman_region32_t*>(st.clip));
        Refresh();
    }
    ~Painter() { pixman_region32_fini(&region_); }
    // The region may own memory that the destructor releases; a copied painter would release it a
    // second time.
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Only narrows: an earlier, wider clip cannot be had back from the same painter.
    void ClipTo(const RECT& logical)
    {
        RECT d = ToDevice(logical);
        // Handled apart because the negative size of an empty or reversed rectangle would turn
        // into a huge unsigned one below.
        if (d.right <= d.left || d.bottom <= d.top)
            pixman_region32_clear(&region_);
        else
            pixman_region32_intersect_rect(&region_, &region_, d.left, d.top, static_cast<unsigned>(d.right - d.left),
                                           static_cast<unsigned>(d.bottom - d.top));
        Refresh();
    }

    // Replaces pixels without blending and leaves their top byte zero. A reversed rectangle, or
    // one outside the clip, paints nothing.
    void Fill(const RECT& logical, COLORREF color)
    {
        RECT d = ToDevice(logical);
        uint32_t px = PixelOf(color);
        for (const pixman_box32_t& b : boxes_) {
            int x1 = std::max<int>(d.left, b.x1), x2 = std::min<int>(d.right, b.x2);
            int y1 = std::max<int>(d.top, b.y1), y2 = std::min<int>(d.bottom, b.y2);
            for (int y = y1; y < y2; ++y)
                std::fill_n(Row(y) + x1, std::max(0, x2 - x1), px);
        }
    }

    // One line with its top-left at (x, top); returns the pen's end.
    int DrawLine(const Chars& line, int x, int top, const Measurer& m, COLORREF color)
    {
        const FontMetrics& fm = font_.Metrics();
        int baseline = top + fm.ascent;
        int start = x;
        for (const Ch& ch : line) {
            int nx = m.Step(x, ch.c);
            // A tab that goes to a stop only moves the pen; its glyph is not drawn.
            if (!m.IsTab(ch.c)) {
                const GlyphBitmap& g = font_.Glyph(ch.c);
                if (g.width > 0)
                    Blit(x + g.left, baseline - g.top, g, color);
            }
            // The mark runs over the character's full advance, not just its ink, and is drawn even
            // where the glyph is empty.
            if (ch.underline)
                Fill(RECT{x, baseline + fm.underlinePos, nx, baseline + fm.underlinePos + fm.underlineThickness}, color);
            x = nx;
        }
        if (font_.Underline())
            Fill(RECT{start, baseline + fm.underlinePos, x, baseline + fm.underlinePos + fm.underlineThickness}, color);
        if (font_.StrikeOut())
            Fill(RECT{start, baseline - fm.strikeOutPos, x, baseline - fm.strikeOutPos + fm.strikeOutThickness}, color);
        return x;
    }

private:
    RECT ToDevice(const RECT& r) const
    {
        auto dx = [&](LONG v) { return ClampCoord(static_cast<long long>(v) + st_.origin.x); };
        auto dy = [&](LONG v) { return ClampCoord(static_cast<long long>(v) + st_.origin.y); };
        return RECT{dx(r.left), dy(r.top), dx(r.right), dy(r.bottom)};
    }

    // The row offset is computed in pointer width, since y times the stride may exceed an int on a
    // large bitmap.
    uint32_t* Row(int y) const { return st_.target.bits + static_cast<ptrdiff_t>(y) * st_.target.stride; }

    void Refresh()
    {
        int n = 0;
        // pixman returns a pointer into the region, which the next change may invalidate; hence
        // the copy.
        const pixman_box32_t* b = pixman_region32_rectangles(&region_, &n);
        boxes_.assign(b, b + n);
    }

    void Blit(int lx, int ly, const GlyphBitmap& g, COLORREF color)
    {
        int dx = ClampCoord(static_cast<long long>(lx) + st_.origin.x);
        int dy = ClampCoord(static_cast<long long>(ly) + st_.origin.y);
        const uint32_t rb = PixelOf(color) & 0x00FF00FFu, gc = GetGValue(color);
        // The boxes of a pixman region do not overlap, so no pixel is blended twice.
        for (const pixman_box32_t& b : boxes_) {
            int x1 = std::max<int>(dx, b.x1), x2 = std::min<int>(dx + g.width, b.x2);
            int y1 = std::max<int>(dy, b.y1), y2 = std::min<int>(dy + g.height, b.y2);
            for (int y = y1; y < y2; ++y) {
                // Coverage rows lie width bytes apart with no padding. What the clip cuts off is
                // skipped in the source as well: a glyph at dx = 10 in a box starting at 12 begins
                // with its third coverage byte.
                const uint8_t* cov = &g.coverage[static_cast<size_t>(y - dy) * static_cast<size_t>(g.width)];
                BlendRow(Row(y) + x1, cov + (x1 - dx), x2 - x1, rb, gc);
            }
        }
    }

    const DcDrawState& st_;
    FontRenderer& font_;
    pixman_region32_t region_;
    std::vector<pixman_box32_t> boxes_;
};

// With DT_EXPANDTABS the stops lie eight average characters apart, 64 pixels for an average of 8.
// The lower bound of 1 keeps the interval above zero, which Tabs::Next needs in order to use it.
Tabs DrawTextTabs(FontRenderer& font, UINT format)
{
    Tabs tabs;
    if (format & DT_EXPANDTABS) {
        tabs.mode = Tabs::Every;
        tabs.interval = 8 * std::max(1, font.Metrics().aveCharWidth);
    }
    return tabs;
}

// Shared by the plain and the tabbed output: measures the text, turns the alignment into a
// top-left corner, paints the backgrounds and then the text over them. Returns the size of the
// run; the new pen position goes into nextPos, and storing it in the device context is left to the
// caller.
SIZE TextRun(const DcDrawState& st, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
             const Tabs& tabs, POINT* nextPos)
{
    std::shared_ptr<FontRenderer> font = FontRendererFor(st.font);
    const FontMetrics& fm = font->Metrics();
    Chars chars = Decode(text);
    Measurer m(*font, tabs);
    int w = m.Width(chars);
    int h = fm.height;

    UINT align = st.textAlign;
    // With TA_UPDATECP the x and y passed in are ignored and the stored position is used.
    POINT pos = (align & TA_UPDATECP) ? st.currentPos : POINT{x, y};
    pos = POINT{ClampCoord(pos.x), ClampCoord(pos.y)};
    int left = pos.x;
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it must be compared whole and tested
    // first, or centred text would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        left -= w / 2;
    else if (align & TA_RIGHT)
        left -= w;
    int top = pos.y;
    // Likewise TA_BASELINE (24) contains the bit of TA_BOTTOM (8).
    if ((align & TA_BASELINE) == TA_BASELINE)
        top -= fm.ascent;
    else if (align & TA_BOTTOM)
        top -= h;

    Painter p(st, *font);
    if ((options & ETO_OPAQUE) && rect)
        p.Fill(*rect, st.bkColor);
    if ((options & ETO_CLIPPED) && rect)
        p.ClipTo(*rect);
    // Covers just the box of the text, independently of the ETO_OPAQUE rectangle, and must come
    // before the glyphs, which blend with what lies beneath.
    if (st.bkMode == OPAQUE)
        p.Fill(RECT{left, top, left + w, top + h}, st.bkColor);
    p.DrawLine(chars, left, top, m, st.textColor);

    // Starts from the stored position, so y never changes, and x changes only for left or right
    // alignment with TA_UPDATECP. From 100 with a width of 40, x becomes 140 or 60.
    if (nextPos) {
        *nextPos = st.currentPos;
        if (align & TA_UPDATECP) {
            if ((align & TA_CENTER) == TA_LEFT)
                nextPos->x = pos.x + w;
            else if ((align & TA_CENTER) == TA_RIGHT)
                nextPos->x = pos.x - w;
        }
    }
    return SIZE{w, h};
}

} // namespace

// Runs in a fixed order: decode, resolve prefixes, split at breaks, wrap, shorten, and copy into
// the result. Prefixes go first so that an "&" that is not shown takes no room in any measurement.
std::vector<TextLine> LayoutText(FontRenderer& font, std::u16string_view text, int width, UINT format)
{
    Chars chars = Decode(text);
    if (!(format & DT_NOPREFIX))
        chars = ApplyPrefixes(chars);
    // Nothing to show (after the prefixes) is no line at all, not an empty one.
    if (chars.empty())
        return {};
    Tabs tabs = DrawTextTabs(font, format);
    Measurer m(font, tabs);
    int limit = std::max(0, width);
    bool single = (format & DT_SINGLELINE) != 0;

    std::vector<Chars> lines;
    for (Chars& para : SplitParagraphs(chars, single)) {
        if ((format & DT_WORDBREAK) && !single)
            WrapParagraph(para, limit, m, &lines);
        else
            lines.push_back(std::move(para));
    }
    std::vector<TextLine> out;
    out.reserve(lines.size());
    for (Chars& line : lines) {
        int w = m.Width(line);
        // Applies to every line that is still too wide after wrapping, such as one made of a
        // single long word. DT_PATH_ELLIPSIS wins when both flags are set.
        if (w > limit && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS))) {
            line = (format & DT_PATH_ELLIPSIS) ? PathEllipsis(line, limit, m) : EndEllipsis(line, limit, m);
            w = m.Width(line);
        }
        // text and underline grow together and keep equal lengths; DrawTextOn reads both with the
        // same index.
        TextLine tl;
        tl.width = w;
        for (const Ch& ch : line) {
            tl.text.push_back(ch.c);
            tl.underline.push_back(ch.underline);
        }
        out.push_back(std::move(tl));
    }
    return out;
}

namespace {

// Punctuation and spaces: ASCII, CJK symbols and the full-width forms.
bool IsNeutralMark(char32_t c)
{
    // In ASCII everything but letters and digits counts, control characters included.
    if (c < 0x80) return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

} // namespace

// Moves the marks at the two ends of the line to the opposite ends, each group reversed, and
// leaves the middle as it is: "(abc)." becomes ".)abc(". The marks themselves are not mirrored.
void ReorderForRightToLeftReading(TextLine& line)
{
    const size_t n = line.text.size();
    size_t first = 0;
    while (first < n && IsNeutralMark(line.text[first])) ++first;
    // A line of marks only, or an empty one, ends here. The backward search below has no bound of
    // its own and relies on at least one other character being there to stop it.
    if (first == n) {
        std::reverse(line.text.begin(), line.text.end());
        std::reverse(line.underline.begin(), line.underline.end());
        return;
    }
    size_t last = n;
    while (IsNeutralMark(line.text[last - 1])) --last;
    // Applied to the text and to the marks alike, so each underline stays with its character. The
    // reversed iterators deliver the trailing group first and the leading group last.
    const auto reorder = [&](auto& v) {
        using V = std::decay_t<decltype(v)>;
        V out(v.rbegin(), v.rbegin() + static_cast<std::ptrdiff_t>(n - last));
        out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(last));
        out.insert(out.end(), v.rend() - static_cast<std::ptrdiff_t>(first), v.rend());
        v = std::move(out);
    };
    reorder(line.text);
    reorder(line.underline);
}

namespace {

// The flags LayoutText reads; the others only place or draw the lines.
constexpr UINT kLayoutFlags = DT_NOPREFIX | DT_SINGLELINE | DT_WORDBREAK | DT_EXPANDTABS | DT_END_ELLIPSIS |
                              DT_PATH_ELLIPSIS;

// Layouts made lately. Windows draw the same captions at every paint (and
// measure them first with DT_CALCRECT), and laying a text out costs more
// than drawing it. A renderer never changes, and an entry holds its
// renderer, so a key's renderer is never another font's. One per thread.
class LayoutCache {
public:
    // The returned reference is good only until the next call on the same thread, which may empty
    // the cache.
    const std::vector<TextLine>& Get(const std::shared_ptr<FontRenderer>& font, std::u16string_view text,
                                     int width, UINT format)
    {
        // Measuring with DT_CALCRECT and then drawing with DT_CENTER, for example, give the same
        // key and share one layout.
        format &= kLayoutFlags;
        const size_t hash = std::hash<std::u16string_view>()(text) ^
                            (std::hash<const void*>()(font.get()) * 31) ^
                            (static_cast<size_t>(static_cast<unsigned>(width)) << 20) ^ format;
        auto range = entries_.equal_range(hash);
        for (auto it = range.first; it != range.second; ++it) {
            const Entry& e = it->second;
            // The hash only finds candidates; different keys can share one, so each part is
            // compared, the text last.
            if (e.font == font && e.width == width && e.format == format && e.text == text)
                return e.lines;
        }
        // A bound, not an order of use: what a screen shows refills at once.
        if (entries_.size() >= kEntries)
            entries_.clear();
        Entry e{font, std::u16string(text), width, format, LayoutText(*font, text, width, format)};
        return entries_.emplace(hash, std::move(e))->second.lines;
    }

private:
    static constexpr size_t kEntries = 1024;
    struct Entry {
        std::shared_ptr<FontRenderer> font;
        std::u16string text;
        int width;
        UINT format;
        std::vector<TextLine> lines;
    };
    std::unordered_multimap<size_t, Entry> entries_;
};

// Long texts are laid out each time: they are seldom drawn twice alike.
constexpr size_t kLayoutCacheChars = 512;

} // namespace

// Measures or draws text within a rectangle and returns the height of all its lines, including
// those that the clip hides. Without a rectangle it does nothing and returns 0.
int DrawTextOn(const DcDrawState& st, std::u16string_view text, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    std::shared_ptr<FontRenderer> font = FontRendererFor(st.font);
    const FontMetrics& fm = font->Metrics();
    RECT box = ClampRect(*rect);
    int limit = std::max(0, RectW(box));
    bool single = (format & DT_SINGLELINE) != 0;
    thread_local LayoutCache cache;
    // Owns the layout of a long text, so that lines can refer to it or to a cached one without a
    // copy.
    std::vector<TextLine> made;
    const std::vector<TextLine>& lines = text.size() <= kLayoutCacheChars
                                             ? cache.Get(font, text, limit, format)
                                             : (made = LayoutText(*font, text, limit, format));
    Tabs tabs = DrawTextTabs(*font, format);
    Measurer m(*font, tabs);
    int widest = 0;
    for (const TextLine& l : lines)
        widest = std::max(widest, l.width);
    long long total = static_cast<long long>(lines.size()) * fm.height;
    int height = ClampCoord(total);

    // Only right and bottom change, and nothing is drawn. The width is that of the widest line,
    // which may be smaller or larger than the one passed in.
    if (format & DT_CALCRECT) {
        rect->right = ClampCoord(static_cast<long long>(box.left) + widest);
        rect->bottom = ClampCoord(static_cast<long long>(box.top) + height);
        return height;
    }

    int top = box.top;
    // Vertical placement works for single-line text only; other text starts at the top. A height
    // of 16 in a box of 20 moves down by 2, and text taller than the box sticks out above it.
    if (single && (format & DT_VCENTER))
        top += (RectH(box) - height) / 2;
    else if (single && (format & DT_BOTTOM))
        top = box.bottom - height;

    Painter p(st, *font);
    if (!(format & DT_NOCLIP))
        p.ClipTo(box);
    for (size_t i = 0; i < lines.size(); ++i) {
        int y = ClampCoord(static_cast<long long>(top) + static_cast<long long>(i) * fm.height);
        // Past the limit ClampCoord would give all further lines the same y, so drawing stops.
        if (y > kMaxCoord - 1)
            break;
        // Reorders a copy: the line may belong to the cache, where a change would be seen, and
        // applied again, at the next paint.
        TextLine reordered;
        const TextLine* shown = &lines[i];
        if (format & DT_RTLREADING) {
            reordered = lines[i];
            ReorderForRightToLeftReading(reordered);
            shown = &reordered;
        }
        const TextLine& l = *shown;
        int x = box.left;
        // DT_CENTER wins over DT_RIGHT. Either way a line wider than the box starts left of it.
        if (format & DT_CENTER)
            x += (limit - l.width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - l.width;
        if (st.bkMode == OPAQUE)
            p.Fill(RECT{x, y, x + l.width, y + fm.height}, st.bkColor);
        Chars chars(l.text.size());
        for (size_t k = 0; k < chars.size(); ++k)
            chars[k] = Ch{l.text[k], l.underline[k] != 0};
        p.DrawLine(chars, x, y, m, st.textColor);
    }
    return height;
}

// The default Tabs has no stops, so a tab counts and is drawn as a character of the font.
SIZE TextOutOn(const DcDrawState& st, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
               POINT* nextPos)
{
    return TextRun(st, x, y, options, rect, text, Tabs{}, nextPos);
}

// No stops, or a single stop of 0, means one every eight average characters; a single stop is
// repeated as an interval; several are used as a list.
SIZE TabbedTextOutOn(const DcDrawState& st, int x, int y, std::u16string_view text, int tabCount,
                     const int* tabStops, int tabOrigin, POINT* nextPos)
{
    Tabs tabs;
    int start = (st.textAlign & TA_UPDATECP) ? st.currentPos.x : x;
    // Turns the origin from a logical position into one relative to the start of the run. With
    // origin 0 and start 30 the offset is -30, so Width, counting from 0, meets a stop of 64 at
    // 34.
    tabs.offset = ClampCoord(static_cast<long long>(tabOrigin) - start);
    if (!tabStops || tabCount <= 0) {
        tabs.mode = Tabs::Every;
        tabs.interval = 8 * std::max(1, FontRendererFor(st.font)->Metrics().aveCharWidth);
    } else if (tabCount == 1) {
        tabs.mode = Tabs::Every;
        // Clamped before the sign is dropped, as the absolute value of the lowest int does not fit
        // an int.
        tabs.interval = std::min(std::abs(ClampCoord(tabStops[0])), kMaxCoord);
        if (tabs.interval == 0)
            tabs.interval = 8 * std::max(1, FontRendererFor(st.font)->Metrics().aveCharWidth);
    } else {
        tabs.mode = Tabs::List;
        // Reads at most 1024 stops. Negative ones count by their size, and sorting afterwards
        // gives the ascending order that Tabs::Next relies on.
        for (int i = 0; i < tabCount && i < 1024; ++i)
            tabs.stops.push_back(std::abs(ClampCoord(tabStops[i])));
        std::sort(tabs.stops.begin(), tabs.stops.end());
    }
    return TextRun(st, x, y, 0, nullptr, text, tabs, nextPos);
}

// Takes the text as one line: line breaks and "&" are measured as characters. Empty text has width
// 0 but still the full height of the font.
SIZE TextExtentOf(HFONT font, std::u16string_view text)
{
    std::shared_ptr<FontRenderer> f = FontRendererFor(font);
    Tabs none;
    Measurer m(*f, none);
    return SIZE{m.Width(Decode(text)), f->Metrics().height};
}

// The sizes come from the renderer; weight, style and character set come from the font description
// it was made with.
TEXTMETRICA TextMetricsOf(HFONT font)
{
    std::shared_ptr<FontRenderer> f = FontRendererFor(font);
    const FontMetrics& fm = f->Metrics();
    const LOGFONTA& lf = f->LogFont();
    TEXTMETRICA tm;
    tm.tmHeight = fm.height;
    tm.tmAscent = fm.ascent;
    tm.tmDescent = fm.descent;
    tm.tmInternalLeading = fm.internalLeading;
    tm.tmExternalLeading = fm.externalLeading;
    tm.tmAveCharWidth = fm.aveCharWidth;
    tm.tmMaxCharWidth = fm.maxCharWidth;
    tm.tmWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // The lowest bit has the reverse of its usual name's sense in Windows: it is set for a
    // variable pitch. The upper four bits hold the font family.
    tm.tmPitchAndFamily = static_cast<BYTE>((lf.lfPitchAndFamily & 0xF0) | (fm.fixedPitch ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? GB2312_CHARSET : lf.lfCharSet;
    return tm;
}

// ---- Device context entry points ------------------------------------------

int DrawText(HDC dc, std::string_view text, int count, RECT* rect, UINT format)
{
    DcDrawState st;
    if (!GetDcDrawState(dc, &st))
        return 0;
    // The text is cut before it is converted, because the count is in bytes of the original text.
    return DrawTextOn(st, AnsiToWide(Cut(text, count)), rect, format);
}

int DrawTextEx(HDC dc, std::string_view text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params)
{
    return params ? 0 : DrawText(dc, text, count, rect, format);
}

int DrawTextW(HDC dc, std::u16string_view text, int count, RECT* rect, UINT format)
{
    DcDrawState st;
    if (!GetDcDrawState(dc, &st))
        return 0;
    return DrawTextOn(st, Cut(text, count), rect, format);
}

// Draws through TextOutOn and fails only when the device context yields no drawing state; empty
// text is a success.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, std::u16string_view text, int count)
{
    DcDrawState st;
    if (!GetDcDrawState(dc, &st))
        return FALSE;
    POINT next;
    TextOutOn(st, x, y, options, rect, Cut(text, count), &next);
    // Without TA_UPDATECP the stored position is left alone.
    if (st.textAlign & TA_UPDATECP)
        SetDcCurrentPos(dc, next);
    return TRUE;
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, std::string_view text, int count)
{
    // The count has been used up on the bytes and would not fit the converted text, so -1 passes
    // on all of it.
    return ExtTextOutW(dc, x, y, options, rect, AnsiToWide(Cut(text, count)), -1);
}

BOOL TextOut(HDC dc, int x, int y, std::string_view text, int count)
{
    return ExtTextOut(dc, x, y, 0, nullptr, text, count);
}

BOOL TextOutW(HDC dc, int x, int y, std::u16string_view text, int count)
{
    return ExtTextOutW(dc, x, y, 0, nullptr, text, count);
}

LONG TabbedTextOutW(HDC dc, int x, int y, std::u16string_view text, int count, int tabCount, const int* tabStops,
                    int tabOrigin)
{
    DcDrawState st;
    if (!GetDcDrawState(dc, &st))
        return 0;
    POINT next;
    SIZE sz = TabbedTextOutOn(st, x, y, Cut(text, count), tabCount, tabStops, tabOrigin, &next);
    if (st.textAlign & TA_UPDATECP)
        SetDcCurrentPos(dc, next);
    // Width goes in the low word and height in the high word, each reduced to 16 bits.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(sz.cx), static_cast<WORD>(sz.cy)));
}

LONG TabbedTextOut(HDC dc, int x, int y, std::string_view text, int count, int tabCount, const int* tabStops,
                   int tabOrigin)
{
    return TabbedTextOutW(dc, x, y, AnsiToWide(Cut(text, count)), -1, tabCount, tabStops, tabOrigin);
}

BOOL GetTextExtentPoint32W(HDC dc, std::u16string_view text, int count, SIZE* size)
{
    DcDrawState st;
    if (!size || !GetDcDrawState(dc, &st))
        return FALSE;
    *size = TextExtentOf(st.font, Cut(text, count));
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, std::string_view text, int count, SIZE* size)
{
    return GetTextExtentPoint32W(dc, AnsiToWide(Cut(text, count)), -1, size);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRICA* tm)
{
    DcDrawState st;
    if (!tm || !GetDcDrawState(dc, &st))
        return FALSE;
    *tm = TextMetricsOf(st.font);
    return TRUE;
}

// Copies the font's name and returns its length without the closing zero. name must have room for
// count bytes, the zero included.
int GetTextFace(HDC dc, int count, char* name)
{
    DcDrawState st;
    if (!name || count <= 0 || !GetDcDrawState(dc, &st))
        return 0;
    std::shared_ptr<FontRenderer> f = FontRendererFor(st.font);
    // The name the font was asked for comes first; the family actually found is used only if none
    // was given.
    std::string face = f->LogFont().lfFaceName;
    if (face.empty())
        face = Utf8ToAnsi(f->ResolvedFamily());
    size_t n = 0;
    while (n < face.size()) {
        size_t step = CharLen(face, n);
        if (step == 1 && IsDBCSLeadByte(static_cast<unsigned char>(face[n])))
            break; // half a character never ends the name
        // One byte is kept for the closing zero. With count 4 and two double-byte characters, the
        // first fits the 3 bytes left and the second would need 4, so 2 bytes are copied. With
        // count 1 only the zero is written.
        if (n + step > face.size() || n + step > static_cast<size_t>(count) - 1)
            break;
        n += step;
    }
    std::copy_n(face.data(), n, name);
    name[n] = '\0';
    return static_cast<int>(n);
}

} // namespace win
