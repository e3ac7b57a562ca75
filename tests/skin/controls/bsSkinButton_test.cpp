// The skinned push button: faces by state, click modes, repeat and morph on
// the virtual clock, keys, the unskinned look and the program's skin.

#include "skin/controls/bsSkinButton.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/win/Driver.h"
#include "platform/win/drivers/headless/Headless.h"
#include "skin/data/bsLayerManager.h"

#include <vector>

using namespace skinctl;

namespace {

// Each button made here reports its clicks to one list by sender, so a test can see both how many
// came and from which button. Faces are told apart by colour, since the coded skin gives each face
// a plain colour of its own.
class TbsSkinButtonTest : public SkinControlTest {
protected:
    TbsSkinButton* NewButton(TWinControl* parent, int x, int y, int w = 100, int h = 30)
    {
        auto* b = new TbsSkinButton(parent);
        b->SetParent(parent);
        b->SetBounds(x, y, w, h);
        b->OnClick = [this](TObject* s) { clicks.push_back(s); };
        return b;
    }
    // The face shown by b: index of the coded face under its middle.
    int Face(TForm* f, TbsSkinButton* b)
    {
        // The probe is the middle of a button of the default 100 by 30 size. The tests read the
        // faces as 0 idle, 1 hot, 2 down, 3 focused and 4 disabled. A colour in between, as during
        // a fade, matches none and gives -1.
        const uint32_t c = Px(Shot(f), b->GetLeft() + 50, b->GetTop() + 15);
        for (int k = 0; k < 5; ++k)
            if (c == Client(k)) return k;
        return -1;
    }
    // The pointer is not moved here, so a test that needs the button hot first calls Drag before
    // it.
    void Press(TControl* c) { win::headless::MouseDown(At(c, {50, 15}).x, At(c, {50, 15}).y); Pump(); }
    // The point is relative to the control and may lie outside it, which is how a release off the
    // button is made.
    void Release(TControl* c, win::POINT p = {50, 15})
    {
        win::headless::MouseUp(At(c, p).x, At(c, p).y);
        Pump();
    }
    void Drag(TControl* c, win::POINT p)
    {
        win::headless::MoveMouse(At(c, p).x, At(c, p).y);
        Pump();
    }
    // Every pump moves the virtual clock by the pump step.
    void Run(uint32_t ms)
    {
        // The loop ends only because pumping moves the clock. It may run past the end by part of a
        // pump step, so time checks need some slack.
        const uint32_t end = win::GetTickCount() + ms;
        while (win::GetTickCount() < end) Pump();
    }
    std::vector<TObject*> clicks;
    CodedSkin skin;
};

TEST_F(TbsSkinButtonTest, FaceFollowsMouseFocusAndState)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    TbsSkinButton* other = NewButton(f, 10, 100);
    b->SetSkinData(&skin);
    other->SetSkinData(&skin);
    f->Show();
    // The focus goes to the other button and the pointer is parked away from both, so the first
    // face seen is the idle one.
    other->SetFocus();
    MoveTo(f, {250, 180});
    EXPECT_EQ(Face(f, b), 0) << "idle";
    Drag(b, {50, 15});
    EXPECT_EQ(Face(f, b), 1) << "hot";
    Press(b);
    EXPECT_EQ(Face(f, b), 2) << "pressed inside";
    Drag(b, {200, 15});
    EXPECT_EQ(Face(f, b), 3) << "dragged off: raised (focused, the press took the focus)";
    Drag(b, {50, 15});
    EXPECT_EQ(Face(f, b), 2) << "dragged back";
    Release(b);
    EXPECT_EQ(clicks.size(), 1u);
    // With the pointer gone only the focus is left, and it alone selects face 3. Moving the focus
    // away then brings back face 0.
    Drag(b, {200, 150});
    EXPECT_EQ(Face(f, b), 3) << "focused face";
    other->SetFocus();
    EXPECT_EQ(Face(f, b), 0);
    b->SetEnabled(false);
    EXPECT_EQ(Face(f, b), 4) << "disabled";
    b->SetEnabled(true);
    b->SetGroupIndex(1);
    b->SetDown(true);
    EXPECT_EQ(Face(f, b), 2) << "a grouped button stays down without the mouse";
}

TEST_F(TbsSkinButtonTest, HotFaceEndsWhenThePointerLeavesForAnotherProgram)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    TbsSkinButton* other = NewButton(f, 10, 100);
    b->SetSkinData(&skin);
    other->SetSkinData(&skin);
    f->Show();
    other->SetFocus();
    Drag(b, {50, 15});
    ASSERT_EQ(Face(f, b), 1) << "hot";
    // Straight from the button to a window that is not ours: no move lands outside it.
    win::InjectMouseLeave();
    Pump();
    EXPECT_EQ(Face(f, b), 0) << "the hot face does not stick";
    // The leave must not block later moves either: the next one over the button makes it hot
    // again.
    Drag(b, {50, 15});
    EXPECT_EQ(Face(f, b), 1) << "hot again when the pointer comes back";
}

TEST_F(TbsSkinButtonTest, ReleaseOutsideDoesNotClick)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    b->SetSkinData(&skin);
    f->Show();
    Drag(b, {50, 15});
    Press(b);
    Drag(b, {250, 150});
    Release(b, {250, 150});
    EXPECT_TRUE(clicks.empty());
    // The button must also come up again, not just skip the click.
    EXPECT_FALSE(b->GetDown());
}

TEST_F(TbsSkinButtonTest, GroupAndCheckedModes)
{
    skin.AddButton("button");
    TForm* f = NewForm(300, 300);
    // The three buttons share group 1 and are 40 apart, so they do not overlap. Pressing one puts
    // it down and raises the others.
    TbsSkinButton* g[3] = {NewButton(f, 0, 0), NewButton(f, 0, 40), NewButton(f, 0, 80)};
    for (auto* b : g) {
        b->SetSkinData(&skin);
        b->SetGroupIndex(1);
        EXPECT_FALSE(b->GetTabStop()) << "grouped buttons take no focus";
    }
    f->Show();
    Click(g[0], {50, 15});
    Click(g[1], {50, 15});
    EXPECT_FALSE(g[0]->GetDown());
    EXPECT_TRUE(g[1]->GetDown());
    EXPECT_EQ(clicks.size(), 2u);
    Click(g[1], {50, 15});
    EXPECT_TRUE(g[1]->GetDown()) << "pressing the down one does nothing";
    EXPECT_EQ(clicks.size(), 2u);
    // The same click on the button that is down did nothing before. With AllowAllUp it raises the
    // button and counts as a click, the third.
    g[1]->AllowAllUp = true;
    Click(g[1], {50, 15});
    EXPECT_FALSE(g[1]->GetDown()) << "AllowAllUp raises it at the release";
    EXPECT_EQ(clicks.size(), 3u);

    TbsSkinButton* c = NewButton(f, 0, 150);
    c->SetSkinData(&skin);
    c->SetCheckedMode(true);
    // Checked mode is built on the group index and sets it to -1 by itself.
    EXPECT_EQ(c->GetGroupIndex(), -1);
    // The list is emptied so the counts start at zero. The first press puts the button down and
    // clicks at once, and its release adds nothing. The second press waits: dragging off leaves
    // the count at 1, and the release outside brings it to 2 and raises the button.
    clicks.clear();
    Drag(c, {50, 15});
    Press(c);
    EXPECT_EQ(clicks.size(), 1u) << "checking clicks at the press";
    Release(c);
    EXPECT_TRUE(c->GetDown());
    Press(c);
    Drag(c, {250, 15});
    EXPECT_EQ(clicks.size(), 1u);
    Release(c, {250, 15});
    EXPECT_EQ(clicks.size(), 2u) << "unchecking clicks at the release, even outside";
    EXPECT_FALSE(c->GetDown());
}

TEST_F(TbsSkinButtonTest, RepeatClicksOnTheClock)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    b->SetSkinData(&skin);
    b->RepeatMode = true;
    b->RepeatInterval = 100;
    // A step of 1 ms lets the clock stop close to each timer tick, so the times below can be
    // checked to within 10 ms.
    win::SetPumpStep(1);
    f->Show();
    Drag(b, {50, 15});
    Press(b);
    std::vector<uint32_t> at;
    // The handler is replaced after the press to note the time of each click. Holding waits 500 ms
    // and then a full interval of 100, so the first click comes at 600 and 1000 ms hold five.
    b->OnClick = [&](TObject*) { at.push_back(win::GetTickCount()); };
    const uint32_t t0 = win::GetTickCount();
    Run(1000);
    ASSERT_EQ(at.size(), 5u); // 600, 700, 800, 900, 1000
    for (size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(double(at[i] - t0), 600.0 + 100.0 * double(i), 10.0);
    // Leaving stops it; re-entering waits 500 ms again.
    Drag(b, {250, 15});
    Run(300);
    EXPECT_EQ(at.size(), 5u);
    Drag(b, {50, 15});
    // After coming back the first click is again due at 600 ms. 550 ms is too early for it, and
    // the next 100 reach it.
    Run(550);
    EXPECT_EQ(at.size(), 5u);
    Run(100);
    EXPECT_EQ(at.size(), 6u);
    Release(b);
    EXPECT_EQ(at.size(), 7u) << "the release inside clicks once more";
    // Nothing more may come after the release, which shows that the timer was stopped.
    Run(500);
    EXPECT_EQ(at.size(), 7u);
}

TEST_F(TbsSkinButtonTest, MorphBlendsOverFiveTicks)
{
    skin.AddButton("button").Morphing = true;
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    // Without focus the button only changes between the idle and the hot face, so the fade has
    // known ends.
    b->SetCanFocused(false);
    b->SetSkinData(&skin);
    f->Show();
    MoveTo(f, {250, 180});
    Drag(b, {50, 15});
    EXPECT_TRUE(b->MorphRunning());
    // This stops part of the way through the fade, where MorphKf lies between 0 and 1.
    Run(45);
    EXPECT_GT(b->MorphKf, 0.0);
    EXPECT_LT(b->MorphKf, 1.0);
    // This is the same point that Face reads, the button's middle. It must match neither end
    // colour, so the two faces are really mixed and not switched halfway.
    const uint32_t mid = Px(Shot(f), 60, 25);
    EXPECT_NE(mid, Client(0));
    EXPECT_NE(mid, Client(1));
    Run(200);
    EXPECT_EQ(b->MorphKf, 1.0);
    EXPECT_FALSE(b->MorphRunning());
    EXPECT_EQ(Face(f, b), 1);
    // A skin change mid-fade leaves the face of the present state.
    Drag(b, {250, 15});
    // The fade back has only begun when the skin change comes. ChangeSkinData drops it and sets
    // MorphKf to 0, which is where the idle face belongs.
    Run(25);
    b->ChangeSkinData();
    EXPECT_EQ(b->MorphKf, 0.0);
    EXPECT_EQ(Face(f, b), 0);

    // Without skin effects the faces switch at once.
    skin.EnableSkinEffects = false;
    Drag(b, {50, 15});
    EXPECT_FALSE(b->MorphRunning());
    EXPECT_EQ(Face(f, b), 1);
}

TEST_F(TbsSkinButtonTest, DefaultButtonAnswersEnterWhileFocusRestsElsewhere)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    // A bare control that can take the focus and is not a button, since focus on another button
    // would take the default role away.
    struct Field : TCustomControl {
        explicit Field(TComponent* o) : TCustomControl(o) { SetTabStop(true); }
    };
    auto* field = new Field(f);
    field->SetParent(f);
    field->SetBounds(150, 10, 50, 20);
    TbsSkinButton* ok = NewButton(f, 10, 10);
    TbsSkinButton* plain = NewButton(f, 10, 90);
    for (auto* b : {ok, plain}) b->SetSkinData(&skin);
    ok->SetDefault(true);
    f->Show();
    // The pointer is kept off the buttons, so MouseIn and the hot face below can come only from
    // the default role.
    MoveTo(f, {250, 180});
    field->SetFocus();
    Pump();
    EXPECT_TRUE(ok->DefaultActive);
    EXPECT_TRUE(ok->MouseIn);
    EXPECT_EQ(Face(f, ok), 1) << "the default button looks hot";
    Key(win::VK_RETURN);
    // This must be an ASSERT: back() on an empty list is undefined, so the test has to stop if no
    // click came.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.back(), ok);

    plain->SetFocus();
    Pump();
    EXPECT_FALSE(ok->DefaultActive) << "focus on another button takes Enter";
    EXPECT_FALSE(ok->MouseIn);
    EXPECT_EQ(Face(f, ok), 0);
    // The list is emptied so that the next Enter is counted alone. It must reach the focused
    // button and not the default one.
    clicks.clear();
    Key(win::VK_RETURN);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.back(), plain);
}

TEST_F(TbsSkinButtonTest, CancelEndsTheModalFormUnlessAModifierIsHeld)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* cancel = NewButton(f, 10, 50);
    cancel->SetSkinData(&skin);
    cancel->Cancel = true;
    cancel->ModalResult = 2;
    // ShowModal does not return until the form is closed, so the keys have to be queued as a
    // script beforehand and run inside its message loop.
    Script({[&] {
        // Shift or Ctrl is held down while Escape is pressed. Neither mix may click, or the form
        // would close before the plain Escape.
        for (win::UINT mod : {win::VK_SHIFT, win::VK_CONTROL}) {
            win::headless::KeyDown(mod);
            Key(win::VK_ESCAPE);
            win::headless::KeyUp(mod);
            EXPECT_TRUE(clicks.empty());
        }
        Key(win::VK_ESCAPE);
    }});
    // The click on the Cancel button hands its ModalResult of 2 to the form, which closes it and
    // becomes the return value.
    EXPECT_EQ(f->ShowModal(), 2);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks.back(), cancel);
}

TEST_F(TbsSkinButtonTest, SpaceAndEnterClickTheFocusedButton)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    b->SetSkinData(&skin);
    f->Show();
    b->SetFocus();
    // The key's down and up are sent apart so that the held state can be seen. Going down only
    // presses the button; the click comes when the key is let go.
    win::headless::KeyDown(win::VK_SPACE);
    Pump();
    EXPECT_TRUE(b->GetDown());
    EXPECT_EQ(Face(f, b), 2) << "pressed with Space: down while focused";
    win::headless::KeyUp(win::VK_SPACE);
    Pump();
    EXPECT_FALSE(b->GetDown());
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(TbsSkinButtonGlyph, CellByState)
{
    // Cells count from 1. A single glyph serves every state, and with two the second is for
    // disabled. With three or four, down takes cell 3 and wins over the mouse being inside. Hot
    // has a cell of its own, the fourth, only when there are four; with three it shares cell 1
    // with the normal state.
    struct Case {
        int numGlyphs;
        bool down, mouseIn, enabled;
        int cell;
    } cases[] = {
        {1, true, true, true, 1},   {1, false, false, false, 1}, {2, false, false, false, 2},
        {3, true, true, true, 3},   {3, false, true, true, 1},   {3, false, false, false, 2},
        {4, false, true, true, 4},  {4, true, true, true, 3},    {4, false, false, true, 1},
    };
    // Glyph choice needs neither a form nor a window, so one button without an owner serves all
    // cases and is freed with the test.
    TbsSkinButton b(nullptr);
    for (const auto& c : cases) {
        b.SetNumGlyphs(c.numGlyphs);
        b.SetEnabled(c.enabled);
        EXPECT_EQ(b.GetGlyphNumber(c.down, c.mouseIn), c.cell) << c.numGlyphs << c.down << c.mouseIn << c.enabled;
    }
}

TEST_F(TbsSkinButtonTest, UnskinnedLookByState)
{
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    b->SetCanFocused(false);
    f->Show();
    MoveTo(f, {250, 180});
    const uint32_t face = ::ColorToRGB(clBtnFace);
    // ColorToRGB returns red in the low byte while the shot has it on top, so the outer bytes
    // change places: 0x123456 becomes 0x563412.
    const uint32_t faceRGB = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 5, 10 + 5), faceRGB);
    Drag(b, {50, 15});
    img = Shot(f);
    EXPECT_EQ(Px(img, 10, 10), 0x000080u) << "navy frame";
    EXPECT_EQ(Px(img, 10 + 5, 10 + 5), 0xB6BDD2u) << "hot fill";
    Press(b);
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 5, 10 + 5), 0x8593B5u) << "down fill";
    Release(b);
    EXPECT_EQ(clicks.size(), 1u);
}

} // namespace

namespace {

// The program's own skin: the faces are cut from its picture (corners 1:1),
// and a skin reload re-reads the element and repaints.
TEST_F(TbsSkinButtonTest, DefaultSkinFacesAndReload)
{
    DefaultSkin def;
    const int idx = def.data.IndexOfControl("button");
    ASSERT_GE(idx, 0);
    // The cast yields null if the element named "button" is of another class, and the next check
    // stops the test before it is used.
    const auto* d = dynamic_cast<const TbsDataSkinButtonControl*>(def.data.ControlList[size_t(idx)].get());
    ASSERT_NE(d, nullptr);
    const TbsSkinPicture* pic = def.data.GetActivePicture(d->PictureIndex);
    ASSERT_NE(pic, nullptr);
    // The top byte is masked off because Px gives colour only. This helper, the element and the
    // picture belong to the loaded skin, so they are used only before the skin is loaded again
    // below.
    auto skinPx = [&](int x, int y) { return pic->ScanLine(y)[x] & 0xFFFFFFu; };

    TForm* f = NewForm(260, 120);
    auto* other = NewButton(f, 10, 70, 120, 30);
    TbsSkinButton* b = NewButton(f, 10, 10, 120, 30);
    def.data.EnableSkinEffects = false; // faces switch at once
    for (auto* x : {b, other}) x->SetSkinData(&def.data);
    b->SetCaption("OK");
    other->SetCaption("Cancel");
    f->Show();
    other->SetFocus();
    MoveTo(f, {250, 110});
    win::Image img = Shot(f);
    EXPECT_EQ(b->GetHeight(), 30) << "nine parts: any size";
    // Corners are copied without scaling, so a pixel one in from the corner of the button equals
    // the one at the same place in the skin picture. At the other corner 118 is 120 - 2, matching
    // right - 2, as the right and bottom edges of a rectangle lie just outside it.
    EXPECT_EQ(Px(img, 10 + 1, 10 + 1), skinPx(d->SkinRect.left + 1, d->SkinRect.top + 1));
    EXPECT_EQ(Px(img, 10 + 118, 10 + 28), skinPx(d->SkinRect.right - 2, d->SkinRect.bottom - 2));
    win::headless::SaveWindowShot(f->Handle(), ::testing::TempDir() + "skin_buttons_idle.png");
    Drag(b, {60, 15});
    Press(b);
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 1, 10 + 1), skinPx(d->DownSkinRect.left + 1, d->DownSkinRect.top + 1));
    win::headless::SaveWindowShot(f->Handle(), ::testing::TempDir() + "skin_buttons_down.png");
    Release(b);

    // Reloading the same skin: the binding drops and comes back.
    b->BeforeChangeSkinData();
    EXPECT_EQ(b->SkinElementIndex, -1);
    ASSERT_TRUE(def.data.LoadStoredSkin(def.stored));
    b->ChangeSkinData();
    EXPECT_EQ(b->SkinElementIndex, def.data.IndexOfControl("button"));
}

} // namespace

namespace {

// With skin effects on, the program's skin gives the button a glow layer
// while the mouse is over it and plays its frame animation once.
TEST_F(TbsSkinButtonTest, GlowAndFrameAnimationFollowTheMouse)
{
    DefaultSkin def;
    TForm* f = NewForm(260, 120);
    TbsSkinButton* b = NewButton(f, 40, 40, 120, 30);
    b->SetCanFocused(false);
    b->SetSkinData(&def.data);
    f->Show();
    MoveTo(f, {250, 110});
    // The rest has meaning only if the skin's element brings animation frames, so the test stops
    // here otherwise.
    ASSERT_TRUE(b->Animates());
    Drag(b, {60, 15});
    EXPECT_TRUE(b->GlowLayer->Showing());
    EXPECT_TRUE(b->AnimationRunning());
    {
        // The glow picture has a 10 x 8 margin around the face: it sits around the button.
        win::RECT glow;
        ASSERT_TRUE(win::GetWindowRect(b->GlowLayer->LayerWindow(), &glow));
        const win::POINT origin = b->ClientToScreen(win::POINT{0, 0});
        // For the 120 by 30 button the layer window is therefore 140 by 46, compared in screen
        // coordinates because it is a window of its own.
        EXPECT_EQ(glow.left, origin.x - 10);
        EXPECT_EQ(glow.top, origin.y - 8);
        EXPECT_EQ(glow.right, origin.x + b->GetWidth() + 10);
        EXPECT_EQ(glow.bottom, origin.y + b->GetHeight() + 8);
    }
    // The pointer stays on the button the whole time, so the animation ends by itself and is not
    // restarted by the hover going on.
    Run(400);
    EXPECT_FALSE(b->AnimationRunning()) << "the frames run out";
    EXPECT_EQ(b->MorphKf, 1.0);
    Drag(b, {200, 100});
    EXPECT_FALSE(b->GlowLayer->Showing());
    // With the pointer away, re-reading the skin must not start the animation.
    b->ChangeSkinData();
    EXPECT_FALSE(b->AnimationRunning());

    def.data.ShowButtonGlowFrames = false;
    Drag(b, {60, 15});
    EXPECT_FALSE(b->GlowLayer->Showing()) << "glow frames switched off";

    def.data.ShowButtonGlowFrames = true;
    // The pointer has to leave first, because the glow is decided when it enters the button.
    Drag(b, {200, 100});
    // This switch belongs to the headless display and not to the form, so it is set back at the
    // end to keep it from affecting later tests.
    win::headless::SetBlendsTranslucentWindows(false);
    Drag(b, {60, 15});
    EXPECT_FALSE(b->GlowLayer->Showing()) << "a display that cannot blend gets no opaque ring";
    EXPECT_EQ(b->GlowLayer->LayerWindow(), 0u);
    win::headless::SetBlendsTranslucentWindows(true);
}

} // namespace

TEST_F(TbsSkinButtonTest, FaceShowsTheImageChosenInItsImagesMenu)
{
    TForm* f = NewForm();
    TbsSkinButton* b = NewButton(f, 10, 10);
    auto* images = new TImageList(f);
    TBitmap strip;
    // The strip holds two 16 by 16 pictures side by side, red as image 0 and blue as image 1. No
    // mask colour is given, so every pixel of the chosen one is drawn.
    strip.SetSize(32, 16);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(win::RECT{0, 0, 16, 16});
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect(win::RECT{16, 0, 32, 16});
    images->AddMasked(&strip, clNone);
    auto* menu = new TbsSkinImagesMenu(f);
    menu->Images = images;
    for (int i = 0; i < 2; ++i) {
        TbsImagesMenuItem it;
        it.ImageIndex = i;
        menu->ImagesItems.push_back(it);
    }
    b->UseImagesMenuImage = true;
    b->SetSkinImagesMenu(menu);
    f->Show();
    // Counts the pure blue pixels within the button's bounds, which shows both whether image 1 is
    // drawn and whether it is complete.
    auto blue = [&] {
        const win::Image img = Shot(f);
        int n = 0;
        for (int y = b->GetTop(); y < b->GetTop() + b->GetHeight(); ++y)
            for (int x = b->GetLeft(); x < b->GetLeft() + b->GetWidth(); ++x) n += Px(img, x, y) == 0x0000FFu;
        return n;
    };
    EXPECT_EQ(blue(), 0);
    menu->PopupAtRect(win::RECT{10, 10, 110, 40});
    ASSERT_NE(menu->DropDown, nullptr);
    // The first Right selects item 0 and the second item 1; Enter then takes it.
    Key(win::VK_RIGHT);
    Key(win::VK_RIGHT);
    Key(win::VK_RETURN);
    EXPECT_EQ(menu->ItemIndex, 1);
    // All 256 pixels are there, so the image is drawn unscaled and uncovered. The test never
    // invalidates the button, so the menu's choice has to do it.
    EXPECT_EQ(blue(), 16 * 16) << "the face repainted with the chosen image";
    // The button does not own the menu. When the menu goes first, the button must drop its pointer
    // and draw its face without the image.
    delete menu;
    EXPECT_EQ(b->GetSkinImagesMenu(), nullptr);
    EXPECT_EQ(blue(), 0);
}
