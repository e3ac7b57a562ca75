/*
 * Keeps image lists in one process-wide map from a handle to a size, a background colour and a row
 * of bitmaps. Calls on an existing list look the handle up first and return a failure or empty
 * value when it is unknown. Both ways of adding go through AddFrom, which copies pixels into new
 * bitmaps of exactly one image each. The list owns those bitmaps and deletes them on removal,
 * resizing or destruction. Drawing chooses between a plain and a colour-keyed copy for each image.
 */
#include "platform/win/controls/ImageList.h"

#include "platform/win/Gdi.h"

#include <map>
#include <optional>
#include <vector>

namespace win {
namespace {

struct Image {
    HBITMAP bmp = 0;
    // Empty for images added without a key, which are drawn opaque. It is kept per image, so one
    // list can mix both kinds.
    std::optional<COLORREF> key;
};

struct List {
    int cx = 0;
    int cy = 0;
    COLORREF bk = CLR_NONE;
    std::vector<Image> images;
};

std::map<HIMAGELIST, List>& Lists()
{
    static auto& lists = *new std::map<HIMAGELIST, List>; // outlives static destructors
    return lists;
}

List* Find(HIMAGELIST h)
{
    auto it = Lists().find(h);
    return it == Lists().end() ? nullptr : &it->second;
}

void Clear(List& l)
{
    for (Image& im : l.images) DeleteObject(im.bmp);
    l.images.clear();
}

int AddFrom(HIMAGELIST h, HBITMAP src, std::optional<COLORREF> key)
{
    List* l = Find(h);
    DibPixels px = GetBitmapPixels(src);
    if (!l || !px.bits || px.height < l->cy) return -1;
    // Whole images only: a bitmap 70 wide with cx 16 gives 4, and the last 6 columns are ignored.
    int n = px.width / l->cx;
    if (n <= 0) return -1;
    int first = static_cast<int>(l->images.size());
    for (int k = 0; k < n; ++k) {
        uint32_t* bits = nullptr;
        HBITMAP bmp = CreateDIBSection32(l->cx, l->cy, &bits);
        // Images added before the failure stay, and the first index is still returned if there is
        // one.
        if (!bmp || !bits) return first < static_cast<int>(l->images.size()) ? first : -1;
        // stride is in bytes, hence the division by 4 for 32-bit pixels. Image k starts k * cx
        // pixels into the row.
        for (int y = 0; y < l->cy; ++y)
            for (int x = 0; x < l->cx; ++x)
                bits[y * l->cx + x] = px.bits[y * (px.stride / 4) + k * l->cx + x];
        l->images.push_back(Image{bmp, key});
    }
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int)
{
    if (cx < 1 || cy < 1 || cx > 4096 || cy > 4096) return 0;
    // Handles are counted up and not reused, so one that was destroyed is no longer found.
    static HIMAGELIST next = 0x1000;
    HIMAGELIST h = next++;
    Lists()[h] = List{cx, cy, CLR_NONE, {}};
    return h;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    List* l = Find(list);
    if (!l) return FALSE;
    Clear(*l);
    Lists().erase(list);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    List* l = Find(list);
    return l ? static_cast<int>(l->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    List* l = Find(list);
    if (!l) return FALSE;
    if (cx) *cx = l->cx;
    if (cy) *cy = l->cy;
    return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy)
{
    List* l = Find(list);
    if (!l || cx < 1 || cy < 1 || cx > 4096 || cy > 4096) return FALSE;
    // The old bitmaps have the old size, so they cannot stay.
    Clear(*l);
    l->cx = cx;
    l->cy = cy;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP) { return AddFrom(list, image, std::nullopt); }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key) { return AddFrom(list, image, key); }

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    List* l = Find(list);
    if (!l) return FALSE;
    if (index == -1) {
        Clear(*l);
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    DeleteObject(l->images[static_cast<size_t>(index)].bmp);
    // Later images move down by one index.
    l->images.erase(l->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT)
{
    List* l = Find(list);
    if (!l || index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
    const Image& im = l->images[static_cast<size_t>(index)];
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, im.bmp);
    BOOL ok;
    if (im.key && l->bk == CLR_NONE) {
        ok = TransparentBlt(dc, x, y, l->cx, l->cy, mem, 0, 0, l->cx, l->cy, *im.key);
    } else if (im.key) {
        // Filled first, so the background shows where key pixels are left out.
        RECT r{x, y, x + l->cx, y + l->cy};
        HBRUSH br = CreateSolidBrush(l->bk);
        FillRect(dc, &r, br);
        DeleteObject(br);
        ok = TransparentBlt(dc, x, y, l->cx, l->cy, mem, 0, 0, l->cx, l->cy, *im.key);
    } else {
        ok = BitBlt(dc, x, y, l->cx, l->cy, mem, 0, 0, SRCCOPY);
    }
    // The bitmap belongs to the list and must be out of the DC before that is deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour)
{
    List* l = Find(list);
    if (!l) return CLR_NONE;
    COLORREF old = l->bk;
    l->bk = colour;
    return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list)
{
    List* l = Find(list);
    return l ? l->bk : CLR_NONE;
}

} // namespace win
