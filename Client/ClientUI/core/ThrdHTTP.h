#pragma once
// The navigation list's worker thread.

#include "platform/components/Thread.h"
#include "platform/win/Http.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

// Fetches a page on its own thread whenever asked and hands a successful
// body to OnResult on the UI thread, waiting for it there. Stopping never
// hangs: a transfer in progress is abandoned at once, every transfer has a
// time limit, and a delivery still pending when the worker is stopped is
// dropped.
class TThrdHTTP : public TThread {
public:
    using TResultEvent = std::function<void(const std::string& ABody, bool ASuccess)>;

    TThrdHTTP(); // created suspended
    ~TThrdHTTP() override;

    // Queues a fetch of AURL (one pending request at most; a later one
    // replaces it) and wakes or starts the worker.
    void Request(const std::string& AURL);
    // Terminates the worker and wakes it from any wait.
    void Stop();

    TResultEvent OnResult;
    long ConnectTimeoutMs = 5000;
    long TotalTimeoutMs = 20000;
    static constexpr size_t kMaxBody = 1u << 20;

protected:
    void Execute() override;
    bool Fetch(const std::string& AURL);
    void Deliver();

private:
    std::mutex lock_;
    std::condition_variable wake_;
    std::string requestText_;
    win::HttpTransfer* transfer_ = nullptr; // the transfer in progress, under lock_
    // Written by the worker, read on the UI thread only during Deliver.
    std::string Body;
    bool Success = false;
};
