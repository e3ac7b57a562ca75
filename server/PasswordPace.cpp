#include "server/PasswordPace.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

namespace server {
namespace {

// The bytes of an address, IPv4 ones (also when written as IPv6) as
// 4 bytes; 0 when it is not one.
int Parse(const std::string& address, unsigned char b[16])
{
    if (inet_pton(AF_INET, address.c_str(), b) == 1)
        return 4;
    if (inet_pton(AF_INET6, address.c_str(), b) != 1)
        return 0;
    // An IPv4 peer seen through an IPv6 socket is judged as IPv4, not
    // lumped with every other such peer in ::ffff:0:0/64.
    if (IN6_IS_ADDR_V4MAPPED(reinterpret_cast<const in6_addr*>(b))) {
        std::copy(b + 12, b + 16, b);
        return 4;
    }
    return 16;
}

// The first `bits` bits of address as "prefix/bits" (bits a multiple of 8).
std::string Prefix(const std::string& address, int v4Bits, int v6Bits)
{
    unsigned char b[16];
    char text[INET6_ADDRSTRLEN] = {};
    const int n = Parse(address, b);
    if (n == 4) {
        std::fill(b + v4Bits / 8, b + 4, 0);
        inet_ntop(AF_INET, b, text, sizeof text);
        return std::string(text) + "/" + std::to_string(v4Bits);
    }
    if (n == 16) {
        std::fill(b + v6Bits / 8, b + 16, 0);
        inet_ntop(AF_INET6, b, text, sizeof text);
        return std::string(text) + "/" + std::to_string(v6Bits);
    }
    return {};
}

} // namespace

std::string NetworkOf(const std::string& address) { return Prefix(address, 24, 64); }
std::string WideNetworkOf(const std::string& address) { return Prefix(address, 16, 48); }

std::string AddressKeyOf(const std::string& address)
{
    const std::string key = Prefix(address, 32, 64);
    if (key.empty())
        return address;
    return key.compare(key.size() - 3, 3, "/32") == 0 ? key.substr(0, key.size() - 3) : key;
}

// ---- the tables ----

void PasswordPace::Table::Expire(int64_t now, int64_t forgetMs)
{
    while (!order_.empty()) {
        const auto it = counts_.find(order_.front());
        if (now - it->second.C.Last < forgetMs)
            break;
        counts_.erase(it);
        order_.pop_front();
    }
}

PasswordPace::Count PasswordPace::Table::Get(const std::string& key, int64_t now, int64_t forgetMs) const
{
    const auto it = counts_.find(key);
    return it != counts_.end() && now - it->second.C.Last < forgetMs ? it->second.C : Count{};
}

const PasswordPace::Count& PasswordPace::Table::Fail(const std::string& key, int64_t now, int64_t forgetMs,
                                                     size_t most)
{
    Expire(now, forgetMs);
    auto it = counts_.find(key);
    if (it == counts_.end()) {
        // Full: the least recently wrong is forgotten; it looks clean again,
        // which costs only the lanes' pace, never another's wait.
        if (counts_.size() >= std::max<size_t>(most, 1)) {
            counts_.erase(order_.front());
            order_.pop_front();
        }
        order_.push_back(key);
        it = counts_.emplace(key, Entry{{}, std::prev(order_.end())}).first;
    } else {
        order_.splice(order_.end(), order_, it->second.Order);
    }
    ++it->second.C.Failures;
    it->second.C.Last = now;
    return it->second.C;
}

// ---- counts and buckets ----

void PasswordPace::ForgetStrangers(Target& t, int64_t now) const
{
    if (t.Strangers.Failures > 0 && now - t.StrangersSeen >= limits_.ForgetMs)
        t.Strangers = {};
}

int64_t PasswordPace::Delay(int failures) const
{
    if (failures < limits_.FreeTries)
        return 0;
    const int doublings = std::min(failures - limits_.FreeTries, 30);
    return std::min(limits_.FirstDelayMs << doublings, limits_.MaxDelayMs);
}

int64_t PasswordPace::Due(const Count& c) const
{
    return c.Failures < limits_.FreeTries ? 0 : c.Last + Delay(c.Failures);
}

double TokenBucket::Fill(int burst, int64_t everyMs, int64_t now)
{
    if (Tokens < 0) {
        *this = {static_cast<double>(burst), now};
    } else if (now > At) {
        Tokens = std::min<double>(burst, Tokens + static_cast<double>(now - At) / static_cast<double>(everyMs));
        At = now;
    }
    return Tokens;
}

double PasswordPace::Fill(Bucket& b, int burst, int64_t everyMs, int64_t now)
{
    // A pace of none would hold a try for ever.
    return b.Fill(std::max(burst, 1), std::max<int64_t>(everyMs, 1), now);
}

int64_t PasswordPace::TokenAt(const Bucket& b, int64_t everyMs, int64_t now)
{
    if (b.Tokens >= 1)
        return 0;
    return now + static_cast<int64_t>(std::ceil((1 - b.Tokens) * static_cast<double>(std::max<int64_t>(everyMs, 1))));
}

bool PasswordPace::Known(const std::string& peer, const Target& t) const
{
    return std::find(t.Known.begin(), t.Known.end(), peer) != t.Known.end();
}

int32_t PasswordPace::IdOf(const std::string& target, char kind)
{
    if (target.size() < 2 || target[0] != kind || target.size() > 11 ||
        target.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0;
    const long long id = std::stoll(target.substr(1));
    return id > 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

PasswordPace::Source PasswordPace::SourceOf(const std::string& peer, int64_t now) const
{
    Source s;
    s.Address = AddressKeyOf(peer);
    s.Network = NetworkOf(peer);
    s.Wide = WideNetworkOf(peer);
    if (s.Network.empty())
        s.Network = s.Wide = s.Address; // not an address: it stands alone
    const int64_t forget = limits_.ForgetMs;
    s.Clean = addresses_.Failures(s.Address, now, forget) == 0 && networks_.Failures(s.Network, now, forget) == 0 &&
              wide_.Failures(s.Wide, now, forget) < limits_.WideFreeTries;
    return s;
}

// ---- turns ----

int64_t PasswordPace::Turn(Target& t, const std::string& peer, const Source& from, int64_t due, int stepsFrom,
                           int64_t now)
{
    // Places in the turns: the owner's wide network first, then a network
    // and an address within their free tries, then the newest. Tries kept
    // waiting thus hold back no one who comes later (an owner after a typo
    // or two of his own, or on a fresh network of a wide one that guessed,
    // included): a guesser must bring a new try, from an address and a
    // network within their free tries, for every step he would take before
    // him. Counting wrong tries finer would put every waiting guess from a
    // fresh network before an owner who made one typo. Each waiting
    // address's place is as it stood when it last asked, so a walk over
    // them looks nothing up.
    const auto mine = t.Waiting.find(peer);
    // An address that let its turn pass has no tries held any more.
    const auto stale = [&](const Wait& w) { return w.Until + limits_.TurnSlackMs < now; };
    const bool listed = mine != t.Waiting.end() && !stale(mine->second);
    const int64_t since = listed ? mine->second.Since : now;
    const int64_t forget = limits_.ForgetMs;
    const bool owners = std::any_of(t.Known.begin(), t.Known.end(),
                                    [&](const std::string& k) { return WideNetworkOf(k) == from.Wide; });
    const Place mySpot{!from.Clean, !owners, networks_.Failures(from.Network, now, forget) >= limits_.FreeTries,
                       addresses_.Failures(from.Address, now, forget) >= limits_.FreeTries, -since};
    const auto placeOf = [](const std::string& address, const Wait& w) {
        return std::make_pair(w.Spot, std::string_view(address));
    };
    const Wait asked{since, 0, from.Clean, mySpot};
    const auto me = placeOf(peer, asked);
    const std::string* worst = nullptr;
    decltype(placeOf(peer, asked)) worstPlace;
    int64_t ahead = 0;
    for (auto w = t.Waiting.begin(); w != t.Waiting.end();) {
        if (stale(w->second)) {
            w = t.Waiting.erase(w);
            continue;
        }
        if (w->first != peer) {
            const auto place = placeOf(w->first, w->second);
            // Only tries of the same lane wait on each other; one whose
            // turn came before this try's goes first.
            if (w->second.Clean == from.Clean && place < me) {
                if (w->second.Until <= now)
                    due = std::max(due, w->second.Until + limits_.TurnSlackMs);
                else
                    ++ahead;
            }
            if (!worst || place > worstPlace) {
                worst = &w->first;
                worstPlace = place;
            }
        }
        ++w;
    }
    if (due <= now) {
        t.Waiting.erase(peer);
        return due;
    }
    // Asked again when the tries ahead could have gone, one a step: on the
    // clean lane a token each, on the other the delay each wrong one adds.
    int64_t until = due;
    if (from.Clean) {
        until += ahead * limits_.CleanEveryMs;
    } else {
        for (int64_t j = 1; j <= ahead; ++j) {
            const int64_t d = Delay(stepsFrom + static_cast<int>(std::min<int64_t>(j, 64)));
            if (d >= limits_.MaxDelayMs) {
                until += (ahead - j + 1) * d;
                break;
            }
            until += d;
        }
    }
    // Full: the worst placed waits without a place (asks like the others,
    // but holds no one back).
    if (!listed && t.Waiting.size() >= std::max<size_t>(limits_.WaitingPerTarget, 1)) {
        if (!worst || !(worstPlace > me))
            return until;
        t.Waiting.erase(std::string(*worst));
    }
    t.Waiting.insert_or_assign(peer, Wait{since, until, from.Clean, mySpot});
    return until;
}

// ---- the doors' calls ----

int64_t PasswordPace::DueAt(const std::string& peer, const std::string& target, int64_t now)
{
    const Source from = SourceOf(peer, now);
    const int64_t due = Due(tries_.Get(TriesKey(from, target), now, limits_.ForgetMs));
    if (target.empty())
        return due;
    const auto it = targets_.find(target);
    if (it == targets_.end() || Known(peer, it->second))
        return due;
    Target& t = it->second;
    if (from.Clean) {
        Fill(t.CleanAllowance, limits_.CleanTries, limits_.CleanEveryMs, now);
        return Turn(t, peer, from, std::max(due, TokenAt(t.CleanAllowance, limits_.CleanEveryMs, now)), 0, now);
    }
    ForgetStrangers(t, now);
    return Turn(t, peer, from, std::max(due, Due(t.Strangers)), t.Strangers.Failures, now);
}

void PasswordPace::Failed(const std::string& peer, const std::string& target, int64_t now)
{
    const Source from = SourceOf(peer, now); // as it stood when judged
    const int64_t forget = limits_.ForgetMs;
    addresses_.Fail(from.Address, now, forget, limits_.MaxAddresses);
    tries_.Fail(TriesKey(from, target), now, forget, limits_.MaxAddresses);
    networks_.Fail(from.Network, now, forget, limits_.MaxAddresses);
    wide_.Fail(from.Wide, now, forget, limits_.MaxAddresses);
    if (target.empty())
        return;
    Target& t = targets_[target];
    if (Known(peer, t))
        return;
    // Every stranger's wrong try counts for the target's delay; only those
    // of the other lane set when it runs from, so that clean tries cannot
    // keep that lane from ever being due.
    ForgetStrangers(t, now);
    ++t.Strangers.Failures;
    t.StrangersSeen = now;
    if (from.Clean) {
        Fill(t.CleanAllowance, limits_.CleanTries, limits_.CleanEveryMs, now);
        t.CleanAllowance.Tokens = std::max(0.0, t.CleanAllowance.Tokens - 1);
    } else {
        t.Strangers.Last = now;
    }
}

void PasswordPace::Passed(const std::string& peer, const std::string& target, int64_t)
{
    if (target.empty())
        return;
    std::vector<std::string>& known = targets_[target].Known;
    if (!known.empty() && known.back() == peer)
        return;
    known.erase(std::remove(known.begin(), known.end(), peer), known.end());
    if (known.size() >= std::max<size_t>(limits_.KnownPerTarget, 1))
        known.erase(known.begin());
    known.push_back(peer);
    if (KnownChanged)
        KnownChanged(target);
}

bool PasswordPace::Hold(int64_t& heldSince, int64_t due, int64_t now) const
{
    if (heldSince == 0)
        heldSince = now;
    if (due - heldSince <= limits_.MaxHoldMs)
        return true;
    heldSince = 0;
    return false;
}

int64_t PasswordPace::SignInDue(const std::string& target, int64_t now)
{
    const auto it = targets_.find(target);
    if (it == targets_.end())
        return 0;
    Bucket& b = it->second.SignIns;
    Fill(b, limits_.SignIns, limits_.SignInEveryMs, now);
    return TokenAt(b, limits_.SignInEveryMs, now);
}

void PasswordPace::SignedIn(const std::string& target, int64_t now)
{
    if (target.empty())
        return;
    Bucket& b = targets_[target].SignIns;
    Fill(b, limits_.SignIns, limits_.SignInEveryMs, now);
    b.Tokens = std::max(0.0, b.Tokens - 1);
}

std::vector<std::string> PasswordPace::KnownOf(const std::string& target) const
{
    const auto it = targets_.find(target);
    return it == targets_.end() ? std::vector<std::string>() : it->second.Known;
}

void PasswordPace::Restore(const std::string& target, const std::vector<std::string>& known)
{
    if (target.empty())
        return;
    std::vector<std::string>& mine = targets_[target].Known;
    mine.clear();
    for (const std::string& a : known) {
        // Only what reads as an address (one with a network), as the doors write it.
        if (!NetworkOf(a).empty() && std::find(mine.begin(), mine.end(), a) == mine.end())
            mine.push_back(a);
    }
    const size_t most = std::max<size_t>(limits_.KnownPerTarget, 1);
    if (mine.size() > most)
        mine.erase(mine.begin(), mine.end() - static_cast<std::ptrdiff_t>(most));
}

} // namespace server
