// The AV control wrapper against a control that records its calls: the
// calls and their arguments, failing statuses turned into errors, the events
// and the pictures drawn.
#include "Client/ClientUI/av/AVEngine.h"

#include "platform/components/Form.h"
#include "platform/win/Encoding.h"

#include "support/FormTestKit.h"

#include "support/AVTestKit.h"

#include <map>

using namespace win;

namespace {

// Gives each test a shown form holding one TAVEngine whose control is the fake. The factory
// records how often it is asked and keeps the site, through which tests play the control's part by
// firing events and presenting pictures.
class AVEngineTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // ControlFactory is static and this lambda captures the fixture, so TearDown has to clear
        // it before the fixture goes away.
        TAVEngine::ControlFactory = [this](sdk::IAVEngineSite* site, sdk::IInterface** out) {
            // Counted before the status is looked at, so failed attempts count as well.
            ++created;
            this->site = site;
            if (Failed(createStatus))
                return createStatus;
            *out = &fake;
            return sdk::S_OK;
        };
        form = new TForm(Application);
        form->SetBounds(100, 100, 200, 150);
        av = new TAVEngine(form);
        av->SetParent(form);
        // The 40 by 30 size matters: the picture test expects it from GetViewSize and picks its
        // pixels by it.
        av->SetBounds(10, 10, 40, 30);
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        TAVEngine::ControlFactory = nullptr;
        FormTest::TearDown();
    }
    // An HRESULT is a failure when its top bit is set, which makes it negative; S_FALSE is 1 and
    // so a success.
    static bool Failed(sdk::HRESULT hr) { return hr < 0; }
    uint32_t Pixel(int x, int y) { return PixelAt(form, av, x, y); }

    FakeControl fake;
    sdk::HRESULT createStatus = sdk::S_OK;
    int created = 0;
    sdk::IAVEngineSite* site = nullptr;
    TForm* form = nullptr;
    TAVEngine* av = nullptr;
};

TEST_F(AVEngineTest, CallsReachTheControlInOrderThroughOneInterfaceAskedForOnce)
{
    EXPECT_EQ(created, 0); // nothing is made before the first call
    av->SetParamA(2500);
    av->SetParamB(2500);
    av->Start(u"127.0.0.1", 40001, 100, 1);
    av->EnableAudio(0);
    av->EnableVideo(1);
    av->Zoom();
    EXPECT_TRUE(av->SaveSnapshot(u"C:\\snap\\1.bmp"));
    // The call itself still succeeds here, so the wrapper must answer false and not raise.
    fake.snapshotOk = 0;
    EXPECT_FALSE(av->SaveSnapshot(u"x.bmp"));
    fake.snapshotOk = 2; // only 1 means saved
    EXPECT_FALSE(av->SaveSnapshot(u"x.bmp"));
    av->Stop();
    // Snapshots that were not saved are listed too, as the calls did reach the control.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetParamA(2500)", "SetParamB(2500)", "Start(127.0.0.1,40001,100,1)",
                                                    "EnableAudio(0)", "EnableVideo(1)", "Zoom",
                                                    "SaveSnapshot(C:\\snap\\1.bmp)", "SaveSnapshot(x.bmp)",
                                                    "SaveSnapshot(x.bmp)", "Stop"}));
    EXPECT_EQ(created, 1);
    // Ten calls were made, yet the interface was queried once, so the wrapper must keep it between
    // calls.
    EXPECT_EQ(fake.queries, 1);
    // Freeing the wrapper gives back every reference it took.
    delete av;
    // Can be read after the delete because the fake belongs to the fixture, not to the wrapper.
    EXPECT_EQ(fake.refs, 0);
}

TEST_F(AVEngineTest, AFailingStatusBecomesAnErrorNamingTheCallAndStatus)
{
    struct Case {
        const char* call;
        sdk::HRESULT status;
        std::function<void()> run;
        const char* text;
    };
    // The last column is a piece of the expected message: a system text for some codes, the
    // hexadecimal code for 8007000E, and elsewhere just the call's name.
    const Case cases[] = {
        {"Start", sdk::E_INVALIDARG, [&] { av->Start(u"1.2.3.4", 1, 100, 0); }, "参数不正确"},
        {"Stop", sdk::E_FAIL, [&] { av->Stop(); }, "未指定的错误"},
        {"SetParamA", static_cast<sdk::HRESULT>(0x8007000Eu), [&] { av->SetParamA(2500); }, "$8007000E"},
        {"SetParamB", sdk::E_FAIL, [&] { av->SetParamB(2500); }, "SetParamB"},
        {"EnableVideo", sdk::E_FAIL, [&] { av->EnableVideo(0); }, "EnableVideo"},
        {"EnableAudio", sdk::E_POINTER, [&] { av->EnableAudio(1); }, "无效指针"},
        {"Zoom", sdk::E_FAIL, [&] { av->Zoom(); }, "Zoom"},
        {"SaveSnapshot", sdk::E_FAIL, [&] { av->SaveSnapshot(u"a.bmp"); }, "SaveSnapshot"},
    };
    for (const Case& c : cases) {
        // Replaces the whole table, so the status set for the previous case no longer applies.
        fake.status = {{c.call, c.status}};
        try {
            c.run();
            ADD_FAILURE() << c.call << " raised nothing";
        } catch (const EOleSysError& e) {
            EXPECT_EQ(e.ErrorCode, c.status) << c.call;
            EXPECT_NE(e.Message.find(c.text), std::string::npos) << c.call << ": " << e.Message;
            // The message must also carry the qualified name, for example IAVEngine.Start.
            EXPECT_NE(e.Message.find(std::string("IAVEngine.") + c.call), std::string::npos) << e.Message;
        }
    }
    // S_FALSE and other success statuses are no error.
    fake.status = {{"Zoom", sdk::S_FALSE}};
    EXPECT_NO_THROW(av->Zoom());
}

TEST_F(AVEngineTest, AControlThatCannotBeMadeRaisesAndIsTriedAgainNextTime)
{
    // The factory now returns before it hands out the fake, so Stop has no control to reach.
    createStatus = REGDB_E_CLASSNOTREG;
    try {
        av->Stop();
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, REGDB_E_CLASSNOTREG);
        EXPECT_NE(e.Message.find("没有注册类"), std::string::npos);
    }
    createStatus = sdk::S_OK;
    av->Stop();
    // One failed attempt and one good one: the wrapper must not remember the failure.
    EXPECT_EQ(created, 2);
    // Just the second Stop arrives; the first is not replayed once the control exists.
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Stop"});
}

TEST_F(AVEngineTest, EventsReachTheirHandlersWithTheSenderAndVolume)
{
    av->Stop(); // makes the control, so its site is known
    ASSERT_TRUE(site);
    uint32_t volume = 120;
    site->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr); // no handlers: nothing happens
    site->FireEvent(sdk::DISPID_AV_VOLUMEOUT, &volume);
    std::vector<std::string> seen;
    av->OnVideoOut = [&](TObject* s) { seen.push_back(s == av ? "video out" : "wrong sender"); };
    // The volume comes by reference, so the handler sees 120 and its 7 ends up in the test's own
    // variable.
    av->OnVolumeOut = [&](TObject* s, uint32_t& v) {
        seen.push_back((s == av ? "volume " : "wrong sender ") + std::to_string(v));
        v = 7; // an out parameter: the handler's value goes back to the control
    };
    site->FireEvent(sdk::DISPID_AV_VIDEOOUT, nullptr);
    site->FireEvent(sdk::DISPID_AV_VOLUMEOUT, &volume);
    site->FireEvent(999, &volume); // unknown events are ignored
    // Without a volume to refer to, the handler must not run, which is why the list below has two
    // entries and not three.
    site->FireEvent(sdk::DISPID_AV_VOLUMEOUT, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"video out", "volume 120"}));
    EXPECT_EQ(volume, 7u);
}

TEST_F(AVEngineTest, PicturesAreDrawnIntoTheControlAndCaptionAndSizeAreTold)
{
    av->PatternCaption = "12345\nTester";
    av->Stop();
    ASSERT_TRUE(site);
    char buf[8];
    // The caption has 12 characters and the buffer 8. All 8 are used and no terminator is written,
    // so the string below is built with an explicit length.
    EXPECT_EQ(site->GetCaption(buf, sizeof buf), 8); // cut to the buffer
    EXPECT_EQ(std::string(buf, 8), "12345\nTe");
    int32_t w = 0, h = 0;
    site->GetViewSize(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);

    Pump();
    EXPECT_EQ(Pixel(20, 15), 0x000000u); // black until a picture comes
    // Pixels are given as alpha, red, green, blue from the top byte down; Pixel reads them back
    // without the alpha.
    std::vector<uint32_t> red(40 * 30, 0xFFFF0000u);
    site->Present(red.data(), 40, 30);
    Pump();
    EXPECT_TRUE(av->HasPicture());
    // Opposite corners show that the picture fills the whole control.
    EXPECT_EQ(Pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(39, 29), 0xFF0000u);
    // A picture of an older, smaller size leaves the rest black.
    std::vector<uint32_t> green(20 * 30, 0xFF00FF00u);
    // Covers columns 0 to 19, so the pixel at column 30 must be black and not red from the picture
    // before.
    site->Present(green.data(), 20, 30);
    Pump();
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(30, 5), 0x000000u);
    // Nonsense sizes are ignored.
    site->Present(red.data(), -1, 30);
    // Neither a negative width nor missing pixels may replace the last good picture, so green is
    // still expected.
    site->Present(nullptr, 40, 30);
    Pump();
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

} // namespace
