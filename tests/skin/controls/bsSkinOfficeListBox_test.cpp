// The office list box: row layout and hit test, its own scroll bar,
// selection by keys, mouse and wheel, check boxes, deletion, skinned and
// plain drawing.

#include "skin/controls/bsSkinOfficeListBox.h"
#include "skin/controls/bsSkinScrollBar.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Png.h"
#include "platform/win/Shell.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace skinctl;
using win::RECT;

namespace {

// A "listbox" element on face 0 of the coded picture whose frame is top
// pixels thick at the top and bottom pixels at the bottom (2 at the sides).
std::unique_ptr<TbsDataSkinListBox> CodedListBox(int top, int bottom)
{
    auto d = std::make_unique<TbsDataSkinListBox>("listbox");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    // The inner corner points and the client rectangle use the same insets, so the view begins
    // exactly where the frame ends. CodedListBox(2, 8) on a list 308 high gives a view from 2 to
    // 300.
    d->LeftTopPoint = {2, top};
    d->RightTopPoint = {kFaceW - 2, top};
    d->LeftBottomPoint = {2, kFaceH - bottom};
    d->RightBottomPoint = {kFaceW - 2, kFaceH - bottom};
    d->ClientRect = {2, top, kFaceW - 2, kFaceH - bottom};
    return d;
}

class OfficeTest : public SkinControlTest {
protected:
    TForm* form = nullptr;
    TbsSkinOfficeListBox* list = nullptr;

    // 'H' a header, 'x' a disabled item, anything else an item.
    TbsSkinOfficeListBox* NewList(const std::string& rows, int height, int itemH = 30, int headerH = 20)
    {
        // Taller than the highest list used here (604), so a shot of the form never cuts the list
        // off.
        form = NewForm(300, 700);
        list = new TbsSkinOfficeListBox(form);
        list->SetParent(form);
        // The heights are set before any row is added, so the rows are laid out with their final
        // heights from the start.
        list->ItemHeight = itemH;
        list->HeaderHeight = headerH;
        list->SetBounds(0, 0, 200, height);
        for (char c : rows) {
            auto* it = list->Items()->Add();
            it->SetCaption(std::string(1, c));
            if (c == 'H') it->SetHeader(true);
            if (c == 'x') it->SetEnabled(false);
        }
        form->Show();
        Pump();
        return list;
    }
    void Focus()
    {
        list->SetFocus();
        Pump();
    }
    win::POINT RowPoint(int i, int dx = 60)
    {
        // Row rectangles are only as fresh as the last layout, so they are worked out again before
        // one is read. The default dx of 60 lands right of the check area; tests pass 5 to land in
        // it.
        list->CalcItemRects();
        const RECT& r = list->Items()->GetItem(i)->ItemRect;
        return {r.left + dx, (r.top + r.bottom) / 2};
    }
};

// 3 headers and 10 items, headers 20 high, items 50: 560 pixels of rows.
const std::string kTall = "HaaaaHaaaaHaa";

TEST_F(OfficeTest, RowsStackFromTheViewAndHitTestSkipsDisabledItems)
{
    NewList("HaxH", 200);
    list->CalcItemRects();
    EXPECT_EQ(list->ViewRect(), (RECT{2, 2, 198, 198}));
    // With headers 20 and items 30 high, the rows run 2 to 22, 22 to 52, 52 to 82 and 82 to 102.
    // The disabled row 2 keeps its place in the stack although it can't be hit.
    EXPECT_EQ(list->Items()->GetItem(0)->ItemRect, (RECT{2, 2, 198, 22}));
    EXPECT_EQ(list->Items()->GetItem(1)->ItemRect, (RECT{2, 22, 198, 52}));
    EXPECT_EQ(list->Items()->GetItem(3)->ItemRect, (RECT{2, 82, 198, 102}));
    struct {
        int x, y, expect;
    } cases[] = {
        {10, 2, 0},   {10, 21, 0},  {10, 22, 1},  {197, 51, 1}, {198, 30, -1},
        {10, 60, -1}, {10, 90, 3},  {10, 102, -1}, {1, 30, -1},
    };
    // Rectangles include their left and top edges but not the right and bottom ones: y = 21 is
    // still the header and y = 22 the first item, while x = 198 and y = 102 are already outside. x
    // = 1 lies on the frame.
    for (const auto& c : cases) EXPECT_EQ(list->ItemAtPos(c.x, c.y), c.expect) << c.x << "," << c.y;
    // An item added since the last paint is hit at once.
    list->Items()->Add()->SetCaption("new");
    // The new row takes 102 to 132. No layout is asked for in between, so the hit test has to
    // bring the rectangles up to date itself.
    EXPECT_EQ(list->ItemAtPos(10, 110), 4);
}

TEST_F(OfficeTest, ScrollBarComesAndGoesWithTheRowsHeight)
{
    NewList(kTall, 304, 50, 20);
    ASSERT_NE(list->ScrollBar(), nullptr);
    // The bar's range is the full height of the rows (560) and its page is the view, 304 less 2
    // pixels of frame at each end. The largest offset is thus 560 - 300 = 260.
    EXPECT_EQ(list->ScrollBar()->GetMax(), 560);
    EXPECT_EQ(list->ScrollBar()->GetPageSize(), 300);
    EXPECT_EQ(list->ScrollBar()->LargeChange, 300);
    EXPECT_EQ(list->ScrollBar()->BoundsRect(), (RECT{179, 2, 198, 302}));
    // The bar stands inside the frame and takes its 19 pixels from the rows, whose view now ends
    // where the bar begins.
    EXPECT_EQ(list->ViewRect().right, 179);

    // The view becomes 600 high, more than the 560 of the rows, so the bar goes away altogether.
    // Ask ScrollBar() again after a change of height or rows; a pointer kept from before may be
    // dead.
    list->SetHeight(604);
    Pump();
    EXPECT_EQ(list->ScrollBar(), nullptr);
    EXPECT_EQ(list->ViewRect().right, 198);
    list->SetHeight(304);
    Pump();
    ASSERT_NE(list->ScrollBar(), nullptr);

    // Deleting rows until they fit frees the bar and brings the top back.
    list->SetTopOffset(200);
    EXPECT_EQ(list->TopOffset(), 200);
    while (list->Items()->Count() > 5) list->Items()->Delete(list->Items()->Count() - 1);
    // The rows fit as soon as seven are left: 20 + 4 * 50 + 20 + 50 = 290, within the view's 300.
    // The offset of 200 must then fall back to 0, or the remaining rows would stay scrolled out of
    // sight with no bar to bring them back.
    EXPECT_EQ(list->ScrollBar(), nullptr);
    EXPECT_EQ(list->TopOffset(), 0);
    EXPECT_EQ(list->Items()->GetItem(0)->ItemRect.top, 2);
}

TEST_F(OfficeTest, BarFreedWhileItsThumbIsHeld)
{
    NewList(kTall, 304, 50, 20);
    TbsSkinScrollBar* bar = list->ScrollBar();
    ASSERT_NE(bar, nullptr);
    // Works out the bar's parts, so that the thumb's rectangle can be read before the bar has been
    // painted.
    bar->CalcRects();
    const RECT thumb = bar->Parts[0].R;
    const win::POINT s = At(bar, {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
    win::headless::MoveMouse(s.x, s.y);
    win::headless::MouseDown(s.x, s.y);
    Pump();
    while (list->Items()->Count() > 3) list->Items()->Delete(0);
    EXPECT_EQ(list->ScrollBar(), nullptr);
    // The screen point was computed while the bar existed, so the drag goes on without touching
    // bar, which is no longer valid. Neither the move nor the release may reach the freed bar or
    // scroll the list.
    win::headless::MoveMouse(s.x, s.y + 40);
    Pump();
    win::headless::MouseUp(s.x, s.y + 40);
    Pump();
    EXPECT_EQ(list->TopOffset(), 0);
}

TEST_F(OfficeTest, ScrollIntoViewAndWheelKeepBarAndRowsTogether)
{
    NewList(kTall, 304, 50, 20);
    // Row 12 ends 560 pixels down the rows and the view is 300 high, so the least scroll that
    // shows it whole is 260.
    list->SelectIndex(12);
    list->CalcItemRects();
    const RECT last = list->Items()->GetItem(12)->ItemRect;
    EXPECT_EQ(last.bottom, list->ViewRect().bottom) << "the last row ends on the view's bottom";
    EXPECT_EQ(list->TopOffset(), 260);
    EXPECT_EQ(list->ScrollBar()->GetPosition(), 260);
    EXPECT_FALSE(list->Items()->GetItem(0)->InView);

    // Back to the first item under the first header: the header shows too.
    list->SelectIndex(1);
    // An offset of 20 would be enough to show item 1, which starts right below the header; going
    // to 0 brings the header in as well.
    EXPECT_EQ(list->TopOffset(), 0);

    // The wheel moves by one item height; towards the user scrolls down.
    Focus();
    const win::POINT s = At(list, {50, 50});
    // One notch of -120 scrolls by 50, the item height, and the bar's position has to move with
    // the rows.
    win::headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(list->TopOffset(), 50);
    EXPECT_EQ(list->ScrollBar()->GetPosition(), 50);
    win::headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(list->TopOffset(), 0);

    // Growing the list after scrolling to the end pulls the rows down.
    list->SetTopOffset(260);
    // The view grows to 400, so the largest offset drops to 560 - 400 = 160. Keeping 260 would
    // leave 100 empty pixels under the last row.
    list->SetHeight(404);
    Pump();
    EXPECT_EQ(list->TopOffset(), 160);
    list->CalcItemRects();
    EXPECT_EQ(list->Items()->GetItem(12)->ItemRect.bottom, list->ViewRect().bottom);
}

TEST_F(OfficeTest, SkinnedViewWithUnevenMarginsShowsTheLastRowWhole)
{
    CodedSkin skin;
    skin.Add(CodedListBox(2, 8));
    // The view is 308 - 2 - 8 = 298 high. Counting the top margin at both ends would put its
    // bottom at 306 and hide the last six pixels of row 12 behind the frame.
    NewList(kTall, 308, 50, 20);
    list->SetSkinData(&skin);
    list->CalcItemRects();
    EXPECT_EQ(list->ViewRect().top, 2);
    EXPECT_EQ(list->ViewRect().bottom, 300);
    list->SelectIndex(12);
    list->CalcItemRects();
    EXPECT_EQ(list->Items()->GetItem(12)->ItemRect.bottom, 300);
    EXPECT_EQ(list->ScrollBar()->GetPosition(), list->TopOffset());
    (void)Shot(form); // rows of an element without item pictures: text only
}

// Rows cut from a coded skin: plain rows from face 0, the current row from
// face 1 (face 3 while the list has the focus), headers from face 2.
TEST_F(OfficeTest, SkinnedRowsAreCutFromTheirFaces)
{
    CodedSkin skin;
    auto d = CodedListBox(kBorder, kBorder);
    d->ItemRect = {0, 0, kFaceW, kFaceH};
    d->ActiveItemRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
    d->FocusItemRect = {3 * kFaceW, 0, 4 * kFaceW, kFaceH};
    d->ItemTextRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    skin.Add(std::move(d));
    // Headers are drawn from an element of their own, "menuheader", and the disabled text colour
    // comes from "edit", so the look of the list rests on more than its "listbox" element.
    auto h = std::make_unique<TbsDataSkinLabelControl>("menuheader");
    h->PictureIndex = 0;
    h->SkinRect = {2 * kFaceW, 0, 3 * kFaceW, kFaceH};
    // Counted from the element's own SkinRect and not from the picture: it starts at kBorder
    // although the face itself starts at 2 * kFaceW.
    h->ClientRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    skin.Add(std::move(h));
    auto e = std::make_unique<TbsDataSkinEditControl>("edit");
    e->DisabledFontColor = 0x123456;
    skin.Add(std::move(e));

    NewList("Hab", 200);
    list->SetSkinData(&skin);
    EXPECT_EQ(list->DisabledFontColor(), TColor(0x123456));
    list->SelectIndex(1);
    list->CalcItemRects();
    EXPECT_EQ(list->ViewRect(), (RECT{2, kBorder, 198, 200 - kBorder}));
    // The samples are taken at x = 180 and half the row's height, well right of the one-letter
    // captions, so they read the face and not the text.
    auto mid = [&](int i) { return (list->Items()->GetItem(i)->ItemRect.top + list->Items()->GetItem(i)->ItemRect.bottom) / 2; };
    win::Image img = Shot(form);
    EXPECT_EQ(Px(img, 1, 100), Frame(0)) << "the list's own frame";
    EXPECT_EQ(Px(img, 180, mid(0)), Client(2)) << "header";
    EXPECT_EQ(Px(img, 180, mid(1)), Client(1)) << "current row";
    EXPECT_EQ(Px(img, 180, mid(2)), Client(0)) << "plain row";
    Focus();
    img = Shot(form);
    EXPECT_EQ(Px(img, 180, mid(1)), Client(3)) << "current row of the focused list";

    // A skin without an edit element: the disabled text takes the shadow colour.
    CodedSkin bare;
    bare.SkinColors.CBtnShadow = 0x0A0B0C;
    list->SetSkinData(&bare);
    EXPECT_EQ(list->DisabledFontColor(), TColor(0x0A0B0C));
}

TEST_F(OfficeTest, ArrowAndPageKeysSkipHeadersAndDisabledItems)
{
    // 0 H, 1 a, 2 x, 3 H, 4 c, 5 d
    NewList("HaxHcd", 200);
    int clicks = 0;
    list->OnItemClick = [&](TObject*) { ++clicks; };
    Focus();
    struct {
        win::UINT key;
        int expect;
    } steps[] = {
        {win::VK_DOWN, 1}, {win::VK_DOWN, 4}, {win::VK_UP, 1},   {win::VK_UP, 1},    {win::VK_RIGHT, 4},
        {win::VK_DOWN, 5}, {win::VK_DOWN, 5}, {win::VK_LEFT, 4}, {win::VK_PRIOR, 1}, {win::VK_NEXT, 4},
    };
    int n = 0;
    // The first Down goes from no selection to 1, past the header; the second goes to 4, past the
    // disabled 2 and the header 3. Right and Left act as Down and Up. Of the ten keys, the Up at 1
    // and the Down at 5 have nowhere to go, which leaves the eight clicks expected below.
    for (const auto& s : steps) {
        Key(s.key);
        EXPECT_EQ(list->GetItemIndex(), s.expect) << "step " << n;
        ++n;
    }
    EXPECT_EQ(clicks, 8) << "every move fires OnItemClick, standing still does not";
    EXPECT_TRUE(list->Items()->GetItem(4)->Active);
    EXPECT_FALSE(list->Items()->GetItem(1)->Active);
}

TEST_F(OfficeTest, PageKeysWalkAViewfulOfRows)
{
    // View 196 high, items 30: six rows a page.
    NewList("aaaaaaaaaaaaaaa", 200);
    Focus();
    // Six rows of 30 take 180 of the 196 pixels. From no selection (-1) a page leads to 5, then to
    // 11; the next would be 17 and stops at 14, and a page back from there gives 8.
    Key(win::VK_NEXT);
    EXPECT_EQ(list->GetItemIndex(), 5);
    Key(win::VK_NEXT);
    EXPECT_EQ(list->GetItemIndex(), 11);
    Key(win::VK_NEXT);
    EXPECT_EQ(list->GetItemIndex(), 14) << "not past the last item";
    Key(win::VK_PRIOR);
    EXPECT_EQ(list->GetItemIndex(), 8);
}

TEST_F(OfficeTest, MouseSelectsItemsNotHeadersAndTogglesInTheCheckArea)
{
    NewList("HabH", 200);
    list->SetShowCheckBoxes(true);
    std::vector<std::string> events;
    list->OnItemClick = [&](TObject*) { events.push_back("list"); };
    list->OnItemCheckClick = [&](TObject*) { events.push_back("check"); };
    // The item's own handler runs before the list's, and its sender is the list, so a handler
    // shared by several items can't tell them apart by the sender.
    list->Items()->GetItem(1)->OnClick = [&](TObject* s) {
        EXPECT_EQ(s, list);
        events.push_back("item");
    };

    EXPECT_FALSE(list->Focused());
    Click(list, RowPoint(0));
    EXPECT_TRUE(list->Focused()) << "the first click takes the focus";
    EXPECT_EQ(list->GetItemIndex(), -1);
    EXPECT_TRUE(events.empty()) << "a header neither selects nor fires";
    EXPECT_EQ(list->ItemAtPos(RowPoint(0).x, RowPoint(0).y), 0);

    Click(list, RowPoint(1));
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_FALSE(list->Items()->GetItem(1)->Checked()) << "outside the check area";
    EXPECT_EQ(events, (std::vector<std::string>{"item", "list"}));

    events.clear();
    // Row 2 has no handler of its own, so the log starts with the list's event. The selection is
    // reported before the check, so a check handler already finds the toggled item as the current
    // one.
    Click(list, RowPoint(2, 5));
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_TRUE(list->Items()->GetItem(2)->Checked()) << "selected and toggled by one click";
    EXPECT_EQ(events, (std::vector<std::string>{"list", "check"}));

    events.clear();
    // Space toggles the current item without selecting anything, hence no item click.
    Key(win::VK_SPACE);
    EXPECT_FALSE(list->Items()->GetItem(2)->Checked());
    EXPECT_EQ(events, (std::vector<std::string>{"check"}));

    Click(list, RowPoint(3, 5));
    EXPECT_FALSE(list->Items()->GetItem(3)->Checked()) << "a header's check area is no check box";
    EXPECT_EQ(list->GetItemIndex(), 2);
}

TEST_F(OfficeTest, HoverSelectsWithoutEventsWhenAsked)
{
    NewList("aaa", 200);
    int clicks = 0;
    list->OnItemClick = [&](TObject*) { ++clicks; };
    MoveTo(list, RowPoint(1));
    EXPECT_EQ(list->GetItemIndex(), -1);
    // Off until set here, which is why the move over row 1 left the index at -1.
    list->MouseMoveChangeIndex = true;
    MoveTo(list, RowPoint(2));
    EXPECT_EQ(list->GetItemIndex(), 2);
    MoveTo(list, RowPoint(0));
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(OfficeTest, DeletingRowsKeepsTheSelectionOnItsItem)
{
    NewList("abcde", 200);
    list->SetItemIndex(3);
    // The rows go from a b c d e to a c d e, and d, the selected one, moves from 3 to 2. Deleting
    // it leaves a c e with nothing selected; e doesn't inherit the selection although it now
    // stands at 2.
    list->Items()->Delete(1);
    EXPECT_EQ(list->GetItemIndex(), 2) << "an earlier row gone: the index follows its item";
    EXPECT_TRUE(list->Items()->GetItem(2)->Active);
    list->Items()->Delete(2);
    EXPECT_EQ(list->GetItemIndex(), -1) << "the current row gone: nothing selected";
    list->Items()->Delete(2);
    auto* added = list->Items()->Add();
    // The new row lands at index 2, where the deleted current row once stood, and must not take
    // over its active state.
    EXPECT_FALSE(added->Active);
    Focus();
    for (win::UINT k : {win::VK_UP, win::VK_PRIOR, win::VK_DOWN, win::VK_NEXT}) Key(k);
    EXPECT_EQ(list->GetItemIndex(), 2);
    list->Items()->Clear();
    EXPECT_EQ(list->GetItemIndex(), -1);
    // On an empty list the keys have to do nothing, while asking for an index that doesn't exist
    // throws and leaves the selection at -1.
    Key(win::VK_UP);
    Key(win::VK_DOWN);
    EXPECT_THROW(list->SetItemIndex(0), std::exception);
    EXPECT_EQ(list->GetItemIndex(), -1);
    EXPECT_THROW(list->Items()->Delete(0), std::exception);
}

TEST_F(OfficeTest, ItemsCopyLookButNotData)
{
    TbsSkinOfficeListBox other(nullptr);
    auto* src = other.Items()->Add();
    src->SetTitle("t");
    src->SetCaption("c");
    src->SetImageIndex(3);
    src->SetChecked(true);
    src->SetEnabled(false);
    // Any value but 0 would do: the copy is expected to hold 0, which shows that the data stayed
    // with the source item.
    src->SetData(42);
    NewList("", 200);
    list->SetItems(*other.Items());
    ASSERT_EQ(list->Items()->Count(), 1);
    auto* it = list->Items()->GetItem(0);
    EXPECT_EQ(it->Title(), "t");
    EXPECT_EQ(it->Caption(), "c");
    EXPECT_EQ(it->ImageIndex(), 3);
    EXPECT_TRUE(it->Checked());
    EXPECT_FALSE(it->Enabled());
    EXPECT_EQ(it->Data(), 0);
}

// Rows of the plain look: header, active item, titled item with a missing
// image, checked item with lines.
TEST_F(OfficeTest, PlainLookDrawsEveryKindOfRow)
{
    NewList("Habc", 200, 40, 20);
    auto* images = new TImageList(form);
    images->SetSize(16, 16);
    list->SetImages(images);
    list->SetShowCheckBoxes(true);
    list->SetShowLines(true);
    list->Items()->GetItem(0)->SetCaption("Header");
    list->Items()->GetItem(2)->SetTitle("Title");
    // The image list is empty, so index 7 names no picture; the row must still draw its title and
    // caption.
    list->Items()->GetItem(2)->SetImageIndex(7);
    list->Items()->GetItem(3)->SetChecked(true);
    list->SelectIndex(1);
    const win::Image img = Shot(form);
    // The rows lie at 2 to 22 (header), 22 to 62, 62 to 102 and 102 to 142, which is where the
    // sample points below come from. y = 101 is the last pixel line of the titled row, the place
    // of its separator.
    EXPECT_EQ(Px(img, 0, 0), Rgb(clBtnShadow)) << "frame";
    EXPECT_EQ(Px(img, 100, 5), Rgb(clBtnShadow)) << "header fill";
    EXPECT_EQ(Px(img, 190, 30), Rgb(clHighlight)) << "active item fill";
    EXPECT_EQ(Px(img, 190, 70), Rgb(clWindow)) << "plain item fill";
    EXPECT_EQ(Px(img, 100, 101), Rgb(clBtnFace)) << "separator line";
    EXPECT_TRUE(HasColour(img, RECT{2, 102, 16, 142}, Rgb(clWindowText))) << "check mark";
    EXPECT_TRUE(HasColour(img, RECT{2, 62, 100, 80}, Rgb(clWindowText))) << "title";
    // The list has to drop its pointer when the images are destroyed, because the shot that
    // follows draws rows that still carry an image index.
    delete images;
    EXPECT_EQ(list->Images, nullptr) << "a freed image list is let go";
    (void)Shot(form);
}

TEST_F(OfficeTest, OwnerDrawnRowsGetTheirRectangles)
{
    NewList("Habaaaaaaaaa", 100);
    std::vector<std::pair<int, RECT>> drawn;
    list->OnDrawItem = [&](TCanvas*, int i, const RECT& r) { drawn.emplace_back(i, r); };
    list->Invalidate();
    (void)Shot(form);
    // Only rows in view, headers not: the view ends at 98, row 3 starts at 82.
    ASSERT_EQ(drawn.size(), 3u);
    // Row 1 comes first as the header is not handed out, and row 3 is included although only its
    // upper 16 pixels, 82 to 98, are in view.
    EXPECT_EQ(drawn[0].first, 1);
    EXPECT_EQ(drawn[0].second, list->Items()->GetItem(1)->ItemRect);
    EXPECT_EQ(drawn[2].first, 3);

    // Skinned: the current row is composed apart, in a bitmap of its own.
    DefaultSkin def;
    list->SetSkinDataName("listbox_hall");
    list->SetSkinData(&def.data);
    list->SelectIndex(2);
    drawn.clear();
    (void)Shot(form);
    list->CalcItemRects();
    const RECT row = list->Items()->GetItem(2)->ItemRect;
    bool sawCurrent = false;
    for (const auto& [i, r] : drawn)
        if (i == 2) {
            sawCurrent = true;
            // For the current row the rectangle starts at (0, 0) of the separate bitmap. A handler
            // must therefore draw on the canvas and in the rectangle it is given, not at the
            // item's ItemRect.
            EXPECT_EQ(r, (RECT{0, 0, row.right - row.left, row.bottom - row.top}));
        }
    // Without this the loop would pass even if row 2 had never been handed to the handler.
    EXPECT_TRUE(sawCurrent);
}

TEST_F(OfficeTest, ProgramSkinDrawsTheHallList)
{
    DefaultSkin def;
    NewList("HaaaaaaaaaaaaaH", 260, 48, 22);
    list->SetSkinDataName("listbox_hall");
    list->SetSkinData(&def.data);
    auto* images = new TImageList(form);
    images->SetSize(42, 41);
    TBitmap pic;
    pic.SetSize(42, 41);
    pic.Canvas()->Brush()->SetColor(0x3070E0);
    pic.Canvas()->FillRect(RECT{0, 0, 42, 41});
    images->Add(&pic, nullptr);
    list->SetImages(images);
    list->Items()->GetItem(0)->SetCaption("Header row");
    for (int i = 1; i < 14; ++i) {
        auto* it = list->Items()->GetItem(i);
        it->SetTitle("Category " + std::to_string(i));
        it->SetCaption("(" + std::to_string(i * 7) + ")");
        // Odd rows use the only image, 0; even rows ask for 5, which doesn't exist, so both kinds
        // of row are drawn in one shot.
        it->SetImageIndex(i % 2 ? 0 : 5);
    }
    list->Items()->GetItem(5)->SetEnabled(false);
    list->SetItemIndex(2);
    ASSERT_NE(list->ScrollBar(), nullptr);
    const win::Image img = Shot(form);
    // Saved for looking at by eye; the checks below read the image in memory.
    win::SavePng(img, "skin_office_listbox.png");
    EXPECT_TRUE(HasColour(img, RECT{10, 20, 100, 250}, Rgb(0x3070E0))) << "an item image";
    // A grey has three equal bytes, so it reads the same in either byte order and needs no Rgb,
    // unlike the image colour above.
    EXPECT_TRUE(HasColour(img, RECT{10, 20, 180, 250}, 0x999999)) << "a grey caption";

    // From here on nothing is compared: the other options, and then the plain look after the skin
    // is taken away, only have to draw without failing.
    list->SetShowCheckBoxes(true);
    list->SetShowLines(true);
    list->SetHeaderLeftAlignment(true);
    list->SetShowItemTitles(false);
    (void)Shot(form);
    list->SetSkinData(nullptr);
    (void)Shot(form);
}

// ---------------------------------------------------------------- link label

} // namespace
