// The image transformation's settings and the decisions taken from them:
// the block reduction or resampling, the quarter turns and mirrors, the
// output size of a free rotation, the passes of a colour-plane shift, the
// per-channel median and mean filters and the description of it all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Arry;

struct TransformSettings {
    // The check boxes, bits 0-6 of one flag word.
    static constexpr uint32_t kNewWindow = 0x01;
    static constexpr uint32_t kApplySettings = 0x02;
    static constexpr uint32_t kKeepWholeImage = 0x04;
    static constexpr uint32_t kMirrorH = 0x08;
    static constexpr uint32_t kMirrorV = 0x10;
    static constexpr uint32_t kSumOnReduce = 0x20;
    static constexpr uint32_t kApplyBefore = 0x40;

    double scale = 1.0;          // 0.000001 .. 100
    double angle = 0.0;          // degrees counter-clockwise, -360 .. 360
    int decoding = 0;            // 0 none, 1 bilinear, 2 AHD, 3 PPG, 4 VNG
    int medianRadius = 0;        // 0 .. 100
    int medianCount = 0;         // values averaged around the median, 0 .. 5000
    int meanRadius = 0;          // 0 .. 200
    double shiftDirection = 90.; // degrees, -360 .. 360
    double redShift = 0.0;       // pixels, -100 .. 100
    double blueShift = 0.0;
    uint32_t flags = kNewWindow | kApplyBefore;

    // Bit 0 rows reversed (horizontal), bit 1 columns reversed (vertical).
    int MirrorBits() const { return ((flags & kMirrorH) ? 1 : 0) | ((flags & kMirrorV) ? 2 : 0); }
    // The decoding method of the choice: 0 none, 2 bilinear, 5 AHD, 4 PPG, 3 VNG.
    int DebayerMethod() const;
    bool ColourShift() const { return redShift != 0.0 || blueShift != 0.0; }
};

// Every value held to its control's limits (scale 0.000001 .. 100, angle
// and shift direction -360 .. 360, median radius 0 .. 100 with 0 .. 5000
// values, mean radius 0 .. 200, shifts -100 .. 100, decoding 0 .. 4); a NaN
// takes the initial value.
void ClampToLimits(TransformSettings& s);

// The decoding choice shown for an image: none for a mosaic decoded for the
// display, else "none" turned into bilinear.
int PresetDecoding(int decoding, bool mosaicDecodedForDisplay);

// Whether an undecoded mosaic would be scaled, turned freely, colour
// shifted or filtered, which needs the user's confirmation.
bool MosaicNeedsWarning(const TransformSettings& s, bool mosaic);

struct TransformPlan {
    int32_t reduction = 1;  // n: whole-block reduction, 0 none possible
    double level = 1.0;     // t: n² (or m²) when summing, else 1
    bool sums = false;
    int quarterTurns = 0;   // k, the angle rounded to quarter turns
    bool freeAngle = false; // the angle is no multiple of 90 degrees
    // A colour shift, no whole-block reduction or a free angle resample.
    bool resample = false;
};

TransformPlan PlanTransform(const TransformSettings& s);

// The size of a width x height image turned by angle degrees, before any
// scaling: the bounding box of the turned image.
void TurnedSize(int32_t width, int32_t height, double angle, int32_t& outWidth, int32_t& outHeight);

// In place: k quarter turns (odd k transposes, then mirrors rows for k = 1
// mod 4 or columns for k = 3 mod 4; k = 2 mod 4 mirrors both), then the
// mirror bits.
void TurnAndMirror(Arry& image, int quarterTurns, int mirror);

// One frame added for a colour-plane shift: the channels kept (the others
// set to 0) and the extra shift of the frame in 1/256 pixel.
struct ColourShiftPass {
    bool keep[3] = {true, true, true};
    double dx = 0.0;
    double dy = 0.0;
};

// The passes of the settings: one plain pass without a colour shift, else a
// red pass (when the red shift is not 0), the middle pass and a blue pass.
std::vector<ColourShiftPass> ColourShiftPasses(const TransformSettings& s);

// The description of the transformation; debayerText is the decoding's text
// of an undecoded mosaic (empty otherwise).
std::string TransformText(const TransformSettings& s, const TransformPlan& plan, const std::string& debayerText);

// Runs the median and then the mean filter over channels 0..2 of the colour
// image, as far as their radii ask; returns their text.
std::string FilterChannels(Arry& image, const TransformSettings& s);
// One channel (0..2) through the median (median true) or the mean filter of
// the settings; nothing when that filter's radius is 0.
void FilterChannel(Arry& image, const TransformSettings& s, bool median, int channel);
// The text of the filters the settings ask for.
std::string FilterText(const TransformSettings& s);

// The resampling path: src (packed colour pixels, already calibrated)
// turned by the angle and scaled onto the turned size times the scale, each
// colour-shift pass added as one frame of a one-frame stack; out the
// stack's mean times level, as colour pixels (black where nothing fell).
// Null or the failure text.
const char* ResampleTransform(const Arry& src, const TransformSettings& s, double level, Arry& out);
