#include "platform/win/Files.h"

#include "platform/win/DiskIo.h"
#include "platform/win/Encoding.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace win;
using testutil::TempDir;

namespace {

void Touch(const std::string& diskPath, const std::string& bytes = "")
{
    std::ofstream(diskPath, std::ios::binary) << bytes;
}

// "乗" in CP936 is 81 5C: its trail byte is "\".
const std::string kTrailBackslash = "\x81\x5C";

} // namespace

TEST(Files, MapPathResolvesCaseAndSeparatorsPerComponent)
{
    TempDir t;
    std::filesystem::create_directories(t / "Users/Alice");
    std::filesystem::create_directories(t / "abc");
    std::filesystem::create_directories(t / "ABC");
    std::filesystem::create_directories(t / (std::string(Utf8Bytes(u8"用户")) + "/Data"));
    Touch(t / "Users/Alice/Config.dat");

    struct Case {
        std::string in, out;
    } cases[] = {
        {"Users\\Alice\\Config.dat", "Users/Alice/Config.dat"},
        {"users\\ALICE\\config.DAT", "Users/Alice/Config.dat"},
        {"USERS/alice\\CONFIG.dat", "Users/Alice/Config.dat"},
        // Several matches: the first in name order ("ABC" sorts before "abc").
        {"Abc\\", "ABC/"},
        {"abc", "abc"}, // an exact match is taken as it is
        // Missing components are kept as written, also below them.
        {"users\\Nobody\\File.TXT", "Users/Nobody/File.TXT"},
        // CP936 names become UTF-8, and case still resolves below them.
        {"用户\\data", std::string(Utf8Bytes(u8"用户")) + "/Data"},
        {"用户\\" + kTrailBackslash + "\\x", std::string(Utf8Bytes(u8"用户/乗/x"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPath(t.Path() + c.in), t.Path() + c.out) << c.in;
    EXPECT_EQ(MapPath(""), "");
}

TEST(Files, CreateDirMakesOneLevelOnly)
{
    TempDir t;
    EXPECT_FALSE(CreateDir(t.Path() + "a\\b")); // parent missing
    EXPECT_TRUE(CreateDir(t.Path() + "a"));
    EXPECT_FALSE(CreateDir(t.Path() + "A")); // exists, in another case
    EXPECT_TRUE(CreateDir(t.Path() + "A\\b\\"));
    EXPECT_TRUE(std::filesystem::is_directory(t / "a/b"));
    // The trail byte "\" of a double-byte name is no separator.
    EXPECT_TRUE(CreateDir(t.Path() + kTrailBackslash + "x"));
    EXPECT_TRUE(std::filesystem::is_directory(t / std::string(Utf8Bytes(u8"乗x"))));
    EXPECT_TRUE(DirectoryExists(t.Path() + kTrailBackslash + "X"));
    EXPECT_FALSE(FileExists(t.Path() + "a"));
}

TEST(Files, ReadTextLinesSplitsEveryLineEnd)
{
    TempDir t;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\n\r\n\r", {"", "", ""}},
        {"x\r\r\ny", {"x", "", "y"}},
        {"", {}},
        {"宋体\r\n体", {"宋体", "体"}},
    };
    for (const Case& c : cases) {
        Touch(t / "t.txt", c.bytes);
        auto lines = ReadTextLines(t.Path() + "T.TXT");
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines) << c.bytes;
    }
    EXPECT_FALSE(ReadTextLines(t.Path() + "missing.txt").has_value());
    EXPECT_FALSE(ReadFileBytes(t.Path()).has_value()); // a folder
}

// A file is read whole into one buffer of its size (growing a buffer step by
// step touched about three times the file's pages at start-up); a file that
// reports no size, as those under /proc, is still read to its end.
TEST(Files, ReadFileBytesReadsWholeFilesIntoOneBufferOfTheirSize)
{
    TempDir t;
    for (size_t size : {size_t(0), size_t(1), size_t(4095), size_t(65536), size_t(65537), size_t(187254)}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + i / 251);
        Touch(t / "f.bin", bytes);
        const auto read = ReadFileBytes(t.Path() + "f.bin");
        ASSERT_TRUE(read.has_value()) << size;
        EXPECT_EQ(*read, bytes) << size;
        EXPECT_LE(read->capacity(), std::max<size_t>(size + 1, 4096)) << size;
    }
    const auto status = disk::ReadAll("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->find("VmRSS:"), std::string::npos);
}

TEST(Files, WriteFileAtomicReplacesWholeAndLeavesNoTemporary)
{
    TempDir t;
    Touch(t / "Cfg.ini", "old contents that are longer");
    ASSERT_TRUE(WriteFileAtomic(t.Path() + "cfg.INI", "new"));
    EXPECT_EQ(ReadFileBytes(t.Path() + "Cfg.ini"), "new");
    auto entries = ListFolder(t.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "Cfg.ini");
    EXPECT_FALSE(WriteFileAtomic(t.Path() + "nofolder\\x", "y"));
}

// Only the temporaries an atomic write of that very file makes go, when
// old enough to be no other program's save under way; every name that
// merely looks like one stays, a person's "backup" among them. The next
// save of the file takes its leftovers with it.
TEST(Files, AtomicLeftoversOfAFileGoAndNothingElse)
{
    TempDir t;
    const struct {
        const char* name;
        bool goes;
    } cases[] = {
        {"Config.dat.a1B2c3", true},   {"Config.dat.XXXXXX", true},  {"Config.dat.zzzzz9", true},
        {"Config.dat", false},         {"Config.dat.zzzzzz", false},
        {"Config.dat.backup", false},  {"Config.dat.a1B2c", false},  {"Config.dat.a1B2c3d", false},
        {"Config.dat.a1-2c3", false},  {"config.dat.a1B2c3", false}, {"Other.dat.a1B2c3", false},
        {"xConfig.dat.a1B2c3", false},
    };
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& c : cases) {
        Touch(t / c.name, "x");
        std::filesystem::last_write_time(t / c.name, hourAgo);
    }
    Touch(t / "Config.dat.n0w123", "under way");
    std::filesystem::create_directory(t / "Config.dat.folder");
    Touch(t / "target", "kept");
    std::filesystem::last_write_time(t / "target", hourAgo);
    std::filesystem::create_symlink(t / "target", t / "Config.dat.link12");

    disk::RemoveAtomicLeftovers(t / "Config.dat");
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(t / c.name), !c.goes) << c.name;
    EXPECT_TRUE(std::filesystem::exists(t / "Config.dat.n0w123")) << "another program's save under way";
    EXPECT_TRUE(std::filesystem::is_directory(t / "Config.dat.folder"));
    EXPECT_TRUE(std::filesystem::is_symlink(t / "Config.dat.link12"));
    EXPECT_EQ(ReadFileBytes(t.Path() + "target"), "kept");

    Touch(t / "AVSet.ini.k1Lled", "cut short");
    std::filesystem::last_write_time(t / "AVSet.ini.k1Lled", hourAgo);
    ASSERT_TRUE(WriteFileAtomic(t.Path() + "AVSet.ini", "[a]\r\n"));
    EXPECT_FALSE(std::filesystem::exists(t / "AVSet.ini.k1Lled"));
}

TEST(Files, NewFilesFollowTheUmaskAndPrivateOnesAreTheOwnersAlone)
{
    TempDir t;
    auto mode = [&](const std::string& rel) {
        struct stat st{};
        return ::stat((t / rel).c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000u;
    };
    const mode_t old = ::umask(027); // restored below; no other thread makes files here
    ASSERT_TRUE(WriteFileAtomic(t.Path() + "shared.ini", "a"));
    ASSERT_TRUE(CreateDir(t.Path() + "SharedDir"));
    AppendFile log;
    ASSERT_TRUE(log.Open(t.Path() + "log.txt"));
    log.Close();
    ::umask(old);
    EXPECT_EQ(mode("shared.ini"), 0640u);
    EXPECT_EQ(mode("SharedDir"), 0750u);
    EXPECT_EQ(mode("log.txt"), 0640u);

    ASSERT_TRUE(WriteFileAtomic(t.Path() + "secret.dat", "p", disk::Access::Private));
    EXPECT_EQ(mode("secret.dat"), 0600u);
    // A file that exists keeps its mode, unless it is written private.
    ::chmod((t / "shared.ini").c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomic(t.Path() + "shared.ini", "b"));
    EXPECT_EQ(mode("shared.ini"), 0640u);
    ASSERT_TRUE(WriteFileAtomic(t.Path() + "shared.ini", "c", disk::Access::Private));
    EXPECT_EQ(mode("shared.ini"), 0600u);

    // A folder an earlier version left open is closed; a new one is made closed.
    ::mkdir((t / "Old").c_str(), 0755);
    ::chmod((t / "Old").c_str(), 0755);
    EXPECT_TRUE(MakePrivateDir(t.Path() + "Old"));
    EXPECT_EQ(mode("Old"), 0700u);
    EXPECT_TRUE(MakePrivateDir(t.Path() + "New"));
    EXPECT_EQ(mode("New"), 0700u);
    Touch(t / "file");
    EXPECT_FALSE(MakePrivateDir(t.Path() + "file"));
}

TEST(Files, AppendFileRefusesASecondWriter)
{
    TempDir t;
    AppendFile first;
    ASSERT_TRUE(first.Open(t.Path() + "Log.txt"));
    EXPECT_TRUE(first.Write("one\r\n"));
    AppendFile second;
    EXPECT_FALSE(second.Open(t.Path() + "LOG.TXT")); // same file by another spelling
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(second.Write("lost"));
    AppendFile moved = std::move(first);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.Open(t.Path() + "Log.txt"));
    moved.Close();
    ASSERT_TRUE(second.Open(t.Path() + "log.txt"));
    EXPECT_TRUE(second.Write("two\r\n"));
    second.Close();
    EXPECT_EQ(ReadFileBytes(t.Path() + "Log.txt"), "one\r\ntwo\r\n");
}

TEST(Files, ListFolderRenameAndDelete)
{
    TempDir t;
    Touch(t / "b.txt", "12345");
    Touch(t / std::string(Utf8Bytes(u8"房间.txt")));
    std::filesystem::create_directories(t / "A");
    auto entries = ListFolder(t.Path());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A");
    EXPECT_TRUE(entries[0].isDir);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_EQ(entries[2].name, "房间.txt");
    EXPECT_TRUE(ListFolder(t.Path() + "missing").empty());

    EXPECT_FALSE(RenameFile(t.Path() + "B.txt", t.Path() + "房间.TXT")); // never overwrites
    EXPECT_TRUE(RenameFile(t.Path() + "B.txt", t.Path() + "c.txt"));
    EXPECT_TRUE(FileExists(t.Path() + "C.txt"));
    EXPECT_FALSE(DeleteFile(t.Path() + "a")); // a folder
    EXPECT_TRUE(DeleteFile(t.Path() + "c.TXT"));
    EXPECT_FALSE(FileExists(t.Path() + "c.txt"));
}

TEST(Files, PathTextHelpers)
{
    struct Case {
        std::string path, folder, name, ext;
    } cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\", "b.txt", ".txt"},
        {"dir/sub.d/file", "dir/sub.d/", "file", ""},
        {"a.b.c", "", "a.b.c", ".c"},
        {"x\\" + kTrailBackslash, "x\\", kTrailBackslash, ""},
        {kTrailBackslash + ".bmp", "", kTrailBackslash + ".bmp", ".bmp"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(kTrailBackslash), kTrailBackslash + "\\");
}

TEST(Files, ExeFolderCanBeOverridden)
{
    std::string real = ExeFolder();
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.back(), '/');
    EXPECT_TRUE(DirectoryExists(real));
    SetExeFolderForTests("/opt/x");
    EXPECT_EQ(ExeFolder(), "/opt/x/");
    SetExeFolderForTests("");
    EXPECT_EQ(ExeFolder(), real);
    EXPECT_EQ(CurrentFolder().back(), '/');
}
