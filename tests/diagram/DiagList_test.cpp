// The diagram list and the undo history: positions that follow their
// diagrams, steps, chains and trimming, and a long random run of edits,
// undos, redos, deletions and restores checked against a plain model.
#include "diagram/DiagList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "diagram/UndoHistory.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

using undo_fixture::DepthScope;

// The caller owns the returned diagram and must pass it on, to the list or to a unique_ptr. Its
// single curve lets the random run check that snapshots carry curves as well as titles.
Diagram* NewDiagram(const std::string& title)
{
    auto* d = new Diagram(DT_2D);
    d->SetTitle(title);
    auto x = std::make_unique<Arry>();
    x->Init1D(ArryElemType::Double, 4);
    x->FillLinear(0, 3);
    auto y = std::make_unique<Arry>();
    y->Init1D(ArryElemType::Double, 4);
    y->FillLinear(1, 4);
    d->AddCurve(x.release(), y.release(), nullptr, 1, true, false);
    return d;
}

// The title T<i> sits in the diagram and changes with edits and undos, while the name D<i> sits in
// the list node and becomes the description of a step. Using different texts shows which of the
// two a check has reached.
void FillList(DiagList& list, int n)
{
    for (int i = 0; i < n; ++i)
        list.Insert(NewDiagram("T" + std::to_string(i)), true, "D" + std::to_string(i));
}

// The edit protocol of the windows: reset the slot, copy, change, record.
void Edit(DiagList& list, UndoHistory& history, int i, const std::string& title)
{
    Diagram* d = list.GetDiagram(i);
    d->DropUndoCopy();
    d->KeepUndoCopy(GetUndoDepth() > 0);
    // The copy has to be taken before SetTitle, because it holds the state that an undo brings
    // back: after the edit "A" on a fresh list it contains "T0".
    d->SaveUndoCopy();
    d->SetTitle(title);
    list.RecordUndo(d, history);
}

// The name is copied first, since Detach takes the node that holds it out of the list. The
// detached diagram then belongs to the history, stored with the index it had so that Restore can
// put it back there.
void DeleteWithUndo(DiagList& list, UndoHistory& history, int i)
{
    const std::string name = list.Node(i)->name;
    history.RecordDeleted(std::unique_ptr<Diagram>(list.Detach(i)), name, i);
}

bool Restore(DiagList& list, UndoHistory& history)
{
    // Kind 2 looks for a deletion, whatever diagram it concerned, so the target is null. The
    // random run expects the newest one.
    const int k = history.FindStep(nullptr, 2);
    if (k < 0)
        return false;
    // Position and description are read before TakeSnapshot, which removes the step from the
    // history along with handing over its diagram.
    const int position = history.At(k)->position;
    const std::string name = history.At(k)->description;
    list.Insert(history.TakeSnapshot(k).release(), true, name, position);
    return true;
}

std::string Title(const DiagList& list, int i)
{
    return list.GetDiagram(i)->s.title;
}

}  // namespace

TEST(DiagList, PositionsFollowMovesAndRemovals)
{
    DiagList list;
    FillList(list, 4);
    Diagram* moved = list.GetDiagram(0);
    list.current = 1;
    list.target = 2;
    // Current and target are indices that must keep naming the same diagrams. Moving 0 to 2 shifts
    // the two diagrams in between down by one, so current goes from 1 to 0 and target from 2 to 1.
    EXPECT_TRUE(list.Move(0, 2));
    EXPECT_EQ(list.GetDiagram(2), moved);
    EXPECT_EQ(list.current, 0);
    EXPECT_EQ(list.target, 1);
    EXPECT_FALSE(list.Move(7, 1));
    EXPECT_FALSE(list.Move(3, 9));   // already last
    // The opposite direction: the last diagram goes to the front and the others move up, so
    // current becomes 1 and target 2 again.
    EXPECT_TRUE(list.Move(3, 0));
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.target, 2);

    DiagList three;
    FillList(three, 3);
    three.current = 2;
    // Deleting the current diagram at the end leaves no successor, so current falls back to the
    // new last index, 1.
    three.Delete(2);
    EXPECT_EQ(three.current, 1);
    three.Insert(NewDiagram("x"), true, "x");
    three.current = 0;
    three.target = 2;
    // The target has no such fallback: when its diagram goes, it becomes -1, while current, lying
    // before the gap, stays at 0.
    three.Delete(2);
    EXPECT_EQ(three.target, -1);
    EXPECT_EQ(three.current, 0);
    three.target = 1;
    Diagram* d = three.Detach(0);
    // Detach gives up ownership without destroying the diagram, so the test has to delete it.
    delete d;
    EXPECT_EQ(three.current, 0);   // the next diagram became current
    EXPECT_EQ(three.target, 0);
    three.Delete(0);
    EXPECT_EQ(three.current, -1);
    EXPECT_EQ(three.GetCurrentIndex(), -1);

    // An index out of range returns -1 and leaves current alone, while -1 as the argument just
    // returns the present index.
    EXPECT_EQ(list.SetCurrent(5), -1);
    EXPECT_EQ(list.current, 1);
    EXPECT_EQ(list.SetCurrent(-1), 1);
    EXPECT_EQ(list.SetCurrent(3), 3);
    EXPECT_EQ(list.GetDiagram(4), nullptr);
    // Insert returns the index used. The node's name is cut from 100 to 79 characters.
    EXPECT_EQ(list.Insert(NewDiagram("n"), true, std::string(100, 'n'), 1), 1);
    EXPECT_EQ(list.Node(1)->name.size(), 79u);
}

TEST(UndoHistory, UndoAndRedoAlongTheChain)
{
    DepthScope depth(10);
    DiagList list;
    UndoHistory history;
    FillList(list, 1);
    Edit(list, history, 0, "A");
    Edit(list, history, 0, "B");
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.At(0)->description, "D0");
    // A swap exchanges the diagram's state with the step's snapshot and keeps the step in its
    // place. After the edits, step 0 holds "A" and step 1 holds "T0"; two undos leave "B" in step
    // 0 and "A" in step 1.
    EXPECT_TRUE(list.SwapWithUndoStep(0, false, history));
    EXPECT_EQ(Title(list, 0), "A");
    EXPECT_TRUE(list.SwapWithUndoStep(-1, false, history));
    EXPECT_EQ(Title(list, 0), "T0");
    EXPECT_FALSE(list.SwapWithUndoStep(0, false, history));
    // Kind 0 asks for the redo step to use next. It is the step undone last, which is the older
    // one at index 1, so the redos run through "A" to "B".
    EXPECT_EQ(history.FindStep(list.GetDiagram(0), 0), 1);
    EXPECT_TRUE(list.SwapWithUndoStep(0, true, history));
    EXPECT_TRUE(list.SwapWithUndoStep(0, true, history));
    EXPECT_EQ(Title(list, 0), "B");
    EXPECT_FALSE(list.SwapWithUndoStep(0, true, history));

    // A new edit after an undo drops the redo chain.
    list.SwapWithUndoStep(0, false, history);
    list.SwapWithUndoStep(0, false, history);
    Edit(list, history, 0, "C");
    // Both undone steps are gone and only the step of "C" is left, holding "T0".
    EXPECT_EQ(history.Count(), 1);
    EXPECT_EQ(history.FindStep(list.GetDiagram(0), 0), -1);
    EXPECT_TRUE(list.SwapWithUndoStep(0, false, history));
    EXPECT_EQ(Title(list, 0), "T0");

    // A node the list does not own takes no part.
    list.Node(0)->owned = false;
    EXPECT_FALSE(list.SwapWithUndoStep(0, true, history));
    list.Node(0)->owned = true;
}

TEST(UndoHistory, DepthTrimsAndDisables)
{
    DepthScope depth(3);
    DiagList list;
    UndoHistory history;
    FillList(list, 1);
    for (int i = 0; i < 5; ++i)
        Edit(list, history, 0, "E" + std::to_string(i));
    EXPECT_EQ(history.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(list.SwapWithUndoStep(0, false, history));
    // The five steps held T0, E0, E1, E2 and E3 in order of age. Trimming to three dropped the
    // first two, so the undos go back through E3 and E2 and end at E1.
    EXPECT_EQ(Title(list, 0), "E1");
    EXPECT_FALSE(list.SwapWithUndoStep(0, false, history));

    SetUndoDepth(-1);
    Edit(list, history, 0, "F");   // an unset depth keeps no step...
    EXPECT_EQ(history.Count(), 3);
    history.Trim();                // ...and trims nothing
    EXPECT_EQ(history.Count(), 3);

    SetUndoDepth(0);
    history.Trim();
    EXPECT_EQ(history.Count(), 0);
    list.DropUndoCopies();
    EXPECT_TRUE(list.GetDiagram(0)->UndoDisabled());
    Diagram* d = list.GetDiagram(0);
    // Even with a copy forced into the slot, a depth of 0 makes RecordUndo discard it and add no
    // step.
    d->KeepUndoCopy(true);
    d->SaveUndoCopy();
    list.RecordUndo(d, history);
    EXPECT_EQ(d->UndoCopy(), nullptr);
    EXPECT_EQ(history.Count(), 0);
    history.Push(std::make_unique<UndoStep>(nullptr, d, "x"));
    EXPECT_EQ(history.Count(), 0);
    history.RecordDeleted(std::unique_ptr<Diagram>(NewDiagram("gone")), "g", 0);   // deleted at once
    EXPECT_EQ(history.Count(), 0);
}

TEST(UndoHistory, TrimmingARedoStepDropsTheStepsBehindIt)
{
    DepthScope depth(3);
    DiagList list;
    UndoHistory history;
    FillList(list, 2);
    Edit(list, history, 0, "A");
    Edit(list, history, 0, "B");
    list.SwapWithUndoStep(0, false, history);
    list.SwapWithUndoStep(0, false, history);   // two redo steps, the older one first in the chain
    Edit(list, history, 1, "X");
    Edit(list, history, 1, "Y");                 // trims the older redo step
    // Before trimming, the newest-first steps are Y, X, the redo to "B" and the redo to "A". The
    // last one exceeds the depth of 3, and the redo to "B" goes with it, as it would otherwise
    // jump from "T0" past "A".
    EXPECT_EQ(history.Count(), 2);
    EXPECT_FALSE(list.SwapWithUndoStep(0, true, history));
    EXPECT_EQ(Title(list, 0), "T0");
}

TEST(UndoHistory, DeletionBlocksOlderUndos)
{
    DepthScope depth(10);
    DiagList list;
    UndoHistory history;
    FillList(list, 2);
    Edit(list, history, 0, "A");
    DeleteWithUndo(list, history, 1);
    // The deletion is newer than the edit of diagram 0, so that edit can't be undone until the
    // deletion has been restored.
    EXPECT_FALSE(list.SwapWithUndoStep(0, false, history));
    EXPECT_EQ(history.FindStep(nullptr, 2), 0);
    // Kind 1 asks for an undo step and finds none behind the deletion. Kind 3 with the same
    // diagram returns index 0, the deletion itself.
    EXPECT_EQ(history.FindStep(list.GetDiagram(0), 1), -1);
    EXPECT_EQ(history.FindStep(list.GetDiagram(0), 3), 0);
    EXPECT_EQ(history.At(0)->position, 1);
    EXPECT_EQ(history.At(0)->direction, UndoStep::kDeleted);
    ASSERT_TRUE(Restore(list, history));
    EXPECT_EQ(list.Node(1)->name, "D1");
    // Restoring took the deletion step out, so the edit moves up to index 0 and can be undone
    // again.
    EXPECT_EQ(history.FindStep(list.GetDiagram(0), 1), 0);
    EXPECT_TRUE(list.SwapWithUndoStep(0, false, history));
    EXPECT_EQ(history.TakeSnapshot(5), nullptr);

    UndoHistory copies;
    copies.RecordCopy(*list.Node(1));
    ASSERT_EQ(copies.Count(), 1);
    // The snapshot is a separate diagram with the same content, while the target still points to
    // the live one in the list.
    EXPECT_NE(copies.At(0)->snapshot.get(), list.GetDiagram(1));
    EXPECT_EQ(copies.At(0)->snapshot->s.title, "T1");
    EXPECT_EQ(copies.At(0)->target, list.GetDiagram(1));
}

TEST(UndoHistory, RecordsEveryCopyOfThePage)
{
    DepthScope depth(10);
    DiagList list;
    UndoHistory history;
    FillList(list, 3);
    list.DropUndoCopies();
    list.GetDiagram(0)->SaveUndoCopy();
    list.GetDiagram(2)->SaveUndoCopy();
    // Only diagrams 0 and 2 hold a copy, so diagram 1 gets no step. The steps are added in list
    // order, each at the front, which puts D2 before D0.
    list.RecordAllUndo(history);
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.At(0)->description, "D2");
    EXPECT_EQ(history.At(1)->description, "D0");

    // A diagram outside the list gets a step without a name.
    Diagram outside(DT_2D);
    outside.SaveUndoCopy();
    list.RecordUndo(&outside, history);
    EXPECT_EQ(history.At(0)->description, "");
    EXPECT_EQ(history.At(0)->target, &outside);
    // The diagram outside is destroyed before the history, so the step pointing to it is removed
    // while it still exists.
    history.Clear();
}

TEST(UndoHistory, RandomRunMatchesAModelOfCopies)
{
    constexpr int kDepth = 5;
    DepthScope depth(kDepth);
    // The direction is 1 for an undo step, -1 for a redo step and 0 for a deletion. Saved is the
    // title a swap would bring back, and position matters only for deletions; edits store -1.
    struct Step {
        int direction;
        int id;
        std::string saved;
        int position;
    };
    std::vector<Step> steps;          // newest first
    std::vector<std::string> titles;  // by diagram id
    std::vector<int> order;           // ids in list order
    // Mirrors the trimming of the history: when the oldest step is a redo step, the other redo
    // steps of the same diagram depend on it and go too.
    const auto trim = [&] {
        while (steps.size() > static_cast<size_t>(kDepth)) {
            // A copy, because pop_back destroys the element whose direction and id are still
            // needed.
            const Step oldest = steps.back();
            steps.pop_back();
            if (oldest.direction == -1)
                std::erase_if(steps, [&](const Step& s) { return s.direction == -1 && s.id == oldest.id; });
        }
    };

    DiagList list;
    UndoHistory history;
    for (int id = 0; id < 3; ++id) {
        list.Insert(NewDiagram("T" + std::to_string(id)), true, "D" + std::to_string(id));
        titles.push_back("T" + std::to_string(id));
        order.push_back(id);
    }
    // A fixed seed and plain remainders give the same sequence with each standard library, so a
    // reported round can be reproduced.
    std::mt19937 rng(64);
    int edits = 0;
    for (int round = 0; round < 3000; ++round) {
        // Out of ten values, 0 to 3 edit, 4 and 5 undo, 6 and 7 redo, 8 deletes and 9 restores.
        const int op = static_cast<int>(rng() % 10);
        const int n = static_cast<int>(order.size());
        const int i = n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : -1;
        if (op < 4 && n > 0) {
            const int id = order[static_cast<size_t>(i)];
            const std::string title = "E" + std::to_string(++edits);
            Edit(list, history, i, title);
            std::erase_if(steps, [&](const Step& s) { return s.direction == -1 && s.id == id; });
            // The step must take the old title before the next line overwrites it.
            steps.insert(steps.begin(), {1, id, titles[static_cast<size_t>(id)], -1});
            titles[static_cast<size_t>(id)] = title;
            trim();
        } else if (op < 8 && n > 0) {
            const bool redo = op >= 6;
            const int id = order[static_cast<size_t>(i)];
            // Undo takes the diagram's newest undo step unless a deletion
            // is newer; redo takes its most recently undone step, the
            // oldest of its redo steps.
            Step* found = nullptr;
            // The steps are scanned newest first. An undo stops at the first match or at a
            // deletion; a redo runs to the end, so the last match, the oldest, remains in found.
            for (Step& s : steps) {
                if (!redo && s.direction == 0)
                    break;
                if (s.id == id && s.direction == (redo ? -1 : 1) && s.direction != 0) {
                    found = &s;
                    if (!redo)
                        break;
                }
            }
            const bool expected = found != nullptr;
            if (found) {
                // After the exchange the step holds the title just replaced, and the reversed sign
                // makes an undo step a redo step and back.
                std::swap(titles[static_cast<size_t>(id)], found->saved);
                found->direction = -found->direction;
            }
            ASSERT_EQ(list.SwapWithUndoStep(i, redo, history), expected) << "round " << round;
        } else if (op == 8 && n > 1) {
            DeleteWithUndo(list, history, i);
            steps.insert(steps.begin(), {0, order[static_cast<size_t>(i)], "", i});
            // Only the order loses the id. Its entry in titles stays, so a restored diagram can be
            // checked against the title it was deleted with.
            order.erase(order.begin() + i);
            trim();
        } else if (op == 9) {
            const auto it = std::find_if(steps.begin(), steps.end(), [](const Step& s) { return s.direction == 0; });
            ASSERT_EQ(Restore(list, history), it != steps.end());
            if (it != steps.end()) {
                order.insert(order.begin() + std::min<int>(it->position, static_cast<int>(order.size())), it->id);
                steps.erase(it);
            }
        }
        ASSERT_EQ(list.Count(), static_cast<int>(order.size())) << "round " << round;
        ASSERT_EQ(history.Count(), static_cast<int>(steps.size())) << "round " << round;
        for (int k = 0; k < list.Count(); ++k) {
            const int id = order[static_cast<size_t>(k)];
            ASSERT_EQ(list.Node(k)->name, "D" + std::to_string(id)) << "round " << round;
            ASSERT_EQ(Title(list, k), titles[static_cast<size_t>(id)]) << "round " << round;
            ASSERT_EQ(list.GetDiagram(k)->CurveCount(), 1);
        }
        for (int k = 0; k < history.Count(); ++k)
            ASSERT_EQ(history.At(k)->direction, steps[static_cast<size_t>(k)].direction) << "round " << round;
    }
    // Guards against a run that tests little: four of ten operations are edits, so about 1200 are
    // to be expected in 3000 rounds.
    EXPECT_GT(edits, 500);
}

}  // namespace ORV_UNITY_ID
