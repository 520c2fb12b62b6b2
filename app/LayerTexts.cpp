// Layer items, layer names in menu texts and the Z-order tags (see
// LayerTexts.h).
#include "app/LayerTexts.h"

#include <algorithm>

namespace {

// For k = 3 the plain names are "", "3" and "&3", while "3a" counts as a name of its own. k must
// be a single digit, as the character is computed from '0'.
bool IsPlainName(const std::string& name, int k)
{
    const std::string digit(1, static_cast<char>('0' + k));
    return name.empty() || name == digit || name == "&" + digit;
}

} // namespace

std::vector<std::pair<int, std::string>> LayerMenuItems(uint32_t usedMask, int current, LayerNames& names)
{
    std::vector<std::pair<int, std::string>> items;
    bool lastWasCurrent = false;
    for (int k = 1; k <= 9; ++k) {
        // With usedMask 5 and current 2, layers 1, 2 and 3 are listed: 1 and 3 by their bits, 2 as
        // the current one.
        if (k != current && !(usedMask & (1u << (k - 1))))
            continue;
        std::string& name = names[static_cast<size_t>(k - 1)];
        if (name.empty())
            name = "&" + std::to_string(k);
        // The mark around the current layer is split over two items: it opens in the current item
        // and closes in the next listed one. Skipped layers leave lastWasCurrent alone, so the
        // closing half still finds its place.
        const char* format = k == current ? "l>-   " : lastWasCurrent ? "-<l   " : "l   ";
        items.emplace_back(7430 + k, format + name);
        lastWasCurrent = k == current;
    }
    if (!items.empty()) {
        // The item of layer 0 comes last and closes the mark when the last listed layer is the
        // current one.
        const char* all = current == 0   ? "l>-   &0: Alle   -<l"
                          : lastWasCurrent ? "-<l   &0: Alle   l"
                                           : "l   &0: Alle   l";
        items.emplace_back(7430, all);
    }
    return items;
}

bool LayerItemText(const std::string& itemText, int k, const std::string& name, std::string& out)
{
    if (IsPlainName(name, k))
        return false;
    std::string text = itemText.substr(0, 79);
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '&'))
        return false;
    std::string accel;
    // The accelerator part is set aside first, since cutting at the first blank would lose it.
    if (size_t tab = text.find('\t'); tab != std::string::npos) {
        accel = text.substr(tab);
        text.erase(tab);
    }
    // Cutting here drops a name put in earlier, so renaming replaces it instead of appending.
    if (size_t blank = text.find(' '); blank != std::string::npos)
        text.erase(blank);
    text += ' ';
    const std::string digit(1, static_cast<char>('0' + k));
    std::string shown = name;
    // The item already shows the digit: for k = 3, "&3" with the name "3Plot" becomes "&3 Plot".
    if (shown.compare(0, 2, "&" + digit) == 0)
        shown.erase(0, 2);
    else if (shown.compare(0, 1, digit) == 0)
        shown.erase(0, 1);
    for (size_t i = 0; i < shown.size(); ++i) {
        // An '&' before another character goes; of "&&" one stays.
        if (shown[i] == '&' && i + 1 < shown.size())
            ++i;
        text += shown[i];
    }
    out = text + accel;
    return true;
}

int32_t LayerNamesCustomised(const LayerNames& names)
{
    for (int k = 1; k <= 9; ++k)
        if (!IsPlainName(names[static_cast<size_t>(k - 1)], k))
            return 2336;
    return 0;
}

void NormaliseLayerTags(std::vector<LayerTag>& tags)
{
    const int32_t zeros = static_cast<int32_t>(
        std::count_if(tags.begin(), tags.end(), [](const LayerTag& t) { return t.tag == 0; }));
    if (zeros == 0)
        return;
    int32_t next = 1;
    int32_t largest = 0;
    for (LayerTag& t : tags) {
        // Tags 0, 5, 0, 2 become 1, 7, 2, 4. The largest, 7, exceeds the four windows, so ranking
        // then gives 1, 4, 2, 3.
        t.tag = t.tag == 0 ? next++ : t.tag + zeros;
        largest = std::max(largest, t.tag);
    }
    if (largest <= static_cast<int32_t>(tags.size()))
        return;
    std::vector<size_t> order(tags.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Indices are sorted, not the tags, so the list keeps its order. Equal tags are ranked in list
    // order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return tags[a].tag < tags[b].tag; });
    for (size_t rank = 0; rank < order.size(); ++rank)
        tags[order[rank]].tag = static_cast<int32_t>(rank + 1);
}

// inLayer needs an entry for each tag entry. Entries outside the layer or without a handle in
// zTopFirst keep their tags.
void ReorderLayerTags(const std::vector<const void*>& zTopFirst, std::vector<LayerTag>& tags,
                      const std::vector<bool>& inLayer)
{
    std::vector<size_t> kept; // tag-list indices in Z order, top first
    for (const void* handle : zTopFirst)
        for (size_t i = 0; i < tags.size(); ++i)
            if (inLayer[i] && static_cast<const void*>(tags[i].window) == handle) {
                kept.push_back(i);
                break;
            }
    std::vector<int32_t> positions;
    for (size_t i : kept)
        positions.push_back(tags[i].tag);
    // Former tags 5, 2, 3 from the top down become 2, 3, 5. The same values are handed out again,
    // so no tag of another window is taken.
    std::sort(positions.begin(), positions.end());
    for (size_t j = 0; j < kept.size(); ++j)
        tags[kept[j]].tag = positions[j];
}
