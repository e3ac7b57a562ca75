#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "support/TestClient.h"
#include "server/ServerData.h"

using servertest::SourceDir;

TEST(ServerData, ShippedDemoDataIsConsistent)
{
    std::string err;
    const server::ServerData d = server::LoadServerData(SourceDir() + "data/server/", &err);
    ASSERT_EQ(err, "");
    ASSERT_FALSE(d.Accounts.empty());
    ASSERT_FALSE(d.Rooms.empty());
    EXPECT_NE(d.RequiredVersion, 0u);
    std::set<int32_t> ids;
    for (const auto& a : d.Accounts) {
        EXPECT_TRUE(ids.insert(a.UserID).second) << a.UserID;
        EXPECT_FALSE(a.NickName.empty());
    }
    std::set<int32_t> areas;
    for (const auto& a : d.Areas)
        areas.insert(a.ItemID);
    for (const auto& r : d.Rooms) {
        EXPECT_LT(r.RoomID, 35536); // the room port is room + 30000 in 16 bits
        EXPECT_TRUE(areas.count(r.Area)) << r.RoomID;
        EXPECT_TRUE(ids.count(r.MasterID)) << r.RoomID;
    }
    for (const auto& b : d.Bots) {
        EXPECT_TRUE(ids.count(b.UserID)) << b.UserID;
        EXPECT_FALSE(b.Script.empty());
    }
    // The demo account of the README logs in with its documented password.
    bool demo = false;
    for (const auto& a : d.Accounts)
        demo |= a.UserID == 10001 && a.Name == "demo" && a.PasswordMD5 == server::Md5Hex("demo123");
    EXPECT_TRUE(demo);
}

TEST(ServerData, LoginSlNamesThePorts)
{
    auto shipped = server::ReadLoginSl(SourceDir() + "data/loginsl.dat");
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->Login, 7400);
    EXPECT_EQ(shipped->Http, 7480);

    struct Case {
        const char* text;
        uint16_t login, http;
    } cases[] = {
        {"[server]\nServerPort=7500\n[Other]\nWebURL=http://127.0.0.1:8080/x/\n", 7500, 8080},
        {"[SERVER]\nserverport=7501\n[other]\nweburl=http://localhost/\n", 7501, 80},
        {"[server]\nServerPort=99999\n", 7400, 0},
        {"ServerPort=1\n[Other]\nWebURL=http://h:0/\n", 7400, 0},
    };
    const servertest::FixtureData dir;
    for (const Case& c : cases) {
        std::ofstream(dir.Folder() + "loginsl.dat") << c.text;
        auto p = server::ReadLoginSl(dir.Folder() + "loginsl.dat");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Login, c.login) << c.text;
        EXPECT_EQ(p->Http, c.http) << c.text;
    }
    EXPECT_FALSE(server::ReadLoginSl(dir.Folder() + "missing.dat"));
}

TEST(ServerData, Md5IsLowerCaseHex)
{
    EXPECT_EQ(server::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(server::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}
