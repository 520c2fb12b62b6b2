/*
 * Checks the command language's symbol table: the order and contents of its fixed rows, exact name
 * lookup, and the life of user variables from declaration through loading, retyping and clearing
 * to snapshot and restore. Most tests work on the one program-wide table, so the fixture clears
 * the variables around each test; the row tests outside the fixture read rows without declaring
 * any variables. A variable is reached in two steps: a lookup or declaration gives a row index,
 * then a load fills a CmdValue that refers back to that row. Calls go by row index as well, and
 * rows without a handler raise an error.
 */
#include "script/CmdSymbolTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CmdTestData.h"
#include "base/Errors.h"
#include "script/CmdNode.h"

namespace ORV_UNITY_ID {

namespace {

CmdSymbolTable& Table()
{
    return CmdSymbolTable::Global();
}

// The user variables are program-wide: every test starts and ends empty.
class CmdSymbolTableTest : public testing::Test {
protected:
    // Clearing on both sides keeps a test independent of its neighbours even if an earlier one
    // stopped halfway. It also sets THIS and the V rows back to number zero, not just the declared
    // variables.
    void SetUp() override { CmdClearAll(); }
    void TearDown() override { CmdClearAll(); }

    static int32_t Builtin(const char* name) { return Table().FindBuiltin(name); }
    // Searches only the fixed section, so a user variable or built-in cannot answer for a missing
    // constant. A miss gives 0, which is no valid result because the bounds themselves are
    // excluded.
    static int32_t Fixed(const char* name)
    {
        return CmdSymbolLookup(name, Table().Sections().scs, Table().Sections().sce);
    }
};

TEST_F(CmdSymbolTableTest, SectionsHoldTheirRowCounts)
{
    const CmdSections& s = Table().Sections();
    // A section is enclosed by two boundary rows, so its row count is end minus start minus one.
    // With ops at 4 and 30 operators, the rows are 5 to 34 and ope is 35.
    EXPECT_EQ(s.ope - s.ops - 1, 30);
    // The terms are the constants, the keywords, THIS, V0 to V9 and the column rows, in that
    // order.
    EXPECT_EQ(s.sce - s.scs - 1, 20 + 9 + 1 + 10 + 6);
    EXPECT_EQ(s.uie - s.uis - 1, 171);
    EXPECT_EQ(s.ufe - s.ufs - 1, 8);
    // The built-ins are as many as their families' rows; each has a name
    // and a handler (a new request adds its row and changes no count here),
    // but for the declarations the parser serves itself.
    const std::set<std::string> parsed = {"VAR", "ISDEF", "UNDEF"};
    // Without this assertion an empty section would let the loop below pass without checking a
    // row.
    ASSERT_GT(s.sfe - s.sfs - 1, 0);
    for (int32_t i = s.sfs + 1; i < s.sfe; ++i) {
        const CmdSymbol& row = Table().Row(i);
        EXPECT_NE(row.name[0], '\0') << i;
        // Comparing two truth values catches both mistakes: a built-in left without a handler, and
        // a parser-served declaration that was given one.
        EXPECT_EQ(row.handler == nullptr, parsed.count(row.name) == 1) << row.name;
    }
    EXPECT_EQ(s.ops, 4);
    EXPECT_EQ(s.end, Table().Size() - 1);
    EXPECT_STREQ(Table().Row(s.end).name, "end");
    EXPECT_EQ(Table().UsedVariableRows(), 0);
}

TEST_F(CmdSymbolTableTest, OperatorsStandInOrderWithTheirStrengths)
{
    struct Op {
        const char* name;
        int strength;
    };
    // The position in this list is checked as well as the strength. Index i stands for row 5 + i,
    // so the comma at index 4 is row 9 and '[' at index 6 is row 11; inserting an operator before
    // them would shift both. A larger strength binds tighter, as with "*" at 15 against "+" at 14.
    const Op ops[] = {{"+", 14}, {"-", 14}, {"*", 15}, {"/", 15}, {",", 3},  {"(", 18}, {"[", 18},
                      {"==", 11}, {"!=", 11}, {"<", 12}, {">", 12}, {"<=", 12}, {">=", 12}, {"||", 6},
                      {"|", 8},  {"^", 9},  {"&&", 7}, {"&", 10}, {"%", 15}, {"**", 16}, {"~", 17},
                      {"!", 17}, {"]", 3},  {"?", 5},  {")", 3},  {"=", 4},  {"+=", 4}, {"-=", 4},
                      {"*=", 4}, {"/=", 4}};
    const int32_t first = Table().Sections().ops + 1;
    for (int i = 0; i < 30; ++i) {
        EXPECT_STREQ(Table().Row(first + i).name, ops[i].name) << i;
        EXPECT_EQ(Table().Row(first + i).number, ops[i].strength) << ops[i].name;
    }
    // The comma is row 9 and '[' row 11, as the parse tree expects.
    EXPECT_STREQ(Table().Row(9).name, ",");
    EXPECT_STREQ(Table().Row(11).name, "[");
    // Row 3 lies before the section boundary at row 4, so the loop above does not reach it.
    EXPECT_EQ(Table().Row(3).number, 1);
    EXPECT_EQ(Table().Row(3).CallFlags(), CMD_CALL_PLAIN);
}

TEST_F(CmdSymbolTableTest, BuiltinsHaveTheirArityAndCallFlags)
{
    const CmdSections& s = Table().Sections();
    // Only the first and last built-ins are pinned to a position. A new row placed between them
    // leaves this test intact.
    EXPECT_STREQ(Table().Row(s.sfs + 1).name, "IF");
    EXPECT_STREQ(Table().Row(s.sfe - 1).name, "CLOCK");
    struct Row {
        const char* name;
        int32_t count;
        int flags;
    };
    const Row rows[] = {{"FOREACH", -2, 2}, {"HANDLE", 0, 6},  {"VAR", 0, 4},      {"SAVETXT", 8, 2},
                        {"FINDSTARS", 9, 2}, {"X", 1, 3},      {"SELECTEDCOUNT", 0, 1}, {"ABS", 2, 3},
                        {"ASSIGN", -2, 3},   {"EVAL", 1, 1},   {"SETCOLOR16", 4, 2}, {"MATCHSTARS", 5, 3}};
    for (const Row& r : rows) {
        const int32_t row = Builtin(r.name);
        // Asserted, not merely expected, because the index is used to read the table in the next
        // lines.
        ASSERT_GT(row, s.sfs) << r.name;
        EXPECT_EQ(Table().Row(row).number, r.count) << r.name;
        EXPECT_EQ(Table().Row(row).CallFlags(), r.flags) << r.name;
    }
    // FORRGB16 comes before FORRGB, and SQRT right behind SQR.
    EXPECT_LT(Builtin("FORRGB16"), Builtin("FORRGB"));
    EXPECT_EQ(Builtin("SQRT"), Builtin("SQR") + 1);

    std::set<std::string> names;
    for (int32_t i = s.sfs + 1; i < s.sfe; ++i) {
        const CmdSymbol& row = Table().Row(i);
        // The insert reports false for a name already in the set, so a duplicate fails with its
        // own name in the message.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_GE(row.CallFlags(), 1) << row.name;
        EXPECT_LE(row.CallFlags(), 6) << row.name;
        // A count is zero or more, or exactly -2, as FOREACH and ASSIGN have it; another negative
        // number is an error in the table.
        EXPECT_TRUE(row.number >= 0 || row.number == -2) << row.name;
    }
}

// A table built from nothing but its rows calls every operator, keyword and
// built-in: no row waits for a handler bound later. Only the rows the parser
// reads by itself go without: the brackets it matches and the declaration
// keywords.
TEST(CmdSymbolTableRows, AFreshTableCarriesEveryHandler)
{
    // A separate local table, so a handler set on the program-wide one from outside cannot hide a
    // row that was built without its own.
    const CmdSymbolTable fresh;
    const CmdSections& s = fresh.Sections();
    EXPECT_NE(fresh.Row(kCmdRowColumn).handler, nullptr);
    EXPECT_NE(fresh.Row(kCmdRowUnaryMinus).handler, nullptr);
    std::set<std::string> parsed;
    for (int32_t i = s.ops + 1; i < s.ope; ++i) {
        if (!fresh.Row(i).handler)
            parsed.insert(fresh.Row(i).name);
    }
    // Comparing whole sets reports a missing handler and an unexpected one alike. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(parsed, (std::set<std::string>{"(", ")", "]"}));
    for (int32_t i = s.scs + 1; i < s.sce; ++i) {
        // The six column rows in this section have no name and are not required to have a handler
        // here.
        if (fresh.Row(i).name[0]) {
            EXPECT_NE(fresh.Row(i).handler, nullptr) << fresh.Row(i).name;
        }
    }
    int32_t declarations = 0;
    for (int32_t i = s.sfs + 1; i < s.sfe; ++i) {
        const CmdSymbol& row = fresh.Row(i);
        const bool declaration = row.CallFlags() == CMD_CALL_DECL;
        EXPECT_EQ(row.handler == nullptr, declaration) << row.name;
        declarations += declaration ? 1 : 0;
    }
    EXPECT_EQ(declarations, 3);  // VAR, ISDEF, UNDEF
    // The program's table is built from the same rows.
    ASSERT_EQ(fresh.Size(), Table().Size());
    // This range includes the boundary rows, unlike the loops above, which stay strictly between
    // them.
    for (int32_t i = s.sfs; i <= s.end; ++i) {
        EXPECT_STREQ(Table().Row(i).name, fresh.Row(i).name) << i;
        EXPECT_EQ(Table().Row(i).handler, fresh.Row(i).handler) << i;
    }
}

// A name is found once between the fixed section and the built-ins: a
// family's row cannot hide another's, or a constant's.
TEST(CmdSymbolTableRows, NamesAreUniqueAcrossFixedRowsAndBuiltins)
{
    const CmdSections& s = Table().Sections();
    std::set<std::string> names;
    // One walk covers both sections; the condition inside leaves out everything from sce to sfs,
    // boundaries included. Nameless rows must be skipped too, or the second column row would count
    // as a duplicate of the first. That is why the expected total has no 6 in it.
    for (int32_t i = s.scs + 1; i < s.sfe; ++i) {
        const CmdSymbol& row = Table().Row(i);
        if (row.name[0] && (i < s.sce || i > s.sfs)) {
            EXPECT_TRUE(names.insert(row.name).second) << row.name;
        }
    }
    // Every fixed name and every built-in is there, none twice.
    EXPECT_EQ(names.size(), size_t(20 + 9 + 1 + 10 + (s.sfe - s.sfs - 1)));
}

// Constants, keywords, THIS and V0..V9 of the fixed section, in table order.
TEST_F(CmdSymbolTableTest, FixedSectionStandsInOrder)
{
    const struct {
        const char* name;
        double value;
    } constants[] = {{"PI", 3.141592653589793},
                     {"E", 2.718281828459045},
                     {"G", 6.6743e-11},
                     {"EPS0", 8.85418781762e-12},
                     {"MUE0", 1.2566370614359173e-06},
                     {"C", 299792458},
                     {"H", 6.62607015e-34},
                     {"K", 1.380649e-23},
                     {"fCs", 9192631770},
                     {"Kcd", 683},
                     {"RK", 25812.80745},
                     {"NA", 6.02214076e23},
                     {"R", 8.314462618},
                     {"VM", 0.02241396954},
                     {"NL", 2.686780111e+25},
                     {"Q", 1.602176634e-19},
                     {"ME", 9.1093837015e-31},
                     {"MP", 1.67262192369e-27},
                     {"MN", 1.67492749804e-27},
                     {"AMU", 1.6605390666e-27}};
    const CmdSections& s = Table().Sections();
    // This index runs on through all three loops. A missing, extra or swapped row therefore fails
    // at its position, and the last check proves that nothing follows the column rows.
    int32_t row = s.scs + 1;
    for (const auto& c : constants) {
        EXPECT_STREQ(Table().Row(row).name, c.name);
        EXPECT_EQ(Table().Row(row).value.Kind(), CmdValueKind::Number) << c.name;
        // Exact comparison is intended: the table has to hold the same double as the literal here,
        // not a nearby one.
        EXPECT_EQ(Table().Row(row).value.Number(), c.value) << c.name;
        ++row;
    }
    for (const char* name : {"EXIT", "QUIT", "CLRVARS", "CLRHNDLS", "BREAK", "CONTINUE", "ELSE", "DO", "CLS", "THIS",
                             "V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9"})
        EXPECT_STREQ(Table().Row(row++).name, name);
    EXPECT_EQ(Table().FirstColumnRow(), row);
    // Column rows are told apart by number, 1000 to 1005, since they have no names to look up.
    for (int i = 0; i < 6; ++i, ++row)
        EXPECT_EQ(Table().Row(row).number, 1000 + i);
    EXPECT_EQ(row, s.sce);
}

TEST_F(CmdSymbolTableTest, ConstantsHoldTheirValues)
{
    auto value = [](const char* name) { return Table().Row(Fixed(name)).value.Number(); };
    EXPECT_DOUBLE_EQ(value("PI"), 3.141592653589793);
    EXPECT_DOUBLE_EQ(value("NA"), 6.02214076e23);
    // Ties three constants together: 6.02214076e23 * 1.380649e-23 is about 8.31446261815, while
    // the table holds 8.314462618. The relative difference of roughly 2e-11 stays within the
    // tolerance.
    EXPECT_NEAR(value("R") / (value("NA") * value("K")), 1.0, 1e-9);
    // Mixed-case names are never found by upper-cased program text.
    EXPECT_EQ(Fixed("FCS"), 0);
    EXPECT_EQ(Fixed("KCD"), 0);
    EXPECT_GT(Fixed("fCs"), 0);
    CmdValue result;
    // Calling a constant's row needs no arguments and delivers its value in the result cell.
    CmdCallHandler(result, Fixed("PI"), nullptr, 0);
    EXPECT_EQ(result.Kind(), CmdValueKind::Number);
    EXPECT_DOUBLE_EQ(result.Number(), 3.141592653589793);
}

TEST_F(CmdSymbolTableTest, LookupIsStrictlyBetweenTheBounds)
{
    const CmdSections& s = Table().Sections();
    const int32_t pi = Fixed("PI");
    // The lower bound is excluded, so a search starting at PI's own row misses it. In the next
    // line PI is the only row between the bounds and is found.
    EXPECT_EQ(CmdSymbolLookup("PI", pi, s.sfe), 0);
    EXPECT_EQ(CmdSymbolLookup("PI", pi - 1, pi + 1), pi);
    EXPECT_EQ(CmdSymbolLookup("pi", s.scs, s.sfe), 0);
    // An empty name must find nothing, although the table does contain nameless rows.
    EXPECT_EQ(CmdSymbolLookup("", 0, Table().Size()), 0);
}

TEST_F(CmdSymbolTableTest, DeclaringUntilFullReturnsZero)
{
    // The set does two jobs: its size proves that no row was handed out twice, and its sorted
    // order gives the eighth lowest row for VAR_7. That last check relies on rows being handed out
    // in ascending order.
    std::set<int32_t> rows;
    for (int i = 0; i < CmdSymbolTable::kUserRows; ++i) {
        const std::string name = "VAR_" + std::to_string(i);
        const int32_t row = CmdDeclareVariable(name.c_str(), CmdValueKind::NumberRef);
        // The lower bound also rules out both failure results, 0 for a full table and -1 for a
        // refused name.
        ASSERT_GT(row, Table().Sections().uis) << i;
        rows.insert(row);
    }
    EXPECT_EQ(rows.size(), size_t(CmdSymbolTable::kUserRows));
    EXPECT_EQ(Table().UsedVariableRows(), CmdSymbolTable::kUserRows);
    EXPECT_EQ(CmdDeclareVariable("ONE_TOO_MANY", CmdValueKind::NumberRef), 0);
    // An existing name is still found.
    EXPECT_EQ(CmdDeclareVariable("VAR_7", CmdValueKind::NumberRef), *std::next(rows.begin(), 7));
}

TEST_F(CmdSymbolTableTest, NamesLongerThanFifteenAreRefused)
{
    // Fifteen characters, A to O, still fit; adding P makes sixteen. An unusable name gives -1, so
    // callers can tell it from the 0 of a full table.
    EXPECT_GT(CmdDeclareVariable("ABCDEFGHIJKLMNO", CmdValueKind::NumberRef), 0);
    EXPECT_EQ(CmdDeclareVariable("ABCDEFGHIJKLMNOP", CmdValueKind::NumberRef), -1);
    EXPECT_EQ(CmdDeclareVariable("", CmdValueKind::NumberRef), -1);
}

TEST_F(CmdSymbolTableTest, UndefLowersCountOnlyForTheHighestRow)
{
    const int32_t a = CmdDeclareVariable("A", CmdValueKind::NumberRef);
    const int32_t b = CmdDeclareVariable("B", CmdValueKind::NumberRef);
    const int32_t c = CmdDeclareVariable("C", CmdValueKind::NumberRef);
    EXPECT_EQ(Table().UsedVariableRows(), 3);
    // The count reaches up to the highest row in use and is not the number of variables. With B
    // gone and C still there it stays 3, and the gap is filled by the next declaration.
    CmdUndefVariable(b);
    EXPECT_EQ(Table().UsedVariableRows(), 3);
    EXPECT_EQ(CmdDeclareVariable("D", CmdValueKind::NumberRef), b);
    // Row b now belongs to D. Freeing it leaves the count at 3 again; freeing C then drops it to 1
    // at once, past the gap, because A's row is the highest one left.
    CmdUndefVariable(b);
    CmdUndefVariable(c);
    EXPECT_EQ(Table().UsedVariableRows(), 1);
    EXPECT_EQ(Table().Row(c).value.Kind(), CmdValueKind::Number);
    CmdUndefVariable(a);
    EXPECT_EQ(Table().UsedVariableRows(), 0);
}

TEST_F(CmdSymbolTableTest, ClearAllMakesThisAndTheVRowsNumbersZero)
{
    const CmdSections& s = Table().Sections();
    CmdValue& self = Table().Row(CmdSymbolLookup("THIS", s.scs, s.sce)).value;
    // The three rows are put into different states before clearing: THIS holds a handle, V0 a
    // nonzero number and V9 a string. Each has to come back as number zero.
    self.SetHandle(CmdValueKind::DataView, 123);
    const int32_t v0 = CmdSymbolLookup("V0", s.scs, s.sce);
    const int32_t v9 = CmdSymbolLookup("V9", s.scs, s.sce);
    *Table().Row(v0).value.OwnNumber() = 2.5;
    CmdValue cell;
    // Loading makes the cell refer to V9, so turning the cell into a string variable changes the
    // row itself.
    CmdLoadVariable(cell, v9, nullptr, 0);
    CmdMakeStringVar(cell, "Text");
    const double pi = *Table().Row(CmdSymbolLookup("PI", s.scs, s.sce)).value.OwnNumber();
    CmdClearAll();
    for (int32_t row : {CmdSymbolLookup("THIS", s.scs, s.sce), v0, v9}) {
        EXPECT_EQ(Table().Row(row).value.Kind(), CmdValueKind::NumberRef) << row;
        EXPECT_EQ(*Table().Row(row).value.OwnNumber(), 0) << row;
    }
    EXPECT_EQ(*Table().Row(CmdSymbolLookup("PI", s.scs, s.sce)).value.OwnNumber(), pi);
}

TEST_F(CmdSymbolTableTest, ClearModesSeparateHandlesFromValues)
{
    const int32_t num = CmdDeclareVariable("NUM", CmdValueKind::NumberRef);
    const int32_t h = CmdDeclareVariable("H1", CmdValueKind::UndefHandle);
    const int32_t text = CmdDeclareVariable("TEXT", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, text, nullptr, 0);
    CmdMakeStringVar(cell, "Hallo");
    EXPECT_EQ(Table().Row(text).value.Kind(), CmdValueKind::StringVar);

    // Runs the clearing through the keyword's row. H1 goes although its handle is still undefined,
    // so the row's kind decides and not whether a handle was assigned.
    CmdCallHandler(cell, CmdSymbolLookup("CLRHNDLS", Table().Sections().scs, Table().Sections().sce),
                   nullptr, 0);
    EXPECT_TRUE(Table().Row(h).IsFree());
    EXPECT_FALSE(Table().Row(num).IsFree());
    EXPECT_FALSE(Table().Row(text).IsFree());

    CmdDeclareVariable("H2", CmdValueKind::DataSet);
    // Mode 1 removes numbers and strings but keeps handles. NUM and TEXT were rows one and three;
    // H2 in row two remains, so the count falls from 3 to 2 and not to 1. Mode -1 then removes the
    // rest.
    CmdClearVariables(1);
    EXPECT_TRUE(Table().Row(num).IsFree());
    EXPECT_TRUE(Table().Row(text).IsFree());
    EXPECT_EQ(Table().UsedVariableRows(), 2);  // H2 took the free row of H1
    CmdClearVariables(-1);
    EXPECT_EQ(Table().UsedVariableRows(), 0);
}

TEST_F(CmdSymbolTableTest, LoadingGivesReferencesAndHandleRows)
{
    const int32_t v3 = Fixed("V3");
    CmdValue cell;
    CmdCallHandler(cell, v3, nullptr, 0);
    // Asserted because the next line writes through the cell's address. The write must arrive in
    // the table row: a loaded number variable is a reference, not a copy.
    ASSERT_EQ(cell.Kind(), CmdValueKind::NumberRef);
    *cell.NumberAddress() = 4.5;
    EXPECT_DOUBLE_EQ(*Table().Row(v3).value.OwnNumber(), 4.5);
    EXPECT_EQ(CmdFindVariableRow(cell), v3);

    const int32_t h = CmdDeclareVariable("H", CmdValueKind::Plot);
    Table().Row(h).value.SetHandleId(15305);
    CmdValue handle;
    CmdCallHandler(handle, h, nullptr, 0);
    EXPECT_EQ(handle.Kind(), CmdValueKind::Plot);
    // A loaded handle carries the row it came from along with its kind and number.
    EXPECT_EQ(handle.VarRow(), h);
    EXPECT_EQ(handle.HandleNumber(), 15305);

    CmdValue temp;
    // No row holds this array, and the address is invented, so the search must not read through
    // it. The same miss gives -1 from CmdFindVariableRow but an exception from CmdFindVariable.
    temp.SetArray(CmdValueKind::TempArray, reinterpret_cast<Arry*>(0x1000));
    EXPECT_EQ(CmdFindVariableRow(temp), -1);
    try {
        CmdFindVariable(temp);
        FAIL() << "no exception";
    } catch (const MathError& e) {
        EXPECT_STREQ(e.What(), "Variable nicht gefunden!");
    }
}

TEST_F(CmdSymbolTableTest, StringVariableFoundByItsBuffer)
{
    const int32_t row = CmdDeclareVariable("S", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, row, nullptr, 0);
    CmdMakeStringVar(cell, "eins");
    ASSERT_EQ(cell.Kind(), CmdValueKind::StringVar);
    EXPECT_EQ(CmdFindVariableRow(cell), row);
    // Assigning the variable's own text to it keeps the text.
    CmdMakeStringVar(cell, *cell.StringBuffer());
    // Here source and target were the same buffer. Releasing or emptying the old text before
    // copying the new one would lose "eins".
    EXPECT_STREQ(Table().Row(row).value.StringPtr(), "eins");
    CmdMakeNumberVar(cell);
    EXPECT_EQ(Table().Row(row).value.Kind(), CmdValueKind::NumberRef);
    // The cell has to follow the change of kind and point to the row's own number again, or later
    // writes through it would miss the variable.
    EXPECT_EQ(cell.NumberAddress(), Table().Row(row).value.OwnNumber());
}

TEST_F(CmdSymbolTableTest, CallWithoutHandlerNamesTheFunction)
{
    CmdValue result;
    // Both built-ins normally have a handler, so it is taken away for this test. The guards put it
    // back however the test ends, which matters because later tests share the table.
    const ScopedHandler noFit(Builtin("FIT"), nullptr);
    const ScopedHandler noChiSquare(Builtin("GETCHISQR"), nullptr);
    try {
        CmdCallHandler(result, Builtin("FIT"), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Die Funktion FIT ist nicht verfügbar!");
    }
    try {
        // A negative row stands for the same function in the message, so the sign must be dropped
        // before the name is read.
        CmdCallHandler(result, -Builtin("GETCHISQR"), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Die Funktion GETCHISQR ist nicht verfügbar!");
    }
    try {
        // The closing bracket has no handler of its own, so no guard is needed. The message says
        // operator here, not function.
        CmdCallHandler(result, CmdSymbolLookup("]", Table().Sections().ops, Table().Sections().ope), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Der Operator ] ist nicht verfügbar!");
    }
    // Size() is one past the last row, the first index that is out of range.
    EXPECT_THROW(CmdCallHandler(result, Table().Size(), nullptr, 0), AnyError);
    EXPECT_EQ(result.Kind(), CmdValueKind::Number);
}

TEST_F(CmdSymbolTableTest, SnapshotRestoresRowsAndEmptiesLocals)
{
    const CmdSections& s = Table().Sections();
    const int32_t keep = CmdDeclareVariable("KEEP", CmdValueKind::NumberRef);
    *Table().Row(keep).value.OwnNumber() = 7;
    // The snapshot must be taken before the reset, which empties the rows. Both take the section's
    // boundary rows as limits.
    CmdSymbolSnapshot snapshot(s.uis, s.uie);
    CmdResetLocals(s.uis, s.uie);
    EXPECT_EQ(Table().UsedVariableRows(), 0);
    const int32_t local = CmdDeclareVariable("LOCAL", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, local, nullptr, 0);
    // LOCAL occupies the row KEEP had and now holds a string, so the restore has to replace name,
    // kind and value together.
    CmdMakeStringVar(cell, "lokal");
    snapshot.Restore();
    EXPECT_EQ(Table().UsedVariableRows(), 1);
    EXPECT_STREQ(Table().Row(keep).name, "KEEP");
    EXPECT_DOUBLE_EQ(*Table().Row(keep).value.OwnNumber(), 7);
    EXPECT_EQ(CmdSymbolLookup("LOCAL", s.uis, s.uie), 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
