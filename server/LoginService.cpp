/*
 * Answers the login protocol for one connection. LoginSession::Feed cuts whole packets off the
 * front of the receive buffer, asks the password pace whether a login may be judged yet, and
 * passes what may go on to Handle. Handle builds a version reply, or a login reply through
 * BuildLoginReply, and tells the pace how the login went. A login held back stays in the buffer,
 * so Feed must run again once retryAt_ is reached.
 */
#include "server/LoginService.h"

#include <cstring>

#include "libs/sdk/EntryRules.h"
#include "platform/win/Clock.h"

namespace server {

using namespace sdk;

// Any ByName other than 0 or 1 finds no account, so callers must be ready for null.
const Account* RequestedAccount(AccountStore& accounts, const TLoginRequestPacket& request)
{
    if (request.ByName == 0)
        return accounts.FindByID(request.UserID);
    if (request.ByName == 1)
        return accounts.FindByName(request.AccountName.Get());
    return nullptr;
}

TLoginReplyPacket BuildLoginReply(AccountStore& accounts, const LoginSettings& settings,
                                  const TLoginRequestPacket& request)
{
    TLoginReplyPacket reply;
    // The struct goes out as raw bytes, so padding and unset fields have to be zero. A UserID left
    // at 0 is also how Handle recognises a refusal.
    std::memset(&reply, 0, sizeof reply);
    reply.Header = {kLoginPacketTag, lmLoginReply};

    const Account* a = RequestedAccount(accounts, request);
    const std::string md5 = request.PasswordMD5.Get();
    // Tested before the account, which is null here too and would otherwise be answered as a bad
    // password.
    if (request.ByName > 1) {
        reply.ErrorText.Set(kLoginErrorBadRequest);
        return reply;
    }
    // An unknown account, a bot and a wrong password get the same text, so the client cannot tell
    // them apart.
    if (!a || a->Bot || !AccountStore::PasswordMatches(*a, md5)) {
        reply.ErrorText.Set(kLoginErrorBadPassword);
        return reply;
    }
    reply.UserID = a->UserID;
    reply.NickName.Set(a->NickName);
    reply.FaceIndex = a->FaceIndex;
    reply.Points = static_cast<uint32_t>(a->Points);
    reply.Gold = static_cast<uint32_t>(a->Gold);
    reply.Role = a->Role;
    reply.Level = a->Level;
    reply.Star = a->Star;
    reply.NetLine = a->NetLine;
    // The loop stops at 20 entries: with 23 configured, the last three are not sent.
    for (size_t i = 0; i < settings.RoomServers.size() && i < 20; ++i)
        reply.Servers[i].Set(settings.RoomServers[i]);
    return reply;
}

// Built without Handle, so the pace records neither a pass nor a failure for it.
std::string LoginSession::LaterReply(int64_t waitMs)
{
    TLoginReplyPacket reply;
    std::memset(&reply, 0, sizeof reply);
    reply.Header = {kLoginPacketTag, lmLoginReply};
    reply.ErrorText.Set(sdk::TryLaterText(waitMs));
    return std::string(reinterpret_cast<const char*>(&reply), sizeof reply);
}

// The header is copied before size is looked at, so the caller must pass at least a whole header.
// A known id with the wrong size yields an empty reply.
std::string LoginSession::Handle(const uint8_t* packet, size_t size)
{
    TLoginPacketHeader h;
    std::memcpy(&h, packet, sizeof h);
    if (h.MsgID == lmVersionRequest && size == sizeof(TVersionRequestPacket)) {
        // The client decides what a different version means; the server only
        // names the version it wants.
        TVersionReplyPacket reply;
        std::memset(&reply, 0, sizeof reply);
        reply.Header = {kLoginPacketTag, lmVersionReply};
        reply.RequiredVersion = settings_.RequiredVersion;
        return std::string(reinterpret_cast<const char*>(&reply), sizeof reply);
    }
    if (h.MsgID == lmLoginRequest && size == sizeof(TLoginRequestPacket)) {
        TLoginRequestPacket request;
        std::memcpy(&request, packet, sizeof request);
        const TLoginReplyPacket reply = BuildLoginReply(accounts_, settings_, request);
        if (reply.UserID != 0) {
            signedIn_ = true;
            userID_ = reply.UserID;
        }
        if (pace_ && request.ByName <= 1) {
            const Account* a = RequestedAccount(accounts_, request);
            const std::string target = a ? PasswordPace::Account(a->UserID) : std::string();
            if (reply.UserID != 0) {
                pace_->Passed(peer_, target, win::MonotonicMs());
                pace_->SignedIn(target, win::MonotonicMs());
            }
            else
                pace_->Failed(peer_, target, win::MonotonicMs());
        }
        return std::string(reinterpret_cast<const char*>(&reply), sizeof reply);
    }
    return {};
}

// On false, out still holds the replies to the packets before the bad one.
bool LoginSession::Feed(std::string& in, std::string& out)
{
    size_t pos = 0;
    bool ok = true;
    retryAt_ = 0;
    while (pos < in.size()) {
        const auto* data = reinterpret_cast<const uint8_t*>(in.data()) + pos;
        const Frame f = FrameLoginPacket(data, in.size() - pos);
        if (f.result == FrameResult::NeedMore)
            break;
        // Replies are never accepted from a client.
        if (f.result == FrameResult::Bad || (f.msgId != lmVersionRequest && f.msgId != lmLoginRequest)) {
            ok = false;
            break;
        }
        if (pace_ && f.msgId == lmLoginRequest && f.size == sizeof(TLoginRequestPacket)) {
            TLoginRequestPacket request;
            std::memcpy(&request, data, sizeof request);
            const Account* a = RequestedAccount(accounts_, request);
            const int64_t now = win::MonotonicMs();
            const std::string target = a ? PasswordPace::Account(a->UserID) : std::string();
            int64_t due = pace_->DueAt(peer_, target, now);
            // The right password keeps the account's pace of sign-ins.
            if (due <= now && a && !a->Bot && request.ByName <= 1 &&
                AccountStore::PasswordMatches(*a, request.PasswordMD5.Get()))
                due = pace_->SignInDue(target, now);
            // With now 5000 and due 7000, a granted hold sets retryAt_ to 7000 and leaves the
            // packet unread; a refused one answers with a wait of 2000 and consumes it.
            if (due > now && pace_->Hold(heldSince_, due, now)) {
                retryAt_ = due;
                break;
            }
            heldSince_ = 0;
            if (due > now) {
                // Held as long as a try is held: answered, not judged.
                out += LaterReply(due - now);
                pos += f.size;
                continue;
            }
        }
        out += Handle(data, f.size);
        pos += f.size;
    }
    // Only answered packets go; a partial or held one stays at the front for the next call.
    in.erase(0, pos);
    return ok;
}

} // namespace server
