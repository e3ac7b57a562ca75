// Two AV controls through the demo service's relay on loopback: the own
// stream's test pattern and tone reach the other control's view and volume.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/AVTestHost.h"
#include "libs/AVEngine/AVControl.h"
#include "libs/AVEngine/TestPattern.h"
#include "platform/win/Bmp.h"
#include "platform/win/DynLib.h"
#include "platform/win/Files.h"
#include "platform/win/Encoding.h"
#include "platform/win/Multimedia.h"
#include "server/MediaRelay.h"

using avtest::PumpUntil;
using avtest::Site;
using avtest::UiQueue;

namespace {

class AVLoopback : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("QUENLO_CAMERA", "none", 1);
        win::mm::SelectWaveBackend("null");
    }
    void SetUp() override
    {
        win::mm::SetNullAudio({440, false});
        ASSERT_TRUE(relay.Start());
        port = relay.OpenStream(12345);
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        sender.Reset();
        receiver.Reset();
        UiQueue::Get().Pump(0);
        win::mm::SetNullAudio({});
    }
    static sdk::ComPtr<sdk::IAVEngine> Make(Site& site)
    {
        auto* c = new av::TAVControl(*UiQueue::App(), &site);
        return sdk::ComPtr<sdk::IAVEngine>::Adopt(c);
    }

    server::MediaRelay relay;
    uint16_t port = 0;
    Site sendSite, recvSite;
    sdk::ComPtr<sdk::IAVEngine> sender, receiver;
};

TEST_F(AVLoopback, TheSentPatternAndToneReachTheOtherControl)
{
    sender = Make(sendSite);
    receiver = Make(recvSite);
    recvSite.width = 200;
    recvSite.height = 150;
    // Each shows the relay the pass the room handed out with the stream: the
    // receiver his to receive, the holder his to publish.
    ASSERT_EQ(receiver->Start(u"127.0.0.1", port, relay.Admit(12345, 7), 0), sdk::S_OK);
    ASSERT_EQ(sender->Start(u"127.0.0.1", port, relay.Publish(12345), 1), sdk::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return recvSite.videoOut > 0 && recvSite.presents > 2; }));
    EXPECT_EQ(recvSite.videoOut, 1); // the first picture only
    // The picture is drawn at the view's size; the bars of the top half are
    // where the pattern has them, within the codec's tolerance.
    ASSERT_EQ(recvSite.pw, 200);
    ASSERT_EQ(recvSite.ph, 150);
    for (int b = 0; b < 8; ++b) {
        const int x = b * 25 + 12, y = 30;
        EXPECT_TRUE(avtest::Near(recvSite.At(x, y), av::kPatternBars[b], 40))
            << "bar " << b << std::hex << " got " << recvSite.At(x, y);
    }
    // Zoomed, the middle half fills the view: the third bar is at the left.
    ASSERT_EQ(receiver->Zoom(), sdk::S_OK);
    int seen = recvSite.presents;
    ASSERT_TRUE(PumpUntil([&] { return recvSite.presents > seen + 1; }));
    EXPECT_TRUE(avtest::Near(recvSite.At(5, 10), av::kPatternBars[2], 40)) << std::hex << recvSite.At(5, 10);
    // Video off: nothing more is drawn.
    ASSERT_EQ(receiver->EnableVideo(0), sdk::S_OK);
    PumpUntil([] { return false; }, 150);
    seen = recvSite.presents;
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(recvSite.presents, seen);

    // The tone (a quarter of full scale) is heard, by a second receiver as
    // well: both streams go through the one mixed output.
    Site secondSite;
    auto second = Make(secondSite);
    ASSERT_EQ(second->Start(u"127.0.0.1", port, relay.Admit(12345, 8), 0), sdk::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return recvSite.LastVolume() > 40 && secondSite.LastVolume() > 40; }));
    EXPECT_LE(recvSite.LastVolume(), 300u);

    // Sound off: what the user hears of that stream, and so its level, falls
    // to nothing; the other stream is still heard.
    receiver->EnableAudio(0);
    EXPECT_TRUE(PumpUntil([&] { return recvSite.LastVolume() == 0; }));
    PumpUntil([] { return false; }, 150);
    EXPECT_GT(secondSite.LastVolume(), 40u);
    second.Reset();
    // The own stream shows itself as well.
    EXPECT_EQ(sendSite.videoOut, 1);
    EXPECT_TRUE(avtest::Near(sendSite.At(5, 5), av::kPatternBars[0], 20));
}

TEST_F(AVLoopback, SnapshotWritesTheCurrentPictureAsA24BitBitmap)
{
    const std::string dir = testing::TempDir() + "avsnap/";
    std::filesystem::create_directories(dir);
    sender = Make(sendSite);
    uint8_t ok = 7;
    // Nothing shown yet: nothing saved, no error.
    EXPECT_EQ(sender->SaveSnapshot(u"x.bmp", &ok), sdk::S_OK);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(sender->SaveSnapshot(u"x.bmp", nullptr), sdk::E_POINTER);

    ASSERT_EQ(sender->Start(u"127.0.0.1", port, 100, 1), sdk::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return sendSite.videoOut > 0; }));
    const std::u16string path = win::Utf8ToWide(dir + "12345001.bmp");
    ASSERT_EQ(sender->SaveSnapshot(path.c_str(), &ok), sdk::S_OK);
    EXPECT_EQ(ok, 1);
    const auto bytes = win::ReadFileBytes(dir + "12345001.bmp");
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 54u);
    EXPECT_EQ(uint8_t((*bytes)[28]), 24); // bits per pixel
    auto img = win::DecodeBmp(*bytes);
    ASSERT_TRUE(img.ok());
    EXPECT_EQ(img.value().width, av::kPatternWidth);
    EXPECT_TRUE(avtest::Near(img.value().At(200, 50), av::kPatternBars[5], 20));
    // A folder that does not exist: not saved.
    const std::u16string bad = win::Utf8ToWide(dir + "missing/1.bmp");
    EXPECT_EQ(sender->SaveSnapshot(bad.c_str(), &ok), sdk::S_OK);
    EXPECT_EQ(ok, 0);
}

TEST_F(AVLoopback, AControlStartedAgainReportsItsFirstPictureAgain)
{
    // The frame shows its picture box once the first picture comes: a stream
    // stopped and started again must say so again, once.
    sender = Make(sendSite);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const int before = sendSite.presents;
        ASSERT_EQ(sender->Start(u"127.0.0.1", port, 100, 1), sdk::S_OK);
        ASSERT_TRUE(PumpUntil([&] { return sendSite.presents > before + 2; }));
        EXPECT_EQ(sendSite.videoOut, start);
        EXPECT_EQ(sender->Stop(), sdk::S_OK);
    }
}

TEST_F(AVLoopback, StopDropsWhatTheStreamHadPostedAndBadAddressesFail)
{
    receiver = Make(recvSite);
    for (const char16_t* ip : {u"", u"300.1.1.1", u"localhost"})
        EXPECT_EQ(receiver->Start(ip, port, 100, 0), sdk::E_INVALIDARG);
    EXPECT_EQ(receiver->Start(u"127.0.0.1", 0, 100, 0), sdk::E_INVALIDARG);

    sender = Make(sendSite);
    ASSERT_EQ(sender->Start(u"127.0.0.1", port, 100, 1), sdk::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return !sendSite.volumes.empty(); }));
    // Let more pile up unrun, then stop: none of it reaches the site.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(sender->Stop(), sdk::S_OK);
    const size_t volumes = sendSite.volumes.size();
    const int presents = sendSite.presents;
    UiQueue::Get().Pump();
    EXPECT_EQ(sendSite.volumes.size(), volumes);
    EXPECT_EQ(sendSite.presents, presents);

    // A handler that releases the control from inside its event is safe.
    sendSite.onEvent = [&](int32_t) { sender.Reset(); };
    ASSERT_EQ(sender->Start(u"127.0.0.1", port, 100, 1), sdk::S_OK);
    EXPECT_TRUE(PumpUntil([&] { return !sender; }));
}

// A viewer who closes his frame gives his relay place up at once: the same
// member's frame opened again (a new socket, the same pass) receives the
// stream, with no wait for the relay to find the old place silent.
TEST_F(AVLoopback, AClosedViewerGivesHisPlaceUpForHisNextFrame)
{
    server::MediaRelay patient; // never drops a silent receiver while the test runs
    server::MediaRelayOptions o;
    o.ReceiverTimeoutMs = 600000;
    ASSERT_TRUE(patient.Start(o));
    const uint16_t at = patient.OpenStream(12345);
    ASSERT_NE(at, 0);
    const uint64_t pass = patient.Admit(12345, 7);
    sender = Make(sendSite);
    receiver = Make(recvSite);
    ASSERT_EQ(sender->Start(u"127.0.0.1", at, patient.Publish(12345), 1), sdk::S_OK);
    ASSERT_EQ(receiver->Start(u"127.0.0.1", at, pass, 0), sdk::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return recvSite.presents > 0; }));
    EXPECT_EQ(patient.Receivers(12345), 1u);
    ASSERT_EQ(receiver->Stop(), sdk::S_OK);
    EXPECT_TRUE(PumpUntil([&] { return patient.Receivers(12345) == 0; })) << "the place is still held";

    Site againSite;
    auto again = Make(againSite);
    ASSERT_EQ(again->Start(u"127.0.0.1", at, pass, 0), sdk::S_OK);
    EXPECT_TRUE(PumpUntil([&] { return againSite.presents > 0; })) << "the frame opened again is refused";
    again.Reset();
    sender.Reset();
    UiQueue::Get().Pump(0);
}

TEST(AVEngineLibrary, TheProgramFolderLibraryMakesControlsOfItsClassOnly)
{
    const auto lib = win::LoadLibrary(std::string(QUENLO_TEST_BIN_DIR) + "/libAVEngine.so");
    ASSERT_TRUE(lib);
    auto create = reinterpret_cast<sdk::TCreateAVControl>(win::GetProcAddress(lib, "CreateAVControl"));
    ASSERT_TRUE(create);
    Site site;
    sdk::IInterface* control = nullptr;
    EXPECT_EQ(create(&sdk::IID_IAVEngine, UiQueue::App(), &site, &control), sdk::E_INVALIDARG);
    EXPECT_EQ(control, nullptr);
    ASSERT_EQ(create(&sdk::CLSID_AVEngine, UiQueue::App(), &site, &control), sdk::S_OK);
    sdk::IAVEngine* engine = nullptr;
    ASSERT_EQ(control->QueryInterface(sdk::IID_IAVEngine, reinterpret_cast<void**>(&engine)), sdk::S_OK);
    EXPECT_EQ(engine->SetParamA(2500), sdk::S_OK);
    EXPECT_EQ(engine->Stop(), sdk::S_OK);
    engine->Release();
    control->Release();
}

} // namespace
