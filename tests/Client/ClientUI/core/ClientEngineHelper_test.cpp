// The engine and download bridges: their load, create, close and unload
// order against a stand-in library that notes every step, their debug lines,
// missing pieces, and the real engine re-made inside its own disconnection
// callback as the room window does it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Client/ClientUI/core/ClientEngineHelper.h"
#include "Client/ClientUI/core/DownloadServiceHelper.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/NullViewSink.h"
#include "platform/win/Files.h"
#include "platform/win/Synchronize.h"
#include "server/DemoServer.h"
#include "server/ServerData.h"

// Sets the port on which the engine looks for the room server. The setting outlasts a test, so
// whoever changes it puts it back to 0.
extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace fs = std::filesystem;

namespace {

// A program folder of its own, the current folder too (for "Debug.txt").
class BridgeFolder : public ::testing::Test {
protected:
    // The bridges look for their library in the exe folder and for "Debug.txt" in the current one,
    // so both are pointed here. The nil switch is cleared in case the environment already had it.
    void SetUp() override
    {
        char tmpl[] = "/tmp/quenlo-bridge-test-XXXXXX";
        folder_ = std::string(mkdtemp(tmpl)) + "/";
        before_ = fs::current_path();
        fs::current_path(folder_);
        win::SetExeFolderForTests(folder_);
        setenv("QUENLO_FAKE_ENGINE_LOG", (folder_ + "calls.log").c_str(), 1);
        unsetenv("QUENLO_FAKE_ENGINE_NIL");
    }
    // Runs even when an ASSERT has ended the test early, so the environment, exe folder and
    // current folder do not leak into the next one. The current folder is left before it is
    // deleted.
    void TearDown() override
    {
        unsetenv("QUENLO_FAKE_ENGINE_LOG");
        unsetenv("QUENLO_FAKE_ENGINE_NIL");
        win::SetExeFolderForTests("");
        fs::current_path(before_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Copies one of the fake libraries under the name the bridges load. Overwriting lets a test
    // change libraries midway, once the earlier copy has been unloaded.
    void Install(const char* fake)
    {
        fs::copy_file(std::string(QUENLO_FAKE_ENGINE_DIR) + fake, folder_ + "libEngineHost.so",
                      fs::copy_options::overwrite_existing);
    }
    // Returns the noted steps and empties the log, so a check sees only what happened since the
    // last call. Calling it twice for one check would lose the steps.
    std::string Calls()
    {
        std::ifstream f(folder_ + "calls.log");
        std::stringstream s;
        s << f.rdbuf();
        std::string out = s.str();
        std::ofstream(folder_ + "calls.log", std::ios::trunc);
        return out;
    }
    void DebugSwitch(bool on)
    {
        // Only the presence of the file matters; it is left empty. Removing a file that is not
        // there is no error.
        if (on)
            std::ofstream(folder_ + "Debug.txt") << "";
        else
            fs::remove(folder_ + "Debug.txt");
    }

    std::string folder_;
    fs::path before_;
};

} // namespace

TEST_F(BridgeFolder, EngineCreatedAgainIsClosedReleasedAndUnloadedFirst)
{
    Install("libFakeEngineHost.so");
    TClientEngineHelper h;
    // The address is taken before an engine exists. It points at the bridge's own pointer, so one
    // fetch serves for every engine made later.
    sdk::IClientEngine** engine = h.GetClientEngine();
    ASSERT_TRUE(h.CreateInstance());
    ASSERT_TRUE(*engine);
    // The fake engine reports its running number as UserID, which links the object to its log
    // lines. The first number is read rather than assumed.
    const int first = (*engine)->GetMyInfo()->UserID;
    EXPECT_EQ(Calls(), "load\nengine " + std::to_string(first) + "\n");

    // Creating again closes first: CloseEngine, Release, then unload. The release must precede the
    // unload, since the object's code lives in the library.
    ASSERT_TRUE(h.CreateInstance());
    const std::string a = std::to_string(first);
    EXPECT_EQ(Calls(), "CloseEngine " + a + "\nRelease " + a + "\nunload\nload\nengine 1\n")
        << "the library state starts afresh after the unload";
    // The address handed out before sees the new engine.
    EXPECT_EQ(h.GetClientEngine(), engine);
    ASSERT_TRUE(*engine);

    EXPECT_TRUE(h.CloseInstance());
    EXPECT_EQ(*engine, nullptr);
    EXPECT_EQ(Calls(), "CloseEngine 1\nRelease 1\nunload\n");
    EXPECT_TRUE(h.CloseInstance()); // holds nothing: still fine
    EXPECT_EQ(Calls(), "");
}

TEST_F(BridgeFolder, ServiceCreatedAgainIsReleasedAndUnloadedFirst)
{
    Install("libFakeEngineHost.so");
    {
        TDownloadServiceHelper h;
        ASSERT_TRUE(h.CreateInstance());
        ASSERT_TRUE(*h.GetDownLoadService());
        ASSERT_TRUE(h.CreateInstance());
        // Unlike the engine, the service has no close step of its own before the release. The
        // number is 1 both times because unloading resets the library's counter.
        EXPECT_EQ(Calls(), "load\nservice 1\nRelease 1\nunload\nload\nservice 1\n");
    }
    // The destructor gives up the service and the library without an explicit close.
    EXPECT_EQ(Calls(), "Release 1\nunload\n");
}

TEST_F(BridgeFolder, MissingLibraryExportOrInstance)
{
    // No library: false, nothing held.
    {
        TClientEngineHelper e;
        TDownloadServiceHelper d;
        EXPECT_FALSE(e.CreateInstance());
        EXPECT_FALSE(d.CreateInstance());
        EXPECT_EQ(*e.GetClientEngine(), nullptr);
        EXPECT_EQ(*d.GetDownLoadService(), nullptr);
    }
    // No factory: false, and the library stays loaded until the close.
    Install("libFakeEngineHostNoFactory.so");
    {
        TClientEngineHelper e;
        // False does not mean nothing is held here: the library was loaded before the factory
        // turned out to be missing.
        EXPECT_FALSE(e.CreateInstance());
        EXPECT_EQ(Calls(), "load\n");
        e.CloseInstance();
        EXPECT_EQ(Calls(), "unload\n");
    }
    // A factory that gives nil: true all the same, and nothing to close.
    Install("libFakeEngineHost.so");
    setenv("QUENLO_FAKE_ENGINE_NIL", "1", 1);
    {
        TClientEngineHelper e;
        TDownloadServiceHelper d;
        EXPECT_TRUE(e.CreateInstance());
        EXPECT_TRUE(d.CreateInstance());
        EXPECT_EQ(*e.GetClientEngine(), nullptr);
        EXPECT_EQ(*d.GetDownLoadService(), nullptr);
    }
    // Two bridges, yet one load and one unload, because the system maps a library once per process
    // and drops it with the last handle. No Release appears, as there was no instance. The bridge
    // closed above also added nothing when it was destroyed.
    EXPECT_EQ(Calls(), "load\nunload\n");
}

TEST_F(BridgeFolder, DebugLinesOnlyWithTheSwitchFile)
{
    Install("libFakeEngineHost.so");
    // The lines are compared letter for letter, including "successed" and the spelling
    // "TDownLoadServiceHelper". "Destroy called" comes last, so the destructor closes before it
    // reports.
    const struct {
        bool on;
        std::string engineLines, serviceLines;
    } cases[] = {
        {false, "", ""},
        {true,
         "TClientEngineHelper.Create called\n"
         "TClientEngineHelper.CloseInstance() successed\n"
         "TClientEngineHelper.CloseInstance() successed\n"
         "TClientEngineHelper.CreateInstance successed\n"
         "TClientEngineHelper.CloseInstance() successed\n"
         "TClientEngineHelper.Destroy called\n",
         "TDownLoadServiceHelper.Create called\n"
         "TDownLoadServiceHelper.CloseInstance() successed\n"
         "TDownLoadServiceHelper.CloseInstance() successed\n"
         "TDownLoadServiceHelper.CreateInstance successed\n"
         "TDownLoadServiceHelper.CloseInstance() successed\n"
         "TDownLoadServiceHelper.Destroy called\n"},
    };
    for (const auto& c : cases) {
        // Set before the helpers are made, as even the constructor writes a line.
        DebugSwitch(c.on);
        // Created; closed while holding nothing; created (which closes
        // first); destroyed (which closes).
        testing::internal::CaptureStderr();
        {
            TClientEngineHelper h;
            h.CloseInstance();
            h.CreateInstance();
        }
        // Read after the inner block ends, so that the destructor's lines are in the captured
        // text.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.engineLines);
        testing::internal::CaptureStderr();
        {
            TDownloadServiceHelper h;
            h.CloseInstance();
            h.CreateInstance();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.serviceLines);
    }
    DebugSwitch(false);
}

// ---------------------------------------------------------------- the real library

namespace {

// Section names are the user numbers the clients sign in with. Passwords stand here in plain text,
// while Connect sends their MD5.
const char8_t* kAccounts = u8R"(
[10001]
Name=alice
Password=pw1
NickName=Alice
Level=1010
Gold=100

[10002]
Name=bob
Password=pw2
NickName=Bob
Level=100
Gold=50
)";

const char8_t* kRooms = u8R"(
[Service]
Version=1.0.0.0
[Room1001]
Name=Open
Master=10001
)";

// What the room window does with its engine, through the bridge.
class RoomDouble : public sdk::TNullViewSink {
public:
    // The engine must exist before a sink can be set, and the sink must be set before Connect, or
    // the first events would not reach the log.
    RoomDouble(int32_t user, std::string pw) : user_(user), pw_(std::move(pw))
    {
        bridge.CreateInstance();
        engine = bridge.GetClientEngine();
        (*engine)->SetViewSink(this);
    }
    // The server list is cleared first, so connecting a second time does not add the same entry
    // again. The engine is reached through the double pointer, so this works unchanged on one made
    // after a disconnection.
    void Connect()
    {
        (*engine)->ClearServers();
        (*engine)->AddServer(0x0100007F);
        (*engine)->EnterRoom(1001, user_, "", server::Md5Hex(pw_).c_str(), 31001, 0);
    }
    // Searches everything logged so far, so an old line can satisfy a new wait unless the log is
    // cleared.
    bool Has(const std::string& part) const { return log.find(part) != std::string::npos; }

    void OnChatMessage(const char* AHtml, uint8_t, int32_t) override { log += std::string("chat ") + AHtml + "\n"; }
    void OnEnterRoom(const char*, int32_t, int32_t, int32_t, int32_t, int16_t, int32_t) override
    {
        log += "entered\n";
        // Only a successful entry ends the reconnecting state; a failed one leaves it set and the
        // waiting test times out.
        reconnecting = false;
    }
    void OnEnterRoomFailed(const char*) override { log += "failed\n"; }
    void OnUserEnter(int32_t AUserID, const char*, int16_t, int16_t, int16_t, int16_t, int16_t, uint8_t, uint8_t,
                     uint8_t, int32_t) override
    {
        log += "user " + std::to_string(AUserID) + "\n";
    }
    // Only kind 1 makes a new engine. The old one is released while its own call is still on the
    // stack, which is the situation under test. The new engine knows no sink, so it is set again.
    // Nothing connects here; the test calls Connect once it sees the flag.
    void OnDisconnect(const char*, int32_t AKind) override
    {
        log += "disconnect " + std::to_string(AKind) + "\n";
        if (AKind != 1)
            return;
        // As the room window: the engine is made again inside the callback.
        bridge.CloseInstance();
        bridge.CreateInstance();
        engine = bridge.GetClientEngine();
        (*engine)->SetViewSink(this);
        reconnecting = true;
    }

    TClientEngineHelper bridge;
    sdk::IClientEngine** engine = nullptr;
    std::string log;
    bool reconnecting = false;

private:
    int32_t user_;
    std::string pw_;
};

// Engine events are carried out on this thread while it waits, so a plain sleep would never see
// them. Gives false if the condition is not met within five seconds.
bool Pump(const std::function<bool()>& done)
{
    return win::WaitWhileSynchronizing(done, std::chrono::milliseconds(5000));
}

} // namespace

TEST(EngineBridge, RealEngineRemadeInsideItsDisconnectionAndBackInTheRoom)
{
    win::SetUiThread();
    SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
    // Points the bridge at the built library instead of a fake one.
    win::SetExeFolderForTests(std::getenv("QUENLO_BIN_DIR"));
    char tmpl[] = "/tmp/quenlo-bridge-data-XXXXXX";
    const std::string data = std::string(mkdtemp(tmpl)) + "/";
    std::ofstream(data + "accounts.ini") << reinterpret_cast<const char*>(kAccounts);
    std::ofstream(data + "rooms.ini") << reinterpret_cast<const char*>(kRooms);
    server::DemoServerOptions o;
    o.DataFolder = data;
    // No minimum pause between chat lines, so the test can send as soon as both users are in.
    o.MinChatIntervalMs = 0;
    auto srv = std::make_unique<server::DemoServer>();
    ASSERT_TRUE(srv->Start(o));
    // The first start names no port. The one the server got is kept, because the engine is told it
    // once and the second server has to listen on the same one.
    const uint16_t port = srv->RoomPorts().at(0);
    EngineHostSetRoomPort(port);
    {
        // The inner block destroys both clients before the server stops and the exe folder is
        // reset.
        RoomDouble alice(10001, "pw1"), bob(10002, "pw2");
        ASSERT_TRUE(*alice.engine && *bob.engine);
        alice.Connect();
        bob.Connect();
        // Alice must have seen Bob enter and Bob must be in before he speaks, or the line could be
        // sent too early to reach her.
        ASSERT_TRUE(Pump([&] { return alice.Has("user 10002") && bob.Has("entered"); }));
        (*bob.engine)->SendChat(0, "", 0, 0, "first line");
        ASSERT_TRUE(Pump([&] { return alice.Has("first line"); }));

        // Destroying the server breaks both connections, which brings on disconnect kind 1 and the
        // new engines.
        srv.reset();
        ASSERT_TRUE(Pump([&] { return alice.reconnecting && bob.reconnecting; }));
        EXPECT_TRUE(alice.Has("disconnect 1") && bob.Has("disconnect 1"));

        srv = std::make_unique<server::DemoServer>();
        o.RoomPorts = {port};
        ASSERT_TRUE(srv->Start(o));
        // Without this, "user 10002" from the first round would satisfy the wait below before Bob
        // is back.
        alice.log.clear();
        bob.log.clear();
        alice.Connect();
        bob.Connect();
        ASSERT_TRUE(Pump([&] { return !alice.reconnecting && !bob.reconnecting && alice.Has("user 10002"); }));
        (*alice.engine)->SendChat(0, "", 0, 0, "second line");
        // The line going from Alice to Bob, the reverse of the first round, shows that both new
        // engines send and receive.
        EXPECT_TRUE(Pump([&] { return bob.Has("second line"); }));
    }
    srv->Stop();
    EngineHostSetRoomPort(0);
    win::SetExeFolderForTests("");
    std::error_code ec;
    fs::remove_all(data, ec);
}
