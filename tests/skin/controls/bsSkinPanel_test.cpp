// Panels and the status bar: the children's area, roll-up, the caption
// check box, transparency, the status bar's grip, and the program's skin.

#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinStatusBar.h"

#include "support/SkinControlKit.h"
#include "platform/win/Png.h"

using namespace skinctl;
using win::RECT;

namespace {

// Checks skinned panels and the status bar by building them on a form, changing their settings and
// comparing bounds or shot pixels. Several tests put a client-aligned child in the panel and read
// the child's bounds, which show the area the panel leaves free for its border, caption or skin.
// The pixel tests attach skin data, show the form and only then take the shot. Shot pixels count
// from the form's corner, so a control's own position is added to each point that is read.
class TbsSkinPanelTest : public SkinControlTest {
protected:
    // The rectangle gives edges, not a size: {10, 10, 160, 110} makes a panel 150 wide and 100
    // high.
    TbsSkinPanel* NewPanel(TWinControl* parent, RECT r)
    {
        auto* p = new TbsSkinPanel(parent);
        p->SetParent(parent);
        p->SetBoundsRect(r);
        return p;
    }
    // With the default alClient the child fills what the panel leaves free, so its bounds follow
    // the panel's settings without a further call on the child.
    TbsSkinPanel* Child(TWinControl* parent, TAlign align = TAlign::alClient)
    {
        auto* c = new TbsSkinPanel(parent);
        c->SetParent(parent);
        c->SetAlign(align);
        return c;
    }
};

// The frame takes 1 pixel on each side and the caption 22. In a panel of 100 x 80 the framed child
// therefore starts at 1 + 22 = 23 and ends at 79; without a frame it starts at 22 and ends at 80.
// In ribbon style the caption moves down, so the child ends at 80 - 1 - 22 = 57.
TEST_F(TbsSkinPanelTest, UnskinnedChildrenAreaByBorderAndCaption)
{
    struct Case {
        TbsSkinBorderStyle border;
        bool ribbon;
        RECT child;
    } cases[] = {
        {bvFrame, false, {1, 23, 99, 79}},
        {bvNone, false, {0, 22, 100, 80}},
        {bvFrame, true, {1, 1, 99, 57}}, // the caption at the bottom
    };
    for (const auto& c : cases) {
        TForm* f = NewForm();
        TbsSkinPanel* p = NewPanel(f, {0, 0, 100, 80});
        TbsSkinPanel* child = Child(p);
        // The child is already aligned when these three settings change, so each case also needs
        // the panel to align its children again.
        p->SetBorderStyle(c.border);
        p->SetRibbonStyle(c.ribbon);
        p->SetCaptionMode(true);
        EXPECT_EQ(child->BoundsRect(), c.child) << int(c.border) << c.ribbon;
        delete f;
    }
}

TEST_F(TbsSkinPanelTest, RollUpHidesEveryChildAndRestoresTheHeight)
{
    TForm* f = NewForm();
    TbsSkinPanel* p = NewPanel(f, {0, 0, 120, 90});
    TbsSkinPanel* a = Child(p, TAlign::alTop);
    TbsSkinPanel* hidden = Child(p, TAlign::alNone);
    // Hidden before the roll, this child shows that rolling down does not bring back earlier
    // visibility.
    hidden->SetVisible(false);
    p->SetCaptionMode(true);
    p->SetRollUpMode(true);
    int changes = 0;
    p->OnChangeRollUpState = [&](TObject*) { ++changes; };
    p->SetRollUpState(true);
    EXPECT_EQ(p->GetHeight(), 23);
    // RealHeight keeps the full height while the panel is rolled up; -1 means that no height is
    // being kept.
    EXPECT_EQ(p->RealHeight, 90);
    EXPECT_FALSE(a->GetVisible());
    p->SetRollUpState(false);
    EXPECT_EQ(p->GetHeight(), 90);
    EXPECT_EQ(p->RealHeight, -1);
    EXPECT_TRUE(a->GetVisible());
    EXPECT_TRUE(hidden->GetVisible()) << "rolling down shows every child";
    // One event for rolling up and one for rolling down.
    EXPECT_EQ(changes, 2);
    p->SetRollUpMode(false);
    p->SetRollUpState(true);
    EXPECT_FALSE(p->GetRollUpState()) << "no roll outside RollUpMode";
}

TEST_F(TbsSkinPanelTest, RollUpSetsTheSizeLimitsAsideAndWritesThemBack)
{
    TForm* f = NewForm();
    TbsSkinPanel* p = NewPanel(f, {0, 0, 120, 90});
    p->SetCaptionMode(true);
    p->SetRollUpMode(true);
    // The second value comes back as MinWidth and the fourth as MinHeight. A panel of 120 x 90
    // already meets both limits, so setting them does not resize it.
    p->SetConstraints(TSizeConstraints{0, 100, 0, 60});
    EXPECT_EQ(p->GetWidth(), 120);
    p->SetRollUpState(true);
    EXPECT_EQ(p->GetHeight(), 23) << "the minimum height does not hold the caption bar open";
    // A minimum of 60 left in force would push the height of 23 back up, so it is zero for as long
    // as the panel is rolled up.
    EXPECT_EQ(p->Constraints().MinHeight, 0);
    p->SetRollUpState(false);
    EXPECT_EQ(p->GetHeight(), 90);
    EXPECT_EQ(p->Constraints().MinHeight, 60);
    EXPECT_EQ(p->Constraints().MinWidth, 100);
    // The second round would lose the limits if rolling up saved the zeroed values, or if rolling
    // down wrote them back only once.
    p->SetRollUpState(true);
    p->SetRollUpState(false);
    EXPECT_EQ(p->Constraints().MinHeight, 60) << "a second roll keeps them too";
    // Asking for 10 and getting 60 proves that the restored limit is in force and not merely
    // stored.
    p->SetHeight(10);
    EXPECT_EQ(p->GetHeight(), 60);
}

TEST_F(TbsSkinPanelTest, CaptionClickTogglesCheckAndRoll)
{
    TForm* f = NewForm();
    TbsSkinPanel* p = NewPanel(f, {10, 10, 160, 110});
    TbsSkinPanel* child = Child(p);
    p->SetCaptionMode(true);
    p->SetCheckedMode(true);
    p->SetRollUpMode(true);
    int checkedEvents = 0;
    p->OnChecked = [&](TObject*) { ++checkedEvents; };
    f->Show();
    // The point lies in the caption bar both when the panel is open and when it is rolled up to
    // that bar, so the same click works in both directions.
    Click(p, {60, 10});
    EXPECT_TRUE(p->GetChecked());
    EXPECT_TRUE(p->GetRollUpState());
    EXPECT_EQ(checkedEvents, 1);
    Click(p, {60, 10});
    EXPECT_FALSE(p->GetChecked());
    EXPECT_FALSE(p->GetRollUpState());
    // The second click has rolled the panel down again, so y = 60 is inside its body here.
    Click(p, {60, 60}); // below the caption: nothing
    EXPECT_FALSE(p->GetChecked());

    // Writing the same value still tells and re-applies Enabled.
    child->SetEnabled(true);
    // The child has just been enabled by hand, so finding it disabled below shows that this call
    // applied the state. The two caption clicks gave two events and this write gives the third.
    p->SetChecked(false);
    EXPECT_EQ(checkedEvents, 3);
    EXPECT_FALSE(child->GetEnabled());
}

TEST_F(TbsSkinPanelTest, TransparentPlainPanelShowsTheParentAndItsContent)
{
    CodedSkin skin;
    // No panel here is given an element name, so the skin's "panel" element is the one it finds by
    // itself.
    skin.AddButton("panel");
    TForm* f = NewForm();
    f->SetColor(clYellow);
    auto* p = new TbsSkinPaintPanel(f);
    p->SetParent(f);
    p->SetBounds(20, 20, 100, 60);
    p->SetBorderStyle(bvNone);
    // The handler draws in panel coordinates; its pixel at 5, 5 appears at 25, 25 on the form.
    p->OnPanelPaint = [](TCanvas* c, RECT) { c->SetPixel(5, 5, clBlue); };
    p->SetSkinData(&skin);
    f->Show();
    // The opaque state is checked first, so the yellow found later at the same point must come
    // from the transparent mode.
    EXPECT_EQ(Px(Shot(f), 20 + 50, 20 + 30), Client(0));
    p->SetTransparentMode(true);
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 20 + 50, 20 + 30), 0xFFFF00u) << "the form through the panel";
    EXPECT_EQ(Px(img, 20 + 5, 20 + 5), 0x0000FFu) << "the owner's content";
}

TEST_F(TbsSkinPanelTest, NinePartPanelIsPaintedInParts)
{
    CodedSkin skin;
    skin.AddButton("panel");
    TForm* f = NewForm();
    TbsSkinPanel* p = NewPanel(f, {10, 10, 130, 90});
    TbsSkinPanel* child = Child(p);
    p->SetSkinData(&skin);
    child->SetSkinData(&skin);
    child->SetSkinDataName("none"); // plain, so the test reads the panel around it
    // A visible child would cover the client tile that the next checks read.
    child->SetVisible(false);
    f->Show();
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10, 10), Frame(0));
    EXPECT_EQ(Px(img, 10 + 119, 10 + 79), Frame(0));
    // Pixel 3 is still frame and pixel 4 already client, so the border is 4 wide. On the right of
    // a 120 wide panel the change comes at 120 - 4 = 116.
    EXPECT_EQ(Px(img, 10 + 3, 10 + 40), Frame(0)) << "left border";
    EXPECT_EQ(Px(img, 10 + 4, 10 + 40), Client(0)) << "client tile";
    EXPECT_EQ(Px(img, 10 + 115, 10 + 75), Client(0));
    EXPECT_EQ(Px(img, 10 + 116, 10 + 75), Frame(0));
    // Showing the child must align it, since its bounds are read straight afterwards.
    child->SetVisible(true);
    EXPECT_EQ(child->BoundsRect(), (RECT{kBorder, kBorder, 120 - kBorder, 80 - kBorder}))
        << "children in the skin's client area";
}

TEST_F(TbsSkinPanelTest, StatusBarGripNarrowsTheAreaAndAnswersTheHitTest)
{
    TForm* f = NewForm(300, 200);
    auto* bar = new TbsSkinStatusBar(f);
    bar->SetParent(f);
    f->Show();
    EXPECT_EQ(bar->BoundsRect(), (RECT{0, 179, 300, 200})) << "bottom-aligned, 21 high";
    RECT a;
    bar->GetAdjustedClientRect(a);
    EXPECT_EQ(a, (RECT{0, 0, 300, 21}));
    bar->SetSizeGrip(true);
    bar->GetAdjustedClientRect(a);
    EXPECT_EQ(a, (RECT{0, 0, 279, 21})) << "a square grip as wide as the area is high";
    auto hit = [&](int x, int y) {
        const win::POINT s = bar->ClientToScreen({x, y});
        // The message carries screen coordinates, x in the low word and y in the high word. The
        // masks keep a negative x from running into the bits of y.
        return bar->Perform(win::WM_NCHITTEST, 0, win::LPARAM((s.x & 0xFFFF) | ((s.y & 0xFFFF) << 16)));
    };
    EXPECT_EQ(hit(290, 10), win::HTBOTTOMRIGHT);
    EXPECT_EQ(hit(100, 10), win::HTCLIENT);
    // SizeGrip stays on; hiding the grip alone must give back both its 21 pixels and its hit area.
    bar->SetSizeGripVisible(false);
    EXPECT_NE(hit(290, 10), win::HTBOTTOMRIGHT) << "the framework's answer";
    bar->GetAdjustedClientRect(a);
    EXPECT_EQ(a.right, 300);
}

TEST_F(TbsSkinPanelTest, CaptionFramePictureLiesUnderTheCaption)
{
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinPanelControl>("panel");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    d->LeftTopPoint = {kBorder, 16};
    d->RightTopPoint = {kFaceW - kBorder, 16};
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    // The corner points leave a strip 16 high at the top, and the caption rectangle lies inside it
    // from 2 to 14.
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ClientRect = {kBorder, 16, kFaceW - kBorder, kFaceH - kBorder};
    d->CaptionRect = {kBorder, 2, kFaceW - kBorder, 14};
    // The frame picture: a 20 x 12 piece of face 3, its text area 4 .. 16.
    d->FrameRect = {3 * kFaceW, 0, 3 * kFaceW + 20, 12};
    d->FrameTextRect = {4, 0, 16, 12};
    // Both offsets match the margins of the text area in the 20 wide picture: 4 on the left and 20
    // - 16 = 4 on the right.
    d->FrameLeftOffset = 4;
    d->FrameRightOffset = 4;
    // Add takes over the element, so d is empty from here on; the reference allows the element to
    // be changed after the panel has used it.
    auto& element = skin.Add(std::move(d));
    TForm* f = NewForm(320, 220);
    TbsSkinPanel* p = NewPanel(f, {10, 10, 210, 150});
    p->SetCaption("Panel");
    p->SetSkinData(&skin);
    f->Show();
    const RECT caption{10 + kBorder, 10 + 2, 10 + 200 - kBorder, 10 + 14};
    EXPECT_TRUE(HasColour(Shot(f), caption, Frame(3))) << "the frame picture under the caption";
    EXPECT_FALSE(HasColour(Shot(f), RECT{10 + 160, 12, 10 + 196, 24}, Frame(3))) << "only as wide as the text";
    // Only the element changes, and Repaint alone must be enough for the panel to follow it.
    element.FrameRect = {};
    p->Repaint();
    EXPECT_FALSE(HasColour(Shot(f), caption, Frame(3))) << "no frame without the picture";
}

TEST_F(TbsSkinPanelTest, DefaultSkinPanelAndStatusBar)
{
    DefaultSkin def;
    TForm* f = NewForm(320, 220);
    TbsSkinPanel* p = NewPanel(f, {10, 10, 210, 150});
    p->SetCaption("Panel");
    TbsSkinPanel* inner = Child(p);
    auto* bar = new TbsSkinStatusBar(f);
    bar->SetParent(f);
    bar->SetSizeGrip(true);
    // The list type is spelled out because the pointers have different classes and could not be
    // deduced as one.
    for (TbsSkinControl* c : std::initializer_list<TbsSkinControl*>{p, inner, bar}) c->SetSkinData(&def.data);
    inner->SetSkinDataName("conterpanelbg");
    inner->ChangeSkinData();
    f->Show();
    EXPECT_NE(p->SkinElementIndex, -1);
    EXPECT_NE(bar->SkinElementIndex, -1);
    // The child sits in the skin's client area at the panel's size.
    EXPECT_EQ(inner->BoundsRect(), p->NewClientRect);
    Shot(f);
    // The saved picture is for viewing; no check reads it.
    win::headless::SaveWindowShot(f->Handle(), ::testing::TempDir() + "skin_panels.png");
}

// The hall's left panel stretches a background picture into its client area;
// the 2-pixel ring around it must show the element's frame, not bare black.
TEST_F(TbsSkinPanelTest, BackgroundPicturePanelKeepsTheFrameAroundIt)
{
    DefaultSkin def;
    TForm* f = NewForm(240, 320);
    TbsSkinPanel* p = NewPanel(f, {10, 10, 210, 310});
    p->SetSkinData(&def.data);
    p->SetSkinDataName("panel_hall_left");
    f->Show();
    ASSERT_NE(p->SkinElementIndex, -1);
    const win::Image img = Shot(f);
    ASSERT_NE(p->BGPictureIndex, -1) << "the case under test: a background picture";
    ASSERT_NE(p->Picture, nullptr);
    const win::Image face = p->Picture->ToImage();
    // The element's border colour, from the middle of its picture's left edge.
    const uint32_t border = face.At(p->SkinRect.left, (p->SkinRect.top + p->SkinRect.bottom) / 2) & 0xFFFFFFu;
    // A black border colour would make the later comparisons unable to tell the frame from bare
    // black.
    ASSERT_NE(border, 0u);
    const int w = 200, h = 300;
    // Walks the two outermost rows at the top and bottom, then the two outermost columns at each
    // side, at every seventh pixel. An assertion stops at the first black pixel instead of
    // reporting them all.
    for (int x = 0; x < w; x += 7)
        for (int y : {0, 1, h - 2, h - 1}) ASSERT_NE(Px(img, 10 + x, 10 + y), 0u) << x << "," << y;
    for (int y = 0; y < h; y += 7)
        for (int x : {0, 1, w - 2, w - 1}) ASSERT_NE(Px(img, 10 + x, 10 + y), 0u) << x << "," << y;
    EXPECT_EQ(Px(img, 10, 10 + h / 2), border) << "left edge";
    EXPECT_EQ(Px(img, 10 + w - 1, 10 + h / 2), border) << "right edge";
    EXPECT_EQ(Px(img, 10 + w / 2, 10), border) << "top edge";
    const TbsSkinPicture* bg = def.data.GetActivePicture(p->BGPictureIndex);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(Px(img, 10 + 2, 10 + 2), bg->ToImage().At(0, 0) & 0xFFFFFFu) << "the picture starts inside the ring";
    delete f;
}

} // namespace
