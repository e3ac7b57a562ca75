#pragma once
// GIF decoding through giflib, from memory. Every frame is composed onto the
// logical screen and handed over as a full-size picture (hasAlpha set when
// some pixel is transparent). The screen starts transparent (0x00000000).
// Disposal after a frame: 0 (unspecified) and 1 (none) leave it; 2
// (background) clears the frame's rectangle to transparent; 3 (previous)
// restores the screen as it was before the frame; 4 to 7 count as none.
// Parts of a frame outside the screen are cut off; palette indexes beyond the
// colour table give opaque black. A file that ends between two frames keeps
// the frames before; one that ends inside a frame's pixels is an error. Sizes are
// checked before allocating: the screen and all composed frames together stay
// within kMaxPicturePixels, within 16 M pixels (64 MB) once there is more than
// one frame, and within what the file's bytes cover (CodedDataCovers), a
// frame counting at least 1024 pixels; past them the file is refused.

#include "platform/win/Image.h"
#include "platform/win/Pictures.h"

#include <string_view>
#include <vector>

namespace win {

struct GifFrame {
    Image image;       // the whole screen after drawing this frame
    int delayMs = 0;   // the stored delay (centiseconds) in ms; 0 when none
    int disposal = 0;  // 0 to 3 as above
    int transparentIndex = -1;
};

struct GifAnimation {
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames; // never empty in a successful result
    int loopCount = -1;           // -1: no loop extension (play once); 0: forever; n: n loops
    uint32_t backgroundColor = 0; // 0xAARRGGBB of the screen's background index, 0 without a global table
};

PictureResult<GifAnimation> DecodeGif(std::string_view bytes);

} // namespace win
