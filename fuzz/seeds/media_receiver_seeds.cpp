// Seeds of the media_receiver target: real streams as a camera's sender cuts
// them (the test pattern coded with the real VP8 encoder, each frame in
// fragments of the largest payload, headers and all), so the receiver's
// assembly, its decoder and the pictures it hands out are reached from the
// first run. Each input is a series of datagrams, each preceded by its
// length (two bytes, little-endian), as the target reads them.
// Usage: media_receiver_seeds <folder>   (writes one file per scene)

#include "libs/AVEngine/MediaCodecs.h"
#include "libs/AVEngine/TestPattern.h"
#include "libs/sdk/MediaWire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Datagram = std::string;

Datagram Make(sdk::TMediaKind kind, uint32_t seq, uint32_t stamp, uint8_t flags, uint16_t index, uint16_t count,
              std::string_view payload)
{
    const sdk::TMediaHeader h = sdk::MakeMediaHeader(kind, seq, stamp, flags, index, count);
    Datagram d(sizeof h, '\0');
    std::memcpy(d.data(), &h, sizeof h);
    d.append(payload);
    return d;
}

// `frames` frames of the test pattern at width x height, the first a key
// frame, each cut into fragments of at most `part` payload bytes.
std::vector<std::vector<Datagram>> Video(int width, int height, int frames, size_t part)
{
    std::vector<std::vector<Datagram>> out;
    av::Vp8Encoder enc;
    if (!enc.Open(width, height, 15, 300))
        return out;
    std::vector<uint32_t> pattern(size_t(av::kPatternWidth) * av::kPatternHeight), px(size_t(width) * height);
    const av::CaptionStrip caption = av::RenderCaption({"10001", "demo"});
    av::Picture pic;
    for (int f = 0; f < frames; ++f) {
        av::DrawTestPattern(pattern.data(), uint32_t(f), caption);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                px[size_t(y) * width + x] =
                    pattern[size_t(y * av::kPatternHeight / height) * av::kPatternWidth + x * av::kPatternWidth / width];
        av::BgraToPicture(px.data(), width, height, pic);
        std::string coded;
        bool key = false;
        if (!enc.Encode(pic, f == 0, coded, key) || coded.empty())
            continue;
        const size_t n = (coded.size() + part - 1) / part;
        std::vector<Datagram> frags;
        for (size_t i = 0; i < n; ++i)
            frags.push_back(Make(sdk::TMediaKind::Video, uint32_t(f), uint32_t(1000 + 66 * f),
                                 key ? sdk::kMediaKeyFrame : 0, uint16_t(i), uint16_t(n),
                                 std::string_view(coded).substr(i * part, part)));
        out.push_back(std::move(frags));
    }
    return out;
}

// `count` Opus packets of a tone, numbered from `first`.
std::vector<Datagram> Sound(uint32_t first, int count)
{
    std::vector<Datagram> out;
    av::OpusEnc enc;
    if (!enc.Open())
        return out;
    int16_t pcm[av::kAudioFrame];
    for (int k = 0; k < count; ++k) {
        for (int i = 0; i < av::kAudioFrame; ++i)
            pcm[i] = int16_t(8000 * std::sin(2 * 3.14159265 * 440 * (k * av::kAudioFrame + i) / av::kAudioRate));
        std::string coded;
        if (enc.Encode(pcm, coded))
            out.push_back(Make(sdk::TMediaKind::Audio, first + uint32_t(k), 0, 0, 0, 1, coded));
    }
    return out;
}

bool Write(const std::string& folder, const std::string& name, const std::vector<Datagram>& datagrams)
{
    std::string input;
    for (const Datagram& d : datagrams) {
        input += char(d.size() & 0xFF);
        input += char(d.size() >> 8);
        input += d;
    }
    std::ofstream f(folder + "/" + name, std::ios::binary);
    f << input;
    return bool(f);
}

std::vector<Datagram> Joined(const std::vector<std::vector<Datagram>>& frames, size_t from = 0)
{
    std::vector<Datagram> out;
    for (size_t i = from; i < frames.size(); ++i)
        out.insert(out.end(), frames[i].begin(), frames[i].end());
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const auto camera = Video(av::kPatternWidth, av::kPatternHeight, 4, sdk::kMaxMediaPayload);
    const auto small = Video(64, 48, 3, sdk::kMaxMediaPayload);
    const auto fine = Video(av::kPatternWidth, av::kPatternHeight, 2, 200);
    const auto sound = Sound(0, 6);
    if (camera.size() != 4 || small.size() != 3 || fine.size() != 2 || sound.size() != 6 || camera[0].size() < 2) {
        std::fprintf(stderr, "the encoders made no stream\n");
        return 1;
    }
    bool ok = true;
    // A key frame alone, as the camera sends it.
    ok &= Write(folder, "key-frame", camera[0]);
    // The key frame and the frames after it.
    ok &= Write(folder, "key-and-deltas", Joined(camera));
    // A picture of another size, then the camera's.
    std::vector<Datagram> resized = Joined(small);
    for (const Datagram& d : Joined(camera)) {
        Datagram copy = d;
        sdk::TMediaHeader h;
        std::memcpy(&h, copy.data(), sizeof h);
        h.Seq += 10;
        std::memcpy(copy.data(), &h, sizeof h);
        resized.push_back(copy);
    }
    ok &= Write(folder, "size-change", resized);
    // The key frame's fragments backwards and twice, sound between them.
    std::vector<Datagram> mixed;
    for (size_t i = camera[0].size(); i-- > 0;) {
        mixed.push_back(camera[0][i]);
        mixed.push_back(sound[i % sound.size()]);
        mixed.push_back(camera[0][i]);
    }
    mixed.insert(mixed.end(), camera[1].begin(), camera[1].end());
    ok &= Write(folder, "key-reordered-with-sound", mixed);
    // Small fragments: many to a frame.
    ok &= Write(folder, "small-fragments", Joined(fine));
    // A delta frame first (a key frame is wanted), then the key frame.
    std::vector<Datagram> late = camera[1];
    late.insert(late.end(), camera[0].begin(), camera[0].end());
    ok &= Write(folder, "delta-before-key", late);
    return ok ? 0 : 1;
}
