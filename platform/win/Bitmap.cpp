// Bitmaps: DIB sections, compatible and monochrome bitmaps, row access and
// the DIB row transfers (GetDIBits, SetDIBitsToDevice).

#include "platform/win/Font.h"
#include "platform/win/GdiInternal.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace win {

using namespace gdi;

namespace {

// A large block's pages asked for in one call. Only a hint: an older kernel
// refuses it and the pages fault in as they are painted.
void MapAtOnce(void* p, size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    constexpr uintptr_t kPage = 4096;
    constexpr size_t kWorthIt = 64 * 1024;
    if (bytes < kWorthIt)
        return;
    // The range is cut inwards to whole pages, because madvise needs a page-aligned start and the
    // pages at either end may hold other heap data. A block of 0x20000 bytes at 0x10010 gives
    // 0x11000 to 0x30000.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
    if (to > from)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// The pixel blocks of pictures that went, oldest first. Only blocks of a
// page or more are worth keeping; past the bound the oldest go, so blocks of
// sizes no picture asks for again do not hold the place for good. An idle
// block is poisoned for the address sanitizer, so a picture used after it
// went is still reported.
class IdleBlocks {
public:
    static IdleBlocks& Get()
    {
        // Never destroyed: pictures may go during the exit's destructors.
        static IdleBlocks* idle = new IdleBlocks;
        return *idle;
    }

    // Hands over a zeroed block of exactly count pixels, or nullptr when none is kept and the
    // caller must allocate. A larger block is not used for a smaller request, so the count given
    // back later still tells the block's true size.
    uint32_t* Take(size_t count)
    {
        uint32_t* p = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The newest first: a window made again asks for what the last
            // one left.
            const auto it = std::find_if(blocks_.rbegin(), blocks_.rend(),
                                         [&](const Block& b) { return b.count == count; });
            if (it == blocks_.rend())
                return nullptr;
            p = it->p;
            // A reverse iterator's base() points one element past the one it names, so stepping on
            // first gives the forward iterator of the found block itself.
            blocks_.erase(std::next(it).base());
            bytes_ -= count * sizeof(uint32_t);
        }
        // Runs outside the lock, since a block off the list can't be reached by another thread.
        // The unpoisoning has to come before the memset, which would otherwise be reported.
        ASAN_UNPOISON_MEMORY_REGION(p, count * sizeof(uint32_t));
        std::memset(p, 0, count * sizeof(uint32_t));
        return p;
    }

    // Takes ownership of p, which must come from the malloc family because it ends in std::free. A
    // block above kMost is freed at once: keeping it would push out all the others and then
    // itself.
    void Give(uint32_t* p, size_t count)
    {
        const size_t bytes = count * sizeof(uint32_t);
        if (bytes < kLeast || bytes > kMost) {
            std::free(p);
            return;
        }
        // Evicted blocks are collected here and freed after the lock is released, so other threads
        // don't wait for the allocator.
        std::list<Block> gone;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ASAN_POISON_MEMORY_REGION(p, bytes);
            blocks_.push_back(Block{p, count});
            bytes_ += bytes;
            // With 30 MiB idle, a 4 MiB block brings the total to 34 MiB, and blocks leave from
            // the front until at most 32 MiB remain. The new one is at the back and fits the bound
            // alone, so it stays.
            while (bytes_ > kMost) {
                bytes_ -= blocks_.front().count * sizeof(uint32_t);
                gone.splice(gone.end(), blocks_, blocks_.begin());
            }
        }
        for (const Block& b : gone) {
            ASAN_UNPOISON_MEMORY_REGION(b.p, b.count * sizeof(uint32_t));
            std::free(b.p);
        }
    }

private:
    struct Block {
        uint32_t* p;
        size_t count; // of pixels
    };
    static constexpr size_t kLeast = 4096;
    // About what a room window's pictures take.
    static constexpr size_t kMost = size_t{32} << 20;
    std::mutex mutex_;
    std::list<Block> blocks_;
    // Always the byte sum of the blocks in blocks_; both change together under mutex_.
    size_t bytes_ = 0;
};

} // namespace

namespace gdi {

// The deleter carries the pixel count because the raw pointer doesn't tell the size that Give
// needs.
void SurfacePixels::Free::operator()(uint32_t* p) const { IdleBlocks::Get().Give(p, count); }

// Releases the old pixels before asking for new ones, so clearing to the same size can get its own
// block straight back from the idle list. A count of 0 leaves the surface without pixels.
void SurfacePixels::Zero(size_t count)
{
    taken_.clear();
    zero_.reset();
    if (count == 0)
        return;
    if (uint32_t* kept = IdleBlocks::Get().Take(count)) {
        zero_ = std::unique_ptr<uint32_t, Free>(kept, Free{count});
    } else {
        zero_ = std::unique_ptr<uint32_t, Free>(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))),
                                                Free{count});
        if (!zero_)
            throw std::bad_alloc();
        // Only fresh memory needs this; a kept block has already had all its pages touched by the
        // memset in Take.
        MapAtOnce(zero_.get(), count * sizeof(uint32_t));
    }
}

} // namespace gdi

namespace {

// Larger pictures than any screen or skin strip are refused rather than
// attempted (sizes may come from files).
constexpr int kMaxSide = 1 << 16;
// 2^26 pixels take 256 MiB at four bytes each. Two sides at the limit would make 2^32 pixels, so
// the side limit alone is not enough; at full width 65536, at most 1024 rows pass.
constexpr int64_t kMaxPixels = int64_t{1} << 26;

// Zero sides are allowed and give a bitmap without pixels. The product is taken in 64 bits, as
// 65536 * 65536 overflows an int.
bool SizeOk(int w, int h)
{
    return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide && int64_t{w} * h <= kMaxPixels;
}

// A zero-filled bitmap, or one over the pixels in take (exactly w x h of
// them, which it takes over; left alone when no bitmap is made).
BitmapObject* MakeBitmap(int w, int h, bool mono, bool dib, HBITMAP* out, std::vector<uint32_t>* take = nullptr)
{
    *out = 0;
    // Meaningless for negative sides, but nothing uses it until SizeOk has passed.
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (!SizeOk(w, h) || (take && take->size() != count))
        return nullptr;
    auto o = std::make_unique<BitmapObject>();
    o->surf = std::make_shared<Surface>();
    o->surf->width = w;
    o->surf->height = h;
    o->surf->mono = mono;
    if (take)
        o->surf->pixels.Take(*take);
    else
        o->surf->pixels.Zero(count);
    o->dib = dib;
    // Fetched before the move, which leaves o empty; the object then belongs to the handle table.
    BitmapObject* raw = o.get();
    *out = GdiAdd(std::move(o));
    return raw;
}

// The surface still belongs to the bitmap object, so the pointer must not be kept beyond it. Any
// handle that is not a bitmap gives nullptr.
Surface* SurfaceOf(HBITMAP bmp)
{
    auto* b = GdiGetAs<BitmapObject>(bmp, GdiKind::Bitmap);
    return b ? b->surf.get() : nullptr;
}

// DIB rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4
// gives 16 bytes.
int64_t RowBytes(int64_t width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

} // namespace

// MakeBitmap sets h to 0 on failure, so h is defined on every path. A valid bitmap with a zero
// side returns a handle but a null *bits.
HBITMAP CreateDIBSection32(int width, int height, uint32_t** bits)
{
    HBITMAP h;
    BitmapObject* b = MakeBitmap(width, height, false, true, &h);
    if (bits)
        *bits = b && !b->surf->pixels.empty() ? b->surf->pixels.data() : nullptr;
    return h;
}

// The vector must hold exactly width * height elements, six for 2 x 3; otherwise the result is 0
// and the caller keeps its pixels.
HBITMAP CreateDIBSection32(int width, int height, std::vector<uint32_t>& pixels, uint32_t** bits)
{
    HBITMAP h;
    BitmapObject* b = MakeBitmap(width, height, false, true, &h, &pixels);
    if (bits)
        *bits = b && !b->surf->pixels.empty() ? b->surf->pixels.data() : nullptr;
    return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first, so each refusal below leaves the caller a null pointer rather than a stale
    // one.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section != 0)
        return 0;
    const BITMAPINFOHEADER& bh = info->bmiHeader;
    // INT32_MIN is refused because its negation, taken below, doesn't fit an int.
    if (bh.biSize < sizeof(BITMAPINFOHEADER) || bh.biBitCount != 32 || bh.biCompression != BI_RGB ||
        bh.biHeight == INT32_MIN)
        return 0;
    uint32_t* p = nullptr;
    HBITMAP h = CreateDIBSection32(bh.biWidth, bh.biHeight < 0 ? -bh.biHeight : bh.biHeight, &p);
    if (bits)
        *bits = p;
    return h;
}

// The DC plays no part: the bitmap is 32-bit colour whatever the DC holds. As it is not a DIB,
// GetObject reports no bmBits for it.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    HBITMAP h;
    MakeBitmap(width, height, false, false, &h);
    return h;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits)
{
    if (planes != 1 || (bpp != 1 && bpp != 32))
        return 0;
    HBITMAP h;
    BitmapObject* b = MakeBitmap(width, height, bpp == 1, false, &h);
    if (!b || !bits)
        return h;
    Surface& s = *b->surf;
    const auto* src = static_cast<const unsigned char*>(bits);
    if (bpp == 32) {
        // 32-bit source rows have no padding, so bits must supply width * height * 4 bytes.
        std::memcpy(s.pixels.data(), src, s.pixels.size() * 4);
        return h;
    }
    // A width of 10 gives (10 + 15) / 16 * 2 = 2 bytes a row. The leftmost pixel is the top bit of
    // the first byte, and each bit is widened to a whole white or black pixel.
    size_t stride = static_cast<size_t>((width + 15) / 16) * 2; // mono rows pad to 16 bits
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = src + stride * static_cast<size_t>(y);
        uint32_t* out = s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0x00FFFFFFu : 0u;
    }
    return h;
}

// With a null out it returns the size needed; otherwise it copies the whole structure or, if size
// is too small, nothing and returns 0. Fonts give a LOGFONTA and bitmaps a BITMAP; other kinds of
// object give 0.
int GetObject(HGDIOBJ obj, int size, void* out)
{
    if (GdiGetAs<GdiObject>(obj, GdiKind::Font)) {
        LOGFONTA lf;
        if (!GetFontLogFont(obj, &lf))
            return 0;
        if (!out)
            return static_cast<int>(sizeof lf);
        if (size < static_cast<int>(sizeof lf))
            return 0;
        std::memcpy(out, &lf, sizeof lf);
        return static_cast<int>(sizeof lf);
    }
    auto* b = GdiGetAs<BitmapObject>(obj, GdiKind::Bitmap);
    if (!b)
        return 0;
    if (!out)
        return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP)))
        return 0;
    BITMAP bm;
    bm.bmWidth = b->surf->width;
    bm.bmHeight = b->surf->height;
    bm.bmBitsPixel = b->surf->mono ? 1 : 32;
    // A monochrome bitmap reports the packed row size, 4 bytes for 17 pixels, although the surface
    // stores a full uint32_t per pixel. Its bytes therefore can't be found by applying this stride
    // to the stored pixels.
    bm.bmWidthBytes = b->surf->mono ? ((b->surf->width + 15) / 16) * 2 : b->surf->width * 4;
    bm.bmBits = b->dib && !b->surf->pixels.empty() ? b->surf->pixels.data() : nullptr;
    std::memcpy(out, &bm, sizeof bm);
    return static_cast<int>(sizeof bm);
}

DibPixels GetBitmapPixels(HBITMAP bmp)
{
    Surface* s = SurfaceOf(bmp);
    // Monochrome bitmaps and bad handles come back with no pixels and zero sizes; an empty colour
    // bitmap has no pixels either but keeps its width and height. The last member counts pixels,
    // not bytes.
    if (!s || s->mono || s->pixels.empty())
        return DibPixels{nullptr, s && !s->mono ? s->width : 0, s && !s->mono ? s->height : 0,
                         s && !s->mono ? s->width : 0};
    return DibPixels{s->pixels.data(), s->width, s->height, s->width};
}

bool IsMonochromeBitmap(HBITMAP bmp)
{
    Surface* s = SurfaceOf(bmp);
    return s && s->mono;
}

// A bad handle gives nullptr. A row out of range stops at the assert where asserts are on, and
// gives nullptr where NDEBUG turns them off.
uint32_t* GetBitmapScanLine(HBITMAP bmp, int y)
{
    Surface* s = SurfaceOf(bmp);
    if (!s)
        return nullptr;
    assert(y >= 0 && y < s->height && "scan line out of range");
    if (y < 0 || y >= s->height)
        return nullptr;
    return s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width);
}

uint32_t* GetBitmapPixelPtr(HBITMAP bmp, int x, int y)
{
    Surface* s = SurfaceOf(bmp);
    if (!s)
        return nullptr;
    assert(x >= 0 && x < s->width && y >= 0 && y < s->height && "pixel out of range");
    if (x < 0 || x >= s->width || y < 0 || y >= s->height)
        return nullptr;
    return s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width) + static_cast<size_t>(x);
}

// Has two uses: with null bits it only fills in the header with the bitmap's size and 32-bit
// format; with a buffer it copies scan lines in the format the header asks for and returns how
// many.
int GetDIBits(HDC, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    Surface* s = SurfaceOf(bmp);
    if (!s || !info || usage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& bh = info->bmiHeader;
    if (!bits) {
        bh.biSize = sizeof(BITMAPINFOHEADER);
        bh.biWidth = s->width;
        bh.biHeight = s->height;
        bh.biPlanes = 1;
        bh.biBitCount = 32;
        bh.biCompression = BI_RGB;
        bh.biSizeImage = static_cast<DWORD>(RowBytes(s->width, 32) * s->height);
        return s->height;
    }
    if ((bh.biBitCount != 24 && bh.biBitCount != 32) || bh.biCompression != BI_RGB || bh.biWidth != s->width ||
        bh.biHeight == 0 || bh.biHeight == INT32_MIN)
        return 0;
    int h = s->height;
    bool bottomUp = bh.biHeight > 0;
    if (start >= static_cast<UINT>(h))
        return 0;
    UINT n = std::min<UINT>(lines, static_cast<UINT>(h) - start);
    int64_t rowBytes = RowBytes(s->width, bh.biBitCount);
    auto* out = static_cast<unsigned char*>(bits);
    for (UINT i = 0; i < n; ++i) {
        int scan = static_cast<int>(start + i);
        // In a bottom-up DIB scan 0 is the bottom row, so with h = 10 it reads surface row 9.
        int y = bottomUp ? h - 1 - scan : scan;
        const uint32_t* src = s->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->width);
        unsigned char* row = out + static_cast<size_t>(rowBytes) * i;
        if (bh.biBitCount == 32) {
            std::memcpy(row, src, static_cast<size_t>(s->width) * 4);
            continue;
        }
        for (int x = 0; x < s->width; ++x) {
            // 24-bit DIB pixels are stored blue, green, red, and the surface keeps blue in the low
            // byte; the top byte is dropped.
            row[3 * x] = static_cast<unsigned char>(src[x]);
            row[3 * x + 1] = static_cast<unsigned char>(src[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(src[x] >> 16);
        }
        // Zeroes the row padding so the caller's buffer holds no leftover bytes: one byte for 5
        // pixels, 15 used of 16.
        std::memset(row + 3 * static_cast<size_t>(s->width), 0, static_cast<size_t>(rowBytes - 3 * int64_t{s->width}));
    }
    return static_cast<int>(n);
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hgt, int srcX, int srcY, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage)
{
    Dc* dc = GetDc(h);
    if (!dc || !bits || !info || usage != DIB_RGB_COLORS)
        return 0;
    const BITMAPINFOHEADER& bh = info->bmiHeader;
    if ((bh.biBitCount != 24 && bh.biBitCount != 32) || bh.biCompression != BI_RGB || bh.biWidth <= 0 ||
        bh.biHeight == 0 || bh.biHeight == INT32_MIN)
        return 0;
    int64_t imgW = bh.biWidth;
    int64_t imgH = bh.biHeight < 0 ? -int64_t{bh.biHeight} : bh.biHeight;
    bool bottomUp = bh.biHeight > 0;
    if (startScan >= imgH || lines == 0)
        return 0;
    // bits starts at scan startScan, not at scan 0, and holds at most the scans left in the image
    // from there.
    int64_t scans = std::min<int64_t>(lines, imgH - startScan);
    int64_t rowBytes = RowBytes(imgW, bh.biBitCount);
    int bpp = bh.biBitCount / 8;
    const auto* base = static_cast<const unsigned char*>(bits);
    Target t = dc->GetTarget();
    // The destination box, cut to the part whose source pixels exist.
    Box dst = ToPixels(*dc, x, y, int64_t{x} + w, int64_t{y} + hgt);
    // With dst.l = 100 and srcX = 20, the image's left edge lies at 80. An image 50 wide then
    // covers 80 to 130, so the intersection leaves columns 100 to 130 and no read goes past a
    // source row.
    int64_t dx0 = dst.l - srcX, dy0 = dst.t - srcY; // pixel position of image (0,0)
    dst = Intersect(dst, Box{dx0, dy0, dx0 + imgW, dy0 + imgH});
    ForEachClip(*dc, dst, [&](int x0, int y0, int x1, int y1) {
        for (int py = y0; py < y1; ++py) {
            int64_t iy = py - dy0;
            int64_t scan = bottomUp ? imgH - 1 - iy : iy;
            // Rows the buffer doesn't hold stay as they were. For a bottom-up image of 10 rows
            // with scans 0 to 3 supplied, only image rows 6 to 9 are painted.
            if (scan < startScan || scan >= startScan + scans)
                continue;
            const unsigned char* row = base + rowBytes * (scan - startScan);
            uint32_t* out = t.Row(py);
            for (int px = x0; px < x1; ++px) {
                const unsigned char* p = row + (px - dx0) * bpp;
                // Built byte by byte because 24-bit pixels don't start on four-byte boundaries;
                // their top byte becomes 0.
                uint32_t v = bpp == 4 ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                         uint32_t{p[3]} << 24)
                                      : (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
                out[px] = t.mono ? MonoPixel(PixelToColor(v)) : v;
            }
        }
    });
    // Counts the scans available in the buffer, not the rows painted, so clipping doesn't lower
    // the result.
    return static_cast<int>(std::min<int64_t>(scans, INT32_MAX));
}

} // namespace win
