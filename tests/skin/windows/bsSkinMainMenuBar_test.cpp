// The main menu bar on the headless display: its layout in the plain and
// the skinned look, items that do not fit, menus opened by the mouse, by
// Alt and the arrows, and by accelerators.

#include "platform/components/Form.h"
#include "platform/components/MainMenu.h"
#include "platform/components/MenuItem.h"
#include "platform/win/Encoding.h"
#include "platform/win/Text.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsDataSkinControl.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsSkinPicture.h"
#include "skin/data/bsUtils.h"
#include "skin/menus/bsSkinMenus.h"
#include "skin/windows/bsSkinForm.h"
#include "skin/windows/bsSkinMainMenuBar.h"

#include "support/FormTestKit.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace win;

namespace {

// With QUENLO_BIN_DIR unset or empty the path is relative to the working directory: "skin1.skn"
// gives "../bin/SkinRes/Default/skin1.skn".
std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

// SetUp leaves the form hidden and without a skin. A test for a skinned look loads the skin first
// and then calls ShowForm; a test without that step gets the plain look.
class MainMenuBarTest : public FormTest {
protected:
    // The menu is filled before the bar is given it. Tests that change the menu items afterwards
    // call SetMainMenu again before they show the form.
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
        // Help has no subitems, so its own handler counts the runs; the subitems of the other two
        // report through `ran` instead.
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
            // The handler outlives `subs` but keeps only the character pointer. That works because
            // the callers pass string literals; a pointer into a temporary string would dangle by
            // the time the entry runs.
            sub->OnClick = [this, s](TObject*) { ran.push_back(s); };
            top->Add(sub);
        }
        menu->Items()->Add(top);
        return top;
    }

    void UseSkin()
    {
        stored.LoadFromCompressedFile(SkinFile("skin1.skn"));
        // A failed ASSERT leaves only this helper, before the skin is handed on; the calling test
        // carries on.
        ASSERT_TRUE(skin.LoadStoredSkin(stored)) << skin.LastError;
        skf->SetSkinData(&skin);
        bar->SetSkinData(&skin);
    }

    // The shipped skin with the bar items' faces replaced by solid colours
    // of a picture of their own: normal, active, pressed, and three frames.
    static constexpr uint32_t kNormal = 0x102030, kActive = 0xA0B0C0, kDown = 0x30C030;
    static constexpr uint32_t kFrames[3] = {0x400000, 0x800000, 0xC00000};
    TbsDataSkinMainMenuItem* UseCodedItemSkin()
    {
        // The skin is changed here but not yet given to the form and the bar. The caller does
        // that, after its own changes to the returned item data. The checks are EXPECT because
        // ASSERT cannot be used in a function that returns a value.
        stored.LoadFromCompressedFile(SkinFile("skin1.skn"));
        EXPECT_TRUE(skin.LoadStoredSkin(stored)) << skin.LastError;
        Image img(120, 60);
        // Right and bottom are exclusive, so {0, 0, 40, 20} fills columns 0 to 39 and rows 0 to
        // 19. The alpha byte is set to opaque here, and the colour constants leave it out.
        auto fill = [&](RECT r, uint32_t c) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) img.At(x, y) = 0xFF000000u | c;
        };
        fill({0, 0, 40, 20}, kNormal);
        fill({40, 0, 80, 20}, kActive);
        fill({80, 0, 120, 20}, kDown);
        for (int i = 0; i < 3; ++i) fill({i * 40, 40, i * 40 + 40, 60}, kFrames[i]);
        // Appending keeps the indexes of the skin's own pictures valid; the new picture is then
        // the last one, at size() - 1.
        skin.ActivePictures.emplace_back();
        skin.ActivePictures.back().Assign(img);
        const int ci = skin.IndexOfControl(bar->SkinDataName());
        EXPECT_NE(ci, -1);
        auto* b = dynamic_cast<TbsDataSkinMainMenuBar*>(skin.ControlList[size_t(ci)].get());
        EXPECT_NE(b, nullptr);
        b->ItemTransparent = false;
        const int oi = skin.IndexOfObject(b->MenuBarItem);
        EXPECT_NE(oi, -1);
        auto* d = dynamic_cast<TbsDataSkinMainMenuItem*>(skin.ObjectList[size_t(oi)].get());
        EXPECT_NE(d, nullptr);
        d->ActivePictureIndex = int(skin.ActivePictures.size()) - 1;
        d->SkinRect = {0, 0, 40, 20};
        d->ActiveSkinRect = {40, 0, 80, 20};
        d->DownRect = {80, 0, 120, 20};
        // The text starts 10 pixels into the face, so the column that ItemEdge samples, one pixel
        // from the left, shows pure face colour and no glyph.
        d->TextRect = {10, 2, 30, 18};
        d->ItemLeftOffset = d->ItemRightOffset = 5;
        d->StretchEffect = false;
        d->Morphing = true;
        d->MorphKind = mkDefault;
        // The frame animation test fills this rectangle itself and turns Morphing off, so that a
        // test sees one effect at a time.
        d->AnimateSkinRect = {};
        return d;
    }

    // The colour of item i's left edge on the screen.
    uint32_t ItemEdge(int i)
    {
        // Painting comes first, because the image holds what was last drawn. The sample point goes
        // from bar to screen coordinates and then loses the form's corner, since the image starts
        // there. The mask drops the alpha byte, so the result compares directly with kNormal and
        // the other constants.
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        const RECT& r = Item(i)->ObjectRect;
        const POINT o = bar->ClientToScreen(POINT{r.left + 1, (r.top + r.bottom) / 2});
        return img.At(o.x - form->GetLeft(), o.y - form->GetTop()) & 0xFFFFFF;
    }

    // The pointer goes to p on the bar; the clock runs a millisecond at a
    // time until the bar has heard of it (item i's Active is as given).
    void PointTo(POINT p, int i, bool active)
    {
        MoveTo(bar, p);
        // The loop stops in the very millisecond the flag changes, so a timer started by the hover
        // has hardly run and the Tick calls that follow can be counted from its start. One large
        // jump could swallow a step. If the flag already has the wanted value, the clock does not
        // move at all.
        for (int ms = 0; ms < 200 && Item(i)->Active != active; ++ms) {
            clock->Advance(1);
            Pump();
        }
        ASSERT_EQ(Item(i)->Active, active);
    }
    // This relies on the items leaving the right end of the bar free, as three short captions do
    // on a form 500 wide.
    POINT OffItems() { return POINT{bar->GetWidth() - 5, bar->GetHeight() / 2}; }

    // One 25 ms tick of the bar's timers.
    void Tick()
    {
        clock->Advance(25);
        Pump();
    }

    void ShowForm()
    {
        form->Show();
        Pump();
        PaintAllNow();
    }

    // Indexes follow the menu's order: 0 is File, 1 is Edit, 2 is Help. An object of another class
    // would give a null pointer, which the callers do not test for.
    TbsSkinMainMenuBarItem* Item(int i) { return dynamic_cast<TbsSkinMainMenuBarItem*>(bar->BarObjects()[i].get()); }

    POINT ItemPoint(int i)
    {
        const RECT& r = Item(i)->ObjectRect;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // Unlike PointTo, this takes one 50 ms jump and checks nothing, which is enough where a test
    // does not count animation steps.
    void Hover(int i)
    {
        MoveTo(bar, ItemPoint(i));
        clock->Advance(50);
        Pump();
    }

    // The items of the first open level, by caption.
    std::vector<std::string> OpenLevel()
    {
        // A closed menu gives an empty list, so comparing with a list of captions also proves that
        // a menu is open.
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
    // The form and the bar are handed a pointer to this object, so it belongs to the fixture and
    // not to the helper that loads it.
    TbsSkinData skin;
    std::vector<std::string> ran;
    int helpRuns = 0;
};

// DT_CALCRECT makes the call grow the empty rectangle to the size of the text and draw nothing.
// The caller must have set the canvas font to the one the item uses, or the widths will not agree.
// The previously selected font is put back afterwards.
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
    // Items start 2 pixels in and each is 12 wider than its text, with no gap between them. A text
    // 20 wide would give an item from 2 to 34, and the next would start at 34.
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
        // The scan runs along the middle row and stops at the first pixel that differs from the
        // item's top left pixel, which stands for the face.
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
    // The skin item brings its own font, so the canvas has to take it over before the text is
    // measured.
    c->Font()->SetName(Item(0)->FontName);
    c->Font()->SetHeight(Item(0)->FontHeight);
    c->Font()->SetStyle(Item(0)->FontStyle);
    // The part of the face outside its text rectangle keeps its width, and 2 pixels are added. A
    // face 40 wide with a text rectangle 20 wide would give 40 - 20 + 2 = 22 on top of the text.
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
    // The same offset, one pixel from the left and half way down, is read on the screen and in
    // DownRect of the skin picture. Near the left edge the two should match pixel for pixel,
    // however wide the text makes the item.
    const int dy = RectHeight(Item(0)->ObjectRect) / 2;
    const RECT& down = Item(0)->DownRect;
    EXPECT_EQ(img.At(o.x - form->GetLeft() + 1, o.y - form->GetTop() + dy) & 0xFFFFFF,
              Item(0)->Picture->ScanLine(down.top + dy)[down.left + 1] & 0xFFFFFF);
}

TEST_F(MainMenuBarTest, ItemsThatDoNotFitAreLeftOutAndComeBackWithTheirState)
{
    // Edit is disabled before the bar takes the menu again, so its item starts out disabled and
    // the end of the test can tell a restored state from a blanket enabling.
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
    // A left out item reports itself disabled. Help has to become enabled again once it fits,
    // while Edit has to stay as it was.
    EXPECT_FALSE(Item(2)->Enabled);
    EXPECT_EQ(bar->FittingItemCount(), 1);
    // The track mark opens the items left out.
    const RECT m = bar->TrackMarkRect();
    Click(bar, POINT{(m.left + m.right) / 2, (m.top + m.bottom) / 2});
    // The popup lists the left out items in menu order, the disabled Edit among them.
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
    // The left edge must match exactly, while the top may lie a little lower than the item's
    // bottom edge.
    EXPECT_GE(skf->SkinMenu()->Levels[0]->GetTop(), below.y);
    // With a popup open, pointing at a neighbour is enough to switch to its submenu; no second
    // press is needed.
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
    // Press and release are sent apart so that the count can be read between them: the press must
    // run the item, and the release must not run it again.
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
    // Edit and Help now share one name. In the test above, where the names differ, the same hover
    // moves the open submenu; here it must stay with Edit.
    edit->SetName("");
    help->SetName("");
    auto* sub = new TMenuItem(form);
    sub->Caption = "&About";
    // Help needs a submenu of its own here, otherwise there would be nothing to switch to and the
    // hover would prove nothing about the names.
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
    // Alt pressed and released alone enters menu mode with the first item active and no popup
    // open.
    Key(VK_MENU);
    EXPECT_TRUE(skf->MainMenuMode());
    EXPECT_TRUE(Item(0)->Active);
    Key(VK_RIGHT);
    EXPECT_FALSE(Item(0)->Active);
    EXPECT_TRUE(Item(1)->Active);
    // From Edit, two steps to the right go over Help and back to File; the Left that follows wraps
    // the other way, from File to Help.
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
    // Leaving menu mode must also end the message hook, not just clear the active item.
    EXPECT_FALSE(skf->AppMessageHooked());
}

TEST_F(MainMenuBarTest, EnterOnAnEntryRunsItAndLeavesMenuMode)
{
    ShowForm();
    Key(VK_MENU);
    Key(VK_RETURN);
    // Return on the active File item opens its popup. This is an ASSERT because the keys below
    // mean something only with that popup open.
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
    // Alt stays down while the letter is struck; Alt released on its own would start plain menu
    // mode instead.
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
    // The first Escape closes the popup and the second leaves menu mode, so that Alt+H below
    // starts from the normal state.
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

// Each channel of a cross-fade from a to b at k fifths, give or take rounding.
bool Between(uint32_t got, uint32_t a, uint32_t b, int k)
{
    // Red going from 0x10 to 0xA0 at k = 1 should be 16 + 144 * 1 / 5 = 44, so 41 to 47 pass. The
    // channels are turned into signed numbers first, so a channel that falls from a to b works as
    // well.
    for (int shift = 0; shift < 24; shift += 8) {
        const int ca = int(a >> shift) & 0xFF, cb = int(b >> shift) & 0xFF, cg = int(got >> shift) & 0xFF;
        if (std::abs(cg - (ca + (cb - ca) * k / 5)) > 3) return false;
    }
    return true;
}

TEST_F(MainMenuBarTest, AHoveredItemMorphsToItsActiveFaceInFiveStepsAndBack)
{
    UseCodedItemSkin();
    skf->SetSkinData(&skin);
    bar->SetSkinData(&skin);
    ShowForm();
    ASSERT_TRUE(Item(1)->CanMorph());
    EXPECT_EQ(ItemEdge(1), kNormal);
    PointTo(ItemPoint(1), 1, true);
    // Each 25 ms tick adds 0.2 to the factor, so two ticks give 0.4 and five give 1. The colour on
    // the way is compared with a tolerance, but after the fifth step it must be exactly kActive.
    for (int k = 1; k <= 5; ++k) {
        Tick();
        EXPECT_NEAR(Item(1)->MorphFactor, k * 0.2, 1e-9) << k;
        EXPECT_TRUE(Between(ItemEdge(1), kNormal, kActive, k)) << k << " " << std::hex << ItemEdge(1);
    }
    EXPECT_EQ(ItemEdge(1), kActive);
    // The fifth tick finishes the fade; the timer is expected to be off only after one more.
    Tick();
    EXPECT_FALSE(bar->MorphTimer()->GetEnabled()) << "the timer stops at the end";
    EXPECT_EQ(ItemEdge(0), kNormal) << "the neighbour never moved";

    // Leaving runs the same steps back.
    PointTo(OffItems(), 1, false);
    // The first tick after leaving already takes a step back, so the count starts at 4 fifths and
    // ends at the normal face.
    for (int k = 4; k >= 0; --k) {
        Tick();
        EXPECT_TRUE(Between(ItemEdge(1), kNormal, kActive, k)) << k << " " << std::hex << ItemEdge(1);
    }
    EXPECT_EQ(ItemEdge(1), kNormal);

    // A press shows the pressed face at once, with no morph.
    PointTo(ItemPoint(0), 0, true);
    // The button goes down and no Tick follows, so a morph would still show a mixed colour here.
    // The two Escapes then close the popup and leave menu mode before the test ends.
    headless::MouseDown(At(bar, ItemPoint(0)).x, At(bar, ItemPoint(0)).y);
    Pump();
    EXPECT_EQ(ItemEdge(0), kDown);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
}

TEST_F(MainMenuBarTest, ItemsWithoutAnActiveFaceOrWithEffectsOffNeverMorph)
{
    TbsDataSkinMainMenuItem* d = UseCodedItemSkin();
    d->ActiveSkinRect = {};
    skf->SetSkinData(&skin);
    bar->SetSkinData(&skin);
    ShowForm();
    EXPECT_FALSE(Item(1)->CanMorph());
    PointTo(ItemPoint(1), 1, true);
    EXPECT_EQ(ItemEdge(1), kNormal) << "the normal face serves as the active one";
    EXPECT_FALSE(bar->MorphTimer()->GetEnabled());

    // The skin data is changed behind the bar's back, so SetSkinData is called again for the item
    // to pick up the new rectangle and the switched off effects.
    d->ActiveSkinRect = {40, 0, 80, 20};
    skin.EnableSkinEffects = false;
    bar->SetSkinData(&skin);
    // The pointer has to leave first. The item is still active from above, and PointTo would
    // otherwise return at once without a new entry to observe.
    PointTo(OffItems(), 1, false);
    PointTo(ItemPoint(1), 1, true);
    EXPECT_FALSE(Item(1)->CanMorph());
    EXPECT_EQ(ItemEdge(1), kActive) << "the active face at once";
}

TEST_F(MainMenuBarTest, FrameAnimationPlaysOnHoverAndRunsBackOnlyWithInactiveAnimation)
{
    for (const bool inactiveAnimation : {false, true}) {
        SCOPED_TRACE(inactiveAnimation);
        // Each round loads the skin afresh, so the changes made to the item data in the first
        // round do not reach the second.
        TbsDataSkinMainMenuItem* d = UseCodedItemSkin();
        d->Morphing = false;
        // The strip is 120 wide and holds 3 frames, so each is 40 wide, matching the colour blocks
        // painted in UseCodedItemSkin.
        d->AnimateSkinRect = {0, 40, 120, 60};
        d->FrameCount = 3;
        d->AnimateInterval = 50;
        d->InActiveAnimation = inactiveAnimation;
        skf->SetSkinData(&skin);
        bar->SetSkinData(&skin);
        ShowForm();
        ASSERT_TRUE(Item(1)->HasAnimation());
        PointTo(ItemPoint(1), 1, true);
        EXPECT_EQ(bar->FrameAnimationTimer()->GetInterval(), 50u);
        // Frames 1 to 3, one every 50 ms, then the active face.
        std::vector<uint32_t> seen;
        // Two ticks make 50 ms, one frame interval. The samples at 50, 100 and 150 ms show the
        // three frames, and those at 200 and 250 ms the active face, which must stay.
        for (int i = 0; i < 5; ++i) {
            Tick();
            Tick();
            seen.push_back(ItemEdge(1));
        }
        EXPECT_EQ(seen, (std::vector<uint32_t>{kFrames[0], kFrames[1], kFrames[2], kActive, kActive}));
        EXPECT_FALSE(bar->FrameAnimationTimer()->GetEnabled());
        PointTo(OffItems(), 1, false);
        seen.clear();
        for (int i = 0; i < 4; ++i) {
            Tick();
            Tick();
            seen.push_back(ItemEdge(1));
        }
        if (inactiveAnimation)
            EXPECT_EQ(seen, (std::vector<uint32_t>{kFrames[2], kFrames[1], kFrames[0], kNormal}));
        else
            EXPECT_EQ(seen, (std::vector<uint32_t>(4, kNormal))) << "straight back to the normal face";
        Tick();
        Tick();
        EXPECT_FALSE(bar->FrameAnimationTimer()->GetEnabled()) << "nothing left to play";
        // The form and the bar let go of the skin before the next round loads into the same
        // object.
        skf->SetSkinData(nullptr);
        bar->SetSkinData(nullptr);
    }
}

} // namespace
