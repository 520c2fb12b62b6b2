// The plot window's printing to PDF (the paper-format question answered or
// cancelled), its preview, and its metafile export into a file and to the
// clipboard.
#include "plotwin/PlotPrintout.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/WinDefs.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/PreviewFrame.h"
#include "support/ArtefactShot.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

constexpr char kQuestion[] = "Das gewählte Plotformat stimmt nicht mit dem am Drucker eingestellten Papierformat "
                             "überein!\nSoll der Plot auf die Größe und das Seitenverhältnis des Druckerformats "
                             "skaliert werden?";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the page objects in the raw PDF text. A missing file counts as 0 pages.
int PdfPages(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    // The last character class keeps out "/Type /Pages", the node of the page tree, which would
    // otherwise count as a page.
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    int n = 0;
    // Latin-1 maps every byte to one character, so the binary parts of the PDF do not disturb the
    // search.
    for (auto it = page.globalMatch(
             QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
         it.hasNext(); it.next())
        ++n;
    return n;
}

class PlotPrint : public testing::Test {
protected:
    // Sets up a page with one diagram and a printer that writes an A4 PDF. An old file is removed
    // first, so that the page count can only come from this run.
    PlotPrint()
    {
        plot = new PlotWidget(&frame, "Plot 1");
        frame.resize(600, 425);
        plot->setGeometry(0, 0, 600, 425);
        plot->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
        plot->Page().Settings().SetName("Seite");
        pdf = TestTempPath("plot.pdf");
        std::filesystem::remove(pdf);
        QPrinter& p = printer.Printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        p.setPageSize(QPageSize(QPageSize::A4));
    }
    ~PlotPrint() override { std::filesystem::remove(pdf); }

    undo_fixture::DepthScope unsetDepth{-1};
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QWidget frame;
    PlotWidget* plot;
    AppPrinter printer;
    std::string pdf;
};

}  // namespace

TEST_F(PlotPrint, MatchingSheetPrintsWithoutTheQuestion)
{
    // 297 x 210 on A4: the printer turns to landscape for it.
    EXPECT_TRUE(plot->Print(&printer, false));
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_FALSE(plot->printing);
    EXPECT_EQ(printer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
}

// The plot of 210 x 148 mm has the width of the upright A4 sheet but not its height of 297 mm,
// which brings up the question. Cancel must leave no page and reset the printing flag.
TEST_F(PlotPrint, CancelInTheFormatQuestionPrintsNoPage)
{
    plot->Page().Settings().paperWidth = 210;
    plot->Page().Settings().paperHeight = 148;
    printer.Printer().setPageOrientation(QPageLayout::Portrait);
    PlotPrintout printout(*plot, printer);
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(printer.Print(plot, printout, false));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, kQuestion);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Seite");
    EXPECT_TRUE(printout.Cancelled());
    EXPECT_EQ(PdfPages(pdf), 0);
    EXPECT_FALSE(plot->printing);
}

// With No the plot keeps its size: the full width of 210 mm and 148 of 297 mm in height, about
// half the sheet.
TEST_F(PlotPrint, NoKeepsTheSizeOfTheSmallerPlot)
{
    plot->Page().Settings().paperWidth = 210;
    plot->Page().Settings().paperHeight = 148;
    printer.Printer().setPageOrientation(QPageLayout::Portrait);
    PlotPrintout printout(*plot, printer);
    prompts.QueueAnswer(IDNO);
    EXPECT_TRUE(printer.Print(plot, printout, false));
    EXPECT_EQ(PdfPages(pdf), 1);
    const QPrinter& p = printer.Printer();
    const QSize page = p.pageLayout().paintRectPixels(p.resolution()).size();
    const DevRect& r = printout.PrintRect();
    EXPECT_EQ(r.right - r.left, page.width());
    EXPECT_NEAR(r.bottom - r.top, page.height() * 148.0 / 297, 1);
    // Equal space above and below means the plot is centred. The tolerance of one pixel is for
    // rounding.
    EXPECT_NEAR(r.top, page.height() - r.bottom, 1);
}

TEST_F(PlotPrint, WithoutPrinterTheCommandSaysSo)
{
    EXPECT_FALSE(plot->Print(nullptr, true));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Kann Drucker nicht ansprechen!"), std::string::npos);
}

TEST_F(PlotPrint, PreviewShowsThePlotPage)
{
    PlotPrintout printout(*plot, printer);
    PreviewFrame preview(nullptr, &printer, printout, plot, "Plot 1", true);
    preview.resize(700, 560);
    preview.show();
    ASSERT_TRUE(preview.SetupWindow());
    EXPECT_EQ(preview.PageDisplayText(), "Seite 1");
    // The printout has a single page, so there is no next one.
    EXPECT_FALSE(preview.Action(CM_NEXTPAGE)->isEnabled());
    ASSERT_EQ(preview.PageWindows().size(), 1u);
    QImage page = preview.PageWindows()[0]->grab().toImage();
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += page.pixelColor(x, y).lightness() < 128;
    // Asks for more dark pixels than two full rows of the image hold, which an empty page would
    // not reach.
    EXPECT_GT(dark, page.width() * 2);
    SaveArtefactShot(&preview, "PreviewFrame_plot");
}

// The file already exists with three bytes of text, so the size check also proves that it was
// replaced. The header is then checked by its bytes: record type 1 at offset 0, and the signature
// that starts with a space and "E" at offset 40.
TEST_F(PlotPrint, MetafileIntoAFileWithItsExtension)
{
    const std::string path = TestTempPath("export.emf");
    {
        std::ofstream(path) << "alt";
    }
    prompts.QueueFiles({path});
    EXPECT_TRUE(plot->ExportMetafile(3));
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    const FileQuestion& q = prompts.FileQuestions()[0].question;
    EXPECT_EQ(q.caption, "Grafik speichern in Windows Metafile");
    EXPECT_EQ(q.defaultExt, "emf");
    EXPECT_EQ(q.filter, "Windows Metafile(*.wmf, *.emf)|*.wmf;*.emf|Alle Dateien   (*.*)|*.*|");
    const std::vector<uint8_t> bytes = ReadAll(path);
    ASSERT_GT(bytes.size(), 200u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[40], 0x20);
    EXPECT_EQ(bytes[41], 'E');
    // The frame: 297 x 210 mm in 0.01 mm.
    EXPECT_EQ(bytes[32] | bytes[33] << 8 | bytes[34] << 16, 29700);
    // Cancelled: nothing happens.
    EXPECT_FALSE(plot->ExportMetafile(1));
    std::filesystem::remove(path);
}

// The clipboard must offer the same plot in two formats.
TEST_F(PlotPrint, MetafileToTheClipboardWithAPicture)
{
    EXPECT_TRUE(plot->ExportMetafile(0));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat("image/emf"));
    const QByteArray emf = data->data("image/emf");
    // The longest form of the header takes 108 bytes, so there must be records behind it.
    ASSERT_GT(emf.size(), 108);
    EXPECT_EQ(emf[0], 1);
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    // 297 x 210 mm at 10 pixels per mm.
    EXPECT_EQ(png.width(), 2970);
    EXPECT_EQ(png.height(), 2100);
}

}  // namespace ORV_UNITY_ID
