// A sound card's mixer for the tests: an alsa-lib control plugin holding
// the elements a usual card has. Every handle opened on it in the process
// shares the values, and a change is an event for every handle listening,
// as a real card reports changes, its own program's and others'.
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// Values are kept as long whatever the type: a boolean is 0 or 1, an enumerated value is an index
// into items, and count says how many of the two slots are in use. For an enumerated element the
// bound is items.size(), not min and max.
struct Elem {
    const char* name;
    snd_ctl_elem_type_t type;
    unsigned count;
    long min, max;
    std::vector<const char*> items;
    long values[2];
};

// An element's position here is its key in the callbacks below and in the event queues, so
// "Capture Source" is key 4 and its value 0 reads as "Mic".
std::vector<Elem> gElems = {
    {"Master Playback Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 87, {}, {60, 60}},
    {"Master Playback Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 0, 1, {}, {1, 1}},
    {"Capture Volume", SND_CTL_ELEM_TYPE_INTEGER, 2, 0, 63, {}, {40, 40}},
    {"Capture Switch", SND_CTL_ELEM_TYPE_BOOLEAN, 2, 0, 1, {}, {1, 1}},
    {"Capture Source", SND_CTL_ELEM_TYPE_ENUMERATED, 1, 0, 0, {"Mic", "Line", "Stereo Mix", "IEC958 In"}, {0, 0}},
    {"Mic Boost Volume", SND_CTL_ELEM_TYPE_INTEGER, 1, 0, 3, {}, {0, 0}},
};

// One opened handle. The ext struct lives inside it and its private_data points back here, so the
// Instance must stay at one address until Close deletes it.
struct Instance {
    snd_ctl_ext_t ext{};
    int pipe[2] = {-1, -1};
    bool subscribed = false;
    // Keys of changed elements, oldest first. Two changes before a read leave two entries, even
    // for the same element.
    std::deque<unsigned> pending;
};

// Guards the element values, gInstances and the subscribed and pending members of the instances.
// Names, types and ranges are not written after start-up, so the info callbacks read them without
// it.
std::mutex gLock;
std::vector<Instance*> gInstances;

Instance* Of(snd_ctl_ext_t* ext) { return static_cast<Instance*>(ext->private_data); }

// The caller must hold gLock already; the mutex is not recursive, so locking here would deadlock
// the write callbacks. The writer's own handle is in the list too and gets the event if it
// subscribed.
void Changed(snd_ctl_ext_key_t key)
{
    for (Instance* i : gInstances)
        if (i->subscribed) i->pending.push_back(unsigned(key));
}

void Close(snd_ctl_ext_t* ext)
{
    std::lock_guard g(gLock);
    Instance* in = Of(ext);
    // Taken off the list under the lock before the delete, so a write on another handle cannot
    // queue a key into freed memory.
    std::erase(gInstances, in);
    close(in->pipe[0]);
    close(in->pipe[1]);
    delete in;
}

int Count(snd_ctl_ext_t*) { return int(gElems.size()); }

int List(snd_ctl_ext_t*, unsigned offset, snd_ctl_elem_id_t* id)
{
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, gElems.at(offset).name);
    return 0;
}

// Matches by name alone, so names in gElems must be unique; "Capture Switch" gives key 3.
snd_ctl_ext_key_t Find(snd_ctl_ext_t*, const snd_ctl_elem_id_t* id)
{
    const char* name = snd_ctl_elem_id_get_name(id);
    for (size_t i = 0; i < gElems.size(); ++i)
        if (std::strcmp(gElems[i].name, name) == 0) return i;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

int Attribute(snd_ctl_ext_t*, snd_ctl_ext_key_t key, int* type, unsigned* acc, unsigned* count)
{
    *type = gElems[key].type;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *count = gElems[key].count;
    return 0;
}

int IntegerInfo(snd_ctl_ext_t*, snd_ctl_ext_key_t key, long* lo, long* hi, long* step)
{
    *lo = gElems[key].min;
    *hi = gElems[key].max;
    *step = 0;
    return 0;
}

int EnumInfo(snd_ctl_ext_t*, snd_ctl_ext_key_t key, unsigned* items)
{
    *items = unsigned(gElems[key].items.size());
    return 0;
}

int EnumName(snd_ctl_ext_t*, snd_ctl_ext_key_t key, unsigned item, char* name, size_t max)
{
    if (item >= gElems[key].items.size()) return -EINVAL;
    snprintf(name, max, "%s", gElems[key].items[item]);
    return 0;
}

int ReadInt(snd_ctl_ext_t*, snd_ctl_ext_key_t key, long* v)
{
    std::lock_guard g(gLock);
    for (unsigned i = 0; i < gElems[key].count; ++i) v[i] = gElems[key].values[i];
    return 0;
}

// Follows the ALSA write convention: 1 for a change, 0 for the same values, negative for an error.
// Writing 60, 50 over 60, 60 returns 1 and queues one event for the element, not one per value.
int WriteInt(snd_ctl_ext_t*, snd_ctl_ext_key_t key, long* v)
{
    std::lock_guard g(gLock);
    Elem& e = gElems[key];
    bool changed = false;
    for (unsigned i = 0; i < e.count; ++i) {
        if (v[i] < e.min || v[i] > e.max) return -EINVAL;
        changed |= e.values[i] != v[i];
        e.values[i] = v[i];
    }
    if (changed) Changed(key);
    return changed;
}

int ReadEnum(snd_ctl_ext_t*, snd_ctl_ext_key_t key, unsigned* v)
{
    std::lock_guard g(gLock);
    v[0] = unsigned(gElems[key].values[0]);
    return 0;
}

int WriteEnum(snd_ctl_ext_t*, snd_ctl_ext_key_t key, unsigned* v)
{
    std::lock_guard g(gLock);
    Elem& e = gElems[key];
    // The index is unsigned, so the upper bound is enough: with four items, 4 is refused.
    if (v[0] >= e.items.size()) return -EINVAL;
    const bool changed = e.values[0] != long(v[0]);
    e.values[0] = v[0];
    if (changed) Changed(key);
    return changed;
}

void Subscribe(snd_ctl_ext_t* ext, int on)
{
    std::lock_guard g(gLock);
    Of(ext)->subscribed = on;
}

// Returns 1 for an event handed out and -EAGAIN once the queue is empty, which ends a caller's
// read loop. The event names the element without its value, so a listener has to read that
// afterwards.
int ReadEvent(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned* mask)
{
    std::lock_guard g(gLock);
    Instance* in = Of(ext);
    if (in->pending.empty()) return -EAGAIN;
    const unsigned key = in->pending.front();
    in->pending.pop_front();
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, gElems[key].name);
    *mask = SND_CTL_EVENT_MASK_VALUE;
    return 1;
}

const snd_ctl_ext_callback_t kCallbacks = {
    .close = Close,
    .elem_count = Count,
    .elem_list = List,
    .find_elem = Find,
    .get_attribute = Attribute,
    .get_integer_info = IntegerInfo,
    .get_enumerated_info = EnumInfo,
    .get_enumerated_name = EnumName,
    .read_integer = ReadInt,
    .read_enumerated = ReadEnum,
    .write_integer = WriteInt,
    .write_enumerated = WriteEnum,
    .subscribe_events = Subscribe,
    .read_event = ReadEvent,
};

} // namespace

extern "C" {

SND_CTL_PLUGIN_DEFINE_FUNC(quenlotest)
{
    (void)root;
    (void)conf;
    auto* in = new Instance;
    if (pipe(in->pipe) < 0) {
        delete in;
        return -errno;
    }
    in->ext.version = SND_CTL_EXT_VERSION;
    in->ext.card_idx = 0;
    strcpy(in->ext.id, "QuenloTest");
    strcpy(in->ext.driver, "quenlotest");
    strcpy(in->ext.name, "Quenlo Test Card");
    strcpy(in->ext.longname, "Quenlo Test Card");
    strcpy(in->ext.mixername, "Quenlo Test Mixer");
    in->ext.poll_fd = in->pipe[0];
    in->ext.callback = &kCallbacks;
    in->ext.private_data = in;
    if (int err = snd_ctl_ext_create(&in->ext, name, mode); err < 0) {
        close(in->pipe[0]);
        close(in->pipe[1]);
        delete in;
        return err;
    }
    {
        std::lock_guard g(gLock);
        // Joined only after the handle exists, so a failed open leaves no pointer behind for
        // Changed to follow.
        gInstances.push_back(in);
    }
    *handlep = in->ext.handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(quenlotest)

} // extern "C"
