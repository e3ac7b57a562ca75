// The audio and video setup wizard over scripted cameras, the null wave
// devices and the virtual mixer: which pages the user walks through, what
// the meter and the camera preview show, what the mixer and the stored
// files end up holding.
#include "Client/ClientUI/av/AVWizard.h"
#include "Client/ClientUI/core/APIUtils.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/AVUtils.h"
#include "Client/ClientUI/av/CameraSettings.h"
#include "Client/ClientUI/av/VideoCapture.h"
#include "Client/ClientUI/av/deAudioIO.h"
#include "platform/components/Bitmap.h"
#include "platform/components/IniFiles.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/Panel.h"
#include "platform/components/Registry.h"
#include "platform/win/Png.h"
#include "platform/win/Registry.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinSlider.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"

#include "support/FormTestKit.h"
#include "support/ProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <linux/videodev2.h>
#include <unistd.h>

using namespace win;

namespace {

// A camera whose every picture is one colour.
class SolidPreview : public IPreviewSource {
public:
    explicit SolidPreview(uint32_t c) : colour_(c) {}
    bool Take(uint32_t* px, int w, int h) override
    {
        std::fill(px, px + size_t(w) * size_t(h), 0xFF000000u | colour_);
        return true;
    }

private:
    uint32_t colour_;
};

// Cameras named "Cam N" whose pictures are the given colours.
void ScriptCameras(std::vector<uint32_t> colours)
{
    TCaptureBackend b;
    b.List = [colours] {
        std::vector<TCaptureDeviceInfo> out;
        for (size_t i = 0; i < colours.size(); ++i)
            out.push_back({"Cam " + std::to_string(i + 1), std::to_string(colours[i])});
        return out;
    };
    b.Open = [](const std::string& moniker) -> std::unique_ptr<IPreviewSource> {
        return std::make_unique<SolidPreview>(uint32_t(std::stoul(moniker)));
    };
    SetCaptureBackend(std::move(b));
}

// Wave devices by name only: outputs play into nothing, there are no inputs.
struct OutputOnly : mm::WaveBackend {
    struct Sink : mm::WaveStream {
        long Transfer(char*, size_t bytes) override { return long(bytes); }
    };
    const char* Name() const override { return "outputonly"; }
    std::vector<std::string> InputDevices() override { return {}; }
    std::vector<std::string> OutputDevices() override { return {"Speaker A"}; }
    std::unique_ptr<mm::WaveStream> OpenInput(UINT, const WAVEFORMATEX&) override { return nullptr; }
    std::unique_ptr<mm::WaveStream> OpenOutput(UINT, const WAVEFORMATEX&) override { return std::make_unique<Sink>(); }
};

struct WizardTest : FormTest {
    ProgramFolder dir;
    std::string registry;
    void SetUp() override
    {
        FormTest::SetUp();
        gAppPath = dir.Path();
        registry = dir.Path() + "registry.ini";
        RegistryStore::SetFileForTests(registry);
        ASSERT_TRUE(mm::SelectWaveBackend("null"));
        mm::SetNullAudio({.manual = true});
        mm::SetMixers(mm::DefaultMixers());
        ScriptCameras({0x0000FF, 0x00FF00});
    }
    void TearDown() override
    {
        FormTest::TearDown();
        ResetCaptureBackend();
        mm::SelectWaveBackend("null");
        mm::SetNullAudio({});
        mm::SetMixers(mm::DefaultMixers());
        RegistryStore::SetFileForTests("");
        gAppPath.clear();
    }
    TAVWizardForm* Open()
    {
        auto* f = new TAVWizardForm(Application);
        f->Show();
        Pump();
        return f;
    }
    static std::string PageName(TAVWizardForm* f) { return f->Pages[f->PageIndex()]->GetName(); }
    // Next until the page is reached (at most five presses).
    void NextTo(TAVWizardForm* f, int page)
    {
        for (int i = 0; i < 5 && f->PageIndex() != page; ++i)
            Click(f->btnNext, {10, 10});
    }
    uint32_t Pixel(TAVWizardForm* f, TControl* c, int x, int y)
    {
        const Image img = headless::WindowImage(f->Handle());
        RECT wr;
        GetWindowRect(f->Handle(), &wr);
        const POINT p = c->ClientToScreen(POINT{x, y});
        return img.At(p.x - wr.left, p.y - wr.top) & 0xFFFFFF;
    }
    std::string Ini(const char* key)
    {
        TIniFile ini(UserDataFolder() + "AVSet.ini");
        return ini.ReadString("AVSet", key, "missing");
    }
    // A volume of the virtual mixer's device 0 by control id.
    static DWORD Volume(DWORD id)
    {
        DWORD v = 0;
        MIXERCONTROLDETAILS d;
        d.cbStruct = sizeof d;
        d.dwControlID = id;
        d.cChannels = 1;
        d.cbDetails = 4;
        d.paDetails = &v;
        mixerGetControlDetails(0, &d, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE);
        return v;
    }
};

} // namespace

TEST_F(WizardTest, TheDeviceListsStartWithNoneAndChooseTheFirstDevice)
{
    TAVWizardForm* f = Open();
    EXPECT_EQ(PageName(f), "WelCome");
    EXPECT_TRUE(f->Pages[0]->GetVisible());
    EXPECT_FALSE(f->btnPrevious->GetEnabled());
    EXPECT_EQ(f->Label2->GetCaption(), "继续之前") << "the captions are applied at every show";
    struct Case {
        TbsSkinComboBox* box;
        std::vector<std::string> items;
    } cases[] = {{f->ComboBox1, {"无", "Cam 1", "Cam 2"}},
                 {f->ComboBox2, {"无", "虚拟麦克风(无声)"}},
                 {f->ComboBox3, {"无", "虚拟扬声器(无声)"}}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.box->Items()->Count(), int(c.items.size())) << c.box->GetName();
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(c.box->Items()->Strings(int(i)), c.items[i]);
        EXPECT_EQ(c.box->GetItemIndex(), 1);
        EXPECT_TRUE(c.box->GetEnabled());
    }
    delete f;

    // No camera: "无" alone, disabled.
    ScriptCameras({});
    f = Open();
    EXPECT_EQ(f->ComboBox1->Items()->Count(), 1);
    EXPECT_EQ(f->ComboBox1->GetItemIndex(), 0);
    EXPECT_FALSE(f->ComboBox1->GetEnabled());
    delete f;
}

TEST_F(WizardTest, PagesWithoutTheirDevicesAreSkippedInEitherDirection)
{
    // No camera: DriverSelect, ATest, then Finish; finishing stores -1 for it
    // in the registry and the file, and the chosen audio devices' positions.
    ScriptCameras({});
    auto* f = new TAVWizardForm(Application);
    Script({[&] { Click(f->btnNext, {10, 10}); },
            [&] {
                EXPECT_EQ(PageName(f), "DriverSelect");
                EXPECT_TRUE(f->btnPrevious->GetEnabled());
                Click(f->btnNext, {10, 10});
            },
            [&] {
                EXPECT_EQ(PageName(f), "ATest");
                Click(f->btnNext, {10, 10});
            },
            [&] {
                EXPECT_EQ(PageName(f), "Finish");
                EXPECT_EQ(f->btnNext->GetCaption(), "结束");
                Click(f->btnNext, {10, 10});
            }});
    f->ShowModal();
    SetIdleHook(nullptr);
    EXPECT_FALSE(f->GetVisible());
    EXPECT_EQ(RegistryStore::ReadInteger("Software\\ZaruZode", "VideoDrvIndex"), -1);
    EXPECT_EQ(Ini("VideoDrvIndex"), "-1");
    EXPECT_EQ(Ini("AudioInDrvIndex"), "0");
    EXPECT_EQ(Ini("AudioOutDrvIndex"), "0");
    delete f;

    // Neither microphone nor speaker: Next jumps over ATest, Previous from
    // VTest jumps back over it to DriverSelect.
    ScriptCameras({0x0000FF});
    f = Open();
    Click(f->btnNext, {10, 10});
    f->ComboBox2->SetItemIndex(0);
    f->ComboBox3->SetItemIndex(0);
    Click(f->btnNext, {10, 10});
    EXPECT_EQ(PageName(f), "VTest");
    EXPECT_FALSE(f->deAudioIn1->Active());
    Click(f->btnPrevious, {10, 10});
    EXPECT_EQ(PageName(f), "DriverSelect");
    delete f;
}

TEST_F(WizardTest, CancelStoresNothingAndARegistryFailureKeepsTheWizardOpen)
{
    TAVWizardForm* f = Open();
    NextTo(f, TAVWizardForm::pgFinish);
    ASSERT_EQ(PageName(f), "Finish");
    Click(f->btnCancle, {10, 10});
    EXPECT_FALSE(f->GetVisible());
    EXPECT_EQ(Ini("VideoDrvIndex"), "missing");
    EXPECT_FALSE(RegistryStore::ReadInteger("Software\\ZaruZode", "VideoDrvIndex").has_value());

    // The registry cannot be written: the error goes to the application's
    // handler, the file gets nothing and the wizard stays where it was.
    f->Show();
    NextTo(f, TAVWizardForm::pgFinish);
    RegistryStore::SetFileForTests("/dev/null/registry.ini");
    std::string reported;
    Application->OnException = [&](TObject*, const Exception& e) { reported = e.Message; };
    Click(f->btnNext, {10, 10});
    EXPECT_NE(reported, "");
    EXPECT_TRUE(f->GetVisible());
    EXPECT_EQ(Ini("VideoDrvIndex"), "missing");
    delete f;
}

TEST_F(WizardTest, TheAudioPageSetsHalfVolumesFollowsTheMixerAndLoopsTheMicrophone)
{
    TAVWizardForm* f = Open();
    NextTo(f, TAVWizardForm::pgATest);
    ASSERT_EQ(PageName(f), "ATest");
    ASSERT_NE(f->MicVolumeControlID, 0u);
    ASSERT_NE(f->SpeakerVolumeControlID, 0u);
    EXPECT_EQ(Volume(f->MicVolumeControlID), 32767u);
    EXPECT_EQ(Volume(f->SpeakerVolumeControlID), 32767u);
    EXPECT_EQ(f->RxSliderMic->GetValue(), 32767);
    EXPECT_TRUE(f->deAudioIn1->Active());
    EXPECT_TRUE(f->deAudioOut1->Active());

    // Another program changes the microphone volume: the slider follows and
    // nothing is written back; moving the slider by hand sets the volume.
    HMIXER other = 0;
    ASSERT_EQ(mixerOpen(&other, 0, 0, 0, 0), MMSYSERR_NOERROR);
    DWORD v = 1000;
    MIXERCONTROLDETAILS d;
    d.cbStruct = sizeof d;
    d.dwControlID = f->MicVolumeControlID;
    d.cChannels = 1;
    d.cbDetails = 4;
    d.paDetails = &v;
    mixerSetControlDetails(uintptr_t(other), &d, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    const int writes = mm::MixerCallCount("mixerSetControlDetails");
    Pump();
    EXPECT_EQ(f->RxSliderMic->GetValue(), 1000);
    EXPECT_EQ(mm::MixerCallCount("mixerSetControlDetails"), writes);
    mixerClose(other);
    f->RxSliderSpk->SetValue(5000);
    EXPECT_EQ(Volume(f->SpeakerVolumeControlID), 5000u);

    // Leaving the page stops the loopback and closes the mixer; so does
    // closing the wizard on the page by its frame.
    Click(f->btnNext, {10, 10});
    EXPECT_FALSE(f->deAudioIn1->Active());
    EXPECT_FALSE(f->deAudioOut1->Active());
    EXPECT_EQ(f->MixerHandle, HMIXER(0));
    Click(f->btnPrevious, {10, 10});
    ASSERT_TRUE(f->deAudioIn1->Active());
    f->Close();
    EXPECT_FALSE(f->deAudioIn1->Active());
    EXPECT_EQ(f->MixerHandle, HMIXER(0));
    delete f;

    // Only a speaker: the output opens, the microphone slider is disabled and
    // the microphone volume is neither read nor written.
    mm::RegisterWaveBackend("outputonly", [] { return std::unique_ptr<mm::WaveBackend>(new OutputOnly); },
                            [] { return true; });
    ASSERT_TRUE(mm::SelectWaveBackend("outputonly"));
    mm::SetMixers(mm::DefaultMixers());
    f = Open();
    EXPECT_FALSE(f->ComboBox2->GetEnabled());
    NextTo(f, TAVWizardForm::pgATest);
    ASSERT_EQ(PageName(f), "ATest");
    EXPECT_FALSE(f->RxSliderMic->GetEnabled());
    EXPECT_TRUE(f->RxSliderSpk->GetEnabled());
    EXPECT_EQ(f->MicVolumeControlID, 0u);
    EXPECT_FALSE(f->deAudioIn1->Active());
    EXPECT_TRUE(f->deAudioOut1->Active());
    delete f;
}

TEST_F(WizardTest, TheMeterShowsTheLoudestSampleInColouredBars)
{
    struct Case {
        int32_t level;
        int bars;
    } cases[] = {{0, 0}, {1024, 1}, {1025, 2}, {20000, 20}, {32768, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(TAVWizardForm::BarCount(c.level), c.bars) << c.level;

    TAVWizardForm* f = Open();
    NextTo(f, TAVWizardForm::pgATest);
    int16_t samples[80] = {};
    samples[10] = 1200;
    samples[40] = -20000;
    samples[41] = 20000; // a tie keeps the earlier sample
    f->deAudioIn1AudioRecorded(samples, sizeof samples);
    Pump();
    EXPECT_EQ(f->PaintBox1->Tag, 20000);
    if (const char* keep = std::getenv("QUENLO_KEEP_WIZARD_SHOT"); keep && *keep)
        SavePng(headless::WindowImage(f->Handle()), std::string(keep) + "/wizard-audio.png");
    // 19 green bars, one yellow, then white.
    EXPECT_EQ(Pixel(f, f->PaintBox1, 0 * 8 + 4, 3), 0x008000u);
    EXPECT_EQ(Pixel(f, f->PaintBox1, 18 * 8 + 4, 3), 0x008000u);
    EXPECT_EQ(Pixel(f, f->PaintBox1, 19 * 8 + 4, 3), 0xFFFF00u);
    EXPECT_EQ(Pixel(f, f->PaintBox1, 20 * 8 + 4, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(f, f->PaintBox1, 8, 3), 0xFFFFFFu) << "the gap between two bars";
    delete f;

    // The level routine: 8-bit around 128, stereo frames, partial frames.
    WAVEFORMATEX fmt{};
    fmt.wBitsPerSample = 8;
    fmt.nChannels = 2;
    const uint8_t bytes[] = {128, 100, 250, 128, 0};
    int32_t right = 0, left = 0;
    ComputePeakLevels(fmt, bytes, sizeof bytes, right, left);
    EXPECT_EQ(left, 250);
    EXPECT_EQ(right, 100) << "the trailing 0 is half a frame";
}

TEST_F(WizardTest, TheVideoPagePreviewsTheChosenCamera)
{
    TAVWizardForm* f = Open();
    Click(f->btnNext, {10, 10});
    f->ComboBox1->SetItemIndex(2);
    f->ComboBox1Change();
    NextTo(f, TAVWizardForm::pgVTest);
    ASSERT_EQ(PageName(f), "VTest");
    EXPECT_EQ(Pixel(f, f->VideoWindow, 80, 60), 0x000000u) << "black before the first picture";
    clock->Advance(TFilterGraph::kFrameMs + 1);
    Pump();
    EXPECT_EQ(Pixel(f, f->VideoWindow, 80, 60), 0x00FF00u) << "the second camera's picture";
    EXPECT_EQ(Pixel(f, f->VideoWindow, 159, 119), 0x00FF00u) << "over the whole 160 x 120";
    if (const char* keep = std::getenv("QUENLO_KEEP_WIZARD_SHOT"); keep && *keep)
        SavePng(headless::WindowImage(f->Handle()), std::string(keep) + "/wizard-video.png");

    // Leaving the page stops the preview; coming back starts it again.
    Click(f->btnNext, {10, 10});
    EXPECT_FALSE(f->FilterGraph->Running());
    Click(f->btnPrevious, {10, 10});
    ASSERT_EQ(PageName(f), "VTest");
    EXPECT_TRUE(f->FilterGraph->Running());
    delete f;
}

// With the shipped skins, as the user sees it: the skinned frame and
// buttons, the white page with its text, the picture down the left.
// QUENLO_KEEP_WIZARD_SHOT=<folder> keeps wizard-skinned.png.
TEST_F(WizardTest, TheWizardWearsTheSkin)
{
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TAVWizardForm* f = Open();
    Click(f->btnNext, {10, 10});
    const Image img = headless::WindowImage(f->Handle());
    if (const char* keep = std::getenv("QUENLO_KEEP_WIZARD_SHOT"); keep && *keep)
        SavePng(img, std::string(keep) + "/wizard-skinned.png");
    EXPECT_EQ(Pixel(f, f->Pages[1], 300, 230), 0xFFFFFFu) << "the page is white";
    const uint32_t side = Pixel(f, f->Image1, 5, 5);
    EXPECT_GT(side & 0xFF, (side >> 16) & 0xFF) << "the picture is blue";
    // The skinned button's face is not the plain button face.
    EXPECT_NE(Pixel(f, f->btnCancle, 3, 3), 0xC0C0C0u);
    EXPECT_EQ(f->SKF->GetSkinData(), module->skinData1.get());
    delete f;
    delete module;
    FinalizeResModule();
}

// The volume sliders on the audio page: the white page around their ruler
// and thumb, and the skin's own thumb (its resting cell) drawn whole.
TEST_F(WizardTest, TheVolumeSlidersStandOnThePageWithTheSkinsThumb)
{
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TAVWizardForm* f = Open();
    NextTo(f, TAVWizardForm::pgATest);
    ASSERT_EQ(PageName(f), "ATest");
    PaintAllNow();
    const int32_t index = module->skinData1->IndexOfControl("slider");
    ASSERT_GE(index, 0);
    const auto* element = dynamic_cast<const TbsDataSkinSlider*>(module->skinData1->ControlList[index].get());
    ASSERT_NE(element, nullptr);
    const TbsSkinPicture* picture = module->skinData1->GetActivePicture(element->PictureIndex);
    ASSERT_NE(picture, nullptr) << "the skin's slider has no picture";
    const RECT cellRect = element->HThumbRect;
    const int cellW = (cellRect.right - cellRect.left) / 2, cellH = cellRect.bottom - cellRect.top;
    for (TbsSkinSlider* s : {f->RxSliderMic, f->RxSliderSpk}) {
        SCOPED_TRACE(s->GetName());
        // Beside the ruler, above and below it: the page.
        EXPECT_EQ(Pixel(f, s, s->GetWidth() - 2, 1), 0xFFFFFFu);
        EXPECT_EQ(Pixel(f, s, s->GetWidth() - 2, s->GetHeight() - 2), 0xFFFFFFu);
        const RECT t = s->ThumbBounds();
        ASSERT_EQ(t.right - t.left, cellW);
        ASSERT_EQ(t.bottom - t.top, cellH);
        ASSERT_LE(t.bottom, s->GetHeight()) << "the thumb is cut";
        // The inside of the thumb as the skin draws it.
        for (const POINT p : {POINT{cellW / 2, cellH / 2}, POINT{2, 3}, POINT{cellW - 3, cellH - 4}})
            EXPECT_EQ(Pixel(f, s, t.left + p.x, t.top + p.y),
                      picture->ScanLine(cellRect.top + p.y)[cellRect.left + p.x] & 0xFFFFFF)
                << p.x << "," << p.y;
    }
    delete f;
    delete module;
    FinalizeResModule();
}

namespace {

// One setting, "曝光", that takes values until told to refuse them.
class FakeControls : public ICaptureControls {
public:
    int refuse = 0;
    int32_t held = 50;
    int List(std::vector<TCaptureControl>& out) override
    {
        out = {{1, "曝光", 0, 100, 1, 50, held}};
        return 0;
    }
    int Get(uint32_t, int32_t& v) override
    {
        v = held;
        return 0;
    }
    int Set(uint32_t, int32_t v) override
    {
        if (refuse)
            return refuse;
        held = v;
        return 0;
    }
};

TCameraSettingsForm* OpenSettings()
{
    for (int i = Screen->FormCount() - 1; i >= 0; --i)
        if (auto* f = dynamic_cast<TCameraSettingsForm*>(Screen->Forms(i)))
            return f;
    return nullptr;
}

} // namespace

struct CameraSettingsTest : WizardTest {
    // The wizard on its video page with the chosen camera's preview running.
    TAVWizardForm* OnVideoPage(int camera)
    {
        TAVWizardForm* f = Open();
        Click(f->btnNext, {10, 10});
        f->ComboBox1->SetItemIndex(camera);
        f->ComboBox1Change();
        NextTo(f, TAVWizardForm::pgVTest);
        EXPECT_EQ(PageName(f), "VTest");
        return f;
    }
    // Drags a bar's thumb to the bar's left end.
    void DragToStart(TbsSkinTrackBar* bar)
    {
        const RECT t = bar->CurrentThumb();
        const POINT from = At(bar, {(t.left + t.right) / 2, (t.top + t.bottom) / 2});
        headless::MoveMouse(from.x, from.y);
        headless::MouseDown(from.x, from.y);
        for (int x = from.x; x > from.x - bar->GetWidth(); x -= 10)
            headless::MoveMouse(x, from.y);
        headless::MouseUp(from.x - bar->GetWidth(), from.y);
        Pump();
    }
};

// The library's test pattern: its settings listed by name in the wizard's
// skin over the wizard, and the preview darkening as the brightness goes
// down.
TEST_F(CameraSettingsTest, ThePatternsBrightnessChangesThePreview)
{
    std::filesystem::create_symlink(std::string(QUENLO_TEST_BIN_DIR) + "/libAVEngine.so", dir.Path() + "libAVEngine.so");
    ResetCaptureBackend();
    TAVWizardForm* probe = Open();
    const int pattern = probe->ComboBox1->Items()->Count() - 1;
    ASSERT_EQ(probe->ComboBox1->Items()->Strings(pattern), "虚拟摄像头(测试图案)");
    delete probe;
    TAVWizardForm* f = OnVideoPage(pattern);
    // The first bar of the pattern (white), once its pictures come.
    auto firstBar = [&](auto done) {
        uint32_t px = 0;
        for (int i = 0; i < 300 && !done(px = Pixel(f, f->VideoWindow, 8, 20)); ++i) {
            usleep(10000);
            clock->Advance(TFilterGraph::kFrameMs + 1);
            Pump();
        }
        return px;
    };
    const uint32_t before = firstBar([](uint32_t p) { return (p & 0xFF) > 0xE0; });
    ASSERT_GT(before & 0xFF, 0xE0u) << "the pattern's white bar";

    uint32_t after = 0;
    HWND owner = 0;
    std::vector<std::string> names;
    Script({[&] {
                TCameraSettingsForm* s = OpenSettings();
                ASSERT_NE(s, nullptr);
                owner = HWND(GetWindowLongPtr(s->Handle(), GWLP_HWNDPARENT));
                // The preview stays in sight beside the dialog.
                RECT dialog, preview, both;
                GetWindowRect(s->Handle(), &dialog);
                GetWindowRect(f->VideoWindow->Handle(), &preview);
                EXPECT_FALSE(IntersectRect(&both, &dialog, &preview)) << "the dialog covers the preview";
                for (TLabel* l : s->Names)
                    names.push_back(l->GetCaption());
                EXPECT_EQ(s->SKF->GetSkinData(), f->SKF->GetSkinData());
                ASSERT_EQ(s->Bars.size(), 3u);
                EXPECT_EQ(s->Bars[0]->GetValue(), 128);
                DragToStart(s->Bars[0]);
                EXPECT_EQ(s->Bars[0]->GetValue(), 0);
                EXPECT_EQ(s->lbStatus->GetCaption(), "");
                after = firstBar([](uint32_t p) { return (p & 0xFF) < 0x40; });
                if (const char* keep = std::getenv("QUENLO_KEEP_WIZARD_SHOT"); keep && *keep)
                    SavePng(headless::WindowImage(s->Handle()), std::string(keep) + "/camera-settings.png");
                Click(s->btnClose, {10, 10});
            }});
    Click(f->Button1, {10, 10});
    SetIdleHook(nullptr);
    EXPECT_EQ(owner, f->Handle()) << "the dialog belongs to the wizard";
    EXPECT_EQ(names, (std::vector<std::string>{"亮度", "对比度", "饱和度"}));
    EXPECT_LT(after & 0xFF, 0x40u) << "the preview went dark";
    EXPECT_EQ(OpenSettings(), nullptr) << "the close button closed it";
    // The pattern's brightness back for whoever draws it next.
    int err = 0;
    auto c = CaptureBackend().Controls("pattern", err);
    ASSERT_NE(c, nullptr);
    c->Set(V4L2_CID_BRIGHTNESS, 128);
    delete f;
}

// A device that cannot be opened, or refuses a value: the dialog says so
// and nothing leaves it; a refused value puts the bar back.
TEST_F(CameraSettingsTest, ADeviceThatRefusesIsReportedInTheDialog)
{
    auto fake = std::make_shared<FakeControls>();
    int openError = 0;
    CaptureBackend().Controls = [&](const std::string&, int& error) -> std::unique_ptr<ICaptureControls> {
        error = openError;
        if (openError)
            return nullptr;
        struct Shared : ICaptureControls {
            std::shared_ptr<FakeControls> f;
            int List(std::vector<TCaptureControl>& o) override { return f->List(o); }
            int Get(uint32_t i, int32_t& v) override { return f->Get(i, v); }
            int Set(uint32_t i, int32_t v) override { return f->Set(i, v); }
        };
        auto s = std::make_unique<Shared>();
        s->f = fake;
        return s;
    };
    TAVWizardForm* f = OnVideoPage(1);
    struct Case {
        const char* what;
        int openError, refuse;
        size_t bars;
        std::string status;
        int32_t value; // the bar after the drag
    } cases[] = {
        {"takes the value", 0, 0, 1, "", 0},
        {"busy", 0, EBUSY, 1, "设备拒绝了“曝光”的设置：设备正被其他程序使用。", 50},
        {"refused", 0, EINVAL, 1, "设备拒绝了“曝光”的设置：设备不接受这个值。", 50},
        {"no such device", ENOENT, 0, 0, "无法打开设备：设备不存在。", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->held = 50;
        fake->refuse = c.refuse;
        openError = c.openError;
        std::string status;
        size_t bars = 99;
        int32_t value = -1;
        bool thrown = false;
        Application->OnException = [&](TObject*, const Exception&) { thrown = true; };
        Script({[&] {},
                [&] {
                    TCameraSettingsForm* s = OpenSettings();
                    ASSERT_NE(s, nullptr);
                    bars = s->Bars.size();
                    if (!s->Bars.empty()) {
                        DragToStart(s->Bars[0]);
                        value = s->Bars[0]->GetValue();
                    }
                    status = s->lbStatus->GetCaption();
                    if (c.refuse == EBUSY)
                        if (const char* keep = std::getenv("QUENLO_KEEP_WIZARD_SHOT"); keep && *keep)
                            SavePng(headless::WindowImage(s->Handle()), std::string(keep) + "/camera-refused.png");
                    s->btnClose->ButtonClick();
                }});
        f->Button1Click();
        SetIdleHook(nullptr);
        EXPECT_EQ(bars, c.bars);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(thrown);
    }
    delete f;
}

// The welcome page's numbered lines each show on one line, whole, inside
// the page ("。" does not fall to a second line).
TEST_F(WizardTest, TheWelcomeLinesFitThePage)
{
    TAVWizardForm* f = Open();
    TPanel* page = f->Pages[TAVWizardForm::pgWelCome];
    TBitmap probe;
    probe.SetSize(8, 8);
    for (TLabel* l : {f->Label4, f->Label5}) {
        SCOPED_TRACE(l->GetName());
        probe.Canvas()->Font()->Assign(*l->Font());
        const std::string text = l->GetCaption();
        EXPECT_EQ(l->GetHeight(), probe.Canvas()->TextHeight(text)) << "one line";
        EXPECT_GE(l->GetWidth(), probe.Canvas()->TextWidth(text));
        EXPECT_LE(l->GetLeft() + l->GetWidth(), page->ClientWidth()) << "inside the page";
    }
    delete f;
}
