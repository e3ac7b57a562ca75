#pragma once
// A button element's picture cut to any size as a nine-part frame: the edit's
// push button and the up-down's buttons drawn from "editbutton" or
// "resizebutton".

#include "platform/win/Types.h"

class TbsBitmap;
class TbsSkinData;
class TbsSkinPicture;
class TbsDataSkinButtonControl;

struct TbsButtonElement {
    const TbsDataSkinButtonControl* data = nullptr;
    const TbsSkinPicture* picture = nullptr;
    explicit operator bool() const { return data && picture; }
};

// The first of the names that the skin holds as a button element with a
// picture; empty when none does.
TbsButtonElement FindButtonElement(TbsSkinData* skin, const char* name, const char* fallback = nullptr);

// The face for the state (normal, hot, pressed and hot) built at w x h into dest.
void BuildButtonFace(TbsBitmap& dest, const TbsButtonElement& e, bool hot, bool pressed, int w, int h);
// The face cut from src (one of the element's rectangles) built at w x h into dest.
void BuildButtonFaceFrom(TbsBitmap& dest, const TbsButtonElement& e, const win::RECT& src, int w, int h);
