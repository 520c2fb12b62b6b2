// Fading the image borders ("Randabblendung"): a linear ramp along the four
// edges, or between the active section and the image edges, with a zigzag
// or random fringe, sparing bright pixels, on the colour or on the pixel
// weights; the ramp over a pixel cursor and the command on a document.
#pragma once

#include <cstdint>
#include <string>

class Arr2DIter;
class ImageDocument;
struct SubFieldRange;

struct FadeBorderSettings {
    int32_t width = 20;           // "Rand&breite (Pixel):" 0 .. half the smaller side
    bool outside = false;         // fade outside the shown section, out to the image edge
    int32_t fringePercent = 25;   // of the border width, 0 .. 100
    bool randomFringe = false;
    double brightness = 50.0;     // 8-bit units, 0.01 .. 255.9961; 255 or more: no limit
    bool rawData = false;         // edit the local image, keeping the settings
    bool fadeWeights = false;     // the weights instead of the intensity
    bool newWindow = true;
};

// Mode bit 2 of the commands: the weights are faded whenever the image has them.
inline constexpr int kFadeWeightsMode = 2;

// The pseudo-random numbers 0 .. 32767 of the random fringe: the linear
// congruential generator x = x * 1103515245 + 12345 (mod 2^32), giving bits
// 16 .. 30, started from seed 1 for every run, so a run repeats exactly.
class FringeRandom {
public:
    int32_t Next()
    {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

// Width w and offset o of the zone of each side: left, right, bottom, top
// (y counts from the bottom row).
struct BorderZones {
    int32_t w[4] = {0, 0, 0, 0};
    int32_t o[4] = {0, 0, 0, 0};
};

// Zones of border width b: b on every side of the cursor; with a section
// (x, y ranges) the distance of each side of it to the edge of the w x h
// image, of which only the b pixels next to the section form the zone when
// b is not 0.
BorderZones BorderFadeZones(int32_t b, const SubFieldRange* section, uint32_t w, uint32_t h);

struct BorderFadePlan {
    BorderZones zones;
    int32_t depth = 0;        // fringe depth D = (b - 1) * percent / 100
    bool fringe = false;      // a fringe percent above 0 (and room for one)
    bool random = false;
    int32_t limit = -1;       // R + G + B above it stay; -1 none
    bool weights = false;     // fade the fourth channel
};

// The limit for an 8-bit brightness: -1 from 255 on, else brightness x 768.
int32_t FadeBrightnessLimit(double brightness);

// Fades the packed 16-bit colour pixels under cursor: first the bottom and
// top zones column by column, then the left and right zones row by row.
void FadeBorderPixels(Arr2DIter& cursor, const BorderFadePlan& plan);

// The description line of a run (without the section and time texts).
// sectionText: the active section's text, used when outside.
std::string BorderFadeText(const FadeBorderSettings& s, const BorderZones& zones, bool weights, bool outside,
                           const std::string& sectionText);

// The largest border width for the image in force (half its smaller side),
// -1 without a display image.
int32_t MaxFadeBorderWidth(const ImageDocument& doc);

// The command with mode 0, 2 or 3 and the dialog's answers: fades the
// computed image (which replaces the local image with reset settings) or
// the raw local image; in a copy of the window when asked. The document
// that shows the result, or null when nothing changed.
ImageDocument* FadeBorders(ImageDocument& doc, int mode, const FadeBorderSettings& s);
