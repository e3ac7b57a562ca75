#pragma once
// Files and paths. Paths are written as the system writes them, with "\"
// ("%sUsers\%s\Config.dat") and in CP936. MapPath turns such a path into the
// name on disk: "\" becomes "/", the text becomes UTF-8, and every component
// whose exact name is missing is looked up case-insensitively in its folder
// (the first match in name order wins). Every function here takes the
// system's own form of a path and maps it.

#include "platform/win/DiskIo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// The on-disk (UTF-8, "/") name for a system path; components that exist in
// another letter case are resolved. Missing components are kept as written.
std::string MapPath(std::string_view path);

// The folder of the running executable, ending with the separator ("/").
// Overridable for tests (SetExeFolderForTests); empty restores the real one.
std::string ExeFolder();
void SetExeFolderForTests(std::string_view folder);

std::string CurrentFolder(); // ends with "/"

bool FileExists(std::string_view path);      // a regular file
bool DirectoryExists(std::string_view path);
// Creates one folder level; fails (false) when the parent is missing or the
// folder already exists. A Private folder is the owner's alone (0700).
bool CreateDir(std::string_view path, disk::Access access = disk::Access::Shared);
// Makes a folder (one level) the owner's alone: creates it 0700, or takes
// group and other access away from one that exists. False when it is not a
// folder that can be made private.
bool MakePrivateDir(std::string_view path);
bool DeleteFile(std::string_view path);
bool RenameFile(std::string_view from, std::string_view to);

struct DirEntry {
    std::string name; // CP936, without the folder
    bool isDir = false;
    uint64_t size = 0;
};
// Entries of a folder in name order, without "." and "..". Empty when the
// folder is missing.
std::vector<DirEntry> ListFolder(std::string_view folder);

// Whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(std::string_view path);
// Lines of a text file split at CR LF, LF or CR; a last line without an end is
// kept; nullopt when it cannot be read.
std::optional<std::vector<std::string>> ReadTextLines(std::string_view path);
std::vector<std::string> SplitLines(std::string_view text);
// The same lines as views into text, handed to onLine one by one.
template <class OnLine>
void ForEachLine(std::string_view text, OnLine onLine)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        onLine(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        onLine(text.substr(start));
}

// Writes a whole file through a temporary file and a rename, so a crash never
// leaves half a file behind. New files follow the umask; Private ones (and
// any file written Private) are the owner's alone.
bool WriteFileAtomic(std::string_view path, std::string_view bytes, disk::Access access = disk::Access::Shared);

// An open file for appending that refuses other writers while it is open
// (the daily log). Open fails when another writer holds the file.
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;
    AppendFile(AppendFile&& o) noexcept;
    AppendFile& operator=(AppendFile&& o) noexcept;

    bool Open(std::string_view path); // creates the file when missing
    bool Write(std::string_view bytes);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Path text helpers on the system's form (both separators accepted).
std::string ExtractFilePath(std::string_view path);  // up to and with the last separator
std::string ExtractFileName(std::string_view path);
std::string ExtractFileExt(std::string_view path);   // with the dot
std::string IncludeTrailingPathDelimiter(std::string_view path);

} // namespace win
