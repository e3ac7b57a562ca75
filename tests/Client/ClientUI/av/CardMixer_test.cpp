// The control frame on a sound card's mixer: what the user sets shows in the
// card's own controls (what is heard), and what is changed on the card from
// outside shows in the frame. The card is an alsa-lib control plugin.
#include "Client/ClientUI/av/AudioSet.h"
#include "Client/ClientUI/av/ControlFrame.h"

#include "platform/components/MenuItem.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinTrackBar.h"
#include "skin/menus/bsSkinMenus.h"

#include "support/FormTestKit.h"
#include "support/TempDir.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <fstream>

using namespace win;

namespace {

// One control of the card as another program reads and writes it.
struct CardControl {
    // Opens its own connection to the card, so what a test reads comes from the card and not from
    // the program's mixer model. Both the value and the info are addressed by interface and name.
    // A failed open leaves ctl null, and the test of ctl keeps the info query from running on it.
    // That query also fills in the type and channel count that Get and Set go by.
    explicit CardControl(const char* name)
    {
        snd_ctl_open(&ctl, "quenlotest", 0);
        snd_ctl_elem_value_malloc(&value);
        snd_ctl_elem_value_set_interface(value, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_value_set_name(value, name);
        snd_ctl_elem_info_malloc(&info);
        snd_ctl_elem_info_set_interface(info, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_info_set_name(info, name);
        ok = ctl && snd_ctl_elem_info(ctl, info) == 0;
    }
    ~CardControl()
    {
        snd_ctl_elem_info_free(info);
        snd_ctl_elem_value_free(value);
        if (ctl) snd_ctl_close(ctl);
    }
    // Returns -1 when the control is missing or the read fails, a number no check here expects, so
    // a failure shows as a mismatch. The type picks the accessor because the same value object
    // holds booleans, item indexes and integers in different forms.
    long Get(unsigned channel = 0)
    {
        if (!ok || snd_ctl_elem_read(ctl, value) < 0) return -1;
        switch (snd_ctl_elem_info_get_type(info)) {
        case SND_CTL_ELEM_TYPE_BOOLEAN: return snd_ctl_elem_value_get_boolean(value, channel);
        case SND_CTL_ELEM_TYPE_ENUMERATED: return snd_ctl_elem_value_get_enumerated(value, channel);
        default: return snd_ctl_elem_value_get_integer(value, channel);
        }
    }
    // Fills in every channel with the same number first, then sends them to the card in one write.
    void Set(long v)
    {
        for (unsigned ch = 0; ch < snd_ctl_elem_info_get_count(info); ++ch)
            switch (snd_ctl_elem_info_get_type(info)) {
            case SND_CTL_ELEM_TYPE_BOOLEAN: snd_ctl_elem_value_set_boolean(value, ch, v); break;
            case SND_CTL_ELEM_TYPE_ENUMERATED: snd_ctl_elem_value_set_enumerated(value, ch, unsigned(v)); break;
            default: snd_ctl_elem_value_set_integer(value, ch, v); break;
            }
        snd_ctl_elem_write(ctl, value);
    }
    snd_ctl_t* ctl = nullptr;
    snd_ctl_elem_value_t* value = nullptr;
    snd_ctl_elem_info_t* info = nullptr;
    bool ok = false;
};

class CardMixerTest : public FormTest {
protected:
    // The order matters: the configuration file and both variables must be in place before the
    // first CardControl opens the card, and the mixers are reloaded last, after the starting
    // values are written.
    void SetUp() override
    {
        FormTest::SetUp();
        {
            // The inner block closes the stream, so the text is on disk before alsa-lib reads it.
            std::ofstream conf(dir_ / "asound.conf");
            // The first line defines the card name the tests open, the second tells alsa-lib which
            // library implements its type.
            conf << "ctl.quenlotest { type quenlotest }\n"
                 << "ctl_type.quenlotest { lib \"" << QUENLO_ALSA_TEST_CTL << "\" }\n";
        }
        setenv("ALSA_CONFIG_PATH", (dir_ / "asound.conf").c_str(), 1);
        setenv("QUENLO_ALSA_MIXER", "quenlotest", 1);
        ASSERT_TRUE(CardControl("Master Playback Volume").ok) << "the test card cannot be opened";
        // A known card: speakers at 60 of 87 and on, the microphone recorded, no boost.
        CardControl("Master Playback Volume").Set(60);
        CardControl("Master Playback Switch").Set(1);
        CardControl("Capture Volume").Set(40);
        CardControl("Capture Source").Set(0);
        CardControl("Mic Boost Volume").Set(0);
        mm::ReloadMixers();
    }
    // Puts the default mixers back so that later tests in this process do not reach for the test
    // card.
    void TearDown() override
    {
        setenv("QUENLO_ALSA_MIXER", "none", 1);
        unsetenv("ALSA_CONFIG_PATH");
        mm::SetMixers(mm::DefaultMixers());
        FormTest::TearDown();
    }

    // Matches the whole caption and returns null when no source has it.
    static TMenuItem* Source(TframeControl& frame, const std::string& caption)
    {
        for (int i = 0; i < frame.NSelectSourceLine->Count(); ++i)
            if (frame.NSelectSourceLine->Items(i)->Caption == caption) return frame.NSelectSourceLine->Items(i);
        return nullptr;
    }

    testutil::TempDir dir_;
};

TEST_F(CardMixerTest, TheFramesControlsChangeTheCard)
{
    TframeControl frame(nullptr);
    // The card's source names as a Chinese system shows them; others as the card names them.
    ASSERT_EQ(frame.NSelectSourceLine->Count(), 4);
    for (const char* name : {"麦克风", "线路输入", "立体声混音", "IEC958 In"})
        ASSERT_NE(Source(frame, name), nullptr) << name;
    EXPECT_TRUE(Source(frame, "麦克风")->GetChecked());
    EXPECT_FALSE(Source(frame, "线路输入")->GetChecked());
    // The slider runs to 65535 and the card to 87. Adding 43, half of 87 rounded down, rounds to
    // the nearest step: 60 becomes 45197.
    EXPECT_EQ(frame.trdVolumeRece->GetValue(), (60 * 65535 + 43) / 87);

    frame.trdVolumeRece->SetValue(65535);
    EXPECT_EQ(CardControl("Master Playback Volume").Get(0), 87);
    EXPECT_EQ(CardControl("Master Playback Volume").Get(1), 87);
    // A third of the slider is 21845, which is step 29 of 87.
    frame.trdVolumeRece->SetValue(65535 / 3);
    EXPECT_EQ(CardControl("Master Playback Volume").Get(1), 29);
    // The button is down when muted, while the card's switch is 1 when sound is on, so down must
    // give 0.
    frame.btnVolumeRece->SetDown(true);
    frame.btnVolumeRece->ButtonClick();
    EXPECT_EQ(CardControl("Master Playback Switch").Get(0), 0);
    EXPECT_EQ(CardControl("Master Playback Switch").Get(1), 0);
    frame.btnVolumeRece->SetDown(false);
    frame.btnVolumeRece->ButtonClick();
    EXPECT_EQ(CardControl("Master Playback Switch").Get(1), 1);

    frame.trdVolumeSend->SetValue(65535);
    EXPECT_EQ(CardControl("Capture Volume").Get(0), 63);

    Source(frame, "立体声混音")->Click();
    EXPECT_EQ(CardControl("Capture Source").Get(), 2);
    frame.NSpeak->Click();
    EXPECT_EQ(CardControl("Capture Source").Get(), 0) << "speech records the microphone";
    frame.NMisuc->Click();
    EXPECT_EQ(CardControl("Capture Source").Get(), 2) << "music records the stereo mix";

    // The boost starts at 0 from SetUp, and one click takes it to 3.
    frame.NMicPhoneIncrease->Click();
    EXPECT_EQ(CardControl("Mic Boost Volume").Get(), 3);
}

TEST_F(CardMixerTest, ChangesMadeOnTheCardShowInTheFrame)
{
    TframeControl frame(nullptr);
    CardControl("Master Playback Volume").Set(30);
    // The volume follows the card without the menu being opened: step 30 reads as 22598.
    EXPECT_EQ(frame.AudioSet().GetVolume(0), uint32_t((30 * 65535 + 43) / 87));
    CardControl("Capture Source").Set(1);
    CardControl("Mic Boost Volume").Set(2);
    // The popup handler is what brings the ticks up to date, so it runs after both card changes
    // and before the checks.
    frame.popAudioSetPopup();
    EXPECT_TRUE(Source(frame, "线路输入")->GetChecked());
    EXPECT_FALSE(Source(frame, "麦克风")->GetChecked());
    // Level 2 is not the 3 that a click writes, yet it still counts as boosted.
    EXPECT_TRUE(frame.NMicPhoneIncrease->GetChecked());
}

} // namespace
