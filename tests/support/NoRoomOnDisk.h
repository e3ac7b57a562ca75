#pragma once
// While one lives, this process can write no byte to a file: every write
// fails as on a full disk (EFBIG under a file size limit of 0), while files
// can still be opened, read, renamed and removed. Pipes and terminals, where
// the test's own output goes, are not files and are not limited.
#include <sys/resource.h>

#include <csignal>

namespace testx {

class NoRoomOnDisk {
public:
    NoRoomOnDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoRoomOnDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    NoRoomOnDisk(const NoRoomOnDisk&) = delete;
    NoRoomOnDisk& operator=(const NoRoomOnDisk&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

} // namespace testx
