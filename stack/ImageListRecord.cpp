// The image list as record type 38 of a data file: the file-list record
// whose 172-byte head carries the list's settings in groups. Older records
// leave groups out, the present ones following each other without gaps, and
// hold some limits in whole units instead of 1/256.
#include "stack/ImageList.h"

#include <cstring>

#include "base/LeBytes.h"
#include "data/xdfile.h"

namespace {

// Group flags of the head.
constexpr uint32_t kActive = 0x1;
constexpr uint32_t kSection1 = 0x4;
constexpr uint32_t kStacking = 0x8;
constexpr uint32_t kSelectLimit = 0x10;
constexpr uint32_t kGain = 0x20;
constexpr uint32_t kRange = 0x40;
constexpr uint32_t kVariance = 0x80;
constexpr uint32_t kFineLimits = 0x100;
constexpr uint32_t kKappa = 0x200;
constexpr uint32_t kAllGroups = 0x3FC;

void PutSection(uint8_t* p, const SubFieldRange section[2])
{
    for (int a = 0; a < 2; ++a) {
        PutU32LE(p + 12 * a, section[a].start);
        PutU32LE(p + 12 * a + 4, section[a].count);
        PutU32LE(p + 12 * a + 8, section[a].step);
    }
}

void GetSection(const uint8_t* p, SubFieldRange section[2])
{
    for (int a = 0; a < 2; ++a) {
        section[a].start = GetU32LE(p + 12 * a);
        section[a].count = GetU32LE(p + 12 * a + 4);
        section[a].step = GetU32LE(p + 12 * a + 8);
    }
}

uint16_t WholeTo256(uint16_t v)
{
    return static_cast<uint16_t>(v << 8);
}

}  // namespace

void ImageList::FillHead(uint8_t* h) const
{
    FillHeader(h);
    PutSection(h + 12, Sections[0]);
    PutI32LE(h + 36, Master_Index);
    PutU32LE(h + 40, kAllGroups | (Is_Active ? kActive : 0));
    PutU16LE(h + 44, Dark_Intensity_Limit);
    PutU16LE(h + 46, Dark_Difference_Limit);
    PutSection(h + 48, Sections[1]);
    PutU16LE(h + 72, StackOptions);
    PutI16LE(h + 74, StackScaling);
    PutU32LE(h + 76, MixLimitLow);
    PutU32LE(h + 80, MixLimitHigh);
    PutF32LE(h + 84, static_cast<float>(MixWeight));
    PutF32LE(h + 88, SelectLimit);
    PutU16LE(h + 92, ZeroOffset);
    PutU16LE(h + 94, SigmaKappa);
    PutF32LE(h + 96, NormalGain);
    PutI32LE(h + 100, AlignPosition);
    PutI32LE(h + 104, RangeFirst);
    PutI32LE(h + 108, RangeLast);
    PutI16LE(h + 112, VarianceClipHigh);
    PutU16LE(h + 114, VarianceClipLow);
}

void ImageList::ReadHead(const uint8_t* h)
{
    const uint32_t groups = GetU32LE(h + 40);
    GetSection(h + 12, Sections[0]);
    Master_Index = GetI32LE(h + 36);
    Is_Active = (groups & kActive) != 0;
    Dark_Intensity_Limit = GetU16LE(h + 44);
    Dark_Difference_Limit = GetU16LE(h + 46);
    size_t at = 48;
    // A group is taken only when it lies inside the head.
    auto take = [&](uint32_t group, size_t size) {
        return (groups & group) && at + size <= DroppedFiles::kHeaderSize;
    };
    if (take(kSection1, 24)) {
        GetSection(h + at, Sections[1]);
        at += 24;
    } else {
        ResetSections(1);
    }
    if (take(kStacking, 16)) {
        StackOptions = GetU16LE(h + at);
        StackScaling = GetI16LE(h + at + 2);
        MixLimitLow = static_cast<uint16_t>(GetU32LE(h + at + 4));
        MixLimitHigh = static_cast<uint16_t>(GetU32LE(h + at + 8));
        MixWeight = GetF32LE(h + at + 12);
        at += 16;
        // The selection limit, the zero offset and a 16-bit slot that holds
        // the sigma kappa when group 0x200 says so.
        if (take(kSelectLimit, 8)) {
            SelectLimit = GetF32LE(h + at);
            ZeroOffset = GetU16LE(h + at + 4);
            if (groups & kKappa)
                SigmaKappa = GetU16LE(h + at + 6);
            at += 8;
        }
    }
    // A scale index outside the table would be used to index it.
    if (StackScaling < 0 || StackScaling >= kStackScalingCount)
        StackScaling = 0;
    if (take(kGain, 8)) {
        NormalGain = GetF32LE(h + at);
        AlignPosition = GetI32LE(h + at + 4);
        at += 8;
    } else {
        NormalGain = 1.0f;
        AlignPosition = -1;
    }
    if (take(kRange, 8)) {
        RangeFirst = GetI32LE(h + at);
        RangeLast = GetI32LE(h + at + 4);
        at += 8;
    } else {
        RangeFirst = 1;
        RangeLast = 0;
    }
    if (take(kVariance, 4)) {
        VarianceClipHigh = GetI16LE(h + at);
        VarianceClipLow = GetU16LE(h + at + 2);
        if (!(groups & kKappa))
            SigmaKappa = static_cast<uint16_t>(VarianceClipHigh);
        at += 4;
    } else {
        ZeroOffset = WholeTo256(ZeroOffset);
        Dark_Difference_Limit = WholeTo256(Dark_Difference_Limit);
        VarianceClipHigh = 1000;
        VarianceClipLow = 10000;
        SigmaKappa = 300;
    }
    if (!(groups & kFineLimits)) {
        Dark_Intensity_Limit = WholeTo256(Dark_Intensity_Limit);
        MixLimitLow = WholeTo256(MixLimitLow);
        MixLimitHigh = WholeTo256(MixLimitHigh);
    }
}

const char* ImageList::WriteRecord(xdfile& file, uint16_t key)
{
    uint8_t head[DroppedFiles::kHeaderSize];
    FillHead(head);
    return Write(file, head, kRecordType, key);
}

const char* ImageList::ReadRecord(xdfile& file, int32_t n, uint16_t* keyOut)
{
    const int32_t before = Count();
    uint8_t head[DroppedFiles::kHeaderSize];
    if (const char* error = Read(file, head, n, kRecordType, keyOut)) {
        // A list cut short would carry numbers that are no permutation.
        while (Count() > before)
            RemoveAt(Count() - 1);
        return error;
    }
    if (before > 0) {
        for (int32_t p = before; p < Count(); ++p) {
            ImageListEntry e = GetEntry(p);
            // Stored numbers are not trusted: wrap as the stored word would.
            e.Number = static_cast<int32_t>(static_cast<uint32_t>(e.Number) + static_cast<uint32_t>(before));
            PutEntry(p, e);
        }
        return nullptr;
    }
    ReadHead(head);
    return nullptr;
}

const char* ImageList::LoadRecord(xdfile& file, int32_t n, uint16_t* keyOut)
{
    Clear();
    return ReadRecord(file, n, keyOut);
}
