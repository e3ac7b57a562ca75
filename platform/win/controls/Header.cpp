// The "SysHeader32" class: a row of column sections, the header of the list
// view in report view (its own child window, so it can be subclassed).
//
// Decisions:
//  - HDM_LAYOUT gives the header the top of the rectangle it is handed, at
//    the font height + 6 (0 with HDS_HIDDEN), and takes that much off it;
//  - sections follow each other from x 0 in their index order (the order
//    array is the identity: sections are not dragged to new places);
//  - a divider is the band from 3 px before to 3 px after a section's right
//    edge (the later section wins where bands meet a zero-width one);
//  - a press and release on one section sends HDN_ITEMCLICK; a press on a
//    divider sends HDN_BEGINTRACK (a non-zero answer refuses), then every
//    move HDN_TRACK with the new width, which is applied at once and
//    announced by HDN_ITEMCHANGED, and the release HDN_ENDTRACK. All go to
//    the parent as WM_NOTIFY with NMHEADER.

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/controls/ImageList.h"
#include "platform/win/controls/NativeControls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <vector>

namespace win::controls {
namespace {

// One column. All five fields are set through ReadItem and read back by HDM_GETITEM.
struct Section {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
    int image = -1;
};

// State of one header window. pressed and tracking are indices into items, or -1 when no press or
// divider drag is going on, so whatever removes or shifts sections must reset them.
struct Header {
    HWND h = 0;
    std::vector<Section> items;
    HFONT font = 0;
    int pressed = -1;
    int tracking = -1;
    // Keeps the edge from jumping to the pointer: with the edge at 100, a press at 98 stores -2,
    // and a later move to 118 puts the edge at 120.
    int trackGrab = 0; // pointer x - section right edge at the press

    int Count() const { return static_cast<int>(items.size()); }
    // Takes a long long so that an index from a message can be checked before it is narrowed for
    // use with items.
    bool Valid(long long i) const { return i >= 0 && i < Count(); }
};

StateMap<Header>& Headers()
{
    static auto& m = *new StateMap<Header>; // outlives static destructors
    return m;
}

// Adds up the widths of the sections before i. Widths 50, 30 and 80 put section 2 at x 80 to 160.
// The index must be valid, since it is not checked here.
RECT SectionRect(const Header& hd, int i)
{
    RECT rc;
    GetClientRect(hd.h, &rc);
    int x = 0;
    for (int k = 0; k < i; ++k) x += hd.items[static_cast<size_t>(k)].width;
    return RECT{x, 0, x + hd.items[static_cast<size_t>(i)].width, rc.bottom};
}

// Looks for dividers first and section bodies second, so the few pixels next to an edge start a
// drag and not a click. Returns the section, or -1 with flags telling where the point lies.
int HitTest(const Header& hd, POINT p, UINT* flags)
{
    RECT rc;
    GetClientRect(hd.h, &rc);
    UINT f = 0;
    int hit = -1;
    if (p.y < 0 || p.y >= rc.bottom) {
        f = HHT_NOWHERE;
    } else {
        // Goes from the last section back, so a zero-width section can be reached. With widths 50
        // and 0 both right edges are at 50, and a press at 49 finds section 1, which can then be
        // dragged open again.
        for (int i = hd.Count() - 1; i >= 0; --i) {
            RECT r = SectionRect(hd, i);
            if (p.x >= r.right - 3 && p.x < r.right + 3) {
                hit = i;
                f = HHT_ONDIVIDER;
                break;
            }
        }
        if (hit < 0) {
            for (int i = 0; i < hd.Count(); ++i) {
                RECT r = SectionRect(hd, i);
                // Left edge included, right edge not, so neighbouring sections never both match
                // and a zero-width one never matches here.
                if (p.x >= r.left && p.x < r.right) {
                    hit = i;
                    f = HHT_ONHEADER;
                    break;
                }
            }
        }
        if (hit < 0) f = p.x < 0 ? HHT_TOLEFT : HHT_NOWHERE;
    }
    if (flags) *flags = f;
    return hit;
}

// Returns the parent's answer. The parent runs its own code during the call and may destroy the
// header or change its sections, so callers that go on afterwards have to check again.
LRESULT Notify(Header& hd, UINT code, int item, HDITEM* pitem = nullptr)
{
    NMHEADER nm;
    nm.iItem = item;
    nm.iButton = 0;
    nm.pitem = pitem;
    return NotifyParent(hd.h, code, nm);
}

// Copies just the fields named in the mask and leaves the others as they are. A negative width
// becomes 0, so right edges never run backwards, and a null text becomes an empty string.
void ReadItem(Section& s, const HDITEM& it)
{
    if (it.mask & HDI_WIDTH) s.width = std::max(0, it.cxy);
    if (it.mask & HDI_TEXT) s.text = it.pszText ? it.pszText : "";
    if (it.mask & HDI_FORMAT) s.fmt = it.fmt;
    if (it.mask & HDI_LPARAM) s.param = it.lParam;
    if (it.mask & HDI_IMAGE) s.image = it.iImage;
}

void Paint(Header& hd, HDC dc)
{
    RECT rc;
    GetClientRect(hd.h, &rc);
    // The DC may belong to the caller of WM_PAINT, so the font, colours and background mode set
    // below are undone at the end.
    int saved = SaveDC(dc);
    // WM_ERASEBKGND draws nothing, so the whole client area is filled here, including the part
    // right of the last section.
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, ControlFont(hd.font));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < hd.Count(); ++i) {
        RECT r = SectionRect(hd, i);
        if (i == hd.pressed) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT tr = r;
        InflateRect(&tr, -5, 0);
        const Section& s = hd.items[static_cast<size_t>(i)];
        // The low two bits of fmt hold the alignment. They are cut out first because other flags,
        // such as HDF_STRING, share the same value.
        UINT align = (s.fmt & 3) == HDF_RIGHT ? DT_RIGHT : (s.fmt & 3) == HDF_CENTER ? DT_CENTER : DT_LEFT;
        DrawText(dc, s.text, -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | align);
    }
    RestoreDC(dc, saved);
}

} // namespace

LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // The state is made with the first message that needs it. Messages that come before this, or
    // after WM_NCDESTROY, find no state and get default handling.
    if (msg == WM_NCCREATE) {
        Headers().Make(h)->h = h;
        return DefWindowProc(h, msg, wp, lp);
    }
    auto hp = Headers().Get(h);
    if (!hp) return DefWindowProc(h, msg, wp, lp);
    Header& hd = *hp;
    // Reads the low 32 bits as a signed number, so an index of -1 is seen as -1 even when it
    // arrives as 0xFFFFFFFF in a wider WPARAM.
    auto index = [](WPARAM w) { return static_cast<long long>(static_cast<int32_t>(static_cast<uint32_t>(w))); };
    switch (msg) {
    // hp still holds the state, so hd stays valid until this call returns although the map has let
    // go of it.
    case WM_NCDESTROY: Headers().Drop(h); return DefWindowProc(h, msg, wp, lp);
    case WM_SETFONT: hd.font = static_cast<HFONT>(wp); InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_GETFONT: return static_cast<LRESULT>(hd.font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        // A non-zero wParam is a DC to draw into directly. BeginPaint is for the ordinary case,
        // where the update region must be validated.
        if (wp) {
            Paint(hd, static_cast<HDC>(wp));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            if (dc) Paint(hd, dc);
            EndPaint(h, &ps);
        }
        return 0;
    case HDM_GETITEMCOUNT: return hd.Count();
    case HDM_INSERTITEM: {
        const auto* it = reinterpret_cast<const HDITEM*>(lp);
        long long i = index(wp);
        if (!it || i < 0) return -1;
        // An index past the end appends: 9 in a header with two sections inserts at 2, and 2 is
        // returned.
        i = std::min<long long>(i, hd.Count());
        Section s;
        ReadItem(s, *it);
        hd.items.insert(hd.items.begin() + i, std::move(s));
        InvalidateRect(h, nullptr, TRUE);
        return static_cast<LRESULT>(i);
    }
    case HDM_DELETEITEM: {
        long long i = index(wp);
        if (!hd.Valid(i)) return FALSE;
        hd.items.erase(hd.items.begin() + i);
        // Both indices could now mean another section, so a press or drag in progress is given up.
        hd.pressed = hd.tracking = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case HDM_SETITEM: {
        const auto* it = reinterpret_cast<const HDITEM*>(lp);
        long long i = index(wp);
        if (!it || !hd.Valid(i)) return FALSE;
        // A width set this way is applied without HDN_ITEMCHANGED, which is sent for drags.
        ReadItem(hd.items[static_cast<size_t>(i)], *it);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEM: {
        auto* it = reinterpret_cast<HDITEM*>(lp);
        long long i = index(wp);
        if (!it || !hd.Valid(i)) return FALSE;
        const Section& s = hd.items[static_cast<size_t>(i)];
        if (it->mask & HDI_WIDTH) it->cxy = s.width;
        if (it->mask & HDI_TEXT) CopyOut(s.text, it->pszText, it->cchTextMax);
        if (it->mask & HDI_FORMAT) it->fmt = s.fmt;
        if (it->mask & HDI_LPARAM) it->lParam = s.param;
        if (it->mask & HDI_IMAGE) it->iImage = s.image;
        if (it->mask & HDI_ORDER) it->iOrder = static_cast<int>(i);
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        long long i = index(wp);
        if (!lp || !hd.Valid(i)) return FALSE;
        *reinterpret_cast<RECT*>(lp) = SectionRect(hd, static_cast<int>(i));
        return TRUE;
    }
    case HDM_LAYOUT: {
        auto* lay = reinterpret_cast<HDLAYOUT*>(lp);
        if (!lay || !lay->prc || !lay->pwpos) return FALSE;
        bool hidden = GetWindowLong(h, GWL_STYLE) & HDS_HIDDEN;
        int height = hidden ? 0 : FontHeight(hd.font) + 6;
        RECT& r = *lay->prc;
        WINDOWPOS& wpos = *lay->pwpos;
        // Nothing is moved here: the caller applies the WINDOWPOS itself. It must be filled before
        // r.top changes, as y is the old top. With a font height of 13 and top 0, the header gets
        // y 0 and height 19, and the caller's rectangle then starts at 19.
        wpos.hwnd = h;
        wpos.hwndInsertAfter = 0;
        wpos.x = r.left;
        wpos.y = r.top;
        wpos.cx = RectW(r);
        wpos.cy = height;
        wpos.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        r.top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* hi = reinterpret_cast<HDHITTESTINFO*>(lp);
        if (!hi) return -1;
        hi->iItem = HitTest(hd, hi->pt, &hi->flags);
        return hi->iItem;
    }
    case HDM_ORDERTOINDEX: return hd.Valid(index(wp)) ? static_cast<LRESULT>(index(wp)) : -1;
    case HDM_GETORDERARRAY: {
        int* out = reinterpret_cast<int*>(lp);
        long long n = index(wp);
        // An array too small for every section is refused before anything is written.
        if (!out || n < hd.Count()) return FALSE;
        for (int i = 0; i < hd.Count(); ++i) out[i] = i;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    // Handled like a single press, so the second of two quick clicks counts too.
    case WM_LBUTTONDBLCLK: {
        UINT flags = 0;
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int i = HitTest(hd, p, &flags);
        if (i < 0) return 0;
        if (flags == HHT_ONDIVIDER) {
            HDITEM it;
            it.mask = HDI_WIDTH;
            it.cxy = hd.items[static_cast<size_t>(i)].width;
            // Asked before any drag state is set, so a refusal leaves nothing to undo. The window
            // is checked because the parent may have destroyed it while answering.
            if (Notify(hd, HDN_BEGINTRACK, i, &it) || !IsWindow(h)) return 0;
            hd.tracking = i;
            hd.trackGrab = p.x - SectionRect(hd, i).right;
        } else {
            hd.pressed = i;
            InvalidateRect(h, nullptr, TRUE);
        }
        // With the capture, moves and the release arrive even when the pointer has left the
        // header.
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE: {
        if (!hd.Valid(hd.tracking)) return 0;
        int i = hd.tracking;
        RECT r = SectionRect(hd, i);
        // With the left edge at 50 and a grab of -2, a pointer at 118 gives 118 + 2 - 50 = 70.
        // Left of the section's own start the width stays 0.
        int width = std::max(0, GET_X_LPARAM(lp) - hd.trackGrab - r.left);
        if (width == hd.items[static_cast<size_t>(i)].width) return 0;
        HDITEM it;
        it.mask = HDI_WIDTH;
        it.cxy = width;
        // A non-zero answer rejects this step and keeps the old width. The window and the index
        // are checked again because the parent may have destroyed one or deleted the other.
        if (Notify(hd, HDN_TRACK, i, &it) || !IsWindow(h) || !hd.Valid(i)) return 0;
        hd.items[static_cast<size_t>(i)].width = width;
        InvalidateRect(h, nullptr, TRUE);
        // Sent after the width is stored, so a parent that asks for it now reads the new one.
        Notify(hd, HDN_ITEMCHANGED, i, &it);
        return 0;
    }
    case WM_LBUTTONUP: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        int tracking = hd.tracking, pressed = hd.pressed;
        // Copied and cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
        // window. That handler then finds nothing to cancel, and the copies still tell what was
        // released.
        hd.tracking = hd.pressed = -1;
        if (GetCapture() == h) ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE);
        if (hd.Valid(tracking)) {
            HDITEM it;
            it.mask = HDI_WIDTH;
            it.cxy = hd.items[static_cast<size_t>(tracking)].width;
            Notify(hd, HDN_ENDTRACK, tracking, &it);
        } else if (hd.Valid(pressed)) {
            UINT flags = 0;
            // A click needs the release on the body of the pressed section. For a section from 0
            // to 100, a release at 98 is on the divider and sends nothing.
            if (HitTest(hd, p, &flags) == pressed && flags == HHT_ONHEADER) Notify(hd, HDN_ITEMCLICK, pressed);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The capture was lost in mid-action, so the press or drag ends without a click or
        // HDN_ENDTRACK. Widths applied so far stay.
        if (hd.pressed >= 0 || hd.tracking >= 0) {
            hd.pressed = hd.tracking = -1;
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    default: return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace win::controls
