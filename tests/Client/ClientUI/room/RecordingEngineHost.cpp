// A stand-in of the engine library for the room window's tests: it writes
// every engine call, with its arguments, one line each, to the file named by
// QUENLO_ROOM_ENGINE_LOG, and gives the own user's record from
// QUENLO_ROOM_ENGINE_ROLE, _LEVEL (100 when unset), _NICK and _BANNED (set:
// banned from chat). With
// QUENLO_ROOM_ENGINE_NIL set its factory gives no engine. It raises no event:
// the tests play the engine's side by calling the window's sink.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libs/sdk/ClientEngine.h"

namespace {

// The file is opened for appending and closed again for each line, so a line can be read as soon
// as the call returns, while the engine is still alive. With no path set, or a file that cannot be
// opened, the line is dropped silently and the engine carries on.
void Note(const std::string& what)
{
    const char* path = std::getenv("QUENLO_ROOM_ENGINE_LOG");
    if (!path)
        return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs((what + "\n").c_str(), f);
        std::fclose(f);
    }
}

// A null pointer must not reach the std::string constructor, so it is written as a word that stays
// distinct from an empty string.
std::string S(const char* s) { return s ? s : "(nil)"; }
// The wide parameter lets the byte-sized arguments print as numbers instead of characters and
// keeps a 32-bit address positive.
std::string N(long long v) { return std::to_string(v); }

// The calls do no work beyond their log line, apart from the reference count, the user number
// taken in EnterRoom and the records handed out by the getters.
class RecordingEngine final : public sdk::IClientEngine {
public:
    // The environment is read once, here, so a test has to set the user's record before the
    // factory is called. Role is 1 when unset, and text that is not a number becomes 0.
    RecordingEngine()
    {
        const char* role = std::getenv("QUENLO_ROOM_ENGINE_ROLE");
        const char* nick = std::getenv("QUENLO_ROOM_ENGINE_NICK");
        my_.UserID = 10001;
        my_.Role = static_cast<int16_t>(role ? std::atoi(role) : 1);
        const char* level = std::getenv("QUENLO_ROOM_ENGINE_LEVEL");
        my_.Level = static_cast<int16_t>(level ? std::atoi(level) : 100);
        // Only the presence of the variable counts; a value of "0" bans as well.
        my_.ChatBanned = std::getenv("QUENLO_ROOM_ENGINE_BANNED") ? 1 : 0;
        // Plain ASCII nicknames only: no CP936 cutting needed here.
        const std::string n = nick ? nick : "me";
        // copy stops at the size of the field and returns how many characters it wrote, which
        // becomes the length: "me" gives 2. It adds no terminating zero, so the length is what
        // bounds the name.
        my_.NickName.Length = static_cast<uint8_t>(n.copy(my_.NickName.Text, sizeof my_.NickName.Text));
        room_.MasterID = 10003;
        Note("Create");
    }
    sdk::HRESULT QueryInterface(const sdk::GUID&, void** obj) override { *obj = nullptr; return sdk::E_NOINTERFACE; }
    int32_t AddRef() override { return ++refs_; }
    // The count is kept in a local because refs_ no longer exists after the delete. From the
    // initial 1, an AddRef gives 2, and two Releases give 1 and then 0, which frees the engine.
    int32_t Release() override
    {
        const int32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    // Logs only whether a sink was given and does not keep the pointer, so the engine has no way
    // to call back into the window.
    void SetViewSink(sdk::IClientViewSink* s) override { Note(std::string("SetViewSink ") + (s ? "window" : "nil")); }
    void AddServer(uint32_t ip) override { Note("AddServer " + N(ip)); }
    void ClearServers() override { Note("ClearServers"); }
    void EnterRoom(int32_t room, int32_t user, const char* pw, const char* md5, uint16_t port, uint8_t hidden) override
    {
        // From now on GetMyInfo shows the user who entered in place of the 10001 set by the
        // constructor.
        my_.UserID = user;
        Note("EnterRoom " + N(room) + " " + N(user) + " " + S(pw) + " " + S(md5) + " " + N(port) + " " + N(hidden));
    }
    void LeaveRoom() override { Note("LeaveRoom"); }
    void TakeMic(int16_t k) override { Note("TakeMic " + N(k)); }
    void InviteToMic(int32_t k, int32_t u) override { Note("InviteToMic " + N(k) + " " + N(u)); }
    void DropMic() override { Note("DropMic"); }
    void CancelMic(int32_t u) override { Note("CancelMic " + N(u)); }
    void Unused10() override {}
    void SendChat(int32_t to, const char* nick, uint8_t st, uint8_t ar, const char* html) override
    {
        Note("SendChat " + N(to) + " " + S(nick) + " " + N(st) + " " + N(ar) + " " + S(html));
    }
    int32_t SendGift(int32_t to, int32_t g, int32_t c, const char* m) override
    {
        Note("SendGift " + N(to) + " " + N(g) + " " + N(c) + " " + S(m));
        return 0;
    }
    void GiveCheque(int32_t, int32_t, int32_t, const char*) override { Note("GiveCheque"); }
    // Hands out the engine's own record, not a copy. The pointer sees later changes, such as the
    // one in EnterRoom, and is valid only until the last Release.
    sdk::PMyUserRec GetMyInfo() override { return &my_; }
    int32_t ModifyMyInfo(const char*, const char*, const char*, int32_t) override { Note("ModifyMyInfo"); return 0; }
    int32_t ExchangePoints(int32_t) override { Note("ExchangePoints"); return 0; }
    void RollDice(int32_t n) override { Note("RollDice " + N(n)); }
    void AddFavorite() override { Note("AddFavorite"); }
    void QueryUserInfo(int32_t u) override { Note("QueryUserInfo " + N(u)); }
    void PutSeal(int32_t, int32_t, const char*) override { Note("PutSeal"); }
    void ClearSeal(int32_t u, const char* n) override { Note("ClearSeal " + N(u) + " " + S(n)); }
    void QueryUserIP(int32_t u) override { Note("QueryUserIP " + N(u)); }
    int32_t AddTempManager(int32_t u) override { Note("AddTempManager " + N(u)); return 0; }
    int32_t RemoveTempManager(int32_t u) override { Note("RemoveTempManager " + N(u)); return 0; }
    void AddRoomManager(int32_t u) override { Note("AddRoomManager " + N(u)); }
    int32_t KickUser(uint8_t k, int32_t u) override { Note("KickUser " + N(k) + " " + N(u)); return 0; }
    int32_t SendRoomNotice(const char*) override { Note("SendRoomNotice"); return 0; }
    int32_t SendSystemNotice(const char*) override { Note("SendSystemNotice"); return 0; }
    int32_t SendHorn(const char*) override { Note("SendHorn"); return 0; }
    sdk::PRoomInfoRec GetRoomInfo() override { return &room_; }
    sdk::PRoomNoticesRec GetRoomNotices() override { return &notices_; }
    // The records passed in are not stored, so GetRoomInfo and GetRoomNotices give the same
    // contents after a save as before it.
    int32_t SaveRoomInfo(sdk::PRoomInfoRec, sdk::PRoomNoticesRec) override { Note("SaveRoomInfo"); return 0; }
    void RequestPrivateVideo(int32_t u) override { Note("RequestPrivateVideo " + N(u)); }
    void ClosePrivateVideo(int32_t) override { Note("ClosePrivateVideo"); }
    int32_t CutPersonMic(int32_t) override { Note("CutPersonMic"); return 0; }
    void ReplyMicRequest(int32_t u, int32_t a) override { Note("ReplyMicRequest " + N(u) + " " + N(a)); }
    void BanChat(int32_t u, int32_t k, int32_t d, uint8_t b) override { Note("BanChat " + N(u) + " " + N(k) + " " + N(d) + " " + N(b)); }
    void CloseEngine() override { Note("CloseEngine"); }

private:
    // Starts at 1, the reference that the factory's caller receives and has to give back with
    // Release.
    int32_t refs_ = 1;
    sdk::TMyUserRec my_{};
    sdk::TRoomInfoRec room_{};
    sdk::TRoomNoticesRec notices_{};
};

} // namespace

// C linkage and default visibility keep the plain name in the library's export table, where a
// loader can look it up.
extern "C" __attribute__((visibility("default"))) void CreateClientEngine(sdk::IClientEngine** AEngine)
{
    *AEngine = std::getenv("QUENLO_ROOM_ENGINE_NIL") ? nullptr : new RecordingEngine;
}
