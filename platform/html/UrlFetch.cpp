#include "platform/html/UrlFetch.h"

#include "platform/win/Synchronize.h"

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace html {

namespace {

// The workers, kept joinable: a process must not end while one is inside the
// HTTP library (its first transfer even starts the TLS library, whose exit
// handler would then pull the ground from under it).
struct Worker {
    std::thread thread;
    std::weak_ptr<Fetch> fetch;
    std::shared_ptr<std::atomic<bool>> finished;
};

struct Workers {
    std::mutex lock;
    std::vector<Worker> list;

    void StopAll()
    {
        std::vector<Worker> all;
        {
            std::lock_guard guard(lock);
            all.swap(list);
        }
        for (Worker& x : all)
            if (auto f = x.fetch.lock()) f->Cancel();
        for (Worker& x : all) x.thread.join();
    }
    ~Workers() { StopAll(); }
};

Workers& TheWorkers()
{
    static Workers w;
    return w;
}

} // namespace

std::shared_ptr<Fetch> Fetch::Start(const std::string& url, int timeoutMs, Done done)
{
    auto f = std::shared_ptr<Fetch>(new Fetch());
    f->done_ = std::move(done);
    Workers& w = TheWorkers();
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(w.lock);
        // Those that have ended are joined here, so the list stays short.
        auto firstEnded =
            std::stable_partition(w.list.begin(), w.list.end(), [](const Worker& x) { return !*x.finished; });
        for (auto it = firstEnded; it != w.list.end(); ++it) ended.push_back(std::move(it->thread));
        w.list.erase(firstEnded, w.list.end());
        auto finished = std::make_shared<std::atomic<bool>>(false);
        w.list.push_back(Worker{std::thread([f, url, timeoutMs, finished] {
                                    Run(f, url, timeoutMs);
                                    *finished = true;
                                }),
                                f, finished});
    }
    for (std::thread& t : ended) t.join();
    return f;
}

void Fetch::StopAll() { TheWorkers().StopAll(); }

void Fetch::Run(std::shared_ptr<Fetch> self, std::string url, int timeoutMs)
{
    win::HttpOptions o;
    o.url = std::move(url);
    o.maxRedirects = 10;
    o.connectTimeoutMs = timeoutMs;
    o.totalTimeoutMs = timeoutMs;
    o.acceptEncoding = true;
    o.maxBody = kMaxBody;
    win::HttpResult hr = self->transfer_.Run(o);
    FetchResult result;
    result.ok = hr.ok;
    result.status = hr.status;
    result.body = std::move(hr.body);
    result.contentType = std::move(hr.contentType);
    result.error = hr.error == "the body is too large" ? "the page is too large" : hr.error;
    win::PostCall([self, r = std::move(result)] {
        if (!self->Cancelled() && self->done_) self->done_(r);
        self->done_ = nullptr;
    });
}

} // namespace html
