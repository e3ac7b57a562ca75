// The room service driven in-process by four sessions at once, as the room
// server's connections would drive it: the input is a series of steps, each a
// byte that picks a session and an action, then for a message the session's
// frame. The rooms and accounts are the demo service's own (data/server/).
// Every answer the service sends must be one whole frame that the engine
// decodes as a message to the client, sent to an open session; member lists
// that were begun are given out whole; and no account's money goes below 0.

#include "libs/sdk/EngineProtocol.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "server/ServerData.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <string_view>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const server::ServerData served = [] {
        std::string error;
        server::ServerData d = server::LoadServerData(QUENLO_FUZZ_DATA_DIR, &error);
        if (!error.empty() || d.Rooms.empty())
            std::abort();
        return d;
    }();
    server::AccountStore accounts(served.Accounts);
    bool listing[kSessions] = {};
    bool connected[kSessions] = {};
    // Answers go to open sessions only.
    server::RoomHooks hooks;
    hooks.Send = [&connected](server::SessionID s, std::string_view frame) {
        if (s < 0 || s >= kSessions || !connected[s])
            std::abort();
        CheckFrame(frame);
    };
    hooks.Broadcast = [&connected](const std::vector<server::OnlineMember>& to, int32_t, std::string_view frame) {
        for (const auto& m : to)
            if (m.Session < 0 || m.Session >= kSessions || !connected[m.Session])
                std::abort();
        CheckFrame(frame);
    };
    // Each member's pass to a holder's stream, and which were revoked.
    std::set<std::pair<int32_t, int32_t>> admitted;
    hooks.MediaAdmit = [&admitted](const server::MicID& mic, int32_t member) {
        const int32_t holder = mic.Holder;
        if (holder == member)
            std::abort(); // the holder publishes; he never receives his own stream
        admitted.insert({holder, member});
        return server::MediaPass{40000, uint32_t(holder) * 7919u + uint32_t(member) + 1u};
    };
    hooks.MediaRevoke = [&admitted](const server::MicID& mic, int32_t member) { admitted.erase({mic.Holder, member}); };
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
            break;
        case 1:
            rooms.StepBots();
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
            rooms.OnMessage(s, d.message);
            checkMoney();
        }
        }
    }
    for (int s = 0; s < kSessions; ++s)
        drainList(s, 4096);
    return 0;
}
