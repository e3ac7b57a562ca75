// A room of 10,000 members, each on its own connection, against the service
// in its own process: its memory stays flat per member and a line still
// reaches every one of them.
#include <gtest/gtest.h>

#include "support/CrowdClients.h"
#include "support/TestClient.h"

namespace crowd = servertest::crowd;

TEST(CrowdedRoom, TenThousandMembersKeepMemoryFlatAndAllHearALine)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's own bookkeeping would be measured: fewer members, and
    // the memory figure is not checked.
    constexpr int kMembers = 2000;
    constexpr bool kMeasure = false;
#else
    constexpr int kMembers = 10000;
    constexpr bool kMeasure = true;
#endif
    if (crowd::RaiseFileLimit(kMembers + 256) < kMembers + 256)
        GTEST_SKIP() << "the descriptor limit is below " << kMembers + 256;
    crowd::CrowdData data(kMembers);
    crowd::ServerProcess srv;
    ASSERT_TRUE(srv.Start(servertest::BinDir() + "quenlo-server", data.folder));
    const long base = srv.RssKb();
    crowd::Members members;
    ASSERT_TRUE(members.Enter(srv.Port("room"), kMembers));
    // Entries on different connections are served in any order: the line is
    // sent again until every member has it (each counts it once).
    members.Expect("hello-everyone");
    const int64_t end = crowd::NowMs() + 240000;
    while (members.WaitAll(500) < members.Size() && crowd::NowMs() < end)
        ASSERT_TRUE(members.Send(0, crowd::ChatFrame("hello-everyone")));
    ASSERT_EQ(members.WaitAll(0), members.Size()) << members.Closed() << " connections were closed by the service";
    if (!kMeasure)
        return;
    usleep(1500000); // the service returns what the entries used
    const double kbPerMember = static_cast<double>(srv.RssKb() - base) / kMembers;
    EXPECT_LE(kbPerMember, 4.0) << "KB of the service's memory per member";
}
