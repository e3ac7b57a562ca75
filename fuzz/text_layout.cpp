// DrawText layout and text output on arbitrary CP936 text, formats, widths,
// alignments and tab stops, drawn with the test font into a small target.
// Input: 4 bytes format, 2 bytes width, 2 bytes alignment, 1 byte tab count,
// then the text.
//
// Beside crashes, what the layout promises: measuring (DT_CALCRECT) draws
// nothing and gives the height drawing gives, a whole number of lines of the
// font's height (one at most on a single line); drawing touches no pixel
// outside its rectangle unless told not to clip, and clipped output stays
// inside its clip.

#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace win;

namespace {

constexpr int kW = 64, kH = 48;
constexpr uint32_t kUntouched = 0xFF000000u; // text gives every pixel it touches alpha 0

// Whether every touched pixel lies inside the device rectangle r.
bool TouchedOnlyInside(const std::vector<uint32_t>& px, RECT r)
{
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (px[y * kW + x] != kUntouched && (x < r.left || x >= r.right || y < r.top || y >= r.bottom))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    static HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 1, 1, 0, 0, 0, 0, 0, kTestFontFace);
    static const int lineHeight = TextMetricsOf(font).tmHeight;
    uint32_t format;
    std::memcpy(&format, data, 4);
    int16_t width, align;
    std::memcpy(&width, data + 4, 2);
    std::memcpy(&align, data + 6, 2);
    int tabCount = data[8] % 5;
    std::string text(reinterpret_cast<const char*>(data + 9), size - 9);

    std::vector<uint32_t> pixels(kW * kH, kUntouched);
    DcDrawState st;
    st.target = DibPixels{pixels.data(), kW, kH, kW};
    st.font = font;
    st.bkMode = (format >> 30) ? 2 : 1;
    st.textAlign = static_cast<UINT>(align) & 31;
    st.origin = POINT{width % 17, -(width % 13)};
    std::u16string wide = AnsiToWide(text);
    const RECT box{-3, -5, width, 40};
    const RECT device{box.left + st.origin.x, box.top + st.origin.y, box.right + st.origin.x, box.bottom + st.origin.y};

    RECT measured = box;
    const int measuredHeight = DrawTextOn(st, wide, &measured, format | DT_CALCRECT);
    if (!TouchedOnlyInside(pixels, RECT{0, 0, 0, 0}))
        std::abort(); // measuring drew
    if (measuredHeight < 0 || measuredHeight % lineHeight != 0 || measured.bottom - measured.top != measuredHeight)
        std::abort();
    if ((format & DT_SINGLELINE) && measuredHeight > lineHeight)
        std::abort();
    if (measured.right < measured.left || measured.left != box.left || measured.top != box.top)
        std::abort();
    RECT r = box;
    const int drawnHeight = DrawTextOn(st, wide, &r, format & ~DT_CALCRECT);
    if (drawnHeight != measuredHeight)
        std::abort();
    if (!(format & DT_NOCLIP) && !TouchedOnlyInside(pixels, device))
        std::abort();

    POINT next;
    RECT clip{2, 2, 30, 20};
    std::fill(pixels.begin(), pixels.end(), kUntouched);
    const UINT options = format & (ETO_OPAQUE | ETO_CLIPPED);
    const SIZE extent = TextOutOn(st, width, 10, options, &clip, wide, &next);
    if ((options & ETO_CLIPPED) &&
        !TouchedOnlyInside(pixels, RECT{clip.left + st.origin.x, clip.top + st.origin.y, clip.right + st.origin.x,
                                        clip.bottom + st.origin.y}))
        std::abort();
    if (extent.cx < 0 || (!wide.empty() && extent.cy != lineHeight))
        std::abort();
    int stops[4] = {width, 3 * width, -width, 7};
    TabbedTextOutOn(st, 0, 20, wide, tabCount, stops, width / 3, &next);
    return 0;
}
