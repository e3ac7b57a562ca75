#pragma once
// Cutting skin pictures to a control's size. A picture element is resized
// as a 3-part strip (two fixed ends, a middle tiled or stretched) or as a
// 9-part frame (four corners, four sides, a client area) whose geometry is
// four corner points and a client rectangle, all relative to the element's
// rectangle (SkinRect) in its picture. The same geometry applied to a
// black-and-white mask gives a window region; a picture plus a grey mask
// gives a layered-window picture.
//
// Tiling: a source part of length P fills a span from S to E with copies at
// S, S + P, ...; the copy passing E is cut on both sides. Stretching copies
// the part over the whole span (nearest pixel). A tiled part of length 0 (or
// less) draws nothing: there is nothing to repeat.
//
// Destinations are TbsBitmaps sized by the builder: a new size starts from
// zero pixels; the size they already have keeps its pixels underneath.

#include "skin/data/bsBitmap.h"
#include "platform/win/Gdi.h"
#include "platform/win/Types.h"

#include <cstdint>
#include <vector>

// The element's client stretch type; the enumeration itself belongs to the
// skin ini codecs (stFull 0, stHorz 1, stVert 2).
enum TbsStretchType : uint8_t;
inline constexpr TbsStretchType kbsStretchFull = static_cast<TbsStretchType>(0);
inline constexpr TbsStretchType kbsStretchHorz = static_cast<TbsStretchType>(1);
inline constexpr TbsStretchType kbsStretchVert = static_cast<TbsStretchType>(2);

// A picture the builders read: a DC with the picture selected, its size and,
// when the layer offers them, its pixels. TbsBitmaps convert to it; bitmaps
// of the drawing layer are lent through TbsBitmapDC.
struct TbsPictureRef {
    win::HDC dc = 0;
    int width = 0;
    int height = 0;
    const uint32_t* bits = nullptr; // rows top-down
    int stride = 0;                 // pixels per row
    TbsPictureRef() = default;
    TbsPictureRef(const TbsBitmap& bitmap); // NOLINT: a TbsBitmap is a picture
    bool Empty() const { return width <= 0 || height <= 0 || !dc; }
    // 0x00RRGGBB-coded pixel value (alpha kept) at (x, y) inside the picture.
    uint32_t Pixel(int x, int y) const;
};

// Selects a bitmap of the drawing layer into a DC of its own for reading.
class TbsBitmapDC {
public:
    explicit TbsBitmapDC(win::HBITMAP bitmap);
    ~TbsBitmapDC();
    TbsBitmapDC(const TbsBitmapDC&) = delete;
    TbsBitmapDC& operator=(const TbsBitmapDC&) = delete;
    operator TbsPictureRef() const { return ref_; } // NOLINT
    const TbsPictureRef& Ref() const { return ref_; }

private:
    TbsPictureRef ref_;
    win::HGDIOBJ old_ = 0;
};

// The corner points (LT, RT, LB, RB) and client rectangle of a frame.
struct TbsFramePoints {
    win::POINT LeftTop, RightTop, LeftBottom, RightBottom;
    win::RECT Client;
};

// The points moved to a frame dw wider and dh taller.
TbsFramePoints GrownFramePoints(const TbsFramePoints& points, int dw, int dh);

// Which sides and how the client follow a new size.
struct TbsFrameStretch {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    bool Effect = false; // StretchEffect: the client is stretched, not tiled
    TbsStretchType Type = kbsStretchFull;
};

// ---- strips and areas ----------------------------------------------------

void BuildHStripImage(int leftWidth, int rightWidth, TbsBitmap& dest, const TbsPictureRef& source,
                      const win::RECT& srcRect, int newWidth, int newHeight, bool stretch);
void BuildHStripImageOpenRight(int leftWidth, int rightWidth, TbsBitmap& dest, const TbsPictureRef& source,
                               const win::RECT& srcRect, int newWidth, int newHeight, bool stretch);
void BuildVStripImage(int topHeight, int bottomHeight, TbsBitmap& dest, const TbsPictureRef& source,
                      const win::RECT& srcRect, int newWidth, int newHeight, bool stretch);
void BuildAreaImage(const win::RECT& srcRect, const win::RECT& destRect, TbsBitmap& dest, TbsStretchType stretchType,
                    bool stretch, int newHeight, int newWidth, const win::RECT& skinRect, const TbsPictureRef& source);

// ---- frames and borders ----------------------------------------------------

void BuildFrameImage(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                     const TbsPictureRef& source, const win::RECT& skinRect, int newWidth, int newHeight,
                     bool drawClient, const TbsFrameStretch& stretch);
// The popup menus, image menus and hint windows call it by this name.
void BuildPopupFrameImage(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                          const TbsPictureRef& source, const win::RECT& skinRect, int newWidth, int newHeight,
                          bool drawClient, const TbsFrameStretch& stretch);
// Without the right column (stretch.Right is not used).
void BuildFrameImageOpenRight(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& dest,
                              const TbsPictureRef& source, const win::RECT& skinRect, int newWidth, int newHeight,
                              bool drawClient, const TbsFrameStretch& stretch);
// Dest at its current size; every side and the client stretched.
void BuildStretchedFrameImage(TbsBitmap& dest, const TbsPictureRef& source, const win::RECT& skinRect,
                              bool drawClient, const win::RECT& clientRect);
void BuildFrameBorders(const TbsFramePoints& points, const TbsFramePoints& newPoints, TbsBitmap& leftImage,
                       TbsBitmap& topImage, TbsBitmap& rightImage, TbsBitmap& bottomImage,
                       const TbsPictureRef& source, const win::RECT& skinRect, int newWidth, int newHeight,
                       bool leftStretch, bool topStretch, bool rightStretch, bool bottomStretch);
// Cell frameIndex (from 1) of frameCount equal cells, drawn with the cell's
// bottom-left colour transparent. Nothing for an empty strip or a cell that
// does not exist.
void DrawGlyphStripFrame(win::HDC dc, int x, int y, int frameIndex, int frameCount, const TbsPictureRef& strip);

// ---- masks and regions -------------------------------------------------------

// Region data of the mask's black pixels (R + G + B = 0): a 32-byte header
// (dwSize 32, iType 1, nCount, nRgnSize 0, rcBound = the mask's rectangle
// moved by the offset) and one rectangle per maximal black run of a row.
// Returns the size placed in data; 0, data untouched, for an empty mask.
win::DWORD GetRgnDataFromMask(const TbsPictureRef& mask, int xOffset, int yOffset, std::vector<uint8_t>& data);
void CreateRegionFromMask(win::HRGN& rgn, const TbsPictureRef& mask);
void BuildFrameBorderMasks(const TbsFramePoints& points, const TbsFramePoints& newPoints, const TbsPictureRef& mask,
                           TbsBitmap& topMask, TbsBitmap& leftMask, TbsBitmap& rightMask, TbsBitmap& bottomMask,
                           int newWidth, int newHeight);
// The window region of the mask frame at the new size (the caller owns it),
// or 0 when the new points are out of order or nothing is inside.
void BuildFrameRegion(win::HRGN& rgn, const TbsFramePoints& points, const TbsFramePoints& newPoints,
                      const TbsPictureRef& mask, int newWidth, int newHeight);

// ---- layered pictures ---------------------------------------------------------

// Dest := the picture with alpha from the mask's grey level (white opaque),
// colours limited to their alpha.
void MakeLayeredBitmap(const TbsPictureRef& bitmap, const TbsPictureRef& mask, TbsBitmap& dest);
// Pushes the picture to a layered window placed at pos (the control's Left
// and Top) with a constant alpha; nothing without the layered-window entry.
void UpdateLayeredWindowFromBitmap(const TbsBitmap& bitmap, uint8_t alpha, win::HWND window, win::POINT pos);
