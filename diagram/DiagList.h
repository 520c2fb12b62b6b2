// The diagrams of a page or a diagram control, in order, with a current and
// a target position that follow their diagrams when nodes move or leave,
// and the undo and redo of a diagram against the page's undo history.
#pragma once

#include <cstdint>
#include <string>

#include "base/CountedList.h"

class Diagram;
class UndoHistory;

struct DiagListNode : CountedNode {
    static constexpr size_t kNameSize = 80;
    Diagram* diagram = nullptr;
    bool owned = false;   // owned diagrams are deleted with the list and take part in undo
    std::string name;     // the page's name of the diagram
};

class DiagList {
public:
    DiagList() = default;
    DiagList(const DiagList&) = delete;
    DiagList& operator=(const DiagList&) = delete;
    ~DiagList() { Clear(); }

    // Frees the nodes (and the owned diagrams); no nodes, target -1.
    void Clear();
    // Inserts a node before position (appends for -1 or beyond the end);
    // returns the position used.
    int Insert(Diagram* diagram, bool owned, const std::string& name, int position = -1);
    int Count() const { return static_cast<int>(list_.Count()); }
    DiagListNode* Node(int i) const { return static_cast<DiagListNode*>(list_.At(i)); }
    int IndexOf(const Diagram* diagram) const;

    int GetCurrentIndex() const;
    Diagram* GetDiagram(int i) const;
    // -1 means the current position; -1 for a position outside the list.
    int SetCurrent(int i);
    bool Move(int from, int to);
    // Both need a valid position.
    Diagram* Detach(int i);
    void Delete(int i);

    void DropUndoCopies();
    void RecordUndo(Diagram* diagram, UndoHistory& history);
    void RecordAllUndo(UndoHistory& history);
    // Undo (or redo) for the diagram at i (-1: the current one).
    bool SwapWithUndoStep(int i, bool redo, UndoHistory& history);

    int32_t current = 0;
    int32_t target = -1;

private:
    DiagListNode* RemoveNode(int i);

    CountedList list_;
};
