/*
 * Drives TClientSocketHelper through creating, re-creating, failing and closing, mostly against
 * fake libraries and once against the real one. The fixture points the fake at a log through the
 * environment before a helper exists. Each case then compares the whole text of that log, so the
 * order of loads, creates, releases and unloads is checked as well as their number.
 * GetModuleHandle gives a second view, independent of the log, of whether a library is still
 * loaded.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Client/ClientUI/core/ClientSocketHelper.h"
#include "platform/win/DynLib.h"

namespace {

// The fake library notes its loads and sockets in a file of this test.
class SocketBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One log per process: ctest runs the cases of this fixture side by side.
        log = ::testing::TempDir() + "fake_linkhost_" + std::to_string(getpid()) + ".log";
        // TearDown leaves the log behind and process ids are reused, so an old file of the same
        // name could otherwise add its lines to this case.
        std::remove(log.c_str());
        setenv("FAKE_LINKHOST_LOG", log.c_str(), 1);
        unsetenv("FAKE_LINKHOST_NIL");
    }
    void TearDown() override
    {
        unsetenv("FAKE_LINKHOST_LOG");
        unsetenv("FAKE_LINKHOST_NIL");
    }
    std::string Events() const
    {
        // If nothing has been noted there is no file; the stream then yields nothing and the
        // result is "".
        std::ifstream f(log);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::string Fake() { return std::string(QUENLO_TEST_FAKES_DIR) + "liblinkhost_fake.so"; }
    static std::string NoFactory() { return std::string(QUENLO_TEST_FAKES_DIR) + "liblinkhost_nofactory.so"; }
    std::string log;
};

TEST_F(SocketBridge, ReCreatingReleasesAndUnloadsTheFirstBeforeLoadingAgain)
{
    TClientSocketHelper helper(Fake());
    // Taken before any instance exists: the slot belongs to the helper, and callers may keep its
    // address across CreateInstance and CloseInstance.
    sdk::IClientSocket** slot = helper.GetClientSocket();
    EXPECT_EQ(*slot, nullptr);
    ASSERT_TRUE(helper.CreateInstance());
    sdk::IClientSocket* first = *slot;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(helper.CreateInstance());
    EXPECT_EQ(helper.GetClientSocket(), slot) << "the address stays; the instance behind it changes";
    EXPECT_NE(*slot, nullptr);
    EXPECT_EQ(Events(), "load\ncreate\nrelease\nunload\nload\ncreate\n");
    EXPECT_TRUE(helper.CloseInstance());
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(win::GetModuleHandle(Fake()), nullptr);
    EXPECT_EQ(Events(), "load\ncreate\nrelease\nunload\nload\ncreate\nrelease\nunload\n");
}

TEST_F(SocketBridge, FailuresLeaveNoSocket)
{
    {
        TClientSocketHelper fresh(Fake());
        EXPECT_TRUE(fresh.CloseInstance()) << "closing a bridge that holds nothing";
        // Empty means that neither constructing nor closing the helper loaded the library.
        EXPECT_EQ(Events(), "");
    }
    {
        TClientSocketHelper missing(std::string(QUENLO_TEST_FAKES_DIR) + "libnothing_here.so");
        EXPECT_FALSE(missing.CreateInstance());
        EXPECT_EQ(*missing.GetClientSocket(), nullptr);
    }
    {
        // Without the export the library stays loaded until CloseInstance.
        TClientSocketHelper noExport(NoFactory());
        EXPECT_FALSE(noExport.CreateInstance());
        EXPECT_EQ(*noExport.GetClientSocket(), nullptr);
        EXPECT_NE(win::GetModuleHandle(NoFactory()), nullptr);
        noExport.CloseInstance();
        EXPECT_EQ(win::GetModuleHandle(NoFactory()), nullptr);
    }
    {
        // A nil socket is a failure of the socket bridge.
        setenv("FAKE_LINKHOST_NIL", "1", 1);
        TClientSocketHelper nil(Fake());
        EXPECT_FALSE(nil.CreateInstance());
        EXPECT_EQ(*nil.GetClientSocket(), nullptr);
    }
    // One pair comes from the library without the export, one from the nil socket; neither shows
    // "create" or "release". The blocks have ended by now, so unloading done by a destructor
    // counts too.
    EXPECT_EQ(Events(), "load\nunload\nload\nunload\n");
}

TEST_F(SocketBridge, TheDestructorClosesTheInstance)
{
    {
        TClientSocketHelper helper(Fake());
        ASSERT_TRUE(helper.CreateInstance());
    }
    EXPECT_EQ(Events(), "load\ncreate\nrelease\nunload\n");
}

TEST(SocketBridgeReal, TheRealLibraryGivesASocketOnceItKnowsTheUiThread)
{
    TClientSocketHelper helper(std::string(std::getenv("QUENLO_BIN_DIR")) + "/libLinkHost.so");
    ASSERT_TRUE(helper.CreateInstance());
    sdk::IClientSocket* s = *helper.GetClientSocket();
    ASSERT_NE(s, nullptr);
    sdk::IInterface* same = nullptr;
    ASSERT_EQ(s->QueryInterface(sdk::IID_IClientSocket, reinterpret_cast<void**>(&same)), sdk::S_OK);
    EXPECT_EQ(same, s);
    // QueryInterface added a reference; giving it back leaves the helper's own as the last one
    // when CloseInstance runs.
    same->Release();
    EXPECT_TRUE(helper.CloseInstance());
}

} // namespace
