#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "support/TestClient.h"
#include "server/ServerData.h"
#include "platform/win/Encoding.h"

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

// The service sells by the program's own catalogue files, read by the
// client's rules: gifts by category with the horn price on the root, seals
// by section with their key type * 1000 + id; a seal the client would skip
// is not sold, nor is anything priced below nothing. A damaged gift.xml stops the start with its name; a missing
// one sells nothing.
TEST(ServerData, TheShopIsTheProgramsCatalogue)
{
    const servertest::FixtureData dir;
    const std::string f = dir.Folder();
    std::filesystem::create_directories(f + "Seal");
    // gift.xml is UTF-8, seal.ini CP936 (the text of this file once compiled).
    std::ofstream(f + "GiftItem/gift.xml") << win::Utf8Bytes(
        u8R"(<?xml version="1.0" encoding="UTF-8"?><gifts horn="5000"><c id="1"><g id="101" name="玫瑰" type="1" value="10"/></c>)"
        u8R"(<c id="4"><g id="503" name="支票" type="5" value="10000"/><g id="x" name="bad" value="many"/>)"
        u8R"(<g id="504" name="minted" type="5" value="-10"/></c></gifts>)");
    std::ofstream(f + "Seal/seal.ini") << "[Count]\nCount=5\n[1]\nID=101\nType=1\nName=笑脸\nValue=500\n"
                                          "[2]\nID=1000\nType=1\n[3]\nID=7\nType=6\n[4]\nID=7\nType=2\n"
                                          "[5]\nID=8\nValue=-1\n";
    server::ServerData d;
    std::string err;
    ASSERT_TRUE(server::LoadShopCatalogue(f, d, &err)) << err;
    EXPECT_EQ(d.HornPrice, 5000);
    ASSERT_EQ(d.Gifts.size(), 3u);
    EXPECT_EQ(d.Gifts[0].Name, "玫瑰");
    EXPECT_EQ(d.Gifts[1].GiftID, 503);
    EXPECT_EQ(d.Gifts[1].Type, 5);
    EXPECT_EQ(d.Gifts[1].Price, 10000);
    EXPECT_EQ(d.Gifts[1].Category, 4);
    EXPECT_EQ(d.Gifts[2].GiftID, 0) << "an id that is no number is 0, as the client reads it";
    EXPECT_EQ(d.Gifts[2].Price, 0);
    ASSERT_EQ(d.Seals.size(), 2u);
    EXPECT_EQ(d.Seals[0].Key, 1101);
    EXPECT_EQ(d.Seals[0].Name, "笑脸");
    EXPECT_EQ(d.Seals[0].Price, 500);
    EXPECT_EQ(d.Seals[1].Key, 2007);
    EXPECT_EQ(d.Seals[1].Price, 500) << "Value defaults as in the client";

    std::ofstream(f + "GiftItem/gift.xml") << "<gifts><c id=\"1\"><g id=\"101\"";
    EXPECT_FALSE(server::LoadShopCatalogue(f, d, &err));
    EXPECT_NE(err.find("gift.xml"), std::string::npos);
    EXPECT_TRUE(d.Gifts.empty());
    std::filesystem::remove_all(f + "GiftItem");
    std::filesystem::remove_all(f + "Seal");
    EXPECT_TRUE(server::LoadShopCatalogue(f, d, &err));
    EXPECT_TRUE(d.Gifts.empty() && d.Seals.empty() && d.HornPrice == 0);
}
