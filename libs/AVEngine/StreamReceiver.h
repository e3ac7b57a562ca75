#pragma once
// What a receiving AV control makes of the datagrams of one stream: video
// fragments put back together into frames and decoded, Opus packets decoded.
// Datagrams come from the network: anything may be damaged, repeated, late
// or hostile. Memory is bounded (a few frames in assembly, each at most
// kMaxFragments fragments), old and repeated frames are dropped, and after a
// loss only a key frame restarts the picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "libs/AVEngine/MediaCodecs.h"

namespace av {

class StreamReceiver {
public:
    StreamReceiver();

    std::function<void(const PlaneView&, uint32_t stampMs)> OnPicture;
    std::function<void(const int16_t* pcm, size_t count)> OnSound;
    std::function<void()> OnNeedKey; // a key frame is needed to go on

    void Feed(const uint8_t* data, size_t size);

    size_t FramesInAssembly() const { return partial_.size(); }
    size_t BytesInAssembly() const;

private:
    struct Partial {
        uint16_t count = 0;
        uint16_t have = 0;
        bool key = false;
        uint32_t stamp = 0;
        std::vector<std::string> frags;
    };
    void FeedVideo(uint32_t seq, uint16_t index, uint16_t count, bool key, uint32_t stamp, const uint8_t* p,
                   size_t n);
    void FeedAudio(uint32_t seq, const uint8_t* p, size_t n);
    void Complete(uint32_t seq, Partial& f);

    std::map<uint32_t, Partial> partial_;
    bool haveVideo_ = false, needKey_ = true;
    uint32_t lastVideo_ = 0;
    bool haveAudio_ = false;
    uint32_t lastAudio_ = 0;
    Vp8Decoder video_;
    OpusDec audio_;
    std::string frame_;
};

// How far b is ahead of a, with the sequence numbers wrapping.
inline int32_t SeqAhead(uint32_t a, uint32_t b) { return static_cast<int32_t>(b - a); }

} // namespace av
