/*
 * Measures a hint's text and shows it in a popup window of its own. CalcHintRect gives the size,
 * the caller places that rectangle, and ActivateHint stores the text as the caption, keeps the
 * rectangle on the screen and shows the window; Paint then draws the stored text. Measuring and
 * painting have to agree on font, padding and wrapping flags, or lines break elsewhere than
 * measured.
 */
#include "platform/components/HintWindow.h"

#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Text.h"

#include <algorithm>

using namespace win;

namespace {
constexpr int kPadX = 4;
constexpr int kPadY = 2;
}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    ControlStyle = 0;
    SetVisible(false);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& p)
{
    TCustomControl::CreateParams(p);
    p.Style = WS_POPUP | WS_BORDER;
    p.ExStyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

RECT THintWindow::CalcHintRect(int maxWidth, const std::string& hint)
{
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    RECT r{0, 0, std::max(1, maxWidth), 0};
    DrawText(dc, hint, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Padding on both sides and 2 for the border: a text of 100 by 13 gives 110 by 19.
    r.right += 2 * kPadX + 2;
    r.bottom += 2 * kPadY + 2;
    return r;
}

void THintWindow::ActivateHint(RECT r, const std::string& hint)
{
    SetCaption(hint);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    // max comes last, so a window wider than the screen starts at 0. On a screen 1920 wide, left
    // 1900 and width 110 give 1810.
    const int x = std::max(0, std::min<int>(r.left, sw - w));
    const int y = std::max(0, std::min<int>(r.top, sh - h));
    SetBounds(x, y, w, h);
    SetWindowPos(Handle(), HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNA);
    Invalidate();
}

bool THintWindow::IsShown() { return HandleAllocated() && IsWindowVisible(Handle()); }

void THintWindow::Paint()
{
    TCanvas* c = Canvas();
    const HDC dc = c->GetHandle();
    const HGDIOBJ old = SelectObject(dc, Font()->Handle());
    SetTextColor(dc, ColorToRGB(Font()->GetColor()));
    SetBkMode(dc, TRANSPARENT);
    RECT r = GetClientRect();
    r.left += kPadX;
    r.top += kPadY;
    r.right -= kPadX;
    DrawText(dc, GetText(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
}
