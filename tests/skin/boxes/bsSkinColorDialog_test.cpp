// The colour dialog: a colour round trip through the edits, the grids and
// the wheel, OK and Cancel, custom colours kept between calls.

#include "skin/boxes/bsSkinColorDialog.h"

#include "support/SkinControlKit.h"

#include "platform/components/Form.h"
#include "skin/boxes/bsSkinColorGrid.h"
#include "skin/boxes/bsSkinTrackEdit.h"
#include "skin/controls/bsSkinButton.h"

#include <memory>

using namespace skinctl;
using namespace win;

namespace {

class ColorDialogTest : public SkinControlTest {
protected:
    std::unique_ptr<TbsSkinColorDialog> d = std::make_unique<TbsSkinColorDialog>(nullptr);
    // Red, green, blue, hue, saturation, lightness. The edits exist while the dialog is open, so
    // call this from inside a Script step.
    std::vector<int> Edits()
    {
        return {d->RedEdit->GetValue(), d->GreenEdit->GetValue(), d->BlueEdit->GetValue(),
                d->HueEdit->GetValue(), d->SatEdit->GetValue(),   d->LightEdit->GetValue()};
    }
};

TEST_F(ColorDialogTest, AColourGoesThroughEveryModelAndComesBackOnOK)
{
    d->Color = 0x0000FF;
    // The step is queued before Execute(), which blocks until the dialog closes, and runs while
    // the dialog is open. It must end by pressing a button, or Execute() would not return.
    Script({[&] {
        // A TColor keeps red in its low byte, so 0x0000FF is pure red: 255, 0, 0 with hue 0.
        EXPECT_EQ(Edits(), (std::vector<int>{255, 0, 0, 0, 100, 100}));
        EXPECT_EQ(d->BasicGrid->GetColorValue(), 0x0000FF) << "entry 4 framed";
        EXPECT_EQ(d->RingMarker().x, 97);
        EXPECT_EQ(d->RingMarker().y, 10) << "the ring marker at the top";
        EXPECT_EQ(d->Form->ClientWidth(), 378);
        // H 120, S 100, L 100 typed: pure green.
        d->HueEdit->SetValue(120);
        EXPECT_EQ(Edits(), (std::vector<int>{0, 255, 0, 120, 100, 100}));
        EXPECT_EQ(d->Swatch->GetColorValue(), 0x00FF00);
        Click(d->OKBtn, {20, 12});
    }});
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(d->Color, 0x00FF00);
    EXPECT_EQ(d->Form, nullptr) << "the window is gone";
}

TEST_F(ColorDialogTest, CancelKeepsTheColourAndTheCustomColours)
{
    d->Color = 0x123456;
    Script({[&] {
        // Changes the open dialog's grid. KeptColors is updated on OK, so Cancel leaves slot 0
        // white.
        d->CustomGrid->AddColor(0x111111);
        d->BasicGrid->SetColorValue(0xFF0000);
        // 0xFF0000 is blue in a TColor, hence index 2.
        EXPECT_EQ(Edits()[2], 255);
        Click(d->CancelBtn, {20, 12});
    }});
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(d->Color, 0x123456);
    EXPECT_EQ(d->KeptColors[0], clWhite);
    EXPECT_EQ(d->CustomCount, 0);
}

TEST_F(ColorDialogTest, WheelPressesAndDrags)
{
    Script({[&] {
        // Straight left of the centre: 270 degrees, hue byte nearest(89/359 x 255).
        d->WheelMouseDown(TMouseButton::mbLeft, 97 - 85, 97);
        d->WheelMouseUp(TMouseButton::mbLeft, 97 - 85, 97);
        EXPECT_EQ(d->Model.HSLBytes.R, 63);
        EXPECT_EQ(d->ClickedPart, TbsWheelPart::none);
        // A drag that leaves the square keeps the marker on its edge.
        d->WheelMouseDown(TMouseButton::mbLeft, 100, 100);
        EXPECT_EQ(d->ClickedPart, TbsWheelPart::square);
        // Both coordinates lie far outside, yet the drag still belongs to the square where it
        // began, and the marker is held at (150, 150).
        d->WheelMouseMove(ssLeft, 400, 400);
        EXPECT_EQ(d->SquareMarker().x, 150);
        EXPECT_EQ(d->SquareMarker().y, 150);
        d->WheelMouseUp(TMouseButton::mbLeft, 400, 400);
        EXPECT_EQ(Edits()[0], d->Model.FRGB.R) << "the edits follow the wheel";
        Click(d->CancelBtn, {20, 12});
    }});
    d->Execute();
}

TEST_F(ColorDialogTest, TheThirteenthCustomColourReplacesTheFirstAcrossCalls)
{
    Script({[&] {
        // Fills slots 0 to 7, the colour i going to slot i - 1.
        for (int i = 1; i <= 8; ++i) d->CustomGrid->AddColor(i);
        Click(d->OKBtn, {20, 12});
    }});
    ASSERT_TRUE(d->Execute());
    Script({[&] {
        EXPECT_EQ(d->CustomGrid->ColorSlots[7], 8) << "kept from the last call";
        // Filling resumes at slot 8: colours 9 to 12 take slots 8 to 11, and 13 wraps round to
        // slot 0.
        for (int i = 9; i <= 13; ++i) d->CustomGrid->AddColor(i);
        Click(d->OKBtn, {20, 12});
    }});
    ASSERT_TRUE(d->Execute());
    EXPECT_EQ(d->KeptColors[0], 13);
    EXPECT_EQ(d->KeptColors[1], 2);
    // Despite its name this is the next slot to fill, wrapping at 12: after 13 colours it is 1.
    EXPECT_EQ(d->CustomCount, 1);
}

} // namespace
