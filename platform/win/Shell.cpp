#include "platform/win/Shell.h"

#include "platform/win/Encoding.h"
#include "platform/win/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>

extern char** environ;

namespace win {
namespace {

std::mutex g_mutex;
std::shared_ptr<std::function<bool(std::string_view)>> g_recorder;

// "scheme:" with a scheme of letters, digits, "+", "-" and "." (RFC 3986),
// longer than one letter so that "C:\x" stays a path.
bool HasUrlScheme(std::string_view s)
{
    size_t colon = s.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(s[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = s[i];
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

constexpr int kOpenerWaitMs = 2000;
constexpr int kOpenerPollMs = 10;

bool Launch(const std::string& arg)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Its own session: the program outlives us and gets none of our signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // xdg-open returns once the handler has started, or at once with its
    // failure (3: nothing opens this). Its exit is awaited for a short while
    // so that a failure is reported; one still running then has handed over
    // (or runs the handler itself) and counts as started.
    int status = 0;
    for (int waited = 0; waited < kOpenerWaitMs; waited += kOpenerPollMs) {
        pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (got < 0)
            return true; // reaped elsewhere: nothing more is known
        const timespec pause{0, kOpenerPollMs * 1000000L};
        ::nanosleep(&pause, nullptr);
    }
    // Reaped when it ends, so no zombie stays.
    std::thread([pid] {
        int st = 0;
        while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

bool ShellOpen(std::string_view target)
{
    std::shared_ptr<std::function<bool(std::string_view)>> recorder;
    {
        std::lock_guard lock(g_mutex);
        recorder = g_recorder;
    }
    if (recorder)
        return (*recorder)(target);
    // An argument starting with "-" would be read as an option of xdg-open.
    if (target.empty() || target.front() == '-')
        return false;
    return Launch(HasUrlScheme(target) ? AnsiToUtf8(target) : MapPath(target));
}

void SetShellOpenRecorder(std::function<bool(std::string_view)> recorder)
{
    auto r = recorder ? std::make_shared<std::function<bool(std::string_view)>>(std::move(recorder)) : nullptr;
    std::lock_guard lock(g_mutex);
    g_recorder = std::move(r);
}

} // namespace win
