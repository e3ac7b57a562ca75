// Datagrams of one media stream as the AV control receives them: damaged,
// reordered, repeated and hostile (sizes, fragment counts, sequence numbers,
// codec payloads). The input is a series of datagrams, each preceded by its
// length (two bytes, little-endian). A header of ours is laid over each one
// from a few bytes of input, so the fuzzer reaches the assembly and codecs
// without first having to find the magic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/AVEngine/StreamReceiver.h"
#include "libs/sdk/MediaWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    av::StreamReceiver r;
    size_t pictures = 0;
    r.OnPicture = [&](const av::PlaneView& p, uint32_t) {
        // Every picture handed out must be readable where it claims.
        if (p.width <= 0 || p.height <= 0 || p.width > int(av::kMaxVideoWidth) || p.height > int(av::kMaxVideoHeight))
            std::abort();
        volatile uint32_t sum = p.y[size_t(p.height - 1) * size_t(p.yStride) + size_t(p.width - 1)] +
                                p.u[size_t(p.height / 2 - 1) * size_t(p.uStride) + size_t(p.width / 2 - 1)];
        (void)sum;
        ++pictures;
    };
    r.OnSound = [](const int16_t* pcm, size_t n) {
        if (n != size_t(av::kAudioFrame))
            std::abort();
        volatile int16_t s = pcm[n - 1];
        (void)s;
    };
    std::vector<uint8_t> d;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        d.assign(data + at, data + at + take);
        at += take;
        if (d.size() >= 1 && (d[0] & 0x80)) {
            // The high bit of the first byte asks for a header of ours:
            // kind, flags, sequence, fragment index and count from the bytes.
            uint8_t raw[10] = {};
            std::memcpy(raw, d.data(), d.size() < 10 ? d.size() : 10);
            const auto kind = static_cast<sdk::TMediaKind>(1 + (raw[0] & 1));
            const sdk::TMediaHeader h = sdk::MakeMediaHeader(kind, raw[1] | raw[2] << 8, 0, raw[3] & 1,
                                                             uint16_t(raw[4] | raw[5] << 8),
                                                             uint16_t(raw[6] | raw[7] << 8));
            if (d.size() < sizeof h)
                d.resize(sizeof h);
            std::memcpy(d.data(), &h, sizeof h);
        }
        r.Feed(d.data(), d.size());
        // Memory in assembly stays within a few frames of the largest size.
        if (r.FramesInAssembly() > 4 || r.BytesInAssembly() > 4 * size_t(sdk::kMaxFragments) * sdk::kMaxMediaPayload)
            std::abort();
    }
    return 0;
}
