#include "platform/html/UrlFetch.h"

#include "platform/win/Synchronize.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace html {

namespace {

struct Transfer {
    Fetch* fetch = nullptr;
    FetchResult result;
    bool tooBig = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->result.body.size() + n > Fetch::kMaxBody) {
        t->tooBig = true;
        return 0; // ends the transfer with an error
    }
    t->result.body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<Transfer*>(user)->fetch->Cancelled() ? 1 : 0;
}

} // namespace

std::shared_ptr<Fetch> Fetch::Start(const std::string& url, int timeoutMs, Done done)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto f = std::shared_ptr<Fetch>(new Fetch());
    f->done_ = std::move(done);
    std::thread(Run, f, url, timeoutMs).detach();
    return f;
}

void Fetch::Run(std::shared_ptr<Fetch> self, std::string url, int timeoutMs)
{
    Transfer t;
    t.fetch = self.get();
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.result.error = "cannot start a transfer";
    } else {
        char err[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, err);
        CURLcode rc = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.result.status);
        char* ct = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) t.result.contentType = ct;
        if (rc != CURLE_OK) {
            t.result.error = t.tooBig ? "the page is too large" : (err[0] ? err : curl_easy_strerror(rc));
        } else if (t.result.status >= 400) {
            t.result.error = "HTTP " + std::to_string(t.result.status);
        } else {
            t.result.ok = true;
        }
        curl_easy_cleanup(curl);
    }
    if (!t.result.ok) t.result.body.clear();
    win::PostCall([self, r = std::move(t.result)] {
        if (!self->Cancelled() && self->done_) self->done_(r);
        self->done_ = nullptr;
    });
}

} // namespace html
