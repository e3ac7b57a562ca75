#pragma once
// The login server: one LoginSession per TCP connection. The client sends a
// version request (18 bytes) and a login request (100 bytes); the server
// answers each with a version reply (30 bytes) and a login reply (648 bytes).
// Packets are framed by their MsgID's size. A wrong tag, an unknown MsgID or
// a packet only a server sends ends the connection.

#include <cstdint>
#include <string>
#include <vector>

#include "libs/sdk/LoginPackets.h"
#include "server/AccountStore.h"
#include "server/PasswordPace.h"

namespace server {

// Texts of a refused login, shown to the user as they stand.
inline constexpr const char* kLoginErrorBadPassword = "用户名或密码错误，请重新输入！";
inline constexpr const char* kLoginErrorBadRequest = "登录请求无效！";

struct LoginSettings {
    uint32_t RequiredVersion = 0;
    // Room-server entries of the reply, "<host>,<line>"; at most 20 are sent.
    std::vector<std::string> RoomServers;
};

class LoginSession {
public:
    // Login requests keep the pace of wrong passwords of peer (the client's
    // address) when a pace is given.
    LoginSession(AccountStore& accounts, const LoginSettings& settings, PasswordPace* pace = nullptr,
                 std::string peer = {})
        : accounts_(accounts), settings_(settings), pace_(pace), peer_(std::move(peer)) {}

    // Consumes every whole packet at the front of in and appends the replies
    // to out. False when the stream is bad and the connection must close.
    // A login request whose try is not due yet stops it: that request and
    // what follows stay in `in` until RetryAt (0 when nothing waits). One
    // held as long as the pace holds a try is answered with when to come
    // back (sdk::TryLaterText), not judged.
    bool Feed(std::string& in, std::string& out);
    int64_t RetryAt() const { return retryAt_; }

    // One framed client packet (its size already checked) to its reply.
    std::string Handle(const uint8_t* packet, size_t size);

    // Whether a login on this connection succeeded, and the account of the
    // latest one that did.
    bool SignedIn() const { return signedIn_; }
    int32_t UserID() const { return userID_; }

private:
    AccountStore& accounts_;
    const LoginSettings& settings_;
    PasswordPace* pace_;
    std::string peer_;
    std::string LaterReply(int64_t waitMs);

    int64_t retryAt_ = 0;
    int64_t heldSince_ = 0; // when the try waiting now was first held
    bool signedIn_ = false;
    int32_t userID_ = 0;
};

// The account a login request names; null when there is none.
const Account* RequestedAccount(AccountStore& accounts, const sdk::TLoginRequestPacket& request);
sdk::TLoginReplyPacket BuildLoginReply(AccountStore& accounts, const LoginSettings& settings,
                                       const sdk::TLoginRequestPacket& request);

} // namespace server
