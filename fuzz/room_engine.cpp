// The client's room engine and the room's session on top of it, as the
// program runs them: the engine dials a room server on the loopback, which
// answers with the input's bytes (the first byte picks the own user's role
// and level and whether the user types between deliveries), cut into
// pieces as the network may cut them. What the engine keeps of the
// server's records (EngineCore::Apply) and what the room makes of them are
// checked after every delivery: the own record stays the own user's, its
// texts within their fields, the frames the view was told of match the
// session's, and nobody's gold goes below zero.

#include "fuzz/Loopback.h"
#include "fuzz/RoomMirror.h"
#include "libs/EngineHost/Host.h"
#include "libs/EngineHost/RoomEngine.h"
#include "libs/sdk/EngineProtocol.h"
#include "libs/sdk/HostApplication.h"
#include "platform/win/Synchronize.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kOwnID = 10001;
constexpr const char* kEndTip = "quenlo-fuzz-end-of-stream";

class EngineSource final : public IRoomEngineSource {
public:
    ~EngineSource() override { Close(); }
    sdk::IClientEngine* Make() override
    {
        Close();
        engine = new enginehost::TRoomEngine();
        return engine;
    }
    void Close() override
    {
        if (!engine) return;
        engine->CloseEngine();
        engine->Release();
        engine = nullptr;
    }
    enginehost::TRoomEngine* engine = nullptr;
};

// Knows when the stream's news is all in: the server's last tip, or the
// connection's end as the session hears it.
class EngineView final : public fuzzroom::MirrorView {
public:
    bool ended = false;
    void EntryRefused(const std::string&, bool) override { ended = true; }
    void Disconnected(const std::string&, bool) override { ended = true; }
    void TipChanged(const std::string& html) override
    {
        if (html == kEndTip) ended = true;
    }
};

template <size_t N>
void CheckText(const sdk::ShortString<N>& s)
{
    if (s.Length > N) std::abort();
}

void CheckRecords(enginehost::TRoomEngine& engine)
{
    // The own record is the own user's whatever the server says of others
    // (0 in an engine made again for a reconnection, until it enters).
    const sdk::TMyUserRec& me = *engine.GetMyInfo();
    if (me.UserID != kOwnID && me.UserID != 0) std::abort();
    CheckText(me.NickName);
    // The room's records as the room window and its settings read them: every
    // text within its field, the notices ended.
    const sdk::TRoomInfoRec& room = *engine.GetRoomInfo();
    CheckText(room.RoomName);
    CheckText(room.Password);
    CheckText(room.Note);
    for (const auto& text : engine.GetRoomNotices()->Texts)
        if (std::memchr(text, '\0', sizeof text) == nullptr) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static uint16_t port = 0;
    static const int listener = [] {
        const int fd = fuzzloop::ListenAsTheProgram(&port);
        enginehost::SetHost(sdk::HostApplication());
        enginehost::SetRoomPortOverride(port);
        return fd;
    }();

    static const int16_t kRoles[] = {0, 1, 2, 29, 30, 49, 235, 255};
    fuzzroom::InstallColorWords();
    const bool types = data[0] & 0x40;
    EngineSource source;
    testx::PlainMemberList members;
    EngineView view;
    TRoomSession session(source, members, view);
    TRoomLoginInfo login;
    login.RoomID = 1001;
    login.UserID = kOwnID;
    login.RoomPort = 31001;
    login.PasswordMD5 = "62cc2d8b4bf2d8728120d052163a77df";
    session.SetLogin(login);
    session.AddServer(htonl(INADDR_LOOPBACK));
    if (!session.Start()) std::abort();
    session.Connect();

    const int peer = fuzzloop::Accept(listener);
    // The own record first, with the role the input asks for, then the
    // input's stream in pieces, then a tip that marks its end.
    sdk::engine::MyInfo own;
    sdk::TMyUserRec rec{};
    rec.UserID = kOwnID;
    rec.Role = kRoles[data[0] % 8];
    rec.Level = static_cast<int16_t>(data[0] & 0x80 ? 1010 : 100);
    rec.NickName.Set("demo");
    std::memcpy(own.Record.data(), &rec, sizeof rec);
    std::string stream = sdk::engine::EncodeFrame(own);
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
    stream += sdk::engine::EncodeFrame(sdk::engine::OnRollingTip{kEndTip});
    fuzzloop::SendInPieces(peer, stream, 1 + (data[0] & 0x3F) * 7);

    // Deliveries until the end shows; a connection that says nothing more
    // for a while is over too.
    for (int idle = 0; !view.ended && idle < 200;) {
        if (!win::CheckSynchronize()) {
            ++idle;
            usleep(1000);
            continue;
        }
        idle = 0;
        if (source.engine) CheckRecords(*source.engine);
        fuzzroom::Check(session, view);
        if (types) {
            fuzzroom::TypeALine(session);
            fuzzroom::Check(session, view);
        }
    }
    close(peer);
    session.Close();
    fuzzroom::Check(session, view);
    while (win::CheckSynchronize()) {
    }
    return 0;
}
