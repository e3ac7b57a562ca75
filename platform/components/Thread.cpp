/*
 * Runs Execute on a std::thread and settles who ends the object. Run goes through Execute and
 * DoTerminate, then either deletes the object or sets finished_, which WaitFor and the destructor
 * wait for. mutex_ guards started_, finished_ and thread_; terminated_ and the return value are
 * atomic and are read without it.
 */
#include "platform/components/Thread.h"

#include "platform/win/Synchronize.h"

TThread::TThread(bool createSuspended) : createSuspended_(createSuspended)
{
}

TThread::~TThread()
{
    bool wait = false;
    {
        std::lock_guard lock(mutex_);
        wait = started_ && !finished_ && thread_.get_id() != std::this_thread::get_id();
    }
    if (wait) {
        Terminate();
        try {
            WaitFor();
        } catch (...) {
        }
    }
    std::lock_guard lock(mutex_);
    // A std::thread destroyed while joinable ends the program, so even a finished one is joined
    // here, or detached when the object dies on its own thread.
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
}

void TThread::AfterConstruction()
{
    if (!createSuspended_)
        Start();
}

void TThread::Start()
{
    // The lock is held while thread_ is assigned; Run takes it before it
    // touches thread_.
    std::lock_guard lock(mutex_);
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { Run(); });
}

bool TThread::Finished() const
{
    std::lock_guard lock(mutex_);
    return finished_;
}

bool TThread::Suspended() const
{
    std::lock_guard lock(mutex_);
    return !started_;
}

void TThread::Run()
{
    {
        std::lock_guard lock(mutex_);
    }
    try {
        // Terminate before Start skips Execute, yet DoTerminate still runs.
        if (!terminated_)
            Execute();
    } catch (...) {
        FatalException = std::current_exception();
    }
    // Read before DoTerminate, so a change made in OnTerminate comes too late.
    const bool freeThread = FreeOnTerminate;
    try {
        DoTerminate();
    } catch (...) {
        if (!FatalException)
            FatalException = std::current_exception();
    }
    if (freeThread) {
        {
            std::lock_guard lock(mutex_);
            thread_.detach();
            finished_ = true;
        }
        delete this;
        return;
    }
    // Nothing touches the object once finished_ is set: a waiter may delete
    // it right away.
    std::lock_guard lock(mutex_);
    finished_ = true;
    finishedCv_.notify_all();
}

int TThread::WaitFor()
{
    {
        std::lock_guard lock(mutex_);
        if (!started_)
            throw EThread("Cannot wait for a thread that was never started");
        if (thread_.get_id() == std::this_thread::get_id())
            throw EThread("A thread cannot wait for itself");
    }
    if (win::IsUiThread()) {
        win::WaitWhileSynchronizing([this] {
            std::lock_guard lock(mutex_);
            return finished_;
        });
    } else {
        std::unique_lock lock(mutex_);
        finishedCv_.wait(lock, [this] { return finished_; });
    }
    // finished_ is set while Run is still returning, so the join waits out the rest; a later
    // WaitFor finds nothing to join and just returns the value.
    std::lock_guard lock(mutex_);
    if (thread_.joinable())
        thread_.join();
    return returnValue_;
}

void TThread::Synchronize(const std::function<void()>& method)
{
    win::SendCall(method);
}

void TThread::DoTerminate()
{
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}
