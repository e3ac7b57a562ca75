#include "server/MediaRelay.h"

#include "libs/sdk/MediaWire.h"
#include "platform/win/Clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cstddef>
#include <thread>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace server {

namespace {

bool SameAddr(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// 64 bits from the kernel's cryptographic source: a pass must not follow from
// the ones a member saw before. 0 when the source fails.
uint64_t RandomPass()
{
    uint64_t v = 0;
    auto* p = reinterpret_cast<uint8_t*>(&v);
    for (size_t got = 0; got < sizeof v;) {
        const ssize_t n = getrandom(p + got, sizeof v - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        got += size_t(n);
    }
    return v;
}

struct Peer {
    sockaddr_in addr{};
    int64_t seen = 0;
    int32_t member = 0; // a receiver: whose place it is
};

struct Stream {
    int fd = -1;
    uint16_t port = 0;
    int16_t kind = 0;         // of the mic it carries
    bool hasKind = false;     // a mic was given or a member admitted since it opened
    uint64_t publishPass = 0; // 0: nobody may publish
    bool hasPublisher = false;
    Peer publisher;
    std::vector<Peer> receivers;
    std::map<uint64_t, int32_t> passes; // member by receiving pass
    bool askedForKey = false;
    int64_t lastKeyAsk = 0; // monotonic ms
};

// A stream's key: its holder and the room he holds the mic in.
using StreamKey = std::pair<int32_t, int32_t>;
StreamKey KeyOf(const MicID& mic) { return {mic.Holder, mic.Room}; }

} // namespace

struct MediaRelay::Impl {
    MediaRelayOptions options;
    mutable std::mutex lock;
    std::map<StreamKey, Stream> streams;
    std::vector<int> closing;          // sockets the loop closes
    std::thread thread;
    std::atomic<bool> stop{false};
    int wake = -1;
    Stats stats;

    // A pass that no one of this stream holds. Called with the lock held.
    static uint64_t NewPass(const Stream& s)
    {
        for (int tries = 0; tries < 8; ++tries) {
            const uint64_t pass = RandomPass();
            if (pass != 0 && pass != s.publishPass && !s.passes.count(pass))
                return pass;
        }
        return 0;
    }

    // The mic's stream, its port opened on first ask; null when no port
    // can be had. Called with the lock held.
    Stream* Open(const MicID& mic)
    {
        if (!thread.joinable())
            return nullptr;
        if (auto it = streams.find(KeyOf(mic)); it != streams.end())
            return &it->second;
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        const int big = 1 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            close(fd);
            return nullptr;
        }
        Stream s;
        s.fd = fd;
        s.port = ntohs(a.sin_port);
        Wake();
        return &streams.emplace(KeyOf(mic), std::move(s)).first->second;
    }

    void Wake()
    {
        const uint64_t one = 1;
        (void)!write(wake, &one, sizeof one);
    }

    void Forward(Stream& s, const uint8_t* data, size_t n, const sockaddr_in& to)
    {
        const ssize_t r = sendto(s.fd, data, n, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (r == static_cast<ssize_t>(n))
            ++stats.Forwarded;
        else
            ++stats.Dropped;
    }

    // The holder is asked for a key frame at most once a gap: the frame he
    // sends serves every receiver that asked in it. Called with the lock held.
    void AskForKey(Stream& s, int64_t now)
    {
        if (!s.hasPublisher || (s.askedForKey && now - s.lastKeyAsk < options.KeyRequestGapMs))
            return;
        s.askedForKey = true;
        s.lastKeyAsk = now;
        const sdk::TMediaHeader key = sdk::MakeMediaHeader(sdk::TMediaKind::KeyRequest);
        Forward(s, reinterpret_cast<const uint8_t*>(&key), sizeof key, s.publisher.addr);
    }

    // One datagram that arrived on a stream's port. Called with the lock held.
    void Handle(Stream& s, uint8_t* data, size_t n, const sockaddr_in& from, int64_t now)
    {
        const auto h = sdk::ReadMediaHeader(data, n);
        if (!h) {
            ++stats.Refused;
            return;
        }
        const auto kind = static_cast<sdk::TMediaKind>(h->Kind);
        auto receiver = std::find_if(s.receivers.begin(), s.receivers.end(),
                                     [&](const Peer& p) { return SameAddr(p.addr, from); });
        switch (kind) {
        case sdk::TMediaKind::Publish:
        case sdk::TMediaKind::Video:
        case sdk::TMediaKind::Audio: {
            // Only the holder's publishing pass publishes. The first address
            // to show it takes the stream; another may take it over only once
            // the first fell silent (the holder's restarted sender).
            if (s.publishPass == 0 || h->Pass != s.publishPass ||
                (s.hasPublisher && !SameAddr(s.publisher.addr, from) &&
                 now - s.publisher.seen < options.PublisherTimeoutMs)) {
                ++stats.Refused;
                return;
            }
            s.hasPublisher = true;
            s.publisher = {from, now};
            if (kind == sdk::TMediaKind::Publish)
                return;
            const uint64_t none = 0; // the copies do not carry the holder's pass
            std::memcpy(data + offsetof(sdk::TMediaHeader, Pass), &none, sizeof none);
            for (const Peer& p : s.receivers)
                Forward(s, data, n, p.addr);
            return;
        }
        case sdk::TMediaKind::Hello: {
            const auto pass = s.passes.find(h->Pass);
            if (pass == s.passes.end() || (receiver != s.receivers.end() && receiver->member != pass->second)) {
                ++stats.Refused;
                return;
            }
            if (receiver != s.receivers.end()) {
                receiver->seen = now;
                return;
            }
            // The member's place is bound to the address that first showed
            // his pass: from any other it is refused while that place lives.
            if (std::any_of(s.receivers.begin(), s.receivers.end(),
                            [&](const Peer& p) { return p.member == pass->second; })) {
                ++stats.Refused;
                return;
            }
            s.receivers.push_back({from, now, pass->second});
            return AskForKey(s, now); // a newcomer needs a key frame to start from
        }
        case sdk::TMediaKind::KeyRequest:
            if (receiver != s.receivers.end())
                AskForKey(s, now);
            return;
        case sdk::TMediaKind::Bye:
            if (receiver != s.receivers.end())
                s.receivers.erase(receiver);
            return;
        }
    }

    void Loop()
    {
        std::vector<pollfd> fds;
        std::vector<StreamKey> owners;
        uint8_t buf[sdk::kMaxMediaDatagram + 1];
        while (!stop.load()) {
            fds.assign(1, pollfd{wake, POLLIN, 0});
            owners.assign(1, StreamKey{});
            {
                std::lock_guard g(lock);
                for (int fd : closing)
                    close(fd);
                closing.clear();
                for (const auto& [id, s] : streams) {
                    fds.push_back({s.fd, POLLIN, 0});
                    owners.push_back(id);
                }
            }
            if (poll(fds.data(), fds.size(), 500) < 0)
                continue;
            if (fds[0].revents & POLLIN) {
                uint64_t v;
                (void)!read(wake, &v, sizeof v);
            }
            const int64_t now = options.Clock ? options.Clock() : win::MonotonicMs();
            std::lock_guard g(lock);
            for (size_t i = 1; i < fds.size(); ++i) {
                auto it = streams.find(owners[i]);
                if (it == streams.end() || it->second.fd != fds[i].fd || !(fds[i].revents & POLLIN))
                    continue;
                // A bounded batch per stream, so one busy sender cannot starve the rest.
                for (int k = 0; k < 64; ++k) {
                    sockaddr_in from{};
                    socklen_t len = sizeof from;
                    const ssize_t n = recvfrom(it->second.fd, buf, sizeof buf, MSG_DONTWAIT,
                                               reinterpret_cast<sockaddr*>(&from), &len);
                    if (n < 0)
                        break;
                    Handle(it->second, buf, static_cast<size_t>(n), from, now);
                }
            }
            for (auto& [id, s] : streams)
                std::erase_if(s.receivers, [&](const Peer& p) { return now - p.seen > options.ReceiverTimeoutMs; });
        }
    }
};

MediaRelay::MediaRelay() : impl_(std::make_unique<Impl>()) {}
MediaRelay::~MediaRelay() { Stop(); }

bool MediaRelay::Start(const MediaRelayOptions& options, std::string* error)
{
    Impl& m = *impl_;
    if (m.thread.joinable()) {
        if (error)
            *error = "already started";
        return false;
    }
    m.options = options;
    m.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m.wake < 0) {
        if (error)
            *error = "eventfd failed";
        return false;
    }
    m.stop = false;
    m.thread = std::thread([&m] { m.Loop(); });
    return true;
}

void MediaRelay::Stop()
{
    Impl& m = *impl_;
    if (!m.thread.joinable())
        return;
    m.stop = true;
    m.Wake();
    m.thread.join();
    std::lock_guard g(m.lock);
    for (auto& [id, s] : m.streams)
        close(s.fd);
    m.streams.clear();
    for (int fd : m.closing)
        close(fd);
    m.closing.clear();
    close(m.wake);
    m.wake = -1;
}

uint16_t MediaRelay::OpenStream(const MicID& mic)
{
    Impl& m = *impl_;
    std::lock_guard g(m.lock);
    const Stream* s = m.Open(mic);
    return s ? s->port : 0;
}

void MediaRelay::CloseStream(const MicID& mic)
{
    Impl& m = *impl_;
    std::lock_guard g(m.lock);
    auto it = m.streams.find(KeyOf(mic));
    if (it == m.streams.end())
        return;
    m.closing.push_back(it->second.fd);
    m.streams.erase(it);
    m.Wake();
}

uint64_t MediaRelay::Admit(const MicID& mic, int32_t memberID)
{
    if (memberID == mic.Holder)
        return 0;
    Impl& m = *impl_;
    std::lock_guard g(m.lock);
    Stream* s = m.Open(mic);
    if (!s || (s->hasKind && s->kind != mic.Kind))
        return 0;
    s->kind = mic.Kind;
    s->hasKind = true;
    for (const auto& [pass, member] : s->passes)
        if (member == memberID)
            return pass;
    const uint64_t pass = Impl::NewPass(*s);
    if (pass != 0)
        s->passes.emplace(pass, memberID);
    return pass;
}

uint64_t MediaRelay::Publish(const MicID& mic)
{
    Impl& m = *impl_;
    std::lock_guard g(m.lock);
    Stream* s = m.Open(mic);
    if (!s)
        return 0;
    if (s->hasKind && s->kind != mic.Kind) {
        // Another mic: whom the holder let in to the old one, he has not let in to this.
        s->passes.clear();
        s->receivers.clear();
    }
    s->kind = mic.Kind;
    s->hasKind = true;
    s->publishPass = Impl::NewPass(*s);
    s->hasPublisher = false;
    return s->publishPass;
}

void MediaRelay::Revoke(const MicID& mic, int32_t memberID)
{
    Impl& m = *impl_;
    std::lock_guard g(m.lock);
    auto it = m.streams.find(KeyOf(mic));
    if (it == m.streams.end())
        return;
    std::erase_if(it->second.passes, [&](const auto& t) { return t.second == memberID; });
    std::erase_if(it->second.receivers, [&](const Peer& p) { return p.member == memberID; });
}

MediaRelay::Stats MediaRelay::GetStats() const
{
    std::lock_guard g(impl_->lock);
    return impl_->stats;
}

size_t MediaRelay::Receivers(const MicID& mic) const
{
    std::lock_guard g(impl_->lock);
    auto it = impl_->streams.find(KeyOf(mic));
    return it == impl_->streams.end() ? 0 : it->second.receivers.size();
}

} // namespace server
