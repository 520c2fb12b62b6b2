// Sorting data-set arrays together and equidistant resampling, built on the
// array engine's sort order, gathering and fractional indices.
#include "base/DataSetSort.h"

#include <cmath>
#include <initializer_list>

#include "base/Arry.h"

namespace {

// Returns the address of one of the three arguments, so callers can tell the key from the others
// by comparing pointers. Null covers a key number out of range and an array without elements.
Arry* KeyOf(Arry& x, Arry& y, Arry& z, int key)
{
    Arry* arrays[3] = {&x, &y, &z};
    if (key < 0 || key > 2 || arrays[key]->IsEmpty() || arrays[key]->GetElemCount() == 0)
        return nullptr;
    return arrays[key];
}

}  // namespace

void SortDataSetBy(Arry& x, Arry& y, Arry& z, int key, bool ascending)
{
    Arry* k = KeyOf(x, y, z, key);
    if (!k)
        return;
    Arry order;
    // The order is computed once, before the loop permutes the key itself, so the key and its
    // companions get the same permutation.
    order.SortOrder(*k, ascending);
    const uint32_t n = k->GetSize1D();
    for (Arry* a : {&x, &y, &z}) {
        if (a->Rank() == 1 && a->GetDimSize(0) == n)
            a->SelectInPlace(order, 0);
    }
}

void SortArray(Arry& array, bool ascending)
{
    Arry order;
    order.SortOrder(array, ascending);
    array.SelectInPlace(order, 0);
}

void SortWithMatrix(Arry& key, Arry& matrix, int dim, bool ascending)
{
    Arry order;
    order.SortOrder(key, ascending);
    key.SelectInPlace(order, 0);
    ReorderMatrix(matrix, order, dim);
}

void SortGridAxes(Arry& x, Arry& y, Arry& z, bool ascending)
{
    // Each call permutes the matrix along one dimension only, so the second sort leaves the
    // pairing of x with its lines intact.
    SortWithMatrix(x, z, 0, ascending);
    SortWithMatrix(y, z, 1, ascending);
}

void ReorderMatrix(Arry& matrix, const Arry& index, int dim)
{
    matrix.SelectSlicesInPlace(index, dim, false);
}

void MakeEquidistant(Arry& x, Arry& y, Arry& z, int key, int count, bool sorted)
{
    Arry* k = KeyOf(x, y, z, key);
    if (!k)
        return;
    if (!sorted)
        SortDataSetBy(x, y, z, key, true);
    const uint32_t n = k->GetSize1D();
    double lo = NAN, hi = NAN;
    for (uint32_t i = 0; i < n; ++i) {
        const double v = k->GetDouble1D(i);
        if (std::isnan(v))
            continue;
        // The negated comparisons also hold while lo and hi are still NaN, so the first number
        // sets both. For NaN, 3, 1 lo becomes 3, then 1, and hi stays 3.
        if (!(v >= lo))
            lo = v;
        if (!(v <= hi))
            hi = v;
    }
    Arry values;
    values.Init1D(ArryElemType::Double, static_cast<uint32_t>(count));
    values.FillLinear(lo, hi);
    Arry positions;
    positions.FractionalIndex(*k, values);
    for (Arry* a : {&x, &y, &z}) {
        if (a != k && a->Rank() == 1 && a->GetDimSize(0) == n)
            a->SelectInPlace(positions, 2);
    }
    // The key is overwritten last because the positions were computed against its old values.
    k->InitCopy(values, k->ElemType(), 0);
}
