// Shape vectors: two values inline, longer ones on the heap.
#include "base/ArryShape.h"

#include <algorithm>

#include "base/Arry.h"

ArryShape& ArryShape::operator=(const ArryShape& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void ArryShape::Init(int32_t n)
{
    // Free leaves values_ on the inline pair, so counts up to 2 need no further assignment; only
    // longer shapes own a heap block.
    Free();
    count_ = std::max(n, 0);
    if (count_ > 2)
        values_ = new int32_t[count_]();
    inline_[0] = inline_[1] = 0;
}

void ArryShape::Copy(const ArryShape& other)
{
    // Init below releases this object's storage, so a copy onto itself would lose the values
    // before they are read.
    if (this == &other)
        return;
    Init(other.count_);
    std::copy(other.values_, other.values_ + count_, values_);
}

bool ArryShape::Equals(const ArryShape& other) const
{
    return count_ == other.count_ && std::equal(values_, values_ + count_, other.values_);
}

void ArryShape::FromArry(const Arry& array)
{
    Init(array.Rank());
    for (int32_t d = 0; d < count_; ++d)
        values_[d] = static_cast<int32_t>(array.GetDimSize(d));
}

void ArryShape::FromRecords(const Arry& array, bool markFixed)
{
    Init(array.RecordCount());
    for (int32_t r = 0; r < count_; ++r) {
        const ArryDim& rec = array.Records()[r];
        values_[r] = markFixed && rec.IsFixed() ? -1 : static_cast<int32_t>(rec.extent);
    }
}

void ArryShape::Free()
{
    // values_ points either at inline_ or at an owned heap block, so only the latter is deleted; a
    // repeated call finds inline_ and deletes nothing.
    if (values_ != inline_)
        delete[] values_;
    values_ = inline_;
    count_ = 0;
}
