// The room window applying what a room server says: the input's first byte
// picks the own user's role, the rest is the server's stream, cut into events
// by the engine's reader and handed to a fresh room window's sink one by one,
// with the window's queue run between them (chat lines, the room note, the
// member list, video frames, gifts, disconnections...). The engine behind the
// window is the tests' stand-in that answers from its own record; the display
// is the headless one. Nothing may crash, leak or run away.

#include "Client/ClientUI/av/AVEngine.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "libs/EngineHost/ServerStream.h"
#include "platform/components/Dialogs.h"
#include "fuzz/HeadlessRun.h"
#include "platform/win/Files.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The program folder: the stand-in engine as the engine library.
void SetUpProgramFolder()
{
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "room-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        std::filesystem::copy_file(QUENLO_FUZZ_ROOM_ENGINE, tmpl + "/libEngineHost.so");
        return tmpl + "/";
    }();
    win::SetExeFolderForTests(folder);
    unsetenv("QUENLO_ROOM_ENGINE_LOG");
    setenv("QUENLO_ROOM_ENGINE_NICK", "alice", 1);
}

// Message boxes and modal windows are answered at once.
void AnswerDialogs()
{
    SetDialogHook([](TDialogRequest&) { return mrOk; });
    Application->OnModalBegin = [](TObject*) {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (TCustomForm* f = Screen->Forms(i); f->Modal())
                f->ModalResult = mrOk;
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpProgramFolder(), true);
    (void)ready;
    if (size < 1)
        return 0;
    static const char* const kRoles[] = {"1", "30", "49", "235", "255", "0", "-1", "100"};
    setenv("QUENLO_ROOM_ENGINE_ROLE", kRoles[data[0] % 8], 1);

    BeginHeadlessRun();
    AnswerDialogs();

    std::vector<sdk::engine::Message> events;
    enginehost::ServerStream stream;
    // A stream that broke the protocol is closed; what came before it stands.
    (void)stream.Feed(reinterpret_cast<const char*>(data + 1), size - 1, events);

    auto* room = new TfrmRoom(Application);
    room->AddRoomServer(0x0100007F);
    room->EnterRoom(1001, 10001, "", "md5hex", 31001, false);
    Application->ProcessMessages();
    for (const auto& e : events) {
        // The window may have closed itself (a disconnection of kind 1, a
        // failed entry): the rest of the stream has no one to reach.
        bool open = false;
        for (int i = 0; i < Screen->FormCount(); ++i)
            open = open || Screen->Forms(i) == room;
        if (!open)
            break;
        enginehost::CallSink(room->Sink(), e);
        Application->ProcessMessages();
    }

    EndHeadlessRun();
    return 0;
}
