// The bad-pixel map: defective pixels, rows and columns of a sensor with the
// crop margins of its frames, stored in the 8-byte elements of a rank-1
// double array (counts as doubles, records little-endian field by field),
// built from a list of records, searched by column groups and used to repair
// decoded images and raw frames from their neighbours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Arry;
class croppedI;

// One listed defect: x = -1 stands for every column of row y, y = -1 for
// every row of column x. mask bit 0 red, bit 1 green, bit 2 blue.
struct BadPixel {
    int16_t x = 0;
    int16_t y = 0;
    uint8_t mask = 7;
};

// Pixels cut from each edge of the picture as shown.
struct CropMargins {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    // Zero as the map stores them (16-bit values).
    bool IsZero() const;
};

// Sort order of the records: x first, then y, where a 16-bit value v sorts as
// (v + 1) mod 65536 (-1 first, 32767 last among the non-negative values).
// Negative, zero or positive like a qsort comparator.
int CompareBadPixels(const BadPixel& a, const BadPixel& b);

// Element layout: 0 n, 1 k (extra elements, written 0), 2 the margins as
// four u16 (left, right, top, bottom), 3 + k .. the n pixel records
// {x i16, y i16, mask u8, 3 zero bytes}, then g, then g group records
// {x u16, count u16, first record i32}.
constexpr size_t kBadPixelHeadElements = 3;

// Makes the map a compact rank-1 double array of n + g + 4 zeroed elements
// with the counts set; returns the crop element (element 2).
uint8_t* AllocBadPixelMap(uint32_t n, uint32_t g, Arry& map);

// Sets the map's crop (see the cpp); true when the map changed.
bool SetBadPixelCrop(const CropMargins* margins, Arry& map);

// Number of pixel records of a map (element 0), 0 for none or a damaged map.
uint32_t BadPixelCount(const Arry& map);

class BadPixelCursor {
public:
    // Reads a map's counts; a damaged map (counts beyond its elements,
    // groups outside the records, elements not of 8 contiguous bytes) reads
    // as listing no pixels. ArryError 7 when the map is not one-dimensional.
    explicit BadPixelCursor(const Arry& map);

    // Sorts, compacts and stores a list as the map (freed when nothing
    // remains and the margins are zero); the cursor then reads the new map.
    void Build(std::vector<BadPixel> list, const CropMargins* margins, Arry& map);

    CropMargins GetCrop() const;
    uint32_t Count() const { return count_; }
    BadPixel Record(uint32_t i) const;

    // Channel mask of picture pixel (x, y), 0 when it is not defective.
    uint8_t Lookup(int32_t y, int32_t x);

    // Repairs a decoded image (a rank-2 array of packed pixels) in place;
    // false when the map lists no pixels or the image is empty or not of
    // doubles. ArryError 7 when the image is not two-dimensional.
    bool RepairImage(const Arry& image);

    // Repairs a raw frame (rows in file order, the whole frame) in place;
    // false when the map lists no pixels.
    bool RepairRaw(croppedI& frame, bool mono);

private:
    struct Group {
        uint16_t x;
        uint16_t count;
        int32_t first;
    };

    void Attach(const Arry& map);
    void RepairElements(uint8_t* first, int32_t width, int32_t height, int64_t xStep,
                        int64_t rowStep);
    Group GroupAt(uint32_t i) const;
    bool FindColumnGroup(int32_t x, Group& out);
    // Calls fn(x, y, mask) for each record expanded to the pixels of a
    // width x height frame (rows and columns spread, outside skipped).
    template <typename Fn> void ForEachPixel(int32_t width, int32_t height, Fn fn) const;

    const uint8_t* crop_ = nullptr;
    const uint8_t* records_ = nullptr;
    uint32_t count_ = 0;
    const uint8_t* groups_ = nullptr; // column groups, without the row group
    uint32_t groupCount_ = 0;
    bool hasRowGroup_ = false;
    Group rowGroup_ = {0, 0, 0};
    uint32_t hint_ = 0;
};
