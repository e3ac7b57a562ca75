/*
 * Implements the room engine on top of at most one RoomConnection at a time. A command is encoded
 * by the Send template and queued on the connection, which EnterRoom must have created first. News
 * comes back on the connection's thread, is posted to the UI thread and reaches
 * EngineCore::Deliver or End there; Deliver updates the cached records and then calls the view
 * sink. Each connection carries the value gen had when it was made, so raising gen silences
 * whatever an older one still has in flight. The core is shared, which lets it outlive the engine
 * while a posted call is running.
 */
#include "libs/EngineHost/RoomEngine.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "libs/EngineHost/Host.h"
#include "libs/EngineHost/RoomConnection.h"
#include "libs/EngineHost/ServerStream.h"
#include "libs/sdk/EngineProtocol.h"

namespace enginehost {

using namespace sdk::engine;

// What the engine shares with the calls it posts. UI thread only, except
// that the connection's thread reaches it through weak references it locks
// on the UI thread.
struct EngineCore {
    sdk::IClientViewSink* sink = nullptr;
    // Never cleared once set: from then on entries, commands, new sinks and late news are all
    // ignored.
    bool closed = false;
    uint64_t gen = 0; // the current connection; older ones' news are dropped
    // Lets End tell a lost room from a failed entry.
    bool entered = false;
    int32_t userID = 0;
    std::vector<uint32_t> servers; // of the current entry: the only places a stream may be
    sdk::TMyUserRec my{};
    sdk::TRoomInfoRec room{};
    sdk::TRoomNoticesRec notices{};
    std::unique_ptr<RoomConnection> conn;

    ~EngineCore() { StopConnection(); }

    void StopConnection()
    {
        // conn is emptied before the join, so the core no longer offers a connection that is being
        // stopped.
        std::unique_ptr<RoomConnection> c = std::move(conn);
        if (c)
            c->Stop();
    }
    void Deliver(uint64_t g, Message msg);
    void End(uint64_t g, ConnEnd why);
    void Apply(const Message& msg);
};

namespace {

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

std::string IPText(uint32_t ip) // network order
{
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &ip, buf, sizeof buf);
    return buf;
}

} // namespace

// Brings the cached records in line with one message. Types without a branch change nothing here
// and merely pass on to the sink.
void EngineCore::Apply(const Message& msg)
{
    if (auto* m = std::get_if<MyInfo>(&msg)) {
        // The bytes are copied straight over the struct, so Record must hold at least sizeof my,
        // in the same layout.
        std::memcpy(&my, m->Record.data(), sizeof my);
        SanitizeMyInfo(my);
        my.UserID = userID; // the record is always our own
    } else if (auto* m = std::get_if<RoomInfo>(&msg)) {
        std::memcpy(&room, m->Room.data(), sizeof room);
        std::memcpy(&notices, m->Notices.data(), sizeof notices);
        SanitizeRoom(room, notices);
    } else if (auto* m = std::get_if<OnMoneyChanged>(&msg)) {
        my.Gold = m->Gold;
        my.Points = m->Points;
    } else if (auto* m = std::get_if<OnUserMicState>(&msg)) {
        // Only the own user's state is cached, here and in the branches below; news of other users
        // still reaches the sink.
        if (m->UserID == userID)
            my.MicKind = m->MicState;
    } else if (auto* m = std::get_if<OnUserRoleChanged>(&msg)) {
        if (m->UserID == userID)
            my.Role = m->Role;
    } else if (auto* m = std::get_if<OnUserRenamed>(&msg)) {
        if (m->UserID == userID) {
            my.NickName.Set(m->NickName);
            my.FaceIndex = m->FaceIndex;
        }
    } else if (auto* m = std::get_if<OnUserChatBanned>(&msg)) {
        if (m->UserID == userID)
            my.ChatBanned = m->Banned ? 1 : 0;
    } else if (auto* m = std::get_if<OnRoomNameChanged>(&msg)) {
        room.RoomName.Set(m->RoomName);
    } else if (std::holds_alternative<OnEnterRoom>(msg)) {
        entered = true;
    } else if (std::holds_alternative<OnDisconnect>(msg)) {
        entered = false;
    }
}

void EngineCore::Deliver(uint64_t g, Message msg)
{
    // Example: a first EnterRoom stamps its calls with 1 and a second raises gen to 2, so a
    // message of the first still waiting in the UI queue is dropped here.
    if (closed || g != gen)
        return;
    // This test comes before Apply and the sink, so a refused stream leaves no trace in either.
    // The connection itself stays open.
    if (auto* v = std::get_if<OnOpenVideo>(&msg); v && !NamesOnlyRoomServers(*v, servers)) {
        LogLine("Stream of " + std::to_string(v->UserID) + " refused: the room named " + IPText(v->IP1) + " / " +
                IPText(v->IP2) + ", not one of its servers");
        return;
    }
    // The records are updated first, so a sink that calls GetMyInfo or GetRoomInfo from its
    // callback already sees the new values. This also happens when no sink is set.
    Apply(msg);
    sdk::IClientViewSink* s = sink;
    if (!s)
        return;
    // The sink may close and release the engine in any of these calls; only
    // this core (held by the caller) is touched afterwards, and not here.
    CallSink(*s, msg);
}

void EngineCore::End(uint64_t g, ConnEnd why)
{
    if (closed || g != gen)
        return;
    // The sink may call EnterRoom from the calls below, so gen and entered are settled before it
    // is told.
    ++gen; // that connection has nothing more to say
    const bool wasIn = entered;
    entered = false;
    sdk::IClientViewSink* s = sink;
    if (!s)
        return;
    // Nothing in the engine dials again by itself; a new attempt takes another EnterRoom call.
    if (wasIn) {
        s->OnDisconnect("与房间服务器的连接已断开，正在重新连接...", 1);
        return;
    }
    // Here the entry was never completed, so each reason is reported as a failed entry; Lost and
    // BadData share one text.
    switch (why) {
    case ConnEnd::NoServer: s->OnEnterRoomFailed("无法连接房间服务器，请稍后再试！"); break;
    case ConnEnd::NoAnswer: s->OnEnterRoomFailed("房间服务器没有响应，请稍后再试！"); break;
    case ConnEnd::Lost:
    case ConnEnd::BadData: s->OnEnterRoomFailed("与房间服务器的连接已断开，请稍后再试！"); break;
    }
}

// ---------------------------------------------------------------- engine

TRoomEngine::TRoomEngine() : core_(std::make_shared<EngineCore>()) {}

TRoomEngine::~TRoomEngine()
{
    // A posted call may be holding the core at this moment, for example when the sink releases the
    // engine from a callback. Closing the core explicitly ends its work now instead of when that
    // last reference goes.
    core_->closed = true;
    core_->sink = nullptr;
    core_->StopConnection();
}

sdk::HRESULT TRoomEngine::QueryInterface(const sdk::GUID& iid, void** obj)
{
    if (!obj)
        return sdk::E_POINTER;
    if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientEngine) {
        // The caller receives a reference of its own and must Release it.
        AddRef();
        *obj = static_cast<sdk::IClientEngine*>(this);
        return sdk::S_OK;
    }
    *obj = nullptr;
    return sdk::E_NOINTERFACE;
}

// Returns 1 when the frame was queued, which says nothing about whether the server received or
// granted it. Returns 0 when the engine is closed, no connection exists or the frame fails the
// check. The check decodes the finished frame as the server's side would, so the limits live in
// the protocol code alone.
template <class M>
int32_t TRoomEngine::Send(const M& msg)
{
    if (core_->closed || !core_->conn)
        return 0;
    std::string frame = EncodeFrame(msg);
    // Nothing the server would refuse is sent: a refused frame costs the
    // whole connection (an over-long text, for one).
    if (DecodeFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Dir::ToServer).status !=
        DecodeStatus::Ok)
        return 0;
    core_->conn->Send(std::move(frame));
    return 1;
}

// The pointer is stored without taking a reference, so the sink must stay alive until it is
// replaced, set to null or dropped by CloseEngine.
void TRoomEngine::SetViewSink(sdk::IClientViewSink* ASink)
{
    if (!core_->closed)
        core_->sink = ASink;
}

// Servers are dialled in the order added. Changes here take effect at the next EnterRoom, which
// copies the list.
void TRoomEngine::AddServer(uint32_t AIP) { servers_.push_back(AIP); }
void TRoomEngine::ClearServers() { servers_.clear(); }

void TRoomEngine::EnterRoom(int32_t ARoomID, int32_t AUserID, const char* ARoomPassword, const char* APasswordMD5,
                            uint16_t ARoomPort, uint8_t AHidden)
{
    EngineCore& c = *core_;
    if (c.closed)
        return;
    // The old connection is cut and its thread joined before the new one is set up; no leave
    // message is sent for the old room.
    c.StopConnection();
    const uint64_t g = ++c.gen;
    c.entered = false;
    // Set before any message can arrive, because Apply compares against it to recognise the own
    // user.
    c.userID = AUserID;
    c.my.UserID = AUserID;

    sdk::engine::EnterRoom e;
    e.RoomID = ARoomID;
    e.UserID = AUserID;
    e.RoomPassword = Text(ARoomPassword);
    e.PasswordMD5 = Text(APasswordMD5);
    e.RoomPort = ARoomPort;
    e.Hidden = AHidden;
    RoomConnectionConfig cfg;
    cfg.Servers = servers_;
    // A separate copy, so a later ClearServers or AddServer does not change which stream addresses
    // this room may name.
    c.servers = servers_;
    // The override changes only the port dialled: with override 9000 and room port 6000 the
    // connection goes to 9000, while the request still says 6000.
    cfg.Port = RoomPortOverride() ? RoomPortOverride() : ARoomPort;
    cfg.Hello = EncodeFrame(e);

    // A strong reference would make a cycle, as the core owns the connection, which owns these
    // callbacks. It could also let the core die on the connection's thread, where ~EngineCore
    // would try to join that very thread. Locking inside the posted call keeps ownership on the UI
    // thread.
    std::weak_ptr<EngineCore> weak = core_;
    auto onMessage = [weak, g](Message m) {
        PostToUi([weak, g, m = std::move(m)]() mutable {
            if (auto core = weak.lock())
                core->Deliver(g, std::move(m));
        });
    };
    auto onEnd = [weak, g](ConnEnd why) {
        PostToUi([weak, g, why] {
            if (auto core = weak.lock())
                core->End(g, why);
        });
    };
    // On failure conn stays null, so later commands return 0. The report is posted like any other,
    // not made from inside EnterRoom.
    if (DecodeFrame(reinterpret_cast<const uint8_t*>(cfg.Hello.data()), cfg.Hello.size(), Dir::ToServer).status !=
        DecodeStatus::Ok) {
        onEnd(ConnEnd::NoAnswer); // texts too long to ask with: no server would answer
        return;
    }
    c.conn = std::make_unique<RoomConnection>(std::move(cfg), onMessage, onEnd);
}

void TRoomEngine::LeaveRoom()
{
    EngineCore& c = *core_;
    if (c.closed || !c.conn)
        return;
    // The order matters: once CloseAfterSend is called, the connection ignores further frames.
    // conn is kept so that its thread can still write the rest; the next EnterRoom, CloseEngine or
    // the destructor joins it and cuts off what is unsent.
    Send(sdk::engine::LeaveRoom{});
    c.conn->CloseAfterSend();
    ++c.gen; // nothing of that room reaches the sink any more
    c.entered = false;
}

// The commands from here on share one pattern: Text turns a null string into an empty one, and
// Send checks and queues. Those returning int32_t pass on Send's 1 or 0.
void TRoomEngine::TakeMic(int16_t AMicKind) { Send(sdk::engine::TakeMic{AMicKind}); }
void TRoomEngine::InviteToMic(int32_t AMicKind, int32_t AUserID) { Send(sdk::engine::InviteToMic{AMicKind, AUserID}); }
void TRoomEngine::DropMic() { Send(sdk::engine::DropMic{}); }
void TRoomEngine::CancelMic(int32_t AUserID) { Send(sdk::engine::CancelMic{AUserID}); }

void TRoomEngine::SendChat(int32_t AToUserID, const char* AToNickName, uint8_t AStealthily, uint8_t AAutoReply,
                           const char* AHtml)
{
    Send(sdk::engine::SendChat{AToUserID, Text(AToNickName), AStealthily, AAutoReply, Text(AHtml)});
}

int32_t TRoomEngine::SendGift(int32_t AToUserID, int32_t AGiftID, int32_t ACount, const char* AMessage)
{
    return Send(sdk::engine::SendGift{AToUserID, AGiftID, ACount, Text(AMessage)});
}

void TRoomEngine::GiveCheque(int32_t AToUserID, int32_t AGiftID, int32_t AAmount, const char* AToNickName)
{
    Send(sdk::engine::GiveCheque{AToUserID, AGiftID, AAmount, Text(AToNickName)});
}

// Points into the core, so it is valid only while the engine lives, and its contents change as
// messages arrive. After a new EnterRoom it keeps the previous room's values, apart from UserID,
// until MyInfo comes.
sdk::PMyUserRec TRoomEngine::GetMyInfo() { return &core_->my; }

int32_t TRoomEngine::ModifyMyInfo(const char* APasswordMD5, const char* ANickName, const char* ANewPasswordMD5,
                                  int32_t AFaceIndex)
{
    return Send(sdk::engine::ModifyMyInfo{Text(APasswordMD5), Text(ANickName), Text(ANewPasswordMD5), AFaceIndex});
}

int32_t TRoomEngine::ExchangePoints(int32_t AAmount) { return Send(sdk::engine::ExchangePoints{AAmount}); }
void TRoomEngine::RollDice(int32_t ACount) { Send(sdk::engine::RollDice{ACount}); }
void TRoomEngine::AddFavorite() { Send(sdk::engine::AddFavorite{}); }
void TRoomEngine::QueryUserInfo(int32_t AUserID) { Send(sdk::engine::QueryUserInfo{AUserID}); }

void TRoomEngine::PutSeal(int32_t AToUserID, int32_t ASealKey, const char* AToNickName)
{
    Send(sdk::engine::PutSeal{AToUserID, ASealKey, Text(AToNickName)});
}

void TRoomEngine::ClearSeal(int32_t AUserID, const char* ANickName)
{
    Send(sdk::engine::ClearSeal{AUserID, Text(ANickName)});
}

void TRoomEngine::QueryUserIP(int32_t AUserID) { Send(sdk::engine::QueryUserIP{AUserID}); }
int32_t TRoomEngine::AddTempManager(int32_t AUserID) { return Send(sdk::engine::AddTempManager{AUserID}); }
int32_t TRoomEngine::RemoveTempManager(int32_t AUserID) { return Send(sdk::engine::RemoveTempManager{AUserID}); }
void TRoomEngine::AddRoomManager(int32_t AUserID) { Send(sdk::engine::AddRoomManager{AUserID}); }

int32_t TRoomEngine::KickUser(uint8_t AOperation, int32_t AUserID)
{
    return Send(sdk::engine::KickUser{AOperation, AUserID});
}

int32_t TRoomEngine::SendRoomNotice(const char* AHtml) { return Send(sdk::engine::SendRoomNotice{Text(AHtml)}); }
int32_t TRoomEngine::SendSystemNotice(const char* AText) { return Send(sdk::engine::SendSystemNotice{Text(AText)}); }
int32_t TRoomEngine::SendHorn(const char* AHtml) { return Send(sdk::engine::SendHorn{Text(AHtml)}); }

// Both pointers refer to the live records, which the next RoomInfo message overwrites in place.
// Copy what has to last.
sdk::PRoomInfoRec TRoomEngine::GetRoomInfo() { return &core_->room; }
sdk::PRoomNoticesRec TRoomEngine::GetRoomNotices() { return &core_->notices; }

// Sends the caller's records without storing them: the cached ones change only when the server
// sends RoomInfo or a new room name. A null for either record returns 0.
int32_t TRoomEngine::SaveRoomInfo(sdk::PRoomInfoRec ARoom, sdk::PRoomNoticesRec ANotices)
{
    if (!ARoom || !ANotices)
        return 0;
    sdk::engine::SaveRoomInfo m;
    // The structs travel as raw memory, so changing their layout changes the protocol too.
    std::memcpy(m.Room.data(), ARoom, sizeof *ARoom);
    std::memcpy(m.Notices.data(), ANotices, sizeof *ANotices);
    return Send(m);
}

void TRoomEngine::RequestPrivateVideo(int32_t AUserID) { Send(sdk::engine::RequestPrivateVideo{AUserID}); }
void TRoomEngine::ClosePrivateVideo(int32_t AUserID) { Send(sdk::engine::ClosePrivateVideo{AUserID}); }
int32_t TRoomEngine::CutPersonMic(int32_t AUserID) { return Send(sdk::engine::CutPersonMic{AUserID}); }

void TRoomEngine::ReplyMicRequest(int32_t AUserID, int32_t AAgree)
{
    Send(sdk::engine::ReplyMicRequest{AUserID, AAgree});
}

void TRoomEngine::BanChat(int32_t AUserID, int32_t AKind, int32_t ADuration, uint8_t ABan)
{
    Send(sdk::engine::BanChat{AUserID, AKind, ADuration, ABan});
}

void TRoomEngine::CloseEngine()
{
    // Closed for good: the engine object stays until its last Release, but EnterRoom does nothing
    // from here on. The connection is cut without a leave message. The destructor repeats these
    // steps harmlessly, as conn is then already empty.
    core_->closed = true;
    core_->sink = nullptr;
    core_->StopConnection();
}

} // namespace enginehost
