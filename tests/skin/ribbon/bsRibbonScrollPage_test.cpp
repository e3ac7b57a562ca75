// Scrolling pages: content wider than the page brings two scroll buttons in
// the non-client area; steps by code, click, hold and hover; widening a
// scrolled page; the buttons' default look; the application menu's vertical
// pages, locked until the menu shows.

#include "support/RibbonKit.h"

#include "platform/components/Panel.h"
#include "platform/win/Messages.h"

using namespace ribbontest;
using namespace win;

namespace {

// Checks a page that is narrower than its content, using real window messages and timers on a
// shown form. SetUp builds one page and one oversized child, and the tests read the scroll state
// back from the page and from the child's position, which is the negated scroll position. Press
// and Release are split so that a test can let time pass while the button is down. The last test
// builds its own menu page and scrolls that one vertically.
class ScrollPageTest : public RibbonTest {
protected:
    // Both controls are created with the form as owner, so the tests don't delete them.
    TbsRibbonCustomPage* page = nullptr;
    TPanel* child = nullptr;

    // A 300 x 60 page at (20, 150) of the form with a child reaching x = 500.
    void SetUp() override
    {
        RibbonTest::SetUp();
        ribbon->SetVisible(false);
        page = new TbsRibbonCustomPage(form);
        page->SetParent(form);
        child = new TPanel(form);
        child->SetParent(page);
        child->SetBounds(0, 0, 500, 40);
        page->SetBounds(20, 150, 300, 60);
        form->Show();
        Pump();
    }
    // Six pixels in from the page's edge is the middle of a 12 pixel button: (314, 180) here, (26,
    // 180) for the start.
    POINT EndButton() { return POINT{20 + 300 - 6, 150 + 30}; } // form client coordinates
    POINT StartButton() { return POINT{20 + 6, 150 + 30}; }
    // The pointer moves first, so the page has handled the hover before the button goes down.
    void Press(POINT p)
    {
        const POINT s = At(form, p);
        headless::MoveMouse(s.x, s.y);
        Pump();
        headless::MouseDown(s.x, s.y);
        Pump();
    }
    void Release(POINT p)
    {
        const POINT s = At(form, p);
        headless::MouseUp(s.x, s.y);
        Pump();
    }
};

TEST_F(ScrollPageTest, ContentPastTheEndScrollsOneClientWidthAStep)
{
    ASSERT_TRUE(page->ScrollButton(0).Shown);
    ASSERT_TRUE(page->ScrollButton(1).Shown);
    // Two 12 pixel buttons leave 300 - 24 = 276, and the furthest position is 500 - 276 = 224, so
    // the first 276 pixel step is cut to 224.
    EXPECT_EQ(page->ClientWidth(), 276);
    EXPECT_EQ(page->ScrollMax(), 499);
    EXPECT_EQ(page->ScrollPage(), 276);
    page->ScrollStep(1);
    EXPECT_EQ(page->ScrollPos(), 224);
    EXPECT_EQ(child->GetLeft(), -224);
    page->ScrollStep(1);
    EXPECT_EQ(page->ScrollPos(), 224);
    EXPECT_EQ(child->GetLeft(), -224);
    page->ScrollStep(0);
    EXPECT_EQ(page->ScrollPos(), 0);
    EXPECT_EQ(child->GetLeft(), 0);

    // Out-of-range values end as 0 and 50; offset 0 means a step of one client width.
    page->SetScrollOffset(-1);
    page->SetScrollTimerInterval(0);
    EXPECT_EQ(page->GetScrollOffset(), 0);
    EXPECT_EQ(page->GetScrollTimerInterval(), 50);
    page->SetScrollOffset(100);
    page->ScrollStep(1);
    EXPECT_EQ(child->GetLeft(), -100);

    // Everything fits again: back to the start and no buttons.
    child->SetWidth(200);
    page->UpdateScroll();
    EXPECT_FALSE(page->ScrollButton(0).Shown);
    EXPECT_EQ(child->GetLeft(), 0);
    EXPECT_EQ(page->ClientWidth(), 300);
}

TEST_F(ScrollPageTest, AClickStepsOnceAndHoldingRepeats)
{
    Press(EndButton());
    EXPECT_TRUE(page->ScrollButton(1).Pressed);
    EXPECT_EQ(child->GetLeft(), 0);
    // The press alone moves nothing; a short click takes its step on release.
    Release(EndButton());
    EXPECT_EQ(child->GetLeft(), -224);
    EXPECT_EQ(page->ScrollDirection(), 0);

    // Held: a step every 50 ms, and one more on release.
    page->SetScrollOffset(20);
    Press(StartButton());
    const int start = child->GetLeft();
    Run(160);
    const int held = child->GetLeft() - start;
    // 160 ms holds about three 50 ms ticks of 20 pixels, or 60; the range allows one tick either
    // way. Starting from -224 leaves room, so the start of the content doesn't cut the count
    // short.
    EXPECT_GE(held, 40);
    EXPECT_LE(held, 80);
    Release(StartButton());
    EXPECT_EQ(child->GetLeft() - start, held + 20);
    // Four more intervals pass without movement, which shows that the release stopped the repeat.
    Run(200);
    EXPECT_EQ(child->GetLeft() - start, held + 20);
}

TEST_F(ScrollPageTest, HotScrollRunsWhileThePointerRestsOnAButton)
{
    page->HotScroll = true;
    page->SetScrollOffset(10);
    MoveTo(form, EndButton());
    EXPECT_TRUE(page->ScrollButton(1).Hot);
    Run(160);
    const int moved = -child->GetLeft();
    // Three ticks of 10 pixels, with no button pressed.
    EXPECT_GE(moved, 30);
    MoveTo(form, POINT{20 + 100, 150 + 50}); // the page's own client, below the child
    EXPECT_FALSE(page->ScrollButton(1).Hot);
    Run(200);
    EXPECT_EQ(-child->GetLeft(), moved);
}

TEST_F(ScrollPageTest, WideningAScrolledPageGivesBackTheGrowth)
{
    page->ScrollStep(1);
    ASSERT_EQ(child->GetLeft(), -224);
    page->SetBounds(20, 150, 400, 60);
    // The client grows from 276 to 376, so the furthest position drops to 500 - 376 = 124 and the
    // child moves right by the 100 pixels gained.
    EXPECT_EQ(page->ScrollPos(), 124);
    EXPECT_EQ(child->GetLeft(), -124);
}

TEST_F(ScrollPageTest, ButtonsInTheDefaultLookAndPaintingToADC)
{
    Image img = Shot(form);
    // The left column of the end button, 308: its edge is sampled at y + 5 and its face two pixels
    // inside.
    const int x = 20 + 300 - 12, y = 150;
    EXPECT_EQ(Px(img, x, y + 5), Rgb(clBtnShadow));
    EXPECT_EQ(Px(img, x + 2, y + 2), Rgb(clBtnFace));
    MoveTo(form, EndButton());
    // The child reaching under the button does not hide it.
    img = Shot(form);
    EXPECT_EQ(Px(img, x, y + 5), Rgb(0x800000));
    EXPECT_EQ(Px(img, x + 2, y + 2), Rgb(0xD2BDB6));

    EXPECT_EQ(page->Perform(BSM_PAINTFRAMETODC, 0, PaintToDCSignature), PaintToDCSignature);
    EXPECT_EQ(page->Perform(BSM_SKINPAINTQUERY, 0, 0), 0);
    // With the content fitting, the page still answers the signature, but only when lParam carries
    // it.
    child->SetWidth(10);
    page->UpdateScroll();
    EXPECT_EQ(page->Perform(BSM_PAINTFRAMETODC, 0, PaintToDCSignature), PaintToDCSignature);
    EXPECT_NE(page->Perform(BSM_PAINTFRAMETODC, 0, 0), PaintToDCSignature);
}

TEST_F(ScrollPageTest, AMenuPageScrollsVerticallyOnceTheMenuShows)
{
    auto* menu = new TbsAppMenu(form);
    menu->SetParent(form);
    ribbon->SetVisible(true);
    ribbon->SetAppMenu(menu);
    menu->SetRibbon(ribbon);
    AddTabs({"a"});
    auto* mp = new TbsAppMenuPage(form);
    mp->CanScroll = true;
    mp->SetOwnerMenu(menu);
    menu->Items()->Add()->SetPage(mp);
    auto* tall = new TPanel(form);
    tall->SetParent(mp);
    tall->SetBounds(0, 0, 100, 600);
    // While the page is locked, this call brings up no buttons although the child is 600 high.
    mp->UpdateScroll();
    EXPECT_TRUE(mp->RecalcLocked);
    EXPECT_FALSE(mp->ScrollButton(0).Shown);

    ribbon->ShowAppMenu();
    Pump();
    EXPECT_FALSE(mp->RecalcLocked);
    ASSERT_TRUE(mp->ScrollButton(0).Shown);
    EXPECT_EQ(mp->ScrollButton(1).Area, (RECT{0, mp->GetHeight() - 12, mp->GetWidth(), mp->GetHeight()}));
    EXPECT_EQ(mp->GetClientRect().bottom, mp->GetHeight() - 24);
    const int client = mp->GetHeight() - 24;
    mp->ScrollStep(1);
    EXPECT_EQ(tall->GetTop(), -client);
    mp->ScrollStep(1);
    // The second step stops at the end of the content: a client of 250 would give -250, then -350.
    EXPECT_EQ(tall->GetTop(), -(600 - client));
    EXPECT_EQ(tall->GetLeft(), 0);

    ribbon->HideAppMenu(nullptr);
    // Hiding the menu is followed by clearing its active page, after which the page is locked and
    // hidden again.
    menu->SetActivePage(nullptr);
    EXPECT_TRUE(mp->RecalcLocked);
    EXPECT_FALSE(mp->GetVisible());
}

} // namespace
