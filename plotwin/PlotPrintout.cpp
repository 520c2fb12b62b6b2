// The plot page's printout (see PlotPrintout.h).
#include "plotwin/PlotPrintout.h"

#include <QPainter>

#include "plot/PlotWindow.h"
#include "plotwin/QtDrawSurface.h"

namespace {

// Prints the plot by letting the plot window draw on a surface over the printer's painter. Prepare
// has to run before PrintPage, as it takes the page rectangle anew from the printer's current
// layout and records whether the format check was cancelled.
DevRect PageRect(QPrinter& p)
{
    const QSize page = p.pageLayout().paintRectPixels(p.resolution()).size();
    return {0, 0, page.width(), page.height()};
}

}  // namespace

PlotPrintout::PlotPrintout(PlotWindow& window, AppPrinter& printer)
    : window_(window), printer_(printer), print_(PageRect(printer.Printer()))
{}

bool PlotPrintout::Prepare()
{
    QPrinter& p = printer_.Printer();
    print_ = PageRect(p);
    const QRectF sheet = p.pageLayout().fullRect(QPageLayout::Millimeter);
    cancelled_ = !window_.CheckPrintFormat(print_, sheet.width(), sheet.height());
    return !cancelled_;
}

void PlotPrintout::PrintPage(QPainter& painter, int /*page*/, const QRect& area)
{
    if (cancelled_)
        return;
    const DevRect r{0, 0, area.width(), area.height()};
    // DrawPage gets the rectangle only if it differs from the area in some edge; null stands for
    // the whole area.
    const bool whole =
        print_.left == r.left && print_.top == r.top && print_.right == r.right && print_.bottom == r.bottom;
    QtDrawSurface surface(painter, SurfaceKind::Printer, QtDrawSurface::PrinterMetrics(printer_.Printer()));
    window_.DrawPage(surface, r, whole ? nullptr : &print_);
    surface.Flush();
}

void PlotPrintout::EndPrinting()
{
    window_.printing = false;
}
