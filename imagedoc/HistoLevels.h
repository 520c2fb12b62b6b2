// The histogram of the displayed image as the format and preview dialog
// draws it, the level stretch from a range chosen on it, and the text that
// names the stretched range.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Dib;
struct ImageViewParams;

// Counts of the 8-bit levels 0..255: the total (the rounded mean of the
// counted channels) and each colour.
struct DisplayHistogram {
    std::array<double, 256> total{};
    std::array<double, 256> red{};
    std::array<double, 256> green{};
    std::array<double, 256> blue{};
    // Number of counted channels.
    int count = 0;
};

// Channels to count (bits 0x04 red, 0x08 green, 0x10 blue): the active ones
// when the saturation setting is off, else all three.
uint16_t HistogramChannels(const ImageViewParams& params);

// Clears the histogram and counts every pixel of the DIB (palette depths
// through the palette, 16 bits as 5-5-5 or, when the DIB says so, 5-6-5,
// 24 and 32 bits from the bytes B, G, R), unless no channel is counted.
void CountDisplayHistogram(const Dib& dib, uint16_t channels, DisplayHistogram& histogram);

// A Bayer mosaic leaves the other colours of every pixel 0: bin 0 of each
// colour is cleared.
void ClearBayerZeros(DisplayHistogram& histogram);

// Whether the colour histograms are drawn beside the total: not while a
// preview is pending, not with "total only" (histogramFlags 0x2), and not
// for grey 8.8 data that is no mosaic. format: the effective data format.
bool ShowsChannelCurves(const ImageViewParams& params, uint16_t format, bool previewPending);

// "Stretch-Bereich: ..." with the digits of the level range, and the
// colours the gradation applies to when not all of them.
std::string StretchRangeText(const ImageViewParams& params);

// Levels from a range x0..x1 of the histogram axis (0..255): taken inside
// the current levels unless absolute is set. True when the stretch has no
// effect because of the edge compression 1 (the caller warns).
bool StretchLevelsToRange(ImageViewParams& params, double x0, double x1, bool absolute);
// Levels from a lower and upper limit in 16-bit units; the same answer.
bool StretchLevels(ImageViewParams& params, double lo, double hi);

// The reset of the double click (fromMenu false) and of the popup's
// "neutral" entry: with a free curve in use the double click does nothing
// and the popup spreads the curve's points on the diagonal; otherwise the
// levels go back to 0..65535. True when the parameters were touched (the
// caller updates the preview).
bool ResetHistogram(ImageViewParams& params, bool fromMenu);

inline constexpr const char* kStretchCaption = "Histogramm-Bereich strecken:";
inline constexpr const char* kStretchEdgeWarning =
    "Achtung: Bei der Einstellung 'Randverdichtung 1' hat das Strecken eines Histogramm-Bereichs keine Wirkung, "
    "weil die Außenbereiche nicht verdichtet werden!";
