// quenlo-server: the demo service. Started without arguments in the program
// folder it serves the ports named by "loginsl.dat" there (login port, the
// web port of WebURL) and one room-server port per room (room + 30000), with
// the data of the "server" folder beside it. Loopback only.
//
//   --data <folder>       accounts.ini and rooms.ini (default: <program folder>/server/);
//                         what the service keeps is kept there (kept.db); one
//                         service keeps a folder: a second one started on it
//                         says so and ends (1)
//   --import-files        take the files of an earlier version (accounts.state,
//                         service.state) into kept.db again, replacing its
//                         accounts and rooms (after an older build ran on the folder)
//   --keep-database       keep kept.db and pass over those files as they are now
//   --backup <file>       copies kept.db to file, safe while the service runs, and ends
//   --loginsl <file>      the ports (default: <program folder>/loginsl.dat)
//   --catalogue <folder>  the gifts, seals and horn price the program shows
//                         (GiftItem/gift.xml, Seal/seal.ini; default: the program folder)
//   --ephemeral           every port chosen by the system, one room port
//   --port-file <file>    write "login=", "http=", "room=" lines once serving
//   --bot-interval <ms>   bot script pace (default 3000; 0 stops the bots)
//   --lift <list> <room> <item>
//                         with the service stopped: takes a user id ("blacklist",
//                         "manager") or an address ("address"), or "all", off a
//                         room's kept list in kept.db of the data folder, and ends

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "server/DemoServer.h"
#include "server/KeptLift.h"
#include "server/KeptStore.h"

namespace {

std::string ProgramFolder()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    std::string p(buf, static_cast<size_t>(n));
    return p.substr(0, p.rfind('/') + 1);
}

std::string FolderArgument(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

int Usage()
{
    std::fprintf(stderr, "usage: quenlo-server [--data DIR] [--catalogue DIR] [--loginsl FILE] [--ephemeral] "
                         "[--port-file FILE] [--bot-interval MS] [--import-files|--keep-database]\n"
                         "       quenlo-server [--data DIR] --backup FILE\n"
                         "       quenlo-server [--data DIR] --lift blacklist|address|manager ROOM ID|ADDRESS|all\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = ProgramFolder();
    server::DemoServerOptions options;
    options.DataFolder = folder + "server/";
    options.CatalogueFolder = folder;
    options.BotIntervalMs = 3000;
    options.RoomPorts.clear();
    std::string loginsl = folder + "loginsl.dat";
    std::string portFile, backup;
    bool ephemeral = false;
    struct {
        bool asked = false;
        server::LiftKind kind = server::LiftKind::Blacklist;
        int32_t room = 0;
        std::string item;
    } lift;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--data" && hasValue) {
            options.DataFolder = FolderArgument(argv[++i]);
        } else if (a == "--catalogue" && hasValue) {
            options.CatalogueFolder = FolderArgument(argv[++i]);
        } else if (a == "--loginsl" && hasValue) {
            loginsl = argv[++i];
        } else if (a == "--port-file" && hasValue) {
            portFile = argv[++i];
        } else if (a == "--bot-interval" && hasValue) {
            const auto v = server::ParseInt(argv[++i]);
            if (!v || *v < 0 || *v > 3600000)
                return Usage();
            options.BotIntervalMs = static_cast<int>(*v);
        } else if (a == "--lift" && i + 3 < argc) {
            const auto room = server::ParseInt(argv[i + 2]);
            if (!server::ParseLiftKind(argv[i + 1], lift.kind) || !room || *room <= 0 || *room > INT32_MAX)
                return Usage();
            lift = {true, lift.kind, static_cast<int32_t>(*room), argv[i + 3]};
            i += 3;
        } else if (a == "--import-files") {
            options.Files = server::KeptFiles::Import;
        } else if (a == "--keep-database") {
            options.Files = server::KeptFiles::Keep;
        } else if (a == "--backup" && hasValue) {
            backup = argv[++i];
        } else if (a == "--ephemeral") {
            ephemeral = true;
        } else {
            return Usage();
        }
    }
    if (!backup.empty()) {
        // Through SQLite alone: the running service holds the folder's lock.
        std::string said;
        if (!server::BackupKept(options.DataFolder, backup, &said)) {
            std::fprintf(stderr, "quenlo-server: %s\n", said.c_str());
            return 1;
        }
        std::printf("quenlo-server: %s copied to %s\n", server::KeptDatabasePath(options.DataFolder).c_str(),
                    backup.c_str());
        return 0;
    }
    if (lift.asked) {
        // A running service would write its own lists over the change.
        server::KeptFolderLock folderLock;
        std::string said;
        if (!folderLock.Take(options.DataFolder, &said)) {
            std::fprintf(stderr, "quenlo-server: %s\n", said.c_str());
            return 1;
        }
        const bool done = server::LiftKept(options.DataFolder, lift.kind, lift.room, lift.item, said);
        std::fprintf(done ? stdout : stderr, "quenlo-server: %s\n", said.c_str());
        return done ? 0 : 1;
    }
    if (ephemeral) {
        options.LoginPort = options.HttpPort = 0;
        options.RoomPorts = {0};
    } else {
        const auto ports = server::ReadLoginSl(loginsl);
        if (!ports) {
            std::fprintf(stderr, "quenlo-server: cannot read %s\n", loginsl.c_str());
            return 1;
        }
        if (ports->Http == 0) {
            std::fprintf(stderr, "quenlo-server: %s names no web port (WebURL in [Other])\n", loginsl.c_str());
            return 1;
        }
        options.LoginPort = ports->Login;
        options.HttpPort = ports->Http;
    }

    // Every member of a room holds a connection: take all the descriptors
    // the system allows (the service rests its listeners when they run out).
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // The signals are taken by sigwait below, never by a handler.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    options.AccountStateFile = options.DataFolder + "accounts.state";
    server::DemoServer srv;
    std::string error;
    if (!srv.Start(options, &error)) {
        std::fprintf(stderr, "quenlo-server: %s\n", error.c_str());
        return 1;
    }
    std::string ports = "login=" + std::to_string(srv.LoginPort()) + "\nhttp=" + std::to_string(srv.HttpPort()) + "\n";
    for (uint16_t p : srv.RoomPorts())
        ports += "room=" + std::to_string(p) + "\n";
    if (!portFile.empty()) {
        const std::string tmp = portFile + ".tmp";
        std::ofstream(tmp) << ports;
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::printf("quenlo-server serving on 127.0.0.1\n%s", ports.c_str());
    std::fflush(stdout);

    int sig = 0;
    sigwait(&set, &sig);
    srv.Stop();
    std::printf("quenlo-server stopped\n");
    return 0;
}
