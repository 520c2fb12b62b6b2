// The table of clipboard formats. The names keep the parent product's prefix:
// other programs of the family exchange objects under exactly these names.
#include "data/ClipFormat.h"

#include <initializer_list>

#include "data/XdfEntryType.h"

namespace {

// One row of the table. A row's position is its ClipFormatIndex, so no index is stored; entryType
// 0 means that the format has no xdf entry.
struct ClipFormatInfo {
    const char* name;
    const char* title;
    uint16_t entryType;
    uint32_t accepts;  // bit k: serves where format k is wanted
};

// Builds the mask at compile time: {0, 5} gives 1 + 32 = 33. Numbers must stay below 32, which the
// 21 formats do.
constexpr uint32_t Bits(std::initializer_list<int> formats)
{
    uint32_t mask = 0;
    for (int k : formats)
        mask |= 1u << k;
    return mask;
}

// The rows must keep the order of ClipFormatIndex, as they are looked up by position and the masks
// use the same numbers. Each format accepts itself. The relation runs one way: a plot serves where
// a data set (11) is wanted, but a data set doesn't serve as a plot (3).
const ClipFormatInfo kFormats[ClipFormatEnd] = {
    {"Quelmo-Achse", "Achsen", XdfAxis, Bits({0, 5})},
    {"Quelmo-Kurve", "Kurven", XdfCurve, Bits({1, 10, 11, 13})},
    {"Quelmo-Diagramm", "Diagramme", XdfDiagram, Bits({0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13})},
    {"Quelmo-Plot", "Plots", XdfPlot, Bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13})},
    {"Quelmo-Legende", "Legenden", XdfStrings, Bits({4})},
    {"Quelmo-AText", "Achsentitel", XdfStrings, Bits({5})},
    {"Quelmo-KText", "Kurventexte", XdfStrings, Bits({6})},
    {"Quelmo-Titel", "Titel", XdfStrings, Bits({7})},
    {"Quelmo-UTitel", "Untertitel", XdfStrings, Bits({8})},
    {"Quelmo-Farbref", "Farbreferenzen", 0, Bits({9})},
    {"Quelmo-Polynom", "Polynome", 0, Bits({10})},
    {"Quelmo-Datensatz", "Datensätze", XdfDataSet, Bits({11, 13})},
    {"Quelmo-Datensatzobjekt", "Datensatzobjekte", XdfStoreSet, Bits({11, 12, 13})},
    {"Quelmo-Array", "Arrays", XdfArray, Bits({13})},
    {"Quelmo-Kurvenfit", "Kurvenfits", XdfCurveFit, Bits({11, 13, 14})},
    {"Quelmo-Optikauswertung", "Optikauswertungen", XdfOpticsEval, Bits({11, 13, 15})},
    {"Quelmo-Datenansicht", "Datenansichten", 0, Bits({16})},
    {"Quelmo-Dateiliste", "Dateilisten", XdfFileNameList, Bits({17})},
    {"Quelmo-Bilderliste", "Bilderlisten", XdfImageFileList, Bits({17, 18})},
    {"Quelmo-Farbeinstellungen", "Farbeinstellungen", XdfColorSettings, Bits({19})},
    {"Quelmo-Bitmapansicht", "Bitmapansichten", XdfImageSession, Bits({18, 19, 20})},
};

// The one range check for the table; the functions below rely on its null for an index outside it.
const ClipFormatInfo* Find(int32_t index)
{
    return index >= 0 && index < ClipFormatEnd ? &kFormats[index] : nullptr;
}

}  // namespace

const char* ClipFormatRegName(int32_t index)
{
    const ClipFormatInfo* f = Find(index);
    return f ? f->name : nullptr;
}

const char* ClipFormatTitle(int32_t index)
{
    const ClipFormatInfo* f = Find(index);
    return f ? f->title : "???";
}

uint16_t ClipFormatEntryType(int32_t index)
{
    const ClipFormatInfo* f = Find(index);
    return f ? f->entryType : 0;
}

bool ClipFormatAccepts(int32_t index, int32_t k)
{
    const ClipFormatInfo* f = Find(index);
    // k is checked before the shift, which would be undefined for a negative k or one of 32 and
    // more. For an axis, 33 >> 5 is 1, so it serves as an axis title; 33 >> 4 is 2, whose lowest
    // bit is 0, so not as a legend.
    return f && k >= 0 && k < ClipFormatEnd && (f->accepts >> k) & 1u;
}

bool ClipFormatIsText(int32_t index)
{
    // Relies on the text formats being numbered without a gap from 4 to 8.
    return index >= ClipLegend && index <= ClipSubtitle;
}

// Not the plain reverse of ClipFormatEntryType: five formats share XdfStrings, so that type can't
// name a single one and is answered with kClipAsText. Both special answers are negative, so a
// caller must sort them out before using the result as a format.
int32_t EntryTypeClipFormat(uint16_t type)
{
    switch (type) {
    case XdfString:
    case XdfStrings:
    case XdfRtf:
        return kClipAsText;
    case XdfArray:
        return ClipArray;
    case XdfDataSet:
        return ClipDataSet;
    case XdfDiagram:
        return ClipDiagram;
    case XdfAxis:
        return ClipAxis;
    case XdfOpticsEval:
        return ClipOpticsEval;
    case XdfCurve:
        return ClipCurve;
    case XdfPlot:
        return ClipPlot;
    case XdfCurveFit:
        return ClipCurveFit;
    case XdfStoreSet:
        return ClipStoreSet;
    case XdfFileNameList:
        return ClipFileList;
    case XdfImageFileList:
        return ClipImageList;
    case XdfColorSettings:
        return ClipColorSettings;
    case XdfImageSession:
        return ClipBitmapView;
    default:
        return -1;
    }
}
