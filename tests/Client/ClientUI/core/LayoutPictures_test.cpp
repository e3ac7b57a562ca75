// The data module's drawn pictures: every list's pictures have the list's
// size, are keyed out around the drawing and solid inside it, differ from
// one another, and have smooth (blended) edges.

#include "Client/ClientUI/core/LayoutPictures.h"
#include "Client/ClientUI/core/ResModule.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

using layoutpic::kKey;

struct List {
    const char* name;
    win::Image (*draw)(int);
    int w, h, count;
};
const List kLists[] = {
    {"FaceList", layoutpic::Face, 40, 40, kLayoutFaceImages},
    {"imgLstNavigation", layoutpic::Navigation, 42, 41, kLayoutNavigationImages},
    {"imgLstUserLevel", layoutpic::UserLevel, 16, 16, kLayoutUserLevelImages},
    {"imgLstMicro", layoutpic::Micro, 16, 16, kLayoutMicroImages},
    {"imgShortCut", layoutpic::ShortCut, 20, 20, kLayoutShortCutImages},
    {"imgLstControl", layoutpic::Control, 16, 16, kLayoutControlImages},
};

int Opaque(const win::Image& img)
{
    int n = 0;
    for (uint32_t p : img.pixels) n += p != kKey;
    return n;
}

} // namespace

TEST(LayoutPictures, EachListsPicturesFitTheirCellsAndDifferFromOneAnother)
{
    for (const List& l : kLists) {
        std::set<std::vector<uint32_t>> seen;
        for (int i = 0; i < l.count; ++i) {
            const win::Image img = l.draw(i);
            ASSERT_EQ(img.width, l.w) << l.name << i;
            ASSERT_EQ(img.height, l.h) << l.name << i;
            ASSERT_EQ(img.pixels.size(), size_t(l.w) * size_t(l.h));
            // Something is drawn, and it does not fill the cell: the list
            // shows what lies under the corners.
            EXPECT_GT(Opaque(img), l.w * l.h / 5) << l.name << i;
            EXPECT_EQ(img.At(0, 0), kKey) << l.name << i;
            EXPECT_EQ(img.At(l.w - 1, 0), kKey) << l.name << i;
            for (uint32_t p : img.pixels) ASSERT_EQ(p >> 24, 0xFFu) << l.name << i << ": not opaque";
            EXPECT_TRUE(seen.insert(img.pixels).second) << l.name << i << " repeats an earlier picture";
        }
    }
}

TEST(LayoutPictures, AvatarsAreHeadAndShouldersWithBlendedEdges)
{
    for (int i = 0; i < kLayoutFaceImages; ++i) {
        const win::Image f = layoutpic::Face(i);
        // Shoulders reach the bottom edge, the head does not reach the sides.
        EXPECT_NE(f.At(20, 39), kKey) << i;
        EXPECT_NE(f.At(5, 39), kKey) << i;
        EXPECT_EQ(f.At(0, 20), kKey) << i;
        EXPECT_EQ(f.At(39, 20), kKey) << i;
        EXPECT_EQ(f.At(2, 30), kKey) << i;
        // The pixels along the figure's edge are blended toward the list's
        // background by how much of them the figure covers: a hard edge
        // would give them all the one outline colour.
        std::set<uint32_t> edge;
        for (int y = 1; y < 39; ++y)
            for (int x = 1; x < 39; ++x)
                if (f.At(x, y) != kKey &&
                    (f.At(x - 1, y) == kKey || f.At(x + 1, y) == kKey || f.At(x, y - 1) == kKey))
                    edge.insert(f.At(x, y));
        EXPECT_GT(edge.size(), 8u) << i << ": hard edges";
    }
}

TEST(LayoutPictures, AnyIndexGivesAPictureOfTheListsSize)
{
    for (int i : {-1, -1000, 39, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        EXPECT_EQ(layoutpic::Face(i).width, 40) << i;
        EXPECT_EQ(layoutpic::Navigation(i).height, 41) << i;
        EXPECT_EQ(layoutpic::UserLevel(i).width, 16) << i;
        EXPECT_EQ(layoutpic::Micro(i).width, 16) << i;
        EXPECT_EQ(layoutpic::ShortCut(i).width, 20) << i;
        EXPECT_EQ(layoutpic::Control(i).width, 16) << i;
    }
}

TEST(LayoutPictures, TheManagerBadgeCarriesItsOwnAlpha)
{
    const win::Image b = layoutpic::ManagerBadge();
    ASSERT_EQ(b.width, 16);
    ASSERT_EQ(b.height, 16);
    EXPECT_TRUE(b.hasAlpha);
    EXPECT_EQ(b.At(0, 15) >> 24, 0u);     // outside the shield
    EXPECT_EQ(b.At(8, 7) >> 24, 0xFFu);   // the star
    EXPECT_EQ(b.At(4, 4) >> 24, 0xFFu);   // the shield
    int partial = 0;
    for (uint32_t p : b.pixels) partial += (p >> 24) > 0 && (p >> 24) < 0xFF;
    EXPECT_GT(partial, 10) << "hard edges";
}
