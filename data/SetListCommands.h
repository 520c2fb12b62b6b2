// The commands on the list of data sets: choosing the active set, creating,
// moving and deleting blocks of sets, with the proposals and limits of their
// dialogs. The dialogs themselves are the host's; the rules and the order of
// the questions live here, so that they run without a window.
#pragma once

#include <cstdint>

class DataSetStore;
class QuelmoData;

// What the create dialog shows and returns (positions 1-based).
struct NewSetsEntry {
    int32_t count = 1;
    int32_t position = 1;  // the new sets go before this set
    bool allowMany = false;
    int32_t maxCount = 1;
    int32_t maxPosition = 1;
};

// What the move dialog shows and returns (positions 1-based).
struct MoveBlockEntry {
    int32_t start = 1;
    int32_t end = 1;
    int32_t target = 1;  // the block goes before this set
    int32_t setCount = 1;
};

class SetListHost {
public:
    virtual ~SetListHost() = default;
    // A number in a scroll dialog; false unless confirmed with OK.
    virtual bool AskScroll(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                           int helpTopic) = 0;
    // A set number, 0-based, offered as current + 1 out of 1..count; -1 when
    // cancelled.
    virtual int32_t AskIndex(const char* caption, const char* prompt, int32_t current, int32_t count) = 0;
    // The dialogs with several edits; false unless confirmed with OK.
    virtual bool AskNewSets(NewSetsEntry& entry) = 0;
    virtual bool AskMoveBlock(MoveBlockEntry& entry) = 0;
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    virtual void ShowWarning(const char* text, const char* caption) = 0;
    virtual void ShowError(const char* text) = 0;
};

// Whether the set has any of its arrays.
bool SetHoldsData(const QuelmoData& set);

// The start the delete command proposes (0-based): behind the last set
// holding data, or the last set when that one holds data; never below 1.
int32_t ProposedDeleteStart(const DataSetStore& store);
// The most sets one creation may add to a store of setCount sets.
int32_t MaxNewSets(int32_t setCount);
// The most sets that may go from start (0-based) on, one set always staying.
int32_t MaxDeleteCount(int32_t setCount, int32_t start);
// Orders the block (start after end swaps them) and tells whether the target
// lies outside it: before the start or more than one place behind the end.
bool MoveTargetAllowed(MoveBlockEntry& entry);

// The dialog flows; each returns the number of sets it worked on, or -1.
// Choosing returns the new active set (0-based) or -1 and leaves it.
int32_t ChooseActiveSetFrom(DataSetStore& store, SetListHost& host, int32_t start);
int32_t CreateSets(DataSetStore& store, SetListHost& host, int32_t at, int32_t count);
int32_t MoveSetBlock(DataSetStore& store, SetListHost& host, int32_t first, int32_t count);
// count 0 deletes the single set start after asking when it holds data.
int32_t DeleteSetBlock(DataSetStore& store, SetListHost& host, int32_t start, int32_t count);

inline constexpr const char kSetsMoveRefused[] = "Das Ziel darf nicht innerhalb des zu verschiebenden Blocks liegen";
inline constexpr const char kSetsLastOne[] = "Mindestens ein Datensatz muss erhalten bleiben!";
inline constexpr const char kSetsNoMemory[] = "Nicht genug Speicher für alle Datensätze vorhanden!";
inline constexpr const char kSetsMany[] = "Mehr als 10000 Datensätze erzeugen?";

// Arrays of set src into set dest: with destArray -1, what is a mask (1 X,
// 2 Y, 4 Z) copied array by array, 7 also taking the name and the comment;
// otherwise array what (0 X, 1 Y, 2 Z) goes into array destArray. copyMode
// holds ArryCopyMode bits (0 the visible section, Whole, Share). The arrays
// are built before dest changes, so a failure leaves it whole: false then.
bool CopySetArrays(DataSetStore& store, int32_t dest, int32_t src, int what, int destArray, uint32_t copyMode);
