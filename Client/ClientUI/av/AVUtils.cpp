/*
 * Stores the user's device choices, lists the wave devices and measures peak levels in sound data.
 * The three save functions write to AVSet.ini through WriteSetting, the video one to the registry
 * as well. Both name lists come from one template, DeviceNames, given the matching system calls.
 * ComputePeakLevels stands apart and works on a raw sample buffer.
 */
#include "Client/ClientUI/av/AVUtils.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/IniFiles.h"
#include "platform/components/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void WriteSetting(const char* AKey, int32_t AValue)
{
    TIniFile ini(UserDataFolder() + "AVSet.ini"); // the user's own choices
    ini.WriteInteger("AVSet", AKey, AValue);
}

// A device whose caps cannot be read is skipped, so a list row is not a device number: if device 1
// of 0, 1, 2 fails, devices holds {0, 2} and row 1 means device 2.
template <class Caps, class Count, class Get>
std::unique_ptr<TStringList> DeviceNames(Count count, Get get, std::vector<win::UINT>* devices)
{
    auto names = std::make_unique<TStringList>();
    if (devices)
        devices->clear();
    const win::UINT n = count();
    for (win::UINT i = 0; i < n; ++i) {
        Caps caps;
        if (get(i, &caps, sizeof caps) != win::MMSYSERR_NOERROR)
            continue;
        names->Add(std::string(caps.szPname, strnlen(caps.szPname, sizeof caps.szPname)));
        if (devices)
            devices->push_back(i);
    }
    return names;
}

} // namespace

void SaveVideoDevice(int32_t AIndex)
{
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // When the key cannot be opened, the exception also leaves the ini file unchanged.
    if (!reg.OpenKey("\\Software\\ZaruZode", true))
        throw ERegistryException("Failed to set data for 'VideoDrvIndex'");
    reg.WriteInteger("VideoDrvIndex", AIndex);
    WriteSetting("VideoDrvIndex", AIndex);
}

void SaveAudioInDevice(int32_t AIndex) { WriteSetting("AudioInDrvIndex", AIndex); }

void SaveAudioOutDevice(int32_t AIndex) { WriteSetting("AudioOutDrvIndex", AIndex); }

std::unique_ptr<TStringList> GetWaveInDeviceNames(std::vector<win::UINT>* ADevices)
{
    return DeviceNames<win::WAVEINCAPS>(win::waveInGetNumDevs, win::waveInGetDevCaps, ADevices);
}

std::unique_ptr<TStringList> GetWaveOutDeviceNames(std::vector<win::UINT>* ADevices)
{
    return DeviceNames<win::WAVEOUTCAPS>(win::waveOutGetNumDevs, win::waveOutGetDevCaps, ADevices);
}

// Finds the sample farthest from silence in each channel and returns its raw value. Silence in
// 8-bit sound is 128, so samples 128, 100, 200 have distances 0, 28, 72 and give 200.
void ComputePeakLevels(const win::WAVEFORMATEX& AFormat, const void* AData, int32_t ASize, int32_t& ARight,
                       int32_t& ALeft)
{
    ARight = ALeft = 0;
    if (!AData || ASize <= 0 || (AFormat.wBitsPerSample != 8 && AFormat.wBitsPerSample != 16))
        return;
    const bool wide = AFormat.wBitsPerSample == 16;
    const int channels = AFormat.nChannels >= 2 ? 2 : 1;
    const int sampleBytes = wide ? 2 : 1, frameBytes = sampleBytes * channels;
    const auto* p = static_cast<const uint8_t*>(AData);
    int32_t peak[2] = {0, 0}, distance[2] = {0, 0};
    // An incomplete frame at the end of the buffer is ignored.
    for (int32_t at = 0; at + frameBytes <= ASize; at += frameBytes)
        for (int ch = 0; ch < channels; ++ch) {
            const uint8_t* s = p + at + ch * sampleBytes;
            int32_t value, dist;
            if (wide) {
                int16_t v;
                std::memcpy(&v, s, 2);
                value = v;
                // The cap ranks -32768 level with 32767; of equal distances the first sample
                // stays.
                dist = std::min(std::abs(value), 32767);
            } else {
                value = *s;
                dist = std::min(std::abs(value - 128), 127);
            }
            if (dist > distance[ch]) {
                distance[ch] = dist;
                peak[ch] = value;
            }
        }
    ALeft = peak[0];
    // Mono sound reports its one peak on both sides.
    ARight = channels == 2 ? peak[1] : peak[0];
}
