#pragma once
// PNG through libpng.
//
// Decode: every colour type, bit depth and interlacing; palettes and grey
// are expanded, 16-bit samples reduced to their high byte, tRNS applied as
// alpha. The Image keeps the source's colour type, bit depth, palette (with
// the tRNS alphas) and the tRNS colour of grey/RGB pictures; hasAlpha is set
// for colour types 4 and 6 and whenever tRNS is present. A file is accepted
// only up to a valid IEND: a truncated file is an error.
//
// Encode: in the Image's colour type and bit depth when its pixels still fit
// them (palette: every pixel is a palette entry, alpha included; grey: R = G =
// B and, below 8 bits, an exact level; a tRNS colour is written back);
// otherwise RGBA when hasAlpha and some pixel is not opaque, else RGB.
// Without hasAlpha the alpha bytes are ignored (screenshots of GDI-drawn
// buffers carry no meaningful alpha). An empty picture, or a failure inside
// libpng, gives an empty string.

#include "platform/win/Image.h"
#include "platform/win/Pictures.h"

#include <string>
#include <string_view>

namespace win {

PictureResult<Image> DecodePng(std::string_view bytes);
std::string EncodePng(const Image& image);
// EncodePng written to a system path (mapped by the file layer), through a
// temporary file so that a crash never leaves half a picture.
bool SavePng(const Image& image, std::string_view path);

} // namespace win
