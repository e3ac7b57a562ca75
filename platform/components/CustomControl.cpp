/*
 * Lends the window's paint DC to the canvas for the length of one Paint call, with the control's
 * font and colour, and detaches it even when Paint throws.
 */
#include "platform/components/CustomControl.h"

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

TCustomControl::~TCustomControl()
{
    DestroyOwned();
    canvas_.FreeHandle();
}

void TCustomControl::PaintWindow(win::HDC dc)
{
    canvas_.FreeHandle();
    canvas_.Lock();
    canvas_.SetHandle(dc);
    canvas_.Font()->Assign(*Font());
    canvas_.Brush()->SetColor(GetColor());
    try {
        Paint();
    } catch (...) {
        canvas_.SetHandle(0);
        canvas_.Unlock();
        throw;
    }
    canvas_.SetHandle(0);
    canvas_.Unlock();
}
