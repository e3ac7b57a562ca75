#pragma once
// TImageList: pictures of one fixed size (Width x Height, 16 x 16 unless
// set) kept in a row and drawn by index. A bitmap wider than one cell adds
// as many cells as fit whole (a narrower or shorter one adds nothing and
// returns -1). Transparency comes from a mask (white = transparent) or a
// transparent colour; transparent pixels are left out when drawn, or painted
// BkColor when it is not clNone. Changing the size empties the list.

#include "platform/components/Component.h"
#include "platform/components/Graphics.h"
#include "platform/win/Image.h"

#include <functional>
#include <memory>
#include <vector>

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    const char* ClassName() const override { return "TImageList"; }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetWidth(int w) { SetSize(w, height_); }
    void SetHeight(int h) { SetSize(width_, h); }
    void SetSize(int w, int h); // below 1 counts as 1
    int Count() const { return static_cast<int>(cells_.size()); }

    // Index of the first cell added, -1 when nothing fits. mask may be null.
    int Add(TBitmap* image, TBitmap* mask);
    int AddMasked(TBitmap* image, TColor transparent);
    void Delete(int index); // out of range: nothing
    void Clear();

    // Nothing for a bad index or canvas. Disabled images draw greyed.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);

    TColor BkColor = clNone;
    TNotifyEvent OnChange;

private:
    struct Cell {
        win::Image pixels;
        std::vector<bool> transparent;
        bool opaque = true; // no transparent pixel: drawn without reading what lies under it
    };
    int AddCells(TBitmap* image, const std::function<bool(int x, int y, uint32_t p)>& isTransparent);
    void Changed();

    int width_ = 16;
    int height_ = 16;
    std::vector<Cell> cells_;
    // The bitmap a draw composes the cell in, kept for the next draw.
    struct Scratch;
    struct ScratchDeleter {
        void operator()(Scratch* s) const;
    };
    std::unique_ptr<Scratch, ScratchDeleter> scratch_;
};
