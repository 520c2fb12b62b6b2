// The data-set grid's arrays, layouts, titles and element insertion and
// deletion (see DSetGridData.h).
#include "ui/grid/DSetGridData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/d2DSet.h"

namespace {

constexpr unsigned kIconError = 0x10;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kYesNo = 0x4;
constexpr int kYes = 6;

bool HasData(const Arry* a)
{
    return a && a->Rank() > 0 && a->GetElemCount() > 0;
}

bool HoldsDoubles(const Arry* a)
{
    return a && (a->ElemType() == ArryElemType::Double || a->ElemType() == ArryElemType::LDouble);
}

// The length of an array along dimension d (0 for none).
uint32_t LengthAlong(const Arry* a, int d)
{
    if (!HasData(a) || d >= a->Rank())
        return 0;
    return d == 0 && a->Rank() == 1 ? a->GetSize1D() : a->GetDimSize(d);
}

double* At(const Arry* a, uint32_t i0, uint32_t i1)
{
    const uint32_t idx[2] = {i0, i1};
    return reinterpret_cast<double*>(a->ElemAddress(idx, a->Rank() - 1));
}

// Where the new elements along the changed dimension come from: the old
// elements before head, then the middle runs, then the old elements from
// tailFrom to the end. A middle run is count elements from the old index src
// on (step 1), the old element src repeated (step 0), or the fill value (src
// -1). A resize of a million elements is then a few block moves.
struct Run {
    int64_t src;
    int64_t count;
    int step;
};

struct Rebuild {
    int64_t oldLength = 0;
    int64_t head = 0;
    int64_t tailFrom = 0;
    std::vector<Run> middle;
    double fill = 0;

    void Add(int64_t src, int64_t count, int step = 1)
    {
        if (count > 0)
            middle.push_back({src, count, step});
    }
    int64_t MiddleLength() const
    {
        int64_t n = 0;
        for (const Run& r : middle)
            n += r.count;
        return n;
    }
    int64_t Length() const { return head + MiddleLength() + (oldLength - tailFrom); }
};

Rebuild Identity(uint32_t len)
{
    Rebuild same;
    same.oldLength = same.head = same.tailFrom = len;
    return same;
}

// The mapping of one array of length L for an insertion or deletion; false
// when the array stays as it is.
bool PlanResize(uint32_t L, int64_t position, int count, bool fill, double fillValue, Rebuild& plan)
{
    plan = Rebuild{};
    plan.oldLength = L;
    plan.fill = fill ? fillValue : 0;
    if (count > 0) {
        const int64_t n = count;
        int64_t p = position;
        if (p == L && !fill && L > 0)
            p = L - 1;  // appending without a value duplicates the last element
        if (p <= static_cast<int64_t>(L) - 1 || (p == L && fill)) {
            plan.head = plan.tailFrom = p;
            if (fill) {
                plan.Add(-1, n);
            } else {
                // The new elements repeat those from p on, the last one
                // standing in for any beyond the end.
                const int64_t direct = std::min<int64_t>(n, L - p);
                plan.Add(p, direct);
                plan.Add(L - 1, n - direct, 0);
            }
        } else {
            // A shorter array grows to the position and the new elements.
            plan.head = plan.tailFrom = L;
            plan.Add(-1, p + n - L);
        }
        return true;
    }
    const int64_t n = -static_cast<int64_t>(count);
    if (static_cast<int64_t>(L) - n < position || L <= 1)
        return false;
    plan.head = std::min<int64_t>(position, L);
    plan.tailFrom = std::min<int64_t>(position + n, L);
    // An array never loses its last element: it keeps the first one removed.
    if (plan.Length() == 0)
        plan.Add(position, 1);
    return true;
}

bool IsSection(const Arry* a)
{
    return a && (a->GetFixedDimCount() != 0 || a->CountNarrowedDims() != 0);
}

// The middle elements of the plan, read from a line of old elements step
// bytes apart.
void ReadMiddle(const Rebuild& plan, const uint8_t* from, int64_t step, double* to)
{
    for (const Run& r : plan.middle) {
        for (int64_t i = 0; i < r.count; ++i)
            to[i] = r.src < 0 ? plan.fill : *reinterpret_cast<const double*>(from + (r.src + (r.step ? i : 0)) * step);
        to += r.count;
    }
}

// Copies one line of old elements step bytes apart into its new form.
void CopyLine(const Rebuild& plan, const uint8_t* from, int64_t step, double* to)
{
    auto copy = [&](int64_t first, int64_t count) {
        if (step == static_cast<int64_t>(sizeof(double))) {
            std::memcpy(to, from + first * step, static_cast<size_t>(count) * sizeof(double));
        } else {
            for (int64_t i = 0; i < count; ++i)
                to[i] = *reinterpret_cast<const double*>(from + (first + i) * step);
        }
        to += count;
    };
    copy(0, plan.head);
    ReadMiddle(plan, from, step, to);
    to += plan.MiddleLength();
    copy(plan.tailFrom, plan.oldLength - plan.tailFrom);
}

// A vector of doubles of its own, without gaps, is resized inside its
// buffer, which is given spare room when it must grow: a run of insertions
// into a million elements then costs one block move each instead of a new
// array. False when the array is not of that kind.
bool ResizeInPlace(Arry& a, const Rebuild& plan)
{
    if (a.Rank() != 1 || a.ElemType() != ArryElemType::Double || a.IsShared() || IsSection(&a) ||
        a.GetSize1D() != plan.oldLength)
        return false;
    int64_t step = 0;
    const uint8_t* first = a.FirstElemAddress(&step);
    if (step != static_cast<int64_t>(sizeof(double)) || first != a.Data())
        return false;
    const int64_t n = plan.Length();
    if (n <= 0 || n > INT32_MAX)
        return false;
    // The new elements, read before anything moves.
    std::vector<double> mid(static_cast<size_t>(plan.MiddleLength()));
    ReadMiddle(plan, first, step, mid.data());
    int32_t extent = static_cast<int32_t>(n);
    try {
        a.ReshapeN(1, &extent);
    } catch (const ArryError&) {
        // No room: a new buffer with an eighth to spare, in this shape.
        Arry out;
        out.Init1D(ArryElemType::Double, static_cast<uint32_t>(std::min<int64_t>(n + n / 8, INT32_MAX)));
        out.ReshapeN(1, &extent);
        CopyLine(plan, first, step, reinterpret_cast<double*>(out.Data()));
        a.Swap(out);
        return true;
    }
    double* base = reinterpret_cast<double*>(a.Data());
    std::memmove(base + plan.head + mid.size(), base + plan.tailFrom,
                 static_cast<size_t>(plan.oldLength - plan.tailFrom) * sizeof(double));
    std::copy(mid.begin(), mid.end(), base + plan.head);
    return true;
}

// Rebuilds array a along dimension d into a compact double array that
// replaces it in place (the object keeps its identity).
void ApplyResize(Arry& a, int d, const Rebuild& plan)
{
    if (ResizeInPlace(a, plan))
        return;
    const int rank = a.Rank();
    const uint32_t other = rank == 2 ? a.GetDimSize(1 - d) : 1;
    const uint32_t len = static_cast<uint32_t>(plan.Length());
    int32_t extents[2];
    extents[d] = static_cast<int32_t>(len);
    if (rank == 2)
        extents[1 - d] = static_cast<int32_t>(other);
    Arry out;
    out.InitN(ArryElemType::Double, rank, extents);
    if (rank == 1) {
        int64_t step = 0;
        const uint8_t* from = a.FirstElemAddress(&step);
        CopyLine(plan, from, step, reinterpret_cast<double*>(out.Data()));
        a.Swap(out);
        return;
    }
    // A matrix line by line along d (small next to the grid's vectors).
    std::vector<double> line(len);
    const uint32_t oldLen = static_cast<uint32_t>(plan.oldLength);
    std::vector<double> old(oldLen);
    for (uint32_t o = 0; o < other; ++o) {
        for (uint32_t i = 0; i < oldLen; ++i)
            old[i] = d == 0 ? *At(&a, i, o) : *At(&a, o, i);
        CopyLine(plan, reinterpret_cast<const uint8_t*>(old.data()), sizeof(double), line.data());
        for (uint32_t i = 0; i < len; ++i) {
            if (d == 0)
                *At(&out, i, o) = line[i];
            else
                *At(&out, o, i) = line[i];
        }
    }
    a.Swap(out);
}


}  // namespace

DSetGridData::DSetGridData() = default;
DSetGridData::~DSetGridData() = default;

bool DSetGridData::IsGridShape(uint32_t shape)
{
    return (shape & 0x600) != 0 || (shape & 0x38) != 0;
}

const char* DSetGridData::GetGridShapeText()
{
    return "In Dateneingaben können entweder (eines oder mehrere) 1D-Felder, oder Datensätze mit "
           "3D-Layout bearbeitet werden!";
}

bool DSetGridData::StoreData(Arry* x, Arry* y, Arry* z, bool copy, bool notSetUp)
{
    dataModified = false;
    const uint32_t shape = GetSetShape(x, y, z);
    const bool toMatrix = (shape & DSS_Grid) != 0;
    const bool moveToStart = notSetUp || matrix_ != toMatrix;
    if (IsGridShape(shape)) {
        Arry* in[3] = {x, y, z};
        if (!toMatrix)
            for (Arry*& a : in)
                if (!HasData(a) || a->Rank() != 1)
                    a = nullptr;
        SetArrays(in[0], in[1], in[2], copy ? CopyAsDouble : Refer);
        partialData = false;
        for (int i = 0; i < 3; ++i)
            partialData = partialData || (HasData(arrays_[i]) && IsSection(arrays_[i]));
        matrix_ = toMatrix && HasData(arrays_[2]) && arrays_[2]->Rank() == 2;
    } else {
        ReleaseAll();
        partialData = false;
        matrix_ = false;
    }
    CountCells();
    return moveToStart;
}

Arry* DSetGridData::Present(int k) const
{
    for (int i = 0; i < 3; ++i)
        if (HasData(arrays_[i]) && k-- == 0)
            return arrays_[i];
    return nullptr;
}

int DSetGridData::PresentCount() const
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        n += HasData(arrays_[i]) ? 1 : 0;
    return n;
}

void DSetGridData::CountCells()
{
    if (matrix_) {
        dataColumns = static_cast<int32_t>(std::min(LengthAlong(arrays_[2], 0), LengthAlong(arrays_[0], 0))) + 1;
        dataRows = static_cast<int32_t>(std::min(LengthAlong(arrays_[2], 1), LengthAlong(arrays_[1], 0))) + 1;
        return;
    }
    dataColumns = PresentCount();
    uint32_t rows = 0;
    for (int i = 0; i < 3; ++i)
        rows = std::max(rows, LengthAlong(arrays_[i], 0));
    dataRows = static_cast<int32_t>(rows);
    if (rowWise)
        std::swap(dataColumns, dataRows);
}

int DSetGridData::RowTitleWidth() const
{
    int width = 4;
    if (dataRows >= 100) {
        int digits = 0;
        for (int32_t v = dataRows; v >= 10; v /= 10)
            ++digits;
        width = digits + 3;
    }
    return matrix_ ? width + 3 : width;
}

double* DSetGridData::Element(int row, int column) const
{
    if (dataColumns <= 0 || row < 0 || column < 1)
        return nullptr;
    const Arry* a = nullptr;
    uint32_t i0 = 0, i1 = 0;
    if (matrix_) {
        if (row >= dataRows || column > dataColumns)
            return nullptr;
        if (row == 0 && column == 1)
            return nullptr;
        if (row == 0) {
            a = arrays_[0], i0 = static_cast<uint32_t>(column - 2);
        } else if (column == 1) {
            a = arrays_[1], i0 = static_cast<uint32_t>(row - 1);
        } else {
            a = arrays_[2], i0 = static_cast<uint32_t>(column - 2), i1 = static_cast<uint32_t>(row - 1);
        }
        if (!HoldsDoubles(a))
            return nullptr;
        return At(a, i0, i1);
    }
    int k = 0;
    if (!ElementOf(row, column, k, i0))
        return nullptr;
    a = Present(k);
    if (!HoldsDoubles(a) || i0 >= LengthAlong(a, 0))
        return nullptr;
    return At(a, i0, 0);
}

bool DSetGridData::ElementOf(int row, int column, int& k, uint32_t& i) const
{
    if (matrix_ || row < 0 || column < 1)
        return false;
    k = rowWise ? row : column - 1;
    i = static_cast<uint32_t>(rowWise ? column - 1 : row);
    return k < 3 && Present(k) != nullptr;
}

void DSetGridData::CellOf(int k, uint32_t i, int& row, int& column) const
{
    row = rowWise ? k : static_cast<int>(i);
    column = rowWise ? static_cast<int>(i) + 1 : k + 1;
}

void DSetGridData::StartCell(int& row, int& column) const
{
    row = matrix_ ? 1 : 0;
    column = matrix_ ? 1 : 0;
}

namespace {

std::string Printf(const char* format, int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

char LetterOf(const d3DPtrSet& set, int k)
{
    for (int i = 0; i < 3; ++i)
        if (HasData(set.Get(i)) && k-- == 0)
            return "XYZ"[i];
    return '?';
}

}  // namespace

std::string DSetGridData::ColumnTitle(int column) const
{
    if (column < 1 || column > dataColumns)
        return std::string();
    if (matrix_)
        return column == 1 ? std::string("Y-Werte") : Printf("Z[%d,y]", column - 2);
    if (rowWise)
        return Printf("[%d]", column - 1);
    return std::string(1, LetterOf(*this, column - 1));
}

std::string DSetGridData::RowTitle(int row) const
{
    if (row < 0 || row >= dataRows)
        return std::string();
    if (matrix_)
        return row == 0 ? std::string("X: ") : Printf("Z[x,%d]", row - 1);
    if (rowWise)
        return std::string(1, LetterOf(*this, row)) + ": ";
    return Printf("[%d]", row);
}

void DSetGridData::AdjustTextColor(int row, int column, double value, uint32_t& text) const
{
    if (matrix_ && (row == 0 || column == 1)) {
        text = kAxisColor;
        return;
    }
    if (!(upperLimit > lowerLimit))
        return;
    if (std::isnan(value))
        text = kNaNColor;
    else if (value >= upperLimit)
        text = kHighColor;
    else if (value < lowerLimit)
        text = kLowColor;
}

bool DSetGridData::ResizeData(bool alongColumns, int position, int count, bool fill, double fillValue)
{
    if (PresentCount() == 0)
        return false;
    struct Target {
        Arry* array;
        int dim;
    };
    std::vector<Target> targets;
    int64_t m = 0;
    int64_t limit = kMaxElements;
    int64_t pos = position;
    if (matrix_) {
        const int64_t o = alongColumns ? dataRows - 1 : dataColumns - 1;
        if (alongColumns) {
            targets = {{arrays_[0], 0}, {arrays_[2], 0}};
            pos -= 2;
            m = dataColumns - 1;
        } else {
            targets = {{arrays_[1], 0}, {arrays_[2], 1}};
            pos -= 1;
            m = dataRows - 1;
        }
        // A matrix without a row or column of data has no division to make.
        if (o > 0)
            limit = kMaxElements / o;
    } else {
        if (alongColumns != rowWise)
            return false;
        for (int i = 0; i < 3; ++i)
            if (HasData(arrays_[i]))
                targets.push_back({arrays_[i], 0});
        if (rowWise) {
            pos -= 1;
            m = dataColumns;
        } else {
            m = dataRows;
        }
    }
    const int64_t newLength = m + count;
    if (newLength < 1) {
        Ask("Mindestens ein Element muss erhalten bleiben!", kIconError);
        return false;
    }
    if (newLength > limit) {
        Ask("Maximale Größe des Datenfeldes wird überschritten!", kIconError);
        return false;
    }
    pos = std::min(pos, newLength);
    if (partialData) {
        if (Ask("Die bearbeiteten Daten bilden nur einen Ausschnitt eines Datensatzes.\nBei der Ausführung "
                "dieses Befehls werden alle unsichtbaren Teile des\n   Datensatzes gelöscht! Trotzdem fortfahren?",
                kIconQuestion | kYesNo) != kYes)
            return false;
        partialData = false;
    }
    if (count == 0 || pos < 0 || pos > m || (pos == m && count < 0))
        return false;
    Rebuild plan;
    for (const Target& t : targets) {
        if (!HasData(t.array))
            continue;
        if (PlanResize(LengthAlong(t.array, t.dim), pos, count, fill, fillValue, plan))
            ApplyResize(*t.array, t.dim, plan);
        else if (IsSection(t.array))
            ApplyResize(*t.array, t.dim, Identity(LengthAlong(t.array, t.dim)));
    }
    if (matrix_) {
        // The vector along the other direction loses its invisible parts too.
        Arry* other = alongColumns ? arrays_[1] : arrays_[0];
        if (HasData(other) && IsSection(other))
            ApplyResize(*other, 0, Identity(LengthAlong(other, 0)));
    }
    CountCells();
    SetModified(true);
    return true;
}

void DSetGridData::SetModified(bool on)
{
    const bool changed = dataModified != on;
    dataModified = on;
    ModifiedNotice(changed, on);
}
