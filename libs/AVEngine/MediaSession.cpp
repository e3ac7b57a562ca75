/*
 * Runs one audio and video stream over a connected UDP socket. For the user's own stream two
 * threads capture, show, code and send picture and sound; for another member's stream the session
 * registers with ReceiveHub, where Datagram feeds a StreamReceiver and Due does the timed sending.
 * Both directions meet in NewPicture, which stores the picture, draws the view and signals the
 * owner, who fetches it with TakeView. The lock covers pictures, levels and statistics. Start
 * stops a running stream first, and Stop ends receiving and the threads before it closes the
 * socket.
 */
#include "libs/AVEngine/MediaSession.h"

#include "libs/AVEngine/Camera.h"
#include "libs/AVEngine/StreamReceiver.h"
#include "libs/AVEngine/TestPattern.h"
#include "libs/sdk/MediaWire.h"
#include "platform/win/Clock.h"
#include "platform/win/Multimedia.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <cstring>

namespace av {

int64_t NowMs() { return win::MonotonicMs(); }

namespace {

constexpr int kFps = 15;
constexpr int kVideoKbps = 300;
constexpr int kHelloEveryMs = 1000;
using sdk::kKeyRequestGapMs;

// The low 32 bits of the millisecond clock. Differences are unsigned and stay right across the
// wrap: from 4294967290 to 10 is 16 ms.
uint32_t Stamp() { return static_cast<uint32_t>(NowMs()); }

} // namespace

MediaSession::MediaSession() = default;
MediaSession::~MediaSession() { Stop(); }

// Returns false with the socket closed and no thread running when the address, the socket or the
// registration fails.
bool MediaSession::Start(const SessionConfig& config)
{
    Stop();
    cfg_ = config;
    caption_ = RenderCaption(config.caption);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(config.port);
    if (config.port == 0 || inet_pton(AF_INET, config.ip.c_str(), &to.sin_addr) != 1)
        return false;
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return false;
    const int big = 1 << 20;
    // Asks for 1 MiB so that the burst of fragments of a large picture is less likely to overflow
    // the queue. The result is ignored because a smaller buffer still works.
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    // Connected: only the relay's datagrams are read.
    if (connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    {
        // The owner may call TakeView, Snapshot or GetStats from another thread at this moment.
        std::lock_guard g(lock_);
        hasPicture_ = false;
        levelPeak_ = 0;
        stats_ = {};
    }
    // A stream can be decoded only from a key frame on, so the sender begins with the wish for one
    // and the viewer asks for one at its first turn.
    keyWanted_ = true;
    // Must precede the threads, whose loops end as soon as they find it false.
    running_ = true;
    nextLevel_ = NowMs() + 100;
    if (config.local) {
        threads_.emplace_back([this] { SendLoop(); });
        threads_.emplace_back([this] { CaptureSoundLoop(); });
    } else {
        sound_ = std::make_shared<SoundSource>();
        sound_->SetMuted(!audio_);
        SoundMixer::Get().Add(sound_);
        receiver_ = std::make_unique<StreamReceiver>();
        // The callbacks are in place before the hub learns of the session, since datagrams may
        // arrive from then on. They capture this, which holds because Stop destroys the receiver
        // first.
        receiver_->OnPicture = [this](const PlaneView& pic, uint32_t stamp) {
            {
                std::lock_guard g(lock_);
                stats_.lastLatencyMs = Stamp() - stamp;
            }
            NewPicture(pic, stamp);
        };
        receiver_->OnSound = [this](const int16_t* pcm, size_t count) {
            sound_->Push(pcm, count);
            std::lock_guard g(lock_);
            ++stats_.sounds;
        };
        receiver_->OnNeedKey = [this] { keyWanted_ = true; };
        // Zero makes the first call of Due send its Hello at once.
        nextHello_ = lastKeyRequest_ = 0;
        if (!ReceiveHub::Get().Add(this, fd_)) {
            Stop();
            return false;
        }
    }
    return true;
}

// May be called repeatedly; a session that is not running returns at once. It waits for the
// threads, so it must not be called from a callback that runs on one of them, such as OnPicture of
// the own stream.
void MediaSession::Stop()
{
    if (!running_.exchange(false) && threads_.empty())
        return;
    // From here on nothing of the stream is received or decoded.
    if (receiver_) {
        // The order matters: the hub has to let go of the session before the receiver that
        // Datagram uses is destroyed.
        ReceiveHub::Get().Remove(this);
        receiver_.reset();
    }
    if (fd_ >= 0 && !cfg_.local) {
        const sdk::TMediaHeader bye = sdk::MakeMediaHeader(sdk::TMediaKind::Bye);
        Send(&bye, sizeof bye);
    }
    // Both loops still send on the socket until they end, so it is closed after the joins.
    // Otherwise its number could be reused and stream data end up in another file.
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
    if (!cfg_.local)
        SoundMixer::Get().Remove(sound_);
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

// Takes effect with the next picture. The limits keep the view from being empty or growing beyond
// 4096 x 4096 pixels.
void MediaSession::SetViewSize(int width, int height)
{
    std::lock_guard g(lock_);
    wantW_ = std::clamp(width, 1, 4096);
    wantH_ = std::clamp(height, 1, 4096);
}

void MediaSession::Send(const void* data, size_t size)
{
    // A full socket loses the datagram; the stream never waits for the network.
    (void)!send(fd_, data, size, MSG_DONTWAIT);
}

// Copies the picture because pic borrows memory that the next frame overwrites. The copy serves
// Snapshot and is made even while video is switched off; the view is not drawn then.
void MediaSession::NewPicture(const PlaneView& pic, uint32_t stamp)
{
    {
        std::lock_guard g(lock_);
        if (current_.width != pic.width || current_.height != pic.height)
            current_.Resize(pic.width, pic.height);
        // Copied row by row, since a decoder's stride may be wider than the picture while current_
        // has no gaps.
        for (int j = 0; j < pic.height; ++j)
            std::memcpy(&current_.y[size_t(j) * size_t(pic.width)], pic.y + size_t(j) * size_t(pic.yStride),
                        size_t(pic.width));
        for (int j = 0; j < pic.height / 2; ++j) {
            std::memcpy(&current_.u[size_t(j) * size_t(pic.width / 2)], pic.u + size_t(j) * size_t(pic.uStride),
                        size_t(pic.width / 2));
            std::memcpy(&current_.v[size_t(j) * size_t(pic.width / 2)], pic.v + size_t(j) * size_t(pic.vStride),
                        size_t(pic.width / 2));
        }
        hasPicture_ = true;
        ++stats_.pictures;
        if (!video_)
            return;
        // The view shows the whole picture, or its middle half when zoomed.
        viewW_ = wantW_;
        // The size used is stored beside the pixels, so a SetViewSize before TakeView cannot make
        // the two disagree.
        viewH_ = wantH_;
        view_.resize(size_t(viewW_) * size_t(viewH_));
        // Zoomed, a 320 x 240 picture shows the 160 x 120 rectangle starting at (80, 60).
        const int zw = zoom_ ? pic.width / 2 : pic.width, zh = zoom_ ? pic.height / 2 : pic.height;
        DrawScaled(pic, (pic.width - zw) / 2, (pic.height - zh) / 2, zw, zh, view_.data(), viewW_, viewH_);
        viewStamp_ = stamp;
        viewFresh_ = true;
    }
    // Called after the lock is released, so the handler can call TakeView, which takes the same
    // lock.
    if (OnPicture)
        OnPicture();
}

// Gives each view out once and returns false until a newer one is drawn.
bool MediaSession::TakeView(std::vector<uint32_t>& pixels, int& width, int& height)
{
    std::lock_guard g(lock_);
    if (!viewFresh_)
        return false;
    // The view is taken to be put on screen: how long its picture took from
    // capture to here.
    stats_.lastShownLatencyMs = Stamp() - viewStamp_;
    viewFresh_ = false;
    // Swapping avoids a copy, and the caller's old buffer becomes the storage for the next view,
    // where NewPicture resizes it.
    pixels.swap(view_);
    width = viewW_;
    height = viewH_;
    return true;
}

// Gives the last picture in its own size, without the zoom or the scaling of the view.
bool MediaSession::Snapshot(win::Image& out)
{
    std::lock_guard g(lock_);
    if (!hasPicture_)
        return false;
    out = PictureToImage(PlaneView::Of(current_));
    return true;
}

MediaSession::Stats MediaSession::GetStats() const
{
    std::lock_guard g(lock_);
    return stats_;
}

// Reports the sound level at most once in 100 ms, as the peak since the last report. Both the own
// stream's loop and Due call it, so it must be cheap when nothing is due.
void MediaSession::Tick(int64_t now)
{
    if (now < nextLevel_)
        return;
    // Counted from now and not from the missed time, so a late call is followed by a normal pause
    // and not by a burst.
    nextLevel_ = now + 100;
    uint32_t level;
    {
        std::lock_guard g(lock_);
        level = cfg_.local ? levelPeak_ : sound_->TakePeak();
        levelPeak_ = 0;
    }
    if (OnLevel)
        OnLevel(level);
}

// ---------------------------------------------------------------- own stream

void MediaSession::SendLoop()
{
    // Camera, picture and encoder are locals of this thread and need no lock.
    Camera camera;
    const bool hasCamera = camera.Open(kPatternWidth, kPatternHeight);
    std::vector<uint32_t> pattern(size_t(kPatternWidth) * kPatternHeight);
    Picture pic;
    Vp8Encoder encoder;
    bool encoderOpen = false;
    std::string coded;
    uint32_t frame = 0, seq = 0;
    // With nextPublish at 0 the first pass announces the stream before it sends any picture.
    int64_t nextFrame = NowMs(), nextPublish = 0, lastKey = 0;
    uint8_t packet[sdk::kMaxMediaDatagram];
    while (running_) {
        const int64_t now = NowMs();
        if (now >= nextPublish) {
            const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Publish), cfg_.pass);
            Send(&h, sizeof h);
            nextPublish = now + kHelloEveryMs;
        }
        // Key requests from the relay.
        pollfd p{fd_, POLLIN, 0};
        // Waits for datagrams until the next frame is due, but 20 ms at most, so that stopping and
        // the level report are not held up. With a frame due in 50 ms it waits 20.
        const int wait = int(std::clamp<int64_t>(nextFrame - now, 0, 20));
        if (poll(&p, 1, wait) > 0)
            while (true) {
                // Reads until the queue is empty, so several key requests that arrived together
                // lead to one key frame.
                const ssize_t n = recv(fd_, packet, sizeof packet, MSG_DONTWAIT);
                if (n < 0)
                    break;
                const auto h = sdk::ReadMediaHeader(packet, size_t(n));
                if (h && h->Kind == uint8_t(sdk::TMediaKind::KeyRequest))
                    keyWanted_ = true;
            }
        Tick(NowMs());
        if (NowMs() < nextFrame)
            continue;
        // Advancing from the planned time, by 1000 / 15 = 66 ms, keeps small delays from adding
        // up.
        nextFrame += 1000 / kFps;
        if (NowMs() - nextFrame > 500)
            nextFrame = NowMs(); // fell far behind: do not race to catch up
        // A failed read is replaced by the pattern for this frame, and the camera is tried again
        // for the next.
        if (!hasCamera || !camera.Read(pic)) {
            DrawTestPattern(pattern.data(), frame, caption_);
            BgraToPicture(pattern.data(), kPatternWidth, kPatternHeight, pic);
        }
        ++frame;
        const uint32_t stamp = Stamp();
        // The user sees his own picture even when it is not sent. The view and the packets carry
        // the same stamp.
        NewPicture(PlaneView::Of(pic), stamp);
        if (!video_)
            continue;
        // Opened at the first picture because its size is known only then. If opening fails,
        // Encode refuses and the next frame tries again.
        if (!encoderOpen)
            encoderOpen = encoder.Open(pic.width, pic.height, kFps, kVideoKbps);
        // Key frames are large, so forced ones keep a minimum distance. A request that comes too
        // early stays pending.
        const bool forceKey = keyWanted_ && NowMs() - lastKey >= kKeyRequestGapMs;
        bool key = false;
        if (!encoder.Encode(pic, forceKey, coded, key) || coded.empty())
            continue;
        // A key frame the encoder chose by itself also answers a pending request.
        if (key) {
            keyWanted_ = false;
            lastKey = NowMs();
        }
        // Rounds up: if a payload were 1000 bytes, a frame of 2500 would take 3 fragments, the
        // last with 500.
        const size_t frags = (coded.size() + sdk::kMaxMediaPayload - 1) / sdk::kMaxMediaPayload;
        if (frags > sdk::kMaxFragments)
            continue;
        for (size_t i = 0; i < frags; ++i) {
            const size_t off = i * sdk::kMaxMediaPayload, n = std::min(sdk::kMaxMediaPayload, coded.size() - off);
            // Fragments of one frame share sequence number and stamp and differ in index. The
            // total travels in each, so they can be put together in any order.
            const sdk::TMediaHeader h = sdk::WithPass(
                sdk::MakeMediaHeader(sdk::TMediaKind::Video, seq, stamp, key ? sdk::kMediaKeyFrame : 0, uint16_t(i),
                                     uint16_t(frags)),
                cfg_.pass);
            std::memcpy(packet, &h, sizeof h);
            std::memcpy(packet + sizeof h, coded.data() + off, n);
            Send(packet, sizeof h + n);
        }
        ++seq;
        std::lock_guard g(lock_);
        stats_.sentPackets += frags;
    }
}

void MediaSession::CaptureSoundLoop()
{
    // A blocking read of one 20 ms frame sets the pace of this loop; no timer is needed.
    auto in = win::mm::OpenWaveStream(true, win::WAVE_MAPPER, SoundFormat());
    std::unique_ptr<win::mm::WaveStream> monitor;
    OpusEnc encoder;
    const bool canCode = encoder.Open();
    int16_t pcm[kAudioFrame];
    std::string coded;
    uint8_t packet[sdk::kMaxMediaDatagram];
    uint32_t seq = 0;
    while (running_) {
        if (!in || in->Transfer(reinterpret_cast<char*>(pcm), sizeof pcm) != long(sizeof pcm)) {
            // No microphone: the picture still goes out, in silence.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Measured before coding, so the level display works even if the Opus encoder did not
        // open.
        const uint32_t level = SoundLevel(pcm, kAudioFrame);
        {
            std::lock_guard g(lock_);
            levelPeak_ = std::max(levelPeak_, level);
        }
        // The audio switch of the own stream lets the user hear himself.
        if (audio_) {
            // The output is opened when first needed and closed when the switch goes off, so the
            // sound device is not held for nothing.
            if (!monitor)
                monitor = win::mm::OpenWaveStream(false, win::WAVE_MAPPER, SoundFormat());
            if (monitor)
                monitor->Transfer(reinterpret_cast<char*>(pcm), sizeof pcm);
        } else {
            monitor.reset();
        }
        if (!canCode || !encoder.Encode(pcm, coded) || coded.size() > sdk::kMaxMediaPayload)
            continue;
        // The number advances for packets that are sent, so a frame that failed to encode leaves
        // no gap in the sequence.
        const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Audio, seq++, Stamp()), cfg_.pass);
        std::memcpy(packet, &h, sizeof h);
        std::memcpy(packet + sizeof h, coded.data(), coded.size());
        Send(packet, sizeof h + coded.size());
        std::lock_guard g(lock_);
        ++stats_.sentPackets;
    }
}

// ---------------------------------------------------------------- another member's stream

void MediaSession::Datagram(const uint8_t* data, size_t size) { receiver_->Feed(data, size); }

// Does what is due at time now and returns when it wants to be called again. With the Hello due at
// 5000 and the level at 4100, it returns 4100.
int64_t MediaSession::Due(int64_t now)
{
    // Repeated each second while the session watches, and it carries the pass.
    if (now >= nextHello_) {
        const sdk::TMediaHeader h = sdk::WithPass(sdk::MakeMediaHeader(sdk::TMediaKind::Hello), cfg_.pass);
        Send(&h, sizeof h);
        nextHello_ = now + kHelloEveryMs;
    }
    if (keyWanted_ && now - lastKeyRequest_ >= kKeyRequestGapMs) {
        const sdk::TMediaHeader h = sdk::MakeMediaHeader(sdk::TMediaKind::KeyRequest);
        Send(&h, sizeof h);
        lastKeyRequest_ = now;
        // The wish counts as met once it is sent. As the request may be lost, a receiver that
        // still cannot decode has to raise it again through OnNeedKey.
        keyWanted_ = false;
    }
    Tick(now);
    int64_t next = std::min(nextHello_, nextLevel_);
    // A request held back by the minimum gap needs a wake-up of its own, or it would wait for the
    // next Hello or level.
    if (keyWanted_)
        next = std::min(next, lastKeyRequest_ + kKeyRequestGapMs);
    return next;
}

} // namespace av
