/*
 * Lets a test drive a TRoomSession in memory and compare what it did as plain strings. Requests
 * the session makes go through ScriptedEngineSource to ScriptedEngine, which appends them to its
 * calls; what the session reports to its view ends up in RecordingSessionView, and its members
 * live in PlainMemberList. SessionRig owns the whole set and wires it together. A test usually
 * calls Enter first, then acts on the session, then reads the engine's calls or takes the view's
 * events. State lies in public fields, so a test can prepare records before a step and inspect
 * them after it.
 */
#pragma once
// A room session without a window: a scripted engine that writes down every
// call, a plain member list and a view that writes down every event, each as
// one line of text.
#include "Client/ClientUI/room/RoomParts.h"
#include "Client/ClientUI/room/RoomSession.h"
#include "libs/sdk/ClientEngine.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testx {

// Operations that go through Note return 1 where they return a value, so a caller sees the same
// result whatever it passed. Getters, SetViewSink and the reference counting leave no line in
// calls, so reading a record does not disturb an expected list of calls.
class ScriptedEngine final : public sdk::IClientEngine {
public:
    sdk::TMyUserRec me{};
    sdk::TRoomInfoRec room{};
    sdk::TRoomNoticesRec notices{};
    std::vector<std::string> calls; // "SendChat 0 all 0 0 hi"
    struct Chat {
        int32_t id;
        std::string nick;
        bool whisper, autoReply;
        std::string html;
        bool operator==(const Chat&) const = default;
    };
    // The same sends with their fields kept apart, so a test can compare the html without parsing
    // a line in which nick and text may hold spaces.
    std::vector<Chat> chats; // the SendChat calls
    // Null until SetViewSink is called; the pointer is only stored here, not owned.
    sdk::IClientViewSink* sink = nullptr;
    // Called by GetMyInfo: lets a test move the clock as a user types.
    std::function<void()> onMyInfo;

    ScriptedEngine() { me.UserID = 10001; }
    // The calls of one operation, by name.
    std::vector<std::string> Calls(const std::string& AName) const
    {
        // The space after the name keeps longer names out: "AddRoom" does not match
        // "AddRoomManager 5". A call without arguments, such as "DropMic", has no space at all, so
        // it needs the second test for equality. The order of the calls is kept.
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, AName.size() + 1, AName + " ") == 0 || c == AName)
                out.push_back(c);
        return out;
    }

    sdk::HRESULT QueryInterface(const sdk::GUID&, void** obj) override
    {
        *obj = nullptr;
        // The out pointer is set to null first, so the caller is not left with a stale one beside
        // the error code.
        return sdk::E_NOINTERFACE;
    }
    // The counts are constant and Release deletes nothing: the object lives as long as whatever
    // declares it, which in SessionRig is the rig.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void SetViewSink(sdk::IClientViewSink* s) override { sink = s; }
    void AddServer(uint32_t ip) override { Note("AddServer", ip); }
    void ClearServers() override { Note("ClearServers"); }
    void EnterRoom(int32_t r, int32_t u, const char* pw, const char* md5, uint16_t port, uint8_t hidden) override
    {
        Note("EnterRoom", r, u, S(pw), S(md5), port, hidden);
    }
    void LeaveRoom() override { Note("LeaveRoom"); }
    void TakeMic(int16_t k) override { Note("TakeMic", k); }
    void InviteToMic(int32_t k, int32_t u) override { Note("InviteToMic", k, u); }
    void DropMic() override { Note("DropMic"); }
    void CancelMic(int32_t u) override { Note("CancelMic", u); }
    void Unused10() override {}
    void SendChat(int32_t to, const char* nick, uint8_t st, uint8_t ar, const char* html) override
    {
        Note("SendChat", to, S(nick), st, ar, S(html));
        // Both flag bytes become bool here, so any value but 0 counts as true, while the line in
        // calls keeps the number itself.
        chats.push_back({to, S(nick), st != 0, ar != 0, S(html)});
    }
    int32_t SendGift(int32_t to, int32_t g, int32_t c, const char* m) override { return Note("SendGift", to, g, c, S(m)); }
    void GiveCheque(int32_t to, int32_t g, int32_t a, const char* n) override { Note("GiveCheque", to, g, a, S(n)); }
    sdk::PMyUserRec GetMyInfo() override
    {
        // The callback runs before the pointer is handed out, so changes it makes to me are
        // already there when the caller reads the record. The pointer leads to the live field, not
        // to a copy.
        if (onMyInfo)
            onMyInfo();
        return &me;
    }
    int32_t ModifyMyInfo(const char* pw, const char* nick, const char* npw, int32_t face) override
    {
        // Only the request is written down; me keeps its old nick and face until the test changes
        // them.
        return Note("ModifyMyInfo", S(pw), S(nick), S(npw), face);
    }
    int32_t ExchangePoints(int32_t a) override { return Note("ExchangePoints", a); }
    void RollDice(int32_t c) override { Note("RollDice", c); }
    void AddFavorite() override { Note("AddFavorite"); }
    void QueryUserInfo(int32_t u) override { Note("QueryUserInfo", u); }
    void PutSeal(int32_t u, int32_t k, const char* n) override { Note("PutSeal", u, k, S(n)); }
    void ClearSeal(int32_t u, const char* n) override { Note("ClearSeal", u, S(n)); }
    void QueryUserIP(int32_t u) override { Note("QueryUserIP", u); }
    int32_t AddTempManager(int32_t u) override { return Note("AddTempManager", u); }
    int32_t RemoveTempManager(int32_t u) override { return Note("RemoveTempManager", u); }
    void AddRoomManager(int32_t u) override { Note("AddRoomManager", u); }
    int32_t KickUser(uint8_t op, int32_t u) override { return Note("KickUser", op, u); }
    int32_t SendRoomNotice(const char* h) override { return Note("SendRoomNotice", S(h)); }
    int32_t SendSystemNotice(const char* t) override { return Note("SendSystemNotice", S(t)); }
    int32_t SendHorn(const char* h) override { return Note("SendHorn", S(h)); }
    sdk::PRoomInfoRec GetRoomInfo() override { return &room; }
    sdk::PRoomNoticesRec GetRoomNotices() override { return &notices; }
    int32_t SaveRoomInfo(sdk::PRoomInfoRec r, sdk::PRoomNoticesRec) override
    {
        // Just the room name goes into the line; the notices are ignored and nothing is copied
        // into room or notices.
        return Note("SaveRoomInfo", r->RoomName.Get());
    }
    void RequestPrivateVideo(int32_t u) override { Note("RequestPrivateVideo", u); }
    void ClosePrivateVideo(int32_t u) override { Note("ClosePrivateVideo", u); }
    int32_t CutPersonMic(int32_t u) override { return Note("CutPersonMic", u); }
    void ReplyMicRequest(int32_t u, int32_t a) override { Note("ReplyMicRequest", u, a); }
    void BanChat(int32_t u, int32_t k, int32_t d, uint8_t b) override { Note("BanChat", u, k, d, b); }
    void CloseEngine() override { Note("CloseEngine"); }

private:
    // A null pointer is written as "(nil)", which keeps it apart from an empty string, which adds
    // only its separating space.
    static std::string S(const char* s) { return s ? s : "(nil)"; }
    static std::string Field(const std::string& s) { return s; }
    // Integers of any width are written as decimal numbers, so a uint8_t of 1 gives "1" and not a
    // control character. C strings have to pass through S first: a bare char pointer would pick
    // this template, and its cast to long long does not compile.
    template <class T>
    static std::string Field(T v) { return std::to_string(static_cast<long long>(v)); }
    // The fold adds a space and the text of each argument from left to right, so Note("KickUser",
    // 1, 10002) stores "KickUser 1 10002" and returns 1.
    template <class... A>
    int32_t Note(const std::string& AName, const A&... AArgs)
    {
        std::string line = AName;
        ((line += " " + Field(AArgs)), ...);
        calls.push_back(line);
        return 1;
    }
};

// Hands out the one scripted engine (or none), counting how often it was made.
class ScriptedEngineSource final : public IRoomEngineSource {
public:
    explicit ScriptedEngineSource(ScriptedEngine* AEngine) : engine_(AEngine) {}
    sdk::IClientEngine* Make() override
    {
        // Counted even when the result is null, so a test can tell a failed attempt from none
        // after Withdraw.
        ++made;
        return engine_;
    }
    void Close() override { ++closed; }
    void Withdraw() { engine_ = nullptr; }
    int made = 0, closed = 0;

private:
    // Borrowed; Withdraw only forgets it, and an engine handed out earlier stays usable.
    ScriptedEngine* engine_;
};

class PlainMemberList final : public IRoomUserList {
public:
    // Keyed by UserID, so adding an ID that is present replaces the whole record.
    std::map<int32_t, TRoomMember> members;
    int32_t ownID = 0, ownerID = 0;
    void SetOwnIDs(int32_t AUserID, int32_t AOwnerID) override
    {
        ownID = AUserID;
        ownerID = AOwnerID;
    }
    void AddUser(const TRoomMember& m) override { members[m.UserID] = m; }
    void RemoveUser(int32_t id) override { members.erase(id); }
    void ClearUsers() override { members.clear(); }
    void SetUserMic(int32_t id, int16_t mic) override { Change(id, [&](TRoomMember& m) { m.MicState = mic; }); }
    void SetUserRole(int32_t id, int16_t role) override { Change(id, [&](TRoomMember& m) { m.Role = role; }); }
    void RenameUser(int32_t id, const std::string& nick, int16_t face) override
    {
        Change(id, [&](TRoomMember& m) {
            m.NickName = nick;
            m.FaceIndex = face;
        });
    }
    void SetChatBanned(int32_t id, bool banned) override { Change(id, [&](TRoomMember& m) { m.ChatBanned = banned; }); }
    void SetUserSeal(int32_t id, int32_t seal) override { Change(id, [&](TRoomMember& m) { m.SealIndex = seal; }); }
    void HideStealthRoles() override {}
    const TRoomMember* FindUser(int32_t id) const override
    {
        auto it = members.find(id);
        // The pointer leads into the map: it stays valid while others are added or removed, and
        // ends when this member is removed or the list is cleared.
        return it == members.end() ? nullptr : &it->second;
    }
    int Count() const override { return static_cast<int>(members.size()); }

private:
    // Applies f to the stored member in place. An unknown ID is ignored and does not create an
    // entry, as operator[] would.
    template <class F>
    void Change(int32_t id, F f)
    {
        if (auto it = members.find(id); it != members.end())
            f(it->second);
    }
};

// A view that looks at nothing; a double overrides what it watches.
class NullSessionView : public IRoomSessionView {
public:
    void Entered(const std::string&, int32_t, bool) override {}
    void EntryRefused(const std::string&, bool) override {}
    void Disconnected(const std::string&, bool) override {}
    void ChatLine(const std::string&, bool, int32_t) override {}
    void TipChanged(const std::string&) override {}
    void NoteChanged(const std::string&) override {}
    void HornLine(const std::string&) override {}
    void RoomRenamed(int32_t, const std::string&) override {}
    void MemberLeft(int32_t) override {}
    void MemberRenamed(int32_t, const std::string&) override {}
    void MemberDetail(int32_t, int32_t, int32_t, uint32_t) override {}
    void VideoOpened(int, const TRoomVideo&) override {}
    void VideoClosed(int, int32_t) override {}
    void MoneyChanged(int32_t, int32_t) override {}
    void GiftRecorded(const TRoomGiftRecord&) override {}
    void PersonMicsChanged() override {}
    void ButtonsChanged() override {}
    void SendRefused(const TSendResult&) override {}
    void AutoReplyAsked(int32_t, const std::string&) override {}
    void Shaken() override {}
};

// Every event as a line: "VideoOpened 0 10002", "Line private 0 <text>", ...
class RecordingSessionView final : public IRoomSessionView {
public:
    std::vector<std::string> events;
    // Returns the events so far and leaves the list empty, so each call yields just what came
    // since the last one. The refusals are not touched.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    void Entered(const std::string& n, int32_t no, bool first) override
    {
        Add("Entered " + std::to_string(no) + " " + n + (first ? " first" : " again"));
    }
    void EntryRefused(const std::string& r, bool final) override
    {
        Add(std::string("EntryRefused ") + (final ? "final " : "retry ") + r);
    }
    void Disconnected(const std::string& t, bool final) override
    {
        Add(std::string("Disconnected ") + (final ? "final " : "retry ") + t);
    }
    void ChatLine(const std::string& h, bool pub, int32_t type) override
    {
        // The free text comes last, so spaces in it cannot blur the fields before it.
        Add(std::string("Line ") + (pub ? "public " : "private ") + std::to_string(type) + " " + h);
    }
    void TipChanged(const std::string& h) override { Add("Tip " + h); }
    void NoteChanged(const std::string& h) override { Add("Note " + h); }
    void HornLine(const std::string& h) override { Add("Horn " + h); }
    void RoomRenamed(int32_t no, const std::string& n) override { Add("RoomRenamed " + std::to_string(no) + " " + n); }
    void MemberLeft(int32_t id) override { Add("MemberLeft " + std::to_string(id)); }
    void MemberRenamed(int32_t id, const std::string& n) override { Add("MemberRenamed " + std::to_string(id) + " " + n); }
    void MemberDetail(int32_t id, int32_t score, int32_t gold, uint32_t) override
    {
        Add("MemberDetail " + std::to_string(id) + " " + std::to_string(score) + " " + std::to_string(gold));
    }
    void VideoOpened(int f, const TRoomVideo& v) override
    {
        Add("VideoOpened " + std::to_string(f) + " " + std::to_string(v.UserID));
    }
    void VideoClosed(int f, int32_t id) override { Add("VideoClosed " + std::to_string(f) + " " + std::to_string(id)); }
    void MoneyChanged(int32_t g, int32_t p) override { Add("Money " + std::to_string(g) + " " + std::to_string(p)); }
    void GiftRecorded(const TRoomGiftRecord& r) override
    {
        Add(std::string("Gift ") + (r.Received ? "from " : "to ") + std::to_string(r.OtherID));
    }
    void PersonMicsChanged() override { Add("PersonMics"); }
    void ButtonsChanged() override { Add("Buttons"); }
    void SendRefused(const TSendResult& r) override
    {
        // Refusals are kept whole in their own list and add no line to events. The record is
        // stored before the callback runs, so the callback already finds it at the back of
        // refusals.
        refusals.push_back(r);
        if (onRefused)
            onRefused(r);
    }
    void AutoReplyAsked(int32_t id, const std::string& n) override { Add("AutoReply " + std::to_string(id) + " " + n); }
    void Shaken() override { Add("Shaken"); }

    std::vector<TSendResult> refusals;
    std::function<void(const TSendResult&)> onRefused;

private:
    void Add(std::string e) { events.push_back(std::move(e)); }
};

// A session over a scripted engine, entered as the engine's own user.
struct SessionRig {
    ScriptedEngine engine;
    ScriptedEngineSource source{&engine};
    PlainMemberList members;
    RecordingSessionView view;
    // Declared last because it is built from the members above; being destroyed first, it never
    // outlives the engine, list or view it was given.
    TRoomSession session{source, members, view};

    explicit SessionRig(int16_t ARole = 2, int16_t ALevel = 100)
    {
        // Role and level are set before Start, so anything Start reads through GetMyInfo already
        // has them.
        engine.me.Role = ARole;
        engine.me.Level = ALevel;
        session.Start();
    }
    // The room entered now.
    void Enter(int32_t ARoomNo = 1001)
    {
        // The entry is reported straight to the session, with the role taken from the engine's own
        // user record. Events and calls caused by entering are then dropped, so a test sees only
        // what follows; chats, refusals and the source's counters are kept.
        session.Connect();
        session.OnEnterRoom("room", 0, ARoomNo, 100, 10, engine.me.Role, 0);
        view.Take();
        engine.calls.clear();
    }
};

} // namespace testx
