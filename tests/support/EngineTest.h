#pragma once
// Shared pieces of the engine library's tests: the demo service on ephemeral
// loopback ports with known data, the library loaded as the program loads
// it, and a view sink that writes down every event as one line of text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libs/sdk/ClientEngine.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/NullViewSink.h"
#include "server/DemoServer.h"

namespace enginetest {

// accounts.ini and rooms.ini: Alice 10001/"pw1" (VIP, 100 gold, 5 points),
// Bob 10002/"pw2" (50 gold), Boss 10003/"pw3" (master of 1001), bot 20001
// in room 1001; its gift catalogue (GiftItem/gift.xml, the service's
// CatalogueFolder): gift 101 "Rose" at 10 gold.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string Md5Hex(const std::string& text);

// The library, loaded by absolute path from the program folder.
struct Library {
    Library();
    ~Library();
    sdk::IClientEngine* NewEngine() const;
    sdk::IDownLoadService* NewDownLoadService() const;
    void SetRoomPort(uint16_t port) const;

    void* module = nullptr;
    sdk::TCreateClientEngine createEngine = nullptr;
    sdk::TCreateDownLoadService createService = nullptr;
    void (*setRoomPort)(uint16_t) = nullptr;
};

// Records every sink call as a line ("Chat 1 1 <html>", "UserEnter 10002 Bob"
// ...). Hooks, when set, run inside the call. A call while `forbidden` is set
// is a test failure.
class RecordingSink : public sdk::TNullViewSink {
public:
    void OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType) override;
    void OnEnterRoom(const char* ARoomName, int32_t, int32_t ARoomNo, int32_t AGold, int32_t APoints, int16_t AMyRole,
                     int32_t) override;
    void OnMoneyChanged(int32_t AGold, int32_t APoints) override;
    void OnEnterRoomFailed(const char* AReason) override;
    void OnRollingTip(const char* AHtml) override;
    void OnRoomNote(const char* AHtml) override;
    void OnHornMessage(const char* AHtml) override;
    void OnUserEnter(int32_t AUserID, const char* ANickName, int16_t, int16_t ARole, int16_t, int16_t, int16_t,
                     uint8_t, uint8_t, uint8_t, int32_t) override;
    void OnUserLeave(int32_t AUserID) override;
    void OnUserMicState(int32_t AUserID, int32_t, int32_t, int32_t, int16_t AMicState) override;
    void OnUserRoleChanged(int32_t AUserID, int16_t ARole) override;
    void OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex) override;
    void OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP) override;
    void OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName) override;
    void OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char*, int16_t AMicKind, int16_t AFrameIndex, uint32_t,
                     uint32_t, uint16_t, uint64_t) override;
    void OnCloseVideo(int32_t AUserID, int16_t AFrameIndex) override;
    void OnPrivateMicCut(int32_t AUserID, const char* ANickName) override;
    void OnDisconnect(const char* AText, int32_t AKind) override;
    void OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t) override;
    void OnColorWordMessage(const char*, const char*, const char* AText, int32_t AFromID, int32_t, int16_t, int16_t,
                            int16_t, int16_t, int32_t, int32_t) override;
    void OnUserChatBanned(int32_t AUserID, int32_t, uint8_t ABanned) override;
    void OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char*, const char*, int32_t AGiftID, int32_t,
                      int32_t ACount, const char*, int32_t ACost, int32_t AGain) override;
    void OnPersonMicChanged(int32_t AUserID, const char*, int16_t, int16_t, int16_t AOperation) override;
    void OnUserSealChanged(int32_t AUserID, int32_t ASealKey) override;
    void OnShake() override;
    void OnHideStealthRoles() override;

    // Pumps the UI thread's calls until a line containing `part` was
    // recorded after line `from`, or the time runs out.
    bool WaitFor(const std::string& part, int timeoutMs = 5000, size_t from = 0);
    bool Has(const std::string& part, size_t from = 0) const;
    size_t Count() const { return lines.size(); }

    std::vector<std::string> lines;
    bool forbidden = false;
    std::function<void(const char*, int32_t)> onDisconnect;
    std::function<void(int32_t)> onUserEnter;

private:
    void Add(std::string line);
};

// Runs the UI thread's posted calls for the given time.
void Pump(int ms);
// Pumps until done() or the time runs out.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// The demo service with the data above; room connections go to its one
// room port.
struct Service {
    explicit Service(const std::string& folder, uint16_t roomPort = 0);
    ~Service();
    server::DemoServer srv;
    uint16_t roomPort = 0;
    bool ok = false;
};

constexpr uint32_t kLoopback = 0x0100007F; // 127.0.0.1 in network order

// Creates an engine with the sink and enters room 1001 as the user.
sdk::IClientEngine* EnterAs(const Library& lib, RecordingSink& sink, int32_t user, const std::string& password,
                            int32_t room = 1001);

} // namespace enginetest
