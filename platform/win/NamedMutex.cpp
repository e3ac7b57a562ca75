#include "platform/win/NamedMutex.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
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

} // namespace

std::string NamedMutex::LockFilePath(std::string_view name)
{
    char file[64];
    std::string folder;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run == '/') {
        folder = run;
        std::snprintf(file, sizeof file, "/quenlo-mutex-%016llx.lock", static_cast<unsigned long long>(Fnv1a(name)));
    } else {
        // /tmp is shared by every user: the user id keeps the names apart.
        folder = "/tmp";
        std::snprintf(file, sizeof file, "/quenlo-mutex-%u-%016llx.lock", static_cast<unsigned>(::getuid()),
                      static_cast<unsigned long long>(Fnv1a(name)));
    }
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
    // No symlinks: in a shared /tmp someone else may have planted one.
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
