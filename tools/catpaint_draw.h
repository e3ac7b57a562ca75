#pragma once
// The drawing kit of catpaint: shapes filled with 4 x 4 supersampling in a
// unit space (0..100 across a square view unless said otherwise), straight
// alpha "over" blending, text through the layer's fonts, and the encoders the
// program's pictures need (BMP, PNG from the layer; GIF and JPEG here).

#include "platform/win/Image.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace paint {

using win::Image;

constexpr uint32_t Rgb(int r, int g, int b, int a = 255)
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
uint32_t Mix(uint32_t a, uint32_t b, double t);
uint32_t Scale(uint32_t c, double f); // brightness, alpha kept
uint32_t WithAlpha(uint32_t c, int a);

struct Pt {
    double x, y;
};

using Pred = std::function<bool(double, double)>;
using PaintFn = std::function<uint32_t(double, double)>;

PaintFn Solid(uint32_t c);
PaintFn VGrad(uint32_t top, uint32_t bottom, double y0, double y1);
PaintFn RGrad(uint32_t inner, uint32_t outer, double cx, double cy, double r);

class Canvas {
public:
    explicit Canvas(Image& img) : img_(img) { View(0, 0, img.width < img.height ? img.width : img.height); }
    // Unit square (0..100) onto the pixel square at (x, y) of the given size.
    void View(double x, double y, double size)
    {
        ox_ = x;
        oy_ = y;
        s_ = size / 100.0;
    }
    // One unit = one pixel, from the picture's corner.
    void PixelView() { ox_ = oy_ = 0, s_ = 1; }

    void Fill(const Pred& inside, const PaintFn& paint, double x0, double y0, double x1, double y1);

    void Circle(double cx, double cy, double r, const PaintFn& p);
    void Ellipse(double cx, double cy, double rx, double ry, const PaintFn& p, double angleDeg = 0);
    void Rect(double x0, double y0, double x1, double y1, const PaintFn& p);
    void RoundRect(double x0, double y0, double x1, double y1, double r, const PaintFn& p);
    void Polygon(const std::vector<Pt>& pts, const PaintFn& p);
    void Line(double x0, double y0, double x1, double y1, double w, const PaintFn& p);
    void Ring(double cx, double cy, double r, double w, const PaintFn& p);
    // Stroke along the circle from a0 to a1 degrees (0 = right, 90 = down).
    void Arc(double cx, double cy, double r, double a0, double a1, double w, const PaintFn& p);
    void Heart(double cx, double cy, double size, const PaintFn& p);
    void Star(double cx, double cy, double R, double r, int points, const PaintFn& p, double rotDeg = -90);
    // Crescent: circle (cx, cy, r) without circle (cx + dx, cy + dy, r2).
    void Crescent(double cx, double cy, double r, double dx, double dy, double r2, const PaintFn& p);

    Image& Img() { return img_; }

private:
    Image& img_;
    double ox_ = 0, oy_ = 0, s_ = 1;
};

// Text (CP936) at pixel (x, y), the top of its cell; centred on x when asked.
// Returns the text's width in pixels.
int Text(Image& img, int x, int y, const std::string& text, int height, uint32_t colour, bool bold = false,
         bool centre = false);

// The picture over an opaque background colour.
Image Flatten(const Image& img, uint32_t background);
// Alpha below half becomes the key colour, the rest opaque (no blended
// fringes, for lists that key out one colour).
Image KeyOut(const Image& img, uint32_t key);

struct Frame {
    Image image; // hasAlpha: pixels of alpha below 128 become transparent
    int delayMs = 100;
};
// An animated GIF (looping) of equally sized frames; one palette for all.
std::string EncodeGif(const std::vector<Frame>& frames);
std::string EncodeJpeg(const Image& img, int quality);

} // namespace paint
