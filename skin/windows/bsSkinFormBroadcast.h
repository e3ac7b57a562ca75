#pragma once
// The skin-change walk over a form's control tree: before a skin loads,
// every skinned control bound to it forgets its element; after the load,
// every control bound to it re-reads the skin through its own re-apply
// entry. A windowed control's children are walked after the control;
// controls bound to another skin data object are left alone.

#include "platform/components/Control.h"
#include "platform/win/Types.h"
#include "skin/data/bsSkinData.h"

// skinData nullptr: every skin.
void BroadcastBeforeChangeSkinData(TbsSkinData* skinData, TControl* control);
void BroadcastChangeSkinData(TbsSkinData* skinData, TControl* control);
// The same for the skin data object announced by a skin message's wParam
// (0: every skin).
void BroadcastChangeSkinDataByParam(win::WPARAM param, TControl* control);
// The re-apply entry of one control, when it is bound to skinData (or any
// skin with nullptr); false when the control has none or is bound elsewhere.
bool ChangeControlSkinData(TbsSkinData* skinData, TControl* control);
