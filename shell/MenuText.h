// Menu operations other windows use: the lines of a comment as menu items,
// and a popup inserted with separators and found again to take it out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QMenu;

// Lines of a comment appended as menu items of one command id (a separator
// first, at most 40 characters each, "... bearbeiten" after the last);
// returns the number of items appended.
int AddTextItems(QMenu* menu, const std::string& text, int id);
// The lines AddTextItems shows (without the closing item), at most max.
std::vector<std::string> CommentMenuLines(const std::string& text, size_t max);

// Inserts a popup at a menu position: flag 0x40 a separator after it, 0x20
// one before it; the number of items inserted.
int InsertPopupAt(QMenu* menu, int position, QMenu* popup, const std::string& title, uint32_t flags);

// Where a popup was inserted, to take it out again.
struct PopupInsertion {
    QMenu* menu = nullptr;
    int count = 0;
    // The place of the popup found again (see the .cpp); removes it with its
    // separators when it is there.
    int Remove(QMenu* menu, int position, uint32_t flags);
};
int InsertPopupMenu(PopupInsertion& record, QMenu* menu, int position, QMenu* popup, const std::string& title,
                    uint32_t flags);
