// What a member feels of the AV control:
//  - 13 streams (a room's mics and private views) decoded and drawn at their
//    frames' size, 15 frames a second: "core_share" is the part of one core
//    they take (time of one round of 13 frames x 15);
//  - a frame's latency from capture through the relay on loopback to the
//    other control's picture put on screen ("latency_ms"; "decoded_ms" to the
//    decoded picture), and the processor both controls and the relay take
//    meanwhile, as a share of one core.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <deque>
#include <mutex>
#include <thread>

#include "libs/AVEngine/AVControl.h"
#include "tests/support/AVTestHost.h"
#include "libs/AVEngine/StreamReceiver.h"
#include "libs/AVEngine/TestPattern.h"
#include "libs/sdk/MediaWire.h"
#include "platform/win/Multimedia.h"
#include "server/MediaRelay.h"

namespace {

using avtest::Datagram;

// Three seconds of the test pattern as datagrams, frame by frame.
const std::vector<std::vector<Datagram>>& Stream()
{
    static const auto frames = avtest::CodedPattern(45, sdk::kMaxMediaPayload);
    return frames;
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_DecodeAndDraw13Streams(benchmark::State& state)
{
    constexpr int kStreams = 13, kViewW = 185, kViewH = 173;
    const auto& frames = Stream();
    std::vector<std::unique_ptr<av::StreamReceiver>> rx;
    std::vector<std::vector<uint32_t>> views(kStreams, std::vector<uint32_t>(size_t(kViewW) * kViewH));
    for (int s = 0; s < kStreams; ++s) {
        rx.push_back(std::make_unique<av::StreamReceiver>());
        auto* view = &views[size_t(s)];
        rx.back()->OnPicture = [view](const av::PlaneView& p, uint32_t) {
            av::DrawScaled(p, 0, 0, p.width, p.height, view->data(), kViewW, kViewH);
        };
    }
    uint32_t round = 0;
    const double cpu0 = CpuSeconds();
    for (auto _ : state) {
        // Each round one frame of every stream; after the last frame the
        // streams start again as a new sender would, from its key frame.
        const auto& frame = frames[round % frames.size()];
        const uint32_t seq = round;
        for (auto& r : rx)
            for (Datagram d : frame) {
                std::memcpy(d.data() + 4, &seq, 4);
                r->Feed(d.data(), d.size());
            }
        ++round;
        benchmark::DoNotOptimize(views[0][0]);
    }
    const double cpu = CpuSeconds() - cpu0;
    state.counters["core_share"] = state.iterations() ? cpu / double(state.iterations()) * 15.0 : 0;
}
BENCHMARK(BM_DecodeAndDraw13Streams)->Unit(benchmark::kMillisecond);

// One sender and one receiver through the relay; each iteration is one
// second of the stream.
void BM_EndToEndThroughRelay(benchmark::State& state)
{
    setenv("QUENLO_CAMERA", "none", 1);
    win::mm::SelectWaveBackend("null");
    server::MediaRelay relay;
    relay.Start();
    const uint16_t port = relay.OpenStream(1);
    avtest::Site site;
    site.width = 185;
    site.height = 173;
    avtest::Site ownSite; // the sender's own view, apart from the receiver's
    ownSite.width = 185;
    ownSite.height = 173;
    auto* sender = new av::TAVControl(*avtest::UiQueue::App(), &ownSite);
    auto* receiver = new av::TAVControl(*avtest::UiQueue::App(), &site);
    // The receiver is a member the relay admitted to the stream.
    receiver->Start(u"127.0.0.1", port, relay.Admit(1, 2), 0);
    sender->Start(u"127.0.0.1", port, relay.Publish(1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double latencySum = 0, shownSum = 0;
    int samples = 0;
    const double cpu0 = CpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    uint64_t pictures0 = receiver->Session().GetStats().pictures;
    for (auto _ : state) {
        // One second, the UI queue run as a program's message loop would, so
        // that a picture reaches the screen as soon as it is posted.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        int presents = site.presents;
        while (std::chrono::steady_clock::now() < end) {
            avtest::UiQueue::Get().Pump();
            if (site.presents != presents) {
                presents = site.presents;
                const auto st = receiver->Session().GetStats();
                latencySum += st.lastLatencyMs;
                shownSum += st.lastShownLatencyMs;
                ++samples;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (samples) {
        state.counters["latency_ms"] = shownSum / samples; // to the picture put on screen
        state.counters["decoded_ms"] = latencySum / samples;
        state.counters["cpu_share"] = (CpuSeconds() - cpu0) / wall;
        state.counters["fps"] = double(receiver->Session().GetStats().pictures - pictures0) / wall;
    }
    sender->Release();
    receiver->Release();
    avtest::UiQueue::Get().Pump(0);
    if (!samples)
        state.SkipWithError("no picture reached the receiver");
}
BENCHMARK(BM_EndToEndThroughRelay)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
