// The 2 x 2 pattern that a sum of raw mosaics without colour interpolation
// keeps: measured on the display bitmap as the brightness ratios of the four
// positions of a cell per channel, turned into a table of factors (1024 =
// 1) with a strength per channel, and multiplied into the image.
//
// Positions: p = (column and 1) + 2·(row and 1): 0 = P00, 1 = P01 (right),
// 2 = P10 (next row), 3 = P11 (diagonal).
#pragma once

#include <cstdint>
#include <string>

#include "calib/ArtefactPreview.h"

class Arry;
class Dib;
struct SubFieldRange;

enum ArtefaktFlagBits : uint16_t {
    kArtefaktShowRed = 0x01,    // channels shown in the preview
    kArtefaktShowGreen = 0x02,
    kArtefaktShowBlue = 0x04,
    kArtefaktNewWindow = 0x08,  // the result goes to a new window
    kArtefaktSectionOnly = 0x10 // only the active section is processed
};

// The settings of one image window, set up anew by every measurement.
// Channels are red, green, blue.
class ArtefaktParams : public ArtefactFactorSource {
public:
    double exponent[3] = {1.0, 1.0, 1.0};  // 0 leaves a channel, 1 evens it out
    double ratioRight[3] = {1.0, 1.0, 1.0};  // weighted mean of P00 / P01
    double ratioNext[3] = {1.0, 1.0, 1.0};   // P00 / P10
    double ratioDiag[3] = {1.0, 1.0, 1.0};   // P00 / P11
    int64_t weightRight[3] = {}, weightNext[3] = {}, weightDiag[3] = {};
    uint16_t flags = 15;
    uint8_t originX = 0, originY = 0;  // low bytes of the section's start at the measurement

    // The factor table; with preview a channel switched off gets 0. The
    // positions follow the parity of the section in force (none: the whole
    // image) against the origin of the measurement.
    void MakeFactors(uint32_t table[4][3], bool preview, const SubFieldRange* section) const;

    // The preview's factors.
    void GetFactorMatrix(uint32_t matrix[4][3], const SubFieldRange* section) override
    {
        MakeFactors(matrix, true, section);
    }
};

// Measures the ratios on a 24-bit display bitmap (bytes blue, green, red);
// section (x range, then y range, or null) only gives the origin. Leaves
// the params neutral for another bit depth.
void EstimateBayerArtefacts(ArtefaktParams& params, const Dib& display, const SubFieldRange* section);

// Every pixel of a packed 16-bit image: channel k becomes
// min(floor(v·table[p][k] / 1024), 65535); the fourth word stays.
void ApplyBayerArtefactFactors(Arry& image, const uint32_t table[4][3]);

// The strength sliders: positions 0 .. 566, exponent (position / 400)².
inline constexpr int kArtefaktSliderMax = 566;
double ArtefaktSliderExponent(int position);
int ArtefaktSliderPosition(double exponent);
// The value text beside a slider ("%0.3g").
std::string ArtefaktExponentText(double exponent);
