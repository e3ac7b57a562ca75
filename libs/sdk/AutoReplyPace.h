#pragma once
// Automatic replies are lines in a member's name that others set off by
// whispering to him. However many ask, one member's replies go at most one
// per kAutoReplyGapMs, and to one asker at most one per kAutoReplyAskerMs:
// the program answers at that pace, and the service asks a member's client
// for replies at that pace, so that no client, this one or another, is led
// into a flood. Times are milliseconds of a clock that may wrap at 32 bits
// (differences are taken unsigned).

#include <cstdint>
#include <map>

namespace sdk {

inline constexpr uint32_t kAutoReplyGapMs = 10000;
inline constexpr uint32_t kAutoReplyAskerMs = 300000;

class TAutoReplyPace {
public:
    // True when a reply to asker may go at now; it then counts. Askers
    // answered more than kAutoReplyAskerMs ago are forgotten, so at most
    // kAutoReplyAskerMs / kAutoReplyGapMs are held.
    bool Take(int32_t asker, uint32_t now);

private:
    bool any_ = false;
    uint32_t last_ = 0;
    std::map<int32_t, uint32_t> answered_;
};

} // namespace sdk
