#include "shell/AppPrinter.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRegularExpression>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Two pages, each with its number written on it.
class TestPages : public Printout {
public:
    int PageCount() const override { return 2; }
    void PrintPage(QPainter& painter, int page, const QRect& area) override
    {
        painter.drawRect(area.adjusted(10, 10, -10, -10));
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Testseite %1").arg(page));
        pages.push_back(page);
        areas.push_back(area);
    }
    std::vector<int> pages;
    std::vector<QRect> areas;
};

class FailingPages : public Printout {
public:
    int PageCount() const override { return 1; }
    void PrintPage(QPainter&, int, const QRect&) override { throw std::runtime_error("Seite defekt"); }
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AppPrinter, TestPagesPrintToPdfWithoutADialog)
{
    AppPrinter printer;
    const std::string path = TestTempPath("testseite.pdf");
    printer.Printer().setOutputFormat(QPrinter::PdfFormat);
    printer.Printer().setOutputFileName(QString::fromStdString(path));
    TestPages pages;
    ASSERT_TRUE(printer.Print(nullptr, pages, false));
    EXPECT_EQ(pages.pages, (std::vector<int>{1, 2}));
    EXPECT_GT(pages.areas[0].width(), 1000); // device pixels at the printer's resolution
    const std::string pdf = FileText(path);
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    const QString text = QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()));
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
    // A PDF is no raster printer: no printable offset.
    EXPECT_EQ(printer.HorizontalMetric(), 0.0);
    EXPECT_EQ(printer.VerticalMetric(), 0.0);

    FailingPages failing;
    printer.Printer().setOutputFileName(QString::fromStdString(TestTempPath("defekt.pdf")));
    EXPECT_FALSE(printer.Print(nullptr, failing, false));
}

TEST(AppPrinter, OrientationFollowsTheAspect)
{
    AppPrinter printer;
    printer.Printer().setOutputFormat(QPrinter::PdfFormat);
    EXPECT_TRUE(printer.SetOrientationForAspect(1.5));
    EXPECT_EQ(printer.Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(printer.MatchesAspect(2.0));
    EXPECT_FALSE(printer.MatchesAspect(1.0)); // 1 is portrait
    EXPECT_TRUE(printer.SetOrientationForAspect(0.7));
    EXPECT_TRUE(printer.MatchesAspect(0.9));
}

TEST(AppPrinter, MarginsTranspose)
{
    const MarginRecord m{10, 20, 30, 40, 8};
    const MarginRecord t = TransposeMargins(m);
    EXPECT_EQ(t.left, 20);
    EXPECT_EQ(t.top, 10);
    EXPECT_EQ(t.right, 40);
    EXPECT_EQ(t.bottom, 30);
    EXPECT_EQ(t.units, 8);
}


// The print dialog (Qt's, on X11) proposes "<document name>.pdf", the name
// cut before the last dot that something other than a blank follows. What
// it proposes for a window's title: the whole title, without a colon or a
// folder separator, as one file in the folder.
std::string ProposedPdf(const QString& docName)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(.*)\\.\\S+")).match(docName);
    return (m.hasMatch() ? m.captured(1) : docName).toStdString() + ".pdf";
}

TEST(AppPrinter, ATitleBecomesTheWholeProposedFileName)
{
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        {"Plot 4: quadrat vs. x (three.txt, Spalte 1, 2)", "Plot 4 quadrat vs. x (three.txt, Spalte 1, 2).pdf"},
        {"Plot 4: quadrat vs. x (three.qpr)", "Plot 4 quadrat vs. x (three.qpr).pdf"},
        {"Plot 1 ", "Plot 1.pdf"},
        {"Plot von Datenansicht 2", "Plot von Datenansicht 2.pdf"},
        {"a/b\\c:d*e?f\"g<h>i|j\tk", "abcdefghij k.pdf"},
        {"Version 1.5", "Version 1.5.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedPdf(AppPrinter::DocNameOfTitle(c.title)), c.proposed) << c.title;
}

} // namespace

}  // namespace ORV_UNITY_ID
