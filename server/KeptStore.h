#pragma once
// What the service keeps, and when it is written: one home.
//
// The data folder holds one SQLite database, kept.db (WAL, full synchronous
// commits): every account's money, profile, password digest and known
// addresses, the accounts the service made, every room's kept lists and
// settings, and the next id. Nothing else in the folder is written or
// removed by the service (accounts.ini and rooms.ini are the operator's).
//
// - The lock: one service keeps a folder (KeptFolderLock, an flock on the
//   folder itself) before anything in it is read.
// - The import: at the first start over the files of an earlier version
//   (accounts.state, accounts.mirror, service.state) everything they hold is
//   taken in one transaction; the files are left exactly as they were, and
//   what was taken (size, time, digest of each) is recorded. A later start
//   that finds them changed (an older build ran on the folder since) refuses
//   to start and names the two ways on (KeptStore::Open).
// - The writer: the loop hands over, per act, the rows the act changed (a
//   KeptBatch); a thread of its own commits them, batches waiting together in
//   one transaction, and reports each batch committed or failed. The loop
//   answers an act only once its batch committed; a batch that failed is
//   rolled back, and so is every batch after it until the loop said it took
//   the failure back (Resume).
// - "Can it be kept?": Failing() while the last commit failed; a probe
//   commit is tried every RetryMs until one succeeds.

#include "server/ServerData.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace server {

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

// The database's file in a data folder (ending with "/").
std::string KeptDatabasePath(const std::string& folder);

// The rows one act changed.
struct KeptBatch {
    uint64_t Seq = 0;                  // set by Submit
    std::vector<Account> Accounts;     // changed or made
    std::vector<int32_t> Retired;      // accounts that go
    std::map<int32_t, KeptRoom> Rooms; // a room that keeps nothing goes
    int32_t NextID = 0;                // the next id after the act
    bool Empty() const { return Accounts.empty() && Retired.empty() && Rooms.empty(); }
};

// How a start treats the files of an earlier version in the folder.
enum class KeptFiles {
    Check,  // import once; refuse when they changed since
    Import, // take them again, replacing the database's accounts and rooms
    Keep,   // keep the database; record the files as they are now
};

struct KeptStoreOptions {
    std::function<void(const std::string&)> Log;
    int RetryMs = 1000; // between probes while commits fail
    // Tests: a commit (of a batch or a probe) that fails as on a full disk.
    std::function<bool()> FailCommit;
};

class KeptStore {
public:
    explicit KeptStore(KeptStoreOptions options = {});
    ~KeptStore();
    KeptStore(const KeptStore&) = delete;
    KeptStore& operator=(const KeptStore&) = delete;

    // Opens (or makes) the database of folder (ending with "/"; the caller
    // holds its lock), imports the files of an earlier version as files
    // says, and applies what is kept over the accounts read from
    // accounts.ini; kept gets the rooms and the next id. notes hears of damage
    // and of the import. False (error says why and what to do) when it
    // cannot be read or the files changed since the import.
    bool Open(const std::string& folder, std::vector<Account>& accounts, ServiceState& kept, std::string* error,
              std::vector<std::string>* notes = nullptr, KeptFiles files = KeptFiles::Check);

    // Starts the writer; done(seq, committed) is heard on the writer's thread.
    void StartWriter(std::function<void(uint64_t, bool)> done);
    // Hands an act's rows over; the batch's number.
    uint64_t Submit(KeptBatch batch);
    // The loop took back what failed: batches after upTo are committed again.
    void Resume(uint64_t upTo);
    // The last commit failed and no probe succeeded since.
    bool Failing() const;
    // Commits what was handed over and ends the writer.
    void Stop();

    // What the database holds of an account and of a room, read on the
    // caller's thread (to take back what failed). The account's row is read
    // over fromFile (accounts.ini's account as the start read it; none for
    // one the service made) as the start reads it; with no row it is
    // fromFile, or none.
    std::optional<Account> ReadAccount(int32_t id, const Account* fromFile);
    // damage hears of entries that do not read; found: whether it has a row.
    KeptRoom ReadRoom(int32_t id, std::vector<std::string>* damage = nullptr, bool* found = nullptr);
    // For the operator's commands on a stopped service's folder: opens the
    // database as it is (no import, no writer), and writes one room.
    bool OpenKept(const std::string& folder, std::string* error);
    bool WriteRoom(int32_t id, const KeptRoom& kept);
    int32_t ReadNextID();

private:
    bool Commit(const std::vector<KeptBatch>& batches);
    bool Probe();
    void Run();

    KeptStoreOptions options_;
    std::string path_;
    sqlite3* db_ = nullptr;
    std::function<void(uint64_t, bool)> done_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<KeptBatch> queue_;
    uint64_t nextSeq_ = 1;
    uint64_t failThrough_ = 0; // batches up to this fail (UINT64_MAX: until Resume)
    bool failing_ = false;
    bool stop_ = false;
    std::string failure_;               // why the last commit failed (the writer's)
    std::thread thread_;
};

// Copies the database to file with SQLite's online backup, through SQLite
// alone (no folder lock), so that it is safe while the service runs.
bool BackupKept(const std::string& folder, const std::string& file, std::string* error);

} // namespace server
