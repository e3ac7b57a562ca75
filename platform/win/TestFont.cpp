// The built-in fixed-metric font "QuenloTest" (its rules are in Font.h).

#include "platform/win/FontEngine.h"

#include <cstdlib>
#include <mutex>

namespace win {
namespace {

// Gives each non-blank character a solid box sized from the font height alone, so text
// measurements can be worked out by hand. The constructor derives all metrics from that height.
// Glyph then picks one of four shapes by advance and blankness, fills it on first use under the
// lock, and returns the same object from then on.
class TestFontRenderer : public FontRenderer {
public:
    explicit TestFontRenderer(const LOGFONTA& lf) : FontRenderer(lf)
    {
        int h = lf.lfHeight == 0 ? kDefaultFontCell : std::abs(lf.lfHeight);
        h_ = h;
        metrics_.height = h;
        metrics_.ascent = h * 4 / 5;
        // Taken by subtraction so that ascent and descent add up to the height: 16 gives 12 and 4.
        metrics_.descent = h - metrics_.ascent;
        metrics_.aveCharWidth = h / 2;
        metrics_.maxCharWidth = h;
        metrics_.underlinePos = metrics_.descent > 1 ? 1 : 0;
        metrics_.underlineThickness = 1;
        metrics_.strikeOutPos = metrics_.ascent / 3 + 1;
        metrics_.strikeOutThickness = 1;
    }

    std::string ResolvedFamily() const override { return kTestFontFace; }

    const GlyphBitmap& Glyph(char32_t c) override
    {
        bool blank = c <= 0x20 || c == 0x7F || c == 0x3000;
        int advance = IsDoubleByteChar(c) ? h_ : h_ / 2;
        // Glyphs depend only on the advance and blankness: two shapes plus blanks.
        int slot = blank ? (advance == h_ ? 2 : 3) : (advance == h_ ? 0 : 1);
        std::lock_guard g(lock_);
        GlyphBitmap& gb = shapes_[slot];
        // A zero advance marks a shape not filled yet; later calls leave it unchanged.
        if (gb.advance == 0 && advance > 0) {
            gb.advance = advance;
            if (!blank && advance > 2 && h_ > 2) {
                // Leaves a one-pixel margin: a 16-pixel double-byte cell gets a 14 by 14 box.
                gb.left = 1;
                gb.top = metrics_.ascent - 1;
                gb.width = advance - 2;
                gb.height = h_ - 2;
                gb.coverage.assign(static_cast<size_t>(gb.width) * static_cast<size_t>(gb.height), 255);
            }
        }
        return gb;
    }

private:
    int h_ = 0;
    std::mutex lock_;
    GlyphBitmap shapes_[4];
};

} // namespace

std::shared_ptr<FontRenderer> MakeTestFontRenderer(const LOGFONTA& lf)
{
    return std::make_shared<TestFontRenderer>(lf);
}

} // namespace win
