// A plot window loads elements of files: the options decide when a batch
// of dropped files asks again, which parts and modes a file offers, and
// where diagrams and curves of the file land in the page.
#include "plot/PlotLoadOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/XtdDataFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/PlotPageFixtures.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// The dialog's answer: OK with these options, or cancelled.
struct DialogAnswer {
    bool ok = true;
    int16_t mode = kLoadDiagrams;
    // Counted from 1, with 0 for a new diagram: the answer 2 replaces the diagram at index 1.
    int32_t diagram = 0;
    // Also counted from 1. A target of 4 means the fourth curve, and 0 appends.
    int32_t curve = 0;
    uint16_t parts = kPartCurves;
    bool same = false;
};

// A window whose questions are answered from its public fields and logged, so that a load runs to
// its end without a user. A test sets the answers before loading and reads the logs afterwards.
class ElementsPlot : public PlotWindow {
public:
    ElementsPlot() : PlotWindow("Plot 3") {}
    bool RunLoadDialog(PlotLoadOptions& o, const std::string&) override
    {
        // Recorded before Accept, which changes the batch state. The log therefore shows what the
        // dialog would have seen, such as the abort flag still set.
        dialogs.push_back({o.multiState, o.OfferedParts(), o.AllowedModes(), o.abort});
        // Accept is not called on this way out, so the abort flag set before the dialog stays set,
        // and that ends a batch.
        if (!answer.ok)
            return false;
        o.Accept(answer.mode, answer.diagram, answer.curve, answer.parts, answer.same);
        return true;
    }
    std::vector<int32_t> ChooseFileDiagrams(int32_t count, const std::string&) override
    {
        // The state is read here, after the dialog step of the same file, so it can differ from
        // the one logged for the dialog.
        statesAtLoad.push_back(LoadOptions().multiState);
        // Takes just the first diagram of a file, so the number of diagrams in the page equals the
        // number of files loaded.
        return {0};
    }
    int32_t AskFileIndex(const std::string& prompt, const std::string&, int32_t count, int32_t proposal) override
    {
        prompts.push_back(prompt);
        // A negative fileIndex stands for a user who keeps the proposal.
        return fileIndex >= 0 ? fileIndex : proposal;
    }
    Diagram* NewDefaultDiagram(int type) override
    {
        defaultsMade.push_back(type);
        // Null plays the case in which no diagram can be made from the defaults. The type is
        // logged either way.
        return noDefaults ? nullptr : new Diagram(type);
    }
    PlotAnswer Ask(const std::string& text, const std::string&, bool) override
    {
        questions.push_back(text);
        return askAnswer;
    }
    bool ChooseFromList(ListChoice& choice) override
    {
        listCaptions.push_back(choice.caption);
        for (int k : chosenCurves)
            choice.chosen.Add(k);
        return true;
    }
    void ShowFileError(const std::string&, const char* text) override { errors.push_back(text); }
    void ShowError(const std::string& text, const std::string&) override { errors.push_back(text); }

    struct Seen {
        // The fields are filled by position in RunLoadDialog, so their order must match the list
        // there. The modes are a bit mask with bit n for load mode n.
        int32_t state;
        uint16_t offered, modes;
        bool abort;
    };
    DialogAnswer answer;
    PlotAnswer askAnswer = PlotAnswer::Yes;
    std::vector<int> chosenCurves;
    std::vector<std::string> questions, listCaptions;
    int32_t fileIndex = -1;
    bool noDefaults = false;
    std::vector<Seen> dialogs;
    std::vector<int32_t> statesAtLoad;
    std::vector<std::string> prompts, errors;
    std::vector<int> defaultsMade;
};

// The fixture page (2D, 3D grid, contour) as a plot file.
const std::string& PageFile()
{
    // The lambda runs at the first call only, so the file is written once and shared by the tests
    // that load it. They may read it but must not change it.
    static const std::string path = [] {
        const std::string dir = TestTempPath("elemente");
        std::filesystem::create_directories(dir);
        const std::string p = dir + "/seite.plt";
        DiagWindow page;
        DiagList list;
        plot_fixture::FillPage(page, list);
        // The save functions return an error text, or null when all went well.
        EXPECT_EQ(SavePlotFile(p.c_str(), page, list), nullptr);
        return p;
    }();
    return path;
}

const std::string& TextFile()
{
    static const std::string path = [] {
        const std::string dir = TestTempPath("elemente");
        std::filesystem::create_directories(dir);
        const std::string p = dir + "/werte.txt";
        // The stream is closed when the lambda returns, so the file is complete before a caller
        // gets its path.
        std::ofstream out(p);
        // Lines of a number and its square, such as "3 9": readable text, but not the container
        // format the loader opens.
        for (int i = 0; i < 40; ++i)
            out << i << " " << i * i << "\n";
        return p;
    }();
    return path;
}

// The curves all have the same two points and differ only in their legend text. A test follows a
// curve through moves by that name.
std::unique_ptr<Diagram> CurvesDiagram(const std::vector<std::string>& names)
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    for (const std::string& n : names) {
        Curve* c = d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({1, 2}).release(), nullptr, 1, true, false);
        c->legend.text = n;
    }
    return d;
}

std::vector<std::string> Names(const Diagram& d)
{
    std::vector<std::string> out;
    for (int i = 0; i < d.CurveCount(); ++i)
        out.push_back(d.GetCurve(i)->legend.text);
    return out;
}

// A diagram file (no page record) of one diagram with the curves.
std::string CurvesFile(const std::vector<std::string>& names)
{
    const std::string dir = TestTempPath("kurven");
    std::filesystem::create_directories(dir);
    // The path is the same for each call, so a second call writes over the first file. Load a file
    // before making the next one.
    const std::string p = dir + "/kurven.dgm";
    DiagList list;
    list.Insert(CurvesDiagram(names).release(), true, "", -1);
    EXPECT_EQ(SaveDiagramFile(p.c_str(), list, {0}, PlotFile::kPageDiagramKey), nullptr);
    return p;
}

}  // namespace

TEST(PlotLoadOptions, FileContentsDecideOfferedPartsAndModes)
{
    struct Case {
        uint16_t contents;
        uint16_t offered;
        uint16_t modes;
    };
    // The modes are bits: data gives 8, diagrams add 4, and a page record brings the sum to 15.
    // Data on its own is offered as data only. With curves that offer stays beside the curves,
    // while with axes or diagrams alone it is gone.
    for (const Case k : {
             Case{kHasData, kPartDataOnly, 8},
             Case{kHasData | kHasAxes, kPartAxes, 8},
             Case{kHasData | kHasDiagrams, kPartLayout, 4 | 8},
             Case{kHasData | kHasCurves | kHasTemplates, kPartCurves | kPartDataOnly | kPartTemplate, 8},
             Case{kHasData | kHasPage | kHasDiagrams | kHasAxes, kPartAxes | kPartLayout, 15},
         }) {
        PlotLoadOptions o;
        o.contents = k.contents;
        EXPECT_EQ(o.OfferedParts(), k.offered) << k.contents;
        EXPECT_EQ(o.AllowedModes(), k.modes) << k.contents;
    }
}

TEST(PlotLoadOptions, BatchSkipsTheDialogOnlyWhenTheStoredChoiceFits)
{
    struct Case {
        int32_t state;
        uint16_t same;
        int16_t mode;
        uint16_t parts;
        uint16_t contents;
        bool skip;
    };
    // Templates are left out on purpose, so that a stored choice with the template part does not
    // fit this file.
    const uint16_t plot = kHasData | kHasPage | kHasDiagrams | kHasAxes | kHasCurves;
    // Four things have to hold for a skip: the state is a later or last file, the choice was kept,
    // the file allows the mode, and it offers the parts. kPartReplaceAxes does not stand in the
    // way, though it is never among the offered parts.
    for (const Case k : {
             Case{kLaterFileOfBatch, 1, kLoadDiagrams, kPartCurves, plot, true},
             Case{kLastFileOfBatch, 1, kLoadDiagrams, kPartCurves, plot, true},
             Case{kMoreFilesFollow, 1, kLoadDiagrams, kPartCurves, plot, false},
             Case{kLaterFileOfBatch, 0, kLoadDiagrams, kPartCurves, plot, false},
             // A data file has no diagrams to take.
             Case{kLaterFileOfBatch, 1, kLoadDiagrams, kPartCurves, kHasData, false},
             Case{kLaterFileOfBatch, 1, kLoadDiagramParts, kPartAxes | kPartReplaceAxes, plot, true},
             Case{kLaterFileOfBatch, 1, kLoadDiagramParts, kPartAxes | kPartTemplate, plot, false},
             Case{kLaterFileOfBatch, 1, kLoadDiagramParts, kPartDataOnly, kHasData, true},
             // The whole plot and its settings always ask.
             Case{kLaterFileOfBatch, 1, kLoadWholePlot, kPartCurves, plot, false},
             Case{kLaterFileOfBatch, 1, kLoadSettings, kPartCurves, plot, false},
         }) {
        PlotLoadOptions o;
        o.multiState = k.state;
        o.sameForFollowing = k.same;
        o.mode = k.mode;
        o.parts = k.parts;
        o.contents = k.contents;
        EXPECT_EQ(o.SkipDialog(), k.skip) << k.state << " " << k.mode << " " << k.parts << " " << k.contents;
    }
}

TEST(PlotLoadOptions, AnswersAndTargetsMoveTheState)
{
    PlotLoadOptions o;
    o.targetCurve = 4;
    // The index counts from 0 and targetDiagram from 1, so index 1 is stored as 2.
    o.SetTargetIndex(1);
    EXPECT_EQ(o.targetDiagram, 2);
    EXPECT_EQ(o.targetCurve, 1) << "a new target diagram starts at its first curve";
    o.targetCurve = 3;
    o.SetTargetIndex(1);
    EXPECT_EQ(o.targetCurve, 3) << "the same diagram keeps the curve";

    o.multiState = kMoreFilesFollow;
    // The dialog starts with abort set, and only an answer clears it. A dialog that is closed in
    // any other way thus ends the batch without a call of its own.
    o.BeginDialog();
    EXPECT_TRUE(o.abort);
    o.Accept(kLoadDiagramParts, 0, 0, kPartAxes | kPartLayout, true);
    EXPECT_EQ(o.multiState, kLaterFileOfBatch);
    EXPECT_FALSE(o.abort);
    // Axes give 1 and the layout gives 0x80, together 0x81.
    EXPECT_EQ(o.MergeFlags(), 0x81u);
    o.BeginDialog();
    // Skipping clears abort, so the batch goes on, and also drops the kept choice, so that the
    // next file asks again.
    o.SkipFile();
    EXPECT_FALSE(o.abort);
    EXPECT_EQ(o.sameForFollowing, 0);

    struct Flags {
        uint16_t parts;
        uint32_t merge;
    };
    // Curves give 2, the template 4 and axes 1, so axes with curves give 3. The data-only part
    // takes the curve bit away again, and replacing axes adds no bit.
    for (const Flags k : {Flags{kPartCurves, 2}, Flags{kPartCurves | kPartDataOnly, 0}, Flags{kPartTemplate, 4},
                          Flags{kPartReplaceAxes, 0}, Flags{kPartAxes | kPartCurves, 3}}) {
        o.parts = k.parts;
        EXPECT_EQ(o.MergeFlags(), k.merge) << k.parts;
    }
    o.contents = kHasData;
    o.parts = kPartCurves | kPartReplaceAxes;
    EXPECT_EQ(o.InitialParts(), kPartDataOnly) << "nothing offered that was stored: only the data";
}

TEST(PlotLoadElements, DroppedBatchAsksOnceWhenTheChoiceIsKept)
{
    ElementsPlot w;
    // The last value keeps the choice for the following files. Without it the second and third
    // file would ask as well.
    w.answer = {true, kLoadDiagrams, 0, 0, kPartCurves, true};
    w.DropFiles({PageFile(), PageFile(), PageFile()}, -1);
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_EQ(w.dialogs[0].state, kMoreFilesFollow);
    EXPECT_TRUE(w.dialogs[0].abort);
    // The first file already loads as a later one: its dialog saw kMoreFilesFollow, and Accept
    // moved the state on before the load. The third file is marked as the last.
    EXPECT_EQ(w.statesAtLoad, (std::vector<int32_t>{kLaterFileOfBatch, kLaterFileOfBatch, kLastFileOfBatch}));
    EXPECT_EQ(w.diagrams.Count(), 3);

    // Without the box every file asks; a cancelled dialog ends the batch.
    ElementsPlot asks;
    asks.answer.same = false;
    asks.DropFiles({PageFile(), PageFile(), PageFile()}, -1);
    EXPECT_EQ(asks.dialogs.size(), 3u);
    ElementsPlot cancels;
    cancels.answer.ok = false;
    cancels.DropFiles({PageFile(), PageFile(), PageFile()}, -1);
    EXPECT_EQ(cancels.dialogs.size(), 1u);
    EXPECT_EQ(cancels.diagrams.Count(), 0);
}

TEST(PlotLoadElements, TextFileOffersOnlyDataAndReportsTheFormat)
{
    ElementsPlot w;
    // The dialog is answered with OK, so the error comes from the load that follows and not from a
    // refusal to ask.
    w.answer = {true, kLoadDiagramParts, 0, 0, kPartDataOnly, false};
    EXPECT_EQ(w.LoadElementsFromFile(TextFile(), -1), 0);
    ASSERT_EQ(w.dialogs.size(), 1u) << (w.errors.empty() ? "" : w.errors[0]);
    EXPECT_EQ(w.dialogs[0].offered, kPartDataOnly);
    EXPECT_EQ(w.dialogs[0].modes, 1u << kLoadDiagramParts);
    ASSERT_EQ(w.errors.size(), 1u);
    XtdDataFile direct;
    // The expected text is fetched by opening the same file directly, so the test does not repeat
    // the wording. The null check has to come before the comparison, since a string cannot be
    // compared with a null pointer.
    const char* expected = direct.Open(TextFile().c_str(), 0);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(w.errors[0], expected) << "the container's own error";
    EXPECT_EQ(w.diagrams.Count(), 0);
}

TEST(PlotLoadElements, AxesIntoANewDiagram)
{
    const undo_fixture::DepthScope depth(5);
    struct Case {
        uint16_t parts;
        bool defaultsMade;
    };
    // With the layout part the new diagram is built from the file and no default is asked for.
    // With axes alone the window needs one default diagram to put them into.
    for (const Case k : {Case{kPartAxes | kPartLayout, false}, Case{kPartAxes, true}}) {
        ElementsPlot w;
        w.fileIndex = 0;  // the file's 2D diagram
        w.answer = {true, kLoadDiagramParts, 0, 0, k.parts, false};
        EXPECT_EQ(w.LoadElementsFromFile(PageFile(), -1), 1);
        EXPECT_TRUE(w.errors.empty()) << (w.errors.empty() ? "" : w.errors[0]);
        ASSERT_EQ(w.diagrams.Count(), 1);
        const Diagram* d = w.diagrams.GetDiagram(0);
        EXPECT_EQ(d->Type(), DT_2D);
        EXPECT_EQ(w.defaultsMade.size(), k.defaultsMade ? 1u : 0u) << k.parts;
        EXPECT_EQ(d->Groups().Count(), 1) << k.parts;
        EXPECT_NE(d->GetAxisAt(0, 0), nullptr) << "the file's axes are taken";
        EXPECT_EQ(d->CurveCount(), 0) << "no curves were asked for";
    }
    // Without a diagram of the defaults the axes go nowhere.
    ElementsPlot w;
    w.AddDiagram(CurvesDiagram({"A"}).release(), true, nullptr, -1);
    // The pointer is kept to show later that the very same axis object is still there, not merely
    // an equal one.
    const Axis* x = w.diagrams.GetDiagram(0)->GetAxisAt(0, 0);
    w.noDefaults = true;
    w.fileIndex = 0;
    // Target 0 asks for a new diagram. When none can be made, the load must not fall back on the
    // diagram that is already in the page.
    w.answer = {true, kLoadDiagramParts, 0, 0, kPartAxes, false};
    w.LoadElementsFromFile(PageFile(), -1);
    ASSERT_EQ(w.diagrams.Count(), 1);
    EXPECT_EQ(w.diagrams.GetDiagram(0)->GetAxisAt(0, 0), x) << "the page's diagram keeps its axes";
}

TEST(PlotLoadElements, ChosenCurvesOverwriteOrGoBeforeTheTargetCurve)
{
    struct Case {
        bool overwrite;
        std::vector<std::string> names;
    };
    for (const Case& k : {Case{true, {"A", "B", "C", "X", "Y"}}, Case{false, {"A", "B", "C", "X", "Y", "D", "E"}}}) {
        auto target = CurvesDiagram({"A", "B", "C", "D", "E"});
        auto read = CurvesDiagram({"P", "X", "Q", "Y"});
        // Indices 1 and 3 choose X and Y, and target 4 is the curve D. Overwriting puts X and Y in
        // place of D and E, otherwise both go in front of D. The curves are moved, so P and Q are
        // what the source keeps.
        EXPECT_EQ(MoveChosenCurves(*read, {1, 3}, *target, 4, k.overwrite), 2);
        EXPECT_EQ(Names(*target), k.names) << k.overwrite;
        EXPECT_EQ(Names(*read), (std::vector<std::string>{"P", "Q"}));
    }
    // Appended for a new curve, and overwriting past the end only appends.
    auto target = CurvesDiagram({"A"});
    auto read = CurvesDiagram({"X", "Y"});
    // Target 0 wins over the overwrite flag: A stays, and both curves go behind it.
    MoveChosenCurves(*read, {0, 1}, *target, 0, true);
    EXPECT_EQ(Names(*target), (std::vector<std::string>{"A", "X", "Y"}));
    auto end = CurvesDiagram({"A"});
    auto more = CurvesDiagram({"X", "Y"});
    // Target 1 is A, which X replaces; Y finds nothing left to overwrite and is appended. Index 7
    // does not exist in the source and is passed over.
    MoveChosenCurves(*more, {0, 1, 7}, *end, 1, true);
    EXPECT_EQ(Names(*end), (std::vector<std::string>{"X", "Y"}));
}

TEST(PlotLoadElements, FileCurvesLoadAtTheTargetCurveAfterTheQuestion)
{
    const undo_fixture::DepthScope depth(5);
    struct Case {
        PlotAnswer answer;
        std::vector<std::string> names;
    };
    const std::string file = CurvesFile({"X", "P", "Y"});
    // Yes overwrites from the target curve on, No inserts before it, and Cancel leaves the page as
    // it was.
    for (const Case& k : {Case{PlotAnswer::Yes, {"A", "B", "C", "X", "Y"}},
                          Case{PlotAnswer::No, {"A", "B", "C", "X", "Y", "D", "E"}},
                          Case{PlotAnswer::Cancel, {"A", "B", "C", "D", "E"}}}) {
        ElementsPlot w;
        w.AddDiagram(CurvesDiagram({"A", "B", "C", "D", "E"}).release(), true, nullptr, -1);
        w.askAnswer = k.answer;
        // The choice is given backwards, yet X arrives before Y: the curves keep the order of the
        // file.
        w.chosenCurves = {2, 0};
        // Diagram 1 and curve 4 count from 1, while the 0 in the load call below counts from 0.
        // Both name the page's only diagram.
        w.answer = {true, kLoadDiagramParts, 1, 4, kPartCurves, false};
        w.LoadElementsFromFile(file, 0);
        EXPECT_TRUE(w.errors.empty()) << (w.errors.empty() ? "" : w.errors[0]);
        EXPECT_EQ(w.listCaptions, (std::vector<std::string>{"Kurvenauswahl"}));
        EXPECT_EQ(w.questions, (std::vector<std::string>{"Sollen die Kurve(n) des Zieldiagramms überschrieben werden?"}));
        ASSERT_EQ(w.diagrams.Count(), 1);
        EXPECT_EQ(Names(*w.diagrams.GetDiagram(0)), k.names);
    }
}

TEST(PlotLoadElements, SettingsNeedPageRecords)
{
    ElementsPlot w;
    // The overridden dialog accepts a mode without asking whether the file allows it, so the
    // loader itself has to refuse.
    w.answer = {true, kLoadSettings, 0, 0, kPartCurves, false};
    EXPECT_EQ(w.LoadElementsFromFile(CurvesFile({"X"}), -1), 0);
    EXPECT_EQ(w.errors, (std::vector<std::string>{"Die Datei enthält keine Plot-Einstellungen!"}));
}

TEST(PlotLoadElements, ReplacedDiagramKeepsItsPlaceAndComesBackByUndo)
{
    const undo_fixture::DepthScope depth(5);
    ElementsPlot w;
    std::vector<Diagram*> old;
    for (int i = 0; i < 3; ++i) {
        auto d = CurvesDiagram({std::string(1, char('A' + i))});
        // The address is noted before the window takes the diagram over. It is used only for
        // comparing, because the replaced diagram may no longer exist by then.
        old.push_back(d.get());
        w.AddDiagram(d.release(), true, nullptr, -1);
    }
    w.fileIndex = 1;  // the file's 3D grid diagram
    w.answer = {true, kLoadDiagrams, 2, 0, kPartCurves, false};
    EXPECT_EQ(w.LoadElementsFromFile(PageFile(), 1), 1);
    ASSERT_EQ(w.prompts.size(), 1u);
    EXPECT_EQ(w.prompts[0], "Welches Diagramm der Datei soll Diagramm 2 ersetzen?");
    ASSERT_EQ(w.diagrams.Count(), 3);
    // The same addresses show that the neighbours were left alone and not rebuilt.
    EXPECT_EQ(w.diagrams.GetDiagram(0), old[0]);
    EXPECT_EQ(w.diagrams.GetDiagram(1)->Type(), DT_3D);
    EXPECT_EQ(w.diagrams.GetDiagram(2), old[2]);
    EXPECT_EQ(w.diagrams.GetCurrentIndex(), 1);

    EXPECT_TRUE(w.Undo());
    // Only a lower bound is asked for, so the loop searches the page by content: a 2D diagram with
    // the single curve B, which must stand at index 1.
    ASSERT_GE(w.diagrams.Count(), 3);
    bool back = false;
    for (int i = 0; i < w.diagrams.Count(); ++i) {
        const Diagram* d = w.diagrams.GetDiagram(i);
        if (d->Type() == DT_2D && d->CurveCount() == 1 && d->GetCurve(0)->legend.text == "B")
            back = i == 1;
    }
    EXPECT_TRUE(back) << "undo brings the replaced diagram back to its place";
}

}  // namespace ORV_UNITY_ID
