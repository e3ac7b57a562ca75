#pragma once
// A temporary program folder: the executable's folder points at it while it
// lives. Shipped files can be copied in from the build's program folder.
// The user's own folder (XDG_DATA_HOME) points at a temporary folder of its
// own beside it for as long, so tests neither share nor keep user files.

#include "platform/win/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

inline std::string ReadWholeFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "program-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl + "/" : std::string();
        win::SetExeFolderForTests(path_);
        std::string data = (std::filesystem::temp_directory_path() / "userdata-XXXXXX").string();
        dataHome_ = ::mkdtemp(data.data()) ? data : std::string();
        std::filesystem::create_directory(UserPath());
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }
    ~ProgramFolder()
    {
        win::SetExeFolderForTests("");
        if (oldDataHome_) ::setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::remove_all(dataHome_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The user's folder of the program ("<XDG_DATA_HOME>/quenlo/").
    std::string UserPath() const { return dataHome_ + "/quenlo/"; }
    void Write(const std::string& rel, const std::string& bytes) const
    {
        const std::filesystem::path p = std::filesystem::path(path_) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file of the user's folder (UserPath).
    void WriteUser(const std::string& rel, const std::string& bytes) const
    {
        const std::filesystem::path p = std::filesystem::path(UserPath()) / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file of the build's program folder, copied to the same place; false
    // when the build has not made it.
    bool CopyShipped(const std::string& rel) const
    {
        const char* bin = std::getenv("QUENLO_BIN_DIR");
        const std::filesystem::path from = std::filesystem::path(bin ? bin : "") / rel;
        if (!std::filesystem::exists(from)) return false;
        Write(rel, ReadWholeFile(from));
        return true;
    }
    // Today's daily log ("Log/<month>-<day>.log"), empty when none.
    std::string TodaysLog() const
    {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return ReadWholeFile(std::filesystem::path(UserPath()) / "Log" /
                             (std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_mday) + ".log"));
    }

private:
    std::string path_;
    std::string dataHome_;
    std::optional<std::string> oldDataHome_;
};
