// The viewers of the own private mic: arrival order, one record per member,
// removal of listed and unlisted ids, and out-of-range positions.
#include "Client/ClientUI/av/PersonMicManage.h"

#include <gtest/gtest.h>

namespace {

std::vector<int32_t> Ids(const TPersonMicManage& m)
{
    std::vector<int32_t> out;
    for (int i = 0; i < m.Count(); ++i)
        out.push_back(m.GetItem(i)->UserID);
    return out;
}

TEST(PersonMicManage, KeepsArrivalOrderAndTheFirstRecordOfAMember)
{
    TPersonMicManage m;
    m.Add({30, "c", 1, 2});
    m.Add({10, "a", 3, 4});
    m.Add({30, "c2", 9, 9});
    m.Add({20, "b", 0, 0});
    EXPECT_EQ(Ids(m), (std::vector<int32_t>{30, 10, 20}));
    EXPECT_EQ(m.GetItem(0)->NickName, "c");
    EXPECT_EQ(m.GetItem(0)->Data2, 2);

    m.Remove(99); // not listed
    m.Remove(10);
    EXPECT_EQ(Ids(m), (std::vector<int32_t>{30, 20}));
    m.Add({10, "a", 0, 0}); // back at the end
    EXPECT_EQ(Ids(m), (std::vector<int32_t>{30, 20, 10}));
    EXPECT_EQ(m.GetItem(-1), nullptr);
    EXPECT_EQ(m.GetItem(3), nullptr);
}

} // namespace
