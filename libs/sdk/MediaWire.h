#pragma once
// The media datagrams between the AV control and the demo service's relay.
// Every datagram starts with this header (little-endian); a video frame is
// split into fragments that share its sequence number. Nothing in a header
// is trusted by a receiver: sizes, counts and sequence numbers come from the
// network.
//
// Pass: what the room handed out with the stream. A receiver's Hello shows
// his receiving pass; the holder's Publish, Video and Audio show his
// publishing pass. The relay clears it in the copies it forwards, so no
// receiver learns the holder's.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace sdk {

enum class TMediaKind : uint8_t {
    Video = 1,      // a fragment of a VP8 frame
    Audio = 2,      // one Opus packet (20 ms)
    Hello = 3,      // a receiver opens the stream or keeps it open
    Publish = 4,    // a sender announces itself before its first media
    KeyRequest = 5, // a receiver lost a frame; the relay passes it to the sender
    Bye = 6,        // a receiver closes the stream
};

constexpr uint8_t kMediaKeyFrame = 0x01; // flags of a video fragment

// A receiver asks for a key frame at most once in this gap; the relay passes
// at most one request a stream in it on to the holder.
constexpr int kKeyRequestGapMs = 300;

#pragma pack(push, 1)
struct TMediaHeader {
    uint8_t Magic[2];    // 'Q', 'M'
    uint8_t Kind;        // TMediaKind
    uint8_t Flags;
    uint32_t Seq;        // video: frame number; audio: packet number
    uint32_t StampMs;    // the sender's clock when the media was taken
    uint16_t FragIndex;  // video: this fragment's place in the frame
    uint16_t FragCount;  // video: fragments in the frame (1..kMaxFragments)
    uint64_t Pass;       // see above; 0 where none is shown
};
#pragma pack(pop)
static_assert(sizeof(TMediaHeader) == 24);

constexpr size_t kMediaHeaderSize = sizeof(TMediaHeader);
constexpr size_t kMaxMediaDatagram = 1400;                     // header + payload
constexpr size_t kMaxMediaPayload = kMaxMediaDatagram - kMediaHeaderSize;
constexpr uint16_t kMaxFragments = 256;                        // about 350 KB a frame

inline TMediaHeader MakeMediaHeader(TMediaKind kind, uint32_t seq = 0, uint32_t stamp = 0, uint8_t flags = 0,
                                    uint16_t fragIndex = 0, uint16_t fragCount = 1)
{
    return TMediaHeader{{'Q', 'M'}, static_cast<uint8_t>(kind), flags, seq, stamp, fragIndex, fragCount, 0};
}

inline TMediaHeader WithPass(TMediaHeader h, uint64_t pass)
{
    h.Pass = pass;
    return h;
}

// The header of a datagram, or nothing when it is not one of ours.
inline std::optional<TMediaHeader> ReadMediaHeader(const uint8_t* data, size_t size)
{
    if (size < kMediaHeaderSize || size > kMaxMediaDatagram)
        return std::nullopt;
    TMediaHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.Magic[0] != 'Q' || h.Magic[1] != 'M' || h.Kind < 1 || h.Kind > 6)
        return std::nullopt;
    return h;
}

} // namespace sdk
