// The phase of a Bayer mosaic held in an image array: which colour each pixel
// carries, where the four colour planes start, and how the phase follows a
// section, a rotation or a mirror of the image.
#pragma once

#include <cstdint>

class Arry;
struct SubFieldRange;

// Column phase (first byte) and row phase (second byte); only bit 0 of each
// counts. A first byte of 255 means no pattern (bit 7 set); the demosaicing
// routines then take it as column phase 1.
struct BayerPhase {
    static constexpr uint8_t kNone = 255;
    uint8_t col = 0;
    uint8_t row = 0;

    bool HasPattern() const { return (col & 0x80) == 0; }

    // Colour of pixel (x, y) in array order: 1 green when x + cp + y + rp is
    // even, else 0 red on rows with y + rp odd and 2 blue on the others.
    // Positions outside a frame simply extend the parity.
    int ColourAt(int32_t x, int32_t y) const
    {
        const int32_t cp = col & 1;
        const int32_t rp = row & 1;
        if (((x + cp + y + rp) & 1) == 0)
            return 1;
        return ((y + rp) & 1) ? 0 : 2;
    }

    // Phase of a BayerPattern code in array row order (bit 0 column, bit 1
    // row); a negative code gives no pattern.
    static BayerPhase FromPattern(int pattern);
};

// Start column and start row parity of colour plane 0..3 (0 red, 1 green of
// red rows, 2 blue, 3 green of blue rows).
int BayerPlaneColPhase(BayerPhase phase, int plane);
int BayerPlaneRowPhase(BayerPhase phase, int plane);

// Narrows an image view (x dimension 0, y dimension 1) to one colour plane:
// every second element from the plane's start column and row.
void NarrowToBayerPlane(BayerPhase phase, Arry& array, int plane);

// BayerPattern of a section of an image: an odd first column toggles bit 0,
// an odd first row bit 1 (section[0] the x range, section[1] the y range).
// Without a section, and for a negative pattern, the pattern is returned.
int ShiftBayerPattern(int pattern, const SubFieldRange* section);

// The phase after turning the whole image by angle degrees (rounded to
// quarter turns; 90 as RotateArrayQuarter with flag 1 turns) and then
// mirroring it (bit 0 columns reversed, bit 1 rows reversed). width and
// height are those of the transformed image: after a quarter turn the
// original's height and width.
BayerPhase TransformBayerPhase(BayerPhase phase, double angle, int mirror, int32_t width,
                               int32_t height);
