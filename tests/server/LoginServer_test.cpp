/*
 * Runs a DemoServer over fixture data for each test and talks to its login port as a raw TCP
 * client. Requests and expected replies are zero-filled strings with fields written at fixed
 * offsets, so the checks depend on the bytes sent and not on the server's own record types. Most
 * tests pass one request through Exchange, which opens a fresh connection; the last two drive a
 * client directly to test split input and rejected streams.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "support/TestClient.h"
#include "server/DemoServer.h"

using servertest::RawClient;

namespace {

// Little-endian helpers that build packets by offset, apart from the records.
void Put(std::string& b, size_t at, uint64_t v, int width)
{
    // Low byte first: 0x1112 with width 4 becomes 12 11 00 00. The string must already reach at +
    // width, as nothing here grows it.
    for (int i = 0; i < width; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutText(std::string& b, size_t at, std::string_view s)
{
    // One length byte, then the characters with no terminator: "alice" at 30 puts 5 in byte 30 and
    // the letters in 31 to 35.
    b[at] = static_cast<char>(s.size());
    std::memcpy(&b[at + 1], s.data(), s.size());
}
uint32_t Get(const std::string& b, size_t at, int width)
{
    uint32_t v = 0;
    // Going through uint8_t keeps a byte of 0x80 or more from sign-extending into the higher
    // bytes.
    for (int i = 0; i < width; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}
std::string Text(const std::string& b, size_t at) { return b.substr(at + 1, static_cast<uint8_t>(b[at])); }

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string VersionRequest(int32_t userID)
{
    std::string b(18, '\0');
    Put(b, 0, 0x1112, 4);
    Put(b, 4, 0x1113, 4);
    b[8] = 127, b[9] = 0, b[10] = 0, b[11] = 1;
    Put(b, 12, 7400, 2);
    Put(b, 14, static_cast<uint32_t>(userID), 4);
    return b;
}

std::string LoginRequest(bool byName, int32_t id, std::string_view name, std::string_view md5)
{
    // Name and id are both written whatever byName says. A 32-digit digest at 66 fills bytes 66 to
    // 98 with its length byte, inside the 100.
    std::string b(100, '\0');
    Put(b, 0, 0x1112, 4);
    Put(b, 4, 0x111F, 4);
    Put(b, 24, byName ? 1 : 0, 2);
    Put(b, 26, static_cast<uint32_t>(id), 4);
    PutText(b, 30, name);
    Put(b, 62, 123456, 4);
    PutText(b, 66, md5);
    return b;
}

class LoginServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        std::string err;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(srv.Start(o, &err)) << err;
    }
    std::string Exchange(const std::string& request, size_t replySize)
    {
        RawClient c;
        // EXPECT is used because ASSERT cannot return from a function with a result; callers must
        // therefore check the reply themselves.
        EXPECT_TRUE(c.Connect(srv.LoginPort()));
        EXPECT_TRUE(c.Send(request));
        std::string reply;
        EXPECT_TRUE(c.ReadExact(replySize, &reply));
        return reply;
    }
    // Declared before srv, so it is destroyed after it and outlives the server that was given its
    // folder.
    servertest::FixtureData data;
    server::DemoServer srv;
};

} // namespace

TEST_F(LoginServer, VersionReplyNamesTheRequiredVersion)
{
    std::string want(30, '\0');
    Put(want, 0, 0x1112, 4);
    Put(want, 4, 0x1114, 4);
    Put(want, 26, 0x01020304, 4); // "1.2.3.4" of the service's data
    EXPECT_EQ(Exchange(VersionRequest(0), 30), want);
}

TEST_F(LoginServer, LoginRepliesByteForByte)
{
    // An empty error marks a login that must succeed; the loop below branches on it. The refusals
    // share one text, so a reply does not tell an unknown account from a wrong password.
    struct Case {
        const char* what;
        std::string request;
        int32_t userID;
        std::string error;
    } cases[] = {
        {"by id", LoginRequest(false, 10001, "", servertest::Md5("pw1")), 10001, ""},
        {"by name", LoginRequest(true, 0, "alice", servertest::Md5("pw1")), 10001, ""},
        {"by name, other case", LoginRequest(true, 0, "BOB", servertest::Md5("pw2")), 10002, ""},
        {"upper-case digest", LoginRequest(false, 10002, "", Upper(servertest::Md5("pw2"))), 10002, ""},
        {"wrong password", LoginRequest(false, 10001, "", servertest::Md5("pw2")), 0, "用户名或密码错误，请重新输入！"},
        {"unknown id", LoginRequest(false, 424242, "", servertest::Md5("pw1")), 0, "用户名或密码错误，请重新输入！"},
        {"unknown name", LoginRequest(true, 0, "nobody", servertest::Md5("pw1")), 0, "用户名或密码错误，请重新输入！"},
        {"a bot's account", LoginRequest(false, 20001, "", servertest::Md5("nologin")), 0, "用户名或密码错误，请重新输入！"},
        {"digest of wrong length", LoginRequest(false, 10001, "", servertest::Md5("pw1").substr(0, 31)), 0,
         "用户名或密码错误，请重新输入！"},
    };
    for (const Case& c : cases) {
        const std::string r = Exchange(c.request, 648);
        // Fatal, because the reads below index into the reply.
        ASSERT_EQ(r.size(), 648u) << c.what;
        EXPECT_EQ(Get(r, 0, 4), 0x1112u) << c.what;
        EXPECT_EQ(Get(r, 4, 4), 0x1120u) << c.what;
        EXPECT_EQ(Text(r, 24), c.error) << c.what;
        if (!c.error.empty()) {
            EXPECT_EQ(Get(r, 20, 4), 0u) << c.what;
            // After the error text the rest must be zero, so a refusal carries no account data.
            EXPECT_EQ(r.find_first_not_of('\0', 24 + 1 + c.error.size()), std::string::npos) << c.what;
            continue;
        }
        EXPECT_EQ(static_cast<int32_t>(Get(r, 20, 4)), c.userID) << c.what;
        EXPECT_EQ(r.substr(8, 12), std::string(12, '\0'));
    }
}

TEST_F(LoginServer, GoodLoginCarriesTheAccountAndTheRoomServers)
{
    const std::string r = Exchange(LoginRequest(false, 10001, "", servertest::Md5("pw1")), 648);
    std::string want(648, '\0');
    Put(want, 0, 0x1112, 4);
    Put(want, 4, 0x1120, 4);
    Put(want, 20, 10001, 4);
    PutText(want, 176, "Alice");
    Put(want, 212, 5, 4);    // points
    Put(want, 216, 100, 4);  // gold
    Put(want, 220, 1, 2);    // role
    Put(want, 222, 1010, 2); // level
    Put(want, 226, 1, 2);    // net line
    PutText(want, 228, "127.0.0.1,1");
    // Comparing the whole reply also requires zeros wherever nothing was set, such as the error's
    // length byte at 24.
    EXPECT_EQ(r, want);
}

TEST_F(LoginServer, WholeExchangeOnOneConnectionInPieces)
{
    RawClient c;
    ASSERT_TRUE(c.Connect(srv.LoginPort()));
    // Both requests at once, delivered a few bytes at a time.
    const std::string both = VersionRequest(10001) + LoginRequest(false, 10001, "", servertest::Md5("pw1"));
    // The 118 bytes go out as 16 pieces of 7 and one of 6; the third, bytes 14 to 20, spans the
    // boundary between the requests at 18.
    for (size_t i = 0; i < both.size(); i += 7)
        ASSERT_TRUE(c.Send(both.substr(i, 7)));
    std::string reply;
    ASSERT_TRUE(c.ReadExact(30 + 648, &reply));
    EXPECT_EQ(Get(reply, 4, 4), 0x1114u);
    EXPECT_EQ(Get(reply, 30 + 4, 4), 0x1120u);
    EXPECT_EQ(Get(reply, 30 + 20, 4), 10001u);
}

TEST_F(LoginServer, StreamsThatCannotBeFramedAreClosed)
{
    std::string badTag = VersionRequest(0);
    Put(badTag, 0, 0x1111, 4);
    std::string unknownId = VersionRequest(0);
    Put(unknownId, 4, 0x1115, 4);
    std::string serverPacket(30, '\0');
    Put(serverPacket, 0, 0x1112, 4);
    Put(serverPacket, 4, 0x1114, 4);
    // Each stream breaks one thing: the leading value, the packet id, or the direction, 0x1114
    // being the id of a reply.
    for (const std::string& bytes : {badTag, unknownId, serverPacket}) {
        RawClient c;
        ASSERT_TRUE(c.Connect(srv.LoginPort()));
        ASSERT_TRUE(c.Send(bytes));
        EXPECT_EQ(c.ReadAll(), "");
    }
}
