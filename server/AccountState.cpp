#include "server/AccountState.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Ini.h"
#include "platform/win/Synchronize.h" // the clocks, without <chrono>
#include "server/AccountStore.h"

#include <climits>
#include <filesystem>

namespace server {

std::string AccountStateText(const AccountStore& accounts)
{
    win::IniDocument ini;
    for (const auto& [id, a] : accounts.All()) {
        if (a.Visitor)
            continue;
        const std::string s = std::to_string(id);
        ini.WriteInteger(s, "Gold", a.Gold);
        ini.WriteInteger(s, "Points", a.Points);
        ini.WriteString(s, "NickName", a.NickName);
        ini.WriteInteger(s, "FaceIndex", a.FaceIndex);
        ini.WriteString(s, "PasswordMD5", a.PasswordMD5);
    }
    return ini.Serialize();
}

namespace {

bool WriteState(const std::string& path, const std::string& text)
{
    return win::disk::WriteAtomic(path, text, win::disk::Access::Private);
}

} // namespace

bool SaveAccountState(const AccountStore& accounts, const std::string& path)
{
    return WriteState(path, AccountStateText(accounts));
}

bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec)
        return true; // nothing kept yet
    const std::optional<std::string> text = win::disk::ReadAll(path);
    if (!text) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    const win::IniDocument ini = win::IniDocument::Parse(*text);
    for (Account& a : accounts) {
        const std::string s = std::to_string(a.UserID);
        const int32_t gold = ini.ReadInteger(s, "Gold", -1);
        const int32_t points = ini.ReadInteger(s, "Points", -1);
        if (gold >= 0)
            a.Gold = gold;
        if (points >= 0)
            a.Points = points;
        const std::string nick = ini.ReadString(s, "NickName", "");
        if (!nick.empty() && nick.size() <= 31)
            a.NickName = nick;
        const int32_t face = ini.ReadInteger(s, "FaceIndex", -1);
        if (face >= 0 && face <= 38)
            a.FaceIndex = static_cast<int16_t>(face);
        const std::string md5 = ini.ReadString(s, "PasswordMD5", "");
        if (md5.size() == 32 && md5.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            a.PasswordMD5 = md5;
    }
    return true;
}

void RemoveStaleStateFiles(const std::string& path)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const std::string prefix = target.filename().string() + ".";
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(target.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        // The temporary name of an atomic write: six characters after the dot.
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            e.is_regular_file(ec))
            fs::remove(e.path(), ec);
    }
}

AccountStateWriter::AccountStateWriter(std::string path, std::function<void(const std::string&)> log, int retryMs)
    : path_(std::move(path)), log_(std::move(log)), retryMs_(retryMs), thread_([this] { Run(); })
{
}

AccountStateWriter::~AccountStateWriter() { Stop(); }

void AccountStateWriter::Submit(std::string text)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(text);
    }
    cv_.notify_one();
}

void AccountStateWriter::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

uint64_t AccountStateWriter::Writes()
{
    std::lock_guard lock(mutex_);
    return writes_;
}

void AccountStateWriter::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // After a failed write the text waits for the retry time, unless a
        // newer text or the stop comes first.
        if (failing_)
            cv_.wait_for(lock, std::chrono::milliseconds(retryMs_), [this] { return stop_; });
        else
            cv_.wait(lock, [this] { return pending_ || stop_; });
        if (!pending_) {
            if (stop_)
                return; // stopped with nothing left to write
            continue;
        }
        const bool last = stop_;
        std::string text = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        const bool ok = WriteState(path_, text);
        lock.lock();
        if (ok) {
            ++writes_;
            if (failing_ && log_)
                log_("wrote " + path_ + " again");
            failing_ = false;
        } else {
            if (!failing_ && log_)
                log_("cannot write " + path_ + "; trying again");
            failing_ = true;
            if (!pending_)
                pending_ = std::move(text); // a newer text, if any, replaces it
            if (last) {
                if (log_)
                    log_("cannot write " + path_ + ": the last changes are not saved");
                return;
            }
        }
    }
}

} // namespace server
