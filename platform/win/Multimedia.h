#pragma once
// The multimedia layer: the mixer and the wave-in / wave-out devices, with
// the record layouts, flags and result codes the system's code reads.
//
// Devices come from a back end chosen at run time (QUENLO_AUDIO names one:
// "null" or "alsa"; otherwise alsa when a sound card exists, else null).
// The null back end is always available: a virtual mixer (speakers with
// volume and mute, a microphone with boost, a recording line with a source
// mux) and wave devices that record silence or a test tone and play into
// nothing, both at the real rate on a worker thread.
//
// Completion is never a call from the audio thread: MM_WIM_DATA / MM_WOM_DONE
// and the mixer change messages are posted to the callback window, so they
// run on the UI thread. Every record, length and header field passed in is
// checked; bad input is refused with an MMRESULT code, never trusted.

#include "platform/win/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win {

using MMRESULT = UINT;
using HMIXER = HANDLE;
using HWAVEIN = HANDLE;
using HWAVEOUT = HANDLE;

// ---- Result codes ----
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMSYSERR_HANDLEBUSY = 12;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;
constexpr MMRESULT WAVERR_SYNC = 35;
constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

// ---- Messages (posted to callback windows) ----
constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT MM_MIXM_LINE_CHANGE = 0x3D0;    // wParam the mixer handle, lParam the line id
constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1; // wParam the mixer handle, lParam the control id

// ---- Open flags ----
constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_WINDOW = 0x10000;
constexpr DWORD CALLBACK_TYPEMASK = 0x70000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD WAVE_ALLOWSYNC = 0x0002;
constexpr DWORD WAVE_MAPPED = 0x0004;
constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;

// ---- Mixer ----
constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;
constexpr DWORD MIXER_OBJECTF_TYPEMASK = 0xF0000000;

constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0;
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 1;
constexpr DWORD MIXER_GETLINEINFOF_LINEID = 2;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 3;
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;
constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 1;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 2;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0;
constexpr DWORD MIXER_GETCONTROLDETAILSF_LISTTEXT = 1;
constexpr DWORD MIXER_GETCONTROLDETAILSF_QUERYMASK = 0xF;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_QUERYMASK = 0xF;

constexpr DWORD MIXERLINE_LINEF_ACTIVE = 0x00000001;
constexpr DWORD MIXERLINE_LINEF_DISCONNECTED = 0x00008000;
constexpr DWORD MIXERLINE_LINEF_SOURCE = 0x80000000;

constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_UNDEFINED = 0;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_DIGITAL = 1;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_LINE = 2;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_MONITOR = 3;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_HEADPHONES = 5;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_TELEPHONE = 6;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_VOICEIN = 8;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x1004;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE = 0x1006;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER = 0x1007;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A;

constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001;
constexpr DWORD MIXERCONTROL_CONTROLF_MULTIPLE = 0x00000002;
constexpr DWORD MIXERCONTROL_CONTROLF_DISABLED = 0x80000000;

constexpr DWORD MIXERCONTROL_CONTROLTYPE_CUSTOM = 0x00000000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BOOLEANMETER = 0x10010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SIGNEDMETER = 0x10020000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PEAKMETER = 0x10020001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER = 0x10030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BOOLEAN = 0x20010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_ONOFF = 0x20010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MONO = 0x20010003;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_LOUDNESS = 0x20010004;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_STEREOENH = 0x20010005;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BASS_BOOST = 0x20012277;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BUTTON = 0x21010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_DECIBELS = 0x30040000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SIGNED = 0x30020000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_UNSIGNED = 0x30030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PERCENT = 0x30050000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SLIDER = 0x40020000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_PAN = 0x40020001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_QSOUNDPAN = 0x40020002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_FADER = 0x50030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_BASS = 0x50030002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_TREBLE = 0x50030003;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_EQUALIZER = 0x50030004;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MICROTIME = 0x60030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MILLITIME = 0x61030000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_SINGLESELECT = 0x70010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT = 0x71010000;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MIXER = 0x71010001;
constexpr DWORD MIXERCONTROL_CT_CLASS_MASK = 0xF0000000;
constexpr DWORD MIXERCONTROL_CT_CLASS_LIST = 0x70000000;

constexpr size_t MAXPNAMELEN = 32;
constexpr size_t MIXER_SHORT_NAME_CHARS = 16;
constexpr size_t MIXER_LONG_NAME_CHARS = 64;

struct MIXERCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD fdwSupport = 0;
    DWORD cDestinations = 0;
};

struct MIXERLINE {
    DWORD cbStruct = 0;
    DWORD dwDestination = 0;
    DWORD dwSource = 0;
    DWORD dwLineID = 0;
    DWORD fdwLine = 0;
    uintptr_t dwUser = 0;
    DWORD dwComponentType = 0;
    DWORD cChannels = 0;
    DWORD cConnections = 0;
    DWORD cControls = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    struct {
        DWORD dwType = 0;
        DWORD dwDeviceID = 0;
        WORD wMid = 0;
        WORD wPid = 0;
        DWORD vDriverVersion = 0;
        char szPname[MAXPNAMELEN] = {};
    } Target;
};

struct MIXERCONTROL {
    DWORD cbStruct = 0;
    DWORD dwControlID = 0;
    DWORD dwControlType = 0;
    DWORD fdwControl = 0;
    DWORD cMultipleItems = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    union {
        struct {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds = {};
    union {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics = {};
};

struct MIXERLINECONTROLS {
    DWORD cbStruct = 0;
    DWORD dwLineID = 0;
    union {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls = 0;
    DWORD cbmxctrl = 0;
    MIXERCONTROL* pamxctrl = nullptr;
    MIXERLINECONTROLS() : dwControlID(0) {}
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct = 0;
    DWORD dwControlID = 0;
    DWORD cChannels = 0;
    union {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    DWORD cbDetails = 0;
    void* paDetails = nullptr;
    MIXERCONTROLDETAILS() : cMultipleItems(0) {}
};

struct MIXERCONTROLDETAILS_LISTTEXT {
    DWORD dwParam1 = 0;
    DWORD dwParam2 = 0;
    char szName[MIXER_LONG_NAME_CHARS] = {};
};

// A 32-bit value slot: booleans, signed and unsigned values share it.
using MIXERCONTROLDETAILS_UNSIGNED = DWORD;

// hmxobj: a device number (MIXER_OBJECTF_MIXER) or an open handle
// (MIXER_OBJECTF_HMIXER) as the flags say.
UINT mixerGetNumDevs();
MMRESULT mixerGetDevCaps(uintptr_t mixerId, MIXERCAPS* caps, UINT cbCaps);
MMRESULT mixerOpen(HMIXER* mixer, UINT mixerId, uintptr_t callback, uintptr_t instance, DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
MMRESULT mixerGetLineInfo(uintptr_t hmxobj, MIXERLINE* line, DWORD flags);
MMRESULT mixerGetLineControls(uintptr_t hmxobj, MIXERLINECONTROLS* controls, DWORD flags);
MMRESULT mixerGetControlDetails(uintptr_t hmxobj, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(uintptr_t hmxobj, MIXERCONTROLDETAILS* details, DWORD flags);

// ---- Wave ----
constexpr WORD WAVE_FORMAT_PCM = 1;

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    uintptr_t reserved = 0;
};

struct WAVEINCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
};

struct WAVEOUTCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
    DWORD dwSupport = 0;
};

// Device numbers run 0..count-1; WAVE_MAPPER picks device 0.
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(uintptr_t deviceId, WAVEINCAPS* caps, UINT cbCaps);
MMRESULT waveInOpen(HWAVEIN* wave, UINT deviceId, const WAVEFORMATEX* format, uintptr_t callback,
                    uintptr_t instance, DWORD flags);
MMRESULT waveInClose(HWAVEIN wave);
MMRESULT waveInPrepareHeader(HWAVEIN wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveInUnprepareHeader(HWAVEIN wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveInAddBuffer(HWAVEIN wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveInStart(HWAVEIN wave);
MMRESULT waveInStop(HWAVEIN wave);
MMRESULT waveInReset(HWAVEIN wave);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCaps(uintptr_t deviceId, WAVEOUTCAPS* caps, UINT cbCaps);
MMRESULT waveOutOpen(HWAVEOUT* wave, UINT deviceId, const WAVEFORMATEX* format, uintptr_t callback,
                     uintptr_t instance, DWORD flags);
MMRESULT waveOutClose(HWAVEOUT wave);
MMRESULT waveOutPrepareHeader(HWAVEOUT wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveOutUnprepareHeader(HWAVEOUT wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveOutWrite(HWAVEOUT wave, WAVEHDR* hdr, UINT cbHdr);
MMRESULT waveOutPause(HWAVEOUT wave);
MMRESULT waveOutRestart(HWAVEOUT wave);
MMRESULT waveOutReset(HWAVEOUT wave);

} // namespace win

// ---- Back ends and the virtual devices (for the program's set-up and tests) ----
namespace win::mm {

// A control that stands for one of the sound card's: the mixer reads it
// before every value read and writes every change through it. Values are
// the control's slots (channels × items) in the mixer's units.
class ControlLink {
public:
    virtual ~ControlLink() = default;
    virtual bool Read(std::vector<LONG>& values) = 0;
    virtual bool Write(const std::vector<LONG>& values) = 0;
};

// A control of the virtual mixer. values holds channels × items slots
// (items = 1 for a control that is not multiple; uniform controls have one channel).
struct SimControl {
    DWORD type = 0;
    DWORD flags = 0;
    std::string name;
    LONG minimum = 0;
    LONG maximum = 0;
    DWORD steps = 0;
    DWORD customSize = 0;              // custom controls: the bytes of one detail
    std::vector<std::string> items;    // list controls: item names
    std::vector<LONG> values;          // filled to the right size when installed
    std::shared_ptr<ControlLink> link; // set when the control is the card's
};

struct SimLine {
    DWORD componentType = 0;
    std::string name;
    DWORD channels = 2;
    std::vector<SimControl> controls;
    std::vector<SimLine> sources;      // destinations only
};

struct SimMixer {
    std::string name;
    std::vector<SimLine> destinations;
};

// The built-in model, named as a Chinese system names its lines: one mixer,
// "扬声器" (volume, mute; sources "波形" and "麦克风" with boost) and "录音"
// (a mux of its sources "麦克风", "立体声混音", "线路输入", in source order).
std::vector<SimMixer> DefaultMixers();
// Replaces the virtual mixers (tests build their own); open handles are closed.
void SetMixers(std::vector<SimMixer> mixers);
// The sound card's mixer in the same model, its controls linked to the
// card's (ALSA simple mixer: "Master"/"PCM" playback as the speakers,
// "Capture" and the capture sources as the recording line, "Mic Boost" as
// the boost). The ALSA control device is QUENLO_ALSA_MIXER when set, else
// the first card's; empty when there is none (QUENLO_AUDIO=null or
// QUENLO_ALSA_MIXER=none: none).
// The mixer calls use it when it is not empty, else DefaultMixers().
std::vector<SimMixer> SystemMixers();
// Forgets the mixers, so the next mixer call looks for the card again.
void ReloadMixers();

// Failure injection for the virtual mixer: the next calls of a kind fail
// with the code (0 clears).
struct MixerFaults {
    MMRESULT caps = 0;
    MMRESULT lineInfo = 0;
    MMRESULT lineControls = 0;
    MMRESULT listText = 0;
    MMRESULT value = 0;
};
void SetMixerFaults(const MixerFaults& faults);
// Platform calls made so far, by name ("mixerGetLineControls" ...), for tests.
int MixerCallCount(const std::string& name);

// A wave back end: its devices and a way to move audio. Streams are used
// from the device's worker thread only.
class WaveStream {
public:
    virtual ~WaveStream() = default;
    // Moves up to `bytes` (whole frames) in or out; blocks about as long as
    // the audio takes at the real rate. Returns the bytes moved, -1 on failure.
    virtual long Transfer(char* data, size_t bytes) = 0;
    // Drops what is buffered (reset, pause).
    virtual void Drop() {}
};

class WaveBackend {
public:
    virtual ~WaveBackend() = default;
    virtual const char* Name() const = 0;
    virtual std::vector<std::string> InputDevices() = 0;
    virtual std::vector<std::string> OutputDevices() = 0;
    // nullptr when the device cannot take the format.
    virtual std::unique_ptr<WaveStream> OpenInput(UINT device, const WAVEFORMATEX& format) = 0;
    virtual std::unique_ptr<WaveStream> OpenOutput(UINT device, const WAVEFORMATEX& format) = 0;
};

// A device of the current back end as a bare stream, for code that moves
// audio on a thread of its own (the AV control); nullptr when the device or
// format cannot be had.
std::unique_ptr<WaveStream> OpenWaveStream(bool input, UINT device, const WAVEFORMATEX& format);

using WaveBackendFactory = std::unique_ptr<WaveBackend> (*)();
// Back ends register by name; Available() tells whether it can run here.
void RegisterWaveBackend(const char* name, WaveBackendFactory factory, bool (*available)());
// Chooses a back end by name (false when unknown or unavailable). Devices
// open on the old one keep running on it.
bool SelectWaveBackend(const std::string& name);
std::string CurrentWaveBackend();

// The null back end's settings. Input records silence, or a sine of
// toneHz at a quarter of full scale. Manual mode starts no worker threads:
// devices move audio only when NullPump is called, as if `ms` passed.
struct NullAudioConfig {
    unsigned toneHz = 0;
    bool manual = false;
};
void SetNullAudio(const NullAudioConfig& config);
void NullPump(unsigned ms);

} // namespace win::mm
