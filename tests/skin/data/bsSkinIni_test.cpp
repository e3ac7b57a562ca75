/*
 * Pins down how skin values are read from and written to ini text. Most tests walk a table of raw
 * values: each is put under key v of section s by the Value helper, then passed to the typed
 * readers and compared. The tables separate a missing key from an empty or malformed one, because
 * the readers treat these differently. The remaining tests cover the ini syntax itself, writing
 * followed by reading, counted string lists, and the check for required sections.
 */
#include "platform/components/IniFiles.h"
#include "platform/components/Strings.h"
#include "platform/components/SysUtils.h"
#include "skin/data/bsSkinIni.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Builds an ini in memory from text; no file is read, as the contents come from SetStrings. The
// caller owns the result.
std::unique_ptr<TMemIniFile> Ini(const std::string& text)
{
    auto ini = std::make_unique<TMemIniFile>("");
    TStringList lines;
    lines.SetText(text);
    ini->SetStrings(lines);
    return ini;
}

// One key "v" in section [s]; nullopt leaves the key out.
std::unique_ptr<TMemIniFile> Value(const std::optional<std::string>& v)
{
    // The other key keeps the section in existence when v is left out. An empty string still
    // writes the line "v=", which is not the same case as nullopt.
    return Ini("[s]\nother=1\n" + (v ? "v=" + *v + "\n" : std::string()));
}

} // namespace

TEST(SkinIni, RectanglesCollectDigitsAndFailOnMissingNumbers)
{
    struct Case {
        std::optional<std::string> value;
        std::optional<win::RECT> expect; // nullopt: conversion error
    };
    // Each number is made of the digits between two commas, with everything else dropped: "1 0"
    // gives 10, "a2b" gives 2 and "-20" gives 20. Numbers after the fourth are ignored. A missing
    // key gives zeros, but a key with too few numbers, an empty part or a value above 2147483647
    // throws.
    const Case cases[] = {
        {" 10 , -20,30, 40", win::RECT{10, 20, 30, 40}},
        {"1 0,2,3,4", win::RECT{10, 2, 3, 4}},
        {"+1,a2b,3,4x", win::RECT{1, 2, 3, 4}},
        {"1,2,3,4,5,6", win::RECT{1, 2, 3, 4}},
        {std::nullopt, win::RECT{0, 0, 0, 0}},
        {"1,2,3", std::nullopt},
        {"1,,3,4", std::nullopt},
        {"", std::nullopt},
        {"1,2,3,2147483648", std::nullopt},
        {"1,2,3,2147483647", win::RECT{1, 2, 3, 2147483647}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<missing>"));
        auto ini = Value(c.value);
        // Starts with values no case expects, so the zeros for a missing key must really have been
        // written.
        win::RECT r{9, 9, 9, 9};
        if (c.expect) {
            ReadSkinRect(*ini, "s", "v", r);
            EXPECT_EQ(r, *c.expect);
        } else {
            EXPECT_THROW(ReadSkinRect(*ini, "s", "v", r), EConvertError);
        }
    }
}

TEST(SkinIni, PointsNeedTwoNumbersAndNameTheBadOneInTheError)
{
    win::POINT p;
    auto ini = Value("7");
    EXPECT_THROW(ReadSkinPoint(*ini, "s", "v", p), EConvertError);
    try {
        // The second number does not fit 32 bits. The message must quote that number alone, not
        // the whole text.
        StrToSkinPoint("1,99999999999", p);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message, "'99999999999' is not a valid integer value");
    }
    StrToSkinPoint("3 , 4", p);
    EXPECT_EQ(p, (win::POINT{3, 4}));
    auto missing = Value(std::nullopt);
    // p still holds (3, 4) from above, so a missing key must overwrite it with zeros.
    ReadSkinPoint(*missing, "s", "v", p);
    EXPECT_EQ(p, (win::POINT{0, 0}));
}

TEST(SkinIni, ScalarKinds)
{
    struct Case {
        std::optional<std::string> value;
        bool boolean;
        int32_t integer; // default 77
    };
    // The boolean is true here only where the integer is 1, so "2" and "true" are both false. Text
    // that is no number gives the default, as does decimal 2147483648, which is too large; hex may
    // use all 32 bits, so $FF00000F becomes -16777201.
    const Case cases[] = {
        {"1", true, 1},       {"01", true, 1},   {"2", false, 2},        {"true", false, 77},
        {"01x", false, 77},   {"0x1F", false, 31}, {"$1F", false, 31},   {"1F", false, 77},
        {"", false, 77},      {"-5", false, -5}, {"+5", false, 5},       {"2147483648", false, 77},
        {"$FF00000F", false, int32_t(0xFF00000F)}, {std::nullopt, false, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<missing>"));
        auto ini = Value(c.value);
        EXPECT_EQ(ReadSkinBoolean(*ini, "s", "v"), c.boolean);
        EXPECT_EQ(ini->ReadInteger("s", "v", 77), c.integer);
    }
}

// Every value goes through all six readers, so a word meant for one of them also shows how the
// others fall back on a word they do not know.
TEST(SkinIni, WordKindsMatchExactlyAndFallBack)
{
    struct Case {
        std::optional<std::string> value;
        uint8_t styles;
        TAlignment alignment;
        TbsStretchType stretch;
        TbsMorphKind morph;
        TbsInactiveFrameEffect effect;
        TbsStdCommand command;
    };
    const uint8_t B = 1, I = 2, U = 4, S = 8;
    // Missing and unknown differ: without the key the alignment is taCenter and the stretch
    // stFull, while an unknown word gives taRightJustify and stHorz. Only the morph kind falls
    // back to mkDefault in both cases. Words must be in lower case. Font styles are searched for
    // inside the text, so "xfsitalicx" still counts as italic, whereas the other kinds need the
    // exact word.
    const Case cases[] = {
        {std::nullopt, 0, taCenter, stFull, mkDefault, ieBrightness, cmDefault},
        {"fsBold", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"fsbold,fsunderline", B | U, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"xfsitalicx fsstrikeout", I | S, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"TACENTER", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"taleftjustify", 0, taLeftJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"stvert", 0, taRightJustify, stVert, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"sthorz", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"mkpush", 0, taRightJustify, stHorz, mkPush, ieGrayScale, cmMinimizeToTray},
        {"ieinvert", 0, taRightJustify, stHorz, mkDefault, ieInvert, cmMinimizeToTray},
        {"iedarkness", 0, taRightJustify, stHorz, mkDefault, ieDarkness, cmMinimizeToTray},
        {"cmclose", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmClose},
        {"cmrollup", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmRollUp},
        {"CMCLOSE", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
        {"cmminimizetotray", 0, taRightJustify, stHorz, mkDefault, ieGrayScale, cmMinimizeToTray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<missing>"));
        auto ini = Value(c.value);
        EXPECT_EQ(ReadSkinFontStyle(*ini, "s", "v"), c.styles);
        EXPECT_EQ(ReadSkinAlignment(*ini, "s", "v"), c.alignment);
        EXPECT_EQ(ReadStretchType(*ini, "s", "v"), c.stretch);
        EXPECT_EQ(ReadMorphKind(*ini, "s", "v"), c.morph);
        EXPECT_EQ(ReadInactiveFrameEffect(*ini, "s", "v"), c.effect);
        EXPECT_EQ(ReadStdCommand(*ini, "s", "v"), c.command);
    }
}

TEST(SkinIni, SyntaxOfTheSkinText)
{
    // Blanks are trimmed around section names, keys and values. A semicolon starts a comment only
    // at the start of a line; within a value it is kept.
    auto ini = Ini("skinname=before any section\n"
                   "[Version]\n"
                   "skinname=first\n"
                   "  [ VERSION ]  \n"
                   "SkinName = second ; kept \n"
                   ";skinauthor=commented out\n"
                   "skinauthor=a\n"
                   "skinauthor=b=c\n");
    EXPECT_EQ(ini->ReadString("version", "SKINNAME", ""), "second ; kept");
    // The line is split at its first equals sign, and the later of two equal keys wins.
    EXPECT_EQ(ini->ReadString("VERSION", "skinauthor", ""), "b=c");
}

TEST(SkinIni, WritersRoundTripThroughReaders)
{
    TMemIniFile ini("");
    const win::RECT r{1, 22, 333, 4444};
    WriteSkinRect(ini, "s", "r", r);
    // The reader collects digits only, so the minus sign is lost on the way back.
    WriteSkinRect(ini, "s", "n", win::RECT{-3, 0, 5, 6});
    WriteSkinPoint(ini, "s", "p", win::POINT{7, 8});
    WriteSkinBoolean(ini, "s", "b", true);
    WriteSkinFontStyle(ini, "s", "f", TFontStyles(fsStrikeOut | fsBold));
    WriteStretchType(ini, "s", "st", stHorz);
    WriteMorphKind(ini, "s", "mk", mkRightSlide);
    WriteSkinAlignment(ini, "s", "al", taRightJustify);
    WriteStdCommand(ini, "s", "cmd", cmMinimizeToTray);

    win::RECT back, neg;
    win::POINT pt;
    ReadSkinRect(ini, "s", "r", back);
    ReadSkinRect(ini, "s", "n", neg);
    ReadSkinPoint(ini, "s", "p", pt);
    EXPECT_EQ(back, r);
    EXPECT_EQ(neg, (win::RECT{3, 0, 5, 6})); // the sign does not survive
    EXPECT_EQ(pt, (win::POINT{7, 8}));
    EXPECT_TRUE(ReadSkinBoolean(ini, "s", "b"));
    EXPECT_EQ(ini.ReadString("s", "f", ""), "fsbold,fsstrikeout");
    EXPECT_EQ(ReadStretchType(ini, "s", "st"), stHorz);
    EXPECT_EQ(ReadMorphKind(ini, "s", "mk"), mkRightSlide);
    EXPECT_EQ(ReadSkinAlignment(ini, "s", "al"), taRightJustify);
    // Compared as raw text, since ReadStdCommand answers cmMinimizeToTray for unknown words too
    // and could not show that the right word was written.
    EXPECT_EQ(ini.ReadString("s", "cmd", ""), "cmminimizetotray");
}

TEST(SkinIni, CountedListsAndRequiredSections)
{
    // The count promises 4 entries, but only keys 0 and 2 exist. The gap at 1 becomes an empty
    // string, 3 lies past the last key and adds nothing, and "00" is not taken for 0.
    auto ini = Ini("[PICTURES]\nactivepicturescount=4\n0=a.bmp\n2=c.bmp\n00=not key 0\n"
                   "[HUGE]\nlistcount=2147483647\n0=x\n1=y\n");
    TStringList names;
    // Shows that the reader appends to the list and does not clear it.
    names.Add("kept");
    ReadSkinStrings(*ini, "PICTURES", "activepictures", names);
    ASSERT_EQ(names.Count(), 4); // kept, a, "", c: nothing past the last key
    EXPECT_EQ(names[1], "a.bmp");
    EXPECT_EQ(names[2], "");
    EXPECT_EQ(names[3], "c.bmp");

    TStringList huge;
    // The loop must be bounded by the keys present, not by the stated count of 2147483647.
    ReadSkinStrings(*ini, "HUGE", "list", huge);
    EXPECT_EQ(huge.Count(), 2);

    // This ini has a PICTURES section but lacks the other required ones.
    EXPECT_FALSE(CheckSkinIni(*ini));
    // A bare line without an equals sign is enough to make PICTURES count as filled, and a count
    // of 0 is enough for the object and control sections.
    auto full = Ini("[VERSION]\nx=1\n[PICTURES]\nx\n[FORMINFO]\nx=1\n[SKINOBJECTS]\ncount=0\n[SKINCONTROLS]\ncount=0\n");
    EXPECT_TRUE(CheckSkinIni(*full));
    // The same text with only a comment under PICTURES: the section holds nothing, so the check
    // fails.
    auto empty = Ini("[VERSION]\nx=1\n[PICTURES]\n;only a comment\n[FORMINFO]\nx=1\n[SKINOBJECTS]\ncount=0\n[SKINCONTROLS]\ncount=0\n");
    EXPECT_FALSE(CheckSkinIni(*empty));
}
