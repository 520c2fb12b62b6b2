// The small records that describe how a curve looks apart from its data and
// texts: line style, bars, colours, colour reference, data labels and the
// whole curve layout. They are stored as packed little-endian blocks of fixed
// size (project files, plot files, the clipboard), written and read field by
// field; reserved bytes are zero in new records and carried unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/RecordIO.h"
#include "data/ColorPalette.h"

struct LineStyle {
    static constexpr size_t kSize = 8;
    int16_t pattern = -1111;   // dash pattern code
    int16_t density = 30;      // <= 0: line hidden, the magnitude kept
    int16_t penWidth = 100;    // 1/2000 of the line height
    int16_t connection = 0;    // 0 straight, 1 cubic spline, n >= 2 B-spline
    template <class IO>
    void Fields(IO& io)
    {
        io.I16(pattern);
        io.I16(density);
        io.I16(penWidth);
        io.I16(connection);
    }
    bool operator==(const LineStyle&) const = default;
};

struct Bars {
    static constexpr size_t kSize = 24;
    double width = 0.01;   // fraction of the data-area width
    double base = 0;       // data value where bars start
    int16_t on = 0;
    uint16_t depth = 100;  // per cent (3D)
    int32_t reserved = 0;
    template <class IO>
    void Fields(IO& io)
    {
        io.F64(width);
        io.F64(base);
        io.I16(on);
        io.U16(depth);
        io.I32(reserved);
    }
    bool operator==(const Bars&) const = default;
};

struct CurveColors {
    static constexpr size_t kSize = 38;          // as exchanged with a curve
    static constexpr size_t kLayoutSize = 44;    // inside a curve layout
    int16_t colorNumber = 1;        // palette number of the curve
    int16_t numberFlag = -1;        // -1: the colour number applies, else number 2
    uint32_t meshColor = 0x0000C0;
    uint32_t fillColor = 0;
    uint32_t colorA = 0xA00000;
    uint32_t colorB = kNoColor;
    uint32_t startColor = 0xFF0080;
    uint32_t endColor = 0xFF00C0;
    uint16_t scaleUse = 0;          // plain form
    int16_t colorSource = 0;
    int16_t hueTurns = -1;
    int16_t saturation = 70;
    int16_t shading = 0;
    uint8_t reserved[6] = {};       // only in a layout
    template <class IO>
    void Fields(IO& io)
    {
        io.I16(colorNumber);
        io.I16(numberFlag);
        io.U32(meshColor);
        io.U32(fillColor);
        io.U32(colorA);
        io.U32(colorB);
        io.U32(startColor);
        io.U32(endColor);
        io.U16(scaleUse);
        io.I16(colorSource);
        io.I16(hueTurns);
        io.I16(saturation);
        io.I16(shading);
    }
    template <class IO>
    void LayoutFields(IO& io)
    {
        Fields(io);
        io.Raw(reserved, sizeof reserved);
    }
    bool operator==(const CurveColors&) const = default;
};

struct CurveColorRef {
    static constexpr size_t kSize = 36;
    double x = 1.0;     // >= 0.5 places the bar beside the data area
    double y = 1.0;
    double z = 0;
    int16_t width = 100;
    int16_t length = 100;
    int16_t depth = 0;
    int16_t fields = 128;
    int32_t flags = 7;  // bit 0 shown, bit 1 framed, bit 2 labelled
    template <class IO>
    void Fields(IO& io)
    {
        io.F64(x);
        io.F64(y);
        io.F64(z);
        io.I16(width);
        io.I16(length);
        io.I16(depth);
        io.I16(fields);
        io.I32(flags);
    }
    bool operator==(const CurveColorRef&) const = default;
};

struct DataLabelParams {
    static constexpr size_t kSize = 108;
    static constexpr size_t kFormatSize = 64;
    int32_t interval = -1;       // every interval-th point; <= 0 hidden
    int16_t angle = 30;
    int16_t size = 100;
    uint16_t alignment = 0x40;
    int16_t colorAsCurve = -1;
    std::string format = " %!";  // at most 63 bytes stored
    uint8_t reserved[32] = {};
    template <class IO>
    void Fields(IO& io)
    {
        io.I32(interval);
        io.I16(angle);
        io.I16(size);
        io.U16(alignment);
        io.I16(colorAsCurve);
        io.Text(format, kFormatSize);
        io.Raw(reserved, sizeof reserved);
    }
    bool operator==(const DataLabelParams&) const = default;
    // Gives the interval the sign of on (the magnitude kept).
    void Show(bool on);
    // The stored format of text (bounded, cut at a character boundary).
    void SetFormat(const std::string& text);
};

struct CurveLayout {
    static constexpr size_t kSize = 178;
    static constexpr uint16_t kMark = 47763;
    int16_t symbol = -4;         // sign: symbols shown
    int16_t symbolSize = 100;
    LineStyle line;
    uint16_t mark = kMark;
    Bars bars;
    int16_t surfaceLines = 1;
    int16_t surfaceMesh = 3;
    CurveColors colors;
    CurveColorRef colorRef;
    int16_t maxSlope = 9000;     // 1/100 degree, 9000 no limit
    uint8_t reserved[54] = {};
    template <class IO>
    void Fields(IO& io)
    {
        io.I16(symbol);
        io.I16(symbolSize);
        line.Fields(io);
        io.U16(mark);
        bars.Fields(io);
        io.I16(surfaceLines);
        io.I16(surfaceMesh);
        colors.LayoutFields(io);
        colorRef.Fields(io);
        io.I16(maxSlope);
        io.Raw(reserved, sizeof reserved);
    }
    bool operator==(const CurveLayout&) const = default;
    void Init() { *this = CurveLayout(); }
};

// The constant defaults; callers copy them.
const LineStyle& GetDefaultLineStyle();
const Bars& GetDefaultBars();
const CurveColors& GetDefaultColors();
const CurveColorRef& GetDefaultColorRef();
const DataLabelParams& GetDefaultDataLabelParams();

// An owner's data-label block: Show switches it on (made from the default
// when missing) or off (kept); Set gives it a copy of params.
void ShowDataLabelBlock(std::unique_ptr<DataLabelParams>& block, bool on);
void SetDataLabelBlock(std::unique_ptr<DataLabelParams>& block, const DataLabelParams& params);

// The colour-scale use as a curve stores it (two low bits remapped) and back.
uint16_t StoredScaleUse(uint16_t plain);
uint16_t PlainScaleUse(uint16_t stored);
