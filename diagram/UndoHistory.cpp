// The undo history: pushing steps with the discarding of redo chains and
// the re-targeting of undo chains, lookups and trimming to the depth.
#include "diagram/UndoHistory.h"

#include <vector>

#include "base/TextEncoding.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"

namespace {

int32_t g_undoDepth = -1;

}  // namespace

int32_t GetUndoDepth()
{
    return g_undoDepth;
}

void SetUndoDepth(int32_t depth)
{
    g_undoDepth = depth;
}

UndoStep::UndoStep(std::unique_ptr<Diagram> s, Diagram* t, const std::string& d)
    : snapshot(std::move(s)), target(t), description(FitStoredText(d, kDescriptionSize - 1))
{
    if (!snapshot && target)
        snapshot = std::make_unique<Diagram>(*target, true);
}

UndoStep::~UndoStep() = default;

void UndoHistory::Clear()
{
    while (Count() > 0)
        Remove(0);
}

std::unique_ptr<UndoStep> UndoHistory::Remove(int i)
{
    return std::unique_ptr<UndoStep>(static_cast<UndoStep*>(list_.Remove(i)));
}

void UndoHistory::Push(std::unique_ptr<UndoStep> step)
{
    if (!step || GetUndoDepth() <= 0)
        return;
    // The redo chain of the target: each redo step's snapshot is the target
    // of the next one. The snapshots stay alive until the walk ends, so
    // identities are never compared against freed diagrams.
    std::vector<std::unique_ptr<UndoStep>> discarded;
    for (const Diagram* x = step->target; x;) {
        int found = -1;
        for (int i = 0; i < Count() && found < 0; ++i) {
            if (At(i)->direction == UndoStep::kRedo && At(i)->target == x)
                found = i;
        }
        if (found < 0)
            break;
        discarded.push_back(Remove(found));
        x = discarded.back()->snapshot.get();
    }
    UndoStep* added = step.release();
    list_.Insert(added, 0);
    if (added->target) {
        for (int i = 1; i < Count(); ++i) {
            if (At(i)->target == added->target) {
                At(i)->target = added->snapshot.get();
                break;
            }
        }
    }
    Trim();
}

void UndoHistory::RecordCopy(const DiagListNode& node)
{
    if (GetUndoDepth() > 0 && node.diagram)
        Push(std::make_unique<UndoStep>(nullptr, node.diagram, node.name));
}

void UndoHistory::RecordFromUndoCopy(Diagram& diagram, const std::string& description)
{
    if (!diagram.UndoCopy())
        return;
    if (GetUndoDepth() <= 0) {
        diagram.DropUndoCopy();
        return;
    }
    Push(std::make_unique<UndoStep>(diagram.TakeUndoCopy(), &diagram, description));
}

void UndoHistory::RecordDeleted(std::unique_ptr<Diagram> diagram, const std::string& description,
                                int32_t position)
{
    if (GetUndoDepth() <= 0 || !diagram)
        return;
    auto step = std::make_unique<UndoStep>(std::move(diagram), nullptr, description);
    step->direction = UndoStep::kDeleted;
    step->position = position;
    Push(std::move(step));
}

int UndoHistory::FindStep(const Diagram* diagram, int kind) const
{
    for (int i = 0; i < Count(); ++i) {
        const UndoStep& s = *At(i);
        const bool deleted = s.target == nullptr;
        switch (kind) {
        case 0:
            if (s.direction == UndoStep::kRedo && s.target == diagram && !deleted)
                return i;
            break;
        case 1:
            if (deleted)
                return -1;
            if (s.direction == UndoStep::kUndo && s.target == diagram)
                return i;
            break;
        case 2:
            if (deleted)
                return i;
            break;
        case 3:
            if (deleted || (s.direction == UndoStep::kUndo && s.target == diagram))
                return i;
            break;
        default:
            return -1;
        }
    }
    return -1;
}

std::unique_ptr<Diagram> UndoHistory::TakeSnapshot(int i)
{
    std::unique_ptr<UndoStep> step = Remove(i);
    return step ? std::move(step->snapshot) : nullptr;
}

void UndoHistory::Trim()
{
    // The depth as unsigned: -1 (not yet read) trims nothing.
    const uint64_t depth = static_cast<uint32_t>(GetUndoDepth());
    while (list_.Count() > depth)
        DeleteWithDependents(Count() - 1);
}

void UndoHistory::Forget(const Diagram* diagram)
{
    for (int i = 0; diagram && i < Count();) {
        if (At(i)->target == diagram)
            DeleteWithDependents(i);
        else
            ++i;
    }
}

void UndoHistory::DeleteWithDependents(int i)
{
    // A redo step applies to the snapshot of an older step; once that
    // snapshot is gone the step could never apply again, and its target
    // would name a freed diagram.
    std::vector<std::unique_ptr<UndoStep>> dropped;
    dropped.push_back(Remove(i));
    for (size_t k = 0; k < dropped.size(); ++k) {
        const Diagram* x = dropped[k] ? dropped[k]->snapshot.get() : nullptr;
        for (int j = 0; x && j < Count();) {
            if (At(j)->target == x)
                dropped.push_back(Remove(j));
            else
                ++j;
        }
    }
}
