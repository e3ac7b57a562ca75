/*
 * Converts colours between packed TColor, RGB bytes, integer HSV and floating HSL. The free
 * functions do the RGB-side arithmetic and share HueFraction. TPSPColor builds on them: its
 * setters store the form they are given and derive the other two, so the three belong together
 * after a call. A value written straight into one of its public fields is not carried over to the
 * others.
 */
#include "skin/boxes/bsPSPColor.h"

#include <algorithm>
#include <cmath>

namespace {

// The clamp comes before the cast because a double too large or too small for uint8_t has no
// defined result. Byte(127.5) gives 128, Byte(0.5) gives 0.
uint8_t Byte(double x) { return static_cast<uint8_t>(std::clamp(std::nearbyint(x), 0.0, 255.0)); }
int Nearest(double x) { return static_cast<int>(std::nearbyint(x)); }

// The hue fraction (0 <= h < 1) of a colour that is not grey; d = max - min.
double HueFraction(double r, double g, double b, double max, double d)
{
    double h;
    if (r == max) h = (g - b) / d;
    else if (g == max) h = 2 + (b - r) / d;
    else h = 4 + (r - g) / d;
    // Sixths of the circle become a fraction. With red strongest and more blue than green the
    // value is negative: (1, 0, 0.5) gives -0.5, then -0.083, and the wrap makes it 0.917.
    h /= 6;
    if (h < 0) h += 1;
    return h;
}

} // namespace

TRGBBytes ColorToRGBBytes(TColor color)
{
    const auto c = static_cast<uint32_t>(color);
    return TRGBBytes{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

TColor RGBBytesToColor(uint8_t r, uint8_t g, uint8_t b) { return r + g * 256 + b * 65536; }

THSLValue RGBToHSL(uint8_t R, uint8_t G, uint8_t B)
{
    const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    THSLValue v;
    v.L = (max + min) / 2;
    if (max == min) return v;
    const double d = max - min;
    v.S = v.L < 0.5 ? d / (max + min) : d / (2 - max - min);
    v.H = HueFraction(r, g, b, max, d);
    return v;
}

void RGBToHSV(uint8_t R, uint8_t G, uint8_t B, int& h, int& s, int& v)
{
    const int max = std::max({R, G, B}), min = std::min({R, G, B});
    const int d = max - min;
    // A grey has no hue, so h keeps what the caller put there and has to hold a value beforehand.
    if (d == 0) {
        s = 0;
        v = Nearest(R * 100 / 255.0);
        return;
    }
    s = Nearest(double(d) / max * 100);
    v = Nearest(max / 255.0 * 100);
    const double r = R / 255.0, g = G / 255.0, b = B / 255.0;
    const double fmax = std::max({r, g, b}), fmin = std::min({r, g, b});
    // Pure blue gives 2/3 * 359 = 239.3, so h is 239; HSVToRGB turns that back into (0, 4, 255).
    h = Nearest(HueFraction(r, g, b, fmax, fmax - fmin) * 359);
}

TRGBBytes HSVToRGB(int H, int S, int V)
{
    const double s = S / 100.0;
    const double v = (V * 255) / 100.0;
    const double h = H / 360.0;
    if (s == 0) return TRGBBytes{Byte(v), Byte(v), Byte(v)};
    const double x = h * 6;
    // i is the sixth of the circle and f the position within it. H from 0 to 359 keeps i in 0..5,
    // and default takes 5.
    const int i = static_cast<int>(std::floor(x));
    const double f = x - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return TRGBBytes{Byte(v), Byte(t), Byte(p)};
    case 1: return TRGBBytes{Byte(q), Byte(v), Byte(p)};
    case 2: return TRGBBytes{Byte(p), Byte(v), Byte(t)};
    case 3: return TRGBBytes{Byte(p), Byte(q), Byte(v)};
    case 4: return TRGBBytes{Byte(t), Byte(p), Byte(v)};
    default: return TRGBBytes{Byte(v), Byte(p), Byte(q)};
    }
}

THSLValue TPSPColor::ColorToHSL(TColor color)
{
    const TRGBBytes b = ColorToRGBBytes(color);
    return RGBToHSL(b.R, b.G, b.B);
}

TRGBBytes TPSPColor::HSLToRGBBytes(const THSLValue& hsl)
{
    if (hsl.S == 0) return TRGBBytes{Byte(hsl.L * 255), Byte(hsl.L * 255), Byte(hsl.L * 255)};
    // m2 is the strongest channel and m1 the weakest: pure red has L 0.5 and S 1, so m2 is 1 and
    // m1 is 0.
    const double m2 = hsl.L <= 0.5 ? hsl.L * (1 + hsl.S) : hsl.L + hsl.S - hsl.L * hsl.S;
    const double m1 = 2 * hsl.L - m2;
    auto hueToValue = [&](double h) {
        if (h < 0) h += 1;
        else if (h > 1) h -= 1;
        double v;
        if (6 * h < 1) v = m1 + (m2 - m1) * 6 * h;
        else if (2 * h < 1) v = m2;
        else if (3 * h < 2) v = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
        else v = m1;
        return Byte(v * 255);
    };
    return TRGBBytes{hueToValue(hsl.H + 1.0 / 3), hueToValue(hsl.H), hueToValue(hsl.H - 1.0 / 3)};
}

TRGBBytes TPSPColor::HSLToBytes(const THSLValue& hsl)
{
    return TRGBBytes{Byte(hsl.H * 255), Byte(hsl.S * 255), Byte(hsl.L * 255)};
}

THSLValue TPSPColor::BytesToHSL(const TRGBBytes& b) { return THSLValue{b.R / 255.0, b.G / 255.0, b.B / 255.0}; }

void TPSPColor::SetRGB(TColor color)
{
    FRGB = ColorToRGBBytes(color);
    FHSL = ColorToHSL(color);
    HSLBytes = HSLToBytes(FHSL);
}

void TPSPColor::SetHSL(const THSLValue& value)
{
    // Kept as given and not read back from FRGB: with S 0 the bytes are grey, and RGBToHSL would
    // return hue 0.
    FHSL = value;
    FRGB = HSLToRGBBytes(FHSL);
    HSLBytes = HSLToBytes(FHSL);
}

void TPSPColor::SetHSLBytes(int32_t packed)
{
    HSLBytes = ColorToRGBBytes(packed);
    FHSL = BytesToHSL(HSLBytes);
    FRGB = HSLToRGBBytes(FHSL);
}
