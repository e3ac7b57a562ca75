#pragma once
// TbsBitmap: the skin library's 32-bit working picture with per-pixel alpha,
// a top-down DIB section with its own memory DC, drawn in one of three modes
// (alpha blended, colour-keyed transparent, opaque); and the pixel row
// routines every operation on it goes through.
//
// Pixels are TbsColor 0xAARRGGBB (bytes B, G, R, A in memory), rows of Width
// pixels without padding. The transparent key is 0x007F007F; tests against
// it compare the low 24 bits.
//
// The blend has two variants, chosen once at start: a vector one (the
// processor's SIMD units) and a plain one. They differ in rounding, and the
// skins were drawn with whichever the machine had, so both are kept exactly:
//   a = 0: destination unchanged; a = 255: destination := source;
//   plain:  R, G, B := (S * a + D * (255 - a)) >> 8, A := 255;
//   vector: B, G, R, A := (S * a + D * (256 - a)) >> 8 with S's A being a.
// Colours are straight, not premultiplied.
//
// Drawing onto a DC that belongs to another TbsBitmap is recognised through a
// registry of the bitmaps owning a DC and done pixel-wise: only that DC's
// window origin is applied (not its viewport origin nor its clip).

#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TCanvas;

using TbsColor = uint32_t;
using TArrayOfseColor = std::vector<TbsColor>;

inline constexpr TbsColor kbsTransparentKey = 0x007F007F;

// The row routines; unit start fills the table.
struct TbsRowRoutines {
    void (*BlendRow)(const TbsColor* src, TbsColor* dst, int count);
    void (*CopyRowTransparent)(const TbsColor* src, TbsColor* dst, int count);
    void (*CopyRow)(const TbsColor* src, TbsColor* dst, int count);
    void (*FillRow)(TbsColor* dst, int count, TbsColor color);
    // Columns x1..x2 and rows y1..y2, inclusive, of a width-wide pixel array.
    void (*FillBitsRect)(TbsColor* bits, int width, TbsColor color, int x1, int y1, int x2, int y2);
    void (*SetAlphaRow)(TbsColor* dst, int count, uint8_t alpha);
};

enum class TbsBlendVariant { Plain, Simd };

const TbsRowRoutines& RowRoutines();
// Whether the processor offers the vector blend (decided once).
bool UseMMX();
// The variant in use; tests switch it and switch it back.
TbsBlendVariant CurrentBlendVariant();
void SelectBlendVariant(TbsBlendVariant variant);
// Both variants, for tests and benchmarks that compare them.
void BlendRowPlain(const TbsColor* src, TbsColor* dst, int count);
void BlendRowSimd(const TbsColor* src, TbsColor* dst, int count);

// The drawing layer always has the blend and colour-key blits.
bool IsMsimg32Loaded();
using TAlphaBlendFunc = win::BOOL (*)(win::HDC, int, int, int, int, win::HDC, int, int, int, int,
                                      win::BLENDFUNCTION);
extern const TAlphaBlendFunc AlphaBlendFunc;

// SetSize failures carry exactly one of the texts
// "Can't allocate the DIB handle", "Can't create compatible DC",
// "Can't bslect an object into DC".
class EbsBitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TbsBitmap {
public:
    TbsBitmap();
    virtual ~TbsBitmap();
    TbsBitmap(const TbsBitmap&) = delete;
    TbsBitmap& operator=(const TbsBitmap&) = delete;

    std::string Name;
    // Draw with per-pixel alpha; wins over Transparent.
    bool AlphaBlend = false;
    // Draw with the transparent key.
    bool Transparent = false;

    TbsColor* Bits() const { return bits_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    win::HBITMAP Handle() const { return handle_; }
    win::HDC DC() const { return dc_; }

    // Sizes are taken as absolute values; nothing when either is 0 or both
    // are the current ones. New pixels are zero. On failure the bitmap is
    // left empty (no pixels, sizes 0) and EbsBitmapError is thrown.
    void SetSize(int newWidth, int newHeight);
    // As a new bitmap given SetSize: every pixel zero, a DC of its own with
    // nothing drawn through it yet, a canvas not used yet, no Name and
    // neither mode. Its pixels' memory stays when the size does, so a look
    // built again and again at one size allocates nothing.
    void Renew(int newWidth, int newHeight);
    bool Empty() const { return handle_ == 0; }

    // Size, pixels, Name and both flags; nothing more when the source is empty.
    void Assign(const TbsBitmap& source);
    // From a bitmap of the drawing layer. withAlpha: its alpha bytes are
    // real (a 32-bit picture), kept as they are, then CheckAlphaBlend;
    // otherwise every alpha becomes 255.
    void AssignBitmap(win::HBITMAP source, bool withAlpha);

    TbsColor* GetScanLine(int y) const;
    TbsColor* GetPixelPtr(int x, int y) const;

    void SetAlpha(uint8_t alpha);
    void ClampColorToAlpha();
    void CheckAlphaBlend();
    // Pixels within 5 of the colour in each of R, G and B become the key.
    void SetTransparentColor(TbsColor color);
    void FillRect(const win::RECT& rect, TbsColor color);

    void DrawToDC(win::HDC dc, int x, int y) const;
    void DrawRectToDC(win::HDC dc, int x, int y, const win::RECT& srcRect) const;
    void DrawToBitmap(TbsBitmap& dest, int x, int y) const;
    void DrawRectToBitmap(TbsBitmap& dest, int x, int y, const win::RECT& srcRect) const;

    // A canvas over the bitmap's own DC, made on first use and kept; it
    // follows the DC across SetSize. Drawing on it does nothing while the
    // bitmap is empty.
    TCanvas* GetCanvas();
    // The whole bitmap at (x, y) on the canvas's DC in the bitmap's mode.
    void Draw(TCanvas* canvas, int x, int y) const;

private:
    class Canvas;
    void Release();
    // handle_ selected into a DC made for it; on failure the bitmap is
    // left empty and EbsBitmapError is thrown.
    void SelectIntoNewDC();

    std::unique_ptr<Canvas> canvas_;

    TbsColor* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    win::HBITMAP handle_ = 0;
    win::HDC dc_ = 0;
    win::HGDIOBJ oldBitmap_ = 0;
    bool registered_ = false;
};

// Stack blur of R, G and B with triangle weights (radius + 1 - |d|), edges
// repeated, truncating; every alpha becomes 255. Nothing for radius <= 0.
void BlurBitmap(TbsBitmap& bitmap, int radius);
// Alpha of each pixel := (R + G + B) div 3 of the mask pixel at the same
// place; a mask smaller than the bitmap repeats its last column and row.
void AlphaFromMask(TbsBitmap& bitmap, const TbsBitmap& mask);
void AlphaFromMaskPremultiplied(TbsBitmap& bitmap, const TbsBitmap& mask);
// R, G, B := round(channel * A / 255).
void PremultiplyAlpha(TbsBitmap& bitmap);
// 0x00BBGGRR -> 0xFFRRGGBB.
TbsColor ColorToBsColor(win::COLORREF color);
