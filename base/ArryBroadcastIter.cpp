// Run-by-run walk of an array and its broadcast partner. The address of a
// visible element is data + the fixed offsets + sum over active dimensions of
// (start + i x step) x byteStride; the walk keeps that offset as an integer
// and moves it by whole dimension steps, carrying like an odometer.
#include "base/ArryBroadcastIter.h"

#include "base/Arry.h"
#include "base/Errors.h"

namespace {

// Flattens an array's dimension records into one base offset plus a count and byte step per active
// dimension, then walks the runs of the last active dimension. Init on the walker must come before
// InitPartner, which takes the rank difference from it. After that the walker's Next moves both
// offsets, and the partner's own index, counts and done flag are not consulted, so the shapes have
// to be checked beforehand.
struct Layout {
    int64_t base = 0;
    int rank = 0;
    uint32_t count[Arry::kMaxRank] = {};
    int64_t step[Arry::kMaxRank] = {};
};

Layout LayoutOf(const Arry& a)
{
    Layout l;
    const ArryDim* dims = a.Records();
    for (int r = 0; r < a.RecordCount(); ++r) {
        const ArryDim& rec = dims[r];
        // A fixed record only shifts the base and takes no rank. An active one with start 2, step
        // 3 and stride 8 adds 16 to the base and gets a step of 24.
        if (rec.IsFixed()) {
            l.base += rec.FixedOffset();
        } else if (l.rank < Arry::kMaxRank) {
            l.base += static_cast<int64_t>(rec.start) * rec.byteStride;
            l.count[l.rank] = rec.count;
            l.step[l.rank] = static_cast<int64_t>(rec.step) * rec.byteStride;
            ++l.rank;
        }
    }
    return l;
}

}  // namespace

void ArryBroadcastIter::Init(const Arry& a)
{
    const Layout l = LayoutOf(a);
    data_ = a.Data();
    offset_ = l.base;
    started_ = false;
    done_ = l.rank == 0 || data_ == nullptr;
    outer_ = l.rank > 0 ? l.rank - 1 : 0;
    shift_ = 0;
    for (int d = 0; d < l.rank; ++d) {
        // A zero count in an outer dimension must end the walk here, because the first Next()
        // returns a run without looking at the counts.
        if (l.count[d] == 0)
            done_ = true;
    }
    for (int d = 0; d < outer_; ++d) {
        count_[d] = l.count[d];
        step_[d] = l.step[d];
        index_[d] = 0;
    }
    runCount_ = l.rank > 0 ? l.count[l.rank - 1] : 0;
    runStep_ = l.rank > 0 ? l.step[l.rank - 1] : 0;
}

void ArryBroadcastIter::InitPartner(const Arry& b, const ArryBroadcastIter& a)
{
    Init(b);
    // With 2 outer dimensions in the walker and 0 in the partner the shift is 2, so the partner
    // stays on its single run throughout.
    shift_ = a.outer_ - outer_;
}

int ArryBroadcastIter::MatchDepth(const Arry& a, const Arry& b)
{
    // Dimensions are aligned from the innermost end: for a of 4x3x5 and b of 3x6 the shift is 1,
    // and the mismatch at j = 1 returns 3.
    const int shift = a.Rank() - b.Rank();
    for (int j = 0; j < b.Rank(); ++j) {
        if (a.GetDimSize(shift + j) != b.GetDimSize(j))
            return 1 + shift + j;
    }
    return 0;
}

void ArryBroadcastIter::CheckShapes(const Arry& a, const Arry& b)
{
    if (b.Rank() == 0 || b.Rank() > a.Rank())
        throw ArryError(ArryErrorCode::ShapeMismatch, &a, b.Rank());
    if (int diff = MatchDepth(a, b))
        throw ArryError(ArryErrorCode::ShapeMismatch, &a, diff);
}

bool ArryBroadcastIter::Next(ArryBroadcastIter* partner)
{
    if (done_)
        return false;
    if (!started_) {
        started_ = true;
        return true;
    }
    for (int d = outer_ - 1; d >= 0; --d) {
        // Negative when the partner lacks this dimension; its offset then stays put, which is what
        // repeats it.
        const int bd = partner ? d - partner->shift_ : -1;
        if (++index_[d] < count_[d]) {
            offset_ += step_[d];
            if (bd >= 0)
                partner->offset_ += partner->step_[bd];
            return true;
        }
        index_[d] = 0;
        // The offset stands at the last index, so the way back is count - 1 steps: count 3 and
        // step 24 give 48.
        offset_ -= step_[d] * (count_[d] - 1);
        if (bd >= 0)
            partner->offset_ -= partner->step_[bd] * (count_[d] - 1);
    }
    done_ = true;
    return false;
}

void Arry::ApplyPairFn(void (*fn)(void*, void*), const Arry& other)
{
    if (rank_ == 0)
        return;
    ArryBroadcastIter::CheckShapes(*this, other);
    if (other.elemType_ == ArryElemType::Complex && elemType_ != ArryElemType::Complex)
        throw ArryError(ArryErrorCode::BadType, this, 6);
    ArryBroadcastIter a, b;
    a.Init(*this);
    b.InitPartner(other, a);
    while (a.Next(&b)) {
        uint8_t* pa = a.Run();
        uint8_t* pb = b.Run();
        for (uint32_t i = 0; i < a.RunCount(); ++i)
            fn(pa + i * a.RunStep(), pb + i * b.RunStep());
    }
}
