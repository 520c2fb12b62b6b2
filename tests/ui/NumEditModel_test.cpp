// The value model of the numeric edits without any window: reading and
// validating typed texts per value type, the texts of the error box, and
// stepping at the limits.
#include "ui/NumEditModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/CaseNames.h"
#include "ui/FormulaScope.h"

namespace ORV_UNITY_ID {

namespace {

// Int and S32 both run on int32_t and differ only in the default minimum RunCase gives them:
// -2147483647 for Int, one lower for S32.
enum class Cls { Int, S32, U32, S16, U16, Dbl };

// Infinity works as a marker because it compares equal to itself, which NaN would not, and because
// no row needs an infinite limit of its own.
constexpr double kNone = std::numeric_limits<double>::infinity();  // the class's default limit

// One typed text and its expected outcome. The kind is 0 for valid, 1 above the maximum, 2 below
// the minimum, 3 inside an excluded interval and -1 for a text refused before the range check. A
// min greater than max means that the values between them are excluded.
struct TextCase {
    const char* name;
    Cls cls;
    const char* text;
    double min, max;  // kNone: the type's own
    int kind;         // expected EditCheck kind
    const char* message;  // expected text (null: not compared)
    double value;     // expected Value when valid
};

struct Outcome {
    EditCheck check;
    double value;
};

// Builds a model of type T, validates the text once and returns the check together with the value
// left in the model. The variable holds 7, so a row expecting 7 shows that the model took the
// variable's value, either for a blank text or after a range error.
template <class T>
Outcome Run(const TextCase& c, T lo, T hi)
{
    // The marker is replaced before the cast, since converting infinity to an integer type is
    // undefined.
    NumEditModel<T> m(c.min == kNone ? lo : static_cast<T>(c.min), c.max == kNone ? hi : static_cast<T>(c.max));
    T var = 7;
    m.Var = &var;
    Outcome o;
    o.check = m.Validate(c.text);
    // A double holds each 32-bit integer exactly, so one result type serves all classes.
    o.value = static_cast<double>(m.Value);
    return o;
}

Outcome RunCase(const TextCase& c)
{
    switch (c.cls) {
    case Cls::Int: return Run<int32_t>(c, -2147483647, 2147483647);
    case Cls::S32: return Run<int32_t>(c, std::numeric_limits<int32_t>::min(), 2147483647);
    case Cls::U32: return Run<uint32_t>(c, 0, 4294967295u);
    case Cls::S16: return Run<int16_t>(c, -32768, 32767);
    case Cls::U16: return Run<uint16_t>(c, 0, 65535);
    // These limits lie just below the largest finite double, so "+INF" is refused as above the
    // maximum.
    case Cls::Dbl: return Run<double>(c, -1.797693e308, 1.797693e308);
    }
    // Each enumerator returns above; this gives a defined result should the switch ever be left.
    return {};
}

// Integer edits treat plain numbers and formulas differently: "5/2" is truncated to 2, but "2.5"
// is refused. "1e10" is whole, so it gets as far as the range check. For unsigned types "-5" is
// refused as no whole number, while "0-5" is calculated first and then refused as negative. In the
// rows with limits 10 and 5 the edges 5 and 10 are themselves allowed and only values between
// them, such as 7, are refused.
const TextCase kTextCases[] = {
    {"DblDecimalComma", Cls::Dbl, "2,5", kNone, kNone, 0, nullptr, 2.5},
    {"DblFormulaWithPi", Cls::Dbl, "=2*PI", kNone, kNone, 0, nullptr, 2 * M_PI},
    {"DblBlanksAndEquals", Cls::Dbl, "  = 1/4", kNone, kNone, 0, nullptr, 0.25},
    {"DblBlankTakesVariable", Cls::Dbl, "   ", kNone, kNone, 0, nullptr, 7},
    {"DblNanWithoutLeave", Cls::Dbl, "+NAN", kNone, kNone, -1, "Die Werte +/-NAN sind hier nicht erlaubt!", 0},
    {"DblAboveMaxWithDigits", Cls::Dbl, "12.5", 0, 10, 1, "10", 7},
    {"DblExcludedInterval", Cls::Dbl, "7", 10, 5, 3, "5 bis 10", 7},
    {"DblInfinityAboveMax", Cls::Dbl, "+INF", kNone, kNone, 1, "1.7977e+308", 7},
    {"IntFormulaTruncates", Cls::Int, "5/2", kNone, kNone, 0, nullptr, 2},
    {"IntPlainFractionRefused", Cls::Int, "2.5", kNone, kNone, -1, "Hier sind nur ganzzahlige Werte erlaubt!", 7},
    {"IntWholeExponentReachesRange", Cls::Int, "1e10", kNone, kNone, 1, "2147483647", 7},
    {"IntFormulaAboveRange", Cls::Int, "1e5*1e5", kNone, kNone, 1, "2147483647", 7},
    {"IntDefaultMinimumIsOneAbove", Cls::Int, "-2147483648", kNone, kNone, 2, "-2147483647", 7},
    {"S32TakesSmallest", Cls::S32, "-2147483648", kNone, kNone, 0, nullptr, -2147483648.0},
    {"IntBlankTakesVariable", Cls::Int, "", kNone, kNone, 0, nullptr, 7},
    {"IntNotANumberFormula", Cls::Int, "0/0", kNone, kNone, -1, "Die Werte +/-NAN sind hier nicht erlaubt!", 7},
    {"IntTooLong", Cls::Int, "1234567890123456789012345678901234567890", kNone, kNone, -1,
     "Die Eingabe ist zu lang!", 7},
    {"U32MinusNumber", Cls::U32, "-5", kNone, kNone, -1, "Hier sind nur ganzzahlige Werte erlaubt!", 7},
    {"U32NegativeFormula", Cls::U32, "0-5", kNone, kNone, -1, "Negative Werte sind hier nicht erlaubt!", 7},
    {"U32Largest", Cls::U32, "4294967295", kNone, kNone, 0, nullptr, 4294967295.0},
    {"S16AboveRange", Cls::S16, "40000", kNone, kNone, 1, "32767", 7},
    {"U16ExcludedInside", Cls::U16, "7", 10, 5, 3, "5 bis 10", 7},
    {"U16ExcludedLowEdge", Cls::U16, "5", 10, 5, 0, nullptr, 5},
    {"U16ExcludedHighEdge", Cls::U16, "10", 10, 5, 0, nullptr, 10},
    {"U16ExcludedBelow", Cls::U16, "0", 10, 5, 0, nullptr, 0},
    {"U16ExcludedAbove", Cls::U16, "11", 10, 5, 0, nullptr, 11},
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Keeps a FormulaScope alive for the whole test, because rows such as "=2*PI" are evaluated as
// formulas.
class NumEditText : public testing::TestWithParam<TextCase> {
    FormulaScope formulas_;
};

} // namespace

TEST_P(NumEditText, ValidatesAsTheTypeSays)
{
    const TextCase& c = GetParam();
    Outcome o = RunCase(c);
    EXPECT_EQ(o.check.kind, c.kind) << o.check.text;
    if (c.message) {
        EXPECT_EQ(o.check.text, c.message);
    }
    // After kind -1 the model's value is not part of the contract tested here, so the table's
    // number is ignored for those rows. Range errors, kinds 1 to 3, are compared.
    if (c.kind >= 0) {
        EXPECT_DOUBLE_EQ(o.value, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NumEditText, testing::ValuesIn(kTextCases), PrintedCaseName());

TEST(NumEditTextSpecial, CommaRetryOnlyWithoutPointAndIntegersNeverRetry)
{
    FormulaScope formulas;
    NumEditModel<double> d(-1e300, 1e300);
    // A '.' keeps the commas: the evaluator's own verdict stands.
    EditCheck mixed = d.Validate("1,5+0.5");
    double direct = 0;
    // The evaluator is asked directly and the model compared with its answer, so the test holds
    // whether or not the evaluator accepts this mixture.
    const char* err = EvalFormula("1,5+0.5", direct);
    EXPECT_EQ(mixed.Valid(), err == nullptr);
    if (err) {
        EXPECT_EQ(mixed.text, err);
    }
    // The integer edits hand "2,5" to the evaluator as written.
    NumEditModel<int32_t> i(-100, 100);
    EditCheck comma = i.Validate("2,5");
    // Only when the evaluator refuses "2,5" is there a message to compare. It must then be the
    // evaluator's own and not kIntegerOnly, which would mean that the comma had been turned into a
    // point first.
    if (EvalFormula("2,5", direct)) {
        EXPECT_EQ(comma.kind, -1);
        EXPECT_NE(comma.text, kIntegerOnly);
    }
    // EvalNumberText does read the decimal comma, and gives 0 for a text that is no number.
    EXPECT_DOUBLE_EQ(EvalNumberText("2,5"), 2.5);
    EXPECT_DOUBLE_EQ(EvalNumberText("nichts davon"), 0);
}

TEST(NumEditTextSpecial, NanIsAllowedOnlyWithTheFlagAndNanLimitsRefuseNothing)
{
    NumEditModel<double> d(0, 1);
    double var = 0.5;
    d.Var = &var;
    d.Flags |= NaNAllowed;
    // With the flag a blank text means NaN and no longer the variable's value; once the flag is
    // cleared below, the same text gives 0.5 again.
    EXPECT_TRUE(d.Validate("").Valid());
    EXPECT_TRUE(std::isnan(d.Value));
    EXPECT_TRUE(d.Validate("-NAN").Valid());
    // The complement is computed as int, hence the cast back to the 16-bit flags.
    d.Flags &= static_cast<uint16_t>(~NaNAllowed);
    EXPECT_TRUE(d.Validate("").Valid());
    EXPECT_EQ(d.Value, 0.5);
    // Comparisons with NaN are false, and one NaN limit is enough to switch off both sides: 1e300
    // passes although Max is still 1.
    d.Min = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(d.Validate("1e300").Valid());
    EXPECT_TRUE(d.Validate("-1e300").Valid());
}

TEST(NumEditTextSpecial, DigitsGiveSignificantPlacesAndExponentForm)
{
    NumEditModel<double> d(0, 1);
    d.Digits = 4;
    // Digits 4 gives five significant places, and trailing zeros are dropped, as "1e-07" shows.
    EXPECT_EQ(d.Format(1.0 / 3), "0.33333");
    EXPECT_EQ(d.Format(1e-7), "1e-07");
    EXPECT_EQ(d.Format(std::numeric_limits<double>::infinity()), "+INF");
    NumEditModel<uint32_t> u(0, 4294967295u);
    // The largest unsigned value must not pass through a signed type, where it would appear as -1.
    EXPECT_EQ(u.Format(4294967295u), "4294967295");
}

TEST(NumEditTextSpecial, CheckBoxMagnitudeFallsBackToTheVariable)
{
    FormulaScope formulas;
    NumEditModel<int16_t> s(-32768, 32767);
    int16_t var = -32768;
    s.Var = &var;
    double m = 0;
    // Magnitude of the smallest short does not fit the type: it saturates.
    EXPECT_EQ(s.ParseMagnitude("", false, &m), 32767);
    // The out parameter receives the full magnitude 32768, while the returned int16_t stops at
    // 32767.
    EXPECT_EQ(m, 32768);
    // The second argument asks for the negative value: the unreadable text falls back to the
    // magnitude 32768 of the variable, and the sign makes it -32768, which fits again.
    EXPECT_EQ(s.ParseMagnitude("2.5", true), -32768);  // no integer: the variable's magnitude
    EXPECT_EQ(s.ParseMagnitude("12", true), -12);
    NumEditModel<double> d(0, 10);
    double dv = 2;
    d.Var = &dv;
    // -0.0 compares equal to 0.0, so only the sign bit shows that the negative sign survived a
    // zero.
    EXPECT_TRUE(std::signbit(d.ParseMagnitude("0", true)));
    EXPECT_EQ(d.ParseMagnitude("4,5", true), -4.5);
    EXPECT_EQ(d.ParseMagnitude("gar nichts", false), 2);
}

TEST(InputErrorText, QuotesNineteenCharactersAndNamesTheLimit)
{
    std::string typed = "abcdefghijklmnopqrstuvwxy";  // 25 characters
    // The 25 typed characters are cut after the 19th, the 's'. The kind then chooses the words
    // around the limit text; kind -1 shows the text as it is and kind 0 leaves it out.
    EXPECT_EQ(ComposeInputError(typed, 1, "10"),
              "Ungültige Eingabe   »»»»»   abcdefghijklmnopqrs   «««««\n\n(Größter erlaubter Wert ist 10)");
    EXPECT_EQ(ComposeInputError("x", 2, "-3"),
              "Ungültige Eingabe   »»»»»   x   «««««\n\n(Kleinster erlaubter Wert ist -3)");
    EXPECT_EQ(ComposeInputError("7", 3, "5 bis 10"),
              "Ungültige Eingabe   »»»»»   7   «««««\n\n(Nicht erlaubter Bereich ist 5 bis 10)");
    EXPECT_EQ(ComposeInputError("x", -1, "Die Eingabe ist zu lang!"),
              "Ungültige Eingabe   »»»»»   x   «««««\n\nDie Eingabe ist zu lang!");
    EXPECT_EQ(ComposeInputError("x", 0, "egal"), "Ungültige Eingabe   »»»»»   x   «««««\n\n");
    // Characters, not bytes: umlauts are not split.
    std::string umlauts = "ääääääääääääääääääääää";
    std::string shown = ComposeInputError(umlauts, 0, "");
    EXPECT_EQ(shown.find("ääääääääääääääääääää"), std::string::npos);  // 20 would be too many
    EXPECT_NE(shown.find("äääääääääääääääääää "), std::string::npos);  // 19 then the blanks
    // A long message is cut to 199 characters.
    std::string longText(300, 'e');
    std::string cut = ComposeInputError("x", -1, longText);
    size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are skipped, so this counts
    // characters. The size in bytes is larger because of the umlaut and the quotation marks.
    for (unsigned char ch : cut)
        chars += (ch & 0xC0) != 0x80;
    EXPECT_EQ(chars, 199u);
    // The cut falls inside the long message, so the quoted entry before it stays whole.
    EXPECT_EQ(cut.back(), 'e');
}

namespace {

enum class StepKind { Linear, Multiplied, Powered, Factor };

// Start value, limits and step of one stepping call. n is the signed number of steps and F the
// multiplier from the modifier keys. As in the text cases, min greater than max excludes the
// values between them.
struct StepCase {
    const char* name;
    Cls cls;
    StepKind kind;
    double start, min, max, step;
    int n;
    double F;
    double expected;
};

const double kIntMax = 2147483647;
// Linear rows add step * n * F: 5 + 1 * 10 * 10 = 105 for "IntShiftPageUp". A product of 0.1 still
// moves an integer by one whole unit. Results past a limit stop there: 2147483600 + 100 gives
// 2147483647 rather than wrapping round. With 5 to 10 excluded, a step up from 5 lands on 10 and a
// step down from 10 on 5.
const StepCase kStepCases[] = {
    {"IntUp", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 1, 1, 1, 6},
    {"IntShiftUp", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 1, 1, 10, 15},
    {"IntCtrlUpIsOneUnit", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 1, 1, 0.1, 6},
    {"IntPageUp", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 1, 10, 1, 15},
    {"IntShiftPageUp", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 1, 10, 10, 105},
    {"IntNearMaxNoOverflow", Cls::Int, StepKind::Linear, kIntMax - 47, -kIntMax, kIntMax, 1, 10, 10, kIntMax},
    {"IntAtMaxHugeStep", Cls::Int, StepKind::Linear, kIntMax, -kIntMax, kIntMax, 1e9, 10, 10, kIntMax},
    {"IntAtMinHugeStepDown", Cls::Int, StepKind::Linear, -kIntMax, -kIntMax, kIntMax, 1e9, -10, 10, -kIntMax},
    {"IntExcludedSaturates", Cls::S32, StepKind::Linear, kIntMax, 10, 5, 1, 1, 1, kIntMax},
    {"IntZeroStepGoesDown", Cls::Int, StepKind::Linear, 5, -kIntMax, kIntMax, 0, 1, 1, 4},
    {"DblCtrlUp", Cls::Dbl, StepKind::Linear, 5, -1e308, 1e308, 1, 1, 0.1, 5.1},
    {"DblCtrlShiftUp", Cls::Dbl, StepKind::Linear, 5, -1e308, 1e308, 1, 1, 1, 6},
    {"DblStopsAtMin", Cls::Dbl, StepKind::Linear, 0.5, 0, 10, 1, -1, 1, 0},
    {"U16JumpsOverExcludedUp", Cls::U16, StepKind::Linear, 5, 10, 5, 1, 1, 1, 10},
    {"U16JumpsOverExcludedDown", Cls::U16, StepKind::Linear, 10, 10, 5, 1, -1, 1, 5},
    {"U32StaysAtZero", Cls::U32, StepKind::Linear, 0, 0, 4294967295.0, 1, -1, 1, 0},
    {"U32ExcludedSaturatesAtTop", Cls::U32, StepKind::Linear, 4294967295.0, 10, 5, 1, 1, 1, 4294967295.0},
    {"S16PageDownAtMin", Cls::S16, StepKind::Linear, -32760, -32768, 32767, 100, -10, 10, -32768},
    {"PwrUp", Cls::Dbl, StepKind::Multiplied, 3, 0, 1e300, 1, 1, 1, 6},
    {"PwrShiftUp", Cls::Dbl, StepKind::Multiplied, 3, 0, 1e300, 1, 1, 10, 48},
    {"PwrPageDown", Cls::Dbl, StepKind::Multiplied, 3, 0, 1e300, 1, -10, 1, 1.5},
    {"PwrCappedAtMax", Cls::Dbl, StepKind::Multiplied, 3, 0, 5, 1, 1, 1, 5},
    {"SPwrUp", Cls::Dbl, StepKind::Powered, 3, 0, 1e300, 1, 1, 1, 9},
    {"SPwrShiftUp", Cls::Dbl, StepKind::Powered, 3, 0, 1e300, 1, 1, 10, 81},
    {"SPwrDown", Cls::Dbl, StepKind::Powered, 3, 0, 1e300, 1, -1, 1, 1.7320508075688772},
    {"FacUp", Cls::Dbl, StepKind::Factor, 3, 0, 1, 2, 1, 1, 6},
    {"FacDown", Cls::Dbl, StepKind::Factor, 3, 0, 1, 2, -1, 1, 1.5},
    {"FacShiftUpIgnoresMax", Cls::Dbl, StepKind::Factor, 3, 0, 1, 2, 1, 10, 3072},
};

// Runs one linear step on a model of type T. No variable is attached; the start value is put
// straight into Value.
template <class T>
double StepOnce(const StepCase& c)
{
    NumEditModel<T> m(static_cast<T>(c.min), static_cast<T>(c.max));
    m.Value = static_cast<T>(c.start);
    m.StepSize = static_cast<typename NumEditModel<T>::StepType>(c.step);
    return static_cast<double>(m.StepLinear(c.n, c.F));
}

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class NumEditStep : public testing::TestWithParam<StepCase> {};

} // namespace

TEST_P(NumEditStep, StaysWithinTheLimitsWithoutOverflow)
{
    const StepCase& c = GetParam();
    double got = 0;
    switch (c.kind) {
    // Doubles or halves the start value: 3 becomes 6 or 1.5, F = 10 gives 3 * 16 = 48, and a
    // maximum of 5 caps the 6.
    case StepKind::Multiplied: got = StepMultiplied(c.start, c.step, c.min, c.max, c.n, c.F); break;
    // Squares it or takes the root: 3 becomes 9 or 1.732, and F = 10 gives 3 to the fourth power,
    // 81.
    case StepKind::Powered: got = StepPowered(c.start, c.min, c.max, c.n, c.F); break;
    // Takes no limits, which is why 3 * 2^10 = 3072 is expected although the row has a maximum of
    // 1.
    case StepKind::Factor: got = StepByFactor(c.start, c.step, c.n, c.F); break;
    case StepKind::Linear:
        switch (c.cls) {
        case Cls::Int:
        // Both classes share int32_t; here the limits come from the row, so nothing else tells
        // them apart.
        case Cls::S32: got = StepOnce<int32_t>(c); break;
        case Cls::U32: got = StepOnce<uint32_t>(c); break;
        case Cls::S16: got = StepOnce<int16_t>(c); break;
        case Cls::U16: got = StepOnce<uint16_t>(c); break;
        case Cls::Dbl: got = StepOnce<double>(c); break;
        }
        break;
    }
    // Allows a few units in the last place, needed for results such as the root of 3 or 5.1.
    EXPECT_DOUBLE_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NumEditStep, testing::ValuesIn(kStepCases), PrintedCaseName());

}  // namespace ORV_UNITY_ID
