#pragma once
// The room server's logic, free of sockets: sessions (one per engine
// connection) enter rooms and act through the engine protocol; the service
// answers through the Send hook. Bots are members without a session, driven
// by a small script (StepBots), so a room is never empty in the demo.
//
// Rights follow the member's role in the room: the account's role, raised to
// 50 for the room's master, 49 for its owners and 30 for its managers.
// A manager (role 29 and above) acts on members of a lower role only.
//
// Everything runs on the caller's thread (the service's loop).

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "libs/sdk/AutoReplyPace.h"
#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/EngineProtocol.h"
#include "server/AccountStore.h"
#include "server/MediaRelay.h"
#include "server/PasswordPace.h"
#include "server/ServerData.h"

namespace server {

using SessionID = int32_t;

// A member of a room with a connection.
struct OnlineMember {
    int32_t UserID;
    SessionID Session;
};

// Where a member finds a holder's stream, and the pass he shows there.
struct MediaPass {
    uint16_t Port = 0;
    uint64_t Token = 0;
};

struct RoomHooks {
    std::function<void(SessionID, std::string_view frame)> Send;
    // One frame to every member listed but exceptUser; without it, Send is
    // called for each.
    std::function<void(const std::vector<OnlineMember>&, int32_t exceptUser, std::string_view frame)> Broadcast = {};
    // The media relay's port for a mic's stream (a holder's mic in one room,
    // opened on first ask; 0 when there is none) with the pass that lets one
    // member receive it; the same with a new pass that lets the holder alone
    // publish (given with each mic he gets); the member's leave to receive
    // it ended; the stream's end once the holder left the mic.
    std::function<MediaPass(const MicID& mic, int32_t memberID)> MediaAdmit = {};
    std::function<MediaPass(const MicID& mic)> MediaPublish = {};
    std::function<void(const MicID& mic, int32_t memberID)> MediaRevoke = {};
    std::function<void(const MicID& mic)> MediaClosed = {};
    // An account's money changed (to keep it beyond the process).
    std::function<void()> AccountsChanged = {};
    // What the rooms keep changed (settings, blacklists, bans): KeptState
    // has it.
    std::function<void()> RoomsChanged = {};
    // True while what the service changes cannot be kept (its state cannot
    // be written): every act it would keep (paid acts, profile changes,
    // room settings, managers, blacklists and bans) is refused with a
    // notice that says so.
    std::function<bool()> CannotKeep = {};
    // A newcomer's member list is not built in one piece: BeginList tells the
    // connection to hold what is sent to the session from now on and to ask
    // ListMore for the list as its socket drains; FinishList asks it to take
    // the rest of the list at once (the session is about to enter again).
    // Without these hooks the list is sent at once through Send.
    std::function<void(SessionID)> BeginList = {};
    // The connected members of a room are about to change (a hook that
    // holds broadcasts back gives them out now, to those who were there).
    std::function<void()> MembersChanging = {};
    std::function<void(SessionID)> FinishList = {};
};

struct RoomOptions {
    // A member's lines closer than this are refused; so are his gifts, dice,
    // profile changes, point exchanges, mic changes, horns, seals, requests
    // to watch a private mic, a manager's acts on members, room notices and
    // settings, and entries (an entry waits this long after the account's
    // last leave from that room, and twice as long after its last entry
    // there, so that comings and goings are no more than its lines), each
    // kind on its own and counted for the account across rooms and
    // connections. A member's automatic replies keep a pace of their own.
    int MinChatIntervalMs = 300;
    // Monotonic milliseconds; the system's monotonic clock when empty.
    std::function<int64_t()> Clock = {};
    // Wall-clock milliseconds, for what outlives the process (chat bans);
    // the system's when empty.
    std::function<int64_t()> WallClock = {};
    // The pace of wrong passwords, shared with the service's other doors;
    // the room service keeps one of its own when none is given.
    std::shared_ptr<PasswordPace> Passwords = {};
};

class RoomService {
public:
    RoomService(AccountStore& accounts, const ServerData& data, RoomHooks hooks, RoomOptions options = {});

    // A connection opened (from the client's address: its password tries are
    // paced by it, address bans match it) or closed (closing leaves the room).
    void OnConnect(SessionID s, std::string address = {});
    void OnClose(SessionID s);
    // One decoded message of a session: 0 when it was taken; else a password
    // try that is not due yet, not taken: the caller offers it again (with
    // what the session sent after it) from the monotonic ms returned. One
    // held as long as the pace holds a try is answered with when to come
    // back instead (sdk::TryLaterText), not judged, and taken.
    int64_t OnMessage(SessionID s, const sdk::engine::Message& m);

    // Appends the next records of the session's member list to out, until out
    // holds budget bytes; true once the list is complete (or gone with the
    // session). Members who entered after the newcomer are not listed: their
    // entry reaches the newcomer as an event.
    bool ListMore(SessionID s, std::string& out, size_t budget);
    // Whether the session is in a room.
    bool InRoom(SessionID s) const;
    // Sessions in rooms of accounts that are in several rooms, all but one
    // of each such account's: what may give way when descriptors are short
    // without taking anyone's only place.
    std::vector<SessionID> SpareSessions() const;

    // One step of every bot's script.
    void StepBots();

    struct RoomSummary {
        int32_t RoomID;
        std::string Name;
        int32_t Area;
        bool HasPassword;
        int32_t Members;
    };
    std::vector<RoomSummary> Rooms() const;
    int32_t MemberCount(int32_t roomID) const;
    // What the rooms keep beyond a restart, with the accounts' next id.
    ServiceState KeptState();
    // The same for the rooms whose kept state changed since the last call
    // (either call); a room that no longer keeps anything is listed empty.
    ServiceState TakeKeptChanges();
    // What the room keeps changed (settings, lists, its owners' addresses).
    void KeptChanged(int32_t roomID);
    // The act of the member on session s could not be kept: he is told so
    // in the words of a refusal; false when s is in no room.
    bool NotKept(SessionID s);
    // Takes a room back to what is kept of it (over rooms.ini's settings),
    // when what changed it could not be kept.
    void RestoreKept(int32_t roomID, const KeptRoom& kept);
    // The account was taken back so: its members show it as it is again.
    void RestoreAccount(int32_t userID);
    // A seal on a member is not kept, but its price is: the seals the act in
    // progress put on or took off go with its batch (0: it keeps nothing),
    // and are taken back if the batch is not kept.
    void Sealed(uint64_t batch);
    void BatchKept(uint64_t batch, bool kept);
    // Whether the account is a member of a room on a connection.
    bool Present(int32_t userID) const;
    // A room's banned addresses hold at most this many (its blacklist takes
    // accounts there are, each once: it needs no bound of its own).
    static constexpr size_t kMaxAddressBans = 1000;

private:
    // When a member last did something of one kind, so that he does it at
    // most once a MinChatIntervalMs.
    struct Pace {
        int64_t Last = 0; // monotonic ms
        bool Used = false;
        bool TooSoon(int64_t now, int interval) const { return Used && now - Last < interval; }
        void Mark(int64_t now)
        {
            Last = now;
            Used = true;
        }
    };
    // An account's paces. They are the account's, not one room member's:
    // leaving and entering again, on this connection or another, or acting
    // in another room, starts none of them afresh.
    // Each counts what was done, not what was refused (the profile aside:
    // a wrong password counts, or passwords could be guessed at full speed).
    // What others see or are asked about has a pace; what follows something
    // paced (leaving the mic, answering or ending a view) needs none.
    struct Paces {
        Pace Lines;     // chat lines, dice, and the public lines of gifts and cheques
        Pace Profile;   // nickname, avatar, password
        Pace Exchange;  // points to gold
        Pace Mic;       // taking the mic (leaving it follows)
        Pace Horn;      // a horn goes to every room
        Pace Seal;      // putting a seal on a member or taking one off
        Pace Request;   // asking to watch a member's private mic
        Pace Manage;    // a manager's acts on a member: mic invitations, roles, chat bans
        Pace RoomNotes; // room notices and settings, system notices
        Pace AutoReplies; // automatic replies the service asked for
        // Entering and leaving, by room: an entry waits for both in that room
        // (other rooms may be entered at once).
        struct Comings {
            Pace Entered, Left;
        };
        std::map<int32_t, Comings> Presence;
        // Asking this account's client for automatic replies, at the pace
        // its replies keep; the senders asked, with when, until the reply came.
        sdk::TAutoReplyPace ReplyAsked;
        std::map<int32_t, int64_t> ReplyAsks;
    };
    struct Member {
        int32_t UserID = 0;
        SessionID Session = -1; // -1: a bot
        std::string NickName;
        int16_t FaceIndex = 0, Role = 1, BaseRole = 1, Level = 100, Star = 0;
        int16_t MicState = 0; // 0 off, 1 public, 2..4 private kinds
        int16_t Frame = -1;   // fixed frame 0..2 while on the public mic
        uint8_t Hidden = 0;
        int64_t ChatBannedUntil = 0; // monotonic ms
        int32_t SealKey = 0;
        uint64_t JoinSeq = 0;     // order of entry, for member lists in progress
        int32_t OnlineSlot = -1;  // index in Room::Online while it has a session
        std::set<int32_t> Viewers;  // who watch this member's private mic
        std::set<int32_t> Requests; // pending consent requests
        std::map<int32_t, int16_t> Invitations; // pending mic invitations: the mic's kind by inviter
    };
    struct Room {
        RoomConfig Cfg;
        std::map<int32_t, Member> Members; // by user id
        // The members with a connection, so that a broadcast costs one step a
        // member.
        std::vector<OnlineMember> Online;
        std::array<int32_t, 3> Frames{};   // user id per fixed frame, 0 = free
        std::deque<int32_t> MicQueue;
        std::set<int32_t> Blacklist;
        std::set<std::string> AddressBans;
        // Listed by a temporary manager: they last while he is here and
        // are never kept (id or address -> the manager's id).
        std::map<int32_t, int32_t> HeldBlacklist;
        std::map<std::string, int32_t> HeldAddressBans;
        std::map<int32_t, int64_t> ChatBans; // user id -> end, wall ms
        bool Saved = false;                  // the owner saved its settings
        uint32_t GiftSpeed = 1;
        std::string RoomNote;
    };
    struct Session {
        int32_t RoomID = 0;
        int32_t UserID = 0;
        // The member list in progress: ids above ListAfter of members who
        // entered before ListBefore are still to be sent.
        bool Listing = false;
        int64_t ListAfter = 0;
        uint64_t ListBefore = 0;
        int64_t HeldSince = 0; // when the password try waiting now was first held
    };
    struct Bot {
        BotConfig Cfg;
        size_t Next = 0;
    };

    template <class M>
    void Send(const Member& to, const M& msg);
    template <class M>
    void Broadcast(Room& r, const M& msg, int32_t exceptUser = 0);
    void Notice(const Member& to, std::string_view text); // private plain notice
    void PublicLine(Room& r, std::string_view html, int32_t type);

    Room* FindRoom(int32_t id);
    Member* Actor(SessionID s, Room** room);
    static bool IsManager(const Member& m) { return m.Role >= 29; }
    // A manager acts only on those below him, judged by the target's role
    // whether he is in the room or not (RoleIn), so that nothing done to an
    // absent member goes beyond what could be done to him present.
    bool CanManage(const Room& r, const Member& actor, int32_t targetID) const
    {
        return IsManager(actor) && actor.Role > RoleIn(r, targetID);
    }
    int16_t RoomRole(const Room& r, const Account& a) const;
    // Whether a member's rights here are kept ones (the room's kept roles,
    // his account's), unlike a temporary manager's: only such a member acts
    // on members away, and only his acts outlast him.
    bool KeptRights(const Room& r, const Member& m) const;
    // A temporary manager's entries go with him.
    static void DropHeldEntries(Room& r, int32_t managerID);
    // The role of a member here (a temporary manager's included), or the
    // one the room's kept roles and his account give him when he is away.
    int16_t RoleIn(const Room& r, int32_t userID) const;
    // A member as the account stands, in the role it has in this room.
    Member MemberOf(const Room& r, const Account& a) const;
    std::string Link(const Member& m) const;

    sdk::engine::OnUserEnter EnterEvent(const Member& m, int64_t now) const;
    sdk::engine::MyInfo MyInfoOf(const Member& m) const;
    // The room's record; its password only for those who may change it.
    sdk::engine::RoomInfo RoomInfoOf(const Room& r, bool withPassword) const;
    static bool SeesRoomPassword(const Member& m);
    // The room's record to everyone in it, each as he may see it.
    void BroadcastRoomInfo(Room& r);

    // When a message that carries a password may be judged (0: it carries none).
    int64_t PasswordDue(SessionID s, const sdk::engine::Message& msg);
    void Enter(SessionID s, const sdk::engine::EnterRoom& m);
    bool Join(Room& r, Member m, bool announce);
    // Cfg.Crowd scripted members of mixed roles and levels (ids from 900000).
    void FillCrowd(Room& r);
    void Leave(Room& r, int32_t userID, bool announce);
    void Remove(Room& r, std::map<int32_t, Member>::iterator it);
    // True when the member took the mic or joined its queue.
    bool DoTakeMic(Room& r, Member& m, int16_t kind);
    // Whether the inviter may invite to a mic of this kind.
    static bool MayInvite(const Member& inviter, int16_t kind);
    void DoDropMic(Room& r, Member& m);
    // The event that opens a holder's stream for one member, with his pass:
    // the holder's own event carries his publishing pass.
    sdk::engine::OnOpenVideo OpenVideo(const Room& r, const Member& holder, int32_t memberID, int16_t kind, int16_t frame);
    void RevokeMedia(const Room& r, int32_t holderID, int32_t memberID);
    void OpenPublicFrame(Room& r, Member& m, int16_t frame);
    // True when the viewer was not watching yet.
    bool OpenPrivateView(Room& r, Member& holder, Member& viewer);
    void ClosePrivateView(Room& r, Member& holder, int32_t viewerID, bool cutByHolder);
    void Chat(Room& r, Member& m, const sdk::engine::SendChat& c);
    // A whisper from sender asks to's client for an automatic reply, once a
    // while for each sender.
    void AskAutoReply(Member& to, const Member& sender, int64_t now);
    // True when the account's client owed the service a reply to that
    // member (it is owed no more).
    bool TakeAutoReplyAsk(int32_t userID, int32_t toID);
    void Gift(Room& r, Member& from, int32_t toID, int32_t giftID, int32_t count, std::string_view message,
              bool cheque);
    void MoneyChanged(const Member& m);
    void Kick(Room& r, Member& actor, uint8_t op, int32_t userID);
    // The one question every act the service keeps asks before it is done:
    // false (and the member told why) while nothing can be kept.
    static constexpr const char* kCannotKeepNotice = "服务器暂时无法保存数据，此操作已暂停，请稍后再试。";
    bool MayKeep(const Member& m);
    void ApplyKept(Room& r, const KeptRoom& kept);
    std::map<int32_t, RoomConfig> base_; // as rooms.ini has them
    KeptRoom KeptOf(int32_t id, Room& r, int64_t now);
    int64_t WallNow() const;
    void SaveRoom(Room& r, Member& actor, const sdk::engine::SaveRoomInfo& m);
    void Dispatch(SessionID s, const sdk::engine::Message& msg);
    // The acting member of a message and his room.
    struct Act {
        SessionID s;
        Room& r;
        Member& m;
    };
    static Member* Target(Room& r, int32_t userID);
    void NoRight(const Member& m);
    // A text for others holds to its input's bound and characters
    // (sdk::CheckRelayedText); else the sender hears why and it goes nowhere.
    bool Relays(const Member& m, std::string_view text, size_t maxTextBytes, TextShape shape = TextShape::Line);
    // False (and the member told so) when his last action of this kind was
    // too recent; else the action counts from now.
    bool Paced(Member& m, Pace& pace);
    // True (and the member told so, by the text given) when his last action
    // of this kind was too recent; the caller marks the pace once it is done.
    bool Waits(const Member& m, const Pace& pace, std::string_view text);
    bool Waits(const Member& m, const Pace& pace);
    void Done(Pace& pace) { pace.Mark(Now()); }
    int64_t Now() const;
    Paces& PacesOf(int32_t userID) { return paces_[userID]; }
    // The member a message names when it is the actor himself or one he may
    // manage (else he is told he may not); null when there is none.
    void On(Act& act, const sdk::engine::LeaveRoom& x);
    void On(Act& act, const sdk::engine::TakeMic& x);
    void On(Act& act, const sdk::engine::InviteToMic& x);
    void On(Act& act, const sdk::engine::DropMic& x);
    void On(Act& act, const sdk::engine::CancelMic& x);
    void On(Act& act, const sdk::engine::SendChat& x);
    void On(Act& act, const sdk::engine::SendGift& x);
    void On(Act& act, const sdk::engine::GiveCheque& x);
    void On(Act& act, const sdk::engine::ModifyMyInfo& x);
    void On(Act& act, const sdk::engine::ExchangePoints& x);
    void On(Act& act, const sdk::engine::RollDice& x);
    void On(Act& act, const sdk::engine::AddFavorite& x);
    void On(Act& act, const sdk::engine::QueryUserInfo& x);
    void On(Act& act, const sdk::engine::QueryUserIP& x);
    void On(Act& act, const sdk::engine::PutSeal& x);
    void On(Act& act, const sdk::engine::ClearSeal& x);
    void On(Act& act, const sdk::engine::AddTempManager& x);
    void On(Act& act, const sdk::engine::RemoveTempManager& x);
    void On(Act& act, const sdk::engine::AddRoomManager& x);
    void On(Act& act, const sdk::engine::KickUser& x);
    void On(Act& act, const sdk::engine::SendRoomNotice& x);
    void On(Act& act, const sdk::engine::SendSystemNotice& x);
    void On(Act& act, const sdk::engine::SendHorn& x);
    void On(Act& act, const sdk::engine::SaveRoomInfo& x);
    void On(Act& act, const sdk::engine::RequestPrivateVideo& x);
    void On(Act& act, const sdk::engine::ReplyMicRequest& x);
    void On(Act& act, const sdk::engine::ClosePrivateVideo& x);
    void On(Act& act, const sdk::engine::CutPersonMic& x);
    void On(Act& act, const sdk::engine::BanChat& x);
    void RunBotStep(Bot& b);

    AccountStore& accounts_;
    std::map<int32_t, GiftInfo> gifts_;
    std::map<int32_t, SealInfo> seals_; // by key
    int32_t hornPrice_ = 0;
    RoomHooks hooks_;
    RoomOptions options_;
    std::map<int32_t, Room> rooms_;
    std::set<int32_t> changedRooms_; // whose kept state changed since it was last taken
    struct SealChange {
        int32_t RoomID, UserID, Before;
    };
    std::vector<SealChange> sealChanges_;                        // of the act in progress
    std::map<uint64_t, std::vector<SealChange>> sealsAwaiting_; // by batch, until it is kept
    std::map<SessionID, Session> sessions_;
    std::map<SessionID, std::string> addresses_; // each connection's peer
    std::shared_ptr<PasswordPace> passwords_;
    std::map<int32_t, Paces> paces_; // by user id, for as long as the service runs
    std::vector<Bot> bots_;
    uint32_t dice_ = 12345;
    uint64_t joinSeq_ = 1;
};

constexpr uint32_t kLoopbackIP = 0x0100007F; // 127.0.0.1, network order in memory

} // namespace server
