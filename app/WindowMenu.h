// The window list of the "&Fenster" popup: up to 16 items for the document
// windows in the client's order (shortcuts &1 .. &9, 1&0), the active one
// checked and always listed, and "&Weitere Fenster" (32010) when more exist.
#pragma once

#include <string>
#include <vector>

constexpr int kWindowListFirstId = 32001;
constexpr int kWindowListLastId = 32017;
constexpr int kWindowListMaxItems = 16;

struct WindowMenuItem {
    int id;
    std::string text;
    bool checked;
    int position;  // index of the window in the list, -1 for "&Weitere Fenster"
};

// The items for windows with these titles, active being the index of the
// active window (-1: none).
std::vector<WindowMenuItem> BuildWindowMenuItems(const std::vector<std::string>& titles, int active);

// The command id of the n-th item of the list (32010 is skipped).
int WindowListCommandId(int n);

// The lines of the window-list dialog: "%d: <title>" from 1, titles cut to
// 254 bytes.
std::vector<std::string> WindowListLines(const std::vector<std::string>& titles);
