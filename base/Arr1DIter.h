// The one-lane cursor: walks the innermost active dimension of an array with
// a byte pointer, a position and a count. The fit engines read their x and y
// vectors through it; it never owns or copies the array.
#pragma once

#include <cstdint>

#include "base/Arr2DIter.h"

class Arry;

class Arr1DIter {
public:
    // Lane from the innermost active dimension; a null or empty array gives an
    // empty cursor (count 0, null pointer).
    void Init(const Arry* array);
    void Clear();

    // Back to position 0.
    void Rewind()
    {
        ptr_ -= lane_.pos * lane_.byteStep;
        lane_.pos = 0;
    }
    // Null when i >= count, else moves there and returns the pointer.
    uint8_t* SetPos(uint32_t i);
    // One position further unless the cursor already stands at its count.
    void Advance()
    {
        if (static_cast<uint32_t>(lane_.pos) < lane_.count) {
            ++lane_.pos;
            ptr_ += lane_.byteStep;
        }
    }

    bool AtEnd() const { return static_cast<uint32_t>(lane_.pos) >= lane_.count; }
    uint8_t* Ptr() const { return ptr_; }
    uint32_t Pos() const { return static_cast<uint32_t>(lane_.pos); }
    uint32_t Count() const { return lane_.count; }
    bool IsBound() const { return ptr_ != nullptr; }

private:
    uint8_t* ptr_ = nullptr;
    ArrIterLane lane_;
};
