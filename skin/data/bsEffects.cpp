/*
 * Holds a 24-bit picture in memory, top row first, and applies transitions and colour effects to
 * it in place. Pixels come in from a GDI bitmap and go out to a device context; in between, the
 * morph methods bring in a second picture of the same size, with kf, held to 0..1, saying how far
 * to go. If the sizes differ or the picture is empty, they change nothing. The noise generator is
 * the one state that pictures share.
 */
#include "skin/data/bsEffects.h"

#include "platform/win/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

// Far beyond any control or frame; keeps a bad size from asking for gigabytes.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Nearest with ties to even (the default rounding mode), then 0..255.
// rint rounds in the current mode like nearbyint without saving the
// floating-point environment, which costs more than the rounding itself.
inline uint8_t RoundClamp(long double v)
{
    const long double r = std::rint(v);
    // Written as a negation so that NaN gives 0 too; the cast below would be undefined for it.
    if (!(r > 0)) return 0;
    if (r >= 255) return 255;
    return static_cast<uint8_t>(r);
}

inline double ClampKf(double kf)
{
    // Tested first because std::clamp hands NaN back, and turning NaN into an int in RoundInt is
    // undefined.
    if (std::isnan(kf)) return 0;
    return std::clamp(kf, 0.0, 1.0);
}

// round(v) as the transitions take it: nearest, ties to even, in extended.
inline int RoundInt(long double v) { return static_cast<int>(std::rint(v)); }

// One generator with a fixed seed serves all pictures, so each AddNoise goes on where the last one
// stopped, unless SetEffectNoiseSeed restarts it.
std::mt19937& NoiseGenerator()
{
    static std::mt19937 gen(0x5EED);
    return gen;
}

} // namespace

void SetEffectNoiseSeed(uint32_t seed) { NoiseGenerator().seed(seed); }

TbsEffectBmp::TbsEffectBmp(int width, int height)
{
    // The product is taken in 64 bits, as 100000 x 100000 would overflow an int. 8192 x 8192 is
    // exactly 2^26 and still passes. A refused size leaves bits_ empty.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return;
    width_ = width;
    height_ = height;
    // GDI wants rows padded to a multiple of 4 bytes, which this sum always is: width 5 gives 15 +
    // 1 = 16, width 3 gives 9 + 3 = 12.
    rowSize_ = 3 * width + width % 4;
    bits_.assign(static_cast<size_t>(rowSize_) * height_, 0);
}

TbsEffectBmp TbsEffectBmp::CreateFromHandle(win::HBITMAP bitmap)
{
    win::BITMAP info;
    if (!win::GetObject(bitmap, sizeof(info), &info)) return TbsEffectBmp(0, 0);
    TbsEffectBmp bmp(info.bmWidth, info.bmHeight);
    if (bmp.bits_.empty()) return bmp;
    win::BITMAPINFO bi{};
    bi.bmiHeader.biWidth = bmp.width_;
    // A negative height asks GDI for the top row first, so the buffer starts with the top of the
    // picture.
    bi.bmiHeader.biHeight = -bmp.height_;
    bi.bmiHeader.biBitCount = 24;
    win::GetDIBits(0, bitmap, 0, static_cast<win::UINT>(bmp.height_), bmp.bits_.data(), &bi, win::DIB_RGB_COLORS);
    return bmp;
}

// The bytes lie blue, green, red, so the value reads 0xRRGGBB; a Windows COLORREF has red in the
// low byte instead.
uint32_t TbsEffectBmp::Pixel(int x, int y) const
{
    const uint8_t* p = At(x, y);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

void TbsEffectBmp::SetPixel(int x, int y, uint32_t rgb)
{
    uint8_t* p = At(x, y);
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
}

void TbsEffectBmp::Draw(win::HDC dc, int x, int y) const
{
    if (bits_.empty()) return;
    win::BITMAPINFO bi{};
    bi.bmiHeader.biWidth = width_;
    bi.bmiHeader.biHeight = -height_;
    bi.bmiHeader.biBitCount = 24;
    win::SetDIBitsToDevice(dc, x, y, static_cast<win::DWORD>(width_), static_cast<win::DWORD>(height_), 0, 0, 0,
                           static_cast<win::UINT>(height_), bits_.data(), &bi, win::DIB_RGB_COLORS);
}

// Also false for an empty picture, so code past this check has at least one row and one column.
bool TbsEffectBmp::SameSize(const TbsEffectBmp& other) const
{
    return width_ == other.width_ && height_ == other.height_ && !bits_.empty();
}

// Handles one-column pictures for the side effects, whose clamp to 1..width_ - 1 would have its
// bounds reversed, which std::clamp doesn't allow. Returns true once it has done a plain Morph
// instead.
bool TbsEffectBmp::TooNarrow(const TbsEffectBmp& toBmp, double kf)
{
    if (width_ >= 2) return false;
    Morph(toBmp, kf);
    return true;
}

namespace {

// table[o << 8 | n] = RoundClamp((1 - k) * o + k * n), as the extended sum
// gives it. Doubles get the same nearest integer except where the sum lies
// within a hair of a half (their error is below 1e-12): those few entries
// are taken in extended precision, so ties still round to even exactly.
void MorphTable(long double k, uint8_t* table)
{
    const long double ik = 1 - k;
    const double kd = static_cast<double>(k), ikd = static_cast<double>(ik);
    double b[256];
    for (int n = 0; n < 256; ++n) b[n] = kd * n;
    for (int o = 0; o < 256; ++o) {
        const double a = ikd * o;
        uint8_t* row = table + (size_t(o) << 8);
        bool nearHalf = false;
        for (int n = 0; n < 256; ++n) {
            // Adding 0.5 and truncating sends ties up: with k = 0.5, o = 0 and n = 1 the sum 0.5
            // gives 1. The fraction f is then 0, which marks the row for the second pass, where
            // RoundClamp gives the even 0.
            const double v = a + b[n] + 0.5; // >= 0.5 - 1e-12
            const int r = static_cast<int>(v);
            const double f = v - r;
            nearHalf |= f < 1e-9 || f > 1 - 1e-9;
            row[n] = static_cast<uint8_t>(std::min(r, 255));
        }
        if (!nearHalf) continue;
        for (int n = 0; n < 256; ++n) {
            const double v = a + b[n] + 0.5;
            const double f = v - static_cast<int>(v);
            if (f < 1e-9 || f > 1 - 1e-9) row[n] = RoundClamp(ik * o + k * n);
        }
    }
}

} // namespace

void TbsEffectBmp::Morph(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp)) return;
    const long double k = ClampKf(kf), ik = 1 - k;
    const size_t rowBytes = 3 * static_cast<size_t>(width_);
    // Big pictures look every (old, new) pair up in a table made once per call.
    if (int64_t(rowBytes) * height_ > 65536) {
        // Filling the table takes 65536 steps, so it pays only beyond that many bytes: 200 x 100
        // pixels (60000 bytes) are blended directly, 200 x 120 (72000) use the table.
        std::vector<uint8_t> table(65536);
        MorphTable(k, table.data());
        for (int y = 0; y < height_; ++y) {
            uint8_t* d = At(0, y);
            const uint8_t* s = toBmp.At(0, y);
            for (size_t i = 0; i < rowBytes; ++i) d[i] = table[size_t(d[i]) << 8 | s[i]];
        }
        return;
    }
    for (int y = 0; y < height_; ++y) {
        uint8_t* d = At(0, y);
        const uint8_t* s = toBmp.At(0, y);
        for (size_t i = 0; i < rowBytes; ++i) d[i] = RoundClamp(ik * d[i] + k * s[i]);
    }
}

// o is the weight of the old picture: 0 copies the column from toBmp, 1 leaves it as it is.
void TbsEffectBmp::BlendColumn(const TbsEffectBmp& toBmp, int x, long double o)
{
    for (int y = 0; y < height_; ++y) {
        uint8_t* d = At(x, y);
        const uint8_t* s = toBmp.At(x, y);
        for (int c = 0; c < 3; ++c) d[c] = RoundClamp(o * d[c] + (1 - o) * s[c]);
    }
}

void TbsEffectBmp::BlendRow(const TbsEffectBmp& toBmp, int y, long double o)
{
    uint8_t* d = At(0, y);
    const uint8_t* s = toBmp.At(0, y);
    for (int i = 0; i < 3 * width_; ++i) d[i] = RoundClamp(o * d[i] + (1 - o) * s[i]);
}

void TbsEffectBmp::MorphGrad(const TbsEffectBmp& toBmp, double kf)
{
    if (width_ < height_)
        MorphVGrad(toBmp, kf);
    else
        MorphHGrad(toBmp, kf);
}

void TbsEffectBmp::MorphHGrad(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp)) return;
    // The middle turns new and the old weight rises towards both sides. For width 10 and kf 0.4, a
    // = 4 and half = 3: columns 3 to 7 are copied, columns 2, 1 and 0 keep 1/3, 2/3 and all of the
    // old picture, and columns 8 and 9 keep 1/3 and 2/3.
    const int a = RoundInt(static_cast<long double>(width_) * ClampKf(kf));
    const int half = (width_ - a) / 2;
    const long double step = half == 0 ? 1.0L : 1.0L / half;
    const int left = std::max(0, width_ / 2 - a / 2), right = std::min(width_ - 1, width_ / 2 + a / 2);
    for (int y = 0; y < height_; ++y)
        std::memcpy(At(left, y), toBmp.At(left, y), 3 * static_cast<size_t>(right - left + 1));
    long double o = 0;
    for (int x = left; x >= 0; --x) {
        BlendColumn(toBmp, x, o);
        o = std::min(1.0L, o + step);
    }
    o = 0;
    for (int x = right; x < width_; ++x) {
        BlendColumn(toBmp, x, o);
        o = std::min(1.0L, o + step);
    }
}

void TbsEffectBmp::MorphVGrad(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp)) return;
    const int a = RoundInt(static_cast<long double>(height_) * ClampKf(kf));
    const int half = (height_ - 1 - a) / 2;
    // A step of 0 keeps o at 0, so rows outside the copied band turn wholly new. Height 10 and kf
    // 0.9 give a = 9 and half = 0: rows 1 to 9 are copied and row 0 is replaced by the loop.
    const long double step = half == 0 ? 0.0L : 1.0L / half;
    const int top = std::max(0, height_ / 2 - a / 2), bottom = std::min(height_ - 1, height_ / 2 + a / 2);
    for (int y = top; y <= bottom; ++y) std::memcpy(At(0, y), toBmp.At(0, y), 3 * static_cast<size_t>(width_));
    long double o = 0;
    for (int y = top; y >= 0; --y) {
        BlendRow(toBmp, y, o);
        o = std::min(1.0L, o + step);
    }
    o = 0;
    for (int y = bottom; y < height_; ++y) {
        BlendRow(toBmp, y, o);
        o = std::min(1.0L, o + step);
    }
}

void TbsEffectBmp::MorphLeftGrad(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp) || TooNarrow(toBmp, kf)) return;
    // At least 1, so the step never divides by 0. Width 10 and kf 0.5 give a = 5 and step 0.2:
    // column 0 is all new, column 2 keeps 0.4 of the old picture and column 5 keeps it whole.
    const int a = std::clamp(RoundInt(static_cast<long double>(width_) * ClampKf(kf)), 1, width_ - 1);
    const long double step = 1.0L / a;
    long double o = 0;
    for (int x = 0; x <= a; ++x) {
        BlendColumn(toBmp, x, o);
        o = std::min(1.0L, o + step);
    }
}

void TbsEffectBmp::MorphRightGrad(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp) || TooNarrow(toBmp, kf)) return;
    // The left end of the ramp, capped so that width_ - b stays at least 1 for the division.
    const int b = std::clamp(width_ - RoundInt(static_cast<long double>(width_) * ClampKf(kf)), 0, width_ - 1);
    const long double step = 1.0L / (width_ - b);
    long double o = 0;
    for (int x = width_ - 1; x >= b; --x) {
        BlendColumn(toBmp, x, o);
        o = std::min(1.0L, o + step);
    }
}

void TbsEffectBmp::MorphPush(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp)) return;
    // Width 10 and kf 0.3 give a = 3: old columns 0 to 5 move to 4 to 9, then new columns 6 to 9
    // fill 0 to 3. The move needs memmove because its ranges can overlap, and it must run before
    // the copy overwrites the start of the row.
    const int a = std::clamp(RoundInt(static_cast<long double>(width_) * ClampKf(kf)), 0, width_ - 1);
    for (int y = 0; y < height_; ++y) {
        // The old row moves right by a + 1 columns; the right end of the new
        // row enters from the left.
        std::memmove(At(a + 1, y), At(0, y), 3 * static_cast<size_t>(width_ - a - 1));
        std::memcpy(At(0, y), toBmp.At(width_ - 1 - a, y), 3 * static_cast<size_t>(a + 1));
    }
}

void TbsEffectBmp::MorphLeftSlide(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp) || TooNarrow(toBmp, kf)) return;
    const int a = std::clamp(RoundInt(static_cast<long double>(width_) * ClampKf(kf)), 1, width_ - 1);
    // The old picture stays put under the new one. With width 10 and a = 4, new columns 6 to 9
    // show at 0 to 3.
    for (int y = 0; y < height_; ++y) std::memcpy(At(0, y), toBmp.At(width_ - a, y), 3 * static_cast<size_t>(a));
}

void TbsEffectBmp::MorphRightSlide(const TbsEffectBmp& toBmp, double kf)
{
    if (!SameSize(toBmp) || TooNarrow(toBmp, kf)) return;
    const int a = std::clamp(RoundInt(static_cast<long double>(width_) * ClampKf(kf)), 1, width_ - 1);
    for (int y = 0; y < height_; ++y) std::memcpy(At(width_ - a, y), toBmp.At(0, y), 3 * static_cast<size_t>(a));
}

namespace {

// Calls f just 256 times to fill a table, then maps every channel byte through it; the padding at
// the row ends isn't touched.
template <class F>
void MapChannels(std::vector<uint8_t>& bits, int width, int height, int rowSize, F f)
{
    uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = f(c);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bits.data() + static_cast<size_t>(y) * rowSize;
        for (int i = 0; i < 3 * width; ++i) p[i] = table[p[i]];
    }
}

} // namespace

void TbsEffectBmp::ChangeBrightness(double kf)
{
    const long double k = ClampKf(kf);
    // Moves each channel towards 255: with k = 0.5, 100 becomes 177.5, which rounds to the even
    // 178.
    MapChannels(bits_, width_, height_, rowSize_, [k](int c) { return RoundClamp((1 - k) * c + k * 255); });
}

void TbsEffectBmp::ChangeDarkness(double kf)
{
    const long double k = ClampKf(kf);
    MapChannels(bits_, width_, height_, rowSize_, [k](int c) { return RoundClamp((1 - k) * c); });
}

void TbsEffectBmp::Invert()
{
    MapChannels(bits_, width_, height_, rowSize_, [](int c) { return static_cast<uint8_t>(255 - c); });
}

void TbsEffectBmp::GrayScale()
{
    // The products only depend on the channel: take them from tables.
    long double r[256], g[256], b[256];
    for (int c = 0; c < 256; ++c) {
        r[c] = 0.3L * c;
        g[c] = 0.59L * c;
        b[c] = 0.11L * c;
    }
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint8_t* p = At(x, y);
            // The weights add up to 1, so white stays 255 and a grey keeps its value. p[2] is red
            // and p[0] is blue.
            const uint8_t v = RoundClamp(r[p[2]] + g[p[1]] + b[p[0]]);
            p[0] = p[1] = p[2] = v;
        }
}

void TbsEffectBmp::AddNoise(int amount)
{
    if (amount <= 0) return;
    std::uniform_int_distribution<int> dist(0, amount - 1);
    auto& gen = NoiseGenerator();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // One offset for all three channels shifts the brightness rather than a single colour.
            // Amount 10 gives -5 to 4, amount 5 gives -2 to 2.
            const int d = dist(gen) - amount / 2;
            uint8_t* p = At(x, y);
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::clamp(p[c] + d, 0, 255));
        }
}

void TbsEffectBmp::SplitBlur(int amount)
{
    if (amount == 0 || bits_.empty()) return;
    for (int y = 0; y < height_; ++y) {
        int y1 = y - amount, y2 = y + amount;
        if (y1 < 0) y1 = y;
        if (y2 >= height_) y2 = height_ - y;
        // Amounts as large as the picture would name rows outside it.
        y1 = std::clamp(y1, 0, height_ - 1);
        y2 = std::clamp(y2, 0, height_ - 1);
        for (int x = 0; x < width_; ++x) {
            int x1 = x - amount, x2 = x + amount;
            if (x1 < 0) x1 = x;
            if (x2 >= width_) x2 = width_ - x;
            x1 = std::clamp(x1, 0, width_ - 1);
            x2 = std::clamp(x2, 0, width_ - 1);
            const uint8_t *p11 = At(x1, y1), *p12 = At(x1, y2), *p21 = At(x2, y1), *p22 = At(x2, y2);
            uint8_t* p = At(x, y);
            // Four bytes add up to at most 1020, so the shift brings the average back into 0..255.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p11[c] + p12[c] + p21[c] + p22[c]) >> 2);
        }
    }
}

// Turns counter-clockwise: in a 4 x 3 picture the top right pixel (3, 0) lands at (0, 0). dest
// must already have the swapped size, or it is left as it was.
void TbsEffectBmp::RotateLeft(TbsEffectBmp& dest) const
{
    if (bits_.empty() || dest.width_ != height_ || dest.height_ != width_) return;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) std::memcpy(dest.At(y, width_ - 1 - x), At(x, y), 3);
}

// Turns clockwise: in a 4 x 3 picture the top left pixel (0, 0) lands at (2, 0), the top right of
// the 3 x 4 result.
void TbsEffectBmp::RotateRight(TbsEffectBmp& dest) const
{
    if (bits_.empty() || dest.width_ != height_ || dest.height_ != width_) return;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) std::memcpy(dest.At(height_ - 1 - y, x), At(x, y), 3);
}

void TbsEffectBmp::FlipVertical(TbsEffectBmp& dest) const
{
    // dest must be another picture: in place, the lower rows would be read after the upper ones
    // had overwritten them.
    if (bits_.empty() || dest.width_ != width_ || dest.height_ != height_ || &dest == this) return;
    for (int y = 0; y < height_; ++y) std::memcpy(dest.At(0, height_ - 1 - y), At(0, y), 3 * static_cast<size_t>(width_));
}
