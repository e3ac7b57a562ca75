// The room service driven in-process by four sessions at once, as the room
// server's connections would drive it: the input is a series of steps, each a
// byte that picks a session and an action, then for a message the session's
// frame. The rooms and accounts are the demo service's own (data/server/),
// the shop a small catalogue of the shipped kinds: gifts paid in points and
// in gold, a cheque, seals and a horn at a price, so every paid thing is
// really sold. Every answer the service sends must be one whole frame that
// the engine decodes as a message to the client, sent to an open session;
// member lists that were begun are given out whole; no account's money goes
// below 0, and a message either moves no money or moves exactly what the
// catalogue's price says its act costs; and a member holds a pass to a
// holder's stream in a room, for a mic of one kind, only while both are in
// that room and the service still shows him that mic's video (one who
// leaves, is kicked, replaced or cut off has lost his). A text a member
// sends for others (a line, a horn, a notice, a gift's message) one byte
// past what its input box holds reaches no one. An entry the service
// refuses is refused in words the program's reconnect knows as the
// service's (libs/sdk/EntryRules), whichever refusal it is; the sessions
// come from two addresses, so an address ban reaches the other member of
// the banned one's address.

#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/EntryRules.h"
#include "libs/sdk/ShopRules.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "server/ServerData.h"
#include "RelayBounds.h"
#include "RunFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <tuple>

using namespace sdk::engine;

namespace {

constexpr int kSessions = 4;

void CheckFrame(std::string_view frame)
{
    const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Dir::ToClient);
    if (d.status != DecodeStatus::Ok || d.consumed != frame.size())
        std::abort();
}

// Checks every frame of a run of frames.
void CheckFrames(std::string_view frames)
{
    while (!frames.empty()) {
        const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(frames.data()), frames.size(), Dir::ToClient);
        if (d.status != DecodeStatus::Ok)
            std::abort();
        frames.remove_prefix(d.consumed);
    }
}

// The shop as the program folder has it: ids and kinds as shipped (seal
// keys are type * 1000 + id). What each thing costs is read from here by
// the money check, not from the service.
struct Ware {
    int32_t id, type, price;
    const char* name;
};
constexpr Ware kGifts[] = {{101, 1, 10, "rose"}, {103, 1, 100, "kiss"},    {401, 4, 50000, "car"},
                           {501, 3, 100, "coin"}, {503, 5, 10000, "cheque"}};
constexpr Ware kSeals[] = {{101, 1, 500, "smile"}, {401, 4, 5000, "crown"}, {301, 3, 0, "pig"}};
constexpr int64_t kHornPrice = 5000;
// What taking a seal off costs, as the client's confirmation names it; a
// cheque's count is in ten thousands of gold.
constexpr int64_t kClearSealPrice = 10000, kChequeUnit = 10000;

const Ware* GiftOf(int32_t id)
{
    for (const Ware& g : kGifts)
        if (g.id == id)
            return &g;
    return nullptr;
}

const Ware* SealOf(int32_t key)
{
    for (const Ware& s : kSeals)
        if (sdk::SealKey(s.type, s.id) == key)
            return &s;
    return nullptr;
}

void LoadShop(server::ServerData& d)
{
    const std::string folder = FuzzRunFolder() + "shop/";
    std::filesystem::create_directories(folder + "GiftItem");
    std::filesystem::create_directories(folder + "Seal");
    std::string gifts = "<gifts horn=\"" + std::to_string(kHornPrice) + "\"><category id=\"1\">";
    for (const Ware& g : kGifts)
        gifts += "<gift id=\"" + std::to_string(g.id) + "\" name=\"" + g.name + "\" type=\"" +
                 std::to_string(g.type) + "\" value=\"" + std::to_string(g.price) + "\"/>";
    std::ofstream(folder + "GiftItem/gift.xml") << gifts << "</category></gifts>";
    std::string seals = "[Count]\nCount=" + std::to_string(std::size(kSeals)) + "\n";
    for (size_t i = 0; i < std::size(kSeals); ++i)
        seals += "[" + std::to_string(i + 1) + "]\nID=" + std::to_string(kSeals[i].id) + "\nType=" +
                 std::to_string(kSeals[i].type) + "\nName=" + kSeals[i].name +
                 "\nValue=" + std::to_string(kSeals[i].price) + "\n";
    std::ofstream(folder + "Seal/seal.ini") << seals;
    std::string error;
    if (!server::LoadShopCatalogue(folder, d, &error) || d.Gifts.size() != std::size(kGifts) ||
        d.Seals.size() != std::size(kSeals) || d.HornPrice != kHornPrice)
        std::abort();
}

struct Wallet {
    int64_t gold = 0, points = 0;
    bool operator==(const Wallet&) const = default;
};
using Wallets = std::map<int32_t, Wallet>;

Wallets WalletsOf(const server::AccountStore& accounts)
{
    Wallets w;
    for (const auto& [id, a] : accounts.All())
        w[id] = {a.Gold, a.Points};
    return w;
}

// What an account holds after a gain: no more than the field holds.
int64_t Gained(int64_t had, int64_t gain) { return std::min<int64_t>(INT32_MAX, had + gain); }

// The wallets as they must be after the payer's act was done, from the
// catalogue's prices; the wallets before when the act moves no money (or
// was one a payer is never let do, like a gift to himself).
Wallets Paid(Wallets w, int32_t payer, const Message& msg)
{
    auto it = w.find(payer);
    if (it == w.end())
        return w;
    Wallet& me = it->second;
    if (const auto* g = std::get_if<SendGift>(&msg)) {
        const Ware* ware = GiftOf(g->GiftID);
        auto to = w.find(g->ToUserID);
        if (!ware || ware->type == 5 || to == w.end() || g->ToUserID == payer)
            return w;
        const int64_t cost = int64_t(ware->price) * g->Count;
        me.gold -= cost;
        int64_t& field = ware->type == 3 ? to->second.gold : to->second.points;
        field = Gained(field, cost / 2);
    } else if (const auto* c = std::get_if<GiveCheque>(&msg)) {
        const Ware* ware = GiftOf(c->GiftID);
        auto to = w.find(c->ToUserID);
        if (!ware || ware->type != 5 || to == w.end() || c->ToUserID == payer)
            return w;
        const int64_t cost = kChequeUnit * c->Amount;
        me.gold -= cost;
        to->second.gold = Gained(to->second.gold, cost);
    } else if (std::holds_alternative<SendHorn>(msg)) {
        me.gold -= kHornPrice;
    } else if (const auto* p = std::get_if<PutSeal>(&msg)) {
        if (const Ware* seal = SealOf(p->SealKey))
            me.gold -= seal->price;
    } else if (std::holds_alternative<ClearSeal>(msg)) {
        me.gold -= kClearSealPrice;
    } else if (const auto* x = std::get_if<ExchangePoints>(&msg)) {
        me.points -= x->Amount;
        me.gold = Gained(me.gold, sdk::ExchangedGold(x->Amount));
    }
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const server::ServerData served = [] {
        std::string error;
        server::ServerData d = server::LoadServerData(QUENLO_FUZZ_DATA_DIR, &error);
        if (!error.empty() || d.Rooms.empty())
            std::abort();
        LoadShop(d);
        return d;
    }();
    server::AccountStore accounts(served.Accounts);
    bool listing[kSessions] = {};
    bool connected[kSessions] = {};
    // Who each session is in which room, as its answers tell (0: none).
    int32_t roomOf[kSessions] = {}, userOf[kSessions] = {};
    int32_t entering[kSessions] = {}, enteringUser[kSessions] = {};
    // The others' videos each session was told to show: holder -> mic kind.
    std::map<int32_t, int16_t> shown[kSessions];
    // Whether the last message was answered as a paid act done: a gift's
    // record, a horn, a seal, or the payer's new money.
    bool paidDone = false;
    auto told = [&](server::SessionID s, const Message& m) {
        paidDone = paidDone || std::holds_alternative<OnGiftRecord>(m) || std::holds_alternative<OnHornMessage>(m) ||
                   std::holds_alternative<OnUserSealChanged>(m) || std::holds_alternative<OnMoneyChanged>(m);
        if (const auto* v = std::get_if<OnOpenVideo>(&m)) {
            if (!v->IsSelf)
                shown[s][v->UserID] = v->MicKind;
        } else if (const auto* c = std::get_if<OnCloseVideo>(&m)) {
            shown[s].erase(c->UserID);
        } else if (std::holds_alternative<OnDisconnect>(m)) {
            shown[s].clear();
        }
    };
    // The text of the message being handled that is past its bound.
    std::string_view overBound;
    auto checkNotPassedOn = [&overBound](std::string_view frame) {
        if (!overBound.empty() && frame.find(overBound) != std::string_view::npos)
            std::abort();
    };
    // Answers go to open sessions only.
    server::RoomHooks hooks;
    hooks.Send = [&](server::SessionID s, std::string_view frame) {
        if (s < 0 || s >= kSessions || !connected[s])
            std::abort();
        CheckFrame(frame);
        checkNotPassedOn(frame);
        const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Dir::ToClient);
        if (const auto* no = std::get_if<OnEnterRoomFailed>(&d.message);
            no && sdk::ClassifyEntryRefusal(no->Reason) == sdk::TEntryRefusal::Unknown)
            std::abort(); // the program would take it for a lost connection and retry it for ever
        if (std::holds_alternative<OnEnterRoom>(d.message)) {
            roomOf[s] = entering[s];
            userOf[s] = enteringUser[s];
        } else if (std::holds_alternative<OnDisconnect>(d.message)) {
            roomOf[s] = 0;
        }
        told(s, d.message);
    };
    hooks.Broadcast = [&](const std::vector<server::OnlineMember>& to, int32_t, std::string_view frame) {
        for (const auto& m : to)
            if (m.Session < 0 || m.Session >= kSessions || !connected[m.Session])
                std::abort();
        CheckFrame(frame);
        checkNotPassedOn(frame);
        const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Dir::ToClient);
        for (const auto& m : to)
            told(m.Session, d.message);
    };
    // Each member's pass to a holder's stream in a room, for a mic of one
    // kind. The relay keeps one stream per holder and room, carrying one
    // kind at a time: a revoke or a close for the holder's mic in another
    // room leaves the pass, a mic of a new kind voids the old kind's passes,
    // and a pass asked for a kind the stream does not carry is refused.
    struct Pass {
        int32_t holder, room, member;
        int16_t kind;
        bool operator<(const Pass& o) const
        {
            return std::tie(holder, room, member, kind) < std::tie(o.holder, o.room, o.member, o.kind);
        }
    };
    std::set<Pass> admitted;
    std::map<std::pair<int32_t, int32_t>, int16_t> streamKind; // (holder, room) -> kind
    auto dropPasses = [&admitted](const server::MicID& mic, auto&& which) {
        for (auto it = admitted.begin(); it != admitted.end();)
            it = it->holder == mic.Holder && it->room == mic.Room && which(*it) ? admitted.erase(it) : std::next(it);
    };
    hooks.MediaAdmit = [&](const server::MicID& mic, int32_t member) {
        const int32_t holder = mic.Holder;
        if (holder == member)
            std::abort(); // the holder publishes; he never receives his own stream
        auto [kind, fresh] = streamKind.try_emplace({holder, mic.Room}, mic.Kind);
        if (!fresh && kind->second != mic.Kind)
            std::abort(); // the relay refuses it: the member is shown a video that never comes
        admitted.insert({holder, mic.Room, member, mic.Kind});
        return server::MediaPass{40000, uint32_t(holder) * 7919u + uint32_t(member) + 1u};
    };
    hooks.MediaPublish = [&](const server::MicID& mic) {
        streamKind[{mic.Holder, mic.Room}] = mic.Kind;
        dropPasses(mic, [&mic](const Pass& p) { return p.kind != mic.Kind; });
        return server::MediaPass{40000, uint32_t(mic.Holder) * 7919u};
    };
    hooks.MediaRevoke = [&](const server::MicID& mic, int32_t member) {
        dropPasses(mic, [member](const Pass& p) { return p.member == member; });
    };
    // A stream that closes takes every pass to it along.
    hooks.MediaClosed = [&](const server::MicID& mic) {
        streamKind.erase({mic.Holder, mic.Room});
        dropPasses(mic, [](const Pass&) { return true; });
    };
    // The rooms each account is in: its sessions', and a bot's own room.
    std::map<int32_t, int32_t> botRoom;
    for (const server::BotConfig& b : served.Bots)
        botRoom[b.UserID] = b.RoomID;
    auto checkPasses = [&] {
        for (const Pass& p : admitted) {
            bool member = false, holder = false;
            if (auto bot = botRoom.find(p.holder); bot != botRoom.end())
                holder = bot->second == p.room;
            for (int s = 0; s < kSessions; ++s) {
                if (roomOf[s] != p.room)
                    continue;
                auto video = shown[s].find(p.holder);
                member = member || (userOf[s] == p.member && video != shown[s].end() && video->second == p.kind);
                holder = holder || userOf[s] == p.holder;
            }
            // A pass outlived its member's or its holder's stay in the
            // stream's room, or the video of that mic its member was shown.
            if (!member || !holder)
                std::abort();
        }
    };
    hooks.BeginList = [&listing](server::SessionID s) { listing[s] = true; };
    server::RoomService rooms(accounts, served, hooks, server::RoomOptions{0});
    // No gift, cheque or exchange leaves anyone with less than nothing.
    auto checkMoney = [&accounts] {
        for (const auto& [id, a] : accounts.All())
            if (a.Gold < 0 || a.Points < 0)
                std::abort();
    };
    // A member's act done costs him what the catalogue says; one refused
    // costs nothing.
    auto checkPaid = [&](const Wallets& before, int32_t payer, const Message& msg) {
        if (WalletsOf(accounts) != (paidDone ? Paid(before, payer, msg) : before))
            std::abort();
    };
    // Hands out a session's member list in pieces, as a draining socket asks.
    auto drainList = [&](int s, size_t budget) {
        if (!listing[s])
            return;
        std::string out;
        for (int round = 0; round < 10000; ++round) {
            const bool done = rooms.ListMore(s, out, budget);
            CheckFrames(out);
            out.clear();
            if (done) {
                listing[s] = false;
                return;
            }
        }
        std::abort(); // a list that never ends
    };

    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        const int s = op % kSessions;
        switch ((op / kSessions) % 8) {
        case 0: // close (a later message connects again)
            if (connected[s])
                rooms.OnClose(s);
            connected[s] = false;
            listing[s] = false;
            roomOf[s] = 0;
            shown[s].clear();
            checkPasses();
            break;
        case 1: // the bots' scripts (their gifts are checked only for what is left)
            rooms.StepBots();
            checkMoney();
            checkPasses();
            break;
        case 2:
            drainList(s, 1 + op % 200);
            break;
        default: { // the session's next frame
            const Decoded d = DecodeFrame(data + at, size - at, Dir::ToServer);
            if (d.status != DecodeStatus::Ok)
                return 0; // a stream that breaks the protocol is closed
            at += d.consumed;
            if (!connected[s])
                rooms.OnConnect(s, s < kSessions / 2 ? "10.0.0.1" : "10.0.0.2");
            connected[s] = true;
            const int32_t roomBefore = roomOf[s];
            const std::map<int32_t, int16_t> shownBefore = shown[s];
            if (const auto* e = std::get_if<EnterRoom>(&d.message)) {
                // An entry leaves the room the session was in, taken or not.
                roomOf[s] = 0;
                shown[s].clear();
                entering[s] = e->RoomID;
                enteringUser[s] = e->UserID;
            } else if (std::holds_alternative<LeaveRoom>(d.message)) {
                roomOf[s] = 0;
                shown[s].clear();
            }
            // Only a member in a room acts (and pays).
            const int32_t payer = roomOf[s] != 0 ? userOf[s] : 0;
            const Wallets before = WalletsOf(accounts);
            paidDone = false;
            overBound = fuzzrelay::OverItsBound(d.message);
            const int64_t held = rooms.OnMessage(s, d.message);
            overBound = {};
            if (held != 0) {
                // A try held by the password pace was not taken: the session is where it was.
                roomOf[s] = roomBefore;
                shown[s] = shownBefore;
            }
            checkMoney();
            checkPaid(before, payer, d.message);
            checkPasses();
        }
        }
    }
    for (int s = 0; s < kSessions; ++s)
        drainList(s, 4096);
    return 0;
}
