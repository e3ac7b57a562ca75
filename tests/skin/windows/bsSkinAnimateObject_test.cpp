// Animated frame objects on the headless display with the virtual clock:
// the program skin's animated caption button playing forward on hover and
// back on leave, the pressed face, and the stepping rules.

#include "platform/components/Form.h"
#include "skin/data/bsCompressedStoredSkin.h"
#include "skin/data/bsSkinData.h"
#include "skin/data/bsUtils.h"
#include "skin/windows/bsSkinAnimateObject.h"
#include "skin/windows/bsSkinForm.h"

#include "support/FormTestKit.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace win;

namespace {

std::string SkinFile(const char* name)
{
    const char* bin = std::getenv("QUENLO_BIN_DIR");
    return std::string(bin && *bin ? bin : "../bin") + "/SkinRes/Default/" + name;
}

class AnimateObjectTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form = new TForm(Application);
        form->SetCaption("Animated");
        form->SetBorderStyle(TFormBorderStyle::bsSizeable);
        form->SetBounds(100, 100, 400, 300);
        skf = new TbsSkinForm(form);
        skf->OnActivateCustomObject = [](const std::string& id, bool& visible) { visible = id == "anim"; };
        stored.LoadFromCompressedFile(SkinFile("skin1.skn"));
        ASSERT_TRUE(skin.LoadStoredSkin(stored)) << skin.LastError;
        skf->SetSkinData(&skin);
        form->Show();
        Pump();
        PaintAllNow();
        for (auto& o : skf->ObjectList())
            if (auto* a = dynamic_cast<TbsSkinAnimateObject*>(o.get())) anim = a;
        ASSERT_NE(anim, nullptr);
    }

    void Tick(int ms)
    {
        for (int t = 0; t < ms; t += 25) {
            clock->Advance(25);
            Pump();
        }
    }

    POINT Centre() const
    {
        return POINT{form->GetLeft() + (anim->ObjectRect.left + anim->ObjectRect.right) / 2,
                     form->GetTop() + (anim->ObjectRect.top + anim->ObjectRect.bottom) / 2};
    }

    // The frame's hover tracking runs on its own 50 ms timer.
    void Hover()
    {
        headless::MoveMouse(Centre().x, Centre().y);
        Pump();
        clock->Advance(50);
        Pump();
    }

    // The object's pixel on screen against the pixel of a face in the picture.
    bool Shows(const RECT& face)
    {
        PaintAllNow();
        const Image img = headless::WindowImage(form->Handle());
        const int dx = RectWidth(anim->ObjectRect) / 2 + 1, dy = RectHeight(anim->ObjectRect) / 2;
        const uint32_t on = img.At(anim->ObjectRect.left + dx, anim->ObjectRect.top + dy);
        const uint32_t in = anim->ObjectPicture->ScanLine(face.top + dy)[face.left + dx] | 0xFF000000u;
        return on == in;
    }

    TForm* form = nullptr;
    TbsSkinForm* skf = nullptr;
    TbsSkinAnimateObject* anim = nullptr;
    TbsCompressedStoredSkin stored;
    TbsSkinData skin;
};

} // namespace

TEST_F(AnimateObjectTest, HoverPlaysTheStripAndLeavingPlaysItBack)
{
    // The program skin: 4 frames of 80 x 20, 80 ms a frame (a step every
    // fourth tick), cycling; shown in the buttons row when the window asks.
    ASSERT_EQ(anim->CountFrames, 4);
    ASSERT_TRUE(anim->Visible);
    EXPECT_EQ(RectWidth(anim->ObjectRect), 80);
    EXPECT_TRUE(Shows(anim->FrameRect(1)));
    Hover();
    ASSERT_TRUE(anim->MouseIn);
    const struct {
        int ms, frame;
    } forward[] = {{75, 1}, {25, 2}, {100, 3}, {100, 4}, {100, 1}, {100, 2}};
    for (const auto& s : forward) {
        Tick(s.ms);
        EXPECT_EQ(anim->Frame, s.frame) << s.ms;
        EXPECT_TRUE(Shows(anim->FrameRect(s.frame))) << s.frame;
    }
    // Leaving runs back to frame 1 and stops there.
    headless::MoveMouse(form->GetLeft() + 200, form->GetTop() + 200);
    Pump();
    clock->Advance(50);
    Pump();
    EXPECT_FALSE(anim->MouseIn);
    Tick(100);
    EXPECT_EQ(anim->Frame, 1);
    EXPECT_FALSE(anim->Active);
    Tick(50);
    EXPECT_FALSE(skf->FrameAnimationTimer()->GetEnabled());
    Tick(400);
    EXPECT_EQ(anim->Frame, 1);
    EXPECT_TRUE(Shows(anim->FrameRect(1)));
}

TEST_F(AnimateObjectTest, PressedFaceHoldsTheStrip)
{
    // The skin gives no pressed face: take one from the strip's last frame.
    anim->DownSkinRect = anim->FrameRect(4);
    Hover();
    headless::MouseDown(Centre().x, Centre().y);
    Pump();
    EXPECT_TRUE(anim->Down);
    EXPECT_EQ(anim->Frame, 4);
    Tick(300);
    // Held down: no step runs.
    EXPECT_EQ(anim->Frame, 4);
    EXPECT_TRUE(Shows(anim->DownSkinRect));
    headless::MouseUp(Centre().x, Centre().y);
    Pump();
    EXPECT_FALSE(anim->Down);
    // Still hovered: it goes on forward from the last frame, wrapping.
    Tick(100);
    EXPECT_EQ(anim->Frame, 1);
}

TEST_F(AnimateObjectTest, SteppingRules)
{
    const struct {
        const char* name;
        int countFrames, interval;
        bool cycle, increment;
        int startFrame;
        int framesAfter100ms;
        bool activeAfter;
    } cases[] = {
        {"one frame stays and ends", 1, 25, false, true, 1, 1, false},
        {"short interval steps every tick", 8, 10, false, true, 1, 5, true},
        {"runs forward to the last frame and ends", 3, 25, false, true, 1, 3, false},
        {"cycles past the last frame", 3, 25, true, true, 1, 2, true},
        {"runs back to frame 1 and ends", 4, 25, false, false, 4, 1, false},
    };
    for (const auto& c : cases) {
        TbsDataSkinAnimate d("case");
        d.CountFrames = c.countFrames;
        d.TimerInterval = c.interval;
        d.Cycle = c.cycle;
        TbsSkinAnimateObject a(skf, &d);
        a.Increment = c.increment;
        a.Frame = c.startFrame;
        a.Active = true;
        // Four ticks of 25 ms, as long as the timer would run.
        for (int t = 0; t < 4 && a.Active; ++t) a.AnimateStep();
        EXPECT_EQ(a.Frame, c.framesAfter100ms) << c.name;
        EXPECT_EQ(a.Active, c.activeAfter) << c.name;
    }
}
