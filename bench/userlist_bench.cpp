// The room's member list with 10,000 members, on the headless display:
// - BM_AddAndRank: every member added to the list shown on a form (records,
//   ranking, the list view's rows), in an order that makes the ranks mixed;
// - BM_ModelAddAndRank: the same through the records and ranking alone;
// - BM_StdSort: std::stable_sort of 10,000 ready records by the same key, the
//   floor any ranked list has to pay;
// - the counter BytesPerMember of BM_AddAndRank: heap growth of the form with
//   10,000 members over the same form empty, divided by 10,000;
// - BM_Leave / BM_ModelLeave: the same 10,000 leaving again, one by one in
//   arrival order, through the list shown on a form or the records alone; the
//   counter BytesLeft is the heap the form still holds over the same form
//   empty once they all left.

#include "bench/UserListForm.h"

#include "platform/win/drivers/headless/Headless.h"

#include <memory>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMembers = 10000;

TRoomMember Member(int i)
{
    static const int16_t kLevels[] = {100, 1010, 1020, 1030, 1040, 2010, 2012, 2015, 2025, 2500, 1060};
    static const int16_t kRoles[] = {1, 1, 1, 1, 25, 29, 30, 49, 1, 1, 1, 1, 1};
    TRoomMember m;
    m.UserID = 100000 + i;
    m.NickName = "成员" + std::to_string(i);
    m.FaceIndex = static_cast<int16_t>(i % 39);
    m.Role = kRoles[(i * 7) % 13];
    m.Level = kLevels[(i * 3) % 11];
    m.MicState = static_cast<int16_t>(i % 50 == 0 ? 1 : 0);
    m.HasCamera = i % 4 == 0;
    return m;
}

void Setup()
{
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        win::headless::Use();
        return true;
    }();
    (void)done;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

std::vector<TRoomMember> Members()
{
    std::vector<TRoomMember> members;
    for (int i = 0; i < kMembers; ++i)
        members.push_back(Member(i));
    return members;
}

// The members into the records alone, as one burst.
void AddAll(TUserListRows& rows, const std::vector<TRoomMember>& members)
{
    rows.Defer();
    for (const TRoomMember& m : members)
        rows.AddUser(m.UserID, m.NickName, 0, m.Role, m.Level, m.Star, m.MicState, m.FaceIndex, m.HasCamera, false,
                     false, -1);
    rows.Flush();
}

void BM_AddAndRank(benchmark::State& state)
{
    Setup();
    double perMember = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<TUserListForm>();
        f->Show();
        const size_t empty = HeapInUse();
        state.ResumeTiming();
        for (int i = 0; i < kMembers; ++i)
            f->list->AddUser(Member(i));
        f->list->Rows.Flush(); // what the room's next message turn does
        state.PauseTiming();
        perMember = static_cast<double>(HeapInUse() - empty) / kMembers;
        benchmark::DoNotOptimize(f->list->Rows.RowCount());
        f.reset();
        state.ResumeTiming();
    }
    state.counters["BytesPerMember"] = perMember;
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_ModelAddAndRank(benchmark::State& state)
{
    const std::vector<TRoomMember> members = Members();
    for (auto _ : state) {
        TUserListRows rows;
        AddAll(rows, members);
        benchmark::DoNotOptimize(rows.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_StdSort(benchmark::State& state)
{
    std::vector<TUserListRec> ready(kMembers);
    for (int i = 0; i < kMembers; ++i) {
        const TRoomMember m = Member(i);
        ready[static_cast<size_t>(i)].UserID = m.UserID;
        ready[static_cast<size_t>(i)].SortKey = userlist::GetSortKey(m.Role, m.Level, m.Star);
    }
    for (auto _ : state) {
        std::vector<TUserListRec> v = ready;
        std::stable_sort(v.begin(), v.end(), [](const TUserListRec& a, const TUserListRec& b) {
            return a.SortKey > b.SortKey;
        });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_Leave(benchmark::State& state)
{
    Setup();
    double left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<TUserListForm>();
        f->Show();
        const size_t empty = HeapInUse();
        for (int i = 0; i < kMembers; ++i)
            f->list->AddUser(Member(i));
        Application->ProcessMessages();
        win::PaintAllNow();
        state.ResumeTiming();
        for (int i = 0; i < kMembers; ++i)
            f->list->RemoveUser(Member(i).UserID);
        Application->ProcessMessages(); // the room's next message turn
        state.PauseTiming();
        benchmark::DoNotOptimize(f->list->Rows.RowCount());
        left = static_cast<double>(HeapInUse()) - static_cast<double>(empty);
        f.reset();
        state.ResumeTiming();
    }
    state.counters["BytesLeft"] = left;
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_ModelLeave(benchmark::State& state)
{
    const std::vector<TRoomMember> members = Members();
    for (auto _ : state) {
        state.PauseTiming();
        TUserListRows rows;
        AddAll(rows, members);
        state.ResumeTiming();
        rows.Defer();
        for (const TRoomMember& m : members)
            rows.RemoveUser(m.UserID);
        rows.Flush();
        benchmark::DoNotOptimize(rows.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}

BENCHMARK(BM_AddAndRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLeave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAddAndRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

} // namespace
