// The program's pages and pictures as they arrive over HTTP, from a web server
// on the loopback that answers what the input says, before and after their
// bytes reach the view.
//
// html::Fetch: the callback runs exactly once unless the fetch was cancelled
// first, and never after a Cancel on the UI thread; the result is ok exactly
// when an answer below 400 came with its whole body, and then its body is
// exactly the body the server sent (chunks joined); a body announced past
// the cap is never ok (the cap itself, 32 MB, is too much to send per input:
// an announced length one past it, with a short body, stands for it).
//
// The view (html::HtmlWindow): once its page's fetch ends it shows the
// page's own document or the error page, never a short page taken for a
// whole one; its pictures then draw exactly as in a second view of the same
// page read from files, with only the pictures whose answers must load, as
// the bytes those answers carried (a failed fetch draws nothing, a picture
// that loads draws as its bytes decode); and it may be destroyed while its
// fetches still run.
//
// Input: byte 0, then answers separated by "~~next~~".
//   byte 0 bit 0: the view (else html::Fetch alone)
//   bits 1-2: html::Fetch: Cancel never / at once / once the server answered
//             / once the result was posted; the view: destroyed never /
//             at once / once its page is in (its pictures' answers held
//             back until it is gone)
// An answer: a byte of status and type, then the answer in the form of
// fuzz/HttpAnswer.h (the cap: html::Fetch::kMaxBody).
//   bits 0-2: 200, 200, 201, 299, 302 (a redirect), 399, 404, 500
//   bits 3-5: where a redirect goes (answer number, modulo their count)
//   bits 6-7: no Content-Type, text/html in UTF-8, in GBK, image/gif
// The first answer answers "/" (the page, the fetch), answer k "/k" (a
// picture written src="k"); any other path, the first.

#include "fuzz/HttpAnswer.h"
#include "fuzz/RunFolder.h"
#include "platform/html/Dom.h"
#include "platform/html/HtmlWindow.h"
#include "platform/html/UrlFetch.h"
#include "platform/win/Clock.h"
#include "platform/win/Gdi.h"
#include "platform/win/Screen.h"
#include "platform/win/Synchronize.h"
#include "platform/win/Window.h"
#include "platform/win/drivers/headless/Headless.h"

#include <dirent.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace win;

namespace {

constexpr std::string_view kSeparator = "~~next~~";
constexpr int kTimeoutMs = 3000; // the loopback answers at once; a hang is the finding
constexpr int kWidth = 200, kHeight = 150;

const char* const kStatus[8] = {"200 OK",   "200 OK",  "201 Created",   "299 Odd",
                                "302 Found", "399 Odd", "404 Not Found", "500 Internal Server Error"};
const int kCode[8] = {200, 200, 201, 299, 302, 399, 404, 500};
const char* const kType[4] = {"", "Content-Type: text/html; charset=utf-8\r\n",
                              "Content-Type: text/html; charset=gbk\r\n", "Content-Type: image/gif\r\n"};

struct Reply {
    fuzzhttp::Answer answer;
    bool raw = false;
    int code = 0;
    int redirectTo = -1;
    bool typed = false; // sent with a Content-Type
};

// What a fetch of an answer must end with: Either when the input leaves it
// open (bytes sent as they stand, a body that ends with the connection).
struct Expect {
    enum { Succeed, Fail, Either } must = Either;
    std::string body;
    size_t last = 0; // the answer that ended it, after any redirects
};

Expect Expected(const std::vector<Reply>& replies, size_t at)
{
    // The fetcher follows ten redirects; the eleventh answer may not be one.
    for (int hop = 0;; ++hop) {
        const Reply& r = replies[at];
        if (r.raw)
            return {};
        if (r.redirectTo >= 0) {
            if (hop == 10)
                return {Expect::Fail, {}, at};
            at = static_cast<size_t>(r.redirectTo);
            continue;
        }
        if (r.code >= 400 || r.answer.mustFail)
            return {Expect::Fail, {}, at};
        return r.answer.whole ? Expect{Expect::Succeed, *r.answer.whole, at} : Expect{};
    }
}

// The answer a path asks for: "/k" answer k, anything else the first.
size_t AnswerOf(std::string_view path, size_t count)
{
    size_t k = 0;
    bool digits = false;
    for (char c : path) {
        if (c < '0' || c > '9')
            break;
        k = (k * 10 + static_cast<size_t>(c - '0')) % 1000;
        digits = true;
    }
    return digits ? k % count : 0;
}

// The loopback server: answers every connection until it is stopped.
class Server {
public:
    explicit Server(const std::vector<Reply>& replies) : replies_(replies)
    {
        listener_ = fuzzloop::Listen(&port_);
        thread_ = std::thread([this] {
            while (fuzzhttp::ServeOne(listener_, [this](const std::string& head) {
                // "GET /k HTTP/1.1"
                const size_t slash = head.find(' ');
                const std::string_view path =
                    slash == std::string::npos ? std::string_view() : std::string_view(head).substr(slash + 2);
                if (!path.empty() && path[0] >= '0' && path[0] <= '9' && path.find("?via ") == std::string::npos) {
                    std::unique_lock<std::mutex> lock(mutex_);
                    released_.wait(lock, [this] { return !held_; });
                }
                return replies_[AnswerOf(path, replies_.size())].answer.bytes;
            }))
                ++served_;
        });
    }
    ~Server()
    {
        Release();
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }
    std::string Url(const std::string& path = "") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    int Served() const { return served_; }
    // Every picture's answer waits until Release (a redirect's target,
    // asked for as "/k?via", does not).
    void Hold() { held_ = true; }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

private:
    const std::vector<Reply>& replies_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<int> served_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::thread thread_;
};

int Threads()
{
    DIR* d = opendir("/proc/self/task");
    if (!d)
        std::abort();
    int n = 0;
    while (const dirent* e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    return n;
}

// Runs the UI thread's messages and posted calls until done().
template <class Done>
void PumpUntil(Done done)
{
    while (!done()) {
        PumpMessages();
        std::this_thread::yield();
    }
}

// Waits until every fetch's worker has ended (each posts its result before
// it ends) and every posted result ran.
void Settle(int threads)
{
    PumpUntil([threads] {
        if (Threads() > threads || PendingCallCount() > 0)
            return false;
        PumpMessages(); // what the results posted in turn (a repaint, a completion)
        return Threads() <= threads && PendingCallCount() == 0;
    });
}

void CheckFetch(const std::vector<Reply>& replies, int cancelWhen, int threads)
{
    const Server server(replies);
    int calls = 0;
    html::FetchResult got;
    const auto fetch =
        html::Fetch::Start(server.Url(), kTimeoutMs, [&calls, &got](const html::FetchResult& r) {
            ++calls;
            got = r;
        });
    if (cancelWhen == 1) {
        fetch->Cancel();
    } else if (cancelWhen == 2) {
        while (server.Served() == 0)
            std::this_thread::yield();
        fetch->Cancel();
    } else if (cancelWhen == 3) {
        // The result waits on the UI thread's queue, not yet handed over.
        while (PendingCallCount() == 0)
            std::this_thread::yield();
        fetch->Cancel();
    } else {
        PumpUntil([&calls] { return calls > 0; });
    }
    Settle(threads + 1);
    if (calls != (cancelWhen ? 0 : 1))
        __builtin_trap(); // a callback twice, never, or after a Cancel
    if (cancelWhen)
        return;
    if (got.ok && (got.status >= 400 || got.body.size() > html::Fetch::kMaxBody))
        __builtin_trap();
    const Expect e = Expected(replies, 0);
    if (e.must == Expect::Fail && got.ok)
        __builtin_trap(); // an error or a short body taken for a whole one
    if (e.must == Expect::Succeed && (!got.ok || got.body != e.body))
        __builtin_trap(); // a whole body refused, or not the bytes sent
}

// The document a page's body makes, read either way the view may read it.
bool IsPage(html::Document& shown, const std::string& body)
{
    const std::string s = shown.Serialize();
    html::Document d;
    d.Load(body);
    if (d.Serialize() == s)
        return true;
    d.LoadUtf8(body);
    return d.Serialize() == s;
}

bool IsErrorPage(html::Document& shown)
{
    // Its heading as the view's own markup gives it (the clang tree keeps
    // literals in UTF-8).
    static const std::string heading = [] {
        html::Document d;
        d.Load("<b>无法显示该网页</b>");
        return d.InnerText(d.Body());
    }();
    return shown.InnerText(shown.Body()).rfind(heading, 0) == 0;
}

struct View {
    HWND top = 0;
    html::HtmlWindow* view = nullptr;
};

// A view of the page at `folder` + `page`; of its pictures, only those at
// `folder` + k (a number) that allow takes load, the others show as missing
// (they would leave the loopback, or name their answer in a way the server
// and this target might read apart).
View Open(const std::string& folder, const std::string& page, std::function<bool(size_t picture)> allow)
{
    View v;
    v.top = CreateWindowEx(0, "HtmlFetchTop", "t", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0, nullptr);
    const HWND h = html::HtmlWindow::Create(v.top, RECT{0, 0, kWidth, kHeight});
    v.view = html::HtmlWindow::FromHandle(h);
    if (!v.view)
        std::abort();
    v.view->timeoutMs = kTimeoutMs;
    v.view->SetImageFilter([folder, allow](const std::string& url) {
        // Numbers as written plainly: "01" would name answer 1 at the server
        // and no file here.
        if (url.size() <= folder.size() || url.compare(0, folder.size(), folder) != 0 ||
            url.size() > folder.size() + 3 || (url[folder.size()] == '0' && url.size() > folder.size() + 1))
            return false;
        for (size_t i = folder.size(); i < url.size(); ++i)
            if (url[i] < '0' || url[i] > '9')
                return false;
        return allow(static_cast<size_t>(std::atoi(url.c_str() + folder.size())));
    });
    v.view->Navigate(folder + page);
    return v;
}

std::vector<uint32_t> Picture(html::HtmlWindow& view)
{
    uint32_t* bits = nullptr;
    const HBITMAP canvas = CreateDIBSection32(kWidth, kHeight, &bits);
    if (!canvas || !bits)
        std::abort();
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, canvas);
    view.PaintTo(dc, RECT{0, 0, kWidth, kHeight});
    std::vector<uint32_t> out(bits, bits + kWidth * kHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    return out;
}

void CheckView(const std::vector<Reply>& replies, int destroyWhen, int threads)
{
    Server server(replies);
    if (destroyWhen == 2)
        server.Hold(); // its pictures still on their way when it goes
    const size_t count = replies.size();
    std::set<size_t> asked; // the pictures it fetches
    View v = Open(server.Url(), "", [&asked, count](size_t k) {
        if (k >= count)
            return false;
        asked.insert(k);
        return true;
    });
    if (destroyWhen == 1) {
        DestroyWindow(v.top); // the page still on its way: no callback may reach the freed view
        Settle(threads + 1);
        return;
    }
    PumpUntil([&v] { return !v.view->Busy(); });
    html::Document& doc = v.view->GetDocument();
    const Expect page = Expected(replies, 0);
    if (page.must == Expect::Succeed && !IsPage(doc, page.body))
        __builtin_trap(); // not the page sent
    if (page.must == Expect::Fail && !IsErrorPage(doc))
        __builtin_trap(); // a failed page (a short one, an error's body) shown
    PaintAllNow(); // laid out: its pictures are asked for
    if (destroyWhen == 2) {
        DestroyWindow(v.top);
        server.Release();
        Settle(threads + 1);
        return;
    }
    Settle(threads + 1);
    // The same page and pictures read from files, past the fetcher: a
    // picture that must load as the bytes its answer carried, one that must
    // fail not at all. Pictures that may do either, or a page read another
    // way (a file's encoding is told from its bytes only, a fetched page's
    // from its Content-Type first), leave nothing to compare.
    const std::string& folder = FuzzRunFolder();
    std::set<size_t> read;
    bool open = page.must != Expect::Succeed || replies[page.last].typed;
    if (!open) {
        std::ofstream(folder + "page.htm", std::ios::binary | std::ios::trunc) << page.body;
        for (size_t k = 0; k < count; ++k) {
            const Expect e = Expected(replies, k);
            std::filesystem::remove(folder + std::to_string(k));
            if (e.must == Expect::Succeed)
                std::ofstream(folder + std::to_string(k), std::ios::binary | std::ios::trunc) << e.body;
        }
        View ref = Open(folder, "page.htm", [&replies, &read, &open, count](size_t k) {
            if (k >= count)
                return false;
            read.insert(k);
            const Expect e = Expected(replies, k);
            open = open || e.must == Expect::Either;
            return e.must == Expect::Succeed;
        });
        PaintAllNow();
        Settle(threads + 1);
        if (!open && read == asked && ref.view->GetDocument().Serialize() == doc.Serialize() &&
            Picture(*v.view) != Picture(*ref.view))
            __builtin_trap(); // a picture that failed drawn, or one drawn unlike its bytes
        DestroyWindow(ref.top);
    }
    DestroyWindow(v.top);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// One view of a plain page before the first input (the window system set
// up, the first window and document made): what every later input reuses,
// so that no input's time holds it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char kPage[] = "<html><body><p>x</p></body></html>";
    std::string in = {char(0x01), char(0x40), char(0x01), char(sizeof kPage - 1), char(0)};
    in += kPage;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.data()), in.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        if (!headless::Use())
            std::abort();
        SetUiThread();
        SetScreenGeometryForTests(SIZE{}, RECT{});
        ResetWindowSystemForTests();
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "HtmlFetchTop";
        RegisterClass(wc);
        return true;
    }();
    // Pictures that move would draw differently in two views at two times.
    static ScopedVirtualClock clock(5000);
    SetPumpStep(0);
    (void)ready;
    if (size < 1)
        return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<Reply> replies;
    for (size_t at = 0; at <= in.size();) {
        size_t end = in.find(kSeparator, at);
        if (end == std::string_view::npos)
            end = in.size();
        const std::string_view piece = in.substr(at, end - at);
        at = end + kSeparator.size();
        if (piece.size() < 4)
            continue;
        const uint8_t kind = static_cast<uint8_t>(piece[0]);
        Reply r;
        r.code = kCode[kind & 7];
        r.raw = piece[1] & 0x80;
        r.typed = (kind >> 6) != 0;
        r.answer = fuzzhttp::Build(piece.substr(1), html::Fetch::kMaxBody,
                                   std::string("HTTP/1.1 ") + kStatus[kind & 7] + "\r\n" + kType[kind >> 6]);
        if (r.raw && fuzzhttp::MayRedirect(r.answer.bytes))
            return 0; // it would leave the loopback
        if (!r.raw && r.code == 302)
            r.redirectTo = (kind >> 3) & 7;
        replies.push_back(std::move(r));
    }
    if (replies.empty())
        return 0;
    for (Reply& r : replies)
        if (r.redirectTo >= 0) {
            r.redirectTo %= static_cast<int>(replies.size());
            r.answer.bytes = "HTTP/1.1 302 Found\r\nLocation: /" + std::to_string(r.redirectTo) +
                             "?via\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }

    const int threads = Threads();
    const int when = (data[0] >> 1) & 3;
    if (data[0] & 1)
        CheckView(replies, when, threads);
    else
        CheckFetch(replies, when, threads);
    html::Fetch::StopAll();
    return 0;
}
