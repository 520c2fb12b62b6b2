// The device a diagram draws on, in page coordinates (fractions of the page
// width, y up): lines, polygons, colours, pen width, the text font (scale,
// style, angle) with its metrics, and text. The plot window implements it
// on its painter; tests record the calls.
#pragma once

#include <cstdint>
#include <string>

class DrawSurface {
public:
    enum FontStyle : int { FS_Bold = 1, FS_Italic = 2, FS_StrikeOut = 4, FS_Underline = 8 };

    virtual ~DrawSurface() = default;

    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    // xy holds n points; filled: filled with the fill colour and outlined.
    virtual void Polygon(const double* xy, int n, bool filled) = 0;
    virtual void SetDrawColor(uint32_t color) = 0;
    virtual void SetFillColor(uint32_t color) = 0;
    // Width in 1/2000 of the line height.
    virtual void SetPenWidth(double width) = 0;
    // The palette colour of a number (1-based).
    virtual uint32_t GetColor(int number) = 0;

    // The text font: scale of the diagram font, style bits, angle (radians).
    virtual void SetFont(double scale, int style, double angle) = 0;
    // Draws UTF-8 text with its baseline start at (x, y).
    virtual void DrawText(double x, double y, const std::string& text) = 0;
    // The width of the text in the diagram font at scale 1.
    virtual double TextWidth(const std::string& text) = 0;
    // Line height and digit width of the diagram font at scale 1.
    virtual double LineHeight() = 0;
    virtual double DigitWidth() = 0;
    // Paper width / paper height.
    virtual double PageAspect() = 0;
};
