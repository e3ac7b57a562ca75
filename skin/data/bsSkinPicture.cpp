#include "skin/data/bsSkinPicture.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstring>
#include <utility>

TbsSkinPicture::~TbsSkinPicture() { Clear(); }

TbsSkinPicture::TbsSkinPicture(TbsSkinPicture&& other) noexcept { *this = std::move(other); }

TbsSkinPicture& TbsSkinPicture::operator=(TbsSkinPicture&& other) noexcept
{
    if (this != &other) {
        Clear();
        std::swap(handle_, other.handle_);
        std::swap(bits_, other.bits_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(hasAlpha_, other.hasAlpha_);
    }
    return *this;
}

const uint32_t* TbsSkinPicture::ScanLine(int y) const
{
    if (!bits_ || y < 0 || y >= height_)
        return nullptr;
    return bits_ + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

void TbsSkinPicture::Clear()
{
    if (handle_)
        win::DeleteObject(handle_);
    handle_ = 0;
    bits_ = nullptr;
    width_ = height_ = 0;
    hasAlpha_ = false;
}

void TbsSkinPicture::Assign(const win::Image& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        Clear();
        return;
    }
    uint32_t* bits = nullptr;
    const win::HBITMAP h = win::CreateDIBSection32(image.width, image.height, &bits);
    if (!h || !bits) {
        if (h)
            win::DeleteObject(h);
        throw EOutOfMemory(Format("Cannot make a bitmap of %d x %d pixels", image.width, image.height));
    }
    std::memcpy(bits, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    Clear();
    handle_ = h;
    bits_ = bits;
    width_ = image.width;
    height_ = image.height;
    hasAlpha_ = image.hasAlpha;
}

win::Image TbsSkinPicture::ToImage() const
{
    win::Image image;
    if (Empty())
        return image;
    image.width = width_;
    image.height = height_;
    image.pixels.assign(bits_, bits_ + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    image.hasAlpha = hasAlpha_;
    return image;
}

size_t TbsSkinPicture::LoadFromBmp(std::string_view bytes, size_t offset)
{
    if (offset > bytes.size())
        throw EReadError("Bitmap image is not valid: no data");
    win::PictureResult<win::BmpRead> read = win::ReadBmp(bytes, offset);
    if (!read.ok())
        throw EReadError("Bitmap image is not valid: " + read.error());
    if (read->size == 0 || read->size > bytes.size() - offset)
        throw EReadError("Bitmap image is not valid: its size runs past the data");
    Assign(read->image);
    return read->size;
}

std::string TbsSkinPicture::SaveToBmp() const
{
    if (Empty())
        return {};
    return win::EncodeBmp(ToImage());
}
