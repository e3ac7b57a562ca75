/*
 * Wraps the Windows mixer API in a tree: a system owns mixers, a mixer owns destination lines, and
 * a line owns its sources and controls. The Refresh methods fill a level and free its old objects,
 * so pointers taken from Mixers, Destinations, Sources or Controls end with the next refresh at or
 * above their level. Capabilities and control values are read when first needed and cached once a
 * read succeeds. A control change is made in a local buffer, which is then written to the device
 * as a whole. Result codes are kept in lastResult_ and not thrown.
 */
#include "Client/ClientUI/av/MsMixerThorax.h"

#include <cstring>

using namespace win;

// ---------------------------------------------------------------- system

tMsMixerSystem::tMsMixerSystem(TComponent* AOwner) : TComponent(AOwner) { Refresh(); }

tMsMixerSystem::~tMsMixerSystem() = default;

// Devices are stored from the highest number down: with three, index 0 holds device 2 and index 2
// holds device 0. An index into the list is therefore not a device number.
void tMsMixerSystem::Refresh()
{
    const UINT n = mixerGetNumDevs();
    mixers_.clear();
    for (UINT i = n; i-- > 0;) mixers_.push_back(std::make_unique<tMsMixer>(this, i));
}

tMsMixer* tMsMixerSystem::Mixers(unsigned Index) const
{
    return Index < mixers_.size() ? mixers_[Index].get() : nullptr;
}

// ---------------------------------------------------------------- mixer

tMsMixer::tMsMixer(tMsMixerSystem* ASystem, UINT ADeviceIndex) : system_(ASystem), deviceIndex_(ADeviceIndex) {}

tMsMixer::~tMsMixer()
{
    // Only a mixer this object opened is closed.
    SetActive(false);
    destinations_.clear();
}

bool tMsMixer::Open()
{
    HMIXER h = 0;
    // With a window set, mixer change messages are sent to it; without one the mixer is opened
    // with no notification.
    if (CallbackWindow != 0)
        lastResult_ = mixerOpen(&h, deviceIndex_, CallbackWindow, uintptr_t(this), CALLBACK_WINDOW);
    else
        lastResult_ = mixerOpen(&h, deviceIndex_, 0, 0, 0);
    // A failed open leaves handle_ as it was.
    if (lastResult_ == MMSYSERR_NOERROR) handle_ = h;
    capsStale_ = IsOpen();
    return IsOpen();
}

// The handle is forgotten even when closing fails, so it is not closed a second time.
void tMsMixer::Close()
{
    lastResult_ = mixerClose(handle_);
    handle_ = 0;
}

// Returns the state reached, not the one asked for: false after a request to open means the open
// failed. Asking for the present state makes no API call.
bool tMsMixer::SetActive(bool Value)
{
    if (Value == IsOpen()) return IsOpen();
    if (Value)
        Open();
    else
        Close();
    return IsOpen();
}

const MIXERCAPS& tMsMixer::Caps()
{
    if (capsStale_) {
        lastResult_ = mixerGetDevCaps(Identifier(), &caps_, sizeof caps_);
        // A failed read stays stale, so the next call tries again; until then the zeroed record
        // reports no destinations.
        capsStale_ = lastResult_ != MMSYSERR_NOERROR;
        // A failed read may have touched the record: it stays zero-filled.
        if (capsStale_) caps_ = MIXERCAPS();
    }
    return caps_;
}

// Frees the old lines, so pointers held elsewhere, such as SpeakerLine in TAudioSet, would dangle.
// The new lines carry just their number; the first LineInfo reads the rest.
void tMsMixer::RefreshDestinations()
{
    destinations_.clear();
    const DWORD d = Caps().cDestinations;
    for (DWORD i = 0; i < d; ++i) destinations_.push_back(std::make_unique<tMsMixerLine>(this, false, i));
}

tMsMixerLine* tMsMixer::Destinations(unsigned Index) const
{
    return Index < destinations_.size() ? destinations_[Index].get() : nullptr;
}

// ---------------------------------------------------------------- line

tMsMixerLine::tMsMixerLine(tMsMixer* AMixer, bool AIsSource, DWORD ADestination) : mixer_(AMixer), isSource_(AIsSource)
{
    // The API takes the record size and the line number from the record itself, so both must be
    // set before the first query.
    line_.cbStruct = sizeof(MIXERLINE);
    line_.dwDestination = ADestination;
}

tMsMixerLine::~tMsMixerLine() = default;

const MIXERLINE& tMsMixerLine::LineInfo()
{
    if (infoStale_) {
        // A device number with MIXER_OBJECTF_MIXER needs no open handle, so the tree can be read
        // while the mixer is closed. A source is picked by dwDestination and dwSource, a
        // destination by dwDestination alone.
        lastResult_ = mixerGetLineInfo(mixer_->DeviceIndex(), &line_,
                                       MIXER_OBJECTF_MIXER | (isSource_ ? MIXER_GETLINEINFOF_SOURCE
                                                                        : MIXER_GETLINEINFOF_DESTINATION));
        infoStale_ = lastResult_ != MMSYSERR_NOERROR;
    }
    return line_;
}

void tMsMixerLine::RefreshSources()
{
    // A source line has no sources of its own; the tree ends at this level.
    if (isSource_) return;
    sources_.clear();
    const DWORD c = LineInfo().cConnections;
    // Runs from the highest number down, like the device list: with three connections, Sources(0)
    // is source 2 and Sources(2) is source 0.
    for (DWORD k = c; k-- > 0;) {
        auto src = std::make_unique<tMsMixerLine>(mixer_, true, line_.dwDestination);
        src->line_.dwSource = k;
        lastResult_ = mixerGetLineInfo(mixer_->DeviceIndex(), &src->line_, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE);
        // A source whose query failed still takes its place in the list, which keeps the positions
        // of the others; LineInfo asks for it again later.
        src->infoStale_ = lastResult_ != MMSYSERR_NOERROR;
        sources_.push_back(std::move(src));
    }
}

tMsMixerLine* tMsMixerLine::Sources(unsigned Index) const
{
    return Index < sources_.size() ? sources_[Index].get() : nullptr;
}

void tMsMixerLine::RefreshControls()
{
    // Cleared first, so a failure below leaves an empty list and not the old controls.
    controls_.clear();
    // This call also fills line_.dwLineID, which the request below needs.
    const DWORD n = LineInfo().cControls;
    if (n == 0) return;
    // MIXER_GETLINECONTROLSF_ALL fills the array in one call, so it needs room for all cControls
    // records, of the size given in cbmxctrl.
    std::vector<MIXERCONTROL> records(n);
    MIXERLINECONTROLS mlc;
    mlc.cbStruct = sizeof mlc;
    mlc.dwLineID = line_.dwLineID;
    mlc.cControls = n;
    mlc.cbmxctrl = sizeof(MIXERCONTROL);
    mlc.pamxctrl = records.data();
    lastResult_ = mixerGetLineControls(mixer_->DeviceIndex(), &mlc, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL);
    if (lastResult_ != MMSYSERR_NOERROR) return;
    for (const auto& r : records) controls_.push_back(std::make_unique<tMsMixerControl>(this, r));
}

tMsMixerControl* tMsMixerLine::Controls(unsigned Index) const
{
    return Index < controls_.size() ? controls_[Index].get() : nullptr;
}

// ---------------------------------------------------------------- control

namespace {

// Types whose items have names; Details asks these for their texts before it reads the values.
bool IsListType(DWORD t)
{
    switch (t) {
    case MIXERCONTROL_CONTROLTYPE_EQUALIZER:
    case MIXERCONTROL_CONTROLTYPE_SINGLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MUX:
    case MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MIXER:
        return true;
    default:
        return false;
    }
}

// Types whose value takes four bytes per slot. A type that is neither listed nor custom gets a
// size of 0 and so an empty buffer.
bool IsStandardType(DWORD t)
{
    switch (t) {
    case MIXERCONTROL_CONTROLTYPE_BOOLEANMETER:
    case MIXERCONTROL_CONTROLTYPE_SIGNEDMETER:
    case MIXERCONTROL_CONTROLTYPE_PEAKMETER:
    case MIXERCONTROL_CONTROLTYPE_UNSIGNEDMETER:
    case MIXERCONTROL_CONTROLTYPE_BOOLEAN:
    case MIXERCONTROL_CONTROLTYPE_ONOFF:
    case MIXERCONTROL_CONTROLTYPE_MUTE:
    case MIXERCONTROL_CONTROLTYPE_MONO:
    case MIXERCONTROL_CONTROLTYPE_LOUDNESS:
    case MIXERCONTROL_CONTROLTYPE_STEREOENH:
    case MIXERCONTROL_CONTROLTYPE_BUTTON:
    case MIXERCONTROL_CONTROLTYPE_SIGNED:
    case MIXERCONTROL_CONTROLTYPE_UNSIGNED:
    case MIXERCONTROL_CONTROLTYPE_DECIBELS:
    case MIXERCONTROL_CONTROLTYPE_PERCENT:
    case MIXERCONTROL_CONTROLTYPE_SLIDER:
    case MIXERCONTROL_CONTROLTYPE_PAN:
    case MIXERCONTROL_CONTROLTYPE_QSOUNDPAN:
    case MIXERCONTROL_CONTROLTYPE_FADER:
    case MIXERCONTROL_CONTROLTYPE_VOLUME:
    case MIXERCONTROL_CONTROLTYPE_BASS:
    case MIXERCONTROL_CONTROLTYPE_TREBLE:
    case MIXERCONTROL_CONTROLTYPE_EQUALIZER:
    case MIXERCONTROL_CONTROLTYPE_MICROTIME:
    case MIXERCONTROL_CONTROLTYPE_MILLITIME:
    case MIXERCONTROL_CONTROLTYPE_SINGLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MUX:
    case MIXERCONTROL_CONTROLTYPE_MULTIPLESELECT:
    case MIXERCONTROL_CONTROLTYPE_MIXER:
        return true;
    default:
        return false;
    }
}

} // namespace

tMsMixerControl::tMsMixerControl(tMsMixerLine* ALine, const MIXERCONTROL& AInfo) : line_(ALine), info_(AInfo)
{
    details_.cbStruct = sizeof(MIXERCONTROLDETAILS);
    ownerWindow_ = ALine->Mixer()->CallbackWindow;
}

tMsMixerControl::~tMsMixerControl() = default;

// The counts the API expects: 0 for a custom control, 1 where one setting covers all channels,
// otherwise the channels of the line.
DWORD tMsMixerControl::ChannelCount() const
{
    if (IsCustom()) return 0;
    if (IsUniform()) return 1;
    return line_->LineInfo().cChannels;
}

void tMsMixerControl::Resize()
{
    // The values of a stereo mux with 4 items take 2 * 4 * 4 = 32 bytes; a stereo volume takes 2 *
    // 4 = 8.
    const size_t n = IsMultiple() ? size_t(details_.cChannels) * details_.cMultipleItems * details_.cbDetails
                                  : size_t(details_.cChannels) * details_.cbDetails;
    // New bytes are zero, so a failed read never leaves garbage in a slot.
    buffer_.resize(n);
    // Resizing may move the storage, so the pointer in the record is set again each time.
    details_.paDetails = buffer_.empty() ? nullptr : buffer_.data();
}

// Once the values are read they are served from the buffer, and a change made elsewhere stays
// unseen until they are read afresh. TAudioSet gets that by rebuilding the controls before each
// use.
const MIXERCONTROLDETAILS& tMsMixerControl::Details()
{
    if (!detailsStale_) return details_;
    const UINT device = line_->Mixer()->DeviceIndex();
    details_.dwControlID = info_.dwControlID;
    details_.cChannels = ChannelCount();
    // cMultipleItems and hwndOwner share the same storage in the Windows record, so at most one of
    // them may be set.
    if (IsMultiple())
        details_.cMultipleItems = info_.cMultipleItems;
    else if (IsCustom())
        details_.hwndOwner = ownerWindow_;
    // The texts come first because both reads share buffer_: the value read must be the last one,
    // so that GetValue and ApplyDetails find values there.
    if (IsListType(info_.dwControlType)) {
        details_.cbDetails = sizeof(MIXERCONTROLDETAILS_LISTTEXT);
        Resize();
        listTexts_.Clear();
        lastResult_ = mixerGetControlDetails(device, &details_, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_LISTTEXT);
        if (lastResult_ == MMSYSERR_NOERROR) {
            const size_t count = IsMultiple() ? size_t(details_.cChannels) * details_.cMultipleItems : details_.cChannels;
            for (size_t i = 0; i < count; ++i) {
                MIXERCONTROLDETAILS_LISTTEXT e;
                std::memcpy(&e, buffer_.data() + i * sizeof e, sizeof e);
                // Gives a name that fills the whole field an end.
                e.szName[sizeof e.szName - 1] = 0;
                listTexts_.Add(e.szName);
            }
        }
    }
    if (IsCustom())
        details_.cbDetails = info_.Metrics.cbCustomData;
    else
        details_.cbDetails = IsStandardType(info_.dwControlType) ? 4 : 0;
    Resize();
    lastResult_ = mixerGetControlDetails(device, &details_, MIXER_OBJECTF_MIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    detailsStale_ = lastResult_ != MMSYSERR_NOERROR;
    return details_;
}

// The items of one channel lie side by side: with 4 items, channel 1 and item 2 give slot 1 * 4 +
// 2 = 6. Controls without items ignore Item, and size_t(-1) marks a negative item.
size_t tMsMixerControl::SlotIndex(uint8_t Channel, int Item) const
{
    if (!IsMultiple()) return Channel;
    if (Item < 0) return size_t(-1);
    return size_t(Channel) * info_.cMultipleItems + size_t(Item);
}

LONG tMsMixerControl::GetValue(uint8_t Channel, int Item)
{
    Details();
    const size_t i = SlotIndex(Channel, Item);
    // The marker is tested first because i + 1 would wrap to 0 and pass the size test. A slot
    // outside the buffer reads as 0.
    if (i == size_t(-1) || (i + 1) * 4 > buffer_.size()) return 0;
    LONG v = 0;
    std::memcpy(&v, buffer_.data() + i * 4, 4);
    return v;
}

bool tMsMixerControl::GetBoolean(uint8_t Channel, int Item) { return GetValue(Channel, Item) != 0; }

std::string tMsMixerControl::GetListText(uint8_t Channel, int Item) const
{
    const size_t i = SlotIndex(Channel, Item);
    // This test covers the marker too, as it is larger than the count. The texts are present once
    // Details has read them; this method does not load them.
    if (i >= size_t(listTexts_.Count())) return std::string();
    return listTexts_.Strings(int(i));
}

void tMsMixerControl::SetValue(uint8_t Channel, int Item, LONG Value)
{
    // Reading first fills the other slots with the device's values: with 100 and 200 on two
    // channels, setting channel 1 to 300 sends 100 and 300.
    Details();
    const size_t i = SlotIndex(Channel, Item);
    if (i != size_t(-1) && (i + 1) * 4 <= buffer_.size()) std::memcpy(buffer_.data() + i * 4, &Value, 4);
    ApplyDetails();
}

void tMsMixerControl::SetBoolean(uint8_t Channel, int Item, bool Value) { SetValue(Channel, Item, Value ? -1 : 0); }

void tMsMixerControl::ApplyDetails()
{
    // Sends all slots, not just a changed one. The setters return nothing, so a refusal by the
    // device shows up in lastResult_ alone.
    lastResult_ = mixerSetControlDetails(line_->Mixer()->DeviceIndex(), &details_,
                                         MIXER_OBJECTF_MIXER | MIXER_SETCONTROLDETAILSF_VALUE);
}
