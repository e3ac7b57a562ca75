#include "libs/AVEngine/ReceiveHub.h"

#include "libs/AVEngine/MediaSession.h"
#include "libs/sdk/MediaWire.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace av {

namespace {

constexpr int kBatch = 32;           // datagrams a recvmmsg asks for
constexpr int kMostPerSocket = 256;  // datagrams of one socket per wake: then the others' turn
constexpr size_t kSlot = sdk::kMaxMediaDatagram + 1; // one more: an oversized datagram shows as such

} // namespace

ReceiveHub& ReceiveHub::Get()
{
    // Never destroyed: a stream left running at exit is not joined from a destructor.
    static ReceiveHub* const hub = new ReceiveHub;
    return *hub;
}

ReceiveHub::ReceiveHub(int longestWaitMs) : longestWaitMs_(longestWaitMs) {}

ReceiveHub::~ReceiveHub()
{
    std::thread ending;
    {
        std::lock_guard g(lock_);
        members_.clear();
        ending = Retire();
    }
    if (ending.joinable())
        ending.join();
}

std::thread ReceiveHub::Retire()
{
    if (epoll_ < 0)
        return {};
    // The thread sees its epoll retired and ends.
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    epoll_ = wake_ = -1;
    return std::move(thread_);
}

bool ReceiveHub::Add(Member* m, int fd)
{
    std::lock_guard g(lock_);
    if (epoll_ < 0) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = wake_;
        if (epoll_ < 0 || wake_ < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev) != 0) {
            if (epoll_ >= 0) close(epoll_);
            if (wake_ >= 0) close(wake_);
            epoll_ = wake_ = -1;
            return false;
        }
        thread_ = std::thread([this, ep = epoll_, wk = wake_] {
            Run(ep);
            close(ep);
            close(wk);
        });
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0)
        return false; // the thread ends with the next Remove, or serves the others
    members_[fd] = Entry{m, 0};
    // Its timed work is due now: the wait is cut short.
    const uint64_t one = 1;
    (void)!write(wake_, &one, sizeof one);
    return true;
}

void ReceiveHub::Remove(Member* m)
{
    std::thread ending;
    {
        std::lock_guard g(lock_);
        for (auto it = members_.begin(); it != members_.end(); ++it)
            if (it->second.member == m) {
                epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
                members_.erase(it);
                break;
            }
        if (!members_.empty())
            return;
        ending = Retire(); // the last one
    }
    if (ending.joinable())
        ending.join();
}

size_t ReceiveHub::MemberCount() const
{
    std::lock_guard g(lock_);
    return members_.size();
}

void ReceiveHub::Run(int ep)
{
    std::vector<uint8_t> slots(kSlot * kBatch);
    std::vector<epoll_event> ready(64);
    int timeout = 0;
    for (;;) {
        const int n = epoll_wait(ep, ready.data(), int(ready.size()), timeout);
        std::lock_guard g(lock_);
        if (epoll_ != ep)
            return;
        for (int i = 0; i < n; ++i) {
            const int fd = ready[size_t(i)].data.fd;
            if (fd == wake_) {
                uint64_t count;
                (void)!read(wake_, &count, sizeof count);
                continue;
            }
            // A socket removed since the wait (its number maybe reused) is skipped or read afresh.
            auto it = members_.find(fd);
            if (it == members_.end())
                continue;
            mmsghdr msgs[kBatch];
            iovec iov[kBatch];
            for (int k = 0; k < kBatch; ++k) {
                iov[k] = {slots.data() + size_t(k) * kSlot, kSlot};
                msgs[k] = {};
                msgs[k].msg_hdr.msg_iov = &iov[k];
                msgs[k].msg_hdr.msg_iovlen = 1;
            }
            for (int got = 0; got < kMostPerSocket;) {
                const int r = recvmmsg(fd, msgs, kBatch, MSG_DONTWAIT, nullptr);
                if (r <= 0)
                    break;
                for (int k = 0; k < r; ++k)
                    it->second.member->Datagram(slots.data() + size_t(k) * kSlot, msgs[k].msg_len);
                got += r;
                if (r < kBatch)
                    break;
            }
            // What the datagrams asked for (a key frame) goes out at once.
            it->second.due = 0;
        }
        const int64_t now = NowMs();
        int64_t next = now + longestWaitMs_;
        for (auto& [fd, e] : members_) {
            if (e.due <= now)
                e.due = e.member->Due(now);
            next = std::min(next, e.due);
        }
        timeout = int(std::clamp<int64_t>(next - now, 0, longestWaitMs_));
    }
}

} // namespace av
