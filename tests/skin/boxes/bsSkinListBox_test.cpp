// The skinned list box: its skinned scroll bars coming and going with the
// rows, the height in rows, the sideways range, tab stops, the caption
// buttons with their repetition, and the items painted plain and from a
// skin.

#include "support/BoxesKit.h"

#include "platform/components/Canvas.h"
#include "platform/components/Edit.h"
#include "skin/data/bsUtils.h"

using namespace boxes;
using namespace skinctl;
using win::POINT;
using win::RECT;

namespace {

// A COLORREF or system colour as the 0xRRGGBB of a screenshot pixel.
uint32_t Rgb(TColor c)
{
    // ColorToRGB resolves system colours first and gives blue in the high byte. Red and blue then
    // change places: navy, 0x800000, comes out as 0x000080, the order of a screenshot pixel.
    const uint32_t v = ::ColorToRGB(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

TbsDataSkinListBox& AddListElement(CodedSkin& skin);

class ListTest : public BoxesTest {
protected:
    TbsSkinListBox* List(int items, int x = 10, int y = 10)
    {
        auto* l = Add<TbsSkinListBox>(x, y, 120, 120);
        for (int i = 0; i < items; ++i) l->Items()->Add("row " + std::to_string(i));
        return l;
    }
};

TEST(TabPositions, DigitsOnlyAndAtMostTen)
{
    TStringList t;
    for (const char* s : {"40", "x1", "", "120", "007"}) t.Add(s);
    // A line that is not made of digits gives 0 instead of being skipped, so the later positions
    // keep their index: 120 stays fourth.
    EXPECT_EQ(TabPositions(t), (std::vector<int>{40, 0, 0, 120, 7}));
    for (int i = 0; i < 6; ++i) t.Add("9");
    EXPECT_EQ(TabPositions(t).size(), 10u) << "an eleventh line is ignored";
}

TEST_F(ListTest, TheVerticalBarComesWithMoreRowsThanFitAndIsFreedAfter)
{
    TbsSkinListBox* l = List(0);
    Show();
    EXPECT_EQ(l->VScrollBar, nullptr) << "an empty list";
    for (int i = 0; i < 5; ++i) l->Items()->Add("row");
    EXPECT_EQ(l->VScrollBar, nullptr) << "five rows of 20 fit into 116 pixels";
    l->Items()->Add("sixth");
    ASSERT_NE(l->VScrollBar, nullptr);
    // The list keeps 120 - 4 = 116 pixels inside its borders, and 116 / 20 gives 5 whole rows as
    // the page. The maximum is the last row's index, so six rows make it 5, not 6.
    EXPECT_EQ(l->VScrollBar->GetPageSize(), 5);
    EXPECT_EQ(l->VScrollBar->LargeChange, 5);
    EXPECT_EQ(l->VScrollBar->GetMax(), 5);
    EXPECT_EQ(l->ListBox->BoundsRect(), (RECT{2, 2, 100, 118})) << "the list ends at the bar";
    EXPECT_EQ(l->VScrollBar->BoundsRect(), (RECT{100, 1, 119, 119}));
    // The bar scrolls the list.
    l->VScrollBar->SetPosition(1);
    EXPECT_EQ(l->GetTopIndex(), 1);
    // Five rows fit again even though the list was scrolled to row 1, so the bar goes and the list
    // takes back its full width; a pointer to the bar saved earlier would dangle.
    l->Items()->Delete(5);
    EXPECT_EQ(l->VScrollBar, nullptr) << "freed, not hidden";
    EXPECT_EQ(l->ListBox->BoundsRect(), (RECT{2, 2, 118, 118}));

    // A height of exactly as many rows as items shows no bar.
    l->SetRowCount(5);
    // Rows plus 4 pixels of borders: 5 * 20 + 4 = 104. With a caption the same five rows need 20
    // more, 124.
    EXPECT_EQ(l->GetHeight(), 5 * 20 + 4);
    EXPECT_EQ(l->VScrollBar, nullptr);
    l->SetCaptionMode(true);
    EXPECT_EQ(l->CalcHeightForRows(5), 5 * 20 + 4 + 20) << "plus the caption";
}

// The list sets its bar's range at every erase: the same range leaves the
// bar's kept picture alone, so a full repaint builds nothing; a new one
// shows at once.
TEST_F(ListTest, TheSameRangeDoesNotPaintTheBarAgain)
{
    TbsSkinListBox* l = List(12);
    Show();
    ASSERT_NE(l->VScrollBar, nullptr);
    // The counter is the evidence here: three forced repaints, each with an erase that sets the
    // range again, must leave it unchanged.
    const uint32_t builds = l->VScrollBar->PaintCacheBuilds();
    for (int i = 0; i < 3; ++i)
        win::RedrawWindow(form->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
    EXPECT_EQ(l->VScrollBar->PaintCacheBuilds(), builds);
    l->Items()->Add("thirteenth");
    Pump();
    win::PaintAllNow();
    EXPECT_EQ(l->VScrollBar->GetMax(), 12);
    EXPECT_GT(l->VScrollBar->PaintCacheBuilds(), builds) << "the longer range painted";
}

TEST_F(ListTest, ALongItemBringsTheSidewaysBarThatArrowKeysMove)
{
    TbsSkinListBox* l = List(2);
    l->Items()->Add(std::string(60, 'W'));
    Show();
    l->SetHorizontalExtent(true);
    ASSERT_NE(l->HScrollBar, nullptr);
    EXPECT_EQ(l->VScrollBar, nullptr);
    EXPECT_LE(l->ListBox->BoundsRect().bottom, l->HScrollBar->GetTop()) << "the list ends above the bar";
    const int step = l->HScrollBar->SmallChange;
    EXPECT_GT(step, 0);
    std::vector<win::WORD> seen;
    // The handler takes the key by reference and notes what is left of it. Two zeros mean the list
    // box has used the arrows for scrolling and cleared them before the handler runs.
    l->ListBox->OnKeyDown = [&](TObject*, win::WORD& k, TShiftState) { seen.push_back(k); };
    l->ListBox->SetFocus();
    Key(win::VK_RIGHT);
    Key(win::VK_RIGHT);
    EXPECT_EQ(l->HScrollBar->GetPosition(), 2 * step);
    EXPECT_EQ(l->ListBox->HorzOffset, 2 * step);
    EXPECT_EQ(seen, (std::vector<win::WORD>{0, 0})) << "the list does not get them as keys";
    Key(win::VK_LEFT);
    EXPECT_EQ(l->HScrollBar->GetPosition(), step);
    // Narrowing keeps the right end of the text where it was.
    const int offset = l->ListBox->HorzOffset;
    const int w = l->ListBox->GetWidth();
    l->SetWidth(l->GetWidth() - 10);
    // The right edge of the visible text is offset plus width. Keeping that sum constant means the
    // offset grows by what the width loses: a list 10 pixels narrower is scrolled 10 further.
    EXPECT_EQ(l->ListBox->HorzOffset, offset + w - l->ListBox->GetWidth());
    // A new skin removes the bar while it is applied and brings it back after.
    CodedSkin skin;
    AddListElement(skin);
    l->SetSkinData(&skin);
    // The bar is a new object after the skin change, so it is read through l again; a pointer
    // saved earlier would be stale.
    ASSERT_NE(l->HScrollBar, nullptr);
    EXPECT_EQ(l->HScrollBar->SkinDataName(), "hscrollbar");
    l->SetHorizontalExtent(false);
    EXPECT_EQ(l->HScrollBar, nullptr);
    EXPECT_EQ(l->ListBox->HorzOffset, 0);
}

TEST_F(ListTest, TheWheelScrollsTheRowsAndTheBarFollows)
{
    TbsSkinListBox* l = List(30);
    Show();
    ASSERT_NE(l->VScrollBar, nullptr);
    const POINT s = At(l->ListBox, POINT{20, 20});
    win::headless::MoveMouse(s.x, s.y);
    l->ListBox->SetFocus();
    // A negative delta scrolls down, and 120 is one notch. How many rows a notch moves is left
    // open; the bar just has to agree with the list.
    win::headless::Wheel(s.x, s.y, -120);
    Pump();
    const int top = l->GetTopIndex();
    EXPECT_GT(top, 0);
    EXPECT_EQ(l->VScrollBar->GetPosition(), top);
    win::headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(l->GetTopIndex(), 0);
    EXPECT_EQ(l->VScrollBar->GetPosition(), 0);
}

TEST_F(ListTest, CaptionButtonsAreSizedByTheCaptionAndRepeatWhileHeld)
{
    struct Case {
        int captionHeight, button;
    } cases[] = {{25, 17}, {19, 16}};
    for (const auto& c : cases) {
        TbsSkinListBox* l = List(5);
        l->SetCaptionMode(true);
        l->SetDefaultCaptionHeight(c.captionHeight);
        Show();
        Shot(form);
        // For a 17-pixel button the left edge is 120 - 17 - 2 = 101; the buttons sit side by side,
        // up at the right and down to its left.
        EXPECT_EQ(l->Buttons[0].R, (RECT{120 - c.button - 2, 2, 118, c.button + 1})) << c.captionHeight;
        EXPECT_EQ(l->Buttons[1].R.right, l->Buttons[0].R.left);
        delete l;
    }
    TbsSkinListBox* l = List(5);
    l->SetCaptionMode(true);
    Show();
    Shot(form);
    const RECT up = l->Buttons[0].R, down = l->Buttons[1].R;
    const POINT upAt{up.left + 3, up.top + 3}, downAt{down.left + 3, down.top + 3};
    l->SetItemIndex(0);
    Down(l, upAt);
    Run(1000);
    Up(l, upAt);
    EXPECT_EQ(l->GetItemIndex(), 0) << "up on the first item does nothing";
    l->SetItemIndex(2);
    Down(l, downAt);
    // Timing decides the result: 300 ms is short of the first repeat, and 2300 ms in all is enough
    // to go from row 2 to row 4, where the index stops. The release then adds no further step.
    Run(300);
    EXPECT_EQ(l->GetItemIndex(), 2) << "nothing before the first repeat at 500 ms";
    Run(2000);
    EXPECT_EQ(l->GetItemIndex(), 4) << "held: down to the last item and no further";
    Up(l, downAt);
    EXPECT_EQ(l->GetItemIndex(), 4);
    // With a handler the release runs it and nothing moves.
    int clicks = 0;
    l->OnDownButtonClick = [&](TObject* s) {
        EXPECT_EQ(s, l);
        ++clicks;
    };
    l->SetItemIndex(1);
    Down(l, downAt);
    // This is longer than the 500 ms delay, yet the handler runs once and the selection stays, so
    // a handler replaces both the step and the repetition.
    Run(1000);
    Up(l, downAt);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(l->GetItemIndex(), 1);
    // A click on up moves one row.
    Down(l, upAt);
    Up(l, upAt);
    EXPECT_EQ(l->GetItemIndex(), 0);
}

TEST_F(ListTest, PlainRowsBackgroundAndCaptionPixels)
{
    TbsSkinListBox* l = List(3);
    l->SetItemIndex(1);
    l->SetCaptionMode(true);
    Show();
    const win::Image img = Shot(form);
    const int x0 = 10, y0 = 10;
    // Rows are 20 pixels high from here, so top + 2 and top + 22 fall in rows 0 and 1 and top + 80
    // lies below the third row's end at top + 60. The column at x0 + 100 is clear of the short
    // texts.
    const int top = y0 + 21; // the list starts one pixel under the caption
    EXPECT_EQ(Px(img, x0, y0 + 50), Rgb(clBtnShadow)) << "frame";
    EXPECT_EQ(Px(img, x0 + 100, top + 2), Rgb(clWindow)) << "row 0";
    EXPECT_EQ(Px(img, x0 + 100, top + 22), Rgb(clHighlight)) << "row 1, selected";
    EXPECT_EQ(Px(img, x0 + 100, top + 80), Rgb(clWindow)) << "background under the rows";
    EXPECT_EQ(Px(img, x0 + 50, y0 + 19), Rgb(clBtnShadow)) << "caption line";
    EXPECT_EQ(Px(img, x0 + 50, y0 + 10), Rgb(clBtnFace)) << "caption bar";
    // An empty list paints only the background.
    l->Items()->Clear();
    const win::Image empty = Shot(form);
    for (int y : {top + 2, top + 22, top + 80}) EXPECT_EQ(Px(empty, x0 + 100, y), Rgb(clWindow)) << y;
}

// A "listbox" element on the coded picture: face 0 the frame, 1 the row,
// 2 the selected row, 3 the focused row.
TbsDataSkinListBox& AddListElement(CodedSkin& skin)
{
    // The faces stand side by side in the picture, so face n starts at n * kFaceW; the frame's
    // corners and client area are inset by kBorder.
    auto d = std::make_unique<TbsDataSkinListBox>("listbox");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    d->LeftTopPoint = {kBorder, kBorder};
    d->RightTopPoint = {kFaceW - kBorder, kBorder};
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ClientRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    d->ItemRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
    d->ActiveItemRect = {2 * kFaceW, 0, 3 * kFaceW, kFaceH};
    d->FocusItemRect = {3 * kFaceW, 0, 4 * kFaceW, kFaceH};
    d->ItemLeftOffset = kBorder;
    d->ItemRightOffset = kBorder;
    d->ItemTextRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    return skin.Add(std::move(d));
}

TEST_F(ListTest, SkinnedRowsAtTheSkinsHeightAndStretched)
{
    for (bool skinHeight : {true, false}) {
        CodedSkin skin;
        AddListElement(skin);
        // Something else must hold the focus for the first screenshot, because a selected row in a
        // focused list is drawn with face 3 instead of face 2.
        auto* elsewhere = Add<TEdit>(200, 10, 80, 20);
        TbsSkinListBox* l = List(3);
        l->UseSkinItemHeight = skinHeight;
        l->SetSkinData(&skin);
        l->SetItemIndex(1);
        Show();
        elsewhere->SetFocus();
        const int rowH = skinHeight ? kFaceH : 20;
        EXPECT_EQ(l->ListBox->GetItemHeight(), rowH);
        const win::Image img = Shot(form);
        const int x = 10 + kBorder, y = 10 + kBorder;
        EXPECT_EQ(Px(img, 10, 10), Frame(0)) << "the element's frame";
        EXPECT_EQ(Px(img, x + 1, y + 1), Frame(1)) << "row 0's own frame";
        EXPECT_EQ(Px(img, x + 50, y + rowH / 2), Client(1)) << "row 0";
        EXPECT_EQ(Px(img, x + 50, y + rowH + rowH / 2), Client(2)) << "row 1 selected";
        EXPECT_EQ(Px(img, x + 50, y + 3 * rowH + 5), Client(0)) << "the picture's client tiled under the rows";
        l->ListBox->SetFocus();
        const win::Image focused = Shot(form);
        EXPECT_EQ(Px(focused, x + 50, y + rowH + rowH / 2), Client(3)) << "row 1 selected and focused";
        // The list was given the address of skin, which is destroyed at the end of this round, so
        // the list has to go first.
        delete l;
        delete elsewhere;
    }
}

TEST_F(ListTest, DrawItemGetsTheStateAndTheDropDownIsNeverFocused)
{
    TbsSkinListBox* l = List(3);
    std::vector<std::pair<int, TOwnerDrawState>> drawn;
    l->OnDrawItem = [&](TCanvas*, int index, int w, int h, const RECT& r, TOwnerDrawState st) {
        drawn.push_back({index, st});
        EXPECT_EQ(w, l->ListBox->GetWidth());
        EXPECT_EQ(h, 20);
        // The rectangle is relative to the row, not to the list: it starts at 0 for each index and
        // leaves 2 pixels free on both sides.
        EXPECT_EQ(r, (RECT{2, 0, w - 2, 20}));
    };
    l->SetItemIndex(2);
    Show();
    l->ListBox->SetFocus();
    // Paints caused by showing and focusing are dropped, so that the three entries expected come
    // from the one repaint that follows.
    drawn.clear();
    l->ListBox->Invalidate();
    Shot(form);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].second, 0u);
    EXPECT_EQ(drawn[2].second, unsigned(odSelected | odFocused));

    // The combo box's drop-down keeps the focus on the combo box.
    TbsSkinComboBox* c = Combo({"a", "b", "c"}, 200, 10);
    std::vector<TOwnerDrawState> states;
    c->SetOnListBoxDrawItem([&](TCanvas*, int, int, int, const RECT&, TOwnerDrawState st) { states.push_back(st); });
    c->SetFocus();
    c->SetItemIndex(1);
    c->DropDown();
    Pump();
    win::PaintAllNow();
    ASSERT_FALSE(states.empty());
    for (TOwnerDrawState st : states) EXPECT_EQ(st & odFocused, 0u);
    // Equality, not a bit test: the selected row must carry odSelected and nothing else.
    EXPECT_NE(std::find(states.begin(), states.end(), TOwnerDrawState(odSelected)), states.end());
    EXPECT_TRUE(c->Focused());
}

} // namespace
