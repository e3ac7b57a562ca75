// The notification area: the icon table, the back end of the current driver,
// and the way input on an icon becomes its owner's callback message.

#include "platform/win/TrayIcon.h"

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace win {

namespace {

// The desktop shows no tray: every add fails.
class NoTray : public TrayBackend {
public:
    bool Add(const TrayIconState&) override { return false; }
    bool Modify(const TrayIconState&) override { return false; }
    bool Delete(HWND, UINT) override { return false; }
};

struct Entry {
    UINT callback = 0;
    TrayIconState state;
};

using Key = std::pair<HWND, UINT>;

// UI thread only: back ends reach it through posted calls.
struct Tray {
    std::map<Key, Entry> icons;
    std::map<std::string, TrayBackendFactory> factories;
    std::unique_ptr<TrayBackend> backend;
    std::string backendName;
    std::string forced;
    bool backendChosen = false;
    bool toldMissing = false;
    // The double-click rule, as for windows.
    Key lastDownIcon{0, 0};
    UINT lastDownMsg = 0;
    DWORD lastDownTime = 0;
    POINT lastDownPt;
    bool lastWasDouble = false;
};

Tray& T()
{
    static Tray t;
    return t;
}

// The back end for the driver in use (or the forced one). UI thread.
TrayBackend& Backend()
{
    Tray& t = T();
    std::string name = t.forced.empty() ? CurrentDriverName() : t.forced;
    if (!t.backendChosen || name != t.backendName) {
        t.backend.reset();
        auto it = t.factories.find(name);
        if (it != t.factories.end()) t.backend = it->second();
        if (!t.backend) t.backend = std::make_unique<NoTray>();
        t.backendName = name;
        t.backendChosen = true;
    }
    return *t.backend;
}

// The tip as hints show it: black text in the GUI font on pale yellow in a
// thin black frame.
Image TipPicture(const std::string& tip)
{
    if (tip.empty()) return {};
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text{0, 0, 0, 0};
    DrawText(dc, tip, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int w = RectW(text) + 8, h = RectH(text) + 6;
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(w, h, &bits);
    Image out;
    if (bmp && bits) {
        HGDIOBJ oldBmp = SelectObject(dc, bmp);
        HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
        HBRUSH ground = CreateSolidBrush(RGB(0xFF, 0xFF, 0xE1));
        RECT all{0, 0, w, h};
        FillRect(dc, &all, frame);
        RECT inside{1, 1, w - 1, h - 1};
        FillRect(dc, &inside, ground);
        DeleteObject(frame);
        DeleteObject(ground);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT at{4, 3, w - 4, h - 3};
        DrawText(dc, tip, -1, &at, DT_SINGLELINE | DT_NOPREFIX);
        out = Image(w, h);
        for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = 0xFF000000u | (bits[i] & 0xFFFFFFu);
        SelectObject(dc, oldBmp);
    }
    if (bmp) DeleteObject(bmp);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    return out;
}

void Apply(Entry& e, const NOTIFYICONDATA& d)
{
    if (d.uFlags & NIF_MESSAGE) e.callback = d.uCallbackMessage;
    if (d.uFlags & NIF_ICON) e.state.icon = d.hIcon;
    if (d.uFlags & NIF_TIP) {
        const std::string tip = CutTrayTip(d.szTip);
        if (tip != e.state.tip || e.state.tipPicture.pixels.empty() != tip.empty()) e.state.tipPicture = TipPicture(tip);
        e.state.tip = tip;
    }
}

UINT ButtonDownMessage(MouseButton b)
{
    switch (b) {
    case MouseButton::Left: return WM_LBUTTONDOWN;
    case MouseButton::Right: return WM_RBUTTONDOWN;
    default: return WM_MBUTTONDOWN;
    }
}

// Posts the callback message of an icon; nothing for an icon not shown.
void PostToOwner(HWND hwnd, UINT id, LPARAM what)
{
    auto it = T().icons.find(Key{hwnd, id});
    if (it != T().icons.end() && it->second.callback) PostMessage(hwnd, it->second.callback, id, what);
}

// The pointer is over the tray, not over a window of ours: the layer learns
// where it is before the owner asks (GetCursorPos).
void MovePointer(POINT screen)
{
    POINT now;
    GetCursorPos(&now);
    if (!(now == screen)) InjectMouseMove(screen);
}

// A press or release at time, on the UI thread.
void DeliverButton(HWND hwnd, UINT id, MouseButton button, bool down, POINT screen, DWORD time)
{
    Tray& t = T();
    MovePointer(screen);
    const UINT msg = ButtonDownMessage(button);
    if (!down) {
        PostToOwner(hwnd, id, static_cast<LPARAM>(msg + 1));
        return;
    }
    const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const bool dbl = !t.lastWasDouble && t.lastDownMsg == msg && t.lastDownIcon == Key{hwnd, id} &&
                     static_cast<DWORD>(time - t.lastDownTime) <= GetDoubleClickTime() &&
                     std::abs(screen.x - t.lastDownPt.x) <= cx && std::abs(screen.y - t.lastDownPt.y) <= cy;
    t.lastWasDouble = dbl;
    t.lastDownMsg = msg;
    t.lastDownIcon = Key{hwnd, id};
    t.lastDownTime = time;
    t.lastDownPt = screen;
    PostToOwner(hwnd, id, static_cast<LPARAM>(dbl ? msg + 2 : msg)); // xBUTTONDBLCLK
}

} // namespace

std::string CutTrayTip(std::string_view tip)
{
    if (tip.size() <= kTrayTipMax) return std::string(tip);
    size_t i = 0;
    while (i < kTrayTipMax) {
        size_t n = CharLen(tip, i);
        if (i + n > kTrayTipMax) break;
        i += n;
    }
    return std::string(tip.substr(0, i));
}

UINT TaskbarCreatedMessage()
{
    // From the range the platform gives registered messages.
    return 0xC0F1;
}

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data)
{
    Tray& t = T();
    const Key key{data.hWnd, data.uID};
    auto it = t.icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (!IsWindow(data.hWnd) || it != t.icons.end()) return FALSE;
        Entry e;
        e.state.hwnd = data.hWnd;
        e.state.id = data.uID;
        Apply(e, data);
        if (!Backend().Add(e.state)) {
            if (!t.toldMissing)
                std::fprintf(stderr, "Quenlo: the desktop shows no notification area; tray icons stay hidden\n");
            t.toldMissing = true;
            return FALSE;
        }
        t.icons[key] = std::move(e);
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == t.icons.end()) return FALSE;
        Apply(it->second, data);
        return Backend().Modify(it->second.state) ? TRUE : FALSE;
    case NIM_DELETE:
        if (it == t.icons.end()) return FALSE;
        t.icons.erase(it);
        Backend().Delete(data.hWnd, data.uID);
        return TRUE;
    default: return FALSE;
    }
}

void RegisterTrayBackend(const char* driverName, TrayBackendFactory factory)
{
    Tray& t = T();
    t.factories[driverName] = factory;
}

bool UseTrayBackend(std::string_view name)
{
    Tray& t = T();
    if (!name.empty() && !t.factories.count(std::string(name))) return false;
    t.forced = std::string(name);
    return true;
}

// Input is handled on the UI thread, in order, so that the window layer
// (screen metrics, the driver) is only ever touched there; the time is the
// input's own.
void NotifyTrayMouseMove(HWND hwnd, UINT id, POINT screen)
{
    PostCall([=] {
        MovePointer(screen);
        PostToOwner(hwnd, id, WM_MOUSEMOVE);
    });
}

void NotifyTrayMouseButton(HWND hwnd, UINT id, MouseButton button, bool down, POINT screen)
{
    const DWORD time = GetTickCount();
    PostCall([=] { DeliverButton(hwnd, id, button, down, screen, time); });
}

void NotifyTrayBalloonClick(HWND hwnd, UINT id)
{
    PostCall([=] { PostToOwner(hwnd, id, NIN_BALLOONUSERCLICK); });
}

void NotifyTrayCreated()
{
    PostCall([] {
        T().icons.clear();
        T().toldMissing = false;
        EnumWindows(
            [](HWND h, LPARAM) -> BOOL {
                PostMessage(h, TaskbarCreatedMessage(), 0, 0);
                return TRUE;
            },
            0);
    });
}

void ResetTrayForTests()
{
    Tray& t = T();
    t.icons.clear();
    t.lastDownIcon = Key{0, 0};
    t.lastDownMsg = 0;
    t.lastWasDouble = false;
    t.backend.reset();
    t.backendChosen = false;
    t.forced.clear();
    t.toldMissing = false;
}

} // namespace win
