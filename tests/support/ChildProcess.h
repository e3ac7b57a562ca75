#pragma once
// Processes the tests start (the demo service, the program, Xvfb, a window
// manager, tools) end with the test that started them, however it ends: a
// crash, an assertion, or ctest killing it at its time-out. A destructor
// alone runs only when the test ends well, and left services holding ports
// and folders for hours. Waits on them are bounded.
//
// The death signal follows the thread that forked, so children are started
// from the test's own thread, never from a worker that ends before them.

#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testx {

// In the child right after fork: it is killed when `parent` ends (also when
// that happened before this call).
inline void DieWithParent(pid_t parent)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(125);
}

// Forks; the child dies with this process and runs `child`, which execs or
// _exits (127 if it returns). The child's pid, or -1.
template <class Child>
pid_t ForkDyingWithUs(Child child)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        DieWithParent(parent);
        child();
        _exit(127);
    }
    return pid;
}

// The child's wait status once it ended within timeoutMs; -1 while it runs.
inline int WaitChild(pid_t pid, int timeoutMs)
{
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        if (waited >= timeoutMs) return -1;
        usleep(10000);
    }
}

// Sends sig and waits up to graceMs, then kills it outright; its wait status.
inline int StopChild(pid_t pid, int sig = SIGTERM, int graceMs = 10000)
{
    if (pid <= 0) return -1;
    kill(pid, sig);
    int status = WaitChild(pid, graceMs);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return status;
}

} // namespace testx
