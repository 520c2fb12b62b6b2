// The surface correction's master: the checks of the options byte for byte,
// the channel selection, a seeded sky turned into a dark and a flat, radial
// vignetting, the tile text, a failed fit, kept sections, and the stripe
// values of rows and columns.
#include "imagedoc/PolyCorrection.h"

#include "base/Arry.h"
#include "base/ArryDim.h"
#include "base/RadialPolynomial.h"
#include "tests/calib/MasterImages.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Maps columns 0 to w - 1 linearly onto -1 to 1. The factor 2.0 keeps the division in double, and
// w must be at least 2, or the divisor is zero.
double FitX(int i, int w)
{
    return -1.0 + 2.0 * i / (w - 1);
}

// Rows run from -h/w to h/w instead of -1 to 1, so a unit of y covers about as many pixels as a
// unit of x. At 240 x 160 the range is -0.667 to 0.667.
double FitY(int j, int w, int h)
{
    return (-1.0 + 2.0 * j / (h - 1)) * h / w;
}

// A full polynomial of second order, so a fit of order 2 can reproduce it without a remainder. At
// 240 x 160 its values stay below 4200, far under the stars at 45000.
double Sky(double x, double y)
{
    return 3000 + 400 * x - 250 * y + 300 * x * x - 120 * x * y + 500 * y * y;
}

// The sky in all three channels with noise and bright stars the limit rejects.
Arry NoisySky(int w, int h)
{
    // The fixed seed repeats the same draws on each run. About one pixel in 300 becomes a star,
    // and the noise stays within 8 steps of the rounded sky.
    std::mt19937 rng(182);
    std::uniform_int_distribution<int> noise(-8, 8), star(0, 299);
    return MasterImage(w, h, [&](int i, int j) {
        const uint16_t v = star(rng) == 0 ? 45000 : uint16_t(std::lround(Sky(FitX(i, w), FitY(j, w, h))) + noise(rng));
        return dRGB16Pixel(v, v, v);
    });
}

// The bits go in twice, once as options and once through the channel selection. The default limit
// of 256 lets samples as bright as 60000 through, as the tests without a limit of their own rely
// on.
PolyMasterSetup MasterSetup(bool flat, uint32_t bits, int order, double limit = 256.0)
{
    PolyMasterSetup s;
    s.flat = flat;
    s.options.checkBits = bits;
    s.options.order = order;
    s.options.limit = limit;
    // The selection is computed here once. A test that changes checkBits afterwards keeps this
    // selection, so later changes should be confined to bits that do not affect the channels.
    s.sel = PolyChannelSelection(0x1C, bits);
    return s;
}

// Runs one build into the caller's image and returns its error text, or null on success. The text
// and the dark offset are copied out after a failure too, so check the result before using them.
const char* Build(const Arry& img, const PolyMasterSetup& s, Arry& master, std::string* text = nullptr,
                  int32_t* offset = nullptr)
{
    PolyMaster out;
    out.master = &master;
    const char* err = BuildPolyMaster(img, s, out, nullptr);
    if (text)
        *text = out.params;
    if (offset)
        *offset = out.darkOffset;
    return err;
}

}  // namespace

// Each row of the table gives one set of options with the expected text, where null means
// accepted. The texts are compared in full, line breaks and umlauts included, so a changed wording
// fails here.
TEST(PolyCorrection, OptionChecksAskWithTheirOwnTexts)
{
    struct Case {
        uint32_t bits;
        int order, tile;
        const char* text;
        bool question;
    };
    // The small extent serves the table and must not raise the question about tile counts. The
    // large one serves that question: 20000 / 100 = 200 tiles a side, 40000 in total.
    const uint32_t ext[2] = {100, 60};
    const uint32_t big[2] = {20000, 20000};
    const Case cases[] = {
        {PolyCorrFlags::kRadial, 1, 0, "Radial-symmetrische Polynome müssen von mindestens zweiter Ordnung sein!", false},
        {PolyCorrFlags::kRadial, 3, 64, "Radial-symmetrische Polynome können nicht abschittsweise berechnet werden!", false},
        {PolyCorrFlags::kRadial, 2, 0, nullptr, false},
        {PolyCorrFlags::kRadial, 0, 50, nullptr, false}, // radial ignored at order 0
        {0, -1, 0, "Es wurde keine der Korrekturfunktionen ausgewählt!", false},
        {PolyCorrFlags::kRadial, -1, 0, "Es wurde keine der Korrekturfunktionen ausgewählt!", false},
        {PolyCorrFlags::kRowStripes, -1, 0, nullptr, false},
        {0, 2, 100, nullptr, false},
        // Tile 8: length 8, margin 1: 6 inner pixels against order 6.
        {0, 6, 8, "Die innere Kachelgröße muss die Polynomordnung übertreffen!", false},
        {0, 5, 8, nullptr, false},
    };
    for (const Case& c : cases) {
        PolyCorrOptions o;
        o.checkBits = c.bits;
        o.order = c.order;
        o.tile = c.tile;
        const PolyCorrCheck r = CheckPolyCorrOptions(o, ext);
        SCOPED_TRACE(testing::Message() << "bits " << c.bits << " order " << c.order << " tile " << c.tile);
        // An accepted case must return a null pointer, not an empty text, so the two outcomes need
        // different checks.
        if (c.text) {
            EXPECT_STREQ(r.text, c.text);
        } else {
            EXPECT_EQ(r.text, nullptr);
        }
        EXPECT_EQ(r.question, c.question);
    }
    PolyCorrOptions many;
    many.tile = 160; // n = 100: 200 x 200 tiles
    const PolyCorrCheck q = CheckPolyCorrOptions(many, big);
    EXPECT_STREQ(q.text, "Achtung: Große Kachelzahlen führen zu sehr langen Berechnungsdauern!\nTrotzdem fortsetzen?");
    EXPECT_TRUE(q.question);
    // Here 10000 / 100 = 100 tiles a side give 100 x 100 = 10000, which still passes without a
    // question.
    const uint32_t edge[2] = {10000, 10000};
    EXPECT_EQ(CheckPolyCorrOptions(many, edge).text, nullptr); // exactly 10000 tiles
    // Without an extent there is no image size to count tiles from, and the same options raise no
    // question.
    EXPECT_EQ(CheckPolyCorrOptions(many, nullptr).text, nullptr);
}

// In the view bits 0x04, 0x08 and 0x10 switch on planes 0, 1 and 2. Mode 0 treats the planes
// separately, 1 combines them, and -1 combines them by their white share. The analysis planes feed
// the fit, while the corrected planes receive the result.
TEST(PolyCorrection, ChannelSelectionModes)
{
    struct Case {
        uint32_t view, bits;
        int mode;
        uint8_t analysis[3], corrected[3];
    };
    const uint32_t c = PolyCorrFlags::kCombine, all = PolyCorrFlags::kAllPlanes, white = PolyCorrFlags::kWhiteShare;
    const Case cases[] = {
        {0x1C, 0, 0, {1, 1, 1}, {1, 1, 1}},
        {0x1C, c, 1, {1, 1, 1}, {1, 1, 1}},
        {0x1C, c | white, -1, {1, 1, 1}, {1, 1, 1}},
        {0x04, c, 0, {1, 0, 0}, {1, 0, 0}},        // one plane without "all": separately
        {0x04, c | all, 1, {1, 0, 0}, {1, 1, 1}},  // one plane corrected into all three
        {0x14, c | white, -1, {1, 0, 1}, {1, 0, 1}},
        {0x08, all, 0, {0, 1, 0}, {0, 1, 0}},      // "all" alone does nothing
    };
    for (const Case& k : cases) {
        const ChannelSelection s = PolyChannelSelection(k.view, k.bits);
        SCOPED_TRACE(testing::Message() << "view " << k.view << " bits " << k.bits);
        EXPECT_EQ(s.mode, k.mode);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(s.analysis[p], k.analysis[p]);
            EXPECT_EQ(s.corrected[p], k.corrected[p]);
        }
    }
    // The mask 0x10C is cleared in the first call and set in the second. Starting from 0x3FF
    // leaves 0x2F3, which shows that the other bits survive; starting from 0 shows that no further
    // bit is added.
    EXPECT_EQ(PolyCorrEnableMask(0x3FF, false, 3), 0x3FFu & ~0x10Cu);
    EXPECT_EQ(PolyCorrEnableMask(0, true, 2), 0x10Cu);
}

TEST(PolyCorrection, SeededSkyBecomesADarkWithinOneStep)
{
    const int w = 240, h = 160;
    const Arry img = NoisySky(w, h);
    // The three channels carry the same values, so separate fits, the combined fit and the white
    // share must all arrive at the same sky.
    for (uint32_t bits : {0u, PolyCorrFlags::kCombine, PolyCorrFlags::kCombine | PolyCorrFlags::kWhiteShare}) {
        SCOPED_TRACE(testing::Message() << "bits " << bits);
        Arry dark;
        std::string text;
        // The limit of 100 has to reject the stars at 45000 and keep the sky. Stars left in the
        // fit would lift the surface beyond the one step allowed below.
        ASSERT_EQ(Build(img, MasterSetup(false, bits, 2, 100.0), dark, &text), nullptr);
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j) {
                const double s = Sky(FitX(i, w), FitY(j, w, h));
                const dRGB16Pixel p = PixelAt(dark, i, j);
                // The comparison takes the whole-number part of the sky, so a stored value may be
                // one step off in either direction, from rounding or from what remains of the
                // noise.
                for (int c = 0; c < 3; ++c)
                    ASSERT_LE(std::abs(p.word[c] - std::floor(s)), 1.0) << i << "," << j << " channel " << c;
                ASSERT_EQ(p.Fourth(), dRGB16Pixel::kTag);
            }
        // Searching backwards from position 0 can match at the start of the text alone, so this
        // checks a prefix and leaves the fitted coefficients open.
        EXPECT_EQ(text.rfind("Poly(2), Intensitätslimit: <=100\r\n  P", 0), 0u) << text;
    }
}

TEST(PolyCorrection, FlatLevelsTheIlluminationWithinAPermille)
{
    const int w = 200, h = 150;
    // The illumination is of second order, which the fit can follow. Green is half of red; its
    // smallest value is about 8700, so the half step lost by the integer division stays far below
    // a permille.
    const Arry img = MasterImage(w, h, [&](int i, int j) {
        const double x = FitX(i, w), y = FitY(j, w, h);
        const uint16_t v = uint16_t(std::lround(30000 * (1.0 - 0.2 * x * x - 0.3 * y * y + 0.05 * x)));
        return dRGB16Pixel(v, uint16_t(v / 2), v);
    });
    for (uint32_t bits : {0u, PolyCorrFlags::kCombine}) {
        Arry flat;
        ASSERT_EQ(Build(img, MasterSetup(true, bits, 2), flat), nullptr);
        // Blue has the same values as red, so red and green cover both brightness levels.
        for (int c : {0, 1}) {
            double lo = 1e300, hi = 0.0;
            uint16_t top = 0;
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < h; ++j) {
                    // Dividing the image by the flat must leave a constant. The ratio of the
                    // largest to the smallest quotient measures this without depending on the
                    // scale of the flat.
                    const double corrected = PixelAt(img, i, j).word[c] / double(PixelAt(flat, i, j).word[c]);
                    lo = std::min(lo, corrected);
                    hi = std::max(hi, corrected);
                    top = std::max(top, PixelAt(flat, i, j).word[c]);
                }
            EXPECT_LT(hi / lo - 1.0, 0.001) << "bits " << bits << " channel " << c;
            // Separate planes share the largest surface value; combined, one
            // surface of the sum goes to every plane with a third of the scale.
            const int want = bits == 0 ? (c == 0 ? 65535 : 32767) : 21845;
            EXPECT_NEAR(top, want, 2) << "bits " << bits << " channel " << c;
        }
    }
}

TEST(PolyCorrection, RadialVignettingFindsItsCentre)
{
    // The brightness falls with the distance from a shifted centre and has no linear term. In
    // pixels the centre lies at 0.12 x 99.5 = 11.9 and -0.07 x 74.5 x 200 / 150 = -7.0, which the
    // text gives as (12, -7).
    const int w = 200, h = 150;
    const double cx = 0.12, cy = -0.07; // 12 and -7 pixels off the centre
    const Arry img = MasterImage(w, h, [&](int i, int j) {
        const double dx = FitX(i, w) - cx, dy = FitY(j, w, h) - cy;
        const double r2 = dx * dx + dy * dy;
        const uint16_t v = uint16_t(std::lround(30000 * (1.0 - 0.3 * r2 + 0.05 * r2 * std::sqrt(r2))));
        return dRGB16Pixel(v, v, v);
    });
    Arry flat;
    std::string text;
    ASSERT_EQ(Build(img, MasterSetup(true, PolyCorrFlags::kCombine | PolyCorrFlags::kRadial, 3), flat, &text), nullptr);
    EXPECT_EQ(text.rfind("Poly(3) radial\r\n  PolyR: @(12, -7) ", 0), 0u) << text;
    // The flat follows the vignetting, its scale shared by the three planes.
    EXPECT_NEAR(PixelAt(flat, 111, 67).Red(), 65535 / 3, 1);
    // In this corner dx is -1.12 and dy is -0.68, so r2 is about 1.717 and the brightness factor
    // about 0.60, well under the 0.9 demanded.
    EXPECT_LT(PixelAt(flat, 0, 0).Red(), 65535 / 3 * 0.9);
}

TEST(PolyCorrection, TileGeometryIsPrintedPerAxis)
{
    // A constant image must come back from the joined tiles unchanged, both in the middle and in
    // the corner at (999, 0).
    const Arry img = GreyImage(1000, 600, 2000);
    PolyMasterSetup s = MasterSetup(false, PolyCorrFlags::kCombine, 1);
    s.options.tile = 100;
    Arry dark;
    std::string text;
    ASSERT_EQ(Build(img, s, dark, &text), nullptr);
    // The text is compared as a whole: with tiles it carries no coefficient lines, and the default
    // limit adds no entry of its own.
    EXPECT_EQ(text, "Poly(1), Abschnitte(97, 11, 36))x(99, 11, 36)");
    EXPECT_NEAR(PixelAt(dark, 500, 300).Red(), 2000, 1);
    EXPECT_NEAR(PixelAt(dark, 999, 0).Blue(), 2000, 1);
}

// The image is uniformly 30000 and the limit of 50 rejects it, so no sample is left for the fit.
// The plane and the radial fit report this with the same text.
TEST(PolyCorrection, AllSamplesRejectedFailsAndWritesNothing)
{
    const Arry img = GreyImage(40, 30, 30000);
    // The target starts as a 2 x 2 image. Its unchanged size after the failure shows that no 40 x
    // 30 master was stored in it.
    Arry master = GreyImage(2, 2, 7);
    for (bool radial : {false, true}) {
        const uint32_t bits = PolyCorrFlags::kCombine | (radial ? PolyCorrFlags::kRadial : 0);
        EXPECT_STREQ(Build(img, MasterSetup(true, bits, 2, 50.0), master), kRadialFitFailed) << radial;
        EXPECT_EQ(master.GetDimSize(0), 2u);
    }
}

TEST(PolyCorrection, AKeptSectionLeavesTheFillOutsideUnlessExtended)
{
    const int w = 60, h = 40;
    const Arry img = MasterImage(w, h, [&](int i, int) {
        const uint16_t v = uint16_t(1000 + 10 * i);
        return dRGB16Pixel(v, v, v);
    });
    // Start and count on each axis: columns 20 to 39 and rows 10 to 24, the same bounds as in the
    // lambda below. On the ramp these columns hold 1200 to 1390.
    const SubFieldRange section[2] = {{20, 20, 1}, {10, 15, 1}};
    auto inside = [&](int i, int j) { return i >= 20 && i < 40 && j >= 10 && j < 25; };
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "dark");
        PolyMasterSetup s = MasterSetup(flat, PolyCorrFlags::kKeepWhole, 1);
        // The setup receives the local array, which has to stay alive through both builds of the
        // loop pass.
        s.keptSection = section;
        Arry m;
        std::string text;
        ASSERT_EQ(Build(img, s, m, &text), nullptr);
        EXPECT_NE(text.find("\r\n Nur Ausschnitt korrigiert."), std::string::npos);
        // Dark: black outside; flat: the scaled minimum (1200 of 1390).
        const uint16_t fill = flat ? uint16_t(std::floor(1200 * 65535.0 / 1390)) : 0;
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j) {
                if (inside(i, j))
                    continue;
                ASSERT_EQ(PixelAt(m, i, j).Green(), fill) << i << "," << j;
            }
        // The loop above skips the section, so this pixel checks the surface inside it: column 30
        // holds 1300, which the flat scales to about 61292.
        EXPECT_NEAR(PixelAt(m, 30, 12).Green(), flat ? (1300 * 65535.0 / 1390) : 1300, 1.0);
        // Extended: the surface goes on beyond the section.
        s.options.checkBits |= PolyCorrFlags::kExtend;
        ASSERT_EQ(Build(img, s, m, &text), nullptr);
        EXPECT_NE(text.find("\r\n Ausschnitt-Korrektur auf Gesamtbild ausgedehnt."), std::string::npos);
        // The dark continues the ramp to 1000 + 10 x 5 = 1050 on the left and 1550 on the right.
        // For the flat, the extended pass checks the text but no pixel.
        if (!flat) {
            EXPECT_NEAR(PixelAt(m, 5, 2).Green(), 1050, 1.0);
            EXPECT_NEAR(PixelAt(m, 55, 39).Green(), 1550, 1.0);
        }
    }
}

TEST(PolyCorrection, RowGainsComeBackInTheFlat)
{
    const int w = 120, h = 50;
    // The gains take eleven levels from 0.9 to 1.1 in steps of 0.02, jumping from row to row: row
    // 1 gives 37 % 11 = 4 and so 0.98. A smooth surface could not follow them.
    std::vector<double> gain(h);
    for (int j = 0; j < h; ++j)
        gain[j] = 0.9 + 0.2 * ((j * 37) % 11) / 10.0;
    const Arry img = MasterImage(w, h, [&](int, int j) {
        const uint16_t v = uint16_t(std::lround(20000 * gain[j]));
        return dRGB16Pixel(v, v, v);
    });
    Arry flat;
    std::string text;
    // Order 0 fits a constant alone, so the differences between the rows must come from the stripe
    // correction.
    ASSERT_EQ(Build(img, MasterSetup(true, PolyCorrFlags::kRowStripes, 0), flat, &text), nullptr);
    EXPECT_EQ(text.rfind("Poly(0)\r\n  P(r): 2e+04\r\n  P(g): 2e+04\r\n  P(b): 2e+04, Hor. Streifenkorrektur", 0), 0u)
        << text;
    // The stripe factors are relative to the mean row, and the mean gain is about 0.9988, not
    // exactly 1. Without this division the expected values would be off by more than the
    // tolerance.
    double mean = 0.0;
    for (double g : gain)
        mean += g / h;
    uint16_t top = 0;
    for (int j = 0; j < h; ++j) {
        const double want = gain[j] / mean;
        // A factor of 1 is stored as 4095. One step is then about 0.00025 of the value, so
        // rounding fits into the tolerance of 0.001.
        const double got = PixelAt(flat, 7, j).Red() / 4095.0;
        EXPECT_NEAR(got / want, 1.0, 0.001) << "row " << j;
        for (int i = 0; i < w; ++i)
            ASSERT_EQ(PixelAt(flat, i, j).Red(), PixelAt(flat, 0, j).Red());
        top = std::max(top, PixelAt(flat, 0, j).Red());
    }
    // The stripes keep the flat near 4096 x the largest factor.
    EXPECT_LT(top, 4096 * 1.2);
    // The largest factor is 1.1 / 0.9988 = 1.101, stored as about 4510, which lies between the
    // bounds of 4301 and 4915.
    EXPECT_GT(top, 4096 * 1.05);
}

TEST(PolyCorrection, RowOffsetsComeBackExactlyAboveThePedestal)
{
    const int w = 80, h = 30;
    std::vector<int> off(h);
    // The offsets lie between -20 and 20 and change sign between rows, so the dark has to carry
    // values below its constant surface.
    for (int j = 0; j < h; ++j)
        off[j] = (j * 13) % 41 - 20;
    const Arry img = MasterImage(w, h, [&](int, int j) {
        const uint16_t v = uint16_t(1000 + off[j]);
        return dRGB16Pixel(v, v, v);
    });
    Arry dark;
    std::string text;
    int32_t o = 0;
    ASSERT_EQ(Build(img, MasterSetup(false, PolyCorrFlags::kRowStripes, 0), dark, &text, &o), nullptr);
    // A negative offset raises the stored words: each is the image value minus o. Row 1 has offset
    // -7 and so 993, stored as 993 - o.
    ASSERT_LT(o, 0);
    for (int j = 0; j < h; ++j)
        for (int i : {0, 40, 79})
            ASSERT_EQ(PixelAt(dark, i, j).Red(), 1000 + off[j] - o) << "row " << j;
    char tail[64];
    // The text gives the offset in units of 256 steps with three significant digits, so the
    // expected ending is formatted from the returned value in the same way.
    std::snprintf(tail, sizeof tail, " (Offset %.3g)", o / 256.0);
    EXPECT_EQ(text.substr(text.size() - std::string(tail).size()), tail);
    EXPECT_EQ(text.rfind("Poly(0)\r\n  P(r): ", 0), 0u) << text;
}

TEST(PolyCorrection, OrderMinusOneReplacesTheDarkWithTheStripeMeans)
{
    // Columns and rows: the row means first, then the column means on top.
    const int w = 6, h = 4;
    // Each sample is 100 times the row number from 1 plus the column, so an expected value shows
    // at once which row and column mean went into it.
    const Arry img = MasterImage(w, h, [&](int i, int j) {
        const uint16_t v = uint16_t(100 * (j + 1) + i);
        return dRGB16Pixel(v, v, v);
    });
    Arry dark;
    std::string text;
    int32_t o = 0;
    // Order -1 fits no surface, so the dark holds the stripe means themselves, and neither a
    // polynomial nor an offset appears in the text.
    ASSERT_EQ(Build(img, MasterSetup(false, PolyCorrFlags::kRowStripes, -1), dark, &text, &o), nullptr);
    EXPECT_EQ(o, 0);
    EXPECT_EQ(text, "Hor. Streifenkorrektur");
    for (int j = 0; j < h; ++j)
        EXPECT_EQ(PixelAt(dark, 3, j).Green(), 100 * (j + 1) + 2); // trunc(mean of i = 0 .. 5)
    ASSERT_EQ(Build(img, MasterSetup(false, PolyCorrFlags::kRowStripes | PolyCorrFlags::kColumnStripes, -1), dark, &text),
              nullptr);
    EXPECT_EQ(text, "Hor. + Vert. Streifenkorrektur");
    // The column means come from the original samples, not from what the rows leave over: (100 +
    // 200 + 300 + 400) / 4 = 250, plus i. Pixel (0, 0) thus becomes 102 + 250 = 352.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            EXPECT_EQ(PixelAt(dark, i, j).Green(), (100 * (j + 1) + 2) + (250 + i)) << i << "," << j;
}

// Row 4 lies above the limit and must get the neutral value, 4095 in a flat and 0 in a dark. Row 5
// shows that its neighbours are still corrected: 1000 + 30 x 5 = 1150.
TEST(PolyCorrection, StripesAboveTheLimitStayUnchanged)
{
    const int w = 30, h = 10;
    const Arry img = MasterImage(w, h, [&](int, int j) {
        const uint16_t v = j == 4 ? 60000 : uint16_t(1000 + 30 * j);
        return dRGB16Pixel(v, v, v);
    });
    Arry flat, dark;
    ASSERT_EQ(Build(img, MasterSetup(true, PolyCorrFlags::kRowStripes, -1, 100.0), flat), nullptr);
    ASSERT_EQ(Build(img, MasterSetup(false, PolyCorrFlags::kRowStripes, -1, 100.0), dark), nullptr);
    EXPECT_EQ(PixelAt(flat, 3, 4).Red(), 4095);
    EXPECT_NE(PixelAt(flat, 3, 5).Red(), 4095);
    EXPECT_EQ(PixelAt(dark, 3, 4).Red(), 0);
    EXPECT_EQ(PixelAt(dark, 3, 5).Red(), 1150);
}

TEST(PolyCorrection, LongRowsSumTheirDarkDifferencesWithoutOverflow)
{
    // 120000 x 60000 overflows 32 bits; the rows are summed on all cores.
    const Arry img = MasterImage(120000, 2, [](int, int j) {
        // The row sums are 7200000000 and 6000120000, both beyond the 32-bit maximum of
        // 4294967295, and the means must still come back exactly.
        const uint16_t v = j == 0 ? 60000 : 50001;
        return dRGB16Pixel(v, v, v);
    });
    Arry dark;
    ASSERT_EQ(Build(img, MasterSetup(false, PolyCorrFlags::kRowStripes, -1), dark), nullptr);
    EXPECT_EQ(PixelAt(dark, 119999, 0).Blue(), 60000);
    EXPECT_EQ(PixelAt(dark, 12345, 1).Blue(), 50001);
}

// Floating-point sums depend on the order of addition, so a sum split differently among threads
// could change the last bits. The master must not show this.
TEST(PolyCorrection, StripeMastersAreTheSameOnOneAndManyThreads)
{
    const int w = 700, h = 400;
    std::mt19937 rng(185);
    std::uniform_int_distribution<int> noise(0, 300);
    // The image is made once, before the builds, so the runs with one and with eight threads read
    // the same noise.
    const Arry img = MasterImage(w, h, [&](int i, int j) {
        const uint16_t v = uint16_t(5000 + 3 * i - 2 * j + (j % 7) * 40 + (i % 5) * 25 + noise(rng));
        return dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v + 100));
    });
    const uint32_t both = PolyCorrFlags::kRowStripes | PolyCorrFlags::kColumnStripes;
    for (bool flat : {false, true}) {
        auto build = [&](int threads) {
            // The thread setting outlives this test, so it is saved and put back once the build is
            // done.
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            Arry m;
            // The lambda returns a value, which rules out the ASSERT macros, since they leave a
            // function with an empty return.
            EXPECT_EQ(Build(img, MasterSetup(flat, both, 2), m), nullptr);
            omp_set_num_threads(before);
            std::vector<uint64_t> bits;
            for (int i = 0; i < w; ++i)
                for (int j = 0; j < h; ++j)
                    bits.push_back(PixelAt(m, i, j).Bits());
            return bits;
        };
        EXPECT_EQ(build(1), build(8)) << (flat ? "flat" : "dark");
    }
}

}  // namespace ORV_UNITY_ID
