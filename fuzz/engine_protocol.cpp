// The engine protocol decoder: any bytes either decode to messages that encode
// back to the same bytes, or are rejected; nothing is read past the input.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "libs/sdk/EngineProtocol.h"

using namespace sdk::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t pos = 0;
    while (pos < size) {
        const Decoded d = DecodeFrame(data + pos, size - pos);
        if (d.status != DecodeStatus::Ok)
            break;
        std::string again;
        AppendFrame(again, d.message);
        if (again.size() != d.consumed || again.compare(0, again.size(), reinterpret_cast<const char*>(data) + pos,
                                                        d.consumed) != 0)
            std::abort();
        pos += d.consumed;
    }
    if (size >= 2)
        (void)DecodeBody(static_cast<uint16_t>(data[0] | data[1] << 8), data + 2, size - 2);
    return 0;
}
