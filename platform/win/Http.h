#pragma once
// The one libcurl wrapper: a single HTTP(S) transfer run on the calling
// (worker) thread. It waits in a poll that Cancel wakes from any thread, so a
// transfer is abandoned at once when its owner goes, and every transfer has
// limits (connect time, total time or a stall time, body size) so that a
// server that accepts and then trickles never holds a worker for ever.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace win {

struct HttpOptions {
    std::string url;
    const char* protocols = "http,https";  // curl's list; redirects stay on http(s)
    long maxRedirects = 0;                 // 0: a redirect is the answer
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 0;               // 0: no limit on the whole transfer
    long stallSeconds = 0;                 // fail when under 1 byte/s this long (0: off)
    bool acceptEncoding = false;           // ask for (and undo) gzip/deflate
    size_t maxBody = 32u * 1024 * 1024;    // the body kept in HttpResult (no sink)
    // Receives the body when set (nothing is kept then); false fails the
    // transfer with "write failed".
    std::function<bool(const char* data, size_t size)> sink;
};

struct HttpResult {
    bool ok = false;         // finished, not cancelled, status below 400
    bool cancelled = false;
    long status = 0;         // 0 for file:// or when nothing came back
    std::string body;
    std::string contentType;
    std::string error;       // curl's message, "HTTP <status>", "the body is too large"
};

class HttpTransfer {
public:
    HttpTransfer() = default;
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Runs the transfer to its end; once per object.
    HttpResult Run(const HttpOptions& options);
    // From any thread, before or during Run: Run returns cancelled soon after.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // The announced length of the body (-1 when not known); valid while the
    // sink runs.
    int64_t ContentLength() const;

private:
    std::atomic<bool> cancelled_{false};
    std::mutex lock_;
    void* multi_ = nullptr; // under lock_ while Run polls
    void* easy_ = nullptr;  // the worker's own
};

} // namespace win
