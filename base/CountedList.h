// A singly linked list addressed by index. Nodes are records that begin with
// their link (derive from CountedNode); the list does not own them. Only the
// first Count() nodes reached from First() belong to the list: every walk goes
// by the count, and the link of the last node is not kept up to date.
#pragma once

#include <cstdint>

struct CountedNode {
    CountedNode* next = nullptr;
};

class CountedList {
public:
    CountedNode* First() const { return first_; }
    uint64_t Count() const { return count_; }

    // Node i, or null when i is not an index of the list.
    CountedNode* At(int64_t i) const;

    // Inserts the node before node i; an index below 0 or beyond the count
    // appends (the appended node's link is left as the caller set it).
    // Returns the index used, -1 for a null node.
    int64_t Insert(CountedNode* node, int64_t i);

    // Unlinks node i and returns it; null when i is not an index.
    CountedNode* Remove(int64_t i);

    // Moves node `from` to position `to`; a `to` below 0 or at or beyond the
    // count means the last position. Returns the position, or -1 with nothing
    // changed when `from` is not an index or equals that position.
    int64_t Move(int64_t from, int64_t to);

private:
    CountedNode* first_ = nullptr;
    uint64_t count_ = 0;
};
