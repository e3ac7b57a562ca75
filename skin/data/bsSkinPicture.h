#pragma once
// One picture of a skin: 32-bit pixels (0xAARRGGBB, rows top-down) and the
// DIB section the drawing layer blits from, or nothing. Skins carry their
// pictures as BMP file images; LoadFromBmp reads one such image out of a
// buffer and tells how many bytes it took, so the next item follows it.
//
// The DIB section is made when its handle is first asked for (the pixels
// move into it then): a skin load decodes every picture, but a frame or
// control blits only some of them.

#include "platform/win/Image.h"
#include "platform/win/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TbsSkinPicture {
public:
    TbsSkinPicture() = default;
    ~TbsSkinPicture();
    TbsSkinPicture(TbsSkinPicture&& other) noexcept;
    TbsSkinPicture& operator=(TbsSkinPicture&& other) noexcept;
    TbsSkinPicture(const TbsSkinPicture&) = delete;
    TbsSkinPicture& operator=(const TbsSkinPicture&) = delete;

    bool Empty() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The bitmap handle (0 when empty, or when no bitmap could be made); it
    // stays owned by the picture.
    win::HBITMAP Handle() const;
    // Row y, nullptr outside the picture.
    const uint32_t* ScanLine(int y) const;
    bool HasAlpha() const { return hasAlpha_; }

    void Clear();
    // Takes the pixels of a decoded image (an empty image empties the picture).
    void Assign(const win::Image& image);
    void Assign(win::Image&& image);
    win::Image ToImage() const;

    // Reads the BMP image that starts at bytes[offset]; returns the bytes it
    // took. A damaged image raises EReadError with the reason and leaves the
    // picture as it was.
    size_t LoadFromBmp(std::string_view bytes, size_t offset = 0);
    // A canonical BMP file image of the picture ("" when empty).
    std::string SaveToBmp() const;

private:
    // The pixels live in pixels_ until the handle is made, then in the DIB.
    mutable std::vector<uint32_t> pixels_;
    mutable win::HBITMAP handle_ = 0;
    mutable uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
};
