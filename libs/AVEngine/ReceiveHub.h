#pragma once
// Every watched stream of the process received on one thread: one epoll over
// all their sockets, each ready socket drained in batches of datagrams
// (recvmmsg) up to a bound, so a flooded stream cannot starve the others.
// Besides the datagrams a stream gets its timed work (Hello, key requests,
// the level) from the same thread when it falls due.
//
// The thread runs while there is a stream and ends with the last one.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace av {

class ReceiveHub {
public:
    class Member {
    public:
        virtual ~Member() = default;
        // One datagram of this member's socket.
        virtual void Datagram(const uint8_t* data, size_t size) = 0;
        // Timed work; returns when it is next due (NowMs clock).
        virtual int64_t Due(int64_t now) = 0;
    };

    // The process's hub, which every watched stream shares.
    static ReceiveHub& Get();
    // A hub of its own (tests): it sleeps at most longestWaitMs while no
    // member's timed work falls due sooner. Destroyed with no member left.
    explicit ReceiveHub(int longestWaitMs = 1000);
    ~ReceiveHub();
    ReceiveHub(const ReceiveHub&) = delete;
    ReceiveHub& operator=(const ReceiveHub&) = delete;

    // From now on the hub reads fd (a datagram socket) for m.
    bool Add(Member* m, int fd);
    // When this returns m is called no more, and its socket is no longer read.
    // Not from a member's own Datagram or Due: the hub calls them with its
    // lock held, which Remove takes.
    void Remove(Member* m);

    size_t MemberCount() const;

private:
    void Run(int epoll);
    // Retires the running thread's epoll; the thread to join. Called with lock_ held.
    std::thread Retire();

    struct Entry {
        Member* member;
        int64_t due;
    };
    mutable std::mutex lock_; // members_, held while any member is called
    std::map<int, Entry> members_;
    std::thread thread_;
    const int longestWaitMs_;
    // The running thread's: wake_ (an eventfd) cuts its wait short; both -1
    // once the last member left, which is the thread's sign to end.
    int epoll_ = -1, wake_ = -1;
};

} // namespace av
