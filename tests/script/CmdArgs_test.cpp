/*
 * Checks the helpers that turn argument cells of the command language into numbers, indices,
 * arrays and dimension lists, and the exact text of their failures. A failure is a thrown
 * MathError, which MathText turns into a string that can be compared. Most tests need nothing but
 * cells built on the spot. Those on data sets first need a context with the sets, then a session
 * on it and a scope that makes the session current, because the helpers take no context of their
 * own.
 */
#include "script/CmdArgs.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "CmdTestData.h"
#include "base/Errors.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"

namespace ORV_UNITY_ID {

namespace {

// Returns the text of the MathError that fn throws, or an empty string if it throws nothing; other
// exceptions pass through. It takes a plain function pointer, so the lambdas given to it cannot
// capture and must build their arrays and cells inside.
std::string MathText(void (*fn)())
{
    try {
        fn();
    } catch (const MathError& e) {
        return e.Message();
    }
    return "";
}

CmdValue Num(double x)
{
    CmdValue v;
    v.SetNumber(x);
    return v;
}

CmdValue Omitted()
{
    CmdValue v;
    v.SetEmpty(CmdValueKind::Omitted);
    return v;
}

TEST(CmdArgNumber, AcceptsOneElementArraysOfAnyRank)
{
    Arry one;
    const int32_t extents[3] = {1, 1, 1};
    // The element type must match the int32_t written through the raw pointer next. Reading the
    // cell as a number then also covers the conversion from Int.
    one.InitN(ArryElemType::Int, 3, extents);
    *reinterpret_cast<int32_t*>(one.Data()) = 7;
    CmdValue cell;
    cell.SetArray(CmdValueKind::ArrayRef, &one);
    EXPECT_EQ(CmdArgNumber(cell), 7);
    // An empty array has no element to read, so it throws instead of giving 0.
    Arry empty;
    cell.SetArray(CmdValueKind::ArrayRef, &empty);
    EXPECT_THROW(CmdArgNumber(cell), MathError);
    CmdValue ref;
    // A reference cell without an address is no failure for the address helper: it answers null,
    // which its caller has to check.
    ref.SetEmpty(CmdValueKind::NumberRef);
    EXPECT_EQ(CmdArgNumberAddress(ref), nullptr);
    EXPECT_EQ(MathText([] {
                  CmdValue s;
                  s.SetBorrowedString("x");
                  CmdArgNumber(s);
              }),
              "Diese Funktion benötigt einen skalaren Parameter!");
}

TEST(CmdArgOptInt, OmittedKeepsTheDefaultAndAValueIsStored)
{
    // The variable holds the default going in and the result coming out, and the return value
    // repeats it. An omitted cell therefore leaves 5 in both, while 3.9 is cut to 3 and replaces
    // it.
    int32_t value = 5;
    CmdValue omitted = Omitted();
    EXPECT_EQ(CmdArgOptInt(omitted, &value), 5);
    EXPECT_EQ(value, 5);
    CmdValue x = Num(3.9);
    EXPECT_EQ(CmdArgOptInt(x, &value), 3);
    EXPECT_EQ(value, 3);
    // NaN and out-of-range values take the engine's defined value.
    CmdValue big = Num(1e300);
    EXPECT_EQ(CmdArgOptInt(big, &value), INT32_MIN);
    int64_t wide = 0;
    EXPECT_EQ(CmdArgOptInt64(big, &wide), INT64_MIN);
}

TEST(CmdRoundToInt, HalvesGoUpAndNaNIsDefined)
{
    // Halves go towards plus infinity, not away from zero: 2.5 gives 3, but -2.5 gives -2.
    EXPECT_EQ(CmdRoundToInt(2.5), 3);
    EXPECT_EQ(CmdRoundToInt(-2.5), -2);
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so the helper must
    // settle these cases itself. 3e9 is above the largest int32_t, 2147483647.
    EXPECT_EQ(CmdRoundToInt(0.0 / 0.0), INT32_MIN);
    EXPECT_EQ(CmdRoundToInt(3e9), INT32_MIN);
    EXPECT_EQ(CmdTruncToInt(-2.7), -2);
}

TEST(CmdArgDataSetIndex, NumbersCountFromOne)
{
    // The result counts from zero: 2.5 is rounded to 3 and becomes index 2. Truncating first would
    // give 1.
    CmdValue x = Num(2.5);
    EXPECT_EQ(CmdArgDataSetIndex(x, true), 2);
    CmdValue set;
    // A data set cell already holds the index from zero, so nothing is taken off and 4 stays 4.
    set.SetDataSet(4);
    EXPECT_EQ(CmdArgDataSetIndex(set, false), 4);
    // With false as second argument a plain number is refused, and only a data set cell will do.
    EXPECT_THROW(CmdArgDataSetIndex(x, false), MathError);
}

// The list holds the leading entries to compare; what the buffer contains behind them is not
// checked. The result is the function's return value.
struct DimCase {
    std::vector<CmdValue> cells;
    int mode;
    std::vector<uint32_t> list;
    int32_t result;
};

TEST(CmdDimensionList, ModesBuildTheirLists)
{
    Arry vector;
    vector.Init1D(ArryElemType::Double, 2);
    // Gives the elements 4 and 5.9. The second one shows that sizes taken from an array are
    // truncated: the expected entry is 5.
    vector.FillLinear(4, 5.9);
    CmdValue array;
    array.SetArray(CmdValueKind::ArrayRef, &vector);
    CmdValue set;
    set.SetDataSet(2);
    // Mode 1 returns the element count, 2 * 4 * 5 = 40. In mode 0 an omitted entry becomes
    // INT32_MAX, and a given INT32_MAX is lowered by one so that it cannot be mistaken for that
    // mark. Mode 2 writes 0 for an omitted entry. In mode -1 a data set counts from one, so index
    // 2 becomes 3. No cells at all still give one omitted entry in modes 0 and 2.
    const DimCase cases[] = {
        {{Num(3), Omitted()}, 0, {3, uint32_t(INT32_MAX)}, 1},
        {{Num(double(INT32_MAX))}, 0, {uint32_t(INT32_MAX - 1)}, 0},
        {{}, 0, {uint32_t(INT32_MAX)}, 1},
        {{}, 2, {0}, 1},
        {{Num(2), array}, 1, {2, 4, 5}, 40},
        {{Num(3), Omitted(), Num(0)}, 2, {3, 0, 0}, 1},
        {{set, Num(7)}, -1, {3, 7}, 2},
    };
    for (const DimCase& c : cases) {
        // A copy, because the cases are const and the function takes a pointer to cells it may
        // change.
        std::vector<CmdValue> cells = c.cells;
        uint32_t list[10] = {};
        EXPECT_EQ(CmdDimensionList(cells.data(), int32_t(cells.size()), list, 10, c.mode), c.result);
        EXPECT_EQ(std::vector<uint32_t>(list, list + c.list.size()), c.list);
    }
    // Mode 1 refuses the zero size that mode 2 accepts in the table above.
    std::vector<CmdValue> zero = {Num(2), Num(0)};
    uint32_t list[10];
    try {
        CmdDimensionList(zero.data(), 2, list, 10, 1);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), "Dimensionsgrößen dürfen nicht null sein!");
    }
    // One cell more than the ten entries the buffer has room for.
    std::vector<CmdValue> eleven(11, Num(1));
    EXPECT_THROW(CmdDimensionList(eleven.data(), 11, list, 10, 1), MathError);
    // 65536 * 65536 is 4294967296, one more than a uint32_t can hold. An unchecked 32-bit product
    // would wrap to 0.
    std::vector<CmdValue> huge = {Num(65536), Num(65536)};
    try {
        CmdDimensionList(huge.data(), 2, list, 10, 1);
        FAIL();
    } catch (const MathError& e) {
        EXPECT_STREQ(e.Message(), "Zu viele Elemente für ein Array!");
    }
}

TEST(CmdCountElements, RefusesMatricesAndStrings)
{
    Arry matrix;
    const int32_t extents[2] = {2, 2};
    // The matrix is refused for its rank, not for its size: only scalars and one-dimensional
    // arrays can be counted.
    matrix.InitN(ArryElemType::Double, 2, extents);
    std::vector<CmdValue> cells(2);
    cells[1].SetArray(CmdValueKind::ArrayRef, &matrix);
    EXPECT_THROW(CmdCountElements(cells.data(), 2), MathError);
    cells[1].SetBorrowedString("a");
    EXPECT_THROW(CmdCountElements(cells.data(), 2), MathError);
}

TEST(CmdGatherElements, WritesScalarsAndVectorsInOrder)
{
    Arry vector;
    vector.Init1D(ArryElemType::Int, 3);
    vector.FillLinear(1, 3);
    std::vector<CmdValue> cells(3);
    cells[0] = Num(9);
    cells[1].SetArray(CmdValueKind::ArrayRef, &vector);
    cells[2] = Num(-1);
    Arry target;
    // The caller sizes the target beforehand: 1 + 3 + 1 = 5 elements. Its type is Double while the
    // vector is Int, so the elements are converted on the way.
    target.Init1D(ArryElemType::Double, 5);
    CmdGatherElements(cells.data(), 3, target);
    EXPECT_EQ(ValuesOf(target), (std::vector<double>{9, 1, 2, 3, -1}));
    EXPECT_EQ(target.GetDimSize(0), 5u);
}

TEST(CmdArrayChecks, GiveTheirTexts)
{
    EXPECT_EQ(MathText([] { CmdArgArray(Num(1)); }), "Diese Funktion benötigt ein Array als Parameter!");
    EXPECT_EQ(MathText([] {
                  Arry empty;
                  CmdValue v;
                  v.SetArray(CmdValueKind::ArrayVar, &empty);
                  CmdArgArray(v);
              }),
              "Dieses Array ist nicht korrekt initialisiert!");
    EXPECT_EQ(MathText([] {
                  CmdValue v = Num(1);
                  CmdArgStaticArray(v, false);
              }),
              "Diese Funktion benötigt ein statisches Array!");
    // The index counts from zero, so 2 is already outside of two dimensions.
    EXPECT_EQ(MathText([] { CmdCheckDimIndex(2, 2); }), "Ungültige Dimensionsangabe!");
    // The sign decides the text: a positive count means arguments left over, a negative one
    // arguments missing, and 0 passes.
    EXPECT_EQ(MathText([] { CmdCheckArgCount(1); }), "Zu viele Parameter!");
    EXPECT_EQ(MathText([] { CmdCheckArgCount(-1); }), "Zu wenige Parameter!");
    EXPECT_EQ(MathText([] { CmdCheckNumeric(Omitted()); }), "Numerischer Parameter erwartet!");
    EXPECT_EQ(MathText([] { CmdCheckStringTarget(Num(1)); }), "Die Zuweisung eines Strings ist hier nicht möglich!");
    EXPECT_EQ(MathText([] { CmdFailWrongType(true); }),
              "Dieser Befehl kann auf diesen Datentyp nicht angewendet werden!");
}

// The remaining helper failures, each with its text byte for byte.
TEST(CmdArgHelpers, EveryFailureGivesItsText)
{
    // Holds plain function pointers, to which only lambdas without captures convert, so each row
    // builds its own cells.
    const struct {
        void (*fail)();
        const char* text;
    } cases[] = {
        {[] {
             CmdValue cell = Omitted();
             CmdArgNumber(cell);
         },
         "Diese Funktion benötigt einen skalaren Parameter!"},
        {[] { CmdArgString(Num(1)); }, "String erwartet!"},
        {[] {
             CmdStringRef ref;
             CmdArgStringRef(Omitted(), ref);
         },
         "String erwartet!"},
        {[] {
             Arry matrix;
             const int32_t extents[2] = {2, 2};
             matrix.InitN(ArryElemType::Double, 2, extents);
             CmdValue v;
             v.SetArray(CmdValueKind::ArrayRef, &matrix);
             CmdArgArray1D(v);
         },
         "Diese Funktion benötigt ein eindimensionales Array als Parameter!"},
        {[] {
             Arry vector;
             vector.Init1D(ArryElemType::Double, 4);
             CmdValue v;
             v.SetArray(CmdValueKind::ArrayRef, &vector);
             CmdArgArray2D(v);
         },
         "Diese Funktion benötigt ein zweidimensionales Array als Parameter!"},
        {[] {
             Arry empty;
             CmdValue v;
             v.SetArray(CmdValueKind::ArrayRef, &empty);
             CmdArgStaticArrayInit(v);
         },
         "Dieses Array ist nicht korrekt initialisiert!"},
        {[] { CmdCheckArrayInit(nullptr); }, "Dieses Array ist nicht korrekt initialisiert!"},
        {[] {
             Arry matrix;
             const int32_t extents[2] = {2, 2};
             matrix.InitN(ArryElemType::Double, 2, extents);
             CmdCheck1D(&matrix);
         },
         "Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!"},
        {[] {
             CmdValue text;
             text.SetBorrowedString("a");
             CmdCountElements(&text, 1);
         },
         "Skalar oder eindimensionales Array erwartet!"},
        {[] {
             // The buffer has room for 16, so this failure comes from a limit on the number of
             // dimensions itself.
             std::vector<CmdValue> cells(11);
             uint32_t list[16];
             CmdDimensionList(cells.data(), 11, list, 16, 2);
         },
         "Die Dimensionszahl ist zu groß!"},
        {[] {
             // The other way to the same text: a single dimension is too many for a buffer with
             // room for none.
             CmdValue cell = Num(2);
             uint32_t list[4];
             CmdDimensionList(&cell, 1, list, 0, 1);
         },
         "Die Dimensionszahl ist zu groß!"},
        {[] { CmdArgHandle(Num(1)); }, "Diese Funktion benötigt ein Handle"},
        {[] {
             CmdValue cell = Num(1);
             CmdArgDataSetIndex(cell, false);
         },
         "Datensatzindex erwartet"},
        {[] {
             // A string of digits is not converted to an index, even where numbers are accepted.
             CmdValue cell;
             cell.SetBorrowedString("1");
             CmdArgDataSetIndex(cell, true);
         },
         "Datensatzindex erwartet"},
        {[] { CmdFailTooMany(true); }, "Zu viele Parameter!"},
        {[] { CmdFailTooFew(true); }, "Zu wenige Parameter!"},
        {[] { Num(0).CheckOmitted(); }, "Zu viele Parameter!"},
        {[] { CmdFailIf(true, "Eigener Text!"); }, "Eigener Text!"},
        {[] { CmdFail("Noch ein Text!"); }, "Noch ein Text!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MathText(c.fail), c.text);
    // The conditional failures pass when their condition does not hold.
    EXPECT_EQ(MathText([] {
                  CmdFailTooMany(false);
                  CmdFailTooFew(false);
                  CmdFailWrongType(false);
                  CmdFailIf(false, "x");
                  // A null text means no failure, so this call returns instead of throwing.
                  CmdFail(nullptr);
                  Omitted().CheckOmitted();
                  CmdCheckArgCount(0);
              }),
              "");
}

TEST(CmdDataSetAt, NeedsAContextWithTheSet)
{
    // Must come before the scope below is opened: without a current session there is no context to
    // take a set from.
    EXPECT_EQ(MathText([] { CmdDataSetAt(0); }), "In diesem Kontext kann nicht auf Datensätze zugegriffen werden!");
    TestDataSets sets(2);
    CmdContext context;
    context.SetDataSets(&sets);
    CmdSession session(&context, "");
    // Makes the session current until the end of the test. Being declared last, it is destroyed
    // first, while the session and its context still exist.
    CmdSessionScope scope(&session);
    EXPECT_NO_THROW(CmdDataSetAt(1));
    // Two sets have the indices 0 and 1, so 2 is the first invalid one.
    EXPECT_EQ(MathText([] { CmdDataSetAt(2); }), "Ungültiger Datensatzindex!");
    EXPECT_TRUE(CmdHasDataSet(1));
    // The query answers false for an invalid index, where CmdDataSetAt would throw.
    EXPECT_FALSE(CmdHasDataSet(-1));
}

TEST(CmdNotifyChanged, MarksDataSetsSharingTheArray)
{
    TestDataSets sets(2);
    FillRamp(sets.At(1, 0), {3});
    CmdContext context;
    context.SetDataSets(&sets);
    CmdSession session(&context, "");
    CmdSessionScope scope(&session);
    Arry view;
    // The view shares its elements with the array of set 1, and this is how a change through the
    // view is traced back to that set. With separate elements there would be no link to find.
    view.Assign(sets.At(1, 0), ArryCopyMode::Share);
    CmdValue cell;
    cell.SetArray(CmdValueKind::ArrayVar, &view);
    // With false nothing is marked even though the array is shared. This has to be checked before
    // the call with true, which leaves its mark on the set.
    CmdNotifyChanged(cell, false);
    EXPECT_FALSE(sets.Marked(1));
    CmdNotifyChanged(cell, true);
    EXPECT_TRUE(sets.Marked(1));
    // Set 0 does not share the array, so it must stay unmarked.
    EXPECT_FALSE(sets.Marked(0));
}

}  // namespace

}  // namespace ORV_UNITY_ID
