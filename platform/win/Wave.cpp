// Wave-in and wave-out devices over a back end. Each open device has a queue
// of headers and (unless the null back end runs by hand) a worker thread that
// fills or drains the head of the queue through the back end's stream and
// posts the finished header to the callback window. Handles are never
// reused, so a message that arrives after its device closed names a handle
// nobody holds any more.

#include "platform/win/Multimedia.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace win::mm {

// The ALSA back end (WaveAlsa.cpp).
std::unique_ptr<WaveBackend> AlsaWaveBackend();
// Says whether the machine has a sound card; Current and SelectWaveBackend ask it before the
// factory runs.
bool AlsaAvailable();

namespace {

// A back end known by name. The factory is called after available returned true, so a back end
// that cannot work here is not built.
struct Registered {
    WaveBackendFactory factory;
    bool (*available)();
};

// One open wave handle. The lock guards the queue, running, quit, generation and the progress
// fields of queued headers; input, window, format and manual are set in Open before the worker
// starts and then stay as they are. The map in WaveState and calls in progress share ownership, so
// a device closed by one thread outlives a call another thread is still making on it.
struct Device {
    bool input = false;
    HANDLE handle = 0;
    HWND window = 0;
    WAVEFORMATEX format;
    std::unique_ptr<WaveStream> stream;
    bool manual = false;

    // Not held while the stream transfers, since that can block for the length of the audio and
    // would stall Queue and Reset.
    std::mutex lock;
    std::condition_variable wake;
    // Headers belong to the caller and are held by pointer; the front one is being moved. A header
    // must stay in memory until it is handed back as done.
    std::deque<WAVEHDR*> queue;
    bool running = false; // input started / output not paused
    bool quit = false;
    std::thread worker;
    // Copy of the head buffer being moved, so the stream never writes into
    // a header the caller may reclaim after a reset.
    std::vector<char> scratch;
    // Counts resets, so a transfer that straddles one is thrown away.
    unsigned generation = 0;

    // The worker holds a plain pointer to this object, so it has to end before the members are
    // destroyed. The joinable test covers manual devices, which have no thread, and devices whose
    // thread StopWorker has already joined.
    ~Device()
    {
        {
            std::lock_guard g(lock);
            quit = true;
        }
        wake.notify_all();
        if (worker.joinable()) worker.join();
    }
};

// Shared by the whole module. Its lock guards the tables, the chosen back end and the null
// settings, while queues are guarded by the lock in their own Device. Open enters a device here,
// the other calls look it up with Find and then work under the device lock, and Close takes it
// out.
struct WaveState {
    std::mutex lock;
    std::map<std::string, Registered> backends;
    std::unique_ptr<WaveBackend> current;
    std::map<HANDLE, std::shared_ptr<Device>> devices;
    HANDLE nextHandle = 0x5700;
    // Read when a null stream is opened. A later change does not reach streams that are already
    // open.
    NullAudioConfig null;
};

// A local static, so it exists on first use. The static initialiser that registers the null back
// end needs this, because it may run before other globals are built.
WaveState& State()
{
    static WaveState s;
    return s;
}

// Call with s.lock held. A back end already registered under this name is left in place, so a
// replacement made earlier wins.
void RegisterAlsaWaveBackend(WaveState& s)
{
    if (!s.backends.count("alsa")) s.backends["alsa"] = {AlsaWaveBackend, AlsaAvailable};
}

// The handle goes in the first parameter and the header in the second. Without a callback window
// nothing is sent and the caller has to watch WHDR_DONE in the header. Step and Reset call this
// under the device lock, which keeps the messages in queue order.
void Post(Device& d, UINT msg, WAVEHDR* hdr)
{
    if (d.window) PostMessage(d.window, msg, WPARAM(d.handle), LPARAM(hdr));
}

// Moves up to `bytes` of the head buffer. Called with no lock held.
// Returns false when nothing could be moved (idle or failed).
bool Step(Device& d, size_t bytes)
{
    WAVEHDR* h = nullptr;
    size_t offset = 0, chunk = 0;
    unsigned generation = 0;
    {
        std::lock_guard g(d.lock);
        if (!d.running || d.queue.empty()) return false;
        h = d.queue.front();
        generation = d.generation;
        const size_t len = h->dwBufferLength;
        // Progress lives in the header itself: input counts in dwBytesRecorded, which the caller
        // reads, and output counts in reserved.
        offset = d.input ? h->dwBytesRecorded : h->reserved;
        // A caller that shrank a queued buffer gets it back as it stands.
        chunk = offset < len ? std::min(bytes, len - offset) : 0;
        // At least 1, so the remainder below cannot divide by zero.
        const size_t align = std::max<size_t>(d.format.nBlockAlign, 1);
        // Whole frames only, except for a tail shorter than a frame. With 4-byte frames and 441
        // bytes per step, a 1002-byte buffer goes as 440, 440, 120 and 2; rounding the last 2 down
        // to 0 would leave the header at the front for good.
        if (chunk >= align) chunk -= chunk % align;
        d.scratch.resize(chunk);
        // Output is copied out under the lock, so the stream reads the scratch copy and not the
        // caller's memory.
        if (!d.input) std::memcpy(d.scratch.data(), h->lpData + offset, chunk);
    }
    // A chunk of 0 skips the stream and goes straight on to the completion test.
    long moved = chunk ? d.stream->Transfer(d.scratch.data(), chunk) : 0;
    if (moved < 0) moved = long(chunk); // a failing device still returns its buffers in time
    // Lock again before touching the header. Comparing the front pointer alone is not enough:
    // after a reset the caller may queue the same header again, and then just the generation tells
    // the old transfer from the new one.
    std::lock_guard g(d.lock);
    // A reset may have taken the header away while the stream ran.
    if (d.generation != generation || d.queue.empty() || d.queue.front() != h) return true;
    if (d.input) {
        std::memcpy(h->lpData + offset, d.scratch.data(), size_t(moved));
        h->dwBytesRecorded += DWORD(moved);
        // Read back after the update, since the test below needs the total and not this step's
        // share.
        offset = h->dwBytesRecorded;
    } else {
        h->reserved += size_t(moved);
        offset = h->reserved;
    }
    // A short transfer leaves the header at the front and the next step goes on from its new
    // offset. The comparison is not for equality because the caller may have made the buffer
    // shorter than what was already moved.
    if (offset >= h->dwBufferLength) {
        d.queue.pop_front();
        // The flags change before the message is posted, so a window that handles it finds the
        // header marked done and free to queue again.
        h->dwFlags = (h->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Post(d, d.input ? MM_WIM_DATA : MM_WOM_DONE, h);
    }
    return true;
}

// Thread body of a device that is not manual. It sleeps until there is a header and the device
// runs, moves one step, and looks again, so quit and pause take effect between steps.
void Work(Device* d)
{
    // Ten milliseconds of audio per step keeps latency low and calls few.
    const size_t step = std::max<size_t>(d->format.nAvgBytesPerSec / 100, d->format.nBlockAlign);
    for (;;) {
        {
            std::unique_lock g(d->lock);
            // The condition is tested before sleeping and after waking, so a notification sent
            // early or a spurious wake does no harm.
            d->wake.wait(g, [&] { return d->quit || (d->running && !d->queue.empty()); });
            // Tested first, so quitting wins over headers still in the queue.
            if (d->quit) return;
        }
        // The lock is released by now. Step takes it itself and checks the state again, as a reset
        // may come in between.
        Step(*d, step);
    }
}

// Waits for the transfer in progress to end. Do not call it with the device lock held: the worker
// needs that lock to finish its step and the join would hang.
void StopWorker(Device& d)
{
    {
        // Setting quit under the lock closes the gap between the worker's test and its sleep, in
        // which the wake-up could be lost.
        std::lock_guard g(d.lock);
        d.quit = true;
    }
    d.wake.notify_all();
    if (d.worker.joinable()) d.worker.join();
}

// The result shares ownership, so the device stays usable after the state lock is released, even
// if Close removes it meanwhile. A wave-in handle given to a wave-out call, or the reverse, counts
// as unknown.
std::shared_ptr<Device> Find(HANDLE h, bool input)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    auto it = s.devices.find(h);
    if (it == s.devices.end() || it->second->input != input) return nullptr;
    return it->second;
}

// Call with s.lock held. The first call chooses the back end and later calls return the same one
// until SelectWaveBackend replaces it.
WaveBackend& Current(WaveState& s)
{
    if (!s.current) {
        RegisterAlsaWaveBackend(s);
        std::string want;
        if (const char* env = std::getenv("QUENLO_AUDIO")) want = env;
        // Looks the name up without adding it. An unknown or unavailable name gives false and
        // leaves the choice open for the next candidate.
        auto pick = [&](const std::string& name) {
            auto it = s.backends.find(name);
            if (it == s.backends.end() || !it->second.available()) return false;
            s.current = it->second.factory();
            return true;
        };
        // The environment names the first choice. If it is unset, or that back end cannot be used,
        // ALSA is tried and then null, which reports itself available.
        if (want.empty() || !pick(want))
            if (!pick("alsa")) pick("null");
    }
    return *s.current;
}

// Accepts 8- or 16-bit mono or stereo PCM whose derived fields agree with each other. The step
// size, the null stream's pacing and the frame arithmetic rely on those fields.
MMRESULT CheckFormat(const WAVEFORMATEX* f)
{
    if (!f) return MMSYSERR_INVALPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM) return WAVERR_BADFORMAT;
    if (f->nChannels < 1 || f->nChannels > 2) return WAVERR_BADFORMAT;
    if (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) return WAVERR_BADFORMAT;
    if (f->nSamplesPerSec < 1000 || f->nSamplesPerSec > 192000) return WAVERR_BADFORMAT;
    // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes per frame.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) return WAVERR_BADFORMAT;
    // With 4-byte frames at 44100 Hz this has to be 176400.
    if (f->nAvgBytesPerSec != f->nSamplesPerSec * f->nBlockAlign) return WAVERR_BADFORMAT;
    return MMSYSERR_NOERROR;
}

// Shared by waveInOpen and waveOutOpen. The checks run from flags to device number to format, so
// with several mistakes the earliest of these is reported. The state lock is held until the device
// is in the table.
MMRESULT Open(HANDLE* out, UINT id, const WAVEFORMATEX* format, uintptr_t callback, DWORD flags, bool input)
{
    // A format query returns no handle, so it may come without a place to put one.
    if (!out && !(flags & WAVE_FORMAT_QUERY)) return MMSYSERR_INVALPARAM;
    // A failing open leaves 0 here and not an old handle.
    if (out) *out = 0;
    const DWORD cb = flags & CALLBACK_TYPEMASK;
    // Window messages are the one kind of callback offered; the other callback types are refused.
    if (cb != CALLBACK_NULL && cb != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
    if (flags & ~(CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | WAVE_MAPPED)) return MMSYSERR_INVALFLAG;
    auto& s = State();
    std::unique_lock g(s.lock);
    WaveBackend& b = Current(s);
    const size_t count = input ? b.InputDevices().size() : b.OutputDevices().size();
    if (id == WAVE_MAPPER) {
        if (count == 0) return MMSYSERR_NODRIVER;
        // The mapper stands for the first device of the chosen back end.
        id = 0;
    }
    if (id >= count) return MMSYSERR_BADDEVICEID;
    if (MMRESULT r = CheckFormat(format)) return r;
    // A query ends here, before the window is checked and before a stream is opened.
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    const HWND window = cb == CALLBACK_WINDOW ? HWND(callback) : 0;
    if (cb == CALLBACK_WINDOW && !IsWindow(window)) return MMSYSERR_INVALPARAM;
    auto d = std::make_shared<Device>();
    d->input = input;
    d->window = window;
    d->format = *format;
    d->format.cbSize = 0;
    d->stream = input ? b.OpenInput(id, d->format) : b.OpenOutput(id, d->format);
    // A stream the back end could not open is reported as a device in use.
    if (!d->stream) return MMSYSERR_ALLOCATED;
    // Manual applies to the null back end alone. Such a device gets no thread and moves when
    // NullPump is called.
    d->manual = std::string(b.Name()) == "null" && s.null.manual;
    // Output plays as soon as a header is queued; input waits for waveInStart.
    d->running = !input;
    d->handle = s.nextHandle++;
    s.devices[d->handle] = d;
    g.unlock();
    if (!d->manual) d->worker = std::thread(Work, d.get());
    *out = d->handle;
    // Posted after the handle has been stored, so the window can already find it in the caller's
    // variable.
    Post(*d, input ? MM_WIM_OPEN : MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

// Refuses while headers are queued; the caller resets first to get them back. The device leaves
// the table before its thread is stopped, so new calls on the handle fail from then on.
MMRESULT Close(HANDLE h, bool input)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard g(d->lock);
        if (!d->queue.empty()) return WAVERR_STILLPLAYING;
    }
    {
        auto& s = State();
        std::lock_guard g(s.lock);
        s.devices.erase(h);
    }
    // Both locks are free here, as the worker needs the device lock to reach its exit.
    StopWorker(*d);
    // Posted after the join, so no done message from the worker can follow the close message.
    Post(*d, input ? MM_WIM_CLOSE : MM_WOM_CLOSE, nullptr);
    return MMSYSERR_NOERROR;
}

// The size has to match exactly, which turns away a caller built with another header layout.
MMRESULT CheckHeader(WAVEHDR* hdr, UINT cb)
{
    if (!hdr || cb != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

// Sets the flag that Queue asks for and does nothing to the buffer itself. Preparing a header
// twice is harmless as long as it is not queued.
MMRESULT Prepare(HANDLE h, WAVEHDR* hdr, UINT cb, bool input)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (MMRESULT r = CheckHeader(hdr, cb)) return r;
    std::lock_guard g(d->lock);
    if (hdr->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    if (!hdr->lpData || hdr->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
    hdr->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Looks for the header in this device's queue by address instead of trusting the flag, which the
// caller can write.
MMRESULT Unprepare(HANDLE h, WAVEHDR* hdr, UINT cb, bool input)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (MMRESULT r = CheckHeader(hdr, cb)) return r;
    std::lock_guard g(d->lock);
    if (std::find(d->queue.begin(), d->queue.end(), hdr) != d->queue.end()) return WAVERR_STILLPLAYING;
    hdr->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

// Hands a header to the device. From here until it comes back as done the device changes its flags
// and counters. Input headers may be queued before waveInStart; the worker leaves them alone until
// then.
MMRESULT Queue(HANDLE h, WAVEHDR* hdr, UINT cb, bool input)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    if (MMRESULT r = CheckHeader(hdr, cb)) return r;
    {
        std::lock_guard g(d->lock);
        if (!(hdr->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
        // The same header twice in the queue would share one set of progress counters.
        if (std::find(d->queue.begin(), d->queue.end(), hdr) != d->queue.end()) return WAVERR_STILLPLAYING;
        if (!hdr->lpData || hdr->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
        hdr->dwFlags = (hdr->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        // Both counters start at 0, since Step takes its offset from one of them and a reused
        // header still holds the old total.
        hdr->dwBytesRecorded = 0;
        hdr->reserved = 0;
        d->queue.push_back(hdr);
    }
    d->wake.notify_all();
    return MMSYSERR_NOERROR;
}

// Starts and stops input, and restarts and pauses output. Stopping keeps the headers queued with
// their progress, so a later start goes on in the middle of the front one.
MMRESULT SetRunning(HANDLE h, bool input, bool on)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard g(d->lock);
        d->running = on;
    }
    if (!on) d->stream->Drop();
    d->wake.notify_all();
    return MMSYSERR_NOERROR;
}

// Returns every queued header as done, in queue order.
MMRESULT Reset(HANDLE h, bool input)
{
    auto d = Find(h, input);
    if (!d) return MMSYSERR_INVALHANDLE;
    std::lock_guard g(d->lock);
    // Input has to be started again after a reset. Output keeps its state, so a paused device
    // stays paused.
    if (input) d->running = false;
    // Makes a Step that is waiting in the stream discard its result when it comes back.
    ++d->generation;
    while (!d->queue.empty()) {
        WAVEHDR* hdr = d->queue.front();
        d->queue.pop_front();
        hdr->dwFlags = (hdr->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Post(*d, input ? MM_WIM_DATA : MM_WOM_DONE, hdr);
    }
    d->stream->Drop();
    return MMSYSERR_NOERROR;
}

// A template because the input and output structures are separate types that share the fields
// filled in here.
template <class Caps>
MMRESULT GetCaps(uintptr_t id, Caps* caps, UINT cb, bool input)
{
    if (!caps || cb < sizeof(Caps)) return MMSYSERR_INVALPARAM;
    auto& s = State();
    std::lock_guard g(s.lock);
    WaveBackend& b = Current(s);
    const auto names = input ? b.InputDevices() : b.OutputDevices();
    if (id == WAVE_MAPPER && !names.empty()) id = 0;
    if (id >= names.size()) return MMSYSERR_BADDEVICEID;
    *caps = Caps();
    caps->wMid = 0xFF;
    caps->wPid = WORD(id);
    caps->vDriverVersion = 0x0100;
    // Leaves the last byte of the name field for the terminator and cuts longer names.
    const size_t n = std::min(names[id].size(), sizeof caps->szPname - 1);
    std::memcpy(caps->szPname, names[id].data(), n);
    caps->dwFormats = 0x00000FFF; // 11, 22 and 44 kHz; mono and stereo; 8 and 16 bits
    caps->wChannels = 2;
    return MMSYSERR_NOERROR;
}

// ---- The null back end ----

class NullStream : public WaveStream {
public:
    // Takes its own copy of the settings. The first deadline is the moment of opening.
    NullStream(const WAVEFORMATEX& f, bool input, unsigned tone, bool manual)
        : f_(f), input_(input), tone_(tone), manual_(manual), next_(std::chrono::steady_clock::now())
    {
    }
    // Reports the full size as moved. Output bytes are dropped, input bytes are made by Fill, and
    // unless manual the call sleeps for as long as real hardware would need: 1764 bytes at 176400
    // bytes per second take 10 ms.
    long Transfer(char* data, size_t bytes) override
    {
        if (input_) Fill(data, bytes);
        if (!manual_) {
            // Paced by absolute deadlines so the rate does not drift.
            next_ += std::chrono::microseconds(uint64_t(bytes) * 1000000 / std::max<DWORD>(f_.nAvgBytesPerSec, 1));
            const auto now = std::chrono::steady_clock::now();
            // After an idle spell the deadline lies far in the past. More than 100 ms behind,
            // pacing starts afresh; otherwise a burst of buffers would finish at once to catch up.
            if (next_ < now - std::chrono::milliseconds(100)) next_ = now;
            std::this_thread::sleep_until(next_);
        }
        return long(bytes);
    }
    void Drop() override { next_ = std::chrono::steady_clock::now(); }

private:
    // Writes a sine tone, or silence when the tone is 0. The frame counter runs on between calls,
    // so the wave has no jump where one chunk meets the next.
    void Fill(char* data, size_t bytes)
    {
        const size_t frames = bytes / f_.nBlockAlign;
        for (size_t i = 0; i < frames; ++i, ++frame_) {
            double v = 0;
            // A quarter of full scale: peaks near 8191 in 16 bits, and between 97 and 159 in 8
            // bits, where samples are unsigned and 128 is silence.
            if (tone_) v = 0.25 * std::sin(2 * 3.14159265358979 * tone_ * double(frame_) / f_.nSamplesPerSec);
            for (WORD c = 0; c < f_.nChannels; ++c) {
                if (f_.wBitsPerSample == 8) {
                    *data++ = char(uint8_t(128 + int(v * 127)));
                } else {
                    const int16_t s = int16_t(v * 32767);
                    // Copied bytewise, since the target need not be aligned for a 16-bit store.
                    std::memcpy(data, &s, 2);
                    data += 2;
                }
            }
        }
    }
    WAVEFORMATEX f_;
    bool input_;
    unsigned tone_;
    bool manual_;
    uint64_t frame_ = 0;
    std::chrono::steady_clock::time_point next_;
};

// Stands in for sound hardware and is the last choice of Current. Its name is what Open compares
// to decide on manual mode.
class NullBackend : public WaveBackend {
public:
    const char* Name() const override { return "null"; }
    std::vector<std::string> InputDevices() override { return {"虚拟麦克风(无声)"}; }
    std::vector<std::string> OutputDevices() override { return {"虚拟扬声器(无声)"}; }
    std::unique_ptr<WaveStream> OpenInput(UINT, const WAVEFORMATEX& f) override
    {
        // Read without locking because Open and OpenWaveStream already hold the state lock, and
        // locking it twice would hang.
        const auto& cfg = State().null;
        return std::make_unique<NullStream>(f, true, cfg.toneHz, cfg.manual);
    }
    std::unique_ptr<WaveStream> OpenOutput(UINT, const WAVEFORMATEX& f) override
    {
        return std::make_unique<NullStream>(f, false, 0, State().null.manual);
    }
};

// The initialiser registers the back end while the program's statics are set up, before a lookup
// by name can need it.
const bool kNullRegistered = [] {
    RegisterWaveBackend("null", [] { return std::unique_ptr<WaveBackend>(new NullBackend); }, [] { return true; });
    return true;
}();

} // namespace

// A second registration under the same name replaces the first. A back end already chosen stays in
// use.
void RegisterWaveBackend(const char* name, WaveBackendFactory factory, bool (*available)())
{
    auto& s = State();
    std::lock_guard g(s.lock);
    s.backends[name] = {factory, available};
}

// Replaces the choice made by Current. On an unknown or unavailable name the old one stays. Open
// devices own their streams and go on with them.
bool SelectWaveBackend(const std::string& name)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    (void)kNullRegistered;
    RegisterAlsaWaveBackend(s);
    auto it = s.backends.find(name);
    if (it == s.backends.end() || !it->second.available()) return false;
    s.current = it->second.factory();
    return true;
}

// Asking for the name also makes the choice if none has been made yet.
std::string CurrentWaveBackend()
{
    auto& s = State();
    std::lock_guard g(s.lock);
    return Current(s).Name();
}

void SetNullAudio(const NullAudioConfig& config)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    s.null = config;
}

// Gives the bare stream without a Device: no handle, queue, thread or messages. The caller owns it
// and calls Transfer itself.
std::unique_ptr<WaveStream> OpenWaveStream(bool input, UINT device, const WAVEFORMATEX& format)
{
    if (CheckFormat(&format) != MMSYSERR_NOERROR) return nullptr;
    auto& s = State();
    std::lock_guard g(s.lock);
    WaveBackend& b = Current(s);
    const size_t count = input ? b.InputDevices().size() : b.OutputDevices().size();
    // With no devices the mapper becomes 0 too and fails the count test on the next line.
    if (device == WAVE_MAPPER) device = 0;
    if (device >= count) return nullptr;
    return input ? b.OpenInput(device, format) : b.OpenOutput(device, format);
}

// Advances manual devices by this many milliseconds of audio on the calling thread, so done
// messages appear at a moment the caller controls.
void NullPump(unsigned ms)
{
    // Collected first and pumped after the state lock is released. The shared pointers keep the
    // devices alive meanwhile.
    std::vector<std::shared_ptr<Device>> manual;
    {
        auto& s = State();
        std::lock_guard g(s.lock);
        for (auto& [h, d] : s.devices)
            if (d->manual) manual.push_back(d);
    }
    for (auto& d : manual) {
        // 10 ms at 176400 bytes per second is 1764 bytes. The product is formed before dividing,
        // so small values of ms are not lost.
        size_t budget = size_t(d->format.nAvgBytesPerSec) * ms / 1000;
        while (budget > 0) {
            size_t before = budget;
            WAVEHDR* head = nullptr;
            size_t left = 0;
            {
                std::lock_guard g(d->lock);
                // Ends this device's turn; budget it did not use is not saved for the next call.
                if (!d->running || d->queue.empty()) break;
                head = d->queue.front();
                const size_t done = d->input ? head->dwBytesRecorded : head->reserved;
                left = done < head->dwBufferLength ? head->dwBufferLength - done : 0;
            }
            // Stops at the end of the front header, so the rest of the budget goes to the header
            // behind it.
            const size_t take = std::min(budget, left);
            Step(*d, take);
            // Counts at least 1 even when take is 0, as with a front header that is already full.
            // Step hands that header back and the loop still comes to an end.
            budget = before - std::max<size_t>(take, 1);
        }
    }
}

} // namespace win::mm

namespace win {

UINT waveInGetNumDevs()
{
    auto& s = mm::State();
    std::lock_guard g(s.lock);
    return UINT(mm::Current(s).InputDevices().size());
}
UINT waveOutGetNumDevs()
{
    auto& s = mm::State();
    std::lock_guard g(s.lock);
    return UINT(mm::Current(s).OutputDevices().size());
}
MMRESULT waveInGetDevCaps(uintptr_t id, WAVEINCAPS* caps, UINT cb) { return mm::GetCaps(id, caps, cb, true); }
MMRESULT waveOutGetDevCaps(uintptr_t id, WAVEOUTCAPS* caps, UINT cb)
{
    MMRESULT r = mm::GetCaps(id, caps, cb, false);
    // The one output field that GetCaps cannot fill, as the input structure is handled by the same
    // template.
    if (r == MMSYSERR_NOERROR) caps->dwSupport = 0;
    return r;
}
// The unnamed argument is the caller's instance value. It is ignored, since window messages have
// no room for it.
MMRESULT waveInOpen(HWAVEIN* w, UINT id, const WAVEFORMATEX* f, uintptr_t cb, uintptr_t, DWORD flags)
{
    return mm::Open(w, id, f, cb, flags, true);
}
MMRESULT waveOutOpen(HWAVEOUT* w, UINT id, const WAVEFORMATEX* f, uintptr_t cb, uintptr_t, DWORD flags)
{
    return mm::Open(w, id, f, cb, flags, false);
}
MMRESULT waveInClose(HWAVEIN w) { return mm::Close(w, true); }
MMRESULT waveOutClose(HWAVEOUT w) { return mm::Close(w, false); }
MMRESULT waveInPrepareHeader(HWAVEIN w, WAVEHDR* h, UINT cb) { return mm::Prepare(w, h, cb, true); }
MMRESULT waveOutPrepareHeader(HWAVEOUT w, WAVEHDR* h, UINT cb) { return mm::Prepare(w, h, cb, false); }
MMRESULT waveInUnprepareHeader(HWAVEIN w, WAVEHDR* h, UINT cb) { return mm::Unprepare(w, h, cb, true); }
MMRESULT waveOutUnprepareHeader(HWAVEOUT w, WAVEHDR* h, UINT cb) { return mm::Unprepare(w, h, cb, false); }
MMRESULT waveInAddBuffer(HWAVEIN w, WAVEHDR* h, UINT cb) { return mm::Queue(w, h, cb, true); }
MMRESULT waveOutWrite(HWAVEOUT w, WAVEHDR* h, UINT cb) { return mm::Queue(w, h, cb, false); }
// The first flag selects input, the second one starts or stops.
MMRESULT waveInStart(HWAVEIN w) { return mm::SetRunning(w, true, true); }
MMRESULT waveInStop(HWAVEIN w) { return mm::SetRunning(w, true, false); }
MMRESULT waveOutPause(HWAVEOUT w) { return mm::SetRunning(w, false, false); }
MMRESULT waveOutRestart(HWAVEOUT w) { return mm::SetRunning(w, false, true); }
MMRESULT waveInReset(HWAVEIN w) { return mm::Reset(w, true); }
MMRESULT waveOutReset(HWAVEOUT w) { return mm::Reset(w, false); }

} // namespace win
