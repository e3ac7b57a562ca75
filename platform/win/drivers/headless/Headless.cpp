// The headless display. Frames presented by the window system are copied
// here; the desktop is composed on demand, bottom window first.

#include "platform/win/drivers/headless/Headless.h"

#include "platform/win/Encoding.h"
#include "platform/win/Png.h"
#include "platform/win/Region.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace win::headless {

namespace {

// A frame's copy is read only when a test looks at the screen: its stores
// bypass the cache, so they neither fetch the old pixels nor push out the
// pictures the next paint draws from.
void CopyFrame(uint32_t* to, const uint32_t* from, size_t n)
{
#if defined(__SSE2__)
    size_t i = 0;
    // Streaming stores need a 16-byte aligned target, so up to three pixels are copied singly
    // first. The source may stay unaligned because it is read with loadu.
    while (i < n && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0) {
        to[i] = from[i];
        ++i;
    }
    // Each round moves 16 pixels (64 bytes). With an aligned target and n = 37, two rounds copy 32
    // pixels and the last loop copies 5.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 12));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 4), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 8), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 12), d);
    }
    // Streaming stores are weakly ordered; the fence completes them before any later store, such
    // as the mutex release that lets another thread read the frame.
    _mm_sfence();
    for (; i < n; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, n * sizeof(uint32_t));
#endif
}

// The last frame presented for a window and how to blend it. pixels holds width * height values,
// row after row without padding, and stays empty until a frame arrives.
struct Window {
    TopLevelInfo info;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // shape counts only while this is true; a frame without a shape leaves the old region in
    // place.
    bool shaped = false;
    Region shape;
    bool perPixel = false;
    BYTE alpha = 255;
};

// Keeps a copy of each window's last frame and builds pictures from the copies on request. m_
// guards the screen, the windows and their order; wm_ guards only the wake flag, so a thread
// waiting for events does not hold up Present or Compose.
class HeadlessDriver : public Driver {
public:
    const char* Name() const override { return "headless"; }
    bool Open() override { return true; }
    SIZE ScreenSize() override
    {
        std::lock_guard<std::mutex> lock(m_);
        return screen_;
    }
    RECT WorkArea() override
    {
        std::lock_guard<std::mutex> lock(m_);
        return work_;
    }
    void WindowCreated(const TopLevelInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_);
        windows_[info.hwnd].info = info;
    }
    void WindowChanged(const TopLevelInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_);
        // Only info is replaced, so the pixels from the last Present survive a move or a change of
        // visibility.
        windows_[info.hwnd].info = info;
    }
    void WindowDestroyed(HWND h) override
    {
        std::lock_guard<std::mutex> lock(m_);
        windows_.erase(h);
        order_.erase(std::remove(order_.begin(), order_.end(), h), order_.end());
    }
    void ZOrderChanged(const std::vector<HWND>& topFirst) override
    {
        std::lock_guard<std::mutex> lock(m_);
        order_ = topFirst;
    }
    void Present(HWND h, const FrameImage& f) override
    {
        std::lock_guard<std::mutex> lock(m_);
        Window& w = windows_[h];
        // An empty frame changes nothing in the picture: the earlier pixels, shape and alpha stay.
        if (!f.pixels.bits || f.pixels.width <= 0 || f.pixels.height <= 0) return;
        // A frame of the size already held takes only its changed part.
        RECT part{0, 0, f.pixels.width, f.pixels.height};
        const bool held = w.width == f.pixels.width && w.height == f.pixels.height &&
                          w.pixels.size() == static_cast<size_t>(w.width) * static_cast<size_t>(w.height);
        if (held) {
            // The dirty rectangle is clipped to the frame: in a 100 x 50 frame, {-5, 10, 120, 60}
            // becomes {0, 10, 100, 50}. CopyPart relies on this, as it checks no bounds.
            part = RECT{std::max<LONG>(0, f.dirty.left), std::max<LONG>(0, f.dirty.top),
                        std::min<LONG>(w.width, f.dirty.right), std::min<LONG>(w.height, f.dirty.bottom)};
        }
        w.width = f.pixels.width;
        w.height = f.pixels.height;
        const size_t count = static_cast<size_t>(w.width) * static_cast<size_t>(w.height);
        // One block copy works only when the source rows have no padding, that is, when the stride
        // (counted in pixels) equals the width.
        if (!held && f.pixels.stride == w.width) {
            // A new size takes the whole frame in one copy, not zeros first.
            w.pixels.assign(f.pixels.bits, f.pixels.bits + count);
        } else {
            w.pixels.resize(count);
            std::vector<RECT> pieces{part};
            // A buffer of a new size needs every pixel, so the dirty area narrows the copy only
            // when the old frame is held.
            if (held && f.dirtyArea) {
                // Only what changed, where the window system knows it.
                Region changed;
                // The region is copied first because Intersect changes it, while dirtyArea belongs
                // to the caller.
                pixman_region32_copy(changed.get(), const_cast<pixman_region32_t*>(f.dirtyArea));
                changed.Intersect(Region(part));
                pieces = changed.Rects();
            }
            for (const RECT& piece : pieces)
                CopyPart(w, f, piece);
        }
        // Shape and alpha are taken from every non-empty frame, even if no pixel changed.
        w.shaped = f.shape != nullptr;
        if (f.shape) pixman_region32_copy(w.shape.get(), const_cast<pixman_region32_t*>(f.shape));
        w.perPixel = f.perPixelAlpha;
        w.alpha = f.constantAlpha;
    }

    // Source and target use the same coordinates. The caller must already have set w.width and
    // sized w.pixels.
    static void CopyPart(Window& w, const FrameImage& f, const RECT& part)
    {
        // The top < bottom test keeps an inverted rectangle from turning into a huge unsigned
        // count.
        if (part.left == 0 && part.right == w.width && f.pixels.stride == w.width && part.top < part.bottom) {
            // Whole rows are one block: a single copy.
            CopyFrame(w.pixels.data() + static_cast<size_t>(part.top) * static_cast<size_t>(w.width),
                      f.pixels.bits + static_cast<size_t>(part.top) * static_cast<size_t>(w.width),
                      static_cast<size_t>(part.bottom - part.top) * static_cast<size_t>(w.width));
        } else {
            // Source rows advance by stride, target rows by width: with stride 104 and width 100,
            // column 5 of row 2 is read at 213 and written at 205.
            for (int y = part.top; y < part.bottom && part.left < part.right; ++y)
                std::copy_n(f.pixels.bits + static_cast<size_t>(y) * static_cast<size_t>(f.pixels.stride) + part.left,
                            part.right - part.left, w.pixels.begin() + static_cast<long>(y) * w.width + part.left);
        }
    }
    void SetCursorShape(HCURSOR c) override { cursor_ = c; }
    void Beep() override { ++beeps_; }
    void SetClipboard(const std::string& text) override
    {
        // Text set by the program itself replaces the other program's; without the reset,
        // Clipboard would go on returning the old text.
        othersClipboard_.reset();
        Driver::SetClipboard(text);
    }
    std::optional<std::string> Clipboard(bool* dropped) override
    {
        // An empty string from another program still counts as its text, since the optional holds
        // a value.
        if (!othersClipboard_) return Driver::Clipboard(dropped);
        return Utf8ToAnsiDropping(*othersClipboard_, dropped);
    }
    void WaitEvents(int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(wm_);
        // The predicate covers a Wake that came before the wait and ignores spurious wakeups. A
        // negative timeout waits without limit.
        if (timeoutMs < 0)
            cv_.wait(lock, [&] { return woken_; });
        else
            cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return woken_; });
        // Cleared after a timeout too. Several Wake calls before one wait end just that wait.
        woken_ = false;
    }
    void Wake() override
    {
        std::lock_guard<std::mutex> lock(wm_);
        woken_ = true;
        cv_.notify_all();
    }

    // This only changes the answer given to the caller; Compose blends in either case.
    bool BlendsTranslucentWindows() override { return blends_; }
    bool blends_ = true;

    void SetScreen(SIZE s, RECT work)
    {
        std::lock_guard<std::mutex> lock(m_);
        screen_ = s;
        work_ = work;
    }

    // Holds m_ for the whole composition, so no frame changes halfway through the picture.
    Image Compose()
    {
        std::lock_guard<std::mutex> lock(m_);
        Image out(screen_.cx, screen_.cy, kDesktopColour);
        // order_ is top first, so walking it backwards paints upper windows over lower ones.
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            auto wi = windows_.find(*it);
            if (wi == windows_.end()) continue;
            const Window& w = wi->second;
            if (!w.info.visible || w.pixels.empty()) continue;
            int ox = w.info.rect.left, oy = w.info.rect.top;
            // These bounds clip the window to the screen in window coordinates. At left = -30
            // drawing starts at x0 = 30; at left 1250 on a 1280 wide screen it stops at x1 = 30. A
            // window wholly outside gives an empty loop.
            int x0 = std::max(0, -ox), y0 = std::max(0, -oy);
            int x1 = std::min(w.width, static_cast<int>(screen_.cx) - ox);
            int y1 = std::min(w.height, static_cast<int>(screen_.cy) - oy);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    if (w.shaped && !w.shape.Contains(x, y)) continue;
                    uint32_t s = w.pixels[static_cast<size_t>(y) * static_cast<size_t>(w.width) + static_cast<size_t>(x)];
                    uint32_t& d = out.At(ox + x, oy + y);
                    d = Blend(d, s, w.perPixel, w.alpha);
                }
        }
        return out;
    }

    // Pictures one window alone: visibility, screen edges and constant alpha are ignored, so a
    // hidden window with a frame still gives an image.
    Image Single(HWND h)
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = windows_.find(h);
        if (it == windows_.end() || it->second.pixels.empty()) return Image();
        const Window& w = it->second;
        Image img(w.width, w.height, 0);
        img.hasAlpha = true;
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x) {
                uint32_t s = w.pixels[static_cast<size_t>(y) * static_cast<size_t>(w.width) + static_cast<size_t>(x)];
                // Skipped pixels keep the initial 0, which is fully transparent.
                if (w.shaped && !w.shape.Contains(x, y)) continue;
                if (!w.perPixel) {
                    // Without per-pixel alpha the top byte carries no meaning, so it is forced to
                    // opaque.
                    img.At(x, y) = (s & 0xFFFFFFu) | 0xFF000000u;
                } else {
                    // Back to straight alpha for the picture.
                    uint32_t a = s >> 24;
                    // Leaves the pixel transparent and avoids dividing by zero below.
                    if (a == 0) continue;
                    // Undoes premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64)
                    // / 128 = 128. The cap handles a colour larger than its alpha.
                    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
                    img.At(x, y) = (a << 24) | (un((s >> 16) & 0xFF) << 16) | (un((s >> 8) & 0xFF) << 8) | un(s & 0xFF);
                }
            }
        return img;
    }

    HCURSOR cursor_ = 0;
    int beeps_ = 0;
    std::optional<std::string> othersClipboard_; // UTF-8, as another program put it there

private:
    // Over an opaque desktop: constant alpha for every window, per-pixel
    // premultiplied alpha for layered pictures.
    static uint32_t Blend(uint32_t d, uint32_t s, bool perPixel, BYTE constant)
    {
        auto mul = [](uint32_t x, uint32_t y) { return (x * y + 127) / 255; };
        uint32_t sa = mul(perPixel ? (s >> 24) : 255u, constant);
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            // The source colour is already premultiplied, so only the constant alpha scales it. An
            // opaque 200 at constant 128 over 100 gives 100 + 50 = 150.
            uint32_t sc = mul((s >> shift) & 0xFF, constant), dc = (d >> shift) & 0xFF;
            out |= std::min<uint32_t>(255, sc + mul(dc, 255 - sa)) << shift;
        }
        return out;
    }

    std::mutex m_;
    SIZE screen_{1280, 800};
    RECT work_{0, 0, 1280, 770};
    std::map<HWND, Window> windows_;
    std::vector<HWND> order_;

    std::mutex wm_;
    std::condition_variable cv_;
    bool woken_ = false;
};

// Null when another driver is in use; the functions below then do nothing or return an empty or
// zero result.
HeadlessDriver* Current() { return dynamic_cast<HeadlessDriver*>(&CurrentDriver()); }

// Constructing the global object registers the driver during static initialisation; the driver
// itself is created only when the factory is called.
struct Registrar {
    Registrar()
    {
        RegisterDriver("headless", [] { return std::unique_ptr<Driver>(new HeadlessDriver); });
    }
};
Registrar g_registrar;

} // namespace

bool Use() { return UseDriver("headless"); }
bool Active() { return Current() != nullptr; }

void SetScreen(SIZE size, RECT workArea)
{
    if (auto* d = Current()) d->SetScreen(size, workArea);
}

void SetBlendsTranslucentWindows(bool blends)
{
    if (auto* d = Current()) d->blends_ = blends;
}

Image Desktop()
{
    auto* d = Current();
    return d ? d->Compose() : Image();
}

Image WindowImage(HWND hwnd)
{
    auto* d = Current();
    return d ? d->Single(hwnd) : Image();
}

bool SaveScreenshot(std::string_view path)
{
    Image img = Desktop();
    // A zero width means there is no picture, so no file is written and the result is false.
    return img.width > 0 && SavePng(img, path);
}

bool SaveWindowShot(HWND hwnd, std::string_view path)
{
    Image img = WindowImage(hwnd);
    return img.width > 0 && SavePng(img, path);
}

HCURSOR CursorShape()
{
    auto* d = Current();
    return d ? d->cursor_ : 0;
}

int Beeps()
{
    auto* d = Current();
    return d ? d->beeps_ : 0;
}

void SetOthersClipboard(std::string_view utf8)
{
    if (auto* d = Current()) d->othersClipboard_ = std::string(utf8);
}

// The input helpers go through the Inject functions and do not check which driver is current.
void MoveMouse(int x, int y) { InjectMouseMove(POINT{x, y}); }
void MouseDown(int x, int y, MouseButton b) { InjectMouseButton(b, true, POINT{x, y}); }
void MouseUp(int x, int y, MouseButton b) { InjectMouseButton(b, false, POINT{x, y}); }
void Click(int x, int y, MouseButton b)
{
    MouseDown(x, y, b);
    MouseUp(x, y, b);
}
void Wheel(int x, int y, int delta) { InjectMouseWheel(delta, POINT{x, y}); }
void KeyDown(UINT vk) { InjectKey(vk, true); }
void KeyUp(UINT vk) { InjectKey(vk, false); }
void Key(UINT vk)
{
    KeyDown(vk);
    KeyUp(vk);
}
void Type(std::string_view cp936) { InjectText(cp936); }

} // namespace win::headless

// Referenced by the link line (Headless.cmake) so the registrar is linked in.
extern "C" {
// C linkage keeps the symbol name unmangled, so a rename here must be matched in the link line.
int quenlo_headless_driver_anchor = 0;
}
