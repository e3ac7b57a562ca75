/*
 * Runs one HTTP transfer, blocking the calling thread, on libcurl functions bound at run time. Run
 * puts an easy handle into a multi handle of its own and alternates multi_perform with multi_poll,
 * while OnData passes the received bytes to the caller's sink or the result's body. Cancel may
 * come from another thread: it sets cancelled_, which the loop and OnProgress read, and wakes the
 * poll through multi_, which lock_ guards. Run clears multi_ under that lock before it frees the
 * handles.
 */
#include "platform/win/Http.h"

#include "platform/win/StartUp.h"
#include "platform/win/SystemLibrary.h"

#include <curl/curl.h>

namespace win {
namespace {

// libcurl is loaded on the first transfer, not with the program: with the
// thirty libraries it pulls in, loading it cost a tenth of start-up.
struct CurlApi {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    // Must stay variadic like libcurl's own declaration; numeric options therefore have to arrive
    // as long, hence the 1L and 0L below.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
};

// Null when the library or one of its functions is missing.
const CurlApi* Curl()
{
    // The outcome is kept for the whole process: a failed load is not tried again, and threads
    // arriving during the first call wait for it.
    static const CurlApi* const api = []() -> const CurlApi* {
        // Loading the library and its thirty dependencies holds the loader's
        // lock for about ten milliseconds, and the UI thread takes that lock
        // for its first thread-local objects: while the program starts, the
        // load waits until the first windows are drawn.
        AwaitStartUpDrawn();
        static CurlApi a{};
        const bool loaded = OpenSystemLibrary("libcurl.so.4", [](void* lib) {
            return BindSymbols(lib, a.global_init, "curl_global_init", a.easy_init, "curl_easy_init",
                               a.easy_cleanup, "curl_easy_cleanup", a.easy_setopt, "curl_easy_setopt",
                               a.easy_getinfo, "curl_easy_getinfo", a.easy_strerror, "curl_easy_strerror",
                               a.multi_init, "curl_multi_init", a.multi_cleanup, "curl_multi_cleanup",
                               a.multi_add_handle, "curl_multi_add_handle", a.multi_remove_handle,
                               "curl_multi_remove_handle", a.multi_perform, "curl_multi_perform",
                               a.multi_info_read, "curl_multi_info_read", a.multi_poll, "curl_multi_poll",
                               a.multi_wakeup, "curl_multi_wakeup");
        });
        if (!loaded) return nullptr;
        // Once, before any handle: the global start is not thread-safe.
        a.global_init(CURL_GLOBAL_DEFAULT);
        return &a;
    }();
    return api;
}

// libcurl reports either refusal by OnData as the same write error, so the flags let Run tell them
// apart.
struct Sink {
    const HttpOptions* options;
    HttpResult* result;
    bool tooBig = false;
    bool writeFailed = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (s->options->sink) {
        if (!s->options->sink(data, n)) {
            s->writeFailed = true;
            return 0;
        }
        return n;
    }
    // A body of exactly maxBody bytes still fits: with a cap of 100 and 90 held, 10 more are
    // appended but 11 end the transfer. A sink gets no such cap.
    if (s->result->body.size() + n > s->options->maxBody) {
        s->tooBig = true;
        return 0; // ends the transfer with an error
    }
    s->result->body.append(data, n);
    return n;
}

// A nonzero return makes libcurl abort, which stops a transfer while multi_perform is still busy.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

void HttpTransfer::Cancel()
{
    // Set before looking at multi_: if Run has not published it yet, the loop sees the flag before
    // its first multi_perform. Run never lowers it, so a later Run on this object ends as
    // cancelled too.
    cancelled_ = true;
    std::lock_guard lock(lock_);
    if (multi_) Curl()->multi_wakeup(static_cast<CURLM*>(multi_));
}

// Gives -1 outside a transfer or while the length is unknown. Call it on the thread inside Run,
// such as from the sink, since lock_ does not cover easy_.
int64_t HttpTransfer::ContentLength() const
{
    curl_off_t total = -1;
    if (easy_) Curl()->easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return total;
}

HttpResult HttpTransfer::Run(const HttpOptions& o)
{
    HttpResult r;
    const CurlApi* const curl = Curl();
    if (!curl) {
        r.error = "cannot load the HTTP library (libcurl.so.4)";
        return r;
    }
    CURL* easy = curl->easy_init();
    CURLM* multi = curl->multi_init();
    if (!easy || !multi) {
        if (multi) curl->multi_cleanup(multi);
        if (easy) curl->easy_cleanup(easy);
        r.error = "cannot start a transfer";
        return r;
    }
    easy_ = easy;
    // The handle keeps pointers to sink and err, so it must be cleaned up before Run returns.
    Sink sink{&o, &r};
    char err[CURL_ERROR_SIZE] = {};
    curl->easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, o.protocols);
    // Redirects stay on HTTP even where o.protocols allows the first URL more.
    curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (o.maxRedirects > 0) {
        curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl->easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects);
    }
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    if (o.totalTimeoutMs > 0) curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    if (o.stallSeconds > 0) {
        curl->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.stallSeconds);
    }
    if (o.acceptEncoding) curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // Without this libcurl would not call OnProgress.
    curl->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl->easy_setopt(easy, CURLOPT_XFERINFODATA, &cancelled_);
    curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, err);
    curl->multi_add_handle(multi, easy);
    {
        std::lock_guard lock(lock_);
        multi_ = multi;
    }
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    bool done = false;
    while (!done && !cancelled_.load()) {
        int running = 0;
        if (curl->multi_perform(multi, &running) != CURLM_OK) break;
        int left = 0;
        while (CURLMsg* m = curl->multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE) {
                rc = m->data.result;
                done = true;
            }
        // Nothing is left running yet no result came, so polling on would never end.
        if (!done && running == 0) break;
        // A wakeup sent just before this call still makes it return at once.
        if (!done && curl->multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    {
        std::lock_guard lock(lock_);
        multi_ = nullptr;
    }
    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    char* ct = nullptr;
    // libcurl owns this string, so it is read before easy_cleanup.
    if (curl->easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) r.contentType = ct;
    r.cancelled = cancelled_.load();
    // Cancelling wins even over a transfer that finished.
    if (r.cancelled) r.error = "cancelled";
    else if (!done) r.error = "the transfer failed";
    else if (rc != CURLE_OK)
        r.error = sink.tooBig ? "the body is too large"
                  : sink.writeFailed ? "write failed"
                  : (err[0] ? err : curl->easy_strerror(rc));
    else if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
    else r.ok = true;
    curl->multi_remove_handle(multi, easy);
    easy_ = nullptr;
    curl->easy_cleanup(easy);
    curl->multi_cleanup(multi);
    // A 404 page arrives as a normal body and is dropped here, though a sink has already received
    // its bytes.
    if (!r.ok) r.body.clear();
    return r;
}

} // namespace win
