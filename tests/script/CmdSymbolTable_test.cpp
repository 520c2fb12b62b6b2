#include "script/CmdSymbolTable.h"

#include <gtest/gtest.h>

#include "script/CmdBuiltins.h"

#include <cmath>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

CmdSymbolTable& Table()
{
    return CmdSymbolTable::Global();
}

// The user variables are program-wide: every test starts and ends empty.
class CmdSymbolTableTest : public testing::Test {
protected:
    void SetUp() override { CmdClearAll(); }
    void TearDown() override { CmdClearAll(); }

    static int32_t Builtin(const char* name) { return Table().FindBuiltin(name); }
    static int32_t Fixed(const char* name)
    {
        return CmdSymbolLookup(name, Table().Sections().scs, Table().Sections().sce);
    }
};

TEST_F(CmdSymbolTableTest, SectionsHoldTheirRowCounts)
{
    const CmdSections& s = Table().Sections();
    EXPECT_EQ(s.ope - s.ops - 1, 30);
    EXPECT_EQ(s.sce - s.scs - 1, 20 + 9 + 1 + 10 + 6);
    EXPECT_EQ(s.uie - s.uis - 1, 171);
    EXPECT_EQ(s.ufe - s.ufs - 1, 8);
    EXPECT_EQ(s.sfe - s.sfs - 1, 257);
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
    EXPECT_EQ(Table().Row(3).number, 1);
    EXPECT_EQ(Table().Row(3).CallFlags(), CMD_CALL_PLAIN);
}

TEST_F(CmdSymbolTableTest, BuiltinsHaveTheirArityAndCallFlags)
{
    const CmdSections& s = Table().Sections();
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
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_GE(row.CallFlags(), 1) << row.name;
        EXPECT_LE(row.CallFlags(), 6) << row.name;
        EXPECT_TRUE(row.number >= 0 || row.number == -2) << row.name;
    }
}

// Every built-in row in table order, as "NAME count/flags".
TEST_F(CmdSymbolTableTest, EveryBuiltinRowStandsInOrderWithCountAndFlags)
{
    const char* const expected =
        "IF 1/1 ELSIF 1/1 WHILE 1/1 FOREACH -2/2 FORRGB16 4/2 FORRGBA16 4/2 FORRGB 4/2 FORRGBA 4/2 "
        "GETVERSION 1/1 EXP 1/3 LN 1/3 LOG 1/3 LOGN 2/1 POW 2/1 MOD 2/1 SQR 1/3 SQRT 1/3 SIN 1/3 COS 1/3 "
        "TAN 1/3 SINH 1/3 COSH 1/3 TANH 1/3 ASIN 1/3 ACOS 1/3 ATAN 1/3 ATAN2 2/1 ERF 1/3 ERFC 1/3 ABS 2/3 "
        "MAG 2/1 ARG 2/1 SIGNUM 1/3 FIX 1/3 CEIL 1/3 FLOOR 1/3 MIN 2/1 MAX 2/1 ARRMIN -2/1 ARRMAX -2/1 "
        "ARRSUM -2/1 ARRMEAN -2/1 ARRPROD -2/1 CSUM 1/3 CPROD 1/3 CMIN 1/3 CMAX 1/3 COMPARE 4/1 RGB 4/1 "
        "RED 1/1 GREEN 1/1 BLUE 1/1 ALPHA 1/1 COLOR 2/1 XRGB 2/3 COLOR16 2/1 XRGB16 2/3 RGB16 4/1 RED16 1/1 "
        "GREEN16 1/1 BLUE16 1/1 ALPHA16 1/1 GREY 1/1 GREY16 1/1 JOIN 5/3 RFFT 3/1 IRFFT 3/1 IFFT -2/1 "
        "FFT -2/1 FITPOLY -2/1 POLY -2/1 INTPOLY 1/3 DIFFPOLY 1/3 DIFF 4/2 INT 4/2 PRINT 2/3 PREC 1/1 "
        "ASSIGN -2/3 EXCHANGE 2/1 TRANS 1/3 FILL 4/3 SLICE 3/3 XSECT 3/3 UNSLICE 1/2 UNSECT 1/2 SUB 6/3 "
        "UNSUB 2/2 ISSUB 2/2 DIM -2/3 REDIM -2/3 REFER -2/2 REFTO -2/1 VECTOR -2/1 MATRIX -2/1 LAMINATE 2/3 "
        "CATENATE 2/3 ROTATE 3/3 DIMS 1/3 SHAPE 1/3 INDEX 2/3 TRUEIDX 2/3 VALIDIDX 2/3 INDICES 2/3 "
        "IDXIPOL 2/1 LOOKUP 2/1 LOOKUPIPOL 2/1 LOOKUPXPOL 2/1 IPOL 3/1 IPOL2D 3/3 XPOL 3/1 SORTED 2/1 "
        "SORT -2/2 SORTREV -2/2 SORTBYINDEX 3/2 SORTIDX 2/1 REV 2/3 MEDIAN 5/3 MEAN 5/3 FILTER 3/3 "
        "FILTERWEIGHTS 2/2 MAP 3/3 REPLACE 5/3 CUT 2/2 HAS 2/2 EXEC 4/1 TOOLBUTTON 4/1 VAR 0/4 ISDEF 0/4 "
        "UNDEF 0/4 GETTYPE 1/2 HANDLE 0/6 SET 2/2 ISVALID 1/3 SETCMNT 2/2 GETCMNT 1/2 GETINFO 3/2 FIND 3/3 "
        "SHOW 3/2 CLOSE 1/2 GETTITLE 1/2 SETTITLE 2/2 SHOWTOOLTIP 3/2 SETPOS 3/2 SETSIZE 3/2 SETCOLOR 3/2 "
        "SETCOLOR16 4/2 DS 1/1 CREATE 2/3 REMOVE -2/2 MOVETO 3/2 SETACTIVE 1/2 GETACTIVE 1/2 ARRAY 2/2 X 1/3 "
        "Y 1/3 Z 1/3 EXCHXY 1/3 DISTRIB 3/3 MAKELINE 1/3 MAKEGRID 2/3 RASTERIZE 5/3 TRIANGULATE 5/3 "
        "VIEW -2/3 ADD -2/2 OPEN 4/2 OPENBIN -2/2 OPENTXT -2/2 OPENXLS -2/2 OPENIMG 4/2 SAVE 3/2 SAVEAS 4/2 "
        "SAVETXT 8/2 SAVEXLS 4/2 SAVEIMG 5/2 SETDIRTY 2/2 ISDIRTY 1/2 GETFILENAME 2/2 SETFILENAME 2/2 "
        "SELECT 3/2 GETSEL 2/2 ADDTOPLOT 4/2 SETAXIS 7/2 SETAXISTEXT 3/2 SETCURVESTYLE 5/2 SETSYMBOL 3/2 "
        "SETCURVECOLOR 6/2 SETCOLORCODING 7/2 SETCOLORREF 7/2 SETSTYLES 2/2 SETLEGEND 2/2 PLOT 1/1 "
        "ADDDIAG 3/2 ADDCURVE 6/2 GETDATA 3/2 SETDATA 4/2 FIT 1/1 SETWEIGHT 2/2 GETSIM 2/2 SETSIM 4/2 "
        "CALCSIM 2/2 GETMODEL 1/2 SETMODEL 3/2 GETNAME 1/2 GETEQUATION 1/2 GETPARAM 2/2 SETPARAM 4/2 "
        "GETPARNAME 2/2 GETPARSTR 2/2 SETPARFMT 2/2 GETPARCOUNT 1/2 SETITERCOUNT 2/2 ITERATE 4/2 "
        "GETCHISQR 1/2 UNDO 1/2 OPTICS 1/1 IMAGE 1/3 SETGRADATION 3/2 FINDSTARS 9/2 ADDSTARS 5/2 "
        "MATCHSTARS 5/3 MAPIMAGE 4/1 SETRANGE 7/2 ECHO 1/1 OPENDLG 3/3 SAVEDLG 3/3 PAUSE 1/1 MSGBOX 6/1 "
        "INPUT -2/1 EVAL 1/1 VALUE 1/1 SCAN -2/1 FORMAT -2/1 LEFT 2/1 RIGHT 2/1 MID 3/1 SECTION 5/1 LEN 1/3 "
        "TRIM 1/3 RTRIM 1/3 LTRIM 1/3 INSTR 3/1 SUBST 3/3 CHR 1/1 CNVESC 1/3 CODE 1/1 SELECTFILES -2/1 "
        "SELECTEDFILE 1/1 SELECTEDCOUNT 0/1 FILENAME 2/1 GETFILEINFO 2/1 SETEVENTLINK 5/1 GETEVENTINFO 1/1 "
        "COPY 2/3 PASTE 1/3 DATE 3/1 TIME 3/1 CLOCK 1/1 ";
    const CmdSections& s = Table().Sections();
    std::istringstream in(expected);
    std::string name;
    int32_t row = s.sfs + 1;
    while (in >> name) {
        int32_t count = 0;
        int flags = 0;
        char slash = 0;
        in >> count >> slash >> flags;
        ASSERT_LT(row, s.sfe) << name;
        EXPECT_STREQ(Table().Row(row).name, name.c_str()) << "row " << row - s.sfs;
        EXPECT_EQ(Table().Row(row).number, count) << name;
        EXPECT_EQ(Table().Row(row).CallFlags(), flags) << name;
        ++row;
    }
    EXPECT_EQ(row, s.sfe);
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
    int32_t row = s.scs + 1;
    for (const auto& c : constants) {
        EXPECT_STREQ(Table().Row(row).name, c.name);
        EXPECT_EQ(Table().Row(row).value.Kind(), CmdValueKind::Number) << c.name;
        EXPECT_EQ(Table().Row(row).value.Number(), c.value) << c.name;
        ++row;
    }
    for (const char* name : {"EXIT", "QUIT", "CLRVARS", "CLRHNDLS", "BREAK", "CONTINUE", "ELSE", "DO", "CLS", "THIS",
                             "V0", "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9"})
        EXPECT_STREQ(Table().Row(row++).name, name);
    EXPECT_EQ(Table().FirstColumnRow(), row);
    for (int i = 0; i < 6; ++i, ++row)
        EXPECT_EQ(Table().Row(row).number, 1000 + i);
    EXPECT_EQ(row, s.sce);
}

TEST_F(CmdSymbolTableTest, ConstantsHoldTheirValues)
{
    auto value = [](const char* name) { return Table().Row(Fixed(name)).value.Number(); };
    EXPECT_DOUBLE_EQ(value("PI"), 3.141592653589793);
    EXPECT_DOUBLE_EQ(value("NA"), 6.02214076e23);
    EXPECT_NEAR(value("R") / (value("NA") * value("K")), 1.0, 1e-9);
    // Mixed-case names are never found by upper-cased program text.
    EXPECT_EQ(Fixed("FCS"), 0);
    EXPECT_EQ(Fixed("KCD"), 0);
    EXPECT_GT(Fixed("fCs"), 0);
    CmdValue result;
    CmdCallHandler(result, Fixed("PI"), nullptr, 0);
    EXPECT_EQ(result.Kind(), CmdValueKind::Number);
    EXPECT_DOUBLE_EQ(result.Number(), 3.141592653589793);
}

TEST_F(CmdSymbolTableTest, LookupIsStrictlyBetweenTheBounds)
{
    const CmdSections& s = Table().Sections();
    const int32_t pi = Fixed("PI");
    EXPECT_EQ(CmdSymbolLookup("PI", pi, s.sfe), 0);
    EXPECT_EQ(CmdSymbolLookup("PI", pi - 1, pi + 1), pi);
    EXPECT_EQ(CmdSymbolLookup("pi", s.scs, s.sfe), 0);
    EXPECT_EQ(CmdSymbolLookup("", 0, Table().Size()), 0);
}

TEST_F(CmdSymbolTableTest, DeclaringUntilFullReturnsZero)
{
    std::set<int32_t> rows;
    for (int i = 0; i < CmdSymbolTable::kUserRows; ++i) {
        const std::string name = "VAR_" + std::to_string(i);
        const int32_t row = CmdDeclareVariable(name.c_str(), CmdValueKind::NumberRef);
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
    CmdUndefVariable(b);
    EXPECT_EQ(Table().UsedVariableRows(), 3);
    EXPECT_EQ(CmdDeclareVariable("D", CmdValueKind::NumberRef), b);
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
    self.SetHandle(CmdValueKind::DataView, 123);
    const int32_t v0 = CmdSymbolLookup("V0", s.scs, s.sce);
    const int32_t v9 = CmdSymbolLookup("V9", s.scs, s.sce);
    *Table().Row(v0).value.OwnNumber() = 2.5;
    CmdValue cell;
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

    CmdCallHandler(cell, CmdSymbolLookup("CLRHNDLS", Table().Sections().scs, Table().Sections().sce),
                   nullptr, 0);
    EXPECT_TRUE(Table().Row(h).IsFree());
    EXPECT_FALSE(Table().Row(num).IsFree());
    EXPECT_FALSE(Table().Row(text).IsFree());

    CmdDeclareVariable("H2", CmdValueKind::DataSet);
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
    ASSERT_EQ(cell.Kind(), CmdValueKind::NumberRef);
    *cell.NumberAddress() = 4.5;
    EXPECT_DOUBLE_EQ(*Table().Row(v3).value.OwnNumber(), 4.5);
    EXPECT_EQ(CmdFindVariableRow(cell), v3);

    const int32_t h = CmdDeclareVariable("H", CmdValueKind::Plot);
    Table().Row(h).value.SetHandleId(15305);
    CmdValue handle;
    CmdCallHandler(handle, h, nullptr, 0);
    EXPECT_EQ(handle.Kind(), CmdValueKind::Plot);
    EXPECT_EQ(handle.VarRow(), h);
    EXPECT_EQ(handle.HandleNumber(), 15305);

    CmdValue temp;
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
    EXPECT_STREQ(Table().Row(row).value.StringPtr(), "eins");
    CmdMakeNumberVar(cell);
    EXPECT_EQ(Table().Row(row).value.Kind(), CmdValueKind::NumberRef);
    EXPECT_EQ(cell.NumberAddress(), Table().Row(row).value.OwnNumber());
}

TEST_F(CmdSymbolTableTest, CallWithoutHandlerNamesTheFunction)
{
    CmdValue result;
    CmdBindHandler("FIT", nullptr);
    CmdBindHandler("GETCHISQR", nullptr);
    try {
        CmdCallHandler(result, Builtin("FIT"), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Die Funktion FIT ist nicht verfügbar!");
    }
    try {
        CmdCallHandler(result, -Builtin("GETCHISQR"), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Die Funktion GETCHISQR ist nicht verfügbar!");
    }
    try {
        CmdCallHandler(result, CmdSymbolLookup("]", Table().Sections().ops, Table().Sections().ope), nullptr, 0);
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.What(), "Der Operator ] ist nicht verfügbar!");
    }
    EXPECT_THROW(CmdCallHandler(result, Table().Size(), nullptr, 0), AnyError);
    CmdInstallFits();
    EXPECT_EQ(result.Kind(), CmdValueKind::Number);
}

TEST_F(CmdSymbolTableTest, SnapshotRestoresRowsAndEmptiesLocals)
{
    const CmdSections& s = Table().Sections();
    const int32_t keep = CmdDeclareVariable("KEEP", CmdValueKind::NumberRef);
    *Table().Row(keep).value.OwnNumber() = 7;
    CmdSymbolSnapshot snapshot(s.uis, s.uie);
    CmdResetLocals(s.uis, s.uie);
    EXPECT_EQ(Table().UsedVariableRows(), 0);
    const int32_t local = CmdDeclareVariable("LOCAL", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, local, nullptr, 0);
    CmdMakeStringVar(cell, "lokal");
    snapshot.Restore();
    EXPECT_EQ(Table().UsedVariableRows(), 1);
    EXPECT_STREQ(Table().Row(keep).name, "KEEP");
    EXPECT_DOUBLE_EQ(*Table().Row(keep).value.OwnNumber(), 7);
    EXPECT_EQ(CmdSymbolLookup("LOCAL", s.uis, s.uie), 0);
}

}  // namespace

}  // namespace ORV_UNITY_ID
