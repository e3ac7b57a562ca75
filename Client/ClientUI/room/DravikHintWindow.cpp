/*
 * Places a small text window just below the mouse cursor and remembers the text it last showed, so
 * repeated calls during mouse movement do nothing until the text changes or the window is hidden.
 */
#include "Client/ClientUI/room/DravikHintWindow.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/components/Graphics.h"
#include "platform/win/Screen.h"
#include "platform/win/Window.h"

TDravik_HintWindow::TDravik_HintWindow(TComponent* AOwner) : THintWindow(AOwner)
{
    Font()->SetName("宋体");
    Font()->SetCharset(134);
    Font()->SetSize(9);
}

void TDravik_HintWindow::ShowAt(int AScreenX, int AScreenY, const std::string& AText)
{
    if (AText.empty()) {
        HideHint();
        return;
    }
    if (AText == shown_ && IsShown())
        return; // no flicker while the mouse stays on one cell
    // Measured with the screen width as its limit, then moved to the requested point.
    win::RECT r = CalcHintRect(win::GetSystemMetrics(win::SM_CXSCREEN), AText);
    const int dy = AScreenY + GetCursorHeight();
    win::OffsetRect(&r, AScreenX, dy);
    ActivateHint(r, AText);
    shown_ = AText;
}

void TDravik_HintWindow::HideHint()
{
    shown_.clear();
    // A window that never got a handle was never on screen.
    if (HandleAllocated())
        win::SetWindowPos(Handle(), win::HWND_TOPMOST, 0, 0, 0, 0,
                          win::SWP_HIDEWINDOW | win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOMOVE);
}
