// Data from outside the program that the client reads: the catalogues beside
// the program ("faceconfig.xml", "gift.xml", "word.xml", "seal.ini"), the
// remembered password in "Config.dat", the room links of the hall's pages
// and the login server's reply as the hall applies it. The first byte picks
// the reader; nothing may crash, hang or read past its input.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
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
#include "libs/sdk/LoginPackets.h"
#include "platform/win/Synchronize.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        char tmpl[] = "/tmp/quenlo-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made) std::abort();
        const std::string f = std::string(made) + "/";
        ::mkdir((f + "Seal").c_str(), 0700);
        gAppPath = f; // the daily log goes there too
        // Room servers by name are never looked up here.
        SetHostResolverForTests([](std::string_view) { return 0x0100007Fu; });
        return f;
    }();
    return folder;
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
    switch (data[0] % 8) {
    case 0: {
        Write("faceconfig.xml", in);
        TEmotionManager m;
        m.LoadFromDir(dir);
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
        break;
    }
    case 3: {
        Write("Seal/seal.ini", in);
        TSealList seals;
        seals.LoadFromDir(dir, nullptr);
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
