/*
 * Frames login packets at the start of a byte buffer by looking up the size their MsgID fixes, and
 * packs dotted version texts into one integer, keeping no state between calls.
 */
#include "libs/sdk/LoginPackets.h"

#include <cstring>

namespace sdk {

size_t LoginPacketSize(uint32_t msgId)
{
    switch (msgId) {
#define QUENLO_LOGIN_SIZE_CASE(id, name, rec, size) \
    case id:                                  \
        return size;
        QUENLO_LOGIN_PACKETS(QUENLO_LOGIN_SIZE_CASE)
#undef QUENLO_LOGIN_SIZE_CASE
    default:
        return 0;
    }
}

Frame FrameLoginPacket(const uint8_t* data, size_t len)
{
    if (len < sizeof(TLoginPacketHeader))
        return {FrameResult::NeedMore, 0, 0};
    TLoginPacketHeader h;
    std::memcpy(&h, data, sizeof h);
    const size_t size = LoginPacketSize(h.MsgID);
    // Checked before the full length, so a bad header is reported at once instead of waiting for
    // bytes that may never come.
    if (h.Tag != kLoginPacketTag || size == 0)
        return {FrameResult::Bad, 0, h.MsgID};
    if (len < size)
        return {FrameResult::NeedMore, size, h.MsgID};
    return {FrameResult::Packet, size, h.MsgID};
}

uint32_t PackVersion(std::string_view text)
{
    uint32_t result = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return 0;
            ++pos;
        }
        uint32_t v = 0;
        size_t digits = 0;
        // The cap keeps v from overflowing: 0255 passes as 255, but a fifth digit is left over and
        // fails the next dot check.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4) {
            v = v * 10 + static_cast<uint32_t>(text[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || v > 255)
            return 0;
        result = (result << 8) | v;
    }
    // Further parts are allowed; their text is not read.
    if (pos < text.size() && text[pos] != '.')
        return 0;
    return result;
}

} // namespace sdk
