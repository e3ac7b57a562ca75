#pragma once
// Free routines of the audio and video setup: where its choices are stored
// ("AVSet.ini" next to the program, the camera also in the registry), the
// wave device names, and the peak level of a recorded buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/components/Strings.h"
#include "platform/win/Multimedia.h"

// The position of the chosen device in its list, -1 for none. The camera's
// registry value comes first; a failure there raises ERegistryException and
// nothing is written to the file.
void SaveVideoDevice(int32_t AIndex);
void SaveAudioInDevice(int32_t AIndex);
void SaveAudioOutDevice(int32_t AIndex);

// The names of the devices whose capabilities can be read, in device
// order. ADevices (when given) receives the device number of each name, so
// that a device that could not be read does not shift the later ones.
std::unique_ptr<TStringList> GetWaveInDeviceNames(std::vector<win::UINT>* ADevices = nullptr);
std::unique_ptr<TStringList> GetWaveOutDeviceNames(std::vector<win::UINT>* ADevices = nullptr);

// The sample farthest from silence of each channel of 8- or 16-bit PCM
// (8-bit: the raw byte; 16-bit: the signed sample). Mono data gives the
// same value to both; a trailing partial frame is ignored; an earlier
// sample wins a tie.
void ComputePeakLevels(const win::WAVEFORMATEX& AFormat, const void* AData, int32_t ASize, int32_t& ARight,
                       int32_t& ALeft);
