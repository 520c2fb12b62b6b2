// The Analysis menu on D1, D2, D3: arithmetic at D2's support points,
// interpolated and extrapolated, convolution and deconvolution, the Fourier
// transforms and their frequency axes, and the checks that all run before
// D1 changes.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "SetCommandFakes.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

// One row holds the mode handed to TwoSetCommand, the curves for D2 and D3 and the X and Y
// expected in D1. The sets are numbered from 1 in names and messages but from 0 in the store, so
// x2 and y2 go into set 1, x3 and y3 into set 2, and the result is read from set 0.
struct TwoSetCase {
    const char* name;
    int mode;
    V x2, y2, x3, y3;
    V wantX, wantY;
};

// googletest finds this overload through the argument's namespace and prints the row's name in
// failure messages instead of a dump of its bytes.
void PrintTo(const TwoSetCase& c, std::ostream* os)
{
    *os << c.name;
}

// In an expected list this demands a NaN result; ExpectValues handles it apart because NaN
// compares unequal even to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// D1 takes D2's X, and D3 is evaluated there: in the first row D3 runs from (0,1) to (2,3), is 2
// at x = 1, and gives 10 + 2 = 12. Beyond D3's last point mode 2 holds its value, 4 * 4 = 16 at x
// = 3, while mode 6 continues the line to 6 and gives 24. Dividing 0 by 0 must yield NaN. A
// convolution has 3 + 3 - 1 = 5 points, a deconvolution 4 - 2 + 1 = 3.
const TwoSetCase kTwoSetCases[] = {
    {"AddInterpolated", 0, {0, 1, 2}, {0, 10, 20}, {0, 2}, {1, 3}, {0, 1, 2}, {1, 12, 23}},
    {"SubtractInterpolated", 1, {0, 1, 2}, {0, 10, 20}, {0, 2}, {1, 3}, {0, 1, 2}, {-1, 8, 17}},
    {"MultiplyHeldAtTheEnd", 2, {0, 1, 2, 3}, {1, 2, 3, 4}, {0, 2}, {0, 4}, {0, 1, 2, 3}, {0, 4, 12, 16}},
    {"MultiplyExtrapolated", 6, {0, 1, 2, 3}, {1, 2, 3, 4}, {0, 2}, {0, 4}, {0, 1, 2, 3}, {0, 4, 12, 24}},
    {"DivideBySelf", 3, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {kNaN, 1, 1}},
    {"Convolution", 8, {0, 1, 2}, {1, 2, 3}, {0, 1, 2}, {1, 0, -1}, {0, 1, 2, 3, 4}, {1, 2, 2, -2, -3}},
    {"ConvolutionWithPair", 8, {0, 1, 2}, {1, 2, 3}, {0, 1}, {1, 1}, {0, 1, 2, 3}, {1, 3, 5, 3}},
    {"DeconvolutionUndoesConvolution", 9, {0, 1, 2, 3}, {1, 2.5, 4, 1.5}, {0, 1}, {1, 0.5}, {0, 1, 2}, {1, 2, 3}},
};

// googletest builds a new fixture for each row, so no row sees the sets or queued answers of
// another.
class TwoSets : public SetCommandTest, public testing::WithParamInterface<TwoSetCase> {};

// Compares element by element; a tolerance of 0 demands equal values.
void ExpectValues(const V& got, const V& want, double tolerance)
{
    // Unequal lengths end this helper before the loop could index past the shorter list. The
    // calling test carries on, since ASSERT returns from the current function alone.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::isnan(want[i]))
            EXPECT_TRUE(std::isnan(got[i])) << i;
        else
            EXPECT_NEAR(got[i], want[i], tolerance) << i;
    }
}

}  // namespace

TEST_P(TwoSets, ComputeD1)
{
    // D1 starts with values that appear in no expected result and with a Z array, so leftovers
    // show up and the arithmetic modes have something to ask about.
    const TwoSetCase& c = GetParam();
    Curve(1, c.x2, c.y2);
    Curve(2, c.x3, c.y3);
    Points(0, {9}, {9}, {7});
    host.answers = {SetAnswer::No};  // D1 keeps its Z
    EXPECT_TRUE(commands.TwoSetCommand(c.mode));
    // X is compared without tolerance, whereas Y may carry rounding errors from the computation.
    ExpectValues(ValuesOf(S(0).X), c.wantX, 0);
    ExpectValues(ValuesOf(S(0).Y), c.wantY, 1e-12);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(Published(0));
    // Convolution rewrites X and Y only, without asking.
    EXPECT_EQ(ValuesOf(S(0).Z), V{7});
    // Arithmetic modes ask once about Z and use up the queued No. Modes 8 and 9 ask nothing, so
    // their answer stays in the queue.
    EXPECT_EQ(host.asked.size(), c.mode < 8 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, TwoSets, testing::ValuesIn(kTwoSetCases), NamedCaseName());

// The two shape codes are passed to TwoSetRefusals::Shape, which builds D2 and D3 from them before
// the command runs.
struct RefusalCase {
    const char* name;
    int mode;
    int d2Shape;  // 0 empty, 1 curve, 2 curve with NaN, 3 grid
    int d3Shape;
    const char* error;  // null: the set-creation box
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each row breaks one condition. In ResponseTooLong D2 has 3 points and D3 has 5, so a
// deconvolution would have 3 - 5 + 1 = -1 points; that refusal arrives through
// ReportSetCreationError instead of ShowError.
const RefusalCase kRefusals[] = {
    {"EmptyD2", 0, 0, 1, "Der Datensatz 2 enthält keine Daten!"},
    {"GridD3", 1, 1, 3, "Der Datensatz 3 ist nicht 2-dimensional initialisiert!"},
    {"GridD3Extrapolated", 7, 1, 3, "Der Datensatz 3 ist nicht 2-dimensional initialisiert!"},
    {"GridD2", 2, 3, 1, "Der Datensatz 2 ist nicht 2-dimensional initialisiert!"},
    {"NaNInConvolution", 8, 2, 1, "Die Felder dürfen keine ungültigen Werten (+/-NAN) enthalten!"},
    {"NaNInDeconvolution", 9, 1, 2, "Die Felder dürfen keine ungültigen Werten (+/-NAN) enthalten!"},
    {"ResponseTooLong", 9, 1, 1, nullptr},
};

class TwoSetRefusals : public SetCommandTest, public testing::WithParamInterface<RefusalCase> {
protected:
    // Kind 0 matches no branch and leaves the set empty. The length counts for kind 1 alone: the
    // NaN curve has three points and the grid is 2 by 3.
    void Shape(int n, int kind, size_t length)
    {
        if (kind == 1)
            Curve(n, V(length, 1.0), V(length, 2.0));
        else if (kind == 2)
            Curve(n, {0, 1, 2}, {1, kNaN, 2});
        else if (kind == 3)
            Grid(n, {1, 2}, {1, 2, 3}, {1, 2, 3, 4, 5, 6});
    }
};

TEST_P(TwoSetRefusals, LeaveD1AsItWas)
{
    const RefusalCase& c = GetParam();
    // The lengths 3 and 5 matter to ResponseTooLong, which needs a D3 longer than D2; the other
    // rows fail on shape or content.
    Shape(1, c.d2Shape, 3);
    Shape(2, c.d3Shape, 5);
    Points(0, {1, 2}, {3, 4}, {5, 6});
    // Taken after D1 is filled; the string holds element types and counts besides the raw values,
    // so a changed layout would show too.
    const std::string before = SetBytes(0);
    EXPECT_FALSE(commands.TwoSetCommand(c.mode));
    if (c.error) {
        EXPECT_EQ(host.errors, std::vector<std::string>{c.error});
    } else {
        EXPECT_EQ(host.creationErrors, std::vector<std::string>{"Nicht ausreichend Speicher verfügbar!"});
    }
    // Comparing inside EXPECT_TRUE keeps raw array bytes out of the failure message, which
    // EXPECT_EQ would print.
    EXPECT_TRUE(SetBytes(0) == before);
    EXPECT_TRUE(host.announced.empty());
    EXPECT_EQ(notices, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TwoSetRefusals, testing::ValuesIn(kRefusals), NamedCaseName());

TEST_F(SetCommandTest, DroppingD1sZIsAskedFirst)
{
    Curve(1, {0, 1}, {1, 2});
    Curve(2, {0, 1}, {0, 0});
    Points(0, {1, 2}, {3, 4}, {5, 6});
    const std::string before = SetBytes(0);
    // The three calls below use up these answers in order: Cancel leaves D1 alone, No computes and
    // keeps Z, Yes computes and drops Z.
    host.answers = {SetAnswer::Cancel, SetAnswer::No, SetAnswer::Yes};
    EXPECT_FALSE(commands.TwoSetCommand(0));
    EXPECT_EQ(host.asked, std::vector<std::string>{"Datensatz zuweisen:|Bestehendes Z-Array von Datensatz 1 löschen?"});
    EXPECT_TRUE(SetBytes(0) == before);
    EXPECT_TRUE(commands.TwoSetCommand(0));
    // The outer parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(ValuesOf(S(0).Z), (V{5, 6}));
    EXPECT_TRUE(commands.TwoSetCommand(0));
    EXPECT_TRUE(S(0).Z.IsEmpty());
    // D3 is zero at both points, so the sum is D2's Y.
    EXPECT_EQ(ValuesOf(S(0).Y), (V{1, 2}));
}

TEST_F(SetCommandTest, AssignCopiesTheArraysOfANonEmptySet)
{
    // The target comes first and the source second; set 1 is still empty here, which is what the
    // message about Datensatz 2 reports.
    EXPECT_FALSE(commands.AssignSet(0, 1));
    EXPECT_EQ(host.errors, std::vector<std::string>{"Der Datensatz 2 enthält keine Daten!"});
    Points(1, {1, 2}, {3, 4}, {5, 6});
    EXPECT_TRUE(commands.AssignSet(0, 1));
    EXPECT_EQ(ValuesOf(S(0).Z), (V{5, 6}));
    // Zeroing the source after the assignment would also change D1's Z if the two shared a buffer.
    S(1).Z.FillZero();
    EXPECT_EQ(ValuesOf(S(0).Z), (V{5, 6})) << "a deep copy";
}

TEST_F(SetCommandTest, ComplexFftAndBack)
{
    // An impulse at index 1 transforms to exp(+2*pi*i*k/4) = 1, i, -1, -i. That gives the real
    // parts 1, 0, -1, 0, the imaginary parts 0, 1, 0, -1 and the magnitude 1 throughout, which
    // lands in D1.
    Curve(1, {0, 1, 2, 3}, {0, 1, 0, 0});
    Curve(2, {0, 1, 2, 3}, {0, 0, 0, 0});
    Curve(0, {5}, {5});
    // Set beforehand so that the check in the loop proves the command clears it.
    S(0).flags |= CSF_InSavedFile;
    EXPECT_TRUE(commands.FourierCommand(12));
    ExpectValues(ValuesOf(S(1).Y), {1, 0, -1, 0}, 1e-14);
    ExpectValues(ValuesOf(S(2).Y), {0, 1, 0, -1}, 1e-14);
    ExpectValues(ValuesOf(S(0).Y), {1, 1, 1, 1}, 1e-14);
    for (int n = 0; n < 3; ++n) {
        // The old step is 1, so the axis ends at 1 / 1 = 1, and four points divide that range into
        // thirds.
        ExpectValues(ValuesOf(S(n).X), {0, 1.0 / 3, 2.0 / 3, 1}, 1e-15);
        EXPECT_TRUE(Published(n)) << n;
        EXPECT_EQ(S(n).flags & CSF_InSavedFile, 0u);
    }
    // The inverse starts from the spectrum the first call left in D2 and D3 and must bring the
    // impulse back.
    EXPECT_TRUE(commands.FourierCommand(13));
    ExpectValues(ValuesOf(S(1).Y), {0, 1, 0, 0}, 1e-14);
    ExpectValues(ValuesOf(S(2).Y), {0, 0, 0, 0}, 1e-14);
}

// The command pads to the next power of two (two at least) and transforms with the positive
// exponent forward and the negative one, divided by the length, back; the
// lengths are no power of two and Y is of another type than double. The
// expectation is the plain sum of the padded input.
TEST_F(SetCommandTest, ComplexFftMatchesTheArrayTransforms)
{
    struct Case {
        int command;
        V re, im;
        ArryElemType type;
    };
    // The lengths 3, 5, 7, 2 and 1 are padded to 4, 8, 8, 2 and 2. The rows stored as Long or
    // Float hold small whole numbers, which survive the conversion exactly.
    const Case cases[] = {
        {12, {1, 2, 3}, {0, -1, 4}, ArryElemType::Double},
        {13, {1, 2, 3, 4, 5}, {2, 0, 1, 7, -3}, ArryElemType::Double},
        {12, {3, -2, 5, 1, 0, 9, 4}, {1, 1, 2, 3, 5, 8, 13}, ArryElemType::Long},
        {13, {7, 6}, {5, 4}, ArryElemType::Float},
        {12, {2.5}, {-1.5}, ArryElemType::Double},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << ", length " << c.re.size());
        V x(c.re.size());
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<double>(i);
        Curve(1, x, c.re, c.type);
        Curve(2, x, c.im, c.type);
        size_t n = 2;  // a transform holds two points at least
        while (n < c.re.size())
            n *= 2;
        // Command 12 is the forward transform, 13 the inverse; only the inverse is divided by n.
        const double sign = c.command == 12 ? 1.0 : -1.0, scale = c.command == 12 ? 1.0 : 1.0 / double(n);
        V wantRe(n), wantIm(n), wantAbs(n);
        for (size_t k = 0; k < n; ++k) {
            long double sr = 0, si = 0;
            // The sum stops at the input's length because the padded zeros add nothing.
            for (size_t j = 0; j < c.re.size(); ++j) {
                // Reducing j * k modulo n keeps the angle within one turn, where sine and cosine
                // lose less precision: j = 4, k = 7, n = 8 gives 28 % 8 = 4, half a turn.
                const long double a = sign * 2 * 3.14159265358979323846L * double((j * k) % n) / double(n);
                sr += c.re[j] * std::cos(a) - c.im[j] * std::sin(a);
                si += c.re[j] * std::sin(a) + c.im[j] * std::cos(a);
            }
            wantRe[k] = double(sr) * scale;
            wantIm[k] = double(si) * scale;
            wantAbs[k] = std::hypot(wantRe[k], wantIm[k]);
        }
        // After a failure D2 and D3 would still hold the input, so the comparisons below would say
        // nothing.
        ASSERT_TRUE(commands.FourierCommand(c.command)) << c.re.size();
        ExpectValues(ValuesOf(S(1).Y), wantRe, 1e-12);
        ExpectValues(ValuesOf(S(2).Y), wantIm, 1e-12);
        ExpectValues(ValuesOf(S(0).Y), wantAbs, 1e-12);
    }
}

TEST_F(SetCommandTest, RealFftOfConstant)
{
    Curve(1, {0, 1, 2, 3, 4, 5, 6, 7}, V(8, 2.0));
    EXPECT_TRUE(commands.FourierCommand(10));
    const V mag = ValuesOf(S(0).Y);
    // Eight real samples yield four magnitudes. A constant has its whole content at frequency 0,
    // so the others must vanish; how the first one is scaled is left open beyond being above 1.
    ASSERT_EQ(mag.size(), 4u);
    EXPECT_GT(mag[0], 1.0);
    for (size_t i = 1; i < mag.size(); ++i)
        EXPECT_LT(mag[i], 1e-12);
    // For the real transform the axis ends at half the sampling rate: 0.5 over three intervals
    // gives steps of 1/6.
    ExpectValues(ValuesOf(S(0).X), {0, 1.0 / 6, 1.0 / 3, 0.5}, 1e-15);
}

TEST_F(SetCommandTest, InverseRealFftChangesOnlyD2)
{
    Curve(1, {0, 1}, {4, 0});
    Curve(2, {0, 1}, {0, 0});
    Curve(0, {7}, {7});
    const std::string d1 = SetBytes(0), d3 = SetBytes(2);
    EXPECT_TRUE(commands.FourierCommand(11));
    // Two spectrum points become four samples, the reverse of the halving in the forward real
    // transform.
    EXPECT_EQ(ValuesOf(S(1).Y).size(), 4u);
    EXPECT_TRUE(SetBytes(0) == d1);
    EXPECT_TRUE(SetBytes(2) == d3);
    EXPECT_EQ(S(0).flags & CSF_Modified, 0u);
    EXPECT_TRUE(Published(1));
}

// Describes how ChangeNoSet fills D2 and D3. Code 3 in d2 turns both sets into grids, and d3 is
// then not looked at.
struct FourierRefusal {
    const char* name;
    int command;
    int d2;  // 0 neither grid nor curve, 1 curve, 2 curve with infinity, 3 grid
    int d3;  // 1 curve of the same length, 4 curve of another length, 2 with NaN
    const char* error;
};

void PrintTo(const FourierRefusal& c, std::ostream* os)
{
    *os << c.name;
}

// Commands 10 and 11 refuse grids, while 12 accepts them, as GridFftFillsTheThreeSets shows.
// InfinityInD2 appears for 10 and for 12, so both kinds of transform have to check their input.
const FourierRefusal kFourierRefusals[] = {
    {"D2Unsuitable", 12, 0, 1, "Datensatz 2 ist für FFT nicht geeignet initialisiert!"},
    {"PartsDoNotMatch", 12, 1, 4, "Real- und Imaginärteil (aus Datensatz 2 und 3) passen nicht zusammen!"},
    {"InfinityInD2", 10, 2, 1, "Die Felder dürfen keine ungültigen Werten (+/-NAN, +/-INF) enthalten!"},
    {"NaNInD3", 13, 1, 2, "Die Felder dürfen keine ungültigen Werten (+/-NAN, +/-INF) enthalten!"},
    {"InfinityInD2OfTheGeneralFft", 12, 2, 1, "Die Felder dürfen keine ungültigen Werten (+/-NAN, +/-INF) enthalten!"},
    {"RealFftOfGrid", 10, 3, 3, "Für zweidimensionale Felder muss die allgemeine FFT verwendet werden!"},
    {"InverseRealFftOfGrid", 11, 3, 3, "Für zweidimensionale Felder muss die allgemeine FFT verwendet werden!"},
};

class FourierRefusals : public SetCommandTest, public testing::WithParamInterface<FourierRefusal> {};

TEST_P(FourierRefusals, ChangeNoSet)
{
    const FourierRefusal& c = GetParam();
    const V x{0, 1, 2};
    // X without Y forms neither a curve nor a grid.
    if (c.d2 == 0)
        S(1).X = MakeArry(x);
    else if (c.d2 == 3)
        Grid(1, {0, 1}, x, V(6, 1.0));
    else
        Curve(1, x, {1, c.d2 == 2 ? INFINITY : 2.0, 3});
    if (c.d2 == 3)
        Grid(2, {0, 1}, x, V(6, 1.0));
    else if (c.d3 == 4)
        Curve(2, {0, 1}, {1, 2});
    else
        Curve(2, x, {1, c.d3 == 2 ? kNaN : 2.0, 3});
    // A refused command must leave this flag standing, since clearing it would mark the set as
    // differing from its file.
    S(1).flags |= CSF_InSavedFile;
    const std::string before = SetBytes(1) + SetBytes(2);
    EXPECT_FALSE(commands.FourierCommand(c.command));
    EXPECT_EQ(host.errors, std::vector<std::string>{c.error});
    EXPECT_TRUE(SetBytes(1) + SetBytes(2) == before);
    EXPECT_EQ(S(1).flags & CSF_InSavedFile, CSF_InSavedFile);
    EXPECT_EQ(notices, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FourierRefusals, testing::ValuesIn(kFourierRefusals), NamedCaseName());

TEST_F(SetCommandTest, GridFftFillsTheThreeSets)
{
    // An impulse at the grid's origin has the transform 1 everywhere, hence real parts and
    // magnitudes of 1.
    Grid(1, {0, 1}, {0, 1}, {1, 0, 0, 0});
    Grid(2, {0, 1}, {0, 1}, {0, 0, 0, 0});
    EXPECT_TRUE(commands.FourierCommand(12));
    ExpectValues(ValuesOf(S(1).Z), {1, 1, 1, 1}, 1e-14);
    ExpectValues(ValuesOf(S(0).Z), {1, 1, 1, 1}, 1e-14);
    EXPECT_EQ(ValuesOf(S(0).Y), ValuesOf(S(1).Y));
    EXPECT_TRUE(S(0).GetShape() & DSS_Grid);
}

TEST(SetFrequencyAxis, RunsFromZeroOverTheOldSampling)
{
    struct Case {
        V old;
        uint32_t n;
        double factor;
        V want;
    };
    // The end value is factor divided by the mean old step: for 0, 2, 4 and factor 0.5 it is 0.5 /
    // 2 = 0.25, reached through 0.125. The mean step comes from the outer points, so a NaN between
    // them does no harm. Where they give no finite step, 1 takes its place. A single point is 0.
    const Case cases[] = {
        {{0, 1, 2, 3}, 4, 1.0, {0, 1.0 / 3, 2.0 / 3, 1}},
        {{0, 2, 4}, 3, 0.5, {0, 0.125, 0.25}},
        {{5}, 1, 1.0, {0}},
        {{0, 1, 2}, 1, 1.0, {0}},
        {{0, NAN, 2}, 3, 1.0, {0, 0.5, 1}},
        {{NAN, NAN}, 2, 1.0, {0, 1}},
        {{3, 3, INFINITY}, 2, 2.0, {0, 2}},
    };
    for (const Case& c : cases) {
        Arry axis = MakeArry(c.old);
        SetFrequencyAxis(axis, c.n, c.factor);
        // Compared exactly, so a change in the order of the function's arithmetic can fail here
        // through rounding alone.
        EXPECT_EQ(ValuesOf(axis), c.want);
    }
}

}  // namespace ORV_UNITY_ID
