/*
 * Drives the client socket exported by libLinkHost.so against a demo login server or a scripted
 * loopback peer. The suite loads the library once; for each test the fixture hands over a host
 * table, creates a socket and gives it a recording sink. Socket events are queued for the UI
 * thread, so a test sees them only while it runs that queue, mostly through WaitEvents, and then
 * reads them from the sink. The order matters: host table, creation, sink, then Connect. Teardown
 * closes and releases the socket before it checks the sink's reference count.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ScriptedPeer.h"
#include "libs/sdk/ClientSocket.h"
#include "libs/sdk/LoginPackets.h"
#include "libs/sdk/HostApplication.h"
#include "platform/win/DynLib.h"
#include "support/PendingCalls.h"
#include "server/DemoServer.h"

using namespace std::chrono_literals;
using linktest::GetLE;
using linktest::LoginPacket;
using linktest::PutLE;
using linktest::ScriptedPeer;

namespace {

// The host table takes a plain function pointer without a context, so the log has to be global.
// The lock lets lines arrive on one thread while the test takes them on another.
std::mutex gLogLock;
std::vector<std::string> gLog;

void LogLine(const char* text)
{
    std::lock_guard<std::mutex> lock(gLogLock);
    gLog.emplace_back(text);
}
std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(gLogLock);
    // Taking the log also empties it, so a later size check counts only the lines written since
    // the last take.
    return std::exchange(gLog, {});
}

// Gives two lower-case digits per byte, high half first: 0xC4 becomes "c4". The 16 bytes of an MD5
// thus become the 32 characters the login packet carries.
std::string Md5Hex(std::string_view text)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < n; ++i)
        s += hex[d[i] >> 4], s += hex[d[i] & 15];
    return s;
}

// The error has a meaning for 'C' only and the packet for 'R' only; the other kinds leave them 0
// and empty.
struct Event {
    char kind; // 'C' connect, 'R' receive, 'X' close
    int32_t error;
    std::string packet;
    std::thread::id thread;
};

// The hall's side: records every call with the thread it came on.
class RecordingSink final : public sdk::IClientSocketSink {
public:
    sdk::HRESULT QueryInterface(const sdk::GUID& iid, void** obj) override
    {
        if (iid == sdk::IID_IInterface || iid == sdk::IID_IClientSocketSink) {
            // A successful query hands out a new reference, which the caller has to release.
            AddRef();
            *obj = static_cast<sdk::IClientSocketSink*>(this);
            return sdk::S_OK;
        }
        *obj = nullptr;
        return sdk::E_NOINTERFACE;
    }
    int32_t AddRef() override { return ++refs; }
    // Release counts but never deletes, because the sink is a member of the fixture and dies with
    // it.
    int32_t Release() override { return --refs; }
    int32_t OnConnect(int32_t AError, int32_t, sdk::IInterface*) override
    {
        events.push_back({'C', AError, {}, std::this_thread::get_id()});
        if (onEvent)
            onEvent(events.back());
        return -1;
    }
    int32_t OnReceive(const void* APacket, int32_t, sdk::IInterface*) override
    {
        // A whole packet: its size follows from the MsgID in its header.
        const auto* p = static_cast<const uint8_t*>(APacket);
        // The first 8 bytes are enough to size the packet: the MsgID is the little-endian number
        // in bytes 4 to 7.
        const uint32_t id = GetLE(std::string_view(reinterpret_cast<const char*>(p), 8), 4, 4);
        // The bytes are copied because the test compares them after this callback has returned.
        events.push_back({'R', 0, std::string(reinterpret_cast<const char*>(p), sdk::LoginPacketSize(id)),
                          std::this_thread::get_id()});
        if (onEvent)
            onEvent(events.back());
        return -1;
    }
    int32_t OnClose(sdk::IInterface*, int32_t) override
    {
        events.push_back({'X', 0, {}, std::this_thread::get_id()});
        if (onEvent)
            onEvent(events.back());
        return -1;
    }
    // The 1 stands for the fixture's own hold, so a count of 1 at the end means the socket gave
    // back what it took.
    int refs = 1;
    std::vector<Event> events;
    // Runs inside the callback, after the event was stored. It gets a reference into events, so it
    // must not use that reference once another event has been added, as the vector may have moved.
    std::function<void(const Event&)> onEvent;
};

class LinkSocket : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        win::SetUiThread();
        lib = win::LoadLibrary(std::string(std::getenv("QUENLO_BIN_DIR")) + "/libLinkHost.so");
        ASSERT_NE(lib, nullptr) << "libLinkHost.so not in the program folder";
        setHost = reinterpret_cast<sdk::TSetHostApplication>(win::GetProcAddress(lib, "SetHostApplication"));
        create = reinterpret_cast<sdk::TCreateClientSocket>(win::GetProcAddress(lib, "CreateClientSocket"));
        ASSERT_NE(setHost, nullptr);
        ASSERT_NE(create, nullptr);
    }
    static void TearDownTestSuite() { win::FreeLibrary(lib); }

    void SetUp() override
    {
        Connect(300);
        TakeLog();
    }
    // The program's table, with the test's log and time-out.
    static sdk::THostApplication Host(uint32_t connectTimeoutMs)
    {
        // Starting from a copy of the program's table keeps its PostCall and Size; a test changes
        // just the fields it is about.
        sdk::THostApplication h = *sdk::HostApplication();
        h.Log = &LogLine;
        h.ConnectTimeoutMs = connectTimeoutMs;
        return h;
    }
    void Connect(uint32_t connectTimeoutMs) { Connect(Host(connectTimeoutMs)); }
    void Connect(const sdk::THostApplication& host)
    {
        // SetUp has already made a socket, so a test that wants another host table gives the first
        // one up here.
        if (socket)
            socket->Release();
        setHost(&host); // copied: the table may go now
        socket = create();
        ASSERT_NE(socket, nullptr);
        // The fixture's own reference. It is given back once, by a second Connect, by TearDown or
        // by the test, which then sets socket to null.
        socket->AddRef();
        // The socket holds a reference to the sink from here on: its count reads 2 while the
        // socket lives and 1 once it is gone.
        socket->SetSink(&sink);
    }
    void TearDown() override
    {
        if (socket) {
            socket->Close(0);
            socket->Release();
        }
        // The condition is never true, so the queue runs for the full 20 ms. A queued event can
        // still hold the socket, and with it the sink, so the count is checked only afterwards.
        win::WaitWhileSynchronizing([] { return false; }, 20ms); // let queued events go
        EXPECT_EQ(sink.refs, 1) << "the socket keeps no reference to its sink after release";
    }
    // Runs the UI queue until n events arrived (or a time-out).
    bool WaitEvents(size_t n, std::chrono::milliseconds timeout = 3s)
    {
        // n is the total since the list was last empty, not a number of new events. More than n
        // also passes, which is why tests compare Kinds() as well.
        return win::WaitWhileSynchronizing([&] { return sink.events.size() >= n; }, timeout);
    }
    // Waits (without running it) until a delivery is queued for the UI thread.
    static bool PacketQueued() { return testutil::WaitForPendingCalls(1, 3s); }
    std::string Kinds() const
    {
        std::string s;
        for (const Event& e : sink.events)
            s += e.kind;
        return s;
    }

    // Shared by the whole suite, while sink and socket belong to the fixture object that gtest
    // builds anew for each test.
    static inline win::HMODULE lib = nullptr;
    static inline sdk::TSetHostApplication setHost = nullptr;
    static inline sdk::TCreateClientSocket create = nullptr;
    RecordingSink sink;
    sdk::IClientSocket* socket = nullptr;
};

TEST_F(LinkSocket, ExchangesWholePacketsWithTheLoginServerOnTheUiThread)
{
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;

    socket->Connect("127.0.0.1", srv.LoginPort());
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(sink.events[0].error, 0);

    std::string version = LoginPacket(0x1113, 18);
    version[8] = 127, version[11] = 1;
    PutLE(version, 12, srv.LoginPort(), 2);
    socket->Send(version.data(), 18);
    ASSERT_TRUE(WaitEvents(2));
    ASSERT_EQ(sink.events[1].packet.size(), 30u);
    EXPECT_EQ(GetLE(sink.events[1].packet, 4, 4), 0x1114u);
    // One byte for each part of the version, the first part highest: 0, 1, 0, 0 makes 0x00010000.
    EXPECT_EQ(GetLE(sink.events[1].packet, 26, 4), 0x00010000u); // "0.1.0.0" of the demo data

    // The user number goes to offset 26 and comes back at offset 20 of the reply. The byte at 66
    // is the length of the password hash, whose 32 digits fill offsets 67 to 98, so replacing them
    // leaves the packet at 100 bytes.
    std::string login = LoginPacket(0x111F, 100);
    PutLE(login, 26, 10001, 4);
    const std::string md5 = Md5Hex("demo123");
    login[66] = 32;
    login.replace(67, 32, md5);
    socket->Send(login.data(), 100);
    ASSERT_TRUE(WaitEvents(3));
    ASSERT_EQ(sink.events[2].packet.size(), 648u);
    EXPECT_EQ(GetLE(sink.events[2].packet, 4, 4), 0x1120u);
    EXPECT_EQ(static_cast<int32_t>(GetLE(sink.events[2].packet, 20, 4)), 10001);
    EXPECT_EQ(sink.events[2].packet[24], 0) << "no error text";

    // The test thread runs the UI queue, so an event with another thread's id would have bypassed
    // that queue.
    for (const Event& e : sink.events)
        EXPECT_EQ(e.thread, std::this_thread::get_id());
    EXPECT_EQ(Kinds(), "CRR");
    // The connection stays open and quiet after the login.
    EXPECT_FALSE(WaitEvents(4, 100ms));
}

TEST_F(LinkSocket, ConnectFailuresArriveAsOnConnectErrors)
{
    // Nobody listens.
    socket->Connect("127.0.0.1", linktest::RefusingPort());
    ASSERT_TRUE(WaitEvents(1));
    EXPECT_EQ(sink.events[0].error, ECONNREFUSED);

    // Not a dotted address: refused without a connection, but still
    // reported asynchronously.
    socket->Connect("not an address", 7400);
    // The count is still 1 right after the call: an error reported from inside Connect would have
    // made it 2 already.
    EXPECT_EQ(sink.events.size(), 1u);
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_EQ(sink.events[1].error, EINVAL);

    // A listener whose queue is full never completes the handshake: the
    // connect time-out (300 ms here) ends the attempt.
    ScriptedPeer full(0);
    std::vector<int> fillers;
    // These connections take up the listener's queue. They stay open until the result is checked,
    // since closing one could make room for the attempt under test.
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because a filler that finds the queue full would otherwise hang the test
        // in connect.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(full.Port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(50ms);
    socket->Connect("127.0.0.1", full.Port());
    ASSERT_TRUE(WaitEvents(3));
    EXPECT_EQ(sink.events[2].error, ETIMEDOUT);
    for (int fd : fillers)
        ::close(fd);
    EXPECT_EQ(Kinds(), "CCC");
}

TEST_F(LinkSocket, FramesPacketsWhateverTheChunksAndDropsACutOne)
{
    ScriptedPeer peer;
    socket->Connect("127.0.0.1", peer.Port());
    const int fd = peer.Accept();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitEvents(1));

    // One packet in two writes, then two packets in one write.
    std::string reply = LoginPacket(0x1114, 30);
    PutLE(reply, 26, 0x01020304, 4);
    ASSERT_TRUE(ScriptedPeer::Write(fd, reply.substr(0, 5)));
    // The pause lets the first 5 bytes arrive alone. They are fewer than the 8 of a header, so at
    // that point neither the MsgID nor the packet's size is known.
    std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(ScriptedPeer::Write(fd, reply.substr(5)));
    ASSERT_TRUE(WaitEvents(2));
    // One write of 30 + 648 = 678 bytes has to come out as two events, which brings the total from
    // 2 to 4.
    ASSERT_TRUE(ScriptedPeer::Write(fd, reply + LoginPacket(0x1120, 648)));
    ASSERT_TRUE(WaitEvents(4));
    EXPECT_EQ(sink.events[1].packet, reply);
    EXPECT_EQ(sink.events[2].packet, reply);
    EXPECT_EQ(sink.events[3].packet.size(), 648u);

    // The server closes in the middle of a packet: the piece is dropped and
    // logged, and the close reported.
    ASSERT_TRUE(ScriptedPeer::Write(fd, LoginPacket(0x1120, 648).substr(0, 300)));
    ::shutdown(fd, SHUT_RDWR);
    ASSERT_TRUE(WaitEvents(5));
    EXPECT_EQ(Kinds(), "CRRRX");
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("closed inside a packet (300 bytes"), std::string::npos) << log[0];
}

TEST_F(LinkSocket, AnUnframablePacketClosesTheConnection)
{
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"unknown MsgID", LoginPacket(0x7777, 30)},
        {"wrong tag", LoginPacket(0x1114, 30, 0x2222)},
        {"MsgID of a huge size field", LoginPacket(0xFFFFFFFF, 8)},
    };
    for (const Case& c : cases) {
        // The same socket and sink serve each case, so the list is cleared to let the counts start
        // at 1 again.
        sink.events.clear();
        ScriptedPeer peer;
        socket->Connect("127.0.0.1", peer.Port());
        const int fd = peer.Accept();
        ASSERT_GE(fd, 0) << c.what;
        ASSERT_TRUE(WaitEvents(1)) << c.what;
        ASSERT_TRUE(ScriptedPeer::Write(fd, c.bytes)) << c.what;
        ASSERT_TRUE(WaitEvents(2)) << c.what;
        // No 'R' between connect and close: nothing of the bad packet reached the sink.
        EXPECT_EQ(Kinds(), "CX") << c.what;
        EXPECT_TRUE(ScriptedPeer::WaitClosed(fd)) << c.what;
        const auto log = TakeLog();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_NE(log[0].find("unknown message id"), std::string::npos) << log[0];
    }
}

TEST_F(LinkSocket, CloseAndReconnectSilenceTheOldConnection)
{
    ScriptedPeer peer;
    socket->Connect("127.0.0.1", peer.Port());
    const int first = peer.Accept();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(WaitEvents(1));
    // A packet already on its way when the program connects anew is never
    // delivered; the server sees the first connection closed.
    ASSERT_TRUE(ScriptedPeer::Write(first, LoginPacket(0x1114, 30)));
    // Waiting without running the queue is the point: the packet's delivery is now pending, and
    // the next Connect has to make it void.
    ASSERT_TRUE(PacketQueued()) << "the packet never reached the program";
    socket->Connect("127.0.0.1", peer.Port());
    EXPECT_TRUE(ScriptedPeer::WaitClosed(first));
    const int second = peer.Accept();
    ASSERT_GE(second, 0);
    ASSERT_TRUE(WaitEvents(2));
    // Neither the old packet nor a close of the replaced connection is reported, just the two
    // connects.
    EXPECT_EQ(Kinds(), "CC");
    // Tag 0x1112 and MsgID 0x1113, both little-endian. Reading these 8 bytes from the second
    // connection shows that Send uses the new one.
    socket->Send("\x12\x11\0\0\x13\x11\0\0", 8);
    std::string got;
    ASSERT_TRUE(ScriptedPeer::ReadExact(second, 8, &got));

    // After Close nothing more arrives, not even the peer's close.
    ASSERT_TRUE(ScriptedPeer::Write(second, LoginPacket(0x1114, 30)));
    ASSERT_TRUE(PacketQueued()) << "the packet never reached the program";
    socket->Close(0);
    EXPECT_TRUE(ScriptedPeer::WaitClosed(second));
    // This wait runs the queue, so the pending delivery does get its turn and must stay silent.
    EXPECT_FALSE(WaitEvents(3, 100ms));
    // Sends without a connection are dropped with a log line.
    socket->Send("x", 1);
    // Exactly one line in the whole test, so the reconnect and the Close before it logged nothing.
    EXPECT_EQ(TakeLog().size(), 1u);
}

TEST_F(LinkSocket, TheSinkMayReleaseTheSocketInsideItsCallback)
{
    ScriptedPeer peer;
    socket->Connect("127.0.0.1", peer.Port());
    const int fd = peer.Accept();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitEvents(1));
    // Gives up the fixture's reference while the socket is still calling the sink, so the socket
    // must outlive its own callback. Setting the pointer to null keeps TearDown from releasing it
    // twice.
    sink.onEvent = [&](const Event& e) {
        if (e.kind == 'R') {
            socket->Close(0);
            socket->Release();
            socket = nullptr;
        }
    };
    // Both packets go out in one write, so the second can already be waiting when the first one's
    // callback closes the socket.
    ASSERT_TRUE(ScriptedPeer::Write(fd, LoginPacket(0x1114, 30) + LoginPacket(0x1114, 30)));
    ASSERT_TRUE(WaitEvents(2));
    EXPECT_FALSE(WaitEvents(3, 100ms)) << "the second packet belongs to a closed connection";
    EXPECT_TRUE(ScriptedPeer::WaitClosed(fd));
}

// A program whose queue goes away drops the calls still in it: each dropped
// event must still free itself and its hold on the socket, without a word to
// the sink.
std::mutex gHeldLock;
std::vector<std::pair<void (*)(void*, int32_t), void*>> gHeld;
// Takes the place of PostCall and merely stores the call, so no event runs until the test makes
// the calls itself.
void HoldCall(void (*fn)(void*, int32_t), void* ctx)
{
    std::lock_guard<std::mutex> lock(gHeldLock);
    gHeld.emplace_back(fn, ctx);
}

TEST_F(LinkSocket, DroppedCallsFreeTheirEventAndTheSocket)
{
    sdk::THostApplication host = Host(300);
    host.PostCall = &HoldCall;
    Connect(host);
    ScriptedPeer peer;
    socket->Connect("127.0.0.1", peer.Port());
    const int fd = peer.Accept();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(ScriptedPeer::Write(fd, LoginPacket(0x1114, 30)));
    // The two calls are the connect and the packet. They land in gHeld instead of the UI queue, so
    // WaitEvents could not see them.
    ASSERT_TRUE(win::WaitWhileSynchronizing(
        [] {
            std::lock_guard<std::mutex> lock(gHeldLock);
            return gHeld.size() >= 2;
        },
        3s));
    socket->Close(0);
    socket->Release();
    socket = nullptr;
    EXPECT_EQ(sink.refs, 2) << "the held events keep the socket";
    // The exchange leaves gHeld empty for later use. Each call is made once, with 0 for the
    // dropped case, and must give up its hold on the socket.
    for (auto [fn, ctx] : std::exchange(gHeld, {}))
        fn(ctx, 0);
    EXPECT_EQ(sink.refs, 1) << "the last dropped event frees the socket";
    EXPECT_TRUE(sink.events.empty());
}

// A table from an older program ends before the log and the time-out: the
// library must not read past it.
TEST_F(LinkSocket, AShortTableLeavesTheLaterFieldsUnread)
{
    sdk::THostApplication host = Host(300);
    // The copy still has Log set in memory beyond this size, so a library that ignored Size would
    // call LogLine and fail the check below.
    host.Size = sdk::kHostApplicationBaseSize;
    Connect(host);
    socket->Send("x", 1);
    EXPECT_TRUE(TakeLog().empty()) << "the log lies beyond the table";

    sdk::THostApplication none = Host(300);
    none.PostCall = nullptr;
    // These tables do not outlast the test: the next SetUp sets a full one before it creates a
    // socket.
    setHost(&none);
    EXPECT_EQ(create(), nullptr) << "no way to the UI thread, no socket";
    setHost(nullptr);
    EXPECT_EQ(create(), nullptr);
}

} // namespace
