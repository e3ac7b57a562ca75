#pragma once
// What a room window sends with every entry attempt, and the room servers it
// tries, kept for reconnects.

#include <cstdint>
#include <string>
#include <vector>

struct TRoomLoginInfo {
    int32_t RoomID = 0;
    int32_t UserID = 0;
    std::string RoomPassword;
    std::string PasswordMD5; // lower-case hex; replaced after a password change
    uint16_t RoomPort = 0;   // room number + 30000
    uint8_t Hidden = 0;
};

// The room servers' IPv4 addresses (network byte order) as unsigned decimal
// text, in the order the hall gave them.
using TRoomServerList = std::vector<std::string>;
