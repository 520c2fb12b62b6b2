// The store of all data sets of a session: a singly linked list of QuelmoData
// nodes, positions counted from 0, with the editing operations on it (insert
// empty sets, delete, exchange and move blocks of sets) and the small helpers
// that go with the sets (tri-state merging over several sets, title buffers).
#pragma once

#include <cstdint>
#include <memory>

#include "data/QuelmoData.h"

class DDataHead {
public:
    DDataHead() = default;
    DDataHead(const DDataHead&) = delete;
    DDataHead& operator=(const DDataHead&) = delete;
    ~DDataHead() { Clear(); }

    uint32_t SetCount() const { return count_; }
    QuelmoData* First() const { return static_cast<QuelmoData*>(first_); }
    // Null when i is not below the number of sets.
    QuelmoData* GetSet(uint32_t i) const;

    // n new empty sets at position at (at = number of sets appends); the
    // set now at at, or null when at is beyond the store or memory ran out
    // (the sets made until then stay).
    QuelmoData* InsertSets(uint32_t at, uint32_t n);
    // Deletes up to n sets from at; the number deleted.
    uint32_t DeleteSets(uint32_t at, uint32_t n);
    // to = -1: n new sets at from; to = from: n sets deleted; n = 0: sets
    // from and to exchanged; otherwise the block of n sets from from moves
    // before the set at to (to = number of sets: to the end). False when the
    // store refuses and nothing changed.
    [[nodiscard]] bool MoveSets(uint32_t from, int32_t to, uint32_t n);
    void Clear();

    // The set to which the data-input window with that id is attached (null
    // when none, or for id 0; index then receives the number of sets).
    QuelmoData* FindSetByWindow(int32_t windowId, uint32_t* index) const;
    void SetFlagsOfAllSets(uint8_t on, uint32_t bits);

private:
    // The link that points to the node at position i (i <= number of sets).
    DSetList** LinkAt(uint32_t i);
    // Takes n nodes from position at out of the list; first and last of them.
    void Unlink(uint32_t at, uint32_t n, DSetList** first, DSetList** last);
    void LinkIn(uint32_t at, DSetList* first, DSetList* last, uint32_t n);

    DSetList* first_ = nullptr;
    uint32_t count_ = 0;
};

// Common value of a setting over several sets: value and marker start at 2;
// the marker 12348 means the values differed, and the value is then 2.
struct TriState {
    int32_t value = 2;
    int32_t marker = 2;
};
constexpr int32_t kTriStateMixed = 12348;
void MergeTriState(TriState& state, int32_t value);

// An owned title buffer holding what a title field of QuelmoData::kTitleSize
// bytes keeps of text (empty for null).
void NewTitleBuffer(std::unique_ptr<char[]>& out, const char* text);
