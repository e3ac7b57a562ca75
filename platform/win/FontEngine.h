#pragma once
// Inside the font and text units: what text layout asks of a font. A
// FontRenderer is one logical font made concrete (a face, a pixel size, a
// style) with its metrics and a cache of rendered glyphs. Renderers are shared
// between font handles with equal LOGFONTs and live as long as a handle (or a
// drawing in progress) holds them, so the glyph cache survives between draws;
// the faces used last also outlive their fonts for a while.

#include "platform/win/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

// One rendered glyph: 8-bit coverage, rows top-down.
struct GlyphBitmap {
    int advance = 0;   // pen movement in pixels
    int left = 0;      // first column, from the pen position
    int top = 0;       // first row, in rows above the baseline
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width * height
};

struct FontMetrics {
    int height = 0;           // ascent + descent: one line
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int underlinePos = 1;     // first row of the underline, below the baseline
    int underlineThickness = 1;
    int strikeOutPos = 0;     // first row of the strike-out, above the baseline
    int strikeOutThickness = 1;
    bool fixedPitch = false;
};

class FontRenderer {
public:
    explicit FontRenderer(const LOGFONTA& lf) : logFont_(lf) {}
    virtual ~FontRenderer() = default;
    FontRenderer(const FontRenderer&) = delete;
    FontRenderer& operator=(const FontRenderer&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    const LOGFONTA& LogFont() const { return logFont_; }
    bool Underline() const { return logFont_.lfUnderline != 0; }
    bool StrikeOut() const { return logFont_.lfStrikeOut != 0; }
    // The family actually drawn (UTF-8), e.g. "Liberation Sans".
    virtual std::string ResolvedFamily() const = 0;
    // The glyph of a character; cached, the reference stays valid while the
    // renderer lives. Safe to call from several threads.
    virtual const GlyphBitmap& Glyph(char32_t c) = 0;
    int Advance(char32_t c) { return Glyph(c).advance; }

protected:
    LOGFONTA logFont_;
    FontMetrics metrics_;
};

// The renderer of a font handle; a stale or 0 handle gives the stock system
// font. Never null.
std::shared_ptr<FontRenderer> FontRendererFor(HFONT font);

// Pixel height limits applied to every font.
constexpr int kDefaultFontCell = 16;
constexpr int kMaxFontPixels = 512;

// The built-in test font (see Font.h).
std::shared_ptr<FontRenderer> MakeTestFontRenderer(const LOGFONTA& lf);
// An installed font through fontconfig and FreeType; the test font when no
// font can be loaded at all, so text still takes space on a bare system.
std::shared_ptr<FontRenderer> MakeFreeTypeRenderer(const LOGFONTA& lf);

// Starts resolving and opening the faces the windows use most on a worker
// thread, once; the first text drawn then finds them ready.
void PrepareFontsAhead();
// The last few faces stay open (with their glyphs) after their last font is
// deleted; this closes those no font uses, for measuring a cold start.
void DropRecentFontFacesForTests();

// True for a character that CP936 stores in two bytes.
constexpr bool IsDoubleByteChar(char32_t c) { return c >= 0x80 && c != 0x20AC; }

} // namespace win
