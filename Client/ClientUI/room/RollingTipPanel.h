#pragma once
// The room's scrolling tip line: a skinned panel with an HTML view showing a
// marquee page (2 pixels every 90 ms, wrapping). The room replaces the whole
// body when the engine sends a new tip. The page has no context menu and
// swallows the letter keys (codes 65 to 126), as the tip is no text field.

#include "skin/controls/bsSkinPanel.h"

#include <string>

class THtmlView;

class TRollingTipPanel : public TbsSkinPanel {
public:
    explicit TRollingTipPanel(TComponent* owner);
    const char* ClassName() const override { return "TRollingTipPanel"; }

    // The marquee page written into the view at creation.
    static const char* const kTipPage;

    THtmlView* wb = nullptr;
    void SetTipHtml(const std::string& AHtml);
};
