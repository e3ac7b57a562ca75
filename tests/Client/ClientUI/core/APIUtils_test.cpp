#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/Debug.h"

#include "platform/win/Files.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"

#include <sys/stat.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (fs::temp_directory_path() / "apiutils-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::tm Date(int year, int month, int day, int h, int m, int s)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

TEST(APIUtils, CodeNames)
{
    const struct {
        std::string (*fn)(int);
        int code;
        const char* name;
    } cases[] = {
        {GetRoleName, 1, "注册用户"},   {GetRoleName, 25, "代理"},      {GetRoleName, 29, "临时管理员"},
        {GetRoleName, 30, "房间管理员"}, {GetRoleName, 49, "副室主"},    {GetRoleName, 50, "室主"},
        {GetRoleName, 60, "区长"},       {GetRoleName, 70, "客服"},      {GetRoleName, 100, "城主"},
        {GetRoleName, 200, "城后"},      {GetRoleName, 235, "站长"},     {GetRoleName, 255, "站长"},
        {GetRoleName, 0, ""},            {GetRoleName, 2, ""},           {GetRoleName, 234, ""},
        // A 16-bit -1 must not read as 255, the staff role.
        {GetRoleName, -1, ""},           {GetRoleName, 255 + 256, ""},
        {GetLevelName, 100, "注册用户"}, {GetLevelName, 1010, "蓝色VIP"}, {GetLevelName, 1020, "  红冠 "},
        {GetLevelName, 1030, "大亨"},    {GetLevelName, 1040, "超级大亨"}, {GetLevelName, 1050, "财主"},
        {GetLevelName, 1060, "超管"},    {GetLevelName, 2010, "  金冠  "}, {GetLevelName, 2011, "二星主持"},
        {GetLevelName, 2012, "三星主持"}, {GetLevelName, 2013, "四星主持"}, {GetLevelName, 2014, "五星主持"},
        {GetLevelName, 2015, " 至尊 "},  {GetLevelName, 2025, "超级富豪"}, {GetLevelName, 2500, "代理"},
        {GetLevelName, 0, ""},           {GetLevelName, 2016, ""},
        {GetStarName, 2016, "鲜花之星"}, {GetStarName, 2017, "香水之星"}, {GetStarName, 2018, "香吻之星"},
        {GetStarName, 2019, "猪头之星"}, {GetStarName, 2020, "啤酒之星"}, {GetStarName, 2021, "钻戒之星"},
        {GetStarName, 2022, "跑车之星"}, {GetStarName, 2023, "飞机之星"}, {GetStarName, 2015, ""},
        {GetStarName, 2024, ""},
        {GetMicKindName, mkOff, "不在麦"}, {GetMicKindName, mkPublic, "公麦"},
        {GetMicKindName, mkPrivateAll, "私麦(所有人可连接麦)"},
        {GetMicKindName, mkPrivateVIP, "私麦(仅VIP可连接麦)"},
        {GetMicKindName, mkPrivateConsent, "私麦(需确认可连接麦)"},
        {GetMicKindName, -1, "不在麦"},   {GetMicKindName, 5, "不在麦"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.code), c.name) << c.code;
    // The blanks are bytes of the name: two before, one after.
    EXPECT_EQ(GetLevelName(1020).substr(0, 2), "  ");
    EXPECT_EQ(GetLevelName(1020).back(), ' ');
}

TEST(APIUtils, UserTitle)
{
    const struct {
        int role, level, star;
        const char* title;
    } cases[] = {
        {50, 1010, 2016, "室主(鲜花之星)"},
        {1, 0, 0, "注册用户"},
        {0, 0, 2023, "飞机之星"},
        {0, 0, 0, ""},
        {1, 1030, 0, "大亨"},          // the level name wins over the role name
        {30, 1030, 2017, "大亨(香水之星)"},
        {200, 0, 0, "城后"},           // owner titles stand in for a missing level too
        {49, 2010, 0, "副室主"},
        {30, 0, 0, "房间管理员"},
        {-1, 0, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetUserTitle(c.role, c.level, c.star), c.title) << c.role << " " << c.level << " " << c.star;
}

TEST(APIUtils, CutDBCSText)
{
    const std::string lead = "\xB7\xBF"; // 房: a double-byte character
    const struct {
        std::string text;
        int maxLen;
        std::string result;
    } cases[] = {
        {std::string(23, 'a'), 24, std::string(23, 'a')},
        {std::string(24, 'a'), 24, std::string(21, 'a') + "..."},
        {std::string(30, 'a'), 24, std::string(21, 'a') + "..."},
        // A character starting at byte 20 stays whole: 22 bytes kept.
        {std::string(20, 'a') + lead + "bbbb", 24, std::string(20, 'a') + lead + "..."},
        // One starting at byte 21 lies past the cut.
        {std::string(21, 'a') + lead + "bbbb", 24, std::string(21, 'a') + "..."},
        // Characters all the way: the cut falls after a whole one.
        {lead + lead + lead + lead, 8, lead + lead + lead + "..."},
        {lead + lead + lead + lead, 7, lead + lead + "..."},
        {"", 1, ""},
        {"abc", 3, "..."},
        {"abc", 0, "..."},
        {"abc", -5, "..."},
    };
    for (const auto& c : cases) EXPECT_EQ(CutDBCSText(c.text, c.maxLen), c.result) << c.text << " " << c.maxLen;
}

TEST(APIUtils, StripHtmlTags)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"<b>a</b>b<br>c", "abc"},
        {"a>b<c>d", "a>b<c>d"},       // the first ">" stands before the first "<"
        {"line one\r\nline two", "line one"},
        {"<p>x</p>\r\n<p>y</p>", "x"},
        {"a<b", "a<b"},
        {"a<b>c>d", "ac>d"},
        {"<a><b>>c", ">c"},
        {"", ""},
        {"plain\ntext", "plain\ntext"}, // only CR LF ends the first line
    };
    for (const auto& c : cases) EXPECT_EQ(StripHtmlTags(c.text), c.result) << c.text;
}

TEST(APIUtils, Addresses)
{
    EXPECT_EQ(IPToStr(htonl(0x7F000001)), "127.0.0.1");
    EXPECT_EQ(IPToStr(htonl(0xC0A80A01)), "192.168.10.1");
    EXPECT_EQ(IPToStr(0), "0.0.0.0");
    EXPECT_EQ(HostToIP("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(HostToIP("10.1.2.3"), htonl(0x0A010203));
    EXPECT_EQ(IPToStr(HostToIP("localhost")), "127.0.0.1");
    EXPECT_EQ(HostToIP(""), 0u);
    EXPECT_EQ(HostToIP(std::string("127.0.0.1\0evil", 14)), 0u);
    // Digits and dots are an address or nothing: the resolver would read
    // "1.2.3" as 1.2.0.3 and "2130706433" as 127.0.0.1.
    for (const char* notAnAddress : {"1.2.3", "2130706433", "999.1.1.1", "1.2.3.4.", "..."}) {
        EXPECT_TRUE(IsDottedAddress(notAnAddress));
        EXPECT_EQ(HostToIP(notAnAddress), 0u) << notAnAddress;
    }
    EXPECT_FALSE(IsDottedAddress("localhost"));
}

TEST(APIUtils, OpenURLGoesToTheShell)
{
    std::vector<std::string> opened;
    win::SetShellOpenRecorder([&](std::string_view target) {
        opened.emplace_back(target);
        return true;
    });
    OpenURL("http://127.0.0.1:8080/help.jsp?a=1&b=房间");
    win::SetShellOpenRecorder(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:8080/help.jsp?a=1&b=房间"}));
}

// The program folder and the user's data folder (XDG_DATA_HOME) both in a
// temporary folder, the latter as "data".
class APIUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        win::SetExeFolderForTests(folder_.Path() + "/");
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldData_ = old;
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        setenv("XDG_DATA_HOME", (folder_.Path() + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        win::SetExeFolderForTests("");
        setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        setenv("HOME", oldHome_.c_str(), 1);
    }
    TempFolder folder_;
    std::string oldData_, oldHome_;
};

TEST_F(APIUtilsFiles, WriteLogAppendsToTheDailyFile)
{
    const mode_t mask = ::umask(022); // the usual mask: others may read what it lets through
    WriteLog("第一行", Date(2026, 3, 7, 9, 5, 1));
    WriteLog("second", Date(2027, 3, 7, 23, 59, 59)); // no year in the name: same file
    WriteLog("christmas", Date(2026, 12, 25, 0, 0, 0));
    const fs::path log = fs::path(folder_.Path()) / "data" / "quenlo" / "Log";
    EXPECT_FALSE(fs::exists(fs::path(folder_.Path()) / "Log")) << "not in the program folder";
    EXPECT_EQ(ReadAll(log / "3-7.log"), std::string("[2026-03-07 09:05:01] 第一行\r\n"
                                                    "[2027-03-07 23:59:59] second\r\n"));
    EXPECT_EQ(ReadAll(log / "12-25.log"), "[2026-12-25 00:00:00] christmas\r\n");
    // What the program did is the user's alone: the folder and each day's file.
    for (const fs::path& p : {log, log / "3-7.log", log / "12-25.log"}) {
        struct stat st{};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        EXPECT_EQ(st.st_mode & 077, 0u) << p << " is open to others";
    }
    ::umask(mask);
}

TEST_F(APIUtilsFiles, WriteLogSwallowsFailures)
{
    // The user's folder cannot be made (a file stands in its way): nothing
    // is written and nothing is thrown.
    std::ofstream(fs::path(folder_.Path()) / "blocked") << "x";
    setenv("XDG_DATA_HOME", (folder_.Path() + "/blocked").c_str(), 1);
    EXPECT_NO_THROW(WriteLog("lost", Date(2026, 3, 7, 9, 5, 1)));
    EXPECT_EQ(ReadAll(fs::path(folder_.Path()) / "blocked"), "x");
    // An existing "log" folder in another letter case is used, not doubled.
    setenv("XDG_DATA_HOME", (folder_.Path() + "/data").c_str(), 1);
    fs::create_directories(fs::path(folder_.Path()) / "data" / "quenlo" / "log");
    WriteLog("x", Date(2026, 1, 2, 3, 4, 5));
    EXPECT_TRUE(fs::exists(fs::path(folder_.Path()) / "data" / "quenlo" / "log" / "1-2.log"));
}

// Each user's files: "$XDG_DATA_HOME/quenlo/", else "~/.local/share/quenlo/"
// (also for a relative XDG_DATA_HOME), made private; never the program folder.
TEST_F(APIUtilsFiles, UserDataFolderIsTheUsersOwnAndPrivate)
{
    const std::string root = folder_.Path();
    const struct {
        const char* data; // XDG_DATA_HOME, nullptr: unset
        std::string want;
    } cases[] = {
        {"/data", root + "/data/quenlo/"},
        {"/deeper/share/", root + "/deeper/share/quenlo/"},
        {nullptr, root + "/home/.local/share/quenlo/"},
        {"relative/share", root + "/home/.local/share/quenlo/"},
    };
    setenv("HOME", (root + "/home").c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data ? c.data : "unset");
        if (!c.data) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", (c.data[0] == '/' ? root + c.data : std::string(c.data)).c_str(), 1);
        EXPECT_EQ(UserDataFolder(), c.want);
        struct stat st{};
        ASSERT_EQ(::stat(c.want.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(UserConfigFile("alice"), root + "/home/.local/share/quenlo/Users\\alice\\Config.dat");
}

TEST_F(APIUtilsFiles, NetTypeIsCreatedWithZero)
{
    win::RegistryStore::SetFileForTests(folder_.Path() + "/registry.ini");
    EXPECT_EQ(ReadNetType(), 0);
    EXPECT_EQ(win::RegistryStore::ReadInteger("Software\\ZaruZode", "NetType"), 0);
    WriteNetType(1);
    EXPECT_EQ(ReadNetType(), 1);
    win::RegistryStore::SetFileForTests("");
}

TEST_F(APIUtilsFiles, DebugLogOnlyWhileTheSwitchFileExists)
{
    const fs::path before = fs::current_path();
    fs::current_path(folder_.Path());
    testing::internal::CaptureStderr();
    DebugLog("hidden");
    std::ofstream(fs::path(folder_.Path()) / "Debug.txt") << "";
    DebugLog("shown");
    fs::remove(fs::path(folder_.Path()) / "Debug.txt");
    DebugLog("hidden again");
    const std::string out = testing::internal::GetCapturedStderr();
    fs::current_path(before);
    EXPECT_EQ(out, "shown\n");
}

} // namespace
