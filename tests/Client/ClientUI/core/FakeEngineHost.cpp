// A stand-in of the engine library for the bridge tests. It notes its
// loading and unloading, every engine or service it makes and what is done to
// them (the download service's tasks too), one line each, in the file named
// by QUENLO_FAKE_ENGINE_LOG. With
// QUENLO_FAKE_ENGINE_NIL set its factories give nil; built with
// QUENLO_FAKE_NO_FACTORY it has no factories at all.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/ShortString.h"

namespace {

// Opens, appends and closes for each line, so a test can read the file at any moment and lines
// from several loads of the library add up. Without the variable nothing is noted.
void Note(const std::string& what)
{
    const char* path = std::getenv("QUENLO_FAKE_ENGINE_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs((what + "\n").c_str(), f);
        std::fclose(f);
    }
}

// Its constructor runs when the library is loaded and its destructor when it is unloaded, which is
// what puts those two lines into the log.
struct Loaded {
    Loaded() { Note("load"); }
    ~Loaded() { Note("unload"); }
} g_loaded;

// Shared by engines and services: an engine followed by a service gets 1 and 2, so a number in the
// log names one object. Counting starts again when the library is loaded afresh.
int g_serial = 0;

class FakeEngine final : public sdk::IClientEngine {
public:
    // The number also becomes the UserID, so a test can tell through GetMyInfo which engine it is
    // talking to.
    FakeEngine() : id_(++g_serial) { my_.UserID = id_; Note("engine " + std::to_string(id_)); }
    sdk::HRESULT QueryInterface(const sdk::GUID&, void** obj) override { *obj = nullptr; return sdk::E_NOINTERFACE; }
    int32_t AddRef() override { return ++refs_; }
    // Every call is noted, not just the last one, so a surplus or absent Release shows in the log.
    int32_t Release() override
    {
        Note("Release " + std::to_string(id_));
        // Kept in a local because refs_ is gone after the delete. A new object goes from 1 to 0
        // and is freed; after one AddRef it goes from 2 to 1 and lives on.
        const int32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void SetViewSink(sdk::IClientViewSink*) override {}
    void AddServer(uint32_t) override {}
    void ClearServers() override {}
    void EnterRoom(int32_t, int32_t, const char*, const char*, uint16_t, uint8_t) override {}
    void LeaveRoom() override {}
    void TakeMic(int16_t) override {}
    void InviteToMic(int32_t, int32_t) override {}
    void DropMic() override {}
    void CancelMic(int32_t) override {}
    void Unused10() override {}
    void SendChat(int32_t, const char*, uint8_t, uint8_t, const char*) override {}
    int32_t SendGift(int32_t, int32_t, int32_t, const char*) override { return 0; }
    void GiveCheque(int32_t, int32_t, int32_t, const char*) override {}
    // Points into the engine itself, so it is valid only until the last Release.
    sdk::PMyUserRec GetMyInfo() override { return &my_; }
    int32_t ModifyMyInfo(const char*, const char*, const char*, int32_t) override { return 0; }
    int32_t ExchangePoints(int32_t) override { return 0; }
    void RollDice(int32_t) override {}
    void AddFavorite() override {}
    void QueryUserInfo(int32_t) override {}
    void PutSeal(int32_t, int32_t, const char*) override {}
    void ClearSeal(int32_t, const char*) override {}
    void QueryUserIP(int32_t) override {}
    int32_t AddTempManager(int32_t) override { return 0; }
    int32_t RemoveTempManager(int32_t) override { return 0; }
    void AddRoomManager(int32_t) override {}
    int32_t KickUser(uint8_t, int32_t) override { return 0; }
    int32_t SendRoomNotice(const char*) override { return 0; }
    int32_t SendSystemNotice(const char*) override { return 0; }
    int32_t SendHorn(const char*) override { return 0; }
    sdk::PRoomInfoRec GetRoomInfo() override { return nullptr; }
    sdk::PRoomNoticesRec GetRoomNotices() override { return nullptr; }
    int32_t SaveRoomInfo(sdk::PRoomInfoRec, sdk::PRoomNoticesRec) override { return 0; }
    void RequestPrivateVideo(int32_t) override {}
    void ClosePrivateVideo(int32_t) override {}
    int32_t CutPersonMic(int32_t) override { return 0; }
    void ReplyMicRequest(int32_t, int32_t) override {}
    void BanChat(int32_t, int32_t, int32_t, uint8_t) override {}
    // Notes the call and frees nothing; the object lives until its count reaches 0, so the log can
    // show CloseEngine and Release in the order they came.
    void CloseEngine() override { Note("CloseEngine " + std::to_string(id_)); }

private:
    int id_;
    // The first reference belongs to whoever called the factory.
    int32_t refs_ = 1;
    sdk::TMyUserRec my_{};
};

class FakeService final : public sdk::IDownLoadService {
public:
    FakeService() : id_(++g_serial) { Note("service " + std::to_string(id_)); }
    sdk::HRESULT QueryInterface(const sdk::GUID&, void** obj) override { *obj = nullptr; return sdk::E_NOINTERFACE; }
    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override
    {
        Note("Release " + std::to_string(id_));
        const int32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    void Unused1() override {}
    // The task id depends on the service alone: service 2 answers 102 for every task. A later
    // RemoveTask line with 102 therefore shows that the caller passed back the id this service
    // gave.
    int32_t AddTask(sdk::TDownloadTaskRec ATask) override
    {
        Note("AddTask " + std::to_string(ATask.Handle) + " " + sdk::ReadZText(ATask.FileName) + " " +
             sdk::ReadZText(ATask.SaveDir) + " " + sdk::ReadZText(ATask.URL));
        return 100 + id_;
    }
    // Notes the id as given, without checking that such a task was added.
    void RemoveTask(int32_t ATaskID) override { Note("RemoveTask " + std::to_string(ATaskID)); }

private:
    int id_;
    int32_t refs_ = 1;
};

} // namespace

#ifndef QUENLO_FAKE_NO_FACTORY
// The environment is read at each call, so a test can switch between nil and a real object while
// the library stays loaded. Only the presence of the variable counts, not its value.
extern "C" __attribute__((visibility("default"))) void CreateClientEngine(sdk::IClientEngine** AEngine)
{
    *AEngine = std::getenv("QUENLO_FAKE_ENGINE_NIL") ? nullptr : new FakeEngine();
}

extern "C" __attribute__((visibility("default"))) void CreateDownLoadService(sdk::IDownLoadService** AService)
{
    *AService = std::getenv("QUENLO_FAKE_ENGINE_NIL") ? nullptr : new FakeService();
}
#endif

// Stands outside the condition, so the build without factories still exports it.
extern "C" __attribute__((visibility("default"))) void SetApplication(void*) {}
