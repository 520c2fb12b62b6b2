// The pixel work of combining the clipboard's image with the local image:
// the arithmetic (add, subtract, minimum, maximum, mean, product), the
// channel mix into one plane, and hue with intensity; with the settings of
// their dialogs and the texts they append to the description. Rows are
// spread over the cores; every pixel is computed on its own, so the result
// does not depend on the number of threads.
#pragma once

#include <cstdint>
#include <string>

class Arry;
struct SubFieldRange;

// Operation bits of a combine code (code & 0x1E0).
enum CombineOperation : int {
    kCombineColour = 0x20,
    kCombineAdd = 0x40,
    kCombineSubtract = 0x60,
    kCombineMinimum = 0x80,
    kCombineMaximum = 0xA0,
    kCombineMean = 0xC0,
    kCombineProduct = 0xE0,
};
inline constexpr int kCombineSectionPaste = 52;
inline constexpr int kCombineHue = 37;
inline constexpr int kCombineIntensity = 38;

// Bits of ColourCombineOptions::flags.
enum ColourCombineBits : uint32_t {
    kHueRed = 0x01,
    kHueGreen = 0x02,
    kHueBlue = 0x04,
    kHueEyeWeights = 0x08,
    kHueLevelCorrection = 0x10,
    kHueRawImage = 0x20,
    kHueNewWindow = 0x40,
    kHueSaturation = 0x80,
};

struct ColourCombineOptions {
    uint32_t flags = kHueGreen | kHueEyeWeights | kHueNewWindow;
    double offset = 0.0;   // added to the hue values, -255.993 .. 255.993
};

struct ChannelMixSettings {
    int32_t plane = 1;     // 1..4: red, green, blue, weight
    double own = 0.0;      // contribution of the target plane (E)
    double red = 1.0;
    double green = 0.0;
    double blue = 0.0;
    double weight = 0.0;
};

// Packed pixels over raw memory: lane 0 and lane 1 with their byte steps.
struct PixelGrid {
    uint8_t* base = nullptr;
    uint32_t count0 = 0;
    uint32_t count1 = 0;
    int64_t step0 = 0;
    int64_t step1 = 0;
};
// The grid of a 2-D array of doubles, narrowed to the section when given.
PixelGrid GridOf(const Arry& array, const SubFieldRange* section = nullptr);

// L' per channel R, G, B by the operation (0x40 .. 0xE0); the fourth word
// stays. The grids must be of one size.
void CombineArithmetic(const PixelGrid& local, const PixelGrid& clip, int operation);
// Plane k = plane - 1 of local from the clipboard's four words in single
// precision; own counts only when the image carries weights.
void MixChannels(const PixelGrid& local, const PixelGrid& clip, const ChannelMixSettings& settings,
                 bool imageHasWeights);
// Hue of one image with the intensity of the other: code & 7 = 5 takes the
// colour from clip, 6 from local. False when nothing was done (no colour
// selected).
bool CombineHueIntensityPixels(const PixelGrid& local, const PixelGrid& clip, int code, uint32_t flags,
                               int32_t offset);
// The offset in 1/256: |value| x 256 up to 65535, truncated, with the sign.
int32_t CombineOffset(double value);

// "{\r\n" name "\r\n}" (lines indented), "Zwischenablage" for none.
std::string CombineNameText(const std::string& name);
// The text of an arithmetic operation with the name text.
std::string ArithmeticText(int operation, const std::string& nameText);
std::string ChannelMixText(const ChannelMixSettings& settings, const std::string& nameText);
std::string HueIntensityText(int code, uint32_t flags, const std::string& nameText);
