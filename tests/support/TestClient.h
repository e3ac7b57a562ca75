#pragma once
// Test doubles for the demo service: a fixture data folder, a raw TCP client,
// and an engine-protocol client that collects the server's events.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "libs/sdk/EngineProtocol.h"

namespace servertest {

// A fresh folder with accounts.ini and rooms.ini of known content, and a
// gift catalogue (GiftItem/gift.xml: gift 101 "Rose" at 10 gold, horns at
// 100) for a service whose CatalogueFolder it is; removed with the object.
class FixtureData {
public:
    FixtureData();
    ~FixtureData();
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // From a loopback address of the caller's choosing (127.x.y.z) when given.
    bool Connect(uint16_t port, const char* from = nullptr);
    bool Send(std::string_view bytes);
    // Reads exactly n bytes; false on close or time-out.
    bool ReadExact(size_t n, std::string* out, int timeoutMs = 3000);
    // True when the peer closed the connection within the time.
    bool WaitClosed(int timeoutMs = 3000);
    // Whatever arrives until the peer closes.
    std::string ReadAll(int timeoutMs = 3000);
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

class EngineClient {
public:
    bool Connect(uint16_t port, const char* from = nullptr) { return raw_.Connect(port, from); }
    template <class M>
    bool Send(const M& m) { return raw_.Send(sdk::engine::EncodeFrame(m)); }
    bool SendRaw(std::string_view bytes) { return raw_.Send(bytes); }

    // Reads messages until pred holds for one (returned; valid until the next
    // read) or time runs out.
    const sdk::engine::Message* WaitFor(const std::function<bool(const sdk::engine::Message&)>& pred,
                                        int timeoutMs = 3000);
    // The first message of type M (for which pred holds) not yet returned.
    template <class M>
    std::optional<M> WaitFor(const std::function<bool(const M&)>& pred = {}, int timeoutMs = 3000)
    {
        const sdk::engine::Message* m = WaitFor(
            [&](const sdk::engine::Message& x) {
                const M* p = std::get_if<M>(&x);
                return p && (!pred || pred(*p));
            },
            timeoutMs);
        if (!m)
            return std::nullopt;
        return std::get<M>(*m);
    }
    // Every message received so far.
    const std::vector<sdk::engine::Message>& Seen() const { return seen_; }
    bool Closed(int timeoutMs = 3000) { return raw_.WaitClosed(timeoutMs); }
    int Fd() const { return raw_.Fd(); }

    // Connects, enters and waits for OnEnterRoom.
    bool Enter(uint16_t port, int32_t room, int32_t user, const std::string& password,
               const std::string& roomPassword = {});

private:
    bool ReadOne(int timeoutMs);
    RawClient raw_;
    std::string buf_;
    std::vector<sdk::engine::Message> seen_;
    std::vector<bool> used_; // messages a WaitFor already returned
};

std::string Md5(std::string_view s);

// The whole frames at the head of what the service sent a client, decoded;
// *used, when asked, gets the bytes they took (the rest may be on its way).
std::vector<sdk::engine::Message> DecodeFrames(std::string_view bytes, size_t* used = nullptr);

// An entry to a room as the client sends it (its port the room's).
sdk::engine::EnterRoom EnterRoomMessage(int32_t room, int32_t user, const std::string& password,
                                        const std::string& roomPassword = {});

// A member who floods his room from a thread of his own: the frames, round
// and round, reading whatever comes back, until destroyed or cut off.
class Flooder {
public:
    Flooder() = default;
    ~Flooder();
    Flooder(const Flooder&) = delete;
    Flooder& operator=(const Flooder&) = delete;
    bool Start(uint16_t roomPort, int32_t room, int32_t user, const std::string& password,
               std::vector<std::string> frames);
    uint64_t SentBytes() const { return sent_.load(); }

private:
    EngineClient client_;
    std::string batch_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
    std::thread thread_;
};

// A login request by user id.
std::string LoginRequestPacket(int32_t user, const std::string& password);
// Milliseconds until a fresh sign-in at the login port is answered with the
// account; -1 when it is not within 3 s.
int64_t TimeSignIn(uint16_t loginPort, int32_t user, const std::string& password);
// Milliseconds until a member's public line comes back to him; -1 when it
// does not within 3 s.
int64_t TimeLine(EngineClient& member, const std::string& text);
int64_t Median(std::vector<int64_t> values);

// While a flooder is at it (1 MB sent first), five times a member's line and
// a fresh sign-in are timed, the member keeping the chat's pace. Each must
// be answered, the median of each within 100 ms.
struct FloodTimes {
    std::vector<int64_t> Lines, SignIns;
    int64_t TookMs = 0;
};
FloodTimes TimeWhileFlooding(const Flooder& flooder, EngineClient& member, uint16_t loginPort, int32_t user,
                             const std::string& password);
void ExpectAnsweredAtOnce(const FloodTimes& times);

// The program folder and the source tree: from QUENLO_BIN_DIR and
// QUENLO_SOURCE_DIR when set, else from where the test program lies
// (build/<preset>/tests/ beside build/<preset>/bin/).
std::string BinDir();
std::string SourceDir();

} // namespace servertest
