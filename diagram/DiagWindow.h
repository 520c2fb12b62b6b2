// The base of every window that shows diagrams, without Qt: the page
// settings (paper, palette, page font, number characters, aspect mode), the
// mapping of page coordinates (0..1, y up) onto the device of the current
// paint or print job, and the drawing primitives through which a diagram
// draws. The windows of the plot library derive from it and set the device.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "diagram/DiagChange.h"
#include "diagram/DiagTracker.h"
#include "diagram/DrawSurface.h"
#include "diagram/TrackerOverlay.h"

class Axis;
class ClipboardPort;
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

class DiagWindow {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFBu;   // -5
    static constexpr double kRound = 0.49999971;

    explicit DiagWindow(const char* name = nullptr);
    virtual ~DiagWindow();
    DiagWindow(const DiagWindow&) = delete;
    DiagWindow& operator=(const DiagWindow&) = delete;

    // ---- the window's side (the plot library overrides these)
    virtual void Invalidate(bool erase) {}
    // Resets the page settings to their defaults and reads the capture
    // settings when still unread.
    virtual void LoadSettings();
    // Sends UM_FRAMESTATE (0, 1), sets the modified marks and redraws.
    virtual void DiagramChanged(DiagChange* change);
    // The frame's caption, empty without frame.
    virtual std::string ParentCaption() const { return {}; }
    virtual void SendFrameState(int wParam, int lParam) {}
    // "PlotWin" "CaptureRange" and "HitTolerance"; false without a section.
    virtual bool ReadCaptureSettings(int32_t& range, int32_t& tolerance) { return false; }
    virtual void WriteCaptureSettings(int32_t range, int32_t tolerance) {}
    // The application printer's margins as fractions of its sheet and its
    // orientation; false without printer.
    virtual bool PrinterMargins(double& mx, double& my, bool& landscape) const { return false; }
    // Screen dots per inch, vertically.
    virtual int32_t ScreenLogPixelsY() const { return 96; }
    // The outer size of the frame around the window; false when there is
    // no frame or it is minimised or maximised. ResizeFrame gives it a new
    // outer size and the window the frame's client area.
    virtual bool FrameSize(int32_t& width, int32_t& height) const { return false; }
    virtual void ResizeFrame(int32_t width, int32_t height) {}

    // ---- settings and state
    // A new current diagram ends the tracker: its drag, then its marking.
    void SetCurrentDiagram(Diagram* d)
    {
        if (d != diagram_) {
            tracker_.End();
            tracker_.End();
        }
        diagram_ = d;
    }
    // The window's own background, which the paper colour -5 lets show.
    void SetBackColor(uint32_t color) { backColor_ = color; }
    uint32_t BackColor() const { return backColor_; }
    Diagram* CurrentDiagram() const { return diagram_; }
    std::string GetTitle() const;
    const std::string& Name() const { return name_; }
    // The page name (a plot file's page record gives it).
    void SetName(const std::string& name) { name_ = name; }
    void SetModified(bool on);
    bool Modified() const { return modified_; }
    bool ChangedSincePaint() const { return changedSincePaint_; }
    void SetChangedSincePaint(bool on) { changedSincePaint_ = on; }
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
    static void SetCaptureSettings(int32_t range, int32_t tolerance) { captureRange_ = range, hitTolerance_ = tolerance; }
    static int32_t CaptureRange() { return captureRange_; }
    static int32_t HitTolerance() { return hitTolerance_; }
    // Reads the capture settings once per program run (10 and 10 without a
    // section); the constructors of the derived windows call it.
    void EnsureCaptureSettings();
    void SaveCaptureSettings() { WriteCaptureSettings(captureRange_, hitTolerance_); }
    // Back to "not read yet" (tests).
    static void ForgetCaptureSettings() { captureRange_ = hitTolerance_ = -1; }

    // ---- the device of a paint or printed page; measure is the surface
    // that measures text when the output surface cannot (a metafile)
    void SetDevice(DrawSurface* dc, DrawSurface* measure = nullptr);
    DrawSurface* Device() const { return dc_; }
    // After a paint: nothing of the window stays selected in the device.
    void ReleaseDCObjects();

    // ---- mapping
    bool SetupPage(const DevRect& device, const DevRect* second);
    void FitAspect();
    void ScalePage(double fx, double fy);
    void SetPageOrigin(double x, double y);
    void AdjustFrameToPaper(int32_t cx, int32_t cy);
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

    // ---- the mouse and the marked object (DiagWindowMouse.cpp,
    // DiagWindowObjects.cpp); points are device units of the page mapping
    // The surface the tracker draws its XOR frames on: the overlay.
    virtual DrawSurface* CreateTrackerDC() { return &overlay_; }
    virtual void SetTrackerCursor(int32_t index) {}
    virtual void CaptureMouse(bool on) {}
    // UM_STATUSTEXT to the main window: field 1 the hint, 4 the coordinates.
    virtual void PostStatusText(int field, const std::string& text) {}
    // The 17 values of the mouse event record (only when they changed).
    virtual void PostEventRecord(const double* record) {}
    // The id the window's parent answers to UM_GETWINDOWID.
    virtual int32_t EventRecordWindowId() const { return 0; }
    // The mouse cursor in device units; false when unknown.
    virtual bool CursorPosition(DevPoint& p) const { return false; }
    // A Yes/No question with the window's name as caption.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) { return false; }
    DiagTracker& Tracker() { return tracker_; }
    const DiagTracker& Tracker() const { return tracker_; }
    TrackerOverlay& Overlay() { return overlay_; }
    void OnLButtonDown(uint32_t keys, DevPoint p);
    void OnMouseMove(uint32_t keys, DevPoint p);
    void OnLButtonUp(uint32_t keys, DevPoint p);
    void OnSetFocus() { ignoreNextPress_ = true; }
    bool IgnoresNextPress() const { return ignoreNextPress_; }
    bool StartTracker();
    bool CancelTracking(int flags);
    bool BuildMarking(bool draw);
    void RedrawTracker(DrawSurface* paint);
    // The rubber band as a range of the axis (null when there is none or
    // the two values are equal; the range is written anyway).
    Axis* SelectionToAxisRange(int axisIndex, double range[2]);
    bool SelectionInBox(Diagram* d) const;
    void ShowCoordinates(uint32_t keys, int diagramIndex);
    void SetStatusHint(const char* text);
    // The hint while the left button drags: bandHint for a rubber band, the
    // resize or alignment hint for a marked object; once per drag.
    void ShowDragHint(uint32_t keys, const char* bandHint);
    static constexpr const char* kPrintableBandHint =
        "Bereich wählen (Shift: verschieben, Strg: 3D-Bereich) / Übernehmen (Shift: ohne Anpassung, Strg: Ausschnitt)";
    static constexpr const char* kPlotBandHint = "Bereich wählen (Shift: verschieben | Strg: 3D-Bereich)";
    void TrackerToPage(DevPoint p, double& x, double& y) const;
    DiagObjRef* GetMarkedObject();
    bool GetMarkedName(std::string& out, int maxLength, int number);
    std::string GetMarkedText();
    int HitObject(DevPoint p, DiagObjRef* out, int flags);
    bool MarkObject(const DiagObjRef& ref, bool draw);
    bool KeepMarkingOnClick();
    bool UnmarkIf(Diagram* d, int kindMask, int index);
    // True when the key was one of the window's (Escape, arrows).
    bool OnKeyDown(int key, uint32_t keys);
    bool ApplyMove(uint32_t keys);
    bool ApplyResize(uint32_t keys);
    // The drag vector in page units to apply (after the undo copy is
    // renewed; never on a dirty layout); the change notice when it changed.
    bool ApplyDrag(const std::function<bool(Diagram&, const DiagObjRef&, double, double)>& apply);
    bool DeleteMarkedObject();
    bool AskDeleteMarked();
    // ---- the marked object and the clipboard (DiagClipboard.cpp)
    // Null, or the failure's text.
    const char* CopyMarkedObject(ClipboardPort& port);
    bool CanPaste(ClipboardPort& port);
    // The state of a paste command: CanPaste, unless the first pastable
    // format is a curve or data that only a data-set object takes.
    bool EnablePaste(ClipboardPort& port);
    bool PasteIntoDiagram(ClipboardPort& port, bool showErrors);
    // The data point of the marked curve under p for the context menu:
    // "[i]: x=..., y=..." with the colour value, and the tab-separated copy
    // text of command 6681; false without such a point.
    bool PointLine(DevPoint p, std::string& line, std::string& copy);
    // The menu lines of the point line (see MenuTextLines) for p; the copy
    // text, shared by all diagram windows, is emptied first and then holds
    // the point's values. Empty without such a point.
    std::vector<std::string> PointMenuLines(DevPoint p);
    // The values of the point of the last PointMenuLines for command 6681.
    static const std::string& PointCopyText();
    // The error box of a failed paste ("Fehler beim Einfügen").
    virtual void ShowPasteError(const std::string& text, const std::string& caption) {}

    // Page settings (stored by the plot record and the profile).
    double paperWidth = 297, paperHeight = 210;
    int16_t fnamePrnPos = 1;
    int16_t decimalChar = 0;
    int16_t multiplChar = 0;
    int16_t aspectMode = AM_FitPage;
    uint32_t paperColor = kNone;
    int16_t pageValue = 100;

protected:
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
    std::string name_;
    DrawSurface* dc_ = nullptr;
    DrawSurface* measure_ = nullptr;
    bool modified_ = false, changedSincePaint_ = false, mappingValid_ = false;
    double scaleX_ = 0, scaleY_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    int32_t pageWidthPx_ = 0, pageHeightPx_ = 0;
    double aspect_ = 1;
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
    Diagram* diagram_ = nullptr;
    DiagTracker tracker_;
    TrackerOverlay overlay_;
    bool statusShown_ = false;
    bool ignoreNextPress_ = false;
    double lastRecord_[17] = {};
    bool recordSent_ = false;
};
