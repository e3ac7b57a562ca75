#include "platform/win/NamedMutex.h"

#include <gtest/gtest.h>

#include <string>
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
