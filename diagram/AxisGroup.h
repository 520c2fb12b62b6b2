// Axis groups: up to three axes (X, Y, Z) owned by a group, and the diagram's
// list of groups, numbered from 0 in list order. A diagram holds at most 15
// groups (a curve selects its groups by the bits 0..14 of a mask).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "diagram/Axis.h"

constexpr int kMaxAxisGroups = 15;

// The direction after d among the dims valid ones (0 after the last).
int NextDirection(int d, int dims);
// index + 1, skipping the slots of directions that are not valid (the Z
// slots of a 2D diagram).
int NextAxisIndex(int index, int dims);
// (i + offset) modulo count, never negative; 0 for a count below 1.
int AddModulo(int i, int offset, int count);

class AxisGroup {
public:
    AxisGroup() = default;
    AxisGroup(const AxisGroup&) = delete;
    AxisGroup& operator=(const AxisGroup&) = delete;

    // All slots empty (the axes are deleted).
    void Init();
    bool IsEmpty() const;
    Axis* Get(int direction) const { return direction >= 0 && direction < 3 ? axes_[direction].get() : nullptr; }
    // Deletes the old axis of the slot.
    void SetAxis(int direction, std::unique_ptr<Axis> axis);
    void DeleteAxis(int direction);
    std::unique_ptr<Axis> Detach(int direction);
    void SwapSlots(int a, int b) { axes_[a].swap(axes_[b]); }

private:
    std::unique_ptr<Axis> axes_[3];
};

class AxisGroupList {
public:
    int32_t Count() const { return static_cast<int32_t>(groups_.size()); }
    AxisGroup* GetGroup(int i) const;
    bool HasGroup(int i) const { return i >= 0 && i < Count(); }
    // Inserts before position, or appends when position < 0 or >= count;
    // returns the new count, -1 for a null group.
    int32_t Insert(std::unique_ptr<AxisGroup> group, int position);
    std::unique_ptr<AxisGroup> Detach(int i);
    void Delete(int i) { Detach(i); }
    void Clear() { groups_.clear(); }

private:
    std::vector<std::unique_ptr<AxisGroup>> groups_;
};
