// The download service fetching from the demo web server and from a server
// that trickles: the messages its window gets, in order and on the UI
// thread, the file it leaves, and cancelling.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/EngineTest.h"
#include "libs/sdk/DownLoadService.h"
#include "libs/sdk/HostApplication.h"
#include "libs/sdk/ShortString.h"
#include "platform/win/Synchronize.h"
#include "server/HttpService.h"

using namespace enginetest;

namespace {

// One message sent to the window. The wParam is not kept; lParam carries the announced size for
// BEGIN, the bytes so far for PROGRESS and 0 for ERROR.
struct Posted {
    uint32_t hwnd, msg;
    intptr_t lParam;
};
// Global because the host's callbacks are plain functions with no context of their own. It has no
// lock: messages are expected on the UI thread, which is also the one that runs the tests.
std::vector<Posted> g_posted;

// Calls still go through the process's own host, so they are run by the same pumping that the
// tests wait with; only the window messages are intercepted.
void PostCallImpl(void (*fn)(void*, int32_t), void* ctx) { sdk::HostApplication()->PostCall(fn, ctx); }
intptr_t SendMessageImpl(uint32_t hwnd, uint32_t msg, uintptr_t, intptr_t lParam)
{
    // A message on the wrong thread fails the test but is still recorded, so the waits below can
    // end.
    EXPECT_TRUE(win::IsUiThread());
    g_posted.push_back({hwnd, msg, lParam});
    return 0;
}
// Posted messages are dropped: a service that reported this way would leave g_posted empty and the
// waits would time out.
int32_t PostMessageImpl(uint32_t, uint32_t, uintptr_t, intptr_t) { return 0; }
const sdk::THostApplication kRecordingHost{sizeof(sdk::THostApplication), PostCallImpl, SendMessageImpl,
                                           PostMessageImpl, nullptr, 0};

// Gives each test a fresh service, an empty folder to save in and an empty record of messages.
class DownLoadService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lib member is built before SetUp runs and has already set the process's own host, so
        // the recording one replaces it here, before the service is made.
        SetApplication(const_cast<sdk::THostApplication*>(&kRecordingHost));
        g_posted.clear();
        svc = lib.NewDownLoadService();
        ASSERT_TRUE(svc);
        char tmpl[] = "/tmp/quenlo-download-test-XXXXXX";
        // The closing slash matters: file names are appended to dir as they are.
        dir = std::string(mkdtemp(tmpl)) + "/";
    }
    void TearDown() override
    {
        // Null when the test has released the service itself. The release comes before the host is
        // switched back and the folder deleted, so the service ends while both are still in place.
        if (svc)
            svc->Release();
        SetApplication(const_cast<sdk::THostApplication*>(sdk::HostApplication()));
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The handle 77 is just a number to recognise: the messages must come back with it as their
    // window.
    sdk::TDownloadTaskRec Task(const std::string& url, const std::string& name = "update.exe")
    {
        sdk::TDownloadTaskRec t{};
        t.Handle = 77;
        EXPECT_TRUE(sdk::WriteZText(t.FileName, name));
        EXPECT_TRUE(sdk::WriteZText(t.SaveDir, dir));
        EXPECT_TRUE(sdk::WriteZText(t.URL, url));
        return t;
    }
    bool Saw(uint32_t msg) const
    {
        for (const Posted& p : g_posted)
            if (p.msg == msg)
                return true;
        return false;
    }
    // Messages arrive on this thread, so it has to pump while it waits; a plain sleep would see
    // none. A message recorded earlier also counts, which is why tests with several cases clear
    // g_posted before each.
    bool WaitFor(uint32_t msg) { return PumpUntil([&] { return Saw(msg); }, 10000); }
    std::string Read(const std::string& name)
    {
        // A file that cannot be opened reads as an empty string, so a missing download shows up as
        // a wrong body.
        std::ifstream f(dir + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // The service's code lives in this library, so svc must be released before this member is
    // destroyed and unloads it.
    Library lib;
    sdk::IDownLoadService* svc = nullptr;
    std::string dir;
};

// Answers one GET with a promised length of `total` (none when negative),
// sends `first` bytes and then nothing until the client goes away, or hangs
// up at once.
class TricklingServer {
public:
    TricklingServer(int64_t total, size_t first, bool hangUp = false)
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the system picks a free one, and getsockname reads it back
        // for the tests' addresses.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Listening starts before the thread does, so a client may connect as soon as the
        // constructor returns, even if accept has not been reached.
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        thread_ = std::thread([this, total, first, hangUp] {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            (void)!recv(c, buf, sizeof buf, 0);
            // Without a length, the end of the connection is the only mark of the body's end.
            const std::string length =
                total >= 0 ? "Content-Length: " + std::to_string(total) + "\r\n" : "Connection: close\r\n";
            const std::string head =
                "HTTP/1.1 200 OK\r\n" + length + "Content-Type: application/octet-stream\r\n\r\n";
            (void)!send(c, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string chunk(64 * 1024, 'z');
            for (size_t left = first; left > 0;) {
                // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a signal
                // that would end the test program. A send may take less than asked, so only what
                // was taken is counted: 100000 bytes need at least two rounds, 65536 and 34464.
                const ssize_t n = send(c, chunk.data(), std::min(left, chunk.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                left -= static_cast<size_t>(n);
            }
            // Holds the connection open until the client closes its end, so closed then tells a
            // test that the client really let go.
            if (!hangUp)
                while (recv(c, buf, sizeof buf, 0) > 0) {
                }
            closed = true;
            close(c);
        });
    }
    ~TricklingServer()
    {
        // The shutdown wakes a thread still waiting in accept, which closing the socket alone
        // would not do. With a client that is being held, join returns only once that client has
        // gone, so a test must cancel its download before the server goes out of scope.
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    uint16_t port = 0;
    std::atomic<bool> closed{false};

private:
    int fd_ = -1;
    std::thread thread_;
};

} // namespace

TEST_F(DownLoadService, FetchesTheUpdateWithBeginProgressComplete)
{
    DataFolder data;
    Service web(data.Path());
    ASSERT_TRUE(web.ok);
    const std::string body = server::UpdateFileBytes();
    const std::string url = "http://127.0.0.1:" + std::to_string(web.srv.HttpPort()) + "/download/update.exe";
    svc->AddTask(Task(url));
    ASSERT_TRUE(WaitFor(sdk::WM_DOWNLOAD_COMPLETE));
    // A little more pumping, so that a stray message after COMPLETE would be recorded and fail the
    // check on the last one.
    Pump(50);

    ASSERT_GE(g_posted.size(), 3u);
    EXPECT_EQ(g_posted.front().msg, sdk::WM_DOWNLOAD_BEGIN);
    EXPECT_EQ(g_posted.front().lParam, static_cast<intptr_t>(body.size()));
    EXPECT_EQ(g_posted.back().msg, sdk::WM_DOWNLOAD_COMPLETE);
    // The last but one message must already report the full size, so a progress display reaches
    // its end before COMPLETE.
    const Posted& last = g_posted[g_posted.size() - 2];
    EXPECT_EQ(last.msg, sdk::WM_DOWNLOAD_PROGRESS);
    EXPECT_EQ(last.lParam, static_cast<intptr_t>(body.size()));
    intptr_t prev = 0;
    // Leaves out BEGIN at the front and COMPLETE at the back. Progress may repeat a value but must
    // not fall.
    for (size_t i = 1; i + 1 < g_posted.size(); ++i) {
        EXPECT_EQ(g_posted[i].msg, sdk::WM_DOWNLOAD_PROGRESS);
        EXPECT_GE(g_posted[i].lParam, prev);
        prev = g_posted[i].lParam;
    }
    for (const Posted& p : g_posted)
        EXPECT_EQ(p.hwnd, 77u);
    EXPECT_EQ(Read("update.exe"), body);
    // No partial file may stay beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(dir + "update.exe.part"));
}

TEST_F(DownLoadService, FailuresPostErrorZeroAndLeaveNoFile)
{
    DataFolder data;
    Service web(data.Path());
    ASSERT_TRUE(web.ok);
    const std::string base = "http://127.0.0.1:" + std::to_string(web.srv.HttpPort());
    const struct {
        std::string url, name;
    } cases[] = {
        {base + "/download/missing.exe", "update.exe"}, // 404
        {base + "/download/update.exe", "../update.exe"}, // would leave the folder
        {"ftp://127.0.0.1/update.exe", "update.exe"},   // not a web address
    };
    for (const auto& c : cases) {
        g_posted.clear();
        // Even a name or address that could be judged at once must fail through a message to the
        // window; the returned id is used only for the removal.
        const int32_t id = svc->AddTask(Task(c.url, c.name));
        ASSERT_TRUE(WaitFor(sdk::WM_DOWNLOAD_ERROR)) << c.url << " " << c.name;
        Pump(50);
        EXPECT_EQ(g_posted.back().msg, sdk::WM_DOWNLOAD_ERROR);
        EXPECT_EQ(g_posted.back().lParam, 0);
        EXPECT_FALSE(Saw(sdk::WM_DOWNLOAD_COMPLETE));
        svc->RemoveTask(id); // also fine after the end
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

// A hostile update server: a body past the cap, a length past it announced,
// a body that ends short. Each fails and leaves nothing to open.
TEST_F(DownLoadService, OversizedOrShortBodiesFailAndLeaveNoFile)
{
    const int64_t cap = sdk::kMaxDownloadBytes;
    // With no length announced, only counting the received bytes can reveal the first case. The
    // last hangs up with 3000 of 5000 bytes missing, which must not pass for a finished file.
    const struct {
        int64_t announced;
        size_t sent;
        const char* what;
    } cases[] = {
        {-1, static_cast<size_t>(cap) + (4u << 20), "no length, a body past the cap"},
        {cap + 1, static_cast<size_t>(cap) + 1, "a length past the cap"},
        {5000, 2000, "a body short of its length"},
    };
    for (const auto& c : cases) {
        g_posted.clear();
        TricklingServer hostile(c.announced, c.sent, true);
        const int32_t id =
            svc->AddTask(Task("http://127.0.0.1:" + std::to_string(hostile.port) + "/download/update.exe"));
        // Waits for either ending, so a wrong COMPLETE is reported at once and not as a timeout.
        // The limit is longer because these bodies run up to the cap.
        ASSERT_TRUE(PumpUntil([&] { return Saw(sdk::WM_DOWNLOAD_ERROR) || Saw(sdk::WM_DOWNLOAD_COMPLETE); }, 30000))
            << c.what;
        Pump(50);
        EXPECT_FALSE(Saw(sdk::WM_DOWNLOAD_COMPLETE)) << c.what;
        EXPECT_EQ(g_posted.back().msg, sdk::WM_DOWNLOAD_ERROR) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.what;
        svc->RemoveTask(id);
    }
}

TEST_F(DownLoadService, RemoveTaskCancelsMidwayAndSilencesTheWindow)
{
    // Promises 2500000 bytes but sends 100000, so the download shows progress and cannot finish
    // before it is removed.
    TricklingServer slow(2500000, 100000);
    const int32_t id = svc->AddTask(Task("http://127.0.0.1:" + std::to_string(slow.port) + "/download/update.exe"));
    ASSERT_TRUE(WaitFor(sdk::WM_DOWNLOAD_PROGRESS));
    EXPECT_EQ(g_posted.front().msg, sdk::WM_DOWNLOAD_BEGIN);
    EXPECT_EQ(g_posted.front().lParam, 2500000);
    svc->RemoveTask(id);
    // Counted right after the removal: a message already on its way must not reach the window
    // either.
    const size_t seen = g_posted.size();
    Pump(200);
    EXPECT_EQ(g_posted.size(), seen);
    // Silence alone could hide a transfer still running; the server seeing the connection close
    // shows that it was given up.
    EXPECT_TRUE(PumpUntil([&] { return slow.closed.load(); }, 5000));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(DownLoadService, ReleasingTheServiceCancelsItsTasks)
{
    TricklingServer slow(2500000, 1000);
    svc->AddTask(Task("http://127.0.0.1:" + std::to_string(slow.port) + "/download/update.exe"));
    ASSERT_TRUE(WaitFor(sdk::WM_DOWNLOAD_BEGIN));
    svc->Release();
    // Keeps TearDown from releasing the service a second time.
    svc = nullptr;
    const size_t seen = g_posted.size();
    Pump(200);
    EXPECT_EQ(g_posted.size(), seen);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}
