// The data view's record in a project: the shown sets with their packed
// words, the type word and, with own curve settings, the view's palette, as
// a block of 32-bit little-endian integers (xdf type 4, keyed by the number
// of pairs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DataWindow;
class xdfile;

struct DataViewList {
    static constexpr uint16_t kXdfType = 4;
    static constexpr int32_t kVersion = 2;
    // Bits of the type word beside the type command.
    static constexpr uint32_t kFixedLimits = 0x10000;
    static constexpr uint32_t kLayoutPending = 0x20000;
    static constexpr uint32_t kAutoLegend = 0x40000;

    struct Pair {
        int32_t set = 0;
        uint32_t word = 0;   // flags << 16 | colour number
    };

    int32_t version = kVersion;
    std::vector<Pair> pairs;
    uint32_t typeWord = 0;
    // Empty without own curve settings.
    std::vector<uint32_t> palette;

    std::vector<uint8_t> Encode() const;
    // Null, or the error of a list whose counts do not fit its bytes.
    const char* Decode(const uint8_t* bytes, uint64_t size);
};

// The view's list and its reading back into a view: sets without a pair are
// hidden, pairs of sets that are gone are ignored.
DataViewList MakeViewList(DataWindow& view);
void ApplyViewList(DataWindow& view, const DataViewList& list);

const char* WriteViewList(xdfile& f, DataWindow& view);
// The next type-4 block of the file into list.
const char* ReadViewList(xdfile& f, DataViewList& list);

// The frame's state words in a project: the type command, the option word
// with the number of dialog positions in its top byte, then the positions
// (at most five). Returns the number of words written.
int DataViewStateWords(DataWindow& view, const int32_t* positions, int count, int32_t* words, int capacity);
// The frame's data in a project: the list, then the diagram (key 0x5844)
// with the caption as its title for the write.
const char* WriteDataViewData(xdfile& f, DataWindow& view, const std::string& caption);
// Reads them back into a view made with mask -1: the list, the diagram
// (caption: its title), the state words, then the list's words; the view
// is then set up with the limits held fixed. Null, or the error.
const char* ReadDataViewData(xdfile& f, DataWindow& view, const int32_t* words, int count, std::string& caption);
