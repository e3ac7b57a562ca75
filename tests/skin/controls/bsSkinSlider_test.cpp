// The slider: layout with the built-in pictures, value and position both
// ways, snapping, the thumb by mouse, ruler presses on the clock, keys, the
// vertical direction, refused settings and the skin's thumb.

#include "skin/controls/bsSkinSlider.h"

#include "platform/components/ImageList.h"

#include "support/SkinControlKit.h"
#include "platform/win/drivers/headless/Headless.h"

#include <vector>

using namespace skinctl;

namespace {

// Tests the slider through a fixture that builds one, 150 x 40 at 10, 10, on a form for each test.
// OnChange appends every reported value to log, while OnChanged only counts, so the tests can tell
// steps on the way from the end of an action. Mouse helpers take slider coordinates and pump after
// each event; Run lets the clock move while a press is held. Tests that use the mouse, keys or
// pixels must show the form first.
class TbsSkinSliderTest : public SkinControlTest {
protected:
    // The base set-up runs first because NewForm belongs to it. The form is left hidden, so layout
    // can be tested without painting.
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm(300, 200);
        s = new TbsSkinSlider(f);
        s->SetParent(f);
        s->SetBounds(10, 10, 150, 40);
        s->OnChange = [this](TObject*) { log.push_back(s->GetValue()); };
        s->OnChanged = [this](TObject*) { ++changed; };
    }
    void Down(win::POINT p)
    {
        const win::POINT q = s->ClientToScreen(p);
        win::headless::MoveMouse(q.x, q.y);
        win::headless::MouseDown(q.x, q.y);
        Pump();
    }
    void Move(win::POINT p)
    {
        const win::POINT q = s->ClientToScreen(p);
        win::headless::MoveMouse(q.x, q.y);
        Pump();
    }
    void Up(win::POINT p)
    {
        const win::POINT q = s->ClientToScreen(p);
        win::headless::MouseUp(q.x, q.y);
        Pump();
    }
    // Time passes only through Pump, so timers fire inside this loop.
    void Run(uint32_t ms)
    {
        const uint32_t end = win::GetTickCount() + ms;
        while (win::GetTickCount() < end) Pump();
    }
    TForm* f = nullptr;
    TbsSkinSlider* s = nullptr;
    std::vector<int> log;
    int changed = 0;
};

TEST_F(TbsSkinSliderTest, BuiltInLayoutAndValuePositions)
{
    EXPECT_EQ(s->RulerPos().x, 6);
    EXPECT_EQ(s->RulerPos().y, 10);
    // 150 less an edge of 6 on each side gives 138. The thumb is 9 wide, which leaves 138 - 9 =
    // 129 pixels of travel.
    EXPECT_EQ(s->RulerLength(), 138);
    EXPECT_EQ(s->ThumbBounds(), (win::RECT{6, 6, 15, 23}));
    EXPECT_EQ(s->RulerSpan(), 129);
    struct Case {
        int value, offset, back;
    };
    // 129 x 50 / 100 = 64.5 goes to the even 64; 64 x 100 / 129 = 49.6 is 50.
    for (const Case& c : {Case{0, 6, 0}, Case{50, 70, 50}, Case{100, 135, 100}, Case{1, 7, 1}, Case{99, 134, 99}}) {
        // Offsets include the 6 pixels before the ruler. Value 1 is 1.29 pixels, rounded to 1, so
        // offset 7; back, 100 / 129 = 0.78 rounds to 1 again.
        EXPECT_EQ(s->ValueToOffset(c.value), c.offset) << c.value;
        EXPECT_EQ(s->OffsetToValue(c.offset), c.back) << c.value;
    }
    s->SetValue(150);
    EXPECT_EQ(s->GetValue(), 100) << "clamped";
    EXPECT_EQ(s->ThumbBounds().left, 135);

    // Width and height are swapped along with the direction, so the travel stays as long as
    // before.
    s->SetOrientation(soVertical);
    s->SetBounds(10, 10, 40, 150);
    s->SetValue(0);
    EXPECT_EQ(s->ThumbBounds().bottom, 150 - 6) << "MinValue at the bottom";
    s->SetValue(100);
    EXPECT_EQ(s->ThumbBounds().top, 6);
}

TEST_F(TbsSkinSliderTest, DragSnapsToIncrementsUnlessSmooth)
{
    f->Show();
    s->SetOptions(s->GetOptions() & ~unsigned(soSmooth));
    Down({10, 14});
    EXPECT_TRUE(s->Sliding());
    // Seven pixels are about 5.4 values, so many stops fall between the multiples of 10 and need
    // snapping.
    for (int x = 12; x < 140; x += 7) {
        Move({x, 14});
        EXPECT_EQ(s->GetValue() % 10, 0) << "at " << x;
    }
    // The point is far outside the slider, which must still follow the pointer while the button is
    // held.
    Move({300, 14});
    EXPECT_EQ(s->GetValue(), 100) << "past the end clamps";
    Up({300, 14});
    EXPECT_EQ(changed, 1) << "one OnChanged at the release";
    EXPECT_FALSE(s->Sliding());

    s->SetOptions(s->GetOptions() | soSmooth);
    s->SetValue(0);
    Run(1000); // not a double click
    Down({10, 14});
    Move({10 + 33, 14});
    Up({10 + 33, 14});
    // 33 pixels are 33 x 100 / 129 = 25.6, so the value is 26, which snapping would not allow.
    EXPECT_EQ(s->GetValue(), s->OffsetToValue(6 + 33)) << "smooth: any value";
    EXPECT_NE(s->GetValue() % 10, 0);
}

TEST_F(TbsSkinSliderTest, RulerPressStepsOnTheClockUntilThePointer)
{
    f->Show();
    win::SetPumpStep(1);
    s->SetValue(0);
    // Drops whatever the set-up of the value has logged, so the first entry comes from the press.
    log.clear();
    Down({70, 14}); // value 50's place
    EXPECT_EQ(log, std::vector<int>{10}) << "one step at once";
    Run(390);
    EXPECT_EQ(s->GetValue(), 10);
    Run(20);
    EXPECT_EQ(s->GetValue(), 20) << "then every 400 ms";
    // Steps at 800, 1200 and 1600 ms bring the value to 50. Those due at 2000 and 2400 ms would
    // pass it, so this also proves the stop.
    Run(2000);
    EXPECT_EQ(s->GetValue(), 50) << "until the thumb reaches the pointer";
    EXPECT_EQ(changed, 0);
    Up({70, 14});
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(s->Tracking());
}

// A key moves to the next multiple of the increment, counted from the minimum: 16 goes right to
// 20, 20 goes to 30, and 5 in a range from 5 goes to 15. Near an end the step is cut, as from 95
// to 100.
TEST_F(TbsSkinSliderTest, KeysStepOnTheGridFromMinValue)
{
    struct Case {
        int min, max, from;
        win::WORD key;
        int to;
    };
    const Case cases[] = {
        {0, 100, 16, win::VK_RIGHT, 20}, {0, 100, 14, win::VK_LEFT, 10}, {0, 100, 20, win::VK_RIGHT, 30},
        {0, 100, 20, win::VK_LEFT, 10},  {0, 100, 95, win::VK_RIGHT, 100}, {0, 100, 3, win::VK_LEFT, 0},
        {5, 100, 5, win::VK_RIGHT, 15},  {0, 65535, 32767, win::VK_RIGHT, 32770},
        {0, 100, 40, win::VK_HOME, 0},   {0, 100, 40, win::VK_END, 100},
    };
    f->Show();
    s->SetFocus();
    for (const Case& c : cases) {
        // The range comes before the value, or 32767 would be clamped to the range of the case
        // before.
        s->SetRange(c.min, c.max);
        s->SetValue(c.from);
        changed = 0;
        Key(c.key);
        EXPECT_EQ(s->GetValue(), c.to) << c.min << ".." << c.max << " from " << c.from << " key " << c.key;
        EXPECT_EQ(changed, 1);
    }
}

TEST_F(TbsSkinSliderTest, RefusedSettings)
{
    s->SetRange(50, 50);
    EXPECT_EQ(s->GetMinValue(), 0);
    EXPECT_EQ(s->GetMaxValue(), 100);
    s->SetMinValue(200);
    EXPECT_EQ(s->GetMinValue(), 0) << "widen Max first";
    s->SetIncrement(0);
    EXPECT_EQ(s->GetIncrement(), 10);
    // Two edges of 5 would use up all 10 of the ruler, so the old size stays.
    s->SetEdgeSize(5); // the built-in ruler is 10 long
    EXPECT_EQ(s->GetEdgeSize(), 2);
    s->SetRange(0, 4);
    EXPECT_EQ(s->GetIncrement(), 4) << "shrunk to the range";
    // The ruler is now 20 - 12 = 8 long, shorter than the thumb of 9. With no travel left, the
    // thumb stays at the start for any value.
    s->SetBounds(10, 10, 20, 40); // the ruler no longer than the thumb
    s->SetValue(3);
    EXPECT_EQ(s->ThumbBounds().left, 6);
}

TEST_F(TbsSkinSliderTest, SkinThumbAndRuler)
{
    CodedSkin skin;
    auto d = std::make_unique<TbsDataSkinSlider>("slider");
    d->PictureIndex = 0;
    d->HRulerRect = {0, 0, kFaceW, 8};                // face 0's frame colour at the top
    // 10 x 20 cells of face 2, the frame colour at their bottom-left corner.
    d->HThumbRect = {2 * kFaceW, 0, 2 * kFaceW + 20, 20};
    d->BGColor = 0x00FFFFFF;
    d->EdgeSize = 4;
    skin.Add(std::move(d));
    s->SetSkinData(&skin);
    f->Show();
    EXPECT_EQ(s->ThumbBounds(), (win::RECT{6, 6, 16, 26}));
    // The ruler is centred on the thumb: 6 + (20 - 8) / 2 = 12.
    EXPECT_EQ(s->RulerPos().y, 12);
    const win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 13, 10 + 16), Client(2)) << "the skin's thumb";
    EXPECT_EQ(Px(img, 10 + 7, 10 + 16), 0xFFFFFFu) << "its corner colour left out";
    // Row 17 is row 5 of the ruler, below the frame colour at its top.
    EXPECT_EQ(Px(img, 10 + 80, 10 + 17), Client(0)) << "the skin's ruler";
    EXPECT_EQ(Px(img, 10 + 80, 10 + 30), 0xFFFFFFu) << "the element's background";
}

TEST_F(TbsSkinSliderTest, ThumbFromAnImageListUntilTheListIsFreed)
{
    // Two 12 x 20 images: red for the resting thumb, blue for the pressed one.
    auto* images = new TImageList(f);
    images->SetSize(12, 20);
    TBitmap strip;
    strip.SetSize(24, 20);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(win::RECT{0, 0, 12, 20});
    strip.Canvas()->Brush()->SetColor(clBlue);
    strip.Canvas()->FillRect(win::RECT{12, 0, 24, 20});
    // The strip is twice the image width, so one call adds two images, numbered 0 and 1.
    images->AddMasked(&strip, clNone);
    s->SetThumbImageList(images);
    s->SetValue(50);
    f->Show();
    // The thumb takes the image's size: 138 - 12 = 126 pixels of travel.
    EXPECT_EQ(s->RulerSpan(), 126);
    const win::RECT t = s->ThumbBounds();
    // Value 50 is half of the 126 pixels of travel, hence 63.
    EXPECT_EQ(t, (win::RECT{6 + 63, 6, 6 + 63 + 12, 26}));
    const win::POINT mid{(t.left + t.right) / 2, (t.top + t.bottom) / 2};
    EXPECT_EQ(Px(Shot(f), 10 + mid.x, 10 + mid.y), 0xFF0000u) << "resting: ThumbImageIndex";
    // Pressing the thumb itself does not move it, so the same point can be compared in both
    // states.
    Down(mid);
    EXPECT_EQ(Px(Shot(f), 10 + mid.x, 10 + mid.y), 0x0000FFu) << "pressed: ThumbActiveImageIndex";
    Up(mid);
    // An index outside the list draws no thumb.
    s->ThumbImageIndex = 5;
    // ThumbImageIndex is a plain field, so writing it does not ask for a repaint.
    s->Invalidate();
    const uint32_t back = Px(Shot(f), 10 + 3, 10 + 30);
    EXPECT_EQ(Px(Shot(f), 10 + mid.x, 10 + t.top + 2), back);
    // Freed, the list is forgotten: the built-in thumb comes back.
    delete images;
    EXPECT_EQ(s->GetThumbImageList(), nullptr);
    EXPECT_EQ(s->ThumbBounds().right - s->ThumbBounds().left, 9);
    const win::Image after = Shot(f);
    EXPECT_NE(Px(after, 10 + s->ThumbBounds().left + 4, 10 + s->ThumbBounds().top + 5), 0xFF0000u);
}

} // namespace
