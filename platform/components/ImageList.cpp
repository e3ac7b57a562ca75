/*
 * Cuts bitmaps into cells of one size and draws them by index. Add and AddMasked differ just in
 * the test for transparency they hand to AddCells, which stores the pixels together with a flag
 * for each. Draw composes a cell in a scratch bitmap and copies the result to the canvas in one
 * go. Changes to the cells are reported through OnChange.
 */
#include "platform/components/ImageList.h"

#include "platform/components/Bitmap.h"
#include "platform/win/Gdi.h"

#include <algorithm>

using namespace win;

struct TImageList::Scratch {
    HBITMAP bmp = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    uint32_t* bits = nullptr;
    int w = 0, h = 0;
    ~Scratch()
    {
        if (dc) {
            // A bitmap still selected into a DC cannot be deleted, so the former object goes back
            // in before both are freed.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bmp) DeleteObject(bmp);
    }
};

// Defined here because the header knows Scratch by name alone, and delete needs the complete type.
void TImageList::ScratchDeleter::operator()(Scratch* s) const { delete s; }

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::Changed()
{
    if (OnChange) OnChange(this);
}

void TImageList::SetSize(int w, int h)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    // Stored cells have the old size, so none can stay. OnChange comes from Clear, hence just when
    // there were cells.
    Clear();
}

// Takes cells from left to right out of the top height_ rows: an image 40 wide with cells of 16
// gives 40 / 16 = 2 cells and its last 8 columns are dropped. isTransparent gets the position in
// the image, not in the cell, so a mask laid out like the image fits. OnChange fires once, after
// the last cell.
int TImageList::AddCells(TBitmap* image, const std::function<bool(int, int, uint32_t)>& isTransparent)
{
    if (!image || image->GetWidth() < width_ || image->GetHeight() < height_) return -1;
    const int first = Count();
    for (int c = 0; c < image->GetWidth() / width_; ++c) {
        Cell cell;
        cell.pixels = Image(width_, height_);
        cell.transparent.assign(static_cast<size_t>(width_) * height_, false);
        for (int y = 0; y < height_; ++y) {
            const uint32_t* row = image->ScanLine(y);
            for (int x = 0; x < width_; ++x) {
                const uint32_t p = row[c * width_ + x];
                cell.pixels.At(x, y) = p;
                const bool clear = isTransparent(c * width_ + x, y, p);
                cell.transparent[static_cast<size_t>(y) * width_ + x] = clear;
                cell.opaque = cell.opaque && !clear;
            }
        }
        cells_.push_back(std::move(cell));
    }
    Changed();
    return first;
}

int TImageList::Add(TBitmap* image, TBitmap* mask)
{
    return AddCells(image, [mask](int x, int y, uint32_t) {
        // Pixels the mask does not reach stay opaque; within it any colour but black counts as
        // transparent.
        if (!mask || x >= mask->GetWidth() || y >= mask->GetHeight()) return false;
        return (mask->ScanLine(y)[x] & 0xFFFFFF) != 0;
    });
}

int TImageList::AddMasked(TBitmap* image, TColor transparent)
{
    const COLORREF key = ColorToRGB(transparent);
    // COLORREF has red in the low byte, the pixels have it in bits 16 to 23. Red, 0x0000FF as
    // COLORREF, becomes 0xFF0000 here.
    const uint32_t rgb = (GetRValue(key) << 16) | (GetGValue(key) << 8) | GetBValue(key);
    return AddCells(image, [rgb](int, int, uint32_t p) { return (p & 0xFFFFFF) == rgb; });
}

void TImageList::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    cells_.erase(cells_.begin() + index);
    Changed();
}

void TImageList::Clear()
{
    if (cells_.empty()) return;
    cells_.clear();
    Changed();
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled)
{
    if (!canvas || index < 0 || index >= Count()) return;
    HDC dc = canvas->GetHandle();
    if (!dc) return;
    const Cell& cell = cells_[static_cast<size_t>(index)];
    // Built at the first draw and again after a change of the cell size; otherwise the last one is
    // reused.
    if (!scratch_ || scratch_->w != width_ || scratch_->h != height_) {
        scratch_.reset(new Scratch);
        scratch_->bmp = CreateDIBSection32(width_, height_, &scratch_->bits);
        scratch_->dc = CreateCompatibleDC(0);
        scratch_->old = SelectObject(scratch_->dc, scratch_->bmp);
        scratch_->w = width_;
        scratch_->h = height_;
    }
    uint32_t* bits = scratch_->bits;
    const HDC mem = scratch_->dc;
    if (cell.opaque && enabled) {
        // Every pixel is the picture's (of the cell's size): copied, nothing read back.
        std::copy(cell.pixels.pixels.begin(), cell.pixels.pixels.end(), bits);
    } else {
        // What lies under the cell now, so transparent pixels keep it.
        BitBlt(mem, 0, 0, width_, height_, dc, x, y, SRCCOPY);
        const bool fill = BkColor != clNone;
        const COLORREF bk = ColorToRGB(BkColor);
        const uint32_t bkPixel = (GetRValue(bk) << 16) | (GetGValue(bk) << 8) | GetBValue(bk);
        for (int j = 0; j < height_; ++j)
            for (int i = 0; i < width_; ++i) {
                uint32_t& d = bits[static_cast<size_t>(j) * width_ + i];
                if (cell.transparent[static_cast<size_t>(j) * width_ + i]) {
                    if (fill) d = bkPixel;
                    continue;
                }
                uint32_t p = cell.pixels.At(i, j);
                if (!enabled) {
                    // Grey of the same brightness, lightened toward the face colour.
                    const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                    // The weights add up to 100, so the result stays within 0 to 255. Pure red
                    // gives 7650 / 100 = 76, then (76 + 384) / 3 = 153 for all three channels.
                    const uint32_t l = (r * 30 + g * 59 + b * 11) / 100;
                    const uint32_t v = (l + 2 * 0xC0) / 3;
                    p = (p & 0xFF000000u) | (v << 16) | (v << 8) | v;
                }
                d = p;
            }
    }
    // The whole cell goes back, its transparent pixels holding the background read above or
    // BkColor.
    BitBlt(dc, x, y, width_, height_, mem, 0, 0, SRCCOPY);
}
