#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "skin/data/bsSkinIniFile.h"

#include <gtest/gtest.h>

// The hashed ini answers as the framework's memory ini does.
TEST(SkinIniFile, AnswersAsTheMemoryIni)
{
    const std::string text = "top=ignored\r\n"
                             "[Version]\r\nskinname=first\r\n"
                             "[PICTURES]\r\n  0 = a.bmp ; kept  \r\n;1=commented\r\nbare line\r\n"
                             "[VERSION]\r\nSkinName=second\r\nskinname=third=3\r\nauthor=x\r\n"
                             "[\xD6\xD0\xCE\xC4]\r\nk=gbk\r\n"
                             "[button]\r\nfontheight=11\r\n";
    TbsSkinIniFile fast(text);
    TMemIniFile reference("");
    TStringList lines;
    lines.SetText(text);
    reference.SetStrings(lines);

    const std::pair<const char*, const char*> probes[] = {
        {"VERSION", "skinname"}, {"version", "SKINNAME"}, {"VERSION", "author"},   {"PICTURES", "0"},
        {"PICTURES", "1"},       {"PICTURES", "bare line"}, {"Button", "FontHeight"}, {"\xD6\xD0\xCE\xC4", "k"},
        {"\xD6\xD0\xCE\xC4", "K"}, {"missing", "x"},       {"VERSION", "top"},
    };
    for (const auto& [section, key] : probes) {
        SCOPED_TRACE(std::string(section) + "/" + key);
        EXPECT_EQ(fast.ReadString(section, key, "<def>"), reference.ReadString(section, key, "<def>"));
        EXPECT_EQ(fast.ValueExists(section, key), reference.ValueExists(section, key));
        EXPECT_EQ(fast.SectionExists(section), reference.SectionExists(section));
    }
    TStringList a, b;
    fast.ReadSection("version", a);
    reference.ReadSection("version", b);
    EXPECT_EQ(a.GetText(), b.GetText());
    fast.ReadSections(a);
    reference.ReadSections(b);
    EXPECT_EQ(a.GetText(), b.GetText());

    fast.WriteString("new", "Key", "v");
    fast.EraseSection("button");
    fast.DeleteKey("VERSION", "AUTHOR");
    EXPECT_EQ(fast.ReadString("NEW", "key", ""), "v");
    EXPECT_FALSE(fast.SectionExists("button"));
    EXPECT_FALSE(fast.ValueExists("VERSION", "author"));
    EXPECT_EQ(fast.ReadInteger("PICTURES", "x", 5), 5);
}
