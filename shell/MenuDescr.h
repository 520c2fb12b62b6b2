// A frame menu described as its top-level popups in six groups (file, edit,
// container, object, window, help), as the main frame and the document
// windows hand them to each other: the main frame shows its own groups and,
// while a document window is active, that window's groups in their place.
#pragma once

#include <array>
#include <vector>

class QMenu;

enum MenuGroup : int {
    MG_FILE = 0,
    MG_EDIT,
    MG_CONTAINER,
    MG_OBJECT,
    MG_WINDOW,
    MG_HELP,
    MG_COUNT,
};

struct MenuDescr {
    // The popups in menu order, group after group.
    std::vector<QMenu*> popups;
    // Popups per group. In a merged menu a group count 0 keeps the base's
    // group, a positive count replaces it by this menu's popups, and -1
    // removes it without replacement.
    std::array<int, MG_COUNT> groups{};

    // The popups of group g (none for a count of 0 or -1).
    std::vector<QMenu*> Group(int g) const;
};

// Where each popup of a merged menu comes from: {from child, index}.
struct MergedPopup {
    bool fromChild;
    int index;
};
// The merge plan of two group-count lists: for each group, the child's
// popups when its count is positive, none for -1, else the base's popups.
// Popups missing from a short popup list are left out.
std::vector<MergedPopup> MergeMenuGroups(const std::array<int, MG_COUNT>& base, int basePopups,
                                         const std::array<int, MG_COUNT>& child, int childPopups);

// The popups the main frame shows: base alone without child.
std::vector<QMenu*> MergeMenus(const MenuDescr& base, const MenuDescr* child);
