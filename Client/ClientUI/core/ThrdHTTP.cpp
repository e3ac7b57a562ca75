#include "Client/ClientUI/core/ThrdHTTP.h"

#include "Client/ClientUI/core/APIUtils.h"

#include "platform/win/Http.h"

TThrdHTTP::TThrdHTTP() : TThread(true) {}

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
        std::lock_guard lock(lock_);
        requestText_ = AURL;
    }
    wake_.notify_all();
    Start();
}

void TThrdHTTP::Stop()
{
    Terminate();
    std::lock_guard lock(lock_);
    wake_.notify_all();
    if (transfer_) transfer_->Cancel();
}

void TThrdHTTP::Execute()
{
    while (!Terminated()) {
        std::string url;
        {
            std::unique_lock lock(lock_);
            wake_.wait(lock, [this] { return Terminated() || !requestText_.empty(); });
            if (Terminated()) break;
            url.swap(requestText_);
        }
        Success = Fetch(url);
        if (Success && !Terminated()) Deliver();
    }
}

bool TThrdHTTP::Fetch(const std::string& AURL)
{
    Body.clear();
    win::HttpTransfer transfer;
    {
        // Stop cancels the transfer it finds here, so a stop at any moment
        // abandons it at once.
        std::lock_guard lock(lock_);
        if (Terminated()) return false;
        transfer_ = &transfer;
    }
    win::HttpOptions o;
    o.url = AURL;
    o.connectTimeoutMs = ConnectTimeoutMs;
    // Without a limit on the whole transfer a server that accepts and then
    // trickles would hold the worker for ever.
    o.totalTimeoutMs = TotalTimeoutMs;
    o.maxBody = kMaxBody;
    win::HttpResult r = transfer.Run(o);
    {
        std::lock_guard lock(lock_);
        transfer_ = nullptr;
    }
    const bool ok = r.ok && r.status >= 200 && r.status < 300;
    if (ok) Body = std::move(r.body);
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
