// The skinned edit: geometry and height, the frame's buttons and hover, and
// what it paints from a coded skin and in the plain look.

#include "skin/boxes/bsSkinEdit.h"

#include "support/EditKit.h"
#include "platform/components/Bitmap.h"
#include "platform/components/Button.h"
#include "platform/components/ImageList.h"
#include "platform/win/Clock.h"
#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"
#include "skin/data/bsBitmap.h"

using namespace skinctl;
using editkit::Rgb;
using win::POINT;
using win::RECT;

namespace {

// "edit": face 0 normal, face 1 active; the button's state pictures are the
// right 4 columns of faces 1 and 2.
void AddEdit(CodedSkin& skin, const char* name = "edit")
{
    // The tests set no element name on the edit, so the default name given here is the one under
    // which the control finds this element.
    auto d = std::make_unique<TbsDataSkinEditControl>(name);
    d->PictureIndex = 0;
    d->SkinRect = {0, 0, kFaceW, kFaceH};
    d->LeftTopPoint = {kBorder, kBorder};
    d->RightTopPoint = {kFaceW - 14, kBorder}; // the right end holds the button
    d->LeftBottomPoint = {kBorder, kFaceH - kBorder};
    d->RightBottomPoint = {kFaceW - kBorder, kFaceH - kBorder};
    d->ClientRect = {kBorder, kBorder, kFaceW - kBorder, kFaceH - kBorder};
    // The rectangles count from the corner of the whole picture, so the active face lies one face
    // width to the right of the normal one.
    d->ActiveSkinRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
    d->FontName = win::kTestFontFace;
    d->FontHeight = 12;
    // Each state has a colour of its own, with red in the low byte: red at rest, green when
    // active, blue when disabled. A glyph pixel thus shows which state was drawn.
    d->FontColor = 0x0000FF;
    d->ActiveFontColor = 0x00FF00;
    d->DisabledFontColor = 0xFF0000;
    // The normal button lies inside SkinRect and is drawn as part of the frame. The other two
    // states are the same 12 columns, cut from faces 1 and 2.
    d->ButtonRect = {kFaceW - 12, 0, kFaceW, kFaceH};
    d->ActiveButtonRect = {2 * kFaceW - 12, 0, 2 * kFaceW, kFaceH};
    d->DownButtonRect = {3 * kFaceW - 12, 0, 3 * kFaceW, kFaceH};
    skin.Add(std::move(d));
}

// Sets up a form with one edit and a button that takes the focus, so a case starts with an edit at
// rest. The two counters collect the events of edits made by New, and the virtual clock lets timed
// behaviour be stepped by Wait.
class SkinEditTest : public SkinControlTest {
protected:
    win::ScopedVirtualClock clock;
    TForm* f = nullptr;
    TbsSkinEdit* e = nullptr;
    TButton* other = nullptr;
    int clicks = 0, leaves = 0;
    void SetUp() override
    {
        SkinControlTest::SetUp();
        f = NewForm();
        other = new TButton(f);
        other->SetParent(f);
        other->SetBounds(200, 150, 60, 24);
        e = New();
        f->Show();
        Pump();
        // The focus is moved off the edit, which would otherwise start with its active look.
        other->SetFocus();
        Pump();
    }
    TbsSkinEdit* New(int top = 10)
    {
        auto* x = new TbsSkinEdit(f);
        x->SetParent(f);
        x->SetBounds(10, top, 100, 20);
        x->OnButtonClick = [this](TObject*) { ++clicks; };
        x->OnMouseLeave = [this](TObject*) { ++leaves; };
        return x;
    }
    void TearDown() override
    {
        // The form owns the edit and the button and frees them, so neither may be deleted
        // separately. It goes before the base class is torn down.
        delete f;
        SkinControlTest::TearDown();
    }
    void Wait(uint32_t ms)
    {
        // The clock is advanced first, so that Pump then finds the timers that have come due.
        clock->Advance(ms);
        Pump();
    }
    // The window's frame and client as painted (window coordinates of e).
    uint32_t At(const win::Image& img, int x, int y) { return Px(img, e->GetLeft() + x, e->GetTop() + y); }
};

// With a button the text stops 2 pixels before it. For a height of 20 the button is the square
// from 80 to 100, the text ends at 78, and the client width is 100 - 2 - 22 = 76.
TEST_F(SkinEditTest, PlainGeometry)
{
    struct Case {
        bool button;
        RECT text, buttonRect;
        int clientWidth;
    } cases[] = {
        {true, {2, 2, 78, 18}, {80, 0, 100, 20}, 76},
        {false, {2, 2, 98, 18}, {}, 96},
    };
    // A font height of 14 plus 6 gives the control height of 20 that the table's right edges rely
    // on.
    e->DefaultFont()->SetHeight(14);
    e->SetBounds(10, 10, 100, 20);
    // The height is read back because the edit sets its own; the expected bottom and button size
    // are built from it.
    const int h = e->GetHeight();
    for (const auto& c : cases) {
        e->SetButtonMode(c.button);
        e->SetBounds(10, 10, 100, 20);
        e->CalcRects();
        const RECT want{c.text.left, c.text.top, c.text.right, h - 2};
        EXPECT_EQ(e->TextRect(), want);
        if (c.button) {
            EXPECT_EQ(e->ButtonRect(), (RECT{100 - h, 0, 100, h}));
        }
        EXPECT_EQ(e->ClientWidth(), c.button ? 100 - 2 - (h + 2) : c.clientWidth);
    }
}

TEST_F(SkinEditTest, HeightFollowsTheFontOrTheImagesUnlessAligned)
{
    // The expected height is measured apart from the control, from the metrics of the same font in
    // a memory device context.
    win::TEXTMETRICA tm;
    win::HDC dc = win::CreateCompatibleDC(0);
    win::SelectObject(dc, e->Font()->Handle());
    win::GetTextMetrics(dc, &tm);
    win::DeleteDC(dc);
    EXPECT_EQ(e->CalcHeight(), tm.tmHeight + 6);
    // The 50 asked for is overruled: an edit that is not aligned keeps the height of its font plus
    // 6.
    e->SetBounds(10, 10, 100, 50);
    EXPECT_EQ(e->GetHeight(), tm.tmHeight + 6);
    auto* images = new TImageList(f);
    // Images 24 high replace the font's height, and no margin is added to them.
    images->SetSize(16, 24);
    e->SetImages(images);
    EXPECT_EQ(e->CalcHeight(), 24);
    EXPECT_EQ(e->GetHeight(), 24);
    // Once aligned, the edit gives up its own height and takes the form's client height.
    e->SetAlign(TAlign::alClient);
    EXPECT_EQ(e->GetHeight(), f->ClientHeight());
}

TEST_F(SkinEditTest, ButtonClickNeedsOnlyTheReleaseOnTheButton)
{
    e->SetButtonMode(true);
    Pump();
    const POINT outside{700, 600}; // the desktop, outside every window
    const POINT button = f->ClientToScreen({e->GetLeft() + e->GetWidth() - 4, e->GetTop() + 8});
    win::headless::MoveMouse(outside.x, outside.y);
    // The button is pressed on the desktop and released over the edit's button. That release alone
    // must count as one click and bring the focus.
    win::headless::MouseDown(outside.x, outside.y);
    Pump();
    win::headless::MoveMouse(button.x, button.y);
    Pump();
    win::headless::MouseUp(button.x, button.y);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(e->Focused());
    // A whole click on the text must leave the count at 1, so it is the place of the release that
    // decides.
    const POINT text = f->ClientToScreen({e->GetLeft() + 10, e->GetTop() + 8});
    win::headless::MoveMouse(text.x, text.y);
    win::headless::Click(text.x, text.y);
    Pump();
    EXPECT_EQ(clicks, 1);
}

TEST_F(SkinEditTest, ImageButtonsClickOnlyWhenPressedAndReleasedOnThem)
{
    auto* images = new TImageList(f);
    images->SetSize(12, 12);
    TBitmap bmp;
    bmp.SetSize(12, 12);
    // The picture's content does not matter; it is there so that image index 0 exists.
    images->Add(&bmp, nullptr);
    int lefts = 0;
    e->OnLeftButtonClick = [&](TObject*) { ++lefts; };
    e->SetImages(images);
    e->SetLeftImageIndex(0);
    Pump();
    const RECT r = e->LeftImageRect();
    ASSERT_GT(r.right, r.left);
    const POINT on = e->ClientToScreen({r.left + 3, r.top + 3});
    const POINT off = e->ClientToScreen({r.right + 20, r.top + 3});
    win::headless::MoveMouse(on.x, on.y);
    win::headless::Click(on.x, on.y);
    Pump();
    EXPECT_EQ(lefts, 1);
    // Unlike the edit's own button, an image button needs the press as well: pressed 20 pixels
    // beside it and released on it, the count stays at 1.
    win::headless::MoveMouse(off.x, off.y);
    win::headless::MouseDown(off.x, off.y);
    win::headless::MoveMouse(on.x, on.y);
    win::headless::MouseUp(on.x, on.y);
    Pump();
    EXPECT_EQ(lefts, 1);
}

TEST_F(SkinEditTest, HoverEndsWithinOneTickAfterThePointerLeaves)
{
    e->SetButtonMode(true);
    MoveTo(e, {5, 5});
    EXPECT_TRUE(e->MouseIn());
    const POINT away = f->ClientToScreen({150, 150});
    win::headless::MoveMouse(away.x, away.y);
    Pump();
    // The pointer has left without a click or key, so the end of the hover is left to 100 ms of
    // virtual time. The leave event must come exactly once.
    Wait(100);
    EXPECT_FALSE(e->MouseIn());
    EXPECT_EQ(leaves, 1);
}

TEST_F(SkinEditTest, PlainFrameAndButtonStates)
{
    e->SetButtonMode(true);
    e->SetDefaultColor(clWhite);
    // The button is a square as wide as the edit is high, so half the height from the right edge
    // is its middle.
    const int bx = e->GetWidth() - e->GetHeight() / 2;
    win::Image img = Shot(f);
    EXPECT_EQ(At(img, 0, 0), Rgb(clBtnShadow));
    EXPECT_EQ(At(img, 1, 1), Rgb(clBtnFace));
    EXPECT_EQ(At(img, 6, 6), 0xFFFFFFu);
    struct Case {
        bool hot, pressed;
        uint32_t frame, fill;
    } cases[] = {
        {false, false, Rgb(clBtnShadow), Rgb(clBtnFace)},
        {true, false, 0x000080, 0xB6BDD2},
        {true, true, 0x000080, 0x8593B5},
    };
    const POINT on = f->ClientToScreen({e->GetLeft() + bx, e->GetTop() + 5});
    // The steps build on each other: the pointer stays on the button after the second, and the
    // third adds the press. Their order therefore matters.
    for (const Case& c : cases) {
        if (c.hot) {
            win::headless::MoveMouse(on.x, on.y);
            Pump();
        }
        if (c.pressed) {
            win::headless::MouseDown(on.x, on.y);
            Pump();
        }
        img = Shot(f);
        // This column is the button's left edge, which shows the frame colour; the next check
        // reads the fill from the middle.
        EXPECT_EQ(At(img, e->GetWidth() - e->GetHeight(), 0), c.frame) << c.hot << c.pressed;
        EXPECT_EQ(At(img, bx, e->GetHeight() / 2), c.fill) << c.hot << c.pressed;
    }
    win::headless::MouseUp(on.x, on.y);
    Pump();
}

TEST_F(SkinEditTest, SkinnedFrameBackgroundAndFontFollowFocus)
{
    CodedSkin skin;
    AddEdit(skin);
    e->SetSkinData(&skin);
    Pump();
    // With the skin's font in use, the edit takes the height of the skin's face instead of its
    // own.
    EXPECT_EQ(e->GetHeight(), kFaceH);
    EXPECT_EQ(e->Font()->GetColor(), TColor(0x0000FF));
    win::Image img = Shot(f);
    EXPECT_EQ(At(img, 1, 1), Frame(0));
    EXPECT_EQ(At(img, e->GetWidth() - 2, kFaceH - 2), Frame(0));
    EXPECT_EQ(At(img, 50, kFaceH / 2), Client(0));
    // The focus alone switches both the font colour and the face, from 0 to 1.
    e->SetFocus();
    Pump();
    EXPECT_EQ(e->Font()->GetColor(), TColor(0x00FF00));
    img = Shot(f);
    EXPECT_EQ(At(img, 1, 1), Frame(1));
    EXPECT_EQ(At(img, 70, kFaceH / 2), Client(1));
}

TEST_F(SkinEditTest, TypedTextShowsOverTheSkin)
{
    CodedSkin skin;
    AddEdit(skin);
    e->SetSkinData(&skin);
    e->SetFocus();
    Pump();
    win::headless::Type("中文");
    Pump();
    EXPECT_EQ(e->GetText(), "中文");
    win::Image img = Shot(f);
    // Counts pixels in the active font colour, green, within the first 30 columns of the text
    // area.
    int ink = 0;
    for (int x = kBorder; x < kBorder + 30; ++x)
        for (int y = kBorder; y < kFaceH - kBorder; ++y) ink += At(img, x, y) == 0x00FF00u;
    EXPECT_GT(ink, 10); // glyph pixels in the active font colour over the client face
    // A point to the right of the text must still show the active face, so drawing text may not
    // wipe the background.
    EXPECT_EQ(At(img, 90, kFaceH / 2), Client(1));
}

TEST_F(SkinEditTest, DisabledTextIsDrawnInTheDisabledColour)
{
    CodedSkin skin;
    AddEdit(skin);
    e->SetSkinData(&skin);
    e->SetText("W");
    e->SetEnabled(false);
    win::Image img = Shot(f);
    int first = -1;
    // Looks from the left for the first column with a pixel in the disabled colour. The W must
    // begin 2 or 3 pixels inside the text area.
    for (int x = 0; x < 30 && first < 0; ++x)
        for (int y = kBorder; y < kFaceH - kBorder; ++y)
            if (At(img, kBorder + x, y) == Rgb(TColor(0xFF0000))) {
                first = x;
                break;
            }
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 3);
    e->SetAlignment(taRightJustify);
    img = Shot(f);
    const int right = e->GetWidth() - kBorder; // the text area's right edge
    int last = -1;
    // The same search from the right edge inwards finds where the right-aligned glyph ends.
    for (int x = right - 1; x > right - 30 && last < 0; --x)
        for (int y = kBorder; y < kFaceH - kBorder; ++y)
            if (At(img, x, y) == Rgb(TColor(0xFF0000))) {
                last = x;
                break;
            }
    // The glyph's cell ends 1 pixel before the edge; its ink a bearing earlier.
    EXPECT_GE(last, right - 4);
    EXPECT_LE(last, right - 2);
}

TEST_F(SkinEditTest, FrameQueriesPaintIntoTheGivenDC)
{
    CodedSkin skin;
    AddEdit(skin);
    e->SetSkinData(&skin);
    // Without a device context there is nothing to paint into, and the answer is 0.
    EXPECT_EQ(e->Perform(BSM_SKINPAINTQUERY, 0, 0), 0);
    TbsBitmap b;
    b.SetSize(e->GetWidth(), e->GetHeight());
    // Given a device context, the edit paints its frame there and says so with SkinPaintAnswer;
    // the bitmap's pixel proves the painting.
    EXPECT_EQ(e->Perform(BSM_SKINPAINTQUERY, static_cast<win::WPARAM>(b.DC()), 0), SkinPaintAnswer);
    EXPECT_EQ(*b.GetPixelPtr(1, 1) & 0xFFFFFF, Frame(0));
    // The signature in the last parameter is what makes the edit answer, by returning it. Another
    // value, such as 7, gets 0.
    EXPECT_EQ(e->Perform(BSM_PAINTFRAMETODC, 0, PaintToDCSignature), PaintToDCSignature);
    EXPECT_EQ(e->Perform(BSM_PAINTFRAMETODC, 0, 7), 0);
}

TEST_F(SkinEditTest, StretchedButtonFallsBackToTheResizeButton)
{
    CodedSkin skin;
    AddEdit(skin);
    // Without the skin's font the edit keeps a height of its own, so the face and its button have
    // to be stretched. This is set before the skin is assigned.
    e->UseSkinFont = false;
    e->SetButtonMode(true);
    e->SetSkinData(&skin);
    const int bx = e->ButtonRect().left + 1;
    win::Image img = Shot(f);
    EXPECT_EQ(At(img, bx, 1), Frame(0)); // only the stretched frame's edge
    // The element is added while the skin is in use. Client area and frame are repainted
    // separately, as the button belongs to the frame.
    skin.AddButton("resizebutton").SkinRect = {2 * kFaceW, 0, 3 * kFaceW, kFaceH};
    e->Invalidate();
    e->RedrawFrame();
    img = Shot(f);
    EXPECT_EQ(At(img, bx, 1), Frame(2));
    // The picture has to reach the bottom row as well as the top one, so the button fills the
    // stretched height.
    EXPECT_EQ(At(img, bx, e->GetHeight() - 2), Frame(2));
}

} // namespace

namespace {

TEST_F(SkinEditTest, SkinnedButtonShowsItsStatePictures)
{
    CodedSkin skin;
    AddEdit(skin);
    e->SetButtonMode(true);
    e->SetSkinData(&skin);
    // Six pixels from the right edge is the middle of the button's 12 columns.
    const int bx = e->GetWidth() - 6;
    const POINT on = f->ClientToScreen({e->GetLeft() + bx, e->GetTop() + 2});
    struct Step {
        bool move, press;
        uint32_t face;
    } steps[] = {{false, false, Frame(0)}, {true, false, Frame(1)}, {true, true, Frame(2)}};
    // The states add up: at rest, then hovered, then pressed with the pointer still there. Row 1
    // lies in the border, so the frame colour names the face in use.
    for (const Step& s : steps) {
        if (s.move) win::headless::MoveMouse(on.x, on.y);
        if (s.press) win::headless::MouseDown(on.x, on.y);
        Pump();
        win::Image img = Shot(f);
        EXPECT_EQ(At(img, bx, 1), s.face) << s.move << s.press;
    }
    win::headless::MouseUp(on.x, on.y);
    Pump();
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {

// A skin that keeps the button's pictures apart from the frame (the normal
// button lies outside the element): the button sits at the right end, the
// text stops before it, and its normal picture is copied too.
TEST_F(SkinEditTest, ButtonKeptApartFromTheFrameSitsAtTheRightEnd)
{
    CodedSkin skin;
    AddEdit(skin);
    // The element just added is the last in the list; it is changed before the edit gets the skin.
    auto* d = dynamic_cast<TbsDataSkinEditControl*>(skin.ControlList.back().get());
    ASSERT_NE(d, nullptr);
    // The right end no longer holds a button, so the corner shrinks to the plain border.
    d->RightTopPoint = {kFaceW - kBorder, kBorder};
    d->ButtonRect = {3 * kFaceW, 0, 3 * kFaceW + 16, kFaceH}; // face 3, outside the element
    e->SetButtonMode(true);
    e->SetSkinData(&skin);
    e->CalcRects();
    // The button's picture is 16 wide, so it takes 84 to 100. The text ends at 84, and the client
    // width is that less the left border.
    EXPECT_EQ(e->ButtonRect(), (RECT{100 - 16, 0, 100, kFaceH}));
    EXPECT_EQ(e->TextRect().right, 100 - 16);
    EXPECT_EQ(e->ClientWidth(), 100 - 16 - kBorder);
    win::Image img = Shot(f);
    // One point on the button's border and one in its middle both come from face 3, so the normal
    // picture was copied over the frame.
    EXPECT_EQ(At(img, 100 - 16 + 1, 1), Frame(3));
    EXPECT_EQ(At(img, 100 - 16 + 8, kFaceH / 2), Client(3));
}

} // namespace
