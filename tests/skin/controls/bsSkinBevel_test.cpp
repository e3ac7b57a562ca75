// Bevels and std labels: the shapes in the skin's colours, the divider line,
// and the label's skin font, colour, embossed disabled look and ellipsis.

#include "skin/controls/bsSkinBevel.h"
#include "skin/controls/bsSkinStdLabel.h"

#include "support/SkinControlKit.h"
#include "platform/win/Png.h"

using namespace skinctl;

namespace {

// Shared by the bevel and label tests, which draw a form and look at single pixels of the picture.
class LookTest : public SkinControlTest {
protected:
    win::Image Shown(TForm* f)
    {
        f->Show();
        return Shot(f);
    }
};


// A TColor keeps red in its low byte, so 0x0000FF is red. Rgb swaps the order to the 0xRRGGBB that
// Px returns, and the expected values must go through it.
constexpr TColor kLight = 0x00FF00; // green
constexpr TColor kDark = 0x0000FF;  // red

// The skin holds one element, named "bevel". NewBevel sets no element name, so the bevels find it
// by the name they have from the start. The two pure colours cannot be mistaken for system colours
// or the white form.
class TbsSkinBevelTest : public LookTest {
protected:
    CodedSkin skin;
    TbsSkinBevelTest()
    {
        auto d = std::make_unique<TbsDataSkinBevel>("bevel");
        d->LightColor = kLight;
        d->DarkColor = kDark;
        skin.Add(std::move(d));
    }
    // With skinned false the bevel keeps the system colours until a test gives it the skin. The
    // form owns the bevel, so deleting the form frees both.
    TbsSkinBevel* NewBevel(TForm* f, TBevelShape shape, bool skinned = true)
    {
        auto* b = new TbsSkinBevel(f);
        b->SetParent(f);
        b->SetBounds(10, 10, 40, 30);
        b->SetShape(shape);
        if (skinned) b->SetSkinData(&skin);
        return b;
    }
};

TEST_F(TbsSkinBevelTest, ShapesDrawInTheSkinColours)
{
    // W is the form's background: a probe expecting it checks that nothing was drawn there.
    const uint32_t L = Rgb(kLight), D = Rgb(kDark), W = 0xFFFFFF;
    struct Probe {
        int x, y;
        uint32_t rgb;
    };
    // The last column is 39 and the last row 29. A lowered box is dark at the top and left and
    // light at the bottom and right; a raised one swaps them. A frame has two lines on a side, so
    // columns 0, 1 and 38, 39 both read dark, light. A divider sits at half the size: rows 14 and
    // 15 of 30 for a top line, columns 19 and 20 of 40 for a box. It stops short of the edges,
    // hence the white probes at (1, 14) and (19, 1).
    struct Case {
        TBevelShape shape;
        TBevelStyle style;
        bool divider;
        std::vector<Probe> probes; // in bevel coordinates, 40 x 30
    } cases[] = {
        {TBevelShape::bsBox, TBevelStyle::bsLowered, false, {{0, 10, D}, {20, 0, D}, {39, 10, L}, {20, 29, L}, {20, 15, W}}},
        {TBevelShape::bsBox, TBevelStyle::bsRaised, false, {{0, 10, L}, {39, 10, D}}},
        {TBevelShape::bsFrame, TBevelStyle::bsLowered, false, {{0, 10, D}, {1, 10, L}, {38, 10, D}, {39, 10, L}}},
        {TBevelShape::bsTopLine, TBevelStyle::bsLowered, false, {{5, 0, D}, {5, 1, L}, {5, 2, W}}},
        {TBevelShape::bsBottomLine, TBevelStyle::bsLowered, false, {{5, 28, D}, {5, 29, L}, {5, 27, W}}},
        {TBevelShape::bsLeftLine, TBevelStyle::bsLowered, false, {{0, 5, D}, {1, 5, L}, {2, 5, W}}},
        {TBevelShape::bsRightLine, TBevelStyle::bsLowered, false, {{38, 5, D}, {39, 5, L}, {37, 5, W}}},
        {TBevelShape::bsSpacer, TBevelStyle::bsLowered, false, {{0, 0, W}, {39, 29, W}}},
        // The divider is a centred double line, whatever the size.
        {TBevelShape::bsTopLine, TBevelStyle::bsLowered, true, {{10, 14, D}, {10, 15, L}, {0, 0, W}, {1, 14, W}}},
        {TBevelShape::bsBox, TBevelStyle::bsLowered, true, {{19, 10, D}, {20, 10, L}, {0, 0, W}, {19, 1, W}}},
        {TBevelShape::bsSpacer, TBevelStyle::bsLowered, true, {{19, 10, W}, {20, 15, W}}},
    };
    for (const auto& c : cases) {
        // A new form for each case keeps the pixels of one shape out of the next picture.
        TForm* f = NewForm();
        TbsSkinBevel* b = NewBevel(f, c.shape);
        b->SetStyle(c.style);
        b->SetDividerMode(c.divider);
        const win::Image img = Shown(f);
        for (const auto& p : c.probes)
            EXPECT_EQ(Px(img, 10 + p.x, 10 + p.y), p.rgb)
                << int(c.shape) << " style " << int(c.style) << " divider " << c.divider << " at " << p.x << "," << p.y;
        delete f;
    }
}

TEST_F(TbsSkinBevelTest, ColoursFollowTheSkinAndSurviveAForeignElement)
{
    TForm* f = NewForm();
    TbsSkinBevel* b = NewBevel(f, TBevelShape::bsBox, false);
    EXPECT_EQ(b->LightColor(), clBtnHighlight);
    EXPECT_EQ(b->DarkColor(), clBtnShadow);
    b->SetSkinData(&skin);
    EXPECT_EQ(b->LightColor(), kLight);
    // An element of another class leaves the colours in place.
    skin.AddButton("notabevel");
    b->SetSkinDataName("notabevel");
    // The bevel looks the new name up here and finds a button element. It takes nothing from it
    // and keeps the colours read before.
    b->ChangeSkinData();
    EXPECT_EQ(b->DarkColor(), kDark);
    // The model gone, the bevel goes back to the system colours.
    b->SetSkinData(nullptr);
    EXPECT_EQ(b->DarkColor(), clBtnShadow);
    delete f;
}

TEST_F(TbsSkinBevelTest, ProgramSkinBevelAndLabelLook)
{
    // The skin is declared before the form is made and outlives it, since the form is deleted at
    // the end of the test while the controls still refer to the skin.
    DefaultSkin def;
    TForm* f = NewForm(220, 90);
    auto* b = new TbsSkinBevel(f);
    b->SetParent(f);
    b->SetBounds(5, 5, 60, 40);
    b->SetSkinData(&def.data);
    auto* d = new TbsSkinBevel(f);
    d->SetParent(f);
    d->SetBounds(70, 5, 20, 40);
    d->SetDividerMode(true);
    d->SetSkinData(&def.data);
    auto* l = new TbsSkinStdLabel(f);
    l->SetParent(f);
    // Only the position is given. The label works out its size from the text and the skin's font,
    // which is what the width check at the end relies on.
    l->SetLeft(100);
    l->SetTop(10);
    l->SetText("对 label");
    l->SetSkinData(&def.data);
    auto* dis = new TbsSkinStdLabel(f);
    dis->SetParent(f);
    dis->SetLeft(100);
    dis->SetTop(40);
    dis->SetText("disabled");
    dis->SetEnabled(false);
    dis->SetSkinData(&def.data);
    const win::Image img = Shown(f);
    // The picture is written to the test's temporary folder to be looked at; the look itself is
    // not compared.
    win::SavePng(img, ::testing::TempDir() + "skin_bevel_label.png");
    EXPECT_GE(l->GetWidth(), 20);
    delete f;
}

// The element supplies the font and the normal text colour, while the disabled look takes its two
// colours from the skin's own highlight and shadow. Red, green and blue keep the three apart when
// pixels are counted.
class TbsSkinStdLabelTest : public LookTest {
protected:
    CodedSkin skin;
    TbsDataSkinStdLabelControl* el;
    TbsSkinStdLabelTest()
    {
        auto d = std::make_unique<TbsDataSkinStdLabelControl>("stdlabel");
        d->FontName = "Arial";
        d->FontHeight = 20;
        d->FontColor = kDark;
        el = &skin.Add(std::move(d));
        skin.SkinColors.CBtnHighlight = kLight;
        skin.SkinColors.CBtnShadow = 0xFF0000; // blue
    }
    TbsSkinStdLabel* NewLabel(TForm* f, const std::string& text)
    {
        auto* l = new TbsSkinStdLabel(f);
        l->SetParent(f);
        // The small start size does not matter for labels that size themselves: they grow to fit
        // the text.
        l->SetBounds(10, 10, 10, 10);
        l->SetText(text);
        return l;
    }
    // Only exact matches count. Pixels blended at the edges of letters are left out, so the tests
    // ask for a minimum and not for an exact number.
    static int Count(const win::Image& img, uint32_t rgb)
    {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += Px(img, x, y) == rgb;
        return n;
    }
};

TEST_F(TbsSkinStdLabelTest, SkinnedFontSizesAndColoursTheText)
{
    TForm* f = NewForm();
    TbsSkinStdLabel* l = NewLabel(f, "Hello");
    const int unskinnedHeight = l->GetHeight();
    l->SetSkinData(&skin);
    EXPECT_TRUE(l->Skinned());
    EXPECT_GT(l->GetHeight(), unskinnedHeight); // 20-pixel skin font
    EXPECT_GT(Count(Shown(f), Rgb(kDark)), 10);
    l->UseSkinColor = false;
    // UseSkinColor is a plain field, so setting it repaints nothing by itself; the label has to be
    // invalidated before the next shot.
    l->Invalidate();
    EXPECT_EQ(Count(Shown(f), Rgb(kDark)), 0);
    delete f;
}

TEST_F(TbsSkinStdLabelTest, DisabledTextIsEmbossedInTheSkinColours)
{
    TForm* f = NewForm();
    TbsSkinStdLabel* l = NewLabel(f, "Hello");
    l->SetSkinData(&skin);
    l->SetEnabled(false);
    const win::Image img = Shown(f);
    // The element's font colour must be gone altogether: disabled text is drawn from the highlight
    // and shadow colours alone.
    EXPECT_EQ(Count(img, Rgb(kDark)), 0);
    EXPECT_GT(Count(img, Rgb(kLight)), 3);       // the highlight copy peeks out
    EXPECT_GT(Count(img, Rgb(0xFF0000)), 10);    // the shadow copy on top
    delete f;
}

TEST_F(TbsSkinStdLabelTest, EllipsisAndEmptyCaptionMeasuring)
{
    TForm* f = NewForm();
    TbsSkinStdLabel* empty = NewLabel(f, "");
    empty->SetSkinData(&skin);
    // An empty caption must not collapse the label to nothing.
    EXPECT_GE(empty->GetHeight(), 15); // one line of the 20-pixel font

    TbsSkinStdLabel* l = NewLabel(f, "A rather long caption that will not fit");
    l->SetSkinData(&skin);
    // Automatic sizing has to be off before the width is set, or the label would go back to the
    // full width of its caption.
    l->SetAutoSize(false);
    l->SetWidth(60);
    l->SetEllipsType(bsetEndEllips);
    const win::Image img = Shown(f);
    // The cut text ends in dots inside the bounds; nothing beyond them.
    int right = -1;
    // Each row of the label is scanned over the whole width of the form, so text running past the
    // label is found too. The label covers x 10 to 69: the last drawn pixel must lie below 70, and
    // above 50 to show that the text fills the space up to the dots.
    for (int y = 10; y < 10 + l->GetHeight(); ++y)
        for (int x = 0; x < img.width; ++x)
            if (Px(img, x, y) != 0xFFFFFF) right = std::max(right, x);
    EXPECT_LT(right, 70);
    EXPECT_GT(right, 50);
    delete f;
}

} // namespace
