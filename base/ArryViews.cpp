// Views of an array through its dimension records: queries, narrowing and
// absolute ranges, fixing and freeing dimensions, transposition and the
// shape comparison that decides how two arrays combine. Only records change,
// never values (Transpose excepted).
#include "base/Arry.h"

#include <algorithm>
#include <utility>

#include "base/Errors.h"

namespace {

// Record index of active dimension d, or -1.
int ActiveRecord(const ArryDim* dims, int recordCount, int d)
{
    if (d < 0)
        return -1;
    for (int r = 0; r < recordCount; ++r) {
        // d counts down only on active records: with records active, fixed, active, d = 1 gives
        // record 2.
        if (!dims[r].IsFixed() && d-- == 0)
            return r;
    }
    return -1;
}

}  // namespace

// --- Queries ---

ArryDim& Arry::GetDimRecord(int d)
{
    const int r = ActiveRecord(dims_, recordCount_, d);
    if (r < 0)
        throw ArryError(ArryErrorCode::BadDimension, this, d);
    return dims_[r];
}

const ArryDim& Arry::GetDimRecord(int d) const
{
    return const_cast<Arry*>(this)->GetDimRecord(d);
}

// raw takes i as a plain record index. Otherwise 0 means record 0 and i > 0 the record directly
// behind active dimension i - 1, fixed or not. With records active, fixed, active, i = 1 gives
// record 1, while i = 2 points past the end and throws.
ArryDim& Arry::GetRecord(int i, bool raw)
{
    if (raw) {
        if (i < 0 || i >= recordCount_)
            throw ArryError(ArryErrorCode::BadDimension, this, i);
        return dims_[i];
    }
    if (i < 0 || i > rank_)
        throw ArryError(ArryErrorCode::BadDimension, this, i);
    const int r = i == 0 ? 0 : ActiveRecord(dims_, recordCount_, i - 1) + 1;
    if (r >= recordCount_)
        throw ArryError(ArryErrorCode::BadDimension, this, i);
    return dims_[r];
}

uint32_t Arry::GetDimRange(int d, uint32_t* start, uint32_t* count) const
{
    const ArryDim& rec = GetDimRecord(d);
    if (start)
        *start = rec.start;
    if (count)
        *count = rec.count;
    return rec.step;
}

void Arry::GetDimInfo(int d, uint32_t* start, uint32_t* count, uint32_t* step, uint32_t* extent) const
{
    const ArryDim& rec = GetDimRecord(d);
    *start = rec.start;
    *count = rec.count;
    *step = rec.step;
    *extent = rec.extent;
}

uint32_t Arry::GetDimSize(int d) const
{
    return GetDimRecord(d).count;
}

uint32_t Arry::GetSize1D() const
{
    if (rank_ != 1)
        throw ArryError(ArryErrorCode::BadDimension, this, rank_);
    return GetDimRecord(0).count;
}

uint64_t Arry::GetElemCount() const
{
    // Without this the empty product below would report one element.
    if (rank_ == 0)
        return 0;
    uint64_t n = 1;
    for (int r = 0; r < recordCount_; ++r) {
        if (!dims_[r].IsFixed())
            n *= dims_[r].count;
    }
    return n;
}

uint64_t Arry::GetBlockElemCount() const
{
    if (recordCount_ == 0)
        return 0;
    uint64_t n = 1;
    for (int r = 0; r < recordCount_; ++r)
        n *= dims_[r].extent;
    return n;
}

int Arry::CountNarrowedDims() const
{
    int n = 0;
    for (int r = 0; r < recordCount_; ++r) {
        if (!dims_[r].IsFixed() && dims_[r].count != dims_[r].extent)
            ++n;
    }
    return n;
}

bool Arry::IsDimNarrowed(int d) const
{
    const ArryDim& rec = GetDimRecord(d);
    return rec.count < rec.extent;
}

int Arry::GetCounts(int32_t* out) const
{
    if (out) {
        int a = 0;
        for (int r = 0; r < recordCount_; ++r) {
            if (!dims_[r].IsFixed())
                out[a++] = static_cast<int32_t>(dims_[r].count);
        }
    }
    return rank_;
}

int Arry::GetExtents(int32_t* out) const
{
    if (out) {
        for (int r = 0; r < recordCount_; ++r)
            out[r] = static_cast<int32_t>(dims_[r].extent);
    }
    return recordCount_;
}

// out needs one entry per record, not per active dimension: fixed records keep their place as -1.
void Arry::GetActiveExtents(int32_t* out) const
{
    for (int r = 0; r < recordCount_; ++r)
        out[r] = dims_[r].IsFixed() ? -1 : static_cast<int32_t>(dims_[r].extent);
}

void Arry::ShapeOf(ArryShape& shape) const
{
    shape.FromRecords(*this, true);
}

// --- Views on one dimension ---

uint32_t Arry::NarrowDimArgs(uint32_t start, uint32_t count, uint32_t step, int d)
{
    if (count == 0 || step == 0)
        throw ArryError(ArryErrorCode::BadSize, this, static_cast<int32_t>(count));
    ArryDim& rec = GetDimRecord(d);
    const uint32_t c = rec.count;
    // For an empty dimension c - 1 below would wrap.
    if (c == 0)
        return 0;
    // The range counts in visible indices, so it composes with the current view. Start 2, step 3,
    // count 5 narrowed by start 1, count 10, step 2 gives start 5, step 6, count 2: positions 5
    // and 11. A start past the end falls on the last visible index.
    const uint32_t g = std::min(start, c - 1);
    // Must come before step is multiplied, since g counts in the old step.
    rec.start += rec.step * g;
    rec.count = std::min(count, (c - g - 1) / step + 1);
    rec.step *= step;
    return rec.count;
}

void Arry::NarrowDim(const SubFieldRange& range, int d)
{
    NarrowDimArgs(range.start, range.count, range.step, d);
}

void Arry::NarrowDims(const SubFieldRange* ranges)
{
    for (int d = 0; d < rank_; ++d) {
        // Step 0 marks a dimension to leave as it is; NarrowDimArgs would throw on it.
        if (ranges[d].step != 0)
            NarrowDim(ranges[d], d);
    }
}

uint32_t Arry::SetDimRangeArgs(uint32_t start, uint32_t count, uint32_t step, int d)
{
    if (count == 0 || step == 0)
        throw ArryError(ArryErrorCode::BadSize, this, static_cast<int32_t>(count));
    ArryDim& rec = GetDimRecord(d);
    if (rec.extent == 0)
        return 0;
    // Positions count in the full extent and replace the earlier range. With extent 10, a request
    // for start 4, step 3, count 9 leaves (10 - 4 - 1) / 3 + 1 = 2 positions, 4 and 7.
    rec.start = std::min(start, rec.extent - 1);
    rec.step = step;
    rec.count = std::min(count, (rec.extent - rec.start - 1) / step + 1);
    return rec.count;
}

void Arry::SetDimRange(const SubFieldRange& range, int d)
{
    SetDimRangeArgs(range.start, range.count, range.step, d);
}

void Arry::SetDimRanges(const SubFieldRange* ranges)
{
    for (int d = 0; d < rank_; ++d) {
        if (ranges[d].step != 0)
            SetDimRange(ranges[d], d);
    }
}

void Arry::ResetDim(int d)
{
    GetDimRecord(d).Reset();
}

void Arry::ResetDims()
{
    for (int r = 0; r < recordCount_; ++r) {
        if (!dims_[r].IsFixed())
            dims_[r].Reset();
    }
}

// --- Fixing and freeing dimensions ---

void Arry::FixRecord(uint32_t k, int r)
{
    ArryDim& rec = GetRecord(r, true);
    if (k >= rec.count)
        throw ArryError(ArryErrorCode::BadIndex, this, static_cast<int32_t>(k));
    // The last active dimension stays: an array with records has rank >= 1.
    if (rank_ <= 1)
        throw ArryError(ArryErrorCode::BadDimension, this, r);
    rec.SetFixed(k);
    // The record must have been active on entry, because rank_ drops by one regardless.
    --rank_;
}

void Arry::FixIndex(uint32_t k, int d)
{
    if (rank_ <= 1)
        throw ArryError(ArryErrorCode::BadDimension, this, d);
    const int r = ActiveRecord(dims_, recordCount_, d);
    if (r < 0)
        throw ArryError(ArryErrorCode::BadDimension, this, d);
    FixRecord(k, r);
}

void Arry::SetFixedIndices(const int32_t* values, bool raw)
{
    if (raw) {
        // One value per record, -1 meaning active; a fixed record given another value keeps its
        // present index. Records are handled in order, and one can be fixed only while another is
        // active: fixed, active with {-1, 0} goes from rank 1 to 2 and back.
        for (int r = 0; r < recordCount_; ++r) {
            if (dims_[r].IsFixed() && values[r] == -1) {
                dims_[r].fixed = 0;
                ++rank_;
            } else if (!dims_[r].IsFixed() && values[r] != -1) {
                FixRecord(static_cast<uint32_t>(values[r]), r);
            }
        }
        return;
    }
    // Last to first, because fixing dimension d renumbers those behind it but not those before it.
    for (int d = rank_ - 1; d >= 0; --d) {
        if (values[d] != -1)
            FixIndex(static_cast<uint32_t>(values[d]), d);
    }
}

bool Arry::MoveFixedIndex(int32_t delta, int i, bool raw)
{
    return GetRecord(i, raw).StepFixed(delta);
}

int Arry::UnfixAll()
{
    for (int r = 0; r < recordCount_; ++r)
        dims_[r].fixed = 0;
    rank_ = recordCount_;
    return rank_;
}

// Halves an even step of the last record and doubles its count, from an even start. Extent 10 with
// start 1, step 2, count 5 becomes start 0, step 1, count 10. An odd or zero step leaves the
// record alone.
void Arry::WidenPairView()
{
    if (recordCount_ == 0)
        return;
    ArryDim& rec = dims_[recordCount_ - 1];
    if (rec.step == 0 || rec.step % 2 != 0)
        return;
    if (rec.start % 2 != 0) {
        --rec.start;
        if (rec.fixed > 8)
            rec.fixed -= 8;
    }
    rec.step /= 2;
    // The number of positions that fit before the extent at the new step; the test for a start
    // outside keeps the unsigned subtraction from wrapping.
    const uint64_t room = rec.extent > rec.start ? (rec.extent - rec.start - 1) / rec.step + 1 : 0;
    rec.count = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(rec.count) * 2, room));
}

// --- Whole-shape operations ---

void Arry::Transpose()
{
    if (rank_ < 2)
        throw ArryError(ArryErrorCode::BadDimension, this, 2);
    // A view with the records of the first two active dimensions exchanged
    // reads old[i, j, ...] at the visible index (j, i, ...); its compact copy
    // is the transposed array.
    Arry view;
    view.ShareFrom(*this, ArryCopyMode::Share);
    const int r0 = ActiveRecord(view.dims_, view.recordCount_, 0);
    const int r1 = ActiveRecord(view.dims_, view.recordCount_, 1);
    std::swap(view.dims_[r0], view.dims_[r1]);
    Arry result;
    // The copy must be complete before Swap, as view still reads the old elements.
    result.InitCopy(view, elemType_, 0);
    Swap(result);
}

// Compares visible counts aligned at the last dimension. Returns 0 for equal shapes, 1 or 2 when
// this or the other array has extra leading dimensions and the rest agrees, 3 when ranks match and
// only the last count differs, -1 for other mismatches and -2 when either rank is 0. {4, 2, 3}
// against {2, 3} gives 1.
int Arry::CompareShape(const Arry& other) const
{
    if (rank_ == 0 || other.rank_ == 0)
        return -2;
    const int result = rank_ > other.rank_ ? 1 : rank_ < other.rank_ ? 2 : 0;
    const int n = std::min(rank_, other.rank_);
    const int skipThis = rank_ - n;
    const int skipOther = other.rank_ - n;
    for (int j = 0; j < n; ++j) {
        if (GetDimSize(skipThis + j) != other.GetDimSize(skipOther + j))
            return (j == n - 1 && rank_ == other.rank_) ? 3 : -1;
    }
    return result;
}
