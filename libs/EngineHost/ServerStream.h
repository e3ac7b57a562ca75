#pragma once
// The client's side of the engine protocol: the room server's byte stream cut
// into messages, and the records it sends made safe to read in place.

#include <string>
#include <vector>

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/EngineProtocol.h"

namespace enginehost {

class ServerStream {
public:
    // Appends bytes and moves every whole message out. False when the stream
    // broke the protocol (a frame too long, malformed, unknown, or of an
    // operation): it cannot be trusted any further and must be closed.
    bool Feed(const char* data, size_t len, std::vector<sdk::engine::Message>& out);
    size_t Buffered() const { return in_.size(); }

private:
    std::string in_;
};

// A record from the network may carry any byte in a length field and leave
// texts unterminated; these cut every text to its field.
void SanitizeMyInfo(sdk::TMyUserRec& r);
void SanitizeRoom(sdk::TRoomInfoRec& r, sdk::TRoomNoticesRec& n);

// A stream's addresses are where the AV control sends and connects its UDP
// socket: a room may name only its own servers (those the engine was given
// for the entry, the one it reached among them). True when the event's first
// address, and its second when set, are one of them.
bool NamesOnlyRoomServers(const sdk::engine::OnOpenVideo& m, const std::vector<uint32_t>& servers);

// Hands one event to the view sink, as the slot of its kind. The records
// (MyInfo, RoomInfo) have no slot: the engine keeps them.
void CallSink(sdk::IClientViewSink& s, const sdk::engine::Message& msg);

} // namespace enginehost
