#pragma once
// A bitmap: a 32-bit DIB section with a canvas over a memory DC.
//
// The pixels are always 32 bits (0xAARRGGBB, rows top-down), whatever the
// pixel format; ScanLine hands out those rows. The format says how the
// bitmap was read and is written: pf24bit saves 24-bit files and treats the
// alpha bytes as meaningless, pf32bit keeps alpha. Resizing keeps the
// overlapping top-left pixels; new pixels are black.
//
// Transparency: with Transparent set, Draw leaves out the pixels of the
// transparent colour, which is the bottom-left pixel (tmAuto) or the colour
// set (tmFixed).

#include "platform/components/Canvas.h"
#include "platform/components/Graphic.h"
#include "platform/win/Image.h"

#include <memory>

enum class TPixelFormat { pfDevice, pf24bit, pf32bit };
enum class TTransparentMode { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    void Assign(const TBitmap& source);
    void Assign(const win::Image& image); // format from the image's alpha

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }
    void SetWidth(int w) override { SetSize(w, height_); }
    void SetHeight(int h) override { SetSize(width_, h); }
    // Negative sizes count as 0; EOutOfMemory beyond the picture size cap.
    void SetSize(int w, int h);

    TPixelFormat GetPixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat f) { format_ = f == TPixelFormat::pfDevice ? TPixelFormat::pf32bit : f; }

    // Row y; EInvalidGraphic "Scan line index out of range" outside 0..Height-1.
    uint32_t* ScanLine(int y);

    TCanvas* Canvas();
    win::HBITMAP Handle() const { return bitmap_; }
    // The pixels as a picture (alpha kept for pf32bit, 0xFF for pf24bit).
    win::Image ToImage() const;

    TColor GetTransparentColor() const;
    void SetTransparentColor(TColor c);
    TTransparentMode TransparentMode = TTransparentMode::tmAuto;

    void Draw(TCanvas* canvas, const win::RECT& r) override;
    // BMP files through the platform's reader and writer.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;

private:
    class BitmapCanvas;
    std::unique_ptr<BitmapCanvas> canvas_;
    win::HBITMAP bitmap_ = 0;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pf24bit;
    TColor transparentColor_ = clDefault;
};
