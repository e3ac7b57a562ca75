/*
 * Exercises the wave format, the recording and playing devices, their buffer pools, the observer
 * link between them and the codec registry, all on the null wave backend. Two kinds of time are
 * used: by default the null device runs by itself, while with manual set it advances by the
 * milliseconds given to NullPump. Finished buffers reach the handlers when messages are pumped, so
 * the tests advance the device first, then call Pump, then look at the counts. Blocks carry a
 * number in their first bytes, which shows order, loss and copying.
 */
#include "Client/ClientUI/av/deAudioIO.h"

#include "support/FormTestKit.h"
#include "platform/components/Streams.h"

#include <gtest/gtest.h>

#include <thread>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace win;

namespace {

// Puts the null backend and its default settings in place before a test. Most tests then set their
// own manual or tone mode before opening a device.
struct AudioTest : FormTest {
    void SetUp() override
    {
        FormTest::SetUp();
        // An assertion, so that a failed selection stops the test here instead of letting it open
        // devices of another backend.
        ASSERT_TRUE(mm::SelectWaveBackend("null"));
        mm::SetNullAudio({});
        Application->OnException = [this](TObject*, const Exception& e) { errors.push_back(e.Message); };
    }
    void TearDown() override
    {
        // The null settings are shared by the whole process, so a manual clock left on would stall
        // a later test that waits in real time.
        mm::SetNullAudio({});
        FormTest::TearDown();
    }
    // 16-bit mono at 8 kHz: 160 bytes are 10 ms.
    static void Mono16(TdeWaveFormat& f, DWORD rate = 8000, WORD channels = 1)
    {
        // Block align and byte rate are derived, so the fields always agree: 11025 Hz stereo gives
        // 4 bytes a frame and 44100 bytes a second.
        f.SetChannels(channels);
        f.SetSamplesPerSec(rate);
        f.SetBitsPerSample(16);
        f.SetBlockAlign(WORD(2 * channels));
        f.SetAvgBytesPerSec(rate * 2 * channels);
    }
    // Runs messages until done() or the (real) time runs out.
    bool PumpUntil(const std::function<bool()>& done, int ms = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // done() is asked before the deadline is looked at, so a condition met by the last Pump
        // still counts as success.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Returns the message of an exception of type E or derived from it. An exception of another
    // type passes through and fails the test, so a call checks the class as well as the text.
    template <class E, class F>
    static std::string MessageOf(F f)
    {
        try {
            f();
        } catch (const E& e) {
            return e.Message;
        }
        return "(nothing raised)";
    }
    // Messages of the exceptions handed to Application->OnException; tests that expect none check
    // that it is empty at the end.
    std::vector<std::string> errors;
};

// A data block whose first bytes carry a number, to follow buffers through.
std::vector<char> Numbered(int n, size_t size = 160)
{
    // The size must be at least that of an int, because the number is copied over the first bytes;
    // the rest stays zero.
    std::vector<char> v(size, 0);
    std::memcpy(v.data(), &n, sizeof n);
    return v;
}
int NumberOf(const void* data)
{
    int n = 0;
    std::memcpy(&n, data, sizeof n);
    return n;
}

TEST_F(AudioTest, WaveFormatDefaultsCopyAndStream)
{
    TdeWaveFormat f;
    EXPECT_EQ(f.FormatTag(), 1);
    EXPECT_EQ(f.Channels(), 2);
    // The default byte rate follows from the other fields: 11025 samples of 2 channels at 8 bits
    // are 22050 bytes a second.
    EXPECT_EQ(f.SamplesPerSec(), 11025u);
    EXPECT_EQ(f.AvgBytesPerSec(), 22050u);
    EXPECT_EQ(f.BlockAlign(), 2);
    EXPECT_EQ(f.BitsPerSample(), 8);
    EXPECT_EQ(f.ExtraSize(), 0);
    // 494 is the largest extra size: with the 18 bytes of the fixed wave header it fills the
    // 512-byte buffer, which is also the size streamed below. One byte more is refused and the old
    // size stays.
    f.SetExtraSize(494);
    EXPECT_EQ(MessageOf<EACMError>([&] { f.SetExtraSize(495); }), "The wave format buffer is too small.");
    EXPECT_EQ(f.ExtraSize(), 494);

    TdeWaveFormat g;
    EXPECT_FALSE(g.IsEqual(f));
    g.Assign(f);
    EXPECT_TRUE(g.IsEqual(f));

    TMemoryStream s;
    f.WriteFormatBuffer(s);
    EXPECT_EQ(s.GetSize(), 512);
    TdeWaveFormat h;
    s.SetPosition(0);
    h.ReadFormatBuffer(s);
    EXPECT_TRUE(h.IsEqual(f));
}

TEST_F(AudioTest, PlatformCodesBecomeFixedMessages)
{
    // A prefix goes on a line of its own before the text, and an empty one adds no line break.
    // Codes without a text of their own fall back to a message with the number, as 1 and 9 do.
    struct Case {
        MMRESULT code;
        std::string prefix, message;
    } cases[] = {
        {2, "P", "P\r\nBad device ID."},
        {4, "", "Device already allocated."},
        {5, "X", "X\r\nThe specified handle is invalid."},
        {32, "Error opening audio device for input.",
         "Error opening audio device for input.\r\nThe selected audio format is not supported on this machine."},
        {34, "", "Cannot perform this action on a header that has not been prepared."},
        {514, "", "Cannot perform this action on a header that has not been prepared."},
        {513, "", "The conversion stream is already in use."},
        {1, "P", "P\r\nAn unexpected error has occurred (code #1)."},
        {9, "", "An unexpected error has occurred (code #9)."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EACMAudioOutError>([&] { RaiseMMError<EACMAudioOutError>(c.code, c.prefix); }), c.message)
            << c.code;
    // Code 0 means success and raises nothing, so a call's result can be passed on without a test.
    // The next line shows that EACMCodecError can be caught as EACMError.
    EXPECT_NO_THROW(RaiseMMError<EACMAudioInError>(0, "P"));
    EXPECT_THROW(RaiseMMError<EACMCodecError>(2, ""), EACMError);
}

TEST_F(AudioTest, InputBufferSizeRules)
{
    TdeAudioIn in(nullptr);
    Mono16(in.Format(), 11025, 2);
    // A stereo 16-bit frame is 4 bytes, and 22050 / 4 leaves 2 over, so Open rounds the size down
    // to 5512 whole frames, 22048 bytes.
    in.SetBufferSize(22050);
    in.Open();
    EXPECT_EQ(in.BufferSize(), 22048u);
    EXPECT_EQ(MessageOf<EACMAudioIOError>([&] { in.SetBufferSize(100); }), "Cannot perform this action while active.");
    in.Close();

    // Half a frame per buffer is refused when it may not be adjusted.
    in.AutoAdjustBufferSize = false;
    // Set again because the earlier Open had replaced the stored size with the rounded one, which
    // would now be accepted.
    in.SetBufferSize(22050);
    EXPECT_EQ(MessageOf<EACMAudioInError>([&] { in.Open(); }), "Invalid input buffer size.");
    EXPECT_FALSE(in.Active());
    in.SetBufferSize(0);
    EXPECT_EQ(MessageOf<EACMAudioInError>([&] { in.Open(); }), "Invalid input buffer size.");

    // Mono frames are 2 bytes, so 160 is exactly 80 frames and opens although adjusting is still
    // off.
    Mono16(in.Format());
    in.SetBufferSize(160);
    in.Open();
    EXPECT_EQ(in.BufferSize(), 160u);
    in.Close();

    // A single buffer is refused, with the same message as a bad size, and the count in force is
    // kept.
    EXPECT_EQ(MessageOf<EACMAudioIOError>([&] { in.SetBufferCount(1); }), "Invalid input buffer size.");
    EXPECT_EQ(in.BufferCount(), 4);
}

TEST_F(AudioTest, DeviceAndFormatErrorsRaiseAndLeaveInactive)
{
    TdeAudioIn in(nullptr);
    // Two channels of 12 bits make 3-byte frames and 300 bytes are 100 of them. The size rules are
    // therefore met, and the refusal comes from the device.
    in.Format().SetBitsPerSample(12);
    in.Format().SetBlockAlign(3);
    in.SetBufferSize(300);
    EXPECT_EQ(MessageOf<EACMAudioInError>([&] { in.Open(); }),
              "Error opening audio device for input.\r\nThe selected audio format is not supported on this machine.");
    EXPECT_FALSE(in.Active());

    TdeAudioOut out(nullptr);
    // The number is accepted while closed; the missing device shows up at Open, which leaves the
    // output inactive, so Play is refused too.
    out.SetDeviceID(5);
    EXPECT_EQ(MessageOf<EACMAudioOutError>([&] { out.Open(); }), "Error opening audio device for output.\r\nBad device ID.");
    EXPECT_FALSE(out.Active());
    char data[4] = {};
    EXPECT_EQ(MessageOf<EACMAudioIOError>([&] { out.Play(data, 4); }), "Cannot perform this action while not active.");
    out.SetDeviceID(0);
    out.Open();
    EXPECT_EQ(MessageOf<EACMAudioIOError>([&] { out.SetMaximumBuffers(3); }), "Cannot perform this action while active.");
    EXPECT_EQ(MessageOf<EACMAudioIOError>([&] { out.SetDeviceID(255); }), "Cannot perform this action while active.");
    out.Close();
}

TEST_F(AudioTest, BufferPoolTakesTheClosestFitBelowDoubleSize)
{
    TdeAudioOut out(nullptr);
    void* a = out.GetBuffer(150);
    void* b = out.GetBuffer(120);
    out.ReleaseBuffer(a);
    out.ReleaseBuffer(b);
    // Both free blocks would do: the 150-byte one has 50 bytes to spare and the 120-byte one 20,
    // so the smaller excess wins.
    EXPECT_EQ(out.GetBuffer(100), b);
    EXPECT_EQ(out.GetBuffer(150), a); // exact
    // The other two blocks are in use, so this one is newly allocated and the pool grows to three.
    void* c = out.GetBuffer(200);
    out.ReleaseBuffer(c);
    EXPECT_EQ(out.PoolBlockCount(), 3u);
    void* d = out.GetBuffer(100); // an excess of 100 is not below 100
    EXPECT_NE(d, c);
    EXPECT_EQ(out.PoolBlockCount(), 4u);
    // Pool blocks must be aligned for a WAVEHDR, whatever size was asked for.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(d) % alignof(WAVEHDR), 0u);
    // Drops the blocks still handed out as well as the free one, so a, b and d must not be used
    // after this.
    out.FreeBuffers();
    EXPECT_EQ(out.PoolBlockCount(), 0u);
}

TEST_F(AudioTest, OutputHoldsBackThenWritesInArrivalOrder)
{
    mm::SetNullAudio({.manual = true});
    TdeAudioOut out(nullptr);
    Mono16(out.Format());
    // With a count of 3, three blocks are held back and the fourth sends them all to the device.
    // Until then, device time passes without playing anything.
    out.SetBufferCount(3);
    std::vector<int> played;
    out.OnAudioPlayed = [&](TObject*, void* d, int32_t n) {
        EXPECT_EQ(n, 160);
        played.push_back(NumberOf(d));
    };
    out.Open();
    // The vector is a temporary that is gone once Play returns, so the numbers read in
    // OnAudioPlayed prove that the output keeps its own copy.
    for (int i = 1; i <= 3; ++i) out.Play(Numbered(i).data(), 160);
    EXPECT_EQ(out.QueuedCount(), 0u);
    EXPECT_EQ(out.HeldBackCount(), 3u);
    mm::NullPump(100);
    Pump();
    EXPECT_TRUE(played.empty());
    out.Play(Numbered(4).data(), 160);
    EXPECT_EQ(out.QueuedCount(), 4u);
    EXPECT_EQ(out.HeldBackCount(), 0u);
    // At 10 ms a block, 25 ms finish blocks 1 and 2 and stop halfway through 3, which is not
    // reported until it is complete.
    mm::NullPump(25); // two and a half buffers
    Pump();
    EXPECT_EQ(played, (std::vector<int>{1, 2}));
    mm::NullPump(100);
    Pump();
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(out.QueuedCount(), 0u);
    out.Play(nullptr, 0); // nothing to play
    EXPECT_EQ(out.QueuedCount(), 0u);
    out.Close();
}

TEST_F(AudioTest, MaximumBuffersDropsDataUntilOneComesBack)
{
    mm::SetNullAudio({.manual = true});
    TdeAudioOut out(nullptr);
    Mono16(out.Format());
    out.SetMaximumBuffers(2);
    std::vector<int> played;
    out.OnAudioPlayed = [&](TObject*, void* d, int32_t) { played.push_back(NumberOf(d)); };
    out.Open();
    out.Play(Numbered(1).data(), 160);
    out.Play(Numbered(2).data(), 160);
    // Two blocks are already queued, so this one is dropped without an error. Number 3 is then
    // missing from the played list.
    out.Play(Numbered(3).data(), 160); // dropped
    EXPECT_EQ(out.QueuedCount(), 2u);
    // One block's length: block 1 comes back, the count falls to 1, and there is room for block 4.
    mm::NullPump(10);
    Pump();
    EXPECT_EQ(out.QueuedCount(), 1u);
    out.Play(Numbered(4).data(), 160);
    mm::NullPump(100);
    Pump();
    EXPECT_EQ(played, (std::vector<int>{1, 2, 4}));
    out.Close();
}

TEST_F(AudioTest, PauseHoldsPlaybackAndCloseReturnsEveryBuffer)
{
    mm::SetNullAudio({.manual = true});
    TdeAudioOut out(nullptr);
    Mono16(out.Format());
    out.SetBufferCount(1);
    int played = 0;
    out.OnAudioPlayed = [&](TObject*, void*, int32_t) { ++played; };
    out.Open();
    out.SetPaused(true);
    EXPECT_TRUE(out.Paused());
    // A count of 1 holds back the first block alone. The second sends both to the device and the
    // third follows directly, so all three wait in the paused device.
    out.Play(Numbered(1).data(), 160); // held back
    out.Play(Numbered(2).data(), 160);
    out.Play(Numbered(3).data(), 160);
    mm::NullPump(100);
    Pump();
    EXPECT_EQ(played, 0);
    out.SetPaused(false);
    // Plays one of the three blocks; with the fourth added below, three are queued again when the
    // output closes.
    mm::NullPump(10);
    Pump();
    EXPECT_EQ(played, 1);
    // Three still queued: closing gives every one back, and the completions
    // that arrive afterwards are ignored.
    out.Play(Numbered(4).data(), 160);
    out.Close();
    // Close also ends the pause. The queued count keeps its old value until the next Open sets it
    // to zero.
    EXPECT_FALSE(out.Paused());
    EXPECT_EQ(out.QueuedCount(), 3u); // not counted down by the closed device
    Pump();
    EXPECT_EQ(played, 1);
    EXPECT_EQ(out.PoolBlockCount(), 0u);
    out.Open();
    EXPECT_EQ(out.QueuedCount(), 0u);
    out.Close();
}

TEST_F(AudioTest, LoopbackPlaysRecordedBuffersInOrderOnTheUiThread)
{
    mm::SetNullAudio({.toneHz = 1000});
    TdeAudioIn in(nullptr);
    TdeAudioOut out(nullptr);
    Mono16(in.Format());
    Mono16(out.Format());
    in.SetBufferSize(160);
    // Makes the output an observer of the input, so recorded blocks are played without any code in
    // the test passing them on.
    out.SetAudioSource(&in);
    EXPECT_EQ(out.AudioSource(), &in);

    const auto ui = std::this_thread::get_id();
    std::vector<std::vector<char>> recorded, played;
    bool offThread = false;
    in.OnAudioRecorded = [&](TObject* s, void* d, int32_t n) {
        EXPECT_EQ(s, &in);
        offThread |= std::this_thread::get_id() != ui;
        recorded.emplace_back(static_cast<char*>(d), static_cast<char*>(d) + n);
    };
    out.OnAudioPlayed = [&](TObject*, void* d, int32_t n) {
        offThread |= std::this_thread::get_id() != ui;
        played.emplace_back(static_cast<char*>(d), static_cast<char*>(d) + n);
    };
    // The output opens first, so that it is ready for the first recorded block and played[i] can
    // be compared with recorded[i].
    out.Open();
    in.Open();
    ASSERT_TRUE(PumpUntil([&] { return played.size() >= 8; }));
    in.Close();
    out.Close();
    EXPECT_FALSE(offThread);
    // Blocks recorded but not yet played at closing are lost, so played may be shorter. This check
    // also keeps recorded[i] below within range.
    ASSERT_LE(played.size(), recorded.size());
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(played[i].size(), 160u);
        EXPECT_EQ(played[i], recorded[i]) << i;
    }
    // The tone is there: not every sample is silent.
    int16_t peak = 0;
    // 160 bytes are 80 samples, ten full cycles of the 1 kHz tone at 8 kHz, so the peak is sure to
    // be among them. The memcpy avoids reading a char buffer through an int16_t pointer.
    for (size_t i = 0; i < 160; i += 2) {
        int16_t s;
        std::memcpy(&s, recorded[0].data() + i, 2);
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    }
    EXPECT_GT(peak, 4000);

    // After closing, buffers the reset handed back are ignored.
    const size_t count = recorded.size();
    Pump();
    EXPECT_EQ(recorded.size(), count);
    EXPECT_EQ(in.PoolBlockCount(), 0u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AudioTest, RecordingKeepsItsBuffersQueuedAndAFailingHandlerDropsOne)
{
    mm::SetNullAudio({.manual = true});
    TdeAudioIn in(nullptr);
    Mono16(in.Format());
    in.SetBufferSize(160);
    in.SetBufferCount(3);
    int got = 0;
    bool fail = false;
    in.OnAudioRecorded = [&](TObject*, void*, int32_t n) {
        EXPECT_EQ(n, 160);
        ++got;
        if (fail) throw EAbort("handler failed");
    };
    in.Open();
    // 100 ms would fill ten blocks, but a block is queued again when its message is handled, not
    // while the device runs. Each NullPump therefore fills three at most.
    mm::NullPump(100); // only three buffers are queued
    Pump();
    EXPECT_EQ(got, 3);
    mm::NullPump(100); // and all three came back
    Pump();
    EXPECT_EQ(got, 6);
    // The handler's error leaves the window procedure.
    fail = true;
    // One block is filled. The handler counts it before throwing, so got becomes 7, and the
    // exception skips the step that queues the block again.
    mm::NullPump(10);
    EXPECT_THROW(Pump(), EAbort);
    EXPECT_EQ(got, 7);
    fail = false;
    Pump();
    // Two of the three blocks are left in circulation, so the count goes from 7 to 9 and not to
    // 10.
    mm::NullPump(100); // the failed buffer was not queued again
    Pump();
    EXPECT_EQ(got, 9);
    in.Close();
    EXPECT_FALSE(in.Active());
}

TEST_F(AudioTest, OpenAndCloseEventsAndDestructionWhileActive)
{
    std::vector<std::string> log;
    auto* in = new TdeAudioIn(nullptr);
    Mono16(in->Format());
    in->SetBufferSize(160);
    in->BeforeOpen = [&](TObject*) { log.push_back("BeforeOpen"); };
    in->AfterOpen = [&](TObject*) { log.push_back("AfterOpen"); };
    in->BeforeClose = [&](TObject*) { log.push_back("BeforeClose"); };
    in->AfterClose = [&](TObject*) { log.push_back("AfterClose"); };
    in->SetActive(true);
    // Activating an active input does nothing; the log below shows one pair of events.
    in->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"BeforeOpen", "AfterOpen"}));
    auto* out = new TdeAudioOut(nullptr);
    Mono16(out->Format());
    out->SetAudioSource(in);
    out->Open();
    // Waits until the output really has a block queued, so that both objects are destroyed in the
    // middle of their work.
    ASSERT_TRUE(PumpUntil([&] { return out->QueuedCount() > 0; }));
    // Freeing the observed input clears the source; freeing the output while
    // it plays closes its device.
    delete in;
    EXPECT_EQ(out->AudioSource(), nullptr);
    EXPECT_EQ(log.back(), "AfterClose");
    delete out;
    // Messages posted for the two deleted objects may still be waiting; handling them must not
    // raise anything.
    Pump();
    EXPECT_TRUE(errors.empty());
}

TEST_F(AudioTest, AutoOpenAfterLoading)
{
    TComponent root(nullptr);
    TdeAudioOut* out = nullptr;
    TdeAudioOut* manual = nullptr;
    {
        // Opening waits until the scope ends, which gives properties set inside it, such as
        // AutoOpen on the second output, time to take effect.
        TLayoutScope scope(&root);
        out = new TdeAudioOut(&root);
        manual = new TdeAudioOut(&root);
        manual->AutoOpen = false;
    }
    EXPECT_TRUE(out->Active());
    EXPECT_FALSE(manual->Active());
}

// ---- subject and observer ----

struct Probe : TComponent, IdeAudioObserver {
    Probe(std::vector<std::string>& log, std::string name) : TComponent(nullptr), log_(log), name_(std::move(name)) {}
    void DataArrived(IdeAudioSubject* s, void*, int32_t) override
    {
        log_.push_back(name_);
        if (fail) throw EACMError(name_ + " failed");
        if (detachSelf) s->Detach(this);
    }
    std::vector<std::string>& log_;
    std::string name_;
    bool fail = false;
    bool detachSelf = false;
};

TEST_F(AudioTest, SubjectWalksObserversThroughErrorsAndDetaches)
{
    TdeWaveFormat f;
    TdeAudioSubject subject(nullptr, &f);
    std::vector<std::string> log;
    Probe a(log, "a"), b(log, "b"), c(log, "c");
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&c);
    subject.Attach(&b); // once only
    EXPECT_EQ(subject.GetFormat(), &f);

    // Detaching shortens the list while it is being walked; b must still get its turn. From here
    // on a is no longer attached, which is why the later logs start with b.
    a.detachSelf = true; // leaving during the call does not skip b
    subject.Notify(&subject, nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));

    log.clear();
    b.fail = true;
    // Without an OnObserverError handler the exception leaves Notify at once, so c is not told.
    EXPECT_THROW(subject.Notify(&subject, nullptr, 0), EACMError); // default: re-raised, walk ends
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));

    log.clear();
    std::vector<std::string> seen;
    subject.OnObserverError = [&](IdeAudioSubject* s, IdeAudioObserver* o, const Exception& e, bool& raise) {
        EXPECT_EQ(s, &subject);
        EXPECT_EQ(o, &b);
        seen.push_back(e.Message);
        // Clearing the flag swallows the error and lets the walk go on to c.
        raise = false;
    };
    subject.Notify(&subject, nullptr, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"b failed"}));
}

TEST_F(AudioTest, AudioSourceMustBeAnotherSubject)
{
    TdeAudioOut out(nullptr);
    TComponent plain(nullptr);
    EXPECT_EQ(MessageOf<EACMError>([&] { out.SetAudioSource(&out); }), "Component cannot observe itself.");
    EXPECT_EQ(MessageOf<EACMError>([&] { out.SetAudioSource(&plain); }), "The selected component is not an audio subject.");
    TdeAudioOut first(nullptr);
    // An output is a subject as well as an observer, so it can serve as the source of another
    // output.
    out.SetAudioSource(&first); // outputs chain
    EXPECT_EQ(first.Subject()->ObserverCount(), 1);
    TdeAudioIn in(nullptr);
    // Changing the source detaches from the old subject before the counts are read, so the output
    // never stays attached to both.
    out.SetAudioSource(&in);
    EXPECT_EQ(first.Subject()->ObserverCount(), 0);
    EXPECT_EQ(in.Subject()->ObserverCount(), 1);
    out.SetAudioSource(nullptr);
    EXPECT_EQ(in.Subject()->ObserverCount(), 0);
}

TEST_F(AudioTest, CodecRegistryListsThePcmDriver)
{
    ASSERT_EQ(CodecCount(), 1);
    TdeCodec* pcm = Codecs(0);
    ASSERT_NE(pcm, nullptr);
    // An index past the end gives null instead of raising.
    EXPECT_EQ(Codecs(1), nullptr);
    EXPECT_EQ(pcm->ShortName(), "PCM");
    EXPECT_TRUE(pcm->Supports(TdeCodecSupport::Converter));
    EXPECT_FALSE(pcm->Supports(TdeCodecSupport::Codec));
    ASSERT_EQ(pcm->FormatCount(), 16);
    EXPECT_EQ(pcm->Format(0)->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(pcm->FormatName(0), "8.000 kHz, 8 Bit, Mono");
    delete pcm; // leaves the registry
    EXPECT_EQ(CodecCount(), 0);
    // Asking for the count does not refill an emptied registry; building the list again does. The
    // earlier pcm pointer is dead by now and must not be used.
    BuildCodecList();
    EXPECT_EQ(CodecCount(), 1);
    ClearCodecs();
}

} // namespace
