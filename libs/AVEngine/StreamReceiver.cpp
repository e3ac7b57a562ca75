/*
 * Turns one stream's datagrams into pictures and sound. Feed reads the header and sends the
 * payload down one of two paths. Video fragments gather in partial_ until a frame is whole, then
 * Complete decides whether it can be decoded; audio packets are decoded as they arrive. Both paths
 * share the test for late numbers, and the callbacks run inside Feed, on the caller's thread.
 */
#include "libs/AVEngine/StreamReceiver.h"

#include "libs/sdk/MediaWire.h"

namespace av {

namespace {
constexpr size_t kMaxPartialFrames = 4;
constexpr int kMaxConcealed = 3; // lost audio packets filled in, at most
// A number this far behind the last is no late packet but a restarted sender.
constexpr int32_t kRestartDistance = 100;

bool LateOrRepeated(bool have, uint32_t last, uint32_t seq)
{
    // With last at 500, 499 and 500 are refused, while 400 is 100 behind and passes as a restart.
    // The signed distance also survives wrapping: 0 comes one after 0xFFFFFFFF.
    const int32_t d = SeqAhead(last, seq);
    return have && d <= 0 && d > -kRestartDistance;
}
} // namespace

StreamReceiver::StreamReceiver() { audio_.Open(); }

size_t StreamReceiver::BytesInAssembly() const
{
    size_t n = 0;
    for (const auto& [seq, f] : partial_)
        for (const std::string& s : f.frags)
            n += s.size();
    return n;
}

void StreamReceiver::Feed(const uint8_t* data, size_t size)
{
    const auto h = sdk::ReadMediaHeader(data, size);
    if (!h)
        return;
    const uint8_t* p = data + sdk::kMediaHeaderSize;
    const size_t n = size - sdk::kMediaHeaderSize;
    if (h->Kind == uint8_t(sdk::TMediaKind::Video))
        FeedVideo(h->Seq, h->FragIndex, h->FragCount, h->Flags & sdk::kMediaKeyFrame, h->StampMs, p, n);
    else if (h->Kind == uint8_t(sdk::TMediaKind::Audio))
        FeedAudio(h->Seq, p, n);
}

void StreamReceiver::FeedVideo(uint32_t seq, uint16_t index, uint16_t count, bool key, uint32_t stamp,
                               const uint8_t* p, size_t n)
{
    // An empty payload is refused because an empty string in frags marks a fragment that has not
    // arrived.
    if (count == 0 || count > sdk::kMaxFragments || index >= count || n == 0)
        return;
    if (LateOrRepeated(haveVideo_, lastVideo_, seq))
        return;
    auto it = partial_.find(seq);
    if (it == partial_.end()) {
        if (partial_.size() >= kMaxPartialFrames) {
            // The oldest frame in assembly will not be finished in time.
            auto oldest = partial_.begin();
            for (auto o = partial_.begin(); o != partial_.end(); ++o)
                if (SeqAhead(o->first, oldest->first) > 0)
                    oldest = o;
            // The map sorts by plain number, which is wrong across a wrap, hence the search by
            // distance above.
            if (SeqAhead(oldest->first, seq) < 0)
                return; // older than everything kept
            partial_.erase(oldest);
            // Later frames may build on the one given up, so Complete now waits for a key frame.
            needKey_ = true;
        }
        Partial f;
        f.count = count;
        f.frags.resize(count);
        it = partial_.emplace(seq, std::move(f)).first;
    }
    Partial& f = it->second;
    if (f.count != count || !f.frags[index].empty())
        return; // disagrees with the frame's other fragments, or repeated
    f.frags[index].assign(reinterpret_cast<const char*>(p), n);
    f.key = f.key || key;
    f.stamp = stamp;
    if (++f.have == f.count) {
        // Moved out before the erase, which would leave f dangling; Complete also erases from
        // partial_.
        Partial done = std::move(f);
        partial_.erase(it);
        Complete(seq, done);
    }
}

void StreamReceiver::Complete(uint32_t seq, Partial& f)
{
    // Frames older than this one can no longer be shown.
    std::erase_if(partial_, [&](const auto& kv) { return SeqAhead(seq, kv.first) <= 0; });
    // With 10 decoded last, a whole frame 12 is a gap: it is dropped unless it is a key frame, and
    // so are 13 and the next ones until a key frame decodes. lastVideo_ stays at 10 meanwhile.
    const bool gap = !haveVideo_ || seq != lastVideo_ + 1;
    if ((needKey_ || gap) && !f.key) {
        needKey_ = true;
        if (OnNeedKey)
            OnNeedKey();
        return;
    }
    // frame_ is a member so that its storage is reused from frame to frame.
    frame_.clear();
    for (const std::string& s : f.frags)
        frame_ += s;
    PlaneView pic;
    if (!video_.Decode(reinterpret_cast<const uint8_t*>(frame_.data()), frame_.size(), pic)) {
        needKey_ = true;
        if (OnNeedKey)
            OnNeedKey();
        return;
    }
    needKey_ = false;
    haveVideo_ = true;
    lastVideo_ = seq;
    if (OnPicture)
        OnPicture(pic, f.stamp);
}

void StreamReceiver::FeedAudio(uint32_t seq, const uint8_t* p, size_t n)
{
    int16_t pcm[kAudioFrame];
    if (LateOrRepeated(haveAudio_, lastAudio_, seq))
        return;
    if (haveAudio_) {
        // From 10 to 13, two lost packets are filled in; from 10 to 20, three, not nine. After a
        // restart ahead is negative and nothing is filled in.
        const int32_t ahead = SeqAhead(lastAudio_, seq);
        // A short loss is filled in; after a long one the sound just goes on.
        for (int32_t k = 1; k < ahead && k <= kMaxConcealed; ++k)
            if (audio_.Decode(nullptr, 0, pcm) && OnSound)
                OnSound(pcm, kAudioFrame);
    }
    haveAudio_ = true;
    // Set before decoding, so a packet that fails to decode is not later counted as lost.
    lastAudio_ = seq;
    if (audio_.Decode(p, n, pcm) && OnSound)
        OnSound(pcm, kAudioFrame);
}

} // namespace av
