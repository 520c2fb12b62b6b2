// The data-set store of a session as a document: the sets with their default
// layouts, the active set and the insert position, names, modified and
// changed marks, and the notices that tell the windows about each change
// through an observer. The client window owns one and shows it.
#pragma once

#include <cstdint>

#include "data/ColorPalette.h"
#include "data/DDataHead.h"
#include "data/MoveRecord.h"

class IndexList;

// Flag bits the store gives a data set.
enum ClientSetFlags : uint32_t {
    CSF_Modified = 0x1,      // changes not yet saved to a file
    CSF_Changed = 0x2,       // the windows are to redraw the set
    CSF_Imported = 0x4,      // loaded by the running import
    CSF_InSavedFile = 0x8,   // belongs to the xdf file saved last
    CSF_NameChanged = 0x20,
    // Marks the sets a data view is to show. Its own bit: the xdf file mark
    // above must survive every data view that is opened meanwhile.
    CSF_DataViewMark = 0x40,
};

// A change notice of the data sets as the windows receive it: a notice with
// flags, the renumbering after sets were inserted, moved or deleted, or the
// announcement that a set is about to go.
struct DataNotice {
    enum Kind { Changed, Renumbered, SetRemoval } kind = Changed;
    uint32_t flags = 0;
    MoveRecord record;
    int32_t set = 0;
};

// What the store tells the one who shows it.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    // Every change notice, in the order the store sends them.
    virtual void DataNoticeSent(const DataNotice& notice) = 0;
    // The active set became set n.
    virtual void ActiveSetChanged(int32_t n) = 0;
};

class DataSetStore : public DDataHead {
public:
    DataSetStore() = default;

    // Null: nobody listens. The observer must outlive the store or be reset.
    void SetObserver(DataSetObserver* observer) { observer_ = observer; }

    // Positions count from 0.
    int32_t ActiveSet() const { return activeSet_; }
    int32_t InsertPosition() const { return insertPosition_; }
    void SetInsertPosition(int32_t p) { insertPosition_ = p; }
    const ColorPalette& Palette() const { return palette_; }
    ColorPalette& Palette() { return palette_; }
    // Whether the sets changed since the project was last saved.
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    // Set n exists afterwards (empty sets appended as needed).
    bool EnsureSet(int n);
    // Makes room at n when set n holds data: an empty set is put before it.
    bool FreeSlot(int n);
    // n empty sets before at, each with the default layout of its position.
    bool InsertSets(unsigned at, int n);
    bool MoveSets(int from, int to, unsigned n);
    // Deletes up to n sets from at, always keeping one; the active set
    // follows.
    bool DeleteSets(unsigned at, unsigned n);
    // The name as far as the set's title keeps it (79 stored bytes, see
    // QuelmoData; null: empty); false when it was the name.
    bool SetSetName(int n, const char* name);
    // ", " and text appended; false for an empty text or a name of 77 stored
    // bytes or more.
    bool AppendToSetName(int n, const char* text);
    bool SelectActiveSet(unsigned n);
    // The active set moved by a signed step, held inside the store (step 0
    // re-selects the active set).
    void StepActiveSet(int32_t step);
    // The modified mark of sets; true when any changed.
    bool MarkSets(const IndexList& sets, bool on);
    bool MarkSet(int n, bool on);
    bool MarkSetQuiet(int n, bool on);
    // Publishes a change of set n (and of the sets sharing its arrays).
    void ShowSet(int n, bool withSharers);
    void MarkChangedAndNotify(int n, bool withSharers);
    void MarkChanged(int n, bool withSharers);
    void NotifyDataChanged(bool flag);

    // The change notices to the windows.
    void NotifyWindows(uint32_t flags);
    void SendRenumbering(int32_t first, int32_t second, int32_t count);
    void AnnounceSetRemoval(int32_t n);

private:
    // Clears the bits on all sets and sets them on set n.
    void FlagOnly(int n, uint32_t bits, bool withSharers);
    void ApplyDefaultLayout(QuelmoData& set, uint32_t index) const;
    void Publish(const DataNotice& notice);

    int32_t activeSet_ = 0;
    int32_t insertPosition_ = 0;
    bool modified_ = false;
    ColorPalette palette_;
    DataSetObserver* observer_ = nullptr;
};
