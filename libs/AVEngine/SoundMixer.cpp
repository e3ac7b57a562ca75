/*
 * Carries decoded sound from the received streams to the wave-out device. Push fills a source's
 * queue; the mixer's one thread, in Loop, takes a frame from the sources in turn, sums them and
 * plays the result. The thread starts with the first source added and is joined when the last is
 * removed. A source's own lock guards its queue, the mixer's guards the source list and the
 * thread's state, and neither is held while the device plays.
 */
#include "libs/AVEngine/SoundMixer.h"

#include "libs/AVEngine/MediaCodecs.h"
#include "platform/win/Multimedia.h"

#include <algorithm>

namespace av {

namespace {

constexpr size_t kMaxQueued = kAudioRate * 3 / 10; // 300 ms; older sound is dropped

} // namespace

win::WAVEFORMATEX SoundFormat()
{
    win::WAVEFORMATEX f{};
    f.wFormatTag = win::WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = kAudioRate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = kAudioRate * 2;
    return f;
}

void SoundSource::Push(const int16_t* pcm, size_t count)
{
    std::lock_guard g(lock_);
    queue_.insert(queue_.end(), pcm, pcm + count);
    if (queue_.size() > kMaxQueued)
        queue_.erase(queue_.begin(), queue_.end() - kMaxQueued);
}

void SoundSource::Take(int16_t* pcm, size_t count)
{
    {
        std::lock_guard g(lock_);
        if (buffering_ && queue_.size() >= count * 2)
            buffering_ = false;
        // A remainder shorter than count is not played: it stays queued until two frames are in
        // hand.
        if (!buffering_ && queue_.size() >= count) {
            std::copy_n(queue_.begin(), count, pcm);
            queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(count));
        } else {
            std::fill(pcm, pcm + count, int16_t(0));
            buffering_ = true;
        }
    }
    // Muting comes after the queue is drained, so unmuting does not play old sound, and before the
    // level is measured, so a muted source counts as silence.
    if (muted_)
        std::fill(pcm, pcm + count, int16_t(0));
    const uint32_t level = SoundLevel(pcm, count);
    // TakePeak may reset the peak meanwhile: a failed exchange reloads seen and the comparison is
    // made again.
    uint32_t seen = peak_.load();
    while (level > seen && !peak_.compare_exchange_weak(seen, level)) {
    }
}

SoundMixer& SoundMixer::Get()
{
    // Never destroyed: a stream still open at exit keeps its thread to the end.
    static SoundMixer* mixer = new SoundMixer;
    return *mixer;
}

void SoundMixer::Add(const std::shared_ptr<SoundSource>& source)
{
    std::lock_guard g(lock_);
    sources_.push_back(source);
    if (running_)
        return;
    running_ = true;
    if (thread_.joinable())
        thread_.detach(); // an ending thread of an earlier generation
    // If a source is added while the thread of generation 1 is still ending, running_ is true
    // again, but generation_ is 2, so the old Loop still returns.
    thread_ = std::thread([this, gen = ++generation_] { Loop(gen); });
}

void SoundMixer::Remove(const std::shared_ptr<SoundSource>& source)
{
    std::thread ending;
    {
        std::lock_guard g(lock_);
        std::erase(sources_, source);
        if (!sources_.empty() || !running_)
            return;
        running_ = false;
        ending = std::move(thread_);
    }
    // Joined with the lock released, since Loop must take it to see that running_ is false.
    if (ending.joinable())
        ending.join();
}

void SoundMixer::Loop(uint64_t generation)
{
    auto out = win::mm::OpenWaveStream(false, win::WAVE_MAPPER, SoundFormat());
    std::vector<std::shared_ptr<SoundSource>> now;
    int16_t part[kAudioFrame], sum[kAudioFrame];
    int32_t acc[kAudioFrame];
    for (;;) {
        {
            std::lock_guard g(lock_);
            if (!running_ || generation != generation_)
                return;
            // The copy keeps a source alive through this pass even if Remove drops it meanwhile.
            now = sources_;
        }
        std::fill(acc, acc + kAudioFrame, 0);
        for (const auto& s : now) {
            s->Take(part, kAudioFrame);
            for (int i = 0; i < kAudioFrame; ++i)
                acc[i] += part[i];
        }
        // Summed in 32 bits, then limited: 30000 + 10000 gives 32767 instead of wrapping to a
        // negative sample.
        for (int i = 0; i < kAudioFrame; ++i)
            sum[i] = int16_t(std::clamp(acc[i], -32768, 32767));
        // With no device, or a failed one, the sleep keeps the loop to one frame per 20 ms, so
        // queues still drain and levels still move.
        if (!out || out->Transfer(reinterpret_cast<char*>(sum), sizeof sum) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace av
