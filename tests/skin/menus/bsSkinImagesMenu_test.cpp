// The images menu: its grid, its keys and mouse, the events of a choice and
// the drop-down closing on a press outside.

#include "skin/menus/bsSkinImagesMenu.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"

#include "support/FormTestKit.h"

#include <string>
#include <vector>

using namespace win;

namespace {

// Fixture with a form, a four-picture image list and a menu that starts without items, so a test
// decides how many cells the grid has. The form owns the list and the menu. Handlers write to log,
// which lets a test check which cell's command ran.
class ImagesMenuTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBounds(100, 100, 300, 200);
        images = new TImageList(form);
        TBitmap strip;
        // One strip of 64 by 16 pixels supplies four 16-pixel pictures, which is why AddCells
        // wraps ImageIndex at 4.
        strip.SetSize(16 * 4, 16);
        strip.Canvas()->Brush()->SetColor(clRed);
        strip.Canvas()->FillRect(RECT{0, 0, 64, 16});
        images->AddMasked(&strip, clNone);
        menu = new TbsSkinImagesMenu(form);
        menu->Images = images;
        form->Show();
        Pump();
    }
    void AddCells(int n)
    {
        for (int i = 0; i < n; ++i) {
            TbsImagesMenuItem it;
            it.ImageIndex = i % 4;
            // Captures i by value, so each handler keeps its own number after the loop has moved
            // on.
            it.OnClick = [this, i](TObject*) { log.push_back("click " + std::to_string(i)); };
            menu->ImagesItems.push_back(it);
        }
    }
    TbsSkinImagesMenuPopupWindow* Open()
    {
        menu->PopupAtRect(RECT{200, 150, 260, 170});
        Pump();
        return menu->DropDown;
    }
    // CellRect is relative to the drop-down, so its left and top are added to get screen
    // coordinates. The drop-down must be open: cell 0 at {5, 5, 31, 31} gives the window's corner
    // plus 18, 18.
    POINT CellCentre(int i)
    {
        const RECT c = menu->ImagesItems[static_cast<size_t>(i)].CellRect;
        return POINT{menu->DropDown->GetLeft() + (c.left + c.right) / 2, menu->DropDown->GetTop() + (c.top + c.bottom) / 2};
    }

    TForm* form = nullptr;
    TImageList* images = nullptr;
    TbsSkinImagesMenu* menu = nullptr;
    std::vector<std::string> log;
};

TEST_F(ImagesMenuTest, GridOfCellsRowsOnePixelApart)
{
    // The last value leaves four columns, so the twelve cells below fill three rows.
    for (int v : {0, 51, 50, 4}) menu->SetColumnsCount(v);
    EXPECT_EQ(menu->GetColumnsCount(), 4) << "0 and 51 are ignored, 50 and 4 taken";
    AddCells(12);
    auto* d = Open();
    ASSERT_NE(d, nullptr);
    // Four cells of 26 between margins of 5 make 114. The height is three rows of 26, two gaps of
    // 1 and the same margins: 78 + 2 + 10 = 90.
    EXPECT_EQ(d->GetWidth(), 114);
    EXPECT_EQ(d->GetHeight(), 90);
    EXPECT_EQ(menu->ImagesItems[0].CellRect, (RECT{5, 5, 31, 31}));
    // Cell 5 is column 1 of row 1: left is 5 + 26 = 31, top is 5 + 27 = 32, the extra pixel being
    // the gap between rows.
    EXPECT_EQ(menu->ImagesItems[5].CellRect, (RECT{31, 32, 57, 58}));
    EXPECT_EQ(menu->ImagesItems[11].CellRect, (RECT{83, 59, 109, 85}));
    EXPECT_EQ(d->GetTop(), 170) << "below the rectangle";
    d->Close(false);

    // A header or a button row starts a new row.
    TbsImagesMenuItem header;
    header.Header = true;
    header.Caption = "Head";
    // The header goes in after two cells, so the first row stays half empty. The header spans all
    // four columns (5 to 109), and the next cell begins the row below it at 32 + 27 = 59.
    menu->ImagesItems.insert(menu->ImagesItems.begin() + 2, header);
    d = Open();
    EXPECT_EQ(menu->ImagesItems[2].CellRect, (RECT{5, 32, 109, 58}));
    EXPECT_EQ(menu->ImagesItems[3].CellRect.top, 59);
    EXPECT_EQ(menu->ImagesItems[3].CellRect.left, 5);
}

TEST_F(ImagesMenuTest, KeysMoveByColumnAndEnterChooses)
{
    menu->SetColumnsCount(4);
    AddCells(8);
    int changes = 0, itemClicks = 0;
    menu->OnChange = [&](TObject*) { ++changes; };
    menu->OnItemClick = [&](TObject*) { ++itemClicks; };
    auto* d = Open();
    // Nothing is hot when the menu opens, so the first Right lands on cell 0 instead of moving
    // past it.
    Key(VK_RIGHT);
    EXPECT_EQ(d->HotIndex, 0);
    Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_EQ(d->HotIndex, 5) << "second column of the second row";
    Key(VK_UP);
    EXPECT_EQ(d->HotIndex, 1);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(d->HotIndex, 7) << "Left from the first wraps to the last";
    Key(VK_RETURN);
    EXPECT_EQ(menu->DropDown, nullptr);
    EXPECT_EQ(menu->ItemIndex, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"click 7"}));
    EXPECT_EQ(itemClicks, 1);
    EXPECT_EQ(changes, 1);
    // Enter with nothing hot confirms the current choice: no change.
    Open();
    Key(VK_RETURN);
    EXPECT_EQ(log.back(), "click 7");
    // itemClicks rises from 1 to 2 because confirming still counts as a click, while changes stays
    // at 1 because ItemIndex was already 7.
    EXPECT_EQ(itemClicks, 2);
    EXPECT_EQ(changes, 1);
    Open();
    Key(VK_ESCAPE);
    EXPECT_EQ(menu->DropDown, nullptr);
    EXPECT_EQ(itemClicks, 2);
}

TEST_F(ImagesMenuTest, MouseChoosesWhereReleasedAndAPressOutsideCloses)
{
    menu->SetColumnsCount(4);
    AddCells(8);
    Open();
    // Both points are taken while the drop-down is open, since CellCentre reads its position.
    POINT a = CellCentre(1), b = CellCentre(6);
    headless::MoveMouse(a.x, a.y);
    headless::MouseDown(a.x, a.y);
    Pump();
    headless::MoveMouse(b.x, b.y);
    headless::MouseUp(b.x, b.y);
    Pump();
    // The press was on cell 1 and the release on cell 6: the release decides.
    EXPECT_EQ(menu->ItemIndex, 6);
    EXPECT_EQ(menu->DropDown, nullptr);

    Open();
    const RECT frame{menu->DropDown->GetLeft(), menu->DropDown->GetTop(), 0, 0};
    // One pixel in from the corner is still within the margin of 5, so no cell is hit.
    headless::MouseDown(frame.left + 1, frame.top + 1);
    headless::MouseUp(frame.left + 1, frame.top + 1);
    Pump();
    EXPECT_NE(menu->DropDown, nullptr) << "a release outside every cell keeps it open";
    int closes = 0;
    menu->OnMenuClose = [&](TObject*) { ++closes; };
    // The point 20, 20 lies outside the form, which starts at 100, 100, and the menu must notice
    // the press there too.
    headless::Click(20, 20);
    Pump();
    EXPECT_EQ(menu->DropDown, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(menu->ItemIndex, 6);
    EXPECT_EQ(GetCapture(), HWND(0)) << "the capture is given back";
}

// A cell whose command asks a question (a modal loop, which runs the
// menu's timers) answered by Esc: the drop-down's own release handling
// outlives the command, and the menu opens again.
TEST_F(ImagesMenuTest, AQuestionAskedByACellAndAnsweredByEscapeLeavesTheProgramRunning)
{
    menu->SetColumnsCount(4);
    AddCells(4);
    TModalResult answer = mrNone;
    // Replaces the logging handler that AddCells gave this cell.
    menu->ImagesItems[2].OnClick = [&](TObject*) {
        answer = MessageDlg("More?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
    };
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "click");
        answer = mrNone;
        // The script has to be in place before the choice: MessageDlg does not return until its
        // question is answered.
        Script({[&] {
            Pump();
            Pump(); // the menu's timers run inside the question's loop
            Key(VK_ESCAPE);
        }});
        Open();
        if (byKey) {
            // From nothing hot, three Rights go to cells 0, 1 and 2, the one that asks.
            for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
            Key(VK_RETURN);
        } else {
            const POINT c = CellCentre(2);
            headless::MoveMouse(c.x, c.y);
            headless::MouseDown(c.x, c.y);
            Pump();
            headless::MouseUp(c.x, c.y);
            Pump();
        }
        SetIdleHook(nullptr);
        Pump();
        // The answer was reset to mrNone at the start of the pass, so mrNo can come only from this
        // pass's question.
        EXPECT_EQ(answer, mrNo);
        EXPECT_EQ(menu->DropDown, nullptr);
        EXPECT_NE(Open(), nullptr) << "the menu opens again";
        Key(VK_ESCAPE);
    }
}

TEST_F(ImagesMenuTest, NothingOpensWithoutImagesOrItems)
{
    int popups = 0;
    menu->OnMenuPopup = [&](TObject*) { ++popups; };
    EXPECT_EQ(Open(), nullptr);
    AddCells(2);
    menu->Images = nullptr;
    EXPECT_EQ(Open(), nullptr);
    // The popup event fires for both failed attempts, so it comes before the menu finds it has
    // nothing to show.
    EXPECT_EQ(popups, 2);
}

} // namespace
