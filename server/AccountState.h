#pragma once
// What the service changed in its accounts (money and the profile a member
// changed: nickname, avatar, password digest) and the accounts made by the
// registration page, kept in a state file beside accounts.ini, so they
// survive a restart. The file is replaced
// as a whole through a temporary file, never left half-written, and is the
// owner's alone (it holds password digests); a missing or damaged file
// changes nothing.

#include "server/ServerData.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace server {

class AccountStore;

// The state file's text: gold, points and profile of every account but
// visitors, one section per user id; an account made by the registration
// page also has its login name there and comes back from it alone. A value
// that would not read back as it stands (a control character, which would
// break the lines and forge other accounts) is left out.
std::string AccountStateText(const std::map<int32_t, Account>& accounts);
std::string AccountStateText(const AccountStore& accounts);
bool SaveAccountState(const AccountStore& accounts, const std::string& path);
// Applies the saved values to the accounts read from accounts.ini and adds
// the registered accounts kept there; a value that is missing or not valid
// leaves the account's own. Only an account's own section counts: a section
// or key that comes again, a section that is no user id, or one whose login
// name is another account's is damage, named in damage and never applied.
// False (and error names the file) only when the file is there but cannot
// be read.
bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error = nullptr,
                       std::vector<std::string>* damage = nullptr);
// The service's own state (ServiceState) lives in a file of its own beside
// the accounts' state, "service.state", which older versions never read.
// Texts are kept with their blanks, line breaks and "%" as %XX, so that any
// text the service took is the text it reads back.
std::string ServiceStatePath(const std::string& accountStatePath);
std::string ServiceStateText(const ServiceState& state);
// Reads the file into state (missing: nothing kept yet, true); what does not
// read as a room of state is damage, named and left out.
bool ReadServiceState(const std::string& path, ServiceState& state, std::string* error = nullptr,
                      std::vector<std::string>* damage = nullptr);

// Temporary files of a write that never finished ("<path>.XXXXXX", left by
// a service that was killed) go.
void RemoveStaleStateFiles(const std::string& path);

// Writes the state file on a thread of its own, so that neither the disk
// nor the size of the file holds up the service's loop: the loop hands over
// copies of the accounts that changed, the thread keeps every account's
// latest values and formats the whole file itself. Changes handed over
// faster than the disk takes them are folded into one write. A file that
// could not be written (a full disk, a folder gone) stays due: it is tried
// again every retryMs until it is written, and once more at Stop, so that
// what members were told is not lost while nothing changes. The file is
// written once at start, so a place that cannot be written is known before
// anything is taken; while it cannot, Failing says so (for the service to
// refuse what it could not keep) and the log hears of it every logEveryMs.
class AccountStateWriter {
public:
    // accounts: everything kept at start. log hears of a file that could
    // not be written (once until it is written again) and of changes a stop
    // could not save.
    AccountStateWriter(std::string path, const std::map<int32_t, Account>& accounts,
                       std::function<void(const std::string&)> log, int retryMs = 1000, ServiceState service = {},
                       int logEveryMs = 60000);
    ~AccountStateWriter();
    AccountStateWriter(const AccountStateWriter&) = delete;
    AccountStateWriter& operator=(const AccountStateWriter&) = delete;

    // The accounts changed, the ids retired, and the service's state when it
    // changed.
    void Submit(std::vector<Account> changed, std::vector<int32_t> retired = {},
                std::optional<ServiceState> service = std::nullopt);
    // The last write failed (and nothing was written since).
    bool Failing() const { return failingNow_.load(); }
    // Writes what is still due (one more try for a file that failed) and
    // ends the thread.
    void Stop();
    // Files written so far.
    uint64_t Writes();

private:
    void Run();
    std::string path_, servicePath_;
    std::function<void(const std::string&)> log_;
    int retryMs_, logEveryMs_;
    std::map<int32_t, Account> kept_; // the writer thread's own once it runs
    ServiceState service_;            // likewise
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Account> pending_; // handed over, not yet in kept_
    std::vector<int32_t> retired_;
    std::optional<ServiceState> pendingService_;
    std::atomic<bool> failingNow_{false};
    bool due_ = true; // written once at start
    bool stop_ = false;
    bool failing_ = false; // the last write failed; the file is due again
    uint64_t writes_ = 0;
    std::thread thread_;
};

} // namespace server
