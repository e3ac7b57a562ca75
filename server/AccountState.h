#pragma once
// What the service changed in its accounts (money and the profile a member
// changed: nickname, avatar, password digest) kept in a state file beside
// accounts.ini, so it survives a restart. The file is replaced
// as a whole through a temporary file, never left half-written, and is the
// owner's alone (it holds password digests); a missing or damaged file
// changes nothing.

#include "server/ServerData.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace server {

class AccountStore;

// The state file's text: gold, points and profile of every account, one
// section per user id.
std::string AccountStateText(const AccountStore& accounts);
bool SaveAccountState(const AccountStore& accounts, const std::string& path);
// Applies the saved values to the accounts read from accounts.ini; a value
// that is missing or not valid leaves the account's own. False (and error
// names the file) only when the file is there but cannot be read.
bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error = nullptr);
// Temporary files of a write that never finished ("<path>.XXXXXX", left by
// a service that was killed) go.
void RemoveStaleStateFiles(const std::string& path);

// Writes the state file on a thread of its own, so that the disk never
// holds up the service's loop. The loop hands over a text now and then; a
// text not yet written is replaced by a newer one. A text that could not be
// written (a full disk, a folder gone) stays due: it is tried again every
// retryMs until it is written or a newer one replaces it, and once more at
// Stop, so that what members were told is not lost while nothing changes.
class AccountStateWriter {
public:
    // log hears of a file that could not be written (once until it is
    // written again) and of changes a stop could not save.
    AccountStateWriter(std::string path, std::function<void(const std::string&)> log, int retryMs = 1000);
    ~AccountStateWriter();
    AccountStateWriter(const AccountStateWriter&) = delete;
    AccountStateWriter& operator=(const AccountStateWriter&) = delete;

    void Submit(std::string text);
    // Writes what is still pending (one more try for a text that failed)
    // and ends the thread.
    void Stop();
    // Files written so far.
    uint64_t Writes();

private:
    void Run();
    std::string path_;
    std::function<void(const std::string&)> log_;
    int retryMs_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<std::string> pending_;
    bool stop_ = false;
    bool failing_ = false; // the last write failed; the pending text is due again
    uint64_t writes_ = 0;
    std::thread thread_;
};

} // namespace server
