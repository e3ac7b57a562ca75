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
// The mark a writer of this version puts in both account files, which older
// writers drop: the write's generation and the lowest id a new account may
// take after it.
inline constexpr const char* kMarkSection = "State";
struct KeptMark {
    int64_t Generation = 0;
    int32_t NextID = 0;
};
std::string AccountStateText(const std::map<int32_t, Account>& accounts, const KeptMark* mark = nullptr);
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
// The accounts as this version last wrote them, beside accounts.state, where
// older versions neither read nor write: what an older version drops when
// it writes accounts.state back (visitors, keys it does not know) is found
// there again.
std::string MirrorStatePath(const std::string& accountStatePath);
// What the folder keeps, read at start: the accounts (from accounts.state,
// or from the mirror when a kill fell between their renames, or from both
// when an older version wrote accounts.state back: see MergeMirror) applied
// over those read from accounts.ini, and service.state. The next id is
// raised above every id any of the files holds or names. notes hears of
// damage and of what a merge restored or moved. False (and error names the
// file) when a file is there but cannot be read.
bool LoadKeptState(std::vector<Account>& accounts, ServiceState& service, const std::string& accountStatePath,
                   std::string* error = nullptr, std::vector<std::string>* notes = nullptr);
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

// One service keeps a data folder: the lock (an flock on the folder itself,
// which needs no file and so holds on a full or read-only disk too) is
// taken before anything in it is read or written, and held as long as the
// object lives. A second service on the folder is refused it at once.
class KeptFolderLock {
public:
    KeptFolderLock() = default;
    ~KeptFolderLock() { Release(); }
    KeptFolderLock(const KeptFolderLock&) = delete;
    KeptFolderLock& operator=(const KeptFolderLock&) = delete;
    // False (and error says why) when another holds it or the folder cannot
    // be opened.
    bool Take(const std::string& folder, std::string* error);
    void Release();

private:
    int fd_ = -1;
};

// Temporary files of a write that never finished ("<file>.XXXXXX" of each
// kept file, left by a service that was killed) go.
void RemoveStaleStateFiles(const std::string& path);

// Writes the kept files on a thread of its own, so that neither the disk
// nor the size of the files holds up the service's loop: the loop hands over
// copies of the accounts and rooms that changed, the thread keeps every
// account's and room's latest values and formats the whole files itself.
// Changes handed over faster than the disk takes them are folded into one
// write. Each write is one generation, named in all three files, written
// in the order service.state, accounts.mirror, accounts.state, each file
// synced and the folder synced after its rename, so that a kill or a power
// cut leaves a set the next start reads as one. A write that could not be
// done (a full disk, a folder gone) stays due: it is tried again every
// retryMs until it is done, and once more at Stop, so that what members
// were told is not lost while nothing changes. The files are written once
// in the constructor, so a place that cannot be written is known before
// anything is taken; while it cannot, Failing says so (for the service to
// refuse what it could not keep) and the log hears of it every logEveryMs.
class AccountStateWriter {
public:
    // Ids a write reserves beyond the next one.
    static constexpr int32_t kIdBlock = 256;
    // accounts and service: everything kept at start. log hears of a file
    // that could not be written (once until it is written again) and of
    // changes a stop could not save.
    AccountStateWriter(std::string path, const std::map<int32_t, Account>& accounts,
                       std::function<void(const std::string&)> log, int retryMs = 1000, ServiceState service = {},
                       int logEveryMs = 60000, int32_t idBlock = kIdBlock);
    ~AccountStateWriter();
    AccountStateWriter(const AccountStateWriter&) = delete;
    AccountStateWriter& operator=(const AccountStateWriter&) = delete;

    // The accounts changed, the ids retired, and what changed of the
    // service's state: its next id and the rooms listed (a room that keeps
    // nothing is dropped; rooms not listed stay as they are).
    void Submit(std::vector<Account> changed, std::vector<int32_t> retired = {},
                std::optional<ServiceState> service = std::nullopt);
    // The last write failed (and nothing was written since).
    bool Failing() const { return failingNow_.load(); }
    // Ids below this one are on disk as taken (a block ahead of the next
    // id): only those may be handed out, so that none is handed out twice
    // after a kill.
    int32_t Reserved() const { return reserved_.load(); }
    // Writes what is still due (one more try for a file that failed) and
    // ends the thread.
    void Stop();
    // Writes done so far.
    uint64_t Writes();

private:
    void Run();
    // The files of one generation; the file that failed, or empty.
    std::string WriteFiles(bool last);
    // Heard with the lock held after each write.
    void Outcome(const std::string& failed, bool last, int64_t now);
    std::string path_, mirrorPath_, servicePath_;
    std::function<void(const std::string&)> log_;
    int retryMs_, logEveryMs_;
    int32_t idBlock_;
    std::map<int32_t, Account> kept_; // the writer thread's own once it runs
    ServiceState service_;            // likewise
    int64_t generation_;              // likewise
    std::atomic<int32_t> reserved_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Account> pending_; // handed over, not yet in kept_
    std::vector<int32_t> retired_;
    std::optional<ServiceState> pendingService_;
    std::atomic<bool> failingNow_{false};
    bool due_ = false;
    bool stop_ = false;
    bool failing_ = false; // the last write failed; the files are due again
    int64_t loggedAt_ = 0;
    uint64_t writes_ = 0;
    std::thread thread_;
};

} // namespace server
