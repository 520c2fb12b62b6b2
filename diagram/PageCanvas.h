// The drawing on a page: the device of the current paint or print job, the
// drawing state (position, colours, pen width, text font, angle and size)
// with the pen, brush and font it keeps selected, and the primitives
// through which a diagram draws, in page coordinates. It reads the page's
// settings (paper colour, page font) and its device mapping.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/DrawSurface.h"

class DeviceMapping;
class PageSettings;
struct DiagTextMetrics;

// A data symbol's shape: count < 0 a star of |count| lines, 0 a circle,
// > 0 a polygon of count corners; corner k at start + k * step degrees.
struct SymbolShape {
    int32_t count = 0;
    double start = 0, step = 0;
};

// One bar of a 3D bar chart: at x = cx with half width hw from y1 to y2,
// its front face displaced by (-dx, -dy) and its back face by (dx, dy).
struct BoxGeometry {
    double cx = 0, y1 = 0, hw = 0, dy = 0, dx = 0, y2 = 0;
};

class PageCanvas {
public:
    PageCanvas(const PageSettings& settings, const DeviceMapping& mapping);
    PageCanvas(const PageCanvas&) = delete;
    PageCanvas& operator=(const PageCanvas&) = delete;

    // ---- the device of a paint or printed page; measure is the surface
    // that measures text when the output surface cannot (a metafile)
    void SetDevice(DrawSurface* dc, DrawSurface* measure = nullptr);
    DrawSurface* Device() const { return dc_; }
    // After a paint: nothing of the page stays selected in the device.
    void ReleaseDCObjects() { fontMade_ = false; }
    // A new mapping: black pen of the present width, the brush and font
    // made anew.
    void MappingChanged();
    // The page font changed: the text font is made anew.
    void PageFontChanged() { fontMade_ = false; }
    // The text state of a new page (size, style, character set).
    void ResetText();

    // ---- drawing state
    void SetOutputEnabled(int on) { outputEnabled_ = on; }
    int OutputEnabled() const { return outputEnabled_; }
    uint32_t DrawColor() const { return drawColor_; }
    uint32_t FillColor() const { return fillColor_; }
    int32_t PenWidthPx() const { return penWidthPx_; }
    int32_t FontHeightPx() const { return fontHeightPx_; }
    double FontHeightPage() const { return fontHeightPage_; }
    double TextAngle() const { return textAngle_; }
    double CurX() const { return curX_; }
    double CurY() const { return curY_; }

    // ---- primitives (page coordinates; inert without a device, and
    // nothing reaches the device while output is off)
    void MoveTo(double x, double y, bool relative);
    void LineTo(double x, double y, bool relative);
    void MovePen(double x, double y);
    // xy holds n points; fill: alternate filling, else the closed outline.
    void DrawPolygon(const double* xy, int n, bool fill);
    void DrawBox3D(const BoxGeometry& g, uint32_t color, bool fill);
    void DrawSymbol(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill);
    void FillRect(double x1, double y1, double x2, double y2);
    void SetDrawColor(uint32_t color);
    void SetFillColor(uint32_t color);
    void SetShadedFillColor(uint32_t color, const double* factors);
    void SetPenWidth(double w);
    void TextOut(const std::string& text);
    double GetTextWidth(const std::string& text);
    bool SetFontSize(double factor, int points, DiagTextMetrics& out);
    double ScaleFont(double factor);
    int32_t SetFontStyle(int32_t bits, int op);
    int SetCharset(int kind);
    double SetTextAngle(double a);
    double ShiftBaseline(double f);

private:
    bool Drawing() const { return dc_ && outputEnabled_ > 0; }
    void MakePen();
    void MakeBrush();
    void SelectFont();
    void SyncPosition();
    void PolygonAt(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill);

    const PageSettings& settings_;
    const DeviceMapping& map_;
    DrawSurface* dc_ = nullptr;
    DrawSurface* measure_ = nullptr;
    double curX_ = 0, curY_ = 0;
    // The device position (lines and text share it) and whether the
    // device's own current point is behind it after a text.
    int32_t cpX_ = 0, cpY_ = 0;
    bool cpStale_ = false;
    uint32_t drawColor_ = 0;
    uint32_t fillColor_ = 0xFFFFFF;
    int32_t penWidthPx_ = 1;
    int32_t fontHeightPx_ = 5;
    double fontHeightPage_ = 0.01;
    double textAngle_ = 0;
    int32_t fontStyle_ = 0;
    int32_t charset_ = 0;
    int outputEnabled_ = 1;
    bool brushMade_ = false;
    bool fontMade_ = false;
    SurfaceFont font_;
};
