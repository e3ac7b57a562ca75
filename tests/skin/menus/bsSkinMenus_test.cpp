// The skinned popup menu on the headless desktop: geometry in the default
// look and from the program's skin, placement at the work area's edges,
// keys, mouse, submenus, scrolling, the order of the close notifications,
// and a menu freed by its own command.

#include "skin/menus/bsSkinMenus.h"

#include "platform/components/Dialogs.h"
#include "platform/components/Form.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsUtils.h"

#include "support/FormTestKit.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace win;

namespace {

// Builds the path of a skin file under the directory named by QUENLO_BIN_DIR. An unset or empty
// variable falls back to ../bin, so skin1.skn becomes ../bin/SkinRes/Default/skin1.skn.
std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// What hosts the menus of the test form: an engine and a log of its calls.
class TestHost : public TComponent, public IbsSkinMenuHost {
public:
    TestHost(TCustomForm* form, std::vector<std::string>* log) : TComponent(form), log_(log)
    {
        // The engine is created with the host as its owner, not the popup menu, so it is still
        // there after a test deletes the menu.
        engine = new TbsSkinMenu(this, form);
    }
    TbsSkinMenu* GetSkinMenu() override { return engine; }
    TbsSkinData* GetMenuSkinData() override { return skin; }
    void SkinMenuOpen() override { log_->push_back("open"); }
    void SkinMenuClose() override { log_->push_back("mode-off"); }
    TbsSkinMenu* engine;
    // Null means the default look. The pointer does not own the skin: the fixture keeps it alive
    // and LoadSkin sets it.
    TbsSkinData* skin = nullptr;

private:
    std::vector<std::string>* log_;
};

// A form that logs the engine's messages.
class LogForm : public TForm {
public:
    LogForm(TComponent* owner, std::vector<std::string>* log) : TForm(owner), log_(log) {}
    void WndProc(TMessage& m) override
    {
        // Logged before the base class handles the message, so the log keeps the order of arrival.
        if (m.Msg == BSM_SKINMENUCLOSED) log_->push_back("form-closed");
        TForm::WndProc(m);
    }

private:
    std::vector<std::string>* log_;
};

// Stands for the control a menu is opened from. It logs the closing and the end of the command
// separately, because the command runs in between.
class Opener : public TCustomControl {
public:
    Opener(TComponent* owner, std::vector<std::string>* log) : TCustomControl(owner), log_(log) {}
    void WndProc(TMessage& m) override
    {
        if (m.Msg == BSM_SKINMENUCLOSED) log_->push_back("opener-closed");
        if (m.Msg == BSM_SKINMENUCOMMANDDONE) log_->push_back("opener-done");
        TCustomControl::WndProc(m);
    }

private:
    std::vector<std::string>* log_;
};

// Fixture that joins a logging form, host and opener to one popup menu. All of them write to the
// same log, so one vector shows the order of notifications across objects. Tests either call
// KeyDown on a level directly or send input through the headless desktop and pump the loop.
class SkinMenuTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new LogForm(Application, &log);
        form->SetBounds(100, 100, 300, 200);
        host = new TestHost(form, &log);
        opener = new Opener(form, &log);
        opener->SetParent(form);
        opener->SetBounds(10, 10, 50, 20);
        menu = new TbsSkinPopupMenu(form);
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        // The base teardown comes first because host and menu keep plain pointers to the skin,
        // which must not be released while they may still use it.
        FormTest::TearDown();
        skin.reset();
        stored.reset();
    }
    // Appends an entry whose command logs its caption as written, ampersand included, so "&Alpha"
    // logs "click &Alpha". A caption of "-" makes a separator. The form owns the item.
    TMenuItem* Add(TMenuItem* parent, const std::string& caption, bool enabled = true)
    {
        auto* i = new TMenuItem(form);
        i->Caption = caption;
        i->Enabled = enabled;
        i->OnClick = [this, i](TObject*) { log.push_back("click " + i->Caption); };
        parent->Add(i);
        return i;
    }
    void LoadSkin()
    {
        stored = std::make_unique<TbsCompressedStoredSkin>();
        stored->LoadFromCompressedFile(SkinFile("skin1.skn"));
        skin = std::make_unique<TbsSkinData>();
        // A failed assertion leaves only this helper, before host->skin is set, and the host then
        // still offers no skin.
        ASSERT_TRUE(skin->LoadStoredSkin(*stored)) << skin->LastError;
        host->skin = skin.get();
    }
    TbsSkinMenu* E() { return host->engine; }
    // Level 0 is the popup itself and level 1 its open submenu. A level that is not open makes
    // at() throw.
    TbsSkinPopupWindow* Level(int i) { return E()->Levels.at(static_cast<size_t>(i)); }
    RECT Bounds(TbsSkinPopupWindow* l)
    {
        RECT r{};
        GetWindowRect(l->Handle(), &r);
        return r;
    }
    // Each pump moves the virtual clock by 10 ms.
    void Wait(int ms)
    {
        // Rounds up to whole pumps: 60 ms are six, 25 ms would be three.
        for (int t = 0; t < ms; t += 10) Pump();
    }
    // Puts the pointer a few pixels inside an entry and lets 60 ms pass so the menu can react.
    // That time counts towards a hover delay, so a following Wait(300) makes about 360 ms in all.
    void MoveOver(TbsSkinPopupWindow* l, int entry)
    {
        const RECT r = l->Items.at(static_cast<size_t>(entry))->EntryRect;
        headless::MoveMouse(l->GetLeft() + r.left + 5, l->GetTop() + r.top + 3);
        Wait(60);
    }

    std::vector<std::string> log;
    LogForm* form = nullptr;
    TestHost* host = nullptr;
    Opener* opener = nullptr;
    TbsSkinPopupMenu* menu = nullptr;
    std::unique_ptr<TbsCompressedStoredSkin> stored;
    std::unique_ptr<TbsSkinData> skin;
};

// ---- geometry and placement --------------------------------------------------------

TEST_F(SkinMenuTest, DefaultLookMeasuresEntriesAndPlacesAtWorkAreaEdges)
{
    Add(menu->Items(), "&Open");
    Add(menu->Items(), "-");
    Add(menu->Items(), "Save")->ShortCut = ShortCut('S', ssCtrl);
    struct Case {
        const char* what;
        POINT at;
        POINT expect; // top-left; -1 is computed from the size
    };
    // Work area 0,0-1280,770 (FormTest).
    const Case cases[] = {
        {"below the point", {200, 150}, {200, 150}},
        {"flipped above near the bottom", {200, 760}, {200, -1}},
        {"shifted left at the right edge", {1275, 150}, {-1, 150}},
        {"to the left edge when opened left of the work area", {-40, 150}, {0, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->Popup(c.at.x, c.at.y);
        ASSERT_EQ(E()->Levels.size(), 1u);
        TbsSkinPopupWindow* l = Level(0);
        EXPECT_EQ(l->GetHeight(), 20 + 4 + 20 + 4) << "two entries of 20, a separator of 4, the frame";
        const RECT b = Bounds(l);
        EXPECT_EQ(b.left, c.expect.x >= 0 ? c.expect.x : 1280 - l->GetWidth());
        EXPECT_EQ(b.top, c.expect.y >= 0 ? c.expect.y : c.at.y - l->GetHeight());
        EXPECT_TRUE(IsWindowVisible(l->Handle()));
        // Closed in each pass so that the next case starts with no level open.
        E()->CloseMenu();
    }
    // The widest text counts caption, two spaces and shortcut.
    menu->Popup(10, 10);
    HDC dc = CreateCompatibleDC(0);
    TCanvas c;
    c.SetHandle(dc);
    c.Font()->Assign(E()->DefMenuItemFont);
    // The result is not needed: measuring through the canvas makes it select its font into the
    // device context, which DrawTextWide then uses directly.
    c.TextExtent(" ");
    RECT r{0, 0, 0, 0};
    DrawTextWide(dc, u"Save  Ctrl+S", r, DT_CALCRECT);
    // The canvas lets go of the device context before it is deleted.
    c.SetHandle(0);
    DeleteDC(dc);
    // DT_CALCRECT only sized the rectangle and drew nothing. The menu adds 50 pixels to that text
    // width.
    EXPECT_EQ(Level(0)->GetWidth(), RectWidth(r) + 2 + 19 + 19 + 10);
}

TEST_F(SkinMenuTest, SkinnedLevelTakesEntryHeightsAndFrameFromTheSkin)
{
    LoadSkin();
    Add(menu->Items(), "One");
    Add(menu->Items(), "-");
    Add(menu->Items(), "Two");
    menu->Popup(200, 150);
    ASSERT_EQ(E()->Levels.size(), 1u);
    TbsSkinPopupWindow* l = Level(0);
    ASSERT_TRUE(l->Skinned()) << "the program's skin has a popup window picture";
    ASSERT_NE(l->Descriptor, nullptr);
    const TbsDataSkinPopupWindow& pw = skin->PopupWindow;
    const int picH = skin->ActivePictures[static_cast<size_t>(pw.WindowPictureIndex)].Height();
    const int entries = 2 * RectHeight(l->Descriptor->SkinRect) + RectHeight(l->Descriptor->DividerRect);
    // The picture's own items area is taken out and the real entries put in. With a picture 100
    // high, an items area from 10 to 90 and entries of 54, the height would be 54 + 100 + 10 - 90
    // = 74.
    EXPECT_EQ(l->GetHeight(), entries + picH + pw.ItemsRect.top - pw.ItemsRect.bottom);
    EXPECT_EQ(l->Items[0]->EntryRect.top, pw.ItemsRect.top);
    EXPECT_EQ(l->Items[2]->EntryRect.bottom, l->NewItemsRect.bottom);
    EXPECT_TRUE(l->Items[0]->Hot) << "the first entry is preselected";
}

TEST_F(SkinMenuTest, SubmenuOpensBesideItsEntryAndLeftOfALevelAtTheRightEdge)
{
    TMenuItem* sub = Add(menu->Items(), "More");
    Add(sub, "Deep");
    Add(menu->Items(), "Plain");
    // At 100 there is room to the right of the first level, at 1200 there is not before the edge
    // at 1280, so the two passes cover both sides.
    for (int x : {100, 1200}) {
        SCOPED_TRACE(x);
        menu->Popup(x, 100);
        TbsSkinPopupWindow* first = Level(0);
        first->KeyDown(VK_RIGHT);
        ASSERT_EQ(E()->Levels.size(), 2u);
        const RECT p = Bounds(first), s = Bounds(Level(1));
        const RECT entry = first->Items[0]->EntryRect;
        // The submenu starts higher than its entry by its own top inset, which puts its first
        // entry level with the one that opened it.
        EXPECT_EQ(s.top, p.top + entry.top - Level(1)->NewItemsRect.top) << "first entries line up";
        if (x == 100)
            EXPECT_EQ(s.left, p.left + entry.right + 1);
        else
            EXPECT_EQ(s.right, p.left + entry.left - 1);
        E()->CloseMenu();
    }
}

TEST_F(SkinMenuTest, LongMenusScrollInsideTheWindowAndTheWorkArea)
{
    for (int i = 0; i < 5; ++i) Add(menu->Items(), "Item " + std::to_string(i));
    E()->MaxMenuItemsInWindow = 3;
    menu->Popup(100, 100);
    TbsSkinPopupWindow* l = Level(0);
    EXPECT_TRUE(l->ScrollMode && l->ScrollByMaxItems);
    // Three entries of 20 and the frame of 4, as in a plain menu, plus 20 that only a scrolling
    // level has.
    EXPECT_EQ(l->GetHeight(), 3 * 20 + 4 + 20);
    EXPECT_EQ(Bounds(l).top, 100) << "placed like any menu";
    EXPECT_EQ(l->VisibleCount, 3);
    // Down past the last visible entry scrolls; past the last entry wraps.
    for (int i = 0; i < 3; ++i) l->KeyDown(VK_DOWN);
    EXPECT_EQ(l->SelIndex, 3);
    EXPECT_EQ(l->TopIndex, 1);
    EXPECT_FALSE(l->Items[0]->Shown);
    // The first Down selects entry 4, the last; the second wraps to entry 0 and scrolls back to
    // the top.
    l->KeyDown(VK_DOWN);
    l->KeyDown(VK_DOWN);
    EXPECT_EQ(l->SelIndex, 0);
    EXPECT_EQ(l->TopIndex, 0);
    l->KeyDown(VK_UP);
    EXPECT_EQ(l->SelIndex, 4);
    // Up from entry 0 wraps to entry 4, and the last possible top is 5 - 3 = 2.
    EXPECT_EQ(l->TopIndex, l->MaxTopIndex());
    EXPECT_EQ(l->MaxTopIndex(), 2);
    E()->CloseMenu();

    // Hovering the down strip scrolls one entry per 100 ms to the end.
    E()->MaxMenuItemsInWindow = 0;
    // Five entries need 100 pixels and the work area now has 90, so the level scrolls without any
    // limit on the number of entries.
    SetScreenGeometryForTests(SIZE{1280, 800}, RECT{0, 0, 1280, 90});
    menu->Popup(100, 10);
    l = Level(0);
    EXPECT_TRUE(l->ScrollMode);
    EXPECT_EQ(l->GetHeight(), 90);
    EXPECT_EQ(Bounds(l).top, 0);
    const RECT down = l->DownStripRect();
    headless::MoveMouse(l->GetLeft() + down.left + 5, l->GetTop() + down.top + 2);
    Wait(60);
    EXPECT_EQ(l->ScrollState, 2);
    // At one entry per 100 ms a second allows about ten steps, more than five entries can need, so
    // the scroll must have stopped by itself.
    Wait(1000);
    EXPECT_EQ(l->TopIndex + l->VisibleCount, 5);
    EXPECT_EQ(l->ScrollState, 0) << "the end stops the scroll";
}

// ---- keys --------------------------------------------------------------------------------

TEST_F(SkinMenuTest, KeysSkipSeparatorsAndDisabledEntriesAndWrap)
{
    Add(menu->Items(), "A");
    Add(menu->Items(), "-");
    Add(menu->Items(), "B", false);
    Add(menu->Items(), "C");
    menu->Popup(100, 100);
    TbsSkinPopupWindow* l = Level(0);
    EXPECT_EQ(l->SelIndex, 0);
    l->KeyDown(VK_DOWN);
    // Entry 1 is a separator and entry 2 is disabled, so one Down goes from 0 to 3.
    EXPECT_EQ(l->SelIndex, 3);
    EXPECT_TRUE(l->Items[3]->Hot);
    EXPECT_FALSE(l->Items[0]->Hot);
    l->KeyDown(VK_DOWN);
    EXPECT_EQ(l->SelIndex, 0);
    l->KeyDown(VK_UP);
    EXPECT_EQ(l->SelIndex, 3);
    l->KeyDown(VK_RIGHT);
    l->KeyDown(VK_LEFT);
    EXPECT_EQ(E()->Levels.size(), 1u) << "Right on a plain entry and Left on the first level do nothing";
    // Enter closes the menu at once but leaves the command for the message loop, hence the Pump
    // before the log is read.
    l->KeyDown(VK_RETURN);
    EXPECT_FALSE(E()->MenuOpen);
    Pump(); // the command runs from the loop
    EXPECT_EQ(log.back(), "click C");
}

// Down and Up go round the ends also when everything between the selection
// and the end is disabled or a separator (the chat edit menu with "select
// all" disabled). Entries: e enabled, d disabled, - separator; keys: D down,
// U up.
TEST_F(SkinMenuTest, DownAndUpGoRoundPastDisabledEntriesAndSeparatorsAtTheEnds)
{
    struct Case {
        const char* entries;
        const char* keys;
        int selected;
        int maxItems; // scrolling level when > 0
        int top;
    };
    // In "eee-d" three Downs go 0, 1, 2 and then past the separator and the disabled entry to 0.
    // In "ddeeee" the selection starts at 2, so five Ups go 5, 4, 3, 2, 5, with the top at 6 - 3 =
    // 3. In "edd" the only enabled entry keeps the selection.
    const Case cases[] = {
        {"eee-d", "DDD", 0, 0, 0},
        {"eed", "DD", 0, 0, 0},
        {"eedd", "DD", 0, 0, 0},
        {"ee-d-d", "DD", 0, 0, 0},
        {"dee", "U", 2, 0, 0},
        {"d-ee", "U", 3, 0, 0},
        {"dd-ee", "UU", 3, 0, 0},
        {"ede", "D", 2, 0, 0},
        {"ede", "DD", 0, 0, 0},
        {"ede", "U", 2, 0, 0},
        {"edd", "D", 0, 0, 0},
        {"edd", "U", 0, 0, 0},
        {"eeeedd", "DDDD", 0, 3, 0},
        {"ddeeee", "U", 5, 3, 3},
        {"ddeeee", "UUUUU", 5, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entries) + " " + c.keys);
        menu->Items()->Clear();
        for (const char* p = c.entries; *p; ++p)
            Add(menu->Items(), *p == '-' ? "-" : std::string("Item ") + std::to_string(p - c.entries), *p != 'd');
        E()->MaxMenuItemsInWindow = c.maxItems;
        menu->Popup(100, 100);
        TbsSkinPopupWindow* l = Level(0);
        for (const char* k = c.keys; *k; ++k) l->KeyDown(*k == 'D' ? VK_DOWN : VK_UP);
        EXPECT_EQ(l->SelIndex, c.selected);
        // Checks every entry, so a hot mark left behind on an earlier selection fails the case
        // too.
        for (int i = 0; i < static_cast<int>(l->Items.size()); ++i)
            EXPECT_EQ(l->Items[static_cast<size_t>(i)]->Hot, i == c.selected) << "entry " << i;
        EXPECT_EQ(l->TopIndex, c.top);
        EXPECT_TRUE(l->Items[static_cast<size_t>(c.selected)]->Shown) << "the selection is in view";
        E()->CloseMenu();
    }
}

TEST_F(SkinMenuTest, AcceleratorsChooseTheirEntryButNotADisabledOne)
{
    Add(menu->Items(), "&Alpha");
    Add(menu->Items(), "&Beta", false);
    menu->Popup(100, 100);
    // The key of a disabled entry moves the selection to it but neither runs it nor closes the
    // menu.
    Level(0)->KeyDown('B');
    EXPECT_TRUE(E()->MenuOpen);
    EXPECT_EQ(Level(0)->SelIndex, 1);
    // The lower-case key finds "&Alpha", so case does not matter.
    Level(0)->KeyDown('a');
    EXPECT_FALSE(E()->MenuOpen);
    Pump();
    EXPECT_EQ(log.back(), "click &Alpha");
}

TEST_F(SkinMenuTest, EscapeClosesTheDeepestLevelThenTheMenu)
{
    TMenuItem* sub = Add(menu->Items(), "More");
    Add(sub, "Deep");
    menu->Popup(100, 100);
    Level(0)->KeyDown(VK_RIGHT);
    ASSERT_EQ(E()->Levels.size(), 2u);
    EXPECT_TRUE(Level(0)->Items[0]->SubmenuShown);
    // Keys go to the deepest level, so Escape is sent to LastLevel and takes one level away at a
    // time.
    E()->LastLevel()->KeyDown(VK_ESCAPE);
    EXPECT_EQ(E()->Levels.size(), 1u);
    EXPECT_FALSE(Level(0)->Items[0]->SubmenuShown);
    EXPECT_TRUE(E()->MenuOpen);
    E()->LastLevel()->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(E()->MenuOpen);
    EXPECT_TRUE(E()->Levels.empty());
}

// ---- mouse and notifications ---------------------------------------------------------------

// The open menu holds the pointer: a press on no window of the program (in
// another program) closes it with its submenus, and the grab goes with the
// menu however it closes, so the desktop is never left blocked.
TEST_F(SkinMenuTest, APressOutsideTheProgramClosesTheMenuAndTheGrabEndsWithIt)
{
    TMenuItem* sub = Add(menu->Items(), "More");
    Add(sub, "Deep");
    menu->Popup(100, 100);
    Level(0)->KeyDown(VK_RIGHT);
    ASSERT_EQ(E()->Levels.size(), 2u);
    // The first level holds the grab even though the submenu is the deeper one, so closing a
    // submenu does not have to hand it over.
    EXPECT_EQ(GetPointerGrab(), Level(0)->Handle());
    E()->LastLevel()->KeyDown(VK_ESCAPE);
    EXPECT_EQ(GetPointerGrab(), Level(0)->Handle()) << "the first level keeps it while a submenu goes";
    // A point away from both the form and the menu's levels.
    headless::MouseDown(1200, 700);
    headless::MouseUp(1200, 700);
    Wait(20);
    EXPECT_FALSE(E()->MenuOpen);
    EXPECT_EQ(GetPointerGrab(), 0u);
    // Closed by a key: the grab ends too.
    menu->Popup(100, 100);
    EXPECT_EQ(GetPointerGrab(), Level(0)->Handle());
    Level(0)->KeyDown(VK_ESCAPE);
    EXPECT_FALSE(E()->MenuOpen);
    EXPECT_EQ(GetPointerGrab(), 0u);
}

TEST_F(SkinMenuTest, ChoiceNotifiesInOrderAndRunsTheCommandAfterTheMenuWent)
{
    Add(menu->Items(), "Go");
    bool levelsGoneAtClick = false;
    menu->Items()->Items(0)->OnClick = [&](TObject*) {
        // Records the state from inside the command: by then no level may be left and the engine
        // must no longer count as open.
        levelsGoneAtClick = E()->Levels.empty() && !E()->MenuOpen;
        log.push_back("click");
    };
    // The event's sender is the engine, not the popup menu; any other sender would log a different
    // word and fail the comparison.
    menu->OnMenuClose = [&](TObject* sender) { log.push_back(sender == E() ? "menu-close" : "menu-close?"); };
    menu->PopupAtControlRect(opener, RECT{100, 100, 150, 120}, false);
    EXPECT_EQ(Bounds(Level(0)).top, 120) << "below the rectangle";
    // Drops what opening the menu logged, so the comparison below covers just the choice.
    log.clear();
    MoveOver(Level(0), 0);
    RECT r = Level(0)->Items[0]->EntryRect;
    headless::Click(Level(0)->GetLeft() + r.left + 5, Level(0)->GetTop() + r.top + 3);
    Pump();
    // The exact list also shows what must not happen: no notice comes twice, and the host's
    // "mode-off" is not part of this path.
    EXPECT_EQ(log, (std::vector<std::string>{"opener-closed", "menu-close", "form-closed", "click", "opener-done"}));
    EXPECT_TRUE(levelsGoneAtClick);
}

TEST_F(SkinMenuTest, CancelAndReplacementEndEachOpeningOnce)
{
    Add(menu->Items(), "Go");
    int closes = 0;
    menu->OnMenuClose = [&](TObject*) { ++closes; };
    // A click on the form outside the menu cancels it: no command.
    menu->PopupAtControlRect(opener, RECT{100, 100, 150, 120}, false);
    log.clear();
    SendMessage(form->Handle(), WM_LBUTTONDOWN, 0, 0);
    // A second request to close must add nothing. The exact log below allows each notice once and
    // has neither "click" nor "opener-done".
    E()->CloseMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"opener-closed", "form-closed"}));
    EXPECT_EQ(closes, 1);
    // A new popup over an open one: the first opener still hears once.
    menu->PopupAtControlRect(opener, RECT{100, 100, 150, 120}, false);
    log.clear();
    // Opening over an open menu first ends the earlier opening, so its opener and OnMenuClose are
    // told although nobody called CloseMenu.
    menu->Popup(300, 300);
    EXPECT_EQ(std::count(log.begin(), log.end(), "opener-closed"), 1);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(E()->MenuOpen);
    E()->CloseMenu();
    EXPECT_EQ(std::count(log.begin(), log.end(), "opener-closed"), 1) << "the second popup had no opener";
}

TEST_F(SkinMenuTest, MouseHoverOpensSubmenusAfterTheDelayAndRightReleaseNeverChooses)
{
    Add(menu->Items(), "Plain");
    TMenuItem* sub = Add(menu->Items(), "More");
    Add(sub, "Deep");
    menu->Popup(100, 100);
    TbsSkinPopupWindow* l = Level(0);
    MoveOver(l, 1);
    // With the 60 ms in MoveOver about 360 ms have passed, still short of the delay.
    Wait(300);
    EXPECT_EQ(E()->Levels.size(), 1u) << "not before 500 ms";
    MoveOver(l, 0);
    Wait(600);
    EXPECT_EQ(E()->Levels.size(), 1u) << "leaving the entry cancels the wait";
    MoveOver(l, 1);
    // About 660 ms on the entry in one stretch, so the delay of 500 has run out.
    Wait(600);
    ASSERT_EQ(E()->Levels.size(), 2u);
    EXPECT_TRUE(l->Items[1]->SubmenuShown);
    EXPECT_EQ(log.back(), "click More") << "the submenu entry's own OnClick runs as it opens";
    MoveOver(l, 0);
    EXPECT_EQ(E()->Levels.size(), 1u) << "an ordinary entry closes the open submenu at once";
    const RECT r = l->Items[0]->EntryRect;
    const int x = l->GetLeft() + r.left + 5, y = l->GetTop() + r.top + 3;
    // A right click on an enabled plain entry, where a left click would choose and close.
    headless::Click(x, y, MouseButton::Right);
    Pump();
    EXPECT_TRUE(E()->MenuOpen);
}

TEST_F(SkinMenuTest, AMenuFreedByItsOwnCommandLeavesNothingBehind)
{
    Add(menu->Items(), "Free");
    menu->Items()->Items(0)->OnClick = [&](TObject*) {
        // The handler deletes the menu whose command is running, so what the engine does after the
        // command must not touch the menu again.
        delete menu;
        menu = nullptr;
    };
    menu->Popup(100, 100);
    Level(0)->KeyDown(VK_RETURN);
    // The command runs from the loop, so the deletion happens here and not inside KeyDown.
    Wait(20);
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(E()->MenuOpen);
}

// A command that asks a question runs a modal loop, and that loop runs the
// menu's timers while the question is open. Answered by Esc, the program goes
// on: whatever the menu's own mouse or key handling still holds must outlive
// the command. Keys reach the menu the way the skinned form routes them (an
// application hook while the menu is open).
TEST_F(SkinMenuTest, AQuestionAskedByAnEntryAndAnsweredByEscapeLeavesTheProgramRunning)
{
    int asked = 0;
    TModalResult answer = mrNone;
    TMenuItem* clear = Add(menu->Items(), "Clear");
    clear->OnClick = [&](TObject*) {
        ++asked;
        answer = MessageDlg("Clear it?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
    };
    // Sends key presses to the deepest level while the menu is open and reports them as handled.
    // The menu is already closed when its command runs, so the Escape meant for the question
    // passes through to the dialog.
    const int keys = Application->AddMessageHook([&](MSG& m) {
        if (m.message != WM_KEYDOWN || !E()->MenuOpen || !E()->LastLevel()) return false;
        E()->LastLevel()->KeyDown(static_cast<WORD>(m.wParam));
        return true;
    });
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Enter" : "click");
        asked = 0;
        answer = mrNone;
        bool questionShown = false;
        // Set before the entry is chosen, because the modal loop holds the test until the script
        // presses Escape.
        Script({[&] {
            // While the question is up, the active form is the dialog and not the test form.
            questionShown = Screen->ActiveForm() != form;
            Wait(50); // the menu's timers run inside the question's loop
            Key(VK_ESCAPE);
        }});
        menu->PopupAtControlRect(opener, RECT{100, 100, 150, 120}, false);
        ASSERT_EQ(E()->Levels.size(), 1u);
        if (byKey) {
            Key(VK_RETURN);
        } else {
            MoveOver(Level(0), 0);
            const RECT r = Level(0)->Items[0]->EntryRect;
            headless::Click(Level(0)->GetLeft() + r.left + 5, Level(0)->GetTop() + r.top + 3);
            Pump();
        }
        SetIdleHook(nullptr);
        Wait(50);
        // Reset in each pass, so 1 means the command ran once for this click or this Enter.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(questionShown);
        EXPECT_EQ(answer, mrNo) << "Esc answers No";
        EXPECT_FALSE(E()->MenuOpen);
        EXPECT_FALSE(Application->Terminated());
        // The menu works as before.
        menu->Popup(100, 100);
        ASSERT_EQ(E()->Levels.size(), 1u);
        EXPECT_TRUE(IsWindowVisible(Level(0)->Handle()));
        E()->CloseMenu();
    }
    // The hook refers to the fixture and Application outlives it, so it is removed before the test
    // ends.
    Application->RemoveMessageHook(keys);
}

TEST_F(SkinMenuTest, TranslucentMenusShowAtTheirAlphaOrFadeInOnlyTheFirstLevel)
{
    TMenuItem* sub = Add(menu->Items(), "More");
    Add(sub, "Deep");
    E()->MenusAlphaBlend = true;
    E()->MenusAlphaBlendValue = 180;
    // Reads the opacity the window really has, not the engine's setting. Returning an int makes a
    // failure print a number instead of a character.
    auto alpha = [](TbsSkinPopupWindow* l) {
        BYTE a = 0;
        COLORREF key = 0;
        DWORD flags = 0;
        EXPECT_TRUE(GetLayeredWindowAttributes(l->Handle(), &key, &a, &flags));
        return static_cast<int>(a);
    };
    for (bool animate : {false, true}) {
        SCOPED_TRACE(animate);
        E()->MenusAlphaBlendAnimation = animate;
        menu->Popup(100, 100);
        // Read straight after Popup with no pump between, so a fade must have finished before
        // Popup returns.
        EXPECT_EQ(alpha(Level(0)), 180) << "the fade ends at the value";
        Level(0)->KeyDown(VK_RIGHT);
        EXPECT_EQ(alpha(Level(1)), 180);
        E()->CloseMenu();
    }
}

TEST_F(SkinMenuTest, AMenuWithoutSkinTakesTheHostsOnFirstPopupAndKeepsIt)
{
    LoadSkin();
    Add(menu->Items(), "Item");
    menu->Popup(100, 100);
    EXPECT_EQ(menu->SkinData, skin.get());
    EXPECT_TRUE(Level(0)->Skinned());
    E()->CloseMenu();
    TbsSkinData other;
    // The host now offers another skin, but the menu already has one and does not ask again.
    host->skin = &other;
    menu->Popup(100, 100);
    EXPECT_EQ(menu->SkinData, skin.get()) << "kept from the first popup";
    EXPECT_EQ(E()->SkinData, skin.get());
}

TEST_F(SkinMenuTest, EmptyMenusAndMissingSkinShowNothing)
{
    menu->Popup(100, 100);
    EXPECT_FALSE(E()->MenuOpen);
    // The host is told of the opening before the menu is found empty, so it must also be told that
    // menu mode is over.
    EXPECT_EQ(log, (std::vector<std::string>{"open", "mode-off"})) << "menu mode ends at once";
    // One hidden entry and one separator leave nothing to list, yet unlike a menu with no items at
    // all this one opens a level.
    Add(menu->Items(), "Hidden")->Visible = false;
    Add(menu->Items(), "-");
    menu->Popup(100, 100);
    ASSERT_EQ(E()->Levels.size(), 1u) << "a level opens even with nothing visible";
    EXPECT_TRUE(Level(0)->Items.empty()) << "a lone separator is left out";
    EXPECT_EQ(Level(0)->SelIndex, -1);
    E()->CloseMenu();
    log.clear();
    // Neither the menu nor the host has a skin here. This call gives up before the host hears
    // "open", which is why the log stays empty.
    menu->PopupAtControlPoint(opener, 100, 100);
    EXPECT_FALSE(E()->MenuOpen) << "no skin anywhere: the context menu shows nothing";
    EXPECT_TRUE(log.empty());
}

// ---- what the user sees -----------------------------------------------------------------

TEST_F(SkinMenuTest, DefaultLookDrawsTheSelectedEntryFramedAndFilled)
{
    Add(menu->Items(), "First");
    Add(menu->Items(), "Second");
    menu->Popup(100, 100);
    TbsSkinPopupWindow* l = Level(0);
    Pump();
    PaintAllNow();
    // Takes a fresh picture of the window at each call, so it sees the latest painting. The mask
    // drops the top byte and leaves red, green and blue, navy being 0x000080.
    auto px = [&](int x, int y) {
        const Image img = headless::WindowImage(l->Handle());
        return img.At(x, y) & 0xFFFFFFu;
    };
    const RECT a = l->Items[0]->EntryRect, b = l->Items[1]->EntryRect;
    EXPECT_EQ(px(a.left, a.top), 0x000080u) << "navy frame of the selected entry";
    EXPECT_EQ(px(a.right - 3, a.top + 3), 0xB6BDD2u) << "hot fill";
    l->KeyDown(VK_DOWN);
    Pump();
    PaintAllNow();
    EXPECT_EQ(px(b.left, b.top), 0x000080u);
    // Moving the selection must also repaint the entry it left, not just the new one.
    EXPECT_NE(px(a.right - 3, a.top + 3), 0xB6BDD2u);
}

TEST(SkinMenuRules, ClosingMessagesAreExactlyTheThirteen)
{
    const UINT closing[] = {0x03, 0x05, 0x06, 0x08, 0x1F, 0x21, 0xA1, 0xA4, 0xA7, 0x201, 0x204, 0x207, 0x210};
    // Tries each message below 0x400 in both directions: a listed one that does not close and an
    // unlisted one that does both fail. 0x201 is WM_LBUTTONDOWN, while its neighbour 0x200, the
    // mouse move, must leave the menu open.
    for (UINT m = 0; m < 0x400; ++m)
        EXPECT_EQ(IsPopupClosingMessage(m), std::find(std::begin(closing), std::end(closing), m) != std::end(closing))
            << std::hex << m;
}

} // namespace
