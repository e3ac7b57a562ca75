#include "skin/controls/bsSkinControl.h"

#include "skin/controls/bsSkinCustomControl.h"
#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinData.h"
#include "platform/win/Gdi.h"
#include "platform/win/OwnInvalidations.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <vector>

TbsSkinData* UsableSkin(TbsSkinData* data) { return data && !data->Empty ? data : nullptr; }

struct TbsSkinControl::PaintCache {
    TbsBitmap picture;
    TbsBitmap look; // where Paint builds the look it copies into picture
    int width = 0, height = 0;
    const TbsSkinData* data = nullptr;
    uint32_t generation = 0;
    std::string name;
    uint64_t background = 0;
    int left = 0, top = 0;
    uint64_t version = 0;
    bool stale = false; // made again at the next paint
};

// The kept picture with the windowless children painted over it.
struct TbsSkinControl::Overlay {
    TbsBitmap picture;
    uint64_t base = 0; // the kept picture's version it was made from
    // The window it was made for and that window's own invalidations then: a
    // windowless child that changes invalidates its parent itself, while a
    // repaint reaching the parent from above changes nothing here.
    win::HWND window = 0;
    uint32_t invalidations = 0;
    std::vector<win::RECT> painted; // the children's areas, clipped to the picture
    uint64_t version = 0;
    TbsBitmap scratch; // where each child paints
    std::vector<TbsColor> before; // the areas painted again, as they were
};

TbsSkinControl::TbsSkinControl(TComponent* owner) : TCustomControl(owner) {}

TbsSkinControl::~TbsSkinControl() { DestroyOwned(); }

void TbsSkinControl::DropPaintCache()
{
    // Its bitmaps stay to be renewed: a panel the size of the window hears
    // of every change of layout.
    if (cache_) cache_->stale = true;
    ++drops_;
}

void TbsSkinControl::Invalidate()
{
    DropPaintCache();
    TCustomControl::Invalidate();
}

// A component the look may draw from (an image list) is going away.
void TbsSkinControl::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove) DropPaintCache();
    TCustomControl::Notification(component, operation);
}

TbsSkinData* TbsSkinControl::SkinData() const { return binding_.Data(); }

void TbsSkinControl::GetSkinData()
{
    SkinElementIndex = binding_.IndexOf(skinDataName_);
}

void TbsSkinControl::SetSkinDataName(const std::string& value) { skinDataName_ = value; }

void TbsSkinControl::SetSkinData(TbsSkinData* value)
{
    binding_.Set(value);
    if (value && !value->Empty && !Designing()) ChangeSkinData();
}

void TbsSkinControl::CreateControlDefaultImage(TbsBitmap&) {}
void TbsSkinControl::CreateControlSkinImage(TbsBitmap&) {}

void TbsSkinControl::ChangeSkinData()
{
    GetSkinData();
    Repaint();
}

void TbsSkinControl::BeforeChangeSkinData() { SkinElementIndex = -1; }

void TbsSkinControl::Paint()
{
    if (GetWidth() <= 0 || GetHeight() <= 0) return;
    GetSkinData();
    PaintSkinImage(Canvas(), GetWidth(), GetHeight(), SkinElementIndex != -1,
                   [this](TbsBitmap& b) { CreateControlDefaultImage(b); },
                   [this](TbsBitmap& b) { CreateControlSkinImage(b); }, look_);
}

uint64_t NextSkinPictureVersion() { return win::NewPictureNumber(); }

const TbsBitmap* TbsSkinControl::KeptPicture(uint64_t* version)
{
    const int w = GetWidth(), h = GetHeight();
    if (!CachesPaint() || Designing() || w <= 0 || h <= 0) {
        DropPaintCache();
        cache_.reset();
        return nullptr;
    }
    uint64_t background = 0;
    if (ShowsParentPicture()) {
        background = ParentPictureVersion(this);
        if (background == 0) {
            DropPaintCache();
            return nullptr;
        }
    }
    const TbsSkinData* data = SkinData();
    const uint32_t generation = data ? data->Generation() : 0;
    if (!cache_ || cache_->stale || cache_->width != w || cache_->height != h || cache_->data != data ||
        cache_->generation != generation || cache_->name != skinDataName_ || cache_->background != background ||
        (background && (cache_->left != GetLeft() || cache_->top != GetTop()))) {
        // The last picture's bitmaps are renewed rather than made again.
        std::unique_ptr<PaintCache> c = cache_ ? std::move(cache_) : std::make_unique<PaintCache>();
        c->picture.Renew(w, h);
        if (c->picture.Width() != w || c->picture.Height() != h) {
            DropPaintCache();
            return nullptr;
        }
        c->width = w;
        c->height = h;
        c->data = data;
        c->generation = generation;
        c->name = skinDataName_;
        c->background = background;
        c->left = GetLeft();
        c->top = GetTop();
        c->stale = false;
        const uint32_t drops = drops_;
        struct Look {
            TbsBitmap*& at;
            TbsBitmap* const outer;
            Look(TbsBitmap*& a, TbsBitmap& b) : at(a), outer(a) { at = &b; }
            ~Look() { at = outer; }
        } look(look_, c->look);
        TCustomControl::PaintWindow(c->picture.DC());
        ++cacheBuilds_;
        c->version = NextSkinPictureVersion();
        // A state change while painting leaves a picture that may be out of
        // date already: shown once, made again at the next paint.
        c->stale = drops != drops_;
        cache_ = std::move(c);
    }
    if (version) *version = cache_->version;
    return &cache_->picture;
}

namespace {

// The areas of control's visible windowless children within w x h.
std::vector<win::RECT> WindowlessAreas(TWinControl& control, int w, int h)
{
    std::vector<win::RECT> areas;
    const win::RECT all{0, 0, w, h};
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* c = control.Controls(i);
        if (!c->GetVisible() || dynamic_cast<TWinControl*>(c)) continue;
        win::RECT r = c->BoundsRect();
        if (win::IntersectRect(&r, &r, &all)) areas.push_back(r);
    }
    return areas;
}

const TbsColor* Row(const TbsBitmap& b, int x, int y)
{
    return b.Bits() + static_cast<size_t>(y) * static_cast<size_t>(b.Width()) + static_cast<size_t>(x);
}

// The pixels of b in areas, one after another, into out (its memory kept
// from one paint to the next).
void PixelsIn(const TbsBitmap& b, const std::vector<win::RECT>& areas, std::vector<TbsColor>& out)
{
    out.clear();
    for (const win::RECT& r : areas)
        for (int y = r.top; y < r.bottom; ++y) out.insert(out.end(), Row(b, r.left, y), Row(b, r.right, y));
}

// Whether b shows in areas the pixels before holds (as PixelsIn took them).
bool SamePixels(const TbsBitmap& b, const std::vector<win::RECT>& areas, const std::vector<TbsColor>& before)
{
    auto at = before.begin();
    for (const win::RECT& r : areas)
        for (int y = r.top; y < r.bottom; ++y, at += r.right - r.left)
            if (!std::equal(Row(b, r.left, y), Row(b, r.right, y), at)) return false;
    return true;
}

// The windowed children over pixels that changed in areas (before holds
// the areas' pixels, one after another, as they were; after shows them
// now; empty before: all changed) are painted again there: a child that
// shows its parent through it shows the change, although only the parent
// was invalidated.
void ShowChanges(TWinControl& control, const std::vector<win::RECT>& areas, const std::vector<TbsColor>& before,
                 const TbsBitmap* after)
{
    for (int i = 0; i < control.ControlCount(); ++i) {
        auto* c = dynamic_cast<TWinControl*>(control.Controls(i));
        if (!c || !c->GetVisible() || !c->HandleAllocated()) continue;
        const win::RECT bounds = c->BoundsRect();
        size_t at = 0;
        for (const win::RECT& r : areas) {
            const size_t rw = static_cast<size_t>(r.right - r.left);
            win::RECT both;
            bool changed = false;
            if (win::IntersectRect(&both, &bounds, &r)) {
                changed = before.empty();
                for (int y = both.top; y < both.bottom && !changed; ++y) {
                    const size_t row = at + static_cast<size_t>(y - r.top) * rw + static_cast<size_t>(both.left - r.left);
                    changed = !std::equal(before.begin() + static_cast<std::ptrdiff_t>(row),
                                          before.begin() + static_cast<std::ptrdiff_t>(row) + (both.right - both.left),
                                          Row(*after, both.left, y));
                }
            }
            if (changed) {
                win::OffsetRect(&both, -bounds.left, -bounds.top);
                win::InvalidateRect(c->Handle(), &both, win::FALSE);
            }
            at += rw * static_cast<size_t>(r.bottom - r.top);
        }
    }
}

// control's visible windowless children painted over b in their order,
// each on a copy of its area in scratch, clipped to itself as on the window:
// its (0, 0) is set by the copy's window origin, the one origin a skin
// bitmap drawn onto another bitmap's DC takes.
void PaintWindowlessInto(TWinControl& control, TbsBitmap& b, TbsBitmap& scratch)
{
    const win::RECT all{0, 0, b.Width(), b.Height()};
    for (int i = 0; i < control.ControlCount(); ++i) {
        TControl* c = control.Controls(i);
        if (!c->GetVisible() || dynamic_cast<TWinControl*>(c)) continue;
        const win::RECT bounds = c->BoundsRect();
        win::RECT r;
        if (!win::IntersectRect(&r, &bounds, &all)) continue;
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (scratch.Width() < w || scratch.Height() < h)
            scratch.SetSize(std::max(w, scratch.Width()), std::max(h, scratch.Height()));
        if (scratch.Width() < w || scratch.Height() < h) continue;
        const win::HDC dc = scratch.DC();
        win::BitBlt(dc, 0, 0, w, h, b.DC(), r.left, r.top, win::SRCCOPY);
        const int saved = win::SaveDC(dc);
        win::SetWindowOrgEx(dc, r.left - bounds.left, r.top - bounds.top, nullptr);
        win::IntersectClipRect(dc, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
        c->Perform(win::WM_PAINT, win::WPARAM(dc), 0);
        win::RestoreDC(dc, saved);
        win::BitBlt(b.DC(), r.left, r.top, w, h, dc, 0, 0, win::SRCCOPY);
    }
}

} // namespace

const TbsBitmap* TbsSkinControl::ShownPicture(uint64_t* version)
{
    if (!HandleAllocated() || ClientWidth() != GetWidth() || ClientHeight() != GetHeight()) {
        overlay_.reset();
        return nullptr;
    }
    uint64_t keptVersion = 0;
    const TbsBitmap* kept = KeptPicture(&keptVersion);
    const int w = kept ? kept->Width() : 0, h = kept ? kept->Height() : 0;
    std::vector<win::RECT> areas = kept ? WindowlessAreas(*this, w, h) : std::vector<win::RECT>{};
    if (areas.empty()) {
        // What the last windowless child drew is gone.
        if (overlay_ && kept) ShowChanges(*this, overlay_->painted, {}, nullptr);
        overlay_.reset();
        if (kept && version) *version = keptVersion;
        return kept;
    }
    const uint32_t count = win::GetOwnInvalidationCount(Handle());
    if (!overlay_ || overlay_->window != Handle()) overlay_ = std::make_unique<Overlay>();
    Overlay& o = *overlay_;
    o.window = Handle();
    const bool shown = o.picture.Width() == w && o.picture.Height() == h && o.version != 0;
    if (shown && o.base == keptVersion && o.invalidations == count && o.painted == areas) {
        if (version) *version = o.version;
        return &o.picture;
    }
    // Made again whole when the kept picture changed; else only the areas
    // painted before and now are taken back from it and painted again.
    std::vector<win::RECT> again{win::RECT{0, 0, w, h}};
    if (shown && o.base == keptVersion) {
        again = areas;
        for (const win::RECT& r : o.painted)
            if (std::find(areas.begin(), areas.end(), r) == areas.end()) again.push_back(r);
    }
    o.picture.SetSize(w, h);
    if (o.picture.Width() != w || o.picture.Height() != h) {
        overlay_.reset();
        return nullptr;
    }
    // Taken while painting: its memory serves the next paint.
    std::vector<TbsColor> before = std::move(o.before);
    if (shown)
        PixelsIn(o.picture, again, before);
    else
        before.clear();
    for (const win::RECT& r : again)
        win::BitBlt(o.picture.DC(), r.left, r.top, r.right - r.left, r.bottom - r.top, kept->DC(), r.left, r.top,
                    win::SRCCOPY);
    PaintWindowlessInto(*this, o.picture, o.scratch);
    o.base = keptVersion;
    o.painted = std::move(areas);
    // A control that invalidates itself while painting has no steady
    // picture: each paint gives a new one.
    const bool steady = win::GetOwnInvalidationCount(Handle()) == count;
    o.invalidations = steady ? count : count - 1;
    if (!shown || !steady || !SamePixels(o.picture, again, before)) {
        o.version = NextSkinPictureVersion();
        if (shown) ShowChanges(*this, again, before, &o.picture);
    }
    o.before = std::move(before);
    if (version) *version = o.version;
    return &o.picture;
}

bool TbsSkinControl::PaintShownPicture()
{
    if (!CachesPaint() || Designing()) return false;
    bool windowless = false;
    for (int i = 0; i < ControlCount() && !windowless; ++i)
        windowless = Controls(i)->GetVisible() && !dynamic_cast<TWinControl*>(Controls(i));
    if (!windowless) return false;
    uint64_t version = 0;
    const TbsBitmap* b = ShownPicture(&version);
    if (!b) return false;
    win::PAINTSTRUCT ps{};
    const win::HDC dc = win::BeginPaint(Handle(), &ps);
    const win::RECT all{0, 0, b->Width(), b->Height()};
    if (dc && !win::DcShowsPicture(dc, all, version)) {
        win::BitBlt(dc, 0, 0, b->Width(), b->Height(), b->DC(), 0, 0, win::SRCCOPY);
        win::DcNotePicture(dc, all, version);
    }
    win::EndPaint(Handle(), &ps);
    return true;
}

void TbsSkinControl::PaintOnErase(win::HDC dc)
{
    win::RECT pending{};
    if (HandleAllocated() && win::GetUpdateRect(Handle(), &pending, win::FALSE)) return;
    PaintWindow(dc);
}

void TbsSkinControl::EraseMessage(TMessage& m, bool draw)
{
    if (draw && !InWMPaint && m.WParam) PaintOnErase(static_cast<win::HDC>(m.WParam));
    m.Result = 1;
}

bool TbsSkinControl::AccelFocus(TMessage& m, bool canFocused)
{
    if (!IsAccel(unsigned(m.WParam), GetCaption()) || !canFocused || !CanFocus()) return false;
    SetFocus();
    m.Result = 1;
    return true;
}

void TbsSkinControl::PaintWindow(win::HDC dc)
{
    uint64_t version = 0;
    if (const TbsBitmap* b = KeptPicture(&version)) {
        // The window's pixels still show the kept picture when nothing drew
        // over it since it was copied there: a full repaint copies nothing.
        const win::RECT all{0, 0, b->Width(), b->Height()};
        if (!win::DcShowsPicture(dc, all, version)) {
            win::BitBlt(dc, 0, 0, b->Width(), b->Height(), b->DC(), 0, 0, win::SRCCOPY);
            win::DcNotePicture(dc, all, version);
        }
    } else {
        TCustomControl::PaintWindow(dc);
    }
}

bool KeepsPaintCache(win::UINT msg)
{
    switch (msg) {
    case win::WM_PAINT:
    case win::WM_ERASEBKGND:
    case win::WM_NCPAINT:
    case win::WM_GETTEXT:
    case win::WM_GETTEXTLENGTH:
    case win::WM_NCHITTEST:
    case win::WM_SETCURSOR:
    case win::WM_GETDLGCODE:
    // A child asking for its colours while it paints.
    case win::WM_CTLCOLOREDIT:
    case win::WM_CTLCOLORLISTBOX:
    case win::WM_CTLCOLORBTN:
    case win::WM_CTLCOLORSTATIC: return true;
    default: return false;
    }
}

void TbsSkinControl::Dispatch(TMessage& m)
{
    if (!KeepsPaintCache(m.Msg)) DropPaintCache();
    switch (m.Msg) {
    case win::WM_PAINT: {
        struct Flag {
            bool& f;
            explicit Flag(bool& x) : f(x) { f = true; }
            ~Flag() { f = false; }
        } flag(InWMPaint);
        // Windowless children are painted into the shown picture, not over
        // the window: a repaint that changes nothing copies nothing.
        if (!m.WParam && PaintShownPicture()) return;
        TCustomControl::Dispatch(m);
        return;
    }
    case win::WM_ERASEBKGND:
        // The off-screen paint covers every pixel.
        m.Result = 1;
        return;
    case BSM_PARENTBACKGROUNDCHANGED: ParentBackgroundChanged(); return;
    default: TCustomControl::Dispatch(m);
    }
}
