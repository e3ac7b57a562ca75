#pragma once
// The web side of the demo service on libmicrohttpd, run from the service's
// own epoll loop: the loop accepts (so running out of descriptors rests the
// listeners and is logged like every other port) and hands each socket over;
// the library reads the request, the handler answers it on the loop thread,
// and the library writes the answer and closes. Nothing here starts a thread.
//
// Limits: a request's head has at most kMaxHttpHead bytes (a longer one is
// refused: 414 when its request line alone is longer, 431 otherwise; one
// whose query has more arguments than a connection's memory of twice that
// holds, some hundreds, or about a hundred beside a request line past the
// bound, may instead be cut off unanswered or refused 431), no
// body is read, every answer closes its connection, one address holds a few
// connections at once, and a request that is not answered within the
// time-out is cut off however slowly its client trickles bytes in. At the
// cap of all connections a newcomer takes the place of the oldest
// connection of the address that holds the most (unless that is its own).
//
// A handler's answer that must wait (a password try not due yet) suspends
// the connection until then; it is asked again, and one that would still
// wait past the time-out is answered 503 with Retry-After (when to come back),
// without being judged. A suspended
// connection whose sender leaves is closed at once, not judged.

#include <sys/epoll.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/HttpService.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace server {

// A try held by a door (its connection not read until it is due) is watched
// only for its sender leaving, which gives the connection back at once:
// what every door arms while it holds one, and what says he left.
constexpr uint32_t kHeldTryEvents = EPOLLRDHUP;
inline bool SenderLeft(uint32_t events) { return (events & (EPOLLHUP | EPOLLERR | EPOLLRDHUP)) != 0; }

struct WebServerOptions {
    int TimeoutMs = 10000;        // from accept to the last byte of the answer
    unsigned MaxConnections = 16384; // past it a newcomer takes the oldest's place, or is refused
    std::function<void(const std::string&)> Log;
};

class WebServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    WebServer() = default;
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    bool Start(Handler handler, const WebServerOptions& options, std::string* error);
    void Stop();

    // Readable when a connection has work, and when the sender of a held
    // try left: the loop then calls Run.
    int EventFd() const;
    int HeldFd() const { return held_; }
    // Takes an accepted socket; it is closed on refusal too.
    void Add(int fd, const sockaddr* addr, socklen_t len);
    void Run();
    // Milliseconds until Run is due without any event; -1: nothing pending.
    int64_t DueInMs() const;
    // Cuts off requests past their time-out.
    void Sweep(int64_t now);
    size_t OpenConnections() const { return open_.size(); }
    size_t HeldTries() const { return resumes_.size(); }
    // The kept state's word on a batch: answers waiting for it (and those
    // before it) are given; on a failure, those waiting for it or a later
    // one (each built on it) are asked afresh.
    void Kept(uint64_t batch, bool ok);
    // Closes the oldest connection, for a newcomer of another port; false
    // when there is none to close.
    bool CloseOne();

private:
    struct Open {
        int fd = -1;
        int64_t deadline = 0;
        bool cut = false;
        size_t uriSize = 0; // of the request line's target, as sent
        uint64_t serial = 0;     // order of arrival
        int64_t resumeAt = 0;    // suspended until then; 0: not suspended
        std::multimap<int64_t, MHD_Connection*>::iterator due;
        // An answer given once its batch is kept (afterBatch then 0).
        std::optional<HttpResponse> ready;
        uint64_t afterBatch = 0;
        std::multimap<uint64_t, MHD_Connection*>::iterator waits;
    };
    // The oldest connection that is not cut or suspended.
    MHD_Connection* Oldest() const;
    void Cut(Open& o);
    void Suspend(MHD_Connection* c, Open& o, int64_t until);
    void Resume(MHD_Connection* c, Open& o);
    void StopWaiting(Open& o);
    // Held tries whose senders left are cut; those due are resumed.
    void ResumeHeld();
    size_t Live() const { return open_.size() - cutCount_; }
    friend struct WebServerCalls; // the library's callbacks

    MHD_Daemon* daemon_ = nullptr;
    Handler handler_;
    WebServerOptions options_;
    std::map<MHD_Connection*, Open> open_;
    size_t cutCount_ = 0;
    uint64_t nextSerial_ = 1;
    // Suspended connections by when they are due (each wakes alone), and
    // their sockets watched for their senders leaving.
    std::multimap<int64_t, MHD_Connection*> resumes_;
    std::multimap<uint64_t, MHD_Connection*> waiting_; // by the batch each answer waits for
    int held_ = -1;
    bool evictReported_ = false;
    // Refusals are said once while they go on: again only after a sweep
    // interval without any.
    bool refusedReported_ = false, refusedSinceSweep_ = false;
};

// The request as the pages see it, from what the library parsed: names of
// the query lower-case, the first of repeated names kept, values the bytes
// the client percent-encoded (NULs included).
HttpRequest MakeRequest(std::string_view method, std::string_view path,
                        const std::vector<std::pair<std::string, std::string>>& query);

// A client's host as text (the numbers of its address); empty when unknown.
std::string AddressText(const sockaddr* addr);

} // namespace server
