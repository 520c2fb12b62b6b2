// The spread of the frames' alignment mismatch over an image list, as the
// deviation histogram of the stacking options shows it: the walk over the
// list, the values it collects, their histogram or their course along the
// list, and the running sum drawn beside the histogram.
#pragma once

#include <cstdint>
#include <vector>

class ImageList;

// Bits of the dialog's option word.
enum DiffHistoOptions : uint16_t {
    kDiffHistoBlockOnly = 0x1,     // only the entries of the block
    kDiffHistoUnmarkedToo = 0x2,   // unmarked entries too
    kDiffHistoWithIntegral = 0x4,  // histogram with its running sum
};

// Display choices.
enum DiffHistoDisplay : int {
    kDiffHistoCourse = 0,
    kDiffHistoBins = 1,
};

inline constexpr uint16_t kDiffHistoOptionsInitial = 5;
inline constexpr int kDiffHistoModeInitial = kDiffHistoBins;
inline constexpr const char* kDiffHistoNoDistribution = "\nDie Abweichungen haben keine darstellbare Verteilung!";
inline constexpr const char* kDiffHistoAxisBins = "Abweichungshistogramm";
inline constexpr const char* kDiffHistoAxisCourse = "Abweichungen";
inline constexpr const char* kDiffHistoAxisIntegral = "\\c(4)Integral";

// A walk over the order numbers [first, end) of a list.
class DeviationWalk {
public:
    // Starts on the block range, one order number before its first.
    explicit DeviationWalk(const ImageList& list);

    void SetRange(int32_t first, int32_t end);
    // The next entry by order number: numbers without an entry are passed
    // over, the master when excludeMaster is set, and unmarked entries when
    // markedOnly is set. False (index -1) at the end of the range.
    bool NextEntry(bool excludeMaster, bool markedOnly);
    int32_t Index() const { return index_; }

private:
    const ImageList& list_;
    int32_t index_ = -1;
    int32_t cursor_ = -1;
    int32_t end_ = 0;
};

// The mismatch (1/256 pixel; 0 for unrated frames) of every entry the
// option word takes, in order number order, with the entries' positions.
struct DeviationValues {
    std::vector<uint16_t> mismatch;
    std::vector<int32_t> positions;
};
DeviationValues CollectDeviations(const ImageList& list, uint16_t options);

// The option word at the dialog's set-up: bit 0x2 is added when the list
// stacks unmarked frames too, never removed.
uint16_t DeviationSetupOptions(const ImageList& list, uint16_t options);
// Whether some entry other than the master is unmarked (the box for
// unmarked entries is usable only then).
bool HasUnmarkedFrames(const ImageList& list);

// Bins for n values: n up to 16, beyond that int((ln n / ln 16 - 1) x 12) + 16.
int32_t DeviationBinCount(int32_t n);

// The main curve: histogram bins (X the bin centres in pixels, Y the
// counts) or the course (X the positions, Y the mismatch in pixels). Empty
// when the values have no distribution to show (fewer than two values; in
// the histogram also all values equal).
struct DeviationCurve {
    std::vector<double> x;
    std::vector<double> y;
    bool Drawable() const { return !x.empty(); }
};
DeviationCurve DeviationHistogram(const std::vector<uint16_t>& mismatch);
DeviationCurve DeviationCourse(const DeviationValues& values);

// Element k holds the sum of y[0 .. k].
std::vector<double> RunningSum(const std::vector<double>& y);

// Curves of fewer points are drawn as bars.
inline constexpr int32_t kDeviationBarLimit = 60;
double DeviationBarWidth(int32_t points);
// The y axis of the main curve: limits 0 .. largest + 1, one tick every
// max(1, floor((largest + 1) / 5)).
struct DeviationAxisLimits {
    double upper = 1.0;
    double tickStep = 1.0;
};
DeviationAxisLimits DeviationYAxis(const std::vector<double>& y);
