// The own-profile dialog's checks and what it reports, and the avatar
// picker's pages, hover frame and choice.
#include "Client/ClientUI/room/MyInfoSetForm.h"
#include "Client/ClientUI/room/SelectFace.h"
#include "Client/ClientUI/room/UserInfoForm.h"
#include "Client/ClientUI/room/AboutForm.h"
#include "Client/ClientUI/room/IcoInfoForm.h"
#include "Client/ClientUI/room/WeekStarForm.h"
#include "Client/ClientUI/room/HTMLRoomNote.h"
#include "platform/win/Messages.h"
#include "Client/ClientUI/core/ResDLL.h"
#include "platform/components/Image.h"
#include "platform/components/Picture.h"
#include "platform/components/Screen.h"
#include "platform/html/HtmlView.h"
#include "Client/ClientUI/core/APIUtils.h"
#include "Client/ClientUI/room/RoomParts.h"

#include <gtest/gtest.h>

#include "Client/ClientUI/core/MD5.h"
#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "platform/components/Graphics.h"
#include "platform/components/Label.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPasswordEdit.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "support/ChatTestKit.h"

namespace {

// One confirmation as the dialog's callback delivered it. The face starts at -1, which cannot be
// mistaken for the avatar 7 that Open hands in.
struct Report {
    std::string pwdHash, nick, newHash;
    int32_t face = -1;
};

// Each test opens the dialog through Open, drives its controls directly, then compares two lists:
// reports for what was accepted and the base fixture's dialogs for the message boxes shown.
class MyInfoSetTest : public ChatFormTest {
protected:
    // The returned pointer has two possible ends. After an accepted confirmation the dialog frees
    // itself during a later Pump, so a test deletes it only when the confirmation was refused;
    // doing both would free it twice.
    TfrmMyInfoSet* Open()
    {
        auto* d = new TfrmMyInfoSet(Application);
        // The strings are copied into the fixture, so a report can still be read after its dialog
        // is gone. Returning true tells the dialog that the change was taken.
        d->OnModifyInfo = [this](const std::string& p, const std::string& n, const std::string& np, int32_t f) {
            reports.push_back({p, n, np, f});
            return true;
        };
        // The current password goes in as its MD5 hash. The typed old password therefore has to be
        // hashed before it can be compared, and this same hash comes back as the report's pwdHash.
        d->Fill(10001, 7, "old nick", MD5Hex("secret"));
        return d;
    }
    std::vector<Report> reports;
};

TEST_F(MyInfoSetTest, ConfirmChecksTheNicknameAndPasswordsAndReports)
{
    // The nickname limit counts two bytes for a Chinese character: fifteen of them and an x make
    // 31 and pass, sixteen make 32 and are refused. An empty sent means that the typed nickname is
    // expected back, so a row cannot use it to expect an empty one.
    struct Case {
        const char* name;
        std::string nick;
        bool modify;
        std::string oldPwd, newPwd, affirm;
        const char* box; // "" when it is accepted
        std::string newHash;
        std::string sent = {}; // the nickname sent, when not the one typed
    } cases[] = {
        {"profile only", "新昵称", false, "", "", "", "", ""},
        {"tags removed", "<b>bold</b>", false, "", "", "", "", "", "bold"},
        {"a blank before", " Tom", false, "", "", "", "", "", "Tom"},
        {"a blank after", "Tom ", false, "", "", "", "", "", "Tom"},
        {"blank nickname", "   ", false, "", "", "", "错误:昵称不能为空", ""},
        {"a nickname of blanks and punctuation", "。 . ·", false, "", "", "",
         "错误:昵称不能只有空格和标点，请修改后再确定。", ""},
        {"nickname at the service's 31 bytes", "一二三四五六七八九十一二三四五x", false, "", "", "", "", ""},
        {"nickname one byte over", "一二三四五六七八九十一二三四五六", false, "", "", "",
         "错误:昵称最长31个字节（15个汉字），请改短后再确定。", ""},
        {"wrong old password", "n", true, "wrong", "a", "a", "密码修改错误:您输入的旧密码不正确，请重新输入", ""},
        {"mismatch", "n", true, "secret", "abc", "abd", "密码修改错误:您两次输入的密码不一致，请重新输入。", ""},
        {"a new password as typed, blanks and all", "n", true, "secret", " a b ", " a b ", "", MD5Hex(" a b ")},
        {"a blank more in one of the two", "n", true, "secret", " a b ", " a b", "密码修改错误:您两次输入的密码不一致，请重新输入。", ""},
        {"both new left blank", "n", true, "secret", "", "", "", MD5Hex("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists live in the fixture and outlast the loop pass. Without emptying them, the
        // check for exactly one report would count those of earlier cases.
        dialogs.clear();
        reports.clear();
        TfrmMyInfoSet* d = Open();
        d->edtNickName->SetText(c.nick);
        d->ChkModifyPwd->SetChecked(c.modify);
        // The click handler is called by hand, before the passwords go in. With the check off it
        // empties the boxes, so running it later would wipe what the case typed.
        d->ChkModifyPwdClick(nullptr);
        d->edtOldPwd->SetText(c.oldPwd);
        d->edtNewPwd->SetText(c.newPwd);
        d->edtAffirmPwd->SetText(c.affirm);
        d->btnOKClick(nullptr);
        // Tests the first character: an empty string begins with its terminating zero, which reads
        // as "accepted".
        if (*c.box) {
            EXPECT_EQ(dialogs, std::vector<std::string>{c.box});
            EXPECT_TRUE(reports.empty());
            // With the check off nothing was put in the password boxes, so their being emptied
            // only tells something when a change was asked for.
            if (c.modify) {
                EXPECT_EQ(d->edtNewPwd->GetText(), "") << "the password boxes are emptied";
            }
            EXPECT_EQ(d->edtNickName->GetText(), c.nick) << "the entry is kept";
            // A refused dialog stays open for another try and does not free itself, so the test
            // has to.
            delete d;
            continue;
        }
        EXPECT_TRUE(dialogs.empty());
        // An assertion that stops the test, because the lines below read reports[0], which does
        // not exist in an empty list.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].pwdHash, MD5Hex("secret"));
        EXPECT_EQ(reports[0].nick, c.sent.empty() ? c.nick : c.sent);
        // No change and a change to an empty password must stay distinguishable: with the check
        // off the new hash is an empty string, while two empty boxes with the check on give the
        // hash of the empty string.
        EXPECT_EQ(reports[0].newHash, c.newHash);
        EXPECT_EQ(reports[0].face, 7) << "the avatar given stays";
        Pump(); // the dialog frees itself
    }
}

// A nickname kept from before today's rule for new nicknames is saved as it
// stands; changed to another such, it is refused.
TEST_F(MyInfoSetTest, AKeptNicknameTodaysRuleRefusesIsSavedUnchanged)
{
    // Both nicknames consist of nothing but punctuation and blanks. The first equals the one
    // filled in below and passes; the second differs from it and meets the rule for new nicknames.
    const struct {
        const char* typed;
        bool saved;
    } cases[] = {{"。。", true}, {"。 . ·", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        reports.clear();
        TfrmMyInfoSet* d = Open();
        // The second Fill replaces the "old nick" from Open, so the nickname the dialog compares
        // with is itself one that the rule would refuse.
        d->Fill(10001, 7, "。。", MD5Hex("secret"));
        d->edtNickName->SetText(c.typed);
        d->btnOKClick(nullptr);
        if (c.saved) {
            EXPECT_TRUE(dialogs.empty());
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].nick, c.typed);
            // Gives the accepted dialog its chance to free itself before the next pass opens
            // another.
            Pump();
        } else {
            EXPECT_EQ(dialogs, std::vector<std::string>{"错误:昵称不能只有空格和标点，请修改后再确定。"});
            EXPECT_TRUE(reports.empty());
            delete d;
        }
    }
}

TEST_F(MyInfoSetTest, TurningThePasswordChangeOffEmptiesAndLocksTheBoxes)
{
    TfrmMyInfoSet* d = Open();
    // Straight after Fill the change is off, so the boxes are locked before anything has been
    // clicked.
    EXPECT_FALSE(d->edtOldPwd->GetEnabled());
    d->ChkModifyPwd->SetChecked(true);
    d->ChkModifyPwdClick(nullptr);
    EXPECT_TRUE(d->edtNewPwd->GetEnabled());
    // The skin entry follows the state: "edit" while the box is usable, an empty name while it is
    // locked.
    EXPECT_EQ(d->edtNewPwd->SkinDataName(), "edit");
    d->edtNewPwd->SetText("typed");
    d->ChkModifyPwd->SetChecked(false);
    d->ChkModifyPwdClick(nullptr);
    EXPECT_FALSE(d->edtNewPwd->GetEnabled());
    EXPECT_EQ(d->edtNewPwd->SkinDataName(), "");
    EXPECT_EQ(d->edtNewPwd->GetText(), "");
    // No old password was entered, yet this confirmation passes: with the change off the password
    // boxes are not checked, and the text typed earlier must not reach the report.
    d->btnOKClick(nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].newHash, "");
}

// The password boxes while 是否修改密码 is off: drawn off, and a press on
// one leaves the keyboard with nothing, so what is typed next lands nowhere
// (never in the nickname). Then the keyboard alone: Tab reaches the check
// box, Space turns it on, the three boxes take the passwords, Tab reaches
// the picture (Space opens the picker), and 确定 reports the new password.
TEST_F(MyInfoSetTest, PasswordBoxesOffTakeNoKeysAndTheKeyboardAloneChangesThePassword)
{
    TfrmMyInfoSet* d = Open();
    d->Show();
    Pump();
    // The colours are read straight from the windows below, so pending painting has to be finished
    // first.
    win::PaintAllNow();
    // Samples one point 4 pixels from the left edge at half height. The password boxes are empty
    // whenever this is called, so the colour is that of the background and not of a character.
    auto fill = [](TWinControl* c) {
        const win::HDC dc = win::GetDC(c->Handle());
        const win::COLORREF p = win::GetPixel(dc, 4, c->GetHeight() / 2);
        win::ReleaseDC(c->Handle(), dc);
        return p;
    };
    // ColorToRGB is needed because clBtnFace names a system colour, while GetPixel returns an
    // actual RGB value.
    for (TbsSkinPasswordEdit* e : {d->edtOldPwd, d->edtNewPwd, d->edtAffirmPwd})
        EXPECT_EQ(fill(e), ColorToRGB(clBtnFace)) << e->GetName() << " looks off";
    // The nickname box gets the keyboard first so that the press on the locked box has something
    // to take away. If the focus stayed behind, "demo123" would show up in the nickname.
    Click(d->edtNickName);
    Click(d->edtOldPwd);
    win::headless::Type("demo123");
    Pump();
    EXPECT_EQ(d->edtNickName->GetText(), "old nick");
    EXPECT_EQ(d->edtOldPwd->GetText(), "");

    // The nickname box takes no more than the service keeps: 20 characters typed, 15 kept.
    Click(d->edtNickName);
    d->edtNickName->SetText("");
    win::headless::Type("一二三四五六七八九十一二三四五六七八九十");
    Pump();
    // Fifteen characters take 30 bytes; a sixteenth would make 32 and pass the limit of 31.
    EXPECT_EQ(d->edtNickName->GetText(), "一二三四五六七八九十一二三四五");
    // Puts the nickname back, so the report at the end can show that the keyboard steps left it
    // alone.
    d->edtNickName->SetText("old nick");
    Key(win::VK_TAB);
    EXPECT_TRUE(d->ChkModifyPwd->Focused());
    Key(win::VK_SPACE);
    EXPECT_TRUE(d->ChkModifyPwd->GetChecked());
    win::PaintAllNow();
    // Checks only that the colour is no longer the locked one, so the test does not depend on the
    // skin's exact shade.
    EXPECT_NE(fill(d->edtOldPwd), ColorToRGB(clBtnFace)) << "on, it looks on";
    // Each pass presses Tab before typing, so starting from the check box the three texts land in
    // the old, new and repeated password boxes in that order.
    for (const char* typed : {"secret", "new1", "new1"}) {
        Key(win::VK_TAB);
        win::headless::Type(typed);
        Pump();
    }
    EXPECT_EQ(d->edtAffirmPwd->GetText(), "new1");
    Key(win::VK_TAB);
    EXPECT_TRUE(d->pnlFace->Focused());
    Key(win::VK_SPACE);
    // The picker is reached through a global pointer, which has to be set before the next line may
    // use it.
    ASSERT_NE(frmSelectFace, nullptr);
    EXPECT_TRUE(frmSelectFace->GetVisible());
    frmSelectFace->Hide();
    // Opening and hiding the picker may have moved the keyboard. The window and then the picture
    // get it back, so that the next Tab starts from the picture and reaches the confirm button.
    d->SetFocus();
    d->pnlFace->SetFocus();
    Pump();
    Key(win::VK_TAB);
    EXPECT_TRUE(d->btnOK->Focused());
    Key(win::VK_SPACE);
    Pump();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].nick, "old nick");
    EXPECT_EQ(reports[0].newHash, MD5Hex("new1"));
}

// Supplies the picker with an image list that the tests can grow. The list is owned by
// Application, so the fixture holds a plain pointer and never deletes it.
class SelectFaceTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        faces = new TImageList(Application);
        faces->SetSize(40, 40);
    }
    // Appends n faces to those already there, so a caller aiming at a total passes the difference.
    // All are the same bitmap, since only their number and position matter here.
    void AddFaces(int n)
    {
        TBitmap b;
        b.SetSize(40, 40);
        for (int i = 0; i < n; ++i) faces->Add(&b, nullptr);
    }
    TImageList* faces = nullptr;
};

TEST_F(SelectFaceTest, PagesFollowTheFaceCount)
{
    // A page holds 50 faces and a started page counts in full: 50 faces fit on one page, 51 need
    // two, and 120 make 50 + 50 + 20, so three.
    struct Case {
        int faces, pages;
    } cases[] = {{39, 1}, {50, 1}, {51, 2}, {120, 3}};
    TfrmSelectFace* p = EnsureSelectFace();
    int have = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faces);
        // The list is kept between cases and only grows: 39 faces are added, then 11, 1 and 69.
        AddFaces(c.faces - have);
        have = c.faces;
        // Handing over the grown list makes the picker count its pages again and start from the
        // first, which is why the label reads "1/" in each case.
        p->SetFaceList(faces);
        EXPECT_EQ(p->PageCount(), c.pages);
        EXPECT_EQ(p->lblPages->GetCaption(), "1/" + std::to_string(c.pages));
        EXPECT_FALSE(p->btnPrior->GetEnabled());
        EXPECT_EQ(p->btnNext->GetEnabled(), c.pages > 1);
    }
    p->btnNextClick(nullptr);
    p->btnNextClick(nullptr);
    p->btnNextClick(nullptr); // stays on the last page
    EXPECT_EQ(p->lblPages->GetCaption(), "3/3");
    EXPECT_TRUE(p->btnPrior->GetEnabled());
    EXPECT_FALSE(p->btnNext->GetEnabled());
    // The third page starts at index 2 * 50 = 100. Cells are 41 pixels wide and high, ten across
    // and five down, so the grid covers 410 by 205 pixels.
    EXPECT_EQ(p->CellAt(0, 0), 100);
    // The last pixel inside the grid: 409 / 41 is column 9 and 204 / 41 is row 4, giving 100 + 4 *
    // 10 + 9 = 149. Only 120 faces exist, so a cell is reported whether or not it holds a face.
    EXPECT_EQ(p->CellAt(409, 204), 149);
    // One pixel past the tenth column, and on the next line one past the fifth row, lie outside
    // the grid and give -1.
    EXPECT_EQ(p->CellAt(410, 0), -1);
    EXPECT_EQ(p->CellAt(0, 205), -1);
}

TEST_F(SelectFaceTest, AClickReportsTheCellUnderTheMouseAndCloses)
{
    AddFaces(39);
    TfrmSelectFace* p = EnsureSelectFace();
    p->SetFaceList(faces);
    int fired = 0;
    // The callback carries no argument; whoever listens reads the choice from FaceIndex.
    p->OnSelectFace = [&] { ++fired; };
    p->ShowAt(100, 100);
    Pump();
    // The cell after the last face (column 9, row 3) still reports its index.
    MoveTo(p->pbImgs, {9 * 41 + 5, 3 * 41 + 5});
    // Row 3, column 9 is 3 * 10 + 9 = 39, one past the last of the 39 faces, whose index is 38.
    EXPECT_EQ(p->HotIndex(), 39);
    Click(p->pbImgs, {9 * 41 + 5, 3 * 41 + 5});
    Pump();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(p->FaceIndex, 39);
    // Closing only hides the picker. It is not freed, so its members can still be read here.
    EXPECT_FALSE(p->GetVisible());
}

using UserInfoTest = ChatFormTest;

TEST_F(UserInfoTest, ShowsAListedMemberAndOnlyTheFiguresOfOneWhoLeft)
{
    TRoomMember m;
    m.UserID = 10002;
    m.NickName = "好友小明";
    m.Role = 30;
    m.Level = 1010;
    struct Case {
        const TRoomMember* user;
        std::string nick, type, order;
    } cases[] = {{&m, "好友小明", GetRoleName(30), GetLevelName(1010)}, {nullptr, "", "", ""}};
    // One dialog serves both cases on purpose: the second Fill, without a member, has to clear the
    // name, role and level that the first one left in the boxes.
    auto* d = new TfrmUserInfo(Application);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        // The address is read from the lowest byte up: 0x0100007F holds 7F, 00, 00, 01 and is
        // shown as 127.0.0.1.
        d->Fill(10002, 50, 1000, 0x0100007F, c.user);
        EXPECT_EQ(d->edtUserID->GetText(), "10002");
        EXPECT_EQ(d->edtGiftScore->GetText(), "50");
        EXPECT_EQ(d->edtGoldScore->GetText(), "1000");
        EXPECT_EQ(d->edtIP->GetText(), "127.0.0.1");
        EXPECT_EQ(d->edtNickName->GetText(), c.nick);
        EXPECT_EQ(d->edtUserType->GetText(), c.type);
        EXPECT_EQ(d->edtUserOrder->GetText(), c.order);
    }
    // The expected role text above comes from GetRoleName itself, so an empty name would match an
    // empty box unnoticed; this line rules that out.
    EXPECT_FALSE(GetRoleName(30).empty());
}

using InfoWindowsTest = ChatFormTest;

// The icon legend shows the resource pack's picture filling its place;
// without the pack it stays empty and still opens.
TEST_F(InfoWindowsTest, TheIconLegendShowsThePacksPicture)
{
    {
        TfrmIcoInfo empty(Application);
        EXPECT_EQ(empty.imgicoinfos->Picture()->GetWidth(), 0);
        EXPECT_EQ(empty.GetCaption(), "图标说明");
    }
    ASSERT_TRUE(dir.CopyShipped("ResPack.dll"));
    gResDLL = std::make_unique<TResDLL>(dir.Path() + "ResPack.dll");
    auto* d = new TfrmIcoInfo(Application);
    // The pack is released as soon as the dialog is built. The picture must therefore be in the
    // dialog's own hands by the end of its constructor, and the checks below read it without the
    // pack.
    gResDLL.reset();
    EXPECT_EQ(d->ClientWidth(), 535);
    EXPECT_EQ(d->ClientHeight(), 465);
    EXPECT_EQ(d->imgicoinfos->GetWidth(), 509);
    EXPECT_EQ(d->imgicoinfos->GetHeight(), 420);
    // The picture fills its place (no bare band beside or below it).
    EXPECT_EQ(d->imgicoinfos->Picture()->GetWidth(), 509);
    EXPECT_EQ(d->imgicoinfos->Picture()->GetHeight(), 420);
    delete d;
}

// The about box: its lines in place when shown, and a click closes and frees it.
TEST_F(InfoWindowsTest, TheAboutBoxCentresItsLinesAndGoesOnAClick)
{
    auto* d = new TfrmAbout(Application);
    d->Show();
    Pump();
    EXPECT_FALSE(d->lbApp->GetCaption().empty());
    EXPECT_EQ(d->lbCompany->GetLeft() - (d->lbApp->GetLeft() + d->lbApp->GetWidth()), 20);
    // The two labels are centred as one block, from the left edge of the first to the right edge
    // of the second. The integer division can drop half a pixel, hence the tolerance of 1.
    const int pairMiddle = (d->lbApp->GetLeft() + d->lbCompany->GetLeft() + d->lbCompany->GetWidth()) / 2;
    EXPECT_NEAR(pairMiddle, d->ClientWidth() / 2, 1);
    EXPECT_NEAR(d->lbCompanyEn->GetLeft() + d->lbCompanyEn->GetWidth() / 2, d->ClientWidth() / 2, 1);
    // Compares addresses only and never follows d, so it can still be asked after the dialog has
    // been freed.
    auto open = [d] {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i) == d)
                return true;
        return false;
    };
    ASSERT_TRUE(open());
    // The label's own handler is called, since a click on a line of text has to close the box as
    // well. The dialog is gone only after the Pump that follows.
    d->lbCompanyEn->OnClick(d->lbCompanyEn);
    Pump();
    EXPECT_FALSE(open()) << "closed and freed";
}

// The week-star window shows the address it was given each time it shows.
TEST_F(InfoWindowsTest, TheWeekStarWindowShowsItsAddress)
{
    dir.Write("week.htm", "<html><body>stars</body></html>");
    auto* d = new TfrmWeekStar(Application);
    d->SetURL(dir.Path() + "week.htm");
    d->Show();
    Pump();
    // Looks at the text of the loaded document, so the page must really have been read from the
    // file and not just its address stored.
    EXPECT_NE(d->wbWeekStar->Document().InnerText(d->wbWeekStar->Document().Body()).find("stars"), std::string::npos);
    delete d;
}

// The room note: nothing shows before its page exists; a note keeps the
// background picture; links do not navigate and right clicks open nothing.
TEST_F(InfoWindowsTest, TheRoomNoteKeepsItsBackgroundAndFollowsNothing)
{
    TForm* form = NewForm(300, 60);
    auto* note = new THTMLRoomNote(form);
    note->SetParent(form);
    note->SetAlign(TAlign::alClient);
    note->SetNoteHtml("too early");
    EXPECT_EQ(note->Document().Serialize().find("too early"), std::string::npos);
    // From here on a page exists for the notes to go into. The text handed over before this call
    // was dropped, as the check above shows.
    note->InitNote(0, dir.Path() + "Dat\\NoteBK.bmp", "#FEE9BC");
    note->SetNoteHtml("<a href=\"http://example.invalid/\">today</a>");
    const std::string page = note->Document().Serialize();
    EXPECT_NE(page.find("NoteBK.bmp"), std::string::npos) << page;
    EXPECT_NE(page.find("today"), std::string::npos);
    // The address is passed to Navigate directly, without a click on the link, so the refusal has
    // to sit in the note control itself.
    note->Navigate("http://example.invalid/");
    EXPECT_NE(note->Document().Serialize().find("today"), std::string::npos) << "the page stays";
    // Each pair holds a message and whether the note should swallow it. The key press is the
    // counterexample: the filter must not stop everything.
    for (const auto& [msg, taken] : {std::pair{win::WM_RBUTTONDOWN, true}, std::pair{win::WM_RBUTTONDBLCLK, true},
                                     std::pair{win::WM_KEYDOWN, false}}) {
        win::MSG m{};
        m.message = msg;
        // Starts as false, so true can only come from FilterMessage, and for the key press it has
        // to be left as it is.
        bool handled = false;
        note->FilterMessage(m, handled);
        EXPECT_EQ(handled, taken) << msg;
    }
}

} // namespace
