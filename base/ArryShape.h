// Shape and index vectors of any length (ArryShape) and the fixed shape
// literal of up to three extents (ArryDims) that arrays are built from.
#pragma once

#include <cstdint>

class Arry;

class ArryShape {
public:
    ArryShape() = default;
    explicit ArryShape(int32_t n) { Init(n); }
    ArryShape(const ArryShape& other) { Copy(other); }
    ArryShape& operator=(const ArryShape& other);
    ~ArryShape() { Free(); }

    // Sets the count (negative counts as 0) and zeroed storage for it.
    void Init(int32_t n);
    void Copy(const ArryShape& other);
    bool Equals(const ArryShape& other) const;
    // The rank and the visible counts of the array.
    void FromArry(const Arry& array);
    // One value per record: the extent, or -1 for fixed records when markFixed.
    void FromRecords(const Arry& array, bool markFixed);
    void Free();

    int32_t Count() const { return count_; }
    int32_t* Values() { return values_; }
    const int32_t* Values() const { return values_; }
    int32_t& operator[](int32_t i) { return values_[i]; }
    int32_t operator[](int32_t i) const { return values_[i]; }

private:
    int32_t count_ = 0;
    int32_t inline_[2] = {0, 0};
    int32_t* values_ = inline_;
};

struct ArryDims {
    int32_t count = 0;
    int32_t extents[3] = {0, 0, 0};

    void Set1D(int32_t n)
    {
        count = 1;
        extents[0] = n;
    }
    void Set2D(int32_t a, int32_t b)
    {
        count = 2;
        extents[0] = a;
        extents[1] = b;
    }
};
