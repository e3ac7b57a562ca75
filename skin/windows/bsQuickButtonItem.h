#pragma once
// One small image button drawn at the left of a skinned form's caption.
// ItemRect (frame coordinates) is rewritten each time the caption draws the
// buttons; Active is the hover flag, Down the pressed state.

#include "platform/components/Object.h"
#include "platform/win/Types.h"

#include <string>

class TbsSkinPopupMenu;

class TbsQuickButtonItem {
public:
    int ImageIndex = -1;
    std::string Hint;
    bool Enabled = true;
    bool Visible = true;
    TNotifyEvent OnClick;
    // Opens below the button on a press; the button stays down until it closes.
    TbsSkinPopupMenu* PopupMenu = nullptr;

    win::RECT ItemRect{};
    bool Active = false;
    bool Down = false;

    // Copies what the designer sets (not the handler nor the state).
    void Assign(const TbsQuickButtonItem& source)
    {
        ImageIndex = source.ImageIndex;
        Hint = source.Hint;
        Enabled = source.Enabled;
        Visible = source.Visible;
    }
};
