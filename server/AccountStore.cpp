#include "server/AccountStore.h"

#include <random>

#include "platform/win/Encoding.h"

namespace server {

AccountStore::AccountStore(std::vector<Account> accounts)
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
    if (!a.Name.empty())
        byName_.emplace(win::AnsiLowerCase(a.Name), id); // the first of a name answers to it
    auto [it, ok] = accounts_.insert_or_assign(id, std::move(a));
    return Touch(it->second);
}

Account* AccountStore::Touch(Account& a)
{
    touched_.insert(a.UserID);
    return &a;
}

Account* AccountStore::FindByID(int32_t id)
{
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : Touch(it->second);
}

Account* AccountStore::FindByName(std::string_view name)
{
    if (name.empty())
        return nullptr;
    auto it = byName_.find(win::AnsiLowerCase(name));
    return it == byName_.end() ? nullptr : FindByID(it->second);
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
    return name.find_first_not_of("0123456789") != std::string_view::npos;
}

int32_t AccountStore::NextID()
{
    int32_t id = 90000;
    if (!accounts_.empty() && accounts_.rbegin()->first >= id)
        id = accounts_.rbegin()->first + 1;
    return id;
}

bool AccountStore::CanRegister(std::string_view name, std::string_view password, std::string_view nickName)
{
    return ValidAccountName(name) && !byName_.count(win::AnsiLowerCase(name)) && !password.empty() &&
           password.size() <= 32 && (nickName.empty() || ValidNickName(nickName));
}

Account* AccountStore::Register(std::string_view name, std::string_view password, std::string_view nickName)
{
    if (!CanRegister(name, password, nickName))
        return nullptr;
    Account a;
    a.UserID = NextID();
    a.Name = std::string(name);
    a.PasswordMD5 = Md5Hex(password);
    a.NickName = nickName.empty() ? a.Name : std::string(nickName);
    a.Role = 1;
    a.Level = 100;
    // Gold comes from the service's own accounts only: an account anyone
    // can make at will starts with none to give away.
    a.Gold = 0;
    a.Registered = true;
    Account* made = Insert(std::move(a));
    if (Added)
        Added();
    return made;
}

Account* AccountStore::AddVisitor(std::string* password)
{
    static const char* digits = "abcdefghijkmnpqrstuvwxyz23456789";
    std::random_device rd;
    std::string pwd;
    for (int i = 0; i < 8; ++i)
        pwd += digits[rd() % 32];
    const int32_t id = NextID();
    Account* a = Register("guest" + std::to_string(id), pwd, "游客" + std::to_string(id));
    if (a) {
        a->Visitor = true;
        a->Registered = false;
        --registered_;
        ++visitors_;
        if (password)
            *password = pwd;
    }
    return a;
}

std::vector<Account> AccountStore::TakeChanges()
{
    std::vector<Account> out;
    out.reserve(touched_.size());
    for (int32_t id : touched_)
        if (auto it = accounts_.find(id); it != accounts_.end() && !it->second.Visitor)
            out.push_back(it->second);
    touched_.clear();
    return out;
}

} // namespace server
