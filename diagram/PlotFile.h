// The plot records of an xdf stream: the page (settings and palette of a
// plot window), the diagram with its axes, curves and template, the curve
// with its data, extra arrays, data labels and contour parameters. Plot files,
// projects, the clipboard and fit models all carry plots in these records;
// the readers upgrade records of every older version and refuse damaged ones
// with the container's error texts before allocating anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/RecordIO.h"

class Arry;
class Axis;
class Curve;
class PageMapping;
class Diagram;
class xdfile;

namespace PlotFile {

// Directory keys of pages and of the diagrams written with them.
constexpr uint16_t kPageKey = 27728;          // "Pl"
constexpr uint16_t kPageDiagramKey = 12612;   // "D1"
// A diagram without curves, its first curve kept as template.
constexpr uint16_t kNoCurvesKey = 22084;      // "DV"
// A diagram without curves and template.
constexpr uint16_t kBareKey = 22596;          // "DX"
// A curve's data-set ordinal when its data are not stored.
constexpr uint16_t kNotStored = 0xFFFF;
// ReadDiagram's parts.
constexpr uint32_t kAxes = 1, kCurves = 2, kTemplate = 4, kEverything = 255;
// Stream kinds whose high 24 bits are these are projects.
constexpr uint32_t kProjectKind = 0x50726A00;

constexpr uint16_t kPageTag = 26294;
constexpr uint16_t kDiagramTag = 28292;
constexpr uint16_t kCurveTag = 27292;
constexpr uint16_t kPageVersion = 3;
constexpr int kPaletteEntries = 16;

}  // namespace PlotFile

// The 198-byte head of a page record (the palette follows it).
struct PlotPageHead {
    static constexpr size_t kSize = 198;
    static constexpr size_t kFaceSize = 32;
    static constexpr size_t kNameSize = 80;
    uint16_t tag = PlotFile::kPageTag;
    uint16_t paletteCount = PlotFile::kPaletteEntries;
    uint16_t diagramCount = 0;
    uint16_t firstDiagram = 0;
    uint32_t paperColor = 0;
    double paperHeight = 0, paperWidth = 0;
    int16_t fontHeight = 0, fontWidth = 0, escapement = 0, orientation = 0, weight = 0;
    // Italic, underline, strike-out, character set, output and clip
    // precision, quality, pitch and family.
    uint8_t fontBytes[8] = {};
    std::string face;
    uint16_t legacyValue = 100;
    uint16_t version = PlotFile::kPageVersion;
    uint8_t numberChars[2] = {};   // DecimalChar, MultiplChar
    uint16_t fnamePrnPos = 0;
    uint8_t zero[32] = {};
    std::string name;

    template <class IO>
    void Fields(IO& io)
    {
        io.U16(tag);
        io.U16(paletteCount);
        io.U16(diagramCount);
        io.U16(firstDiagram);
        io.U32(paperColor);
        io.F64(paperHeight);
        io.F64(paperWidth);
        io.I16(fontHeight);
        io.I16(fontWidth);
        io.I16(escapement);
        io.I16(orientation);
        io.I16(weight);
        io.Raw(fontBytes, sizeof fontBytes);
        io.Text(face, kFaceSize);
        io.U16(legacyValue);
        io.U16(version);
        io.Raw(numberChars, sizeof numberChars);
        io.U16(fnamePrnPos);
        io.Raw(zero, sizeof zero);
        io.Text(name, kNameSize);
    }
};

// The 126-byte head of a diagram record (the 1910-byte settings follow).
struct DiagramRecordHead {
    static constexpr size_t kSize = 126;
    static constexpr uint32_t kBodySize = 1910;
    uint16_t tag = PlotFile::kDiagramTag;
    uint32_t bodySize = kBodySize;
    uint16_t axisCount = 0, firstAxis = 0;
    uint16_t curveCount = 0, firstCurve = 0;
    uint16_t hasTemplate = 0, templateOrdinal = 0;
    uint8_t zero[28] = {};
    std::string name;

    template <class IO>
    void Fields(IO& io)
    {
        io.U16(tag);
        io.U32(bodySize);
        io.U16(axisCount);
        io.U16(firstAxis);
        io.U16(curveCount);
        io.U16(firstCurve);
        io.U16(hasTemplate);
        io.U16(templateOrdinal);
        io.Raw(zero, sizeof zero);
        io.Text(name, 80);
    }
};

// The 124-byte head of a curve or template record (the 1718-byte display
// record follows).
struct CurveRecordHead {
    static constexpr size_t kSize = 124;
    static constexpr uint32_t kBodySize = 1718;
    uint16_t tag = PlotFile::kCurveTag;
    uint32_t bodySize = kBodySize;
    uint16_t dataSet = 0;      // type-14 ordinal, kNotStored
    uint16_t extraMask = 0;    // bits 0-3 count, bit 4 + i slot i
    uint16_t firstExtra = 0;   // type-13 ordinal
    uint16_t contour = 0;      // type-24 ordinal + 1, 0 none
    uint16_t dataLabels = 0;   // type-25 ordinal + 1, 0 none
    int32_t dataSetIndex = -1;
    uint8_t zero[24] = {};
    std::string name;

    template <class IO>
    void Fields(IO& io)
    {
        io.U16(tag);
        io.U32(bodySize);
        io.U16(dataSet);
        io.U16(extraMask);
        io.U16(firstExtra);
        io.U16(contour);
        io.U16(dataLabels);
        io.I32(dataSetIndex);
        io.Raw(zero, sizeof zero);
        io.Text(name, 80);
    }
};

// The diagrams a page record announces.
struct PlotPageCounts {
    int32_t diagrams = 0;
    int32_t first = 0;
};

// Where ReadAxis takes the index and diagram type of records older than
// version 3 from (the diagram reading them knows better than the key).
struct AxisHint {
    int32_t index = 0;
    int16_t diagType = 2;
};

// Every writer and reader returns null or the failure's text. A failed
// write has closed the stream without finishing it.
const char* WritePage(xdfile& f, const PageMapping& window, int32_t diagramCount, uint16_t key);
const char* WritePageRaw(xdfile& f, const uint8_t* head198, const uint32_t* palette, uint16_t paletteCount,
                         uint16_t key);
// The head of the n-th page record (n = -1: the current entry) as stored,
// its palette (empty when it cannot be read) and its diagrams.
const char* ReadPageRaw(xdfile& f, int32_t n, uint8_t* head198, std::vector<uint32_t>& palette,
                        PlotPageCounts& out);
// The n-th page record into the window's page settings.
const char* ReadPage(xdfile& f, int32_t n, PageMapping& window, PlotPageCounts& out);

const char* WriteDiagram(xdfile& f, const Diagram& d, uint16_t key, const std::string& name);
// Clears the diagram and reads the n-th diagram record; parts of kAxes,
// kCurves, kTemplate; link makes curves refer to a project's data sets.
const char* ReadDiagram(xdfile& f, int32_t n, Diagram& d, uint32_t parts, std::string* name, bool link);

const char* WriteCurve(xdfile& f, const Curve& c, uint16_t key, const std::string& name, bool isTemplate);
const char* ReadCurve(xdfile& f, int32_t n, Curve& c, std::string* name, bool isTemplate, bool link);
const char* ReadAxis(xdfile& f, int32_t n, Axis& a, const AxisHint* hint);

// The n-th array (13), data set (14) or store data set (29) as the X, Y and Z
// arrays of a curve (new arrays, null where none).
const char* ReadDataObject(xdfile& f, int32_t n, uint16_t type, Arry* arrays[3], std::string* title);
const char* ReadDataObjectIntoCurve(xdfile& f, int32_t n, uint16_t type, Curve& c, std::string* title);

// Copies the ordinal-th record of type 15, 20 or 21 with everything it
// consists of from source into target (the clipboard's plot copier).
const char* CopyPlotRecord(xdfile& source, uint16_t type, int32_t ordinal, xdfile& target);
