// Image lists cut from one picture, the picture a PNG from a skin or the
// program's resources. The input is the list's cell width and height (a byte
// each, 1 to 64), a byte that picks the transparent colour among the
// picture's own, then the PNG's bytes. Whatever the bytes, the PNG decodes
// or is refused without harm, and then:
// - the framework's list (TImageList) adds one cell for each whole cell
//   width of a picture at least one cell high, and draws cell c as the
//   picture's pixels from (c * width, 0), the transparent colour (added with
//   it) in the list's background colour;
// - the window layer's list (ImageList_AddMasked) adds as many;
// - the program's cutter (CutImageCells) cuts a picture a whole number of
//   cells wide or high into those cells, row by row, each the picture's
//   pixels where it lies on the picture and clear past it;
// - the skin's PNG list (TbsPngImageList) draws the PNG at the list's size,
//   enabled and not.
// No cell reads a pixel past the picture (the sanitizers' check).

#include "Client/ClientUI/core/ResDLL.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Graphics.h"
#include "platform/components/ImageList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Png.h"
#include "platform/win/controls/ImageList.h"
#include "skin/data/bsPngImageList.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Broken(const char* what)
{
    std::fprintf(stderr, "image_cells: %s\n", what);
    std::abort();
}

constexpr uint32_t kBack = 0x123456; // the list's background, as RGB

void CheckFrameworkList(const win::Image& picture, int w, int h, uint32_t key)
{
    TImageList list(nullptr);
    list.SetSize(w, h);
    list.BkColor = TColor(((kBack >> 16) & 0xFF) | (kBack & 0xFF00) | ((kBack & 0xFF) << 16));
    TBitmap bmp;
    bmp.Assign(picture);
    const int cells = picture.height >= h ? picture.width / w : 0;
    const int first = list.AddMasked(&bmp, TColor(((key >> 16) & 0xFF) | (key & 0xFF00) | ((key & 0xFF) << 16)));
    if (list.Count() != cells || first != (cells > 0 ? 0 : -1))
        Broken("the framework's list did not add a cell for each whole cell width");
    (void)list.Add(&bmp, &bmp);
    if (list.Count() != 2 * cells)
        Broken("the framework's list did not add as many cells again with a mask");
    TBitmap canvas;
    canvas.SetSize(w, h);
    for (int c = 0; c < cells; ++c) {
        list.Draw(canvas.Canvas(), 0, 0, c, true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t p = picture.At(c * w + x, y) & 0xFFFFFF;
                if ((canvas.ScanLine(y)[x] & 0xFFFFFF) != (p == key ? kBack : p))
                    Broken("a cell of the framework's list is not its part of the picture");
            }
        list.Draw(canvas.Canvas(), 0, 0, cells + c, false);
    }
}

void CheckWindowList(const win::Image& picture, int w, int h, uint32_t key)
{
    const win::HIMAGELIST list = win::ImageList_Create(w, h, 0, 0, 0);
    std::vector<uint32_t> pixels = picture.pixels;
    uint32_t* bits = nullptr;
    const win::HBITMAP bmp = win::CreateDIBSection32(picture.width, picture.height, pixels, &bits);
    if (!list || !bmp)
        Broken("no list or bitmap for a picture of a sane size");
    const int cells = picture.height >= h ? picture.width / w : 0;
    (void)win::ImageList_AddMasked(list, bmp, key);
    if (win::ImageList_GetImageCount(list) != cells)
        Broken("the window layer's list did not add a cell for each whole cell width");
    win::ImageList_Destroy(list);
    win::DeleteObject(bmp);
}

void CheckCutter(const win::Image& picture, int w, int h)
{
    const bool byWidth = picture.width > w && picture.width % w == 0;
    const bool byHeight = picture.height > h && picture.height % h == 0;
    const int columns = byWidth ? picture.width / w : 1, rows = byHeight ? picture.height / h : 1;
    const auto cells = CutImageCells(picture, w, h);
    if (cells.size() != (byWidth || byHeight ? size_t(columns) * size_t(rows) : 0u))
        Broken("the cutter cut another number of cells");
    for (size_t i = 0; i < cells.size(); ++i) {
        const win::Image& cell = cells[i].image;
        if (cell.width != w || cell.height != h)
            Broken("a cut cell is not of the list's size");
        const int left = int(i) % columns * w, top = int(i) / columns * h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool on = left + x < picture.width && top + y < picture.height;
                if (cell.At(x, y) != (on ? picture.At(left + x, top + y) : 0u))
                    Broken("a cut cell is not its part of the picture");
            }
    }
}

void CheckSkinList(std::string_view png, int w, int h)
{
    TbsPngImageList list;
    list.SetPngWidth(w);
    list.SetPngHeight(h);
    TbsPngImage picture;
    (void)picture.LoadFromData(png);
    list.PngImages.Add().SetPngImage(picture);
    TBitmap canvas;
    canvas.SetSize(w + 2, h + 2);
    list.DoDraw(0, canvas.Canvas()->GetHandle(), 1, 1, 0, true);
    list.DoDraw(0, canvas.Canvas()->GetHandle(), 1, 1, 0, false);
    if (list.GetCount() != 1 || list.PngImages.Count() != 1)
        Broken("the skin's list does not hold one picture a PNG");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int w = data[0] % 64 + 1, h = data[1] % 64 + 1;
    const std::string_view png(reinterpret_cast<const char*>(data) + 3, size - 3);
    const auto decoded = win::DecodePng(png);
    CheckSkinList(png, w, h);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0 || decoded->pixels.size() > (1u << 16))
        return 0; // a bigger picture than a list's strip takes only time
    const win::Image& picture = *decoded;
    const uint32_t key = picture.pixels[data[2] % picture.pixels.size()] & 0xFFFFFF;
    CheckFrameworkList(picture, w, h, key);
    CheckWindowList(picture, w, h, key);
    CheckCutter(picture, w, h);
    return 0;
}
