#pragma once
// What the drawing units share about a device context, for the units that
// draw into one without being the DC unit themselves (text, the window
// system). The DC unit (Gdi) implements these; the others only read the state
// or make DCs over pixels they own.

#include "platform/win/Region.h"
#include "platform/win/Types.h"

#include <memory>
#include <vector>

#include <pixman.h>

namespace win {

// 32-bit BGRA pixels, top-down; stride counts pixels, not bytes.
struct DibPixels {
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// The drawing state of a DC, as text and window code need it.
struct DcDrawState {
    DibPixels target;       // the selected bitmap's pixels; empty when none
    POINT origin;           // device position of logical (0,0): viewport origin - window origin
    const pixman_region32_t* clip = nullptr; // device pixels; nullptr = the whole target
    COLORREF textColor = 0;
    int bkMode = 2;         // OPAQUE (2) or TRANSPARENT (1)
    COLORREF bkColor = 0xFFFFFF;
    HFONT font = 0;         // 0 = the stock system font
    UINT textAlign = 0;
    POINT currentPos;       // MoveTo position, logical
    HWND window = 0;        // the window of a window DC, else 0
};

// The state of a live DC; false for a stale handle. The clip pointer is valid
// until the DC's clip or selected bitmap changes.
bool GetDcDrawState(HDC dc, DcDrawState* state);
// TA_UPDATECP moves the current position after text output.
bool SetDcCurrentPos(HDC dc, POINT pos);

// A DC drawing straight onto pixels that the caller owns and keeps alive
// until DeleteDC (the window system's back buffers). clipBox, in device
// pixels, limits every drawing; the window records WindowFromDC.
HDC CreatePixelsDC(const DibPixels& pixels, POINT origin, const RECT& clipBox, HWND window);
// Narrows what a pixels DC may touch to vis (buffer pixels, like clipBox):
// window shapes, clipped children. nullptr goes back to clipBox alone. It is
// the window system's own limit: the DC's clip region (SelectClipRgn, in the
// DC's device coordinates) applies on top of it and never replaces it.
bool SetDcVisibleRegion(HDC dc, const pixman_region32_t* vis);

// Pictures a top-level window's back buffer is known to show, as noted by
// DcNotePicture: each stays until something draws over it through a window
// DC. Shared by the window and the DCs over its buffer; UI thread only.
struct KeptPictures {
    struct Shown {
        HWND owner = 0;
        uint64_t picture = 0;
        Region area; // buffer pixels
    };
    std::vector<Shown> shown;
    uint64_t serial = 0; // moves on at every note
};
// Whether the DC's pixels were handed out to be drawn on (or read) since it
// was made, and then where it may have drawn: the window system's limit.
bool DcPixelsUsed(HDC dc, Region* where);
// Makes a pixels DC forget the pictures it may draw over.
bool SetDcKeptPictures(HDC dc, std::shared_ptr<KeptPictures> kept);

} // namespace win
