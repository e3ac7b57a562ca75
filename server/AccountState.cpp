#include "server/AccountState.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"
#include "platform/win/Ini.h"
#include "platform/win/Synchronize.h" // the clocks, without <chrono>
#include "server/AccountStore.h"

#include <climits>
#include <filesystem>
#include <iterator>
#include <unordered_map>

namespace server {

namespace {

// A value that reads back as it was written: the reader splits lines at CR
// and LF and trims blanks and controls around a value.
bool Writable(std::string_view v)
{
    for (char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return v.empty() || (v.front() != ' ' && v.back() != ' ');
}

void AppendValue(std::string& out, std::string_view key, std::string_view value)
{
    if (!Writable(value))
        return; // left out: the account keeps its own value at the next start
    out += key;
    out += '=';
    out += value;
    out += "\r\n";
}

void AppendSection(std::string& out, const Account& a)
{
    if (a.Visitor)
        return;
    if (!out.empty())
        out += "\r\n";
    out += '[';
    out += std::to_string(a.UserID);
    out += "]\r\n";
    AppendValue(out, "Name", a.Name);
    if (a.Registered)
        AppendValue(out, "Registered", "1");
    AppendValue(out, "Gold", std::to_string(a.Gold));
    AppendValue(out, "Points", std::to_string(a.Points));
    AppendValue(out, "NickName", a.NickName);
    AppendValue(out, "FaceIndex", std::to_string(a.FaceIndex));
    AppendValue(out, "PasswordMD5", a.PasswordMD5);
}

bool WriteState(const std::string& path, const std::string& text)
{
    return win::disk::WriteAtomic(path, text, win::disk::Access::Private);
}

bool IsMd5Hex(std::string_view s)
{
    return s.size() == 32 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// One account's section as the file holds it: keys folded to lower case.
using Section = std::unordered_map<std::string, std::string>;

std::optional<int32_t> SectionID(std::string_view name)
{
    const std::optional<int64_t> id = ParseInt(name);
    if (!id || *id <= 0 || *id > INT32_MAX || std::to_string(*id) != name)
        return std::nullopt;
    return static_cast<int32_t>(*id);
}

int32_t Number(const Section& s, const char* key, int32_t def)
{
    auto it = s.find(key);
    return it == s.end() ? def : win::ParseIniInteger(it->second).value_or(def);
}

std::string Text(const Section& s, const char* key)
{
    auto it = s.find(key);
    return it == s.end() ? std::string() : it->second;
}

void ApplySection(Account& a, const Section& s)
{
    const int32_t gold = Number(s, "gold", -1);
    const int32_t points = Number(s, "points", -1);
    if (gold >= 0)
        a.Gold = gold;
    if (points >= 0)
        a.Points = points;
    const std::string nick = Text(s, "nickname");
    if (ValidNickName(nick))
        a.NickName = nick;
    const int32_t face = Number(s, "faceindex", -1);
    if (face >= 0 && face <= 38)
        a.FaceIndex = static_cast<int16_t>(face);
    const std::string md5 = Text(s, "passwordmd5");
    if (IsMd5Hex(md5))
        a.PasswordMD5 = md5;
}

} // namespace

std::string AccountStateText(const std::map<int32_t, Account>& accounts)
{
    std::string out;
    for (const auto& [id, a] : accounts)
        AppendSection(out, a);
    return out;
}

std::string AccountStateText(const AccountStore& accounts) { return AccountStateText(accounts.All()); }

bool SaveAccountState(const AccountStore& accounts, const std::string& path)
{
    return WriteState(path, AccountStateText(accounts));
}

bool ApplyAccountState(std::vector<Account>& accounts, const std::string& path, std::string* error,
                       std::vector<std::string>* damage)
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
    auto note = [&](std::string what) {
        if (damage)
            damage->push_back(path + ": " + std::move(what));
    };
    // The first section of an id is the account's own and the first of a
    // key its value: whatever comes again was not written by the service.
    std::map<int32_t, Section> sections;
    Section* current = nullptr;
    int32_t currentID = 0;
    win::ForEachIniItem(
        *text,
        [&](std::string_view name) {
            current = nullptr;
            const std::optional<int32_t> id = SectionID(name);
            if (!id)
                return note("section [" + std::string(name) + "] is no user id; ignored");
            auto [it, fresh] = sections.try_emplace(*id);
            if (!fresh)
                return note("section [" + std::string(name) + "] comes again; only the first counts");
            current = &it->second;
            currentID = *id;
        },
        [&](std::string_view key, std::string_view value) {
            if (!current)
                return;
            if (!current->try_emplace(win::AsciiLowerCase(key), std::string(value)).second)
                note("key " + std::string(key) + " of section [" + std::to_string(currentID) +
                     "] comes again; only the first counts");
        });

    std::unordered_map<std::string, int32_t> names; // folded login names taken
    for (const Account& a : accounts)
        names.emplace(win::AnsiLowerCase(a.Name), a.UserID);
    for (Account& a : accounts) {
        auto it = sections.find(a.UserID);
        if (it == sections.end())
            continue;
        const Section& s = it->second;
        const std::string name = Text(s, "name");
        if (Text(s, "registered") == "1" || (s.count("name") && !win::AnsiSameText(name, a.Name))) {
            note("section [" + std::to_string(a.UserID) + "] is not " + a.Name + "'s; ignored");
            sections.erase(it);
            continue;
        }
        ApplySection(a, s);
        sections.erase(it);
    }
    // What is left is the registered accounts.
    for (const auto& [id, s] : sections) {
        if (Text(s, "registered") != "1")
            continue; // an account no longer in accounts.ini
        Account a;
        a.UserID = id;
        a.Name = Text(s, "name");
        a.PasswordMD5 = Text(s, "passwordmd5");
        const std::string folded = win::AnsiLowerCase(a.Name);
        if (!ValidAccountName(a.Name) || !IsMd5Hex(a.PasswordMD5) || names.count(folded)) {
            note("registered account [" + std::to_string(id) + "] has no valid or free name and password; ignored");
            continue;
        }
        a.NickName = a.Name;
        a.Role = 1;
        a.Level = 100;
        a.Registered = true;
        ApplySection(a, s);
        names.emplace(folded, id);
        accounts.push_back(std::move(a));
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

AccountStateWriter::AccountStateWriter(std::string path, const std::map<int32_t, Account>& accounts,
                                       std::function<void(const std::string&)> log, int retryMs)
    : path_(std::move(path)), log_(std::move(log)), retryMs_(retryMs), kept_(accounts), thread_([this] { Run(); })
{
}

AccountStateWriter::~AccountStateWriter() { Stop(); }

void AccountStateWriter::Submit(std::vector<Account> changed)
{
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty())
            pending_ = std::move(changed);
        else
            std::move(changed.begin(), changed.end(), std::back_inserter(pending_));
        due_ = true;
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
    std::vector<Account> changed;
    for (;;) {
        // After a failed write the file waits for the retry time, unless
        // the stop comes first.
        if (failing_)
            cv_.wait_for(lock, std::chrono::milliseconds(retryMs_), [this] { return stop_; });
        else
            cv_.wait(lock, [this] { return due_ || stop_; });
        if (!due_) {
            if (stop_)
                return; // stopped with nothing left to write
            continue;
        }
        const bool last = stop_;
        changed.clear();
        changed.swap(pending_);
        due_ = false;
        lock.unlock();
        for (Account& a : changed)
            kept_.insert_or_assign(a.UserID, std::move(a));
        const bool ok = WriteState(path_, AccountStateText(kept_));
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
            due_ = true;
            if (last) {
                if (log_)
                    log_("cannot write " + path_ + ": the last changes are not saved");
                return;
            }
        }
    }
}

} // namespace server
