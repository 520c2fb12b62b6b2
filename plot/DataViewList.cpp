// The data view's project record: written and read field by field.
#include "plot/DataViewList.h"

#include <algorithm>

#include "base/LeBytes.h"
#include "base/NewMem.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"
#include "plot/DataWindow.h"
#include "diagram/PlotFile.h"

namespace {

// Version-0 words carry the flags without these bits; they are read as
// (value >> 16) | 8.
constexpr uint32_t kVersion0Bits = 0x380000;

} // namespace

// Word order is total, version, k, the pairs, the type word, then optionally the colour count and
// the colours. k is the index of the type word. Two pairs give k = 7 and total = 8, so 32 bytes; a
// palette of 3 colours raises total to 12 and the size to 48 bytes.
std::vector<uint8_t> DataViewList::Encode() const
{
    const uint32_t k = 3 + 2 * static_cast<uint32_t>(pairs.size());
    const uint32_t total = k + 1 + (palette.empty() ? 0 : 1 + static_cast<uint32_t>(palette.size()));
    std::vector<uint8_t> out(total * 4u);
    uint8_t* p = out.data();
    // Writes without a bound of its own, so total must equal the number of words put; a new field
    // has to be counted there too.
    auto put = [&p](uint32_t v) {
        PutU32LE(p, v);
        p += 4;
    };
    put(total);
    put(static_cast<uint32_t>(version));
    put(k);
    for (const Pair& pair : pairs) {
        put(static_cast<uint32_t>(pair.set));
        put(pair.word);
    }
    put(typeWord);
    if (!palette.empty()) {
        put(static_cast<uint32_t>(palette.size()));
        for (uint32_t c : palette)
            put(c);
    }
    return out;
}

// Checks all counts before changing anything, so a rejected block leaves the list as it was.
const char* DataViewList::Decode(const uint8_t* bytes, uint64_t size)
{
    const char* bad = DataFileErrorText(DFE_BadObjectSize);
    const uint64_t words = size / 4;
    if (words < 4)
        return bad;
    auto at = [bytes](uint64_t i) { return GetU32LE(bytes + 4 * i); };
    const uint64_t total = at(0);
    const uint64_t k = at(2);
    // Guarantees that the type word at k lies inside the list and that the words from 3 to k form
    // whole pairs. Bytes beyond total are tolerated.
    if (total > words || total < 4 || k < 3 || k >= total || (k - 3) % 2 != 0)
        return bad;
    version = static_cast<int32_t>(at(1));
    pairs.clear();
    for (uint64_t i = 3; i < k; i += 2)
        pairs.push_back({static_cast<int32_t>(at(i)), at(i + 1)});
    typeWord = at(k);
    palette.clear();
    if (k + 1 < total) {
        // A colour count that is too large is cut to the words left rather than refused. With
        // total 12 and k 7 at most 3 colours are read.
        const uint64_t count = std::min<uint64_t>(at(k + 1), total - k - 2);
        for (uint64_t i = 0; i < count; ++i)
            palette.push_back(at(k + 2 + i));
    }
    return nullptr;
}

// The pairs come out in ascending set order, which ApplyViewList depends on. GetWord reads the
// current set, so the view is moved to each shown set and is not moved back afterwards.
DataViewList MakeViewList(DataWindow& view)
{
    DataViewList list;
    for (uint32_t i = 0; i < view.StoreCount(); ++i)
        if (view.IsShown(i)) {
            view.MoveTo(static_cast<int32_t>(i));
            list.pairs.push_back({static_cast<int32_t>(i), view.GetWord()});
        }
    const uint32_t options = view.options();
    list.typeWord = static_cast<uint32_t>(view.typeCommand) & 0xFFFF;
    if (options & DPO_FixedLimits)
        list.typeWord |= DataViewList::kFixedLimits;
    if (!(options & DVO_AutoLayoutDone))
        list.typeWord |= DataViewList::kLayoutPending;
    if (options & DVO_AutoLegend)
        list.typeWord |= DataViewList::kAutoLegend;
    if (view.Own()) {
        const ColorPalette& palette = view.Printable().Window().Page().Settings().Palette();
        for (int c = 0; c < ColorPalette::kSize; ++c)
            list.palette.push_back(palette.GetColor(c));
    }
    return list;
}

// Walks the store and the pairs side by side with one forward index. With pairs for sets 1 and 3
// in a store of 4, sets 0 and 2 are deselected and the others get their words. Pairs must ascend:
// in the order 3, 1 the pair of set 1 would never be matched.
void ApplyViewList(DataWindow& view, const DataViewList& list)
{
    size_t p = 0;
    for (uint32_t i = 0; i < view.StoreCount(); ++i) {
        view.MoveTo(static_cast<int32_t>(i));
        while (p < list.pairs.size() && list.pairs[p].set < static_cast<int32_t>(i))
            ++p;
        if (p == list.pairs.size() || list.pairs[p].set != static_cast<int32_t>(i)) {
            view.CurrentWord() &= ~PSW_Selected;
            continue;
        }
        uint32_t word = list.pairs[p].word;
        // Old words carry their flags in the upper half. 0x00010005 yields 1 | 8 = 9 in the lower
        // half of the current word, whose own upper half is kept; the 5 is not used.
        if (list.version == 0 && !(word & kVersion0Bits))
            view.CurrentWord() = (view.CurrentWord() & 0xFFFF0000u) | ((word >> 16) | 8);
        else
            view.SetWord(word);
    }
    view.typeCommand = static_cast<int32_t>(list.typeWord & 0xFFFF);
    view.Printable().SetOptions(DVO_AutoLegend, (list.typeWord & DataViewList::kAutoLegend) != 0);
    if (view.Own() && !list.palette.empty()) {
        // Works on a copy of the current palette, so a shorter stored list replaces only the first
        // colours.
        ColorPalette palette = view.Printable().Window().Page().Settings().Palette();
        const size_t n = std::min<size_t>(list.palette.size(), ColorPalette::kSize);
        for (size_t c = 0; c < n; ++c)
            palette.SetColor(static_cast<int>(c), list.palette[c]);
        view.Printable().Window().Page().Settings().SetPalette(&palette);
    }
}

const char* WriteViewList(xdfile& f, DataWindow& view)
{
    const DataViewList list = MakeViewList(view);
    const std::vector<uint8_t> bytes = list.Encode();
    return f.WriteBlock(DataViewList::kXdfType, bytes.data(), bytes.size(), static_cast<uint16_t>(list.pairs.size()));
}

const char* ReadViewList(xdfile& f, DataViewList& list)
{
    NewMem<char> buffer;
    uint32_t size = 0;
    const char* error = f.ReadBlockInto(-1, DataViewList::kXdfType, buffer, nullptr, &size);
    if (error)
        return error;
    // Steps past the block after a successful read, so that the diagram read that follows in
    // ReadDataViewData starts behind it.
    f.NextEntry();
    return list.Decode(reinterpret_cast<const uint8_t*>(buffer.Data()), size);
}

// The capacity can lower the number of positions further: room for 4 words takes 2 of 5 positions
// and returns 4. Below 2 nothing is written.
int DataViewStateWords(DataWindow& view, const int32_t* positions, int count, int32_t* words, int capacity)
{
    count = std::clamp(count, 0, 5);
    if (capacity < 2)
        return 0;
    count = std::min(count, capacity - 2);
    words[0] = view.typeCommand;
    // The count takes the top byte, so only the lower 24 option bits survive.
    words[1] = static_cast<int32_t>((view.options() & 0x00FFFFFFu) | (static_cast<uint32_t>(count) << 24));
    for (int i = 0; i < count; ++i)
        words[2 + i] = positions[i];
    return 2 + count;
}

const char* WriteDataViewData(xdfile& f, DataWindow& view, const std::string& caption)
{
    if (const char* error = WriteViewList(f, view))
        return error;
    Diagram& d = view.diagram();
    d.SetTitle(caption);
    // The error is held back rather than returned at once, so the temporary title is cleared after
    // a failed write too.
    const char* error = WriteDiagram(f, d, 0x5844, "");
    d.SetTitle("");
    return error;
}

// Reads in the order of WriteDataViewData, but applies the list last. A list that cannot be read
// leaves the view untouched.
const char* ReadDataViewData(xdfile& f, DataWindow& view, const int32_t* words, int count, std::string& caption)
{
    DataViewList list;
    if (const char* error = ReadViewList(f, list))
        return error;
    Diagram& d = view.diagram();
    if (const char* error = ReadDiagram(f, -1, d, PlotFile::kEverything, nullptr, true))
        return error;
    // The title must be taken over before it is cleared in the diagram below.
    view.TakeStoredTitle(d.s.title);
    caption = view.OwnTitle();
    d.SetTitle("");
    if (count >= 2) {
        view.typeCommand = words[0];
        // Strips the position count from the top byte, then marks the automatic layout as done.
        view.options() = (static_cast<uint32_t>(words[1]) & 0x00FFFFFFu) | DVO_AutoLayoutDone;
    }
    // Comes after the state words, so the type command and the legend option of the list win over
    // theirs.
    ApplyViewList(view, list);
    // The limits are held fixed only during Setup; afterwards the bit returns to its former state,
    // set or not.
    const uint32_t fixed = view.options() & DPO_FixedLimits;
    view.options() |= DPO_FixedLimits;
    view.Setup();
    view.options() = (view.options() & ~DPO_FixedLimits) | fixed;
    return nullptr;
}
