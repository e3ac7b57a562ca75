/*
 * Steers the sound mixer for a room: it finds a speaker line and a recording line, then turns
 * small kind numbers into the line, source or control to read or write. An operation on a source
 * goes from a destination line through FindSource to FindControl, and SetEveryChannel writes the
 * result. The constructor runs FindLines, and the later methods depend on the two borrowed line
 * pointers it leaves. A null from a failed lookup is passed along that chain and ends in no write
 * or in a zero or false answer. Lookups rebuild sources and controls, so pointers to them must not
 * be kept between operations.
 */
#include "Client/ClientUI/av/AudioSet.h"

#include "platform/components/SysUtils.h"

#include <algorithm>

using namespace win;

namespace {

// The mux of a destination, with at least one item; nullptr otherwise.
tMsMixerControl* UsableMux(TAudioSet& set, tMsMixerLine* dest)
{
    tMsMixerControl* mux = set.FindControl(dest, MIXERCONTROL_CONTROLTYPE_MUX);
    return mux && mux->ControlInfo().cMultipleItems > 0 ? mux : nullptr;
}

// Accepts null so that callers can pass a lookup result unchecked. A uniform control reports one
// channel and a custom one none, so the latter gets no write. On/off controls get -1 or 0 through
// here, volumes their level.
void SetEveryChannel(tMsMixerControl* c, LONG value)
{
    if (!c) return;
    const DWORD channels = c->ChannelCount();
    for (DWORD ch = 0; ch < channels; ++ch)
        c->SetValue(uint8_t(ch), 0, value);
}

} // namespace

TAudioSet::TAudioSet() : mixers_(std::make_unique<tMsMixerSystem>(nullptr))
{
    // The Latin keywords are lower case because FindSource lowers the line name before it
    // compares.
    for (const char* k : {"stereo", "立体声", "您听到的声音", "混音", "混响", "mix", "合成"})
        StereoMixNames.Add(k);
    FindLines();
}

TAudioSet::~TAudioSet() = default;

// Keeps borrowed pointers into the mixers' destination lists; refreshing a mixer's destinations
// again would free the lines behind them. Until both lines are found, a later match replaces an
// earlier one: if the first mixer has speakers alone and the second has both, both pointers come
// from the second.
void TAudioSet::FindLines()
{
    for (unsigned m = 0; m < mixers_->MixerCount(); ++m) {
        tMsMixer* mixer = mixers_->Mixers(m);
        mixer->RefreshDestinations();
        for (unsigned d = 0; d < mixer->DestinationCount(); ++d) {
            tMsMixerLine* line = mixer->Destinations(d);
            const DWORD type = line->LineInfo().dwComponentType;
            if (type == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
                SpeakerLine = line;
            else if (type == MIXERLINE_COMPONENTTYPE_DST_WAVEIN)
                RecordLine = line;
        }
        if (SpeakerLine && RecordLine) break;
    }
}

bool TAudioSet::NameMatches(const std::string& AName, const TStringList& AKeywords)
{
    for (int i = 0; i < AKeywords.Count(); ++i)
        if (AName.find(AKeywords.Strings(i)) != std::string::npos) return true;
    return false;
}

// Rebuilds the line's control list, which frees controls returned by an earlier call for the same
// line. The first control of the type wins.
tMsMixerControl* TAudioSet::FindControl(tMsMixerLine* ALine, DWORD AControlType)
{
    if (!ALine) return nullptr;
    ALine->RefreshControls();
    for (unsigned i = 0; i < ALine->ControlCount(); ++i)
        if (ALine->Controls(i)->ControlInfo().dwControlType == AControlType) return ALine->Controls(i);
    return nullptr;
}

// The result belongs to ADest and lasts until its sources are refreshed again, so finish with one
// source before looking up the next under the same destination.
tMsMixerLine* TAudioSet::FindSource(tMsMixerLine* ADest, DWORD ASourceType)
{
    if (!ADest) return nullptr;
    ADest->RefreshSources();
    for (unsigned i = 0; i < ADest->SourceCount(); ++i) {
        tMsMixerLine* src = ADest->Sources(i);
        const MIXERLINE& info = src->LineInfo();
        if (info.dwComponentType != ASourceType) continue;
        // The analog type alone does not tell the stereo mix from other inputs, so the name must
        // also contain a keyword: "Stereo Mix" becomes "stereo mix" and matches "stereo".
        if (ASourceType == MIXERLINE_COMPONENTTYPE_SRC_ANALOG &&
            !NameMatches(LowerCase(info.szName), StereoMixNames))
            continue;
        // A source without controls has no mute or volume to work with, so the search goes on to
        // the next one that qualifies.
        src->RefreshControls();
        if (src->ControlCount() > 0) return src;
    }
    return nullptr;
}

tMsMixerControl* TAudioSet::FindSourceControl(tMsMixerLine* ADest, DWORD ASourceType, DWORD AControlType)
{
    return FindControl(FindSource(ADest, ASourceType), AControlType);
}

tMsMixerLine* TAudioSet::DestinationOf(uint8_t ADestKind) const
{
    switch (ADestKind) {
    case 3: return SpeakerLine;
    case 5: return RecordLine;
    default: return nullptr;
    }
}

// Kinds 1 and 4 fall back to the recording line's own volume when the source is missing or has no
// volume control; kinds 2 and 3 have no fallback and give null.
tMsMixerControl* TAudioSet::VolumeControl(uint8_t AKind)
{
    constexpr DWORD kVolume = MIXERCONTROL_CONTROLTYPE_VOLUME;
    tMsMixerControl* c = nullptr;
    switch (AKind) {
    case 0: return FindControl(SpeakerLine, kVolume);
    case 1:
        c = FindSourceControl(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, kVolume);
        return c ? c : FindControl(RecordLine, kVolume);
    case 2: return FindSourceControl(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, kVolume);
    case 3: return FindSourceControl(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, kVolume);
    case 4:
        c = FindSourceControl(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_ANALOG, kVolume);
        return c ? c : FindControl(RecordLine, kVolume);
    default: return nullptr;
    }
}

// Channels at 20000 and 30000 read as 30000. A missing control also gives 0, so a caller cannot
// tell it from a silent one.
uint32_t TAudioSet::GetVolume(uint8_t AKind)
{
    tMsMixerControl* c = VolumeControl(AKind);
    if (!c) return 0;
    uint32_t most = 0;
    const DWORD channels = c->ChannelCount();
    for (DWORD ch = 0; ch < channels; ++ch)
        most = std::max(most, uint32_t(c->GetValue(uint8_t(ch), 0)));
    return most;
}

// A balance between left and right is lost, since all channels get the one value.
void TAudioSet::SetVolume(uint8_t AKind, int32_t AValue) { SetEveryChannel(VolumeControl(AKind), AValue); }

void TAudioSet::SetLineMute(tMsMixerLine* ALine, bool AMute)
{
    SetEveryChannel(FindControl(ALine, MIXERCONTROL_CONTROLTYPE_MUTE), AMute ? -1 : 0);
}

void TAudioSet::SetMute(uint8_t AKind, bool AMute)
{
    switch (AKind) {
    case 0: SetLineMute(SpeakerLine, AMute); break;
    case 1: SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, AMute); break;
    case 2: SwitchSource(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, AMute); break;
    default: break;
    }
}

// With a mux, a switch-on call rewrites the flags of all items, so of two such calls for one
// destination the later decides.
void TAudioSet::SwitchSource(tMsMixerLine* ADest, DWORD ASourceType, bool AOff)
{
    tMsMixerLine* src = FindSource(ADest, ASourceType);
    if (!src) return;
    // src stays valid across this lookup because FindControl rebuilds the controls of ADest, not
    // its sources.
    tMsMixerControl* mux = FindControl(ADest, MIXERCONTROL_CONTROLTYPE_MUX);
    if (!mux) {
        SetEveryChannel(FindControl(src, MIXERCONTROL_CONTROLTYPE_MUTE), AOff ? -1 : 0);
        return;
    }
    // A mux selects; it cannot switch its source off.
    if (AOff || mux->ControlInfo().cMultipleItems == 0) return;
    // Loads the item names: GetListText does not fetch them itself, and it is evaluated before
    // SetBoolean would read the details.
    mux->Details();
    const std::string name = src->LineInfo().szName;
    // An item whose name could not be read matches nothing.
    for (DWORD i = 0; i < mux->ControlInfo().cMultipleItems; ++i)
        mux->SetBoolean(0, int(i), mux->GetListText(0, int(i)) == name);
}

// Where the recording line has a mux, the first call changes nothing and the second makes the
// selection; with separate mutes both calls act.
void TAudioSet::SetMusicMode()
{
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true);
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_ANALOG, false);
    SwitchSource(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true);
}

void TAudioSet::SetSpeechMode()
{
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false);
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_ANALOG, true);
    SwitchSource(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false);
}

void TAudioSet::SetKaraokeMode()
{
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false);
    SwitchSource(RecordLine, MIXERLINE_COMPONENTTYPE_SRC_ANALOG, false);
    SwitchSource(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false);
}

void TAudioSet::SwitchSourceByIndex(uint8_t ADestKind, uint32_t AIndex, bool AOff)
{
    tMsMixerLine* dest = DestinationOf(ADestKind);
    if (!dest) return;
    // Unlike in SwitchSource, an off request is not dropped when there is a mux: it goes on to the
    // mute of the source at that position.
    if (tMsMixerControl* mux = UsableMux(*this, dest); mux && !AOff) {
        mux->Details();
        for (DWORD i = 0; i < mux->ControlInfo().cMultipleItems; ++i)
            mux->SetBoolean(0, int(i), i == AIndex);
        return;
    }
    dest->RefreshSources();
    if (AIndex >= dest->SourceCount()) return;
    SetEveryChannel(FindControl(dest->Sources(AIndex), MIXERCONTROL_CONTROLTYPE_MUTE), AOff ? -1 : 0);
}

// Answers false, meaning on, where the state cannot be told: an unknown destination, an index past
// the end or a source without a mute.
bool TAudioSet::IsSourceOff(uint8_t ADestKind, uint32_t AIndex)
{
    tMsMixerLine* dest = DestinationOf(ADestKind);
    if (!dest) return false;
    if (tMsMixerControl* mux = FindControl(dest, MIXERCONTROL_CONTROLTYPE_MUX))
        return AIndex < mux->ControlInfo().cMultipleItems && !mux->GetBoolean(0, int(AIndex));
    dest->RefreshSources();
    if (AIndex >= dest->SourceCount()) return false;
    tMsMixerControl* mute = FindControl(dest->Sources(AIndex), MIXERCONTROL_CONTROLTYPE_MUTE);
    // Channel 0 stands for the rest, as SetEveryChannel gives them all one value.
    return mute && mute->GetBoolean(0, 0);
}

// A name's place in the appended run is the AIndex that SwitchSourceByIndex and IsSourceOff take,
// as long as the driver reports the same sources.
void TAudioSet::ListSources(uint8_t ADestKind, TStringList& AList)
{
    tMsMixerLine* dest = DestinationOf(ADestKind);
    if (!dest) return;
    dest->RefreshSources();
    for (unsigned i = 0; i < dest->SourceCount(); ++i)
        AList.Add(dest->Sources(i)->LineInfo().szName);
}

bool TAudioSet::GetMicBoost()
{
    tMsMixerControl* c = FindSourceControl(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                                           MIXERCONTROL_CONTROLTYPE_ONOFF);
    return c && c->GetBoolean(0, 0);
}

void TAudioSet::SetMicBoost(bool AOn)
{
    SetEveryChannel(FindSourceControl(SpeakerLine, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE,
                                      MIXERCONTROL_CONTROLTYPE_ONOFF),
                    AOn ? -1 : 0);
}
