/*
 * Runs small command programs through CmdRunText and EvalExpression and checks result codes,
 * messages, variable values and the calls a host receives. Variables live in the global symbol
 * table, so a test declares them in one run, changes them in later runs and reads them back from
 * the table or through an expression. The fixture routes its runs to a recording host, whose
 * status and nested program the tests set beforehand to steer control statements. Several tests
 * free or replace arrays in the middle of a run and then check that values taken earlier still
 * count. The last test works without the fixture and puts very long operator chains beside deep
 * nesting.
 */
#include "script/CmdEvaluator.h"

#include <gtest/gtest.h>

#include "script/CmdBuiltins.h"

#include <string>
#include <vector>

#include "CmdTestData.h"
#include "base/Errors.h"
#include "script/CmdControl.h"
#include "script/CmdHost.h"
#include "script/CmdRun.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// Records every request; answers the statement requests with a status of
// its choice and can run a program of its own while serving IF.
class RecordingHost : public CmdHost {
public:
    std::vector<CmdBlockStatement> types;
    std::vector<std::string> reports;
    std::vector<bool> conditions;
    // Returned by both Block and ForEach. With 1 the statement goes on; with 0, IF, ELSE, BREAK
    // and CONTINUE end the run with CMD_RUN_OTHER_ERROR, while DO still passes.
    int32_t status = 1;
    // Run again for every IF while it is not null. Only the pointer is kept, so the text has to
    // outlive the runs that use it.
    const char* nestedProgram = nullptr;
    CmdSession* sessionSeen = nullptr;
    std::vector<double> forEachValues;
    // Row of the loop's element variable in the global symbol table. It must be set before a
    // program with FOREACH runs, because ForEach reads the current element from this row.
    int32_t elementRow = 0;

    void ReportError(const std::string& text) override
    {
        sessionSeen = CmdSession::Current();
        reports.push_back(text);
    }
    // Conditions are kept for IF and WHILE alone. An ELSIF shows up in types but leaves no entry
    // in conditions, so the two vectors can differ in length.
    int32_t Block(CmdBlockStatement statement, bool condition) override
    {
        types.push_back(statement);
        sessionSeen = CmdSession::Current();
        if (statement == CmdBlockStatement::If || statement == CmdBlockStatement::While)
            conditions.push_back(condition);
        // The nested run starts while the outer one is still waiting for its IF to be answered. It
        // gets neither host nor message pointer and its code is dropped, so a failure in it leaves
        // no trace in reports.
        if (statement == CmdBlockStatement::If && nestedProgram)
            CmdRunText(nestedProgram, nullptr, nullptr, false);
        return status;
    }
    // On entry the state already stands on the first element, and Next() moves on until it returns
    // false. Hence the do loop: a plain while over Next() would miss the first value.
    int32_t ForEach(CmdForEachState& state) override
    {
        sessionSeen = CmdSession::Current();
        do
            forEachValues.push_back(*reinterpret_cast<double*>(CmdSymbolTable::Global().Row(elementRow).value.OwnNumber()));
        while (state.Next());
        return status;
    }
};

class CmdRunTest : public ::testing::Test {
protected:
    // The symbol table outlasts the fixture object. Clearing in the destructor also covers a test
    // that an ASSERT ended early.
    ~CmdRunTest() override { CmdClearAll(); }

    // Searches only the rows from uis to uie. Row 0 means the name was not found: the test is then
    // marked as failed but continues with -1, and row 0 is not read.
    double Variable(const char* name)
    {
        const CmdSections& s = CmdSymbolTable::Global().Sections();
        const int32_t row = CmdSymbolLookup(name, s.uis, s.uie);
        EXPECT_NE(row, 0) << name;
        return row ? *CmdSymbolTable::Global().Row(row).value.OwnNumber() : -1;
    }

    // A failure arrives twice, in message and in host.reports, so tests that count reports must
    // count the failing runs made through here.
    int32_t Run(const char* text, std::string* message = nullptr)
    {
        return CmdRunText(text, nullptr, &host, false, message);
    }

    // One host serves all runs of a test, so its vectors grow from run to run and are not emptied
    // in between.
    RecordingHost host;
};

TEST_F(CmdRunTest, ResultCodesAndReportsToTheHost)
{
    std::string message;
    // The comma operator runs the declaration first and compares only the second code. A new
    // variable starts at 0, so A becomes (0 + 2) * 5 = 10.
    EXPECT_EQ((Run("VAR A"), Run("A += 2, A *= 5", &message)), CMD_RUN_OK);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Variable("A"), 10);
    EXPECT_EQ(Run("SQRT(\"x\")", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Numerischer Parameter erwartet!");
    // A 2 x 3 array and one of 4 elements have no common shape, which gives the array error
    // instead of the math error.
    EXPECT_EQ((Run("VAR M"), Run("DIM(M, 2, 3), M + DIM(A, 4)", &message)), CMD_RUN_ARRAY_ERROR);
    EXPECT_EQ(message, "Arrayformen sind nicht kompatibel");
    // A built-in without its handler is an error of its own kind.
    {
        const ScopedHandler none(CmdSymbolTable::Global().FindBuiltin("FIT"), nullptr);
        EXPECT_EQ(Run("FIT(1)", &message), CMD_RUN_OTHER_ERROR);
    }
    EXPECT_EQ(Run("1 +", &message), CMD_RUN_SYNTAX_ERROR);
    EXPECT_NE(message.find("Syntaxfehler"), std::string::npos);
    // Four runs failed: the text argument, the array shapes, the missing handler and the syntax.
    // The successful runs add no report.
    ASSERT_EQ(host.reports.size(), 4u);
    EXPECT_EQ(host.reports[0], "Numerischer Parameter erwartet!");
    EXPECT_EQ(host.reports[3], message);
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

TEST_F(CmdRunTest, ArgumentsAreEvaluatedRightToLeftAndShortCircuit)
{
    // Each term records its order in B: B = B * 10 + k.
    EXPECT_EQ((Run("VAR B"), Run("MAX(B *= 10, B += 1) , MIN(B *= 10, B += 2)")), CMD_RUN_OK);
    // In MAX the right argument makes B 1 and the left one 10; in MIN they make it 12 and then
    // 120. Evaluation from the left would end at 12.
    EXPECT_EQ(Variable("B"), 120);
    // The first three terms are decided by their left side, NaN counting as true, so only the last
    // one adds to W.
    EXPECT_EQ((Run("VAR W"), Run("0 && (W += 1), 1 || (W += 1), +NAN || (W += 1), 1 && (W += 4)")), CMD_RUN_OK);
    EXPECT_EQ(Variable("W"), 4);
    // The assignment binds tighter than ||, so D receives 5. Were || taken first, D would receive
    // its result, 1.
    EXPECT_EQ((Run("VAR D"), Run("D += 5 || 3")), CMD_RUN_OK);
    EXPECT_EQ(Variable("D"), 5);
}

TEST_F(CmdRunTest, ManyArgumentsAreAllocated)
{
    // DIM gets seven arguments here, the array and six sizes. The element read below is the last
    // one of the 1 x 1 x 1 x 1 x 2 x 3 array.
    EXPECT_EQ((Run("VAR S"), Run("DIM(S, 1, 1, 1, 1, 2, 3), S += 7")), CMD_RUN_OK);
    double sum = 0;
    CmdContext context;
    // EvalExpression returns null on success and the text of the failure otherwise, so the check
    // against nullptr means that the value was computed.
    ASSERT_EQ(EvalExpression("S[0, 0, 0, 0, 1, 2]", &context, &sum, 0), nullptr);
    EXPECT_EQ(sum, 7);
}

TEST_F(CmdRunTest, ConditionsGoToTheHost)
{
    EXPECT_EQ(Run("IF(0), WHILE(+NAN), ELSIF(2)"), CMD_RUN_OK);
    // IF(0) gives false and WHILE(+NAN) gives true.
    EXPECT_EQ(host.conditions, (std::vector<bool>{false, true}));
    EXPECT_EQ(host.types, (std::vector<CmdBlockStatement>{CmdBlockStatement::If, CmdBlockStatement::While,
                                                        CmdBlockStatement::ElseIf}));
    // From here on the host refuses, as if no surrounding block could take the statement.
    host.status = 0;
    std::string message;
    const struct {
        const char* keyword;
        const char* text;
    } misplaced[] = {{"ELSE", "Falsch platzierte 'else' Anweisung!"},
                     {"BREAK", "Falsch platzierte 'break' Anweisung!"},
                     {"CONTINUE", "Falsch platzierte 'continue' Anweisung!"}};
    for (const auto& m : misplaced) {
        EXPECT_EQ(Run(m.keyword, &message), CMD_RUN_OTHER_ERROR) << m.keyword;
        EXPECT_EQ(message, m.text);
    }
    EXPECT_EQ(Run("IF(1)", &message), CMD_RUN_OTHER_ERROR);
    EXPECT_EQ(message, "Bedingte Ausführung in diesem Kontext nicht möglich!");
    EXPECT_EQ(Run("DO"), CMD_RUN_OK);
}

TEST_F(CmdRunTest, ForEachWalksTheElementsInIndexOrder)
{
    ASSERT_EQ((Run("VAR EL, I, J, M"), Run("DIM(M, 2, 2), M[0, 1] += 1, M[1, 0] += 2, M[1, 1] += 3")), CMD_RUN_OK);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    // The row is known only after VAR has run, and the host needs it before FOREACH starts.
    host.elementRow = CmdSymbolLookup("EL", s.uis, s.uie);
    EXPECT_EQ(Run("M.FOREACH(EL, I, J)"), CMD_RUN_OK);
    EXPECT_EQ(host.forEachValues, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(Variable("I"), 1);
    EXPECT_EQ(Variable("J"), 1);
}

// A host whose loop body frees the walked array and the element variable.
class DroppingHost : public CmdHost {
public:
    int steps = 0;

    int32_t ForEach(CmdForEachState& state) override
    {
        // Both variables disappear while the walk stands on its first element. The Next() calls
        // that follow therefore depend on what the state itself still holds.
        CmdRunText("UNDEF M, UNDEF EL", nullptr, nullptr, true);
        while (state.Next())
            ++steps;
        return 1;
    }
};

TEST_F(CmdRunTest, ForEachBodyMayFreeTheArrayAndTheVariable)
{
    ASSERT_EQ((Run("VAR EL, M"), Run("DIM(M, 3, 4)")), CMD_RUN_OK);
    DroppingHost dropping;
    EXPECT_EQ(CmdRunText("M.FOREACH(EL)", nullptr, &dropping, false), CMD_RUN_OK);
    // The array has 3 * 4 = 12 elements. The first is current on entry, which leaves 11 successful
    // steps.
    EXPECT_EQ(dropping.steps, 11);
}

TEST_F(CmdRunTest, NestedEvalRunsInTheSameSession)
{
    std::string message;
    // The right side runs before A is read for the addition. After the first EVAL, A is 2 + 3 + 0
    // = 5; with an A read beforehand the 3 would be lost and the end value would be -3.
    EXPECT_EQ((Run("VAR A"), Run("A += 2, A += EVAL(\"A += 3\"), A += EVAL(\"1 +\"), A += EVAL(\"SQRT(\"\"x\"\")\")",
                  &message)),
              CMD_RUN_OK)
        << message;
    // 2, +3 inside EVAL (code 0), then -4 and -1.
    EXPECT_EQ(Variable("A"), 0);
    // Failures inside EVAL come back as its value and end neither the outer run nor reach the
    // host.
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

TEST_F(CmdRunTest, TemporariesOfNestedRunsAreFreedOnce)
{
    Arry column;
    FillRamp(column, {1000});
    CmdArgSet record;
    record.column[0] = &column;
    CmdArgSet* records = &record;
    CmdContext context;
    context.SetArgs(1, &records, 1, nullptr);
    std::string message;
    Run("VAR T");
    const int32_t code = CmdRunText(
        "DIM(T, 1000), T += SQRT(AX1) * 2, EVAL(\"T += SQRT(AX1) + EXP(AX1 * 0)\"), EVAL(\"AX1 + X1\")",
        &context, &host, false, &message);
    EXPECT_EQ(code, CMD_RUN_OK) << message;
    double value = 0;
    ASSERT_EQ(EvalExpression("T[4]", &context, &value, 0), nullptr);
    // Element 4 of the column is 4. The outer assignment gives SQRT(4) * 2 = 4, and the nested one
    // adds SQRT(4) + EXP(0) = 3.
    EXPECT_DOUBLE_EQ(value, 2 * 2 + 2 + 1);
}

TEST_F(CmdRunTest, VariablesFreedByANestedRunStayReadableUntilTheRunEnds)
{
    ASSERT_EQ((Run("VAR A, ZS"), Run("DIM(A, 3), A += 2")), CMD_RUN_OK);
    std::string message;
    // EVAL returns 0 after removing A, so the sum is still an array of twos and index 1 gives 2.
    EXPECT_EQ(Run("ZS += (A + EVAL(\"UNDEF A\"))[1]", &message), CMD_RUN_OK) << message;
    EXPECT_EQ(Variable("ZS"), 2);
    // What was set aside for the running program is gone once the outermost run has ended.
    EXPECT_EQ(CmdSession::RetiredCount(), 0);
}

// Arguments are evaluated from the last: an element reference taken there
// must stay usable when an earlier argument gives its array a new block.
TEST_F(CmdRunTest, ElementReferencesOutliveANewBlockOfTheirArray)
{
    // In the MAX rows A[1] is taken as 5 before the other argument replaces A's block, and 5 beats
    // the 1 from DIMS or the 0 from EVAL. In the last two rows the target element is taken first
    // as well: the addition does not show up in A's new block, so RES reads 0 there, or the 2 that
    // came from B.
    const struct {
        const char* program;
        double res;  // the value RES holds afterwards
        double a1;  // and A[1]
    } cases[] = {
        {"RES += MAX(DIMS(DIM(A, 100000)), A[1])", 5, 0},
        {"RES += MAX(EVAL(\"DIM(A, 7)\"), A[1])", 5, 0},
        {"RES += MAX(DIMS(A.REFER(B)), A[1])", 5, 2},
        {"RES += MAX(DIMS(DIM(A)), A[1])", 5, -1},
        {"A[1] += DIMS(DIM(A, 100000)), RES += A[1]", 0, 0},
        {"A[2] += DIMS(A.REFER(B)), RES += A[2]", 2, 2},
    };
    ASSERT_EQ(Run("VAR A, B, RES"), CMD_RUN_OK);
    for (const auto& c : cases) {
        std::string message;
        // Sets up every case afresh, since the previous one may have left A resized, without
        // elements or referring to B.
        ASSERT_EQ(Run("DIM(A, 3), A += 5, DIM(B, 4), B += 2, RES *= 0", &message), CMD_RUN_OK) << message;
        EXPECT_EQ(Run(c.program, &message), CMD_RUN_OK) << c.program << ": " << message;
        EXPECT_EQ(Variable("RES"), c.res) << c.program;
        // The result of EvalExpression is left unchecked on purpose: after DIM(A) there is no
        // element 1, the call fails and a1 keeps its -1, which that row expects.
        double a1 = -1;
        CmdContext context;
        EvalExpression("A[1]", &context, &a1, 0);
        EXPECT_EQ(a1, c.a1) << c.program;
        EXPECT_EQ(CmdSession::RetiredCount(), 0);
    }
}

TEST_F(CmdRunTest, HostRunningAProgramRestoresTheSession)
{
    host.nestedProgram = "N += 1, FIT(1)";
    Run("VAR N, P");
    // Each IF runs the nested program once, so N reaches 2. P reaches 2 only if the outer program
    // carries on in its own session after both.
    EXPECT_EQ(Run("IF(1), P += 1, IF(1), P += 1"), CMD_RUN_OK);
    EXPECT_EQ(Variable("N"), 2);
    EXPECT_EQ(Variable("P"), 2);
    EXPECT_EQ(CmdSession::Current(), nullptr);
}

TEST_F(CmdRunTest, CompoundAssignmentsOnArraysAndElements)
{
    std::string message;
    // Negative indices count from the end, so V[-1, -1] is V[3, 4]. A single index picks a whole
    // row: V[2] += 1 changes all five elements of row 2.
    EXPECT_EQ((Run("VAR V, XS"), Run("DIM(V, 4, 5), V[1, 2] += 7, V[-1, -1] += 3, V[2] += 1, XS += V[1, 2]", &message)),
              CMD_RUN_OK)
        << message;
    EXPECT_EQ(Variable("XS"), 7);
    double value = 0;
    CmdContext context;
    ASSERT_EQ(EvalExpression("V[3, 4] + V[2, 0] + V[2, 4] + SHAPE(V[, 3])[0]", &context, &value, 0), nullptr);
    // V[3, 4] is 3, two elements of row 2 are 1 each, and the column V[, 3] has 4 elements.
    EXPECT_EQ(value, 3 + 1 + 1 + 4);
    EXPECT_EQ(Run("XS += V", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Die Zuweisung eines Arrays an einen Skalar ist nicht sinnvoll!");
    EXPECT_EQ(Run("3 += 1", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Diese Zuweisung ist nicht möglich!");
}

TEST_F(CmdRunTest, ObjectNotationChangesTheObject)
{
    std::string message;
    // B.SQRT() writes 3 back into B, whereas SQRT(A)[0] yields 2 and leaves A at 4.
    ASSERT_EQ((Run("VAR A, B, F, QQ"), Run("DIM(A, 3), A += 4, B += 9, B.SQRT(), F += SQRT(A)[0], DIM(QQ, 2), QQ += 2.4, QQ.FIX()",
                  &message)),
              CMD_RUN_OK)
        << message;
    EXPECT_EQ(Variable("B"), 3);
    EXPECT_EQ(Variable("F"), 2);
    double value = 0;
    CmdContext context;
    ASSERT_EQ(EvalExpression("A[0] + QQ[1] + A.SQRT()[2] * 0 + A[1]", &context, &value, 0), nullptr);
    // The terms are evaluated from the left: A[0] is read as 4, then A.SQRT() turns A into twos,
    // so A[1] is read as 2. QQ[1] is expected to be 2.4 even after QQ.FIX().
    EXPECT_EQ(value, 4 + 2.4 + 2);
}

TEST_F(CmdRunTest, ViewsReferencesAndShapes)
{
    std::string message;
    // The 0 in REDIM stands for the size to be worked out: 6 elements in 2 rows give 3 columns. B
    // shares A's elements, so the 9 also appears in A[1, 0], and the slice leaves CC with one
    // dimension.
    ASSERT_EQ((Run("VAR A, B, CC"), Run("DIM(A, 6), A.REDIM(2, 0), B.REFER(A, 2, 3), B[1, 0] += 9, CC.REFER(A), CC.SLICE(1, 1)",
                  &message)),
              CMD_RUN_OK)
        << message;
    double value = 0;
    CmdContext context;
    const char* failure = EvalExpression("A[1, 0] * 100 + DIMS(CC) * 10 + A.ISSUB()", &context, &value, 0);
    ASSERT_EQ(failure, nullptr) << std::string(failure);
    EXPECT_EQ(value, 900 + 10);
    // The three failures follow from A's 6 elements: 4 does not divide 6, 5 * 3 is 15, and 4 * 2
    // asks for 8.
    EXPECT_EQ(Run("A.REDIM(4, 0)", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Die unbestimmte Feldgröße kann nicht passend gewählt werden!");
    EXPECT_EQ(Run("A.REDIM(5, 3)", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Feldgröße passt nicht!");
    EXPECT_EQ(Run("B.REFER(A, 4, 2)", &message), CMD_RUN_MATH_ERROR);
    EXPECT_EQ(message, "Das referenzierte Datenfeld enthält nicht genügend Elemente!");
    EXPECT_EQ(Run("A.REFER(A), A.SUB(1), CC.UNSLICE()"), CMD_RUN_OK);
    ASSERT_EQ(EvalExpression("A.ISSUB() * 10 + DIMS(A) + A[0, 0]", &context, &value, 0), nullptr);
    // A.SUB(1) narrows A to row 1, so ISSUB gives 1 and A[0, 0] is the 9 written as [1, 0]. A
    // still has 2 dimensions.
    EXPECT_EQ(value, 10 + 2 + 9);
    ASSERT_EQ(EvalExpression("DIMS(CC)", &context, &value, 0), nullptr);
    EXPECT_EQ(value, 2);
}

TEST_F(CmdRunTest, IndexingAndReferenceFailuresGiveTheirTexts)
{
    const struct {
        const char* program;
        const char* text;
    } cases[] = {
        {"\"abc\"[1]", "Ungültiger String-Array Index!"},
        {"\"abc\"[0, 0]", "Ungültiger String-Array Index!"},
        {"A.REFER()", "Datenquelle fehlt!"},
        {"(3).REFER(A)", "Nur Array-Variable können andere Datenfelder referenzieren!"},
        {"A.REDIM(0, 0)", "Nur eine Dimensionsangabe darf weggelassen werden!"},
        {"A.SUB(1, 2), A.REDIM(2)", "Aus- und Querschnitte können nicht berücksichtigt werden!"},
    };
    ASSERT_EQ(Run("VAR A"), CMD_RUN_OK);
    for (const auto& c : cases) {
        std::string message;
        // Gives A back its plain 6 elements, because a case may have narrowed it before failing,
        // as A.SUB(1, 2) does.
        ASSERT_EQ(Run("DIM(A, 6)"), CMD_RUN_OK);
        EXPECT_EQ(Run(c.program, &message), CMD_RUN_MATH_ERROR) << c.program;
        EXPECT_EQ(message, c.text) << c.program;
    }
}

// A formula of thousands of terms, as a long user function has, evaluates
// like a short one: its operator chains (|| and && among them) are walked
// without recursion, in the order the recursion took. Nesting is what still ends in an error, and
// its text says so.
TEST(CmdEvaluator, LongChainsEvaluateAndDeepNestingSaysSo)
{
    CmdContext context;
    struct Case {
        std::string text;
        double value;
    };
    std::string sum = "1";
    std::string mixed = "2";
    std::string power = "1";
    // Makes each chain three times as long as the permitted depth, so one level per operator would
    // exceed it. In mixed every 1 after the first minus is multiplied and divided by 3, so one is
    // subtracted per three steps: 2 - kCmdMaxEvalDepth.
    for (int i = 0; i < 3 * kCmdMaxEvalDepth; ++i) {
        sum += "+1";
        mixed += i % 3 == 0 ? "*3" : i % 3 == 1 ? "/3" : "-1";
        power += "**1";
    }
    const Case cases[] = {
        {sum, 3.0 * kCmdMaxEvalDepth + 1},
        {mixed, 2.0 - kCmdMaxEvalDepth},
        {"(" + sum + ")*2", 2 * (3.0 * kCmdMaxEvalDepth + 1)},
        {power, 1.0},
    };
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(EvalExpression(c.text.c_str(), &context, &value, 0), nullptr) << c.text.substr(0, 20);
        EXPECT_EQ(value, c.value) << c.text.substr(0, 20);
    }
    // || and && decide on their left operand, in a chain as alone: a
    // hundred thousand of them evaluate, and what is decided is not
    // evaluated further (the root of a text would be an error).
    std::string orChain = "0";
    std::string andChain = "1";
    for (int i = 0; i < 100000; ++i) {
        // The single 3 decides the chain, and the result is 1 and not 3.
        orChain += i == 60000 ? "||3" : "||0";
        andChain += i == 70000 ? "&&0" : "&&1";
    }
    // SQRT of a text fails when it is reached, so these rows pass only if the operand before it
    // has settled the result. In the fifth row LN(-1)>0 is reached and has to count as false.
    const Case chains[] = {
        {orChain, 1.0},
        {andChain, 0.0},
        {orChain + "||SQRT(\"t\")", 1.0},
        {andChain + "&&SQRT(\"t\")", 0.0},
        {"0||" + andChain + "||LN(-1)>0", 0.0},
        {"(" + orChain + ")&&(" + andChain + ")", 0.0},
    };
    for (const Case& c : chains) {
        // Starts at a value that no row expects, so a result that was never written is noticed.
        double value = -1;
        EXPECT_EQ(EvalExpression(c.text.c_str(), &context, &value, 0), nullptr) << c.text.substr(0, 20);
        EXPECT_EQ(value, c.value) << c.text.substr(0, 20);
    }
    double value = 0;
    // The counterpart: 0 does not decide ||, the root is evaluated and its error comes through.
    EXPECT_NE(EvalExpression("0||SQRT(\"t\")", &context, &value, 0), nullptr);
    const std::string nested = std::string(1000, '(') + "1" + std::string(1000, ')');
    const char* error = EvalExpression(nested.c_str(), &context, &value, 0);
    // Must end the test on null, because the next line builds a std::string from the pointer.
    ASSERT_NE(error, nullptr);
    EXPECT_NE(std::string(error).find("Der Ausdruck ist zu tief verschachtelt"), std::string::npos) << error;
}

}  // namespace

}  // namespace ORV_UNITY_ID
