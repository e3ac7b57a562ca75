#pragma once
// A small pixel target with a drawing state for text tests, and readers that
// turn pixels into strings so expectations read as pictures.

#include "platform/win/DcState.h"
#include "platform/win/Font.h"
#include "platform/win/GdiObject.h"

#include <string>
#include <vector>

namespace win::test {

// Background pixels carry alpha 0xFF so that every pixel text touches shows.
constexpr uint32_t kPaper = 0xFF808080u;

struct TextCanvas {
    std::vector<uint32_t> pixels;
    DcDrawState st;

    TextCanvas(int w, int h, HFONT font)
        : pixels(static_cast<size_t>(w) * static_cast<size_t>(h), kPaper)
    {
        st.target = DibPixels{pixels.data(), w, h, w};
        st.font = font;
        st.textColor = RGB(255, 0, 0);
        st.bkMode = 1;
        st.bkColor = RGB(0, 0, 255);
    }

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(st.target.width) + static_cast<size_t>(x)]; }
    bool Ink(int x, int y) const { return At(x, y) != kPaper; }

    // '#' for a touched pixel, '.' for paper, over [x0, x1) of row y.
    std::string Row(int y, int x0, int x1) const
    {
        std::string s;
        for (int x = x0; x < x1; ++x)
            s += Ink(x, y) ? '#' : '.';
        return s;
    }

    // Bounding box of the touched pixels; empty when none.
    RECT InkBox() const
    {
        RECT r{st.target.width, st.target.height, 0, 0};
        for (int y = 0; y < st.target.height; ++y)
            for (int x = 0; x < st.target.width; ++x)
                if (Ink(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r.right == 0 ? RECT{} : r;
    }

    int InkCount() const
    {
        int n = 0;
        for (uint32_t p : pixels)
            n += p != kPaper;
        return n;
    }

    void Clear() { std::fill(pixels.begin(), pixels.end(), kPaper); }
};

// A test-font handle freed with the scope.
struct ScopedFont {
    HFONT h;
    explicit ScopedFont(HFONT f) : h(f) {}
    ~ScopedFont() { GdiRemove(h); }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    operator HFONT() const { return h; }
};

inline HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false,
                      bool underline = false, bool strikeOut = false)
{
    return CreateFontA(height, 0, 0, 0, weight, italic, underline, strikeOut, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

inline HFONT TestFont(int height = -16, bool underline = false, bool strikeOut = false)
{
    return MakeFont(kTestFontFace, height, FW_NORMAL, false, underline, strikeOut);
}

} // namespace win::test
