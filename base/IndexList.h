// The list of chosen keys that selections return (selected rows of keyed
// lists, dragged data sets), with the flags the selection dialogs set.
#pragma once

#include <cstdint>
#include <vector>

class IndexList {
public:
    // Empties the list and makes room for n items (10 when n is 0).
    void Reset(int64_t n = 0);
    void Add(int32_t item) { items_.push_back(item); }
    // Item i; 0 beyond the end (and for negative i).
    int32_t At(int64_t i) const;
    // Sorts ascending, or descending when asked; lists of fewer than two
    // items stay as they are.
    void Sort(bool descending);

    int64_t Count() const { return static_cast<int64_t>(items_.size()); }
    const std::vector<int32_t>& Items() const { return items_; }

    uint32_t flags = 0;

private:
    std::vector<int32_t> items_;
};
