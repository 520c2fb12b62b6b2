// The plot window in its frame: a page round trip through the window (a
// generated page file loaded, saved and loaded again gives the same bytes),
// the save command with its dialogs, the export as an object, the keys of accelerator table 6800,
// the undo texts the enablers show, the close query, the standard palette
// and the order dialog's list model.
#include "plotwin/PlotFrame.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "diagram/Diagram.h"
#include "plot/PlotPageCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagSort.h"
#include "plotwin/PlotWidget.h"
#include "shell/ChildCommands.h"
#include "shell/RecentMenu.h"
#include "support/ModalDriver.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"
#include "ui/HDragList.h"

namespace ORV_UNITY_ID {

namespace {

// Binary mode keeps line ends untranslated, which a byte comparison needs. A file that cannot be
// opened reads as empty, so comparing two results means something only once the saves behind them
// have succeeded.
std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Saves through SavePlotFile directly, with no PlotWidget involved, so the file is an independent
// reference for what the window writes. A null result means success. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
std::string WriteFixturePage(const std::string& name)
{
    DiagWindow w;
    DiagList list;
    plot_fixture::FillPage(w, list);
    const std::string path = TestTempPath(name);
    EXPECT_EQ(SavePlotFile(path.c_str(), w, list), nullptr);
    return path;
}

std::string TopRecentPlot()
{
    std::string name;
    TheRecentMenus().FileMenu(RL_PLOTS).GetName(0, name);
    return name;
}

// Holds one plot window in an MDI area, with scripted answers for boxes and file questions and a
// driver for modal dialogs. The fixture does not delete view and frame itself. Members are
// destroyed in reverse order, so client goes while the prompts and the undo depth are still in
// place.
class PlotFrameHost : public testing::Test {
protected:
    PlotFrameHost() { Open(); }
    // Also called in the middle of a test to get a fresh window; it overwrites view and frame, so
    // pointers taken from the earlier window must not be used afterwards.
    void Open()
    {
        view = new PlotWidget(nullptr, "Seite");
        frame = new PlotFrame(&client, 15303, view);
        frame->SetupWindow();
        frame->resize(600, 450);
        frame->show();
    }
    // Asks the frame as a menu would before it is shown. The enabler is returned by value, so a
    // result keeps its text and state while later commands change the page.
    CommandEnabler State(int id)
    {
        CommandEnabler ce(id);
        frame->EnableCommand(ce);
        return ce;
    }

    undo_fixture::DepthScope depth{10};
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    PlotWidget* view = nullptr;
    PlotFrame* frame = nullptr;
};

}  // namespace

TEST_F(PlotFrameHost, APageRoundTripsThroughTheWindowByteForByte)
{
    const std::string original = WriteFixturePage("seite.dgm");
    ASSERT_TRUE(view->LoadPlotFile(original));
    ASSERT_EQ(view->diagrams.Count(), 3);
    EXPECT_EQ(TopRecentPlot(), original);
    const std::string first = TestTempPath("seite_1.dgm");
    ASSERT_TRUE(view->SavePlotTo(first));

    // The second load goes into a new window, so nothing left over from the first load can help it
    // to produce the same bytes.
    frame->close();
    Open();
    ASSERT_TRUE(view->LoadPlotFile(first));
    EXPECT_EQ(view->Page().Settings().Name(), "Seite mit drei Diagrammen");
    EXPECT_EQ(view->diagrams.Node(2)->name, "H\xC3\xB6henlinien");
    const std::string second = TestTempPath("seite_2.dgm");
    ASSERT_TRUE(view->SavePlotTo(second));
    // The two comparisons form a chain: the window's first save must match the file written
    // without it, and the save after reloading must match the first one.
    EXPECT_EQ(Bytes(first), Bytes(original));
    EXPECT_EQ(Bytes(second), Bytes(first));
}

TEST_F(PlotFrameHost, SaveCommandAsksForTheNameAndTheDescription)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    const std::string path = TestTempPath("gespeichert.dgm");
    // Removes what an earlier run may have left, so that the file's existence further down proves
    // that this command wrote it.
    std::filesystem::remove(path);
    prompts.QueueFiles({path});
    std::string caption;
    // The file name comes from the queued prompt, the description dialog from this step. Its
    // caption is the chosen path, so the name has to be asked before the dialog opens.
    driver.Then([&](QWidget* w) {
        caption = w->windowTitle().toStdString();
        ModalDriver::ClickCtrl(w, IDOK);
    });
    frame->HandleCommand(6813, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(caption, path);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Plot speichern (*.dgm)");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(TopRecentPlot(), path);

    // Cancelling the dialog saves nothing.
    view->DiagramChanged(nullptr);
    // The one queued file name is used up, so this file question counts as cancelled. The page was
    // marked as changed just before, since the successful save had cleared that mark and a second
    // save would clear it again.
    frame->HandleCommand(6813, 0, nullptr);
    EXPECT_TRUE(view->Modified());
}

// "Plot-Objekt...": the box tells how plots reach other documents; only Yes
// writes the plot, through the save dialog of "Plot speichern".
TEST_F(PlotFrameHost, ExportAsObjectWritesThePlotOnlyOnYes)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    struct Case {
        int answer;
        bool saved;
    };
    for (const Case c : {Case{IDNO, false}, Case{IDYES, true}}) {
        // Drops the boxes of the previous round, so that each answer is checked against exactly
        // one box.
        prompts.Clear();
        const std::string path = TestTempPath(c.saved ? "objekt_ja.dgm" : "objekt_nein.dgm");
        std::filesystem::remove(path);
        prompts.QueueAnswer(c.answer);
        if (c.saved) {
            prompts.QueueFiles({path});
            driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
        }
        // Marks the page as changed in both rounds: after No the mark must still be there, after
        // Yes the save must have cleared it.
        view->DiagramChanged(nullptr);
        // File questions are counted as a difference from here, so the check does not depend on
        // whether Clear also drops the earlier ones.
        const size_t asked = prompts.FileQuestions().size();
        frame->HandleCommand(6823, 0, nullptr);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Plot als Objekt exportieren");
        EXPECT_EQ(prompts.Boxes()[0].text.rfind("Plots können als Objekte in fremde Dokumente eingebunden werden.", 0), 0u);
        EXPECT_NE(prompts.Boxes()[0].text.find("Soll dieser Plot jetzt in eine Datei geschrieben werden?\n"),
                  std::string::npos);
        // The low four bits of a message box style hold the set of buttons; the mask leaves icon
        // and default button out of the comparison.
        EXPECT_EQ(prompts.Boxes()[0].style & 0xFu, unsigned(MB_YESNO));
        EXPECT_EQ(prompts.FileQuestions().size() - asked, c.saved ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(path), c.saved);
        EXPECT_EQ(!view->Modified(), c.saved);
    }
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(PlotFrameHost, KeysOfTheTableRunTheirCommandsWhileEnabled)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(view->outlineMode, 1);
    QTest::keyClick(view, Qt::Key_H, Qt::ControlModifier);
    EXPECT_GT(view->Page().Settings().paperHeight, view->Page().Settings().paperWidth);
    // Ctrl+D chooses among two or more diagrams: greyed here, no dialog.
    QTest::keyClick(view, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(PlotFrameHost, UndoAndRedoShowWhatTheyWouldDo)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    // Adding a diagram leaves no undo step by itself; the first one comes from the tick command
    // below.
    EXPECT_FALSE(State(6830).enabled);
    frame->HandleCommand(CM_PLOT_TICKS_OUTSIDE, 0, nullptr);
    EXPECT_EQ(State(6830).text, "&Rückgängig\tStrg+Z");
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    view->SelectDiagram(1, true);
    frame->HandleCommand(CM_PLOT_TICKS_INSIDE, 0, nullptr);
    // With two diagrams on the page the text names the one affected, counted from 1: index 1 reads
    // "Diagramm 2". With a single diagram, as above, the number is left out.
    EXPECT_EQ(State(6830).text, "&Rückgängig Diagramm 2\tStrg+Z");
    frame->HandleCommand(6830, 0, nullptr);
    EXPECT_TRUE(State(6831).enabled);
    EXPECT_EQ(State(6831).text, "&Wiederherstellen Diagramm 2\tStrg+Shift+Z");
    view->DeleteDiagrams({1});
    view->SelectDiagram(0, true);
    // Empties the history so that the undo text below can come only from the deletion that
    // follows. That deletion removes the last diagram, and undo has to work from an empty page.
    view->History().Clear();
    view->DeleteDiagrams({0});
    const CommandEnabler back = State(6830);
    EXPECT_TRUE(back.enabled);
    EXPECT_EQ(back.text, "&Rückgängig Diagramm löschen\tStrg+Z");
    frame->HandleCommand(6830, 0, nullptr);
    EXPECT_EQ(view->diagrams.Count(), 1);
}

TEST_F(PlotFrameHost, CloseQueryAsksAboutAChangedPage)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    view->DiagramChanged(nullptr);
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->CanClose());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Plotfenster schließen: sollen die Plotdaten zuvor gesichert werden?");
    prompts.QueueAnswer(IDNO);
    EXPECT_TRUE(frame->CanClose());
    // A forced close asks nothing and leaves the file's name to the page.
    view->SetNamedByFile(true);
    frame->StateRequest(STATE_MARK_FORCED);
    EXPECT_FALSE(view->NamedByFile());
    EXPECT_TRUE(frame->CanClose());
    // The two boxes are those answered with Cancel and No; the forced close has added none.
    EXPECT_EQ(prompts.Boxes().size(), 2u);
}

TEST_F(PlotFrameHost, StandardPaletteReplacesThePageColoursWhenAnswered)
{
    // Taken from a newly built palette, so the test follows the standard colours without repeating
    // their values.
    const uint32_t standard = ColorPalette().GetColor(3);
    view->Page().Settings().SetPaletteEntry(3, 0x123456);
    prompts.QueueAnswer(IDNO);
    frame->HandleCommand(6922, 0, nullptr);
    EXPECT_EQ(view->Page().Settings().Palette().GetColor(3), 0x123456u);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Standard-Palette");
    prompts.QueueAnswer(IDYES);
    frame->HandleCommand(6922, 0, nullptr);
    EXPECT_EQ(view->Page().Settings().Palette().GetColor(3), standard);
}

TEST_F(PlotFrameHost, OrderListShowsTheDiagramsAndReplaysTheMoves)
{
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    view->AddDiagram(plot_fixture::Grid3D().release(), true, nullptr, -1);
    view->AddDiagram(plot_fixture::Grid3D().release(), true, nullptr, -1);
    DiagSort sort(*view);
    HDragList list(nullptr, 1305, &sort);
    sort.FillList(list);
    ASSERT_EQ(list.count(), 3);
    // A named diagram shows number, colon and name; an unnamed one shows its number and the word
    // "Diagramm".
    EXPECT_EQ(list.item(0)->text().toStdString(), "1: Messung 1 *");
    EXPECT_EQ(list.item(2)->text().toStdString(), "3. Diagramm");
    // With no move recorded there is nothing to replay, and Apply reports that with false.
    EXPECT_FALSE(sort.Apply());
    Diagram* first = view->diagrams.GetDiagram(0);
    // Moves row 0 to row 2: the order A, B, C becomes B, C, A. Apply uses up the recorded moves,
    // and the selection follows the diagram itself, not its old index.
    sort.AppendResult(0, 2);
    EXPECT_TRUE(sort.Apply());
    EXPECT_TRUE(sort.Results().empty());
    EXPECT_EQ(view->diagrams.GetDiagram(2), first);
    EXPECT_EQ(view->GetCurrentDiagram(), first);
}

TEST_F(PlotFrameHost, StateReportCarriesTheViewModes)
{
    view->outlineMode = 1;
    view->zoom = true;
    int32_t pair[2] = {};
    EXPECT_EQ(frame->ReportState(pair), 65537);
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(static_cast<uint32_t>(pair[1]), view->GetStateFlags());
    // An outline mode stored as 3 comes back as -1.
    const int32_t stored[2] = {1, 3 | 8};
    // The stored word is 11: the low two bits are 3, which is -1 as a signed two-bit number, and 8
    // switches the printable view on. The zoom set earlier has no bit in it, so restoring must
    // switch it off.
    frame->RestoreState(stored);
    EXPECT_EQ(view->outlineMode, -1);
    EXPECT_FALSE(view->zoom);
    EXPECT_TRUE(view->showPrintable);
}

TEST_F(PlotFrameHost, CaptureRangeIsAskedAndKeptInPlotWin)
{
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Fangbereich einstellen");
        auto* edit = FindCtrlAs<QLineEdit>(w, 1276);
        edit->setText("17");
        // QLineEdit clears its modified flag on setText, while typing sets it. Setting it by hand
        // makes the field look edited by a user.
        edit->setModified(true);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    frame->HandleCommand(6678, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(PageMapping::CaptureRange(), 17);
    int32_t range = 0, tolerance = 0;
    ASSERT_TRUE(view->ReadCaptureSettings(range, tolerance));
    EXPECT_EQ(range, 17);
    // The capture settings are static and outlive the window, so they are dropped here to keep the
    // 17 out of later tests.
    PageMapping::ForgetCaptureSettings();
}

TEST_F(PlotFrameHost, RecentPlotFilesAndFoldersOpenPages)
{
    const std::string path = WriteFixturePage("zuletzt.dgm");
    TheRecentMenus().AddFile(RL_PLOTS, path);
    frame->HandleCommand(CM_RECENTFILE_FIRST, 0, nullptr);
    EXPECT_EQ(view->diagrams.Count(), 3);
    EXPECT_EQ(std::string(view->PlotFile().GetName()), path);

    // A recent folder: the open dialog starts there; cancelled, the plot
    // file keeps its name.
    prompts.QueueFiles({});
    frame->HandleCommand(CM_RECENTDIR_FIRST, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Plot-Datei laden (*.dgm)");
    // The folder in the question has no slash at its end, while the part cut from the path keeps
    // it: "/tmp/a.dgm" gives "/tmp/", which matches "/tmp" plus the slash.
    EXPECT_EQ(prompts.FileQuestions()[0].question.folder + "/", path.substr(0, path.find_last_of('/') + 1));
    EXPECT_EQ(std::string(view->PlotFile().GetName()), path);
}

}  // namespace ORV_UNITY_ID
