// The ribbon: tab strip layout (tabs, compression, caption and MDI buttons),
// the default look and the coded skin at chosen pixels, tab selection by
// code, mouse, keys and wheel, hiding tabs, caption-button clicks, pages
// freed while the ribbon lives, and a form with a ribbon minimised and
// restored.

#include "support/RibbonKit.h"

#include "platform/win/Messages.h"
#include "skin/windows/bsSkinForm.h"

using namespace ribbontest;
using namespace win;

namespace {

TEST_F(RibbonTest, TabsStartAfterTheAppButtonAndShrinkWhenTheyDoNotFit)
{
    // Test-font captions 10 px a letter: natural widths 70, 80 and 90.
    AddTabs({"abcd", "abcde", "abcdef"});
    Show();
    EXPECT_EQ(ribbon->TabsLeft(), 60);
    EXPECT_EQ(ribbon->RightReserve(), 5);
    EXPECT_EQ(TabRect(0), (RECT{60, 1, 130, 24}));
    EXPECT_EQ(TabRect(2), (RECT{210, 1, 300, 24}));
    EXPECT_FALSE(ribbon->TabsCompressed());

    // Room for tabs: Width - 60 - 5 = 120 of 240 wanted.
    form->SetWidth(185);
    Shot(form);
    EXPECT_TRUE(ribbon->TabsCompressed());
    EXPECT_EQ(RectWidth(TabRect(0)), 35);
    EXPECT_EQ(RectWidth(TabRect(1)), 40);
    EXPECT_EQ(RectWidth(TabRect(2)), 45);

    // Far too narrow: each tab keeps 15 pixels and runs past the room.
    form->SetWidth(75);
    Shot(form);
    EXPECT_EQ(RectWidth(TabRect(0)), 15);
    EXPECT_EQ(TabRect(2).right, 60 + 45);

    form->SetWidth(600);
    ribbon->SetAppButtonWidth(34);
    EXPECT_EQ(ribbon->GetAppButtonWidth(), 54);
    ribbon->SetAppButtonWidth(35);
    Shot(form);
    EXPECT_EQ(TabRect(0).left, 41);
    EXPECT_EQ(ribbon->AppButton()->GetWidth(), 35);
    ribbon->SetAppButtonImageIndex(-3);
    EXPECT_EQ(ribbon->GetAppButtonImageIndex(), 0);
}

TEST_F(RibbonTest, CaptionAndMDIButtonsTakeTheRightEnd)
{
    Squares images(16);
    AddTabs({"a"});
    ribbon->SetButtonsImageList(&images);
    ribbon->Buttons()->Add()->SetImageIndex(0);
    ribbon->Buttons()->Add()->SetImageIndex(1);
    ribbon->MDIChildMaximized();
    ribbon->MDIChildMaximized();
    ASSERT_EQ(ribbon->MDIButtons()->Count(), 3);
    const Image img = Show();
    EXPECT_EQ(ribbon->Buttons()->Items(0)->FButtonRect, (RECT{600 - 46, 1, 600 - 24, 23}));
    EXPECT_EQ(ribbon->Buttons()->Items(1)->FButtonRect, (RECT{600 - 24, 1, 600 - 2, 23}));
    EXPECT_EQ(ribbon->MDIButtons()->Items(0)->FButtonRect, (RECT{600 - 70, 1, 600 - 48, 23}));
    EXPECT_EQ(ribbon->MDIButtons()->Items(2)->FButtonRect.left, 600 - 114);
    EXPECT_EQ(ribbon->TabsLeft() + ribbon->RightReserve(), 60 + 116);
    // The images sit centred, one pixel low: (554 + 11 - 8, 1 + 11 - 8 + 1).
    EXPECT_EQ(Px(img, 557, 5), Rgb(Squares::Colour(0)));
    EXPECT_EQ(Px(img, 556, 5), Rgb(clBtnShadow));
    // Restoring while no child stays maximised removes them.
    ribbon->MDIChildRestored();
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 0);
}

// The ribbon of an MDI parent's skinned form and two skinned children.
class RibbonMDITest : public RibbonTest {
protected:
    void SetUp() override
    {
        RibbonTest::SetUp();
        form->SetFormStyle(TFormStyle::fsMDIForm);
        Application->MainForm = form;
        skf = new TbsSkinForm(form);
        skf->SetSkinRibbon(ribbon);
        AddTabs({"a"});
        a = Child("A", 10);
        b = Child("B", 40);
        form->Show();
        Pump();
        for (TForm* f : {a, b}) {
            f->Show();
            Pump();
        }
    }
    TForm* Child(const char* name, int at)
    {
        auto* f = new TForm(Application);
        f->SetName(name);
        f->SetFormStyle(TFormStyle::fsMDIChild);
        f->SetBounds(at, at, 200, 100);
        new TbsSkinForm(f);
        return f;
    }
    void SetState(TForm* f, TWindowState s)
    {
        GetSkinForm(f)->SetWindowState(s);
        Pump();
    }
    // The ribbon's picture at the MDI buttons' place at the strip's right.
    std::vector<uint32_t> ButtonsArea()
    {
        const Image img = Shot(form);
        const POINT o = ribbon->ClientToScreen(POINT{0, 0});
        RECT wr{};
        GetWindowRect(form->Handle(), &wr);
        std::vector<uint32_t> out;
        for (int y = 2; y < 22; ++y)
            for (int x = 600 - 114; x < 600 - 48; ++x) out.push_back(Px(img, o.x - wr.left + x, o.y - wr.top + y));
        return out;
    }
    void ClickButton(int i)
    {
        const RECT r = ribbon->MDIButtons()->Items(i)->FButtonRect;
        Click(ribbon, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    TbsSkinForm* skf = nullptr;
    TForm* a = nullptr;
    TForm* b = nullptr;
};

TEST_F(RibbonMDITest, TheMaximisedChildsButtonsStayWhileAnyChildIsMaximised)
{
    const auto plain = ButtonsArea();
    SetState(b, TWindowState::wsMaximized);
    ASSERT_EQ(ribbon->MDIButtons()->Count(), 3);
    EXPECT_NE(ButtonsArea(), plain);
    SetState(a, TWindowState::wsMaximized);
    SetState(a, TWindowState::wsNormal);
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 3) << "B is still maximised";
    SetState(b, TWindowState::wsNormal);
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 0);
    EXPECT_EQ(ButtonsArea(), plain);
}

TEST_F(RibbonMDITest, ASkinWithoutMDIButtonFacesShowsTheDefaultButtons)
{
    RibbonSkin skin; // its "officetab" has no MDI rectangles
    ribbon->SetSkinData(&skin);
    const auto plain = ButtonsArea();
    SetState(b, TWindowState::wsMaximized);
    ASSERT_EQ(ribbon->MDIButtons()->Count(), 3);
    EXPECT_EQ(ribbon->MDIButtons()->Items(0)->FButtonRect, (RECT{600 - 5 - 22, 1, 600 - 5, 23}));
    EXPECT_NE(ButtonsArea(), plain);
    ClickButton(1);
    EXPECT_EQ(GetSkinForm(b)->GetWindowState(), TWindowState::wsNormal);
    SetState(b, TWindowState::wsNormal);
    ribbon->SetSkinData(nullptr);
}

TEST_F(RibbonMDITest, TheButtonsActOnTheMaximisedChild)
{
    const RECT before = b->BoundsRect();
    SetState(b, TWindowState::wsMaximized);
    ASSERT_EQ(ribbon->MDIButtons()->Count(), 3);
    ClickButton(1); // restore
    EXPECT_EQ(GetSkinForm(b)->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(b->BoundsRect(), before);
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 0);
    SetState(b, TWindowState::wsMaximized);
    ClickButton(2); // minimise
    EXPECT_EQ(GetSkinForm(b)->GetWindowState(), TWindowState::wsMinimized);
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 0);
    SetState(a, TWindowState::wsMaximized);
    ClickButton(0); // close
    Pump();
    EXPECT_FALSE(a->GetVisible());
    EXPECT_EQ(ribbon->MDIButtons()->Count(), 0);
    EXPECT_EQ(GetMaximizedMDIChildSkinForm(), nullptr);
}

TEST_F(RibbonTest, PagesSitUnderTheStripWhateverBoundsTheyAreGiven)
{
    AddTabs({"a", "b"});
    int l, t, w, h;
    ribbon->GetPageRect(l, t, w, h);
    EXPECT_EQ((RECT{l, t, w, h}), (RECT{1, 26, 598, 86}));
    Page(0)->SetBounds(0, 0, 10, 10);
    EXPECT_EQ((RECT{Page(0)->GetLeft(), Page(0)->GetTop(), Page(0)->GetWidth(), Page(0)->GetHeight()}),
              (RECT{1, 26, 598, 86}));

    RibbonSkin skin;
    ribbon->SetSkinData(&skin);
    ribbon->GetPageRect(l, t, w, h);
    EXPECT_EQ((RECT{l, t, w, h}), (RECT{4, 25, 592, 115 - 8 - 21}));
    EXPECT_EQ(Page(0)->GetTop(), 25);
}

TEST_F(RibbonTest, TabIndexKeepsToExistingVisibleTabs)
{
    AddTabs({"a", "b", "c", "d", "e"});
    int changes = 0;
    ribbon->OnChangePage = [&](TObject* s) {
        EXPECT_EQ(s, ribbon);
        ++changes;
    };
    ribbon->SetTabIndex(7);
    EXPECT_EQ(ribbon->GetTabIndex(), 0);
    EXPECT_EQ(changes, 0);

    ribbon->Tabs()->Items(2)->SetVisible(false);
    ribbon->SetTabIndex(2);
    EXPECT_EQ(ribbon->GetTabIndex(), 2);
    EXPECT_TRUE(ribbon->Tabs()->Items(2)->GetVisible());
    EXPECT_TRUE(Page(2)->GetVisible());
    EXPECT_FALSE(Page(0)->GetVisible());
    EXPECT_EQ(changes, 1);

    // Selecting the selected tab shows its hidden page again, quietly.
    Page(2)->SetVisible(false);
    ribbon->SetTabIndex(2);
    EXPECT_TRUE(Page(2)->GetVisible());
    EXPECT_EQ(changes, 1);

    ribbon->SetActivePage(Page(4));
    EXPECT_EQ(ribbon->GetTabIndex(), 4);
    EXPECT_EQ(ribbon->GetActivePage(), Page(4));

    for (int i = 0; i < 5; ++i) ribbon->Tabs()->Items(i)->SetVisible(false);
    ribbon->SetTabIndex(1);
    EXPECT_EQ(ribbon->GetTabIndex(), -1);
}

TEST_F(RibbonTest, HidingTheSelectedTabMovesToAVisibleNeighbour)
{
    AddTabs({"a", "b", "c", "d", "e"});
    ribbon->SetTabIndex(2);
    ribbon->Tabs()->Items(2)->SetVisible(false);
    EXPECT_EQ(ribbon->GetTabIndex(), 3);
    EXPECT_FALSE(Page(2)->GetVisible());

    ribbon->SetTabIndex(4);
    ribbon->Tabs()->Items(4)->SetVisible(false);
    EXPECT_EQ(ribbon->GetTabIndex(), 3);

    // Showing a tab again neither selects it nor shows its page.
    ribbon->Tabs()->Items(4)->SetVisible(true);
    EXPECT_EQ(ribbon->GetTabIndex(), 3);
    EXPECT_FALSE(Page(4)->GetVisible());

    for (int i : {0, 1, 2, 4}) ribbon->Tabs()->Items(i)->SetVisible(false);
    ribbon->Tabs()->Items(3)->SetVisible(false);
    EXPECT_EQ(ribbon->GetTabIndex(), 3);
    EXPECT_FALSE(Page(3)->GetVisible());
}

TEST_F(RibbonTest, MouseKeysAndWheelSelectTabs)
{
    AddTabs({"a", "b", "c"});
    Show();
    const RECT r1 = TabRect(1);
    Down(ribbon, POINT{r1.left + 5, 10});
    Up(ribbon, POINT{r1.left + 5, 10});
    EXPECT_EQ(ribbon->GetTabIndex(), 1);
    EXPECT_TRUE(ribbon->Focused());

    Key(VK_RIGHT);
    EXPECT_EQ(ribbon->GetTabIndex(), 2);
    Key(VK_PRIOR);
    EXPECT_EQ(ribbon->GetTabIndex(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(ribbon->GetTabIndex(), 2);

    const POINT s = At(ribbon, POINT{300, 60});
    headless::Wheel(s.x, s.y, 120);
    Pump();
    EXPECT_EQ(ribbon->GetTabIndex(), 1);
    headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(ribbon->GetTabIndex(), 2);

    // Left from the first tab goes to the application button.
    ribbon->SetTabIndex(0);
    Key(VK_LEFT);
    EXPECT_TRUE(ribbon->AppButton()->Focused());
    EXPECT_EQ(ribbon->GetTabIndex(), 0);

    // The wheel does nothing while the ribbon is not focused.
    headless::Wheel(s.x, s.y, -120);
    Pump();
    EXPECT_EQ(ribbon->GetTabIndex(), 0);
}

TEST_F(RibbonTest, LeftOnTab1WithTab0HiddenStays)
{
    AddTabs({"a", "b"});
    Show();
    ribbon->SetTabIndex(1);
    ribbon->Tabs()->Items(0)->SetVisible(false);
    ribbon->SetFocus();
    Key(VK_LEFT);
    EXPECT_EQ(ribbon->GetTabIndex(), 1);
    EXPECT_TRUE(ribbon->Focused());
}

TEST_F(RibbonTest, ACaptionButtonClickFiresForTheButtonUnderTheRelease)
{
    Squares images(16);
    AddTabs({"a"});
    ribbon->SetButtonsImageList(&images);
    for (int i = 0; i < 3; ++i) {
        TbsRibbonButtonItem* b = ribbon->Buttons()->Add();
        b->SetImageIndex(i);
        b->OnClick = [this, i](TObject* s) {
            EXPECT_EQ(s, ribbon);
            log.push_back("click " + std::to_string(i));
        };
    }
    ribbon->Buttons()->Items(2)->SetEnabled(false);
    Show();
    auto centre = [&](int i) {
        const RECT r = ribbon->Buttons()->Items(i)->FButtonRect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    Down(ribbon, centre(0));
    EXPECT_TRUE(ribbon->Buttons()->Items(0)->FPressed);
    // Pressed and hot: the default look's dark face.
    EXPECT_EQ(Px(Shot(form), ribbon->Buttons()->Items(0)->FButtonRect.left + 1, 3), Rgb(cl3DDkShadow));
    Up(ribbon, centre(1));
    EXPECT_EQ(log, (std::vector<std::string>{"click 1"}));
    EXPECT_FALSE(ribbon->Buttons()->Items(0)->FPressed);
    // A disabled button is never hit.
    Down(ribbon, centre(2));
    Up(ribbon, centre(2));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(RibbonTest, WithoutTabsCaptionButtonsNeverLightOrClick)
{
    Squares images(16);
    ribbon->SetButtonsImageList(&images);
    TbsRibbonButtonItem* b = ribbon->Buttons()->Add();
    b->SetImageIndex(0);
    b->OnClick = [this](TObject*) { log.push_back("click"); };
    const Image before = Show();
    const RECT r = b->FButtonRect;
    Down(ribbon, POINT{r.left + 4, r.top + 4});
    Up(ribbon, POINT{r.left + 4, r.top + 4});
    EXPECT_FALSE(b->FHot);
    EXPECT_TRUE(log.empty());
    // No tab at all: the page area is plain button face.
    EXPECT_EQ(Px(before, 300, 70), Rgb(clBtnFace));
}

TEST_F(RibbonTest, DefaultLookAtChosenPixels)
{
    AddTabs({"abcd", "abcde", "abcdef"});
    Page(0)->SetVisible(false); // the strip and frame behind it
    const Image img = Show();
    const RECT t0 = TabRect(0), t1 = TabRect(1);
    // The strip, the unselected tab and the frame around the page area.
    EXPECT_EQ(Px(img, 580, 5), Rgb(clBtnShadow));
    EXPECT_EQ(Px(img, t1.left + 1, t1.top + 1), Rgb(clBtnShadow));
    EXPECT_EQ(Px(img, 0, 60), Rgb(clBtnShadow));
    // The selected tab is button face down to two rows below its rectangle.
    EXPECT_EQ(Px(img, t0.left + 1, t0.top + 1), Rgb(clBtnFace));
    EXPECT_EQ(Px(img, t0.left + 1, t0.bottom + 1), Rgb(clBtnFace));
    EXPECT_EQ(Px(img, t1.left + 1, t1.bottom + 1), Rgb(clBtnShadow));
    // Unselected captions are light text on the strip.
    EXPECT_TRUE(skinctl::HasColour(img, t1, Rgb(clBtnHighlight)));
    EXPECT_FALSE(skinctl::HasColour(img, RECT{t1.right, 0, t1.right + 1, 24}, Rgb(cl3DDkShadow)));

    // Compressed tabs get a dark divider at the right edge, but not the selected one.
    form->SetWidth(185);
    const Image narrow = Shot(form);
    EXPECT_EQ(Px(narrow, TabRect(1).right, 5), Rgb(cl3DDkShadow));
    EXPECT_EQ(Px(narrow, TabRect(0).right - 1, 5), Rgb(clBtnFace));

    // The shown page paints button face.
    Page(0)->SetVisible(true);
    form->SetWidth(600);
    EXPECT_EQ(Px(Shot(form), 300, 80), Rgb(clBtnFace));
}

TEST_F(RibbonTest, SkinnedLookAtChosenPixels)
{
    RibbonSkin skin;
    AddTabs({"abcd", "abcde", "abcdef"});
    ribbon->SetSkinData(&skin);
    Image img = Show();
    const RECT t0 = TabRect(0), t1 = TabRect(1), t2 = TabRect(2);
    EXPECT_EQ(t0.bottom, 21);
    EXPECT_EQ(Px(img, t0.left + 1, 2), Rgb(kActive));
    EXPECT_EQ(Px(img, t1.left + 1, 2), Rgb(kStrip));
    EXPECT_EQ(Px(img, 590, 10), Rgb(kStrip));
    // Borders of the page area and the tiled client part on the page.
    EXPECT_EQ(Px(img, 1, 60), Rgb(kBorder));
    EXPECT_EQ(Px(img, 598, 60), Rgb(kBorder));
    EXPECT_EQ(Px(img, 300, 113), Rgb(kBorder));
    EXPECT_EQ(Px(img, 300, 80), Rgb(kClient));

    // Hover, then focus.
    MoveTo(ribbon, POINT{t2.left + 3, 5});
    img = Shot(form);
    EXPECT_EQ(Px(img, t2.left + 1, 2), Rgb(kHot));
    ribbon->SetFocus();
    img = Shot(form);
    EXPECT_EQ(Px(img, t0.left + 1, 2), Rgb(kFocus));
    // Without a focus face the focused selected tab keeps its active face.
    skin.tab->FocusTabRect = {};
    ribbon->Invalidate();
    EXPECT_EQ(Px(Shot(form), t0.left + 1, 2), Rgb(kActive));

    // No visible tab: the page area itself takes the client part.
    for (int i = 0; i < 3; ++i) ribbon->Tabs()->Items(i)->SetVisible(false);
    EXPECT_EQ(Px(Shot(form), 300, 80), Rgb(kClient));
}

TEST_F(RibbonTest, ASkinChangeRepaintsTheStripAndThePage)
{
    RibbonSkin skin;
    AddTabs({"abcd", "abcde"});
    Image img = Show();
    EXPECT_EQ(Px(img, 300, 80), Rgb(clBtnFace));
    EXPECT_EQ(Px(img, TabRect(0).left + 1, 2), Rgb(clBtnFace));
    ribbon->SetSkinData(&skin);
    img = Shot(form);
    EXPECT_EQ(Px(img, 300, 80), Rgb(kClient));
    EXPECT_EQ(Px(img, TabRect(0).left + 1, 2), Rgb(kActive));
    EXPECT_EQ(Page(0)->GetTop(), 25);
    // The skin forgotten (a new one loading): the default look again.
    ribbon->BeforeChangeSkinData();
    ribbon->SetSkinData(nullptr);
    ribbon->ChangeSkinData();
    img = Shot(form);
    EXPECT_EQ(Px(img, 300, 80), Rgb(clBtnFace));
    EXPECT_EQ(Page(0)->GetTop(), 26);
}

TEST_F(RibbonTest, ProgramSkinDrawsTheStripFromItsOwnPicture)
{
    skinctl::DefaultSkin program;
    AddTabs({"abcd", "abcde"});
    ribbon->SetSkinData(&program.data);
    const Image img = Show();
    ASSERT_TRUE(ribbon->Skinned());
    EXPECT_EQ(ribbon->TabStripHeight(), 25);
    // The active face is white at its top; the strip around it is not.
    const RECT t0 = TabRect(0), t1 = TabRect(1);
    EXPECT_NE(Px(img, t0.left + 10, 3), Px(img, t1.left + 10, 3));
}

TEST_F(RibbonTest, APageFreedWhileTheRibbonLivesLeavesItsTab)
{
    AddTabs({"a", "b", "c"});
    Show();
    delete Page(1);
    EXPECT_EQ(ribbon->Tabs()->Items(1)->GetPage(), nullptr);
    EXPECT_EQ(ribbon->IndexOfPage(nullptr), 1);
    ribbon->SetTabIndex(1);
    Shot(form); // paints with an empty caption
    EXPECT_EQ(RectWidth(TabRect(1)), 30);

    // Deleting a tab at run time frees its page.
    TbsRibbonPage* p2 = Page(2);
    bool freed = false;
    struct Watch : TComponent {
        Watch(TComponent* o, TComponent* w, bool& f) : TComponent(o), flag(f) { w->FreeNotification(this); }
        void Notification(TComponent*, TOperation op) override
        {
            if (op == TOperation::opRemove) flag = true;
        }
        bool& flag;
    };
    new Watch(form, p2, freed);
    ribbon->Tabs()->DeleteTab(2);
    EXPECT_TRUE(freed);
    EXPECT_EQ(ribbon->Tabs()->Count(), 2);
}

TEST_F(RibbonTest, NewPagesGetTheFirstFreeNameAndAreSelected)
{
    EXPECT_EQ(MakeUniquePageName("bsRibbonPage%d", nullptr), "bsRibbonPage1");
    auto* taken1 = new TbsRibbonPage(form);
    taken1->SetName("bsRibbonPage1");
    auto* taken2 = new TbsRibbonPage(form);
    taken2->SetName("bsRibbonPage2");
    AddTabs({"a"});
    TbsRibbonTab* tab = ribbon->Tabs()->Add();
    TbsRibbonPage* page = AddPageForTab(ribbon->Tabs(), tab);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "bsRibbonPage3");
    EXPECT_EQ(page->GetCaption(), "bsRibbonPage3");
    EXPECT_EQ(ribbon->GetTabIndex(), 1);
    EXPECT_EQ(page->GetTop(), 26);

    // Copying the tabs keeps each tab's page.
    TbsRibbon* other = new TbsRibbon(form);
    other->SetParent(form);
    other->SetTabs(*ribbon->Tabs());
    ASSERT_EQ(other->Tabs()->Count(), 2);
    EXPECT_EQ(other->Tabs()->Items(1)->GetPage(), page);
}

TEST_F(RibbonTest, ARibbonOnASkinnedFormIsWholeAgainAfterMinimiseAndRestore)
{
    RibbonSkin skin;
    auto* sf = new TbsSkinForm(form);
    sf->SetSkinRibbon(ribbon);
    AddTabs({"abcd", "abcde"});
    ribbon->SetSkinData(&skin);
    form->Show();
    Pump();
    auto tabPixel = [&] {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        const POINT p = ribbon->ClientToScreen(POINT{TabRect(0).left + 1, 2});
        RECT wr{};
        GetWindowRect(form->Handle(), &wr);
        return Px(img, p.x - wr.left, p.y - wr.top);
    };
    ASSERT_EQ(tabPixel(), Rgb(kActive));
    sf->SetWindowState(TWindowState::wsMinimized);
    Pump();
    EXPECT_TRUE(IsIconic(form->Handle()));
    ShowWindow(form->Handle(), SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsIconic(form->Handle()));
    EXPECT_EQ(tabPixel(), Rgb(kActive));
    EXPECT_EQ(ribbon->GetTabIndex(), 0);
    EXPECT_TRUE(Page(0)->GetVisible());
}

} // namespace
