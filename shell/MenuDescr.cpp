// Menu descriptors and their merge (see MenuDescr.h).
#include "shell/MenuDescr.h"

#include <algorithm>

namespace {

// First popup index of group g for the counts (negative counts add none).
int GroupStart(const std::array<int, MG_COUNT>& counts, int g)
{
    int start = 0;
    // Counts of 2, -1 and 3 put the group after them at index 5.
    for (int i = 0; i < g; ++i)
        start += std::max(counts[static_cast<size_t>(i)], 0);
    return start;
}

} // namespace

std::vector<QMenu*> MenuDescr::Group(int g) const
{
    std::vector<QMenu*> out;
    if (g < 0 || g >= MG_COUNT)
        return out;
    const int start = GroupStart(groups, g);
    const int count = std::max(groups[static_cast<size_t>(g)], 0);
    for (int i = start; i < start + count && i < static_cast<int>(popups.size()); ++i)
        out.push_back(popups[static_cast<size_t>(i)]);
    return out;
}

std::vector<MergedPopup> MergeMenuGroups(const std::array<int, MG_COUNT>& base, int basePopups,
                                         const std::array<int, MG_COUNT>& child, int childPopups)
{
    std::vector<MergedPopup> plan;
    for (int g = 0; g < MG_COUNT; ++g) {
        const int c = child[static_cast<size_t>(g)];
        // Any non-zero count picks the child: with -1 the child's list is read, the maximum below
        // makes that zero popups, and the base's group disappears.
        const bool fromChild = c != 0;
        const std::array<int, MG_COUNT>& counts = fromChild ? child : base;
        const int available = fromChild ? childPopups : basePopups;
        // The start is summed over the counts of the chosen list, since the index applies to that
        // list's popups. Base 1, 2, 1, 0, 1, 1 with child 0, 3, -1, 0, 0, 0 gives base 0, child 0
        // to 2, then base 4 and 5.
        const int start = GroupStart(counts, g);
        const int count = std::max(counts[static_cast<size_t>(g)], 0);
        for (int i = start; i < start + count && i < available; ++i)
            plan.push_back({fromChild, i});
    }
    return plan;
}

std::vector<QMenu*> MergeMenus(const MenuDescr& base, const MenuDescr* child)
{
    if (!child)
        return base.popups;
    std::vector<QMenu*> out;
    for (const MergedPopup& p : MergeMenuGroups(base.groups, static_cast<int>(base.popups.size()), child->groups,
                                                static_cast<int>(child->popups.size()))) {
        const std::vector<QMenu*>& from = p.fromChild ? child->popups : base.popups;
        // The plan was bounded by the sizes of these same two lists, so the index is in range.
        out.push_back(from[static_cast<size_t>(p.index)]);
    }
    return out;
}
