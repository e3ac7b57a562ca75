// The client's side of the login protocol: any byte stream is framed as the
// socket library frames it, and every framed packet goes through the hall's
// checks and the room-server entry split. Nothing may read past a packet.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Client/ClientUI/shell/LoginExchange.h"
#include "libs/sdk/LoginPackets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The whole input as one packet of its own length (short, long, damaged).
    TLoginServerPacket packet;
    std::string why;
    if (ParseLoginServerPacket(data, size, packet, why)) {
        for (const std::string& entry : packet.Reply.Servers) {
            std::string host;
            int16_t line = 0;
            if (SplitRoomServerEntry(entry, host, line) && host.empty())
                std::abort();
        }
    } else if (why.empty()) {
        std::abort();
    }

    // The input as a stream, framed by MsgID size as the library does.
    size_t at = 0;
    for (;;) {
        const sdk::Frame f = sdk::FrameLoginPacket(data + at, size - at);
        if (f.result != sdk::FrameResult::Packet)
            break;
        if (f.size > size - at)
            std::abort();
        // Copied, so a read past the packet is a read past the heap block.
        const std::string one(reinterpret_cast<const char*>(data) + at, f.size);
        ParseLoginServerPacket(one.data(), one.size(), packet, why);
        at += f.size;
    }
    return 0;
}
