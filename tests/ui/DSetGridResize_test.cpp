// Runs of insertions and deletions on the data-set grid's data, which resizes
// vectors of its own inside their buffers: a seeded random sequence checked
// against plain vectors after every step, in copy and in reference mode, and
// a caller's array that shares its buffer with another, which must keep the
// other's values.
#include "ui/grid/DSetGridData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"

namespace ORV_UNITY_ID {

namespace {

class Data : public DSetGridData {
protected:
    int Ask(const std::string&, unsigned) override { return 6; }
};

Arry Vector(const std::vector<double>& v)
{
    Arry a;
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    std::copy(v.begin(), v.end(), reinterpret_cast<double*>(a.Data()));
    return a;
}

std::vector<double> Values(const Arry* a)
{
    std::vector<double> v;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        v.push_back(a->GetDouble1D(i));
    return v;
}

// The rule for one vector: n copies of the fill value, or of the elements
// from p on (the last one beyond the end; appending repeats the last), at p;
// a deletion that would reach past the end takes the last elements.
void Model(std::vector<double>& v, int64_t p, int count, bool fill, double value)
{
    const int64_t L = static_cast<int64_t>(v.size());
    if (count > 0) {
        if (p == L && !fill)
            p = L - 1;
        std::vector<double> added;
        for (int64_t k = 0; k < count; ++k)
            added.push_back(fill ? value : v[static_cast<size_t>(std::min(p + k, L - 1))]);
        v.insert(v.begin() + p, added.begin(), added.end());
        return;
    }
    p = std::min<int64_t>(p, L + count);
    v.erase(v.begin() + p, v.begin() + p - count);
}

void RunSequence(bool copy, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<double> mx, my;
    for (int i = 0; i < 40; ++i) {
        mx.push_back(i);
        my.push_back(100 + i);
    }
    Arry x = Vector(mx), y = Vector(my);
    Data d;
    d.StoreData(&x, &y, nullptr, copy, true);
    for (int step = 0; step < 600; ++step) {
        const int64_t L = static_cast<int64_t>(mx.size());
        const bool insert = L < 3 || rng() % 5 < 3;
        const int n = static_cast<int>(1 + rng() % 7);
        const int count = insert ? n : -std::min<int>(n, static_cast<int>(L) - 1);
        const int64_t p = static_cast<int64_t>(rng() % static_cast<uint32_t>(insert ? L + 1 : L));
        const bool fill = rng() % 2 == 0;
        const double value = -static_cast<double>(step);
        ASSERT_TRUE(d.ResizeData(false, static_cast<int>(p), count, fill, value)) << step;
        Model(mx, p, count, fill, value);
        Model(my, p, count, fill, value);
        ASSERT_EQ(Values(d.Get(0)), mx) << "step " << step << " at " << p << " by " << count;
        ASSERT_EQ(Values(d.Get(1)), my) << "step " << step;
        ASSERT_EQ(d.dataRows, static_cast<int32_t>(mx.size()));
    }
    if (!copy) {
        // The caller's arrays themselves changed.
        EXPECT_EQ(Values(&x), mx);
        EXPECT_EQ(Values(&y), my);
    }
}

}  // namespace

TEST(DSetGridResize, RandomRunsMatchPlainVectorsInCopyMode)
{
    for (uint32_t seed : {1u, 2u, 3u})
        RunSequence(true, seed);
}

TEST(DSetGridResize, RandomRunsMatchPlainVectorsInReferenceMode)
{
    for (uint32_t seed : {4u, 5u})
        RunSequence(false, seed);
}

TEST(DSetGridResize, AnArraySharingItsBufferLeavesTheOtherUntouched)
{
    Arry x = Vector({1, 2, 3, 4});
    Arry twin;
    const int32_t four = 4;
    twin.InitSharedN(x, ArryElemType::Double, 1, &four);
    Data d;
    d.StoreData(&x, nullptr, nullptr, false, true);
    ASSERT_TRUE(d.ResizeData(false, 1, 1, true, 9));
    ASSERT_TRUE(d.ResizeData(false, 0, -1, false, 0));
    EXPECT_EQ(Values(&x), (std::vector<double>{9, 2, 3, 4}));
    EXPECT_EQ(Values(&twin), (std::vector<double>{1, 2, 3, 4}));
}

TEST(DSetGridResize, AMatrixSetInsertsAlongEitherDirection)
{
    // A 3 x 2 Z over X of 3 and Y of 2 (rows are Y, columns X): a row
    // inserted at Y[1] repeats that line of Z, a column of 7 goes in at X[2].
    Arry x = Vector({1, 2, 3}), y = Vector({10, 20});
    Arry z;
    const int32_t ext[2] = {3, 2};
    z.InitN(ArryElemType::Double, 2, ext);
    auto at = [](const Arry* a, uint32_t i, uint32_t j) {
        const uint32_t idx[2] = {i, j};
        return reinterpret_cast<double*>(a->ElemAddress(idx, 1));
    };
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 2; ++j)
            *at(&z, i, j) = 10.0 * i + j;
    Data d;
    d.StoreData(&x, &y, &z, true, true);
    ASSERT_TRUE(d.IsMatrixMode());
    ASSERT_TRUE(d.ResizeData(false, 2, 1, false, 0));
    EXPECT_EQ(Values(d.Get(1)), (std::vector<double>{10, 20, 20}));
    ASSERT_EQ(d.Get(2)->GetDimSize(1), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(*at(d.Get(2), i, 2), 10.0 * i + 1) << i;
    ASSERT_TRUE(d.ResizeData(true, 4, 1, true, 7));
    EXPECT_EQ(Values(d.Get(0)), (std::vector<double>{1, 2, 7, 3}));
    ASSERT_EQ(d.Get(2)->GetDimSize(0), 4u);
    for (uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(*at(d.Get(2), 2, j), 7.0) << j;
        EXPECT_EQ(*at(d.Get(2), 3, j), 20.0 + std::min(j, 1u)) << j;
    }
}

}  // namespace ORV_UNITY_ID
