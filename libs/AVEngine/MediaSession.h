#pragma once
// One stream of the AV control.
//
// The own stream (local), on threads of its own: pictures from the camera or
// the test pattern, 15 a second, coded with VP8; sound from the wave-in
// device in 20 ms Opus packets; both sent to the relay's port. Another
// member's stream, on the one receiving thread all watched streams share
// (ReceiveHub): a Hello to that port every second, and what comes back
// decoded; the picture kept for the view, the sound mixed with the other
// streams' and played through the wave-out device.
//
// Either way the session keeps the current picture drawn at the view's size
// and calls back (from those threads) when there is a new one, and every
// 100 ms with the level of the sound the user hears.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/AVEngine/MediaCodecs.h"
#include "libs/AVEngine/ReceiveHub.h"
#include "libs/AVEngine/SoundMixer.h"
#include "libs/AVEngine/TestPattern.h"

namespace av {

struct SessionConfig {
    std::string ip; // dotted IPv4
    uint16_t port = 0;
    bool local = false;
    uint64_t pass = 0; // shown to the relay in every datagram: the leave to receive, or to publish
    std::vector<std::string> caption; // the test pattern's lines
};

class StreamReceiver;

class MediaSession : private ReceiveHub::Member {
public:
    MediaSession();
    ~MediaSession() override; // stops

    std::function<void()> OnPicture;          // a new picture for the view
    std::function<void(uint32_t)> OnLevel;    // every 100 ms, 0..300

    bool Start(const SessionConfig& config);
    void Stop();

    void EnableVideo(bool on) { video_ = on; }
    void EnableAudio(bool on)
    {
        audio_ = on;
        sound_->SetMuted(!on);
    }
    void ToggleZoom() { zoom_ = !zoom_; }
    void SetViewSize(int width, int height);

    // The picture drawn since the last call, at the view's size (0xFFRRGGBB);
    // false when there is none. It is swapped into pixels, whose storage the
    // session draws the next picture into: pass the same vector each time.
    bool TakeView(std::vector<uint32_t>& pixels, int& width, int& height);
    // The current picture at its own size.
    bool Snapshot(win::Image& out);

    struct Stats {
        uint64_t sentPackets = 0, pictures = 0, sounds = 0;
        uint32_t lastLatencyMs = 0;      // stamp to decoded picture, the own clock on both ends
        uint32_t lastShownLatencyMs = 0; // stamp to the picture taken for the screen
    };
    Stats GetStats() const;

private:
    void SendLoop();
    void CaptureSoundLoop();
    // Another member's stream, called by the receiving thread.
    void Datagram(const uint8_t* data, size_t size) override;
    int64_t Due(int64_t now) override;
    void NewPicture(const PlaneView& pic, uint32_t stamp);
    void Send(const void* data, size_t size);
    void Tick(int64_t now);

    SessionConfig cfg_;
    CaptionStrip caption_; // the test pattern's caption, drawn once at start
    int fd_ = -1;
    std::atomic<bool> running_{false}, video_{true}, audio_{true}, zoom_{false}, keyWanted_{true};
    std::vector<std::thread> threads_;
    std::unique_ptr<StreamReceiver> receiver_; // another member's stream, while received
    int64_t nextHello_ = 0, lastKeyRequest_ = 0;

    mutable std::mutex lock_; // the pictures and the sound queue
    Picture current_;
    bool hasPicture_ = false;
    std::vector<uint32_t> view_;
    int viewW_ = 0, viewH_ = 0;
    uint32_t viewStamp_ = 0; // the capture stamp of the picture in view_
    bool viewFresh_ = false;  // view_ not yet taken for the screen
    int wantW_ = 320, wantH_ = 240;
    std::shared_ptr<SoundSource> sound_ = std::make_shared<SoundSource>(); // another member's, to the mixer
    uint32_t levelPeak_ = 0;
    int64_t nextLevel_ = 0;
    Stats stats_;
};

int64_t NowMs();

} // namespace av
