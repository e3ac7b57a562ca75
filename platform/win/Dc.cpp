// Device contexts: the DC table, selections, origins, clipping, saved states
// and the shared drawing state other units read.

#include "platform/win/Font.h"
#include "platform/win/GdiInternal.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace win {

namespace gdi {
namespace {

// DC ids live in their own range so that a bitmap or window id passed as a
// DC finds nothing.
constexpr HDC kFirstDc = 0x40000000;

// The lock guards the map and the counter, not the Dc objects. Pointers from GetDc are used after
// it is released, so a DC must not be deleted while another thread still works with it.
struct DcTable {
    std::mutex lock;
    std::unordered_map<HDC, std::unique_ptr<Dc>> dcs;
    HDC next = kFirstDc;
};

DcTable& dcTable()
{
    static DcTable* t = new DcTable; // used by static destructors of other units
    return *t;
}

// Takes ownership: from here the table keeps the Dc alive until DeleteDC takes it out.
HDC AddDc(std::unique_ptr<Dc> dc)
{
    DcTable& t = dcTable();
    std::lock_guard g(t.lock);
    HDC h = t.next++;
    // Zero is what the creating and selecting calls return on failure, so a counter that wraps
    // skips it and restarts at the bottom of the DC range.
    if (t.next == 0)
        t.next = kFirstDc;
    // The DC must know its own id, because MarkSelected writes it into bitmaps and Unselect
    // compares against it.
    dc->handle = h;
    t.dcs.emplace(h, std::move(dc));
    return h;
}

// Sets only the selected tools. The bitmap is left to the caller: CreateCompatibleDC adds the
// stock one, and a DC over outside pixels has none.
void InitAttrs(DcAttrs& a)
{
    a.pen = GetStockObject(BLACK_PEN);
    a.brush = GetStockObject(WHITE_BRUSH);
    a.font = GetStockObject(SYSTEM_FONT);
}

// The 1x1 monochrome bitmap every new memory DC starts with.
HBITMAP StockMonoBitmap()
{
    // Made once and shared by every memory DC. The stock flag keeps Unselect and MarkSelected from
    // recording an owner, so it can be selected in many DCs at a time.
    static HBITMAP h = [] {
        auto o = std::make_unique<BitmapObject>();
        o->surf = std::make_shared<Surface>();
        o->surf->width = o->surf->height = 1;
        o->surf->mono = true;
        o->surf->pixels.Zero(1);
        o->stock = true;
        return GdiAdd(std::move(o));
    }();
    return h;
}

[[maybe_unused]] const HBITMAP kStockMonoMade = StockMonoBitmap(); // before main, like the other stock objects

// Clears the owner mark only if it names this DC, so a bitmap that now belongs to another DC keeps
// its mark. A handle that is no longer a bitmap is ignored.
void Unselect(Dc& dc, HBITMAP bmp)
{
    if (auto* b = GdiGetAs<BitmapObject>(bmp, GdiKind::Bitmap); b && b->selectedIn == dc.handle && !b->stock)
        b->selectedIn = 0;
}

void MarkSelected(Dc& dc, HBITMAP bmp)
{
    if (auto* b = GdiGetAs<BitmapObject>(bmp, GdiKind::Bitmap); b && !b->stock)
        b->selectedIn = dc.handle;
}

} // namespace

// Returns null for an unknown or deleted id. The pointer stays owned by the table and is valid
// until DeleteDC; adding other DCs does not move the object.
Dc* GetDc(HDC h)
{
    DcTable& t = dcTable();
    std::lock_guard g(t.lock);
    auto it = t.dcs.find(h);
    return it == t.dcs.end() ? nullptr : it->second.get();
}

// The way to the pixels for code that is about to draw: it marks the DC as used and forgets kept
// pictures the drawing may cover. The scan runs once per serial, so repeated drawing costs nothing
// until DcNotePicture raises the number. Code that needs only the size calls Pixels instead.
Target Dc::GetTarget() const
{
    used = true;
    if (kept && keptSeen != kept->serial) {
        // What this DC may touch: the window system's limit. Most pictures
        // lie outside its box, or (a parent's DC that leaves out its
        // children) its visible region misses theirs, which needs no region
        // made; the rest are intersected.
        const RECT box = hasVis ? vis.Box() : limit;
        // Returning true forgets the picture. The tests go from cheap to costly, and a picture is
        // kept as soon as one of them shows that this DC cannot reach it.
        std::erase_if(kept->shown, [&](const KeptPictures::Shown& k) {
            if (!k.area.Overlaps(box)) return false;
            if (!hasVis) return true;
            const RECT areaBox = k.area.Box();
            if (!vis.Overlaps(areaBox)) return false;
            // A one-rectangle area equals its box, so the overlap just found is exact. Only an
            // area of several rectangles can have a box that touches the visible region while the
            // area itself does not.
            if (k.area.Type() == SIMPLEREGION) return true;
            Region both(k.area);
            both.Intersect(vis);
            return !both.Empty();
        });
        keptSeen = kept->serial;
    }
    return Pixels();
}

// Picks the memory behind the DC: outside pixels, else the selected bitmap's surface. It has no
// side effects, so Effective can call it without the DC counting as drawn on.
Target Dc::Pixels() const
{
    Target t;
    if (pixelsDc) {
        t.bits = ext.bits;
        t.width = ext.width;
        t.height = ext.height;
        t.stride = ext.stride;
    } else if (a.surf && !a.surf->pixels.empty()) {
        t.bits = a.surf->pixels.data();
        t.width = a.surf->width;
        t.height = a.surf->height;
        // Bitmap rows follow each other without padding, so the stride, counted in pixels, is the
        // width.
        t.stride = a.surf->width;
        t.mono = a.surf->mono;
    }
    // With no pixels the size must be zero too: Effective then comes out empty, and drawing
    // clipped to it writes nothing.
    if (!t.bits)
        t.width = t.height = 0;
    return t;
}

// The region the DC may write, in surface pixels, cached until effDirty is set. Whatever changes
// the visible region, the clip or the selected surface must set that flag, or drawing goes on with
// the old region.
const Region& Dc::Effective()
{
    if (effDirty) {
        Target t = Pixels();
        eff.SetRect(RECT{0, 0, t.width, t.height});
        if (pixelsDc)
            eff.Intersect(limit);
        if (hasVis)
            eff.Intersect(vis);
        // The clip is stored relative to the DC's base, while the limit and visible region are
        // already in surface pixels. With base (100, 50) a clip of 10,10-20,20 becomes
        // 110,60-120,70. A copy is shifted so that the stored clip stays as it was.
        if (a.hasClip) {
            Region c(a.clip);
            c.Offset(base.x, base.y);
            eff.Intersect(c);
        }
        effDirty = false;
    }
    return eff;
}

// Turns a logical rectangle into surface pixels. Corners may come in either order, and the sums
// are 64-bit, so large coordinates cannot overflow; callers must clip or range-check before
// narrowing.
Box ToPixels(const Dc& dc, int64_t l, int64_t t, int64_t r, int64_t b)
{
    if (r < l)
        std::swap(l, r);
    if (b < t)
        std::swap(t, b);
    int64_t ox = dc.OffX(), oy = dc.OffY();
    return Box{l + ox, t + oy, r + ox, b + oy};
}

// False means there is nothing to paint with, either a null brush or a handle that is no brush,
// and leaves *color alone. The DC brush takes its colour from the DC at the time of use, so
// SetDCBrushColor works without selecting the brush again.
bool BrushColor(Dc& dc, HBRUSH brush, COLORREF* color)
{
    auto* b = GdiGetAs<BrushObject>(brush, GdiKind::Brush);
    if (!b || b->null)
        return false;
    *color = b->dcBrush ? dc.a.dcBrush : b->color;
    return true;
}

} // namespace gdi

using namespace gdi;

// ---- the shared drawing state -------------------------------------------------

bool GetDcDrawState(HDC h, DcDrawState* state)
{
    Dc* dc = GetDc(h);
    if (!dc || !state)
        return false;
    // Whoever asks for this state is taken to draw with it, so the call counts as use of the
    // pixels and may drop kept pictures.
    Target t = dc->GetTarget();
    state->target = DibPixels{t.bits, t.width, t.height, t.stride};
    state->origin = POINT{static_cast<LONG>(dc->OffX()), static_cast<LONG>(dc->OffY())};
    // Points into the DC's cached region, not at a copy: a later change to the clip or visible
    // region, or deleting the DC, makes it out of date.
    state->clip = dc->Effective().get();
    state->textColor = dc->a.textColor;
    state->bkMode = dc->a.bkMode;
    state->bkColor = dc->a.bkColor;
    // A font deleted while selected is reported as 0, so the reader does not get a dead handle.
    state->font = GdiGetAs<GdiObject>(dc->a.font, GdiKind::Font) ? dc->a.font : 0;
    state->textAlign = dc->a.textAlign;
    state->currentPos = dc->a.curPos;
    state->window = dc->window;
    return true;
}

bool SetDcCurrentPos(HDC h, POINT pos)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return false;
    dc->a.curPos = pos;
    return true;
}

HDC CreatePixelsDC(const DibPixels& pixels, POINT origin, const RECT& clipBox, HWND window)
{
    // The stride is in pixels and may exceed the width. Null bits are accepted only for an empty
    // picture.
    if (pixels.width < 0 || pixels.height < 0 || pixels.stride < pixels.width)
        return 0;
    if (pixels.width > 0 && pixels.height > 0 && !pixels.bits)
        return 0;
    auto dc = std::make_unique<Dc>();
    dc->pixelsDc = true;
    // Only the description is stored; the pixel memory stays the caller's and must outlive the DC.
    dc->ext = pixels;
    dc->base = origin;
    // The limit is in surface pixels and is not shifted by the origin, unlike clips set later
    // through the DC.
    dc->limit = NormalizeRect(clipBox);
    dc->window = window;
    InitAttrs(dc->a);
    return AddDc(std::move(dc));
}

bool DcPixelsUsed(HDC h, Region* where)
{
    Dc* dc = GetDc(h);
    if (!dc || !dc->used)
        return false;
    // Gives the area the DC was allowed to touch, not the exact pixels drawn, so it can be larger
    // than the real change. When the answer is false, *where is not written.
    if (where)
        *where = dc->hasVis ? dc->vis : Region(dc->limit);
    return true;
}

bool SetDcKeptPictures(HDC h, std::shared_ptr<KeptPictures> kept)
{
    Dc* dc = GetDc(h);
    if (!dc || !dc->pixelsDc)
        return false;
    dc->kept = std::move(kept);
    // A value the serial will not have in practice, so the first GetTarget compares unequal and
    // scans the list.
    dc->keptSeen = ~uint64_t{0};
    return true;
}

namespace {

// The pixels a copy over rect would write: rect within what the DC may draw.
Region PicturePixels(Dc& dc, const RECT& rect)
{
    const Box b = ToPixels(dc, rect.left, rect.top, rect.right, rect.bottom);
    // Clamping to 2^30 either way makes the narrowing to LONG lossless: a right edge of 3000000000
    // becomes 1073741824. The intersection below then cuts the rectangle to the real surface.
    const int64_t lim = int64_t{1} << 30;
    Region out(RECT{static_cast<LONG>(std::clamp(b.l, -lim, lim)), static_cast<LONG>(std::clamp(b.t, -lim, lim)),
                    static_cast<LONG>(std::clamp(b.r, -lim, lim)), static_cast<LONG>(std::clamp(b.b, -lim, lim))});
    out.Intersect(dc.Effective());
    return out;
}

} // namespace

// True when a single entry of the same window and picture number covers every pixel the copy would
// write. It works from the effective region and not GetTarget, so asking neither marks the DC as
// used nor drops pictures.
bool DcShowsPicture(HDC h, const RECT& rect, uint64_t picture)
{
    Dc* dc = GetDc(h);
    if (!dc || !dc->kept || picture == 0)
        return false;
    const Region need = PicturePixels(*dc, rect);
    // An empty area minus anything is empty, so without this test the first matching entry would
    // count as a hit.
    if (need.Empty())
        return false;
    for (const KeptPictures::Shown& k : dc->kept->shown) {
        if (k.owner != dc->window || k.picture != picture)
            continue;
        Region outside(need);
        outside.Subtract(k.area);
        if (outside.Empty())
            return true;
    }
    return false;
}

// Call this after the picture's pixels are drawn. The serial goes up at the end, so drawing that
// follows through GetTarget, even the picture's own copy, would drop the entry again.
void DcNotePicture(HDC h, const RECT& rect, uint64_t picture)
{
    Dc* dc = GetDc(h);
    if (!dc || !dc->kept || picture == 0)
        return;
    Region area = PicturePixels(*dc, rect);
    auto& shown = dc->kept->shown;
    // A window may show more than one picture side by side (a frame and its
    // client area): the new one replaces those of the window it covers, and
    // any under the same number.
    std::erase_if(shown, [&](const KeptPictures::Shown& k) {
        // Entries of other windows are not touched here; the GetTarget of the drawing itself has
        // already dropped those within the DC's reach.
        if (k.owner != dc->window)
            return false;
        if (k.picture == picture || area.Empty())
            return true;
        Region both(k.area);
        both.Intersect(area);
        return !both.Empty();
    });
    // Nothing of the picture was visible: the window's old entries are gone by now, and no new one
    // is added.
    if (area.Empty())
        return;
    shown.push_back(KeptPictures::Shown{dc->window, picture, std::move(area)});
    // Every DC looks again at its next drawing, this one too: what it draws
    // from now on covers the picture.
    ++dc->kept->serial;
}

// Counts from 1, because 0 means "no picture" to DcShowsPicture and DcNotePicture. The atomic
// counter gives threads different numbers.
uint64_t NewPictureNumber()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

bool SetDcVisibleRegion(HDC h, const pixman_region32_t* vis)
{
    Dc* dc = GetDc(h);
    if (!dc || !dc->pixelsDc)
        return false;
    // Null and empty differ: null lifts the restriction, while an empty region leaves the DC with
    // nothing it may draw on.
    dc->hasVis = vis != nullptr;
    dc->vis.Clear();
    if (vis)
        pixman_region32_copy(dc->vis.get(), const_cast<pixman_region32_t*>(vis));
    dc->effDirty = true;
    return true;
}

// ---- creation and selection --------------------------------------------------

HDC CreateCompatibleDC(HDC)
{
    // The DC argument is ignored; each memory DC starts the same, on the one-pixel stock bitmap.
    auto dc = std::make_unique<Dc>();
    InitAttrs(dc->a);
    dc->a.bitmap = StockMonoBitmap();
    if (auto* b = GdiGetAs<BitmapObject>(dc->a.bitmap, GdiKind::Bitmap))
        dc->a.surf = b->surf;
    return AddDc(std::move(dc));
}

BOOL DeleteDC(HDC h)
{
    std::unique_ptr<Dc> doomed;
    {
        DcTable& t = dcTable();
        std::lock_guard g(t.lock);
        auto it = t.dcs.find(h);
        if (it == t.dcs.end())
            return FALSE;
        // Moved out under the lock but destroyed after it is released, so the bitmap lookups and
        // the Dc's destructor run without holding up other users of the table.
        doomed = std::move(it->second);
        t.dcs.erase(it);
    }
    Unselect(*doomed, doomed->a.bitmap);
    // Saved states can name the same bitmap several times or one that has moved to another DC;
    // Unselect checks the owner, so the extra calls do nothing.
    for (DcAttrs& s : doomed->saved)
        Unselect(*doomed, s.bitmap);
    return TRUE;
}

HWND WindowFromDC(HDC h)
{
    Dc* dc = GetDc(h);
    return dc ? dc->window : 0;
}

DWORD GetObjectType(HGDIOBJ h)
{
    // DCs are looked up first, as they live in their own table and GdiKindOf is asked only about
    // the other objects.
    if (Dc* dc = GetDc(h))
        return dc->pixelsDc ? OBJ_DC : OBJ_MEMDC;
    GdiKind k;
    if (!GdiKindOf(h, &k))
        return 0;
    switch (k) {
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Region: return OBJ_REGION;
    }
    return 0;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj)
{
    Dc* dc = GetDc(h);
    GdiKind k;
    if (!dc || !GdiKindOf(obj, &k))
        return 0;
    HGDIOBJ old = 0;
    switch (k) {
    case GdiKind::Bitmap: {
        if (dc->pixelsDc)
            return 0;
        auto* b = GdiGetAs<BitmapObject>(obj, GdiKind::Bitmap);
        // A bitmap can be in one DC at a time. If the DC it names has since been deleted, GetDc
        // finds nothing and the bitmap may be taken over.
        if (!b || (b->selectedIn && b->selectedIn != h && GetDc(b->selectedIn)))
            return 0;
        old = dc->a.bitmap;
        // Must come before MarkSelected: when the bitmap already selected is selected again, the
        // reverse order would clear the mark just set.
        Unselect(*dc, old);
        dc->a.bitmap = obj;
        // Pixels reads this surface and not the handle, so the two must change together.
        dc->a.surf = b->surf;
        MarkSelected(*dc, obj);
        dc->effDirty = true;
        return old;
    }
    case GdiKind::Pen: old = dc->a.pen; dc->a.pen = obj; return old;
    case GdiKind::Brush: old = dc->a.brush; dc->a.brush = obj; return old;
    case GdiKind::Font: old = dc->a.font; dc->a.font = obj; return old;
    // Regions are not held as a selected object: the result is the region type from SelectClipRgn,
    // not an earlier handle.
    case GdiKind::Region: return static_cast<HGDIOBJ>(SelectClipRgn(h, obj));
    }
    return 0;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return 0;
    switch (type) {
    case OBJ_BITMAP: return dc->pixelsDc ? 0 : dc->a.bitmap;
    case OBJ_PEN: return dc->a.pen;
    case OBJ_BRUSH: return dc->a.brush;
    case OBJ_FONT: return dc->a.font;
    default: return 0;
    }
}

// ---- origins ----------------------------------------------------------------

namespace {

// Shared by the window and viewport origin calls; the member pointer picks the point. The cached
// region stays valid, because clips are kept in device coordinates and do not move with these
// origins.
BOOL SetPoint(HDC h, POINT DcAttrs::*field, int x, int y, POINT* old, bool relative)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    POINT& p = dc->a.*field;
    // Copied before the change, so the caller gets the previous origin in relative mode too.
    if (old)
        *old = p;
    if (relative) {
        // Unsigned addition wraps where signed overflow would be undefined: 2147483647 plus 1
        // gives -2147483648.
        p.x = static_cast<LONG>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(x));
        p.y = static_cast<LONG>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(y));
    } else {
        p = POINT{x, y};
    }
    return TRUE;
}

BOOL GetPoint(HDC h, POINT DcAttrs::*field, POINT* pt)
{
    Dc* dc = GetDc(h);
    if (!dc || !pt)
        return FALSE;
    *pt = dc->a.*field;
    return TRUE;
}

} // namespace

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &DcAttrs::windowOrg, x, y, old, false); }
BOOL GetWindowOrgEx(HDC dc, POINT* pt) { return GetPoint(dc, &DcAttrs::windowOrg, pt); }
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) { return SetPoint(dc, &DcAttrs::viewportOrg, x, y, old, false); }
BOOL GetViewportOrgEx(HDC dc, POINT* pt) { return GetPoint(dc, &DcAttrs::viewportOrg, pt); }
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old)
{
    return SetPoint(dc, &DcAttrs::viewportOrg, dx, dy, old, true);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old)
{
    return SetPoint(dc, &DcAttrs::windowOrg, dx, dy, old, true);
}

// Device here means relative to the DC, so the base is left out, unlike in ToPixels. With viewport
// origin 10 and window origin 4, x = 5 becomes 11. A count of 0 succeeds even with a null array.
BOOL LPtoDP(HDC h, POINT* pts, int count)
{
    Dc* dc = GetDc(h);
    if (!dc || (!pts && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        pts[i].x = static_cast<LONG>(int64_t{pts[i].x} + dc->a.viewportOrg.x - dc->a.windowOrg.x);
        pts[i].y = static_cast<LONG>(int64_t{pts[i].y} + dc->a.viewportOrg.y - dc->a.windowOrg.y);
    }
    return TRUE;
}

// The exact inverse of LPtoDP: with the same origins 11 becomes 5 again.
BOOL DPtoLP(HDC h, POINT* pts, int count)
{
    Dc* dc = GetDc(h);
    if (!dc || (!pts && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        pts[i].x = static_cast<LONG>(int64_t{pts[i].x} - dc->a.viewportOrg.x + dc->a.windowOrg.x);
        pts[i].y = static_cast<LONG>(int64_t{pts[i].y} - dc->a.viewportOrg.y + dc->a.windowOrg.y);
    }
    return TRUE;
}

// ---- clipping ---------------------------------------------------------------

namespace {

// The clip as a region in DC device coordinates; without one, everything the
// DC can reach.
Region CurrentClip(Dc& dc)
{
    if (dc.a.hasClip)
        return dc.a.clip;
    // The effective region is in surface pixels, so the base is taken off to match a stored clip.
    // A clip built from this is bounded by what the DC could reach at that moment.
    Region all(dc.Effective());
    all.Offset(-dc.base.x, -dc.base.y);
    return all;
}

// The type the clip calls return describes what can really be drawn on, after the surface, limit
// and visible region, and not the clip alone. Set effDirty before calling it.
int ClipType(Dc& dc) { return dc.Effective().Type(); }

// The logical rectangle in DC device coordinates.
RECT ToDevice(Dc& dc, int l, int t, int r, int b)
{
    RECT n = NormalizeRect(RECT{l, t, r, b});
    // Saturates instead of wrapping, so a rectangle meant to be huge does not turn inside out:
    // 2147483647 shifted by 10 stays 2147483647.
    auto cv = [](int64_t v) {
        return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    int64_t ox = int64_t{dc.a.viewportOrg.x} - dc.a.windowOrg.x;
    int64_t oy = int64_t{dc.a.viewportOrg.y} - dc.a.windowOrg.y;
    return RECT{cv(n.left + ox), cv(n.top + oy), cv(n.right + ox), cv(n.bottom + oy)};
}

} // namespace

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return ERROR;
    Region* r = RegionFromHandle(rgn);
    if (!r) {
        // A null handle is valid only with RGN_COPY, where it removes the clip. A nonzero handle
        // that is no region is an error and leaves the clip alone.
        if (rgn != 0 || mode != RGN_COPY)
            return ERROR;
        dc->a.hasClip = false;
        dc->a.clip.Clear();
        dc->effDirty = true;
        return ClipType(*dc);
    }
    // Worked out in a local, so an unknown mode returns ERROR with the DC unchanged. The caller's
    // region is copied or combined, not kept, and stays the caller's.
    Region next = mode == RGN_COPY ? Region() : CurrentClip(*dc);
    switch (mode) {
    case RGN_COPY: next = *r; break;
    case RGN_AND: next.Intersect(*r); break;
    case RGN_OR: next.Union(*r); break;
    case RGN_XOR: next.Xor(*r); break;
    case RGN_DIFF: next.Subtract(*r); break;
    default: return ERROR;
    }
    dc->a.clip = std::move(next);
    dc->a.hasClip = true;
    dc->effDirty = true;
    return ClipType(*dc);
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return ERROR;
    // Can only shrink the clip: 0,0-50,50 cut with 40,40-90,90 leaves 40,40-50,50.
    Region next = CurrentClip(*dc);
    next.Intersect(ToDevice(*dc, left, top, right, bottom));
    dc->a.clip = std::move(next);
    dc->a.hasClip = true;
    dc->effDirty = true;
    return ClipType(*dc);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return ERROR;
    Region next = CurrentClip(*dc);
    // With no clip set, this cuts a hole in everything the DC can reach, and the rest becomes its
    // clip.
    next.Subtract(Region(ToDevice(*dc, left, top, right, bottom)));
    dc->a.clip = std::move(next);
    dc->a.hasClip = true;
    dc->effDirty = true;
    return ClipType(*dc);
}

int OffsetClipRgn(HDC h, int dx, int dy)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return ERROR;
    // Without a clip there is nothing to move, but the region type is still returned.
    if (dc->a.hasClip) {
        dc->a.clip.Offset(dx, dy);
        dc->effDirty = true;
    }
    return ClipType(*dc);
}

int GetClipBox(HDC h, RECT* rect)
{
    Dc* dc = GetDc(h);
    if (!dc || !rect)
        return ERROR;
    const Region& eff = dc->Effective();
    if (eff.Empty()) {
        *rect = RECT{};
        return NULLREGION;
    }
    RECT b = eff.Box();
    // The box is in surface pixels; taking off the offsets that ToPixels adds brings it back to
    // logical coordinates.
    int64_t ox = dc->OffX(), oy = dc->OffY();
    *rect = RECT{static_cast<LONG>(b.left - ox), static_cast<LONG>(b.top - oy), static_cast<LONG>(b.right - ox),
                 static_cast<LONG>(b.bottom - oy)};
    return eff.Type();
}

int GetClipRgn(HDC h, HRGN rgn)
{
    Dc* dc = GetDc(h);
    Region* r = RegionFromHandle(rgn);
    if (!dc || !r)
        return -1;
    // The results differ: -1 for a bad handle, 0 for no clip with the caller's region untouched, 1
    // when it was filled. The clip is given as set, in device coordinates, not cut to the surface.
    if (!dc->a.hasClip)
        return 0;
    *r = dc->a.clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    Box b = ToPixels(*dc, x, y, int64_t{x} + 1, int64_t{y} + 1);
    // The point is 64-bit after the offset, so it is checked before narrowing; otherwise a far-off
    // point could wrap round into the visible area.
    if (b.l < INT32_MIN || b.l > INT32_MAX || b.t < INT32_MIN || b.t > INT32_MAX)
        return FALSE;
    return dc->Effective().Contains(static_cast<int>(b.l), static_cast<int>(b.t));
}

BOOL RectVisible(HDC h, const RECT* rect)
{
    Dc* dc = GetDc(h);
    if (!dc || !rect)
        return FALSE;
    // Set by the first piece of the rectangle that survives clipping; a rectangle that lies fully
    // outside yields none.
    bool any = false;
    ForEachClip(*dc, ToPixels(*dc, rect->left, rect->top, rect->right, rect->bottom),
                [&](int, int, int, int) { any = true; });
    return any;
}

// ---- saved states -----------------------------------------------------------

int SaveDC(HDC h)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return 0;
    // Copies selections, origins, colours and clip. The base, limit and visible region lie outside
    // the saved attributes, so RestoreDC does not bring back old ones. The result is the new
    // depth, 1 for the first save.
    dc->saved.push_back(dc->a);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return FALSE;
    int64_t n = static_cast<int64_t>(dc->saved.size());
    // Negative levels count back from the newest. With three saved states -1 gives 3 and -3 gives
    // 1, while -4 gives 0 and is refused.
    int64_t target = level < 0 ? n + level + 1 : level;
    if (level == 0 || target < 1 || target > n)
        return FALSE;
    HBITMAP before = dc->a.bitmap;
    dc->a = std::move(dc->saved[static_cast<size_t>(target - 1)]);
    // Drops the restored state and those saved after it: restoring level 2 of 3 leaves one.
    dc->saved.resize(static_cast<size_t>(target - 1));
    // The owner marks live in the bitmaps, not in the saved attributes, so they must be moved by
    // hand when the selection changes.
    if (before != dc->a.bitmap) {
        Unselect(*dc, before);
        MarkSelected(*dc, dc->a.bitmap);
    }
    dc->effDirty = true;
    return TRUE;
}

// ---- attributes -------------------------------------------------------------

namespace {

// Sets one attribute and returns the old value. The caller supplies the failure value, since the
// functions report a bad DC differently. Not for fields that shape the clip, as it does not set
// effDirty.
template <class T>
T Swap(HDC h, T DcAttrs::*field, T value, T fail)
{
    Dc* dc = GetDc(h);
    if (!dc)
        return fail;
    T old = dc->a.*field;
    dc->a.*field = value;
    return old;
}

template <class T>
T Read(HDC h, T DcAttrs::*field, T fail)
{
    Dc* dc = GetDc(h);
    return dc ? dc->a.*field : fail;
}

} // namespace

// Keeping the low 24 bits means a stored colour can never equal CLR_INVALID, so the returned old
// colour cannot be mistaken for a failure.
COLORREF SetTextColor(HDC dc, COLORREF c) { return Swap(dc, &DcAttrs::textColor, c & 0xFFFFFFu, CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcAttrs::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF c) { return Swap(dc, &DcAttrs::bkColor, c & 0xFFFFFFu, CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcAttrs::bkColor, CLR_INVALID); }
int SetBkMode(HDC dc, int mode)
{
    // An unknown mode changes nothing and returns 0, which is not a mode itself.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return Swap(dc, &DcAttrs::bkMode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DcAttrs::bkMode, 0); }
COLORREF SetDCBrushColor(HDC dc, COLORREF c) { return Swap(dc, &DcAttrs::dcBrush, c & 0xFFFFFFu, CLR_INVALID); }
COLORREF GetDCBrushColor(HDC dc) { return Read(dc, &DcAttrs::dcBrush, CLR_INVALID); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) { return Swap(dc, &DcAttrs::dcPen, c & 0xFFFFFFu, CLR_INVALID); }
COLORREF GetDCPenColor(HDC dc) { return Read(dc, &DcAttrs::dcPen, CLR_INVALID); }
int SetStretchBltMode(HDC dc, int mode)
{
    // The range test relies on the stretch modes being consecutive numbers from BLACKONWHITE to
    // HALFTONE.
    if (mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Swap(dc, &DcAttrs::stretchMode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DcAttrs::stretchMode, 0); }
UINT SetTextAlign(HDC dc, UINT align)
{
    Dc* d = GetDc(dc);
    if (!d)
        return 0xFFFFFFFFu; // GDI_ERROR
    // The flags are stored without checking. Zero is a real alignment (left, top), which is why
    // failure is all ones here and not 0.
    UINT old = d->a.textAlign;
    d->a.textAlign = align;
    return old;
}
UINT GetTextAlign(HDC dc) { return Read(dc, &DcAttrs::textAlign, 0xFFFFFFFFu); }
int SetROP2(HDC dc, int mode)
{
    // The raster operations run without gaps from R2_BLACK to R2_WHITE, so two comparisons cover
    // them.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return Swap(dc, &DcAttrs::rop2, mode, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DcAttrs::rop2, 0); }
int SetPolyFillMode(HDC dc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return Swap(dc, &DcAttrs::polyFill, mode, 0);
}

} // namespace win
