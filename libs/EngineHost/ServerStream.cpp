#include "libs/EngineHost/ServerStream.h"

namespace enginehost {

using namespace sdk::engine;

bool ServerStream::Feed(const char* data, size_t len, std::vector<Message>& out)
{
    in_.append(data, len);
    size_t pos = 0;
    bool ok = true;
    for (;;) {
        Decoded d = DecodeFrame(reinterpret_cast<const uint8_t*>(in_.data()) + pos, in_.size() - pos, Dir::ToClient);
        if (d.status == DecodeStatus::NeedMore)
            break;
        if (d.status == DecodeStatus::Bad) {
            ok = false;
            break;
        }
        pos += d.consumed;
        out.push_back(std::move(d.message));
    }
    in_.erase(0, pos);
    if (!ok)
        in_.clear();
    return ok;
}

namespace {

template <size_t N>
void ClampLength(sdk::ShortString<N>& s)
{
    if (s.Length > N)
        s.Length = static_cast<uint8_t>(N);
}

} // namespace

void SanitizeMyInfo(sdk::TMyUserRec& r) { ClampLength(r.NickName); }

void SanitizeRoom(sdk::TRoomInfoRec& r, sdk::TRoomNoticesRec& n)
{
    ClampLength(r.RoomName);
    ClampLength(r.Password);
    ClampLength(r.Note);
    for (auto& t : n.Texts)
        t[sizeof t - 1] = '\0';
}

} // namespace enginehost
