// Two members in one room of the demo service, in this process, with the
// real engine and AV libraries: one takes the mic and the other's video frame
// shows the moving test pattern and its volume gauge reacts. Replies and
// media arrive in real time over loopback.

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "platform/components/MenuItem.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "Client/ClientUI/room/UserListPanel.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "support/ProgramFolder.h"
#include "libs/AVEngine/TestPattern.h"
#include "support/FormTestKit.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "platform/win/Multimedia.h"
#include "server/DemoServer.h"
#include "skin/controls/bsSkinGauge.h"

#include "support/AVTestKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <thread>

extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace {

bool Near(uint32_t a, uint32_t b, int tol)
{
    for (int sh : {0, 8, 16})
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tol)
            return false;
    return true;
}

class RoomVideoTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::SetClock(nullptr); // replies and pictures come in real time
        setenv("QUENLO_CAMERA", "none", 1); // the test pattern, whatever the machine has
        win::mm::SelectWaveBackend("null");
        win::mm::SetNullAudio({440, false});
        for (const char* lib : {"libEngineHost.so", "libAVEngine.so"})
            std::filesystem::create_symlink(std::string(std::getenv("QUENLO_BIN_DIR")) + "/" + lib,
                                            dir.Path() + lib);
        // The library keeps its own copy of the sound layer: give it the tone too.
        avLib = dlopen((dir.Path() + "libAVEngine.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(avLib, nullptr) << dlerror();
        auto useNullAudio = reinterpret_cast<void (*)(uint32_t)>(dlsym(avLib, "AVEngineUseNullAudio"));
        ASSERT_NE(useNullAudio, nullptr);
        useNullAudio(440);
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        options.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
        std::string err;
        ASSERT_TRUE(service.Start(options, &err)) << err;
        EngineHostSetRoomPort(service.RoomPorts().at(0));
        SetDialogHook([this](TDialogRequest& r) {
            boxes.push_back(r.Text + "|" + r.Caption);
            return mrOk;
        });
    }
    void TearDown() override
    {
        for (TfrmRoom* r : rooms)
            delete r;
        Pump();
        EngineHostSetRoomPort(0);
        service.Stop();
        win::mm::SetNullAudio({});
        unsetenv("QUENLO_CAMERA");
        if (avLib)
            dlclose(avLib);
        FormTest::TearDown();
    }
    TfrmRoom* Enter(int32_t AUserID, const char* APassword)
    {
        auto* room = new TfrmRoom(Application);
        rooms.push_back(room);
        room->AddRoomServer(0x0100007F);
        room->EnterRoom(1001, AUserID, "", MD5Hex(APassword), 31001, false); // the room's port: number + 30000
        return room;
    }
    bool Until(const std::function<bool()>& done, int ms = 5000) { return PumpUntilInRealTime(done, ms); }
    static bool Entered(TfrmRoom* r) { return r->Showing() && !r->tmrReConnect->GetEnabled(); }
    // The speaker (10001) and the viewer (10002), both in the room.
    void EnterBoth(TfrmRoom*& ASpeaker, TfrmRoom*& AViewer)
    {
        ASpeaker = Enter(10001, "demo123");
        AViewer = Enter(10002, "friend123");
        ASSERT_TRUE(Until([&] { return Entered(ASpeaker) && Entered(AViewer); })) << ::testing::PrintToString(boxes);
    }
    // The frame of r that shows AUserID's stream, or nullptr.
    static TframeAVShow* FrameOf(TfrmRoom* r, int32_t AUserID)
    {
        for (int i = 0; i < 3; ++i)
            if (r->Session().Frames()[i].Playing && r->Session().Frames()[i].UserID == AUserID)
                return r->frameAV[i];
        return nullptr;
    }

    ProgramFolder dir;
    server::DemoServerOptions options;
    server::DemoServer service;
    std::vector<TfrmRoom*> rooms;
    std::vector<std::string> boxes;
    void* avLib = nullptr;
};

TEST_F(RoomVideoTest, AMemberOnTheMicIsSeenAndHeardByTheOther)
{
    TfrmRoom *speaker = nullptr, *viewer = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterBoth(speaker, viewer));

    speaker->Session().RequestMic(1);
    TframeAVShow* own = nullptr;
    TframeAVShow* seen = nullptr;
    ASSERT_TRUE(Until([&] {
        own = FrameOf(speaker, 10001);
        seen = FrameOf(viewer, 10001);
        return own && seen && seen->avngn->GetVisible();
    }, 30000)) << "the viewer's frame shows the picture"; // generous: a loaded machine decodes late
    // The level comes every 100 ms: after a few, the gauge shows what was heard, not its first value.
    Until([] { return false; }, 300);
    EXPECT_TRUE(Until([&] { return seen->GaugeVolume->GetValue() > 0; }, 30000))
        << "the viewer's gauge shows the speaker's sound level";
    EXPECT_EQ(speaker->Session().OwnVideoFrame(), viewer->Session().Frames()[0].UserID == 10001 ? 0 : speaker->Session().OwnVideoFrame());
    EXPECT_FALSE(own->AudioOn()) << "the own sound is not played back";
    EXPECT_TRUE(seen->AudioOn());
    EXPECT_EQ(seen->lbName->GetCaption(), "演示用户");

    // The bars of the pattern's top half, as the viewer's window shows them.
    Until([] { return false; }, 300);
    const int w = seen->avngn->GetWidth();
    for (int b = 0; b < 8; ++b) {
        const int x = b * w / 8 + w / 16, y = 45;
        const uint32_t got = PixelAt(viewer, seen->avngn, x, y);
        EXPECT_TRUE(Near(got, av::kPatternBars[b], 48)) << "bar " << b << std::hex << " got " << got;
    }
    // The lower half moves: a later picture differs from this one.
    const int h = seen->avngn->GetHeight();
    auto lower = [&] {
        // One picture of the window for all the points.
        const win::Image img = win::headless::WindowImage(viewer->Handle());
        win::RECT window;
        win::GetWindowRect(viewer->Handle(), &window);
        std::vector<uint32_t> px;
        for (int y = h / 2; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                const win::POINT at = seen->avngn->ClientToScreen(win::POINT{x, y});
                px.push_back(img.At(at.x - window.left, at.y - window.top) & 0xFFFFFF);
            }
        return px;
    };
    const std::vector<uint32_t> before = lower();
    EXPECT_TRUE(Until([&] { return lower() != before; }, 2000)) << "the picture moves";

    // The viewer switches the sound off: the gauge falls to nothing.
    seen->btnAudioSwitch->ButtonClick();
    EXPECT_FALSE(seen->AudioOn());
    EXPECT_TRUE(Until([&] { return seen->GaugeVolume->GetValue() == 0; }, 3000));

    // The speaker leaves the mic: the viewer's frame goes idle.
    speaker->Session().RequestMic(0);
    EXPECT_TRUE(Until([&] { return FrameOf(viewer, 10001) == nullptr; }));
    EXPECT_FALSE(seen->avngn->GetVisible());
    EXPECT_EQ(seen->lbName->GetCaption(), "");
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
}

// The speaker's frame in the viewer's room, through the service: its menu
// makes the speaker the gift recipient and finds him in the member list, its
// gift arrow opens the quick-gift window at the arrow.
TEST_F(RoomVideoTest, TheSpeakersFrameGivesTheRecipientTheRowAndTheQuickGift)
{
    TfrmRoom *speaker = nullptr, *viewer = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnterBoth(speaker, viewer));
    speaker->Session().RequestMic(1);
    TframeAVShow* seen = nullptr;
    ASSERT_TRUE(Until([&] { return (seen = FrameOf(viewer, 10001)) != nullptr; }, 30000));
    const std::string nick = seen->lbName->GetCaption();
    ASSERT_FALSE(nick.empty());

    seen->miGift->Click();
    EXPECT_EQ(viewer->GiftPanel->cbRecipient->GetText(), nick);
    seen->miFindUser->Click();
    const PUserListRec row = viewer->UserList->GetSelectedUser();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->UserID, 10001);
    seen->btnGift2->ButtonClick();
    Pump();
    ASSERT_NE(frmSimpleGift, nullptr);
    EXPECT_TRUE(frmSimpleGift->Showing());
    const win::POINT corner = seen->btnGift2->ClientToScreen({seen->btnGift2->GetWidth(), seen->btnGift2->GetHeight()});
    EXPECT_EQ((win::POINT{frmSimpleGift->GetLeft(), frmSimpleGift->GetTop()}), corner);
    delete frmSimpleGift;
}

} // namespace
