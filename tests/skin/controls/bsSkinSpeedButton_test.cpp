// The windowless speed button: faces by state, radio groups, the flat look
// that shows the parent while idle, one click per release, the caption
// widths and the accelerator.

#include "skin/controls/bsSkinSpeedButton.h"

#include "support/SkinControlKit.h"
#include "platform/components/Panel.h"
#include "platform/win/drivers/headless/Headless.h"

#include <vector>

using namespace skinctl;

namespace {

// Drives a windowless button with simulated mouse input and judges it by a screenshot of its form.
// The coded skin gives each face its own middle colour, so one pixel tells which face was drawn.
// OnClick appends the sender to clicks, which lets a test check both the number and the order of
// clicks. The helpers take points relative to the control and pump the messages before they
// return, so a face can be read straight after a call.
class TbsSkinSpeedButtonTest : public SkinControlTest {
protected:
    TbsSkinSpeedButton* NewButton(TWinControl* parent, int x, int y, int w = 60, int h = 30)
    {
        auto* b = new TbsSkinSpeedButton(parent);
        b->SetParent(parent);
        b->SetBounds(x, y, w, h);
        b->OnClick = [this](TObject* s) { clicks.push_back(s); };
        return b;
    }
    // Index of the coded face under the button's middle, -1 for none.
    int Face(TForm* f, TbsSkinSpeedButton* b)
    {
        // The button's own left and top serve as picture coordinates, which holds while its parent
        // starts at the form's origin. A 60 x 30 button at (10, 10) is read at (40, 25).
        const uint32_t c = Px(Shot(f), b->GetLeft() + b->GetWidth() / 2, b->GetTop() + b->GetHeight() / 2);
        for (int k = 0; k < 5; ++k)
            if (c == Client(k)) return k;
        // A plain face or a half-finished blend matches none of the coded colours and ends up
        // here.
        return -1;
    }
    // The point may lie outside the control: {200, 15} on a 60 wide button is how the tests drag
    // off it.
    void Hover(TControl* c, win::POINT p = {30, 15})
    {
        win::headless::MoveMouse(At(c, p).x, At(c, p).y);
        Pump();
    }
    void Press(TControl* c, win::POINT p = {30, 15})
    {
        win::headless::MouseDown(At(c, p).x, At(c, p).y);
        Pump();
    }
    void Release(TControl* c, win::POINT p = {30, 15})
    {
        win::headless::MouseUp(At(c, p).x, At(c, p).y);
        Pump();
    }
    std::vector<TObject*> clicks;
    CodedSkin skin;
};

TEST_F(TbsSkinSpeedButtonTest, FacesAndOneClickPerRelease)
{
    skin.AddButton("toolbutton");
    TForm* f = NewForm();
    TbsSkinSpeedButton* b = NewButton(f, 10, 10);
    b->SetSkinData(&skin);
    f->Show();
    // The pointer is parked well clear of the button, which spans 10 to 70 by 10 to 40, so the
    // idle face does not depend on where the mouse was before.
    MoveTo(f, {250, 180});
    EXPECT_EQ(Face(f, b), 0) << "idle";
    Hover(b);
    EXPECT_EQ(Face(f, b), 1) << "hot";
    Press(b);
    EXPECT_EQ(Face(f, b), 2) << "pressed";
    // The mouse button is still held here, so the raised face 0 is expected, not the hot face 1.
    Hover(b, {200, 15});
    EXPECT_EQ(Face(f, b), 0) << "dragged off shows the raised face";
    Hover(b);
    EXPECT_EQ(Face(f, b), 2) << "dragged back";
    Release(b);
    EXPECT_EQ(clicks, std::vector<TObject*>{b}) << "one click, no second one from the framework";
    EXPECT_EQ(Face(f, b), 1);
    // The second round ends outside the button. The count must stay at the one click of the first
    // round.
    Press(b);
    Hover(b, {200, 15});
    Release(b, {200, 15});
    EXPECT_EQ(clicks.size(), 1u) << "released outside: no click";
    EXPECT_EQ(Face(f, b), 0);
    b->SetEnabled(false);
    EXPECT_EQ(Face(f, b), 4) << "disabled";
}

TEST_F(TbsSkinSpeedButtonTest, GroupActsAsRadioButtons)
{
    skin.AddButton("toolbutton");
    TForm* f = NewForm();
    // The buttons are 60 wide and 70 apart, so a click at {30, 15} hits exactly one of them.
    TbsSkinSpeedButton* g[3] = {NewButton(f, 0, 0), NewButton(f, 70, 0), NewButton(f, 140, 0)};
    for (auto* b : g) {
        b->SetSkinData(&skin);
        b->SetGroupIndex(1);
    }
    TbsSkinSpeedButton* other = NewButton(f, 0, 100);
    other->SetSkinData(&skin);
    other->SetGroupIndex(2);
    other->SetDown(true);
    f->Show();
    Click(g[0], {30, 15});
    Click(g[2], {30, 15});
    // Moving away rules out the hot and pressed looks, so face 2 below can come only from the
    // button's Down state.
    MoveTo(f, {250, 180});
    EXPECT_EQ(Face(f, g[0]), 0) << "raised by its group";
    EXPECT_EQ(Face(f, g[2]), 2) << "a grouped button stays down without the mouse";
    EXPECT_EQ(Face(f, other), 2) << "another group is left alone";
    EXPECT_EQ(clicks, (std::vector<TObject*>{g[0], g[2]})) << "a grouped button clicks at the press";
    Click(g[2], {30, 15});
    EXPECT_TRUE(g[2]->GetDown()) << "pressing the down one does nothing";
    EXPECT_EQ(clicks.size(), 2u);
    // Without AllowAllUp the click above left both the state and the count alone. With it the same
    // click raises the button and is reported, bringing the count from 2 to 3.
    g[2]->AllowAllUp = true;
    Click(g[2], {30, 15});
    EXPECT_FALSE(g[2]->GetDown()) << "AllowAllUp raises it at the release";
    EXPECT_EQ(clicks.size(), 3u);
    // The whole group is up at this point, and code can put a member down without a press.
    g[1]->SetDown(true);
    EXPECT_FALSE(g[0]->GetDown());
    EXPECT_TRUE(g[1]->GetDown());
}

TEST_F(TbsSkinSpeedButtonTest, FlatShowsTheParentUntilHot)
{
    TForm* f = NewForm();
    auto* panel = new TPanel(f);
    panel->SetParent(f);
    panel->SetBounds(0, 0, 300, 200);
    // A TColor holds blue in its high byte and red in its low one, so 0x00C08040 is red 40, green
    // 80, blue C0 and reads back from the image as 0x4080C0.
    panel->SetColor(0x00C08040);
    struct Case {
        bool skinned;
        uint32_t idle; // at the face-only spot (3, 3): the parent for a flat button
    };
    const uint32_t parent = 0x4080C0; // panel colour as read from the image
    skin.AddButton("toolbutton");
    for (const Case& c : {Case{false, parent}, Case{true, parent}}) {
        SCOPED_TRACE(c.skinned ? "skinned" : "unskinned");
        // The panel starts at the form's origin, so picture pixel (23, 23) is the button's (3, 3)
        // and (50, 35) is its middle.
        TbsSkinSpeedButton* b = NewButton(panel, 20, 20);
        if (c.skinned) b->SetSkinData(&skin);
        b->SetFlat(true);
        EXPECT_TRUE(b->GetTransparent());
        f->Show();
        MoveTo(f, {250, 180});
        EXPECT_EQ(Px(Shot(f), 23, 23), c.idle) << "idle: only the parent";
        Hover(b);
        EXPECT_FALSE(b->GetTransparent());
        // The unskinned face has no coded colour to compare with, so the hot pixel is kept and
        // must merely differ from the parent's. It is compared again after the click.
        const uint32_t hot = Px(Shot(f), 23, 23);
        EXPECT_NE(hot, parent) << "hot: a face";
        if (c.skinned) {
            EXPECT_EQ(Px(Shot(f), 50, 35), Client(1));
        }
        // A release ends the pressed state but not the hover, so a flat button must not drop back
        // to transparent here.
        Press(b);
        Release(b);
        EXPECT_FALSE(b->GetTransparent()) << "still over it: the face stays";
        EXPECT_EQ(Px(Shot(f), 23, 23), hot);
        MoveTo(f, {250, 180});
        EXPECT_TRUE(b->GetTransparent());
        EXPECT_EQ(Px(Shot(f), 23, 23), parent);
        // The next case puts its button in the same place, so this one has to go first.
        delete b;
    }
}

TEST_F(TbsSkinSpeedButtonTest, CaptionWidthsAndAccelerator)
{
    TForm* f = NewForm();
    TbsSkinSpeedButton* b = NewButton(f, 10, 10);
    b->SetCaption("&Send");
    b->WidthWithCaption = 60;
    b->WidthWithoutCaption = 25;
    b->SetShowCaption(false);
    EXPECT_EQ(b->GetWidth(), 25);
    b->SetShowCaption(true);
    EXPECT_EQ(b->GetWidth(), 60);
    // A width of 0 counts as unset: hiding the caption then keeps the current 60 instead of
    // shrinking the button to nothing.
    b->WidthWithoutCaption = 0;
    b->SetShowCaption(false);
    EXPECT_EQ(b->GetWidth(), 60) << "with a width unset only the caption goes";

    // The accelerator clicks only an enabled, visible button on a showing parent.
    struct Case {
        bool enabled, visible, shown;
        // This is the expected count. It shares its name with the fixture's vector, which the loop
        // clears before each case.
        size_t clicks;
    };
    for (const Case& c : {Case{true, true, true, 1}, Case{false, true, true, 0}, Case{true, false, true, 0},
                          Case{true, true, false, 0}}) {
        clicks.clear();
        b->SetEnabled(c.enabled);
        b->SetVisible(c.visible);
        if (c.shown)
            f->Show();
        else
            f->Hide();
        // The message goes straight to the button, so its own checks decide, not the form's
        // dispatching. The lower-case 's' has to match the "&S" of the caption.
        b->Perform(CM_DIALOGCHAR, 's', 0);
        EXPECT_EQ(clicks.size(), c.clicks) << c.enabled << c.visible << c.shown;
    }
}

TEST_F(TbsSkinSpeedButtonTest, SkinChangeMidMorphLandsOnAFace)
{
    // Morphing makes the button blend from one face to the next instead of switching at once.
    skin.AddButton("toolbutton").Morphing = true;
    TForm* f = NewForm();
    TbsSkinSpeedButton* b = NewButton(f, 10, 10);
    b->SetSkinData(&skin);
    f->Show();
    MoveTo(f, {250, 180});
    Hover(b);
    EXPECT_TRUE(b->MorphRunning());
    // A skin change must end the blend at one of its ends, 1.0 for the active face or 0.0 for the
    // idle one. Stopped in between, the middle pixel would match no coded face.
    b->ChangeSkinData();
    EXPECT_FALSE(b->MorphRunning());
    EXPECT_EQ(b->MorphKf, 1.0) << "the mouse is over it: the active face";
    EXPECT_EQ(Face(f, b), 1);
    // Leaving the button sends it back towards the idle face, and the second skin change has to
    // land on 0.0.
    MoveTo(f, {250, 180});
    b->ChangeSkinData();
    EXPECT_EQ(b->MorphKf, 0.0);
    EXPECT_EQ(Face(f, b), 0);
}

TEST_F(TbsSkinSpeedButtonTest, UnskinnedOnPaintDrawsIntoTheFace)
{
    TForm* f = NewForm();
    TbsSkinSpeedButton* b = NewButton(f, 10, 10);
    b->OnPaint = [](TObject*, TCanvas* c, win::RECT r, bool, bool, bool& drawDefault) {
        c->Brush()->SetColor(clRed);
        // With the button at (10, 10) the square covers 15 to 25 on the form, so pixel (20, 20)
        // lies inside it and the button's corner at (10, 10) does not.
        c->FillRect(win::RECT{r.left + 5, r.top + 5, r.left + 15, r.top + 15});
        // This turns off the default drawing of the content. The frame is still expected, as the
        // corner pixel below shows.
        drawDefault = false;
    };
    f->Show();
    MoveTo(f, {250, 180});
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 20, 20), 0xFF0000u) << "OnPaint's drawing";
    EXPECT_NE(Px(img, 10, 10), 0xFFFFFFu) << "idle frame";
    EXPECT_NE(Px(img, 10, 10), 0xFF0000u);
}

} // namespace

// ---------------------------------------------------------------- menu speed button

#include "platform/components/MenuItem.h"
#include "skin/controls/bsSkinMenuSpeedButton.h"

namespace {


// Runs a button with a one-item popup menu against a menu host and records its events as words in
// log, so their order can be compared. The tests press the button, look at its colours while
// host->engine has the menu open, then close the menu and look again.
class TbsSkinMenuSpeedButtonTest : public SkinControlTest {
protected:
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        host = new MenuHost(f);
        menu = new TbsSkinPopupMenu(f);
        auto* item = new TMenuItem(f);
        item->Caption = "One";
        menu->Items()->Add(item);
        b = new TbsSkinMenuSpeedButton(f);
        b->SetParent(f);
        b->SetBounds(10, 10, 60, 50);
        b->SetSkinPopupMenu(menu);
        b->OnClick = [this](TObject*) { log.push_back("click"); };
        b->OnShowTrackMenu = [this](TObject*) { log.push_back("show"); };
        b->OnHideTrackMenu = [this](TObject*) { log.push_back("hide"); };
        f->Show();
    }
    // Takes a point relative to the button, which sits at (10, 10). It hides the kit's At inside
    // this class, so Press converts its point with ClientToScreen.
    uint32_t At(int x, int y) { return Px(Shot(f), 10 + x, 10 + y); }
    void Press(win::POINT p)
    {
        const win::POINT s = b->ClientToScreen(p);
        win::headless::MoveMouse(s.x, s.y);
        win::headless::MouseDown(s.x, s.y);
        // Pumping between press and release lets the press take full effect, menu included, before
        // the release arrives. The pointer stays over the button afterwards.
        Pump();
        win::headless::MouseUp(s.x, s.y);
        Pump();
    }
    TForm* f = nullptr;
    MenuHost* host = nullptr;
    TbsSkinPopupMenu* menu = nullptr;
    TbsSkinMenuSpeedButton* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(TbsSkinMenuSpeedButtonTest, BottomStripOpensTheMenuAndTheButtonIsIdleAfterIt)
{
    b->NewStyle = true;
    b->TrackPosition = bstpBottom;
    b->TrackButtonMode = true;
    Press({30, 35}); // the strip's top edge: 50 - 15
    EXPECT_TRUE(host->engine->MenuOpen);
    EXPECT_EQ(At(30, 10), Rgb(kbsButtonHotFill)) << "body hot while the menu is open";
    EXPECT_EQ(At(10, 45), Rgb(kbsButtonDownFill)) << "strip pressed while the menu is open";
    // The mouse has not moved since the press, so the button must go idle because of the close
    // itself, not because the pointer left.
    host->engine->CloseMenu();
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide"}));
    EXPECT_FALSE(b->GetDown());
    EXPECT_EQ(At(30, 10), Rgb(clBtnFace)) << "idle after the close-up, though the mouse is over it";

    log.clear();
    // The strip takes the lowest 15 of 50 rows, so row 35 is its first and row 34 the last of the
    // body.
    Press({30, 34});
    EXPECT_EQ(log, std::vector<std::string>{"click"}) << "above the strip: an ordinary press";
}

TEST_F(TbsSkinMenuSpeedButtonTest, FlatButtonFallsBackToTransparentAfterTheMenu)
{
    b->SetFlat(true);
    // TrackButtonMode is not set here, so a press on the body opens the menu too and no "click" is
    // logged.
    Press({30, 10});
    EXPECT_TRUE(b->GetTransparent()) << "the menu makes a flat button transparent";
    EXPECT_EQ(At(30, 10), Rgb(kbsButtonDownFill)) << "yet its face shows down while the menu is open";
    host->engine->CloseMenu();
    EXPECT_EQ(At(3, 3), 0xFFFFFFu) << "idle again: the form shows through";
    EXPECT_EQ(log, (std::vector<std::string>{"show", "hide"}));
}

} // namespace
