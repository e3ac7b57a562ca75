#pragma once
// JPEG decoding through libjpeg. Grey, YCbCr/RGB and CMYK/YCCK pictures all
// become opaque RGB (bitDepth 8, hasAlpha false). libjpeg's errors end the
// decode with an error result; a file that ends before its last scan is an
// error too. Progressive files of more than 1000 scans are refused (they only
// serve to burn time).

#include "platform/win/Image.h"
#include "platform/win/Pictures.h"

#include <string_view>

namespace win {

PictureResult<Image> DecodeJpeg(std::string_view bytes);

} // namespace win
