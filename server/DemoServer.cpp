#include "server/DemoServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <linux/sockios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "libs/sdk/EngineProtocol.h"
#include "platform/win/Clock.h"
#include "server/AccountStore.h"
#include "server/HttpService.h"
#include "server/LoginService.h"
#include "server/MediaRelay.h"
#include "server/PasswordPace.h"
#include "server/RoomService.h"
#include "server/WebServer.h"

namespace server {
namespace {

enum class Kind { Login, Room, Http };

// epoll tags: a connection's id, or one of these.
constexpr uint64_t kWakeTag = 1ull << 62;
constexpr uint64_t kListenerTag = 1ull << 61;
constexpr uint64_t kWebTag = 1ull << 60;

constexpr size_t kKeepBuffer = 512;     // a drained buffer bigger than this is freed
constexpr size_t kListChunk = 16384;    // member records made at a time
constexpr size_t kReadPerTurn = 64u << 10; // a flooding client yields to the others
constexpr int kAcceptRetryMs = 250;     // out of descriptors: try again after this
constexpr size_t kBlockMax = 64u << 10; // a turn's broadcasts go into blocks of about this size
constexpr size_t kPinnedPieces = 32;    // a client that is behind by more pieces copies them
constexpr size_t kBehind = 64u << 10;  // queued output that counts as behind at the total cap
constexpr size_t kTrimAfter = 4u << 20; // freed bytes before memory goes back to the system
// The kernel's send buffer of a login or room connection (it doubles what is
// asked): left to itself it grows to megabytes for a client that does not
// read, outside the bound of unread output. What it holds counts for that
// bound (not for the service's total, which is its own memory).
constexpr int kSendBuffer = 32u << 10;
// Descriptors kept for sign-ins: only login connections hold them. A login
// newcomer that would take one of them closes the oldest connection that has
// not signed in, or if there is none the oldest signed-in login connection,
// so a sign-in always finds one. Room and web connections stay below them
// whatever they hold: members in rooms are never closed for a newcomer.
constexpr int kSpareFds = 16;

int Listen(uint16_t port, uint16_t* bound, std::string* error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // loopback only, never other hosts
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4096) != 0) {
        *error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *bound = ntohs(a.sin_port);
    return fd;
}

// Scripted members take at most nine tenths of a room, so that people can
// still come in.
int32_t CrowdCap(int32_t maxUsers) { return maxUsers - std::max(1, maxUsers / 10); }

// The data holds passwords: its folder and files are the owner's alone,
// whatever the umask they were made with.
void SecureDataFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    ::chmod(folder.c_str(), 0700);
    for (const char* name : {"accounts.ini", "rooms.ini", "kept.db", "kept.db-wal", "kept.db-shm"})
        ::chmod((folder + name).c_str(), 0600);
}

void Release(std::string& s, size_t* freed)
{
    *freed += s.capacity();
    std::string().swap(s);
}

} // namespace

struct DemoServer::Impl {
    struct Listener {
        int fd;
        Kind kind;
        uint16_t port;
        bool paused = false; // out of descriptors with none to free for it
    };
    // Output is a run of pieces of shared blocks: a line broadcast to a room
    // is written once into the turn's block and each receiver only notes the
    // range, so relaying costs no copy per member.
    struct Piece {
        std::shared_ptr<std::string> block;
        size_t begin, end;
    };
    struct Conn {
        int fd = -1;
        Kind kind = Kind::Login;
        std::string in;
        std::vector<Piece> out; // out[first..] is still to be written
        size_t first = 0;
        size_t pending = 0; // bytes of out still to be written
        size_t kernel = 0;  // what the kernel held unsent when it last took no more
        std::string held;   // queued behind the member list in progress
        bool listing = false;
        std::unique_ptr<LoginSession> login;
        bool dirty = false, closing = false;
        uint32_t armed = EPOLLIN; // the events epoll watches for
        int64_t deadline = 0;     // closed when idle past this; 0: never
        uint64_t serial = 0;      // order of accept
        int32_t account = 0;      // a login connection's account once signed in
        uint64_t signedInAt = 0;  // order of that sign-in
        std::string peer;         // the client's address
        // A password try that is not due yet: nothing more is read or taken
        // from this connection until then (0: none waits), and its place
        // among the held.
        int64_t heldUntil = 0;
        std::multimap<int64_t, std::pair<int32_t, uint64_t>>::iterator heldAt;
        size_t Queued() const { return pending + held.size(); } // in the service's memory
        size_t Unread() const { return Queued() + kernel; }
        bool HasOutput() const { return first < out.size(); }
        // Output of acts not kept yet waits behind their commit: from the
        // byte (counted in queued) each hold names, in the order of batches.
        uint64_t queued = 0; // bytes ever put in out
        std::deque<std::pair<uint64_t, uint64_t>> holds; // (from byte, batch)
        bool touched = false;  // given output by the act in progress
        uint64_t touchedAt = 0; // queued when it was
        bool Sendable() const { return HasOutput() && (holds.empty() || queued - pending < holds.front().first); }
    };

    DemoServerOptions options;
    ServerData data;
    std::unique_ptr<AccountStore> accounts;
    // What an act changed of the kept state is committed behind the loop;
    // what the act said to anyone waits until it is (see Seal).
    std::unique_ptr<KeptStore> store;
    KeptFolderLock folderLock; // held while the service keeps its state
    bool stateDirty = false;
    bool serviceDirty = false; // the rooms' kept state or the next id changed
    // An act others are shown changed kept rows; false when only what is
    // its actor's own changed (the addresses his password was given from).
    bool othersSee = false;
    std::vector<int32_t> retired;
    int64_t retireAt = 0;
    std::unordered_map<int32_t, Account> started; // accounts as read at start
    struct Batch {
        int32_t actor = 0; // the connection whose event it was
        uint64_t actorSerial = 0;
        std::vector<int32_t> accounts, rooms;
        std::vector<std::pair<int32_t, uint64_t>> conns; // holding its output: id, serial
    };
    std::map<uint64_t, Batch> batches; // submitted, not committed yet
    uint64_t failedThrough = 0;        // batches up to this were taken back
    std::vector<int32_t> touched;      // connections given output by the act in progress
    LoginSettings loginSettings;
    // Wrong passwords have one pace at every door (login, rooms, web).
    std::shared_ptr<PasswordPace> passwords;
    // Connections holding a password try, by when it is due.
    std::multimap<int64_t, std::pair<int32_t, uint64_t>> held;
    std::unique_ptr<RoomService> rooms;
    std::unique_ptr<HttpService> http;
    WebServer web;
    MediaRelay relay;

    std::vector<Listener> listeners;
    // Connections by id (the room service's session id); slots are reused.
    std::vector<std::unique_ptr<Conn>> conns{1};
    std::vector<int32_t> freeIDs;
    size_t openConns = 0;
    // Login and room connections in the order they came, to find the oldest
    // that has not signed in (entries of closed or signed-in ones are stale).
    std::deque<std::pair<int32_t, uint64_t>> arrivals;
    uint64_t nextSerial = 1;
    // Signed-in login connections by account in order of sign-in, and the
    // accounts by how many they hold (most first), then by their oldest
    // sign-in: who gives way when descriptors are short.
    std::unordered_map<int32_t, std::map<uint64_t, int32_t>> loginsOf;
    std::set<std::tuple<size_t, uint64_t, int32_t>, std::greater<>> holders; // (count, ~oldest, account)
    // Signed-in connections closed for newcomers since the last line said so.
    size_t evictedUnsaid = 0;
    int64_t evictSaidAt = INT64_MIN / 2;
    uint64_t nextSignIn = 1;
    rlim_t fdLimit = RLIM_INFINITY;
    // "Few descriptors left" is said once while they are short: again only
    // after a sweep interval passed without a newcomer finding them short.
    bool evictReported = false, shortSinceSweep = false, capReported = false;
    std::vector<int32_t> dirty, closing, scratch; // output to write; closed after the current event
    size_t totalOut = 0;                          // what the service queued for all connections
    std::shared_ptr<std::string> turn;            // what this turn broadcast
    const std::vector<OnlineMember>* runTo = nullptr; // the run not yet given out: turn[runBegin, runEnd)
    size_t runBegin = 0, runEnd = 0;
    size_t freed = 0;                             // since memory last went back to the system
    int ep = -1;
    bool acceptPaused = false, pauseReported = false;
    int64_t acceptRetryAt = 0;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> stop{false};

    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;

    Conn* Get(int32_t id) { return id > 0 && static_cast<size_t>(id) < conns.size() ? conns[id].get() : nullptr; }

    void Log(const std::string& text)
    {
        if (options.Log)
            options.Log(text);
        else
            std::fprintf(stderr, "quenlo-server: %s\n", text.c_str());
    }

    void MarkDirty(int32_t id, Conn& c)
    {
        if (!c.dirty) {
            c.dirty = true;
            dirty.push_back(id);
        }
    }
    void MarkClosing(int32_t id, Conn& c)
    {
        if (!c.closing) {
            c.closing = true;
            closing.push_back(id);
        }
    }
    void Drop(int32_t id, Conn& c, const char* why)
    {
        Log("dropped connection " + std::to_string(id) + " with " + std::to_string(c.Unread()) +
            " bytes unread: " + why);
        MarkClosing(id, c);
    }

    void Arm(int32_t id, Conn& c)
    {
        // A held try is not read until it is due, but its sender's leaving
        // is watched: he gives back his descriptor at once, not at the due time.
        const uint32_t want = (c.heldUntil ? kHeldTryEvents : uint32_t(EPOLLIN)) | (c.Sendable() ? EPOLLOUT : 0u);
        if (want == c.armed)
            return;
        epoll_event ev{};
        ev.events = want;
        ev.data.u64 = static_cast<uint64_t>(id);
        epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
        c.armed = want;
    }

    // What the kernel still holds to send to a client that took no more.
    size_t KernelQueued(int fd)
    {
        int n = 0;
        return ioctl(fd, SIOCOUTQ, &n) == 0 && n > 0 ? static_cast<size_t>(n) : 0;
    }

    // Whether n more bytes may be queued for a client; drops it if not.
    bool Admit(int32_t id, Conn& c, size_t n)
    {
        if (c.closing)
            return false;
        // The bound is checked once the client had its chance to read (in
        // Flush); here only a turn that alone would pass it many times over.
        const size_t unread = c.Unread();
        if (unread + n > 4 * options.MaxOutputBytes) {
            Drop(id, c, "the client does not read");
            return false;
        }
        // At the cap, the clients holding most of it go first.
        if (totalOut + n > options.MaxTotalOutputBytes &&
            c.Queued() > std::max<size_t>(kBehind, options.MaxTotalOutputBytes / std::max<size_t>(openConns, 1))) {
            Drop(id, c, "the output of all clients is at its cap");
            return false;
        }
        return true;
    }

    void AppendOwned(Conn& c, std::string_view bytes)
    {
        if (c.HasOutput()) {
            Piece& p = c.out.back();
            if (p.block.use_count() == 1 && p.end == p.block->size() && p.block->size() < kBlockMax) {
                p.block->append(bytes);
                p.end += bytes.size();
                c.pending += bytes.size();
                c.queued += bytes.size();
                return;
            }
        }
        c.out.push_back({std::make_shared<std::string>(bytes), 0, bytes.size()});
        c.pending += bytes.size();
        c.queued += bytes.size();
    }

    void Queue(int32_t id, std::string_view bytes)
    {
        Materialize();
        Conn* c = Get(id);
        if (!c || bytes.empty() || !Admit(id, *c, bytes.size()))
            return;
        Touch(id, *c);
        if (c->listing)
            c->held.append(bytes);
        else
            AppendOwned(*c, bytes);
        totalOut += bytes.size();
        MarkDirty(id, *c);
    }

    // Consecutive lines to the same room in one turn are one run: each
    // member gets its piece of the run once, when anything else is about to
    // be written or the room's members change.
    void Broadcast(const std::vector<OnlineMember>& to, int32_t exceptUser, std::string_view frame)
    {
        if (!turn || turn->size() >= kBlockMax) {
            Materialize();
            turn = std::make_shared<std::string>();
        }
        const size_t begin = turn->size();
        turn->append(frame);
        const size_t end = turn->size();
        if (exceptUser == 0 && runTo == &to && runEnd == begin) {
            runEnd = end;
            return;
        }
        Materialize();
        if (exceptUser == 0) {
            runTo = &to;
            runBegin = begin;
            runEnd = end;
            return;
        }
        FanOut(to, exceptUser, begin, end);
    }

    void Materialize()
    {
        if (!runTo)
            return;
        const std::vector<OnlineMember>& to = *runTo;
        runTo = nullptr;
        FanOut(to, 0, runBegin, runEnd);
    }

    // turn[begin, end) to every member listed but exceptUser.
    void FanOut(const std::vector<OnlineMember>& to, int32_t exceptUser, size_t begin, size_t end)
    {
        const size_t n = end - begin;
        for (const OnlineMember& o : to) {
            if (o.UserID == exceptUser)
                continue;
            Conn* c = Get(o.Session);
            if (!c || !Admit(o.Session, *c, n))
                continue;
            totalOut += n;
            MarkDirty(o.Session, *c);
            Touch(o.Session, *c);
            if (c->listing) {
                c->held.append(*turn, begin, n);
                continue;
            }
            c->pending += n;
            c->queued += n;
            if (c->HasOutput()) {
                Piece& p = c->out.back();
                if (p.block == turn && p.end == begin) {
                    p.end = end;
                    continue;
                }
            }
            c->out.push_back({turn, begin, end});
        }
    }

    void BeginList(int32_t id)
    {
        Materialize();
        if (Conn* c = Get(id)) {
            c->listing = true;
            MarkDirty(id, *c);
        }
    }

    void AppendChunk(Conn& c, std::string&& chunk)
    {
        if (chunk.empty())
            return;
        const size_t n = chunk.size();
        c.out.push_back({std::make_shared<std::string>(std::move(chunk)), 0, n});
        c.pending += n;
        c.queued += n;
    }

    // The list ends, then what was held behind it follows.
    void EndList(Conn& c)
    {
        c.listing = false;
        AppendChunk(c, std::move(c.held));
        c.held = {};
    }

    void FinishList(int32_t id)
    {
        Materialize();
        Conn* c = Get(id);
        if (!c || !c->listing)
            return;
        std::string rest;
        while (!rooms->ListMore(id, rest, SIZE_MAX)) {
        }
        totalOut += rest.size();
        AppendChunk(*c, std::move(rest));
        EndList(*c);
        MarkDirty(id, *c); // Flush holds it to the bound like any output
    }

    // A client that is behind keeps its own copy of what it has still to
    // read, so that it holds on to no block of the others.
    void Unpin(Conn& c)
    {
        if (c.out.size() - c.first <= kPinnedPieces) {
            c.out.erase(c.out.begin(), c.out.begin() + static_cast<ptrdiff_t>(c.first));
            c.first = 0;
            return;
        }
        std::string own;
        own.reserve(c.pending);
        for (size_t i = c.first; i < c.out.size(); ++i)
            own.append(*c.out[i].block, c.out[i].begin, c.out[i].end - c.out[i].begin);
        c.out.clear();
        c.first = 0;
        c.out.push_back({std::make_shared<std::string>(std::move(own)), 0, c.pending});
    }

    void Flush(int32_t id)
    {
        Conn* c = Get(id);
        if (!c)
            return;
        c->dirty = false;
        if (c->closing)
            return;
        for (;;) {
            while (c->Sendable()) {
                iovec iov[16];
                msghdr msg{};
                size_t k = 0;
                uint64_t room = c->holds.empty() ? UINT64_MAX : c->holds.front().first - (c->queued - c->pending);
                for (size_t i = c->first; i < c->out.size() && k < 16 && room > 0; ++i, ++k) {
                    const size_t len = std::min<uint64_t>(c->out[i].end - c->out[i].begin, room);
                    iov[k] = {c->out[i].block->data() + c->out[i].begin, len};
                    room -= len;
                }
                msg.msg_iov = iov;
                msg.msg_iovlen = k;
                ssize_t n = sendmsg(c->fd, &msg, MSG_NOSIGNAL);
                if (n > 0) {
                    c->kernel = 0; // it took more: counted again when it stops
                    totalOut -= static_cast<size_t>(n);
                    c->pending -= static_cast<size_t>(n);
                    while (n > 0) {
                        Piece& p = c->out[c->first];
                        const size_t len = p.end - p.begin;
                        if (static_cast<size_t>(n) < len) {
                            p.begin += static_cast<size_t>(n);
                            break;
                        }
                        n -= static_cast<ssize_t>(len);
                        p.block.reset();
                        ++c->first;
                    }
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    c->kernel = KernelQueued(c->fd);
                    if (c->Unread() > options.MaxOutputBytes)
                        return Drop(id, *c, "the client does not read");
                    Unpin(*c); // epoll tells when it can take more
                    return Arm(id, *c);
                }
                return MarkClosing(id, *c);
            }
            if (c->HasOutput())
                return Arm(id, *c); // held until its act is kept
            c->out.clear();
            c->first = 0;
            if (!c->listing)
                break;
            std::string chunk;
            const bool done = rooms->ListMore(id, chunk, kListChunk);
            totalOut += chunk.size();
            AppendChunk(*c, std::move(chunk));
            if (done)
                EndList(*c);
            if (!c->HasOutput())
                break;
        }
        if (c->out.capacity() > 4)
            std::vector<Piece>().swap(c->out);
        Arm(id, *c);
    }

    void CloseConn(int32_t id)
    {
        Conn* c = Get(id);
        if (!c)
            return;
        const Kind kind = c->kind;
        ForgetSignIn(*c);
        // A departed sender's try leaves the held at once: held tries cost
        // only while their senders wait, however far off they fall due.
        if (c->heldUntil)
            held.erase(c->heldAt);
        close(c->fd);
        totalOut -= c->Queued();
        freed += c->in.capacity() + c->pending + c->held.capacity();
        conns[id].reset();
        freeIDs.push_back(id);
        --openConns;
        if (kind == Kind::Room)
            rooms->OnClose(id); // may queue output for others
        if (acceptPaused)
            ResumeAccept();
    }

    void SetListener(size_t i, uint32_t events)
    {
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = kListenerTag | i;
        epoll_ctl(ep, EPOLL_CTL_MOD, listeners[i].fd, &ev);
    }

    // Out of descriptors a listener would stay readable and the loop spin:
    // it rests until a connection closes or a short while has passed. Only
    // the listener that found none to free rests (sign-ins go on while the
    // web port waits).
    void PauseAccept(Listener& l)
    {
        acceptPaused = true;
        acceptRetryAt = win::MonotonicMs() + kAcceptRetryMs;
        l.paused = true;
        SetListener(static_cast<size_t>(&l - listeners.data()), 0);
        if (!pauseReported)
            Log("out of file descriptors with " + std::to_string(openConns + web.OpenConnections()) +
                " connections open; new connections wait until some close");
        pauseReported = true;
    }
    void ResumeAccept()
    {
        acceptPaused = false;
        for (size_t i = 0; i < listeners.size(); ++i)
            if (listeners[i].paused) {
                listeners[i].paused = false;
                SetListener(i, EPOLLIN);
            }
    }

    bool InReserve(int fd) const
    {
        return fdLimit != RLIM_INFINITY && static_cast<rlim_t>(fd) + kSpareFds >= fdLimit;
    }

    // A descriptor taken from the reserve: a login newcomer keeps it and an
    // older connection goes; a room newcomer moves below the reserve into
    // the place of the oldest connection that has not entered (or signed
    // in) there, or of a web connection; a web newcomer, or a room one with
    // no such place, is refused. The descriptor the newcomer ends with, -1
    // when refused.
    int KeepOutOfReserve(const Listener& l, int fd)
    {
        if (!InReserve(fd))
            return fd;
        if (l.kind == Kind::Login) {
            if (!EvictOldestPending() && !web.CloseOne())
                EvictOldestSignIn();
            return fd;
        }
        if (l.kind == Kind::Room && RoomPlaceBelowReserve()) {
            // The lowest free descriptor is the one just closed, or lower.
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 0);
            close(fd);
            if (moved >= 0 && !InReserve(moved))
                return moved;
            if (moved >= 0)
                close(moved);
            return -1;
        }
        NoteShort(l.kind == Kind::Http ? "web connections beyond them are refused"
                                       : "room connections beyond them are refused");
        close(fd);
        return -1;
    }

    // Frees a descriptor below the reserve for a room newcomer: the oldest
    // connection that has not entered (or signed in), a web connection, or
    // a room connection of an account that is in several rooms (never an
    // account's only place); false when there is none.
    bool RoomPlaceBelowReserve()
    {
        const int below = static_cast<int>(fdLimit) - kSpareFds;
        if (EvictOldestPending(below) || web.CloseOne())
            return true;
        for (const SessionID s : rooms->SpareSessions())
            if (const Conn* c = Get(s); c && !c->closing && c->fd < below) {
                Evict(s, "room connections of accounts in several rooms are closed");
                return true;
            }
        return false;
    }

    static bool Waiting(int listener)
    {
        pollfd p{listener, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    }

    void Accept(Listener& l)
    {
        for (;;) {
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            int fd = accept4(l.fd, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // Out of descriptors accept fails whether or not anyone
                    // waits: only a newcomer that is there makes room (and
                    // with none, the listener is not ready and cannot spin).
                    if (!Waiting(l.fd))
                        return;
                    // Only a sign-in may take the last descriptors; a room
                    // newcomer takes the place of one that has not entered.
                    if (l.kind == Kind::Login && (EvictOldestPending() || web.CloseOne() || EvictOldestSignIn()))
                        continue;
                    if (l.kind == Kind::Room && fdLimit != RLIM_INFINITY && RoomPlaceBelowReserve())
                        continue;
                    PauseAccept(l);
                }
                return;
            }
            const int kept = KeepOutOfReserve(l, fd);
            if (kept < 0)
                continue;
            fd = kept;
            if (pauseReported) {
                Log("accepting connections again");
                pauseReported = false;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (l.kind != Kind::Http)
                setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
            if (l.kind == Kind::Http) {
                web.Add(fd, reinterpret_cast<const sockaddr*>(&peer), peerLen);
                continue;
            }
            int32_t id;
            if (freeIDs.empty()) {
                id = static_cast<int32_t>(conns.size());
                conns.emplace_back();
            } else {
                id = freeIDs.back();
                freeIDs.pop_back();
            }
            const std::string address = AddressText(reinterpret_cast<const sockaddr*>(&peer));
            conns[id] = std::make_unique<Conn>();
            Conn& c = *conns[id];
            ++openConns;
            c.fd = fd;
            c.kind = l.kind;
            c.deadline = win::MonotonicMs() + options.IdleTimeoutMs;
            c.serial = nextSerial++;
            c.peer = address;
            arrivals.emplace_back(id, c.serial);
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = static_cast<uint64_t>(id);
            epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
            if (l.kind == Kind::Login)
                c.login = std::make_unique<LoginSession>(*accounts, loginSettings, passwords.get(), c.peer);
            if (l.kind == Kind::Room)
                rooms->OnConnect(id, c.peer);
        }
    }

    void Process(int32_t id, Conn& c)
    {
        switch (c.kind) {
        case Kind::Login: {
            std::string out;
            const bool ok = c.login->Feed(c.in, out);
            if (!out.empty())
                Queue(id, out);
            if (!ok)
                MarkClosing(id, c);
            else if (c.login->RetryAt() > 0)
                Hold(id, c, c.login->RetryAt());
            // Until it signed in, a connection lives a bounded time from its
            // accept whatever it sends; after that, while it is not idle.
            if (c.login->SignedIn()) {
                c.deadline = win::MonotonicMs() + options.IdleTimeoutMs;
                if (c.account != c.login->UserID())
                    SignedInAs(id, c, c.login->UserID());
            }
            break;
        }
        case Kind::Room: {
            size_t pos = 0;
            while (!c.closing) {
                const auto d = sdk::engine::DecodeFrame(reinterpret_cast<const uint8_t*>(c.in.data()) + pos,
                                                        c.in.size() - pos, sdk::engine::Dir::ToServer);
                if (d.status == sdk::engine::DecodeStatus::NeedMore)
                    break;
                if (d.status == sdk::engine::DecodeStatus::Bad) {
                    MarkClosing(id, c);
                    break;
                }
                if (const int64_t due = rooms->OnMessage(id, d.message); due > 0) {
                    Hold(id, c, due);
                    break;
                }
                pos += d.consumed;
            }
            c.in.erase(0, pos);
            break;
        }
        case Kind::Http:
            break; // served by the web server
        }
        if (c.in.empty() && c.in.capacity() > kKeepBuffer)
            Release(c.in, &freed);
    }

    // A password try waits: the connection is neither read nor taken from
    // until it is due (what it sends meanwhile waits in the socket).
    void Hold(int32_t id, Conn& c, int64_t until)
    {
        c.heldUntil = until;
        c.heldAt = held.emplace(until, std::make_pair(id, c.serial));
        Arm(id, c);
    }

    void ResumeHeld(int64_t now)
    {
        while (!held.empty() && held.begin()->first <= now) {
            const auto [id, serial] = held.begin()->second;
            held.erase(held.begin());
            Conn* c = Get(id);
            if (!c || c->serial != serial || c->heldUntil == 0)
                continue;
            c->heldUntil = 0; // its entry is gone
            if (c->closing)
                continue;
            Process(id, *c); // may hold it again
            Seal(id);
            if (!c->closing && c->heldUntil == 0)
                Arm(id, *c);
        }
    }

    void Read(int32_t id)
    {
        Conn* c = Get(id);
        if (!c || c->closing || c->heldUntil)
            return;
        char buf[65536];
        for (size_t total = 0; total < kReadPerTurn;) {
            const ssize_t n = recv(c->fd, buf, sizeof buf, 0);
            if (n > 0) {
                total += static_cast<size_t>(n);
                c->in.append(buf, static_cast<size_t>(n));
                Process(id, *c);
                // A held try stops the reading: what follows waits in the
                // socket, the sender's leaving included (watched by Arm).
                if (c->closing || c->heldUntil)
                    return;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            return MarkClosing(id, *c); // peer closed (or failed)
        }
    }

    bool SignedIn(int32_t id, const Conn& c) const
    {
        return c.kind == Kind::Login ? c.login->SignedIn() : rooms->InRoom(id);
    }

    // Closes a connection to make room for a newcomer (said once while
    // descriptors are short).
    void Evict(int32_t id, const char* what)
    {
        NoteShort(what);
        CloseConn(id);
    }
    void NoteShort(const char* what)
    {
        shortSinceSweep = true;
        if (!evictReported) {
            std::string line = "few file descriptors left: ";
            line += what;
            Log(line);
        }
        evictReported = true;
    }

    // Closes the oldest connection that has not signed in (nor entered a
    // room) and holds a descriptor below `below`; false when there is none.
    bool EvictOldestPending(int below = INT_MAX)
    {
        for (auto it = arrivals.begin(); it != arrivals.end();) {
            const auto [id, serial] = *it;
            const Conn* c = Get(id);
            const bool stale = !c || c->serial != serial || c->closing || SignedIn(id, *c);
            if (stale && it == arrivals.begin()) {
                arrivals.pop_front();
                it = arrivals.begin();
                continue;
            }
            if (stale || c->fd >= below) {
                ++it;
                continue;
            }
            arrivals.erase(it);
            Evict(id, "connections that have not signed in are closed, oldest first");
            return true;
        }
        return false;
    }

    // A login connection signed in: it counts for its account, whose oldest
    // goes beyond the bound (marked now, closed after this event).
    void SignedInAs(int32_t id, Conn& c, int32_t account)
    {
        ForgetSignIn(c);
        c.account = account;
        c.signedInAt = nextSignIn++;
        std::map<uint64_t, int32_t>& mine = loginsOf[account];
        Unindex(account, mine);
        mine.emplace(c.signedInAt, id);
        Index(account, mine);
        accounts->Used(account, static_cast<int64_t>(::time(nullptr)));
        while (mine.size() > std::max<size_t>(options.MaxSignInsPerAccount, 1)) {
            const int32_t oldest = mine.begin()->second;
            Conn* o = Get(oldest);
            if (!capReported)
                Log("account " + std::to_string(account) + " signed in on more than " +
                    std::to_string(options.MaxSignInsPerAccount) + " connections: its oldest are closed");
            capReported = true;
            ForgetSignIn(*o); // erases it from mine
            MarkClosing(oldest, *o);
        }
    }

    // The accounts holding signed-in connections, by how many they hold.
    void Unindex(int32_t account, const std::map<uint64_t, int32_t>& mine)
    {
        if (!mine.empty())
            holders.erase({mine.size(), ~mine.begin()->first, account});
    }
    void Index(int32_t account, const std::map<uint64_t, int32_t>& mine)
    {
        if (!mine.empty())
            holders.emplace(mine.size(), ~mine.begin()->first, account);
    }

    void ForgetSignIn(Conn& c)
    {
        if (c.account == 0)
            return;
        auto it = loginsOf.find(c.account);
        if (it != loginsOf.end()) {
            Unindex(c.account, it->second);
            it->second.erase(c.signedInAt);
            Index(c.account, it->second);
            if (it->second.empty())
                loginsOf.erase(it);
        }
        c.account = 0;
    }

    // Closes a signed-in login connection for a newcomer (it only waits for
    // keep-alives: its answer is long given): the oldest of the account
    // holding the most, so that one account signing in again and again
    // closes its own; never an account's only one, which is a member's hall
    // (false when every account holds one: the newcomer waits). Those closed
    // are logged, a line at most every ten seconds however many.
    bool EvictOldestSignIn()
    {
        for (const auto& [count, order, account] : holders) {
            if (count < 2)
                break; // the rest hold one each
            const auto mine = loginsOf.find(account);
            if (mine == loginsOf.end())
                continue;
            for (const auto& [at, id] : mine->second) {
                const Conn* c = Get(id);
                if (!c || c->closing)
                    continue;
                ++evictedUnsaid;
                const int64_t now = win::MonotonicMs();
                if (now - evictSaidAt >= 10000) {
                    Log("few file descriptors left: closed the signed-in login connection of account " +
                        std::to_string(account) + " from " + c->peer + " (the oldest of the account holding the most, " +
                        std::to_string(count) + ") for a newcomer" +
                        (evictedUnsaid > 1 ? "; " + std::to_string(evictedUnsaid) + " such in all since the last line"
                                           : std::string()));
                    evictSaidAt = now;
                    evictedUnsaid = 0;
                }
                Evict(id, "the signed-in login connections of the accounts holding the most are closed");
                return true;
            }
        }
        return false;
    }

    // Idle connections close; a room connection in a room is never idle.
    void Sweep(int64_t now)
    {
        if (!shortSinceSweep)
            evictReported = false;
        shortSinceSweep = false;
        while (!arrivals.empty()) {
            const Conn* c = Get(arrivals.front().first);
            if (c && c->serial == arrivals.front().second && !SignedIn(arrivals.front().first, *c))
                break;
            arrivals.pop_front();
        }
        for (size_t id = 1; id < conns.size(); ++id) {
            Conn* c = conns[id].get();
            // A held try is answered first (the pace holds none for long);
            // the deadline closes the connection after that answer.
            // An answer not flushed yet (a held try taken this turn) goes out
            // before its connection closes: the next sweep closes it.
            if (!c || c->closing || c->heldUntil || c->dirty || c->deadline == 0 || now < c->deadline)
                continue;
            // What came in time counts even when a long turn kept the loop
            // from reading it: a newcomer's entry is not dropped for the
            // service's own delay.
            Read(static_cast<int32_t>(id));
            if (c->closing || c->heldUntil || c->dirty || now < c->deadline)
                continue; // a try read just now is answered first, held or not
            if (c->kind == Kind::Room && rooms->InRoom(static_cast<int32_t>(id))) {
                c->deadline = now + options.IdleTimeoutMs;
                continue;
            }
            MarkClosing(static_cast<int32_t>(id), *c);
        }
        if (freed > kTrimAfter) {
            malloc_trim(0); // what departed clients held goes back to the system
            freed = 0;
        }
    }

    void Touch(int32_t id, Conn& c)
    {
        if (c.touched)
            return;
        c.touched = true;
        c.touchedAt = c.queued;
        touched.push_back(id);
    }

    // The act in progress is over: what it changed of the kept state goes
    // to the writer as one batch, and what it said to anyone waits behind
    // it (later output to them queues behind; others' does not wait).
    void Seal(int32_t actor = 0)
    {
        if (store && stateDirty && othersSee)
            Materialize(); // a run of lines it broadcast is its output too
        uint64_t seq = 0;
        Batch* b = nullptr;
        if (store && stateDirty) {
            KeptBatch k;
            k.Accounts = accounts->TakeChanges();
            k.Retired = std::move(retired);
            retired.clear();
            if (serviceDirty)
                k.Rooms = rooms->TakeKeptChanges().Rooms;
            k.NextID = accounts->NextID();
            stateDirty = serviceDirty = false;
            const bool shown = std::exchange(othersSee, false);
            if (!k.Empty()) {
                Batch kept;
                if (const Conn* c = Get(actor)) {
                    kept.actor = actor;
                    kept.actorSerial = c->serial;
                }
                for (const Account& a : k.Accounts)
                    kept.accounts.push_back(a.UserID);
                kept.accounts.insert(kept.accounts.end(), k.Retired.begin(), k.Retired.end());
                for (const auto& [id, room] : k.Rooms)
                    kept.rooms.push_back(id);
                seq = store->Submit(std::move(k));
                b = &(batches[seq] = std::move(kept));
                rooms->Sealed(seq);
                if (!shown) { // only its actor's answer waits
                    for (int32_t id : touched)
                        if (Conn* c = Get(id); c && id != actor)
                            c->touched = false;
                }
            }
        }
        rooms->Sealed(0); // what was not handed over keeps nothing
        for (int32_t id : touched) {
            Conn* c = Get(id);
            if (!c || !c->touched)
                continue;
            c->touched = false;
            if (b && (c->touchedAt < c->queued || c->listing)) {
                c->holds.emplace_back(c->touchedAt, seq);
                b->conns.emplace_back(id, c->serial);
            }
        }
        touched.clear();
    }

    // Drops what c was to be told from batch seq on, unsent.
    void Unsay(Conn& c, uint64_t seq)
    {
        auto h = std::find_if(c.holds.begin(), c.holds.end(), [seq](const auto& x) { return x.second >= seq; });
        if (h == c.holds.end())
            return;
        uint64_t drop = c.queued - h->first;
        c.holds.erase(h, c.holds.end());
        c.queued -= drop;
        c.pending -= drop;
        totalOut -= drop;
        while (drop > 0 && c.out.size() > c.first) {
            Piece& p = c.out.back();
            const size_t len = p.end - p.begin;
            if (len > drop) {
                p.end -= drop;
                break;
            }
            drop -= len;
            c.out.pop_back();
        }
        totalOut -= c.held.size(); // queued behind a member list: later still
        c.held.clear();
    }

    // A page's answer: one that made an account (a registration, a visitor)
    // is given once the account is committed (the web server holds it; the
    // loop goes on); a failed one is taken back and the page asked again.
    HttpResponse WebAnswer(const HttpRequest& req)
    {
        // Lines broadcast before the page are none of its act: they do not
        // wait for it, nor go with it if it fails.
        Materialize();
        Seal();
        HttpResponse answer = http->Handle(req);
        if (!store || !stateDirty)
            return answer;
        const uint64_t before = batches.empty() ? 0 : batches.rbegin()->first;
        Seal();
        if (!batches.empty() && batches.rbegin()->first != before)
            answer.AfterBatch = batches.rbegin()->first;
        return answer;
    }

    // The writer's word on a batch.
    void Committed(uint64_t seq, bool ok)
    {
        const auto it = batches.find(seq);
        if (it == batches.end())
            return;
        if (ok) {
            rooms->BatchKept(seq, true);
            for (const auto& [id, serial] : it->second.conns) {
                Conn* c = Get(id);
                if (!c || c->serial != serial)
                    continue;
                while (!c->holds.empty() && c->holds.front().second <= seq)
                    c->holds.pop_front();
                MarkDirty(id, *c);
            }
            batches.erase(it);
            web.Kept(seq, true);
            return;
        }
        // This batch and every one after it (built on it) are not kept: each
        // account and room they changed is taken back to what is kept, what
        // they said to anyone is dropped unsent, and whoever did the act is
        // told it was refused (a room member in the words of every refusal;
        // another connection closes unanswered).
        if (seq <= failedThrough) { // taken back with the one before it
            batches.erase(it);
            return;
        }
        for (auto b = it; b != batches.end(); ++b) {
            for (int32_t id : b->second.accounts) {
                const auto s = started.find(id);
                const bool fromFile = s != started.end() && !s->second.Registered && !s->second.Visitor;
                const std::optional<Account> kept = store->ReadAccount(id, fromFile ? &s->second : nullptr);
                accounts->Restore(id, kept ? &*kept : nullptr);
                rooms->RestoreAccount(id);
                passwords->Restore(PasswordPace::Account(id), kept ? kept->KnownAddresses
                                                                   : std::vector<std::string>());
            }
            for (int32_t room : b->second.rooms)
                rooms->RestoreKept(room, store->ReadRoom(room));
            for (const auto& [id, serial] : b->second.conns)
                if (Conn* c = Get(id); c && c->serial == serial)
                    Unsay(*c, b->first);
            if (Conn* c = Get(b->second.actor); c && c->serial == b->second.actorSerial &&
                                                 !(c->kind == Kind::Room && rooms->NotKept(b->second.actor)))
                MarkClosing(b->second.actor, *c);
            b->second = {};
        }
        for (auto b = batches.rbegin(); b != batches.rend() && b->first >= seq; ++b)
            rooms->BatchKept(b->first, false); // the latest first
        failedThrough = batches.rbegin()->first;
        store->Resume(failedThrough);
        batches.erase(it);
        web.Kept(seq, false); // after the take-back: asked again, the page sees what is kept
    }

    // Accounts the service made that hold nothing and are not used go.
    void RetireAccounts(int64_t now)
    {
        if (now < retireAt)
            return;
        retireAt = now + options.RetireEveryMs;
        const int64_t wall = static_cast<int64_t>(::time(nullptr));
        std::vector<int32_t> gone = accounts->Retire(
            wall - options.VisitorIdleSeconds, [this](int32_t id) { return loginsOf.count(id) || rooms->Present(id); });
        if (!gone.empty())
            Log("retired " + std::to_string(gone.size()) + " unused visitor accounts that held nothing, up to id " +
                std::to_string(gone.back()));
        retired.insert(retired.end(), gone.begin(), gone.end());
    }

    void RunTasks()
    {
        uint64_t v;
        while (read(wake, &v, sizeof v) > 0) {
        }
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(taskMutex);
            run.swap(tasks);
        }
        for (auto& t : run)
            t();
    }

    void Loop()
    {
        const int64_t sweepEvery =
            std::max<int64_t>(10, std::min<int64_t>(1000, std::min(options.HttpTimeoutMs, options.IdleTimeoutMs) / 4));
        int64_t nextBot = win::MonotonicMs() + options.BotIntervalMs;
        int64_t nextSweep = win::MonotonicMs() + sweepEvery;
        std::vector<epoll_event> evs(256);
        while (!stop.load()) {
            int64_t now = win::MonotonicMs();
            int64_t until = nextSweep;
            if (options.BotIntervalMs > 0)
                until = std::min(until, nextBot);
            if (acceptPaused)
                until = std::min(until, acceptRetryAt);
            if (!held.empty())
                until = std::min(until, held.begin()->first);
            // The web server may have work that no descriptor shows (its
            // time-outs, connections it still holds as ready).
            const int64_t webDue = web.DueInMs();
            const int64_t webAt = webDue < 0 ? INT64_MAX : now + webDue;
            until = std::min(until, webAt);
            const int n = epoll_wait(ep, evs.data(), static_cast<int>(evs.size()),
                                     static_cast<int>(std::max<int64_t>(0, until - now)));
            if (n < 0 && errno != EINTR)
                break;
            for (int k = 0; k < n; ++k) {
                const uint64_t tag = evs[k].data.u64;
                const uint32_t re = evs[k].events;
                if (tag == kWakeTag) {
                    RunTasks();
                } else if (tag == kWebTag) {
                    web.Run();
                } else if (tag & kListenerTag) {
                    Listener& l = listeners[tag & 0xFFFF];
                    if (!l.paused)
                        Accept(l);
                } else {
                    const int32_t id = static_cast<int32_t>(tag);
                    Conn* c = Get(id);
                    if (!c)
                        continue;
                    if (c->heldUntil && SenderLeft(re))
                        MarkClosing(id, *c); // gone while its try waited
                    else if (re & (EPOLLIN | EPOLLHUP | EPOLLERR))
                        Read(id);
                    // What the acts just read said waits behind their commit
                    // before anything of this connection is sent.
                    Seal(id);
                    if (re & EPOLLOUT)
                        Flush(id);
                }
                Seal(tag & kListenerTag || tag == kWakeTag || tag == kWebTag ? 0 : static_cast<int32_t>(tag));
            }
            now = win::MonotonicMs();
            if (options.BotIntervalMs > 0 && now >= nextBot) {
                rooms->StepBots();
                nextBot = now + options.BotIntervalMs;
            }
            if (acceptPaused && now >= acceptRetryAt)
                ResumeAccept();
            ResumeHeld(now);
            if (now >= webAt)
                web.Run();
            if (now >= nextSweep) {
                web.Sweep(now);
                Sweep(now);
                if (store)
                    RetireAccounts(now);
                nextSweep = now + sweepEvery;
            }
            Settle();
        }
        Seal();
        for (auto& c : conns)
            if (c)
                close(c->fd);
        conns.clear();
        conns.emplace_back();
        // A later start begins with no connections: no stale slot may be reused.
        freeIDs.clear();
        dirty.clear();
        closing.clear();
        arrivals.clear();
        held.clear();
        loginsOf.clear();
        holders.clear();
        openConns = 0;
        totalOut = 0;
        turn.reset();
        web.Stop();
        for (const Listener& l : listeners)
            close(l.fd);
        listeners.clear();
    }

    // Writes what was queued and closes what must close, until both settle
    // (closing a room connection can queue output for others).
    void Settle()
    {
        // Nothing is sent while a connection counts as touched by an act
        // not sealed yet: its hold would start where bytes already went.
        Materialize();
        Seal();
        while (!dirty.empty() || !closing.empty()) {
            scratch.swap(dirty);
            for (int32_t id : scratch)
                Flush(id);
            scratch.clear();
            scratch.swap(closing);
            for (int32_t id : scratch)
                CloseConn(id);
            scratch.clear();
            Materialize(); // closing may have broadcast
            Seal();
        }
        turn.reset(); // kept alive by whoever has still to read it
    }
};

DemoServer::DemoServer() : impl_(std::make_unique<Impl>()) {}
DemoServer::~DemoServer() { Stop(); }

bool DemoServer::Start(const DemoServerOptions& options, std::string* error)
{
    std::string err;
    Impl& m = *impl_;
    if (m.thread.joinable()) {
        err = "already started";
    } else if (!options.AccountStateFile.empty() &&
               !m.folderLock.Take(std::filesystem::path(options.AccountStateFile).parent_path().string(), &err)) {
        // Another service keeps this folder: nothing here is read or written.
    } else {
        m.options = options;
        m.data = LoadServerData(options.DataFolder, &err);
        if (err.empty() && m.data.Accounts.empty())
            err = "no accounts in " + options.DataFolder;
        if (err.empty() && !options.CatalogueFolder.empty())
            LoadShopCatalogue(options.CatalogueFolder, m.data, &err);
    }
    // Whatever stops the start ends the writer and gives the folder back
    // (both are held only once the service runs).
    struct Unlock {
        Impl& m;
        ~Unlock()
        {
            if (m.thread.joinable())
                return;
            m.store.reset();
            m.folderLock.Release();
        }
    } unlock{m};
    if (!err.empty()) {
        if (error)
            *error = err;
        return false;
    }
    if (!options.AccountStateFile.empty()) {
        // A service that keeps state owns its data folder (the program
        // always does); one that only reads it leaves it as it is.
        SecureDataFolder(options.DataFolder);
        std::vector<std::string> damage;
        KeptStoreOptions storeOptions;
        storeOptions.Log = [&m](const std::string& text) { m.Log(text); };
        storeOptions.FailCommit = options.FailCommit;
        m.store = std::make_unique<KeptStore>(storeOptions);
        const std::string folder = std::filesystem::path(options.AccountStateFile).parent_path().string() + "/";
        if (!m.store->Open(folder, m.data.Accounts, m.data.Kept, &err, &damage, options.Files)) {
            if (error)
                *error = err;
            return false;
        }
        for (const std::string& d : damage)
            m.Log(d);
    }
    for (RoomConfig& r : m.data.Rooms) {
        const int32_t most = CrowdCap(r.MaxUsers);
        if (r.Crowd > most) {
            m.Log("room " + std::to_string(r.RoomID) + ": Crowd=" + std::to_string(r.Crowd) + " with MaxUsers=" +
                  std::to_string(r.MaxUsers) + " would leave no place; " + std::to_string(most) +
                  " scripted members (raise MaxUsers too)");
            r.Crowd = most;
        }
    }
    rlimit files{};
    m.fdLimit = getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : RLIM_INFINITY;
    m.accounts = std::make_unique<AccountStore>(m.data.Accounts, m.data.Kept.NextID);
    m.started.clear();
    for (const Account& a : m.data.Accounts)
        m.started.emplace(a.UserID, a);
    m.batches.clear();
    m.failedThrough = 0;
    m.touched.clear();
    m.passwords = std::make_shared<PasswordPace>(options.Passwords);
    for (const auto& [id, a] : m.accounts->All())
        if (!a.KnownAddresses.empty())
            m.passwords->Restore(PasswordPace::Account(id), a.KnownAddresses);
    m.loginSettings.RequiredVersion = m.data.RequiredVersion;
    m.loginSettings.RoomServers = {"127.0.0.1,1"};
    RoomHooks hooks;
    hooks.Send = [&m](SessionID s, std::string_view frame) { m.Queue(s, frame); };
    // Without a relay the room still works; its mic holders are only not heard.
    m.relay.Start();
    hooks.MediaAdmit = [&m](const MicID& mic, int32_t member) {
        return MediaPass{m.relay.OpenStream(mic), m.relay.Admit(mic, member)};
    };
    hooks.MediaPublish = [&m](const MicID& mic) { return MediaPass{m.relay.OpenStream(mic), m.relay.Publish(mic)}; };
    hooks.MediaRevoke = [&m](const MicID& mic, int32_t member) { m.relay.Revoke(mic, member); };
    hooks.MediaClosed = [&m](const MicID& mic) { m.relay.CloseStream(mic); };
    hooks.Broadcast = [&m](const std::vector<OnlineMember>& to, int32_t except, std::string_view frame) {
        m.Broadcast(to, except, frame);
    };
    hooks.BeginList = [&m](SessionID s) { m.BeginList(s); };
    hooks.MembersChanging = [&m] { m.Materialize(); };
    hooks.FinishList = [&m](SessionID s) { m.FinishList(s); };
    const auto cannotKeep = [&m] { return m.store && m.store->Failing(); };
    if (!options.AccountStateFile.empty()) {
        m.stateDirty = false;
        m.serviceDirty = false;
        m.retired.clear();
        m.retireAt = 0;
        hooks.AccountsChanged = [&m] { m.stateDirty = m.othersSee = true; };
        hooks.RoomsChanged = [&m] { m.stateDirty = m.serviceDirty = m.othersSee = true; };
        hooks.CannotKeep = cannotKeep;
        m.accounts->Added = [&m] { m.stateDirty = m.serviceDirty = m.othersSee = true; };
        // An owner's addresses are kept with his account or room.
        m.passwords->KnownChanged = [&m](const std::string& target) {
            if (const int32_t id = PasswordPace::AccountOf(target)) {
                if (Account* a = m.accounts->Edit(id)) {
                    a->KnownAddresses = m.passwords->KnownOf(target);
                    m.stateDirty = true;
                }
            } else if (const int32_t room = PasswordPace::RoomOf(target)) {
                m.rooms->KeptChanged(room);
            }
        };
    }
    RoomOptions roomOptions;
    roomOptions.MinChatIntervalMs = options.MinChatIntervalMs;
    roomOptions.Passwords = m.passwords;
    m.rooms = std::make_unique<RoomService>(*m.accounts, m.data, hooks, roomOptions);
    m.http = std::make_unique<HttpService>(*m.accounts, m.data, *m.rooms, options.Registration, m.passwords);
    m.http->SetMakeVisitorRoom([&m] {
        const int32_t id =
            m.accounts->RetireStalestVisitor([&m](int32_t v) { return m.loginsOf.count(v) || m.rooms->Present(v); });
        if (id)
            m.retired.push_back(id);
        return id != 0;
    });
    if (!options.AccountStateFile.empty()) {
        m.rooms->TakeKeptChanges(); // what was read is kept already
        m.store->StartWriter([&m](uint64_t seq, bool ok) {
            {
                std::lock_guard lock(m.taskMutex);
                m.tasks.push_back([&m, seq, ok] { m.Committed(seq, ok); });
            }
            const uint64_t one = 1;
            (void)!write(m.wake, &one, sizeof one);
        });
        m.http->SetCannotKeep(cannotKeep);
    }
    WebServerOptions webOptions;
    webOptions.TimeoutMs = options.HttpTimeoutMs;
    // Web connections stay well below the descriptor limit, so that they
    // never keep members out of rooms.
    if (m.fdLimit != RLIM_INFINITY && m.fdLimit < 4u * webOptions.MaxConnections)
        webOptions.MaxConnections = static_cast<unsigned>(std::max<rlim_t>(8, m.fdLimit / 4));
    webOptions.Log = [&m](const std::string& text) { m.Log(text); };
    if (!m.web.Start([&m](const HttpRequest& req) { return m.WebAnswer(req); }, webOptions, &err)) {
        if (error)
            *error = err;
        return false;
    }

    auto fail = [&](const std::string& e) {
        m.web.Stop();
        for (const auto& l : m.listeners)
            close(l.fd);
        m.listeners.clear();
        if (error)
            *error = e;
        return false;
    };
    auto add = [&](uint16_t port, Kind kind) {
        uint16_t bound = 0;
        const int fd = Listen(port, &bound, &err);
        if (fd < 0)
            return false;
        m.listeners.push_back({fd, kind, bound});
        return true;
    };
    if (!add(options.LoginPort, Kind::Login) || !add(options.HttpPort, Kind::Http))
        return fail(err);
    std::vector<uint16_t> roomPorts = options.RoomPorts;
    if (roomPorts.empty())
        for (const RoomConfig& r : m.data.Rooms)
            roomPorts.push_back(static_cast<uint16_t>(r.RoomID + 30000));
    for (uint16_t p : roomPorts)
        if (!add(p, Kind::Room))
            return fail(err);
    m.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m.ep = epoll_create1(EPOLL_CLOEXEC);
    if (m.wake < 0 || m.ep < 0) {
        if (m.wake >= 0)
            close(m.wake);
        if (m.ep >= 0)
            close(m.ep);
        m.wake = m.ep = -1;
        m.web.Stop();
        return fail("eventfd or epoll failed");
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    epoll_ctl(m.ep, EPOLL_CTL_ADD, m.wake, &ev);
    ev.data.u64 = kWebTag;
    epoll_ctl(m.ep, EPOLL_CTL_ADD, m.web.EventFd(), &ev);
    epoll_ctl(m.ep, EPOLL_CTL_ADD, m.web.HeldFd(), &ev);
    for (size_t i = 0; i < m.listeners.size(); ++i) {
        ev.data.u64 = kListenerTag | i;
        epoll_ctl(m.ep, EPOLL_CTL_ADD, m.listeners[i].fd, &ev);
    }
    m.stop = false;
    m.thread = std::thread([&m] { m.Loop(); });
    return true;
}

void DemoServer::Stop()
{
    Impl& m = *impl_;
    if (!m.thread.joinable())
        return;
    {
        std::lock_guard lock(m.taskMutex);
        m.stop = true;
    }
    const uint64_t one = 1;
    (void)!write(m.wake, &one, sizeof one);
    m.thread.join();
    if (m.store)
        m.store->Stop(); // what was handed over is committed before Stop returns
    m.relay.Stop();
    close(m.wake);
    close(m.ep);
    m.wake = m.ep = -1;
    // Tasks queued after the loop ended are dropped; their waiters return.
    std::vector<std::function<void()>> left;
    {
        std::lock_guard lock(m.taskMutex);
        left.swap(m.tasks);
    }
    for (auto& t : left)
        t();
    m.batches.clear();
    m.store.reset();
    m.folderLock.Release();
}

uint16_t DemoServer::LoginPort() const { return impl_->listeners.empty() ? 0 : impl_->listeners[0].port; }
uint16_t DemoServer::HttpPort() const { return impl_->listeners.size() < 2 ? 0 : impl_->listeners[1].port; }
std::vector<uint16_t> DemoServer::RoomPorts() const
{
    std::vector<uint16_t> out;
    for (size_t i = 2; i < impl_->listeners.size(); ++i)
        out.push_back(impl_->listeners[i].port);
    return out;
}

void DemoServer::Run(const std::function<void()>& fn)
{
    Impl& m = *impl_;
    if (!m.thread.joinable())
        return;
    std::mutex done;
    std::condition_variable cv;
    bool finished = false;
    {
        std::lock_guard lock(m.taskMutex);
        if (m.stop.load())
            return;
        m.tasks.push_back([&] {
            if (!m.stop.load())
                fn();
            m.Settle();
            std::lock_guard l(done);
            finished = true;
            cv.notify_one();
        });
    }
    const uint64_t one = 1;
    (void)!write(m.wake, &one, sizeof one);
    std::unique_lock l(done);
    cv.wait(l, [&] { return finished; });
}

void DemoServer::StepBots()
{
    Run([this] { impl_->rooms->StepBots(); });
}

size_t DemoServer::OpenConnections()
{
    size_t n = 0;
    Run([&] { n = impl_->openConns + impl_->web.OpenConnections(); });
    return n;
}

size_t DemoServer::HeldTries()
{
    size_t n = 0;
    Run([&] { n = impl_->held.size() + impl_->web.HeldTries(); });
    return n;
}

int32_t DemoServer::MemberCount(int32_t roomID)
{
    int32_t n = 0;
    Run([&] { n = impl_->rooms->MemberCount(roomID); });
    return n;
}

} // namespace server
