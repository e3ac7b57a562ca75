/*
 * Answers codec manager queries for a single built-in PCM driver, without touching any audio
 * device. Enumeration hands out the driver's fixed id, which the details call and the open call
 * accept; opening yields a handle that is kept in a shared, mutex-guarded set until it is closed.
 * Metrics and format enumeration check handles against that set. The format list is built afresh
 * for each enumeration and passed to the caller's callback one entry at a time through the
 * caller's own buffers.
 */
#include "platform/win/Acm.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace win {
namespace {

constexpr HACMDRIVERID kPcmId = 1;

struct AcmState {
    std::mutex lock;
    std::set<HACMDRIVER> open;
    // Starts well away from kPcmId, since acmMetrics takes a driver id or an open handle through
    // the same parameter.
    HACMDRIVER next = 0x4100;
};

AcmState& State()
{
    static AcmState s;
    return s;
}

std::vector<WAVEFORMATEX> PcmFormats()
{
    std::vector<WAVEFORMATEX> out;
    for (DWORD rate : {8000u, 11025u, 22050u, 44100u})
        for (WORD ch : {1, 2})
            for (WORD bits : {8, 16}) {
                WAVEFORMATEX f;
                f.wFormatTag = WAVE_FORMAT_PCM;
                f.nChannels = ch;
                f.nSamplesPerSec = rate;
                // 44100 Hz, stereo, 16 bits gives 2 * 16 / 8 = 4 bytes a block and 176400 bytes a
                // second.
                f.nBlockAlign = WORD(ch * bits / 8);
                f.nAvgBytesPerSec = rate * f.nBlockAlign;
                f.wBitsPerSample = bits;
                out.push_back(f);
            }
    return out;
}

} // namespace

MMRESULT acmDriverEnum(ACMDRIVERENUMCB callback, uintptr_t instance, DWORD flags)
{
    if (!callback) return MMSYSERR_INVALPARAM;
    // The two bits let through change nothing: the one driver is reported either way.
    if (flags & ~DWORD(0x80000000 | 0x40000000)) return MMSYSERR_INVALFLAG;
    callback(kPcmId, instance, ACMDRIVERDETAILS_SUPPORTF_CONVERTER);
    return MMSYSERR_NOERROR;
}

MMRESULT acmDriverDetails(HACMDRIVERID driverId, ACMDRIVERDETAILS* details, DWORD flags)
{
    if (!details || details->cbStruct < sizeof(ACMDRIVERDETAILS)) return MMSYSERR_INVALPARAM;
    if (flags) return MMSYSERR_INVALFLAG;
    if (driverId != kPcmId) return MMSYSERR_INVALHANDLE;
    // The caller's size may exceed this structure's, so it is saved across the reset and put back.
    const DWORD cb = details->cbStruct;
    *details = ACMDRIVERDETAILS();
    details->cbStruct = cb;
    details->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CONVERTER;
    details->cFormatTags = 1;
    std::strcpy(details->szShortName, "PCM");
    std::strcpy(details->szLongName, "PCM Converter");
    return MMSYSERR_NOERROR;
}

MMRESULT acmMetrics(HACMOBJ object, UINT metric, void* value)
{
    if (!value) return MMSYSERR_INVALPARAM;
    DWORD out = 0;
    switch (metric) {
    case ACM_METRIC_DRIVER_PRIORITY:
        // Priority belongs to the installed driver, so an open handle is refused here, while the
        // format size below accepts both.
        if (object != kPcmId) return MMSYSERR_INVALHANDLE;
        out = 1;
        break;
    case ACM_METRIC_MAX_SIZE_FORMAT: {
        std::lock_guard g(State().lock);
        if (object != kPcmId && !State().open.count(object)) return MMSYSERR_INVALHANDLE;
        out = sizeof(WAVEFORMATEX);
        break;
    }
    default:
        return MMSYSERR_NOTSUPPORTED;
    }
    std::memcpy(value, &out, sizeof out);
    return MMSYSERR_NOERROR;
}

MMRESULT acmDriverOpen(HACMDRIVER* driver, HACMDRIVERID driverId, DWORD flags)
{
    if (!driver) return MMSYSERR_INVALPARAM;
    *driver = 0;
    if (flags) return MMSYSERR_INVALFLAG;
    if (driverId != kPcmId) return MMSYSERR_INVALHANDLE;
    auto& s = State();
    std::lock_guard g(s.lock);
    *driver = s.next++;
    s.open.insert(*driver);
    return MMSYSERR_NOERROR;
}

MMRESULT acmDriverClose(HACMDRIVER driver, DWORD flags)
{
    if (flags) return MMSYSERR_INVALFLAG;
    auto& s = State();
    std::lock_guard g(s.lock);
    // erase returns how many handles it removed, so closing one twice yields MMSYSERR_INVALHANDLE.
    return s.open.erase(driver) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT acmFormatEnum(HACMDRIVER driver, ACMFORMATDETAILS* details, ACMFORMATENUMCB callback, uintptr_t instance,
                       DWORD flags)
{
    if (!details || !callback || details->cbStruct < sizeof(ACMFORMATDETAILS)) return MMSYSERR_INVALPARAM;
    if (!details->pwfx || details->cbwfx < sizeof(WAVEFORMATEX)) return MMSYSERR_INVALPARAM;
    if (flags) return MMSYSERR_INVALFLAG;
    {
        // The lock ends with this block, before any callback runs: a callback that opened or
        // closed a driver would otherwise deadlock on the non-recursive mutex.
        std::lock_guard g(State().lock);
        if (driver && !State().open.count(driver)) return MMSYSERR_INVALHANDLE;
    }
    // An unknown tag is not an error; it simply matches no format, and the callback is never
    // called.
    if (details->dwFormatTag != 0 && details->dwFormatTag != WAVE_FORMAT_PCM) return MMSYSERR_NOERROR;
    DWORD index = 0;
    for (const auto& f : PcmFormats()) {
        details->dwFormatIndex = index++;
        details->dwFormatTag = WAVE_FORMAT_PCM;
        details->fdwSupport = ACMDRIVERDETAILS_SUPPORTF_CONVERTER;
        // Clears the whole caller buffer, so bytes past the WAVEFORMATEX read as zero.
        std::memset(static_cast<void*>(details->pwfx), 0, details->cbwfx);
        std::memcpy(details->pwfx, &f, sizeof f);
        // 11025 Hz, mono, 16 bits becomes "11.025 kHz, 16 Bit, Mono"; the padding to three digits
        // keeps 8000 Hz as "8.000".
        std::snprintf(details->szFormat, sizeof details->szFormat, "%u.%03u kHz, %u Bit, %s",
                      unsigned(f.nSamplesPerSec / 1000), unsigned(f.nSamplesPerSec % 1000), unsigned(f.wBitsPerSample),
                      f.nChannels == 1 ? "Mono" : "Stereo");
        if (!callback(kPcmId, details, instance, details->fdwSupport)) break;
    }
    return MMSYSERR_NOERROR;
}

} // namespace win
