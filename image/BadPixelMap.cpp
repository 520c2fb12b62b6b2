// Storage of the bad-pixel map in its array elements, building it from a
// list of records, its crop margins and the lookup of a pixel's defective
// channels.
#include "image/BadPixelMap.h"

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LeBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Packs a list of defective pixels with crop margins into one array of 8-byte elements and answers
// per-pixel queries from it. Build sorts and thins the list, writes records and group index, then
// has Attach check the counts and set raw pointers into the array, through which Lookup, Record
// and GetCrop read. The cursor owns none of those bytes, so it must be attached again once the
// array is reallocated or freed.
constexpr size_t kElem = 8;

// The map's elements when they are 8 contiguous bytes each, else null; size
// receives their number.
uint8_t* MapElements(const Arry& map, size_t& size)
{
    size = 0;
    // Tested before the rank, so that an empty map reads as no elements instead of raising the
    // dimension error.
    if (map.IsEmpty())
        return nullptr;
    if (map.Rank() != 1)
        throw ArryError(ArryErrorCode::Only1D, &map, 0);
    if (map.ElemType() != ArryElemType::Double)
        return nullptr;
    int64_t step = 0;
    uint8_t* first = map.FirstElemAddress(&step);
    const uint32_t n = map.GetSize1D();
    // The step matters only from two elements on.
    if (!first || (n > 1 && step != static_cast<int64_t>(kElem)))
        return nullptr;
    size = n;
    return first;
}

// A count stored as a double: a whole number from 0 to limit.
bool ReadCount(double v, size_t limit, uint32_t& out)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // The range must hold before the cast below, because converting an out-of-range double is
    // undefined.
    if (!(v >= 0.0 && v <= static_cast<double>(limit)) || std::floor(v) != v)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

uint16_t SortKey(int32_t v)
{
    // The outer cast drops the carry: -1 gives 65535 + 1 = 65536, stored as 0, while 0 gives 1.
    // Whole rows therefore lead the list and a whole column leads its group, which Build and
    // Lookup rely on.
    return static_cast<uint16_t>(static_cast<uint16_t>(v) + 1u);
}

bool CropIsZero(const uint8_t* crop)
{
    for (int i = 0; i < 8; ++i)
        if (crop[i])
            return false;
    return true;
}

// A null m writes four zeros. Values keep their low 16 bits, so 65536 is stored as 0, in agreement
// with CropMargins::IsZero.
void PutCrop(uint8_t* crop, const CropMargins* m)
{
    const int32_t v[4] = {m ? m->left : 0, m ? m->right : 0, m ? m->top : 0, m ? m->bottom : 0};
    for (int i = 0; i < 4; ++i)
        PutU16LE(crop + 2 * i, static_cast<uint16_t>(v[i]));
}

} // namespace

bool CropMargins::IsZero() const
{
    return static_cast<uint16_t>(left) == 0 && static_cast<uint16_t>(right) == 0 &&
           static_cast<uint16_t>(top) == 0 && static_cast<uint16_t>(bottom) == 0;
}

int CompareBadPixels(const BadPixel& a, const BadPixel& b)
{
    const int ax = SortKey(a.x), bx = SortKey(b.x);
    if (ax != bx)
        return ax < bx ? -1 : 1;
    const int ay = SortKey(a.y), by = SortKey(b.y);
    if (ay != by)
        return ay < by ? -1 : 1;
    return 0;
}

// With n = 5 and g = 2 the map has 11 elements: three head elements, records in 3 to 7, g in 8 and
// groups in 9 and 10. Element 1 stays 0 from the memset.
uint8_t* AllocBadPixelMap(uint32_t n, uint32_t g, Arry& map)
{
    map.Init1D(ArryElemType::Double, n + g + 4);
    uint8_t* e = map.Data();
    std::memset(e, 0, (static_cast<size_t>(n) + g + 4) * kElem);
    PutF64LE(e, n);
    PutF64LE(e + kElem * (kBadPixelHeadElements + n), g);
    return e + 2 * kElem;
}

uint32_t BadPixelCount(const Arry& map)
{
    return BadPixelCursor(map).Count();
}

bool SetBadPixelCrop(const CropMargins* margins, Arry& map)
{
    size_t size = 0;
    uint8_t* e = MapElements(map, size);
    const bool hasMap = size > kBadPixelHeadElements;
    if (!margins || margins->IsZero()) {
        if (!hasMap)
            return false;
        uint8_t* crop = e + 2 * kElem;
        if (CropIsZero(crop))
            return false;
        // A map that reads as listing no pixels is freed whole; otherwise only the margins are
        // cleared and the records stay.
        if (BadPixelCount(map) > 0)
            PutCrop(crop, nullptr);
        else
            map.Free();
        return true;
    }
    if (!hasMap) {
        PutCrop(AllocBadPixelMap(0, 0, map), margins);
        return true;
    }
    uint8_t* crop = e + 2 * kElem;
    uint8_t wanted[8];
    PutCrop(wanted, margins);
    bool changed = false;
    for (int i = 0; i < 8; i += 2) {
        // Compared as stored, in 16 bits: a margin of 65541 over a stored 5 is no change.
        if (GetU16LE(crop + i) != GetU16LE(wanted + i)) {
            PutU16LE(crop + i, GetU16LE(wanted + i));
            changed = true;
        }
    }
    return changed;
}

BadPixelCursor::BadPixelCursor(const Arry& map)
{
    Attach(map);
}

void BadPixelCursor::Attach(const Arry& map)
{
    // Everything is emptied first, so each early return below leaves a cursor that lists nothing.
    crop_ = nullptr;
    records_ = nullptr;
    count_ = 0;
    groups_ = nullptr;
    groupCount_ = 0;
    hasRowGroup_ = false;
    hint_ = 0;
    size_t size = 0;
    const uint8_t* e = MapElements(map, size);
    if (size <= kBadPixelHeadElements)
        return;
    // Set before the counts are checked, so the margins stay readable when the counts are refused.
    crop_ = e + 2 * kElem;
    uint32_t n = 0, k = 0, g = 0;
    if (!ReadCount(GetF64LE(e), size, n) || !ReadCount(GetF64LE(e + kElem), size, k))
        return;
    const size_t gIndex = kBadPixelHeadElements + static_cast<size_t>(k) + n;
    // The index test comes first: it keeps the read inside the array and the subtraction from
    // wrapping below zero.
    if (gIndex >= size || !ReadCount(GetF64LE(e + kElem * gIndex), size - gIndex - 1, g))
        return;
    // Every group must lie inside the records, or lookups would read beyond
    // them; a damaged map lists nothing.
    const uint8_t* groups = e + kElem * (gIndex + 1);
    for (uint32_t i = 0; i < g; ++i) {
        const uint8_t* p = groups + kElem * i;
        const int32_t first = GetI32LE(p + 4);
        if (first < 0 || static_cast<uint64_t>(first) + GetU16LE(p + 2) > n)
            return;
    }
    records_ = e + kElem * (kBadPixelHeadElements + k);
    count_ = n;
    groups_ = groups;
    groupCount_ = g;
    if (g > 0 && GetU16LE(groups) == 0xFFFF) {
        hasRowGroup_ = true;
        // Has to be read before groups_ moves on. Afterwards index 0 is the first column group,
        // and FindColumnGroup never meets the row group.
        rowGroup_ = GroupAt(0);
        groups_ += kElem;
        groupCount_ -= 1;
    }
}

BadPixelCursor::Group BadPixelCursor::GroupAt(uint32_t i) const
{
    const uint8_t* p = groups_ + kElem * i;
    return {GetU16LE(p), GetU16LE(p + 2), GetI32LE(p + 4)};
}

// The index is not checked; it must be below Count().
BadPixel BadPixelCursor::Record(uint32_t i) const
{
    const uint8_t* p = records_ + kElem * i;
    BadPixel r;
    r.x = static_cast<int16_t>(GetU16LE(p));
    r.y = static_cast<int16_t>(GetU16LE(p + 2));
    r.mask = p[4];
    return r;
}

CropMargins BadPixelCursor::GetCrop() const
{
    CropMargins m;
    if (crop_) {
        m.left = GetU16LE(crop_);
        m.right = GetU16LE(crop_ + 2);
        m.top = GetU16LE(crop_ + 4);
        m.bottom = GetU16LE(crop_ + 6);
    }
    return m;
}

void BadPixelCursor::Build(std::vector<BadPixel> list, const CropMargins* margins, Arry& map)
{
    std::stable_sort(list.begin(), list.end(), [](const BadPixel& a, const BadPixel& b) {
        return CompareBadPixels(a, b) < 0;
    });
    size_t start = 0;
    // Records with both coordinates -1 have the lowest possible keys, so skipping the leading run
    // removes all of them.
    while (start < list.size() && list[start].x == -1 && list[start].y == -1)
        ++start;

    std::vector<BadPixel> kept;
    std::vector<int16_t> rowYs; // the defective rows, ascending in sort order
    int16_t groupX = 0;
    bool groupIsColumn = false;
    for (size_t i = start; i < list.size(); ++i) {
        const BadPixel& r = list[i];
        if (!kept.empty()) {
            BadPixel& last = kept.back();
            if (r.x == last.x && r.y == last.y) {
                // Masks of a repeated position are joined, 1 and 4 giving 5; a zero mask on either
                // side makes it all three channels, 7.
                last.mask = (last.mask && r.mask) ? static_cast<uint8_t>(last.mask | r.mask) : 7;
                continue;
            }
            if (r.x != -1) {
                // The column record has y = -1 and sorts first within its x, so the flag is
                // already set when the column's single pixels arrive.
                if (r.x == groupX && groupIsColumn)
                    continue;
                // Rows sort before every other x, so rowYs is complete and in key order by now. It
                // never holds -1, so a column record is not dropped here.
                if (std::binary_search(rowYs.begin(), rowYs.end(), r.y,
                                       [](int16_t a, int16_t b) { return SortKey(a) < SortKey(b); }))
                    continue;
            }
        }
        // The empty test is needed because groupX starts at 0, a real column: a first record for
        // column 0 would otherwise leave groupIsColumn unset.
        if (kept.empty() || r.x != groupX) {
            groupX = r.x;
            groupIsColumn = r.y == -1;
        }
        if (r.x == -1)
            rowYs.push_back(r.y);
        kept.push_back(r);
    }

    const CropMargins zero;
    const CropMargins& crop = margins ? *margins : zero;
    if (kept.empty() && crop.IsZero()) {
        map.Free();
        Attach(map);
        return;
    }

    // Groups are counted ahead because the array is allocated once at its full size.
    uint32_t g = 0;
    for (size_t i = 0; i < kept.size(); ++i)
        if (i == 0 || kept[i].x != kept[i - 1].x)
            ++g;
    const uint32_t n = static_cast<uint32_t>(kept.size());
    uint8_t* cropElement = AllocBadPixelMap(n, g, map);
    PutCrop(cropElement, &crop);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* p = cropElement + kElem * (1 + i);
        PutU16LE(p, static_cast<uint16_t>(kept[i].x));
        PutU16LE(p + 2, static_cast<uint16_t>(kept[i].y));
        p[4] = kept[i].mask;
    }
    uint8_t* gp = cropElement + kElem * (2 + n);
    for (uint32_t i = 0; i < n;) {
        uint32_t j = i + 1;
        while (j < n && kept[j].x == kept[i].x)
            ++j;
        PutU16LE(gp, static_cast<uint16_t>(kept[i].x));
        // The count fits 16 bits: ys within a group are distinct, and y = -1 occurs only as the
        // sole record of a column, leaving at most 65535.
        PutU16LE(gp + 2, static_cast<uint16_t>(j - i));
        PutI32LE(gp + 4, static_cast<int32_t>(i));
        gp += kElem;
        i = j;
    }
    Attach(map);
}

// Walks from the group found last, so neighbouring x values take few steps; this needs groups in
// ascending key order. With groups at 10, 40 and 90 and the hint on 10, x = 50 walks to 90, fails
// to match and leaves hint_ and out unchanged.
bool BadPixelCursor::FindColumnGroup(int32_t x, Group& out)
{
    if (groupCount_ == 0)
        return false;
    const uint16_t key = SortKey(x);
    uint32_t i = hint_ < groupCount_ ? hint_ : 0;
    if (key < SortKey(static_cast<int16_t>(GroupAt(i).x))) {
        while (i > 0 && key < SortKey(static_cast<int16_t>(GroupAt(i).x)))
            --i;
    } else {
        while (i + 1 < groupCount_ && key > SortKey(static_cast<int16_t>(GroupAt(i).x)))
            ++i;
    }
    const Group grp = GroupAt(i);
    if (SortKey(static_cast<int16_t>(grp.x)) != key)
        return false;
    hint_ = i;
    out = grp;
    return true;
}

// A defective row is tried first, then the column's group. Lookups move hint_, so threads need a
// cursor each.
uint8_t BadPixelCursor::Lookup(int32_t y, int32_t x)
{
    const int16_t y16 = static_cast<int16_t>(y);
    if (hasRowGroup_) {
        for (int32_t i = rowGroup_.count - 1; i >= 0; --i) {
            const BadPixel r = Record(static_cast<uint32_t>(rowGroup_.first + i));
            if (r.y == y16) {
                if (r.mask)
                    return r.mask;
                // A row record with mask 0 decides nothing, and the column search still runs.
                break;
            }
        }
    }
    Group grp;
    if (!FindColumnGroup(x, grp))
        return 0;
    const BadPixel head = Record(static_cast<uint32_t>(grp.first));
    // A whole-column record answers for every y. Past this point no y is -1, so plain unsigned
    // order equals the stored order and the binary search holds.
    if (head.y == -1)
        return head.mask;
    // Binary search in the group; ys compared as unsigned 16-bit values.
    const uint16_t key = static_cast<uint16_t>(y);
    int32_t lo = 0, hi = grp.count - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const BadPixel r = Record(static_cast<uint32_t>(grp.first + mid));
        const uint16_t ry = static_cast<uint16_t>(r.y);
        if (ry == key)
            return r.mask;
        if (ry < key)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}
