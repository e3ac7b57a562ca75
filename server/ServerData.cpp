/*
 * Turns the service's files into the structures the server works from, with text converted to
 * CP936 where a file holds UTF-8. LoadServerData and LoadShopCatalogue fill different parts of one
 * ServerData: accounts, rooms, areas and bots in the first, gifts, seals and horn price in the
 * second. The first returns a fresh object, so the shop has to be loaded into its result
 * afterwards. Bad entries are mostly skipped or given defaults one at a time, while a file that
 * cannot be read is named in the error text. Trim and ParseInt sit under most of the number
 * handling, and ReadLoginSl stands apart, yielding only ports and the web address.
 */
#include "server/ServerData.h"

#include <expat.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <filesystem>

#include "libs/sdk/LoginPackets.h"
#include "libs/sdk/ShopRules.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"

namespace server {
namespace {

// A folder or a file that cannot be read is nothing, not an empty file.
std::optional<std::string> ReadFile(const std::string& path) { return win::disk::ReadAll(path); }

// Pieces are trimmed and empty ones dropped, so "1, 2,,3" gives "1", "2" and "3", and an empty
// input gives no parts. The parts are copies, so callers may pass a temporary string.
std::vector<std::string> Split(std::string_view s, char sep)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // A separator at the very end leaves start equal to the size, where substr still gives an
    // empty piece, which is then dropped.
    while (start <= s.size()) {
        const size_t end = s.find(sep, start);
        const std::string_view part = s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::string t = Trim(part);
        if (!t.empty())
            parts.push_back(t);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Out of range means the default, not the nearest bound: a Level of 40000 becomes 100, not 32767.
// The test is made in 64 bits before the narrowing cast, so a large number cannot wrap into the
// range.
template <class T>
T Clamp(int64_t v, int64_t lo, int64_t hi, T def)
{
    return (v < lo || v > hi) ? def : static_cast<T>(v);
}

// gift.xml's elements by depth: the root (its "horn" attribute), the
// categories ("id"), the gifts in them; element names do not matter.
struct GiftXml {
    // Borrowed; gifts are appended to it while the parse is still running.
    ServerData* data;
    int depth = 0;
    // Set by each depth 2 element and copied into the gifts that follow, until the next category
    // replaces it.
    int32_t category = 0;
};

// Expat passes names and values alternately, ended by a null name, hence the step of two. An
// absent attribute reads as empty text.
std::string Attribute(const XML_Char** attrs, std::string_view name)
{
    for (int i = 0; attrs[i]; i += 2)
        if (name == attrs[i])
            return attrs[i + 1];
    return {};
}

// The bounds must lie inside int32_t, because the result is narrowed to it.
int32_t CatalogueNumber(const std::string& text, int64_t lo, int64_t hi)
{
    return static_cast<int32_t>(sdk::CatalogueInt(text, lo, hi, 0));
}

void GiftXmlStart(void* user, const XML_Char* name, const XML_Char** attrs)
{
    (void)name;
    auto& x = *static_cast<GiftXml*>(user);
    // Counted before the tests, so the root is depth 1. GiftXmlEnd takes it back at each closing
    // tag, which keeps siblings at the same depth; anything deeper than 3 is counted but ignored.
    ++x.depth;
    if (x.depth == 1) {
        x.data->HornPrice = CatalogueNumber(Attribute(attrs, "horn"), 0, INT32_MAX);
    } else if (x.depth == 2) {
        x.category = CatalogueNumber(Attribute(attrs, "id"), SHRT_MIN, SHRT_MAX);
    } else if (x.depth == 3) {
        const GiftInfo g{CatalogueNumber(Attribute(attrs, "id"), SHRT_MIN, SHRT_MAX),
                         win::Utf8ToAnsi(Attribute(attrs, "name")),
                         CatalogueNumber(Attribute(attrs, "type"), SHRT_MIN, SHRT_MAX),
                         CatalogueNumber(Attribute(attrs, "value"), INT32_MIN, INT32_MAX), x.category};
        if (g.Price >= 0) // a price below nothing would make gold
            x.data->Gifts.push_back(g);
    }
}

void GiftXmlEnd(void* user, const XML_Char*) { --static_cast<GiftXml*>(user)->depth; }

bool ParseGiftXml(const std::string& text, ServerData& d)
{
    XML_Parser p = XML_ParserCreate("UTF-8");
    GiftXml x{&d};
    // The handlers get x by pointer, so it must outlive the XML_Parse call.
    XML_SetUserData(p, &x);
    XML_SetElementHandler(p, GiftXmlStart, GiftXmlEnd);
    // The last argument marks this as the final piece, so a document cut short counts as an error
    // instead of waiting for more.
    const bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok;
}

} // namespace

std::string Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    // The cast matters where char is signed: bytes of 0x80 and up, as in Chinese text, would be
    // negative and be cut off as blanks. Control characters such as tab and CR go too.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return std::string(s.substr(b, e - b));
}

// Takes decimal digits with at most one leading sign and blanks around them. Any other character
// refuses the whole text, so "12a" is nothing, not 12.
std::optional<int64_t> ParseInt(std::string_view s)
{
    const std::string t = Trim(s);
    // The limit counts the sign and keeps v at 999999999999 or less, so the loop below cannot
    // overflow int64_t.
    if (t.empty() || t.size() > 12)
        return std::nullopt;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') {
        neg = t[0] == '-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i == t.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return neg ? -v : v;
}

std::optional<int32_t> ParseUserID(std::string_view s)
{
    const std::optional<int64_t> v = ParseInt(s);
    // ParseInt lets through values wider than an id, such as 2147483648, so the range is checked
    // before narrowing.
    if (!v || *v <= 0 || *v > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

Account ParseAccount(int32_t id, const win::IniDocument& ini, const std::string& s)
{
    Account a;
    a.UserID = id;
    a.Name = win::Utf8ToAnsi(ini.ReadString(s, "Name", ""));
    // The hash is taken over the CP936 bytes, so a password outside ASCII hashes differently from
    // its UTF-8 form. Only the hash is kept in the account.
    a.PasswordMD5 = Md5Hex(win::Utf8ToAnsi(ini.ReadString(s, "Password", "")));
    a.NickName = win::Utf8ToAnsi(ini.ReadString(s, "NickName", a.Name));
    a.FaceIndex = Clamp<int16_t>(ini.ReadInteger(s, "FaceIndex", 0), 0, 38, 0);
    a.Role = Clamp<uint16_t>(ini.ReadInteger(s, "Role", 1), 0, 255, 1);
    a.Level = Clamp<uint16_t>(ini.ReadInteger(s, "Level", 100), 0, 32767, 100);
    a.Star = Clamp<uint16_t>(ini.ReadInteger(s, "Star", 0), 0, 32767, 0);
    a.NetLine = Clamp<int16_t>(ini.ReadInteger(s, "NetLine", 1), 0, 32767, 1);
    a.Gold = Clamp<int32_t>(ini.ReadInteger(s, "Gold", 0), 0, INT32_MAX, 0);
    a.Points = Clamp<int32_t>(ini.ReadInteger(s, "Points", 0), 0, INT32_MAX, 0);
    a.Bot = ini.ReadInteger(s, "Bot", 0) != 0;
    return a;
}

ServerData LoadServerData(const std::string& folder, std::string* error)
{
    ServerData d;
    std::string unread;
    if (auto text = ReadFile(folder + "accounts.ini")) {
        const win::IniDocument ini = win::IniDocument::Parse(*text);
        // A section's name is the user id, so sections not named by a positive 32-bit number are
        // passed over.
        for (const std::string& s : ini.Sections()) {
            auto id = ParseInt(s);
            if (!id || *id <= 0 || *id > INT32_MAX)
                continue;
            d.Accounts.push_back(ParseAccount(static_cast<int32_t>(*id), ini, s));
        }
    } else {
        unread += " " + folder + "accounts.ini";
    }
    if (auto text = ReadFile(folder + "rooms.ini")) {
        const win::IniDocument ini = win::IniDocument::Parse(*text);
        d.RequiredVersion = sdk::PackVersion(ini.ReadString("Service", "Version", "0.1.0.0"));
        d.SiteName = win::Utf8ToAnsi(ini.ReadString("Service", "Name", ""));
        for (const std::string& s : ini.Sections()) {
            // Only the kind and number are taken from the lower-case copy, so "Room12" and
            // "room12" both match; keys are still read by the section's own name.
            const std::string low = win::AsciiLowerCase(s);
            const auto U = [&](std::string_view key) { return win::Utf8ToAnsi(ini.ReadString(s, key, "")); };
            if (low.rfind("room", 0) == 0) {
                // "room12" leaves "12". A name like "rooms" leaves "s", which is no number, and
                // the section is skipped.
                auto id = ParseInt(std::string_view(low).substr(4));
                if (!id || *id <= 0 || *id > 35535) // the room port is room + 30000 in 16 bits
                    continue;
                RoomConfig r;
                r.RoomID = static_cast<int32_t>(*id);
                r.Name = U("Name");
                r.Area = static_cast<int32_t>(ini.ReadInteger(s, "Area", 1));
                r.MasterID = static_cast<int32_t>(ini.ReadInteger(s, "Master", 0));
                r.Owner1ID = static_cast<int32_t>(ini.ReadInteger(s, "Owner1", 0));
                r.Owner2ID = static_cast<int32_t>(ini.ReadInteger(s, "Owner2", 0));
                // Entries that are not numbers are left out without dropping the rest: "12, x, 34"
                // keeps 12 and 34.
                for (const std::string& m : Split(ini.ReadString(s, "Managers", ""), ','))
                    if (auto v = ParseInt(m))
                        r.Managers.push_back(static_cast<int32_t>(*v));
                r.Password = U("Password");
                r.Note = U("Note");
                r.RollingTip = U("RollingTip");
                r.Notices[0] = U("Welcome");
                r.Notices[1] = U("Notice1");
                r.Notices[2] = U("Notice2");
                r.Notices[3] = U("Notice3");
                r.EntryRight = Clamp<int16_t>(ini.ReadInteger(s, "EntryRight", 1), 0, 255, 1);
                r.PublicChatRight = Clamp<int16_t>(ini.ReadInteger(s, "PublicChatRight", 1), 0, 255, 1);
                r.PrivateChatRight = Clamp<int16_t>(ini.ReadInteger(s, "PrivateChatRight", 1), 0, 255, 1);
                r.MicRight = Clamp<int16_t>(ini.ReadInteger(s, "MicRight", 1), 0, 255, 1);
                // The lower bound is 1, so a MaxUsers of 0 does not close the room but gives the
                // default of 2000.
                r.MaxUsers = Clamp<int16_t>(ini.ReadInteger(s, "MaxUsers", 2000), 1, 32767, 2000);
                r.DiceAllowed = ini.ReadInteger(s, "Dice", 1) != 0;
                r.Crowd = Clamp<int32_t>(ini.ReadInteger(s, "Crowd", 0), 0, 20000, 0);
                d.Rooms.push_back(std::move(r));
            } else if (low.rfind("area", 0) == 0) {
                auto id = ParseInt(std::string_view(low).substr(4));
                if (!id || *id <= 0 || *id > INT32_MAX)
                    continue;
                d.Areas.push_back({static_cast<int32_t>(*id), U("Name"),
                                   static_cast<int32_t>(ini.ReadInteger(s, "ImgID", 1))});
            } else if (low.rfind("bot", 0) == 0) {
                // Whatever follows "bot" in the section name is not used; the bot is identified by
                // its UserID and Room keys.
                BotConfig b;
                b.UserID = static_cast<int32_t>(ini.ReadInteger(s, "UserID", 0));
                b.RoomID = static_cast<int32_t>(ini.ReadInteger(s, "Room", 0));
                // Split while still UTF-8: in CP936 the second byte of a character can equal '|',
                // so converting first could cut a character in two.
                for (const std::string& step : Split(ini.ReadString(s, "Script", ""), '|'))
                    b.Script.push_back(win::Utf8ToAnsi(step));
                // Both ids default to 0, so a section lacking either is dropped. Whether such an
                // account or room exists is not checked here.
                if (b.UserID > 0 && b.RoomID > 0)
                    d.Bots.push_back(std::move(b));
            }
        }
    } else {
        unread += " " + folder + "rooms.ini";
    }
    // Each failed file added its own leading space, so the names follow "cannot read" directly.
    // What could be read is returned either way, and success empties the caller's text.
    if (error)
        *error = unread.empty() ? std::string() : "cannot read" + unread;
    return d;
}

bool LoadShopCatalogue(const std::string& programFolder, ServerData& d, std::string* error)
{
    // Emptied first, so loading again replaces the shop instead of appending to it.
    d.Gifts.clear();
    d.Seals.clear();
    d.HornPrice = 0;
    std::string bad;
    const std::string gifts = programFolder + "GiftItem/gift.xml";
    // Existence is tested apart from reading: a missing file is no error, one that is there but
    // unreadable is.
    if (std::filesystem::exists(gifts)) {
        const auto text = ReadFile(gifts);
        // Gifts are added as the parser meets them, so a file broken halfway has already filled
        // part of the list, which is dropped here.
        if (!text || !ParseGiftXml(*text, d)) {
            d.Gifts.clear();
            bad += " " + gifts;
        }
    }
    // Seal sections "1".."Count"; one whose ID or Type the client would not
    // take is no seal here either, nor is one of a price below nothing.
    const std::string seals = programFolder + "Seal/seal.ini";
    if (std::filesystem::exists(seals)) {
        if (const auto text = ReadFile(seals)) {
            const win::IniDocument ini = win::IniDocument::Parse(*text);
            // Unlike Clamp above, this one takes the nearest bound: too large a Count is cut to
            // the maximum, and a negative one gives no seals.
            const int64_t count = std::clamp<int64_t>(ini.ReadInteger("Count", "Count", 0), 0, sdk::kMaxSealCount);
            for (int64_t n = 1; n <= count; ++n) {
                const std::string s = std::to_string(n);
                // A gap in the numbering does not end the list; later sections are still read.
                if (!ini.SectionExists(s))
                    continue;
                const int64_t id = ini.ReadInteger(s, "ID", 101), type = ini.ReadInteger(s, "Type", 1);
                const int32_t price = ini.ReadInteger(s, "Value", 500);
                if (!sdk::IsSealIdentity(id, type) || price < 0)
                    continue;
                // The name is not converted, since seal.ini is CP936 already. Type 1 with ID 101
                // has the key 1 * 1000 + 101 = 1101.
                d.Seals.push_back({sdk::SealKey(type, id), ini.ReadString(s, "Name", ""), price});
            }
        } else {
            bad += " " + seals;
        }
    }
    if (error)
        *error = bad.empty() ? std::string() : "cannot read" + bad;
    return bad.empty();
}

std::optional<PortConfig> ReadLoginSl(const std::string& path)
{
    auto text = ReadFile(path);
    if (!text)
        return std::nullopt;
    const win::IniDocument ini = win::IniDocument::Parse(*text);
    PortConfig p;
    p.Login = Clamp<uint16_t>(ini.ReadInteger("server", "ServerPort", 7400), 0, 65535, 7400);
    p.WebURL = ini.ReadString("Other", "WebURL", "");
    // "http://host:port/..." names the web port; without one it is 80.
    std::string_view url = p.WebURL;
    // Only this exact lower-case prefix is recognised; with any other address Http stays 0. The
    // view is shortened, not WebURL itself.
    if (url.rfind("http://", 0) == 0) {
        url.remove_prefix(7);
        const size_t slash = url.find('/');
        const std::string_view hostPort = url.substr(0, slash);
        const size_t colon = hostPort.rfind(':');
        // A port that is there but is no number becomes -1, falls out of range and gives 0, not
        // 80.
        if (colon == std::string_view::npos)
            p.Http = 80;
        else
            p.Http = Clamp<uint16_t>(ParseInt(hostPort.substr(colon + 1)).value_or(-1), 1, 65535, 0);
    }
    return p;
}

std::string Md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        // High half first, so byte 0x3f is written "3f"; the 16 bytes of an MD5 make 32
        // characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

} // namespace server
