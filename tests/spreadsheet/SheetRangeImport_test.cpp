/*
 * Runs ImportSheetRange against a fake workbook and scripted dialogs, so that marking ranges needs
 * neither an office program nor a user. Each confirmed prompt lets the import bind the selection
 * and read the next marked grid, which it sorts into X, Y and Z of the target set or rejects with
 * an error box. Workbook and dialogs log their calls, and the tests compare these logs with the
 * values stored. The number of scripted answers has to match the questions a case raises, because
 * a script that has run out answers with a refusal.
 */
#include "spreadsheet/SheetRangeImport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "data/d2DSet.h"
#include "spreadsheet/CellValue.h"
#include "spreadsheet/SheetAutomationError.h"
#include "spreadsheet/SheetImport.h"
#include "spreadsheet/SheetValues.h"
#include "spreadsheet/SpreadSheetApp.h"
#include "spreadsheet/TextSheetLayout.h"
#include "support/NullSheetApp.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Grid = std::vector<std::vector<std::string>>;

// Turns a grid text into a cell the way a sheet would hold it: "2" becomes a number, while "x" or
// "2a" stays text because strtod must use up the whole string.
CellValue CellOf(const std::string& s)
{
    // Empty texts have to be caught first: strtod would stop at once on the terminating zero, and
    // the cell would pass for the number 0.
    if (s.empty())
        return CellValue();
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return *end == 0 ? CellValue::Double(v) : CellValue::Text(s);
}

// A visible workbook whose selection is the next of the marked grids.
class MarkedWorkbook : public NullSheetApp {
public:
    // Only kind 2 counts as a selection; binding another kind clears the flag, and reads then
    // return 0.
    void BindSelection(int kind) override { selected = kind == 2; }
    int ReadRange(CellValue& out, int limit) override
    {
        // Noted ahead of the early return, so the limit is known even for a read that finds
        // nothing marked.
        cellLimit = limit;
        if (!selected || marked.empty())
            return 0;
        // The range is built as a row of rows: each sheet row is an array cell of its own inside
        // one outer array.
        std::vector<CellValue> rows;
        for (const auto& row : marked.front()) {
            std::vector<CellValue> cells;
            for (const auto& s : row)
                cells.push_back(CellOf(s));
            rows.push_back(CellValue::Array(CellArray::Row(std::move(cells))));
        }
        // A successful read uses up its grid, so a second prompt or a retry meets the next one, as
        // if the user had marked another range.
        marked.pop_front();
        out = CellValue::Array(CellArray::Row(std::move(rows)));
        return 1;
    }
    void Close() override { log.push_back("close"); }
    bool Start(const std::string&, int, int flags) override
    {
        log.push_back("start " + std::to_string(flags));
        return true;
    }

    std::deque<Grid> marked;
    std::vector<std::string> log;
    bool selected = false;
    int cellLimit = 0;
};

// Scripted answers: "ok"/"cancel" for the prompt, "retry"/"stop" for an
// error box, "yes"/"no"/"abort" for the question; each shown text is logged.
class ScriptedDialogs : public SheetRangeDialogs {
public:
    bool AskForRange(const std::string& prompt) override
    {
        shown.push_back("prompt");
        lastPrompt = prompt;
        return Next() == "ok";
    }
    bool ShowRangeError(const std::string& text) override
    {
        shown.push_back("error " + text);
        return Next() == "retry";
    }
    int AskForMore() override
    {
        shown.push_back("more");
        const std::string a = Next();
        // Every word other than "yes" and "no" gives -1, and so does the "cancel" of an empty
        // script.
        return a == "yes" ? 1 : a == "no" ? 0 : -1;
    }
    void MinimiseMain() override { shown.push_back("minimise"); }
    void RestoreMain() override { shown.push_back("restore"); }

    // Takes the answers in order. With none left it says "cancel", which each of the three
    // questions treats as a refusal, so an import that asks more often than planned is not told to
    // go on.
    std::string Next()
    {
        if (answers.empty())
            return "cancel";
        std::string a = answers.front();
        answers.pop_front();
        return a;
    }

    std::deque<std::string> answers;
    std::vector<std::string> shown;
    std::string lastPrompt;
};

// Flattens an array for comparison, with the first index running fastest. As the first size is the
// columns, a field comes out row by row. An array of any rank other than 1 or 2 gives an empty
// list.
std::vector<double> Values(const Arry& a)
{
    std::vector<double> out;
    if (a.Rank() == 1) {
        for (uint32_t i = 0; i < a.GetSize1D(); ++i)
            out.push_back(a.GetDouble1D(i));
    } else if (a.Rank() == 2) {
        for (uint32_t j = 0; j < a.GetDimSize(1); ++j)
            for (uint32_t i = 0; i < a.GetDimSize(0); ++i) {
                const uint32_t at[2] = {i, j};
                // The element is read as a double without asking for its type, so a field passed
                // here must hold doubles.
                out.push_back(*reinterpret_cast<const double*>(a.ElemAddress(at, 1)));
            }
    }
    return out;
}

// Makes a grid one cell wide, each text being a row of its own.
Grid Column(std::vector<std::string> v)
{
    Grid g;
    for (auto& s : v)
        g.push_back({s});
    return g;
}

// Counts from 0 to n - 1, the values expected on an axis that the marked range does not supply:
// Ramp(4) is 0, 1, 2, 3.
std::vector<double> Ramp(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(i);
    return v;
}

}  // namespace

TEST(SheetRangeImport, ThePromptsReadAsWrittenAndFitTheirRoom)
{
    const std::string first =
        "Bitte den ersten/nächsten gewünschten Datenbereich in einem Arbeitsblatt markieren, dann bestätigen.\n\n";
    const std::pair<int, std::string> cases[] = {
        {1, "Bitte den gewünschten Datenbereich in einem Arbeitsblatt markieren, dann bestätigen."},
        {256, first + "Erlaubte Bereichsformen sind einzelne Zeilen oder Spalten oder Paare davon."},
        {512, first + "Erlaubte Bereichsformen sind 2 einzelne Zeilen oder Spalten und ein 2D-Bereich\n"
                      "oder ein 2D-Bereich unter einer X-Zeile und rechts einer Y-Spalte."},
        {0, first + "Erlaubte Bereichsformen sind einzelne Zeilen oder Spalten oder Paare davon und 2D-Bereiche\n"
                    "mit oder ohne X-Zeile und Y-Spalte sowie sinnvolle Kombinationen (X vor Y und 1D- vor "
                    "2D-Bereichen)."},
    };
    for (const auto& [mode, text] : cases) {
        EXPECT_EQ(SheetRangePrompt(mode), text) << mode;
        // size() counts bytes rather than letters, so an umlaut can take more than one of the 400.
        EXPECT_LT(SheetRangePrompt(mode).size(), 400u);
    }
    // 768 is 256 and 512 together; with both restrictions set, the prompt is the unrestricted one.
    EXPECT_EQ(SheetRangePrompt(768), SheetRangePrompt(0));
}

TEST(SheetRangeImport, RangesAreClassifiedIntoLinesPairsAndBlocks)
{
    const Grid block = {{"1", "2", "3", "4"}, {"5", "6", "7", "8"}, {"9", "10", "11", "12"},
                        {"13", "14", "15", "16"}, {"17", "18", "19", "20"}};
    // The empty corner cell makes the first row X and the first column Y, which leaves a field of
    // 3 columns and 4 rows.
    const Grid cornered = {{"", "1", "2", "3"}, {"10", "11", "12", "13"}, {"20", "21", "22", "23"},
                           {"30", "31", "32", "33"}, {"40", "41", "42", "43"}};
    const Grid labelled = {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}};
    struct Case {
        const char* name;
        int mode;
        std::vector<Grid> marks;
        std::vector<std::string> answers;
        // In these cases 2 goes with a counted Y beside a marked X, 3 with X and Y both counted, 0
        // with no counted axis, and -1 with an import that was given up.
        int result;
        std::vector<double> x, y, z;
        uint8_t twoD;
        std::vector<std::string> shown;  // after "minimise"
        std::vector<std::string> texts;
    } cases[] = {
        {"one column, no more", 0, {Column({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})}, {"ok", "no"}, 0,
         Ramp(10), {}, {}, 1, {"prompt", "more", "restore"}, {}},
        {"three columns", 0, {Column({"1", "2"}), Column({"3", "4"}), Column({"5", "6"})},
         {"ok", "yes", "ok", "yes", "ok"}, 0, {1, 2}, {3, 4}, {5, 6}, 0,
         {"prompt", "more", "prompt", "more", "prompt", "restore"}, {}},
        {"a pair of columns", 0, {{{"1", "2"}, {"3", "4"}, {"5", "6"}}}, {"ok"}, 0, {1, 3, 5}, {2, 4, 6}, {}, 1,
         {"prompt", "restore"}, {}},
        {"a pair of rows", 256, {{{"1", "2", "3"}, {"4", "5", "6"}}}, {"ok"}, 0, {1, 2, 3}, {4, 5, 6}, {}, 1,
         {"prompt", "restore"}, {}},
        {"a block with a corner", 0, {cornered}, {"ok"}, 0, {1, 2, 3}, {10, 20, 30, 40},
         {11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43}, 0, {"prompt", "restore"}, {}},
        {"a block of numbers", 0, {block}, {"ok"}, 3, Ramp(4), Ramp(5), Values(Arry()), 0, {"prompt", "restore"},
         {}},
        {"labels along the first row", 0, {labelled}, {"ok"}, 3, Ramp(3), Ramp(3), {1, 2, 3, 4, 5, 6}, 0,
         {"prompt", "restore"}, {"a", "b", "c"}},
        {"one range, two columns", 1, {{{"1", "2"}, {"3", "4"}}}, {"ok"}, 0, {}, {}, {1, 2, 3, 4}, 0,
         {"prompt", "restore"}, {}},
        {"a column then a block", 0, {Column({"7", "8"}), block}, {"ok", "yes", "ok"}, 2, {7, 8}, Ramp(5), {}, 0,
         {"prompt", "more", "prompt", "restore"}, {}},
        {"cancelled", 0, {block}, {"cancel"}, -1, {}, {}, {}, 0, {"prompt", "restore"}, {}},
        {"a text in a line, retried", 0, {Column({"1", "x"}), Column({"1", "2"})}, {"ok", "retry", "ok", "no"}, 0,
         {1, 2}, {}, {}, 1, {"prompt", "error Eindimensionale Datenstruktur erwartet!", "prompt", "more", "restore"},
         {}},
        {"a text in a line, given up", 0, {Column({"1", "x"})}, {"ok", "stop"}, -1, {}, {}, {}, 1,
         {"prompt", "error Eindimensionale Datenstruktur erwartet!", "restore"}, {}},
    };
    for (const auto& c : cases) {
        // The policies are shared by the whole program, so each case starts from fresh ones and
        // inherits nothing from the case before.
        SheetPolicies() = SheetValuePolicies();
        // The invalid values are not replaced: the question is not answered.
        struct NoReplacement : SheetQuestions {
            int AskDateBase(bool&) override { return 1; }
            bool AskReplacement(double&) override { return false; }
        } questions;
        // The policies keep only the address of this local object, which ends with the loop body;
        // the reset at the top of the next pass or after the loop replaces it.
        SheetPolicies().questions = &questions;
        MarkedWorkbook app;
        app.marked.assign(c.marks.begin(), c.marks.end());
        ScriptedDialogs dialogs;
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        d3DSet set;
        SheetImport import(&set);
        // Starting with "old" shows that the import clears the text itself. It ends up empty even
        // for result -1, when the user cancels or declines a retry.
        std::string error = "old";
        const int result = ImportSheetRange(app, dialogs, "a.xlsx", import, c.mode, error);
        EXPECT_EQ(result, c.result) << c.name << ": " << error;
        EXPECT_EQ(error, "") << c.name;
        std::vector<std::string> shown = {"minimise"};
        shown.insert(shown.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(dialogs.shown, shown) << c.name;
        // However many ranges are read or retried, the workbook is started once and closed once,
        // and a cancelled import closes it too.
        EXPECT_EQ(app.log, (std::vector<std::string>{"start 3", "close"})) << c.name;
        // After a cancel only the dialogs, the log and the error text are compared; the set's
        // contents are left open.
        if (result < 0)
            continue;
        EXPECT_EQ(Values(set.X), c.x) << c.name;
        EXPECT_EQ(Values(set.Y), c.y) << c.name;
        if (std::string(c.name) == "a block of numbers") {
            // This field is checked by its sizes alone, 4 columns by 5 rows, instead of by its
            // twenty values.
            EXPECT_EQ(set.Z.GetDimSize(0), 4u);
            EXPECT_EQ(set.Z.GetDimSize(1), 5u);
        } else if (!c.z.empty() || std::string(c.name).find("column") == 0) {
            EXPECT_EQ(Values(set.Z), c.z) << c.name;
        }
        EXPECT_EQ(set.twoD, c.twoD) << c.name;
        std::vector<std::string> texts;
        for (size_t i = 0; i < import.Count(); ++i) {
            std::string t;
            import.GetText(i, t);
            texts.push_back(t);
        }
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(import.headerDirection, 0) << c.name;
        EXPECT_EQ(import.SourceName(), "Tabelle1");
        EXPECT_EQ(app.cellLimit, 100000);
    }
    // Without this reset, later tests would find the address of a questions object that no longer
    // exists.
    SheetPolicies() = SheetValuePolicies();
}

TEST(SheetRangeImport, AFailureEndsTheImportAndClosesTheWorkbook)
{
    // A selection that is no array of cells.
    class NoCells : public MarkedWorkbook {
        int ReadRange(CellValue& out, int) override
        {
            // The read reports success but hands over a single number, so the failure arises only
            // when the import looks for rows.
            out = CellValue::Double(1);
            return 1;
        }
    } app;
    ScriptedDialogs dialogs;
    dialogs.answers = {"ok"};
    SheetImport import;
    std::string error;
    EXPECT_EQ(ImportSheetRange(app, dialogs, "a.xls", import, 0, error), -1);
    // Here -1 comes with a text, unlike a cancel, which returns the same number with an empty one.
    EXPECT_NE(error, "");
    EXPECT_EQ(app.log.back(), "close");
    EXPECT_EQ(dialogs.shown.back(), "restore");
}

// Whole columns marked over a stray cell far below: the read refuses the
// range with its size, the user is told and marks a smaller one.
TEST(SheetRangeImport, ARangeTooLargeToReadIsToldAndAnotherOneAskedFor)
{
    class StrayColumns : public MarkedWorkbook {
        int ReadRange(CellValue& out, int limit) override
        {
            // Two columns of 3000000 rows make 6000000 cells, more than the 4000000 allowed. The
            // throw comes before the base class is called, so the marked grid is still there for
            // the second read.
            if (++reads == 1)
                throw SheetRangeTooLarge(0, 0, 2, 3000000, kSheetReadCellsMax);
            return MarkedWorkbook::ReadRange(out, limit);
        }
        int reads = 0;
    } app;
    app.marked = {{{"1", "10"}, {"2", "20"}}};
    ScriptedDialogs dialogs;
    // One answer each for the prompt, the error box and the second prompt. The pair of columns
    // fills X and Y at once, so no question for more follows.
    dialogs.answers = {"ok", "retry", "ok"};
    d3DSet set;
    SheetImport import(&set);
    std::string error;
    EXPECT_EQ(ImportSheetRange(app, dialogs, "a.xlsx", import, 0, error), 0) << error;
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"minimise", "prompt",
                                                       "error Der Datenbereich A1:B3000000 ist mit 2 x 3000000 Zellen "
                                                       "zu groß; eingelesen werden höchstens 4000000 Zellen.",
                                                       "prompt", "restore"}));
    EXPECT_EQ(Values(set.X), (std::vector<double>{1, 2}));
    EXPECT_EQ(Values(set.Y), (std::vector<double>{10, 20}));
}

// A csv file whose commas read as decimal commas too: once its range is
// read, the import carries the notice of the reading taken; a file that
// reads one way only, and a cancelled import, carry none.
TEST(SheetRangeImport, ACsvReadingBothWaysCarriesTheNoticeOfTheCommas)
{
    // "1,2" can be two cells or one decimal number. In the second file "513,385.5" already has a
    // decimal point, so its commas can only separate.
    const struct {
        const char* file;
        const char* bytes;
        const char* answer;
        const char* notice;
    } cases[] = {
        {"paare.csv", "1,2\n3,4\n5,6\n", "ok", kTextSheetCommasSeparate},
        {"pixel.csv", "x,y\n512,384\n513,385.5\n", "ok", ""},
        {"paare-abbruch.csv", "1,2\n3,4\n5,6\n", "cancel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = TestTempPath(c.file);
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the import opens it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        MarkedWorkbook app;
        // The cells come from this grid whatever the file holds; the bytes on disk matter only for
        // the notice.
        app.marked = {{{"1", "2"}, {"3", "4"}, {"5", "6"}}};
        ScriptedDialogs dialogs;
        dialogs.answers = {c.answer};
        d3DSet set;
        SheetImport import(&set);
        import.notice = "alt";
        std::string error;
        // Mode 1 takes a single range, so one answer is enough for the whole import.
        EXPECT_EQ(ImportSheetRange(app, dialogs, path, import, 1, error), std::string(c.answer) == "ok" ? 0 : -1);
        // The notice was set to "alt" beforehand, so an empty one shows that it was cleared, also
        // after a cancel.
        EXPECT_EQ(import.notice, c.notice);
    }
}

// A text file longer than a sheet holds is refused with its reason before
// the office is asked to show it, in the words of the whole-sheet import.
TEST(SheetRangeImport, AFileBeyondTheSheetIsRefusedWithItsReasonBeforeTheOfficeShowsIt)
{
    const std::string path = TestTempPath("zeilen.csv");
    {
        // The inner block closes the stream, so every row is on disk before the import looks at
        // the file.
        std::ofstream rows(path, std::ios::binary);
        rows << "Zeit,Strom\n";
        // The header and 1099999 numbered rows make 1100000 lines, above the 1048576 that a sheet
        // holds.
        for (int i = 1; i < 1100000; ++i)
            rows << i << "," << (i % 977) << ".5\n";
    }
    MarkedWorkbook app;
    ScriptedDialogs dialogs;
    // This answer must stay unused, since the refusal comes before the first prompt.
    dialogs.answers = {"ok"};
    SheetImport import;
    std::string error;
    EXPECT_EQ(ImportSheetRange(app, dialogs, path, import, 0, error), -1);
    EXPECT_EQ(error, "Keine geeigneten Daten gefunden!\n\r(Die Datei ist mit 1100000 Zeilen zu lang; ein Arbeitsblatt "
                     "nimmt höchstens 1048576 Zeilen auf.)");
    // front() is evaluated only when the check fails, and then the log has at least one entry.
    EXPECT_TRUE(app.log.empty()) << app.log.front();
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace ORV_UNITY_ID
