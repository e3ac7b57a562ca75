// The room's session applying what a room server says, without a window: the
// input's first byte picks the own user's role, level and whether the user
// types and takes the mic between events (the room window's inputs read the
// same way), the rest is the server's stream cut into events by the engine's
// reader. The view keeps its own account of the frames it was
// told to open and close; it must always match the session's, as the room
// window's frames would, and nobody's gold goes below zero. Fast enough to
// run far more inputs than the whole window can.

#include "fuzz/RoomMirror.h"
#include "libs/EngineHost/ServerStream.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int16_t kRoles[] = {0, 1, 2, 29, 30, 49, 235, 255};
    fuzzroom::InstallColorWords();
    testx::ScriptedEngine engine;
    engine.me.Role = kRoles[data[0] % 8];
    engine.me.Level = static_cast<int16_t>(data[0] & 0x80 ? 1010 : 100);
    const bool types = data[0] & 0x40;
    testx::ScriptedEngineSource source(&engine);
    testx::PlainMemberList members;
    fuzzroom::MirrorView view;
    TRoomSession session(source, members, view);
    if (!session.Start())
        return 0;
    session.Connect();

    std::vector<sdk::engine::Message> events;
    enginehost::ServerStream stream;
    // A stream that broke the protocol is closed; what came before it stands.
    (void)stream.Feed(reinterpret_cast<const char*>(data + 1), size - 1, events);
    for (const auto& e : events) {
        enginehost::CallSink(session, e);
        fuzzroom::Check(session, view);
        if (types) {
            fuzzroom::TypeALine(session);
            session.RequestMic(static_cast<int16_t>(engine.calls.size() % 3));
            fuzzroom::Check(session, view);
        }
    }
    session.Close();
    fuzzroom::Check(session, view);
    return 0;
}
