// The client's workbook import as the user meets it: "&Excel Arbeitsmappe..."
// asks for the file, the range is marked in the workbook, dialog 15830 offers
// its choices, and the split sets come into the store.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "shell/DMDIChild.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/SheetFieldDialog.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetApplication.h"
#include "support/ModalDriver.h"
#include "support/NullSheetApp.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A marked block of 3 rows under a row of names: "t", "a", "b".
class NamedBlock : public NullSheetApp {
public:
    int ReadRange(CellValue& out, int) override
    {
        std::vector<std::vector<CellValue>> rows{{CellValue::Text("t"), CellValue::Text("a"), CellValue::Text("b")}};
        for (int r = 0; r < 3; ++r)
            rows.push_back({CellValue::Double(r), CellValue::Double(10.0 + r), CellValue::Double(20.0 + r)});
        out = SheetRows(rows);
        return 1;
    }
    std::string SheetName() override { return "Messung"; }
};

}  // namespace

TEST(QuelmoSheets, AMarkedRangeIsSplitIntoSetsByTheFieldDialog)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    NamedBlock book;
    SetSheetApplication(&book);
    const std::string path = TestTempPath("messung.xlsx");
    std::ofstream(path) << "x";
    prompts.QueueFiles({path}, 4);
    prompts.QueueAnswer(IDOK);  // the range is marked
    ModalDriver driver;
    std::vector<std::string> titles;
    bool line3D = true, columnsDefault = false, firstAsX = false;
    // Dialog 15830, then the target set (the proposal).
    driver.Then([&](QWidget* d) {
        titles.push_back(FromQ(d->windowTitle()));
        line3D = FindCtrl(d, SheetFieldDialog::IDC_LINE3D)->isEnabled();
        firstAsX = FindCtrl(d, 15831)->isEnabled();
        auto* columns = qobject_cast<QPushButton*>(FindCtrl(d, SheetFieldDialog::IDC_SPLIT_COLUMNS));
        columnsDefault = columns && columns->isDefault();
        ModalDriver::ClickCtrl(d, SheetFieldDialog::IDC_SPLIT_COLUMNS);
    });
    driver.Then([&](QWidget* d) {
        titles.push_back(FromQ(d->windowTitle()));
        ModalDriver::ClickCtrl(d, IDOK);
    });
    app.Frame()->HandleCommand(CM_IMPORTEXCEL, 0, nullptr);
    SetSheetApplication(nullptr);

    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Excel Arbeitsmappe importieren (*.xls)");
    ASSERT_GE(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Excel Arbeitsmappe einlesen");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], "2D Datenfeld importieren:");
    EXPECT_TRUE(firstAsX);
    EXPECT_TRUE(columnsDefault);
    EXPECT_TRUE(line3D);  // three rows
    // Columns "a" and "b" against "t".
    // Each holds t as X and its own column as Y.
    DataSetStore& sets = app.Client()->Sets();
    const auto values = [](const Arry& a) {
        std::vector<double> v;
        for (uint32_t i = 0; i < a.GetSize1D(); ++i)
            v.push_back(a.GetDouble1D(i));
        return v;
    };
    std::vector<std::string> read;
    std::vector<std::vector<double>> xs, ys;
    for (uint32_t n = 0; n < sets.SetCount(); ++n)
        if (const char* t = sets.GetSet(n)->Title(); t && std::string(t).find(" vs. t") != std::string::npos) {
            read.push_back(t);
            xs.push_back(values(sets.GetSet(n)->X));
            ys.push_back(values(sets.GetSet(n)->Y));
        }
    const std::string file = std::filesystem::path(path).filename().string();
    EXPECT_EQ(read, (std::vector<std::string>{"a vs. t (" + file + ", Messung)", "b vs. t (" + file + ", Messung)"}));
    EXPECT_EQ(xs, (std::vector<std::vector<double>>{{0, 1, 2}, {0, 1, 2}}));
    EXPECT_EQ(ys, (std::vector<std::vector<double>>{{10, 11, 12}, {20, 21, 22}}));
}

// "Abbrechen" in the range prompt ends the import: no set is read and no
// window stays behind, not even an empty "Datenansicht".
TEST(QuelmoSheets, CancelInTheRangePromptLeavesNoWindowBehind)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    NamedBlock book;
    SetSheetApplication(&book);
    const std::string path = TestTempPath("abgebrochen.xlsx");
    std::ofstream(path) << "x";
    prompts.QueueFiles({path}, 4);
    prompts.QueueAnswer(IDCANCEL);  // "Abbrechen" in the range prompt
    ModalDriver driver;
    std::vector<std::string> titles;
    driver.Then([&](QWidget* d) {
        titles.push_back(FromQ(d->windowTitle()));
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    const size_t windows = app.Client()->Children().size();
    const uint32_t setsBefore = app.Client()->Sets().SetCount();
    app.Frame()->HandleCommand(CM_IMPORTEXCEL, 0, nullptr);
    QApplication::processEvents();
    SetSheetApplication(nullptr);

    ASSERT_GE(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Excel Arbeitsmappe einlesen");
    EXPECT_EQ(titles, std::vector<std::string>{}) << "a dialog after the cancelled prompt";
    EXPECT_EQ(app.Client()->Sets().SetCount(), setsBefore);
    EXPECT_EQ(app.Client()->Children().size(), windows);
    for (DMDIChild* child : app.Client()->Children())
        EXPECT_NE(FromQ(child->windowTitle()).rfind("Datenansicht", 0), 0u) << "left behind: " << FromQ(child->windowTitle());
}

}  // namespace ORV_UNITY_ID
