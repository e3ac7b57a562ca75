#pragma once
// The colour arithmetic of the skinned colour dialog: a TColor and its RGB
// bytes, integer HSV triples as the dialog's H, S and L edits show them
// (H 0..359, S and V 0..100), floating HSL (each 0..1, H below 1), and
// TPSPColor, one colour kept in three forms at once for the hue ring and
// the saturation/lightness square.
//
// Every real turned into an integer goes to the nearest one, halves to the
// even neighbour (std::nearbyint in the default rounding mode). The hue is
// scaled by 359 on the way to HSV and divided by 360 on the way back, as the
// dialog's edits have always done: a round trip may move a hue by one step.
// Colours here are plain RGB (system colours are resolved by the callers).

#include "platform/components/Graphics.h" // TColor

#include <cstdint>



struct TRGBBytes {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const TRGBBytes&) const = default;
};

struct THSLValue {
    double H = 0, S = 0, L = 0;
};

TRGBBytes ColorToRGBBytes(TColor color);
TColor RGBBytesToColor(uint8_t r, uint8_t g, uint8_t b);
THSLValue RGBToHSL(uint8_t r, uint8_t g, uint8_t b);
// Writes S and V always, H only for a colour that is not grey.
void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, int& h, int& s, int& v);
TRGBBytes HSVToRGB(int h, int s, int v);

class TPSPColor {
public:
    TRGBBytes FRGB;
    THSLValue FHSL;
    TRGBBytes HSLBytes; // H, S, L scaled to 0..255 (in R, G, B order)

    void SetRGB(TColor color);
    void SetHSL(const THSLValue& value);
    // H in byte 0, S in byte 1, L in byte 2.
    void SetHSLBytes(int32_t packed);
    void Assign(const TPSPColor& source) { *this = source; }

    static THSLValue ColorToHSL(TColor color);
    static TRGBBytes HSLToRGBBytes(const THSLValue& hsl);
    static TRGBBytes HSLToBytes(const THSLValue& hsl);
    static THSLValue BytesToHSL(const TRGBBytes& bytes);
};
