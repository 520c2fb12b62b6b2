// The selection words of the display and plot selection dialogs, one per
// set: the low 16 bits flags (0x01 marked; then the dialog's own bits), the
// high 16 bits a colour index. The rules the dialogs apply to the words of
// the rows selected in their list.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr uint32_t kWordMarked = 0x01;

// A check box over the selected rows: set in every word, in none, or mixed.
enum class BitState { Off = 0, On = 1, Mixed = 2 };
BitState SelectedBitState(const std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint32_t bit);
void SetSelectedBit(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint32_t bit, bool on);

// Marks the selected rows. Unless mixing is allowed, only rows of the shape
// kind of the rows marked already (else of the first selected row) are
// marked; with skipEmpty rows of kind 0 (no data) are left alone. kinds[i]
// is the shape kind of set i (3 grid or matrix, 2 curve, 0 no data). The
// number of rows refused for their kind.
int MarkSelectedRows(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, const std::vector<int>& kinds,
                     bool allowMixedShapes, bool skipEmpty);

// The rows of rowCount not in selected, in order.
std::vector<int32_t> InvertedRows(int32_t rowCount, const std::vector<int32_t>& selected);
// The rows whose word has the bit.
std::vector<int32_t> RowsWithBit(const std::vector<uint32_t>& words, uint32_t bit);

// The colour the colour edit shows: that of the last selected row (2 without
// a selection); differ tells whether the selected rows' colours differ.
uint16_t SelectedColour(const std::vector<uint32_t>& words, const std::vector<int32_t>& rows, bool& differ);
void SetSelectedColour(std::vector<uint32_t>& words, const std::vector<int32_t>& rows, uint16_t colour);

inline constexpr const char kMixedShapesText[] = "2D- und 3D-Daten können nicht im selben Diagramm angezeigt werden!";
