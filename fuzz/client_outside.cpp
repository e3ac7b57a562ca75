// Data from outside the program that the client reads: the catalogues beside
// the program ("faceconfig.xml", "gift.xml", "word.xml", "seal.ini"), the
// remembered password in "Config.dat", the room links of the hall's pages,
// the login server list ("loginsl.dat"), the version the login server asks
// for and its login reply as the hall applies it. The first byte picks the
// reader; nothing may crash, hang or read past its input, and what each
// reader keeps holds to its promises (fields within their sizes, seals of
// valid kinds, servers as addresses, coloured words cut before a tag).
// The catalogues are written to a folder of their own under TMPDIR, removed
// when the run ends.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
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

struct Windows : ILoginWindow, IHallWindow {
    std::string AccountText() override { return "10001"; }
    std::string PasswordText() override { return "demo123"; }
    void ShowLoginError(const std::string&) override {}
    bool LoginFinished(int) override { return true; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void HideLoginWindow() override {}
    void OpenUpdate() override {}
    void ShowError(const std::string&, const std::string&) override {}
    void NavigateHall(const std::string&) override {}
    void ShowLoggedIn(const THallLoginView& view) override
    {
        if (view.FaceIndex < -1) std::abort();
    }
    void CloseHall() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string& dir = Folder();
    switch (data[0] % 9) {
    case 0: {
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
    case 1: {
        Write("gift.xml", in);
        (void)TGiftInfoManager::ReadCatalogue(dir);
        break;
    }
    case 2: {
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
    case 3: {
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
    case 4: {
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
    case 5: {
        if (auto fields = RoomLinkFields(in))
            for (const std::string& f : *fields) (void)f.size();
        break;
    }
    case 6: {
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
    case 7: {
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
    default: {
        // A reply as the socket library hands it over: a whole packet, its
        // length told by its MsgID (the rest of the buffer is zero).
        static Windows w;
        static TLoginExchange exchange(w, w, Folder(), "/nonexistent/libLinkHost.so");
        std::vector<char> packet(sizeof(sdk::TLoginReplyPacket) + 64, '\0');
        std::copy(in.begin(), in.begin() + std::min(in.size(), packet.size()), packet.begin());
        exchange.OnReceive(packet.data(), 0, nullptr);
        break;
    }
    }
    return 0;
}
