#pragma once
// A worker thread object. Execute runs on its own thread; Synchronize runs a
// method on the UI thread while the worker waits; OnTerminate runs on the UI
// thread once Execute has returned.
//
// C++ builds the derived part of an object after its base, so the base
// constructor cannot start Execute. A thread that is not created suspended
// starts in AfterConstruction: create it with TThread::Create<T>(args...),
// which calls it, or call AfterConstruction() right after `new`.

#include "platform/components/Object.h"
#include "platform/components/SysUtils.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class EThread : public Exception { using Exception::Exception; };

class TThread : public TObject {
public:
    explicit TThread(bool createSuspended);
    // A running thread is terminated and waited for (derived classes whose
    // Execute uses their own members should do so in their own destructor).
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    template <class T, class... Args>
    static T* Create(Args&&... args)
    {
        T* t = new T(std::forward<Args>(args)...);
        t->AfterConstruction();
        return t;
    }
    // Starts the thread unless it was created suspended.
    void AfterConstruction();

    // Starts a suspended thread; nothing for one already started.
    void Start();
    void Resume() { Start(); }
    // Asks Execute to stop; Execute polls Terminated().
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Finished() const;
    bool Suspended() const;

    // Waits until Execute returned and OnTerminate ran; returns ReturnValue.
    // On the UI thread the calls the worker sends (Synchronize, OnTerminate)
    // run meanwhile, so waiting never deadlocks against them. Raises EThread
    // for a thread that was never started or when called from the thread
    // itself.
    int WaitFor();

    // Deletes the object on its own thread once it finished; nobody may then
    // WaitFor or delete it.
    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;
    // An exception that escaped Execute.
    std::exception_ptr FatalException;
    int GetReturnValue() const { return returnValue_; }

protected:
    virtual void Execute() = 0;
    // Runs method on the UI thread and waits for it (at once on the UI
    // thread). An exception thrown by method is rethrown here.
    void Synchronize(const std::function<void()>& method);
    // Calls OnTerminate on the UI thread.
    virtual void DoTerminate();
    void SetReturnValue(int value) { returnValue_ = value; }

private:
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable finishedCv_;
    std::thread thread_;
    std::atomic<bool> terminated_{false};
    bool createSuspended_;
    bool started_ = false;
    bool finished_ = false;
    std::atomic<int> returnValue_{0};
};
