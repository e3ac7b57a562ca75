// The kept pictures of the skinned controls: a repaint that changes nothing
// copies them, and every change the user could see (state, size, skin, the
// skin's pictures, a transparent control's parent) shows at the next paint.

#include "skin/controls/bsSkinButton.h"
#include "skin/controls/bsSkinCheckRadioBox.h"
#include "skin/controls/bsSkinPanel.h"

#include "support/SkinControlKit.h"
#include "platform/components/Panel.h"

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

} // namespace
