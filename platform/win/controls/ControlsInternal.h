#pragma once
// Shared plumbing of the native-like controls: per-window state kept beside
// the window (never in GWLP_USERDATA, which belongs to whoever subclasses the
// control), notifications to the parent and text measuring.

#include "platform/win/controls/Controls.h"
#include "platform/win/Window.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace win::controls {

// State per window. Handlers hold a shared_ptr while they run, so a parent
// that destroys the control inside a notification leaves the state valid
// until the handler returns.
template <class T>
class StateMap {
public:
    std::shared_ptr<T> Get(HWND h)
    {
        auto it = map_.find(h);
        return it == map_.end() ? nullptr : it->second;
    }
    std::shared_ptr<T> Make(HWND h)
    {
        auto s = std::make_shared<T>();
        map_[h] = s;
        return s;
    }
    void Drop(HWND h) { map_.erase(h); }

private:
    std::unordered_map<HWND, std::shared_ptr<T>> map_;
};

inline HWND ParentOf(HWND h) { return GetParent(h); }

// The arrow on a scroll bar's or an up-down's button: a solid triangle in the
// button text colour (grey when disabled), centred in r and sized to it, so a
// user sees which way the button moves. pressed moves it by a pixel.
enum class ArrowDir { Up, Down, Left, Right };
void DrawArrowGlyph(HDC dc, const RECT& r, ArrowDir dir, bool enabled, bool pressed = false);

// WM_COMMAND (id, code) to the parent.
inline void NotifyCommand(HWND h, WORD code)
{
    HWND p = GetParent(h);
    if (p) SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), code), static_cast<LPARAM>(h));
}

// WM_NOTIFY to the parent with the header filled in.
template <class NM>
LRESULT NotifyParent(HWND h, UINT code, NM& nm)
{
    auto* hdr = reinterpret_cast<NMHDR*>(&nm);
    hdr->hwndFrom = h;
    hdr->idFrom = static_cast<uintptr_t>(GetDlgCtrlID(h));
    hdr->code = code;
    HWND p = GetParent(h);
    if (!p) return 0;
    return SendMessage(p, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// The font a control draws with: its WM_SETFONT font, else the GUI font.
HFONT ControlFont(HFONT f);
int TextWidth(HFONT f, std::string_view cp936);
int FontHeight(HFONT f);
int AveCharWidth(HFONT f);

// Copies text into a caller's buffer of cap bytes, NUL-terminated and cut at
// a character boundary; returns the bytes copied.
int CopyOut(std::string_view text, char* buf, int cap);
// Cuts at a CP936 character boundary at or below n bytes.
size_t CharFloor(std::string_view s, size_t n);

int ClampInt(long long v, int lo, int hi);

} // namespace win::controls

namespace win::controls {
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT HeaderProc(HWND, UINT, WPARAM, LPARAM);
LRESULT UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
} // namespace win::controls
