// The horn and room-notice dialogs: the length limit and its message box,
// the font each kind applies and keeps, and what is sent.
#include "Client/ClientUI/room/LabaForm.h"
#include "Client/ClientUI/room/NotifyForm.h"
#include "Client/ClientUI/room/SendSystemForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "Client/ClientUI/room/FontFrame.h"
#include "platform/components/Graphics.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/controls/bsSkinPanel.h"
#include "support/ChatTestKit.h"

namespace {

// What differs between the two dialogs that share these tests. The font member points at the
// global font string which the dialog reads and updates. With sizeFixed the text stays at 10pt
// whatever size that string names, and the size box is hidden.
struct Kind {
    const char* name;
    int limit;
    const char* boxCaption;
    const char* key;
    std::string* font;
    bool sizeFixed;
};

class ChatSendDialogTest : public ChatFormTest, public ::testing::WithParamInterface<Kind> {
protected:
    // The font global is filled before the dialog is made and shown, because the dialog applies
    // the kept font by itself and a test reads the resulting style without a further call.
    void SetUp() override
    {
        ChatFormTest::SetUp();
        *GetParam().font = "Arial,14,255,1,0,0";
        // Names a path without creating the file. The font test relies on it being absent at
        // first.
        gConfigFile = dir.Path() + "Config.dat";
        if (std::string(GetParam().name) == "horn") {
            auto* d = new TfrmLaba(Application);
            d->OnSendLaba = [this](const std::string& t) { return Take(t); };
            dlg = d;
        } else {
            auto* d = new TfrmNotify(Application);
            d->OnSendNotify = [this](const std::string& t) { return Take(t); };
            dlg = d;
        }
        dlg->Show();
        Pump(); // the editor's ready event arrives
    }
    // The font string and the settings path are globals that outlive the dialog, so both are
    // emptied here to keep one test's values from reaching the next.
    void TearDown() override
    {
        *GetParam().font = "";
        gConfigFile.clear();
        ChatFormTest::TearDown();
    }
    // Plays the room's part. The text is recorded even when the answer is false, so a failed
    // attempt counts in sent too.
    bool Take(const std::string& t)
    {
        sent.push_back(t);
        return goesOut;
    }
    TChatSendDialog* dlg = nullptr;
    std::vector<std::string> sent;
    bool goesOut = true; // whether the room sends what it is given
};

TEST_P(ChatSendDialogTest, SendsUpToTheLimitAndRefusesMoreKeepingTheText)
{
    const Kind& k = GetParam();
    // One character over the limit, 201 for the horn and 801 for the notice. The refusal comes
    // before the callback, so sent stays empty and the editor keeps the whole text.
    dlg->htmlchtdt->SetText(std::string(k.limit + 1, 'x'));
    dlg->btnOKClick(nullptr);
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], std::string(k.boxCaption) + ":您输入的字数超过最大字符限制！");
    EXPECT_EQ(dlg->htmlchtdt->GetTextLength(), k.limit + 1);

    dlg->htmlchtdt->SetText(std::string(k.limit, 'y'));
    // The key press goes to whatever has the focus, so the editor must have it before Enter can
    // send.
    dlg->htmlchtdt->FocusEditor();
    win::headless::Key(win::VK_RETURN); // Enter sends
    Pump();
    ASSERT_EQ(sent.size(), 1u);
    // The text goes out wrapped in font markup, so it is searched for and not compared whole. The
    // markup does not count towards the limit: exactly 200 or 800 typed characters still pass.
    EXPECT_NE(sent[0].find(std::string(k.limit, 'y')), std::string::npos);
    EXPECT_EQ(sent[0].rfind("<FONT STYLE=", 0), 0u) << sent[0];
    EXPECT_EQ(dlg->htmlchtdt->GetTextLength(), 0);
    // Nothing written sends nothing; the dialog stays.
    dlg->btnOKClick(nullptr);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(dlg->GetVisible());
    dlg->Close();
    EXPECT_FALSE(dlg->GetVisible());
}

// A text the room could not send (its connection is down) stays in the
// editor, and the same text goes out once it can.
TEST_P(ChatSendDialogTest, TextThatWasNotSentStaysToBeSentAgain)
{
    dlg->htmlchtdt->SetText("hello");
    goesOut = false;
    // A false answer from the callback leaves both the text and the dialog in place. The editor is
    // emptied after a true one.
    dlg->btnOKClick(nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(dlg->htmlchtdt->GetTextLength(), 5);
    EXPECT_TRUE(dlg->GetVisible());
    goesOut = true;
    dlg->btnOKClick(nullptr);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(dlg->htmlchtdt->GetTextLength(), 0);
}

TEST_P(ChatSendDialogTest, AppliesTheKeptFontAndWritesOnlyAChangedOne)
{
    const Kind& k = GetParam();
    const std::string style = dlg->htmlchtdt->FontStyle;
    // The kept string "Arial,14,..." gives 14pt in the notice, while the horn takes the face from
    // it and stays at 10pt.
    EXPECT_NE(style.find(k.sizeFixed ? "10pt" : "14pt"), std::string::npos) << style;
    EXPECT_NE(style.find("Arial"), std::string::npos) << style;
    EXPECT_EQ(dlg->frmFont->cmbFontSize->GetVisible(), !k.sizeFixed);

    // Without a settings file nothing is created.
    dlg->FontChanged(dlg->frmFont->Font(), "Arial,12,0,0,0,0");
    // The global takes the new font even when there is no settings file to write it to.
    EXPECT_EQ(*k.font, "Arial,12,0,0,0,0");
    EXPECT_FALSE(std::filesystem::exists(gConfigFile));

    std::ofstream(gConfigFile) << "[Font]\r\nroomfont=x\r\n";
    // The file exists now, but the string equals the one already in the global, so the key must
    // not appear in it.
    dlg->FontChanged(dlg->frmFont->Font(), "Arial,12,0,0,0,0"); // unchanged: not written
    EXPECT_EQ(ReadWholeFile(gConfigFile).find(k.key), std::string::npos);
    // FontChanged takes the font and its string separately, so the strip parses the string first
    // to make the two agree.
    dlg->frmFont->ParseFontString("宋体,16,0,0,0,0"); // as the strip does on a change
    dlg->FontChanged(dlg->frmFont->Font(), "宋体,16,0,0,0,0");
    const std::string text = ReadWholeFile(gConfigFile);
    EXPECT_NE(text.find(std::string(k.key) + "=宋体,16,0,0,0,0"), std::string::npos) << text;
    // Writing the font key must leave the other entries of the section as they were.
    EXPECT_NE(text.find("roomfont=x"), std::string::npos) << text;
    EXPECT_NE(dlg->htmlchtdt->FontStyle.find(k.sizeFixed ? "10pt" : "16pt"), std::string::npos);

    EXPECT_FALSE(dlg->pnlFont->GetVisible());
    dlg->btn2Click(nullptr);
    EXPECT_TRUE(dlg->pnlFont->GetVisible());
}

// The name given to each case becomes part of the test's name, and SetUp also compares it with
// "horn" to choose the dialog, so renaming a row can change what is tested.
INSTANTIATE_TEST_SUITE_P(Kinds, ChatSendDialogTest,
                         ::testing::Values(Kind{"horn", 200, "提示", "labafont", &gLabaFont, true},
                                           Kind{"notice", 800, "错误", "notifyfont", &gNotifyFont, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using SendSystemTest = ChatFormTest;

TEST_F(SendSystemTest, ShowingEmptiesTheMemoAndOKSendsOnlyText)
{
    auto* d = new TfrmSendSystemMsg(Application);
    std::vector<std::string> sent;
    d->OnSendSystemMsg = [&](const std::string& t) {
        sent.push_back(t);
        return true;
    };
    // Text typed beyond the limit is cut here, with no refusal: 250 characters arrive as 200. An
    // empty memo sends nothing, yet OK still closes the dialog.
    struct Case {
        std::string typed, sent;
    } cases[] = {{"<b>all rooms</b>", "<b>all rooms</b>"}, {"", ""}, {std::string(250, 'z'), std::string(200, 'z')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.size());
        sent.clear();
        // The same dialog is shown again in each round, so an empty memo here proves that Show
        // clears what the round before typed.
        d->Show();
        Pump();
        EXPECT_EQ(d->memoRoomNotify->GetText(), "");
        // Typed characters go to the focused control, so without this they would not reach the
        // memo.
        d->memoRoomNotify->SetFocus();
        win::headless::Type(c.typed);
        Pump();
        d->btnOKClick(nullptr);
        EXPECT_EQ(sent, c.sent.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.sent});
        EXPECT_FALSE(d->GetVisible()) << "closed either way";
    }
}

// The callback's answer decides whether OK closes the dialog: false keeps it open with the text
// for another try, true closes it. Counting the tries shows that each click asks the callback
// once.
TEST_F(SendSystemTest, ANoticeThatWasNotSentStaysOpenWithItsText)
{
    auto* d = new TfrmSendSystemMsg(Application);
    bool goesOut = false;
    int tries = 0;
    d->OnSendSystemMsg = [&](const std::string&) {
        ++tries;
        return goesOut;
    };
    d->Show();
    Pump();
    d->memoRoomNotify->SetText("to all rooms");
    d->btnOKClick(nullptr);
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(d->GetVisible());
    EXPECT_EQ(d->memoRoomNotify->GetText(), "to all rooms");
    goesOut = true;
    d->btnOKClick(nullptr);
    EXPECT_EQ(tries, 2);
    EXPECT_FALSE(d->GetVisible());
}

} // namespace
