// What the entry details dialog shows of one image-list entry and writes
// back: the kind of its alignment as a choice of four, its transform's
// sixteen coefficients as an 8 x 2 table (row i: the x and the y
// coefficient of the same term), the star-field-match text and the entry's
// line.
#pragma once

#include <cstdint>
#include <string>

#include "stack/ImageListEntry.h"

// The table: kRows x 2 doubles, row by row.
constexpr int kDetailRows = 8;
constexpr int kDetailCells = 2 * kDetailRows;

// Order 0 (and below) -> 0, 1 -> 1, 2 and 3 -> 2, 4 and more -> 3.
int ChoiceOfOrder(int32_t order);
// Choice 0 -> order 0, 1 -> 1, 2 -> 3, 3 -> 4.
int32_t OrderOfChoice(int choice);

// The transform's coefficients into the table.
void TransToTable(const TRANS& trans, double table[kDetailCells]);

// The match result of the entry: empty for order 0, "Manuell ausgerichtet"
// for fewer than 3 pairs used, else the matcher's figures.
std::string MatchResultText(const ImageListEntry& entry);
// "Bilderlisteneintrag:" and the entry's line with its position index.
std::string EntryLineText(const ImageListEntry& entry, int32_t position);

// Every cell that differs from its coefficient (NaN counts as different)
// into the transform, and the choice's order when it differs; true when
// anything changed.
bool TableToTrans(const double table[kDetailCells], int choice, TRANS& trans);
