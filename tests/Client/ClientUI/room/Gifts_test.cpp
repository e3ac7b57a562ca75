// The gift shelf's giving rules and recipient list, the visit's gift tally,
// the points exchange and the cheque dialog, on the headless display.
// Literals are GBK bytes.

#include "support/ChatTestKit.h"
#include "Client/ClientUI/room/ExchangeMoneyForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"
#include "Client/ClientUI/room/GiftStatistic.h"
#include "Client/ClientUI/room/GiveChequeForm.h"
#include "Client/ClientUI/room/MyGiftForm.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "skin/controls/bsSkinLinkLabel.h"
#include "skin/controls/bsSkinListView.h"

#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Checks how gifts are tallied, shown and given, and how points and cheques are handed over, by
// driving the real controls and reading back captions, pixels and callbacks. Catalogue entries and
// tally records are built by small helpers; the panel fixture loads five gifts and stores what the
// panel's callbacks report in vectors that the tests compare. Later tests use that fixture's form
// as the owner of the other dialogs. Tests that look at the screen must show the window and pump
// messages first, while rule tests may call the handlers directly.
TGiftInfo Gift(int16_t id, int16_t category, int16_t type, const std::string& name, int32_t value)
{
    TGiftInfo g;
    g.GiftID = id;
    g.Category = category;
    g.GiftType = type;
    g.GiftName.Set(name);
    g.Value = value;
    return g;
}

// ---- statistic ----

TGiftStatRec Rec(int32_t user, int32_t gift, int32_t type, int32_t count, int32_t cost, int32_t gain)
{
    return {user, "u" + std::to_string(user), gift, type, "g" + std::to_string(gift), count, cost, gain};
}

TEST(GiftStatistic, MergesByGiftAndParty)
{
    // Rows are keyed by gift and user within one direction, and the bool picks the direction: true
    // for received, false for given. The first two records therefore become one row with 2 + 3 = 5
    // pieces, cost -20 - 30 = -50 and gain 5 + 7 = 12. An index past the end or below zero must
    // give nullptr.
    TGiftStatistic s;
    s.Add(Rec(1, 10, 1, 2, -20, 5), true);
    s.Add(Rec(1, 10, 1, 3, -30, 7), true);  // same gift, same giver: merged
    s.Add(Rec(2, 10, 1, 1, -10, 1), true);  // another giver: own row
    s.Add(Rec(1, 10, 1, 4, -40, 0), false); // the given list is apart
    ASSERT_EQ(s.GetCount(true), 2);
    const TGiftStatRec& r = *s.GetItem(0, true);
    EXPECT_EQ(std::make_tuple(r.Count, r.Cost, r.Gain), std::make_tuple(5, -50, 12));
    EXPECT_EQ(s.GetItem(1, true)->UserID, 2);
    EXPECT_EQ(s.GetCount(false), 1);
    EXPECT_EQ(s.GetItem(2, true), nullptr);
    EXPECT_EQ(s.GetItem(-1, false), nullptr);
}

// The server's figures are not trusted to stay small: a merge holds at the
// limit instead of flipping the sign of what the dialog shows.
TEST(GiftStatistic, MergedSumsStopAtTheLimits)
{
    // Clamping happens at each Add, not once on the exact total. The cost goes from bottom to
    // bottom - 1, which is held at bottom, and then 3 is added, giving bottom + 3; an exact total
    // clamped at the end would give bottom + 2. In the same way the gain is held at top before 7
    // is taken off.
    const int32_t top = std::numeric_limits<int32_t>::max(), bottom = std::numeric_limits<int32_t>::min();
    TGiftStatistic s;
    s.Add(Rec(1, 10, 1, top, bottom, top), true);
    s.Add(Rec(1, 10, 1, 1, -1, 5), true);
    s.Add(Rec(1, 10, 1, 2, 3, -7), true); // back from the limit by what came since
    const TGiftStatRec& r = *s.GetItem(0, true);
    EXPECT_EQ(std::make_tuple(r.Count, r.Cost, r.Gain), std::make_tuple(top, bottom + 3, top - 7));
}

TEST(GiftStatistic, LongNamesAreCutOnACharacterBoundary)
{
    TGiftStatistic s;
    TGiftStatRec r = Rec(1, 1, 1, 1, 0, 0);
    // A GBK Chinese character takes two bytes, so a cut at 31 bytes would keep only the first half
    // of one. The whole character has to go, which leaves the 30 letters.
    r.NickName = std::string(30, 'a') + "花花"; // 34 bytes: the first 花 would be split at 31
    s.Add(r, true);
    EXPECT_EQ(s.GetItem(0, true)->NickName, std::string(30, 'a'));
}

// ---- gift panel ----

class GiftPanelTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        // The entries are chosen for their differences: two share category 1, one is the cheque,
        // one is in category 6 and one is in category 7, which has no tab. Tests use them by
        // position or by id, and position is id - 1, so append new gifts rather than insert them.
        gifts = {Gift(1, 1, 1, "玫瑰花束", 10), Gift(2, 4, 5, "支票", 0), Gift(3, 6, 1, "A玫瑰花", 100),
                 Gift(4, 7, 1, "外星", 5), Gift(5, 1, 3, "金币", 0)};
        // The list holds pointers into the vector, so the loop must bind by reference, and the
        // vector must not grow or be reordered once the list is filled. A reallocation would leave
        // each catalogue pointer dangling.
        for (auto& g : gifts) list.AddObject(std::to_string(g.GiftID), &g);
        form = NewForm(400, 300);
        panel = new TGiftPanel(form);
        panel->SetBounds(0, 0, 300, 192);
        panel->LoadGifts(1, "", "", &list, nullptr);
        panel->OnGiveGift = [this](int32_t to, int32_t gift, int32_t count) { given.push_back({to, gift, count}); };
        panel->OnGiveEventSpecial = [this](int32_t to, const std::string& nick, PGiftInfo g) {
            cheques.push_back({to, nick, g->GiftID});
        };
        form->Show();
        Pump();
    }
    // Searches every tab, because an item's position depends on its category; the item's Data
    // pointer leads back to the catalogue entry. It returns nullptr for a gift that sits in no
    // tab, so callers that use the result directly must pass a gift that has one.
    TListItem* ItemOf(int16_t id)
    {
        for (auto* lv : panel->lvGifts)
            for (int i = 0; i < lv->ItemCount(); ++i)
                if (static_cast<PGiftInfo>(lv->Item(i)->Data)->GiftID == id) return lv->Item(i);
        return nullptr;
    }

    // Declared before the list that points into it, so it is destroyed after that list.
    std::vector<TGiftInfo> gifts;
    TStringList list;
    TForm* form = nullptr;
    TGiftPanel* panel = nullptr;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> given;
    std::vector<std::tuple<int32_t, std::string, int16_t>> cheques;
};

TEST_F(GiftPanelTest, GiftsSitInTheirCategoryTabWithShortCaptions)
{
    // Tabs count from 0 and categories from 1, so category 1 is tab 0 and category 6 is tab 5.
    // Gifts 1 and 5 share the first tab.
    EXPECT_EQ(panel->lvGifts[0]->ItemCount(), 2);
    EXPECT_EQ(panel->lvGifts[3]->ItemCount(), 1);
    EXPECT_EQ(panel->lvGifts[5]->ItemCount(), 1);
    EXPECT_EQ(ItemOf(4), nullptr); // category 7: no tab
    // The full name has four characters, or 8 bytes, and the caption keeps 6 of them, which is
    // three whole characters.
    EXPECT_EQ(ItemOf(1)->GetCaption(), "玫瑰花");
    EXPECT_EQ(ItemOf(3)->GetCaption(), "A玫瑰"); // 6 bytes would split 瑰's neighbour
    // Gift 3 is the first item in its own tab but the third in the catalogue. The picture number
    // must follow the catalogue, or tabs after the first would show the wrong pictures.
    EXPECT_EQ(ItemOf(3)->GetImageIndex(), 2);    // the catalogue index
    EXPECT_EQ(panel->tsGifts[0]->GetCaption(), "浪漫");
}

// The shelf shows each tab's gifts as a grid of pictures in 43 x 54 cells;
// the hint names the gift under the mouse and goes when the mouse leaves.
TEST_F(GiftPanelTest, GiftsShowAsPicturesWithAHint)
{
    TImageList images(nullptr);
    images.SetSize(30, 30);
    for (int i = 0; i < 5; ++i) {
        TBitmap b;
        b.SetSize(30, 30);
        // Each picture gets one flat colour of its own, so a single pixel tells which picture was
        // drawn: picture 0 is 0x100000 and picture 4 is 0x500000.
        b.Canvas()->Brush()->SetColor(TColor(0x100000 * (i + 1)));
        b.Canvas()->FillRect(win::RECT{0, 0, 30, 30});
        images.AddMasked(&b, clNone);
    }
    panel->LoadGifts(1, "", "", &list, &images);
    Pump();
    TbsSkinListView* lv = panel->lvGifts[0]; // gifts 1 and 5: pictures 0 and 4
    EXPECT_EQ(lv->Item(1)->DisplayRect(win::LVIR_ICON).left, 43);
    EXPECT_EQ(lv->Item(1)->DisplayRect(win::LVIR_ICON).top, 0);
    const win::HDC dc = win::GetDC(lv->Handle());
    // A 30 pixel picture in a 43 pixel cell leaves 13 over, so it starts at x = 6 and covers 6 to
    // 35, and from y = 2 it covers 2 to 31. The pixels read are the first corner of picture 0 and
    // both opposite corners of picture 4 in the second cell. The pixel at 43 + 5 is just outside
    // and must match the empty background at (150, 60).
    EXPECT_EQ(win::GetPixel(dc, 6, 2), 0x100000u) << "picture 0 centred in its cell, 2 down";
    EXPECT_EQ(win::GetPixel(dc, 43 + 6, 2), 0x500000u);
    EXPECT_EQ(win::GetPixel(dc, 43 + 35, 31), 0x500000u);
    EXPECT_EQ(win::GetPixel(dc, 43 + 5, 2), win::GetPixel(dc, 150, 60));
    win::ReleaseDC(lv->Handle(), dc);

    MoveTo(lv, {20, 15});
    ASSERT_TRUE(panel->HintWindow->IsShown());
    EXPECT_EQ(panel->HintWindow->GetCaption(), "玫瑰花束,价格:10币");
    // x = 60 lies in the second cell, which runs from 43 to 85, so the hint must change without
    // the mouse leaving the list first.
    MoveTo(lv, {60, 15});
    EXPECT_EQ(panel->HintWindow->GetCaption(), "金币");
    MoveTo(lv, {150, 60}); // no gift there
    EXPECT_FALSE(panel->HintWindow->IsShown());
    MoveTo(lv, {20, 15});
    ASSERT_TRUE(panel->HintWindow->IsShown());
    win::InjectMouseLeave();
    Pump();
    EXPECT_FALSE(panel->HintWindow->IsShown()) << "hidden when the mouse leaves the list";
}

TEST_F(GiftPanelTest, HintTexts)
{
    EXPECT_EQ(GiftHintText(gifts[0]), "玫瑰花束,价格:10币");
    EXPECT_EQ(GiftHintText(gifts[4]), "金币"); // free: the name alone
    // This gift has the same type as the first one, whose hint has no such ending, so the added
    // words about winning gold cannot come from the type alone.
    EXPECT_EQ(GiftHintText(gifts[2]), "A玫瑰花,价格:100币,送出有机会获赠最高500倍金币");
    TGiftInfo cheque{};
    cheque.GiftName.Set("支票");
    cheque.GiftType = kChequeGiftType;
    // The stored value is in single coins, so 10000 reads as 1万. The cheque dialog takes its
    // amount already counted in 万.
    cheque.Value = 10000;
    EXPECT_EQ(GiftHintText(cheque), "支票,价格:1万币") << "in 万, as its dialog asks for it";
}

TEST_F(GiftPanelTest, CountBoxDecidesWhatIsGiven)
{
    // Each case is one press on gift 1: the text in the count box, whether user 7 is selected, the
    // mouse and key state, the gifts expected to go out and the text left in the box. A successful
    // gift puts the box back to 1, and everything else leaves it alone. The highest count accepted
    // is 999999, and 1000000 is the first one refused.
    struct Case {
        std::string count;
        bool recipient;
        TShiftState shift;
        std::vector<std::tuple<int32_t, int32_t, int32_t>> given;
        std::string after;
    } cases[] = {
        {"38", true, ssLeft, {{7, 1, 38}}, "1"},
        {"38", false, ssLeft, {}, "38"},           // no recipient: untouched
        // Refused with the reason, kept as typed to be put right.
        {"0", true, ssLeft, {}, "0"},
        {"-5", true, ssLeft, {}, "-5"},
        {"1 2", true, ssLeft, {}, "1 2"},
        {"", true, ssLeft, {}, ""},
        {"5a", true, ssLeft, {}, "5a"},
        {"99999999999", true, ssLeft, {}, "99999999999"},
        {"1000000", true, ssLeft, {}, "1000000"},
        // The list's largest counts are given as they are.
        {"99999", true, ssLeft, {{7, 1, 99999}}, "1"},
        {"999999", true, ssLeft, {{7, 1, 999999}}, "1"},
        {"38", true, ssLeft | ssShift, {}, "38"},  // not a plain left press
        {"38", true, ssRight, {}, "38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count + (c.recipient ? " to 7" : " to nobody"));
        // The panel is shared by all cases, so the recipient chosen by the last one is removed
        // first. Otherwise a case with nobody selected would still give to user 7.
        panel->RemoveRecipient(7);
        if (c.recipient) panel->SelectRecipient(7, "seven");
        given.clear();
        panel->cbCount->SetText(c.count);
        dialogs.clear();
        panel->GiveItem(ItemOf(1), c.shift);
        EXPECT_EQ(given, c.given);
        EXPECT_EQ(panel->cbCount->GetText(), c.after);
        // A refusal says why; a gift or a press that gives nothing says nothing.
        const bool refused = c.given.empty() && c.recipient && c.shift == ssLeft;
        EXPECT_EQ(dialogs.size(), refused ? 1u : 0u);
    }
}

TEST_F(GiftPanelTest, ChequeGoesToItsOwnDialogAndKeepsTheCount)
{
    panel->SelectRecipient(9, "nine");
    // A count of 0 would be refused for an ordinary gift. A cheque is handed on before the count
    // matters, so it still reaches its callback, and the box is not reset to 1.
    panel->cbCount->SetText("0");
    panel->GiveItem(ItemOf(2), ssLeft);
    EXPECT_TRUE(given.empty());
    ASSERT_EQ(cheques.size(), 1u);
    EXPECT_EQ(cheques[0], std::make_tuple(9, std::string("nine"), int16_t(2)));
    EXPECT_EQ(panel->cbCount->GetText(), "0");
}

TEST_F(GiftPanelTest, RecipientList)
{
    panel->SelectRecipient(5, "five");
    panel->SelectRecipient(6, "six");
    panel->SelectRecipient(5, "five again"); // listed: the existing item
    EXPECT_EQ(panel->cbRecipient->Items()->Count(), 2);
    EXPECT_EQ(panel->cbRecipient->GetItemIndex(), 0);
    panel->RenameRecipient(5, "cinq");
    EXPECT_EQ(panel->cbRecipient->Items()->Strings(0), "cinq");
    panel->cbCount->SetText("2");
    panel->GiveItem(ItemOf(1), ssLeft);
    EXPECT_EQ(given, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{5, 1, 2}}));
    // Removing user 5 moves user 6 up to index 0. The selection must become -1 and not stay at 0,
    // or the next gift would go to somebody nobody chose.
    panel->RemoveRecipient(5); // the selected one leaves: no selection
    EXPECT_EQ(panel->cbRecipient->GetItemIndex(), -1);
    EXPECT_EQ(panel->cbRecipient->Items()->Strings(0), "six");
    given.clear();
    panel->GiveItem(ItemOf(1), ssLeft);
    EXPECT_TRUE(given.empty());
    panel->SelectRecipient(6, "six");
    panel->GiveItem(ItemOf(1), ssLeft);
    // The count is 1 because the earlier gift of 2 reset the box, and the press without a
    // recipient did not change it.
    EXPECT_EQ(given, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{6, 1, 1}}));
}

TEST_F(GiftPanelTest, MoneyAndLinks)
{
    int exchange = 0, mine = 0;
    panel->OnExchange = [&] { ++exchange; };
    panel->OnMyGift = [&] { ++mine; };
    panel->SetMoney(1234, 56);
    EXPECT_EQ(panel->lbGold->GetCaption(), "1234");
    EXPECT_EQ(panel->lbPoints->GetCaption(), "56");
    Click(panel->lnkExchange);
    EXPECT_EQ(std::make_pair(exchange, mine), std::make_pair(1, 0));
    Click(panel->lnkMyGift);
    EXPECT_EQ(std::make_pair(exchange, mine), std::make_pair(1, 1));
}

// ---- "我的礼物" ----

std::vector<std::string> Row(TListView* lv, int i)
{
    // The caption is the first column and the sub-items are the columns after it, so the result
    // reads like the row on screen.
    std::vector<std::string> row{lv->Item(i)->GetCaption()};
    for (int k = 0; k < lv->Item(i)->SubItems()->Count(); ++k) row.push_back(lv->Item(i)->SubItems()->Strings(k));
    return row;
}

TEST_F(GiftPanelTest, MyGiftTablesAndTotals)
{
    TGiftStatistic s;
    // The gift type decides which column the gain goes to: the type 3 gain of 50 counts as gold
    // and the type 1 gain of 8 as points, with 0 in the other column. The total row adds up each
    // column separately.
    s.Add(Rec(1, 10, 3, 2, -20, 50), true); // gold
    s.Add(Rec(2, 11, 1, 1, -10, 8), true);  // points
    s.Add(Rec(3, 12, 1, 4, -40, 0), false);
    s.Add(Rec(3, 12, 1, 1, -10, 0), false);
    auto* f = new TfrmMyGift(form);
    f->ShowStatistic(&s);
    using R = std::vector<std::string>;
    ASSERT_EQ(f->lvReceiveGift->ItemCount(), 3);
    EXPECT_EQ(Row(f->lvReceiveGift, 0), (R{"g10", "u1(1)", "2", "50", "0"}));
    EXPECT_EQ(Row(f->lvReceiveGift, 1), (R{"g11", "u2(2)", "1", "0", "8"}));
    EXPECT_EQ(Row(f->lvReceiveGift, 2), (R{"总计", "", "", "50", "8"}));
    ASSERT_EQ(f->lvGiveGift->ItemCount(), 2);
    EXPECT_EQ(Row(f->lvGiveGift, 0), (R{"g12", "u3(3)", "5", "50"})); // negative cost shown positive
    EXPECT_EQ(Row(f->lvGiveGift, 1), (R{"总计", "", "", "50"}));

    TGiftStatistic none;
    // Filling the same form a second time must also clear the old rows: the received list goes
    // from 3 rows to 1 and the given list from 2 to 0.
    none.Add(Rec(1, 10, 1, 1, 0, 0), true); // nothing above 0: no total row
    f->ShowStatistic(&none);
    EXPECT_EQ(f->lvReceiveGift->ItemCount(), 1);
    EXPECT_EQ(f->lvGiveGift->ItemCount(), 0);
    delete f;
}

// The user names start at the left of their column, as the gift names do;
// the figures stay centred.
TEST_F(GiftPanelTest, MyGiftUserNamesReadFromTheLeft)
{
    TGiftStatistic s;
    s.Add(Rec(1, 10, 3, 2, -20, 50), true);
    s.Add(Rec(3, 12, 1, 4, -40, 0), false);
    auto* f = new TfrmMyGift(form);
    f->ShowStatistic(&s);
    f->Show();
    for (TListView* lv : {f->lvReceiveGift, f->lvGiveGift}) {
        SCOPED_TRACE(lv->GetName());
        // The page has to be active and pumped before the picture is taken, so that this list is
        // the one drawn.
        f->pcMyGift->SetActivePage(lv == f->lvReceiveGift ? f->tsReceiveGift : f->tsGiveGift);
        Pump();
        const win::Image shot = win::headless::WindowImage(f->Handle());
        const win::RECT row = lv->Item(0)->DisplayRect(win::LVIR_BOUNDS);
        // The first inked column of each table column in the first row.
        const auto firstInk = [&](int AFrom, int ATo) {
            for (int x = AFrom; x < ATo; ++x)
                for (int y = row.top + 2; y < row.bottom - 2; ++y) {
                    // The list works in client coordinates, while the picture starts at the form's
                    // top left corner, so each point goes through screen coordinates to reach the
                    // right pixel.
                    const win::POINT p = lv->ClientToScreen({x, y});
                    const uint32_t c = shot.At(p.x - f->GetLeft(), p.y - f->GetTop()) & 0xFFFFFFu;
                    // A pixel counts as ink when its three colour parts add up to less than 384,
                    // that is, darker than mid grey on average. The result is relative to the
                    // start of the column, so columns at different places can be compared.
                    if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 128) return x - AFrom;
                }
            return -1;
        };
        const int nameLeft = row.left, userLeft = nameLeft + lv->Column(0)->GetWidth();
        const int countLeft = userLeft + lv->Column(1)->GetWidth();
        const int userInk = firstInk(userLeft + 2, countLeft - 1);
        // Without ink the search gives -1, which would pass the comparison below, so a missing
        // name has to stop the test here.
        ASSERT_GE(userInk, 0) << "the user name is drawn";
        EXPECT_LE(userInk, firstInk(nameLeft + 2, userLeft - 1) + 2) << "as far left as the gift name";
        EXPECT_GT(firstInk(countLeft + 2, countLeft + lv->Column(2)->GetWidth() - 1), 10) << "the count stays centred";
    }
    delete f;
}

TEST_F(GiftPanelTest, MyGiftOpensOnTheGivenPageWhenOnlyGivenGiftsExist)
{
    TGiftStatistic s;
    s.Add(Rec(3, 12, 1, 1, -10, 0), false);
    auto* f = new TfrmMyGift(form);
    f->ShowStatistic(&s);
    f->Show();
    Pump();
    EXPECT_EQ(f->pcMyGift->GetActivePageIndex(), 1);
    delete f;
}

// ---- points exchange ----

TEST_F(GiftPanelTest, ExchangeRefusesInOrder)
{
    // The cases fix which message wins when several could apply. With a limit of 400, 500 breaks
    // both the limit and the minimum, and the limit is reported. A number too large for 32 bits
    // gets the range message and not the limit one. Both bounds are inclusive, as 1000 with a
    // limit of 1000 goes through.
    struct Case {
        std::string text;
        int32_t limit;
        std::string dialog; // empty: accepted
    } cases[] = {
        {"1000", 1000, ""},
        {"1001", 1000, "兑换错误:兑换的积分不能超过现有礼品积分！"},
        {"500", 400, "兑换错误:兑换的积分不能超过现有礼品积分！"}, // the limit comes before the minimum
        {"999", 5000, "注意:积分不少于1000才能兑换！"},
        {"0", 5000, "注意:积分不少于1000才能兑换！"},
        {"", 5000, "兑换错误:请输入兑换的积分！"},
        {"abc", 5000, "兑换错误:兑换的积分只能是数字（1000到2147483647）！"},
        {"-5", 5000, "兑换错误:兑换的礼品价值不能小于0！"},
        {"99999999999", 5000, "兑换错误:兑换的积分只能是1000到2147483647！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dialogs.clear();
        std::vector<int32_t> exchanged;
        auto* f = new TfrmExchangeMoney(form);
        f->OnExchangeMoney = [&](int32_t a) {
            exchanged.push_back(a);
            return true;
        };
        f->Limit = c.limit;
        f->edtGiftExchange->SetText(c.text);
        f->Show();
        f->btnOKClick(nullptr);
        Pump();
        if (c.dialog.empty()) {
            EXPECT_TRUE(dialogs.empty());
            EXPECT_EQ(exchanged, std::vector<int32_t>{StrToIntDef(c.text, 0)});
        } else {
            EXPECT_EQ(dialogs, std::vector<std::string>{c.dialog});
            EXPECT_TRUE(exchanged.empty());
            EXPECT_TRUE(f->GetVisible()); // stays open
            delete f;
        }
    }
}

TEST_F(GiftPanelTest, ExchangeRefusesANegativeAmount)
{
    auto* f = new TfrmExchangeMoney(form);
    f->Limit = 5000;
    // The size alone would meet the minimum of 1000, and the value is below the limit, so the sign
    // must be checked for itself.
    f->edtGiftExchange->SetText("-1000");
    f->btnOKClick(nullptr);
    EXPECT_EQ(dialogs, std::vector<std::string>{"兑换错误:兑换的礼品价值不能小于0！"});
    delete f;
}

// ---- cheque ----

TEST_F(GiftPanelTest, ChequeChecksAmountThenConfirmation)
{
    auto* f = new TfrmGiveCheque(form);
    // The amount is in 万 and both ends, 50 and 5000, are allowed. The second text must repeat the
    // recipient's id, here 42; an empty or different id is refused even when the amount is good.
    struct Case {
        std::string amount, id;
        std::string hint; // empty: given
    } cases[] = {
        {"50", "42", ""},
        {"5000", "42", ""},
        {"49", "42", "提示：支票金额只能是50到5000万"},
        {"5001", "42", "提示：支票金额只能是50到5000万"},
        {"", "42", "提示：支票金额只能是50到5000万"},
        {"100", "", "提示：请重新输入确认ID"},
        {"100", "41", "提示：请重新输入确认ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount + "/" + c.id);
        std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> got;
        // Set again on each pass because it captures that pass's own vector; the handler from the
        // pass before would write to one that no longer exists.
        f->OnGiveCheque = [&](int32_t u, int32_t g, int32_t a, const std::string& n) {
            got.push_back({u, g, a, n});
            return true;
        };
        // One form serves all cases, so SetTarget has to put the amount back to 50 whatever the
        // last case typed.
        f->SetTarget(42, 2, "nick");
        EXPECT_EQ(f->lbUser->GetCaption(), "(42)nick");
        EXPECT_EQ(f->edtGiveValue->GetText(), "50");
        f->edtGiveValue->SetText(c.amount);
        f->edtUserID->SetText(c.id);
        f->Show();
        f->btnOKClick(nullptr);
        Pump();
        EXPECT_EQ(f->lbHint->GetCaption(), c.hint);
        if (c.hint.empty())
            EXPECT_EQ(got, (decltype(got){{42, 2, StrToIntDef(c.amount, 0), "nick"}}));
        else
            EXPECT_TRUE(got.empty());
        // A given cheque only hides the form, which the next case shows again, and the test
        // deletes it at the end. After a refusal it stays open with the hint, so the input can be
        // corrected.
        EXPECT_EQ(f->GetVisible(), !c.hint.empty());
    }
    delete f;
}

} // namespace
