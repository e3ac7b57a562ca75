// The receiver's assembly of real coded frames under reordering, loss,
// repetition and hostile headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/AVTestHost.h"
#include "libs/AVEngine/StreamReceiver.h"
#include "libs/AVEngine/TestPattern.h"
#include "libs/sdk/MediaWire.h"

namespace {

using avtest::Datagram;

Datagram Make(sdk::TMediaKind kind, uint32_t seq, const std::string& payload, uint8_t flags = 0, uint16_t index = 0,
              uint16_t count = 1)
{
    return avtest::MakeDatagram(kind, seq, payload, flags, index, count);
}

// Frames of the test pattern cut into small fragments, so every frame has several.
struct Coded {
    std::vector<std::vector<Datagram>> frames;
    static const Coded& Get()
    {
        static const Coded c{avtest::CodedPattern(6, 200)};
        return c;
    }
};

struct Seen {
    std::vector<uint32_t> pictures; // the bar colour at the top left of each
    int keyRequests = 0;
    int sounds = 0;
    void Attach(av::StreamReceiver& r)
    {
        r.OnPicture = [this](const av::PlaneView& p, uint32_t) {
            uint32_t px;
            av::DrawScaled(p, 5, 5, 1, 1, &px, 1, 1);
            pictures.push_back(px);
        };
        r.OnNeedKey = [this] { ++keyRequests; };
        r.OnSound = [this](const int16_t*, size_t n) { sounds += n == size_t(av::kAudioFrame); };
    }
};

TEST(StreamReceiver, FramesComeBackFromFragmentsInAnyOrderOnceEach)
{
    const Coded& c = Coded::Get();
    ASSERT_EQ(c.frames.size(), 6u);
    ASSERT_GT(c.frames[0].size(), 2u);
    av::StreamReceiver r;
    Seen seen;
    seen.Attach(r);
    std::mt19937 rng(7);
    for (const auto& frame : c.frames) {
        std::vector<Datagram> mixed = frame;
        mixed.insert(mixed.end(), frame.begin(), frame.end()); // every fragment twice
        std::shuffle(mixed.begin(), mixed.end(), rng);
        for (const Datagram& d : mixed)
            r.Feed(d.data(), d.size());
    }
    ASSERT_EQ(seen.pictures.size(), c.frames.size());
    for (uint32_t p : seen.pictures)
        EXPECT_NEAR(int(p & 0xFF), 0xFF, 24); // the white bar
    EXPECT_EQ(seen.keyRequests, 0);
    // A frame arriving after a newer one is too late to show.
    for (const Datagram& d : c.frames[2])
        r.Feed(d.data(), d.size());
    EXPECT_EQ(seen.pictures.size(), c.frames.size());
}

TEST(StreamReceiver, AfterALossOnlyAKeyFrameRestartsThePicture)
{
    const Coded& c = Coded::Get();
    av::StreamReceiver r;
    Seen seen;
    seen.Attach(r);
    auto feed = [&](size_t f) {
        for (const Datagram& d : c.frames[f])
            r.Feed(d.data(), d.size());
    };
    feed(1); // no key frame yet: nothing shown, a key asked for
    EXPECT_TRUE(seen.pictures.empty());
    EXPECT_EQ(seen.keyRequests, 1);
    feed(0);
    feed(1);
    EXPECT_EQ(seen.pictures.size(), 2u);
    // Frame 2 lost: frame 3 depends on it, so it is not shown.
    feed(3);
    EXPECT_EQ(seen.pictures.size(), 2u);
    EXPECT_EQ(seen.keyRequests, 2);
    // The next key frame (sent again as frame 10) restarts it, once it is whole.
    std::vector<Datagram> key = c.frames[0];
    for (Datagram& d : key)
        d[4] = 10; // the sequence number's low byte
    for (size_t i = 1; i < key.size(); ++i)
        r.Feed(key[i].data(), key[i].size());
    EXPECT_EQ(seen.pictures.size(), 2u);
    EXPECT_EQ(r.FramesInAssembly(), 1u);
    r.Feed(key[0].data(), key[0].size());
    EXPECT_EQ(seen.pictures.size(), 3u);
}

TEST(StreamReceiver, HostileHeadersAreRefusedAndAssemblyStaysBounded)
{
    av::StreamReceiver r;
    Seen seen;
    seen.Attach(r);
    const std::string junk(1000, '\x5A');
    const std::vector<Datagram> hostile = {
        Make(sdk::TMediaKind::Video, 1, junk, 0, 0, 0),                   // no fragments
        Make(sdk::TMediaKind::Video, 1, junk, 0, 5, 5),                   // index past the count
        Make(sdk::TMediaKind::Video, 1, junk, 0, 0, sdk::kMaxFragments + 1),
        Make(sdk::TMediaKind::Video, 1, "", 0, 0, 2),                     // empty payload
        Make(sdk::TMediaKind::Video, 9, junk, sdk::kMediaKeyFrame, 0, 1), // a "key frame" of junk
        Make(sdk::TMediaKind::Audio, 3, junk),                            // junk sound
    };
    for (const Datagram& d : hostile)
        r.Feed(d.data(), d.size());
    Datagram bad = Make(sdk::TMediaKind::Video, 1, junk);
    bad[0] = 'X';
    r.Feed(bad.data(), bad.size());
    r.Feed(bad.data(), 3);
    EXPECT_TRUE(seen.pictures.empty());
    EXPECT_EQ(r.FramesInAssembly(), 0u);
    // Unfinished frames with ever new numbers: only the newest few are kept.
    for (uint32_t seq = 100; seq < 400; ++seq) {
        const Datagram d = Make(sdk::TMediaKind::Video, seq * 7919u, junk, 0, 0, sdk::kMaxFragments);
        r.Feed(d.data(), d.size());
        ASSERT_LE(r.FramesInAssembly(), 4u);
    }
    EXPECT_LE(r.BytesInAssembly(), 4 * junk.size());
    // A fragment whose count disagrees with its frame's is dropped.
    const Datagram a = Make(sdk::TMediaKind::Video, 5000, junk, 0, 0, 2);
    const Datagram b = Make(sdk::TMediaKind::Video, 5000, junk, 0, 1, 3);
    r.Feed(a.data(), a.size());
    r.Feed(b.data(), b.size());
    EXPECT_TRUE(seen.pictures.empty());
}

TEST(StreamReceiver, SoundIsDecodedInOrderWithShortLossesFilledIn)
{
    av::OpusEnc enc;
    ASSERT_TRUE(enc.Open());
    std::vector<int16_t> tone(av::kAudioFrame);
    std::vector<Datagram> packets;
    for (uint32_t s = 0; s < 12; ++s) {
        for (int i = 0; i < av::kAudioFrame; ++i)
            tone[size_t(i)] = int16_t(8000 * std::sin(2 * 3.14159 * 440 * (s * av::kAudioFrame + i) / av::kAudioRate));
        std::string out;
        ASSERT_TRUE(enc.Encode(tone.data(), out));
        packets.push_back(Make(sdk::TMediaKind::Audio, s, out));
    }
    av::StreamReceiver r;
    Seen seen;
    seen.Attach(r);
    for (uint32_t s : {0u, 1u, 1u, 0u, 4u, 3u, 5u, 11u})
        r.Feed(packets[s].data(), packets[s].size());
    // 0, 1, (2, 3 filled in) 4, 5, (three of 6..10 filled in) 11; repeats and late ones dropped.
    EXPECT_EQ(seen.sounds, 2 + 2 + 2 + 3 + 1);
    // A sender that starts again from 0 is followed, not taken for late.
    const size_t before = size_t(seen.sounds);
    r.Feed(packets[0].data(), packets[0].size());
    EXPECT_EQ(size_t(seen.sounds), before);
    av::StreamReceiver restarted;
    Seen again;
    again.Attach(restarted);
    const Datagram far = Make(sdk::TMediaKind::Audio, 1000, std::string(packets[5].begin() + sdk::kMediaHeaderSize, packets[5].end()));
    restarted.Feed(far.data(), far.size());
    restarted.Feed(packets[0].data(), packets[0].size());
    EXPECT_EQ(again.sounds, 2);
}

} // namespace
