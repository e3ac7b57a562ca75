// The floating private-mic frames: the slot grid, the lowest free slot, the
// refusals (a second frame for one holder, an eleventh frame) and that a
// removed frame is stopped and freed exactly once.
#include "Client/ClientUI/av/PriMicMngClass.h"

#include "Client/ClientUI/av/frameAVShow.h"
#include "platform/components/Label.h"

#include "support/FormTestKit.h"

#include "support/AVTestKit.h"

#include <set>

namespace {

// Tells which frames have been freed.
class TWatchedFrame : public TframeAVShow {
public:
    TWatchedFrame(std::set<int>& AFreed, int AKey) : TframeAVShow(nullptr), freed(AFreed), key(AKey) {}
    ~TWatchedFrame() override { freed.insert(key); }
    std::set<int>& freed;
    int key;
};

class PriMicTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        TAVEngine::ControlFactory = [this](sdk::IAVEngineSite*, sdk::IInterface** out) {
            *out = &fake;
            return sdk::S_OK;
        };
    }
    void TearDown() override
    {
        mng.Clear();
        TAVEngine::ControlFactory = nullptr;
        FormTest::TearDown();
    }
    TframeAVShow* Frame(int key) { return new TWatchedFrame(freed, key); }
    // A frame added for a holder and started as the room does.
    int32_t AddStarted(int32_t id)
    {
        TframeAVShow* f = Frame(id);
        const int32_t slot = mng.Add(id, f);
        if (slot >= 0)
            f->Start(false, id, "u" + std::to_string(id), 2, u"127.0.0.1", 4000, 100, 0);
        else
            delete f;
        return slot;
    }

    FakeControl fake;
    std::set<int> freed;
    TPriMicMng mng;
};

TEST_F(PriMicTest, SlotsLieOnAGridOfFourColumns)
{
    struct Case {
        int slot, left, top;
    } cases[] = {{0, 200, 110}, {3, 200 + 3 * 185, 110}, {4, 200, 110 + 195}, {9, 200 + 185, 110 + 2 * 195}};
    for (const Case& c : cases) {
        EXPECT_EQ(mng.GetSlotLeft(c.slot), c.left) << c.slot;
        EXPECT_EQ(mng.GetSlotTop(c.slot), c.top) << c.slot;
    }
}

TEST_F(PriMicTest, FreedSlotIsTakenAgainAndRefusalsKeepNothing)
{
    EXPECT_EQ(AddStarted(11), 0);
    EXPECT_EQ(AddStarted(12), 1);
    // A second frame for a holder is refused even before the first one plays.
    TframeAVShow* idle = Frame(99);
    EXPECT_EQ(mng.Add(13, idle), 2);
    TframeAVShow* again = Frame(98);
    EXPECT_EQ(mng.Add(13, again), -1);
    delete again;
    EXPECT_EQ(mng.Slot(2), idle);

    mng.Remove(11);
    EXPECT_TRUE(freed.count(11));
    EXPECT_EQ(mng.Slot(0), nullptr);
    EXPECT_EQ(AddStarted(14), 0);

    for (int32_t id = 20; id < 27; ++id)
        EXPECT_EQ(AddStarted(id), id - 17);
    TframeAVShow* eleventh = Frame(97);
    EXPECT_EQ(mng.Add(30, eleventh), -1);
    delete eleventh;
    for (int32_t s = 0; s < kPriMicSlots; ++s)
        EXPECT_NE(mng.Slot(s), nullptr) << s;
    EXPECT_EQ(mng.Find(30), nullptr);
}

TEST_F(PriMicTest, RemoveRenameAndClearTouchOnlyTheirHolders)
{
    AddStarted(11);
    AddStarted(12);
    fake.calls.clear();

    mng.Remove(55); // nobody's frame
    mng.Rename(55, "nobody");
    EXPECT_TRUE(freed.empty());
    EXPECT_TRUE(fake.calls.empty());

    mng.Rename(12, "Bob");
    EXPECT_EQ(mng.Find(12)->NickName(), "Bob");
    EXPECT_EQ(mng.Find(12)->lbName->GetCaption(), "Bob");
    EXPECT_EQ(mng.Find(11)->NickName(), "u11");

    mng.Remove(12);
    EXPECT_EQ(freed, (std::set<int>{12}));
    ASSERT_FALSE(fake.calls.empty());
    EXPECT_EQ(fake.calls.front(), "Stop"); // the stream stops before the frame goes
    mng.Remove(12); // once only
    EXPECT_EQ(freed, (std::set<int>{12}));

    mng.Clear();
    EXPECT_EQ(freed, (std::set<int>{11, 12}));
    EXPECT_EQ(mng.Slot(0), nullptr);
}

} // namespace
