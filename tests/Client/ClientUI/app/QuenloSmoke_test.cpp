// The built program under Xvfb: it starts from its program folder, maps its
// main window, shows it as the X server sees it (screenshot with import),
// and ends with exit code 0 when the display asks the window to close.

#include "platform/win/Png.h"

// gtest first: Xlib's macros (None, Bool) would break its templates.
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testx::FileExists;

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

// The top-level window named `name`, or 0.
::Window FindWindow(Display* d, const std::string& name)
{
    ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        // The title may be UTF-8 text, which XFetchName refuses: read it raw.
        XTextProperty tp{};
        XWindowAttributes a;
        if (XGetWMName(d, children[i], &tp) && tp.value) {
            const std::string title(reinterpret_cast<const char*>(tp.value), tp.nitems);
            if (title == name && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            XFree(tp.value);
        }
    }
    if (children) XFree(children);
    return found;
}

std::string ProgramFolder()
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return bin ? std::string(bin) + "/" : std::string();
}

} // namespace

TEST(QuenloSmoke, StartsShowsItsMainWindowAndEndsWhenItIsClosed)
{
    const std::string program = ProgramFolder() + "Quenlo";
    if (!FileExists(program)) GTEST_SKIP() << "Quenlo is not built at " << program;
    if (testx::FindTool("import").empty()) GTEST_SKIP() << "imagemagick's import is not installed";
    testx::XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb does not start";
    const std::string display = server.Display();

    Child quenlo;
    quenlo.pid = fork();
    if (quenlo.pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QUENLO_DRIVER", "x11", 1);
        execl(program.c_str(), "Quenlo", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(quenlo.pid, 0);

    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    ::Window w = 0;
    for (int i = 0; i < 500 && !w; ++i) {
        w = FindWindow(d, "Quenlo");
        if (!w) usleep(20000);
    }
    ASSERT_NE(w, 0u) << "no window named Quenlo was mapped";
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, w, &a));
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    // Centred on the 800 x 600 screen.
    EXPECT_NEAR(x + a.width / 2, 400, 2);
    EXPECT_NEAR(y + a.height / 2, 300, 2);
    usleep(300000); // the first paint

    // QUENLO_KEEP_SHOT=<file.png> keeps the screenshot for a person to look at.
    const win::Image img = server.Screenshot();
    ASSERT_EQ(img.width, 800);
    auto rgb = [&](int px, int py) { return img.At(px, py) & 0xFFFFFFu; };
    EXPECT_EQ(rgb(5, 5), 0x000000u); // the bare screen
    // The form's white client area below its texts, left of the button.
    EXPECT_EQ(rgb(x + a.width / 4, y + a.height - 20), 0xFFFFFFu);
    // Some text is drawn: dark pixels on the title line.
    int dark = 0;
    for (int px = x + 10; px < x + a.width - 10; ++px)
        for (int py = y + 20; py < y + 60; ++py)
            if ((rgb(px, py) & 0xFF) < 0x40) ++dark;
    EXPECT_GT(dark, 20);

    // The display's close request ends the program.
    XEvent c{};
    c.xclient.type = ClientMessage;
    c.xclient.window = w;
    c.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    c.xclient.format = 32;
    c.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    XSendEvent(d, w, False, NoEventMask, &c);
    XSync(d, False);
    EXPECT_EQ(quenlo.WaitExit(10000), 0);
    XCloseDisplay(d);
}
