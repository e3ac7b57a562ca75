#pragma once
// The wave format object, the audio subject and observer that link the
// recording and playing components, the error classes with the platform's
// codes turned into messages, and the registry of installed codecs.

#include "platform/components/Component.h"
#include "platform/components/Streams.h"
#include "platform/components/SysUtils.h"
#include "platform/win/Multimedia.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EACMError : public Exception { using Exception::Exception; };
class EACMCodecError : public EACMError { using EACMError::EACMError; };
class EACMAudioIOError : public EACMError { using EACMError::EACMError; };
class EACMAudioInError : public EACMAudioIOError { using EACMAudioIOError::EACMAudioIOError; };
class EACMAudioOutError : public EACMAudioIOError { using EACMAudioIOError::EACMAudioIOError; };

// The message for a platform code: the prefix (with a line break after it
// when not empty) and the code's text.
std::string MMErrorMessage(win::MMRESULT Code, const std::string& Prefix);

// Raises E with the code's message; nothing for 0.
template <class E>
void RaiseMMError(win::MMRESULT Code, const std::string& Prefix)
{
    if (Code != win::MMSYSERR_NOERROR) throw E(MMErrorMessage(Code, Prefix));
}

// A 512-byte buffer that starts with a WAVEFORMATEX; assigning copies all
// of it, equality compares all of it.
class TdeWaveFormat : public TPersistent {
public:
    static constexpr size_t BufferSize = 512;
    static constexpr size_t MaxExtraSize = BufferSize - sizeof(win::WAVEFORMATEX);

    TdeWaveFormat() { SetDefaults(); }
    TdeWaveFormat(const TdeWaveFormat&) = delete;
    TdeWaveFormat& operator=(const TdeWaveFormat&) = delete;

    win::WAVEFORMATEX* WaveFormat() { return reinterpret_cast<win::WAVEFORMATEX*>(buffer_.data()); }
    const win::WAVEFORMATEX* WaveFormat() const { return reinterpret_cast<const win::WAVEFORMATEX*>(buffer_.data()); }

    win::WORD FormatTag() const { return WaveFormat()->wFormatTag; }
    void SetFormatTag(win::WORD v) { WaveFormat()->wFormatTag = v; }
    win::WORD Channels() const { return WaveFormat()->nChannels; }
    void SetChannels(win::WORD v) { WaveFormat()->nChannels = v; }
    win::DWORD SamplesPerSec() const { return WaveFormat()->nSamplesPerSec; }
    void SetSamplesPerSec(win::DWORD v) { WaveFormat()->nSamplesPerSec = v; }
    win::DWORD AvgBytesPerSec() const { return WaveFormat()->nAvgBytesPerSec; }
    void SetAvgBytesPerSec(win::DWORD v) { WaveFormat()->nAvgBytesPerSec = v; }
    win::WORD BlockAlign() const { return WaveFormat()->nBlockAlign; }
    void SetBlockAlign(win::WORD v) { WaveFormat()->nBlockAlign = v; }
    win::WORD BitsPerSample() const { return WaveFormat()->wBitsPerSample; }
    void SetBitsPerSample(win::WORD v) { WaveFormat()->wBitsPerSample = v; }
    win::WORD ExtraSize() const { return WaveFormat()->cbSize; }
    // EACMError above MaxExtraSize.
    void SetExtraSize(win::WORD v);

    virtual bool IsEqual(const TdeWaveFormat& Other) const { return buffer_ == Other.buffer_; }
    // PCM, 2 channels, 11025 Hz, 8 bits; the rest of the buffer zero.
    virtual void SetDefaults();
    virtual void AssignTo(TdeWaveFormat& Dest) const { Dest.buffer_ = buffer_; }
    void Assign(const TdeWaveFormat& Source) { Source.AssignTo(*this); }

    // The form's FormatBuffer property: exactly the 512 bytes.
    void WriteFormatBuffer(TStream& Stream) const { Stream.WriteBuffer(buffer_.data(), BufferSize); }
    void ReadFormatBuffer(TStream& Stream) { Stream.ReadBuffer(buffer_.data(), BufferSize); }

    const uint8_t* Data() const { return buffer_.data(); }

private:
    alignas(4) std::array<uint8_t, BufferSize> buffer_{};
};

class IdeAudioObserver;
class IdeAudioSubject;

// Lifetime follows component ownership: neither interface counts references.
class IdeAudioSubject {
public:
    virtual void Attach(IdeAudioObserver* Observer) = 0;
    virtual void Detach(IdeAudioObserver* Observer) = 0;
    virtual TdeWaveFormat* GetFormat() = 0;

protected:
    ~IdeAudioSubject() = default;
};

class IdeAudioObserver {
public:
    virtual void DataArrived(IdeAudioSubject* Sender, void* Data, int32_t Size) = 0;

protected:
    ~IdeAudioObserver() = default;
};

using TBufferEvent = std::function<void(TObject* Sender, void* AudioData, int32_t AudioDataSize)>;
using TObserverErrorEvent =
    std::function<void(IdeAudioSubject* Sender, IdeAudioObserver* Observer, const Exception& E, bool& RaiseException)>;

// A component whose audio subject is an inner object offers it here.
class IdeAudioSubjectProvider {
public:
    virtual IdeAudioSubject* AudioSubject() = 0;

protected:
    ~IdeAudioSubjectProvider() = default;
};
class IdeAudioObserverProvider {
public:
    virtual IdeAudioObserver* AudioObserver() = 0;

protected:
    ~IdeAudioObserverProvider() = default;
};

// The interface lookup: the component itself, then what it offers.
IdeAudioSubject* SupportsAudioSubject(TComponent* Component);
IdeAudioObserver* SupportsAudioObserver(TComponent* Component);

class TdeAudioSubject : public TComponent, public IdeAudioSubject {
public:
    // AOwner: the audio component it belongs to; AFormat: that component's format.
    TdeAudioSubject(TComponent* AOwner, TdeWaveFormat* AFormat);
    const char* ClassName() const override { return "TdeAudioSubject"; }

    void Attach(IdeAudioObserver* Observer) override;
    void Detach(IdeAudioObserver* Observer) override;
    TdeWaveFormat* GetFormat() override { return format_; }

    // Hands the data to every observer in order. An observer that detaches
    // itself during its call does not make the walk skip its successor.
    void Notify(IdeAudioSubject* Sender, void* Data, int32_t Size);
    int ObserverCount() const { return int(observers_.size()); }

    TObserverErrorEvent OnObserverError;
    bool DefaultRaiseException = true;

private:
    TdeWaveFormat* format_;
    std::vector<IdeAudioObserver*> observers_;
};

using TDataArrivedMethod = std::function<void(IdeAudioSubject* Sender, void* Data, int32_t Size)>;

class TdeAudioObserver : public TComponent, public IdeAudioObserver {
public:
    TdeAudioObserver(TComponent* AOwner, TDataArrivedMethod ACallback);
    ~TdeAudioObserver() override;
    const char* ClassName() const override { return "TdeAudioObserver"; }

    void DataArrived(IdeAudioSubject* Sender, void* Data, int32_t Size) override;
    TComponent* Subject() const { return subject_; }
    // EACMError for the owner itself or a component that is no audio subject.
    void SetSubject(TComponent* AComponent);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* subject_ = nullptr;
    TDataArrivedMethod callback_;
};

// ---- Codec registry ----

enum class TdeCodecSupport { Codec, Converter, Filter, Hardware, Async, Local, Disabled };

class TdeCodec : public TObject {
public:
    explicit TdeCodec(uintptr_t DriverID);
    ~TdeCodec() override;
    TdeCodec(const TdeCodec&) = delete;
    TdeCodec& operator=(const TdeCodec&) = delete;

    uintptr_t DriverID() const { return driverId_; }
    win::DWORD Priority() const { return priority_; }
    const std::vector<TdeCodecSupport>& Support() const { return support_; }
    bool Supports(TdeCodecSupport s) const;
    const std::string& ShortName() const { return shortName_; }
    const std::string& LongName() const { return longName_; }
    const std::string& Copyright() const { return copyright_; }
    const std::string& Licensing() const { return licensing_; }
    const std::string& Features() const { return features_; }
    // The formats the driver reports, by name, each a WAVEFORMATEX with its extra bytes.
    int FormatCount() const { return int(formatNames_.size()); }
    const std::string& FormatName(int i) const { return formatNames_.at(size_t(i)); }
    const win::WAVEFORMATEX* Format(int i) const
    {
        return reinterpret_cast<const win::WAVEFORMATEX*>(formats_.at(size_t(i)).data());
    }

private:
    friend struct CodecEnum;
    uintptr_t driverId_;
    win::DWORD priority_ = 0;
    std::vector<TdeCodecSupport> support_;
    std::string shortName_, longName_, copyright_, licensing_, features_;
    std::vector<std::string> formatNames_;
    std::vector<std::vector<uint8_t>> formats_;
};

int CodecCount();
// nullptr outside the list.
TdeCodec* Codecs(int Index);
void ClearCodecs();
void BuildCodecList();
