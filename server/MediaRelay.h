#pragma once
// The media relay: one UDP port on 127.0.0.1 for each mic's stream. A stream
// is one holder's mic in one room: the same account holding mics in two
// rooms (two connections) has two streams, and a pass to one opens nothing
// of the other. The holder sends his datagrams there; members who opened the
// stream (a Hello, repeated at least every few seconds) get a copy of each.
//
// Passes: 64 random bits from the system's cryptographic source, handed out
// by the room service. Only a member the room admitted may open a stream: his
// Hello shows his receiving pass, and the first address that shows it holds
// his place; the same pass from another address is refused until that place
// falls silent (or says Bye), so a copied pass takes nobody's place. Only the
// holder publishes: his Publish and media show the publishing pass he got
// with the mic, anything else is dropped. Each member and each address takes
// one receiver place. The places follow the room's members: every member the
// room admitted (and has not revoked) finds his, so neither strangers nor
// the accounts one address registered keep a member out, from his own
// address or another; the room's size bounds the places.
// Key requests reach the holder at most once a KeyRequestGapMs per stream:
// one key frame serves every receiver that asked.
// Sends never block: a receiver whose socket is full loses datagrams,
// the sender and the other receivers do not wait for it. One thread serves
// every port.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "libs/sdk/MediaWire.h"

namespace server {

struct MediaRelayOptions {
    int ReceiverTimeoutMs = 6000;       // a receiver silent this long is dropped
    int PublisherTimeoutMs = 3000;      // after this, another address may publish with the pass
    int KeyRequestGapMs = sdk::kKeyRequestGapMs; // the holder is asked for a key frame once in this
    std::function<int64_t()> Clock = {}; // monotonic ms; the system's when empty
};

// Which mic a stream carries: its holder's, in one room, of one kind (1 the
// public mic, 2..4 the private ones). A holder alone stands for a stream of
// no room and no kind (benchmarks, tests of the relay alone).
struct MicID {
    MicID(int32_t holder, int32_t room = 0, int16_t kind = 0) : Holder(holder), Room(room), Kind(kind) {}
    int32_t Holder;
    int32_t Room;
    int16_t Kind;
};

class MediaRelay {
public:
    MediaRelay();
    ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    bool Start(const MediaRelayOptions& options = {}, std::string* error = nullptr);
    void Stop(); // idempotent

    // The port of a holder's stream in a room, opened on first ask; 0 when
    // no port can be had. Any thread. Opening and closing do not look at the
    // kind.
    uint16_t OpenStream(const MicID& mic);
    void CloseStream(const MicID& mic);
    // The pass with which a member may receive the stream (the same until
    // revoked); 0 when the stream has no port, when it carries a mic of
    // another kind, and for the holder himself: he publishes, he does not
    // receive his own stream.
    uint64_t Admit(const MicID& mic, int32_t memberID);
    // A new publishing pass for the holder (the mic was given to him): the
    // one before is void and the stream is free for the first address that
    // publishes with the new one. A mic of another kind than the stream
    // carried voids every receiving pass too: those who were let in to the
    // old mic are not let in to the new. 0 when the stream has no port.
    uint64_t Publish(const MicID& mic);
    // The member may no longer receive the stream; his place goes.
    void Revoke(const MicID& mic, int32_t memberID);

    struct Stats {
        uint64_t Forwarded = 0; // copies sent to receivers
        uint64_t Dropped = 0;   // copies a full or gone receiver did not take
        uint64_t Refused = 0;   // datagrams not ours, media or Hellos without the right pass
    };
    Stats GetStats() const;
    size_t Receivers(const MicID& mic) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace server
