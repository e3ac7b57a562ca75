#pragma once
// How fast wrong passwords are answered, wherever the service checks one
// (sign-in, the hall page, entering a room and its password, a profile
// change): every door asks DueAt before it judges a try and tells Failed or
// Passed after, so one address or one account gets the same pace at all of
// them.
//
// Wrong passwords are counted per source address and per target (an account
// or a room's password). After a few, the next try from that address, or on
// that target, waits a delay that doubles with each further one up to a
// bound; it is never refused, only answered later. A quiet while forgets
// them. The target's count is kept only for addresses it was never opened
// from: an address that once gave the right password is the owner's, and
// strangers guessing elsewhere do not slow him there. Those addresses are
// kept with the account or room beyond a restart (KnownOf, Restore).
//
// Tries held on one target take turns by address: when the target's next
// try is due, the waiting address whose network (NetworkOf), and then
// itself, has the fewest recent wrong tries goes first (then the one
// waiting longest), so an owner on a fresh address is judged at the next
// step however many tries a stranger's addresses of another network hold.
//
// A try that must wait is held by its door, not slept on: the door answers
// it when it is due, and nothing else waits for it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace server {

// The network an address belongs to, as counted where one holder has many
// addresses: "a.b.c.0/24" for IPv4 (also when written as IPv6,
// ::ffff:a.b.c.d), its first 64 bits and "::/64" for IPv6; empty for what is
// neither.
std::string NetworkOf(const std::string& address);

struct PasswordPaceLimits {
    int FreeTries = 3;              // wrong ones answered at once
    int64_t FirstDelayMs = 1000;    // after them; doubled each time
    int64_t MaxDelayMs = 8000;      // below the web page's time-out and the client's wait for a sign-in
    int64_t ForgetMs = 10 * 60 * 1000; // quiet this long, the count is gone
    size_t MaxAddresses = 65536;    // addresses (and networks) counted one by one; beyond, new ones share a count
    size_t KnownPerTarget = 8;      // addresses remembered as a target's owner's
    size_t WaitingPerTarget = 256;  // addresses taking turns on one target; beyond, the worst placed wait unlisted
    int64_t TurnSlackMs = 500;      // an address whose turn came has this long to take it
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

    // The addresses a target was opened from, most recent last; what a
    // restart kept is given back with Restore (valid addresses only).
    std::vector<std::string> KnownOf(const std::string& target) const;
    void Restore(const std::string& target, const std::vector<std::string>& known);
    // Heard when a target's known addresses changed (to keep them).
    std::function<void(const std::string& target)> KnownChanged;

private:
    struct Count {
        int Failures = 0;
        int64_t Last = 0;
    };
    // An address with tries held on a target: since when it waits, when it
    // was told to ask again, and its network.
    struct Wait {
        int64_t Since = 0;
        int64_t Until = 0;
        std::string Network;
    };
    struct Target {
        Count Strangers; // wrong tries from addresses it was never opened from
        std::vector<std::string> Known; // most recent last
        std::map<std::string, Wait> Waiting;
    };
    // Counts by address or by network; one shared count for keys beyond
    // the table, which is pruned first.
    struct Table {
        std::map<std::string, Count> Counts;
        Count Crowd;
        int64_t PrunedAt = INT64_MIN / 2;
    };
    static int32_t IdOf(const std::string& target, char kind);
    // The wrong tries of key that still count (a place in the turns).
    int Failures(const Table& table, const std::string& key, int64_t now) const;
    // When peer's try may go as far as the other addresses waiting on t
    // are concerned (its turn), listing it among them if it must wait.
    int64_t Turn(Target& t, const std::string& peer, int64_t due, int64_t now);
    void Forget(Count& c, int64_t now) const;
    int64_t Due(const Count& c) const;
    bool Known(const std::string& peer, const std::string& target) const;
    // The key's count. Null when it has none and makeIt is false.
    Count* CountOf(Table& table, const std::string& key, int64_t now, bool makeIt);

    PasswordPaceLimits limits_;
    Table addresses_;
    Table networks_; // only for places in the turns
    std::map<std::string, Target> targets_;
};

} // namespace server
