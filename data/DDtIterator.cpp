// Iterators and the cursor over the data-set store. Walking forward costs one
// step per set; any other move starts again at the first set.
#include "data/DDtIterator.h"

#include "base/Arry.h"

namespace {

// Steps through the singly linked list of data sets, tests flags of sets and marks sets as
// changed, if asked together with the sets whose arrays share storage. DDtIterator looks sets up
// through the store and keeps the last node found, while DSetCursor walks from a bare first node.
// Both hold raw node pointers, so they must be set up anew after the list is edited.
QuelmoData* NextOf(const QuelmoData* set)
{
    return static_cast<QuelmoData*>(set->next);
}

// Whether one of the set's arrays shares storage with array.
bool UsesStorage(const QuelmoData& set, const Arry& array)
{
    return set.X.SharesBuffer(array) || set.Y.SharesBuffer(array) || set.Z.SharesBuffer(array);
}

} // namespace

bool DDtIterator::IsValid()
{
    return index_ >= 0 && static_cast<uint32_t>(index_) < StoreCount();
}

QuelmoData* DDtIterator::Current()
{
    if (!IsValid())
        return nullptr;
    if (!cached_)
        cached_ = store_->GetSet(static_cast<uint32_t>(index_));
    return cached_;
}

QuelmoData* DDtIterator::MoveTo(int32_t n)
{
    // With set 4 cached, MoveTo(5) follows one link, while MoveTo(4) or MoveTo(6) asks the store
    // for a new lookup.
    if (cached_ && index_ >= 0 && n == index_ + 1)
        cached_ = NextOf(cached_);
    else
        cached_ = (n >= 0 && store_) ? store_->GetSet(static_cast<uint32_t>(n)) : nullptr;
    index_ = n;
    return cached_;
}

QuelmoData* DDtIterator::Next()
{
    if (!IsValid())
        return nullptr;
    // Stepping off the last set still advances the index, so IsValid is false afterwards.
    return MoveTo(index_ + 1);
}

bool DDtQuery::Matches(int32_t n)
{
    QuelmoData* set = MoveTo(n);
    return set && (set->flags & static_cast<uint32_t>(criterion_)) != 0;
}

QuelmoData* DSetCursor::MoveTo(int32_t n)
{
    if (n < 0)
        return nullptr;
    // A walk that ran off the end left node_ null, so the next call has to restart too.
    if (n < index_ || !node_) {
        index_ = 0;
        node_ = first_;
    }
    while (node_ && index_ < n) {
        node_ = NextOf(node_);
        ++index_;
    }
    return node_;
}

bool DSetCursor::MarkSet(int32_t n, uint8_t alsoSharing)
{
    QuelmoData* set = MoveTo(n);
    if (!set)
        return false;
    set->flags |= DSF_Changed;
    if (!alsoSharing)
        return true;
    for (const Arry* array : {&set->X, &set->Y, &set->Z}) {
        if (!array->IsShared())
            continue;
        for (QuelmoData* other = first_; other; other = NextOf(other))
            if (UsesStorage(*other, *array))
                other->flags |= DSF_Changed;
    }
    return true;
}

bool DSetCursor::MarkSetsUsing(const Arry& array, uint8_t bySharing)
{
    bool found = false;
    const bool sharing = bySharing && array.IsShared();
    for (QuelmoData* set = first_; set; set = NextOf(set)) {
        const bool uses = sharing ? UsesStorage(*set, array)
                                  : (&set->X == &array || &set->Y == &array || &set->Z == &array);
        if (uses) {
            set->flags |= DSF_Changed;
            found = true;
            // Without sharing the match is by address, and an array object is a member of one set
            // only.
            if (!sharing)
                break;
        }
    }
    return found;
}
