#include "platform/win/Registry.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"
#include "platform/win/Files.h"
#include "platform/win/Ini.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <mutex>

// Every call reads the file afresh and every change rewrites it whole: the
// store is small, and another process (a second instance) may have changed it.

namespace win {
namespace {

std::mutex g_mutex;
std::string g_testFile;

std::string DefaultFile()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    return base + "/ZaruZode/registry.ini";
}

std::string FileLocked() { return g_testFile.empty() ? DefaultFile() : g_testFile; }

std::string_view KeyName(std::string_view key)
{
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    // A trailing "\" is only a separator when it is no trail byte.
    while (!key.empty() && key.back() == '\\' && ExtractFilePath(key).size() == key.size())
        key.remove_suffix(1);
    return key;
}

IniDocument Load(const std::string& file)
{
    auto bytes = disk::ReadAll(file);
    return bytes ? IniDocument::Parse(*bytes) : IniDocument();
}

bool MakeFolder(const std::string& file)
{
    size_t slash = file.rfind('/');
    return slash == std::string::npos || slash == 0 || disk::MakeDirs(file.substr(0, slash));
}

// Read, change and rewrite under a lock shared with other instances of the
// program, so that two of them changing values at once lose neither change.
template <typename Edit>
bool Update(const std::string& file, Edit edit)
{
    if (!MakeFolder(file))
        return false;
    std::string lockPath = file + ".lock";
    int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    IniDocument doc = Load(file);
    bool ok = !edit(doc) || disk::WriteAtomic(file, doc.Serialize());
    if (lock >= 0)
        ::close(lock);
    return ok;
}

// Values and names must stay on one line of the file, or a crafted value
// would add keys of its own when the file is read back.
bool OneLine(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

bool Change(std::string_view key, std::string_view name, std::string_view value)
{
    key = KeyName(key);
    if (key.empty() || !OneLine(key) || !OneLine(name) || !OneLine(value) || name.find('=') != std::string_view::npos ||
        (!name.empty() && (name.front() == ';' || name.front() == '[')))
        return false;
    std::lock_guard lock(g_mutex);
    return Update(FileLocked(), [&](IniDocument& doc) {
        doc.WriteString(key, name, value);
        return true;
    });
}

} // namespace

std::string RegistryStore::FilePath()
{
    std::lock_guard lock(g_mutex);
    return FileLocked();
}

void RegistryStore::SetFileForTests(std::string_view path)
{
    std::lock_guard lock(g_mutex);
    g_testFile = std::string(path);
}

bool RegistryStore::KeyExists(std::string_view key)
{
    key = KeyName(key);
    if (key.empty())
        return false;
    std::lock_guard lock(g_mutex);
    // A key with sub-keys exists even when it holds no values of its own.
    const std::string prefix = std::string(key) + "\\";
    for (const std::string& section : Load(FileLocked()).Sections())
        if (AnsiSameText(section, key) ||
            (section.size() > prefix.size() && AnsiSameText(std::string_view(section).substr(0, prefix.size()), prefix) &&
             ExtractFilePath(std::string_view(section).substr(0, prefix.size())).size() == prefix.size()))
            return true;
    return false;
}

bool RegistryStore::CreateKey(std::string_view key)
{
    key = KeyName(key);
    if (key.empty() || !OneLine(key))
        return false;
    std::lock_guard lock(g_mutex);
    return Update(FileLocked(), [&](IniDocument& doc) {
        if (doc.SectionExists(key))
            return false; // nothing to write
        // A section comes to exist with its first value; writing and dropping
        // a placeholder leaves the empty section.
        doc.WriteString(key, "", "");
        doc.DeleteKey(key, "");
        return true;
    });
}

bool RegistryStore::ValueExists(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_mutex);
    return Load(FileLocked()).ValueExists(KeyName(key), name);
}

std::optional<int32_t> RegistryStore::ReadInteger(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_mutex);
    auto v = Load(FileLocked()).Find(KeyName(key), name);
    return v ? ParseIniInteger(*v) : std::nullopt;
}

std::optional<std::string> RegistryStore::ReadString(std::string_view key, std::string_view name)
{
    std::lock_guard lock(g_mutex);
    return Load(FileLocked()).Find(KeyName(key), name);
}

bool RegistryStore::WriteInteger(std::string_view key, std::string_view name, int32_t value)
{
    return Change(key, name, std::to_string(value));
}

bool RegistryStore::WriteString(std::string_view key, std::string_view name, std::string_view value)
{
    return Change(key, name, value);
}

} // namespace win
