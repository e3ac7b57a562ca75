#include "platform/win/Files.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

// On-disk names are UTF-8, whose multi-byte units never fall in the ASCII
// range, so folding ASCII letters byte by byte is the system's case rule.
bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return AsciiSameText(a, b); }

bool Exists(const std::string& diskPath)
{
    struct stat st{};
    return ::lstat(diskPath.c_str(), &st) == 0;
}

// The first entry of a folder (in name order) that matches name without
// letter case; empty when there is none.
std::string FindIgnoringCase(const std::string& folder, std::string_view name)
{
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return {};
    std::string best;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (SameNameIgnoringCase(n, name) && (best.empty() || n < best))
            best = n;
    }
    ::closedir(d);
    return best;
}

// Index just past the last delimiter of a CP936 path ("\" can be the trail
// byte of a double-byte character and then is no delimiter), or 0.
size_t AfterLastDelimiter(std::string_view path)
{
    size_t after = 0;
    for (size_t i = 0; i < path.size(); i += CharLen(path, i)) {
        if (IsDelimiter(path[i]))
            after = i + 1;
    }
    return after;
}

bool StatPath(std::string_view path, struct stat& st)
{
    return ::stat(MapPath(path).c_str(), &st) == 0;
}

std::mutex g_exeMutex;
std::string g_exeOverride;

} // namespace

std::string MapPath(std::string_view path)
{
    // Converting first makes "\" safe to replace: UTF-8 never hides it inside
    // a multi-byte character, while CP936 may.
    std::string disk = AnsiToUtf8(path);
    std::replace(disk.begin(), disk.end(), '\\', '/');
    if (disk.empty() || Exists(disk))
        return disk;

    const bool absolute = disk.front() == '/';
    const bool trailing = disk.back() == '/';
    std::string out = absolute ? "/" : "";
    bool missing = false;
    bool first = true;
    size_t pos = 0;
    while (pos <= disk.size()) {
        size_t end = disk.find('/', pos);
        if (end == std::string::npos)
            end = disk.size();
        std::string_view part(disk.data() + pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        std::string folder = out;
        if (!first)
            out += '/';
        first = false;
        if (!missing && part != "." && part != ".." && !Exists(out + std::string(part))) {
            std::string found = FindIgnoringCase(folder, part);
            if (found.empty()) {
                missing = true; // nothing below a missing folder can exist
            } else {
                out += found;
                continue;
            }
        }
        out += part;
    }
    if (trailing && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

std::string ExeFolder()
{
    {
        std::lock_guard lock(g_exeMutex);
        if (!g_exeOverride.empty())
            return g_exeOverride;
    }
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf)
        return CurrentFolder();
    std::string p(buf, static_cast<size_t>(n));
    p.erase(p.rfind('/') + 1);
    return Utf8ToAnsi(p);
}

void SetExeFolderForTests(std::string_view folder)
{
    std::lock_guard lock(g_exeMutex);
    g_exeOverride = std::string(folder);
    if (!folder.empty() && AfterLastDelimiter(folder) != folder.size())
        g_exeOverride += '/';
}

std::string CurrentFolder()
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return "./";
    std::string p = buf;
    if (p.empty() || p.back() != '/')
        p += '/';
    return Utf8ToAnsi(p);
}

bool FileExists(std::string_view path)
{
    struct stat st{};
    return !path.empty() && StatPath(path, st) && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path)
{
    struct stat st{};
    return !path.empty() && StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view path, disk::Access access)
{
    std::string disk = MapPath(path);
    while (disk.size() > 1 && disk.back() == '/')
        disk.pop_back();
    return !disk.empty() && ::mkdir(disk.c_str(), disk::NewFolderMode(access)) == 0;
}

bool MakePrivateDir(std::string_view path)
{
    std::string disk = MapPath(path);
    while (disk.size() > 1 && disk.back() == '/')
        disk.pop_back();
    if (disk.empty())
        return false;
    if (::mkdir(disk.c_str(), 0700) == 0)
        return true;
    struct stat st{};
    if (errno != EEXIST || ::lstat(disk.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(disk.c_str(), st.st_mode & 07700) == 0;
}

bool DeleteFile(std::string_view path)
{
    std::string disk = MapPath(path);
    struct stat st{};
    if (disk.empty() || ::lstat(disk.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(disk.c_str()) == 0;
}

bool RenameFile(std::string_view from, std::string_view to)
{
    std::string a = MapPath(from), b = MapPath(to);
    if (a.empty() || b.empty())
        return false;
    // Renaming never replaces an existing file.
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return !Exists(b) && ::rename(a.c_str(), b.c_str()) == 0;
}

std::vector<DirEntry> ListFolder(std::string_view folder)
{
    std::vector<std::pair<std::string, DirEntry>> found;
    std::string disk = MapPath(folder);
    if (disk.empty())
        return {};
    int dfd = ::open(disk.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return {};
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return {};
    }
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..")
            continue;
        DirEntry entry;
        struct stat st{};
        if (::fstatat(dfd, e->d_name, &st, 0) == 0) {
            entry.isDir = S_ISDIR(st.st_mode);
            entry.size = entry.isDir ? 0 : static_cast<uint64_t>(st.st_size);
        }
        found.emplace_back(std::string(n), std::move(entry));
    }
    ::closedir(d);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DirEntry> out;
    out.reserve(found.size());
    for (auto& [name, entry] : found) {
        entry.name = Utf8ToAnsi(name);
        out.push_back(std::move(entry));
    }
    return out;
}

std::optional<std::string> ReadFileBytes(std::string_view path)
{
    if (path.empty())
        return std::nullopt;
    return disk::ReadAll(MapPath(path));
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::optional<std::vector<std::string>> ReadTextLines(std::string_view path)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return SplitLines(*bytes);
}

bool WriteFileAtomic(std::string_view path, std::string_view bytes, disk::Access access)
{
    return !path.empty() && disk::WriteAtomic(MapPath(path), bytes, access);
}

AppendFile::~AppendFile() { Close(); }

AppendFile::AppendFile(AppendFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

AppendFile& AppendFile::operator=(AppendFile&& o) noexcept
{
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

bool AppendFile::Open(std::string_view path)
{
    Close();
    if (path.empty())
        return false;
    std::string disk = MapPath(path);
    int fd = ::open(disk.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666); // less the umask
    if (fd < 0)
        return false;
    // flock belongs to the open file description, so a second Open refuses
    // even inside this process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool AppendFile::Write(std::string_view bytes)
{
    if (fd_ < 0)
        return false;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void AppendFile::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, AfterLastDelimiter(path))); }

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(AfterLastDelimiter(path))); }

std::string ExtractFileExt(std::string_view path)
{
    size_t start = AfterLastDelimiter(path);
    size_t dot = std::string_view::npos;
    for (size_t i = start; i < path.size(); i += CharLen(path, i)) {
        if (path[i] == '.')
            dot = i;
    }
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string r(path);
    if (AfterLastDelimiter(path) != path.size() || path.empty())
        r += '\\';
    return r;
}

namespace disk {

std::optional<std::string> ReadAll(const std::string& diskPath)
{
    int fd = ::open(diskPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // One buffer of the file's size, read into in place: growing a string
    // chunk by chunk touched about three times the file's pages at start-up.
    // The byte past the size sees the end without another buffer; a file
    // that grows meanwhile, or reports no size (/proc), is read on in steps.
    std::string out(std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096), '\0');
    size_t got = 0;
    for (;;) {
        if (got == out.size())
            out.resize(out.size() * 2);
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return out;
}

namespace {
// The umask as it is now, read without changing it (umask(2) can only set
// it, and setting it back and forth would race with other threads creating
// files).
mode_t CurrentUmask()
{
    if (auto status = ReadAll("/proc/self/status")) {
        const size_t at = status->find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 8, nullptr, 8) & 0777);
    }
    return 022;
}
} // namespace

unsigned NewFileMode(Access access) { return access == Access::Private ? 0600 : (0666 & ~CurrentUmask()); }
unsigned NewFolderMode(Access access) { return access == Access::Private ? 0700 : (0777 & ~CurrentUmask()); }

bool WriteAtomic(const std::string& diskPath, std::string_view bytes, Access access)
{
    if (diskPath.empty() || diskPath.back() == '/')
        return false;
    std::string tmp = diskPath + ".XXXXXX";
    // mkostemp makes the file 0600, so nobody else can open it before the
    // mode below is set.
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    mode_t mode = ::stat(diskPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode(access);
    if (access == Access::Private)
        mode &= 07700;
    ::fchmod(fd, mode);
    bool ok = true;
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.c_str(), diskPath.c_str()) == 0;
    if (!ok)
        ::unlink(tmp.c_str());
    else // a save of this file cut short by a kill left its temporary
        RemoveAtomicLeftovers(diskPath);
    return ok;
}

void RemoveAtomicLeftovers(const std::string& diskPath)
{
    const size_t slash = diskPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : diskPath.substr(0, slash + 1);
    const std::string prefix = diskPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    // Six random letters and digits. Six lower-case letters make a word a
    // person names a copy with ("backup"), which is never taken for one.
    const auto leftover = [&prefix](std::string_view name) {
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
            return false;
        bool word = true;
        for (char c : name.substr(prefix.size())) {
            const bool lower = c >= 'a' && c <= 'z';
            if (!lower && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z'))
                return false;
            word = word && lower;
        }
        return !word;
    };
    // A save takes well under a minute: a younger temporary may be another
    // program's save under way (two programs share the folder).
    const time_t abandoned = ::time(nullptr) - 60;
    while (const dirent* e = ::readdir(dir)) {
        struct stat st{};
        if (leftover(e->d_name) && ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_mtime < abandoned)
            ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

bool MakeDirs(const std::string& diskPath)
{
    for (size_t pos = 1; pos <= diskPath.size(); ++pos) {
        if (pos != diskPath.size() && diskPath[pos] != '/')
            continue;
        std::string part = diskPath.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st{};
    return ::stat(diskPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace disk

} // namespace win
