#include "Client/ClientUI/core/LayoutPictures.h"

#include "Client/ClientUI/core/ResModule.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

// Shapes are signed distance functions in pixel units (negative inside).
// A pixel's coverage is its centre's distance to the edge, clamped to one
// pixel: that alone gives smooth edges without supersampling, and unions,
// cuts and outlines are plain min / max / offsets of the distances.

namespace layoutpic {
namespace {

using Sdf = std::function<double(double, double)>;
using Paint = std::function<uint32_t(double, double)>;

struct Pt {
    double x, y;
};

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// The face list's background (TColor 0x00E1FFFF) as 0xAARRGGBB: transparent
// cells are filled with it when a face is drawn.
constexpr uint32_t kFaceBack = 0xFFFFFFE1u;

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
        const double ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << s;
    }
    return out;
}

int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}

// Below 1 darker, above 1 lighter (toward white).
uint32_t Shade(uint32_t c, double f)
{
    return f <= 1 ? Mix(0xFF000000u, c, f) : Mix(c, kWhite, f - 1);
}

Paint Solid(uint32_t c)
{
    return [c](double, double) { return c; };
}

Paint VGrad(uint32_t top, uint32_t bottom, double y0, double y1)
{
    return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// Lengths here are of a few pixels: no need for hypot's care against
// overflow, which costs a good share of the start-up.
inline double Len(double x, double y) { return std::sqrt(x * x + y * y); }

Sdf Circle(double cx, double cy, double r)
{
    return [=](double x, double y) { return Len(x - cx, y - cy) - r; };
}

Sdf Ellipse(double cx, double cy, double rx, double ry, double angleDeg = 0)
{
    const double a = angleDeg * M_PI / 180, c = std::cos(a), s = std::sin(a);
    return [=](double x, double y) {
        const double u = (x - cx) * c + (y - cy) * s, v = -(x - cx) * s + (y - cy) * c;
        // First-order distance: the implicit value over its gradient.
        const double k0 = Len(u / rx, v / ry), k1 = Len(u / (rx * rx), v / (ry * ry));
        return k1 == 0 ? -std::min(rx, ry) : k0 * (k0 - 1) / k1;
    };
}

Sdf Box(double x0, double y0, double x1, double y1, double r = 0)
{
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    return [=](double x, double y) {
        const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        return Len(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
    };
}

// A stroke of width w between two points, round ends.
Sdf Segment(double ax, double ay, double bx, double by, double w)
{
    return [=](double x, double y) {
        const double px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
        const double h = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        return Len(px - ex * h, py - ey * h) - w / 2;
    };
}

// Any simple polygon: distance to the nearest edge, inside by crossings.
Sdf Polygon(std::vector<Pt> pts)
{
    return [pts = std::move(pts)](double x, double y) {
        double d2 = 1e18;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            const double ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
            const double h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            d2 = std::min(d2, (wx - ex * h) * (wx - ex * h) + (wy - ey * h) * (wy - ey * h));
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * ex / ey) inside = !inside;
        }
        return inside ? -std::sqrt(d2) : std::sqrt(d2);
    };
}

Sdf Star(double cx, double cy, double R, double r, int points)
{
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        const double a = -M_PI / 2 + i * M_PI / points, rr = i % 2 ? r : R;
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return Polygon(std::move(pts));
}

// The classic heart curve, scaled to about `size` across.
Sdf Heart(double cx, double cy, double size)
{
    std::vector<Pt> pts;
    const double k = size / 34;
    for (int i = 0; i < 72; ++i) {
        const double t = i * 2 * M_PI / 72, s = std::sin(t);
        pts.push_back({cx + k * 16 * s * s * s,
                       cy - k * (13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t))});
    }
    return Polygon(std::move(pts));
}

Sdf Union(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Union(std::initializer_list<Sdf> parts)
{
    std::vector<Sdf> v(parts);
    return [v](double x, double y) {
        double d = 1e18;
        for (const Sdf& s : v)
            if (s) d = std::min(d, s(x, y));
        return d;
    };
}
Sdf Inter(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::max(a(x, y), b(x, y)); };
}
Sdf Minus(Sdf a, Sdf b)
{
    return [=](double x, double y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Grow(Sdf a, double by)
{
    return [=](double x, double y) { return a(x, y) - by; };
}
// The band of width w along a shape's edge.
Sdf Ring(Sdf a, double w)
{
    return [=](double x, double y) { return std::abs(a(x, y)) - w / 2; };
}
// Everything below the line y = y0.
Sdf Below(double y0)
{
    return [=](double, double y) { return y0 - y; };
}

// A picture under construction: colours with straight alpha in floats, so
// layered edges blend once, when the picture is flattened.
class Layer {
public:
    Layer(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

    void Fill(const Sdf& shape, const Paint& paint, double opacity = 1)
    {
        // Shapes cover a small part of the picture: a block whose centre
        // lies well outside the shape is skipped whole. The distances are
        // about one per pixel, so a block's half diagonal plus a generous
        // margin keeps every touched pixel.
        constexpr int kBlock = 4;
        constexpr double kSkip = kBlock * 0.7072 + 2.5;
        for (int by = 0; by < h_; by += kBlock)
            for (int bx = 0; bx < w_; bx += kBlock) {
                const int ex = std::min(bx + kBlock, w_), ey = std::min(by + kBlock, h_);
                if (shape((bx + ex) / 2.0, (by + ey) / 2.0) > kSkip) continue;
                FillBlock(shape, paint, opacity, bx, by, ex, ey);
            }
    }
    void FillBlock(const Sdf& shape, const Paint& paint, double opacity, int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                const double a = std::clamp(0.5 - shape(cx, cy), 0.0, 1.0) * opacity;
                if (a <= 0) continue;
                const uint32_t c = paint(cx, cy);
                Px& d = px_[static_cast<size_t>(y) * w_ + x];
                const double out = a + d.a * (1 - a);
                for (int k = 0; k < 3; ++k) {
                    const double src = (c >> (16 - 8 * k)) & 0xFF;
                    d.c[k] = (src * a + d.c[k] * d.a * (1 - a)) / out;
                }
                d.a = out;
            }
    }
    void Fill(const Sdf& shape, uint32_t colour, double opacity = 1) { Fill(shape, Solid(colour), opacity); }
    // The shape over an edge of its own darker colour.
    void Outlined(const Sdf& shape, const Paint& paint, uint32_t edge, double width = 1)
    {
        Fill(Grow(shape, width), edge);
        Fill(shape, paint);
    }

    // Opaque over `back` where mostly covered, the key colour elsewhere.
    win::Image Flatten(uint32_t back) const
    {
        win::Image img(w_, h_, kKey);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Px& p = px_[static_cast<size_t>(y) * w_ + x];
                if (p.a < 0.3) continue;
                const uint32_t c = 0xFF000000u | (uint32_t(std::lround(p.c[0])) << 16) |
                                   (uint32_t(std::lround(p.c[1])) << 8) | uint32_t(std::lround(p.c[2]));
                uint32_t v = Mix(back, c, p.a);
                if (v == kKey) v ^= 1; // never read as transparent
                img.At(x, y) = v;
            }
        return img;
    }

    // The picture with its own straight alpha, for lists that blend.
    win::Image WithAlpha() const
    {
        win::Image img(w_, h_, 0);
        img.hasAlpha = true;
        for (size_t i = 0; i < px_.size(); ++i) {
            const Px& p = px_[i];
            if (p.a <= 0) continue;
            img.pixels[i] = (uint32_t(std::lround(p.a * 255)) << 24) | (uint32_t(std::lround(p.c[0])) << 16) |
                            (uint32_t(std::lround(p.c[1])) << 8) | uint32_t(std::lround(p.c[2]));
        }
        return img;
    }

private:
    struct Px {
        double c[3] = {0, 0, 0};
        double a = 0;
    };
    int w_, h_;
    std::vector<Px> px_;
};

unsigned Wrap(int i) { return static_cast<unsigned>(i < 0 ? -(i + 1) : i); }

// ---- Avatars --------------------------------------------------------------

const uint32_t kSkins[] = {0xFFFFDFC4u, 0xFFF0C8A0u, 0xFFE0AC69u, 0xFFC68642u, 0xFF8D5524u};
const uint32_t kHairs[] = {0xFF3B2314u, 0xFF6A4424u, 0xFFA0662Bu, 0xFFE2B659u,
                           0xFFB5472Au, 0xFF1E1E26u, 0xFF9A9AA4u};
const uint32_t kShirts[] = {0xFF3C78C8u, 0xFFE6503Cu, 0xFF4FA862u, 0xFFF0A830u, 0xFF8C5AC8u,
                            0xFF32A8B8u, 0xFFD05A96u, 0xFF4A5568u, 0xFFE8C83Au};

// The hair over the head (front) and behind it (back, may be empty).
struct Hair {
    Sdf front, back;
};

Hair HairStyle(unsigned style)
{
    // The face's hairline: everything above this ellipse on the head is hair.
    const Sdf face = Ellipse(20, 22, 10.5, 8.7);
    const Sdf cap = Minus(Ellipse(20, 15.5, 10.2, 10), face);
    switch (style % 8) {
    case 0: // short
        return {cap, nullptr};
    case 1: // side parting, swept to one side
        return {Union(Minus(Ellipse(20, 15.3, 10.4, 10.2), Ellipse(23.5, 22.5, 10.5, 9.2)),
                      Polygon({{11, 13}, {15, 7}, {26, 6.5}, {22, 9.5}})),
                nullptr};
    case 2: // long
        return {cap, Box(9.3, 9, 30.7, 35, 5)};
    case 3: // bun
        return {cap, Circle(20, 4.8, 4.2)};
    case 4: // spiky
        return {Union(cap, Minus(Polygon({{10.6, 14}, {9.8, 6.5}, {14, 8}, {15.5, 2.5}, {19, 6.2}, {22, 1.8},
                                          {24.6, 6.3}, {28.8, 3.6}, {28.4, 8.6}, {30.6, 13.5}}),
                                 face)),
                nullptr};
    case 5: // curls
        return {Minus(Union({Circle(12, 10.5, 4), Circle(16.5, 6.8, 4.2), Circle(22, 6, 4.2), Circle(27, 8.8, 4),
                             Circle(29.6, 13.8, 3.3), Circle(10.4, 14.8, 3.3), Circle(19, 10, 5)}),
                      Ellipse(20, 22.3, 10, 8.4)),
                nullptr};
    case 6: // pigtails
        return {cap, Union(Circle(8.4, 22, 3.7), Circle(31.6, 22, 3.7))};
    default: // bob with a straight fringe
        return {Minus(Ellipse(20, 15, 10.6, 10.4), Box(12, 12.8, 28, 45, 3)), Box(8.8, 8, 31.2, 28, 5.5)};
    }
}

} // namespace

win::Image Face(int AIndex)
{
    const unsigned n = Wrap(AIndex);
    // Skin (5) and hair style (8) alone make the first forty faces differ.
    const uint32_t skin = kSkins[n % 5], shirt = kShirts[(n * 2 + 1) % 9];
    uint32_t hairColour = kHairs[(n * 3 + 1) % 7];
    // Hair as light as the skin would read as a bald head: darken it.
    if (Distance(hairColour, skin) < 90) hairColour = Shade(hairColour, 0.55);
    const Hair hair = HairStyle(n);
    const Paint hairPaint = VGrad(Shade(hairColour, 1.25), Shade(hairColour, 0.85), 3, 30);

    const Sdf body = Ellipse(20, 45, 17, 14);
    const Sdf neck = Box(16.5, 23, 23.5, 33, 2);
    const Sdf head = Ellipse(20, 17.5, 9, 10.5);
    const Sdf ears = Union(Circle(11.3, 19, 2.1), Circle(28.7, 19, 2.1));
    const uint32_t neckColour = Shade(skin, 0.86);

    Layer L(40, 40);
    L.Fill(Grow(Union({body, neck, head, ears, hair.front, hair.back}), 1), 0xFF5B4A42u, 0.8);
    if (hair.back) L.Fill(hair.back, hairPaint);
    L.Fill(body, VGrad(Shade(shirt, 1.2), Shade(shirt, 0.82), 31, 40));
    L.Fill(neck, neckColour);
    switch ((n / 3) % 4) {
    case 0: // V-neck
        L.Fill(Polygon({{16.3, 30.5}, {23.7, 30.5}, {20, 35.8}}), neckColour);
        break;
    case 1: // round neck
        L.Fill(Ellipse(20, 31, 4.6, 2.6), neckColour);
        break;
    case 2: // collar and tie
        L.Fill(Ellipse(20, 31, 3.8, 2), neckColour);
        L.Fill(Polygon({{19, 33}, {21, 33}, {21.9, 41}, {18.1, 41}}), Shade(shirt, 0.55));
        L.Fill(Polygon({{15.3, 29.8}, {20, 33}, {17.3, 35.8}}), 0xFFF4F4F4u);
        L.Fill(Polygon({{24.7, 29.8}, {20, 33}, {22.7, 35.8}}), 0xFFF4F4F4u);
        break;
    default: // zipped top
        L.Fill(Ellipse(20, 31, 4.6, 2.6), neckColour);
        L.Fill(Segment(20, 34, 20, 41, 1.1), Shade(shirt, 0.65));
        break;
    }
    L.Fill(ears, Shade(skin, 0.94));
    L.Fill(head, skin);
    L.Fill(hair.front, hairPaint);

    const uint32_t eye = 0xFF2B2630u;
    L.Fill(Union(Ellipse(16.3, 19.4, 1.15, 1.45), Ellipse(23.7, 19.4, 1.15, 1.45)), eye);
    L.Fill(Ellipse(20, 21.6, 0.9, 0.6), Shade(skin, 0.8), 0.7);
    L.Fill(Union(Circle(14.4, 23, 1.7), Circle(25.6, 23, 1.7)), 0xFFF07878u, 0.35);
    switch (n % 3) {
    case 0: // smile
        L.Fill(Minus(Circle(20, 22.2, 3.6), Circle(20, 21.3, 3.9)), 0xFFA8433Fu);
        break;
    case 1: // open smile
        L.Fill(Inter(Circle(20, 22.8, 2.8), Below(22.8)), 0xFF9B3434u);
        break;
    default: // small smile
        L.Fill(Minus(Circle(20, 22.4, 2.6), Circle(20, 21.7, 2.8)), 0xFFA8433Fu);
        break;
    }
    if (n % 6 == 4) { // glasses
        const Sdf frames = Union({Ring(Circle(16.3, 19.4, 2.9), 0.9), Ring(Circle(23.7, 19.4, 2.9), 0.9),
                                  Segment(19.2, 19.2, 20.8, 19.2, 0.9)});
        L.Fill(frames, 0xFF303040u);
    }
    return L.Flatten(kFaceBack);
}

// ---- Category pictures ----------------------------------------------------

namespace {

// The skin's icon colours: a top-lit gradient and an edge for each.
struct Tone {
    uint32_t top, bottom, edge;
    Paint Grad(double y0, double y1) const { return VGrad(top, bottom, y0, y1); }
};
constexpr Tone kBlue{0xFF74A8EAu, 0xFF2F62B0u, 0xFF24477Fu};
constexpr Tone kGold{0xFFFFE27Cu, 0xFFE0A020u, 0xFFA86E10u};
constexpr Tone kRose{0xFFF6828Au, 0xFFCF3848u, 0xFF8E2430u};
constexpr Tone kSlate{0xFF97ABC6u, 0xFF4F6684u, 0xFF34465Eu};

void Shape(Layer& L, const Sdf& s, const Tone& t, double y0, double y1) { L.Outlined(s, t.Grad(y0, y1), t.edge); }

// A soft white gleam, for the glossy look of the hall's tool pictures.
void Gleam(Layer& L, double cx, double cy, double rx, double ry, double angle)
{
    L.Fill(Ellipse(cx, cy, rx, ry, angle), kWhite, 0.45);
}

} // namespace

win::Image Navigation(int AIndex)
{
    Layer L(42, 41);
    switch (Wrap(AIndex) % 6) {
    case 0: // chat bubbles
        Shape(L, Union(Box(15, 14, 38, 32, 7), Polygon({{30, 30}, {36, 37.5}, {24, 31}})), kGold, 14, 37);
        Shape(L, Union(Box(4, 5, 30, 26, 7), Polygon({{9, 24}, {6.5, 33}, {18, 25}})), kBlue, 5, 33);
        L.Fill(Union({Circle(10.5, 15.5, 1.9), Circle(17, 15.5, 1.9), Circle(23.5, 15.5, 1.9)}), kWhite);
        break;
    case 1: { // two beamed notes
        const Sdf notes = Union({Ellipse(12, 31, 5.2, 3.8, -20), Ellipse(29.5, 27, 5.2, 3.8, -20),
                                 Box(15.2, 9, 17.7, 31, 0.8), Box(32.7, 5, 35.2, 27, 0.8),
                                 Polygon({{15.2, 9}, {35.2, 4}, {35.2, 9.8}, {15.2, 14.8}})});
        Shape(L, notes, kBlue, 4, 35);
        Shape(L, Star(7, 10, 4.5, 1.5, 4), kGold, 5, 15);
        break;
    }
    case 2: // star
        Shape(L, Star(21, 22, 19, 8.2, 5), kGold, 3, 38);
        Gleam(L, 16.5, 17, 3.5, 1.8, -30);
        break;
    case 3: // heart
        Shape(L, Heart(21, 21, 36), kRose, 5, 37);
        Gleam(L, 12.5, 13.5, 4, 2.3, -40);
        break;
    case 4: { // game pad
        Shape(L, Union({Box(4, 11, 38, 28, 8), Circle(11, 27.5, 6.8), Circle(31, 27.5, 6.8)}), kSlate, 11, 34);
        L.Fill(Union(Box(8, 18, 17, 21.5, 0.8), Box(10.8, 15.2, 14.2, 24.3, 0.8)), kGold.bottom);
        L.Fill(Circle(29, 16.3, 2.1), kGold.top);
        L.Fill(Circle(33.4, 20, 2.1), kRose.bottom);
        L.Fill(Circle(24.6, 20, 2.1), kBlue.top);
        L.Fill(Circle(29, 23.7, 2.1), 0xFF7CCB6Cu);
        break;
    }
    default: { // microphone
        const Sdf holder = Union({Inter(Ring(Circle(21, 17, 11.5), 2.6), Below(17)), Box(19.7, 28, 22.3, 35),
                                  Box(12.5, 34, 29.5, 37.5, 1.5)});
        Shape(L, holder, kGold, 17, 38);
        Shape(L, Box(14, 2.5, 28, 25.5, 7), kSlate, 2.5, 25.5);
        for (double y : {8.0, 12.0, 16.0}) L.Fill(Segment(16.5, y, 25.5, y, 1), kSlate.edge, 0.6);
        Gleam(L, 17.5, 7.5, 1.4, 3, 0);
        break;
    }
    }
    return L.Flatten(kWhite);
}

// ---- Small glyphs ---------------------------------------------------------

win::Image UserLevel(int AIndex)
{
    // Tiers of five: stars, then suns, then diamonds, then crowns; within a
    // tier the badge warms from silver to gold and grows a rim.
    const unsigned n = Wrap(AIndex);
    const unsigned tier = (n / 5) % 10, step = n % 5;
    static const Tone tones[] = {kSlate, kBlue, kGold, kRose};
    const Tone& t = tones[tier % 4];
    Layer L(16, 16);
    const double grow = 0.2 * step;
    // The badge keeps clear of the bottom rows, where the steps go.
    switch (tier / 4 % 3) {
    case 0:
        Shape(L, Star(8, 7.4, 5.2 + grow, 2.3 + grow / 2, 5), t, 1, 13);
        break;
    case 1:
        Shape(L, Polygon({{8, 1}, {14.5 + grow, 6.8}, {8, 12.6}, {1.5 - grow, 6.8}}), t, 1, 13);
        L.Fill(Polygon({{8, 2.4}, {11.5, 6.4}, {4.5, 6.4}}), kWhite, 0.4);
        break;
    default:
        Shape(L, Polygon({{2, 12}, {1.5 - grow, 3}, {5, 6.5}, {8, 1.5}, {11, 6.5}, {14.5 + grow, 3}, {14, 12}}), t, 2,
              12);
        break;
    }
    // One pip per step inside the tier, centred under the badge.
    for (unsigned i = 0; i < step; ++i) L.Fill(Circle(8 - 1.6 * (step - 1) + 3.2 * i, 14.6, 1), t.edge);
    return L.Flatten(kWhite);
}

win::Image Micro(int AIndex)
{
    // Free, speaking, waiting, closed, forbidden.
    const unsigned n = Wrap(AIndex) % 5;
    static const Tone tones[] = {kSlate, Tone{0xFF8EE07Eu, 0xFF3C9A3Cu, 0xFF2A6A2Au}, kGold, kSlate, kRose};
    const Tone& t = tones[n];
    Layer L(16, 16);
    Shape(L, Union(Inter(Ring(Circle(8, 7, 5), 1.3), Below(7)), Box(7.3, 11.5, 8.7, 14.5)), t, 2, 15);
    Shape(L, Box(5.5, 1, 10.5, 10, 2.5), t, 1, 10);
    if (n >= 3) L.Fill(Segment(2.5, 14, 13.5, 2, 1.6), n == 3 ? 0xFF505A68u : kRose.edge);
    return L.Flatten(kWhite);
}

win::Image ShortCut(int AIndex)
{
    Layer L(20, 20);
    switch (Wrap(AIndex) % 9) {
    case 0: // home
        Shape(L, Union(Polygon({{10, 2}, {18.5, 10}, {1.5, 10}}), Box(4, 9, 16, 18)), kBlue, 2, 18);
        L.Fill(Box(8.3, 12, 11.7, 18), kWhite);
        break;
    case 1: // search
        Shape(L, Union(Ring(Circle(8, 8, 5), 2.4), Segment(11.5, 11.5, 17, 17, 3)), kBlue, 2, 18);
        break;
    case 2: // mail
        Shape(L, Box(2, 4.5, 18, 15.5, 1.5), kSlate, 4, 16);
        L.Fill(Union(Segment(3, 5.5, 10, 11, 1.2), Segment(17, 5.5, 10, 11, 1.2)), kWhite);
        break;
    case 3: // friends
        Shape(L, Union(Circle(13, 6, 3), Ellipse(13, 16, 5.5, 4.5)), kSlate, 3, 19);
        Shape(L, Union(Circle(7.5, 7, 3.2), Ellipse(7.5, 17, 6, 4.8)), kBlue, 3, 19);
        break;
    case 4: // settings
        Shape(L, Minus(Union(Star(10, 10, 8.6, 6.2, 8), Circle(10, 10, 6.6)), Circle(10, 10, 2.6)), kSlate, 2, 18);
        break;
    case 5: // gift
        Shape(L, Box(2.5, 7, 17.5, 18, 1), kRose, 7, 18);
        L.Fill(Union(Box(9, 7, 11, 18), Box(2.5, 10, 17.5, 11.5)), kGold.top);
        Shape(L, Union(Ellipse(7, 5, 3, 1.8, 20), Ellipse(13, 5, 3, 1.8, -20)), kGold, 3, 7);
        break;
    case 6: // music
        Shape(L, Union({Ellipse(6, 15, 3.2, 2.4, -20), Box(8, 3, 9.6, 15), Polygon({{8, 3}, {16, 1.5}, {16, 5}, {8, 6.5}}),
                        Ellipse(13.8, 13.5, 3.2, 2.4, -20), Box(15.4, 2, 17, 13.5)}),
              kBlue, 2, 18);
        break;
    case 7: // favourite
        Shape(L, Star(10, 10.5, 8.8, 3.9, 5), kGold, 1, 19);
        break;
    default: // help
        Shape(L, Circle(10, 10, 8.2), kBlue, 2, 18);
        // The hook: a ring without its lower left quarter, then the stem.
        L.Fill(Union({Minus(Ring(Circle(10, 7.6, 2.9), 1.8), Box(0, 7.6, 10, 20)), Segment(10, 10.5, 10, 12.2, 1.8),
                      Circle(10, 14.9, 1.1)}),
               kWhite);
        break;
    }
    return L.Flatten(kWhite);
}

win::Image Control(int AIndex)
{
    // The room's small buttons: play, pause, stop, sound, mute, camera,
    // close, minimise, up, down.
    const unsigned n = Wrap(AIndex) % 10;
    const Tone& t = kBlue;
    const Sdf speaker = Polygon({{2, 6}, {5, 6}, {9, 2.5}, {9, 13.5}, {5, 10}, {2, 10}});
    const struct {
        Sdf shape;
        const Tone& tone;
        double y0, y1;
    } glyphs[] = {
        {Polygon({{4, 2.5}, {13.5, 8}, {4, 13.5}}), t, 2, 14},
        {Union(Box(3.5, 2.5, 6.8, 13.5, 0.8), Box(9.2, 2.5, 12.5, 13.5, 0.8)), t, 2, 14},
        {Box(3, 3, 13, 13, 1.5), t, 3, 13},
        {speaker, kSlate, 2, 14},
        {speaker, kSlate, 2, 14},
        {Union(Box(1.5, 4, 11, 12.5, 1.5), Polygon({{10.5, 8.2}, {14.5, 5}, {14.5, 11.5}})), kSlate, 4, 13},
        {Union(Segment(4, 4, 12, 12, 2.2), Segment(12, 4, 4, 12, 2.2)), kRose, 3, 13},
        {Box(3, 10, 13, 12.5, 0.8), t, 10, 13},
        {Polygon({{8, 3.5}, {13.5, 11}, {2.5, 11}}), t, 3, 11},
        {Polygon({{2.5, 5}, {13.5, 5}, {8, 12.5}}), t, 5, 13},
    };
    Layer L(16, 16);
    Shape(L, glyphs[n].shape, glyphs[n].tone, glyphs[n].y0, glyphs[n].y1);
    if (n == 3) // sound: a wave
        L.Fill(Inter(Ring(Circle(9, 8, 4.5), 1.3), Box(10.5, 2, 16, 14)), t.bottom);
    else if (n == 4) // mute: a cross
        L.Fill(Union(Segment(10.5, 5.5, 14.5, 10.5, 1.4), Segment(14.5, 5.5, 10.5, 10.5, 1.4)), kRose.bottom);
    return L.Flatten(kWhite);
}

win::Image ManagerBadge()
{
    Layer L(16, 16);
    Shape(L, Polygon({{2, 2}, {14, 2}, {14, 8}, {8, 14.5}, {2, 8}}), kBlue, 2, 14);
    Shape(L, Star(8, 7.3, 4.2, 1.8, 5), kGold, 3, 11);
    return L.WithAlpha();
}

const std::vector<Strip>& Strips()
{
    static const std::vector<Strip> strips = {
        {"imgLstControl", 16, 16, kLayoutControlImages, Control},
        {"imgLstUserLevel", 16, 16, kLayoutUserLevelImages, UserLevel},
        {"FaceList", 40, 40, kLayoutFaceImages, Face},
        {"imgLstMicro", 16, 16, kLayoutMicroImages, Micro},
        {"imgShortCut", 20, 20, kLayoutShortCutImages, ShortCut},
        {"imgLstNavigation", 42, 41, kLayoutNavigationImages, Navigation},
    };
    return strips;
}

const Strip& StripOf(std::string_view AList)
{
    for (const Strip& s : Strips())
        if (AList == s.list) return s;
    throw std::invalid_argument("no drawn list " + std::string(AList));
}

std::string StripFileName(const Strip& AStrip) { return std::string(AStrip.list) + ".bmp"; }

win::Image DrawStrip(const Strip& AStrip)
{
    const int w = AStrip.width, h = AStrip.height;
    win::Image strip(w * std::max(AStrip.count, 0), h);
    for (int i = 0; i < AStrip.count; ++i) {
        const win::Image one = AStrip.picture(i);
        for (int y = 0; y < h; ++y)
            std::copy_n(&one.pixels[size_t(y) * size_t(w)], w,
                        &strip.pixels[size_t(y) * size_t(strip.width) + size_t(i) * size_t(w)]);
    }
    return strip;
}

} // namespace layoutpic
