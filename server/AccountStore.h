#pragma once
// The accounts of the demo service, shared by the login, room and web
// servers (all on the service's one loop thread, so no lock). Money and
// profile changes live in memory for the life of the process.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerData.h"

namespace server {

class AccountStore {
public:
    explicit AccountStore(std::vector<Account> accounts = {});

    Account* FindByID(int32_t id);
    // Login names compare without ASCII letter case.
    Account* FindByName(std::string_view name);
    // True when md5Hex (any letter case) is the account's password digest.
    static bool PasswordMatches(const Account& a, std::string_view md5Hex);

    // A new registered account; nullptr when the name is taken or not valid
    // (1..31 bytes of letters, digits and "_").
    Account* Register(std::string_view name, std::string_view password, std::string_view nickName);
    // A visitor account with a generated name and password.
    Account* AddVisitor(std::string* password);

    size_t Count() const { return accounts_.size(); }
    const std::map<int32_t, Account>& All() const { return accounts_; }

private:
    int32_t NextID();
    std::map<int32_t, Account> accounts_;
};

bool ValidAccountName(std::string_view name);

} // namespace server
