// The image list's settings, counts and queries, selection for the batch
// jobs and marking. Entries are kept in their stored form; each operation
// decodes the entries it works on.
#include "stack/ImageList.h"

#include <algorithm>
#include <cmath>

#include "align/MatchSettings.h"
#include "base/LeBytes.h"
#include "base/TextEncoding.h"

namespace {

// Byte offset of the entry number within an entry's stored fixed part. ImageListEdit.cpp writes
// numbers through its own constant of the same value, so the two must change together.
constexpr int kNumberAt = 204;

void ResetSection(SubFieldRange section[2])
{
    section[0] = SubFieldRange{};
    section[1] = SubFieldRange{};
}

// |Angle| in degrees folded to 0 .. 180.
double FoldedRotation(const ImageListEntry& e)
{
    // The divisor is pi/180, so radians become degrees. Sign and full turns are dropped first,
    // then the far half is mirrored: 270 and -270 degrees both give 90.
    double a = std::fmod(std::fabs(static_cast<double>(e.Angle)) / 0.017453292519943295, 360.0);
    return a >= 180.0 ? 360.0 - a : a;
}

// X and Y count 1/256 pixel, hence 256 squared as divisor: X = 768 and Y = 1024 give 9 + 16 = 25.
// No root is taken, so a limit compared with this must be squared too.
double SquaredShift(const ImageListEntry& e)
{
    return (static_cast<double>(e.X) * e.X + static_cast<double>(e.Y) * e.Y) / 65536.0;
}

}  // namespace

ImageList::ImageList(ImageListFrames* view) : DroppedFiles(ImageListEntry::kSize), View(view)
{
    ResetSections(-1);
}

// View stays null and SingleFrameRun 0 from their initialisers, because Assign touches neither.
ImageList::ImageList(const ImageList& other) : DroppedFiles(ImageListEntry::kSize)
{
    Assign(other);
}

// The target keeps its own View and SingleFrameRun.
ImageList& ImageList::operator=(const ImageList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

// Shared by Assign and CopySettings. A new setting has to be added here by hand, or copies
// silently miss it.
void ImageList::CopyFields(const ImageList& o)
{
    Dark_Intensity_Limit = o.Dark_Intensity_Limit;
    Dark_Difference_Limit = o.Dark_Difference_Limit;
    StackOptions = o.StackOptions;
    StackScaling = o.StackScaling;
    MixLimitLow = o.MixLimitLow;
    MixLimitHigh = o.MixLimitHigh;
    MixWeight = o.MixWeight;
    SelectLimit = o.SelectLimit;
    ZeroOffset = o.ZeroOffset;
    NormalGain = o.NormalGain;
    AlignPosition = o.AlignPosition;
    RangeFirst = o.RangeFirst;
    RangeLast = o.RangeLast;
    VarianceClipHigh = o.VarianceClipHigh;
    VarianceClipLow = o.VarianceClipLow;
    SigmaKappa = o.SigmaKappa;
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 2; ++a)
            Sections[s][a] = o.Sections[s][a];
    Master_Index = o.Master_Index;
    Is_Active = o.Is_Active;
}

void ImageList::Assign(const ImageList& other)
{
    DroppedFiles::operator=(other);
    CopyFields(other);
}

// Master_Index comes along without the entries, so afterwards it names a position in this list's
// own entries.
void ImageList::CopySettings(const ImageList& other)
{
    CopyFields(other);
}

void ImageList::ResetSections(int32_t n)
{
    if (n == 0 || n == 1) {
        ResetSection(Sections[n]);
        return;
    }
    ResetSection(Sections[0]);
    ResetSection(Sections[1]);
}

// The result is a decoded copy; changes to it reach the list only through PutEntry.
ImageListEntry ImageList::GetEntry(int32_t p) const
{
    const uint8_t* prefix = Prefix(p);
    return prefix ? ImageListEntry::Decode(prefix) : GetDefaultEntry();
}

void ImageList::PutEntry(int32_t p, const ImageListEntry& entry)
{
    if (uint8_t* prefix = Prefix(p))
        entry.Encode(prefix);
}

// Reads the one field without decoding the entry, which keeps the searches by number cheap. There
// is no range check: p must lie inside the list.
int32_t ImageList::NumberAt(int32_t p) const
{
    return GetI32LE(Prefix(p) + kNumberAt);
}

bool ImageList::MarkedOrMaster(int32_t p) const
{
    return IsMasterAt(p) || GetEntry(p).IsMarked();
}

int32_t ImageList::CountWithoutMaster() const
{
    // A master that is only remembered (negative Master_Index) is not subtracted.
    return Count() - (HasMaster() ? 1 : 0);
}

int32_t ImageList::CountAligned() const
{
    int32_t n = 0;
    for (int32_t p = 0; p < Count(); ++p)
        if (!IsMasterAt(p) && GetEntry(p).IsAligned())
            ++n;
    return n;
}

int32_t ImageList::CountUnaligned() const
{
    // Both counts leave out the master, so the difference is the unaligned entries other than it.
    return CountWithoutMaster() - CountAligned();
}

int32_t ImageList::CountSelected(bool inBlock) const
{
    if (!Is_Active)
        return 0;
    int32_t first = 0;
    int32_t end = Count();
    // The result can be ignored: without an active block GetRange delivers the whole list.
    if (inBlock)
        GetRange(first, end);
    int32_t n = 0;
    for (int32_t p = first; p < end; ++p)
        if (MarkedOrMaster(p))
            ++n;
    return n;
}

bool ImageList::HasMaster() const
{
    return Master_Index >= 0 && Master_Index < Count();
}

std::optional<ImageListEntry> ImageList::GetMaster() const
{
    if (!HasMaster())
        return std::nullopt;
    return GetEntry(Master_Index);
}

std::optional<std::string> ImageList::GetMasterName() const
{
    if (!HasMaster())
        return std::nullopt;
    return Name(Master_Index);
}

int32_t ImageList::GetMasterNumber() const
{
    // Undoes the ~p form: Master_Index -4 stands for position 3.
    int32_t p = Master_Index < 0 ? ~Master_Index : Master_Index;
    if (p >= Count())
        return -1;
    int32_t number = NumberAt(p);
    // The number carries the same encoding as the index, so a remembered master with number 5 is
    // reported as -6.
    return Master_Index < 0 ? ~number : number;
}

// Turns an entry number into its position, or -1. If a number occurs twice, the position probed
// first wins, so n+1 goes before n.
int32_t ImageList::FindByNumber(int32_t number) const
{
    if (number < 0)
        return -1;
    const int64_t count = Count();
    // Numbers mostly sit at their own position or one off: look at n+1, n,
    // n+2, n-1, ... outwards, linearly once one side runs out.
    int64_t up = static_cast<int64_t>(number) + 1;
    // 64-bit positions keep number + 1 from overflowing at the largest int32_t.
    int64_t down = number;
    if (down >= count) {
        // Beyond the list only the side below it remains.
        up = count;
        // Number 12 in a list of 10 starts at position 9 and walks down to 0; an empty list gives
        // -1 here and skips the loop.
        down = count - 1;
    }
    while (up < count || down >= 0) {
        if (up < count && NumberAt(static_cast<int32_t>(up)) == number)
            return static_cast<int32_t>(up);
        if (down >= 0 && down < count && NumberAt(static_cast<int32_t>(down)) == number)
            return static_cast<int32_t>(down);
        ++up;
        --down;
    }
    return -1;
}

int32_t ImageList::FindEntry(const ImageListEntry& entry, const std::string& name, int32_t start,
                             uint32_t flags) const
{
    // The first match at or after start is returned, so a caller finds the next one by passing the
    // result plus 1.
    for (int32_t p = std::max(start, 0); p < Count(); ++p) {
        if (!NamesEqualNoCase(Name(p), name))
            continue;
        ImageListEntry e = GetEntry(p);
        if ((flags & 0x4) && e.Frameindex != entry.Frameindex)
            continue;
        if ((flags & 0x8) && e.Number != entry.Number)
            continue;
        return p;
    }
    return -1;
}

bool ImageList::IsBlockActive() const
{
    // The unset value is a marker and must be excluded before its bits are read as options. The
    // initial range 1 to 0 counts as no block.
    return StackOptions != kStackOptionsUnset && (StackOptions & StackOptBlock) &&
           static_cast<uint32_t>(RangeLast) >= static_cast<uint32_t>(RangeFirst);
}

bool ImageList::GetRange(int32_t& first, int32_t& end) const
{
    if (!IsBlockActive()) {
        first = 0;
        end = Count();
        return false;
    }
    // Every walk over the block stays inside the list.
    first = std::clamp(RangeFirst - 1, 0, Count());
    // The 1-based inclusive range becomes a 0-based half-open one: 3 to 5 gives first = 2 and end
    // = 5, positions 2, 3 and 4. Using first as lower bound keeps end from falling below it.
    end = std::clamp(RangeLast, first, Count());
    return true;
}

bool ImageList::InBlock(int32_t p) const
{
    return !IsBlockActive() || (RangeFirst - 1 <= p && p <= RangeLast - 1);
}

uint32_t ImageList::GetStackOptions(bool wantAll) const
{
    if (StackOptions != kStackOptionsUnset)
        return StackOptions;
    int32_t selected = 0;
    if (Is_Active)
        for (int32_t p = 0; p < Count(); ++p)
            if (MarkedOrMaster(p))
                ++selected;
    // The master counts as selected by itself, so with a master a second, marked entry is needed
    // before the default options apply.
    if (selected >= (HasMaster() ? 2 : 1))
        return kStackOptionsDefault;
    return wantAll ? 0x11084u : 0x10080u;
}

// Takes an entry number and returns its position, or -1 when the frame is not to be used. A
// non-zero bgLimit tells the caller that the frame passed only for the background; bgLimit is left
// untouched when the number is not found.
int32_t ImageList::SelectForStack(int32_t number, uint16_t& bgLimit, bool skipMaster) const
{
    int32_t p = FindByNumber(number);
    if (p < 0)
        return -1;
    bgLimit = 0;
    if (IsMasterAt(p))
        return skipMaster ? -1 : p;
    const uint32_t options = GetStackOptions(false);
    ImageListEntry e = GetEntry(p);
    if (!e.IsMarked()) {
        if (!(options & StackOptUnmarked))
            return -1;
        // Alignment is asked only of unmarked entries; a marked one gets through without it.
        if (!(options & StackOptUnaligned) && !e.IsAligned())
            return -1;
    }
    // SelectLimit is in whole units and Mismatch in 1/256: at limit 1.0 a Mismatch of 256 passes
    // and 257 does not.
    if (!(options & StackOptSelectLimit) || SelectLimit >= e.Mismatch / 256.0)
        return p;
    // Beyond the selection limit the frame may still serve the background.
    if (e.Mismatch >= Dark_Difference_Limit)
        return -1;
    // With SelectLimit 1.0 and Dark_Difference_Limit 512, a Mismatch of 300 arrives here, while
    // 600 was refused above.
    bgLimit = Dark_Intensity_Limit;
    return p;
}

int32_t ImageList::SelectForAlign(int32_t number, uint32_t flags) const
{
    int32_t p = FindByNumber(number);
    if (p < 0 || IsMasterAt(p))
        return -1;
    ImageListEntry e = GetEntry(p);
    if ((flags & MatchFlagSkipMarked) && e.IsMarked())
        return -1;
    if ((flags & MatchFlagSkipAligned) && e.IsAligned())
        return -1;
    return p;
}

void ImageList::SetBlock(int32_t first, int32_t last)
{
    // The marker has to become real options before a single bit is changed. This happens even when
    // the call only switches the block off.
    if (StackOptions == kStackOptionsUnset)
        StackOptions = kStackOptionsDefault;
    if (first == 0 && last == 0) {
        StackOptions &= static_cast<uint16_t>(~StackOptBlock);
        return;
    }
    // The end is fixed at the present count, so entries appended later lie outside the block.
    if (last == 0)
        last = Count();
    RangeFirst = first;
    RangeLast = last;
    StackOptions |= StackOptBlock;
}

void ImageList::MarkEntries(int32_t op, double limit, bool inBlock)
{
    int32_t first = 0;
    int32_t end = Count();
    if (inBlock)
        GetRange(first, end);
    for (int32_t p = first; p < end; ++p) {
        ImageListEntry e = GetEntry(p);
        // Only ever sets the mark: entries that miss the criterion keep the mark they had. The
        // unmark operations likewise only clear, so successive calls can widen or narrow a
        // selection.
        auto mark = [&e](bool on) {
            if (on)
                e.Select |= ImageListEntry::kMarked;
        };
        auto unmark = [&e](bool off) {
            if (off)
                e.Select &= static_cast<uint16_t>(~ImageListEntry::kMarked);
        };
        switch (op) {
        case MarkAll: mark(true); break;
        case MarkReset:
            e.ResetToDefault();
            e.Number = p;
            break;
        case MarkInvert: e.Select ^= ImageListEntry::kMarked; break;
        case MarkForgetSize: e.Width = 0; break;
        case MarkByMismatch: mark(e.Mismatch / 256.0 <= limit); break;
        case MarkByShift: mark(SquaredShift(e) <= limit); break;
        case MarkByRotation: mark(FoldedRotation(e) <= limit); break;
        case MarkRenumber: e.Number = p; break;
        case MarkClear: unmark(true); break;
        // Exact complement of MarkByMismatch: at limit 2.0 a Mismatch of 512 is marked there and
        // left alone here.
        case UnmarkByMismatch: unmark(e.Mismatch / 256.0 > limit); break;
        case UnmarkByShift: unmark(SquaredShift(e) > limit); break;
        case UnmarkByRotation: unmark(FoldedRotation(e) > limit); break;
        // An unknown operation leaves before the first PutEntry, so the list is unchanged.
        default: return;
        }
        PutEntry(p, e);
    }
}

void ImageList::ScaleShifts(double f)
{
    for (int32_t p = 0; p < Count(); ++p) {
        ImageListEntry e = GetEntry(p);
        e.ScaleShift(f);
        // The stored width is dropped for every entry but the master, as MarkForgetSize does.
        if (!IsMasterAt(p))
            e.Width = 0;
        PutEntry(p, e);
    }
}
