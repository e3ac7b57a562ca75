// Check and radio boxes: values and groups, the grayed cycle, the framed
// and flat looks, and the program's skin.

#include "skin/controls/bsSkinCheckRadioBox.h"

#include "support/SkinControlKit.h"

using namespace skinctl;

namespace {

// Exercises check and radio boxes through simulated clicks and keys, then reads pixels back from a
// window shot. Each test puts boxes on a form with NewBox, whose click handler appends the sender
// to a shared list, so a test can check both who reported a change and in which order. The look
// tests bind a skin, park the mouse where it cannot make a box hot, take a shot and compare single
// pixels with the face colours or the skin's own picture. Because the list keeps growing during a
// test, a test clears it or takes a baseline before it counts again.
class TbsSkinCheckRadioBoxTest : public SkinControlTest {
protected:
    TbsSkinCheckRadioBox* NewBox(TWinControl* parent, int x, int y, bool radio = false)
    {
        auto* b = new TbsSkinCheckRadioBox(parent);
        b->SetParent(parent);
        b->SetBounds(x, y, 120, 24);
        b->SetRadio(radio);
        // The handler is attached last, so nothing the setup calls above do can land in the click
        // list.
        b->OnClick = [this](TObject* s) { clicks.push_back(s); };
        return b;
    }
    std::vector<TObject*> clicks;
};

TEST_F(TbsSkinCheckRadioBoxTest, RadioGroupsAndCheckGroups)
{
    TForm* f = NewForm(300, 300);
    TbsSkinCheckRadioBox* r[3] = {NewBox(f, 0, 0, true), NewBox(f, 0, 30, true), NewBox(f, 0, 60, true)};
    // One shared group number ties the three boxes together. The third is never clicked, so a
    // stray report from it would break the list comparison below.
    for (auto* b : r) b->GroupIndex = 1;
    f->Show();
    Click(r[0], {8, 12});
    Click(r[1], {8, 12});
    EXPECT_FALSE(r[0]->GetChecked());
    EXPECT_TRUE(r[1]->GetChecked());
    EXPECT_EQ(clicks, (std::vector<TObject*>{r[0], r[1]})) << "a radio box unchecked by its group stays silent";
    Click(r[1], {8, 12});
    EXPECT_TRUE(r[1]->GetChecked());
    EXPECT_EQ(clicks.size(), 2u) << "a checked radio box clicked again does nothing";

    // Emptied so that the comparison below sees only the check box events, not the two radio
    // clicks.
    clicks.clear();
    TbsSkinCheckRadioBox* a = NewBox(f, 150, 0);
    TbsSkinCheckRadioBox* b = NewBox(f, 150, 30);
    // Group 2 keeps the check boxes apart from the radio boxes, which sit on the same form in
    // group 1.
    a->GroupIndex = b->GroupIndex = 2;
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->GetChecked());
    // The first a comes from its own SetChecked. Checking b then unchecks a, which reports before
    // b does, hence a, a, b.
    EXPECT_EQ(clicks, (std::vector<TObject*>{a, a, b})) << "check boxes tell when the group unchecks them";
}

TEST_F(TbsSkinCheckRadioBoxTest, GrayedCycleAndKeys)
{
    TForm* f = NewForm();
    TbsSkinCheckRadioBox* b = NewBox(f, 10, 10);
    b->SetAllowGrayed(true);
    // Key names no target control, so the box must be able to hold the focus for the Space press
    // further down to reach it.
    b->SetCanFocused(true);
    f->Show();
    using S = TCheckBoxState;
    std::vector<S> seen;
    // Starting unchecked, three clicks walk the whole cycle: grayed, checked, unchecked. The box
    // is therefore unchecked again when Space is pressed.
    for (int i = 0; i < 3; ++i) {
        Click(b, {8, 12});
        seen.push_back(b->GetState());
    }
    EXPECT_EQ(seen, (std::vector<S>{S::cbGrayed, S::cbChecked, S::cbUnchecked}));
    EXPECT_EQ(clicks.size(), 3u);
    Key(win::VK_SPACE);
    EXPECT_EQ(b->GetState(), S::cbChecked) << "Space has no grayed step";

    b->SetState(S::cbGrayed);
    // A grayed box already reads as not checked, so asking for false changes nothing and the
    // grayed state survives.
    b->SetChecked(false);
    EXPECT_EQ(b->GetState(), S::cbGrayed);
    EXPECT_FALSE(b->GetChecked());
    // Clicks, Space and the state calls above may all have reported by now, so only the difference
    // from this count is tested.
    const size_t before = clicks.size();
    b->SetState(S::cbGrayed);
    EXPECT_EQ(clicks.size(), before + 1) << "SetState tells even without a change";
}

// A three-parts-across element: face 0 normal, face 1 active; the check
// image is the inside of face 2, the uncheck image that of face 3 (their
// bottom-left frame colour is left out).
struct BoxSkin : CodedSkin {
    BoxSkin()
    {
        auto d = std::make_unique<TbsDataSkinCheckRadioControl>("checkbox");
        d->PictureIndex = 0;
        d->SkinRect = {0, 0, kFaceW, kFaceH};
        // Only the two top points are given, which makes the element a horizontal strip: kBorder
        // columns at each end are kept, the middle is stretched, and the height stays that of the
        // face.
        d->LeftTopPoint = {kBorder, 0};
        d->RightTopPoint = {kFaceW - kBorder, 0};
        d->ActiveSkinRect = {kFaceW, 0, 2 * kFaceW, kFaceH};
        d->CheckImageArea = {0, 0, 20, kFaceH};
        d->TextArea = {20, 0, kFaceW, kFaceH};
        // Starting kBorder below the face's top and running to its bottom leaves frame colour in
        // the left columns and bottom rows. The bottom-left pixel is therefore frame colour, which
        // is what gets keyed out.
        d->CheckImageRect = {2 * kFaceW, kBorder, 2 * kFaceW + 16, kFaceH};
        d->UncheckImageRect = {3 * kFaceW, kBorder, 3 * kFaceW + 16, kFaceH};
        Add(std::move(d));
    }
};

TEST_F(TbsSkinCheckRadioBoxTest, FramedLookCutsTheStripAndPlacesTheCheckImage)
{
    BoxSkin skin;
    TForm* f = NewForm();
    TbsSkinCheckRadioBox* b = NewBox(f, 10, 10);
    // A box starts out flat, as the flat look test relies on, so the framed look has to be asked
    // for.
    b->SetFlat(false);
    b->SetSkinData(&skin);
    // Asks for 50 pixels of height on purpose: the framed strip must pull it back to kFaceH while
    // accepting the width of 120.
    b->SetBounds(10, 10, 120, 50);
    EXPECT_EQ(b->GetHeight(), kFaceH) << "a strip keeps its thickness";
    EXPECT_EQ(b->GetWidth(), 120);
    f->Show();
    // Parks the mouse on bare form, since a box under it would be drawn with the active face.
    MoveTo(f, {250, 150});
    // Check area 20 x 24, image 16 x 20: placed at (2, 2).
    EXPECT_EQ(b->NewCheckImageRect, (win::RECT{2, 2, 18, 22}));
    win::Image img = Shot(f);
    // Each coordinate adds the box's place on the form (10), the image's offset in the box (2) and
    // a point in the image. Point (6, 3) lies right of the image's 4 frame columns and above its 4
    // frame rows, so it shows the inside colour.
    EXPECT_EQ(Px(img, 10 + 2 + 6, 10 + 2 + 3), Client(3)) << "unchecked image";
    // Point (1, 18) is in the image's frame, which is keyed out. It falls on box pixel (3, 20),
    // inside the face's own 4-pixel border, so face 0's frame colour shows through.
    EXPECT_EQ(Px(img, 10 + 2 + 1, 10 + 2 + 18), Frame(0)) << "its keyed frame shows the face";
    EXPECT_EQ(Px(img, 10 + 119, 10 + 5), Frame(0)) << "right end of the strip";
    EXPECT_EQ(Px(img, 10 + 60, 10 + 12), Client(0));
    b->SetChecked(true);
    MoveTo(b, {60, 12});
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 2 + 6, 10 + 2 + 3), Client(2)) << "checked image";
    EXPECT_EQ(Px(img, 10 + 60, 10 + 12), Client(1)) << "active face while hot";
    EXPECT_EQ(b->GetHeight(), kFaceH);

    // A disabled box does not light up under the mouse.
    MoveTo(f, {250, 150});
    // Disabled while the mouse is elsewhere, so the move that follows is a fresh entry onto a
    // disabled box.
    b->SetEnabled(false);
    MoveTo(b, {60, 12});
    img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 60, 10 + 12), Client(0)) << "disabled: the normal face under the mouse";
    b->SetEnabled(true);

    // A flat box keeps any size across a skin change.
    b->SetFlat(true);
    b->SetBounds(10, 10, 120, 50);
    // Runs the skin change again with the box at a height the strip would not allow, to show that
    // the flat look does not bring the strip's height back.
    b->ChangeSkinData();
    EXPECT_EQ(b->GetHeight(), 50);
}

TEST_F(TbsSkinCheckRadioBoxTest, FlatLookShowsTheParentAndPlainMarks)
{
    TForm* f = NewForm();
    // A colour found in neither the box frame nor the mark, so a yellow pixel proves that the
    // parent shows through.
    f->SetColor(clYellow);
    TbsSkinCheckRadioBox* b = NewBox(f, 10, 10);
    f->Show();
    MoveTo(f, {250, 150});
    win::Image img = Shot(f);
    EXPECT_EQ(Px(img, 10 + 100, 10 + 12), 0xFFFF00u) << "the form through the flat box";
    EXPECT_EQ(Px(img, 10 + 3, 10 + 12), 0x808080u) << "the plain box frame";
    EXPECT_EQ(Px(img, 10 + 10, 10 + 12), 0xFFFF00u) << "unchecked: an empty box";
    b->SetChecked(true);
    img = Shot(f);
    // Counts black pixels in a 12 x 12 square inside the box instead of naming exact ones, so the
    // mark's shape may change a little without failing the test.
    int marked = 0;
    for (int y = 10 + 12 - 6; y < 10 + 12 + 6; ++y)
        for (int x = 10 + 4; x < 10 + 16; ++x) marked += Px(img, x, y) == 0;
    EXPECT_GT(marked, 4) << "a black check mark inside the box";
}

TEST_F(TbsSkinCheckRadioBoxTest, DefaultSkinBoxes)
{
    DefaultSkin def;
    TForm* f = NewForm(300, 100);
    TbsSkinCheckRadioBox* a = NewBox(f, 10, 10);
    TbsSkinCheckRadioBox* b = NewBox(f, 10, 40);
    a->SetCaption("Remember me");
    b->SetCaption("Framed");
    // The framed box b only appears in the saved picture; the pixel check below reads a.
    b->SetFlat(false);
    a->SetChecked(true);
    for (auto* x : {a, b}) x->SetSkinData(&def.data);
    f->Show();
    MoveTo(f, {290, 90});
    const win::Image img = Shot(f);
    const int idx = def.data.IndexOfControl("checkbox");
    // Stops here if the skin has no such element, before the index is used on ControlList.
    ASSERT_GE(idx, 0);
    const auto* d = dynamic_cast<const TbsDataSkinCheckRadioControl*>(def.data.ControlList[size_t(idx)].get());
    const TbsSkinPicture* pic = def.data.GetActivePicture(d->PictureIndex);
    ASSERT_NE(pic, nullptr);
    // The flat checked box: the checked image at x 3, centred vertically.
    const int cy = (24 - RectHeight(d->CheckImageRect)) / 2;
    const int mx = RectWidth(d->CheckImageRect) / 2, my = RectHeight(d->CheckImageRect) / 2;
    // Compares the image's middle pixel on screen with the same pixel in the skin picture. The
    // mask drops the top byte, so only the colour counts.
    EXPECT_EQ(Px(img, 10 + 3 + mx, 10 + cy + my),
              pic->ScanLine(d->CheckImageRect.top + my)[d->CheckImageRect.left + mx] & 0xFFFFFFu);
    win::headless::SaveWindowShot(f->Handle(), ::testing::TempDir() + "skin_boxes.png");
}


// Framed boxes of the shipped skin: in every state the state's picture sits
// whole in the check area, and the key colour of the picture never shows.
TEST_F(TbsSkinCheckRadioBoxTest, DefaultSkinFramedBoxesInEveryState)
{
    DefaultSkin def;
    TForm* f = NewForm(300, 200);
    const TbsSkinPicture* pic = def.data.GetActivePicture(0);
    ASSERT_NE(pic, nullptr);
    using S = TCheckBoxState;
    struct Case {
        S state;
        bool enabled;
        // Names the box's source rectangle for this state as a pointer to member, because the
        // value can only be read from a box once the skin is bound.
        win::RECT TbsSkinCheckRadioBox::*image;
    } cases[] = {
        {S::cbUnchecked, true, &TbsSkinCheckRadioBox::UnCheckImageRect},
        {S::cbChecked, true, &TbsSkinCheckRadioBox::CheckImageRect},
        {S::cbGrayed, true, &TbsSkinCheckRadioBox::GrayedCheckImageRect},
        {S::cbUnchecked, false, &TbsSkinCheckRadioBox::UnEnabledUnCheckImageRect},
        {S::cbChecked, false, &TbsSkinCheckRadioBox::UnEnabledCheckImageRect},
    };
    for (bool radio : {false, true}) {
        std::vector<TbsSkinCheckRadioBox*> boxes;
        for (size_t i = 0; i < std::size(cases); ++i) {
            if (radio && cases[i].state == S::cbGrayed) {
                // The null entry keeps positions in boxes equal to positions in cases, which the
                // checking loop relies on when it looks up cases[i].
                boxes.push_back(nullptr);
                continue;
            }
            // Two columns, 140 by 30 apart, leave gaps between boxes of 120 by 24. Case 3, for
            // example, lands at (150, 40).
            TbsSkinCheckRadioBox* b = NewBox(f, 10 + int(i % 2) * 140, 10 + int(i / 2) * 30, radio);
            b->SetCaption("Framed");
            b->SetSkinDataName(radio ? "radiobox" : "checkbox");
            b->GroupIndex = int(i) + 1; // each its own group: two radio boxes stay checked
            b->SetFlat(false);
            b->SetAllowGrayed(true);
            b->SetState(cases[i].state);
            b->SetEnabled(cases[i].enabled);
            b->SetSkinData(&def.data);
            boxes.push_back(b);
        }
        f->Show();
        MoveTo(f, {295, 195});
        const win::Image img = Shot(f);
        win::headless::SaveWindowShot(f->Handle(),
                                      ::testing::TempDir() + (radio ? "skin_radioboxes.png" : "skin_checkboxes.png"));
        for (size_t i = 0; i < boxes.size(); ++i) {
            TbsSkinCheckRadioBox* b = boxes[i];
            if (!b) continue;
            int magenta = 0;
            for (int y = 0; y < b->GetHeight(); ++y)
                for (int x = 0; x < b->GetWidth(); ++x)
                    magenta += Px(img, b->GetLeft() + x, b->GetTop() + y) == 0xFF00FFu;
            EXPECT_EQ(magenta, 0) << (radio ? "radio " : "check ") << i;
            // Every pixel of the state's picture but its key lands in the check area.
            const win::RECT r = b->*cases[i].image;
            ASSERT_FALSE(IsNullRect(r));
            // The picture's key is its bottom-left pixel; bottom is exclusive, hence the - 1.
            const uint32_t key = pic->ScanLine(r.bottom - 1)[r.left] & 0xFFFFFFu;
            int wrong = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    const uint32_t want = pic->ScanLine(y)[x] & 0xFFFFFFu;
                    if (want == key) continue;
                    // Shifts a picture point to the window: subtract the source corner, then add
                    // the box's place and the image's place in the box. A picture that is cut or
                    // moved by a pixel gives mismatches here.
                    wrong += Px(img, b->GetLeft() + b->NewCheckImageRect.left + x - r.left,
                                b->GetTop() + b->NewCheckImageRect.top + y - r.top) != want;
                }
            EXPECT_EQ(wrong, 0) << (radio ? "radio " : "check ") << i;
        }
        // The radio pass uses the same form and the same places, so the check boxes must go first.
        // Deleting the null entry does nothing.
        for (auto* b : boxes) delete b;
    }
}

} // namespace
