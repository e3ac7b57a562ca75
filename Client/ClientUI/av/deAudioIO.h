#pragma once
// Non-visual components that record and play PCM audio through the wave
// devices. The devices report finished buffers to a hidden window each
// component owns, so every callback runs on the UI thread. Setting an
// output's AudioSource to an input plays every recorded buffer at once.
//
// Buffers and headers come from a per-component pool that returns memory
// to the system only at open, close and destruction.

#include "Client/ClientUI/av/deACM.h"
#include "platform/win/Window.h"

#include <cstdint>
#include <memory>
#include <vector>

class TdeAudioIO : public TComponent {
public:
    explicit TdeAudioIO(TComponent* AOwner);
    ~TdeAudioIO() override;
    const char* ClassName() const override { return "TdeAudioIO"; }

    bool Active() const { return active_; }
    void SetActive(bool Value);
    void Open();
    void Close();

    bool AutoOpen = true;
    uint8_t BufferCount() const { return bufferCount_; }
    virtual void SetBufferCount(uint8_t Value) { bufferCount_ = Value; }
    TdeWaveFormat& Format() { return *format_; }
    void SetFormat(const TdeWaveFormat& Value) { format_->Assign(Value); }

    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;

    // The pool: a block of exactly N bytes, the free block with the smallest
    // excess below N, or a new one.
    void* GetBuffer(uint32_t N);
    void ReleaseBuffer(void* P);
    void FreeBuffers();
    size_t PoolBlockCount() const { return pool_.size(); }

    win::HWND WindowHandle() const { return window_; }

    void Loaded() override;

protected:
    virtual void DoClose() = 0;
    virtual void DoOpen() = 0;
    virtual win::LRESULT WndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
    void CheckActive() const;
    void CheckInactive() const;
    // For the most-derived destructors: closes (swallowing errors), frees the
    // owned components while the object is whole, and drops the window.
    void ShutDown();

    std::vector<win::WAVEHDR*> headers_; // in use

private:
    static win::LRESULT Proc(win::HWND h, win::UINT msg, win::WPARAM wp, win::LPARAM lp);

    bool active_ = false;
    uint8_t bufferCount_ = 4;
    std::unique_ptr<TdeWaveFormat> format_;
    std::vector<char*> pool_;   // every block allocated
    std::vector<void*> free_;   // handed back
    win::HWND window_ = 0;
};

class TdeAbstractAudioIn : public TdeAudioIO, public IdeAudioSubjectProvider {
public:
    explicit TdeAbstractAudioIn(TComponent* AOwner);
    const char* ClassName() const override { return "TdeAbstractAudioIn"; }

    IdeAudioSubject* AudioSubject() override { return subject_; }
    TdeAudioSubject* Subject() const { return subject_; }

    bool AutoAdjustBufferSize = true;
    TObserverErrorEvent OnObserverError;

protected:
    virtual void DoObserverError(IdeAudioSubject* Sender, IdeAudioObserver* Observer, const Exception& E,
                                 bool& RaiseException);

    TdeAudioSubject* subject_;
};

class TdeCustomAudioIn : public TdeAbstractAudioIn {
public:
    explicit TdeCustomAudioIn(TComponent* AOwner);
    ~TdeCustomAudioIn() override;
    const char* ClassName() const override { return "TdeCustomAudioIn"; }

    uint32_t BufferSize() const { return bufferSize_; }
    void SetBufferSize(uint32_t Value);
    uint8_t DeviceID() const { return deviceId_; }
    void SetDeviceID(uint8_t Value);
    // Below 2 raises EACMAudioIOError.
    void SetBufferCount(uint8_t Value) override;
    win::HWAVEIN Handle() const { return handle_; }

    TBufferEvent OnAudioRecorded;

protected:
    void DoClose() override;
    void DoOpen() override;
    win::LRESULT WndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) override;
    virtual void DoAudioRecorded(void* Data, int32_t Size);
    void AddInputBuffer();
    void InputBufferDone(win::WAVEHDR* H);
    void ReleaseInputHeader(win::WAVEHDR* H);

private:
    void Requeue(win::WAVEHDR* H);
    uint32_t bufferSize_ = 22050;
    uint8_t deviceId_ = 255;
    win::HWAVEIN handle_ = 0;
};

class TdeAudioIn : public TdeCustomAudioIn {
public:
    using TdeCustomAudioIn::TdeCustomAudioIn;
    const char* ClassName() const override { return "TdeAudioIn"; }
};

class TdeAbstractAudioOut : public TdeAudioIO, public IdeAudioSubjectProvider, public IdeAudioObserverProvider {
public:
    explicit TdeAbstractAudioOut(TComponent* AOwner);
    const char* ClassName() const override { return "TdeAbstractAudioOut"; }

    IdeAudioSubject* AudioSubject() override { return subject_; }
    IdeAudioObserver* AudioObserver() override { return observer_; }
    TdeAudioSubject* Subject() const { return subject_; }
    TdeAudioObserver* Observer() const { return observer_; }

    TComponent* AudioSource() const { return observer_->Subject(); }
    void SetAudioSource(TComponent* Value) { observer_->SetSubject(Value); }

    virtual void DataArrived(IdeAudioSubject* Sender, void* Data, int32_t Size);
    virtual void Play(void* Data, int32_t Size) = 0;

    TObserverErrorEvent OnObserverError;

protected:
    virtual void DoObserverError(IdeAudioSubject* Sender, IdeAudioObserver* Observer, const Exception& E,
                                 bool& RaiseException);

    TdeAudioObserver* observer_;
    TdeAudioSubject* subject_;
};

class TdeCustomAudioOut : public TdeAbstractAudioOut {
public:
    explicit TdeCustomAudioOut(TComponent* AOwner);
    ~TdeCustomAudioOut() override;
    const char* ClassName() const override { return "TdeCustomAudioOut"; }

    uint8_t DeviceID() const { return deviceId_; }
    void SetDeviceID(uint8_t Value);
    uint32_t MaximumBuffers() const { return maximumBuffers_; }
    void SetMaximumBuffers(uint32_t Value);
    bool Paused() const { return paused_; }
    virtual void SetPaused(bool Value);
    win::HWAVEOUT Handle() const { return handle_; }
    // Buffers written to the device and not yet played.
    uint32_t QueuedCount() const { return queued_; }
    size_t HeldBackCount() const { return held_.size(); }

    void Play(void* Data, int32_t Size) override;

    TBufferEvent OnAudioPlayed;

protected:
    void DoClose() override;
    void DoOpen() override;
    win::LRESULT WndProc(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) override;
    virtual void DoAudioPlayed(void* Data, int32_t Size);
    win::WAVEHDR* NewOutputHeader();
    void WriteBuffer(win::WAVEHDR* H);
    void OutputBufferDone(win::WAVEHDR* H);
    void ReleaseOutputHeader(win::WAVEHDR* H);

private:
    uint8_t deviceId_ = 255;
    uint32_t maximumBuffers_ = 0;
    bool paused_ = false;
    std::vector<win::WAVEHDR*> held_;
    uint32_t toHoldBack_ = 0;
    uint32_t queued_ = 0;
    win::HWAVEOUT handle_ = 0;
};

class TdeAudioOut : public TdeCustomAudioOut {
public:
    using TdeCustomAudioOut::TdeCustomAudioOut;
    const char* ClassName() const override { return "TdeAudioOut"; }
};
