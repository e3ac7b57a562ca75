#pragma once
// The login-server packets, shared by the socket library, the hall and the
// demo login server. Little-endian records; texts are a length byte and CP936
// bytes. The one exception to little-endian is TVersionRequestPacket.ServerIP,
// whose four bytes are the address in network order (first octet first).
//
// Every packet starts with TLoginPacketHeader; its MsgID alone fixes the size,
// so a byte stream is framed by the size table below.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "libs/sdk/ShortString.h"

namespace sdk {

static_assert(std::endian::native == std::endian::little, "the packed records are little-endian");

constexpr uint32_t kLoginPacketTag = 0x1112;

// MsgID, its name, record, size: listed once.
#define QUENLO_LOGIN_PACKETS(X)                                  \
    X(0x1113, lmVersionRequest, TVersionRequestPacket, 18)       \
    X(0x1114, lmVersionReply, TVersionReplyPacket, 30)           \
    X(0x111F, lmLoginRequest, TLoginRequestPacket, 100)          \
    X(0x1120, lmLoginReply, TLoginReplyPacket, 648)

enum TLoginMsgID : uint32_t {
#define QUENLO_LOGIN_MSG_ID(id, name, rec, size) name = id,
    QUENLO_LOGIN_PACKETS(QUENLO_LOGIN_MSG_ID)
#undef QUENLO_LOGIN_MSG_ID
};

#pragma pack(push, 1)

struct TLoginPacketHeader {
    uint32_t Tag;
    uint32_t MsgID;
};

struct TVersionRequestPacket {
    TLoginPacketHeader Header;
    uint8_t ServerIP[4]; // network order
    uint16_t ServerPort;
    int32_t UserID;
};

struct TVersionReplyPacket {
    TLoginPacketHeader Header;
    uint8_t Reserved[18];
    uint32_t RequiredVersion;
};

struct TLoginRequestPacket {
    TLoginPacketHeader Header;
    uint32_t Reserved1;
    uint16_t Reserved2;
    uint8_t Reserved3[6];
    uint32_t Reserved4;
    uint16_t ByName;
    int32_t UserID;
    ShortString<31> AccountName;
    uint32_t TickCount;
    ShortString<33> PasswordMD5;
};

struct TLoginReplyPacket {
    TLoginPacketHeader Header;
    uint8_t Reserved1[12];
    int32_t UserID;
    ShortString<151> ErrorText;
    ShortString<31> NickName;
    int16_t FaceIndex;
    uint16_t Reserved2;
    uint32_t Points;
    uint32_t Gold;
    uint16_t Role;
    uint16_t Level;
    uint16_t Star;
    int16_t NetLine;
    ShortString<20> Servers[20]; // "<host>,<line>"
};

// One room server as the hall keeps it.
struct TRoomServerRec {
    uint32_t IP; // network order, 0 when the host did not resolve
    int16_t Line;
};

#pragma pack(pop)

static_assert(sizeof(TLoginPacketHeader) == 8);
static_assert(offsetof(TVersionRequestPacket, ServerIP) == 8);
static_assert(offsetof(TVersionRequestPacket, ServerPort) == 12);
static_assert(offsetof(TVersionRequestPacket, UserID) == 14);
static_assert(offsetof(TVersionReplyPacket, RequiredVersion) == 26);
static_assert(offsetof(TLoginRequestPacket, Reserved2) == 12);
static_assert(offsetof(TLoginRequestPacket, Reserved4) == 20);
static_assert(offsetof(TLoginRequestPacket, ByName) == 24);
static_assert(offsetof(TLoginRequestPacket, UserID) == 26);
static_assert(offsetof(TLoginRequestPacket, AccountName) == 30);
static_assert(offsetof(TLoginRequestPacket, TickCount) == 62);
static_assert(offsetof(TLoginRequestPacket, PasswordMD5) == 66);
static_assert(offsetof(TLoginReplyPacket, UserID) == 20);
static_assert(offsetof(TLoginReplyPacket, ErrorText) == 24);
static_assert(offsetof(TLoginReplyPacket, NickName) == 176);
static_assert(offsetof(TLoginReplyPacket, FaceIndex) == 208);
static_assert(offsetof(TLoginReplyPacket, Points) == 212);
static_assert(offsetof(TLoginReplyPacket, Gold) == 216);
static_assert(offsetof(TLoginReplyPacket, Role) == 220);
static_assert(offsetof(TLoginReplyPacket, Level) == 222);
static_assert(offsetof(TLoginReplyPacket, Star) == 224);
static_assert(offsetof(TLoginReplyPacket, NetLine) == 226);
static_assert(offsetof(TLoginReplyPacket, Servers) == 228);
static_assert(sizeof(TRoomServerRec) == 6);
#define QUENLO_CHECK_LOGIN_SIZE(id, name, rec, size) static_assert(sizeof(rec) == (size));
QUENLO_LOGIN_PACKETS(QUENLO_CHECK_LOGIN_SIZE)
#undef QUENLO_CHECK_LOGIN_SIZE

// Size of the packet with this MsgID; 0 for an id that is not in the table.
size_t LoginPacketSize(uint32_t msgId);

enum class FrameResult {
    NeedMore, // not a whole packet yet
    Packet,   // a whole packet of the returned size starts the buffer
    Bad,      // wrong tag or unknown MsgID: the stream cannot be framed
};
struct Frame {
    FrameResult result;
    size_t size; // for Packet
    uint32_t msgId;
};
// Frames the packet at the start of data. Reads the header only once 8 bytes
// are there; never looks past len.
Frame FrameLoginPacket(const uint8_t* data, size_t len);

// "a.b.c.d" to a << 24 | b << 16 | c << 8 | d. Anything else (fewer than four
// parts, a part that is not a decimal of 0..255) gives 0.
uint32_t PackVersion(std::string_view text);

} // namespace sdk
