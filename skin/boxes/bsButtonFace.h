#pragma once
// The face of a skinned button element cut to a bitmap's size, as the page
// control's button-style tabs, its close buttons and the colour grids'
// selection frames draw it.

#include "platform/win/Types.h"

#include <string>

class TbsBitmap;
class TbsSkinData;

// Down face (the active one when the skin has none, the normal one when it
// has neither), hot face or normal face of the button element name, built
// as a 9-part frame at b's size; fontColor takes the matching font colour.
// False, b untouched, when the skin lacks the element or its picture.
bool BuildButtonFace(TbsSkinData* data, const std::string& name, TbsBitmap& b, bool down, bool hot,
                     win::COLORREF& fontColor);
