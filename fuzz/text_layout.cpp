// DrawText layout and text output on arbitrary CP936 text, formats, widths,
// alignments and tab stops, drawn with the test font into a small target.
// Input: 4 bytes format, 2 bytes width, 2 bytes alignment, 1 byte tab count,
// then the text.

#include "platform/win/Encoding.h"
#include "platform/win/Font.h"
#include "platform/win/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace win;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9)
        return 0;
    static HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 1, 1, 0, 0, 0, 0, 0, kTestFontFace);
    uint32_t format;
    std::memcpy(&format, data, 4);
    int16_t width, align;
    std::memcpy(&width, data + 4, 2);
    std::memcpy(&align, data + 6, 2);
    int tabCount = data[8] % 5;
    std::string text(reinterpret_cast<const char*>(data + 9), size - 9);

    std::vector<uint32_t> pixels(64 * 48, 0xFF000000u);
    DcDrawState st;
    st.target = DibPixels{pixels.data(), 64, 48, 64};
    st.font = font;
    st.bkMode = (format >> 30) ? 2 : 1;
    st.textAlign = static_cast<UINT>(align) & 31;
    st.origin = POINT{width % 17, -(width % 13)};
    std::u16string wide = AnsiToWide(text);

    RECT r{-3, -5, width, 40};
    DrawTextOn(st, wide, &r, format & ~DT_CALCRECT);
    r = RECT{-3, -5, width, 40};
    DrawTextOn(st, wide, &r, format | DT_CALCRECT);
    POINT next;
    RECT clip{2, 2, 30, 20};
    TextOutOn(st, width, 10, format & (ETO_OPAQUE | ETO_CLIPPED), &clip, wide, &next);
    int stops[4] = {width, 3 * width, -width, 7};
    TabbedTextOutOn(st, 0, 20, wide, tabCount, stops, width / 3, &next);
    return 0;
}
