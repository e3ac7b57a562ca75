// Money kept beyond the service: saved as a whole, read back over the
// accounts of accounts.ini; a missing or damaged file changes nothing.

#include <gtest/gtest.h>

#include "server/AccountState.h"
#include "server/AccountStore.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class AccountStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("quenlo-state-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        path = (folder / "accounts.state").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::vector<server::Account> Base()
    {
        server::Account a, b;
        a.UserID = 1;
        a.Gold = 100;
        a.Points = 10;
        b.UserID = 2;
        b.Gold = 200;
        b.Points = 20;
        return {a, b};
    }
    std::filesystem::path folder;
    std::string path;
};

TEST_F(AccountStateTest, SavedMoneyComesBackOverTheListedAccounts)
{
    server::AccountStore store(Base());
    store.FindByID(1)->Gold = 70;
    store.FindByID(2)->Points = 35;
    std::string password;
    store.AddVisitor(&password)->Gold = 999; // visitors are not kept
    ASSERT_TRUE(server::SaveAccountState(store, path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<server::Account> again = Base();
    server::ApplyAccountState(again, path);
    EXPECT_EQ(again[0].Gold, 70);
    EXPECT_EQ(again[0].Points, 10);
    EXPECT_EQ(again[1].Gold, 200);
    EXPECT_EQ(again[1].Points, 35);
}

// A changed profile (nickname, avatar, password) survives a restart; values
// that could not have been saved by the service are ignored.
TEST_F(AccountStateTest, AChangedProfileComesBackAndBadValuesAreIgnored)
{
    server::AccountStore store(Base());
    server::Account& a = *store.FindByID(1);
    a.NickName = "\xD0\xC2\xC3\xFB"; // two GBK characters
    a.FaceIndex = 12;
    a.PasswordMD5 = server::Md5Hex("new");
    ASSERT_TRUE(server::SaveAccountState(store, path));
    std::vector<server::Account> again = Base();
    server::ApplyAccountState(again, path);
    EXPECT_EQ(again[0].NickName, "\xD0\xC2\xC3\xFB");
    EXPECT_EQ(again[0].FaceIndex, 12);
    EXPECT_EQ(again[0].PasswordMD5, server::Md5Hex("new"));

    std::ofstream(path, std::ios::binary) << "[1]\nNickName=" << std::string(40, 'x')
                                          << "\nFaceIndex=99\nPasswordMD5=nothex\n";
    std::vector<server::Account> kept = Base();
    kept[0].NickName = "own";
    server::ApplyAccountState(kept, path);
    EXPECT_EQ(kept[0].NickName, "own");
    EXPECT_EQ(kept[0].FaceIndex, 0);
    EXPECT_TRUE(kept[0].PasswordMD5.empty());
}

TEST_F(AccountStateTest, MissingOrDamagedFilesChangeNothing)
{
    for (const std::string& text : {std::string(), std::string("\x01\x02[1\nGold=-5\n[2]\nGold=abc\n")}) {
        if (!text.empty()) std::ofstream(path, std::ios::binary) << text;
        std::vector<server::Account> accounts = Base();
        server::ApplyAccountState(accounts, path);
        EXPECT_EQ(accounts[0].Gold, 100);
        EXPECT_EQ(accounts[1].Gold, 200);
    }
}

} // namespace
