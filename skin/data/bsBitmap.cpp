/*
 * Keeps a picture as one block of 32-bit pixels that is reached both directly and through a memory
 * DC, and draws, fills and blurs it. Drawing clips first, then picks a row routine from a table
 * held in one shared state object, so switching the blend variant affects later draws everywhere.
 * That state also lists the bitmaps that have had a DC, which lets a draw aimed at a DC become a
 * draw between pixel arrays. SetSize must have succeeded before there is anything to draw on; the
 * operations do nothing on an empty bitmap. Release undoes the canvas, DC and pixel handle in that
 * order.
 */
#include "skin/data/bsBitmap.h"

#include "platform/components/Canvas.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- row routines ---------------------------------------------------------

namespace {

// The weights add up to 255 but the sum is divided by 256, so results come out slightly dark:
// white over white at a = 128 gives (255 * 128 + 255 * 127) >> 8 = 254. The early return for a =
// 255 keeps opaque pixels exact.
inline TbsColor BlendPixelPlain(TbsColor s, TbsColor d)
{
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= ((sc * a + dc * (255 - a)) >> 8) << shift;
    }
    return out;
}

inline TbsColor BlendPixelSimd(TbsColor s, TbsColor d)
{
    const uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    // Alpha runs through the same formula as the colours, so the result need not be opaque: a =
    // 128 over alpha 255 gives (128 * 128 + 255 * 128) >> 8 = 191. The weights add up to 256, so a
    // channel reaches at most 65280 >> 8 = 255 and cannot carry into its neighbour.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= ((sc * a + dc * (256 - a)) >> 8) << shift;
    }
    return out;
}

// Pixels that match the key leave the destination as it was; the others arrive with alpha 255,
// whatever alpha the source held.
void CopyRowTransparentImpl(const TbsColor* src, TbsColor* dst, int count)
{
    for (int i = 0; i < count; ++i)
        if ((src[i] & 0x00FFFFFFu) != kbsTransparentKey) dst[i] = src[i] | 0xFF000000u;
}

void CopyRowImpl(const TbsColor* src, TbsColor* dst, int count)
{
    // The count test must come before the cast, since a negative count would turn into a huge
    // size_t.
    if (src == dst || count <= 0) return;
    win::CopyPixels(dst, src, static_cast<size_t>(count));
}

void FillRowImpl(TbsColor* dst, int count, TbsColor color)
{
    if (count > 0) std::fill(dst, dst + count, color);
}

// Does no clipping: the caller must pass coordinates that lie inside the array.
void FillBitsRectImpl(TbsColor* bits, int width, TbsColor color, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        FillRowImpl(bits + static_cast<size_t>(y) * width + x1, x2 - x1 + 1, color);
}

void SetAlphaRowImpl(TbsColor* dst, int count, uint8_t alpha)
{
    const TbsColor a = static_cast<TbsColor>(alpha) << 24;
    for (int i = 0; i < count; ++i) dst[i] = (dst[i] & 0x00FFFFFFu) | a;
}

bool DetectMMX()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("mmx");
#else
    return false;
#endif
}

// useMMX has to be declared before table, because members are initialised in declaration order and
// the table's initialiser reads it.
struct UnitState {
    bool useMMX = DetectMMX();
    TbsRowRoutines table{useMMX ? &BlendRowSimd : &BlendRowPlain, &CopyRowTransparentImpl, &CopyRowImpl,
                         &FillRowImpl, &FillBitsRectImpl, &SetAlphaRowImpl};
    // The TbsBitmaps that own a DC, so a draw onto a DC finds its bitmap.
    std::vector<TbsBitmap*> registry;
};

// The state is built on the first call, so a bitmap constructed during static initialisation
// elsewhere still finds a working table and registry.
UnitState& Unit()
{
    static UnitState state;
    return state;
}

} // namespace

void BlendRowPlain(const TbsColor* src, TbsColor* dst, int count)
{
    for (int i = 0; i < count; ++i) dst[i] = BlendPixelPlain(src[i], dst[i]);
}

void BlendRowSimd(const TbsColor* src, TbsColor* dst, int count)
{
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: ((S - D) * a + D * 256) >> 8
    // wraps in 16 bits, but the true value is below 65536, so the low 16 bits
    // shifted right are exact.
    const __m128i zero = _mm_setzero_si128();
    const __m128i ff = _mm_set1_epi32(255);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i a32 = _mm_srli_epi32(s, 24);
        const __m128i is0 = _mm_cmpeq_epi32(a32, zero);
        const __m128i is255 = _mm_cmpeq_epi32(a32, ff);
        // Four fully transparent pixels need no store, and four opaque ones below are stored as
        // they are; only mixed or partly transparent groups pay for the arithmetic.
        if (_mm_movemask_epi8(is0) == 0xFFFF) continue;
        if (_mm_movemask_epi8(is255) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        // Copies each alpha into both 16-bit halves of its pixel, 0x00000080 becoming 0x00800080.
        // The unpacks then double that, so all four channel lanes of a pixel are multiplied by its
        // own alpha.
        const __m128i a16 = _mm_or_si128(a32, _mm_slli_epi32(a32, 16));
        const __m128i aLo = _mm_unpacklo_epi32(a16, a16);
        const __m128i aHi = _mm_unpackhi_epi32(a16, a16);
        const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
        const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
        // With S = 0, D = 255, a = 128 the product -32640 wraps to 32896, adding 65280 wraps to
        // 32640, and the shift gives 127, as BlendPixelSimd does. The shift must be the logical
        // one, because sums above 32767 would count as negative in an arithmetic shift.
        const __m128i rLo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sLo, dLo), aLo), _mm_slli_epi16(dLo, 8)), 8);
        const __m128i rHi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(sHi, dHi), aHi), _mm_slli_epi16(dHi, 8)), 8);
        __m128i r = _mm_packus_epi16(rLo, rHi);
        r = _mm_or_si128(_mm_and_si128(is0, d), _mm_andnot_si128(is0, r));
        // The formula is not exact for a = 255: S = 255 over D = 0 would give 65025 >> 8 = 254.
        // Opaque pixels in a mixed group are therefore taken straight from the source.
        r = _mm_or_si128(_mm_and_si128(is255, s), _mm_andnot_si128(is255, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), r);
    }
#endif
    // Handles the last 0 to 3 pixels, or the whole row without SSE2, with the same rounding, so a
    // pixel's result does not depend on its place in the row.
    for (; i < count; ++i) dst[i] = BlendPixelSimd(src[i], dst[i]);
}

const TbsRowRoutines& RowRoutines() { return Unit().table; }
bool UseMMX() { return Unit().useMMX; }

TbsBlendVariant CurrentBlendVariant()
{
    return Unit().table.BlendRow == &BlendRowSimd ? TbsBlendVariant::Simd : TbsBlendVariant::Plain;
}

// Changes the shared table only; UseMMX keeps reporting what the processor offers.
void SelectBlendVariant(TbsBlendVariant variant)
{
    Unit().table.BlendRow = variant == TbsBlendVariant::Simd ? &BlendRowSimd : &BlendRowPlain;
}

bool IsMsimg32Loaded() { return true; }
const TAlphaBlendFunc AlphaBlendFunc = &win::AlphaBlend;

// ---- TbsBitmap -------------------------------------------------------------

// The canvas asks for the DC whenever it has none; Release hands the DC
// back first, so the canvas never keeps tools selected into a deleted DC.
class TbsBitmap::Canvas : public TCanvas {
public:
    explicit Canvas(TbsBitmap& owner) : owner_(owner) {}

protected:
    void CreateHandle() override
    {
        if (owner_.dc_) SetHandle(owner_.dc_);
    }

private:
    // The bitmap owns its canvas and can be neither copied nor moved, so this reference stays
    // valid for the canvas's lifetime.
    TbsBitmap& owner_;
};

TbsBitmap::TbsBitmap() = default;

TCanvas* TbsBitmap::GetCanvas()
{
    if (!canvas_) canvas_ = std::make_unique<Canvas>(*this);
    return canvas_.get();
}

void TbsBitmap::Draw(TCanvas* canvas, int x, int y) const
{
    if (!canvas) return;
    // Going through the DC means that a canvas belonging to another TbsBitmap is recognised in
    // DrawRectToDC and drawn pixel-wise.
    const win::HDC dc = canvas->GetHandle();
    if (dc) DrawToDC(dc, x, y);
}

TbsBitmap::~TbsBitmap()
{
    // The registry holds bare pointers, so the entry must go before the object does; otherwise a
    // later DrawRectToDC would read a dead bitmap.
    if (registered_) {
        auto& reg = Unit().registry;
        reg.erase(std::remove(reg.begin(), reg.end(), this), reg.end());
    }
    Release();
}

// Can be called repeatedly, since each handle is zeroed after it is freed. Width and height are
// left alone, so callers must reset them.
void TbsBitmap::Release()
{
    if (canvas_) canvas_->SetHandle(0);
    if (dc_) {
        // GDI does not delete a bitmap that is still selected into a DC, so the DC's original
        // bitmap goes back before either is deleted.
        if (oldBitmap_) win::SelectObject(dc_, oldBitmap_);
        win::DeleteDC(dc_);
    }
    if (handle_) win::DeleteObject(handle_);
    dc_ = 0;
    handle_ = 0;
    oldBitmap_ = 0;
    bits_ = nullptr;
}

void TbsBitmap::SetSize(int newWidth, int newHeight)
{
    // abs of INT_MIN does not exist; no bitmap is that large anyway.
    if (newWidth == 0 || newHeight == 0 || newWidth == INT32_MIN || newHeight == INT32_MIN) return;
    newWidth = std::abs(newWidth);
    newHeight = std::abs(newHeight);
    // At an unchanged size the old pixels stay as they are; Renew is the call that also clears
    // them.
    if (newWidth == width_ && newHeight == height_ && handle_) return;

    Release();
    // The sizes are zeroed before anything can throw and set again only at the end, so a failure
    // never leaves dimensions without pixels behind them.
    width_ = 0;
    height_ = 0;
    uint32_t* bits = nullptr;
    win::HBITMAP bmp = win::CreateDIBSection32(newWidth, newHeight, &bits);
    if (!bmp || !bits) {
        if (bmp) win::DeleteObject(bmp);
        throw EbsBitmapError("Can't allocate the DIB handle");
    }
    // The handle must be stored before SelectIntoNewDC, which selects it and, on failure, frees it
    // through Release.
    handle_ = bmp;
    bits_ = bits;
    SelectIntoNewDC();
    // Registration happens once per object and outlasts Release, so a registered bitmap may have
    // no DC for a while.
    if (!registered_) {
        Unit().registry.push_back(this);
        registered_ = true;
    }
    width_ = newWidth;
    height_ = newHeight;
}

// Needs handle_ set and dc_ already cleared. The new DC is stored in the members only after the
// selection worked, so Release in the failure path has just the pixel handle to free.
void TbsBitmap::SelectIntoNewDC()
{
    win::HDC dc = win::CreateCompatibleDC(0);
    win::HGDIOBJ old = dc ? win::SelectObject(dc, handle_) : 0;
    // Covers both failures, because old is also 0 when no DC was made. After the delete, dc serves
    // only to choose the error text.
    if (!old) {
        if (dc) win::DeleteDC(dc);
        Release();
        width_ = 0;
        height_ = 0;
        throw EbsBitmapError(dc ? "Can't bslect an object into DC" : "Can't create compatible DC");
    }
    dc_ = dc;
    oldBitmap_ = old;
}

void TbsBitmap::Renew(int newWidth, int newHeight)
{
    Name.clear();
    AlphaBlend = false;
    Transparent = false;
    // The canvas must let go of the DC before it is deleted. Dropping the canvas as well makes the
    // next GetCanvas start with fresh drawing tools.
    if (canvas_) canvas_->SetHandle(0);
    canvas_.reset();
    // The INT32_MIN tests come before std::abs, which has no valid result for that value. Such a
    // size, or a 0, ends up in SetSize after the Release and is ignored there, so the bitmap
    // becomes empty, whereas SetSize alone would keep the old picture.
    if (!handle_ || newWidth == INT32_MIN || newHeight == INT32_MIN || std::abs(newWidth) != width_ ||
        std::abs(newHeight) != height_) {
        Release();
        width_ = 0;
        height_ = 0;
        SetSize(newWidth, newHeight);
        return;
    }
    // A new DC: what was selected into or set on the last one goes with it.
    win::SelectObject(dc_, oldBitmap_);
    win::DeleteDC(dc_);
    dc_ = 0;
    oldBitmap_ = 0;
    // A bitmap can be selected into only one DC at a time, so the old DC had to give it up first.
    SelectIntoNewDC();
    std::memset(bits_, 0, static_cast<size_t>(width_) * static_cast<size_t>(height_) * sizeof(TbsColor));
}

void TbsBitmap::Assign(const TbsBitmap& source)
{
    if (&source == this) return;
    SetSize(source.width_, source.height_);
    // An empty source has sizes of 0, which SetSize ignores, so this bitmap then keeps its own
    // picture, Name and flags.
    if (Empty() || source.Empty()) return;
    std::memcpy(bits_, source.bits_, static_cast<size_t>(width_) * height_ * sizeof(TbsColor));
    Name = source.Name;
    Transparent = source.Transparent;
    AlphaBlend = source.AlphaBlend;
}

void TbsBitmap::AssignBitmap(win::HBITMAP source, bool withAlpha)
{
    win::BITMAP info;
    if (!win::GetObject(source, sizeof(info), &info)) return;
    SetSize(info.bmWidth, info.bmHeight);
    // SetSize ignores a 0 and drops signs, so the sizes are compared again before copying with the
    // source's dimensions.
    if (Empty() || width_ != info.bmWidth || height_ != info.bmHeight) return;
    // Through a DC, so monochrome bitmaps convert like any other copy.
    win::HDC src = win::CreateCompatibleDC(0);
    win::HGDIOBJ old = win::SelectObject(src, source);
    if (old) {
        win::BitBlt(dc_, 0, 0, width_, height_, src, 0, 0, win::SRCCOPY);
        win::SelectObject(src, old);
    }
    win::DeleteDC(src);
    // Without real alpha the fourth byte means nothing after the copy, and a 0 there would make
    // the pixel vanish in an alpha-blended draw.
    if (withAlpha)
        CheckAlphaBlend();
    else
        SetAlpha(255);
}

TbsColor* TbsBitmap::GetScanLine(int y) const
{
    // Coordinates are the caller's duty. The pointer is good until the pixels are reallocated or
    // freed, as by SetSize to another size.
    assert(y >= 0 && y < height_);
    return bits_ + static_cast<size_t>(y) * width_;
}

TbsColor* TbsBitmap::GetPixelPtr(int x, int y) const
{
    assert(x >= 0 && x < width_ && y >= 0 && y < height_);
    return bits_ + static_cast<size_t>(y) * width_ + x;
}

void TbsBitmap::SetAlpha(uint8_t alpha)
{
    if (Empty()) return;
    // Rows have no padding, so the whole picture can be treated as one long row.
    RowRoutines().SetAlphaRow(bits_, width_ * height_, alpha);
}

// Limits each colour channel to the pixel's alpha, as premultiplied pixels require: 0x40FF2010
// becomes 0x40402010.
void TbsBitmap::ClampColorToAlpha()
{
    if (Empty()) return;
    const size_t n = static_cast<size_t>(width_) * height_;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = bits_[i], a = p >> 24;
        const uint32_t r = std::min((p >> 16) & 0xFF, a), g = std::min((p >> 8) & 0xFF, a),
                       b = std::min(p & 0xFF, a);
        bits_[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

void TbsBitmap::CheckAlphaBlend()
{
    AlphaBlend = false;
    if (Empty()) return;
    const size_t n = static_cast<size_t>(width_) * height_;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = bits_[i] >> 24;
        // Only partial alpha counts. A picture whose alphas are all 0 or 255 leaves the flag false
        // and is not drawn blended.
        if (a != 0 && a != 255) {
            AlphaBlend = true;
            return;
        }
    }
}

void TbsBitmap::SetTransparentColor(TbsColor color)
{
    Transparent = false;
    if (Empty()) return;
    // Signed values are needed because the differences below can be negative. For a red of 100,
    // reds from 95 to 105 match and 94 does not. Transparent turns true only if some pixel matched
    // in all three channels.
    const int cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    const size_t n = static_cast<size_t>(width_) * height_;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = bits_[i];
        if (std::abs(static_cast<int>((p >> 16) & 0xFF) - cr) < 6 &&
            std::abs(static_cast<int>((p >> 8) & 0xFF) - cg) < 6 && std::abs(static_cast<int>(p & 0xFF) - cb) < 6) {
            bits_[i] = kbsTransparentKey;
            Transparent = true;
        }
    }
}

void TbsBitmap::FillRect(const win::RECT& rect, TbsColor color)
{
    if (Empty()) return;
    const win::RECT bounds{0, 0, width_, height_};
    win::RECT r;
    // The fill routine and GetPixelPtr do not clip, so the rectangle is cut to the bitmap here.
    if (!win::IntersectRect(&r, &rect, &bounds)) return;
    const auto& rt = RowRoutines();
    // With AlphaBlend the colour is mixed over the existing pixels according to its alpha, using
    // one prepared row for every line. Otherwise the value replaces them, alpha byte included.
    if (AlphaBlend) {
        TArrayOfseColor row(static_cast<size_t>(r.right - r.left));
        rt.FillRow(row.data(), static_cast<int>(row.size()), color);
        for (int y = r.top; y < r.bottom; ++y) rt.BlendRow(row.data(), GetPixelPtr(r.left, y), r.right - r.left);
    } else {
        // The rectangle's right and bottom are exclusive while the routine's limits are inclusive:
        // a right of 5 fills up to column 4.
        rt.FillBitsRect(bits_, width_, color, r.left, r.top, r.right - 1, r.bottom - 1);
    }
}

void TbsBitmap::DrawToDC(win::HDC dc, int x, int y) const
{
    DrawRectToDC(dc, x, y, win::RECT{0, 0, width_, height_});
}

void TbsBitmap::DrawRectToDC(win::HDC dc, int x, int y, const win::RECT& srcRect) const
{
    if (Empty()) return;
    for (TbsBitmap* target : Unit().registry) {
        // Registered bitmaps without a DC hold 0 here, so the second test keeps a dc of 0 from
        // matching one of them.
        if (target->dc_ == dc && target->dc_) {
            win::POINT org;
            win::GetWindowOrgEx(dc, &org);
            // Turns logical coordinates into pixel positions: with a window origin of 10, x = 15
            // lands in column 5.
            DrawRectToBitmap(*target, x - org.x, y - org.y, srcRect);
            return;
        }
    }
    const int w = srcRect.right - srcRect.left, h = srcRect.bottom - srcRect.top;
    if (w <= 0 || h <= 0) return;
    // Keyed bitmaps go on to TransparentBlt, as IsMsimg32Loaded returns true. Giving temp a size
    // adds it to the registry, which must not happen inside the loop above because growing the
    // vector would invalidate the iteration.
    if (AlphaBlend || (Transparent && !IsMsimg32Loaded())) {
        // Only the destination area is copied out, changed and put back.
        TbsBitmap temp;
        temp.SetSize(w, h);
        win::BitBlt(temp.dc_, 0, 0, w, h, dc, x, y, win::SRCCOPY);
        DrawRectToBitmap(temp, 0, 0, srcRect);
        win::BitBlt(dc, x, y, w, h, temp.dc_, 0, 0, win::SRCCOPY);
    } else if (Transparent) {
        win::TransparentBlt(dc, x, y, w, h, dc_, srcRect.left, srcRect.top, w, h, kbsTransparentKey);
    } else {
        win::SetStretchBltMode(dc, win::COLORONCOLOR);
        win::StretchBlt(dc, x, y, w, h, dc_, srcRect.left, srcRect.top, w, h, win::SRCCOPY);
    }
}

void TbsBitmap::DrawToBitmap(TbsBitmap& dest, int x, int y) const
{
    DrawRectToBitmap(dest, x, y, win::RECT{0, 0, width_, height_});
}

void TbsBitmap::DrawRectToBitmap(TbsBitmap& dest, int x, int y, const win::RECT& srcRect) const
{
    if (Empty() || dest.Empty()) return;
    // A source rectangle that reaches outside the picture is refused whole, not trimmed; only the
    // destination side is clipped.
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > width_ || srcRect.bottom > height_ ||
        srcRect.right <= srcRect.left || srcRect.bottom <= srcRect.top)
        return;
    const win::RECT dstRect{x, y, x + (srcRect.right - srcRect.left), y + (srcRect.bottom - srcRect.top)};
    const win::RECT bounds{0, 0, dest.width_, dest.height_};
    win::RECT clip;
    if (!win::IntersectRect(&clip, &dstRect, &bounds)) return;
    // Whatever was clipped off the left or top is skipped in the source too: drawing source column
    // 10 at x = -3 starts at column 10 + 0 + 3 = 13.
    const int sx = srcRect.left + clip.left - dstRect.left, sy = srcRect.top + clip.top - dstRect.top;
    const auto& rt = RowRoutines();
    auto row = AlphaBlend ? rt.BlendRow : Transparent ? rt.CopyRowTransparent : rt.CopyRow;
    const int w = clip.right - clip.left;
    // When moving down by one row, top-first order would overwrite row 1 with row 0 before row 1
    // had been read, and row 0 would spread through the area.
    if (&dest == this && !AlphaBlend && !Transparent && sy < clip.top) {
        // Overlapping copy within one bitmap, downwards: bottom rows first.
        for (int r = clip.bottom - clip.top - 1; r >= 0; --r)
            row(GetPixelPtr(sx, sy + r), dest.GetPixelPtr(clip.left, clip.top + r), w);
        return;
    }
    for (int r = 0; r < clip.bottom - clip.top; ++r)
        row(GetPixelPtr(sx, sy + r), dest.GetPixelPtr(clip.left, clip.top + r), w);
}

// ---- whole-bitmap operations -------------------------------------------------

void BlurBitmap(TbsBitmap& bitmap, int radius)
{
    if (radius <= 0 || bitmap.Empty()) return;
    const int w = bitmap.Width(), h = bitmap.Height();
    // Beyond this the kernel is far wider than any picture; it only bounds
    // the work and the sums.
    radius = std::min(radius, 4096);
    const int div = 2 * radius + 1;
    // This is the sum of the triangle weights: for radius 2, 1 + 2 + 3 + 2 + 1 = 9 = 3 * 3. At the
    // largest radius a weighted sum can exceed 32 bits signed, hence int64_t.
    const int64_t divSum = int64_t(radius + 1) * (radius + 1);
    // Divisions by (R + 1)^2 come from a table while it stays small.
    std::vector<uint8_t> dv;
    // True up to radius 63. A sum is at most 255 * divSum, so it always falls inside the 256 *
    // divSum entries.
    if (divSum <= 4096) {
        dv.resize(static_cast<size_t>(256 * divSum));
        for (size_t i = 0; i < dv.size(); ++i) dv[i] = static_cast<uint8_t>(i / divSum);
    }
    auto divide = [&](int64_t v) -> int32_t {
        return dv.empty() ? static_cast<int32_t>(v / divSum) : dv[static_cast<size_t>(v)];
    };

    // The running triangle sum of `lanes` independent lines of `len` values
    // each: line l's value i is at in[i * step + l], its result goes to
    // out[i * step + l]. The rows pass runs one lane at a time; the columns
    // pass runs all columns side by side, so both read memory in order.
    // sum: the weighted sum; add: the incoming half (d > 0); sub: the
    // outgoing half (d <= 0); the stack holds the 2R + 1 values in the window.
    auto pass = [&](const auto* in, auto* out, int len, int lanes, size_t step) {
        using Out = std::remove_reference_t<decltype(*out)>;
        std::vector<int64_t> sum(static_cast<size_t>(lanes)), add(static_cast<size_t>(lanes)),
            sub(static_cast<size_t>(lanes));
        std::vector<int32_t> stack(static_cast<size_t>(div) * lanes);
        // Fills the window for position 0, with places before the line taking its first value and
        // places past the end its last. The centre counts towards sub, because its weight falls at
        // the next step.
        for (int i = -radius; i <= radius; ++i) {
            const auto* src = in + static_cast<size_t>(std::clamp(i, 0, len - 1)) * step;
            int32_t* slot = &stack[static_cast<size_t>(i + radius) * lanes];
            const int weight = radius + 1 - std::abs(i);
            for (int l = 0; l < lanes; ++l) {
                slot[l] = src[l];
                sum[l] += int64_t(src[l]) * weight;
                (i > 0 ? add : sub)[l] += src[l];
            }
        }
        // sp: the window's centre slot; oldest: the slot leaving it.
        int sp = radius, oldest = 0;
        // One step right lowers each weight in sub by one and raises each in add by one. For
        // values 0, 40, 80 and radius 1, sum starts at 40 and gives 40 / 4 = 10; adding 40 + 80
        // makes it 160, which gives 40 for the middle value.
        for (int x = 0; x < len; ++x) {
            Out* dst = out + static_cast<size_t>(x) * step;
            const auto* next = in + static_cast<size_t>(std::min(x + radius + 1, len - 1)) * step;
            int32_t* slot = &stack[static_cast<size_t>(oldest) * lanes];
            for (int l = 0; l < lanes; ++l) {
                dst[l] = static_cast<Out>(divide(sum[l]));
                // The order matters: sub still includes the oldest value here, taking its weight
                // from 1 to 0 before it is dropped, and the new value joins add before add goes
                // into sum, so it enters with weight 1.
                sum[l] -= sub[l];
                sub[l] -= slot[l];
                slot[l] = next[l];
                add[l] += next[l];
                sum[l] += add[l];
            }
            if (++oldest == div) oldest = 0;
            if (++sp == div) sp = 0;
            // The value now at the centre has reached its peak weight and changes from the rising
            // half to the falling one.
            const int32_t* centre = &stack[static_cast<size_t>(sp) * lanes];
            for (int l = 0; l < lanes; ++l) {
                sub[l] += centre[l];
                add[l] -= centre[l];
            }
        }
    };

    // R, G, B of each pixel side by side as bytes (every result of a pass
    // is 0..255); the rows pass runs a row's three channels as three lanes
    // of stride 3. The buffers are kept for the next call: fresh pages cost
    // more than the blur.
    const size_t n = static_cast<size_t>(w) * h;
    thread_local std::vector<uint8_t> ch, tmp;
    // The buffers only grow and may hold leftovers from a larger picture. That does no harm, as
    // the first n * 3 bytes of each are written before they are read.
    if (ch.size() < n * 3) {
        ch.resize(n * 3);
        tmp.resize(n * 3);
    }
    const TbsColor* bits = bitmap.Bits();
    for (size_t i = 0; i < n; ++i) {
        ch[i * 3] = static_cast<uint8_t>(bits[i] >> 16);
        ch[i * 3 + 1] = static_cast<uint8_t>(bits[i] >> 8);
        ch[i * 3 + 2] = static_cast<uint8_t>(bits[i]);
    }
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(y) * w * 3;
        pass(ch.data() + row, tmp.data() + row, w, 3, 3);
    }
    // Each of the w * 3 channel columns is a lane here, and the result goes back into ch, whose
    // row data is no longer needed.
    pass(tmp.data(), ch.data(), h, w * 3, static_cast<size_t>(w) * 3);
    TbsColor* out = bitmap.Bits();
    for (size_t i = 0; i < n; ++i)
        out[i] = 0xFF000000u | (uint32_t(ch[i * 3]) << 16) | (uint32_t(ch[i * 3 + 1]) << 8) | uint32_t(ch[i * 3 + 2]);
}

void AlphaFromMask(TbsBitmap& bitmap, const TbsBitmap& mask)
{
    if (bitmap.Empty() || mask.Empty()) return;
    for (int y = 0; y < bitmap.Height(); ++y) {
        TbsColor* row = bitmap.GetScanLine(y);
        const TbsColor* mrow = mask.GetScanLine(std::min(y, mask.Height() - 1));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TbsColor m = mrow[std::min(x, mask.Width() - 1)];
            // The mask's own alpha is ignored: 0x00FF8000 gives (255 + 128 + 0) / 3 = 127.
            const uint32_t a = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
            row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
}

void PremultiplyAlpha(TbsBitmap& bitmap)
{
    if (bitmap.Empty()) return;
    TbsColor* bits = bitmap.Bits();
    const size_t n = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = bits[i], a = p >> 24;
        uint32_t out = a << 24;
        // Doubling and adding 255 before dividing by 510 rounds to nearest in integers: channel
        // 100 at alpha 130 gives 26255 / 510 = 51, where plain division by 255 would give 50. A
        // second call would darken the colours again.
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((p >> shift) & 0xFF) * a * 2 + 255) / 510) << shift;
        bits[i] = out;
    }
}

void AlphaFromMaskPremultiplied(TbsBitmap& bitmap, const TbsBitmap& mask)
{
    // The alpha has to be in place first, since the second step multiplies by it.
    AlphaFromMask(bitmap, mask);
    PremultiplyAlpha(bitmap);
}

TbsColor ColorToBsColor(win::COLORREF color)
{
    // Red and blue change places and the top byte of the input is dropped: 0x00102030 becomes
    // 0xFF302010.
    return 0xFF000000u | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
