/*
 * Checks how file streams, memory streams and string lists write and read real files in a
 * temporary folder. What one object writes is read back by another, or by Slurp, which goes round
 * the stream classes to see the raw bytes. Failures have to arrive as the exception type for
 * opening, creating, reading or writing.
 */
#include "platform/components/Streams.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using testutil::TempDir;

namespace {

std::string Slurp(const std::string& path)
{
    // Binary mode keeps "\r\n" as two bytes on every system.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(TFileStream, CreateWriteReopenAndRead)
{
    TempDir dir;
    const std::string path = dir / "data.bin";
    {
        TFileStream f(path, fmCreate);
        f.WriteU32(0xCAFEBABE);
        f.WriteBuffer("tail", 4);
        EXPECT_EQ(f.GetSize(), 8);
    }
    {
        TFileStream f(path, fmOpenRead | fmShareDenyWrite);
        EXPECT_EQ(f.ReadU32(), 0xCAFEBABEu);
        // Two before the end of 8 bytes is 6, so the read of 4 finds only 2 and throws.
        EXPECT_EQ(f.Seek(-2, soFromEnd), 6);
        char buf[4];
        EXPECT_THROW(f.ReadBuffer(buf, 4), EReadError);
        EXPECT_THROW(f.WriteU8(1), EWriteError); // opened for reading only
    }
    {
        TFileStream f(path, fmOpenReadWrite);
        f.SetPosition(4);
        f.WriteBuffer("TAIL", 4);
        // Cuts the file after 6 bytes: the 4 of the number and "TA".
        f.SetSize(6);
    }
    EXPECT_EQ(Slurp(path).substr(4), "TA");
}

TEST(TFileStream, ErrorsNameTheFile)
{
    TempDir dir;
    try {
        TFileStream f(dir / "missing.dat", fmOpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        // Found at 0 means the message starts with this text; the reason after it is left open.
        EXPECT_EQ(e.Message.rfind("Cannot open file \"" + (dir / "missing.dat") + "\". ", 0), 0u) << e.Message;
    }
    EXPECT_THROW(TFileStream(dir / "no\\such\\folder.dat", fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir / "", fmOpenRead), EFOpenError); // a folder
}

TEST(TFileStream, PathsInTheSystemsForm)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "Data");
    TMemoryStream m;
    m.WriteBuffer("xyz", 3);
    m.SaveToFile(dir / "Data\\Sub.DAT");
    // "\" separators and another letter case find the same file.
    TMemoryStream back;
    back.LoadFromFile(dir / "DATA\\sub.dat");
    EXPECT_EQ(back.GetSize(), 3);
    EXPECT_EQ(back.GetPosition(), 0);
    EXPECT_THROW(back.LoadFromFile(dir / "absent.dat"), EFOpenError);
}

TEST(TStringList, FilesRoundTrip)
{
    TempDir dir;
    TStringList list;
    list.Add("房间");
    list.Add("a=b");
    list.SaveToFile(dir / "list.txt");
    EXPECT_EQ(Slurp(dir / "list.txt"), "房间\r\na=b\r\n");
    TStringList back;
    back.LoadFromFile(dir / "LIST.TXT");
    EXPECT_EQ(back.GetText(), list.GetText());
    EXPECT_THROW(back.LoadFromFile(dir / "none.txt"), EFOpenError);
    EXPECT_THROW(list.SaveToFile(dir / "no/such/dir/x.txt"), EFCreateError);
}
