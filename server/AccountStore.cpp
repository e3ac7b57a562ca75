#include "server/AccountStore.h"

#include <ctime>
#include <random>

#include "platform/win/Encoding.h"

namespace server {

namespace {

bool AllDigits(std::string_view s)
{
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

bool IsVisitorName(std::string_view name)
{
    const std::string folded = win::AnsiLowerCase(name);
    return folded.rfind("guest", 0) == 0 && AllDigits(std::string_view(folded).substr(5));
}

bool IsVisitorNickName(std::string_view nick)
{
    // Whatever reads as 游客 and digits: each digit as it reads ("0" as "o",
    // "1" as "l"), one character of the fold.
    static const std::string prefix = FoldedNickName("游客");
    static const std::string digits = FoldedNickName("0123456789");
    const std::string folded = FoldedNickName(nick);
    if (folded.size() <= prefix.size() || folded.rfind(prefix, 0) != 0)
        return false;
    return folded.find_first_not_of(digits, prefix.size()) == std::string::npos;
}

AccountStore::AccountStore(std::vector<Account> accounts, int32_t nextID) : nextID_(SkipScripted(std::max(nextID, 90000)))
{
    for (Account& a : accounts)
        Insert(std::move(a));
    touched_.clear(); // what was read at start is kept already
}

Account* AccountStore::Insert(Account a)
{
    const int32_t id = a.UserID;
    if (a.Registered && !a.Visitor)
        ++registered_;
    if (a.Visitor)
        ++visitors_;
    if (a.Registered || a.Visitor)
        made_.insert(id);
    if (id >= nextID_)
        nextID_ = id == INT32_MAX ? id : SkipScripted(id + 1);
    if (!a.Name.empty())
        byName_.emplace(win::AnsiLowerCase(a.Name), id); // the first of a name answers to it
    IndexNick(a);
    auto [it, ok] = accounts_.insert_or_assign(id, std::move(a));
    return Touch(it->second);
}

void AccountStore::IndexNick(const Account& a)
{
    if (const std::string nick = FoldedNickName(a.NickName); !nick.empty())
        byNick_[nick].insert(a.UserID);
}

void AccountStore::UnindexNick(const Account& a)
{
    const auto it = byNick_.find(FoldedNickName(a.NickName));
    if (it == byNick_.end())
        return;
    it->second.erase(a.UserID);
    if (it->second.empty())
        byNick_.erase(it);
}

Account* AccountStore::Touch(Account& a)
{
    touched_.insert(a.UserID);
    return &a;
}

const Account* AccountStore::FindByID(int32_t id) const
{
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
}

const Account* AccountStore::FindByName(std::string_view name) const
{
    if (name.empty())
        return nullptr;
    auto it = byName_.find(win::AnsiLowerCase(name));
    return it == byName_.end() ? nullptr : FindByID(it->second);
}

Account* AccountStore::Edit(int32_t id)
{
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : Touch(it->second);
}

bool AccountStore::PasswordMatches(const Account& a, std::string_view md5Hex)
{
    return md5Hex.size() == 32 && win::AnsiSameText(a.PasswordMD5, md5Hex);
}

bool ValidAccountName(std::string_view name)
{
    if (name.empty() || name.size() > 31)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    // An all-digit name would read as a user id at login.
    return !AllDigits(name);
}

bool AccountStore::NickNameFree(std::string_view nick, int32_t exceptID) const
{
    // A member keeps the nickname he has, even one that reads as another's
    // (two such were kept before look-alikes were told apart).
    if (const Account* own = FindByID(exceptID); own && own->NickName == nick && ValidNickName(nick))
        return true;
    if (!sdk::ValidNewNickName(nick) || IsVisitorNickName(nick))
        return false;
    const auto it = byNick_.find(FoldedNickName(nick));
    return it == byNick_.end() || it->second == std::set<int32_t>{exceptID};
}

void AccountStore::Rename(Account& a, std::string_view nick)
{
    UnindexNick(a);
    a.NickName = std::string(nick);
    IndexNick(a);
    Touch(a);
}

AccountStore::Refusal AccountStore::WhyNotRegister(std::string_view name, std::string_view password,
                                                   std::string_view nickName) const
{
    if (!ValidAccountName(name))
        return Refusal::Name;
    if (IsVisitorName(name) || byName_.count(win::AnsiLowerCase(name)))
        return Refusal::NameTaken;
    if (password.empty() || password.size() > 32)
        return Refusal::Password;
    const std::string_view nick = nickName.empty() ? name : nickName;
    if (!ValidNickName(nick))
        return Refusal::NickName;
    if (!sdk::ValidNewNickName(nick))
        return sdk::FoldedNickName(nick).empty() ? Refusal::NickNameBlank : Refusal::NickNameUnheld;
    return NickNameFree(nick) ? Refusal::None : Refusal::NickNameTaken;
}

bool AccountStore::CanMake() const
{
    return nextID_ < INT32_MAX;
}

Account* AccountStore::Make(Account a)
{
    if (!CanMake())
        return nullptr;
    a.UserID = nextID_;
    Account* made = Insert(std::move(a));
    if (Added)
        Added();
    return made;
}

Account* AccountStore::Register(std::string_view name, std::string_view password, std::string_view nickName,
                                std::string_view network)
{
    if (!CanRegister(name, password, nickName))
        return nullptr;
    Account a;
    a.Name = std::string(name);
    a.PasswordMD5 = Md5Hex(password);
    a.NickName = nickName.empty() ? a.Name : std::string(nickName);
    a.Role = 1;
    a.Level = 100;
    // Gold comes from the service's own accounts only: an account anyone
    // can make at will starts with none to give away.
    a.Gold = 0;
    a.Registered = true;
    a.Network = std::string(network);
    a.LastUsed = static_cast<int64_t>(::time(nullptr));
    return Make(std::move(a));
}

Account* AccountStore::AddVisitor(std::string* password)
{
    static const char* digits = "abcdefghijkmnpqrstuvwxyz23456789";
    std::random_device rd;
    std::string pwd;
    for (int i = 0; i < 8; ++i)
        pwd += digits[rd() % 32];
    // Visitor names are no registrant's, so the next id's name is free
    // unless accounts.ini lists it; such an id is passed over.
    while (byName_.count("guest" + std::to_string(nextID_)) && nextID_ < INT32_MAX)
        nextID_ = SkipScripted(nextID_ + 1);
    Account a;
    a.Name = "guest" + std::to_string(nextID_);
    a.PasswordMD5 = Md5Hex(pwd);
    a.NickName = "游客" + std::to_string(nextID_);
    a.Role = 1;
    a.Level = 100;
    a.Visitor = true;
    a.LastUsed = static_cast<int64_t>(::time(nullptr));
    if (password)
        *password = pwd;
    return Make(std::move(a));
}

void AccountStore::Used(int32_t id, int64_t wallSeconds)
{
    if (!made_.count(id))
        return;
    Account* a = Edit(id);
    a->LastUsed = wallSeconds;
    a->EverUsed = true;
}

bool AccountStore::MayRetire(const Account& a, int64_t idleBefore, const std::function<bool(int32_t)>& inUse) const
{
    return a.Visitor && a.LastUsed < idleBefore && a.Gold == 0 && a.Points == 0 && !(inUse && inUse(a.UserID));
}


std::vector<int32_t> AccountStore::Retire(int64_t idleBefore, const std::function<bool(int32_t)>& inUse)
{
    std::vector<int32_t> gone;
    for (auto it = made_.begin(); it != made_.end();) {
        const auto next = std::next(it);
        if (MayRetire(accounts_.at(*it), idleBefore, inUse)) {
            gone.push_back(*it);
            Remove(*it);
        }
        it = next;
    }
    if (!gone.empty() && Added)
        Added();
    return gone;
}

int32_t AccountStore::RetireStalestVisitor(const std::function<bool(int32_t)>& inUse)
{
    auto stalest = made_.end();
    for (auto it = made_.begin(); it != made_.end(); ++it) {
        const Account& a = accounts_.at(*it);
        if (MayRetire(a, INT64_MAX, inUse) &&
            (stalest == made_.end() || a.LastUsed < accounts_.at(*stalest).LastUsed))
            stalest = it;
    }
    if (stalest == made_.end())
        return 0;
    const int32_t id = *stalest;
    Remove(id);
    if (Added)
        Added();
    return id;
}

void AccountStore::Remove(int32_t id)
{
    const auto it = accounts_.find(id);
    if (it == accounts_.end())
        return;
    const Account& a = it->second;
    if (auto n = byName_.find(win::AnsiLowerCase(a.Name)); n != byName_.end() && n->second == id)
        byName_.erase(n);
    UnindexNick(a);
    if (a.Registered && !a.Visitor)
        --registered_;
    if (a.Visitor)
        --visitors_;
    made_.erase(id);
    touched_.erase(id);
    accounts_.erase(it);
}

void AccountStore::Restore(int32_t id, const Account* kept)
{
    Remove(id);
    if (kept) {
        const int32_t next = nextID_;
        Insert(*kept);
        nextID_ = next;
        touched_.erase(id);
    }
}

std::vector<Account> AccountStore::TakeChanges()
{
    std::vector<Account> out;
    out.reserve(touched_.size());
    for (int32_t id : touched_)
        if (auto it = accounts_.find(id); it != accounts_.end())
            out.push_back(it->second);
    touched_.clear();
    return out;
}

} // namespace server
