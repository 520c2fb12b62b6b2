// What the command language asks of an image document through its window:
// information items, the image data as an array, new image data, a new
// image of a size, sections and regions set from numbers. Coordinates as
// the language sees them count rows from the image's top edge.
#pragma once

#include <cstdint>

#include "base/ScriptInfoAnswer.h"

class Arry;
class ImageDocument;
struct SubFieldRange;

// Item and index as the language gives them (index 0 the current image,
// n > 0 list entry n, -1 the dark, -2 the flat). Item 10 is
// ScriptRegionInfo's.
// A list entry's size not stored yet (items 51, 52) is read from its file
// once and stored in the entry.
ScriptInfoAnswer ScriptGetInfo(ImageDocument& doc, int32_t item, int32_t index);
// Item 10: out becomes 24 + 4 R numbers (R regions): R, the active section
// + 1, width and height, then {x, width, y from the top, height} of the
// active section, sections 1 to 3 and the marked area, and of each region.
// marked: the marked area's ranges, null when none.
void ScriptRegionInfo(const ImageDocument& doc, const SubFieldRange* marked, Arry& out);

// The flag bits of a data request.
enum ScriptDataFlags : uint32_t {
    kDataSourceMask = 0x3, // 0 image, 1 dark, 2 flat, 3 by the index
    kDataRaw = 0x4,
    kDataDebayer = 0x8,
    kDataWhole = 0x10,
    kDataShared = 0x20,
    kDataChannelMask = 0x1C0, // channel + 1
    kDataChannelShift = 6,
    kDataDivide = 0x200,
};
// The image data into result; false when there is none to give.
bool ScriptGetData(ImageDocument& doc, Arry& result, uint32_t flags, int32_t index);

// New image data: flags bits 0-2 the target (0 image, 1 dark, 2 flat),
// 0x10000 a fill value (value), 0x200 keep the masters, 0x400 into the
// active section, 0x100 keep the picture until the next redraw, 0x80 only
// redraw. array null removes the image or master. The request's answer.
int32_t ScriptSetData(ImageDocument& doc, const Arry* array, const double* value, uint32_t flags,
                      const char* text);

// A new local image of width x height (truncated), filled with fill unless
// flags bit 0; bit 1 keeps the picture until the next redraw.
void ScriptDim(ImageDocument& doc, const double record[4]);

// Sections from numbers: words {-, section, mask, mode}, values {x, width,
// y, height}, or regions for section -2. Section 0 is the marked area
// (marked, may be null). Returns the tool to start: 200 the marked area,
// 0..2 a section's, -1 none.
int32_t ScriptSetRange(ImageDocument& doc, const int32_t words[4], const double* values, const Arry* regions,
                       SubFieldRange* marked);
