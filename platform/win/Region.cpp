/*
 * Wraps pixman's 32-bit regions as a value type and builds the HRGN calls on top of it. A handle
 * call looks its Region up in the GDI object table, works on that object in place and answers with
 * its type, so a dead handle or one of another kind ends in ERROR, FALSE or 0. The set operations
 * write their result back into the left operand. The pixman struct inside a Region stays
 * initialised from constructor to destructor, and code that builds it anew must release the old
 * contents first.
 */
#include "platform/win/Region.h"

#include "platform/win/Gdi.h"

#include <cstring>
#include <limits>

namespace win {

RECT NormalizeRect(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

namespace {

// Boxes go in directly: pixman's width/height form would overflow for
// rectangles spanning more than 2^31.
void InitRect(pixman_region32_t* reg, const RECT& raw)
{
    // Normalising comes before the empty test, so an inverted rectangle counts with its full area:
    // {10, 0, 4, 5} becomes the box 4..10 by 0..5.
    RECT r = NormalizeRect(raw);
    if (r.right == r.left || r.bottom == r.top) {
        pixman_region32_init(reg);
        return;
    }
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    pixman_region32_init_with_extents(reg, &box);
}

} // namespace

Region::Region() { pixman_region32_init(&r_); }
Region::Region(const RECT& r) { InitRect(&r_, r); }
Region::Region(const Region& o)
{
    // pixman_region32_copy works on an initialised destination, whose old storage it may reuse or
    // free, so the raw member needs this first.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
}
// Moving copies the rectangles and leaves o as it was, so it costs as much as a copy and the
// source stays usable.
Region::Region(Region&& o) noexcept : Region() { pixman_region32_copy(&r_, &o.r_); }
Region& Region::operator=(const Region& o)
{
    if (this != &o)
        pixman_region32_copy(&r_, const_cast<pixman_region32_t*>(&o.r_));
    return *this;
}
Region& Region::operator=(Region&& o) noexcept
{
    if (this != &o)
        pixman_region32_copy(&r_, &o.r_);
    return *this;
}
Region::~Region() { pixman_region32_fini(&r_); }

// Gives the union of the rectangles, which may overlap and come in whatever order. Those without
// area are dropped, and a null pointer or a zero count gives the empty region.
Region Region::FromRects(const RECT* rects, size_t count)
{
    Region out;
    if (!rects || count == 0)
        return out;
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        RECT r = NormalizeRect(rects[i]);
        if (r.left < r.right && r.top < r.bottom)
            boxes.push_back(pixman_box32_t{r.left, r.top, r.right, r.bottom});
    }
    // pixman takes the count as an int; a longer list yields the empty region instead of a
    // truncated count.
    if (boxes.empty() || boxes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return out;
    // The constructor already initialised out.r_, and init_rects would overwrite it without
    // releasing it. If init_rects fails, the region is set up as empty again so that the
    // destructor has something valid to release.
    pixman_region32_fini(&out.r_);
    if (!pixman_region32_init_rects(&out.r_, boxes.data(), static_cast<int>(boxes.size())))
        pixman_region32_init(&out.r_);
    return out;
}

bool Region::Empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }

RECT Region::Box() const
{
    // An emptied pixman region can keep a nonzero corner in its extents, so the empty case is
    // answered without asking for them.
    if (Empty())
        return RECT{};
    const pixman_box32_t* b = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    return RECT{b->x1, b->y1, b->x2, b->y2};
}

int Region::Type() const
{
    if (Empty())
        return NULLREGION;
    return pixman_region32_n_rects(const_cast<pixman_region32_t*>(&r_)) == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The rectangles are disjoint and come in bands from top to bottom, left to right within a band,
// whatever rectangles the region was built from.
std::vector<RECT> Region::Rects() const
{
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(&r_), &n);
    std::vector<RECT> out;
    out.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        out.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
    return out;
}

bool Region::Contains(int x, int y) const
{
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}

bool Region::Overlaps(const RECT& raw) const
{
    RECT r = NormalizeRect(raw);
    if (r.left == r.right || r.top == r.bottom)
        return false;
    pixman_box32_t box{r.left, r.top, r.right, r.bottom};
    // pixman answers OUT, IN or PART; both full and partial cover count as an overlap.
    return pixman_region32_contains_rectangle(const_cast<pixman_region32_t*>(&r_), &box) != PIXMAN_REGION_OUT;
}

void Region::SetRect(const RECT& r)
{
    // InitRect treats its target as raw memory, so the old rectangles must be released before it
    // runs.
    pixman_region32_fini(&r_);
    InitRect(&r_, r);
}

void Region::Clear() { pixman_region32_clear(&r_); }

void Region::Offset(int dx, int dy) { pixman_region32_translate(&r_, dx, dy); }

void Region::Intersect(const Region& o)
{
    pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}

void Region::Intersect(const RECT& r) { Intersect(Region(r)); }

void Region::Union(const Region& o) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }

void Region::Union(const RECT& r) { Union(Region(r)); }

void Region::Subtract(const Region& o)
{
    pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}

// Computed as the union less the intersection. The intersection has to be taken before Union
// changes this region. For the spans 0..10 and 5..15, the union 0..15 less 5..10 leaves 0..5 and
// 10..15.
void Region::Xor(const Region& o)
{
    Region both(*this);
    both.Intersect(o);
    Union(o);
    Subtract(both);
}

bool operator==(const Region& a, const Region& b)
{
    // pixman's comparison looks at the extents too, and two empty regions may differ in those, so
    // emptiness is settled first.
    if (a.Empty() && b.Empty())
        return true;
    return pixman_region32_equal(const_cast<pixman_region32_t*>(&a.r_), const_cast<pixman_region32_t*>(&b.r_));
}

// The pointer is borrowed from the object behind the handle and must not be used after that object
// is deleted.
Region* RegionFromHandle(HRGN h)
{
    auto* o = GdiGetAs<RegionObject>(h, GdiKind::Region);
    return o ? &o->rgn : nullptr;
}

HRGN RegionToHandle(const Region& r) { return GdiAdd(std::make_unique<RegionObject>(r)); }

// ---- the handle API ---------------------------------------------------------

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return RegionToHandle(Region(RECT{left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    Region* r = RegionFromHandle(rgn);
    if (!r)
        return FALSE;
    r->SetRect(RECT{left, top, right, bottom});
    return TRUE;
}

// RGN_COPY does not look at src2, so it may be an invalid handle there. The other modes need both
// sources.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode)
{
    Region* d = RegionFromHandle(dst);
    Region* a = RegionFromHandle(src1);
    if (!d || !a)
        return ERROR;
    if (mode == RGN_COPY) {
        *d = *a;
        return d->Type();
    }
    Region* b = RegionFromHandle(src2);
    if (!b)
        return ERROR;
    // The result is built apart because dst may be the same region as src1 or src2. An unknown
    // mode also leaves dst untouched this way.
    Region out(*a);
    switch (mode) {
    case RGN_AND: out.Intersect(*b); break;
    case RGN_OR: out.Union(*b); break;
    case RGN_XOR: out.Xor(*b); break;
    case RGN_DIFF: out.Subtract(*b); break;
    default: return ERROR;
    }
    *d = std::move(out);
    return d->Type();
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    Region* r = RegionFromHandle(rgn);
    if (!r)
        return ERROR;
    r->Offset(dx, dy);
    return r->Type();
}

int GetRgnBox(HRGN rgn, RECT* rect)
{
    Region* r = RegionFromHandle(rgn);
    if (!r || !rect)
        return ERROR;
    *rect = r->Box();
    return r->Type();
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    Region* r = RegionFromHandle(rgn);
    return r && r->Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    Region* r = RegionFromHandle(rgn);
    return r && rect && r->Overlaps(*rect);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    Region* ra = RegionFromHandle(a);
    Region* rb = RegionFromHandle(b);
    return ra && rb && *ra == *rb;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing written and the
// call returns 0.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data)
{
    Region* r = RegionFromHandle(rgn);
    if (!r)
        return 0;
    std::vector<RECT> rects = r->Rects();
    // Summed in 64 bits so that a total beyond DWORD shows up in the test below instead of
    // wrapping.
    uint64_t need = sizeof(RGNDATAHEADER) + uint64_t{sizeof(RECT)} * rects.size();
    if (need > std::numeric_limits<DWORD>::max())
        return 0;
    if (!data)
        return static_cast<DWORD>(need);
    if (size < need)
        return 0;
    RGNDATAHEADER h;
    h.nCount = static_cast<DWORD>(rects.size());
    h.nRgnSize = static_cast<DWORD>(sizeof(RECT) * rects.size());
    h.rcBound = r->Box();
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    std::memcpy(bytes, &h, sizeof h);
    if (!rects.empty())
        std::memcpy(bytes + sizeof h, rects.data(), sizeof(RECT) * rects.size());
    return static_cast<DWORD>(need);
}

// Rebuilds a region from the layout GetRegionData writes. Transforms are not supported: a non-null
// xform is refused.
HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data)
{
    if (xform || !data || size < sizeof(RGNDATAHEADER))
        return 0;
    RGNDATAHEADER h;
    std::memcpy(&h, static_cast<const void*>(data), sizeof h);
    if (h.dwSize != sizeof(RGNDATAHEADER) || h.iType != RDH_RECTANGLES)
        return 0;
    // Dividing the room left avoids the overflow that multiplying nCount could cause. Room for two
    // and a half rectangles admits a count of 2 at most; the subtraction cannot wrap, as size was
    // checked above.
    if (h.nCount > (size - sizeof(RGNDATAHEADER)) / sizeof(RECT))
        return 0;
    std::vector<RECT> rects(h.nCount);
    if (h.nCount)
        std::memcpy(rects.data(), reinterpret_cast<const unsigned char*>(data) + sizeof h, sizeof(RECT) * h.nCount);
    return RegionToHandle(Region::FromRects(rects.data(), rects.size()));
}

} // namespace win
