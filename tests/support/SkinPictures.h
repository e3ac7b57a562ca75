#pragma once
// Coordinate-coded test pictures: every pixel tells where it came from, so a
// cut, tiled or stretched copy proves its origin pixel by pixel without
// golden images. Pixel (x, y) of picture k (0..15) is
//   R = x mod 256, G = y mod 256, B = 16 k + 4 (x div 256) + (y div 256)
// (x and y below 1024), alpha 255.

#include "skin/data/bsBitmap.h"

#include <cstdint>

namespace skintest {

struct Origin {
    int x = -1;
    int y = -1;
    int k = -1;
    friend bool operator==(const Origin&, const Origin&) = default;
};

inline TbsColor Code(int x, int y, int k = 0)
{
    const uint32_t b = uint32_t(k & 15) * 16 + uint32_t((x >> 8) & 3) * 4 + uint32_t((y >> 8) & 3);
    return 0xFF000000u | (uint32_t(x & 0xFF) << 16) | (uint32_t(y & 0xFF) << 8) | b;
}

inline Origin Decode(TbsColor c)
{
    const int b = int(c & 0xFF);
    return Origin{int((c >> 16) & 0xFF) + ((b >> 2) & 3) * 256, int((c >> 8) & 0xFF) + (b & 3) * 256, b >> 4};
}

// A w x h coordinate-coded TbsBitmap.
inline void MakeCoded(TbsBitmap& bmp, int w, int h, int k = 0)
{
    bmp.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *bmp.GetPixelPtr(x, y) = Code(x, y, k);
}

inline void Fill(TbsBitmap& bmp, TbsColor c)
{
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) *bmp.GetPixelPtr(x, y) = c;
}

} // namespace skintest
