/*
 * Checks reading and writing of ini files on real files in a temporary directory. TMemIniFile
 * loads the file once and holds changes in memory until UpdateFile, while TIniFile goes to the
 * file on each call. The tests therefore look at the disk from outside: Slurp and Spit handle the
 * raw bytes, and a second object built on the same path shows what has been saved. Such an object
 * must be created after the write it is meant to see.
 */
#include "platform/components/IniFiles.h"

#include "platform/components/Strings.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using testutil::TempDir;

namespace {

// Binary mode keeps \r\n as it is, so contents compare byte for byte. A file that cannot be opened
// gives an empty string.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Spit(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(TMemIniFile, ReadsOnceAndWritesBackOnUpdateFile)
{
    TempDir dir;
    const std::string path = dir / "AVSet.ini";
    const std::string original = "[AVSet]\r\nVideo=2\r\nAudioIn=$10\r\nflag=1\r\nname=宋体\r\n[Other]\r\nx=y\r\n";
    Spit(path, original);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("avset", "VIDEO", -1), 2);
    // A leading $ marks a hexadecimal number: $10 is 16.
    EXPECT_EQ(ini.ReadInteger("AVSet", "AudioIn", -1), 16);
    // Text that is no number gives the default, just like a missing key.
    EXPECT_EQ(ini.ReadInteger("AVSet", "name", -1), -1);
    EXPECT_EQ(ini.ReadInteger("AVSet", "missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("AVSet", "flag", false));
    EXPECT_FALSE(ini.ReadBool("AVSet", "missing", false));
    EXPECT_EQ(ini.ReadString("AVSet", "name", ""), "宋体");
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_TRUE(ini.ValueExists("Other", "X"));

    // Changes stay in memory until UpdateFile.
    ini.WriteInteger("AVSet", "Video", 5);
    ini.WriteBool("New", "On", true);
    ini.WriteString("New", "Text", "a b");
    ini.DeleteKey("AVSet", "flag");
    ini.EraseSection("Other");
    EXPECT_EQ(Slurp(path), original);
    ini.UpdateFile();

    TMemIniFile back(path);
    EXPECT_EQ(back.ReadInteger("AVSet", "Video", 0), 5);
    EXPECT_TRUE(back.ReadBool("New", "On", false));
    EXPECT_EQ(back.ReadString("New", "Text", ""), "a b");
    EXPECT_FALSE(back.ValueExists("AVSet", "flag"));
    EXPECT_FALSE(back.SectionExists("Other"));

    TStringList list;
    list.Add("stale");
    back.ReadSections(list);
    // The list is replaced, not added to, so "stale" is gone. Sections keep file order, with the
    // new one last.
    EXPECT_EQ(list.GetCommaText(), "AVSet,New");
    back.ReadSection("AVSet", list);
    EXPECT_EQ(list.GetCommaText(), "Video,AudioIn,name");
    back.ReadSectionValues("New", list);
    EXPECT_EQ(list.GetText(), "On=1\r\nText=a b\r\n");
}

TEST(TMemIniFile, MissingFileIsEmptyAndStringsRoundTrip)
{
    TempDir dir;
    TMemIniFile ini(dir / "none.ini");
    EXPECT_FALSE(ini.SectionExists("A"));
    TStringList lines;
    // Bare \n and a last line without a line break must be accepted too.
    lines.SetText("[A]\nk=1\n[B]\nj=2");
    ini.SetStrings(lines);
    EXPECT_EQ(ini.ReadInteger("B", "j", 0), 2);
    TStringList out;
    ini.GetStrings(out);
    TMemIniFile other(dir / "other.ini");
    other.SetStrings(out);
    EXPECT_EQ(other.ReadInteger("A", "k", 0), 1);
    EXPECT_EQ(other.ReadInteger("B", "j", 0), 2);

    // A file that cannot be written is reported.
    TMemIniFile bad(dir / "no/such/dir/x.ini");
    bad.WriteString("S", "k", "v");
    // Neither the constructor nor WriteString fails on the bad path; the error comes when the file
    // is written.
    EXPECT_THROW(bad.UpdateFile(), EIniFileException);
}

TEST(TIniFile, WritesThroughAtOnce)
{
    TempDir dir;
    const std::string path = dir / "Config.dat";
    TIniFile ini(path);
    ini.WriteString("User", "Name", "房间");
    ini.WriteInteger("User", "Level", 3);
    TMemIniFile seen(path);
    EXPECT_EQ(seen.ReadString("User", "Name", ""), "房间");
    EXPECT_EQ(seen.ReadInteger("User", "Level", 0), 3);

    // Reads see changes made by others.
    Spit(path, "[User]\r\nName=other\r\n");
    EXPECT_EQ(ini.ReadString("user", "name", ""), "other");
    ini.DeleteKey("User", "Name");
    EXPECT_FALSE(TMemIniFile(path).ValueExists("User", "Name"));
    // Deleting the last key leaves the empty section in place; only EraseSection removes it.
    EXPECT_TRUE(TMemIniFile(path).SectionExists("User"));
    ini.EraseSection("User");
    EXPECT_FALSE(ini.SectionExists("User"));

    TIniFile bad(dir / "no/such/dir/x.ini");
    EXPECT_THROW(bad.WriteInteger("S", "k", 1), EIniFileException);
}

TEST(TMemIniFile, WrittenLineBreaksCannotAddKeys)
{
    TempDir dir;
    const std::string path = dir / "Reply.dat";
    TMemIniFile ini(path);
    ini.WriteString("Auto", "1", "hello\r\n[Evil]\r\nkey=value");
    ini.UpdateFile();
    TMemIniFile back(path);
    EXPECT_FALSE(back.SectionExists("Evil"));
    // Each \r and each \n becomes one space, so a line break turns into two and the value stays on
    // one line.
    EXPECT_EQ(back.ReadString("Auto", "1", ""), "hello  [Evil]  key=value");
}
