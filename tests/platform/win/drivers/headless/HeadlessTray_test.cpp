// The notification area on the headless display: the icon table's rules,
// input on an icon becoming its owner's callback message (with the same
// double-click rule as windows), a tray that is absent or restarts.

#include "platform/win/drivers/headless/HeadlessTray.h"

#include "platform/win/Clock.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace win;

// Drives the headless tray through Shell_NotifyIcon and the headless input calls, then checks two
// outcomes: the icon table and call log read back from the tray, and the messages RecordProc files
// in g_got. Each test starts with a reset window system, a reset tray, an empty g_got and one
// owner window that is never shown. Messages have to be pumped before g_got is read, and time in
// the double-click test moves by advancing the virtual clock.
constexpr UINT kCallback = WM_USER + 7;

struct Got {
    UINT msg;
    WPARAM id;
    LPARAM what;
    POINT cursor;
};
std::vector<Got> g_got;

LRESULT RecordProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == kCallback || m == TaskbarCreatedMessage()) {
        POINT p;
        // The pointer is sampled while the message is being handled, which is when an owner would
        // ask for it to place a menu.
        GetCursorPos(&p);
        g_got.push_back(Got{m, w, l, p});
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class HeadlessTray : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(headless::Use());
        // The resets come before the owner is created, so that its window and icons belong to the
        // fresh state.
        ResetWindowSystemForTests();
        headless::ResetTray();
        g_got.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = "TrayOwner";
        RegisterClass(wc);
        owner = CreateWindowEx(0, "TrayOwner", "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    }
    void TearDown() override
    {
        headless::ResetTray();
        ResetWindowSystemForTests();
    }

    NOTIFYICONDATA Data(UINT id, std::string tip = "tip")
    {
        NOTIFYICONDATA d;
        d.hWnd = owner;
        d.uID = id;
        d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        d.uCallbackMessage = kCallback;
        // The width of 2 serves as a mark: a later check reads it to tell that a tip-only change
        // left the picture alone.
        d.hIcon = Image(2, 2, 0xFF112233u);
        d.szTip = std::move(tip);
        return d;
    }
    void Pump()
    {
        // This goes first so that messages it gives rise to are still handled by PumpMessages in
        // the same call.
        CheckSynchronize();
        PumpMessages();
    }

    ScopedVirtualClock clock{5000};
    HWND owner = 0;
};

TEST_F(HeadlessTray, AddModifyDeleteFollowTheTableRules)
{
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(1)));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, Data(1))) << "the icon is there already";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, Data(2))) << "never added";
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, Data(2)));

    // No picture is set here and NIF_ICON is absent, so the icon added earlier must keep its width
    // of 2 while the tip changes.
    NOTIFYICONDATA tipOnly;
    tipOnly.hWnd = owner;
    tipOnly.uID = 1;
    tipOnly.uFlags = NIF_TIP;
    tipOnly.szTip = "new";
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, tipOnly));
    auto icons = headless::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, "new");
    EXPECT_EQ(icons[0].icon.width, 2) << "fields without their flag stay";

    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, Data(1)));
    EXPECT_TRUE(headless::TrayIcons().empty());
    auto calls = headless::TrayCalls();
    // Six calls were made so far, but the repeated add and the two calls for icon 2 were refused,
    // and refused calls are not logged.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, NIM_ADD);
    EXPECT_EQ(calls[1].op, NIM_MODIFY);
    EXPECT_EQ(calls[2].op, NIM_DELETE);

    NOTIFYICONDATA stale = Data(1);
    // Icon 1 was deleted above, so the refusal comes from the window handle and not from a
    // duplicate id.
    stale.hWnd = 0xFFFF;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, stale));
}

TEST_F(HeadlessTray, TipsAreCutWholeCharacters)
{
    const std::string ascii(200, 'a');
    EXPECT_EQ(CutTrayTip(ascii), std::string(127, 'a'));
    // 126 ASCII bytes, then a double-byte character that would end at byte 128.
    const std::string mixed = std::string(126, 'a') + "\xD6\xD0" + "b";
    // The pair fills bytes 127 and 128. Cutting at 127 would leave its first byte alone, so the
    // whole character goes and 126 bytes remain.
    EXPECT_EQ(CutTrayTip(mixed), std::string(126, 'a'));
    EXPECT_EQ(CutTrayTip("short"), "short");
    Shell_NotifyIcon(NIM_ADD, Data(1, ascii));
    EXPECT_EQ(headless::TrayIcons().at(0).tip.size(), 127u);
}

TEST_F(HeadlessTray, InputBecomesTheCallbackWithDoubleClicksAndThePointer)
{
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(3)));
    const POINT at{1200, 790};
    headless::TrayMouseMove(owner, 3, at);
    headless::TrayClick(owner, 3, MouseButton::Left, at);
    // With the clock starting at 5000, the presses fall at 5000, 5100 and 5200. The second pairs
    // with the first and becomes the double click; the third finds that pair used up and is a
    // plain press.
    clock->Advance(100);
    headless::TrayClick(owner, 3, MouseButton::Left, at);
    clock->Advance(100);
    headless::TrayMouse(owner, 3, MouseButton::Left, true, at); // a third press starts anew
    clock->Advance(GetDoubleClickTime() + 1);
    headless::TrayMouse(owner, 3, MouseButton::Left, true, at); // too late for a double click
    headless::TrayMouse(owner, 3, MouseButton::Right, true, at);
    headless::TrayBalloonClick(owner, 3);
    headless::TrayMouse(owner, 9, MouseButton::Left, true, at); // no such icon: nothing
    Pump();

    const std::vector<LPARAM> want = {WM_MOUSEMOVE,   WM_LBUTTONDOWN, WM_LBUTTONUP,   WM_LBUTTONDBLCLK,
                                      WM_LBUTTONUP,   WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN,
                                      static_cast<LPARAM>(NIN_BALLOONUSERCLICK)};
    // Fatal on purpose, as the loop indexes g_got by the length of want. Nine entries also show
    // that the input for icon 9 added none.
    ASSERT_EQ(g_got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g_got[i].msg, kCallback);
        EXPECT_EQ(g_got[i].id, 3u);
        EXPECT_EQ(g_got[i].what, want[i]) << "message " << i;
    }
    EXPECT_EQ(g_got[0].cursor, at) << "GetCursorPos answers where the tray input was";
}

TEST_F(HeadlessTray, AbsentTrayFailsAddsAndANewOneTellsEveryWindow)
{
    headless::SetTrayPresent(false);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, Data(1)));
    EXPECT_TRUE(headless::TrayIcons().empty());

    headless::SetTrayPresent(true);
    Pump();
    // The refused add is not kept for later: the owner hears of the new tray and has to add its
    // icon itself.
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0].msg, TaskbarCreatedMessage());
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(1)));

    // A restart loses the icons: adding again works.
    g_got.clear();
    headless::RestartTray();
    Pump();
    EXPECT_TRUE(headless::TrayIcons().empty());
    EXPECT_EQ(g_got.size(), 1u);
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, Data(1)));
}

} // namespace
