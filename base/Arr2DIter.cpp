// Two-lane cursor over arrays and raw pixel blocks. The pointer always stands
// on the element at (lane 0 pos, lane 1 pos); moving a lane adds its byte
// step times the change of position.
#include "base/Arr2DIter.h"

#include <algorithm>

#include "base/Arry.h"

// Walks strided memory with a single byte pointer and one or two lanes. The lane methods change
// only their own fields and return a byte offset, which the cursor must add to its pointer to keep
// the two in agreement. Binding to an array or raw block comes first; narrowing, reversing and
// transposing then reshape the lanes, and stepping or positioning moves through them.
int64_t ArrIterLane::Narrow(const SubFieldRange& range)
{
    int64_t offset = -static_cast<int64_t>(pos) * byteStep;
    pos = 0;
    if (count == 0)
        return offset;
    // A start at or beyond the count selects the last element alone.
    if (range.start != 0) {
        if (range.start < count) {
            count -= range.start;
            offset += static_cast<int64_t>(range.start) * byteStep;
        } else {
            offset += static_cast<int64_t>(count - 1) * byteStep;
            count = 1;
        }
    }
    if (range.step > 1) {
        // Count 8 with step 3 leaves (8 - 1) / 3 + 1 = 3 positions: 0, 3 and 6.
        byteStep *= range.step;
        count = (count - 1) / range.step + 1;
    }
    // The range's count applies after the step; a count of 0 still keeps one element.
    if (range.count < count)
        count = std::max<uint32_t>(range.count, 1);
    return offset;
}

int64_t ArrIterLane::Reverse()
{
    // With count 5, pos 1 and step 8 the offset is (4 - 2) * 8 = 16, from element 1 to element 3;
    // pos itself stays 1.
    const int64_t offset = (static_cast<int64_t>(count) - 1 - 2 * static_cast<int64_t>(pos)) * byteStep;
    byteStep = -byteStep;
    return offset;
}

void Arr2DIter::Init(const Arry* array)
{
    if (!array || array->Rank() == 0 || !array->Data()) {
        Clear();
        return;
    }
    ptr_ = array->MakeLanes(lane_, 2);
    done_ = 0;
}

void Arr2DIter::InitSection(const Arry* array, const SubFieldRange* section)
{
    Init(array);
    NarrowSection(section);
}

void Arr2DIter::InitRaw(void* pointer, uint32_t count0, uint32_t count1, uint32_t byteStep0,
                        uint32_t byteStep1)
{
    if (!pointer) {
        Clear();
        return;
    }
    lane_[0] = ArrIterLane{0, byteStep0, count0};
    lane_[1] = count1 ? ArrIterLane{0, byteStep1, count1} : ArrIterLane{};
    ptr_ = static_cast<uint8_t*>(pointer);
    done_ = 0;
}

void Arr2DIter::Clear()
{
    lane_[0] = lane_[1] = ArrIterLane{};
    ptr_ = nullptr;
    done_ = 1;
}

// The cursor stands on an element before the first call, so callers use it first and then step:
// counts 2 and 3 give five true results, then false.
bool Arr2DIter::Step()
{
    if (done_)
        return false;
    ArrIterLane& a = lane_[0];
    ArrIterLane& b = lane_[1];
    if (static_cast<uint32_t>(a.pos) + 1 < a.count) {
        ++a.pos;
        ptr_ += a.byteStep;
        return true;
    }
    ptr_ -= a.pos * a.byteStep;
    a.pos = 0;
    if (static_cast<uint32_t>(b.pos) + 1 < b.count) {
        ++b.pos;
        ptr_ += b.byteStep;
        return true;
    }
    // Lane 1 stands at its count (the pointer one step behind the last
    // visited row), so Rewind and SetPos keep working from the end.
    ptr_ += (static_cast<int64_t>(b.count) - b.pos) * b.byteStep;
    b.pos = static_cast<int32_t>(b.count);
    done_ = 1;
    return false;
}

bool Arr2DIter::StepYFirst()
{
    if (done_)
        return false;
    ArrIterLane& a = lane_[0];
    ArrIterLane& b = lane_[1];
    if (static_cast<uint32_t>(b.pos) + 1 < b.count) {
        ++b.pos;
        ptr_ += b.byteStep;
        return true;
    }
    if (b.pos > 0)
        ptr_ -= b.pos * b.byteStep;
    b.pos = 0;
    if (static_cast<uint32_t>(a.pos) + 1 < a.count) {
        ++a.pos;
        ptr_ += a.byteStep;
        return true;
    }
    // Lane 0 keeps its last position here, unlike at the end of Step; Rewind undoes both lanes.
    ptr_ += static_cast<int64_t>(b.count) * b.byteStep;
    b.pos = static_cast<int32_t>(b.count);
    done_ = 1;
    return false;
}

// Keeps steps and counts, so the new block must share the layout and the pointer must address its
// element (0, 0).
void Arr2DIter::SetData(void* pointer)
{
    ptr_ = static_cast<uint8_t*>(pointer);
    lane_[0].pos = lane_[1].pos = 0;
    done_ = pointer ? 0 : 1;
}

void Arr2DIter::Rewind()
{
    for (ArrIterLane& lane : lane_) {
        ptr_ -= lane.pos * lane.byteStep;
        lane.pos = 0;
    }
    done_ = ptr_ ? 0 : 1;
}

void Arr2DIter::MoveLane(int k, uint32_t i)
{
    ArrIterLane& lane = lane_[k];
    // The signed difference allows backward moves: from 5 to 2 with step 8 adds -24. Callers check
    // the range.
    ptr_ += (static_cast<int64_t>(i) - lane.pos) * lane.byteStep;
    lane.pos = static_cast<int32_t>(i);
}

uint8_t* Arr2DIter::SetPos0(uint32_t i)
{
    if (i >= lane_[0].count)
        return nullptr;
    MoveLane(0, i);
    return ptr_;
}

uint8_t* Arr2DIter::SetPos(uint32_t i, uint32_t j)
{
    if (i >= lane_[0].count)
        return nullptr;
    MoveLane(0, i);
    // Lane 0 has already moved when j is rejected.
    if (j >= lane_[1].count)
        return nullptr;
    MoveLane(1, j);
    done_ = 0;
    return ptr_;
}

bool Arr2DIter::SetLanePos(int k, uint32_t i)
{
    if (k < 0 || k > 1 || i >= lane_[k].count)
        return false;
    MoveLane(k, i);
    // The end of a walk parks lane 1 at its count, so only placing that lane reopens the cursor.
    if (k == 1)
        done_ = 0;
    return true;
}

void Arr2DIter::ReverseLane(int k)
{
    // For an empty lane Reverse would return an offset one step before the start.
    if (k < 0 || k > 1 || lane_[k].count == 0)
        return;
    ptr_ += lane_[k].Reverse();
}

// Ranges refer to the lane as it now is, so successive calls compose.
void Arr2DIter::NarrowLane(const SubFieldRange& range, int k)
{
    if (k < 0 || k > 1)
        return;
    ptr_ += lane_[k].Narrow(range);
    if (k == 1)
        done_ = 0;
}

void Arr2DIter::NarrowSection(const SubFieldRange* section)
{
    if (!section)
        return;
    NarrowLane(section[0], 0);
    NarrowLane(section[1], 1);
}

void Arr2DIter::Transpose()
{
    // Positions must be 0 before the swap, otherwise they would no longer match the pointer under
    // the exchanged steps.
    Rewind();
    std::swap(lane_[0].byteStep, lane_[1].byteStep);
    std::swap(lane_[0].count, lane_[1].count);
    done_ = ptr_ ? 0 : 1;
}
