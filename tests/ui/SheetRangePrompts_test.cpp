#include "ui/SheetRangePrompts.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "data/d2DSet.h"
#include "platform/WinDefs.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "support/NullSheetApp.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A workbook whose selection is one column 1, 2, 3; it notes whether the
// program's main window was minimised while the user marked.
class OneColumnBook : public NullSheetApp {
public:
    explicit OneColumnBook(QWidget* main) : main_(main) {}
    int ReadRange(CellValue& out, int) override
    {
        // The state has to be noted during the call, since the main window is back to normal by
        // the time the import returns.
        minimisedWhileMarking = (main_->windowState() & Qt::WindowMinimized) != 0;
        std::vector<CellValue> rows;
        // The range is an array of rows, each an array with one cell; that makes the three values
        // a column.
        for (double v : {1.0, 2.0, 3.0})
            rows.push_back(CellValue::Array(CellArray::Row({CellValue::Double(v)})));
        out = CellValue::Array(CellArray::Row(std::move(rows)));
        return 1;
    }

    bool minimisedWhileMarking = false;

private:
    // Not owned; the window must outlive the book.
    QWidget* main_;
};

}  // namespace

TEST(SheetRangePrompts, TheUserIsAskedInTheProgramsBoxesWhileTheMainWindowIsAway)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QWidget main;
    QWidget* child = new QWidget(&main);
    OneColumnBook book(&main);
    SetSheetApplication(&book);
    // OK confirms the marked range, and No declines further values, which ends the import after
    // one column.
    prompts.QueueAnswer(IDOK);
    prompts.QueueAnswer(IDNO);
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    EXPECT_EQ(ImportSheetRangeFor(child, "a.xlsx", import, 512, error), 0);
    // The pointer refers to a local object, so it is cleared before the first ASSERT could leave
    // the test early.
    SetSheetApplication(nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(set.X.GetSize1D(), 3u);
    EXPECT_TRUE(book.minimisedWhileMarking);
    EXPECT_FALSE(main.windowState() & Qt::WindowMinimized);
    const auto& boxes = prompts.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The box belongs to the child that was passed in, although it is the top-level window that
    // gets minimised.
    EXPECT_EQ(boxes[0].owner, child);
    EXPECT_EQ(boxes[0].caption, "Excel Arbeitsmappe einlesen");
    EXPECT_EQ(boxes[0].text, SheetRangePrompt(512));
    // The prompt waits above the workbook's window (system-modal).
    EXPECT_EQ(boxes[0].style, unsigned(MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP | MB_SYSTEMMODAL));
    EXPECT_EQ(boxes[1].text, "Weitere Werte dieses Datensatzes aus einer Excel-Arbeitsmappe übernehmen?");
    // Only the button and icon bits are compared; other style bits may vary.
    EXPECT_EQ(boxes[1].style & (MB_TYPEMASK | MB_ICONMASK), unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST(SheetRangePrompts, WithoutAnApplicationNothingIsAsked)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    SetSheetApplication(nullptr);
    SheetImport import;
    std::string error;
    // Having no application is a failure, -1 with a message, unlike the 0 of an import the user
    // ended with No.
    EXPECT_EQ(ImportSheetRangeFor(nullptr, "a.xlsx", import, 0, error), -1);
    EXPECT_EQ(error, "Kann Excel oder OpenOffice/Calc nicht aktivieren!");
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
