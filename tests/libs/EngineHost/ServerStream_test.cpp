// Every event a server sends reaches its own slot of the view sink with each
// field in its place (the slots' reserved arguments 0); the records, empty
// messages and operations reach none.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "libs/EngineHost/ServerStream.h"
#include "libs/sdk/NullViewSink.h"

using namespace sdk::engine;

namespace {

// Writes each call down as a short slot name and every argument.
class ArgumentSink : public sdk::TNullViewSink {
public:
    // One entry per slot call, in call order, so an extra call shows up as well as a missing one.
    std::vector<std::string> lines;

    void OnChatMessage(const char* a, uint8_t b, int32_t c) override { Add("Chat", a, b, c); }
    // The second and the last argument are the reserved ones: room 1001 with 7, 8 and 9 is written
    // as "Enter R 0 1001 7 8 9 0".
    void OnEnterRoom(const char* a, int32_t b, int32_t c, int32_t d, int32_t e, int16_t f, int32_t g) override
    {
        Add("Enter", a, b, c, d, e, f, g);
    }
    void OnMoneyChanged(int32_t a, int32_t b) override { Add("Money", a, b); }
    void OnEnterRoomFailed(const char* a) override { Add("EnterFailed", a); }
    void OnRollingTip(const char* a) override { Add("Tip", a); }
    void OnRoomNote(const char* a) override { Add("Note", a); }
    void OnHornMessage(const char* a) override { Add("Horn", a); }
    void OnUserEnter(int32_t a, const char* b, int16_t c, int16_t d, int16_t e, int16_t f, int16_t g, uint8_t h,
                     uint8_t i, uint8_t j, int32_t k) override
    {
        Add("UserEnter", a, b, c, d, e, f, g, h, i, j, k);
    }
    void OnUserLeave(int32_t a) override { Add("UserLeave", a); }
    // Three reserved arguments stand between the user and the state, so user 5 with state 3 gives
    // "Mic 5 0 0 0 3".
    void OnUserMicState(int32_t a, int32_t b, int32_t c, int32_t d, int16_t e) override { Add("Mic", a, b, c, d, e); }
    void OnUserRoleChanged(int32_t a, int16_t b) override { Add("Role", a, b); }
    void OnUserRenamed(int32_t a, const char* b, int16_t c) override { Add("Renamed", a, b, c); }
    void OnUserDetail(int32_t a, int32_t b, int32_t c, uint32_t d) override { Add("Detail", a, b, c, d); }
    void OnRoomNameChanged(int32_t a, const char* b) override { Add("RoomName", a, b); }
    // The fifth argument is a signed 16-bit value, so a flag in its top bit is written as a
    // negative number: kFloatingFrameBit appears as -32768.
    void OnOpenVideo(uint8_t a, int32_t b, const char* c, int16_t d, int16_t e, uint32_t f, uint32_t g, uint16_t h,
                     uint64_t i) override
    {
        Add("OpenVideo", a, b, c, d, e, f, g, h, i);
    }
    void OnCloseVideo(int32_t a, int16_t b) override { Add("CloseVideo", a, b); }
    void OnPrivateMicCut(int32_t a, const char* b) override { Add("MicCut", a, b); }
    void OnDisconnect(const char* a, int32_t b) override { Add("Disconnect", a, b); }
    // The last argument is reserved and expected to be 0, hence "AutoReply 5 Eva 0".
    void OnAutoReply(int32_t a, const char* b, int32_t c) override { Add("AutoReply", a, b, c); }
    void OnColorWordMessage(const char* a, const char* b, const char* c, int32_t d, int32_t e, int16_t f, int16_t g,
                            int16_t h, int16_t i, int32_t j, int32_t k) override
    {
        Add("ColorWord", a, b, c, d, e, f, g, h, i, j, k);
    }
    // The reserved argument is the middle one: user 5 with flag 1 is written as "ChatBanned 5 0
    // 1".
    void OnUserChatBanned(int32_t a, int32_t b, uint8_t c) override { Add("ChatBanned", a, b, c); }
    void OnGiftRecord(int32_t a, int32_t b, const char* c, const char* d, int32_t e, int32_t f, int32_t g,
                      const char* h, int32_t i, int32_t j) override
    {
        Add("Gift", a, b, c, d, e, f, g, h, i, j);
    }
    void OnPersonMicChanged(int32_t a, const char* b, int16_t c, int16_t d, int16_t e) override
    {
        Add("PersonMic", a, b, c, d, e);
    }
    void OnUserSealChanged(int32_t a, int32_t b) override { Add("Seal", a, b); }
    void OnShake() override { Add("Shake"); }
    void OnHideStealthRoles() override { Add("HideStealth"); }

private:
    // The fold over the comma operator runs left to right, so the arguments are written in the
    // order of the slot's parameters. With no arguments it expands to nothing, and the line is the
    // bare slot name, as for "Shake".
    template <class... A>
    void Add(const char* slot, const A&... args)
    {
        std::ostringstream o;
        o << slot;
        (Put(o, args), ...);
        lines.push_back(o.str());
    }
    // The space goes before the value, so a line has no trailing blank that the expected text
    // would need to repeat. An empty string would still leave its space behind.
    template <class T>
    static void Put(std::ostream& o, const T& v)
    {
        if constexpr (std::is_integral_v<T>)
            o << ' ' << +v; // a uint8_t as a number, not a character
        else
            o << ' ' << v;
    }
};

// Adds the message type M to out under its variant index if its direction is to the client; other
// types leave out unchanged.
template <class M>
void NoteEvent(std::map<size_t, std::string_view>& out, size_t index)
{
    // This check has to be made at compile time: for std::monostate the body is discarded, so
    // MsgInfo is not instantiated for a type that is no message. The direction test inside can be
    // an ordinary if.
    if constexpr (!std::is_same_v<M, std::monostate>)
        if (MsgInfo<M>::direction == Dir::ToClient)
            out[index] = MsgInfo<M>::label;
}

// The name of every message a server may send, by its variant index.
std::map<size_t, std::string_view> Events()
{
    std::map<size_t, std::string_view> out;
    // The lambda is called at once with an index sequence as long as the variant, from which I...
    // is deduced. The fold then calls NoteEvent for each alternative with its own index, so a type
    // added to Message is picked up without a change here.
    [&out]<size_t... I>(std::index_sequence<I...>) {
        (NoteEvent<std::variant_alternative_t<I, Message>>(out, I), ...);
    }(std::make_index_sequence<std::variant_size_v<Message>>{});
    return out;
}

} // namespace

TEST(CallSink, EveryEventReachesItsSlotWithAllItsFields)
{
    // Pairs a message with the exact line its slot call must leave. The literals rely on the order
    // of the fields in the message structs, so reordering a struct's fields means reordering its
    // row.
    struct Case {
        Message msg;
        const char* line; // nullptr: no slot is called
    };
    // Each field a value of its own, so a swapped or dropped argument shows.
    const Case cases[] = {
        {OnChatMessage{"hi", 1, 2}, "Chat hi 1 2"},
        {OnEnterRoom{"R", 1001, 7, 8, 9}, "Enter R 0 1001 7 8 9 0"},
        {OnMoneyChanged{11, 12}, "Money 11 12"},
        {OnEnterRoomFailed{"no"}, "EnterFailed no"},
        {OnRollingTip{"tip"}, "Tip tip"},
        {OnRoomNote{"note"}, "Note note"},
        {OnHornMessage{"horn"}, "Horn horn"},
        {OnUserEnter{5, "Eve", 1, 2, 3, 4, 6, 7, 8, 9, 10}, "UserEnter 5 Eve 1 2 3 4 6 7 8 9 10"},
        {OnUserLeave{5}, "UserLeave 5"},
        {OnUserMicState{5, 3}, "Mic 5 0 0 0 3"},
        {OnUserRoleChanged{5, 29}, "Role 5 29"},
        {OnUserRenamed{5, "Eva", 4}, "Renamed 5 Eva 4"},
        {OnUserDetail{5, 13, 14, 15}, "Detail 5 13 14 15"},
        {OnRoomNameChanged{1001, "New"}, "RoomName 1001 New"},
        {OnOpenVideo{1, 5, "Eva", 2, sdk::kFloatingFrameBit, 16, 17, 18, 19},
         "OpenVideo 1 5 Eva 2 -32768 16 17 18 19"},
        {OnCloseVideo{5, 2}, "CloseVideo 5 2"},
        {OnPrivateMicCut{5, "Eva"}, "MicCut 5 Eva"},
        {OnDisconnect{"bye", 1}, "Disconnect bye 1"},
        {OnAutoReply{5, "Eva"}, "AutoReply 5 Eva 0"},
        {OnColorWordMessage{"a", "b", "t", 5, 6, 1, 2, 3, 4, 7, 8}, "ColorWord a b t 5 6 1 2 3 4 7 8"},
        {OnUserChatBanned{5, 1}, "ChatBanned 5 0 1"},
        {OnGiftRecord{5, 6, "a", "b", 101, 1, 2, "Rose", 20, 10}, "Gift 5 6 a b 101 1 2 Rose 20 10"},
        {OnPersonMicChanged{5, "Eva", 1, 2, 3}, "PersonMic 5 Eva 1 2 3"},
        {OnUserSealChanged{5, 17}, "Seal 5 17"},
        {OnShake{}, "Shake"},
        {OnHideStealthRoles{}, "HideStealth"},
        {MyInfo{}, nullptr},
        {RoomInfo{}, nullptr},
        {std::monostate{}, nullptr},
        {SendChat{5, "Eva", 0, 0, "hi"}, nullptr},
    };
    // Holds the variant indexes that have a row above, to be compared with Events() after the
    // loop.
    std::set<size_t> covered;
    for (const Case& c : cases) {
        // A fresh sink for each case keeps the calls of one message out of the next comparison.
        ArgumentSink sink;
        enginehost::CallSink(sink, c.msg);
        // A null line becomes an empty list, so a message that should reach no slot fails the
        // comparison if it makes even one call.
        const std::vector<std::string> expected =
            c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{};
        EXPECT_EQ(sink.lines, expected) << "variant index " << c.msg.index();
        // Messages expected to reach no slot count as covered too, so an event without a slot
        // satisfies the check below with a nullptr row.
        covered.insert(c.msg.index());
    }
    // An event added to the protocol needs its row here as well.
    for (const auto& [index, name] : Events())
        EXPECT_TRUE(covered.count(index)) << "no case for " << name;
}
