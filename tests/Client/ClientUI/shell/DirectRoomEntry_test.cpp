/*
 * Checks the two steps that lead into a room directly: reading host and room text from an
 * INI-style file, and turning that text into an address, port and room number. Both tests walk a
 * table, and each failure message names its row. The second test passes in its own lookup and
 * result callbacks, which answer before ResolveDirectRoomEntry returns, so the recorded values can
 * be compared right after the call. No network is used.
 */
#include "Client/ClientUI/shell/DirectRoomEntry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(DirectRoomEntry, TheFileGivesTheHostAndTheRoomBoxsText)
{
    // One byte more than the longest value accepted: 256 bytes give an empty text, not the
    // default, while substr(1) leaves 255, which are kept whole.
    const std::string longName(256, 'a');
    // Owns its bytes so that a row can hold a zero byte. That row passes the length 14 explicitly,
    // because a plain literal would end at the zero.
    const struct {
        const char* what;
        std::string file;
        TDirectRoomEntry entry;
    } cases[] = {
        {"both keys", "[Room]\r\nIP=10.1.2.3\r\nRoomID=1005\r\n", {"10.1.2.3", "1005"}},
        {"no keys: the defaults", "[Room]\r\n", {"127.0.0.1", "1002"}},
        {"empty file", "", {"127.0.0.1", "1002"}},
        {"another section only", "[Other]\nIP=1.2.3.4\n", {"127.0.0.1", "1002"}},
        {"names in any case, blanks trimmed", "[room]\n ip = host.example \nroomid= 7 \n", {"host.example", "7"}},
        {"keys before the section are ignored", "IP=6.6.6.6\n[Room]\nRoomID=9\n", {"127.0.0.1", "9"}},
        {"an over-long value is empty, not cut",
         "[Room]\nIP=" + longName + "\nRoomID=" + longName + "\n", {"", ""}},
        {"the longest value stays whole", "[Room]\nIP=" + longName.substr(1) + "\n",
         {longName.substr(1), "1002"}},
        {"binary bytes stay as they are", std::string("[Room]\nIP=a\0b\n", 14), {std::string("a\0b", 3), "1002"}},
        {"no line end after the last value", "[Room]\nRoomID=12", {"127.0.0.1", "12"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDirectRoomEntry(c.file), c.entry) << c.what;
}

TEST(DirectRoomEntry, OnlyHostTextIsLookedUpAndOnlyARoomWithAPortIsEntered)
{
    // The two sides of the limit for one label between dots: 63 letters pass, 64 are refused.
    const std::string label63(63, 'b'), label64(64, 'b');
    std::string name253;
    // Joins labels of 63, 63, 63 and 61 letters with three dots, 253 characters in all. One more
    // letter makes the last label 62, still allowed, so that row fails on the total length alone.
    while (name253.size() < 253)
        name253 += (name253.empty() ? "" : ".") + std::string(std::min<size_t>(63, 253 - name253.size() - !name253.empty()), 'c');
    const struct {
        const char* room;
        std::string host;
        TDirectEntryFault fault;
        int32_t roomID;
        // The port is the room number plus 30000, kept to 16 bits: 1002 gives 31002, 35535 gives
        // 65535, and 35537 wraps to 1. 35536 wraps to 0 and is refused.
        uint16_t port;
        // False where the text itself is refused, which has to happen before any lookup. A true
        // next to a Host fault means that the lookup ran and found nothing.
        bool lookedUp;
    } cases[] = {
        {"1002", "10.1.2.3", TDirectEntryFault::None, 1002, 31002, true},
        {"  1002", "rooms.example.com", TDirectEntryFault::None, 1002, 31002, true},
        {"$10", "rooms.example.com.", TDirectEntryFault::None, 16, 30016, true},
        {"35535", "a-b.c", TDirectEntryFault::None, 35535, 65535, true},
        {"35537", "x", TDirectEntryFault::None, 35537, 1, true},
        {"35536", "x", TDirectEntryFault::RoomNumber, 0, 0, false}, // port 0
        {"101072", "x", TDirectEntryFault::RoomNumber, 0, 0, false}, // wraps to port 0 again
        {"0", "x", TDirectEntryFault::RoomNumber, 0, 0, false},
        {"-5", "x", TDirectEntryFault::RoomNumber, 0, 0, false},
        {"", "x", TDirectEntryFault::RoomNumber, 0, 0, false},
        {"12ab", "x", TDirectEntryFault::RoomNumber, 0, 0, false},
        {"99999999999", "x", TDirectEntryFault::RoomNumber, 0, 0, false},
        {"1002", "", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "evil host", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "a;rm -rf", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "-a.b", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "a-.b", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "a..b", TDirectEntryFault::Host, 0, 0, false},
        {"1002", ".a", TDirectEntryFault::Host, 0, 0, false},
        {"1002", "under_score", TDirectEntryFault::Host, 0, 0, false},
        {"1002", std::string("a\0b", 3), TDirectEntryFault::Host, 0, 0, false},
        {"1002", "\xB7\xFE\xCE\xF1.cn", TDirectEntryFault::Host, 0, 0, false}, // GBK letters
        {"1002", label63 + ".cn", TDirectEntryFault::None, 1002, 31002, true},
        {"1002", label64 + ".cn", TDirectEntryFault::Host, 0, 0, false},
        {"1002", name253, TDirectEntryFault::None, 1002, 31002, true},
        {"1002", name253 + "c", TDirectEntryFault::Host, 0, 0, false},
        {"1002", std::string(254, '9'), TDirectEntryFault::Host, 0, 0, false}, // digits, yet too long
        {"1002", std::string(255, '9'), TDirectEntryFault::Host, 0, 0, false},
        {"1002", "no.address", TDirectEntryFault::Host, 0, 0, true}, // looked up, no answer
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        int calls = 0;
        std::optional<TDirectRoomTarget> got;
        TDirectEntryFault fault = TDirectEntryFault::None;
        ResolveDirectRoomEntry(
            c.room, c.host,
            [&](std::vector<std::string> AHosts, std::function<void(std::vector<uint32_t>)> ADone) {
                asked.insert(asked.end(), AHosts.begin(), AHosts.end());
                ADone(std::vector<uint32_t>(AHosts.size(), AHosts[0] == "no.address" ? 0u : 0x0100007Fu));
            },
            [&](std::optional<TDirectRoomTarget> ATarget, TDirectEntryFault AFault) {
                // Counted because the result must be reported exactly once, on refusal as well as
                // on success.
                ++calls;
                got = ATarget;
                fault = AFault;
            });
        const std::string what = std::string(c.room) + " @ " + c.host;
        EXPECT_EQ(calls, 1) << what;
        EXPECT_EQ(fault, c.fault) << what;
        // Compares the whole list, so a second lookup or a changed name fails too; the trailing
        // dot of "rooms.example.com." has to survive.
        EXPECT_EQ(asked, c.lookedUp ? std::vector<std::string>{c.host} : std::vector<std::string>{}) << what;
        // A target comes with None and with no other fault. ASSERT leaves the whole test here, so
        // later rows are not run after a mismatch.
        ASSERT_EQ(got.has_value(), c.fault == TDirectEntryFault::None) << what;
        if (got) {
            EXPECT_EQ(got->RoomID, c.roomID) << what;
            EXPECT_EQ(got->Port, c.port) << what;
            EXPECT_EQ(got->IP, 0x0100007Fu) << what;
        }
    }
}

} // namespace
