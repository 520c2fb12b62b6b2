/*
 * Converts single cells to doubles under changing policies, and turns arrays into nested rows of
 * cells. A conversion reads its policy object and may also change it: an answered question can
 * store a new date or invalid-value policy there. The tests that pass one policy object through
 * several reads therefore depend on the order of those reads. A scripted question object supplies
 * the answers and counts how often it was asked.
 */
#include "spreadsheet/SheetValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

// Serves as matrix input and as the mark for empty cells. NaN is unequal to itself, so a result
// holding it needs std::isnan instead of an equality check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Answers the date question from a script and records the box states seen.
class ScriptedSheetQuestions : public SheetQuestions {
public:
    int AskDateBase(bool& applyToAll) override
    {
        // Recorded before the answer overwrites it, so boxSeen holds the state the caller offered.
        boxSeen.push_back(applyToAll);
        // at() throws once the script has run out, so a question too many ends the test instead of
        // reading past the answers.
        const auto a = dateAnswers.at(dateAsked++);
        applyToAll = a.second;
        return a.first;
    }
    bool AskReplacement(double& value) override
    {
        // Counted before the cancel check, so cancelled questions count as well.
        ++replacementAsked;
        if (!confirm)
            return false;
        value = replacement;
        return true;
    }

    // Each pair is the returned answer and the state the box is left in, used up in order.
    std::vector<std::pair<int, bool>> dateAnswers;
    std::vector<bool> boxSeen;
    size_t dateAsked = 0;
    int replacementAsked = 0;
    bool confirm = true;
    double replacement = 0.0;
};

struct ConvertCase {
    const char* name;
    CellValue cell;
    bool ok;
    double value;
};

}  // namespace

TEST(VariantToDouble, ConvertsEachKindOrRefusesIt)
{
    // Currency counts in ten-thousandths: 123456 gives 12.3456. True gives -1, not 1. The text
    // with a nul passes its length 3, since a plain literal would end at the nul; its literal is
    // split so that the digit 2 does not join the octal escape.
    const ConvertCase cases[] = {
        {"decimal comma", CellValue::Text("3,5"), true, 3.5},
        {"two commas", CellValue::Text("1,234,5"), false, 0},
        {"empty text", CellValue::Text(""), false, 0},
        {"letters", CellValue::Text("abc"), false, 0},
        {"blanks around", CellValue::Text(" 7 "), true, 7},
        {"nan text", CellValue::Text("NAN"), false, 0},
        {"hex text", CellValue::Text("0x10"), false, 0},
        {"text with a nul", CellValue::Text(std::string("1\0" "2", 3)), false, 0},
        {"currency", CellValue::Of(CellKind::Currency, 123456), true, 12.3456},
        {"bool true", CellValue::Bool(true), true, -1},
        {"bool false", CellValue::Bool(false), true, 0},
        {"i2", CellValue::Of(CellKind::I2, -12), true, -12},
        {"i4", CellValue::Of(CellKind::I4, 100000), true, 100000},
        {"ui1", CellValue::Of(CellKind::UI1, 200), true, 200},
        {"r4", CellValue::Real(CellKind::R4, 0.5), true, 0.5},
        {"r8", CellValue::Double(-2.25), true, -2.25},
        {"empty", CellValue(), false, 0},
        {"null", CellValue::Of(CellKind::Null, 0), false, 0},
        {"error", CellValue::Of(CellKind::Error, 7), false, 0},
        {"object", CellValue::Of(CellKind::Object, 0), false, 0},
    };
    for (const auto& c : cases) {
        SheetValuePolicies p;
        p.invalidValuePolicy = 0;  // no questions: an invalid value fails
        // No case expects -99, so a conversion that reports success without writing its result is
        // noticed.
        double v = -99;
        EXPECT_EQ(VariantToDouble(c.cell, v, p), c.ok) << c.name;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.name;
        }
    }
}

TEST(VariantToDouble, DatePoliciesShiftTheDayNumber)
{
    // Policy 1 takes a day off from 60 on: 59.5 stays, 60.0 becomes 59.0. Policy 2 takes it off
    // below 60 too, so 1.0 becomes 0.0. Policy 3 leaves the day as it is.
    struct Case {
        int policy;
        double day;
        double expected;
    } cases[] = {{1, 59.5, 59.5}, {1, 60.0, 59.0}, {1, 45000.25, 44999.25}, {2, 59.5, 58.5},
                 {2, 1.0, 0.0},   {3, 60.0, 60.0}};
    for (const auto& c : cases) {
        SheetValuePolicies p;
        p.datePolicy = c.policy;
        double v = 0;
        ASSERT_TRUE(VariantToDouble(CellValue::Real(CellKind::Date, c.day), v, p));
        EXPECT_DOUBLE_EQ(v, c.expected) << c.policy << " " << c.day;
    }
}

TEST(VariantToDouble, ADateAnswerWithTheBoxClearedIsAskedAgainWithTheBoxCleared)
{
    ScriptedSheetQuestions q;
    q.dateAnswers = {{2, false}, {1, true}, {0, true}};
    SheetValuePolicies p;
    p.datePolicy = -1;
    p.questions = &q;
    double v = 0;
    ASSERT_TRUE(VariantToDouble(CellValue::Real(CellKind::Date, 100.0), v, p));
    EXPECT_DOUBLE_EQ(v, 99.0);  // base 1904
    // The cleared box makes the answer hold for this read alone; -2 asks again at the next date,
    // with the box offered cleared.
    EXPECT_EQ(p.datePolicy, -2);
    ASSERT_TRUE(VariantToDouble(CellValue::Real(CellKind::Date, 100.0), v, p));
    EXPECT_DOUBLE_EQ(v, 99.0);  // base 1900 from 60 on
    EXPECT_EQ(p.datePolicy, 1);
    ASSERT_TRUE(VariantToDouble(CellValue::Real(CellKind::Date, 30.0), v, p));
    EXPECT_EQ(q.dateAsked, 2u);  // the box was checked: no third question
    EXPECT_EQ(q.boxSeen, (std::vector<bool>{true, false}));

    // Resetting to -1 brings the question back and uses up the third scripted answer.
    p.datePolicy = -1;  // left without an answer: not converted
    ASSERT_TRUE(VariantToDouble(CellValue::Real(CellKind::Date, 100.5), v, p));
    EXPECT_DOUBLE_EQ(v, 100.5);
    EXPECT_EQ(p.datePolicy, 3);
}

TEST(VariantToDouble, InvalidValuesAreReplacedAsThePolicySays)
{
    ScriptedSheetQuestions q;
    SheetValuePolicies p;
    p.questions = &q;
    double v = 0;
    // Replaced silently by NaN at first.
    ASSERT_TRUE(VariantToDouble(CellValue::Text("x"), v, p));
    EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(q.replacementAsked, 0);

    // A cancelled question fails the read and keeps asking.
    p.invalidValuePolicy = 0;
    q.confirm = false;
    EXPECT_FALSE(VariantToDouble(CellValue::Text("x"), v, p));
    EXPECT_EQ(p.invalidValuePolicy, 0);

    // A confirmed one is asked once and then replaces silently.
    q.confirm = true;
    q.replacement = -5;
    // An empty cell is invalid too. Its confirmed answer sets the policy to 1, so the next text
    // becomes -5 without a question.
    ASSERT_TRUE(VariantToDouble(CellValue(), v, p));
    ASSERT_TRUE(VariantToDouble(CellValue::Text("y"), v, p));
    EXPECT_EQ(v, -5);
    EXPECT_EQ(p.invalidValuePolicy, 1);
    // One cancelled and one confirmed question.
    EXPECT_EQ(q.replacementAsked, 2);
}

TEST(SheetPolicies, StartReplacingByNaNWithBaseYear1900)
{
    const SheetValuePolicies p;
    EXPECT_EQ(p.invalidValuePolicy, 1);
    EXPECT_TRUE(std::isnan(p.replacementValue));
    EXPECT_EQ(p.datePolicy, 1);
}

namespace {

// The rows of a built array as doubles (empty cells as NaN).
std::vector<std::vector<double>> RowsOf(const CellValue& holder)
{
    std::vector<std::vector<double>> out;
    // EXPECT instead of ASSERT, because ASSERT can be used only in functions returning void.
    EXPECT_EQ(holder.kind, CellKind::Array);
    for (const auto& row : holder.array->cells) {
        std::vector<double> values;
        for (const auto& c : row.array->cells)
            values.push_back(c.kind == CellKind::Null ? kNaN : c.real);
        out.push_back(values);
    }
    return out;
}

}  // namespace

TEST(BuildNestedArray, MakesRowsOfAMatrixALineOrAColumn)
{
    Arry m;
    const int32_t extents[2] = {3, 2};
    m.InitN(ArryElemType::Double, 2, extents);
    const double values[3][2] = {{1, 2}, {kNaN, 4}, {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}};
    for (uint32_t j = 0; j < 3; ++j)
        for (uint32_t i = 0; i < 2; ++i) {
            // The first index becomes the column and the second the row, so the 3 by 2 matrix
            // gives two rows of three cells.
            const uint32_t at[2] = {j, i};
            *reinterpret_cast<double*>(m.ElemAddress(at, 1)) = values[j][i];
        }
    CellValue holder;
    ASSERT_TRUE(BuildNestedArray(holder, m, false));
    const auto rows = RowsOf(holder);
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][0], 1);
    EXPECT_TRUE(std::isnan(rows[0][1]));
    // Infinities are written as 1e308 with their sign, while NaN becomes an empty cell.
    EXPECT_EQ(rows[0][2], 1e308);
    EXPECT_EQ(rows[1], (std::vector<double>{2, 4, -1e308}));

    Arry line;
    line.Init1D(ArryElemType::Int, 3);
    for (uint32_t i = 0; i < 3; ++i)
        reinterpret_cast<int32_t*>(line.Elem1D(0))[i] = static_cast<int32_t>(i + 1);
    // The flag turns the line into a column: false gives one row of three cells, true three rows
    // of one. The holder is reused, so each build has to replace the earlier content.
    ASSERT_TRUE(BuildNestedArray(holder, line, false));
    EXPECT_EQ(RowsOf(holder), (std::vector<std::vector<double>>{{1, 2, 3}}));
    ASSERT_TRUE(BuildNestedArray(holder, line, true));
    EXPECT_EQ(RowsOf(holder), (std::vector<std::vector<double>>{{1}, {2}, {3}}));

    Arry cube;
    const int32_t e3[3] = {2, 2, 2};
    cube.InitN(ArryElemType::Double, 3, e3);
    EXPECT_FALSE(BuildNestedArray(holder, cube, false));
}

}  // namespace ORV_UNITY_ID
