#pragma once
// The skinned frames of the two sign-in windows. The frame's header and the
// skinned controls' headers cannot meet in one source file yet (both define
// BSM_PARENTBACKGROUNDCHANGED), so the frames are made in WbRegistLayout.cpp,
// which includes no skinned control.

#include <functional>
#include <string>

class TCustomForm;
class TbsSkinForm;

using TSkinObjectEvent = std::function<void(const std::string& IDName, bool& ObjectVisible)>;

// The component "SKF" of AForm, drawn with the data module's first skin.
TbsSkinForm* NewSkinFrame(TCustomForm* AForm);
// The login window's frame: system menu and minimise only, no icon, and the
// handler that shows the skin's custom objects.
void SetLoginFrame(TbsSkinForm* ASKF, TSkinObjectEvent AOnActivateCustomObject);
