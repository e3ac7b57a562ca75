#pragma once
// Image lists: a row of equally sized pictures drawn by index. Just what the
// native controls and their callers need: sizes and count (the tab control
// keeps room for one image on every tab), adding from bitmaps (a bitmap wider
// than one image adds several), a colour key, and drawing.

#include "platform/win/controls/Controls.h"

namespace win {

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR32 = 0x0020;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

// 0 for sizes below 1 or above 4096.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the size and removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
// Adds width / cx images cut from the bitmap (read, not kept); the mask is
// ignored. Returns the index of the first, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As Add; pixels of the key colour become transparent when drawn.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key);
BOOL ImageList_Remove(HIMAGELIST list, int index); // -1 removes all
// Draws image index at (x, y): the key colour (AddMasked) is left out unless
// a background colour is set, which then fills those pixels.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

} // namespace win
