/*
 * Checks the life of an array handle: construction, reshaping, sharing and copying of its block,
 * views that write through, element addressing and conversion between element types. Several
 * handles may hold one block, and many tests read IsShared, SharesBuffer or the data address to
 * tell whether an operation kept the block, left it or released it. Grids whose elements spell out
 * their row and column make a wrong offset visible in the value. The last tests cover the shape
 * objects that describe extents apart from an array.
 */
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/ArryBuffer.h"
#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Expects fn to raise an ArryError with the code (and, when given, value).
template <class Fn>
void ExpectArryError(Fn fn, ArryErrorCode code, int32_t value = INT32_MIN)
{
    // The default INT32_MIN means that the error value is not compared. ADD_FAILURE records the
    // failure without throwing, so it never reaches the handler below, and exceptions other than
    // ArryError leave the helper.
    try {
        fn();
        ADD_FAILURE() << "no ArryError raised";
    } catch (const ArryError& e) {
        EXPECT_EQ(static_cast<int>(e.ErrorCode()), static_cast<int>(code));
        if (value != INT32_MIN) {
            EXPECT_EQ(e.Value(), value);
        }
    }
}

// A rows x cols Int array holding 10 x row + col.
Arry MakeGrid(int rows, int cols)
{
    // A fresh array is compact with the last dimension innermost, which the index r * cols + c
    // relies on. With at most ten columns a value names its place: 23 is row 2, column 3.
    Arry a;
    int32_t ext[2] = {rows, cols};
    a.InitN(ArryElemType::Int, 2, ext);
    auto* p = reinterpret_cast<int32_t*>(a.Data());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            p[r * cols + c] = 10 * r + c;
    return a;
}

// The visible elements of an Int array of rank 1 or 2 in row-major order.
std::vector<int32_t> Visible(const Arry& a)
{
    // Rank 1 and rank 2 need separate paths because Elem1D raises an error for an array of two
    // visible dimensions. Both paths address through the view, so steps and fixed indices are
    // honoured.
    std::vector<int32_t> out;
    if (a.Rank() == 1) {
        for (uint32_t i = 0; i < a.GetDimSize(0); ++i)
            out.push_back(*reinterpret_cast<int32_t*>(a.Elem1D(i)));
        return out;
    }
    for (uint32_t i = 0; i < a.GetDimSize(0); ++i)
        for (uint32_t j = 0; j < a.GetDimSize(1); ++j) {
            uint32_t idx[2] = {i, j};
            out.push_back(*reinterpret_cast<int32_t*>(a.ElemAddress(idx, 1)));
        }
    return out;
}

}  // namespace

TEST(Arry, EmptyHandleIsDoubleWithoutRecords)
{
    Arry a;
    EXPECT_EQ(a.Rank(), 0);
    EXPECT_EQ(a.RecordCount(), 0);
    EXPECT_EQ(a.ElemType(), ArryElemType::Double);
    EXPECT_EQ(a.Data(), nullptr);
    // Without records the count is 0, not the 1 that an empty product of extents would give.
    EXPECT_EQ(a.GetElemCount(), 0u);
}

TEST(Arry, ImageExtentsPutYInnermost)
{
    Arry img;
    int32_t ext[2] = {6, 4};  // width, height
    img.InitN(ArryElemType::Double, 2, ext);
    EXPECT_EQ(img.Records()[1].byteStride, 8u);   // y: neighbouring pixels of a column
    EXPECT_EQ(img.Records()[0].byteStride, 32u);  // x: one column further
    uint32_t at[2] = {2, 3};
    // Column 2, pixel 3 lies 2 * 32 + 3 * 8 = 88 bytes into the block.
    EXPECT_EQ(img.ElemAddress(at, 1), img.Data() + 2 * 32 + 3 * 8);
}

TEST(Arry, ConstructionErrors)
{
    Arry a;
    ExpectArryError([&] { a.Init1D(ArryElemType::Double, 0); }, ArryErrorCode::BadSize, 0);
    // Eleven extents of 1 still make a single element, so only the rank can be refused. InitN
    // reports this as BadDimension, while InitScalar with the same rank reports BadSize.
    int32_t ones[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    ExpectArryError([&] { a.InitN(ArryElemType::Int, 11, ones); }, ArryErrorCode::BadDimension, 11);
    ExpectArryError([&] { a.InitN(ArryElemType::Int, 0, ones); }, ArryErrorCode::BadSize);
    int32_t huge[2] = {70000, 70000};  // 4.9e9 elements of 4 bytes: beyond 32 bits
    ExpectArryError([&] { a.InitN(ArryElemType::Float, 2, huge); }, ArryErrorCode::BadSize);
    int32_t zero[2] = {3, 0};
    ExpectArryError([&] { a.InitN(ArryElemType::Float, 2, zero); }, ArryErrorCode::BadSize);
    ExpectArryError([&] { a.InitScalar(ArryElemType::Int, 11, nullptr); }, ArryErrorCode::BadSize);
    EXPECT_EQ(a.Rank(), 0);  // a failed constructor leaves the array empty
}

TEST(Arry, ReshapeReusesBufferWithinThresholds)
{
    Arry a;
    a.Init1D(ArryElemType::Double, 10000);  // 80,000 bytes
    uint8_t* block = a.Data();
    a.Resize1D(9990);  // spare 80 bytes < 100
    EXPECT_EQ(a.Data(), block);
    int32_t n = 9000;  // spare 8,000 < 72,000 / 8
    a.Reshape(1, &n);
    EXPECT_EQ(a.Data(), block);
    // The block keeps its full capacity through both reshapes, and the spare room is measured
    // against that, not against the previous size.
    EXPECT_EQ(ArryBuffer::Capacity(a.Data()), 80000u);
    n = 8000;  // spare 16,000 > 64,000 / 8
    a.Reshape(1, &n);
    // The limit is 8,000 bytes here, so a new block of the exact size replaces the old one.
    // Capacity is compared because an address alone proves little: a freed block's address can be
    // handed out again.
    EXPECT_EQ(ArryBuffer::Capacity(a.Data()), 64000u);
}

TEST(Arry, SharedBufferIsNeverReused)
{
    Arry a, view;
    a.Init1D(ArryElemType::Double, 100);
    view.InitCopy(a, ArryElemType::Double, ArryCopyMode::Share);
    uint8_t* block = a.Data();
    // The size is unchanged and would fit exactly, but writing into the block would alter what
    // view sees. The array moves to a new block and view stays behind as the only holder.
    a.Resize1D(100);
    EXPECT_NE(a.Data(), block);
    EXPECT_EQ(view.Data(), block);
    EXPECT_FALSE(view.IsShared());
}

TEST(Arry, RecordsOnlyReshapeReinterpretsTheBuffer)
{
    Arry a = MakeGrid(2, 3);
    int32_t ext[2] = {3, 2};
    a.ReshapeN(2, ext);
    uint32_t at[2] = {2, 0};
    // With two columns, row 2 column 0 is flat element 4, which was row 1 column 1 of the 2 x 3
    // grid.
    EXPECT_EQ(*reinterpret_cast<int32_t*>(a.ElemAddress(at, 1)), 11);  // flat element 4
    a.Reshape1D(6);
    EXPECT_EQ(Visible(a), (std::vector<int32_t>{0, 1, 2, 10, 11, 12}));
}

TEST(Arry, ReshapeBeyondTheBufferIsRefused)
{
    Arry a = MakeGrid(2, 3);
    int32_t bigger[2] = {3, 3};
    // The block holds 6 * 4 = 24 bytes and 3 x 3 needs 36. The check comes before any record is
    // changed, so the array stays usable with its old shape.
    ExpectArryError([&] { a.ReshapeN(2, bigger); }, ArryErrorCode::NoMemory, 0);
    EXPECT_EQ(a.GetDimSize(0), 2u);  // records unchanged
    ExpectArryError([&] { a.Reshape1D(7); }, ArryErrorCode::NoMemory, 0);
    Arry view;
    ExpectArryError([&] { view.InitSharedN(a, ArryElemType::Double, 2, bigger); },
                    ArryErrorCode::NoMemory, 0);  // 9 doubles need 72 bytes of 24
    EXPECT_EQ(view.Rank(), 0);
    // A refused share must not keep a hold on the block, or a would count as shared from here on.
    EXPECT_FALSE(a.IsShared());
    ArryShape shape(1);
    shape[0] = 3;
    view.ReshapeShapeFrom(a, shape);  // 3 doubles fit in 24 bytes
    EXPECT_TRUE(view.SharesBuffer(a));
    // A zero extent is reported as NoMemory on this path, unlike InitN, which raises BadSize for
    // it.
    int32_t zero = 0;
    ExpectArryError([&] { a.ReshapeN(1, &zero); }, ArryErrorCode::NoMemory, 0);
}

TEST(Arry, ViewWithStepAndFixedIndexWritesThrough)
{
    Arry a = MakeGrid(4, 5);
    Arry view;
    view.InitCopy(a, ArryElemType::Int, ArryCopyMode::Share);
    // The columns are narrowed before the row is fixed, while they are still dimension 1; after
    // the fix they would be dimension 0.
    view.NarrowDimArgs(1, 0xFFFFFFFFu, 2, 1);  // columns 1, 3
    view.FixIndex(2, 0);                       // row 2
    ASSERT_EQ(view.Rank(), 1);
    EXPECT_EQ(Visible(view), (std::vector<int32_t>{21, 23}));
    *reinterpret_cast<int32_t*>(view.Elem1D(1)) = -7;
    // Visible element 1 of the view is column 3 of row 2, so the write must appear there in a.
    uint32_t at[2] = {2, 3};
    EXPECT_EQ(*reinterpret_cast<int32_t*>(a.ElemAddress(at, 1)), -7);
    EXPECT_TRUE(a.IsShared());

    // The view gets a block of its own with the same visible values. This also ends the sharing
    // for a, so the later write of 99 leaves 21 in place.
    view.MakeUnique();
    EXPECT_FALSE(view.SharesBuffer(a));
    EXPECT_FALSE(a.IsShared());
    EXPECT_EQ(Visible(view), (std::vector<int32_t>{21, -7}));
    *reinterpret_cast<int32_t*>(view.Elem1D(0)) = 99;
    uint32_t at2[2] = {2, 1};
    EXPECT_EQ(*reinterpret_cast<int32_t*>(a.ElemAddress(at2, 1)), 21);
}

TEST(Arry, CopyOfViewIsCompact)
{
    Arry a = MakeGrid(4, 5);
    a.NarrowDimArgs(1, 2, 1, 0);  // rows 1, 2
    a.NarrowDimArgs(0, 3, 2, 1);  // columns 0, 2, 4
    Arry copy;
    // Two rows by three columns are visible, and they are packed as doubles, which gives a row
    // stride of 3 * 8 = 24 bytes with no step left over.
    copy.InitCopy(a, ArryElemType::Double, 0);
    ASSERT_EQ(copy.Rank(), 2);
    EXPECT_EQ(copy.Records()[0].extent, 2u);
    EXPECT_EQ(copy.Records()[1].extent, 3u);
    EXPECT_EQ(copy.Records()[0].byteStride, 24u);
    EXPECT_EQ(copy.CountNarrowedDims(), 0);
    const double* p = reinterpret_cast<const double*>(copy.Data());
    EXPECT_EQ(std::vector<double>(p, p + 6), (std::vector<double>{10, 12, 14, 20, 22, 24}));
}

TEST(Arry, SelfAssignCompactsStridedView)
{
    Arry a = MakeGrid(3, 4);
    Arry keep;
    keep.InitCopy(a, ArryElemType::Int, ArryCopyMode::Share);
    a.NarrowDimArgs(1, 0xFFFFFFFFu, 2, 1);
    uint8_t* old = a.Data();
    // Source and target are the same handle, so the visible elements have to be gathered before
    // the old block is given up. Columns 1 and 3 of three rows make 6 elements. Since keep still
    // holds the old block, the new address is certain to differ.
    a.Assign(a, 0);
    EXPECT_NE(a.Data(), old);
    EXPECT_EQ(a.GetBlockElemCount(), 6u);
    EXPECT_EQ(Visible(a), (std::vector<int32_t>{1, 3, 11, 13, 21, 23}));
    EXPECT_FALSE(keep.IsShared());
}

TEST(Arry, WholeCopyKeepsViewOverOwnBuffer)
{
    Arry a = MakeGrid(3, 4);
    a.FixIndex(1, 0);
    // Fixing the row made the columns dimension 0, so this narrows columns, not rows.
    a.NarrowDimArgs(1, 2, 1, 0);  // row 1, columns 1, 2
    Arry whole;
    whole.InitCopy(a, ArryElemType::Double, ArryCopyMode::Whole);
    EXPECT_FALSE(whole.SharesBuffer(a));
    // All 12 elements are copied although only two are visible, so the fixed row and the narrowing
    // stay meaningful in the copy.
    EXPECT_EQ(whole.GetBlockElemCount(), 12u);
    ASSERT_EQ(whole.Rank(), 1);
    // The fixed offset is rescaled from 4-byte to 8-byte elements.
    EXPECT_EQ(whole.Records()[0].fixed, 1u * 32 + 1);
    EXPECT_EQ(whole.GetDouble1D(0), 11.0);
    EXPECT_EQ(whole.GetDouble1D(1), 12.0);
    Arry reset;
    // Reset drops the fixed row and the narrowing in the copy, which brings back both dimensions
    // and all elements.
    reset.InitCopy(a, ArryElemType::Int, ArryCopyMode::Whole | ArryCopyMode::Reset);
    EXPECT_EQ(reset.Rank(), 2);
    EXPECT_EQ(reset.GetElemCount(), 12u);
    // The whole grid again, every element 10 row + column.
    EXPECT_EQ(Visible(reset), (std::vector<int32_t>{0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}));
}

TEST(Arry, ComplexPartsAsViewsAndCopies)
{
    Arry c;
    c.Init1D(ArryElemType::Complex, 3);
    double v[6] = {1, -1, 2, -2, 3, -3};
    c.CopyInRaw(v, sizeof v);
    Arry re, im;
    re.InitCopy(c, ArryElemType::Double, ArryCopyMode::Share | ArryCopyMode::RealPart);
    // ImagPart is given together with RealPart and selects the second double of each pair.
    im.InitCopy(c, ArryElemType::Double,
                ArryCopyMode::Share | ArryCopyMode::RealPart | ArryCopyMode::ImagPart);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(re.GetDouble1D(i), i + 1.0);
        EXPECT_EQ(im.GetDouble1D(i), -(i + 1.0));
    }
    *reinterpret_cast<double*>(im.Elem1D(1)) = 9;
    // Imaginary part 1 is double 1 * 2 + 1 = 3 of the block, so the write through the view lands
    // there.
    EXPECT_EQ(reinterpret_cast<double*>(c.Data())[3], 9.0);

    Arry imCopy;
    imCopy.InitCopy(c, ArryElemType::Int, ArryCopyMode::RealPart | ArryCopyMode::ImagPart);
    EXPECT_EQ(Visible(imCopy), (std::vector<int32_t>{-1, 9, -3}));
    Arry bad;
    // Converting Complex to a real type needs a part flag; without one the copy is refused instead
    // of silently dropping the imaginary parts.
    ExpectArryError([&] { bad.InitCopy(c, ArryElemType::Double, 0); }, ArryErrorCode::BadType, 6);
    // A real-part view of a real array would reach past its buffer.
    ExpectArryError([&] { bad.InitCopy(re, ArryElemType::Double, ArryCopyMode::Share | ArryCopyMode::RealPart); },
                    ArryErrorCode::BadType);
}

TEST(Arry, ElementAddressingErrors)
{
    Arry a = MakeGrid(3, 4);
    ExpectArryError([&] { a.Elem1D(0); }, ArryErrorCode::Only1D, 5);
    uint32_t at[2] = {3, 0};
    ExpectArryError([&] { a.ElemAddress(at, 1); }, ArryErrorCode::BadIndex, 3);
    // The index list still holds the bad row 3, so getting BadDimension shows that the second
    // argument is checked before the indices.
    ExpectArryError([&] { a.ElemAddress(at, 2); }, ArryErrorCode::BadDimension, 2);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(a.LastElemAddress()), 23);
    a.FixIndex(1, 0);
    int fixedCount = 0;
    // Row 1 starts 4 * 4 = 16 bytes into the block.
    EXPECT_EQ(a.GetFixedOffset(&fixedCount), a.Data() + 16);
    EXPECT_EQ(fixedCount, 1);
    // The fix leaves rank 1, so Elem1D now works, but only for columns 0 to 3.
    ExpectArryError([&] { a.Elem1D(4); }, ArryErrorCode::BadIndex, 4);
}

struct ConvertCase {
    ArryElemType from;
    double value;  // the source value (stored in the source type)
    ArryElemType to;
    double expected;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << ElemTypeName(c.from) << ' ' << c.value << " to " << ElemTypeName(c.to);
}

class ArryElemConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ArryElemConvert, FollowsTheTypeRules)
{
    const ConvertCase& c = GetParam();
    // Sixteen bytes hold the largest element used here, a Complex of two doubles.
    uint8_t src[16] = {}, dst[16] = {};
    double dv = c.value;
    ArryElem::Convert(&dv, ArryElemType::Double, src, c.from);  // build the source element
    // Integer sources are stored from an int32, so a Char source does not depend on the Double to
    // Char rule that the table itself tests. The value must fit in an int32, as in the table.
    if (c.from == ArryElemType::Int || c.from == ArryElemType::Char) {
        int32_t i = static_cast<int32_t>(c.value);
        ArryElem::Convert(&i, ArryElemType::Int, src, c.from);
    }
    ArryElem::Convert(src, c.from, dst, c.to);
    EXPECT_EQ(ArryElem::ToDouble(dst, c.to), c.expected);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Double to Int truncates toward zero, so 2147483647.9 still fits, while NaN, infinity and -3e9
// give INT32_MIN. Char keeps the low byte: 300 - 256 = 44, and 300.9 is first truncated to 300.
// NaN gives 0 there, which is also the low byte of INT32_MIN. The Float case expects double(0.1f)
// because the stored single is not equal to the double 0.1.
INSTANTIATE_TEST_SUITE_P(
    Table, ArryElemConvert,
    ::testing::Values(ConvertCase{ArryElemType::Double, -2.7, ArryElemType::Int, -2},
                      ConvertCase{ArryElemType::Int, 300, ArryElemType::Char, 44},
                      ConvertCase{ArryElemType::Char, -5, ArryElemType::Long, -5},
                      ConvertCase{ArryElemType::Double, 300.9, ArryElemType::Char, 44},
                      ConvertCase{ArryElemType::Double, kNaN, ArryElemType::Int, INT32_MIN},
                      ConvertCase{ArryElemType::Double, kInf, ArryElemType::Long, INT32_MIN},
                      ConvertCase{ArryElemType::Double, -3e9, ArryElemType::Int, INT32_MIN},
                      ConvertCase{ArryElemType::Double, 2147483647.9, ArryElemType::Int, 2147483647},
                      ConvertCase{ArryElemType::Double, kNaN, ArryElemType::Char, 0},
                      ConvertCase{ArryElemType::Double, -kInf, ArryElemType::Char, 0},
                      ConvertCase{ArryElemType::Float, 2.5, ArryElemType::Int, 2},
                      ConvertCase{ArryElemType::Int, 7, ArryElemType::Complex, 7},
                      ConvertCase{ArryElemType::Double, 0.1, ArryElemType::Float, double(0.1f)}),
    PrintedCaseName());

TEST(ArryElemConvertComplex, RealPartAndZeroImaginary)
{
    double c[2] = {2.5, -4};
    int32_t i = 0;
    ArryElem::Convert(c, ArryElemType::Complex, &i, ArryElemType::Int);
    EXPECT_EQ(i, 2);
    // Starting from 9 shows that the imaginary part is written as 0 and not merely left untouched.
    double back[2] = {9, 9};
    ArryElem::Convert(&i, ArryElemType::Int, back, ArryElemType::Complex);
    EXPECT_EQ(back[0], 2.0);
    EXPECT_EQ(back[1], 0.0);
}

TEST(Arry, InitMappedAppliesFunctionToVisibleElements)
{
    Arry a = MakeGrid(2, 3);
    a.NarrowDimArgs(1, 2, 1, 1);
    Arry m;
    // Only columns 1 and 2 are visited: 1, 2, 11 and 12 double to 2, 4, 22 and 24, and they are
    // stored packed in the new array.
    m.InitMapped(ArryElemType::Double, a, [](double x) { return x * 2; });
    EXPECT_EQ(m.GetElemCount(), 4u);
    const double* p = reinterpret_cast<const double*>(m.Data());
    EXPECT_EQ(std::vector<double>(p, p + 4), (std::vector<double>{2, 4, 22, 24}));
}

TEST(Arry, ScalarSwapAndFree)
{
    Arry s, t;
    float f = 1.5f;
    // The rank of 3 comes from three dimensions of extent 1, so there is still a single element.
    s.InitScalar(ArryElemType::Float, 3, &f);
    EXPECT_EQ(s.Rank(), 3);
    EXPECT_EQ(s.GetElemCount(), 1u);
    // The block changes hands without a copy of the handle, and s takes over the empty state of t.
    s.Swap(t);
    EXPECT_EQ(s.Rank(), 0);
    EXPECT_EQ(*reinterpret_cast<float*>(t.Data()), 1.5f);
    t.Free();
    // Free gives up the block but leaves the element type as it was.
    EXPECT_EQ(t.ElemType(), ArryElemType::Float);
    EXPECT_EQ(t.Data(), nullptr);
}

TEST(ArryShape, LongShapesLiveOnHeapAndCopyDeep)
{
    ArryShape a(4);
    for (int i = 0; i < 4; ++i)
        a[i] = i + 2;
    ArryShape b(a);
    EXPECT_TRUE(b.Equals(a));
    // Changing the copy must not reach a, which still holds {2, 3, 4, 5}.
    b[3] = 9;
    EXPECT_FALSE(b.Equals(a));
    EXPECT_EQ(a[3], 5);
    ArryShape small(2);
    // The target was made for two entries and has to take on the length of the source.
    small = a;
    EXPECT_TRUE(small.Equals(a));
    Arry built;
    built.InitFromShape(ArryElemType::Char, a);
    ArryShape back;
    back.FromArry(built);
    EXPECT_TRUE(back.Equals(a));
    ArryDims dims;
    dims.Set2D(3, 4);
    // The new 3 x 4 shape needs 12 bytes of Char, well within the 2 * 3 * 4 * 5 = 120 built
    // before.
    built.ReshapeToDims(dims);
    EXPECT_EQ(built.GetElemCount(), 12u);
}

}  // namespace ORV_UNITY_ID
