/*
 * Draws a windowless control: WM_PAINT brings a device context in WParam, which the locked canvas
 * borrows for one Paint call, while other messages go on to TControl.
 */
#include "platform/components/GraphicControl.h"

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl()
{
    DestroyOwned();
    canvas_.FreeHandle();
}

void TGraphicControl::Dispatch(TMessage& m)
{
    if (m.Msg == win::WM_PAINT && m.WParam) {
        canvas_.FreeHandle();
        canvas_.Lock();
        canvas_.SetHandle(static_cast<win::HDC>(m.WParam));
        canvas_.Font()->Assign(*Font());
        try {
            Paint();
        } catch (...) {
            // The DC is borrowed, so it is let go before a throwing Paint leaves.
            canvas_.SetHandle(0);
            canvas_.Unlock();
            throw;
        }
        canvas_.SetHandle(0);
        canvas_.Unlock();
        return;
    }
    TControl::Dispatch(m);
}
