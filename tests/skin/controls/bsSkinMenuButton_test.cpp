// The menu button: which press opens the menu, the face while the menu is
// open, the close-up, the keys, and the images menu.

#include "skin/controls/bsSkinMenuButton.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/components/MenuItem.h"
#include "platform/win/drivers/headless/Headless.h"

#include <string>
#include <vector>

using namespace skinctl;

namespace {


// Drives a menu button on a shown form with headless mouse and key input, then judges it by what
// the user and the program would notice. The button's and the popup menu's callbacks append words
// to one shared log, so a comparison checks which events fired and their order; tests clear the
// log between phases. Press and Release are separate so that a test can look at the button between
// the two. Whether the popup menu is up is read from the host's engine, not from the button, and
// the faces are read as pixels of a form shot.
class TbsSkinMenuButtonTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(300, 200);
        host = new MenuHost(f);
        menu = new TbsSkinPopupMenu(f);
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
    // Pixel of the button's client area at (x, y).
    uint32_t At(int x, int y) { return Px(Shot(f), 10 + x, 10 + y); }
    void Press(win::POINT p)
    {
        // The headless mouse works in screen coordinates, so the button's client point is
        // converted first; Pump then lets the queued input take effect before the test looks.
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
    bool Open() const { return host->engine->MenuOpen; }
    TForm* f = nullptr;
    MenuHost* host = nullptr;
    TbsSkinPopupMenu* menu = nullptr;
    TbsSkinMenuButton* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(TbsSkinMenuButtonTest, TrackStripOpensTheMenuAndTheFaceStaysDown)
{
    b->SetTrackButtonMode(true);
    Press({85, 15}); // the strip's left edge
    EXPECT_TRUE(Open());
    EXPECT_TRUE(b->GetDown() && b->MenuTracking);
    Release({85, 15});
    EXPECT_EQ(At(40, 15), Rgb(kbsButtonHotFill)) << "main part hot while the menu is open";
    EXPECT_EQ(At(88, 5), Rgb(kbsButtonDownFill)) << "track part pressed";
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup"})) << "the release does not click";
    host->engine->CloseMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "hide"}));
    EXPECT_FALSE(b->GetDown());
    EXPECT_FALSE(b->MenuTracking);
    EXPECT_TRUE(b->MouseIn) << "the cursor is still over the button";

    log.clear();
    // One pixel left of the strip. On a button 100 wide, x = 85 opens the menu and x = 84 does
    // not, so the strip is the last 15 pixels.
    Press({84, 15});
    EXPECT_FALSE(Open());
    EXPECT_EQ(At(40, 15), Rgb(kbsButtonDownFill)) << "an ordinary press";
    Release({84, 15});
    EXPECT_EQ(log, std::vector<std::string>{"click"});
}

TEST_F(TbsSkinMenuButtonTest, WholeButtonOpensWithoutTrackMode)
{
    Press({10, 15});
    Release({10, 15});
    // The form point (250, 150) lies outside the button, which covers 10 to 110 by 10 to 40. The
    // pressed face seen next therefore comes from the open menu and not from the cursor.
    win::headless::MoveMouse(250, 150); // off to the menu
    Pump();
    EXPECT_EQ(At(40, 15), Rgb(kbsButtonDownFill)) << "down while the menu is open";
    host->engine->CloseMenu();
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
    // No key up is sent: the menu has to open on the key down alone.
    b->Perform(win::WM_KEYDOWN, win::VK_SPACE, 0);
    EXPECT_TRUE(Open());
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup"}));
    host->engine->CloseMenu();

    log.clear();
    b->SetTrackButtonMode(true);
    // A result other than 0 makes the two kinds of click tell apart: an ordinary click would hand
    // the 2 to the form, while the key path leaves the form at 0.
    b->ModalResult = 2;
    b->Perform(win::WM_KEYDOWN, win::VK_SPACE, 0);
    b->Perform(win::WM_KEYUP, win::VK_SPACE, 0);
    EXPECT_EQ(log, std::vector<std::string>{"click"});
    EXPECT_EQ(f->ModalResult, 0) << "the event itself, not the button's click";
}

TEST_F(TbsSkinMenuButtonTest, MenusThatCannotShowDoNotKeepTheButtonDown)
{
    // No skinned frame on the form: the popup menu shows nothing.
    delete host;
    Press({10, 15});
    Release({10, 15});
    EXPECT_FALSE(b->GetDown());
    EXPECT_FALSE(b->MenuTracking);
    // No CloseMenu is called here. The popup event still fires, and the hide event follows by
    // itself once nothing could be shown.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "hide"}));

    // An images menu without images likewise; both attached: shown twice.
    host = new MenuHost(f);
    auto* images = new TbsSkinImagesMenu(f);
    b->SetSkinImagesMenu(images);
    log.clear();
    Press({10, 15});
    Release({10, 15});
    // The second show and the hide belong to the empty images menu, which ends at once while the
    // popup menu stays open.
    EXPECT_EQ(log, (std::vector<std::string>{"show", "popup", "show", "hide"}));
    EXPECT_TRUE(Open()) << "the popup menu stays";
    host->engine->CloseMenu();
    EXPECT_EQ(log.back(), "hide");
    EXPECT_FALSE(b->GetDown());

    delete menu;
    delete images;
    EXPECT_EQ(b->GetSkinPopupMenu(), nullptr);
    // Track mode is off, so the whole button would count as a menu area if a menu were still
    // attached.
    EXPECT_FALSE(b->CanMenuTrack(90, 10)) << "removed menus are forgotten";
}

// A button in the work area's bottom-right corner opens its images menu
// above itself, moved left to end at the work area's edge.
TEST_F(TbsSkinMenuButtonTest, AnImagesMenuOpenedInTheBottomRightCornerStaysInsideTheWorkArea)
{
    const win::RECT work{0, 0, 1280, 770};
    b->SetSkinPopupMenu(nullptr);
    auto* images = new TImageList(f);
    TBitmap strip;
    strip.SetSize(16, 16);
    images->AddMasked(&strip, clNone);
    auto* picker = new TbsSkinImagesMenu(f);
    picker->Images = images;
    picker->SetColumnsCount(4);
    // Eight items in four columns make two rows; each item uses image 0, the only one in the list.
    for (int i = 0; i < 8; ++i) {
        TbsImagesMenuItem it;
        it.ImageIndex = 0;
        picker->ImagesItems.push_back(it);
    }
    b->SetSkinImagesMenu(picker);
    f->SetBounds(work.right - 300, work.bottom - 200, 300, 200);
    // The button ends 10 pixels above the bottom of a form that itself ends at the work area's
    // bottom, so at most 10 pixels are left below it for the picker.
    b->SetBounds(260, 160, 40, 30);
    Pump();
    const win::POINT at = b->ClientToScreen({0, 0});
    Press({10, 15});
    Release({10, 15});
    ASSERT_NE(picker->DropDown, nullptr);
    win::RECT r{};
    win::GetWindowRect(picker->DropDown->Handle(), &r);
    // Makes sure the case is a real one: a picker narrow enough to fit from the button's left edge
    // would never need to move left.
    ASSERT_GT(at.x + (r.right - r.left), work.right) << "the picker would pass the right edge";
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, at.y) << "above the button";
    EXPECT_GE(r.top, work.top);
    picker->DropDown->Close(false);
    EXPECT_FALSE(b->GetDown());
}

} // namespace
