// The pipeline bench's alignment figures of one frame: a frame whose scale
// differs from the master's by a few hundredths of a percent, aligned with
// its inverse scale rounded to 1 as the default scale mode asks, and frames
// of cameras binned 2 x 2 and 3 x 3, one after another as a list holds them.
// Each has its own size and its figure: the resampled stars follow the
// entry's own transform (the resampling error near 0) and the applied error
// is what the alignment left. A frame without a figure is left out of the
// means, not counted as 0.
#include "AlignmentFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "align/TransFit.h"
#include "stack/ImageListEntryTrans.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kWidth = 2400, kHeight = 1800;

// Master to frame, centred pixels: turned by degrees, frame pixels of
// `scale` master pixels, shifted.
TRANS TrueMapping(double scale, double degrees, double dx, double dy)
{
    TRANS t = ImageListEntry::ZeroTrans();
    t.order = 1;
    const double a = degrees * M_PI / 180.0;
    t.A = dx, t.B = std::cos(a) / scale, t.C = -std::sin(a) / scale;
    t.I = dy, t.J = std::sin(a) / scale, t.K = std::cos(a) / scale;
    return t;
}

// The entry the alignment makes: a similarity fitted to star pairs the
// truth maps, its inverse scale rounded to a whole number within 0.1 %.
ImageListEntry AlignedEntry(const TRANS& truth)
{
    std::vector<FitPair> pairs;
    for (int k = 0; k < 40; ++k) {
        FitPair p;
        p.x = (k % 8 - 3.5) * 250.0, p.y = (k / 8 - 2.0) * 300.0;
        p.u = p.x, p.v = p.y;
        TransApply(truth, p.u, p.v, 1);
        pairs.push_back(p);
    }
    TRANS fitted = truth;
    std::string message;
    EXPECT_EQ(calc_trans_linear(pairs, fitted, MatchModeRoundScale | MatchModeSimilarity, message), 0) << message;
    ImageListEntry e;
    StoreTrans(e, fitted);
    e.Select = ImageListEntry::kMatched;
    return e;
}

struct FigureCase {
    const char* name;
    double scale;       // frame pixels in master pixels
    double degrees;
    int32_t frameWidth; // the frame's own size
    double appliedAtLeast, appliedBelow; // the applied error's range, pixels
};

} // namespace

// The frames in the order a list might hold them, through one figures
// object (each frame size gets its own probe).
TEST(AlignmentFigures, EachFrameIsMeasuredAtItsOwnSizeAgainstItsOwnTransform)
{
    const FigureCase cases[] = {
        // Rounded to scale 1: at the corners the frame's 0.09 % lies 1.35 px
        // off, which the applied error shows and the resampling error not.
        {"ScaleOff0_09Percent", 1.0 / 1.0009, 0.4, kWidth, 0.3, 1.2},
        {"Binned2x2", 2.0, 0.3, kWidth / 2, 0.0, 0.01},
        {"ScaleOff0_04Percent", 1.0 / 0.9996, -0.2, kWidth, 0.1, 0.6},
        {"Binned3x3", 3.0, -0.5, kWidth / 3, 0.0, 0.01},
    };
    AlignmentFigures figures(kWidth, kHeight);
    std::vector<AlignmentFigure> all;
    for (const FigureCase& c : cases) {
        const TRANS truth = TrueMapping(c.scale, c.degrees, 13.25, -7.5);
        const ImageListEntry e = AlignedEntry(truth);
        int32_t fw, fh;
        figures.FrameSize(e, truth, fw, fh);
        EXPECT_EQ(fw, c.frameWidth) << c.name;
        EXPECT_EQ(fh, kHeight * c.frameWidth / kWidth) << c.name;
        const AlignmentFigure f = figures.Measure(e, truth);
        std::cout << "[ figures  ] " << c.name << ": fit " << f.fit << " px, applied " << f.applied << " px (worst "
                  << f.appliedWorst << "), resampling " << f.resampling << " px, " << f.stars << " stars\n";
        EXPECT_GT(f.stars, 100) << c.name;
        EXPECT_LT(f.resampling, 0.01) << c.name;
        EXPECT_GE(f.applied, c.appliedAtLeast) << c.name;
        EXPECT_LT(f.applied, c.appliedBelow) << c.name;
        all.push_back(f);
    }
    // A frame whose probe stars all fell off it has no figure: the means
    // are those of the others.
    all.push_back(AlignmentFigure{});
    double mean, worst, plainMean = 0.0, plainWorst = 0.0;
    for (size_t k = 0; k + 1 < all.size(); ++k) {
        plainMean += all[k].applied / (all.size() - 1);
        plainWorst = std::max(plainWorst, all[k].applied);
    }
    EXPECT_EQ(AlignmentFigures::MeanOf(all, &AlignmentFigure::applied, mean, worst), 4);
    EXPECT_DOUBLE_EQ(mean, plainMean);
    EXPECT_DOUBLE_EQ(worst, plainWorst);
    EXPECT_EQ(AlignmentFigures::MeanOf({AlignmentFigure{}}, &AlignmentFigure::applied, mean, worst), 0);
    EXPECT_EQ(mean, 0.0);
}

// A frame of the master's size keeps it whatever its scale's fraction; the
// entry's own size wins where the list knows it.
TEST(AlignmentFigures, FrameSizeIsTheFramesOwn)
{
    AlignmentFigures figures(4000, 3000);
    int32_t fw, fh;
    ImageListEntry e;
    figures.FrameSize(e, TrueMapping(1.0005, 0.0, 0.0, 0.0), fw, fh);
    EXPECT_EQ(fw, 4000);
    EXPECT_EQ(fh, 3000);
    figures.FrameSize(e, TrueMapping(1.0 / 1.001, 0.0, 0.0, 0.0), fw, fh);
    EXPECT_EQ(fw, 4000);
    figures.FrameSize(e, TrueMapping(3.0, 1.0, 0.0, 0.0), fw, fh);
    EXPECT_EQ(fw, 1333);
    EXPECT_EQ(fh, 1000);
    e.Width = 1336, e.Height = 1002;
    figures.FrameSize(e, TrueMapping(3.0, 1.0, 0.0, 0.0), fw, fh);
    EXPECT_EQ(fw, 1336);
    EXPECT_EQ(fh, 1002);
}

}  // namespace ORV_UNITY_ID
