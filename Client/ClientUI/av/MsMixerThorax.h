#pragma once
// An object tree over the mixer: the system holds one mixer per device, a
// mixer its destination lines, a destination its source lines, every line
// its controls. Each object keeps the record it was read from and reads it
// lazily (a stale flag turns false after the first good read); every
// platform call leaves its code in the object's LastResult. Nothing here
// raises or shows anything.
//
// A level is rebuilt from scratch by its Refresh: objects fetched from it
// before are freed. Lines and controls are queried by device number; only
// the capability query and mixerClose use the identifier (the device number,
// or the handle while open).

#include "platform/components/Component.h"
#include "platform/components/Strings.h"
#include "platform/win/Multimedia.h"

#include <memory>
#include <string>
#include <vector>

class tMsMixerSystem;
class tMsMixer;
class tMsMixerLine;
class tMsMixerControl;

class tMsMixerSystem : public TComponent {
public:
    explicit tMsMixerSystem(TComponent* AOwner);
    ~tMsMixerSystem() override;
    const char* ClassName() const override { return "tMsMixerSystem"; }

    // Lists the devices from the highest number down: Mixers(0) is the last device.
    virtual void Refresh();
    unsigned MixerCount() const { return unsigned(mixers_.size()); }
    // nullptr at or past the count.
    tMsMixer* Mixers(unsigned Index) const;

private:
    std::vector<std::unique_ptr<tMsMixer>> mixers_;
};

class tMsMixer : public TObject {
public:
    tMsMixer(tMsMixerSystem* ASystem, win::UINT ADeviceIndex);
    ~tMsMixer() override;
    tMsMixer(const tMsMixer&) = delete;
    tMsMixer& operator=(const tMsMixer&) = delete;

    virtual bool Open();
    virtual void Close();
    // True while a handle from Open is held.
    bool IsOpen() const { return handle_ != 0; }
    bool SetActive(bool Value);

    // Read on first use; a failed read leaves the zero-filled record.
    const win::MIXERCAPS& Caps();
    void RefreshDestinations();
    unsigned DestinationCount() const { return unsigned(destinations_.size()); }
    tMsMixerLine* Destinations(unsigned Index) const;

    tMsMixerSystem* System() const { return system_; }
    win::UINT DeviceIndex() const { return deviceIndex_; }
    // The device number, or the handle while open.
    uintptr_t Identifier() const { return handle_ ? uintptr_t(handle_) : uintptr_t(deviceIndex_); }
    win::HMIXER Handle() const { return handle_; }
    win::MMRESULT LastResult() const { return lastResult_; }
    bool CapsStale() const { return capsStale_; }

    // Where change messages go when the mixer is opened; 0 = none.
    win::HWND CallbackWindow = 0;

private:
    tMsMixerSystem* system_;
    win::UINT deviceIndex_;
    win::HMIXER handle_ = 0;
    win::MMRESULT lastResult_ = 0;
    win::MIXERCAPS caps_;
    bool capsStale_ = true;
    std::vector<std::unique_ptr<tMsMixerLine>> destinations_;
};

class tMsMixerLine : public TObject {
public:
    tMsMixerLine(tMsMixer* AMixer, bool AIsSource, win::DWORD ADestination);
    ~tMsMixerLine() override;
    tMsMixerLine(const tMsMixerLine&) = delete;
    tMsMixerLine& operator=(const tMsMixerLine&) = delete;

    const win::MIXERLINE& LineInfo();

    // Lists the sources from the highest number down (a no-op on a source
    // line): a source's position is the item index of the destination's mux.
    void RefreshSources();
    unsigned SourceCount() const { return unsigned(sources_.size()); }
    tMsMixerLine* Sources(unsigned Index) const;

    void RefreshControls();
    unsigned ControlCount() const { return unsigned(controls_.size()); }
    tMsMixerControl* Controls(unsigned Index) const;

    tMsMixer* Mixer() const { return mixer_; }
    bool IsSource() const { return isSource_; }
    bool InfoStale() const { return infoStale_; }
    win::MMRESULT LastResult() const { return lastResult_; }

private:
    tMsMixer* mixer_;
    bool isSource_;
    win::MIXERLINE line_;
    bool infoStale_ = true;
    win::MMRESULT lastResult_ = 0;
    std::vector<std::unique_ptr<tMsMixerLine>> sources_;
    std::vector<std::unique_ptr<tMsMixerControl>> controls_;
};

class tMsMixerControl : public TObject {
public:
    tMsMixerControl(tMsMixerLine* ALine, const win::MIXERCONTROL& AInfo);
    ~tMsMixerControl() override;
    tMsMixerControl(const tMsMixerControl&) = delete;
    tMsMixerControl& operator=(const tMsMixerControl&) = delete;

    const win::MIXERCONTROL& ControlInfo() const { return info_; }
    bool IsCustom() const { return info_.dwControlType == win::MIXERCONTROL_CONTROLTYPE_CUSTOM; }
    bool IsMultiple() const { return info_.fdwControl & win::MIXERCONTROL_CONTROLF_MULTIPLE; }
    bool IsUniform() const { return info_.fdwControl & win::MIXERCONTROL_CONTROLF_UNIFORM; }
    // 0 for a custom control, 1 for a uniform one, else the line's channels.
    win::DWORD ChannelCount() const;

    // Reads the item names (list types) and the values while stale.
    const win::MIXERCONTROLDETAILS& Details();

    // Slots outside the buffer (a failed read, a type without values) read
    // as 0 and are not written.
    win::LONG GetValue(uint8_t Channel, int Item);
    bool GetBoolean(uint8_t Channel, int Item);
    // No read of its own; empty outside the names read.
    std::string GetListText(uint8_t Channel, int Item) const;
    void SetValue(uint8_t Channel, int Item, win::LONG Value);
    void SetBoolean(uint8_t Channel, int Item, bool Value);
    // Sends the whole value buffer.
    void ApplyDetails();

    tMsMixerLine* Line() const { return line_; }
    bool DetailsStale() const { return detailsStale_; }
    win::MMRESULT LastResult() const { return lastResult_; }
    const TStringList& ListTexts() const { return listTexts_; }
    win::HWND OwnerWindow() const { return ownerWindow_; }

private:
    size_t SlotIndex(uint8_t Channel, int Item) const;
    void Resize();

    tMsMixerLine* line_;
    win::MIXERCONTROL info_;
    win::MIXERCONTROLDETAILS details_;
    std::vector<char> buffer_;
    bool detailsStale_ = true;
    win::MMRESULT lastResult_ = 0;
    TStringList listTexts_;
    win::HWND ownerWindow_ = 0;
};
