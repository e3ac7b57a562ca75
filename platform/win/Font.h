#pragma once
// Logical fonts. A font handle holds the LOGFONTA it was made from; the face
// behind it is found on first use: fontconfig maps the face name to an
// installed font (the system's CJK faces such as "宋体" to a CJK font, Arial,
// Tahoma and their kin to Liberation Sans/Serif/Mono) and FreeType draws the
// glyphs. Characters the chosen face lacks come from the CJK font.
//
// Heights are pixels: a negative lfHeight is the character (em) height, a
// positive one the cell height (ascent + descent), 0 the default cell of 16.
// Points are the caller's business (-MulDiv(pt, 96, 72)). lfWidth,
// lfEscapement and lfOrientation are kept but not applied: nothing here
// draws rotated or condensed text.
//
// The face name "QuenloTest" selects a built-in font with fixed metrics, so
// layout tests never depend on the installed fonts: for a height h = |lfHeight|
// (16 when 0) every cell is h high, the ascent is h*4/5 (rounded down), the
// descent the rest; a character that takes one byte in CP936 advances h/2,
// one that takes two bytes advances h. Every glyph is a filled box inset by
// one pixel on each side of its cell; blanks and control characters are
// empty. Bold and italic do not change it; underline and strike-out do.

#include "platform/win/Gdi.h" // the stock font ids
#include "platform/win/Types.h"

#include <string>
#include <vector>

namespace win {

constexpr int LF_FACESIZE = 32;

// Weights
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

// Character sets
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE OEM_CHARSET = 255;

// Output precision, quality and pitch: stored, not interpreted.
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// The face name of the built-in fixed-metric test font.
inline constexpr const char* kTestFontFace = "QuenloTest";

struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH;
    char lfFaceName[LF_FACESIZE] = {}; // CP936, NUL-terminated
};

// Stores a face name (CP936) into lfFaceName, cut at a character boundary so
// that it always fits with its terminating NUL.
void SetLogFontFace(LOGFONTA* lf, const std::string& face);

// A new font handle; 0 when lf is null. Out-of-range heights are clamped.
HFONT CreateFontIndirectA(const LOGFONTA* lf);
inline HFONT CreateFontIndirect(const LOGFONTA* lf) { return CreateFontIndirectA(lf); }
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, const char* faceName);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                        DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                        DWORD pitchAndFamily, const char* faceName)
{
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                       charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}

// GetObject for fonts: the LOGFONTA of a font handle; false for a stale or
// non-font handle.
bool GetFontLogFont(HFONT font, LOGFONTA* lf);

// The stock fonts (ids above); 0 for any other id. They are made once, are
// marked stock (DeleteObject refuses them) and use installed fonts: the
// variable ones "宋体" at -12 px, the fixed ones "Courier New" at -12 px.
HFONT GetStockFont(int stockId);

// ---- font families ----------------------------------------------------------

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// One call per family: its LOGFONTA (face name, character set, pitch), no
// metrics (nullptr) and its type bits. A zero answer ends the walk.
using FONTENUMPROCA = int (*)(const LOGFONTA* lf, const void* metrics, DWORD fontType, LPARAM lParam);

// The families of the screen (dc is not read): every installed family once,
// named in Chinese when the font carries a Chinese name (as a Chinese
// desktop names it) and otherwise by its first name, plus the platform's
// face names that this layer maps to an installed font ("宋体", "Arial" ...).
// A font covering CJK text reports GB2312_CHARSET, one without Latin
// letters SYMBOL_CHARSET, others ANSI_CHARSET; monospaced ones FIXED_PITCH;
// outline fonts TRUETYPE_FONTTYPE, bitmap fonts RASTER_FONTTYPE. family
// non-null: only the faces of that family. Returns the last answer.
int EnumFontFamiliesA(HDC dc, const char* family, FONTENUMPROCA proc, LPARAM lParam);
inline int EnumFontFamilies(HDC dc, const char* family, FONTENUMPROCA proc, LPARAM lParam)
{
    return EnumFontFamiliesA(dc, family, proc, lParam);
}

struct FontFamilyEntry {
    LOGFONTA lf;
    DWORD type = 0;
};
// Tests list a fixed catalogue instead of the installed fonts (nullptr: the
// installed fonts again).
void SetFontFamiliesForTests(const std::vector<FontFamilyEntry>* families);

} // namespace win
