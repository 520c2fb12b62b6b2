// Walks over the data-set store: DDtIterator by index with one cached node,
// DDtQuery that also tests the sets' flags against a criterion, and
// DSetCursor, which marks sets changed (with the sets sharing their arrays).
#pragma once

#include <cstdint>

#include "data/DDataHead.h"

class Arry;

class DDtIterator {
public:
    explicit DDtIterator(DDataHead* store) : store_(store) {}
    virtual ~DDtIterator() = default;

    // Whether the index stands on a set of the store.
    virtual bool IsValid();
    uint32_t StoreCount() const { return store_ ? store_->SetCount() : 0; }
    int32_t Index() const { return index_; }
    DDataHead* Store() const { return store_; }

    // The current set, null when the iterator is not valid.
    QuelmoData* Current();
    // Moves to set n: one step when n follows the cached node, otherwise a
    // walk from the first set. The set or null.
    QuelmoData* MoveTo(int32_t n);
    // The following set, null at the end.
    QuelmoData* Next();

protected:
    DDtIterator(const DDtIterator&) = default;
    DDtIterator& operator=(const DDtIterator&) = default;

    int32_t index_ = 0;
    DDataHead* store_ = nullptr;
    QuelmoData* cached_ = nullptr;
};

class DDtQuery : public DDtIterator {
public:
    DDtQuery(DDataHead* store, int32_t criterion) : DDtIterator(store), criterion_(criterion) {}

    // Moves to n; true when that set exists and has a flag of the criterion.
    bool Matches(int32_t n);
    int32_t Criterion() const { return criterion_; }

private:
    int32_t criterion_;
};

class DSetCursor {
public:
    explicit DSetCursor(QuelmoData* first) : node_(first), first_(first) {}

    // Null for a negative n or beyond the last set; going back restarts at
    // the first set.
    QuelmoData* MoveTo(int32_t n);
    int32_t Index() const { return index_; }

    // Sets the changed mark on set n; with alsoSharing also on every set one
    // of whose arrays shares storage with a shared array of set n.
    bool MarkSet(int32_t n, uint8_t alsoSharing);
    // With bySharing and a shared array: marks every set using its storage;
    // otherwise the set that holds this very array object.
    bool MarkSetsUsing(const Arry& array, uint8_t bySharing);

private:
    int32_t index_ = 0;
    QuelmoData* node_;
    QuelmoData* first_;
};
