// The rules on selection words (see SelectionWords.h).
#include "data/SelectionWords.h"

#include <algorithm>

namespace {

// Row lists may hold rows without a word; the functions below pass over them through this test.
bool Valid(const std::vector<uint32_t>& words, int32_t row)
{
    return row >= 0 && static_cast<size_t>(row) < words.size();
}

}  // namespace

BitState SelectedBitState(const std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint32_t bit)
{
    bool any = false, all = true;
    for (int32_t r : rows) {
        if (!Valid(words, r))
            continue;
        const bool on = (words[static_cast<size_t>(r)] & bit) != 0;
        any = any || on;
        all = all && on;
    }
    // Must come before the test of all, which is still true when no row was valid; such a
    // selection counts as Off.
    if (!any)
        return BitState::Off;
    return all ? BitState::On : BitState::Mixed;
}

void SetSelectedBit(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint32_t bit, bool on)
{
    for (int32_t r : rows)
        if (Valid(words, r))
            words[static_cast<size_t>(r)] = on ? (words[static_cast<size_t>(r)] | bit) : (words[static_cast<size_t>(r)] & ~bit);
}

// Adds marks and never removes one. Unless mixed shapes are allowed, a single reference kind
// decides which rows may be marked, and the return value counts the rows turned away.
int MarkSelectedRows(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, const std::vector<int>& kinds,
                     bool allowMixedShapes, bool skipEmpty)
{
    const auto kindOf = [&](size_t i) { return i < kinds.size() ? kinds[i] : 0; };
    int reference = -1;
    // Words already marked set the reference first, so new marks match the existing ones; only if
    // none has a nonzero kind does the first usable row decide.
    if (!allowMixedShapes) {
        for (size_t i = 0; i < words.size() && reference < 0; ++i)
            if ((words[i] & kWordMarked) && kindOf(i) != 0)
                reference = kindOf(i);
        // Without skipEmpty kind 0 can become the reference. With nothing marked and kinds 0, 2, 2
        // for rows 0 to 2, row 0 is marked and two are refused; with skipEmpty rows 1 and 2 are
        // marked and none is refused.
        for (size_t k = 0; k < rows.size() && reference < 0; ++k)
            if (Valid(words, rows[k]) && (!skipEmpty || kindOf(static_cast<size_t>(rows[k])) != 0))
                reference = kindOf(static_cast<size_t>(rows[k]));
    }
    int refused = 0;
    for (int32_t r : rows) {
        if (!Valid(words, r))
            continue;
        const int kind = kindOf(static_cast<size_t>(r));
        if (skipEmpty && kind == 0)
            continue;
        if (!allowMixedShapes && kind != reference) {
            ++refused;
            continue;
        }
        words[static_cast<size_t>(r)] |= kWordMarked;
    }
    return refused;
}

std::vector<int32_t> InvertedRows(int32_t rowCount, const std::vector<int32_t>& selected)
{
    // A negative count would turn into a huge size without the max. Flags per row make duplicates
    // harmless and the result ascending: 4 rows with 2, 0, 2 selected give 1, 3.
    std::vector<bool> was(static_cast<size_t>(std::max(0, rowCount)), false);
    for (int32_t r : selected)
        if (r >= 0 && r < rowCount)
            was[static_cast<size_t>(r)] = true;
    std::vector<int32_t> out;
    for (int32_t r = 0; r < rowCount; ++r)
        if (!was[static_cast<size_t>(r)])
            out.push_back(r);
    return out;
}

std::vector<int32_t> RowsWithBit(const std::vector<uint32_t>& words, uint32_t bit)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i] & bit)
            out.push_back(static_cast<int32_t>(i));
    return out;
}

uint16_t SelectedColour(const std::vector<uint32_t>& words, const std::vector<int32_t>& rows, bool& differ)
{
    differ = false;
    bool first = true;
    uint16_t colour = 2;
    for (int32_t r : rows) {
        if (!Valid(words, r))
            continue;
        const uint16_t c = static_cast<uint16_t>(words[static_cast<size_t>(r)] >> 16);
        // Comparing each row with the one before is enough, because differ stays true once set.
        // Colours 3, 5, 3 return 3, the last row's, with differ true; no valid row returns 2.
        if (!first && c != colour)
            differ = true;
        colour = c;
        first = false;
    }
    return colour;
}

void SetSelectedColour(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint16_t colour)
{
    // The low half with its flags is kept: 0x00020009 with colour 5 becomes 0x00050009.
    for (int32_t r : rows)
        if (Valid(words, r))
            words[static_cast<size_t>(r)] = (words[static_cast<size_t>(r)] & 0xFFFFu) | (uint32_t(colour) << 16);
}
