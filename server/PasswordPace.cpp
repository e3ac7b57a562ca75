#include "server/PasswordPace.h"

#include <algorithm>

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

PasswordPace::Count* PasswordPace::AddressCount(const std::string& peer, int64_t now, bool makeIt)
{
    if (auto it = addresses_.find(peer); it != addresses_.end())
        return &it->second;
    // A full table is pruned at most once a second: newcomers beyond it do
    // not make each try cost a pass over it.
    if (addresses_.size() >= limits_.MaxAddresses && now - prunedAt_ >= 1000) {
        prunedAt_ = now;
        for (auto it = addresses_.begin(); it != addresses_.end();) {
            Forget(it->second, now);
            it = it->second.Failures == 0 ? addresses_.erase(it) : std::next(it);
        }
    }
    if (addresses_.size() >= limits_.MaxAddresses)
        return &crowd_;
    return makeIt ? &addresses_[peer] : nullptr;
}

int64_t PasswordPace::DueAt(const std::string& peer, const std::string& target, int64_t now)
{
    int64_t due = 0;
    const bool known = !target.empty() && Known(peer, target);
    // The owner's address does not share the count of addresses beyond the table.
    if (Count* c = AddressCount(peer, now, false); c && !(c == &crowd_ && known)) {
        Forget(*c, now);
        due = Due(*c);
    }
    if (!target.empty() && !known) {
        if (auto it = targets_.find(target); it != targets_.end()) {
            Forget(it->second.Strangers, now);
            due = std::max(due, Due(it->second.Strangers));
        }
    }
    return due;
}

void PasswordPace::Failed(const std::string& peer, const std::string& target, int64_t now)
{
    const bool known = !target.empty() && Known(peer, target);
    Count* a = AddressCount(peer, now, true);
    if (!(a == &crowd_ && known)) {
        Forget(*a, now);
        ++a->Failures;
        a->Last = now;
    }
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
    known.erase(std::remove(known.begin(), known.end(), peer), known.end());
    if (known.size() >= std::max<size_t>(limits_.KnownPerTarget, 1))
        known.erase(known.begin());
    known.push_back(peer);
}

} // namespace server
