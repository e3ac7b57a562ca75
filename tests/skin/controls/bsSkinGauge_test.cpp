// Gauges: range and clamping, the fill geometry, the percentage text, the
// paint hook, and the skinned fill with its fixed ends.

#include "skin/controls/bsSkinGauge.h"

#include "support/SkinControlKit.h"
#include "platform/win/Png.h"

using namespace skinctl;

namespace {

// Checks a gauge in two ways: by asking it for its numbers, and by reading back pixels of the form
// that holds it. Each test makes a form, places a 100 by 20 gauge at (10, 10) through NewGauge and
// sets its state; where pixels matter, it shows the form before taking a Shot. Probe positions are
// written as 10 + offset, so the offset is a position inside the gauge. A skin is declared ahead
// of the form, so it is still alive when the form is deleted.
class TbsSkinGaugeTest : public SkinControlTest {
protected:
    TbsSkinGauge* NewGauge(TForm* f)
    {
        auto* g = new TbsSkinGauge(f);
        g->SetParent(f);
        g->SetBounds(10, 10, 100, 20);
        return g;
    }
};

TEST_F(TbsSkinGaugeTest, FillGeometryAndPercentage)
{
    TForm* f = NewForm();
    TbsSkinGauge* g = NewGauge(f);
    // The odd width of 101 exposes rounding: 50 of 0..100 gives 50.5 columns and must yield 50,
    // and 199 of 0..200 gives 100.495, which leaves one column empty. The range 5..5 has no length
    // and must give an empty fill and 0%, not a division by zero.
    struct Case {
        int min, max, value;
        bool vertical;
        win::RECT fill; // of the area (0, 0, 101, 40)
        const char* text;
    } cases[] = {
        {0, 100, 50, false, {0, 0, 50, 40}, "50%"},
        {0, 99, 33, false, {0, 0, 33, 40}, "33%"}, // truncated, never rounded up
        {0, 200, 199, false, {0, 0, 100, 40}, "99%"}, // not full until it is
        {0, 100, 100, false, {0, 0, 101, 40}, "100%"},
        {5, 5, 5, false, {0, 0, 0, 40}, "0%"},
        {0, 100, 25, true, {0, 30, 101, 40}, "25%"}, // fills upward
    };
    for (const auto& c : cases) {
        // The lower bound drops out of the way first, so the bounds never cross while they change
        // one at a time. The value comes after both, because it is clamped to the range in force.
        g->SetMinValue(-1000);
        g->SetMaxValue(c.max);
        g->SetMinValue(c.min);
        g->SetValue(c.value);
        g->SetVertical(c.vertical);
        g->SetShowPercent(true);
        EXPECT_EQ(g->GetProgressRect({0, 0, 101, 40}, g->GetValue()), c.fill) << c.value;
        EXPECT_EQ(g->ProgressLabel(g->GetValue()), c.text) << c.value;
    }
    g->SetVertical(false);
    g->SetShowProgressText(true);
    // The gauge still holds the last row, 25 of 0..100. Text and percentage are joined as they
    // are, so the space comes from the text itself.
    g->SetProgressText("Loading ");
    EXPECT_EQ(g->ProgressLabel(g->GetValue()), "Loading 25%");
    g->SetMinValue(0);
    g->SetMaxValue(100);
    // The value was 25, so 100 shows that an excess is clamped to the bound and not ignored.
    g->SetValue(500);
    EXPECT_EQ(g->GetValue(), 100);
    g->SetValue(-5);
    EXPECT_EQ(g->GetValue(), 0);
    delete f;
}

TEST_F(TbsSkinGaugeTest, UnskinnedFillAndPaintHook)
{
    TForm* f = NewForm();
    TbsSkinGauge* g = NewGauge(f);
    g->SetValue(50);
    f->Show();
    win::Image img = Shot(f);
    win::SavePng(img, ::testing::TempDir() + "skin_gauge_plain.png");
    EXPECT_EQ(Px(img, 10 + 20, 10 + 10), 0xB6BDD2u); // filled
    EXPECT_NE(Px(img, 10 + 80, 10 + 10), 0xB6BDD2u); // empty half
    int hooked = 0;
    g->OnGaugePaint = [&](TCanvas* c, win::RECT area, win::RECT fill) {
        ++hooked;
        // The area is the control less one pixel on each side, 98 columns. Half of that is 49, so
        // the fill runs from 1 to 50. The range is left at its default.
        EXPECT_EQ(area, (win::RECT{1, 1, 99, 19}));
        EXPECT_EQ(fill, (win::RECT{1, 1, 50, 19}));
        c->Brush()->SetColor(clRed);
        // Painting the fill red lets the later pixel check prove that the hook's drawing reaches
        // the screen.
        c->FillRect(fill);
    };
    g->Invalidate();
    img = Shot(f);
    EXPECT_GE(hooked, 1);
    EXPECT_EQ(Px(img, 10 + 20, 10 + 10), 0xFF0000u);
    delete f;
}

TEST_F(TbsSkinGaugeTest, SkinnedFillKeepsItsEnds)
{
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinGaugeControl>("gauge");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    d->LeftTopPoint = {kBorder, kBorder};
    d->RightTopPoint = {kFaceW - kBorder, kBorder};
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ProgressArea = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    d->ProgressRect = {kFaceW, kBorder, 2 * kFaceW, kFaceH - kBorder}; // face 1 across its middle rows
    // The progress picture starts at the left edge of face 1, so its first and last kBorder
    // columns have the frame colour. These offsets keep them as end pieces, drawn unstretched.
    d->BeginOffset = kBorder;
    d->EndOffset = kBorder;
    skin.Add(std::move(d));
    TForm* f = NewForm();
    TbsSkinGauge* g = NewGauge(f);
    g->SetSkinData(&skin);
    g->SetValue(50); // area 4 .. 96 of the 100-wide control: fill 4 .. 50
    f->Show();
    const win::Image img = Shot(f);
    win::SavePng(img, ::testing::TempDir() + "skin_gauge_coded.png");
    // With ends 4 wide, the fill from 4 to 50 holds the left end in columns 4 to 7, the middle in
    // 8 to 45 and the right end in 46 to 49.
    EXPECT_EQ(Px(img, 10 + 5, 10 + 10), Frame(1));   // left end piece
    EXPECT_EQ(Px(img, 10 + 20, 10 + 10), Client(1)); // middle
    EXPECT_EQ(Px(img, 10 + 48, 10 + 10), Frame(1));  // right end piece at the fill's end
    EXPECT_EQ(Px(img, 10 + 70, 10 + 10), Client(0)); // the control's own picture
    delete f;
}

TEST_F(TbsSkinGaugeTest, HighlightRunsThenPausesOnTheClock)
{
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinGaugeControl>("gauge");
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    d->LeftTopPoint = {kBorder, kBorder};
    d->RightTopPoint = {kFaceW - kBorder, kBorder};
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ProgressArea = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    d->ProgressRect = {kFaceW, kBorder, 2 * kFaceW, kFaceH - kBorder};
    // Three frames side by side: faces 2, 3 and 4.
    d->ProgressAnimationSkinRect = {2 * kFaceW, kBorder, 5 * kFaceW, kFaceH - kBorder};
    d->ProgressAnimationCountFrames = 3;
    d->ProgressAnimationTimerInterval = 50;
    // The skin takes ownership of the element; the reference is kept so the interval can be edited
    // later.
    auto& element = skin.Add(std::move(d));
    TForm* f = NewForm();
    TbsSkinGauge* g = NewGauge(f);
    g->SetSkinData(&skin);
    g->SetValue(100);
    g->SetProgressAnimationPause(300);
    g->SetProgressAnimationPause(-5);
    EXPECT_EQ(g->GetProgressAnimationPause(), 300) << "negative pauses are refused";
    win::SetPumpStep(1);
    f->Show();
    auto middle = [&] { return Px(Shot(f), 10 + 50, 10 + 10); };
    auto run = [&](uint32_t ms) {
        const uint32_t end = win::GetTickCount() + ms;
        while (win::GetTickCount() < end) Pump();
    };
    g->StartAnimation();
    const uint32_t t0 = win::GetTickCount();
    // The frame shown at each moment of two runs and the pause between.
    struct Step {
        uint32_t at;
        int frame;
    };
    // Frames 1, 2 and 3 start at 50, 100 and 150, and frame 0 returns at 200. The 300 ms pause
    // ends at 500 and one more interval passes before frame 1 at 550, so 560 reads 1 and 660 reads
    // 3.
    for (const Step& st : {Step{25, 0}, Step{75, 1}, Step{125, 2}, Step{175, 3}, Step{225, 0}, Step{400, 0},
                           Step{560, 1}, Step{660, 3}}) {
        // Waiting is measured from t0 and not from the previous probe, so small overruns do not
        // add up.
        run(t0 + st.at - win::GetTickCount());
        EXPECT_EQ(g->AnimationFrame(), st.frame) << "at " << st.at;
        // The strip begins at face 2, so frame 3 reads Client(4). Frame 0 has no highlight and
        // shows the fill's own face 1.
        EXPECT_EQ(middle(), st.frame ? Client(st.frame + 1) : Client(1)) << "at " << st.at;
    }
    // A skin change restarts a running animation.
    element.ProgressAnimationTimerInterval = 20;
    g->ChangeSkinData();
    EXPECT_TRUE(g->AnimationRunning());
    EXPECT_EQ(g->AnimationFrame(), 0);
    // With the new interval of 20 ms, 25 ms is enough for one step; the old 50 ms would still give
    // frame 0.
    run(25);
    EXPECT_EQ(g->AnimationFrame(), 1);
    g->StopAnimation();
    run(500);
    EXPECT_EQ(g->AnimationFrame(), 0);
    EXPECT_FALSE(g->AnimationRunning());
    EXPECT_EQ(middle(), Client(1));
    delete f;
}

TEST_F(TbsSkinGaugeTest, ProgramSkinLook)
{
    DefaultSkin def;
    TForm* f = NewForm();
    TbsSkinGauge* g = NewGauge(f);
    g->SetValue(40);
    g->SetSkinData(&def.data);
    // An index of -1 would mean no skin element was found, and the comparisons below would then
    // test the plain look.
    ASSERT_NE(g->SkinElementIndex, -1);
    f->Show();
    const win::Image at40 = Shot(f);
    win::SavePng(at40, ::testing::TempDir() + "skin_gauge_default.png");
    // The fill grows with the value: a column past 40% changes, one before it does not.
    g->SetValue(80);
    const win::Image at80 = Shot(f);
    EXPECT_NE(Px(at40, 10 + 60, 10 + 10), Px(at80, 10 + 60, 10 + 10));
    EXPECT_EQ(Px(at40, 10 + 20, 10 + 10), Px(at80, 10 + 20, 10 + 10));
    // The percentage is drawn over the middle of the bar.
    g->SetShowPercent(true);
    const win::Image withText = Shot(f);
    // The value stays at 80, so pixels that differ in this central 30 by 14 box come from the
    // text. Counting them avoids relying on exact glyph shapes.
    int changed = 0;
    for (int x = 35; x < 65; ++x)
        for (int y = 3; y < 17; ++y)
            changed += Px(withText, 10 + x, 10 + y) != Px(at80, 10 + x, 10 + y);
    EXPECT_GT(changed, 10);
    delete f;
}

} // namespace
