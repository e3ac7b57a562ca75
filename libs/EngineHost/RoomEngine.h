#pragma once
// The room engine: one per room window. Operations come from the UI thread;
// they are sent to the room server as messages of the engine protocol. What
// the server says comes back through the connection's thread and reaches the
// view sink on the UI thread, posted through the program's queue.
//
// Lifetime: the state that posted calls need lives in a shared core, so the
// room may close and release the engine from inside a sink call (it does so
// on a disconnection of kind 1); the call then returns into live code. After
// CloseEngine no sink slot is called again.

#include <memory>
#include <vector>

#include "libs/sdk/ClientEngine.h"

namespace enginehost {

struct EngineCore;

class TRoomEngine final : public sdk::IClientEngine, public sdk::RefCounted<TRoomEngine> {
public:
    TRoomEngine();
    ~TRoomEngine() override;

    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override;
    int32_t AddRef() override { return AddRefImpl(); }
    int32_t Release() override { return ReleaseImpl(); }

    void SetViewSink(sdk::IClientViewSink* ASink) override;
    void AddServer(uint32_t AIP) override;
    void ClearServers() override;
    void EnterRoom(int32_t ARoomID, int32_t AUserID, const char* ARoomPassword, const char* APasswordMD5,
                   uint16_t ARoomPort, uint8_t AHidden) override;
    void LeaveRoom() override;
    void TakeMic(int16_t AMicKind) override;
    void InviteToMic(int32_t AMicKind, int32_t AUserID) override;
    void DropMic() override;
    void CancelMic(int32_t AUserID) override;
    void Unused10() override {}
    void SendChat(int32_t AToUserID, const char* AToNickName, uint8_t AStealthily, uint8_t AAutoReply,
                  const char* AHtml) override;
    int32_t SendGift(int32_t AToUserID, int32_t AGiftID, int32_t ACount, const char* AMessage) override;
    void GiveCheque(int32_t AToUserID, int32_t AGiftID, int32_t AAmount, const char* AToNickName) override;
    sdk::PMyUserRec GetMyInfo() override;
    int32_t ModifyMyInfo(const char* APasswordMD5, const char* ANickName, const char* ANewPasswordMD5,
                         int32_t AFaceIndex) override;
    int32_t ExchangePoints(int32_t AAmount) override;
    void RollDice(int32_t ACount) override;
    void AddFavorite() override;
    void QueryUserInfo(int32_t AUserID) override;
    void PutSeal(int32_t AToUserID, int32_t ASealKey, const char* AToNickName) override;
    void ClearSeal(int32_t AUserID, const char* ANickName) override;
    void QueryUserIP(int32_t AUserID) override;
    int32_t AddTempManager(int32_t AUserID) override;
    int32_t RemoveTempManager(int32_t AUserID) override;
    void AddRoomManager(int32_t AUserID) override;
    int32_t KickUser(uint8_t AOperation, int32_t AUserID) override;
    int32_t SendRoomNotice(const char* AHtml) override;
    int32_t SendSystemNotice(const char* AText) override;
    int32_t SendHorn(const char* AHtml) override;
    sdk::PRoomInfoRec GetRoomInfo() override;
    sdk::PRoomNoticesRec GetRoomNotices() override;
    int32_t SaveRoomInfo(sdk::PRoomInfoRec ARoom, sdk::PRoomNoticesRec ANotices) override;
    void RequestPrivateVideo(int32_t AUserID) override;
    void ClosePrivateVideo(int32_t AUserID) override;
    int32_t CutPersonMic(int32_t AUserID) override;
    void ReplyMicRequest(int32_t AUserID, int32_t AAgree) override;
    void BanChat(int32_t AUserID, int32_t AKind, int32_t ADuration, uint8_t ABan) override;
    void CloseEngine() override;

private:
    template <class M>
    int32_t Send(const M& msg);

    std::shared_ptr<EngineCore> core_;
    std::vector<uint32_t> servers_;
};

} // namespace enginehost
