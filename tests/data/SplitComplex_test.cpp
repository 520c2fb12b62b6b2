// Splitting Complex arrays into parts (new arrays or existing ones, views
// included) and widening the imaginary-part view back to element pairs.
#include "data/SplitComplex.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"

namespace ORV_UNITY_ID {

namespace {

// Complex {4, 3}: element k = (k, -10 k).
Arry Complex43()
{
    Arry z;
    const int32_t e[2] = {4, 3};
    z.InitN(ArryElemType::Complex, 2, e);
    double* p = reinterpret_cast<double*>(z.Data());
    for (int k = 0; k < 12; ++k) {
        p[2 * k] = k;
        p[2 * k + 1] = -10.0 * k;
    }
    return z;
}

std::vector<double> Values(const Arry& a)
{
    Arry c;
    c.InitCopy(a, ArryElemType::Double, 0);
    const double* d = reinterpret_cast<const double*>(c.Data());
    return std::vector<double>(d, d + c.GetElemCount());
}

}  // namespace

TEST(SplitComplex, GivesNewArraysOrFillsExistingOnes)
{
    Arry z = Complex43();
    z.NarrowDimArgs(1, 2, 1, 0);   // rows 1 and 2
    Arry re, im;
    SplitComplex(z, &re, &im, 2);
    EXPECT_EQ(Values(re), (std::vector<double>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Values(im), (std::vector<double>{-30, -40, -50, -60, -70, -80}));
    EXPECT_FALSE(re.SharesBuffer(z));

    // Mode 1 with equal shapes writes into the targets' own elements, also
    // through a view; with another shape it replaces the target.
    Arry big;
    const int32_t e[2] = {2, 6};
    big.InitN(ArryElemType::Int, 2, e);
    big.FillZero();
    Arry window;
    window.Assign(big, ArryCopyMode::Share);
    window.NarrowDimArgs(0, 3, 2, 1);
    Arry other;
    other.Init1D(ArryElemType::Double, 2);
    SplitComplex(z, &window, &other, 1);
    EXPECT_EQ(Values(big), (std::vector<double>{3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}));
    EXPECT_EQ(Values(other), (std::vector<double>{-30, -40, -50, -60, -70, -80}));

    Arry wrong;
    wrong.Init1D(ArryElemType::Double, 2);
    EXPECT_THROW(SplitComplex(z, nullptr, &wrong, 0), ArryError);
    Arry real;
    real.Init1D(ArryElemType::Double, 3);
    EXPECT_THROW(SplitComplex(real, &wrong, nullptr, 2), ArryError);
}

TEST(WidenPairView, UndoesTheImaginaryPartView)
{
    Arry z = Complex43();
    Arry parts;
    parts.InitCopy(z, ArryElemType::Double, ArryCopyMode::Share | ArryCopyMode::RealPart | ArryCopyMode::ImagPart);
    EXPECT_EQ(Values(parts)[1], -10);
    parts.WidenPairView();
    const ArryDim& inner = parts.Records()[1];
    EXPECT_EQ(inner.start, 0u);
    EXPECT_EQ(inner.step, 1u);
    EXPECT_EQ(inner.count, 6u);
    EXPECT_EQ(Values(parts)[0], 0);
    EXPECT_EQ(Values(parts)[3], -10);

    // An odd step is left alone; a doubled count never leaves the extent.
    Arry a;
    a.Init1D(ArryElemType::Double, 5);
    a.NarrowDimArgs(0, 3, 3, 0);
    a.WidenPairView();
    EXPECT_EQ(a.Records()[0].step, 3u);
    Arry b;
    b.Init1D(ArryElemType::Double, 5);
    b.NarrowDimArgs(0, 3, 2, 0);   // 0, 2, 4
    b.WidenPairView();
    EXPECT_EQ(b.Records()[0].count, 5u);
}

}  // namespace ORV_UNITY_ID
