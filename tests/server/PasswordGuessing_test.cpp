// Guessing passwords against the service in this process, from several
// source addresses of the loopback: every door that checks a password
// answers wrong ones at one growing pace, per address and per account or
// room, while the owner gets in at once from his own address.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "support/CrowdClients.h"
#include "support/TestClient.h"
#include "libs/sdk/EntryRules.h"
#include "libs/sdk/LoginPackets.h"
#include "server/DemoServer.h"
#include "server/KeptStore.h"

namespace crowd = servertest::crowd;
using servertest::Md5;

namespace {

// Whatever arrives on fd within waitMs, up to the peer's close or `until`
// saying it has enough.
std::string ReadFor(int fd, int waitMs, const std::function<bool(const std::string&)>& until)
{
    std::string got;
    const int64_t end = crowd::NowMs() + waitMs;
    char buf[8192];
    while (!until(got)) {
        const int64_t left = end - crowd::NowMs();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) != 1)
            break;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

constexpr int32_t kOwner = 10001;
const std::string kRight = "pw1";

// How a door's answer reads: true let in, false refused, nullopt none yet
// (or only when to come back: a try not judged).
using Verdict = std::optional<bool>;

struct Ports {
    uint16_t login, room, web;
};

// A try of `password` from address `from`, sent on a fresh connection; its
// verdict is read apart, so that tries can be held open together.
struct Sent {
    std::unique_ptr<Fd> conn;
    std::function<Verdict(int fd, int waitMs)> read;
    Verdict Read(int waitMs) const { return conn->fd < 0 ? std::nullopt : read(conn->fd, waitMs); }
};

// A door that checks a password: a try of `password` from address `from` on
// a fresh connection, and the verdict within waitMs.
struct Door {
    const char* name;
    std::function<Verdict(const Ports&, const char* from, const std::string& password, int waitMs)> tryIt;
    bool strangersWait; // the target's pace holds addresses it was never opened from
    // The try sent on a fresh connection, its verdict read apart; none where
    // the try is asked on a member's own connection.
    Sent (*send)(const Ports&, const char* from, const std::string& password) = nullptr;
    bool ownersAccount = true; // its target is the owner's account (not a room's, not another member's)
};

Verdict LoginVerdict(int fd, int waitMs)
{
    const std::string reply =
        ReadFor(fd, waitMs, [](const std::string& s) { return s.size() >= sizeof(sdk::TLoginReplyPacket); });
    if (reply.size() < sizeof(sdk::TLoginReplyPacket))
        return std::nullopt;
    sdk::TLoginReplyPacket r;
    std::memcpy(&r, reply.data(), sizeof r);
    if (sdk::IsTryLaterText(r.ErrorText.Get()))
        return std::nullopt;
    return r.UserID == kOwner;
}

Verdict WebVerdict(int fd, int waitMs)
{
    const std::string page = ReadFor(fd, waitMs, [](const std::string&) { return false; });
    if (page.find("id=\"welcome\"") != std::string::npos)
        return true;
    if (page.find("id=\"login\"") != std::string::npos)
        return false;
    return std::nullopt;
}

// The verdict of a room entry sent on fd.
Verdict EntryVerdict(int fd, int waitMs)
{
    Verdict v;
    ReadFor(fd, waitMs, [&](const std::string& s) {
        for (const auto& m : servertest::DecodeFrames(s)) {
            if (std::holds_alternative<sdk::engine::OnEnterRoom>(m))
                v = true;
            if (const auto* f = std::get_if<sdk::engine::OnEnterRoomFailed>(&m); f && !sdk::IsTryLaterText(f->Reason))
                v = false;
        }
        return v.has_value();
    });
    return v;
}

Sent Send(const char* from, uint16_t port, const std::string& bytes, std::function<Verdict(int, int)> read)
{
    auto c = std::make_unique<Fd>(crowd::DialFrom(from, port));
    if (c->fd >= 0 && !crowd::SendAll(c->fd, bytes)) {
        close(c->fd);
        c->fd = -1;
    }
    return {std::move(c), std::move(read)};
}

std::string EntryBytes(int32_t room, const std::string& password, const std::string& roomPassword,
                       int32_t user = kOwner)
{
    return sdk::engine::EncodeFrame(servertest::EnterRoomMessage(room, user, password, roomPassword));
}

Sent SendLogin(const Ports& p, const char* from, const std::string& password)
{
    return Send(from, p.login, servertest::LoginRequestPacket(kOwner, password), LoginVerdict);
}

Sent SendWeb(const Ports& p, const char* from, const std::string& password)
{
    return Send(from, p.web,
                "GET /right.jsp?UserID=" + std::to_string(kOwner) + "&UserPass=" + Md5(password) + " HTTP/1.1\r\n\r\n",
                WebVerdict);
}

Sent SendEntry(const Ports& p, const char* from, const std::string& password)
{
    return Send(from, p.room, EntryBytes(1001, password, {}), EntryVerdict);
}

Sent SendRoomPassword(const Ports& p, const char* from, const std::string& password)
{
    return Send(from, p.room, EntryBytes(1002, kRight, password == kRight ? "secret" : password), EntryVerdict);
}

// A door's try as one call: sent, and its verdict within waitMs.
template <Sent (*send)(const Ports&, const char*, const std::string&)>
Verdict TryAt(const Ports& p, const char* from, const std::string& password, int waitMs)
{
    return send(p, from, password).Read(waitMs);
}
constexpr auto LoginTry = TryAt<SendLogin>;

// Enters `room` on fd; the verdict of the entry.
Verdict Enter(int fd, int32_t room, const std::string& password, const std::string& roomPassword, int waitMs,
              int32_t user = kOwner)
{
    if (!crowd::SendAll(fd, EntryBytes(room, password, roomPassword, user)))
        return std::nullopt;
    return EntryVerdict(fd, waitMs);
}

// In room 1001, entered once from each address with the right password (the
// connection stays), the profile change's own password. The guesser from
// 127.0.0.9 is a member of his own (Bob), whose wrong tries slow his address.
struct ProfileDoor {
    std::map<std::string, std::unique_ptr<Fd>> members; // by address
    Verdict operator()(const Ports& p, const char* from, const std::string& password, int waitMs)
    {
        std::unique_ptr<Fd>& c = members[from];
        if (!c) {
            const bool bob = std::string(from) == "127.0.0.9";
            c = std::make_unique<Fd>(crowd::DialFrom(from, p.room));
            if (c->fd < 0 || Enter(c->fd, 1001, bob ? "pw2" : kRight, {}, 3000, bob ? 10002 : kOwner) != true)
                return std::nullopt;
        }
        sdk::engine::ModifyMyInfo m;
        m.PasswordMD5 = Md5(password);
        m.NickName = "Alice";
        m.FaceIndex = 1;
        if (!crowd::SendAll(c->fd, sdk::engine::EncodeFrame(m)))
            return std::nullopt;
        Verdict v;
        ReadFor(c->fd, waitMs, [&](const std::string& s) {
            for (const auto& msg : servertest::DecodeFrames(s)) {
                if (std::holds_alternative<sdk::engine::OnUserRenamed>(msg))
                    v = true;
                if (const auto* n = std::get_if<sdk::engine::OnChatMessage>(&msg);
                    n && n->Html.find("原密码错误") != std::string::npos)
                    v = false;
            }
            return v.has_value();
        });
        return v;
    }
};

// The doors, afresh for each service.
std::vector<Door> Doors()
{
    return {
        {"login request", TryAt<SendLogin>, true, SendLogin},
        {"right.jsp", TryAt<SendWeb>, true, SendWeb},
        {"room entry", TryAt<SendEntry>, true, SendEntry},
        {"room password", TryAt<SendRoomPassword>, true, SendRoomPassword, false},
        {"profile change",
         [profile = std::make_shared<ProfileDoor>()](const Ports& p, const char* from, const std::string& pw,
                                                     int waitMs) { return (*profile)(p, from, pw, waitMs); },
         false, nullptr, false},
    };
}

struct Service {
    servertest::FixtureData data;
    std::unique_ptr<server::DemoServer> srv;
    server::DemoServerOptions o;
    Ports ports{};
    // keep: the service keeps its state in the fixture folder (Restart).
    explicit Service(int64_t delayMs, bool keep = false)
    {
        o.DataFolder = data.Folder();
        if (keep)
            o.AccountStateFile = data.Folder() + "accounts.state";
        o.MinChatIntervalMs = 0; // only the pace of passwords holds the tries
        o.Passwords.FirstDelayMs = o.Passwords.MaxDelayMs = delayMs;
        o.Log = [](const std::string&) {};
        Start();
    }
    void Start()
    {
        srv = std::make_unique<server::DemoServer>();
        ports = srv->Start(o) ? Ports{srv->LoginPort(), srv->RoomPorts().at(0), srv->HttpPort()} : Ports{};
    }
    void Restart()
    {
        srv->Stop();
        Start();
    }
};

// How many of the tries have been answered (or closed) by now, waiting up
// to waitMs for at least `atLeast` of them.
size_t Answered(const std::vector<Sent>& tries, size_t atLeast = 0, int waitMs = 0)
{
    const int64_t end = crowd::NowMs() + waitMs;
    for (;;) {
        std::vector<pollfd> fds;
        for (const Sent& t : tries)
            fds.push_back({t.conn->fd, POLLIN, 0});
        const int64_t left = std::max<int64_t>(0, end - crowd::NowMs());
        poll(fds.data(), fds.size(), 0);
        size_t n = 0;
        for (const pollfd& p : fds)
            n += (p.revents & (POLLIN | POLLHUP)) != 0;
        if (n >= atLeast || left == 0)
            return n;
        poll(nullptr, 0, static_cast<int>(std::min<int64_t>(left, 20)));
    }
}

} // namespace

// At each door three wrong passwords from one address are answered at once;
// the next try from that address on that account or room waits, at that door
// and at the others, and so does one from a stranger's address. Its tries on
// another target are not held: every program of a machine may share the
// address. The owner, from the address he got in from before, is answered at
// once.
TEST(PasswordGuessing, AfterAFewWrongTriesAnAddressWaitsAtEveryDoorWhileTheOwnerGetsIn)
{
    const int kNone = 300; // a try that waits a minute gives no answer in this
    for (const Door& door : Doors()) {
        SCOPED_TRACE(door.name);
        Service s(60000);
        ASSERT_NE(s.ports.login, 0);
        ASSERT_EQ(door.tryIt(s.ports, "127.0.0.1", kRight, 3000), true) << "the owner gets in";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(door.tryIt(s.ports, "127.0.0.9", "wrong" + std::to_string(i), 3000), false) << "try " << i + 1;
        EXPECT_EQ(door.tryIt(s.ports, "127.0.0.9", kRight, kNone), std::nullopt) << "the next try waits";
        if (door.ownersAccount)
            EXPECT_EQ(LoginTry(s.ports, "127.0.0.9", kRight, kNone), std::nullopt) << "at the login port too";
        else
            EXPECT_EQ(LoginTry(s.ports, "127.0.0.9", kRight, 3000), true) << "another target is not held";
        EXPECT_EQ(door.tryIt(s.ports, "127.0.0.1", kRight, 3000), true) << "the owner gets in at once";
        if (door.strangersWait) {
            EXPECT_EQ(door.tryIt(s.ports, "127.0.0.10", kRight, kNone), std::nullopt) << "a stranger waits";
        }
    }
}

// A try held by the pace is answered before anything closes its connection:
// held past the idle time-out of a connection that never got in, it is
// judged when due, not closed unanswered; one that would wait past the
// longest hold is answered at once, not judged, with when to come back.
TEST(PasswordGuessing, AHeldTryIsAnsweredBeforeItsConnectionCloses)
{
    for (const Door& door : Doors()) {
        if (!door.send)
            continue;
        SCOPED_TRACE(door.name);
        Service s(3000);
        s.o.IdleTimeoutMs = 1000;
        s.Restart();
        ASSERT_NE(s.ports.login, 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(door.tryIt(s.ports, "127.0.0.9", "wrong" + std::to_string(i), 3000), false) << "try " << i + 1;
        EXPECT_EQ(door.send(s.ports, "127.0.0.9", "wrong3").Read(10000), false) << "judged when due";
    }
    Service s(60000);
    ASSERT_NE(s.ports.login, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(LoginTry(s.ports, "127.0.0.9", "wrong" + std::to_string(i), 3000), false);
    // The words, up to the seconds (which a busy machine may make one fewer).
    const std::string later = sdk::TryLaterText(60000).substr(0, sdk::TryLaterText(60000).find("60"));
    const struct {
        const char* door;
        uint16_t port;
        std::string bytes;
        std::string expect; // in what comes back
    } comeBack[] = {
        {"login request", s.ports.login, servertest::LoginRequestPacket(kOwner, kRight), later},
        {"room entry", s.ports.room, EntryBytes(1001, kRight, {}), later},
        {"right.jsp", s.ports.web,
         "GET /right.jsp?UserID=" + std::to_string(kOwner) + "&UserPass=" + Md5(kRight) + " HTTP/1.1\r\n\r\n",
         "Retry-After: "},
    };
    for (const auto& c : comeBack) {
        SCOPED_TRACE(c.door);
        Fd fd(crowd::DialFrom("127.0.0.9", c.port));
        ASSERT_TRUE(crowd::SendAll(fd.fd, c.bytes));
        const std::string got = ReadFor(fd.fd, 3000, [&](const std::string& r) { return r.find(c.expect) != std::string::npos; });
        EXPECT_NE(got.find(c.expect), std::string::npos) << "answered at once";
    }
}

// Descriptors this process holds open: the test's clients and the
// service's side of their connections, both live here.
size_t OpenDescriptors()
{
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// A try held by the pace whose sender leaves gives back its connection at
// once, not when the try falls due: departed guessers must not keep the
// service's descriptors (its places for newcomers) for the whole wait.
TEST(PasswordGuessing, ATryLeftWhileItWaitsGivesBackItsConnection)
{
    const int kHeld = 20;
    for (const Door& door : Doors()) {
        if (!door.send)
            continue;
        SCOPED_TRACE(door.name);
        Service s(8000); // within the web page's time-out, so that the page holds its tries too
        ASSERT_NE(s.ports.login, 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(door.tryIt(s.ports, "127.0.0.9", "wrong" + std::to_string(i), 3000), false);
        size_t during = 0;
        {
            std::vector<Sent> held;
            for (int i = 0; i < kHeld; ++i)
                held.push_back(door.send(s.ports, "127.0.0.9", "guess"));
            ASSERT_EQ(Answered(held, 1, 300), 0u) << "the tries wait";
            during = OpenDescriptors();
        }
        // Both ends of each held try go, well inside the 8 s it would wait.
        const size_t after = during - 2 * kHeld + 2;
        const int64_t end = crowd::NowMs() + 4000;
        while ((OpenDescriptors() > after || s.srv->HeldTries() != 0) && crowd::NowMs() < end)
            poll(nullptr, 0, 20);
        EXPECT_LE(OpenDescriptors(), after) << "the service still holds the departed tries' connections";
        EXPECT_EQ(s.srv->HeldTries(), 0u) << "the loop still lists the departed tries";
    }
}

// Tries sent in one batch on one connection are answered one by one at the
// pace: the later ones only after the delay, all of them in the end, and
// the right password among them signs in.
TEST(PasswordGuessing, TriesPipelinedOnOneConnectionKeepThePace)
{
    const int64_t kDelay = 150;
    Service s(kDelay);
    ASSERT_NE(s.ports.login, 0);
    std::string batch;
    for (int i = 0; i < 6; ++i)
        batch += servertest::LoginRequestPacket(kOwner, "wrong" + std::to_string(i));
    batch += servertest::LoginRequestPacket(kOwner, kRight);
    Fd c(crowd::DialFrom("127.0.0.9", s.ports.login));
    ASSERT_GE(c.fd, 0);
    const int64_t start = crowd::NowMs();
    ASSERT_TRUE(crowd::SendAll(c.fd, batch));
    const size_t want = 7 * sizeof(sdk::TLoginReplyPacket);
    const std::string replies = ReadFor(c.fd, 20000, [&](const std::string& r) { return r.size() >= want; });
    const int64_t took = crowd::NowMs() - start;
    ASSERT_EQ(replies.size(), want);
    sdk::TLoginReplyPacket last;
    std::memcpy(&last, replies.data() + want - sizeof last, sizeof last);
    EXPECT_EQ(last.UserID, kOwner);
    EXPECT_GE(took, 4 * kDelay) << "the last four tries each waited the delay";

    // The same at the room port: entries in one batch.
    std::string entries;
    for (int i = 0; i < 6; ++i)
        entries += sdk::engine::EncodeFrame(servertest::EnterRoomMessage(1001, kOwner, "wrong" + std::to_string(i)));
    Fd r(crowd::DialFrom("127.0.0.11", s.ports.room));
    ASSERT_GE(r.fd, 0);
    const int64_t roomStart = crowd::NowMs();
    ASSERT_TRUE(crowd::SendAll(r.fd, entries));
    size_t refused = 0;
    ReadFor(r.fd, 20000, [&](const std::string& bytes) {
        refused = 0;
        for (const auto& m : servertest::DecodeFrames(bytes))
            refused += std::holds_alternative<sdk::engine::OnEnterRoomFailed>(m);
        return refused == 6;
    });
    EXPECT_EQ(refused, 6u);
    EXPECT_GE(crowd::NowMs() - roomStart, 3 * kDelay) << "the last three waited the delay";
}

// A stranger holds thirty wrong tries at each door that guards another's
// password, from one address or from a new address of his network each
// time; the owner, from an address he never used, is judged at the next
// step, not behind them all.
TEST(PasswordGuessing, AnOwnerOnAFreshAddressIsJudgedBeforeAStrangersHeldTries)
{
    const size_t kHeld = 30;
    const struct {
        const char* name;
        std::string (*from)(size_t k);
    } strangers[] = {{"one address", [](size_t) { return std::string("127.0.0.9"); }},
                     {"an address each try", [](size_t k) { return "127.0.7." + std::to_string(k + 1); }}};
    for (const Door& door : Doors())
        for (const auto& stranger : strangers) {
            if (!door.send)
                continue; // only a door a stranger can knock on
            SCOPED_TRACE(std::string(door.name) + ", " + stranger.name);
            Service s(200);
            ASSERT_NE(s.ports.login, 0);
            size_t k = 0;
            for (int i = 0; i < 3; ++i, ++k)
                ASSERT_EQ(door.send(s.ports, stranger.from(k).c_str(), "wrong").Read(3000), false);
            std::vector<Sent> held;
            for (size_t i = 0; i < kHeld; ++i, ++k)
                held.push_back(door.send(s.ports, stranger.from(k).c_str(), "wrong" + std::to_string(i)));
            // His tries are answered one a step.
            ASSERT_GE(Answered(held, 1, 20000), 1u);
            const size_t before = Answered(held);
            ASSERT_LT(before + 5, kHeld);
            EXPECT_EQ(door.send(s.ports, "127.0.0.12", kRight).Read(20000), true) << "the owner gets in";
            EXPECT_LE(Answered(held), before + 3) << "the owner waited behind the stranger's tries";
        }
}

// The addresses an account or a room was opened from are still its owner's
// after a restart: a stranger's wrong tries do not slow him there.
TEST(PasswordGuessing, TheOwnersAddressesOutliveARestart)
{
    const int kNone = 300;
    for (const Door& door : Doors()) {
        if (!door.strangersWait)
            continue;
        SCOPED_TRACE(door.name);
        Service s(60000, true);
        ASSERT_NE(s.ports.login, 0);
        ASSERT_EQ(door.tryIt(s.ports, "127.0.0.1", kRight, 3000), true);
        s.Restart();
        ASSERT_NE(s.ports.login, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(door.tryIt(s.ports, "127.0.0.9", "wrong" + std::to_string(i), 3000), false);
        EXPECT_EQ(door.tryIt(s.ports, "127.0.0.10", kRight, kNone), std::nullopt) << "a stranger waits";
        EXPECT_EQ(door.tryIt(s.ports, "127.0.0.1", kRight, 3000), true) << "the owner gets in at once";
    }
}

namespace {

// The kept list of addresses of every account ("accounts") or room
// ("rooms") of the stopped service's database replaced by known, the
// items as given (comma-separated).
bool HandWritten(const std::string& folder, const std::string& where, const std::string& known)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(server::KeptDatabasePath(folder).c_str(), &db) != SQLITE_OK)
        return false;
    std::string sql;
    if (where == "accounts") {
        sql = "UPDATE accounts SET known='" + known + "' WHERE known<>''";
    } else {
        sql = "CREATE TEMP TABLE r AS SELECT DISTINCT room FROM room_items WHERE kind=4;"
              "DELETE FROM room_items WHERE kind=4;";
        int seq = 1000;
        for (size_t b = 0; b <= known.size();) {
            const size_t e = std::min(known.find(',', b), known.size());
            sql += "INSERT INTO room_items SELECT room, 4, " + std::to_string(seq++) + ", '" + known.substr(b, e - b) +
                   "', 0 FROM r;";
            b = e + 1;
        }
    }
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(db) > 0;
    sqlite3_close(db);
    return ok;
}

} // namespace

// An account or a room keeps the last eight addresses its owner came from,
// beyond a restart: the ninth pushes the oldest out, which then waits like
// a stranger's. A kept list that holds something other than an address
// (only a hand-written file can) keeps the addresses around it.
TEST(PasswordGuessing, TheOwnersLastEightAddressesAreKept)
{
    const int kNone = 300;
    const struct {
        const char* name;
        Sent (*send)(const Ports&, const char*, const std::string&);
        const char* file; // where the target's addresses are kept
    } doors[] = {{"login request", SendLogin, "accounts"}, {"room password", SendRoomPassword, "rooms"}};
    auto from = [](int i) { return "127.0.0." + std::to_string(i); };
    std::string eight;
    for (int i = 1; i <= 8; ++i)
        eight += from(i) + ",";
    // The kept list as the service wrote it, or one written by hand.
    const struct {
        const char* name;
        std::string known; // empty: as written
        bool firstKept;
    } lists[] = {
        {"nine used", "", false},
        {"eight and a name", eight + "owner.example", true},
        {"eight and an address of five parts", eight + "127.0.0.0.1", true},
        {"eight and one out of range", eight + "127.0.0.256", true},
        {"eight and a network", eight + "127.0.0.0/24", true},
    };
    for (const auto& door : doors)
        for (const auto& list : lists) {
            SCOPED_TRACE(std::string(door.name) + ", " + list.name);
            Service s(60000, true);
            ASSERT_NE(s.ports.login, 0);
            for (int i = 1; i <= 9; ++i)
                ASSERT_EQ(door.send(s.ports, from(i).c_str(), kRight).Read(3000), true) << i;
            s.srv->Stop();
            if (!list.known.empty()) {
                ASSERT_TRUE(HandWritten(s.data.Folder(), door.file, list.known));
            }
            s.Start();
            ASSERT_NE(s.ports.login, 0);
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(door.send(s.ports, "127.0.0.20", "wrong" + std::to_string(i)).Read(3000), false);
            EXPECT_EQ(door.send(s.ports, from(1).c_str(), kRight).Read(list.firstKept ? 3000 : kNone),
                      list.firstKept ? Verdict(true) : std::nullopt)
                << "the oldest";
            EXPECT_EQ(door.send(s.ports, from(2).c_str(), kRight).Read(3000), true);
            EXPECT_EQ(door.send(s.ports, from(8).c_str(), kRight).Read(3000), true);
        }
}
