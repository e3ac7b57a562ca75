// The virtual mixer behind the mixer calls. Line ids: a destination is
// 0xFFFF0000 | d, a source (s + 1) << 16 | d. Control ids run from 1 in
// tree order per mixer.

#include "platform/win/Multimedia.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace win {
namespace {

// What an open handle stands for: the device number it was opened on and the window that wants
// change messages, or 0 for none. Several handles may share a device.
struct OpenMixer {
    UINT device = 0;
    HWND window = 0;
};

// The whole state of the mixer simulation. The mixer calls and the mm:: setters take `lock` first
// and hold it to the end, and the helpers below expect it to be held already. The mutex isn't
// recursive, so code that runs under it must not call back into a public mixer function.
struct MixerState {
    std::mutex lock;
    std::vector<mm::SimMixer> mixers;
    std::map<HMIXER, OpenMixer> open;
    // Counts up and isn't reset when the mixers are replaced, so a handle from an earlier set
    // isn't handed out again and fails as invalid. It starts far above usual device numbers
    // because mixerGetDevCaps takes either kind of value and prefers an open handle.
    HMIXER nextHandle = 0x4D00;
    mm::MixerFaults faults;
    std::map<std::string, int> calls;
    // Tells "not loaded yet" from "loaded but empty": a set with no mixers at all stays in place
    // once installed.
    bool installed = false;
};

// The state is built on first use, and the language makes that thread-safe, so the mixer calls
// don't depend on the order of static construction.
MixerState& State()
{
    static MixerState s;
    return s;
}

// Number of values a control stores: channels times items. A uniform control keeps one channel
// whatever its line has, and both factors are at least 1. A plain volume on a stereo line needs 2
// slots, a uniform mux with three items needs 3.
size_t SlotCount(const mm::SimControl& c, DWORD channels)
{
    const DWORD ch = (c.flags & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : std::max<DWORD>(channels, 1);
    const DWORD items = (c.flags & MIXERCONTROL_CONTROLF_MULTIPLE) ? std::max<size_t>(c.items.size(), 1) : 1;
    return size_t(ch) * items;
}

// Brings each control's value list to its SlotCount, padding with 0 and cutting any excess. The
// detail calls index the list as channel * items + item without a further bounds check, so it must
// run on each new set of mixers before use.
void Normalize(std::vector<mm::SimMixer>& mixers)
{
    for (auto& m : mixers)
        for (auto& d : m.destinations) {
            auto fix = [](mm::SimLine& line) {
                for (auto& c : line.controls)
                    c.values.resize(SlotCount(c, line.channels), 0);
            };
            fix(d);
            for (auto& s : d.sources) fix(s);
        }
}

// Loads the mixers on the first call that needs them: the system's own, or the built-in set when
// there are none. Call it with the lock held and before Resolve, which would otherwise refuse
// every device number against an empty list.
void EnsureInstalled(MixerState& s)
{
    if (!s.installed) {
        s.mixers = mm::SystemMixers();
        if (s.mixers.empty()) s.mixers = mm::DefaultMixers();
        Normalize(s.mixers);
        s.installed = true;
    }
}

// Copies at most cap - 1 bytes and always ends the text with 0. With a cap of 4, "Wave" becomes
// "Wav". The cap must not be 0, since cap - 1 would wrap around.
void CopyName(char* dst, size_t cap, const std::string& src)
{
    const size_t n = std::min(cap - 1, src.size());
    std::memcpy(dst, src.data(), n);
    dst[n] = 0;
}

// Resolves a mixer object (device number or open handle) to a device number.
MMRESULT Resolve(MixerState& s, uintptr_t obj, DWORD flags, UINT& device)
{
    const DWORD type = flags & MIXER_OBJECTF_TYPEMASK;
    if (type == MIXER_OBJECTF_HMIXER) {
        // A closed handle, or one from a replaced set, is no longer in the map and ends here.
        // `device` is written just on success.
        auto it = s.open.find(HMIXER(obj));
        if (it == s.open.end()) return MMSYSERR_INVALHANDLE;
        device = it->second.device;
        return MMSYSERR_NOERROR;
    }
    // Other object types, such as wave or MIDI devices, aren't mapped to a mixer.
    if (type != MIXER_OBJECTF_MIXER) return MMSYSERR_INVALFLAG;
    if (obj >= s.mixers.size()) return MMSYSERR_BADDEVICEID;
    device = UINT(obj);
    return MMSYSERR_NOERROR;
}

// Result of a control search. The pointers lead into the mixer list in the shared state, so they
// hold just while the lock is held and the list isn't replaced. A null `control` means that
// nothing was found.
struct Found {
    mm::SimLine* line = nullptr;
    mm::SimControl* control = nullptr;
    DWORD lineId = 0;
};

// A negative s marks the destination itself. Destination 1 gives 0xFFFF0001, and its third source,
// s = 2, gives 0x00030001. The + 1 keeps the high word of a source id from being 0.
DWORD LineId(size_t d, long s) { return s < 0 ? (0xFFFF0000u | DWORD(d)) : ((DWORD(s + 1) << 16) | DWORD(d)); }

// Visits each destination and then its sources, passing -1 as the source index for the
// destination, until f returns true. This order defines the control ids, so changing it would
// renumber the controls callers refer to.
template <class F>
void ForEachLine(mm::SimMixer& m, F f)
{
    for (size_t d = 0; d < m.destinations.size(); ++d) {
        if (f(m.destinations[d], d, -1L)) return;
        for (size_t k = 0; k < m.destinations[d].sources.size(); ++k)
            if (f(m.destinations[d].sources[k], d, long(k))) return;
    }
}

Found FindControl(mm::SimMixer& m, DWORD id)
{
    Found r;
    DWORD next = 1;
    ForEachLine(m, [&](mm::SimLine& line, size_t d, long k) {
        for (auto& c : line.controls) {
            if (next++ == id) {
                r = {&line, &c, LineId(d, k)};
                return true;
            }
        }
        return false;
    });
    return r;
}

// Fills a line record except for cbStruct, which stays as the caller set it. A destination reports
// its number of sources as connections and 0 as its source index, so callers must tell it from the
// first source by the source flag or the line id.
void FillLine(const mm::SimMixer& m, const mm::SimLine& line, size_t d, long k, MIXERLINE& out)
{
    out.dwDestination = DWORD(d);
    out.dwSource = k < 0 ? 0 : DWORD(k);
    out.dwLineID = LineId(d, k);
    out.fdwLine = MIXERLINE_LINEF_ACTIVE | (k < 0 ? 0 : MIXERLINE_LINEF_SOURCE);
    out.dwUser = 0;
    out.dwComponentType = line.componentType;
    out.cChannels = line.channels;
    out.cConnections = k < 0 ? DWORD(line.sources.size()) : 0;
    out.cControls = DWORD(line.controls.size());
    CopyName(out.szShortName, sizeof out.szShortName, line.name);
    CopyName(out.szName, sizeof out.szName, line.name);
    // Clears the target first, so just the mixer's name is set in it.
    out.Target = {};
    CopyName(out.Target.szPname, sizeof out.Target.szPname, m.name);
}

// Resets the whole record before filling it, so nothing of the caller's old content remains. The
// id comes from the caller because a control doesn't know its own position.
void FillControl(const mm::SimControl& c, DWORD id, MIXERCONTROL& out)
{
    out = MIXERCONTROL();
    out.cbStruct = sizeof(MIXERCONTROL);
    out.dwControlID = id;
    out.dwControlType = c.type;
    out.fdwControl = c.flags;
    out.cMultipleItems = (c.flags & MIXERCONTROL_CONTROLF_MULTIPLE) ? DWORD(c.items.size()) : 0;
    CopyName(out.szShortName, sizeof out.szShortName, c.name);
    CopyName(out.szName, sizeof out.szName, c.name);
    out.Bounds.lMinimum = c.minimum;
    out.Bounds.lMaximum = c.maximum;
    // A custom control reports the size of its data, the others their number of steps.
    if (c.type == MIXERCONTROL_CONTROLTYPE_CUSTOM)
        out.Metrics.cbCustomData = c.customSize;
    else
        out.Metrics.cSteps = c.steps;
}

// Hands back the injected code without clearing it, so the failure repeats on each call until the
// faults are replaced by SetMixerFaults or SetMixers.
MMRESULT Fault(MMRESULT& code)
{
    return code;
}

// Looks at the class bits alone, so it covers the whole list family, the mux and single select
// among them.
bool IsList(DWORD type) { return (type & MIXERCONTROL_CT_CLASS_MASK) == MIXERCONTROL_CT_CLASS_LIST; }

// Checks a details record against the control; on success `channels` and
// `items` are what the caller's buffer holds.
MMRESULT CheckDetails(const mm::SimLine& line, const mm::SimControl& c, const MIXERCONTROLDETAILS& d, DWORD cbNeeded,
                      DWORD& channels, DWORD& items)
{
    const bool multiple = c.flags & MIXERCONTROL_CONTROLF_MULTIPLE;
    // cbDetails is also the stride from one entry to the next, so a larger value is accepted, up
    // to 0x10000.
    if (d.cbDetails < cbNeeded || d.cbDetails > 0x10000) return MMSYSERR_INVALPARAM;
    if (!d.paDetails) return MMSYSERR_INVALPARAM;
    channels = d.cChannels;
    const DWORD real = (c.flags & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : line.channels;
    if (c.type == MIXERCONTROL_CONTROLTYPE_CUSTOM) {
        // A custom control has one opaque block for the whole control, which the caller shows by
        // passing 0 channels.
        if (channels != 0) return MMSYSERR_INVALPARAM;
        items = 1;
        return MMSYSERR_NOERROR;
    }
    // Either one channel or all of them: a stereo volume takes 1 or 2 but not 3, and a uniform
    // control takes just 1.
    if (channels != 1 && channels != real) return MMSYSERR_INVALPARAM;
    items = 1;
    if (multiple) {
        // The item count must match exactly, because the buffer is laid out as channel * items +
        // item on both sides.
        if (d.cMultipleItems != c.items.size()) return MMSYSERR_INVALPARAM;
        items = d.cMultipleItems;
    }
    return MMSYSERR_NOERROR;
}

// Notifies each open handle on the device that gave a window, including the one that made the
// change. The message is posted, not sent: the lock is held here, and a window procedure run at
// once could call a mixer function and wait for that lock forever.
void PostChange(MixerState& s, UINT device, UINT msg, DWORD id)
{
    for (auto& [h, o] : s.open)
        if (o.device == device && o.window) PostMessage(o.window, msg, WPARAM(h), LPARAM(id));
}

} // namespace

// Builds the fallback mixer: a speakers line with two sources, and a recording line with three
// sources and a mux that selects among them. Switch values are left empty here and become 0, so
// off, when Normalize runs.
std::vector<mm::SimMixer> mm::DefaultMixers()
{
    // A full 16-bit range, where 0 to 65535 makes 65536 steps. It isn't uniform, so each channel
    // of the line gets a value of its own.
    auto volume = [](const char* name) {
        SimControl c;
        c.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
        c.name = name;
        c.maximum = 65535;
        c.steps = 65536;
        return c;
    };
    // Uniform, so one value serves all channels of the line.
    auto boolean = [](DWORD type, const char* name) {
        SimControl c;
        c.type = type;
        c.flags = MIXERCONTROL_CONTROLF_UNIFORM;
        c.name = name;
        c.maximum = 1;
        return c;
    };
    SimMixer m;
    m.name = "Null Mixer";
    SimLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "扬声器", 2,
                     {volume("Master Volume"), boolean(MIXERCONTROL_CONTROLTYPE_MUTE, "Master Mute")}, {}};
    speakers.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "波形", 2,
                                {volume("Wave Volume"), boolean(MIXERCONTROL_CONTROLTYPE_MUTE, "Wave Mute")}, {}});
    speakers.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "麦克风", 1,
                                {volume("Microphone Volume"), boolean(MIXERCONTROL_CONTROLTYPE_MUTE, "Microphone Mute"),
                                 boolean(MIXERCONTROL_CONTROLTYPE_ONOFF, "Microphone Boost")},
                                {}});
    SimLine recording{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "录音", 2, {volume("Recording Volume")}, {}};
    recording.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "麦克风", 1,
                                 {volume("Microphone Volume"), boolean(MIXERCONTROL_CONTROLTYPE_MUTE, "Microphone Mute")},
                                 {}});
    recording.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_ANALOG, "立体声混音", 2,
                                 {volume("Stereo Mix Volume"), boolean(MIXERCONTROL_CONTROLTYPE_MUTE, "Stereo Mix Mute")},
                                 {}});
    recording.sources.push_back({MIXERLINE_COMPONENTTYPE_SRC_ANALOG, "线路输入", 2, {volume("Line In Volume")}, {}});
    // The mux lists its items in the order the source list is read (last source first).
    SimControl mux;
    mux.type = MIXERCONTROL_CONTROLTYPE_MUX;
    mux.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
    mux.name = "Recording Source";
    mux.maximum = 2;
    mux.items = {"线路输入", "立体声混音", "麦克风"};
    // One flag per item in the order above, so the microphone, the third item, is selected at the
    // start.
    mux.values = {0, 0, 1};
    recording.controls.push_back(mux);
    // Sets each volume to 49152, three quarters of 65536, once per channel of its own line. It
    // must come before the lines are copied into the mixer below, as later changes would miss the
    // copies.
    for (auto* line : {&speakers, &recording}) {
        for (auto& c : line->controls)
            if (c.type == MIXERCONTROL_CONTROLTYPE_VOLUME) c.values.assign(line->channels, 49152);
        for (auto& src : line->sources)
            for (auto& c : src.controls)
                if (c.type == MIXERCONTROL_CONTROLTYPE_VOLUME) c.values.assign(src.channels, 49152);
    }
    m.destinations = {speakers, recording};
    return {m};
}

// Replaces the whole simulation with the given mixers, even with none. Open handles are dropped
// because their device numbers refer to the old set, and faults and call counts start afresh.
void mm::SetMixers(std::vector<SimMixer> mixers)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    Normalize(mixers);
    s.mixers = std::move(mixers);
    s.open.clear();
    s.installed = true;
    s.faults = {};
    s.calls.clear();
}

// Forgets the mixers and handles so that the next call which needs them loads them again. Unlike
// SetMixers it keeps the faults and the call counts.
void mm::ReloadMixers()
{
    auto& s = State();
    std::lock_guard g(s.lock);
    s.mixers.clear();
    s.open.clear();
    s.installed = false;
}

// Replaces the full set of faults, so a field left at its default switches that failure off.
void mm::SetMixerFaults(const MixerFaults& faults)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    s.faults = faults;
}

// Counts exist for the caps, line info, line controls and the two control detail calls. Other
// names, such as "mixerOpen", give 0. The lookup uses find so that asking doesn't add an entry.
int mm::MixerCallCount(const std::string& name)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    auto it = s.calls.find(name);
    return it == s.calls.end() ? 0 : it->second;
}

UINT mixerGetNumDevs()
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    return UINT(s.mixers.size());
}

MMRESULT mixerGetDevCaps(uintptr_t mixerId, MIXERCAPS* caps, UINT cbCaps)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    // Counted before any check, so refused calls are included.
    ++s.calls["mixerGetDevCaps"];
    if (!caps || cbCaps < sizeof(MIXERCAPS)) return MMSYSERR_INVALPARAM;
    UINT device = 0;
    // A value that names an open handle is taken as one, as the platform does.
    const DWORD flags = s.open.count(HMIXER(mixerId)) ? MIXER_OBJECTF_HMIXER : MIXER_OBJECTF_MIXER;
    // A bad device is reported ahead of an injected fault, so faults show up just for calls that
    // could otherwise succeed.
    if (MMRESULT r = Resolve(s, mixerId, flags, device)) return r;
    if (s.faults.caps) return Fault(s.faults.caps);
    const auto& m = s.mixers[device];
    *caps = MIXERCAPS();
    caps->wMid = 0xFF;
    caps->wPid = WORD(device);
    caps->vDriverVersion = 0x0100;
    CopyName(caps->szPname, sizeof caps->szPname, m.name);
    caps->cDestinations = DWORD(m.destinations.size());
    return MMSYSERR_NOERROR;
}

// Opens a device, named by number or by an already open handle, and gives out a new handle each
// time. Unless the pointer itself is null, `*mixer` is 0 after a failure.
MMRESULT mixerOpen(HMIXER* mixer, UINT mixerId, uintptr_t callback, uintptr_t, DWORD flags)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    if (!mixer) return MMSYSERR_INVALPARAM;
    *mixer = 0;
    const DWORD cb = flags & CALLBACK_TYPEMASK;
    // Function, event and thread callbacks are refused, since PostChange can reach just a window.
    if (cb != CALLBACK_NULL && cb != CALLBACK_WINDOW) return MMSYSERR_INVALFLAG;
    if (flags & ~(CALLBACK_TYPEMASK | MIXER_OBJECTF_TYPEMASK)) return MMSYSERR_INVALFLAG;
    UINT device = 0;
    if (MMRESULT r = Resolve(s, mixerId, flags & MIXER_OBJECTF_TYPEMASK, device)) return r;
    HWND window = 0;
    if (cb == CALLBACK_WINDOW) {
        window = HWND(callback);
        // A window that doesn't exist is refused, but a null one is accepted and gets no messages.
        if (window && !IsWindow(window)) return MMSYSERR_INVALPARAM;
    }
    const HMIXER h = s.nextHandle++;
    s.open[h] = {device, window};
    *mixer = h;
    return MMSYSERR_NOERROR;
}

// Needs no EnsureInstalled: handles come from mixerOpen, which has loaded the mixers already.
// Closing the same handle twice gives an invalid handle error.
MMRESULT mixerClose(HMIXER mixer)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    return s.open.erase(mixer) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

// Finds a line in one of four ways and describes it in the record that also carried the question.
// On an error the record is left unchanged.
MMRESULT mixerGetLineInfo(uintptr_t hmxobj, MIXERLINE* line, DWORD flags)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    ++s.calls["mixerGetLineInfo"];
    if (!line || line->cbStruct < sizeof(MIXERLINE)) return MMSYSERR_INVALPARAM;
    UINT device = 0;
    if (MMRESULT r = Resolve(s, hmxobj, flags & MIXER_OBJECTF_TYPEMASK, device)) return r;
    if (s.faults.lineInfo) return Fault(s.faults.lineInfo);
    auto& m = s.mixers[device];
    switch (flags & MIXER_GETLINEINFOF_QUERYMASK) {
    case MIXER_GETLINEINFOF_DESTINATION:
        if (line->dwDestination >= m.destinations.size()) return MMSYSERR_INVALPARAM;
        FillLine(m, m.destinations[line->dwDestination], line->dwDestination, -1, *line);
        return MMSYSERR_NOERROR;
    case MIXER_GETLINEINFOF_SOURCE: {
        if (line->dwDestination >= m.destinations.size()) return MMSYSERR_INVALPARAM;
        auto& d = m.destinations[line->dwDestination];
        // The source index counts within its destination, so the same number under another
        // destination is a different line.
        if (line->dwSource >= d.sources.size()) return MMSYSERR_INVALPARAM;
        FillLine(m, d.sources[line->dwSource], line->dwDestination, long(line->dwSource), *line);
        return MMSYSERR_NOERROR;
    }
    case MIXER_GETLINEINFOF_LINEID: {
        MMRESULT r = MIXERR_INVALLINE;
        const DWORD want = line->dwLineID;
        ForEachLine(m, [&](mm::SimLine& l, size_t d, long k) {
            if (LineId(d, k) != want) return false;
            FillLine(m, l, d, k, *line);
            r = MMSYSERR_NOERROR;
            return true;
        });
        return r;
    }
    // Yields the first match in tree order. In the default mixer the microphone type gives the
    // source under the speakers, id 0x00020000, and not the one under recording, which must be
    // reached by source index or line id.
    case MIXER_GETLINEINFOF_COMPONENTTYPE: {
        MMRESULT r = MIXERR_INVALLINE;
        const DWORD want = line->dwComponentType;
        ForEachLine(m, [&](mm::SimLine& l, size_t d, long k) {
            if (l.componentType != want) return false;
            FillLine(m, l, d, k, *line);
            r = MMSYSERR_NOERROR;
            return true;
        });
        return r;
    }
    default:
        return MMSYSERR_INVALFLAG;
    }
}

MMRESULT mixerGetLineControls(uintptr_t hmxobj, MIXERLINECONTROLS* controls, DWORD flags)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    ++s.calls["mixerGetLineControls"];
    if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLS)) return MMSYSERR_INVALPARAM;
    if (controls->cbmxctrl < sizeof(MIXERCONTROL) || !controls->pamxctrl) return MMSYSERR_INVALPARAM;
    UINT device = 0;
    if (MMRESULT r = Resolve(s, hmxobj, flags & MIXER_OBJECTF_TYPEMASK, device)) return r;
    if (s.faults.lineControls) return Fault(s.faults.lineControls);
    auto& m = s.mixers[device];
    // Entries are stepped by the caller's cbmxctrl and not by our own record size, so an array of
    // larger records is filled correctly.
    auto at = [&](DWORD i) {
        return reinterpret_cast<MIXERCONTROL*>(reinterpret_cast<char*>(controls->pamxctrl) + size_t(i) * controls->cbmxctrl);
    };
    const DWORD query = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
    // The id alone is enough here: the line id is an output and cControls isn't looked at.
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        Found f = FindControl(m, controls->dwControlID);
        if (!f.control) return MIXERR_INVALCONTROL;
        controls->dwLineID = f.lineId;
        FillControl(*f.control, controls->dwControlID, *at(0));
        return MMSYSERR_NOERROR;
    }
    if (query != MIXER_GETLINECONTROLSF_ALL && query != MIXER_GETLINECONTROLSF_ONEBYTYPE) return MMSYSERR_INVALFLAG;
    MMRESULT r = MIXERR_INVALLINE;
    DWORD next = 1;
    ForEachLine(m, [&](mm::SimLine& l, size_t d, long k) {
        const DWORD first = next;
        // Advances past each line's controls before the line is compared, so `first` agrees with
        // the numbering of FindControl. For the default wave line `first` is 3, after the two
        // controls of the speakers.
        next += DWORD(l.controls.size());
        if (LineId(d, k) != controls->dwLineID) return false;
        if (query == MIXER_GETLINECONTROLSF_ALL) {
            // The caller must pass the exact count, as reported by mixerGetLineInfo. A smaller or
            // larger one is refused rather than filled in part.
            if (controls->cControls != l.controls.size()) {
                r = MMSYSERR_INVALPARAM;
                return true;
            }
            for (size_t i = 0; i < l.controls.size(); ++i) FillControl(l.controls[i], first + DWORD(i), *at(DWORD(i)));
            r = MMSYSERR_NOERROR;
            return true;
        }
        // Assumes that the line has no control of this type until the search below finds one. If
        // there are several, the first is returned.
        r = MIXERR_INVALCONTROL;
        if (controls->cControls != 1) {
            r = MMSYSERR_INVALPARAM;
            return true;
        }
        for (size_t i = 0; i < l.controls.size(); ++i)
            if (l.controls[i].type == controls->dwControlType) {
                FillControl(l.controls[i], first + DWORD(i), *at(0));
                r = MMSYSERR_NOERROR;
                break;
            }
        return true;
    });
    return r;
}

// Reads a control's values, or the item names of a list, into the caller's buffer. Entries lie
// channel by channel and cbDetails apart.
MMRESULT mixerGetControlDetails(uintptr_t hmxobj, MIXERCONTROLDETAILS* details, DWORD flags)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    ++s.calls["mixerGetControlDetails"];
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
    UINT device = 0;
    if (MMRESULT r = Resolve(s, hmxobj, flags & MIXER_OBJECTF_TYPEMASK, device)) return r;
    Found f = FindControl(s.mixers[device], details->dwControlID);
    if (!f.control) return MIXERR_INVALCONTROL;
    auto& c = *f.control;
    DWORD channels = 0, items = 0;
    const DWORD query = flags & MIXER_GETCONTROLDETAILSF_QUERYMASK;
    if (query == MIXER_GETCONTROLDETAILSF_LISTTEXT) {
        if (!IsList(c.type) && c.type != MIXERCONTROL_CONTROLTYPE_EQUALIZER) return MMSYSERR_INVALPARAM;
        if (MMRESULT r = CheckDetails(*f.line, c, *details, sizeof(MIXERCONTROLDETAILS_LISTTEXT), channels, items)) return r;
        if (s.faults.listText) return Fault(s.faults.listText);
        for (DWORD ch = 0; ch < channels; ++ch)
            for (DWORD i = 0; i < items; ++i) {
                auto* e = reinterpret_cast<MIXERCONTROLDETAILS_LISTTEXT*>(static_cast<char*>(details->paDetails) +
                                                                          size_t(ch * items + i) * details->cbDetails);
                *e = MIXERCONTROLDETAILS_LISTTEXT();
                e->dwParam1 = f.lineId;
                // A list without items still has one entry to fill, which then gets an empty name.
                CopyName(e->szName, sizeof e->szName, i < c.items.size() ? c.items[i] : std::string());
            }
        return MMSYSERR_NOERROR;
    }
    if (query != MIXER_GETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    // Values are passed as 4-byte numbers, while a custom control needs room for its whole block.
    const DWORD need = c.type == MIXERCONTROL_CONTROLTYPE_CUSTOM ? std::max<DWORD>(c.customSize, 1) : 4;
    if (MMRESULT r = CheckDetails(*f.line, c, *details, need, channels, items)) return r;
    if (s.faults.value) return Fault(s.faults.value);
    // The card may have been changed from outside since the last read.
    if (c.link && !c.link->Read(c.values)) return MMSYSERR_ERROR;
    char* out = static_cast<char*>(details->paDetails);
    // Custom data has no stored value, so the block is returned as zeros.
    if (c.type == MIXERCONTROL_CONTROLTYPE_CUSTOM) {
        std::memset(out, 0, details->cbDetails);
        return MMSYSERR_NOERROR;
    }
    const DWORD real = DWORD(c.values.size() / std::max<size_t>(items, 1));
    for (DWORD ch = 0; ch < channels; ++ch)
        for (DWORD i = 0; i < items; ++i) {
            // Asking for one channel of a stereo control returns the first channel, not an average
            // of both.
            const LONG v = c.values[std::min(ch, real - 1) * items + i];
            // Copied bytewise because cbDetails may be a stride that leaves entries unaligned.
            std::memcpy(out + size_t(ch * items + i) * details->cbDetails, &v, 4);
        }
    return MMSYSERR_NOERROR;
}

// Sets a control in steps: check the request, read and range-check the input, work out the new
// values on a copy, write them to the card, and only then store them and notify. A failure before
// the last step sends no message.
MMRESULT mixerSetControlDetails(uintptr_t hmxobj, MIXERCONTROLDETAILS* details, DWORD flags)
{
    auto& s = State();
    std::lock_guard g(s.lock);
    EnsureInstalled(s);
    ++s.calls["mixerSetControlDetails"];
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS)) return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_SETCONTROLDETAILSF_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    UINT device = 0;
    if (MMRESULT r = Resolve(s, hmxobj, flags & MIXER_OBJECTF_TYPEMASK, device)) return r;
    Found f = FindControl(s.mixers[device], details->dwControlID);
    if (!f.control) return MIXERR_INVALCONTROL;
    auto& c = *f.control;
    if (c.type == MIXERCONTROL_CONTROLTYPE_CUSTOM) return MMSYSERR_NOTSUPPORTED;
    DWORD channels = 0, items = 0;
    if (MMRESULT r = CheckDetails(*f.line, c, *details, 4, channels, items)) return r;
    std::vector<LONG> in(size_t(channels) * items);
    for (size_t i = 0; i < in.size(); ++i)
        std::memcpy(&in[i], static_cast<const char*>(details->paDetails) + i * details->cbDetails, 4);
    const bool boolean = (c.type & 0x00FF0000) == 0x00010000; // boolean units: switches and lists
    // Boolean values skip the range test because any nonzero number counts as on and is stored as
    // 1 below.
    if (!boolean) {
        // One value out of range refuses the whole request. Unsigned units are compared as DWORD:
        // -1 becomes 0xFFFFFFFF and fails against a maximum of 65535.
        for (LONG v : in)
            if (c.minimum <= c.maximum && (c.type & 0x00FF0000) == 0x00030000
                    ? (DWORD(v) < DWORD(c.minimum) || DWORD(v) > DWORD(c.maximum))
                    : (v < c.minimum || v > c.maximum))
                return MIXERR_INVALVALUE;
    }
    // Refreshes the stored values from the card first, so the comparison and the mux choice below
    // work from its present state and not from what was last set here.
    if (c.link && !c.link->Read(c.values)) return MMSYSERR_ERROR;
    std::vector<LONG> next = c.values;
    const DWORD real = DWORD(c.values.size() / std::max<DWORD>(items, 1));
    for (DWORD ch = 0; ch < real; ++ch)
        for (DWORD i = 0; i < items; ++i) {
            // A single given channel is spread over all real ones: 100 for a stereo volume stores
            // 100 and 100.
            LONG v = in[size_t(std::min(ch, channels - 1)) * items + i];
            next[size_t(ch) * items + i] = boolean ? (v != 0) : v;
        }
    if (c.type == MIXERCONTROL_CONTROLTYPE_MUX || c.type == MIXERCONTROL_CONTROLTYPE_SINGLESELECT) {
        // Exactly one item is selected: a newly set item wins over the old one.
        std::vector<DWORD> on;
        for (DWORD i = 0; i < items; ++i)
            if (next[i]) on.push_back(i);
        // Clearing the selected item without setting another is refused, as a selector can't be
        // left with nothing selected.
        if (on.empty()) return MIXERR_INVALVALUE;
        DWORD pick = on.front();
        // With {0, 0, 1} stored and {1, 0, 1} given, items 0 and 2 are on, item 0 is the new one,
        // and the result is {1, 0, 0}. If no item is new, the first one that is on stays selected.
        for (DWORD i : on)
            if (!c.values[i]) {
                pick = i;
                break;
            }
        for (DWORD i = 0; i < items; ++i) next[i] = i == pick;
    }
    // Setting the values a control already has neither writes to the card nor posts a message, so
    // a window that answers a change message by setting the same value doesn't start an endless
    // loop.
    if (next != c.values) {
        // The card comes first: if it refuses, the stored values stay as they were read and the
        // caller gets the error.
        if (c.link && !c.link->Write(next)) return MMSYSERR_ERROR;
        c.values = std::move(next);
        PostChange(s, device, MM_MIXM_CONTROL_CHANGE, details->dwControlID);
    }
    return MMSYSERR_NOERROR;
}

} // namespace win
