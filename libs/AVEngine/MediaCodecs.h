#pragma once
// Pictures and codecs of the AV control: I420 pictures, the conversions to
// and from the 32-bit pixels of the platform, VP8 through libvpx and Opus
// through libopus. Every call checks its sizes; a codec that fails to open
// or to take a packet says so and the stream goes on without that packet.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Image.h"

namespace av {

constexpr unsigned kMaxVideoWidth = 1920, kMaxVideoHeight = 1088;

struct Picture {
    int width = 0, height = 0; // even sizes only
    std::vector<uint8_t> y, u, v;

    void Resize(int w, int h);
    bool Empty() const { return width <= 0 || height <= 0; }
};

// A view of decoded planes with their strides.
struct PlaneView {
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr;
    const uint8_t* v = nullptr;
    int yStride = 0, uStride = 0, vStride = 0;
    int width = 0, height = 0;

    static PlaneView Of(const Picture& p);
};

// BT.601 studio range, as VP8 expects.
void BgraToPicture(const uint32_t* pixels, int width, int height, Picture& out);
// Draws the source rectangle (sx, sy, sw, sh) of `src`, nearest neighbour,
// into a dw x dh picture of opaque 0xFFRRGGBB pixels.
void DrawScaled(const PlaneView& src, int sx, int sy, int sw, int sh, uint32_t* dst, int dw, int dh);
win::Image PictureToImage(const PlaneView& src);

class Vp8Encoder {
public:
    Vp8Encoder();
    ~Vp8Encoder();
    bool Open(int width, int height, int fps, int kbps);
    // The coded frame (empty when the encoder dropped it), and whether it is a key frame.
    bool Encode(const Picture& p, bool forceKey, std::string& out, bool& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Vp8Decoder {
public:
    Vp8Decoder();
    ~Vp8Decoder();
    // False for a frame the decoder refused; the last good picture stays.
    bool Decode(const uint8_t* data, size_t size, PlaneView& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

constexpr int kAudioRate = 16000;
constexpr int kAudioFrame = kAudioRate / 50; // 20 ms, mono

class OpusEnc {
public:
    ~OpusEnc();
    bool Open();
    // One 20 ms frame of kAudioFrame samples.
    bool Encode(const int16_t* pcm, std::string& out);

private:
    void* enc_ = nullptr;
};

class OpusDec {
public:
    ~OpusDec();
    bool Open();
    // Fills kAudioFrame samples; a null packet conceals a lost one. False for a bad packet.
    bool Decode(const uint8_t* data, size_t size, int16_t* pcm);

private:
    void* dec_ = nullptr;
};

// The level of sound on the control's scale: the peak, 0..300.
uint32_t SoundLevel(const int16_t* pcm, size_t count);

} // namespace av
