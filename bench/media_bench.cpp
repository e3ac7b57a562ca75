// What a member feels of the AV control:
//  - 13 streams (a room's mics and private views) decoded and drawn at their
//    frames' size, 15 frames a second: "core_share" is the part of one core
//    they take (time of one round of 13 frames x 15);
//  - the same 13 streams as the program has them: received over loopback UDP
//    from the relay and presented in X11 windows on the display DISPLAY names
//    ("core_share" of the receiving side, relay and senders apart in a child
//    process; skipped without a display);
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
#include "Client/ClientUI/av/AVEngine.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Application.h"
#include "platform/components/Form.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "platform/win/Driver.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// 13 watched streams as the program has them: each received over loopback
// UDP from the relay by the AV control of a window of its own (the program's
// AV view on a form shown through the X11 driver), decoded there and presented,
// the UI thread running the program's message loop. The relay and the 13
// senders (the stream's datagrams, 15 frames a second) run in a child
// process, so core_share is the receiving side's processor alone, as a part
// of one core; fps is the pictures presented a second per stream.
void BM_Receive13StreamsIntoWindows(benchmark::State& state)
{
    constexpr int kStreams = 13, kViewW = 185, kViewH = 173;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display: set DISPLAY (scripts/bench.sh runs this under an Xvfb of its own)");
        return;
    }
    const auto& frames = Stream();
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    // Forked before this process starts any thread.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        server::MediaRelay relay;
        relay.Start();
        std::vector<sockaddr_in> to(kStreams);
        std::vector<uint64_t> publish(kStreams);
        std::string line;
        for (int s = 0; s < kStreams; ++s) {
            publish[size_t(s)] = relay.Publish(s + 1);
            to[size_t(s)].sin_family = AF_INET;
            to[size_t(s)].sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to[size_t(s)].sin_port = htons(relay.OpenStream(s + 1));
            line += std::to_string(ntohs(to[size_t(s)].sin_port)) + " " + std::to_string(relay.Admit(s + 1, 500)) + "\n";
        }
        if (::write(fromChild[1], line.data(), line.size()) != ssize_t(line.size())) _exit(1);
        const int sock = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The streams start, from their key frame, once every receiver listens.
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1) _exit(0);
        ::fcntl(toChild[0], F_SETFL, O_NONBLOCK);
        // Until the parent closes its end (or 120 s), one frame of every stream each 1/15 s.
        const auto start = std::chrono::steady_clock::now();
        // Each stream's holder shows his publishing pass, in his Publish (each
        // second) and in every datagram.
        auto sendAll = [&](Datagram d) {
            for (int s = 0; s < kStreams; ++s) {
                std::memcpy(d.data() + offsetof(sdk::TMediaHeader, Pass), &publish[size_t(s)], 8);
                ::sendto(sock, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to[size_t(s)]), sizeof to[0]);
            }
        };
        const sdk::TMediaHeader announce = sdk::MakeMediaHeader(sdk::TMediaKind::Publish);
        const Datagram publishing(reinterpret_cast<const uint8_t*>(&announce),
                                  reinterpret_cast<const uint8_t*>(&announce) + sizeof announce);
        for (uint32_t round = 0;; ++round) {
            char c;
            if (::read(toChild[0], &c, 1) == 0 || std::chrono::steady_clock::now() - start > std::chrono::seconds(120))
                break;
            if (round % 15 == 0)
                sendAll(publishing);
            for (Datagram d : frames[round % frames.size()]) {
                std::memcpy(d.data() + 4, &round, 4);
                sendAll(d);
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds(66667) * (round + 1));
        }
        _exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    std::vector<std::pair<uint16_t, uint64_t>> streams;
    {
        FILE* in = ::fdopen(fromChild[0], "r");
        unsigned port = 0;
        unsigned long long pass = 0;
        while (streams.size() < size_t(kStreams) && in && std::fscanf(in, "%u %llu", &port, &pass) == 2)
            streams.emplace_back(uint16_t(port), uint64_t(pass));
        if (in) std::fclose(in);
    }
    // The X server is opened only now, after the fork.
    if (!win::UseDriver("x11")) {
        ::close(toChild[1]);
        ::waitpid(child, nullptr, 0);
        state.SkipWithError("the X11 driver does not open DISPLAY");
        return;
    }
    win::SetUiThread();
    std::vector<av::TAVControl*> controls;
    TAVEngine::ControlFactory = [&controls](sdk::IAVEngineSite* site, sdk::IInterface** out) {
        controls.push_back(new av::TAVControl(*sdk::HostApplication(), site));
        *out = controls.back();
        return sdk::S_OK;
    };
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 5 * kViewW, 3 * kViewH);
    form->SetClientSize(5 * kViewW, 3 * kViewH); // every view whole on the screen
    std::vector<TAVEngine*> views;
    for (int s = 0; s < kStreams; ++s) {
        auto* v = new TAVEngine(form);
        v->SetParent(form);
        v->SetBounds((s % 5) * kViewW, (s / 5) * kViewH, kViewW, kViewH);
        views.push_back(v);
    }
    form->Show();
    win::PaintAllNow();
    bool started = streams.size() == size_t(kStreams);
    for (int s = 0; started && s < kStreams; ++s) {
        try {
            views[size_t(s)]->Start(u"127.0.0.1", streams[size_t(s)].first, streams[size_t(s)].second, 0);
        } catch (const std::exception&) {
            started = false;
        }
    }
    if (started && ::write(toChild[1], "g", 1) != 1) started = false;
    // The program's message loop for a while, a timer waking it to look at the time.
    auto loopFor = [](double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        const uintptr_t tick = win::SetTimer(0, 0, 50, nullptr);
        win::RunModalLoop([&] { return std::chrono::steady_clock::now() >= end; });
        win::KillTimer(0, tick);
    };
    // The key frames in and the decoders warm: every view showing (5 s at most).
    size_t pictures0 = 0;
    for (int i = 0; started && i < 10 && pictures0 < size_t(kStreams); ++i) {
        loopFor(0.5);
        pictures0 = 0;
        for (TAVEngine* v : views) pictures0 += v->HasPicture();
    }
    auto pictures = [&controls] {
        uint64_t n = 0;
        for (av::TAVControl* c : controls) n += c->Session().GetStats().pictures;
        return n;
    };
    double cpu = 0, wall = 0;
    uint64_t presents = 0;
    for (auto _ : state) {
        if (!started) break;
        const uint64_t before = pictures();
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        loopFor(1.0);
        cpu += CpuSeconds() - cpu0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        presents += pictures() - before;
    }
    ::close(toChild[1]);
    ::waitpid(child, nullptr, 0);
    delete form;
    TAVEngine::ControlFactory = nullptr;
    Application->ProcessMessages();
    if (!started || pictures0 < size_t(kStreams) || wall <= 0) {
        state.SkipWithError("not every stream showed pictures");
        return;
    }
    state.counters["core_share"] = cpu / wall;
    state.counters["fps"] = double(presents) / wall / kStreams;
}
BENCHMARK(BM_Receive13StreamsIntoWindows)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
