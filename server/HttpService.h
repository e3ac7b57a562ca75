#pragma once
// The web pages of the demo service, GET or HEAD only (WebServer carries
// them over HTTP: a head of at most kMaxHttpHead bytes, no body, every
// answer closes its connection). Pages and the navigation list (JSON wrapped
// as a call of "response") are UTF-8. Query values are the bytes the client
// percent-encoded: CP936, like the service's own texts.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/AccountStore.h"
#include "server/PasswordPace.h"
#include "server/RoomService.h"

namespace server {

constexpr size_t kMaxHttpHead = 8192;

struct HttpRequest {
    std::string Method;
    std::string Path;                          // percent-decoded, without the query
    std::map<std::string, std::string> Query;  // names lower-case, values percent-decoded bytes
    std::string Peer;                          // the client's address, as the numbers of its host
};

// How fast the registration page makes accounts, registered and visitor
// alike: a real user registers once or twice, a script by the thousand to
// fill rooms and lock members out. Each address may make PerAddressBurst at
// once and then one every PerAddressEveryMs; all addresses together AllBurst
// and then one every AllEveryMs; and no more than MaxRegistered registered
// and MaxVisitors visitor accounts stand at once (an IPv6 /64 counts as one
// address). So that a few networks that take the shared allowance cannot
// keep everyone else out, an address whose network (NetworkOf) has made
// nothing lately may draw on a second allowance of the same size, which the
// networks that already made theirs never reach: a fresh address of such a
// network is no newcomer. One
// network (NetworkOf: an address's /24, or /64 for IPv6) has at most
// MaxRegisteredPerNetwork registered accounts standing, so that a handful of
// addresses, however patient, cannot fill MaxRegistered for everyone.
struct RegistrationLimits {
    int PerAddressBurst = 3;
    int64_t PerAddressEveryMs = 20 * 60 * 1000; // 3 an hour
    int AllBurst = 30;
    int64_t AllEveryMs = 60 * 1000; // 60 an hour
    size_t MaxRegistered = 10000;
    size_t MaxVisitors = 1000;
    size_t MaxRegisteredPerNetwork = 100; // a hundredth of MaxRegistered; at least 1
};

// Counts the accounts made, per address and in all (a bucket each, filled
// again over time), and when each network last made one. Addresses whose
// bucket is full again and networks that made nothing lately are forgotten
// in the order they made accounts, so the tables hold only those that
// registered in the last hours and pruning costs only what it forgets.
class RegistrationPace {
public:
    explicit RegistrationPace(RegistrationLimits limits = {}) : limits_(limits) {}
    // True when peer may make an account now; it then counts.
    bool Take(const std::string& peer, int64_t nowMs);
    const RegistrationLimits& Limits() const { return limits_; }

private:
    void Forget(int64_t now);
    RegistrationLimits limits_;
    TokenBucket all_;
    TokenBucket newcomers_;
    struct Peer {
        TokenBucket bucket;
        int64_t last = 0; // when it last made an account
    };
    std::map<std::string, Peer> peers_;
    std::map<std::string, int64_t> networks_; // when each last made an account
    std::deque<std::pair<int64_t, std::string>> made_; // (when, address key) of accounts made, oldest first
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=UTF-8";
    std::string Body;
    // Not 0: not answered, a password try that is not due yet; the request
    // is to be handled again from this monotonic ms.
    int64_t RetryAt = 0;
};

class HttpService {
public:
    // Passwords keep the pace given (one of its own when none is).
    HttpService(AccountStore& accounts, const ServerData& data, const RoomService& rooms,
                RegistrationLimits limits = {}, std::shared_ptr<PasswordPace> passwords = {})
        : accounts_(accounts), data_(data), rooms_(rooms), pace_(limits),
          passwords_(passwords ? std::move(passwords) : std::make_shared<PasswordPace>()) {}
    HttpResponse Handle(const HttpRequest& req);
    // True while what the service makes cannot be kept: no account is made.
    void SetCannotKeep(std::function<bool()> cannotKeep) { cannotKeep_ = std::move(cannotKeep); }

private:
    HttpResponse Route(const HttpRequest& req);

    HttpResponse RoomList(const HttpRequest& req);
    HttpResponse LeftList();
    HttpResponse Right(const HttpRequest& req);
    HttpResponse SoftReg(const HttpRequest& req);
    std::string RoomTable(std::string_view find, int32_t area);

    AccountStore& accounts_;
    const ServerData& data_;
    const RoomService& rooms_;
    RegistrationPace pace_;
    std::function<bool()> cannotKeep_;
    std::shared_ptr<PasswordPace> passwords_;
};

// The body of "download/update.exe": fixed bytes of a known size.
std::string UpdateFileBytes();

} // namespace server
