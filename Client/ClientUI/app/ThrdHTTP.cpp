#include "Client/ClientUI/app/ThrdHTTP.h"

#include "Client/ClientUI/app/APIUtils.h"

#include <curl/curl.h>

namespace {

size_t OnBodyData(char* AData, size_t ASize, size_t ACount, void* AUser)
{
    auto* body = static_cast<std::string*>(AUser);
    const size_t n = ASize * ACount;
    if (body->size() + n > TThrdHTTP::kMaxBody) return 0; // fails the transfer
    body->append(AData, n);
    return n;
}

} // namespace

TThrdHTTP::TThrdHTTP() : TThread(true)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TThrdHTTP::~TThrdHTTP()
{
    // Execute uses this object's members, so it must have ended before they go.
    Stop();
    if (!Suspended()) {
        try {
            WaitFor();
        } catch (...) {
        }
    }
}

void TThrdHTTP::Request(const std::string& AURL)
{
    {
        std::lock_guard lock(FLock);
        FRequestText = AURL;
    }
    FWake.notify_all();
    Start();
}

void TThrdHTTP::Stop()
{
    Terminate();
    std::lock_guard lock(FLock);
    FWake.notify_all();
    if (FMulti) curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

void TThrdHTTP::Execute()
{
    while (!Terminated()) {
        std::string url;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return Terminated() || !FRequestText.empty(); });
            if (Terminated()) break;
            url.swap(FRequestText);
        }
        Success = Fetch(url);
        if (Success && !Terminated()) Deliver();
    }
}

bool TThrdHTTP::Fetch(const std::string& AURL)
{
    Body.clear();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    bool ok = false;
    if (easy && multi) {
        curl_easy_setopt(easy, CURLOPT_URL, AURL.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
        // Without a limit on the whole transfer a server that accepts and
        // then trickles would hold the worker for ever.
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, TotalTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBodyData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &Body);
        curl_multi_add_handle(multi, easy);
        bool started = false;
        {
            std::lock_guard lock(FLock);
            if (!Terminated()) {
                FMulti = multi;
                started = true;
            }
        }
        // The multi interface waits in a poll that Stop can wake, so a
        // transfer is abandoned as soon as the worker is asked to end.
        CURLcode result = CURLE_ABORTED_BY_CALLBACK;
        while (started && !Terminated()) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (running == 0) {
                int left = 0;
                while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                    if (msg->msg == CURLMSG_DONE) result = msg->data.result;
                break;
            }
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
        {
            std::lock_guard lock(FLock);
            FMulti = nullptr;
        }
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        ok = result == CURLE_OK && status >= 200 && status < 300;
        curl_multi_remove_handle(multi, easy);
    }
    if (multi) curl_multi_cleanup(multi);
    if (easy) curl_easy_cleanup(easy);
    if (!ok) Body.clear();
    return ok;
}

void TThrdHTTP::Deliver()
{
    try {
        // A stop on the UI thread serves this call while it waits for the
        // worker; the owner may be half gone by then, so nothing is handed on.
        Synchronize([this] {
            if (!Terminated() && OnResult) OnResult(Body, Success);
        });
    } catch (const std::exception& e) {
        WriteLog(std::string("Navigation list: ") + e.what());
    } catch (...) {
        WriteLog("Navigation list: the result handler failed");
    }
}
