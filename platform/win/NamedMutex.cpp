#include "platform/win/NamedMutex.h"

#include "platform/win/DiskIo.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

uint64_t Fnv1a(std::string_view s)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// A folder only this user can enter: ours, and no access for group or others.
bool PrivateFolder(const std::string& dir)
{
    struct stat st{};
    return !dir.empty() && ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// The user's runtime folder: $XDG_RUNTIME_DIR, or the system's folder for
// the user where that is not set, or else a private folder in the user's
// cache folder. Never a shared temporary folder, where another user could
// make the lock file first and hold it. Empty when there is none.
std::string RuntimeFolder()
{
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/' && PrivateFolder(run))
        return run;
    const std::string system = "/run/user/" + std::to_string(::geteuid());
    if (PrivateFolder(system))
        return system;
    std::string cache;
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/')
        cache = c;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        cache = std::string(home) + "/.cache";
    if (cache.empty())
        return {};
    const std::string own = cache + "/quenlo-run";
    disk::MakeDirs(own); // 0700 when new
    return PrivateFolder(own) ? own : std::string();
}

} // namespace

std::string NamedMutex::LockFilePath(std::string_view name)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    char file[64];
    std::snprintf(file, sizeof file, "/quenlo-mutex-%016llx.lock", static_cast<unsigned long long>(Fnv1a(name)));
    return folder + file;
}

NamedMutex::~NamedMutex() { Close(); }

NamedMutex::NamedMutex(NamedMutex&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }

NamedMutex& NamedMutex::operator=(NamedMutex&& o) noexcept
{
    if (this != &o) {
        Close();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

MutexResult NamedMutex::Create(std::string_view name)
{
    Close();
    std::string path = LockFilePath(name);
    if (path.empty())
        return MutexResult::Failed;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return MutexResult::Failed;
    // The lock file itself is never removed: unlinking it while another
    // process waits to open it would let two owners hold different files.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? MutexResult::AlreadyExists : MutexResult::Failed;
    }
    fd_ = fd;
    return MutexResult::Created;
}

void NamedMutex::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace win
