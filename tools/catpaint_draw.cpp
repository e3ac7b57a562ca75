/*
 * Colour arithmetic, anti-aliased shape filling, text and picture encoding for images whose pixels
 * hold alpha, red, green and blue from the top byte down. Every Canvas shape comes down to a
 * predicate in view units plus a bounding box and ends in Fill, which counts coverage, asks the
 * paint function for a colour and blends it into the image at once, so later calls paint over
 * earlier ones. Text does its own blending on the same pixels. Flatten, KeyOut and the two
 * encoders read a picture and leave it unchanged.
 */
#include "tools/catpaint_draw.h"

#include "platform/win/Font.h"
#include "platform/win/Gdi.h"
#include "platform/win/Text.h"

#include <gif_lib.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace paint {

namespace {

constexpr double kPi = 3.14159265358979323846;

int Ch(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

} // namespace

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    auto m = [&](int s) { return int(std::lround(Ch(a, s) + (Ch(b, s) - Ch(a, s)) * t)); };
    return Rgb(m(16), m(8), m(0), m(24));
}

uint32_t Scale(uint32_t c, double f)
{
    // Rgb just shifts and ors, so without the clamp 200 * 1.5 = 300 would spill into the next
    // channel.
    auto m = [&](int s) { return std::clamp(int(std::lround(Ch(c, s) * f)), 0, 255); };
    return Rgb(m(16), m(8), m(0), Ch(c, 24));
}

uint32_t WithAlpha(uint32_t c, int a) { return (c & 0x00FFFFFFu) | (uint32_t(std::clamp(a, 0, 255)) << 24); }

PaintFn Solid(uint32_t c)
{
    return [c](double, double) { return c; };
}

PaintFn VGrad(uint32_t top, uint32_t bottom, double y0, double y1)
{
    // The clamp holds the end colours beyond y0 and y1. The two must differ, since their distance
    // is the divisor.
    return [=](double, double y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0, 1.0)); };
}

PaintFn RGrad(uint32_t inner, uint32_t outer, double cx, double cy, double r)
{
    return [=](double x, double y) { return Mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / r, 0.0, 1.0)); };
}

// The box is in view units and must enclose the shape, since pixels outside it are not tested. A
// box that is too large costs time but changes nothing.
void Canvas::Fill(const Pred& inside, const PaintFn& paint, double x0, double y0, double x1, double y1)
{
    const int px0 = std::max(0, int(std::floor(ox_ + x0 * s_)));
    const int py0 = std::max(0, int(std::floor(oy_ + y0 * s_)));
    const int px1 = std::min(img_.width - 1, int(std::ceil(ox_ + x1 * s_)));
    const int py1 = std::min(img_.height - 1, int(std::ceil(oy_ + y1 * s_)));
    for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px) {
            int cov = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside((px + (sx + 0.5) / 4 - ox_) / s_, (py + (sy + 0.5) / 4 - oy_) / s_)) ++cov;
            if (cov == 0) continue;
            // The paint is asked once, at the pixel's centre, even if that point lies just outside
            // the shape.
            const uint32_t src = paint((px + 0.5 - ox_) / s_, (py + 0.5 - oy_) / s_);
            const double sa = Ch(src, 24) / 255.0 * cov / 16.0;
            uint32_t& dst = img_.At(px, py);
            const double da = Ch(dst, 24) / 255.0;
            // Straight alpha has to be divided by the resulting alpha, or colours would darken
            // over transparent pixels. Opaque white covering 8 of 16 samples of a clear pixel
            // gives sa = oa = 0.5, colour 0.5 * 255 / 0.5 = 255 and alpha 128.
            const double oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            auto blend = [&](int s) {
                return int(std::lround((Ch(src, s) * sa + Ch(dst, s) * da * (1 - sa)) / oa));
            };
            dst = Rgb(blend(16), blend(8), blend(0), int(std::lround(oa * 255)));
        }
}

void Canvas::Circle(double cx, double cy, double r, const PaintFn& p)
{
    Fill([=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; }, p, cx - r, cy - r,
         cx + r, cy + r);
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, const PaintFn& p, double angleDeg)
{
    const double a = angleDeg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
    const double m = std::max(rx, ry);
    Fill(
        [=](double x, double y) {
            const double dx = x - cx, dy = y - cy;
            // Turns the point back into the ellipse's own axes. As y grows downwards, a positive
            // angle tilts the shape clockwise on screen.
            const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
            return (u * u) / (rx * rx) + (v * v) / (ry * ry) <= 1;
        },
        p, cx - m, cy - m, cx + m, cy + m);
}

void Canvas::Rect(double x0, double y0, double x1, double y1, const PaintFn& p)
{
    Fill([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, p, x0, y0, x1, y1);
}

void Canvas::RoundRect(double x0, double y0, double x1, double y1, double r, const PaintFn& p)
{
    Fill(
        [=](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // Pulls the point into the rectangle shrunk by r and measures how far it moved. With
            // corner (0, 0) and r = 3, point (1, 1) moves to (3, 3), a squared distance of 8 <= 9,
            // and is inside. std::clamp needs r to be at most half the shorter side.
            const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        },
        p, x0, y0, x1, y1);
}

void Canvas::Polygon(const std::vector<Pt>& pts, const PaintFn& p)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Pt& q : pts) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    Fill(
        [&pts](double x, double y) {
            bool in = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                const Pt& a = pts[i];
                const Pt& b = pts[j];
                // Even-odd rule: an edge crossed to the right of the point flips the answer, so
                // overlapping parts of one outline cancel out. The first test also skips
                // horizontal edges, which keeps the divisor from being zero.
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            return in;
        },
        p, x0, y0, x1, y1);
}

void Canvas::Line(double x0, double y0, double x1, double y1, double w, const PaintFn& p)
{
    const double h = w / 2;
    Fill(
        [=](double x, double y) {
            const double dx = x1 - x0, dy = y1 - y0;
            const double len2 = dx * dx + dy * dy;
            // Nearest point on the segment as a fraction of its length. Clamping it rounds the
            // ends, and a line of zero length becomes a dot.
            const double t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0) : 0;
            const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
            return ex * ex + ey * ey <= h * h;
        },
        p, std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h);
}

void Canvas::Ring(double cx, double cy, double r, double w, const PaintFn& p)
{
    Fill([=](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) <= w / 2; }, p, cx - r - w,
         cy - r - w, cx + r + w, cy + r + w);
}

void Canvas::Arc(double cx, double cy, double r, double a0, double a1, double w, const PaintFn& p)
{
    Fill(
        [=](double x, double y) {
            if (std::abs(std::hypot(x - cx, y - cy) - r) > w / 2) return false;
            // Brings the angle into a0..a0 + 360, so a range may run through zero. For 160..470 a
            // point at 90 degrees becomes 450 and is inside; one at 120 becomes 480 and is not.
            double a = std::atan2(y - cy, x - cx) * 180 / kPi;
            while (a < a0) a += 360;
            while (a >= a0 + 360) a -= 360;
            return a <= a1;
        },
        p, cx - r - w, cy - r - w, cx + r + w, cy + r + w);
}

void Canvas::Heart(double cx, double cy, double size, const PaintFn& p)
{
    Fill(
        [=](double x, double y) {
            // The minus sign turns the curve upright, as y grows downwards. The bottom tip, u = 0
            // and v = -1, lies 1.1 / 1.3 = 0.85 of size below cy, within the box.
            const double u = (x - cx) / size * 1.3, v = -(y - cy) / size * 1.3 + 0.1;
            const double q = u * u + v * v - 1;
            return q * q * q - u * u * v * v * v <= 0;
        },
        p, cx - size, cy - size, cx + size, cy + size);
}

void Canvas::Star(double cx, double cy, double R, double r, int points, const PaintFn& p, double rotDeg)
{
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between R and r every 180 / points degrees, 36 for five points,
        // starting with an outer one at rotDeg.
        const double a = (rotDeg + i * 180.0 / points) * kPi / 180;
        const double rr = (i % 2) ? r : R;
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    Polygon(pts, p);
}

void Canvas::Crescent(double cx, double cy, double r, double dx, double dy, double r2, const PaintFn& p)
{
    Fill(
        [=](double x, double y) {
            return std::hypot(x - cx, y - cy) <= r && std::hypot(x - cx - dx, y - cy - dy) > r2;
        },
        p, cx - r, cy - r, cx + r, cy + r);
}

int Text(Image& img, int x, int y, const std::string& text, int height, uint32_t colour, bool bold, bool centre)
{
    uint32_t* bits = nullptr;
    win::HBITMAP bmp = win::CreateDIBSection32(img.width, img.height, &bits);
    win::HDC dc = win::CreateCompatibleDC(0);
    if (!bmp || !dc || !bits) throw std::runtime_error("no drawing surface for text");
    // GDI text drawing does not produce usable alpha, so the text is drawn white on black in a
    // scratch bitmap as large as the picture. The brightness of a pixel there is then its
    // coverage, and the wanted colour is blended in by hand.
    std::fill(bits, bits + size_t(img.width) * size_t(img.height), 0xFF000000u);
    win::HGDIOBJ oldBmp = win::SelectObject(dc, bmp);
    win::HFONT font = win::CreateFontA(-height, 0, 0, 0, bold ? win::FW_BOLD : 400, 0, 0, 0, win::GB2312_CHARSET, 0, 0,
                                       win::ANTIALIASED_QUALITY, 0, "宋体");
    win::HGDIOBJ oldFont = win::SelectObject(dc, font);
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, win::RGB(255, 255, 255));
    win::SIZE size{};
    win::GetTextExtentPoint32(dc, text, -1, &size);
    if (centre) x -= size.cx / 2;
    win::TextOut(dc, x, y, text);
    for (int py = 0; py < img.height; ++py)
        for (int px = 0; px < img.width; ++px) {
            const uint32_t b = bits[size_t(py) * size_t(img.width) + size_t(px)];
            const int cov = std::max({Ch(b, 16), Ch(b, 8), Ch(b, 0)});
            if (cov == 0) continue;
            uint32_t& dst = img.At(px, py);
            const double sa = Ch(colour, 24) / 255.0 * cov / 255.0, da = Ch(dst, 24) / 255.0;
            const double oa = sa + da * (1 - sa);
            auto blend = [&](int s) { return int(std::lround((Ch(colour, s) * sa + Ch(dst, s) * da * (1 - sa)) / oa)); };
            dst = Rgb(blend(16), blend(8), blend(0), int(std::lround(oa * 255)));
        }
    // GDI objects must be selected out of the device context before they can be deleted.
    win::SelectObject(dc, oldFont);
    win::SelectObject(dc, oldBmp);
    win::DeleteObject(font);
    win::DeleteObject(bmp);
    win::DeleteDC(dc);
    return size.cx;
}

Image Flatten(const Image& img, uint32_t background)
{
    Image out(img.width, img.height, background | 0xFF000000u);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        out.pixels[i] = Mix(out.pixels[i], img.pixels[i] | 0xFF000000u, Ch(img.pixels[i], 24) / 255.0) | 0xFF000000u;
    return out;
}

Image KeyOut(const Image& img, uint32_t key)
{
    Image out(img.width, img.height, key | 0xFF000000u);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        if (Ch(img.pixels[i], 24) >= 128) out.pixels[i] = img.pixels[i] | 0xFF000000u;
    return out;
}

namespace {

int GifWrite(GifFileType* gif, const GifByteType* data, int len)
{
    // UserData is the string handed to EGifOpen. Returning len tells giflib that the whole block
    // was written.
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(len));
    return len;
}

// Keeps the top five bits of each channel and drops alpha: (200, 100, 50) gives 25, 12, 6 and so
// 25990.
uint32_t Bucket(uint32_t c) { return ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F); }

} // namespace

std::string EncodeGif(const std::vector<Frame>& frames)
{
    if (frames.empty()) throw std::invalid_argument("GIF without frames");
    const int w = frames[0].image.width, h = frames[0].image.height;
    // Palette: the 255 most used colours (15-bit buckets, averaged); the
    // last index is kept for transparency.
    struct Acc {
        uint64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::unordered_map<uint32_t, Acc> buckets;
    bool transparent = false;
    for (const Frame& f : frames)
        for (uint32_t c : f.image.pixels) {
            if (f.image.hasAlpha && Ch(c, 24) < 128) {
                transparent = true;
                continue;
            }
            Acc& a = buckets[Bucket(c)];
            ++a.n, a.r += uint64_t(Ch(c, 16)), a.g += uint64_t(Ch(c, 8)), a.b += uint64_t(Ch(c, 0));
        }
    std::vector<std::pair<uint64_t, uint32_t>> order;
    for (const auto& [k, a] : buckets) order.push_back({a.n, k});
    // The tie break on the key makes the palette repeatable, as the map's own order is
    // unspecified.
    std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
    std::vector<uint32_t> palette;
    // Stopping at 255 keeps index 255 free for transparent pixels.
    for (size_t i = 0; i < order.size() && palette.size() < 255; ++i) {
        const Acc& a = buckets[order[i].second];
        palette.push_back(Rgb(int(a.r / a.n), int(a.g / a.n), int(a.b / a.n)));
    }
    if (palette.empty()) palette.push_back(Rgb(0, 0, 0));
    const int transIndex = 255;
    std::unordered_map<uint32_t, uint8_t> nearest;
    auto indexOf = [&](uint32_t c) -> uint8_t {
        const uint32_t key = c & 0xFFFFFFu;
        auto it = nearest.find(key);
        if (it != nearest.end()) return it->second;
        int best = 0;
        long bestD = -1;
        for (size_t i = 0; i < palette.size(); ++i) {
            const long dr = Ch(c, 16) - Ch(palette[i], 16), dg = Ch(c, 8) - Ch(palette[i], 8), db = Ch(c, 0) - Ch(palette[i], 0);
            // Weighted squared distance in which green counts most. Ties keep the earlier and thus
            // more frequent colour; results are cached per colour.
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestD < 0 || d < bestD) bestD = d, best = int(i);
        }
        nearest[key] = uint8_t(best);
        return uint8_t(best);
    };

    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    if (!gif) throw std::runtime_error("GIF encoder failed");
    GifColorType colours[256] = {};
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(Ch(palette[i], 16)), GifByteType(Ch(palette[i], 8)), GifByteType(Ch(palette[i], 0))};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, w, h, 8, transparent ? transIndex : 0, map);
    if (frames.size() > 1) {
        const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        // Sub-block 1 with a repeat count of zero, which means looping without end.
        const GifByteType loop[] = {1, 0, 0};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, sizeof app, app);
        EGifPutExtensionBlock(gif, sizeof loop, loop);
        EGifPutExtensionTrailer(gif);
    }
    std::vector<GifPixelType> row(size_t(w), 0);
    for (const Frame& f : frames) {
        GraphicsControlBlock gcb{};
        // Clears a frame before the next one, so that old pixels do not show through transparent
        // places.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.UserInputFlag = false;
        // GIF counts delays in hundredths of a second: 100 ms becomes 10, and anything under 10 ms
        // becomes 0.
        gcb.DelayTime = f.delayMs / 10;
        gcb.TransparentColor = transparent ? transIndex : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t c = f.image.At(x, y);
                row[size_t(x)] = (f.image.hasAlpha && Ch(c, 24) < 128) ? GifPixelType(transIndex) : indexOf(c);
            }
            EGifPutLine(gif, row.data(), w);
        }
    }
    // Closing writes the end of the stream into out and frees gif, so out is complete from here
    // on.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

std::string EncodeJpeg(const Image& img, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // With mem null, libjpeg allocates the buffer and leaves it to the caller, hence the free at
    // the end.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(img.width);
    cinfo.image_height = JDIMENSION(img.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(size_t(img.width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < img.width; ++x) {
            // Alpha is dropped, not blended, so a translucent picture has to go through Flatten
            // first.
            const uint32_t c = img.At(x, int(cinfo.next_scanline));
            row[size_t(x) * 3] = (unsigned char)Ch(c, 16);
            row[size_t(x) * 3 + 1] = (unsigned char)Ch(c, 8);
            row[size_t(x) * 3 + 2] = (unsigned char)Ch(c, 0);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The copy has to wait for jpeg_finish_compress, which flushes the last data and sets the
    // final size.
    std::string out(reinterpret_cast<char*>(mem), memSize);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}

} // namespace paint
