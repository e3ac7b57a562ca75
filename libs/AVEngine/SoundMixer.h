#pragma once
// One wave-out device for every received stream of the process: each stream
// queues its decoded sound in a source; a thread takes 20 ms from every
// source, adds them up and plays the sum. A source that runs dry is silent
// until it has 40 ms in hand again, so uneven arrival does not stutter.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/Multimedia.h"

namespace av {

// The streams' sound: 16-bit mono PCM at kAudioRate.
win::WAVEFORMATEX SoundFormat();

class SoundSource {
public:
    // Queues decoded sound; the oldest is dropped beyond 300 ms.
    void Push(const int16_t* pcm, size_t count);
    // The peak of what this source put into the sum since the last call.
    uint32_t TakePeak() { return peak_.exchange(0); }
    void SetMuted(bool on) { muted_ = on; }

private:
    friend class SoundMixer;
    // One frame of this source's part of the sum (silence when it has none).
    void Take(int16_t* pcm, size_t count);

    std::mutex lock_;
    std::vector<int16_t> queue_;
    bool buffering_ = true;
    std::atomic<bool> muted_{false};
    std::atomic<uint32_t> peak_{0};
};

class SoundMixer {
public:
    static SoundMixer& Get();
    void Add(const std::shared_ptr<SoundSource>& source);
    void Remove(const std::shared_ptr<SoundSource>& source); // waits for the device when it was the last

private:
    void Loop(uint64_t generation);

    std::mutex lock_;
    std::vector<std::shared_ptr<SoundSource>> sources_;
    std::thread thread_;
    uint64_t generation_ = 0; // the running thread's; a new one makes an old one end
    bool running_ = false;
};

} // namespace av
