#pragma once
// The files earlier versions kept beside accounts.ini (accounts.state,
// accounts.mirror, service.state), read once, when the service first starts
// over them and imports them into its database (KeptStore.h); the service
// never writes them. Their texts (AccountStateText, ServiceStateText) are
// what those versions wrote, for making such a folder.

#include "server/ServerData.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace server {

class AccountStore;

// An accounts file's text: gold, points and profile of every account, one
// section per user id; an account the service made also has its login name
// there and comes back from it alone. A value that would not read back as it
// stands (a control character) is left out. mark: the section the last
// version before the database put first (its write's generation and next id).
inline constexpr const char* kMarkSection = "State";
struct KeptMark {
    int64_t Generation = 0;
    int32_t NextID = 0;
};
std::string AccountStateText(const std::map<int32_t, Account>& accounts, const KeptMark* mark = nullptr);
std::string AccountStateText(const AccountStore& accounts);
// Applies the saved values to the accounts read from accounts.ini and adds
// the registered accounts kept there; a value that is missing or not valid
// leaves the account's own. Only an account's own section counts: a section
// or key that comes again, a section that is no user id, or one whose login
// name is another account's is damage, named in damage and never applied.
// False (and error names the file) only when the file is there but cannot
// be read.
bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error = nullptr,
                       std::vector<std::string>* damage = nullptr);
// One account as kept: keys in lower case, values as the file had them. The
// database's rows are read through it too, so one reader says what is valid.
using KeptSection = std::unordered_map<std::string, std::string>;
void ApplyKeptSections(std::vector<Account>& accounts, std::map<int32_t, KeptSection> sections,
                       const std::function<void(std::string)>& note);
// What the files of folder (ending with "/") hold, applied over the accounts
// read from accounts.ini, and service.state: the accounts from
// accounts.state, or from accounts.mirror when the last version was killed
// between their renames (its later generation). No two files are merged:
// when an older version wrote accounts.state back last, its word stands.
// service.NextID is what the files said (ids that name no account are not
// counted). notes hears of damage; writtenBack, whether an older version
// wrote accounts.state back over the mirror's version. False (and error
// names the file) when a file is there but cannot be read.
bool ImportKeptFiles(std::vector<Account>& accounts, ServiceState& service, const std::string& folder,
                     std::string* error = nullptr, std::vector<std::string>* notes = nullptr,
                     bool* writtenBack = nullptr);
// service.state's text: the rooms' kept lists and settings, texts with their
// blanks, line breaks and "%" as %XX.
std::string ServiceStateText(const ServiceState& state);
// Reads the file into state (missing: nothing kept yet, true); what does not
// read as a room of state is damage, named and left out.
bool ReadServiceState(const std::string& path, ServiceState& state, std::string* error = nullptr,
                      std::vector<std::string>* damage = nullptr);

} // namespace server
