// The seal picker and removal, the gift with a message and the quick gift,
// against a small seal list and gift catalogue. Literals are GBK bytes.

#include "Client/ClientUI/core/GiftInfoManager.h"
#include "Client/ClientUI/core/SealList.h"
#include "support/ChatTestKit.h"
#include "Client/ClientUI/room/GiftAttachMessageForm.h"
#include "Client/ClientUI/room/GiftPanel.h"
#include "Client/ClientUI/room/SealForm.h"
#include "Client/ClientUI/room/DravikHintWindow.h"
#include "platform/components/Bitmap.h"
#include "platform/components/ImageList.h"
#include "platform/win/Driver.h"
#include "skin/boxes/bsSkinPageControl.h"
#include "platform/components/Image.h"
#include "platform/components/Label.h"
#include "platform/components/ListView.h"
#include "platform/win/Bmp.h"
#include "skin/boxes/bsSkinComboBox.h"
#include "skin/boxes/bsSkinEdit.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinListView.h"

#include <tuple>
#include <vector>

namespace {

class GiftDialogsTest : public ChatFormTest {
protected:
    void SetUp() override
    {
        ChatFormTest::SetUp();
        owner = NewForm(300, 200);
    }
    void TearDown() override
    {
        gGiftInfoManager.reset();
        gSealList.reset();
        ChatFormTest::TearDown();
    }
    // Gifts: (id, category, type, simple, name).
    void Catalogue(std::vector<std::tuple<int16_t, int16_t, int16_t, bool, std::string>> gifts)
    {
        TGiftCatalogue c;
        for (auto& [id, cat, type, simple, name] : gifts) {
            TGiftCatalogue::Gift g;
            g.key = std::to_string(id);
            g.info.GiftID = id;
            g.info.Category = cat;
            g.info.GiftType = type;
            g.info.Simple = simple ? 1 : 0;
            g.info.GiftName.Set(name);
            g.info.Value = 10;
            g.picture = win::Image(30, 30, 0xFF000000u);
            c.gifts.push_back(std::move(g));
        }
        gGiftInfoManager = std::make_unique<TGiftInfoManager>();
        gGiftInfoManager->Adopt(std::move(c));
    }
    TForm* owner = nullptr;
};

TEST_F(GiftDialogsTest, SealPickerListsByTypeAndStampsOnALeftPress)
{
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=3\r\n"
                               "[1]\r\nID=105\r\nType=2\r\nName=称赞\r\nValue=800\r\nTime=30\r\n"
                               "[2]\r\nID=7\r\nType=1\r\nName=鉴定\r\n"
                               "[3]\r\nID=301\r\nType=5\r\nName=专家\r\n");
    gSealList = std::make_unique<TSealList>();
    ASSERT_EQ(gSealList->LoadFromDir(dir.Path(), nullptr), 3);
    auto* f = new TfrmSeal(owner);
    EXPECT_EQ(f->ListViews[0]->ItemCount(), 1);
    EXPECT_EQ(f->ListViews[1]->ItemCount(), 1);
    EXPECT_EQ(f->ListViews[4]->ItemCount(), 1);
    EXPECT_EQ(f->ListViews[4]->Item(0)->GetImageIndex(), 2); // the seal's index in the list
    EXPECT_EQ(SealHintText(*gSealList->FindSeal(2105)), "称赞(全区),价格:800金币,时效: 30分钟");

    std::vector<std::tuple<int32_t, int32_t, std::string>> stamped;
    f->OnSeal = [&](int32_t u, int32_t k, const std::string& n) { stamped.push_back({u, k, n}); };
    f->UserID = 42;
    f->NickName = "bob";
    f->Show();
    f->StampItem(f->ListViews[1]->Item(0), ssRight); // right button: nothing
    EXPECT_TRUE(stamped.empty());
    f->StampItem(f->ListViews[1]->Item(0), ssLeft);
    Pump();
    EXPECT_EQ(stamped, (std::vector<std::tuple<int32_t, int32_t, std::string>>{{42, 2105, "bob"}}));
    EXPECT_TRUE(f->GetVisible()); // stays open
    delete f;
}

TEST_F(GiftDialogsTest, ClearSealCentresItsText)
{
    auto* f = new TfrmClearSeal(owner);
    f->Show();
    Pump();
    f->Canvas()->Font()->Assign(*f->lbClear->Font());
    const int width = f->Canvas()->TextWidth("清除印章，您将付出10000金币！");
    EXPECT_EQ(f->lbClear->GetLeft(), (f->ClientWidth() - width) / 2);
    delete f;
}

TEST_F(GiftDialogsTest, GiftWithMessageListsMessageGiftsAndSendsTheChoice)
{
    Catalogue({{7, 5, 4, false, "心语心愿"}, {8, 5, 1, false, "other"}, {9, 5, 4, false, "无图"}, {10, 1, 4, false, "x"}});
    dir.Write("GiftItem/  7.bmp", win::EncodeBmp(win::Image(30, 30, 0xFFFF0000u)));
    dir.Write("GiftItem/9.bmp", win::EncodeBmp(win::Image(30, 30, 0xFFFF0000u))); // not the padded name
    auto* f = new TfrmGiftAttachMessage(owner);
    ASSERT_EQ(f->lvGift->ItemCount(), 2);
    EXPECT_EQ(f->lvGift->Item(0)->GetCaption(), "心语心");
    EXPECT_EQ(f->lvGift->Item(0)->GetImageIndex(), 0);
    EXPECT_EQ(f->lvGift->Item(1)->GetImageIndex(), -1); // listed without a picture

    std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>> sent;
    f->OnSendGift = [&](int32_t u, int32_t g, int32_t c, const std::string& m) {
        sent.push_back({u, g, c, m});
        return true;
    };
    f->cmbNum->SetText("38");
    f->SetUser(42, "bob");
    EXPECT_EQ(f->lbUserTo->GetCaption(), "bob");
    EXPECT_EQ(f->cmbNum->GetText(), "38"); // the count survives a new target
    f->edtMessage->SetText("  hello  ");
    f->Show();
    f->btnOKClick(nullptr);
    Pump();
    EXPECT_EQ(sent, (decltype(sent){{42, 7, 38, "hello"}}));
    EXPECT_FALSE(f->GetVisible());

    // A count of 0 sends nothing: the user is told, the dialog stays.
    f->Show();
    f->cmbNum->SetText("0");
    dialogs.clear();
    f->btnOKClick(nullptr);
    Pump();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(dialogs, std::vector<std::string>{"提示:礼物数量只能是1到999999！"});
    EXPECT_TRUE(f->GetVisible());

    // What was typed is sent, or nothing with the reason; never another count.
    struct Case {
        std::string text;
        std::optional<int32_t> count;
    } counts[] = {{"1 2", {}}, {"", {}}, {"-5", {}}, {"0", {}}, {"5a", {}}, {"99999999999", {}},
                  {"520", 520}, {"999999", 999999}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.text);
        f->Show();
        f->cmbNum->SetText(c.text);
        dialogs.clear();
        sent.clear();
        f->btnOKClick(nullptr);
        Pump();
        if (c.count) {
            EXPECT_EQ(sent, (decltype(sent){{42, 7, *c.count, "hello"}}));
            EXPECT_TRUE(dialogs.empty());
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(dialogs.size(), 1u) << "the reason is shown";
            EXPECT_TRUE(f->GetVisible());
        }
    }
    delete f;
}

TEST_F(GiftDialogsTest, QuickGiftSetsTheDefaultAndSurvivesMissingSlots)
{
    Catalogue({{7, 1, 1, true, "a"}, {8, 1, 1, false, "b"}, {9, 1, 1, true, "c"}});
    dir.Write("GiftItem/7.bmp", win::EncodeBmp(win::Image(30, 30, 0xFFFF0000u)));
    gGiftInfoManager->SetDefaultGiftID(0);
    auto* f = new TfrmSimpleGift(nullptr);
    EXPECT_EQ(frmSimpleGift, f);
    f->Show();
    Pump();
    ASSERT_EQ(f->GiftIDs->Count(), 2);
    EXPECT_NE(f->Images[0]->Picture()->Graphic(), nullptr);
    EXPECT_TRUE(!f->Images[1]->Picture()->Graphic()); // 9.bmp is missing
    EXPECT_FALSE(f->Radios[2]->GetEnabled());      // no gift behind slot 3
    f->ImageClick(2);
    EXPECT_TRUE(f->Radios[0]->GetChecked());
    f->ImageClick(1);
    EXPECT_TRUE(f->Radios[1]->GetChecked());
    f->CbGiftNum->SetText("99");
    f->btnOKClick(nullptr);
    Pump();
    EXPECT_EQ(gGiftInfoManager->DefaultGiftID, 9);
    EXPECT_EQ(gGiftInfoManager->GetDefaultGiftCount(), 99);
    EXPECT_FALSE(f->GetVisible());

    // A count the rule refuses changes no default: the reason is shown.
    for (const char* refused : {"99999999999", "5a", "-1", "0", ""}) {
        SCOPED_TRACE(refused);
        f->Show();
        f->ImageClick(0);
        f->CbGiftNum->SetText(refused);
        dialogs.clear();
        f->btnOKClick(nullptr);
        Pump();
        EXPECT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(gGiftInfoManager->DefaultGiftID, 9);
        EXPECT_EQ(gGiftInfoManager->GetDefaultGiftCount(), 99);
    }
    f->Hide();

    // Another window taking the activation closes it without a change.
    f->Show();
    f->ImageClick(0);
    f->OnDeactivate(f);
    Pump();
    EXPECT_FALSE(f->GetVisible());
    EXPECT_EQ(gGiftInfoManager->DefaultGiftID, 9);
    delete f;
    EXPECT_EQ(frmSimpleGift, nullptr);
}

// A count typed key by key into the count box of 赠言 and of 批量, each key
// apart (past the box's 200 ms between completions), though each begins a
// listed count ("5" of 5151, "3" of 3344): what is given or made the default
// is the count typed, and the box shows it.
TEST_F(GiftDialogsTest, TheDialogsCountBoxesGiveTheCountTyped)
{
    Catalogue({{7, 5, 4, true, "心语心愿"}});
    struct Case {
        const char* typed;
        int32_t count;
    } cases[] = {{"5", 5}, {"3", 3}, {"13", 13}};
    auto type = [&](TbsSkinComboBox* box, const std::string& digits) {
        Click(box->Editor, {box->Editor->GetWidth() - 4, box->Editor->GetHeight() / 2});
        Key(win::VK_END);
        Key(win::VK_BACK);
        for (char d : digits) {
            clock->Advance(300);
            Key(win::UINT(d));
        }
        clock->Advance(300);
        Pump();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* attach = new TfrmGiftAttachMessage(owner);
        int32_t given = -1;
        attach->OnSendGift = [&](int32_t, int32_t, int32_t n, const std::string&) {
            given = n;
            return true;
        };
        attach->SetUser(42, "bob");
        attach->Show();
        Pump();
        type(attach->cmbNum, c.typed);
        EXPECT_EQ(attach->cmbNum->GetText(), c.typed) << "赠言";
        attach->btnOKClick(nullptr);
        Pump();
        EXPECT_EQ(given, c.count) << "赠言";
        delete attach;

        auto* quick = new TfrmSimpleGift(nullptr);
        quick->Show();
        Pump();
        quick->ImageClick(0);
        type(quick->CbGiftNum, c.typed);
        EXPECT_EQ(quick->CbGiftNum->GetText(), c.typed) << "批量";
        quick->btnOKClick(nullptr);
        Pump();
        EXPECT_EQ(gGiftInfoManager->GetDefaultGiftCount(), c.count) << "批量";
        delete quick;
    }
}

// A colour of the window's pixels (COLORREF) at a client point.
win::COLORREF PixelOf(TWinControl* c, int x, int y)
{
    const win::HDC dc = win::GetDC(c->Handle());
    const win::COLORREF p = win::GetPixel(dc, x, y);
    win::ReleaseDC(c->Handle(), dc);
    return p;
}

// The selected gift: its cell on 0xF8E1B1, its picture at the icon place +
// (8, 2), its caption over the fill; the others as the list draws them. The
// hint names the gift under the mouse and goes when the mouse leaves.
TEST_F(GiftDialogsTest, GiftWithMessageDrawsTheSelectedGiftAndHintsItsPrice)
{
    Catalogue({{7, 5, 4, false, "心语心愿"}, {9, 5, 4, false, "玫瑰"}});
    dir.Write("GiftItem/  7.bmp", win::EncodeBmp(win::Image(30, 30, 0xFFFF0000u)));
    dir.Write("GiftItem/  9.bmp", win::EncodeBmp(win::Image(30, 30, 0xFF0000FFu)));
    auto* f = new TfrmGiftAttachMessage(owner);
    f->Show();
    f->SetUser(42, "bob");
    Pump();
    TbsSkinListView* lv = f->lvGift;
    const win::RECT cell = lv->Item(0)->DisplayRect(win::LVIR_BOUNDS);
    const win::RECT next = lv->Item(1)->DisplayRect(win::LVIR_ICON);
    EXPECT_EQ(cell.right - cell.left, 43) << "43 x 54 cells";
    EXPECT_EQ(next.left, 43);
    const win::COLORREF fill = 0xF8E1B1, red = win::RGB(255, 0, 0), blue = win::RGB(0, 0, 255);
    EXPECT_EQ(PixelOf(lv, 1, 1), fill);
    EXPECT_EQ(PixelOf(lv, 8, 2), red);
    EXPECT_EQ(PixelOf(lv, 37, 31), red);
    EXPECT_EQ(PixelOf(lv, 7, 2), fill);
    EXPECT_EQ(PixelOf(lv, 38, 31), fill);
    const win::RECT label = lv->Item(0)->DisplayRect(win::LVIR_LABEL);
    int ink = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left + 2; x < label.right; ++x) ink += PixelOf(lv, x, y) != fill;
    EXPECT_GT(ink, 0) << "the caption over the fill";
    // The unselected gift: its picture centred in its cell, no fill.
    EXPECT_EQ(PixelOf(lv, 43 + 6, 2), blue);
    EXPECT_EQ(PixelOf(lv, 44, 1), PixelOf(lv, 200, 140));

    MoveTo(lv, {20, 15});
    ASSERT_TRUE(f->HintWindow->IsShown());
    EXPECT_EQ(f->HintWindow->GetCaption(), "心语心愿,价格:10币");
    MoveTo(lv, {60, 15});
    EXPECT_EQ(f->HintWindow->GetCaption(), "玫瑰,价格:10币");
    MoveTo(lv, {200, 140}); // no gift there
    EXPECT_FALSE(f->HintWindow->IsShown());
    MoveTo(lv, {20, 15});
    ASSERT_TRUE(f->HintWindow->IsShown());
    win::InjectMouseLeave();
    Pump();
    EXPECT_FALSE(f->HintWindow->IsShown()) << "hidden when the mouse leaves the list";
    delete f;
}

// More message gifts than the list shows: its own bar stands at its right
// edge, and its down arrow brings the last gift into view.
TEST_F(GiftDialogsTest, GiftWithMessageScrollsToItsLastGiftByItsBar)
{
    std::vector<std::tuple<int16_t, int16_t, int16_t, bool, std::string>> gifts;
    for (int16_t id = 1; id <= 24; ++id) {
        gifts.push_back({id, 5, 4, false, "g" + std::to_string(id)});
        dir.Write("GiftItem/" + GiftPictureName(id),
                  win::EncodeBmp(win::Image(30, 30, id == 24 ? 0xFF0000FFu : 0xFFFF0000u)));
    }
    Catalogue(gifts);
    auto* f = new TfrmGiftAttachMessage(owner);
    f->Show();
    f->SetUser(42, "bob");
    Pump();
    TbsSkinListView* lv = f->lvGift;
    auto* bar = dynamic_cast<TControl*>(f->FindComponent("bsSkinScrollBar1"));
    ASSERT_NE(bar, nullptr) << "the list has no bar";
    ASSERT_TRUE(bar->GetVisible());
    // The bar stands at the list's right edge, as high as the list.
    EXPECT_EQ(bar->ClientToScreen({0, 0}).x, lv->ClientToScreen({0, 0}).x + lv->GetWidth());
    EXPECT_EQ(bar->ClientToScreen({0, 0}).y, lv->ClientToScreen({0, 0}).y);
    EXPECT_EQ(bar->GetHeight(), lv->GetHeight());
    TListItem* last = lv->Item(lv->ItemCount() - 1);
    ASSERT_GT(last->DisplayRect(win::LVIR_ICON).top, lv->GetHeight()) << "the last gift starts out of sight";
    for (int i = 0; i < 40 && last->DisplayRect(win::LVIR_ICON).bottom > lv->GetHeight(); ++i)
        Click(bar, {bar->GetWidth() / 2, bar->GetHeight() - 4});
    const win::RECT icon = last->DisplayRect(win::LVIR_ICON);
    ASSERT_LE(icon.bottom, lv->GetHeight()) << "the down arrow does not reach the last gift";
    // Its blue picture is on the screen.
    EXPECT_EQ(PixelOf(lv, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2), win::RGB(0, 0, 255));
    delete f;
}

// Each seal's picture is drawn by the picker into its 71 x 42 cell at +2, +3.
TEST_F(GiftDialogsTest, SealPickerDrawsSealPicturesInItsCells)
{
    dir.Write("Seal/seal.ini", "[Count]\r\nCount=2\r\n"
                               "[1]\r\nID=105\r\nType=2\r\nName=称赞\r\nValue=800\r\nTime=30\r\n"
                               "[2]\r\nID=106\r\nType=2\r\nName=好\r\nValue=900\r\nTime=60\r\n");
    auto* module = new TgResModule(nullptr);
    gSealList = std::make_unique<TSealList>();
    ASSERT_EQ(gSealList->LoadFromDir(dir.Path(), nullptr), 2);
    for (TColor c : {clRed, clBlue}) {
        TBitmap b;
        b.SetSize(65, 32);
        b.Canvas()->Brush()->SetColor(c);
        b.Canvas()->FillRect(win::RECT{0, 0, 65, 32});
        module->imgSeal->AddMasked(&b, clNone);
    }
    auto* f = new TfrmSeal(owner);
    f->Show();
    f->bsSkinPageControl1->SetActivePageIndex(1);
    Pump();
    TbsSkinListView* lv = f->ListViews[1];
    ASSERT_EQ(lv->ItemCount(), 2);
    const win::RECT b1 = lv->Item(1)->DisplayRect(win::LVIR_BOUNDS);
    EXPECT_EQ(b1.left, 71);
    EXPECT_EQ(PixelOf(lv, 2, 3), win::RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(lv, 66, 34), win::RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(lv, 1, 3), PixelOf(lv, 1, 1));
    EXPECT_EQ(PixelOf(lv, 71 + 2, 3), win::RGB(0, 0, 255));
    MoveTo(lv, {80, 10});
    ASSERT_TRUE(f->HintWindow->IsShown());
    EXPECT_EQ(f->HintWindow->GetCaption(), "好(全区),价格:900金币,时效: 60分钟");
    win::InjectMouseLeave();
    Pump();
    EXPECT_FALSE(f->HintWindow->IsShown());
    delete f;
    delete module;
}

} // namespace
