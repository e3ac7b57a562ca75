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
//   empty once they all left;
// - BM_AddAndRankInTurnWithStdSort (x_sort) and BM_LeaveInTurnWithAddAndRank
//   (x_add): the list's two ratios, each side timed in turn with the other in
//   one loop.

#include "bench/InTurn.h"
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

// The list's steps, for its own benchmarks and as the sides of its two
// ratios, each timed in turn with its floor in one loop (bench/InTurn.h), so
// a busy spell of the machine falls on both.
struct ListSides {
    ListSides() : members(Members())
    {
        ready.resize(kMembers);
        for (size_t i = 0; i < members.size(); ++i) {
            const TRoomMember& m = members[i];
            ready[i].UserID = m.UserID;
            ready[i].SortKey = userlist::GetSortKey(m.Role, m.Level, m.Star);
        }
    }
    // A fresh form with an empty list, shown.
    void NewForm()
    {
        form.reset();
        form = std::make_unique<TUserListForm>();
        form->Show();
    }
    // The members into the list, ranked as the room's next message turn does.
    void AddAll()
    {
        for (const TRoomMember& m : members)
            form->list->AddUser(m);
        form->list->Rows.Flush();
        benchmark::DoNotOptimize(form->list->Rows.RowCount());
    }
    // The members into the list, shown and painted.
    void FillAndPaint()
    {
        for (const TRoomMember& m : members)
            form->list->AddUser(m);
        Application->ProcessMessages();
        win::PaintAllNow();
    }
    // All of them leaving, one by one in arrival order.
    void LeaveAll()
    {
        for (const TRoomMember& m : members)
            form->list->RemoveUser(m.UserID);
        Application->ProcessMessages(); // the room's next message turn
        benchmark::DoNotOptimize(form->list->Rows.RowCount());
    }
    bench::Side Add()
    {
        return {"add", [this] { AddAll(); }, [this] { NewForm(); }};
    }
    // What BM_StdSort times.
    bench::Side Sort()
    {
        return {"sort",
                [this] {
                    std::vector<TUserListRec> v = ready;
                    std::stable_sort(v.begin(), v.end(), [](const TUserListRec& a, const TUserListRec& b) {
                        return a.SortKey > b.SortKey;
                    });
                    benchmark::DoNotOptimize(v.data());
                },
                nullptr};
    }
    bench::Side Leave()
    {
        return {"leave", [this] { LeaveAll(); },
                [this] {
                    NewForm();
                    FillAndPaint();
                }};
    }
    // Built before, as they would arrive from the service: making them is
    // no part of the list's work.
    const std::vector<TRoomMember> members;
    std::vector<TUserListRec> ready;
    std::unique_ptr<TUserListForm> form;
};

void BM_AddAndRank(benchmark::State& state)
{
    Setup();
    ListSides list;
    double perMember = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.NewForm();
        const size_t empty = HeapInUse();
        state.ResumeTiming();
        list.AddAll();
        state.PauseTiming();
        perMember = static_cast<double>(HeapInUse() - empty) / kMembers;
        list.form.reset();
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

void BM_Leave(benchmark::State& state)
{
    Setup();
    ListSides list;
    double left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.NewForm();
        const size_t empty = HeapInUse();
        list.FillAndPaint();
        state.ResumeTiming();
        list.LeaveAll();
        state.PauseTiming();
        left = static_cast<double>(HeapInUse()) - static_cast<double>(empty);
        list.form.reset();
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

void BM_AddAndRankInTurnWithStdSort(benchmark::State& state)
{
    Setup();
    ListSides sides;
    bench::TimeInTurn(state, {sides.Add(), sides.Sort()}, {"x_sort"});
}

void BM_LeaveInTurnWithAddAndRank(benchmark::State& state)
{
    Setup();
    ListSides sides;
    bench::TimeInTurn(state, {sides.Leave(), sides.Add()}, {"x_add"});
}

BENCHMARK(BM_AddAndRankInTurnWithStdSort)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaveInTurnWithAddAndRank)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_StdSort(benchmark::State& state)
{
    ListSides sides;
    const bench::Side sort = sides.Sort();
    for (auto _ : state)
        sort.run();
    state.SetItemsProcessed(state.iterations() * kMembers);
}

BENCHMARK(BM_AddAndRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelLeave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelAddAndRank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Unit(benchmark::kMillisecond);

} // namespace
