// The two-lane cursor over the last two active dimensions of an array or over
// any raw two-dimensional block of memory (a bitmap): lane 0 (for an image x)
// moves fastest with Step, lane 1 (y, the contiguous one) with StepYFirst.
// The image iterators build their pixel formats on top of it.
#pragma once

#include <cstdint>

#include "base/ArryDim.h"

class Arry;

// One visited dimension: position, byte step between positions, count.
struct ArrIterLane {
    int32_t pos = 0;
    int64_t byteStep = 0;
    uint32_t count = 0;

    // Narrows the lane by a sub-range and moves it to position 0; returns the
    // byte offset by which the element pointer must move.
    int64_t Narrow(const SubFieldRange& range);
    // Negates the byte step; returns the offset that moves the pointer from
    // position pos to its mirror position count - 1 - pos.
    int64_t Reverse();
};

class Arr2DIter {
public:
    // Lanes from the array's last two active dimensions (a one-dimensional
    // array gets lane 0 only); a null array gives an empty cursor.
    void Init(const Arry* array);
    // Init, then NarrowSection(section) (x range first, then y).
    void InitSection(const Arry* array, const SubFieldRange* section);
    // A cursor on raw memory; count1 = 0 gives a single lane.
    void InitRaw(void* pointer, uint32_t count0, uint32_t count1, uint32_t byteStep0,
                 uint32_t byteStep1);
    void Clear();

    // Moves lane 0, carrying into lane 1; false at the end.
    bool Step();
    // Moves lane 1, carrying into lane 0; false at the end.
    bool StepYFirst();

    void SetData(void* pointer);
    void Rewind();
    uint8_t* SetPos0(uint32_t i);
    uint8_t* SetPos(uint32_t i, uint32_t j);
    bool SetLanePos(int k, uint32_t i);
    void NarrowLane(const SubFieldRange& range, int k);
    void NarrowSection(const SubFieldRange* section);
    // Lane k runs the other way: position 0 is its former last position.
    void ReverseLane(int k);
    void Transpose();

    uint8_t* Ptr() const { return ptr_; }
    const ArrIterLane& Lane(int k) const { return lane_[k]; }
    bool Done() const { return done_ != 0; }

private:
    void MoveLane(int k, uint32_t i);

    ArrIterLane lane_[2];
    uint8_t* ptr_ = nullptr;
    int32_t done_ = 1;
};

// Calls visit(double* element) on every element of an array of doubles, lane
// 0 fastest; an empty array is not visited.
template <class Visit>
void ForEachDoubleElement(Arry& array, Visit visit)
{
    Arr2DIter it;
    it.Init(&array);
    if (it.Done())
        return;
    do
        visit(reinterpret_cast<double*>(it.Ptr()));
    while (it.Step());
}
