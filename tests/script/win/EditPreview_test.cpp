// The editor's print preview: the editor's pages in the preview frame, run
// modally from the editor until it is closed, and the box without printer.
#include "script/win/EditPreviewFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QPageLayout>
#include <QPageSize>
#include <string>

#include "script/win/EditFrame.h"
#include "script/win/FileEdit.h"
#include "script/win/WinArtefacts.h"
#include "shell/AppPrinter.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Opens the print preview of an editor and inspects it while it runs modally. The printer is set
// to PDF output on A4 portrait, so neither a real printer nor its default paper affects the page
// breaks. Box texts are collected in prompts.
struct EditPreview : testing::Test {
    EditPreview() : scope(prompts)
    {
        QPrinter& p = printer.Printer();
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Portrait);
        area.resize(900, 700);
    }
    ScriptedPrompts prompts;
    PromptsScope scope;
    AppPrinter printer;
    QMdiArea area;
};

}  // namespace

TEST_F(EditPreview, ShowsTheEditorsPagesUntilClosed)
{
    EditFrame frame(&area, 5203, true);
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("Zeile %1 des Textes, der auf mehrere Seiten geht\n").arg(i + 1);
    frame.Edit()->setPlainText(text);
    ModalDriver driver;
    int pages = 0, windows = 0;
    QString display;
    // Runs inside Preview's modal loop, so it copies what it sees into the locals, which are
    // checked once Preview has returned.
    driver.Then([&](QWidget* modal) {
        auto* preview = dynamic_cast<EditPreviewFrame*>(modal);
        ASSERT_NE(preview, nullptr);
        // One above the one-page command shows two pages side by side, hence two page windows and
        // the display "Seite 1 - 2".
        preview->HandleCommand(CM_PREVIEWONEPAGE + 1, 0, nullptr);
        pages = preview->Pages().MaxPage();
        windows = int(preview->PageWindows().size());
        display = preview->PageDisplayText();
        SaveWindowArtefact(*preview, "EditPreview");
        // Ends the modal run. Preview returns to the test after this.
        preview->HandleCommand(CM_PREVIEWCLOSE, 0, nullptr);
    });
    EXPECT_TRUE(frame.Preview(&printer));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_GE(pages, 2);
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(display, "Seite 1 - 2");
}

TEST_F(EditPreview, WithoutPrinterTheCommandSaysSo)
{
    EditFrame frame(&area, 5203, true);
    // Without a printer the call returns false after its box and opens no preview, so no driver is
    // needed.
    EXPECT_FALSE(frame.Preview(nullptr));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find(kNoPrinterText), std::string::npos);
}

}  // namespace ORV_UNITY_ID
