// The sound card's mixer through alsa-lib's simple mixer, laid out as the
// virtual mixer's lines and controls: volumes scaled to 0..65535, mutes as
// switched-off switches, the capture sources as the recording line's
// sources (a mux where the card records one at a time).

#include "platform/win/Multimedia.h"

#include <alsa/asoundlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace win::mm {
namespace {

// Finds a card, walks its simple-mixer elements once and sorts them into a speakers line and a
// recording line, returned as one SimMixer. Each control in that model carries an AlsaLink, so
// later value reads and writes go through the link straight to the card's element and not back
// through SystemMixers. The links share one AlsaMixer, which owns the ALSA handle. The element
// pointers they hold belong to that handle, so it stays open until the last link is gone. A
// failure during set-up gives an empty list, and dropping the AlsaMixer closes whatever was
// opened.
struct AlsaMixer {
    snd_mixer_t* handle = nullptr;
    AlsaMixer() = default;
    AlsaMixer(const AlsaMixer&) = delete;
    AlsaMixer& operator=(const AlsaMixer&) = delete;
    ~AlsaMixer()
    {
        if (handle) snd_mixer_close(handle);
    }
};

// Selects which ALSA calls a link makes. Boost works out for itself whether to use a switch or a
// gain, and Choice works on a list of elements instead of a single one.
enum class Part { PlaybackVolume, PlaybackMute, CaptureVolume, CaptureMute, Boost, Choice };

// Scales with rounding to the nearest level. In a range 0..31, step 15 gives (15 * 65535 + 15) /
// 31 = 31710, and FromLevel turns 31710 back into 15.
LONG ToLevel(long x, long lo, long hi)
{
    // A range with no width would divide by zero below; it reads as level 0.
    if (hi <= lo) return 0;
    return LONG((int64_t(x - lo) * 65535 + (hi - lo) / 2) / (hi - lo));
}

// Inverse of ToLevel, with half the divisor added for rounding. The result lies within lo..hi only
// for levels 0..65535, as nothing is clamped here.
long FromLevel(LONG v, long lo, long hi) { return lo + long((int64_t(DWORD(v)) * (hi - lo) + 32767) / 65535); }

// ALSA numbers front left 0 and front right 1, and mono shares 0 with front left, so a slot number
// serves directly as the channel id.
snd_mixer_selem_channel_id_t Channel(size_t ch) { return snd_mixer_selem_channel_id_t(ch); }

class AlsaLink : public ControlLink {
public:
    AlsaLink(std::shared_ptr<AlsaMixer> mixer, snd_mixer_elem_t* elem, Part part,
             std::vector<snd_mixer_elem_t*> choices = {})
        : mixer_(std::move(mixer)), elem_(elem), part_(part), choices_(std::move(choices))
    {
    }

    // The caller's vector size decides how many slots are read. On failure the slots before the
    // failing one have already been overwritten.
    bool Read(std::vector<LONG>& values) override
    {
        // The simple mixer answers the gets below from values it holds in memory, and handling
        // pending events refreshes those, so this comes first.
        snd_mixer_handle_events(mixer_->handle); // changes made outside this program
        for (size_t i = 0; i < values.size(); ++i) {
            long x = 0;
            int sw = 0;
            switch (part_) {
            case Part::PlaybackVolume: {
                long lo = 0, hi = 0;
                snd_mixer_selem_get_playback_volume_range(elem_, &lo, &hi);
                if (snd_mixer_selem_get_playback_volume(elem_, PlaybackChannel(i), &x) < 0) return false;
                values[i] = ToLevel(x, lo, hi);
                break;
            }
            case Part::CaptureVolume: {
                long lo = 0, hi = 0;
                snd_mixer_selem_get_capture_volume_range(elem_, &lo, &hi);
                if (snd_mixer_selem_get_capture_volume(elem_, CaptureChannel(i), &x) < 0) return false;
                values[i] = ToLevel(x, lo, hi);
                break;
            }
            case Part::PlaybackMute:
                if (snd_mixer_selem_get_playback_switch(elem_, PlaybackChannel(i), &sw) < 0) return false;
                // An ALSA switch is 1 when sound passes, a mute is 1 when it does not, hence the
                // inversion here and in Write.
                values[i] = !sw;
                break;
            case Part::CaptureMute:
                if (snd_mixer_selem_get_capture_switch(elem_, CaptureChannel(i), &sw) < 0) return false;
                values[i] = !sw;
                break;
            case Part::Boost:
                // A boost that cannot be read shows as off and does not fail the whole read.
                values[i] = BoostOn();
                break;
            case Part::Choice:
                // Slot i belongs to choices_[i]; asking for more slots than there are sources
                // fails.
                if (i >= choices_.size() || snd_mixer_selem_get_capture_switch(choices_[i], Channel(0), &sw) < 0)
                    return false;
                values[i] = sw != 0;
                break;
            }
        }
        return true;
    }

    // Stops at the first ALSA error, with the channels before it already changed.
    bool Write(const std::vector<LONG>& values) override
    {
        if (values.empty()) return false;
        int r = 0;
        for (size_t i = 0; i < values.size() && r >= 0; ++i) {
            switch (part_) {
            case Part::PlaybackVolume: {
                long lo = 0, hi = 0;
                snd_mixer_selem_get_playback_volume_range(elem_, &lo, &hi);
                // On a mono element each slot maps to channel 0, so a later slot would overwrite
                // the first: {65535, 0} would end up silent. Only slot 0 is written there.
                if (i == 0 || !snd_mixer_selem_is_playback_mono(elem_))
                    r = snd_mixer_selem_set_playback_volume(elem_, PlaybackChannel(i), FromLevel(values[i], lo, hi));
                break;
            }
            case Part::CaptureVolume: {
                long lo = 0, hi = 0;
                snd_mixer_selem_get_capture_volume_range(elem_, &lo, &hi);
                if (i == 0 || !snd_mixer_selem_is_capture_mono(elem_))
                    r = snd_mixer_selem_set_capture_volume(elem_, CaptureChannel(i), FromLevel(values[i], lo, hi));
                break;
            }
            // A mute is one switch for the line: it takes every channel of the element.
            case Part::PlaybackMute:
                if (i == 0) r = snd_mixer_selem_set_playback_switch_all(elem_, !values[0]);
                break;
            case Part::CaptureMute:
                if (i == 0) r = snd_mixer_selem_set_capture_switch_all(elem_, !values[0]);
                break;
            case Part::Boost:
                if (i == 0) r = SetBoost(values[0] != 0);
                break;
            // Zero slots are skipped, not switched off: {0, 1, 0} just switches choices_[1] on.
            // All zeros changes nothing and still succeeds.
            case Part::Choice:
                // The card records one source at a time: switching one on
                // switches the others off.
                if (values[i] && i < choices_.size()) r = snd_mixer_selem_set_capture_switch_all(choices_[i], 1);
                break;
            }
        }
        return r >= 0;
    }

private:
    // Lets a two-slot control read a mono element: both slots then show channel 0.
    snd_mixer_selem_channel_id_t PlaybackChannel(size_t i) const
    {
        return snd_mixer_selem_is_playback_mono(elem_) ? Channel(0) : Channel(i);
    }
    snd_mixer_selem_channel_id_t CaptureChannel(size_t i) const
    {
        return snd_mixer_selem_is_capture_mono(elem_) ? Channel(0) : Channel(i);
    }

    // A boost is a switch on some cards and a gain in steps on others: on
    // is any step above the lowest, and switching on takes the highest.
    bool BoostOn() const
    {
        long x = 0, lo = 0, hi = 0;
        int sw = 0;
        // The order of these tests must match SetBoost, or a boost could be written to one setting
        // and read from another.
        if (snd_mixer_selem_has_playback_switch(elem_))
            return snd_mixer_selem_get_playback_switch(elem_, Channel(0), &sw) >= 0 && sw;
        if (snd_mixer_selem_has_capture_switch(elem_))
            return snd_mixer_selem_get_capture_switch(elem_, Channel(0), &sw) >= 0 && sw;
        if (snd_mixer_selem_has_playback_volume(elem_)) {
            snd_mixer_selem_get_playback_volume_range(elem_, &lo, &hi);
            // With steps 0..3, step 1 already counts as on.
            return snd_mixer_selem_get_playback_volume(elem_, Channel(0), &x) >= 0 && x > lo;
        }
        snd_mixer_selem_get_capture_volume_range(elem_, &lo, &hi);
        return snd_mixer_selem_get_capture_volume(elem_, Channel(0), &x) >= 0 && x > lo;
    }
    int SetBoost(bool on) const
    {
        // Writing "on" to a gain that is partly up raises it: step 1 of 0..3 becomes 3, and "off"
        // gives 0.
        long lo = 0, hi = 0;
        if (snd_mixer_selem_has_playback_switch(elem_)) return snd_mixer_selem_set_playback_switch_all(elem_, on);
        if (snd_mixer_selem_has_capture_switch(elem_)) return snd_mixer_selem_set_capture_switch_all(elem_, on);
        if (snd_mixer_selem_has_playback_volume(elem_)) {
            snd_mixer_selem_get_playback_volume_range(elem_, &lo, &hi);
            return snd_mixer_selem_set_playback_volume_all(elem_, on ? hi : lo);
        }
        snd_mixer_selem_get_capture_volume_range(elem_, &lo, &hi);
        return snd_mixer_selem_set_capture_volume_all(elem_, on ? hi : lo);
    }

    // Keeps the handle open, and with it the element pointers below.
    std::shared_ptr<AlsaMixer> mixer_;
    // Null for a Choice link, whose code uses choices_ alone.
    snd_mixer_elem_t* elem_;
    Part part_;
    // Filled for Choice only, in the same order as the mux's item names.
    std::vector<snd_mixer_elem_t*> choices_;
};

// The usual ALSA source names as a Chinese system shows its lines; a name
// not listed is kept as the card gives it.
std::string SourceName(const std::string& alsa)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"Mic", "麦克风"},          {"Microphone", "麦克风"},     {"Front Mic", "前置麦克风"},
        {"Rear Mic", "后置麦克风"}, {"Internal Mic", "内置麦克风"}, {"Line", "线路输入"},
        {"Line In", "线路输入"},    {"Stereo Mix", "立体声混音"}, {"CD", "CD 音频"},
        {"Aux", "辅助"},
    };
    // The whole name must match, case included, so "Mic 1" keeps its own name.
    for (const auto& [from, to] : kNames)
        if (alsa == from) return to;
    return alsa;
}

DWORD SourceType(const std::string& alsa)
{
    // Tested first, so a name holding both "Mic" and "Line" counts as a microphone. "Stereo Mix"
    // holds neither and falls through to ANALOG.
    if (alsa.find("Mic") != std::string::npos) return MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
    if (alsa.find("Line") != std::string::npos) return MIXERLINE_COMPONENTTYPE_SRC_LINE;
    if (alsa == "CD") return MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC;
    return MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
}

SimControl Volume(const std::string& name, std::shared_ptr<ControlLink> link)
{
    SimControl c;
    c.type = MIXERCONTROL_CONTROLTYPE_VOLUME;
    c.name = name + " Volume";
    c.maximum = 65535;
    // Counts both ends of 0..65535.
    c.steps = 65536;
    c.link = std::move(link);
    return c;
}

SimControl Switch(DWORD type, const std::string& name, std::shared_ptr<ControlLink> link)
{
    SimControl c;
    c.type = type;
    // Uniform means one slot for all channels, which is why AlsaLink::Write takes just values[0]
    // for mutes and boosts.
    c.flags = MIXERCONTROL_CONTROLF_UNIFORM;
    c.name = name;
    c.maximum = 1;
    c.link = std::move(link);
    return c;
}

// An empty result means no mixer. QUENLO_ALSA_MIXER is looked at first, so a device named there is
// used even when QUENLO_AUDIO is "null"; set but empty, it counts as not set.
std::string DeviceName()
{
    if (const char* env = std::getenv("QUENLO_ALSA_MIXER"); env && *env)
        return std::strcmp(env, "none") == 0 ? std::string() : std::string(env);
    if (const char* audio = std::getenv("QUENLO_AUDIO"); audio && std::strcmp(audio, "null") == 0) return {};
    // Starting from -1 asks ALSA for the first card, and the value stays negative when there is
    // none. Card 0 becomes "hw:0".
    int card = -1;
    if (snd_card_next(&card) < 0 || card < 0) return {};
    return "hw:" + std::to_string(card);
}

} // namespace

std::vector<SimMixer> SystemMixers()
{
    const std::string device = DeviceName();
    if (device.empty()) return {};
    auto mixer = std::make_shared<AlsaMixer>();
    if (snd_mixer_open(&mixer->handle, 0) < 0) return {};
    // The order matters: loading creates the elements, and needs a card attached and the simple
    // element class registered.
    if (snd_mixer_attach(mixer->handle, device.c_str()) < 0 || snd_mixer_selem_register(mixer->handle, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer->handle) < 0)
        return {};
    SimMixer m;
    // Stands as the name if the card reports none.
    m.name = device;
    // The hctl belongs to the mixer and is closed with it, so it is not closed here.
    if (snd_hctl_t* hctl = nullptr; snd_mixer_get_hctl(mixer->handle, device.c_str(), &hctl) == 0) {
        // Outside changes are taken in at each read, never waited for.
        snd_hctl_nonblock(hctl, 1);
        snd_ctl_card_info_t* info = nullptr;
        // Stack memory that lasts until this function returns; the name is copied into m.name
        // before then.
        snd_ctl_card_info_alloca(&info);
        if (snd_ctl_card_info(snd_hctl_ctl(hctl), info) == 0 && *snd_ctl_card_info_get_name(info))
            m.name = snd_ctl_card_info_get_name(info);
    }

    std::vector<snd_mixer_elem_t*> elems;
    // Inactive elements are left out of all the searches below. The order is ALSA's, and "first"
    // below refers to it.
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer->handle); e; e = snd_mixer_elem_next(e))
        if (snd_mixer_selem_is_active(e)) elems.push_back(e);
    // Exact name, first match; a null test accepts an element of either direction.
    auto find = [&](const char* name, bool (*has)(snd_mixer_elem_t*)) -> snd_mixer_elem_t* {
        for (auto* e : elems)
            if (std::strcmp(snd_mixer_selem_get_name(e), name) == 0 && (!has || has(e))) return e;
        return nullptr;
    };
    auto hasPlayback = [](snd_mixer_elem_t* e) -> bool {
        return snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e);
    };
    auto hasCapture = [](snd_mixer_elem_t* e) -> bool {
        return snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e);
    };
    auto link = [&](snd_mixer_elem_t* e, Part p, std::vector<snd_mixer_elem_t*> choices = {}) {
        return std::make_shared<AlsaLink>(mixer, e, p, std::move(choices));
    };
    auto playbackControls = [&](snd_mixer_elem_t* e, const std::string& name, std::vector<SimControl>& out) {
        if (snd_mixer_selem_has_playback_volume(e)) out.push_back(Volume(name, link(e, Part::PlaybackVolume)));
        if (snd_mixer_selem_has_playback_switch(e))
            out.push_back(Switch(MIXERCONTROL_CONTROLTYPE_MUTE, name + " Mute", link(e, Part::PlaybackMute)));
    };

    // The speakers: "Master", else "PCM", else the first playback element.
    snd_mixer_elem_t* master = find("Master", hasPlayback);
    // Looked up even when "Master" exists, since it then becomes the wave source.
    snd_mixer_elem_t* pcm = find("PCM", hasPlayback);
    snd_mixer_elem_t* main = master ? master : pcm;
    // This fallback asks for a volume; an element with just a playback switch is not taken.
    for (auto* e : elems)
        if (!main && snd_mixer_selem_has_playback_volume(e)) main = e;
    if (main) {
        // At most two channels are shown. On an element with more, volume writes reach the first
        // two, while a mute takes them all.
        SimLine speakers{MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "扬声器", snd_mixer_selem_is_playback_mono(main) ? 1u : 2u,
                         {}, {}};
        playbackControls(main, "Master", speakers.controls);
        // Without a "Master", PCM is itself the speakers line and must not be listed again as its
        // source.
        if (pcm && pcm != main) {
            SimLine wave{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "波形", 2, {}, {}};
            playbackControls(pcm, "Wave", wave.controls);
            speakers.sources.push_back(std::move(wave));
        }
        // The microphone heard on the speakers, and its boost.
        SimLine mic{MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "麦克风", 1, {}, {}};
        if (snd_mixer_elem_t* e = find("Mic", hasPlayback)) playbackControls(e, "Microphone", mic.controls);
        // No direction test, because the boost may sit on the playback or the capture side;
        // BoostOn and SetBoost find out which.
        if (snd_mixer_elem_t* boost = find("Mic Boost", nullptr))
            mic.controls.push_back(Switch(MIXERCONTROL_CONTROLTYPE_ONOFF, "Microphone Boost", link(boost, Part::Boost)));
        if (!mic.controls.empty()) speakers.sources.push_back(std::move(mic));
        m.destinations.push_back(std::move(speakers));
    }

    // The recording line: "Capture" (else the first capture gain without a
    // source switch), with every element that has a capture switch as a source.
    snd_mixer_elem_t* capture = find("Capture", hasCapture);
    // A gain that has a capture switch is left for the source list below.
    for (auto* e : elems)
        if (!capture && snd_mixer_selem_has_capture_volume(e) && !snd_mixer_selem_has_capture_switch(e)) capture = e;
    std::vector<snd_mixer_elem_t*> sources;
    bool exclusive = false;
    // strcmp is nonzero when the names differ, so this keeps "Mic Boost" out: it is handled as a
    // boost, not as something to record from.
    for (auto* e : elems)
        if (e != capture && snd_mixer_selem_has_capture_switch(e) && std::strcmp(snd_mixer_selem_get_name(e), "Mic Boost")) {
            sources.push_back(e);
            // One exclusive element is enough to give the whole line a mux.
            exclusive = exclusive || snd_mixer_selem_has_capture_switch_exclusive(e);
        }
    if (capture || !sources.empty()) {
        SimLine recording{MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "录音",
                          capture && snd_mixer_selem_is_capture_mono(capture) ? 1u : 2u, {}, {}};
        // False also when the capture element has a switch but no volume.
        const bool gain = capture && snd_mixer_selem_has_capture_volume(capture);
        if (gain) recording.controls.push_back(Volume("Recording", link(capture, Part::CaptureVolume)));
        if (capture && snd_mixer_selem_has_capture_switch(capture))
            recording.controls.push_back(Switch(MIXERCONTROL_CONTROLTYPE_MUTE, "Recording Mute", link(capture, Part::CaptureMute)));
        // Sources are read last first, so they are kept in reverse to list in the card's order.
        std::vector<std::string> names;
        for (auto* e : sources) {
            const std::string alsa = snd_mixer_selem_get_name(e);
            // A source without its own gain is recorded at the line's.
            snd_mixer_elem_t* level = snd_mixer_selem_has_capture_volume(e) ? e : gain ? capture : nullptr;
            SimLine src{SourceType(alsa), SourceName(alsa), level && !snd_mixer_selem_is_capture_mono(level) ? 2u : 1u,
                        {}, {}};
            if (level) src.controls.push_back(Volume(alsa, link(level, Part::CaptureVolume)));
            // Under a mux the selection already decides which source is heard, so no mutes are
            // added.
            if (!exclusive)
                src.controls.push_back(Switch(MIXERCONTROL_CONTROLTYPE_MUTE, alsa + " Mute", link(e, Part::CaptureMute)));
            // Taken before src is moved from. For sources Mic, Line, CD, names keeps that order
            // while recording.sources becomes CD, Line, Mic.
            names.push_back(src.name);
            recording.sources.insert(recording.sources.begin(), std::move(src));
        }
        if (exclusive) {
            SimControl mux;
            mux.type = MIXERCONTROL_CONTROLTYPE_MUX;
            // Uniform and multiple together give one slot per item, the layout the Choice link
            // reads and writes.
            mux.flags = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
            mux.name = "Recording Source";
            // The highest item index: three sources give 2. Exclusive implies at least one source,
            // so it is not negative.
            mux.maximum = LONG(names.size()) - 1;
            mux.items = names;
            // sources must stay in step with names, since slot i stands for both names[i] and
            // sources[i].
            mux.link = link(nullptr, Part::Choice, sources);
            recording.controls.push_back(std::move(mux));
        }
        m.destinations.push_back(std::move(recording));
    }
    // A card that opened but offers neither line counts as having no mixer.
    if (m.destinations.empty()) return {};
    return {std::move(m)};
}

} // namespace win::mm
