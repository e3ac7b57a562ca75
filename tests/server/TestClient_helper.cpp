/*
 * Gives server tests a throwaway data folder, raw and frame-decoding socket clients, and helpers
 * that time a server's answers under load. FixtureData writes the account, room and gift files,
 * and their ids have to agree with each other. RawClient moves plain bytes, while EngineClient
 * turns received bytes into messages, keeping undecoded bytes in buf_ and decoded messages in
 * seen_ until a waiter claims them. Flooder signs in through an EngineClient and then pushes
 * frames from its own thread, while TimeWhileFlooding measures another member's chat lines and
 * fresh sign-ins. Those timings use -1 for failure, which ExpectAnsweredAtOnce checks apart from
 * the speed limit.
 */
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "libs/sdk/LoginPackets.h"
#include "platform/win/Encoding.h"
#include "server/ServerData.h"

namespace servertest {
namespace {

// The monotonic clock keeps deadlines and timings unaffected by changes to the wall clock.
// Nanoseconds are cut down to whole milliseconds: 12 s and 345678901 ns give 12345.
int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Data files are UTF-8 on disk, whatever the execution charset.
const char8_t* kAccounts = u8R"(
[10001]
Name=alice
Password=pw1
NickName=Alice
Role=1
Level=1010
Gold=100
Points=5

[10002]
Name=Bob
Password=pw2
NickName=Bob
Role=1
Level=100
Gold=50
Points=0

[10003]
Name=boss
Password=pw3
NickName=Boss
Role=1
Level=100
Gold=0

[20001]
Name=bot
Password=nologin
Bot=1
NickName=Bot
Role=1
Level=100
Gold=1000
)";

// The ids tie in with the other fixture data: Master 10003 and UserID 20001 are sections of
// kAccounts, and the script's 10001 and 101 match an account there and the gift in gift.xml.
// Change them together.
const char8_t* kRooms = u8R"(
[Service]
Name=Test
Version=1.2.3.4

[Area1]
Name=Hall
ImgID=2

[Room1001]
Name=Open
Area=1
Master=10003

[Room1002]
Name=Locked
Area=1
Master=10003
Password=secret

[Room1003]
Name=音乐厅
Area=1
Master=10003

[Bot1]
UserID=20001
Room=1001
Script=say hello from bot|gift 10001 101 1|leave|enter
)";

} // namespace

FixtureData::FixtureData()
{
    // mkdtemp writes the unique name over the X's in place, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/quenlo-server-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    folder_ = std::string(dir ? dir : "/tmp") + "/";
    // Each stream is a temporary that closes at the end of its statement, so the files are fully
    // written once the constructor returns.
    std::ofstream(folder_ + "accounts.ini") << win::Utf8Bytes(kAccounts);
    std::ofstream(folder_ + "rooms.ini") << win::Utf8Bytes(kRooms);
    // The shop, where a program folder has it: a rose at 10 gold.
    std::filesystem::create_directory(folder_ + "GiftItem");
    std::ofstream(folder_ + "GiftItem/gift.xml")
        << R"(<gifts horn="100"><category id="1"><gift id="101" name="Rose" type="1" value="10"/></category></gifts>)";
}

FixtureData::~FixtureData()
{
    // With an error_code, remove_all reports a file system failure here instead of throwing out of
    // the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

RawClient::~RawClient()
{
    if (fd_ >= 0)
        close(fd_);
}

bool RawClient::Connect(uint16_t port, const char* from)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (from) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        if (fd_ < 0 || inet_pton(AF_INET, from, &src.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0)
            return false;
    }
    return fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
}

// send may accept only part of the bytes, so the loop continues from what was taken. MSG_NOSIGNAL
// turns a closed peer into a false result instead of a SIGPIPE that would end the test process.
// After false, some bytes may already have gone out.
bool RawClient::Send(std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The timeout covers the whole read, not each piece. It takes no more than n bytes from the
// socket, so what follows is left for the next read: for n = 5000 it asks for at most 4096 first
// and then for the rest. On failure out keeps whatever arrived.
bool RawClient::ReadExact(size_t n, std::string* out, int timeoutMs)
{
    out->clear();
    const int64_t end = NowMs() + timeoutMs;
    while (out->size() < n) {
        pollfd p{fd_, POLLIN, 0};
        const int64_t left = end - NowMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        char buf[4096];
        const size_t want = std::min(sizeof buf, n - out->size());
        const ssize_t r = recv(fd_, buf, want, 0);
        if (r <= 0)
            return false;
        out->append(buf, static_cast<size_t>(r));
    }
    return true;
}

// Collects until the peer closes, an error occurs or the time is up, and the result does not tell
// these apart. If the peer keeps the connection open, the call lasts the full timeout.
std::string RawClient::ReadAll(int timeoutMs)
{
    std::string out;
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int64_t left = end - NowMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return out;
        char buf[65536];
        const ssize_t r = recv(fd_, buf, sizeof buf, 0);
        if (r <= 0)
            return out;
        out.append(buf, static_cast<size_t>(r));
    }
}

// Data still arriving is thrown away, since the end of the stream shows only after it has been
// read. A reset counts as closed too; only running out of time or a failing poll gives false.
bool RawClient::WaitClosed(int timeoutMs)
{
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int64_t left = end - NowMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        char buf[4096];
        const ssize_t r = recv(fd_, buf, sizeof buf, 0);
        if (r <= 0)
            return true;
    }
}

// Decodes before polling, because one recv can bring several frames; polling first would wait for
// bytes that are already in buf_. Bytes after the decoded frame stay for the next call. A bad
// frame is not removed, so later calls fail on it as well.
bool EngineClient::ReadOne(int timeoutMs)
{
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        const auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(buf_.data()), buf_.size(),
                                                sdk::engine::Dir::ToClient);
        if (d.status == sdk::engine::DecodeStatus::Ok) {
            seen_.push_back(d.message);
            buf_.erase(0, d.consumed);
            return true;
        }
        if (d.status == sdk::engine::DecodeStatus::Bad)
            return false;
        pollfd p{raw_.Fd(), POLLIN, 0};
        const int64_t left = end - NowMs();
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        char b[65536];
        const ssize_t r = recv(raw_.Fd(), b, sizeof b, 0);
        if (r <= 0)
            return false;
        buf_.append(b, static_cast<size_t>(r));
    }
}

// Looks through the messages already received before reading more, so even a zero timeout finds
// one that came earlier. Messages that don't match stay unclaimed for a later wait with another
// predicate, so the order of waits need not follow the order of arrival. The result points into
// seen_ and is not a copy.
const sdk::engine::Message* EngineClient::WaitFor(const std::function<bool(const sdk::engine::Message&)>& pred,
                                                  int timeoutMs)
{
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        // used_ runs parallel to seen_: new messages start unclaimed and earlier marks are kept,
        // so no message is handed out twice.
        used_.resize(seen_.size(), false);
        for (size_t i = 0; i < seen_.size(); ++i)
            if (!used_[i] && pred(seen_[i])) {
                used_[i] = true;
                return &seen_[i];
            }
        const int64_t left = end - NowMs();
        if (left <= 0 || !ReadOne(static_cast<int>(left)))
            return nullptr;
    }
}

bool EngineClient::Enter(uint16_t port, int32_t room, int32_t user, const std::string& password,
                         const std::string& roomPassword)
{
    return Connect(port) && Send(EnterRoomMessage(room, user, password, roomPassword)) &&
           WaitFor<sdk::engine::OnEnterRoom>().has_value();
}

sdk::engine::EnterRoom EnterRoomMessage(int32_t room, int32_t user, const std::string& password,
                                        const std::string& roomPassword)
{
    sdk::engine::EnterRoom e;
    e.RoomID = room;
    e.UserID = user;
    e.PasswordMD5 = Md5(password);
    e.RoomPassword = roomPassword;
    // Room 1001 gives port 31001. The sum must fit 16 bits, so 35535 is the highest usable room;
    // 35536 would wrap to port 0.
    e.RoomPort = static_cast<uint16_t>(room + 30000);
    return e;
}

std::string Md5(std::string_view s) { return server::Md5Hex(s); }

// The thread works on this object's members, so it has to end before they go. It checks stop_
// after each poll of at most 50 ms, which keeps the join short.
Flooder::~Flooder()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// Enters the room on the calling thread and starts the flood only once that succeeded, so false
// means no thread is running. From then on the thread reads the socket itself.
bool Flooder::Start(uint16_t roomPort, int32_t room, int32_t user, const std::string& password,
                    std::vector<std::string> frames)
{
    if (!client_.Enter(roomPort, room, user, password))
        return false;
    fd_ = client_.Fd();
    // Adds whole rounds of frames until the batch is large enough that one send carries many. A
    // single 10-byte frame ends at 16390 bytes. At least one frame must be non-empty, or the loop
    // would not end.
    while (batch_.size() < 16384)
        for (const std::string& f : frames)
            batch_ += f;
    thread_ = std::thread([this] {
        const std::string& batch = batch_;
        char buf[65536];
        while (!stop_) {
            pollfd p{fd_, POLLOUT | POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            // Incoming bytes are read and dropped so that the server's traffic to this client does
            // not pile up unread. This also reveals a closed connection.
            if (p.revents & POLLIN) {
                const ssize_t r = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
                if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR))
                    return; // cut off
            }
            if (p.revents & POLLOUT) {
                const ssize_t w = send(fd_, batch.data(), batch.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (w < 0 && errno != EAGAIN && errno != EINTR)
                    return;
                if (w > 0)
                    sent_ += static_cast<uint64_t>(w);
            }
        }
    });
    return true;
}

// Stops at the first frame that is incomplete or bad, without saying which. used then receives the
// offset of that frame, equal to the size of the input when everything decoded.
std::vector<sdk::engine::Message> DecodeFrames(std::string_view bytes, size_t* used)
{
    std::vector<sdk::engine::Message> out;
    size_t pos = 0;
    for (;;) {
        const auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(bytes.data()) + pos,
                                                bytes.size() - pos, sdk::engine::Dir::ToClient);
        if (d.status != sdk::engine::DecodeStatus::Ok)
            break;
        out.push_back(d.message);
        pos += d.consumed;
    }
    if (used)
        *used = pos;
    return out;
}

std::string LoginRequestPacket(int32_t user, const std::string& password)
{
    sdk::TLoginRequestPacket p;
    // The struct is sent as raw bytes, so it is cleared first to leave no stray memory in fields
    // or padding that are not set below.
    std::memset(&p, 0, sizeof p);
    p.Header = {sdk::kLoginPacketTag, sdk::lmLoginRequest};
    p.UserID = user;
    p.PasswordMD5.Set(Md5(password));
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

// The time includes connecting, as each call opens a new connection. A reply carrying another user
// id counts as failure, the same -1 as no reply within 10 seconds.
int64_t TimeSignIn(uint16_t loginPort, int32_t user, const std::string& password)
{
    const int64_t start = NowMs();
    RawClient c;
    std::string reply;
    if (!c.Connect(loginPort) || !c.Send(LoginRequestPacket(user, password)) ||
        !c.ReadExact(sizeof(sdk::TLoginReplyPacket), &reply, 10000))
        return -1;
    sdk::TLoginReplyPacket r;
    std::memcpy(&r, reply.data(), sizeof r);
    return r.UserID == user ? NowMs() - start : -1;
}

// Times a line from sending until it comes back to the same member. The match is by substring, so
// the text must differ from other lines in the room: "line-1" would also be found in "line-10".
int64_t TimeLine(EngineClient& member, const std::string& text)
{
    const int64_t start = NowMs();
    sdk::engine::SendChat c;
    c.Html = text;
    if (!member.Send(c))
        return -1;
    const auto line = member.WaitFor<sdk::engine::OnChatMessage>(
        [&](const sdk::engine::OnChatMessage& m) { return m.Html.find(text) != std::string::npos; });
    return line ? NowMs() - start : -1;
}

// Takes its own copy to sort, leaving the caller's order alone. An even count gives the upper
// middle value: 1, 2, 3, 4 gives 3.
int64_t Median(std::vector<int64_t> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

FloodTimes TimeWhileFlooding(const Flooder& flooder, EngineClient& member, uint16_t loginPort, int32_t user,
                             const std::string& password)
{
    // Measuring starts only after 1 MiB (1048576 bytes) has been sent, so that the first samples
    // are already taken under load.
    while (flooder.SentBytes() < (1u << 20))
        usleep(10000);
    FloodTimes t;
    const int64_t start = NowMs();
    for (int i = 0; i < 5; ++i) {
        // The pauses spread the five rounds over the flood, so TookMs is at least about 1750.
        usleep(350000);
        t.Lines.push_back(TimeLine(member, "line-" + std::to_string(i)));
        t.SignIns.push_back(TimeSignIn(loginPort, user, password));
    }
    t.TookMs = NowMs() - start;
    return t;
}

// Lost answers need their own check, because -1 would pass the limit and pull the median down: 20,
// 30, 500, 25, -1 has the median 25. Using the median lets up to two of five samples be slow
// without failing.
void ExpectAnsweredAtOnce(const FloodTimes& times)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int64_t kAtOnceMs = 1000; // the sanitizer slows every turn of the loop
#else
    constexpr int64_t kAtOnceMs = 100;
#endif
    for (int64_t ms : times.Lines)
        EXPECT_GE(ms, 0) << "a line was lost";
    for (int64_t ms : times.SignIns)
        EXPECT_GE(ms, 0) << "a sign-in was not answered";
    EXPECT_LE(Median(times.Lines), kAtOnceMs) << "ms until the member's line came back";
    EXPECT_LE(Median(times.SignIns), kAtOnceMs) << "ms until a sign-in was answered";
}

namespace {
// readlink adds no terminating zero, so the string is built from the returned length. The result
// keeps its final slash; if the link can't be read, it is empty and the paths built on it become
// relative.
std::string TestsFolder()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string p(buf, n > 0 ? static_cast<size_t>(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}
} // namespace

std::string BinDir()
{
    if (const char* e = std::getenv("QUENLO_BIN_DIR"))
        return std::string(e) + "/";
    return TestsFolder() + "../bin/";
}

// Without the variable, the root is taken as three levels above the test program's folder:
// /w/out/a/tests/ leads to /w/.
std::string SourceDir()
{
    if (const char* e = std::getenv("QUENLO_SOURCE_DIR"))
        return std::string(e) + "/";
    return TestsFolder() + "../../../";
}

} // namespace servertest
