#pragma once
// The room's audio settings over the mixer tree: finds the speaker and the
// recording destination once, then switches sources, reads and writes
// volumes, mutes and the microphone boost on them. Sources and controls are
// looked up afresh for every operation, so values are always current. A
// missing line, source or control makes the operation do nothing; platform
// result codes are not looked at and nothing is shown.

#include "Client/ClientUI/av/MsMixerThorax.h"
#include "platform/components/Strings.h"

#include <cstdint>
#include <memory>
#include <string>

class TAudioSet : public TObject {
public:
    TAudioSet();
    ~TAudioSet() override;
    TAudioSet(const TAudioSet&) = delete;
    TAudioSet& operator=(const TAudioSet&) = delete;

    // The three audio modes: which of the microphone and the stereo mix are
    // recorded, and whether the microphone is heard on the speakers.
    void SetMusicMode();
    void SetSpeechMode();
    void SetKaraokeMode();

    // Kinds: 0 the speakers, 1 the recorded microphone (else the recording
    // line), 2 the microphone heard on the speakers, 3 the wave output, 4
    // the recorded stereo mix (else the recording line). The largest
    // channel is read; every channel is written.
    uint32_t GetVolume(uint8_t AKind);
    void SetVolume(uint8_t AKind, int32_t AValue);
    // 0 the speakers' own mute, 1 and 2 the microphone source switched off
    // under the recording or the speaker line; other kinds do nothing.
    void SetMute(uint8_t AKind, bool AMute);
    void SetLineMute(tMsMixerLine* ALine, bool AMute);
    // Switches the first qualifying source of type ASourceType under ADest:
    // through the destination's mux when it has one (a mux cannot switch a
    // source off), else through the source's own mute.
    void SwitchSource(tMsMixerLine* ADest, win::DWORD ASourceType, bool AOff);
    // The same by position in the source list (the mux item number);
    // destination kinds as DestinationOf.
    void SwitchSourceByIndex(uint8_t ADestKind, uint32_t AIndex, bool AOff);
    bool IsSourceOff(uint8_t ADestKind, uint32_t AIndex);
    // Appends the source names of the destination, in list order.
    void ListSources(uint8_t ADestKind, TStringList& AList);

    // The first on/off control of the microphone heard on the speakers.
    bool GetMicBoost();
    void SetMicBoost(bool AOn);

    void FindLines();
    tMsMixerLine* FindSource(tMsMixerLine* ADest, win::DWORD ASourceType);
    tMsMixerControl* FindControl(tMsMixerLine* ALine, win::DWORD AControlType);
    tMsMixerControl* FindSourceControl(tMsMixerLine* ADest, win::DWORD ASourceType, win::DWORD AControlType);
    // 3 the speaker line, 5 the recording line, nullptr otherwise.
    tMsMixerLine* DestinationOf(uint8_t ADestKind) const;
    tMsMixerControl* VolumeControl(uint8_t AKind);
    // True when any keyword occurs in AName (bytes, as given).
    static bool NameMatches(const std::string& AName, const TStringList& AKeywords);

    tMsMixerLine* SpeakerLine = nullptr;
    tMsMixerLine* RecordLine = nullptr;
    TStringList StereoMixNames;

private:
    std::unique_ptr<tMsMixerSystem> mixers_;
};
