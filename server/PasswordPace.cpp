#include "server/PasswordPace.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <string_view>
#include <tuple>

namespace server {

void PasswordPace::Forget(Count& c, int64_t now) const
{
    if (c.Failures > 0 && now - c.Last >= limits_.ForgetMs)
        c = {};
}

int64_t PasswordPace::Due(const Count& c) const
{
    if (c.Failures < limits_.FreeTries)
        return 0;
    const int doublings = std::min(c.Failures - limits_.FreeTries, 30);
    return c.Last + std::min(limits_.FirstDelayMs << doublings, limits_.MaxDelayMs);
}

bool PasswordPace::Known(const std::string& peer, const std::string& target) const
{
    const auto it = targets_.find(target);
    return it != targets_.end() &&
           std::find(it->second.Known.begin(), it->second.Known.end(), peer) != it->second.Known.end();
}

std::string NetworkOf(const std::string& address)
{
    unsigned char b[16];
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, address.c_str(), b) == 1) {
        b[3] = 0;
        inet_ntop(AF_INET, b, text, sizeof text);
        return std::string(text) + "/24";
    }
    if (inet_pton(AF_INET6, address.c_str(), b) == 1) {
        // An IPv4 peer seen through an IPv6 socket is judged by its /24,
        // not lumped with every other such peer in ::ffff:0:0/64.
        if (IN6_IS_ADDR_V4MAPPED(reinterpret_cast<const in6_addr*>(b))) {
            b[15] = 0;
            inet_ntop(AF_INET, b + 12, text, sizeof text);
            return std::string(text) + "/24";
        }
        std::fill(b + 8, b + 16, 0);
        inet_ntop(AF_INET6, b, text, sizeof text);
        return std::string(text) + "/64";
    }
    return {};
}

PasswordPace::Count* PasswordPace::CountOf(Table& table, const std::string& key, int64_t now, bool makeIt)
{
    auto& counts = table.Counts;
    if (auto it = counts.find(key); it != counts.end())
        return &it->second;
    // A full table is pruned at most once a second: newcomers beyond it do
    // not make each try cost a pass over it.
    if (counts.size() >= limits_.MaxAddresses && now - table.PrunedAt >= 1000) {
        table.PrunedAt = now;
        for (auto it = counts.begin(); it != counts.end();) {
            Forget(it->second, now);
            it = it->second.Failures == 0 ? counts.erase(it) : std::next(it);
        }
    }
    if (counts.size() >= limits_.MaxAddresses)
        return &table.Crowd;
    return makeIt ? &counts[key] : nullptr;
}

int32_t PasswordPace::IdOf(const std::string& target, char kind)
{
    if (target.size() < 2 || target[0] != kind || target.size() > 11 ||
        target.find_first_not_of("0123456789", 1) != std::string::npos)
        return 0;
    const long long id = std::stoll(target.substr(1));
    return id > 0 && id <= INT32_MAX ? static_cast<int32_t>(id) : 0;
}

int PasswordPace::Failures(const Table& table, const std::string& key, int64_t now) const
{
    const Count* c = nullptr;
    if (const auto it = table.Counts.find(key); it != table.Counts.end())
        c = &it->second;
    else if (table.Counts.size() >= limits_.MaxAddresses)
        c = &table.Crowd;
    return c && now - c->Last < limits_.ForgetMs ? c->Failures : 0;
}

int64_t PasswordPace::Turn(Target& t, const std::string& peer, int64_t due, int64_t now)
{
    // Places in the turns: fewer recent wrong tries of the network, then of
    // the address, first, then the one waiting longest. An address's
    // further tries thus come after other addresses' first, and the owner's
    // fresh address (none) comes first.
    const auto mine = t.Waiting.find(peer);
    // An address that let its turn pass has no tries held any more.
    const auto stale = [&](const Wait& w) { return w.Until + limits_.TurnSlackMs < now; };
    const bool listed = mine != t.Waiting.end() && !stale(mine->second);
    const int64_t since = listed ? mine->second.Since : now;
    const std::string network = listed ? mine->second.Network : NetworkOf(peer);
    const auto placeOf = [&](const std::string& address, const Wait& w) {
        return std::make_tuple(Failures(networks_, w.Network, now), Failures(addresses_, address, now), w.Since,
                               std::string_view(address));
    };
    const Wait asked{since, 0, network};
    const auto me = placeOf(peer, asked);
    const std::string* worst = nullptr;
    decltype(placeOf(peer, asked)) worstPlace;
    for (auto w = t.Waiting.begin(); w != t.Waiting.end();) {
        if (stale(w->second)) {
            w = t.Waiting.erase(w);
            continue;
        }
        if (w->first != peer) {
            const auto place = placeOf(w->first, w->second);
            // One whose turn came before this try's goes first.
            if (w->second.Until <= now && place < me)
                due = std::max(due, w->second.Until + limits_.TurnSlackMs);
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
    // Full: the worst placed waits without a place (asks like the others,
    // but holds no one back).
    if (!listed && t.Waiting.size() >= std::max<size_t>(limits_.WaitingPerTarget, 1)) {
        if (!worst || !(worstPlace > me))
            return due;
        t.Waiting.erase(std::string(*worst));
    }
    t.Waiting.insert_or_assign(peer, Wait{since, due, network});
    return due;
}

int64_t PasswordPace::DueAt(const std::string& peer, const std::string& target, int64_t now)
{
    int64_t due = 0;
    const bool known = !target.empty() && Known(peer, target);
    // The owner's address does not share the count of addresses beyond the table.
    if (Count* c = CountOf(addresses_, peer, now, false); c && !(c == &addresses_.Crowd && known)) {
        Forget(*c, now);
        due = Due(*c);
    }
    if (!target.empty() && !known) {
        if (auto it = targets_.find(target); it != targets_.end()) {
            Forget(it->second.Strangers, now);
            due = Turn(it->second, peer, std::max(due, Due(it->second.Strangers)), now);
        }
    }
    return due;
}

void PasswordPace::Failed(const std::string& peer, const std::string& target, int64_t now)
{
    const bool known = !target.empty() && Known(peer, target);
    Count* a = CountOf(addresses_, peer, now, true);
    if (!(a == &addresses_.Crowd && known)) {
        Forget(*a, now);
        ++a->Failures;
        a->Last = now;
    }
    Count* n = CountOf(networks_, NetworkOf(peer), now, true);
    Forget(*n, now);
    ++n->Failures;
    n->Last = now;
    if (!target.empty() && !known) {
        Count& t = targets_[target].Strangers;
        Forget(t, now);
        ++t.Failures;
        t.Last = now;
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
