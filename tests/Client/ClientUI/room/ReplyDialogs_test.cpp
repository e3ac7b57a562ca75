// The phrase editor's rows and what it writes, and the one-phrase input's
// result: cancelled, too long, and a phrase with an emoticon.
#include "Client/ClientUI/room/ReplyEditForm.h"
#include "Client/ClientUI/room/ReplyInputForm.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/Reply.h"
#include "skin/controls/bsSkinListView.h"
#include "platform/components/Strings.h"
#include "support/ChatTestKit.h"

namespace {

// Joins a phrase list read from a prepared file, the editor showing it, and a scripted answer in
// place of the input window.
class ReplyEditTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        // Written before the TReply below is built, because that reads the file. The second
        // section is there to show later that saving one list spares the other.
        std::ofstream(dir.UserPath() + "Reply.dat") << "[ShortCut]\r\n1=a\r\n2=b\r\n3=c\r\n[Auto]\r\n1=away\r\n";
        reply = std::make_unique<TReply>(0);
        dlg = new TfrmReplyEdit(Application);
        dlg->SetReply(reply.get());
        // Notes the text offered for editing and returns the answer member as it stands at the
        // time of the call, so a test sets it before each click.
        dlg->AskPhrase = [this](const std::string& t) {
            asked.push_back(t);
            return answer;
        };
    }
    // Reads the captions on screen and not the phrase list behind them, so it shows what the user
    // would see.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < dlg->lvReply->ItemCount(); ++i) v.push_back(dlg->lvReply->Item(i)->GetCaption());
        return v;
    }
    int SelectedRow() const { return dlg->lvReply->Selected() ? dlg->lvReply->Selected()->Index() : -1; }

    std::unique_ptr<TReply> reply;
    TfrmReplyEdit* dlg = nullptr;
    std::string answer;
    std::vector<std::string> asked;
};

using Rows_ = std::vector<std::string>;

TEST_F(ReplyEditTest, RowsAreAddedChangedAndDeletedAsAsked)
{
    EXPECT_EQ(Rows(), (Rows_{"a", "b", "c"}));
    answer = ""; // cancelled or confirmed empty
    dlg->btnAddClick(nullptr);
    dlg->btnModifyClick(nullptr); // no row selected: not even asked
    // The single entry comes from the add button, which offers an empty text; the modify button
    // must not have added a second.
    EXPECT_EQ(asked, Rows_{""});
    EXPECT_EQ(Rows(), (Rows_{"a", "b", "c"}));

    answer = "d\\e105";
    dlg->btnAddClick(nullptr);
    EXPECT_EQ(Rows(), (Rows_{"a", "b", "c", "d\\e105"}));
    // A row just added becomes the selected one: the fourth row has index 3.
    EXPECT_EQ(SelectedRow(), 3);

    dlg->lvReply->Item(1)->SetSelected(true);
    answer = "B";
    dlg->btnModifyClick(nullptr);
    EXPECT_EQ(asked.back(), "b") << "the row's phrase is offered";
    EXPECT_EQ(Rows(), (Rows_{"a", "B", "c", "d\\e105"}));

    dlg->lvReply->Item(3)->SetSelected(true);
    dlg->btnDeleteClick(nullptr); // the last row: the one before it is selected
    EXPECT_EQ(SelectedRow(), 2);
    dlg->lvReply->Item(0)->SetSelected(true);
    dlg->btnDeleteClick(nullptr); // the row now in its place is selected
    EXPECT_EQ(Rows(), (Rows_{"B", "c"}));
    EXPECT_EQ(SelectedRow(), 0);
    // Nothing is selected by hand any more. Both remaining deletions rely on the selection that
    // the one before them left behind.
    dlg->btnDeleteClick(nullptr);
    dlg->btnDeleteClick(nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(SelectedRow(), -1);
}

TEST_F(ReplyEditTest, ConfirmWritesOnlyThisListAndCancelNothing)
{
    const std::string before = ReadWholeFile(dir.UserPath() + "Reply.dat");
    answer = "new";
    dlg->btnAddClick(nullptr);
    // Cancel: nothing written.
    EXPECT_EQ(ReadWholeFile(dir.UserPath() + "Reply.dat"), before);

    dlg->btnConfirmClick(nullptr);
    EXPECT_EQ(dlg->ModalResult, mrOk);
    // Fresh lists read the file again, so these checks see what was written and not what the
    // editor holds in memory: three phrases and the new one make four, the new one at index 3.
    TReply quick(0), autoReply(1);
    EXPECT_EQ(quick.Phrases()->Count(), 4);
    EXPECT_EQ(quick.GetItem(3), "new");
    EXPECT_EQ(autoReply.GetItem(0), "away");
    EXPECT_EQ(autoReply.Phrases()->Count(), 1);
    EXPECT_TRUE(dialogs.empty());
}

class ReplyInputTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        dlg = new TfrmReplyInput(Application);
        dlg->Show();
        Pump();
    }
    TfrmReplyInput* dlg = nullptr;
};

TEST_F(ReplyInputTest, GivesThePhraseOnlyWhenConfirmedWithinTheLimit)
{
    // The limit includes its last value: 200 characters are given back, 201 bring a box and no
    // text. The second row differs from the first only in the result, so cancelling alone must
    // withhold the phrase.
    struct Case {
        std::string typed;
        int result;
        std::string text;
        bool box;
    } cases[] = {
        {"hello", mrOk, "hello", false},
        {"hello", mrCancel, "", false},
        {"", mrOk, "", false},
        {std::string(200, 'x'), mrOk, std::string(200, 'x'), false},
        {std::string(201, 'x'), mrOk, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        dialogs.clear();
        dlg->hceInput->SetText(c.typed);
        // Filled beforehand so that a cancelled or refused input has to empty the caller's string;
        // leaving it untouched would show up as "stale".
        std::string text = "stale";
        dlg->TakeResult(c.result, text);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(dialogs.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(dialogs[0], "提示:回复限制长度为200字符，您输入的字符数超过了此长度");
        }
    }
}

TEST_F(ReplyInputTest, APhraseWithAnEmoticonShowsThePictureAndComesBackWithItsCode)
{
    dlg->SetText("hi\\e105");
    EXPECT_NE(dlg->ExpandedHtml().find("Emotions\\5.gif"), std::string::npos) << dlg->ExpandedHtml();
    dlg->FormShow(nullptr);
    // The test clock is moved on and the messages are pumped before the editor is read, so that
    // work which FormShow puts off has had its turn.
    clock->Advance(100);
    Pump();
    // The editor's own HTML has the picture's path with a forward slash, while the expanded text
    // above has a backslash.
    EXPECT_NE(dlg->hceInput->OuterHtml().find("Emotions/5.gif"), std::string::npos) << dlg->hceInput->OuterHtml();
    std::string text;
    dlg->TakeResult(mrOk, text);
    // The way back: the picture in the editor has to turn into the code it came from, or a saved
    // phrase would lose its emoticon.
    EXPECT_EQ(text, "hi\\e105");
}

} // namespace
