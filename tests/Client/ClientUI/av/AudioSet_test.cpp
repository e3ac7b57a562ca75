// The room's audio settings over mixers with and without a recording mux,
// and the control frame that drives them: its modes, volumes, mutes and
// recording sources as the mixer ends up, and what the user sees of it.
#include "Client/ClientUI/av/AudioSet.h"
#include "Client/ClientUI/av/ControlFrame.h"

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/Form.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Png.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"

#include "support/FormTestKit.h"
#include "support/ProgramFolder.h"

#include <cstdlib>

using namespace win;
using win::mm::SimControl;
using win::mm::SimLine;
using win::mm::SimMixer;

namespace {

constexpr DWORD kMic = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
constexpr DWORD kAnalog = MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
constexpr DWORD kWave = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;

SimControl Volume(std::vector<LONG> values)
{
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    c.name = "Volume";
    c.maximum = 65535;
    c.values = std::move(values);
    return c;
}

SimControl Switch(DWORD type, bool on = false)
{
    SimControl c;
    c.type = type;
    c.flags = MIXERCONTROL_CONTROLF_UNIFORM;
    c.name = "Switch";
    c.maximum = 1;
    c.values = {on ? 1 : 0};
    return c;
}

SimControl Mux(std::vector<std::string> items, size_t selected)
{
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_MUX;
    c.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
    c.name = "Recording Source";
    c.maximum = LONG(items.size()) - 1;
    c.values.assign(items.size(), 0);
    c.values[selected] = 1;
    c.items = std::move(items);
    return c;
}

// Speakers (volume, mute; wave and microphone with boost) and a recording
// line whose sources are listed last first: Line In, Stereo Mix, Microphone.
// With a mux the recording sources have no say of their own.
SimMixer Mixer(bool withMux, LONG recordedMic = 30000, LONG heardMic = 20000)
{
    SimLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 2,
                     {Volume({40000, 10000}), Switch(MIXERCONTROL_CONTROLTYPE_MUTE)}, {}};
    speakers.sources.push_back({kWave, "Wave", 2, {Volume({1, 1}), Switch(MIXERCONTROL_CONTROLTYPE_MUTE)}, {}});
    speakers.sources.push_back({kMic, "Microphone", 1,
                                {Volume({heardMic}), Switch(MIXERCONTROL_CONTROLTYPE_MUTE),
                                 Switch(MIXERCONTROL_CONTROLTYPE_ONOFF)},
                                {}});
    SimLine recording{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", 2, {Volume({5, 5})}, {}};
    recording.sources.push_back({kMic, "Microphone", 1,
                                 {Volume({recordedMic}), Switch(MIXERCONTROL_CONTROLTYPE_MUTE)}, {}});
    recording.sources.push_back({kAnalog, "Stereo Mix", 2,
                                 {Volume({7, 7}), Switch(MIXERCONTROL_CONTROLTYPE_MUTE, true)}, {}});
    recording.sources.push_back({kAnalog, "Line In", 2, {Volume({9, 9})}, {}});
    if (withMux)
        recording.controls.push_back(Mux({"Line In", "Stereo Mix", "Microphone"}, 0));
    return {"Test Mixer", {speakers, recording}};
}

struct AudioSetTest : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        mm::SetMixerFaults({});
    }
    void TearDown() override
    {
        mm::SetMixerFaults({});
        mm::SetMixers(mm::DefaultMixers());
        FormTest::TearDown();
    }
};

// A control of the mixer as the platform reports it now, by walking a tree
// of its own: destination type, source name (nullptr: the line itself), control type.
LONG Read(DWORD dest, const char* source, DWORD control, int item = 0, uint8_t channel = 0)
{
    tMsMixerSystem sys(nullptr);
    tMsMixer* m = sys.Mixers(0);
    m->RefreshDestinations();
    for (unsigned d = 0; d < m->DestinationCount(); ++d) {
        tMsMixerLine* line = m->Destinations(d);
        if (line->LineInfo().dwComponentType != dest) continue;
        if (source) {
            line->RefreshSources();
            tMsMixerLine* found = nullptr;
            for (unsigned s = 0; s < line->SourceCount(); ++s)
                if (std::string(line->Sources(s)->LineInfo().szName) == source) found = line->Sources(s);
            line = found;
        }
        if (!line) return -99;
        line->RefreshControls();
        for (unsigned c = 0; c < line->ControlCount(); ++c)
            if (line->Controls(c)->ControlInfo().dwControlType == control)
                return line->Controls(c)->GetValue(channel, item);
    }
    return -99;
}

LONG RecordedMicMuted() { return Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Microphone", MIXERCONTROL_CONTROLTYPE_MUTE); }
LONG HeardMicMuted() { return Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Microphone", MIXERCONTROL_CONTROLTYPE_MUTE); }
// The mux's selected item, -1 when none or several.
int MuxChoice()
{
    int chosen = -1;
    for (int i = 0; i < 3; ++i)
        if (Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, nullptr, MIXERCONTROL_CONTROLTYPE_MUX, i)) {
            if (chosen >= 0) return -1;
            chosen = i;
        }
    return chosen;
}

} // namespace

TEST_F(AudioSetTest, ModesSwitchSourcesThroughTheMuxOrTheMutes)
{
    // With a mux: speech records the microphone, music the stereo mix, and
    // karaoke ends on the stereo mix (it is switched after the microphone).
    // Items: 0 Line In, 1 Stereo Mix, 2 Microphone.
    mm::SetMixers({Mixer(true)});
    {
        TAudioSet set;
        set.SetSpeechMode();
        EXPECT_EQ(MuxChoice(), 2);
        EXPECT_EQ(HeardMicMuted(), 0);
        set.SetMusicMode();
        EXPECT_EQ(MuxChoice(), 1);
        EXPECT_NE(HeardMicMuted(), 0);
        set.SetSpeechMode();
        set.SetKaraokeMode();
        EXPECT_EQ(MuxChoice(), 1);
        // A mux cannot switch the microphone off: the send mute leaves it chosen.
        set.SetSpeechMode();
        set.SetMute(1, true);
        EXPECT_EQ(MuxChoice(), 2);
        EXPECT_EQ(RecordedMicMuted(), 0);
    }
    // Without a mux every source has its own mute.
    mm::SetMixers({Mixer(false)});
    TAudioSet set;
    set.SetMusicMode();
    EXPECT_NE(RecordedMicMuted(), 0);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Stereo Mix", MIXERCONTROL_CONTROLTYPE_MUTE), 0);
    EXPECT_NE(HeardMicMuted(), 0);
    set.SetSpeechMode();
    EXPECT_EQ(RecordedMicMuted(), 0);
    EXPECT_NE(Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Stereo Mix", MIXERCONTROL_CONTROLTYPE_MUTE), 0);
    set.SetMute(1, true);
    EXPECT_NE(RecordedMicMuted(), 0);
}

TEST_F(AudioSetTest, OnlyNamedAnalogSourcesWithControlsCountAsStereoMix)
{
    struct Case {
        const char* name;
        bool qualifies;
    } cases[] = {{"Stereo Mix", true}, {"Line In", false}, {"What U Hear Mix", true}, {"立体声混音", true},
                 {"Aux", false}};
    for (const Case& c : cases) {
        SimMixer m = Mixer(false);
        m.destinations[1].sources = {{kAnalog, c.name, 2, {Volume({3, 3})}, {}}};
        mm::SetMixers({m});
        TAudioSet set;
        EXPECT_EQ(set.FindSource(set.RecordLine, kAnalog) != nullptr, c.qualifies) << c.name;
    }
    // A qualifying source without controls is passed over for the next one.
    SimMixer m = Mixer(false);
    m.destinations[1].sources = {{kAnalog, "Mix B", 2, {Volume({3, 3})}, {}}, {kAnalog, "Mix A", 2, {}, {}}};
    mm::SetMixers({m});
    TAudioSet set;
    tMsMixerLine* found = set.FindSource(set.RecordLine, kAnalog);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->LineInfo().szName, "Mix B");
    // Volume kind 4 falls back to the recording line without a stereo mix.
    m.destinations[1].sources.clear();
    mm::SetMixers({m});
    TAudioSet bare;
    EXPECT_EQ(bare.GetVolume(4), 5u);
}

TEST_F(AudioSetTest, VolumesAndBoostReachEveryChannelAndMissingPartsDoNothing)
{
    mm::SetMixers({Mixer(false)});
    TAudioSet set;
    EXPECT_EQ(set.GetVolume(0), 40000u) << "the larger channel";
    set.SetVolume(0, 12345);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, nullptr, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 1), 12345);
    EXPECT_EQ(set.GetVolume(3), 1u);
    EXPECT_FALSE(set.GetMicBoost());
    set.SetMicBoost(true);
    EXPECT_TRUE(set.GetMicBoost());
    set.SetMute(0, true);
    EXPECT_NE(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, nullptr, MIXERCONTROL_CONTROLTYPE_MUTE), 0);
    EXPECT_EQ(set.GetVolume(9), 0u);

    // No mixer at all: everything reads 0 or nothing and nothing breaks.
    mm::SetMixers({});
    TAudioSet none;
    EXPECT_EQ(none.SpeakerLine, nullptr);
    EXPECT_EQ(none.GetVolume(1), 0u);
    none.SetMusicMode();
    none.SetVolume(0, 1);
    none.SwitchSourceByIndex(5, 0, true);
    EXPECT_FALSE(none.IsSourceOff(5, 0));
    TStringList names;
    none.ListSources(5, names);
    EXPECT_EQ(names.Count(), 0);
}

TEST_F(AudioSetTest, AMuxWhoseNamesCannotBeReadIsLeftAloneWithoutAnError)
{
    mm::SetMixers({Mixer(true)});
    TAudioSet set;
    mm::MixerFaults faults;
    faults.listText = MMSYSERR_ERROR;
    mm::SetMixerFaults(faults);
    EXPECT_NO_THROW(set.SetSpeechMode());
    mm::SetMixerFaults({});
    EXPECT_EQ(MuxChoice(), 0) << "the mux keeps its choice";
}

TEST_F(AudioSetTest, TheFrameStartsFromTheMixerAndEvensTheMicrophones)
{
    // Send volumes 30000 (recorded) and 20000 (heard): the slider shows the
    // larger and both microphones end there; the speakers' channels even out.
    mm::SetMixers({Mixer(true, 30000, 20000)});
    auto* frame = new TframeControl(nullptr);
    EXPECT_EQ(frame->trdVolumeSend->GetValue(), 30000);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Microphone", MIXERCONTROL_CONTROLTYPE_VOLUME), 30000);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Microphone", MIXERCONTROL_CONTROLTYPE_VOLUME), 30000);
    EXPECT_EQ(frame->trdVolumeRece->GetValue(), 40000);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, nullptr, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, 1), 40000);

    // The sliders write as they move; the mute buttons switch as they toggle.
    frame->trdVolumeSend->SetValue(1000);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Microphone", MIXERCONTROL_CONTROLTYPE_VOLUME), 1000);
    EXPECT_EQ(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Microphone", MIXERCONTROL_CONTROLTYPE_VOLUME), 1000);
    frame->btnVolumeRece->SetDown(true);
    frame->btnVolumeRece->ButtonClick();
    EXPECT_NE(Read(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, nullptr, MIXERCONTROL_CONTROLTYPE_MUTE), 0);
    frame->btnVolumeSend->SetDown(true);
    frame->btnVolumeSend->ButtonClick();
    EXPECT_NE(HeardMicMuted(), 0);

    // Equal volumes: no assignment moves the slider off the form's 50 unless
    // they differ from it, so equal 50s are left as they are.
    delete frame;
    mm::SetMixers({Mixer(false, 50, 50)});
    frame = new TframeControl(nullptr);
    EXPECT_EQ(frame->trdVolumeSend->GetValue(), 50);
    delete frame;
}

TEST_F(AudioSetTest, TheAudioMenuShowsAndSwitchesTheRecordingSources)
{
    mm::SetMixers({Mixer(true)});
    TframeControl frame(nullptr);
    EXPECT_TRUE(frame.NMisuc->GetChecked()) << "music is checked at start, whatever the mixer";
    ASSERT_EQ(frame.NSelectSourceLine->Count(), 3);
    const char* names[] = {"Line In", "Stereo Mix", "Microphone"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.NSelectSourceLine->Items(i)->Caption, names[i]);
    EXPECT_TRUE(frame.NSelectSourceLine->Items(0)->GetChecked()) << "the mux's choice";
    EXPECT_FALSE(frame.NSelectSourceLine->Items(2)->GetChecked());

    // Choosing an unchecked source selects it; the marks follow at the next popup.
    frame.NSelectSourceLine->Items(2)->Click();
    EXPECT_EQ(MuxChoice(), 2);
    frame.popAudioSetPopup();
    EXPECT_TRUE(frame.NSelectSourceLine->Items(2)->GetChecked());
    EXPECT_FALSE(frame.NSelectSourceLine->Items(0)->GetChecked());
    // A checked one is switched off through its own mute, when it has one.
    frame.NSelectSourceLine->Items(2)->Click();
    EXPECT_NE(RecordedMicMuted(), 0);
    EXPECT_EQ(MuxChoice(), 2);

    frame.NSpeak->Click();
    EXPECT_TRUE(frame.NSpeak->GetChecked());
    EXPECT_FALSE(frame.NMisuc->GetChecked());
    EXPECT_EQ(MuxChoice(), 2);
    frame.NMicPhoneIncrease->Click();
    frame.popAudioSetPopup();
    EXPECT_TRUE(frame.NMicPhoneIncrease->GetChecked());

    // No request handler: the mic menu does nothing.
    EXPECT_NO_THROW(frame.N1->Click());
    int16_t asked = -1;
    frame.OnMicRequest = [&](int16_t k) { asked = k; };
    frame.N3->Click();
    EXPECT_EQ(asked, 4);
}

// With no sound card the frame stands on the built-in mixer, whose sources
// a Chinese window names in Chinese; the modes still find the stereo mix.
TEST_F(AudioSetTest, TheBuiltInMixersSourcesAreNamedInChinese)
{
    mm::SetMixers(mm::DefaultMixers());
    TframeControl frame(nullptr);
    ASSERT_EQ(frame.NSelectSourceLine->Count(), 3);
    const char* names[] = {"线路输入", "立体声混音", "麦克风"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frame.NSelectSourceLine->Items(i)->Caption, names[i]);
    EXPECT_TRUE(frame.NSelectSourceLine->Items(2)->GetChecked());
    frame.NMisuc->Click();
    EXPECT_EQ(MuxChoice(), 1) << "music records the stereo mix";
    frame.NSpeak->Click();
    EXPECT_EQ(MuxChoice(), 2);
}

// The frame as the room shows it, with the shipped skins: the button
// captions stand on one line on whole faces, the sliders show the mixer's
// volumes.
// QUENLO_KEEP_CONTROL_SHOT=<file.png> keeps the picture.
TEST_F(AudioSetTest, TheFrameShowsItsCaptionsOnOneLine)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    mm::SetMixers({Mixer(true, 65535, 0)});
    auto* module = new TgResModule(nullptr);
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 220, 130);
    auto* frame = new TframeControl(form);
    frame->SetParent(form);
    frame->SetBounds(0, 0, 187, 85);
    frame->trdVolumeRece->SetValue(0);
    form->Show();
    Pump();
    const Image img = headless::WindowImage(form->Handle());
    if (const char* keep = std::getenv("QUENLO_KEEP_CONTROL_SHOT"); keep && *keep)
        SavePng(img, keep);
    win::RECT wr;
    GetWindowRect(form->Handle(), &wr);
    auto dark = [&](TControl* c, int x, int y) {
        const POINT p = c->ClientToScreen(POINT{x, y});
        const uint32_t v = img.At(p.x - wr.left, p.y - wr.top);
        return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 3 * 110;
    };
    for (TbsSkinButton* b : {frame->btnVideoSet, frame->btnPersonMicmanager, frame->btnRoomManager}) {
        SCOPED_TRACE(b->GetName());
        int top = 99, bottom = -1, left = 99, right = -1;
        for (int y = 3; y < b->GetHeight() - 3; ++y)
            for (int x = 3; x < b->GetWidth() - 3; ++x)
                if (dark(b, x, y)) {
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        EXPECT_LE(bottom - top, 12) << "one line of text";
        EXPECT_GE(right - left, 40) << "four characters side by side";
    }
    // No face shows a black strip along its bottom (below the focus frame):
    // the focused button runs its hover animation (the clock stands still),
    // whose frames stand in for its face.
    for (TbsSkinButton* b : {frame->btnAudioset, frame->btnVideoSet, frame->btnPersonMicmanager,
                             frame->btnRoomManager}) {
        SCOPED_TRACE(b->GetName());
        int black = 0;
        for (int y = b->GetHeight() - 3; y < b->GetHeight(); ++y)
            for (int x = 0; x < b->GetWidth(); ++x) {
                const POINT p = b->ClientToScreen(POINT{x, y});
                black += (img.At(p.x - wr.left, p.y - wr.top) & 0xFFFFFFu) == 0;
            }
        EXPECT_EQ(black, 0);
    }
    // The send slider is full, the receive slider empty: their thumbs stand
    // at opposite ends.
    auto thumbX = [&](TbsSkinTrackBar* t) {
        win::RECT area{0, 0, t->GetWidth(), t->GetHeight()};
        const win::RECT r = t->GetThumbRect(area);
        return (r.left + r.right) / 2;
    };
    EXPECT_GT(thumbX(frame->trdVolumeSend), 45);
    EXPECT_LT(thumbX(frame->trdVolumeRece), 15);
    delete form;
    delete module;
    FinalizeResModule();
}

// "音频设置" opens the audio menu at the cursor, drawn with the skin over
// what lay there. QUENLO_KEEP_AUDIOMENU_SHOT=<file.png> keeps the screen.
TEST_F(AudioSetTest, TheAudioMenuOpensAtTheCursor)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    mm::SetMixers({Mixer(true)});
    auto* module = new TgResModule(nullptr);
    auto* form = new TForm(Application);
    form->SetBounds(100, 100, 220, 130);
    // The skinned frame hosts the skinned menus, as the room's does.
    auto* skf = new TbsSkinForm(form);
    skf->SetSkinData(module->skinData1.get());
    auto* frame = new TframeControl(form);
    frame->SetParent(form);
    form->Show();
    Pump();
    const POINT at = frame->btnAudioset->ClientToScreen(POINT{20, 10});
    const Image before = headless::Desktop();
    Image during;
    bool popped = false;
    frame->popAudioSet->OnPopup = [&](TObject*) {
        popped = true;
        frame->popAudioSetPopup();
    };
    // The skinned menu stays open after the click, as its own window.
    Click(frame->btnAudioset, {20, 10});
    clock->Advance(500); // past any opening animation
    Pump();
    during = headless::Desktop();
    Key(VK_ESCAPE);
    EXPECT_TRUE(popped);
    ASSERT_EQ(during.width, before.width);
    if (const char* keep = std::getenv("QUENLO_KEEP_AUDIOMENU_SHOT"); keep && *keep)
        SavePng(during, keep);
    int changed = 0;
    for (int y = at.y + 4; y < at.y + 60; ++y)
        for (int x = at.x + 4; x < at.x + 60; ++x)
            changed += before.At(x, y) != during.At(x, y);
    EXPECT_GT(changed, 56 * 56 / 2) << "the menu covers the place below and right of the cursor";
    delete form;
    delete module;
    FinalizeResModule();
}
