// The accounts the login window remembers: "lastlogin.dat" and each
// account's "Users\<account>\Config.dat" in the user's folder, read by the
// real window on the headless display. The input's parts, split at NUL
// bytes, are lastlogin.dat, alice's and bob's Config.dat (any bytes: the
// window reads them without harm, lists only accounts that have a folder and
// shows one of those), then a login to remember: a byte of choices (remember
// the password, a visitor's account, blanks around the account text, a
// password changed in the profile after, fonts the room writes, the login
// made over alice's file as it is), then lines: the account, the password,
// the changed password, three font faces. What the window saved comes back
// at its next start: the account last signed in, the password exactly as
// typed (blanks too) when it was remembered, and none, on screen or on disk,
// when it was not; the remember box, the fonts, and the visitor's mark.

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/shell/LoginForm.h"
#include "fuzz/HeadlessRun.h"
#include "fuzz/RunFolder.h"
#include "platform/components/Dialogs.h"
#include "platform/components/IniFiles.h"
#include "platform/win/Registry.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinCheckRadioBox.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Hall : ILoginHall {
    void ConnectLoginServer(uint16_t) override {}
    bool CheckSingleLogin(std::string_view) override { return true; }
    void ReleaseLoginMutex() override {}
    std::string WebURL() override { return "file://" + FuzzRunFolder() + "web/"; }
};

[[noreturn]] void Broken(const std::string& what)
{
    std::fprintf(stderr, "login_accounts: %s\n", what.c_str());
    std::abort();
}

const std::string& UserFolder()
{
    static const std::string folder = [] {
        ::setenv("XDG_DATA_HOME", (FuzzRunFolder() + "home").c_str(), 1);
        win::RegistryStore::SetFileForTests(FuzzRunFolder() + "registry.ini");
        gAppPath = FuzzRunFolder();
        // Any message box (a settings file that cannot be written) is answered.
        SetDialogHook([](TDialogRequest& r) { return r.Buttons.size() > 1 ? mrYes : mrOk; });
        return UserDataFolder();
    }();
    return folder;
}

void Write(const std::string& rel, std::string_view bytes)
{
    const std::filesystem::path p = UserFolder() + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string Ini(const std::string& rel, const char* section, const char* key)
{
    return TMemIniFile(UserFolder() + rel).ReadString(section, key, "<none>");
}

// The bytes of text that pass keep.
template <class Keep>
std::string Only(std::string_view text, Keep keep)
{
    std::string out;
    for (char c : text)
        if (keep(static_cast<unsigned char>(c)))
            out += c;
    return out;
}

std::vector<std::string_view> Split(std::string_view in, char at, size_t parts)
{
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const size_t cut = std::min(in.find(at), in.size());
        out.push_back(in.substr(0, cut));
        in.remove_prefix(std::min(cut + 1, in.size()));
    }
    out.push_back(in);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// One run on empty files before the first input: the first login window of
// a process loads what every later one reuses, so that no input's time
// holds it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const uint8_t kNothing[1] = {0};
    LLVMFuzzerTestOneInput(kNothing, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Hall hall;
    const std::string& user = UserFolder();
    BeginHeadlessRun();
    std::filesystem::remove_all(user + "Users");
    const auto parts = Split(std::string_view(reinterpret_cast<const char*>(data), size), '\0', 4);
    Write("lastlogin.dat", parts[0]);
    Write("Users/alice/Config.dat", parts[1]);
    Write("Users/bob/Config.dat", parts[2]);

    // Whatever the files hold: only accounts with a folder, one of them shown.
    auto* login = new TfrmLogin(Application, hall);
    TStrings* items = login->cbbUserID->Items();
    for (int i = 0; i < items->Count(); ++i)
        if (items->Strings(i) != "alice" && items->Strings(i) != "bob")
            Broken("an account without a folder was listed");
    if (items->Count() > 0 && items->IndexOf(login->AccountText()) < 0)
        Broken("the account shown is not one listed");
    for (const char* name : {"bob", "alice"}) {
        login->cbbUserID->SetText(name);
        login->cbbUserIDChange(login->cbbUserID);
    }
    delete login;

    const std::string_view spec = parts[3];
    const uint8_t choice = spec.empty() ? 0 : static_cast<uint8_t>(spec[0]);
    const bool remember = choice & 1, visitor = choice & 2, blanks = choice & 4, change = choice & 8,
               fonts = choice & 16, overAlice = choice & 32;
    const auto lines = Split(spec.empty() ? spec : spec.substr(1), '\n', 6);
    const auto printable = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
    std::string account = Only(lines[0].substr(0, 20), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
    if (overAlice)
        account = "alice";
    else if (account.empty() || account == "alice" || account == "bob")
        account = "carol";
    std::string password = Only(lines[1].substr(0, 40), printable);
    if (password.empty())
        password = "pw"; // a login has one
    const std::string changed = Only(lines[2].substr(0, 40), printable);
    std::string faces[3];
    for (int i = 0; i < 3; ++i)
        faces[i] = Only(lines[3 + size_t(i)].substr(0, 31), [](unsigned char c) { return std::isalnum(c); });

    login = new TfrmLogin(Application, hall);
    login->cbbUserID->SetText(blanks ? " " + account + " " : account);
    login->edtPassword->SetText(password);
    login->ckNotepwd->SetChecked(remember);
    if (visitor)
        login->LoginMode = kRegisterVisitor;
    login->SaveSettings();
    delete login;
    const std::string config = "Users/" + account + "/Config.dat";
    std::string written[3];
    if (fonts) {
        // As the room keeps a font the user chose.
        TMemIniFile ini(user + config);
        static const char* const kKeys[] = {"roomfont", "notifyfont", "labafont"};
        for (int i = 0; i < 3; ++i) {
            written[i] = faces[i].empty() ? "" : faces[i] + "," + std::to_string(9 + i) + ",255,1,0,0";
            ini.WriteString("Font", kKeys[i], written[i]);
        }
        ini.UpdateFile();
    }
    if (change)
        RememberChangedPassword(account, "", changed);
    RememberVisitorHolds(account);

    gRoomFont = gNotifyFont = gLabaFont = "";
    login = new TfrmLogin(Application, hall);
    if (login->AccountText() != account)
        Broken("the account last signed in is not the one shown");
    const std::string want = !remember ? "" : change && !changed.empty() ? changed : password;
    if (login->PasswordText() != want)
        Broken("the remembered password is not the one typed");
    if (login->ckNotepwd->GetChecked() != remember)
        Broken("the remember box is not as it was left");
    if (!remember && Ini(config, "user", "path") != "")
        Broken("a password the user did not ask to remember is kept on disk");
    const std::string* globals[] = {&gRoomFont, &gNotifyFont, &gLabaFont};
    for (int i = 0; i < 3; ++i)
        if (fonts && *globals[i] != (written[i].empty() ? kDefaultFontText : written[i]))
            Broken("a font the room kept did not come back");
    if (!fonts && !overAlice)
        for (const std::string* g : globals)
            if (*g != kDefaultFontText)
                Broken("a new account's font is not the default");
    delete login;
    if (visitor && (Ini(config, "user", "type") != "guest" || Ini(config, "user", "holds") != "1"))
        Broken("a visitor's account was not marked");
    if (!visitor && !overAlice && (Ini(config, "user", "type") == "guest" || Ini(config, "user", "holds") != "<none>"))
        Broken("a member's account was marked as a visitor's");
    EndHeadlessRun();
    return 0;
}
