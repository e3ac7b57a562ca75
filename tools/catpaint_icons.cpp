/*
 * Draws icons and faces as short lists of Canvas calls in the 0..100 unit square, so a picture
 * scales with the view the caller has set. Later shapes cover earlier ones, which makes the order
 * of calls part of a drawing. Icon looks a name up in a table built on first use and returns the
 * function to run. Face draws at once: animal kinds go to Animal, the others get a base disc,
 * features picked by name and a highlight. Frame 1 selects the second pose of a face; other
 * numbers give the first.
 */
#include "tools/catpaint_icons.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace paint {

namespace {

// Shared opaque colours; a drawing that needs one translucent wraps it in WithAlpha, which keeps
// red, green and blue.
const uint32_t kRed = Rgb(220, 30, 50), kDarkRed = Rgb(140, 10, 30), kPink = Rgb(255, 150, 180);
const uint32_t kGreen = Rgb(40, 150, 50), kDarkGreen = Rgb(20, 100, 30);
const uint32_t kGold = Rgb(255, 200, 40), kDarkGold = Rgb(190, 130, 10), kLightGold = Rgb(255, 240, 150);
const uint32_t kBlue = Rgb(40, 110, 220), kLightBlue = Rgb(170, 220, 255), kSky = Rgb(120, 190, 250);
const uint32_t kBrown = Rgb(120, 70, 30), kDarkBrown = Rgb(80, 40, 15);
const uint32_t kWhite = Rgb(255, 255, 255), kBlack = Rgb(25, 25, 25), kGrey = Rgb(150, 150, 155);
const uint32_t kOrange = Rgb(255, 140, 20), kYellow = Rgb(255, 230, 40), kPurple = Rgb(140, 60, 200);

void Rose(Canvas& c)
{
    c.Line(50, 55, 50, 96, 6, Solid(kGreen));
    c.Ellipse(38, 76, 12, 6, Solid(kGreen), -30);
    c.Ellipse(62, 70, 12, 6, Solid(kDarkGreen), 30);
    c.Ellipse(34, 38, 14, 20, Solid(kDarkRed), -20);
    c.Ellipse(66, 38, 14, 20, Solid(kDarkRed), 20);
    c.Circle(50, 34, 24, RGrad(Rgb(255, 70, 90), kRed, 44, 28, 26));
    // The sweep runs through 360 to 470 degrees, which leaves a gap between 110 and 160 and makes
    // the stroke read as a curled petal.
    c.Arc(50, 32, 14, 160, 470, 4, Solid(kDarkRed));
    c.Arc(50, 30, 6, 0, 300, 4, Solid(kDarkRed));
    // This outline crosses itself, so Polygon's even-odd rule leaves the middle open: from (50,
    // 50) two edges lie to the right, from (50, 58) just one. What gets filled is a thin sliver on
    // either side and the tip at the bottom.
    c.Polygon({{30, 45}, {50, 62}, {70, 45}, {60, 56}, {40, 56}}, Solid(kDarkRed));
}

void HeartIcon(Canvas& c)
{
    // The gradient starts up and left of the heart's centre, so that side looks lit.
    c.Heart(50, 52, 44, RGrad(Rgb(255, 110, 130), kRed, 38, 38, 45));
    c.Ellipse(34, 36, 8, 5, Solid(WithAlpha(kWhite, 180)), -40);
}

void Lollipop(Canvas& c)
{
    c.Line(50, 60, 50, 96, 6, Solid(Rgb(240, 230, 210)));
    c.Circle(50, 36, 30, Solid(Rgb(255, 90, 160)));
    // Radii 8, 16 and 24 with stroke 4 reach 26 at most, inside the disc of 30. Ending at 270
    // degrees leaves the upper right quarter open.
    for (int i = 0; i < 3; ++i) c.Arc(50, 36, 8 + i * 8, 0, 270, 4, Solid(kWhite));
}

void Beer(Canvas& c)
{
    // The handle goes first so that the mug, which ends at x = 72, covers its left side starting
    // at 57.5.
    c.Ring(74, 58, 13, 7, Solid(Rgb(230, 180, 60)));
    c.RoundRect(20, 30, 72, 94, 6, VGrad(Rgb(255, 200, 60), Rgb(220, 140, 20), 30, 94));
    for (double x : {32.0, 46.0, 60.0}) c.Line(x, 44, x, 86, 3, Solid(WithAlpha(kWhite, 120)));
    // The darker circles are 2 units larger than the white ones and are drawn before them. What
    // stays visible is an outline around the foam as a whole, not around its single bubbles.
    for (double x : {26.0, 40.0, 54.0, 66.0}) c.Circle(x, 28, 12.5, Solid(Rgb(200, 190, 170)));
    c.Circle(46, 20, 11.5, Solid(Rgb(200, 190, 170)));
    for (double x : {26.0, 40.0, 54.0, 66.0}) c.Circle(x, 28, 10.5, Solid(Rgb(255, 252, 235)));
    c.Circle(46, 20, 9.5, Solid(Rgb(255, 252, 235)));
}

void Coffee(Canvas& c)
{
    c.Ellipse(50, 88, 42, 9, Solid(Rgb(230, 230, 235)));
    c.Ring(78, 58, 11, 6, Solid(kWhite));
    c.Polygon({{18, 40}, {82, 40}, {72, 86}, {28, 86}}, Solid(kWhite));
    c.Ring(78, 58, 11, 2, Solid(kGrey));
    c.Ellipse(50, 41, 32, 7, Solid(kBrown));
    c.Line(18, 40, 28, 86, 2, Solid(kGrey));
    c.Line(82, 40, 72, 86, 2, Solid(kGrey));
    // Two half circles bending opposite ways meet at (42, 14), since 22 - 8 = 6 + 8, and form an
    // S.
    c.Arc(42, 22, 8, 90, 270, 3, Solid(kGrey));
    c.Arc(42, 6, 8, -90, 90, 3, Solid(kGrey));
    c.Arc(60, 24, 7, 90, 270, 3, Solid(kGrey));
}

void Chocolate(Canvas& c)
{
    c.RoundRect(16, 14, 84, 88, 5, Solid(Rgb(100, 55, 25)));
    // Lines fall at 16, 38.6, 61.2 and 83.8, which makes three columns. The rows work the same way
    // from 14 to 87.8.
    for (double x = 16; x <= 84; x += 22.6) c.Line(x, 14, x, 88, 3, Solid(Rgb(70, 35, 15)));
    for (double y = 14; y <= 88; y += 24.6) c.Line(16, y, 84, y, 3, Solid(Rgb(70, 35, 15)));
    c.Polygon({{52, 88}, {84, 56}, {84, 88}}, Solid(Rgb(200, 200, 210)));
    c.Polygon({{10, 70}, {40, 96}, {10, 96}}, Solid(kRed));
}

void Lips(Canvas& c)
{
    c.Ellipse(50, 58, 40, 20, Solid(kRed));
    c.Ellipse(36, 44, 18, 12, Solid(kRed), -15);
    c.Ellipse(64, 44, 18, 12, Solid(kRed), 15);
    c.Arc(50, 36, 30, 40, 140, 4, Solid(kDarkRed));
    c.Ellipse(44, 68, 10, 4, Solid(WithAlpha(kWhite, 150)));
}

void Balloon(Canvas& c)
{
    c.Arc(56, 84, 12, 150, 270, 2.5, Solid(kGrey));
    c.Arc(44, 96, 10, -70, 30, 2.5, Solid(kGrey));
    // The knot's tip at y = 66 disappears under the body, which reaches down to 38 + 34 = 72.
    c.Polygon({{46, 72}, {54, 72}, {50, 66}}, Solid(kDarkRed));
    c.Ellipse(50, 38, 28, 34, RGrad(Rgb(255, 110, 120), kRed, 40, 26, 36));
    c.Ellipse(40, 26, 5, 9, Solid(WithAlpha(kWhite, 190)), 30);
}

// Radius and stroke of the curl scale with r: a flower of 13 gets a curl of radius 7.15 and width
// 2.86.
void SmallRose(Canvas& c, double x, double y, double r)
{
    c.Circle(x, y, r, Solid(kRed));
    c.Arc(x, y, r * 0.55, 0, 300, r * 0.22, Solid(kDarkRed));
}

void Bouquet(Canvas& c)
{
    // Wrapping, leaves, flowers and bow go on in that order, so the flowers hide much of the
    // paper's upper edge and the bow lies on top.
    c.Polygon({{22, 40}, {78, 40}, {50, 96}}, VGrad(Rgb(255, 200, 220), Rgb(240, 140, 180), 40, 96));
    c.Ellipse(28, 36, 10, 5, Solid(kGreen), -40);
    c.Ellipse(72, 36, 10, 5, Solid(kGreen), 40);
    SmallRose(c, 36, 30, 13);
    SmallRose(c, 64, 30, 13);
    SmallRose(c, 50, 18, 13);
    SmallRose(c, 50, 40, 12);
    c.Ellipse(42, 70, 8, 5, Solid(kRed), 30);
    c.Ellipse(58, 70, 8, 5, Solid(kRed), -30);
    c.Circle(50, 70, 4, Solid(kDarkRed));
}

void Diamond(Canvas& c)
{
    const std::vector<Pt> gem = {{28, 22}, {72, 22}, {92, 42}, {50, 92}, {8, 42}};
    c.Polygon(gem, VGrad(Rgb(210, 245, 255), Rgb(90, 170, 240), 22, 92));
    c.Polygon({{28, 22}, {72, 22}, {62, 42}, {38, 42}}, Solid(Rgb(235, 252, 255)));
    // Facet edges as pairs of end points, drawn after both fills, which would otherwise cover
    // them.
    for (auto [a, b] : std::vector<std::pair<Pt, Pt>>{{{8, 42}, {92, 42}}, {{38, 42}, {50, 92}}, {{62, 42}, {50, 92}},
                                                      {{28, 22}, {38, 42}}, {{72, 22}, {62, 42}}})
        c.Line(a.x, a.y, b.x, b.y, 2.5, Solid(Rgb(60, 130, 210)));
}

void Ring(Canvas& c)
{
    c.Ring(50, 64, 26, 9, RGrad(kLightGold, kDarkGold, 40, 50, 40));
    c.Polygon({{38, 26}, {62, 26}, {70, 34}, {50, 50}, {30, 34}}, Solid(Rgb(170, 225, 255)));
    c.Line(30, 34, 70, 34, 2, Solid(kWhite));
    c.Star(74, 20, 8, 3, 4, Solid(kWhite), 0);
}

void Perfume(Canvas& c)
{
    c.RoundRect(20, 40, 80, 94, 12, VGrad(Rgb(230, 170, 240), Rgb(170, 80, 200), 40, 94));
    // The neck overlaps both the body and the cap by 2 units, so no gap shows between them.
    c.Rect(40, 26, 60, 42, Solid(Rgb(220, 190, 240)));
    c.RoundRect(36, 10, 64, 28, 5, Solid(kGold));
    c.Ellipse(36, 58, 6, 12, Solid(WithAlpha(kWhite, 150)));
    c.Heart(56, 70, 12, Solid(WithAlpha(kWhite, 200)));
}

void Cake(Canvas& c)
{
    c.Ellipse(50, 92, 44, 6, Solid(Rgb(220, 220, 230)));
    c.Rect(12, 60, 88, 90, Solid(Rgb(250, 150, 180)));
    c.Rect(24, 38, 76, 62, Solid(Rgb(255, 245, 235)));
    // Six dots from 16 to 76 sit on the seam between the tiers; the bound is exclusive, so x = 88
    // gets none.
    for (double x = 16; x < 88; x += 12) c.Circle(x, 61, 5, Solid(kWhite));
    for (double x = 28; x < 76; x += 10) c.Circle(x, 39, 4, Solid(Rgb(250, 150, 180)));
    c.Circle(50, 76, 6, Solid(kRed));
    for (double x : {36.0, 50.0, 64.0}) {
        c.Rect(x - 2.5, 18, x + 2.5, 38, Solid(Rgb(120, 180, 255)));
        c.Ellipse(x, 12, 4, 7, Solid(kOrange));
        c.Ellipse(x, 13, 2, 4, Solid(kYellow));
    }
}

void Moon(Canvas& c)
{
    // The circle cut away is centred at (66, 38), so the thick part lies at the lower left: 38 -
    // (32 - 21.6) = 27.6 units, where 21.6 is the distance between the centres.
    c.Crescent(48, 50, 38, 18, -12, 32, RGrad(Rgb(255, 245, 160), Rgb(250, 200, 40), 30, 50, 40));
    c.Star(80, 22, 9, 4, 5, Solid(kYellow));
    c.Star(86, 60, 6, 2.5, 5, Solid(kYellow));
}

void PigHead(Canvas& c)
{
    c.Polygon({{14, 30}, {26, 6}, {40, 24}}, Solid(Rgb(240, 130, 160)));
    c.Polygon({{86, 30}, {74, 6}, {60, 24}}, Solid(Rgb(240, 130, 160)));
    c.Circle(50, 54, 40, RGrad(Rgb(255, 200, 215), Rgb(250, 150, 180), 40, 44, 44));
    c.Ellipse(50, 66, 20, 14, Solid(Rgb(240, 120, 150)));
    c.Ellipse(43, 66, 4, 6, Solid(Rgb(150, 50, 80)));
    c.Ellipse(57, 66, 4, 6, Solid(Rgb(150, 50, 80)));
    c.Circle(34, 42, 5, Solid(kBlack));
    c.Circle(66, 42, 5, Solid(kBlack));
}

void Bomb(Canvas& c)
{
    c.Circle(44, 60, 34, RGrad(Rgb(110, 110, 120), kBlack, 32, 46, 36));
    c.Rect(54, 22, 70, 34, Solid(Rgb(80, 80, 90)));
    // The fuse starts at (64, 24) on the cap and ends near (82, 13.6), close to the spark's centre
    // at (84, 12). Moving one of these parts means moving the others.
    c.Arc(76, 24, 12, 180, 300, 4, Solid(kBrown));
    c.Star(84, 12, 12, 5, 8, Solid(kOrange));
    c.Star(84, 12, 6, 3, 8, Solid(kYellow));
    c.Ellipse(32, 46, 7, 4, Solid(WithAlpha(kWhite, 170)), -40);
}

void Egg(Canvas& c)
{
    c.Ellipse(50, 92, 30, 5, Solid(Rgb(220, 220, 225)));
    c.Fill(
        [](double x, double y) {
            // An ellipse whose half-width shrinks above the middle. At v = -0.5 the factor is
            // 0.875, so the egg reaches 24.5 * 0.87 = 21 units to either side, against 24 at v =
            // 0.5.
            const double v = (y - 56) / 36, u = (x - 50) / (28 * (v < 0 ? 1 + 0.25 * v : 1));
            return u * u + v * v <= 1;
        },
        RGrad(Rgb(255, 252, 240), Rgb(235, 215, 180), 42, 44, 40), 18, 18, 82, 92);
    c.Ellipse(40, 40, 5, 9, Solid(WithAlpha(kWhite, 220)), 20);
}

void Banana(Canvas& c)
{
    // What is left of a circle of radius 42 once a circle of 40, centred 6 to the right and 16
    // higher, is cut out. The gradient ends at 82, the fruit's lowest point.
    c.Crescent(50, 40, 42, 6, -16, 40, VGrad(kYellow, Rgb(240, 190, 20), 40, 82));
    c.Circle(11, 38, 4, Solid(kDarkBrown));
    c.Line(88, 32, 94, 24, 5, Solid(kDarkBrown));
}

void SportsCar(Canvas& c)
{
    c.Polygon({{6, 66}, {10, 52}, {30, 46}, {44, 32}, {70, 32}, {84, 46}, {96, 52}, {96, 70}, {6, 70}},
              VGrad(Rgb(255, 60, 60), Rgb(190, 10, 20), 32, 70));
    c.Polygon({{36, 46}, {46, 36}, {56, 36}, {56, 46}}, Solid(kLightBlue));
    c.Polygon({{60, 46}, {60, 36}, {68, 36}, {78, 46}}, Solid(kLightBlue));
    c.Rect(88, 54, 96, 60, Solid(kYellow));
    for (double x : {26.0, 76.0}) {
        c.Circle(x, 70, 12, Solid(kBlack));
        c.Circle(x, 70, 5, Solid(Rgb(200, 200, 210)));
    }
}

void Plane(Canvas& c)
{
    // Wings and tail go first; the fuselage then hides where the wings join at y = 50.
    c.Polygon({{40, 50}, {58, 50}, {40, 88}, {30, 88}}, Solid(Rgb(60, 120, 220)));
    c.Polygon({{40, 50}, {58, 50}, {44, 14}, {34, 14}}, Solid(Rgb(40, 90, 190)));
    c.Polygon({{6, 50}, {14, 50}, {4, 30}, {0, 30}}, Solid(Rgb(60, 120, 220)));
    c.Ellipse(48, 50, 46, 9, VGrad(kWhite, Rgb(200, 210, 225), 41, 59));
    for (double x = 22; x < 80; x += 9) c.Circle(x, 48, 2.5, Solid(kBlue));
    c.Ellipse(88, 48, 5, 3, Solid(kBlue));
}

void Yacht(Canvas& c)
{
    c.Polygon({{52, 8}, {52, 66}, {88, 66}}, Solid(kWhite));
    c.Polygon({{48, 16}, {48, 66}, {20, 66}}, Solid(Rgb(240, 240, 250)));
    c.Line(50, 6, 50, 70, 3, Solid(kBrown));
    // The same triangle again at alpha 40 tints the sail: about 16 percent of blue turns white
    // into roughly (221, 232, 250).
    c.Polygon({{52, 8}, {52, 66}, {88, 66}}, Solid(WithAlpha(kBlue, 40)));
    c.Polygon({{8, 68}, {92, 68}, {80, 84}, {20, 84}}, Solid(kBrown));
    c.Rect(0, 84, 100, 100, Solid(kSky));
    for (double x = 0; x < 100; x += 20) c.Arc(x + 10, 90, 8, 200, 340, 3, Solid(kBlue));
}

void Castle(Canvas& c)
{
    const uint32_t stone = Rgb(180, 180, 190), dark = Rgb(140, 140, 150);
    c.Rect(24, 46, 76, 94, Solid(stone));
    // Blocks 7 wide at 24, 37, 50 and 63 leave gaps of 6. They overlap the wall by one unit, from
    // 46 to 47.
    for (double x = 24; x < 76; x += 13) c.Rect(x, 40, x + 7, 47, Solid(stone));
    for (double x : {8.0, 76.0}) {
        c.Rect(x, 34, x + 16, 94, Solid(dark));
        c.Polygon({{x - 3, 36}, {x + 19, 36}, {x + 8, 12}}, Solid(kRed));
    }
    c.Polygon({{34, 46}, {66, 46}, {50, 20}}, Solid(kRed));
    c.Line(50, 20, 50, 6, 2, Solid(kBlack));
    c.Polygon({{50, 6}, {62, 10}, {50, 14}}, Solid(kBlue));
    // A rectangle from y = 80 down, and above it a half disc of radius 10 centred at (50, 80), as
    // wide as the opening.
    c.Fill([](double x, double y) { return x >= 40 && x <= 60 && y <= 94 && (y >= 80 || std::hypot(x - 50, y - 80) <= 10); },
           Solid(kDarkBrown), 40, 70, 60, 94);
    c.Rect(13, 52, 19, 62, Solid(kBlack));
    c.Rect(81, 52, 87, 62, Solid(kBlack));
}

// GoldCrown, RedCrown and PurpleCrown fix the colours, because the icon table needs functions that
// take a canvas alone.
void Crown(Canvas& c, uint32_t light, uint32_t dark, uint32_t gem)
{
    c.Polygon({{10, 80}, {6, 28}, {30, 52}, {50, 16}, {70, 52}, {94, 28}, {90, 80}}, VGrad(light, dark, 16, 80));
    c.Rect(10, 76, 90, 90, Solid(dark));
    // The balls sit on the spikes at (6, 28), (50, 16) and (94, 28). Comparing x exactly works
    // because it comes straight from the list.
    for (double x : {6.0, 50.0, 94.0}) c.Circle(x, x == 50 ? 16 : 28, 6, Solid(light));
    c.Circle(50, 60, 8, Solid(gem));
    c.Circle(28, 66, 5, Solid(kBlue));
    c.Circle(72, 66, 5, Solid(kBlue));
}

void GoldCrown(Canvas& c) { Crown(c, kLightGold, kDarkGold, kRed); }
void RedCrown(Canvas& c) { Crown(c, Rgb(255, 110, 110), Rgb(190, 20, 30), kGold); }
void PurpleCrown(Canvas& c) { Crown(c, Rgb(210, 150, 255), kPurple, kGold); }

void GoldCoin(Canvas& c)
{
    c.Circle(50, 50, 44, Solid(kDarkGold));
    c.Circle(50, 50, 38, RGrad(kLightGold, kGold, 38, 36, 44));
    c.Ring(50, 50, 30, 3, Solid(kDarkGold));
    c.Star(50, 50, 20, 8, 5, Solid(kDarkGold));
}

void Ingot(Canvas& c)
{
    c.Ellipse(50, 40, 22, 18, RGrad(kLightGold, kGold, 44, 32, 24));
    // The half ellipse starts at y = 46, over the lower part of the bulge, which reaches 58, so no
    // gap opens between them. The polygon then adds the rim with its raised ends.
    c.Fill([](double x, double y) { return y >= 46 && ((x - 50) * (x - 50)) / (40.0 * 40) + ((y - 46) * (y - 46)) / (36.0 * 36) <= 1; },
           VGrad(kGold, kDarkGold, 46, 82), 10, 46, 90, 82);
    c.Polygon({{4, 36}, {28, 50}, {72, 50}, {96, 36}, {86, 58}, {14, 58}}, VGrad(kLightGold, kGold, 36, 58));
}

void Cheque(Canvas& c)
{
    c.RoundRect(4, 22, 96, 80, 4, Solid(Rgb(215, 245, 215)));
    c.Rect(4, 22, 96, 32, Solid(Rgb(80, 170, 90)));
    for (double y : {44.0, 56.0}) c.Line(12, y, 70, y, 2.5, Solid(Rgb(90, 140, 100)));
    // Centres 16 apart, twice the radius, make the half circles meet at (38, 70). The first goes
    // over the line and the second under it, which gives one wave.
    c.Arc(30, 70, 8, 180, 360, 2.5, Solid(kBlue));
    c.Arc(46, 70, 8, 0, 180, 2.5, Solid(kBlue));
    c.Ring(82, 60, 10, 3, Solid(kRed));
    c.Star(82, 60, 6, 2.5, 5, Solid(kRed));
}

void ChristmasTree(Canvas& c)
{
    c.Rect(43, 80, 57, 96, Solid(kBrown));
    // Tiers go from the bottom up, so the next one covers the tip of the one below: the first tip
    // at y = 44 lies inside the second tier, which spans 26 to 64.
    c.Polygon({{14, 84}, {86, 84}, {50, 44}}, Solid(kDarkGreen));
    c.Polygon({{20, 64}, {80, 64}, {50, 26}}, Solid(kGreen));
    c.Polygon({{28, 44}, {72, 44}, {50, 12}}, Solid(Rgb(60, 170, 70)));
    c.Star(50, 12, 11, 5, 5, Solid(kYellow));
    c.Circle(36, 74, 4.5, Solid(kRed));
    c.Circle(62, 70, 4.5, Solid(kBlue));
    c.Circle(48, 54, 4.5, Solid(kGold));
    c.Circle(58, 38, 4, Solid(kRed));
}

void Fireworks(Canvas& c)
{
    c.RoundRect(0, 0, 100, 100, 12, Solid(Rgb(20, 30, 80)));
    struct Burst {
        double x, y, r;
        uint32_t col;
    } bursts[] = {{36, 40, 26, Rgb(255, 80, 80)}, {70, 62, 22, kYellow}, {72, 24, 14, Rgb(120, 255, 140)}};
    for (const Burst& b : bursts)
        for (int i = 0; i < 12; ++i) {
            // Twelve rays at steps of 30 degrees run from 0.3 r to r, with a spark at 1.15 r. For
            // r = 26 that is 7.8 to 26, and 29.9.
            const double a = i * 30 * 3.14159265 / 180;
            c.Line(b.x + std::cos(a) * b.r * 0.3, b.y + std::sin(a) * b.r * 0.3, b.x + std::cos(a) * b.r,
                   b.y + std::sin(a) * b.r, 3, Solid(b.col));
            c.Circle(b.x + std::cos(a) * b.r * 1.15, b.y + std::sin(a) * b.r * 1.15, 2, Solid(kWhite));
        }
}

void Lantern(Canvas& c)
{
    c.Line(50, 0, 50, 12, 3, Solid(kDarkGold));
    c.Rect(36, 12, 64, 22, Solid(kGold));
    c.Ellipse(50, 50, 38, 30, RGrad(Rgb(255, 90, 70), Rgb(200, 10, 20), 42, 42, 40));
    c.Line(50, 20, 50, 80, 2.5, Solid(kDarkRed));
    // Outline of an ellipse with radii 20 and 30: the scaled distance is 1 on the curve, and 0.06
    // either way is 1.2 units at the flanks and 1.8 at the top. The second test trims the flanks
    // at x = 30 and 70.
    c.Fill([](double x, double y) { return std::abs(std::hypot((x - 50) / 20, (y - 50) / 30) - 1) < 0.06 && std::abs(x - 50) < 20; },
           Solid(kDarkRed), 28, 18, 72, 82);
    c.Rect(36, 78, 64, 88, Solid(kGold));
    for (double x : {42.0, 50.0, 58.0}) c.Line(x, 88, x, 99, 2.5, Solid(kYellow));
}

void GiftBox(Canvas& c)
{
    c.Rect(14, 44, 86, 94, VGrad(Rgb(240, 60, 80), Rgb(190, 20, 40), 44, 94));
    c.Rect(8, 34, 92, 48, Solid(Rgb(250, 80, 100)));
    // The ribbon follows box and lid so that it runs across both; the knot comes last and hides
    // the inner ends of the loops.
    c.Rect(44, 34, 56, 94, Solid(kGold));
    c.Ellipse(36, 24, 15, 9, Solid(kGold), 25);
    c.Ellipse(64, 24, 15, 9, Solid(kGold), -25);
    c.Circle(50, 32, 6, Solid(kDarkGold));
}

void Trophy(Canvas& c)
{
    c.Ring(20, 36, 12, 6, Solid(kDarkGold));
    c.Ring(80, 36, 12, 6, Solid(kDarkGold));
    // The half-width narrows by 0.4 per unit of depth, from 30 at y = 14 to 30 - 46 * 0.4 = 11.6
    // at y = 60.
    c.Fill([](double x, double y) { return y >= 14 && y <= 60 && std::abs(x - 50) <= 30 - (y - 14) * 0.4; },
           VGrad(kLightGold, kGold, 14, 60), 20, 14, 80, 60);
    c.Rect(44, 58, 56, 76, Solid(kDarkGold));
    c.Rect(30, 76, 70, 90, Solid(kBrown));
    c.Star(50, 34, 10, 4, 5, Solid(kWhite));
}

void Medal(Canvas& c)
{
    // The ribbons cross, blue over red, and the disc drawn next covers their lower ends.
    c.Polygon({{30, 4}, {46, 4}, {56, 44}, {42, 48}}, Solid(kRed));
    c.Polygon({{70, 4}, {54, 4}, {44, 44}, {58, 48}}, Solid(kBlue));
    c.Circle(50, 64, 30, Solid(kDarkGold));
    c.Circle(50, 64, 24, RGrad(kLightGold, kGold, 42, 56, 28));
    c.Star(50, 64, 15, 6, 5, Solid(kDarkGold));
}

void FiveStars(Canvas& c)
{
    c.Star(50, 36, 26, 11, 5, Solid(kGold));
    for (int i = 0; i < 4; ++i) c.Star(14 + i * 24 + (i > 1 ? 0 : 0), 80, 11, 4.5, 5, Solid(kGold));
}

void Smile(Canvas& c)
{
    c.Circle(50, 50, 44, RGrad(Rgb(255, 240, 120), Rgb(250, 200, 30), 40, 38, 50));
    c.Ellipse(36, 40, 5, 8, Solid(kBlack));
    c.Ellipse(64, 40, 5, 8, Solid(kBlack));
    c.Arc(50, 50, 26, 25, 155, 6, Solid(kBlack));
}

void Person(Canvas& c)
{
    c.Circle(50, 30, 20, Solid(Rgb(90, 140, 210)));
    // The body runs to y = 90 + 34 = 124, past the unit square. Fill cuts at the picture's edge,
    // not at the view's, so the lower part shows wherever the picture goes on below the square.
    c.Ellipse(50, 90, 38, 34, Solid(Rgb(60, 110, 190)));
}

void Globe(Canvas& c)
{
    c.Circle(50, 50, 44, RGrad(Rgb(140, 200, 255), kBlue, 38, 38, 50));
    c.Ellipse(38, 40, 16, 12, Solid(kGreen), 20);
    c.Ellipse(66, 66, 14, 10, Solid(kGreen), -20);
    c.Ring(50, 50, 44, 4, Solid(Rgb(20, 70, 150)));
    c.Line(6, 50, 94, 50, 3, Solid(WithAlpha(kWhite, 160)));
    // A stretched ring: 0.1 of the radii 20 and 44 is 2 units at the flanks and 4.4 at top and
    // bottom, where the box trims it. Being translucent, it looks brighter where it crosses the
    // horizontal line.
    c.Fill([](double x, double y) { return std::abs(std::hypot((x - 50) / 20, (y - 50) / 44) - 1) < 0.1; },
           Solid(WithAlpha(kWhite, 160)), 26, 4, 74, 96);
}

void Coins(Canvas& c)
{
    // Stacked upwards, so a higher coin covers the one beneath. The dark ellipse 4 units lower
    // serves as the coin's edge. The top coin lies at 80 - 48 = 32, where the shine is placed.
    for (int i = 0; i < 4; ++i) {
        c.Ellipse(50, 84 - i * 16, 38, 12, Solid(kDarkGold));
        c.Ellipse(50, 80 - i * 16, 38, 12, Solid(kGold));
    }
    c.Ellipse(50, 32, 24, 7, Solid(kLightGold));
}

void MoneyBag(Canvas& c)
{
    c.Circle(50, 64, 34, RGrad(Rgb(220, 170, 100), Rgb(160, 100, 40), 40, 54, 40));
    c.Polygon({{36, 34}, {64, 34}, {74, 10}, {26, 10}}, Solid(Rgb(180, 120, 60)));
    c.Rect(34, 30, 66, 38, Solid(kRed));
    // Five strokes form a Y with two bars; the arms meet the stem at (50, 64).
    c.Line(40, 52, 50, 64, 5, Solid(kDarkGold));
    c.Line(60, 52, 50, 64, 5, Solid(kDarkGold));
    c.Line(50, 64, 50, 86, 5, Solid(kDarkGold));
    c.Line(38, 68, 62, 68, 4, Solid(kDarkGold));
    c.Line(38, 77, 62, 77, 4, Solid(kDarkGold));
}

void Shield(Canvas& c)
{
    c.Polygon({{14, 10}, {86, 10}, {86, 48}, {50, 96}, {14, 48}}, VGrad(Rgb(230, 60, 60), Rgb(150, 10, 20), 10, 96));
    c.Star(50, 44, 22, 9, 5, Solid(kGold));
}

void VipBadge(Canvas& c)
{
    c.Polygon({{50, 4}, {96, 50}, {50, 96}, {4, 50}}, VGrad(Rgb(110, 180, 255), Rgb(20, 80, 200), 4, 96));
    c.Polygon({{28, 28}, {42, 28}, {50, 56}, {58, 28}, {72, 28}, {56, 76}, {44, 76}}, Solid(kWhite));
}

void Stars(Canvas& c, int n)
{
    // Row n holds the centres for n stars, and row 0 is empty so that n can index directly. n must
    // be 0 to 5; the loop stops at n, so the zeroed rest of a row is not drawn.
    static const Pt at[6][5] = {{},
                                {{50, 50}},
                                {{28, 50}, {72, 50}},
                                {{50, 26}, {26, 70}, {74, 70}},
                                {{28, 28}, {72, 28}, {28, 72}, {72, 72}},
                                {{24, 24}, {76, 24}, {50, 50}, {24, 76}, {76, 76}}};
    const double R = n <= 2 ? 26 : n == 3 ? 24 : 22;
    for (int i = 0; i < n; ++i) c.Star(at[n][i].x, at[n][i].y, R, R * 0.42, 5, Solid(kGold));
}

void House(Canvas& c)
{
    c.Polygon({{6, 50}, {50, 8}, {94, 50}}, Solid(kRed));
    c.Rect(18, 48, 82, 94, Solid(Rgb(255, 220, 150)));
    c.Rect(42, 62, 58, 94, Solid(kBrown));
    c.Rect(24, 56, 36, 68, Solid(kLightBlue));
    c.Rect(64, 56, 76, 68, Solid(kLightBlue));
}

void Flag(Canvas& c)
{
    c.Line(18, 6, 18, 96, 7, Solid(kDarkBrown));
    c.Polygon({{20, 8}, {92, 24}, {20, 52}}, Solid(kRed));
    c.Star(38, 28, 9, 4, 5, Solid(kYellow));
}

void Headset(Canvas& c)
{
    c.Arc(50, 56, 36, 180, 360, 9, Solid(Rgb(70, 70, 80)));
    c.RoundRect(6, 50, 26, 84, 6, Solid(kBlue));
    c.RoundRect(74, 50, 94, 84, 6, Solid(kBlue));
    // The boom runs from 30 degrees, near (79, 85) below the right earpiece, to 110 degrees, near
    // (52.5, 94.7), where the dot at (50, 94) takes over.
    c.Arc(60, 74, 22, 30, 110, 4, Solid(Rgb(70, 70, 80)));
    c.Circle(50, 94, 6, Solid(Rgb(70, 70, 80)));
}

void Tiara(Canvas& c)
{
    // The circle is centred on the square's lower edge, so the band's middle line peaks at y = 50,
    // where the gradient starts as well.
    c.Arc(50, 100, 50, 200, 340, 10, VGrad(Rgb(255, 200, 230), Rgb(230, 110, 170), 50, 90));
    c.Polygon({{30, 60}, {50, 22}, {70, 60}}, Solid(Rgb(240, 130, 190)));
    c.Polygon({{12, 74}, {22, 44}, {34, 66}}, Solid(Rgb(240, 130, 190)));
    c.Polygon({{88, 74}, {78, 44}, {66, 66}}, Solid(Rgb(240, 130, 190)));
    c.Circle(50, 44, 7, Solid(kLightBlue));
}

void Dot(Canvas& c) { c.Circle(50, 50, 22, Solid(kGrey)); }

// The table is a local static, built on the first call and kept until the program ends, so
// iterators into it stay valid. The keys are what callers pass to Icon; after renaming one, a
// lookup by the old name throws. Small lambdas bind the star count for the entries that need it.
const std::map<std::string, IconFn>& Icons()
{
    static const std::map<std::string, IconFn> icons = {
        {"rose", Rose},         {"heart", HeartIcon},    {"lollipop", Lollipop},   {"beer", Beer},
        {"coffee", Coffee},     {"chocolate", Chocolate}, {"lips", Lips},          {"balloon", Balloon},
        {"bouquet", Bouquet},   {"ring", Ring},          {"diamond", Diamond},     {"perfume", Perfume},
        {"cake", Cake},         {"moon", Moon},          {"pig", PigHead},         {"bomb", Bomb},
        {"egg", Egg},           {"banana", Banana},      {"car", SportsCar},       {"plane", Plane},
        {"yacht", Yacht},       {"castle", Castle},      {"crown", GoldCrown},     {"redcrown", RedCrown},
        {"purplecrown", PurpleCrown}, {"coin", GoldCoin}, {"ingot", Ingot},        {"cheque", Cheque},
        {"tree", ChristmasTree}, {"fireworks", Fireworks}, {"lantern", Lantern},   {"giftbox", GiftBox},
        {"trophy", Trophy},     {"medal", Medal},        {"fivestars", FiveStars}, {"smile", Smile},
        {"person", Person},     {"globe", Globe},        {"coins", Coins},         {"moneybag", MoneyBag},
        {"shield", Shield},     {"vip", VipBadge},       {"stars2", [](Canvas& c) { Stars(c, 2); }},
        {"stars3", [](Canvas& c) { Stars(c, 3); }},      {"stars4", [](Canvas& c) { Stars(c, 4); }},
        {"stars5", [](Canvas& c) { Stars(c, 5); }},      {"star", [](Canvas& c) { Stars(c, 1); }},
        {"house", House},       {"flag", Flag},          {"headset", Headset},     {"tiara", Tiara},
        {"dot", Dot},
    };
    return icons;
}

// ---------------------------------------------------------------- faces

void Eyes(Canvas& c, bool closed, uint32_t col = kBlack)
{
    // The closed lid is the lower part of a circle and bottoms out at 36 + 8 = 44, within the 32
    // to 48 of the open eye, so a blink does not seem to move the eye.
    for (double x : {35.0, 65.0}) {
        if (closed) c.Arc(x, 36, 8, 20, 160, 4, Solid(col));
        else c.Ellipse(x, 40, 5, 8, Solid(col));
    }
}

// A disc of 46 under one of 43 leaves a brown rim of 3 units whatever colours are passed in.
// Features have to be drawn afterwards, or the discs would cover them.
void FaceBase(Canvas& c, uint32_t inner = Rgb(255, 240, 120), uint32_t outer = Rgb(250, 195, 30))
{
    c.Circle(50, 50, 46, Solid(Rgb(200, 140, 20)));
    c.Circle(50, 50, 43, RGrad(inner, outer, 40, 36, 54));
}

// Frame 1 is the blink. The last branch takes whatever is left, so an unknown kind would come out
// as a pig: Face has to let through just the names handled here, and a new animal needs an entry
// in both places.
void Animal(Canvas& c, const std::string& kind, int frame)
{
    const bool blink = frame == 1;
    if (kind == "cat") {
        // Ears first, so that the base disc hides their lower edges.
        c.Polygon({{10, 40}, {16, 4}, {42, 22}}, Solid(Rgb(230, 140, 50)));
        c.Polygon({{90, 40}, {84, 4}, {58, 22}}, Solid(Rgb(230, 140, 50)));
        FaceBase(c, Rgb(255, 200, 120), Rgb(235, 150, 60));
        Eyes(c, blink, Rgb(40, 120, 40));
        c.Polygon({{44, 56}, {56, 56}, {50, 63}}, Solid(kPink));
        c.Arc(43, 63, 7, 20, 160, 3, Solid(kBlack));
        c.Arc(57, 63, 7, 20, 160, 3, Solid(kBlack));
        // The whiskers fan out because the outer end moves twice as far as the inner: -4 gives a
        // line from y = 50 to 56, and 4 one from 66 to 64.
        for (double dy : {-4.0, 4.0}) {
            c.Line(6, 58 + dy * 2, 30, 60 + dy, 2, Solid(kBlack));
            c.Line(94, 58 + dy * 2, 70, 60 + dy, 2, Solid(kBlack));
        }
    } else if (kind == "dog") {
        FaceBase(c, Rgb(230, 190, 140), Rgb(190, 140, 90));
        // Unlike the cat's, these ears are drawn after the base and hang over its sides.
        c.Ellipse(12, 44, 12, 26, Solid(kBrown), 15);
        c.Ellipse(88, 44, 12, 26, Solid(kBrown), -15);
        Eyes(c, blink);
        c.Ellipse(50, 62, 18, 13, Solid(Rgb(250, 230, 200)));
        c.Ellipse(50, 56, 8, 6, Solid(kBlack));
        c.Ellipse(50, 76, 6, blink ? 9 : 5, Solid(kRed));
    } else if (kind == "panda") {
        c.Circle(18, 16, 14, Solid(kBlack));
        c.Circle(82, 16, 14, Solid(kBlack));
        FaceBase(c, kWhite, Rgb(225, 225, 230));
        c.Ellipse(33, 44, 12, 15, Solid(kBlack), 30);
        c.Ellipse(67, 44, 12, 15, Solid(kBlack), -30);
        // The eye patches are black, so the shared Eyes in its default colour would vanish on
        // them; white dots or bars are used instead.
        if (blink) {
            c.Line(28, 44, 38, 44, 3, Solid(kWhite));
            c.Line(62, 44, 72, 44, 3, Solid(kWhite));
        } else {
            c.Circle(35, 42, 4, Solid(kWhite));
            c.Circle(65, 42, 4, Solid(kWhite));
        }
        c.Ellipse(50, 62, 7, 5, Solid(kBlack));
        c.Arc(50, 64, 10, 30, 150, 3, Solid(kBlack));
    } else if (kind == "rabbit") {
        c.Ellipse(34, 20, 9, 22, Solid(kWhite), -10);
        c.Ellipse(66, 20, 9, 22, Solid(kWhite), 10);
        c.Ellipse(34, 20, 4, 15, Solid(kPink), -10);
        c.Ellipse(66, 20, 4, 15, Solid(kPink), 10);
        // This head is smaller and lower than the one FaceBase draws, which leaves room for the
        // ears, so it makes its own rim from discs of 38 and 36.
        c.Circle(50, 60, 38, Solid(Rgb(220, 220, 225)));
        c.Circle(50, 60, 36, RGrad(kWhite, Rgb(235, 235, 240), 44, 50, 40));
        for (double x : {36.0, 64.0}) {
            if (blink) c.Arc(x, 52, 6, 20, 160, 3, Solid(kBlack));
            else c.Circle(x, 54, 5, Solid(kRed));
        }
        c.Polygon({{45, 66}, {55, 66}, {50, 71}}, Solid(kPink));
        c.Rect(46, 74, 50, 80, Solid(kWhite));
        c.Rect(50.5, 74, 54.5, 80, Solid(kWhite));
        c.Arc(44, 72, 6, 20, 160, 2.5, Solid(kBlack));
        c.Arc(56, 72, 6, 20, 160, 2.5, Solid(kBlack));
        c.Circle(30, 68, 6, Solid(WithAlpha(kPink, 160)));
        c.Circle(70, 68, 6, Solid(WithAlpha(kPink, 160)));
    } else if (kind == "frog") {
        c.Circle(28, 22, 16, Solid(Rgb(90, 190, 70)));
        c.Circle(72, 22, 16, Solid(Rgb(90, 190, 70)));
        // The wide head covers the lower part of the two bumps; the eyes follow it so that they
        // stay whole.
        c.Ellipse(50, 60, 46, 36, RGrad(Rgb(150, 230, 110), Rgb(70, 170, 50), 44, 50, 50));
        for (double x : {28.0, 72.0}) {
            c.Circle(x, 22, 10, Solid(kWhite));
            if (blink) c.Line(x - 7, 22, x + 7, 22, 3, Solid(kBlack));
            else c.Circle(x, 23, 5, Solid(kBlack));
        }
        c.Arc(50, 52, 30, 30, 150, 4, Solid(Rgb(30, 90, 30)));
        c.Circle(28, 66, 6, Solid(WithAlpha(kPink, 160)));
        c.Circle(72, 66, 6, Solid(WithAlpha(kPink, 160)));
    } else { // pig
        // Reached for pigface, the one name Face lets through that has no test of its own above.
        c.Polygon({{10, 34}, {18, 6}, {40, 20}}, Solid(Rgb(240, 130, 160)));
        c.Polygon({{90, 34}, {82, 6}, {60, 20}}, Solid(Rgb(240, 130, 160)));
        FaceBase(c, Rgb(255, 205, 220), Rgb(245, 150, 180));
        Eyes(c, blink);
        c.Ellipse(50, 64, 18, 13, Solid(Rgb(240, 120, 150)));
        c.Ellipse(44, 64, 4, 6, Solid(Rgb(150, 50, 80)));
        c.Ellipse(56, 64, 4, 6, Solid(Rgb(150, 50, 80)));
    }
}

} // namespace

// The caller gets the drawing function, not a picture, so it can look a name up once and draw
// repeatedly. An unknown name throws.
IconFn Icon(const std::string& name)
{
    auto it = Icons().find(name);
    if (it == Icons().end()) throw std::invalid_argument("no icon " + name);
    return it->second;
}

void Face(Canvas& c, const std::string& kind, int frame)
{
    // Animals return before the base disc and the closing highlight. For other kinds an unknown
    // name throws at the end of the chain, when the base has already been painted into the
    // picture.
    if (kind == "cat" || kind == "dog" || kind == "panda" || kind == "rabbit" || kind == "frog" || kind == "pigface") {
        Animal(c, kind, frame);
        return;
    }
    const bool alt = frame == 1;
    if (kind == "angry") FaceBase(c, Rgb(255, 150, 110), Rgb(230, 60, 40));
    else if (kind == "shy") FaceBase(c, Rgb(255, 225, 150), Rgb(250, 180, 60));
    else FaceBase(c);
    const PaintFn black = Solid(kBlack);
    if (kind == "smile") {
        Eyes(c, alt);
        c.Arc(50, 50, 26, 25, 155, 6, black);
    } else if (kind == "laugh") {
        Eyes(c, true);
        // The mouth is a half disc below y = 56. The teeth use the same centre with radius 27, one
        // unit less, so a dark edge stays around them.
        c.Fill([](double x, double y) { return y >= 56 && std::hypot(x - 50, y - 56) <= 28; }, Solid(Rgb(160, 20, 30)), 22, 56, 78, 84);
        c.Fill([](double x, double y) { return y >= 56 && y <= 62 && std::hypot(x - 50, y - 56) <= 27; }, Solid(kWhite), 22, 56, 78, 62);
        c.Ellipse(50, 78 + (alt ? 1 : 0), 10, 4, Solid(Rgb(255, 110, 120)));
    } else if (kind == "wink") {
        c.Ellipse(35, 40, 5, 8, black);
        if (alt) c.Arc(65, 36, 8, 20, 160, 4, black);
        else c.Ellipse(65, 40, 5, 8, black);
        c.Arc(50, 50, 26, 25, 155, 6, black);
    } else if (kind == "sad") {
        Eyes(c, false);
        // The circle is centred below the mouth and 215 to 325 degrees is its top, so the corners
        // turn down.
        c.Arc(50, 86, 22, 215, 325, 6, black);
        if (alt) c.Ellipse(70, 54, 4, 6, Solid(kSky));
    } else if (kind == "cry") {
        Eyes(c, true);
        c.Arc(50, 88, 20, 215, 325, 6, black);
        // The tears sit 14 units lower in the second pose, which reads as falling.
        const double d = alt ? 14 : 0;
        c.Ellipse(32, 54 + d, 5, 9, Solid(kSky));
        c.Ellipse(68, 54 + d, 5, 9, Solid(kSky));
    } else if (kind == "angry") {
        c.Line(24, 28, 44, 36, 5, black);
        c.Line(76, 28, 56, 36, 5, black);
        Eyes(c, false);
        c.Arc(50, 84, 18, 220, 320, 6, black);
        if (alt) {
            c.Line(78, 8, 88, 18, 4, Solid(kRed));
            c.Line(88, 8, 78, 18, 4, Solid(kRed));
        }
    } else if (kind == "surprised") {
        for (double x : {35.0, 65.0}) {
            c.Circle(x, 38, 10, Solid(kWhite));
            c.Circle(x, 38, alt ? 3 : 5, black);
        }
        c.Ellipse(50, 70, alt ? 9 : 7, alt ? 12 : 9, Solid(Rgb(120, 20, 30)));
    } else if (kind == "shy") {
        Eyes(c, true);
        c.Ellipse(26, 58, 10, 6, Solid(WithAlpha(Rgb(255, 90, 110), alt ? 220 : 150)));
        c.Ellipse(74, 58, 10, 6, Solid(WithAlpha(Rgb(255, 90, 110), alt ? 220 : 150)));
        c.Arc(50, 58, 12, 30, 150, 4, black);
    } else if (kind == "cool") {
        c.RoundRect(18, 30, 46, 48, 6, black);
        c.RoundRect(54, 30, 82, 48, 6, black);
        c.Line(44, 34, 56, 34, 4, black);
        // With alpha 0 Fill leaves the pixels as they are, so the glint shows in the second pose
        // alone without a branch.
        c.Line(24, 34, 32, 34, 2.5, Solid(WithAlpha(kWhite, alt ? 230 : 0)));
        c.Arc(50, 54, 22, 30, 140, 5, black);
    } else if (kind == "kiss") {
        Eyes(c, true);
        c.Ellipse(50, 68, 6, 8, Solid(kRed));
        c.Heart(alt ? 80 : 74, alt ? 20 : 30, alt ? 14 : 10, Solid(kRed));
    } else if (kind == "sleep") {
        Eyes(c, true);
        c.Ellipse(50, 70, 8, 6, Solid(Rgb(120, 20, 30)));
        const double dy = alt ? -8 : 0;
        // The Z is one outline of ten points; dy moves it up by 8, which still leaves its top at y
        // = 2, inside the square.
        c.Polygon({{66, 10 + dy}, {84, 10 + dy}, {84, 14 + dy}, {72, 26 + dy}, {84, 26 + dy}, {84, 30 + dy},
                   {66, 30 + dy}, {66, 26 + dy}, {78, 14 + dy}, {66, 14 + dy}},
                  Solid(kBlue));
    } else if (kind == "tongue") {
        Eyes(c, alt);
        c.Arc(50, 50, 24, 25, 155, 5, black);
        // The tongue starts at y = 70, above the mouth line's lowest point of 50 + 24 = 74, so the
        // two overlap.
        c.Fill([](double x, double y) { return y >= 70 && std::hypot(x - 50, y - 70) <= 11; }, Solid(Rgb(240, 80, 100)), 38, 70, 62, 82);
        c.Line(50, 71, 50, 78, 2, Solid(Rgb(180, 40, 60)));
    } else if (kind == "love") {
        const double s = alt ? 13 : 11;
        c.Heart(35, 40, s, Solid(kRed));
        c.Heart(65, 40, s, Solid(kRed));
        c.Arc(50, 52, 24, 25, 155, 5, black);
    } else if (kind == "sweat") {
        c.Line(26, 38, 44, 38, 4, black);
        c.Line(56, 38, 74, 38, 4, black);
        c.Line(36, 70, 64, 70, 5, black);
        c.Ellipse(80, alt ? 34 : 26, 5, 9, Solid(kSky));
    } else if (kind == "question") {
        Eyes(c, alt);
        c.Line(38, 70, 62, 66, 5, black);
        // The hook sweeps 270 degrees from the left over the top to 450, which is straight down,
        // and ends at (82, 26), where the stem begins.
        c.Arc(82, 18, 8, 180, 450, 4, Solid(kBlue));
        c.Line(82, 26, 82, 32, 4, Solid(kBlue));
        c.Circle(82, 40, 2.5, Solid(kBlue));
    } else if (kind == "dizzy") {
        for (double x : {35.0, 65.0}) {
            // The outer and inner curl are open at different places and swap their ranges between
            // the poses, so the spirals seem to turn.
            c.Arc(x, 40, 8, alt ? 90 : 0, alt ? 400 : 310, 3, black);
            c.Arc(x, 40, 3.5, alt ? 0 : 90, alt ? 310 : 400, 3, black);
        }
        c.Ellipse(50, 70, 8, 6, Solid(Rgb(120, 20, 30)));
    } else if (kind == "grin") {
        Eyes(c, false);
        c.RoundRect(28, 58, 72, 76, 8, Solid(kWhite));
        c.Line(28, 67, 72, 67, 2, black);
        // With the line at y = 67 this splits the mouth into eight teeth, 11 units wide.
        for (double x : {39.0, 50.0, 61.0}) c.Line(x, 58, x, 76, 2, black);
        if (alt) c.Star(84, 18, 9, 3, 4, Solid(kWhite), 0);
    } else {
        throw std::invalid_argument("no face " + kind);
    }
    // A soft highlight so the faces look round.
    c.Ellipse(34, 20, 10, 5, Solid(WithAlpha(kWhite, 110)), -20);
}

} // namespace paint
