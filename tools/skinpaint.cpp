// skinpaint <folder>: draws the pictures of the program's own skins (a calm
// blue and grey theme) as BMP files into the folder. The skin inis in
// data/skins/Default/ cut their elements out of these pictures, so every
// rectangle drawn here has its twin there: the layout constants below are
// the ones the inis use.

#include "tools/catpaint_draw.h"
#include "tools/catpaint_icons.h"

#include "platform/win/Bmp.h"
#include "platform/win/Encoding.h"
#include "platform/win/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

using win::Image;

// ---------------------------------------------------------------- colours

struct Rgb {
    int r, g, b;
};

uint32_t Argb(Rgb c, int a = 255)
{
    return (uint32_t(std::clamp(a, 0, 255)) << 24) | (uint32_t(std::clamp(c.r, 0, 255)) << 16) |
           (uint32_t(std::clamp(c.g, 0, 255)) << 8) | uint32_t(std::clamp(c.b, 0, 255));
}

Rgb Mix(Rgb a, Rgb b, double t)
{
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}

Rgb Of(uint32_t argb) { return {int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)}; }

// The theme of skin 1.
const Rgb kWindow{233, 238, 243};    // panels and client areas
const Rgb kFaceTop{250, 252, 254};
const Rgb kFaceBottom{220, 227, 235};
const Rgb kBorder{138, 155, 176};
const Rgb kHotTop{255, 255, 255};
const Rgb kHotBottom{208, 226, 246};
const Rgb kHotBorder{91, 140, 196};
const Rgb kDownTop{196, 214, 236};
const Rgb kDownBottom{226, 236, 247};
const Rgb kDownBorder{63, 111, 166};
const Rgb kDisabledFill{240, 241, 243};
const Rgb kDisabledBorder{190, 196, 204};
const Rgb kAccent{64, 120, 190};
const Rgb kAccentDark{40, 86, 146};
const Rgb kText{44, 56, 72};
const Rgb kWhite{255, 255, 255};
const Rgb kCaptionTop{78, 104, 136};
const Rgb kCaptionBottom{50, 70, 96};
const Rgb kFrame{44, 62, 85};
const Rgb kDisabledText{150, 159, 168};
const Rgb kGold{236, 176, 40};
const Rgb kGoldDark{170, 112, 16};
// The top of a panel's face; the hall's top strip stretches this face.
const Rgb kPanelTop = Mix(kFaceTop, kWindow, 0.3);

// ---------------------------------------------------------------- drawing

struct Box {
    int x0, y0, x1, y1; // right and bottom outside
    int W() const { return x1 - x0; }
    int H() const { return y1 - y0; }
};

void Blend(Image& img, int x, int y, Rgb c, double alpha)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height || alpha <= 0)
        return;
    uint32_t& p = img.At(x, y);
    const Rgb old = Of(p);
    const int a = int((p >> 24) & 0xFF);
    p = Argb(Mix(old, c, std::min(alpha, 1.0)), std::max(a, int(std::lround(255 * std::min(alpha, 1.0)))));
}

void Fill(Image& img, Box b, Rgb c, int a = 255)
{
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x)
            img.At(x, y) = Argb(c, a);
}

void VGradient(Image& img, Box b, Rgb top, Rgb bottom)
{
    for (int y = b.y0; y < b.y1; ++y) {
        const Rgb c = Mix(top, bottom, b.H() > 1 ? double(y - b.y0) / (b.H() - 1) : 0);
        Fill(img, {b.x0, y, b.x1, y + 1}, c);
    }
}

void HGradient(Image& img, Box b, Rgb left, Rgb right)
{
    for (int x = b.x0; x < b.x1; ++x) {
        const Rgb c = Mix(left, right, b.W() > 1 ? double(x - b.x0) / (b.W() - 1) : 0);
        Fill(img, {x, b.y0, x + 1, b.y1}, c);
    }
}

// Signed distance of a pixel centre to the outline of a rounded box
// (negative inside).
double RoundDistance(Box b, double r, double px, double py)
{
    const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
    const double hx = b.W() / 2.0 - r, hy = b.H() / 2.0 - r;
    const double qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

// A rounded box with a one-pixel border and a vertical gradient inside,
// drawn over what is there (the corners blend with the background).
void RoundFace(Image& img, Box b, int radius, Rgb border, Rgb top, Rgb bottom)
{
    for (int y = b.y0; y < b.y1; ++y) {
        const Rgb fill = Mix(top, bottom, b.H() > 1 ? double(y - b.y0) / (b.H() - 1) : 0);
        for (int x = b.x0; x < b.x1; ++x) {
            const double d = RoundDistance(b, radius, x + 0.5, y + 0.5);
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover <= 0)
                continue;
            const double inner = std::clamp(-0.5 - d, 0.0, 1.0); // inside the border
            Blend(img, x, y, Mix(border, fill, inner), cover);
        }
    }
}

// The region mask of the same shape: black inside, white outside.
void RoundMask(Image& img, Box b, int radius)
{
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x)
            img.At(x, y) = RoundDistance(b, radius, x + 0.5, y + 0.5) < 0 ? 0xFF000000u : 0xFFFFFFFFu;
}

void FrameBox(Image& img, Box b, Rgb c)
{
    Fill(img, {b.x0, b.y0, b.x1, b.y0 + 1}, c);
    Fill(img, {b.x0, b.y1 - 1, b.x1, b.y1}, c);
    Fill(img, {b.x0, b.y0, b.x0 + 1, b.y1}, c);
    Fill(img, {b.x1 - 1, b.y0, b.x1, b.y1}, c);
}

// An anti-aliased thick line.
void Line(Image& img, double x0, double y0, double x1, double y1, double width, Rgb c)
{
    const int minX = int(std::floor(std::min(x0, x1) - width)), maxX = int(std::ceil(std::max(x0, x1) + width));
    const int minY = int(std::floor(std::min(y0, y1) - width)), maxY = int(std::ceil(std::max(y0, y1) + width));
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            const double d = std::sqrt(ex * ex + ey * ey) - width / 2;
            Blend(img, x, y, c, std::clamp(0.5 - d, 0.0, 1.0));
        }
}

void Disc(Image& img, double cx, double cy, double r, Rgb c)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - r;
            Blend(img, x, y, c, std::clamp(0.5 - d, 0.0, 1.0));
        }
}

enum class Arrow { Up, Down, Left, Right };

// A small filled triangle centred in the box.
void ArrowGlyph(Image& img, Box b, Arrow dir, Rgb c)
{
    const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
    for (int i = 0; i < 4; ++i) {
        const double half = 3.5 - i;
        switch (dir) {
        case Arrow::Down: Line(img, cx - half, cy - 1.5 + i, cx + half, cy - 1.5 + i, 1, c); break;
        case Arrow::Up: Line(img, cx - half, cy + 1.5 - i, cx + half, cy + 1.5 - i, 1, c); break;
        case Arrow::Right: Line(img, cx - 1.5 + i, cy - half, cx - 1.5 + i, cy + half, 1, c); break;
        case Arrow::Left: Line(img, cx + 1.5 - i, cy - half, cx + 1.5 - i, cy + half, 1, c); break;
        }
    }
}

enum class Face { Normal, Hot, Down, Focused, Disabled };

void ButtonFace(Image& img, Box b, Face f, int radius = 3)
{
    switch (f) {
    case Face::Normal: RoundFace(img, b, radius, kBorder, kFaceTop, kFaceBottom); break;
    case Face::Hot: RoundFace(img, b, radius, kHotBorder, kHotTop, kHotBottom); break;
    case Face::Down: RoundFace(img, b, radius, kDownBorder, kDownTop, kDownBottom); break;
    case Face::Focused:
        RoundFace(img, b, radius, kHotBorder, kFaceTop, kFaceBottom);
        RoundFace(img, {b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2}, std::max(radius - 1, 1), Mix(kHotBorder, kWhite, 0.3),
                  kFaceTop, kFaceBottom);
        break;
    case Face::Disabled: RoundFace(img, b, radius, kDisabledBorder, kDisabledFill, kDisabledFill); break;
    }
}

void Save(const std::string& folder, const std::string& name, const Image& img)
{
    const std::string bytes = win::EncodeBmp(img);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "skinpaint: cannot write %s/%s\n", folder.c_str(), name.c_str());
        std::exit(1);
    }
}

const Face kStates[] = {Face::Normal, Face::Hot, Face::Down, Face::Focused, Face::Disabled};

// ---------------------------------------------------------------- the controls sheet

// controls.bmp, 400 x 374; the skin ini uses these rows.
Image ControlsSheet()
{
    Image img(400, 374, Argb(kWindow));
    // y 0: push button faces, 80 x 24: normal, hot, down, focused, disabled.
    for (int i = 0; i < 5; ++i)
        ButtonFace(img, {i * 80, 0, i * 80 + 80, 24}, kStates[i]);
    // y 24: tool button faces: flat when idle.
    for (int i = 0; i < 5; ++i) {
        const Box b{i * 80, 24, i * 80 + 80, 48};
        if (kStates[i] == Face::Normal || kStates[i] == Face::Disabled)
            Fill(img, b, kWindow);
        else
            ButtonFace(img, b, kStates[i], 2);
    }
    // y 48: edit frames 100 x 22 (normal, focused, disabled) and edit buttons 20 x 22.
    const Rgb editBorder[] = {Mix(kBorder, kWhite, 0.15), kHotBorder, kDisabledBorder};
    const Rgb editFill[] = {kWhite, kWhite, kDisabledFill};
    for (int i = 0; i < 3; ++i)
        RoundFace(img, {i * 100, 48, i * 100 + 100, 70}, 2, editBorder[i], editFill[i], editFill[i]);
    for (int i = 0; i < 4; ++i) {
        const Box b{300 + i * 20, 48, 320 + i * 20, 70};
        const Face f = i == 0 ? Face::Normal : i == 1 ? Face::Hot : i == 2 ? Face::Down : Face::Disabled;
        ButtonFace(img, b, f, 2);
        ArrowGlyph(img, b, Arrow::Down, f == Face::Disabled ? kDisabledBorder : kText);
    }
    // y 70: panel, group box, status bar, expandable panel, each 100 wide.
    Fill(img, {0, 70, 100, 134}, kWindow);
    FrameBox(img, {0, 70, 100, 134}, Mix(kBorder, kWhite, 0.35));
    Fill(img, {100, 70, 200, 134}, kWindow);
    RoundFace(img, {100, 78, 200, 134}, 3, Mix(kBorder, kWhite, 0.2), kWindow, kWindow);
    VGradient(img, {200, 70, 300, 94}, kPanelTop, kFaceBottom);
    Fill(img, {200, 70, 300, 71}, Mix(kBorder, kWhite, 0.3));
    Fill(img, {300, 70, 400, 134}, kWindow);
    VGradient(img, {300, 70, 400, 92}, kCaptionTop, kCaptionBottom);
    FrameBox(img, {300, 70, 400, 134}, kCaptionBottom);
    // y 134: check boxes (8 cells) and radio boxes (8 cells), 16 x 16; then the background.
    for (int kind = 0; kind < 2; ++kind)
        for (int i = 0; i < 8; ++i) {
            const Box b{(kind * 8 + i) * 16, 134, (kind * 8 + i) * 16 + 16, 150};
            const bool hot = i == 2 || i == 3 || i == 7;
            const bool disabled = i == 4 || i == 5;
            const bool checked = i == 1 || i == 3 || i == 5;
            const bool grayed = i == 6 || i == 7;
            const Rgb border = disabled ? kDisabledBorder : hot ? kHotBorder : kBorder;
            const Rgb mark = disabled ? kDisabledBorder : grayed ? Mix(kAccent, kWhite, 0.5) : kAccentDark;
            if (kind == 0) {
                RoundFace(img, {b.x0 + 1, b.y0 + 1, b.x1 - 2, b.y1 - 2}, 2, border, disabled ? kDisabledFill : kWhite,
                          disabled ? kDisabledFill : hot ? kHotBottom : kFaceBottom);
                if (checked || grayed) {
                    Line(img, b.x0 + 4, b.y0 + 7.5, b.x0 + 6.5, b.y0 + 10, 1.6, mark);
                    Line(img, b.x0 + 6.5, b.y0 + 10, b.x0 + 11, b.y0 + 4.5, 1.6, mark);
                }
            } else {
                Disc(img, b.x0 + 7.5, b.y0 + 7.5, 6.5, border);
                Disc(img, b.x0 + 7.5, b.y0 + 7.5, 5.5, disabled ? kDisabledFill : hot ? kHotBottom : kWhite);
                if (checked || grayed)
                    Disc(img, b.x0 + 7.5, b.y0 + 7.5, 2.8, mark);
            }
        }
    // The framed boxes' face: plain background from x 268, right of the grip,
    // since their check pictures let the face through where they are keyed.
    Fill(img, {256, 134, 400, 150}, kWindow);
    // The status bar's size grip, 12 x 12 on the magenta key, drawn over the
    // bar's bottom-right corner whatever the bar's size.
    Fill(img, {256, 134, 268, 146}, Rgb{255, 0, 255});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j)
        {
            // Hard-edged dots with a light shadow: soft edges would blend into the key.
            const int x = 266 - 4 * j, y = 144 - 4 * (2 - i);
            Fill(img, {x - 1, y - 1, x + 1, y + 1}, kWhite);
            Fill(img, {x - 2, y - 2, x, y}, kBorder);
        }
    // y 150: scroll bar parts, 16 x 16: up, down, thumb (n/h/d), track; left, right, hthumb, htrack; corner.
    const Face three[] = {Face::Normal, Face::Hot, Face::Down};
    for (int i = 0; i < 3; ++i) {
        ButtonFace(img, {i * 16, 150, i * 16 + 16, 166}, three[i], 2);
        ArrowGlyph(img, {i * 16, 150, i * 16 + 16, 166}, Arrow::Up, kText);
        ButtonFace(img, {48 + i * 16, 150, 64 + i * 16, 166}, three[i], 2);
        ArrowGlyph(img, {48 + i * 16, 150, 64 + i * 16, 166}, Arrow::Down, kText);
        ButtonFace(img, {96 + i * 16, 150, 112 + i * 16, 166}, three[i], 4);
        ButtonFace(img, {160 + i * 16, 150, 176 + i * 16, 166}, three[i], 2);
        ArrowGlyph(img, {160 + i * 16, 150, 176 + i * 16, 166}, Arrow::Left, kText);
        ButtonFace(img, {208 + i * 16, 150, 224 + i * 16, 166}, three[i], 2);
        ArrowGlyph(img, {208 + i * 16, 150, 224 + i * 16, 166}, Arrow::Right, kText);
        ButtonFace(img, {256 + i * 16, 150, 272 + i * 16, 166}, three[i], 4);
    }
    HGradient(img, {144, 150, 160, 166}, Mix(kWindow, kBorder, 0.15), kWindow);
    VGradient(img, {304, 150, 320, 166}, Mix(kWindow, kBorder, 0.15), kWindow);
    Fill(img, {320, 150, 336, 166}, kWindow);
    // x 336: a whole horizontal bar at rest, 48 x 16 (left button, track, right
    // button), then the corner square shared with a vertical bar. The bars cut
    // their normal buttons from here; only the hot and pressed ones are separate.
    ButtonFace(img, {336, 150, 352, 166}, Face::Normal, 2);
    ArrowGlyph(img, {336, 150, 352, 166}, Arrow::Left, kText);
    VGradient(img, {352, 150, 368, 166}, Mix(kWindow, kBorder, 0.15), kWindow);
    ButtonFace(img, {368, 150, 384, 166}, Face::Normal, 2);
    ArrowGlyph(img, {368, 150, 384, 166}, Arrow::Right, kText);
    Fill(img, {384, 150, 400, 166}, kWindow);
    // y 166: gauge track and bar (120 x 20), track bar groove (120 x 20) and thumbs (12 x 20).
    RoundFace(img, {0, 166, 120, 186}, 3, kBorder, Mix(kWindow, kBorder, 0.2), kWhite);
    RoundFace(img, {120, 166, 240, 186}, 3, kAccentDark, Mix(kAccent, kWhite, 0.45), kAccent);
    Fill(img, {240, 166, 360, 186}, kWindow);
    RoundFace(img, {242, 174, 358, 178}, 2, kBorder, Mix(kWindow, kBorder, 0.3), kWhite);
    ButtonFace(img, {360, 166, 372, 186}, Face::Normal, 3);
    ButtonFace(img, {372, 166, 384, 186}, Face::Hot, 3);
    // y 186: vertical pieces: vgauge track and bar, vertical groove and thumbs, splitters, list box frame,
    // vertical scroll bar.
    RoundFace(img, {0, 186, 20, 266}, 3, kBorder, Mix(kWindow, kBorder, 0.2), kWhite);
    RoundFace(img, {20, 186, 40, 266}, 3, kAccentDark, Mix(kAccent, kWhite, 0.45), kAccent);
    Fill(img, {40, 186, 60, 266}, kWindow);
    RoundFace(img, {48, 188, 52, 264}, 2, kBorder, Mix(kWindow, kBorder, 0.3), kWhite);
    ButtonFace(img, {60, 186, 80, 198}, Face::Normal, 3);
    ButtonFace(img, {80, 186, 100, 198}, Face::Hot, 3);
    VGradient(img, {100, 186, 200, 192}, kFaceTop, kFaceBottom);
    Fill(img, {200, 186, 220, 192}, kFaceBottom);
    for (int i = 0; i < 4; ++i)
        Disc(img, 204.5 + 4 * i, 189, 0.9, kBorder);
    HGradient(img, {220, 186, 226, 266}, kFaceTop, kFaceBottom);
    Fill(img, {226, 186, 232, 206}, kFaceBottom);
    for (int i = 0; i < 4; ++i)
        Disc(img, 229, 190.5 + 4 * i, 0.9, kBorder);
    RoundFace(img, {240, 186, 340, 266}, 2, Mix(kBorder, kWhite, 0.15), kWhite, kWhite);
    // x 344: a whole vertical bar at rest, 16 x 48 (top button, track, bottom button).
    ButtonFace(img, {344, 186, 360, 202}, Face::Normal, 2);
    ArrowGlyph(img, {344, 186, 360, 202}, Arrow::Up, kText);
    HGradient(img, {344, 202, 360, 218}, Mix(kWindow, kBorder, 0.15), kWindow);
    ButtonFace(img, {344, 218, 360, 234}, Face::Normal, 2);
    ArrowGlyph(img, {344, 218, 360, 234}, Arrow::Down, kText);
    // y 266: list items (normal, hot, focused) 100 x 20; header buttons 33 x 20.
    Fill(img, {0, 266, 100, 286}, kWhite);
    RoundFace(img, {100, 266, 200, 286}, 2, Mix(kHotBorder, kWhite, 0.4), kHotTop, kHotBottom);
    RoundFace(img, {200, 266, 300, 286}, 2, kAccentDark, Mix(kAccent, kWhite, 0.2), kAccent);
    for (int i = 0; i < 3; ++i) {
        const Box b{300 + i * 33, 266, 333 + i * 33, 286};
        VGradient(img, b, i == 2 ? kDownTop : kHotTop, i == 1 ? kHotBottom : kFaceBottom);
        Fill(img, {b.x1 - 1, b.y0 + 3, b.x1, b.y1 - 3}, kBorder);
        Fill(img, {b.x0, b.y1 - 1, b.x1, b.y1}, kBorder);
    }
    // y 286: combo box frames (normal, focused) 100 x 20; up-down buttons.
    RoundFace(img, {0, 286, 100, 306}, 2, Mix(kBorder, kWhite, 0.15), kWhite, kWhite);
    RoundFace(img, {100, 286, 200, 306}, 2, kHotBorder, kWhite, kWhite);
    // An up-down's element is its pair of buttons at rest (left and right,
    // top and bottom); the hot and pressed pairs follow it.
    for (int i = 0; i < 3; ++i) {
        ButtonFace(img, {200 + i * 32, 286, 216 + i * 32, 306}, three[i], 2);
        ArrowGlyph(img, {200 + i * 32, 286, 216 + i * 32, 306}, Arrow::Left, kText);
        ButtonFace(img, {216 + i * 32, 286, 232 + i * 32, 306}, three[i], 2);
        ArrowGlyph(img, {216 + i * 32, 286, 232 + i * 32, 306}, Arrow::Right, kText);
        ButtonFace(img, {296 + i * 20, 286, 316 + i * 20, 296}, three[i], 2);
        ArrowGlyph(img, {296 + i * 20, 286, 316 + i * 20, 296}, Arrow::Up, kText);
        ButtonFace(img, {296 + i * 20, 296, 316 + i * 20, 306}, three[i], 2);
        ArrowGlyph(img, {296 + i * 20, 296, 316 + i * 20, 306}, Arrow::Down, kText);
    }
    // The combo box's drop-down button: in both frames, then hot, down and
    // disabled at y 352.
    for (int x : {79, 179}) {
        ButtonFace(img, {x, 288, x + 18, 304}, Face::Normal, 2);
        ArrowGlyph(img, {x, 288, x + 18, 304}, Arrow::Down, kText);
    }
    for (int i = 0; i < 3; ++i) {
        const Box b{322 + i * 20, 352, 340 + i * 20, 368};
        const Face f = i == 0 ? Face::Hot : i == 1 ? Face::Down : Face::Disabled;
        ButtonFace(img, b, f, 2);
        ArrowGlyph(img, b, Arrow::Down, f == Face::Disabled ? kDisabledBorder : kText);
    }
    // y 306: main menu bar, application menu back, the face of its entry
    // under the mouse (a lighter hot face) and of the open page's entry.
    VGradient(img, {0, 306, 100, 330}, kFaceTop, kWindow);
    VGradient(img, {100, 306, 200, 330}, kWindow, kFaceBottom);
    RoundFace(img, {200, 306, 300, 330}, 3, Mix(kHotBorder, kWindow, 0.3), Mix(kHotTop, kWindow, 0.5),
              Mix(kHotBottom, kWindow, 0.5));
    RoundFace(img, {300, 306, 400, 330}, 3, kHotBorder, kHotTop, kHotBottom);
    // y 330: slider rulers and thumbs; a thumb is two cells side by side,
    // at rest and held, on white: the slider leaves out its cell's
    // bottom-left colour, which must not recur inside the face (kWindow does).
    RoundFace(img, {0, 336, 100, 344}, 3, kBorder, Mix(kWindow, kBorder, 0.3), kWhite);
    Fill(img, {100, 330, 124, 350}, kWhite);
    Fill(img, {132, 330, 172, 342}, kWhite);
    ButtonFace(img, {100, 330, 112, 350}, Face::Normal, 3);
    ButtonFace(img, {112, 330, 124, 350}, Face::Hot, 3);
    RoundFace(img, {124, 330, 132, 350}, 3, kBorder, Mix(kWindow, kBorder, 0.3), kWhite);
    ButtonFace(img, {132, 330, 152, 342}, Face::Normal, 3);
    ButtonFace(img, {152, 330, 172, 342}, Face::Hot, 3);
    // y 350: four frames of a button's hover glow, 80 x 24 each: a frame
    // stands in for the whole button face, so it has the face's size.
    for (int i = 0; i < 4; ++i) {
        const double t = (i + 1) / 4.0;
        RoundFace(img, {i * 80, 350, i * 80 + 80, 374}, 3, Mix(kBorder, kHotBorder, t), Mix(kFaceTop, kHotTop, t),
                  Mix(kFaceBottom, kHotBottom, t));
    }
    return img;
}

Image ControlsMask()
{
    Image img(400, 374, 0xFF000000u);
    for (int i = 0; i < 5; ++i)
        RoundMask(img, {i * 80, 0, i * 80 + 80, 24}, 3);
    return img;
}

// ---------------------------------------------------------------- frames

struct FrameTheme {
    Rgb captionTop, captionBottom, frame, client, glyph;
};

const FrameTheme kTheme1{kCaptionTop, kCaptionBottom, kFrame, kWindow, kWhite};
// Skin 2 (the room window): slate teal, plainly different from skin 1.
const FrameTheme kTheme2{{40, 132, 120}, {20, 92, 84}, {16, 66, 60}, {228, 239, 238}, {236, 248, 246}};

// The form picture, 320 x 160: border 4, caption 28, client inside.
Image FormPicture(const FrameTheme& t, bool active)
{
    Image img(320, 160, Argb(t.client));
    const Rgb top = active ? t.captionTop : Mix(t.captionTop, kWindow, 0.45);
    const Rgb bottom = active ? t.captionBottom : Mix(t.captionBottom, kWindow, 0.45);
    const Rgb frame = active ? t.frame : Mix(t.frame, kWindow, 0.45);
    Fill(img, {0, 0, 320, 160}, frame);
    VGradient(img, {1, 1, 319, 28}, top, bottom);
    Fill(img, {1, 1, 319, 2}, Mix(top, kWhite, 0.25)); // a light line along the top
    Fill(img, {4, 28, 316, 156}, t.client);
    Fill(img, {4, 28, 316, 29}, Mix(frame, t.client, 0.5));
    // The mask cuts the rounded top corners away; should a window show them
    // anyway they are in the frame's colour, never a key colour.
    // The caption carries no glyphs: the caption buttons and the icon are
    // drawn by the frame only where the window has them.
    return img;
}

Image FormMask()
{
    Image img(320, 160, 0xFFFFFFFFu);
    RoundMask(img, {0, 0, 320, 168}, 4);
    for (int y = 150; y < 160; ++y)
        for (int x = 0; x < 320; ++x)
            img.At(x, y) = 0xFF000000u;
    return img;
}

enum class Glyph { Close, Max, Restore, Min, RollUp, Tray, Menu };

void CaptionGlyph(Image& img, Box b, Glyph g, Rgb c)
{
    const double cx = (b.x0 + b.x1) / 2.0, cy = (b.y0 + b.y1) / 2.0;
    switch (g) {
    case Glyph::Close:
        Line(img, cx - 4, cy - 4, cx + 4, cy + 4, 1.6, c);
        Line(img, cx - 4, cy + 4, cx + 4, cy - 4, 1.6, c);
        break;
    case Glyph::Max:
        FrameBox(img, {int(cx) - 5, int(cy) - 4, int(cx) + 5, int(cy) + 5}, c);
        Fill(img, {int(cx) - 5, int(cy) - 3, int(cx) + 5, int(cy) - 2}, c);
        break;
    case Glyph::Restore:
        FrameBox(img, {int(cx) - 2, int(cy) - 5, int(cx) + 5, int(cy) + 2}, c);
        FrameBox(img, {int(cx) - 5, int(cy) - 2, int(cx) + 2, int(cy) + 5}, c);
        break;
    case Glyph::Min: Fill(img, {int(cx) - 5, int(cy) + 3, int(cx) + 5, int(cy) + 5}, c); break;
    case Glyph::RollUp: ArrowGlyph(img, b, Arrow::Up, c); break;
    case Glyph::Tray:
        Fill(img, {int(cx) - 5, int(cy) + 3, int(cx) + 5, int(cy) + 5}, c);
        ArrowGlyph(img, {b.x0, b.y0 - 2, b.x1, b.y1 - 2}, Arrow::Down, c);
        break;
    case Glyph::Menu:
        for (int i = -1; i <= 1; ++i)
            Fill(img, {int(cx) - 5, int(cy) + 4 * i - 1, int(cx) + 5, int(cy) + 4 * i + 1}, c);
        break;
    }
}

// Caption buttons, 26 x 20 cells: a row per glyph (close, max, restore, min,
// roll-up, tray, menu), columns normal, hot, down, inactive.
Image CaptionButtons(const FrameTheme& t)
{
    Image img(104, 140, Argb(t.captionBottom));
    const Glyph glyphs[] = {Glyph::Close, Glyph::Max, Glyph::Restore, Glyph::Min, Glyph::RollUp, Glyph::Tray, Glyph::Menu};
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 4; ++col) {
            const Box b{col * 26, row * 20, col * 26 + 26, row * 20 + 20};
            // The cell continues the caption's gradient (rows 4 to 23 of the form).
            const Rgb top = col == 3 ? Mix(t.captionTop, kWindow, 0.45) : t.captionTop;
            const Rgb bottom = col == 3 ? Mix(t.captionBottom, kWindow, 0.45) : t.captionBottom;
            VGradient(img, b, Mix(top, bottom, 3.0 / 26), Mix(top, bottom, 22.0 / 26));
            Rgb face = t.captionBottom;
            if (col == 1)
                face = row == 0 ? Rgb{200, 70, 62} : Mix(t.captionTop, kWhite, 0.25);
            if (col == 2)
                face = row == 0 ? Rgb{160, 48, 42} : Mix(t.captionBottom, Rgb{0, 0, 0}, 0.25);
            if (col == 1 || col == 2)
                RoundFace(img, {b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1}, 3, Mix(face, kWhite, 0.2), Mix(face, kWhite, 0.15), face);
            const Rgb glyph = col == 3 ? Mix(t.glyph, bottom, 0.5) : t.glyph;
            CaptionGlyph(img, b, glyphs[row], glyph);
        }
    }
    return img;
}

// A layered border: a soft 32-bit shadow 10 pixels wide around a 320 x 160
// form, with the frame colour at its inner edge.
Image LayerPicture(const FrameTheme& t, bool active)
{
    Image img(340, 180, 0x00000000u);
    img.hasAlpha = true;
    const Box inner{10, 10, 330, 170};
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 340; ++x) {
            const double d = RoundDistance(inner, 4, x + 0.5, y + 0.5);
            int a;
            if (d <= 0)
                a = 255;
            else
                a = int(std::lround((active ? 110 : 60) * std::pow(std::max(0.0, 1 - d / 10), 2)));
            const Rgb c = d <= 0 ? (active ? t.frame : Mix(t.frame, kWindow, 0.45)) : Rgb{0, 0, 0};
            img.At(x, y) = Argb(c, a);
        }
    return img;
}

// An alpha mask: grey level = alpha.
Image AlphaMaskOf(const Image& picture)
{
    Image img(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int a = int(picture.At(x, y) >> 24);
            img.At(x, y) = Argb({a, a, a});
        }
    return img;
}

Image BlurMask()
{
    Image img(340, 180, 0xFFFFFFFFu);
    for (int y = 10; y < 38; ++y)
        for (int x = 10; x < 330; ++x)
            img.At(x, y) = 0xFF000000u;
    return img;
}

// A 9-part popup frame, 100 x 100, with its region mask.
Image PopupPicture()
{
    Image img(100, 100, 0xFFFF00FFu);
    RoundFace(img, {0, 0, 100, 100}, 4, kBorder, kWhite, Mix(kWhite, kWindow, 0.6));
    Fill(img, {3, 3, 24, 97}, Mix(kWindow, kBorder, 0.08)); // the image column
    return img;
}

Image HintPicture()
{
    Image img(80, 40, 0xFFFF00FFu);
    RoundFace(img, {0, 0, 80, 40}, 5, kBorder, {255, 255, 250}, {244, 246, 236});
    return img;
}

Image MaskOfRound(int w, int h, int r)
{
    Image img(w, h, 0xFFFFFFFFu);
    RoundMask(img, {0, 0, w, h}, r);
    return img;
}

// Tabs: 60 x 24 tabs (normal, active, focused, hot), the sheet frame below,
// the strip behind the tabs, close buttons 12 x 12 and a divider.
Image TabPicture()
{
    Image img(300, 100, Argb(kWindow));
    const Rgb tops[] = {kFaceTop, kWhite, kWhite, kHotTop};
    const Rgb bottoms[] = {kFaceBottom, kWindow, kWindow, kHotBottom};
    const Rgb borders[] = {kBorder, kBorder, kHotBorder, kHotBorder};
    for (int i = 0; i < 4; ++i) {
        RoundFace(img, {i * 60, 0, i * 60 + 60, 28}, 4, borders[i], tops[i], bottoms[i]);
        Fill(img, {i * 60, 24, i * 60 + 60, 28}, kWindow);
    }
    Fill(img, {0, 24, 120, 100}, kWindow);
    FrameBox(img, {0, 24, 120, 100}, kBorder);
    VGradient(img, {120, 24, 300, 48}, kWindow, Mix(kWindow, kBorder, 0.2));
    for (int i = 0; i < 3; ++i) {
        const Box b{240 + i * 12, 0, 252 + i * 12, 12};
        if (i > 0)
            RoundFace(img, b, 2, kBorder, i == 1 ? kHotTop : kDownTop, i == 1 ? kHotBottom : kDownBottom);
        Line(img, b.x0 + 3, b.y0 + 3, b.x1 - 3, b.y1 - 3, 1.2, kText);
        Line(img, b.x0 + 3, b.y1 - 3, b.x1 - 3, b.y0 + 3, 1.2, kText);
    }
    Fill(img, {276, 2, 277, 22}, kBorder);
    Fill(img, {277, 2, 278, 22}, kWhite);
    return img;
}

// Menu items: item back (normal, active) 100 x 20, divider, check, radio and
// arrow images 16 x 16 (normal, active), main menu bar items 60 x 20.
Image MenuPicture()
{
    Image img(200, 60, Argb(kWhite));
    RoundFace(img, {100, 0, 200, 20}, 3, Mix(kHotBorder, kWhite, 0.3), kHotTop, kHotBottom);
    Fill(img, {0, 20, 100, 24}, kWhite);
    Fill(img, {0, 21, 100, 22}, Mix(kBorder, kWhite, 0.4));
    for (int active = 0; active < 2; ++active) {
        const Rgb c = active ? kAccentDark : kText;
        const int x = active * 16;
        Line(img, x + 4, 24 + 8, x + 6.5, 24 + 10.5, 1.6, c);
        Line(img, x + 6.5, 24 + 10.5, x + 11, 24 + 5, 1.6, c);
        Disc(img, 32 + x + 8, 24 + 8, 3, c);
        ArrowGlyph(img, {64 + x, 24, 80 + x, 40}, Arrow::Right, c);
    }
    VGradient(img, {0, 40, 60, 60}, kFaceTop, kWindow);
    RoundFace(img, {60, 40, 120, 60}, 3, kHotBorder, kHotTop, kHotBottom);
    RoundFace(img, {120, 40, 180, 60}, 3, kDownBorder, kDownTop, kDownBottom);
    return img;
}

// A button's glow layer (32-bit, 100 x 40) and its alpha mask.
Image GlowPicture()
{
    Image img(100, 40, 0x00000000u);
    img.hasAlpha = true;
    const Box inner{10, 8, 90, 32};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const double d = RoundDistance(inner, 4, x + 0.5, y + 0.5);
            const int a = d <= 0 ? 0 : int(std::lround(150 * std::pow(std::max(0.0, 1 - d / 8), 2)));
            img.At(x, y) = Argb({120, 180, 255}, a);
        }
    return img;
}

Image Background()
{
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double t = 0.5 + 0.5 * std::sin((x + y) * 0.098);
            img.At(x, y) = Argb(Mix(kWindow, Mix(kWindow, kBorder, 0.12), t * 0.5));
        }
    return img;
}

// ---------------------------------------------------------------- the hall's buttons

// The hall's top strip shows its tool buttons as pictures with the icon and
// the word drawn in, so each element has a picture of its own, cut to the
// size the hall gives the button (no stretching blurs the words).

// The colour of the hall's top strip at row y: its 85-pixel panel stretches
// the 24-row panel face, keeping two rows at the top and at the bottom.
Rgb HallTopShade(int y)
{
    constexpr int kStripHeight = 85, kFaceRows = 24, kFixed = 2;
    int row;
    if (y < kFixed)
        row = y;
    else if (y >= kStripHeight - kFixed)
        row = kFaceRows - (kStripHeight - y);
    else
        row = kFixed + (y - kFixed) * (kFaceRows - 2 * kFixed) / (kStripHeight - 2 * kFixed);
    if (row == 0)
        return Mix(kBorder, kWhite, 0.3);
    return Mix(kPanelTop, kFaceBottom, double(row) / (kFaceRows - 1));
}

using HallIcon = void (*)(paint::Canvas&);

void HomeIcon(paint::Canvas& c)
{
    c.Polygon({{4, 50}, {50, 8}, {96, 50}, {84, 50}, {50, 20}, {16, 50}}, paint::Solid(Argb(kAccentDark)));
    c.Polygon({{20, 48}, {50, 22}, {80, 48}, {80, 92}, {20, 92}},
              paint::VGrad(Argb(Mix(kAccent, kWhite, 0.55)), Argb(kAccent), 22, 92));
    c.RoundRect(42, 62, 58, 92, 3, paint::Solid(Argb(kWhite)));
    c.Rect(66, 12, 78, 32, paint::Solid(Argb(kAccentDark)));
}

void ConsoleIcon(paint::Canvas& c)
{
    c.RoundRect(4, 10, 96, 74, 8, paint::Solid(Argb(kAccentDark)));
    c.Rect(11, 17, 89, 67, paint::VGrad(Argb(Mix(kAccent, kWhite, 0.75)), Argb(Mix(kAccent, kWhite, 0.35)), 17, 67));
    const double bars[] = {30, 44, 22, 52};
    for (int i = 0; i < 4; ++i)
        c.Rect(20 + i * 17, 62 - bars[i], 31 + i * 17, 62, paint::Solid(Argb(i == 3 ? kGold : kAccent)));
    c.Polygon({{40, 74}, {60, 74}, {64, 88}, {36, 88}}, paint::Solid(Argb(kAccentDark)));
    c.RoundRect(24, 86, 76, 94, 3, paint::Solid(Argb(kAccentDark)));
}

// Swap arrows: points one way, gold the other.
void ExchangeIcon(paint::Canvas& c)
{
    c.Line(10, 32, 72, 32, 12, paint::Solid(Argb(kAccent)));
    c.Polygon({{66, 10}, {94, 32}, {66, 54}}, paint::Solid(Argb(kAccent)));
    c.Line(28, 70, 90, 70, 12, paint::Solid(Argb(kGold)));
    c.Polygon({{34, 48}, {6, 70}, {34, 92}}, paint::Solid(Argb(kGold)));
}

void AddGoldIcon(paint::Canvas& c)
{
    c.Circle(42, 58, 38, paint::Solid(Argb(kGoldDark)));
    c.Circle(42, 58, 32, paint::RGrad(Argb(Mix(kGold, kWhite, 0.6)), Argb(kGold), 32, 46, 40));
    c.Ring(42, 58, 24, 3, paint::Solid(Argb(kGoldDark)));
    c.Star(42, 58, 15, 6, 5, paint::Solid(Argb(kGoldDark)));
    c.Circle(76, 24, 22, paint::Solid(Argb(kWhite)));
    c.Circle(76, 24, 19, paint::Solid(Argb(kAccent)));
    c.Line(64, 24, 88, 24, 7, paint::Solid(Argb(kWhite)));
    c.Line(76, 12, 76, 36, 7, paint::Solid(Argb(kWhite)));
}

void HelpIcon(paint::Canvas& c)
{
    c.Circle(50, 50, 46, paint::Solid(Argb(kAccentDark)));
    c.Circle(50, 50, 41, paint::RGrad(Argb(Mix(kAccent, kWhite, 0.5)), Argb(kAccent), 38, 34, 50));
    c.Arc(50, 38, 15, 170, 405, 10, paint::Solid(Argb(kWhite)));
    c.Line(60, 49, 50, 57, 10, paint::Solid(Argb(kWhite)));
    c.Line(50, 57, 50, 63, 10, paint::Solid(Argb(kWhite)));
    c.Circle(50, 78, 6.5, paint::Solid(Argb(kWhite)));
}

void VipIcon(paint::Canvas& c) { paint::Icon("vip")(c); }

void MagnifierIcon(paint::Canvas& c)
{
    c.Circle(40, 40, 26, paint::Solid(Argb(Mix(kAccent, kWhite, 0.8))));
    c.Ring(40, 40, 26, 12, paint::Solid(Argb(kAccentDark)));
    c.Line(60, 60, 88, 88, 16, paint::Solid(Argb(kAccentDark)));
}

enum class HallState { Normal, Hot, Down, Disabled };
const HallState kHallStates[] = {HallState::Normal, HallState::Hot, HallState::Down, HallState::Disabled};

struct HallButton {
    const char16_t* label;
    HallIcon icon;
    int width, height;
    int stripY;       // where the hall's top strip shows it
    bool flatAtRest;  // big tool buttons lie flat on the strip until hovered
};

// The icon drawn on its own, so that the disabled face can fade it.
Image IconPicture(HallIcon icon, int size)
{
    Image img(size, size, 0x00000000u);
    img.hasAlpha = true;
    paint::Canvas c(img);
    icon(c);
    return img;
}

void PutIcon(Image& sheet, const Image& icon, int x, int y, bool faded)
{
    for (int iy = 0; iy < icon.height; ++iy)
        for (int ix = 0; ix < icon.width; ++ix) {
            const uint32_t p = icon.At(ix, iy);
            Rgb c = Of(p);
            if (faded) {
                const int grey = (c.r * 30 + c.g * 59 + c.b * 11) / 100;
                c = Mix({grey, grey, grey}, kWindow, 0.5);
            }
            Blend(sheet, x + ix, y + iy, c, (p >> 24) / 255.0);
        }
}

// One state of a button into the cell b of the sheet.
void HallButtonCell(Image& sheet, Box b, const HallButton& btn, HallState s)
{
    for (int y = b.y0; y < b.y1; ++y)
        Fill(sheet, {b.x0, y, b.x1, y + 1}, HallTopShade(btn.stripY + y - b.y0));
    const int radius = btn.flatAtRest ? 4 : 3;
    switch (s) {
    case HallState::Normal:
        if (!btn.flatAtRest)
            ButtonFace(sheet, b, Face::Normal, radius);
        break;
    case HallState::Hot: ButtonFace(sheet, b, Face::Hot, radius); break;
    case HallState::Down: ButtonFace(sheet, b, Face::Down, radius); break;
    case HallState::Disabled:
        if (!btn.flatAtRest)
            ButtonFace(sheet, b, Face::Disabled, radius);
        break;
    }
    const int push = s == HallState::Down ? 1 : 0;
    const bool faded = s == HallState::Disabled;
    const Rgb ink = faded ? kDisabledText : s == HallState::Normal ? kText : kAccentDark;
    const std::string label = win::WideToAnsi(btn.label);
    if (btn.flatAtRest) {
        // Icon above, the word below, both centred.
        const int icon = 30;
        PutIcon(sheet, IconPicture(btn.icon, icon), b.x0 + (b.W() - icon) / 2 + push, b.y0 + 8 + push, faded);
        paint::Text(sheet, b.x0 + b.W() / 2 + push, b.y0 + 43 + push, label, 12, Argb(ink), false, true);
    } else {
        // Icon at the left, the word beside it, the pair centred.
        const int icon = b.H() - 8;
        const int gap = 3, textWidth = 24;
        const int x = b.x0 + (b.W() - icon - gap - textWidth) / 2 + push;
        PutIcon(sheet, IconPicture(btn.icon, icon), x, b.y0 + 4 + push, faded);
        paint::Text(sheet, x + icon + gap, b.y0 + (b.H() - 12) / 2 - 1 + push, label, 12, Argb(ink));
    }
}

// hallbuttons.bmp: a row per button, its states side by side (normal, hot,
// down, disabled): the five 64 x 64 tool buttons from y 0, the 60 x 22 VIP
// button at y 320, the 50 x 24 search button at y 342.
// giftpanel.bmp, 100 x 101: the gift panel with its 21-pixel caption strip
// (y 0), the strip alone for the rolled-up panel (y 64), and the 16 x 16 roll
// buttons on the strip (y 85): roll up normal, hot, down, then roll down
// (restore) normal, hot, down. The buttons stand 2 pixels below the strip's
// top; their idle face is the strip itself.
Image GiftPanelPicture()
{
    Image img(100, 101, Argb(kWindow));
    for (const int y : {0, 64})
        VGradient(img, {0, y, 100, y + 21}, kCaptionTop, kCaptionBottom);
    FrameBox(img, {0, 0, 100, 64}, kCaptionBottom);
    FrameBox(img, {0, 64, 100, 85}, kCaptionBottom);
    const Face three[] = {Face::Normal, Face::Hot, Face::Down};
    const Arrow dirs[] = {Arrow::Up, Arrow::Down};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            const Box b{k * 48 + i * 16, 85, k * 48 + i * 16 + 16, 101};
            if (three[i] == Face::Normal)
                VGradient(img, b, Mix(kCaptionTop, kCaptionBottom, 2 / 20.0), Mix(kCaptionTop, kCaptionBottom, 17 / 20.0));
            else
                ButtonFace(img, b, three[i], 2);
            ArrowGlyph(img, b, dirs[k], three[i] == Face::Normal ? kWhite : kText);
        }
    return img;
}

Image HallButtons()
{
    const HallButton buttons[] = {
        {u"首页", HomeIcon, 64, 64, 10, true},     {u"后台", ConsoleIcon, 64, 64, 10, true},
        {u"兑换", ExchangeIcon, 64, 64, 10, true}, {u"充值", AddGoldIcon, 64, 64, 10, true},
        {u"帮助", HelpIcon, 64, 64, 10, true},     {u"会员", VipIcon, 60, 22, 10, false},
        {u"搜索", MagnifierIcon, 50, 24, 50, false},
    };
    Image img(256, 366, Argb(kWindow));
    int y = 0;
    for (const HallButton& btn : buttons) {
        for (int i = 0; i < 4; ++i)
            HallButtonCell(img, {i * btn.width, y, (i + 1) * btn.width, y + btn.height}, btn, kHallStates[i]);
        y += btn.height;
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: skinpaint <folder>\n");
        return 2;
    }
    const std::string dir = argv[1];

    // Skin 1: everything.
    const Image buttons1 = CaptionButtons(kTheme1);
    const Image form1 = FormPicture(kTheme1, true);
    const Image inactive1 = FormPicture(kTheme1, false);
    Save(dir, "form.bmp", form1);
    Save(dir, "forminactive.bmp", inactive1);
    Save(dir, "formmask.bmp", FormMask());
    Save(dir, "controls.bmp", ControlsSheet());
    Save(dir, "controlsmask.bmp", ControlsMask());
    const Image glow = GlowPicture();
    Save(dir, "glow.bmp", glow);
    Save(dir, "glowmask.bmp", AlphaMaskOf(glow));
    const Image layer1 = LayerPicture(kTheme1, true), layer1i = LayerPicture(kTheme1, false);
    Save(dir, "layer.bmp", layer1);
    Save(dir, "layerinactive.bmp", layer1i);
    Save(dir, "layermask.bmp", AlphaMaskOf(layer1));
    Save(dir, "layerinactivemask.bmp", AlphaMaskOf(layer1i));
    Save(dir, "blurmask.bmp", BlurMask());
    Save(dir, "popup.bmp", PopupPicture());
    Save(dir, "popupmask.bmp", MaskOfRound(100, 100, 4));
    Save(dir, "hint.bmp", HintPicture());
    Save(dir, "hintmask.bmp", MaskOfRound(80, 40, 5));
    Save(dir, "tab.bmp", TabPicture());
    Save(dir, "menu.bmp", MenuPicture());
    Save(dir, "background.bmp", Background());
    Save(dir, "captionbuttons.bmp", buttons1);
    Save(dir, "hallbuttons.bmp", HallButtons());
    Save(dir, "giftpanel.bmp", GiftPanelPicture());

    // Skin 2: the room window's frame.
    const Image buttons2 = CaptionButtons(kTheme2);
    const Image form2 = FormPicture(kTheme2, true);
    const Image inactive2 = FormPicture(kTheme2, false);
    Save(dir, "room_form.bmp", form2);
    Save(dir, "room_forminactive.bmp", inactive2);
    Save(dir, "room_captionbuttons.bmp", buttons2);
    const Image layer2 = LayerPicture(kTheme2, true), layer2i = LayerPicture(kTheme2, false);
    Save(dir, "room_layer.bmp", layer2);
    Save(dir, "room_layerinactive.bmp", layer2i);
    Save(dir, "room_layermask.bmp", AlphaMaskOf(layer2));
    Save(dir, "room_layerinactivemask.bmp", AlphaMaskOf(layer2i));
    return 0;
}
