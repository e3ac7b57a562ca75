/*
 * Loads, stores, classifies and draws a picture held as 0xAARRGGBB pixels with straight alpha.
 * Changes to the picture go through Touched, which drops the premultiplied copy and takes a new
 * stamp; Draw rebuilds that copy when it is next needed.
 */
#include "skin/data/bsPngImage.h"

#include "skin/data/bsSkinImage.h"
#include "platform/win/Png.h"

#include <algorithm>

uint64_t TbsPngImage::NewStamp()
{
    // One counter serves all pictures and starts at 1, so a holder can use 0 for "nothing made
    // yet".
    static uint64_t last = 0;
    return ++last;
}

bool TbsPngImage::LoadFromData(std::string_view bytes)
{
    // Done before decoding because the picture changes either way: a failed load replaces it with
    // an empty one.
    Touched();
    auto result = win::DecodePng(bytes);
    if (!result.ok()) {
        image_ = win::Image();
        return false;
    }
    image_ = std::move(result.value());
    return true;
}

std::string TbsPngImage::SaveToData() const
{
    return Empty() ? std::string() : win::EncodePng(image_);
}

void TbsPngImage::AssignBitmap(const TbsPictureRef& bitmap)
{
    // Negative sizes count as 0 and give an empty picture.
    win::Image img(std::max(bitmap.width, 0), std::max(bitmap.height, 0));
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.At(x, y) = 0xFF000000u | (bitmap.Pixel(x, y) & 0x00FFFFFFu);
    img.pngColorType = COLOR_RGB;
    img.bitDepth = 8;
    image_ = std::move(img);
    Touched();
}

int TbsPngImage::TransparencyMode() const
{
    switch (ColorType()) {
    case COLOR_GRAYSCALEALPHA:
    case COLOR_RGBALPHA:
        return ptmPartial;
    case COLOR_PALETTE: {
        // Entry alphas 0, 255, 255 give ptmBit; 0, 0, 255 give ptmPartial, since two clear entries
        // cannot be told by one colour; 128, 255 give ptmPartial too.
        int clear = 0, partial = 0;
        for (uint32_t entry : image_.palette) {
            const uint32_t a = entry >> 24;
            if (a == 0) ++clear;
            else if (a != 255) ++partial;
        }
        if (clear == 0 && partial == 0) return ptmNone;
        return clear == 1 && partial == 0 ? ptmBit : ptmPartial;
    }
    default:
        return image_.transparentColor ? ptmBit : ptmNone;
    }
}

uint32_t TbsPngImage::TransparentColor() const
{
    if (ColorType() == COLOR_PALETTE) {
        for (uint32_t entry : image_.palette)
            if ((entry >> 24) == 0) return entry & 0x00FFFFFFu;
        // 0 is also a valid black, so the mode has to be checked before this colour is used.
        return 0;
    }
    return image_.transparentColor.value_or(0) & 0x00FFFFFFu;
}

void TbsPngImage::AddAlphaChannel()
{
    const int type = ColorType();
    // Palette pictures are left as they are, and the two alpha types already have their channel.
    if (type != COLOR_GRAYSCALE && type != COLOR_RGB) return;
    for (auto& p : image_.pixels) p |= 0xFF000000u;
    image_.pngColorType = type == COLOR_GRAYSCALE ? COLOR_GRAYSCALEALPHA : COLOR_RGBALPHA;
    image_.bitDepth = 8;
    // The transparent colour is lost here; a caller that still needs it must read it beforehand,
    // as MakeTranslucentPng does.
    image_.transparentColor.reset();
    image_.hasAlpha = true;
    Touched();
}

void TbsPngImage::Draw(win::HDC dc, const win::RECT& r) const
{
    if (Empty() || r.right <= r.left || r.bottom <= r.top) return;
    if (!drawn_) {
        auto temp = std::make_shared<TbsBitmap>();
        temp->SetSize(image_.width, image_.height);
        std::copy(image_.pixels.begin(), image_.pixels.end(), temp->Bits());
        // The layer's blend takes premultiplied colours.
        PremultiplyAlpha(*temp);
        // Kept as a pointer to const, so copies made by Assign can share it; a later change to one
        // copy resets only its own pointer.
        drawn_ = std::move(temp);
    }
    win::BLENDFUNCTION blend;
    blend.AlphaFormat = win::AC_SRC_ALPHA;
    win::AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, drawn_->DC(), 0, 0, image_.width,
                    image_.height, blend);
}
