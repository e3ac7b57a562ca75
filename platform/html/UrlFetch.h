#pragma once
// HTTP(S) GET (win::HttpTransfer) on a worker thread. The result is posted to the
// UI thread (win::PostCall) and handed to the callback there, unless the
// fetch was cancelled first; Cancel on the UI thread therefore guarantees the
// callback never runs, so its owner may go away right after. A cancelled
// transfer also ends early on the worker (curl's progress callback).

#include "platform/win/Http.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace html {

struct FetchResult {
    bool ok = false;          // a response arrived with status < 400
    long status = 0;
    std::string body;
    std::string contentType;
    std::string error;        // curl's message or "HTTP <status>"
};

class Fetch {
public:
    using Done = std::function<void(const FetchResult&)>;
    // Starts the worker; timeoutMs bounds the whole transfer.
    static std::shared_ptr<Fetch> Start(const std::string& url, int timeoutMs, Done done);
    void Cancel()
    {
        cancelled_ = true;
        transfer_.Cancel();
    }
    bool Cancelled() const { return cancelled_; }
    // Cancels every fetch still running and waits for their workers: called
    // before the program ends. Their callbacks never run.
    static void StopAll();

    // Largest body accepted; beyond it the transfer fails.
    static constexpr size_t kMaxBody = 32u * 1024 * 1024;

private:
    static void Run(std::shared_ptr<Fetch> self, std::string url, int timeoutMs);
    std::atomic<bool> cancelled_{false};
    win::HttpTransfer transfer_;
    Done done_;
};

} // namespace html
