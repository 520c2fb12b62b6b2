// Printing an editor's text to PDF: an empty text gives no page, a text of
// many lines as many pages as its line height and the margins allow, and
// without a printer the print commands say so.
#include "script/win/EditPrintout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTextDocument>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "shell/AppPrinter.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Prints editor texts into a PDF file and compares the printout's own page count with the pages
// found in that file. The expected count is worked out from the page area, the printer's
// resolution and the font height, so it follows the metrics of the machine the test runs on. The
// file name carries the process id, and the destructor removes the file.
class EditPrint : public testing::Test {
protected:
    EditPrint() : scope(prompts)
    {
        pdf = (std::filesystem::temp_directory_path() / ("orv_editprint_" + std::to_string(::getpid()) + ".pdf"))
                  .string();
        QPrinter& p = printer.Printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Portrait);
    }
    ~EditPrint() override { std::filesystem::remove(pdf); }

    int PdfPages() const
    {
        // Read as binary and widened as Latin-1, so every byte becomes one character and
        // compressed parts cannot upset the search.
        std::ifstream in(pdf, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The class [^s] leaves out "/Type /Pages", the node that groups the pages, so that single
        // pages are counted.
        const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        int n = 0;
        for (auto it = page.globalMatch(QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))); it.hasNext();
             it.next())
            ++n;
        return n;
    }

    ScriptedPrompts prompts;
    PromptsScope scope;
    AppPrinter printer;
    std::string pdf;
    QMdiArea area;
};

}  // namespace

TEST_F(EditPrint, AnEmptyTextHasNoPage)
{
    QTextDocument empty;
    EditPageSetup setup;
    EditPrintout printout(printer.Printer(), empty, &setup);
    EXPECT_EQ(printout.PageCount(), 0);
}

TEST_F(EditPrint, ManyLinesFillTheirPagesAndPrintToPdf)
{
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPointSize(10);
    for (const int lines : {1, 60, 200}) {
        QTextDocument text;
        text.setDefaultFont(font);
        QString body;
        for (int i = 0; i < lines; ++i)
            body += QStringLiteral("Zeile %1\n").arg(i);
        // The last newline would open one more empty line and make the text one line longer than
        // expected.
        body.chop(1);
        text.setPlainText(body);
        EditPageSetup setup;
        EditPrintout printout(printer.Printer(), text, &setup);
        // The page height the margins leave, over the height of one line.
        const TwipsRect& r = printout.PageRect();
        // Twips are 1/1440 inch, so multiplying by dots per inch and dividing by 1440 gives device
        // units: 14,400 twips at 600 dpi are 6,000.
        const double pageHeight = (r.bottom - r.top) * printer.Printer().logicalDpiY() / 1440.0;
        // Measured on the printer, because the same font has another height in screen units.
        const double lineHeight = QFontMetricsF(font, &printer.Printer()).height();
        const int perPage = int(std::floor(pageHeight / lineHeight));
        // Also keeps the division below from dividing by zero.
        ASSERT_GT(perPage, 10);
        // Rounds up: with 50 lines per page, 60 lines give 109 / 50 = 2 pages and 200 lines give
        // 249 / 50 = 4.
        const int expected = (lines + perPage - 1) / perPage;
        EXPECT_EQ(printout.PageCount(), expected) << lines << " lines, " << perPage << " per page";
        ASSERT_TRUE(printer.Print(nullptr, printout, false));
        EXPECT_EQ(PdfPages(), expected) << lines;
    }
}

TEST_F(EditPrint, WithoutAPrinterTheCommandsSaySo)
{
    EditFrame frame(&area, 5203, true);
    EXPECT_FALSE(frame.Print(nullptr, false));
    EXPECT_FALSE(frame.PageSetup(nullptr));
    // One box for each of the two refused commands. The later print must not depend on them.
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    for (const auto& box : prompts.Boxes())
        EXPECT_NE(box.text.find("Kann Drucker nicht ansprechen!"), std::string::npos);
    // The editor's own text prints through the same printout.
    frame.Edit()->setPlainText("Eine Zeile");
    EXPECT_TRUE(frame.Print(&printer, false));
    EXPECT_EQ(PdfPages(), 1);
}

}  // namespace ORV_UNITY_ID
