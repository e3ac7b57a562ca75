// The search collection: items, matching, and the edit's events driving the
// owner's callbacks. String literals are GBK bytes.

#include "Client/ClientUI/room/UserSearch.h"

#include "platform/components/Strings.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using V = std::vector<std::string>;

// Plays the search box, so that a test can type, move the focus and fire events without a window.
// The collection under test hooks its handlers into this edit. A change then runs OnFill to
// rebuild the items, matches the current text against them and reports through OnShowAll and
// OnFound. The fixture writes those callbacks to a log, whose order the tests compare.
class FakeEdit : public TSearchEdit {
public:
    std::string GetText() const override { return text; }
    bool Focused() const override { return focused; }

    // What typing does: the text changes, then the change event fires.
    void Type(const std::string& t)
    {
        text = t;
        // The handler may be empty: a collection clears the edit's handlers when it is destroyed.
        if (OnChange)
            OnChange(nullptr);
    }

    std::string text;
    // True by default, because a change that arrives without the focus starts no search.
    bool focused = true;
};

struct Member {
    std::string key, text, extra;
};

// A user list in miniature: OnFill adds its members, the other callbacks log.
class UserSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reads members when it is called, not when it is set, so a test can alter them between
        // two searches.
        search.OnFill = [this](TDataCollection* c) {
            log.push_back("fill");
            for (const auto& m : members)
                c->AddItem(m.key, m.text, m.extra);
        };
        search.OnShowAll = [this](bool all) { log.push_back(all ? "all" : "none"); };
        search.OnFound = [this](const std::string& key) { log.push_back("found " + key); };
    }

    // Asks Match directly and so bypasses the callbacks: the log stays as it was.
    V MatchKeys(const std::string& query)
    {
        TStringList keys;
        search.Match(query, &keys);
        V out;
        for (int i = 0; i < keys.Count(); ++i)
            out.push_back(keys[i]);
        return out;
    }

    // Loads the members without OnFill, for tests of matching alone.
    void Fill()
    {
        search.Clear();
        for (const auto& m : members)
            search.AddItem(m.key, m.text, m.extra);
    }

    std::vector<Member> members = {
        {"10001", "中国人\t10001", "公麦\t管理员"},
        {"20002", "Tom\t20002", "\t"},
        {"30003", "张三abc12\t30003", "私麦\t"},
    };
    // Declared before the collection, which takes its address and, being destroyed first, can
    // still clear the handlers of a living edit.
    FakeEdit edit;
    TDataCollection search{&edit};
    V log;
};

} // namespace

TEST_F(UserSearch, SettingTheTextComputesInitialsAndPinyin)
{
    auto* item = search.AddItem("7", "中国人\t7", "x");
    EXPECT_EQ(item->Key, "7");
    EXPECT_EQ(item->GetExtra(), "x");
    // One letter for each Chinese character, then the digit; the tab between nickname and id is
    // dropped.
    EXPECT_EQ(item->GetInitials(), "ZGR7");
    EXPECT_EQ(item->GetPinyin(), "ZHONGGUOREN7");
    item->SetText(std::string(300, '\xD6')); // 150 characters
    EXPECT_EQ(item->GetText().size(), 300u);
    EXPECT_EQ(item->GetInitials().size(), 150u);
    // 400 bytes are 200 double-byte characters, whose pinyin would run past the limit; it is cut
    // at 255 bytes.
    item->SetText(std::string(200, '\xD6') + std::string(200, '\xD0'));
    EXPECT_EQ(item->GetPinyin().size(), 255u);
    EXPECT_EQ(search.GetItem(0), item);
}

TEST_F(UserSearch, MatchLooksInAllFourTextsIgnoringAsciiCase)
{
    Fill();
    const struct {
        std::string query;
        V keys;
    } cases[] = {
        {"zg", {"10001"}},            // initials
        {"zhong", {"10001"}},         // full pinyin
        {"ZHONG", {"10001"}},         // case is ignored
        {"中国", {"10001"}},           // the nickname itself
        {"0001", {"10001"}},          // part of the id
        {"00", {"10001", "20002", "30003"}}, // collection order
        {"公麦", {"10001"}},           // mic text in Extra
        {"管理员", {"10001"}},         // title in Extra
        {"TOM", {"20002"}},
        {"zsabc", {"30003"}},
        {"zhangsanABC", {"30003"}},
        {"qwerty", {}},
        {"", {"10001", "20002", "30003"}},
    };
    // In "zsabc" the first two letters are initials and the rest is plain text, so it matches
    // 张三abc12 only through the initials, where Latin letters are kept.
    for (const auto& c : cases)
        EXPECT_EQ(MatchKeys(c.query), c.keys) << c.query;
}

TEST_F(UserSearch, MatchHoldsOnlyWholeCharacters)
{
    members = {
        // 啊阿: byte-wise, the trail of 啊 and the lead of 阿 spell "\xA1\xB0".
        {"1", "\xB0\xA1\xB0\xA2", ""},
        // A trail byte in 'A'..'Z' is part of its character, not a letter.
        {"2", "\x81\x41", ""},
        {"3", "x\xB0\xA1", ""},
    };
    Fill();
    EXPECT_EQ(MatchKeys("\xA1\xB0"), V{});
    // 0x61 is 'a' and 0x41 is 'A': folding case byte by byte would wrongly make this query equal
    // to member 2.
    EXPECT_EQ(MatchKeys("\x81\x61"), V{});
    EXPECT_EQ(MatchKeys("\x81\x41"), V{"2"});
    EXPECT_EQ(MatchKeys("\xB0\xA2"), V{"1"});
    EXPECT_EQ(MatchKeys("X\xB0\xA1"), V{"3"});
    // A query ending in a lead byte holds half a character.
    EXPECT_EQ(MatchKeys("\xB0"), V{});
    EXPECT_EQ(MatchKeys("x\xB0"), V{});
    EXPECT_EQ(MatchKeys("\xB0\xA1\xB0"), V{});
}

TEST_F(UserSearch, ItemsShareTheTextsTheirMemberKeeps)
{
    auto texts = std::make_shared<const TSearchTexts>("中国人\t7", "公麦");
    EXPECT_EQ(texts->Initials(), "ZGR7");
    EXPECT_EQ(texts->Pinyin(), "ZHONGGUOREN7");
    search.Clear();
    auto* item = search.AddItem("7", texts);
    // A null share is accepted and reads as empty texts.
    search.AddItem("8", nullptr);
    // The same address proves that the item shares the member's texts and holds no copy.
    EXPECT_EQ(&item->Texts(), texts.get());
    EXPECT_EQ(item->GetExtra(), "公麦");
    EXPECT_EQ(search.GetItem(1)->GetText(), "");
    EXPECT_EQ(MatchKeys("ZHONG"), V{"7"});
    EXPECT_EQ(MatchKeys("公麦"), V{"7"});

    // Extra changed on the item is searched as it now stands.
    item->SetExtra("Admin");
    EXPECT_EQ(MatchKeys("公麦"), V{});
    EXPECT_EQ(MatchKeys("admin"), V{"7"});
    // A new text keeps the item's Extra.
    item->SetText("Tom");
    EXPECT_EQ(MatchKeys("tom"), V{"7"});
    EXPECT_EQ(MatchKeys("admin"), V{"7"});
    EXPECT_EQ(MatchKeys("zg"), V{});
    EXPECT_EQ(texts->Text(), "中国人\t7") << "the member's texts are untouched";
}

TEST_F(UserSearch, MatchReportsEachKeyOnce)
{
    // Key 1 belongs to two items, and the first of them matches in its text and its extra as well;
    // the key must still come out once.
    members = {{"1", "zhong", "zhong"}, {"2", "a", ""}, {"1", "zhong again", ""}};
    Fill();
    EXPECT_EQ(MatchKeys("zhong"), V{"1"});
    search.Match("a", nullptr); // no list, no crash
}

TEST_F(UserSearch, TypingRebuildsTheItemsAndShowsTheMatches)
{
    edit.Type("zg");
    // "none" hides everyone before the matches are reported one by one.
    EXPECT_EQ(log, (V{"fill", "none", "found 10001"}));
    EXPECT_EQ(search.Count(), 3);

    log.clear();
    edit.Type("0");
    EXPECT_EQ(log, (V{"fill", "none", "found 10001", "found 20002", "found 30003"}));
    EXPECT_EQ(search.Count(), 3) << "the items are rebuilt, not added again";

    log.clear();
    edit.Type("qwerty");
    // The second "none" is the report that nothing matched; the first one precedes every search
    // for a non-empty text.
    EXPECT_EQ(log, (V{"fill", "none", "none"}));

    log.clear();
    edit.Type("");
    EXPECT_EQ(log, (V{"fill", "all"}));
}

TEST_F(UserSearch, ARefillSearchesWhatTheMembersNowHold)
{
    edit.Type("zg");
    EXPECT_EQ(MatchKeys("zg"), V{"10001"});
    // Same place in the list, new texts: nothing of the old ones may linger.
    members[0].text = "Jerry\t10001";
    members[2].extra = "主持";
    edit.Type("zg");
    EXPECT_EQ(MatchKeys("zg"), V{});
    EXPECT_EQ(MatchKeys("jerry"), V{"10001"});
    EXPECT_EQ(MatchKeys("主持"), V{"30003"});
    EXPECT_EQ(MatchKeys("私麦"), V{});
    EXPECT_EQ(MatchKeys("zsabc"), V{"30003"});
    EXPECT_EQ(search.GetItem(0)->GetPinyin(), "JERRY10001");
}

TEST_F(UserSearch, TextWrittenWithoutFocusDoesNotSearch)
{
    int forwarded = 0;
    // Counts the changes passed on to the owner, which happens even though no search runs.
    search.OnChange = [&](TObject*) { ++forwarded; };
    edit.focused = false;
    edit.Type("zg");
    EXPECT_EQ(log, V{});
    EXPECT_EQ(forwarded, 1);
    EXPECT_FALSE(search.Busy);
}

TEST_F(UserSearch, NothingHappensWithoutOnFill)
{
    int forwarded = 0;
    search.OnChange = [&](TObject*) { ++forwarded; };
    search.OnFill = nullptr;
    edit.Type("zg");
    search.Refresh();
    EXPECT_EQ(log, V{});
    // Unlike a change without focus, one without OnFill is not passed on either.
    EXPECT_EQ(forwarded, 0);
}

TEST_F(UserSearch, AChangeMadeByAHandlerStartsNoSecondSearch)
{
    search.OnFound = [this](const std::string& key) {
        log.push_back("found " + key);
        // Fires the change event from inside a running search. Were it not ignored, the log would
        // also hold a second "fill" and an "all".
        edit.Type("");
    };
    edit.Type("zg");
    EXPECT_EQ(log, (V{"fill", "none", "found 10001"}));
    EXPECT_FALSE(search.Busy);
}

TEST_F(UserSearch, BusyIsClearedWhenAHandlerThrows)
{
    auto fill = search.OnFill;
    search.OnFill = [](TDataCollection*) { throw std::runtime_error("fill failed"); };
    EXPECT_THROW(edit.Type("zg"), std::runtime_error);
    // A Busy left set would make the collection ignore all later typing, which the second half of
    // this test rules out.
    EXPECT_FALSE(search.Busy);

    search.OnFill = fill;
    edit.Type("zg");
    EXPECT_EQ(log, (V{"fill", "none", "found 10001"}));
}

TEST_F(UserSearch, RefreshRefillsAndSearchesTheCurrentText)
{
    // Set directly and not through Type, so that no change event fires and Refresh alone does the
    // work.
    edit.text = "zs";
    search.Refresh();
    search.Refresh();
    EXPECT_EQ(log, (V{"fill", "none", "found 30003", "fill", "none", "found 30003"}));
    EXPECT_EQ(search.Count(), 3);
}

TEST_F(UserSearch, MissingCallbacksAreSkipped)
{
    search.OnShowAll = nullptr;
    search.OnFound = nullptr;
    edit.Type("zg");
    edit.Type("");
    edit.Type("qwerty");
    EXPECT_EQ(log, (V{"fill", "fill", "fill"}));
}

TEST_F(UserSearch, TheEditsOtherEventsAreForwarded)
{
    TObject sender;
    V seen;
    search.OnEnter = [&](TObject* s) { seen.push_back(s == &sender ? "enter" : "?"); };
    search.OnExit = [&](TObject* s) { seen.push_back(s == &sender ? "exit" : "?"); };
    search.OnKeyDown = [&](TObject*, std::uint16_t& key, unsigned shift) {
        seen.push_back("down " + std::to_string(key) + " " + std::to_string(shift));
        // The key is passed by reference, so this zero must travel back through the collection to
        // the caller.
        key = 0;
    };
    search.OnKeyUp = [&](TObject*, std::uint16_t& key, unsigned) { seen.push_back("up " + std::to_string(key)); };

    edit.OnEnter(&sender);
    std::uint16_t key = 13;
    edit.OnKeyDown(&sender, key, 2);
    EXPECT_EQ(key, 0) << "a handler may swallow the key";
    key = 65;
    edit.OnKeyUp(&sender, key, 0);
    edit.OnExit(&sender);
    EXPECT_EQ(seen, (V{"enter", "down 13 2", "up 65", "exit"}));
}

TEST(TDataCollection, TakesOverTheEditsEventsAndGivesThemBack)
{
    FakeEdit edit;
    bool oldHandler = false;
    edit.OnChange = [&](TObject*) { oldHandler = true; };
    {
        TDataCollection search(&edit);
        ASSERT_TRUE(edit.OnChange && edit.OnEnter && edit.OnExit && edit.OnKeyDown && edit.OnKeyUp);
        edit.Type("x");
        EXPECT_FALSE(oldHandler) << "the edit's handler was replaced";
    }
    // All five handlers are left empty, since they would otherwise call into a destroyed
    // collection; the earlier OnChange is not put back.
    EXPECT_FALSE(edit.OnChange || edit.OnEnter || edit.OnExit || edit.OnKeyDown || edit.OnKeyUp);
}

TEST(TDataCollection, WithoutAnEditNothingSearchesAndEveryoneIsShown)
{
    TDataCollection search(nullptr);
    V log;
    search.OnFill = [&](TDataCollection* c) { c->AddItem("1", "a", ""); };
    search.OnShowAll = [&](bool all) { log.push_back(all ? "all" : "none"); };
    search.EditChange(nullptr);
    EXPECT_TRUE(log.empty());
    // With no edit there is no text to look for, so Refresh acts as for an empty query.
    search.Refresh();
    EXPECT_EQ(log, V{"all"});
}

// Items can outlive the thread that made them, as a window still open when
// the process ends holds its search's items past the end of its thread: they
// stay readable, and each keeps its share of its member's texts until it goes.
TEST(TDataCollection, ItemsOutliveTheThreadThatMadeThem)
{
    auto texts = std::make_shared<const TSearchTexts>("Tom\t20002", "\t");
    std::unique_ptr<TDataCollection> search;
    std::thread([&] {
        search = std::make_unique<TDataCollection>(nullptr);
        // The join that follows ends the thread before the items are read, so the checks need no
        // lock.
        for (int i = 0; i < 600; ++i)
            search->AddItem(std::to_string(i), texts);
    }).join();
    // One share for each of the 600 items and one for the local pointer.
    EXPECT_EQ(texts.use_count(), 601);
    TStringList keys;
    search->Match("tom", &keys);
    ASSERT_EQ(keys.Count(), 600);
    EXPECT_EQ(keys[599], "599");
    search.reset();
    EXPECT_EQ(texts.use_count(), 1);
}
