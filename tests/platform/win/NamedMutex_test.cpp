#include "platform/win/NamedMutex.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {

// A name of this test run; its lock file goes when the test ends.
struct TestName {
    std::string name;
    explicit TestName(const char* tag) : name(std::string("Quenlo test ") + tag + " " + std::to_string(::getpid())) {}
    ~TestName()
    {
        ::unlink(NamedMutex::LockFilePath(name).c_str());
        ::unlink(NamedMutex::LockFilePath(name + "x").c_str());
    }
};

// Runs Create in a child process and returns its result.
MutexResult CreateInChild(const std::string& name)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        NamedMutex m;
        ::_exit(static_cast<int>(m.Create(name)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<MutexResult>(WEXITSTATUS(status)) : MutexResult::Failed;
}

} // namespace

TEST(NamedMutex, OwnedAtCreationAndReleasedOnClose)
{
    TestName t("in-process");
    const std::string& name = t.name;
    NamedMutex a, b;
    ASSERT_EQ(a.Create(name), MutexResult::Created);
    EXPECT_TRUE(a.IsOwned());
    EXPECT_EQ(b.Create(name), MutexResult::AlreadyExists);
    EXPECT_FALSE(b.IsOwned());
    NamedMutex other;
    EXPECT_EQ(other.Create(name + "x"), MutexResult::Created); // another name is another mutex

    NamedMutex moved = std::move(a);
    EXPECT_EQ(b.Create(name), MutexResult::AlreadyExists);
    moved.Close();
    EXPECT_EQ(b.Create(name), MutexResult::Created);
}

TEST(NamedMutex, ExcludesOtherProcesses)
{
    TestName t("cross-process");
    const std::string& name = t.name;
    EXPECT_EQ(CreateInChild(name), MutexResult::Created); // the child's exit releases it
    NamedMutex m;
    ASSERT_EQ(m.Create(name), MutexResult::Created);
    EXPECT_EQ(CreateInChild(name), MutexResult::AlreadyExists);
    m.Close();
    EXPECT_EQ(CreateInChild(name), MutexResult::Created);
}

TEST(NamedMutex, LockFileIsPerNameAndUser)
{
    std::string a = NamedMutex::LockFilePath("ZaruZode");
    EXPECT_EQ(a, NamedMutex::LockFilePath("ZaruZode"));
    EXPECT_NE(a, NamedMutex::LockFilePath("zaruzode"));
    EXPECT_EQ(a.front(), '/');
    EXPECT_EQ(a.find("ZaruZode"), std::string::npos); // hashed: any name makes a safe file name
}

TEST(NamedMutex, WithoutARuntimeFolderTheLockStaysInAFolderOfTheUsersOwn)
{
    // No runtime folder set, and one set to a folder anybody may write to:
    // the lock goes to a folder only this user can enter, never to the shared
    // temporary folder itself. The home is one of the test's own, inside the
    // temporary folder as on machines whose HOME lies there.
    struct SavedEnv {
        const char* name;
        std::string value;
        bool set;
        explicit SavedEnv(const char* n) : name(n), set(std::getenv(n) != nullptr)
        {
            if (set) value = std::getenv(n);
        }
        ~SavedEnv()
        {
            if (set) ::setenv(name, value.c_str(), 1);
            else ::unsetenv(name);
        }
    } run_env("XDG_RUNTIME_DIR"), home_env("HOME"), cache_env("XDG_CACHE_HOME");
    testutil::TempDir home;
    ASSERT_FALSE(home.Path().empty());
    ::setenv("HOME", home.Path().c_str(), 1);
    ::unsetenv("XDG_CACHE_HOME");
    const std::string shared = std::filesystem::temp_directory_path().string();
    for (const char* run : {static_cast<const char*>(nullptr), "/tmp"}) {
        if (run) ::setenv("XDG_RUNTIME_DIR", run, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        const std::string path = NamedMutex::LockFilePath("ZaruZode");
        ASSERT_FALSE(path.empty());
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_NE(folder, "/tmp");
        EXPECT_NE(folder, shared);
        struct stat st{};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u) << folder;
        NamedMutex m;
        EXPECT_EQ(m.Create("ZaruZode-fallback"), MutexResult::Created);
    }
}
