// The chat frame's send rules and target list, and the font strip, on the
// headless display. Literals are GBK bytes.

#include "Client/ClientUI/room/ChatViewFrame.h"

#include "support/ChatTestKit.h"
#include "support/RoomSessionKit.h"
#include "Client/ClientUI/room/FontFrame.h"
#include "Client/ClientUI/room/HtmlChatEdit.h"
#include "Client/ClientUI/room/HtmlChatView.h"
#include "Client/ClientUI/room/RollingTipPanel.h"
#include "platform/components/ComboBox.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "platform/components/Form.h"
#include "support/FormTestKit.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/html/HtmlView.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSplitter.h"
#include "skin/controls/bsSkinSpeedButton.h"

using namespace win;

namespace {

// Written as GBK byte escapes, so comparisons with the frame's nickname are byte for byte. The
// frame sends this name together with target id 0.
const std::string kEveryone = "\xB4\xF3\xBC\xD2"; // 大家

using Sent = testx::ScriptedEngine::Chat;

// A sent line runs from the frame through OnSendChat into the rig's session, and accepted lines
// end up in the engine's list. A refusal comes back through the rig's view to ShowRefusal, so each
// test can check both what left the frame and what the user saw.
class ChatFrameTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        form = NewForm(600, 560, true);
        frame = new TframeChatView(form);
        frame->SetParent(form);
        frame->SetAlign(TAlign::alClient);
        // The room's session decides, over an engine that records the lines.
        frame->OnSendChat = [this](const TChatLine& line) { return rig.session.TrySend(line); };
        // Without this hook a refused line would leave no trace in the frame, and the tests that
        // look for the message or the dialog would fail.
        rig.view.onRefused = [this](const TSendResult& r) { frame->ShowRefusal(r); };
        rig.Enter();
        // Set after rig.Enter(), so requests for the member's info during entry do not move the
        // clock. From here on each request advances it by 1000.
        rig.engine.onMyInfo = [this] { clock->Advance(1000); };
        // Menus are recorded instead of opened, which lets a test compare the exact menus and
        // their order.
        frame->PopupAtCursor = [this](TPopupMenu* m) { popped.push_back(m); };
        form->Show();
        Pump();
    }
    // Returns markup, not plain text. A search can therefore match tags as well, and an untouched
    // or cleared view gives an empty string.
    std::string Private()
    {
        html::Document& d = frame->hcvPrivate->wb->Document();
        return d.InnerHtml(d.Body());
    }
    // Moves the selection and then calls the change handler by hand, as a user's pick would. Index
    // 0 is everyone, and -1 leaves nothing chosen.
    void Choose(int index)
    {
        frame->cbbNickNameTo->SetItemIndex(index);
        frame->cbbNickNameToChange(frame->cbbNickNameTo);
    }
    // The expected wire text for a frame whose font was not changed: 10pt, black. A test that
    // loads another font cannot use it.
    std::string Wire(const std::string& body)
    {
        return "<FONT STYLE=\"font:10pt \xCB\xCE\xCC\xE5; color:#000000\">" + body + "</FONT>";
    }

    // A member who entered long ago and types for a second before each line.
    testx::SessionRig rig;
    // A reference into the rig, so it must stay declared after rig: members are initialised in
    // declaration order. New lines show up here without fetching the list again.
    std::vector<Sent>& sent = rig.engine.chats;
    TForm* form = nullptr;
    TframeChatView* frame = nullptr;
    std::vector<TPopupMenu*> popped;
};

TEST_F(ChatFrameTest, TheAreasStackWithoutGapsOrOverlaps)
{
    // Top to bottom: tip, public view, splitter, private view, tool bar and
    // input; each keeps a usable height.
    const std::vector<TControl*> column = {frame->pnlTop, frame->pnlCTop, frame->bsSkinSplitter1, frame->pnlCBottom,
                                           frame->pnlBottom};
    // Running sum of the heights so far. If the first panel is 30 high, the second must start at
    // exactly 30: a larger top means a gap, a smaller one an overlap.
    int y = 0;
    for (TControl* c : column) {
        EXPECT_EQ(c->GetTop(), y) << c->GetName();
        EXPECT_GT(c->GetHeight(), 0) << c->GetName();
        y += c->GetHeight();
    }
    // Closes the check at the lower edge: the heights must use up the whole client area, with
    // nothing left below the last panel.
    EXPECT_EQ(y, frame->ClientHeight());
    EXPECT_EQ(frame->bsSkinSplitter1->GetHeight(), 4);
    EXPECT_GT(frame->hcvPublic->GetHeight(), 200) << "the public view takes the room left";
}

TEST_F(ChatFrameTest, PublicChatGoesToEveryoneEvenWithTheWhisperBoxChecked)
{
    EXPECT_EQ(frame->TargetID, 0);
    EXPECT_EQ(frame->cbbNickNameTo->GetItemIndex(), 0);
    frame->ckStealthily->SetChecked(true);
    frame->hceChat->SetText("hi all");
    Click(frame->btnSendMsg, POINT{20, 20}); // the send button, as the user presses it
    // The third field is the whisper flag. It stays false although the box is checked, because the
    // target is everyone. Comparing the whole list also shows that one press sends one line.
    EXPECT_EQ(sent, (std::vector<Sent>{{0, kEveryone, false, false, Wire("hi all")}}));
    EXPECT_NE(Private().find("\xC4\xE3 \xB6\xD4 \xB4\xF3\xBC\xD2 \xCB\xB5:"), std::string::npos) // 你 对 大家 说:
        << "the echo of the own message";
    EXPECT_EQ(frame->hceChat->GetTextLength(), 0);
}

TEST_F(ChatFrameTest, PrivateAndWhisperedChatToAChosenUser)
{
    // An id not yet listed is appended after everyone, hence index 1, and becomes the target at
    // once.
    frame->SelectChatTarget(1234, "bob");
    EXPECT_EQ(frame->TargetID, 1234);
    EXPECT_EQ(frame->cbbNickNameTo->GetItemIndex(), 1);
    Choose(1); // the user picks the entry: the whisper box becomes usable
    EXPECT_TRUE(frame->ckStealthily->GetEnabled());
    frame->hceChat->SetText("psst");
    frame->SendInput();
    frame->ckStealthily->SetChecked(true);
    frame->hceChat->SetText("secret");
    frame->SendInput();
    // The two lines differ in the whisper flag, which follows the check box at the moment of each
    // SendInput.
    EXPECT_EQ(sent, (std::vector<Sent>{{1234, "bob", false, false, Wire("psst")},
                                       {1234, "bob", true, false, Wire("secret")}}));
    EXPECT_NE(Private().find("bob(1234)"), std::string::npos);
    EXPECT_NE(Private().find("\xC7\xC4\xC7\xC4\xCB\xB5"), std::string::npos); // 悄悄说

    // Back to everyone: the whisper box is cleared and disabled.
    Choose(0);
    EXPECT_FALSE(frame->ckStealthily->GetChecked());
    EXPECT_FALSE(frame->ckStealthily->GetEnabled());

    // Renaming the chosen target renames what is sent; removing it falls back.
    Choose(1);
    frame->RenameChatTarget(1234, "robert");
    EXPECT_EQ(frame->cbbNickNameTo->Items()->Strings(1), "robert");
    // SendChat takes finished wire text and does not read the input box, so the body is wrapped
    // here first.
    frame->SendChat(Wire("x"));
    EXPECT_EQ(sent.back().nick, "robert");
    frame->RemoveChatTarget(1234);
    EXPECT_EQ(frame->TargetID, 0);
    EXPECT_EQ(frame->TargetNick, kEveryone);
    EXPECT_EQ(frame->cbbNickNameTo->Items()->Count(), 1);
    // The ids and the combo entries are parallel lists. Both must shrink to the single entry for
    // everyone, or an index would point to the wrong user.
    EXPECT_EQ(frame->TargetIDs->Count(), 1);
}

TEST_F(ChatFrameTest, TargetListEdges)
{
    // A blank nickname adds no entry but the id becomes the target.
    frame->SelectChatTarget(77, "  ");
    EXPECT_EQ(frame->cbbNickNameTo->Items()->Count(), 1);
    EXPECT_EQ(frame->TargetID, 77);
    // No entry stands for id 77, so the combo shows no selection while TargetID still holds it.
    EXPECT_EQ(frame->cbbNickNameTo->GetItemIndex(), -1);
    // Id 0 does nothing; a known id is only selected again.
    frame->SelectChatTarget(0, "zero");
    EXPECT_EQ(frame->TargetID, 77);
    frame->SelectChatTarget(5, "a");
    frame->SelectChatTarget(6, "b");
    frame->SelectChatTarget(5, "a");
    // Everyone, a and b make three. Choosing id 5 a second time returns to index 1 and adds no
    // fourth entry.
    EXPECT_EQ(frame->cbbNickNameTo->Items()->Count(), 3);
    EXPECT_EQ(frame->cbbNickNameTo->GetItemIndex(), 1);
    // Removing an entry before the chosen one keeps the choice.
    Choose(2);
    frame->RemoveChatTarget(5);
    // Read by text because b moves from index 2 to 1 when the entry before it goes.
    EXPECT_EQ(frame->cbbNickNameTo->Items()->Strings(frame->cbbNickNameTo->GetItemIndex()), "b");
    EXPECT_EQ(frame->TargetID, 6);
    // An unlisted id while nothing is chosen brings back everyone.
    frame->cbbNickNameTo->SetItemIndex(-1);
    frame->RemoveChatTarget(999);
    EXPECT_EQ(frame->cbbNickNameTo->GetItemIndex(), 0);
    EXPECT_EQ(frame->TargetID, 0);
}

TEST_F(ChatFrameTest, NoTargetRefusesAndKeepsTheText)
{
    Choose(-1);
    // -1 means no target and is distinct from 0, which is everyone.
    EXPECT_EQ(frame->TargetID, -1);
    frame->hceChat->SetText("keep me");
    frame->SendInput();
    EXPECT_TRUE(sent.empty());
    EXPECT_NE(Private().find("\xC7\xEB\xD1\xA1\xD4\xF1\xC1\xC4\xCC\xEC\xB6\xD4\xCF\xF3\xA3\xA1"), // 请选择聊天对象！
              std::string::npos);
    EXPECT_EQ(frame->hceChat->GetTextLength(), 7) << "the typed text is not lost";
}

TEST_F(ChatFrameTest, EmptyInputOpensTheQuickPhrasesAndAPhraseFillsTheInput)
{
    frame->SendInput();
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(popped, std::vector<TPopupMenu*>{frame->popShortCutReply});
    ASSERT_EQ(frame->popShortCutReply->Items()->Count(), 10);
    frame->popShortCutReply->Items()->Items(5)->Click(); // 请大家文明聊天。
    frame->SendInput();
    // The first SendInput found an empty box and sent nothing, so one line in total belongs to the
    // chosen phrase.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].html, Wire("\xC7\xEB\xB4\xF3\xBC\xD2\xCE\xC4\xC3\xF7\xC1\xC4\xCC\xEC\xA1\xA3"));
}

TEST_F(ChatFrameTest, FilteredWordsShowAsStarsButTheRoomGetsTheText)
{
    // The word list is a global owned by a unique_ptr, so this assignment frees any list held
    // before.
    gFilterWords = std::make_unique<TStringList>();
    gFilterWords->Add("bad");
    frame->hceChat->SetText("so bad");
    frame->SendInput();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].html, Wire("so bad"));
    EXPECT_NE(Private().find("so ***"), std::string::npos);
    // Looks for the bare word as well, since finding the stars alone would not show that the
    // original text is gone.
    EXPECT_EQ(Private().find("bad"), std::string::npos);
}

TEST_F(ChatFrameTest, EnterKeepsToTheRoomsLengthLimit)
{
    EXPECT_EQ(frame->hceChat->MaxLength, 700);
    frame->hceChat->FocusEditor();
    // One character over the limit. SetText does not cut the text to MaxLength, so the refusal has
    // to come when the line is sent.
    frame->hceChat->SetText(std::string(701, 'x'));
    Key(VK_RETURN);
    EXPECT_TRUE(sent.empty());
    ASSERT_EQ(dialogs.size(), 1u) << "one box for one refused line";
    EXPECT_EQ(dialogs[0].rfind("\xCC\xE1\xCA\xBE:", 0), 0u) << dialogs[0]; // 提示, as Enter has always said
    EXPECT_EQ(Private().find("xxxx"), std::string::npos) << "a refused line is not echoed";
    EXPECT_EQ(frame->hceChat->GetTextLength(), 701);
    frame->hceChat->FocusEditor();
    Pump();
    // Removes one character, leaving 700. That line is accepted, so the limit itself is still
    // allowed.
    Key(VK_BACK);
    Key(VK_RETURN);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].html, Wire(std::string(700, 'x')));
}

TEST_F(ChatFrameTest, ColouredWordsGoOutBareWithoutEcho)
{
    frame->SendText("\\ColorWord3");
    frame->SendText("");
    // No FONT wrapper surrounds the code, and the empty string adds no second entry.
    EXPECT_EQ(sent, (std::vector<Sent>{{0, kEveryone, false, false, "\\ColorWord3"}}));
    EXPECT_EQ(Private(), "");
}

TEST_F(ChatFrameTest, ScrollSwitchesAndMenus)
{
    frame->N3Click(frame->N3);
    EXPECT_TRUE(frame->N3->GetChecked());
    EXPECT_FALSE(frame->hcvPublic->EnableScroll);
    EXPECT_TRUE(frame->hcvPrivate->EnableScroll);
    frame->N3Click(frame->N3);
    EXPECT_TRUE(frame->hcvPublic->EnableScroll);
    frame->N5Click(frame->N5);
    EXPECT_FALSE(frame->hcvPrivate->EnableScroll);

    // The public view was scrolling again by now, so this switch is what stops it; the private
    // view was already stopped through N5.
    frame->ckScroll->SetChecked(false);
    frame->ckScrollClick(frame->ckScroll);
    EXPECT_FALSE(frame->hcvPublic->EnableScroll);
    EXPECT_FALSE(frame->hcvPrivate->EnableScroll);

    frame->AddSystemMessage("notice");
    frame->N2Click(nullptr);
    EXPECT_EQ(Private(), "");

    frame->miDispGift->Click();
    EXPECT_TRUE(frame->miDispGift->GetChecked());
    frame->btnAutoReplyClick(nullptr);
    // With Tag set to 0 between them, the two clicks leave a single popAutoReply in the recorded
    // list.
    frame->btnAutoReply->Tag = 0;
    frame->btnAutoReplyClick(nullptr);
    frame->btnClearScreenClick(nullptr);
    EXPECT_EQ(popped, (std::vector<TPopupMenu*>{frame->popAutoReply, frame->popClear}));

    // The font strip shows and hides with its button; loading a font hides it.
    const bool shown = frame->pnlFont->GetVisible();
    frame->btnSelectFontClick(nullptr);
    EXPECT_NE(frame->pnlFont->GetVisible(), shown);
    std::vector<std::string> saved;
    frame->OnChangeFont = [&](const std::string& s) { saved.push_back(s); };
    // The fields are name, size, colour, bold, italic and underline. Colour 255 is 0x0000FF with
    // red in the low byte, so the style shows #ff0000.
    frame->LoadFont("Arial,12,255,1,0,0");
    EXPECT_FALSE(frame->pnlFont->GetVisible());
    EXPECT_EQ(frame->hceChat->FontStyle, "font:bold 12pt Arial; color:#ff0000");
    frame->frmFont->btnItalic->SetDown(true);
    frame->frmFont->btnItalicClick(nullptr);
    // One entry means that LoadFont itself reported nothing; the italic click did. Its flag is the
    // fifth field, now 1.
    EXPECT_EQ(saved, std::vector<std::string>{"Arial,12,255,1,1,0"});
    EXPECT_EQ(frame->hceChat->FontStyle, "font:bold italic 12pt Arial; color:#ff0000");
}

TEST_F(ChatFormTest, FontStripStringsAndControls)
{
    auto* f = new TframeFont(Application);
    // Parts that are missing or unreadable take their defaults.
    struct Case {
        std::string in;
        std::string out; // the string rebuilt from the font
    };
    // An unreadable, zero or too large size becomes 9, an unreadable or missing colour 0, an empty
    // name the default font, and missing flags 0. A negative colour is kept as it is.
    const std::vector<Case> cases = {
        {"\xCB\xCE\xCC\xE5,12,255,1,0,1", "\xCB\xCE\xCC\xE5,12,255,1,0,1"},
        {"\xCB\xCE\xCC\xE5,12", "\xCB\xCE\xCC\xE5,12,0,0,0,0"},
        {"Arial,abc,zz,1,1,1", "Arial,9,0,1,1,1"},
        {",0,-16777216,0,0,0", "\xCB\xCE\xCC\xE5,9,-16777216,0,0,0"},
        {"Tahoma,99999,5", "Tahoma,9,5,0,0,0"},
    };
    for (const auto& c : cases) {
        f->LoadFontString(c.in);
        f->BuildFontString(f->Font());
        EXPECT_EQ(f->FontString, c.out) << c.in;
    }

    f->LoadFontString("\xCB\xCE\xCC\xE5,12,255,1,0,1");
    EXPECT_TRUE(f->btnBold->GetDown());
    EXPECT_FALSE(f->btnItalic->GetDown());
    EXPECT_TRUE(f->btnUnderline->GetDown());
    EXPECT_EQ(f->cmbFontSize->Items()->Strings(f->cmbFontSize->GetItemIndex()), "12");

    std::vector<std::string> changes;
    f->OnFontChange = [&](TFont*, const std::string& s) { changes.push_back(s); };
    f->cmbFontSize->SetItemIndex(f->cmbFontSize->Items()->IndexOf("14"));
    f->cmbFontSizeChange(f->cmbFontSize);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], "\xCB\xCE\xCC\xE5,14,255,1,0,1");

    // Stands in for the colour dialog: false means cancelled, so no change may be reported. True
    // takes the colour written to the reference.
    f->dlgColor = [](TColor&) { return false; }; // cancelled
    f->btnColorClick(nullptr);
    EXPECT_EQ(changes.size(), 1u);
    f->dlgColor = [](TColor& c) {
        c = 0x00FF00;
        return true;
    };
    f->btnColorClick(nullptr);
    // 0x00FF00 is stored in decimal, as 65280.
    EXPECT_EQ(changes.back(), "\xCB\xCE\xCC\xE5,14,65280,1,0,1");
    // Loading again with a listed size selects quietly.
    f->LoadFontString("\xCB\xCE\xCC\xE5,16,0,0,0,0");
    // Two changes were reported before this load, the size and the colour. Selecting the name
    // reports a third if the font list contains it, so the total is 3 with that font and 2
    // without.
    EXPECT_EQ(changes.size(), 2u + (f->cmbFontName->Items()->IndexOf("\xCB\xCE\xCC\xE5") >= 0 ? 1u : 0u));
}

} // namespace
