#pragma once
// What the operator takes off a room's kept lists while the service is
// stopped: a blacklist entry, a banned address or a room manager, one or
// all. Room owners and managers can add to these lists from the room but
// not take from them, so a hostile vice-owner could otherwise fill a room's
// blacklist for good. A room whose kept entries do not all read is left as
// it is, since writing it back would drop what did not read.

#include <cstdint>
#include <string>

namespace server {

enum class LiftKind { Blacklist, Address, Manager };

// kind: "blacklist", "address" or "manager"; false for another word.
bool ParseLiftKind(const std::string& word, LiftKind& kind);

// Takes item (a user id, an address, or "all") off room's list in the
// database of folder (ending with "/"). said tells what was done, or why
// nothing was.
bool LiftKept(const std::string& folder, LiftKind kind, int32_t roomID, const std::string& item, std::string& said);

} // namespace server
