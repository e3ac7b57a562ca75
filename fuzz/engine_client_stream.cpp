// The engine's reading of a room server: any bytes, cut into reads at any
// places, give the same messages as when read whole; the records among them
// are safe to read in place once taken in.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "libs/EngineHost/ServerStream.h"

using namespace sdk::engine;

namespace {

std::string Encode(const std::vector<Message>& ms)
{
    std::string out;
    for (const Message& m : ms)
        AppendFrame(out, m);
    return out;
}

void CheckRecords(const std::vector<Message>& ms)
{
    for (const Message& m : ms) {
        if (auto* x = std::get_if<MyInfo>(&m)) {
            sdk::TMyUserRec r;
            std::memcpy(&r, x->Record.data(), sizeof r);
            enginehost::SanitizeMyInfo(r);
            if (r.NickName.Length > sizeof r.NickName.Text)
                std::abort();
        } else if (auto* x = std::get_if<RoomInfo>(&m)) {
            sdk::TRoomInfoRec r;
            sdk::TRoomNoticesRec n;
            std::memcpy(&r, x->Room.data(), sizeof r);
            std::memcpy(&n, x->Notices.data(), sizeof n);
            enginehost::SanitizeRoom(r, n);
            if (r.RoomName.Get().size() > 50 || r.Password.Get().size() > 33 || r.Note.Get().size() > 100)
                std::abort();
            for (const auto& t : n.Texts)
                if (std::strlen(t) >= sizeof t)
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t step = 1 + data[0] % 64; // the size of each read
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t len = size - 1;

    enginehost::ServerStream whole;
    std::vector<Message> a;
    const bool okWhole = whole.Feed(bytes, len, a);

    enginehost::ServerStream pieces;
    std::vector<Message> b;
    bool okPieces = true;
    for (size_t pos = 0; pos < len && okPieces; pos += step)
        okPieces = pieces.Feed(bytes + pos, std::min(step, len - pos), b);

    if (okWhole != okPieces || Encode(a) != Encode(b))
        std::abort();
    // What was taken is exactly the front of the input.
    const std::string again = Encode(a);
    if (again.compare(0, again.size(), bytes, std::min(again.size(), len)) != 0)
        std::abort();
    if (okWhole && again.size() + whole.Buffered() != len)
        std::abort();
    CheckRecords(a);
    return 0;
}
