// The page a diagram is drawn on: the page settings (paper, palette, page
// font, number characters, aspect mode), the mapping of page coordinates
// (0..1, y up) onto the device of the current paint or print job, the
// drawing state and the primitives through which a diagram draws. It knows
// no window: a window derives from it and answers the few device facts it
// asks (screen resolution, printer margins).
#pragma once

#include <cstdint>
#include <string>

#include "data/ColorPalette.h"
#include "diagram/DrawSurface.h"

class Diagram;
struct DiagTextMetrics;

struct DevRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The page font; height in tenths of a point (other units on the way in
// and out, see GetPageFont).
struct PageFont {
    int32_t height = 120;
    int32_t width = 0;
    int32_t escapement = 0, orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0, underline = 0, strikeOut = 0, charset = 0;
    uint8_t outPrecision = 0, clipPrecision = 0, quality = 2, pitchAndFamily = 34;
    std::string face = "Arial";
    bool operator==(const PageFont&) const = default;
};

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

enum AspectMode : int16_t {
    AM_AdjustFrame = 0,
    AM_Ignore = 1,
    AM_FitPage = 2,
    AM_FitAndClip = 3,
};

class PageMapping {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFBu;   // -5
    static constexpr double kRound = 0.49999971;

    explicit PageMapping(const char* name = nullptr);
    virtual ~PageMapping();
    PageMapping(const PageMapping&) = delete;
    PageMapping& operator=(const PageMapping&) = delete;

    // ---- the device facts a window answers
    // The application printer's margins as fractions of its sheet and its
    // orientation; false without printer.
    virtual bool PrinterMargins(double& mx, double& my, bool& landscape) const { return false; }
    // Screen dots per inch, vertically.
    virtual int32_t ScreenLogPixelsY() const { return 96; }
    // The page font changed (a window redraws).
    virtual void PageChanged() {}

    // ---- page settings
    // The window's own background, which the paper colour -5 lets show.
    void SetBackColor(uint32_t color) { backColor_ = color; }
    uint32_t BackColor() const { return backColor_; }
    // Back to the defaults of a new page (name, font, paper, characters,
    // palette).
    void ResetPageSettings();
    const std::string& Name() const { return name_; }
    // The page name (a plot file's page record gives it).
    void SetName(const std::string& name) { name_ = name; }
    bool SetPalette(const ColorPalette* palette);
    bool SetPaletteEntry(int index, uint32_t color);
    const ColorPalette& Palette() const { return palette_; }
    uint32_t GetColor(int number) const;
    char GetDecimalChar() const { return decimalChar != 0 ? ',' : '.'; }
    signed char GetMultiplyChar() const { return multiplChar != 0 ? -73 : -41; }
    // unit 0: screen logical units, 1: points, 2: tenths of a point.
    PageFont GetPageFont(int unit) const;
    void SetPageFont(const PageFont& font, int unit);
    const PageFont& GetPageFontRaw() const { return pageFont_; }
    // {paper width, paper height, margin x, margin y} in mm.
    void GetPaperSize(double out[4], bool withPrinter) const;
    void SetStretchMode(bool stretch) { aspectMode = stretch ? AM_Ignore : AM_FitPage; }
    double GetDeviceMetric(DrawSurface* surface, int code) const;
    int32_t GetMetric(int code) const;
    // The capture range and hit tolerance of the mouse (device units), -1
    // while not read.
    static void SetCaptureSettings(int32_t range, int32_t tolerance) { captureRange_ = range, hitTolerance_ = tolerance; }
    static int32_t CaptureRange() { return captureRange_; }
    static int32_t HitTolerance() { return hitTolerance_; }
    // Back to "not read yet" (tests).
    static void ForgetCaptureSettings() { captureRange_ = hitTolerance_ = -1; }

    // ---- the device of a paint or printed page; measure is the surface
    // that measures text when the output surface cannot (a metafile)
    void SetDevice(DrawSurface* dc, DrawSurface* measure = nullptr);
    DrawSurface* Device() const { return dc_; }
    // After a paint: nothing of the page stays selected in the device.
    void ReleaseDCObjects();

    // ---- mapping
    bool SetupPage(const DevRect& device, const DevRect* second);
    void FitAspect();
    void ScalePage(double fx, double fy);
    void SetPageOrigin(double x, double y);
    void AutoLayout(Diagram& d, int points, int flags);
    void DeviceToPage(int32_t xDev, int32_t yDev, double& x, double& y) const;
    int32_t DevX(double x) const;
    int32_t DevY(double y) const;
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }
    int32_t PageWidthPx() const { return pageWidthPx_; }
    int32_t PageHeightPx() const { return pageHeightPx_; }
    double Aspect() const { return aspect_; }
    bool MappingValid() const { return mappingValid_; }
    // The six fields of the mapping, to be put back after a printed page.
    struct Mapping {
        double scaleX, scaleY;
        int32_t originX, originY, pageWidthPx, pageHeightPx;
    };
    Mapping GetMapping() const { return {scaleX_, scaleY_, originX_, originY_, pageWidthPx_, pageHeightPx_}; }
    void SetMapping(const Mapping& m)
    {
        scaleX_ = m.scaleX, scaleY_ = m.scaleY, originX_ = m.originX, originY_ = m.originY;
        pageWidthPx_ = m.pageWidthPx, pageHeightPx_ = m.pageHeightPx;
    }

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

    // Page settings (stored by the plot record and the profile).
    double paperWidth = 297, paperHeight = 210;
    int16_t fnamePrnPos = 1;
    int16_t decimalChar = 0;
    int16_t multiplChar = 0;
    int16_t aspectMode = AM_FitPage;
    uint32_t paperColor = kNone;
    int16_t pageValue = 100;

protected:
    // The page name and the mapping, which the mouse code of a window reads.
    std::string name_;
    bool mappingValid_ = false;
    double scaleX_ = 0, scaleY_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    int32_t pageWidthPx_ = 0, pageHeightPx_ = 0;
    double aspect_ = 1;

    // floor(v + 0.5) within the device range.
    static int32_t RoundToDevice(double v);
    void MakePen();
    void MakeBrush();
    void SelectFont();
    void ReleaseFont() { fontMade_ = false; }
    void ReleaseBrush() { brushMade_ = false; }

private:
    bool Drawing() const { return dc_ && outputEnabled_ > 0; }
    DevPoint Dev(double x, double y) const { return {DevX(x), DevY(y)}; }
    void SyncPosition();
    void PolygonAt(const SymbolShape& shape, double rx, double ry, double cx, double cy, bool fill);

    static int32_t captureRange_;
    static int32_t hitTolerance_;

    ColorPalette palette_;
    PageFont pageFont_;
    DrawSurface* dc_ = nullptr;
    DrawSurface* measure_ = nullptr;
    double curX_ = 0, curY_ = 0;
    // The device position (lines and text share it) and whether the
    // device's own current point is behind it after a text.
    int32_t cpX_ = 0, cpY_ = 0;
    bool cpStale_ = false;
    uint32_t drawColor_ = 0;
    uint32_t fillColor_ = 0xFFFFFF, backColor_ = 0xFFFFFF;
    int32_t penWidthPx_ = 1;
    int32_t fontHeightPx_ = 5;
    double fontHeightPage_ = 0.01;
    double pageHeightMM_ = 210;
    double textAngle_ = 0;
    int32_t fontStyle_ = 0;
    int32_t charset_ = 0;
    int outputEnabled_ = 1;
    bool brushMade_ = false;
    bool fontMade_ = false;
    SurfaceFont font_;
};

// What a diagram reads of the page it is shown on (page null: of none).
// A palette number's colour: none without a page.
uint32_t ColorOnPage(const PageMapping* page, int number);
// The aspect the diagram is laid out for: the page's, or while the page has
// none the diagram's last one (lastAspect, 1 while that is none either).
double AspectOnPage(const PageMapping* page, double lastAspect);
