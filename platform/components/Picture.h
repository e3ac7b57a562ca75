#pragma once
// TPicture holds one graphic of whatever format its bytes are: BMP, PNG,
// JPEG or GIF, told apart by their signatures, never by the file name.
// The non-BMP formats decode into a bitmap (a GIF keeps every frame and its
// delay and shows one frame at a time). PNG saves as PNG; JPEG and GIF are
// read-only here, and saving them raises EInvalidGraphic.

#include "platform/components/Bitmap.h"
#include "platform/win/Gif.h"

#include <memory>
#include <string>
#include <vector>

class TPngImage : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
};

class TJPEGImage : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
};

class TGIFImage : public TBitmap {
public:
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // A frame's transparent pixels leave the canvas as it was, whether or
    // not Transparent is set (a frame without any keeps the bitmap's drawing).
    void Draw(TCanvas* canvas, const win::RECT& r) override;

    int FrameCount() const { return static_cast<int>(frames_.size()); }
    int GetFrame() const { return frame_; }
    // Shows frame i (ignored outside 0..FrameCount-1).
    void SetFrame(int i);
    // Milliseconds frame i stays (0 when unknown or out of range).
    int FrameDelay(int i) const;
    int LoopCount() const { return loopCount_; }

private:
    std::vector<win::GifFrame> frames_;
    int frame_ = 0;
    int loopCount_ = -1;
};

class TPicture : public TObject {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // nullptr when empty.
    TGraphic* Graphic() const { return graphic_.get(); }
    // The graphic as a bitmap; an empty picture (or another kind of graphic)
    // is replaced by a new empty bitmap.
    TBitmap* Bitmap();
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    void Assign(const TPicture& source);
    void Clear() { SetGraphic(nullptr); }

    int GetWidth() const { return graphic_ ? graphic_->GetWidth() : 0; }
    int GetHeight() const { return graphic_ ? graphic_->GetHeight() : 0; }

    // By content; EInvalidGraphic "Unknown picture file format" for anything
    // else (the picture keeps what it held).
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& path);
    // In the graphic's own format; nothing for an empty picture.
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& path);

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TGraphic> graphic_;
};
