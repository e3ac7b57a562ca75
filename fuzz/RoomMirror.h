#pragma once
// What the room targets check of a session after each event: a view that
// keeps its own account of the frames it was told to open and close, which
// must always match the session's (as the room window's frames would), and
// nobody's gold below zero.

#include "Client/ClientUI/core/ColorWordManager.h"
#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/room/RoomSession.h"
#include "tests/support/RoomSessionKit.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace fuzzroom {

// A coloured-word catalogue of three words, so peers' coloured words are
// looked up and shown as the program does (without one they are dropped).
inline void InstallColorWords()
{
    static TColorWordRec words[3];
    if (gColorWordManager) return;
    gColorWordManager = std::make_unique<TColorWordManager>();
    for (int i = 0; i < 3; ++i) {
        const std::string html = "<img src=\"cw" + std::to_string(i + 1) + ".gif\">&nbsp;<b>word</b>";
        std::memcpy(words[i].Html.data(), html.c_str(), html.size() + 1);
        gColorWordManager->WordList.AddObject(std::to_string(i + 1), &words[i]);
    }
    gColorWordManager->Loaded = true;
}

// The frames a window would hold, from the events alone.
class MirrorView : public testx::NullSessionView {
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

inline void Check(const TRoomSession& s, const MirrorView& v)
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

// The user types a line between the server's events, as a user would.
inline void TypeALine(TRoomSession& s)
{
    TChatLine line;
    line.Html = "hi";
    line.Length = 2;
    s.TrySend(line);
}

} // namespace fuzzroom
