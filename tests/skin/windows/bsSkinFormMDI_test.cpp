// Skinned MDI on the headless display: children in the parent's client
// window, the Window menu, maximised children with their buttons in the
// main menu bar, minimised children lined up, and the tabs bar.

#include "platform/components/Form.h"
#include "platform/components/MainMenu.h"
#include "platform/components/MenuItem.h"
#include "platform/components/Panel.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMDITabsBar.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include "support/FormTestKit.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace win;

namespace {

// Gives the path of a skin file below the bin folder. An unset and an empty QUENLO_BIN_DIR are
// treated alike: both fall back to "../bin", which depends on the working directory the tests are
// started from.
std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// Fixture with a parent form, its Window menu, a main menu bar and a tabs bar. SetUp builds the
// parent but leaves it hidden, so a test can still call UseSkin, change the bars and make children
// before ShowAll puts everything on the display. The skin is off unless a test asks for it.
class MDITest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        main = new TForm(Application);
        main->SetName("Main");
        main->SetCaption("Main");
        // The style is set before the form is first shown; the last test takes the other order,
        // with the window handle made first.
        main->SetFormStyle(TFormStyle::fsMDIForm);
        main->SetBounds(50, 50, 700, 500);
        Application->MainForm = main;
        mainSkf = new TbsSkinForm(main);
        menu = new TMainMenu(main);
        auto* file = new TMenuItem(main);
        file->Caption = "&File";
        auto* open = new TMenuItem(main);
        open->Caption = "&Open";
        file->Add(open);
        menu->Items()->Add(file);
        window = new TMenuItem(main);
        window->Caption = "&Window";
        menu->Items()->Add(window);
        main->SetWindowMenu(window);
        bar = new TbsSkinMainMenuBar(main);
        bar->SetParent(main);
        // Each bar is linked with the skin form in both directions: the bar is given the form
        // here, and the form is given the bar through SetMainMenuBar or SetMDITabsBar.
        bar->SetSkinForm(mainSkf);
        bar->SetMainMenu(menu);
        mainSkf->SetMainMenuBar(bar);
        tabs = new TbsSkinMDITabsBar(main);
        tabs->SetAlign(TAlign::alBottom);
        tabs->SetParent(main);
        tabs->SetSkinForm(mainSkf);
        mainSkf->SetMDITabsBar(tabs);
    }

    // Makes a child but does not show it, so a test can still set border icons, a menu or handlers
    // on it. The name matters as well as the caption, because the entries of the Window menu and
    // of the tabs' list menu are named after it. Children made without a position lie exactly on
    // top of each other.
    TForm* NewChild(const std::string& name, int x = 10, int y = 10)
    {
        auto* child = new TForm(Application);
        child->SetName(name);
        child->SetCaption(name);
        child->SetFormStyle(TFormStyle::fsMDIChild);
        child->SetBounds(x, y, 240, 160);
        auto* skf = new TbsSkinForm(child);
        // The flag is read once, while the child is made, so UseSkin has to run before NewChild
        // for the child to be skinned.
        if (useSkin) skf->SetSkinData(&skin);
        return child;
    }

    // Shows the parent first and then the children in the order given, pumping after each so that
    // its activation is handled before the next. The last form in the list therefore ends up
    // active. An empty list shows the parent alone.
    void ShowAll(std::vector<TForm*> forms)
    {
        main->Show();
        Pump();
        for (TForm* f : forms) {
            f->Show();
            Pump();
        }
        PaintAllNow();
    }

    // Loads the skin and hands it to the parent and both bars; children pick it up later in
    // NewChild. The assertion leaves only this helper, so after a failed load useSkin stays false
    // and nothing is given the skin.
    void UseSkin()
    {
        stored.LoadFromCompressedFile(SkinFile("skin1.skn"));
        ASSERT_TRUE(skin.LoadStoredSkin(stored)) << skin.LastError;
        useSkin = true;
        mainSkf->SetSkinData(&skin);
        bar->SetSkinData(&skin);
        tabs->SetSkinData(&skin);
    }

    // Lists the Window menu in order by item name, with a star after a checked entry, so one
    // comparison covers order, names and check marks: a checked ChildC reads
    // "ChildC_SKFCHILDITEM*".
    std::vector<std::string> WindowEntries()
    {
        std::vector<std::string> out;
        for (int i = 0; i < window->Count(); ++i)
            out.push_back(window->Items(i)->GetName() + (window->Items(i)->GetChecked() ? "*" : ""));
        return out;
    }

    // The area the skin form reserves for children, in the parent's client coordinates. It is
    // computed anew at each call, so a copy taken before a resize no longer fits.
    RECT ClientArea()
    {
        RECT r{};
        mainSkf->GetMDIClientArea(r);
        return r;
    }

    TForm* main = nullptr;
    TbsSkinForm* mainSkf = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem* window = nullptr;
    TbsSkinMainMenuBar* bar = nullptr;
    TbsSkinMDITabsBar* tabs = nullptr;
    TbsCompressedStoredSkin stored;
    // The forms and bars are handed the address of this object, so it is a fixture member and not
    // a local of UseSkin.
    TbsSkinData skin;
    bool useSkin = false;
};

TEST_F(MDITest, ChildrenLiveInTheClientWindowAndTheLastShownIsActive)
{
    // A covers x 10 to 250 and y 10 to 170, while B starts at x 60. The later click at (20, 150)
    // in the client window therefore lands on A, clear of B.
    TForm* a = NewChild("ChildA", 10, 10);
    TForm* b = NewChild("ChildB", 60, 40);
    ShowAll({a, b});
    ASSERT_NE(main->MDIClient(), nullptr);
    EXPECT_EQ(GetParent(a->Handle()), main->MDIClient()->Handle());
    EXPECT_EQ(main->MDIChildCount(), 2);
    EXPECT_EQ(main->ActiveMDIChild(), b);
    EXPECT_TRUE(GetSkinForm(b)->FormActive());
    EXPECT_FALSE(GetSkinForm(a)->FormActive());
    // The client window fills what the bars leave.
    const RECT area = ClientArea();
    EXPECT_EQ(area.top, bar->GetHeight());
    EXPECT_EQ(area.bottom, main->ClientHeight() - tabs->GetHeight());
    EXPECT_EQ(main->MDIClient()->BoundsRect(), area);
    // A click on the hidden part of the first child brings it forward.
    Click(main->MDIClient(), POINT{20, 150});
    EXPECT_EQ(main->ActiveMDIChild(), a);
    EXPECT_TRUE(GetSkinForm(a)->FormActive());
    EXPECT_FALSE(GetSkinForm(b)->FormActive());
    // Activating a child does not take the active state from the parent: both count as active at
    // once.
    EXPECT_TRUE(main->Active());
}

TEST_F(MDITest, TheWindowMenuListsTheChildrenAndChecksTheActiveOne)
{
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    TForm* c = NewChild("ChildC");
    ShowAll({a, b, c});
    EXPECT_EQ(WindowEntries(), (std::vector<std::string>{"ChildA_SKFCHILDITEM", "ChildB_SKFCHILDITEM",
                                                          "ChildC_SKFCHILDITEM*"}));
    // Its entry brings a child forward.
    window->Items(0)->Click();
    // The activation and the moved check mark are read only after the queue has been pumped.
    Pump();
    EXPECT_EQ(main->ActiveMDIChild(), a);
    EXPECT_EQ(WindowEntries()[0], "ChildA_SKFCHILDITEM*");
    EXPECT_EQ(WindowEntries()[2], "ChildC_SKFCHILDITEM");
    b->SetCaption("Renamed");
    // The new caption reaches the entry at once, with no pump in between, and the entry keeps its
    // place in the menu.
    EXPECT_EQ(window->Items(1)->Caption, "Renamed");
    // A stray entry goes with the last child.
    auto* stray = new TMenuItem(main);
    // No child is called Gone, so this item has the entries' name ending but no form behind it.
    stray->SetName("Gone_SKFCHILDITEM");
    window->Add(stray);
    // Hiding is enough to drop a child from the menu; the three forms still exist at this point.
    a->Hide();
    b->Hide();
    c->Hide();
    Pump();
    EXPECT_TRUE(WindowEntries().empty());
}

TEST_F(MDITest, TheClientAreaIsWhatTheAlignedControlsLeave)
{
    // Both bars are hidden so that only the panels below take space from the client area.
    bar->SetVisible(false);
    tabs->SetVisible(false);
    auto* top = new TPanel(main);
    top->SetAlign(TAlign::alTop);
    top->SetHeight(30);
    top->SetParent(main);
    auto* bottom = new TPanel(main);
    bottom->SetAlign(TAlign::alBottom);
    bottom->SetHeight(20);
    bottom->SetParent(main);
    auto* hidden = new TPanel(main);
    hidden->SetAlign(TAlign::alLeft);
    hidden->SetWidth(50);
    hidden->SetVisible(false);
    hidden->SetParent(main);
    main->SetClientSize(600, 500);
    ShowAll({});
    // The client height is 500: the top panel takes 30, and the bottom one 20, which leaves 480 as
    // the lower edge. The hidden left panel is 50 wide but takes nothing, so the left edge stays
    // 0.
    EXPECT_EQ(ClientArea(), (RECT{0, 30, main->ClientWidth(), 480}));
}

TEST_F(MDITest, AMaximisedChildFillsTheClientAreaWithItsButtonsInTheBar)
{
    UseSkin();
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB", 30, 30);
    // The minimise icon is left out on purpose, to see its button in the bar come up disabled
    // further down.
    GetSkinForm(b)->SetBorderIcons(biSystemMenu | biMaximize);
    ShowAll({a, b});
    const RECT before = b->BoundsRect();
    GetSkinForm(b)->SetWindowState(TWindowState::wsMaximized);
    Pump();
    const RECT area = ClientArea();
    // A child's bounds are relative to the client window, so the filled rectangle starts at (0, 0)
    // and not at the area's own top left, which lies below the menu bar.
    EXPECT_EQ(b->BoundsRect(), (RECT{0, 0, RectWidth(area), RectHeight(area)}));
    // The frame is left off: the child's client is its whole window.
    EXPECT_EQ(b->ClientWidth(), RectWidth(area));
    EXPECT_TRUE(mainSkf->MDIChildMaximized());
    EXPECT_EQ(mainSkf->FrameCaptionText(), "Main - [ChildB]");
    ASSERT_EQ(bar->ButtonCount, 4);
    std::vector<int> commands;
    // The cast is unchecked and relies on the first four bar objects being the buttons, ahead of
    // the menu items. By index they are the system menu, close, restore and minimise.
    for (int i = 0; i < 4; ++i)
        commands.push_back(static_cast<TbsSkinMainMenuBarButton*>(bar->BarObjects()[i].get())->Command);
    EXPECT_EQ(commands, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_FALSE(bar->BarObjects()[3]->Enabled); // no minimise for this child
    EXPECT_TRUE(bar->BarObjects()[0]->Enabled);
    // The system-menu button is at the bar's left, the others at its right.
    PaintAllNow();
    // Close, at index 1, lies to the right of restore, at index 2, so the right-hand buttons do
    // not run left to right in index order.
    EXPECT_LT(bar->BarObjects()[0]->ObjectRect.left, bar->BarObjects()[3]->ObjectRect.left);
    EXPECT_GT(bar->BarObjects()[1]->ObjectRect.left, bar->BarObjects()[2]->ObjectRect.left);
    // The parent growing takes the maximised child with it.
    main->SetWidth(800);
    Pump();
    // The area is asked for again here, because the earlier copy still holds the width from before
    // the parent grew.
    EXPECT_EQ(b->GetWidth(), RectWidth(ClientArea()));
    // The restore button of the bar brings the child back.
    const RECT r = bar->BarObjects()[2]->ObjectRect;
    // The rectangle was copied beforehand because this click takes all four buttons off the bar.
    Click(bar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    EXPECT_EQ(GetSkinForm(b)->GetWindowState(), TWindowState::wsNormal);
    EXPECT_EQ(b->BoundsRect(), before);
    EXPECT_FALSE(mainSkf->MDIChildMaximized());
    EXPECT_EQ(bar->ButtonCount, 0);
    EXPECT_EQ(mainSkf->FrameCaptionText(), "Main");
}

// Runs without a skin, so the bar's buttons must work in the plain look too. Index 1 is the close
// button.
TEST_F(MDITest, TheCloseButtonOfTheBarClosesTheMaximisedChild)
{
    TForm* a = NewChild("ChildA");
    ShowAll({a});
    GetSkinForm(a)->SetWindowState(TWindowState::wsMaximized);
    Pump();
    PaintAllNow();
    ASSERT_EQ(bar->ButtonCount, 4);
    const RECT r = bar->BarObjects()[1]->ObjectRect;
    Click(bar, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // Closing only hides the child here, which is why the pointer can still be read.
    EXPECT_FALSE(a->GetVisible());
    EXPECT_EQ(bar->ButtonCount, 0);
    EXPECT_FALSE(mainSkf->MDIChildMaximized());
}

TEST_F(MDITest, MinimisedChildrenLineUpAtTheBottomAndATabRestoresThem)
{
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    ShowAll({a, b});
    const RECT before = a->BoundsRect();
    TbsSkinForm* fa = GetSkinForm(a);
    TbsSkinForm* fb = GetSkinForm(b);
    fa->SetWindowState(TWindowState::wsMinimized);
    fb->SetWindowState(TWindowState::wsMinimized);
    Pump();
    const RECT area = ClientArea();
    EXPECT_EQ(fa->GetWindowState(), TWindowState::wsMinimized);
    // The first minimised child sits in the lower left corner of the client window, with its top
    // at the area's height less the minimised height. The second follows directly on its right, at
    // the same top.
    EXPECT_EQ(a->BoundsRect(), (RECT{0, RectHeight(area) - fa->GetMinHeight(), fa->GetMinWidth(),
                                     RectHeight(area)}));
    EXPECT_EQ(b->GetLeft(), fa->GetMinWidth());
    EXPECT_EQ(b->GetTop(), a->GetTop());
    // A press on its tab brings the child back where it was.
    PaintAllNow();
    ASSERT_EQ(tabs->Tabs().size(), 2u);
    const RECT t = tabs->Tabs()[0]->ObjectRect;
    Click(tabs, POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2});
    EXPECT_EQ(fa->GetWindowState(), TWindowState::wsNormal);
    // The bounds return to those from before minimising, not to the slot at the bottom.
    EXPECT_EQ(a->BoundsRect(), before);
    EXPECT_EQ(main->ActiveMDIChild(), a);
}

TEST_F(MDITest, TabsFollowTheChildren)
{
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    TForm* c = NewChild("ChildC");
    // The handler is set before the child is shown, since a child's tab is made when it appears.
    GetSkinForm(c)->OnAcceptToMDITabsBar = [](bool& accept) { accept = false; };
    ShowAll({a, b, c});
    ASSERT_EQ(tabs->Tabs().size(), 2u); // C stays off the bar, not out of the Window menu
    EXPECT_EQ(window->Count(), 3);
    EXPECT_EQ(tabs->Tabs()[0]->Child, a);
    ASSERT_NE(tabs->ListButton(), nullptr);
    // A press on a tab activates its child; the tab shows it.
    const RECT t = tabs->Tabs()[0]->ObjectRect;
    Click(tabs, POINT{(t.left + t.right) / 2, (t.top + t.bottom) / 2});
    EXPECT_EQ(main->ActiveMDIChild(), a);
    EXPECT_TRUE(tabs->Tabs()[0]->Active);
    EXPECT_FALSE(tabs->Tabs()[1]->Active);
    // The list menu names every child and checks the active one.
    tabs->BuildListMenu();
    // The list menu is built by a direct call instead of a press on the list button. It holds the
    // children with a tab, so C is missing and the count is 2, and its items have their own name
    // ending, apart from the Window menu's.
    TMenuItem* items = tabs->ListMenu()->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(0)->GetName(), "ChildA_SKFCHILDITEMBAR");
    EXPECT_TRUE(items->Items(0)->GetChecked());
    items->Items(1)->Click();
    Pump();
    EXPECT_EQ(main->ActiveMDIChild(), b);
    // Hiding a child removes its tab as well; with the last tab gone the list button goes too and
    // its pointer becomes null.
    b->Hide();
    Pump();
    ASSERT_EQ(tabs->Tabs().size(), 1u);
    a->Hide();
    Pump();
    EXPECT_TRUE(tabs->Tabs().empty());
    EXPECT_EQ(tabs->ListButton(), nullptr);
}

TEST_F(MDITest, TheActiveChildsMenuJoinsTheBarByGroup)
{
    // File has group 0 and Window 9, while the child brings Room with 0 and Tools with 5. Room
    // takes the place of File, and the groups 0, 5 and 9 then give the order Room, Tools, Window.
    menu->Items()->Items(0)->GroupIndex = 0; // File
    window->GroupIndex = 9;
    TForm* a = NewChild("ChildA");
    // The menu is made with the child as its owner, and no further call ties the two together
    // before the bar merges it.
    auto* childMenu = new TMainMenu(a);
    for (auto [caption, group] : {std::pair{"&Room", 0}, std::pair{"&Tools", 5}}) {
        auto* item = new TMenuItem(a);
        item->Caption = caption;
        item->GroupIndex = group;
        childMenu->Items()->Add(item);
    }
    TForm* b = NewChild("ChildB");
    // Only A is shown, which makes it the active child; B waits, so that showing it later switches
    // the bar back.
    ShowAll({a});
    std::vector<std::string> captions;
    // The cast skips bar objects that are not menu items, such as the buttons of a maximised
    // child.
    for (auto& o : bar->BarObjects())
        if (auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get())) captions.push_back(it->MenuItem->Caption);
    // The child's group 0 replaces File; the rest sort by group.
    EXPECT_EQ(captions, (std::vector<std::string>{"&Room", "&Tools", "&Window"}));
    EXPECT_TRUE(bar->ChildMenuMerged);
    EXPECT_FALSE(bar->ScrollMenu);
    // Another child without a menu active: the bar shows the parent's own menu.
    b->Show();
    Pump();
    captions.clear();
    for (auto& o : bar->BarObjects())
        if (auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get())) captions.push_back(it->MenuItem->Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Window"}));
    // The menu's child maximised and freed: the bar keeps nothing of it.
    a->Show();
    // A was visible all along; showing it again makes it the active child, so its menu is merged
    // once more.
    Pump();
    GetSkinForm(a)->SetWindowState(TWindowState::wsMaximized);
    Pump();
    ASSERT_EQ(bar->ButtonCount, 4);
    ASSERT_TRUE(bar->ChildMenuMerged);
    // The child is freed while the bar has both its four buttons and its menu items. The pump and
    // the paint that follow would run into any pointer to them that the bar had kept.
    delete a;
    Pump();
    PaintAllNow();
    EXPECT_EQ(bar->ButtonCount, 0);
    EXPECT_FALSE(mainSkf->MDIChildMaximized());
    captions.clear();
    for (auto& o : bar->BarObjects())
        if (auto* it = dynamic_cast<TbsSkinMainMenuBarItem*>(o.get())) captions.push_back(it->MenuItem->Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Window"}));
}

TEST_F(MDITest, ButtonTabsWearTheSkinsButtonFaces)
{
    UseSkin();
    tabs->SetTabKind(TbsSkinMDITabKind::bstkButton);
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    ShowAll({a, b});
    // The button face is looked up by control name in the skin's list, with -1 meaning the skin
    // has no such control.
    const int i = skin.IndexOfControl("resizebutton");
    ASSERT_NE(i, -1);
    const auto* bd = dynamic_cast<const TbsDataSkinButtonControl*>(skin.ControlList[static_cast<size_t>(i)].get());
    const TbsSkinPicture* pic = skin.GetActivePicture(bd->PictureIndex);
    ASSERT_NE(pic, nullptr);
    const Image img = headless::WindowImage(main->Handle());
    // A pixel inside each tab's top-left corner comes from the face of its state.
    const auto cornerOf = [&](int tab) {
        // Goes from the tabs bar's client coordinates to the screen and then, less the form's
        // position, to the parent's window image. The point lies two pixels in from the tab's
        // corner, and the mask drops the alpha byte so that only colours are compared.
        const POINT s = tabs->ClientToScreen(
            POINT{tabs->Tabs()[static_cast<size_t>(tab)]->ObjectRect.left + 2, tabs->Tabs()[static_cast<size_t>(tab)]->ObjectRect.top + 2});
        return img.At(s.x - main->GetLeft(), s.y - main->GetTop()) & 0xFFFFFF;
    };
    const uint32_t down = pic->ScanLine(bd->DownSkinRect.top + 2)[bd->DownSkinRect.left + 2] & 0xFFFFFF;
    const uint32_t normal = pic->ScanLine(bd->SkinRect.top + 2)[bd->SkinRect.left + 2] & 0xFFFFFF;
    // The two faces must differ at this pixel, or the checks below could not tell a pressed tab
    // from a normal one.
    ASSERT_NE(down, normal);
    EXPECT_EQ(cornerOf(1), down); // the active child's tab
    EXPECT_EQ(cornerOf(0), normal);
}

TEST_F(MDITest, TabsWithoutTheSkinsSizeStretchTheirFaceToTheBar)
{
    UseSkin();
    tabs->UseSkinSize = false;
    tabs->SetDefaultHeight(40);
    // Called after both settings, so that the bar works out its size again with them.
    tabs->ChangeSkinData();
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    ShowAll({a, b});
    const int i = skin.IndexOfControl("tab");
    ASSERT_NE(i, -1);
    const auto* td = dynamic_cast<const TbsDataSkinTabControl*>(skin.ControlList[static_cast<size_t>(i)].get());
    const TbsSkinPicture* pic = skin.GetActivePicture(td->PictureIndex);
    ASSERT_NE(pic, nullptr);
    // B was shown last, so the second tab is the active one.
    const TbsMDITab* active = tabs->Tabs()[1].get();
    ASSERT_TRUE(active->Active);
    // The tab takes the whole 40 of the bar's height apart from the strip along its bottom.
    EXPECT_EQ(RectHeight(active->ObjectRect), 40 - tabs->BottomStripHeight);
    const Image img = headless::WindowImage(main->Handle());
    // Screen and picture are read at the same offset of one pixel although the face is stretched,
    // so this holds only close to the corner.
    const POINT s = tabs->ClientToScreen(POINT{active->ObjectRect.left + 1, active->ObjectRect.top + 1});
    EXPECT_EQ(img.At(s.x - main->GetLeft(), s.y - main->GetTop()) & 0xFFFFFF,
              pic->ScanLine(td->ActiveTabRect.top + 1)[td->ActiveTabRect.left + 1] & 0xFFFFFF);
}

// One layout to check. The expected list needs one rectangle for each of the count tabs, as it is
// indexed alongside them.
struct TabCase {
    int barWidth, minTabWidth, count;
    std::vector<RECT> expected; // empty rectangles for hidden tabs
};

TEST_F(MDITest, TabLayout)
{
    // Tabs start at x 15 and are 100 wide if they fit. In a bar of 200, four tabs would get 185 /
    // 4 = 46 each, so the minimum of 80 holds: two fit, up to 175, and two are hidden. Two tabs
    // get 92 each, and the last one takes the odd pixel up to 200. In a bar of 90 the single tab
    // shrinks to 75.
    const TabCase cases[] = {
        {200, 80, 4, {RECT{15, 0, 95, 21}, RECT{95, 0, 175, 21}, RECT{}, RECT{}}},
        {200, 80, 2, {RECT{15, 0, 107, 21}, RECT{107, 0, 200, 21}}},
        {90, 0, 1, {RECT{15, 0, 90, 21}}},
        {500, 0, 2, {RECT{15, 0, 115, 21}, RECT{115, 0, 215, 21}}},
    };
    std::vector<TForm*> kids;
    for (int i = 0; i < 4; ++i) kids.push_back(NewChild("Kid" + std::to_string(i)));
    // The children are made but never shown, so no tab appears by itself and the loop decides
    // which ones exist.
    ShowAll({});
    // Without this the bottom alignment would override the widths set in the loop.
    tabs->SetAlign(TAlign::alNone);
    for (const TabCase& tc : cases) {
        while (!tabs->Tabs().empty()) tabs->RemoveTab(tabs->Tabs().back()->Child);
        for (int i = 0; i < tc.count; ++i) tabs->AddTab(kids[static_cast<size_t>(i)]);
        tabs->SetBounds(0, 0, tc.barWidth, 21);
        tabs->MinTabWidth = tc.minTabWidth;
        // The minimum width is a plain field, so the layout has to be asked for after it is set.
        tabs->CalcTabs();
        for (int i = 0; i < tc.count; ++i)
            EXPECT_EQ(tabs->Tabs()[static_cast<size_t>(i)]->ObjectRect, tc.expected[static_cast<size_t>(i)])
                << tc.barWidth << "/" << tc.minTabWidth << "/" << tc.count << " tab " << i;
        // Empty rectangles in the expected list stand for hidden tabs: two in the first case, none
        // in the others.
        int hidden = 0;
        for (const RECT& r : tc.expected) hidden += IsNullRect(r) ? 1 : 0;
        EXPECT_EQ(tabs->HiddenCount, hidden);
    }
}

TEST_F(MDITest, DraggingATabPastItsNeighbourReordersThem)
{
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    TForm* c = NewChild("ChildC");
    ShowAll({a, b, c});
    const RECT ra = tabs->Tabs()[0]->ObjectRect;
    const RECT rb = tabs->Tabs()[1]->ObjectRect;
    // A's right edge starts at B's left edge, so moving by half of B's width brings it to B's
    // middle. With tabs 100 wide, a move of 40 falls short and one of 60 goes past, even though
    // the pointer itself has not reached the middle.
    const POINT from{(ra.left + ra.right) / 2, 5};
    // Not past the middle of B: the order stays.
    POINT s = tabs->ClientToScreen(from);
    headless::MouseDown(s.x, s.y);
    Pump();
    headless::MoveMouse(s.x + RectWidth(rb) / 2 - 10, s.y);
    Pump();
    EXPECT_TRUE(tabs->Moving);
    // A drag is already under way, but -1 says that there is no place to insert and no mark.
    EXPECT_EQ(tabs->InsertionX(), -1);
    headless::MouseUp(s.x + RectWidth(rb) / 2 - 10, s.y);
    Pump();
    EXPECT_EQ(tabs->Tabs()[0]->Child, a);
    // Past it: A goes after B, and the mark shows B's right edge.
    headless::MouseDown(s.x, s.y);
    // The same start point serves again because the first drag left A in its place.
    Pump();
    headless::MoveMouse(s.x + RectWidth(rb) / 2 + 10, s.y);
    Pump();
    // The order changes only on release, so B's rectangle from before the drag still gives the
    // place of the mark.
    EXPECT_EQ(tabs->InsertionX(), rb.right);
    headless::MouseUp(s.x + RectWidth(rb) / 2 + 10, s.y);
    Pump();
    EXPECT_FALSE(tabs->Moving);
    EXPECT_EQ(tabs->Tabs()[0]->Child, b);
    EXPECT_EQ(tabs->Tabs()[1]->Child, a);
    EXPECT_EQ(tabs->Tabs()[2]->Child, c);
}

TEST_F(MDITest, ReleasingOverAnotherTabsCloseButtonClosesThatChild)
{
    tabs->ShowCloseButtons = true;
    TForm* a = NewChild("ChildA");
    TForm* b = NewChild("ChildB");
    ShowAll({a, b});
    PaintAllNow();
    TbsMDITab* tb = tabs->Tabs()[1].get();
    // The button's rectangle is relative to its own tab, so it is shifted by the tab's corner to
    // get bar coordinates.
    RECT close = tb->ButtonRect;
    OffsetRect(&close, tb->ObjectRect.left, tb->ObjectRect.top);
    ASSERT_FALSE(IsNullRect(close));
    // With tab moving left on, the press and move below would start a drag of A instead.
    tabs->MoveTabs = false;
    const POINT s = tabs->ClientToScreen(POINT{tabs->Tabs()[0]->ObjectRect.left + 5, 5});
    const POINT e = tabs->ClientToScreen(POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2});
    headless::MouseDown(s.x, s.y);
    Pump();
    headless::MoveMouse(e.x, e.y);
    Pump();
    headless::MouseUp(e.x, e.y);
    Pump();
    // The place of the release decides: B closes although the press was on A, and A stays open.
    EXPECT_FALSE(b->GetVisible());
    EXPECT_TRUE(a->GetVisible());
}

TEST_F(MDITest, ARightClickOnATabOpensTheChildsSystemMenu)
{
    TForm* a = NewChild("ChildA");
    ShowAll({a});
    int downs = 0;
    // The handler counts by reference, to show that a right click reports exactly one press.
    tabs->OnTabMouseDown = [&](TMouseButton, TShiftState, TbsMDITab*) { ++downs; };
    const RECT t = tabs->Tabs()[0]->ObjectRect;
    const POINT s = tabs->ClientToScreen(POINT{(t.left + t.right) / 2, 5});
    headless::Click(s.x, s.y, MouseButton::Right);
    Pump();
    EXPECT_EQ(downs, 1);
    // The child's system menu opens in the parent's skin menu, so its items are found there and
    // not on the child's skin form.
    ASSERT_TRUE(mainSkf->SkinMenu()->MenuOpen);
    bool hasClose = false;
    for (auto& e : mainSkf->SkinMenu()->Levels[0]->Items) hasClose |= e->Item->GetName() == "SKF_CLOSE";
    EXPECT_TRUE(hasClose);
}

} // namespace

// The parent's client window, made before the component, goes before it
// when the form is freed: the component lets go of it rather than
// unhooking a freed window.
TEST_F(MDITest, TheClientWindowMayGoBeforeTheComponent)
{
    auto* f = new TForm(Application);
    f->SetBounds(100, 100, 300, 200);
    // Making the handle first means the style change below creates the client window right away,
    // before the skin component exists. The fixture's own parent is set up the other way round, so
    // this test builds a separate form.
    f->HandleNeeded();
    f->SetFormStyle(TFormStyle::fsMDIForm); // the client window comes at once
    // The pointer is not kept: the component is made with the form as owner and goes with it.
    new TbsSkinForm(f);
    f->Show();
    Pump();
    PaintAllNow();
    ASSERT_NE(f->MDIClient(), nullptr);
    // Nothing is compared afterwards; the test passes if the delete and the messages still queued
    // run through.
    delete f;
    Pump();
}
