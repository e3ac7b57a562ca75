/*
 * Keeps a picture in a DIB section that GDI draws on through the canvas's DC and code reaches
 * directly through bits_. SetSize is where the section is replaced, so bitmap_, bits_, width_ and
 * height_ change together there. Loading and Assign go through SetSize; saving and copying go
 * through ToImage. A pointer from ScanLine holds only until the section is next replaced.
 */
#include "platform/components/Bitmap.h"

#include "platform/components/Streams.h"
#include "platform/win/Bmp.h"
#include "platform/win/Gdi.h"

#include <algorithm>
#include <cstring>

using namespace win;

// The canvas's DC holds the bitmap selected; it is dropped whenever the
// bitmap is replaced and made again on the next drawing.
class TBitmap::BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* owner) : owner_(owner) {}
    ~BitmapCanvas() override { FreeContext(); }

    void FreeContext()
    {
        // GetHandle would make a DC just to delete it, hence the question first.
        HDC dc = HandleAllocated() ? GetHandle() : 0;
        if (!dc) return;
        // SetHandle takes the canvas's tools out of the DC, which must happen while the DC still
        // exists.
        SetHandle(0);
        DeleteDC(dc);
    }

protected:
    void CreateHandle() override
    {
        // A bitmap never sized has no section to select. SetSize makes one, and its own call to
        // FreeContext finds no DC yet and returns.
        if (!owner_->bitmap_) owner_->SetSize(0, 0);
        HDC dc = CreateCompatibleDC(0);
        SelectObject(dc, owner_->bitmap_);
        SetHandle(dc);
    }

private:
    TBitmap* owner_;
};

TBitmap::TBitmap() : canvas_(std::make_unique<BitmapCanvas>(this)) {}

TBitmap::~TBitmap()
{
    // The canvas goes first, because GDI does not delete a bitmap that is still selected into a
    // DC.
    canvas_.reset();
    if (bitmap_) DeleteObject(bitmap_);
}

void TBitmap::SetSize(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (bitmap_ && w == width_ && h == height_) return;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the check. Both
    // throws come before any member changes, so a refused size leaves the old picture whole.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxPicturePixels)
        throw EOutOfMemory("Out of memory");
    uint32_t* bits = nullptr;
    HBITMAP bmp = CreateDIBSection32(w, h, &bits);
    if (!bmp) throw EOutOfMemory("Out of memory");
    // Copied row by row because the row lengths differ. Growing 4 x 2 to 6 x 3 copies 4 pixels of
    // two rows, the second from offset 4 to offset 6.
    const int keepW = bits && bits_ ? std::min(w, width_) : 0;
    for (int y = 0; keepW > 0 && y < std::min(h, height_); ++y)
        std::memcpy(bits + static_cast<size_t>(y) * w, bits_ + static_cast<size_t>(y) * width_,
                    sizeof(uint32_t) * keepW);
    canvas_->FreeContext();
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = bmp;
    bits_ = bits;
    width_ = w;
    height_ = h;
    Changed();
}

uint32_t* TBitmap::ScanLine(int y)
{
    if (y < 0 || y >= height_) throw EInvalidGraphic("Scan line index out of range");
    return bits_ + static_cast<size_t>(y) * width_;
}

TCanvas* TBitmap::Canvas() { return canvas_.get(); }

Image TBitmap::ToImage() const
{
    Image img(width_, height_);
    if (width_ && height_) std::memcpy(img.pixels.data(), bits_, img.pixels.size() * sizeof(uint32_t));
    if (format_ == TPixelFormat::pf32bit) img.hasAlpha = true;
    else
        for (auto& p : img.pixels) p |= 0xFF000000u;
    img.bitDepth = format_ == TPixelFormat::pf32bit ? 32 : 24;
    return img;
}

void TBitmap::Assign(const Image& image)
{
    // Emptied first so that SetSize has no old pixels to carry over. If the new size is then
    // refused, the bitmap is left empty.
    SetSize(0, 0);
    SetSize(image.width, image.height);
    if (!image.pixels.empty()) std::memcpy(bits_, image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
    format_ = image.hasAlpha ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
    // SetSize reported its change before the pixels were copied, so the finished picture is
    // reported again.
    Changed();
}

void TBitmap::Assign(const TBitmap& s)
{
    if (&s == this) return;
    Assign(s.ToImage());
    format_ = s.format_;
    transparent_ = s.transparent_;
    TransparentMode = s.TransparentMode;
    transparentColor_ = s.transparentColor_;
}

TColor TBitmap::GetTransparentColor() const
{
    if (TransparentMode == TTransparentMode::tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    // Rows run top-down, so the bottom-left pixel starts the last row. A pixel 0xFF102030 becomes
    // the colour 0x00302010, since RGB puts red in the lowest byte.
    const uint32_t p = bits_[static_cast<size_t>(height_ - 1) * width_];
    return static_cast<TColor>(RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)));
}

void TBitmap::SetTransparentColor(TColor c)
{
    transparentColor_ = c;
    TransparentMode = c == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
    Changed();
}

void TBitmap::Draw(TCanvas* canvas, const RECT& r)
{
    HDC dst = canvas ? canvas->GetHandle() : 0;
    HDC src = Canvas()->GetHandle();
    if (!dst || !src || Empty()) return;
    if (transparent_)
        TransparentBlt(dst, r.left, r.top, RectW(r), RectH(r), src, 0, 0, width_, height_,
                       ColorToRGB(GetTransparentColor()));
    else
        StretchBlt(dst, r.left, r.top, RectW(r), RectH(r), src, 0, 0, width_, height_, canvas->CopyMode);
}

void TBitmap::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.GetPosition();
    const int64_t left = stream.GetSize() - start;
    if (left <= 0) throw EInvalidGraphic("Bitmap image is not valid");
    std::string bytes(static_cast<size_t>(left), '\0');
    // Everything left is read, then the position is set by the size the reader found: from 100 in
    // a stream of 200, a 70-byte bitmap leaves it at 170. A failed read puts it back to 100.
    stream.ReadBuffer(bytes.data(), left);
    auto read = ReadBmp(bytes);
    if (!read) {
        stream.SetPosition(start);
        throw EInvalidGraphic("Bitmap image is not valid");
    }
    stream.SetPosition(start + static_cast<int64_t>(read->size));
    Assign(read->image);
    // The file's bit depth decides here, overriding the format Assign chose from the alpha flag.
    format_ = read->image.bitDepth == 32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit;
}

void TBitmap::SaveToStream(TStream& stream)
{
    const std::string bytes = EncodeBmp(ToImage());
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}
