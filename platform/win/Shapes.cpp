// Pens, brushes, stock objects, system colours, lines, rectangles, ellipses,
// rounded rectangles, polygons and the shaped regions built from the same
// pixel rules.

#include "platform/win/Font.h"
#include "platform/win/GdiInternal.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace win {

using namespace gdi;

// ---- stock objects and system colours -----------------------------------------

namespace {

// The position in this table is the colour's index. GetSysColor, the system brushes and the index
// + 1 shorthand all rely on the order, so an entry may not be moved or dropped.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(0, 128, 128),   // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(192, 192, 192), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(0, 0, 0),       // 25: unused
    RGB(0, 0, 255),     // COLOR_HOTLIGHT
    RGB(16, 132, 208),  // COLOR_GRADIENTACTIVECAPTION
    RGB(181, 181, 181), // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),     // COLOR_MENUHILIGHT
    RGB(192, 192, 192), // COLOR_MENUBAR
};

HGDIOBJ AddStock(std::unique_ptr<GdiObject> o)
{
    // The mark has to be set before GdiAdd, which takes the object over and leaves o empty.
    o->stock = true;
    return GdiAdd(std::move(o));
}

HBRUSH StockBrush(COLORREF c, bool null = false, bool dc = false)
{
    auto b = std::make_unique<BrushObject>();
    b->color = c;
    b->null = null;
    b->dcBrush = dc;
    return AddStock(std::move(b));
}

// With dc set, the colour given here is not the one drawn: CurrentPen takes the device context's
// own pen colour instead.
HPEN StockPen(COLORREF c, int style = PS_SOLID, bool dc = false)
{
    auto p = std::make_unique<PenObject>();
    p->color = c;
    p->style = style;
    p->dcPen = dc;
    return AddStock(std::move(p));
}

// Slots without an assignment below hold 0, among them those of the stock fonts, which
// GetStockObject gets elsewhere.
struct Stock {
    std::array<HGDIOBJ, 20> objects{};
    std::array<HBRUSH, kSysColors.size()> sysBrushes{};
    Stock()
    {
        objects[WHITE_BRUSH] = StockBrush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = StockBrush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = StockBrush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = StockBrush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = StockBrush(RGB(0, 0, 0));
        objects[NULL_BRUSH] = StockBrush(0, true);
        objects[WHITE_PEN] = StockPen(RGB(255, 255, 255));
        objects[BLACK_PEN] = StockPen(RGB(0, 0, 0));
        objects[NULL_PEN] = StockPen(0, PS_NULL);
        objects[DC_BRUSH] = StockBrush(0, false, true);
        objects[DC_PEN] = StockPen(0, PS_SOLID, true);
        for (size_t i = 0; i < kSysColors.size(); ++i)
            sysBrushes[i] = StockBrush(kSysColors[i]);
    }
};

Stock& stock()
{
    // Allocated once and not freed, so the stock handles still work while static objects are being
    // destroyed at exit.
    static Stock* s = new Stock;
    return *s;
}

// Made before main so that counting live objects (leak checks) never sees
// the stock objects appear.
[[maybe_unused]] const bool kStockMade = (stock(), true);

bool IsFontStock(int id)
{
    return (id >= OEM_FIXED_FONT && id <= DEVICE_DEFAULT_FONT) || id == SYSTEM_FIXED_FONT || id == DEFAULT_GUI_FONT;
}

} // namespace

HGDIOBJ GetStockObject(int id)
{
    // Font ids must branch off before the table is read, because their slots there are 0.
    if (IsFontStock(id))
        return GetStockFont(id);
    if (id < 0 || id >= static_cast<int>(stock().objects.size()))
        return 0;
    return stock().objects[static_cast<size_t>(id)];
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(kSysColors.size()))
        return 0;
    return kSysColors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= static_cast<int>(kSysColors.size()))
        return 0;
    return stock().sysBrushes[static_cast<size_t>(index)];
}

BOOL DeleteObject(HGDIOBJ obj) { return GdiRemove(obj) ? TRUE : FALSE; }

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_unique<PenObject>();
    p->style = style;
    // A width of 0 or less draws as 1. The upper limit bounds the work in DrawSegment, which plots
    // a width by width square per step: at most 64 * 64 = 4096 pixels.
    p->width = std::clamp(width, 1, 64);
    // Drops the top byte, leaving the three colour bytes.
    p->color = color & 0xFFFFFFu;
    return GdiAdd(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_unique<BrushObject>();
    b->color = color & 0xFFFFFFu;
    return GdiAdd(std::move(b));
}

// ---- painting helpers -----------------------------------------------------------

namespace {

// Brushes passed as a system colour index + 1, the familiar shorthand.
bool AnyBrushColor(Dc& dc, HBRUSH brush, COLORREF* c)
{
    // Values 1 to 31 are taken as the shorthand before they are tried as handles: 16 means index
    // 15, COLOR_BTNFACE, which is RGB(192, 192, 192).
    if (brush >= 1 && brush <= kSysColors.size()) {
        *c = kSysColors[brush - 1];
        return true;
    }
    return BrushColor(dc, brush, c);
}

// The selected pen resolved for one target, its colour already in the target's pixel form. With
// draw false the shape has no outline and the other fields do not matter.
struct Pen {
    bool draw = false;
    uint32_t pixel = 0;
    int width = 1;
    int style = PS_SOLID;
};

Pen CurrentPen(Dc& dc, const Target& t)
{
    Pen out;
    auto* p = GdiGetAs<PenObject>(dc.a.pen, GdiKind::Pen);
    // A pen handle that is no longer live behaves like the null pen.
    if (!p || p->style == PS_NULL)
        return out;
    out.draw = true;
    out.pixel = DrawPixel(t, p->dcPen ? dc.a.dcPen : p->color);
    out.width = p->width;
    out.style = p->style;
    return out;
}

// Mixes v into every drawable pixel of box (pixel space).
void MixBox(Dc& dc, const Target& t, const Box& box, uint32_t v, int rop2)
{
    // ForEachClip hands over the visible parts of the box, so the row pointers below need no
    // bounds tests of their own.
    ForEachClip(dc, box, [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t* row = t.Row(y);
            // A plain copy does not depend on what is there, so whole runs are filled. The value
            // goes in unchanged and must already suit the target, as DrawPixel makes it.
            if (rop2 == R2_COPYPEN) {
                FillPixels(row + x0, x1 - x0, v);
                continue;
            }
            for (int x = x0; x < x1; ++x)
                row[x] = Mix(rop2, v, row[x]);
            // Keeps the top byte of monochrome pixels zero, whatever the mix left in it.
            if (t.mono)
                for (int x = x0; x < x1; ++x)
                    row[x] &= 0x00FFFFFFu;
        }
    });
}

// Per-pixel drawing (lines) with a quick test for the usual one-box clip.
struct Plotter {
    Dc& dc;
    Target t;
    // Held by reference, while simple and box are taken from it once. The clip of the Dc must
    // therefore not change while a Plotter is in use. Both are initialised from eff, so eff has to
    // stay declared before them.
    const Region& eff;
    bool simple;
    RECT box;
    int rop2;

    Plotter(Dc& d, int mix) : dc(d), t(d.GetTarget()), eff(d.Effective()), simple(eff.Type() == SIMPLEREGION),
                              box(eff.Box()), rop2(mix) {}

    // Takes pixel coordinates, with the Dc's offset already added. The box test comes first, so
    // the narrowing to int below cannot lose bits. An empty clip has an all-zero box, which
    // rejects every point.
    void Plot(int64_t x, int64_t y, uint32_t v)
    {
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom)
            return;
        if (!simple && !eff.Contains(static_cast<int>(x), static_cast<int>(y)))
            return;
        uint32_t& p = t.Row(static_cast<int>(y))[x];
        p = Mix(rop2, v, p);
        if (t.mono)
            p &= 0x00FFFFFFu;
    }
};

// One segment, logical coordinates, end point excluded. phase counts the
// pixels of a dotted pen along a polyline.
void DrawSegment(Dc& dc, Plotter& pl, const Pen& pen, POINT a, POINT b, int64_t* phase)
{
    int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // One step per pixel along the longer axis. Step n would be the end point, which is left out,
    // so a segment of zero length draws nothing.
    int64_t n = std::max(adx, ady);
    int64_t ox = dc.OffX(), oy = dc.OffY();
    for (int64_t i = 0; i < n; ++i) {
        int64_t px, py;
        // The shorter axis is rounded to the nearest pixel, halves going away from the start. From
        // (0, 0) to (5, 2) the y values are 0, 0, 1, 1, 2. The divisor is not zero here, since the
        // longer axis has at least one step.
        if (adx >= ady) {
            px = a.x + sx * i;
            py = a.y + sy * ((2 * i * ady + adx) / (2 * adx));
        } else {
            py = a.y + sy * i;
            px = a.x + sx * ((2 * i * adx + ady) / (2 * ady));
        }
        // PS_DOT draws every other pixel. The counter belongs to the caller, so the pattern runs
        // on across the corners of a polyline instead of restarting. Other styles reaching this
        // point draw solid.
        bool on = pen.style != PS_DOT || ((*phase)++ & 1) == 0;
        if (!on)
            continue;
        px += ox;
        py += oy;
        if (pen.width <= 1) {
            pl.Plot(px, py, pen.pixel);
            continue;
        }
        // A wide pen stamps a square around the point. Width 3 covers px - 1 to px + 1; an even
        // width leans to the left and top, so width 4 covers px - 2 to px + 1.
        int64_t h = pen.width / 2;
        for (int64_t yy = py - h; yy < py - h + pen.width; ++yy)
            for (int64_t xx = px - h; xx < px - h + pen.width; ++xx)
                pl.Plot(xx, yy, pen.pixel);
    }
}

// Segments longer than any surface are skipped, so a stray huge coordinate
// costs nothing.
bool SegmentTooLong(POINT a, POINT b)
{
    int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    // The limit is 2^20 = 1048576 steps along the longer axis.
    return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) > (int64_t{1} << 20);
}

void DrawPolyline(Dc& dc, const POINT* pts, int count)
{
    Target t = dc.GetTarget();
    Pen pen = CurrentPen(dc, t);
    // Without a pen or a bitmap there is nothing to draw; callers still report success and still
    // move the current position.
    if (!pen.draw || !t.bits)
        return;
    Plotter pl(dc, dc.a.rop2);
    int64_t phase = 0;
    // Each segment leaves out its end, which the next one draws as its start, so a joint is
    // plotted once by a thin pen. The last point of the whole line stays undrawn.
    for (int i = 0; i + 1 < count; ++i) {
        if (SegmentTooLong(pts[i], pts[i + 1]))
            continue;
        DrawSegment(dc, pl, pen, pts[i], pts[i + 1], &phase);
    }
}

// ---- shapes by rows ---------------------------------------------------------------

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Largest u >= 0 with u*u*h2 <= rhs (rhs >= 0).
int64_t MaxU(__int128 rhs, __int128 h2)
{
    // The floating-point root is only an estimate, and the two loops move it to the exact integer.
    // For rhs 50 and h2 4 it starts at 3, where 9 * 4 = 36 fits and 16 * 4 = 64 does not, so 3
    // stays.
    double guess = std::sqrt(static_cast<double>(rhs) / static_cast<double>(h2));
    int64_t u = static_cast<int64_t>(guess);
    while (u > 0 && __int128{u} * u * h2 > rhs)
        --u;
    while (__int128{u + 1} * (u + 1) * h2 <= rhs)
        ++u;
    return u;
}

// The pixels [xl, xr) of row y inside the ellipse inscribed in [l, r) x [t, b):
// those whose centre lies in it.
void EllipseSpan(int64_t l, int64_t t, int64_t r, int64_t b, int64_t y, int64_t* xl, int64_t* xr)
{
    int64_t w = r - l, h = b - t;
    *xl = *xr = 0;
    if (w <= 0 || h <= 0 || y < t || y >= b)
        return;
    // Coordinates are doubled so that pixel centres stay whole numbers. With u the doubled
    // distance from the middle column, a centre is inside when u*u*h2 + v*v*w2 <= w2*h2.
    __int128 v = 2 * y + 1 - (t + b);
    __int128 w2 = __int128{w} * w, h2 = __int128{h} * h;
    if (v * v > h2)
        return;
    // In a 4 by 4 ellipse at the origin, row 0 has v = -3, so u*u*16 <= 16 * 7 and u = 2, which
    // gives the pixels [1, 3). Row 1 has v = -1 and u = 3, giving [0, 4). An end row of a very
    // narrow ellipse can hold no centre at all and comes out empty.
    int64_t u = MaxU(w2 * (h2 - v * v), h2);
    // u = 2x + 1 - (l + r) within [-u, u]
    *xl = -FloorDiv(-(l + r - 1 - u), 2);
    *xr = FloorDiv(l + r - 1 + u, 2) + 1;
}

// A shape given by one span per row, convex along rows and columns.
struct SpanShape {
    int64_t l = 0, t = 0, r = 0, b = 0; // bounds
    int kind = 0;                       // 0 ellipse, 1 round rectangle
    int64_t ew = 0, eh = 0;             // corner ellipse size

    void Span(int64_t y, int64_t* xl, int64_t* xr) const
    {
        *xl = *xr = 0;
        // Rows outside the shape are empty rather than an error; PaintShape relies on this when it
        // asks for the rows above the first and below the last.
        if (y < t || y >= b)
            return;
        if (kind == 0) {
            EllipseSpan(l, t, r, b, y, xl, xr);
            return;
        }
        // Rows between the corners run the full width, and a corner size of 0 or 1 means square
        // corners.
        if (ew <= 1 || eh <= 1 || (y >= t + eh / 2 && y < b - eh / 2)) {
            *xl = l;
            *xr = r;
            return;
        }
        // The left end comes from the ellipse in the left corner and the right end from the one in
        // the right corner; their inner ends, a and c, are dropped. A 20 by 20 shape at the origin
        // with 8 by 8 corners has [2, 18) as its first row.
        int64_t et = y < t + eh / 2 ? t : b - eh;
        int64_t a, c;
        EllipseSpan(l, et, l + ew, et + eh, y, xl, &a);
        EllipseSpan(r - ew, et, r, et + eh, y, &c, xr);
        if (*xl >= *xr)
            *xl = *xr = 0;
    }
};

SpanShape MakeShape(int kind, int left, int top, int right, int bottom, int w, int h)
{
    RECT n = NormalizeRect(RECT{left, top, right, bottom});
    SpanShape s;
    s.l = n.left;
    s.t = n.top;
    s.r = n.right;
    s.b = n.bottom;
    s.kind = kind;
    // Corners are cut down to the shape's sides, so they cannot reach outside it: 40 by 30 corners
    // on a 20 by 20 shape become 20 by 20, and the result is an ellipse.
    s.ew = std::min<int64_t>(std::max(w, 0), s.r - s.l);
    s.eh = std::min<int64_t>(std::max(h, 0), s.b - s.t);
    return s;
}

// Sides up to 2^24 keep the products in EllipseSpan, side to the fourth power, at 2^96 or less,
// within 128 bits.
constexpr int64_t kMaxShapeSide = int64_t{1} << 24;

bool ShapeSizeOk(const SpanShape& s) { return s.r - s.l <= kMaxShapeSide && s.b - s.t <= kMaxShapeSide; }

// Fills the interior with the brush and the outline (shape pixels with a
// 4-neighbour outside) with the pen, in logical coordinates of dc.
void PaintShape(Dc& dc, const SpanShape& s)
{
    Target t = dc.GetTarget();
    if (!t.bits || !ShapeSizeOk(s))
        return;
    Pen pen = CurrentPen(dc, t);
    COLORREF bc;
    bool brush = BrushColor(dc, dc.a.brush, &bc);
    uint32_t bpix = brush ? DrawPixel(t, bc) : 0;
    int64_t ox = dc.OffX(), oy = dc.OffY();
    RECT vis = dc.Effective().Box();
    // Only rows inside the clip's box are visited; the box is in pixels, so the offset is taken
    // off to compare it with logical rows.
    int64_t y0 = std::max(s.t, vis.top - oy), y1 = std::min(s.b, vis.bottom - oy);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t xl, xr, al, ar, bl, br;
        s.Span(y, &xl, &xr);
        if (xl >= xr)
            continue;
        s.Span(y - 1, &al, &ar);
        s.Span(y + 1, &bl, &br);
        // A pixel is interior when its left and right neighbours are in the span and the rows
        // above and below cover it too. For row 1 of the 4 by 4 ellipse, [0, 4) lies between [1,
        // 3) and [0, 4), so the interior is [1, 3) and the pen gets pixels 0 and 3.
        int64_t il = std::max({xl + 1, al, bl}), ir = std::min({xr - 1, ar, br});
        if (al >= ar || bl >= br)
            il = ir = xl; // the first and last rows are all outline
        // No pixel is covered on four sides, so the whole row goes to the outline.
        if (il > ir)
            il = ir = xl;
        // Without an outline the brush takes the full span, edges included.
        if (!pen.draw) {
            il = xl;
            ir = xr;
        }
        // Brush and pen parts do not overlap, so under a mixing mode such as XOR a pixel is mixed
        // once.
        if (brush && il < ir)
            MixBox(dc, t, Box{il + ox, y + oy, ir + ox, y + oy + 1}, bpix, dc.a.rop2);
        if (pen.draw) {
            if (il < ir) {
                MixBox(dc, t, Box{xl + ox, y + oy, il + ox, y + oy + 1}, pen.pixel, dc.a.rop2);
                MixBox(dc, t, Box{ir + ox, y + oy, xr + ox, y + oy + 1}, pen.pixel, dc.a.rop2);
            } else {
                MixBox(dc, t, Box{xl + ox, y + oy, xr + ox, y + oy + 1}, pen.pixel, dc.a.rop2);
            }
        }
    }
}

// Regions taller than this are refused: one rectangle per row.
constexpr int64_t kMaxRegionRows = int64_t{1} << 16;

HRGN ShapeRegion(const SpanShape& s)
{
    // A shape that is too large gives 0, whereas one without area gives a valid handle to an empty
    // region.
    if (!ShapeSizeOk(s) || s.b - s.t > kMaxRegionRows)
        return 0;
    std::vector<RECT> rows;
    for (int64_t y = s.t; y < s.b; ++y) {
        int64_t xl, xr;
        s.Span(y, &xl, &xr);
        if (xl < xr)
            rows.push_back(RECT{static_cast<LONG>(xl), static_cast<LONG>(y), static_cast<LONG>(xr),
                                static_cast<LONG>(y + 1)});
    }
    return RegionToHandle(Region::FromRects(rows.data(), rows.size()));
}

// Spans of row y of a polygon: pixels whose centre is inside (even-odd or
// non-zero winding).
void PolygonSpans(const POINT* pts, int count, int mode, int64_t y, std::vector<std::pair<int64_t, int64_t>>* out)
{
    out->clear();
    std::vector<std::pair<double, int>> xs; // crossing, direction
    // Rows are sampled at their middle. Vertices have whole coordinates, so the sample line cannot
    // pass through one, and horizontal edges can be left out.
    double yc = static_cast<double>(y) + 0.5;
    for (int i = 0; i < count; ++i) {
        const POINT& a = pts[i];
        // The last point is joined back to the first, so callers need not close the polygon.
        const POINT& b = pts[(i + 1) % count];
        if (a.y == b.y)
            continue;
        double ya = a.y, yb = b.y;
        if (yc < std::min(ya, yb) || yc >= std::max(ya, yb))
            continue;
        double x = a.x + (yc - ya) * (static_cast<double>(b.x) - a.x) / (yb - ya);
        xs.emplace_back(x, b.y > a.y ? 1 : -1);
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    // Walks the gaps between sorted crossings. A square inside another of the same direction
    // reaches a winding of 2 and is filled under WINDING, while the count of 2 is even and leaves
    // a hole otherwise.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        wind += mode == WINDING ? xs[i].second : 1;
        bool inside = mode == WINDING ? wind != 0 : (wind & 1) != 0;
        if (!inside)
            continue;
        // pixel x is in when xa <= x + 0.5 < xb
        int64_t x0 = static_cast<int64_t>(std::ceil(xs[i].first - 0.5));
        // Crossings at 2.3 and 5.5 give the pixels [2, 5): the centre 2.5 is in, the centre 5.5 is
        // not. Neighbouring spans thus share no pixel and leave no gap.
        int64_t x1 = static_cast<int64_t>(std::ceil(xs[i + 1].first - 0.5));
        if (x0 < x1) {
            // Spans that touch are joined, which keeps the number of boxes down.
            if (!out->empty() && out->back().second >= x0)
                out->back().second = std::max(out->back().second, x1);
            else
                out->emplace_back(x0, x1);
        }
    }
}

// The rows to scan are top up to but not including bottom, as the last sample line lies half a
// pixel above the lowest vertex. Two points are enough: they enclose no area but can still be
// outlined.
bool PolygonBounds(const POINT* pts, int count, int64_t* top, int64_t* bottom)
{
    if (!pts || count < 2)
        return false;
    int64_t t = pts[0].y, b = pts[0].y;
    for (int i = 1; i < count; ++i) {
        t = std::min<int64_t>(t, pts[i].y);
        b = std::max<int64_t>(b, pts[i].y);
    }
    *top = t;
    *bottom = b;
    return b - t <= kMaxShapeSide;
}

} // namespace

// ---- pixels -----------------------------------------------------------------------

COLORREF SetPixel(HDC h, int x, int y, COLORREF color)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return CLR_INVALID;
    Target t = dc->GetTarget();
    Box b = ToPixels(*dc, x, y, int64_t{x} + 1, int64_t{y} + 1);
    // Stays false when the pixel is clipped away, which is reported as CLR_INVALID. Otherwise the
    // result is the colour as stored, which may differ from the one asked for.
    bool set = false;
    uint32_t v = DrawPixel(t, color);
    ForEachClip(*dc, b, [&](int px, int py, int, int) {
        t.Row(py)[px] = v;
        set = true;
    });
    return set ? PixelToColor(v) : CLR_INVALID;
}

COLORREF GetPixel(HDC h, int x, int y)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return CLR_INVALID;
    Target t = dc->GetTarget();
    // Remains the answer when the pixel lies outside the clip, since the callback then does not
    // run.
    COLORREF out = CLR_INVALID;
    ForEachClip(*dc, ToPixels(*dc, x, y, int64_t{x} + 1, int64_t{y} + 1),
                [&](int px, int py, int, int) { out = PixelToColor(t.Row(py)[px]); });
    return out;
}

// ---- lines ------------------------------------------------------------------------

BOOL MoveToEx(HDC h, int x, int y, POINT* old)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->a.curPos;
    dc->a.curPos = POINT{x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* pt)
{
    Dc* dc = GetDc(h);
    if (!dc || !pt)
        return FALSE;
    *pt = dc->a.curPos;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    POINT pts[2] = {dc->a.curPos, POINT{x, y}};
    DrawPolyline(*dc, pts, 2);
    // The position moves even if nothing was visible. The end point is not drawn, but a following
    // LineTo starts there and draws it; a dotted pattern starts over with that call.
    dc->a.curPos = pts[1];
    return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int count)
{
    Dc* dc = GetDc(h);
    if (!dc || !pts || count < 2)
        return FALSE;
    // Neither reads nor moves the current position, unlike PolylineTo.
    DrawPolyline(*dc, pts, count);
    return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* pts, int count)
{
    Dc* dc = GetDc(h);
    if (!dc || !pts || count < 1)
        return FALSE;
    std::vector<POINT> all;
    all.reserve(static_cast<size_t>(count) + 1);
    // The current position becomes the first point, which is why a single given point is enough
    // here.
    all.push_back(dc->a.curPos);
    all.insert(all.end(), pts, pts + count);
    DrawPolyline(*dc, all.data(), static_cast<int>(all.size()));
    dc->a.curPos = all.back();
    return TRUE;
}

// ---- rectangles -------------------------------------------------------------------

int FillRect(HDC h, const RECT* rect, HBRUSH brush)
{
    Dc* dc = GetDc(h);
    COLORREF c;
    if (!dc || !rect || !AnyBrushColor(*dc, brush, &c))
        return FALSE;
    Target t = dc->GetTarget();
    // Inverted rectangles are not turned round here as Rectangle does; they count as empty and
    // succeed without drawing.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    MixBox(*dc, t, ToPixels(*dc, rect->left, rect->top, rect->right, rect->bottom), DrawPixel(t, c), R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush)
{
    Dc* dc = GetDc(h);
    COLORREF c;
    if (!dc || !rect || !AnyBrushColor(*dc, brush, &c))
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    Target t = dc->GetTarget();
    uint32_t v = DrawPixel(t, c);
    Box b = ToPixels(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // Top and bottom rows take the corners and the sides run between them. At a height of 1 both
    // rows are the same one, which does no harm when copying.
    MixBox(*dc, t, Box{b.l, b.t, b.r, b.t + 1}, v, R2_COPYPEN);
    MixBox(*dc, t, Box{b.l, b.b - 1, b.r, b.b}, v, R2_COPYPEN);
    MixBox(*dc, t, Box{b.l, b.t + 1, b.l + 1, b.b - 1}, v, R2_COPYPEN);
    MixBox(*dc, t, Box{b.r - 1, b.t + 1, b.r, b.b - 1}, v, R2_COPYPEN);
    return TRUE;
}

BOOL InvertRect(HDC h, const RECT* rect)
{
    Dc* dc = GetDc(h);
    if (!dc || !rect)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    Target t = dc->GetTarget();
    // XOR with all colour bits set flips the colour, so a second call with the same rectangle
    // restores the picture.
    MixBox(*dc, t, ToPixels(*dc, rect->left, rect->top, rect->right, rect->bottom), 0x00FFFFFFu, R2_XORPEN);
    return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* rect)
{
    Dc* dc = GetDc(h);
    if (!dc || !rect)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    Box b = ToPixels(*dc, rect->left, rect->top, rect->right, rect->bottom);
    Plotter pl(*dc, R2_XORPEN);
    // The dots follow the parity of the pixel position, not of the rectangle, so the pattern does
    // not depend on where the rectangle starts. Drawing with XOR lets a second identical call
    // erase it.
    auto dot = [&](int64_t x, int64_t y) {
        if (((x + y) & 1) == 0)
            pl.Plot(x, y, 0x00FFFFFFu);
    };
    // Only the visible stretch of each side is walked.
    int64_t x0 = std::max<int64_t>(b.l, pl.box.left), x1 = std::min<int64_t>(b.r, pl.box.right);
    // The sides leave out the top and bottom rows, because a corner flipped twice would vanish.
    int64_t y0 = std::max<int64_t>(b.t + 1, pl.box.top), y1 = std::min<int64_t>(b.b - 1, pl.box.bottom);
    for (int64_t x = x0; x < x1; ++x) {
        dot(x, b.t);
        // In a rectangle one pixel high both rows coincide, and a second XOR would undo the first.
        // The test for the right side below has the same purpose.
        if (b.b - 1 > b.t)
            dot(x, b.b - 1);
    }
    for (int64_t y = y0; y < y1; ++y) {
        dot(b.l, y);
        if (b.r - 1 > b.l)
            dot(b.r - 1, y);
    }
    return TRUE;
}

BOOL Rectangle(HDC h, int left, int top, int right, int bottom)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    RECT n = NormalizeRect(RECT{left, top, right, bottom});
    if (n.right == n.left || n.bottom == n.top)
        return TRUE;
    Target t = dc->GetTarget();
    Pen pen = CurrentPen(*dc, t);
    COLORREF bc;
    bool brush = BrushColor(*dc, dc->a.brush, &bc);
    int64_t ox = dc->OffX(), oy = dc->OffY();
    // Without a pen the brush reaches the rectangle's full edge instead of stopping one pixel
    // inside.
    if (!pen.draw) {
        if (brush)
            MixBox(*dc, t, ToPixels(*dc, n.left, n.top, n.right, n.bottom), DrawPixel(t, bc), dc->a.rop2);
        return TRUE;
    }
    // In a rectangle one pixel wide or high, the closed outline would run back over its own pixels
    // and cancel itself under XOR.
    if (RectW(n) <= 2 || RectH(n) <= 2) {
        // No interior: the pen covers the rectangle once.
        MixBox(*dc, t, ToPixels(*dc, n.left, n.top, n.right, n.bottom), pen.pixel, dc->a.rop2);
        return TRUE;
    }
    // Inset by one pixel on each side, so that a pen of width 1 and the brush do not mix into the
    // same pixels.
    if (brush)
        MixBox(*dc, t, Box{n.left + 1 + ox, n.top + 1 + oy, n.right - 1 + ox, n.bottom - 1 + oy}, DrawPixel(t, bc),
               dc->a.rop2);
    // Right and bottom are exclusive, hence the - 1. Returning to the first point closes the
    // outline; as segments leave out their ends, a thin pen plots each corner once.
    POINT pts[5] = {{n.left, n.top}, {n.right - 1, n.top}, {n.right - 1, n.bottom - 1}, {n.left, n.bottom - 1},
                    {n.left, n.top}};
    DrawPolyline(*dc, pts, 5);
    return TRUE;
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    PaintShape(*dc, MakeShape(0, left, top, right, bottom, 0, 0));
    return TRUE;
}

BOOL RoundRect(HDC h, int left, int top, int right, int bottom, int w, int hgt)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    PaintShape(*dc, MakeShape(1, left, top, right, bottom, w, hgt));
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count)
{
    Dc* dc = GetDc(h);
    int64_t top, bottom;
    if (!dc || !PolygonBounds(pts, count, &top, &bottom))
        return FALSE;
    Target t = dc->GetTarget();
    COLORREF bc;
    if (t.bits && BrushColor(*dc, dc->a.brush, &bc)) {
        uint32_t v = DrawPixel(t, bc);
        int64_t ox = dc->OffX(), oy = dc->OffY();
        RECT vis = dc->Effective().Box();
        std::vector<std::pair<int64_t, int64_t>> spans;
        // Limits the scan to rows the clip can show, so a tall polygon mostly out of view stays
        // cheap.
        for (int64_t y = std::max(top, vis.top - oy); y < std::min(bottom, vis.bottom - oy); ++y) {
            PolygonSpans(pts, count, dc->a.polyFill, y, &spans);
            for (auto& s : spans)
                MixBox(*dc, t, Box{s.first + ox, y + oy, s.second + ox, y + oy + 1}, v, dc->a.rop2);
        }
    }
    // DrawPolyline does not close a line by itself, so the first point is added again in a copy.
    // The outline goes over the filled area and mixes with it where they meet.
    std::vector<POINT> closed(pts, pts + count);
    closed.push_back(pts[0]);
    DrawPolyline(*dc, closed.data(), static_cast<int>(closed.size()));
    return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush)
{
    Dc* dc = GetDc(h);
    Region* r = RegionFromHandle(rgn);
    COLORREF c;
    if (!dc || !r || !AnyBrushColor(*dc, brush, &c))
        return FALSE;
    Target t = dc->GetTarget();
    // Region coordinates are logical, as for the other drawing calls.
    for (const RECT& rc : r->Rects())
        MixBox(*dc, t, ToPixels(*dc, rc.left, rc.top, rc.right, rc.bottom), DrawPixel(t, c), R2_COPYPEN);
    return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn)
{
    Dc* dc = GetDc(h);
    // Takes the selected brush but fills by copying, so the drawing mode of the Dc has no effect
    // here.
    return dc ? FillRgn(h, rgn, dc->a.brush) : FALSE;
}

// ---- shaped regions ------------------------------------------------------------

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    // Uses the same spans as Ellipse, so the region covers the very pixels that Ellipse paints
    // with pen and brush. CreateRoundRectRgn matches RoundRect in the same way.
    return ShapeRegion(MakeShape(0, left, top, right, bottom, 0, 0));
}

HRGN CreateEllipticRgnIndirect(const RECT* r)
{
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : 0;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h)
{
    return ShapeRegion(MakeShape(1, left, top, right, bottom, w, h));
}

HRGN CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    int64_t top, bottom;
    if (!PolygonBounds(pts, count, &top, &bottom) || bottom - top > kMaxRegionRows)
        return 0;
    // Checked here because PolygonSpans treats every mode other than WINDING as even-odd.
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    std::vector<RECT> rects;
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (int64_t y = top; y < bottom; ++y) {
        // For the triangle (0, 0), (4, 0), (0, 4) the rows give [0, 3), [0, 2), [0, 1) and then
        // nothing, as the centres on the slanted edge fall outside.
        PolygonSpans(pts, count, mode, y, &spans);
        for (auto& s : spans)
            rects.push_back(RECT{static_cast<LONG>(s.first), static_cast<LONG>(y), static_cast<LONG>(s.second),
                                 static_cast<LONG>(y + 1)});
    }
    return RegionToHandle(Region::FromRects(rects.data(), rects.size()));
}

} // namespace win
