/*
 * Turns the text of an INI file into a room server's address and port. Parsing only extracts the
 * two values; the checks happen in ResolveDirectRoomEntry, which tests the room number, then the
 * host, and only then calls the resolver. Every outcome goes to ADone, as a target with None or as
 * an empty optional with the fault. Nothing is kept between calls.
 */
#include "Client/ClientUI/shell/DirectRoomEntry.h"

#include "Client/ClientUI/core/APIUtils.h"
#include "platform/win/Ini.h"

namespace {

constexpr int32_t kRoomPortBase = 30000;

std::string ReadValue(const win::IniDocument& AIni, std::string_view AKey, std::string_view ADefault)
{
    // The default stands in for a missing key only. A value of 256 bytes becomes empty, not the
    // default, and an empty host then fails IsHostText.
    std::string value = AIni.ReadString("Room", AKey, ADefault);
    if (value.size() > kMaxDirectEntryValue)
        value.clear();
    return value;
}

bool IsLabelByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

} // namespace

TDirectRoomEntry ParseDirectRoomEntry(std::string_view AFile)
{
    const win::IniDocument ini = win::IniDocument::Parse(AFile);
    return {ReadValue(ini, "IP", kDefaultDirectEntryHost), ReadValue(ini, "RoomID", kDefaultDirectEntryRoomID)};
}

uint16_t RoomPortOf(int32_t ARoomID)
{
    // Room 1002 gives 31002. Room 35536 gives 65536, which is 0 in 16 bits, so
    // ResolveDirectRoomEntry refuses it. Adding as unsigned lets large numbers wrap without signed
    // overflow.
    return static_cast<uint16_t>(static_cast<uint32_t>(ARoomID) + kRoomPortBase);
}

bool IsHostText(std::string_view AHost)
{
    if (AHost.size() > 1 && AHost.back() == '.')
        AHost.remove_suffix(1);
    // No name, nor an address written with dots, is longer than 253 bytes.
    if (AHost.empty() || AHost.size() > 253)
        return false;
    if (IsDottedAddress(AHost))
        return true;
    size_t start = 0;
    for (;;) {
        const size_t dot = AHost.find('.', start);
        const std::string_view label = AHost.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // The empty test must come first, since front() and back() need at least one byte. It also
        // refuses "a..b", whose middle label is empty.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (const char c : label)
            if (!IsLabelByte(c))
                return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

void ResolveDirectRoomEntry(std::string_view ARoomIDText, const std::string& AHost,
                            const THostsResolver& AResolve,
                            std::function<void(std::optional<TDirectRoomTarget>, TDirectEntryFault)> ADone)
{
    while (!ARoomIDText.empty() && ARoomIDText.front() == ' ')
        ARoomIDText.remove_prefix(1);
    const std::optional<int32_t> room = win::ParseIniInteger(ARoomIDText);
    if (!room || *room <= 0 || RoomPortOf(*room) == 0) {
        ADone(std::nullopt, TDirectEntryFault::RoomNumber);
        return;
    }
    if (!IsHostText(AHost)) {
        ADone(std::nullopt, TDirectEntryFault::Host);
        return;
    }
    // The callback owns the room number and ADone, with no references to the arguments, so the
    // resolver may answer after this function has returned. One host was asked for, so only the
    // first address counts.
    AResolve({AHost}, [roomID = *room, done = std::move(ADone)](std::vector<uint32_t> ips) {
        if (ips.empty() || ips.front() == 0) {
            done(std::nullopt, TDirectEntryFault::Host);
            return;
        }
        done(TDirectRoomTarget{roomID, RoomPortOf(roomID), ips.front()}, TDirectEntryFault::None);
    });
}
