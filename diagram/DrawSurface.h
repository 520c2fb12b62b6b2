// The device a diagram window draws on, in integer device units (pixels of
// a screen or image, dots of a printer, units of a metafile; y down): pen,
// brush and font, lines, polylines, polygons, ellipses, arcs, filled
// rectangles, text at a baseline point, clipping, save and restore, and the
// XOR-marked rectangle of the tracker. The plot windows implement it on
// QPainter; tests record the calls.
#pragma once

#include <cstdint>
#include <string>

struct DevPoint {
    int32_t x = 0, y = 0;
    bool operator==(const DevPoint&) const = default;
};

enum class SurfaceKind { Screen, Printer, Metafile, Image };

// What a device reports of itself (the printer figures are 0 elsewhere).
struct SurfaceMetrics {
    double horzSizeMM = 0, vertSizeMM = 0;   // the printable area
    int32_t physicalWidth = 0, physicalHeight = 0;   // the sheet in device units
    int32_t physicalOffsetX = 0, physicalOffsetY = 0;   // the unprintable margin
    int32_t logPixelsY = 96;
};

// A font: height in device units (the character height without internal
// leading), angle in tenths of a degree counter-clockwise.
struct SurfaceFont {
    int32_t height = 5;
    int32_t angle = 0;
    int32_t weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    int32_t charset = 0;
    std::string face = "Arial";
    bool operator==(const SurfaceFont&) const = default;
};

// The metrics of the selected font, in device units.
struct SurfaceFontMetrics {
    int32_t height = 0;   // ascent + descent
    int32_t ascent = 0, descent = 0;
    int32_t internalLeading = 0, externalLeading = 0;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    virtual SurfaceKind Kind() const = 0;
    virtual SurfaceMetrics Metrics() const = 0;

    // A solid pen of colour (0x00BBGGRR) and width, or no pen at all.
    virtual void SetPen(uint32_t color, int32_t width, bool null) = 0;
    virtual void SetBrush(uint32_t color) = 0;
    virtual void SetFont(const SurfaceFont& font) = 0;
    // False when the surface cannot measure (a metafile): the window then
    // asks its measuring surface.
    virtual bool GetFontMetrics(SurfaceFontMetrics& out) = 0;
    virtual bool GetTextWidth(const std::string& text, int32_t& width) = 0;

    virtual void MoveTo(int32_t x, int32_t y) = 0;
    // A line from the current point, its end pixel excluded; the end becomes
    // the current point.
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void Polyline(const DevPoint* points, int n) = 0;
    // Outlined with the pen and filled with the brush; winding or alternate
    // filling.
    virtual void Polygon(const DevPoint* points, int n, bool winding) = 0;
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // The arc of the ellipse in the box from the direction of the start
    // point counter-clockwise to that of the end point (equal: the whole
    // outline).
    virtual void Arc(int32_t left, int32_t top, int32_t right, int32_t bottom, DevPoint start, DevPoint end) = 0;
    // Filled with the brush, right and bottom edges excluded, no outline.
    virtual void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // UTF-8 text in the selected font and colour with its baseline start at
    // (x, y); returns its advance in device units along the text.
    virtual int32_t Text(int32_t x, int32_t y, const std::string& text, uint32_t color) = 0;

    virtual void SetClip(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void Save() = 0;
    virtual void Restore() = 0;
    // The tracker's mark: drawn twice it is gone again.
    virtual void XorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
};
