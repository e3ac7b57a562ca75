/*
 * Records and plays audio through the wave API, with a hidden window receiving the device's
 * messages. Input queues its buffers at opening; a filled one comes back as a message, goes to the
 * observers and the event, and is queued again. Output copies the data given to Play into a new
 * header, and the done message returns that memory to the pool. Headers and data come from a pool
 * that lives from one Open to the next, so the device must have let go of them before it is freed.
 * Messages are matched against the current handle to ignore those of an earlier opening.
 */
#include "Client/ClientUI/av/deAudioIO.h"

#include "Client/ClientUI/av/deAudioConsts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

using namespace win;
using namespace deAudioConsts;

namespace {

constexpr const char* kWindowClass = "TdeAudioWindow";
// Each pool block starts with its usable size; the caller's part begins at
// the next 16-byte boundary so headers with pointers are aligned.
constexpr size_t kBlockPrefix = 16;

// Valid only for pointers handed out by GetBuffer, which have the prefix in front of them. It
// gives the block's full size, which may exceed what the latest caller asked for.
uint32_t BlockSize(const void* p)
{
    uint32_t n = 0;
    std::memcpy(&n, static_cast<const char*>(p) - kBlockPrefix, 4);
    return n;
}

template <class T>
void Unlist(std::vector<T>& v, const T& x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

template <class T>
bool Contains(const std::vector<T>& v, const T& x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

// ---------------------------------------------------------------- TdeAudioIO

TdeAudioIO::TdeAudioIO(TComponent* AOwner) : TComponent(AOwner), format_(std::make_unique<TdeWaveFormat>())
{
    WNDCLASS wc;
    wc.lpfnWndProc = &TdeAudioIO::Proc;
    wc.lpszClassName = kWindowClass;
    RegisterClass(wc); // fails harmlessly when registered already
    // Never shown; it exists so that waveInOpen and waveOutOpen have a window to send their
    // messages to.
    window_ = CreateWindowEx(0, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    // Proc finds its object through this pointer. Messages sent before it is set, during creation,
    // go to the default handler.
    if (window_) SetWindowLongPtr(window_, GWLP_USERDATA, LONG_PTR(this));
}

TdeAudioIO::~TdeAudioIO()
{
    if (window_) {
        // Unlinked first, so messages sent by the destruction itself do not reach an object that
        // is going away.
        SetWindowLongPtr(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = 0;
    }
    FreeBuffers();
}

// Called from the destructors of the concrete classes, because closing needs their DoClose; by the
// time ~TdeAudioIO runs, that override is gone. Window and handle are cleared here, so the base
// destructor skips them.
void TdeAudioIO::ShutDown()
{
    try {
        SetActive(false);
    } catch (...) {
        // Destruction goes on; the device is released with the process.
    }
    DestroyOwned();
    if (window_) {
        SetWindowLongPtr(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
        window_ = 0;
    }
}

LRESULT TdeAudioIO::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (auto* self = reinterpret_cast<TdeAudioIO*>(GetWindowLongPtr(h, GWLP_USERDATA))) return self->WndProc(msg, wp, lp);
    return DefWindowProc(h, msg, wp, lp);
}

LRESULT TdeAudioIO::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProc(window_, Msg, WParam, LParam);
}

void TdeAudioIO::SetActive(bool Value)
{
    if (Value == active_) return;
    if (Value)
        Open();
    else
        Close();
}

void TdeAudioIO::Open()
{
    if (active_) return;
    // Drops what a failed opening left in the pool.
    FreeBuffers();
    if (BeforeOpen) BeforeOpen(this);
    // When this throws, active_ stays false and AfterOpen is not called.
    DoOpen();
    active_ = true;
    if (AfterOpen) AfterOpen(this);
}

void TdeAudioIO::Close()
{
    if (!active_) return;
    if (BeforeClose) BeforeClose(this);
    // The device must give its buffers back before the pool is freed. active_ is still true during
    // this call, and stays so if it throws.
    DoClose();
    FreeBuffers();
    active_ = false;
    if (AfterClose) AfterClose(this);
}

void TdeAudioIO::Loaded()
{
    TComponent::Loaded();
    if (AutoOpen && !(ComponentState() & csDesigning)) Open();
}

void TdeAudioIO::CheckActive() const
{
    if (!active_) throw EACMAudioIOError(SWhileNotActive);
}

void TdeAudioIO::CheckInactive() const
{
    if (active_) throw EACMAudioIOError(SWhileActive);
}

// Looks for a free block of exactly N bytes, then for the one with the least excess, and allocates
// only if neither exists. The excess must be below N, so for N = 100 a block of 150 is reused
// while one of 200 is not; small requests thus do not use up large blocks.
void* TdeAudioIO::GetBuffer(uint32_t N)
{
    size_t best = free_.size();
    uint32_t bestExcess = 0;
    for (size_t i = 0; i < free_.size(); ++i) {
        const uint32_t size = BlockSize(free_[i]);
        if (size == N) {
            best = i;
            break;
        }
        if (size > N && size - N < N && (best == free_.size() || size - N < bestExcess)) {
            best = i;
            bestExcess = size - N;
        }
    }
    if (best < free_.size()) {
        void* p = free_[best];
        free_.erase(free_.begin() + long(best));
        return p;
    }
    char* block = static_cast<char*>(std::malloc(kBlockPrefix + size_t(N)));
    if (!block) throw EACMAudioOutError(SCannotAllocGlobal);
    // pool_ keeps the start of the block for free(), while callers and free_ use the address
    // behind the prefix.
    pool_.push_back(block);
    std::memcpy(block, &N, 4);
    return block + kBlockPrefix;
}

void TdeAudioIO::ReleaseBuffer(void* P)
{
    // Returns the block for reuse only; the memory itself is freed by FreeBuffers.
    if (P) free_.push_back(P);
}

void TdeAudioIO::FreeBuffers()
{
    // free_ points into the blocks of pool_, so both lists are emptied together, and pointers from
    // GetBuffer are invalid afterwards.
    free_.clear();
    for (char* b : pool_) std::free(b);
    pool_.clear();
}

// ---------------------------------------------------------------- input

TdeAbstractAudioIn::TdeAbstractAudioIn(TComponent* AOwner) : TdeAudioIO(AOwner)
{
    subject_ = new TdeAudioSubject(this, &Format());
    // Passes errors of single observers on to the component's own event, which can decide through
    // the flag whether they are raised.
    subject_->OnObserverError = [this](IdeAudioSubject* s, IdeAudioObserver* o, const Exception& e, bool& raise) {
        DoObserverError(s, o, e, raise);
    };
}

void TdeAbstractAudioIn::DoObserverError(IdeAudioSubject* Sender, IdeAudioObserver* Observer, const Exception& E,
                                         bool& RaiseException)
{
    if (OnObserverError) OnObserverError(Sender, Observer, E, RaiseException);
}

TdeCustomAudioIn::TdeCustomAudioIn(TComponent* AOwner) : TdeAbstractAudioIn(AOwner) {}

TdeCustomAudioIn::~TdeCustomAudioIn() { ShutDown(); }

void TdeCustomAudioIn::SetBufferSize(uint32_t Value)
{
    // The size is fixed while recording, since the queued buffers were allocated with it and
    // Requeue reports it to the device again.
    CheckInactive();
    bufferSize_ = Value;
}

void TdeCustomAudioIn::SetDeviceID(uint8_t Value)
{
    CheckInactive();
    deviceId_ = Value;
}

void TdeCustomAudioIn::SetBufferCount(uint8_t Value)
{
    // With a single buffer the device would have nothing to fill while that one is being handled.
    if (Value < 2) throw EACMAudioIOError(SInvalidInputBufferSize);
    TdeAudioIO::SetBufferCount(Value);
}

void TdeCustomAudioIn::DoOpen()
{
    WAVEFORMATEX* f = Format().WaveFormat();
    // Formats that give no bits per sample, as compressed ones may, skip the frame checks.
    if (f->wBitsPerSample != 0) {
        const uint32_t frame = uint32_t(f->wBitsPerSample / 8) * f->nChannels;
        // Rounds down to whole frames: 16 bits and 2 channels make a frame of 4 bytes, so 1023
        // becomes 1020. A size of 3 becomes 0 and is refused below.
        if (AutoAdjustBufferSize && frame > 1 && bufferSize_ % frame != 0) bufferSize_ -= bufferSize_ % frame;
        // A buffer must hold whole frames, or the device splits a sample.
        if ((uint64_t(bufferSize_) * 8) % f->wBitsPerSample != 0 || (frame > 1 && bufferSize_ % frame != 0))
            throw EACMAudioInError(SInvalidInputBufferSize);
    }
    if (bufferSize_ == 0) throw EACMAudioInError(SInvalidInputBufferSize);
    // The sign extension turns 255 into -1, the wave mapper's ID, while 0 to 127 stay as they are.
    UINT device = UINT(int(int8_t(deviceId_)));
    DWORD flags = CALLBACK_WINDOW;
    // For a non-PCM format the mapper is asked through the WAVE_MAPPED flag together with device 0
    // instead.
    if (deviceId_ == 255 && f->wFormatTag != WAVE_FORMAT_PCM) {
        device = 0;
        flags |= WAVE_MAPPED;
    }
    HWAVEIN h = 0;
    RaiseMMError<EACMAudioInError>(waveInOpen(&h, device, f, WindowHandle(), 0, flags), SOpenInput);
    // Stored before the buffers are added, because AddInputBuffer and the cleanup below use it.
    handle_ = h;
    try {
        for (unsigned i = 0; i < BufferCount(); ++i) AddInputBuffer();
        RaiseMMError<EACMAudioInError>(waveInStart(handle_), SOpenInput);
    } catch (...) {
        // The component stays inactive: give the device back with its buffers.
        waveInReset(handle_);
        for (WAVEHDR* hdr : headers_) waveInUnprepareHeader(handle_, hdr, sizeof(WAVEHDR));
        headers_.clear();
        waveInClose(handle_);
        handle_ = 0;
        throw;
    }
}

void TdeCustomAudioIn::AddInputBuffer()
{
    auto* h = new (GetBuffer(sizeof(WAVEHDR))) WAVEHDR();
    // Listed before the calls that can fail, so DoOpen's cleanup finds this header too.
    headers_.push_back(h);
    h->lpData = static_cast<char*>(GetBuffer(bufferSize_));
    h->dwBufferLength = bufferSize_;
    RaiseMMError<EACMAudioInError>(waveInPrepareHeader(handle_, h, sizeof(WAVEHDR)), SPrepareInput);
    RaiseMMError<EACMAudioInError>(waveInAddBuffer(handle_, h, sizeof(WAVEHDR)), SAddInput);
}

LRESULT TdeCustomAudioIn::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == MM_WIM_DATA) {
        // Buffers of an earlier open (returned by its reset) name a handle
        // that is gone; their memory may already be reused.
        if (handle_ != 0 && WParam == WPARAM(handle_)) InputBufferDone(reinterpret_cast<WAVEHDR*>(LParam));
        return 1;
    }
    if (Msg == MM_WIM_OPEN || Msg == MM_WIM_CLOSE) return 1;
    return TdeAbstractAudioIn::WndProc(Msg, WParam, LParam);
}

void TdeCustomAudioIn::InputBufferDone(WAVEHDR* H)
{
    if (!Active()) {
        ReleaseInputHeader(H);
        return;
    }
    // The handlers may close the component, which releases H and its memory. Active() is therefore
    // asked again before H is used, and a handler's exception waits until the header is
    // unprepared.
    std::exception_ptr error;
    try {
        DoAudioRecorded(H->lpData, int32_t(H->dwBytesRecorded));
    } catch (...) {
        error = std::current_exception();
    }
    if (Active()) RaiseMMError<EACMAudioInError>(waveInUnprepareHeader(handle_, H, sizeof(WAVEHDR)), SUnprepareInput);
    if (error) std::rethrow_exception(error);
    if (Active()) Requeue(H);
}

void TdeCustomAudioIn::Requeue(WAVEHDR* H)
{
    // The header must be unprepared at this point. The device's flags and byte count of the last
    // round are wiped before it is prepared anew; lpData keeps its block.
    H->dwBufferLength = bufferSize_;
    H->dwBytesRecorded = 0;
    H->dwUser = 0;
    H->dwFlags = 0;
    H->dwLoops = 0;
    RaiseMMError<EACMAudioInError>(waveInPrepareHeader(handle_, H, sizeof(WAVEHDR)), SPrepareInput);
    RaiseMMError<EACMAudioInError>(waveInAddBuffer(handle_, H, sizeof(WAVEHDR)), SAddInput);
}

void TdeCustomAudioIn::DoAudioRecorded(void* Data, int32_t Size)
{
    // Observers come before the event; if one of their errors is raised, the event is not called
    // for this block.
    subject_->Notify(AudioSubject(), Data, Size);
    if (OnAudioRecorded) OnAudioRecorded(this, Data, Size);
}

void TdeCustomAudioIn::ReleaseInputHeader(WAVEHDR* H)
{
    // A header that was already released is ignored. Only addresses are compared, so H is not read
    // before it is known to be listed.
    if (!Contains(headers_, H)) return;
    RaiseMMError<EACMAudioInError>(waveInUnprepareHeader(handle_, H, sizeof(WAVEHDR)), SUnprepareInput);
    ReleaseBuffer(H->lpData);
    ReleaseBuffer(H);
    Unlist(headers_, H);
}

void TdeCustomAudioIn::DoClose()
{
    // Ends recording and returns the queued buffers, which unpreparing requires.
    RaiseMMError<EACMAudioInError>(waveInReset(handle_), SCloseInput);
    // Walks a copy, because ReleaseInputHeader removes entries from headers_.
    const std::vector<WAVEHDR*> inUse = headers_;
    for (size_t i = inUse.size(); i-- > 0;) ReleaseInputHeader(inUse[i]);
    headers_.clear();
    RaiseMMError<EACMAudioInError>(waveInClose(handle_), SCloseInput);
    // From now on the done messages the reset left in the queue no longer match and are ignored.
    handle_ = 0;
}

// ---------------------------------------------------------------- output

TdeAbstractAudioOut::TdeAbstractAudioOut(TComponent* AOwner) : TdeAudioIO(AOwner)
{
    // For output the count is the number of blocks held back before the first write; 0 starts with
    // the first block.
    SetBufferCount(0);
    observer_ = new TdeAudioObserver(this, [this](IdeAudioSubject* s, void* d, int32_t n) { DataArrived(s, d, n); });
    subject_ = new TdeAudioSubject(this, &Format());
    subject_->OnObserverError = [this](IdeAudioSubject* s, IdeAudioObserver* o, const Exception& e, bool& raise) {
        DoObserverError(s, o, e, raise);
    };
}

void TdeAbstractAudioOut::DataArrived(IdeAudioSubject*, void* Data, int32_t Size)
{
    // Blocks that arrive while closed are dropped quietly, whereas a direct Play would throw.
    if (Active()) Play(Data, Size);
}

void TdeAbstractAudioOut::DoObserverError(IdeAudioSubject* Sender, IdeAudioObserver* Observer, const Exception& E,
                                          bool& RaiseException)
{
    if (OnObserverError) OnObserverError(Sender, Observer, E, RaiseException);
}

TdeCustomAudioOut::TdeCustomAudioOut(TComponent* AOwner) : TdeAbstractAudioOut(AOwner) {}

TdeCustomAudioOut::~TdeCustomAudioOut() { ShutDown(); }

void TdeCustomAudioOut::SetDeviceID(uint8_t Value)
{
    CheckInactive();
    deviceId_ = Value;
}

void TdeCustomAudioOut::SetMaximumBuffers(uint32_t Value)
{
    CheckInactive();
    maximumBuffers_ = Value;
}

void TdeCustomAudioOut::DoOpen()
{
    queued_ = 0;
    handle_ = 0;
    // Counted anew for each opening, so every run begins by holding back its first blocks.
    toHoldBack_ = BufferCount();
    WAVEFORMATEX* f = Format().WaveFormat();
    UINT device = UINT(int(int8_t(deviceId_)));
    DWORD flags = CALLBACK_WINDOW;
    if (deviceId_ == 255 && f->wFormatTag != WAVE_FORMAT_PCM) {
        device = 0;
        flags |= WAVE_MAPPED;
    }
    HWAVEOUT h = 0;
    RaiseMMError<EACMAudioOutError>(waveOutOpen(&h, device, f, WindowHandle(), 0, flags), SOpenOutput);
    handle_ = h;
    paused_ = false;
}

WAVEHDR* TdeCustomAudioOut::NewOutputHeader()
{
    auto* h = new (GetBuffer(sizeof(WAVEHDR))) WAVEHDR();
    headers_.push_back(h);
    return h;
}

void TdeCustomAudioOut::Play(void* Data, int32_t Size)
{
    CheckActive();
    if (Size <= 0) return;
    // At the limit the block is dropped without an error; a maximum of 0 means no limit. Held
    // blocks do not count as queued.
    if (toHoldBack_ == 0 && maximumBuffers_ != 0 && queued_ >= maximumBuffers_) return;
    WAVEHDR* h = NewOutputHeader();
    h->lpData = static_cast<char*>(GetBuffer(uint32_t(Size)));
    // The device reads the data after this call has returned, when the caller may have reused its
    // buffer.
    std::memcpy(h->lpData, Data, size_t(Size));
    h->dwBufferLength = DWORD(Size);
    h->dwLoops = 1;
    RaiseMMError<EACMAudioOutError>(waveOutPrepareHeader(handle_, h, sizeof(WAVEHDR)), SPrepareOutput);
    // With a buffer count of 2 the first two calls only store their blocks, and the third writes
    // both and then its own, in order. This gives the device a reserve against gaps.
    if (toHoldBack_ > 0) {
        held_.push_back(h);
        --toHoldBack_;
        return;
    }
    const std::vector<WAVEHDR*> held = std::move(held_);
    held_.clear();
    for (WAVEHDR* x : held) WriteBuffer(x);
    WriteBuffer(h);
}

void TdeCustomAudioOut::WriteBuffer(WAVEHDR* H)
{
    RaiseMMError<EACMAudioOutError>(waveOutWrite(handle_, H, sizeof(WAVEHDR)), SPlayBuffer);
    // Counts blocks the device has accepted; a failed write leaves the count as it was.
    ++queued_;
}

LRESULT TdeCustomAudioOut::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == MM_WOM_DONE) {
        if (handle_ != 0 && WParam == WPARAM(handle_)) {
            // Counted down first so a failing played-handler cannot stall the queue limit.
            if (queued_ > 0) --queued_;
            OutputBufferDone(reinterpret_cast<WAVEHDR*>(LParam));
        }
        return 1;
    }
    if (Msg == MM_WOM_OPEN || Msg == MM_WOM_CLOSE) return 1;
    return TdeAbstractAudioOut::WndProc(Msg, WParam, LParam);
}

void TdeCustomAudioOut::OutputBufferDone(WAVEHDR* H)
{
    try {
        if (Active()) DoAudioPlayed(H->lpData, int32_t(H->dwBufferLength));
    } catch (...) {
        // The header is released on this path as well, so a throwing handler does not keep its
        // memory in use.
        ReleaseOutputHeader(H);
        throw;
    }
    ReleaseOutputHeader(H);
}

void TdeCustomAudioOut::DoAudioPlayed(void* Data, int32_t Size)
{
    subject_->Notify(AudioSubject(), Data, Size);
    if (OnAudioPlayed) OnAudioPlayed(this, Data, Size);
}

void TdeCustomAudioOut::ReleaseOutputHeader(WAVEHDR* H)
{
    // A played-handler may have closed the component, which already released H; it is then in
    // neither list and must not be touched.
    if (!Contains(headers_, H) && !Contains(held_, H)) return;
    RaiseMMError<EACMAudioOutError>(waveOutUnprepareHeader(handle_, H, sizeof(WAVEHDR)), SUnprepareOutput);
    // Held headers stand in both lists, so both are cleared before the memory goes back to the
    // pool.
    Unlist(headers_, H);
    Unlist(held_, H);
    ReleaseBuffer(H->lpData);
    ReleaseBuffer(H);
}

void TdeCustomAudioOut::SetPaused(bool Value)
{
    if (!Active()) return;
    if (Value)
        RaiseMMError<EACMAudioOutError>(waveOutPause(handle_), SPauseOutput);
    else
        RaiseMMError<EACMAudioOutError>(waveOutRestart(handle_), SRestartOutput);
    // Changed only after the device has obeyed. Opening and closing set it back to false.
    paused_ = Value;
}

void TdeCustomAudioOut::DoClose()
{
    RaiseMMError<EACMAudioOutError>(waveOutReset(handle_), SCloseOutput);
    // Held blocks were prepared but never written, so the reset does not concern them. Releasing
    // them first also takes them out of headers_, and the second copy holds just the rest.
    const std::vector<WAVEHDR*> held = held_;
    for (size_t i = held.size(); i-- > 0;) ReleaseOutputHeader(held[i]);
    const std::vector<WAVEHDR*> inUse = headers_;
    for (size_t i = inUse.size(); i-- > 0;) ReleaseOutputHeader(inUse[i]);
    RaiseMMError<EACMAudioOutError>(waveOutClose(handle_), SCloseOutput);
    handle_ = 0;
    paused_ = false;
}
