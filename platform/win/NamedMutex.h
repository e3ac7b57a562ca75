#pragma once
// A mutex named across the processes of one user on this machine (the "one
// instance running" check). It is a lock file in $XDG_RUNTIME_DIR (else /tmp)
// named by a hash of the name, held with flock: the holder owns it from
// creation, a second creator (another process, or another object in this
// one) learns that it exists already, and closing releases it; a crashed
// holder releases it too, because the kernel drops the lock.

#include <string>
#include <string_view>

namespace win {

enum class MutexResult {
    Created,       // this object owns the mutex now
    AlreadyExists, // someone else holds it; this object owns nothing
    Failed,        // the lock file could not be opened
};

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    NamedMutex(NamedMutex&& o) noexcept;
    NamedMutex& operator=(NamedMutex&& o) noexcept;

    // Creates and owns the mutex, releasing whatever this object held before.
    MutexResult Create(std::string_view name);
    bool IsOwned() const { return fd_ >= 0; }
    void Close();

    // The lock file standing for a name.
    static std::string LockFilePath(std::string_view name);

private:
    int fd_ = -1;
};

} // namespace win
