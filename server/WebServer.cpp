#include "server/WebServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win/Clock.h"
#include "platform/win/Encoding.h"

namespace server {

struct WebServerCalls {
    static void Notify(void* cls, MHD_Connection* c, void**, enum MHD_ConnectionNotificationCode code)
    {
        auto* self = static_cast<WebServer*>(cls);
        if (code != MHD_CONNECTION_NOTIFY_STARTED) {
            if (auto it = self->open_.find(c); it != self->open_.end()) {
                self->StopWaiting(it->second);
                if (it->second.cut)
                    --self->cutCount_;
                self->open_.erase(it);
            }
            return;
        }
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        WebServer::Open& o = self->open_[c];
        o.fd = info ? info->connect_fd : -1;
        o.deadline = win::MonotonicMs() + self->options_.TimeoutMs;
        o.serial = self->nextSerial_++;
    }

    // The target as sent, before the library splits and decodes it: its
    // size counts for the head.
    static void* UriSeen(void* cls, const char* uri, MHD_Connection* c)
    {
        auto* self = static_cast<WebServer*>(cls);
        if (auto it = self->open_.find(c); it != self->open_.end() && uri)
            it->second.uriSize = std::strlen(uri);
        return nullptr;
    }

    static enum MHD_Result AddHeaderSize(void* cls, enum MHD_ValueKind, const char* key, size_t keySize,
                                         const char*, size_t valueSize)
    {
        if (key)
            *static_cast<size_t*>(cls) += keySize + 2 + valueSize + 2; // "name: value\r\n"
        return MHD_YES;
    }

    // The head's size as the client wrote it in the usual form; 0 when the
    // request line alone passes the bound.
    static size_t HeadSize(const WebServer& self, MHD_Connection* c, const char* method, const char* version)
    {
        const auto it = self.open_.find(c);
        const size_t uri = it == self.open_.end() ? 0 : it->second.uriSize;
        size_t size = std::strlen(method) + 1 + uri + 1 + (version ? std::strlen(version) : 0) + 2;
        if (size > kMaxHttpHead)
            return 0;
        MHD_get_connection_values_n(c, MHD_HEADER_KIND, &AddHeaderSize, &size);
        return size + 2;
    }

    static enum MHD_Result Collect(void* cls, enum MHD_ValueKind, const char* key, size_t keySize, const char* value,
                                   size_t valueSize)
    {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(
            std::string(key, keySize), value ? std::string(value, valueSize) : std::string());
        return MHD_YES;
    }

    // The client's host, for the pages that count per address.
    static std::string PeerOf(MHD_Connection* c)
    {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        return info ? AddressText(info->client_addr) : std::string();
    }

    // No page takes a body: a request announcing one is refused.
    static bool BodyAnnounced(MHD_Connection* c)
    {
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        return (length && std::strcmp(length, "0") != 0) ||
               MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    }

    static enum MHD_Result Answer(void* cls, MHD_Connection* c, const char* url, const char* method,
                                  const char* version, const char*, size_t* uploadSize, void** requestContext)
    {
        auto* self = static_cast<WebServer*>(cls);
        // Answered at the first call, with the head; a body that follows is
        // never read (the connection closes after the answer).
        if (*requestContext) {
            *uploadSize = 0;
            return MHD_YES;
        }
        // A held try whose sender left is not judged: it only closes.
        if (const auto it = self->open_.find(c); it != self->open_.end() && it->second.cut)
            return MHD_NO;
        HttpResponse r{400, "text/plain", "bad request"};
        std::string retryAfter;
        const size_t head = HeadSize(*self, c, method, version);
        const auto open = self->open_.find(c);
        if (open != self->open_.end() && open->second.ready) {
            // Back from waiting for its batch: given if kept, else the time-out.
            r = open->second.afterBatch ? HttpResponse{503, "text/plain", "try again later"}
                                        : std::move(*open->second.ready);
            if (open->second.afterBatch)
                retryAfter = "1";
            self->StopWaiting(open->second);
            open->second.ready.reset();
        } else if (head == 0)
            r = {414, "text/plain", "request target too long"};
        else if (head > kMaxHttpHead)
            r = {431, "text/plain", "request head too large"};
        else if (url && url[0] == '/' && !BodyAnnounced(c)) {
            std::vector<std::pair<std::string, std::string>> query;
            MHD_get_connection_values_n(c, MHD_GET_ARGUMENT_KIND, &Collect, &query);
            HttpRequest req = MakeRequest(method, url, query);
            req.Peer = PeerOf(c);
            r = self->handler_(req);
        }
        if (r.AfterBatch && open != self->open_.end()) {
            WebServer::Open& o = open->second;
            o.afterBatch = r.AfterBatch;
            o.waits = self->waiting_.emplace(r.AfterBatch, c);
            o.ready = std::move(r);
            o.ready->AfterBatch = 0;
            self->Suspend(c, o, o.deadline);
            return MHD_YES;
        }
        if (r.RetryAt) {
            // Asked again when due (the handler then runs afresh); never past
            // the time-out.
            auto it = self->open_.find(c);
            if (it != self->open_.end() && r.RetryAt < it->second.deadline) {
                self->Suspend(c, it->second, r.RetryAt);
                return MHD_YES;
            }
            const int64_t wait = r.RetryAt - win::MonotonicMs();
            r = {503, "text/plain", "try again later"};
            // When to come back, in whole seconds.
            retryAfter = std::to_string(wait <= 1000 ? 1 : (wait + 999) / 1000);
        }
        *requestContext = self;
        MHD_Response* resp = MHD_create_response_from_buffer(r.Body.size(), r.Body.data(), MHD_RESPMEM_MUST_COPY);
        if (!resp)
            return MHD_NO;
        MHD_add_response_header(resp, MHD_HTTP_HEADER_CONTENT_TYPE, r.ContentType.c_str());
        MHD_add_response_header(resp, MHD_HTTP_HEADER_CACHE_CONTROL, "no-cache");
        MHD_add_response_header(resp, MHD_HTTP_HEADER_CONNECTION, "close");
        if (!retryAfter.empty())
            MHD_add_response_header(resp, MHD_HTTP_HEADER_RETRY_AFTER, retryAfter.c_str());
        const enum MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.Status), resp);
        MHD_destroy_response(resp);
        return queued;
    }
};

HttpRequest MakeRequest(std::string_view method, std::string_view path,
                        const std::vector<std::pair<std::string, std::string>>& query)
{
    HttpRequest r;
    r.Method = std::string(method);
    r.Path = std::string(path);
    for (const auto& [name, value] : query)
        if (!name.empty())
            r.Query.emplace(win::AsciiLowerCase(name), value); // the first of a name stays
    return r;
}

std::string AddressText(const sockaddr* addr)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (!addr)
        return {};
    if (addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    else if (addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    return text;
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(Handler handler, const WebServerOptions& options, std::string* error)
{
    handler_ = std::move(handler);
    options_ = options;
    // The library's own idle time-out is whole seconds; Sweep holds the
    // exact one, this only backs it up.
    const unsigned seconds = static_cast<unsigned>(std::max(1, (options.TimeoutMs + 999) / 1000));
    // A connection's pool holds the head as read and the answer's head
    // beside it: twice the bound lets a head at the bound be answered (the
    // bound itself is held in Answer).
    // The library's own cap is above ours: a connection cut for a newcomer
    // counts there until the library closes it.
    held_ = epoll_create1(EPOLL_CLOEXEC);
    daemon_ = MHD_start_daemon(MHD_USE_NO_LISTEN_SOCKET | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &WebServerCalls::Answer,
                               this, MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(2 * kMaxHttpHead),
                               MHD_OPTION_CONNECTION_LIMIT, 2 * options.MaxConnections + 64,
                               MHD_OPTION_CONNECTION_TIMEOUT, seconds,
                               MHD_OPTION_NOTIFY_CONNECTION, &WebServerCalls::Notify, this,
                               MHD_OPTION_URI_LOG_CALLBACK, &WebServerCalls::UriSeen, this, MHD_OPTION_END);
    if (!daemon_ || held_ < 0) {
        Stop();
        if (error)
            *error = "the web server could not start";
        return false;
    }
    return true;
}

void WebServer::Stop()
{
    if (daemon_) {
        for (auto& [c, o] : open_)
            if (o.resumeAt)
                Resume(c, o); // the library closes what is suspended only once resumed
        MHD_stop_daemon(daemon_);
    }
    daemon_ = nullptr;
    if (held_ >= 0)
        close(held_);
    held_ = -1;
    open_.clear();
    resumes_.clear();
    waiting_.clear();
    cutCount_ = 0;
}

void WebServer::Suspend(MHD_Connection* c, Open& o, int64_t until)
{
    o.resumeAt = until;
    o.due = resumes_.emplace(until, c);
    MHD_suspend_connection(c);
    // The library does not watch a suspended socket: the sender's leaving is
    // watched here, as every door watches its held tries.
    epoll_event ev{};
    ev.events = kHeldTryEvents;
    ev.data.ptr = c;
    epoll_ctl(held_, EPOLL_CTL_ADD, o.fd, &ev);
}

void WebServer::Resume(MHD_Connection* c, Open& o)
{
    epoll_ctl(held_, EPOLL_CTL_DEL, o.fd, nullptr);
    resumes_.erase(o.due);
    o.resumeAt = 0;
    MHD_resume_connection(c);
}

void WebServer::StopWaiting(Open& o)
{
    if (o.afterBatch)
        waiting_.erase(o.waits);
    o.afterBatch = 0;
}

void WebServer::Kept(uint64_t batch, bool ok)
{
    std::vector<MHD_Connection*> done;
    if (ok)
        for (auto w = waiting_.begin(); w != waiting_.end() && w->first <= batch; ++w)
            done.push_back(w->second);
    else
        for (auto w = waiting_.lower_bound(batch); w != waiting_.end(); ++w)
            done.push_back(w->second);
    for (MHD_Connection* c : done) {
        Open& o = open_.at(c);
        StopWaiting(o);
        if (!ok)
            o.ready.reset(); // the page is asked again
        if (o.resumeAt)
            Resume(c, o);
    }
    if (!done.empty())
        Run(); // answered now, not at the next event
}

void WebServer::ResumeHeld()
{
    epoll_event evs[64];
    for (int n; (n = epoll_wait(held_, evs, 64, 0)) > 0;)
        for (int k = 0; k < n; ++k) {
            auto* c = static_cast<MHD_Connection*>(evs[k].data.ptr);
            const auto it = open_.find(c);
            if (it == open_.end() || !it->second.resumeAt) {
                continue;
            }
            // Gone while its try waited: cut, then resumed so that the
            // library closes it (it is not judged).
            Resume(c, it->second);
            if (!it->second.cut)
                Cut(it->second);
        }
    const int64_t now = win::MonotonicMs();
    while (!resumes_.empty() && resumes_.begin()->first <= now) {
        MHD_Connection* c = resumes_.begin()->second;
        Resume(c, open_.at(c));
    }
}

int WebServer::EventFd() const
{
    const MHD_DaemonInfo* info = daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_EPOLL_FD) : nullptr;
    return info ? info->epoll_fd : -1;
}

void WebServer::Cut(Open& o)
{
    shutdown(o.fd, SHUT_RDWR); // wakes the library, which then closes it
    o.cut = true;
    ++cutCount_;
}

MHD_Connection* WebServer::Oldest() const
{
    MHD_Connection* best = nullptr;
    uint64_t oldest = UINT64_MAX;
    for (const auto& [c, o] : open_)
        if (!o.cut && !o.resumeAt && o.fd >= 0 && o.serial < oldest) {
            best = c;
            oldest = o.serial;
        }
    return best;
}

bool WebServer::CloseOne()
{
    MHD_Connection* victim = Oldest();
    if (!victim)
        return false;
    const size_t before = open_.size();
    Cut(open_[victim]);
    Run(); // the library closes it now, so its descriptor is free for the newcomer
    if (options_.Log && !evictReported_)
        options_.Log("few file descriptors left: web connections give way to newcomers, the oldest first");
    evictReported_ = true;
    refusedSinceSweep_ = true;
    return open_.size() < before;
}

void WebServer::Add(int fd, const sockaddr* addr, socklen_t len)
{
    if (Live() >= options_.MaxConnections) {
        // The oldest gives way, whatever its address: a page is answered in
        // moments, so the oldest is one that trickles, and every program of
        // this machine comes from one address.
        if (MHD_Connection* victim = Oldest()) {
            Cut(open_[victim]);
            if (options_.Log && !evictReported_)
                options_.Log("web connections at their cap of " + std::to_string(options_.MaxConnections) +
                             ": the oldest make room for newcomers");
            evictReported_ = true;
            refusedSinceSweep_ = true;
        } else {
            close(fd);
            fd = -1;
        }
    }
    if (fd >= 0 && MHD_add_connection(daemon_, fd, addr, len) == MHD_YES)
        return;
    const int err = errno;
    refusedSinceSweep_ = true;
    if (options_.Log && !refusedReported_) {
        const std::string cause = fd < 0 ? "web connections at their cap of " + std::to_string(options_.MaxConnections) +
                                               ", every one of them held"
                                         : std::string(std::strerror(err));
        options_.Log("refused a web connection from " + AddressText(addr) + " with " + std::to_string(open_.size()) +
                     " open: " + cause);
    }
    refusedReported_ = true;
}

void WebServer::Run()
{
    if (!daemon_)
        return;
    ResumeHeld();
    MHD_run(daemon_);
}

int64_t WebServer::DueInMs() const
{
    int64_t due = -1;
    MHD_UNSIGNED_LONG_LONG ms = 0;
    if (daemon_ && MHD_get_timeout(daemon_, &ms) == MHD_YES)
        due = static_cast<int64_t>(std::min<MHD_UNSIGNED_LONG_LONG>(ms, INT32_MAX));
    if (!resumes_.empty()) {
        const int64_t in = std::max<int64_t>(0, resumes_.begin()->first - win::MonotonicMs());
        due = due < 0 ? in : std::min(due, in);
    }
    return due;
}

void WebServer::Sweep(int64_t now)
{
    if (!refusedSinceSweep_)
        refusedReported_ = evictReported_ = false;
    refusedSinceSweep_ = false;
    // Shutting the socket down wakes the library, which then closes it; a
    // suspended one is resumed, to be answered at once.
    for (auto& [conn, o] : open_) {
        if (o.cut || now < o.deadline || o.fd < 0)
            continue;
        if (o.resumeAt) {
            Resume(conn, o);
            continue;
        }
        Cut(o);
    }
}

} // namespace server
