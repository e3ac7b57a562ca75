#pragma once
// The audio codec manager, as far as this system asks it: the installed
// drivers, their details and metrics, and the formats each one offers. The
// stand-in has one driver, PCM, offering 8, 11.025, 22.05 and 44.1 kHz in
// mono and stereo at 8 and 16 bits.

#include "platform/win/Multimedia.h"

namespace win {

using HACMDRIVERID = uintptr_t;
using HACMDRIVER = uintptr_t;
using HACMOBJ = uintptr_t;

constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr MMRESULT ACMERR_BUSY = 513;
constexpr MMRESULT ACMERR_UNPREPARED = 514;

constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT = 50;
constexpr UINT ACM_METRIC_DRIVER_PRIORITY = 101;

constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_CODEC = 0x00000001;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_CONVERTER = 0x00000002;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_FILTER = 0x00000004;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_HARDWARE = 0x00000008;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_ASYNC = 0x00000010;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_LOCAL = 0x40000000;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_DISABLED = 0x80000000;

struct ACMDRIVERDETAILS {
    DWORD cbStruct = 0;
    DWORD fccType = 0;
    DWORD fccComp = 0;
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vdwACM = 0;
    DWORD vdwDriver = 0;
    DWORD fdwSupport = 0;
    DWORD cFormatTags = 0;
    DWORD cFilterTags = 0;
    HICON hicon = 0;
    char szShortName[32] = {};
    char szLongName[128] = {};
    char szCopyright[80] = {};
    char szLicensing[128] = {};
    char szFeatures[512] = {};
};

struct ACMFORMATDETAILS {
    DWORD cbStruct = 0;
    DWORD dwFormatIndex = 0;
    DWORD dwFormatTag = 0;
    DWORD fdwSupport = 0;
    WAVEFORMATEX* pwfx = nullptr;
    DWORD cbwfx = 0;
    char szFormat[128] = {};
};

// Return FALSE to stop the enumeration.
using ACMDRIVERENUMCB = BOOL (*)(HACMDRIVERID driverId, uintptr_t instance, DWORD support);
using ACMFORMATENUMCB = BOOL (*)(HACMDRIVERID driverId, ACMFORMATDETAILS* details, uintptr_t instance, DWORD support);

// flags 0: enabled drivers only.
MMRESULT acmDriverEnum(ACMDRIVERENUMCB callback, uintptr_t instance, DWORD flags);
MMRESULT acmDriverDetails(HACMDRIVERID driverId, ACMDRIVERDETAILS* details, DWORD flags);
// metric output: a DWORD.
MMRESULT acmMetrics(HACMOBJ object, UINT metric, void* value);
MMRESULT acmDriverOpen(HACMDRIVER* driver, HACMDRIVERID driverId, DWORD flags);
MMRESULT acmDriverClose(HACMDRIVER driver, DWORD flags);
// details->dwFormatTag 0 enumerates every format; pwfx/cbwfx receive each one.
MMRESULT acmFormatEnum(HACMDRIVER driver, ACMFORMATDETAILS* details, ACMFORMATENUMCB callback, uintptr_t instance,
                       DWORD flags);

} // namespace win
