/*
 * Checks how a sheet is chosen by name or number and how a session starts and releases its
 * application. A fake document of named sheets replaces the office; it remembers the bound sheet
 * and logs the starts and releases. The session works on an application it is handed by reference,
 * so the fake has to outlive it, and the log is read after the session's scope has ended.
 */
#include "spreadsheet/SpreadSheetApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetRequest.h"

namespace ORV_UNITY_ID {

namespace {

// A document of named sheets that logs what is bound.
class FakeSheetApp : public SpreadSheetApp {
public:
    int BindSheets() override
    {
        log.push_back("sheets");
        return SheetCount();
    }
    void SheetByName(const std::string& name) override
    {
        for (size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i] == name) {
                bound = static_cast<int>(i);
                return;
            }
        throw SheetAutomationError("getByName", "no such element");
    }
    void SheetByIndex(int i) override
    {
        if (i >= static_cast<int>(sheets.size()))
            throw SheetAutomationError("getByIndex", "index out of bounds");
        // A negative index binds the first sheet, while one past the end throws above.
        bound = i < 0 ? 0 : i;
    }
    std::string SheetName() override { return bound >= 0 ? sheets[bound] : std::string(); }
    void DeleteSurplusSheets(int n) override { sheets.resize(static_cast<size_t>(n)); }
    int SheetCount() override { return static_cast<int>(sheets.size()); }
    void BindUsedRange(const SheetRequest&) override {}
    void BindSelection(int) override {}
    int ReadRange(CellValue&, int) override { return 0; }
    void Save() override {}
    void SaveAs(const std::string&, int) override {}
    void Close() override {}
    void InsertSheet(int, const std::string&) override {}
    void RenameSheet(const std::string&) override {}
    void SetCellText(int, int, const std::string&) override {}
    void WriteLine(const Arry&, int, int, bool) override {}
    int WriteMatrix(const Arry&, int, int) override { return 0; }
    bool Start(const std::string& path, int, int) override
    {
        log.push_back("start " + path);
        return startable;
    }
    void Release() override
    {
        log.push_back("release");
        bound = -1;
    }

    std::vector<std::string> sheets;
    std::vector<std::string> log;
    // -1 means that no sheet is bound, both at the start and after a release.
    int bound = -1;
    bool startable = true;
};

}  // namespace

TEST(SpreadSheetApp, SelectSheetBindsByNameOrNumber)
{
    // Sheet numbers count from 1 and bound indices from 0, so number 3 binds 2. A name goes before
    // the number: "C" binds 2 although there is no ninth sheet.
    struct Case {
        const char* name;
        int number;
        int bound;
    } cases[] = {{"", 1, 0}, {"", 3, 2}, {"B", 1, 1}, {"C", 9, 2}};
    for (const auto& c : cases) {
        FakeSheetApp app;
        app.sheets = {"A", "B", "C"};
        SheetRequest request;
        request.sheetName.Assign(c.name);
        request.sheetNumber = c.number;
        EXPECT_TRUE(app.SelectSheet(request));
        EXPECT_EQ(app.bound, c.bound) << c.name << c.number;
    }
}

TEST(SpreadSheetApp, ADocumentWithoutSheetsBindsNone)
{
    FakeSheetApp app;
    SheetRequest request;
    request.sheetName.Assign("A");
    // The fake throws for unknown names, so a true result shows that the name was not looked up in
    // an empty document.
    EXPECT_TRUE(app.SelectSheet(request));
    EXPECT_EQ(app.bound, -1);
}

TEST(SpreadSheetApp, AMissingSheetRaisesTheApplicationsText)
{
    FakeSheetApp app;
    app.sheets = {"A"};
    SheetRequest request;
    request.sheetName.Assign("Fehlt");
    // Caught by hand because the text and the code of the exception are both checked.
    try {
        app.SelectSheet(request);
        FAIL() << "no exception";
    } catch (const SheetAutomationError& e) {
        EXPECT_STREQ(e.what(), "getByName: no such element");
        EXPECT_EQ(e.Code(), 0);
    }
}

TEST(SpreadSheetSession, AFailedStartGivesTheErrorAndReleasesEverything)
{
    FakeSheetApp app;
    app.startable = false;
    {
        SpreadSheetSession session(app);
        EXPECT_FALSE(session.Start("/tmp/a.xls", 39, 2));
        EXPECT_EQ(session.App(), nullptr);
        EXPECT_EQ(session.ErrorText(), "Kann Excel oder OpenOffice/Calc nicht aktivieren!");
    }
    // The failed start releases once and the end of the session releases again, so Release has to
    // bear a second call.
    EXPECT_EQ(app.log, (std::vector<std::string>{"start /tmp/a.xls", "release", "release"}));

    FakeSheetApp good;
    {
        SpreadSheetSession session(good);
        EXPECT_TRUE(session.Start("", 0, 0));
        EXPECT_EQ(session.App(), &good);
        EXPECT_EQ(session.ErrorText(), "");
    }
    EXPECT_EQ(good.log.back(), "release");
}

}  // namespace ORV_UNITY_ID
