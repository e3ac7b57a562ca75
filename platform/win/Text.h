#pragma once
// Text output and measurement. The engine works on a DcDrawState (target
// pixels, origin, clip, colours, font, alignment), so it draws into any pixels
// without a DC; the HDC entry points read that state from the DC and forward.
//
// Text is CP936 in std::string, or UTF-16 in the ...W variants; both are laid
// out on whole characters, so a double-byte character is never split at a
// line break or an ellipsis, and the same characters in either form measure
// and draw alike. A count below 0 means the whole string; a larger count than
// the string holds is cut to it. Text beyond 262,144 characters is ignored.
//
// Every pixel text touches (glyphs, underlines, opaque backgrounds) gets
// alpha 0, as lines and fills do. Glyph coverage blends the text colour over
// the pixel: c = (text * a + pixel * (255 - a) + 127) / 255.
//
// DrawText layout, as pinned by the tests:
//  - lines break at CR LF, LF or CR unless DT_SINGLELINE; every line is one
//    font height (tmHeight) high; a text ending in a line break has no empty
//    last line; a text with no character to show ("" or a lone "&") has no
//    line at all: height 0, and DT_CALCRECT gives an empty rectangle;
//  - DT_WORDBREAK breaks at blanks (spaces and tabs) and beside every
//    double-byte character (Chinese text has no blanks between words); the
//    blanks at a break are dropped; a word wider than the line stays whole
//    and overflows (clipped to the rectangle unless DT_NOCLIP);
//  - DT_VCENTER and DT_BOTTOM apply to DT_SINGLELINE only; centring divides
//    the spare space by 2 rounding toward zero;
//  - "&x" draws x underlined, "&&" draws "&", a last lone "&" is dropped,
//    unless DT_NOPREFIX;
//  - DT_END_ELLIPSIS cuts each line wider than the rectangle to the longest
//    start that fits with "..." after it ("..." alone when nothing fits);
//    DT_PATH_ELLIPSIS keeps the part from the last "\" or "/" and cuts the part
//    before it ("C:\Pro...\file.txt"); when even "..." and that last part do
//    not fit, or the text has no separator, it cuts at the end;
//  - DT_EXPANDTABS moves a tab to the next multiple of 8 average character
//    widths from the line start; otherwise a tab is a blank character;
//  - DT_CALCRECT draws nothing and sets right = left + widest line (after
//    ellipsis) and bottom = top + text height;
//  - with the OPAQUE background mode each line's extent is filled with the
//    background colour;
//  - the return value is the text height (0 on failure).

#include "platform/win/DcState.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h" // SetTextAlign's TA_* and the background modes
#include "platform/win/Types.h"

#include <string>
#include <string_view>

namespace win {

// DrawText formats
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
// Right-to-left reading order: marks at either end of a line change sides.
constexpr UINT DT_RTLREADING = 0x20000;

// ExtTextOut options
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

struct TEXTMETRICA {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    BYTE tmFirstChar = 0x20;
    BYTE tmLastChar = 0xFF;
    BYTE tmDefaultChar = '?';
    BYTE tmBreakChar = ' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;  // bit 0 set for variable pitch, as the platform has it
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICA;

// ---- The engine over a drawing state --------------------------------------

// DrawText on the state's pixels; rect is logical. See the rules above.
int DrawTextOn(const DcDrawState& st, std::u16string_view text, RECT* rect, UINT format);
// One line at (x, y) placed by st.textAlign (TA_UPDATECP: at st.currentPos).
// ETO_OPAQUE fills rect with the background colour, ETO_CLIPPED clips to it.
// With tabStops (TabbedTextOut) tabs move to those stops (see
// TabbedTextOut); without, a tab is a blank character. Returns the extent;
// *nextPos (when given) receives the current position after the output.
SIZE TextOutOn(const DcDrawState& st, int x, int y, UINT options, const RECT* rect, std::u16string_view text,
               POINT* nextPos);
SIZE TabbedTextOutOn(const DcDrawState& st, int x, int y, std::u16string_view text, int tabCount,
                     const int* tabStops, int tabOrigin, POINT* nextPos);
SIZE TextExtentOf(HFONT font, std::u16string_view text);
TEXTMETRICA TextMetricsOf(HFONT font);

// ---- Device context entry points ------------------------------------------

int DrawText(HDC dc, std::string_view text, int count, RECT* rect, UINT format);
inline int DrawTextA(HDC dc, std::string_view text, int count, RECT* rect, UINT format)
{
    return DrawText(dc, text, count, rect, format);
}
int DrawTextW(HDC dc, std::u16string_view text, int count, RECT* rect, UINT format);
// DrawText with extra parameters; none are supported, so params must be null
// (it fails with 0 otherwise).
struct DRAWTEXTPARAMS;
int DrawTextEx(HDC dc, std::string_view text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);

BOOL TextOut(HDC dc, int x, int y, std::string_view text, int count = -1);
inline BOOL TextOutA(HDC dc, int x, int y, std::string_view text, int count = -1)
{
    return TextOut(dc, x, y, text, count);
}
BOOL TextOutW(HDC dc, int x, int y, std::u16string_view text, int count = -1);

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, std::string_view text, int count = -1);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, std::u16string_view text, int count = -1);

// Tabs stop at the given positions (relative to tabOrigin); one stop gives a
// repeating interval; none (or a null list) stops every 8 average character
// widths; past the last of several stops a tab is one blank wide. Returns
// MAKELONG(width, height) of the text; 0 on failure.
LONG TabbedTextOut(HDC dc, int x, int y, std::string_view text, int count, int tabCount, const int* tabStops,
                   int tabOrigin);
LONG TabbedTextOutW(HDC dc, int x, int y, std::u16string_view text, int count, int tabCount,
                    const int* tabStops, int tabOrigin);

BOOL GetTextExtentPoint32(HDC dc, std::string_view text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC dc, std::u16string_view text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRICA* tm);
// The face name of the DC's font (CP936) into name[0..count), NUL-terminated
// and cut at a character boundary; returns the bytes copied without the NUL.
int GetTextFace(HDC dc, int count, char* name);

} // namespace win
