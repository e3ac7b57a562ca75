#pragma once
// Where skingallery puts each piece in its 800 x 600 window, shared with the
// test that screenshots it.

#include "platform/win/Types.h"

namespace skingallery {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;

// The main form frame of skin 1 and the room frame of skin 2, side by side.
inline constexpr win::POINT kForm1{16, 24};
inline constexpr win::POINT kForm2{412, 24};
inline constexpr win::SIZE kFormSize{372, 200};

// The "button" element as 3-part strips: normal, active, down, disabled.
inline constexpr int kStripTop = 256;
inline constexpr int kStripLeft[4] = {16, 210, 404, 598};
inline constexpr int kStripWidth = 186;

// 9-part frames: "groupbox", "listbox" and "panel_hall_top".
inline constexpr int kFrameTop = 312;
inline constexpr int kFrameLeft[3] = {16, 276, 536};
inline constexpr win::SIZE kFrameSize{248, 110};

// Effects on the button face: morph, left slide, grey, brightness, invert,
// split blur, blur.
inline constexpr int kEffectTop = 454;
inline constexpr int kEffectLeft = 16;
inline constexpr int kEffectStep = 110;
inline constexpr win::SIZE kEffectSize{100, 30};
inline constexpr int kEffectCount = 7;

// Glow, Vista glow and reflection text.
inline constexpr win::RECT kGlowRect{16, 520, 260, 550};
inline constexpr win::RECT kVistaGlowRect{276, 520, 520, 550};
inline constexpr win::RECT kReflectionRect{536, 516, 784, 546};

} // namespace skingallery
