// The chat input on the headless display: what is typed, pasted and
// inserted leaves as the wire text the chat-text routines make of its outer
// HTML. Literals are GBK bytes: "\xD6\xD0" and "\xCE\xC4" are Chinese.

#include "Client/ClientUI/room/HtmlChatEdit.h"

#include "support/ChatTestKit.h"
#include "platform/components/MenuItem.h"
#include "platform/html/ChatEditBox.h"
#include "platform/win/Font.h"
#include "platform/win/Screen.h"

using namespace win;

namespace {

const std::string kWrap = "<FONT STYLE=\"font:10pt \xCB\xCE\xCC\xE5; color:#000000\">"; // 宋体

class ChatEditTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        form = NewForm(300, 100);
        edit = new THtmlChatEdit(form);
        edit->SetParent(form);
        edit->SetAlign(TAlign::alClient);
        edit->OnNavigateComplete2 = [this](TObject*) { ++ready; };
        form->Show();
        edit->FocusEditor();
        Pump();
    }
    std::string Wire()
    {
        std::string s;
        edit->ReadChatInfo(s);
        return s;
    }
    void Ctrl(UINT vk)
    {
        headless::KeyDown(VK_CONTROL);
        headless::Key(vk);
        headless::KeyUp(VK_CONTROL);
        Pump();
    }

    TForm* form = nullptr;
    THtmlChatEdit* edit = nullptr;
    int ready = 0;
};

TEST_F(ChatEditTest, TypedTextAndEmoticonsBecomeTheWireText)
{
    EXPECT_EQ(ready, 1) << "the ready event comes once, after creation";
    // Through the keyboard and the input method: a double-byte character
    // arrives as its two bytes.
    headless::Type("\xD6\xD0\xCE\xC4");
    Pump();
    edit->InsertImage(dir.Path() + "emotions\\", "5.gif");
    edit->InsertImage(dir.Path() + "VIPEmotions\\", "12.gif");
    EXPECT_EQ(edit->GetTextLength(), 4 + 5 + 5);
    EXPECT_EQ(Wire(), kWrap + "\xD6\xD0\xCE\xC4\\e105\\E112</FONT>");
    EXPECT_EQ(edit->GetTextLength(), 0) << "reading empties the input";

    struct Case {
        std::function<void()> write;
        std::string wire;
    };
    const std::vector<Case> cases = {
        {[] { headless::Type("   "); }, ""},
        {[] {}, ""},
        {[this] { edit->SetHtml("<p></p>"); }, ""},
        {[this] { headless::Type("a"); Ctrl(VK_RETURN); headless::Type("b"); }, kWrap + "a b</FONT>"},
        {[this] { edit->SetHtml("<p>one</p><p>two</p>"); }, kWrap + "one</FONT>"},
        {[] { headless::Type("x<y & z"); }, kWrap + "x&lt;y &amp; z</FONT>"},
        {[] { headless::Type("a  b"); }, kWrap + "a b</FONT>"},
        {[this] { edit->SetText("line1\r\nline2"); }, kWrap + "line1</FONT>"},
        // A foreign picture is no emoticon: it leaves nothing behind.
        {[this] { edit->InsertHtml("a<img src=\"http://example.invalid/p.png\">b"); }, kWrap + "ab</FONT>"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].write();
        Pump();
        EXPECT_EQ(Wire(), cases[i].wire) << "case " << i;
    }
}

// The ready notice reaches an owner that hooks it after creating the input,
// once, also when the form's windows are made again before it arrives (as a
// skinned frame does when it takes over its form).
TEST_F(ChatEditTest, TheReadyNoticeSurvivesTheWindowBeingMadeAgain)
{
    EXPECT_EQ(ready, 1);
    TForm* other = NewForm(300, 100);
    auto* late = new THtmlChatEdit(other);
    late->SetParent(other);
    late->SetAlign(TAlign::alClient);
    int lateReady = 0;
    other->Show(); // the notice is posted to this window...
    other->RecreateWnd(); // ...which is gone before it is delivered
    late->OnNavigateComplete2 = [&](TObject*) { ++lateReady; };
    Pump();
    EXPECT_EQ(lateReady, 1);
    EXPECT_TRUE(late->HandleAllocated());
    other->RecreateWnd();
    Pump();
    EXPECT_EQ(lateReady, 1);
}

TEST_F(ChatEditTest, EnterSendsOnlyWithinTheLengthLimit)
{
    int sent = 0;
    edit->OnEnterChat = [&](TObject*) { ++sent; };
    edit->MaxLength = 10;

    Key(VK_RETURN); // empty: nothing, no box
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(dialogs.empty());

    headless::Type("\xD6\xD0" "12345"); // 2 + 5 bytes
    Pump();
    edit->InsertImage(dir.Path() + "emotions\\", "1.gif"); // + a leading blank (dropped) + 5 = 12
    Key(VK_RETURN);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(dialogs, std::vector<std::string>{"\xCC\xE1\xCA\xBE:\xC4\xFA\xCA\xE4\xC8\xEB\xB5\xC4\xD7\xD6\xCA\xFD"
                                                "\xB3\xAC\xB9\xFD\xD7\xEE\xB4\xF3\xD7\xD6\xB7\xFB\xCF\xDE\xD6\xC6\xA3\xA1"});
    EXPECT_EQ(edit->GetTextLength(), 12) << "the text stays";

    edit->FocusEditor(); // back from the box
    Pump();
    edit->wb->Document().MoveEnd(false);
    Key(VK_BACK); // the blank the picture brought
    Key(VK_BACK); // the picture
    headless::Type("ab");
    Pump();
    EXPECT_EQ(edit->GetTextLength(), 9);
    headless::Type("c");
    Pump();
    Key(VK_RETURN); // exactly 10
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(dialogs.size(), 1u);
}

TEST_F(ChatEditTest, ClipboardCommands)
{
    // Paste takes the text as HTML, refuses a leading line break and takes
    // at most 2048 bytes, never half a character.
    SetClipboardText("\r\nabc");
    Ctrl('V');
    EXPECT_EQ(edit->GetTextLength(), 0);
    SetClipboardText("x<b>y</b><img src=\"" + dir.Path() + "emotions/3.gif\">");
    Ctrl('V');
    EXPECT_EQ(Wire(), kWrap + "xy\\e103</FONT>");
    std::string big = "a";
    for (int i = 0; i < 1500; ++i) big += "\xD6\xD0";
    SetClipboardText(big);
    edit->PasteText();
    const std::string body = edit->wb->Document().PlainText();
    EXPECT_EQ(body.size(), 1u + 2046u + 1u); // "a", 1023 whole characters and the appended blank
    edit->Clear();

    // Copy and cut take the selection's text; the menu follows the state.
    headless::Type("hello");
    Pump();
    edit->PrepareEditMenu();
    EXPECT_TRUE(edit->miSelectAll->Enabled);
    EXPECT_FALSE(edit->miCopy->Enabled);
    EXPECT_FALSE(edit->miCut->Enabled);
    EXPECT_TRUE(edit->miPaste->Enabled);
    headless::KeyDown(VK_SHIFT);
    headless::Key(VK_LEFT);
    headless::Key(VK_LEFT);
    headless::KeyUp(VK_SHIFT);
    Pump();
    edit->PrepareEditMenu();
    EXPECT_TRUE(edit->miCopy->Enabled);
    Ctrl('C');
    EXPECT_EQ(GetClipboardText(), "lo");
    Ctrl('X');
    EXPECT_EQ(edit->wb->Document().PlainText(), "hel");
    Ctrl('A');
    Ctrl('Q');
    EXPECT_TRUE(edit->wb->Document().Empty());
    edit->PrepareEditMenu();
    EXPECT_FALSE(edit->miSelectAll->Enabled);
    EXPECT_FALSE(edit->miClear->Enabled);

    // A drop is a paste.
    edit->DropText("dropped");
    EXPECT_EQ(Wire(), kWrap + "dropped</FONT>");
}

TEST_F(ChatEditTest, TheFontReachesTheScreenAndTheStyleText)
{
    auto darkPixels = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) n += (img.At(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    };
    edit->SetFont(0, kTestFontFace, 15, 0); // 15 pt = 20 px
    const int before = darkPixels();
    headless::Type("AB");
    Pump();
    // Two solid boxes of the test font, and the caret after them.
    EXPECT_GE(darkPixels() - before, 200);

    edit->SetFont(fsBold | fsUnderline, "\xCB\xCE\xCC\xE5", 12, 0x0000FF);
    EXPECT_EQ(edit->FontStyle, "font:bold 12pt \xCB\xCE\xCC\xE5; color:#ff0000; text-decoration:underline");
    EXPECT_EQ(Wire(), "<FONT STYLE=\"font:bold 12pt \xCB\xCE\xCC\xE5; color:#ff0000; "
                      "text-decoration:underline\">AB</FONT>");
}

// A long line wraps in the narrow input and is scrolled to its end; once the
// input is wider (the room maximised) it takes fewer lines and is all in sight,
// not scrolled past its end as if it were gone.
TEST_F(ChatEditTest, TheTextStaysInSightWhenTheInputGrowsWider)
{
    auto darkPixels = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += (img.At(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
        return n;
    };
    edit->SetFont(0, kTestFontFace, 15, 0); // 15 pt = 20 px
    headless::Type(std::string(400, 'x'));
    Pump();
    const int narrow = darkPixels();
    form->SetBounds(0, 0, 1000, 100);
    Pump();
    // All 400 boxes on four lines in the wider input: far more than the few
    // lines the narrow one shows.
    EXPECT_GT(darkPixels(), narrow + 150 * 100) << "narrow: " << narrow;
}

} // namespace
