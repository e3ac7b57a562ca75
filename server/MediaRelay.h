#pragma once
// The media relay: one UDP port on 127.0.0.1 for each mic holder's stream.
// The holder sends its datagrams there; members who opened the stream (a
// Hello, repeated at least every few seconds) get a copy of each. Sends
// never block: a receiver whose socket is full loses datagrams, the sender
// and the other receivers do not wait for it. One thread serves every port.

#include <cstdint>
#include <memory>
#include <string>

namespace server {

struct MediaRelayOptions {
    int ReceiverTimeoutMs = 6000;  // a receiver silent this long is dropped
    int PublisherTimeoutMs = 3000; // after this, another address may publish
    size_t MaxReceivers = 64;      // per stream
};

class MediaRelay {
public:
    MediaRelay();
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    bool Start(const MediaRelayOptions& options = {}, std::string* error = nullptr);
    void Stop(); // idempotent

    // The port of a holder's stream, opened on first ask; 0 when no port can
    // be had. Any thread.
    uint16_t OpenStream(int32_t holderID);
    void CloseStream(int32_t holderID);

    struct Stats {
        uint64_t Forwarded = 0; // copies sent to receivers
        uint64_t Dropped = 0;   // copies a full or gone receiver did not take
        uint64_t Refused = 0;   // datagrams not ours, or media from a stranger
    };
    Stats GetStats() const;
    size_t Receivers(int32_t holderID) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
