/*
 * Checks the table that turns names into display texts, first with its built-in lines and then
 * with lines given by a caller.
 */
#include "skin/data/bsResourceStrData.h"

#include <gtest/gtest.h>

TEST(ResourceStrData, DefaultTable)
{
    TbsResourceStrData table;
    // An ASSERT, because the lines at 0 and 130 are read next.
    ASSERT_EQ(table.GetResStrings().Count(), 131);
    EXPECT_EQ(table.CharSet, 1);
    EXPECT_EQ(table.GetResStrings()[0], "MI_MINCAPTION=Mi&nimize");
    EXPECT_EQ(table.GetResStrings()[130], "DBNAV_REFRESH=REFRESH");
    struct Case {
        const char* name;
        const char* text;
    };
    // Names match in any case but blanks count, so "EDIT_UNDO " is not found. An unknown name
    // gives an empty text.
    const Case cases[] = {
        {"MI_CLOSECAPTION", "&Close"},      {"MI_MINTOTRAYCAPTION", "Minimize to &Tray"},
        {"edit_undo", "Undo"},              {"EDIT_SELECTALL", "Select All"},
        {"FLV_LOOKIN", "Look in: "},        {"FIND_REPLACE_ALL", "Replace All"},
        {"MSG_BTN_NOTOALL", "N&oToAll"},    {"CUSTOMCOLOR", "Custom..."},
        {"PRNDLG_MARGINS", "Margins (millimeters)"}, {"DBNAV_FIRST", "FIRST"},
        {"ADDCUSTOMCOLORBUTTON_CAP", "Add to Custom Colors"}, {"MENUBUTTON_HINT", "System menu"},
        {"NO_SUCH_LINE", ""},               {"EDIT_UNDO ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table.LookupString(c.name), c.text) << c.name;
    EXPECT_NE(table.GetResStrings().IndexOf("FIND_REPLACE_All=Replace All"), -1);
}

TEST(ResourceStrData, LookupOfReplacedLines)
{
    TbsResourceStrData table;
    TStringList lines;
    for (const char* l : {"NOEQUALS", "EMPTY=", "TWICE=first", "twice=second", "X =blank in name", "EQ=a=b "})
        lines.Add(l);
    const TStringList* before = &table.GetResStrings();
    table.SetResStrings(lines);
    // The same address before and after: the lines are copied into the table's own list, and the
    // caller's list is not taken over.
    EXPECT_EQ(&table.GetResStrings(), before);
    EXPECT_EQ(table.LookupString("NOEQUALS"), "");
    EXPECT_EQ(table.LookupString("EMPTY"), "");
    // Of two lines with the same name, the first wins.
    EXPECT_EQ(table.LookupString("Twice"), "first");
    EXPECT_EQ(table.LookupString("X"), "");
    EXPECT_EQ(table.LookupString("X "), "blank in name");
    // The split is at the first "=", and the blank at the end of the text is kept.
    EXPECT_EQ(table.LookupString("EQ"), "a=b ");
    // New lines replace the built-in ones and are not merged with them.
    EXPECT_EQ(table.LookupString("EDIT_UNDO"), "");
}
