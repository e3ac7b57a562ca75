#pragma once
// The built program under Xvfb, as tests drive it: child processes, tools
// such as xdotool, top-level windows found by their UTF-8 titles, the demo
// service's port file, and a program folder of its own. Include after gtest
// and XvfbServer.h: Xlib's macros (None, Bool) would break gtest's templates.

#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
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
            // A program that answers the request with a question of its own
            // is killed outright rather than waited for.
            if (WaitExit(5000) == -1 && pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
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
    return ForkDyingWithUs([&] {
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
    });
}

// The tool's exit code; -1 when it did not end within timeoutMs (it is killed:
// "xdotool windowfocus --sync" waits for ever on a focus that never comes).
inline int RunTool(const std::vector<std::string>& argv, const std::string& display, int timeoutMs = 20000)
{
    const pid_t pid = Spawn(argv, display, {}, true);
    int status = 0;
    for (int waited = 0;; waited += 10) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (waited >= timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
}

// Windows of the program under test come and go while the test looks at
// them; a request about one that just went must not end the test process
// (Xlib's default handler exits) and orphan the program.
inline void TolerateVanishingWindows()
{
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

// The viewable top-level window whose title starts with `prefix`, or 0.
inline ::Window FindWindow(Display* d, const std::string& prefix, std::string* title = nullptr)
{
    TolerateVanishingWindows();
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

// Polls `done` every 50 ms until it holds or timeoutMs pass; its last answer.
template <class Done>
bool WaitUntil(Done done, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (done()) return true;
        usleep(50000);
    }
    return done();
}

inline ::Window WaitWindow(Display* d, const std::string& prefix, int timeoutMs, std::string* title = nullptr)
{
    ::Window w = 0;
    WaitUntil([&] { return (w = FindWindow(d, prefix, title)) != 0; }, timeoutMs);
    return w;
}

// Gives `w` the keyboard focus, asking again on a loaded machine rather than
// waiting for ever.
inline bool FocusWindow(const std::string& display, const std::string& xdotool, ::Window w)
{
    for (int attempt = 0; attempt < 3; ++attempt)
        if (RunTool({xdotool, "windowfocus", "--sync", std::to_string(w)}, display, 5000) == 0) return true;
    return false;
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
        // The program started from here keeps its user's files (remembered
        // accounts, the log) in a fresh folder of its own too.
        std::string data = (fs::temp_directory_path() / "quenlo-smoke-data-XXXXXX").string();
        if (mkdtemp(data.data())) dataHome_ = data;
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        if (!dataHome_.empty()) setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }
    ~TempProgramFolder()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
        if (!dataHome_.empty()) fs::remove_all(dataHome_, ec);
        if (oldDataHome_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
    }
    const fs::path& Path() const { return path_; }
    // Where the program keeps its user's files (accounts, settings, the log).
    const std::string& DataHome() const { return dataHome_; }

private:
    fs::path path_;
    std::string dataHome_, oldDataHome_;
};

// What keeps the built program from being run under X here ("" when nothing
// does): the program and the demo service in bin, xdotool (its path goes to
// AXdotool) and ImageMagick's import.
inline std::string MissingForX(const fs::path& bin, std::string* AXdotool)
{
    if (!FileExists((bin / "Quenlo").string()) || !FileExists((bin / "quenlo-server").string()))
        return "Quenlo or quenlo-server is not built in " + bin.string();
    *AXdotool = FindTool("xdotool");
    if (AXdotool->empty())
        return "xdotool is not installed";
    if (FindTool("import").empty())
        return "imagemagick's import is not installed";
    return {};
}

// The built demo service on ephemeral ports, and the folder's "loginsl.dat"
// pointing at it; its ports ("login", "http", "room"), empty when it did not
// start. Without a data folder it serves a copy of the shipped one in the
// test's folder: one service keeps a data folder, and tests run side by side.
inline std::map<std::string, std::string> StartDemoService(const fs::path& bin, const fs::path& folder,
                                                            Child& service, fs::path data = {})
{
    if (data.empty()) {
        data = folder / "service-data"; // the folder's "server" is the program's own, linked
        std::error_code ec;
        fs::create_directories(data, ec);
        for (const char* name : {"accounts.ini", "rooms.ini"})
            fs::copy_file(bin / "server" / name, data / name, fs::copy_options::overwrite_existing, ec);
    }
    const std::string portFile = (folder / "ports.txt").string();
    service.pid = Spawn({(bin / "quenlo-server").string(), "--data", data.string() + "/", "--ephemeral", "--port-file",
                         portFile, "--bot-interval", "0"},
                        {}, {}, true);
    auto ports = ReadPortFile(portFile, 10000);
    if (!ports.empty())
        std::ofstream((folder / "loginsl.dat").string())
            << "[server]\r\nServerCount=1\r\nServerPort=" << ports.at("login") << "\r\nServer1=127.0.0.1\r\n"
            << "[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:" << ports.at("http") << "/\r\n";
    return ports;
}

// Signs in through the login window by key presses: the account box has the
// focus when the window opens, Tab goes to the password, Enter presses the
// default login button. False when the window never came or a key failed.
inline bool SignInByKeyboard(Display* d, const std::string& display, const std::string& xdotool,
                             const std::string& account, const std::string& password)
{
    const ::Window login = WaitWindow(d, Utf8(u8"用户登录"), 20000);
    if (!login)
        return false;
    usleep(300000); // its first paint: keys typed before it would reach no edit
    return FocusWindow(display, xdotool, login) &&
           RunTool({xdotool, "type", "--delay", "20", account}, display) == 0 &&
           RunTool({xdotool, "key", "Tab"}, display) == 0 &&
           RunTool({xdotool, "type", "--delay", "20", password}, display) == 0 &&
           RunTool({xdotool, "key", "Return"}, display) == 0;
}

// A window's place on the screen.
inline void Origin(Display* d, ::Window w, int* x, int* y)
{
    ::Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
}

// The marker colour tests give their own lines.
inline bool Magenta(uint32_t c) { return (c & 0xFF) > 0xD0 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) > 0xD0; }

// How many pixels of the part [x0, x1) x [y0, y1) of a screenshot (clipped
// to it) pred takes, given as 0xRRGGBB.
template <class Pred>
int CountIn(const win::Image& shot, int x0, int y0, int x1, int y1, Pred pred)
{
    int n = 0;
    for (int y = std::max(0, y0); y < y1 && y < shot.height; ++y)
        for (int x = std::max(0, x0); x < x1 && x < shot.width; ++x)
            if (pred(shot.At(x, y) & 0xFFFFFFu))
                ++n;
    return n;
}

// Clicks the first room link of the hall's list: the page arrives over HTTP,
// and its first link is the topmost run of link-blue pixels. False when none
// showed within ten seconds or the click failed.
inline bool ClickFirstHallLink(const XvfbServer& screen, const std::string& display, const std::string& xdotool)
{
    for (int tries = 0; tries < 40; ++tries) {
        usleep(250000);
        const win::Image page = screen.Screenshot();
        for (int y = 120; y < 400; ++y)
            for (int x = 200; x < 600; ++x) {
                const uint32_t c = page.At(x, y) & 0xFFFFFFu;
                if ((c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x40 && ((c >> 16) & 0xFF) < 0x40)
                    return RunTool({xdotool, "mousemove", std::to_string(x + 8), std::to_string(y), "click", "1"},
                                   display) == 0;
            }
    }
    return false;
}

// The display's close request to a window, as a desktop's close button sends it.
inline void AskToClose(Display* d, ::Window w)
{
    XEvent c{};
    c.xclient.type = ClientMessage;
    c.xclient.window = w;
    c.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    c.xclient.format = 32;
    c.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, NoEventMask, &c);
    XSync(d, False);
}


} // namespace testx
