// The region list of an image window: rectangles stored as the columns of a
// 4 x n array (x start, x count, y start, y count, y from the bottom row),
// with the conversions to the user's table form (y from the top edge) and
// to the command language's form (negative starts count from the far edge).
#pragma once

#include "base/Arry.h"
#include "imagedoc/ImageSection.h"

#include <cstdint>
#include <string>
#include <utility>

class RegionList : public Arry {
public:
    RegionList() = default;
    RegionList(RegionList&&) noexcept = default;
    RegionList& operator=(RegionList&&) noexcept = default;
    // Takes an array as it was stored (read back unchecked).
    RegionList& operator=(Arry&& stored) noexcept
    {
        Arry::operator=(std::move(stored));
        return *this;
    }

    // Number of regions; 0 when the list is empty or not a 4-row table.
    int32_t Count() const;
    // Stored value row (0..3) of region i.
    double Value(int32_t i, int row) const;
    bool GetRegion(int32_t i, ImageSection& out) const;
    bool SetRegion(int32_t i, const ImageSection& s);
    void AddRegion(const ImageSection& s);
    // Takes an array whose first extent is 4 and whose rank is 1 or 2 (a
    // 4-vector is one region); others are ignored. With append the columns
    // follow the old ones, else they replace the list. Always true.
    bool AppendArray(const Arry& a, bool append);
    bool DeleteRegion(int32_t i);
    // The first region equal to s as integers, or -1.
    int32_t Find(const ImageSection& s) const;
    // Whether a region holds the point (stored form, compared as doubles).
    bool Contains(double x, double y) const;
    void Clear() { Free(); }
    // A copy of the list; false when empty.
    bool CopyTo(Arry& out) const;

    // Every stored value times f, halves rounded up.
    void Scale(double f);
    // Every x start loses dx and every y start dy; a region reaching before
    // the new origin is cut there.
    void Shift(int32_t dx, int32_t dy);

    // The table form against an image of width w and height h: columns
    // (left, top, width, height), counts clipped to the image. Without an
    // image the table is an unconverted copy. False when empty.
    bool ToTable(Arry& table, const uint32_t* size) const;
    // Adds every column (left, top, width, height) of a table clipped to the
    // image; with append a region already present is skipped; without it
    // the list is emptied first. False for an empty table.
    bool SetFromTable(const Arry& table, bool append, uint32_t w, uint32_t h);
    // The command language's form: the array is appended (or replaces the
    // list) unclipped; with an image, the new columns' negative x starts
    // count from the right edge and positive y starts from the top edge.
    // False for an empty array or one that is not a region table.
    bool AddCommandArray(const Arry& a, bool append, const uint32_t* size);
    // "left,top  widthxheight" and the separator for every region that
    // starts inside the image.
    void Format(std::string& out, const char* separator, uint32_t w, uint32_t h) const;
};

// Whether a is a region table: first extent 4, rank 1 or 2.
bool IsRegionTable(const Arry& a);
