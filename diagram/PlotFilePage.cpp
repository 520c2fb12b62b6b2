// The page record of a plot: the window's paper, page font, number
// characters, name and palette, written with version 3 and read from every
// older version (version 0 kept the paper as area and scale, the font height
// in other units; versions below 3 the paper colour as a palette number).
#include "diagram/PlotFile.h"

#include <cmath>
#include <cstring>

#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "diagram/PageMapping.h"

namespace {

// Pages written from a window have this fixed size; WritePageRaw sizes its record by the palette
// it is given.
constexpr size_t kPageBytes = PlotPageHead::kSize + 4 * PlotFile::kPaletteEntries;
// The scale of the paper of version-0 pages.
constexpr double kOldPaperScale = 2.614720725068;

}  // namespace

// Writes the page alone. The first ordinal is the number of diagrams already in the file, so the
// caller has to append exactly diagramCount diagrams right after it.
const char* WritePage(xdfile& f, const PageMapping& window, int32_t diagramCount, uint16_t key)
{
    PlotPageHead h;
    h.diagramCount = static_cast<uint16_t>(diagramCount);
    h.firstDiagram = static_cast<uint16_t>(f.CountEntries(XdfDiagram));
    h.paperColor = window.Settings().paperColor;
    h.paperHeight = window.Settings().paperHeight;
    h.paperWidth = window.Settings().paperWidth;
    const PageFont& font = window.Settings().GetPageFontRaw();
    h.fontHeight = static_cast<int16_t>(font.height);
    h.fontWidth = static_cast<int16_t>(font.width);
    h.escapement = static_cast<int16_t>(font.escapement);
    h.orientation = static_cast<int16_t>(font.orientation);
    h.weight = static_cast<int16_t>(font.weight);
    // ReadPage takes these eight bytes back by position, so the order is part of the file format.
    const uint8_t bytes[8] = {font.italic,       font.underline,     font.strikeOut, font.charset,
                              font.outPrecision, font.clipPrecision, font.quality,   font.pitchAndFamily};
    std::memcpy(h.fontBytes, bytes, sizeof bytes);
    h.face = font.face;
    h.legacyValue = static_cast<uint16_t>(window.Settings().pageValue);
    h.numberChars[0] = static_cast<uint8_t>(window.Settings().decimalChar);
    h.numberChars[1] = static_cast<uint8_t>(window.Settings().multiplChar);
    h.fnamePrnPos = static_cast<uint16_t>(window.Settings().fnamePrnPos);
    h.name = window.Settings().Name();

    uint8_t record[kPageBytes] = {};
    WriteRecord(h, record);
    for (int i = 0; i < PlotFile::kPaletteEntries; ++i)
        PutU32LE(record + PlotPageHead::kSize + 4 * i, window.Settings().Palette().GetColor(i));
    return f.WriteFixedRecord(XdfPlot, record, kPageBytes, key);
}

// Writes a head as it stands, replacing only the palette count at offset 2. An older page
// therefore keeps its version and its old fields, and ReadPage converts them when the copy is
// read.
const char* WritePageRaw(xdfile& f, const uint8_t* head198, const uint32_t* palette, uint16_t paletteCount,
                         uint16_t key)
{
    std::vector<uint8_t> record(PlotPageHead::kSize + 4 * size_t(paletteCount));
    std::memcpy(record.data(), head198, PlotPageHead::kSize);
    PutU16LE(record.data() + 2, paletteCount);
    for (size_t i = 0; i < paletteCount; ++i)
        PutU32LE(record.data() + PlotPageHead::kSize + 4 * i, palette[i]);
    return f.WriteFixedRecord(XdfPlot, record.data(), static_cast<uint32_t>(record.size()), key);
}

// Reads a page without converting it, for ReadPage and for CopyPlotRecord. The buffer must hold
// PlotPageHead::kSize bytes. Palette and counts are reset first, so an early error leaves them
// empty.
const char* ReadPageRaw(xdfile& f, int32_t n, uint8_t* head198, std::vector<uint32_t>& palette,
                        PlotPageCounts& out)
{
    palette.clear();
    out = PlotPageCounts();
    if (const char* error = f.SeekEntry(n, XdfPlot))
        return error;
    if (int32_t code = f.ReadCode(head198, PlotPageHead::kSize))
        return DataFileErrorText(code);
    if (GetU16LE(head198) != PlotFile::kPageTag)
        return DataFileErrorText(DFE_UnknownPlot);
    const uint32_t diagrams = GetU16LE(head198 + 4);
    const uint32_t first = GetU16LE(head198 + 6);
    // The diagrams follow the page: they must be in the directory.
    if (diagrams > 0 && first + diagrams > f.CountEntries(XdfDiagram))
        return DataFileErrorText(DFE_UnknownObject);
    out.diagrams = static_cast<int32_t>(diagrams);
    out.first = static_cast<int32_t>(first);
    const uint32_t count = GetU16LE(head198 + 2);
    // A palette longer than the rest of the data is passed over and the page still counts as read.
    // The palette is sized only once its bytes are there, so it is either complete or empty.
    if (uint64_t(count) * 4 <= f.Remaining()) {
        std::vector<uint8_t> bytes(size_t(count) * 4);
        if (count > 0 && f.ReadCode(bytes.data(), static_cast<uint32_t>(bytes.size())) != 0)
            return nullptr;   // a palette that cannot be read stays empty
        palette.resize(count);
        for (size_t i = 0; i < count; ++i)
            palette[i] = GetU32LE(bytes.data() + 4 * i);
    }
    return nullptr;
}

// Changes the window only after the record, the diagram range and the paper size have passed; out
// is filled before the paper is checked.
const char* ReadPage(xdfile& f, int32_t n, PageMapping& window, PlotPageCounts& out)
{
    uint8_t raw[PlotPageHead::kSize];
    std::vector<uint32_t> palette;
    if (const char* error = ReadPageRaw(f, n, raw, palette, out))
        return error;
    PlotPageHead h;
    ReadRecord(h, raw);
    // Taken as signed, so a stored number from 0x8000 up is negative and treated like version 0.
    const int16_t version = static_cast<int16_t>(h.version);

    double width = h.paperWidth, height = h.paperHeight;
    if (version <= 0) {
        // Here a is the ratio of width to height and s sets the size: a = 4 with s ten times the
        // old scale gives 20 by 5. An a of zero or below yields no finite, positive pair and is
        // refused by the check that follows.
        const double a = GetF64LE(raw + 12), s = GetF64LE(raw + 20);
        width = std::sqrt(a) * s / kOldPaperScale;
        height = s / std::sqrt(a) / kOldPaperScale;
    }
    // A page without a paper of its own cannot be shown or printed.
    if (!(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0))
        return DataFileErrorText(DFE_UnknownPlot);

    // Surplus colours are ignored, and a short or empty palette leaves the window's remaining
    // entries as they were.
    for (size_t i = 0; i < palette.size() && i < size_t(PlotFile::kPaletteEntries); ++i)
        window.Settings().SetPaletteEntry(static_cast<int>(i), palette[i]);
    window.Settings().SetName(h.name);
    window.Settings().paperWidth = width;
    window.Settings().paperHeight = height;
    // From version 2 on the stored value is not used and the window keeps its own.
    if (version < 2) {
        window.Settings().pageValue = static_cast<int16_t>(h.legacyValue);
        if (version <= 0 && window.Settings().pageValue <= 0)
            window.Settings().pageValue = 100;
    }
    PageFont font;
    font.height = h.fontHeight;
    if (version <= 0) {
        // Old heights are scaled by sign and rounded, and come out positive either way: 10 becomes
        // 75, -12 becomes 120. The raw bytes are read because the old height stands at its own
        // offset.
        const double old = GetI16LE(raw + 8);
        font.height = static_cast<int32_t>(std::floor(old * (old > 0 ? 7.5 : -10) + 0.5));
    }
    font.width = h.fontWidth;
    font.escapement = h.escapement;
    font.orientation = h.orientation;
    font.weight = h.weight;
    font.italic = h.fontBytes[0];
    font.underline = h.fontBytes[1];
    font.strikeOut = h.fontBytes[2];
    font.charset = h.fontBytes[3];
    font.outPrecision = h.fontBytes[4];
    font.clipPrecision = h.fontBytes[5];
    font.quality = h.fontBytes[6];
    font.pitchAndFamily = h.fontBytes[7];
    font.face = h.face;
    window.SetPageFont(font, 2);
    window.Settings().fnamePrnPos = static_cast<int16_t>(h.fnamePrnPos);
    window.Settings().decimalChar = static_cast<int8_t>(h.numberChars[0]);
    window.Settings().multiplChar = static_cast<int8_t>(h.numberChars[1]);
    // Below version 3 the colour is a number looked up in the window's settings, so this has to
    // come after the page's palette has been set.
    window.Settings().paperColor = version < 3 ? window.Settings().GetColor(GetI16LE(raw + 10)) : h.paperColor;
    return nullptr;
}
