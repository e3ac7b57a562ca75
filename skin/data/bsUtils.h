#pragma once
// The skin library's shared drawing and geometry routines: rectangle
// arithmetic, system version and monitor queries, text drawing and fitting,
// glyph-and-caption placement on button faces, painting a parent's look
// under a transparent control, small vector glyphs, and glow and reflection
// caption text.
//
// Drawing routines take the DC they draw on, with the font, text colour and
// background mode already chosen, as a canvas would hold them. A "clear
// brush" is the transparent background mode (and the null brush for shapes).
//
// Odd-height rule: when the DC's font height is odd, a single text line
// centred vertically moves up by one pixel.

#include "skin/data/bsBitmap.h"
#include "skin/data/bsSkinImage.h"
#include "platform/win/Types.h"

#include <functional>
#include <string>
#include <string_view>

class TbsPngImage;

// ---- rectangles, numbers, colours ------------------------------------------

inline int RectWidth(const win::RECT& r) { return r.right - r.left; }
inline int RectHeight(const win::RECT& r) { return r.bottom - r.top; }
inline bool IsNullRect(const win::RECT& r) { return RectWidth(r) <= 0 || RectHeight(r) <= 0; }
inline void SetNullRect(win::RECT& r) { r = win::RECT{0, 0, 0, 0}; }
inline bool RectsEqual(const win::RECT& a, const win::RECT& b) { return a == b; }
// Every edge inclusive.
inline bool IsPointInRect(const win::RECT& r, win::POINT p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
// Both corners of r1 inside r2, whose right and bottom edges lie outside: a
// rectangle is not inside itself.
bool RectInRect(const win::RECT& r1, const win::RECT& r2);
// r1's top or bottom edge lies within r2's rows.
bool RectOverlapsVert(const win::RECT& r1, const win::RECT& r2);
// r centred in bounds (halves truncated); result receives it too.
void CenterRectIn(win::RECT& r, const win::RECT& bounds, win::RECT& result);
inline bool IsNullPoint(win::POINT p) { return p.x == 0 || p.y == 0; }
inline int MaxOf(int a, int b) { return a > b ? a : b; }
inline int MinOf(int a, int b) { return a < b ? a : b; }
// Channel-wise (c1 + c2) >> 1 of two colours (system colours resolved).
win::COLORREF MiddleColor(win::COLORREF color1, win::COLORREF color2);
// System colours (0x80000000 | index) to their RGB value; others unchanged.
win::COLORREF ColorToRGB(win::COLORREF color);

// ---- versions, monitors, layered windows -------------------------------------

// The system version this layer reports (tests set others).
void GetWindowsVersion(int& major, int& minor);
void SetWindowsVersion(int major, int minor);
bool IsWindows7();
bool IsVistaOrLater();
bool IsWinXPOrLater();
bool IsWin2000OrLater();

// The optional window-system entries; each is empty when absent. Unit start
// fills those the window layer offers.
struct TbsUser32Entries {
    // UpdateLayeredWindow with no destination DC: the window moves to pos
    // and takes size; the source DC's picture at (0, 0) is composed with a
    // constant alpha and its own (AC_SRC_ALPHA) alpha, ULW_ALPHA.
    std::function<bool(win::HWND, win::POINT pos, win::SIZE size, win::HDC src, uint8_t alpha)> UpdateLayeredWindow;
    std::function<bool(win::HWND, uint8_t alpha)> SetLayeredWindowAttributes; // LWA_ALPHA, key 0
    // The screen and its work area; empty: (0, 0, 0, 0).
    std::function<win::RECT()> ScreenRect;
    std::function<win::RECT()> WorkArea;
};
TbsUser32Entries& User32Entries();

void SetLayeredWindowAlpha(win::HWND handle, uint8_t alpha);
// One screen here: several monitors are never reported.
bool IsMultiMonitor();
void GetScreenArea(bool workArea, win::RECT& r);
void GetMonitorArea(win::HWND handle, bool workArea, win::RECT& r);
// The top-left of a pop-up of the given size opened at an anchor (screen
// rectangles): below the anchor with left edges aligned, above it when the
// room below is too short, then moved inside the work area on both axes; one
// larger than the work area keeps its top-left corner inside.
win::POINT PopupPlace(const win::RECT& anchor, win::SIZE popup, const win::RECT& work);

// ---- text --------------------------------------------------------------------

int DrawTextWide(win::HDC dc, std::u16string_view text, win::RECT& r, win::UINT format);
int WideTextWidth(win::HDC dc, std::u16string_view text);
int WideTextHeight(win::HDC dc, std::u16string_view text);
// Cuts whole characters off the end until the text with "..." fits.
void FitWideTextToWidth(win::HDC dc, std::u16string& text, int maxWidth);
void FitTextToWidth(win::HDC dc, std::string& text, int maxWidth);
void DrawTextCentered(win::HDC dc, std::string_view text, win::RECT r);
void DrawTextVCentered(win::HDC dc, std::string_view text, win::RECT r);
// alignment 0 left, 1 right, 2 centre.
void DrawTextAligned(win::HDC dc, std::string_view text, win::RECT r, int alignment);
void DrawMultiLineText(win::HDC dc, std::string_view text, win::RECT r, bool breakLongWords);
void DrawRectText(win::HDC dc, std::string_view text, const win::RECT& r);
void DrawRectTextOffset(win::HDC dc, std::string_view text, const win::RECT& r, int offset);

// ---- glyph and caption ---------------------------------------------------------

enum TbsButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
using TbsNumGlyphs = int;

// An image list as the face routines draw from it.
class IbsImageList {
public:
    virtual ~IbsImageList() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetCount() const = 0;
    virtual void Draw(win::HDC dc, int x, int y, int index, bool enabled) const = 0;
};

class TImageList;
// A framework image list as the glyph routines draw from it.
class TbsImageListRef : public IbsImageList {
public:
    explicit TbsImageListRef(TImageList* list) : list_(list) {}
    int GetWidth() const override;
    int GetHeight() const override;
    int GetCount() const override;
    void Draw(win::HDC dc, int x, int y, int index, bool enabled) const override;

private:
    TImageList* list_;
};

// Glyph and caption positions; an unknown layout leaves both at R's top-left.
void CalcButtonLayout(int layout, const win::RECT& r, int glyphWidth, int glyphHeight, int textWidth, int textHeight,
                      int margin, int spacing, win::POINT& glyphPos, win::POINT& textPos);
void DrawImageAndText(win::HDC dc, const win::RECT& r, int margin, win::COLORREF markColor, bool showMark,
                      bool enabled, bool down, const IbsImageList* imageList, int imageIndex,
                      std::string_view caption, int layout, int spacing);
void DrawImageAndTextLeft(win::HDC dc, const win::RECT& r, int margin, win::COLORREF markColor, bool showMark,
                          bool enabled, bool down, const IbsImageList* imageList, int imageIndex,
                          std::string_view caption, int layout, int spacing);
void DrawGlyphAndText(win::HDC dc, const win::RECT& r, int margin, win::COLORREF markColor, bool showMark, bool down,
                      int glyphIndex, TbsNumGlyphs numGlyphs, const TbsPictureRef& glyph, std::string_view caption,
                      int layout, int spacing);

// ---- parent background ---------------------------------------------------------

// A control as the parent painting sees it; the control tree implements it.
class IbsPaintControl {
public:
    virtual ~IbsPaintControl() = default;
    virtual IbsPaintControl* GetParent() = 0;
    // In the parent's client coordinates.
    virtual win::RECT GetBoundsRect() = 0;
    virtual bool IsVisible() = 0;
    // A windowless (graphic) control paints into its parent's DC.
    virtual bool IsWindowless() = 0;
    virtual void SetPaintCopy(bool on) = 0; // csPaintCopy
    // Parent side.
    virtual win::SIZE GetClientSize() = 0;
    virtual int GetControlCount() = 0;
    virtual IbsPaintControl* GetControl(int index) = 0; // child order
    virtual bool IsForm() = 0;
    // WM_ERASEBKGND with the DC (an MDI parent form sends it to its MDI client).
    virtual void EraseBackground(win::HDC dc) = 0;
    virtual void PaintWindow(win::HDC dc) = 0;
    // WM_PAINT with the DC (windowless controls).
    virtual void PaintTo(win::HDC dc) = 0;
};

void DrawParentImage(IbsPaintControl* control, win::HDC dc);
void DrawParentImageRect(IbsPaintControl* control, const win::RECT& r, win::HDC dc);

// ---- small shapes and caption-button glyphs ------------------------------------

void DrawSmallDownArrow(win::HDC dc, const win::RECT& r, win::COLORREF color);
// kind 1 left, 2 right, 3 up, 4 down.
void DrawArrowImage(win::HDC dc, const win::RECT& r, win::COLORREF color, int kind);
void DrawBigArrowImage(win::HDC dc, const win::RECT& r, win::COLORREF color, int kind);
void DrawSquareMark(win::HDC dc, int x, int y, win::COLORREF color);
void DrawCheckMark(win::HDC dc, int x, int y, win::COLORREF color);
void DrawFrame3D(win::HDC dc, win::RECT r, win::COLORREF topLeftColor, win::COLORREF bottomRightColor);
void DrawSkinFocusRect(win::HDC dc, const win::RECT& r);

void DrawCloseGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawCloseGlyphCentered(win::HDC dc, const win::RECT& r, win::COLORREF color);
void DrawSysMenuGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawMinimizeGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawMaximizeGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawRestoreGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawRollUpGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawRollDownGlyph(win::HDC dc, int x, int y, win::COLORREF color);
void DrawMinToTrayGlyph(win::HDC dc, int x, int y, win::COLORREF color);

// ---- glow and reflection text, PNG copy ------------------------------------------

int DrawGlowText(win::HDC dc, win::RECT r, std::string_view text, int glowSize, win::COLORREF glowColor,
                 int glowOffset, win::UINT format);
int DrawGlowTextW(win::HDC dc, win::RECT r, std::u16string_view text, int glowSize, win::COLORREF glowColor,
                  int glowOffset, win::UINT format);
int DrawVistaGlowText(win::HDC dc, win::RECT r, std::u16string_view text, win::COLORREF glowColor, win::UINT format);
int DrawVistaGlowTextLarge(win::HDC dc, win::RECT r, std::u16string_view text, win::COLORREF glowColor,
                           win::UINT format);
void DrawReflectionText(win::HDC dc, win::RECT r, std::string_view text, win::COLORREF color, int offset,
                        win::UINT format);
// Colours and straight alpha of the PNG (alpha 255 where it has none), then
// CheckAlphaBlend.
void CopyPngToBitmap(TbsBitmap& bitmap, const TbsPngImage& png);
