#pragma once
// Tests that need a real X server start an Xvfb of their own. Test programs
// run in parallel, so the server picks a free display number itself and
// names it through -displayfd; probing for a free number ourselves races
// with the other processes. Screenshots go through the X server (ImageMagick's
// import), so they show what another X client sees.

#include "ChildProcess.h"
#include "platform/win/Png.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace testx {

inline bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The tool's full path, or "" when it is not installed.
inline std::string FindTool(const char* tool)
{
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
        if (FileExists(std::string(dir) + tool)) return std::string(dir) + tool;
    return {};
}

class XvfbServer {
public:
    // AScreen: width x height x depth of screen 0.
    explicit XvfbServer(std::string AScreen = "800x600x24") : screen_(std::move(AScreen)) {}
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // False when Xvfb is not installed or does not come up.
    bool Start()
    {
        const std::string xvfb = FindTool("Xvfb");
        if (xvfb.empty()) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = ForkDyingWithUs([&] {
            close(fds[0]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server that resets when its last client leaves
            // refuses the next test's connection while it does.
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-br", "-noreset",
                  "-nolisten", "tcp", static_cast<char*>(nullptr));
        });
        close(fds[1]);
        // Its display number, or nothing after half a minute.
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 30000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            Stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    void Stop()
    {
        if (pid_ > 0) {
            StopChild(pid_);
            pid_ = -1;
        }
    }

    const std::string& Display() const { return display_; }

    // The whole screen as the X server shows it; an empty picture when import
    // is missing or fails. With QUENLO_KEEP_SHOT set, the PNG is kept there.
    win::Image Screenshot() const
    {
        const std::string import = FindTool("import");
        if (import.empty()) return {};
        const std::string shot = "/tmp/quenlo_shot_" + std::to_string(getpid()) + ".png";
        // Bounded: a server stuck under load must not hang the test.
        if (std::system(("timeout 20 " + import + " -display " + display_ + " -window root " + shot).c_str()) != 0)
            return {};
        std::ifstream in(shot, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        if (const char* keep = std::getenv("QUENLO_KEEP_SHOT"); keep && *keep)
            std::rename(shot.c_str(), keep);
        else
            unlink(shot.c_str());
        auto pic = win::DecodePng(ss.str());
        return pic.ok() ? pic.value() : win::Image{};
    }

    // Screenshots until ok(picture) holds or deadlineMs has passed; returns
    // the last one taken (the caller checks it, so a miss shows its pixels).
    // Programs draw in their own time: a fixed wait fails under load, and the
    // deadline is spent only by a test that fails.
    template <class Pred>
    win::Image ScreenshotWhen(Pred ok, int deadlineMs = 90000) const
    {
        // <chrono> does not build with the GBK execution character set.
        auto nowMs = [] {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        };
        const long long end = nowMs() + deadlineMs;
        for (;;) {
            win::Image shot = Screenshot();
            if ((shot.width > 0 && ok(shot)) || nowMs() >= end) return shot;
            usleep(50000);
        }
    }

private:
    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
};

// A program started on the server with its standard output to read; it is
// ended (SIGTERM) when this goes, so a test need not wait out its timer.
class XProgram {
public:
    XProgram(const XvfbServer& server, const std::string& command)
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string line = "DISPLAY=" + server.Display() + " exec " + command;
        // The shell becomes the program.
        pid_ = ForkDyingWithUs([&] {
            close(fds[0]);
            dup2(fds[1], 1);
            execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        });
        close(fds[1]);
        out_ = fds[0];
    }
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;
    ~XProgram()
    {
        if (pid_ > 0) StopChild(pid_);
        if (out_ >= 0) close(out_);
    }

    // The next line of its output: "" at its end, or when none came within
    // timeoutMs.
    std::string Line(int timeoutMs = 60000)
    {
        std::string line;
        char c;
        pollfd p{out_, POLLIN, 0};
        while (out_ >= 0 && poll(&p, 1, timeoutMs) == 1 && read(out_, &c, 1) == 1) {
            line += c;
            if (c == '\n') break;
        }
        return line;
    }

private:
    int out_ = -1;
    pid_t pid_ = -1;
};

// A running server, or null when Xvfb is not installed or does not come up
// (suites that share one server start it this way).
inline std::unique_ptr<XvfbServer> StartXvfb(std::string AScreen = "800x600x24")
{
    auto server = std::make_unique<XvfbServer>(std::move(AScreen));
    if (!server->Start()) server.reset();
    return server;
}

// The skin gallery's page under an X server of its own, for tests that drive
// it with xdotool. Start gives the reason to skip ("" when it runs) and reads
// the gallery's ready line.
class GalleryUnderX {
public:
    explicit GalleryUnderX(const std::string& screen) : server(screen) {}
    std::string Start(const std::string& binDir, const std::string& page)
    {
        const std::string gallery = binDir + "/skingallery";
        if (!FileExists(gallery)) return "skingallery is not built at " + gallery;
        xdotool = FindTool("xdotool");
        if (xdotool.empty() || FindTool("import").empty()) return "xdotool or import is missing";
        if (!server.Start()) return "Xvfb is not installed (or would not start)";
        program = std::make_unique<XProgram>(server, "env QUENLO_DRIVER=x11 " + gallery + " --page " + page +
                                                         " --exit-after 60000");
        ready = program->Line();
        if (ready.rfind("skin ", 0) == 0) ready = program->Line();
        return {};
    }
    XvfbServer server;
    std::unique_ptr<XProgram> program;
    std::string xdotool;
    std::string ready; // "ready x11\n" when the page is shown
};

} // namespace testx
