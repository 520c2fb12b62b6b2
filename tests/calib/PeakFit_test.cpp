// The Gauss fit of a peak per colour plane: model derivatives against
// central differences, seeded noisy stars whose planted centre, width and
// height come back, the flat-topped refit of a clipped star, regions cut at
// the border, tall regions, black regions, the separate green planes of a
// mosaic and the report line written from given parameters.
#include "calib/PeakFit.h"

#include "base/ArryDim.h"
#include "calib/PackedGrid.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// The profile exp(-r²/b²) falls to one half at r = b·√(ln 2), so this factor turns b into the full
// width at half maximum. A star of fwhm 3.0 has b ≈ 1.80.
constexpr double kFwhmPerB = 1.6651092223153954;  // 2·√(ln 2)

// The centre counts from the middle of pixel (0, 0), since StarValue is evaluated at whole pixel
// indices. The height stands on top of the sky, so the brightest value is sky + height, not
// height.
struct Star {
    double cx, cy;   // image pixels
    double fwhm;     // pixels
    double height;
    double sky;
};

// Takes the profile at the point itself, without averaging over the pixel area. At a distance of
// fwhm / 2 the result is sky + height / 2: 11000 for a height of 20000 over a sky of 1000.
double StarValue(const Star& s, double x, double y)
{
    const double b = s.fwhm / kFwhmPerB;
    const double r2 = (x - s.cx) * (x - s.cx) + (y - s.cy) * (y - s.cy);
    return s.sky + s.height * std::exp(-r2 / (b * b));
}

// Photon noise with the gain chosen so that the peak has a signal-to-noise
// ratio of 50; the same value in all three channels.
Arry NoisyStarImage(int w, int h, const Star& s, uint32_t seed)
{
    const double peak = s.sky + s.height;
    // The noise at the peak is √(peak · gain) in ADU, which this gain makes equal to height / 50.
    // With height 20000 and sky 1000 one photon is worth 7.62 ADU, the peak collects about 2756
    // photons and scatters by 400 ADU, and 20000 / 400 = 50.
    const double gain = s.height * s.height / (50.0 * 50.0 * peak);  // ADU per photon
    // One generator runs through the whole image, so the pixel values depend on the seed and on
    // the order in which MasterImage asks for pixels. The numbers drawn by
    // std::poisson_distribution may also differ between standard libraries; the tolerances of the
    // tests must leave room for that.
    std::mt19937 rng(seed);
    return MasterImage(w, h, [&](int x, int y) {
        // The mean changes from pixel to pixel, hence a new distribution per call. It has to be
        // positive, which a sky above zero ensures.
        std::poisson_distribution<long> photons(StarValue(s, x, y) / gain);
        // The cap comes before the cast, because a value above 65535 does not fit into uint16_t.
        const double v = std::min(65535.0, std::round(photons(rng) * gain));
        const auto u = uint16_t(v);
        return dRGB16Pixel(u, u, u);
    });
}

// Fits plane `plane` around a click at (cx, cy).
struct PlaneFit {
    // Kept beside the result because the fitted parameters are relative to this region: without
    // its start and step they cannot be turned back into image pixels.
    PlaneColorPeak peak;
    PeakFitResult result;
    bool extracted = false;
};

// A region of one pixel stands for a click. ExpandPeakRegion widens it in place, Extract copies
// out the plane, and the fit runs only if that worked; otherwise result keeps its initial state,
// so callers look at extracted or fitted first.
PlaneFit FitAt(const Arry& image, uint32_t format, int plane, uint32_t cx, uint32_t cy, bool bayer = false)
{
    PlaneFit f;
    SubFieldRange region[2];
    region[0].start = cx;
    region[0].count = 1;
    region[1].start = cy;
    region[1].count = 1;
    const PackedGrid g(image);
    ExpandPeakRegion(region, g.width, g.height, bayer);
    f.extracted = f.peak.Extract(image, format, plane, region);
    if (f.extracted)
        f.result = FitPlanePeak(f.peak);
    return f;
}

// The fit counts positions in tens of plane pixels from the start of the region. With p[2] = 1.0,
// a start of 40 and a step of 2 the centre is at 1.0 · 10 · 2 + 40 = 60.
double ImageX(const PlaneFit& f)
{
    return f.result.p[2] * 10.0 * f.peak.xStep + f.peak.xStart;
}

// Gives the row index as stored in the image. The report line prints height - 1 - y instead, so
// the two differ on purpose.
double ImageY(const PlaneFit& f)
{
    return f.result.p[3] * 10.0 * f.peak.yStep + f.peak.yStart;
}

// p[4] is b in tens of plane pixels. Only xStep enters, which requires equal steps in both
// directions.
double FittedFwhm(const PlaneFit& f)
{
    return f.result.p[4] * 10.0 * f.peak.xStep * kFwhmPerB;
}

std::string LineOf(const PlaneFit& f, uint32_t height)
{
    std::string text;
    (void)FormatPeakLine(text, f.result.p, height, f.result.chiSquare, f.peak);
    return text;
}

// Central differences of a model callback by every parameter.
template <class Model>
void ExpectDerivatives(Model model, std::vector<double> p, double x, double y)
{
    // The model gets the parameter count from the vector, so the length of p decides how many
    // derivatives are written; d and scratch need the same length.
    const int n = int(p.size());
    std::vector<double> d(size_t(n), 0.0), scratch(size_t(n), 0.0);
    double v = 0.0;
    model(x, y, p.data(), &v, d.data(), n, nullptr);
    for (int k = 0; k < n; ++k) {
        // The step grows with the parameter, 9e-4 for a value of 900, to stay above the rounding
        // noise. The lower bound of 1e-6 keeps the division below valid for parameters that are
        // zero.
        const double h = 1e-6 * std::max(1.0, std::fabs(p[size_t(k)]));
        std::vector<double> up = p, down = p;
        up[size_t(k)] += h;
        down[size_t(k)] -= h;
        double vu = 0.0, vd = 0.0;
        // The derivatives at the shifted points go to scratch, so that d keeps those taken at p
        // itself.
        model(x, y, up.data(), &vu, scratch.data(), n, nullptr);
        model(x, y, down.data(), &vd, scratch.data(), n, nullptr);
        // The callbacks subtract the model from the value.
        const double numeric = -(vu - vd) / (2.0 * h);
        // d holds the derivative of the model, not of the difference left in v, hence the minus
        // sign in numeric. The tolerance is relative for large derivatives and absolute for those
        // below 1.
        EXPECT_NEAR(d[size_t(k)], numeric, 1e-6 * std::max(1.0, std::fabs(numeric)))
            << "parameter " << k << " at (" << x << ", " << y << ")";
    }
}

} // namespace

TEST(PeakFit, ModelDerivativesAgreeWithCentralDifferences)
{
    // The sky comes first, then height, x, y and width for each peak: 1 + 2 · 4 = 9 values.
    const std::vector<double> twoPeaks = {120.0, 900.0, 1.1, 0.9, 0.35, 300.0, 0.6, 1.4, 0.2};
    // Sky plus height reaches at most 1020 here, far below the 5000 in the sixth place, the place
    // whose value the report line prints for a clipped star.
    const std::vector<double> clipped = {120.0, 900.0, 1.1, 0.9, 0.35, 5000.0, 0.0, 0.0};
    // None of the points lies on a peak centre. There the derivatives by position and width
    // vanish, and a wrong formula could pass unnoticed.
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{1.0, 1.0}, {0.7, 1.3}, {1.5, 0.4}}) {
        ExpectDerivatives(GaussPeaks2DModel, twoPeaks, x, y);
        ExpectDerivatives(ClippedGaussModel, clipped, x, y);
    }
}

TEST(PeakFit, EvalGaussModelMatchesTheModelOfEveryPeak)
{
    const double p[9] = {100.0, 900.0, 0.5, 0.3, 0.2, 300.0, 0.2, 0.6, 0.15};
    Arry x, y, out;
    // Lengths of 7 and 9 differ so that an output with x and y exchanged would not match the index
    // i * 9 + j below.
    x.Init1D(ArryElemType::Double, 7);
    y.Init1D(ArryElemType::Double, 9);
    for (int i = 0; i < 9; ++i) {
        // One loop fills both axes; the guard stops x after its 7 elements.
        if (i < 7)
            reinterpret_cast<double*>(x.Data())[i] = i * 0.1;
        reinterpret_cast<double*>(y.Data())[i] = i * 0.1;
    }
    EvalGaussModel(x, y, out, p, 9);
    const double* o = reinterpret_cast<const double*>(out.Data());
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 9; ++j) {
            // Starting from zero, v ends up as minus the model value, which is why the comparison
            // uses -v.
            double v = 0.0, d[9];
            GaussPeaks2DModel(i * 0.1, j * 0.1, p, &v, d, 9, nullptr);
            EXPECT_NEAR(o[i * 9 + j], -v, 1e-9);
        }
}

TEST(PeakFit, NoisyStarsGiveBackThePlantedPeak)
{
    const std::vector<Star> stars = {
        {40.3, 31.7, 3.0, 20000.0, 1000.0},
        {25.0, 25.0, 4.5, 8000.0, 3000.0},
        {31.62, 28.45, 3.2, 40000.0, 500.0},
        {33.9, 36.1, 6.0, 12000.0, 2000.0},
    };
    // Each star takes the next seed, 7 to 10, so the noise differs between stars but repeats from
    // run to run.
    uint32_t seed = 7;
    for (const Star& s : stars) {
        const Arry img = NoisyStarImage(64, 64, s, seed++);
        for (int plane = 0; plane < 3; ++plane) {
            SCOPED_TRACE("star at " + std::to_string(s.cx) + ", plane " + std::to_string(plane));
            // Adding 0.5 before the truncation clicks on the nearest pixel: 31.62 becomes 32.
            const PlaneFit f = FitAt(img, kKindRGB16, plane, uint32_t(s.cx + 0.5), uint32_t(s.cy + 0.5));
            ASSERT_TRUE(f.extracted);
            ASSERT_TRUE(f.result.fitted);
            // Status 0 is the result of the plain fit; the clipped stars further down give 1.
            EXPECT_EQ(f.result.status, 0);
            EXPECT_NEAR(ImageX(f), s.cx, 0.05);
            EXPECT_NEAR(ImageY(f), s.cy, 0.05);
            EXPECT_NEAR(FittedFwhm(f), s.fwhm, 0.02 * s.fwhm);
            EXPECT_NEAR(f.result.p[1], s.height, 0.02 * s.height);
            const std::string line = LineOf(f, 64);
            // The last field is a dash when no clipping level was fitted. A line shorter than
            // three characters would make substr throw.
            EXPECT_EQ(line.substr(line.size() - 3), "\t -") << line;
        }
    }
}

TEST(PeakFit, ClippedStarIsRefittedWithAFlatTop)
{
    const Star s{30.2, 29.6, 4.0, 79000.0, 1000.0};
    const Arry img = MasterImage(60, 60, [&](int x, int y) {
        // The star would reach 80000 but is cut at 50000, well below the 16-bit maximum, so the
        // flat top has to be found in the data. The plateau has a radius of about 1.66 pixels,
        // where 1000 + 79000 · exp(-r²/b²) = 50000.
        const auto v = uint16_t(std::min(50000.0, std::round(StarValue(s, x, y))));
        return dRGB16Pixel(v, v, v);
    });
    const PlaneFit f = FitAt(img, kKindRGB16, 1, 30, 30);
    ASSERT_TRUE(f.result.fitted);
    EXPECT_EQ(f.result.status, 1);
    const std::string line = LineOf(f, 60);
    // The clipping level is printed in units of 256: 50000 / 256 = 195.3.
    EXPECT_EQ(line.substr(line.size() - 7), "\t 195.3") << line;
    // The refit has to extrapolate the lost top from the flanks, so the sum of sky and height is
    // checked against 80000 with 4000 to spare.
    EXPECT_NEAR(f.result.p[0] + f.result.p[1], 80000.0, 0.05 * 80000.0);
    // Twice the tolerance of the unclipped stars, as the flat top says nothing about the position.
    EXPECT_NEAR(ImageX(f), s.cx, 0.1);
    EXPECT_NEAR(ImageY(f), s.cy, 0.1);
}

TEST(PeakFit, ReflexOptionsHoldTheWidthAndSkipSaturatedPixels)
{
    const Star s{30.2, 29.6, 4.0, 79000.0, 1000.0};
    const Arry img = MasterImage(60, 60, [&](int x, int y) {
        const auto v = uint16_t(std::min(50000.0, std::round(StarValue(s, x, y))));
        return dRGB16Pixel(v, v, v);
    });
    SubFieldRange region[2] = {{30, 1, 1}, {30, 1, 1}};
    ExpandPeakRegion(region, 60, 60, false);
    PlaneColorPeak peak;
    ASSERT_TRUE(peak.Extract(img, kKindRGB16, 0, region));
    PeakFitOptions options;
    options.ignoreSaturated = true;
    options.singleRun = 1000;
    options.fwhm = 4.0;
    const PeakFitResult r = FitPlanePeak(peak, options);
    ASSERT_TRUE(r.fitted);
    EXPECT_EQ(r.status, 1);
    // The width is set, not fitted: 4.0 pixels give b = 2.4022, or 0.24022 in tens of pixels. The
    // literal is 1 / kFwhmPerB rounded; using the constant instead would miss the few last-place
    // units that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(r.p[4], 4.0 * 0.6005612043932 / 10.0);
    EXPECT_NEAR(r.p[0] + r.p[1], 80000.0, 0.05 * 80000.0);
    // The step is left out, which suits a plain colour image; for a mosaic it would be 2.
    EXPECT_NEAR(r.p[2] * 10.0 + peak.xStart, s.cx, 0.1);
    EXPECT_NEAR(r.p[3] * 10.0 + peak.yStart, s.cy, 0.1);
}

TEST(PeakFit, ClickedAxesGrowIntoRegionsCutAtTheBorder)
{
    struct Case {
        uint32_t start, count, extent;
        bool bayer;
        uint32_t wantStart, wantCount;
    };
    // A click grows by 10 pixels to both sides, by 15 in a mosaic, and is cut at the border: 50
    // gives 40 to 60, and 97 in a mosaic gives 82 to 99. A count of 0 is treated like a click,
    // while a region of 5 pixels stays as it is.
    const Case cases[] = {
        {50, 1, 100, false, 40, 21}, {0, 1, 100, false, 0, 11},  {99, 1, 100, false, 89, 11},
        {3, 0, 100, true, 0, 19},    {97, 1, 100, true, 82, 18}, {0, 1, 1, false, 0, 1},
        {20, 5, 100, false, 20, 5},
    };
    for (const Case& c : cases) {
        SubFieldRange r[2];
        r[0].start = c.start;
        r[0].count = c.count;
        // The second axis has an extent of 1 and must stay at one pixel whatever the first axis
        // does.
        r[1].start = 0;
        r[1].count = 1;
        ExpandPeakRegion(r, c.extent, 1, c.bayer);
        EXPECT_EQ(r[0].start, c.wantStart) << c.start << " of " << c.extent;
        EXPECT_EQ(r[0].count, c.wantCount) << c.start << " of " << c.extent;
        EXPECT_EQ(r[1].start, 0u);
        EXPECT_EQ(r[1].count, 1u);
    }
}

TEST(PeakFit, StarAtTheBorderIsFittedInsideTheCutRegion)
{
    const Star s{2.4, 30.3, 3.0, 20000.0, 1000.0};
    const Arry img = NoisyStarImage(64, 64, s, 11);
    const PlaneFit f = FitAt(img, kKindRGB16, 0, 2, 30);
    ASSERT_TRUE(f.result.fitted);
    EXPECT_EQ(f.peak.xStart, 0);
    // The click at 2 would reach from -8 to 12; cut at the border, 13 pixels remain.
    EXPECT_EQ(f.peak.nx, 13u);
    EXPECT_NEAR(ImageX(f), s.cx, 0.05);
    EXPECT_NEAR(ImageY(f), s.cy, 0.05);
}

TEST(PeakFit, TallRegionFitsACentreInItsUpperRows)
{
    const Star s{10.2, 47.6, 3.0, 20000.0, 1000.0};
    const Arry img = NoisyStarImage(20, 60, s, 5);
    // The region is given in full, without ExpandPeakRegion, to get one that is much taller than
    // wide. The centre row of 47.6 exceeds the width of 20, so a bounds check of y against the
    // width would reject it.
    const SubFieldRange region[2] = {{0, 20, 1}, {0, 60, 1}};
    PlaneFit f;
    ASSERT_TRUE(f.peak.Extract(img, kKindRGB16, 1, region));
    f.result = FitPlanePeak(f.peak);
    ASSERT_TRUE(f.result.fitted);
    EXPECT_NEAR(ImageX(f), s.cx, 0.05);
    EXPECT_NEAR(ImageY(f), s.cy, 0.05);
    std::string text;
    EXPECT_TRUE(FormatPeakLine(text, f.result.p, 60, f.result.chiSquare, f.peak));
}

TEST(PeakFit, BlackRegionReportsNoNaN)
{
    const Arry img = GreyImage(40, 40, 0);
    const PlaneFit f = FitAt(img, kKindRGB16, 0, 20, 20);
    ASSERT_TRUE(f.extracted);
    std::string text;
    // Called whether or not the fit succeeded, since the report has to cope with both outcomes;
    // the test leaves open which one a region without signal gives.
    AppendPeakReportLine(text, 0, f.peak, f.result, 40);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    if (f.result.fitted) {
        for (double v : f.result.p) {
            EXPECT_FALSE(std::isnan(v));
        }
    }
}

TEST(PeakFit, MosaicGreenPlanesAreFittedAndReportedApart)
{
    // Pattern 0: plane k sits at the cell position the phase gives it; each
    // plane carries a star of its own height.
    const uint32_t format = uint32_t(kFormatBayer) | uint32_t(kKindRGB16);
    const BayerPhase phase = BayerPhase::FromPattern(0);
    const double heights[4] = {20000.0, 30000.0, 10000.0, 15000.0};
    // The height of 1.0 is replaced per plane below. The width of 6 image pixels is only 3 pixels
    // within a plane, whose samples lie two apart.
    const Star s{40.0, 36.0, 6.0, 1.0, 800.0};
    const Arry img = MasterImage(80, 80, [&](int x, int y) {
        int plane = 0;
        // Finds the plane whose column and row phase match the position of the pixel in its 2 x 2
        // cell.
        for (int k = 0; k < 4; ++k)
            if ((x & 1) == BayerPlaneColPhase(phase, k) && (y & 1) == BayerPlaneRowPhase(phase, k))
                plane = k;
        Star t = s;
        t.height = heights[plane];
        const auto v = uint16_t(std::round(StarValue(t, x, y)));
        return dRGB16Pixel(v, 0, 0);
    });
    std::string report = kPeakReportHeader;
    for (int plane = 0; plane < 4; ++plane) {
        const PlaneFit f = FitAt(img, format, plane, 40, 36, true);
        ASSERT_TRUE(f.extracted);
        ASSERT_TRUE(f.result.fitted);
        EXPECT_EQ(f.peak.xStep, 2u);
        // The two green planes carry 30000 and 15000, so exchanging or merging them would show in
        // the height.
        EXPECT_NEAR(f.result.p[1], heights[plane], 0.02 * heights[plane]) << "plane " << plane;
        EXPECT_NEAR(FittedFwhm(f), s.fwhm, 0.02 * s.fwhm) << "plane " << plane;
        AppendPeakReportLine(report, plane, f.peak, f.result, 80);
    }
    // The leading line break makes sure that each label begins a line of its own.
    for (const char* label : {"\nR:   ", "\nG1: ", "\nB:   ", "\nG2: "})
        EXPECT_NE(report.find(label), std::string::npos) << label << " in " << report;
    PlaneColorPeak none;
    SubFieldRange region[2];
    // A mosaic has planes 0 to 3 and a colour image 0 to 2, so both calls ask for the first index
    // past the end.
    EXPECT_FALSE(none.Extract(img, format, 4, region));
    EXPECT_FALSE(none.Extract(img, kKindRGB16, 3, region));
}

TEST(PeakFit, ReportLineFromGivenParameters)
{
    PlaneColorPeak peak;
    peak.nx = peak.ny = 21;
    peak.xStart = 40;
    peak.yStart = 30;
    struct Case {
        double p[6];
        uint32_t step;
        const char* want;
    };
    // The report divides by the 21 · 21 samples and by 256, which leaves the 7 in the expected
    // lines.
    const double chi = 256.0 * 21 * 21 * 7;
    // First case: x = 1.0 · 10 + 40 = 50, y = 99 - (0.5 · 10 + 30) = 64, height 25600 / 256 = 100,
    // width 0.3 · 10 · 1.6651 = 5.00, sky 2560 / 256 = 10. Step 2 doubles offsets and width. A
    // centre at 2.1 · 10 = 21 is past the last index of 20, and -0.01 lies before the first.
    const Case cases[] = {
        {{2560, 25600, 1.0, 0.5, 0.3, 1e10}, 1, " 50.0  64.0\t 100\t 5.00   10.0\t 7\t -"},
        {{2560, 77440, 1.0, 0.5, 0.3, 50000}, 1, " 50.0  64.0\t 302.5\t 5.00   10.0\t 7\t 195.3"},
        {{2560, 25600, 1.0, 0.5, 0.3, 1e10}, 2, " 60.0  59.0\t 100\t 9.99   10.0\t 7\t -"},
        {{2560, 25600, 2.1, 0.5, 0.3, 1e10}, 1, "Peakzentrum liegt außerhalb des Suchbereichs!"},
        {{2560, 25600, 1.0, -0.01, 0.3, 1e10}, 1, "Peakzentrum liegt außerhalb des Suchbereichs!"},
    };
    for (const Case& c : cases) {
        peak.xStep = peak.yStep = c.step;
        std::string text;
        const bool inside = FormatPeakLine(text, c.p, 100, chi, peak);
        EXPECT_EQ(text, c.want);
        // A line with coordinates begins with a blank and the message does not, so the first
        // character must agree with the returned flag.
        EXPECT_EQ(inside, text[0] == ' ');
    }
}

}  // namespace ORV_UNITY_ID
