#pragma once
// A fuzz run's own folder under TMPDIR (or /tmp) for the files a target
// writes, removed when the process ends normally; a crash leaves it for a look.
// Files whose disk writes an input would wait for go to its memory folder.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The path of the run's folder, ending with "/"; made on the first call.
inline const std::string& FuzzRunFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::error_code ec;
            std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quenlo-fuzz-XXXXXX").string();
            if (ec) tmpl = "/tmp/quenlo-fuzz-XXXXXX";
            const char* made = ::mkdtemp(tmpl.data());
            if (!made) std::abort();
            path = std::string(made) + "/";
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The run's folder on a memory file system where there is one (else one
// under the run's folder), ending with "/"; made on the first call, removed
// as the run's folder is. For files an input syncs, or replaces by a rename
// and then removes: on a disk, each waits for a write, which a busy machine's
// disk queue can hold for seconds.
inline const std::string& FuzzMemoryFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::error_code ec;
            char tmpl[] = "/dev/shm/quenlo-fuzz-XXXXXX";
            if (std::filesystem::is_directory("/dev/shm", ec))
                if (const char* made = ::mkdtemp(tmpl)) {
                    path = std::string(made) + "/";
                    return;
                }
            path = FuzzRunFolder() + "memory/";
            std::filesystem::create_directories(path, ec);
        }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}
