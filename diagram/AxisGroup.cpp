// Axis groups and the group list.
#include "diagram/AxisGroup.h"

// Steps through directions and axis indices (group x 3 + direction) and keeps axes and groups
// under single ownership. An axis lives in a slot of its group and a group in the list's vector.
// Both Detach methods hand ownership to the caller, or return null for an index out of range.
int NextDirection(int d, int dims)
{
    return d + 1 < dims ? d + 1 : 0;
}

int NextAxisIndex(int index, int dims)
{
    // Index 1 with dims 2 steps to 2, a Z slot, and so on to 3, the X slot of the next group.
    ++index;
    while (index % 3 >= dims)
        ++index;
    return index;
}

int AddModulo(int i, int offset, int count)
{
    if (count < 1)
        return 0;
    // The 64-bit sum cannot overflow; i 0, offset -1 and count 3 give -1, then 2.
    const long long r = (static_cast<long long>(i) + offset) % count;
    return static_cast<int>(r < 0 ? r + count : r);
}

void AxisGroup::Init()
{
    for (auto& a : axes_)
        a.reset();
}

bool AxisGroup::IsEmpty() const
{
    return !axes_[0] && !axes_[1] && !axes_[2];
}

void AxisGroup::SetAxis(int direction, std::unique_ptr<Axis> axis)
{
    if (direction >= 0 && direction < 3)
        axes_[direction] = std::move(axis);
}

void AxisGroup::DeleteAxis(int direction)
{
    if (direction >= 0 && direction < 3)
        axes_[direction].reset();
}

std::unique_ptr<Axis> AxisGroup::Detach(int direction)
{
    if (direction < 0 || direction >= 3)
        return nullptr;
    return std::move(axes_[direction]);
}

AxisGroup* AxisGroupList::GetGroup(int i) const
{
    return HasGroup(i) ? groups_[static_cast<size_t>(i)].get() : nullptr;
}

int32_t AxisGroupList::Insert(std::unique_ptr<AxisGroup> group, int position)
{
    if (!group)
        return -1;
    if (position < 0 || position >= Count())
        groups_.push_back(std::move(group));
    else
        groups_.insert(groups_.begin() + position, std::move(group));
    return Count();
}

std::unique_ptr<AxisGroup> AxisGroupList::Detach(int i)
{
    if (!HasGroup(i))
        return nullptr;
    auto g = std::move(groups_[static_cast<size_t>(i)]);
    // Later groups move down by one number.
    groups_.erase(groups_.begin() + i);
    return g;
}
