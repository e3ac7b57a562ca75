// The room-settings dialog: the welcome style codec, the gift speed and
// rights mapping, the viewer's rights, and the record handed back.
#include "Client/ClientUI/room/RoomInfoForm.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/components/Strings.h"
#include "skin/boxes/bsSkinColorComboBox.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinFontComboBox.h"
#include "skin/boxes/bsSkinMemo.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinButton.h"
#include "support/ChatTestKit.h"

namespace {

// The table compares parsed fields one by one. A missing part keeps its default, while a part that
// is there but unreadable does not: text without a colour gives 0xFF0000, but "color:" or
// "#zzzzzz" gives 0. Likewise no font part leaves 宋体, but "font:bold 12pt" gives an empty name.
TEST(WelcomeStyle, ParsesWhatItCanAndKeepsDefaultsForTheRest)
{
    struct Case {
        const char* text;
        // Shape is 0 for normal, 1 for bold and 2 for italic. The colour has its bytes the other
        // way round from the text: "#00FF80" is red 00, green FF, blue 80 and is held as 0x80FF00.
        TWelcomeStyle style;
    } cases[] = {
        {"font:bold 12pt 宋体;color:#FF0000", {"宋体", 1, 12, 0x0000FF}},
        {"  font:italic 16pt Arial;color:#00FF80  ", {"Arial", 2, 16, 0x80FF00}},
        {"font:normal 8pt 黑体;color:#zzzzzz", {"黑体", 0, 8, 0}},
        {"font:x 10pt A;color:#000001", {"A", 0, 9, 0x010000}}, // unknown shape: size unreadable
        {"font:bold 12pt", {"", 1, 12, 0xFF0000}},
        {"", {}},
        {"rubbish", {}},
        {"color:", {"宋体", 0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TWelcomeStyle got = ParseWelcomeStyle(c.text);
        EXPECT_EQ(got.FontName, c.style.FontName);
        EXPECT_EQ(got.Shape, c.style.Shape);
        EXPECT_EQ(got.Size, c.style.Size);
        EXPECT_EQ(got.Color, c.style.Color);
    }
    // Building must give back exactly the text that was parsed, so a style that nobody edits is
    // stored unchanged. The last text spells out the defaults: normal, 9pt, 宋体 and blue.
    for (const char* s : {"font:bold 12pt 宋体;color:#FF0000", "font:italic 16pt Arial;color:#00FF80",
                          "font:normal 9pt 宋体;color:#0000FF"})
        EXPECT_EQ(BuildWelcomeStyle(ParseWelcomeStyle(s)), s);
}

TEST(GiftSpeed, ReadsByThresholdsAndStoresTheItemsValue)
{
    // Each limit is tested with its neighbour: 201 gives index 0 and 200 gives 1, 68 gives 1 and
    // 67 gives 2, 41 gives 2 and 40 gives 3, 21 gives 3 and 20 gives 4. The largest uint32_t must
    // give 0; compared as a signed number it would be -1 and fall to the other end.
    const std::pair<uint32_t, int> reads[] = {{0xFFFFFFFFu, 0}, {201, 0}, {200, 1}, {100, 1}, {68, 1}, {67, 2},
                                              {66, 2}, {41, 2}, {40, 3}, {21, 3}, {20, 4}, {0, 4}};
    for (auto [speed, index] : reads) EXPECT_EQ(GiftSpeedIndex(speed), index) << speed;
    // Storing is not the exact inverse of reading: index 0 stores 200, which reads back as index
    // 1. The other four values read back as their own index.
    const uint32_t stored[] = {200, 100, 66, 40, 20};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GiftSpeedOfIndex(i, 7), stored[i]);
    // An index of -1, as a combo without a selection has, gives back the second argument, so the
    // old speed can survive a save.
    EXPECT_EQ(GiftSpeedOfIndex(-1, 7), 7u);
}

// Fixture for the dialog tests: SetUp builds a known record and a fresh dialog, a test calls Fill,
// edits controls and clicks OK, and the callback set in Fresh keeps what was handed back in saved
// and savedNotices.
class RoomInfoTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        // Every byte the dialog does not own carries a pattern it must hand back.
        std::memset(&room, 0xA5, sizeof room);
        // The named fields are set after the pattern fill, which would otherwise overwrite them.
        // Fields not set here keep 0xA5 bytes, so a dialog that cleared or rebuilt the record
        // would fail the byte comparison.
        room.RoomID = 1001;
        room.RoomName.Set("大厅");
        room.MasterID = 50001;
        room.Owner1ID = 50002;
        room.Owner2ID = 0;
        room.HasPassword = 1;
        room.Password.Set("secret");
        room.Note.Set("note");
        room.UserCount = 12;
        room.EntryRight = 1;
        // 66 reads as index 2, and index 2 stores 66, so it survives a round trip through the
        // combo. 200 would not: it reads as index 1, which stores 100.
        room.GiftSpeed = 66;
        room.PublicChatRight = 10;
        room.PrivateChatRight = 1;
        room.MicRight = 10;
        room.DiceAllowed = 1;
        // The first notice holds the welcome text, the mark {style} and then the style text.
        // Texts[2] is left empty, as notices starts zeroed.
        std::strcpy(notices.Texts[0], "欢迎{style}font:bold 12pt 宋体;color:#FF0000");
        std::strcpy(notices.Texts[1], "one");
        std::strcpy(notices.Texts[3], "<b>three</b>");
        Fresh();
    }
    // A new dialog in place of the last one, as the room makes for each use.
    TfrmRoomInfo* Fresh()
    {
        // On the first call dlg is null and delete does nothing. Later calls destroy the previous
        // dialog, so pointers taken from an earlier Fresh must not be used again.
        delete dlg;
        dlg = new TfrmRoomInfo(Application);
        // Copies both records, so a test can compare them after the click, and counts the calls.
        // Returning true reports the save as successful.
        dlg->OnSaveRoomInfo = [this](const sdk::TRoomInfoRec& r, const sdk::TRoomNoticesRec& n) {
            saved = r;
            savedNotices = n;
            ++saves;
            return true;
        };
        return dlg;
    }
    sdk::TRoomInfoRec room{};
    sdk::TRoomNoticesRec notices{};
    sdk::TRoomInfoRec saved{};
    sdk::TRoomNoticesRec savedNotices{};
    int saves = 0;
    TfrmRoomInfo* dlg = nullptr;
};

TEST_F(RoomInfoTest, ShowsTheRecordAndSavesItBackUnchanged)
{
    // The last two arguments are the viewer's level and role. Role 255 leaves the fields these
    // tests edit enabled.
    dlg->Fill(room, notices, 1000, 255);
    EXPECT_EQ(dlg->edtRoomID->GetText(), "1001");
    EXPECT_EQ(dlg->editRoomName->GetText(), "大厅");
    EXPECT_EQ(dlg->edtPwd->GetText(), "secret");
    // Only the part before {style} is shown as text; the rest goes to the font, shape, size and
    // colour boxes.
    EXPECT_EQ(dlg->memoRoomNotify->GetText(), "欢迎");
    EXPECT_EQ(dlg->CmbWelcomeShape->GetText(), "粗体");
    EXPECT_EQ(dlg->CmbWelcomeSize->GetText(), "12");
    EXPECT_EQ(dlg->CmbWelcomeColor->GetSelected(), 0x0000FF);
    EXPECT_EQ(dlg->cbbUserPubChat->GetText(), "会员用户");
    EXPECT_EQ(dlg->cbbUserPriChat->GetText(), "注册用户");
    EXPECT_EQ(dlg->cbbSpeed->GetText(), "快速");
    EXPECT_EQ(dlg->cbbIsBet->GetText(), "是");
    EXPECT_EQ(dlg->edtCount->GetText(), "12");
    EXPECT_EQ(dlg->MemoNotify3->GetText(), "<b>three</b>");

    dlg->btnOKClick(dlg->btnOK);
    ASSERT_EQ(saves, 1);
    // Compares the whole record, so the patterned bytes that the dialog does not show must come
    // back too.
    EXPECT_EQ(std::memcmp(&saved, &room, sizeof room), 0);
    EXPECT_STREQ(savedNotices.Texts[0], notices.Texts[0]);
    EXPECT_STREQ(savedNotices.Texts[1], "one");
    EXPECT_STREQ(savedNotices.Texts[2], "");
    EXPECT_STREQ(savedNotices.Texts[3], "<b>three</b>");
}

TEST_F(RoomInfoTest, ARoomPasswordWithBlanksIsKeptAsTyped)
{
    dlg->Fill(room, notices, 1000, 255);
    // Blanks around and inside a password belong to it. Only a password of nothing but blanks
    // counts as none, as the test of the edit rules shows.
    dlg->edtPwd->SetText(" a b ");
    dlg->btnOKClick(dlg->btnOK);
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved.HasPassword, 1);
    EXPECT_EQ(saved.Password.Get(), " a b ");
}

// The note may be a notice staff sent from the chat editor: the settings
// show the plain text it is, as the room's note bar does, not its markup.
TEST_F(RoomInfoTest, TheNoteShowsAsItsPlainText)
{
    const struct {
        const char* note;
        const char* shown;
    } cases[] = {
        {"note", "note"},
        {"<FONT STYLE=\"font:10pt 宋体; color:#ff0000\">红色公告</FONT>", "红色公告"},
        {"<a href=\"http://example.invalid/\">点这里</a> &amp; 1&lt;2", "点这里 & 1<2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        room.Note.Set(c.note);
        // Fresh also stores the new dialog in dlg, so the check below reads the dialog just
        // filled.
        Fresh()->Fill(room, notices, 1000, 255);
        EXPECT_EQ(dlg->edtRoomNote->GetText(), c.shown);
    }
}

TEST_F(RoomInfoTest, EditsAreWrittenWithTheirRules)
{
    dlg->Fill(room, notices, 1000, 255);
    // A password of blanks alone removes the password: the flag becomes 0 and the text empty,
    // though the record came in with "secret".
    dlg->edtPwd->SetText("   ");
    dlg->edtRoomOwner1->SetText("abc"); // not a number: the old id stays
    dlg->edtRoomOwner2->SetText("70007");
    // With no welcome text the style is dropped as well, so the stored notice is empty and not a
    // bare {style} part.
    dlg->memoRoomNotify->SetText("");
    dlg->cbbSpeed->SetItemIndex(0);
    // The rights combos store values, not indexes: index 1 is stored as 10 and index 0 as 1.
    dlg->cbbUserInRoom->SetItemIndex(1);
    dlg->cbbUserMic->SetItemIndex(0);
    dlg->cbbIsBet->SetItemIndex(1);
    // A notice is cut to 500 bytes when saved, so 100 of these 600 are lost.
    dlg->MemoNotify2->SetText(std::string(600, 'n'));
    dlg->btnOKClick(dlg->btnOK);
    ASSERT_EQ(saves, 1);
    EXPECT_EQ(saved.HasPassword, 0);
    EXPECT_EQ(saved.Password.Get(), "");
    EXPECT_EQ(saved.Owner1ID, 50002);
    EXPECT_EQ(saved.Owner2ID, 70007);
    EXPECT_STREQ(savedNotices.Texts[0], "");
    EXPECT_EQ(std::strlen(savedNotices.Texts[2]), 500u);
    EXPECT_EQ(saved.GiftSpeed, 200u);
    EXPECT_EQ(saved.EntryRight, 10);
    EXPECT_EQ(saved.MicRight, 1);
    EXPECT_EQ(saved.DiceAllowed, 0);

    // The slow speed reads back as the middle one.
    auto* again = Fresh();
    // Index 0 was stored as 200, but reading gives index 0 only above 200, so the same record now
    // shows index 1.
    again->Fill(saved, savedNotices, 1000, 255);
    EXPECT_EQ(again->cbbSpeed->GetText(), "中速");
}

TEST_F(RoomInfoTest, RightsCombosFollowTheirValueRules)
{
    // Only 10 shows as 会员用户. The other values tried, among them a negative one and 5, which lies
    // between the two stored values, fall back to 注册用户.
    struct Case {
        int16_t value;
        const char* pub;
        const char* pri;
    } cases[] = {{0, "注册用户", "注册用户"}, {1, "注册用户", "注册用户"}, {10, "会员用户", "会员用户"},
                 {-3, "注册用户", "注册用户"}, {5, "注册用户", "注册用户"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        room.PublicChatRight = room.PrivateChatRight = c.value;
        auto* d = Fresh();
        d->Fill(room, notices, 1000, 255);
        EXPECT_EQ(d->cbbUserPubChat->GetText(), c.pub);
        EXPECT_EQ(d->cbbUserPriChat->GetText(), c.pri);
    }
}

TEST_F(RoomInfoTest, TheViewersLevelAndRoleDecideWhatIsEditable)
{
    // Level and role both count. 1000/60 and 1060/60 differ only in level, yet only the first may
    // edit the name and password. A higher role does not simply add rights: 49 may edit the name
    // but not the owners, while 100 may edit the owners but not the name. Of these rows only role
    // 255 may change the master.
    struct Case {
        int level, role;
        bool name, owners, master, speed, notices;
    } cases[] = {
        {1000, 255, true, true, true, true, true},
        {1000, 60, true, true, false, true, true},
        {1000, 49, true, false, false, true, true},
        {1060, 60, false, true, false, true, true},
        {1000, 100, false, true, false, true, true},
        {1000, 200, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.role);
        auto* d = Fresh();
        d->Fill(room, notices, c.level, c.role);
        EXPECT_EQ(d->editRoomName->GetEnabled(), c.name);
        EXPECT_EQ(d->edtPwd->GetEnabled(), c.name);
        EXPECT_EQ(d->edtRoomOwner1->GetEnabled(), c.owners);
        EXPECT_EQ(d->edtRoomMaster->GetEnabled(), c.master);
        EXPECT_EQ(d->cbbSpeed->GetEnabled(), c.speed);
        EXPECT_EQ(d->MemoNotify1->GetEnabled(), c.notices);
        EXPECT_EQ(d->CmbWelcomeShape->GetEnabled(), c.notices);
        // The room number is read-only for each viewer in the table, even role 255.
        EXPECT_FALSE(d->edtRoomID->GetEnabled());
        EXPECT_EQ(d->pcRoomManage->GetActivePage(), d->tbInfoManage);
    }
}

TEST_F(RoomInfoTest, CancelSavesNothing)
{
    dlg->Fill(room, notices, 1000, 255);
    dlg->btnCancelClick(dlg->btnCancel);
    EXPECT_EQ(saves, 0);
}

} // namespace
