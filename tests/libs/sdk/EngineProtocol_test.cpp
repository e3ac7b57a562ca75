/*
 * Checks the byte format of the engine's messages by encoding them, changing the bytes and
 * decoding again. A frame is a 4-byte length, a 2-byte id and the fields, with numbers
 * little-endian and a 2-byte length before each text. Decoding has three outcomes: Ok with the
 * bytes consumed, NeedMore while the frame is incomplete, and Bad when it can never become valid.
 * Samples of each message come from the message table itself, so a new entry is covered without a
 * new test.
 */
#include "libs/sdk/EngineProtocol.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sdk::engine;

namespace {

// Gives every field a distinct, non-default value (texts with CP936 bytes).
struct Filler {
    // Counts on across the fields of one message, so two fields that were swapped in the coding
    // would show up as different bytes.
    int n = 1;
    // The first number is -37, which an unsigned byte holds as 219. Since 37 is odd, the multiples
    // stay distinct even in one byte until 256 of them are used.
    template <class T>
    void One(T& v)
    {
        if constexpr (std::is_integral_v<T>)
            v = static_cast<T>(-(n++) * 37);
        else if constexpr (std::is_same_v<T, std::string>)
            v = "t\xC4\xE3" + std::to_string(n++);
        else
            for (auto& b : v)
                b = static_cast<uint8_t>(n++);
    }
    // The comma fold runs from left to right, so the values follow the order in which Visit passes
    // the fields.
    template <class... T>
    void operator()(T&... v) { (One(v), ...); }
};

std::vector<Message> SampleOfEveryMessage()
{
    std::vector<Message> all;
#define SAMPLE(name, id, dir)      \
    {                              \
        name m;                    \
        Filler f;                  \
        m.Visit(f);                \
        all.emplace_back(m);       \
    }
    // Expands SAMPLE once per table entry; the braces give each message its own m and a filler
    // that starts at 1 again.
    QUENLO_ENGINE_MESSAGES(SAMPLE)
#undef SAMPLE
    return all;
}

std::string Frame(const Message& m)
{
    std::string s;
    AppendFrame(s, m);
    return s;
}

// The pointer looks into s, so the string must outlive its use and stay unchanged meanwhile.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Overwrites the first four bytes, lowest first. The length does not count itself, which is why
// callers pass the frame's size less 4.
void SetLength(std::string& frame, uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        frame[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
}

} // namespace

TEST(EngineProtocol, EveryMessageRoundTripsByteForByte)
{
    for (const Message& m : SampleOfEveryMessage()) {
        const std::string bytes = Frame(m);
        Decoded d = DecodeFrame(U(bytes), bytes.size());
        ASSERT_EQ(d.status, DecodeStatus::Ok) << m.index();
        EXPECT_EQ(d.consumed, bytes.size());
        EXPECT_EQ(d.message.index(), m.index());
        // Encoding the decoded message again compares each field through its bytes, without a need
        // for comparison operators on the messages.
        EXPECT_EQ(Frame(d.message), bytes);
    }
}

TEST(EngineProtocol, KnownLayoutOfOneFrame)
{
    SendChat c;
    c.ToUserID = 0x01020304;
    c.ToNickName = "ab";
    c.Stealthily = 1;
    c.AutoReply = 0;
    c.Html = "x";
    const std::string f = EncodeFrame(c);
    // The length is 2 for the id, 4 for the user, 2 + 2 for "ab", 1 + 1 for the flags and 2 + 1
    // for "x": 15, or 0x0F. With the length field itself that makes 19, passed explicitly because
    // the bytes contain NULs.
    const std::string want("\x0F\x00\x00\x00" "\x07\x00" "\x04\x03\x02\x01" "\x02\x00" "ab" "\x01" "\x00"
                           "\x01\x00" "x", 19);
    EXPECT_EQ(f, want);
}

TEST(EngineProtocol, ShortAndLongBodiesAreRejected)
{
    for (const Message& m : SampleOfEveryMessage()) {
        const std::string bytes = Frame(m);
        // Each prefix of the stream waits for more; nothing is decoded early.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            Decoded d = DecodeFrame(U(bytes), cut);
            EXPECT_EQ(d.status, DecodeStatus::NeedMore) << m.index() << " cut " << cut;
        }
        // A frame that claims one byte less: the body is short.
        if (bytes.size() > kFrameHeader) {
            std::string s = bytes.substr(0, bytes.size() - 1);
            // The length is lowered along with the bytes. Otherwise the frame would just look
            // incomplete and give NeedMore instead of Bad. A message without fields has no body to
            // shorten and is skipped.
            SetLength(s, static_cast<uint32_t>(s.size() - 4));
            EXPECT_EQ(DecodeFrame(U(s), s.size()).status, DecodeStatus::Bad) << m.index();
        }
        // One byte too many inside the frame.
        std::string l = bytes + '\0';
        SetLength(l, static_cast<uint32_t>(l.size() - 4));
        EXPECT_EQ(DecodeFrame(U(l), l.size()).status, DecodeStatus::Bad) << m.index();
    }
}

TEST(EngineProtocol, BadHeadersAreRejectedBeforeTheBody)
{
    // The second case claims 0x00010001 = 65537 bytes and brings just an id. It must be refused at
    // once, not waited for.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"length below the id", std::string("\x01\x00\x00\x00\x05", 5)},
        {"length over the limit", std::string("\x01\x00\x01\x00\x02\x00", 6)},
        {"unknown id", std::string("\x02\x00\x00\x00\x63\x00", 6)},
        {"id zero", std::string("\x02\x00\x00\x00\x00\x00", 6)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeFrame(U(c.bytes), c.bytes.size()).status, DecodeStatus::Bad) << c.what;
}

TEST(EngineProtocol, DirectionIsEnforcedWhenAsked)
{
    const std::string toServer = EncodeFrame(DropMic{});
    const std::string toClient = EncodeFrame(OnShake{});
    // The direction is an optional third argument; the other tests leave it out and decode
    // messages of both directions.
    EXPECT_EQ(DecodeFrame(U(toServer), toServer.size(), Dir::ToServer).status, DecodeStatus::Ok);
    EXPECT_EQ(DecodeFrame(U(toClient), toClient.size(), Dir::ToServer).status, DecodeStatus::Bad);
    EXPECT_EQ(DecodeFrame(U(toServer), toServer.size(), Dir::ToClient).status, DecodeStatus::Bad);
}

TEST(EngineProtocol, TextLongerThanItsFrameOrLimitIsRejected)
{
    // OnRollingTip whose text claims 100 bytes but carries 2.
    std::string s("\x06\x00\x00\x00\x68\x00\x64\x00zz", 10);
    EXPECT_EQ(DecodeFrame(U(s), s.size()).status, DecodeStatus::Bad);
    // A text up to kMaxText is read, one over it is not even though the
    // frame holds it.
    for (const uint16_t n : {uint16_t(kMaxText - 1), uint16_t(kMaxText), uint16_t(kMaxText + 1)}) {
        SCOPED_TRACE(n);
        std::string body = std::string("\x68\x00", 2);
        body += static_cast<char>(n & 0xFF);
        body += static_cast<char>(n >> 8);
        body += std::string(n, 'a');
        // Four bytes are kept for the length, which is filled in from the finished body.
        std::string big(4, '\0');
        SetLength(big, static_cast<uint32_t>(body.size()));
        big += body;
        const Decoded d = DecodeFrame(U(big), big.size());
        EXPECT_EQ(d.status, n <= kMaxText ? DecodeStatus::Ok : DecodeStatus::Bad);
        if (d.status == DecodeStatus::Ok) {
            EXPECT_EQ(std::get<OnRollingTip>(d.message).Html.size(), n);
        }
    }
}

TEST(EngineProtocol, TwoFramesInOneBufferDecodeInTurn)
{
    std::string s = EncodeFrame(OnUserLeave{7}) + EncodeFrame(OnShake{});
    Decoded a = DecodeFrame(U(s), s.size());
    ASSERT_EQ(a.status, DecodeStatus::Ok);
    EXPECT_EQ(std::get<OnUserLeave>(a.message).UserID, 7);
    // consumed is where the next frame starts; the pointer moves on by it and the size shrinks by
    // the same amount.
    Decoded b = DecodeFrame(U(s) + a.consumed, s.size() - a.consumed);
    ASSERT_EQ(b.status, DecodeStatus::Ok);
    EXPECT_TRUE(std::holds_alternative<OnShake>(b.message));
}

TEST(EngineProtocol, NamesComeFromTheTable)
{
    EXPECT_EQ(MessageName(1), "EnterRoom");
    EXPECT_EQ(MessageName(127), "RoomInfo");
    EXPECT_EQ(MessageName(999), "");
}

TEST(EngineProtocol, OverlongTextIsCutOnACharacterBoundary)
{
    OnRollingTip tip;
    // The two-byte character would end one byte past kMaxText. Cutting at the limit would leave a
    // lone 0xC4, so the whole character goes and the text ends one byte short of the limit.
    tip.Html = std::string(kMaxText - 1, 'a') + "\xC4\xE3" + "tail";
    const std::string f = EncodeFrame(tip);
    Decoded d = DecodeFrame(U(f), f.size());
    ASSERT_EQ(d.status, DecodeStatus::Ok);
    EXPECT_EQ(std::get<OnRollingTip>(d.message).Html, std::string(kMaxText - 1, 'a'));
}
