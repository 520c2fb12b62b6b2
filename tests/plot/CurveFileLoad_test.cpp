// Files into curves: the split of a 2-D field from a spreadsheet range by
// rows or columns with its abscissa and titles, the targets of the split,
// xdf files with curves and data sets, text files and unknown kinds.
#include "plot/CurveFileLoad.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "data/xdfile.h"
#include "plot/CurveCommands.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A null array gives an empty vector, so a curve without the wanted array fails the comparison
// instead of crashing the test.
std::vector<double> ValuesOf(const Arry* a)
{
    std::vector<double> out;
    for (uint32_t i = 0; a && i < a->GetSize1D(); ++i)
        out.push_back(a->GetDouble1D(i));
    return out;
}

// A sheet record over arrays of its own.
struct TestSheet : SheetImport {
    // The base is constructed before the member values, so at this point only the address of
    // values may be used; its arrays do not exist yet.
    TestSheet() : SheetImport(&values) {}
    void SetTexts(const std::vector<std::string>& entries)
    {
        for (const auto& e : entries)
            AppendText(e);
    }
    d3DSet values;
};

// Z of a range of rows x cols (first size the columns, as the range import
// reads it) with the value 10 * row + col.
void FillField(TestSheet& s, uint32_t rows, uint32_t cols)
{
    const int32_t extents[2] = {static_cast<int32_t>(cols), static_cast<int32_t>(rows)};
    // The column count is the first extent, so an element is addressed as {column, row}. Row 2,
    // column 3 holds 10 * 2 + 3 = 23: the tens digit tells the row and the units digit the column,
    // which shows in the expected values whether a split went along the right direction.
    s.values.Z.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c) {
            const uint32_t at[2] = {c, r};
            *reinterpret_cast<double*>(s.values.Z.ElemAddress(at, 1)) = 10.0 * r + c;
        }
}

// Answers the loader's questions from preset fields instead of dialogs and counts two of them, so
// a test can check that a question was put exactly once.
class LoadUi : public CurveLoadUi {
public:
    bool AskDimension(const std::string&, int& dim) override
    {
        ++dimensionAsked;
        dim = dimension;
        // A dimension of 0 or less answers false, so a test can refuse the question through the
        // field alone.
        return dimension > 0;
    }
    // The range import reports -1, which the Excel case at the end relies on as a cancelled
    // import.
    int ImportSheetRange(const std::string&, SheetImport&) override { return -1; }
    int AskSheetField(SheetFieldOptions&, int, bool) override { return SFA_CANCEL; }
    int AskSplitTargets() override
    {
        ++splitAsked;
        return split;
    }
    TextImportUi* TextUi() override { return &text; }

    class TextUiStub : public TextImportUi {
    public:
        bool RunDialog(TextImportSettings&) override { return true; }
        void ShowMessage(const char*, const char*) override {}
        void FileError(const char*, const char*, const char*) override {}
        bool AskYesNo(const char*, const char*) override { return true; }
    } text;
    int dimension = 2, dimensionAsked = 0;
    int split = SSA_OVERWRITE, splitAsked = 0;
};

// A plot window without dialogs: it records what would be shown and answers from pick. Lists,
// questions and errors are kept apart so that a test can count each kind.
class LoadPlot : public PlotWindow {
public:
    LoadPlot() : PlotWindow("Plot 1") {}
    bool ChooseFromList(ListChoice& choice) override
    {
        prompts.push_back(choice.prompt);
        rows.push_back(choice.texts);
        // Whatever the caller preselected is dropped first, so the result holds exactly the
        // indices in pick; an empty pick returns false.
        choice.chosen.Reset();
        for (int i : pick)
            choice.chosen.Add(i);
        return !pick.empty();
    }
    PlotAnswer Ask(const std::string& text, const std::string&, bool) override
    {
        questions.push_back(text);
        return PlotAnswer::Yes;
    }
    void ShowError(const std::string& text, const std::string&) override { errors.push_back(text); }
    std::vector<int> pick;
    std::vector<std::string> prompts, questions, errors;
    std::vector<std::vector<std::string>> rows;
};

// Follows the diagram's linked list, so the legends come out in curve order and one comparison
// checks number, order and titles together.
std::vector<std::string> Legends(const Diagram& d)
{
    std::vector<std::string> out;
    for (const Curve* c = d.FirstCurve(); c; c = c->next)
        out.push_back(c->legend.text);
    return out;
}

}  // namespace

TEST(SheetFieldSplit, RowsTakeTheFirstRowAsAbscissaAndTitleEachCurve)
{
    TestSheet s;
    FillField(s, 3, 4);
    // Texts down the first column name the rows.
    s.headerDirection = 1;
    s.SetTexts({"Zeit", "", "Strom"});
    Diagram d(DT_2D);
    // With -1 no existing curve is the target, and the split adds its curves to the empty diagram.
    DataToCurve out(&d, -1);
    LoadUi ui;
    std::string error;
    SheetFieldOptions options;
    options.firstAsX = true;
    // Three rows less the one taken as abscissa leave two curves.
    EXPECT_EQ(SplitSheetField(s, 1, SFA_ROWS, options, out, ui, error), 2);
    EXPECT_EQ(error, "");
    // The second text is empty, so that row falls back to its number, counted from 1 with the
    // abscissa row included: hence 2 and not 1 for the first curve.
    EXPECT_EQ(Legends(d), (std::vector<std::string>{"Zeile 2 vs. Zeit", "Strom vs. Zeit"}));
    EXPECT_EQ(ValuesOf(d.GetCurve(0)->RawArray(0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(ValuesOf(d.GetCurve(1)->RawArray(1)), (std::vector<double>{20, 21, 22, 23}));
}

TEST(SheetFieldSplit, ColumnsUseTheIndexOrTheImportsAbscissa)
{
    struct Case {
        int result;
        bool firstAsX;
        std::vector<std::string> texts;
        std::vector<std::string> legends;
        std::vector<double> x;
    } cases[] = {
        // numeric first column not taken: X counts the rows, no X title
        {1, false, {"a"}, {"a", "Spalte 2", "Spalte 3"}, {0, 1}},
        // no numeric first column: the import's X with the first text as its title
        {0x2, false, {"t", "A"}, {"A vs. t", "Spalte 2 vs. t", "Spalte 3 vs. t"}, {5, 6}},
        // the first column is X
        {1, true, {"t"}, {"Spalte 2 vs. t", "Spalte 3 vs. t"}, {0, 10}},
    };
    for (const Case& c : cases) {
        TestSheet s;
        FillField(s, 2, 3);
        // Set in each case, though only the second may use it. In the others {5, 6} must not
        // appear as X: the first expects the row index {0, 1}, the third the column 0 values {0,
        // 10}.
        s.values.X = std::move(*ValuesArry({5, 6}));
        s.SetTexts(c.texts);
        Diagram d(DT_2D);
        DataToCurve out(&d, -1);
        LoadUi ui;
        std::string error;
        SheetFieldOptions options;
        options.firstAsX = c.firstAsX;
        SplitSheetField(s, c.result, SFA_COLUMNS, options, out, ui, error);
        EXPECT_EQ(Legends(d), c.legends) << c.result;
        ASSERT_GT(d.CurveCount(), 0);
        EXPECT_EQ(ValuesOf(d.GetCurve(0)->RawArray(0)), c.x) << c.result;
    }
}

// Four rows with the first as X give three curves for a diagram that already has two, with curve 0
// as target. Overwriting fills both and adds one, making 3; new curves fill curve 0 and add two,
// making 4; cancelling keeps the first curve already written, so 1 is returned and the count stays
// 2.
TEST(SheetFieldSplit, ATargetCurveAsksWhetherToOverwriteTheFollowingOnes)
{
    struct Case {
        int answer;
        int returned;
        int curves;
    } cases[] = {{SSA_OVERWRITE, 3, 3}, {SSA_NEW, 3, 4}, {SSA_CANCEL, 1, 2}};
    for (const Case& c : cases) {
        TestSheet s;
        FillField(s, 4, 2);
        Diagram d(DT_2D);
        for (int i = 0; i < 2; ++i)
            AddBlankCurve(d, 0);
        ASSERT_EQ(d.CurveCount(), 2);
        DataToCurve out(&d, 0);
        LoadUi ui;
        ui.split = c.answer;
        std::string error;
        SheetFieldOptions options;
        options.firstAsX = true;
        EXPECT_EQ(SplitSheetField(s, 1, SFA_ROWS, options, out, ui, error), c.returned) << c.answer;
        EXPECT_EQ(ui.splitAsked, 1);
        EXPECT_EQ(d.CurveCount(), c.curves) << c.answer;
        EXPECT_EQ(ValuesOf(d.GetCurve(0)->RawArray(1)), (std::vector<double>{10, 11}));
        if (c.answer == SSA_OVERWRITE) {
            EXPECT_EQ(ValuesOf(d.GetCurve(1)->RawArray(1)), (std::vector<double>{20, 21}));
        }
    }
    // The settings are shared beyond this test's diagrams, so blankX goes back to 0 for the tests
    // that follow.
    CurveSettings().blankX = 0;
}

TEST(SheetFieldSplit, ThreeRowsOrColumnsMakeALineInSpace)
{
    TestSheet s;
    // Three columns need both result bits; three rows always do.
    FillField(s, 4, 3);
    s.SetTexts({"x", "y", "z"});
    // Result 1 has only the lower bit set, which is not enough for three columns; 3 has both.
    EXPECT_FALSE(SheetFieldKeepAllowed(s, 1));
    EXPECT_TRUE(SheetFieldKeepAllowed(s, 3));
    TestSheet rows;
    FillField(rows, 3, 4);
    EXPECT_TRUE(SheetFieldKeepAllowed(rows, 0));
    Diagram d(DT_3D);
    DataToCurve out(&d, -1);
    LoadUi ui;
    std::string error;
    EXPECT_EQ(SplitSheetField(s, 3, SFA_LINE3D, SheetFieldOptions(), out, ui, error), 1);
    ASSERT_EQ(d.CurveCount(), 1);
    EXPECT_EQ(d.GetCurve(0)->legend.text, "z vs. y vs. x");
    // Column 0 over four rows is 10 * row, and column 2 below is the same plus 2, so X and Z come
    // from the outer columns.
    EXPECT_EQ(ValuesOf(d.GetCurve(0)->RawArray(0)), (std::vector<double>{0, 10, 20, 30}));
    EXPECT_EQ(ValuesOf(d.GetCurve(0)->RawArray(2)), (std::vector<double>{2, 12, 22, 32}));
}

TEST(CurveFileLoad, XdfWithCurvesAndSetsAsksAndSkipsTheOtherDimension)
{
    const std::string path = TestTempPath("curves.xdf");
    {
        xdfile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "", 1), nullptr);
        Diagram src(DT_3D);
        Curve* flat = AddBlankCurve(src, 0);
        flat->legend.text = "Flach";
        Curve* space = AddBlankCurve(src, 1);
        // The curve in space is written first and so becomes entry 0 of the selection list, the
        // flat one entry 1.
        ASSERT_EQ(WriteCurve(f, *space, 0, "", false), nullptr);
        ASSERT_EQ(WriteCurve(f, *flat, 0, "", false), nullptr);
        d3DSet set;
        set.X = std::move(*ValuesArry({1, 2}));
        set.Y = std::move(*ValuesArry({3, 4}));
        set.Set2D(true);
        // With a data set beside the curves the file offers two kinds of content, which leads to
        // the single question expected below; the recorded window answers yes and the curves are
        // listed.
        ASSERT_EQ(f.WriteDataSet(set, 2, 0, "Satz", 2), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    LoadPlot w;
    LoadUi ui;
    w.pick = {1, 0};
    // Both curves are picked but only the flat one loads, so 1 is returned and the other leaves
    // one dimension error.
    EXPECT_EQ(LoadFileIntoCurves(w, ui, path, FileKindXdf, -1, -5), 1);
    ASSERT_EQ(w.questions.size(), 1u);
    EXPECT_EQ(w.rows.at(0), (std::vector<std::string>{"Kurve 1", "Kurve 2"}));
    EXPECT_EQ(w.prompts.at(0), "Kurven, aus denen die Daten gelesen werden sollen, aus&wählen:");
    ASSERT_EQ(w.diagrams.Count(), 1);
    EXPECT_EQ(Legends(*w.GetCurrentDiagram()), (std::vector<std::string>{"Flach"}));
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_NE(w.errors[0].find(kDimensionError), std::string::npos);
    CurveSettings().blankX = 0;
}

TEST(CurveFileLoad, TextColumnsAndUnknownKinds)
{
    const std::string path = TestTempPath("columns.txt");
    std::ofstream(path) << "1 10\n2 20\n3 30\n";
    LoadPlot w;
    LoadUi ui;
    EXPECT_EQ(LoadFileIntoCurves(w, ui, path, FileKindText, -1, -1), 1);
    ASSERT_NE(w.GetCurrentDiagram(), nullptr);
    EXPECT_EQ(ValuesOf(w.GetCurrentDiagram()->GetCurve(0)->RawArray(1)), (std::vector<double>{10, 20, 30}));
    // An unsuitable kind returns 0 like the cancelled import below, but it adds an error text; the
    // return value alone does not tell the two apart.
    EXPECT_EQ(LoadFileIntoCurves(w, ui, path, FileKindBmp, 0, -1), 0);
    EXPECT_NE(w.errors.back().find("Ungeeignetes oder unbekanntes Dateiformat!"), std::string::npos);
    // A cancelled range import loads nothing and says nothing.
    const size_t shown = w.errors.size();
    EXPECT_EQ(LoadFileIntoCurves(w, ui, path, FileKindExcel, 0, -1), 0);
    EXPECT_EQ(w.errors.size(), shown);
}

}  // namespace ORV_UNITY_ID
