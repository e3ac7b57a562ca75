#pragma once
// The media relay: one UDP port on 127.0.0.1 for each mic holder's stream.
// The holder sends its datagrams there; members who opened the stream (a
// Hello, repeated at least every few seconds) get a copy of each.
//
// Passes: 64 random bits from the system's cryptographic source, handed out
// by the room service. Only a member the room admitted may open a stream: his
// Hello shows his receiving pass, and the first address that shows it holds
// his place; the same pass from another address is refused until that place
// falls silent (or says Bye), so a copied pass takes nobody's place. Only the
// holder publishes: his Publish and media show the publishing pass he got
// with the mic, anything else is dropped. Each member and each address takes
// one receiver place, so strangers neither hear the stream nor keep a member
// out. Sends never block: a receiver whose socket is full loses datagrams,
// the sender and the other receivers do not wait for it. One thread serves
// every port.

#include <cstdint>
#include <memory>
#include <string>

namespace server {

struct MediaRelayOptions {
    int ReceiverTimeoutMs = 6000;  // a receiver silent this long is dropped
    int PublisherTimeoutMs = 3000; // after this, another address may publish with the pass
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
    // The pass with which a member may receive a holder's stream (the same
    // until revoked); 0 when the stream has no port, and for the holder
    // himself: he publishes, he does not receive his own stream.
    uint64_t Admit(int32_t holderID, int32_t memberID);
    // A new publishing pass for the holder (the mic was given to him): the
    // one before is void and the stream is free for the first address that
    // publishes with the new one. 0 when the stream has no port.
    uint64_t Publish(int32_t holderID);
    // The member may no longer receive the holder's stream; his place goes.
    void Revoke(int32_t holderID, int32_t memberID);

    struct Stats {
        uint64_t Forwarded = 0; // copies sent to receivers
        uint64_t Dropped = 0;   // copies a full or gone receiver did not take
        uint64_t Refused = 0;   // datagrams not ours, media or Hellos without the right pass
    };
    Stats GetStats() const;
    size_t Receivers(int32_t holderID) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
