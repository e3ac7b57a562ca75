// The application menu: opening from the application button and closing by
// click, entry, Enter and Escape; entry layout and page placement; keys and
// mouse on the entries; the default and skinned look at chosen pixels; the
// size grip's hit code and the entry scroll bar.

#include "support/RibbonKit.h"

#include "platform/components/Edit.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Screen.h"
#include "platform/win/Messages.h"
#include "skin/controls/bsSkinScrollBar.h"
#include "skin/windows/bsSkinForm.h"

using namespace ribbontest;
using namespace win;

namespace {

class AppMenuTest : public RibbonTest {
protected:
    TbsAppMenu* menu = nullptr;

    void SetUp() override
    {
        RibbonTest::SetUp();
        menu = new TbsAppMenu(form);
        menu->SetParent(form);
        menu->Font()->SetName(kTestFontFace);
        menu->Font()->SetHeight(14);
        ribbon->SetAppMenu(menu);
        menu->SetRibbon(ribbon);
        menu->OnShowMenu = [this](TObject* s) { log.push_back(s == ribbon ? "show" : "show?"); };
        menu->OnHideMenu = [this](TObject* s) { log.push_back(s == ribbon ? "hide" : "hide?"); };
        ribbon->OnMenuClose = [this](TObject* s) { log.push_back(s == ribbon ? "close" : "close?"); };
    }
    TbsAppMenuItem* Command(const char* caption)
    {
        TbsAppMenuItem* it = menu->Items()->Add();
        it->SetCaption(caption);
        it->OnClick = [this, caption](TObject* s) {
            log.push_back(std::string(s == ribbon ? "click " : "click? ") + caption);
        };
        return it;
    }
    TbsAppMenuItem* PageEntry(const char* caption)
    {
        auto* page = new TbsAppMenuPage(form);
        page->SetOwnerMenu(menu);
        page->SetVisible(false);
        TbsAppMenuItem* it = menu->Items()->Add();
        it->SetCaption(caption);
        it->SetPage(page);
        return it;
    }
    // command, command, page, page, command
    void Standard()
    {
        AddTabs({"a", "b"});
        Command("new");
        Command("open");
        PageEntry("recent");
        PageEntry("options");
        Command("exit");
        menu->SetActivePage(nullptr); // the entries' pages selected themselves
    }
    POINT Centre(int i)
    {
        const RECT r = menu->Items()->Items(i)->FItemRect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Open()
    {
        form->Show();
        Pump();
        Click(ribbon->AppButton(), POINT{10, 10});
        Shot(form);
    }
};

TEST_F(AppMenuTest, EntriesAreLaidOutDownTheLeftColumn)
{
    Command("a");
    Command("b");
    PageEntry("c");
    PageEntry("d");
    menu->SetBounds(0, 0, 600, 400);
    menu->CalcItemRects();
    EXPECT_EQ(menu->Items()->Items(0)->FItemRect, (RECT{8, 7, 92, 35}));
    EXPECT_EQ(menu->Items()->Items(1)->FItemRect, (RECT{8, 35, 92, 63}));
    EXPECT_EQ(menu->Items()->Items(2)->FItemRect, (RECT{0, 71, 100, 106}));
    EXPECT_EQ(menu->Items()->Items(3)->FItemRect, (RECT{0, 114, 100, 149}));
    int mn, mx, pg;
    menu->GetItemScrollInfo(mn, mx, pg);
    EXPECT_EQ(mx, 157);
    EXPECT_EQ(pg, 393);
    EXPECT_EQ(menu->Items()->Items(2)->GetCaption(), "c");
    EXPECT_EQ(menu->Items()->Add()->GetCaption(), "TbsAppMenuItem4");
    menu->SetItemWidth(60);
    EXPECT_EQ(menu->GetItemWidth(), 100);

    // A list that starts with a page entry starts below the top line, and
    // the content height follows the same walk.
    menu->Items()->Items(0)->SetVisible(false);
    menu->Items()->Items(1)->SetVisible(false);
    menu->CalcItemRects();
    EXPECT_EQ(menu->Items()->Items(2)->FItemRect.top, 38);
    menu->GetItemScrollInfo(mn, mx, pg);
    EXPECT_EQ(mx, menu->Items()->Items(4)->FItemRect.bottom);
}

TEST_F(AppMenuTest, PagesTakeThePageAreaOrTheirDefaultWidth)
{
    PageEntry("a");
    TbsAppMenuPage* page = menu->Items()->Items(0)->GetPage();
    menu->SetBounds(0, 0, 600, 400);
    int l, t, w, h;
    menu->GetPageArea(l, t, w, h);
    EXPECT_EQ((RECT{l, t, w, h}), (RECT{100, 25, 475, 350}));
    menu->SetActivePage(page);
    EXPECT_EQ(page->Parent(), menu);
    EXPECT_EQ((RECT{page->GetLeft(), page->GetTop(), page->GetWidth(), page->GetHeight()}),
              (RECT{100, 25, 475, 350}));
    page->SetDefaultWidth(300);
    page->SetBounds(0, 0, 400, 10);
    EXPECT_EQ(page->GetWidth(), 300);
    EXPECT_EQ(page->GetLeft(), 100);
    page->SetBounds(0, 0, 476, 10);
    EXPECT_EQ(page->GetWidth(), 475);
    page->SetDefaultWidth(900);
    EXPECT_EQ(page->GetWidth(), 475);
}

TEST_F(AppMenuTest, TheApplicationButtonOpensTheMenuOverTheFormAndClosesIt)
{
    Standard();
    menu->SetActivePage(menu->Items()->Items(3)->GetPage());
    Open();
    ASSERT_TRUE(menu->GetVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"show"}));
    EXPECT_EQ((RECT{menu->GetLeft(), menu->GetTop(), menu->GetWidth(), menu->GetHeight()}),
              (RECT{0, 25, 600, 275}));
    EXPECT_EQ(menu->SelectedIndex(), 3);
    EXPECT_TRUE(menu->Focused());
    EXPECT_TRUE(ribbon->AppButton()->GetDown());
    // The page is unlocked and placed in the menu's page area.
    TbsAppMenuPage* page = menu->GetActivePage();
    EXPECT_FALSE(page->RecalcLocked);
    EXPECT_EQ(page->GetLeft(), 100);

    // A click on the button closes it again.
    log.clear();
    Click(ribbon->AppButton(), POINT{10, 10});
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_FALSE(ribbon->AppButton()->GetDown());
    EXPECT_EQ(log, (std::vector<std::string>{"close", "hide"}));
}

TEST_F(AppMenuTest, TheApplicationButtonOpensTheMenuFromTheKeyboard)
{
    Standard();
    menu->Items()->Items(0)->SetEnabled(false);
    form->Show();
    Pump();
    ribbon->AppButton()->SetFocus();
    Key(VK_DOWN);
    ASSERT_TRUE(menu->GetVisible());
    // The first entry cannot be chosen: the selection moves on.
    EXPECT_EQ(menu->SelectedIndex(), 1);
    ribbon->HideAppMenu(nullptr);
    ribbon->AppButton()->SetFocus();
    Key(VK_RETURN);
    EXPECT_TRUE(menu->GetVisible());
    ribbon->HideAppMenu(nullptr);
    ribbon->AppButton()->SetFocus();
    Key(VK_RIGHT);
    EXPECT_TRUE(ribbon->Focused());
}

TEST_F(AppMenuTest, WithoutAMenuTheButtonDropsDownItsPopupMenu)
{
    AddTabs({"a"});
    ribbon->SetAppMenu(nullptr);
    auto* host = new skinctl::MenuHost(form);
    auto* popup = new TbsSkinPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->Caption = "One";
    popup->Items()->Add(item);
    ribbon->SetAppButtonPopupMenu(popup);
    form->Show();
    Pump();
    Click(ribbon->AppButton(), POINT{10, 10});
    EXPECT_TRUE(host->engine->MenuOpen);
    EXPECT_TRUE(ribbon->AppButton()->GetDown());
    host->engine->CloseMenu();
    Pump();
    EXPECT_FALSE(ribbon->AppButton()->GetDown());
    EXPECT_EQ(log, (std::vector<std::string>{"close"}));
    // A freed popup menu is let go.
    delete popup;
    EXPECT_EQ(ribbon->GetAppButtonPopupMenu(), nullptr);
    EXPECT_EQ(ribbon->AppButton()->GetSkinPopupMenu(), nullptr);
}

TEST_F(AppMenuTest, EnterOnACommandClosesTheMenuThenRunsIt)
{
    Standard();
    Open();
    log.clear();
    ASSERT_EQ(menu->SelectedIndex(), 0);
    Key(VK_RETURN);
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"click new", "close", "hide"}));
}

TEST_F(AppMenuTest, KeysSkipEntriesThatCannotBeChosen)
{
    Standard();
    menu->Items()->Items(1)->SetEnabled(false);
    menu->Items()->Items(3)->SetVisible(false);
    Open();
    Key(VK_UP);
    EXPECT_EQ(menu->SelectedIndex(), 0);
    Key(VK_DOWN);
    EXPECT_EQ(menu->SelectedIndex(), 2);
    EXPECT_EQ(menu->GetActivePage(), menu->Items()->Items(2)->GetPage());
    EXPECT_TRUE(menu->GetActivePage()->GetVisible());
    Key(VK_DOWN);
    EXPECT_EQ(menu->SelectedIndex(), 4);
    Key(VK_PRIOR);
    EXPECT_EQ(menu->SelectedIndex(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(menu->SelectedIndex(), 4);
    // The page that stopped being active is hidden and locked again.
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(menu->SelectedIndex(), 0);
    EXPECT_EQ(menu->GetActivePage(), menu->Items()->Items(2)->GetPage());

    // Enter on a page entry: nothing without a first control, else its focus.
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_TRUE(menu->GetVisible());
    EXPECT_TRUE(menu->Focused());
    auto* edit = new TEdit(form);
    edit->SetParent(menu->GetActivePage());
    edit->SetBounds(10, 10, 100, 20);
    menu->GetActivePage()->SetFirstActiveControl(edit);
    Key(VK_TAB);
    EXPECT_TRUE(edit->Focused());
    EXPECT_TRUE(menu->GetVisible());
    delete edit;
    EXPECT_EQ(menu->GetActivePage()->GetFirstActiveControl(), nullptr);
}

TEST_F(AppMenuTest, AClickRunsOnlyTheCommandPressedAndReleasedOn)
{
    Standard();
    Open();
    log.clear();
    Down(menu, Centre(0));
    Up(menu, Centre(1));
    EXPECT_TRUE(menu->GetVisible());
    EXPECT_EQ(menu->SelectedIndex(), 0);
    EXPECT_TRUE(log.empty());

    // A press on a page entry shows its page and keeps the menu.
    Down(menu, Centre(3));
    Up(menu, Centre(3));
    EXPECT_EQ(menu->GetActivePage(), menu->Items()->Items(3)->GetPage());
    EXPECT_TRUE(menu->GetVisible());

    Down(menu, Centre(4));
    Up(menu, Centre(4));
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"click exit", "close", "hide"}));
}

TEST_F(AppMenuTest, EscapeClosesTheMenuOnlyOnTheActiveSkinnedForm)
{
    Standard();
    auto* sf = new TbsSkinForm(form);
    Open();
    log.clear();
    // Without the skinned form's link Escape does nothing.
    Key(VK_ESCAPE);
    EXPECT_TRUE(menu->GetVisible());
    sf->SetSkinRibbon(ribbon);
    ASSERT_EQ(Screen->ActiveForm(), form);
    Key(VK_ESCAPE);
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"close", "hide"}));
    // The hook is gone with the menu: the application's handler sees Escape again.
    int seen = 0;
    Application->OnMessage = [&](MSG& m, bool&) {
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) ++seen;
    };
    Key(VK_ESCAPE);
    EXPECT_EQ(seen, 1);
}

TEST_F(AppMenuTest, DefaultLookAtChosenPixels)
{
    Standard();
    menu->SetActivePage(menu->Items()->Items(2)->GetPage());
    Open();
    Key(VK_PRIOR); // the first command selected, the page stays
    const Image img = Shot(form);
    const int top = menu->GetTop();
    auto at = [&](int x, int y) { return Px(img, x, top + y); };
    // The selected command: button face, a dark frame, two rows taller.
    const RECT c0 = menu->Items()->Items(0)->FItemRect;
    EXPECT_EQ(at(c0.left, c0.top + 5), Rgb(cl3DDkShadow));
    EXPECT_EQ(at(c0.left + 2, c0.top + 2), Rgb(clBtnFace));
    EXPECT_EQ(at(c0.left + 2, c0.bottom), Rgb(clBtnFace));
    EXPECT_EQ(at(c0.left + 2, c0.bottom + 2), Rgb(clBtnShadow));
    // The other command is plain, the background button shadow.
    const RECT c1 = menu->Items()->Items(1)->FItemRect;
    EXPECT_EQ(at(c1.left + 2, c1.top + 4), Rgb(clBtnShadow));
    EXPECT_TRUE(skinctl::HasColour(img, RECT{c1.left, top + c1.top, c1.right, top + c1.bottom},
                                   Rgb(clBtnHighlight)));
    // The active page entry: a face with the left-pointing arrow in window colour.
    const RECT p2 = menu->Items()->Items(2)->FItemRect;
    EXPECT_EQ(at(p2.left + 2, p2.top + 2), Rgb(clBtnFace));
    EXPECT_TRUE(skinctl::HasColour(img, RECT{p2.right - 5, top + p2.top, p2.right, top + p2.bottom + 2},
                                   Rgb(clWindow)));
    // The page itself is window colour.
    TbsAppMenuPage* page = menu->GetActivePage();
    EXPECT_EQ(at(page->GetLeft() + 20, page->GetTop() + 20), Rgb(clWindow));

    // A disabled selected entry still shows as selected in this look.
    menu->Items()->Items(0)->SetEnabled(false);
    EXPECT_EQ(Px(Shot(form), c0.left + 2, top + c0.top + 2), Rgb(clBtnFace));
}

TEST_F(AppMenuTest, SkinnedLookAtChosenPixels)
{
    RibbonSkin skin;
    Standard();
    menu->SetSkinData(&skin);
    ribbon->SetSkinData(&skin);
    menu->SetActivePage(menu->Items()->Items(2)->GetPage());
    Open();
    Key(VK_PRIOR);
    Image img = Shot(form);
    const int top = menu->GetTop();
    auto at = [&](const Image& i, int x, int y) { return Px(i, x, top + y); };
    const RECT c0 = menu->Items()->Items(0)->FItemRect;
    const RECT c1 = menu->Items()->Items(1)->FItemRect;
    const RECT p2 = menu->Items()->Items(2)->FItemRect;
    const RECT p3 = menu->Items()->Items(3)->FItemRect;
    EXPECT_EQ(RectHeight(c0), 24);
    EXPECT_EQ(RectHeight(p2), 30);
    EXPECT_EQ(at(img, c0.left + 1, c0.top + 1), Rgb(kItem));
    EXPECT_NE(at(img, c1.left + 1, c1.top + 1), Rgb(kItem));
    EXPECT_EQ(at(img, p2.left + 1, p2.top + 1), Rgb(kPageItemActive));
    EXPECT_NE(at(img, p3.left + 1, p3.top + 1), Rgb(kPageItem));
    // The page frame around the active page, the page's tiled client part.
    TbsAppMenuPage* page = menu->GetActivePage();
    EXPECT_EQ(at(img, page->GetLeft() - 2, page->GetTop() + 20), Rgb(kMenuBorder));
    EXPECT_EQ(at(img, page->GetLeft() + 20, page->GetTop() + 20), Rgb(kMenuClient));

    // Hovering the other page entry gives it the plain page face.
    MoveTo(menu, Centre(3));
    img = Shot(form);
    EXPECT_EQ(at(img, p3.left + 1, p3.top + 1), Rgb(kPageItem));
    // A disabled selected entry shows no face in the skinned look.
    MoveTo(ribbon, POINT{300, 10});
    menu->Items()->Items(0)->SetEnabled(false);
    EXPECT_NE(at(Shot(form), c0.left + 1, c0.top + 1), Rgb(kItem));
}

TEST_F(AppMenuTest, AltClosesTheMenuAndHandsTheRibbonTheKeyboard)
{
    RibbonSkin skin;
    Standard();
    menu->SetSkinData(&skin);
    ribbon->SetSkinData(&skin);
    auto* sf = new TbsSkinForm(form);
    sf->SetSkinRibbon(ribbon);
    Open();
    const int top = menu->GetTop();
    const RECT c0 = menu->Items()->Items(0)->FItemRect;
    ASSERT_EQ(Px(Shot(form), c0.left + 1, top + c0.top + 1), Rgb(kItem));
    log.clear();
    Key(VK_MENU);
    EXPECT_FALSE(menu->GetVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"close", "hide"}));
    EXPECT_TRUE(ribbon->Focused());
    EXPECT_FALSE(ribbon->AppButton()->GetDown());
    // The form's client shows again where the menu was.
    EXPECT_NE(Px(Shot(form), c0.left + 1, top + c0.top + 1), Rgb(kItem));
    // With no menu shown Alt still gives the ribbon the keyboard, and runs no handler.
    menu->SetFocus();
    log.clear();
    Key(VK_MENU);
    EXPECT_TRUE(ribbon->Focused());
    EXPECT_TRUE(log.empty());
}

TEST_F(AppMenuTest, TheFormAndItsRibbonForgetEachOtherWhenEitherGoes)
{
    auto* sf = new TbsSkinForm(form);
    sf->SetSkinRibbon(ribbon);
    EXPECT_EQ(ribbon->SkinForm(), sf);
    EXPECT_EQ(sf->GetSkinRibbon(), ribbon);
    // Another ribbon takes the place: the first one no longer names the form.
    auto* second = new TbsRibbon(form);
    second->SetParent(form);
    sf->SetSkinRibbon(second);
    EXPECT_EQ(ribbon->SkinForm(), nullptr);
    EXPECT_EQ(second->SkinForm(), sf);
    delete second;
    EXPECT_EQ(sf->GetSkinRibbon(), nullptr);
    sf->SetSkinRibbon(ribbon);
    delete sf;
    EXPECT_EQ(ribbon->SkinForm(), nullptr);
    // Escape with the form gone does nothing but reach the application.
    Standard();
    Open();
    Key(VK_ESCAPE);
    EXPECT_TRUE(menu->GetVisible());
}

TEST_F(AppMenuTest, TheGripAnswersOnlyOnASizableRestoredForm)
{
    Standard();
    auto* sf = new TbsSkinForm(form);
    form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    sf->SetSkinRibbon(ribbon);
    Open();
    const POINT corner = At(menu, POINT{menu->GetWidth() - 3, menu->GetHeight() - 3});
    const POINT inside = At(menu, POINT{menu->GetWidth() - 13, menu->GetHeight() - 3});
    auto hit = [&](POINT p) { return menu->Perform(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)); };
    EXPECT_EQ(hit(corner), HTBOTTOMRIGHT);
    EXPECT_NE(hit(inside), HTBOTTOMRIGHT);
    form->SetBorderStyle(TFormBorderStyle::bsSingle);
    EXPECT_NE(hit(corner), HTBOTTOMRIGHT);
    form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    sf->SetSkinRibbon(nullptr);
    EXPECT_NE(hit(corner), HTBOTTOMRIGHT);
}

TEST_F(AppMenuTest, AShortMenuGetsAScrollBarThatKeepsTheSelectionInView)
{
    Standard();
    for (int i = 0; i < 2; ++i) Command("more");
    Open();
    EXPECT_EQ(menu->ScrollBar(), nullptr); // 241 pixels of entries fit in 275
    for (int i = 0; i < 4; ++i) Command("more");
    form->SetHeight(160);
    Pump();
    ASSERT_NE(menu->ScrollBar(), nullptr);
    EXPECT_TRUE(menu->ScrollBar()->GetVisible());
    EXPECT_EQ(menu->ScrollBar()->GetLeft(), menu->GetWidth() - 19);
    Key(VK_NEXT);
    EXPECT_EQ(menu->SelectedIndex(), 10);
    EXPECT_GT(menu->ScrollPos(), 0);
    menu->CalcItemRects();
    EXPECT_LE(menu->Items()->Items(10)->FItemRect.bottom, menu->GetHeight());
    form->SetHeight(600);
    Pump();
    EXPECT_EQ(menu->ScrollBar(), nullptr);
}

// Shrunk so that it scrolls and scrolled down, the menu grown back taller
// than its entries shows them from the first one again (the selected first
// command where it was), not still scrolled by the old offset.
TEST_F(AppMenuTest, GrownBackTallerTheMenuShowsItsFirstEntriesAgain)
{
    Standard();
    for (int i = 0; i < 6; ++i) Command("more");
    form->SetHeight(600);
    Open();
    ASSERT_EQ(menu->ScrollBar(), nullptr);
    ASSERT_EQ(menu->SelectedIndex(), 0);
    const RECT first = menu->Items()->Items(0)->FItemRect;
    auto firstShown = [&] {
        const Image img = Shot(form);
        const int top = menu->GetTop();
        return Px(img, first.left, top + first.top + 5) == Rgb(cl3DDkShadow) &&
               Px(img, first.left + 2, top + first.top + 2) == Rgb(clBtnFace);
    };
    EXPECT_TRUE(firstShown());
    form->SetHeight(160);
    Pump();
    ASSERT_NE(menu->ScrollBar(), nullptr);
    menu->ScrollBar()->SetPosition(1000); // dragged to the end
    Pump();
    ASSERT_GT(menu->ScrollPos(), 0);
    EXPECT_FALSE(firstShown());
    form->SetHeight(600);
    Pump();
    EXPECT_EQ(menu->ScrollBar(), nullptr);
    EXPECT_EQ(menu->ScrollPos(), 0);
    EXPECT_TRUE(firstShown());
}

} // namespace
