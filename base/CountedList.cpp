// Index-addressed singly linked list (see CountedList.h).
#include "base/CountedList.h"

CountedNode* CountedList::At(int64_t i) const
{
    // The sign is tested first because a negative index cast to unsigned would become a huge
    // value.
    if (i < 0 || static_cast<uint64_t>(i) >= count_)
        return nullptr;
    CountedNode* node = first_;
    for (int64_t k = 0; k < i; ++k)
        node = node->next;
    return node;
}

int64_t CountedList::Insert(CountedNode* node, int64_t i)
{
    if (!node)
        return -1;
    if (i < 0 || static_cast<uint64_t>(i) > count_)
        i = static_cast<int64_t>(count_);
    if (i == 0) {
        // In an empty list first_ may be stale, so the node's link is left alone; the count alone
        // ends every walk.
        if (count_ > 0)
            node->next = first_;
        first_ = node;
    } else {
        CountedNode* before = At(i - 1);
        if (static_cast<uint64_t>(i) < count_)
            node->next = before->next;
        before->next = node;
    }
    ++count_;
    return i;
}

CountedNode* CountedList::Remove(int64_t i)
{
    CountedNode* node = At(i);
    if (!node)
        return nullptr;
    // The last node's link may be stale, so it is never copied into the list.
    const bool isLast = static_cast<uint64_t>(i) + 1 == count_;
    if (i == 0)
        first_ = isLast ? nullptr : node->next;
    else if (!isLast)
        At(i - 1)->next = node->next;
    --count_;
    return node;
}

int64_t CountedList::Move(int64_t from, int64_t to)
{
    if (count_ == 0)
        return -1;
    const int64_t last = static_cast<int64_t>(count_ - 1);
    if (to < 0 || to > last)
        to = last;
    if (from < 0 || from > last || from == to)
        return -1;
    // Remove has already lowered the count. With 4 nodes, moving 0 to 3 inserts at index 3 of a
    // 3-node list, which appends.
    Insert(Remove(from), to);
    return to;
}
