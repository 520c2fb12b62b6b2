// A selection of the store's data sets as a diagram window keeps it: one
// 32-bit word per set in store order, the low half flags (selected, layout
// shows symbols, line or data labels, moved), the high half the layout's
// style value. The words follow the store's growth lazily and its other
// changes through AdjustWords.
#pragma once

#include <cstdint>
#include <vector>

#include "data/DDtIterator.h"
#include "data/MoveRecord.h"

enum PlotWordFlags : uint32_t {
    PSW_Selected = 0x1,
    PSW_New = 0x2,
    PSW_Symbols = 0x8,
    PSW_Line = 0x10,
    PSW_DataLabels = 0x20,
    PSW_Moved = 0x40,
};

class PlotSelection : public DDtIterator {
public:
    static constexpr uint32_t kNewWord = 0x00010002;

    explicit PlotSelection(DDataHead* store);
    PlotSelection(const PlotSelection& other);
    PlotSelection& operator=(const PlotSelection& other) { Assign(other); return *this; }
    // The other's index, store and cached node; one new word per set, the
    // other's words copied as far as both have them.
    void Assign(const PlotSelection& other);

    // Grows the words for sets added to the store once the index reaches them.
    bool IsValid() override;

    uint32_t WordCount() const { return static_cast<uint32_t>(words_.size()); }
    uint32_t Word(uint32_t i) const { return i < words_.size() ? words_[i] : 0; }
    // The current set's word; the first word (or a spare one for an empty
    // selection) when the selection is not valid.
    uint32_t& CurrentWord();
    // Packed: flags in the high half, style value in the low half.
    uint32_t GetWord();
    void SetWord(uint32_t packed);

    void ResetWords();
    void SetAllFlagWords(uint16_t flags);
    void SetAllFlags(uint32_t bits, uint8_t on);
    uint32_t CountFlag(uint32_t mask) const;
    // Shape kind of the first selected set, -1 when none is selected.
    int FirstSelectedShapeKind() const;

    // Layout bits and style value of the current set's word from its layout.
    void UpdateWord();
    void UpdateWords(uint32_t start, uint32_t n);
    // Updates every word; with report, true when the word of a selected set
    // did not match its layout (a plot of the selection must be redrawn).
    bool Refresh(uint8_t report);
    // Follows a store operation already carried out (the arguments of
    // DDataHead::MoveSets); true when a selected word changed position.
    bool AdjustWords(const MoveRecord& move);

private:
    void GrowTo(uint32_t n);

    std::vector<uint32_t> words_;
    uint32_t spare_ = kNewWord;
};
