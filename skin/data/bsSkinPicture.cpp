/*
 * Holds one picture's pixels in a vector or, after the first successful Handle call, in a DIB
 * section; a nonzero handle_ tells which of the two is current. ScanLine hides that difference, so
 * ToImage and SaveToBmp read either state. LoadFromBmp checks the whole read before it hands the
 * image to Assign, which drops the old contents first. Row pointers stay good only until the
 * pixels move or are cleared, and a first Handle call moves them.
 */
#include "skin/data/bsSkinPicture.h"

#include "platform/components/SysUtils.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <utility>

TbsSkinPicture::~TbsSkinPicture() { Clear(); }

TbsSkinPicture::TbsSkinPicture(TbsSkinPicture&& other) noexcept { *this = std::move(other); }

TbsSkinPicture& TbsSkinPicture::operator=(TbsSkinPicture&& other) noexcept
{
    if (this != &other) {
        // Frees the own bitmap first, so the swaps leave other empty and no handle has two owners.
        Clear();
        std::swap(pixels_, other.pixels_);
        std::swap(handle_, other.handle_);
        std::swap(bits_, other.bits_);
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(hasAlpha_, other.hasAlpha_);
    }
    return *this;
}

win::HBITMAP TbsSkinPicture::Handle() const
{
    if (handle_ || Empty())
        return handle_;
    // The section takes the decoded pixels over: no second copy of a large
    // picture is filled and copied at its first paint.
    uint32_t* bits = nullptr;
    const win::HBITMAP h = win::CreateDIBSection32(width_, height_, pixels_, &bits);
    // handle_ is still 0 after a failure, so the next call tries again.
    if (!h)
        return 0;
    handle_ = h;
    bits_ = bits;
    return handle_;
}

const uint32_t* TbsSkinPicture::ScanLine(int y) const
{
    if (Empty() || y < 0 || y >= height_)
        return nullptr;
    const uint32_t* base = handle_ ? bits_ : pixels_.data();
    // Rows of 32-bit pixels need no padding, so row 2 of a picture 10 wide starts at pixel 20.
    return base + static_cast<size_t>(y) * static_cast<size_t>(width_);
}

void TbsSkinPicture::Clear()
{
    if (handle_)
        win::DeleteObject(handle_);
    handle_ = 0;
    bits_ = nullptr;
    // The swap gives the memory back; clear() would keep the capacity.
    std::vector<uint32_t>().swap(pixels_);
    width_ = height_ = 0;
    hasAlpha_ = false;
}

void TbsSkinPicture::Assign(const win::Image& image) { Assign(win::Image(image)); }

void TbsSkinPicture::Assign(win::Image&& image)
{
    Clear();
    // ScanLine trusts width times height, so an image whose pixel count disagrees leaves the
    // picture empty.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    pixels_ = std::move(image.pixels);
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
    const uint32_t* first = ScanLine(0);
    image.pixels.assign(first, first + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    image.hasAlpha = hasAlpha_;
    return image;
}

size_t TbsSkinPicture::LoadFromBmp(std::string_view bytes, size_t offset)
{
    // Also keeps bytes.size() - offset below from wrapping around.
    if (offset > bytes.size())
        throw EReadError("Bitmap image is not valid: no data");
    win::PictureResult<win::BmpRead> read = win::ReadBmp(bytes, offset);
    if (!read.ok())
        throw EReadError("Bitmap image is not valid: " + read.error());
    // A size of 0 would leave a caller that steps by the result on the same spot.
    if (read->size == 0 || read->size > bytes.size() - offset)
        throw EReadError("Bitmap image is not valid: its size runs past the data");
    Assign(std::move(read->image));
    return read->size;
}

std::string TbsSkinPicture::SaveToBmp() const
{
    if (Empty())
        return {};
    return win::EncodeBmp(ToImage());
}
