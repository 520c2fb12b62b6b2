// The diagram list: positions that follow their diagrams, and the undo and
// redo of one diagram by swapping it with a step's snapshot.
#include "diagram/DiagList.h"

#include <memory>
#include <utility>

#include "base/TextEncoding.h"
#include "diagram/Diagram.h"
#include "diagram/UndoHistory.h"

void DiagList::Clear()
{
    // Each node goes through RemoveNode, and the unique_ptr frees it at the end of the pass.
    // Diagrams that are not owned merely leave the list.
    while (Count() > 0) {
        std::unique_ptr<DiagListNode> node(RemoveNode(0));
        if (node->owned)
            delete node->diagram;
    }
    // RemoveNode has shifted both positions on the way, and current is -1 once the last node is
    // gone, so they are set afresh here.
    current = 0;
    target = -1;
}

int DiagList::Insert(Diagram* diagram, bool owned, const std::string& name, int position)
{
    auto node = std::make_unique<DiagListNode>();
    node->diagram = diagram;
    node->owned = owned;
    node->name = FitStoredText(name, DiagListNode::kNameSize - 1);
    // The node belongs to the unique_ptr until release() hands it to the list.
    return static_cast<int>(list_.Insert(node.release(), position));
}

int DiagList::IndexOf(const Diagram* diagram) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Node(i)->diagram == diagram)
            return i;
    }
    return -1;
}

int DiagList::GetCurrentIndex() const
{
    // current is public and becomes -1 when the last node leaves, so it is checked against the
    // list before use.
    return Count() > 0 && current >= 0 && current < Count() ? current : -1;
}

Diagram* DiagList::GetDiagram(int i) const
{
    const DiagListNode* node = Node(i);
    return node ? node->diagram : nullptr;
}

int DiagList::SetCurrent(int i)
{
    // The replacement comes before the range check, so -1 on an empty list still fails and leaves
    // current as it was.
    if (i == -1)
        i = current;
    if (i < 0 || i >= Count())
        return -1;
    current = i;
    return i;
}

bool DiagList::Move(int from, int to)
{
    const int64_t r = list_.Move(from, to);
    if (r < 0)
        return false;
    // Shifts a position as the move shifted its node, using the place r where the node landed
    // instead of the requested one. With from = 1 and r = 3, position 1 becomes 3, 2 becomes 1 and
    // 3 becomes 2, while 0 and 4 stay.
    const auto follow = [&](int32_t& p) {
        if (p == from)
            p = static_cast<int32_t>(r);
        else if (from < p && p <= r)
            --p;
        else if (r <= p && p < from)
            ++p;
    };
    follow(current);
    if (target >= 0)
        follow(target);
    return true;
}

// Unlinks the node and passes it to the caller, who must free it; the diagram is not touched.
DiagListNode* DiagList::RemoveNode(int i)
{
    auto* node = static_cast<DiagListNode*>(list_.Remove(i));
    if (!node)
        return nullptr;
    // Count() is already the reduced number here. If current is 2 of three nodes and node 2
    // leaves, Count() is 2 and current steps back to 1.
    if (i < current || current == Count())
        --current;
    // Unlike current, a target whose own node leaves does not pass to a neighbour but becomes
    // unset.
    if (i < target)
        --target;
    else if (i == target)
        target = -1;
    return node;
}

Diagram* DiagList::Detach(int i)
{
    // Only the node is freed here; the diagram goes to the caller, even if the list owned it.
    std::unique_ptr<DiagListNode> node(RemoveNode(i));
    return node ? node->diagram : nullptr;
}

void DiagList::Delete(int i)
{
    // The diagram is destroyed whatever the node's owned flag says.
    delete Detach(i);
}

void DiagList::DropUndoCopies()
{
    for (int i = 0; i < Count(); ++i) {
        if (Diagram* d = Node(i)->diagram) {
            d->DropUndoCopy();
            d->KeepUndoCopy(GetUndoDepth() > 0);
        }
    }
}

void DiagList::RecordUndo(Diagram* diagram, UndoHistory& history)
{
    if (!diagram || !diagram->UndoCopy())
        return;
    const int i = IndexOf(diagram);
    // A diagram outside the list is still recorded, with an empty name.
    history.RecordFromUndoCopy(*diagram, i >= 0 ? Node(i)->name : std::string());
}

void DiagList::RecordAllUndo(UndoHistory& history)
{
    for (int i = 0; i < Count(); ++i) {
        if (Diagram* d = Node(i)->diagram; d && d->UndoCopy())
            history.RecordFromUndoCopy(*d, Node(i)->name);
    }
}

bool DiagList::SwapWithUndoStep(int i, bool redo, UndoHistory& history)
{
    if (i == -1)
        i = current;
    DiagListNode* node = Node(i);
    if (!node)
        return false;
    Diagram* live = node->diagram;
    const int32_t wanted = redo ? UndoStep::kRedo : UndoStep::kUndo;
    UndoStep* step = nullptr;
    // The scan stops at the first step that fits this diagram and direction. A step without a
    // target stands for a deletion: it blocks an undo but is passed over in a redo.
    for (int k = 0; k < history.Count() && !step; ++k) {
        UndoStep* s = history.At(k);
        if (!s->target) {
            if (!redo)
                return false;   // a newer deletion has to be undone first
            continue;
        }
        if (s->target == live && s->direction == wanted)
            step = s;
    }
    // The swap gives the live diagram to the step's snapshot, which will delete it, so a diagram
    // the list does not own cannot take part.
    if (!step || !node->owned || !step->snapshot)
        return false;
    // The former diagram must be released before reset() stores the live one, because reset()
    // would delete it. The step then targets the diagram now in the list, and its negated
    // direction lets the same step serve the opposite command.
    Diagram* former = step->snapshot.release();
    step->snapshot.reset(live);
    step->target = former;
    step->direction = -step->direction;
    node->diagram = former;
    if (former == live)
        return false;
    // The name travels with the diagram, so a renaming is undone and redone as well.
    std::swap(node->name, step->description);
    return true;
}
