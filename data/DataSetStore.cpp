// The operations of the data-set store: inserting sets with the default
// layout of their position, moving and deleting them while the active set
// follows, names, modified marks and changed marks, and the notices that tell
// the windows about each change.
#include "data/DataSetStore.h"

#include <algorithm>
#include <string>

#include "base/IndexList.h"
#include "base/TextEncoding.h"
#include "data/DDtIterator.h"

namespace {

// Symbol codes of new sets by position (stored negated: symbols off).
constexpr int16_t kSymbolCycle[] = {4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
// The table has 18 entries, so position 18 starts again with the first code.
constexpr uint32_t kSymbolCount = sizeof kSymbolCycle / sizeof kSymbolCycle[0];

} // namespace

void DataSetStore::Publish(const DataNotice& notice)
{
    if (observer_)
        observer_->DataNoticeSent(notice);
}

void DataSetStore::NotifyWindows(uint32_t flags)
{
    // A fresh notice has the kind Changed, so only the flags need filling in.
    DataNotice notice;
    notice.flags = flags;
    Publish(notice);
}

// The three numbers select the case: second below zero is an insertion at first, count 0 concerns
// just the two sets first and second, and otherwise a block of count sets moved from first to
// before second. Call it after the store has changed, because the marks go to the new positions.
void DataSetStore::SendRenumbering(int32_t first, int32_t second, int32_t count)
{
    DataNotice notice;
    notice.kind = DataNotice::Renumbered;
    notice.record = MoveRecord{first, second, count};
    Publish(notice);
    // The sets whose numbers changed are marked changed, for the windows
    // that redraw them.
    SetFlagsOfAllSets(0, CSF_Changed);
    DSetCursor cursor(First());
    cursor.MarkSet(first, 0);
    const int32_t c = static_cast<int32_t>(SetCount());
    if (count == 0) {
        cursor.MarkSet(second, 0);
        return;
    }
    // Moving 2 sets from 1 to before 5 shifts positions 1 to 4, so the range is [1, 5). Moving 2
    // sets from 5 to before 2 shifts 2 to 6, so the range is [2, 7). An insertion shifts
    // everything from first to the end.
    int32_t from = first;
    int32_t to = second;
    if (second < 0) {
        to = c;
    } else if (first >= second) {
        from = second;
        to = first + count;
    }
    for (int32_t i = std::max(from, 0); i < std::min(to, c); ++i)
        cursor.MarkSet(i, 0);
}

void DataSetStore::AnnounceSetRemoval(int32_t n)
{
    DataNotice notice;
    notice.kind = DataNotice::SetRemoval;
    notice.set = n;
    Publish(notice);
}

void DataSetStore::ApplyDefaultLayout(QuelmoData& set, uint32_t index) const
{
    // Symbols repeat after 18 positions and colours after 15, so a pair of both recurs only after
    // 90. Position 20 gets symbol -6, colour number 7 and palette entry 6.
    set.symbol = static_cast<int16_t>(-kSymbolCycle[index % kSymbolCount]);
    // Colour number (i mod 15) + 2 is palette entry (i mod 15) + 1.
    set.colors.colorNumber = static_cast<int16_t>(index % 15 + 2);
    const uint32_t color = palette_.GetColor(static_cast<int>(index % 15 + 1));
    set.colors.meshColor = ScaleColor(color, 0.625);
    set.colors.colorA = ScaleColor(color, 0.4) + 0x404040;
    set.colors.colorB = ScaleColor(color, 0.25) + 0x808080;
}

bool DataSetStore::EnsureSet(int n)
{
    if (n < 0)
        return false;
    const uint32_t count = SetCount();
    if (static_cast<uint32_t>(n) < count)
        return true;
    // With 3 sets and n = 5 this appends 5 - 3 + 1 = 3 sets, at positions 3, 4 and 5.
    return InsertSets(count, static_cast<int>(static_cast<uint32_t>(n) - count + 1));
}

bool DataSetStore::FreeSlot(int n)
{
    QuelmoData* set = n >= 0 ? GetSet(static_cast<uint32_t>(n)) : nullptr;
    // A position without a set also counts as free and gives true, but no set is created there.
    // Callers that need one use EnsureSet.
    if (!set || (set->X.RecordCount() == 0 && set->Y.RecordCount() == 0 && set->Z.RecordCount() == 0))
        return true;
    return InsertSets(static_cast<unsigned>(n), 1);
}

bool DataSetStore::InsertSets(unsigned at, int n)
{
    const uint32_t before = SetCount();
    if (at > before || n < 0)
        return false;
    DDataHead::InsertSets(at, static_cast<uint32_t>(n));
    // The number really inserted is measured instead of taken from n, since the base may add
    // fewer. Those added still get their layout and notice, although the result is then false.
    const uint32_t inserted = SetCount() - before;
    QuelmoData* set = GetSet(at);
    for (uint32_t k = 0; k < inserted; ++k, set = static_cast<QuelmoData*>(set->next))
        ApplyDefaultLayout(*set, at + k);
    // Appending shifts no existing set, so it sends no renumbering and leaves the modified state
    // alone.
    if (inserted > 0 && at < before) {
        SendRenumbering(static_cast<int32_t>(at), -1, static_cast<int32_t>(inserted));
        modified_ = true;
    }
    return inserted == static_cast<uint32_t>(n);
}

bool DataSetStore::MoveSets(int from, int to, unsigned n)
{
    if (from < 0)
        return false;
    // Insertions and deletions go through their own operations, which give
    // new sets their layout and keep the active set on an existing set.
    if (to == -1)
        return InsertSets(static_cast<unsigned>(from), static_cast<int>(std::min(n, 0x7FFFFFFFu)));
    if (to == from && n > 0)
        return DeleteSets(static_cast<unsigned>(from), n);
    // Clamping to the set count also keeps the later cast to int32_t from turning negative. A
    // count of 0 passes through and reaches SendRenumbering as the two-set case.
    n = std::min(n, SetCount());
    if (!DDataHead::MoveSets(static_cast<uint32_t>(from), to, n))
        return false;
    SendRenumbering(from, to, static_cast<int32_t>(n));
    modified_ = true;
    return true;
}

bool DataSetStore::DeleteSets(unsigned at, unsigned n)
{
    const uint32_t c = SetCount();
    if (at >= c || n == 0)
        return false;
    // Clamping first means at + n cannot wrap below. If the block covers the whole store, at is 0
    // and the last set is the one that stays.
    n = std::min(n, c - at);
    if (n == c) {
        if (c < 2)
            return false;
        n = c - 1;
    }
    // With 5 sets and 2 deleted from 1, active set 4 becomes 2 and active set 2 becomes 1. With 2
    // deleted from 3, active set 4 first becomes 3 and is then held at 2. Selecting before the
    // deletion keeps the active number valid throughout.
    if (activeSet_ >= 0 && static_cast<uint32_t>(activeSet_) >= at) {
        uint32_t a = static_cast<uint32_t>(activeSet_);
        a = a < at + n ? at : a - n;
        // A block at the end leaves no set at its start: the last set that
        // stays becomes active.
        a = std::min(a, c - n - 1);
        SelectActiveSet(a);
    }
    if (at + n < c) {
        // A block inside the store moved to its end: the store cannot refuse.
        (void)DDataHead::MoveSets(at, static_cast<int32_t>(c), n);
        SendRenumbering(static_cast<int32_t>(at), static_cast<int32_t>(c), static_cast<int32_t>(n));
    }
    // The doomed sets now stand at the end, so taking the last one each time renumbers no other
    // set. Each is announced, emptied and notified while it still exists, and only then removed.
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t f = SetCount() - 1;
        QuelmoData* set = GetSet(f);
        AnnounceSetRemoval(static_cast<int32_t>(f));
        set->ClearArrays();
        SetFlagsOfAllSets(0, CSF_Changed);
        set->flags |= CSF_Changed;
        NotifyWindows(0x205);
        DDataHead::DeleteSets(f, 1);
    }
    NotifyWindows(0x10);
    modified_ = true;
    return true;
}

void DataSetStore::FlagOnly(int n, uint32_t bits, bool withSharers)
{
    SetFlagsOfAllSets(0, bits);
    // Only the changed mark can spread to sets sharing arrays, so it goes through the cursor; for
    // other bits withSharers has no effect.
    if (bits == CSF_Changed) {
        DSetCursor(First()).MarkSet(n, withSharers ? 1 : 0);
    } else if (QuelmoData* set = n >= 0 ? GetSet(static_cast<uint32_t>(n)) : nullptr) {
        set->flags |= bits;
    }
}

bool DataSetStore::SetSetName(int n, const char* name)
{
    QuelmoData* set = n >= 0 ? GetSet(static_cast<uint32_t>(n)) : nullptr;
    if (!set)
        return false;
    // The comparison uses the shortened name, so a long text whose kept part equals the present
    // title counts as no change and sends nothing.
    const std::string bounded = FitStoredText(name ? name : "", QuelmoData::kTitleSize - 1);
    if (bounded == set->Title())
        return false;
    set->SetTitle(bounded.c_str());
    FlagOnly(n, CSF_NameChanged, false);
    NotifyWindows(0x120);
    return true;
}

bool DataSetStore::AppendToSetName(int n, const char* text)
{
    QuelmoData* set = n >= 0 ? GetSet(static_cast<uint32_t>(n)) : nullptr;
    // AppendTitle stands last because it alters the title; the cheaper checks must pass before it
    // runs.
    if (!set || !text || !*text || !set->AppendTitle(text))
        return false;
    FlagOnly(n, CSF_NameChanged, false);
    NotifyWindows(0x120);
    return true;
}

bool DataSetStore::SelectActiveSet(unsigned n)
{
    if (n >= SetCount())
        return false;
    activeSet_ = static_cast<int32_t>(n);
    // Every successful selection resets the insert position and tells the observer, even when set
    // n was active already.
    insertPosition_ = -1;
    if (observer_)
        observer_->ActiveSetChanged(activeSet_);
    return true;
}

bool DataSetStore::MarkSetQuiet(int n, bool on)
{
    QuelmoData* set = n >= 0 ? GetSet(static_cast<uint32_t>(n)) : nullptr;
    // False means no such set or a mark already in the wanted state, which lets callers skip their
    // notice.
    if (!set || ((set->flags & CSF_Modified) != 0) == on)
        return false;
    set->SetFlags(on ? 1 : 0, CSF_Modified);
    modified_ = true;
    return true;
}

bool DataSetStore::MarkSet(int n, bool on)
{
    if (!MarkSetQuiet(n, on))
        return false;
    NotifyWindows(0x20);
    return true;
}

bool DataSetStore::MarkSets(const IndexList& sets, bool on)
{
    bool changed = false;
    for (int32_t n : sets.Items())
        changed = MarkSetQuiet(n, on) || changed;
    if (changed)
        NotifyWindows(0x20);
    return changed;
}

void DataSetStore::ShowSet(int n, bool withSharers)
{
    // The modified mark comes first because its result picks the second notice. FlagOnly
    // afterwards clears just the changed bit, so the modified mark survives.
    const bool markNew = MarkSetQuiet(n, true);
    FlagOnly(n, CSF_Changed, withSharers);
    NotifyWindows(0x20D);
    NotifyWindows(markNew ? 0x12 : 0x32);
}

void DataSetStore::MarkChangedAndNotify(int n, bool withSharers)
{
    FlagOnly(n, CSF_Changed, withSharers);
    NotifyWindows(0x20D);
    NotifyWindows(0x32);
}

// Sends nothing by itself; NotifyDataChanged(false) afterwards gives the same two notices as
// MarkChangedAndNotify.
void DataSetStore::MarkChanged(int n, bool withSharers)
{
    FlagOnly(n, CSF_Changed, withSharers);
}

void DataSetStore::NotifyDataChanged(bool flag)
{
    NotifyWindows(0x20D);
    NotifyWindows(flag ? 0x12 : 0x32);
}

void DataSetStore::StepActiveSet(int32_t step)
{
    const int32_t count = static_cast<int32_t>(SetCount());
    // An empty store must leave here, since clamping to an upper bound of -1 would be undefined.
    if (count == 0)
        return;
    if (step == 0) {
        SelectActiveSet(static_cast<unsigned>(std::clamp(activeSet_, 0, count - 1)));
        return;
    }
    // 64-bit sum: a step cannot wrap the index.
    const int32_t target = static_cast<int32_t>(std::clamp<int64_t>(int64_t(activeSet_) + step, 0, count - 1));
    // A step that ends on the same set, such as +1 on the last one, sends no selection; only step
    // 0 repeats it.
    if (target != activeSet_)
        SelectActiveSet(static_cast<unsigned>(target));
}
