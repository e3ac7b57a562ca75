#pragma once
// One connection of a room engine to a room server, on a thread of its own.
// The thread dials the servers in order until one answers, sends the entry
// request, then reads frames of the engine protocol and hands each decoded
// message to onMessage. When the connection ends for a reason the engine
// must hear of, onEnd says why; an end the server announced itself (entry
// refused, disconnection message) or that the engine asked for ends quietly.
// Both callbacks run on the connection's thread and must not block.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/sdk/EngineProtocol.h"

namespace enginehost {

enum class ConnEnd {
    NoServer, // no server could be reached
    Lost,     // closed by the server or the network after connecting
    BadData,  // the server sent what the protocol does not allow
    NoAnswer, // the entry request was not answered in time
};

struct RoomConnectionConfig {
    std::vector<uint32_t> Servers; // IPv4, network order
    uint16_t Port = 0;
    std::string Hello; // the entry request frame
    int ConnectTimeoutMs = 5000;  // per server
    int EntryTimeoutMs = 10000;   // from connecting to the entry answer
    size_t MaxPendingOutput = 4u << 20; // a server that stops reading is dropped
};

class RoomConnection {
public:
    using MessageFn = std::function<void(sdk::engine::Message)>;
    using EndFn = std::function<void(ConnEnd)>;

    RoomConnection(RoomConnectionConfig config, MessageFn onMessage, EndFn onEnd);
    ~RoomConnection(); // Stop()
    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    // Queues a whole frame (any thread). Frames queued before the
    // connection is made are sent after the entry request.
    void Send(std::string frame);
    // Sends what is queued, then closes without a report.
    void CloseAfterSend();
    // Closes at once; no callback runs after this returns.
    void Stop();

private:
    void Run();
    bool Dial(int* fdOut);
    void Serve(int fd);
    bool WaitWake(int fd, short events, int timeoutMs, short* revents);

    RoomConnectionConfig cfg_;
    MessageFn onMessage_;
    EndFn onEnd_;
    int wake_ = -1;
    std::mutex m_;
    std::string pending_;
    bool closeAfterSend_ = false;
    bool overflow_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace enginehost
