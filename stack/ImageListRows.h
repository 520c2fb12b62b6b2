// The image list as a check list the user edits: the rows it shows (one per
// entry, in the order of the entry numbers, with the mark and the master),
// the rating of all entries, and the changes the user makes to the rows
// (moves and removals) until they are written back into the list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImageList;

// Where ImageList::FillListBox puts its rows: the check list of the list
// dialog, or a plain recorder in tests.
class CheckListSink {
public:
    virtual ~CheckListSink() = default;
    // The view bits of the list's model: 0x10 full paths, 0x20 the position
    // index in front of each row.
    virtual uint32_t ViewFlags() const = 0;
    virtual void AddRow(const std::string& text, bool checked, bool master) = 0;
};

// View bits of CheckListSink::ViewFlags and flag bits of FillListBox.
enum ListRowFlags : uint32_t {
    ListRowsFullPath = 0x10,
    ListRowsIndex = 0x20,
    ListRowsNoUnitScale = 0x100,  // no "1.0x" for entries of scale 1
};

// Whether the file of an entry may be deleted along with the entry.
enum class FileDeletionCheck {
    NoEntry,      // no such position
    Alone,        // no other entry uses the file
    OtherFrames,  // other entries (frames of the same file) use it too
    MasterFile,   // the master's frame is in it: never deleted
};

// One row of the check list when the changes are written back.
struct ListRowState {
    bool checked = false;
    bool master = false;
};

// A row moved from `from` to `to`, or removed when `to` is -1.
struct ListRowChange {
    int32_t from;
    int32_t to;
};

// What writing the rows back did.
struct ListRowsApplied {
    bool changed = false;      // an entry moved, went or changed its mark
    int32_t newMaster = -1;    // the position that is to become the master
};

// The user's pending changes of the rows, in the order they were made.
class ImageListChanges {
public:
    void Record(int32_t from, int32_t to) { changes_.push_back({from, to}); }
    const std::vector<ListRowChange>& Changes() const { return changes_; }
    bool Empty() const { return changes_.empty(); }
    void Clear() { changes_.clear(); }

    // The entry number row `row` shows: the changes undone from the last to
    // the first.
    int32_t RowToItem(int32_t row) const;

    // Writes the changes into the list: removals and moves in their order,
    // then every row's check into the mark of the entry with the row's
    // number. No rows at all: every entry goes. The changes are cleared.
    // The master row is only reported (newMaster) since choosing a master
    // rebases the alignment of every entry, which is the window's.
    ListRowsApplied Apply(ImageList& list, const std::vector<ListRowState>& rows);

private:
    std::vector<ListRowChange> changes_;
};
