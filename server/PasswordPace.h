#pragma once
// How fast passwords are answered, wherever the service checks one
// (sign-in, the hall page, entering a room and its password, a profile
// change): every door asks DueAt before it judges a try and tells Failed or
// Passed after, so one address or one account gets the same pace at all of
// them.
//
// Wrong passwords are counted per source address (an IPv6 /64 counts as one
// address: its holder has all of it), per network (/24, /64) and per wide
// network (/16, /48). After a few from an address on one target, its next
// try there waits a delay that doubles with each further one up to a bound;
// a try is never refused, only answered later. The wait stays on that
// target: every program of a machine may share one address, and its other
// users' accounts are none of the guesser's. A quiet while forgets them. Each table is
// bounded: when full, the entry wrong least recently is forgotten (expiry
// walks only what expired), so a stranger who fills it costs nobody else a
// wait; he only makes his own oldest addresses look clean again.
//
// On a target (an account or a room's password) tries from addresses it was
// never opened from go by one of two lanes, each its own pace:
// - clean: the address and its network made no wrong try lately, and its
//   wide network fewer than WideFreeTries. Such a try has nothing to pay and
//   is judged at once while the target's clean allowance lasts (CleanTries,
//   then one every CleanEveryMs), so an owner on a fresh address is not held
//   behind strangers' wrong tries elsewhere;
// - the rest: after FreeTries wrong ones on the target, one is judged per
//   delay (1, 2, 4, 8 s), in turns.
// An address that once gave the right password is the owner's (the last
// KnownPerTarget are kept, beyond a restart too: KnownOf, Restore): the
// target's lanes do not hold him there. So one target is guessed at most
// CleanTries + 3600000 / CleanEveryMs an hour by the clean lane (each try
// from a network never wrong in ForgetMs) and 3600000 / MaxDelayMs by the
// other, whatever the number of addresses.
//
// Tries waiting in a lane take turns: the one from the owner's known wide
// network, then one whose network and address are within their free tries,
// then the newest goes first, so that tries kept waiting hold back no one
// who comes later (to stay ahead of a try, a guesser must bring a new one
// for every step before it, from an address and a network within their
// free tries). Each is told to come back when its place in the turns could
// come (one step per try ahead of it), so a step wakes about one try, not
// every try held.
//
// Right passwords at sign-in keep a pace of their own per account
// (SignInDue, SignedIn), so that one account signing in by the thousand
// cannot churn the service's connections.
//
// A try that must wait is held by its door, not slept on: the door answers
// it when it is due, and nothing else waits for it. No try is held longer
// than MaxHoldMs (Hold): one still not due then is answered, not judged,
// with when to come back, before anything (a time-out, a client's patience)
// closes its connection.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace server {

// The network an address belongs to, as counted where one holder has many
// addresses: "a.b.c.0/24" for IPv4 (also when written as IPv6,
// ::ffff:a.b.c.d), its first 64 bits and "::/64" for IPv6; empty for what is
// neither.
std::string NetworkOf(const std::string& address);
// The wider network: "a.b.0.0/16" for IPv4, the first 48 bits for IPv6.
std::string WideNetworkOf(const std::string& address);
// What counts as one address: an IPv4 address (as dotted numbers, however it
// was written), an IPv6 address's /64; the text itself for what is neither.
std::string AddressKeyOf(const std::string& address);

// A pace of so many at once, then one every everyMs: full until first used.
struct TokenBucket {
    double Tokens = -1; // below 0: not filled yet (full)
    int64_t At = 0;
    // The tokens there at now, refilled up to burst.
    double Fill(int burst, int64_t everyMs, int64_t now);
};

struct PasswordPaceLimits {
    int FreeTries = 3;              // wrong ones answered at once
    int64_t FirstDelayMs = 1000;    // after them; doubled each time
    int64_t MaxDelayMs = 8000;      // below the web page's time-out and the client's wait for a sign-in
    int64_t ForgetMs = 10 * 60 * 1000; // quiet this long, the count is gone
    size_t MaxAddresses = 65536;    // entries of each table (addresses, networks, wide networks)
    size_t KnownPerTarget = 8;      // addresses remembered as a target's owner's
    size_t WaitingPerTarget = 256;  // addresses taking turns on one target; beyond, the worst placed wait unlisted
    int64_t TurnSlackMs = 500;      // an address whose turn came has this long to take it
    int CleanTries = 4;             // tries from clean networks judged at once on one target...
    int64_t CleanEveryMs = 4000;    // ...and then one this often
    int WideFreeTries = 16;         // a wide network with this many recent wrong tries is no longer clean
    int SignIns = 4;                // right sign-ins of one account at once...
    int64_t SignInEveryMs = 2000;   // ...and then one this often
    // A try is held at most this long: one step of the slowest pace and its
    // slack, below the web page's time-out and the client's wait for a sign-in.
    int64_t MaxHoldMs = 9000;
};

class PasswordPace {
public:
    explicit PasswordPace(PasswordPaceLimits limits = {}) : limits_(limits) {}

    // Targets: an account's password, a room's password.
    static std::string Account(int32_t id) { return "a" + std::to_string(id); }
    static std::string Room(int32_t id) { return "r" + std::to_string(id); }
    // The id of an account's or a room's target; 0 when it is not one.
    static int32_t AccountOf(const std::string& target) { return IdOf(target, 'a'); }
    static int32_t RoomOf(const std::string& target) { return IdOf(target, 'r'); }

    // Monotonic ms from which a try from peer on target may be judged (not
    // after now: at once). An empty target (no such account) counts the
    // address alone.
    int64_t DueAt(const std::string& peer, const std::string& target, int64_t now);
    void Failed(const std::string& peer, const std::string& target, int64_t now);
    void Passed(const std::string& peer, const std::string& target, int64_t now);

    // Whether a door may hold a try due at `due` (later than now) that it
    // first held at heldSince (0: not held yet, set to now). False when that
    // would pass MaxHoldMs: the door answers it now with when to come back
    // (due - now), and heldSince is 0 again; a judged try sets it to 0 too.
    bool Hold(int64_t& heldSince, int64_t due, int64_t now) const;

    // When an account's next sign-in with the right password may be
    // answered; SignedIn counts one that was.
    int64_t SignInDue(const std::string& target, int64_t now);
    void SignedIn(const std::string& target, int64_t now);

    // The addresses a target was opened from, most recent last; what a
    // restart kept is given back with Restore (valid addresses only).
    std::vector<std::string> KnownOf(const std::string& target) const;
    void Restore(const std::string& target, const std::vector<std::string>& known);
    // Heard when a target's known addresses changed (to keep them).
    std::function<void(const std::string& target)> KnownChanged;

    // Entries of the address, address-and-target, network and wide network
    // tables (each stays within MaxAddresses).
    size_t Counted() const { return addresses_.Size() + networks_.Size() + wide_.Size() + tries_.Size(); }

private:
    struct Count {
        int Failures = 0;
        int64_t Last = 0;
    };
    using Bucket = TokenBucket;
    // Counts by key, bounded: the least recently wrong are in front, so
    // what expired is taken from the front and, when full, the front goes.
    class Table {
    public:
        Count Get(const std::string& key, int64_t now, int64_t forgetMs) const; // none when forgotten
        int Failures(const std::string& key, int64_t now, int64_t forgetMs) const
        {
            return Get(key, now, forgetMs).Failures;
        }
        // The count after one more wrong try of key.
        const Count& Fail(const std::string& key, int64_t now, int64_t forgetMs, size_t most);
        size_t Size() const { return counts_.size(); }

    private:
        void Expire(int64_t now, int64_t forgetMs);
        struct Entry {
            Count C;
            std::list<std::string>::iterator Order;
        };
        std::unordered_map<std::string, Entry> counts_;
        std::list<std::string> order_; // least recently wrong first
    };
    // Where an address stands: its keys, and whether it may go by the clean lane.
    struct Source {
        std::string Address, Network, Wide;
        bool Clean = false;
    };
    // A place in the turns, lowest first: the other lane, not from a wide
    // network the owner used, a network past its free tries, an address
    // past them, since when it waits (the newest first).
    using Place = std::tuple<bool, bool, bool, bool, int64_t>;
    // An address with tries held on a target: since when it waits, when it
    // was told to ask again, its lane and its place when it last asked.
    struct Wait {
        int64_t Since = 0;
        int64_t Until = 0;
        bool Clean = false;
        Place Spot;
    };
    struct Target {
        // Strangers' wrong tries, both lanes; Last is the other lane's last.
        Count Strangers;
        int64_t StrangersSeen = 0; // the last of either lane
        Bucket CleanAllowance;
        Bucket SignIns;
        std::vector<std::string> Known; // most recent last
        std::map<std::string, Wait> Waiting;
    };
    static int32_t IdOf(const std::string& target, char kind);
    Source SourceOf(const std::string& peer, int64_t now) const;
    // When peer's try may go as far as the other addresses waiting on t in
    // its lane are concerned (its turn), listing it among them if it must
    // wait; stepsFrom: the wrong tries the other lane's delay counts from.
    int64_t Turn(Target& t, const std::string& peer, const Source& from, int64_t due, int stepsFrom, int64_t now);
    void ForgetStrangers(Target& t, int64_t now) const;
    int64_t Delay(int failures) const; // after the failures-th wrong try
    int64_t Due(const Count& c) const;
    static double Fill(Bucket& b, int burst, int64_t everyMs, int64_t now);
    static int64_t TokenAt(const Bucket& b, int64_t everyMs, int64_t now);
    bool Known(const std::string& peer, const Target& t) const;
    static std::string TriesKey(const Source& from, const std::string& target) { return from.Address + ' ' + target; }

    PasswordPaceLimits limits_;
    Table addresses_;
    Table tries_; // by address and target: the wait wrong tries cost
    Table networks_;
    Table wide_;
    std::map<std::string, Target> targets_;
};

} // namespace server
