// The diagram of the histogram control in the format and preview settings,
// without Qt: the histogram of the display bitmap (total and colours) with
// either the transfer function of the levels and gradation or the points of
// the free gradation curve, the stretch-range legend and the bar marking the
// level range; the log axes; and the conversions of page positions into
// values of its axes for the mouse.
#pragma once

#include <cstdint>
#include <string>

#include "calib/GradationTable.h"
#include "data/d2DSet.h"
#include "imagedoc/HistoLevels.h"

class DiagControlCore;
class Diagram;
class Dib;
struct ImageViewParams;

// What the histogram is drawn from.
struct HistogramSource {
    const Dib* dib = nullptr;    // the display bitmap; null: no histogram
    uint16_t format = 0;         // the effective data format of the frame shown
    bool previewPending = false; // a preview is pending: the total only, uncounted
    std::string title;           // the image window's title
};

// Palette entries of the control (entry c - 1 serves curve colour c).
inline constexpr uint32_t kHistoPalette[6] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0xE0D8E9};

class HistogramDiagram {
public:
    // Empties the control and draws the histogram anew. The diagram, or
    // null (no bitmap, or nothing to show).
    Diagram* Build(DiagControlCore& control, const ImageViewParams& params, const HistogramSource& source);

    // "&Log Y" (displayFlags 0x1) and "Log X" (0x4000) on the control's
    // first diagram, with the gradation axes of a free curve.
    static void ApplyLogAxes(DiagControlCore& control, const ImageViewParams& params, bool freeCurve);

    // Index of the free curve in the diagram; -1 without one.
    int CurveIndex() const { return curveIndex_; }
    const DisplayHistogram& Counts() const { return counts_; }
    // How many times the bitmap was counted.
    int Countings() const { return countings_; }

    // The x range on the histogram axis (0..255) that the page x positions
    // a and b cover, in the order given.
    static bool HistogramRange(const Diagram& d, double a, double b, double& x0, double& x1);
    // A page position as values of the gradation axes: x0 as the mouse
    // gives it, y within 0..1.
    static void GradationValues(const Diagram& d, double px, double py, double& x0, double& y);
    // The page position of a value pair on the axes of curve index.
    static bool PagePoint(Diagram& d, int curve, double x, double y, double& px, double& py);

private:
    void AddTransferCurve(Diagram& d, const ImageViewParams& params);
    void AddFreeCurve(Diagram& d, const ImageViewParams& params, int channelCurves);
    void AddLevelBar(Diagram& d, const ImageViewParams& params);

    d2DSet total_;
    DisplayHistogram counts_;
    GradationTable table_;
    int curveIndex_ = -1;
    int countings_ = 0;
};
