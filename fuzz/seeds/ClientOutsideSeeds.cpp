// client_outside: the login server's replies, as its packets' records lay
// them out. The catalogues' and files' seeds are text, kept as written.
#include "fuzz/seeds/Seeds.h"

#include "libs/sdk/LoginPackets.h"

#include <cstring>

namespace fuzzseeds {

namespace {

template <class P>
std::string Input(const char* reader, const P& packet)
{
    std::string s = std::string(reader) + "\n";
    s.append(reinterpret_cast<const char*>(&packet), sizeof packet);
    return s;
}

uint32_t Packed(int a, int b, int c, int d) { return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d); }

sdk::TVersionReplyPacket Version(uint32_t required)
{
    sdk::TVersionReplyPacket p{};
    p.Header = {sdk::kLoginPacketTag, sdk::lmVersionReply};
    p.RequiredVersion = required;
    return p;
}

sdk::TLoginReplyPacket Login(const char* error)
{
    sdk::TLoginReplyPacket p{};
    p.Header = {sdk::kLoginPacketTag, sdk::lmLoginReply};
    p.UserID = 10001;
    p.ErrorText.Set(error);
    p.NickName.Set("演示用户");
    p.FaceIndex = 12;
    p.Points = 70;
    p.Gold = 500;
    p.Role = 1;
    p.Level = 100;
    p.Star = 2;
    p.NetLine = 2;
    const char* servers[] = {"127.0.0.1,1", " 127.0.0.1 , 2 ", "room.example,2", "127.0.0.2", "", "300.1.1.1,1"};
    for (size_t i = 0; i < std::size(servers); ++i)
        p.Servers[i].Set(servers[i]);
    return p;
}

} // namespace

std::vector<Seed> ClientOutsideSeeds()
{
    // The program's own version in the fuzz target is 2.6.0.1.
    return {
        {"login_reply", Input("login_reply", Login(""))},
        {"login_refused", Input("login_reply", Login("密码错误"))},
        {"version_reply_update", Input("version_reply", Version(Packed(2, 7, 0, 0)))},
        {"version_reply_same", Input("version_reply", Version(Packed(2, 6, 0, 1)))},
    };
}

} // namespace fuzzseeds
