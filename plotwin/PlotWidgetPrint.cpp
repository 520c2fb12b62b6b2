// The plot window's printing, its paint through the page drawing and its
// metafile export into a file or the clipboard (see PlotWidget.h).
#include "plotwin/PlotWidget.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QScreen>

#include "diagram/EmfSurface.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagWindowWidget.h"
#include "plotwin/PlotPrintout.h"
#include "plotwin/QtDrawSurface.h"
#include "shell/AppPrinter.h"
#include "ui/MessageBoxes.h"

namespace {

// The clipboard's picture beside the metafile: 10 pixels per mm.
constexpr double kClipboardPxPerMm = 10;

// The reference screen's pixels per mm.
double ScreenPxPerMm(bool vertical)
{
    // Without a screen, or with a density that is not positive, 96 dpi is assumed: 96 / 25.4 is
    // about 3.78 pixels per mm.
    const QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? (vertical ? s->logicalDotsPerInchY() : s->logicalDotsPerInchX()) : 96;
    return (dpi > 0 ? dpi : 96) / 25.4;
}

}  // namespace

void PlotWidget::Paint(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QtDrawSurface::ToQColor(Page().Settings().BackColor()));
    QtDrawSurface surface(painter, SurfaceKind::Screen);
    // QRect's right() and bottom() name the last pixel inside, while this rectangle ends one past
    // it: an area 100 pixels wide from 0 has right() 99 and is passed as 100.
    DrawPage(surface, {area.left(), area.top(), area.right() + 1, area.bottom() + 1}, nullptr);
    surface.Flush();
}

bool PlotWidget::PrinterMargins(double& mx, double& my, bool& landscape) const
{
    return AppPrinterMargins(mx, my, landscape);
}

void PlotWidget::ShowDrawError(const std::string& text, const std::string& caption, bool severe, int32_t /*topic*/)
{
    AppPrompts().MessageBox(this, text, caption, MB_OK | (severe ? MB_ICONERROR : MB_ICONWARNING));
}

bool PlotWidget::Print(AppPrinter* printer, bool prompt)
{
    const PageSettings& paper = Page().Settings();
    if (!printer) {
        ErrorBox(this, "Kann Drucker nicht ansprechen!");
        return false;
    }
    // The orientation follows from width over height: a page of 297 by 210 mm gives about 1.41, so
    // it is wider than high. It is set before the job starts, as is the document name.
    printer->SetOrientationForAspect(paper.paperWidth / paper.paperHeight);
    printer->Printer().setDocName(AppPrinter::DocNameOfTitle(paper.Name()));
    PlotPrintout printout(*this, *printer);
    return printer->Print(this, printout, prompt);
}

std::vector<uint8_t> PlotWidget::MetafileBytes(bool highResolution)
{
    const PageSettings& paper = Page().Settings();
    const MetafileSize size =
        MetafileSizeFor(paper.paperWidth, paper.paperHeight, highResolution, ScreenPxPerMm(false), ScreenPxPerMm(true));
    // Text is measured on an image: its pixels are the metafile's units.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter measurePainter(&scratch);
    QtDrawSurface measure(measurePainter, SurfaceKind::Image);
    // The order of these declarations matters: the painter works on the image, and the surfaces on
    // the painter. Destruction runs in reverse, so that nothing outlives what it draws or measures
    // on.
    EmfSurface emf(size, paper.paperWidth, paper.paperHeight, &measure);
    DrawPage(emf, {0, 0, size.width, size.height}, nullptr, &measure);
    // The window's own mapping again.
    Page().SetupPage({0, 0, width(), height()}, nullptr);
    return emf.Finish();
}

bool PlotWidget::ExportMetafile(uint32_t flags)
{
    std::string path;
    // The file is asked for before anything is drawn, so cancelling leaves the page's mapping
    // alone.
    if (flags & 1) {
        FileQuestion q;
        q.caption = "Grafik speichern in Windows Metafile";
        q.filter = "Windows Metafile(*.wmf, *.emf)|*.wmf;*.emf|Alle Dateien   (*.*)|*.*|";
        q.defaultExt = Metafile().DefaultExtension();
        q.fileName = Metafile().GetFileNamePart();
        q.folder = Metafile().InitialDirectory();
        q.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        const FileAnswer a = AppPrompts().SaveFile(this, q);
        if (a.files.empty())
            return false;
        path = a.files.front();
    }
    const std::vector<uint8_t> bytes = MetafileBytes((flags & 2) != 0);
    // The page has just been drawn for another target, so the window is asked to repaint.
    update();
    if (flags & 1) {
        // A null result means that the file was written; otherwise it is the text for the error
        // box.
        if (const char* error = WriteMetafileFile(path, bytes)) {
            ErrorBox(this, error);
            return false;
        }
        // Remembered only after a successful write; the next export proposes this name.
        Metafile().SetName(path.c_str(), 0);
        return true;
    }
    // The clipboard: the metafile and a picture of the page beside it.
    QImage picture(std::max(1, int(Page().Settings().paperWidth * kClipboardPxPerMm + 0.5)),
                   std::max(1, int(Page().Settings().paperHeight * kClipboardPxPerMm + 0.5)), QImage::Format_RGB32);
    // At 10 pixels per mm a page of 210 by 297 mm becomes 2100 by 2970 pixels. A new QImage has
    // undefined pixels, so it must be filled before drawing.
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is encoded as PNG below.
        QPainter painter(&picture);
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter measurePainter(&scratch);
        QtDrawSurface measure(measurePainter, SurfaceKind::Image);
        QtDrawSurface surface(painter, SurfaceKind::Metafile);
        DrawPage(surface, {0, 0, picture.width(), picture.height()}, nullptr, &measure);
        surface.Flush();
        // DrawPage has set the page up for the picture's size; this returns it to the window's, as
        // MetafileBytes does after its own drawing.
        Page().SetupPage({0, 0, width(), height()}, nullptr);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Not deleted here, because the clipboard takes ownership in setMimeData.
    auto* data = new QMimeData;
    // This QByteArray constructor copies the data, so the clipboard does not depend on the local
    // vector.
    data->setData("image/emf", QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    data->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(data);
    return true;
}
