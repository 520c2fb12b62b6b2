// The page a diagram is drawn on, in three parts by job: its settings
// (paper, palette, page font, number characters, aspect mode), the mapping
// of page coordinates onto the device of the current paint or print job,
// and the canvas (drawing state and primitives) through which a diagram
// draws. It knows no window: a window holds one and answers, as its host,
// the few device facts it asks (screen resolution, printer margins).
#pragma once

#include <cstdint>

#include "diagram/DeviceMapping.h"
#include "diagram/DrawSurface.h"
#include "diagram/PageCanvas.h"
#include "diagram/PageSettings.h"

class Diagram;

// The device facts a page asks of the window it is shown in.
class PageHost {
public:
    // The application printer's margins as fractions of its sheet and its
    // orientation; false without printer.
    virtual bool PrinterMargins(double& mx, double& my, bool& landscape) const { return false; }
    // Screen dots per inch, vertically.
    virtual int32_t ScreenLogPixelsY() const { return 96; }
    // The page font changed (a window redraws).
    virtual void PageChanged() {}

protected:
    ~PageHost() = default;
};

class PageMapping {
public:
    static constexpr uint32_t kNone = PageSettings::kNone;

    // host null: a page of no window (96 dpi, no printer).
    explicit PageMapping(const char* name = nullptr, PageHost* host = nullptr);
    PageMapping(const PageMapping&) = delete;
    PageMapping& operator=(const PageMapping&) = delete;

    PageSettings& Settings() { return settings_; }
    const PageSettings& Settings() const { return settings_; }
    DeviceMapping& Mapping() { return mapping_; }
    const DeviceMapping& Mapping() const { return mapping_; }
    PageCanvas& Canvas() { return canvas_; }
    const PageCanvas& Canvas() const { return canvas_; }

    // ---- what takes more than one part
    // Back to the defaults of a new page (name, font, paper, characters,
    // palette).
    void ResetPageSettings();
    // unit 0: screen logical units, 1: points, 2: tenths of a point.
    PageFont GetPageFont(int unit) const;
    void SetPageFont(const PageFont& font, int unit);
    // {paper width, paper height, margin x, margin y} in mm.
    void GetPaperSize(double out[4], bool withPrinter) const;
    double GetDeviceMetric(DrawSurface* surface, int code) const;
    int32_t GetMetric(int code) const;
    void SetDevice(DrawSurface* dc, DrawSurface* measure = nullptr) { canvas_.SetDevice(dc, measure); }
    bool SetupPage(const DevRect& device, const DevRect* second);
    void AutoLayout(Diagram& d, int points, int flags);

    // The capture range and hit tolerance of the mouse (device units), -1
    // while not read.
    static void SetCaptureSettings(int32_t range, int32_t tolerance) { captureRange_ = range, hitTolerance_ = tolerance; }
    static int32_t CaptureRange() { return captureRange_; }
    static int32_t HitTolerance() { return hitTolerance_; }
    // Back to "not read yet" (tests).
    static void ForgetCaptureSettings() { captureRange_ = hitTolerance_ = -1; }

private:
    static int32_t captureRange_;
    static int32_t hitTolerance_;

    PageHost* host_;
    PageSettings settings_;
    DeviceMapping mapping_;
    PageCanvas canvas_;
};

// What a diagram reads of the page it is shown on (page null: of none).
// A palette number's colour: none without a page.
uint32_t ColorOnPage(const PageMapping* page, int number);
// The aspect the diagram is laid out for: the page's, or while the page has
// none the diagram's last one (lastAspect, 1 while that is none either).
double AspectOnPage(const PageMapping* page, double lastAspect);
