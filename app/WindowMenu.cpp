// The window list (see WindowMenu.h). Ids skip 32010, which the "more
// windows" item keeps: positions 0..8 take 32001..32009, later ones 32011 on.
#include "app/WindowMenu.h"

#include <cstdio>

namespace {

// The first maxChars characters of a UTF-8 title (a character starts at
// every byte that is not a continuation byte 10xxxxxx).
std::string CutTitle(const std::string& title, size_t maxChars)
{
    size_t chars = 0;
    for (size_t i = 0; i < title.size(); ++i) {
        if ((static_cast<unsigned char>(title[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return title.substr(0, i);
    }
    return title;
}

std::string ItemText(const std::string& title, int n)
{
    std::string text = CutTitle(title, 119);
    if (n <= 8) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "\t&%d                ", n + 1);
        text += suffix;
    } else if (n == 9) {
        text += "\t1&0                ";
    }
    return text;
}

} // namespace

int WindowListCommandId(int n)
{
    return n <= 8 ? kWindowListFirstId + n : kWindowListFirstId + 1 + n;
}

std::vector<WindowMenuItem> BuildWindowMenuItems(const std::vector<std::string>& titles, int active)
{
    std::vector<WindowMenuItem> items;
    const int count = static_cast<int>(titles.size());
    const int shown = count < kWindowListMaxItems ? count : kWindowListMaxItems;
    for (int n = 0; n < shown; ++n) {
        int pos = n;
        // The last place shows the active window when it lies further down.
        if (n == kWindowListMaxItems - 1 && active >= kWindowListMaxItems - 1 && active < count)
            pos = active;
        // The id belongs to the place in the menu, so it stays inside the
        // window-list range whichever window the place shows.
        items.push_back({WindowListCommandId(n), ItemText(titles[pos], n), pos == active, pos});
    }
    if (count > kWindowListMaxItems)
        items.push_back({32010, "&Weitere Fenster", false, -1});
    return items;
}

std::vector<std::string> WindowListLines(const std::vector<std::string>& titles)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < titles.size(); ++i)
        lines.push_back(std::to_string(i + 1) + ": " + CutTitle(titles[i], 254));
    return lines;
}
