/*
 * Checks the object tree over the Windows mixer calls, running against simulated mixers and a
 * headless window system. A tMsMixerSystem gives the mixers, a mixer's destinations are listed by
 * a refresh, and each line in turn lists its sources and controls on request. Control values are
 * read on first use and then kept, while writes go through to the simulated device. That device is
 * shared by all trees, so the tests build a second tree to see what the first one really sent. The
 * fixture restores the default mixers around each test.
 */
#include "Client/ClientUI/av/MsMixerThorax.h"

#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace win;
using win::mm::SimControl;
using win::mm::SimLine;
using win::mm::SimMixer;

namespace {

// Mixer notifications in order of arrival, as message and lParam. It is global because the window
// procedure is a plain function, and SetUp empties it.
std::vector<std::pair<UINT, LPARAM>> gMessages;

// Notes the two mixer notifications and still hands every message to the default procedure, which
// window creation depends on.
LRESULT RecordProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == MM_MIXM_CONTROL_CHANGE || msg == MM_MIXM_LINE_CHANGE) gMessages.push_back({msg, lp});
    return DefWindowProc(h, msg, wp, lp);
}

// With the default arguments the control is neither uniform nor multiple, so it has one value for
// each channel of its line.
SimControl Control(DWORD type, DWORD flags = 0, std::vector<std::string> items = {})
{
    SimControl c;
    c.type = type;
    c.flags = flags;
    c.name = "c";
    c.maximum = 65535;
    c.items = std::move(items);
    return c;
}

struct MixerTreeTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(headless::Use());
        ResetWindowSystemForTests();
        mm::SetMixers(mm::DefaultMixers());
        gMessages.clear();
    }
    void TearDown() override
    {
        mm::SetMixers(mm::DefaultMixers());
        ResetWindowSystemForTests();
    }

    // The first destination line of the given type, walking mixers as the audio settings do.
    static tMsMixerLine* FindLine(tMsMixerSystem& sys, DWORD type)
    {
        for (unsigned m = 0; m < sys.MixerCount(); ++m) {
            tMsMixer* mixer = sys.Mixers(m);
            // Destinations are listed only by a refresh, so this must come before the count is
            // read.
            mixer->RefreshDestinations();
            for (unsigned d = 0; d < mixer->DestinationCount(); ++d)
                if (mixer->Destinations(d)->LineInfo().dwComponentType == type) return mixer->Destinations(d);
        }
        return nullptr;
    }
    // Rebuilds the line's control list on each call, so the control returned starts without cached
    // values. The line must not be null.
    static tMsMixerControl* FindControl(tMsMixerLine* line, DWORD type)
    {
        line->RefreshControls();
        for (unsigned i = 0; i < line->ControlCount(); ++i)
            if (line->Controls(i)->ControlInfo().dwControlType == type) return line->Controls(i);
        return nullptr;
    }
};

TEST_F(MixerTreeTest, DefaultModelWalksLikeTheAudioSettings)
{
    tMsMixerSystem sys(nullptr);
    ASSERT_EQ(sys.MixerCount(), 1u);
    EXPECT_STREQ(sys.Mixers(0)->Caps().szPname, "Null Mixer");

    tMsMixerLine* speakers = FindLine(sys, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    ASSERT_NE(speakers, nullptr);
    tMsMixerControl* volume = FindControl(speakers, MIXERCONTROL_CONTROLTYPE_VOLUME);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->ChannelCount(), 2u);
    volume->SetValue(0, 0, 30000);
    volume->SetValue(1, 0, 20000);
    EXPECT_EQ(volume->LastResult(), MMSYSERR_NOERROR);

    // A fresh walk reads what was sent.
    tMsMixerSystem again(nullptr);
    tMsMixerControl* v2 = FindControl(FindLine(again, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(v2->GetValue(0, 0), 30000);
    EXPECT_EQ(v2->GetValue(1, 0), 20000);

    tMsMixerControl* mute = FindControl(speakers, MIXERCONTROL_CONTROLTYPE_MUTE);
    ASSERT_NE(mute, nullptr);
    EXPECT_EQ(mute->ChannelCount(), 1u);
    EXPECT_FALSE(mute->GetBoolean(0, 0));
    // True is stored as -1, all bits set, and not as 1. The slot is copied out of the untyped
    // details buffer to see the raw number.
    mute->SetBoolean(0, 0, true);
    LONG slot = 0;
    std::memcpy(&slot, mute->Details().paDetails, 4);
    EXPECT_EQ(slot, -1);

    // The recording mux names its items in source-list order.
    tMsMixerLine* rec = FindLine(sys, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    ASSERT_NE(rec, nullptr);
    rec->RefreshSources();
    tMsMixerControl* mux = FindControl(rec, MIXERCONTROL_CONTROLTYPE_MUX);
    ASSERT_NE(mux, nullptr);
    ASSERT_TRUE(mux->IsMultiple());
    mux->Details();
    ASSERT_EQ(rec->SourceCount(), mux->ControlInfo().cMultipleItems);
    for (unsigned i = 0; i < rec->SourceCount(); ++i)
        EXPECT_EQ(mux->GetListText(0, int(i)), rec->Sources(i)->LineInfo().szName);
    EXPECT_TRUE(mux->GetBoolean(0, 2)); // the microphone
    // Selecting the stereo mix moves the selection off the microphone.
    mux->SetBoolean(0, 1, true);
    mux->SetBoolean(0, 2, false);
    // Another tree has to read the selection from the device, whereas mux could answer from its
    // own cached values.
    tMsMixerSystem third(nullptr);
    tMsMixerControl* m3 = FindControl(FindLine(third, MIXERLINE_COMPONENTTYPE_DST_WAVEIN), MIXERCONTROL_CONTROLTYPE_MUX);
    EXPECT_FALSE(m3->GetBoolean(0, 2));
    EXPECT_TRUE(m3->GetBoolean(0, 1));
    EXPECT_FALSE(m3->GetBoolean(0, 0));
}

TEST_F(MixerTreeTest, ValuesAreReadOnceAndRefreshedByRebuilding)
{
    tMsMixerSystem sys(nullptr);
    tMsMixerControl* a = FindControl(FindLine(sys, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), MIXERCONTROL_CONTROLTYPE_VOLUME);
    // This first read fills the cache that the later check relies on.
    const LONG before = a->GetValue(0, 0);
    tMsMixerSystem other(nullptr);
    FindControl(FindLine(other, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), MIXERCONTROL_CONTROLTYPE_VOLUME)->SetValue(0, 0, 1234);
    // Counting the calls shows that the next read is answered without asking the device, even
    // though another tree has just changed the value.
    const int calls = mm::MixerCallCount("mixerGetControlDetails");
    EXPECT_EQ(a->GetValue(0, 0), before); // cached
    EXPECT_EQ(mm::MixerCallCount("mixerGetControlDetails"), calls);
    // Refreshing the controls of the same line gives a new control with nothing cached, so it sees
    // 1234. From here on only the new control is used.
    tMsMixerControl* fresh = FindControl(a->Line(), MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(fresh->GetValue(0, 0), 1234);
}

TEST_F(MixerTreeTest, DeviceOrderAndEmptyMachines)
{
    mm::SetMixers({});
    tMsMixerSystem none(nullptr);
    EXPECT_EQ(none.MixerCount(), 0u);
    // An index past the end gives null, up to the largest unsigned number.
    EXPECT_EQ(none.Mixers(0), nullptr);
    EXPECT_EQ(none.Mixers(~0u), nullptr);

    mm::SetMixers({SimMixer{"zero", {}}, SimMixer{"one", {}}});
    tMsMixerSystem two(nullptr);
    ASSERT_EQ(two.MixerCount(), 2u);
    // Mixers are listed from the highest device number down, so position 0 holds device 1 and
    // position 1 holds device 0.
    EXPECT_EQ(two.Mixers(0)->DeviceIndex(), 1u);
    EXPECT_EQ(two.Mixers(1)->DeviceIndex(), 0u);
    EXPECT_STREQ(two.Mixers(0)->Caps().szPname, "one");
    two.Mixers(0)->RefreshDestinations(); // no destinations
    EXPECT_EQ(two.Mixers(0)->DestinationCount(), 0u);
    EXPECT_EQ(two.Mixers(0)->Destinations(0), nullptr);
    EXPECT_FALSE(two.Mixers(0)->IsOpen()); // a device number above 0 is not an open handle
}

TEST_F(MixerTreeTest, FailedCapabilityReadGivesNoDestinationsAndIsRetried)
{
    mm::SetMixers(mm::DefaultMixers());
    // Only the capability read fails. The refresh then leaves the list empty, keeps the error code
    // and marks the capabilities stale, which makes the next refresh read them again.
    mm::SetMixerFaults({.caps = MMSYSERR_NODRIVER});
    tMsMixerSystem sys(nullptr);
    tMsMixer* m = sys.Mixers(0);
    m->RefreshDestinations();
    EXPECT_EQ(m->DestinationCount(), 0u);
    EXPECT_EQ(m->LastResult(), MMSYSERR_NODRIVER);
    EXPECT_TRUE(m->CapsStale());
    mm::SetMixerFaults({});
    // The same object recovers once the fault is gone, and finds both default destinations.
    m->RefreshDestinations();
    EXPECT_EQ(m->DestinationCount(), 2u);
    EXPECT_FALSE(m->CapsStale());
}

TEST_F(MixerTreeTest, SourcesListFromTheHighestNumberAndEmptyLinesMakeNoCall)
{
    SimLine dst{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "D", 2, {}, {}};
    for (const char* n : {"s0", "s1", "s2"}) dst.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_LINE, n, 2, {}, {}});
    mm::SetMixers({SimMixer{"m", {dst}}});
    tMsMixerSystem sys(nullptr);
    sys.Mixers(0)->RefreshDestinations();
    tMsMixerLine* d = sys.Mixers(0)->Destinations(0);
    d->RefreshSources();
    ASSERT_EQ(d->SourceCount(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        // Position 0 holds source 2, position 1 source 1 and position 2 source 0. Their info is
        // already read by the refresh.
        EXPECT_EQ(d->Sources(i)->LineInfo().dwSource, 2 - i);
        EXPECT_FALSE(d->Sources(i)->InfoStale());
        EXPECT_EQ(d->Sources(i)->SourceCount(), 0u);
    }
    EXPECT_STREQ(d->Sources(0)->LineInfo().szName, "s2");
    EXPECT_EQ(d->Sources(3), nullptr);
    d->RefreshControls();
    EXPECT_EQ(d->ControlCount(), 0u);
    // The line info already says there are no controls, so the list is settled without asking the
    // device.
    EXPECT_EQ(mm::MixerCallCount("mixerGetLineControls"), 0);
}

TEST_F(MixerTreeTest, ChannelsSlotsAndBrokenReads)
{
    SimLine dst{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "D", 2, {}, {}};
    // Uniform means one value for the whole line, so this control reports one channel although the
    // line has two.
    dst.controls.push_back(Control(MIXERCONTROL_CONTROLTYPE_MUTE, MIXERCONTROL_CONTROLF_UNIFORM));
    SimControl custom = Control(MIXERCONTROL_CONTROLTYPE_CUSTOM);
    // A custom control is sized by its own data and reports 0 channels.
    custom.customSize = 8;
    dst.controls.push_back(custom);
    // Multiple but not uniform: each of the two channels has a value for each of the five items,
    // ten slots in all.
    dst.controls.push_back(Control(MIXERCONTROL_CONTROLTYPE_MIXER, MIXERCONTROL_CONTROLF_MULTIPLE,
                                   {"a", "b", "c", "d", "e"}));
    dst.controls.push_back(Control(MIXERCONTROL_CONTROLTYPE_BASS_BOOST, MIXERCONTROL_CONTROLF_UNIFORM));
    mm::SetMixers({SimMixer{"m", {dst}}});
    tMsMixerSystem sys(nullptr);
    sys.Mixers(0)->RefreshDestinations();
    tMsMixerLine* d = sys.Mixers(0)->Destinations(0);
    d->RefreshControls();
    ASSERT_EQ(d->ControlCount(), 4u);
    EXPECT_EQ(d->Controls(0)->ChannelCount(), 1u);
    EXPECT_EQ(d->Controls(1)->ChannelCount(), 0u);
    EXPECT_EQ(d->Controls(2)->ChannelCount(), 2u);
    EXPECT_EQ(d->Controls(4), nullptr);

    // 2 channels x 5 items: channel 1 item 3 is slot 8.
    tMsMixerControl* multi = d->Controls(2);
    multi->SetValue(1, 3, 1);
    ASSERT_EQ(multi->LastResult(), MMSYSERR_NOERROR);
    const auto* slots = static_cast<const LONG*>(multi->Details().paDetails);
    // Looks at all ten slots, so a write that also touched a neighbour would fail here.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(slots[i] != 0, i == 8) << i;
    EXPECT_EQ(multi->GetListText(1, 4), "e");
    EXPECT_EQ(multi->GetListText(2, 0), ""); // outside the names read

    // For a control that is not multiple the item has no effect.
    tMsMixerControl* mute = d->Controls(0);
    mute->SetBoolean(0, 7, true);
    EXPECT_TRUE(mute->GetBoolean(0, 0));
    EXPECT_TRUE(mute->GetBoolean(0, 3));

    // A type outside the value table has no slots: reads are 0, writes go nowhere.
    tMsMixerControl* boost = d->Controls(3);
    EXPECT_EQ(boost->GetValue(0, 0), 0);
    // The read above loaded nothing, so the details stay stale.
    EXPECT_TRUE(boost->DetailsStale());
    boost->SetValue(0, 0, 5);
    EXPECT_EQ(boost->GetValue(0, 0), 0);
}

TEST_F(MixerTreeTest, FailedDetailReadsStayStaleAndDoNotThrow)
{
    tMsMixerSystem sys(nullptr);
    tMsMixerLine* rec = FindLine(sys, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    tMsMixerControl* mux = FindControl(rec, MIXERCONTROL_CONTROLTYPE_MUX);
    // The faults are set after the walk, so the line and control are found normally and only the
    // reads of names and values fail.
    mm::SetMixerFaults({.listText = MMSYSERR_ERROR, .value = MMSYSERR_ERROR});
    // A failed read gives 0 even though the microphone, item 2, is selected. The same call gives 1
    // once the fault is cleared.
    EXPECT_EQ(mux->GetValue(0, 2), 0);
    EXPECT_TRUE(mux->DetailsStale());
    EXPECT_EQ(mux->LastResult(), MMSYSERR_ERROR);
    EXPECT_EQ(mux->ListTexts().Count(), 0);
    EXPECT_EQ(mux->GetListText(0, 0), "");
    mm::SetMixerFaults({});
    EXPECT_EQ(mux->GetValue(0, 2), 1); // retried
    EXPECT_FALSE(mux->DetailsStale());
    EXPECT_EQ(mux->GetListText(0, 2), "麦克风");
}

TEST_F(MixerTreeTest, OpenWithCallbackWindowHearsControlChanges)
{
    WNDCLASS wc;
    wc.lpfnWndProc = RecordProc;
    wc.lpszClassName = "MixerProbe";
    RegisterClass(wc);
    HWND w = CreateWindowEx(0, "MixerProbe", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);

    tMsMixerSystem sys(nullptr);
    tMsMixer* m = sys.Mixers(0);
    EXPECT_FALSE(m->IsOpen()); // device 0 is not a handle
    // The window must be set before the mixer is opened, because it is given to the device at
    // opening.
    m->CallbackWindow = w;
    ASSERT_TRUE(m->SetActive(true));
    // The identifier is now the open handle instead of the device number.
    EXPECT_NE(m->Identifier(), 0u);
    EXPECT_STREQ(m->Caps().szPname, "Null Mixer"); // by handle

    tMsMixerControl* volume = FindControl(FindLine(sys, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS), MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(volume->OwnerWindow(), w);
    volume->SetValue(0, 0, 100);
    volume->SetValue(0, 0, 100); // unchanged: no message
    // Notifications reach the window procedure only when the queue is pumped. Two equal writes
    // leave one message, whose lParam is the control's identifier.
    PumpMessages();
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0].first, MM_MIXM_CONTROL_CHANGE);
    EXPECT_EQ(DWORD(gMessages[0].second), volume->ControlInfo().dwControlID);

    // The return value is the resulting state and not success, so false is expected here and
    // LastResult tells whether closing worked.
    EXPECT_FALSE(m->SetActive(false));
    EXPECT_EQ(m->LastResult(), MMSYSERR_NOERROR);
    EXPECT_EQ(m->Identifier(), 0u); // device number 0 again
    volume->SetValue(0, 0, 200);
    PumpMessages();
    EXPECT_EQ(gMessages.size(), 1u); // closed handles hear nothing
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(w);
    UnregisterClass("MixerProbe");
}

} // namespace
