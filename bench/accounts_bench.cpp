// What keeping the accounts costs the demo service's loop, at 30,000
// accounts (a state file of about 3.4 MB), for one change of money:
// - BM_WholeStateOnTheLoop: the state text of every account formatted where
//   the change was made, as the loop did before each write.
// - BM_ChangedAccountsOnTheLoop: the loop's part now: the two accounts a
//   gift changed are handed to the writer thread, which formats and writes
//   the file on its own time.
// - BM_ReadsAndOneChangeHandedOver: a period in which every account's
//   balance was read (30,000 look-ups) and one account changed: what the
//   loop hands to the writer is that one account.
// - BM_AllRoomsHandedOver / BM_ChangedRoomHandedOver: 300 rooms whose
//   blacklists and banned addresses are full (1,000 each); one ban changes
//   one room: the loop copied every room's kept lists for the writer, and
//   now copies the room that changed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "server/KeptStore.h"
#include "server/AccountStore.h"
#include "server/RoomService.h"
#include "bench/MadeAccounts.h"

namespace {

constexpr int kAccounts = 30000;

std::vector<server::Account> Accounts()
{
    std::vector<server::Account> out;
    for (int i = 0; i < kAccounts; ++i)
        out.push_back(bench::MadeAccount(i));
    return out;
}

void Gift(server::AccountStore& store, int i)
{
    store.Edit(90000 + i % kAccounts)->Gold -= 1;
    store.Edit(90000 + (i + 7) % kAccounts)->Points += 1;
}

// An act's changed account handed to the database's writer, which commits
// the batches waiting together in one transaction.
void BM_ChangedAccountsOnTheLoop(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quenlo-accounts-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    server::AccountStore store(Accounts());
    {
        server::KeptStore kept;
        std::vector<server::Account> all = Accounts();
        server::ServiceState rooms;
        kept.Open(folder.string() + "/", all, rooms, nullptr);
        std::atomic<uint64_t> committed{0};
        kept.StartWriter([&](uint64_t, bool) { ++committed; });
        int i = 0;
        for (auto _ : state) {
            Gift(store, ++i);
            server::KeptBatch b;
            b.Accounts = store.TakeChanges();
            kept.Submit(std::move(b));
        }
        kept.Stop();
        state.counters["batches_committed"] = static_cast<double>(committed.load());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ChangedAccountsOnTheLoop)->Unit(benchmark::kMicrosecond);

void BM_ReadsAndOneChangeHandedOver(benchmark::State& state)
{
    server::AccountStore store(Accounts());
    size_t handed = 0;
    int64_t gold = 0;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int id = 90000; id < 90000 + kAccounts; ++id)
            gold += store.FindByID(id)->Gold;
        store.Edit(90000 + ++i % kAccounts)->Gold -= 1;
        state.ResumeTiming();
        const std::vector<server::Account> changed = store.TakeChanges();
        handed = changed.size();
        benchmark::DoNotOptimize(changed.data());
    }
    benchmark::DoNotOptimize(gold);
    state.counters["accounts_handed_over"] = static_cast<double>(handed);
}
BENCHMARK(BM_ReadsAndOneChangeHandedOver)->Unit(benchmark::kMicrosecond);

constexpr int kRooms = 300;

server::ServerData FullRooms()
{
    server::ServerData d;
    for (int r = 0; r < kRooms; ++r) {
        server::RoomConfig c;
        c.RoomID = 1001 + r;
        c.Name = "Room" + std::to_string(r);
        d.Rooms.push_back(c);
        server::KeptRoom& k = d.Kept.Rooms[c.RoomID];
        for (int i = 0; i < static_cast<int>(server::RoomService::kMaxAddressBans); ++i) {
            k.Blacklist.insert(90000 + i);
            k.AddressBans.insert("10." + std::to_string(r) + "." + std::to_string(i / 256) + "." + std::to_string(i % 256));
        }
    }
    return d;
}

template <bool All>
void HandOver(benchmark::State& state)
{
    server::AccountStore store(Accounts());
    const server::ServerData data = FullRooms();
    server::RoomService rooms(store, data, server::RoomHooks{});
    size_t handed = 0;
    int i = 0;
    for (auto _ : state) {
        rooms.KeptChanged(1001 + ++i % kRooms);
        const server::ServiceState s = All ? rooms.KeptState() : rooms.TakeKeptChanges();
        handed = s.Rooms.size();
        benchmark::DoNotOptimize(s.Rooms.size());
    }
    state.counters["rooms_handed_over"] = static_cast<double>(handed);
}

void BM_AllRoomsHandedOver(benchmark::State& state) { HandOver<true>(state); }
void BM_ChangedRoomHandedOver(benchmark::State& state) { HandOver<false>(state); }
BENCHMARK(BM_AllRoomsHandedOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangedRoomHandedOver)->Unit(benchmark::kMicrosecond);

} // namespace
