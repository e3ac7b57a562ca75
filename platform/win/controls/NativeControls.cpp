/*
 * Registers the controls' window classes from one table and holds the font, text and drawing
 * helpers they share. The measuring helpers pass their font through ControlFont first, so they
 * work with a null handle too. Text is handled as multi-byte strings that are cut only between
 * whole characters: CopyOut takes its length from CharFloor.
 */
#include "platform/win/controls/NativeControls.h"

#include "platform/win/controls/ControlsInternal.h"
#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Text.h"

#include <algorithm>

namespace win {

UINT GetCaretBlinkTime() { return 530; }

void RegisterNativeControls()
{
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry {
        const char* name;
        WNDPROC proc;
        UINT style;
        // COLOR_x + 1 is the Win32 form for a system colour as class brush; 0 gives the class no
        // brush, so default erasing paints nothing.
        HBRUSH bg;
    };
    const Entry entries[] = {
        {"EDIT", controls::EditProc, CS_DBLCLKS, 0},
        {"LISTBOX", controls::ListBoxProc, CS_DBLCLKS, 0},
        {"SysTabControl32", controls::TabControlProc, CS_DBLCLKS, 0},
        {"SysListView32", controls::ListViewProc, CS_DBLCLKS, 0},
        {"SysHeader32", controls::HeaderProc, CS_DBLCLKS, 0},
        {"msctls_updown32", controls::UpDownProc, 0, 0},
        {"SCROLLBAR", controls::ScrollBarProc, CS_DBLCLKS, 0},
        {"BUTTON", controls::ButtonProc, CS_DBLCLKS, static_cast<HBRUSH>(COLOR_BTNFACE + 1)},
        {"STATIC", controls::StaticProc, 0, static_cast<HBRUSH>(COLOR_BTNFACE + 1)},
    };
    for (const Entry& e : entries) {
        WNDCLASS wc;
        wc.style = e.style;
        wc.lpfnWndProc = e.proc;
        wc.hbrBackground = e.bg;
        wc.lpszClassName = e.name;
        RegisterClass(wc);
    }
}

namespace controls {

// The type check also turns away handles to other GDI objects, not just null.
HFONT ControlFont(HFONT f)
{
    if (f && GetObjectType(f) == OBJ_FONT) return f;
    return GetStockFont(DEFAULT_GUI_FONT);
}

int TextWidth(HFONT f, std::string_view cp936)
{
    if (cp936.empty()) return 0;
    return TextExtentOf(ControlFont(f), AnsiToWide(cp936)).cx;
}

// At least 1, so a caller can divide by the result.
int FontHeight(HFONT f) { return std::max<int>(1, TextMetricsOf(ControlFont(f)).tmHeight); }

int AveCharWidth(HFONT f) { return std::max<int>(1, TextMetricsOf(ControlFont(f)).tmAveCharWidth); }

// Walks from the start, because a byte alone does not tell whether it begins a character. With
// two-byte characters and n = 3, i goes 0, 2 and stops, as 2 + 2 > 3; the result is 2.
size_t CharFloor(std::string_view s, size_t n)
{
    n = std::min(n, s.size());
    size_t i = 0;
    while (i < n) {
        size_t step = CharLen(s, i);
        if (i + step > n) break;
        i += step;
    }
    return i;
}

// cap includes the terminator: cap 4 leaves 3 bytes, which hold one two-byte character, so 2 is
// returned. With no buffer or no room not even the terminator is written.
int CopyOut(std::string_view text, char* buf, int cap)
{
    if (!buf || cap <= 0) return 0;
    size_t n = CharFloor(text, static_cast<size_t>(cap) - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buf);
    buf[n] = '\0';
    return static_cast<int>(n);
}

// v is wide so that callers can pass sums beyond int. An inverted range collapses to lo, since
// std::clamp requires lo <= hi.
int ClampInt(long long v, int lo, int hi)
{
    if (hi < lo) hi = lo;
    return static_cast<int>(std::clamp<long long>(v, lo, hi));
}

void DrawArrowGlyph(HDC dc, const RECT& r, ArrowDir dir, bool enabled, bool pressed)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    const bool vertical = dir == ArrowDir::Up || dir == ArrowDir::Down;
    // The triangle's base runs across the button, its depth along the arrow:
    // about a third of the smaller side, never under two rows.
    const int across = vertical ? w : h, along = vertical ? h : w;
    // A 17 by 17 button gives min(13, 15) / 3 = 4 rows, the widest 7 pixels.
    int depth = std::max(2, std::min(across - 4, along - 2) / 3);
    // The minimum of two rows can be too wide for a tiny button: across 4 allows 2 pixels, but two
    // rows need 3, so depth drops to 1.
    if (depth * 2 - 1 > across - 2) depth = std::max(1, (across - 1) / 2);
    const int shift = pressed ? 1 : 0;
    const int cx = r.left + (w - 1) / 2 + shift, cy = r.top + (h - 1) / 2 + shift;
    const HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int k = 0; k < depth; ++k) {
        // Row k from the tip: 2k+1 pixels wide.
        RECT line{};
        // Centres the triangle on (cx, cy): depth 4 gives offsets -2 to 1. Down and Right subtract
        // the offset to mirror Up and Left.
        const int tipOffset = k - depth / 2;
        switch (dir) {
        case ArrowDir::Up: line = {cx - k, cy + tipOffset, cx + k + 1, cy + tipOffset + 1}; break;
        case ArrowDir::Down: line = {cx - k, cy - tipOffset, cx + k + 1, cy - tipOffset + 1}; break;
        case ArrowDir::Left: line = {cx + tipOffset, cy - k, cx + tipOffset + 1, cy + k + 1}; break;
        case ArrowDir::Right: line = {cx - tipOffset, cy - k, cx - tipOffset + 1, cy + k + 1}; break;
        }
        // The pressed shift can push rows past the button's edge, so each is clipped to it.
        IntersectRect(&line, &line, &r);
        if (!IsRectEmpty(&line)) FillRect(dc, &line, brush);
    }
}

} // namespace controls
} // namespace win
