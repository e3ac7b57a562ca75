// The login server's side of the login protocol: any byte stream, fed in
// pieces, gives whole replies or a closed connection, never a bad read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/LoginService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static server::AccountStore accounts = [] {
        server::Account a;
        a.UserID = 10001;
        a.Name = "demo";
        a.PasswordMD5 = server::Md5Hex("demo123");
        return server::AccountStore({a});
    }();
    static const server::LoginSettings settings{0x00010000, {"127.0.0.1,1"}};
    server::LoginSession session(accounts, settings);
    std::string in, out;
    // The first byte picks the piece size, so framing across reads is covered.
    const size_t piece = size ? (data[0] % 37) + 1 : 1;
    for (size_t pos = size ? 1 : 0; pos < size; pos += piece) {
        in.append(reinterpret_cast<const char*>(data) + pos, std::min(piece, size - pos));
        if (!session.Feed(in, out))
            break;
    }
    // Every reply is whole: 30 or 648 bytes each.
    size_t at = 0;
    while (at < out.size()) {
        const auto f = sdk::FrameLoginPacket(reinterpret_cast<const uint8_t*>(out.data()) + at, out.size() - at);
        if (f.result != sdk::FrameResult::Packet)
            std::abort();
        at += f.size;
    }
    return 0;
}
