#include "platform/win/Files.h"
#include "platform/win/Png.h"

namespace win {

// Kept apart from the codec so that programs that only decode need no file layer.
bool SavePng(const Image& image, std::string_view path) {
    const std::string bytes = EncodePng(image);
    return !bytes.empty() && WriteFileAtomic(path, bytes);
}

} // namespace win
