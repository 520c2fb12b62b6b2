// List of chosen keys (see IndexList.h).
#include "base/IndexList.h"

#include <algorithm>
#include <functional>

void IndexList::Reset(int64_t n)
{
    items_.clear();
    // Only makes room, with 10 places when n is zero or negative; the list is empty afterwards.
    items_.reserve(static_cast<size_t>(n > 0 ? n : 10));
}

int32_t IndexList::At(int64_t i) const
{
    // An index outside the list gives 0, the same as a stored 0.
    return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)] : 0;
}

void IndexList::Sort(bool descending)
{
    if (items_.size() < 2)
        return;
    if (descending)
        std::sort(items_.begin(), items_.end(), std::greater<int32_t>());
    else
        std::sort(items_.begin(), items_.end());
}
