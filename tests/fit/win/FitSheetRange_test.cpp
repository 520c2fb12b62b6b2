/*
 * Runs the import of a spreadsheet selection into a fit's data set twice against one fake
 * workbook, first confirmed and then cancelled. The fake supplies the cells and the scripted
 * prompts supply the answer. Results come back through the set, the error string and the return
 * code: 0 for a finished import, negative for a cancelled one.
 */
#include "fit/win/FitSheetRange.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "data/d2DSet.h"
#include "platform/WinDefs.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetApplication.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetRangeImport.h"
#include "support/NullSheetApp.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A workbook whose selection is two columns: X 1, 2, 3 and Y 4, 5, 6.
class PairBook : public NullSheetApp {
public:
    int ReadRange(CellValue& out, int) override
    {
        std::vector<std::vector<CellValue>> rows;
        // The last row becomes 3 and 6, the 6 being the value checked at index 2 of Y.
        for (double v : {1.0, 2.0, 3.0})
            rows.push_back({CellValue::Double(v), CellValue::Double(v + 3)});
        out = SheetRows(rows);
        return 1;
    }
};

}  // namespace

TEST(FitSheetRange, APairOfColumnsIsAskedForAndReadAsXAndY)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QWidget window;
    PairBook book;
    SetSheetApplication(&book);
    // Queued before the import, because the question is put and answered inside that call.
    prompts.QueueAnswer(IDOK);
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    EXPECT_EQ(ImportFitSheetRange(&window, "daten.xlsx", import, error), 0);
    SetSheetApplication(nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(set.X.GetSize1D(), 3u);
    ASSERT_EQ(set.Y.GetSize1D(), 3u);
    EXPECT_EQ(set.Y.GetDouble1D(2), 6.0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, SheetRangePrompt(256));

    // Cancel at the prompt: negative, no error.
    SetSheetApplication(&book);
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_LT(ImportFitSheetRange(&window, "daten.xlsx", import, error), 0);
    SetSheetApplication(nullptr);
    EXPECT_EQ(error, "");
}

}  // namespace ORV_UNITY_ID
