#pragma once
// A memory DC over a small 32-bit DIB for pixel-exact drawing tests.

#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <string>

namespace win::test {

struct Canvas {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HBITMAP old = 0;
    uint32_t* bits = nullptr;
    int w = 0, h = 0;

    Canvas(int width, int height, uint32_t fill = 0xEEEEEEEEu) : w(width), h(height)
    {
        dc = CreateCompatibleDC(0);
        bmp = CreateDIBSection32(w, h, &bits);
        old = SelectObject(dc, bmp);
        Fill(fill);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(uint32_t v)
    {
        for (int i = 0; i < w * h; ++i)
            bits[i] = v;
    }
    uint32_t& At(int x, int y) { return bits[y * w + x]; }

    // One character per pixel: '#' where the pixel equals on, '.' elsewhere.
    std::string Mask(uint32_t on) const
    {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                s += bits[y * w + x] == on ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

} // namespace win::test
