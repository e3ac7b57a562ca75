// The video frame of one mic holder over a control that records its calls:
// start and stop, the switches, the first picture, snapshots, gifts, the
// context menu and a floating frame's close and drag.
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/core/APIUtils.h"

#include "Client/ClientUI/core/ResDLL.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Panel.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "skin/controls/bsSkinGauge.h"
#include "skin/controls/bsSkinExPanel.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "platform/win/Png.h"
#include "skin/data/bsSkinData.h"
#include "skin/menus/bsSkinMenus.h"
#include "support/ProgramFolder.h"

#include "support/FormTestKit.h"

#include "support/AVTestKit.h"

#include <algorithm>
#include <filesystem>
#include <set>

using namespace win;

namespace {

// Records the system commands the frame sends itself.
class TRecordingFrame : public TframeAVShow {
public:
    using TframeAVShow::TframeAVShow;
    std::vector<WPARAM>* commands = nullptr;
    void Dispatch(TMessage& m) override
    {
        if (m.Msg == WM_SYSCOMMAND && commands) {
            commands->push_back(m.WParam);
            return;
        }
        TframeAVShow::Dispatch(m);
    }
};

class FrameTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        TAVEngine::ControlFactory = [this](sdk::IAVEngineSite* s, sdk::IInterface** out) {
            site = s;
            *out = &fake;
            return sdk::S_OK;
        };
        form = new TForm(Application);
        form->SetBounds(50, 50, 260, 260);
        frame = new TRecordingFrame(form);
        frame->commands = &commands;
        frame->SetParent(form);
        frame->SetBounds(10, 10, 185, 195);
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        TAVEngine::ControlFactory = nullptr;
        FormTest::TearDown();
    }
    void StartOther(int16_t micKind = 1) { frame->Start(false, 12345, "Alice", micKind, u"127.0.0.1", 4000, 100, 0); }
    // A picture from the control: the first one is announced, every one drawn.
    void Picture(uint32_t colour)
    {
        int32_t w = 0, h = 0;
        site->GetViewSize(&w, &h);
        std::vector<uint32_t> px(size_t(w) * size_t(h), colour);
        site->Present(px.data(), w, h);
        site->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr);
    }
    uint32_t Pixel(int x, int y) { return PixelAt(form, frame, x, y); }
    // Every pixel of a control as shown.
    std::vector<uint32_t> Face(TControl* c)
    {
        std::vector<uint32_t> px;
        for (int y = 0; y < c->GetHeight(); ++y)
            for (int x = 0; x < c->GetWidth(); ++x)
                px.push_back(PixelAt(form, c, x, y));
        return px;
    }

    FakeControl fake;
    sdk::IAVEngineSite* site = nullptr;
    std::vector<WPARAM> commands;
    TForm* form = nullptr;
    TRecordingFrame* frame = nullptr;
};

TEST_F(FrameTest, AFreshFrameIsIdle)
{
    EXPECT_EQ(frame->UserID(), 0);
    EXPECT_EQ(frame->MicKind(), -1);
    EXPECT_FALSE(frame->AudioOn());
    EXPECT_FALSE(frame->VideoOn());
    EXPECT_FALSE(frame->avngn->GetVisible());
    EXPECT_TRUE(frame->imgVideoBack->GetVisible());
    EXPECT_FALSE(frame->imgFlash->GetVisible());
    EXPECT_FALSE(frame->btnGift1->GetEnabled());
    EXPECT_FALSE(frame->btnZoomIn->GetVisible());
    EXPECT_FALSE(frame->GaugeVolume->GetVisible());
    EXPECT_FALSE(frame->btnCloseVideo->GetVisible());
    // The switches do nothing on an idle frame.
    for (TbsSkinSpeedButton* b : {frame->btnAudioSwitch, frame->btnVideoSwitch, frame->btnZoomIn})
        b->OnClick(b);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(FrameTest, StartingTheOwnStreamLeavesItsSoundOffUntilTheSwitchIsPressed)
{
    frame->Start(true, 777, "Me", 1, u"127.0.0.1", 4000, 100, 1);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetParamA(2500)", "SetParamB(2500)",
                                                    "Start(127.0.0.1,4000,100,1)", "EnableAudio(0)"}));
    EXPECT_TRUE(frame->btnAudioSwitch->GetDown());
    EXPECT_FALSE(frame->AudioOn());
    EXPECT_TRUE(frame->VideoOn());
    EXPECT_TRUE(frame->imgFlash->GetVisible());
    EXPECT_FALSE(frame->imgVideoBack->GetVisible());
    EXPECT_TRUE(frame->btnGift1->GetEnabled());
    EXPECT_TRUE(frame->btnAudioSwitch->GetVisible());
    EXPECT_EQ(frame->lbName->GetCaption(), "Me");
    EXPECT_EQ(frame->avngn->PatternCaption, "777\nMe");
    Pump();
    const uint32_t down = Pixel(frame->btnAudioSwitch->GetLeft() + 3, frame->btnAudioSwitch->GetTop() + 3);
    Click(frame->btnAudioSwitch, {5, 5});
    EXPECT_EQ(fake.calls.back(), "EnableAudio(1)");
    EXPECT_FALSE(frame->btnAudioSwitch->GetDown());
    EXPECT_TRUE(frame->AudioOn());
    // The button shows it came up.
    EXPECT_NE(Pixel(frame->btnAudioSwitch->GetLeft() + 3, frame->btnAudioSwitch->GetTop() + 3), down);
}

TEST_F(FrameTest, AnotherMembersStreamPlaysItsSoundAndShowsTheControlAtTheFirstPicture)
{
    StartOther();
    EXPECT_EQ(fake.calls.back(), "EnableAudio(1)");
    EXPECT_FALSE(frame->btnAudioSwitch->GetDown());
    Picture(0xFFFF0000u);
    // Deferred: the swap waits for the posted message.
    EXPECT_FALSE(frame->avngn->GetVisible());
    Pump();
    EXPECT_TRUE(frame->avngn->GetVisible());
    EXPECT_FALSE(frame->imgFlash->GetVisible());
    EXPECT_EQ(Pixel(100, 100), 0xFF0000u);
    // The toolbar stays above the picture, also as new pictures come.
    Picture(0xFFFF0000u);
    Pump();
    for (TControl* b : {(TControl*)frame->btnZoomIn, (TControl*)frame->btnCaptureVideo})
        EXPECT_NE(Pixel(b->GetLeft() + 4, b->GetTop() + 4), 0xFF0000u) << b->ClassName();
    uint32_t volume = 150;
    site->FireEvent(sdk::DISPID_AV_VOLUMEOUT, &volume);
    EXPECT_EQ(frame->GaugeVolume->GetValue(), 150);

    // Video off: the back picture instead of the stream.
    Click(frame->btnVideoSwitch, {5, 5});
    EXPECT_EQ(fake.calls.back(), "EnableVideo(0)");
    EXPECT_FALSE(frame->avngn->GetVisible());
    EXPECT_TRUE(frame->imgVideoBack->GetVisible());
    EXPECT_NE(Pixel(100, 100), 0xFF0000u);
    Click(frame->btnZoomIn, {5, 5}); // the control is hidden: no zoom
    EXPECT_EQ(fake.calls.back(), "EnableVideo(0)");
    Click(frame->btnVideoSwitch, {5, 5});
    EXPECT_EQ(fake.calls.back(), "EnableVideo(1)");
    EXPECT_EQ(Pixel(100, 100), 0xFF0000u);
    Click(frame->btnZoomIn, {5, 5});
    EXPECT_EQ(fake.calls.back(), "Zoom");
}

TEST_F(FrameTest, StopReturnsToIdleAndAFirstPictureAnnouncedBeforeItShowsNothing)
{
    StartOther();
    Picture(0xFFFF0000u); // the message is still queued when the stream stops
    frame->Stop();
    Pump();
    EXPECT_EQ(fake.calls.back(), "Stop");
    EXPECT_FALSE(frame->avngn->GetVisible());
    EXPECT_TRUE(frame->imgVideoBack->GetVisible());
    EXPECT_FALSE(frame->imgFlash->GetVisible());
    EXPECT_EQ(frame->UserID(), 0);
    EXPECT_EQ(frame->MicKind(), -1);
    EXPECT_EQ(frame->lbName->GetCaption(), "");
    EXPECT_FALSE(frame->btnGift2->GetEnabled());
    EXPECT_TRUE(frame->btnAudioSwitch->GetDown());
    EXPECT_FALSE(frame->btnCaptureVideo->GetVisible());
    EXPECT_NE(Pixel(100, 100), 0xFF0000u);
}

TEST_F(FrameTest, SnapshotsTakeTheNextFreeNumberAndReportOnlyWhatWasSaved)
{
    // Snapshots go to the user's own folder.
    const std::string home = testing::TempDir() + "avframe/";
    std::filesystem::remove_all(home);
    const char* oldHome = std::getenv("XDG_DATA_HOME");
    const std::string keepHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    const std::string root = UserDataFolder();
    ASSERT_EQ(root, home + "quenlo/");
    std::filesystem::create_directories(root + "Users/alice/capture");
    const std::string oldAccount = gLoginAccount;
    gLoginAccount = "alice";
    ASSERT_TRUE(WriteFileAtomic(root + "Users/alice/capture/12345001.bmp", "x"));
    std::vector<std::string> saved;
    frame->OnCaptureVideo = [&](const std::string& p) { saved.push_back(p); };
    StartOther();
    Click(frame->btnCaptureVideo, {5, 5});
    Click(frame->btnCaptureVideo, {5, 5});
    const std::string folder = root + "Users\\alice\\capture\\";
    EXPECT_EQ(fake.calls.back(), "SaveSnapshot(" + folder + "12345003.bmp)");
    EXPECT_EQ(saved, (std::vector<std::string>{folder + "12345002.bmp", folder + "12345003.bmp"}));
    fake.snapshotOk = 0; // not saved: no event
    Click(frame->btnCaptureVideo, {5, 5});
    EXPECT_EQ(saved.size(), 2u);
    // A user folder without its capture folder gets one.
    fake.snapshotOk = 1;
    std::filesystem::create_directories(root + "Users/bob");
    gLoginAccount = "bob";
    Click(frame->btnCaptureVideo, {5, 5});
    EXPECT_TRUE(DirectoryExists(root + "Users/bob/capture"));
    EXPECT_EQ(saved.size(), 3u);
    // A missing user folder: the capture folder cannot be made, nothing is reported.
    gLoginAccount = "nobody";
    fake.snapshotOk = 0; // the control cannot write there
    Click(frame->btnCaptureVideo, {5, 5});
    EXPECT_FALSE(DirectoryExists(root + "Users/nobody"));
    EXPECT_EQ(saved.size(), 3u);
    // An account folder or a capture folder that is a link: nothing is saved
    // through it, and the user is told once.
    const std::string outside = home + "outside";
    std::filesystem::create_directories(outside + "/capture");
    std::filesystem::create_directory_symlink(outside, root + "Users/carol");
    std::filesystem::create_directories(root + "Users/dave");
    std::filesystem::create_directory_symlink(outside + "/capture", root + "Users/dave/capture");
    ForgetUnsafeFolderNoticeForTests();
    int boxes = 0;
    TDialogHook oldHook = SetDialogHook([&](TDialogRequest&) {
        ++boxes;
        return mrOk;
    });
    fake.snapshotOk = 1;
    const size_t calls = fake.calls.size();
    for (const char* account : {"carol", "dave"}) {
        gLoginAccount = account;
        Click(frame->btnCaptureVideo, {5, 5});
    }
    SetDialogHook(oldHook);
    EXPECT_EQ(fake.calls.size(), calls) << "a snapshot was asked for through a link";
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(boxes, 1);
    gLoginAccount = oldAccount;
    if (oldHome) ::setenv("XDG_DATA_HOME", keepHome.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FrameTest, GiftButtonsAndMenuItemsNameTheShownUser)
{
    std::vector<std::string> seen;
    frame->OnGiveGift = [&](int32_t id) { seen.push_back("give " + std::to_string(id)); };
    frame->OnSelectGift = [&](POINT p) { seen.push_back("select " + std::to_string(p.x) + "," + std::to_string(p.y)); };
    auto named = [&](const char* what) {
        return [&seen, what](int32_t id, const std::string& name) {
            seen.push_back(std::string(what) + " " + std::to_string(id) + " " + name);
        };
    };
    frame->OnSelectUserToChat = named("chat");
    frame->OnSelectUserToGift = named("gift");
    frame->OnCancelMic = named("cancel");
    frame->OnFindUserInUserList = named("find");
    StartOther();
    Click(frame->btnGift1, {5, 5});
    Click(frame->btnGift2, {5, 5});
    for (TMenuItem* i : {frame->miChat, frame->miGift, frame->miCancelMic, frame->miFindUser})
        i->OnClick(i);
    const POINT corner = frame->btnGift2->ClientToScreen({12, 16});
    EXPECT_EQ(seen, (std::vector<std::string>{"give 12345",
                                              "select " + std::to_string(corner.x) + "," + std::to_string(corner.y),
                                              "chat 12345 Alice", "gift 12345 Alice", "cancel 12345 Alice",
                                              "find 12345 Alice"}));
}

TEST_F(FrameTest, OnlyAPublicMicFrameOffersToCancelTheHost)
{
    StartOther(1);
    frame->popMenu->OnPopup(frame->popMenu);
    EXPECT_TRUE(frame->miCancelMic->Visible);
    frame->Stop();
    StartOther(3); // a private mic
    frame->popMenu->OnPopup(frame->popMenu);
    EXPECT_FALSE(frame->miCancelMic->Visible);
    frame->Stop();
    StartOther(1); // once hidden it stays hidden
    frame->popMenu->OnPopup(frame->popMenu);
    EXPECT_FALSE(frame->miCancelMic->Visible);
}

TEST_F(FrameTest, AFloatingFrameDragsFromItsTopStripAndClosesOnce)
{
    frame->MakeFloating();
    Pump();
    EXPECT_TRUE(frame->btnCloseVideo->GetVisible());
    // The name line is the handle: a press in its top 20 pixels drags.
    const POINT strip = At(frame->pnlLine, {152, 10}), below = At(frame->pnlLine, {152, 21});
    headless::MouseDown(strip.x, strip.y);
    headless::MouseUp(strip.x, strip.y);
    headless::MouseDown(below.x, below.y);
    headless::MouseUp(below.x, below.y);
    Pump();
    EXPECT_EQ(commands, (std::vector<WPARAM>{0xF009, 0}));

    // The owner's handler releases the frame itself; the frame does not again.
    StartOther(3);
    std::vector<int32_t> closed;
    frame->OnCloseVideo = [&](int32_t id) {
        closed.push_back(id);
        delete frame;
    };
    Click(frame->btnCloseVideo, {5, 5});
    Pump();
    EXPECT_EQ(closed, std::vector<int32_t>{12345});
    EXPECT_EQ(form->ControlCount(), 0);
}

// A floating frame over the room's public chat, closed by its button and
// freed by the room: at once the chat shows again over all the frame covered,
// its border and bottom bar too, in a window whose client area lies inside a
// frame of its own.
TEST_F(FrameTest, AClosedFloatingFrameLeavesTheChatBelowItAsItWas)
{
    auto* chat = new TPanel(form);
    chat->SetParent(form);
    chat->SetAlign(TAlign::alClient);
    chat->SetBevelOuter(TPanelBevel::bvNone);
    chat->SetColor(static_cast<TColor>(win::RGB(0x20, 0xC0, 0x40)));
    chat->SendToBack();
    frame->MakeFloating();
    frame->BringToFront();
    StartOther(3);
    Pump();
    win::RECT window;
    win::GetWindowRect(form->Handle(), &window);
    const win::POINT corner = frame->ClientToScreen(win::POINT{0, 0});
    ASSERT_GT(corner.y - window.top, 10) << "the form has no frame of its own";
    const int w = frame->GetWidth(), h = frame->GetHeight();
    // Every third pixel of the frame's rectangle and its last row and column.
    auto covered = [&](const std::function<void(uint32_t, int, int)>& see) {
        const win::Image img = win::headless::WindowImage(form->Handle());
        for (int y = 0; y < h; y = (y + 3 < h || y == h - 1) ? y + 3 : h - 1)
            for (int x = 0; x < w; x = (x + 3 < w || x == w - 1) ? x + 3 : w - 1)
                see(img.At(corner.x + x - window.left, corner.y + y - window.top) & 0xFFFFFF, x, y);
    };
    const uint32_t green = 0x20C040;
    int frameShows = 0;
    covered([&](uint32_t px, int, int) { frameShows += px != green; });
    ASSERT_GT(frameShows, 0) << "the frame does not show over the chat";
    // The room frees the frame in this handler, and the handler with it:
    // nothing of the closure is touched after the delete.
    frame->OnCloseVideo = [this](int32_t) {
        auto* gone = frame;
        frame = nullptr;
        delete gone;
    };
    Click(frame->btnCloseVideo, {5, 5});
    Pump();
    ASSERT_EQ(frame, nullptr);
    int left = 0;
    covered([&](uint32_t px, int x, int y) {
        if (px != green && left++ < 5) ADD_FAILURE() << "frame pixel left at " << x << "," << y << ": " << std::hex << px;
    });
    EXPECT_EQ(left, 0);
}

TEST_F(FrameTest, AFloatingFrameWhoseOwnerKeepsItReleasesItselfAfterTheClick)
{
    frame->MakeFloating();
    StartOther(3);
    int closes = 0;
    frame->OnCloseVideo = [&](int32_t) { ++closes; };
    Click(frame->btnCloseVideo, {5, 5});
    Pump();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(fake.calls.back(), "Stop");
}

TEST_F(FrameTest, ThePlaceholderPicturesComeFromTheResourceLibrary)
{
    const std::string pack = std::string(QUENLO_TEST_BIN_DIR) + "/" + kResPackFileName;
    if (!FileExists(pack))
        GTEST_SKIP() << "no resource pack built";
    gResDLL = std::make_unique<TResDLL>(pack);
    auto* f = new TframeAVShow(form);
    gResDLL.reset();
    f->SetParent(form);
    f->SetBounds(10, 10, 185, 195);
    frame->SetVisible(false);
    Pump();
    auto column = [&] {
        std::vector<uint32_t> c;
        for (int y = 30; y < 170; y += 2)
            c.push_back(PixelAt(form, f, 92, y));
        return c;
    };
    // Idle: the back picture, not the bare dark panel.
    const std::vector<uint32_t> idle = column();
    EXPECT_NE(std::count(idle.begin(), idle.end(), 0x000000u), std::ptrdiff_t(idle.size()));
    // Starting: the wait picture in its place.
    f->Start(false, 5, "Bob", 1, u"127.0.0.1", 4000, 100, 0);
    Pump();
    const std::vector<uint32_t> waiting = column();
    EXPECT_NE(waiting, idle);
    EXPECT_NE(std::count(waiting.begin(), waiting.end(), 0x000000u), std::ptrdiff_t(waiting.size()));
    f->Stop();
    Pump();
    EXPECT_EQ(column(), idle);
}

} // namespace

// With the shipped skins and the data module's pictures: the tool buttons
// stand over the picture with their faces, and the sound switch shows the
// muted speaker while it is down. QUENLO_KEEP_FRAME_SHOT=<file.png> keeps
// the picture.
TEST_F(FrameTest, ToolButtonsAreSkinnedAndShowTheirState)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    frame->SetVisible(false); // made before the pictures were there
    auto* f = new TframeAVShow(form);
    f->SetParent(form);
    f->SetBounds(10, 10, 185, 195);
    f->Start(false, 12345, "Alice", 1, u"127.0.0.1", 4000, 100, 0);
    Picture(0xFF123456);
    Pump();
    const std::vector<uint32_t> soundOn = Face(f->btnAudioSwitch);
    EXPECT_EQ(std::count(soundOn.begin(), soundOn.end(), 0x123456u), 0) << "the picture does not cover the button";
    EXPECT_GT(std::set<uint32_t>(soundOn.begin(), soundOn.end()).size(), 4u) << "a face and a picture";
    Click(f->btnAudioSwitch, {10, 10});
    EXPECT_FALSE(f->AudioOn());
    EXPECT_TRUE(f->btnAudioSwitch->GetDown());
    EXPECT_NE(Face(f->btnAudioSwitch), soundOn) << "the muted speaker on a pressed face";
    if (const char* keep = std::getenv("QUENLO_KEEP_FRAME_SHOT"); keep && *keep)
        win::SavePng(win::headless::WindowImage(form->Handle()), keep);
    delete f;
    delete module;
    FinalizeResModule();
}

namespace {

// A frame as the room shows it: the shipped skins and button pictures, the
// placeholder pictures of the shipped resource pack, 185 x 195.
class ShippedFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        const std::string pack = std::string(QUENLO_TEST_BIN_DIR) + "/" + kResPackFileName;
        if (!FileExists(pack) || !dir.CopyShipped("SkinRes/Default/skin1.skn") ||
            !dir.CopyShipped("SkinRes/Default/skin2.skn"))
            GTEST_SKIP() << "the shipped pack or skins are not built";
        module = new TgResModule(nullptr);
        gResDLL = std::make_unique<TResDLL>(pack);
        frame->SetVisible(false); // made before the pictures were there
        shown = new TframeAVShow(form);
        gResDLL.reset();
        shown->SetParent(form);
        shown->SetBounds(10, 10, 185, 195);
        Pump();
    }
    void TearDown() override
    {
        if (module) {
            delete shown;
            delete module;
            FinalizeResModule();
        }
        FrameTest::TearDown();
    }
    // Which picture the frame shows, told by its pixels: the picture's own
    // pixels (its current frame) drawn one for one over the whole picture area.
    bool Shows(TImage* picture)
    {
        auto* bitmap = dynamic_cast<TBitmap*>(picture->Picture()->Graphic());
        if (!bitmap)
            return false;
        const win::Image want = bitmap->ToImage();
        EXPECT_EQ(want.width, picture->GetWidth()) << "the picture is scaled to its area";
        EXPECT_EQ(want.height, picture->GetHeight()) << "the picture is scaled to its area";
        const win::Image screen = win::headless::WindowImage(form->Handle());
        RECT window;
        GetWindowRect(form->Handle(), &window);
        const POINT origin = picture->ClientToScreen(POINT{0, 0});
        int wrong = 0;
        for (int y = 0; y < std::min(want.height, picture->GetHeight()); ++y)
            for (int x = 0; x < std::min(want.width, picture->GetWidth()); ++x)
                wrong += (screen.At(origin.x - window.left + x, origin.y - window.top + y) & 0xFFFFFFu) !=
                         (want.At(x, y) & 0xFFFFFFu);
        return wrong == 0;
    }

    ProgramFolder dir;
    TgResModule* module = nullptr;
    TframeAVShow* shown = nullptr;
};

// Scaled into the picture area, the rows of the small texts dropped out and
// "正在连接视频..." lost its first character.
TEST_F(ShippedFrameTest, ThePlaceholderPicturesShowPixelForPixel)
{
    EXPECT_TRUE(Shows(shown->imgVideoBack)) << "暂无视频";
    shown->Start(false, 5, "Bob", 1, u"127.0.0.1", 4000, 100, 0);
    Pump();
    EXPECT_TRUE(Shows(shown->imgFlash)) << "正在连接视频...";
}

// A holder who sends no picture: after the wait the frame says none is
// coming, and shows the stream once pictures come after all.
TEST_F(ShippedFrameTest, AStreamWithoutPicturesSaysSoAfterTheWaitAndShowsPicturesThatComeLater)
{
    win::ScopedVirtualClock clock(1000);
    shown->NoVideoWaitMs = 8000;
    shown->Start(false, 5, "Bob", 1, u"127.0.0.1", 4000, 100, 0);
    Pump();
    clock->Advance(7900);
    Pump();
    EXPECT_TRUE(Shows(shown->imgFlash)) << "still waiting";
    clock->Advance(200);
    Pump();
    EXPECT_FALSE(shown->imgFlash->GetVisible());
    EXPECT_TRUE(Shows(shown->imgNoVideo)) << "对方没有视频";
    EXPECT_FALSE(Shows(shown->imgVideoBack));

    // The pictures start after all.
    int32_t w = 0, h = 0;
    site->GetViewSize(&w, &h);
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0xFF00FF00u);
    site->Present(px.data(), w, h);
    site->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr);
    Pump();
    EXPECT_TRUE(shown->avngn->GetVisible());
    EXPECT_FALSE(shown->imgNoVideo->GetVisible());
    EXPECT_EQ(PixelAt(form, shown->avngn, 60, 60), 0x00FF00u);

    // The next holder waits afresh; one whose pictures come in time never
    // sees the no-video picture, nor an idle frame after its stop.
    shown->Stop();
    shown->Start(false, 6, "Carol", 1, u"127.0.0.1", 4000, 100, 0);
    Pump();
    clock->Advance(4000);
    Pump();
    EXPECT_TRUE(Shows(shown->imgFlash));
    site->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr);
    Pump();
    clock->Advance(8000);
    Pump();
    EXPECT_FALSE(shown->imgNoVideo->GetVisible());
    EXPECT_TRUE(shown->avngn->GetVisible());
    shown->Stop();
    clock->Advance(8000);
    Pump();
    EXPECT_TRUE(Shows(shown->imgVideoBack));
    EXPECT_FALSE(shown->imgNoVideo->GetVisible());
}

} // namespace

// With the shipped skins: the frame's caption strip is the "expanel_av"
// picture, and a switch pressed stays drawn down after the mouse has left,
// until it is pressed again.
TEST_F(FrameTest, TheFrameWearsItsPanelSkinAndTheSwitchesStayDown)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    frame->SetVisible(false);
    auto* f = new TframeAVShow(form);
    f->SetParent(form);
    f->SetBounds(10, 10, 185, 195);
    f->Start(false, 12345, "Alice", 1, u"127.0.0.1", 4000, 100, 0);
    Pump();
    // A column of the strip right of the gauge: the middle of the element's
    // top edge (its picture at 300,70; the strip 22 high).
    const TbsSkinPicture* skin = module->skinData1->GetActivePicture(0);
    ASSERT_NE(skin, nullptr);
    for (int y = 0; y < 22; ++y)
        EXPECT_EQ(PixelAt(form, f->pnlVideo, 170, y), skin->ScanLine(70 + y)[350] & 0xFFFFFFu) << "row " << y;

    const std::vector<uint32_t> up = Face(f->btnVideoSwitch);
    Click(f->btnVideoSwitch, {10, 10});
    EXPECT_FALSE(f->VideoOn());
    MoveTo(f->lbName, {2, 2});
    const std::vector<uint32_t> down = Face(f->btnVideoSwitch);
    EXPECT_NE(down, up) << "drawn down with the mouse elsewhere";
    Click(f->btnVideoSwitch, {10, 10});
    EXPECT_TRUE(f->VideoOn());
    MoveTo(f->lbName, {2, 2});
    EXPECT_EQ(Face(f->btnVideoSwitch), up) << "up again";
    delete f;
    delete module;
    FinalizeResModule();
}
