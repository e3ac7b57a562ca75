// Room windows as users feel them: the time from the hall's request to a room
// entered (window made, engine loaded, entry answered by the demo service in
// this process), for one room and for two open side by side; and a full
// repaint of an entered room window with the shipped skins against a plain
// copy of its 1008 x 720 frame.

#include "Client/ClientUI/core/MD5.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/frmRoom.h"
#include "libs/sdk/HostApplication.h"
#include "platform/components/Application.h"
#include "platform/components/Dialogs.h"
#include "platform/win/Files.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"
#include "server/DemoServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" void EngineHostSetRoomPort(uint16_t APort);

namespace {

// The program's context once: the built program folder (skins, engine
// library) and the demo service with every room on one port.
struct Setting {
    Setting()
    {
        win::headless::Use();
        // Nothing may wait for a person: any box is noted and answered.
        SetDialogHook([](TDialogRequest& r) {
            std::fprintf(stderr, "box: %s\n", r.Text.c_str());
            return mrOk;
        });
        win::SetUiThread();
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        win::SetExeFolderForTests(QUENLO_BENCH_BIN_DIR "/");
        module = new TgResModule(nullptr);
        server::DemoServerOptions o;
        o.DataFolder = QUENLO_BENCH_SOURCE_DIR "/data/server/";
        service.Start(o);
        EngineHostSetRoomPort(service.RoomPorts().at(0));
    }
    TgResModule* module = nullptr;
    server::DemoServer service;
};

Setting& Context()
{
    static Setting s;
    return s;
}

bool Entered(TfrmRoom* r) { return r->Showing() && r->Users().FindUser(10001); }

// Opens ARooms rooms (1001 and 1003) as the hall does and waits until each
// is entered; the rooms stay open.
std::vector<TfrmRoom*> OpenRooms(int ARooms)
{
    static const int32_t kRooms[] = {1001, 1003};
    std::vector<TfrmRoom*> rooms;
    for (int i = 0; i < ARooms; ++i) {
        auto* r = new TfrmRoom(Application);
        r->AddRoomServer(0x0100007F);
        r->EnterRoom(kRooms[i], 10001, "", MD5Hex("demo123").c_str(),
                    static_cast<uint16_t>(kRooms[i] + 30000), false);
        rooms.push_back(r);
    }
    win::WaitWhileSynchronizing([&] {
        for (TfrmRoom* r : rooms)
            if (!Entered(r))
                return false;
        return true;
    }, std::chrono::milliseconds(10000));
    return rooms;
}

void CloseRooms(std::vector<TfrmRoom*>& rooms)
{
    for (TfrmRoom* r : rooms)
        delete r;
    rooms.clear();
}

void BM_OpenRooms(benchmark::State& state)
{
    Context();
    for (auto _ : state) {
        std::vector<TfrmRoom*> rooms = OpenRooms(static_cast<int>(state.range(0)));
        state.PauseTiming();
        bool entered = true;
        for (TfrmRoom* r : rooms)
            entered = entered && Entered(r);
        CloseRooms(rooms);
        if (!entered) {
            state.SkipWithError("a room was not entered");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRooms)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullRepaintOfTheRoom(benchmark::State& state)
{
    Context();
    std::vector<TfrmRoom*> rooms = OpenRooms(1);
    TfrmRoom* room = rooms.at(0);
    for (int i = 0; i < 40; ++i)
        room->OnChatMessage("<font color=\"red\">line</font> of the room's chat", 1, 1);
    win::PaintAllNow();
    for (auto _ : state)
        win::RedrawWindow(room->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW |
                              win::RDW_FRAME);
    // QUENLO_ROOM_SHOT=file.png keeps the repainted window, so a change to the
    // paint path can be checked for drawing the same pixels.
    if (const char* shot = std::getenv("QUENLO_ROOM_SHOT"))
        win::headless::SaveWindowShot(room->Handle(), shot);
    CloseRooms(rooms);
}
BENCHMARK(BM_FullRepaintOfTheRoom)->Unit(benchmark::kMicrosecond);

void BM_CopyOfTheRoomFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(1008 * 720, 0xFF336699u), to(1008 * 720);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyOfTheRoomFrame)->Unit(benchmark::kMicrosecond);

} // namespace
