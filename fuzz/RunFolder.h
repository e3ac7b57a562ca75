#pragma once
// A fuzz run's own folder under TMPDIR (or /tmp) for the files a target
// writes, removed when the process ends normally; a crash leaves it for a look.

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
