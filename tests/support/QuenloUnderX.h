#pragma once
// The built program under Xvfb, as tests drive it: child processes, tools
// such as xdotool, top-level windows found by their UTF-8 titles, the demo
// service's port file, and a program folder of its own. Include after gtest
// and XvfbServer.h: Xlib's macros (None, Bool) would break gtest's templates.

#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testx {

namespace fs = std::filesystem;

// The X11 driver names windows in UTF-8; plain literals here are in the
// program's own code page.
inline std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A child process that is killed and reaped when the object goes.
class Child {
public:
    ~Child() { Kill(); }
    pid_t pid = -1;
    void Kill()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    // The exit status once it ended within timeoutMs, else -1.
    int WaitExit(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(20000);
        }
        return -1;
    }
};

// Runs argv with DISPLAY set; the child's pid (stdout and stderr to
// /dev/null when quiet).
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, const std::string& cwd = {},
            bool quiet = false)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
        setenv("QUENLO_DRIVER", "x11", 1);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        if (quiet) {
            FILE* null = std::fopen("/dev/null", "w");
            if (null) {
                dup2(fileno(null), 1);
                dup2(fileno(null), 2);
            }
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

inline int RunTool(const std::vector<std::string>& argv, const std::string& display)
{
    const pid_t pid = Spawn(argv, display, {}, true);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The viewable top-level window whose title starts with `prefix`, or 0.
inline ::Window FindWindow(Display* d, const std::string& prefix, std::string* title = nullptr)
{
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        // The title is UTF-8 text, which XFetchName refuses: read it raw.
        XTextProperty tp{};
        XWindowAttributes a;
        if (XGetWMName(d, children[i], &tp) && tp.value) {
            const std::string t(reinterpret_cast<const char*>(tp.value), tp.nitems);
            if (t.rfind(prefix, 0) == 0 && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
                found = children[i];
                if (title) *title = t;
            }
            XFree(tp.value);
        }
    }
    if (children) XFree(children);
    return found;
}

inline ::Window WaitWindow(Display* d, const std::string& prefix, int timeoutMs, std::string* title = nullptr)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (::Window w = FindWindow(d, prefix, title)) return w;
        usleep(50000);
    }
    return 0;
}

inline std::map<std::string, std::string> ReadPortFile(const std::string& path, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        std::ifstream in(path);
        std::map<std::string, std::string> ports;
        std::string line;
        while (std::getline(in, line))
            if (auto eq = line.find('='); eq != std::string::npos) ports[line.substr(0, eq)] = line.substr(eq + 1);
        if (ports.count("login") && ports.count("http")) return ports;
        usleep(50000);
    }
    return {};
}

// A program folder of its own, so the account files of the sign-in land in
// a temporary place: the executable and the libraries it loads from its own
// folder are copied (the program finds its folder through its own path);
// the read-only data is linked.
class TempProgramFolder {
public:
    explicit TempProgramFolder(const fs::path& bin)
    {
        std::string tmpl = (fs::temp_directory_path() / "quenlo-smoke-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(bin, ec)) {
            const std::string name = entry.path().filename().string();
            if (name == "Quenlo" || name.rfind("lib", 0) == 0)
                fs::copy_file(entry.path(), path_ / name, ec);
            else if (name != "loginsl.dat" && name != "Users" && name != "Log" && name != "lastlogin.dat")
                fs::create_symlink(entry.path(), path_ / name, ec);
        }
    }
    ~TempProgramFolder()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Windows of the program under test come and go while the test looks at
// them; a request about one that just went must not end the test process
// (Xlib's default handler exits) and orphan the program.
inline void TolerateVanishingWindows()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

} // namespace testx
