/*
 * Checks how a CmdValue cell refers to arrays and who frees them. A temporary array is registered
 * with the current CmdSession, cells merely point to it, and it goes either by ReleaseTemp() or
 * with its session. An array variable instead owns its array through its row in the global symbol
 * table. SetTempArray() needs a current session, which the fixture supplies, and the type code of
 * a cell depends on its kind and on whether its array's buffer is shared.
 */
#include "script/CmdValue.h"

#include <gtest/gtest.h>

#include "base/Arry.h"
#include "base/Errors.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

namespace ORV_UNITY_ID {

namespace {

// A new compact Double array holding 0, 1, 2, ... in storage order.
void FillIndices(Arry& a)
{
    // Valid only for compact arrays of Double: the buffer is walked as plain consecutive doubles,
    // without regard to dimensions.
    auto* p = reinterpret_cast<double*>(a.Data());
    for (uint64_t i = 0; i < a.GetElemCount(); ++i)
        p[i] = double(i);
}

// The caller gets a raw pointer and must pass it on, here to SetTempArray(), which takes over the
// ownership.
Arry* NewVector(uint32_t n)
{
    auto a = new Arry;
    a->Init1D(ArryElemType::Double, n);
    FillIndices(*a);
    return a;
}

class CmdValueArrays : public testing::Test {
protected:
    CmdValueArrays() : scope_(&session_) {}
    void TearDown() override { CmdClearAll(); }

    // Declared before scope_ because the scope is constructed with its address and must be
    // destroyed first. TearDown() runs before both go, so the variables are cleared while the
    // session is still current.
    CmdSession session_{nullptr, ""};
    CmdSessionScope scope_;
};

TEST_F(CmdValueArrays, TemporaryIsRegisteredOnceAndFreedOnce)
{
    Arry* a = NewVector(4);
    CmdValue v;
    v.SetTempArray(a);
    CmdValue copy;
    copy.Assign(v);  // both cells refer to the same registered array
    EXPECT_EQ(copy.ArrayPtr(), a);
    // Registering the same array a second time must not add an entry, as a double entry would mean
    // a double delete.
    session_.AddTemp(a);
    EXPECT_EQ(session_.TempCount(), 1);
    v.ReleaseTemp();
    EXPECT_EQ(v.Kind(), CmdValueKind::Number);
    EXPECT_EQ(session_.TempCount(), 0);
    copy.ReleaseTemp();  // already gone: nothing is deleted twice
    EXPECT_EQ(copy.Kind(), CmdValueKind::Number);
}

// The cells a and b end with the inner block, but the array of a stays registered and is left for
// the destructor of inner. Closing the scope brings back the session that was current before.
TEST_F(CmdValueArrays, SessionEndDeletesWhatIsLeft)
{
    CmdSession inner(nullptr, "");
    {
        CmdSessionScope scope(&inner);
        CmdValue a, b;
        a.SetTempArray(NewVector(3));
        b.SetTempArray(NewVector(5));
        EXPECT_EQ(inner.TempCount(), 2);
        b.ReleaseTemp();
        EXPECT_EQ(inner.TempCount(), 1);
    }
    EXPECT_EQ(CmdSession::Current(), &session_);
}

// A plain TEST, since the fixture would install a session. The new array has no other owner, so
// the refusing call has to free it; the cell stays a number.
TEST(CmdValueArraysNoSession, TemporaryWithoutSessionIsRefusedAndFreed)
{
    CmdValue v;
    EXPECT_THROW(v.SetTempArray(NewVector(2)), AnyError);
    EXPECT_EQ(v.Kind(), CmdValueKind::Number);
}

TEST_F(CmdValueArrays, TypeCodesFollowKindAndSharing)
{
    CmdValue v;
    EXPECT_EQ(v.TypeCode(), 1);
    v.SetEmpty(CmdValueKind::Omitted);
    EXPECT_EQ(v.TypeCode(), 0);
    v.SetEmpty(CmdValueKind::UndefHandle);
    EXPECT_EQ(v.TypeCode(), 0);
    v.SetEmpty(CmdValueKind::ElementRef);
    EXPECT_EQ(v.TypeCode(), 3);
    v.SetLiteral(0);
    EXPECT_EQ(v.TypeCode(), 8);
    v.SetDataSet(0);
    EXPECT_EQ(v.TypeCode(), 32);
    v.SetHandle(CmdValueKind::Optics, 5302);
    EXPECT_EQ(v.TypeCode(), 51);

    Arry* a = NewVector(4);
    v.SetTempArray(a);
    EXPECT_EQ(v.TypeCode(), 4);
    EXPECT_FALSE(v.IsStaticArray(false));
    Arry view;
    // Sharing the buffer is what changes the answer: the same cell goes from code 4 to 6 and
    // counts as static, though nothing was done to the cell itself.
    view.InitCopy(*a, ArryElemType::Double, 4);  // shares a's buffer
    EXPECT_EQ(v.TypeCode(), 6);
    EXPECT_TRUE(v.IsStaticArray(false));
    EXPECT_TRUE(v.IsInitArray());
}

// Static and initialised are separate questions: an array reference is static even when its array
// is still empty. The argument true lets a scalar variable count as well, but not a plain number.
TEST_F(CmdValueArrays, StaticAndInitialisedArrays)
{
    Arry empty;
    CmdValue v;
    v.SetArray(CmdValueKind::ArrayRef, &empty);
    EXPECT_TRUE(v.IsStaticArray(false));
    EXPECT_FALSE(v.IsInitArray());
    v.SetEmpty(CmdValueKind::NumberRef);
    EXPECT_FALSE(v.IsStaticArray(false));
    EXPECT_TRUE(v.IsStaticArray(true));
    v.SetNumber(1);
    EXPECT_FALSE(v.IsStaticArray(true));
}

TEST_F(CmdValueArrays, ElementReferenceCarriesSharedOrForeignArrays)
{
    Arry owned;
    const int32_t extents[2] = {2, 3};
    owned.InitN(ArryElemType::Double, 2, extents);
    FillIndices(owned);
    CmdValue var;
    var.SetArray(CmdValueKind::ArrayVar, &owned);
    const int32_t index[2] = {1, 2};
    CmdValue ref;
    ref.SetElementRef(var, index);
    ASSERT_EQ(ref.Kind(), CmdValueKind::ElementRef);
    // Index {1, 2} is the last element of a 2 x 3 array in either storage order (1*3 + 2 = 1 + 2*2
    // = 5), so the expected 5 does not depend on the layout.
    EXPECT_DOUBLE_EQ(*ref.NumberAddress(), 5.0);
    // For an element of an unshared array variable the reference carries no array pointer. For an
    // array reference, as below, it does.
    EXPECT_EQ(ref.ArrayPtr(), nullptr);

    CmdValue foreign;
    foreign.SetArray(CmdValueKind::ArrayRef, &owned);
    ref.SetElementRef(foreign, index);
    EXPECT_EQ(ref.ArrayPtr(), &owned);

    const int32_t outside[2] = {2, 0};
    EXPECT_THROW(ref.SetElementRef(var, outside), ArryError);
    const int32_t negative[2] = {0, -1};
    EXPECT_THROW(ref.SetElementRef(var, negative), ArryError);

    Arry ints;
    ints.Init1D(ArryElemType::Int, 3);
    foreign.SetArray(CmdValueKind::ArrayRef, &ints);
    // A reference hands out the address of a double, so an Int array has to be refused. The error
    // code matters here, because the two indices do not fit a one-dimensional array either.
    try {
        ref.SetElementRef(foreign, index);
        FAIL() << "no exception";
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::BadType);
    }
    var.SetNumber(0);  // the cell never owned the array
}

TEST_F(CmdValueArrays, ArrayVariableOwnsItsArray)
{
    const int32_t row = CmdDeclareVariable("A", CmdValueKind::NumberRef);
    ASSERT_GT(row, 0);
    CmdValue cell;
    // The cell stands for the row and not for a copy: the conversions below change the row itself,
    // as the check of its kind shows.
    CmdLoadVariable(cell, row, nullptr, 0);
    CmdMakeArrayVar(cell);
    ASSERT_EQ(cell.Kind(), CmdValueKind::ArrayVar);
    Arry* array = cell.ArrayPtr();
    EXPECT_FALSE(cell.IsInitArray());
    array->Init1D(ArryElemType::Double, 10);
    EXPECT_EQ(CmdFindVariableRow(cell), row);
    CmdMakeArrayVar(cell);  // already an array variable: kept
    EXPECT_EQ(cell.ArrayPtr(), array);
    CmdMakeNumberVar(cell);  // frees the array
    EXPECT_EQ(CmdSymbolTable::Global().Row(row).value.Kind(), CmdValueKind::NumberRef);
    CmdMakeArrayVar(cell);
    CmdUndefVariable(row);  // frees it again, through the row
}

}  // namespace

}  // namespace ORV_UNITY_ID
