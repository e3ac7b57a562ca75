// The skinned page control: geometry corrections, the default look and a
// colour-coded skin at chosen pixels, switching pages by mouse and keys with
// OnChanging's veto, close buttons, wheel paging, and sheets made and freed
// while the control is shown.

#include "skin/boxes/bsSkinPageControl.h"

#include "support/SkinControlKit.h"
#include "support/PixelColor.h"

#include "platform/components/Bitmap.h"
#include "platform/components/Canvas.h"
#include "platform/win/controls/Controls.h"
#include "platform/win/controls/ImageList.h"
#include "platform/components/ImageList.h"
#include "platform/win/Font.h"
#include "skin/boxes/bsSkinUpDown.h"
#include "skin/data/bsDataSkinControl.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace skinctl;
using namespace win;

namespace {

// The coded "tab" element: every face a solid colour of its own.
constexpr TColor kTab = 0x000011, kActive = 0x000022, kFocus = 0x000033, kHot = 0x000044;
constexpr TColor kStrip = 0x005500, kBorder = 0x660000, kClient = 0x770000;
constexpr TColor kTabEdge = 0x000099; // the top two rows of the normal tab
constexpr TColor kClose = 0x0000A0, kCloseHot = 0x0000B0, kCloseDown = 0x0000C0;

// A skin built in memory, with no file behind it. The constructor paints one 240 x 100 picture out
// of solid blocks and then describes a tab element whose rectangles point at those blocks, so the
// colour of a single pixel tells which piece of the skin was drawn there.
struct TabSkin : TbsSkinData {
    TabSkin()
    {
        Image img(240, 100);
        auto fill = [&](RECT r, TColor c) {
            const uint32_t v = 0xFF000000u | Rgb(c);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) img.At(x, y) = v;
        };
        // The whole picture is grey first, so a source rectangle that reaches outside its block
        // brings in a colour that no check expects.
        fill({0, 0, 240, 100}, 0x808080);
        fill({0, 0, 40, 20}, kTab);
        // Painted over the top of the normal tab, so it has to follow the kTab fill. It makes the
        // picture differ between top and bottom, which shows whether a tab was flipped.
        fill({0, 0, 40, 2}, kTabEdge);
        fill({40, 0, 80, 20}, kActive);
        fill({80, 0, 120, 20}, kFocus);
        fill({120, 0, 160, 20}, kHot);
        fill({160, 0, 172, 12}, kClose);
        fill({172, 0, 184, 12}, kCloseHot);
        fill({184, 0, 196, 12}, kCloseDown);
        fill({200, 0, 220, 20}, kStrip);
        fill({0, 30, 60, 90}, kBorder);
        // ClientRect counts from the corner of SkinRect: (4, 4, 56, 56) from (0, 30) is this block
        // at (4, 34, 56, 86) in the picture. The 4 px left around it are the border.
        fill({4, 34, 56, 86}, kClient);
        ActivePictures.emplace_back();
        ActivePictures.back().Assign(img);
        auto d = std::make_unique<TbsDataSkinTabControl>("tab");
        d->PictureIndex = 0;
        d->SkinRect = {0, 30, 60, 90};
        d->ClientRect = {4, 4, 56, 56};
        d->LeftTopPoint = {4, 4};
        d->RightTopPoint = {56, 4};
        d->LeftBottomPoint = {4, 56};
        d->RightBottomPoint = {56, 56};
        d->TabRect = {0, 0, 40, 20};
        d->ActiveTabRect = {40, 0, 80, 20};
        d->FocusTabRect = {80, 0, 120, 20};
        d->MouseInTabRect = {120, 0, 160, 20};
        d->TabsBGRect = {200, 0, 220, 20};
        d->TabLeftOffset = d->TabRightOffset = 3;
        d->CloseButtonRect = {160, 0, 172, 12};
        d->CloseButtonActiveRect = {172, 0, 184, 12};
        d->CloseButtonDownRect = {184, 0, 196, 12};
        d->BGPictureIndex = -1;
        // The plain pointer is taken before the move, since d is empty afterwards. ControlList
        // owns the element from then on.
        tab = d.get();
        ControlList.push_back(std::move(d));
        // The entry has to be in ControlList before the indexes are rebuilt from it.
        RebuildIndexes();
        // Marks the skin as loaded. Tests set the flag back to true to drop the skin while a
        // control still points at it.
        Empty = false;
    }
    TbsDataSkinTabControl* tab;
};

class PageControlTest : public SkinControlTest {
protected:
    // A 300 x 200 control at (10, 10) with three pages of 60-pixel tabs.
    TbsSkinPageControl* NewControl(TForm* f, int pages = 3)
    {
        auto* pc = new TbsSkinPageControl(f);
        pc->SetParent(f);
        pc->SetBounds(10, 10, 300, 200);
        pc->SetTabWidth(60);
        pc->SetTabHeight(20);
        for (int i = 0; i < pages; ++i) AddSheet(pc, i);
        // The handlers are attached after the sheets are added, so building the control leaves
        // nothing in events. OnChange records the page that is active by then, while OnChanging
        // records the question and answers it with allowChange.
        pc->OnChange = [this, pc](TObject*) { events.push_back("change " + std::to_string(pc->GetActivePageIndex())); };
        pc->OnChanging = [this](TObject*, bool& allow) {
            events.push_back("changing");
            allow = allowChange;
        };
        return pc;
    }
    TbsSkinTabSheet* AddSheet(TbsSkinPageControl* pc, int i)
    {
        // The page control owns the sheet, but SetPageControl is what makes it a page. Captions
        // run "a", "b", "c" by index, so a log entry names its page.
        auto* s = new TbsSkinTabSheet(pc);
        s->SetPageControl(pc);
        s->SetCaption(std::string(1, char('a' + i)));
        return s;
    }
    // pc with the skin's tab height shown, and the focus on another control
    // (returned) beside it.
    TbsSkinPageControl* ShowSkinned(TForm* f, TbsSkinPageControl* pc, TbsSkinData& skin)
    {
        // A height of 0 leaves the tab height to the skin, which is the 20 px of TabRect in
        // TabSkin.
        pc->SetTabHeight(0);
        auto* other = new TbsSkinPageControl(f);
        other->SetParent(f);
        other->SetBounds(320, 10, 60, 60);
        pc->SetSkinData(&skin);
        f->Show();
        // Without this the selected tab could be drawn in its focused colour and not in the active
        // one. The form is shown first, as a hidden control can't take the focus.
        other->SetFocus();
        return other;
    }
    // Takes a new shot on each call, so the pixel shows the state at that moment. x and y count
    // from the control's corner, which works because the control sits directly on the form.
    uint32_t PixelAt(TForm* f, TControl* c, int x, int y) { return Px(Shot(f), c->GetLeft() + x, c->GetTop() + y); }
    void CtrlTab(bool shift)
    {
        headless::KeyDown(VK_CONTROL);
        if (shift) headless::KeyDown(VK_SHIFT);
        headless::Key(VK_TAB);
        if (shift) headless::KeyUp(VK_SHIFT);
        headless::KeyUp(VK_CONTROL);
        Pump();
    }
    std::vector<std::string> events;
    bool allowChange = true;
};

TEST_F(PageControlTest, PageAreaAndTabsAreCorrectedForEveryPosition)
{
    // Against the native control's own numbers: tabs 2 px in from both
    // edges, the page area 2 px inside the control less the row and margin.
    struct Row {
        TTabPosition pos;
        bool skinned;
        RECT page;
        RECT tab1;
    };
    // The skinned numbers follow from the 300 x 200 control. With tabs on top the page starts at
    // 20 for the row plus 2, and ends at 300 - 4 = 296 and 200 - 4 = 196, where 4 is the skin's
    // border (60 - 56). With tabs at the bottom it ends at 200 - 20 - 4 = 176. On the sides the
    // second tab starts at 2 + 60 = 62.
    const Row rows[] = {
        {tpTop, false, {1, 19, 299, 199}, {60, 0, 120, 20}},
        {tpBottom, false, {1, 1, 299, 179}, {60, 180, 120, 200}},
        {tpLeft, false, {21, -3, 299, 199}, {0, 62, 20, 122}},
        {tpRight, false, {-1, -3, 279, 199}, {280, 62, 300, 122}},
        {tpTop, true, {4, 22, 296, 196}, {60, 0, 120, 20}},
        {tpBottom, true, {4, 2, 296, 176}, {60, 180, 120, 200}},
        {tpLeft, true, {24, 2, 296, 196}, {0, 62, 20, 122}},
        {tpRight, true, {4, 2, 276, 196}, {280, 62, 300, 122}},
    };
    TabSkin skin;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.pos) + (r.skinned ? " skinned" : " plain"));
        // A new form and control for each row, so that no position, style or skin carries over
        // from the row before.
        TForm* f = NewForm(400, 300);
        TbsSkinPageControl* pc = NewControl(f);
        pc->SetTabPosition(r.pos);
        // The native tab control supports tabs on the sides only together with its multi-line
        // style.
        if (r.pos == tpLeft || r.pos == tpRight) pc->SetMultiLine(true);
        if (r.skinned) pc->SetSkinData(&skin);
        f->Show();
        Pump();
        EXPECT_EQ(pc->DisplayRect(), r.page);
        EXPECT_EQ(pc->GetActivePage()->BoundsRect(), r.page) << "the sheet fills the page area";
        EXPECT_EQ(pc->GetItemRect(1), r.tab1);
        delete f;
    }
}

TEST_F(PageControlTest, CentredAndOffsetStrips)
{
    TForm* f = NewForm(600, 300);
    auto* pc = new TbsSkinPageControl(f);
    pc->SetParent(f);
    pc->SetBounds(0, 0, 500, 200);
    for (int i = 0; i < 5; ++i) AddSheet(pc, i);
    pc->SetTabsInCenter(true);
    EXPECT_FALSE(pc->GetTabsInCenter()) << "no centring without a tab width";
    pc->SetTabWidth(70);
    pc->SetTabHeight(20);
    // Bottom tabs and several rows are chosen on purpose, so that the checks below prove that
    // centring itself puts the tabs back on top in one row and makes their background transparent.
    pc->SetTabPosition(tpBottom);
    pc->SetMultiLine(true);
    pc->SetTabsInCenter(true);
    EXPECT_EQ(pc->GetTabPosition(), tpTop);
    EXPECT_FALSE(pc->GetMultiLine());
    EXPECT_TRUE(pc->GetTabsBGTransparent());
    f->Show();
    Pump();
    // Five tabs of 70 are 350 wide, and the 150 left over in 500 is split in two, so the strip
    // starts at 75. The second tab then starts at 70 + 75 = 145.
    EXPECT_EQ(pc->GetTabStripOffset(), 250 - 175);
    EXPECT_EQ(pc->GetItemRect(1).left, 70 + 75);
    // A click on the shifted tab selects it, though the native control sees it unshifted.
    Click(pc, {75 + 150 + 10, 10});
    // The click was at x = 235. Less the shift of 75 that is 160, inside the third tab's native
    // range of 140 to 210. Taken unshifted, 235 would have hit the fourth tab.
    EXPECT_EQ(pc->GetActivePageIndex(), 2);
    pc->SetTabsOffset(30);
    EXPECT_EQ(pc->GetTabStripOffset(), 30) << "an offset wins over centring";
}

TEST_F(PageControlTest, DefaultLookAtChosenPixels)
{
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    auto* other = new TbsSkinPageControl(f);
    other->SetParent(f);
    other->SetBounds(320, 10, 60, 60);
    f->Show();
    other->SetFocus();
    // Parks the mouse on bare form, away from both controls, so that no tab is drawn hot.
    MoveTo(f, {390, 290});
    // Tab 0 selected, not focused: navy border, hot fill inside; others button face.
    EXPECT_EQ(PixelAt(f, pc, 1, 10), Rgb(clNavy));
    EXPECT_EQ(PixelAt(f, pc, 4, 10), Rgb(0xD2BDB6));
    EXPECT_EQ(PixelAt(f, pc, 64, 10), Rgb(clBtnFace));
    // The page frame: one shadow line around the page area, under the tabs' row.
    EXPECT_EQ(PixelAt(f, pc, 250, 18), Rgb(clBtnShadow));
    EXPECT_EQ(PixelAt(f, pc, 0, 100), Rgb(clBtnShadow));
    // The page area starts at (1, 19), so its frame line lies one pixel further out, at y = 18 and
    // x = 0. Row 17 is already background again.
    EXPECT_EQ(PixelAt(f, pc, 250, 17), Rgb(clBtnFace));
    EXPECT_EQ(PixelAt(f, pc, 150, 100), Rgb(clBtnFace)) << "the sheet";
    pc->SetFocus();
    EXPECT_EQ(PixelAt(f, pc, 4, 10), Rgb(0xB59385)) << "selected with the focus";
    MoveTo(pc, {125, 10});
    // The hot fill has the same colour as a selected tab without the focus, so it is checked on
    // the third tab, which is not selected.
    EXPECT_EQ(PixelAt(f, pc, 124, 10), Rgb(0xD2BDB6)) << "the tab under the mouse";
    EXPECT_EQ(PixelAt(f, pc, 64, 10), Rgb(clBtnFace));
    MoveTo(f, {390, 290});
    EXPECT_EQ(PixelAt(f, pc, 124, 10), Rgb(clBtnFace)) << "the mouse left";
}

TEST_F(PageControlTest, SkinnedLookAtChosenPixels)
{
    TabSkin skin;
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    ShowSkinned(f, pc, skin);
    MoveTo(f, {390, 290});
    EXPECT_EQ(pc->GetItemRect(1), (RECT{60, 0, 120, 20})) << "tab height from the skin";
    EXPECT_EQ(PixelAt(f, pc, 5, 10), Rgb(kActive)) << "selected";
    EXPECT_EQ(PixelAt(f, pc, 5, 19), Rgb(kActive)) << "the selected tab lies over the frame";
    EXPECT_EQ(PixelAt(f, pc, 64, 10), Rgb(kTab));
    // The page area starts at y = 22 and the border is 4 px wide, so the frame begins at 18 and
    // overlaps the last two rows of the 20 px tabs. At y = 19 the selected tab covers the frame,
    // while the others are covered by it.
    EXPECT_EQ(PixelAt(f, pc, 64, 19), Rgb(kBorder)) << "other tabs end at the frame";
    EXPECT_EQ(PixelAt(f, pc, 250, 5), Rgb(kStrip)) << "the strip behind the tabs";
    EXPECT_EQ(PixelAt(f, pc, 250, 20), Rgb(kBorder));
    EXPECT_EQ(PixelAt(f, pc, 2, 100), Rgb(kBorder));
    EXPECT_EQ(PixelAt(f, pc, 297, 100), Rgb(kBorder));
    EXPECT_EQ(PixelAt(f, pc, 150, 197), Rgb(kBorder));
    EXPECT_EQ(PixelAt(f, pc, 150, 100), Rgb(kClient)) << "the sheet shows the skin's client piece";
    MoveTo(pc, {125, 10});
    EXPECT_EQ(PixelAt(f, pc, 124, 10), Rgb(kHot));
    pc->SetFocus();
    EXPECT_EQ(PixelAt(f, pc, 5, 10), Rgb(kFocus));

    // Bottom tabs: the same pictures, the strip at the bottom.
    pc->SetTabPosition(tpBottom);
    pc->ChangeSkinData();
    EXPECT_EQ(PixelAt(f, pc, 64, 190), Rgb(kTab));
    // The row now spans y = 180 to 200. The edge colour from the top of the picture appears at the
    // outermost row, 199, while 181, next to the page, shows the plain tab colour.
    EXPECT_EQ(PixelAt(f, pc, 64, 199), Rgb(kTabEdge)) << "the tab picture upside down";
    EXPECT_EQ(PixelAt(f, pc, 64, 181), Rgb(kTab));
    EXPECT_EQ(PixelAt(f, pc, 250, 195), Rgb(kStrip));
    EXPECT_EQ(PixelAt(f, pc, 150, 100), Rgb(kClient));

    // The skin is dropped: the plain look at the next paint.
    skin.Empty = true;
    // Changing the flag draws nothing by itself, so the control has to be told to repaint.
    pc->Invalidate();
    EXPECT_EQ(PixelAt(f, pc, 64, 190), Rgb(clBtnFace));
}

// The look is kept between paints: a repaint from outside shows the same
// pixels, and every change of page, hot tab, focus, tab position or skin
// shows at the next full redraw instead of the kept picture.
TEST_F(PageControlTest, AKeptLookNeverOutlivesAChange)
{
    TabSkin skin;
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    TbsSkinPageControl* other = ShowSkinned(f, pc, skin);
    MoveTo(f, {390, 290});
    // Forces an immediate repaint of the form and its children through the window system, without
    // calling the control, as happens when another window has covered it.
    auto redrawn = [&] {
        RedrawWindow(f->Handle(), nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
        return headless::WindowImage(f->Handle());
    };
    // Unlike PixelAt, this reads from a shot already taken, so many points can be compared within
    // the same two pictures.
    auto at = [&](const Image& shot, int x, int y) { return Px(shot, pc->GetLeft() + x, pc->GetTop() + y); };
    const Image first = Shot(f);
    ASSERT_EQ(at(first, 5, 10), Rgb(kActive));
    const Image again = redrawn();
    // Every third pixel in both directions covers the whole control and keeps the number of
    // comparisons down.
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(at(again, x, y), at(first, x, y)) << "a repaint from outside at " << x << "," << y;

    struct Change {
        const char* what;
        std::function<void()> make;
        int x, y;
        TColor expect;
    };
    // The rows build on each other and can't be reordered: each starts from the state that the one
    // before left behind. The row with the empty action looks at the other side of the previous
    // change: with the second page chosen, x = 64 shows kActive and x = 5 has to be back to kTab.
    const Change changes[] = {
        {"second page chosen", [&] { pc->SetActivePageIndex(1); }, 64, 10, kActive},
        {"first tab no longer selected", [] {}, 5, 10, kTab},
        {"mouse over the third tab", [&] { MoveTo(pc, {125, 10}); }, 124, 10, kHot},
        {"mouse gone", [&] { MoveTo(f, {390, 290}); }, 124, 10, kTab},
        {"focus on the control", [&] { pc->SetFocus(); }, 64, 10, kFocus},
        {"focus elsewhere", [&] { other->SetFocus(); }, 64, 10, kActive},
        {"tabs at the bottom",
         [&] {
             pc->SetTabPosition(tpBottom);
             pc->ChangeSkinData();
         },
         250, 195, kStrip},
        {"first page again", [&] { pc->SetActivePageIndex(0); }, 5, 190, kActive},
        {"skin dropped",
         [&] {
             skin.Empty = true;
             skin.Touch(); // what loading a skin does, without a repaint of its own
         },
         64, 190, clBtnFace},
    };
    for (const Change& c : changes) {
        // Paints the state before the change, so that there is an up-to-date kept picture which
        // could wrongly survive it.
        Shot(f);
        c.make();
        Pump();
        EXPECT_EQ(at(redrawn(), c.x, c.y), Rgb(c.expect)) << c.what;
    }
}

// The box around the dark pixels of a caption drawn in the test font.
RECT InkBox(const Image& shot, RECT area)
{
    // The box starts inside out, so the first black pixel sets all four sides. Right and bottom
    // are exclusive. If the area holds no black at all, the box stays inside out and its width and
    // height come out negative or zero.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if ((shot.At(x, y) & 0xFFFFFF) == 0) {
                box.left = std::min<int>(box.left, x);
                box.top = std::min<int>(box.top, y);
                box.right = std::max<int>(box.right, x + 1);
                box.bottom = std::max<int>(box.bottom, y + 1);
            }
    return box;
}

TEST_F(PageControlTest, VerticalCaptionsGlyphsAndOwnerDrawing)
{
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f, 2);
    TFont test;
    test.SetName(kTestFontFace);
    test.SetHeight(10);
    pc->SetDefaultFont(test);
    pc->SetTabPosition(tpLeft);
    pc->SetMultiLine(true);
    pc->SetTabWidth(80);
    pc->SetTabHeight(30);
    pc->Pages(1)->SetCaption("abcd");
    pc->ChangeSkinData();
    f->Show();
    const RECT tab = pc->GetItemRect(1);
    // Tab width is measured along the strip. On the left side the 80 therefore becomes the height
    // of the rectangle and the 30 its width.
    EXPECT_EQ(RectWidth(tab), 30);
    EXPECT_EQ(RectHeight(tab), 80);
    // One pixel is taken off on each side to keep the tab's outline out of the measurement, and
    // the result is moved from the control's to the form's coordinates, which the shot uses.
    const RECT area{pc->GetLeft() + tab.left + 1, pc->GetTop() + tab.top + 1, pc->GetLeft() + tab.right - 1,
                    pc->GetTop() + tab.bottom - 1};
    RECT ink = InkBox(Shot(f), area);
    // Four letters in a row are much longer than they are high, so the proportions of the ink tell
    // the direction of the text without depending on glyph shapes.
    EXPECT_GT(RectHeight(ink), 2 * RectWidth(ink)) << "the caption runs up the tab";
    pc->SetTextInHorizontal(true);
    ink = InkBox(Shot(f), area);
    EXPECT_GT(RectWidth(ink), 2 * RectHeight(ink)) << "the caption reads across";

    // A glyph from the image list beside the caption; an owner-drawn tab
    // shows neither, but its close button still.
    pc->SetTabPosition(tpTop);
    pc->SetMultiLine(false);
    pc->SetTabWidth(90);
    pc->SetTabHeight(20);
    pc->ChangeSkinData();
    auto* images = new TImageList(f);
    images->SetSize(8, 8);
    TBitmap red;
    red.SetSize(8, 8);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(RECT{0, 0, 8, 8});
    images->Add(&red, nullptr);
    pc->SetImages(images);
    pc->SetShowCloseButtons(true);
    // Counts the pixels of one exact colour within the second tab, taking a new shot and a new tab
    // rectangle on each call.
    auto count = [&](uint32_t colour) {
        const Image shot = Shot(f);
        const RECT t = pc->GetItemRect(1);
        int n = 0;
        for (int y = t.top; y < t.bottom; ++y)
            for (int x = t.left; x < t.right; ++x) n += Px(shot, pc->GetLeft() + x, pc->GetTop() + y) == colour;
        return n;
    };
    // The glyph is 8 x 8 in solid red, so 64 pixels mean that it was drawn once, unscaled and not
    // clipped or covered.
    EXPECT_EQ(count(0xFF0000), 64) << "the whole glyph";
    int drawn = 0;
    // The handler counts its calls and draws nothing. The red must therefore vanish, and the black
    // still found in the tab comes from the close button and not from the caption.
    pc->OnDrawSkinTab = [&](int, const RECT&, bool, bool, TCanvas*) { ++drawn; };
    pc->Invalidate();
    EXPECT_EQ(count(0xFF0000), 0);
    EXPECT_GT(drawn, 0);
    EXPECT_GE(count(0x000000), 10) << "the close cross";
    delete images;
    EXPECT_EQ(pc->GetImages(), nullptr) << "a freed image list is let go";
    // One more paint with the list gone, which would fail if the control still used the freed
    // pointer.
    Shot(f);
}

TEST_F(PageControlTest, ProgramSkinDrawsTabsFromItsPicture)
{
    DefaultSkin skin;
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    pc->SetTabHeight(0);
    pc->SetSkinData(&skin.data);
    f->Show();
    ASSERT_TRUE(pc->Skinned());
    // The index is cast to an unsigned type, where a negative value would become a huge one, so
    // the check that the control is skinned has to stop the test first.
    const auto* d = dynamic_cast<const TbsDataSkinTabControl*>(skin.data.ControlList[size_t(pc->SkinEntryIndex)].get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pc->GetItemRect(1).bottom, RectHeight(d->TabRect));
    EXPECT_EQ(Rgb(pc->Font()->GetColor()), Rgb(d->FontColor));
    // The strip behind the tabs is the skin's strip picture, tiled.
    const TbsSkinPicture* pic = skin.data.GetActivePicture(d->PictureIndex);
    ASSERT_NE(pic, nullptr);
    const win::Image shot = Shot(f);
    TbsBitmapDC source(pic->Handle());
    const int w = RectWidth(d->TabsBGRect);
    // The three tabs end at 3 x 60 = 180. With a tile at least that wide, the point 3 px into the
    // second tile lies on bare strip, and it must equal the point 3 px into the source piece.
    ASSERT_GE(w, 180) << "a tile right of the three tabs";
    EXPECT_EQ(Px(shot, pc->GetLeft() + w + 3, pc->GetTop() + 3),
              source.Ref().Pixel(d->TabsBGRect.left + 3, d->TabsBGRect.top + 3) & 0xFFFFFF);
}

TEST_F(PageControlTest, PagesSwitchByMouseAndKeysWithVeto)
{
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    f->Show();
    Click(pc, {90, 10});
    EXPECT_EQ(pc->GetActivePageIndex(), 1);
    EXPECT_TRUE(pc->Pages(1)->GetVisible());
    EXPECT_FALSE(pc->Pages(0)->GetVisible());
    pc->SetFocus();
    CtrlTab(false);
    EXPECT_EQ(pc->GetActivePageIndex(), 2);
    CtrlTab(false);
    EXPECT_EQ(pc->GetActivePageIndex(), 0) << "wraps round";
    CtrlTab(true);
    EXPECT_EQ(pc->GetActivePageIndex(), 2);
    // Each switch asks first and reports afterwards, and the report already carries the new index.
    // The mouse click and the three key presses leave the same pair of entries.
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change 1", "changing", "change 2", "changing", "change 0",
                                                "changing", "change 2"}));
    events.clear();
    allowChange = false;
    CtrlTab(false);
    Click(pc, {30, 10});
    EXPECT_EQ(pc->GetActivePageIndex(), 2);
    // A refused switch leaves the question without a "change" entry, for the key and for the click
    // alike.
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "changing"}));
    // The selected tab is drawn selected.
    EXPECT_EQ(PixelAt(f, pc, 124, 10), Rgb(0xB59385));
}

TEST_F(PageControlTest, WheelPagesOnlyWithSupportAndFocus)
{
    struct Row {
        int start;
        int delta;
        int hidden; // a page without a tab, -1 none
        int expect;
    };
    // A negative delta goes to the next page and a positive one back. The ends don't wrap: 3 stays
    // 3 and 0 stays 0. A page without a tab is passed over, so 0 goes to 2 when page 1 is hidden,
    // and 3 goes to 1 when page 2 is hidden.
    const Row rows[] = {
        {0, -120, -1, 1}, {1, 120, -1, 0}, {3, -120, -1, 3}, {0, 120, -1, 0}, {0, -120, 1, 2}, {3, 120, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.start) + " " + std::to_string(r.delta));
        TForm* f = NewForm(400, 300);
        TbsSkinPageControl* pc = NewControl(f, 4);
        if (r.hidden >= 0) pc->Pages(r.hidden)->SetTabVisible(false);
        f->Show();
        pc->SetActivePageIndex(r.start);
        pc->SetFocus();
        // The same message is sent twice, first with wheel support off and then on, so the flag is
        // the one difference between the two results. SendMessage returns after the message is
        // handled, so no Pump is needed.
        SendMessage(pc->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, r.delta), 0);
        EXPECT_EQ(pc->GetActivePageIndex(), r.start) << "no wheel support";
        pc->MouseWheelSupport = true;
        SendMessage(pc->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, r.delta), 0);
        EXPECT_EQ(pc->GetActivePageIndex(), r.expect);
        delete f;
    }
}

TEST_F(PageControlTest, CloseButtonsVetoFreeAndRoom)
{
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f);
    pc->SetTabWidth(0); // tabs as wide as their caption and the room kept on them
    int cx = 0, cy = 0;
    // The width of this image list's icons is the room kept on a tab: 1 without close buttons, and
    // 1 + 14 = 15 with the 14 px button. Setting the property twice must not add the 14 twice.
    ImageList_GetIconSize(pc->SpaceImageList(), &cx, &cy);
    EXPECT_EQ(cx, 1);
    pc->SetShowCloseButtons(true);
    pc->SetShowCloseButtons(true);
    ImageList_GetIconSize(pc->SpaceImageList(), &cx, &cy);
    EXPECT_EQ(cx, 15) << "the room is kept once";
    pc->SetShowCloseButtons(false);
    ImageList_GetIconSize(pc->SpaceImageList(), &cx, &cy);
    EXPECT_EQ(cx, 1);
    pc->SetShowCloseButtons(true);
    // A fixed width again, so that the close box has a known place on the tab for the pixel counts
    // and clicks below.
    pc->SetTabWidth(60);

    std::vector<std::string> log;
    bool canClose = false;
    pc->OnClose = [&](TObject* s, bool& ok) {
        log.push_back("close " + static_cast<TTabSheet*>(s)->GetCaption());
        ok = canClose;
    };
    // The page count is read when the event fires, so the entry shows whether the sheet was
    // already gone by then.
    pc->OnAfterClose = [&](TObject*) { log.push_back("after, pages " + std::to_string(pc->PageCount())); };
    f->Show();
    MoveTo(f, {390, 290});
    // The unskinned close cross: black, white under the mouse, 2 px inside a 14 x 14 box right of the caption.
    auto count = [&](uint32_t colour) {
        const win::Image shot = Shot(f);
        int n = 0;
        // These loops cover exactly the 14 x 14 close box of the first tab, x from 45 to 58 and y
        // from 3 to 16. The caption stays outside, so its black is not counted.
        for (int y = 3; y < 17; ++y)
            for (int x = 45; x < 59; ++x) n += Px(shot, pc->GetLeft() + x, pc->GetTop() + y) == colour;
        return n;
    };
    EXPECT_GE(count(0x000000), 10);
    EXPECT_EQ(count(0xFFFFFF), 0);
    MoveTo(pc, {52, 10});
    EXPECT_GE(count(0xFFFFFF), 10) << "white under the mouse";
    EXPECT_EQ(pc->Pages(0)->GetCaption(), "a");

    // Vetoed: the page stays.
    Click(pc, {52, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"close a"}));
    EXPECT_TRUE(pc->Pages(0)->GetTabVisible());
    // Pressed on the button, released elsewhere: nothing.
    headless::MouseDown(At(pc, {52, 10}).x, At(pc, {52, 10}).y);
    Pump();
    headless::MoveMouse(At(pc, {20, 10}).x, At(pc, {20, 10}).y);
    headless::MouseUp(At(pc, {20, 10}).x, At(pc, {20, 10}).y);
    Pump();
    EXPECT_EQ(log.size(), 1u);
    // Allowed: hidden, or freed before OnAfterClose.
    canClose = true;
    Click(pc, {52, 10});
    EXPECT_FALSE(pc->Pages(0)->GetTabVisible());
    // Without FreeOnClose a closed page loses its tab but remains a page, so the count is still 3.
    EXPECT_EQ(pc->PageCount(), 3);
    pc->FreeOnClose = true;
    pc->SetActivePageIndex(1);
    Shot(f);
    const RECT tab = pc->GetItemRect(0); // page 1 is the first tab now
    // 51 px into the tab falls within the same close box as the clicks at 52 on the first tab. The
    // left edge is added because the tab has moved.
    Click(pc, {tab.left + 51, 10});
    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(log.back(), "after, pages 2");
}

TEST_F(PageControlTest, OverflowingTabsScrollWithTheSkinnedUpDown)
{
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f, 4);
    f->Show();
    EXPECT_EQ(pc->UpDown, nullptr) << "four tabs fit";
    AddSheet(pc, 4);
    AddSheet(pc, 5); // made while shown: tabs 4 and 5 reach past the edge
    ASSERT_NE(pc->UpDown, nullptr);
    // Six tabs of 60 need 360 px. Beside the 40 px scroller 260 are left, room for four whole
    // tabs, so two steps bring the last one into view.
    EXPECT_EQ(pc->GetScrollMax(), 2);
    EXPECT_EQ(pc->UpDown->GetMax(), 2);
    EXPECT_EQ(pc->UpDown->GetPosition(), 0);
    EXPECT_EQ(pc->UpDown->BoundsRect(), (RECT{260, 0, 300, 20}));
    // Walks the control's child windows, since the native control makes its own scroller when tabs
    // overflow and both would show at once.
    for (HWND c = GetWindow(pc->Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        EXPECT_NE(GetClassName(c), "msctls_updown32") << "the native scroller is gone";
    Click(pc->UpDown, {30, 10}); // the right button: one tab on
    EXPECT_EQ(pc->UpDown->GetPosition(), 1);
    // The second tab started at 60, so one step to the right brings it to the left edge.
    EXPECT_EQ(pc->GetItemRect(1).left, 0) << "the row moved by one tab";
    EXPECT_EQ(pc->GetScrollPosition(), 1);
    pc->SetMultiLine(true);
    EXPECT_EQ(pc->UpDown, nullptr) << "rows need no scroller";
    pc->SetMultiLine(false);
    // The scroller is destroyed and made again as the need changes, so pc->UpDown has to be read
    // afresh after each such call and must not be kept.
    ASSERT_NE(pc->UpDown, nullptr);
    // The last page goes first. Deleting page 4 before it would move page 5 down to index 4, and
    // Pages(5) would no longer exist.
    delete pc->Pages(5);
    delete pc->Pages(4);
    EXPECT_EQ(pc->UpDown, nullptr) << "everything fits again";
}

TEST_F(PageControlTest, SheetsMadeAndFreedWhileShown)
{
    TabSkin skin;
    TForm* f = NewForm(400, 300);
    TbsSkinPageControl* pc = NewControl(f, 1);
    pc->SetSkinData(&skin);
    f->Show();
    TbsSkinTabSheet* added = AddSheet(pc, 1);
    // Asks the native control itself, so the check covers the real tab and not just the list of
    // pages.
    EXPECT_EQ(SendMessage(pc->Handle(), TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(PixelAt(f, pc, 64, 10), Rgb(kTab)) << "the new tab is drawn";
    Click(pc, {90, 10});
    EXPECT_EQ(pc->GetActivePage(), added);
    // The sheet that is deleted here is the active one, so the control has to remove its tab and
    // fall back to the remaining page.
    delete added;
    EXPECT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(pc->GetActivePageIndex(), 0);
    EXPECT_EQ(PixelAt(f, pc, 64, 10), Rgb(kStrip)) << "its tab is gone";
    // The last page goes while the control is still shown. Scroll values and painting must cope
    // with having no page at all.
    delete pc->Pages(0);
    EXPECT_EQ(pc->PageCount(), 0);
    EXPECT_EQ(pc->GetScrollPosition(), 0);
    EXPECT_EQ(pc->GetScrollMax(), 0);
    EXPECT_EQ(PixelAt(f, pc, 150, 100), Rgb(kClient)) << "the control's own background without pages";
}

} // namespace
