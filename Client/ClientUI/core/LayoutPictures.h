#pragma once
// The pictures the data module's image lists start with: avatars, the hall's
// category pictures and the small glyphs of the 16 x 16 and 20 x 20 lists.
// They are drawn in code, so the program needs no picture files for them.
//
// Every picture is opaque where it is drawn and the magenta key colour
// everywhere else; the lists key that colour out. Anti-aliased edges are
// blended, once, against the colour the picture will mostly lie on (the face
// list's own background, or white), because a keyed list has no partial
// transparency.

#include "platform/win/Image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layoutpic {

inline constexpr uint32_t kKey = 0xFFFF00FFu; // magenta, 0xAARRGGBB

// Each list's pictures are drawn at build time into one strip beside the
// program (the pictures side by side, in index order), named after the list,
// which the data module reads instead of drawing them at every start.
struct Strip {
    const char* list; // the data module's component
    int width, height, count;
    win::Image (*picture)(int);
};
// The drawn lists, in the data module's layout order.
const std::vector<Strip>& Strips();
const Strip& StripOf(std::string_view AList); // one of Strips()
std::string StripFileName(const Strip& AStrip);
win::Image DrawStrip(const Strip& AStrip);
inline constexpr const char* kFaceStripFileName = "FaceList.bmp";

// Any index gives a picture: the styles repeat past the layout's counts.
win::Image Face(int AIndex);       // 40 x 40, head and shoulders
win::Image Navigation(int AIndex); // 42 x 41: chat, music, star, heart, game pad, microphone
win::Image UserLevel(int AIndex);  // 16 x 16 badges, growing with the index
win::Image Micro(int AIndex);      // 16 x 16 microphone states
win::Image ShortCut(int AIndex);   // 20 x 20
win::Image Control(int AIndex);    // 16 x 16
// The user list's manager badge, 16 x 16, with its own alpha (no key).
win::Image ManagerBadge();

} // namespace layoutpic
