// The room window applying what a room server says: the input's first byte
// picks the own user's role, the rest is the server's stream, cut into events
// by the engine's reader and handed to the room window's sink one by one,
// with the window's queue run between them (chat lines, the room note, the
// member list, video frames, gifts, disconnections...). The engine behind the
// window is the tests' stand-in that answers from its own record; the display
// is the headless one. Nothing may crash, leak or run away, and after every
// event the window shows what its session holds: each fixed frame plays the
// session's holder under the holder's current name or stands idle, and
// there is one floating frame for each of the session's, none other.
// One window serves input after input, as it serves a connection after a
// connection: each input starts where a reconnection starts (the server
// dropped the line, the room's state went, a fresh engine entered again).
// A window made, shown and painted per input cost a hundred times the events;
// one that an input closed (a final disconnection, a refused entry) is made
// again for the next.

#include "Client/ClientUI/av/AVEngine.h"
#include "Client/ClientUI/av/PriMicMngClass.h"
#include "Client/ClientUI/av/frameAVShow.h"
#include "Client/ClientUI/room/ChatViewFrame.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "libs/EngineHost/ServerStream.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Timer.h"
#include "fuzz/HeadlessRun.h"
#include "fuzz/RunFolder.h"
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
    const std::string& folder = FuzzRunFolder();
    std::filesystem::copy_file(QUENLO_FUZZ_ROOM_ENGINE, folder + "libEngineHost.so");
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

bool IsOpen(const TfrmRoom* room)
{
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) == room)
            return !room->Closing();
    return false;
}

// The room window for the next input: the last one, its connection dropped
// and made again, or a new one when the last one closed.
TfrmRoom* ReadyRoom()
{
    static TfrmRoom* room = nullptr;
    if (room && IsOpen(room)) {
        room->Sink().OnDisconnect("", 1);
        room->tmrReConnect->SetEnabled(false);
        room->tmrReConnectTimer(room->tmrReConnect);
        // The views' lines go as the user clears them: a view filled by
        // input after input would tell each one's run by what came before.
        for (THtmlChatView* v : {room->frameChatView->hcvPublic, room->frameChatView->hcvPrivate, room->ChatHorn})
            v->Clear();
        Application->ProcessMessages();
        return room;
    }
    // Whatever the closed window left goes with it.
    EndHeadlessRun();
    BeginHeadlessRun();
    AnswerDialogs();
    room = new TfrmRoom(Application);
    room->AddRoomServer(0x0100007F);
    room->EnterRoom(1001, 10001, "", "md5hex", 31001, false);
    Application->ProcessMessages();
    return room;
}

void CheckFrames(TfrmRoom* room)
{
    const TRoomSession& s = room->Session();
    for (int i = 0; i < kRoomFixedFrames; ++i) {
        const TRoomVideo& v = s.Frames()[i];
        const TframeAVShow* f = room->frameAV[i];
        if (v.Playing ? f->UserID() != v.UserID || f->NickName() != v.NickName : f->UserID() != 0)
            std::abort();
    }
    size_t shown = 0;
    for (int slot = 0; slot < kPriMicSlots; ++slot)
        shown += room->PriMics().Slot(slot) != nullptr;
    if (shown != s.FloatingFrames().size())
        std::abort();
    for (const auto& [id, v] : s.FloatingFrames()) {
        const TframeAVShow* f = room->PriMics().Find(id);
        if (!f || f->UserID() != id || f->NickName() != v.NickName)
            std::abort();
    }
}

} // namespace

namespace {

const char* const kRoles[] = {"1", "30", "49", "235", "255", "0", "-1", "100"};

void SetUp()
{
    static const bool ready = (SetUpProgramFolder(), true);
    (void)ready;
}

} // namespace

// The first window made, entered and shown before the first input, so that
// no input's time holds the set-up (the first show paints every picture of
// the window); the first input reconnects it, as every other input does.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetUp();
    setenv("QUENLO_ROOM_ENGINE_ROLE", kRoles[0], 1);
    TfrmRoom* room = ReadyRoom();
    room->Sink().OnEnterRoom("room", 0, 1001, 0, 0, 1, 0);
    Application->ProcessMessages();
    if (!IsOpen(room))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUp();
    if (size < 1)
        return 0;
    // Read by the engine the window makes next.
    setenv("QUENLO_ROOM_ENGINE_ROLE", kRoles[data[0] % 8], 1);

    std::vector<sdk::engine::Message> events;
    enginehost::ServerStream stream;
    // A stream that broke the protocol is closed; what came before it stands.
    (void)stream.Feed(reinterpret_cast<const char*>(data + 1), size - 1, events);

    TfrmRoom* room = ReadyRoom();
    for (const auto& e : events) {
        // The window may have closed itself (a disconnection of kind 0, a
        // failed entry): the rest of the stream has no one to reach.
        if (!IsOpen(room))
            break;
        enginehost::CallSink(room->Sink(), e);
        Application->ProcessMessages();
        if (IsOpen(room))
            CheckFrames(room);
    }
    return 0;
}
