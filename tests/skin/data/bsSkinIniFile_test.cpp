/*
 * Checks the hashed skin ini in two ways. First it loads the same text into TbsSkinIniFile and
 * TMemIniFile and demands equal answers to every probe, so the memory ini defines what is correct.
 * Then it runs one instance through a long sequence of reads, writes and removals, where each step
 * builds on the state left by the one before. The order of those steps matters, since they aim at
 * lookups that could go stale.
 */
#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "skin/data/bsSkinIniFile.h"

#include <gtest/gtest.h>

// The hashed ini answers as the framework's memory ini does.
TEST(SkinIniFile, AnswersAsTheMemoryIni)
{
    // Collects the awkward cases: a key before any section, a section repeated in other case,
    // blanks around a key, a commented key, a line without an equals sign, a value holding one,
    // and a section name in non-ASCII bytes.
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
        // A default that occurs nowhere in the text tells a missing key from an empty value.
        EXPECT_EQ(fast.ReadString(section, key, "<def>"), reference.ReadString(section, key, "<def>"));
        EXPECT_EQ(fast.ValueExists(section, key), reference.ValueExists(section, key));
        EXPECT_EQ(fast.SectionExists(section), reference.SectionExists(section));
    }
    TStringList a, b;
    fast.ReadSection("version", a);
    reference.ReadSection("version", b);
    // Comparing the joined text checks the order of the names as well as the names.
    EXPECT_EQ(a.GetText(), b.GetText());
    fast.ReadSections(a);
    reference.ReadSections(b);
    EXPECT_EQ(a.GetText(), b.GetText());

    // From here on only fast is changed, so the expected values are written out.
    fast.WriteString("new", "Key", "v");
    fast.EraseSection("button");
    fast.DeleteKey("VERSION", "AUTHOR");
    EXPECT_EQ(fast.ReadString("NEW", "key", ""), "v");
    EXPECT_FALSE(fast.SectionExists("button"));
    EXPECT_FALSE(fast.ValueExists("VERSION", "author"));
    EXPECT_EQ(fast.ReadInteger("PICTURES", "x", 5), 5);
}

// Reads, writes and removals in any order see the ini's present state; the
// text it was made from may be gone.
TEST(SkinIniFile, ReadsFollowWritesAndRemovals)
{
    std::string text = "[a]\r\nk=1\r\nx=2\r\n[b]\r\nk=3\r\n[A]\r\nk=4\r\n";
    TbsSkinIniFile ini(text);
    // Overwrites the characters in place, so an ini that still pointed into the caller's text
    // would now read equals signs.
    text.assign(text.size(), '=');
    EXPECT_EQ(ini.ReadString("a", "k", ""), "4"); // the repeated section replaced the first
    EXPECT_FALSE(ini.ValueExists("a", "x"));
    EXPECT_EQ(ini.ReadString("b", "k", ""), "3");
    std::string section = "b";
    EXPECT_EQ(ini.ReadString(section, "k", ""), "3");
    // A lookup that remembered the last section by its address alone would still answer from b.
    section = "a"; // the same buffer, another section
    EXPECT_EQ(ini.ReadString(section, "k", ""), "4");
    ini.EraseSection("a");
    EXPECT_EQ(ini.ReadString("a", "k", "gone"), "gone");
    // Each of the 150 sections gets two keys, i and i + 150, so s7 ends up with k7 and k157.
    for (int i = 0; i < 300; ++i) // sections and keys added while one is being read from
        ini.WriteString("s" + std::to_string(i % 150), "k" + std::to_string(i), std::to_string(i));
    EXPECT_EQ(ini.ReadString("b", "k", ""), "3");
    // Differs from the existing key in case only, so it must replace the value and not add a
    // second key.
    ini.WriteString("b", "K", "5");
    ini.WriteString("b", "after", "6");
    EXPECT_EQ(ini.ReadString("B", "k", ""), "5");
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(ini.ReadString("S" + std::to_string(i % 150), "K" + std::to_string(i), ""), std::to_string(i));
    // Removes a key that has another behind it; positions remembered for later keys must still
    // lead to the right values.
    ini.DeleteKey("b", "k");
    ini.WriteString("b", "later", "7");
    EXPECT_FALSE(ini.ValueExists("b", "K"));
    EXPECT_EQ(ini.ReadString("b", "after", ""), "6"); // the keys after the deleted one
    EXPECT_EQ(ini.ReadString("b", "later", ""), "7");
    TStringList keys;
    ini.ReadSection("s7", keys);
    EXPECT_EQ(keys.GetText(), "k7\r\nk157\r\n");
    ini.EraseSection("s7");
    // A section written again after erasing is a new one: it goes to the end of the list and does
    // not bring its old keys back.
    ini.WriteString("s7", "k", "again");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.IndexOf("s7"), sections.Count() - 1);
    EXPECT_EQ(ini.ReadString("s7", "k7", "gone"), "gone");
}
