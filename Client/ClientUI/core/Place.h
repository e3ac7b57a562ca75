#pragma once
// A control made, named, parented and placed in one step, for the layouts.

#include "platform/components/WinControl.h"

template <class T>
T* Place(TComponent* AOwner, TWinControl* AParent, const char* AName, int ALeft, int ATop, int AWidth, int AHeight)
{
    auto* c = new T(AOwner);
    c->SetName(AName);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    return c;
}
