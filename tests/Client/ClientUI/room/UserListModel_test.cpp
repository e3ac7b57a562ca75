// The member list's ranking, row icons, tab filters and counters.
#include "Client/ClientUI/room/UserListModel.h"

#include <set>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct M {
    int32_t id;
    int16_t role = 1, level = 0, star = 0, mic = 0, face = 3;
    bool camera = false, banned = false;
};

void Add(TUserListRows& rows, const M& m)
{
    rows.AddUser(m.id, "u" + std::to_string(m.id), 0, m.role, m.level, m.star, m.mic, m.face, m.camera, false,
                 m.banned, -1);
}

std::vector<int32_t> Order(const TUserListRows& rows)
{
    std::vector<int32_t> out;
    for (int i = 0; i < rows.RowCount(); ++i)
        out.push_back(rows.Row(i)->UserID);
    return out;
}

TEST(UserListRank, SortKeyByLevelStarAndRole)
{
    struct Case { int16_t role, level, star, key; };
    const Case cases[] = {
        {1, 1010, 0, 60},   {1, 1030, 0, 210}, {1, 1060, 0, 50},   {1, 2025, 0, 150}, {1, 2500, 0, 68},
        {1, 999, 0, 10},    {1, 2010, 2016, 130}, {1, 2025, 2016, 150}, {1, 1030, 2016, 210},
        {25, 1030, 0, 68},  {49, 0, 0, 160},   {50, 0, 0, 170},    {100, 0, 0, 280},  {200, 0, 0, 270},
        {235, 0, 0, 35},    {255, 0, 0, 40},   {60, 2025, 0, 20},  {70, 0, 0, 30},    {0x132, 0, 0, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.role << "/" << c.level << "/" << c.star);
        EXPECT_EQ(userlist::GetSortKey(c.role, c.level, c.star), c.key);
    }
}

TEST(UserListRank, RowsByKeyEqualKeysInArrivalOrderAndARoleChangeMovesBehindItsEquals)
{
    TUserListRows rows;
    Add(rows, {1, 1, 1010});  // 60
    Add(rows, {2, 50});       // 170
    Add(rows, {3, 1, 1010});  // 60
    Add(rows, {4, 1, 1030});  // 210
    Add(rows, {5, 49});       // 160
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{4, 2, 5, 1, 3}));
    rows.SetUserRole(1, 49); // now 160, after member 5
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{4, 2, 5, 1, 3}));
    rows.SetUserRole(3, 49);
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{4, 2, 5, 1, 3}));
    rows.SetUserRole(5, 1);
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{4, 2, 1, 3, 5}));
    EXPECT_FALSE(rows.AddUser(4, "again", 0, 255, 0, 0, 0, 0, false, false, false, -1));
    EXPECT_EQ(rows.FindUser(4)->Role, 1);
}

// Entering a crowded room brings its members as one burst, ranked by another
// sort than a few arrivals: both give the order one arrival at a time gives,
// into an empty list and into one already holding rows of the same keys.
TEST(UserListRank, ABurstOfEntriesIsRankedAsSingleArrivals)
{
    std::vector<M> members;
    const int16_t levels[] = {1010, 1030, 2025, 0};
    const int16_t roles[] = {1, 1, 25, 1, 49, 1, 255};
    for (int i = 0; i < 150; ++i)
        members.push_back({1000 + i, roles[i % 7], levels[(i / 3) % 4]});
    TUserListRows single;
    for (const M& m : members)
        Add(single, m);
    for (size_t before : {size_t(0), size_t(20)}) {
        SCOPED_TRACE(before);
        TUserListRows burst;
        for (size_t i = 0; i < before; ++i)
            Add(burst, members[i]);
        burst.Defer();
        for (size_t i = before; i < members.size(); ++i)
            Add(burst, members[i]);
        burst.Flush();
        EXPECT_EQ(Order(burst), Order(single));
    }
}

TEST(UserListIcons, ColumnsByLevelRoleMicAndStealth)
{
    using A = TUserIconAnim;
    const A none{};
    struct Case {
        const char* name;
        M m;
        A c0, c1, c2;
    };
    const Case cases[] = {
        {"plain member with camera", {1, 1, 1010, 0, 0, 5, true}, A::Frames(59), A::Static(41), A::Static(5)},
        {"mic 2 wins over camera", {1, 1, 0, 0, 2, 5, true}, none, A::Static(43), A::Static(5)},
        {"chat ban replaces the avatar", {1, 1, 1020, 0, 0, 5, false, true}, A::Frames(51), none, A::Static(39)},
        {"face out of range shows avatar 0", {1, 1, 0, 0, 0, 40}, none, none, A::Static(0)},
        {"star title", {1, 1, 2012, 2017}, A::Frames(107), none, A::Static(3)},
        {"role 49: its animation in the avatar column", {1, 49, 1010}, A::Frames(59), none, A::Frames(123)},
        {"role 50", {1, 50}, A::Frames(127), none, A::Frames(151)},
        {"level 1050 is stealthy", {1, 1, 1050, 0, 0, 5, true}, none, none, A::Frames(75)},
        {"stealth on a mic", {1, 100, 0, 0, 1}, none, A::Static(42), A::Frames(143)},
        {"stealth banned", {1, 200, 0, 0, 0, 3, false, true}, none, none, A::Static(39)},
        {"site staff 235", {1, 235}, A::Frames(67), none, A::Static(3)},
        {"level 2500", {1, 1, 2500}, A::Frames(127), none, A::Static(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserListRows rows;
        Add(rows, c.m);
        const TUserListRec& r = *rows.FindUser(c.m.id);
        EXPECT_EQ(r.Icons[0], c.c0);
        EXPECT_EQ(r.Icons[1], c.c1);
        EXPECT_EQ(r.Icons[2], c.c2);
    }
}

TEST(UserListIcons, AnimationsCycleFourFramesStaticIconsStay)
{
    TUserListRows rows;
    Add(rows, {1, 50});
    const TUserListRec& r = *rows.FindUser(1);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        rows.Animate();
        seen.push_back(r.Icons[2].Current);
    }
    EXPECT_EQ(seen, (std::vector<int>{152, 153, 154, 151, 152}));
    EXPECT_EQ(r.Icons[1].Current, -1);
}

TEST(UserListTabs, CountersAndTabsFollowRolesAndMics)
{
    TUserListRows rows;
    Add(rows, {1, 30});
    Add(rows, {0, 1});       // id 0: listed, not counted in the all tab
    Add(rows, {3, 1, 0, 0, 1});
    EXPECT_EQ(rows.Caption(0), "全部/2");
    EXPECT_EQ(rows.Caption(1), "管理/1");
    EXPECT_EQ(rows.Caption(2), "麦序/1");
    EXPECT_EQ(rows.RowCount(), 3);

    rows.SetTab(2);
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{3}));
    // Counted at once, but a row in the mic tab only when it is shown again.
    rows.SetUserMic(1, 2);
    EXPECT_EQ(rows.Caption(2), "麦序/2");
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{3}));
    rows.SetTab(2);
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{1, 3}));

    rows.SetTab(1);
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{1}));
    rows.SetUserRole(3, 29);
    EXPECT_EQ(rows.Caption(1), "管理/2");
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{1, 3}));
    rows.RemoveUser(1);
    EXPECT_EQ(rows.Caption(0), "全部/1");
    EXPECT_EQ(rows.Caption(1), "管理/1");
    EXPECT_EQ(rows.Caption(2), "麦序/1");
    EXPECT_EQ(Order(rows), (std::vector<int32_t>{3}));
    rows.RemoveUser(12345); // unlisted: nothing
    // A member entering after one left starts from a clean record.
    rows.AddUser(8, "u8", 0, 1, 0, 0, 0, 3, false, false, false, -1);
    EXPECT_EQ(rows.FindUser(8)->MicState, 0);
    EXPECT_EQ(rows.FindUser(8)->Role, 1);
    EXPECT_EQ(rows.FindUser(1), nullptr);
    rows.ClearUsers();
    EXPECT_EQ(rows.Caption(0), "全部/0");
    EXPECT_EQ(rows.RowCount(), 0);
}

TEST(UserListNames, NicknamesAreCutWithoutSplittingACharacter)
{
    TUserListRows rows;
    // 29 ASCII bytes then a two-byte character: 31 bytes, cut to 29.
    std::string nick(29, 'a');
    nick += "\xC4\xE3";
    rows.AddUser(1, nick, 0, 1, 0, 0, 0, 0, false, false, false, -1);
    EXPECT_EQ(std::string(rows.FindUser(1)->NickName), std::string(29, 'a'));
    rows.RenameUser(1, nick, 4); // a rename may hold 31 bytes
    EXPECT_EQ(std::string(rows.FindUser(1)->NickName), nick);
    EXPECT_EQ(rows.FindUser(1)->FaceIndex, 4);
}

} // namespace

namespace {

TEST(UserListHints, TextPerColumnAndNoneForStealthyMembers)
{
    struct Case {
        const char* name;
        M m;
        int column;
        bool empty;
        std::string has; // part of the text
    };
    const Case cases[] = {
        {"nickname and id", {7}, 3, false, "u7\r(7)"},
        {"id column too", {7}, 4, false, "u7\r(7)"},
        {"camera", {7, 1, 0, 0, 0, 3, true}, 1, false, "摄像头"},
        {"no mic, no camera", {7}, 1, true, ""},
        {"stealth: no level hint", {7, 1, 1050}, 0, true, ""},
        {"stealth: no mic hint", {7, 100, 0, 0, 1}, 1, true, ""},
        {"stealth keeps the avatar-column title", {7, 1, 1050}, 2, false, ""},
        {"no column", {7}, 5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserListRows rows;
        Add(rows, c.m);
        const std::string text = userlist::GetHintText(*rows.FindUser(c.m.id), c.column);
        EXPECT_EQ(text.empty(), c.empty) << text;
        EXPECT_NE(text.find(c.has), std::string::npos) << text;
    }
}

// A crowd leaves (the store closes its gaps), then more members come and go:
// a refill of the tabs lists exactly those present, never one who left.
TEST(UserListIndex, ATabRefillAfterACrowdLeftListsOnlyThosePresent)
{
    TUserListRows rows;
    std::set<int32_t> present;
    for (int32_t id = 1; id <= 300; ++id) {
        Add(rows, {id, static_cast<int16_t>(id % 7 == 0 ? 30 : 1)});
        present.insert(id);
    }
    for (int32_t id = 1; id <= 250; ++id) // far past half: the store is compacted
        if (id % 5 != 0) {
            rows.RemoveUser(id);
            present.erase(id);
        }
    for (int32_t id = 251; id <= 300; id += 2) { // members after the gaps leave too
        rows.RemoveUser(id);
        present.erase(id);
    }
    for (int32_t id = 400; id < 410; ++id) {
        Add(rows, {id});
        present.insert(id);
    }
    rows.RemoveUser(5);
    present.erase(5);
    for (int tab : {1, 0}) {
        rows.SetTab(tab);
        std::set<int32_t> listed;
        for (int32_t id : Order(rows)) listed.insert(id);
        std::set<int32_t> want;
        for (int32_t id : present)
            if (tab == 0 || rows.FindUser(id)->Role >= 30) want.insert(id);
        EXPECT_EQ(listed, want) << "tab " << tab;
    }
    EXPECT_EQ(rows.Caption(0), "全部/" + std::to_string(present.size()));
}

} // namespace

// Members found by id through any mix of arrivals and departures: ids that
// crowd into the same places of the index, departures from the middle of
// such runs, a record used again, and a room emptied and filled again.
TEST(UserListIndex, FindsEveryMemberThroughArrivalsAndDepartures)
{
    TUserListRows rows;
    std::set<int32_t> present;
    // Multiples of a large power of two share their low bits: long probe runs.
    auto id = [](int i) { return static_cast<int32_t>(i * 65536 + (i % 3)); };
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(rows.AddUser(id(i), "m", 0, 1, 1010, 0, 0, 0, false, false, false, -1));
        present.insert(id(i));
    }
    EXPECT_FALSE(rows.AddUser(id(7), "again", 0, 1, 1010, 0, 0, 0, false, false, false, -1));
    for (int i = 0; i < 3000; i += 3) {
        ASSERT_TRUE(rows.RemoveUser(id(i)));
        present.erase(id(i));
    }
    EXPECT_FALSE(rows.RemoveUser(id(0)));
    for (int i = 3000; i < 3500; ++i) {
        ASSERT_TRUE(rows.AddUser(id(i), "n", 0, 1, 1010, 0, 0, 0, false, false, false, -1));
        present.insert(id(i));
    }
    for (int i = 0; i < 3500; ++i) {
        const TUserListRec* r = rows.FindUser(id(i));
        ASSERT_EQ(r != nullptr, present.count(id(i)) == 1) << i;
        if (r) {
            EXPECT_EQ(r->UserID, id(i));
        }
    }
    EXPECT_EQ(rows.RowCount(), static_cast<int>(present.size()));
    rows.ClearUsers();
    EXPECT_EQ(rows.FindUser(id(1)), nullptr);
    ASSERT_TRUE(rows.AddUser(id(1), "x", 0, 1, 1010, 0, 0, 0, false, false, false, -1));
    EXPECT_STREQ(rows.FindUser(id(1))->NickName, "x");
}
