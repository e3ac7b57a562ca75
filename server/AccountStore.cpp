#include "server/AccountStore.h"

#include <random>

#include "platform/win/Encoding.h"

namespace server {

AccountStore::AccountStore(std::vector<Account> accounts)
{
    for (Account& a : accounts)
        accounts_[a.UserID] = std::move(a);
}

Account* AccountStore::FindByID(int32_t id)
{
    auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
}

Account* AccountStore::FindByName(std::string_view name)
{
    if (name.empty())
        return nullptr;
    for (auto& [id, a] : accounts_)
        if (win::AnsiSameText(a.Name, name))
            return &a;
    return nullptr;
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

Account* AccountStore::Register(std::string_view name, std::string_view password, std::string_view nickName)
{
    if (!ValidAccountName(name) || FindByName(name) || password.empty() || password.size() > 32 ||
        nickName.size() > 31)
        return nullptr;
    Account a;
    a.UserID = NextID();
    a.Name = std::string(name);
    a.PasswordMD5 = Md5Hex(password);
    a.NickName = nickName.empty() ? a.Name : std::string(nickName);
    a.Role = 1;
    a.Level = 100;
    a.Gold = 1000;
    auto [it, ok] = accounts_.emplace(a.UserID, std::move(a));
    return &it->second;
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
        a->Role = 1;
        a->Level = 100;
        a->Gold = 0;
        if (password)
            *password = pwd;
    }
    return a;
}

} // namespace server
