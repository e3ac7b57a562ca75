/*
 * Checks that a collection creates its items from a given item class, owns and frees them, and
 * reports changes through Update. One helper item counts its own destruction and one helper
 * collection records each Update call, so the tests can see both from outside. Nested BeginUpdate
 * and EndUpdate calls hold reports back until the outermost end.
 */
#include "platform/components/Collection.h"

#include "platform/components/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records its own end so a test sees which items the collection freed.
class TTrackedItem : public TCollectionItem {
public:
    explicit TTrackedItem(TCollection* c) : TCollectionItem(c) {}
    ~TTrackedItem() override
    {
        // The counter is optional: items from tests that do not count deaths leave it null.
        if (freed)
            ++*freed;
    }
    int* freed = nullptr;
};

class TCountingCollection : public TCollection {
public:
    TCountingCollection() : TCollection(ItemClassOf<TTrackedItem>()) {}
    std::vector<TCollectionItem*> updates;

protected:
    // Stores the pointer only and never follows it, since the item may be freed later.
    void Update(TCollectionItem* Item) override { updates.push_back(Item); }
};

} // namespace

TEST(TCollection, AddMakesItemsOfTheItemClassThatKnowTheirCollectionAndIndex)
{
    TCountingCollection c;
    auto* a = c.Add();
    auto* b = c.Add();
    ASSERT_NE(dynamic_cast<TTrackedItem*>(a), nullptr);
    EXPECT_EQ(a->GetCollection(), &c);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Items(0), a);
    EXPECT_EQ(c.Items(1), b);
    EXPECT_EQ(a->Index(), 0);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(c.IndexOf(nullptr), -1);
}

TEST(TCollection, BadIndexesRaiseTheListError)
{
    TCountingCollection c;
    c.Add();
    // With one item only index 0 is valid, so 1 tests the first step past the end.
    for (int bad : {-1, 1, 100}) {
        try {
            c.Items(bad);
            FAIL() << "no error for " << bad;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message, "List index out of bounds (" + std::to_string(bad) + ")");
        }
    }
}

TEST(TCollection, ClearAndDestructionFreeEveryItemOnce)
{
    int freed = 0;
    {
        TCountingCollection c;
        for (int i = 0; i < 3; ++i)
            static_cast<TTrackedItem*>(c.Add())->freed = &freed;
        c.Clear();
        EXPECT_EQ(freed, 3);
        EXPECT_EQ(c.Count(), 0);
        c.Clear(); // an empty collection stays quiet
        for (int i = 0; i < 2; ++i)
            static_cast<TTrackedItem*>(c.Add())->freed = &freed;
    }
    // Three items freed by Clear and two by the destructor; a double free would raise the count.
    EXPECT_EQ(freed, 5);
}

TEST(TCollection, UpdatesInsideBeginEndUpdateArriveOnceAtTheOutermostEnd)
{
    TCountingCollection c;
    auto* first = c.Add();
    // Outside a batch, a change to one item reports that item.
    ASSERT_EQ(c.updates, std::vector<TCollectionItem*>{first});

    c.updates.clear();
    c.BeginUpdate();
    c.BeginUpdate();
    c.Add();
    c.Clear();
    c.EndUpdate();
    EXPECT_TRUE(c.updates.empty());
    EXPECT_EQ(c.UpdateCount(), 1);
    c.EndUpdate();
    // The add and the clear merge into one call with null, which stands for no particular item.
    EXPECT_EQ(c.updates, std::vector<TCollectionItem*>{nullptr});

    // A batch without changes reports nothing; a stray EndUpdate is ignored.
    c.updates.clear();
    c.BeginUpdate();
    c.EndUpdate();
    c.EndUpdate();
    EXPECT_TRUE(c.updates.empty());
    EXPECT_EQ(c.UpdateCount(), 0);
}
