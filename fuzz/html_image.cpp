// A page's picture from outside (a fetched <img>, a background): any bytes go
// through the view's picture store and are drawn by the container into a small
// canvas. A picture is either refused or has the size its decoder reads from
// the header, within the side cap; drawing touches no pixel outside the box,
// the clip and the picture's own tiles; a refused picture draws nothing.
//
// Input: 8 bytes of drawing parameters, then the picture's bytes.

#include "platform/html/HtmlContainer.h"
#include "platform/win/Gdi.h"
#include "platform/win/Gif.h"
#include "platform/win/Pictures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace win;

namespace {

constexpr int kCanvas = 48;
constexpr uint32_t kUntouched = 0x12345678u;
const char kUrl[] = "http://pictures.example/p";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 8, size - 8);

    html::ImageStore store;
    store.fetch = [](const std::string&) {};
    store.Request(kUrl);
    const bool ready = store.Deliver(kUrl, bytes);
    const html::ImageStore::Entry* e = store.Find(kUrl);
    if (!e || ready != (e->state == html::ImageStore::Entry::State::Ready))
        __builtin_trap();

    // What the decoders themselves make of the bytes.
    int w = 0, h = 0;
    bool decoded = false;
    if (DetectPictureFormat(bytes) == PictureFormat::Gif) {
        auto gif = DecodeGif(bytes);
        if ((decoded = gif.ok())) {
            w = gif->width;
            h = gif->height;
        }
    } else {
        auto img = DecodePicture(bytes);
        if ((decoded = img.ok())) {
            w = img->width;
            h = img->height;
        }
    }
    const bool fits = decoded && w > 0 && h > 0 && w <= html::kMaxImageSide && h <= html::kMaxImageSide;
    if (ready) {
        if (!fits || e->width != w || e->height != h || e->frames.empty())
            __builtin_trap();
    } else if (fits && bytes.size() <= (1u << 20)) {
        // Only a picture the store could not make a bitmap of (memory) may
        // be refused while the decoder took it; small ones never are.
        if (static_cast<int64_t>(w) * h <= (1 << 20))
            __builtin_trap();
    }

    // Draw it as a background: box, clip, size and repetition from the input.
    uint32_t* bits = nullptr;
    HBITMAP canvas = CreateDIBSection32(kCanvas, kCanvas, &bits);
    if (!canvas || !bits)
        __builtin_trap();
    std::fill(bits, bits + kCanvas * kCanvas, kUntouched);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, canvas);
    auto coord = [](uint8_t b) { return static_cast<int>(b % 64) - 8; };
    const int clipL = coord(data[0]), clipT = coord(data[1]);
    const int clipR = clipL + data[2] % 48, clipB = clipT + data[3] % 48;
    IntersectClipRect(dc, clipL, clipT, clipR, clipB);

    html::Container c(store);
    litehtml::background_paint bg;
    bg.image = kUrl;
    bg.clip_box = litehtml::position(coord(data[4]), coord(data[5]), 40, 40);
    bg.border_box = bg.origin_box = bg.clip_box;
    bg.position_x = coord(data[6]);
    bg.position_y = coord(data[7]);
    static const int kSides[] = {0, 1, 3, 7, 16, 100000};
    bg.image_size.width = kSides[(data[6] >> 5) % 6];
    bg.image_size.height = kSides[(data[7] >> 5) % 6];
    static const litehtml::background_repeat kRepeats[] = {
        litehtml::background_repeat_repeat, litehtml::background_repeat_repeat_x,
        litehtml::background_repeat_repeat_y, litehtml::background_repeat_no_repeat};
    bg.repeat = kRepeats[(data[4] >> 6) & 3];
    bg.color = litehtml::web_color(0, 0, 0, 0);
    c.draw_background(dc, bg);

    // Where drawing may land: the clip, the clip box, and (for a picture
    // that does not repeat either way) the one tile at the position.
    const int tw = bg.image_size.width > 0 ? bg.image_size.width : e->width;
    const int th = bg.image_size.height > 0 ? bg.image_size.height : e->height;
    const bool rx = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool ry = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 0; x < kCanvas; ++x) {
            if (bits[y * kCanvas + x] == kUntouched)
                continue;
            bool inside = ready && x >= clipL && x < clipR && y >= clipT && y < clipB &&
                          x >= bg.clip_box.x && x < bg.clip_box.x + bg.clip_box.width &&
                          y >= bg.clip_box.y && y < bg.clip_box.y + bg.clip_box.height;
            if (inside && !rx)
                inside = x >= bg.position_x && static_cast<int64_t>(x) < static_cast<int64_t>(bg.position_x) + tw;
            if (inside && !ry)
                inside = y >= bg.position_y && static_cast<int64_t>(y) < static_cast<int64_t>(bg.position_y) + th;
            if (!inside)
                __builtin_trap();
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    return 0;
}
