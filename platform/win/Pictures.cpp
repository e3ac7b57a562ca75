/*
 * Chooses a decoder from the leading signature bytes, not from a name or extension, hands it the
 * whole buffer, and passes on the decoder's own error text; bytes with no known signature give a
 * plain error.
 */
#include "platform/win/Pictures.h"

#include "platform/win/Bmp.h"
#include "platform/win/Gif.h"
#include "platform/win/Jpeg.h"
#include "platform/win/Png.h"

namespace win {

PictureFormat DetectPictureFormat(std::string_view bytes) {
    // substr stops at the end of the data, so input shorter than a signature, even empty, just
    // compares unequal.
    auto starts = [&](std::string_view sig) { return bytes.substr(0, sig.size()) == sig; };
    if (starts("\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (starts("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (starts("GIF87a") || starts("GIF89a"))
        return PictureFormat::Gif;
    if (starts("BM"))
        return PictureFormat::Bmp;
    return PictureFormat::Unknown;
}

PictureResult<Image> DecodePicture(std::string_view bytes) {
    switch (DetectPictureFormat(bytes)) {
    case PictureFormat::Bmp:
        return DecodeBmp(bytes);
    case PictureFormat::Png:
        return DecodePng(bytes);
    case PictureFormat::Jpeg:
        return DecodeJpeg(bytes);
    case PictureFormat::Gif: {
        auto gif = DecodeGif(bytes);
        if (!gif)
            return PictureResult<Image>::Fail(gif.error());
        return std::move(gif->frames.front().image);
    }
    case PictureFormat::Unknown:
        break;
    }
    return PictureResult<Image>::Fail("unknown picture format");
}

} // namespace win
