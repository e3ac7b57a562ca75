#pragma once
// The direct test entry: "loginRoomIP.ini" in the program folder names a
// room server ("IP", a dotted address or a host name) and the number the
// hall's room box starts with ("RoomID"). The file is anyone's to write, so
// what it says is checked before it is looked up or entered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kDirectEntryFile = "loginRoomIP.ini";
inline constexpr const char* kDefaultDirectEntryHost = "127.0.0.1";
inline constexpr const char* kDefaultDirectEntryRoomID = "1002";
// A value longer than this is no host name and no room number: it is read
// as empty, never cut into something the file did not say.
inline constexpr size_t kMaxDirectEntryValue = 255;

struct TDirectRoomEntry {
    std::string Host;
    std::string RoomID;
    bool operator==(const TDirectRoomEntry&) const = default;
};

// The entry the file's bytes hold; a missing key takes its default.
TDirectRoomEntry ParseDirectRoomEntry(std::string_view AFile);

// The port of a room's server, as the room server computes it: the room
// number + 30000 in 16 bits (it wraps above room 35535).
uint16_t RoomPortOf(int32_t ARoomID);

// Text a name look-up may be given: a dotted address (digits and dots), or
// a host name of at most 253 bytes whose dot-separated labels are 1 to 63
// letters, digits and hyphens, neither starting nor ending with a hyphen
// (one final dot allowed).
bool IsHostText(std::string_view AHost);

struct TDirectRoomTarget {
    int32_t RoomID = 0;
    uint16_t Port = 0;
    uint32_t IP = 0; // network byte order, never 0
};

enum class TDirectEntryFault {
    None,
    RoomNumber, // not a number, 0 or less, or a room whose port would be 0
    Host,       // not host text, or a host without an address
};

// Looks hosts up and hands their addresses (0 for none), in order, to the
// callback: ResolveHostsAsync in the program.
using THostsResolver =
    std::function<void(std::vector<std::string>, std::function<void(std::vector<uint32_t>)>)>;

// Checks the room box's text and the entry's host; only host text reaches
// AResolve. ADone gets the room to enter, or the fault and nothing.
void ResolveDirectRoomEntry(std::string_view ARoomIDText, const std::string& AHost,
                            const THostsResolver& AResolve,
                            std::function<void(std::optional<TDirectRoomTarget>, TDirectEntryFault)> ADone);
