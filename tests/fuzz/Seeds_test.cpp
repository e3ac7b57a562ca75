// The fuzz targets' seeds must reach the code they are for: a room seed whose
// stream stops decoding at some frame (a field widened, a message
// renumbered) silently fuzzes an empty room from there on.
#include "fuzz/RoomMirror.h"
#include "fuzz/seeds/Seeds.h"
#include "libs/EngineHost/ServerStream.h"
#include "libs/sdk/EngineProtocol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace sdk::engine;

fs::path CorpusOf(const std::string& target) { return fs::path(QUENLO_TEST_SOURCE_DIR) / "fuzz" / "corpus" / target; }

std::string ReadFile(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The ids of the input's stream (after its first byte), or a failure that
// names the frame that does not decode.
::testing::AssertionResult Frames(const std::string& input, std::vector<uint16_t>& ids)
{
    const auto* p = reinterpret_cast<const uint8_t*>(input.data());
    size_t at = input.empty() ? 0 : 1;
    while (at < input.size()) {
        const Decoded d = DecodeFrame(p + at, input.size() - at, Dir::ToClient);
        if (d.status != DecodeStatus::Ok) {
            const uint16_t id = input.size() - at >= kFrameHeader ? uint16_t(p[at + 4] | p[at + 5] << 8) : 0;
            return ::testing::AssertionFailure() << "the frame at byte " << at << " (id " << id << ", "
                                                 << MessageName(id) << ") does not decode"
                                                 << (d.status == DecodeStatus::NeedMore ? ": cut short" : "");
        }
        ids.push_back(0);
        std::visit(
            [&](const auto& m) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, std::monostate>)
                    ids.back() = static_cast<uint16_t>(MsgInfo<std::decay_t<decltype(m)>>::id);
            },
            d.message);
        at += d.consumed;
    }
    return ::testing::AssertionSuccess();
}

class RoomSeeds : public ::testing::TestWithParam<std::string> {};
// kRoomTargets, spelt out for the parameter generator.

// Every input kept for the target, the written seeds and what fuzzing added.
TEST_P(RoomSeeds, EveryFrameOfEveryInputDecodes)
{
    size_t inputs = 0;
    for (const auto& e : fs::directory_iterator(CorpusOf(GetParam()))) {
        std::vector<uint16_t> ids;
        EXPECT_TRUE(Frames(ReadFile(e.path()), ids)) << e.path().filename();
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

// Every event a room server can send is in some seed.
TEST_P(RoomSeeds, SeedsCarryEveryEvent)
{
    std::set<uint16_t> seen;
    for (const auto& seed : fuzzseeds::SeedsOf(GetParam())) {
        std::vector<uint16_t> ids;
        ASSERT_TRUE(Frames(seed.bytes, ids)) << seed.name;
        seen.insert(ids.begin(), ids.end());
    }
    // The own record comes from the targets themselves, and only the
    // client's own engine keeps the room's.
    std::set<uint16_t> notSent = {uint16_t(MsgId::MyInfo)};
    if (GetParam() != "room_engine")
        notSent.insert(uint16_t(MsgId::RoomInfo));
    for (uint32_t id = 0; id <= 0xFFFF; ++id) {
        if (MessageDirection(uint16_t(id)) == Dir::ToClient && !notSent.count(uint16_t(id))) {
            EXPECT_TRUE(seen.count(uint16_t(id))) << MessageName(uint16_t(id)) << " is in no seed of " << GetParam();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, RoomSeeds, ::testing::Values("room_session", "room_engine", "room_window"));

// What fuzz/seeds/write_seeds writes now is what the corpus holds.
TEST(Seeds, AreWhatTheEncodersWriteNow)
{
    for (const std::string target : fuzzseeds::kSeededTargets) {
        std::set<std::string> written;
        for (const auto& seed : fuzzseeds::SeedsOf(target)) {
            const fs::path p = CorpusOf(target) / ("seed_" + seed.name);
            written.insert(p.filename());
            EXPECT_EQ(ReadFile(p), seed.bytes)
                << p << " is stale: run build/dev/bin/write_seeds fuzz/corpus";
        }
        for (const auto& e : fs::directory_iterator(CorpusOf(target))) {
            if (e.path().filename().string().rfind("seed_", 0) == 0) {
                EXPECT_TRUE(written.count(e.path().filename())) << e.path() << " is no seed of write_seeds";
            }
        }
    }
}

// The frames the view was told of, by kind, and the gifts.
class CountingView : public fuzzroom::MirrorView {
public:
    int fixedOpened = 0, floatingOpened = 0, selfOpened = 0, gifts = 0;
    void VideoOpened(int f, const TRoomVideo& v) override
    {
        MirrorView::VideoOpened(f, v);
        (f == kFloatingFrame ? floatingOpened : fixedOpened)++;
        selfOpened += v.IsSelf;
    }
    void GiftRecorded(const TRoomGiftRecord&) override { ++gifts; }
};

// The room_session target's run of its seeds opens fixed, floating and own
// frames and records gifts: the seeds reach past the entry.
TEST(RoomSeedsReach, TheSessionOpensFramesAndRecordsGifts)
{
    fuzzroom::InstallColorWords();
    std::map<std::string, CountingView> views;
    for (const auto& seed : fuzzseeds::SeedsOf("room_session")) {
        testx::ScriptedEngine engine;
        testx::ScriptedEngineSource source(&engine);
        testx::PlainMemberList members;
        CountingView& view = views[seed.name];
        TRoomSession session(source, members, view);
        ASSERT_TRUE(session.Start());
        session.Connect();
        std::vector<Message> events;
        enginehost::ServerStream stream;
        ASSERT_TRUE(stream.Feed(seed.bytes.data() + 1, seed.bytes.size() - 1, events)) << seed.name;
        for (const auto& e : events) {
            enginehost::CallSink(session, e);
            fuzzroom::Check(session, view);
        }
        session.Close();
    }
    EXPECT_GE(views["video"].fixedOpened, 3);
    EXPECT_EQ(views["video"].selfOpened, 1);
    EXPECT_GE(views["private_video"].floatingOpened, 2);
    EXPECT_EQ(views["video_gift"].gifts, 5);
    EXPECT_GE(views["reconnect"].fixedOpened, 2);
}

} // namespace
