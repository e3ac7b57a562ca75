// The phrase lists in "Reply.dat": file order, renumbering, sections kept
// apart, missing and damaged files, and the menu built from them.
#include "Client/ClientUI/room/Reply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Client/ClientUI/core/ResModule.h"
#include "platform/components/ListView.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/components/Strings.h"
#include "support/ProgramFolder.h"

namespace {

// TReply finds its file through the global gAppPath, so the path has to point at the test's folder
// before a list is built. It is cleared afterwards, since the folder belongs to this test alone.
class ReplyTest : public ::testing::Test {
protected:
    void SetUp() override { gAppPath = dir.Path(); }
    void TearDown() override { gAppPath.clear(); }
    std::string File() const { return dir.UserPath() + "Reply.dat"; }
    void Write(const std::string& text) const
    {
        // Binary mode keeps line ends, zero bytes and damaged text exactly as the case gives them.
        std::ofstream(File(), std::ios::binary) << text;
    }
    static std::vector<std::string> Phrases(const TReply& r)
    {
        std::vector<std::string> v;
        for (int i = 0; i < r.Phrases()->Count(); ++i) v.push_back(r.Phrases()->Strings(i));
        return v;
    }
    static std::vector<std::string> Captions(TPopupMenu& m)
    {
        std::vector<std::string> v;
        for (int i = 0; i < m.Items()->Count(); ++i) v.push_back(m.Items()->Items(i)->Caption);
        return v;
    }
    ProgramFolder dir;
};

using Strings = std::vector<std::string>;

TEST_F(ReplyTest, LoadsInFileOrderAndSavesRenumberedLeavingTheOtherSection)
{
    // The numbers 3, 1, 7 are out of order with gaps, so sorting by number would show. The value
    // starts after the first equals sign, so 7=seven=7 gives "seven=7".
    Write("[ShortCut]\r\n3=三\r\n1=one \\e105\r\n7=seven=7\r\n[Auto]\r\n1=away\r\n2=busy\r\n");
    TReply quick(0), autoReply(1);
    EXPECT_EQ(Phrases(quick), (Strings{"三", "one \\e105", "seven=7"}));
    EXPECT_EQ(Phrases(autoReply), (Strings{"away", "busy"}));

    quick.Phrases()->Delete(0);
    quick.Phrases()->Add("new");
    ASSERT_TRUE(quick.Save());

    TReply quickAgain(0), autoAgain(1);
    EXPECT_EQ(Phrases(quickAgain), (Strings{"one \\e105", "seven=7", "new"}));
    EXPECT_EQ(Phrases(autoAgain), (Strings{"away", "busy"}));
    const std::string text = ReadWholeFile(File());
    EXPECT_NE(text.find("1=one \\e105"), std::string::npos) << text;
    EXPECT_NE(text.find("3=new"), std::string::npos) << text;
    // After renumbering the three phrases have the keys 1 to 3. The value "seven=7" does not trip
    // this search, because no equals sign follows its last 7.
    EXPECT_EQ(text.find("7="), std::string::npos) << text;
}

TEST_F(ReplyTest, MissingFileGivesEmptyListsAndAMenuWithOnlyTheEditCommand)
{
    TReply quick(0);
    EXPECT_EQ(quick.Phrases()->Count(), 0);
    // An index outside the list, past the end or negative, gives an empty phrase, so callers need
    // no range check of their own.
    EXPECT_EQ(quick.GetItem(0), "");
    EXPECT_EQ(quick.GetItem(-1), "");
    TPopupMenu menu(nullptr);
    auto* fromForm = new TMenuItem(&menu); // an item placed by the form goes too
    fromForm->Caption = "old";
    menu.Items()->Add(fromForm);
    quick.FillMenu(&menu);
    // An empty list still leaves two entries, a separator and the edit command.
    EXPECT_EQ(Captions(menu), (Strings{"-", "编辑回复..."}));
    // The first save creates the file.
    quick.Phrases()->Add("hello");
    ASSERT_TRUE(quick.Save());
    EXPECT_EQ(TReply(0).GetItem(0), "hello");
}

TEST_F(ReplyTest, DamagedFilesNeverCrashAndKeepWhatIsReadable)
{
    // The noise is given with an explicit length because it contains zero bytes, at which a plain
    // C string would end. The other rows fix the reading rules: a header without its bracket opens
    // no section, an empty value is skipped, and a last line without a line end still counts.
    struct Case {
        const char* name;
        std::string text;
        Strings quick;
    } cases[] = {
        {"binary noise", std::string("\0\x01\xff[\x80\x81=\n\0=", 11), {}},
        {"lines without =", "[ShortCut]\nnothing here\n1=kept\n", {"kept"}},
        {"unclosed header", "[ShortCut\n1=lost\n[ShortCut]\n2=found\n", {"found"}},
        {"empty value", "[ShortCut]\n1=\n2=x\n", {"x"}},
        {"cut mid-line", "[ShortCut]\n1=first\n2=sec", {"first", "sec"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        TReply quick(0);
        EXPECT_EQ(Phrases(quick), c.quick);
        TPopupMenu menu(nullptr);
        quick.FillMenu(&menu);
        // The two extra entries are the separator and the edit command, present however little of
        // the file could be read.
        EXPECT_EQ(menu.Items()->Count(), static_cast<int>(c.quick.size()) + 2);
    }
}

TEST_F(ReplyTest, AFailedSaveReportsItAndLeavesTheListLoadable)
{
    // A directory under the file's name makes the write fail. It is empty, so the plain remove
    // below can clear it away for the second half.
    std::filesystem::create_directory(File()); // cannot be written as a file
    TReply quick(0);
    quick.Phrases()->Add("x");
    EXPECT_FALSE(quick.Save());
    // A section of an unknown kind is never written.
    std::filesystem::remove(File());
    // Kinds 0 and 1 have a section in the file; 5 has none, so the save must fail without even
    // creating the file.
    TReply odd(5);
    odd.Phrases()->Add("x");
    EXPECT_FALSE(odd.Save());
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(ReplyTest, MenuCaptionsAreCutWithoutSplittingACharacter)
{
    const std::string a20(20, 'a');
    // Up to 23 bytes stay whole; 24 become 21 and three dots. In the third phrase, 20 + 2 + 2 = 24
    // bytes, the character covers bytes 21 and 22, so the cut moves to 22 instead of halving it.
    struct Case {
        std::string phrase, caption;
    } cases[] = {
        {std::string(23, 'x'), std::string(23, 'x')},
        {std::string(24, 'x'), std::string(21, 'x') + "..."},
        {a20 + "中bc", a20 + "中..."}, // a double-byte character at byte 21 stays whole
        {"中文", "中文"},
    };
    TReply quick(0);
    for (const Case& c : cases) quick.Phrases()->Add(c.phrase);
    TPopupMenu menu(nullptr);
    quick.FillMenu(&menu);
    for (size_t i = 0; i < std::size(cases); ++i) {
        TMenuItem* it = menu.Items()->Items(static_cast<int>(i));
        EXPECT_EQ(it->Caption, cases[i].caption) << i;
        EXPECT_TRUE(it->RadioItem);
        // The tag is the phrase's index in the list, so a chosen entry leads back to the full
        // phrase although its caption may be cut.
        EXPECT_EQ(it->Tag, static_cast<intptr_t>(i));
    }
    EXPECT_EQ(menu.Items()->Items(menu.Items()->Count() - 1)->Caption, TReply::EditCaption);
}

} // namespace
