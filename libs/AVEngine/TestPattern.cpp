/*
 * Draws the picture sent in place of a camera's: colour bars above, and on a dark ground below
 * them a caption, the time and a moving square. RenderCaption draws the caption's text through GDI
 * once and keeps it as one coverage byte per pixel; DrawTestPattern then blends that strip into
 * each frame, with no GDI work per picture. The clock uses a small built-in dot font instead.
 * Pixels are 0xAARRGGBB, stored row by row from the top.
 */
#include "libs/AVEngine/TestPattern.h"
#include "libs/AVEngine/DeviceControls.h"
#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace av {

// Left to right, each bar an eighth of the picture's width.
const uint32_t kPatternBars[8] = {0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                  0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};

namespace {

struct Glyph {
    char ch;
    uint8_t rows[7]; // five dots a row, the leftmost in bit 4
};

// Holds capitals only, since GlyphOf raises letters to upper case before the search. A character
// added here needs its seven rows from top to bottom.
constexpr Glyph kGlyphs[] = {
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}},
    {'@', {0x0E, 0x11, 0x17, 0x15, 0x17, 0x10, 0x0E}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
};

// Drawn for a character that has no glyph, so it shows as a box instead of vanishing.
constexpr uint8_t kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

const uint8_t* GlyphOf(char c)
{
    // The cast to unsigned char matters: toupper is undefined for a negative value other than EOF,
    // and char may be signed.
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kGlyphs)
        if (g.ch == up)
            return g.rows;
    return kBox;
}

// Clips the rectangle to the picture, so callers may pass one that is partly or wholly outside: x
// = -3 with cw = 5 paints columns 0 and 1.
void Fill(uint32_t* px, int w, int h, int x, int y, int cw, int ch, uint32_t colour)
{
    for (int j = std::max(0, y); j < std::min(h, y + ch); ++j)
        for (int i = std::max(0, x); i < std::min(w, x + cw); ++i)
            px[size_t(j) * size_t(w) + size_t(i)] = colour;
}

} // namespace

// Lays the text out on one line from (x, y), its top left corner. What runs past the picture's
// edge is cut off by Fill, not wrapped.
void DrawSmallText(uint32_t* px, int w, int h, int x, int y, const std::string& text, int scale, uint32_t colour)
{
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        // A double-byte character is one box two cells wide.
        const bool wide = win::CharLen(text, k) == 2;
        const uint8_t* rows = c >= 0x80 ? kBox : GlyphOf(static_cast<char>(c));
        // The mask 0x10 >> b walks from bit 4 down to bit 0, so b = 0 is the leftmost dot. A set
        // dot becomes a block of scale by scale pixels, twice as wide for a double-byte character.
        for (int r = 0; r < 7; ++r)
            for (int b = 0; b < 5; ++b)
                if (rows[r] & (0x10 >> b))
                    Fill(px, w, h, x + b * scale * (wide ? 2 : 1), y + r * scale, scale * (wide ? 2 : 1), scale,
                         colour);
        // Five dots and one blank column: at scale 2 a character takes 12 pixels, a double-byte
        // one 24.
        x += 6 * scale * (wide ? 2 : 1);
        // The second byte is skipped, or it would be drawn as a character of its own.
        if (wide)
            ++k;
    }
}

// The result is either a full strip of kPatternWidth by kCaptionHeight bytes or empty, when there
// are no lines or a GDI object could not be made. DrawTestPattern tells the two apart by size.
CaptionStrip RenderCaption(const std::vector<std::string>& lines)
{
    CaptionStrip strip;
    std::vector<uint8_t>& out = strip.coverage;
    if (lines.empty())
        return strip;
    const int w = kPatternWidth, h = kCaptionHeight;
    uint32_t* bits = nullptr;
    win::HBITMAP bmp = win::CreateDIBSection32(w, h, &bits);
    win::HDC dc = win::CreateCompatibleDC(0);
    win::HFONT font = win::CreateFontA(-16, 0, 0, 0, 400, 0, 0, 0, 134 /* GB2312 */, 0, 0, 0, 0, "宋体");
    if (bmp && dc && font && bits) {
        // The ground must be black and the text white for a channel to read as coverage; the
        // transparent mode below keeps the text's background from being painted over it.
        std::fill(bits, bits + size_t(w) * size_t(h), 0u);
        win::HGDIOBJ oldBmp = win::SelectObject(dc, bmp);
        win::HGDIOBJ oldFont = win::SelectObject(dc, font);
        win::SetBkMode(dc, win::TRANSPARENT);
        win::SetTextColor(dc, 0xFFFFFF);
        // At most two lines, 20 pixels apart for a 16 pixel font; further ones are ignored.
        for (size_t i = 0; i < lines.size() && i < 2; ++i)
            win::TextOutA(dc, 8, int(i) * 20, lines[i]);
        // The old objects go back in first, because GDI does not allow deleting a font or bitmap
        // still selected into a device context.
        win::SelectObject(dc, oldFont);
        win::SelectObject(dc, oldBmp);
        // White on black: any channel is the text's coverage.
        out.resize(size_t(w) * size_t(h));
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = uint8_t((bits[k] >> 8) & 0xFF);
    }
    // Each handle is tested by itself, so those that were made are released even when another
    // failed. The bitmap goes last, after its bits have been read.
    if (font)
        win::DeleteObject(font);
    if (dc)
        win::DeleteDC(dc);
    if (bmp)
        win::DeleteObject(bmp);
    return strip;
}

// px must hold kPatternWidth by kPatternHeight pixels. The whole picture is painted anew, so
// nothing of the frame before remains.
void DrawTestPattern(uint32_t* px, uint32_t frame, const CaptionStrip& strip)
{
    const std::vector<uint8_t>& caption = strip.coverage;
    const int w = kPatternWidth, h = kPatternHeight;
    constexpr uint32_t kGround = 0xFF202838;
    for (int b = 0; b < 8; ++b)
        Fill(px, w, h, b * w / 8, 0, w / 8, h / 2, kPatternBars[b]);
    Fill(px, w, h, 0, h / 2, w, h / 2, kGround);
    int y = h / 2 + 6;
    if (caption.size() == size_t(w) * size_t(kCaptionHeight)) {
        // White text blended onto the ground by its coverage.
        for (int j = 0; j < kCaptionHeight; ++j)
            for (int i = 0; i < w; ++i)
                if (const uint32_t a = caption[size_t(j) * size_t(w) + size_t(i)]) {
                    // Starts opaque, then mixes channel by channel. For the ground's lowest
                    // channel, 56, and a coverage of 128: (56 * 127 + 255 * 128) / 255 = 155. Full
                    // coverage gives 255, and zero coverage was skipped above.
                    uint32_t c = 0xFF000000;
                    for (int sh : {0, 8, 16}) {
                        const uint32_t g = (kGround >> sh) & 0xFF;
                        c |= ((g * (255 - a) + 255 * a) / 255) << sh;
                    }
                    // Written without Fill's clipping: the lower half must have room for the 6
                    // rows of margin and kCaptionHeight.
                    px[size_t(y + j) * size_t(w) + size_t(i)] = c;
                }
    }
    // Moved down even without a caption, so the clock keeps its place.
    y += kCaptionHeight;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's own tm, where localtime would share one between threads.
    localtime_r(&now, &tm);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &tm);
    DrawSmallText(px, w, h, 8, y, clock, 2, 0xFFFFD040);
    // Six pixels further each frame, starting over at the left. x is at most w - 37, so the 32
    // pixel square stays inside the right edge; the width must be more than 36.
    const int x = int((frame * 6) % uint32_t(w - 36));
    Fill(px, w, h, x, h - 40, 32, 32, 0xFFFFFFFF);
    // Last, so that the tone acts on the caption, the clock and the square as well as the bars.
    ApplyPatternTone(px, size_t(w) * size_t(h), CurrentPatternTone());
}

} // namespace av
