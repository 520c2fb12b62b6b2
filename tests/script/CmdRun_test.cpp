/*
 * Evaluates formulas and short programs and checks results, error texts and the state left behind.
 * The fixture builds a context from small data sets and argument columns, which the formulas reach
 * through names such as X1 or AX1. EvalExpression returns null on success and a message otherwise,
 * writing its result to a double or an array only when it succeeds. Two tests at the end alter the
 * global symbol table and restore it, since it is shared by the whole process.
 */
#include "script/CmdRun.h"

#include <gtest/gtest.h>

#include "script/CmdBuiltins.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// Data set 1: X = 0..3, Y = 10, 20, 30, 40 (Int); set 2: Z a 2 x 3 ramp.
// Arguments: AX1 = 1, 2, 3 and AY1 = 4, 5, 6.
class CmdFormulaTest : public ::testing::Test {
protected:
    // At takes the set and the column, both from 0, while formulas number sets from 1: At(0, 1) is
    // Y1 and At(1, 2) is Z2.
    CmdFormulaTest() : sets(2)
    {
        FillRamp(sets.At(0, 0), {4});
        sets.At(0, 1).Init1D(ArryElemType::Int, 4);
        for (uint32_t i = 0; i < 4; ++i)
            *reinterpret_cast<int32_t*>(sets.At(0, 1).Elem1D(i)) = int32_t(10 * (i + 1));
        FillRamp(sets.At(1, 2), {2, 3});
        for (int c = 0; c < 2; ++c) {
            args[c].Init1D(ArryElemType::Double, 3);
            for (uint32_t i = 0; i < 3; ++i)
                *reinterpret_cast<double*>(args[c].Elem1D(i)) = double(i + 1 + 3 * c);
            // The record points into the fixture's own args array, so filling the columns anew
            // changes what the formulas see.
            record.column[c] = &args[c];
        }
        context.SetDataSets(&sets);
        context.SetArgs(1, &recordPtr, 2, nullptr);
    }
    ~CmdFormulaTest() override { CmdClearAll(); }

    std::string Number(const char* text, double* out)
    {
        // The final 0 goes with a double as target and takes the whole text; calls that fill an
        // Arry pass 1.
        const char* message = EvalExpression(text, &context, out, 0);
        // A std::string must not be built from a null pointer, so success is turned into an empty
        // string.
        return message ? message : "";
    }

    TestDataSets sets;
    Arry args[2];
    CmdArgSet record;
    CmdArgSet* recordPtr = &record;
    // Declared last and therefore destroyed first, before the data sets and the argument record it
    // was given.
    CmdContext context;
};

struct FormulaCase {
    const char* text;
    double value;
};

TEST_F(CmdFormulaTest, ScalarFormulasGiveTheirValues)
{
    const double pi = 3.141592653589793;
    // Several rows fix unusual rules. Powers group from the left, so 2**3**2 is 8**2 = 64. The
    // operators % and & round their operands, 7.6 % 2.4 being 8 % 2 = 0, whereas ~ cuts off
    // decimals, ~2.7 being ~2 = -3. A true left side of || is returned as it is, so 5 || 0 gives 5
    // but 0 || 7 gives 1. FIX rounds halves upwards: 3 + -2 = 1. Negative indices count from the
    // end, so AY1[-1] is 6.
    const FormulaCase cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"10-4-3", 3},
        {"2**3**2", 64},
        {"=2*PI", 6.283185307179586},
        {"  = -2*3 + 1", -5},
        {"7.6 % 2.4", 0},
        {"-7 % 2", -1},
        {"5 % 0", 0},
        {"2.5 & 7", 3},
        {"6 | 9", 15},
        {"6 ^ 3", 5},
        {"~2.7", -3},
        {"~-2.7", 1},
        {"!0 + !5", 1},
        {"0/0 == 0/0", 0},
        {"0/0 != 0/0", 1},
        {"1 < 2 && 3 >= 3", 1},
        {"5 || 0", 5},
        {"0 || 7", 1},
        {"0 && 1/0", 0},
        {"SQRT(16) + SQR(3)", 13},
        {"LOGN(2, 8)", 3},
        {"ABS(-3) + ABS(3, 4)", 8},
        {"MAG(3, 4)", 5},
        {"ARG(0, 1)", pi / 2},
        {"ATAN2(1, 1)", pi / 4},
        {"FIX(2.5) + FIX(-2.5)", 1},
        {"FIX(3e9)", 3e9},
        {"SIGNUM(+NAN)", -1},
        {"MIN(3, 5) + MAX(3, 5)", 8},
        {"MOD(-7, 3)", -1},
        {"POW(2, 10)", 1024},
        {"CEIL(1.2) + FLOOR(-1.2)", 0},
        {"EXP(0) + LN(1) + LOG(100)", 3},
        {"AX1[1] + AY1[-1]", 8},
        {"X1[3] + Y1[0]", 13},
        {"Z2[1, 2]", 5},
        {"DIMS(Z2) + DIMS(3) + DIMS(X1)", 3},
        {"SHAPE(Z2)[0] * 10 + SHAPE(Z2)[1]", 23},
        {"X1[2] * 0 + DIMS(\"x\")", -2},
        {"SUB(Y1, 2, 1)", 30},
    };
    for (const FormulaCase& c : cases) {
        // An unlikely start value exposes a call that reports success without writing a result.
        double value = -12345;
        EXPECT_EQ(Number(c.text, &value), "") << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST_F(CmdFormulaTest, DivisionByZeroGivesInfinity)
{
    double value = 0;
    EXPECT_EQ(Number("1/0", &value), "");
    EXPECT_TRUE(std::isinf(value) && value > 0);
    EXPECT_EQ(Number("LN(0)", &value), "");
    EXPECT_TRUE(std::isinf(value) && value < 0);
}

struct ArrayCase {
    const char* text;
    std::vector<double> values;
};

TEST_F(CmdFormulaTest, ArrayFormulasFillTheTarget)
{
    // A vector is applied to each row of a matrix: Z2 + AX1 starts with 0+1, 1+2, 2+3. An omitted
    // index keeps that dimension, so Z2[, 2] is the column 2, 5. SUB takes start, count and step;
    // the count -1 takes all that follow, so SUB(X1, 0, -1, 2) gives 0, 2.
    const ArrayCase cases[] = {
        {"AX1 * 2", {2, 4, 6}},
        {"10 - AX1", {9, 8, 7}},
        {"12 / AX1", {12, 6, 4}},
        {"AY1 - AX1", {3, 3, 3}},
        {"AX1 < 2", {1, 0, 0}},
        {"3 > AX1", {1, 1, 0}},
        {"3 <= AX1", {0, 0, 1}},
        {"!(AX1 - 2)", {0, 1, 0}},
        {"-AX1", {-1, -2, -3}},
        {"AX1 % 2", {1, 0, 1}},
        {"7 % AX1", {0, 1, 1}},
        {"AX1 ** 2", {1, 4, 9}},
        {"2 ** AX1", {2, 4, 8}},
        {"SQRT(AX1 * AX1)", {1, 2, 3}},
        {"MIN(AX1, 2)", {1, 2, 2}},
        {"MAX(2, AX1)", {2, 2, 3}},
        {"LOGN(2, AX1 * 2)", {1, 2, std::log(6) / std::log(2)}},
        {"MOD(7, AX1)", {0, 1, 1}},
        {"Y1 / 10", {1, 2, 3, 4}},
        {"Z2 + AX1", {1, 3, 5, 4, 6, 8}},
        {"Z2[1]", {3, 4, 5}},
        {"Z2[, 2]", {2, 5}},
        {"SHAPE(Z2)", {2, 3}},
        {"AX1 && (AX1 - 1)", {0, 1, 1}},
        {"SUB(X1, 1, 2)", {1, 2}},
        {"SUB(X1, 0, -1, 2)", {0, 2}},
    };
    for (const ArrayCase& c : cases) {
        // A new target for each case, because an array that already has a shape influences how a
        // result is stored.
        Arry target;
        const char* message = EvalExpression(c.text, &context, &target, 1);
        ASSERT_EQ(message, nullptr) << c.text << ": " << message;
        EXPECT_EQ(ValuesOf(target), c.values) << c.text;
    }
}

TEST_F(CmdFormulaTest, FailuresGiveTheirTexts)
{
    // Order matters when shapes differ: AX1 + Z2 is refused although Z2 + AX1 works. AX1[3] is the
    // first index past the end of three elements.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1, 2", "\nSyntaxfehler:  1, 2...   <<--  Operator erwartet"},
        {"\"abc\"", "Das Ergebnis ist kein skalarer Zahlenwert!"},
        {"AX1", "Das Ergebnis ist kein skalarer Zahlenwert!"},
        {"IF(1)", "Diese Funktion ist hier nicht erlaubt!"},
        {"SQRT(\"x\")", "Numerischer Parameter erwartet!"},
        {"AX1 + X1", "Arrayformen sind nicht kompatibel"},
        {"AX1 + Z2", "Arrayformen sind nicht kompatibel"},
        {"X9[0]", "Ungültiger Datensatzindex!"},
        {"Z2[1, 2, 3]", "Ungültige Array-Dimension"},
        {"AX1[3]", "Ungültiger Array-Index"},
        {"SUB(X1, 0, 1, 0)", "Ungültige Schrittweite!"},
        {"FIT(AX1)", "Die Funktion FIT ist nicht verfügbar!"},
    };
    // A built-in without its handler names itself.
    {
        // The FIT row of the table below depends on this: with the handler set to null, the call
        // must fail with a text that contains the function's name.
        const ScopedHandler none(CmdSymbolTable::Global().FindBuiltin("FIT"), nullptr);
        for (const auto& c : cases) {
            double value = 42;
            EXPECT_EQ(Number(c.text, &value), c.message) << c.text;
            // A failed evaluation must leave the caller's variable untouched.
            EXPECT_EQ(value, 42) << c.text;
        }
    }
    CmdContext empty;
    double value = 0;
    EXPECT_STREQ(EvalExpression("X1[0]", &empty, &value, 0),
                 "In diesem Kontext kann nicht auf Datensätze zugegriffen werden!");
}

TEST_F(CmdFormulaTest, NegativeCountLimitsTheFormula)
{
    double value = 0;
    // A negative last argument gives the number of characters to read. Five cover the blank, the
    // equals sign and 1+2, so the result is 3 rather than 6.
    EXPECT_EQ(EvalExpression(" =1+2+3", &context, &value, -5), nullptr);
    EXPECT_EQ(value, 3);
}

TEST_F(CmdFormulaTest, ScalarFillsAnArrayTargetInItsType)
{
    Arry target;
    target.Init1D(ArryElemType::Int, 3);
    // 6.9 is cut to 6 for the Int target, not rounded to 7, and is written to all three elements.
    EXPECT_EQ(EvalExpression("2.9 + 4", &context, &target, 1), nullptr);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{6, 6, 6}));
    Arry empty;
    // A target without a shape becomes an array of one element.
    EXPECT_EQ(EvalExpression("5", &context, &empty, 1), nullptr);
    EXPECT_EQ(ValuesOf(empty), std::vector<double>{5});
    // X1 has four elements and the target three; an existing target is not resized to fit.
    EXPECT_STREQ(EvalExpression("X1", &context, &target, 1),
                 "Hier wird ein Feld geeigneter Größe oder ein Zahlenwert erwartet!");
}

TEST_F(CmdFormulaTest, EvaluationLeavesNoSessionRunning)
{
    double value = 0;
    Number("SQRT(AX1)[0] + X1[1]", &value);
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

void ThrowsForeignException(CmdValue&, int32_t, CmdValue*, int32_t)
{
    throw std::runtime_error("kein Fehler der Sprache");
}

// An exception that is none of the program's errors becomes "Ausnahmefehler"
// in both entry points, and neither throws it on.
TEST(CmdRunFailures, ForeignExceptionsBecomeAusnahmefehler)
{
    CmdSymbolTable& table = CmdSymbolTable::Global();
    const int32_t row = table.FindBuiltin("CLOCK");
    // Kept so that the real CLOCK handler can be put back; otherwise later tests in this process
    // would call the throwing one.
    const CmdHandler saved = table.Row(row).handler;
    table.SetHandler(row, ThrowsForeignException);
    double value = 42;
    EXPECT_STREQ(EvalExpression("1 + CLOCK(1)", nullptr, &value, 0), "Ausnahmefehler");
    EXPECT_EQ(value, 42);
    std::string message;
    EXPECT_EQ(CmdRunText("CLOCK(1)", nullptr, nullptr, false, &message), CMD_RUN_OTHER_ERROR);
    EXPECT_EQ(message, "Ausnahmefehler");
    double code = 0;
    // EVAL turns the inner failure into its return value, so the outer formula succeeds and yields
    // the run code instead of a message.
    EXPECT_EQ(EvalExpression("EVAL(\"CLOCK(1)\")", nullptr, &code, 0), nullptr);
    EXPECT_EQ(code, CMD_RUN_OTHER_ERROR);
    table.SetHandler(row, saved);
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

TEST(CmdSetThis, GivesThisADataViewHandle)
{
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    CmdValue& self = CmdSymbolTable::Global().Row(CmdSymbolLookup("THIS", s.scs, s.sce)).value;
    // THIS is a row of the global table, so its value is saved here and written back at the end.
    const CmdValue saved = self;
    CmdSetThis(123);
    EXPECT_EQ(self.Kind(), CmdValueKind::DataView);
    EXPECT_EQ(self.HandleNumber(), 123);
    self = saved;
}

}  // namespace

}  // namespace ORV_UNITY_ID
