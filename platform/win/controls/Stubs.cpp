/*
 * Both window procedures pass every message straight to DefWindowProc and keep no state.
 */
#include "platform/win/controls/ControlsInternal.h"
namespace win::controls {
LRESULT ListViewProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
LRESULT HeaderProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
}
