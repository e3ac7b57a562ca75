#pragma once
// Window scroll bars (WS_HSCROLL / WS_VSCROLL) as state: the window system
// draws no non-client scroll bars, so a window's bars are a range, page,
// position and visibility kept per window here. The skinned controls read
// them to drive their own bars. SB_CTL forwards to a "SCROLLBAR" control's
// SBM_* messages.
//
// Rules (as the platform has them): the position is clamped to
// nMin .. nMax - max(nPage, 1) + 1 (nMin .. nMax when nPage is 0); a page larger
// than the range is cut to nMax - nMin + 1. SetScrollInfo returns the new
// position.

#include "platform/win/controls/Controls.h"

#include <cstddef>

namespace win {

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
// Whether ShowScrollBar (or the window's WS_HSCROLL / WS_VSCROLL) shows it.
BOOL IsScrollBarShown(HWND hwnd, int bar);

// The same clamping for the scroll bar control.
void NormalizeScrollInfo(SCROLLINFO& s);
// Forgets a window's bars (its controls call this when destroyed).
void ForgetScrollInfo(HWND hwnd);
// How many windows' bars are kept.
size_t KeptScrollInfoCount();

} // namespace win
