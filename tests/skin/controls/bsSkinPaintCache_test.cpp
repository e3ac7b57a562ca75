// The kept pictures of the skinned controls: a repaint that changes nothing
// copies them, and every change the user could see (state, size, skin, the
// skin's pictures, a transparent control's parent) shows at the next paint.

#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"
#include "skin/controls/bsSkinSpeedButton.h"
#include "skin/controls/bsSkinStdLabel.h"

#include "support/SkinControlKit.h"
#include "platform/components/Panel.h"

#include <functional>
#include <utility>
#include <vector>

using namespace skinctl;
using win::RECT;

namespace {

class PaintCacheTest : public SkinControlTest {
protected:
    template <class C>
    C* New(TWinControl* parent, RECT r)
    {
        auto* c = new C(parent);
        c->SetParent(parent);
        c->SetBoundsRect(r);
        return c;
    }
    // Everything painted again at once, as when the window is uncovered.
    win::Image FullRepaint(TForm* f)
    {
        win::RedrawWindow(f->Handle(), nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN | win::RDW_UPDATENOW);
        return win::headless::WindowImage(f->Handle());
    }
    // The coded skin's picture with every face's client part in rgb.
    static void RepaintClients(TbsSkinData& skin, uint32_t rgb) { skin.ActivePictures[0].Assign(CodedFaces(rgb)); }
    CodedSkin skin;
};

TEST_F(PaintCacheTest, ARepaintThatChangesNothingBuildsNothing)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    auto* b = New<TbsSkinButton>(f, {10, 10, 110, 40});
    auto* p = New<TbsSkinPanel>(f, {10, 60, 210, 160});
    auto* box = New<TbsSkinCheckRadioBox>(p, {10, 10, 130, 34});
    b->SetSkinData(&skin);
    f->Show();
    MoveTo(f, {290, 190});
    const win::Image before = Shot(f);
    const uint32_t builds[] = {b->PaintCacheBuilds(), p->PaintCacheBuilds(), box->PaintCacheBuilds()};
    const win::Image after = FullRepaint(f);
    EXPECT_EQ(b->PaintCacheBuilds(), builds[0]) << "the button's picture copied";
    EXPECT_EQ(p->PaintCacheBuilds(), builds[1]) << "the panel's picture copied";
    EXPECT_EQ(box->PaintCacheBuilds(), builds[2]) << "the transparent box's picture copied";
    EXPECT_TRUE(before.pixels == after.pixels) << "and the window looks the same";
}

TEST_F(PaintCacheTest, StateSizeAndSkinChangesShowAtTheNextPaint)
{
    skin.AddButton("button");
    TForm* f = NewForm();
    auto* b = New<TbsSkinButton>(f, {10, 10, 110, 40});
    auto* other = New<TbsSkinButton>(f, {10, 100, 110, 130});
    b->SetSkinData(&skin);
    f->Show();
    other->SetFocus();
    MoveTo(f, {290, 190});
    EXPECT_EQ(Px(Shot(f), 60, 25), Client(0));

    b->SetEnabled(false);
    EXPECT_EQ(Px(FullRepaint(f), 60, 25), Client(4)) << "disabled";
    b->SetEnabled(true);
    EXPECT_EQ(Px(FullRepaint(f), 60, 25), Client(0)) << "enabled again";
    b->SetFocus();
    EXPECT_EQ(Px(FullRepaint(f), 60, 25), Client(3)) << "focused";
    other->SetFocus();

    const win::Image plain = FullRepaint(f);
    b->SetCaption("Wide caption");
    const win::Image captioned = FullRepaint(f);
    bool changed = false;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 110; ++x) changed = changed || Px(plain, x, y) != Px(captioned, x, y);
    EXPECT_TRUE(changed) << "the caption shows";

    b->SetBounds(10, 10, 200, 60);
    win::Image img = FullRepaint(f);
    EXPECT_EQ(Px(img, 10 + 199, 35), Frame(0)) << "the right frame moved with the size";
    EXPECT_EQ(Px(img, 10 + 150, 35), Client(0));

    CodedSkin second;
    second.AddButton("button");
    RepaintClients(second, 0x0000AAu);
    b->SetSkinData(&second);
    EXPECT_EQ(Px(FullRepaint(f), 10 + 150, 35), 0x0000AAu) << "another skin";

    // The skin's picture edited in place: the model says so, nothing else does.
    RepaintClients(second, 0x00AA00u);
    second.Touch();
    EXPECT_EQ(Px(FullRepaint(f), 10 + 150, 35), 0x00AA00u) << "the skin's new picture";
}

// A transparent box in a group: the group's picture under it is kept, and a
// change of the group (its colour, its skin's picture) shows through the box.
TEST_F(PaintCacheTest, TransparentBoxShowsItsParentsCurrentPicture)
{
    skin.AddNinePart<TbsDataSkinPanelControl>("panel");

    TForm* f = NewForm();
    auto* plain = New<TPanel>(f, {10, 10, 140, 110});
    plain->SetColor(clYellow);
    auto* skinned = New<TbsSkinPanel>(f, {150, 10, 290, 110});
    skinned->SetSkinData(&skin);
    std::vector<TbsSkinCheckRadioBox*> boxes;
    for (TWinControl* parent : {static_cast<TWinControl*>(plain), static_cast<TWinControl*>(skinned)})
        for (int i = 0; i < 3; ++i) boxes.push_back(New<TbsSkinCheckRadioBox>(parent, {8, 10 + i * 26, 128, 34 + i * 26}));
    f->Show();
    MoveTo(f, {290, 190});
    // A point of each box right of its mark and caption: the parent shows.
    auto under = [&](const win::Image& img, int i) {
        TbsSkinCheckRadioBox* b = boxes[size_t(i)];
        const win::POINT p = b->Parent()->ClientToScreen(win::POINT{b->GetLeft() + 115, b->GetTop() + 12});
        const win::POINT o = f->ClientToScreen(win::POINT{0, 0});
        return Px(img, p.x - o.x, p.y - o.y);
    };
    win::Image img = Shot(f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(under(img, i), 0xFFFF00u) << i;
    for (int i = 3; i < 6; ++i) EXPECT_EQ(under(img, i), Client(0)) << i;

    plain->SetColor(clAqua);
    img = FullRepaint(f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(under(img, i), 0x00FFFFu) << "the plain panel's new colour " << i;

    RepaintClients(skin, 0x0000AAu);
    skin.Touch();
    img = FullRepaint(f);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(under(img, i), 0x0000AAu) << "the skinned panel's new picture " << i;

    // One box toggled: only it paints again, over the parent as it is.
    const uint32_t before = boxes[4]->PaintCacheBuilds();
    boxes[4]->SetChecked(true);
    img = Shot(f);
    EXPECT_EQ(boxes[4]->PaintCacheBuilds(), before + 1);
    EXPECT_EQ(under(img, 4), 0x0000AAu);
    EXPECT_EQ(boxes[5]->PaintCacheBuilds(), boxes[3]->PaintCacheBuilds()) << "its neighbours kept theirs";
}

// A skinned panel with windowless children (a speed button drawing skin
// pictures, a label) and transparent boxes over them: the boxes show those
// children's pixels where they lie under them, and the panel shows the rest,
// exactly as a panel painted straight onto the window with the boxes away;
// after full repaints, and after each child changed (no picture left stale).
TEST_F(PaintCacheTest, TransparentBoxesShowTheWindowlessChildrenUnderThem)
{
    DefaultSkin shipped;
    TForm* f = NewForm(420, 160);
    // The panel that keeps its picture, and beside it one that keeps none:
    // it paints itself and then its windowless children onto the window.
    auto* kept = New<TbsSkinPanel>(f, {0, 0, 200, 150});
    kept->DrawFrameInParts = false; // the other's look
    auto* direct = New<TbsSkinPaintPanel>(f, {210, 0, 410, 150});
    struct Children {
        TbsSkinSpeedButton* button;
        TbsSkinStdLabel* label;
    };
    std::vector<Children> kids;
    std::vector<TbsSkinCheckRadioBox*> boxes;
    for (TbsSkinPanel* p : {static_cast<TbsSkinPanel*>(kept), static_cast<TbsSkinPanel*>(direct)}) {
        p->SetSkinData(&shipped.data);
        auto* button = new TbsSkinSpeedButton(f);
        button->SetParent(p);
        button->SetBounds(90, 10, 60, 24);
        button->SetCaption("Go");
        button->SetSkinData(&shipped.data);
        auto* label = new TbsSkinStdLabel(f);
        label->SetParent(p);
        label->SetBounds(90, 60, 100, 16);
        label->SetCaption("Under a box");
        label->SetSkinData(&shipped.data);
        kids.push_back({button, label});
    }
    // Captionless, so past their marks the boxes are all background.
    for (const RECT r : {RECT{10, 8, 180, 36}, RECT{10, 56, 190, 80}}) {
        boxes.push_back(New<TbsSkinCheckRadioBox>(kept, r));
        boxes.back()->SetSkinData(&shipped.data);
    }
    f->Show();
    MoveTo(f, {290, 190});
    // Each pixel of the kept panel against the other's, but for the boxes' marks.
    auto differing = [&](const win::Image& img) {
        int n = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                bool mark = false;
                for (TbsSkinCheckRadioBox* b : boxes)
                    mark = mark || (x >= b->GetLeft() && x < b->GetLeft() + 28 && y >= b->GetTop() && y < b->GetTop() + b->GetHeight());
                n += !mark && Px(img, x, y) != Px(img, 210 + x, y);
            }
        return n;
    };
    win::Image img = Shot(f);
    ASSERT_EQ(Px(img, 120, 22), Px(img, 330, 22));
    EXPECT_EQ(differing(img), 0) << "first paint";
    EXPECT_EQ(differing(FullRepaint(f)), 0) << "full repaint";
    EXPECT_EQ(differing(FullRepaint(f)), 0) << "and again";

    for (Children& k : kids) k.label->SetCaption("Its text changed");
    EXPECT_EQ(differing(Shot(f)), 0) << "the label's new text";
    for (Children& k : kids) k.button->SetLeft(110);
    EXPECT_EQ(differing(Shot(f)), 0) << "the button moved";
    for (Children& k : kids) k.label->SetVisible(false);
    EXPECT_EQ(differing(Shot(f)), 0) << "the label hidden";
    for (Children& k : kids) k.button->SetEnabled(false);
    EXPECT_EQ(differing(FullRepaint(f)), 0) << "the button disabled, then a full repaint";

    // A full repaint keeps what the windowless children drew; a child that
    // changes while its panel is hidden shows the change when it is shown.
    for (Children& k : kids) k.label->SetVisible(true);
    const std::vector<std::pair<const char*, std::function<void(Children&)>>> changes = {
        {"text", [](Children& k) { k.label->SetCaption("Changed unseen"); }},
        {"width", [](Children& k) { k.label->SetWidth(60); }},
        {"enabled", [](Children& k) { k.label->SetEnabled(false); }},
        {"button text", [](Children& k) { k.button->SetCaption("Stop"); }},
        {"button enabled", [](Children& k) { k.button->SetEnabled(true); }},
    };
    for (const auto& [what, change] : changes) {
        EXPECT_EQ(differing(FullRepaint(f)), 0) << "before the change of " << what;
        kept->SetVisible(false);
        direct->SetVisible(false);
        Shot(f);
        for (Children& k : kids) change(k);
        kept->SetVisible(true);
        direct->SetVisible(true);
        EXPECT_EQ(differing(Shot(f)), 0) << what << " changed while hidden";
        EXPECT_EQ(differing(FullRepaint(f)), 0) << what << " changed while hidden, then a full repaint";
    }
}

} // namespace
