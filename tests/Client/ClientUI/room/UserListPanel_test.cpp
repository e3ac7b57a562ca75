// The room's member list as the user sees it on the headless display: each
// row's level or role icon, mic or camera icon, avatar, manager badge, seal,
// striped and selected backgrounds and the coloured nickname, read at chosen
// pixels; the animation steps the icons; the list's own bar follows it.

#include "Client/ClientUI/room/UserListPanel.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Encoding.h"
#include "Client/ClientUI/room/UserSearch.h"

#include "platform/components/Bitmap.h"
#include "support/FormTestKit.h"
#include "platform/components/ImageList.h"
#include "platform/components/Panel.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinListView.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/data/bsPngImageList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Icon k of the strip is one colour: red k, green 0x11, blue 0x22.
constexpr uint32_t IconColour(int k) { return (uint32_t(k) << 16) | 0x1122u; }

win::Image Solid(int w, int h, uint32_t rgb)
{
    win::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.At(x, y) = 0xFF000000u | rgb;
    return img;
}

class UserListPanelTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(0, 0, 300, 400);
        auto* host = new TPanel(form);
        host->SetParent(form);
        host->SetAlign(TAlign::alClient);
        list = new TUserListPanel(form, host);
        strip = new TImageList(form);
        strip->SetSize(16, 16);
        for (int k = 0; k < 160; ++k) {
            TBitmap cell;
            cell.SetSize(16, 16);
            cell.Canvas()->Brush()->SetColor(TColor(win::RGB(k, 0x11, 0x22)));
            cell.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
            strip->Add(&cell, nullptr);
        }
        seals.SetPngWidth(12);
        seals.SetPngHeight(22);
        seals.PngImages.Add().PngImage().AssignImage(Solid(12, 22, 0x00C000));
        badges.PngImages.Add().PngImage().AssignImage(Solid(7, 10, 0x0000C0));
        list->SetImages(strip, &seals, &badges);
        form->Show();
    }
    void TearDown() override
    {
        delete list;
        FormTest::TearDown();
    }
    void Add(int32_t id, const char* nick, int16_t role, int16_t level, int16_t mic, int16_t face, bool camera,
             bool hidden = false)
    {
        TRoomMember m;
        m.UserID = id;
        m.NickName = nick;
        m.Role = role;
        m.Level = level;
        m.MicState = mic;
        m.FaceIndex = face;
        m.HasCamera = camera;
        m.Hidden = hidden;
        list->AddUser(m);
    }
    win::RECT Row(int i) { return list->lvList->Item(i)->DisplayRect(win::LVIR_BOUNDS); }
    // The ids the rows show, top to bottom.
    std::vector<int32_t> Shown()
    {
        Pump();
        std::vector<int32_t> ids;
        for (int i = 0; i < list->lvList->ItemCount(); ++i)
            ids.push_back(std::atoi(list->lvList->Item(i)->SubItems()->Strings(3).c_str()));
        return ids;
    }
    // The room idles until its loop has nothing more queued (its members'
    // search texts and the search's items made).
    void Idle()
    {
        for (int turn = 0; turn < 100 && win::PendingCallCount() > 0; ++turn)
            Pump();
    }
    // The ids the search box's text leaves, as the user types it.
    std::vector<int32_t> Search(const std::string& text)
    {
        list->edtSearch->SetText("");
        list->edtSearch->SetText(text);
        return Shown();
    }
    // A pixel of the list view's client area as presented.
    uint32_t At(int x, int y)
    {
        Pump();
        win::PaintAllNow();
        const win::POINT p = list->lvList->ClientToScreen({x, y});
        win::RECT wr{};
        win::GetWindowRect(form->Handle(), &wr);
        return win::headless::WindowImage(form->Handle()).At(p.x - wr.left, p.y - wr.top) & 0xFFFFFFu;
    }
    // Whether any pixel of the cell rectangle is near the colour (text is smoothed).
    bool CellHas(int row, int left, int right, uint32_t rgb)
    {
        At(0, 0);
        const win::Image img = win::headless::WindowImage(form->Handle());
        win::RECT wr{};
        win::GetWindowRect(form->Handle(), &wr);
        const win::RECT r = Row(row);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = left; x < right; ++x) {
                const win::POINT p = list->lvList->ClientToScreen({x, y});
                const uint32_t c = img.At(p.x - wr.left, p.y - wr.top);
                auto near = [&](int shift) { return std::abs(int((c >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) < 0x18; };
                if (near(16) && near(8) && near(0)) return true;
            }
        return false;
    }
    // A crowd: GBK Chinese, ASCII in mixed case, both mixed, digits; mic,
    // camera and titles vary.
    void AddCrowd(int from, int count)
    {
        static const char* const names[] = {"中国人", "张三", "李四五", "王小明", "Bob", "bOBBY", "ALICE_x", "Zg中国", "x9Y", "欧阳ZHANG"};
        for (int i = from; i < from + count; ++i) {
            const std::string nick = std::string(names[i % 10]) + (i % 7 == 0 ? std::to_string(i) : "");
            Add(100000 + i, nick.c_str(), int16_t(i % 11 == 3 ? 50 : i % 5 == 1 ? 30 : 1),
                int16_t(i % 3 ? 1010 : 2012), int16_t(i % 13 == 2 ? 1 : 0), 1, i % 17 == 5);
        }
    }
    // Of the rows in the order given, those whose texts made now from the
    // member's nickname, id, mic and title hold the query.
    std::vector<int32_t> FreshHits(const std::vector<int32_t>& everyone, const std::string& query)
    {
        std::vector<int32_t> hits;
        for (int32_t id : everyone) {
            const TUserListRec* u = list->FindRec(id);
            const std::string mic = u->MicState > 0 ? GetMicKindName(u->MicState) : u->HasCamera ? "摄像头" : "";
            const TSearchTexts texts(std::string(u->NickName) + "\t" + std::to_string(id),
                                     mic + "\t" + GetUserTitle(u->Role, u->Level, u->Star));
            if (texts.Holds(win::AnsiLowerCase(query)))
                hits.push_back(id);
        }
        return hits;
    }
    TForm* form = nullptr;
    TUserListPanel* list = nullptr;
    TImageList* strip = nullptr;
    TbsPngImageList seals;
    TbsPngImageStorage badges;
};

// Rows as the ranking puts them, each with its icons at the places the room
// draws them: column 0's at (icon left - 21, top + 4), the others 2 pixels
// into their cells, 4 down; even rows white, odd ones grey, the selected one
// blue; a manager's badge over the avatar; names of roles from 30 red, of
// hidden members green.
TEST_F(UserListPanelTest, RowsShowTheirIconsBadgeAndColours)
{
    Add(20001, "ann", 30, 1010, 0, 5, true);        // manager with a camera: badge, red
    Add(20002, "bob", 1, 1010, 2, 6, false);        // mic 2: icon 43
    Add(20003, "cid", 1, 1010, 0, 38, false, true); // hidden: green
    Pump();
    ASSERT_EQ(list->lvList->ItemCount(), 3);
    EXPECT_EQ(list->lvList->Item(0)->SubItems()->Strings(3), "20001") << "equal keys in arrival order";
    struct Case {
        int row;
        int col0, col1, col2;
    } cases[] = {{0, 59, 41, 5}, {1, 59, 43, 6}, {2, 59, -1, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const win::RECT r = Row(c.row);
        EXPECT_EQ(r.bottom - r.top, 22) << "rows as high as the spacing images";
        EXPECT_EQ(At(1 + 8, r.top + 4 + 8), IconColour(c.col0));
        if (c.col1 >= 0)
            EXPECT_EQ(At(20 + 2 + 8, r.top + 4 + 8), IconColour(c.col1));
        else
            EXPECT_EQ(At(20 + 2 + 8, r.top + 4 + 8), c.row % 2 ? 0xEAEAEAu : 0xFFFFFFu);
        EXPECT_EQ(At(40 + 2 + 12, r.top + 4 + 2), IconColour(c.col2)) << "the avatar beside the badge's place";
        EXPECT_EQ(At(200, r.top + 2), c.row % 2 ? 0xEAEAEAu : 0xFFFFFFu) << "striped";
    }
    EXPECT_EQ(At(40 + 2 + 3, Row(0).top + 10 + 5), 0x0000C0u) << "the manager's badge";
    EXPECT_NE(At(40 + 2 + 3, Row(1).top + 10 + 5), 0x0000C0u) << "no badge for a guest";
    EXPECT_TRUE(CellHas(0, 60, 165, 0xFF0000u)) << "a role from 30 writes red";
    EXPECT_TRUE(CellHas(2, 60, 165, 0x029A37u)) << "a hidden member writes green";
    EXPECT_FALSE(CellHas(1, 60, 165, 0xFF0000u));
    list->lvList->Item(1)->SetSelected(true);
    EXPECT_EQ(At(200, Row(1).top + 2), 0xB1E1F8u) << "the selected row";
    // A seal at the right end of the nickname cell; one outside the list draws nothing.
    list->SetUserSeal(20002, 0);
    EXPECT_EQ(At(165 - 6, Row(1).top + 11), 0x00C000u);
    list->SetUserSeal(20002, 5);
    EXPECT_NE(At(165 - 6, Row(1).top + 11), 0x00C000u);
}

// Every 250 ms step moves each animation one frame and wraps after the
// fourth; a mic change shows at once in the member's row.
TEST_F(UserListPanelTest, AnimationStepsTheIconsAndAMicChangeShowsAtOnce)
{
    Add(20001, "ann", 1, 1010, 0, 5, false);
    Pump();
    const int y = Row(0).top + 4 + 8;
    for (int frame : {59, 60, 61, 62, 59}) {
        EXPECT_EQ(At(9, y), IconColour(frame));
        list->AnimationStep();
    }
    list->SetUserMic(20001, 3);
    EXPECT_EQ(At(30, y), IconColour(44));
    EXPECT_EQ(list->tsMic->GetCaption(), "麦序/1");
}

// With more members than rows in view, the list's own skinned bar shows and
// scrolls it; a located member is scrolled into view; the bar moves with the
// list onto another tab.
TEST_F(UserListPanelTest, TheBarFollowsTheListAcrossTabs)
{
    for (int i = 0; i < 60; ++i)
        Add(30000 + i, "m", i % 2 ? 25 : 1, 1010, 0, 1, false);
    Pump();
    win::PaintAllNow();
    ASSERT_TRUE(list->sbV->GetVisible());
    list->sbV->SetPosition(10);
    EXPECT_EQ(list->lvList->TopIndex(), 10);
    // Locating a member further down brings its row into view, and the bar along.
    list->LocateUser(30059);
    win::PaintAllNow();
    const int row = list->Rows.RowOf(list->FindRec(30059));
    const int top = list->lvList->TopIndex();
    EXPECT_GT(top, 10);
    EXPECT_LE(top, row);
    EXPECT_EQ(list->sbV->GetPosition(), top);
    EXPECT_EQ(list->GetSelectedUser(), list->FindRec(30059));
    list->ShowTab(1);
    EXPECT_EQ(list->sbV->Parent(), static_cast<TWinControl*>(list->tsManager));
    EXPECT_EQ(list->lvList->ItemCount(), 30);
}

// Typing in the search strip keeps the rows whose nickname, pinyin, initials
// or id hold the text; a member renamed between two searches is found by the
// new name only; clearing the text shows everyone again.
TEST_F(UserListPanelTest, SearchFindsByPinyinInitialsAndIdAndFollowsARename)
{
    Add(20001, "中国人", 1, 1010, 0, 1, false);
    Add(20002, "bob", 1, 1010, 0, 1, false);
    Add(30003, "张三", 1, 1010, 0, 1, false);
    Pump();
    list->edtSearch->SetFocus();
    Pump();
    auto shown = [&](const std::string& text) {
        list->edtSearch->SetText(text);
        Pump();
        std::vector<std::string> ids;
        for (int i = 0; i < list->lvList->ItemCount(); ++i)
            ids.push_back(list->lvList->Item(i)->SubItems()->Strings(3));
        return ids;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(shown("zg"), V{"20001"});
    EXPECT_EQ(shown("ZHONG"), V{"20001"});
    EXPECT_EQ(shown("300"), V{"30003"});
    EXPECT_EQ(shown("zs"), V{"30003"});
    EXPECT_EQ(shown("qwerty"), V{});
    list->RenameUser(20001, "李四", 1);
    EXPECT_EQ(shown("zg"), V{});
    EXPECT_EQ(shown("ls"), V{"20001"});
    EXPECT_EQ(shown(""), (V{"20001", "20002", "30003"}));
}

// A crowded room's members arrive, some leave and one is renamed in one
// burst each: the rows show the rank order (key, then the order members were
// placed in), a search keeps that order among its hits and the backspace
// brings everyone back; the selected member stays selected wherever its row
// goes, and loses the selection only by leaving.
TEST_F(UserListPanelTest, RowsAfterBurstsOfEntriesDeparturesRenamesAndSearches)
{
    struct Member {
        int32_t id;
        int16_t role, level;
    };
    std::vector<Member> members;
    for (int i = 0; i < 90; ++i)
        members.push_back({40000 + i, int16_t(i % 7 == 0 ? 25 : 1), int16_t(i % 3 ? 1010 : 1030)});
    // The rank the rows must show for members placed in this order.
    auto ranked = [](std::vector<Member> placed) {
        std::stable_sort(placed.begin(), placed.end(), [](const Member& a, const Member& b) {
            return userlist::GetSortKey(a.role, a.level, 0) > userlist::GetSortKey(b.role, b.level, 0);
        });
        std::vector<int32_t> ids;
        for (const Member& m : placed)
            ids.push_back(m.id);
        return ids;
    };
    for (int i = 0; i < 10; ++i) // a few first, then the crowd at once
        Add(members[size_t(i)].id, ("m" + std::to_string(i)).c_str(), members[size_t(i)].role,
            members[size_t(i)].level, 0, 1, false);
    Pump();
    for (size_t i = 10; i < members.size(); ++i)
        Add(members[i].id, ("m" + std::to_string(i)).c_str(), members[i].role, members[i].level, 0, 1, false);
    ASSERT_EQ(Shown(), ranked(members));

    const int32_t chosen = 40089; // low in the list; every row above it moves
    list->ClickRow(list->Rows.RowOf(list->FindRec(chosen)), ssLeft);
    for (int i = 0; i < 90; i += 4)
        list->RemoveUser(40000 + i);
    list->RenameUser(40001, "renamed", 1);
    std::vector<Member> placed;
    for (const Member& m : members)
        if ((m.id - 40000) % 4 != 0 && m.id != 40001)
            placed.push_back(m);
    placed.push_back(members[1]); // a renamed member goes behind its equals
    EXPECT_EQ(Shown(), ranked(placed));
    const int row = list->Rows.RowOf(list->FindRec(chosen));
    EXPECT_EQ(list->GetSelectedUser(), list->FindRec(chosen));
    list->lvList->Item(row)->MakeVisible(false);
    EXPECT_EQ(At(200, Row(row).top + 2), 0xB1E1F8u) << "the chosen member's row is drawn selected";

    // "m1" is in the nicknames m1, m10 to m19: those that stayed, in rank order.
    std::vector<Member> hits;
    for (const Member& m : members)
        if ((m.id - 40000) % 4 != 0 && m.id != 40001 && (m.id == 40001 || (m.id >= 40010 && m.id <= 40019)))
            hits.push_back(m);
    list->edtSearch->SetFocus();
    Pump();
    EXPECT_EQ(Search("m1"), ranked(hits));
    EXPECT_EQ(Search("renamed"), std::vector<int32_t>{40001});
    // Everyone again, each where arrival and rank put them.
    placed.pop_back();
    placed.insert(placed.begin(), members[1]);
    EXPECT_EQ(Search(""), ranked(placed));
    EXPECT_EQ(list->lvList->ItemCount(), list->Count());

    list->RemoveUser(chosen);
    Pump();
    EXPECT_EQ(list->GetSelectedUser(), nullptr);
    EXPECT_EQ(list->lvList->SelCount(), 0) << "no other member inherits the selection";
}

// The search reads a member's mic and title too: after a mic or role change
// it finds the member by the new state and no longer by the old one.
TEST_F(UserListPanelTest, SearchFindsAMemberByTheNewMicAndRole)
{
    Add(20001, "ann", 1, 1010, 0, 1, false);
    Add(20002, "bob", 1, 1010, 0, 1, false);
    Pump();
    list->edtSearch->SetFocus();
    Pump();
    const std::string mic = GetMicKindName(1), owner = GetUserTitle(50, 1010, 0);
    EXPECT_EQ(Search(mic), std::vector<int32_t>{});
    EXPECT_EQ(Search(owner), std::vector<int32_t>{});
    list->SetUserMic(20001, 1);
    EXPECT_EQ(Search(mic), std::vector<int32_t>{20001});
    list->SetUserRole(20002, 50);
    EXPECT_EQ(Search(owner), std::vector<int32_t>{20002});
    list->SetUserMic(20001, 0);
    list->SetUserRole(20002, 1);
    EXPECT_EQ(Search(mic), std::vector<int32_t>{});
    EXPECT_EQ(Search(owner), std::vector<int32_t>{});
}

// A crowd's search texts are made while the room idles after the burst, a
// slice a turn; the first letter typed, whether they are all made, half made
// or not yet, shows the rows that texts made at that keystroke would: the
// same members in the same order.
TEST_F(UserListPanelTest, TheFirstLetterTypedShowsWhatASearchOfFreshTextsShows)
{
    const char* const queries[] = {"z", "Zg", "BOB", "zhang", "10", "x", "中", "张三", "ls", "y", "9"};
    auto add = [&](int from, int count) { AddCrowd(from, count); };
    auto ready = [&] {
        int made = 0;
        for (TUserListRec* u : list->Rows.Users())
            made += list->Rows.SearchTextsOf(u) != nullptr;
        return made;
    };
    auto fresh = [&](const std::vector<int32_t>& everyone, const std::string& query) { return FreshHits(everyone, query); };
    add(0, 1300);
    Idle();
    EXPECT_EQ(ready(), 1300); // before anything was typed
    list->edtSearch->SetFocus();
    const std::vector<int32_t> everyone = Search("");
    ASSERT_EQ(everyone.size(), 1300u);
    for (const char* q : queries)
        EXPECT_EQ(Search(q), fresh(everyone, q)) << q;

    // More arrive; a letter is typed after one idle slice.
    Search("");
    add(1300, 1300);
    win::CheckSynchronize(); // the burst is shown
    win::CheckSynchronize(); // one slice of their texts
    EXPECT_GT(ready(), 1300);
    EXPECT_LT(ready(), 2600);
    list->edtSearch->SetText("z");
    const std::vector<int32_t> firstLetter = Shown();
    const std::vector<int32_t> all = Search("");
    ASSERT_EQ(all.size(), 2600u);
    EXPECT_EQ(firstLetter, fresh(all, "z"));
    for (const char* q : queries)
        EXPECT_EQ(Search(q), fresh(all, q)) << q;
}

// Keystrokes reuse the search's items while no member changes, and a text
// that lengthens the last one looks only among the last one's hits: typed on,
// rubbed out, retyped, with members coming, leaving, renamed or taking a mic
// between two keystrokes, every keystroke shows the rows a search of freshly
// made texts shows, in rank order.
TEST_F(UserListPanelTest, EveryKeystrokeShowsWhatASearchOfFreshTextsShows)
{
    AddCrowd(0, 400);
    Idle();
    list->edtSearch->SetFocus();
    Pump();
    // Everyone in rank order: by key, then in arrival order.
    auto everyone = [&] {
        std::vector<const TUserListRec*> users(list->Rows.Users().begin(), list->Rows.Users().end());
        std::stable_sort(users.begin(), users.end(),
                         [](const TUserListRec* a, const TUserListRec* b) { return a->SortKey > b->SortKey; });
        std::vector<int32_t> ids;
        for (const TUserListRec* u : users)
            ids.push_back(u->UserID);
        return ids;
    };
    const std::string mic = GetMicKindName(1);
    int next = 400;
    struct Step {
        std::string text;
        std::function<void()> before = {}; // a change of the members just before the keystroke
        bool settle = false;          // and the room idles in between
    };
    const std::vector<Step> steps = {
        {"z"}, {"zh"}, {"zHA"}, {"zhang"}, {"zhan"}, {"z"}, {""}, {"Zg"}, {"Zg中"}, {"Zg中国"}, {"Zg"},
        // Half a character, then the whole one: the half hits nowhere the whole one does.
        {"\xD6"}, {"\xD6\xD0"}, {"\xD6\xD0\xB9"}, {"\xD6\xD0\xB9\xFA"},
        {""}, {"b", [&] { Add(100000 + next++, "bob newcomer", 1, 1010, 0, 1, false); }, true},
        {"bo", [&] { Add(100000 + next++, "BOBO", 30, 1010, 0, 1, false); }},
        {"bob", [&] { list->RemoveUser(100004); }},
        {"bobn", [&] { list->RenameUser(100001, "bobnew", 1); }, true},
        {"bobne", [&] { list->RenameUser(100014, "bobnext", 1); }},
        {"bobnew"}, {""},
        {mic.substr(0, 2), [&] { list->SetUserMic(100003, 1); }, true},
        {mic, [&] { list->SetUserMic(100015, 1); }},
        {mic.substr(0, 2), [&] { list->SetUserMic(100003, 0); }},
        {mic},
        {"1", [&] { list->SetUserRole(100005, 50); }},
        {"10", [&] { Add(100000 + next++, "x10y", 1, 1010, 0, 1, false); }, true},
        {"100"}, {"1000"}, {"10"}, {""},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (s.before)
            s.before();
        if (s.settle)
            Idle();
        list->edtSearch->SetText(s.text);
        const std::vector<int32_t> rows = Shown();
        EXPECT_EQ(rows, s.text.empty() ? everyone() : FreshHits(everyone(), s.text)) << "step " << i;
    }
}


// A room reset (a reconnection) lets every member's search texts go, also
// those the search's items shared; the members who come back are found, not
// the ones who were there before.
TEST_F(UserListPanelTest, ARoomResetLetsItsMembersSearchTextsGo)
{
    AddCrowd(0, 300);
    Idle();
    list->edtSearch->SetFocus();
    EXPECT_FALSE(Search("bob").empty());
    Search("");
    std::vector<std::weak_ptr<const TSearchTexts>> before;
    for (TUserListRec* u : list->Rows.Users())
        before.push_back(list->Rows.SearchTextsOf(u));
    list->ClearUsers();
    Idle();
    size_t kept = 0;
    for (const auto& texts : before)
        kept += !texts.expired();
    EXPECT_EQ(kept, 0u);

    Add(500001, "bobcat", 1, 1010, 0, 1, false);
    Add(500002, "alice", 1, 1010, 0, 1, false);
    Idle();
    EXPECT_EQ(Search("bob"), std::vector<int32_t>{500001});
    EXPECT_EQ(Search("zg"), std::vector<int32_t>{});
}

} // namespace

