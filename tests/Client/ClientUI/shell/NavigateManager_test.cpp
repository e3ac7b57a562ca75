#include "Client/ClientUI/shell/NavigateManager.h"

#include "support/FormTestKit.h"
#include "platform/components/Label.h"
#include "platform/components/Timer.h"
#include "platform/win/Encoding.h"
#include "support/PendingCalls.h"
#include "server/DemoServer.h"
#include "skin/controls/bsSkinExCtrls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string U8(std::u8string_view s) { return std::string(win::Utf8Bytes(s)); }

// A web server of one page on a loopback port. Answering, it reads a request
// head and sends the page it holds; silent, it accepts connections and never
// says a word.
class PageServer {
public:
    explicit PageServer(bool silent) : silent_(silent)
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~PageServer()
    {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listen_);
    }
    std::string URL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/getLeftList.jsp"; }
    void SetPage(std::string status, std::string body)
    {
        std::lock_guard lock(mutex_);
        status_ = std::move(status);
        body_ = std::move(body);
    }
    int Requests() const { return requests_; }

private:
    void Loop()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            if (silent_) {
                held_.push_back(fd);
                ++requests_;
                continue;
            }
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                head.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                reply = "HTTP/1.1 " + status_ + "\r\nContent-Length: " + std::to_string(body_.size()) +
                        "\r\nConnection: close\r\n\r\n" + body_;
            }
            // Counted before the answer leaves: the client may act on it before this thread runs again.
            ++requests_;
            (void)!::write(fd, reply.data(), reply.size());
            ::close(fd);
        }
    }

    bool silent_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::mutex mutex_;
    std::string status_ = "200 OK";
    std::string body_;
};

class NavigateManagerTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        win::SetUiThread();
        list = std::make_unique<TbsSkinOfficeListBox>(nullptr);
        list->SetBounds(0, 0, 200, 400);
        count = std::make_unique<TLabel>(nullptr);
        count->SetCaption("old");
    }
    void TearDown() override
    {
        nav.reset();
        list.reset();
        count.reset();
        FormTest::TearDown();
    }
    void Make(const std::string& url = "http://127.0.0.1:7480/getLeftList.jsp")
    {
        nav = std::make_unique<TNavigateManager>(list.get(), count.get(), url);
    }
    // Each list box item as "title|caption|image index".
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list->Items()->Count(); ++i) {
            const TbsSkinOfficeItem* it = list->Items()->GetItem(i);
            out.push_back(it->Title() + "|" + it->Caption() + "|" + std::to_string(it->ImageIndex()));
        }
        return out;
    }
    std::vector<TbsSkinOfficeItem*> ItemObjects() const
    {
        std::vector<TbsSkinOfficeItem*> out;
        for (int i = 0; i < list->Items()->Count(); ++i) out.push_back(list->Items()->GetItem(i));
        return out;
    }
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms)
    {
        return win::WaitWhileSynchronizing(done, limit);
    }

    std::unique_ptr<TbsSkinOfficeListBox> list;
    std::unique_ptr<TLabel> count;
    std::unique_ptr<TNavigateManager> nav;
};

// An element of the page.
std::string Cat(int id, const std::string& name, int img, int online, const std::string& url = "list.jsp")
{
    return "{\"itemid\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"kindid\":0,\"imgid\":" +
           std::to_string(img) + ",\"count\":" + std::to_string(online) + ",\"url\":\"" + url + "\"}";
}
std::string Page(const std::string& total, const std::vector<std::string>& cats)
{
    std::string s = "response({\"total\":\"" + total + "\",\"area\":[";
    for (size_t i = 0; i < cats.size(); ++i) s += (i ? "," : "") + cats[i];
    return s + "]})";
}

// ---------------------------------------------------------------- parsing

TEST_F(NavigateManagerTest, ParsesTheResponseCallAndRejectsEverythingElse)
{
    Make();
    const std::string okElement = R"({"itemid":1,"name":"A","kindid":0,"imgid":2,"count":3,"url":"u"})";
    struct Case {
        std::string body;
        bool ok;
        std::string total;                // the label afterwards
        std::vector<std::string> records; // id:name:kind:img:count:url
    } cases[] = {
        {U8(u8R"(response({"total":"1520","area":[{"itemid":1,"name":"聊天大厅","kindid":4,"imgid":"2","count":36,"url":"a.jsp?k=1"}]}))"),
         true, "1520", {"1:聊天大厅:4:2:36:a.jsp?k=1"}},
        // Blanks around, a closing ";", numbers as text and as whole doubles.
        {" \r\n response({\"total\":77,\"area\":[{\"itemid\":\"-5\",\"name\":\"B\",\"kindid\":\"0\",\"imgid\":1.0,"
         "\"count\":-1,\"url\":\"\"}]}) ;\n",
         true, "77", {"-5:B:0:1:-1:"}},
        // The service's own code page, with a trail byte that reads as "\".
        {"response({\"total\":\"9\",\"area\":[{\"itemid\":7,\"name\":\"乗音乐\",\"kindid\":0,\"imgid\":3,\"count\":0,"
         "\"url\":\"m.jsp\"}]})",
         true, "9", {"7:乗音乐:0:3:0:m.jsp"}},
        // Missing text fields are empty; missing or malformed numbers skip the element.
        {"response({\"total\":\"2\",\"area\":[{\"itemid\":8,\"kindid\":0,\"imgid\":1,\"count\":1},"
         "{\"itemid\":9,\"name\":\"x\",\"imgid\":1,\"count\":1,\"url\":\"\"}," +
             okElement + "]})",
         true, "2", {"8::0:1:1:", "1:A:0:2:3:u"}},
        // Wrong types: fraction, out of range, hexadecimal, sign, text where a
        // number belongs, an array where text belongs; a non-object element.
        {"response({\"total\":{},\"area\":["
         R"({"itemid":1.5,"name":"a","kindid":0,"imgid":1,"count":1,"url":""},)"
         R"({"itemid":4294967296,"name":"a","kindid":0,"imgid":1,"count":1,"url":""},)"
         R"({"itemid":"0x10","name":"a","kindid":0,"imgid":1,"count":1,"url":""},)"
         R"({"itemid":"+3","name":"a","kindid":0,"imgid":1,"count":1,"url":""},)"
         R"({"itemid":2,"name":"a","kindid":0,"imgid":1,"count":"many","url":""},)"
         R"({"itemid":3,"name":["a"],"kindid":0,"imgid":1,"count":1,"url":""},)"
         R"(5,null,)" +
             okElement + "]})",
         true, "old", {"1:A:0:2:3:u"}},
        // A repeated id keeps its first element.
        {"response({\"area\":[" + okElement + R"(,{"itemid":1,"name":"B","kindid":0,"imgid":1,"count":1,"url":""}]}))",
         true, "old", {"1:A:0:2:3:u"}},
        // Names are cut to 50 bytes, never inside a character.
        {Page("1", {Cat(1, "a" + std::string(24, 'x') + "一二三四五六七八九十一二三", 1, 1)}), true, "1",
         {"1:a" + std::string(24, 'x') + "一二三四五六七八九十一二:0:1:1:list.jsp"}},
        {"response({})", true, "old", {}},
        {"response({\"total\":\"3\",\"area\":{}})", true, "3", {}},
        {"", false, "old", {}},
        {"garbage", false, "old", {}},
        {"callback({\"total\":\"1\"})", false, "old", {}},
        {"response([1,2])", false, "old", {}},
        {"response({\"total\":})", false, "old", {}},
        {"response({\"total\":\"1\"} {})", false, "old", {}},
        {"response({\"total\":\"1\"}", false, "old", {}},
        {"response({\"total\":\"1\"}));", false, "old", {}},
        {"response ({\"total\":\"1\"})", false, "old", {}},
        {std::string("response({\"total\":\"\xff\xfe\"})"), true, "??", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        count->SetCaption("old");
        EXPECT_EQ(nav->ParseResponse(c.body), c.ok);
        EXPECT_EQ(count->GetCaption(), c.total);
        std::vector<std::string> got;
        for (const auto& r : nav->IncomingItems())
            got.push_back(std::to_string(r->ItemID) + ":" + r->Name + ":" + std::to_string(r->KindID) + ":" +
                          std::to_string(r->ImgID) + ":" + std::to_string(r->Count) + ":" + r->URL);
        EXPECT_EQ(got, c.records);
    }
}

// ---------------------------------------------------------------- merging

TEST_F(NavigateManagerTest, MergesInPlace)
{
    Make();
    nav->ResultReceived(Page("10", {Cat(1, "A", 1, 5), Cat(2, "B", 2, 0), Cat(3, "C", 3, -1)}), true);
    EXPECT_EQ(count->GetCaption(), "10");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:5|0", "B|当前在线人数:0|1", "C||2"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->Items()->GetItem(i)->Data(), reinterpret_cast<intptr_t>(nav->CurrentItems()[i].get()));
    const auto before = ItemObjects();

    // The same categories with new counts: captions change, nothing moves.
    nav->ResultReceived(Page("11", {Cat(1, "A", 1, 6), Cat(2, "B", 2, 0), Cat(3, "C", 3, 4)}), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:6|0", "B|当前在线人数:0|1", "C|当前在线人数:4|2"}));
    EXPECT_EQ(ItemObjects(), before);

    // The image number counts in its low 16 bits only.
    nav->ResultReceived(Page("11", {Cat(1, "A", 1 + 65536, 6), Cat(2, "B2", 5, 0), Cat(3, "C", 3, 4)}), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:6|0", "B2|当前在线人数:0|4", "C|当前在线人数:4|2"}));
    EXPECT_EQ(ItemObjects(), before);

    // A page in another order moves nothing; a new category is appended, a
    // vanished one goes.
    nav->ResultReceived(Page("12", {Cat(4, "D", 1, 1), Cat(3, "C", 3, 4), Cat(1, "A", 1, 6)}), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:6|0", "C|当前在线人数:4|2", "D|当前在线人数:1|0"}));
    EXPECT_EQ(list->Items()->GetItem(0), before[0]);
    EXPECT_EQ(list->Items()->GetItem(1), before[2]);
    ASSERT_EQ(nav->CurrentItems().size(), 3u);
    EXPECT_TRUE(nav->IncomingItems().empty());

    // Pages that bring no categories, or that fail, leave the list alone.
    const auto shown = Shown();
    for (const char* body : {"response({\"total\":\"0\",\"area\":[]})", "not a page", ""}) {
        SCOPED_TRACE(body);
        nav->ResultReceived(body, true);
        EXPECT_EQ(Shown(), shown);
    }
    EXPECT_EQ(count->GetCaption(), "0");
    nav->ResultReceived(Page("99", {Cat(9, "Z", 1, 1)}), false);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(count->GetCaption(), "0");
}

TEST_F(NavigateManagerTest, AnItemTakenOutOfTheListIsShownAnew)
{
    Make();
    nav->ResultReceived(Page("1", {Cat(1, "A", 1, 1), Cat(2, "B", 1, 1)}), true);
    list->Items()->Delete(0);
    nav->ResultReceived(Page("1", {Cat(1, "A", 1, 2), Cat(2, "B", 1, 2)}), true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"B|当前在线人数:2|0", "A|当前在线人数:2|0"}));
}

// ---------------------------------------------------------------- clicks

TEST_F(NavigateManagerTest, ClickAddressesCarryTheCredentialsOnlyToTheService)
{
    const std::string page = "http://127.0.0.1:7480/getLeftList.jsp";
    const std::string creds = "UserID=10001&UserPass=0123abcd";
    struct Case {
        std::string page, url, want;
    } cases[] = {
        {page, "roomListNew.jsp?area=1", "http://127.0.0.1:7480/roomListNew.jsp?area=1&" + creds},
        {page, "http://127.0.0.1:7480/list.jsp", "http://127.0.0.1:7480/list.jsp?" + creds},
        {page, "HTTP://127.0.0.1:7480/list.jsp", "HTTP://127.0.0.1:7480/list.jsp?" + creds},
        {page, "/a/b.jsp", "http://127.0.0.1:7480/a/b.jsp?" + creds},
        {page, "//127.0.0.1:7480/c.jsp", "http://127.0.0.1:7480/c.jsp?" + creds},
        {page, "list.jsp#top", "http://127.0.0.1:7480/list.jsp?" + creds + "#top"},
        {page, "a%25s%d.jsp", "http://127.0.0.1:7480/a%25s%d.jsp?" + creds},
        {"http://h/sub/getLeftList.jsp?x=/y", "list.jsp", "http://h/sub/list.jsp?" + creds},
        {"http://h", "list.jsp", "http://h/list.jsp?" + creds},
        // Elsewhere nothing is appended.
        {page, "http://other.example/list.jsp", "http://other.example/list.jsp"},
        {page, "http://127.0.0.1:7480@other.example/x", "http://127.0.0.1:7480@other.example/x"},
        {page, "http://127.0.0.1:7481/list.jsp", "http://127.0.0.1:7481/list.jsp"},
        {page, "room:1001,0,0,0", "room:1001,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page + " + " + c.url);
        EXPECT_EQ(NavigateClickURL(c.page, c.url, 10001, "0123abcd"), c.want);
    }
}

TEST_F(NavigateManagerTest, ClickFindsTheItemUnderTheMouse)
{
    Make();
    nav->ResultReceived(Page("1", {Cat(1, "A", 1, 1, "a.jsp"), Cat(2, "B", 1, 1, "b.jsp?x=1"), Cat(3, "C", 1, 1, "")}),
                        true);
    list->CalcItemRects();
    const auto at = [&](int i) { return list->Items()->GetItem(i)->ItemRect; };
    EXPECT_EQ(nav->ItemClickURL(at(0).left + 1, at(0).top + 1, 7, "ab"),
              "http://127.0.0.1:7480/a.jsp?UserID=7&UserPass=ab");
    EXPECT_EQ(nav->ItemClickURL(at(1).left + 1, at(1).bottom - 1, 7, "ab"),
              "http://127.0.0.1:7480/b.jsp?x=1&UserID=7&UserPass=ab");
    EXPECT_EQ(nav->ItemClickURL(at(2).left + 1, at(2).top + 1, 7, "ab"), "");
    EXPECT_EQ(nav->ItemClickURL(at(2).left + 1, at(2).bottom + 50, 7, "ab"), "");
}

// ---------------------------------------------------------------- fetching

TEST_F(NavigateManagerTest, FetchesFromTheDemoService)
{
    server::DemoServer srv;
    server::DemoServerOptions o;
    o.DataFolder = std::string(std::getenv("QUENLO_SOURCE_DIR")) + "/data/server/";
    std::string err;
    ASSERT_TRUE(srv.Start(o, &err)) << err;
    Make("http://127.0.0.1:" + std::to_string(srv.HttpPort()) + "/getLeftList.jsp");
    EXPECT_FALSE(nav->RefreshTimer()->GetEnabled());
    nav->Start();
    EXPECT_TRUE(nav->RefreshTimer()->GetEnabled());
    EXPECT_EQ(nav->RefreshTimer()->GetInterval(), 30000u);
    ASSERT_TRUE(WaitFor([&] { return list->Items()->Count() == 2; }));
    EXPECT_EQ(list->Items()->GetItem(0)->Title(), "聊天大厅");
    EXPECT_EQ(list->Items()->GetItem(1)->Title(), "音乐天地");
    EXPECT_EQ(list->Items()->GetItem(1)->ImageIndex(), 1);
    EXPECT_EQ(list->Items()->GetItem(0)->Caption().rfind("当前在线人数:", 0), 0u);
    EXPECT_NE(count->GetCaption(), "old");
}

TEST_F(NavigateManagerTest, RefreshesEveryThirtySecondsAndKeepsTheListWhenAFetchFails)
{
    PageServer web(false);
    web.SetPage("200 OK", Page("5", {Cat(1, "A", 1, 5)}));
    Make(web.URL());
    nav->Start();
    ASSERT_TRUE(WaitFor([&] { return list->Items()->Count() == 1; }));

    web.SetPage("200 OK", Page("6", {Cat(1, "A", 1, 6)}));
    (*clock).Advance(30000);
    Pump();
    ASSERT_TRUE(WaitFor([&] { return count->GetCaption() == "6"; }));
    EXPECT_EQ(web.Requests(), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:6|0"}));

    // A failed page (HTTP error) delivers nothing; neither does an
    // unreachable server.
    web.SetPage("404 Not Found", Page("7", {Cat(2, "B", 1, 1)}));
    nav->Refresh();
    ASSERT_TRUE(WaitFor([&] { return web.Requests() == 3; }));
    WaitFor([] { return false; }, 200ms);
    EXPECT_EQ(count->GetCaption(), "6");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A|当前在线人数:6|0"}));
}

TEST_F(NavigateManagerTest, ShutsDownPromptlyWhateverTheWorkerIsDoing)
{
    using Steady = std::chrono::steady_clock;
    // Never started, and idle after a fetch.
    Make();
    auto t0 = Steady::now();
    nav.reset();
    EXPECT_LT(Steady::now() - t0, 1s);

    // Stuck in a transfer with a server that never answers.
    {
        PageServer silent(true);
        Make(silent.URL());
        nav->Start();
        const auto waitStart = Steady::now();
        while (silent.Requests() == 0 && Steady::now() - waitStart < 5s) std::this_thread::sleep_for(5ms);
        ASSERT_EQ(silent.Requests(), 1);
        t0 = Steady::now();
        nav.reset();
        EXPECT_LT(Steady::now() - t0, 500ms);
    }

    // With a delivery waiting for the UI thread, which is busy elsewhere: the
    // delivery is dropped and the list is never touched.
    {
        PageServer web(false);
        web.SetPage("200 OK", Page("5", {Cat(1, "A", 1, 5)}));
        Make(web.URL());
        nav->Start();
        ASSERT_TRUE(testutil::WaitForPendingCalls(1, 5s)) << "no delivery waits for the UI thread";
        t0 = Steady::now();
        nav.reset();
        EXPECT_LT(Steady::now() - t0, 500ms);
        EXPECT_EQ(list->Items()->Count(), 0);
        EXPECT_EQ(count->GetCaption(), "old");
    }
}

} // namespace
