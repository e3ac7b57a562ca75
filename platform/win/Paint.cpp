// Painting: per-window update regions with an erase flag, the WM_PAINT
// cycle (frame, erase, paint; parents before children), window DCs over
// the top-level window's back buffer clipped to the window, its ancestors,
// (WS_CLIPCHILDREN) its children and (WS_CLIPSIBLINGS) the siblings above
// it, layered windows, window regions, and
// handing finished pixels to the driver.

#include "platform/win/Gdi.h"
#include "platform/win/Region.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"
#include "platform/win/OwnInvalidations.h"
#include "platform/win/WindowImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace win {

namespace {

// DCs handed out by GetDC / BeginPaint, so ReleaseDC knows what was drawn on.
struct DcInfo {
    HWND root = 0;
    RECT box; // device pixels of the root's buffer
};
std::unordered_map<HDC, DcInfo>& Dcs()
{
    static auto& m = *new std::unordered_map<HDC, DcInfo>; // outlives static destructors
    return m;
}

// A DC made for a window's erase just before its WM_PAINT, waiting for the
// window's BeginPaint: made for the update region it still has.
struct ErasedDc {
    HWND hwnd = 0;
    HDC dc = 0;
    Region area;
};
std::vector<ErasedDc>& ErasedDcs()
{
    static auto& v = *new std::vector<ErasedDc>; // outlives static destructors
    return v;
}

RECT WholeClient(const Wnd* w) { return RECT{0, 0, RectW(w->client), RectH(w->client)}; }

bool NeedsPaint(const Wnd* w) { return !w->update.Empty() || w->ncDirty || w->internalPaint; }

HWND FindInTree(HWND h)
{
    Wnd* w = GetWnd(h);
    if (!w || !(w->style & WS_VISIBLE) || w->noRedraw) return 0;
    if (NeedsPaint(w)) return h;
    // Bottom children first in the list order is top first: paint order among
    // siblings is bottom to top, so the upper one is drawn last.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (HWND f = FindInTree(*it)) return f;
    return 0;
}

// Back buffers of top-level windows are a few megabytes each; a window made
// again (a skinned frame taking over) or resized would otherwise take fresh
// pages from the system and fault each one in. Released buffers wait here
// for the next window of about their size.
struct SpareBuffers {
    static constexpr size_t kMax = 4;
    static constexpr size_t kMinPixels = 64 * 1024;
    std::mutex m;
    std::vector<std::vector<uint32_t>> items;

    std::vector<uint32_t> Take(size_t pixels)
    {
        std::lock_guard lock(m);
        size_t best = items.size();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].capacity() >= pixels && (best == items.size() || items[i].capacity() < items[best].capacity()))
                best = i;
        // A much larger buffer would keep its unused pages resident.
        if (best == items.size() || items[best].capacity() > pixels + pixels / 2) return {};
        std::vector<uint32_t> v = std::move(items[best]);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(best));
        return v;
    }

    // Takes the buffer; one too small to keep is freed here.
    void Give(std::vector<uint32_t> v)
    {
        if (v.capacity() < kMinPixels) return;
        std::lock_guard lock(m);
        if (items.size() == kMax) items.erase(items.begin()); // the oldest goes
        items.push_back(std::move(v));
    }
};

SpareBuffers& Spares()
{
    static SpareBuffers s;
    return s;
}

} // namespace

void EnsureBuffer(Wnd* root)
{
    int wdt = std::max<LONG>(0, RectW(root->rect)), hgt = std::max<LONG>(0, RectH(root->rect));
    if (root->bufW == wdt && root->bufH == hgt && root->buffer.size() == static_cast<size_t>(wdt) * hgt) return;
    const size_t pixels = static_cast<size_t>(wdt) * static_cast<size_t>(hgt);
    std::vector<uint32_t> nb = Spares().Take(pixels);
    nb.assign(pixels, 0xFF000000u);
    // Keep what fits, so a resize does not flash black before the repaint.
    int cw = std::min(wdt, root->bufW), ch = std::min(hgt, root->bufH);
    for (int y = 0; y < ch; ++y)
        std::memcpy(&nb[static_cast<size_t>(y) * wdt], &root->buffer[static_cast<size_t>(y) * root->bufW],
                    static_cast<size_t>(cw) * 4);
    root->buffer.swap(nb);
    Spares().Give(std::move(nb));
    root->bufW = wdt;
    root->bufH = hgt;
    if (root->keptPictures) root->keptPictures->shown.clear();
}

void ReleaseWindowBuffers(Wnd* w)
{
    Spares().Give(std::move(w->buffer)); // leaves it empty
    w->bufW = w->bufH = 0;
    std::vector<uint32_t>().swap(w->layeredPixels);
    if (w->keptPictures) w->keptPictures->shown.clear();
}

void InvalidateWindowArea(Wnd* w, const Region* clientRgn, bool erase, bool frame, bool children)
{
    if (!w || w->hwnd == WS().desktop || !ReallyVisible(w)) return;
    Region area(WholeClient(w));
    if (clientRgn) area.Intersect(*clientRgn);
    if (frame && (RectW(w->client) != RectW(w->rect) || RectH(w->client) != RectH(w->rect)))
        w->ncDirty = true;
    if (!area.Empty()) {
        w->update.Union(area);
        if (erase) w->erase = true;
        ++w->invalidations;
    }
    if (!children && (w->style & WS_CLIPCHILDREN)) return;
    for (HWND c : w->children) {
        Wnd* cw = GetWnd(c);
        if (!cw || !(cw->style & WS_VISIBLE)) continue;
        Region inChild(area);
        inChild.Intersect(Region(cw->rect));
        if (inChild.Empty() && !(frame && !clientRgn)) continue;
        inChild.Offset(-(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top));
        InvalidateWindowArea(cw, &inChild, erase, frame || !inChild.Empty(), children);
    }
}

HWND FindWindowToPaint(HWND filter)
{
    auto& ws = WS();
    if (filter) {
        Wnd* f = GetWnd(filter);
        if (!f || !ReallyVisible(f)) return 0;
        return FindInTree(filter);
    }
    for (HWND t : GetWnd(ws.desktop)->children) {
        Wnd* w = GetWnd(t);
        if (!w || !ReallyVisible(w)) continue;
        if (HWND f = FindInTree(t)) return f;
    }
    return 0;
}

void AfterPaintDispatch(HWND h, uint32_t before)
{
    Wnd* w = GetWnd(h);
    if (!w) return;
    // A procedure that neither painted nor validated must not be asked forever.
    if (w->invalidations == before) {
        w->update.Clear();
        w->erase = false;
        w->ncDirty = false;
    }
    w->internalPaint = false;
}

void PresentWhole(Wnd* w, SIZE size)
{
    w->needPresent = w->presentWhole = true;
    w->presentDirty = RECT{0, 0, size.cx, size.cy};
}

void PresentWhole(Wnd* w) { PresentWhole(w, SIZE{RectW(w->rect), RectH(w->rect)}); }

namespace {

void MarkDrawn(HWND root, const Region& area)
{
    Wnd* r = GetWnd(root);
    if (!r) return;
    r->needPresent = true;
    r->presentArea.Union(area);
    const RECT box = area.Box();
    RECT u;
    UnionRect(&u, &r->presentDirty, &box);
    r->presentDirty = u;
}

// A DC over the root's back buffer for the client area (client) or the
// whole window, limited to what shows of the window; clipRgn (client or
// window coordinates) narrows it further.
HDC MakeWindowDc(Wnd* w, bool client, const Region* clipRgn)
{
    // The window and its ancestors up to the top-level window, walked once:
    // each one's origin follows from its parent's, in the root's pixels.
    struct Link {
        Wnd* w;
        POINT window, client;
    };
    // Painting never re-enters here, so one list serves every call of a thread.
    thread_local std::vector<Link> chain;
    chain.clear();
    for (Wnd* p = w; p; p = IsTopLevel(p) ? nullptr : GetWnd(p->parent)) chain.push_back(Link{p, {}, {}});
    const int depth = static_cast<int>(chain.size());
    if (depth == 0) return 0;
    Wnd* root = chain[depth - 1].w;
    if (!IsTopLevel(root)) return 0;
    // A window never shown gets no buffer for what is drawn while it is built:
    // nobody sees it, and showing it paints it whole.
    if ((root->style & WS_VISIBLE) || !root->buffer.empty()) EnsureBuffer(root);
    for (int i = depth - 1; i >= 0; --i) {
        Link& k = chain[i];
        k.window = i == depth - 1 ? POINT{0, 0}
                                  : POINT{chain[i + 1].client.x + k.w->rect.left, chain[i + 1].client.y + k.w->rect.top};
        k.client = POINT{k.window.x + k.w->client.left, k.window.y + k.w->client.top};
    }
    const POINT org = client ? chain[0].client : chain[0].window;
    RECT box = client ? WholeClient(w) : RECT{0, 0, RectW(w->rect), RectH(w->rect)};
    OffsetRect(&box, org.x, org.y);
    // Ancestors' client areas cut the window.
    for (int i = 1; i < depth; ++i) {
        const Link& k = chain[i];
        RECT pc{k.client.x, k.client.y, k.client.x + RectW(k.w->client), k.client.y + RectH(k.w->client)};
        IntersectRect(&box, &box, &pc);
    }
    RECT bufRect{0, 0, root->bufW, root->bufH};
    IntersectRect(&box, &box, &bufRect);
    DibPixels px;
    px.bits = root->buffer.empty() ? nullptr : root->buffer.data();
    px.width = root->bufW;
    px.height = root->bufH;
    px.stride = root->bufW;
    HDC dc = CreatePixelsDC(px, org, box, w->hwnd);
    if (!dc) return 0;
    if (!root->keptPictures) root->keptPictures = std::make_shared<KeptPictures>();
    SetDcKeptPictures(dc, root->keptPictures);
    Region vis(box);
    if (clipRgn) {
        Region c(*clipRgn);
        c.Offset(org.x, org.y);
        vis.Intersect(c);
    }
    if (w->hasRegion) {
        Region shape(w->region);
        shape.Offset(chain[0].window.x, chain[0].window.y);
        vis.Intersect(shape);
    }
    if (w->style & WS_CLIPCHILDREN) {
        const POINT co = chain[0].client;
        thread_local std::vector<RECT> shown; // as chain: never re-entered
        shown.clear();
        for (HWND c : w->children) {
            Wnd* cw = GetWnd(c);
            if (!cw || !(cw->style & WS_VISIBLE)) continue;
            // A child shows only inside its parent's client area: it never
            // hides the parent's non-client parts.
            RECT r = cw->rect;
            const RECT client{0, 0, RectW(w->client), RectH(w->client)};
            IntersectRect(&r, &r, &client);
            OffsetRect(&r, co.x, co.y);
            shown.push_back(r);
        }
        // One region of all the children, taken away at once.
        if (!shown.empty()) vis.Subtract(Region::FromRects(shown.data(), shown.size()));
    }
    // WS_CLIPSIBLINGS: siblings above the window (earlier in the parent's
    // list), and those above each such ancestor, cover it. Only their parts
    // within the box matter; they are taken away at once.
    thread_local std::vector<RECT> above; // as chain: never re-entered
    above.clear();
    for (int i = 0; i + 1 < depth; ++i) {
        Wnd* c = chain[i].w;
        if (!(c->style & WS_CLIPSIBLINGS)) continue;
        Wnd* p = chain[i + 1].w;
        const POINT po = chain[i + 1].client;
        for (HWND s : p->children) {
            if (s == c->hwnd) break;
            Wnd* sw = GetWnd(s);
            if (!sw || !(sw->style & WS_VISIBLE)) continue;
            RECT r = sw->rect;
            OffsetRect(&r, po.x, po.y);
            if (IntersectRect(&r, &r, &box)) above.push_back(r);
        }
    }
    if (!above.empty()) vis.Subtract(Region::FromRects(above.data(), above.size()));
    // The window system's own limit: an application's SelectClipRgn(dc, 0) cannot undo it.
    if (!(vis == Region(box))) SetDcVisibleRegion(dc, vis.get());
    Dcs()[dc] = DcInfo{root->hwnd, vis.Box()};
    return dc;
}

} // namespace

HDC GetDC(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || hwnd == WS().desktop) return 0;
    return MakeWindowDc(w, true, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || hwnd == WS().desktop) return 0;
    return MakeWindowDc(w, false, nullptr);
}

int ReleaseDC(HWND, HDC dc)
{
    auto it = Dcs().find(dc);
    if (it == Dcs().end()) return 0;
    // Only what was drawn on is presented again: a DC whose window found its
    // pixels already right leaves them alone.
    Region drawn;
    if (DcPixelsUsed(dc, &drawn)) MarkDrawn(it->second.root, drawn);
    Dcs().erase(it);
    DeleteDC(dc);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    auto hold = HoldWnd(hwnd);
    Wnd* w = hold.get();
    if (!w || !ps) return 0;
    if (w->ncDirty) {
        w->ncDirty = false;
        SendMessageLocal(hwnd, WM_NCPAINT, 1, 0);
        if (w->dead) return 0;
    }
    Region rgn = w->update;
    bool erase = w->erase;
    w->update.Clear();
    w->erase = false;
    w->internalPaint = false;
    HDC dc = 0;
    auto& erased = ErasedDcs();
    if (!erased.empty() && erased.back().hwnd == hwnd) {
        if (!erase && erased.back().area == rgn) dc = erased.back().dc;
        else ReleaseDC(hwnd, erased.back().dc);
        erased.pop_back();
    }
    if (!dc) dc = MakeWindowDc(w, true, &rgn);
    ps->hdc = dc;
    ps->rcPaint = rgn.Box();
    ps->fErase = FALSE;
    if (erase && dc) ps->fErase = SendMessageLocal(hwnd, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps) return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}

uint32_t GetInvalidationCount(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w ? w->invalidations : 0;
}

uint32_t GetOwnInvalidationCount(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    return w ? w->ownInvalidations : 0;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    ++w->ownInvalidations;
    if (rect) {
        Region r(*rect);
        InvalidateWindowArea(w, &r, erase, false, false);
    } else {
        InvalidateWindowArea(w, nullptr, erase, false, false);
    }
    return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
    Region* src = RegionFromHandle(rgn);
    if (!src) return FALSE;
    ++w->ownInvalidations;
    Region r(*src);
    InvalidateWindowArea(w, &r, erase, false, false);
    return TRUE;
}

namespace {

void Validate(Wnd* w, const Region* rgn, bool children)
{
    if (!w) return;
    if (rgn) {
        w->update.Subtract(*rgn);
    } else {
        w->update.Clear();
        w->ncDirty = false;
    }
    if (w->update.Empty()) w->erase = false;
    if (!children) return;
    for (HWND c : w->children) {
        Wnd* cw = GetWnd(c);
        if (!cw) continue;
        if (rgn) {
            Region r(*rgn);
            r.Offset(-(cw->rect.left + cw->client.left), -(cw->rect.top + cw->client.top));
            Validate(cw, &r, true);
        } else {
            Validate(cw, nullptr, true);
        }
    }
}

// The synchronous update of RedrawWindow and UpdateWindow, parents first:
// each window gets its frame and background (RDW_ERASENOW) and then its
// WM_PAINT (RDW_UPDATENOW) before its children are visited.
void UpdateTree(HWND h, bool paint)
{
    auto hold = HoldWnd(h);
    Wnd* w = hold.get();
    if (!w || !ReallyVisible(w)) return;
    if (!w->noRedraw) {
        if (w->ncDirty) {
            w->ncDirty = false;
            SendMessageLocal(h, WM_NCPAINT, 1, 0);
            if (w->dead) return;
        }
        const size_t erased = ErasedDcs().size();
        if (w->erase && !w->update.Empty()) {
            const bool paintsNow = paint && NeedsPaint(w);
            w->erase = false;
            Region rgn = w->update;
            if (HDC dc = MakeWindowDc(w, true, &rgn)) {
                // The window's BeginPaint, coming next, takes this DC as it
                // was before the erase instead of making another one.
                const int saved = paintsNow ? SaveDC(dc) : 0;
                SendMessageLocal(h, WM_ERASEBKGND, dc, 0);
                if (saved && !w->dead && w->update == rgn && RestoreDC(dc, saved))
                    ErasedDcs().push_back(ErasedDc{h, dc, std::move(rgn)});
                else
                    ReleaseDC(h, dc);
            }
            if (w->dead) return;
        }
        if (paint && NeedsPaint(w)) {
            MSG m;
            m.hwnd = h;
            m.message = WM_PAINT;
            DispatchMessage(&m);
        }
        // Not taken by a BeginPaint.
        while (ErasedDcs().size() > erased) {
            const HDC dc = ErasedDcs().back().dc;
            ErasedDcs().pop_back();
            ReleaseDC(h, dc);
        }
        if (w->dead) return;
    }
    std::vector<HWND> kids(w->children.rbegin(), w->children.rend());
    for (HWND c : kids) UpdateTree(c, paint);
}

} // namespace

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (rect) {
        Region r(*rect);
        Validate(w, &r, false);
    } else {
        Validate(w, nullptr, false);
    }
    return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (!rgn) return ValidateRect(hwnd, nullptr);
    Region* src = RegionFromHandle(rgn);
    if (!src) return FALSE;
    Region r(*src);
    Validate(w, &r, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags)
{
    if (!hwnd) hwnd = WS().desktop;
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    Region area;
    bool whole = !rect && !rgn;
    if (rgn) {
        Region* src = RegionFromHandle(rgn);
        if (!src) return FALSE;
        area = *src;
    } else if (rect) {
        area = Region(*rect);
    }
    bool children = (flags & RDW_ALLCHILDREN) != 0;
    if (hwnd == WS().desktop) {
        for (HWND t : GetWnd(hwnd)->children)
            if (flags & RDW_INVALIDATE) InvalidateWindowArea(GetWnd(t), nullptr, flags & RDW_ERASE, flags & RDW_FRAME, true);
    } else if (flags & RDW_INVALIDATE) {
        ++w->ownInvalidations;
        if (flags & RDW_FRAME) w->ncDirty = true;
        InvalidateWindowArea(w, whole ? nullptr : &area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0,
                             children && !(flags & RDW_NOCHILDREN));
    } else if (flags & RDW_VALIDATE) {
        Validate(w, whole ? nullptr : &area, children);
        if (flags & RDW_NOFRAME) w->ncDirty = false;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_UPDATENOW) {
        UpdateTree(hwnd, true);
        PresentPending();
    } else if (flags & RDW_ERASENOW) {
        UpdateTree(hwnd, false);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!GetWnd(hwnd)) return FALSE;
    UpdateTree(hwnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return FALSE;
    RECT b = w->update.Box();
    if (rect) *rect = b;
    if (erase && w->erase && !IsRectEmpty(&b)) {
        HDC dc = GetDC(hwnd);
        w->erase = false;
        SendMessageLocal(hwnd, WM_ERASEBKGND, dc, 0);
        ReleaseDC(hwnd, dc);
    }
    return IsRectEmpty(&b) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL)
{
    Wnd* w = GetWnd(hwnd);
    Region* dst = RegionFromHandle(rgn);
    if (!w || !dst) return ERROR;
    *dst = w->update;
    return dst->Type();
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Frames and background of the default procedure ----

void DefPaintFrame(HWND hwnd)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || (RectW(w->client) == RectW(w->rect) && RectH(w->client) == RectH(w->rect))) return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    RECT whole{0, 0, RectW(w->rect), RectH(w->rect)};
    ExcludeClipRect(dc, w->client.left, w->client.top, w->client.right, w->client.bottom);
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int b = (w->style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : 1;
        RECT cap{b, b, RectW(w->rect) - b, w->client.top};
        bool active = WS().active == hwnd;
        FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // The title, since without a window manager nothing else shows it.
        if (!w->text.empty()) {
            RECT text = cap;
            text.left += 4;
            text.right -= 4;
            HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, w->text, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, oldFont);
        }
    }
    ReleaseDC(hwnd, dc);
}

void DefEraseBackground(HWND hwnd, HDC dc, LRESULT* result)
{
    Wnd* w = GetWnd(hwnd);
    *result = 0;
    if (!w || !dc) return;
    HBRUSH b = w->cls->background;
    if (!b) return;
    if (b < 0x100) b = GetSysColorBrush(static_cast<int>(b) - 1);
    if (!b) return;
    RECT r = WholeClient(w);
    FillRect(dc, &r, b);
    *result = 1;
}

// ---- Shapes and layered windows ----

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw)
{
    Wnd* w = GetWnd(hwnd);
    if (!w) return 0;
    if (rgn) {
        Region* src = RegionFromHandle(rgn);
        if (!src) return 0;
        w->region = *src;
        w->hasRegion = true;
        DeleteObject(rgn); // the window owns it now
    } else {
        w->region.Clear();
        w->hasRegion = false;
    }
    if (IsTopLevel(w)) {
        PresentWhole(w);
    } else if (ReallyVisible(w)) {
        if (Wnd* p = GetWnd(w->parent)) {
            Region r(w->rect);
            InvalidateWindowArea(p, &r, true, false, true);
        }
    }
    if (redraw) InvalidateWindowArea(w, nullptr, true, true, true);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn)
{
    Wnd* w = GetWnd(hwnd);
    Region* dst = RegionFromHandle(rgn);
    if (!w || !dst || !w->hasRegion) return ERROR;
    *dst = w->region;
    return dst->Type();
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) return FALSE;
    w->hasLayeredAttrs = true;
    w->colorKey = key;
    w->alpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->layeredFlags = flags;
    w->hasLayeredPicture = false; // the window paints itself again
    std::vector<uint32_t>().swap(w->layeredPixels);
    if (IsTopLevel(w)) {
        PresentWhole(w);
    }
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !w->hasLayeredAttrs) return FALSE;
    if (key) *key = w->colorKey;
    if (alpha) *alpha = w->alpha;
    if (flags) *flags = w->layeredFlags;
    return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, const POINT* dst, const SIZE* size, HDC srcDC, const POINT* srcPt,
                         COLORREF key, const BLENDFUNCTION_ULW* blend, DWORD flags)
{
    Wnd* w = GetWnd(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED) || !IsTopLevel(w)) return FALSE;
    SIZE sz = size ? *size : SIZE{RectW(w->rect), RectH(w->rect)};
    if (sz.cx <= 0 || sz.cy <= 0 || sz.cx > 16384 || sz.cy > 16384) return FALSE;
    std::vector<uint32_t> pixels;
    if (srcDC) {
        DcDrawState st;
        if (!GetDcDrawState(srcDC, &st) || !st.target.bits) return FALSE;
        POINT sp = srcPt ? *srcPt : POINT{};
        sp.x += st.origin.x;
        sp.y += st.origin.y;
        if (sp.x < 0 || sp.y < 0 || sp.x + sz.cx > st.target.width || sp.y + sz.cy > st.target.height) return FALSE;
        pixels.resize(static_cast<size_t>(sz.cx) * static_cast<size_t>(sz.cy));
        bool opaque = (flags & ULW_OPAQUE) || !(flags & ULW_ALPHA) || (blend && blend->AlphaFormat == 0);
        for (int y = 0; y < sz.cy; ++y) {
            const uint32_t* row = st.target.bits + static_cast<size_t>(sp.y + y) * static_cast<size_t>(st.target.stride) + sp.x;
            uint32_t* out = &pixels[static_cast<size_t>(y) * static_cast<size_t>(sz.cx)];
            for (int x = 0; x < sz.cx; ++x) {
                uint32_t p = row[x];
                if (opaque) p |= 0xFF000000u;
                if ((flags & ULW_COLORKEY) &&
                    (p & 0xFFFFFFu) == ((uint32_t{GetRValue(key)} << 16) | (uint32_t{GetGValue(key)} << 8) | GetBValue(key)))
                    p = 0;
                out[x] = p;
            }
        }
    } else if (!w->hasLayeredPicture) {
        return FALSE;
    } else {
        pixels = w->layeredPixels;
        if (size && (sz.cx != w->layeredW || sz.cy != w->layeredH)) return FALSE;
    }
    w->layeredPixels.swap(pixels);
    w->layeredW = sz.cx;
    w->layeredH = sz.cy;
    w->hasLayeredPicture = true;
    w->alpha = blend ? blend->SourceConstantAlpha : 255;
    w->hasLayeredAttrs = true;
    w->layeredFlags = LWA_ALPHA;
    POINT at = dst ? *dst : POINT{w->rect.left, w->rect.top};
    if (at.x != w->rect.left || at.y != w->rect.top || sz.cx != RectW(w->rect) || sz.cy != RectH(w->rect))
        SetWindowPos(hwnd, 0, at.x, at.y, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    if ((w = GetWnd(hwnd))) PresentWhole(w, sz); // the picture's size
    return TRUE;
}

// ---- Presenting ----

void PresentPending()
{
    auto& ws = WS();
    Driver& d = CurrentDriver();
    for (HWND t : std::vector<HWND>(GetWnd(ws.desktop)->children)) {
        Wnd* w = GetWnd(t);
        if (!w || !w->needPresent) continue;
        if (!ReallyVisible(w)) continue; // presented when it shows again
        w->needPresent = false;
        FrameImage f;
        if (w->hasLayeredPicture) {
            f.pixels = DibPixels{w->layeredPixels.data(), w->layeredW, w->layeredH, w->layeredW};
            f.perPixelAlpha = true;
        } else {
            EnsureBuffer(w);
            f.pixels = DibPixels{w->buffer.empty() ? nullptr : w->buffer.data(), w->bufW, w->bufH, w->bufW};
        }
        f.shape = w->hasRegion ? w->region.get() : nullptr;
        f.constantAlpha = (w->exStyle & WS_EX_LAYERED) && w->hasLayeredAttrs ? w->alpha : 255;
        RECT all{0, 0, f.pixels.width, f.pixels.height};
        RECT dirty;
        IntersectRect(&dirty, &w->presentDirty, &all);
        f.dirty = IsRectEmpty(&dirty) ? all : dirty;
        if (!w->presentWhole && !w->hasLayeredPicture && !IsRectEmpty(&dirty)) f.dirtyArea = w->presentArea.get();
        w->presentDirty = RECT{};
        d.Present(t, f);
        if ((w = GetWnd(t))) {
            w->presentArea.Clear();
            w->presentWhole = false;
        }
    }
}

} // namespace win
