#pragma once
// TbsPngImage: a PNG picture with alpha, kept with the facts of its file
// (colour type, palette, transparent colour) because the image lists branch
// on them. Its stored form is the complete PNG file.
//
// Transparency modes: 0 none; 1 one transparent colour (a tRNS colour of a
// grey or RGB picture, or a palette whose entries are opaque but one fully
// transparent); 2 partial (an alpha channel, or any other palette tRNS).

#include "skin/data/bsBitmap.h"
#include "platform/win/Image.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct TbsPictureRef;

class TbsPngImage {
public:
    enum : int { COLOR_GRAYSCALE = 0, COLOR_RGB = 2, COLOR_PALETTE = 3, COLOR_GRAYSCALEALPHA = 4, COLOR_RGBALPHA = 6 };
    enum : int { ptmNone = 0, ptmBit = 1, ptmPartial = 2 };

    bool Empty() const { return image_.width <= 0 || image_.height <= 0; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }

    // The complete PNG file. A damaged file leaves the picture empty and
    // answers false.
    bool LoadFromData(std::string_view bytes);
    std::string SaveToData() const;

    void Assign(const TbsPngImage& source)
    {
        image_ = source.image_;
        drawn_ = source.drawn_;
        stamp_ = source.stamp_;
    }
    // A 24-bit RGB picture of a bitmap.
    void AssignBitmap(const TbsPictureRef& bitmap);
    // Takes a decoded picture as it stands (tests, generators).
    void AssignImage(const win::Image& image)
    {
        image_ = image;
        Touched();
    }
    const win::Image& Image() const { return image_; }

    int ColorType() const { return image_.pngColorType < 0 ? COLOR_RGB : image_.pngColorType; }
    int TransparencyMode() const;
    // 0x00RRGGBB; meaningful in mode 1.
    uint32_t TransparentColor() const;
    // Grey becomes grey with alpha, RGB becomes RGB with alpha, every alpha
    // 255 (pixels of a tRNS colour keep their alpha 0 only in the file
    // forms that carry it: here they become opaque).
    void AddAlphaChannel();
    bool HasAlphaChannel() const { return ColorType() == COLOR_GRAYSCALEALPHA || ColorType() == COLOR_RGBALPHA; }

    // 0x00RRGGBB and the alpha byte of a pixel inside the picture.
    uint32_t Pixel(int x, int y) const { return image_.At(x, y) & 0x00FFFFFFu; }
    void SetPixel(int x, int y, uint32_t rgb)
    {
        image_.At(x, y) = (image_.At(x, y) & 0xFF000000u) | (rgb & 0xFFFFFFu);
        Touched();
    }
    uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(image_.At(x, y) >> 24); }
    void SetAlpha(int x, int y, uint8_t a)
    {
        image_.At(x, y) = (image_.At(x, y) & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24);
        Touched();
    }

    // Source-over with its straight alpha into r of the DC, stretched to r.
    void Draw(win::HDC dc, const win::RECT& r) const;

    // Changes with every change of the picture, and only then (copies share
    // it): pictures made from this one can be kept until it changes.
    uint64_t Stamp() const { return stamp_; }

private:
    win::Image image_;
    // The premultiplied picture Draw blends from, made on the first draw
    // after a change: list items are drawn on every paint.
    mutable std::shared_ptr<const TbsBitmap> drawn_;
    uint64_t stamp_ = NewStamp();

    static uint64_t NewStamp();
    void Touched()
    {
        drawn_.reset();
        stamp_ = NewStamp();
    }
};
