// The private-mic viewer window: its rows as the viewer list has them, and
// "断开" cutting the ticked members off from the bottom up.
#include "Client/ClientUI/av/PersonMicForm.h"

#include "Client/ClientUI/core/ResModule.h"
#include "Client/ClientUI/av/PersonMicManage.h"
#include "platform/components/ListView.h"
#include "platform/win/Png.h"
#include "platform/win/controls/Controls.h"
#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinListView.h"

#include "support/FormTestKit.h"
#include "support/ProgramFolder.h"

#include <cstdlib>

using namespace win;

namespace {

struct PersonMicTest : FormTest {
    TPersonMicManage viewers;
    TfrmPersonMic* Open()
    {
        viewers.Add({10001, "alice", 1, 2});
        viewers.Add({10002, "bob", 0, 0});
        viewers.Add({10003, "carol", 0, 0});
        auto* f = new TfrmPersonMic(Application);
        f->SetPersonMicManage(&viewers);
        f->Show();
        Pump();
        return f;
    }
    // A press on a row's check box, as the user ticks it.
    void Tick(TfrmPersonMic* f, int row)
    {
        const RECT r = f->lvPersonMic->Item(row)->DisplayRect(LVIR_BOUNDS);
        Click(f->lvPersonMic, POINT{r.left + 8, (r.top + r.bottom) / 2});
    }
};

} // namespace

TEST_F(PersonMicTest, RowsShowTheViewersAndCutGoesFromTheBottomUp)
{
    TfrmPersonMic* f = Open();
    EXPECT_EQ(f->GetText(), "我的私麦");
    TbsSkinListView* lv = f->lvPersonMic;
    ASSERT_EQ(lv->ItemCount(), 3);
    EXPECT_EQ(lv->Item(1)->GetCaption(), "10002");
    EXPECT_EQ(lv->Item(1)->SubItems()->Strings(0), "bob");
    EXPECT_EQ(lv->ColumnCount(), 4);
    EXPECT_EQ(lv->Column(3)->GetCaption(), "连接时间");
    EXPECT_TRUE(lv->GetCheckboxes());

    Tick(f, 0);
    Tick(f, 2);
    EXPECT_TRUE(lv->Item(0)->GetChecked());
    EXPECT_FALSE(lv->Item(1)->GetChecked());
    std::vector<int32_t> cut;
    f->OnCutPersonMic = [&](int32_t id) { cut.push_back(id); };
    Click(f->btnCutPersonMic, {10, 10});
    EXPECT_EQ(cut, (std::vector<int32_t>{10003, 10001})) << "the lower row first";
    ASSERT_EQ(lv->ItemCount(), 1);
    EXPECT_EQ(lv->Item(0)->GetCaption(), "10002");

    // The records stay until the engine reports the viewers gone; then the
    // room hands the list over again and the window shows what is left.
    viewers.Remove(10001);
    viewers.Remove(10003);
    f->SetPersonMicManage(&viewers);
    ASSERT_EQ(lv->ItemCount(), 1);
    EXPECT_FALSE(lv->Item(0)->GetChecked());

    // A row whose caption is no member id goes without asking anybody, and
    // nothing breaks without a handler.
    lv->Item(0)->SetCaption("x");
    lv->Item(0)->SetChecked(true);
    f->btnCutPersonMicClick();
    EXPECT_EQ(cut.size(), 2u);
    EXPECT_EQ(lv->ItemCount(), 0);
    f->OnCutPersonMic = nullptr;
    f->SetPersonMicManage(&viewers);
    lv->Item(0)->SetChecked(true);
    EXPECT_NO_THROW(f->btnCutPersonMicClick());
    delete f;
}

// With the shipped skins: the rows' text and their boxes as the user sees
// them. QUENLO_KEEP_PERSONMIC_SHOT=<file.png> keeps the picture.
TEST_F(PersonMicTest, TheWindowWearsTheSkin)
{
    ProgramFolder dir;
    if (!dir.CopyShipped("SkinRes/Default/skin1.skn") || !dir.CopyShipped("SkinRes/Default/skin2.skn"))
        GTEST_SKIP() << "the shipped skins are not built";
    auto* module = new TgResModule(nullptr);
    TfrmPersonMic* f = Open();
    Tick(f, 1);
    Pump();
    const Image img = headless::WindowImage(f->Handle());
    if (const char* keep = std::getenv("QUENLO_KEEP_PERSONMIC_SHOT"); keep && *keep)
        SavePng(img, keep);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    // Dark text pixels in the nickname cell of each row.
    auto inkIn = [&](int row) {
        const RECT r = f->lvPersonMic->Item(row)->DisplayRect(LVIR_BOUNDS);
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = 70; x < 160; ++x) {
                const POINT p = f->lvPersonMic->ClientToScreen(POINT{x, y});
                const uint32_t v = img.At(p.x - wr.left, p.y - wr.top);
                ink += ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 300;
            }
        return ink;
    };
    for (int row = 0; row < 3; ++row)
        EXPECT_GT(inkIn(row), 10) << "row " << row << " shows its nickname";
    EXPECT_TRUE(f->lvPersonMic->Item(1)->GetChecked());
    delete f;
    delete module;
    FinalizeResModule();
}
