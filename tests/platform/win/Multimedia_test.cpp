/*
 * Exercises the wave input, wave output and mixer calls against a null audio backend, so no sound
 * hardware takes part. The fixture opens a small window whose procedure records the wave messages
 * posted to it, and the tests read that record back through a helper that pumps the queue first.
 * Time stands under the test's control by default: recorded data arrives when a test calls
 * NullPump, while the output test switches to the backend's own timing. Most checks pair a refused
 * call with its exact error code and then show that the corrected call succeeds.
 */
#include "platform/win/Multimedia.h"

#include "platform/win/Window.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using namespace win;

namespace {

// Message and lParam pairs in order of arrival. A global, because a window procedure is a plain
// function and has no access to the fixture.
std::vector<std::pair<UINT, LPARAM>> gPosted;

// The range test relies on the six wave messages having consecutive numbers, from MM_WOM_OPEN to
// MM_WIM_DATA. For the buffer messages lp is the address of the WAVEHDR, which lets tests identify
// the buffer that came back.
LRESULT Recorder(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg >= MM_WOM_OPEN && msg <= MM_WIM_DATA) gPosted.push_back({msg, lp});
    return DefWindowProc(h, msg, wp, lp);
}

struct WaveLayerTest : ::testing::Test {
    void SetUp() override
    {
        ResetWindowSystemForTests();
        ASSERT_TRUE(mm::SelectWaveBackend("null"));
        // In manual mode the null device moves on when NullPump is called, so byte counts come out
        // exact instead of depending on the machine's speed.
        mm::SetNullAudio({.manual = true});
        WNDCLASS wc;
        wc.lpfnWndProc = Recorder;
        wc.lpszClassName = "WaveRecorder";
        RegisterClass(wc);
        window = CreateWindowEx(0, "WaveRecorder", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
        // Runs last, so each test starts with an empty record in spite of the global.
        gPosted.clear();
    }
    void TearDown() override
    {
        DestroyWindow(window);
        UnregisterClass("WaveRecorder");
        // Puts back the default settings, as the manual mode would otherwise outlive this test.
        mm::SetNullAudio({});
    }
    // Derives the dependent fields so that the format is consistent. The defaults give 1 * 16 / 8
    // = 2 bytes per block and 8000 * 2 = 16000 bytes per second, so 160 bytes last 10 ms.
    static WAVEFORMATEX Pcm(DWORD rate = 8000, WORD bits = 16, WORD channels = 1)
    {
        WAVEFORMATEX f;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = channels;
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = bits;
        f.nBlockAlign = WORD(channels * bits / 8);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        return f;
    }
    // Dispatches what is queued, then filters the record by message. Nothing is removed, so
    // repeated calls return everything since SetUp, not just what is new.
    std::vector<LPARAM> Done(UINT msg)
    {
        PumpMessages();
        std::vector<LPARAM> out;
        for (auto& [m, lp] : gPosted)
            if (m == msg) out.push_back(lp);
        return out;
    }
    HWND window = 0;
};

TEST_F(WaveLayerTest, OpenChecksDeviceFormatAndFlags)
{
    EXPECT_EQ(waveInGetNumDevs(), 1u);
    WAVEINCAPS caps;
    EXPECT_EQ(waveInGetDevCaps(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_STREQ(caps.szPname, "虚拟麦克风(无声)");
    EXPECT_EQ(waveInGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    // One byte short of the structure is enough to be refused.
    EXPECT_EQ(waveInGetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);

    const WAVEFORMATEX good = Pcm();
    HWAVEIN h = 0;
    EXPECT_EQ(waveInOpen(&h, 3, &good, window, 0, CALLBACK_WINDOW), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInOpen(&h, 0, nullptr, window, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveInOpen(&h, 0, &good, window, 0, 0x30000), MMSYSERR_INVALFLAG);
    EXPECT_EQ(waveInOpen(&h, 0, &good, 0xDEAD, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);
    WAVEFORMATEX bad = good;
    // Contradicts the rate times the block size, which is 16000 here.
    bad.nAvgBytesPerSec = 1;
    EXPECT_EQ(waveInOpen(&h, 0, &bad, window, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    bad = good;
    bad.wFormatTag = 2;
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &bad, window, 0, CALLBACK_WINDOW), WAVERR_BADFORMAT);
    // A query merely asks whether the format is supported, so it needs neither a place for a
    // handle nor a window.
    EXPECT_EQ(waveOutOpen(nullptr, 0, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
    // None of the refused opens, nor the query, wrote a handle.
    EXPECT_EQ(h, 0u);

    EXPECT_EQ(waveInStart(1234), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(1234), MMSYSERR_INVALHANDLE);
    ASSERT_EQ(waveInOpen(&h, WAVE_MAPPER, &good, window, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(h, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE); // an input handle
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
    // The first close ended the handle's life, so the same value is now unknown.
    EXPECT_EQ(waveInClose(h), MMSYSERR_INVALHANDLE);
    // A single open message for the one successful open: the refused attempts posted none.
    EXPECT_EQ(Done(MM_WIM_OPEN).size(), 1u);
    EXPECT_EQ(Done(MM_WIM_CLOSE).size(), 1u);
}

TEST_F(WaveLayerTest, HeadersAreCheckedAndResetReturnsEveryBufferInOrder)
{
    const WAVEFORMATEX f = Pcm();
    HWAVEIN h = 0;
    ASSERT_EQ(waveInOpen(&h, 0, &f, window, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::vector<char> data(3 * 160);
    WAVEHDR hdr[3];
    EXPECT_EQ(waveInPrepareHeader(h, &hdr[0], sizeof(WAVEHDR)), MMSYSERR_INVALPARAM); // no data
    for (int i = 0; i < 3; ++i) {
        hdr[i].lpData = data.data() + 160 * i;
        hdr[i].dwBufferLength = 160;
        EXPECT_EQ(waveInAddBuffer(h, &hdr[i], sizeof(WAVEHDR)), WAVERR_UNPREPARED);
        EXPECT_EQ(waveInPrepareHeader(h, &hdr[i], sizeof(WAVEHDR) - 1), MMSYSERR_INVALPARAM);
        ASSERT_EQ(waveInPrepareHeader(h, &hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(h, &hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // A queued buffer belongs to the device: it can't be queued twice or unprepared, and the
    // device can't be closed while it holds any.
    EXPECT_EQ(waveInAddBuffer(h, &hdr[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(h, &hdr[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(h), WAVERR_STILLPLAYING);

    ASSERT_EQ(waveInStart(h), MMSYSERR_NOERROR);
    mm::NullPump(15); // one and a half buffers
    EXPECT_EQ(Done(MM_WIM_DATA), (std::vector<LPARAM>{LPARAM(&hdr[0])}));
    EXPECT_EQ(hdr[0].dwBytesRecorded, 160u);
    EXPECT_TRUE(hdr[0].dwFlags & WHDR_DONE);

    ASSERT_EQ(waveInReset(h), MMSYSERR_NOERROR);
    // The record still contains the first buffer's message, so all three appear, each once and in
    // queue order.
    EXPECT_EQ(Done(MM_WIM_DATA), (std::vector<LPARAM>{LPARAM(&hdr[0]), LPARAM(&hdr[1]), LPARAM(&hdr[2])}));
    // 15 ms at 16 bytes per ms is 240 bytes: 160 filled the first buffer and 80 went into this
    // one. Reset hands it back partly filled, and the third one empty.
    EXPECT_EQ(hdr[1].dwBytesRecorded, 80u);
    EXPECT_EQ(hdr[2].dwBytesRecorded, 0u);
    for (auto& x : hdr) {
        EXPECT_FALSE(x.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(waveInUnprepareHeader(h, &x, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveInClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveLayerTest, OutputPlaysAtTheRealRateOnItsWorker)
{
    // Leaves manual mode, so the buffers finish without any NullPump call.
    mm::SetNullAudio({});
    const WAVEFORMATEX f = Pcm();
    HWAVEOUT h = 0;
    ASSERT_EQ(waveOutOpen(&h, 0, &f, window, 0, CALLBACK_WINDOW), MMSYSERR_NOERROR);
    std::vector<char> data(160);
    WAVEHDR a, b;
    for (WAVEHDR* x : {&a, &b}) {
        x->lpData = data.data();
        x->dwBufferLength = 160;
        ASSERT_EQ(waveOutPrepareHeader(h, x, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, x, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // Waits up to about 2 seconds for 20 ms of sound, leaving as soon as both buffers are back.
    // Done also pumps the queue on this thread, without which the messages would never be
    // recorded.
    for (int i = 0; i < 400 && Done(MM_WOM_DONE).size() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Done(MM_WOM_DONE), (std::vector<LPARAM>{LPARAM(&a), LPARAM(&b)}));
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}

TEST_F(WaveLayerTest, MixerRefusesBadDevicesHandlesAndRecords)
{
    mm::SetMixers(mm::DefaultMixers());
    ASSERT_EQ(mixerGetNumDevs(), 1u);
    MIXERCAPS caps;
    EXPECT_EQ(mixerGetDevCaps(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerGetDevCaps(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerClose(77), MMSYSERR_INVALHANDLE);
    HMIXER m = 0;
    EXPECT_EQ(mixerOpen(&m, 4, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerOpen(&m, 0, 0xBEEF, 0, CALLBACK_WINDOW), MMSYSERR_INVALPARAM);

    MIXERLINE line;
    EXPECT_EQ(mixerGetLineInfo(0, &line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_INVALPARAM); // no cbStruct
    line.cbStruct = sizeof line;
    line.dwDestination = 9;
    EXPECT_EQ(mixerGetLineInfo(0, &line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerGetLineInfo(5, &line, MIXER_OBJECTF_HMIXER), MMSYSERR_INVALHANDLE);
    // The lookup goes by component type now, so the bad destination 9 still in the record does no
    // harm.
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    ASSERT_EQ(mixerGetLineInfo(0, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_STREQ(line.szName, "录音");

    // A control list that does not match the line's count, or is too small per entry.
    std::vector<MIXERCONTROL> controls(line.cControls);
    MIXERLINECONTROLS mlc;
    mlc.cbStruct = sizeof mlc;
    mlc.dwLineID = line.dwLineID;
    mlc.cControls = line.cControls + 1;
    mlc.cbmxctrl = sizeof(MIXERCONTROL);
    mlc.pamxctrl = controls.data();
    EXPECT_EQ(mixerGetLineControls(0, &mlc, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_INVALPARAM);
    mlc.cControls = line.cControls;
    mlc.cbmxctrl = 10;
    EXPECT_EQ(mixerGetLineControls(0, &mlc, MIXER_GETLINECONTROLSF_ALL), MMSYSERR_INVALPARAM);
    mlc.cbmxctrl = sizeof(MIXERCONTROL);
    mlc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    // Asking by type returns one control, so the count is 1 however many the line has.
    mlc.cControls = 1;
    ASSERT_EQ(mixerGetLineControls(0, &mlc, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    const MIXERCONTROL volume = controls[0];
    EXPECT_EQ(volume.Bounds.dwMaximum, 65535u);

    // 70000 lies above the control's maximum of 65535; one channel out of range is enough to
    // refuse the call.
    DWORD values[2] = {70000, 0};
    MIXERCONTROLDETAILS d;
    d.cbStruct = sizeof d;
    d.dwControlID = volume.dwControlID;
    d.cChannels = 2;
    d.cbDetails = 4;
    d.paDetails = values;
    EXPECT_EQ(mixerSetControlDetails(0, &d, 0), MIXERR_INVALVALUE);
    d.cChannels = 3;
    EXPECT_EQ(mixerGetControlDetails(0, &d, 0), MMSYSERR_INVALPARAM);
    // Each field is put right before the next is spoiled, so every refusal has a single cause.
    d.cChannels = 2;
    d.cbDetails = 2;
    EXPECT_EQ(mixerGetControlDetails(0, &d, 0), MMSYSERR_INVALPARAM);
    d.cbDetails = 4;
    d.paDetails = nullptr;
    EXPECT_EQ(mixerGetControlDetails(0, &d, 0), MMSYSERR_INVALPARAM);
    d.paDetails = values;
    d.dwControlID = 999;
    EXPECT_EQ(mixerGetControlDetails(0, &d, 0), MIXERR_INVALCONTROL);
    d.dwControlID = volume.dwControlID;
    EXPECT_EQ(mixerGetControlDetails(0, &d, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_INVALPARAM); // not a list
    values[0] = 1000;
    values[1] = 2000;
    ASSERT_EQ(mixerSetControlDetails(0, &d, 0), MMSYSERR_NOERROR);
    // Cleared so that the values checked below must come from the mixer; two different levels show
    // that the channels are kept apart.
    values[0] = values[1] = 0;
    ASSERT_EQ(mixerGetControlDetails(0, &d, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(values[0], 1000u);
    EXPECT_EQ(values[1], 2000u);
}

} // namespace
