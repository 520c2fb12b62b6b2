// The program's printer (see AppPrinter.h).
#include "shell/AppPrinter.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QString>
#include <exception>

#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowQueries.h"

namespace {

// Drives one QPrinter through its dialogs, page set-up and print jobs, and turns window titles
// into document names. The printer object keeps its settings between calls, so what one dialog
// chose holds for later jobs. An accepted set-up, an accepted page set-up and a print job each
// lead to RefreshMetrics, which compares the printable offsets with the previous ones. Print takes
// a Printout through Prepare, BeginPrinting, its pages and EndPrinting, and shares the abort flag
// with SetUserAbort. Margins cross as integers; UnitOf and Scale must agree on the unit a code
// means.
QPageLayout::Unit UnitOf(int32_t units)
{
    return units == 8 ? QPageLayout::Millimeter : QPageLayout::Inch;
}

// Record units per layout unit: hundredths of millimetres or thousandths of
// inches.
double Scale(int32_t units)
{
    return units == 8 ? 100.0 : 1000.0;
}

} // namespace

// Left, top, right, bottom of 10, 20, 30, 40 become 20, 10, 40, 30; a second call restores them.
MarginRecord TransposeMargins(const MarginRecord& m)
{
    return {m.top, m.left, m.bottom, m.right, m.units};
}

AppPrinter::AppPrinter() : printer_(QPrinter::HighResolution)
{
    RefreshMetrics(nullptr);
}

void AppPrinter::RefreshMetrics(QWidget* window)
{
    const double h = hMetric_;
    const double v = vMetric_;
    // Zeroed first, so that a PDF output, an invalid printer or an empty page rectangle leaves 0
    // and not the previous printer's offsets.
    hMetric_ = vMetric_ = 0;
    if (printer_.outputFormat() == QPrinter::NativeFormat && printer_.isValid()) {
        const QRect full = printer_.pageLayout().fullRectPixels(printer_.resolution());
        const QRect paint = printer_.pageLayout().paintRectPixels(printer_.resolution());
        if (full.width() > 0 && full.height() > 0) {
            // A fraction of the full page, independent of resolution: a left offset of 100 pixels
            // on a page 5000 wide gives 0.02.
            hMetric_ = static_cast<double>(paint.left()) / full.width();
            vMetric_ = static_cast<double>(paint.top()) / full.height();
        }
    }
    // The constructor passes null, so the first computation is never announced.
    if (window && client_ && (h != hMetric_ || v != vMetric_))
        PostMessageTo(client_, UM_PRINTERCHANGED, 0, 0);
}

bool AppPrinter::Setup(QWidget* window)
{
    QPrintDialog dialog(&printer_, window);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RefreshMetrics(window);
    return true;
}

QString AppPrinter::DocNameOfTitle(const std::string& title)
{
    QString name;
    for (const QChar c : QString::fromStdString(title)) {
        // Tested before the control characters, since a tab is both: it becomes a blank instead of
        // vanishing. Looking at the last character kept also joins blanks around a dropped one, so
        // "a : b" gives "a b".
        if (c.isSpace()) {
            if (!name.isEmpty() && name.back() != u' ')
                name += u' ';
            continue;
        }
        if (!QStringLiteral(":/\\*?\"<>|").contains(c) && c.category() != QChar::Other_Control)
            name += c;
    }
    name = name.trimmed();
    // Only a dot followed by a non-blank counts: "Plot 1.5" becomes "Plot 1.5.pdf", while "Fig. 1"
    // stays as it is.
    static const QRegularExpression extension(QStringLiteral("\\.\\S"));
    if (name.contains(extension))
        name += QStringLiteral(".pdf");
    return name;
}

bool AppPrinter::Print(QWidget* parent, Printout& printout, bool prompt)
{
    bool ok = false;
    // The print dialog proposes the document's name for a PDF: a title that
    // ends in blanks would give "Plot 1 .pdf".
    printer_.setDocName(printer_.docName().trimmed());
    try {
        if (prompt) {
            QPrintDialog dialog(&printer_, parent);
            if (dialog.exec() != QDialog::Accepted) {
                RefreshMetrics(parent);
                return false;
            }
        }
        QPainter painter;
        if (printout.Prepare() && painter.begin(&printer_)) {
            // The printout hears of the end also when a page throws.
            struct Job {
                AppPrinter& p;
                Printout& out;
                Job(AppPrinter& printer, Printout& printout) : p(printer), out(printout)
                {
                    // Cleared at the start of each job, so an abort requested earlier does not
                    // stop this one.
                    p.aborted_ = false;
                    p.printing_ = true;
                    out.BeginPrinting();
                }
                ~Job()
                {
                    out.EndPrinting();
                    p.printing_ = false;
                }
            } job(*this, printout);
            const int pages = printout.PageCount();
            const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
            for (int page = 1; page <= pages && !aborted_; ++page) {
                // Beginning the painter has already opened the first page.
                if (page > 1)
                    printer_.newPage();
                // The painter's origin is the corner of the printable area, not of the paper, so
                // the rectangle starts at 0, 0.
                printout.PrintPage(painter, page, QRect(QPoint(0, 0), area.size()));
            }
            // Also reached when the abort came during the last page; ok then stays false.
            if (aborted_) {
                printer_.abort();
                painter.end();
            } else {
                ok = painter.end();
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    RefreshMetrics(parent);
    return ok;
}

bool AppPrinter::PageSetup(QWidget* window, MarginRecord& margins)
{
    if (margins.units != -1) {
        const double s = Scale(margins.units);
        printer_.setPageMargins(QMarginsF(margins.left / s, margins.top / s, margins.right / s, margins.bottom / s),
                                UnitOf(margins.units));
    }
    QPageSetupDialog dialog(&printer_, window);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A record without units (-1) comes back in thousandths of inches: half an inch is returned as
    // 500 with units 4.
    const int32_t units = margins.units == 8 ? 8 : 4;
    const QMarginsF m = printer_.pageLayout().margins(UnitOf(units));
    const double s = Scale(units);
    margins = {static_cast<int32_t>(m.left() * s + 0.5), static_cast<int32_t>(m.top() * s + 0.5),
               static_cast<int32_t>(m.right() * s + 0.5), static_cast<int32_t>(m.bottom() * s + 0.5), units};
    RefreshMetrics(window);
    return true;
}

bool AppPrinter::SetOrientationForAspect(double aspect)
{
    const QPageLayout::Orientation wanted = aspect > 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer_.pageLayout().orientation() != wanted)
        printer_.setPageOrientation(wanted);
    return true;
}

bool AppPrinter::MatchesAspect(double aspect) const
{
    // Must keep the same limit as SetOrientationForAspect: an aspect of exactly 1 counts as
    // portrait in both.
    return printer_.pageLayout().orientation() == (aspect > 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

AppPrinter* GetAppPrinter()
{
    const FrameQueries* frame = FrameQueriesOf(AppMainWindow());
    return frame ? frame->Printer() : nullptr;
}
