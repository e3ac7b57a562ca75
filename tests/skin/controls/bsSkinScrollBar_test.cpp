// The scroll bar: the model's clamping, the geometry, button and page
// repetition on the virtual clock, dragging, keys and the program's skin.

#include "skin/controls/bsSkinScrollBar.h"

#include "support/SkinControlKit.h"
#include "skin/data/bsUtils.h"

using namespace skinctl;
using win::RECT;

namespace {

// Drives the scroll bar from its bare model up to its skinned faces. The model test needs no
// window, while the fixture's tests put bars on a form and split a click into Down, MoveTo and Up,
// so that Run can let the clock move while a button is held. Parts holds the thumb at 0, the up
// button at 1 and the down button at 2, as CalcRects lays them out. The geometry tests call it
// before they read a rectangle, and the skin tests compare those rectangles and their pixels with
// the skin's picture.
TEST(TbsSkinScrollBarModel, ClampingAndEvents)
{
    // With a page the highest position is max - page + 1, so that the last page ends on max: 100 -
    // 20 + 1 = 81. With page 0 it is max itself. The minimum does not enter into it, so the range
    // from 10 also stops at 81.
    struct Case {
        int32_t min, max, page, value, expect;
    } cases[] = {
        {0, 100, 0, 150, 100}, {0, 100, 0, -5, 0}, {0, 100, 20, 150, 81},
        {10, 100, 0, 5, 10},   {10, 100, 20, 95, 81},
    };
    for (const auto& c : cases) {
        TbsSkinScrollBar b(nullptr);
        int changes = 0;
        b.OnChange = [&](TObject*) { ++changes; };
        // Page and position have types of their own, so the two cannot be swapped by mistake among
        // the four numbers.
        b.SetRange(c.min, c.max, TbsScrollPageSize{c.page}, TbsScrollPosition{c.min});
        EXPECT_EQ(changes, 0) << "SetRange is silent";
        b.SetPosition(c.value);
        EXPECT_EQ(b.GetPosition(), c.expect) << c.min << " " << c.max << " " << c.page << " " << c.value;
        // The count is not always 1 here: in the case of -5 the position stays at its starting
        // value 0 and nothing is told. The second call must add nothing, even though 150 is
        // clamped to 100 again.
        const int after = changes;
        b.SetPosition(c.value);
        EXPECT_EQ(changes, after) << "an unchanged position is silent";
    }
    // A range from 10: lowering Max keeps the page inside the range.
    TbsSkinScrollBar b(nullptr);
    b.SetRange(10, 100, TbsScrollPageSize{10}, TbsScrollPosition{45});
    b.SetMax(50);
    // The highest position is now 50 - 10 + 1 = 41, so the old 45 is pulled down.
    EXPECT_EQ(b.GetPosition(), 41);
}

// Holds the mouse and clock helpers; press and release are separate so that time can pass between
// them.
class TbsSkinScrollBarTest : public SkinControlTest {
protected:
    TbsSkinScrollBar* NewBar(TForm* f, RECT r)
    {
        auto* b = new TbsSkinScrollBar(f);
        b->SetParent(f);
        b->SetBoundsRect(r);
        return b;
    }
    // Pumping messages is what moves the clock on, by the step set with SetPumpStep. With a step
    // above 1 the loop may end a little after the asked time.
    void Run(uint32_t ms)
    {
        const uint32_t end = win::GetTickCount() + ms;
        while (win::GetTickCount() < end) Pump();
    }
    // Moves the pointer there before the press, so the part under it is already known when the
    // button goes down.
    void Down(TControl* c, win::POINT p)
    {
        const win::POINT s = At(c, p);
        win::headless::MoveMouse(s.x, s.y);
        win::headless::MouseDown(s.x, s.y);
        Pump();
    }
    // Releases without moving the pointer first; a test that drags calls MoveTo itself.
    void Up(TControl* c, win::POINT p)
    {
        const win::POINT s = At(c, p);
        win::headless::MouseUp(s.x, s.y);
        Pump();
    }
};

TEST_F(TbsSkinScrollBarTest, UnskinnedGeometry)
{
    TForm* f = NewForm();
    TbsSkinScrollBar* b = NewBar(f, {0, 0, 200, 19});
    b->CalcRects();
    // The track runs from 17 to 183, 166 long. A thumb of 16 leaves 150 to travel, so position 100
    // puts its left edge at 17 + 150 = 167.
    EXPECT_EQ(b->Parts[0].R, (RECT{17, 1, 33, 18}));
    b->SetPosition(100);
    b->CalcRects();
    EXPECT_EQ(b->Parts[0].R, (RECT{167, 1, 183, 18}));
    b->SetRange(0, 1000, TbsScrollPageSize{1}, TbsScrollPosition{0});
    b->CalcRects();
    EXPECT_EQ(RectWidth(b->Parts[0].R), 16) << "never below 16";
    // A page as large as the range: the thumb fills the track, never more.
    b->SetRange(0, 10, TbsScrollPageSize{50}, TbsScrollPosition{0});
    b->CalcRects();
    EXPECT_EQ(b->Parts[0].R, (RECT{17, 1, 183, 18}));
    b->SetKind(TScrollBarKind::sbVertical);
    b->SetBounds(0, 0, 19, 200);
    b->CalcRects();
    EXPECT_EQ(b->Parts[0].R.top, 17) << "vertical: factor 0";
}

TEST_F(TbsSkinScrollBarTest, HeldButtonRepeatsAndPausesOffTheButton)
{
    TForm* f = NewForm();
    TbsSkinScrollBar* b = NewBar(f, {0, 0, 200, 19});
    f->Show();
    // Steps of 1 ms are needed to tell 540 ms from 550 ms.
    win::SetPumpStep(1);
    Down(b, {190, 9}); // the up button
    EXPECT_EQ(b->GetPosition(), 1) << "a step at the press";
    Run(540);
    EXPECT_EQ(b->GetPosition(), 1) << "none at 500 ms";
    Run(20);
    EXPECT_EQ(b->GetPosition(), 2) << "the first repeat at 550 ms";
    // 660 ms after the press, repeats have come at 550, 600 and 650 ms; with the step at the press
    // that makes 4.
    Run(100);
    EXPECT_EQ(b->GetPosition(), 4) << "then every 50 ms";
    MoveTo(b, {100, 9});
    // Read after the move, since a repeat may still fall due while the move is being pumped.
    const int32_t paused = b->GetPosition();
    Run(200);
    EXPECT_EQ(b->GetPosition(), paused) << "paused off the button";
    MoveTo(b, {190, 9});
    // 110 ms has room for two repeats of 50 ms. The check asks for at least two, because the move
    // back also takes time.
    Run(110);
    EXPECT_GE(b->GetPosition(), paused + 2) << "resumed";
    Up(b, {190, 9});
    const int32_t released = b->GetPosition();
    Run(300);
    EXPECT_EQ(b->GetPosition(), released);
}

TEST_F(TbsSkinScrollBarTest, PageRepeatStopsAtThePointer)
{
    TForm* f = NewForm();
    TbsSkinScrollBar* b = NewBar(f, {0, 0, 200, 19});
    b->SetLargeChange(10);
    f->Show();
    win::SetPumpStep(5);
    int pages = 0;
    b->OnPageDown = [&](TObject*) { ++pages; };
    Down(b, {120, 9});
    EXPECT_EQ(b->GetPosition(), 10);
    // Long enough for the thumb to run past the pointer if nothing stopped it.
    Run(3000);
    // The thumb centre runs towards x = 120 and stops once it reaches it.
    b->CalcRects();
    // At position p the thumb starts at 17 + 1.5 p. Position 60 gives 107 to 123, which meets both
    // limits; 50 ends at 108, too early, and 70 starts at 122, too late.
    EXPECT_LE(b->Parts[0].R.left, 120 + 1);
    EXPECT_GE(b->Parts[0].R.right, 120 - 1);
    // One event for each page, the one at the press included.
    EXPECT_EQ(pages, b->GetPosition() / 10);
    Up(b, {120, 9});
}

TEST_F(TbsSkinScrollBarTest, DragRightClickAndKeys)
{
    TForm* f = NewForm();
    TbsSkinScrollBar* b = NewBar(f, {0, 0, 200, 19});
    f->Show();
    int last = 0, downs = 0;
    b->OnLastChange = [&](TObject*) { ++last; };
    b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    Down(b, {25, 9}); // the thumb's centre
    MoveTo(b, {100, 9});
    // The pointer moved 75 pixels of the 150 the thumb can travel, which is half of the range.
    EXPECT_EQ(b->GetPosition(), 50);
    Up(b, {100, 9});
    EXPECT_EQ(last, 1);
    Click(b, {190, 9});
    EXPECT_EQ(last, 1) << "buttons give no last change";

    // The point is on the track past the thumb, where a left press would page; the right button
    // must leave the position alone.
    const win::POINT s = At(b, {120, 9});
    win::headless::Click(s.x, s.y, win::MouseButton::Right);
    Pump();
    EXPECT_EQ(b->GetPosition(), 51);
    // The drag, the button click and the right click each raise OnMouseDown, so the right press is
    // reported although it does not scroll.
    EXPECT_EQ(downs, 3);

    b->SetFocus();
    Key(win::VK_RIGHT);
    EXPECT_EQ(b->GetPosition(), 51) << "keys need CanFocused";
    b->SetCanFocused(true);
    // Focus is asked for again, because the first request came before CanFocused was set.
    b->SetFocus();
    Key(win::VK_RIGHT);
    EXPECT_EQ(b->GetPosition(), 52);
}

// A press on a part's last pixel acts on the part; one pixel beyond lands
// on the track (a page) or outside every part (nothing).
TEST_F(TbsSkinScrollBarTest, PressesAtEachPartsEdges)
{
    TForm* f = NewForm();
    TbsSkinScrollBar* b = NewBar(f, {0, 0, 200, 19});
    // Steps of 1 and 10 make the change itself tell which part took the press.
    b->SetSmallChange(1);
    b->SetLargeChange(10);
    f->Show();
    b->SetPosition(50);
    b->CalcRects();
    const RECT thumb = b->Parts[0].R, up = b->Parts[1].R, down = b->Parts[2].R;
    // There must be free track on both sides of the thumb, or the pixel next to one part would
    // belong to another.
    ASSERT_LT(down.right, thumb.left);
    ASSERT_LT(thumb.right, up.left);
    // A rectangle's right edge is not part of it, so right - 1 is the last pixel of a part and
    // right is the first one beyond.
    struct Case {
        int x;
        int change; // of Position after press and release
        const char* what;
    } cases[] = {
        {down.left, -1, "down button, first pixel"},     {down.right - 1, -1, "down button, last pixel"},
        {down.left - 1, 0, "before the down button"},    {down.right, -10, "past the down button: page"},
        {thumb.left, 0, "thumb, first pixel"},           {thumb.right - 1, 0, "thumb, last pixel"},
        {thumb.left - 1, -10, "before the thumb: page"}, {thumb.right, 10, "past the thumb: page"},
        {up.left, 1, "up button, first pixel"},          {up.right - 1, 1, "up button, last pixel"},
        {up.left - 1, 10, "before the up button: page"}, {up.right, 0, "past the up button"},
    };
    for (const Case& c : cases) {
        // The rectangles were read at position 50, so every case has to start from there.
        b->SetPosition(50);
        Down(b, {c.x, 9});
        Up(b, {c.x, 9});
        EXPECT_EQ(b->GetPosition() - 50, c.change) << c.what << " at x " << c.x;
    }
}

TEST_F(TbsSkinScrollBarTest, DefaultSkinBar)
{
    DefaultSkin def;
    TForm* f = NewForm(260, 60);
    TbsSkinScrollBar* b = NewBar(f, {10, 10, 210, 26});
    b->SetRange(0, 100, TbsScrollPageSize{20}, TbsScrollPosition{40});
    b->SetSkinData(&def.data);
    f->Show();
    EXPECT_NE(b->SkinElementIndex, -1);
    EXPECT_EQ(b->GetHeight(), 16) << "the element's thickness";
    const win::Image img = Shot(f);
    win::headless::SaveWindowShot(f->Handle(), ::testing::TempDir() + "skin_scrollbar.png");
    // The thumb's middle comes from the middle of the thumb picture.
    const RECT t = b->Parts[0].R;
    const TbsSkinPicture* pic = def.data.GetActivePicture(0);
    ASSERT_NE(pic, nullptr);
    // ThumbRect is used directly as a place in the picture, unlike UpButtonRect, which counts from
    // the corner of SkinRect.
    const RECT tr = b->ThumbRect;
    EXPECT_EQ(Px(img, 10 + (t.left + t.right) / 2, 10 + (t.top + t.bottom) / 2),
              pic->ScanLine((tr.top + tr.bottom) / 2)[(tr.left + tr.right) / 2] & 0xFFFFFFu);
    // 168 x 20 / 101 is 33; half of it is taken as 16, and two halves give the 32 from 83 to 115.
    EXPECT_EQ(t, (RECT{83, 0, 115, 16})) << "page 20 of 101 over the 168 between the buttons: 33, halved to 16";
}


// The shipped skin's bars show both arrow buttons, each face of every state
// cut whole from the picture: the normal face from the element's own picture,
// the hot and pressed ones from their state rectangles.
TEST_F(TbsSkinScrollBarTest, DefaultSkinArrowButtonsInEveryState)
{
    DefaultSkin def;
    TForm* f = NewForm(260, 260);
    TbsSkinScrollBar* h = NewBar(f, {10, 10, 210, 26});
    TbsSkinScrollBar* v = NewBar(f, {230, 10, 246, 210});
    v->SetKind(TScrollBarKind::sbVertical);
    v->SetSkinDataName("vscrollbar");
    TbsSkinScrollBar* both = NewBar(f, {10, 40, 210, 56});
    for (auto* b : {h, v, both}) {
        b->SetRange(0, 100, TbsScrollPageSize{20}, TbsScrollPosition{40});
        b->SetSkinData(&def.data);
    }
    both->SetBoth(true);
    f->Show();
    // Parks the pointer in the form's corner, away from the bars, so that it cannot make a button
    // hot.
    MoveTo(f, {255, 255});
    const TbsSkinPicture* pic = def.data.GetActivePicture(0);
    ASSERT_NE(pic, nullptr);
    auto dark = [](uint32_t c) { return ((c >> 16) & 0xFF) < 110 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110; };
    for (auto* b : {h, v, both}) {
        ASSERT_NE(b->SkinElementIndex, -1);
        b->CalcRects();
        const RECT up = b->Parts[1].R, down = b->Parts[2].R;
        for (const RECT& r : {up, down}) {
            ASSERT_FALSE(IsNullRect(r)) << b->SkinDataName();
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= b->GetWidth() && r.bottom <= b->GetHeight())
                << b->SkinDataName() << ": a button off the bar";
        }
        // The down button at the start; the up button as far from the end as in the picture
        // (which leaves the corner square free in Both mode).
        EXPECT_EQ(down.left, 0);
        EXPECT_EQ(down.top, 0);
        if (b == v)
            EXPECT_EQ(b->GetHeight() - up.bottom, RectHeight(b->SkinRect) - b->UpButtonRect.bottom);
        else
            EXPECT_EQ(b->GetWidth() - up.right, RectWidth(b->SkinRect) - b->UpButtonRect.right);
        // More than half of the 200 long bar must lie between the buttons, which fails if both sit
        // at the same end.
        EXPECT_GT(b == v ? up.top - down.bottom : up.left - down.right, 100) << "the track lies between";
        for (int state = 0; state < 3; ++state) {
            for (int i = 1; i <= 2; ++i) {
                // State 0 is at rest, 1 hot and 2 pressed, which is also hot. Setting the flags
                // directly puts both buttons into the same state, which one pointer could not do.
                b->Parts[i].MouseIn = state > 0;
                b->Parts[i].Down = state == 2;
            }
            b->Repaint();
            const win::Image img = Shot(f);
            if (b == h)
                win::headless::SaveWindowShot(f->Handle(),
                                              ::testing::TempDir() + "skin_scrollbar_" + std::to_string(state) + ".png");
            for (int i = 1; i <= 2; ++i) {
                const RECT on = b->Parts[i].R;
                const RECT design = i == 1 ? b->UpButtonRect : b->DownButtonRect;
                // Only the left and top of this rectangle are read, so the resting face leaves the
                // other two at 0.
                const RECT from = state == 0 ? RECT{b->SkinRect.left + design.left, b->SkinRect.top + design.top, 0, 0}
                                  : state == 1 ? (i == 1 ? b->ActiveUpButtonRect : b->ActiveDownButtonRect)
                                               : (i == 1 ? b->DownUpButtonRect : b->DownDownButtonRect);
                int wrong = 0, ink = 0;
                for (int y = 0; y < RectHeight(on); ++y)
                    for (int x = 0; x < RectWidth(on); ++x) {
                        const uint32_t got = Px(img, b->GetLeft() + on.left + x, b->GetTop() + on.top + y);
                        wrong += got != (pic->ScanLine(from.top + y)[from.left + x] & 0xFFFFFFu);
                        ink += dark(got);
                    }
                EXPECT_EQ(wrong, 0) << b->SkinDataName() << " button " << i << " state " << state;
                // Matching pixels alone would also pass for a piece of picture with no arrow on
                // it, so some dark pixels are required as well.
                EXPECT_GT(ink, 4) << b->SkinDataName() << " button " << i << " state " << state << ": no arrow";
            }
        }
    }
}

} // namespace
