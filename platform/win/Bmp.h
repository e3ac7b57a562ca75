#pragma once
// BMP files, read and written by our own code.
//
// Read: 1, 4, 8, 16, 24 and 32 bits per pixel; BI_RGB and BI_BITFIELDS
// (16 and 32 bits); bottom-up and top-down (negative height); the core
// (12-byte), info (40), V2/V3 (52/56), V4 (108) and V5 (124) headers; RLE8
// and RLE4.
// Every header field is checked against the bytes before anything is
// allocated; a run-length picture far larger than its coded data could
// cover is refused (past 1 M pixels, 4096 pixels per byte of data). Pixels
// of a 32-bit BI_RGB file keep their fourth byte as alpha unchanged
// (hasAlpha is set); 32-bit BI_BITFIELDS takes alpha from the alpha
// mask when there is one; every other depth gives A = 0xFF. Palette indexes
// beyond the colour table give opaque black. bitDepth and palette are filled
// in (palette for 1, 4 and 8 bits).
//
// Write: 14-byte file header, 40-byte info header, BI_RGB, bottom-up rows
// padded to 4 bytes, exact bfSize. With a palette of at most 256 colours that
// holds every pixel (and no pixel with alpha other than 0xFF) the file is 1, 4
// or 8 bits per pixel (the Image's bitDepth when the palette fits it, else 8)
// with that colour table; otherwise 32 bits when hasAlpha, else 24 bits.

#include "platform/win/Image.h"
#include "platform/win/Pictures.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace win {

struct BmpRead {
    Image image;
    // Bytes the file takes from its start: bfSize when it covers the headers,
    // colour table and pixel rows and lies within the bytes given; otherwise
    // the end of the pixel rows. A stream read consumes exactly this much.
    size_t size = 0;
};

// Reads the BMP file starting at bytes[offset]; bytes after it are ignored.
PictureResult<BmpRead> ReadBmp(std::string_view bytes, size_t offset = 0);
// A whole BMP file.
PictureResult<Image> DecodeBmp(std::string_view bytes);

std::string EncodeBmp(const Image& image);

} // namespace win
