// The plot window's page without a screen: undo and redo of diagrams with
// their menu texts, deleting and bringing back, the quick selection, the
// close question, loading a damaged file, titles and the names of new plots.
#include "plot/PlotWindow.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/XtdDataFile.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageFile.h"
#include "support/PlotPageFixtures.h"
#include "support/UndoDepthScope.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using undo_fixture::DepthScope;

// Also used for the comment dialog, where withCancel holds whether further diagrams follow.
struct Question {
    std::string text, caption;
    bool withCancel;
};

// A window whose questions are answered from a script and recorded.
class ScriptedPlot : public PlotWindow {
public:
    explicit ScriptedPlot(const char* title = "Plot 1") : PlotWindow(title) {}

    // Records the question before answering it. When the script is used up the answer is Cancel,
    // so a question the test did not expect stops the operation and still shows in the count of
    // asked.
    PlotAnswer Ask(const std::string& text, const std::string& caption, bool withCancel) override
    {
        asked.push_back({text, caption, withCancel});
        if (answers.empty())
            return PlotAnswer::Cancel;
        const PlotAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void ShowError(const std::string& text, const std::string& caption) override { errors.push_back(text); }
    // An empty saveName, which is the default, plays a cancelled dialog. The call is counted in
    // both cases, so a test can tell a cancelled dialog from one that never opened.
    bool ChooseSaveName(std::string& path) override
    {
        ++saveDialogs;
        path = saveName;
        return !saveName.empty();
    }
    // The default of -1 matches no diagram, so all dialogs close unless a test sets an index.
    bool CloseDiagramDialogs(int index) override { return index != refuse; }
    void AbortPrint() override { aborted = true; }
    bool SetFrameCaption(const std::string& caption) override
    {
        frameCaption = caption;
        return true;
    }
    bool HasFrame() const override { return true; }
    // Answers 1 for a confirmed comment, 0 for this one and all that follow, and -1 for cancel.
    // The offered text is recorded before it is overwritten. The typed text is handed back even on
    // cancel, so a test can show that the caller ignores it.
    int EditComment(std::string& text, const std::string& caption, bool several) override
    {
        comments.push_back({text, caption, several});
        if (commentAnswers.empty())
            return -1;
        // The binding copies the pair, so both values remain valid after pop_front has removed the
        // entry.
        const auto [answer, typed] = commentAnswers.front();
        commentAnswers.pop_front();
        text = typed;
        return answer;
    }

    std::deque<std::pair<int, std::string>> commentAnswers;
    std::vector<Question> comments;   // text: the comment offered
    std::deque<PlotAnswer> answers;
    std::vector<Question> asked;
    std::vector<std::string> errors;
    std::string saveName, frameCaption;
    int saveDialogs = 0;
    int refuse = -1;
    bool aborted = false;
};

// Returns a raw pointer that the caller passes straight to AddDiagram.
Diagram* Titled(const std::string& title)
{
    auto* d = new Diagram(DT_2D);
    d->SetTitle(title);
    return d;
}

// Titles T0, T1 and so on belong to the diagrams, names D0, D1 and so on to their list nodes.
// Keeping them different shows whether both came back after an undo. On an empty page the first
// diagram becomes the current one, and adding more does not move the selection.
void FillPlot(PlotWindow& w, int n)
{
    for (int i = 0; i < n; ++i)
        w.AddDiagram(Titled("T" + std::to_string(i)), true, ("D" + std::to_string(i)).c_str(), -1);
}

std::vector<std::string> Titles(const PlotWindow& w)
{
    std::vector<std::string> t;
    for (int i = 0; i < w.diagrams.Count(); ++i)
        t.push_back(w.diagrams.GetDiagram(i)->s.title);
    return t;
}

// The edit protocol of the commands: a copy into the history, then the change.
void EditCurrent(PlotWindow& w, const std::string& title)
{
    // RecordUndo has to come before the change, because its snapshot is the state that Undo brings
    // back. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(w.RecordUndo(), nullptr);
    w.GetCurrentDiagram()->SetTitle(title);
    w.DiagramChanged(nullptr);
}

// Reads the file as raw bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes only the first n bytes and drops what the file held before, which produces a file cut at
// n. The stream closes on return, so the file is complete on disk when it is loaded next.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t n)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
}

}  // namespace

TEST(PlotWindowUndo, TextsFollowTheCurrentDiagramAndADeletedOneReturns)
{
    DepthScope depth(10);
    ScriptedPlot w;
    std::string text;
    FillPlot(w, 1);
    // The text is filled in even when there is nothing to undo, so the menu entry has a label in
    // both states.
    EXPECT_FALSE(w.UndoText(text));
    EXPECT_EQ(text, "Rückgängig");
    EditCurrent(w, "neu");
    ASSERT_TRUE(w.UndoText(text));
    EXPECT_EQ(text, "Rückgängig");

    w.AddDiagram(Titled("zweites"), true, "Zweites", -1);
    ASSERT_TRUE(w.SelectDiagram(1, false));
    // Undo steps are looked up for the current diagram: the first diagram has one from the edit
    // above, but the newly selected second diagram has none.
    EXPECT_FALSE(w.UndoText(text));
    EditCurrent(w, "zweites geändert");
    ASSERT_TRUE(w.UndoText(text));
    // The diagram's number appears once the page holds several; with a single diagram the text
    // above had none.
    EXPECT_EQ(text, "Rückgängig Diagramm 2");
    EXPECT_FALSE(w.RedoText(text));
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "zweites");
    ASSERT_TRUE(w.RedoText(text));
    EXPECT_EQ(text, "Wiederherstellen Diagramm 2");
    ASSERT_TRUE(w.Redo());
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "zweites geändert");

    // The second diagram goes; the first still has its own undo step, but
    // the deletion is newer and comes back first.
    w.DeleteDiagrams({1});
    ASSERT_EQ(w.diagrams.Count(), 1);
    ASSERT_TRUE(w.UndoText(text));
    EXPECT_EQ(text, "Rückgängig Diagramm löschen");
    ASSERT_TRUE(w.Undo());
    // The deleted diagram returns at its old index with the title it had when it was deleted, and
    // becomes the current one again.
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"neu", "zweites geändert"}));
    EXPECT_EQ(w.diagrams.Node(1)->name, "Zweites");
    EXPECT_EQ(w.diagrams.GetCurrentIndex(), 1);
    // Its own history came back with it.
    ASSERT_TRUE(w.Undo());
    // This step was recorded before the deletion and belongs to the second diagram, so it must
    // survive the time the diagram was off the page.
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "zweites");
}

TEST(PlotWindowUndo, DeletingTwoOfFiveDeletesTheHigherFirstAndBothReturn)
{
    DepthScope depth(10);
    ScriptedPlot w;
    FillPlot(w, 5);
    // The indexes refer to the page before the call. Removing index 0 first would shift the rest,
    // and index 2 would then hit T3 instead of T2; hence the higher one goes first, whatever order
    // the caller gives.
    w.DeleteDiagrams({2, 0});
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"T1", "T3", "T4"}));
    // Newest first: the first diagram went last.
    ASSERT_EQ(w.History().Count(), 2);
    EXPECT_EQ(w.History().At(0)->snapshot->s.title, "T0");
    EXPECT_EQ(w.History().At(1)->snapshot->s.title, "T2");
    EXPECT_TRUE(w.Modified());
    // Undo runs against the order of deletion: T0 returns at index 0 first, which moves the others
    // up again, so that T2 then fits at its old index 2.
    ASSERT_TRUE(w.Undo());
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"T0", "T1", "T2", "T3", "T4"}));
    EXPECT_EQ(w.diagrams.Node(2)->name, "D2");
    EXPECT_FALSE(w.Undo());

    // A diagram whose dialogs refuse to close stays.
    w.refuse = 1;
    // Index 3 is handled first and goes, then index 1 is refused. One refusal does not stop the
    // other deletion.
    w.DeleteDiagrams({1, 3});
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"T0", "T1", "T2", "T4"}));
}

TEST(PlotWindowUndo, WithoutUndoDeletedDiagramsAreGone)
{
    DepthScope depth(0);
    ScriptedPlot w;
    FillPlot(w, 2);
    // With depth 0 no copy is made and the answer is the current diagram itself. It is not null,
    // so commands that test the result before they edit still work without undo.
    EXPECT_EQ(w.RecordUndo(), w.GetCurrentDiagram());
    w.DeleteDiagrams({0});
    EXPECT_EQ(w.History().Count(), 0);
    EXPECT_FALSE(w.Undo());
    EXPECT_EQ(Titles(w), (std::vector<std::string>{"T1"}));
}

// Steps of a diagram that leaves the page for good go with it, so a new
// diagram never receives a stale snapshot.
TEST(PlotWindowUndo, ClearedPageLeavesNoStepsBehind)
{
    DepthScope depth(10);
    ScriptedPlot w;
    FillPlot(w, 2);
    EditCurrent(w, "geändert");
    // Unlike DeleteDiagrams, which leaves a step to bring the diagram back, this call removes the
    // diagram for good and its recorded edit goes too.
    w.DeleteDiagram(0, false);
    EXPECT_EQ(w.History().Count(), 0);
    EditCurrent(w, "auch");
    w.ClearPage();
    EXPECT_EQ(w.History().Count(), 0);
    FillPlot(w, 1);
    // The new diagram takes the same index as the one cleared away; a step left over from before
    // would be applied to it here.
    EXPECT_FALSE(w.Undo());
    EXPECT_EQ(w.GetCurrentDiagram()->s.title, "T0");
}

TEST(PlotWindowUndo, UndoLevelsAreReadOnceAndTrimTheHistory)
{
    // Depth -1 stands for not yet set, the only state in which ApplySettings takes the number
    // over.
    DepthScope depth(-1);
    ScriptedPlot first, second;
    PlotWinSettings s;
    s.maxUndoLevels = 7;
    first.ApplySettings(s);
    EXPECT_EQ(GetUndoDepth(), 7);
    s.maxUndoLevels = 3;
    second.ApplySettings(s);
    EXPECT_EQ(GetUndoDepth(), 7);
    // The depth is shared by all windows, so the second window reports the 7 in force, not the 3
    // it was given.
    EXPECT_EQ(second.CollectSettings().maxUndoLevels, 7);

    FillPlot(first, 1);
    // The five snapshots are T0 and Stand 0 to Stand 3, while Stand 4 is the diagram's present
    // state. Cutting to two keeps the newest, Stand 3 and Stand 2, so two undos end at Stand 2.
    for (int i = 0; i < 5; ++i)
        EditCurrent(first, "Stand " + std::to_string(i));
    EXPECT_EQ(first.History().Count(), 5);
    first.SetUndoLevels(2);
    EXPECT_EQ(first.History().Count(), 2);
    ASSERT_TRUE(first.Undo());
    ASSERT_TRUE(first.Undo());
    EXPECT_FALSE(first.Undo());
    EXPECT_EQ(first.GetCurrentDiagram()->s.title, "Stand 2");
}

TEST(PlotWindowSelect, QuickSelectionCodes)
{
    struct Case {
        int current;
        int32_t code;
        int expected;
    };
    // A code from 0 up is an index: 2 selects the third diagram, and 5 is beyond the three and
    // changes nothing. Previous at the first diagram and next at the last one stay where they are,
    // without wrapping round.
    const Case cases[] = {
        {0, kSelectPreviousDiagram, 0}, {2, kSelectNextDiagram, 2}, {0, kSelectLastDiagram, 2},
        {1, kSelectPreviousDiagram, 0}, {1, kSelectNextDiagram, 2}, {0, 2, 2},
        {1, 5, 1},                      {2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.current << " code " << c.code);
        ScriptedPlot w;
        FillPlot(w, 3);
        ASSERT_TRUE(w.SelectDiagram(c.current, true));
        w.OnSelectDiagram(c.code);
        EXPECT_EQ(w.diagrams.GetCurrentIndex(), c.expected);
        // The window's own pointer to the current diagram and the list's current index have to
        // move together.
        EXPECT_EQ(w.CurrentDiagram(), w.diagrams.GetDiagram(c.expected));
    }
}

TEST(PlotWindowSelect, CaptionNumbersTheCurrentDiagramOfSeveral)
{
    ScriptedPlot w("Plot 3");
    FillPlot(w, 1);
    EXPECT_EQ(w.frameCaption, "Plot 3");
    w.AddDiagram(Titled("b"), true, nullptr, -1);
    // Adding a second diagram renews the caption at once, although the selection stays on the
    // first.
    EXPECT_EQ(w.frameCaption, "Plot 3, Diagramm 1");
    w.SelectDiagram(1, false);
    EXPECT_EQ(w.frameCaption, "Plot 3, Diagramm 2");
    EXPECT_TRUE(w.paintCurrentOnly);
    // In this outline mode a change of selection must not limit the next paint to the current
    // diagram, so the flag set by the selection before is false again.
    w.outlineMode = -1;
    w.SelectDiagram(0, false);
    EXPECT_FALSE(w.paintCurrentOnly);
}

TEST(PlotWindowTitle, LongNamesAndPrefixesAreShortened)
{
    // The prefix takes 19 characters, the shortened number 7. The 71 characters of the name would
    // make 97 in all, so it is cut to 49 plus three dots: 19 + 52 + 7 = 78.
    ScriptedPlot w(std::string(71, 'n').c_str());
    FillPlot(w, 4);
    w.SelectDiagram(2, true);
    const std::string t = w.BuildTitle("Achsenverwaltung - ", true);
    EXPECT_EQ(t, "Achsenverwaltung - " + std::string(49, 'n') + "..., Dgm 3");
    EXPECT_EQ(t.size(), 78u);

    ScriptedPlot shortName("Seite1");
    FillPlot(shortName, 2);
    shortName.SelectDiagram(1, true);
    // A short title spells out the word for diagram; the abbreviation above appears only where
    // room is scarce.
    EXPECT_EQ(shortName.BuildTitle(nullptr, true), "Seite1, Diagramm 2");
    EXPECT_EQ(shortName.BuildTitle(nullptr, false), "Seite1");
    // A page named by its file starts with the file's name.
    shortName.PlotFile().SetName("/daten/seite.dgm", 0);
    shortName.SetNamedByFile(true);
    // Only the last part of the path is used, without the folder.
    EXPECT_EQ(shortName.BuildTitle(nullptr, false), "seite.dgm: Seite1");
}

TEST(PlotWindowFlags, StateWordRoundTrip)
{
    ScriptedPlot w;
    // The low two bits hold the outline mode, where 3 stands for -1. Bits 4 and 16 switch on
    // indexing and zoom, bit 8 the printable frame, and the value from bit 5 up is the aspect
    // mode.
    w.SetStateFlags(3 | 4 | 16 | (1 << 5));
    EXPECT_EQ(w.outlineMode, -1);
    EXPECT_TRUE(w.indexing);
    EXPECT_FALSE(w.showPrintable);
    EXPECT_TRUE(w.zoom);
    EXPECT_EQ(w.Page().Settings().aspectMode, AM_Ignore);
    EXPECT_EQ(w.GetStateFlags(), 3u | 4u | 16u | (1u << 5));
    // A state word replaces the whole state: reading back exactly 2 | 8 shows that the indexing,
    // zoom and aspect bits of the first word are gone.
    w.SetStateFlags(2 | 8);
    EXPECT_EQ(w.outlineMode, 2);
    EXPECT_TRUE(w.showPrintable);
    EXPECT_EQ(w.GetStateFlags(), 2u | 8u);
}

TEST(PlotWindowFiles, QuerySaveAnswers)
{
    struct Case {
        const char* name;
        bool modified;
        std::vector<PlotAnswer> answers;
        bool named;        // the plot file has a name
        bool expected;
        bool saved;
        size_t questions;
    };
    const std::vector<Case> cases = {
        {"unchanged", false, {}, true, true, false, 0},
        {"yes saves", true, {PlotAnswer::Yes}, true, true, true, 1},
        {"yes without name, dialog cancelled", true, {PlotAnswer::Yes}, false, false, false, 1},
        {"no", true, {PlotAnswer::No}, true, true, false, 1},
        {"cancel", true, {PlotAnswer::Cancel}, true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath("frage.dgm");
        // A file left by an earlier row or run would make the check for a saved file succeed
        // without any saving.
        std::filesystem::remove(path);
        ScriptedPlot w("Seite");
        FillPlot(w, 2);
        if (c.named)
            w.PlotFile().SetName(path.c_str(), 0);
        // Set after the page is filled, so that the row alone decides whether QuerySave has
        // something to ask about.
        w.SetModified(c.modified);
        w.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(w.QuerySave("Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?"), c.expected);
        // Has to be an ASSERT, since the checks below read asked[0]. In the row without a file
        // name saveName is empty, so the save dialog counts as cancelled and QuerySave answers
        // false, which keeps the window open with its changes.
        ASSERT_EQ(w.asked.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(w.asked[0].text, "Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?");
            EXPECT_EQ(w.asked[0].caption, "Seite");
            EXPECT_TRUE(w.asked[0].withCancel);
        }
        EXPECT_EQ(std::filesystem::exists(path), c.saved);
        if (c.saved) {
            EXPECT_FALSE(w.Modified());
        }
    }
}

TEST(PlotWindowFiles, RunningPrintIsStoppedOnlyWhenAllowed)
{
    for (const PlotAnswer a : {PlotAnswer::Yes, PlotAnswer::No}) {
        ScriptedPlot w("Seite");
        FillPlot(w, 1);
        // Set by hand, as nothing is printed here. QuerySave only looks at the flag and then calls
        // AbortPrint, which the test window records.
        w.printing = true;
        w.answers = {a};
        EXPECT_EQ(w.QuerySave("?"), a == PlotAnswer::Yes);
        ASSERT_EQ(w.asked.size(), 1u);
        EXPECT_EQ(w.asked[0].text, "Laufenden Ausdruck abbrechen?");
        EXPECT_EQ(w.aborted, a == PlotAnswer::Yes);
    }
}

TEST(PlotWindowFiles, NewPlotEmptiesThePageAfterTheQuestion)
{
    ScriptedPlot w("Seite");
    FillPlot(w, 2);
    w.SetModified(true);
    w.answers = {PlotAnswer::Cancel};
    EXPECT_FALSE(w.NewPlot());
    EXPECT_EQ(w.diagrams.Count(), 2);
    // No goes on without saving: the page is emptied and its name and modified mark are cleared,
    // whereas Cancel above left both diagrams in place.
    w.answers = {PlotAnswer::No};
    EXPECT_TRUE(w.NewPlot());
    EXPECT_EQ(w.asked.back().text, "Neuer Plot: sollen die Plotdaten zuvor gesichert werden?");
    EXPECT_EQ(w.diagrams.Count(), 0);
    EXPECT_EQ(w.Page().Settings().Name(), "");
    EXPECT_FALSE(w.Modified());
}

TEST(PlotWindowFiles, LoadedPageIsNamedByItsFile)
{
    const std::string dir = TestTempPath("laden");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/seite.dgm";
    {
        DiagWindow page;
        DiagList list;
        plot_fixture::FillPage(page, list);
        ASSERT_EQ(SavePlotFile(path.c_str(), page, list), nullptr);
    }
    ScriptedPlot w;
    // Gives the page a diagram of its own first, so that the count of three after loading proves
    // the old content was replaced and not added to.
    FillPlot(w, 1);
    ASSERT_EQ(w.LoadPlot(path.c_str(), 0), nullptr);
    EXPECT_EQ(w.diagrams.Count(), 3);
    EXPECT_TRUE(w.NamedByFile());
    EXPECT_FALSE(w.Modified());
    EXPECT_EQ(w.PlotFile().GetName(), path);
    EXPECT_EQ(w.CurrentDiagram(), w.diagrams.GetDiagram(0));
}

// A file cut inside its diagrams: the page keeps what was read, is modified
// and forgets the file's name but not its folder, so saving asks for a name
// instead of overwriting the damaged file.
TEST(PlotWindowFiles, DamagedLoadKeepsTheFolderButNotTheName)
{
    const std::string dir = TestTempPath("beschaedigt");
    std::filesystem::create_directories(dir);
    const std::string good = dir + "/ganz.dgm", cut = dir + "/kaputt.dgm";
    {
        DiagWindow page;
        DiagList list;
        plot_fixture::FillPage(page, list);
        ASSERT_EQ(SavePlotFile(good.c_str(), page, list), nullptr);
    }
    const std::vector<uint8_t> bytes = Contents(good);
    bool found = false;
    // Shortens the file from its end in steps of 16 bytes until a cut gives the wanted kind of
    // damage. Subtracting min(n, 16) makes the last step end at 0; a plain 16 would wrap the
    // unsigned n round to a huge value.
    for (size_t n = bytes.size() - 1; n > 0 && !found; n -= std::min<size_t>(n, 16)) {
        WriteBytes(cut, bytes, n);
        ScriptedPlot w;
        // Passes over cuts that load without an error and those that fail but leave the page
        // unmodified; wanted is an error together with a page marked as modified.
        if (!w.LoadPlot(cut.c_str(), 0) || !w.Modified())
            continue;
        found = true;
        EXPECT_EQ(w.errors.size(), 1u);
        EXPECT_LT(w.diagrams.Count(), 3);
        EXPECT_FALSE(w.NamedByFile());
        EXPECT_STREQ(w.PlotFile().GetFileNamePart(), "");
        EXPECT_EQ(w.PlotFile().GetName(), dir + "/");
        // The bytes are taken before the save is tried and compared afterwards, which shows that
        // the damaged file was not written to.
        const std::vector<uint8_t> damaged = Contents(cut);
        w.answers = {PlotAnswer::Yes};
        EXPECT_FALSE(w.QuerySave("?"));   // the save dialog is cancelled
        EXPECT_EQ(w.saveDialogs, 1);
        EXPECT_EQ(Contents(cut), damaged);
    }
    // Without this the test would pass with nothing checked if no cut met the condition.
    EXPECT_TRUE(found);
}

TEST(PlotWindowFiles, BaseNameLosesItsExtension)
{
    ScriptedPlot w;
    // Only what follows the last dot goes, so mess.reihe.xdf keeps its inner dot. The flags select
    // which files get the name, and the elements file stays empty until its own flag is passed.
    w.SetFileBaseName("/daten/mess.reihe.xdf", kBasePlotFile | kBaseMetafile);
    EXPECT_STREQ(w.PlotFile().GetName(), "/daten/mess.reihe");
    EXPECT_STREQ(w.Metafile().GetName(), "/daten/mess.reihe");
    EXPECT_STREQ(w.ElementsFile().GetName(), "");
    // The dot belongs to the folder and the file name has none, so nothing is removed. Searching
    // the whole path for the last dot would leave just /da.
    w.SetFileBaseName("/da.ten/mess", kBaseElementsFile);
    EXPECT_STREQ(w.ElementsFile().GetName(), "/da.ten/mess");
}

TEST(PlotWindowNames, NewPlotsAreNamedAfterTheirSets)
{
    struct Case {
        std::vector<int> sets;
        const char* legend;
        const char* expected;
    };
    // Three or more consecutive numbers are joined with a dash, two are listed singly: 2, 3, 4, 6,
    // 7 gives D2 - D4, D6, D7. The legend text replaces the list only when there is a single set.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 9}, "", "Plot 4: D1 - D7, D9"},
        {{2, 3}, "", "Plot 4: D2, D3"},
        {{2, 3, 4, 6, 7}, "", "Plot 4: D2 - D4, D6, D7"},
        {{5}, "", "Plot 4: D5"},
        {{5}, "Temperatur", "Plot 4: Temperatur"},
        {{5, 6}, "Temperatur", "Plot 4: D5, D6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlotNameOfSets("Plot 4", c.sets, c.legend), c.expected);
    // A long list stops within the page name's room.
    std::vector<int> odd;
    // Odd numbers have no neighbours, so nothing is joined and the 200 entries far exceed the room
    // for the name.
    for (int i = 1; i < 400; i += 2)
        odd.push_back(i);
    const std::string name = PlotNameOfSets("Plot 4", odd, "");
    EXPECT_EQ(name.size(), 79u);
    EXPECT_EQ(name.rfind("Plot 4: D1, D3, D5", 0), 0u);
}

TEST(PlotWindowFrame, SizeFollowsThePaper)
{
    struct Case {
        double w, h;
        int32_t width, height;
    };
    // Extreme papers stay within bounds: 1000 x 10 is no wider than 609 and still 213 high, 10 x
    // 1000 is still 150 wide. A paper of size 0 is treated like a square one, so no ratio is
    // formed from zeros.
    const Case cases[] = {
        {297, 210, 609, 452}, {210, 297, 308, 450}, {100, 100, 436, 450},
        {1000, 10, 609, 213},  {10, 1000, 150, 450}, {0, 0, 436, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        int32_t width = 0, height = 0;
        PlotFrameSize(c.w, c.h, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(PlotWindowFiles, DiagramFileAsksCommentsUntilAllOk)
{
    undo_fixture::DepthScope depth(10);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> answers;
        size_t asked;
        std::vector<std::string> written;   // the names in the file; none: no file
    };
    // After answer 0 the remaining diagrams are written with their own names unasked, hence D2 and
    // D3 in the first row. A cancel keeps what was confirmed before it and drops the text typed
    // with it, so the third row writes two diagrams; a cancel at once writes no file.
    const std::vector<Case> cases = {
        {"all ok at the second", {{1, "Eins"}, {0, "Zwei"}}, 2, {"Eins", "Zwei", "D2", "D3"}},
        {"each confirmed", {{1, "Eins"}, {1, "D1"}, {1, "D2"}, {1, "Vier"}}, 4, {"Eins", "D1", "D2", "Vier"}},
        {"cancel at the third", {{1, "D0"}, {1, "D1"}, {-1, "x"}}, 3, {"D0", "D1"}},
        {"cancel at once", {{-1, "x"}}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestTempPath("diagramme.dgm");
        std::filesystem::remove(path);
        ScriptedPlot w;
        FillPlot(w, 4);
        w.commentAnswers.assign(c.answers.begin(), c.answers.end());
        // The answer tells whether a file was written, so a cancel after two confirmed diagrams
        // still counts as success.
        EXPECT_EQ(w.SaveDiagrams({0, 1, 2, 3}, false, path), !c.written.empty());
        ASSERT_EQ(w.comments.size(), c.asked);
        for (size_t k = 0; k < c.asked; ++k) {
            EXPECT_EQ(w.comments[k].caption, "Kommentar zu Diagramm " + std::to_string(k + 1));
            EXPECT_EQ(w.comments[k].text, "D" + std::to_string(k));
            EXPECT_EQ(w.comments[k].withCancel, k < 3);   // "&Alle ok" while more follow
        }
        ASSERT_EQ(std::filesystem::exists(path), !c.written.empty());
        if (c.written.empty())
            continue;
        // The names are read back from the file and not from the window, as only the file shows
        // which diagrams and comments were really written.
        XtdDataFile f;
        ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
        DiagWindow back;
        DiagList read;
        ASSERT_EQ(LoadPlotPage(f, back, read, false, 0, false).error, nullptr);
        (void)f.Close(false);
        std::vector<std::string> names;
        for (int i = 0; i < read.Count(); ++i)
            names.push_back(read.Node(i)->name);
        EXPECT_EQ(names, c.written);
    }
}

TEST(PlotWindowFiles, ChangedCommentCanBeUndone)
{
    undo_fixture::DepthScope depth(10);
    ScriptedPlot w;
    FillPlot(w, 2);
    w.commentAnswers = {{1, "Neuer Kommentar"}};
    // The comment is the name of the list node, not part of the diagram's title, and still has to
    // be covered by the undo step.
    EXPECT_EQ(w.EditDiagramComment(0, false), 1);
    EXPECT_EQ(w.diagrams.Node(0)->name, "Neuer Kommentar");
    ASSERT_TRUE(w.Undo());
    EXPECT_EQ(w.diagrams.Node(0)->name, "D0");
    // An index beyond the page answers -2, which a caller can tell from the -1 of a cancelled
    // dialog.
    EXPECT_EQ(w.EditDiagramComment(5, false), -2);
}

}  // namespace ORV_UNITY_ID
