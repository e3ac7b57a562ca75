#pragma once
// A view sink that ignores every event: the base of doubles and benchmark
// receivers that watch only a few slots and override just those. It is not
// counted (its owner keeps it alive for as long as an engine holds it), and
// it answers the two questions neutrally: no gift is a top gift, no unit.

#include "libs/sdk/ClientEngine.h"

namespace sdk {

class TNullViewSink : public IClientViewSink {
public:
    HRESULT QueryInterface(const GUID& iid, void** obj) override
    {
        if (!obj)
            return E_POINTER;
        if (iid == IID_IInterface || iid == IID_IClientViewSink) {
            *obj = static_cast<IClientViewSink*>(this);
            return S_OK;
        }
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

    void OnChatMessage(const char*, uint8_t, int32_t) override {}
    void OnEnterRoom(const char*, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t) override {}
    void OnMoneyChanged(int32_t, int32_t) override {}
    void OnEnterRoomFailed(const char*) override {}
    void OnRollingTip(const char*) override {}
    void OnRoomNote(const char*) override {}
    void OnHornMessage(const char*) override {}
    void OnUserEnter(int32_t, const char*, int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t,
                     int32_t) override {}
    void OnUserLeave(int32_t) override {}
    void OnUserMicState(int32_t, int32_t, int32_t, int32_t, int16_t) override {}
    void OnUserRoleChanged(int32_t, int16_t) override {}
    void OnUserRenamed(int32_t, const char*, int16_t) override {}
    void OnUserDetail(int32_t, int32_t, int32_t, uint32_t) override {}
    void OnRoomNameChanged(int32_t, const char*) override {}
    void OnOpenVideo(uint8_t, int32_t, const char*, int16_t, int16_t, uint32_t, uint32_t, uint16_t, uint64_t) override {}
    void OnCloseVideo(int32_t, int16_t) override {}
    void OnPrivateMicCut(int32_t, const char*) override {}
    void OnDisconnect(const char*, int32_t) override {}
    void OnAutoReply(int32_t, const char*, int32_t) override {}
    void OnColorWordMessage(const char*, const char*, const char*, int32_t, int32_t, int16_t, int16_t, int16_t,
                            int16_t, int32_t, int32_t) override {}
    void OnUserChatBanned(int32_t, int32_t, uint8_t) override {}
    void OnGiftRecord(int32_t, int32_t, const char*, const char*, int32_t, int32_t, int32_t, const char*, int32_t,
                      int32_t) override {}
    void OnPersonMicChanged(int32_t, const char*, int16_t, int16_t, int16_t) override {}
    void OnUserSealChanged(int32_t, int32_t) override {}
    void OnShake() override {}
    int32_t IsTopGift(int32_t) override { return 0; }
    const char* GetGiftUnit(int16_t) override { return ""; }
    void OnHideStealthRoles() override {}
};

} // namespace sdk
