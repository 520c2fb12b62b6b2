/*
 * Inserts ready-made terms into the text of a user-defined function and checks the timing rule for
 * a list that triggers such an insertion. InsertTemplate edits the text in place: the term goes to
 * the selection, its Var declaration to the top. It returns the caret, which also becomes the
 * selection start, and moves the index on through its reference argument. The timing rule is
 * tested on its own, with times passed in as numbers, so no test has to wait.
 */
#include "fit/UserFuncInsert.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

// Row numbers of the insert table; they must follow the order of its entries.
constexpr int kGauss = 3, kPolynomial = 6, kTwoDiodes = 2;

// Offsets count characters, with each \r\n as two. An index of -1 stands for names without a
// number. The order matters only for the polynomial row.
struct InsertCase {
    const char* name;
    std::string text;
    size_t selStart, selEnd;
    int row;
    int32_t index;
    int order;
    std::string expected;
    size_t caret;
    int32_t indexAfter;
};

class UserFuncInsertCases : public testing::TestWithParam<InsertCase> {};

}  // namespace

TEST_P(UserFuncInsertCases, BuildTheTextAndPutTheCaretOnTheTermsLine)
{
    const InsertCase& c = GetParam();
    InsertEdit edit{c.text, c.selStart, c.selEnd};
    int32_t index = c.index;
    const size_t caret = InsertTemplate(edit, DefaultInsertTable(), c.row, index, c.order, "y", "x");
    EXPECT_EQ(edit.text, c.expected);
    EXPECT_EQ(caret, c.caret);
    EXPECT_EQ(edit.selStart, c.caret);
    EXPECT_EQ(index, c.indexAfter);
}

// In GaussIndex2 the declaration has 34 characters and two line ends follow, so the line of the
// term starts at 38. In AfterATerm the new first line takes 34 + 2 characters and moves the line
// that began at 12 to 48. The index goes up by one after a numbered term, even for the two diodes,
// whose names don't use it; the polynomial numbers its names by order and leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFuncInsertCases,
    testing::Values(
        InsertCase{"GaussIndex2", "", 0, 0, kGauss, 2, 3,
                   "Var gAmp2 = 1, gx2 = 2, gW2 = 0.1;\r\n\r\ny = gAmp2 * exp(-sqr((x - gx2) / gW2));\r\n", 38, 3},
        InsertCase{"GaussWithoutIndex", "", 0, 0, kGauss, -1, 3,
                   "Var gAmp = 1, gx = , gW = 0.1;\r\n\r\ny = gAmp * exp(-sqr((x - gx) / gW));\r\n", 34, -1},
        InsertCase{"PolynomialOrder3", "", 0, 0, kPolynomial, 5, 3,
                   "Var a1 = 1, a2 = 0.1, a3 = 0.01;\r\n\r\ny = x*(a1 + x*(a2 + x*(a3)));\r\n", 36, 5},
        // Into a text: " + term" at the caret, the declaration at the very
        // top, the caret at the start of the caret's line.
        InsertCase{"AfterATerm", "Var a = 1;\r\ny = a", 17, 17, kGauss, 0, 3,
                   "Var gAmp0 = 1, gx0 = 0, gW0 = 0.1;\r\nVar a = 1;\r\ny = a + gAmp0 * exp(-sqr((x - gx0) / gW0))\r\n",
                   48, 1},
        // The selection is replaced.
        InsertCase{"OverASelection", "y = a + b", 6, 9, kPolynomial, 0, 1, "Var a1 = 1;\r\ny = a  + x*(a1)\r\n", 13,
                   0},
        // A declaration without "?" is taken as it stands.
        InsertCase{"TwoDiodes", "", 0, 0, kTwoDiodes, 4, 3,
                   "Var Io1 = 1e-10, A1 = 1.3, Io2 = 1e-10, A2 = 1.5, Rp = 1e6, Iph = 0;\r\n\r\n"
                   "y = Io1 * (exp((x * 39.585 / A1)) - 1) + Io2 * (exp((x * 39.585 / A2)) - 1) + x / Rp - Iph;\r\n",
                   72, 5}),
    [](const testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST(UserFuncInsert, TheTableHoldsTheEightTermsInOrder)
{
    const UserFuncInsertTable& t = DefaultInsertTable();
    ASSERT_EQ(t.Count(), 8);
    EXPECT_STREQ(t.names[3], "Gauß-Peak");
    EXPECT_STREQ(t.names[7], "sin(w*x - phi)");
    // The polynomial has no fixed text in the table, because its declaration and term depend on
    // the order asked for.
    EXPECT_EQ(t.declarations[kPolynomial], nullptr);
    EXPECT_STREQ(t.expressions[kPolynomial], "");
}

TEST(UserFuncInsert, ThirtyOrdersOfThePolynomialFitTheirPieces)
{
    InsertEdit edit;
    int32_t index = -1;
    InsertTemplate(edit, DefaultInsertTable(), kPolynomial, index, 30, "y", "x");
    // Start values fall by a factor of ten per order, so coefficient k begins at 10^(1-k) and the
    // 30th at 1e-29.
    EXPECT_NE(edit.text.find("a30 = 1e-29;"), std::string::npos);
    // Every order opens one bracket, so 30 must close after the last coefficient.
    EXPECT_NE(edit.text.find("x*(a30" + std::string(30, ')') + ";"), std::string::npos);
}

// A selection end and a close-up of the list within 200 ms insert once, in
// either order; one notice alone, two of the same kind or two 250 ms apart
// insert nothing.
TEST(UserFuncInsert, TheListInsertsOnSelectionAndCloseUpWithin200Ms)
{
    constexpr int kSelEndOk = 9, kCloseUp = 8;
    struct Step {
        int code;
        int64_t at;
        bool inserts;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The pairs are 150 and 199 ms apart, inside the limit, and 250 ms apart, outside it. Only the
    // second notice of a pair can insert.
    const Case cases[] = {
        {"SelectionThenCloseUp", {{kSelEndOk, 10000, false}, {kCloseUp, 10150, true}}},
        {"CloseUpThenSelection", {{kCloseUp, 10000, false}, {kSelEndOk, 10199, true}}},
        {"SelectionAlone", {{kSelEndOk, 10000, false}}},
        {"KeyboardSelectionsInTheClosedList", {{kSelEndOk, 10000, false}, {kSelEndOk, 10050, false}}},
        {"TooFarApart", {{kSelEndOk, 10000, false}, {kCloseUp, 10250, false}}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh object: all start at 10000, so a notice left from the case
        // before could pair with the first step.
        InsertTiming timing;
        for (const Step& s : c.steps)
            EXPECT_EQ(timing.Notify(s.code, s.at), s.inserts) << c.name << " at " << s.at;
    }
}

}  // namespace ORV_UNITY_ID
