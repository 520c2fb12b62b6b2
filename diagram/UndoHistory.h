// The undo history of a page of diagrams: steps holding complete snapshots,
// newest first. An undo step applies to the live diagram or, in a chain of
// steps of one diagram, to the snapshot of the next newer step; undoing
// turns it into a redo step; a deleted diagram waits in a step of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/CountedList.h"

class Diagram;
struct DiagListNode;

// The undo depth of every window; -1 until the plot window reads it. A
// depth of 0 or less means no undo.
int32_t GetUndoDepth();
void SetUndoDepth(int32_t depth);

struct UndoStep : CountedNode {
    static constexpr size_t kDescriptionSize = 80;
    enum : int32_t { kRedo = -1, kDeleted = 0, kUndo = 1 };

    // An undo step; without a snapshot, a copy of target (sharing its
    // curve data).
    UndoStep(std::unique_ptr<Diagram> snapshot, Diagram* target, const std::string& description);
    ~UndoStep();

    std::unique_ptr<Diagram> snapshot;
    Diagram* target = nullptr;   // not owned; null for a deleted diagram
    int32_t direction = kUndo;
    std::string description;
    int32_t position = -1;       // the list position of a deleted diagram
};

class UndoHistory {
public:
    UndoHistory() = default;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;
    ~UndoHistory() { Clear(); }

    void Clear();
    int Count() const { return static_cast<int>(list_.Count()); }
    UndoStep* At(int i) const { return static_cast<UndoStep*>(list_.At(i)); }

    // Inserts the step as the newest, after discarding the redo chain of
    // its target, and re-targets the diagram's older chain to its snapshot.
    void Push(std::unique_ptr<UndoStep> step);
    void RecordCopy(const DiagListNode& node);
    void RecordFromUndoCopy(Diagram& diagram, const std::string& description);
    // Keeps a deleted diagram (or deletes it when there is no undo).
    void RecordDeleted(std::unique_ptr<Diagram> diagram, const std::string& description, int32_t position);
    // Kind 0: the diagram's first redo step; 1: its first undo step (-1 when
    // a deleted diagram comes first); 2: the first deleted diagram; 3: the
    // first step that is either. -1 when none.
    int FindStep(const Diagram* diagram, int kind) const;
    // Removes step i and hands over its snapshot.
    std::unique_ptr<Diagram> TakeSnapshot(int i);
    // Deletes the oldest steps beyond the depth (with the steps that apply
    // to their snapshots).
    void Trim();
    // Deletes the steps that apply to the diagram (it is going away), with
    // the steps that apply to their snapshots.
    void Forget(const Diagram* diagram);

private:
    std::unique_ptr<UndoStep> Remove(int i);
    // Deletes step i and every step that applies to its snapshot.
    void DeleteWithDependents(int i);

    CountedList list_;
};
