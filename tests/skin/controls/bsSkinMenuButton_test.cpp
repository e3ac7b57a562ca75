// The menu button: which press opens the menu, the face while the menu is
// open, the close-up, and the keys.

#include "skin/controls/bsSkinMenuButton.h"

#include "SkinControlKit.h"
#include "platform/components/MenuItem.h"
#include "platform/components/PopupMenu.h"
#include "platform/win/drivers/headless/Headless.h"

#include <string>
#include <vector>

using namespace skinctl;

namespace {

class TbsSkinMenuButtonTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(300, 200);
        menu = new TPopupMenu(f);
        auto* item = new TMenuItem(f);
        item->Caption = "One";
        menu->Items()->Add(item);
        menu->OnPopup = [this](TObject*) { log.push_back("popup"); };
        b = new TbsSkinMenuButton(f);
        b->SetParent(f);
        b->SetBounds(10, 10, 100, 30);
        b->SetSkinPopupMenu(menu);
        b->OnClick = [this](TObject*) { log.push_back("click"); };
        b->OnShowTrackMenu = [this](TObject*) { log.push_back("show"); };
        b->OnHideTrackMenu = [this](TObject*) { log.push_back("hide"); };
        f->Show();
    }
    // Pixel of the button's client area at (x, y) while the form is shown.
    uint32_t At(int x, int y) { return Px(Shot(f), 10 + x, 10 + y); }
    void Press(win::POINT p)
    {
        const win::POINT s = b->ClientToScreen(p);
        win::headless::MoveMouse(s.x, s.y);
        win::headless::MouseDown(s.x, s.y);
        Pump();
    }
    void Release(win::POINT p)
    {
        const win::POINT s = b->ClientToScreen(p);
        win::headless::MouseUp(s.x, s.y);
        Pump();
    }
    TForm* f = nullptr;
    TPopupMenu* menu = nullptr;
    TbsSkinMenuButton* b = nullptr;
    std::vector<std::string> log;
};

uint32_t Rgb(TColor c)
{
    const win::COLORREF r = ColorToRGB(c);
    return ((r & 0xFF) << 16) | (r & 0xFF00) | ((r >> 16) & 0xFF);
}

TEST_F(TbsSkinMenuButtonTest, TrackStripOpensTheMenuAndTheFaceStaysDown)
{
    b->SetTrackButtonMode(true);
    bool downWhileOpen = false;
    uint32_t mainFill = 0, trackFill = 0;
    Script({[&] {
        downWhileOpen = b->GetDown() && b->MenuTracking;
        mainFill = At(40, 15);
        trackFill = At(88, 5);
        win::headless::Key(win::VK_ESCAPE);
    }});
    Press({85, 15}); // the strip's left edge
    EXPECT_TRUE(downWhileOpen);
    EXPECT_EQ(mainFill, Rgb(kbsButtonHotFill)) << "main part hot while the menu is open";
    EXPECT_EQ(trackFill, Rgb(kbsButtonDownFill)) << "track part pressed";
    Release({85, 15});
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "hide"})) << "the release does not click";
    EXPECT_FALSE(b->GetDown());
    EXPECT_FALSE(b->MenuTracking);
    EXPECT_TRUE(b->MouseIn) << "the cursor is still over the button";

    log.clear();
    Press({84, 15});
    EXPECT_EQ(At(40, 15), Rgb(kbsButtonDownFill)) << "an ordinary press";
    Release({84, 15});
    EXPECT_EQ(log, std::vector<std::string>{"click"});
}

TEST_F(TbsSkinMenuButtonTest, WholeButtonOpensWithoutTrackMode)
{
    Script({[&] {
        // The mouse leaves for the menu: the face stays down.
        win::headless::MoveMouse(250, 150);
        Pump();
    },
            [&] {
                EXPECT_EQ(At(40, 15), Rgb(kbsButtonDownFill));
                menu->CloseMenu();
            }});
    Press({10, 15});
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "hide"}));
    EXPECT_FALSE(b->MouseIn) << "closed with the cursor elsewhere";
    EXPECT_EQ(At(40, 15), Rgb(kbsButtonHotFill)) << "raised; hot as it holds the focus the press gave it";

    b->SetSkinPopupMenu(nullptr);
    log.clear();
    Click(b, {10, 15});
    EXPECT_EQ(log, std::vector<std::string>{"click"}) << "without a menu: a push button";
}

TEST_F(TbsSkinMenuButtonTest, SpaceOpensOrClicksByTrackMode)
{
    b->SetFocus();
    Script({[&] { win::headless::Key(win::VK_ESCAPE); }});
    b->Perform(win::WM_KEYDOWN, win::VK_SPACE, 0); // the release goes to the open menu
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "hide"}));

    log.clear();
    b->SetTrackButtonMode(true);
    b->ModalResult = 2;
    b->Perform(win::WM_KEYDOWN, win::VK_SPACE, 0);
    b->Perform(win::WM_KEYUP, win::VK_SPACE, 0);
    EXPECT_EQ(log, std::vector<std::string>{"click"});
    EXPECT_EQ(f->ModalResult, 0) << "the event itself, not the button's click";
}

TEST_F(TbsSkinMenuButtonTest, RemovedMenuIsForgotten)
{
    delete menu;
    EXPECT_EQ(b->GetSkinPopupMenu(), nullptr);
    EXPECT_FALSE(b->CanMenuTrack(90, 10));
}

} // namespace
