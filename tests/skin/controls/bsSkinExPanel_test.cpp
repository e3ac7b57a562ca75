// The expandable panel: caption buttons by place and face, close and roll
// by the mouse, the collapsed sizes, and the non-client hit test that lets
// the window system move and size it.

#include "skin/controls/bsSkinExPanel.h"

#include "skin/controls/bsSkinButton.h"

#include "support/SkinControlKit.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Panel.h"
#include "platform/win/drivers/headless/Headless.h"

using namespace skinctl;

namespace {


// Interior of coded face k, 10 x 10 pixels of Client(k).
win::RECT Inner(int k) { return win::RECT{k * kFaceW + 6, 6, k * kFaceW + 16, 16}; }

// Drives an expandable panel by simulated mouse input and checks its buttons, its rolling up and
// its non-client hit test. The helpers take points in the panel's client area, turn them into
// screen points for the headless mouse and pump messages, so a test can read the result straight
// away. NewPanel wires the close and roll events to two counters. Pressing and releasing are
// separate steps, which lets a test let go somewhere other than where it pressed. Drags run inside
// the window system's own loop, so their later steps have to be queued with Script before the
// press.
class TbsSkinExPanelTest : public SkinControlTest {
protected:
    TbsSkinExPanel* NewPanel(TWinControl* parent, win::RECT r)
    {
        auto* p = new TbsSkinExPanel(parent);
        p->SetParent(parent);
        p->SetBoundsRect(r);
        p->OnClose = [this](TObject*) { ++closes; };
        p->OnChangeRollState = [this](TObject*) { ++rolls; };
        return p;
    }
    TPanel* Child(TWinControl* parent, TAlign align)
    {
        auto* c = new TPanel(parent);
        c->SetParent(parent);
        // Aligned only once it has a parent, since the alignment places it within that parent's
        // client area.
        c->SetAlign(align);
        return c;
    }
    void Move(TControl* c, win::POINT p)
    {
        const win::POINT s = c->ClientToScreen(p);
        win::headless::MoveMouse(s.x, s.y);
        Pump();
    }
    void Down(TControl* c, win::POINT p)
    {
        // Moves first, so the panel has handled the hover before the press arrives.
        Move(c, p);
        const win::POINT s = c->ClientToScreen(p);
        win::headless::MouseDown(s.x, s.y);
        Pump();
    }
    void Up(TControl* c, win::POINT p)
    {
        // Moves with the button still held, so a release at another point acts as dragging off the
        // button.
        Move(c, p);
        const win::POINT s = c->ClientToScreen(p);
        win::headless::MouseUp(s.x, s.y);
        Pump();
    }
    int HitTest(TbsSkinExPanel* p, win::POINT client)
    {
        const win::POINT s = p->ClientToScreen(client);
        // The message carries screen x in the low word and y in the high word: (150, 20) becomes
        // 0x00140096. The casts to 16 bits keep a negative x from spilling into y.
        return int(p->Perform(win::WM_NCHITTEST, 0, win::LPARAM(uint16_t(s.x) | (uint32_t(uint16_t(s.y)) << 16))));
    }
    int closes = 0, rolls = 0;
};

TEST_F(TbsSkinExPanelTest, UnskinnedButtonsSitAtTheCaptionsRightEnd)
{
    TForm* f = NewForm();
    TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 110});
    const int w = 150;
    // The form is not shown in this test, so the layout is asked for directly instead of waiting
    // for a paint.
    p->LayoutButtons();
    // Buttons are 15 x 15 and end 2 pixels before the right edge. At a width of 150 close spans
    // 133 to 148, and roll sits against it from 118 to 133.
    EXPECT_EQ(p->Button(0).R, (win::RECT{w - 17, 3, w - 2, 18}));
    EXPECT_EQ(p->Button(1).R, (win::RECT{w - 32, 3, w - 17, 18}));
    p->SetShowCloseButton(false);
    p->LayoutButtons();
    EXPECT_EQ(p->Button(1).R, (win::RECT{w - 17, 3, w - 2, 18})) << "the roll button takes the close button's place";

    // Children are laid out below the caption and inside the border.
    TPanel* c = Child(p, TAlign::alClient);
    // The panel is 150 x 100. A caption of 21 and a border of 1 leave 1 to 149 across and 21 to 99
    // down.
    EXPECT_EQ(c->BoundsRect(), (win::RECT{1, 21, w - 1, 99}));
}

TEST_F(TbsSkinExPanelTest, CloseButtonActsOnlyOnAReleaseOverIt)
{
    TForm* f = NewForm();
    TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 110});
    f->Show();
    const win::POINT close{140, 10}, roll{125, 10};
    Move(p, close);
    // The probe is 4 right of and 2 below the button's corner at (133, 3). The roll button is
    // probed at the same offset from its own corner.
    EXPECT_EQ(Px(Shot(f), 10 + 137, 10 + 5), Rgb(kbsButtonHotFill)) << "close lights up under the mouse";
    Down(p, close);
    EXPECT_EQ(Px(Shot(f), 10 + 137, 10 + 5), Rgb(kbsButtonDownFill)) << "pressed";
    Move(p, roll);
    EXPECT_EQ(Px(Shot(f), 10 + 122, 10 + 5), Rgb(clBtnFace)) << "a held button keeps the other dark";
    Up(p, {60, 60});
    EXPECT_TRUE(p->GetVisible());
    EXPECT_EQ(closes, 0) << "released outside: nothing";
    // The earlier press ended outside, so this one starts afresh; press and release on the same
    // button hide the panel and report once.
    Down(p, close);
    Up(p, close);
    EXPECT_FALSE(p->GetVisible());
    EXPECT_EQ(closes, 1);
}

TEST_F(TbsSkinExPanelTest, RollCollapsesAndRestoresExactly)
{
    struct Case {
        TbsExPanelRollKind kind;
        win::RECT collapsed; // bounds while collapsed
    };
    for (const Case& k : {Case{rkRollVertical, {10, 10, 160, 31}}, Case{rkRollHorizontal, {10, 10, 31, 117}}}) {
        SCOPED_TRACE(k.kind == rkRollVertical ? "vertical" : "horizontal");
        TForm* f = NewForm();
        TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 117});
        p->SetRollKind(k.kind);
        // The minimum height of 80 is well above the collapsed 21, so the limits must be out of
        // force while the panel is rolled up and come back afterwards.
        p->SetConstraints(TSizeConstraints{0, 100, 0, 80});
        TPanel* a = Child(p, TAlign::alTop);
        TPanel* hidden = Child(p, TAlign::alNone);
        // Hidden before the roll, so that the check after expanding can tell "show all" from "show
        // those that were visible".
        hidden->SetVisible(false);
        f->Show();
        // The counter belongs to the fixture and outlives one pass of the loop, so it is reset for
        // each roll kind.
        rolls = 0;
        Down(p, {125, 10});
        Up(p, {125, 10});
        EXPECT_TRUE(p->GetRollState());
        EXPECT_EQ(p->BoundsRect(), k.collapsed);
        EXPECT_FALSE(a->GetVisible());
        p->SetBounds(10, 10, 200, 200);
        EXPECT_EQ(k.kind == rkRollVertical ? p->GetHeight() : p->GetWidth(), 21) << "the thickness holds";
        // Puts the free side back to its first value, because only the rolled side is restored
        // from memory. For a vertical roll the width of 150 comes from here and the height of 107
        // from the panel.
        p->SetBounds(10, 10, 150, 107);
        p->SetRollState(false);
        EXPECT_EQ(p->BoundsRect(), (win::RECT{10, 10, 160, 117}));
        EXPECT_TRUE(a->GetVisible());
        EXPECT_TRUE(hidden->GetVisible()) << "expanding shows every child";
        EXPECT_EQ(p->Constraints().MinHeight, 80) << "the size limits are back";
        // One for the click that collapsed the panel and one for SetRollState, so a change made in
        // code reports as well.
        EXPECT_EQ(rolls, 2);
        delete f;
    }
}

TEST_F(TbsSkinExPanelTest, HitTestMovesAndSizesThroughTheWindowSystem)
{
    TForm* f = NewForm();
    TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 110});
    f->Show();
    const int client = win::HTCLIENT;
    struct Case {
        bool moveable, sizeable, collapsed;
        win::POINT at;
        int code;
    };
    // The panel is 150 x 100, so (149, 99) is its last pixel. In the collapsed row the strip is 21
    // high and (149, 20) is its corner, which would size the panel if it were expanded.
    const Case cases[] = {
        {true, false, false, {40, 10}, win::HTCAPTION},
        {true, false, false, {140, 10}, client}, // over the close button
        {true, false, false, {40, 50}, client},
        {false, true, false, {149, 99}, win::HTBOTTOMRIGHT},
        {false, true, false, {40, 99}, win::HTBOTTOM},
        {false, true, false, {149, 40}, win::HTRIGHT},
        {false, true, true, {149, 20}, client}, // collapsed: no sizing
        {false, false, false, {40, 10}, client},
    };
    for (const Case& c : cases) {
        p->Moveable = c.moveable;
        p->Sizeable = c.sizeable;
        p->SetRollState(c.collapsed);
        EXPECT_EQ(HitTest(p, c.at), c.code) << c.moveable << c.sizeable << c.collapsed << " at " << c.at.x << ","
                                             << c.at.y;
    }

    // A caption drag moves the panel inside its parent.
    p->SetRollState(false);
    p->Moveable = true;
    p->Sizeable = true;
    // The window system's move loop runs until the release.
    const win::POINT from = p->ClientToScreen({40, 10});
    // These steps run while the press below is still inside the move loop. Queued after Down they
    // would come too late, as the loop ends only on the release.
    Script({[&] { win::headless::MoveMouse(from.x + 30, from.y + 20); },
            [&] { win::headless::MouseUp(from.x + 30, from.y + 20); }});
    Down(p, {40, 10});
    EXPECT_EQ(p->GetLeft(), 40);
    EXPECT_EQ(p->GetTop(), 30);
    // A corner drag sizes it and lays the children out again.
    TPanel* c = Child(p, TAlign::alClient);
    // Worked out only now, because the caption drag has moved the panel and an earlier screen
    // point would miss the corner.
    const win::POINT corner = p->ClientToScreen({149, 99});
    Script({[&] { win::headless::MoveMouse(corner.x + 20, corner.y + 10); },
            [&] { win::headless::MouseUp(corner.x + 20, corner.y + 10); }});
    Down(p, {149, 99});
    EXPECT_EQ(p->GetWidth(), 170);
    EXPECT_EQ(p->GetHeight(), 110);
    // The drag adds 20 to the width of 150; the child fills the new 170 less a border of 1 on each
    // side.
    EXPECT_EQ(c->GetWidth(), 168);
}

TEST_F(TbsSkinExPanelTest, SkinnedButtonsAndCollapsedStripComeFromTheElement)
{
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinExPanelControl>("expanel");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    // The caption strip is the element's top border.
    d->LeftTopPoint = {kBorder, 12};
    d->RightTopPoint = {kFaceW - kBorder, 12};
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ClientRect = {kBorder, 12, kFaceW - kBorder, kFaceH - kBorder};
    d->CaptionRect = {0, 0, kFaceW, 12};
    // The collapsed strip comes from face 1 and is 12 high, which gives the panel its rolled-up
    // height.
    d->RollVSkinRect = {kFaceW, 0, 2 * kFaceW, 12};
    d->RollVCaptionRect = {0, 0, kFaceW, 12};
    // Each button state gets the inside of a face of its own, so the colour of one pixel tells
    // which state was drawn.
    d->CloseButtonRect = Inner(1);
    d->CloseButtonActiveRect = Inner(2);
    d->CloseButtonDownRect = Inner(3);
    d->VRollButtonRect = Inner(4);
    d->VRestoreButtonRect = Inner(0);
    skin.Add(std::move(d));
    TForm* f = NewForm();
    TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 110});
    p->SetSkinData(&skin);
    f->Show();
    MoveTo(f, {280, 180});
    // Close at the caption's right end, the roll button 2 pixels left of it.
    EXPECT_EQ(Px(Shot(f), 10 + 145, 10 + 5), Client(1));
    EXPECT_EQ(Px(Shot(f), 10 + 133, 10 + 5), Client(4));
    Move(p, {145, 5});
    EXPECT_EQ(Px(Shot(f), 10 + 145, 10 + 5), Client(2)) << "active";
    Down(p, {145, 5});
    EXPECT_EQ(Px(Shot(f), 10 + 145, 10 + 5), Client(3)) << "down";
    // Released away from the button, so the panel is not closed and can still be rolled up.
    Up(p, {60, 60});
    p->SetRollState(true);
    EXPECT_EQ(p->GetHeight(), 12) << "the collapsed strip's height";
    // The strip behind it is cut from face 1, so face 0's colour here can only come from the
    // restore button.
    EXPECT_EQ(Px(Shot(f), 10 + 133, 10 + 5), Client(0)) << "the restore button";
}

TEST_F(TbsSkinExPanelTest, CaptionGlyphCellFollowsEnabled)
{
    // Two 8 x 8 cells: red while enabled, blue while disabled; the bottom
    // row white (the cells' transparent colour).
    TBitmap glyph;
    glyph.SetSize(16, 8);
    glyph.Canvas()->Brush()->SetColor(clWhite);
    // The whole bitmap is white first; the coloured fills stop at row 7, which leaves the last row
    // white in both cells.
    glyph.Canvas()->FillRect(win::RECT{0, 0, 16, 8});
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(win::RECT{0, 0, 8, 7});
    glyph.Canvas()->Brush()->SetColor(clBlue);
    glyph.Canvas()->FillRect(win::RECT{8, 0, 16, 7});
    glyph.Canvas()->Refresh();
    TForm* f = NewForm();
    TbsSkinExPanel* p = NewPanel(f, {10, 10, 160, 110});
    p->SetCaption("Glyph");
    p->SetGlyph(glyph);
    // Splits the 16-pixel bitmap into two cells of 8, the first for enabled and the second for
    // disabled.
    p->SetNumGlyphs(2);
    f->Show();
    // Caption text area from x = 4, vertically centred in the 21-pixel strip.
    const int x = 10 + 4 + 3, y = 10 + 2 + (17 - 8) / 2 + 3;
    EXPECT_EQ(Px(Shot(f), x, y), Rgb(clRed));
    p->SetEnabled(false);
    EXPECT_EQ(Px(Shot(f), x, y), Rgb(clBlue)) << "the second cell while disabled";
}

} // namespace
