// The program's 21 clipboard formats: their registered names (whose order is
// also the priority in which pasting looks for them), plural titles, the xdf
// entry type each holds, and which formats an object of each can serve as.
#pragma once

#include <cstdint>

enum ClipFormatIndex : int32_t {
    ClipAxis = 0,
    ClipCurve = 1,
    ClipDiagram = 2,
    ClipPlot = 3,
    ClipLegend = 4,
    ClipAxisTitle = 5,
    ClipCurveText = 6,
    ClipTitle = 7,
    ClipSubtitle = 8,
    ClipColorRef = 9,
    ClipPolynomial = 10,
    ClipDataSet = 11,
    ClipStoreSet = 12,
    ClipArray = 13,
    ClipCurveFit = 14,
    ClipOpticsEval = 15,
    ClipDataView = 16,
    ClipFileList = 17,
    ClipImageList = 18,
    ClipColorSettings = 19,
    ClipBitmapView = 20,
    ClipFormatEnd = 21,
};

// EntryTypeClipFormat's answer for records copied as plain text.
constexpr int32_t kClipAsText = -2;

// The registered name ("Quelmo-Achse" ...), null outside 0 to 20.
const char* ClipFormatRegName(int32_t index);
// The plural title; "???" outside 0 to 20.
const char* ClipFormatTitle(int32_t index);
// The xdf entry type the format holds; 0 for none and outside 0 to 20.
uint16_t ClipFormatEntryType(int32_t index);
// True when an object of format index serves where format k is wanted.
bool ClipFormatAccepts(int32_t index, int32_t k);
// The text objects (legend, axis and curve texts, titles).
bool ClipFormatIsText(int32_t index);
// The format a record of the xdf entry type is copied as; kClipAsText for
// strings and rich text, -1 for records that cannot be copied.
int32_t EntryTypeClipFormat(uint16_t type);
