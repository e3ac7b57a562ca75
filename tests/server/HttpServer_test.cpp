/*
 * Starts a server on its own data folder and talks HTTP to it over loopback sockets, checking the
 * raw answers. Tests derived from the fixture share its Get, which sends one well-formed request
 * on a new connection, and Body, which cuts the head off the reply. Tests of malformed or
 * oversized heads write their bytes by hand, because Get can't produce them. The time-out test
 * builds its own server, since the option it changes has to be set before Start.
 */
#include <gtest/gtest.h>

#include "support/TestClient.h"
#include "platform/win/Encoding.h"
#include "server/DemoServer.h"
#include "server/HttpService.h"

using servertest::RawClient;

namespace {

class HttpServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        server::DemoServerOptions o;
        o.DataFolder = data.Folder();
        std::string err;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(srv.Start(o, &err)) << err;
    }
    // Returns the whole reply, status line and headers included. The target goes into the request
    // line as it is, so callers percent-encode it themselves.
    std::string Get(const std::string& target, const std::string& method = "GET")
    {
        RawClient c;
        EXPECT_TRUE(c.Connect(srv.HttpPort()));
        EXPECT_TRUE(c.Send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        return c.ReadAll();
    }
    static std::string Body(const std::string& resp)
    {
        const size_t p = resp.find("\r\n\r\n");
        return p == std::string::npos ? std::string() : resp.substr(p + 4);
    }
    // Declared before srv, so it is destroyed after it and the server never outlives its data.
    servertest::FixtureData data;
    server::DemoServer srv;
};

} // namespace

TEST_F(HttpServer, EveryPageAnswers)
{
    struct Case {
        std::string target;
        std::string status;
        // An empty text is found at position 0 of any string, so the 404 row checks the status
        // alone.
        std::string contains;
    } cases[] = {
        {"/roomListNew.jsp?roomFind=&UserID=10001&UserPass=x", "200", "href=\"room:1001,0,0,0\""},
        {"/roomListNew.jsp?roomFind=1002", "200", "href=\"room:1002,0,0,1\""},
        {"/roomListNew.jsp?roomFind=Lock", "200", "Locked"},
        {"/roomListNew.jsp?roomFind=zzz", "200", "id=\"empty\""},
        {"/getLeftList.jsp", "200", "response({\"total\":\"1\",\"area\":[{\"itemid\":1,\"name\":\"Hall\",\"kindid\":0,"
                                    "\"imgid\":2,\"count\":1,\"url\":\"roomListNew.jsp?area=1\"}]})"},
        {"/right.jsp?UserID=10001&UserPass=" + servertest::Md5("pw1"), "200", "id=\"welcome\""},
        {"/right.jsp?UserID=10001&UserPass=" + servertest::Md5("bad"), "200", "id=\"login\""},
        {"/LoginBar.html", "200", "name=\"successed\""},
        {"/SoftReg.jsp?RegisterType=0&PromotionID=0", "200", "name=\"NewAccount\""},
        {"/SoftReg.jsp?RegisterType=2&PromotionID=0", "200", "id=\"Label2\""},
        {"/help.jsp", "200", "<html>"},
        {"/Pwd_Set.jsp", "200", "<html>"},
        {"/buyvip/index.html", "200", "VIP"},
        {"/download/update.exe", "200", "QUENLO-UPDATE"},
        {"/nothing.jsp", "404", ""},
    };
    for (const Case& c : cases) {
        const std::string r = Get(c.target);
        // "HTTP/1.1 " is nine characters, so the three from offset 9 are the status code.
        EXPECT_EQ(r.substr(9, 3), c.status) << c.target;
        EXPECT_NE(Body(r).find(c.contains), std::string::npos) << c.target << "\n" << r.substr(0, 400);
    }
    // The text found above doesn't show that the whole download arrived; the exact length does.
    EXPECT_EQ(Body(Get("/download/update.exe")).size(), 200000u);
    EXPECT_EQ(Body(Get("/help.jsp", "HEAD")), "");
}

TEST_F(HttpServer, RegistrationMakesAnAccountThatLogsIn)
{
    // "%26" has to be decoded after the query is split at "&", or the password would end at "p".
    // The page then escapes it for HTML, so "p&w" reads back as "p&amp;w".
    const std::string r = Body(Get("/SoftReg.jsp?RegisterType=0&NewAccount=carol&NewPassword=p%26w&NickName=%C4%E3"));
    EXPECT_NE(r.find("<span id=\"Account\">carol</span>"), std::string::npos) << r;
    EXPECT_NE(r.find("<span id=\"LogonPassword\">p&amp;w</span>"), std::string::npos) << r;
    // Fields of the service's own form come in UTF-8 and are stored in its
    // code page: the nickname reads back as typed.
    const std::string u = Body(Get("/SoftReg.jsp?RegisterType=0&Charset=UTF-8&NewAccount=dave&NewPassword=pw&NickName=%E5%A5%BD"));
    // Spelt as byte escapes because a plain literal here would hold CP936 bytes, while the page is
    // UTF-8.
    EXPECT_NE(u.find("<span id=\"NickName\">\xE5\xA5\xBD</span>"), std::string::npos) << u;
    // The same name again is refused.
    EXPECT_NE(Body(Get("/SoftReg.jsp?RegisterType=0&NewAccount=CAROL&NewPassword=x")).find("id=\"error\""),
              std::string::npos);
}

TEST_F(HttpServer, MalformedRequestsAreRefused)
{
    struct Case {
        const char* what;
        std::string request;
        std::string status;
    } cases[] = {
        {"no version", "GET /help.jsp\r\n\r\n", "400"},
        {"relative target", "GET help.jsp HTTP/1.1\r\n\r\n", "400"},
        {"a body", "POST /help.jsp HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "400"},
        {"method", "DELETE /help.jsp HTTP/1.1\r\n\r\n", "405"},
        {"target too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "414"},
        {"head too long", "GET / HTTP/1.1\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", "431"},
    };
    for (const Case& c : cases) {
        RawClient cl;
        ASSERT_TRUE(cl.Connect(srv.HttpPort()));
        // The result is not checked: the server may refuse and close before it has taken all of a
        // long request, and only its answer counts.
        cl.Send(c.request);
        const std::string r = cl.ReadAll();
        EXPECT_EQ(r.substr(0, 12), "HTTP/1.1 " + c.status) << c.what;
    }
}

// A head up to the bound is answered, whether a header or the target makes
// it long; one byte more is refused.
TEST_F(HttpServer, HeadsUpToTheBoundAreAnswered)
{
    // The braces make 8000 a size_t, as a braced list in a range-for needs one type for all its
    // elements.
    for (const size_t size : {size_t{8000}, server::kMaxHttpHead, server::kMaxHttpHead + 1}) {
        const std::string byHeader = "GET /help.jsp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: ";
        const std::string byTarget = "GET /help.jsp?x=";
        const std::string targetEnd = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        // The filler makes up whatever the fixed parts leave. For 8000 bytes that is 8000 - 48 - 4
        // = 7948 letters in the header form and 8000 - 16 - 30 = 7954 in the target form.
        for (const std::string& request :
             {byHeader + std::string(size - byHeader.size() - 4, 'a') + "\r\n\r\n",
              byTarget + std::string(size - byTarget.size() - targetEnd.size(), 'a') + targetEnd}) {
            ASSERT_EQ(request.size(), size);
            RawClient c;
            ASSERT_TRUE(c.Connect(srv.HttpPort()));
            c.Send(request);
            // One byte over gives 431 even when the target is what grew: 19 bytes follow the
            // request line, so that line still ends within the bound. The 9000-letter target
            // above, whose line alone is too long, gives 414.
            EXPECT_EQ(c.ReadAll().substr(0, 12), size <= server::kMaxHttpHead ? "HTTP/1.1 200" : "HTTP/1.1 431")
                << size << " bytes: " << request.substr(0, 20);
        }
    }
}

TEST_F(HttpServer, QueryValuesReachThePagesAsDecodedBytes)
{
    // Names fold to lower case and the first of a name wins; "+" is a blank,
    // "%C4%E3" the CP936 bytes of one character, a bad escape stays as sent.
    const std::string r =
        Body(Get("/SoftReg.jsp?RegisterType=0&NewAccount=erin&newaccount=zed&NewPassword=pw&NickName=%C4%E3+x%G1%4"));
    EXPECT_NE(r.find("<span id=\"Account\">erin</span>"), std::string::npos) << r;
    // "%G1" stays because G is no hex digit, and "%4" because the query ends before its second
    // digit.
    EXPECT_NE(r.find("<span id=\"NickName\">" + std::string(win::Utf8Bytes(u8"你")) + " x%G1%4</span>"), std::string::npos) << r;
}

TEST_F(HttpServer, PagesAreUtf8AndSearchTakesCp936Bytes)
{
    // The search text as the client sends it: CP936 bytes, percent-encoded
    // (string literals of this file are CP936).
    std::string query;
    // The bytes must be unsigned: as a negative char, 0xC4 >> 4 would index before the table.
    // Unsigned it gives 12 and 4, hence "%C4".
    for (unsigned char c : std::string("音乐")) {
        static const char* hex = "0123456789ABCDEF";
        query += '%';
        query += hex[c >> 4];
        query += hex[c & 15];
    }
    // Two characters of two bytes, three letters each, make 12. Literals compiled as UTF-8 would
    // give 18, so this catches a wrong compiler character set before the search does.
    ASSERT_EQ(query.size(), 12u);
    const std::string r = Get("/roomListNew.jsp?roomFind=" + query);
    EXPECT_NE(r.find("charset=UTF-8"), std::string::npos);
    const std::string body = Body(r);
    EXPECT_NE(body.find("room:1003,0,0,0"), std::string::npos) << body;
    EXPECT_NE(body.find(win::Utf8Bytes(u8"音乐厅")), std::string::npos);
    // Room 1001 is in the unfiltered list, so its absence shows that the search text was applied.
    EXPECT_EQ(body.find("room:1001"), std::string::npos);
}

TEST(HttpServerTimeout, AnUnfinishedRequestIsDropped)
{
    servertest::FixtureData data;
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = data.Folder();
    o.HttpTimeoutMs = 200;
    ASSERT_TRUE(srv.Start(o));
    RawClient c;
    ASSERT_TRUE(c.Connect(srv.HttpPort()));
    // The blank line that ends a head is missing, so the server can only go on waiting or give up.
    ASSERT_TRUE(c.Send("GET /help.jsp HTTP/1.1\r\n"));
    EXPECT_TRUE(c.WaitClosed(3000));
    // A client that trickles its head in a byte at a time is cut off as
    // well: the time-out runs from the accept, not from the last byte.
    RawClient slow;
    ASSERT_TRUE(slow.Connect(srv.HttpPort()));
    ASSERT_TRUE(slow.Send("GET /help.jsp HTTP/1.1\r\nX-Slow: "));
    bool closed = false;
    // Each pause of 100 ms is shorter than the 200 ms time-out, so a timer restarted by every byte
    // would never fire. Thirty rounds bound the test at about 3 seconds.
    for (int i = 0; i < 30 && !closed; ++i) {
        slow.Send("a");
        closed = slow.WaitClosed(100);
    }
    EXPECT_TRUE(closed);
}
