// Data from outside the program that the client reads: the catalogues beside
// the program ("faceconfig.xml", "gift.xml", "word.xml", "seal.ini"), the
// remembered password in "Config.dat", the room links of the hall's pages,
// the login server list ("loginsl.dat"), the version the login server asks
// for, and the login server's replies as the login applies them. The input
// names its reader on its first line ("gift.xml\n<the file>"; the names are
// in kReaders, and in fuzz/dict/client_outside.dict), so adding a reader
// moves no seed to another. Nothing may crash, hang or read past its input,
// and what each reader keeps holds to its promises (fields within their
// sizes, seals of valid kinds, servers as addresses, coloured words cut
// before a tag, a version reply that asks for another version ends the
// login and offers the update), and a gift id an engine asks the room
// about is a gift exactly when the catalogue holds it (see CheckGiftLookups).
// The catalogues are written to a folder of their own under TMPDIR, removed
// when the run ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <set>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <string_view>
#include <vector>

#include "Client/ClientUI/core/AES.h"
#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/EmotionManager.h"
#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/shell/HallForm.h"
#include "Client/ClientUI/shell/LoginExchange.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/core/SealList.h"
#include "fuzz/RunFolder.h"
#include "Client/ClientUI/room/RoomSession.h"
#include "tests/support/RoomSessionKit.h"
#include "libs/sdk/LoginPackets.h"
#include "platform/win/Synchronize.h"

namespace {

const std::string& Folder()
{
    static const bool once = [] {
        ::mkdir((FuzzRunFolder() + "Seal").c_str(), 0700);
        gAppPath = FuzzRunFolder(); // the daily log goes there too
        // Room servers by name are never looked up here.
        SetHostResolverForTests([](std::string_view) { return 0x0100007Fu; });
        return true;
    }();
    (void)once;
    return FuzzRunFolder();
}

bool IsDotted(const std::string& s)
{
    int dots = 0, digits = 0;
    for (char c : s) {
        if (c == '.') {
            if (digits == 0) return false;
            ++dots, digits = 0;
        } else if (c >= '0' && c <= '9' && ++digits <= 3) {
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

void Write(const std::string& rel, std::string_view bytes)
{
    std::ofstream(Folder() + rel, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The login and hall windows, keeping what the exchange told them.
struct Windows : ILoginWindow, IHallWindow {
    bool answerYes = false;
    int finished = -1, updates = 0, hallClosed = 0, loggedIn = 0;
    std::string navigated;
    std::string AccountText() override { return "10001"; }
    std::string PasswordText() override { return "demo123"; }
    void ShowLoginError(const std::string&) override {}
    bool LoginFinished(int result) override
    {
        finished = result;
        return true;
    }
    bool AskYesNo(const std::string&, const std::string&) override { return answerYes; }
    void HideLoginWindow() override {}
    bool OpenUpdate() override
    {
        ++updates;
        return true;
    }
    void ShowError(const std::string&, const std::string&) override {}
    void NavigateHall(const std::string& url) override { navigated = url; }
    void ShowLoggedIn(const THallLoginView& view) override
    {
        ++loggedIn;
        if (view.FaceIndex < -1) std::abort();
    }
    void CloseHall() override { ++hallClosed; }
};

// As fuzz/seeds/ClientOutsideSeeds.cpp knows it.
constexpr const char* kOwnVersion = "2.6.0.1";

void Deliver(TLoginExchange& exchange, const void* bytes, size_t size, std::vector<char>& packet)
{
    packet.assign(sizeof(sdk::TLoginReplyPacket) + 64, '\0');
    std::memcpy(packet.data(), bytes, std::min(size, packet.size()));
    exchange.OnReceive(packet.data(), 0, nullptr);
}

// A reply of the login server to a login under way, as the socket library
// hands it over: a whole packet, its length told by its MsgID (the rest of
// the buffer is zero). A login reply comes after the version reply that let
// the login request go, as the server sends them. The exchange reads its
// server list from a folder of its own, so that the list the loginsl.dat
// reader writes is not its list.
void Reply(std::string_view in, bool afterVersion, bool answerYes)
{
    static const std::string folder = [] {
        const std::string f = Folder() + "reply/";
        ::mkdir(f.c_str(), 0700);
        std::ofstream(f + "loginsl.dat") << "[server]\r\nServerCount=1\r\nServer1=127.0.0.1\r\nServerPort=7400\r\n"
                                          << "[Other]\r\nWebURL=http://127.0.0.1:8080/\r\n";
        return f;
    }();
    Windows w;
    w.answerYes = answerYes;
    TLoginExchange exchange(w, w, folder, "/nonexistent/libLinkHost.so");
    exchange.SetVersionTextForTests(kOwnVersion);
    // The login is under way (it found no socket library, which leaves it
    // waiting as a connection would).
    exchange.ConnectLoginServer(1);
    if (exchange.LoginPending() != 1) std::abort();
    std::vector<char> packet;
    if (afterVersion) {
        sdk::TVersionReplyPacket ours{};
        ours.Header = {sdk::kLoginPacketTag, sdk::lmVersionReply};
        ours.RequiredVersion = PackVersion(kOwnVersion);
        Deliver(exchange, &ours, sizeof ours, packet);
        if (w.hallClosed != 0 || exchange.PasswordMD5().size() != 32) std::abort();
    }
    Deliver(exchange, in.data(), in.size(), packet);

    sdk::TLoginPacketHeader h;
    std::memcpy(&h, packet.data(), sizeof h);
    TLoginServerPacket p;
    std::string why;
    const bool readable = ParseLoginServerPacket(packet.data(), sdk::LoginPacketSize(h.MsgID), p, why);
    if (readable && p.MsgID == sdk::lmVersionReply) {
        // Our own version goes on to the login; another one ends this login,
        // offers the update and closes the hall.
        const bool other = p.RequiredVersion != PackVersion(kOwnVersion);
        if (other != (w.hallClosed == 1) || (other && w.finished != 1) || w.updates != (other && answerYes ? 1 : 0))
            std::abort();
    } else if (readable && p.Reply.ErrorText.empty()) {
        // Logged in: the hall's page is the list's web address with the
        // account and the password's digest; the room servers are addresses.
        const std::string want = "http://127.0.0.1:8080/right.jsp?UserID=" + std::to_string(p.Reply.UserID) +
                                 "&UserPass=" + exchange.PasswordMD5();
        if (!exchange.LoggedIn() || w.finished != 0 || w.navigated != want || exchange.UserID() != p.Reply.UserID ||
            w.loggedIn != 1 || w.hallClosed != 0)
            std::abort();
        for (const sdk::TRoomServerRec& r : exchange.RoomServers())
            if (r.IP == 0) std::abort();
        if (exchange.RoomServers().size() > p.Reply.Servers.size()) std::abort();
    } else if (exchange.LoggedIn() || w.updates != 0 || w.hallClosed != 0) {
        // A refusal or a packet that does not read changes nothing.
        std::abort();
    }
    while (win::CheckSynchronize()) {
    }
}

// The engine asks the room's session about gift ids it had from the
// service (int32: is it the top gift; int16: its measure word). An id is a
// held gift exactly when it fits 16 bits and a gift's "id" text is its
// decimal; the first such gift is its record. Any other id, one that would
// wrap onto a held gift included, is no gift: not top, unit "个", no record.
// Asked with every held id, those ids a wrap away, the 16-bit bounds, and
// every number written in the input.
void CheckGiftLookups(TGiftCatalogue catalogue, std::string_view in)
{
    std::map<std::string, TGiftInfo> held;
    int32_t best = INT32_MIN;
    for (const TGiftCatalogue::Gift& g : catalogue.gifts) {
        held.try_emplace(g.key, g.info);
        best = std::max(best, g.info.Value);
    }
    std::set<int64_t> asked = {0, 1, -1, INT16_MIN, INT16_MAX, INT16_MIN - 1, INT16_MAX + 1, INT32_MIN, INT32_MAX};
    auto ask = [&asked](int64_t id) {
        for (int64_t wrap : {0, 65536, -65536, 131072, -131072})
            asked.insert(id + wrap);
    };
    for (const auto& [key, info] : held)
        ask(info.GiftID);
    for (size_t i = 0; i < in.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(in[i])) || (i > 0 && std::isdigit(static_cast<unsigned char>(in[i - 1]))))
            continue;
        int64_t n = 0;
        for (size_t j = i; j < in.size() && std::isdigit(static_cast<unsigned char>(in[j])) && n < (int64_t{1} << 40); ++j)
            n = n * 10 + (in[j] - '0');
        ask(i > 0 && in[i - 1] == '-' ? -n : n);
    }

    auto manager = std::make_unique<TGiftInfoManager>();
    manager->Adopt(std::move(catalogue));
    std::swap(gGiftInfoManager, manager);
    testx::ScriptedEngine engine;
    testx::ScriptedEngineSource source(&engine);
    testx::PlainMemberList members;
    testx::NullSessionView view;
    TRoomSession session(source, members, view);
    for (int64_t id : asked) {
        if (id < INT32_MIN || id > INT32_MAX)
            continue;
        const bool small = id >= INT16_MIN && id <= INT16_MAX;
        const auto it = small ? held.find(std::to_string(id)) : held.end();
        const bool isHeld = it != held.end();
        if (session.IsTopGift(static_cast<int32_t>(id)) != (isHeld && it->second.Value == best ? 1 : 0))
            std::abort();
        if (!small)
            continue;
        const auto id16 = static_cast<int16_t>(id);
        const std::string unit = isHeld ? it->second.GiftUnit.Get() : std::string();
        if (session.GetGiftUnit(id16) != (Trim(unit).empty() ? std::string("个") : unit))
            std::abort();
        const PGiftInfo found = gGiftInfoManager->FindGift(id16);
        if (!isHeld ? found != nullptr
                    : !found || found->GiftID != it->second.GiftID || found->Value != it->second.Value ||
                          found->GiftType != it->second.GiftType || found->Category != it->second.Category ||
                          found->GiftName.Get() != it->second.GiftName.Get() || found->GiftUnit.Get() != unit)
            std::abort();
    }
    std::swap(gGiftInfoManager, manager);
}

// The readers, by the name an input starts with.
enum class Reader { Faces, Gifts, Words, Seals, Password, RoomLink, ServerList, Version, LoginReply, VersionReply };
constexpr std::pair<std::string_view, Reader> kReaders[] = {
    {"faceconfig.xml", Reader::Faces},     {"gift.xml", Reader::Gifts},
    {"word.xml", Reader::Words},           {"seal.ini", Reader::Seals},
    {"Config.dat", Reader::Password},      {"room_link", Reader::RoomLink},
    {"loginsl.dat", Reader::ServerList},   {"version", Reader::Version},
    {"login_reply", Reader::LoginReply},   {"version_reply", Reader::VersionReply},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t eol = all.find('\n');
    if (eol == std::string_view::npos) return 0;
    const auto reader = std::find_if(std::begin(kReaders), std::end(kReaders),
                                     [&](const auto& r) { return r.first == all.substr(0, eol); });
    if (reader == std::end(kReaders)) return 0;
    const std::string_view in = all.substr(eol + 1);
    const std::string& dir = Folder();
    switch (reader->second) {
    case Reader::Faces: {
        Write("faceconfig.xml", in);
        TEmotionManager m;
        m.LoadFromDir(dir);
        // Every emoticon is listed under its own file name.
        for (int i = 0; i < m.EmotionList.Count(); ++i) {
            const auto* e = static_cast<PEmotionRec>(m.EmotionList.Objects(i));
            if (!e || m.EmotionList.Strings(i) != e->FileName.Get()) std::abort();
        }
        break;
    }
    case Reader::Gifts: {
        Write("gift.xml", in);
        CheckGiftLookups(TGiftInfoManager::ReadCatalogue(dir), in);
        break;
    }
    case Reader::Words: {
        Write("word.xml", in);
        TColorWordManager m;
        m.LoadFromDir(dir);
        for (int i = 0; i < m.WordList.Count(); ++i) {
            const auto* w = static_cast<PColorWordRec>(m.WordList.Objects(i));
            if (!w || w->GetHtml().size() >= kColorWordHtmlSize) std::abort();
        }
        // A cut word ends before any tag the limit would split.
        for (size_t max : {size_t{0}, size_t{7}, in.size() / 2, kColorWordHtmlSize - 1}) {
            const std::string cut = CutColorWordHtml(in, max);
            if (cut.size() > max || in.compare(0, cut.size(), cut) != 0) std::abort();
            if (cut.size() < in.size()) {
                const size_t open = cut.rfind('<'), close = cut.rfind('>');
                if (open != std::string::npos && (close == std::string::npos || close < open)) std::abort();
            }
        }
        break;
    }
    case Reader::Seals: {
        Write("Seal/seal.ini", in);
        TSealList seals;
        const int count = seals.LoadFromDir(dir, nullptr);
        if (count != seals.Count() || count > kMaxSealCount) std::abort();
        for (int i = 0; i < seals.Count(); ++i) {
            const auto* r = static_cast<PSealRec>(seals.Objects(i));
            if (!r || r->ID < 0 || r->ID > kMaxSealID || r->SealType < kMinSealType || r->SealType > kMaxSealType ||
                r->Key != r->SealType * 1000 + r->ID || seals.FindSeal(r->Key) == nullptr)
                std::abort();
        }
        break;
    }
    case Reader::Password: {
        // The remembered password: decoding refuses with an exception or
        // gives text; what the program writes always decodes back.
        try {
            (void)DecryptString(in, "quenlo", kb128);
        } catch (const Exception&) {
        }
        const std::string back = DecryptString(EncryptString(in, "quenlo", kb128), "quenlo", kb128);
        if (back.compare(0, in.size(), in) != 0) std::abort();
        break;
    }
    case Reader::RoomLink: {
        if (auto fields = RoomLinkFields(in))
            for (const std::string& f : *fields) (void)f.size();
        break;
    }
    case Reader::ServerList: {
        // The login server list: servers as addresses, a usable port and a
        // web address the pages can be built on.
        Write("loginsl.dat", in);
        static Windows w;
        TLoginExchange exchange(w, w, dir, "/nonexistent/libLinkHost.so");
        const bool read = exchange.ReadServerList();
        if (!read && !exchange.Servers().empty()) std::abort();
        for (const std::string& ip : exchange.Servers())
            if (!IsDotted(ip)) std::abort();
        const std::string& web = exchange.WebURL();
        if (exchange.ServerPort() == 0 || web.back() != '/' ||
            (web.rfind("http://", 0) != 0 && web.rfind("https://", 0) != 0))
            std::abort();
        break;
    }
    case Reader::Version: {
        // The version the login server asks for, as the program packs its
        // own: a text that packs holds four parts, and the parts written
        // back pack the same.
        const uint32_t v = PackVersion(in);
        if (v != 0) {
            const std::string again = std::to_string(v >> 24) + "." + std::to_string(v >> 16 & 0xFF) + "." +
                                      std::to_string(v >> 8 & 0xFF) + "." + std::to_string(v & 0xFF);
            if (PackVersion(again) != v) std::abort();
        }
        break;
    }
    case Reader::LoginReply:
    case Reader::VersionReply:
        // Both take either packet; "version_reply" comes first and its
        // update question is answered yes.
        Reply(in, reader->second == Reader::LoginReply, reader->second == Reader::VersionReply);
        break;
    }
    return 0;
}
