#pragma once
// The drawing layer: bitmaps, device contexts, blits, pens, brushes, shapes
// and regions, with the familiar names.
//
// Pixels are 32-bit BGRA, top-down: a pixel is 0xAARRGGBB, a COLORREF is
// 0x00BBGGRR. What each operation does with the alpha byte:
//   - raster copies (BitBlt/StretchBlt SRCCOPY, TransparentBlt, SetDIBitsToDevice
//     from 32 bit) keep all four bytes of the source;
//   - lines, fills, shapes and pixels set through SetPixel write alpha 0;
//   - every other raster operation and mix mode works bitwise on all 32 bits
//     (the pattern's alpha is 0, so PATINVERT keeps alpha, DSTINVERT flips it);
//   - AlphaBlend: see its comment;
//   - SetDIBitsToDevice from 24 bit writes alpha 0.
// Coordinates: device pixel = DC base + viewport origin + (logical - window
// origin). The base is (0,0) for memory DCs and the window's place in the
// back buffer for window DCs. Clip regions are kept in DC device coordinates
// (without the base). Every drawing is limited to the target's pixels and the
// clip region; nothing is drawn from outside a source bitmap.

#include "platform/win/DcState.h"
#include "platform/win/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace win {

// ---- object types, stock objects ------------------------------------------

constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_DC = 3;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
constexpr int OBJ_REGION = 8;
constexpr int OBJ_MEMDC = 10;

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// Stock fonts are made by the font unit (GetStockFont); GetStockObject hands
// these ids on to it.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Stock objects live for the whole process; DeleteObject refuses them.
HGDIOBJ GetStockObject(int id);
// Frees a bitmap, pen, brush, font or region. A bitmap still selected into a
// DC keeps its pixels alive until the DC lets go of it.
BOOL DeleteObject(HGDIOBJ obj);
// OBJ_* of a live handle (DCs give OBJ_MEMDC or OBJ_DC), 0 when stale.
DWORD GetObjectType(HGDIOBJ h);

// ---- bitmaps --------------------------------------------------------------

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;  // negative: top-down rows
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;  // the pixels of a DIB section, else nullptr
};

// A 32-bit top-down DIB section of w x h pixels, zero-filled (zero size is
// allowed: no pixels, bits nullptr). Negative or absurd sizes give 0.
HBITMAP CreateDIBSection32(int width, int height, uint32_t** bits);
// The same over pixels the caller already holds (width x height, top-down):
// the section takes them over, with no fill or copy, and leaves the vector
// empty; when no section is made the vector is left as it was.
HBITMAP CreateDIBSection32(int width, int height, std::vector<uint32_t>& pixels, uint32_t** bits);
// The general form: only 32-bit BI_RGB headers are taken; the rows are always
// top-down whatever the sign of biHeight (callers ask for top-down).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// A 32-bit bitmap, zero-filled, whatever the DC (also a memory DC still
// holding its stock monochrome bitmap: a colour bitmap is what callers want).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// bpp 1 makes a monochrome mask: source rows padded to 16 bits, bit set =
// white. bpp 32 takes top-down 0xAARRGGBB rows. bits may be nullptr (zeroes).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits);
// Fills a BITMAP (bmBits only for DIB sections) or a LOGFONTA and returns
// the bytes written (with out == nullptr: the bytes needed); other kinds
// give 0.
int GetObject(HGDIOBJ obj, int size, void* out);

// Direct pixel access; nullptr for stale handles and monochrome bitmaps.
DibPixels GetBitmapPixels(HBITMAP bmp);
bool IsMonochromeBitmap(HBITMAP bmp);
// Row y of a bitmap; asserts the range in debug builds, nullptr when out of
// range in release builds.
uint32_t* GetBitmapScanLine(HBITMAP bmp, int y);
// Pixel (x, y) of a bitmap, checked like GetBitmapScanLine.
uint32_t* GetBitmapPixelPtr(HBITMAP bmp, int x, int y);

// n pixels from s to d, which may overlap. Rows of two pictures (nearly
// every copy) go through memcpy: the sanitizers pass that on to the C
// library, while their memmove copies a byte at a time.
inline void CopyPixels(uint32_t* d, const uint32_t* s, size_t n)
{
    if (d + n <= s || s + n <= d)
        std::memcpy(d, s, n * sizeof(uint32_t));
    else
        std::memmove(d, s, n * sizeof(uint32_t));
}

// Reads rows of the bitmap. Rows [start, start + lines) counted in the order the
// header asks for (positive biHeight: bottom-up). 24 bit: B,G,R per pixel,
// rows padded to 4 bytes, alpha dropped. 32 bit: the pixels as stored.
// With bits == nullptr only fills the header (size, 32 bpp). Returns the rows copied.
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);

// Copies w x h pixels of a 24- or 32-bit DIB to the DC at (x, y) 1:1.
// (srcX, srcY) is the first pixel taken, counted from the top-left of the
// image whichever way its rows are stored; startScan/lines select which
// stored rows `bits` holds (all of them: 0 and |biHeight|). Returns the rows set.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage);

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// CLR_INVALID outside the target or the clip.
COLORREF GetPixel(HDC dc, int x, int y);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- device contexts ------------------------------------------------------

// A memory DC with a stock 1x1 monochrome bitmap selected. dc is ignored.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// The window of a window DC (made by CreatePixelsDC), else 0.
HWND WindowFromDC(HDC dc);

// Selects a bitmap, pen, brush or font and returns the previous one; a region
// is copied in as the clip (SelectClipRgn) and the region type is returned.
// 0 on failure (stale handles, a bitmap selected into another DC).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// OBJ_BITMAP gives the bitmap this DC draws on (0 for window DCs).
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetWindowOrgEx(HDC dc, POINT* pt);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* pt);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old);
BOOL LPtoDP(HDC dc, POINT* pts, int count);
BOOL DPtoLP(HDC dc, POINT* pts, int count);

// Region types (also returned by the clip functions).
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// rgn is in device coordinates of the DC and is copied; 0 removes the clip.
int SelectClipRgn(HDC dc, HRGN rgn);
// Combines the clip with rgn (RGN_COPY with 0 removes it). Without a clip the
// current clip counts as the whole surface.
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
// Logical coordinates.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounds of what can be drawn (surface, window limit and clip), logical.
int GetClipBox(HDC dc, RECT* rect);
// Copies the clip (device coordinates) into rgn: 1 when there is one, 0 when
// none, -1 on error.
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// Saves the whole state (selections, origins, clip, colours, modes) and
// returns its level (1, 2, ...). RestoreDC(dc, n) goes back to level n
// (n > 0) or n levels back (n < 0); the levels above are dropped.
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF GetDCBrushColor(HDC dc);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
COLORREF GetDCPenColor(HDC dc);

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
// Stored and returned only: every stretch samples the nearest pixel.
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);

// Mix modes of pens (lines and shape outlines) and of shape interiors.
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);

constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
int SetPolyFillMode(HDC dc, int mode);

// ---- blits ----------------------------------------------------------------

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Any ternary raster operation (bits 16-23 of rop): P = the DC's brush, S =
// the source, D = the destination. The pattern is the brush colour with alpha
// 0 (with a null brush, operations that use it draw nothing). BLACKNESS
// writes 0x00000000 and WHITENESS 0x00FFFFFF. Between a monochrome and a colour surface pixels convert as the
// familiar API does: colour -> mono gives white where the source equals the
// source DC's background colour; mono -> colour gives the destination DC's
// text colour for black and background colour for white (alpha 0).
// Source and destination may be the same surface and overlap.
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);

// Kept pictures on window DCs. A window that paints the same picture again
// and again (a control's kept look) may skip the copy while its window's
// pixels still show it: DcShowsPicture is true when rect (logical) of the
// DC, as far as the DC may draw, shows the picture noted there last under
// that number and nothing has drawn over it since. DcNotePicture, called
// right after the picture was drawn over rect, notes it (in place of the
// window's notes it overlaps: a window may keep several side by side); any
// later drawing through a window DC over the same pixels (this one
// included) forgets it.
// Numbers come from NewPictureNumber and name one unchanging picture. On
// other DCs nothing is shown or noted.
bool DcShowsPicture(HDC dc, const RECT& rect, uint64_t picture);
void DcNotePicture(HDC dc, const RECT& rect, uint64_t picture);
uint64_t NewPictureNumber();

// Nearest-neighbour stretch. With W = |dstW|, SW = |srcW|, destination column
// i (0 = leftmost) takes source column
//     srcLeft + ((2*j + 1) * SW) / (2 * W)     (integer division)
// where j = i, or W - 1 - i when exactly one of dstW and srcW is negative
// (mirror); rows likewise. srcLeft is the smaller x of the source span. The
// stretch mode is ignored. Destination pixels whose source lies outside the
// source bitmap stay untouched.
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, int srcW, int srcH, DWORD rop);

constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// Source-over with a constant alpha k, stretched like StretchBlt (no mirror:
// negative sizes fail). With div255(x) = (x + 128 + ((x + 128) >> 8)) >> 8,
// which is x / 255 rounded to nearest for 0 <= x <= 65025:
//   AC_SRC_ALPHA (premultiplied source):
//     s = div255(S * k) for each of B, G, R, A;
//     D = min(255, s + div255(D * (255 - sA)))           for each of B, G, R, A
//   AlphaFormat 0 (the source counts as opaque):
//     D = div255(S * k + D * (255 - k))                  for each of B, G, R, A
// Returns FALSE for other blend ops/flags. Source and destination may be the
// same surface (the source is read as it was before the call).
BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, int srcW, int srcH,
                BLENDFUNCTION blend);

// Copies the source pixels (all four bytes) whose RGB differs from the key's
// (alpha ignored in the comparison), stretched like StretchBlt (no mirror).
BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int srcX, int srcY, int srcW, int srcH,
                    UINT transparent);

// ---- pens, brushes, system colours ----------------------------------------

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// PS_DOT draws one pixel on, one off, starting with on at each line's start
// and running on along a polyline. Width > 1 stamps a width x width square
// (top-left offset width/2) at each pixel. Other styles draw solid.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// The classic grey scheme; 0 for unknown indexes.
DWORD GetSysColor(int index);
// A stock brush of that colour; 0 for unknown indexes.
HBRUSH GetSysColorBrush(int index);

// ---- lines and shapes -----------------------------------------------------

BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL GetCurrentPositionEx(HDC dc, POINT* pt);
// Draws from the current position to (x, y), the end point excluded, and
// moves there. Steps along the longer axis; the other coordinate of step i
// is y0 + sign(dy) * ((2 * i * |dy| + |dx|) / (2 * |dx|)) (rounding half away
// from the start), so 0, 45 and 90 degree lines are exact.
BOOL LineTo(HDC dc, int x, int y);
// Segments joined: every vertex but the last is drawn once.
BOOL Polyline(HDC dc, const POINT* pts, int count);
BOOL PolylineTo(HDC dc, const POINT* pts, int count);

// Outline with the pen over [l, r) x [t, b) (a 1-pixel frame), interior with
// the brush. A null pen leaves the whole rectangle to the brush.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
// [l, r) x [t, b) with the brush; the mix mode does not apply.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A 1-pixel frame on the inside of the rectangle.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Inverts the colour bytes (alpha kept) of [l, r) x [t, b).
BOOL InvertRect(HDC dc, const RECT* rect);
// Ellipse and rounded rectangle: a pixel belongs to the shape when its
// centre lies in the ellipse inscribed in [l, r) x [t, b) (for RoundRect: the
// rectangle with corners cut by quarters of a w x h ellipse); the outline is
// each shape pixel with a 4-neighbour outside the shape. The same pixels make
// CreateEllipticRgn and CreateRoundRectRgn.
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
// Interior: pixels whose centre is inside (the DC's fill mode), then the
// closed outline with the pen.
BOOL Polygon(HDC dc, const POINT* pts, int count);
// Inverts the colour bytes of the pixels of the rectangle's 1-pixel frame
// whose x + y (in the target's pixels) is even: drawing it twice restores
// the picture.
BOOL DrawFocusRect(HDC dc, const RECT* rect);

// ---- regions --------------------------------------------------------------

// Inverted rectangles are normalised (left/right and top/bottom swapped).
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN CreatePolygonRgn(const POINT* pts, int count, int fillMode);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// dst may be one of the sources. RGN_XOR is the union minus the intersection.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, RECT* rect);
BOOL PtInRegion(HRGN rgn, int x, int y);
// Whether any pixel of the rectangle is in the region.
BOOL RectInRegion(HRGN rgn, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN rgn);

constexpr DWORD RDH_RECTANGLES = 1;
struct RGNDATAHEADER {
    DWORD dwSize = sizeof(RGNDATAHEADER);
    DWORD iType = RDH_RECTANGLES;
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
// The header followed by nCount RECTs (bands top to bottom, left to right).
struct RGNDATA {
    RGNDATAHEADER rdh;
    char Buffer[1];
};

// With data == nullptr returns the bytes needed; otherwise fills data and
// returns the bytes written, or 0 when size is too small.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data);
// xform must be nullptr. The header is checked against size (dwSize 32,
// iType RDH_RECTANGLES, nCount rectangles present); rectangles may overlap
// and come in any order; inverted ones are normalised. 0 on bad input.
HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data);

} // namespace win
