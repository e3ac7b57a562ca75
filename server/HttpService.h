#pragma once
// The web pages of the demo service, GET or HEAD only (WebServer carries
// them over HTTP: a head of at most kMaxHttpHead bytes, no body, every
// answer closes its connection). Pages and the navigation list (JSON wrapped
// as a call of "response") are UTF-8. Query values are the bytes the client
// percent-encoded: CP936, like the service's own texts.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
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
// fill rooms. All addresses together make AllBurst at once and then one
// every AllEveryMs; no address has a pace of its own (every program of this
// machine comes from 127.0.0.1, and one who holds many addresses is held by
// the shared pace alone). What each made in the last RecentMs decides who
// goes first when the shared allowance is short. No number of accounts
// closes registration: at most MaxVisitors visitor accounts stand at once,
// and a newcomer to a full table takes the place of the visitor used longest
// ago that holds nothing.
struct RegistrationLimits {
    int AllBurst = 30;
    int64_t AllEveryMs = 30 * 1000; // 120 an hour
    size_t MaxVisitors = 1000;
    int64_t RecentMs = 60 * 60 * 1000;
};

// Counts the accounts made in all (a bucket, filled again over time), and
// per address, network and wide network (NetworkOf, WideNetworkOf) in the
// last RecentMs. So that
// one who asks from many networks cannot keep the rest out, an ask the
// shared allowance cannot answer now is held for its wide network (one held
// ask each, kept until a minute past the time it was told to come back)
// and answered with that time; the allowance goes first to the wide
// network, then network, then address that made fewest lately, then to the
// one held longest, as the password pace orders its turns. Tables hold only
// those that made or asked lately, so pruning costs only what it forgets.
class RegistrationPace {
public:
    explicit RegistrationPace(RegistrationLimits limits = {}) : limits_(limits) {}
    struct Verdict {
        bool Made = false;
        int64_t ComeBackMs = 0; // not made: how long to wait before asking again
    };
    // Whether peer may make an account now; if so it counts.
    Verdict Take(const std::string& peer, int64_t nowMs);
    const RegistrationLimits& Limits() const { return limits_; }

private:
    struct Made {
        int Wide = 0, Network = 0, Address = 0;
        bool operator<(const Made& o) const
        {
            return std::tie(Wide, Network, Address) < std::tie(o.Wide, o.Network, o.Address);
        }
    };
    Made MadeBy(const std::string& wide, const std::string& network, const std::string& key) const;
    void Forget(int64_t now);
    // How long past the time it was told a held ask waits for its asker: a
    // step, and at least the minute the refusal rounds up to.
    int64_t HeldSlackMs() const { return std::max<int64_t>(limits_.AllEveryMs, 60000); }
    RegistrationLimits limits_;
    TokenBucket all_;
    // accounts made lately, per wide network, network and address key
    std::map<std::string, int> madeByWide_, madeByNetwork_, madeByAddress_;
    struct Held {
        std::string Network, Key; // of the last ask
        int64_t Since = 0, Due = 0; // held since; told to come back at
    };
    std::map<std::string, Held> held_; // per wide network
    static constexpr size_t kMaxHeld = 65536;
    struct Entry {
        int64_t At;
        std::string Wide, Network, Key;
    };
    std::deque<Entry> log_; // accounts made, oldest first
};
struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/html; charset=UTF-8";
    std::string Body;
    // Not 0: not answered, a password try that is not due yet; the request
    // is to be handled again from this monotonic ms.
    int64_t RetryAt = 0;
    // Not 0: what the page made is kept in this batch; the answer is given
    // once the batch is committed, and the page asked again if it fails.
    uint64_t AfterBatch = 0;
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
    // Called when the visitor table is full: true when it made a place
    // (AccountStore::RetireStalestVisitor, told to what keeps the state).
    void SetMakeVisitorRoom(std::function<bool()> makeRoom) { makeVisitorRoom_ = std::move(makeRoom); }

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
    std::function<bool()> makeVisitorRoom_;
    std::shared_ptr<PasswordPace> passwords_;
};

// The body of "download/update.exe": fixed bytes of a known size.
std::string UpdateFileBytes();

} // namespace server
