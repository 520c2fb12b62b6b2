// Turning summed frames into a calibration master: the accumulator set up
// for a dark (bright-pixel limits), the post-processing by kind (dark: hot
// limits and gap filling; flat: dark subtraction, pixel cuts, colour
// equalisation, monochrome and smoothing; hot-pixel image), the merge with
// an existing master by weight, and the parameter text that describes it.
// The window supplies the options, shows the collected messages and
// installs the result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Arry;
class FrameAccumulator;
class ProgressInfo;
struct MasterFrame;

// The dark dialog's values (limits in 8-bit units: 255.9961 means 65535).
struct DarkBuildOptions {
    bool cutBright = false;          // "&Helle Pixel (Sterne etc.) herausschneiden, wenn:"
    double limit[3] = {255.996, 255.996, 255.996};
    double meanLimit = 255.996;
    const Arry* levelDark = nullptr; // limits relative to this dark's level
    double hotLimit = 90.0;          // percent of the frames, Bayer frames only
    double hotLevel = 0.0;           // fixed level for hot pixels, 0 = restore them
    bool fillGaps = true;            // "&Lücken durch Interpolation schließen"
};

// The flat dialog's values as the build uses them.
struct FlatBuildOptions {
    int pattern = -1;                // Bayer pattern of the frames, -1 none
    int patternIndex = 2;            // the radio choice (display index)
    bool keepMosaic = false;         // Bayer frames without "&Debayer"
    int monoChannels = 0;            // m: checked channels of a monochrome flat, else 0
    int channels = 7;                // C: bits R, G, B
    const Arry* dark = nullptr;      // dark to subtract, null = none
    bool darkByReader = false;       // the frame reader already subtracted it
    bool equalise = true;
    bool proportional = true;
    bool pixelCut = true;
    double lowCut = 10.0;
    double highCut = 255.9961;
    bool median = false;
    int medianRadius = 5;
    int medianCount = 0;
    bool mean = false;
    int meanRadius = 5;
    unsigned order = 0;
    unsigned tileWidth = 0;
    bool radial = false;
};

struct HotPixelBuildOptions {
    double threshold = 1.0;          // 8-bit units
    uint32_t radius = 1;
    double saturation = 256.0;
    uint32_t options = 0x14;         // 0x02 into the dark, 0x04 median, 0x08 mean, 0x10 subtract the dark
};

// A box the window shows after the build: an error or a warning.
struct BuildMessage {
    bool warning = false;
    std::string caption;
    std::string text;
};

// Captions of the progress windows of the steps of a build.
inline constexpr char kFlatInterpolationCaption[] = "Flat Pixel-Interpolation:";
inline constexpr char kDarkInterpolationCaption[] = "Dark Pixel-Interpolation:";
inline constexpr char kPolynomialCaption[] = "Polynom anpassen";

// Opens the progress window of one step of a build under its caption; the
// window closes when the returned object goes. The window library
// implements it with its progress dialog.
class BuildProgress {
public:
    virtual ~BuildProgress() = default;
    virtual std::unique_ptr<ProgressInfo> Open(const char* caption) = 0;
};

// Noted in the description of a master whose sums reached 2^32 - 1 and
// were held there.
inline constexpr char kSaturatedSumsNote[] = " - Summenüberlauf (begrenzt)!";

class MasterBuild {
public:
    MasterBuild(FrameAccumulator& acc, int pattern) : acc_(acc), pattern_(pattern) {}

    // Before summing darks: the single-channel mode of a Bayer format and,
    // with bright-pixel cutting, the limits and the " Limits" text.
    void PrepareDark(const DarkBuildOptions& o);
    // After summing darks: hot limits of a Bayer format, gaps filled.
    void FinishDark(const DarkBuildOptions& o, BuildProgress* progress);
    // After summing flats, everything up to the smoothing.
    void FinishFlat(const FlatBuildOptions& o, BuildProgress* progress);
    // The hot-pixel image of the sums into the dark's image; returns the weight.
    uint32_t MakeHotPixels(Arry& darkImage, const HotPixelBuildOptions& o);

    // Whether the weight of the existing master may be used: not the
    // negative of the new frames' count, which would divide by 0.
    bool WeightUsable(double w) const;
    // Merges the sums into the master by weight w and sets its count; sums
    // held at their limit are noted in the description.
    int32_t Merge(MasterFrame& master, double w);

    // The description of the processing, appended to the master's description.
    std::string params;
    std::vector<BuildMessage> messages;

private:
    void CutFlatPixels(const FlatBuildOptions& o, const double means[4], double top, BuildProgress* progress);
    void Equalise(const FlatBuildOptions& o, const double means[4], double top);
    void Demosaic();
    void SmoothFlat(const FlatBuildOptions& o, bool mono, BuildProgress* progress);
    void Unreconstructed(int n, bool warning, const char* caption);

    FrameAccumulator& acc_;
    int pattern_;
};

// "Achtung: Ein Pixel konnte nicht rekonstruiert werden!" and its plural.
std::string UnreconstructedText(int n);
