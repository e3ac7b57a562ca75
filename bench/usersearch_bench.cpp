// The user list's search with 10,000 members: what one keystroke costs (the
// items rebuilt from the texts each member keeps, then matched), against its
// floor timed in the same run: reading every searchable byte of every member
// once. Also the matching alone for queries that hit one member, many, or
// none, and the rebuild from bare texts, which converts every nickname.
//
// BM_ListKeystroke: the keystroke as the user sees it, on the headless
// display: a letter typed in the member list's search box of a form holding
// 10,000 members (a quarter of them hit), or the backspace that brings all
// of them back; timed from the edit's change until the list's rows are
// rebuilt and the window repainted. BM_ListFirstKeystroke: the first letter
// typed in a fresh list, which must cost no more than the later ones; its
// counter idle_ms is what the list did in the idle turns of the room's loop
// before that (its members' search texts made).

#include "Client/ClientUI/room/UserSearch.h"

#include "bench/UserListForm.h"
#include "platform/components/Application.h"
#include "platform/components/Strings.h"
#include "platform/win/Synchronize.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinListView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Member {
    std::string key, text, extra;
    std::shared_ptr<const TSearchTexts> texts; // what the user list keeps with each member
};

// Nicknames of two to five first-level characters, some with Latin letters,
// from a fixed seed so every run searches the same list.
const std::vector<Member>& Members()
{
    static const std::vector<Member> members = [] {
        std::vector<Member> v;
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
        for (int i = 0; i < 10000; ++i) {
            std::string nick;
            const int chars = 2 + int(next() % 4);
            for (int c = 0; c < chars; ++c) {
                nick += char(0xB0 + next() % 0x28);
                nick += char(0xA1 + next() % 0x5E);
            }
            if (i % 3 == 0)
                nick += "abc";
            const std::string id = std::to_string(100000 + i);
            v.push_back({id, nick + "\t" + id, (i % 50 == 0 ? "公麦" : "") + std::string("\t") + "会员", nullptr});
        }
        // One member the single-hit query finds.
        v[5000].text = "中国人\t105000";
        for (auto& m : v)
            m.texts = std::make_shared<const TSearchTexts>(m.text, m.extra);
        return v;
    }();
    return members;
}

class NoEdit : public TSearchEdit {
public:
    std::string GetText() const override { return text; }
    bool Focused() const override { return true; }
    std::string text;
};

void Fill(TDataCollection* c)
{
    for (const auto& m : Members())
        c->AddItem(m.key, m.texts);
}

void FillConverting(TDataCollection* c)
{
    for (const auto& m : Members())
        c->AddItem(m.key, m.text, m.extra);
}

void BM_Rebuild10000(benchmark::State& state)
{
    TDataCollection search(nullptr);
    for (auto _ : state) {
        search.Clear();
        FillConverting(&search);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Rebuild10000)->Unit(benchmark::kMillisecond);

// The least a keystroke can cost: every byte a match may look at, read once
// (a search for a byte none of them holds).
void BM_KeystrokeFloor10000(benchmark::State& state)
{
    const auto& members = Members();
    for (auto _ : state) {
        size_t seen = 0;
        for (const auto& m : members)
            for (const std::string* s : {&m.texts->Text(), &m.texts->Initials(), &m.texts->Pinyin(), &m.texts->Extra()})
                seen += std::memchr(s->data(), '\x01', s->size()) != nullptr;
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_KeystrokeFloor10000)->Unit(benchmark::kMillisecond);

const char* const Queries[] = {"zhongguoren", "00", "qwerty"};

void BM_Match10000(benchmark::State& state)
{
    TDataCollection search(nullptr);
    Fill(&search);
    const std::string query = Queries[state.range(0)];
    for (auto _ : state) {
        TStringList keys;
        search.Match(query, &keys);
        benchmark::DoNotOptimize(keys.Count());
    }
    state.SetLabel(query);
}
BENCHMARK(BM_Match10000)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One keystroke in the search edit: clear, refill, match, report; the list
// hands over the texts its members keep, or bare texts.
void Keystroke(benchmark::State& state, TDataCollection::TFillEvent AFill)
{
    NoEdit edit;
    TDataCollection search(&edit);
    search.OnFill = std::move(AFill);
    int found = 0;
    search.OnFound = [&found](const std::string&) { ++found; };
    edit.text = "zg";
    for (auto _ : state)
        edit.OnChange(nullptr);
    benchmark::DoNotOptimize(found);
}
void BM_Keystroke10000(benchmark::State& state) { Keystroke(state, Fill); }
BENCHMARK(BM_Keystroke10000)->Unit(benchmark::kMillisecond);
void BM_KeystrokeBareTexts10000(benchmark::State& state) { Keystroke(state, FillConverting); }
BENCHMARK(BM_KeystrokeBareTexts10000)->Unit(benchmark::kMillisecond);

// The member list of a room with 10,000 members, shown and painted, the
// search box focused.
struct ListOf10000 {
    ListOf10000()
    {
        win::headless::Use();
        TUserListPanel* list = shown.list;
        for (int i = 0; i < 10000; ++i) {
            TRoomMember m;
            m.UserID = 100000 + i;
            m.NickName = "成员" + std::to_string(i) + (i % 4 == 0 ? "x" : "");
            m.Role = static_cast<int16_t>(i % 13 == 4 ? 25 : 1);
            m.Level = static_cast<int16_t>(i % 3 ? 1010 : 2012);
            list->AddUser(m);
        }
        shown.Show();
        Application->ProcessMessages();
        win::PaintAllNow();
        list->edtSearch->SetFocus();
        // The room stays shown a moment before anyone types (a person takes
        // far longer than this to start): its loop runs its idle turns.
        auto ms = [] {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        };
        const double t0 = ms();
        for (int turn = 0; turn < 1000 && win::PendingCallCount() > 0; ++turn)
            Application->ProcessMessages();
        idleMs = ms() - t0;
    }
    TUserListForm shown;
    double idleMs = 0;
};

// range(0): 0 types "x" into the empty box, 1 deletes it again.
void BM_ListKeystroke(benchmark::State& state)
{
    ListOf10000 f;
    TUserListPanel* list = f.shown.list;
    const bool type = state.range(0) == 0;
    int hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->edtSearch->SetText(type ? "" : "x");
        win::PaintAllNow();
        state.ResumeTiming();
        list->edtSearch->SetText(type ? "x" : "");
        win::PaintAllNow();
        state.PauseTiming();
        hits = list->lvList->ItemCount();
        state.ResumeTiming();
    }
    state.counters["Rows"] = hits;
    state.SetLabel(type ? "type x" : "backspace");
}
BENCHMARK(BM_ListKeystroke)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The first letter typed in a room just entered: every iteration a fresh
// list of 10,000 (made and shown outside the timing), "x" typed once.
void BM_ListFirstKeystroke(benchmark::State& state)
{
    int hits = 0;
    double idleMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<ListOf10000>();
        idleMs += f->idleMs;
        TUserListPanel* list = f->shown.list;
        state.ResumeTiming();
        list->edtSearch->SetText("x");
        win::PaintAllNow();
        state.PauseTiming();
        hits = list->lvList->ItemCount();
        // QUENLO_SEARCH_SHOT=file.png keeps the list as the first letter left it.
        if (const char* shot = std::getenv("QUENLO_SEARCH_SHOT"))
            win::headless::SaveWindowShot(f->shown.form->Handle(), shot);
        f.reset();
        state.ResumeTiming();
    }
    state.counters["Rows"] = hits;
    state.counters["idle_ms"] = idleMs / double(state.iterations());
}
BENCHMARK(BM_ListFirstKeystroke)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
