#pragma once
// The plain hint window the room's lists share: shown below the mouse cursor
// with a cell's text, in the 9-point Song face of the room.

#include "platform/components/HintWindow.h"

#include <string>

class TDravik_HintWindow : public THintWindow {
public:
    explicit TDravik_HintWindow(TComponent* AOwner);
    const char* ClassName() const override { return "TDravik_HintWindow"; }
    // Shows AText below the cursor at the screen point (X, Y); empty text hides.
    void ShowAt(int AScreenX, int AScreenY, const std::string& AText);
    void HideHint();

private:
    std::string shown_;
};
