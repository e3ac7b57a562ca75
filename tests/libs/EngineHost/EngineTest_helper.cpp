/*
 * Sets up what the engine tests run against: a temporary data folder, a demo server reading it,
 * the engine library loaded at run time, and a sink that turns each engine event into a line of
 * text. A test usually starts a Service on a DataFolder, enters a room through EnterAs, and then
 * waits for lines in its RecordingSink. Events are expected on the UI thread, which the Library
 * constructor claims for its caller, so tests must wait with Pump, PumpUntil or WaitFor for them
 * to arrive. The folder has to outlive the service, and the library has to outlive the engines it
 * made.
 */
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "libs/sdk/HostApplication.h"
#include "platform/win/DynLib.h"
#include "platform/win/Encoding.h"
#include "platform/win/Synchronize.h"
#include "server/ServerData.h"

namespace enginetest {
namespace {

// The section names are the user ids that tests log in with. 10003 and 20001 are also named in
// kRooms, so a changed id must be changed there too.
const char8_t* kAccounts = u8R"(
[10001]
Name=alice
Password=pw1
NickName=Alice
Role=1
Level=1010
Gold=100
Points=5

[10002]
Name=Bob
Password=pw2
NickName=Bob
Role=1
Level=100
Gold=50
Points=0

[10003]
Name=boss
Password=pw3
NickName=Boss
Role=1
Level=100
Gold=0

[20001]
Name=bot
Password=nologin
Bot=1
NickName=Bot
Role=1
Level=100
Gold=1000
)";

// Room 1001 lies in area 1, has user 10003 as its master and is visited by bot 20001; both users
// come from kAccounts.
const char8_t* kRooms = u8R"(
[Service]
Name=Test
Version=1.2.3.4

[Area1]
Name=Hall
ImgID=2

[Room1001]
Name=Open
Area=1
Master=10003

[Bot1]
UserID=20001
Room=1001
Script=say hello from bot
)";

} // namespace

DataFolder::DataFolder()
{
    char tmpl[] = "/tmp/quenlo-engine-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    path_ = std::string(dir ? dir : "/tmp") + "/";
    // Each of these streams is a temporary that closes at the end of its statement, so the file is
    // complete before a server is started on the folder.
    std::ofstream(path_ + "accounts.ini") << win::Utf8Bytes(kAccounts);
    std::ofstream(path_ + "rooms.ini") << win::Utf8Bytes(kRooms);
    // Opening a file for writing does not create its folder, so this has to come before gift.xml.
    std::filesystem::create_directory(path_ + "GiftItem");
    std::ofstream(path_ + "GiftItem/gift.xml")
        << R"(<gifts><category id="1"><gift id="101" name="Rose" type="1" value="10"/></category></gifts>)";
}

DataFolder::~DataFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string Md5Hex(const std::string& text) { return server::Md5Hex(text); }

Library::Library()
{
    // Comes first because the sink and the recording host check for this thread; a Library must
    // therefore be made on the thread that will pump.
    win::SetUiThread();
    SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
    // The folder of the built library comes from the environment, or is the current one when the
    // variable is not set.
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    module = win::LoadLibrary(std::string(bin ? bin : ".") + "/libEngineHost.so");
    // The entry points are looked up by name, and the methods below test each pointer before using
    // it, so a missing one gives a null engine or service instead of a crash.
    createEngine = reinterpret_cast<sdk::TCreateClientEngine>(win::GetProcAddress(
        static_cast<win::HMODULE>(module), "CreateClientEngine"));
    createService = reinterpret_cast<sdk::TCreateDownLoadService>(win::GetProcAddress(
        static_cast<win::HMODULE>(module), "CreateDownLoadService"));
    setRoomPort = reinterpret_cast<void (*)(uint16_t)>(win::GetProcAddress(
        static_cast<win::HMODULE>(module), "EngineHostSetRoomPort"));
}

Library::~Library()
{
    // The function lives inside the module, so the port must be put back to 0 before the module is
    // freed.
    if (setRoomPort)
        setRoomPort(0);
    win::FreeLibrary(static_cast<win::HMODULE>(module));
}

sdk::IClientEngine* Library::NewEngine() const
{
    // The result comes back through the pointer, which starts as null, so a factory that writes
    // nothing is seen by the caller as a null engine.
    sdk::IClientEngine* e = nullptr;
    if (createEngine)
        createEngine(&e);
    return e;
}

// The caller owns the service and must release it while this Library still exists.
sdk::IDownLoadService* Library::NewDownLoadService() const
{
    sdk::IDownLoadService* s = nullptr;
    if (createService)
        createService(&s);
    return s;
}

void Library::SetRoomPort(uint16_t port) const
{
    if (setRoomPort)
        setRoomPort(port);
}

// ---------------------------------------------------------------- sink

void RecordingSink::Add(std::string line)
{
    EXPECT_TRUE(win::IsUiThread()) << line;
    // A test sets forbidden once it has closed the engine; from then on any event is a failure,
    // though it is still recorded.
    EXPECT_FALSE(forbidden) << "sink called after CloseEngine: " << line;
    // Moved last, because both messages above still print the line.
    lines.push_back(std::move(line));
}

// std::to_string widens the one-byte flags to int, so a flag of 1 is written as the digit 1 and
// not as a raw character.
#define S std::to_string
void RecordingSink::OnChatMessage(const char* AHtml, uint8_t APublic, int32_t AMsgType)
{
    Add("Chat " + S(APublic) + " " + S(AMsgType) + " " + AHtml);
}
// The lines are what tests search for, so their word order is a contract. Room 1001 named Open
// with 100 gold, 5 points and role 1 becomes "Enter 1001 Open 100 5 1"; unnamed parameters are
// left out.
void RecordingSink::OnEnterRoom(const char* ARoomName, int32_t, int32_t ARoomNo, int32_t AGold, int32_t APoints,
                                int16_t AMyRole, int32_t)
{
    Add("Enter " + S(ARoomNo) + " " + ARoomName + " " + S(AGold) + " " + S(APoints) + " " + S(AMyRole));
}
void RecordingSink::OnMoneyChanged(int32_t AGold, int32_t APoints) { Add("Money " + S(AGold) + " " + S(APoints)); }
void RecordingSink::OnEnterRoomFailed(const char* AReason) { Add(std::string("EnterFailed ") + AReason); }
void RecordingSink::OnRollingTip(const char* AHtml) { Add(std::string("Tip ") + AHtml); }
void RecordingSink::OnRoomNote(const char* AHtml) { Add(std::string("Note ") + AHtml); }
void RecordingSink::OnHornMessage(const char* AHtml) { Add(std::string("Horn ") + AHtml); }
void RecordingSink::OnUserEnter(int32_t AUserID, const char* ANickName, int16_t, int16_t ARole, int16_t, int16_t,
                                int16_t, uint8_t, uint8_t, uint8_t, int32_t)
{
    // Recorded before the callback runs, so a handler that acts on the engine from inside the
    // event already finds this line, and whatever it causes comes after it.
    Add("UserEnter " + S(AUserID) + " " + ANickName + " " + S(ARole));
    if (onUserEnter)
        onUserEnter(AUserID);
}
void RecordingSink::OnUserLeave(int32_t AUserID) { Add("UserLeave " + S(AUserID)); }
void RecordingSink::OnUserMicState(int32_t AUserID, int32_t, int32_t, int32_t, int16_t AMicState)
{
    Add("Mic " + S(AUserID) + " " + S(AMicState));
}
void RecordingSink::OnUserRoleChanged(int32_t AUserID, int16_t ARole) { Add("Role " + S(AUserID) + " " + S(ARole)); }
void RecordingSink::OnUserRenamed(int32_t AUserID, const char* ANickName, int16_t AFaceIndex)
{
    Add("Renamed " + S(AUserID) + " " + ANickName + " " + S(AFaceIndex));
}
void RecordingSink::OnUserDetail(int32_t AUserID, int32_t AGiftScore, int32_t AGold, uint32_t AIP)
{
    Add("Detail " + S(AUserID) + " " + S(AGiftScore) + " " + S(AGold) + " " + S(AIP));
}
void RecordingSink::OnRoomNameChanged(int32_t ARoomNo, const char* ARoomName)
{
    Add("RoomName " + S(ARoomNo) + " " + ARoomName);
}
void RecordingSink::OnOpenVideo(uint8_t AIsSelf, int32_t AUserID, const char*, int16_t AMicKind, int16_t AFrameIndex,
                                uint32_t, uint32_t, uint16_t, uint64_t)
{
    Add("OpenVideo " + S(AIsSelf) + " " + S(AUserID) + " " + S(AMicKind) + " " + S(AFrameIndex));
}
void RecordingSink::OnCloseVideo(int32_t AUserID, int16_t AFrameIndex)
{
    Add("CloseVideo " + S(AUserID) + " " + S(AFrameIndex));
}
void RecordingSink::OnPrivateMicCut(int32_t AUserID, const char* ANickName)
{
    Add("MicCut " + S(AUserID) + " " + ANickName);
}
void RecordingSink::OnDisconnect(const char* AText, int32_t AKind)
{
    // The kind stands before the text because the text may hold spaces; a test can then match the
    // kind alone.
    Add("Disconnect " + S(AKind) + " " + AText);
    if (onDisconnect)
        onDisconnect(AText, AKind);
}
void RecordingSink::OnAutoReply(int32_t AFromUserID, const char* AFromNickName, int32_t)
{
    Add("AutoReply " + S(AFromUserID) + " " + AFromNickName);
}
void RecordingSink::OnColorWordMessage(const char*, const char*, const char* AText, int32_t AFromID, int32_t, int16_t,
                                       int16_t, int16_t, int16_t, int32_t, int32_t)
{
    Add("ColorWord " + S(AFromID) + " " + AText);
}
void RecordingSink::OnUserChatBanned(int32_t AUserID, int32_t, uint8_t ABanned)
{
    Add("ChatBanned " + S(AUserID) + " " + S(ABanned));
}
void RecordingSink::OnGiftRecord(int32_t AFromUserID, int32_t AToUserID, const char*, const char*, int32_t AGiftID,
                                 int32_t, int32_t ACount, const char*, int32_t ACost, int32_t AGain)
{
    Add("Gift " + S(AFromUserID) + " " + S(AToUserID) + " " + S(AGiftID) + " " + S(ACount) + " " + S(ACost) + " " +
        S(AGain));
}
void RecordingSink::OnPersonMicChanged(int32_t AUserID, const char*, int16_t, int16_t, int16_t AOperation)
{
    Add("PersonMic " + S(AUserID) + " " + S(AOperation));
}
void RecordingSink::OnUserSealChanged(int32_t AUserID, int32_t ASealKey) { Add("Seal " + S(AUserID) + " " + S(ASealKey)); }
void RecordingSink::OnShake() { Add("Shake"); }
void RecordingSink::OnHideStealthRoles() { Add("HideStealth"); }
#undef S

// Finds part anywhere in a line, so "Enter 1001" also matches "UserEnter 10010"; give enough of
// the line to be unique. Passing an earlier lines.size() as from skips older events, and a from
// past the end finds nothing.
bool RecordingSink::Has(const std::string& part, size_t from) const
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(part) != std::string::npos)
            return true;
    return false;
}

// A matching line that is already there counts, so a repeated event needs from to tell the new one
// from the old.
bool RecordingSink::WaitFor(const std::string& part, int timeoutMs, size_t from)
{
    return PumpUntil([&] { return Has(part, from); }, timeoutMs);
}

void Pump(int ms)
{
    // The condition never holds, so this runs for the full time; it suits checks that nothing more
    // arrives.
    win::WaitWhileSynchronizing([] { return false; }, std::chrono::milliseconds(ms));
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    return win::WaitWhileSynchronizing(done, std::chrono::milliseconds(timeoutMs));
}

// ---------------------------------------------------------------- service

Service::Service(const std::string& folder, uint16_t port)
{
    server::DemoServerOptions o;
    o.DataFolder = folder;
    // Both folders are the same because DataFolder writes the gift catalogue beneath its own path.
    o.CatalogueFolder = folder;
    // Zero, so that tests can send chat lines one right after another.
    o.MinChatIntervalMs = 0;
    o.RoomPorts = {port};
    std::string err;
    ok = srv.Start(o, &err);
    EXPECT_TRUE(ok) << err;
    // Read back from the server and not copied from the argument, and only after a good start,
    // since at(0) throws on an empty list.
    if (ok)
        roomPort = srv.RoomPorts().at(0);
}

Service::~Service() { srv.Stop(); }

// Starts entering a room and returns without waiting for the outcome, which arrives at the sink.
// The caller owns the engine; null means that the library gave none.
sdk::IClientEngine* EnterAs(const Library& lib, RecordingSink& sink, int32_t user, const std::string& password,
                            int32_t room)
{
    sdk::IClientEngine* e = lib.NewEngine();
    if (!e)
        return nullptr;
    // The sink is set before EnterRoom so that no event of the entry is missed, and the server
    // list is emptied so that only the loopback is tried.
    e->SetViewSink(&sink);
    e->ClearServers();
    e->AddServer(kLoopback);
    // The password is passed as its MD5 in hex, not as typed. The port is the room number plus
    // 30000, so 1001 gives 31001; a room above 35535 would wrap round in 16 bits.
    e->EnterRoom(room, user, "", Md5Hex(password).c_str(), static_cast<uint16_t>(room + 30000), 0);
    return e;
}

} // namespace enginetest
