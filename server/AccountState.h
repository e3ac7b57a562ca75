#pragma once
// What the service changed in its accounts (money and the profile a member
// changed: nickname, avatar, password digest) kept in a state file beside
// accounts.ini, so it survives a restart. The file is replaced
// as a whole through a temporary file, never left half-written; a missing
// or damaged file changes nothing.

#include "server/ServerData.h"

#include <string>
#include <vector>

namespace server {

class AccountStore;

// Gold, points and profile of every account, one section per user id.
bool SaveAccountState(const AccountStore& accounts, const std::string& path);
// Applies the saved values to the accounts read from accounts.ini; a value
// that is missing or not valid leaves the account's own.
void ApplyAccountState(std::vector<Account>& accounts, const std::string& path);

} // namespace server
