// The image list: the frames of one series (each a file name behind its
// ImageListEntry) with the stacking settings (option word, limits, output
// scale, block range) and two image sections; selection for the batch jobs,
// marking, removing, choosing the master, and the stored list record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/ArryDim.h"
#include "data/DroppedFiles.h"
#include "stack/ImageListEntry.h"
#include "stack/StackOptions.h"

class CheckListSink;
enum class FileDeletionCheck;
class ImageListFrames;
class d2DSet;
class RecycleBin;
struct ListRowChange;
class xdfile;

// Operations of ImageList::MarkEntries.
enum MarkOp : int32_t {
    MarkAll = 1,
    MarkReset = 2,           // reset the entry, Number := position
    MarkInvert = 3,
    MarkForgetSize = 4,      // Width := 0
    MarkByMismatch = 5,      // mark when Mismatch/256 <= limit
    MarkByShift = 6,         // mark when the squared shift in pixels <= limit
    MarkByRotation = 7,      // mark when the folded rotation in degrees <= limit
    MarkRenumber = 8,        // Number := position
    MarkClear = 33,
    UnmarkByMismatch = 37,
    UnmarkByShift = 38,
    UnmarkByRotation = 39,
};

// Criteria of ImageList::RemoveEntries.
enum RemoveFlags : uint32_t {
    RemoveUnmarked = 0x1,
    RemoveMissingFiles = 0x2,
    RemoveDuplicates = 0x4,
    RemoveAllEntries = 0x8,
    RemoveByMismatch = 0x10,
    RemoveToRecycleBin = 0x20,
    RemoveUnaligned = 0x40,
};

class ImageList : public DroppedFiles {
public:
    // The record type of the list inside a data file.
    static constexpr uint16_t kRecordType = 38;

    uint16_t Dark_Intensity_Limit = 512;   // 1/256
    uint16_t Dark_Difference_Limit = 0;    // 1/256
    uint16_t StackOptions = kStackOptionsUnset;
    int16_t StackScaling = 0;              // index of StackScaleFactor
    uint16_t MixLimitLow = 0x2800;         // 1/256
    uint16_t MixLimitHigh = 0xA000;        // 1/256
    double MixWeight = 5.0;
    float SelectLimit = 1.0f;              // largest Mismatch in units
    uint16_t ZeroOffset = 512;             // 1/256
    float NormalGain = 1.0f;
    int32_t AlignPosition = -1;
    int32_t RangeFirst = 1;                // 1-based
    int32_t RangeLast = 0;
    int16_t VarianceClipHigh = 1000;       // 1/100 %
    uint16_t VarianceClipLow = 10000;      // 1/100 %, magnitude
    uint16_t SigmaKappa = 300;             // kappa x 100
    SubFieldRange Sections[2][2];          // sections 0 and 1, each X then Y
    int32_t Master_Index = -1;             // ~p: p remembered while a local image shows
    bool Is_Active = false;
    int32_t SingleFrameRun = 0;
    ImageListFrames* View = nullptr;

    explicit ImageList(ImageListFrames* view = nullptr);
    // Copies as Assign does: a copy has no window.
    ImageList(const ImageList& other);
    ImageList& operator=(const ImageList& other);

    // The entries and every field except SingleFrameRun and View.
    void Assign(const ImageList& other);
    // The same fields without the entries.
    void CopySettings(const ImageList& other);
    // n = 0 or 1 resets that section, any other n both.
    void ResetSections(int32_t n);

    // The fixed part of entry p (the default entry beyond the list), and its
    // replacement (nothing beyond the list).
    ImageListEntry GetEntry(int32_t p) const;
    void PutEntry(int32_t p, const ImageListEntry& entry);

    // Counts and queries; the master is a non-negative Master_Index below the count.
    int32_t CountWithoutMaster() const;
    int32_t CountAligned() const;
    int32_t CountUnaligned() const;
    int32_t CountSelected(bool inBlock) const;
    bool HasMaster() const;
    std::optional<ImageListEntry> GetMaster() const;
    std::optional<std::string> GetMasterName() const;
    int32_t GetMasterNumber() const;
    int32_t FindByNumber(int32_t number) const;
    // Flags: 0x4 the frame index and 0x8 the number must match as well.
    int32_t FindEntry(const ImageListEntry& entry, const std::string& name, int32_t start, uint32_t flags) const;
    bool GetRange(int32_t& first, int32_t& end) const;
    bool IsBlockActive() const;
    bool InBlock(int32_t p) const;
    uint32_t GetStackOptions(bool wantAll) const;
    int32_t CheckMasterChange(int32_t p) const;

    // Selection for the batch jobs.
    int32_t SelectForStack(int32_t number, uint16_t& bgLimit, bool skipMaster) const;
    int32_t SelectForAlign(int32_t number, uint32_t flags) const;
    void SetBlock(int32_t first, int32_t last);

    // The master.
    bool SetMaster(int32_t p);
    void SetMasterActive(bool active);
    bool MakeMaster(int32_t p);
    bool SwitchMaster(int32_t p, ImageListEntry* oldAlignment);

    // Editing.
    void MarkEntries(int32_t op, double limit, bool inBlock);
    int32_t RemoveEntry(int32_t p);
    void RemoveNumbers(int32_t a, int32_t b);
    // The number of files that could not be moved to the recycle bin (flag
    // 0x20 needs a bin; without one nothing is deleted and such entries stay).
    int32_t RemoveEntries(uint32_t flags, double limit, RecycleBin* bin = nullptr);
    void MoveNumber(int32_t a, int32_t b);
    // The rows of a drag list (one per order number) moved from `from` to
    // `to` and removed ({from, -1}), replayed in their order on the numbers:
    // the entries keep their positions, so the master and every position
    // held elsewhere still name the same frame after moves. True when an
    // entry moved or went.
    bool ApplyRowOrder(const std::vector<ListRowChange>& changes);
    void SortByNumber();
    void ScaleShifts(double f);
    // RateMismatch with the weights and mode on every entry (of the block
    // when inBlock); counts (kRateOutcomes of them) add up each result.
    void RateAll(bool inBlock, const double weights[6], int mode, int32_t* counts);

    // One row per entry in the order of the numbers, with its mark and the
    // master; flags 0x100 leaves out the "1.0x" of unscaled entries, the
    // sink's view bits choose full paths and the position index.
    void FillListBox(CheckListSink& sink, uint32_t flags) const;
    // Whether the file of entry p can go with it; files are compared by
    // identity, so a link to the master's file is the master's file.
    FileDeletionCheck CheckFileDeletion(int32_t p) const;

    // One quantity of every entry as a data set (kinds 1 .. 71, see the
    // titles in ImageListExport.cpp), in the order of the entry numbers: X
    // the positions, or the seconds since the file of entry number 0 was
    // written when every time can be read relative to it. The number of
    // entries; 0 for an unknown kind or an empty list. ArryError "only for
    // 1D arrays" when the set's X has more than one dimension.
    int32_t ExportColumn(int32_t kind, d2DSet& set, std::string& title) const;

    // Storage as record type 38; the error text or null.
    [[nodiscard]] const char* WriteRecord(xdfile& file, uint16_t key);
    // Appends the stored entries; an empty list also takes the settings.
    [[nodiscard]] const char* ReadRecord(xdfile& file, int32_t n, uint16_t* keyOut);
    [[nodiscard]] const char* LoadRecord(xdfile& file, int32_t n, uint16_t* keyOut);

protected:
    int32_t OnEntryAdded(int32_t p) override;
    bool UpgradePrefix(uint8_t* entry, int32_t missingBytes) override;

private:
    int32_t NumberAt(int32_t p) const;
    bool IsMasterAt(int32_t p) const { return Master_Index >= 0 && Master_Index == p && p < Count(); }
    bool MarkedOrMaster(int32_t p) const;
    // Removes entry p whatever it is: a master hands over to the next entry.
    void EraseEntry(int32_t p);
    void CopyFields(const ImageList& other);
    void ReadHead(const uint8_t* head);
    void FillHead(uint8_t* head) const;
};
