// The built program under Xvfb against the built demo service, as a user
// meets it: it starts from a program folder of its own, shows the login
// window, is signed in by synthetic key presses (xdotool), shows the hall,
// which the X server's screenshot shows filled, and ends with exit code 0
// once the exit question is confirmed.

#include "platform/win/Png.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testx::FileExists;

// The X11 driver names windows in UTF-8; plain literals here are in the
// program's own code page.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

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
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, const std::string& cwd = {},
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

int RunTool(const std::vector<std::string>& argv, const std::string& display)
{
    const pid_t pid = Spawn(argv, display, {}, true);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The viewable top-level window whose title starts with `prefix`, or 0.
::Window FindWindow(Display* d, const std::string& prefix, std::string* title = nullptr)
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

::Window WaitWindow(Display* d, const std::string& prefix, int timeoutMs, std::string* title = nullptr)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (::Window w = FindWindow(d, prefix, title)) return w;
        usleep(50000);
    }
    return 0;
}

std::map<std::string, std::string> ReadPortFile(const std::string& path, int timeoutMs)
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

} // namespace

TEST(QuenloSmoke, SignsInByKeyboardShowsTheHallAndEndsAfterTheExitQuestion)
{
    const char* binEnv = std::getenv("QUENLO_BIN_DIR");
    const fs::path bin = binEnv ? binEnv : "";
    if (!FileExists((bin / "Quenlo").string()) || !FileExists((bin / "quenlo-server").string()))
        GTEST_SKIP() << "Quenlo or quenlo-server is not built in " << bin;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";

    TempProgramFolder folder(bin);
    ASSERT_FALSE(folder.Path().empty());
    const std::string portFile = (folder.Path() / "ports.txt").string();
    Child service;
    service.pid = Spawn({(bin / "quenlo-server").string(), "--data", (bin / "server").string() + "/", "--ephemeral",
                         "--port-file", portFile, "--bot-interval", "0"},
                        {}, {}, true);
    const auto ports = ReadPortFile(portFile, 10000);
    ASSERT_FALSE(ports.empty()) << "the demo service did not start";
    std::ofstream((folder.Path() / "loginsl.dat").string())
        << "[server]\r\nServerCount=1\r\nServerPort=" << ports.at("login") << "\r\nServer1=127.0.0.1\r\n"
        << "[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:" << ports.at("http") << "/\r\n";

    testx::XvfbServer screen("1280x800x24");
    if (!screen.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = screen.Display();
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);

    Child quenlo;
    quenlo.pid = Spawn({(folder.Path() / "Quenlo").string()}, display);
    ASSERT_GT(quenlo.pid, 0);

    const ::Window login = WaitWindow(d, Utf8(u8"用户登录"), 20000);
    ASSERT_NE(login, 0u) << "the login window was not mapped";
    usleep(300000); // its first paint and focus
    const std::string id = std::to_string(login);
    // The account box has the focus when the window opens; Tab goes to the
    // password, Enter presses the default login button.
    ASSERT_EQ(RunTool({xdotool, "windowfocus", "--sync", id}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "type", "--delay", "20", "10001"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "key", "Tab"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "type", "--delay", "20", "demo123"}, display), 0);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);

    std::string title;
    const ::Window hall = WaitWindow(d, Utf8(u8"大厅("), 20000, &title);
    ASSERT_NE(hall, 0u) << "the hall was not shown after signing in";
    EXPECT_EQ(title, Utf8(u8"大厅(演示用户)"));
    EXPECT_EQ(FindWindow(d, Utf8(u8"用户登录")), 0u) << "the login window is still shown";
    // The room list page and the navigation list arrive over HTTP.
    usleep(1500000);

    // QUENLO_KEEP_SHOT=<file.png> keeps the screenshot for a person to look at.
    const win::Image img = screen.Screenshot();
    ASSERT_EQ(img.width, 1280);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, hall, &a));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, hall, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // Maximised over the whole screen by its skin frame (the X border
    // aside), so the spots below are screen positions.
    EXPECT_LE(x, 1);
    EXPECT_LE(y, 1);
    EXPECT_GE(a.width, 1278);
    auto rgb = [&](int px, int py) { return img.At(px, py) & 0xFFFFFFu; };
    const struct {
        const char* what;
        int px, py;
        uint32_t colour;
    } spots[] = {
        {"the caption bar of the skin", 640, 14, 0x415876},
        {"the forehead of face 1", 37, 58, 0xF0C8A0},
        {"the blue chat bubble of the first category", 38, 162, 0x5386CE},
        {"the beam of the second category's notes", 43, 199, 0x689CE0},
        {"the room list page's background", 700, 500, 0xFFFFFF},
    };
    for (const auto& s : spots) EXPECT_EQ(rgb(s.px, s.py), s.colour) << s.what;
    // The page's welcome line and room table are drawn: dark text pixels.
    int dark = 0;
    for (int px = 210; px < 400; ++px)
        for (int py = 125; py < 235; ++py)
            if ((rgb(px, py) & 0xFF) < 0x60) ++dark;
    EXPECT_GT(dark, 300) << "no text on the room list page";

    // The display's close request asks the exit question; Enter confirms.
    XEvent c{};
    c.xclient.type = ClientMessage;
    c.xclient.window = hall;
    c.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    c.xclient.format = 32;
    c.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, hall, False, NoEventMask, &c);
    XSync(d, False);
    usleep(500000);
    ASSERT_EQ(RunTool({xdotool, "key", "Return"}, display), 0);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
    XCloseDisplay(d);
}

namespace {
// The viewable override-redirect windows (menus, hints) at the top level.
std::vector<XWindowAttributes> Popups(Display* d)
{
    std::vector<XWindowAttributes> out;
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
            out.push_back(a);
    }
    if (children) XFree(children);
    return out;
}
} // namespace

TEST(QuenloSmoke, LoginSystemMenuButtonOpensTheSkinnedMenuAndEscapeClosesIt)
{
    const char* binEnv = std::getenv("QUENLO_BIN_DIR");
    const fs::path bin = binEnv ? binEnv : "";
    if (!FileExists((bin / "Quenlo").string())) GTEST_SKIP() << "Quenlo is not built in " << bin;
    const std::string xdotool = testx::FindTool("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed";
    TempProgramFolder folder(bin);
    ASSERT_FALSE(folder.Path().empty());
    std::ofstream((folder.Path() / "loginsl.dat").string())
        << "[server]\r\nServerCount=1\r\nServerPort=9\r\nServer1=127.0.0.1\r\n"
        << "[Other]\r\nPromotionID=0\r\nWebURL=http://127.0.0.1:9/\r\n";
    testx::XvfbServer screen("1280x800x24");
    if (!screen.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = screen.Display();
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    Child quenlo;
    quenlo.pid = Spawn({(folder.Path() / "Quenlo").string()}, display, {}, true);
    const ::Window login = WaitWindow(d, Utf8(u8"用户登录"), 20000);
    ASSERT_NE(login, 0u) << "the login window was not mapped";
    usleep(300000);
    ASSERT_EQ(RunTool({xdotool, "windowfocus", "--sync", std::to_string(login)}, display), 0);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, login, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    const size_t before = Popups(d).size();
    // The system-menu button sits at the caption's left.
    ASSERT_EQ(RunTool({xdotool, "mousemove", std::to_string(x + 15), std::to_string(y + 12), "click", "1"}, display),
              0);
    std::vector<XWindowAttributes> open;
    for (int waited = 0; waited < 3000 && open.size() <= before; waited += 50) {
        usleep(50000);
        open = Popups(d);
    }
    ASSERT_EQ(open.size(), before + 1) << "no menu level was mapped";
    const XWindowAttributes& level = open.back();
    EXPECT_NEAR(level.x, x, 30) << "below the button";
    EXPECT_GT(level.y, y + 12);
    EXPECT_LT(level.y, y + 40);
    ASSERT_EQ(RunTool({xdotool, "key", "Escape"}, display), 0);
    size_t after = open.size();
    for (int waited = 0; waited < 3000 && after > before; waited += 50) {
        usleep(50000);
        after = Popups(d).size();
    }
    EXPECT_EQ(after, before) << "Escape left the menu open";
    quenlo.Kill();
    XCloseDisplay(d);
}
