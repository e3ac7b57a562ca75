#pragma once
// The sizes of the input boxes whose texts the room service passes on to
// others, stated here rather than read from the service's rules, so that a
// target checks the rule instead of repeating it.

#include "libs/sdk/ChatWire.h"
#include "libs/sdk/EngineProtocol.h"

#include <string_view>
#include <variant>

namespace fuzzrelay {

// The text a message asks the service to pass on (a line, a horn, a room or
// system notice, a gift's message), when it is longer than its box holds:
// such a text reaches no one. Empty for every other message.
inline std::string_view OverItsBound(const sdk::engine::Message& msg)
{
    using namespace sdk::engine;
    std::string_view text;
    size_t bound = 0;
    if (const auto* c = std::get_if<SendChat>(&msg))
        text = c->Html, bound = 700;
    else if (const auto* h = std::get_if<SendHorn>(&msg))
        text = h->Html, bound = 200;
    else if (const auto* n = std::get_if<SendRoomNotice>(&msg))
        text = n->Html, bound = 800;
    else if (const auto* y = std::get_if<SendSystemNotice>(&msg))
        text = y->Text, bound = 200;
    else if (const auto* g = std::get_if<SendGift>(&msg))
        text = g->Message, bound = 40;
    return sdk::ChatTextBytes(text) > bound ? text : std::string_view();
}

} // namespace fuzzrelay
