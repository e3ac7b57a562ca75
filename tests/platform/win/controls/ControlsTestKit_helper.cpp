/*
 * Gives the control tests a parent window that logs what its controls tell it. SetUp resets the
 * window system and creates that parent, Make puts controls under it, and the input helpers inject
 * events and pump them through. What the controls then send arrives in ParentProc, which logs a
 * Note and afterwards lets the test's own handler answer. The log and the handler are static and
 * outlive a single test, so SetUp and TearDown both clear them.
 */
#include "support/ControlsTestKit.h"

namespace ctest {

std::vector<Note>& ControlTest::Notes()
{
    static std::vector<Note> notes;
    return notes;
}

Handler& ControlTest::ParentHandler()
{
    static Handler h;
    return h;
}

namespace {

// The note is taken before the handler runs, so a message the test answers itself is logged as
// well. A handler returning nullopt passes the message on to DefWindowProc.
LRESULT ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        ControlTest::Notes().push_back(Note{msg, HIWORD(wp), static_cast<HWND>(lp), 0});
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        ControlTest::Notes().push_back(Note{msg, hdr->code, hdr->hwndFrom, 0});
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position travels in 16 bits and is read as signed: 0xFFFF is logged as -1.
        ControlTest::Notes().push_back(Note{msg, LOWORD(wp), static_cast<HWND>(lp), static_cast<int16_t>(HIWORD(wp))});
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        ControlTest::Notes().push_back(Note{msg, 0, 0, 0});
        break;
    default: break;
    }
    if (ControlTest::ParentHandler()) {
        // Called through a copy, so a handler may assign a new ParentHandler() without destroying
        // the function that is running.
        Handler copy = ControlTest::ParentHandler();
        if (auto r = copy(h, msg, wp, lp)) return *r;
    }
    return DefWindowProc(h, msg, wp, lp);
}

} // namespace

void ControlTest::SetUp()
{
    ResetWindowSystemForTests();
    ResetMessageBeepsForTests();
    RegisterNativeControls();
    RegisterNativeControls(); // idempotent
    static bool registered = false;
    if (!registered) {
        registered = true;
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "CtlParent";
        RegisterClass(wc);
    }
    Notes().clear();
    ParentHandler() = nullptr;
    SetClipboardText("");
    parent = CreateWindowEx(0, "CtlParent", "p", WS_POPUP, 100, 100, 400, 300, 0, 0, 0, nullptr);
    ShowWindow(parent, SW_SHOW);
    SetActiveWindow(parent);
    LOGFONTA lf;
    lf.lfHeight = -16;
    SetLogFontFace(&lf, kTestFontFace);
    font = CreateFontIndirect(&lf);
}

void ControlTest::TearDown()
{
    ResetWindowSystemForTests();
    ParentHandler() = nullptr;
    Notes().clear();
    DeleteObject(font);
}

HWND ControlTest::Make(const char* cls, DWORD style, RECT r, const char* text, int id)
{
    // The rectangle gives edges while CreateWindowEx takes a size, hence RectW and RectH.
    HWND h = CreateWindowEx(0, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top, RectW(r), RectH(r), parent,
                            static_cast<HMENU>(id), 0, nullptr);
    if (h) SendMessage(h, WM_SETFONT, font, 0);
    return h;
}

void ControlTest::Press(UINT vk, bool shift, bool ctrl)
{
    if (shift) InjectKey(VK_SHIFT, true);
    if (ctrl) InjectKey(VK_CONTROL, true);
    InjectKey(vk, true);
    InjectKey(vk, false);
    if (ctrl) InjectKey(VK_CONTROL, false);
    if (shift) InjectKey(VK_SHIFT, false);
    Pump();
}

void ControlTest::Type(const std::string& cp936)
{
    InjectText(cp936);
    Pump();
}

void ControlTest::ClickAt(HWND h, POINT client, bool dbl)
{
    POINT p = client;
    ClientToScreen(h, &p);
    InjectMouseMove(p);
    InjectMouseButton(MouseButton::Left, true, p);
    InjectMouseButton(MouseButton::Left, false, p);
    if (dbl) {
        InjectMouseButton(MouseButton::Left, true, p);
        InjectMouseButton(MouseButton::Left, false, p);
    }
    Pump();
}

// A msg of 0 matches notes of any message from that window.
std::vector<UINT> ControlTest::Codes(HWND from, UINT msg) const
{
    std::vector<UINT> out;
    for (const Note& n : Notes())
        if (n.from == from && (msg == 0 || n.msg == msg)) out.push_back(n.code);
    return out;
}

} // namespace ctest
