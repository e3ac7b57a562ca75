#pragma once
// What the demo service serves: accounts, rooms and bot scripts, read from
// the service's data folder (accounts.ini, rooms.ini), the gifts, seals and
// horn price the client shows (its catalogue files, read by
// LoadShopCatalogue), and the ports named by the program folder's
// "loginsl.dat". Files are UTF-8 on disk (seal.ini CP936); every text is
// CP936 once loaded.
//
// The files are read with the system's one ini parser; numbers that are
// missing or out of range take their defaults.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "libs/sdk/TextRules.h"
#include "platform/win/Ini.h"

namespace server {

std::optional<int64_t> ParseInt(std::string_view s);
// A user id as kept in a list: a whole number from 1 to INT32_MAX.
std::optional<int32_t> ParseUserID(std::string_view s);
std::string Trim(std::string_view s);

// The one rule for every text a member or a registrant gives the service to
// keep (nicknames, room names and passwords, notes, notices), shared with the
// client.
using sdk::TextShape;
using sdk::ValidClientText;
using sdk::kMaxNickNameBytes;
using sdk::ValidNickName;

struct Account {
    int32_t UserID = 0;
    std::string Name;        // login name, CP936
    std::string PasswordMD5; // lower-case hex
    std::string NickName;
    int16_t FaceIndex = 0;
    uint16_t Role = 1;
    uint16_t Level = 100;
    uint16_t Star = 0;
    int16_t NetLine = 1;
    int32_t Gold = 0;
    int32_t Points = 0;
    bool Visitor = false;
    bool Registered = false; // made by the registration page, not listed in accounts.ini
    bool Bot = false; // played by a script; never logs in
    // For the accounts the service made (visitors, registered): when it was
    // last used (wall seconds) and whether it ever was since it was made.
    int64_t LastUsed = 0;
    bool EverUsed = false;
    // The addresses its password was given right from, most recent last:
    // its owner's, whom strangers' wrong tries do not slow.
    std::vector<std::string> KnownAddresses;
    // A registered account's: the network it was registered from (its
    // address's /24, or /64 for IPv6); empty counts for none.
    std::string Network;
};

struct GiftInfo {
    int32_t GiftID = 0;
    std::string Name;
    int32_t Type = 1;  // 5: the cheque
    int32_t Price = 0; // gold per piece
    int32_t Category = 0;
};

struct SealInfo {
    int32_t Key = 0; // type * 1000 + id, what a client stamps with
    std::string Name;
    int32_t Price = 0; // gold per stamp
};

struct RoomConfig {
    int32_t RoomID = 0;
    std::string Name;
    int32_t Area = 1;
    int32_t MasterID = 0, Owner1ID = 0, Owner2ID = 0;
    int32_t Crowd = 0; // scripted members that fill the room from the start (a busy room)
    std::vector<int32_t> Managers;
    std::string Password;
    std::string Note, RollingTip;
    std::string Notices[4]; // welcome, notice 1..3
    int16_t EntryRight = 1, PublicChatRight = 1, PrivateChatRight = 1, MicRight = 1;
    int16_t MaxUsers = 2000;
    bool DiceAllowed = true;
};

// What a room's owner and managers set, kept by the service beyond a
// restart: the settings the owner saved (when Saved), its blacklist, the
// addresses banned from it and its chat bans (user id -> end, wall ms).
struct KeptRoom {
    bool Saved = false;
    RoomConfig Cfg;
    std::string RoomNote;
    uint32_t GiftSpeed = 1;
    std::set<int32_t> Blacklist;
    std::set<std::string> AddressBans;
    std::map<int32_t, int64_t> ChatBans;
    std::vector<std::string> Known; // addresses its password was given right from
    bool KeepsNothing() const
    {
        return !Saved && Blacklist.empty() && AddressBans.empty() && ChatBans.empty() && Known.empty();
    }
};

// Ids of scripted members (a room's crowd, from kScriptedFirst): no account
// is ever given one.
inline constexpr int32_t kScriptedFirst = 900000;
inline constexpr int32_t kScriptedEnd = 1000000;
// The lowest id at or above id that no scripted member holds.
inline int32_t SkipScripted(int32_t id) { return id >= kScriptedFirst && id < kScriptedEnd ? kScriptedEnd : id; }

// The service's own state beside the accounts: the lowest id a new account
// may take, and the rooms as kept.
struct ServiceState {
    int32_t NextID = 0;
    std::map<int32_t, KeptRoom> Rooms;
};

struct AreaConfig {
    int32_t ItemID = 0;
    std::string Name;
    int32_t ImgID = 1;
};

struct BotConfig {
    int32_t UserID = 0;
    int32_t RoomID = 0;
    std::vector<std::string> Script; // steps, see RoomService
};

struct ServerData {
    std::vector<Account> Accounts;
    std::vector<RoomConfig> Rooms;
    std::vector<AreaConfig> Areas;
    std::vector<GiftInfo> Gifts;
    std::vector<SealInfo> Seals;
    int32_t HornPrice = 0; // gold per horn message
    std::vector<BotConfig> Bots;
    uint32_t RequiredVersion = 0; // packed
    std::string SiteName;
    ServiceState Kept; // read from the service's state file, if any
};

// Reads accounts.ini and rooms.ini of a folder (ending with "/"). Missing
// files give empty lists; the result says which files were read.
ServerData LoadServerData(const std::string& folder, std::string* error = nullptr);
// The shop of the program folder (ending with "/"), the very files the
// client shows: "GiftItem/gift.xml" (gifts by category; the root's "horn"
// attribute is the horn price) and "Seal/seal.ini", read by the client's
// rules; a gift or seal priced below 0 is not sold. A missing file sells
// nothing; one that is there but cannot be read or parsed is named in the
// result (false).
bool LoadShopCatalogue(const std::string& programFolder, ServerData& data, std::string* error = nullptr);
Account ParseAccount(int32_t id, const win::IniDocument& ini, const std::string& section);

// The ports of "loginsl.dat": ServerPort (login) and the port of WebURL in
// section "Other" (http). Zero where not given.
struct PortConfig {
    uint16_t Login = 0;
    uint16_t Http = 0;
    std::string WebURL;
};
std::optional<PortConfig> ReadLoginSl(const std::string& path);

std::string Md5Hex(std::string_view bytes);

} // namespace server
