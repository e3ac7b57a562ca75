#pragma once
// The accounts of the demo service, shared by the login, room and web
// servers (all on the service's one loop thread, so no lock). Money and
// profile changes live in memory; what may have changed since the last look
// is told apart (TakeChanges), so that keeping them costs the loop only the
// accounts that were used, never all of them.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/ServerData.h"

namespace server {

class AccountStore {
public:
    explicit AccountStore(std::vector<Account> accounts = {});

    // An account found here may be changed by its finder: it counts as
    // changed until the next TakeChanges.
    Account* FindByID(int32_t id);
    // Login names compare without ASCII letter case.
    Account* FindByName(std::string_view name);
    // True when md5Hex (any letter case) is the account's password digest.
    static bool PasswordMatches(const Account& a, std::string_view md5Hex);

    // A new registered account with no gold; nullptr when the name is taken
    // or not valid (1..31 bytes of letters, digits and "_"), the password
    // empty or longer than 32 bytes, or the nickname not one (an empty one
    // takes the name).
    Account* Register(std::string_view name, std::string_view password, std::string_view nickName);
    // Whether Register would make the account.
    bool CanRegister(std::string_view name, std::string_view password, std::string_view nickName);
    // A visitor account with a generated name and password.
    Account* AddVisitor(std::string* password);
    size_t RegisteredCount() const { return registered_; }
    size_t VisitorCount() const { return visitors_; }
    // Heard when an account was added (the state to keep changed).
    std::function<void()> Added;

    // Copies of the accounts (visitors left out) found or added since the
    // last call.
    std::vector<Account> TakeChanges();

    size_t Count() const { return accounts_.size(); }
    const std::map<int32_t, Account>& All() const { return accounts_; }

private:
    int32_t NextID();
    Account* Insert(Account a);
    Account* Touch(Account& a);
    std::map<int32_t, Account> accounts_;
    std::unordered_map<std::string, int32_t> byName_; // folded login name -> id
    std::unordered_set<int32_t> touched_;
    size_t registered_ = 0, visitors_ = 0;
};

bool ValidAccountName(std::string_view name);

} // namespace server
