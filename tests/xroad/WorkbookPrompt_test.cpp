// The workbook import as a user walks it through the window system: the
// office shows the workbook, the program's main window steps aside, and the
// prompt to mark a range waits above the office's window, also while the
// user marks in the office; Return in the prompt reads the marked range,
// Escape ("Abbrechen") ends the import and leaves no window behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "xroad/XRoadSteps.h"

namespace ORV_UNITY_ID {

namespace {

using xroad::Window;
using xroad::XSession;

class XWorkbookPrompt : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(x.Ready()) << "X server or window manager did not start"; }
    void TearDown() override
    {
        if (HasFailure())
            x.ReportFailure("workbook", testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Datei > Import > Excel Arbeitsmappe... (Alt+D, I, I, E) in the main
    // window, the workbook typed into the file dialog: the prompt to mark a
    // range, once it is the active window (the office starts first).
    Window ImportWorkbook(const std::string& book)
    {
        if (!xroad::ChooseWorkbookToImport(x, book))
            return {};
        return x.WaitActive("^Excel Arbeitsmappe einlesen$", 120) ? x.Active() : Window{};
    }
    Window Office() const { return x.Find("LibreOffice Calc$"); }

    XSession x;
};

}  // namespace

TEST_F(XWorkbookPrompt, ThePromptStaysAboveTheOfficeTakesTheKeysAndAbbrechenLeavesNoWindow)
{
    if (!xroad::OnPath("soffice"))
        GTEST_SKIP() << "LibreOffice Calc (soffice) is not installed: the workbook import has no office to start";
    const std::string book = xroad::WriteMeasurementWorkbook(x.Dir() + "/messung.xlsx");
    const long empty = xroad::StartWithoutImageWindow(x);
    ASSERT_GE(empty, 0) << "the program did not start to its menus; active: " << x.ActiveTitle();

    // The prompt opens above the workbook's window, active; the main window
    // is minimised.
    Window prompt = ImportWorkbook(book);
    ASSERT_FALSE(prompt.id.empty()) << "no range prompt; active: " << x.ActiveTitle();
    Window office = Office();
    ASSERT_FALSE(office.id.empty()) << "the office shows no workbook";
    x.Shot("workbook", "01_prompt");
    EXPECT_GT(x.StackPlace(prompt.id), x.StackPlace(office.id)) << "the prompt is below the office's window";
    EXPECT_TRUE(x.Minimised(x.MainWindow().id));

    // The user clicks into the sheet and marks the block with the keys
    // (Strg+Pos1, Strg+Shift+Ende): the office has the focus, the prompt
    // stays above it.
    const std::vector<int> g = x.Geometry(office.id);
    x.Click(office.id, 60, g[3] - 200);
    EXPECT_TRUE(xroad::WaitUntil([&] { return x.Active().id == office.id; }, 10))
        << "the click did not reach the office; active: " << x.ActiveTitle();
    x.Key("ctrl+Home");
    x.Key("ctrl+shift+End");
    x.Shot("workbook", "02_marked");
    EXPECT_GT(x.StackPlace(prompt.id), x.StackPlace(office.id)) << "the prompt went behind the office's window";

    // Back in the prompt (a click on it), Return confirms: the block is read
    // as two sets against the first column ("2D Datenfeld importieren:",
    // "Datensatzauswahl", each with Return), the office's window goes, the
    // main window comes back with a data view of them.
    x.Click(prompt.id, 20, 20);
    ASSERT_TRUE(x.WaitActive("^Excel Arbeitsmappe einlesen$", 10)) << "active: " << x.ActiveTitle();
    x.Key("Return");
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^2D Datenfeld importieren:$")) << "active: " << x.ActiveTitle();
    ASSERT_TRUE(xroad::AnswerWithReturn(x, "^Datensatzauswahl$")) << "active: " << x.ActiveTitle();
    EXPECT_TRUE(xroad::WaitUntil([&] { return Office().id.empty(); })) << "the office's window stayed";
    EXPECT_FALSE(x.Minimised(x.MainWindow().id));
    EXPECT_TRUE(xroad::WaitDocumentArea(x, [&](long now) { return now >= 0 && now < empty - 20000; }))
        << "no data view of the read sets";
    x.Shot("workbook", "03_read");
    const long read = x.EmptyDocumentArea();

    // Again, answered with Escape: the prompt goes, nothing is read, no
    // window is left behind (no empty "Datenansicht"), the office's window
    // goes and the main window comes back.
    prompt = ImportWorkbook(book);
    ASSERT_FALSE(prompt.id.empty()) << "no range prompt; active: " << x.ActiveTitle();
    x.Key("Escape");
    EXPECT_TRUE(x.WaitGone("^Excel Arbeitsmappe einlesen$")) << "Escape left the prompt";
    EXPECT_TRUE(xroad::WaitUntil([&] { return Office().id.empty(); })) << "the office's window stayed";
    EXPECT_TRUE(xroad::WaitUntil([&] { return !x.Minimised(x.MainWindow().id); }, 10)) << "the main window stayed minimised";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NEAR(x.EmptyDocumentArea(), read, 2000) << "a window was left behind";
    for (const Window& w : x.Windows())
        EXPECT_TRUE(w.title.rfind("Orvanex", 0) == 0) << "left open: " << w.title;
    x.Shot("workbook", "04_cancelled");
    EXPECT_TRUE(x.ProgramRunning());
}

// A csv of integer pairs ("1,2") through the same road: the office shows
// its pairs in two columns, the marked block is read as two sets, and the
// user is told under "Excel-Import" that the commas were taken as
// separators, since as decimal commas they would give other numbers.
TEST_F(XWorkbookPrompt, ACsvOfIntegerPairsIsReadInTwoColumnsAndTheCommasAreTold)
{
    if (!xroad::OnPath("soffice"))
        GTEST_SKIP() << "LibreOffice Calc (soffice) is not installed: the workbook import has no office to start";
    const std::string csv = x.Dir() + "/paare.csv";
    std::ofstream(csv, std::ios::binary) << "1,2\n3,4\n5,6\n7,8\n";
    const long empty = xroad::StartWithoutImageWindow(x);
    ASSERT_GE(empty, 0) << "the program did not start to its menus; active: " << x.ActiveTitle();

    Window prompt = ImportWorkbook(csv);
    ASSERT_FALSE(prompt.id.empty()) << "no range prompt; active: " << x.ActiveTitle();
    Window office = Office();
    ASSERT_FALSE(office.id.empty()) << "the office shows no sheet";
    const std::vector<int> g = x.Geometry(office.id);
    x.Click(office.id, 60, g[3] - 200);
    EXPECT_TRUE(xroad::WaitUntil([&] { return x.Active().id == office.id; }, 10))
        << "the click did not reach the office; active: " << x.ActiveTitle();
    x.Key("ctrl+Home");
    x.Key("ctrl+shift+End");
    x.Shot("workbook_csv", "01_marked");
    x.Click(prompt.id, 20, 20);
    ASSERT_TRUE(x.WaitActive("^Excel Arbeitsmappe einlesen$", 10)) << "active: " << x.ActiveTitle();
    x.Key("Return");

    // Two columns are a pair: X and Y of one set, no field dialog; the
    // notice of the commas comes before the set is shown.
    ASSERT_TRUE(x.WaitActive("^Excel-Import$")) << "no notice of the commas; active: " << x.ActiveTitle();
    x.Shot("workbook_csv", "02_notice");
    x.Key("Return");
    EXPECT_TRUE(x.WaitGone("^Excel-Import$"));
    EXPECT_TRUE(xroad::WaitUntil([&] { return Office().id.empty(); })) << "the office's window stayed";
    EXPECT_TRUE(xroad::WaitDocumentArea(x, [&](long now) { return now >= 0 && now < empty - 20000; }))
        << "no data view of the read set";
    x.Shot("workbook_csv", "03_read");
    EXPECT_TRUE(x.ProgramRunning());
}

}  // namespace ORV_UNITY_ID
