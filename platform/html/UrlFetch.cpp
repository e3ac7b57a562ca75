#include "platform/html/UrlFetch.h"

#include "platform/win/Synchronize.h"

#include <thread>

namespace html {

std::shared_ptr<Fetch> Fetch::Start(const std::string& url, int timeoutMs, Done done)
{
    auto f = std::shared_ptr<Fetch>(new Fetch());
    f->done_ = std::move(done);
    std::thread(Run, f, url, timeoutMs).detach();
    return f;
}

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
