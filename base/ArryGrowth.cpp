// Growing arrays while they are filled: room for more elements with the
// values kept (capacity doubling of the text and binary readers), and the
// change of one dimension's count with the common part copied.
#include "base/Arry.h"

#include <algorithm>
#include <cstring>

#include "base/Errors.h"

namespace {

constexpr uint32_t kDefaultCapacity = 1000;

}  // namespace

uint32_t Arry::ResizeKeeping(uint32_t n, uint32_t keep)
{
    const uint32_t asked = n == 0 ? kDefaultCapacity : n;
    n = std::min(asked, kMaxGrowCount);
    if (IsEmpty()) {
        Init1D(elemType_, n);
        return n;
    }
    const uint64_t have = GetElemCount();
    if (have >= n)
        return asked > n ? 0 : n;
    Arry grown;
    grown.Init1D(ArryElemType::Double, n);
    const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(keep, have));
    if (kept > 0) {
        // The visible values in order, as doubles, then the first of them.
        Arry old;
        old.InitCopy(*this, ArryElemType::Double, 0);
        std::memcpy(grown.Data(), old.FirstElemAddress(), size_t(kept) * sizeof(double));
    }
    Swap(grown);
    return n;
}

uint32_t Arry::EnsureCapacity1D(uint32_t n)
{
    return ResizeKeeping(n, kMaxGrowCount);
}

uint32_t Arry::Grow(uint32_t k)
{
    k = std::min(k, kMaxGrowCount);
    if (IsEmpty())
        return EnsureCapacity1D(k);
    const uint64_t wanted = GetElemCount() + k;
    return EnsureCapacity1D(static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX)));
}

void ResizeArrayDim(Arry& array, int d, uint32_t count)
{
    const int rank = array.Rank();
    if (d < 0 || d >= rank)
        throw ArryError(ArryErrorCode::BadDimension, &array, d);
    int32_t counts[Arry::kMaxRank];
    array.GetCounts(counts);
    const uint32_t common = std::min(count, static_cast<uint32_t>(counts[d]));
    counts[d] = static_cast<int32_t>(count);
    Arry resized;
    resized.InitN(ArryElemType::Double, rank, counts);
    resized.FillZero();
    if (common > 0) {
        Arry source;
        source.Assign(array, ArryCopyMode::Share);
        source.NarrowDimArgs(0, common, 1, d);
        Arry target;
        target.Assign(resized, ArryCopyMode::Share);
        target.NarrowDimArgs(0, common, 1, d);
        target.CopyValues(source);
    }
    array.Swap(resized);
}
