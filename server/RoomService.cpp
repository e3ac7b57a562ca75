/*
 * Runs the chat rooms: client messages are judged by role, level and pace, change a room's members
 * or settings, and go out as encoded frames through hooks. OnMessage holds password tries until
 * PasswordDue lets them be judged, then Dispatch finds the acting member and calls the handler for
 * the message's type. Enter, Join, Leave and Remove keep the session table, the member map and the
 * room's Online list in step. Changes that must outlive a restart are listed by KeptChanged and
 * collected by KeptState or TakeKeptChanges. Scripted bots and a filler crowd live in the same
 * member map without a connection.
 */
#include "server/RoomService.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "libs/sdk/ChatWire.h"
#include "libs/sdk/CountRules.h"
#include "libs/sdk/EntryRules.h"
#include "libs/sdk/ShopRules.h"
#include "libs/sdk/ShortString.h"
#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"

namespace server {

using namespace sdk::engine;
using sdk::kFloatingFrameBit;

namespace {

bool IsBlank(std::string_view s)
{
    // The cast to unsigned matters: where char is signed, the bytes of Chinese text are negative
    // and would compare below a space, so a line of Chinese alone would count as blank. Control
    // characters, tabs and line breaks do count as blank, and so does an empty string.
    for (char c : s)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

std::string Cut(std::string_view s, size_t max) { return std::string(s.substr(0, sdk::AnsiCutLength(s, max))); }

// Room 100 gives port 30100. Enter refuses a client whose RoomPort differs from this, and
// OpenVideo falls back to it when no media hook names a port.
uint16_t RoomPortOf(int32_t roomID) { return static_cast<uint16_t>(roomID + 30000); }

constexpr int16_t kFloatingFrame = kFloatingFrameBit;

// Gold per unit of a cheque's count: an amount of 3 costs the sender 30000.
constexpr int32_t kChequeUnit = 10000;

constexpr const char* kTooFastText = "对不起，您说话太快了，请坐下来休息会！";
constexpr const char* kTooOftenText = "您的操作太频繁，请稍后再试！";
constexpr const char* kTooLongText = "您输入的字数超过最大字符限制！";

// Tidying the asks of an account starts beyond this many senders.
constexpr size_t kTidyReplyAsks = 64;

// The client's user menu offers the management commands by the same rules.
bool IsVip(int16_t level, int16_t from) { return level >= from && level / 100 == 10; }
// Owners and above pass by role alone. Below them it takes at least the temporary manager's role
// 29 and a level from 1060 to 1099: level 1070 gives 1070 / 100 = 10 and passes, while 2010 gives
// 20 and fails although the number is larger.
bool MayBlacklist(int16_t level, int16_t role) { return role >= 49 || (role >= 29 && IsVip(level, 1060)); }
// Every program of this machine connects from 127.0.0.1 (the service listens
// on it alone), however the address is written: a ban of it would shut all
// of their users out of the room, so none is taken or applied.
bool SharedByTheMachine(const std::string& address) { return AddressKeyOf(address) == "127.0.0.1"; }

} // namespace

// The pace comes from the options when they carry one, so its counts can be shared with other
// doors; otherwise the service makes its own. It has to exist before the rooms are filled, because
// ApplyKept hands it the known addresses of each kept room.
RoomService::RoomService(AccountStore& accounts, const ServerData& data, RoomHooks hooks, RoomOptions options)
    : accounts_(accounts), hornPrice_(data.HornPrice), hooks_(std::move(hooks)), options_(options),
      passwords_(options_.Passwords ? options_.Passwords : std::make_shared<PasswordPace>())
{
    for (const GiftInfo& g : data.Gifts)
        gifts_[g.GiftID] = g;
    for (const SealInfo& s : data.Seals)
        seals_[s.Key] = s;
    for (const RoomConfig& c : data.Rooms) {
        Room& r = rooms_[c.RoomID];
        r.Cfg = c;
        r.RoomNote = c.Note;
        // The configuration is copied before ApplyKept lays the kept settings over the room.
        // RestoreKept needs this untouched copy to go back to, since the room's own Cfg changes
        // with every save.
        base_[c.RoomID] = c;
        if (auto k = data.Kept.Rooms.find(c.RoomID); k != data.Kept.Rooms.end())
            ApplyKept(r, k->second);
        FillCrowd(r);
    }
    // Bots come after the rooms, since each joins the room its configuration names. One whose room
    // or account does not exist is left out altogether, so StepBots never meets it. They join
    // unannounced and with no connection.
    for (const BotConfig& b : data.Bots) {
        Room* r = FindRoom(b.RoomID);
        const Account* a = accounts_.FindByID(b.UserID);
        if (!r || !a)
            continue;
        bots_.push_back({b, 0});
        Join(*r, MemberOf(*r, *a), false);
    }
}

// ---------------------------------------------------------------- sending

template <class M>
void RoomService::Send(const Member& to, const M& msg)
{
    // A negative session marks a member without a connection, such as a bot. Callers may therefore
    // send to any member without asking first; for these the message is dropped.
    if (to.Session >= 0)
        hooks_.Send(to.Session, EncodeFrame(msg));
}

template <class M>
void RoomService::Broadcast(Room& r, const M& msg, int32_t exceptUser)
{
    // The frame is encoded once for all receivers, so only messages that read the same for
    // everybody can go this way; OpenVideo, which differs by receiver, is sent one by one. With
    // the default exceptUser nobody is meant to be left out, and the hook, when set, takes over
    // the whole delivery.
    const std::string frame = EncodeFrame(msg);
    if (hooks_.Broadcast)
        return hooks_.Broadcast(r.Online, exceptUser, frame);
    for (const OnlineMember& o : r.Online)
        if (o.UserID != exceptUser)
            hooks_.Send(o.Session, frame);
}

void RoomService::Notice(const Member& to, std::string_view text)
{
    Send(to, OnChatMessage{std::string(text), 0, sdk::cmtNotice});
}

void RoomService::PublicLine(Room& r, std::string_view html, int32_t type)
{
    // The text is sent as HTML as it stands. Whatever a caller puts in that came from a plain-text
    // field has to be escaped before, as Link does with nicknames and Gift with its message.
    Broadcast(r, OnChatMessage{std::string(html), 1, type});
}

// ---------------------------------------------------------------- helpers

RoomService::Room* RoomService::FindRoom(int32_t id)
{
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

// Finds who acts on a session by going from session to room to member. The last test, that the
// member's session is this one, matters because an account can be taken over by a newer
// connection: the older one must not act in its name. The room is written only on success, so a
// caller may not use it after null.
RoomService::Member* RoomService::Actor(SessionID s, Room** room)
{
    auto it = sessions_.find(s);
    if (it == sessions_.end() || it->second.RoomID == 0)
        return nullptr;
    Room* r = FindRoom(it->second.RoomID);
    if (!r)
        return nullptr;
    auto m = r->Members.find(it->second.UserID);
    if (m == r->Members.end() || m->second.Session != s)
        return nullptr;
    *room = r;
    return &m->second;
}

// Fills in only what the account and the room's configuration determine. Session, seal, hidden
// state and chat ban keep their defaults, and Enter sets those it needs. BaseRole is the account's
// role anywhere, Role the one it holds in this room.
RoomService::Member RoomService::MemberOf(const Room& r, const Account& a) const
{
    Member m;
    m.UserID = a.UserID;
    m.NickName = a.NickName;
    m.FaceIndex = a.FaceIndex;
    m.BaseRole = static_cast<int16_t>(a.Role);
    m.Role = RoomRole(r, a);
    m.Level = static_cast<int16_t>(a.Level);
    m.Star = static_cast<int16_t>(a.Star);
    return m;
}

// Takes the highest of the account's own role and what the room gives: 50 for the master, 49 for
// the two owners, 30 for a listed manager. The room only ever raises: an account of role 1 on the
// manager list gets 30, one of role 235 stays at 235. The temporary role 29 is unknown here, as it
// lives only in the Member.
int16_t RoomService::RoomRole(const Room& r, const Account& a) const
{
    int16_t role = static_cast<int16_t>(a.Role);
    auto raise = [&](int16_t v) {
        if (role < v)
            role = v;
    };
    if (a.UserID == r.Cfg.MasterID)
        raise(50);
    if (a.UserID == r.Cfg.Owner1ID || a.UserID == r.Cfg.Owner2ID)
        raise(49);
    for (int32_t id : r.Cfg.Managers)
        if (id == a.UserID)
            raise(30);
    return role;
}

// Tells lasting rights from lent ones by comparing the held role with what account and
// configuration would give now. A temporary manager holds 29 while RoomRole gives him, say, 1, so
// the answer is false and his bans go to the held lists. A member without an account also gets
// false.
bool RoomService::KeptRights(const Room& r, const Member& m) const
{
    const Account* a = accounts_.FindByID(m.UserID);
    return a && RoomRole(r, *a) >= m.Role;
}

// The held lists map what is banned to the manager who banned it. If a second temporary manager
// bans the same user, the entry passes to him and no longer goes with the first.
void RoomService::DropHeldEntries(Room& r, int32_t managerID)
{
    std::erase_if(r.HeldBlacklist, [&](const auto& e) { return e.second == managerID; });
    std::erase_if(r.HeldAddressBans, [&](const auto& e) { return e.second == managerID; });
}

// For somebody present the role he holds counts, a temporary one included; for somebody absent it
// is what he would enter with. An unknown id gets 0, below every role the room gives.
int16_t RoomService::RoleIn(const Room& r, int32_t userID) const
{
    if (auto m = r.Members.find(userID); m != r.Members.end())
        return m->second.Role;
    const Account* a = accounts_.FindByID(userID);
    return a ? RoomRole(r, *a) : 0;
}

// The nickname stands both inside the link's attribute and as its visible text, so it is escaped
// once and used in both places. Unescaped, a quote or an angle bracket in a name would end the
// attribute or open a tag in everybody's chat.
std::string RoomService::Link(const Member& m) const
{
    const std::string nick = win::EscapeHtml(m.NickName);
    return "<a href=\"id:" + std::to_string(m.UserID) + ":" + nick + "\">" + nick + "</a>";
}

OnUserEnter RoomService::EnterEvent(const Member& m, int64_t now) const
{
    OnUserEnter e;
    e.UserID = m.UserID;
    e.NickName = m.NickName;
    e.FaceIndex = m.FaceIndex;
    e.Role = m.Role;
    e.Level = m.Level;
    e.Star = m.Star;
    e.MicState = m.MicState;
    e.HasCamera = 1;
    e.Hidden = m.Hidden;
    // Both values are on the monotonic clock, so now must come from Now(), not from WallNow().
    e.ChatBanned = m.ChatBannedUntil > now ? 1 : 0;
    e.SealKey = m.SealKey;
    return e;
}

// Builds the fixed record as raw bytes. It is cleared first because the whole of it is copied out,
// and whatever is not set below, padding included, must go out as zero. Without an account, points
// and gold stay 0.
MyInfo RoomService::MyInfoOf(const Member& m) const
{
    sdk::TMyUserRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.UserID = m.UserID;
    rec.NickName.Set(m.NickName);
    rec.FaceIndex = m.FaceIndex;
    if (const Account* a = accounts_.FindByID(m.UserID)) {
        rec.Points = a->Points;
        rec.Gold = a->Gold;
    }
    rec.Role = m.Role;
    rec.Level = m.Level;
    rec.Star = m.Star;
    rec.MicKind = m.MicState;
    rec.ChatBanned = m.ChatBannedUntil > Now() ? 1 : 0;
    MyInfo out;
    std::memcpy(out.Record.data(), &rec, sizeof rec);
    return out;
}

// HasPassword is told to everybody, while the password itself is filled in only on request, so
// each caller has to decide by SeesRoomPassword whom the result may reach.
RoomInfo RoomService::RoomInfoOf(const Room& r, bool withPassword) const
{
    sdk::TRoomInfoRec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.RoomID = r.Cfg.RoomID;
    rec.RoomName.Set(r.Cfg.Name);
    rec.MasterID = r.Cfg.MasterID;
    rec.Owner1ID = r.Cfg.Owner1ID;
    rec.Owner2ID = r.Cfg.Owner2ID;
    rec.HasPassword = r.Cfg.Password.empty() ? 0 : 1;
    if (withPassword)
        rec.Password.Set(r.Cfg.Password);
    rec.Note.Set(r.RoomNote);
    // The field has 16 bits: a room of 40000 members would turn negative in it, so the count stops
    // at 32767.
    rec.UserCount = static_cast<int16_t>(r.Members.size() > 32767 ? 32767 : r.Members.size());
    rec.EntryRight = r.Cfg.EntryRight;
    rec.GiftSpeed = r.GiftSpeed;
    rec.PublicChatRight = r.Cfg.PublicChatRight;
    rec.PrivateChatRight = r.Cfg.PrivateChatRight;
    rec.MicRight = r.Cfg.MicRight;
    rec.DiceAllowed = r.Cfg.DiceAllowed ? 1 : 0;
    sdk::TRoomNoticesRec notices;
    std::memset(&notices, 0, sizeof notices);
    for (int i = 0; i < 4; ++i) {
        // The cut bounds the memcpy below, which copies as many bytes as the text has left. What
        // follows the text keeps the zeros of the memset.
        const std::string t = Cut(r.Cfg.Notices[i], 500);
        std::memcpy(notices.Texts[i], t.data(), t.size());
    }
    RoomInfo out;
    std::memcpy(out.Room.data(), &rec, sizeof rec);
    std::memcpy(out.Notices.data(), &notices, sizeof notices);
    return out;
}

// ---------------------------------------------------------------- sessions

void RoomService::OnConnect(SessionID s, std::string address)
{
    // A fresh session has RoomID 0, which means it is in no room; Actor and InRoom go by that.
    sessions_[s] = {};
    addresses_[s] = std::move(address);
}

void RoomService::OnClose(SessionID s)
{
    auto it = sessions_.find(s);
    if (it == sessions_.end())
        return;
    // Copied before the erase, because the room and user are still needed to take the member out.
    // The session test below protects a member who has since entered by another connection: the
    // end of the old one must not remove him.
    const Session session = it->second;
    sessions_.erase(it);
    addresses_.erase(s);
    if (Room* r = FindRoom(session.RoomID)) {
        auto m = r->Members.find(session.UserID);
        if (m != r->Members.end() && m->second.Session == s)
            Leave(*r, session.UserID, true);
    }
}

// Returns 0 when the message is dealt with, or the monotonic time at which the caller should hand
// in the same message again. HeldSince stays in the session between those calls, so the whole wait
// of a try is measured and not just its last stretch. A message from an unknown session is
// dropped.
int64_t RoomService::OnMessage(SessionID s, const Message& msg)
{
    if (!sessions_.count(s))
        return 0;
    const int64_t now = Now();
    int64_t& heldSince = sessions_[s].HeldSince;
    if (const int64_t due = PasswordDue(s, msg); due > now) {
        if (passwords_->Hold(heldSince, due, now))
            return due;
        // Held as long as a try is held: answered, not judged.
        const std::string later = sdk::TryLaterText(due - now);
        Room* r = nullptr;
        // An entry has no member to notify yet, so it is answered with a failed entry. Other held
        // messages come from somebody in a room, who gets a notice there.
        if (std::holds_alternative<EnterRoom>(msg))
            hooks_.Send(s, EncodeFrame(OnEnterRoomFailed{later}));
        else if (Member* m = Actor(s, &r))
            Notice(*m, later);
        return 0;
    }
    // Cleared before Dispatch, since the try is being judged now: the session's next password
    // message must start a hold of its own.
    heldSince = 0;
    Dispatch(s, msg);
    return 0;
}

// Gives the time from which the message's password may be judged. 0 means it carries none to
// judge, or its sender is in no room, and being no later than now it goes through at once. An
// entry for an unknown account is paced by its address alone, through the empty target.
int64_t RoomService::PasswordDue(SessionID s, const Message& msg)
{
    const std::string& peer = addresses_[s];
    const int64_t now = Now();
    if (const auto* e = std::get_if<EnterRoom>(&msg)) {
        const Account* a = accounts_.FindByID(e->UserID);
        int64_t due = passwords_->DueAt(peer, a ? PasswordPace::Account(a->UserID) : std::string(), now);
        // The room's password is judged for those who are not its staff.
        const Room* r = FindRoom(e->RoomID);
        // An entry can carry two passwords, and the later of the two due times holds for both: an
        // account due at once in a room due in 2 s waits 2 s. The conditions mirror those under
        // which Enter compares the room's password; if they drifted apart, Enter would judge tries
        // that never waited.
        if (r && a && !r->Cfg.Password.empty() && RoomRole(*r, *a) < 49)
            due = std::max(due, passwords_->DueAt(peer, PasswordPace::Room(r->Cfg.RoomID), now));
        return due;
    }
    if (std::holds_alternative<ModifyMyInfo>(msg)) {
        Room* r = nullptr;
        if (const Member* m = Actor(s, &r))
            return passwords_->DueAt(peer, PasswordPace::Account(m->UserID), now);
    }
    return 0;
}

void RoomService::Enter(SessionID s, const EnterRoom& e)
{
    // An account that entered or left a moment ago waits (entering and
    // leaving in a loop would fill the chat with its comings and goings);
    // it stays where it is. Only the account's own entries count.
    const int64_t now = Now();
    // A wrong password skips this test and falls to the full check further down, where it is
    // counted as a failure. Otherwise anyone could learn from the answer that an account had just
    // come or gone.
    if (const Account* who = accounts_.FindByID(e.UserID);
        who && !who->Bot && AccountStore::PasswordMatches(*who, e.PasswordMD5)) {
        const auto& presence = PacesOf(who->UserID).Presence;
        const auto last = presence.find(e.RoomID);
        // Presence is kept per room, so moving on to a different room is not held back. The time
        // since the last entry has to be twice the interval: with an interval of 1000 ms, 1000
        // must have passed since leaving and 2000 since entering.
        if (last != presence.end() && (last->second.Left.TooSoon(now, options_.MinChatIntervalMs) ||
                                       last->second.Entered.TooSoon(now, 2 * options_.MinChatIntervalMs)))
            return hooks_.Send(s, EncodeFrame(OnEnterRoomFailed{std::string(sdk::kEntryTooOftenText)}));
    }
    // A second entry on the same connection leaves the first room, after
    // the first room's list in progress is out.
    if (sessions_[s].Listing && hooks_.FinishList)
        hooks_.FinishList(s);
    {
        // The old room is left before the new entry is judged, so an entry that fails below leaves
        // the connection in no room. The session test keeps a member who already sits there by
        // another connection.
        Session& cur = sessions_[s];
        if (Room* old = FindRoom(cur.RoomID)) {
            auto m = old->Members.find(cur.UserID);
            if (m != old->Members.end() && m->second.Session == s)
                Leave(*old, cur.UserID, true);
        }
        cur = {};
    }
    auto fail = [&](std::string_view reason) {
        hooks_.Send(s, EncodeFrame(OnEnterRoomFailed{std::string(reason)}));
    };
    Room* r = FindRoom(e.RoomID);
    // The port must be the one derived from the room id; a mismatch gets the same answer as a room
    // that does not exist.
    if (!r || e.RoomPort != RoomPortOf(e.RoomID))
        return fail(sdk::kEntryNoRoomText);
    const Account* a = accounts_.FindByID(e.UserID);
    const std::string& peer = addresses_[s];
    // An unknown account, a bot and a wrong password all get one text, so the answer does not give
    // away which ids exist. All three count as failures, the unknown account against the address
    // only.
    if (!a || a->Bot || !AccountStore::PasswordMatches(*a, e.PasswordMD5)) {
        passwords_->Failed(peer, a ? PasswordPace::Account(a->UserID) : std::string(), now);
        return fail(sdk::kEntryBadUserText);
    }
    // Counted as soon as the account's password proved right, whatever the room decides
    // afterwards: a ban or a full room says nothing about the password.
    passwords_->Passed(peer, PasswordPace::Account(a->UserID), now);
    if (r->Blacklist.count(a->UserID) || r->HeldBlacklist.count(a->UserID))
        return fail(sdk::kEntryBlacklistText);
    // Staff, from role 49 up, pass the address ban, the room's password, the members-only rule and
    // the limit on users. The blacklist above is tested before this and stops them too.
    const int16_t role = RoomRole(*r, *a);
    const bool staff = role >= 49;
    if (!staff && !peer.empty() && !SharedByTheMachine(peer) &&
        (r->AddressBans.count(peer) || r->HeldAddressBans.count(peer)))
        return fail(sdk::kEntryAddressBanText);
    if (!r->Cfg.Password.empty() && !staff) {
        if (e.RoomPassword != r->Cfg.Password) {
            passwords_->Failed(peer, PasswordPace::Room(r->Cfg.RoomID), now);
            return fail(sdk::kEntryBadPasswordText);
        }
        passwords_->Passed(peer, PasswordPace::Room(r->Cfg.RoomID), now);
    }
    // A right of 10 or more means members only, and levels up to 1009 do not count as members. The
    // same pair of numbers decides on the mic and on chat.
    if (r->Cfg.EntryRight >= 10 && a->Level <= 1009 && !staff)
        return fail(sdk::kEntryMembersOnlyText);
    // A full room is first come, first served: nobody present is put out for
    // a newcomer. Every program of this machine comes from one address, so a
    // share of places by network only made its users give way to a party
    // holding many addresses.
    if (static_cast<int32_t>(r->Members.size()) >= r->Cfg.MaxUsers && !r->Members.count(a->UserID) && !staff)
        return fail(sdk::kEntryFullText);

    // The same user on another connection is replaced by this one.
    auto old = r->Members.find(a->UserID);
    // The order matters: the old connection is told while its member still exists, since Leave
    // erases him, and the session id is copied for the same reason. Clearing the old session then
    // makes it belong to no room, so its later messages find no actor and its close does not touch
    // the new member.
    if (old != r->Members.end()) {
        const SessionID oldSession = old->second.Session;
        Send(old->second, OnDisconnect{"您的帐号在别处进入了本房间。", 0});
        Leave(*r, a->UserID, false);
        auto os = sessions_.find(oldSession);
        if (os != sessions_.end())
            os->second = {};
    }

    Member m = MemberOf(*r, *a);
    m.Session = s;
    // Room bans are kept in wall time so that they survive a restart, while a member's ban runs on
    // the monotonic clock. Only the time left is carried over: a ban ending 60000 ms from now by
    // the wall clock becomes now + 60000. One already over gives now, which no longer bans.
    if (auto ban = r->ChatBans.find(a->UserID); ban != r->ChatBans.end())
        m.ChatBannedUntil = now + std::max<int64_t>(0, ban->second - WallNow());
    accounts_.Used(a->UserID, WallNow() / 1000);
    const bool mayHide = role == 70 || role >= 235 || (a->Role == 10 && a->Level >= 1050);
    // A wish to be hidden without the right to it is ignored, not refused: he enters visibly.
    m.Hidden = (e.Hidden && mayHide) ? 1 : 0;
    // The newcomer learns the room first, then everyone learns of him. The
    // list of those present goes out as the connection drains, so a big room
    // costs no copy of it per newcomer.
    const Member& self = m;
    Send(self, MyInfoOf(self));
    Send(self, RoomInfoOf(*r, SeesRoomPassword(self)));
    Session& session = sessions_[s];
    // Set before the list starts, because ListMore reads its progress from the session. The
    // current joinSeq_ is the limit: with 40, members numbered up to 39 are listed, and those who
    // join later reach him as broadcasts. He himself gets 40 in Join, so he is not in his own
    // list; his event is sent to him separately.
    session = {r->Cfg.RoomID, a->UserID, true, INT64_MIN, joinSeq_};
    if (hooks_.BeginList) {
        hooks_.BeginList(s);
    } else {
        std::string list;
        // Without the hook the whole list is built in one go; the unlimited budget makes this
        // single call finish it.
        ListMore(s, list, SIZE_MAX);
        hooks_.Send(s, list);
    }
    Send(self, EnterEvent(self, Now()));
    // The newcomer missed the messages that opened the public frames, so each occupied one is
    // opened for him with a pass of his own. 0 stands for a free frame.
    for (int16_t f = 0; f < 3; ++f) {
        auto it = r->Members.find(r->Frames[f]);
        if (r->Frames[f] != 0 && it != r->Members.end())
            Send(self, OpenVideo(*r, it->second, self.UserID, 1, f));
    }
    if (!r->Cfg.RollingTip.empty())
        Send(self, OnRollingTip{r->Cfg.RollingTip});
    if (!r->RoomNote.empty())
        Send(self, OnRoomNote{r->RoomNote});
    Send(self, OnEnterRoom{r->Cfg.Name, r->Cfg.RoomID, a->Gold, a->Points, role});
    std::string welcome = r->Cfg.Notices[0];
    // Only the part before the marker is shown: "Hello{style}abc" gives "Hello". If nothing
    // visible is left, no welcome is sent.
    if (size_t style = welcome.find("{style}"); style != std::string::npos)
        welcome.resize(style);
    if (!IsBlank(welcome))
        Notice(self, welcome);
    // From here on the local member is moved from, so self must not be used below this line. Until
    // now he was not in the room, which is why everything above was sent to him directly. Join
    // leaves him out of the enter event but not out of the public line.
    Join(*r, std::move(m), true);
    // Marked only after a completed entry: refused ones do not push back the account's next try at
    // this room.
    PacesOf(a->UserID).Presence[r->Cfg.RoomID].Entered.Mark(now);
}

// Puts a member in and tells the others. The event is built first because the member is moved into
// the map. A user already present makes it return false, with nothing changed or announced. Only
// members with a connection get a place in Online, and OnlineSlot remembers which, so that Remove
// need not search.
bool RoomService::Join(Room& r, Member m, bool announce)
{
    const int32_t id = m.UserID;
    const bool hidden = m.Hidden != 0;
    const OnUserEnter event = EnterEvent(m, Now());
    auto [it, ok] = r.Members.emplace(id, std::move(m));
    if (!ok)
        return false;
    it->second.JoinSeq = joinSeq_++;
    if (it->second.Session >= 0) {
        // Called ahead of the change to Online, here as in Remove; any new code that alters that
        // list has to keep this order.
        if (hooks_.MembersChanging)
            hooks_.MembersChanging();
        it->second.OnlineSlot = static_cast<int32_t>(r.Online.size());
        r.Online.push_back({id, it->second.Session});
    }
    // Hidden members are broadcast too, with the Hidden flag in the event; only the public line
    // about them is left out.
    Broadcast(r, event, id);
    if (announce && !hidden)
        PublicLine(r, Link(it->second) + " 进入房间", sdk::cmtInOut);
    return true;
}

// Undoes all that ties a user to the room, and the order counts. The mic goes first, while his
// viewers and frame are still known; the texts about him are made before Remove, after which m and
// it are gone. The session is not touched here: a caller whose connection stays open must clear
// it. Does nothing for somebody who is not present.
void RoomService::Leave(Room& r, int32_t userID, bool announce)
{
    auto it = r.Members.find(userID);
    if (it == r.Members.end())
        return;
    Member& m = it->second;
    DoDropMic(r, m);
    // The passes he was given for the public frames are withdrawn. If he held a frame himself,
    // DoDropMic has already freed it or given it to the next in the queue.
    for (int32_t holder : r.Frames)
        if (holder != 0)
            RevokeMedia(r, holder, userID);
    // Stop watching others' private mics; his requests to watch go too.
    for (auto& [id, other] : r.Members) {
        other.Requests.erase(userID);
        other.Invitations.erase(userID);
        // True only if he was watching this holder's private mic; then his pass is withdrawn and
        // the holder's list of viewers is corrected.
        if (other.Viewers.erase(userID)) {
            RevokeMedia(r, id, userID);
            Send(other, OnPersonMicChanged{userID, Cut(m.NickName, 31), 0, 0, 0});
        }
    }
    const std::string line = Link(m) + " 离开房间";
    const bool hidden = m.Hidden != 0;
    // Bans given by a temporary manager last as long as he is here. For others this finds nothing,
    // as their entries are in the kept lists.
    DropHeldEntries(r, userID);
    PacesOf(userID).Presence[r.Cfg.RoomID].Left.Mark(Now());
    Remove(r, it);
    Broadcast(r, OnUserLeave{userID});
    if (announce && !hidden)
        PublicLine(r, line, sdk::cmtInOut);
}

// Takes the entry out of Online without shifting the rest: the last one moves into the gap and its
// member learns the new slot. Removing slot 1 from A, B, C, D leaves A, D, C, and D's slot goes
// from 3 to 1. When the last entry itself goes, nobody moves, hence the size test. A negative slot
// means there is no entry to remove.
void RoomService::Remove(Room& r, std::map<int32_t, Member>::iterator it)
{
    const int32_t slot = it->second.OnlineSlot;
    if (slot >= 0) {
        if (hooks_.MembersChanging)
            hooks_.MembersChanging();
        r.Online[slot] = r.Online.back();
        r.Online.pop_back();
        if (slot < static_cast<int32_t>(r.Online.size()))
            r.Members.at(r.Online[slot].UserID).OnlineSlot = slot;
    }
    r.Members.erase(it);
}

// Appends enter events until out reaches the budget and returns true once nothing is left to send.
// The budget is tested before each event, so out may pass it by one frame. It also counts what out
// already held, so a full buffer makes no progress.
bool RoomService::ListMore(SessionID s, std::string& out, size_t budget)
{
    auto sit = sessions_.find(s);
    if (sit == sessions_.end() || !sit->second.Listing)
        return true;
    Session& session = sit->second;
    Room* r = FindRoom(session.RoomID);
    if (!r) {
        session.Listing = false;
        return true;
    }
    // Continues by user id, not by a stored iterator, because members may come and go between two
    // calls. INT64_MIN marks the start, as no 32-bit id can equal it.
    auto it = session.ListAfter == INT64_MIN ? r->Members.begin()
                                             : r->Members.upper_bound(static_cast<int32_t>(session.ListAfter));
    const int64_t now = Now();
    for (; it != r->Members.end() && out.size() < budget; ++it) {
        // Those who joined after the listing began were announced by broadcast and would appear
        // twice. They still move ListAfter on, so the next call does not go over them again.
        if (it->second.JoinSeq < session.ListBefore)
            AppendFrame(out, Message(EnterEvent(it->second, now)));
        session.ListAfter = it->first;
    }
    if (it == r->Members.end())
        session.Listing = false;
    return !session.Listing;
}

bool RoomService::InRoom(SessionID s) const
{
    auto it = sessions_.find(s);
    return it != sessions_.end() && it->second.RoomID != 0;
}

// Keeps one session for each account that is in some room and returns the others. An account in
// three rooms yields two spare ones; sessions in no room are not counted. Which one is kept
// depends only on the order of sessions_.
std::vector<SessionID> RoomService::SpareSessions() const
{
    std::map<int32_t, bool> seen; // accounts one of whose sessions is kept
    std::vector<SessionID> spare;
    for (const auto& [s, session] : sessions_)
        if (session.RoomID != 0 && !seen.emplace(session.UserID, true).second)
            spare.push_back(s);
    return spare;
}

// ---------------------------------------------------------------- mics

void RoomService::OpenPublicFrame(Room& r, Member& m, int16_t frame)
{
    r.Frames[frame] = m.UserID;
    m.Frame = frame;
    m.MicState = 1;
    Broadcast(r, OnUserMicState{m.UserID, 1});
    // Not a Broadcast, because every receiver gets a message of his own: OpenVideo asks for a pass
    // in his name, and the holder's copy is the one for publishing.
    for (const OnlineMember& o : r.Online)
        hooks_.Send(o.Session, EncodeFrame(OpenVideo(r, m, o.UserID, 1, frame)));
}

// Returns true when a mic was opened or a place in the queue taken, which callers use to decide
// whether the action counts for the pace. Kind 1 is the public mic with its three frames. Kinds 2
// to 4 open a private mic at once: 2 is open to all, 3 to VIP levels, and 4 asks the holder, as
// RequestPrivateVideo tells them apart.
bool RoomService::DoTakeMic(Room& r, Member& m, int16_t kind)
{
    if (kind < 1 || kind > 4)
        return false;
    if (m.MicState != 0) {
        Notice(m, "您已经在麦上了。");
        return false;
    }
    if (r.Cfg.MicRight >= 10 && m.Level <= 1009 && !IsManager(m)) {
        Notice(m, "本房间只允许会员上麦。");
        return false;
    }
    // Invitations ask a member off the mic.
    m.Invitations.clear();
    if (kind == 1) {
        for (int16_t f = 0; f < 3; ++f)
            if (r.Frames[f] == 0) {
                OpenPublicFrame(r, m, f);
                return true;
            }
        for (int32_t id : r.MicQueue)
            if (id == m.UserID) {
                Notice(m, "您已经在排麦队列中了。");
                return false;
            }
        // Somebody in the queue keeps MicState 0 and may still open a private mic; DoDropMic
        // allows for that when his turn comes. The position told is the queue's length with him in
        // it, so behind two others he hears 3.
        r.MicQueue.push_back(m.UserID);
        Notice(m, "麦序已满，您已进入排麦队列，当前第" + std::to_string(r.MicQueue.size()) + "位。");
        return true;
    }
    m.MicState = kind;
    Broadcast(r, OnUserMicState{m.UserID, kind});
    Send(m, OpenVideo(r, m, m.UserID, kind, kFloatingFrame));
    return true;
}

// Ends whatever mic business a member has: a place in the queue, a public frame, or a private mic
// with its viewers. It may be called for a member who has none of them.
void RoomService::DoDropMic(Room& r, Member& m)
{
    for (auto q = r.MicQueue.begin(); q != r.MicQueue.end(); ++q)
        if (*q == m.UserID) {
            r.MicQueue.erase(q);
            break;
        }
    if (m.MicState == 1 && m.Frame >= 0 && m.Frame < 3) {
        const int16_t frame = m.Frame;
        r.Frames[frame] = 0;
        m.Frame = -1;
        m.MicState = 0;
        Broadcast(r, OnCloseVideo{m.UserID, frame});
        Broadcast(r, OnUserMicState{m.UserID, 0});
        // The next in the queue takes the free frame.
        while (!r.MicQueue.empty()) {
            // Taken from the queue before it is known whether he can use the frame: one who has
            // left or is on another mic by now loses his place, and the search goes on until
            // somebody takes the frame or the queue is empty.
            const int32_t next = r.MicQueue.front();
            r.MicQueue.pop_front();
            auto it = r.Members.find(next);
            if (it != r.Members.end() && it->second.MicState == 0) {
                OpenPublicFrame(r, it->second, frame);
                break;
            }
        }
    } else if (m.MicState >= 2) {
        // The viewers are told first, because the list is cleared below. Pending requests go with
        // the mic, so a later yes to one of them cannot open a view of a closed mic.
        for (int32_t viewer : m.Viewers) {
            auto it = r.Members.find(viewer);
            if (it != r.Members.end())
                Send(it->second, OnCloseVideo{m.UserID, kFloatingFrame});
        }
        m.Viewers.clear();
        m.Requests.clear();
        m.MicState = 0;
        Send(m, OnCloseVideo{m.UserID, kFloatingFrame});
        Broadcast(r, OnUserMicState{m.UserID, 0});
    }
    // Runs also for a member who had no mic at all, as when someone who only watched leaves the
    // room, so the hook is called more often than mics are closed.
    if (m.MicState == 0 && hooks_.MediaClosed)
        hooks_.MediaClosed({m.UserID, r.Cfg.RoomID});
}

// Builds the message that opens the holder's video for one receiver. The holder himself gets a
// pass to publish, anybody else one to watch, made out to memberID. Without a hook, or when it
// names no port, the room's own port is used: room 5 gives 30005.
OnOpenVideo RoomService::OpenVideo(const Room& r, const Member& holder, int32_t memberID, int16_t kind,
                                   int16_t frame)
{
    const bool self = memberID == holder.UserID;
    const MicID mic{holder.UserID, r.Cfg.RoomID, kind};
    MediaPass pass = self ? (hooks_.MediaPublish ? hooks_.MediaPublish(mic) : MediaPass{})
                          : (hooks_.MediaAdmit ? hooks_.MediaAdmit(mic, memberID) : MediaPass{});
    if (pass.Port == 0)
        pass.Port = RoomPortOf(r.Cfg.RoomID);
    return OnOpenVideo{static_cast<uint8_t>(self), holder.UserID, holder.NickName, kind, frame,
                       kLoopbackIP, kLoopbackIP, pass.Port, pass.Token};
}

void RoomService::RevokeMedia(const Room& r, int32_t holderID, int32_t memberID)
{
    if (hooks_.MediaRevoke)
        hooks_.MediaRevoke({holderID, r.Cfg.RoomID}, memberID);
}

// Returns false when the viewer is already on the list: nothing is sent then, and the caller does
// not count it for the pace. The holder learns of the new viewer, the viewer gets his pass.
bool RoomService::OpenPrivateView(Room& r, Member& holder, Member& viewer)
{
    if (!holder.Viewers.insert(viewer.UserID).second)
        return false;
    Send(viewer, OpenVideo(r, holder, viewer.UserID, holder.MicState, kFloatingFrame));
    Send(holder, OnPersonMicChanged{viewer.UserID, Cut(viewer.NickName, 31), viewer.Level, viewer.Role, 1});
    return true;
}

// Serves both ends: the viewer who stops watching and the holder who cuts him off; only in the
// second case is the viewer told by whom. If he was not watching, nothing happens. The pass is
// withdrawn before the viewer is looked up, so it goes even if he has left.
void RoomService::ClosePrivateView(Room& r, Member& holder, int32_t viewerID, bool cutByHolder)
{
    if (!holder.Viewers.erase(viewerID))
        return;
    RevokeMedia(r, holder.UserID, viewerID);
    auto it = r.Members.find(viewerID);
    if (it == r.Members.end())
        return;
    Member& viewer = it->second;
    if (cutByHolder)
        Send(viewer, OnPrivateMicCut{holder.UserID, holder.NickName});
    Send(viewer, OnCloseVideo{holder.UserID, kFloatingFrame});
    Send(holder, OnPersonMicChanged{viewerID, Cut(viewer.NickName, 31), 0, 0, 0});
}

// ---------------------------------------------------------------- chat and gifts

void RoomService::Chat(Room& r, Member& m, const SendChat& c)
{
    if (IsBlank(c.Html))
        return;
    if (!Relays(m, c.Html, sdk::kMaxChatLineBytes))
        return;
    const auto now = Now();
    if (m.ChatBannedUntil > now)
        return Notice(m, "您在本房间被禁止发言，请联系房主或巡管申请解禁。");
    // An automatic reply the service asked for keeps a pace of its own: the
    // member's lines do not wait for it. Past its pace it goes nowhere (his
    // client sent it, not he).
    const bool asked = c.AutoReply && TakeAutoReplyAsk(m.UserID, c.ToUserID);
    // An asked reply runs on its own pace and is dropped in silence when too early, with the ask
    // already used up. A message that only claims to be an automatic reply, with no ask open for
    // that receiver, is an ordinary line: it waits for the chat pace and its sender is told.
    Pace& lines = asked ? PacesOf(m.UserID).AutoReplies : PacesOf(m.UserID).Lines;
    if (asked ? lines.TooSoon(now, options_.MinChatIntervalMs) : Waits(m, lines, kTooFastText))
        return;
    // Only a line with a receiver can be private; the flag without one leaves it public. Which of
    // the room's two chat rights applies follows from this.
    const bool priv = c.ToUserID != 0 && c.Stealthily != 0;
    const int16_t right = priv ? r.Cfg.PrivateChatRight : r.Cfg.PublicChatRight;
    if (right >= 10 && m.Level <= 1009 && !IsManager(m))
        return Notice(m, priv ? "本房间只允许会员私聊。" : "本房间只允许会员公聊。");
    Member* to = nullptr;
    if (c.ToUserID != 0) {
        auto it = r.Members.find(c.ToUserID);
        if (it == r.Members.end())
            return Notice(m, "对方已经离开房间。");
        to = &it->second;
    }
    // Marked after all refusals, so a line that was not sent does not delay the next one.
    lines.Mark(now);

    if (c.Html.rfind("\\ColorWord", 0) == 0) {
        OnColorWordMessage w;
        w.FromNick = m.NickName;
        w.ToNick = to ? to->NickName : std::string();
        w.Text = c.Html;
        w.FromID = m.UserID;
        w.ToID = to ? to->UserID : 0;
        w.FromRole = m.Role;
        w.FromLevel = m.Level;
        w.ToRole = to ? to->Role : 0;
        w.ToLevel = to ? to->Level : 0;
        w.FromSeal = m.SealKey;
        w.ToSeal = to ? to->SealKey : 0;
        return Broadcast(r, w);
    }
    if (!to)
        return PublicLine(r, Link(m) + " 说：" + c.Html, sdk::cmtPublic);
    if (!priv)
        return PublicLine(r, Link(m) + " 对 " + Link(*to) + " 说：" + c.Html, sdk::cmtPublic);
    const std::string line = Link(m) + " 悄悄地对 " + Link(*to) + " 说：" + c.Html;
    Send(*to, OnChatMessage{line, 0, sdk::cmtPrivate});
    // Whoever whispers to himself gets the line once, not as both sender and receiver.
    if (to != &m)
        Send(m, OnChatMessage{line, 0, sdk::cmtPrivate});
    // An automatic reply never asks for another one.
    if (!c.AutoReply && to != &m)
        AskAutoReply(*to, m, now);
}

void RoomService::AskAutoReply(Member& to, const Member& sender, int64_t now)
{
    // The exchange takes three steps: a whisper asks the receiver's client here, the ask is noted
    // under the whisperer's id, and the reply that client sends uses it up in TakeAutoReplyAsk.
    // Old asks are cleared only once more than 64 have gathered, which spares a walk through the
    // map on each whisper.
    Paces& paces = PacesOf(to.UserID);
    // An ask never answered is owed no longer than an asker waits anyway.
    if (paces.ReplyAsks.size() > kTidyReplyAsks)
        std::erase_if(paces.ReplyAsks, [&](const auto& a) { return now - a.second >= sdk::kAutoReplyAskerMs; });
    // Asked no faster than his client answers: a sender who finds him just
    // asked is asked with a later whisper.
    if (!paces.ReplyAsked.Take(sender.UserID, static_cast<uint32_t>(now)))
        return;
    paces.ReplyAsks[sender.UserID] = now;
    Send(to, OnAutoReply{sender.UserID, sender.NickName});
}

bool RoomService::TakeAutoReplyAsk(int32_t userID, int32_t toID)
{
    // The erase is both test and use: it tells whether an ask was open and closes it, so one ask
    // lets one reply through.
    return PacesOf(userID).ReplyAsks.erase(toID) != 0;
}

// To be called after the account was changed, since it reads the figures afresh from there.
// Members without a connection are passed over by Send.
void RoomService::MoneyChanged(const Member& m)
{
    // The account may sit in other rooms too, from this program or another:
    // each of its connections (one a room) shows the figure kept here.
    if (const Account* a = accounts_.FindByID(m.UserID)) {
        for (const auto& [id, room] : rooms_) {
            const auto it = room.Members.find(m.UserID);
            if (it == room.Members.end())
                continue;
            Send(it->second, OnMoneyChanged{a->Gold, a->Points});
            Send(it->second, MyInfoOf(it->second));
        }
    }
    if (hooks_.AccountsChanged)
        hooks_.AccountsChanged();
}

void RoomService::Gift(Room& r, Member& from, int32_t toID, int32_t giftID, int32_t count, std::string_view message,
                       bool cheque)
{
    auto g = gifts_.find(giftID);
    auto to = r.Members.find(toID);
    const Account* fa = accounts_.FindByID(from.UserID);
    const Account* ta = accounts_.FindByID(toID);
    // Gifts of type 5 are cheques. Each path takes only its own kind: a cheque sent as a plain
    // gift would be priced by the catalogue and not by its amount, and a gift sent as a cheque the
    // other way round.
    if (g == gifts_.end() || (cheque && g->second.Type != 5) || (!cheque && g->second.Type == 5))
        return Notice(from, "礼物不存在！");
    // Both sides need an account to pay from and into. The filler crowd has none of its own, so a
    // gift to one of them ends here as well.
    if (to == r.Members.end() || !fa || !ta)
        return Notice(from, "对方已经离开房间。");
    if (toID == from.UserID)
        return Notice(from, "不能给自己赠送礼物！");
    // A cheque's count is its amount in ten thousands of gold, as its dialog
    // asks for it.
    if (!sdk::InBounds(count, cheque ? sdk::kChequeCounts : sdk::kGiftCounts))
        return Notice(from, "礼物数量无效！");
    // The message goes out in a public line, as its box held it.
    if (!Relays(from, message, sdk::kMaxGiftMessageBytes))
        return;
    // A gift is a public line: it keeps the pace of the member's chat.
    const int64_t now = Now();
    Pace& lines = PacesOf(from.UserID).Lines;
    if (Waits(from, lines, kTooFastText))
        return;
    // Every count the shelf offers is priced: 64 bits hold any price of the
    // catalogue times any count in bounds, and a product that would not fit
    // is more than anyone holds.
    const std::optional<int64_t> priced = sdk::CountCost(cheque ? kChequeUnit : g->second.Price, count);
    // A price that does not fit becomes the largest number and is refused as too dear. Past the
    // next test the cost is at most the sender's 32-bit gold, so the casts to int32_t below lose
    // nothing.
    const int64_t cost = priced.value_or(INT64_MAX);
    if (!priced || cost > fa->Gold)
        return Notice(from, "您的金币不足，赠送失败！");
    // A cheque passes on its full amount, a gift half its price: a cheque of 3 costs 30000 and
    // brings 30000, five gifts at 100 cost 500 and bring 250. An odd cost is rounded down, so 5
    // brings 2.
    const int64_t gain = cheque ? cost : cost / 2;
    if (!MayKeep(from))
        return;
    // Everything that can refuse the gift lies above, so from here on both accounts change
    // together and the pace is charged only for a gift that was made.
    lines.Mark(now);
    accounts_.Edit(from.UserID)->Gold -= static_cast<int32_t>(cost);
    // Types 3 and 5 pay the receiver gold, the others points (the client's
    // gift tally reads them so).
    Account* receiver = accounts_.Edit(toID);
    // The sum is made in 64 bits and stopped at INT32_MAX, so a rich receiver's balance cannot
    // wrap to a negative one.
    if (g->second.Type == 3 || g->second.Type == 5)
        receiver->Gold = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, receiver->Gold + gain));
    else
        receiver->Points = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, receiver->Points + gain));
    // A cheque is shown as one piece; its count was the amount, which the line below gives in
    // gold.
    const int32_t shownCount = cheque ? 1 : count;
    const OnGiftRecord rec{from.UserID, toID, from.NickName, to->second.NickName, giftID, g->second.Type,
                           shownCount, g->second.Name, static_cast<int32_t>(cost), static_cast<int32_t>(gain)};
    MoneyChanged(from);
    MoneyChanged(to->second);
    Send(from, rec);
    Send(to->second, rec);
    std::string line = Link(from) + " 送给 " + Link(to->second) + " " + std::to_string(shownCount) + " 个" +
                       g->second.Name;
    if (cheque)
        line = Link(from) + " 送给 " + Link(to->second) + " " + g->second.Name + " " + std::to_string(cost) + " 金币";
    // The message is plain text, as typed: no markup of the sender's.
    if (!IsBlank(message))
        line += "：" + win::EscapeHtml(message);
    PublicLine(r, line, sdk::cmtGift);
}

// ---------------------------------------------------------------- management

void RoomService::Kick(Room& r, Member& actor, uint8_t op, int32_t userID)
{
    // The operations build on each other: 1 puts out, 2 also blacklists, 3 also bans the address,
    // 4 blacklists without putting out. The lookup may fail: an absent user can still be
    // blacklisted by a manager with lasting rights, and only the putting out needs him here.
    auto it = r.Members.find(userID);
    if (op < 1 || op > 4)
        return;
    const std::string* address = nullptr; // 封IP: the address he is connected from, banned with him
    if (op == 2 || op == 3 || op == 4) {
        const bool mayBanAddress = actor.Role >= 235 || actor.Role == 70;
        if (!MayBlacklist(actor.Level, actor.Role) || (op == 3 && !mayBanAddress))
            return Notice(actor, "您没有权限进行此操作。");
        if (!CanManage(r, actor, userID) || userID == r.Cfg.MasterID)
            return Notice(actor, "您没有权限进行此操作。");
        // A temporary manager's rights are the room's present: he lists only
        // those here, and his entries go when he does.
        const bool kept = KeptRights(r, actor);
        if (!kept && it == r.Members.end())
            return Notice(actor, "临时管理只能处理房间中的用户。");
        // Only an account can be listed, at a manager's pace, and a list
        // holds so many: no id the service never made fills its memory.
        const Account* target = accounts_.FindByID(userID);
        if (!target || target->Bot)
            return Notice(actor, "该用户不存在。");
        Pace& pace = PacesOf(actor.UserID).Manage;
        if (Waits(actor, pace))
            return;
        // The address stays null if the user is absent, his address is unknown or it is the
        // machine's shared one. Operation 3 then comes down to a blacklisting, and the text he
        // gets further down says so.
        if (op == 3 && it != r.Members.end())
            if (auto a = addresses_.find(it->second.Session);
                a != addresses_.end() && !a->second.empty() && !SharedByTheMachine(a->second))
                address = &a->second;
        // With lasting rights an address already on the list passes even when the list is full,
        // since adding it again takes no room.
        const bool full = address && (kept ? !r.AddressBans.count(*address) && r.AddressBans.size() >= kMaxAddressBans
                                           : r.HeldAddressBans.size() >= kMaxAddressBans);
        if (full)
            return Notice(actor, "本房间封IP名单已满，请联系站长。");
        if (kept && !MayKeep(actor))
            return;
        Done(pace);
        // Lasting rights write to the lists that are saved, a temporary manager's to the held
        // ones, together with his id so that DropHeldEntries can find them.
        if (kept) {
            r.Blacklist.insert(userID);
            if (address)
                r.AddressBans.insert(*address);
            KeptChanged(r.Cfg.RoomID);
        } else {
            r.HeldBlacklist[userID] = actor.UserID;
            if (address)
                r.HeldAddressBans[*address] = actor.UserID;
        }
        if (op == 4)
            return Notice(actor, "已将该用户加入黑名单。");
    }
    if (it == r.Members.end())
        return;
    // Operation 1 arrives here without having gone through the checks above, so this is the only
    // test of its right.
    if (!CanManage(r, actor, userID))
        return Notice(actor, "您没有权限进行此操作。");
    const std::string line = Link(it->second) + " 被 " + Link(actor) + " 踢出房间";
    // He is told what keeps him out, so that he does not try again for nothing.
    const std::string why = address               ? "，" + std::string(sdk::kEntryAddressBanText)
                            : op == 2 || op == 3 ? "，" + std::string(sdk::kEntryBlacklistText)
                                                 : "。";
    Send(it->second, OnDisconnect{"您被 " + actor.NickName + " 踢出了房间" + why, 0});
    // Copied before Leave erases the member. The connection stays open: its session is reset to no
    // room, so he can still enter elsewhere.
    const SessionID s = it->second.Session;
    Leave(r, userID, false);
    if (auto sit = sessions_.find(s); sit != sessions_.end())
        sit->second = {};
    PublicLine(r, line, sdk::cmtInOut);
}

// Site staff of level 1060 and the roles 100 and 200 may change only the
// gift speed, the welcome text and the notices of a room.
static bool EditsOnlyNotices(int16_t level, int16_t role)
{
    return level == 1060 || role == 100 || role == 200;
}

// The password is the key to the room: members who entered with it, before
// it was set or past it as staff must not be handed it, only those who may
// change it (who see it in the owner's settings, and would save it empty
// if they were not handed it). Judged by the role the member holds, so that
// one who is just entering is judged as he will be in the room.
bool RoomService::SeesRoomPassword(const Member& m)
{
    return m.Role >= 49 && !EditsOnlyNotices(m.Level, m.Role);
}

void RoomService::BroadcastRoomInfo(Room& r)
{
    // With no password there is nothing to hide, and one frame serves the whole room. Otherwise
    // two versions are encoded, and those entitled to the password get theirs one by one.
    if (r.Cfg.Password.empty())
        return Broadcast(r, RoomInfoOf(r, false));
    const std::string keepers = EncodeFrame(RoomInfoOf(r, true));
    std::vector<OnlineMember> others;
    others.reserve(r.Online.size());
    for (const OnlineMember& o : r.Online) {
        if (const Member* m = Target(r, o.UserID); m && SeesRoomPassword(*m))
            hooks_.Send(o.Session, keepers);
        else
            others.push_back(o);
    }
    const std::string frame = EncodeFrame(RoomInfoOf(r, false));
    if (hooks_.Broadcast)
        return hooks_.Broadcast(others, 0, frame);
    for (const OnlineMember& o : others)
        hooks_.Send(o.Session, frame);
}

// The room's texts follow the rule of every text the service keeps.
static bool ValidRoomTexts(const sdk::TRoomInfoRec& rec, const sdk::TRoomNoticesRec& notices)
{
    bool ok = ValidClientText(rec.RoomName.Get(), sizeof rec.RoomName.Text) &&
              ValidClientText(rec.Password.Get(), sizeof rec.Password.Text) &&
              ValidClientText(rec.Note.Get(), sizeof rec.Note.Text, TextShape::Lines);
    for (const auto& t : notices.Texts)
        ok = ok && ValidClientText(sdk::ReadZText(t), sizeof t, TextShape::Lines);
    return ok;
}

// Everything is checked before anything changes, so a refused save leaves the room as it was. The
// client's bytes are copied into records first and their texts validated before use.
void RoomService::SaveRoom(Room& r, Member& actor, const SaveRoomInfo& m)
{
    if (actor.Role < 49)
        return Notice(actor, "您不是本房间房主，不能修改房间信息！");
    sdk::TRoomInfoRec rec;
    std::memcpy(&rec, m.Room.data(), sizeof rec);
    sdk::TRoomNoticesRec notices;
    std::memcpy(&notices, m.Notices.data(), sizeof notices);
    if (!ValidRoomTexts(rec, notices))
        return Notice(actor, "房间信息无效，修改失败。");
    const bool onlyNotices = EditsOnlyNotices(actor.Level, actor.Role);
    // An editor limited to the notices may send other owner ids; they are ignored and not refused,
    // as none of his other fields are used either.
    const bool ownersChange = !onlyNotices && (rec.Owner1ID != r.Cfg.Owner1ID || rec.Owner2ID != r.Cfg.Owner2ID);
    if (ownersChange) {
        // The vice-owners are the master's to name, and each is an account.
        if (actor.Role < 50 && actor.UserID != r.Cfg.MasterID)
            return Notice(actor, "只有室主才能设置副室主，修改失败。");
        // 0 leaves the place of a vice-owner empty. Bots and visitors are refused like unknown
        // ids.
        for (int32_t id : {rec.Owner1ID, rec.Owner2ID}) {
            const Account* o = id == 0 ? nullptr : accounts_.FindByID(id);
            if (id != 0 && (!o || o->Bot || o->Visitor))
                return Notice(actor, "副室主号码" + std::to_string(id) + "不是注册用户，修改失败。");
        }
    }
    Pace& pace = PacesOf(actor.UserID).RoomNotes;
    if (Waits(actor, pace) || !MayKeep(actor))
        return;
    Done(pace);
    // Without this mark ApplyKept would leave out the settings after a restart and restore only
    // the lists.
    r.Saved = true;
    KeptChanged(r.Cfg.RoomID);
    if (onlyNotices) {
        r.GiftSpeed = rec.GiftSpeed;
        for (int i = 0; i < 4; ++i)
            r.Cfg.Notices[i] = sdk::ReadZText(notices.Texts[i]);
        BroadcastRoomInfo(r);
        return;
    }
    if (ownersChange) {
        const int32_t before[2] = {r.Cfg.Owner1ID, r.Cfg.Owner2ID};
        r.Cfg.Owner1ID = rec.Owner1ID;
        r.Cfg.Owner2ID = rec.Owner2ID;
        // Those named or no longer named who are here take their new role.
        for (int32_t id : {before[0], before[1], rec.Owner1ID, rec.Owner2ID}) {
            Member* t = Target(r, id);
            const Account* a = accounts_.FindByID(id);
            if (!t || !a || t->Role == RoomRole(r, *a))
                continue;
            t->Role = RoomRole(r, *a);
            Broadcast(r, OnUserRoleChanged{t->UserID, t->Role});
        }
    }
    const std::string name = rec.RoomName.Get();
    // A blank name keeps the old one, unlike a blank note or password, which clears it.
    if (!IsBlank(name))
        r.Cfg.Name = name;
    r.Cfg.Password = rec.HasPassword ? rec.Password.Get() : std::string();
    r.RoomNote = rec.Note.Get();
    // Reduces a right to the two values the tests know: 5 becomes 1 (everybody), 12 becomes 10
    // (members only).
    auto right = [](int16_t v) -> int16_t { return v >= 10 ? 10 : 1; };
    r.Cfg.EntryRight = right(rec.EntryRight);
    r.Cfg.PublicChatRight = right(rec.PublicChatRight);
    r.Cfg.PrivateChatRight = right(rec.PrivateChatRight);
    r.Cfg.MicRight = right(rec.MicRight);
    r.Cfg.DiceAllowed = rec.DiceAllowed != 0;
    r.GiftSpeed = rec.GiftSpeed;
    for (int i = 0; i < 4; ++i)
        r.Cfg.Notices[i] = sdk::ReadZText(notices.Texts[i]);
    // Sent after the roles were updated, because SeesRoomPassword goes by the role held now: a new
    // owner gets the password with this message and a former one does not.
    BroadcastRoomInfo(r);
    Broadcast(r, OnRoomNameChanged{r.Cfg.RoomID, r.Cfg.Name});
    Broadcast(r, OnRoomNote{r.RoomNote});
}

// Asked last before a change that has to be saved, because a refusal also notifies the member.
// Without a hook saving counts as possible.
bool RoomService::MayKeep(const Member& m)
{
    if (!hooks_.CannotKeep || !hooks_.CannotKeep())
        return true;
    Notice(m, kCannotKeepNotice);
    return false;
}

// Tells the member behind a session that his change could not be kept. False means that nobody was
// told, since the session is unknown or in no room.
bool RoomService::NotKept(SessionID s)
{
    const auto it = sessions_.find(s);
    if (it == sessions_.end())
        return false;
    const auto r = rooms_.find(it->second.RoomID);
    if (r == rooms_.end())
        return false;
    const auto m = r->second.Members.find(it->second.UserID);
    if (m == r->second.Members.end())
        return false;
    Notice(m->second, kCannotKeepNotice);
    return true;
}

// Milliseconds since the Unix epoch, for times that must still mean something after a restart,
// which the monotonic clock of Now() cannot give. 5 s and 250000000 ns make 5250.
int64_t RoomService::WallNow() const
{
    if (options_.WallClock)
        return options_.WallClock();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Collects what a room must keep. Chat bans that have run out are dropped from the room itself on
// the way. If nothing is worth keeping, the result is returned without settings, and the caller
// decides what an empty record means.
KeptRoom RoomService::KeptOf(int32_t id, Room& r, int64_t now)
{
    std::erase_if(r.ChatBans, [now](const auto& b) { return b.second <= now; });
    KeptRoom k;
    k.Saved = r.Saved;
    k.Blacklist = r.Blacklist;
    k.AddressBans = r.AddressBans;
    // Only accounts are kept: a scripted member's id is no account's, and an
    // id kept in the file is one no new account may take.
    const auto account = [this](int32_t userID) { return accounts_.FindByID(userID) != nullptr; };
    for (const auto& ban : r.ChatBans)
        if (account(ban.first))
            k.ChatBans.insert(ban);
    k.Known = passwords_->KnownOf(PasswordPace::Room(id));
    if (k.KeepsNothing())
        return k;
    k.Cfg = r.Cfg;
    std::erase_if(k.Cfg.Managers, [&](int32_t m) { return !account(m); });
    k.RoomNote = r.RoomNote;
    k.GiftSpeed = r.GiftSpeed;
    return k;
}

ServiceState RoomService::KeptState()
{
    ServiceState out;
    out.NextID = accounts_.NextID();
    const int64_t now = WallNow();
    // A full snapshot, so rooms with nothing to keep are left out. It holds every pending change
    // too, which is why the list of changed rooms is emptied.
    for (auto& [id, r] : rooms_)
        if (KeptRoom k = KeptOf(id, r, now); !k.KeepsNothing())
            out.Rooms.emplace(id, std::move(k));
    changedRooms_.clear();
    return out;
}

ServiceState RoomService::TakeKeptChanges()
{
    ServiceState out;
    out.NextID = accounts_.NextID();
    const int64_t now = WallNow();
    // Here an empty record is passed on as well: for a room whose last ban was lifted it is the
    // news that the earlier record no longer holds.
    for (int32_t id : changedRooms_)
        if (auto r = rooms_.find(id); r != rooms_.end())
            out.Rooms.emplace(id, KeptOf(id, r->second, now));
    changedRooms_.clear();
    return out;
}

// Lays a kept record over the room. Settings are taken only if somebody saved them; otherwise
// those of the configuration stay. The lists are taken in any case and replace the present ones.
// Master, user limit and crowd are not among the kept fields, so they go on following the
// configuration.
void RoomService::ApplyKept(Room& r, const KeptRoom& kept)
{
    if (kept.Saved) {
        const RoomConfig& s = kept.Cfg;
        r.Saved = true;
        if (!IsBlank(s.Name))
            r.Cfg.Name = s.Name;
        r.Cfg.Password = s.Password;
        for (int i = 0; i < 4; ++i)
            r.Cfg.Notices[i] = s.Notices[i];
        r.Cfg.EntryRight = s.EntryRight;
        r.Cfg.PublicChatRight = s.PublicChatRight;
        r.Cfg.PrivateChatRight = s.PrivateChatRight;
        r.Cfg.MicRight = s.MicRight;
        r.Cfg.DiceAllowed = s.DiceAllowed;
        r.Cfg.Owner1ID = s.Owner1ID;
        r.Cfg.Owner2ID = s.Owner2ID;
        r.Cfg.Managers = s.Managers;
        r.RoomNote = kept.RoomNote;
        r.GiftSpeed = kept.GiftSpeed;
    }
    r.Blacklist = kept.Blacklist;
    r.AddressBans = kept.AddressBans;
    r.ChatBans = kept.ChatBans;
    passwords_->Restore(PasswordPace::Room(r.Cfg.RoomID), kept.Known);
}

// Takes a room back to what was last kept. As ApplyKept touches the settings only for a saved
// record, the room is first reset to its configuration; otherwise changes that were never kept
// would stay. It then counts as unchanged, and nothing is sent to the members.
void RoomService::RestoreKept(int32_t roomID, const KeptRoom& kept)
{
    const auto it = rooms_.find(roomID);
    const auto base = base_.find(roomID);
    if (it == rooms_.end() || base == base_.end())
        return;
    Room& r = it->second;
    const int32_t crowd = r.Cfg.Crowd;
    const std::map<int32_t, int64_t> bansBefore = r.ChatBans;
    r.Cfg = base->second;
    r.Cfg.Crowd = crowd;
    r.RoomNote = base->second.Note;
    r.Saved = false;
    r.GiftSpeed = 1;
    ApplyKept(r, kept);
    changedRooms_.erase(roomID);
    // The members present hold what the room keeps again: a role named or
    // a ban given by what was taken back is gone (a temporary manager and
    // his bans of this entry stay theirs).
    const int64_t now = Now(), wall = WallNow();
    for (auto& [id, m] : r.Members) {
        const Account* a = accounts_.FindByID(id);
        if (a && m.Role != 29)
            m.Role = RoomRole(r, *a);
        // There are three cases. A ban the room has again is carried over with the time it has
        // left. One the room had before but not now is lifted. One in neither came from a
        // temporary manager and is left alone.
        if (const auto ban = r.ChatBans.find(id); ban != r.ChatBans.end())
            m.ChatBannedUntil = now + std::max<int64_t>(0, ban->second - wall);
        else if (bansBefore.count(id))
            m.ChatBannedUntil = 0;
    }
}

// Members carry copies of the nickname and face, so after the account itself has been put back
// these are read from it again in each room the user is in.
void RoomService::RestoreAccount(int32_t userID)
{
    const Account* a = accounts_.FindByID(userID);
    if (!a)
        return;
    for (auto& [id, room] : rooms_)
        if (Member* m = Target(room, userID)) {
            m->NickName = a->NickName;
            m->FaceIndex = a->FaceIndex;
        }
}

// Hands the seal changes made since the last call to a numbered batch, whose outcome BatchKept
// reports later. With batch 0 there is no outcome to wait for, so they are forgotten and can no
// longer be undone.
void RoomService::Sealed(uint64_t batch)
{
    if (sealChanges_.empty())
        return;
    if (batch) {
        auto& awaiting = sealsAwaiting_[batch];
        awaiting.insert(awaiting.end(), sealChanges_.begin(), sealChanges_.end());
    }
    sealChanges_.clear();
}

void RoomService::BatchKept(uint64_t batch, bool kept)
{
    const auto it = sealsAwaiting_.find(batch);
    if (it == sealsAwaiting_.end())
        return;
    // Undone from the newest to the oldest, so that the oldest value remains: a seal going from 0
    // to 5 and then 7 left the values 0 and 5, which are put back as 5, then 0. Forwards it would
    // end at 5.
    if (!kept) // nobody was shown them: the members present only hold them again as they were
        for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
            if (auto r = rooms_.find(c->RoomID); r != rooms_.end())
                if (Member* m = Target(r->second, c->UserID))
                    m->SealKey = c->Before;
    sealsAwaiting_.erase(it);
}

void RoomService::KeptChanged(int32_t roomID)
{
    // A set, so several changes to one room before the next collection make one record.
    changedRooms_.insert(roomID);
    if (hooks_.RoomsChanged)
        hooks_.RoomsChanged();
}

bool RoomService::Present(int32_t userID) const
{
    // Bots and the crowd have no connection and do not count as present.
    for (const auto& [id, r] : rooms_)
        if (auto m = r.Members.find(userID); m != r.Members.end() && m->second.Session >= 0)
            return true;
    return false;
}

// The pointer stays good while others come and go, since a map does not move its elements, but not
// past the leaving of this member himself.
RoomService::Member* RoomService::Target(Room& r, int32_t id)
{
    auto it = r.Members.find(id);
    return it == r.Members.end() ? nullptr : &it->second;
}

void RoomService::NoRight(const Member& m) { Notice(m, "您没有权限进行此操作。"); }

bool RoomService::Relays(const Member& m, std::string_view text, size_t maxTextBytes, TextShape shape)
{
    switch (sdk::CheckRelayedText(text, maxTextBytes, shape)) {
    case sdk::RelayedText::Fits:
        return true;
    case sdk::RelayedText::TooLong:
        Notice(m, kTooLongText);
        return false;
    case sdk::RelayedText::BadCharacter:
        break;
    }
    Notice(m, "您输入的内容含有无效字符，发送失败。");
    return false;
}

// Tests and charges the pace in one step, for actions where the attempt itself should count.
// Handlers that can still refuse afterwards call Waits first and Done only once they go ahead.
bool RoomService::Paced(Member& m, Pace& pace)
{
    if (Waits(m, pace))
        return false;
    Done(pace);
    return true;
}

bool RoomService::Waits(const Member& m, const Pace& pace, std::string_view text)
{
    if (!pace.TooSoon(Now(), options_.MinChatIntervalMs))
        return false;
    Notice(m, text);
    return true;
}

bool RoomService::Waits(const Member& m, const Pace& pace) { return Waits(m, pace, kTooOftenText); }

int64_t RoomService::Now() const { return options_.Clock ? options_.Clock() : win::MonotonicMs(); }

// Every message a client may send has its own handler; the protocol's
// variant is walked by type, so a message added to the table without one
// does not compile.
void RoomService::Dispatch(SessionID s, const Message& msg)
{
    std::visit(
        [&](const auto& x) {
            using M = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<M, std::monostate>) {
                return;
            } else if constexpr (MsgInfo<M>::direction == Dir::ToServer) {
                // Entering is the one message handled without a member, because the sender has
                // none yet. Messages that are not meant for the server fall through and are
                // ignored.
                if constexpr (std::is_same_v<M, EnterRoom>) {
                    Enter(s, x);
                } else {
                    static_assert(requires(RoomService& rs, Act& a) { rs.On(a, x); },
                                  "a message clients send has no handler in the room service");
                    Room* r = nullptr;
                    Member* m = Actor(s, &r);
                    if (!m)
                        return; // not in a room: only EnterRoom means anything
                    // The handler works on references into the room. After a Leave of the actor
                    // himself its m is gone and must not be used.
                    Act a{s, *r, *m};
                    On(a, x);
                }
            }
        },
        msg);
}

void RoomService::On(Act& act, const LeaveRoom&)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    // The connection stays open: with its session reset it can enter another room.
    Leave(r, m.UserID, true);
    sessions_[s] = {};
}

void RoomService::On(Act& act, const TakeMic& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Pace& pace = PacesOf(m.UserID).Mic;
    if (!Waits(m, pace) && DoTakeMic(r, m, x.MicKind))
        Done(pace);
}

void RoomService::On(Act& act, const InviteToMic& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    // Any kind other than 3 is treated as an invitation to the public mic, so no odd value gets
    // into the invitations.
    const int16_t kind = x.MicKind == 3 ? 3 : 1;
    if (!t || !MayInvite(m, kind))
        return NoRight(m);
    Pace& pace = PacesOf(m.UserID).Manage;
    // The mic opens on his yes alone; he is asked once until he answers.
    const std::string waitText = "已向对方发出上麦邀请，请等待对方确认。";
    // Inviting himself needs nobody's consent: he takes the mic directly, with the pace charged
    // only if that worked.
    if (t == &m) {
        if (!Waits(m, pace) && DoTakeMic(r, m, kind))
            Done(pace);
        return;
    }
    if (t->Invitations.count(m.UserID))
        return Notice(m, waitText);
    if (t->MicState != 0)
        return Notice(m, "对方已经在麦上了。");
    if (Waits(m, pace))
        return;
    Done(pace);
    // The kind is stored with the invitation, so the answer cannot choose another. The links below
    // carry the inviter's id, by which ReplyMicRequest finds the entry.
    t->Invitations[m.UserID] = kind;
    Notice(m, waitText);
    const std::string id = std::to_string(m.UserID);
    Send(*t, OnChatMessage{"<span id=\"action_" + id + "\">" + Link(m) + " 邀请您上" +
                               (kind == 3 ? "VIP私麦" : "麦主持节目") + " <a href=\"rm:agree_" + id +
                               "\">同意</a> <a href=\"rm:refuse_" + id + "\">拒绝</a></span>",
                           0, sdk::cmtPrivate});
}

// The private kind 3 needs the blacklisting right on top of role 30: an owner's role or a level
// from 1060 to 1099. It is asked both when inviting and when the invitation is accepted.
bool RoomService::MayInvite(const Member& inviter, int16_t kind)
{
    return inviter.Role >= 30 && (kind != 3 || MayBlacklist(inviter.Level, inviter.Role));
}

void RoomService::On(Act& act, const DropMic&)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    // Leaving is never refused; it follows a taking, which is paced.
    DoDropMic(r, m);
}

void RoomService::On(Act& act, const CancelMic& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t)
        return;
    // Another's public mic takes a room manager; a private one an owner
    // or a manager of level 1060.
    const bool mayCancel = t->MicState <= 1 ? m.Role >= 30 : MayBlacklist(m.Level, m.Role);
    // Nobody needs a right to end his own mic. State 0 falls under the public rule, so a manager
    // can also take somebody out of the queue this way.
    if (t != &m && (!CanManage(r, m, t->UserID) || !mayCancel))
        return NoRight(m);
    DoDropMic(r, *t);
}

void RoomService::On(Act& act, const SendChat& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Chat(r, m, x);
}

void RoomService::On(Act& act, const SendGift& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Gift(r, m, x.ToUserID, x.GiftID, x.Count, x.Message, false);
}

void RoomService::On(Act& act, const GiveCheque& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Gift(r, m, x.ToUserID, x.GiftID, x.Amount, {}, true);
}

void RoomService::On(Act& act, const ModifyMyInfo& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    // Wrong passwords keep the pace of every other door (the message waited
    // for it before it came here); profile changes have a pace of their own.
    if (!Paced(m, PacesOf(m.UserID).Profile))
        return;
    const Account* found = accounts_.FindByID(m.UserID);
    const std::string target = PasswordPace::Account(m.UserID);
    if (!found || !AccountStore::PasswordMatches(*found, x.PasswordMD5)) {
        // The failure goes to the same counts as a failed entry, so trying passwords here and at
        // the door costs one common wait.
        passwords_->Failed(addresses_[s], target, Now());
        return Notice(m, "原密码错误，修改失败。");
    }
    passwords_->Passed(addresses_[s], target, Now());
    // A nickname he has kept stays his; a new one is held to today's rule.
    const bool newNick = x.NickName != found->NickName;
    // Rules may become stricter than they were when an account was made. With an unchanged
    // nickname only the general check applies, so its holder can still change his face or
    // password.
    if (!ValidNickName(x.NickName) || (newNick && !sdk::ValidNewNickName(x.NickName)) || x.FaceIndex < 0 ||
        x.FaceIndex > 38)
        return Notice(m, "昵称或头像无效，修改失败。");
    // A nickname shown as another account's would let its holder speak as him.
    if (!accounts_.NickNameFree(x.NickName, m.UserID))
        return Notice(m, "该昵称已被其他用户使用，修改失败。");
    // An empty field leaves the password as it is. Otherwise it must look like an MD5 in
    // hexadecimal: 32 digits, in either case of letters.
    if (!x.NewPasswordMD5.empty() &&
        (x.NewPasswordMD5.size() != 32 ||
         x.NewPasswordMD5.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos))
        return Notice(m, "新密码无效，修改失败。");
    if (!MayKeep(m))
        return;
    // Opened for writing only after the last refusal, so nickname, face and password change
    // together or not at all.
    Account* a = accounts_.Edit(m.UserID);
    if (!x.NewPasswordMD5.empty())
        a->PasswordMD5 = x.NewPasswordMD5;
    accounts_.Rename(*a, x.NickName);
    a->FaceIndex = static_cast<int16_t>(x.FaceIndex);
    // The member as every room he is in shows him.
    for (auto& [id, room] : rooms_) {
        Member* self = Target(room, m.UserID);
        if (!self)
            continue;
        self->NickName = a->NickName;
        self->FaceIndex = a->FaceIndex;
        Send(*self, MyInfoOf(*self));
        Broadcast(room, OnUserRenamed{self->UserID, self->NickName, self->FaceIndex});
    }
    if (hooks_.AccountsChanged)
        hooks_.AccountsChanged();
}

void RoomService::On(Act& act, const ExchangePoints& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Pace& pace = PacesOf(m.UserID).Exchange;
    if (Waits(m, pace))
        return;
    Account* a = accounts_.Edit(m.UserID);
    // Zero and negative amounts are refused along with those above the balance: a negative one
    // would add points when subtracted below.
    if (!a || x.Amount <= 0 || x.Amount > a->Points)
        return Notice(m, "积分不足，兑换失败。");
    if (x.Amount < sdk::kMinExchangePoints)
        return Notice(m, sdk::ExchangeMinimumText());
    if (!MayKeep(m))
        return;
    // At the rate the exchange dialog names.
    a->Points -= x.Amount;
    a->Gold = static_cast<int32_t>(
        std::min<int64_t>(INT32_MAX, static_cast<int64_t>(a->Gold) + sdk::ExchangedGold(x.Amount)));
    Done(pace);
    MoneyChanged(m);
}

void RoomService::On(Act& act, const RollDice& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    if (!r.Cfg.DiceAllowed)
        return Notice(m, "本房间不允许掷骰子。");
    if (m.Level <= 1009)
        return Notice(m, "只有VIP用户才能掷骰子。");
    // A roll is a public line: it keeps the pace of the member's chat.
    Pace& lines = PacesOf(m.UserID).Lines;
    if (Waits(m, lines, kTooFastText))
        return;
    Done(lines);
    // The client's count is brought into 1 to 5: 0 rolls one die, 9 rolls five.
    const int n = x.Count < 1 ? 1 : (x.Count > 5 ? 5 : x.Count);
    std::string points;
    for (int i = 0; i < n; ++i) {
        // A linear congruential generator whose state is shared by all rooms. The low bits of such
        // a generator repeat after short cycles, so the roll is taken from the bits above the
        // 16th; the remainder by 6 plus 1 gives 1 to 6.
        dice_ = dice_ * 1103515245u + 12345u;
        points += (i ? " " : "") + std::to_string((dice_ >> 16) % 6 + 1);
    }
    PublicLine(r, Link(m) + " 掷骰子：" + points + " 点", sdk::cmtPublic);
}

void RoomService::On(Act& act, const AddFavorite&)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Notice(m, "已将本房间加入收藏。");
}

void RoomService::On(Act& act, const QueryUserInfo& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    const Account* a = accounts_.FindByID(x.UserID);
    if (m.Role < 235)
        return NoRight(m);
    if (!t || !a)
        return Notice(m, "对方已经离开房间。");
    Send(m, OnUserDetail{a->UserID, a->Points, a->Gold, m.Role >= 235 ? kLoopbackIP : 0});
}

void RoomService::On(Act& act, const QueryUserIP& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t)
        return Notice(m, "对方已经离开房间。");
    // Open to the roles from 50 up and to levels 1050 to 1099.
    if (m.Role < 50 && !IsVip(m.Level, 1050))
        return NoRight(m);
    Notice(m, Link(*t) + " 的IP：127.0.0.1");
}

void RoomService::On(Act& act, const PutSeal& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.ToUserID);
    if (!t || x.SealKey <= 0)
        return;
    const auto seal = seals_.find(x.SealKey);
    if (seal == seals_.end())
        return Notice(m, "印章不存在！");
    Pace& pace = PacesOf(m.UserID).Seal;
    if (Waits(m, pace))
        return;
    Account* a = accounts_.Edit(m.UserID);
    if (!a || a->Gold < seal->second.Price)
        return Notice(m, "您的金币不足，盖章失败！");
    if (!MayKeep(m))
        return;
    a->Gold -= seal->second.Price;
    Done(pace);
    MoneyChanged(m);
    // Noted before the seal is overwritten, because it must hold the value to go back to if the
    // payment turns out not to have been kept.
    sealChanges_.push_back({r.Cfg.RoomID, t->UserID, t->SealKey});
    t->SealKey = x.SealKey;
    Broadcast(r, OnUserSealChanged{t->UserID, t->SealKey});
    PublicLine(r, Link(m) + " 给 " + Link(*t) + " 盖了一个印章", sdk::cmtPublic);
}

void RoomService::On(Act& act, const ClearSeal& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    // Anyone may take a seal off anyone, at the price the client's
    // confirmation names.
    constexpr int32_t kClearSealPrice = 10000;
    Member* t = Target(r, x.UserID);
    // 0 is the state of having no seal, so there is nothing to pay for and the gold stays
    // untouched.
    if (!t || t->SealKey == 0)
        return;
    Pace& pace = PacesOf(m.UserID).Seal;
    if (Waits(m, pace))
        return;
    Account* a = accounts_.Edit(m.UserID);
    if (!a || a->Gold < kClearSealPrice)
        return Notice(m, "您的金币不足，清除印章失败！");
    if (!MayKeep(m))
        return;
    a->Gold -= kClearSealPrice;
    Done(pace);
    MoneyChanged(m);
    sealChanges_.push_back({r.Cfg.RoomID, t->UserID, t->SealKey});
    t->SealKey = 0;
    Broadcast(r, OnUserSealChanged{t->UserID, 0});
}

void RoomService::On(Act& act, const AddTempManager& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t || m.Role < 30 || t->Role >= 29)
        return NoRight(m);
    Pace& pace = PacesOf(m.UserID).Manage;
    if (Waits(m, pace))
        return;
    Done(pace);
    // The role is written to the member only, not to the room's configuration, so it ends when he
    // leaves. KeptRights recognises him by just this difference.
    t->Role = 29;
    Broadcast(r, OnUserRoleChanged{t->UserID, t->Role});
}

void RoomService::On(Act& act, const RemoveTempManager& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t || m.Role < 30 || t->Role != 29)
        return NoRight(m);
    Pace& pace = PacesOf(m.UserID).Manage;
    if (Waits(m, pace))
        return;
    Done(pace);
    const Account* a = accounts_.FindByID(t->UserID);
    // He falls back to what the room and his account give him, which need not be his account's
    // role alone. Bans he gave while he held the role go with it.
    t->Role = a ? RoomRole(r, *a) : t->BaseRole;
    DropHeldEntries(r, t->UserID);
    Broadcast(r, OnUserRoleChanged{t->UserID, t->Role});
}

void RoomService::On(Act& act, const AddRoomManager& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t || m.Role < 49 || t->Role >= 30)
        return NoRight(m);
    Pace& pace = PacesOf(m.UserID).Manage;
    if (Waits(m, pace) || !MayKeep(m))
        return;
    Done(pace);
    // Listed managers hold at least 30 from their entry on, so the refusal of roles from 30 up
    // above keeps an id from being listed twice.
    r.Cfg.Managers.push_back(t->UserID);
    r.Saved = true;
    KeptChanged(r.Cfg.RoomID);
    t->Role = 30;
    Broadcast(r, OnUserRoleChanged{t->UserID, t->Role});
}

void RoomService::On(Act& act, const KickUser& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Kick(r, m, x.Operation, x.UserID);
}

void RoomService::On(Act& act, const SendRoomNotice& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    if (m.Role < 30)
        return Notice(m, "您没有发送公告的权限。");
    if (!Relays(m, x.Html, sdk::kMaxRoomNoticeBytes, TextShape::Lines))
        return;
    Pace& pace = PacesOf(m.UserID).RoomNotes;
    if (Waits(m, pace) || !MayKeep(m))
        return;
    Done(pace);
    // The note is the room's (its settings show it): kept with them.
    r.RoomNote = x.Html;
    // The note counts as a saved setting: without the mark ApplyKept would not bring it back after
    // a restart.
    r.Saved = true;
    KeptChanged(r.Cfg.RoomID);
    Broadcast(r, OnRoomNote{x.Html});
}

void RoomService::On(Act& act, const SendSystemNotice& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    if (m.Role < 235)
        return NoRight(m);
    if (!Relays(m, x.Text, sdk::kMaxSystemNoticeBytes, TextShape::Lines))
        return;
    Pace& pace = PacesOf(m.UserID).RoomNotes;
    if (Waits(m, pace))
        return;
    Done(pace);
    // Goes to every room, not only the sender's. Nothing of it is stored, so unlike a room notice
    // it does not ask MayKeep.
    for (auto& [id, room] : rooms_)
        PublicLine(room, x.Text, sdk::cmtNotice);
}

void RoomService::On(Act& act, const SendHorn& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    const Account* a = accounts_.FindByID(m.UserID);
    if (m.Level <= 1009)
        return Notice(m, "只有VIP用户才能使用小喇叭。");
    if (!Relays(m, x.Html, sdk::kMaxHornBytes))
        return;
    Pace& pace = PacesOf(m.UserID).Horn;
    if (Waits(m, pace))
        return;
    if (!a || a->Gold < hornPrice_)
        return Notice(m, "您的金币不足，小喇叭发送失败！");
    if (!MayKeep(m))
        return;
    // The price is taken once, however many rooms hear the horn, and only after every check has
    // passed.
    accounts_.Edit(m.UserID)->Gold -= hornPrice_;
    Done(pace);
    MoneyChanged(m);
    const std::string line = Link(m) + "：" + x.Html;
    for (auto& [id, room] : rooms_)
        Broadcast(room, OnHornMessage{line});
}

void RoomService::On(Act& act, const SaveRoomInfo& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    SaveRoom(r, m, x);
}

void RoomService::On(Act& act, const RequestPrivateVideo& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t || t == &m)
        return;
    // States 0 and 1 are off the mic and on the public one; neither can be connected to privately.
    if (t->MicState < 2)
        return Notice(m, "对方没有开启私麦。");
    if (t->MicState == 3 && m.Level <= 1009)
        return Notice(m, "对方是VIP私麦，只有VIP用户才能连接。");
    const std::string waitText = "已向对方发出私麦连接请求，请等待对方确认。";
    // One request of a member waits for the holder's answer at a time: the
    // holder is asked once.
    if (t->MicState == 4 && t->Requests.count(m.UserID))
        return Notice(m, waitText);
    Pace& pace = PacesOf(m.UserID).Request;
    if (Waits(m, pace))
        return;
    if (t->MicState == 4) {
        // The holder's answer counts only while this entry stands: ReplyMicRequest removes it, and
        // so does the end of the mic or the leaving of the one who asked.
        t->Requests.insert(m.UserID);
        Done(pace);
        const std::string id = std::to_string(m.UserID);
        Notice(m, waitText);
        return Send(*t, OnChatMessage{"<span id=\"action_" + id + "\">" + Link(m) +
                                          " 请求连接您的私麦 <a href=\"rm:agree_" + id +
                                          "\">同意</a> <a href=\"rm:refuse_" + id + "\">拒绝</a></span>",
                                      0, sdk::cmtPrivate});
    }
    // False if he was already watching; then the pace is not charged either.
    if (OpenPrivateView(r, *t, m))
        Done(pace);
}

void RoomService::On(Act& act, const ReplyMicRequest& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    // Only a request or an invitation this member really has pending counts.
    if (m.Requests.erase(x.UserID)) {
        if (!t)
            return;
        if (x.Agree && m.MicState >= 2)
            OpenPrivateView(r, m, *t);
        else
            Notice(*t, Link(m) + " 拒绝了您的私麦连接请求。");
        return;
    }
    const auto invitation = m.Invitations.find(x.UserID);
    if (invitation == m.Invitations.end())
        return;
    const int16_t kind = invitation->second;
    // Removed before the mic is taken, whatever the answer. The kind was copied above because the
    // iterator ends here.
    m.Invitations.erase(invitation);
    if (!t)
        return;
    if (!x.Agree)
        return Notice(*t, Link(m) + " 拒绝了您的上麦邀请。");
    // The inviter may have lost the right since.
    if (MayInvite(*t, kind))
        DoTakeMic(r, m, kind);
}

void RoomService::On(Act& act, const ClosePrivateVideo& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    // The sender is the viewer and the named member the holder; in CutPersonMic below it is the
    // other way round.
    if (Member* t = Target(r, x.UserID))
        ClosePrivateView(r, *t, m.UserID, false);
}

void RoomService::On(Act& act, const CutPersonMic& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    ClosePrivateView(r, m, x.UserID, true);
}

void RoomService::On(Act& act, const BanChat& x)
{
    [[maybe_unused]] auto& [s, r, m] = act;
    Member* t = Target(r, x.UserID);
    if (!t || !CanManage(r, m, t->UserID))
        return NoRight(m);
    Pace& pace = PacesOf(m.UserID).Manage;
    if (Waits(m, pace) || !MayKeep(m))
        return;
    Done(pace);
    // The duration is in milliseconds; zero or less means 86400000, which is 24 hours.
    const int32_t ms = x.Duration > 0 ? x.Duration : 86400000;
    // The member's ban ends by the monotonic clock, the room's copy below by the wall clock: the
    // same 60000 ms added to two different clocks. Enter converts the second back into the first.
    t->ChatBannedUntil = x.Ban ? Now() + ms : 0;
    // A kept role's ban is the room's, not the entry's: it outlives a
    // re-entry and a restart. A temporary manager's lasts this entry only.
    if (KeptRights(r, m)) {
        if (x.Ban)
            r.ChatBans[t->UserID] = WallNow() + ms;
        else
            r.ChatBans.erase(t->UserID);
        KeptChanged(r.Cfg.RoomID);
    }
    Broadcast(r, OnUserChatBanned{t->UserID, static_cast<uint8_t>(x.Ban ? 1 : 0)});
}

// ---------------------------------------------------------------- bots

void RoomService::FillCrowd(Room& r)
{
    static const char* const kNames[] = {"小明", "晓燕", "阿杰", "丽丽", "大伟", "芳芳", "老王", "静静",
                                         "Tom", "Lucy", "星星", "月亮"};
    static const int16_t kLevels[] = {100, 100, 1010, 1020, 1030, 1040, 2010, 2012, 2015, 2025, 2500};
    static const int16_t kRoles[] = {1, 1, 1, 1, 1, 1, 1, 25, 29, 30, 1, 1};
    // Everything follows from the index, so the crowd is the same after each start. Number 6 has
    // face 6 and level 2010, and as 6 is divisible by 3 its star is 2016 + 6 = 2022. These members
    // are never put into Online, so nothing is sent to them.
    for (int32_t i = 0; i < r.Cfg.Crowd; ++i) {
        Member m;
        m.UserID = 900000 + i;
        m.NickName = std::string(kNames[i % 12]) + std::to_string(i);
        m.FaceIndex = static_cast<int16_t>(i % 39);
        m.Role = m.BaseRole = kRoles[(i / 7) % 12];
        m.Level = kLevels[i % 11];
        m.Star = static_cast<int16_t>(m.Level == 2010 && i % 3 == 0 ? 2016 + i % 8 : 0);
        m.JoinSeq = joinSeq_++;
        r.Members.emplace(m.UserID, std::move(m));
    }
}

// Script steps, one a call: "say <html>", "to <id> <html>", "gift <id> <gift> <count>",
// "mic", "dropmic", "privatemic", "shake", "leave", "enter", "wait".
void RoomService::RunBotStep(Bot& b)
{
    if (b.Cfg.Script.empty())
        return;
    const std::string step = b.Cfg.Script[b.Next % b.Cfg.Script.size()];
    // Moved on before the step is carried out, so a step that cannot be done is skipped and not
    // repeated. A script of three runs 0, 1, 2 and then 0 again.
    b.Next = (b.Next + 1) % b.Cfg.Script.size();
    Room* r = FindRoom(b.Cfg.RoomID);
    if (!r)
        return;
    const size_t sp = step.find(' ');
    // With no space in the step the position is npos, and the verb is the whole step. Verbs not
    // named below, "wait" among them, let the turn pass.
    const std::string verb = step.substr(0, sp);
    const std::string rest = sp == std::string::npos ? std::string() : Trim(std::string_view(step).substr(sp + 1));
    auto it = r->Members.find(b.Cfg.UserID);
    if (verb == "enter") {
        if (it != r->Members.end())
            return;
        const Account* a = accounts_.FindByID(b.Cfg.UserID);
        if (!a)
            return;
        Join(*r, MemberOf(*r, *a), true);
        return;
    }
    if (it == r->Members.end())
        return; // a bot that left says nothing until it enters again
    Member& m = it->second;
    if (verb == "say") {
        SendChat c;
        c.Html = rest;
        PacesOf(m.UserID).Lines = {}; // bots keep their own pace
        Chat(*r, m, c);
    } else if (verb == "to") {
        const size_t s2 = rest.find(' ');
        SendChat c;
        // The id reaches to the first space and the rest is the text: "123 good day" whispers
        // nothing but says "good day" to 123 in public. What is no number becomes 0; a receiver
        // who is not in the room makes the step do nothing.
        c.ToUserID = static_cast<int32_t>(ParseInt(rest.substr(0, s2)).value_or(0));
        c.Html = s2 == std::string::npos ? std::string() : rest.substr(s2 + 1);
        PacesOf(m.UserID).Lines = {};
        if (r->Members.count(c.ToUserID))
            Chat(*r, m, c);
    } else if (verb == "gift") {
        // These are the receiver, the gift and the count, with 1 as the count when it is left out:
        // "12 3" gives gift 3 to user 12 once. A part that is not a number keeps its default.
        int64_t v[3] = {0, 0, 1};
        size_t pos = 0;
        for (int i = 0; i < 3 && pos <= rest.size(); ++i) {
            const size_t e = rest.find(' ', pos);
            v[i] = ParseInt(rest.substr(pos, e == std::string::npos ? std::string::npos : e - pos)).value_or(v[i]);
            if (e == std::string::npos)
                break;
            pos = e + 1;
        }
        // Cleared so that the chat pace, which Gift keeps as well, does not turn the step down.
        PacesOf(m.UserID).Lines = {};
        if (r->Members.count(static_cast<int32_t>(v[0])))
            Gift(*r, m, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]), {},
                 false);
    } else if (verb == "mic") {
        DoTakeMic(*r, m, 1);
    } else if (verb == "privatemic") {
        DoTakeMic(*r, m, 2);
    } else if (verb == "dropmic") {
        DoDropMic(*r, m);
    } else if (verb == "shake") {
        Broadcast(*r, OnShake{});
    } else if (verb == "leave") {
        Leave(*r, m.UserID, true);
    }
}

void RoomService::StepBots()
{
    for (Bot& b : bots_)
        RunBotStep(b);
}

std::vector<RoomService::RoomSummary> RoomService::Rooms() const
{
    std::vector<RoomSummary> out;
    // The count takes in bots, the crowd and hidden members, as all of them are in the member map;
    // MemberCount counts the same way. The password appears only as whether there is one.
    for (const auto& [id, r] : rooms_)
        out.push_back({id, r.Cfg.Name, r.Cfg.Area, !r.Cfg.Password.empty(), static_cast<int32_t>(r.Members.size())});
    return out;
}

int32_t RoomService::MemberCount(int32_t roomID) const
{
    auto it = rooms_.find(roomID);
    return it == rooms_.end() ? 0 : static_cast<int32_t>(it->second.Members.size());
}

} // namespace server
