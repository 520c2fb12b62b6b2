// The matcher front end on star lists made in code: the identity, a far
// outlier, the distortion-only fit, the two-step match, the window search for
// a partial master, failures with their texts, and the rating line.
#include "align/MatchFrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "align/MatchToMaster.h"
#include "align/StarList.h"
#include "align/StarProfileFit.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

struct Point {
    double x, y, brightness;
};

// A star list of centred points of a width x height image, brightest first,
// with its extents and axis offsets as detection leaves them.
StarList ListOf(const std::vector<Point>& points, double width, double height)
{
    StarList list;
    list.Allocate(static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        StarRecord& r = list.Star(static_cast<int32_t>(i));
        r = StarRecord{};
        r.x = points[i].x;
        r.y = points[i].y;
        r.amplitude = points[i].brightness;
        r.sortKey = -points[i].brightness;
        list.minX = std::min(list.minX, r.x);
        list.minY = std::min(list.minY, r.y);
        list.maxX = std::max(list.maxX, r.x);
        list.maxY = std::max(list.maxY, r.y);
    }
    list.SortBrightestFirst();
    list.axisX.offset = static_cast<float>(width / 2);
    list.axisY.offset = static_cast<float>(height / 2);
    return list;
}

std::vector<Point> RandomPoints(int n, double width, double height, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ux(-width / 2 + 10, width / 2 - 10), uy(-height / 2 + 10, height / 2 - 10),
        ub(0.0, 1.0);
    std::vector<Point> points;
    while (static_cast<int>(points.size()) < n) {
        const Point p{ux(rng), uy(rng), 0.05 + ub(rng)};
        bool clear = true;
        for (const Point& q : points)
            clear = clear && std::hypot(p.x - q.x, p.y - q.y) > 12.0;
        if (clear)
            points.push_back(p);
    }
    return points;
}

TRANS Similarity(double dx, double dy, double degrees, double scale)
{
    TRANS t;
    t.SetRotScale(dx, dy, degrees * M_PI / 180.0, scale);
    return t;
}

std::vector<Point> Mapped(const std::vector<Point>& points, const TRANS& t, int order)
{
    std::vector<Point> out = points;
    for (Point& p : out)
        TransApply(t, p.x, p.y, order);
    return out;
}

// The largest distance between the two transforms' images of a grid over
// the frame; an order-4 transform maps by its distortion, then linearly.
double WorstGridError(const TRANS& found, const TRANS& truth, double width, double height)
{
    const auto map = [](const TRANS& t, double& x, double& y) {
        if (t.order == 4)
            TransApply(t, x, y, 4);
        TransApply(t, x, y, t.order == 4 ? 1 : t.order);
    };
    double worst = 0.0;
    for (double x = -width / 2; x <= width / 2; x += width / 10)
        for (double y = -height / 2; y <= height / 2; y += height / 10) {
            double fx = x, fy = y, tx = x, ty = y;
            map(found, fx, fy);
            map(truth, tx, ty);
            worst = std::max(worst, std::hypot(fx - tx, fy - ty));
        }
    return worst;
}

} // namespace

TEST(MatchFrontEnd, IdenticalListsGiveTheIdentity)
{
    const std::vector<Point> points = RandomPoints(60, 1000, 800, 5);
    const StarList master = ListOf(points, 1000, 800);
    StarList image = ListOf(points, 1000, 800);
    MatchSettings settings;
    std::string message = "left over";
    ASSERT_EQ(reset_A_coords(master, image, settings, nullptr, message), 0) << message;
    EXPECT_EQ(message, "");
    const TRANS& t = settings.result.trans;
    EXPECT_EQ(t.nm, 60);
    EXPECT_EQ(t.nr, 60);
    EXPECT_EQ(t.sig, 0.0);
    EXPECT_EQ(t.sx, 0.0);
    EXPECT_LT(WorstGridError(t, TRANS{}, 1000, 800), 1e-9);
    EXPECT_EQ(settings.result.linear.scale, 1.0f);
    EXPECT_EQ(settings.result.linear.rotation, 0.0f);
}

TEST(MatchFrontEnd, APairSixtyPixelsOffIsDropped)
{
    const std::vector<Point> points = RandomPoints(60, 1000, 800, 6);
    const TRANS truth = Similarity(15.2, -8.7, 1.0, 1.0);
    std::vector<Point> moved = Mapped(points, truth, 1);
    moved[7].x += 60.0;
    const StarList master = ListOf(points, 1000, 800);
    StarList image = ListOf(moved, 1000, 800);
    MatchSettings settings;
    std::string message;
    ASSERT_EQ(reset_A_coords(master, image, settings, nullptr, message), 0) << message;
    EXPECT_EQ(settings.result.trans.nm, 59);
    EXPECT_EQ(settings.result.trans.nr, 59);
    EXPECT_LT(WorstGridError(settings.result.trans, truth, 1000, 800), 1e-6);
    EXPECT_NEAR(settings.result.linear.xShift, 15.2 * 256, 1e-3);
    EXPECT_NEAR(settings.result.linear.rotation, M_PI / 180.0, 1e-7);
}

// Centres whose error grows as the noise over the star's peak, and a few
// bright blends whose centres err by some hundredths of a pixel, a few times
// their light's noise (no clipping drops them). With every star's
// profile fit telling its centre's variance (for a blend, its misfit), the
// refit weighs each pair by it and lands nearer the truth than when every
// pair weighs alike (no fits) or when the blends claim a clean fit, as a
// weight by brightness would have them.
TEST(MatchFrontEnd, TheRefitWeighsPairsByTheirFitsVariance)
{
    const double noise = 0.02; // a brightness of 0.02 is a peak at the noise
    StarRecord unit;
    unit.fwhm = 3.3;
    unit.deformation = 1.0;
    const double perDeformation = StarProfileFit::CentreVariance(unit, 5);
    ASSERT_GT(perDeformation, 0.0);
    // The mean of the worst grid errors over the fields: without fits, with
    // the fits as they are, with the blends' fits as clean as their light.
    double error[3] = {0.0, 0.0, 0.0};
    for (uint32_t seed = 21; seed < 31; ++seed) {
        // As in a star field, the fainter a star the more there are: peaks
        // of 2 to 50 times the noise, evenly on a log scale.
        std::vector<Point> points = RandomPoints(80, 1000, 800, seed);
        for (Point& p : points)
            p.brightness = 0.04 * std::pow(25.0, (p.brightness - 0.05));
        // Every eighth star a bright blend.
        for (size_t k = 0; k < points.size(); k += 8)
            points[k].brightness = 0.9;
        const TRANS truth = Similarity(9.4, -3.1, 0.6, 1.0);
        std::vector<Point> master = points, image = Mapped(points, truth, 1);
        std::mt19937 rng(seed);
        std::normal_distribution<double> err(0.0, 1.0);
        // Each star's centre variance as its light tells it, and as its fit
        // tells it (a blend's off in the image).
        std::vector<double> clean(points.size()), told(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            const double spread = 0.7 * noise / points[k].brightness; // px
            for (Point* p : {&master[k], &image[k]}) {
                p->x += spread * err(rng);
                p->y += spread * err(rng);
            }
            clean[k] = told[k] = spread * spread;
            if (k % 8 == 0) {
                image[k].x += 0.04;
                image[k].y -= 0.02;
                told[k] = 0.002;
            }
        }
        // The lists' records carry the brightness; their fits by it.
        for (int fits = 0; fits < 3; ++fits) {
            StarList m = ListOf(master, 1000, 800);
            StarList i = ListOf(image, 1000, 800);
            for (StarList* list : {&m, &i})
                for (int32_t r = 0; r < list->Count(); ++r) {
                    StarRecord& star = list->Star(r);
                    const std::vector<Point>& own = list == &m ? master : image;
                    size_t k = 0;
                    while (own[k].x != star.x || own[k].y != star.y)
                        ++k;
                    star.fwhm = fits ? unit.fwhm : 0.0;
                    star.deformation = fits ? (fits == 1 ? told[k] : clean[k]) / perDeformation : 0.0;
                }
            MatchSettings settings;
            std::string message;
            ASSERT_EQ(reset_A_coords(m, i, settings, nullptr, message), 0) << message;
            error[fits] += WorstGridError(settings.result.trans, truth, 1000, 800) / 10.0;
        }
    }
    EXPECT_LT(error[1], 0.7 * error[0]);
    EXPECT_LT(error[1], 0.7 * error[2]);
}

TEST(MatchFrontEnd, DistortionStepFitsOnlyTheDistortionTerms)
{
    const std::vector<Point> points = RandomPoints(80, 1000, 800, 7);
    TRANS distortion;
    distortion.order = 4;
    distortion.D = 2e-6, distortion.F = -1e-6, distortion.G = 3e-9;
    distortion.M = 1.5e-6, distortion.N = 1e-6, distortion.P = -2e-9;
    const StarList master = ListOf(points, 1000, 800);
    StarList image = ListOf(Mapped(points, distortion, 4), 1000, 800);
    MatchSettings settings;
    settings.flags |= MatchFlagThirdOrder | MatchFlagDistortionStep;
    const TRANS start; // the image already lies in master coordinates
    std::string message;
    ASSERT_EQ(reset_A_coords(master, image, settings, &start, message), 0) << message;
    const TRANS& t = settings.result.trans;
    EXPECT_EQ(t.order, 3);
    EXPECT_EQ(t.A, 0.0);
    EXPECT_EQ(t.B, 1.0);
    EXPECT_EQ(t.C, 0.0);
    EXPECT_EQ(t.J, 0.0);
    EXPECT_EQ(t.K, 1.0);
    EXPECT_NEAR(t.D, distortion.D, 1e-12);
    EXPECT_NEAR(t.G, distortion.G, 1e-14);
    EXPECT_NEAR(t.M, distortion.M, 1e-12);
    EXPECT_NEAR(t.P, distortion.P, 1e-14);
}

TEST(MatchFrontEnd, TwoStepMatchCombinesTheLinearAndTheDistortionFit)
{
    const std::vector<Point> points = RandomPoints(120, 1000, 800, 8);
    TRANS truth = Similarity(-21.4, 13.3, -0.7, 1.0);
    truth.order = 4;
    truth.D = 1.5e-6, truth.E = -1e-6, truth.G = 2e-9, truth.L = -1e-6, truth.N = 2e-6, truth.O = -1e-9;
    std::vector<Point> image = Mapped(Mapped(points, truth, 4), truth, 1);
    const StarList master = ListOf(points, 1000, 800);
    StarList imageStars = ListOf(image, 1000, 800);
    MatchSettings settings;
    settings.flags |= MatchFlagThirdOrder | MatchFlagDistortionStep;
    // A joint fit of all coefficients (the similarity modes hold the linear
    // part at a linear fit's, which absorbs part of the distortion).
    settings.scalingMode = 3;
    std::string message;
    ASSERT_EQ(imageStars.MatchToMaster(master, settings, message), 0) << message;
    const TRANS& t = settings.result.trans;
    EXPECT_EQ(t.order, 4);
    EXPECT_EQ(t.id, 120);
    EXPECT_EQ(settings.flags, 0x12aeu | MatchFlagThirdOrder | MatchFlagDistortionStep);
    EXPECT_LT(WorstGridError(t, truth, 1000, 800), 1e-3);
}

TEST(MatchFrontEnd, WindowSearchFindsAMasterCoveringAQuarterOfTheImage)
{
    // The image is 4 x 4 master fields; its brightest stars lie elsewhere.
    std::vector<Point> imagePoints = RandomPoints(500, 2000, 2000, 9);
    std::vector<Point> masterPoints;
    const double cx = 250.0, cy = -400.0; // master centre in image coordinates
    for (Point& p : imagePoints) {
        const bool inside = std::fabs(p.x - cx) < 240.0 && std::fabs(p.y - cy) < 240.0;
        if (inside) {
            p.brightness *= 0.3;
            masterPoints.push_back({p.x - cx, p.y - cy, p.brightness});
        }
    }
    ASSERT_GE(masterPoints.size(), 15u);
    const StarList master = ListOf(masterPoints, 500, 500);
    StarList image = ListOf(imagePoints, 2000, 2000);
    MatchSettings settings;
    std::string message;
    ASSERT_EQ(reset_A_coords(master, image, settings, nullptr, message), 0) << message;
    EXPECT_EQ(image.sectionCount, -1);
    EXPECT_EQ(settings.result.trans.nm, static_cast<int32_t>(masterPoints.size()));
    EXPECT_LT(WorstGridError(settings.result.trans, Similarity(cx, cy, 0.0, 1.0), 500, 500), 1e-6);
}

TEST(MatchFrontEnd, FailuresLeaveTheResultAndNameTheCause)
{
    const StarList master = ListOf(RandomPoints(40, 1000, 800, 10), 1000, 800);
    StarList unrelated = ListOf(RandomPoints(40, 1000, 800, 11), 1000, 800);
    MatchSettings settings;
    settings.result.linear.xShift = 77.0f;
    std::string message;
    EXPECT_EQ(reset_A_coords(master, unrelated, settings, nullptr, message), 1);
    EXPECT_EQ(message, "Keine Übereinstimmungen gefunden.");
    EXPECT_EQ(settings.result.linear.xShift, 77.0f);

    StarList empty;
    EXPECT_EQ(reset_A_coords(master, empty, settings, nullptr, message), 1);
    EXPECT_EQ(message, "Keine Übereinstimmungen gefunden.");
    const TRANS start;
    EXPECT_EQ(reset_A_coords(master, empty, settings, &start, message), 1);
    EXPECT_EQ(message, "reset_A_coords: handed empty list, will do nothing");

    TRANS t;
    EXPECT_EQ(FindTransRounds({}, {}, MatchParams{}, 3, t, message), 3);
}

TEST(MatchFrontEnd, AlignImageNamesMissingStars)
{
    Arry blank;
    const int32_t extents[2] = {64, 64};
    blank.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < 64; ++x)
        for (uint32_t y = 0; y < 64; ++y) {
            const uint32_t index[2] = {x, y};
            dRGB16Pixel(1000, 1000, 1000).StoreTo(reinterpret_cast<double*>(blank.ElemAddress(index, 1)));
        }
    MatchSettings settings;
    StarList noStars, imageStars;
    std::string message;
    EXPECT_EQ(AlignImageToMaster(blank, 0, settings, noStars, imageStars, message), 1);
    EXPECT_EQ(message, "Im Master wurden keine Sterne identifiziert!");

    StarList master = ListOf({{-20.0, -20.0, 1.0}, {20.0, 20.0, 1.0}}, 64, 64);
    settings.section[0] = {0, 10, 1};
    settings.section[1] = {40, 10, 1};
    EXPECT_EQ(AlignImageToMaster(blank, 0, settings, master, imageStars, message), 1);
    EXPECT_EQ(message, "Im gewählten Ausschnitt des Masters wurden keine Sterne identifiziert!");

    settings.section[0].start = 0xFFFFFFFFu;
    EXPECT_EQ(AlignImageToMaster(blank, 0, settings, master, imageStars, message), 1);
    EXPECT_EQ(message, "Keine Sterne identifiziert!");
    EXPECT_EQ(master.sectionCount, -1);
}

struct ReportCase {
    const char* name;
    const char* message;
    int masterStars, pairs, minStars;
    const char* text;
    bool rated;
};

static void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class MatchReport : public testing::TestWithParam<ReportCase> {};

TEST_P(MatchReport, RatesTheShareOfMasterStarsPaired)
{
    const ReportCase& c = GetParam();
    MatchSettings settings;
    settings.imagesDone = 4;
    settings.minStars = c.minStars;
    settings.result.trans.id = c.masterStars;
    settings.result.trans.nm = c.pairs;
    settings.result.trans.sig = 0.0123;
    std::string text = "frame: ";
    EXPECT_EQ(AppendMatchReport(text, settings, c.message), c.rated);
    EXPECT_EQ(text, std::string("frame: ") + c.text);
    EXPECT_EQ(settings.imagesDone, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, MatchReport,
    testing::Values(
        ReportCase{"matcherMessage", "Keine Übereinstimmungen gefunden.", 10, 9, 6,
                   "Keine Übereinstimmungen gefunden.", false},
        ReportCase{"noPairs", nullptr, 10, 0, 6, "Keine Stern-Übereinstimmungen gefunden!", false},
        ReportCase{"tooFewPairs", nullptr, 10, 3, 6, "Nur 3 Stern-Übereinstimmungen (von 6) gefunden!", false},
        ReportCase{"threeOfTen", nullptr, 10, 3, 3, "**    (3 / 10 matches, sigma=0.0123) ", true},
        ReportCase{"allOfThem", nullptr, 10, 10, 6, "***** (10 / 10 matches, sigma=0.0123) ", true},
        ReportCase{"morePairsThanStars", nullptr, 5, 8, 6, "***** (8 / 8 matches, sigma=0.0123) ", true}),
    NamedCaseName());

TEST(MatchFrontEnd, ASliverOfAMasterSearchesNoWindows)
{
    // Two master stars a pixel apart against a wide image: no search of a
    // million windows, just the failure.
    const StarList master = ListOf({{0.0, 0.0, 1.0}, {1.0, 0.5, 0.5}}, 100, 100);
    StarList image = ListOf(RandomPoints(200, 4000, 4000, 12), 4000, 4000);
    MatchSettings settings;
    std::string message;
    EXPECT_EQ(reset_A_coords(master, image, settings, nullptr, message), 1);
    EXPECT_EQ(message, "Keine Übereinstimmungen gefunden.");
    EXPECT_EQ(image.sectionCount, -1);
}

TEST(MatchFrontEnd, WindowSearchStartsWhereThePreviousImageFoundTheMasterSection)
{
    // Frames of one size; the master's section covers a sixteenth of it and
    // holds faint stars only, so the brightest stars of the image lie outside.
    std::vector<Point> points = RandomPoints(500, 2000, 2000, 13);
    SubFieldRange section[2] = {{1200, 480, 1}, {300, 480, 1}};
    for (Point& p : points)
        if (p.x + 1000 >= 1200 && p.x + 1000 < 1680 && p.y + 1000 >= 300 && p.y + 1000 < 780)
            p.brightness *= 0.3;
    StarList master = ListOf(points, 2000, 2000);
    const int32_t inside = master.SetSectionFilter(section);
    ASSERT_GE(inside, 15);
    const TRANS truth = Similarity(31.0, -22.0, 0.0, 1.0);
    StarList image = ListOf(Mapped(points, truth, 1), 2000, 2000);
    MatchSettings settings;
    settings.imagesDone = 1;
    settings.result.linear.xShift = 29.0f * 256; // the previous frame's shift
    settings.result.linear.yShift = -20.0f * 256;
    std::string message;
    ASSERT_EQ(reset_A_coords(master, image, settings, nullptr, message), 0) << message;
    EXPECT_EQ(image.sectionCount, -1);
    EXPECT_EQ(settings.result.trans.nm, inside);
    EXPECT_LT(WorstGridError(settings.result.trans, truth, 480, 480), 1e-6);
}

TEST(MatchFrontEnd, AbsurdPositionsAndShiftsFailCleanly)
{
    // A previous shift beyond any image, and windows over stars spread
    // across 1e293 pixels: the section fields stay in range, the match fails.
    StarList master = ListOf(RandomPoints(40, 1000, 1000, 15), 1000, 1000);
    SubFieldRange section[2] = {{0, 300, 1}, {0, 300, 1}};
    master.SetSectionFilter(section);
    StarList image = ListOf(RandomPoints(40, 1000, 1000, 14), 1000, 1000);
    MatchSettings settings;
    settings.imagesDone = 3;
    settings.result.linear.xShift = 3e38f;
    settings.result.linear.yShift = -INFINITY;
    std::string message;
    EXPECT_EQ(reset_A_coords(master, image, settings, nullptr, message), 1);
    EXPECT_EQ(image.sectionCount, -1);

    std::vector<Point> wide = RandomPoints(40, 1000, 1000, 16), wider = RandomPoints(40, 1000, 1000, 17);
    for (Point& p : wide)
        p.x *= 1e290;
    for (Point& p : wider)
        p.x *= 4e290;
    const StarList spread = ListOf(wide, 1000, 1000);
    StarList spreadImage = ListOf(wider, 1000, 1000);
    EXPECT_EQ(reset_A_coords(spread, spreadImage, settings, nullptr, message), 1);
    EXPECT_EQ(message, "Keine Übereinstimmungen gefunden.");
    EXPECT_EQ(spreadImage.sectionCount, -1);
}

}  // namespace ORV_UNITY_ID
