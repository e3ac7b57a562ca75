// The room's session applying what a room server says, without a window: the
// input's first byte picks the own user's role, level and whether the user
// types and takes the mic between events (the room window's inputs read the
// same way), the rest is the server's stream cut into events by the engine's
// reader. The view keeps its own account of the frames it was
// told to open and close; it must always match the session's, as the room
// window's frames would, and nobody's gold goes below zero. Fast enough to
// run far more inputs than the whole window can.

#include "Client/ClientUI/room/RoomSession.h"
#include "libs/EngineHost/ServerStream.h"
#include "tests/support/RoomSessionKit.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The frames a window would hold, from the events alone.
class MirrorView final : public testx::NullSessionView {
public:
    std::array<bool, kRoomFixedFrames> fixed{}; // open
    std::set<int32_t> floating;

    void VideoOpened(int f, const TRoomVideo& v) override
    {
        if (f == kFloatingFrame) {
            // A second frame for one member would be a frame the window leaks.
            if (!floating.insert(v.UserID).second)
                std::abort();
        } else if (f >= 0 && f < kRoomFixedFrames) {
            fixed[f] = true; // a frame opened again plays the new stream
        } else {
            std::abort();
        }
    }
    void VideoClosed(int f, int32_t id) override
    {
        if (f == kFloatingFrame) {
            if (floating.erase(id) != 1)
                std::abort();
        } else if (f >= 0 && f < kRoomFixedFrames && fixed[f]) {
            fixed[f] = false;
        } else {
            std::abort(); // a frame closed that was never opened
        }
    }
    void MoneyChanged(int32_t gold, int32_t) override
    {
        if (gold < 0)
            std::abort();
    }
};

void Check(const TRoomSession& s, const MirrorView& v)
{
    for (int i = 0; i < kRoomFixedFrames; ++i) {
        const TRoomVideo& f = s.Frames()[i];
        if (f.Playing != v.fixed[i])
            std::abort();
    }
    std::set<int32_t> floating;
    for (const auto& [id, video] : s.FloatingFrames())
        floating.insert(id);
    if (floating != v.floating || floating.size() > static_cast<size_t>(kMaxFloatingFrames))
        std::abort();
    const int own = s.OwnVideoFrame();
    if (own < -1 || own > kFloatingFrame)
        std::abort();
    if (own >= 0 && own < kRoomFixedFrames && !s.Frames()[own].Playing)
        std::abort();
    if (s.Gold() < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int16_t kRoles[] = {0, 1, 2, 29, 30, 49, 235, 255};
    testx::ScriptedEngine engine;
    engine.me.Role = kRoles[data[0] % 8];
    engine.me.Level = static_cast<int16_t>(data[0] & 0x80 ? 1010 : 100);
    const bool types = data[0] & 0x40;
    testx::ScriptedEngineSource source(&engine);
    testx::PlainMemberList members;
    MirrorView view;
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
        Check(session, view);
        if (types) {
            TChatLine line;
            line.Html = "hi";
            line.Length = 2;
            session.TrySend(line);
            session.RequestMic(static_cast<int16_t>(engine.calls.size() % 3));
            Check(session, view);
        }
    }
    session.Close();
    Check(session, view);
    return 0;
}
