// Menus: items added, inserted and removed at run time, radio groups and
// shortcuts, and the popup menu's own loop driven by keys and the mouse.
#include "platform/components/Button.h"
#include "platform/components/Form.h"
#include "platform/components/MainMenu.h"
#include "platform/components/MenuWindow.h"
#include "platform/components/PopupMenu.h"

#include "support/FormTestKit.h"

using namespace win;

namespace {

// The popup menu tests share this fixture. Its top level has six rows, counted from 0: Open, a
// separator, Recent (a submenu with a.txt and b.txt), Disabled, Radio A and Radio B, and the tests
// address rows by these numbers. Popup runs the menu's own loop and returns once the menu has
// closed, so a test hands its input to Script first and checks the outcome after Popup returns.
class TMenuTest : public FormTest {
protected:
    TForm* form = nullptr;
    TPopupMenu* menu = nullptr;
    // Captions in the order their items were clicked, stored raw, so the & of an accelerator is
    // part of the expected text.
    std::vector<std::string> clicked;
    TMenuItem* open = nullptr;
    TMenuItem* recent = nullptr;
    TMenuItem* disabled = nullptr;
    TMenuItem* radioA = nullptr;
    TMenuItem* radioB = nullptr;

    // Appends an item to parent and has it log its clicks. The handler holds the item pointer and
    // reads Caption at click time, so a caption changed after this call is the one recorded.
    TMenuItem* Item(TMenuItem* parent, const std::string& caption)
    {
        auto* item = new TMenuItem(form);
        item->Caption = caption;
        item->OnClick = [this, item](TObject*) { clicked.push_back(item->Caption); };
        parent->Add(item);
        return item;
    }
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetBorderStyle(TFormBorderStyle::bsNone);
        form->SetBounds(0, 0, 400, 300);
        menu = new TPopupMenu(form);
        open = Item(menu->Items(), "&Open");
        open->ShortCut = ShortCut('O', ssCtrl);
        Item(menu->Items(), "-");
        recent = Item(menu->Items(), "Recent");
        Item(recent, "a.txt");
        Item(recent, "b.txt");
        disabled = Item(menu->Items(), "Disabled");
        disabled->Enabled = false;
        radioA = Item(menu->Items(), "Radio A");
        radioB = Item(menu->Items(), "Radio B");
        // Both share GroupIndex 1, and B starts checked so that a click on A has to change both
        // marks.
        for (TMenuItem* r : {radioA, radioB}) {
            r->RadioItem = true;
            r->GroupIndex = 1;
        }
        radioB->SetChecked(true);
        form->Show();
        Pump();
    }
    // Screen point in the middle-left of a row of an open level.
    POINT RowPoint(int level, int row)
    {
        // Level windows exist only while the menu is open, so this may be called only from inside
        // a script step. RowRect is relative to the level's window, and the headless mouse needs
        // screen coordinates.
        TMenuWindow* w = menu->Level(level);
        const RECT r = w->RowRect(row);
        POINT p{r.left + 10, (r.top + r.bottom) / 2};
        ClientToScreen(w->Handle(), &p);
        return p;
    }
    // Returns a step instead of clicking at once: the row's position is worked out when the step
    // runs, since the window of that level does not exist yet when the script is put together.
    std::function<void()> ClickRow(int level, int row)
    {
        return [this, level, row] {
            const POINT p = RowPoint(level, row);
            headless::MoveMouse(p.x, p.y);
            headless::Click(p.x, p.y);
        };
    }
};

} // namespace

TEST_F(TMenuTest, KeysNavigateSubmenusAndChoose)
{
    std::vector<int> levels;
    // A key's effect is checked in the step after it. The VK_RIGHT of the third step, for
    // instance, is seen by the LevelCount() of the fourth.
    Script({[&] { headless::Key(VK_DOWN); },  // Open
            [&] { headless::Key(VK_DOWN); },  // over the separator to Recent
            [&] { headless::Key(VK_RIGHT); }, // opens it on a.txt
            [&] {
                levels.push_back(menu->LevelCount());
                headless::Key(VK_DOWN);
            },
            [&] {
                EXPECT_EQ(menu->Level(1)->GetHot(), 1);
                headless::Key(VK_LEFT);
            },
            [&] {
                levels.push_back(menu->LevelCount());
                headless::Key(VK_RIGHT);
            },
            [&] { headless::Key(VK_UP); }, // wraps to b.txt
            [&] { headless::Key(VK_RETURN); }});
    menu->Popup(50, 50);
    // Two levels after Right opened Recent, one after Left closed it again.
    EXPECT_EQ(levels, (std::vector<int>{2, 1}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"b.txt"}));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(menu->LevelCount(), 0) << "the windows are gone";

    // An accelerator chooses; Esc closes without choosing.
    clicked.clear();
    Script({[&] { headless::Type("o"); }});
    menu->Popup(50, 50);
    Script({[&] { headless::Key(VK_ESCAPE); }});
    menu->Popup(50, 50);
    // One entry from the two popups: the typed o chose Open and Esc added nothing.
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Open"}));
}

TEST_F(TMenuTest, MouseChoosesHoversIntoSubmenusAndClosesOutside)
{
    int buttonClicks = 0;
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(300, 250, 80, 30);
    button->OnClick = [&](TObject*) { ++buttonClicks; };

    Script({ClickRow(0, 4)}); // Radio A
    menu->Popup(20, 20);
    EXPECT_TRUE(radioA->GetChecked());
    EXPECT_FALSE(radioB->GetChecked()) << "one checked in a radio group";

    Script({ClickRow(0, 3), // Disabled: nothing, still open
            [&] {
                EXPECT_TRUE(menu->IsOpen());
                const POINT p = RowPoint(0, 2); // hover Recent: its submenu opens
                headless::MoveMouse(p.x, p.y);
            },
            [&] {
                ASSERT_EQ(menu->LevelCount(), 2);
                ClickRow(1, 0)();
            }});
    menu->Popup(20, 20);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Radio A", "a.txt"}));

    // A press outside closes the menu and goes no further.
    const POINT b = button->ClientToScreen(POINT{10, 10});
    Script({[&] {
        headless::MoveMouse(b.x, b.y);
        headless::Click(b.x, b.y);
    }});
    menu->Popup(20, 20);
    EXPECT_FALSE(menu->IsOpen());
    // Delivers whatever input is still queued; without it a press passed on to the button could go
    // uncounted.
    Pump();
    EXPECT_EQ(buttonClicks, 0);
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(TMenuTest, ItemsChangeAtRunTimeAndShortcutsFindThem)
{
    int popups = 0;
    menu->OnPopup = [&](TObject*) {
        ++popups;
        Item(menu->Items(), "Added"); // before the menu is measured
    };
    Script({[&] {
        // Six rows from the fixture, the separator included, plus the one OnPopup has just added.
        EXPECT_EQ(menu->Level(0)->Rows().size(), 7u);
        headless::Key(VK_UP); // the last row: the new item
    },
            [&] { headless::Key(VK_RETURN); }});
    menu->Popup(10, 10);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Added"}));

    EXPECT_TRUE(menu->IsShortCut('O', ssCtrl));
    EXPECT_FALSE(menu->IsShortCut('O', 0));
    open->Enabled = false;
    EXPECT_FALSE(menu->IsShortCut('O', ssCtrl)) << "disabled items take no shortcut";
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, ssShift | ssCtrl)), "Shift+Ctrl+Del");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F1 + 1, 0)), "F2");

    auto* first = new TMenuItem(form);
    first->Caption = "First";
    menu->Items()->Insert(0, first);
    EXPECT_EQ(menu->Items()->Items(0), first);
    EXPECT_THROW(recent->Add(first), EInvalidOperation) << "an item has one parent";
    EXPECT_THROW(recent->Items(0)->Add(recent), EInvalidOperation) << "never inside itself";
    recent->Delete(0);
    EXPECT_EQ(recent->Count(), 1);
    delete first; // freeing takes it out
    EXPECT_EQ(menu->Items()->Items(0), open);
    recent->Clear();
    EXPECT_EQ(recent->Count(), 0);
    EXPECT_EQ(open->GetParentMenu(), menu);

    // An item visible no more is not shown; an empty menu does not open.
    for (int i = 0; i < menu->Items()->Count(); ++i) menu->Items()->Items(i)->Visible = false;
    // Left in place, the handler would add a visible item, and the menu would no longer be empty.
    menu->OnPopup = nullptr;
    menu->Popup(10, 10);
    EXPECT_FALSE(menu->IsOpen());
}

TEST_F(TMenuTest, HotRowIsDrawnInTheSelectionColours)
{
    Script({[&] { headless::Key(VK_DOWN); },
            [&] {
                PaintAllNow();
                // The picture has to be taken inside a step, while the level's window exists.
                const Image img = headless::WindowImage(menu->Level(0)->Handle());
                const RECT r = menu->Level(0)->RowRect(0);
                const COLORREF hl = ColorToRGB(clHighlight);
                // A COLORREF holds 0xBBGGRR and the image 0xRRGGBB, so red and blue trade places:
                // the COLORREF 0x0000FF becomes 0xFF0000.
                const uint32_t rgb = (GetRValue(hl) << 16) | (GetGValue(hl) << 8) | GetBValue(hl);
                EXPECT_EQ(img.At(r.right - 3, r.top + 2) & 0xFFFFFF, rgb);
                const RECT r2 = menu->Level(0)->RowRect(2);
                EXPECT_NE(img.At(r2.right - 3, r2.top + 2) & 0xFFFFFF, rgb);
                headless::Key(VK_ESCAPE);
            }});
    menu->Popup(10, 10);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(TMenuTest, MainMenuDropsDownATopItem)
{
    auto* main = new TMainMenu(form);
    TMenuItem* file = Item(main->Items(), "&File");
    Item(file, "&Save");
    TMenuItem* help = Item(main->Items(), "Help");
    // One script is enough: only File opens a menu that waits for input.
    Script({[&] { headless::Type("s"); }});
    main->DropDown(0, 10, 10);
    main->DropDown(1, 10, 10); // no items: clicked at once
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Save", "Help"}));
    (void)help;
}

TEST_F(TMenuTest, FormShortcutsGoToOnShortCutThenTheFormsMenu)
{
    auto* main = new TMainMenu(form);
    TMenuItem* file = Item(main->Items(), "&File");
    TMenuItem* save = Item(file, "&Save");
    save->ShortCut = scCtrl | 'S';
    auto* edit = new TButton(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 80, 25);
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++keyDowns; };
    std::vector<WORD> seen;
    bool take = false;
    // Every press is recorded, but only S is ever taken, and only while take is set; the Ctrl
    // press before it is always passed on.
    form->OnShortCut = [&](TWMKey& msg, bool& handled) {
        seen.push_back(msg.CharCode);
        handled = take && msg.CharCode == 'S';
    };
    form->Show();
    edit->SetFocus();
    Pump();
    // Ctrl and S are two separate presses, so one call gives OnShortCut two entries, and the
    // control two key-downs when nothing takes the S.
    auto ctrlS = [&] {
        headless::KeyDown(VK_CONTROL);
        headless::Key('S');
        headless::KeyUp(VK_CONTROL);
        Pump();
    };

    ctrlS(); // no menu yet: the key reaches the control
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(keyDowns, 2) << "Ctrl and S";
    form->SetMenu(main);
    keyDowns = 0;
    seen.clear();
    ctrlS();
    EXPECT_EQ(clicked, (std::vector<std::string>{"&Save"}));
    EXPECT_EQ(seen, (std::vector<WORD>{VK_CONTROL, 'S'})) << "OnShortCut sees every key press first";
    EXPECT_EQ(keyDowns, 1) << "the taken shortcut goes no further";

    take = true; // OnShortCut takes it: the menu is not asked
    ctrlS();
    EXPECT_EQ(clicked.size(), 1u);
    take = false;

    // The form focused itself, without controls in the way.
    edit->SetVisible(false);
    // The Win32 call takes a window handle, so the form's own window gets the focus rather than
    // one of its controls.
    SetFocus(form->Handle());
    Pump();
    ctrlS();
    EXPECT_EQ(clicked.size(), 2u);

    // Menus freed elsewhere are forgotten.
    form->SetWindowMenu(file);
    EXPECT_EQ(form->GetWindowMenu(), file);
    delete file;
    EXPECT_EQ(form->GetWindowMenu(), nullptr);
    delete main;
    EXPECT_EQ(form->GetMenu(), nullptr);
    // With the menu freed, the shortcut has nothing left to find, so the click count must not
    // move.
    ctrlS();
    EXPECT_EQ(clicked.size(), 2u);
}
