// The update after it is downloaded: the real update window on the headless
// display, over the real engine library's download service, against a web
// server on the loopback that answers what the input says. The installer
// is opened at most once, and only when the file on disk is then exactly
// the body the server sent whole; otherwise no part of the download stays
// (a stale installer of an earlier session may, untouched and unopened),
// and the user is told (unless the user ended the window) and the window
// always ends: with OK after opening the installer (or Cancel when the user
// closed it just then), with Cancel otherwise.
//
// Input: byte 0 says what else happens, the rest is the server's answer
// (fuzz/HttpAnswer.h).
//   bit 0: an installer of an earlier session is already in the folder
//   bit 1: a "complete" the service never sent comes first, as a library
//          of another version might post it
//   bit 2: the user closes the window at once and answers the question
//          yes (bit 3 clear: no, and the download goes on)
//   bit 4: another "complete" comes after the window ended
// When the window ends before the download (bits 1, 2), the server answers
// only afterwards, so nothing of it can reach the disk.

#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/core/ClientEngineHelper.h"
#include "Client/ClientUI/core/LoginHall.h"
#include "Client/ClientUI/shell/DownloadForm.h"
#include "fuzz/HeadlessRun.h"
#include "fuzz/HttpAnswer.h"
#include "fuzz/RunFolder.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Dialogs.h"
#include "platform/win/DiskIo.h"
#include "platform/win/Files.h"
#include "platform/win/Shell.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The main window as the hall: it names the web server to download from.
class THall : public TForm, public ILoginHall {
public:
    using TForm::TForm;
    void ConnectLoginServer(uint16_t) override {}
    bool CheckSingleLogin(std::string_view) override { return true; }
    void ReleaseLoginMutex() override {}
    std::string WebURL() override { return url; }
    std::string url;
};

const char* const kError = "下载错误，请稍后再试！";
const char* const kQuestion = "正在下载更新程序，您确定要退出？";

struct Seen {
    std::vector<std::optional<std::string>> opened; // the file's bytes when opened; none when it was not there
    int told = 0, asked = 0;
    bool userCloses = false, answerYes = false;
    TfrmDownload* form = nullptr;
};
Seen g_seen;

// The program folder with the engine library, which the program links at
// load time and hands its services (its SetApplication); the user's folder
// where the update goes. That one is in memory: ext4 starts writing a file
// renamed over another at once (as the download does over a stale
// installer), and removing it after the input then waits for that write,
// as long as a busy disk's queue holds it (up to a second measured beside
// other writers), with no code under test running.
void SetUpFolders()
{
    const std::string& folder = FuzzRunFolder();
    const std::string engine = folder + kEngineLibrary;
    std::filesystem::copy_file(QUENLO_FUZZ_ENGINE_HOST, engine);
    win::SetExeFolderForTests(folder);
    setenv("XDG_DATA_HOME", (FuzzMemoryFolder() + "data").c_str(), 1);
    void* lib = dlopen(engine.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto setApplication = lib ? reinterpret_cast<void (*)(void*)>(dlsym(lib, "SetApplication")) : nullptr;
    if (!setApplication)
        std::abort();
    setApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
    win::SetShellOpenRecorder([](std::string_view target) {
        g_seen.opened.push_back(win::disk::ReadAll(win::MapPath(target)));
        return true;
    });
}

void SetUp()
{
    static const bool ready = (SetUpFolders(), true);
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The folders and the engine library set up, and one whole run made (an
// empty body, as the seed length-zero): the first window of a process loads
// what every later one reuses. All before the first input, so that no
// input's time holds them.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUp();
    static const uint8_t kEmptyBody[] = {0x00, 0x01, 0x00, 0x00};
    LLVMFuzzerTestOneInput(kEmptyBody, sizeof kEmptyBody);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    const uint8_t what = data[0];
    const bool stale = what & 1, strayFirst = what & 2, userCloses = what & 4, strayAfter = what & 16;
    g_seen = Seen{};
    g_seen.userCloses = userCloses;
    g_seen.answerYes = what & 8;
    const bool userEnds = userCloses && g_seen.answerYes;
    const bool endsFirst = strayFirst || userEnds;
    const std::optional<fuzzhttp::Answer> answer = fuzzhttp::MakeAnswer(data + 1, size - 1);
    if (!answer)
        return 0;
    fuzzhttp::OneAnswer server(answer->bytes, endsFirst);

    BeginHeadlessRun();
    const std::string updateFile = win::MapPath(UserDataFolder() + kUpdateFileName);
    std::filesystem::remove(updateFile);
    const std::string staleBytes = "an installer of an earlier session";
    if (stale)
        std::ofstream(updateFile, std::ios::binary) << staleBytes;
    auto* hall = new THall(Application);
    hall->url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    Application->MainForm = hall;
    // The user: the error box is read, then the window closed for good; the
    // question of closing at once answered as the input says.
    SetDialogHook([](TDialogRequest& r) {
        if (r.Text == kQuestion) {
            const bool atOnce = g_seen.userCloses && g_seen.asked++ == 0;
            return !atOnce || g_seen.answerYes ? mrYes : mrNo;
        }
        if (r.Text == kError) {
            ++g_seen.told;
            if (g_seen.form)
                win::PostMessage(g_seen.form->Handle(), win::WM_CLOSE, 0, 0);
        }
        return mrOk;
    });
    auto* form = new TfrmDownload(hall);
    g_seen.form = form;
    Application->OnModalBegin = [form, strayFirst, userCloses](TObject*) {
        if (strayFirst)
            win::PostMessage(form->Handle(), sdk::WM_DOWNLOAD_COMPLETE, 0, 0);
        if (userCloses)
            win::PostMessage(form->Handle(), win::WM_CLOSE, 0, 0);
    };
    const TModalResult result = form->ShowModal();
    if (strayAfter) {
        win::PostMessage(form->Handle(), sdk::WM_DOWNLOAD_COMPLETE, 0, 0);
        Application->ProcessMessages();
    }
    g_seen.form = nullptr;
    server.Release();
    delete form; // removes the task and releases the service: its worker is done
    SetDialogHook(nullptr);
    Application->OnModalBegin = nullptr;
    EndHeadlessRun();

    const bool opened = !g_seen.opened.empty();
    const std::optional<std::string> left = win::disk::ReadAll(updateFile);
    std::filesystem::remove(updateFile);
    if (g_seen.opened.size() > 1)
        __builtin_trap(); // the installer opened twice
    if (opened) {
        // Only a whole body, as the server sent it, and only by a download
        // the window waited for. It ends with OK, unless the user closed it
        // as the download completed.
        if (endsFirst || !g_seen.opened[0] || answer->mustFail || (result != mrOk && !userCloses) || g_seen.told != 0)
            __builtin_trap();
        if (answer->whole && *g_seen.opened[0] != *answer->whole)
            __builtin_trap();
        return 0;
    }
    if (result != mrCancel)
        __builtin_trap();
    if (std::filesystem::exists(updateFile + ".part"))
        __builtin_trap(); // a part of the download stayed
    if (left && (!stale || *left != staleBytes))
        __builtin_trap(); // a download that failed left a file
    if (!endsFirst && answer->whole)
        __builtin_trap(); // a whole body never opened
    // The user is told of every failure but the one he chose.
    if (!userEnds && g_seen.told == 0)
        __builtin_trap();
    return 0;
}
