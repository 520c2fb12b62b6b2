// Filling the check list from the image list, rating every entry, and
// writing the user's row changes back.
#include "stack/ImageListRows.h"

#include <vector>

#include "base/RowChanges.h"
#include "data/FileIdentity.h"
#include "stack/AlignEntryText.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntryTrans.h"

// Turns the entries of an image list into display rows, rates them, and writes edited rows back.
// Rows are tied to entries by number and not by position, so filling and writing back both
// translate numbers into positions. ImageListChanges replays its recorded moves and removals
// through ImageList::ApplyRowOrder first and looks up positions for the marks afterwards, because
// the replay can change them. A new master is only reported as a position.
void ImageList::FillListBox(CheckListSink& sink, uint32_t flags) const
{
    const uint32_t view = sink.ViewFlags();
    uint32_t mode = 0;
    if (view & ListRowsFullPath)
        mode |= AlignTextFullPath;
    if (view & ListRowsIndex)
        mode |= AlignTextIndex;
    if (flags & ListRowsNoUnitScale)
        mode |= AlignTextNoUnitScale;
    for (int32_t n = 0; n < Count(); ++n) {
        const int32_t p = FindByNumber(n);
        if (p < 0)
            continue;  // a gap in the numbers of a damaged list
        const ImageListEntry e = GetEntry(p);
        std::string text;
        // The position travels in the bits from 8 up: p = 3 adds 0x300 to the flag bits.
        FormatAlignEntry(e, Name(p), text, mode + (static_cast<uint32_t>(p) << 8));
        sink.AddRow(text, e.IsMarked(), IsMasterAt(p));
    }
}

void ImageList::RateAll(bool inBlock, const double weights[6], int mode, int32_t* counts)
{
    for (int32_t p = 0; p < Count(); ++p) {
        if (inBlock && !InBlock(p))
            continue;
        ImageListEntry e = GetEntry(p);
        const int result = RateMismatch(e, weights, mode);
        // The rating worked on a local copy, so the entry is put back whatever the result; a
        // result outside the outcome range is merely not counted.
        PutEntry(p, e);
        if (counts && result >= 0 && result < kRateOutcomes)
            ++counts[result];
    }
}

FileDeletionCheck ImageList::CheckFileDeletion(int32_t p) const
{
    if (p < 0 || p >= Count())
        return FileDeletionCheck::NoEntry;
    const std::string& file = Name(p);
    // The master's position, also while a local image shows (~p).
    const int32_t m = Master_Index >= 0 ? Master_Index : Master_Index < -1 ? ~Master_Index : -1;
    // Tested before the other entries, so MasterFile wins over OtherFrames, also when p is the
    // master itself. Master_Index -3 gives m = 2, while -1 means no master.
    if (m >= 0 && m < Count() && SameFile(Name(m), file))
        return FileDeletionCheck::MasterFile;
    for (int32_t q = 0; q < Count(); ++q)
        if (q != p && SameFile(Name(q), file))
            return FileDeletionCheck::OtherFrames;
    return FileDeletionCheck::Alone;
}

bool ImageList::ApplyRowOrder(const std::vector<ListRowChange>& changes)
{
    bool changed = false;
    // Each change speaks of the numbers as the changes before it left them, so the number is
    // looked up afresh every time and the order must be kept.
    for (const ListRowChange& c : changes) {
        if (c.to < 0) {
            const int32_t before = Count();
            if (RemoveEntry(FindByNumber(c.from)) != before)
                changed = true;
        } else if (c.from != c.to && FindByNumber(c.from) >= 0) {
            MoveNumber(c.from, c.to);
            changed = true;
        }
    }
    return changed;
}

int32_t ImageListChanges::RowToItem(int32_t row) const
{
    return RowBeforeChanges(changes_, row);
}

ListRowsApplied ImageListChanges::Apply(ImageList& list, const std::vector<ListRowState>& rows)
{
    ListRowsApplied done;
    if (rows.empty()) {
        // Read before the removal, which would leave nothing to count. Pending changes are dropped
        // without a replay.
        done.changed = list.Count() > 0;
        list.RemoveEntries(RemoveAllEntries, 0.0);
        changes_.clear();
        return done;
    }
    done.changed = list.ApplyRowOrder(changes_);
    changes_.clear();
    // The position of every number once, not a search per row.
    std::vector<int32_t> positions(rows.size(), -1);
    for (int32_t p = 0; p < list.Count(); ++p) {
        const int32_t n = list.GetEntry(p).Number;
        // Numbers without a row are skipped, and of entries sharing a number the first position
        // wins.
        if (n >= 0 && static_cast<size_t>(n) < rows.size() && positions[static_cast<size_t>(n)] < 0)
            positions[static_cast<size_t>(n)] = p;
    }
    for (size_t j = 0; j < rows.size(); ++j) {
        const int32_t p = positions[j];
        if (p < 0)
            continue;
        ImageListEntry e = list.GetEntry(p);
        if (e.IsMarked() != rows[j].checked) {
            if (rows[j].checked)
                e.Select |= ImageListEntry::kMarked;
            else
                e.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
            list.PutEntry(p, e);
            done.changed = true;
        }
        // If several rows claim the master, the last one is reported.
        if (rows[j].master && p != list.Master_Index)
            done.newMaster = p;
    }
    return done;
}
