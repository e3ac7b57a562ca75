#pragma once
// TbsEffectBmp: a plain 24-bit picture for the transitions between two faces
// of a control (the morphs, at a fraction Kf from 0 to 1) and for the image
// effects of inactive frames (brightness, darkness, grey, noise, blur,
// negative) and the quarter turns of vertical tabs.
//
// Rows are top-down, pixels 3 bytes B, G, R, a row 3 * Width rounded up to a
// multiple of 4. Arithmetic follows the skins' look exactly: values are
// computed in extended precision and rounded to nearest with ties to even,
// then clamped to 0..255; the gradient weights grow by repeated addition of
// their step, which decides the ties.
//
// Sizes below 0 count as 0; an empty picture ignores every operation. Every
// Kf is taken in 0..1 (a value that is not a number counts as 0). Pictures
// narrower than two pixels have no room for a gradient or a slide: those
// transitions cross-fade instead.

#include "platform/win/Types.h"

#include <cstdint>
#include <vector>

class TbsEffectBmp {
public:
    TbsEffectBmp(int width, int height);
    // A copy of a bitmap of the drawing layer (its alpha is dropped).
    static TbsEffectBmp CreateFromHandle(win::HBITMAP bitmap);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int RowSize() const { return rowSize_; }
    // Bytes of pixel data: RowSize * Height.
    int Size() const { return rowSize_ * height_; }
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }

    // 0x00RRGGBB of pixel (x, y); the coordinates must lie inside.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t rgb);

    // The whole picture at (x, y), 1:1.
    void Draw(win::HDC dc, int x, int y) const;

    // Transitions towards ToBmp; nothing when the sizes differ.
    void Morph(const TbsEffectBmp& toBmp, double kf);
    void MorphGrad(const TbsEffectBmp& toBmp, double kf);
    void MorphHGrad(const TbsEffectBmp& toBmp, double kf);
    void MorphVGrad(const TbsEffectBmp& toBmp, double kf);
    void MorphLeftGrad(const TbsEffectBmp& toBmp, double kf);
    void MorphRightGrad(const TbsEffectBmp& toBmp, double kf);
    void MorphPush(const TbsEffectBmp& toBmp, double kf);
    void MorphLeftSlide(const TbsEffectBmp& toBmp, double kf);
    void MorphRightSlide(const TbsEffectBmp& toBmp, double kf);

    void ChangeBrightness(double kf);
    void ChangeDarkness(double kf);
    void GrayScale();
    void Invert();
    // One draw d in -(Amount div 2) .. Amount - 1 - Amount div 2 per pixel,
    // added to R, G and B alike. Nothing for Amount <= 0.
    void AddNoise(int amount);
    // Mean of the four diagonal neighbours at distance Amount, in place.
    void SplitBlur(int amount);

    // Dest must be Height x Width (rotations) or of the same size (flip);
    // otherwise nothing is written.
    void RotateLeft(TbsEffectBmp& dest) const;
    void RotateRight(TbsEffectBmp& dest) const;
    void FlipVertical(TbsEffectBmp& dest) const;

private:
    uint8_t* At(int x, int y) { return bits_.data() + static_cast<size_t>(y) * rowSize_ + 3 * static_cast<size_t>(x); }
    const uint8_t* At(int x, int y) const
    {
        return bits_.data() + static_cast<size_t>(y) * rowSize_ + 3 * static_cast<size_t>(x);
    }
    bool SameSize(const TbsEffectBmp& other) const;
    // The narrow-picture fallback of the gradients and slides.
    bool TooNarrow(const TbsEffectBmp& toBmp, double kf);
    void BlendColumn(const TbsEffectBmp& toBmp, int x, long double o);
    void BlendRow(const TbsEffectBmp& toBmp, int y, long double o);

    int width_ = 0;
    int height_ = 0;
    int rowSize_ = 0;
    std::vector<uint8_t> bits_;
};

// The pseudo-random generator of AddNoise, seeded again (tests).
void SetEffectNoiseSeed(uint32_t seed);
