// The legend of a diagram as its drawing sees it: which curves get an entry,
// measuring its lines, its rectangle on the page and drawing it with a
// sample of each curve (line, bar, symbol) beside its text, through the
// diagram's surface. It holds the diagram for the length of a call.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/DiagRect.h"
#include "diagram/DiagramDrawing.h"

class Curve;
class Diagram;
class DiagramPainter;
class LineDrawer;

class DiagramLegend {
public:
    explicit DiagramLegend(DiagramPainter& painter);

    bool HasLegendEntry(const Curve* c);
    // The lines and the widest text into the diagram's drawing result.
    void MeasureLegend();
    // False when the legend is not shown or has no lines.
    static bool GetLegendRect(const Diagram& d, DiagRect& out);
    // The same for a drawing result.
    static bool GetLegendRect(const Diagram& d, const DiagramDrawing& drawn, DiagRect& out);
    void DrawLegend();

private:
    static double LegendSampleWidth(const Diagram& d, const DiagTextMetrics& metrics);
    void DrawLegendEntry(double left, double top, uint32_t color, const std::string& text, const Curve* c,
                         LineDrawer& drawer, double& running);

    DiagramPainter& p_;
    const Diagram& d_;
};
