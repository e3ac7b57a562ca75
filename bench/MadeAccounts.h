#pragma once
// An account the service made, as the benchmarks of what it keeps fill their
// stores with: the i-th is registered, id 90000 + i, with 1,000 gold.

#include <string>

#include "server/AccountStore.h"

namespace bench {

inline server::Account MadeAccount(int i)
{
    server::Account a;
    a.UserID = 90000 + i;
    a.Name = "member_" + std::to_string(i);
    a.NickName = "Nick" + std::to_string(i);
    a.PasswordMD5 = server::Md5Hex(a.Name);
    a.Gold = 1000;
    a.Points = i;
    a.Registered = true;
    return a;
}

} // namespace bench
