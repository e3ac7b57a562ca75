#include "platform/win/Http.h"

#include <curl/curl.h>

namespace win {
namespace {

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
    if (s->result->body.size() + n > s->options->maxBody) {
        s->tooBig = true;
        return 0; // ends the transfer with an error
    }
    s->result->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

} // namespace

void HttpTransfer::Cancel()
{
    cancelled_ = true;
    std::lock_guard lock(lock_);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

int64_t HttpTransfer::ContentLength() const
{
    curl_off_t total = -1;
    if (easy_) curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return total;
}

HttpResult HttpTransfer::Run(const HttpOptions& o)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResult r;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!easy || !multi) {
        if (multi) curl_multi_cleanup(multi);
        if (easy) curl_easy_cleanup(easy);
        r.error = "cannot start a transfer";
        return r;
    }
    easy_ = easy;
    Sink sink{&o, &r};
    char err[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, o.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, o.protocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (o.maxRedirects > 0) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, o.maxRedirects);
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
    if (o.totalTimeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, o.totalTimeoutMs);
    if (o.stallSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, o.stallSeconds);
    }
    if (o.acceptEncoding) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &cancelled_);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, err);
    curl_multi_add_handle(multi, easy);
    {
        std::lock_guard lock(lock_);
        multi_ = multi;
    }
    CURLcode rc = CURLE_ABORTED_BY_CALLBACK;
    bool done = false;
    while (!done && !cancelled_.load()) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE) {
                rc = m->data.result;
                done = true;
            }
        if (!done && running == 0) break;
        if (!done && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    {
        std::lock_guard lock(lock_);
        multi_ = nullptr;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    char* ct = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) r.contentType = ct;
    r.cancelled = cancelled_.load();
    if (r.cancelled) r.error = "cancelled";
    else if (!done) r.error = "the transfer failed";
    else if (rc != CURLE_OK)
        r.error = sink.tooBig ? "the body is too large"
                  : sink.writeFailed ? "write failed"
                  : (err[0] ? err : curl_easy_strerror(rc));
    else if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
    else r.ok = true;
    curl_multi_remove_handle(multi, easy);
    easy_ = nullptr;
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    if (!r.ok) r.body.clear();
    return r;
}

} // namespace win
