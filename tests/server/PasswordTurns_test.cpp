// The pace of wrong passwords at its limits, at the room's door with the
// service's clock in the test's hand: each try is a connection of its own
// from an address, held by the door while it is not due and offered again
// when it is, and its verdict is what that connection reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestClient.h"
#include "libs/sdk/EntryRules.h"
#include "server/PasswordPace.h"
#include "server/RoomService.h"

using namespace sdk::engine;

namespace password_turns {

constexpr int32_t kAccount = 3;

// The pace as the service keeps it, but holding a try as long as its turn
// takes: the turns are what these tests follow, and a try told to come back
// would leave them (ATryHeldPastTheBoundIsAnsweredWithWhenToComeBack keeps
// the service's bound).
server::PasswordPaceLimits Turns()
{
    server::PasswordPaceLimits limits;
    limits.MaxHoldMs = 3600000;
    return limits;
}

class Guesses : public ::testing::Test {
protected:
    void Make(server::PasswordPaceLimits limits = Turns())
    {
        server::Account a;
        a.UserID = kAccount;
        a.Name = a.NickName = "owner";
        a.PasswordMD5 = server::Md5Hex("pw");
        accounts = std::make_unique<server::AccountStore>(std::vector<server::Account>{a});
        server::RoomConfig r;
        r.RoomID = 1001;
        r.Name = "Room";
        data.Rooms = {r};
        server::RoomOptions o{0, [this] { return now; }};
        pace = o.Passwords = std::make_shared<server::PasswordPace>(limits);
        rooms = std::make_unique<server::RoomService>(
            *accounts, data, server::RoomHooks{[this](server::SessionID s, std::string_view f) { inbox[s] += f; }}, o);
    }
    // A try on a new connection from the address; its session. An account
    // other than kAccount does not exist.
    int32_t Try(const std::string& from, const std::string& password, int32_t account = kAccount)
    {
        const int32_t s = next++;
        rooms->OnConnect(s, from);
        held[s] = {EnterRoom{1001, account, "", server::Md5Hex(password), 31001, 0}, 0};
        Offer(s);
        return s;
    }
    // The clock moves to t; every held try due by then is offered again, the
    // earliest first (those due together in the order they came).
    void At(int64_t t)
    {
        now = t;
        for (;;) {
            auto first = held.end();
            for (auto it = held.begin(); it != held.end(); ++it)
                if (it->second.due <= now && (first == held.end() || it->second.due < first->second.due))
                    first = it;
            if (first == held.end())
                return;
            Offer(first->first);
        }
    }
    // The connection closes with its try held.
    void Close(int32_t s)
    {
        held.erase(s);
        rooms->OnClose(s);
    }
    // What the connection was told: let in, refused, or nothing yet (or
    // only when to come back: not judged).
    std::optional<bool> Verdict(int32_t s)
    {
        for (const Message& m : servertest::DecodeFrames(inbox[s])) {
            if (std::holds_alternative<OnEnterRoom>(m))
                return true;
            if (const auto* f = std::get_if<OnEnterRoomFailed>(&m); f && !sdk::IsTryLaterText(f->Reason))
                return false;
        }
        return std::nullopt;
    }
    // Three wrong tries answered at once (the free ones), from these addresses in turn.
    void SpendTheFreeTries(const std::vector<std::string>& from)
    {
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(Verdict(Try(from[i % from.size()], "wrong")), false) << i;
    }

    struct Held {
        Message msg;
        int64_t due;
    };
    void Offer(int32_t s)
    {
        ++offers;
        const int64_t due = rooms->OnMessage(s, held[s].msg);
        if (due == 0)
            held.erase(s);
        else
            held[s].due = due;
    }

    int64_t now = 1000000;
    server::ServerData data;
    std::unique_ptr<server::AccountStore> accounts;
    std::unique_ptr<server::RoomService> rooms;
    std::map<server::SessionID, std::string> inbox;
    std::map<int32_t, Held> held;
    int32_t next = 100;
    size_t offers = 0; // tries offered to the door, first or again
    std::shared_ptr<server::PasswordPace> pace;
};

// Three wrong tries are free; then each next one from the address waits
// 1, 2, 4 and 8 s after the last, and never longer: a ms before its wait it
// has no answer, at the wait it is refused.
TEST_F(Guesses, WrongTriesWaitOneTwoFourThenEightSecondsAfterThreeFree)
{
    Make();
    SpendTheFreeTries({"10.0.0.9"});
    for (const int64_t wait : {1000, 2000, 4000, 8000, 8000, 8000}) {
        SCOPED_TRACE(wait);
        const int64_t sent = now;
        const int32_t s = Try("10.0.0.9", "wrong");
        At(sent + wait - 1);
        EXPECT_EQ(Verdict(s), std::nullopt);
        At(sent + wait);
        EXPECT_EQ(Verdict(s), false);
    }
}

// The address whose turn came first has half a second to take it: one that
// closed its connection instead holds a worse placed try that long, and no
// longer.
TEST_F(Guesses, ATurnNotTakenHoldsTheNextForHalfASecond)
{
    Make();
    SpendTheFreeTries({"10.0.0.9", "10.0.1.2", "10.0.0.9"});
    const int64_t start = now;
    const int32_t guesser = Try("10.0.0.9", "wrong");
    At(start + 1);
    const int32_t better = Try("10.0.1.1", "wrong"); // the newer: goes first
    Close(better);
    At(start + 1000 + 499);
    EXPECT_EQ(Verdict(guesser), std::nullopt) << "the turn of the first placed is still open";
    At(start + 1000 + 500);
    EXPECT_EQ(Verdict(guesser), false);
}

// A try from a network that made no wrong try lately is judged at once,
// however many a stranger holds on the account; one from the guesser's
// network takes its turn after his held try. A /24 ends at a.b.c.255 and a
// /64 at its last address; the next one is another network.
TEST_F(Guesses, AFreshNetworkIsJudgedAtOnceAndItEndsAtTheLastAddressOfA24OrA64)
{
    struct Case {
        const char* name;
        std::vector<std::string> spent; // the guesser's free tries
        std::string guesser;            // then his held try, from an address that made none
        std::string owner;
        bool ownerFirst;
    };
    const std::vector<std::string> top = {"10.0.0.253", "10.0.0.254", "10.0.0.255"};
    const std::vector<std::string> bottom = {"10.0.0.0", "10.0.0.1", "10.0.0.2"};
    const std::vector<std::string> top6 = {"2001:db8::ffff:ffff:ffff:fffd", "2001:db8::ffff:ffff:ffff:fffe",
                                           "2001:db8::ffff:ffff:ffff:ffff"};
    const std::vector<std::string> bottom6 = {"2001:db8::", "2001:db8::1", "2001:db8::2"};
    const std::vector<std::string> mapped = {"::ffff:10.0.0.253", "::ffff:10.0.0.254", "::ffff:10.0.0.255"};
    const Case cases[] = {
        {"the next /24", top, "10.0.0.252", "10.0.1.0", true},
        {"the previous /24", bottom, "10.0.0.3", "9.255.255.255", true},
        {"the first of the same /24", top, "10.0.0.252", "10.0.0.0", false},
        {"the last of the same /24", bottom, "10.0.0.3", "10.0.0.255", false},
        {"the next /64", top6, "2001:db8::ffff:ffff:ffff:fffc", "2001:db8:0:1::", true},
        {"the previous /64", bottom6, "2001:db8::3", "2001:db7:ffff:ffff:ffff:ffff:ffff:ffff", true},
        {"the first of the same /64", top6, "2001:db8::ffff:ffff:ffff:fffc", "2001:db8::", false},
        {"the last of the same /64", bottom6, "2001:db8::3", "2001:db8::ffff:ffff:ffff:ffff", false},
        // An IPv4 peer seen through an IPv6 socket keeps its own /24.
        {"the same /24 written as IPv6", top, "10.0.0.252", "::ffff:10.0.0.9", false},
        {"the next /24, both written as IPv6", mapped, "::ffff:10.0.0.252", "::ffff:10.0.1.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        inbox.clear();
        held.clear();
        SpendTheFreeTries(c.spent);
        const int64_t start = now;
        const int32_t guesser = Try(c.guesser, "wrong");
        At(start + 1);
        const int32_t owner = Try(c.owner, "pw");
        EXPECT_EQ(Verdict(owner).has_value(), c.ownerFirst) << "at once";
        At(start + 1000);
        EXPECT_EQ(Verdict(owner), true) << "at once, or at the step as the newer";
        EXPECT_EQ(Verdict(guesser).has_value(), c.ownerFirst) << "the guesser at his step, or after the owner";
        At(start + 60000);
        EXPECT_EQ(Verdict(owner), true) << "in the end";
    }
}

// However many tries wait on the account, up to the turns' bound and past
// it, the owner on an address he never used is judged at once from a clean
// network, and at the next step from a network counted with the
// strangers' (his wide network past its clean tries), even when every
// stranger's try is offered before his; the strangers' tries go one a step.
TEST_F(Guesses, AtTheBoundOfHeldTriesTheOwnerStillGoesNext)
{
    const size_t bound = server::PasswordPaceLimits{}.WaitingPerTarget;
    const struct {
        const char* name;
        std::string owner;
        int64_t judged; // after the start
    } owners[] = {{"a clean network", "10.8.0.1", 1}, {"a network of a wide one past its clean tries", "10.9.250.1", 1000}};
    for (const auto& o : owners)
        for (const size_t strangers : {bound - 1, bound, bound + 1}) {
            SCOPED_TRACE(std::string(o.name) + ", " + std::to_string(strangers));
            server::PasswordPaceLimits limits = Turns();
            limits.WideFreeTries = 2;
            Make(limits);
            inbox.clear();
            held.clear();
            SpendTheFreeTries({"10.9.1.1", "10.9.2.1"}); // the strangers' networks
            const int64_t start = now;
            std::vector<int32_t> tries;
            for (size_t i = 0; i < strangers; ++i)
                tries.push_back(Try("10.9." + std::to_string(i / 200 + 1) + "." + std::to_string(i % 200 + 2), "wrong"));
            At(start + 1);
            const int32_t owner = Try(o.owner, "pw");
            At(start + o.judged - 1);
            EXPECT_EQ(Verdict(owner).has_value(), o.judged == 1);
            At(start + o.judged);
            EXPECT_EQ(Verdict(owner), true);
            EXPECT_EQ(std::count_if(tries.begin(), tries.end(), [&](int32_t s) { return Verdict(s).has_value(); }), 0);
            At(start + 1000 + 8000 * 3);
            EXPECT_LE(std::count_if(tries.begin(), tries.end(), [&](int32_t s) { return Verdict(s).has_value(); }), 5)
                << "one a step";
        }
}

// Strangers' tries kept waiting on the account, each from a network that
// made no wrong try (so placed before any that did), hold back no owner who
// comes later by the other lane: after one typo of his own on an address he
// never used, or on a fresh address of a wide network that guessed, his
// right password is judged at the next step, not after every waiting guess.
TEST_F(Guesses, StrangersWaitingTriesHoldBackNoOwnerWhoComesLater)
{
    const struct {
        const char* name;
        std::string owner;
        bool typo; // a wrong try of his own from there first
    } owners[] = {{"after one typo", "10.30.0.1", true}, {"on a fresh /24 of a guessing /16", "10.9.250.1", false}};
    for (const auto& o : owners) {
        SCOPED_TRACE(o.name);
        server::PasswordPaceLimits limits = Turns();
        limits.WideFreeTries = 2;
        Make(limits);
        inbox.clear();
        held.clear();
        SpendTheFreeTries({"10.9.1.1", "10.9.2.1"});
        for (int i = 0; i < 2; ++i) // the rest of the clean allowance
            ASSERT_EQ(Verdict(Try("10." + std::to_string(40 + i) + ".0.1", "wrong")), false) << i;
        if (o.typo) {
            now += 8000; // a step of the other lane, so that his typo is judged when sent
            ASSERT_EQ(Verdict(Try(o.owner, "typo")), false);
        }
        const int64_t start = now;
        std::vector<int32_t> tries;
        for (int i = 0; i < 20; ++i)
            tries.push_back(Try("10.9." + std::to_string(10 + i) + ".1", "wrong"));
        At(start + 1);
        const int32_t owner = Try(o.owner, "pw");
        for (int64_t t = start + 100; t <= start + 8000; t += 100)
            At(t);
        EXPECT_EQ(Verdict(owner), true) << "the next step";
    }
}

// A try is held at most MaxHoldMs: one that would wait longer is answered
// at once, not judged, with when to come back, in words the reconnect takes
// for a refusal that may pass.
TEST_F(Guesses, ATryHeldPastTheBoundIsAnsweredWithWhenToComeBack)
{
    server::PasswordPaceLimits limits;
    limits.FirstDelayMs = limits.MaxDelayMs = 60000; // far beyond the bound
    Make(limits);
    SpendTheFreeTries({"10.0.0.9"});
    const int32_t s = Try("10.0.0.9", "pw");
    std::optional<std::string> reason;
    for (const Message& m : servertest::DecodeFrames(inbox[s]))
        if (const auto* f = std::get_if<OnEnterRoomFailed>(&m))
            reason = f->Reason;
    ASSERT_TRUE(reason.has_value()) << "answered at once";
    EXPECT_EQ(*reason, sdk::TryLaterText(60000));
    EXPECT_EQ(sdk::ClassifyEntryRefusal(*reason), sdk::TEntryRefusal::Passing) << *reason;
    EXPECT_FALSE(held.count(s)) << "taken";
    EXPECT_EQ(Verdict(Try("10.0.0.9", "pw")), std::nullopt) << "the pace still holds the address";
}

// The tables of wrong tries when full forget the entry wrong least
// recently: with room for two, a third address's wrong tries make the first
// look clean again, never the second, which is still counted.
TEST_F(Guesses, AFullTableForgetsTheEntryWrongLeastRecently)
{
    server::PasswordPaceLimits limits = Turns();
    limits.MaxAddresses = 2;
    Make(limits);
    const std::vector<std::string> from = {"10.1.0.1", "10.2.0.1", "10.3.0.1"}; // networks and wide ones apart
    for (const std::string& a : from)
        for (int i = 0; i < 3; ++i) {
            now += 10;
            ASSERT_EQ(Verdict(Try(a, "wrong", 999)), false) << a << " " << i;
        }
    EXPECT_EQ(Verdict(Try(from[0], "wrong", 999)), false) << "forgotten: at once";
    EXPECT_EQ(Verdict(Try(from[2], "wrong", 999)), std::nullopt) << "the newest is still counted";
}

// A try from a fresh network on an account whose other lane waits is judged
// at once while its wide network made fewer than WideFreeTries wrong tries
// lately, and waits with that many.
TEST_F(Guesses, AWideNetworkIsCleanBelowItsFreeTries)
{
    const server::PasswordPaceLimits limits = Turns();
    for (const int wrong : {limits.WideFreeTries - 1, limits.WideFreeTries}) {
        SCOPED_TRACE(wrong);
        Make(limits);
        inbox.clear();
        held.clear();
        for (int i = 0; i < wrong; ++i) // on no account, each from a /24 of its own
            ASSERT_EQ(Verdict(Try("10.7." + std::to_string(i) + ".1", "wrong", 999)), false) << i;
        SpendTheFreeTries({"10.9.1.1"}); // the other lane then waits a second
        EXPECT_EQ(Verdict(Try("10.7.200.1", "pw")).has_value(), wrong < limits.WideFreeTries);
    }
}

// What counts as one address: an IPv4 address, an IPv6 /64 (its holder has
// all of it). Three wrong tries on an account that does not exist, then a
// fourth: it waits only when all four came from one address so counted.
TEST_F(Guesses, AnAddressIsAnIPv4AddressOrAnIPv6Slash64)
{
    const struct {
        const char* name;
        std::vector<std::string> from; // the four tries
        bool fourthWaits;
    } cases[] = {
        {"one IPv4 address", {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1"}, true},
        {"one IPv4 address, once written as IPv6", {"10.0.0.1", "10.0.0.1", "10.0.0.1", "::ffff:10.0.0.1"}, true},
        {"four IPv4 addresses of a /24", {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}, false},
        {"four addresses of an IPv6 /64",
         {"2001:db8:0:1::1", "2001:db8:0:1::2", "2001:db8:0:1:ffff::", "2001:db8:0:1:ffff:ffff:ffff:ffff"}, true},
        {"four IPv6 /64s", {"2001:db8:0:1::1", "2001:db8:0:2::1", "2001:db8:0:3::1", "2001:db8:0:4::1"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        inbox.clear();
        held.clear();
        for (size_t i = 0; i < 3; ++i)
            ASSERT_EQ(Verdict(Try(c.from[i], "wrong", 999)), false) << i;
        EXPECT_EQ(Verdict(Try(c.from[3], "wrong", 999)).has_value(), !c.fourthWaits);
    }
}

// The tables of wrong tries when full: a stranger with more addresses than
// they hold, in as many networks and wide networks, makes a wrong try from
// each (on no account, then more beyond); the tables stay within their
// bound, and the owner's right password from an address he never used is
// judged at once, whether or not the tables ever counted his network.
TEST_F(Guesses, FullTablesCostTheOwnerNoWait)
{
    const size_t kBound = 64;
    for (const char* owner : {"172.16.0.1", "10.3.0.9"}) { // a network never counted, one forgotten
        SCOPED_TRACE(owner);
        server::PasswordPaceLimits limits = Turns();
        limits.MaxAddresses = kBound;
        Make(limits);
        inbox.clear();
        held.clear();
        ASSERT_EQ(Verdict(Try("10.3.0.7", "wrong", 999)), false);
        for (size_t i = 0; i < 3 * kBound; ++i) {
            now += 10;
            ASSERT_EQ(Verdict(Try("10." + std::to_string(4 + i / 250) + "." + std::to_string(i % 250) + ".1", "wrong", 999)), false);
        }
        EXPECT_LE(pace->Counted(), 4 * kBound); // addresses, their tries by target, networks, wide ones
        for (int i = 0; i < 5; ++i) // a trickle from beyond
            Try("10.200." + std::to_string(i) + ".1", "wrong", 999);
        EXPECT_EQ(Verdict(Try(owner, "pw")), true) << "at once";
    }
}

// An owner's known addresses are his last eight while the service runs:
// the ninth he uses pushes the first out, which then waits like a
// stranger's address when his account is guessed.
TEST_F(Guesses, AnOwnerKeepsHisLastEightAddressesWhileRunning)
{
    Make();
    const auto from = [](int i) { return "10.5." + std::to_string(i) + ".1"; };
    for (int i = 1; i <= 9; ++i)
        ASSERT_EQ(Verdict(Try(from(i), "pw")), true) << i;
    const std::vector<std::string> known = pace->KnownOf(server::PasswordPace::Account(kAccount));
    ASSERT_EQ(known.size(), 8u);
    EXPECT_EQ(known.front(), from(2));
    EXPECT_EQ(known.back(), from(9));
    // A stranger on the first's network makes it the other lane's.
    SpendTheFreeTries({"10.5.1.200"});
    const int64_t start = now;
    const int32_t first = Try(from(1), "pw");
    EXPECT_EQ(Verdict(first), std::nullopt) << "the first is a stranger's address now";
    EXPECT_EQ(Verdict(Try(from(2), "pw")), true);
    EXPECT_EQ(Verdict(Try(from(9), "pw")), true);
    At(start + 60000);
    EXPECT_EQ(Verdict(first), true);
}

// Tries from clean networks are judged at once while the account's clean
// allowance lasts, then one a step; a stranger who keeps many of them
// waiting, each from a wide network never wrong, holds back no one who
// comes later: the owner from a fresh network takes the next step.
TEST_F(Guesses, CleanTriesKeptWaitingHoldBackNoOneWhoComesLater)
{
    const server::PasswordPaceLimits limits = Turns();
    Make(limits);
    for (int i = 0; i < limits.CleanTries; ++i)
        ASSERT_EQ(Verdict(Try("10." + std::to_string(20 + i) + ".0.1", "wrong")), false) << "at once " << i;
    const int64_t start = now;
    std::vector<int32_t> tries;
    for (int i = 0; i < 30; ++i)
        tries.push_back(Try("10." + std::to_string(40 + i) + ".0.1", "wrong"));
    const auto judged = [&] {
        return std::count_if(tries.begin(), tries.end(), [&](int32_t s) { return Verdict(s).has_value(); });
    };
    EXPECT_EQ(judged(), 0) << "the allowance is spent";
    At(start + 1);
    const int32_t owner = Try("10.99.0.1", "pw");
    At(start + limits.CleanEveryMs - 1);
    EXPECT_EQ(Verdict(owner), std::nullopt);
    At(start + limits.CleanEveryMs);
    EXPECT_EQ(Verdict(owner), true) << "the next step";
    EXPECT_EQ(judged(), 0);
    offers = 0;
    for (int64_t t = start + limits.CleanEveryMs; t <= start + 10 * limits.CleanEveryMs; t += 100)
        At(t);
    EXPECT_GE(judged(), 8) << "then the stranger's, one a step";
    EXPECT_LE(offers, static_cast<size_t>(4 * judged() + 8)) << "a step wakes about one";
    EXPECT_LE(judged(), 10);
}

// A step of the pace wakes about one held try, not every one: with the
// turns full, each try is told to come back when its place could come, so
// the tries offered again over twenty steps are a few per step.
TEST_F(Guesses, AStepWakesAboutOneHeldTry)
{
    const size_t bound = server::PasswordPaceLimits{}.WaitingPerTarget;
    Make();
    SpendTheFreeTries({"10.9.1.1", "10.9.2.1", "10.9.1.1"});
    std::vector<int32_t> tries;
    for (size_t i = 0; i < bound; ++i)
        tries.push_back(Try("10.9." + std::to_string(i / 200 + 1) + "." + std::to_string(i % 200 + 2), "wrong"));
    const int64_t start = now;
    offers = 0;
    for (int64_t t = start; t <= start + 20 * 8000; t += 100)
        At(t);
    const size_t judged =
        std::count_if(tries.begin(), tries.end(), [&](int32_t s) { return Verdict(s).has_value(); });
    EXPECT_GE(judged, 18u) << "one a step, at most 8 s";
    EXPECT_LE(offers, 4 * judged + 8) << "tries offered again over " << judged << " steps";
}

} // namespace password_turns

namespace password_turns {

// Every program of a machine may connect from one address: a guesser's wrong
// tries there on one account hold his tries on it, not the other owners who
// sign in from that address, nor a room's password.
TEST(SharedAddress, WrongTriesOnOneTargetHoldNoOtherTarget)
{
    server::PasswordPace pace;
    const int64_t now = 1000000;
    const std::string machine = "127.0.0.1";
    using P = server::PasswordPace;
    for (int32_t id : {1, 2})
        pace.Passed(machine, P::Account(id), now); // both owners signed in from here before
    const int64_t later = now + 30 * 8000;
    for (int64_t t = now; t <= later; t += 8000)
        pace.Failed(machine, P::Account(1), t);
    EXPECT_GT(pace.DueAt(machine, P::Account(1), later), later) << "the guessed account waits";
    EXPECT_LE(pace.DueAt(machine, P::Account(2), later), later) << "another owner of the machine";
    EXPECT_LE(pace.DueAt(machine, P::Account(3), later), later) << "an account never opened here";
    EXPECT_LE(pace.DueAt(machine, P::Room(1001), later), later) << "a room's password";
}

} // namespace password_turns
