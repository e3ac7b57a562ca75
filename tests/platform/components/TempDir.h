#pragma once
// A fresh folder under the system temp folder, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quenlo-comp-XXXXXX").string();
        const char* p = ::mkdtemp(tmpl.data());
        path_ = p ? std::string(p) + "/" : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with "/" (ASCII, so also valid CP936).
    std::string operator/(const std::string& rel) const { return path_ + rel; }

private:
    std::string path_;
};
