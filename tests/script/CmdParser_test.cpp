/*
 * Runs short script texts through tokenizer and parser and compares the tree, printed as an
 * S-expression, with an expected string. The fixture's Parse builds both for one text inside a
 * session scope and passes the root to Render, or turns a rejected text into "err" and its code,
 * so one comparison covers both outcomes. Names, variables and handlers live in the global symbol
 * table: the fixture calls CmdClearAll around each of its tests, while declarations made by one
 * Parse stay for the next within the same test.
 */
#include "script/CmdParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/Errors.h"
#include "script/CmdNode.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"
#include "script/CmdTokenizer.h"

namespace ORV_UNITY_ID {

namespace {

CmdSymbolTable& Table()
{
    return CmdSymbolTable::Global();
}

void Items(const CmdNode* list, std::string& out);

// The tree as an S-expression: numbers, names, "_" for an omitted argument,
// (op left right), (neg x), (NAME args...), (.NAME object args...).
std::string Render(const CmdNode* n)
{
    if (!n)
        return "null";
    char buf[64];
    std::string out;
    switch (n->kind) {
    case CMD_NODE_NUMBER:
        std::snprintf(buf, sizeof buf, "%.10g", n->value.Number());
        return buf;
    case CMD_NODE_FIXED:
        return n->row == kCmdRowOmitted ? "_" : Table().Row(n->row).name;
    case CMD_NODE_USERVAR:
    case CMD_NODE_DECLARED:
        return Table().Row(n->row).name;
    case CMD_NODE_STRING:
        // The node holds a position in the source and not the characters, so the literal is read
        // back from the current session's text. Render must therefore run while the scope opened
        // by Parse is alive.
        return "\"" + CmdLiteralText(CmdSession::CurrentText(), n->value.LiteralPosition()) + "\"";
    case CMD_NODE_COLUMN:
        return std::string(1, "XYZ"[n->value.ColumnAxis()]) + std::to_string(n->value.ColumnNumber());
    case CMD_NODE_CALL:
    case CMD_NODE_USERFUNC:
        if (n->row == kCmdRowUnaryMinus)
            return "(neg " + Render(n->right) + ")";
        // A negative row marks a call in object notation. The sign becomes the dot and is taken
        // off for the lookup; the object is simply the first argument, so v1.sort(1,2) gives
        // (.SORT V1 1 2).
        out = n->row < 0 ? "(." : "(";
        out += Table().Row(n->row < 0 ? -n->row : n->row).name;
        Items(n->right, out);
        return out + ")";
    case CMD_NODE_INDEX:
        out = "([ " + Render(n->left);
        Items(n->right, out);
        return out + ")";
    case CMD_NODE_QUERY:
        return "(? " + Render(n->right) + ")";
    case CMD_NODE_COMMA:
        return "(, " + Render(n->left) + " " + Render(n->right) + ")";
    // Operators end up here. A prefix operator has no left operand and prints as (! V1), while a
    // missing right operand would show as null.
    default:
        out = std::string("(") + Table().Row(n->row).name;
        if (n->left)
            out += " " + Render(n->left);
        return out + " " + Render(n->right) + ")";
    }
}

// Flattens a chain of comma nodes that grows to the left: for 1,2,3 the root holds (1,2) on the
// left and 3 on the right, so descending left first restores the written order. An empty list adds
// nothing, which gives (ARRMIN).
void Items(const CmdNode* list, std::string& out)
{
    if (!list)
        return;
    if (list->kind == CMD_NODE_COMMA) {
        Items(list->left, out);
        out += " " + Render(list->right);
    } else {
        out += " " + Render(list);
    }
}

class CmdParserTest : public testing::Test {
protected:
    void SetUp() override { CmdClearAll(); }
    void TearDown() override { CmdClearAll(); }

    // The tree of a statement list (or formula), or "err<code>".
    std::string Parse(const std::string& text, bool formula = false)
    {
        // The member keeps the characters alive after Parse returns. Session and tokenizer must
        // get the same text, because literal positions are resolved against the session's.
        text_ = text;
        session_.SetText(text_.c_str());
        // The parser's constructor throws without a current session, so the scope has to come
        // first.
        CmdSessionScope scope(&session_);
        CmdTokenizer t;
        t.SetText(text_.c_str(), -1);
        CmdParser parser(t);
        const CmdNode* root = formula ? parser.ParseFormula() : parser.ParseStatements();
        // A null root must come with an error code and a tree without one. lastError_ changes on
        // failure only, so read it directly after the Parse that is expected to fail.
        if (!root) {
            EXPECT_NE(t.Error(), 0) << text;
            lastError_.clear();
            t.ErrorText(lastError_, text_.c_str());
            return "err" + std::to_string(t.Error());
        }
        EXPECT_EQ(t.Error(), 0) << text;
        return Render(root);
    }

    std::string text_;
    std::string lastError_;
    CmdSession session_{nullptr, ""};
};

TEST_F(CmdParserTest, PrecedenceAndAssociativity)
{
    EXPECT_EQ(Parse("1+2*3"), "(+ 1 (* 2 3))");
    EXPECT_EQ(Parse("(1+2)*3"), "(* (+ 1 2) 3)");
    // Grouping from the left means 2**3**2 would be 64 and not 512; assignment on the next line
    // groups from the right.
    EXPECT_EQ(Parse("v1**v2**v3"), "(** (** V1 V2) V3)");
    EXPECT_EQ(Parse("v1 = v2 = 3"), "(= V1 (= V2 3))");
    EXPECT_EQ(Parse("v1 += 2"), "(+= V1 2)");
    EXPECT_EQ(Parse("v1 || v2 && v3 | v4 ^ v5 & v6 == v7 < v8 + v9"),
              "(|| V1 (&& V2 (| V3 (^ V4 (& V5 (== V6 (< V7 (+ V8 V9))))))))");
    EXPECT_EQ(Parse("v1 - v2 - v3"), "(- (- V1 V2) V3)");
    EXPECT_EQ(Parse("(1, 2)"), "(, 1 2)");
    EXPECT_EQ(Parse("v1 = 1, v2 = 2"), "(, (= V1 1) (= V2 2))");
    EXPECT_EQ(Parse("?v1+1"), "(? (+ V1 1))");
    EXPECT_EQ(Parse("2*PI", true), "(* 2 3.141592654)");
}

// Every pair of binary operators: the stronger binds first, and of equal
// strength the left one (every level is left-associative, ** too).
TEST_F(CmdParserTest, EveryOperatorPairGroupsByStrength)
{
    const struct {
        const char* name;
        int strength;
    } ops[] = {{"||", 6},  {"&&", 7},  {"|", 8},  {"^", 9},  {"&", 10}, {"==", 11},
               {"!=", 11}, {"<", 12},  {">", 12}, {"<=", 12}, {">=", 12}, {"+", 14},
               {"-", 14},  {"*", 15},  {"/", 15}, {"%", 15},  {"**", 16}};
    for (const auto& a : ops) {
        for (const auto& b : ops) {
            const std::string text = std::string("v1 ") + a.name + " v2 " + b.name + " v3";
            // With >= equal strengths group from the left: v1 - v2 + v3 must give (+ (- V1 V2)
            // V3). The 17 operators make 289 pairs.
            const std::string expected = a.strength >= b.strength
                                             ? std::string("(") + b.name + " (" + a.name + " V1 V2) V3)"
                                             : std::string("(") + a.name + " V1 (" + b.name + " V2 V3))";
            EXPECT_EQ(Parse(text), expected) << text;
        }
    }
}

// The minus of a number goes into the number. In sums and products it moves outwards so that fewer
// negations remain: -v1 + v2 becomes v2 - v1, two minuses in a product cancel, and a single one
// ends up around the whole product.
TEST_F(CmdParserTest, UnaryMinusIsFoldedOrMovedOut)
{
    EXPECT_EQ(Parse("-(3)"), "-3");
    EXPECT_EQ(Parse("-3"), "-3");
    EXPECT_EQ(Parse("--3"), "err3");
    EXPECT_EQ(Parse("- -3"), "3");
    EXPECT_EQ(Parse("+v1"), "V1");
    EXPECT_EQ(Parse("-v1"), "(neg V1)");
    EXPECT_EQ(Parse("v1 + -v2"), "(- V1 V2)");
    EXPECT_EQ(Parse("v1 - -v2"), "(+ V1 V2)");
    EXPECT_EQ(Parse("-v1 + v2"), "(- V2 V1)");
    EXPECT_EQ(Parse("-v1 - -v2"), "(- V2 V1)");
    EXPECT_EQ(Parse("-v1 * -v2"), "(* V1 V2)");
    EXPECT_EQ(Parse("-v1 / -v2"), "(/ V1 V2)");
    EXPECT_EQ(Parse("v1 * -v2"), "(neg (* V1 V2))");
    EXPECT_EQ(Parse("-v1 / v2 * v3"), "(neg (* (/ V1 V2) V3))");
    EXPECT_EQ(Parse("v1 % -v2"), "(% V1 (neg V2))");
    // A negated string or column reference keeps its minus in a sum.
    EXPECT_EQ(Parse("v1 + -\"s\""), "(+ V1 (neg \"s\"))");
    EXPECT_EQ(Parse("v1 - -x2"), "(- V1 (neg X2))");
}

TEST_F(CmdParserTest, NegativeZeroAndNanKeepTheirBits)
{
    session_.SetText("-0");
    CmdSessionScope scope(&session_);
    CmdTokenizer t;
    t.SetText("-0", -1);
    CmdParser parser(t);
    const CmdNode* root = parser.ParseStatements();
    ASSERT_NE(root, nullptr);
    // -0 == 0 is true and NaN equals nothing, so a plain comparison would miss a lost sign; the
    // sign bit is looked at instead.
    EXPECT_TRUE(std::signbit(root->value.Number()));
    t.SetText("-(+nan)", -1);
    root = parser.ParseStatements();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(std::isnan(root->value.Number()));
    EXPECT_TRUE(std::signbit(root->value.Number()));
}

void NotHandler(CmdValue& result, int32_t, CmdValue* args, int32_t)
{
    result.SetFlag(*args[0].NumberAddress() == 0);
}

// Throws on every call, to see that the parser answers a failed folding by keeping the operator
// and not with a syntax error.
void FailingHandler(CmdValue&, int32_t, CmdValue*, int32_t)
{
    throw MathError("Numerischer Parameter erwartet!");
}

TEST_F(CmdParserTest, PrefixOperatorsFoldConstants)
{
    const CmdSections& s = Table().Sections();
    const int32_t notRow = CmdSymbolLookup("!", s.ops, s.ope);
    const int32_t tildeRow = CmdSymbolLookup("~", s.ops, s.ope);
    // The handlers sit in the global table, so they are saved here and put back at the end. The
    // checks in between are EXPECTs, which let the function run on after a mismatch.
    const CmdHandler savedNot = Table().Row(notRow).handler;
    const CmdHandler savedTilde = Table().Row(tildeRow).handler;
    Table().SetHandler(notRow, nullptr);
    EXPECT_EQ(Parse("!0"), "(! 0)");  // no handler: stays an operator
    Table().SetHandler(notRow, NotHandler);
    Table().SetHandler(tildeRow, FailingHandler);
    EXPECT_EQ(Parse("!0"), "1");
    EXPECT_EQ(Parse("!!0"), "0");
    EXPECT_EQ(Parse("!v1"), "(! V1)");
    EXPECT_EQ(Parse("~5"), "(~ 5)");
    Table().SetHandler(notRow, savedNot);
    Table().SetHandler(tildeRow, savedTilde);
}

TEST_F(CmdParserTest, CallsFillOmittedArguments)
{
    // RGB takes four arguments, and each one not given is filled with the omitted marker. A fifth
    // gives the same error as a missing closing parenthesis.
    EXPECT_EQ(Parse("rgb(1,,3)"), "(RGB 1 _ 3 _)");
    EXPECT_EQ(Parse("rgb()"), "(RGB _ _ _ _)");
    EXPECT_EQ(Parse("rgb(,)"), "(RGB _ _ _ _)");
    EXPECT_EQ(Parse("rgb(1,2,3,4,5)"), "err5");
    EXPECT_EQ(Parse("rgb(1,2"), "err5");
    EXPECT_EQ(Parse("rgb(1,"), "err5");
    EXPECT_EQ(Parse("arrmin(1,2,3)"), "(ARRMIN 1 2 3)");
    EXPECT_EQ(Parse("arrmin()"), "(ARRMIN)");
    EXPECT_EQ(Parse("selectedcount()"), "(SELECTEDCOUNT)");
    EXPECT_EQ(Parse("sqrt 2"), "err8");
    EXPECT_EQ(Parse("sqrt(sqrt(16))"), "(SQRT (SQRT 16))");
}

TEST_F(CmdParserTest, ObjectNotation)
{
    EXPECT_EQ(Parse("sort(v1)"), "err14");
    EXPECT_STREQ(CmdParseErrorText(14), "Diese Funktion kann nur auf Objekte angewandt werden");
    EXPECT_EQ(Parse("v1.sort()"), "(.SORT V1)");
    // The object counts as the first of SUB's six arguments, so one given value leaves four to
    // fill. By the same count the 2 in v1.sqrt(2) below is one too many.
    EXPECT_EQ(Parse("v1.sub(1)"), "(.SUB V1 1 _ _ _ _)");
    EXPECT_EQ(Parse("v1.sqrt().abs()"), "(.ABS (.SQRT V1) _)");
    EXPECT_EQ(Parse("v1.handle()"), "(.HANDLE V1)");
    EXPECT_EQ(Parse("v1.rgb(1)"), "err13");
    EXPECT_EQ(Parse("v1.v2"), "err13");
    EXPECT_EQ(Parse("v1.5"), "err13");
    EXPECT_EQ(Parse("v1.sort(1,2)"), "(.SORT V1 1 2)");
    EXPECT_EQ(Parse("v1.sqrt(2)"), "err5");
}

TEST_F(CmdParserTest, IndexLists)
{
    EXPECT_EQ(Parse("v1[1,2]"), "([ V1 1 2)");
    EXPECT_EQ(Parse("v1[1][2]"), "([ ([ V1 1) 2)");
    EXPECT_EQ(Parse("v1[,1]"), "([ V1 _ 1)");
    EXPECT_EQ(Parse("v1[]"), "err4");
    EXPECT_EQ(Parse("v1[1"), "err5");
}

TEST_F(CmdParserTest, PrimariesAndTheirErrors)
{
    EXPECT_EQ(Parse("x3 + y1*z0"), "(+ X3 (* Y1 Z0))");
    EXPECT_EQ(Parse("\"ab\"\"c\" + v1"), "(+ \"ab\"c\" V1)");
    EXPECT_EQ(Parse("this"), "THIS");
    EXPECT_EQ(Parse("clrvars"), "CLRVARS");
    EXPECT_EQ(Parse("foo"), "err6");
    EXPECT_EQ(Parse("1 2"), "err4");
    EXPECT_EQ(Parse("v1-inf"), "err4");
    EXPECT_EQ(Parse("-inf"), "-inf");
    EXPECT_EQ(Parse("v1++v2"), "err3");
    EXPECT_EQ(Parse("(1"), "err5");
    EXPECT_EQ(Parse("1)"), "err4");
    // At its top level a formula is a single expression: assignment and the comma list are
    // accepted by ParseStatements only.
    EXPECT_EQ(Parse("v1=1", true), "err4");
    EXPECT_EQ(Parse("1,2", true), "err4");
    EXPECT_EQ(Parse("1 // Kommentar"), "1");
}

TEST_F(CmdParserTest, VarDeclaresAndAssigns)
{
    // A declaration without a start value leaves no node here, so B is absent from the tree but
    // still takes one of the three rows.
    EXPECT_EQ(Parse("var a = 1, b, cc = 2"), "(, (.ASSIGN A 1) (.ASSIGN CC 2))");
    EXPECT_EQ(Table().UsedVariableRows(), 3);
    EXPECT_EQ(Parse("var d, ee"), "EE");
    EXPECT_EQ(Parse("var f(1+2)"), "(.ASSIGN F (+ 1 2))");
    EXPECT_EQ(Parse("handle hh = ds(1)"), "(.SET HH (DS 1))");
    const int32_t hh = CmdSymbolLookup("HH", Table().Sections().uis, Table().Sections().uie);
    EXPECT_EQ(Table().Row(hh).value.Kind(), CmdValueKind::UndefHandle);
    // Declaring an existing variable again resets it to the new kind.
    EXPECT_EQ(Parse("var hh"), "HH");
    EXPECT_EQ(Table().Row(hh).value.Kind(), CmdValueKind::NumberRef);
    EXPECT_EQ(Parse("var x12"), "X12");
    EXPECT_EQ(Parse("x12 + 1"), "(+ X12 1)");
    // Constants such as C and E cannot be declared.
    EXPECT_EQ(Parse("var c"), "err12");
}

TEST_F(CmdParserTest, DeclarationErrors)
{
    EXPECT_EQ(Parse("var pi"), "err12");
    EXPECT_NE(lastError_.find("<<--  Der Bezeichner pi wird schon verwendet"), std::string::npos) << lastError_;
    // The taken name is named as written, wherever it stands in the list.
    EXPECT_EQ(Parse("handle P1, H, F1"), "err12");
    EXPECT_NE(lastError_.find("<<--  Der Bezeichner H wird schon verwendet"), std::string::npos) << lastError_;
    EXPECT_EQ(Parse("var Sqrt"), "err12");
    EXPECT_NE(lastError_.find("<<--  Der Bezeichner Sqrt wird schon verwendet"), std::string::npos) << lastError_;
    EXPECT_EQ(Parse("var sqrt"), "err12");
    EXPECT_EQ(Parse("var v1"), "err12");
    EXPECT_EQ(Parse("var 5"), "err16");
    EXPECT_EQ(Parse("var"), "err15");
    EXPECT_EQ(Parse("var a,"), "err15");
    EXPECT_EQ(Parse("var abcdefghijklmnop"), "err11");
    EXPECT_EQ(Parse("var a(1"), "err5");
    // A declaration takes effect even when the rest of the text fails.
    EXPECT_EQ(Parse("var kept = 1, 5"), "err16");
    EXPECT_GT(CmdSymbolLookup("KEPT", Table().Sections().uis, Table().Sections().uie), 0);
}

// Both words are settled while parsing and leave a plain number in the tree. ISDEF takes a bare
// name or a string, with or without parentheses; the string form also reaches names such as +=
// that are not identifiers.
TEST_F(CmdParserTest, IsDefAndUndef)
{
    EXPECT_EQ(Parse("isdef(pi)"), "1");
    EXPECT_EQ(Parse("isdef pi"), "1");
    EXPECT_EQ(Parse("isdef(nosuchname)"), "0");
    EXPECT_EQ(Parse("isdef \"nosuchname\""), "0");
    EXPECT_EQ(Parse("isdef \"pi\""), "1");
    EXPECT_EQ(Parse("isdef(\"+=\")"), "1");
    EXPECT_EQ(Parse("isdef \"x5\""), "1");
    EXPECT_EQ(Parse("isdef x5"), "1");
    EXPECT_EQ(Parse("isdef sqrt"), "1");
    EXPECT_EQ(Parse("isdef(pi"), "err5");
    EXPECT_EQ(Parse("isdef"), "err15");
    EXPECT_EQ(Parse("isdef 5"), "err16");

    Parse("var a = 1");
    EXPECT_EQ(Parse("isdef a"), "1");
    // UNDEF acts during the parse: 1 means a variable was removed and its row freed, 0 that there
    // was none of that name. Built-in names are refused.
    EXPECT_EQ(Parse("undef a"), "1");
    EXPECT_EQ(Parse("isdef a"), "0");
    EXPECT_EQ(Table().UsedVariableRows(), 0);
    EXPECT_EQ(Parse("undef a"), "0");
    EXPECT_EQ(Parse("undef pi"), "err12");
    EXPECT_EQ(Parse("undef 5"), "err16");
    EXPECT_EQ(Parse("undef"), "err15");
}

TEST_F(CmdParserTest, FullTableIsASyntaxError)
{
    // Takes up all user rows with distinct names. ASSERT ends the test at the first failure, since
    // the checks below need a full table.
    for (int i = 0; i < CmdSymbolTable::kUserRows; ++i)
        ASSERT_EQ(Parse("var n" + std::to_string(i)), "N" + std::to_string(i));
    EXPECT_EQ(Parse("var zuviel = 1"), "err1");
    EXPECT_EQ(lastError_, "\nSyntaxfehler:  var zuviel = 1...   <<--  Zu viele Einträge in der Symboltabelle");
    // Existing variables can still be declared again.
    EXPECT_EQ(Parse("var n7 = 2"), "(.ASSIGN N7 2)");
}

TEST_F(CmdParserTest, NodesComeFromTheSessionPool)
{
    Parse("v1 + v2 * rgb(1, 2, 3, 4)");
    EXPECT_GE(session_.NodeCount(), 9);
    const int32_t before = session_.NodeCount();
    Parse(std::string(100, '(') + "1" + std::string(100, ')'));
    // Parentheses leave no nodes, so 200 of them add just the number. The count is compared with
    // the earlier one because it is not reset between parses.
    EXPECT_EQ(session_.NodeCount(), before + 1);
}

TEST_F(CmdParserTest, DeepNestingIsAnErrorNotACrash)
{
    EXPECT_EQ(Parse(std::string(100, '(') + "1" + std::string(100, ')')), "1");
    // The depth limit is hit before the end of the text, so the missing closing parentheses do not
    // lead to code 5.
    EXPECT_EQ(Parse(std::string(100000, '(') + "1"), "err17");
    EXPECT_EQ(Parse(std::string(100000, '!') + "1"), "err17");
    std::string chain;
    for (int i = 0; i < 5000; ++i)
        chain += "v1=";
    EXPECT_EQ(Parse(chain + "1"), "err17");
    // The space keeps the signs apart, since -- would already fail with code 3.
    std::string minus;
    for (int i = 0; i < 5000; ++i)
        minus += "- ";
    EXPECT_EQ(Parse("sqrt(" + minus + "1)"), "err17");
}

// Uses TEST without the fixture and opens no scope, so that no session is current when the parser
// is constructed.
TEST(CmdParserNoSession, NeedsARunningSession)
{
    CmdTokenizer t;
    t.SetText("1", -1);
    EXPECT_THROW(CmdParser parser(t), AnyError);
}

}  // namespace

}  // namespace ORV_UNITY_ID
