// Index lists of a one-dimensional array: the permutation that sorts it (NaN
// ordered last in either direction, so the comparison is a strict weak
// order) and the positions of the elements of a value class.
#include "base/Arry.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "base/ArryBroadcastIter.h"
#include "base/ArryEngineRules.h"
#include "base/Errors.h"

namespace {

using namespace arry_rules;
using E = ArryElemType;

// The sort keys of the visible elements: the value (Complex: the squared
// magnitude), NaN for NaN elements.
template <E A>
std::vector<double> Keys(const Arry& a)
{
    using T = ArryElemT<A>;
    std::vector<double> keys;
    keys.reserve(static_cast<size_t>(a.GetElemCount()));
    ArryBroadcastIter w;
    w.Init(a);
    while (w.Next()) {
        const Run r{w.Run(), w.RunCount(), w.RunStep()};
        for (uint32_t i = 0; i < r.n; ++i) {
            const T& x = At<T>(r, i);
            if constexpr (A == E::Complex)
                keys.push_back(IsNan(x.re) || IsNan(x.im) ? NAN : Mag2(x));
            else
                keys.push_back(static_cast<double>(x));
        }
    }
    return keys;
}

std::vector<double> KeysOf(const Arry& a)
{
    switch (a.ElemType()) {
    case E::Char: return Keys<E::Char>(a);
    case E::Int: return Keys<E::Int>(a);
    case E::Long: return Keys<E::Long>(a);
    case E::Float: return Keys<E::Float>(a);
    case E::Double: return Keys<E::Double>(a);
    case E::LDouble: return Keys<E::LDouble>(a);
    case E::Complex: return Keys<E::Complex>(a);
    }
    throw ArryError(ArryErrorCode::BadType, &a, static_cast<int32_t>(a.ElemType()));
}

// A compact one-dimensional array of the type holding the indices.
void BuildIndexArray(Arry& r, E type, const std::vector<uint32_t>& idx)
{
    r.Init1D(type, static_cast<uint32_t>(idx.size()));
    const uint32_t size = r.ElemSize();
    for (size_t k = 0; k < idx.size(); ++k) {
        const int32_t v = static_cast<int32_t>(idx[k]);
        ArryElem::Convert(&v, E::Int, r.Data() + k * size, type);
    }
}

}  // namespace

void Arry::SortOrder(const Arry& source, bool ascending)
{
    if (source.rank_ != 1)
        throw ArryError(ArryErrorCode::Only1D, &source, source.rank_);
    const std::vector<double> keys = KeysOf(source);
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    // NaN compares as greater than every number and equal to NaN in both
    // directions; equal keys keep their source order.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t i, uint32_t j) {
        const double a = keys[i], b = keys[j];
        if (IsNan(a))
            return false;
        if (IsNan(b))
            return true;
        return ascending ? a < b : a > b;
    });
    Arry result;
    BuildIndexArray(result, elemType_, order);
    Swap(result);
}

uint32_t Arry::FindIndices(int32_t classCode, const Arry& source)
{
    if (source.rank_ != 1)
        throw ArryError(ArryErrorCode::Only1D, &source, source.rank_);
    Arry mask;
    mask.InitUnaryOp(E::Int, source, classCode);
    const int32_t* m = reinterpret_cast<const int32_t*>(mask.data_);
    std::vector<uint32_t> found;
    const uint32_t n = mask.GetDimSize(0);
    for (uint32_t i = 0; i < n; ++i) {
        if (m[i])
            found.push_back(i);
    }
    if (found.empty()) {
        Free();
        return 0;
    }
    Arry result;
    BuildIndexArray(result, elemType_, found);
    Swap(result);
    return static_cast<uint32_t>(found.size());
}

void Arry::InitSortOrIndices(const Arry& source, int mode)
{
    Arry result;
    result.elemType_ = E::Int;
    if (mode == 0 || mode == 1)
        result.SortOrder(source, mode == 0);
    else
        result.FindIndices(mode, source);
    Swap(result);
}
