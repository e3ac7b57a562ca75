/*
 * Turns engine messages into length-prefixed frames and back. Writer and Reader are visitors
 * handed to a message's Visit, so both directions walk the same field list in the same order.
 * Encoding runs through AppendFrame; decoding runs from DecodeFrame through DecodeBody to
 * DecodeAs, which accepts a body only if its fields use it up exactly. No state is kept between
 * calls, so the caller holds the bytes not yet decoded.
 */
#include "libs/sdk/EngineProtocol.h"

#include <cstring>

namespace sdk::engine {
namespace {

struct Writer {
    std::string& out;

    template <class T>
    void One(const T& v)
    {
        if constexpr (std::is_integral_v<T>) {
            using U = std::make_unsigned_t<T>;
            U u = static_cast<U>(v);
            // Shifting out the low byte first makes the result independent of the host's byte
            // order: a uint16_t 0x0102 goes out as 02 01.
            for (size_t i = 0; i < sizeof(T); ++i) {
                out.push_back(static_cast<char>(u & 0xFF));
                if constexpr (sizeof(T) > 1)
                    u = static_cast<U>(u >> 8);
            }
        } else if constexpr (std::is_same_v<T, std::string>) {
            // A text over the limit is cut: the peer would reject the frame.
            const size_t n = v.size() < kMaxText ? v.size() : kMaxText;
            One(static_cast<uint16_t>(n));
            out.append(v.data(), n);
        } else {
            // Fixed byte records carry no length; the reader knows the size from the field's type.
            out.append(reinterpret_cast<const char*>(v.data()), v.size());
        }
    }
    // The comma fold runs left to right, which keeps the fields in wire order.
    template <class... T>
    void operator()(const T&... v) { (One(v), ...); }
};

// Once ok is false it stays false and later fields are skipped, so one check after the visit is
// enough. p and left must move together, since left is the only bound on reads.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool ok = true;

    template <class T>
    void One(T& v)
    {
        if (!ok)
            return;
        if constexpr (std::is_integral_v<T>) {
            if (left < sizeof(T)) {
                ok = false;
                return;
            }
            using U = std::make_unsigned_t<T>;
            U u = 0;
            for (size_t i = 0; i < sizeof(T); ++i)
                u = static_cast<U>(u | static_cast<U>(static_cast<U>(p[i]) << (8 * i)));
            v = static_cast<T>(u);
            p += sizeof(T);
            left -= sizeof(T);
        } else if constexpr (std::is_same_v<T, std::string>) {
            uint16_t n = 0;
            One(n);
            // A failed length read leaves n at 0, so ok has to be tested as well as the limits.
            if (!ok || n > kMaxText || n > left) {
                ok = false;
                return;
            }
            v.assign(reinterpret_cast<const char*>(p), n);
            p += n;
            left -= n;
        } else {
            if (left < v.size()) {
                ok = false;
                return;
            }
            std::memcpy(v.data(), p, v.size());
            p += v.size();
            left -= v.size();
        }
    }
    template <class... T>
    void operator()(T&... v) { (One(v), ...); }
};

template <class M>
std::optional<Message> DecodeAs(const uint8_t* body, size_t len)
{
    M m;
    Reader r{body, len};
    m.Visit(r);
    // CancelMic needs 4 bytes: a body of 3 clears ok, a body of 5 leaves one over.
    if (!r.ok || r.left != 0) // short or long
        return std::nullopt;
    return Message(std::move(m));
}

void PutU32(std::string& out, size_t pos, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string_view MessageName(uint16_t id)
{
    switch (id) {
#define QUENLO_ENGINE_NAME(name, msgid, dir) \
    case msgid:                              \
        return #name;
        QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_NAME)
#undef QUENLO_ENGINE_NAME
    default:
        return {};
    }
}

std::optional<Dir> MessageDirection(uint16_t id)
{
    switch (id) {
#define QUENLO_ENGINE_DIR(name, msgid, dir) \
    case msgid:                             \
        return Dir::dir;
        QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_DIR)
#undef QUENLO_ENGINE_DIR
    default:
        return std::nullopt;
    }
}

void AppendFrame(std::string& out, const Message& msg)
{
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            // An empty Message appends nothing, not even a header.
            if constexpr (!std::is_same_v<M, std::monostate>) {
                const size_t start = out.size();
                // Holds the place of the length, which is known only after the body is written.
                out.append(4, '\0');
                Writer w{out};
                // The cast matters: an enum is not an integral type and would miss One's integer
                // branch.
                w.One(static_cast<uint16_t>(MsgInfo<M>::id));
                m.Visit(w);
                // The length leaves out its own 4 bytes: LeaveRoom gives 2 in a frame of 6.
                PutU32(out, start, static_cast<uint32_t>(out.size() - start - 4));
            }
        },
        msg);
}

std::optional<Message> DecodeBody(uint16_t id, const uint8_t* body, size_t len)
{
    switch (id) {
#define QUENLO_ENGINE_DECODE(name, msgid, dir) \
    case msgid:                                \
        return DecodeAs<name>(body, len);
        QUENLO_ENGINE_MESSAGES(QUENLO_ENGINE_DECODE)
#undef QUENLO_ENGINE_DECODE
    default:
        return std::nullopt;
    }
}

Decoded DecodeFrame(const uint8_t* data, size_t len, std::optional<Dir> only)
{
    Decoded d;
    if (len < 4)
        return d;
    const uint32_t length = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                            static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    // The length counts the id, so it is at least 2. Checking the limit here refuses an oversized
    // frame before its body arrives.
    if (length < 2 || length > kMaxFrame) {
        d.status = DecodeStatus::Bad;
        return d;
    }
    if (len >= kFrameHeader) {
        // Reject an unknown or misdirected id before waiting for its body.
        const uint16_t id = static_cast<uint16_t>(data[4] | data[5] << 8);
        const auto dir = MessageDirection(id);
        if (!dir || (only && *dir != *only)) {
            d.status = DecodeStatus::Bad;
            return d;
        }
    }
    // Past this test len is at least 6, so the id can be read even if the block above was skipped.
    if (len - 4 < length)
        return d;
    const uint16_t id = static_cast<uint16_t>(data[4] | data[5] << 8);
    auto msg = DecodeBody(id, data + kFrameHeader, length - 2);
    if (!msg) {
        d.status = DecodeStatus::Bad;
        return d;
    }
    d.status = DecodeStatus::Ok;
    // Bytes beyond this count belong to the next frame.
    d.consumed = 4 + length;
    d.message = std::move(*msg);
    return d;
}

} // namespace sdk::engine
