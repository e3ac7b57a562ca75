// The room service driven in-process by four sessions at once, as the room
// server's connections would drive it: the input is a series of steps, each a
// byte that picks a session and an action, then for a message the session's
// frame. The rooms and accounts are the demo service's own (data/server/),
// the shop a small catalogue of the shipped kinds: gifts paid in points and
// in gold, a cheque, seals and a horn at a price, so every paid thing is
// really sold. Every answer the service sends must be one whole frame that
// the engine decodes as a message to the client, sent to an open session;
// member lists that were begun are given out whole; no account's money goes
// below 0; and a member holds a pass to a holder's stream in a room only
// while both are in that room (one who leaves, is kicked or replaced has lost
// his).

#include "libs/sdk/EngineProtocol.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "server/ServerData.h"
#include "RunFolder.h"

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
// keys are type * 1000 + id).
void LoadShop(server::ServerData& d)
{
    const std::string folder = FuzzRunFolder() + "shop/";
    std::filesystem::create_directories(folder + "GiftItem");
    std::filesystem::create_directories(folder + "Seal");
    std::ofstream(folder + "GiftItem/gift.xml")
        << "<gifts horn=\"5000\"><category id=\"1\">"
           "<gift id=\"101\" name=\"rose\" type=\"1\" value=\"10\"/>"
           "<gift id=\"103\" name=\"kiss\" type=\"1\" value=\"100\"/>"
           "<gift id=\"401\" name=\"car\" type=\"4\" value=\"50000\"/></category><category id=\"4\">"
           "<gift id=\"501\" name=\"coin\" type=\"3\" value=\"100\"/>"
           "<gift id=\"503\" name=\"cheque\" type=\"5\" value=\"10000\"/></category></gifts>";
    std::ofstream(folder + "Seal/seal.ini") << "[Count]\nCount=3\n[1]\nID=101\nType=1\nName=smile\nValue=500\n"
                                               "[2]\nID=401\nType=4\nName=crown\nValue=5000\n"
                                               "[3]\nID=301\nType=3\nName=pig\nValue=0\n";
    std::string error;
    if (!server::LoadShopCatalogue(folder, d, &error) || d.Gifts.size() != 5 || d.Seals.size() != 3 ||
        d.HornPrice != 5000)
        std::abort();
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
    // Answers go to open sessions only.
    server::RoomHooks hooks;
    hooks.Send = [&](server::SessionID s, std::string_view frame) {
        if (s < 0 || s >= kSessions || !connected[s])
            std::abort();
        CheckFrame(frame);
        const Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), Dir::ToClient);
        if (std::holds_alternative<OnEnterRoom>(d.message)) {
            roomOf[s] = entering[s];
            userOf[s] = enteringUser[s];
        } else if (std::holds_alternative<OnDisconnect>(d.message)) {
            roomOf[s] = 0;
        }
    };
    hooks.Broadcast = [&connected](const std::vector<server::OnlineMember>& to, int32_t, std::string_view frame) {
        for (const auto& m : to)
            if (m.Session < 0 || m.Session >= kSessions || !connected[m.Session])
                std::abort();
        CheckFrame(frame);
    };
    // Each member's pass to a holder's stream in a room, and which were
    // revoked: the relay keeps one stream per holder and room, so a revoke
    // or a close for the holder's mic in another room leaves the pass.
    struct Pass {
        int32_t holder, room, member;
        bool operator<(const Pass& o) const
        {
            return std::tie(holder, room, member) < std::tie(o.holder, o.room, o.member);
        }
    };
    std::set<Pass> admitted;
    hooks.MediaAdmit = [&admitted](const server::MicID& mic, int32_t member) {
        const int32_t holder = mic.Holder;
        if (holder == member)
            std::abort(); // the holder publishes; he never receives his own stream
        admitted.insert({holder, mic.Room, member});
        return server::MediaPass{40000, uint32_t(holder) * 7919u + uint32_t(member) + 1u};
    };
    hooks.MediaRevoke = [&admitted](const server::MicID& mic, int32_t member) {
        admitted.erase({mic.Holder, mic.Room, member});
    };
    // A stream that closes takes every pass to it along.
    hooks.MediaClosed = [&admitted](const server::MicID& mic) {
        for (auto it = admitted.begin(); it != admitted.end();)
            it = it->holder == mic.Holder && it->room == mic.Room ? admitted.erase(it) : std::next(it);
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
                member = member || userOf[s] == p.member;
                holder = holder || userOf[s] == p.holder;
            }
            if (!member || !holder)
                std::abort(); // a pass outlived its member's or its holder's stay in the stream's room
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
            checkPasses();
            break;
        case 1:
            rooms.StepBots();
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
                rooms.OnConnect(s);
            connected[s] = true;
            if (const auto* e = std::get_if<EnterRoom>(&d.message)) {
                // An entry leaves the room the session was in, taken or not.
                roomOf[s] = 0;
                entering[s] = e->RoomID;
                enteringUser[s] = e->UserID;
            } else if (std::holds_alternative<LeaveRoom>(d.message)) {
                roomOf[s] = 0;
            }
            rooms.OnMessage(s, d.message);
            checkMoney();
            checkPasses();
        }
        }
    }
    for (int s = 0; s < kSessions; ++s)
        drainList(s, 4096);
    return 0;
}
