// Several watched streams at once, as a room shows them: each AV view on a
// form of its own control, every stream coming through the demo service's
// relay on loopback from a holder sending one plain colour. What each window
// shows is read back from the display.
#include "Client/ClientUI/av/AVEngine.h"

#include "libs/AVEngine/AVControl.h"
#include "libs/AVEngine/MediaCodecs.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/MediaWire.h"
#include "platform/components/Form.h"
#include "platform/win/Clock.h"
#include "platform/win/Multimedia.h"
#include "server/MediaRelay.h"

#include "support/AVTestKit.h"
#include "support/FormTestKit.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kStreams = 3;
constexpr uint32_t kColours[kStreams] = {0xE02020, 0x20C020, 0x2040E0};
constexpr int kViewW = 80, kViewH = 60;

bool Near(uint32_t a, uint32_t b)
{
    for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > 40)
            return false;
    return true;
}

// Ten frames of one plain colour, the first a key frame, as datagrams.
std::vector<std::vector<uint8_t>> ColourFrames(uint32_t colour)
{
    constexpr int w = 160, h = 120;
    av::Vp8Encoder enc;
    std::vector<std::vector<uint8_t>> frames;
    if (!enc.Open(w, h, 15, 300))
        return frames;
    const std::vector<uint32_t> px(size_t(w) * h, 0xFF000000u | colour);
    av::Picture pic;
    av::BgraToPicture(px.data(), w, h, pic);
    for (int f = 0; f < 10; ++f) {
        std::string coded;
        bool key = false;
        if (!enc.Encode(pic, f == 0, coded, key) || coded.size() > sdk::kMaxMediaPayload)
            return {};
        const sdk::TMediaHeader hd =
            sdk::MakeMediaHeader(sdk::TMediaKind::Video, 0, 0, key ? sdk::kMediaKeyFrame : 0, 0, 1);
        std::vector<uint8_t> d(sizeof hd + coded.size());
        std::memcpy(d.data(), &hd, sizeof hd);
        std::memcpy(d.data() + sizeof hd, coded.data(), coded.size());
        frames.push_back(std::move(d));
    }
    return frames;
}

size_t ThreadCount()
{
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class WatchedStreams : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::SetClock(nullptr); // the streams run in real time
        setenv("QUENLO_CAMERA", "none", 1);
        win::mm::SelectWaveBackend("null");
        ASSERT_TRUE(relay.Start());
        for (int s = 0; s < kStreams; ++s) {
            frames[size_t(s)] = ColourFrames(kColours[s]);
            ASSERT_FALSE(frames[size_t(s)].empty());
            ports[size_t(s)] = relay.OpenStream(s + 1);
            publish[size_t(s)] = relay.Publish(s + 1);
            sending[size_t(s)] = true;
        }
        TAVEngine::ControlFactory = [this](sdk::IAVEngineSite* site, sdk::IInterface** out) {
            auto* c = new av::TAVControl(*sdk::HostApplication(), site);
            controls.push_back(c);
            *out = c;
            return sdk::S_OK;
        };
        form = new TForm(Application);
        form->SetBounds(10, 10, kStreams * kViewW + 40, kViewH + 60);
        for (int s = 0; s < kStreams; ++s) {
            views[size_t(s)] = new TAVEngine(form);
            views[size_t(s)]->SetParent(form);
            views[size_t(s)]->SetBounds(s * kViewW, 0, kViewW, kViewH);
        }
        form->Show();
        Pump();
        sender = std::thread([this] { Send(); });
    }
    void TearDown() override
    {
        stop = true;
        if (sender.joinable())
            sender.join();
        TAVEngine::ControlFactory = nullptr;
        FormTest::TearDown();
    }

    // The holders: a frame of every stream that is sending, every 10 ms
    // (every 1 ms in a flood), each stream's Publish every 30 frames.
    void Send()
    {
        const int sock = socket(AF_INET, SOCK_DGRAM, 0);
        for (uint32_t round = 0; !stop; ++round) {
            for (int s = 0; s < kStreams; ++s) {
                if (!sending[size_t(s)])
                    continue;
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(ports[size_t(s)]);
                auto put = [&](std::vector<uint8_t> d) {
                    std::memcpy(d.data() + offsetof(sdk::TMediaHeader, Pass), &publish[size_t(s)], 8);
                    sendto(sock, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
                };
                if (round % 30 == 0) {
                    const sdk::TMediaHeader h = sdk::MakeMediaHeader(sdk::TMediaKind::Publish);
                    put(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&h),
                                             reinterpret_cast<const uint8_t*>(&h) + sizeof h));
                }
                std::vector<uint8_t> d = frames[size_t(s)][round % frames[size_t(s)].size()];
                std::memcpy(d.data() + 4, &round, 4);
                put(std::move(d));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(flood ? 1 : 10));
        }
        close(sock);
    }

    void Watch(int s)
    {
        views[size_t(s)]->Start(u"127.0.0.1", ports[size_t(s)], relay.Admit(s + 1, 100 + s), 0);
    }
    uint64_t Pictures(int s) { return controls[size_t(s)]->Session().GetStats().pictures; }
    // The colour in the middle of view s, as the display shows it.
    uint32_t Shown(int s) { return PixelAt(form, views[size_t(s)], kViewW / 2, kViewH / 2); }
    bool PumpUntil(const std::function<bool()>& done, int ms = 10000) { return PumpUntilInRealTime(done, ms); }
    // Every open view shows its stream's colour.
    bool AllShowTheirColours()
    {
        for (int s = 0; s < kStreams; ++s)
            if (views[size_t(s)] && !Near(Shown(s), kColours[s]))
                return false;
        return true;
    }

    server::MediaRelay relay;
    std::array<std::vector<std::vector<uint8_t>>, kStreams> frames;
    std::array<uint16_t, kStreams> ports{};
    std::array<uint64_t, kStreams> publish{};
    std::array<std::atomic<bool>, kStreams> sending;
    std::atomic<bool> stop{false}, flood{false};
    std::thread sender;
    std::vector<av::TAVControl*> controls; // in the order the views were started
    TForm* form = nullptr;
    std::array<TAVEngine*, kStreams> views{};
};

TEST_F(WatchedStreams, EachWindowShowsItsOwnStreamAndAStreamThatStopsHoldsNoOtherBack)
{
    Watch(0);
    const size_t threadsWithOne = ThreadCount();
    Watch(1);
    Watch(2);
    // All of them are received on one thread.
    EXPECT_EQ(ThreadCount(), threadsWithOne);
    ASSERT_TRUE(PumpUntil([&] { return AllShowTheirColours(); }))
        << std::hex << Shown(0) << " " << Shown(1) << " " << Shown(2);

    // The first holder goes quiet: the others' pictures keep coming.
    sending[0] = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Pump();
    const uint64_t quiet = Pictures(0), second = Pictures(1), third = Pictures(2);
    EXPECT_TRUE(PumpUntil([&] { return Pictures(1) >= second + 20 && Pictures(2) >= third + 20; }));
    EXPECT_LE(Pictures(0), quiet + 1);

    // The second view is closed while its frames arrive: the third goes on,
    // and the first shows again when its holder is back.
    delete views[1];
    views[1] = nullptr;
    sending[0] = true;
    const uint64_t first = Pictures(0);
    const uint64_t before = Pictures(2);
    EXPECT_TRUE(PumpUntil([&] { return Pictures(0) >= first + 20 && Pictures(2) >= before + 20; }));
    EXPECT_TRUE(Near(Shown(0), kColours[0])) << std::hex << Shown(0);
    EXPECT_TRUE(Near(Shown(2), kColours[2])) << std::hex << Shown(2);
}

TEST_F(WatchedStreams, ViewsClosedAndStartedAgainWhileTheirFramesFloodInAreSafe)
{
    // Frames flooding in while views are closed, made and started again
    // in every order; the sanitizer build shows any use of a gone stream.
    flood = true;
    for (int round = 0; round < 40; ++round) {
        for (int s = 0; s < kStreams; ++s)
            if (views[size_t(s)] && !views[size_t(s)]->ControlLoaded())
                Watch(s);
        PumpUntil([] { return false; }, 15);
        const int gone = round % kStreams;
        if (round % 2) {
            delete views[size_t(gone)]; // its control goes with it
            views[size_t(gone)] = new TAVEngine(form);
            views[size_t(gone)]->SetParent(form);
            views[size_t(gone)]->SetBounds(gone * kViewW, 0, kViewW, kViewH);
        } else {
            views[size_t(gone)]->Stop();
            Watch(gone);
        }
    }
    flood = false;
    // Whatever was closed and opened, every window ends showing its stream.
    for (int s = 0; s < kStreams; ++s)
        if (!views[size_t(s)]->ControlLoaded())
            Watch(s);
    EXPECT_TRUE(PumpUntil([&] { return AllShowTheirColours(); }))
        << std::hex << Shown(0) << " " << Shown(1) << " " << Shown(2);
}

} // namespace
