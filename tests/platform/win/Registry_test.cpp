/*
 * Checks a registry kept as an ini text file, looking at the returned values and at the exact
 * bytes on disk. The fixture points the store's static file override into a temporary directory
 * before a test and clears it afterwards, so no test sees another's keys. One test forks so that
 * two processes write the same key at once. The last test runs without the fixture, because it
 * checks the default path that the override would hide.
 */
#include "platform/win/Registry.h"

#include "platform/win/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {
struct Registry : ::testing::Test {
    testutil::TempDir dir;
    void SetUp() override { RegistryStore::SetFileForTests(dir / "reg/registry.ini"); }
    void TearDown() override { RegistryStore::SetFileForTests(""); }
};
} // namespace

TEST_F(Registry, ValuesPersistInTheIniFile)
{
    EXPECT_FALSE(RegistryStore::KeyExists("\\Software\\ZaruZode"));
    EXPECT_FALSE(RegistryStore::ReadString("Software\\ZaruZode", "User").has_value());
    ASSERT_TRUE(RegistryStore::WriteString("\\Software\\ZaruZode", "User", "宋体"));
    // A different case and no leading backslash must still reach the same section; the file keeps
    // the spelling of the first write.
    ASSERT_TRUE(RegistryStore::WriteInteger("software\\zaruzode", "Port", -3));
    EXPECT_TRUE(RegistryStore::KeyExists("SOFTWARE\\ZaruZode"));
    EXPECT_TRUE(RegistryStore::ValueExists("Software\\ZaruZode", "port"));
    EXPECT_EQ(RegistryStore::ReadString("Software\\ZaruZode", "USER"), "宋体");
    EXPECT_EQ(RegistryStore::ReadInteger("Software\\ZaruZode", "Port"), -3);
    // Text that is no number gives an empty result, so a caller can tell it from a stored 0.
    EXPECT_FALSE(RegistryStore::ReadInteger("Software\\ZaruZode", "User").has_value());
    EXPECT_EQ(ReadFileBytes(dir / "reg/registry.ini"),
              "[Software\\ZaruZode]\r\nUser=宋体\r\nPort=-3\r\n");

    ASSERT_TRUE(RegistryStore::CreateKey("\\Software\\Empty\\"));
    EXPECT_TRUE(RegistryStore::KeyExists("Software\\empty"));
    EXPECT_FALSE(RegistryStore::ValueExists("Software\\Empty", ""));
}

TEST_F(Registry, ParentKeysExistThroughTheirSubKeys)
{
    // Only the deepest key is written, so its parents exist merely as leading components of a
    // section name.
    ASSERT_TRUE(RegistryStore::WriteInteger("Software\\ZaruZode\\Room", "Id", 1));
    // 乗 is 81 5C: its trail byte is no separator.
    ASSERT_TRUE(RegistryStore::WriteInteger("Software\\\x81\x5CX", "Id", 2));
    struct Case {
        const char* key;
        bool exists;
    } cases[] = {
        {"Software", true},
        {"\\software\\zarUZode\\", true},
        {"Software\\ZaruZode\\Room", true},
        {"Software\\Zaru", false},
        {"Software\\ZaruZode\\Room\\Sub", false},
        {"Software\\\x81", false},
        {"Software\\\x81\x5CX", true},
        {"", false},
    };
    // "Software\Zaru" guards against plain prefix matching, and the lone 81 byte against splitting
    // a double-byte character at its 5C.
    for (const Case& c : cases)
        EXPECT_EQ(RegistryStore::KeyExists(c.key), c.exists) << c.key;
}

TEST_F(Registry, ValuesCannotBreakTheFileApart)
{
    // Written as is, this value would open a section [Other] of its own. The refused writes must
    // leave nothing behind, not even the key K.
    EXPECT_FALSE(RegistryStore::WriteString("K", "Name", "a\r\n[Other]\r\nx=1"));
    EXPECT_FALSE(RegistryStore::WriteString("K", "a=b", "v"));
    EXPECT_FALSE(RegistryStore::WriteString("K", ";c", "v"));
    EXPECT_FALSE(RegistryStore::WriteString("\\", "n", "v"));
    EXPECT_FALSE(RegistryStore::KeyExists("Other"));
    EXPECT_FALSE(RegistryStore::KeyExists("K"));
}

TEST_F(Registry, TwoProcessesChangingAtOnceLoseNothing)
{
    // Every write uses a new value name, so an update lost between one process's read and its
    // rewrite shows up as a missing name.
    auto writeMany = [](const char* prefix) {
        for (int i = 0; i < 40; ++i)
            if (!RegistryStore::WriteInteger("Software\\ZaruZode", prefix + std::to_string(i), i))
                return false;
        return true;
    };
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test runner.
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(writeMany("Child") ? 0 : 1);
    EXPECT_TRUE(writeMany("Parent"));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(RegistryStore::ReadInteger("Software\\ZaruZode", "Child" + std::to_string(i)), i);
        EXPECT_EQ(RegistryStore::ReadInteger("Software\\ZaruZode", "Parent" + std::to_string(i)), i);
    }
}

TEST(RegistryFile, FollowsXdgConfigHome)
{
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    EXPECT_EQ(RegistryStore::FilePath(), "/some/where/ZaruZode/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(RegistryStore::FilePath(), std::string(std::getenv("HOME")) + "/.config/ZaruZode/registry.ini");
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
