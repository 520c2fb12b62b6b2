// The commands on the list of data sets (see SetListCommands.h).
#include "data/SetListCommands.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"

// Runs the dialogs that choose, create, move and delete data sets, and copies arrays between sets.
// A dialog flow proposes values within the limits, asks through SetListHost, clamps the answer and
// then makes one call on DataSetStore, so cancelling leaves the store unchanged and returns -1.
// Most dialog values are 1-based while the store counts from 0, hence the + 1 and - 1 around the
// questions; AskIndex takes and returns 0-based numbers.
bool SetHoldsData(const QuelmoData& set)
{
    return set.X.RecordCount() != 0 || set.Y.RecordCount() != 0 || set.Z.RecordCount() != 0;
}

int32_t ProposedDeleteStart(const DataSetStore& store)
{
    // The search runs back from the end over sets without data. With five sets and data in the
    // first and third, it stops at 2 and steps on to 3, so the proposal begins with the two empty
    // sets at the end.
    const int32_t n = static_cast<int32_t>(store.SetCount());
    int32_t start = n - 1;
    while (start > 0 && !SetHoldsData(*store.GetSet(static_cast<uint32_t>(start))))
        --start;
    // Behind the last set with data, unless that is the last set itself.
    if (start < n - 1 && (start > 0 || SetHoldsData(*store.GetSet(0))))
        ++start;
    return std::max<int32_t>(1, std::min(start, n - 1));
}

int32_t MaxNewSets(int32_t setCount)
{
    // Half of what int32_t leaves above setCount, less one, so that setCount plus the result
    // cannot overflow; 3 sets give 1073741821.
    return (2147483647 - std::max<int32_t>(0, setCount)) / 2 - 1;
}

int32_t MaxDeleteCount(int32_t setCount, int32_t start)
{
    // A start of 0 counts as 1 so that one set stays: of 5 sets at most 4 go from 0, and 2 from 3.
    return setCount - std::max<int32_t>(1, start);
}

bool MoveTargetAllowed(MoveBlockEntry& e)
{
    if (e.end < e.start)
        std::swap(e.start, e.end);
    // For a block 3..5 the targets 3 to 6 are refused; 6 means directly behind the block, where it
    // already stands.
    return e.target < e.start || e.target > e.end + 1;
}

int32_t ChooseActiveSetFrom(DataSetStore& store, SetListHost& host, int32_t start)
{
    const int32_t n = static_cast<int32_t>(store.SetCount());
    int32_t value = std::clamp(start, 0, std::max(0, n - 1)) + 1;
    if (n < 1 || !host.AskScroll("Datensatzauswahl", "Aktiver Datensatz:\n(Schnellauswahl mit Alt-1,2,.. Alt +, Alt -)",
                                 value, 1, n, 7680))
        return -1;
    value = std::clamp(value, 1, n) - 1;
    store.SelectActiveSet(static_cast<unsigned>(value));
    return value;
}

int32_t CreateSets(DataSetStore& store, SetListHost& host, int32_t at, int32_t count)
{
    const int32_t n = static_cast<int32_t>(store.SetCount());
    NewSetsEntry e;
    e.maxCount = MaxNewSets(n);
    e.maxPosition = n + 1;
    e.count = std::clamp(count, 1, e.maxCount);
    e.position = std::clamp(at + 1, 1, e.maxPosition);
    for (;;) {
        if (!host.AskNewSets(e))
            return -1;
        e.count = std::clamp(e.count, 1, e.maxCount);
        e.position = std::clamp(e.position, 1, e.maxPosition);
        // Up to 10000 sets need no question, nor does allowMany; a no shows the dialog again with
        // the entries kept.
        if (e.allowMany || e.count <= 10000 || host.AskYesNo(kSetsMany, "Neue Datensätze"))
            break;
    }
    if (!store.InsertSets(static_cast<unsigned>(e.position - 1), e.count)) {
        host.ShowError(kSetsNoMemory);
        return -1;
    }
    return e.count;
}

int32_t MoveSetBlock(DataSetStore& store, SetListHost& host, int32_t first, int32_t count)
{
    const int32_t n = static_cast<int32_t>(store.SetCount());
    if (n < 2)
        return -1;
    first = std::clamp(first, 0, n - 1);
    MoveBlockEntry e;
    e.setCount = n;
    e.start = first + 1;
    // The block is cut at the last set: with 10 sets, first 8 and count 5 give start 9 and end 10.
    e.end = std::min(first + std::max(count, 1) - 1, n - 1) + 1;
    // This proposal lies inside the block, so confirming it unchanged leads to the refusal below.
    e.target = first + 1;
    for (;;) {
        if (!host.AskMoveBlock(e))
            return -1;
        e.start = std::clamp(e.start, 1, n);
        e.end = std::clamp(e.end, 1, n);
        e.target = std::clamp(e.target, 1, n + 1);
        if (MoveTargetAllowed(e))
            break;
        host.ShowWarning(kSetsMoveRefused, "Datensätze verschieben");
        e.target = 1;
    }
    const int32_t moved = e.end - e.start + 1;
    if (!store.MoveSets(e.start - 1, e.target - 1, static_cast<unsigned>(moved)))
        return -1;
    return moved;
}

int32_t DeleteSetBlock(DataSetStore& store, SetListHost& host, int32_t start, int32_t count)
{
    const int32_t n = static_cast<int32_t>(store.SetCount());
    if (n < 2) {
        host.ShowError(kSetsLastOne);
        return -1;
    }
    start = std::clamp(start, 0, n - 1);
    if (count == 0) {
        if (SetHoldsData(*store.GetSet(static_cast<uint32_t>(start)))) {
            char text[64];
            std::snprintf(text, sizeof text, "Datensatz %d löschen?", start + 1);
            if (!host.AskYesNo(text, "Datensatz löschen"))
                return -1;
        }
        count = 1;
    } else {
        start = host.AskIndex("Datensätze löschen", "Datensätze löschen ab &Datensatz:", start, n);
        if (start < 0 || start >= n)
            return -1;
        // The limit depends on the start, which is therefore asked first. With n at least 2 and
        // start at most n - 1 it is at least 1, so both clamps have valid bounds.
        const int32_t most = MaxDeleteCount(n, start);
        count = std::clamp(count, 1, most);
        if (!host.AskScroll("Datensätze löschen", "&Wie viele Datensätze sollen gelöscht werden?", count, 1, most,
                            0))
            return -1;
        count = std::clamp(count, 1, most);
    }
    if (!store.DeleteSets(static_cast<unsigned>(start), static_cast<unsigned>(count)))
        return -1;
    return count;
}

bool CopySetArrays(DataSetStore& store, int32_t dest, int32_t src, int what, int destArray, uint32_t copyMode)
{
    QuelmoData* to = dest >= 0 ? store.GetSet(static_cast<uint32_t>(dest)) : nullptr;
    const QuelmoData* from = src >= 0 ? store.GetSet(static_cast<uint32_t>(src)) : nullptr;
    if (!to || !from)
        return false;
    const Arry* source[3] = {&from->X, &from->Y, &from->Z};
    Arry* target[3] = {&to->X, &to->Y, &to->Z};
    // Building the copies here first lets src and dest be the same set, as when X goes into Y.
    Arry built[3];
    bool take[3] = {false, false, false};
    const auto copy = [&](int s, int d) {
        // An empty source leaves built[d] empty but still marks it, so the exchange below empties
        // the target array.
        if (source[s]->RecordCount() > 0)
            built[d].InitCopy(*source[s], source[s]->ElemType(), copyMode);
        take[d] = true;
    };
    try {
        if (destArray < 0) {
            // A mask of 5 copies X and Z and leaves Y alone; 0 copies nothing and still succeeds.
            for (int k = 0; k < 3; ++k)
                if (what & (1 << k))
                    copy(k, k);
        } else if (what >= 0 && what < 3 && destArray < 3) {
            copy(what, destArray);
        } else {
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const ArryError&) {
        return false;
    }
    // The arrays of dest change only here, after the copies have succeeded; built then holds the
    // old ones until it goes out of scope.
    for (int k = 0; k < 3; ++k)
        if (take[k])
            target[k]->Swap(built[k]);
    if (destArray < 0 && what == 7 && to != from) {
        to->SetTitle(from->Title());
        to->SetComment(from->Comment());
    }
    return true;
}
