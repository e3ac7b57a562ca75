// The skinned bases: element binding, fitting to a size, cutting the picture,
// the skin change protocol, the window region and the background broadcast.

#include "skin/controls/bsGraphicSkinControl.h"
#include "skin/controls/bsSkinCustomControl.h"

#include "support/SkinControlKit.h"
#include "platform/win/Gdi.h"
#include "skin/data/bsUtils.h"

using namespace skinctl;
using win::POINT;
using win::RECT;

namespace {

// Checks how a skin element is fitted to a control, first as bare arithmetic on TbsSkinGeometry
// and then on live controls. The geometry tests show that the corner points choose the resize mode
// and that the mode decides which sides may grow: 1 both, 2 the width, 3 the height, 0 neither,
// and -1 when there is no element to use. The control tests give a control an element name, bind a
// coded skin and read pixels, sizes or the window region back. The name is set before the skin,
// and a later change of name is followed by ChangeSkinData, which looks the element up again.
TEST(TbsSkinGeometry, ResizeModeByPoints)
{
    struct Case {
        RECT skin;
        POINT rt, lb, rb;
        int mode;
    } cases[] = {
        {{0, 0, 0, 10}, {5, 0}, {0, 5}, {5, 5}, -1},
        {{0, 0, 40, 20}, {0, 0}, {0, 0}, {30, 15}, 1}, // the nine-part reading wins
        {{0, 0, 40, 20}, {30, 0}, {0, 0}, {30, 0}, 2}, // a point on an axis is not "null"
        {{0, 0, 40, 20}, {0, 0}, {0, 20}, {0, 5}, 3},
        {{0, 0, 40, 20}, {0, 0}, {0, 0}, {0, 0}, 0},
    };
    for (const auto& c : cases) {
        TbsSkinGeometry g;
        g.SkinRect = c.skin;
        g.RightTopPoint = c.rt;
        g.LeftBottomPoint = c.lb;
        g.RightBottomPoint = c.rb;
        EXPECT_EQ(g.GetResizeMode(), c.mode);
    }
}

TEST(TbsSkinGeometry, FitSizeByMode)
{
    struct Case {
        int mode, w, h, ew, eh;
        // The expected client area keeps its margins to the far edges. In mode 1 at 100 x 50 the
        // element's margins of 40 - 36 and 20 - 16 are both 4, giving 96 and 46. In mode 2 the
        // height falls back to 20, so the bottom stays at 16.
        RECT client;
    } cases[] = {
        {0, 100, 50, 40, 20, {4, 4, 36, 16}},
        {1, 100, 50, 100, 50, {4, 4, 96, 46}},
        {1, 10, 8, 10, 8, {4, 4, 6, 4}}, // below the element: negative offsets, no fault
        {2, 100, 50, 100, 20, {4, 4, 96, 16}},
        {3, 100, 50, 40, 50, {4, 4, 36, 46}},
        {-1, 100, 50, 100, 50, {}},
    };
    for (const auto& c : cases) {
        TbsSkinGeometry g;
        g.SkinRect = {0, 0, 40, 20};
        g.LeftTopPoint = {4, 4};
        g.RightTopPoint = {36, 4};
        g.LeftBottomPoint = {4, 16};
        g.RightBottomPoint = {36, 16};
        g.SkinClientRect = {4, 4, 36, 16};
        // Set by hand instead of being derived from the points, so that one set of points can be
        // run through all the modes.
        g.ResizeMode = c.mode;
        // FitSize writes the accepted size back into its arguments, so it gets copies and the
        // table stays as it is.
        int w = c.w, h = c.h;
        g.FitSize(w, h);
        EXPECT_EQ(w, c.ew) << c.mode;
        EXPECT_EQ(h, c.eh) << c.mode;
        EXPECT_EQ(g.NewClientRect, c.client) << c.mode;
    }
}

TEST(TbsSkinGeometry, ObjectRectsFollowTheStrip)
{
    TbsSkinGeometry g;
    g.SkinRect = {0, 0, 40, 20};
    g.LeftTopPoint = {10, 0};
    g.RightTopPoint = {30, 0};
    g.ResizeMode = 2;
    const struct {
        RECT r, expect;
    } cases[] = {
        {{0, 2, 35, 10}, {0, 2, 95, 10}},  // spans the middle: widens
        {{30, 2, 38, 10}, {90, 2, 98, 10}}, // right end: moves
        {{2, 2, 8, 10}, {2, 2, 8, 10}},     // left end: stays
    };
    for (const auto& c : cases) {
        RECT out;
        // The 40-wide element is drawn 100 wide, so what lies right of the stretched middle shifts
        // by 60: an edge at 35 goes to 95, and one at 30 to 90. Edges in the left end, before x =
        // 10, do not move.
        g.CalcObjectRect(c.r, out, 100, 20);
        EXPECT_EQ(out, c.expect);
    }
}

// Adds only a counter to the base control, so the sizes and painting seen in these tests are the
// base's own. The override does not call the inherited method.
class Plain : public TbsSkinCustomControl {
public:
    using TbsSkinCustomControl::TbsSkinCustomControl;
    int backgroundNews = 0;
    void ParentBackgroundChanged() override { ++backgroundNews; }
};

class TbsSkinCustomControlTest : public SkinControlTest {};

// The 4-pixel frame must keep its thickness at the new size. In a control 100 wide the right frame
// starts at x = 96, so the pixels at 95 and 96 pin the edge down exactly.
TEST_F(TbsSkinCustomControlTest, NinePartElementIsCutToTheControlsSize)
{
    CodedSkin skin;
    skin.AddButton("elem");
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetParent(f);
    c->SetBounds(10, 10, 100, 30);
    c->SetSkinDataName("elem");
    c->SetSkinData(&skin);
    f->Show();
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10, 10), Frame(0));
    EXPECT_EQ(Px(img, 10 + 50, 10 + 15), Client(0));
    EXPECT_EQ(Px(img, 10 + 99, 10 + 29), Frame(0));
    EXPECT_EQ(Px(img, 10 + 96, 10 + 15), Frame(0)); // right side moved to the new width
    EXPECT_EQ(Px(img, 10 + 95, 10 + 15), Client(0));
    EXPECT_EQ(Px(img, 110, 10), 0xFFFFFFu); // the form beside it
}

TEST_F(TbsSkinCustomControlTest, UnskinnedUntilBoundAndDuringALoad)
{
    CodedSkin skin;
    skin.AddButton("elem");
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetParent(f);
    c->SetBounds(10, 10, 100, 30);
    c->SetSkinDataName("elem");
    f->Show();
    const uint32_t face = ::ColorToRGB(clBtnFace);
    // ColorToRGB gives red in the low byte while Px gives it in the high one, so red and blue are
    // swapped: 0x0000FF becomes 0xFF0000.
    const uint32_t faceRGB = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(Px(Shot(f), 60, 25), faceRGB) << "no skin: the plain look";
    c->SetSkinData(&skin);
    // The coded skin holds one element, so a successful lookup by name gives index 0.
    EXPECT_EQ(c->SkinElementIndex, 0);
    EXPECT_EQ(Px(Shot(f), 60, 25), Client(0));

    // A load starting: the binding is dropped and paints are plain while Empty.
    skin.Empty = true;
    c->BeforeChangeSkinData();
    EXPECT_EQ(c->SkinElementIndex, -1);
    // Asks for a repaint while Empty is still set, so the shot tests the painting and not just the
    // dropped index.
    c->Invalidate();
    EXPECT_EQ(Px(Shot(f), 60, 25), faceRGB);
    skin.Empty = false;
    // The load is over: this binds the element again by its name, which the control has kept all
    // along.
    c->ChangeSkinData();
    EXPECT_EQ(Px(Shot(f), 60, 25), Client(0));

    // A name the skin lacks: unskinned, Default sizes only when above 0.
    c->SetSkinDataName("missing");
    c->ChangeSkinData();
    EXPECT_EQ(c->SkinElementIndex, -1);
    EXPECT_EQ(c->GetWidth(), 100);
    // A default of 0 means no default: the width stays at 100, while the height goes from 30 to
    // 44.
    c->SetDefaultWidth(0);
    c->SetDefaultHeight(44);
    c->ChangeSkinData();
    EXPECT_EQ(c->GetWidth(), 100);
    EXPECT_EQ(c->GetHeight(), 44);
}

TEST_F(TbsSkinCustomControlTest, FixedAndStripElementsKeepTheirSize)
{
    CodedSkin skin;
    auto& fixed = skin.AddButton("fixed");
    // With these three points at zero no side may stretch, so the element is of a fixed size.
    fixed.RightTopPoint = fixed.LeftBottomPoint = fixed.RightBottomPoint = {0, 0};
    auto& strip = skin.AddButton("strip");
    // The right top point is kept, so only the width may stretch.
    strip.LeftBottomPoint = strip.RightBottomPoint = {0, 0};
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetParent(f);
    c->SetBounds(0, 0, 100, 50);
    c->SetSkinDataName("fixed");
    c->SetSkinData(&skin);
    EXPECT_EQ(c->GetWidth(), kFaceW);
    EXPECT_EQ(c->GetHeight(), kFaceH);
    // A later resize is refused as well, not just the size the control had when the skin was
    // bound.
    c->SetBounds(0, 0, 70, 70);
    EXPECT_EQ(c->GetWidth(), kFaceW);
    c->SetSkinDataName("strip");
    c->ChangeSkinData();
    // The strip takes the new width of 90 but turns the height of 70 back into kFaceH.
    c->SetBounds(0, 0, 90, 70);
    EXPECT_EQ(c->GetWidth(), 90);
    EXPECT_EQ(c->GetHeight(), kFaceH);
}

TEST_F(TbsSkinCustomControlTest, DestroyedSkinReadsAsNil)
{
    // Held by pointer so that the skin can be destroyed while the control bound to it lives on.
    auto skin = std::make_unique<CodedSkin>();
    skin->AddButton("elem");
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetParent(f);
    c->SetBounds(0, 0, 50, 30);
    c->SetSkinDataName("elem");
    c->SetSkinData(skin.get());
    f->Show();
    Shot(f);
    skin.reset();
    EXPECT_EQ(c->SkinData(), nullptr);
    c->Invalidate();
    Shot(f); // paints plain, touches nothing freed
    EXPECT_EQ(c->SkinElementIndex, -1);
}

TEST_F(TbsSkinCustomControlTest, MaskShapesTheWindowOncePlaced)
{
    CodedSkin skin;
    win::Image mask(kFaceW, kFaceH, 0xFF000000u); // black: inside
    // The one white pixel marks the top-left corner as outside the shape; the rest of the mask is
    // inside.
    mask.At(0, 0) = 0xFFFFFFFFu;
    skin.ActivePictures.emplace_back();
    skin.ActivePictures.back().Assign(mask);
    // The mask was appended behind the coded skin's first picture, so its index is 1.
    skin.AddButton("elem").MaskPictureIndex = 1;
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetBounds(0, 0, 60, 30);
    c->SetSkinDataName("elem");
    c->SetSkinData(&skin);
    EXPECT_EQ(c->ControlRegion, win::HRGN(0)) << "no parent, no region";
    c->SetParent(f);
    // With a parent in place, this resize builds the region that could not be built before.
    c->SetBounds(5, 5, 80, 30);
    ASSERT_NE(c->ControlRegion, win::HRGN(0));
    // GetWindowRgn copies into a region that must already exist, so an empty one is made first. It
    // returns 0 when the window has no region.
    win::HRGN probe = win::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(win::GetWindowRgn(c->Handle(), probe), 0);
    EXPECT_FALSE(win::PtInRegion(probe, 0, 0));
    EXPECT_TRUE(win::PtInRegion(probe, 1, 0));
    EXPECT_TRUE(win::PtInRegion(probe, 79, 29));
    // A second size replaces the region; the window frees the old one.
    c->SetBounds(5, 5, 90, 30);
    ASSERT_NE(win::GetWindowRgn(c->Handle(), probe), 0);
    // Column 89 exists only at the new width of 90, so finding it inside proves that the region
    // was rebuilt.
    EXPECT_TRUE(win::PtInRegion(probe, 89, 29));
    // The probe is the test's own copy and has to be freed here, unlike the region handed to the
    // window.
    win::DeleteObject(probe);
}

TEST_F(TbsSkinCustomControlTest, StretchedControlTellsEveryChildAfterSetBounds)
{
    CodedSkin skin;
    skin.AddButton("elem").StretchEffect = true;
    TForm* f = NewForm();
    auto* c = new Plain(f);
    c->SetParent(f);
    c->SetBounds(0, 0, 100, 50);
    auto* windowed = new Plain(f);
    windowed->SetParent(c);
    // A child without a window, so the news can only be seen as a message passing through
    // Dispatch. It is counted and then passed on.
    struct Dot : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        int news = 0;
        void Dispatch(TMessage& m) override
        {
            if (m.Msg == BSM_PARENTBACKGROUNDCHANGED) ++news;
            TGraphicControl::Dispatch(m);
        }
    };
    auto* dot = new Dot(f);
    dot->SetParent(c);
    c->SetSkinDataName("elem");
    c->SetSkinData(&skin);
    // Binding the skin and sizing the control may already have sent news, so the windowed child is
    // measured against this count.
    const int before = windowed->backgroundNews;
    c->SetBounds(7, 0, 100, 50); // a move only
    EXPECT_EQ(windowed->backgroundNews, before + 1);
    // The windowless child has no baseline, so earlier news counts too and only a lower bound can
    // be tested.
    EXPECT_GE(dot->news, 1);
}

// The control has no window of its own, so its pixels are read from the form's shot. It covers 20
// to 99 across and 20 to 59 down, and (19, 19) must still be the bare form.
TEST_F(TbsSkinCustomControlTest, WindowlessMirrorPaintsOnItsParent)
{
    CodedSkin skin;
    skin.AddButton("elem");
    TForm* f = NewForm();
    auto* g = new TbsGraphicSkinCustomControl(f);
    g->SetParent(f);
    g->SetBounds(20, 20, 80, 40);
    g->SkinDataName = "elem";
    g->SetSkinData(&skin);
    f->Show();
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 20, 20), Frame(0));
    EXPECT_EQ(Px(img, 60, 40), Client(0));
    EXPECT_EQ(Px(img, 99, 59), Frame(0));
    EXPECT_EQ(Px(img, 19, 19), 0xFFFFFFu);
}

} // namespace
