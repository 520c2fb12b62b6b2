// Removal of marked points from data sets through the index engines: the
// positions of a class are found in each test array and dropped from every
// array that holds the same points.
#include "data/RemoveMarkedPoints.h"

#include "base/Arry.h"

namespace {

bool Exists(const Arry* a)
{
    return a && a->RecordCount() > 0;
}

// The index array of original positions: filled with 0 .. n - 1 when empty,
// then the found positions are dropped.
void DropFromIndex(Arry* index, const Arry& found, uint32_t n)
{
    if (!index)
        return;
    if (index->RecordCount() == 0) {
        index->Init1D(ArryElemType::Int, n);
        int32_t* p = reinterpret_cast<int32_t*>(index->Data());
        for (uint32_t i = 0; i < n; ++i)
            p[i] = static_cast<int32_t>(i);
    }
    index->SelectInPlace(found, 1);
}

}  // namespace

uint32_t RemoveMarkedPointsN(int32_t predicate, Arry** arrays, int b, uint32_t mask, int e, Arry** indexArrays)
{
    const int total = b + e;
    const bool grid = b == 3 && Exists(arrays[2]) && arrays[2]->Rank() == 2;
    uint32_t result = 0;
    for (int i = 0; i < total && i < 31; ++i) {
        if (!(mask & (1u << i)) || !Exists(arrays[i]))
            continue;
        Arry& test = *arrays[i];
        const uint64_t n = test.GetElemCount();
        Arry found;
        const uint32_t count = found.FindIndices(predicate, test);
        if (count == 0)
            continue;
        if (count >= n) {
            if (mask & kRemoveEmptyAll)
                for (int k = 0; k < total; ++k)
                    if (arrays[k])
                        arrays[k]->Free();
            return kRemovedAll;
        }
        result |= 1u << i;
        if (grid && i < 2) {
            // A grid loses whole slices of Z (and of the extra arrays).
            test.SelectInPlace(found, 1);
            for (int k = 2; k < total; ++k)
                if (Exists(arrays[k]))
                    arrays[k]->SelectSlicesInPlace(found, i, true);
            DropFromIndex(indexArrays ? indexArrays[i] : nullptr, found, static_cast<uint32_t>(n));
            continue;
        }
        if (b < 2)
            continue;
        bool equal = true;
        for (int k = 0; k < total; ++k)
            if (Exists(arrays[k]) && (arrays[k]->Rank() != 1 || arrays[k]->GetElemCount() != n))
                equal = false;
        if (!equal)
            continue;
        for (int k = 0; k < total; ++k)
            if (Exists(arrays[k]))
                arrays[k]->SelectInPlace(found, 1);
        DropFromIndex(indexArrays ? indexArrays[0] : nullptr, found, static_cast<uint32_t>(n));
    }
    return result;
}

uint32_t RemoveMarkedPoints(int32_t predicate, Arry& x, Arry& y, Arry& z, uint32_t mask, Arry** indexArrays)
{
    Arry* arrays[3] = {&x, &y, &z};
    if (Exists(&z)) {
        if (z.Rank() == 2)
            return RemoveMarkedPointsN(predicate, arrays, 3, 3, 0, indexArrays);
        return RemoveMarkedPointsN(predicate, arrays, 2, 3, 1, indexArrays);
    }
    return RemoveMarkedPointsN(predicate, arrays, 2, mask & (3u | kRemoveEmptyAll), 0, indexArrays);
}
