// The main menu bar on the headless display: its layout in the plain and
// the skinned look, items that do not fit, menus opened by the mouse, by
// Alt and the arrows, and by accelerators.

#include "platform/components/Form.h"
#include "platform/components/MainMenu.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Encoding.h"
#include "platform/win/Text.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include "support/FormTestKit.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace win;

namespace {

std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

class MainMenuBarTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetCaption("Menus");
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(100, 100, 500, 300);
        skf = new TbsSkinForm(form);
        menu = new TMainMenu(form);
        file = AddTop("&File", "mnuFile", {"&Open", "&Save", "E&xit"});
        edit = AddTop("&Edit", "mnuEdit", {"&Copy", "&Paste"});
        help = AddTop("&Help", "mnuHelp", {});
        help->OnClick = [this](TObject*) { ++helpRuns; };
        bar = new TbsSkinMainMenuBar(form);
        bar->SetParent(form);
        bar->SetSkinForm(skf);
        bar->SetMainMenu(menu);
        skf->SetMainMenuBar(bar);
    }

    TMenuItem* AddTop(const char* caption, const char* name, std::vector<const char*> subs)
    {
        auto* top = new TMenuItem(form);
        top->Caption = caption;
        top->SetName(name);
        for (const char* s : subs) {
            auto* sub = new TMenuItem(form);
            sub->Caption = s;
            sub->OnClick = [this, s](TObject*) { ran.push_back(s); };
            top->Add(sub);
        }
        menu->Items()->Add(top);
        return top;
    }

    void UseSkin()
    {
        stored.LoadFromCompressedFile(SkinFile("skin1.skn"));
        ASSERT_TRUE(skin.LoadStoredSkin(stored)) << skin.LastError;
        skf->SetSkinData(&skin);
        bar->SetSkinData(&skin);
    }

    void ShowForm()
    {
        form->Show();
        Pump();
        PaintAllNow();
    }

    TbsSkinMainMenuBarItem* Item(int i) { return dynamic_cast<TbsSkinMainMenuBarItem*>(bar->BarObjects()[i].get()); }

    POINT ItemPoint(int i)
    {
        const RECT& r = Item(i)->ObjectRect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    void Hover(int i)
    {
        MoveTo(bar, ItemPoint(i));
        clock->Advance(50);
        Pump();
    }

    // The items of the first open level, by caption.
    std::vector<std::string> OpenLevel()
    {
        std::vector<std::string> out;
        TbsSkinMenu* engine = skf->SkinMenu();
        if (!engine->MenuOpen || engine->Levels.empty()) return out;
        for (auto& e : engine->Levels[0]->Items) out.push_back(e->Item->Caption);
        return out;
    }

    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem *file = nullptr, *edit = nullptr, *help = nullptr;
    TbsSkinMainMenuBar* bar = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;
    std::vector<std::string> ran;
    int helpRuns = 0;
};

int TextWidth(TCanvas* c, const std::string& s)
{
    RECT r{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(c->GetHandle(), c->Font()->Handle());
    DrawTextWide(c->GetHandle(), AnsiToWide(s), r, DT_CALCRECT | DT_CENTER);
    SelectObject(c->GetHandle(), old);
    return RectWidth(r);
}

TEST_F(MainMenuBarTest, PlainItemsSitSideBySideAtTheirTextWidth)
{
    ShowForm();
    ASSERT_EQ(bar->BarObjects().size(), 3u);
    EXPECT_EQ(bar->GetHeight(), 22);
    EXPECT_EQ(bar->GetAlign(), TAlign::alTop);
    TCanvas* c = bar->Canvas();
    c->Font()->Assign(*bar->DefItemFont());
    int left = 2;
    for (int i = 0; i < 3; ++i) {
        const int w = TextWidth(c, Item(i)->MenuItem->Caption);
        EXPECT_EQ(Item(i)->ObjectRect, (RECT{left, 2, left + w + 12, 20})) << i;
        left += w + 12;
    }
    // The bar shows the captions: some pixel of each item differs from the face.
    const Image img = headless::WindowImage(form->Handle());
    const POINT o = bar->ClientToScreen(POINT{0, 0});
    for (int i = 0; i < 3; ++i) {
        RECT r = Item(i)->ObjectRect;
        OffsetRect(&r, o.x - form->GetLeft(), o.y - form->GetTop());
        bool ink = false;
        for (int x = r.left; x < r.right && !ink; ++x)
            ink = (img.At(x, (r.top + r.bottom) / 2) & 0xFFFFFF) != (img.At(r.left, r.top) & 0xFFFFFF);
        EXPECT_TRUE(ink) << "item " << i << " shows no text";
    }
}

TEST_F(MainMenuBarTest, SkinnedItemsTakeTheSkinWidthAroundTheText)
{
    UseSkin();
    ShowForm();
    ASSERT_TRUE(bar->HasSkin);
    EXPECT_EQ(bar->GetHeight(), RectHeight(bar->SkinRect));
    ASSERT_TRUE(Item(0)->SkinSupport);
    TCanvas* c = bar->Canvas();
    c->Font()->SetName(Item(0)->FontName);
    c->Font()->SetHeight(Item(0)->FontHeight);
    c->Font()->SetStyle(Item(0)->FontStyle);
    const int extra = RectWidth(Item(0)->SkinRect) - RectWidth(Item(0)->TextRct) + 2;
    EXPECT_EQ(Item(0)->ObjectRect.left, bar->ItemsRect.left);
    EXPECT_EQ(RectWidth(Item(0)->ObjectRect), TextWidth(c, "&File") + extra);
    EXPECT_EQ(Item(1)->ObjectRect.left, Item(0)->ObjectRect.right);
    EXPECT_EQ(RectHeight(Item(1)->ObjectRect), RectHeight(Item(1)->SkinRect));
    // An open item shows the skin's pressed face.
    Click(bar, ItemPoint(0));
    PaintAllNow();
    const Image img = headless::WindowImage(form->Handle());
    const POINT o = bar->ClientToScreen(POINT{Item(0)->ObjectRect.left, Item(0)->ObjectRect.top});
    const int dy = RectHeight(Item(0)->ObjectRect) / 2;
    const RECT& down = Item(0)->DownRect;
    EXPECT_EQ(img.At(o.x - form->GetLeft() + 1, o.y - form->GetTop() + dy) & 0xFFFFFF,
              Item(0)->Picture->ScanLine(down.top + dy)[down.left + 1] & 0xFFFFFF);
}

TEST_F(MainMenuBarTest, ItemsThatDoNotFitAreLeftOutAndComeBackWithTheirState)
{
    edit->Enabled = false;
    bar->SetMainMenu(menu);
    ShowForm();
    const int fileRight = Item(0)->ObjectRect.right;
    form->SetWidth(fileRight + 40); // room for File only, with the track mark
    Pump();
    PaintAllNow();
    EXPECT_TRUE(bar->ItemsOverflow);
    EXPECT_TRUE(Item(0)->FitsOnBar);
    EXPECT_FALSE(Item(1)->FitsOnBar);
    EXPECT_FALSE(Item(2)->FitsOnBar);
    EXPECT_FALSE(Item(2)->Enabled);
    EXPECT_EQ(bar->FittingItemCount(), 1);
    // The track mark opens the items left out.
    const RECT m = bar->TrackMarkRect();
    Click(bar, POINT{(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Edit", "&Help"}));
    skf->SkinMenu()->CloseMenu();
    Pump();
    form->SetWidth(500);
    Pump();
    PaintAllNow();
    EXPECT_FALSE(bar->ItemsOverflow);
    EXPECT_TRUE(Item(2)->FitsOnBar);
    EXPECT_TRUE(Item(2)->Enabled);
    EXPECT_FALSE(Item(1)->Enabled); // it was disabled before it went
}

TEST_F(MainMenuBarTest, APressOpensTheSubmenuAndHoverMovesIt)
{
    UseSkin();
    ShowForm();
    Hover(0);
    EXPECT_TRUE(Item(0)->Active);
    Click(bar, ItemPoint(0));
    EXPECT_TRUE(Item(0)->Down);
    EXPECT_TRUE(skf->MainMenuMode());
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Open", "&Save", "E&xit"}));
    // The level opens below the item.
    const POINT below = bar->ClientToScreen(POINT{Item(0)->ObjectRect.left, Item(0)->ObjectRect.bottom});
    EXPECT_EQ(skf->SkinMenu()->Levels[0]->GetLeft(), below.x);
    EXPECT_GE(skf->SkinMenu()->Levels[0]->GetTop(), below.y);
    Hover(1);
    EXPECT_FALSE(Item(0)->Down);
    EXPECT_TRUE(Item(1)->Down);
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Copy", "&Paste"}));
    // A press on the open item closes it and leaves menu mode.
    Click(bar, ItemPoint(1));
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
    EXPECT_FALSE(skf->MainMenuMode());
    EXPECT_FALSE(Item(1)->Down);
}

TEST_F(MainMenuBarTest, AnItemWithoutSubitemsRunsOnThePress)
{
    ShowForm();
    MoveTo(bar, ItemPoint(2));
    const POINT s = bar->ClientToScreen(ItemPoint(2));
    headless::MouseDown(s.x, s.y);
    Pump();
    EXPECT_EQ(helpRuns, 1);
    headless::MouseUp(s.x, s.y);
    Pump();
    EXPECT_EQ(helpRuns, 1);
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
}

TEST_F(MainMenuBarTest, ItemsWithTheSameNameDoNotTakeOverTheOpenSubmenu)
{
    edit->SetName("");
    help->SetName("");
    auto* sub = new TMenuItem(form);
    sub->Caption = "&About";
    help->Add(sub);
    bar->SetMainMenu(menu);
    ShowForm();
    Click(bar, ItemPoint(1));
    ASSERT_TRUE(Item(1)->Down);
    Hover(2);
    EXPECT_TRUE(Item(1)->Down);
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Copy", "&Paste"}));
}

TEST_F(MainMenuBarTest, AltAndTheArrowsWalkTheBar)
{
    UseSkin();
    ShowForm();
    Key(VK_MENU);
    EXPECT_TRUE(skf->MainMenuMode());
    EXPECT_TRUE(Item(0)->Active);
    Key(VK_RIGHT);
    EXPECT_FALSE(Item(0)->Active);
    EXPECT_TRUE(Item(1)->Active);
    Key(VK_RIGHT);
    Key(VK_RIGHT); // wraps round
    EXPECT_TRUE(Item(0)->Active);
    Key(VK_LEFT);
    EXPECT_TRUE(Item(2)->Active);
    Key(VK_LEFT);
    Key(VK_DOWN);
    EXPECT_TRUE(Item(1)->Down);
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Copy", "&Paste"}));
    // Right with an entry without submenu moves to the next item's menu.
    Key(VK_DOWN);
    Key(VK_RIGHT);
    EXPECT_TRUE(Item(2)->Active);
    EXPECT_FALSE(Item(1)->Down);
    // Escape closes the popup but keeps the bar; Escape again leaves.
    Key(VK_LEFT);
    Key(VK_DOWN);
    ASSERT_TRUE(skf->SkinMenu()->MenuOpen);
    Key(VK_ESCAPE);
    EXPECT_FALSE(skf->SkinMenu()->MenuOpen);
    EXPECT_TRUE(skf->MainMenuMode());
    EXPECT_TRUE(Item(1)->Active);
    EXPECT_FALSE(Item(1)->Down);
    Key(VK_ESCAPE);
    EXPECT_FALSE(skf->MainMenuMode());
    EXPECT_FALSE(Item(1)->Active);
    EXPECT_FALSE(skf->AppMessageHooked());
}

TEST_F(MainMenuBarTest, EnterOnAnEntryRunsItAndLeavesMenuMode)
{
    ShowForm();
    Key(VK_MENU);
    Key(VK_RETURN);
    ASSERT_EQ(OpenLevel().size(), 3u);
    Key(VK_DOWN); // the first entry is selected on opening
    Key(VK_RETURN);
    EXPECT_EQ(ran, (std::vector<std::string>{"&Save"}));
    EXPECT_FALSE(skf->MainMenuMode());
    EXPECT_FALSE(skf->SkinMenuIsOpen());
    EXPECT_FALSE(Item(0)->Down);
}

TEST_F(MainMenuBarTest, AcceleratorsOpenTheirItem)
{
    ShowForm();
    headless::KeyDown(VK_MENU);
    headless::Key('E');
    headless::KeyUp(VK_MENU);
    Pump();
    EXPECT_TRUE(Item(1)->Down);
    EXPECT_EQ(OpenLevel(), (std::vector<std::string>{"&Copy", "&Paste"}));
    // In menu mode the letter alone moves the menu.
    Key('F');
    EXPECT_TRUE(Item(0)->Down);
    EXPECT_EQ(OpenLevel().size(), 3u);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    EXPECT_FALSE(skf->MainMenuMode());
    // Alt+H runs the item without subitems.
    headless::KeyDown(VK_MENU);
    headless::Key('H');
    headless::KeyUp(VK_MENU);
    Pump();
    EXPECT_EQ(helpRuns, 1);
    EXPECT_FALSE(skf->MainMenuMode());
}

} // namespace
