/*
 * Detects, decodes, draws and copies pictures. TPicture peeks at the leading bytes, creates the
 * matching graphic, lets it read the stream and takes ownership only once that has succeeded. The
 * PNG, JPEG and GIF classes decode the rest of the stream and assign the result to their bitmap
 * base, with a decoder error turned into EInvalidGraphic. Changes in the held graphic reach the
 * owner through TPicture::OnChange.
 */
#include "platform/components/Picture.h"

#include "platform/components/Streams.h"
#include "platform/win/Gdi.h"
#include "platform/win/Jpeg.h"
#include "platform/win/Png.h"

using namespace win;

namespace {

// The rest of the stream; the stream ends up at its end (the decoders take
// whole files).
std::string Rest(TStream& stream)
{
    // A position at or past the end gives an empty string, which is left for the decoder to judge.
    const int64_t left = stream.GetSize() - stream.GetPosition();
    std::string bytes(static_cast<size_t>(left > 0 ? left : 0), '\0');
    if (left > 0) stream.ReadBuffer(bytes.data(), left);
    return bytes;
}

template <class R>
R Check(PictureResult<R> r)
{
    // The error is tested first because the result may only be dereferenced when it holds a value.
    if (!r) throw EInvalidGraphic(r.error());
    return std::move(*r);
}

} // namespace

void TPngImage::LoadFromStream(TStream& stream)
{
    const Image img = Check(DecodePng(Rest(stream)));
    Assign(img);
}

void TPngImage::SaveToStream(TStream& stream)
{
    const std::string bytes = EncodePng(ToImage());
    // Checked before writing, so an empty encoding leaves the stream untouched.
    if (bytes.empty()) throw EInvalidGraphic("PNG: nothing to write");
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TJPEGImage::LoadFromStream(TStream& stream)
{
    const Image img = Check(DecodeJpeg(Rest(stream)));
    Assign(img);
}

void TJPEGImage::SaveToStream(TStream&) { throw EInvalidGraphic("JPEG images cannot be saved"); }

void TGIFImage::LoadFromStream(TStream& stream)
{
    GifAnimation anim = Check(DecodeGif(Rest(stream)));
    frames_ = std::move(anim.frames);
    loopCount_ = anim.loopCount;
    // SetFrame ignores the frame already shown. With frame_ at 0, from the start or an earlier
    // load, SetFrame(0) would return early and the new first frame would not reach the bitmap; -1
    // matches no index.
    frame_ = -1;
    SetFrame(0);
}

void TGIFImage::SaveToStream(TStream&) { throw EInvalidGraphic("GIF images cannot be saved"); }

void TGIFImage::Draw(TCanvas* canvas, const RECT& r)
{
    if (GetPixelFormat() != TPixelFormat::pf32bit) {
        TBitmap::Draw(canvas, r);
        return;
    }
    const HDC dst = canvas ? canvas->GetHandle() : 0;
    const HDC src = Canvas()->GetHandle();
    if (!dst || !src || Empty()) return;
    // A composed frame is opaque or fully clear (0x00000000) pixel by pixel,
    // which is already premultiplied.
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dst, r.left, r.top, RectW(r), RectH(r), src, 0, 0, GetWidth(), GetHeight(), blend);
}

void TGIFImage::SetFrame(int i)
{
    if (i < 0 || i >= FrameCount() || i == frame_) return;
    frame_ = i;
    Assign(frames_[static_cast<size_t>(i)].image);
}

int TGIFImage::FrameDelay(int i) const
{
    return i >= 0 && i < FrameCount() ? frames_[static_cast<size_t>(i)].delayMs : 0;
}

// ---------------------------------------------------------------- TPicture

void TPicture::Changed()
{
    if (OnChange) OnChange(this);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    // The callback holds a raw pointer to this picture, which cannot be copied, and passes on
    // later changes of the graphic. Swapping the graphic itself fires nothing, so Changed is
    // called by hand below, also after a clear.
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

TBitmap* TPicture::Bitmap()
{
    // The typeid test demands exactly TBitmap: a PNG, JPEG or GIF passes the cast too, but is
    // discarded and replaced by an empty bitmap.
    if (auto* b = dynamic_cast<TBitmap*>(graphic_.get()); b && typeid(*b) == typeid(TBitmap)) return b;
    SetGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(graphic_.get());
}

void TPicture::Assign(const TPicture& s)
{
    if (&s == this) return;
    if (!s.graphic_) return Clear();
    // Every format holds its pixels as a bitmap; a copy keeps the kind.
    auto* src = dynamic_cast<TBitmap*>(s.graphic_.get());
    if (!src) return Clear();
    std::unique_ptr<TBitmap> copy;
    if (dynamic_cast<TPngImage*>(src)) copy = std::make_unique<TPngImage>();
    else if (dynamic_cast<TJPEGImage*>(src)) copy = std::make_unique<TJPEGImage>();
    else copy = std::make_unique<TBitmap>();
    copy->Assign(*src);
    SetGraphic(std::move(copy));
}

void TPicture::LoadFromStream(TStream& stream)
{
    const int64_t start = stream.GetPosition();
    char head[16] = {};
    const int64_t n = stream.Read(head, sizeof head);
    // The decoder needs the signature bytes as well, so the stream must be able to seek back.
    // Detection gets just the n bytes read, which may be fewer than 16.
    stream.SetPosition(start);
    std::unique_ptr<TGraphic> g;
    switch (DetectPictureFormat(std::string_view(head, static_cast<size_t>(n > 0 ? n : 0)))) {
    case PictureFormat::Bmp: g = std::make_unique<TBitmap>(); break;
    case PictureFormat::Png: g = std::make_unique<TPngImage>(); break;
    case PictureFormat::Jpeg: g = std::make_unique<TJPEGImage>(); break;
    case PictureFormat::Gif: g = std::make_unique<TGIFImage>(); break;
    case PictureFormat::Unknown: throw EInvalidGraphic("Unknown picture file format");
    }
    g->LoadFromStream(stream);
    SetGraphic(std::move(g));
}

void TPicture::LoadFromFile(const std::string& path)
{
    TFileStream stream(path, fmOpenRead);
    LoadFromStream(stream);
}

void TPicture::SaveToStream(TStream& stream)
{
    if (graphic_) graphic_->SaveToStream(stream);
}

void TPicture::SaveToFile(const std::string& path)
{
    if (graphic_) graphic_->SaveToFile(path);
}
