// Splitters: thickness from the skin or DefaultSize after skin changes,
// transparency, the skinned strip, and the drag resizing the neighbour
// within MinSize.

#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSplitter.h"

#include "support/SkinControlKit.h"
#include "platform/win/Png.h"

using namespace skinctl;
using win::POINT;

namespace {

class TbsSkinSplitterTest : public SkinControlTest {
protected:
    CodedSkin skin;
    TbsSkinSplitterTest()
    {
        // Strips cut from face 0 (red frame, green middle): 6 thick.
        for (const char* name : {"vsplitter", "hsplitter"}) {
            auto d = std::make_unique<TbsDataSkinSplitterControl>(name);
            d->PictureIndex = 0;
            const bool v = std::string(name) == "vsplitter";
            d->SkinRect = v ? win::RECT{0, 0, 6, kFaceH} : win::RECT{0, 0, kFaceW, 6};
            d->LeftTopPoint = {kBorder, kBorder};
            d->RightTopPoint = {kFaceW - kBorder, 0};
            d->LeftBottomPoint = {0, kFaceH - kBorder};
            if (v) d->GripperRect = {kFaceW + 10, 5, kFaceW + 12, 15}; // face 1's middle, 2 x 10
            skin.Add(std::move(d));
        }
    }
    struct Layout {
        TForm* f;
        TbsSkinPanel* side;
        TbsSkinSplitter* s;
        TbsSkinPanel* rest;
    };
    // side | splitter | rest, along align inside a 300 x 200 form.
    Layout Make(TAlign align)
    {
        Layout l{};
        l.f = NewForm();
        l.side = new TbsSkinPanel(l.f);
        l.side->SetParent(l.f);
        l.side->SetBounds(0, 0, 80, 80);
        l.side->SetAlign(align);
        l.s = new TbsSkinSplitter(l.f);
        l.s->SetParent(l.f);
        l.s->SetAlign(align);
        if (align == TAlign::alTop || align == TAlign::alBottom) l.s->SetSkinDataName("hsplitter");
        l.s->SetBounds(align == TAlign::alRight ? 0 : 80, align == TAlign::alBottom ? 0 : 80, 10, 10);
        l.rest = new TbsSkinPanel(l.f);
        l.rest->SetParent(l.f);
        l.rest->SetAlign(TAlign::alClient);
        l.f->Show();
        Pump();
        return l;
    }
    static int Thickness(TbsSkinSplitter* s, TAlign a)
    {
        return a == TAlign::alTop || a == TAlign::alBottom ? s->GetHeight() : s->GetWidth();
    }
};

TEST_F(TbsSkinSplitterTest, ThicknessFromTheSkinOrDefaultSize)
{
    for (TAlign a : {TAlign::alLeft, TAlign::alRight, TAlign::alTop, TAlign::alBottom}) {
        Layout l = Make(a);
        l.s->DefaultSize = 2;
        l.s->SetSkinData(nullptr);
        EXPECT_EQ(Thickness(l.s, a), 2) << int(a);
        l.s->SetSkinData(&skin);
        EXPECT_EQ(Thickness(l.s, a), 6) << int(a); // the strip, whatever DefaultSize says
        l.s->SetTransparent(true);
        l.s->ChangeSkinData();
        EXPECT_EQ(Thickness(l.s, a), 2) << int(a);
        l.s->ChangeSkinData(); // and stays so after every skin change
        EXPECT_EQ(Thickness(l.s, a), 2) << int(a);
        delete l.f;
    }
}

TEST_F(TbsSkinSplitterTest, SkinnedStripAndTransparentLook)
{
    Layout l = Make(TAlign::alLeft);
    l.s->SetSkinData(&skin);
    win::Image img = Shot(l.f);
    win::SavePng(img, ::testing::TempDir() + "skin_splitter.png");
    EXPECT_EQ(Px(img, 80 + 3, 1), Frame(0));        // top end of the strip
    EXPECT_EQ(Px(img, 80 + 3, 50), Frame(0));       // left frame columns
    EXPECT_EQ(Px(img, 80 + 4, 50), Client(0));      // tiled middle
    EXPECT_EQ(Px(img, 80 + 3, 199), Frame(0));      // bottom end
    EXPECT_EQ(Px(img, 80 + 2, 100 - 5), Client(1)); // the gripper, centred
    EXPECT_EQ(Px(img, 80 + 3, 100 + 4), Client(1));
    EXPECT_EQ(Px(img, 80 + 2, 100 + 5), Frame(0));
    l.s->SetColor(clWhite);
    l.s->SetTransparent(true);
    l.s->ChangeSkinData();
    l.f->Invalidate();
    img = Shot(l.f);
    // The parent's white shows where the splitter lies.
    EXPECT_EQ(Px(img, 81, 100), 0xFFFFFFu);
    delete l.f;
}

// The strip is built once and drawn again at later paints; a bar that grew
// shows the strip of its new length, not the one it kept.
TEST_F(TbsSkinSplitterTest, AStripDrawnAgainFollowsTheBarsLength)
{
    Layout l = Make(TAlign::alLeft);
    l.s->SetSkinData(&skin);
    win::Image img = Shot(l.f);
    EXPECT_EQ(Px(img, 80 + 2, 100 - 5), Client(1));
    l.f->SetHeight(260);
    Pump();
    ASSERT_EQ(l.s->GetHeight(), 260);
    img = Shot(l.f);
    EXPECT_EQ(Px(img, 80 + 4, 259), Frame(0));      // the new bottom end
    EXPECT_EQ(Px(img, 80 + 4, 199), Client(0));     // the old one is middle now
    EXPECT_EQ(Px(img, 80 + 2, 130 - 5), Client(1)); // the gripper, centred again
    EXPECT_EQ(Px(img, 80 + 2, 100 - 5), Frame(0));
    delete l.f;
}

TEST_F(TbsSkinSplitterTest, DragResizesTheNeighbourWithinMinSize)
{
    struct Case {
        TAlign align;
        int drag;     // along the drag axis, positive = right/down
        int expected; // the neighbour's size
        bool autoSnap = false;
    } cases[] = {
        {TAlign::alLeft, 40, 120},  {TAlign::alLeft, -70, 30},  // MinSize
        {TAlign::alLeft, 400, 300 - 10 - 30}, // the rest keeps MinSize
        {TAlign::alRight, -40, 120}, {TAlign::alRight, 40, 40},
        {TAlign::alTop, 30, 110},   {TAlign::alBottom, -30, 110},
        {TAlign::alBottom, 300, 30},
        // AutoSnap closes the neighbour below MinSize.
        {TAlign::alLeft, -70, 0, true}, {TAlign::alBottom, 300, 0, true}, {TAlign::alLeft, -50, 30, true},
    };
    for (const auto& c : cases) {
        Layout l = Make(c.align);
        l.s->AutoSnap = c.autoSnap;
        const bool h = c.align == TAlign::alTop || c.align == TAlign::alBottom;
        int moved = 0;
        l.s->OnMoved = [&](TObject*) { ++moved; };
        const POINT p0 = At(l.s, {4, 4});
        const POINT p1{p0.x + (h ? 0 : c.drag), p0.y + (h ? c.drag : 0)};
        win::headless::MoveMouse(p0.x, p0.y);
        win::headless::MouseDown(p0.x, p0.y);
        win::headless::MoveMouse(p1.x, p1.y);
        win::headless::MouseUp(p1.x, p1.y);
        Pump();
        EXPECT_EQ(h ? l.side->GetHeight() : l.side->GetWidth(), c.expected) << int(c.align) << " " << c.drag;
        EXPECT_EQ(moved, 1);
        // The splitter follows its neighbour and the client fills the rest.
        const win::RECT sb = l.s->BoundsRect();
        const win::RECT nb = l.side->BoundsRect();
        if (c.align == TAlign::alLeft) { EXPECT_EQ(sb.left, nb.right); }
        if (c.align == TAlign::alBottom) { EXPECT_EQ(sb.bottom, nb.top); }
        delete l.f;
    }
}

TEST_F(TbsSkinSplitterTest, ResizeStylesLiveOrAtTheRelease)
{
    struct Case {
        TResizeStyle style;
        bool live;     // the neighbour follows during the drag
        bool line;     // an inverted line shows where the bar lands
    } cases[] = {
        {TResizeStyle::rsUpdate, true, false},
        {TResizeStyle::rsPattern, false, true},
        {TResizeStyle::rsLine, false, true},
        {TResizeStyle::rsNone, false, false},
    };
    for (const auto& c : cases) {
        Layout l = Make(TAlign::alLeft);
        l.s->ResizeStyle = c.style;
        const uint32_t before = Px(Shot(l.f), 125, 100);
        const POINT p0 = At(l.s, {4, 4});
        win::headless::MoveMouse(p0.x, p0.y);
        win::headless::MouseDown(p0.x, p0.y);
        win::headless::MoveMouse(p0.x + 40, p0.y);
        Pump();
        EXPECT_EQ(l.side->GetWidth(), c.live ? 120 : 80) << int(c.style);
        // The bar would land at 120 .. 130.
        const win::Image during = win::headless::WindowImage(l.f->Handle());
        if (c.line) {
            EXPECT_EQ(Px(during, 125, 100), ~before & 0xFFFFFFu) << int(c.style);
        } else if (!c.live) {
            EXPECT_EQ(Px(during, 125, 100), before) << int(c.style);
        }
        win::headless::MouseUp(p0.x + 40, p0.y);
        Pump();
        EXPECT_EQ(l.side->GetWidth(), 120) << int(c.style);
        delete l.f;
    }
}

// The shipped skin's strips: 6 thick, the strip's own first row at the top
// and the gripper centred, pixel for pixel from the skin's picture.
TEST_F(TbsSkinSplitterTest, ProgramSkinSplitters)
{
    DefaultSkin def;
    const TbsSkinPicture* pic = def.data.GetActivePicture(0);
    ASSERT_NE(pic, nullptr);
    auto src = [&](int x, int y) { return pic->ScanLine(y)[x] & 0xFFFFFFu; };
    Layout v = Make(TAlign::alLeft);
    v.s->SetSkinData(&def.data);
    ASSERT_TRUE(v.s->Skinned());
    EXPECT_EQ(v.s->GetWidth(), 6);
    win::Image img = Shot(v.f);
    win::SavePng(img, ::testing::TempDir() + "skin_vsplitter_default.png");
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(Px(img, 80 + x, 0), src(220 + x, 186)) << x;        // skinrect 220,186,226,266
        EXPECT_EQ(Px(img, 80 + x, 90 + 10), src(226 + x, 196)) << x;  // gripper 226,186,232,206
    }
    Layout h = Make(TAlign::alTop);
    h.s->SetSkinData(&def.data);
    ASSERT_TRUE(h.s->Skinned());
    EXPECT_EQ(h.s->GetHeight(), 6);
    img = Shot(h.f);
    win::SavePng(img, ::testing::TempDir() + "skin_hsplitter_default.png");
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(Px(img, 0, 80 + y), src(100, 186 + y)) << y;            // skinrect 100,186,200,192
        EXPECT_EQ(Px(img, 140 + 10, 80 + y), src(210, 186 + y)) << y;     // gripper 200,186,220,192
    }
    delete v.f;
    delete h.f;
}

} // namespace
