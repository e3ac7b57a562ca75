/*
 * Turns the multimedia API's error codes into texts, links audio sources to their listeners and
 * keeps the list of installed ACM codecs. A TdeAudioObserver attaches itself to the subject found
 * on a component, and the subject's Notify then passes audio blocks to it on the caller's stack.
 * The codec list is one shared registry, filled on first use: the driver enumeration creates a
 * TdeCodec per driver, which reads its details and formats and then registers itself. The registry
 * owns the codecs, so pointers from Codecs() die with ClearCodecs or BuildCodecList.
 */
#include "Client/ClientUI/av/deACM.h"

#include "Client/ClientUI/av/deAudioConsts.h"
#include "platform/win/Acm.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace win;
using namespace deAudioConsts;

// ---------------------------------------------------------------- errors

std::string MMErrorMessage(MMRESULT Code, const std::string& Prefix)
{
    // The line break is added only to a non-empty prefix. "Error opening driver." with
    // MMSYSERR_NOMEM gives that sentence, a CR LF and "The system is unable to allocate
    // resources."; an empty prefix gives the second sentence alone.
    const std::string p = Prefix.empty() ? Prefix : Prefix + "\r\n";
    const char* text = nullptr;
    switch (Code) {
    case MMSYSERR_BADDEVICEID: text = SBadDeviceID; break;
    case MMSYSERR_NOTENABLED: text = SNotEnabled; break;
    case MMSYSERR_ALLOCATED: text = SAllocated; break;
    case MMSYSERR_INVALHANDLE: text = SInvalidHandle; break;
    case MMSYSERR_NODRIVER: text = SNoDriver; break;
    case MMSYSERR_NOMEM: text = SNoMem; break;
    case MMSYSERR_NOTSUPPORTED: text = SNotSupported; break;
    case MMSYSERR_INVALFLAG: text = SInvalidFlag; break;
    case MMSYSERR_INVALPARAM: text = SInvalidParam; break;
    case MMSYSERR_HANDLEBUSY: text = SHandleBusy; break;
    case WAVERR_BADFORMAT: text = SBadFormat; break;
    case WAVERR_STILLPLAYING: text = SStillPlaying; break;
    case WAVERR_UNPREPARED: text = SUnprepared; break;
    case WAVERR_SYNC: text = SSync; break;
    case ACMERR_NOTPOSSIBLE: text = SNotPossible; break;
    case ACMERR_BUSY: text = SBusy; break;
    case ACMERR_UNPREPARED: text = SUnprepared; break;
    default: return Format(SUnexpected, p, int(Code));
    }
    return Format(text, p);
}

// ---------------------------------------------------------------- format

void TdeWaveFormat::SetExtraSize(WORD v)
{
    // cbSize counts the bytes after the WAVEFORMATEX, so a larger value would describe data beyond
    // the 512-byte buffer. The old size stays when this throws.
    if (v > MaxExtraSize) throw EACMError(SFormatBufferTooSmall);
    WaveFormat()->cbSize = v;
}

void TdeWaveFormat::SetDefaults()
{
    // IsEqual compares the whole buffer, so leftovers behind the header would make two default
    // formats differ.
    buffer_.fill(0);
    SetFormatTag(WAVE_FORMAT_PCM);
    SetChannels(2);
    SetSamplesPerSec(11025);
    // The derived fields must agree with the others: 2 channels of 8 bits make a block of 2 bytes,
    // and 11025 blocks a second make 22050 bytes.
    SetAvgBytesPerSec(22050);
    SetBlockAlign(2);
    SetBitsPerSample(8);
    SetExtraSize(0);
}

// ---------------------------------------------------------------- lookup

IdeAudioSubject* SupportsAudioSubject(TComponent* Component)
{
    // The component's own interface wins over one it provides. Null comes back for a null
    // component as well as for one with neither interface.
    if (!Component) return nullptr;
    if (auto* s = dynamic_cast<IdeAudioSubject*>(Component)) return s;
    if (auto* p = dynamic_cast<IdeAudioSubjectProvider*>(Component)) return p->AudioSubject();
    return nullptr;
}

IdeAudioObserver* SupportsAudioObserver(TComponent* Component)
{
    if (!Component) return nullptr;
    if (auto* o = dynamic_cast<IdeAudioObserver*>(Component)) return o;
    if (auto* p = dynamic_cast<IdeAudioObserverProvider*>(Component)) return p->AudioObserver();
    return nullptr;
}

// ---------------------------------------------------------------- subject

TdeAudioSubject::TdeAudioSubject(TComponent* AOwner, TdeWaveFormat* AFormat) : TComponent(AOwner), format_(AFormat) {}

void TdeAudioSubject::Attach(IdeAudioObserver* Observer)
{
    // A second Attach of the same observer is ignored, so it gets a block once and a single Detach
    // removes it.
    if (Observer && std::find(observers_.begin(), observers_.end(), Observer) == observers_.end())
        observers_.push_back(Observer);
}

void TdeAudioSubject::Detach(IdeAudioObserver* Observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), Observer), observers_.end());
}

void TdeAudioSubject::Notify(IdeAudioSubject* Sender, void* Data, int32_t Size)
{
    // The size is read again on each round because observers may attach or detach while being
    // called. With A, B, C in the list and A leaving at i = 0, B moves to 0 and is called next;
    // one attached during the walk is still reached by it.
    size_t i = 0;
    while (i < observers_.size()) {
        IdeAudioObserver* o = observers_[i];
        try {
            o->DataArrived(Sender, Data, Size);
        } catch (const Exception& e) {
            // The handler may change this flag. When it ends up false the walk goes on with the
            // next observer; when true the remaining observers miss this block.
            bool raise = DefaultRaiseException;
            if (OnObserverError) OnObserverError(this, o, e, raise);
            if (raise) throw;
        }
        // An observer that left during its call leaves its successor at i.
        if (i < observers_.size() && observers_[i] == o) ++i;
    }
}

// ---------------------------------------------------------------- observer

TdeAudioObserver::TdeAudioObserver(TComponent* AOwner, TDataArrivedMethod ACallback)
    : TComponent(AOwner), callback_(std::move(ACallback))
{
}

TdeAudioObserver::~TdeAudioObserver()
{
    // An exception leaving a destructor would end the program, so a failing detach is swallowed.
    try {
        SetSubject(nullptr);
    } catch (...) {
    }
}

void TdeAudioObserver::DataArrived(IdeAudioSubject* Sender, void* Data, int32_t Size)
{
    if (callback_) callback_(Sender, Data, Size);
}

void TdeAudioObserver::SetSubject(TComponent* AComponent)
{
    // Both checks come before the old link is touched, so a refused component leaves the present
    // subject attached.
    if (AComponent && AComponent == Owner()) throw EACMError(SCannotObserveSelf);
    if (AComponent && !SupportsAudioSubject(AComponent)) throw EACMError(SNotAudioSubject);
    if (subject_) {
        // The lookup is repeated here because only the component is stored. If it yields no
        // subject, there is nothing to detach from and just the notification is withdrawn.
        if (IdeAudioSubject* old = SupportsAudioSubject(subject_)) old->Detach(this);
        RemoveFreeNotification(subject_);
    }
    subject_ = AComponent;
    if (subject_) {
        // Asks to be told when the subject goes away; Notification then clears subject_, which
        // would otherwise dangle.
        subject_->FreeNotification(this);
        SupportsAudioSubject(subject_)->Attach(this);
    }
}

void TdeAudioObserver::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == subject_) SetSubject(nullptr);
}

// ---------------------------------------------------------------- codecs

namespace {

struct Registry {
    std::vector<std::unique_ptr<TdeCodec>> codecs;
    bool built = false;
    // Set while the whole list is being destroyed, so that ~TdeCodec leaves the vector alone.
    bool clearing = false;
    ~Registry()
    {
        clearing = true;
        codecs.clear();
    }
};

Registry& TheRegistry()
{
    static Registry r;
    return r;
}

// Stops at the field's capacity, so a fixed array filled to the last byte without a terminator is
// not read past its end.
std::string FieldText(const char* field, size_t cap) { return std::string(field, strnlen(field, cap)); }

} // namespace

struct CodecEnum {
    static BOOL Driver(HACMDRIVERID id, uintptr_t, DWORD)
    {
        // A driver that cannot be queried throws from the constructor before it registers, so it
        // is left out of the list. TRUE keeps the enumeration going to the next driver.
        try {
            new TdeCodec(id); // joins the registry itself
        } catch (const EACMError&) {
        }
        return TRUE;
    }
    static BOOL FormatFound(HACMDRIVERID, ACMFORMATDETAILS* d, uintptr_t instance, DWORD)
    {
        auto* codec = reinterpret_cast<TdeCodec*>(instance);
        // Header plus extra bytes, limited to the buffer the enumeration was given. The copy is
        // needed because that one buffer serves all formats of the driver.
        const size_t size = std::min<size_t>(sizeof(WAVEFORMATEX) + d->pwfx->cbSize, d->cbwfx);
        std::vector<uint8_t> copy(d->cbwfx, 0);
        std::memcpy(copy.data(), d->pwfx, size);
        codec->formats_.push_back(std::move(copy));
        // Name and format are pushed in pairs; FormatName(i) and Format(i) rely on equal indexes.
        codec->formatNames_.push_back(FieldText(d->szFormat, sizeof d->szFormat));
        return TRUE;
    }
};

TdeCodec::TdeCodec(uintptr_t DriverID) : driverId_(DriverID)
{
    ACMDRIVERDETAILS details;
    details.cbStruct = sizeof details;
    RaiseMMError<EACMCodecError>(acmDriverDetails(DriverID, &details, 0), SDriverDetails);
    RaiseMMError<EACMCodecError>(acmMetrics(DriverID, ACM_METRIC_DRIVER_PRIORITY, &priority_), SDriverPriority);
    const std::pair<DWORD, TdeCodecSupport> flags[] = {
        {ACMDRIVERDETAILS_SUPPORTF_CODEC, TdeCodecSupport::Codec},
        {ACMDRIVERDETAILS_SUPPORTF_CONVERTER, TdeCodecSupport::Converter},
        {ACMDRIVERDETAILS_SUPPORTF_FILTER, TdeCodecSupport::Filter},
        {ACMDRIVERDETAILS_SUPPORTF_HARDWARE, TdeCodecSupport::Hardware},
        {ACMDRIVERDETAILS_SUPPORTF_ASYNC, TdeCodecSupport::Async},
        {ACMDRIVERDETAILS_SUPPORTF_LOCAL, TdeCodecSupport::Local},
        {ACMDRIVERDETAILS_SUPPORTF_DISABLED, TdeCodecSupport::Disabled},
    };
    for (auto [bit, s] : flags)
        if (details.fdwSupport & bit) support_.push_back(s);
    shortName_ = FieldText(details.szShortName, sizeof details.szShortName);
    longName_ = FieldText(details.szLongName, sizeof details.szLongName);
    copyright_ = FieldText(details.szCopyright, sizeof details.szCopyright);
    licensing_ = FieldText(details.szLicensing, sizeof details.szLicensing);
    features_ = FieldText(details.szFeatures, sizeof details.szFeatures);

    HACMDRIVER driver = 0;
    RaiseMMError<EACMCodecError>(acmDriverOpen(&driver, DriverID, 0), SOpenDriver);
    MMRESULT enumResult = MMSYSERR_NOERROR;
    DWORD maxSize = 0;
    MMRESULT r = acmMetrics(driver, ACM_METRIC_MAX_SIZE_FORMAT, &maxSize);
    if (r == MMSYSERR_NOERROR) {
        // Keeps the subtraction for cbSize below from wrapping when a driver reports less than a
        // bare header.
        maxSize = std::max<DWORD>(maxSize, sizeof(WAVEFORMATEX));
        std::vector<uint8_t> buffer(maxSize, 0);
        auto* wfx = reinterpret_cast<WAVEFORMATEX*>(buffer.data());
        wfx->cbSize = WORD(maxSize - sizeof(WAVEFORMATEX));
        ACMFORMATDETAILS fd;
        fd.cbStruct = sizeof fd;
        fd.pwfx = wfx;
        fd.cbwfx = maxSize;
        enumResult = acmFormatEnum(driver, &fd, &CodecEnum::FormatFound, uintptr_t(this), 0);
    }
    // The driver is closed also when the size or format query failed.
    const MMRESULT closed = acmDriverClose(driver, 0);
    // Raised only after the close, in order of occurrence: a failed size query hides a later close
    // error. Since registration comes last, a codec that throws here never enters the list.
    RaiseMMError<EACMCodecError>(r, SFormatSize);
    RaiseMMError<EACMCodecError>(enumResult, SEnumFormats);
    RaiseMMError<EACMCodecError>(closed, SCloseDriver);
    TheRegistry().codecs.emplace_back(this);
}

TdeCodec::~TdeCodec()
{
    auto& reg = TheRegistry();
    if (reg.clearing) return;
    for (size_t i = 0; i < reg.codecs.size(); ++i)
        if (reg.codecs[i].get() == this) {
            (void)reg.codecs[i].release();
            reg.codecs.erase(reg.codecs.begin() + long(i));
            break;
        }
}

bool TdeCodec::Supports(TdeCodecSupport s) const
{
    return std::find(support_.begin(), support_.end(), s) != support_.end();
}

void ClearCodecs()
{
    auto& reg = TheRegistry();
    // Without the flag each codec's destructor would search and erase in the vector that is just
    // being cleared.
    reg.clearing = true;
    reg.codecs.clear();
    reg.clearing = false;
    reg.built = false;
}

void BuildCodecList()
{
    ClearCodecs();
    // Set before the enumeration, so a count asked for meanwhile does not start another one. An
    // empty result also counts as built and is not retried until ClearCodecs.
    TheRegistry().built = true;
    acmDriverEnum(&CodecEnum::Driver, 0, 0);
}

int CodecCount()
{
    if (!TheRegistry().built) BuildCodecList();
    return int(TheRegistry().codecs.size());
}

TdeCodec* Codecs(int Index)
{
    if (!TheRegistry().built) BuildCodecList();
    auto& c = TheRegistry().codecs;
    return Index >= 0 && size_t(Index) < c.size() ? c[size_t(Index)].get() : nullptr;
}
