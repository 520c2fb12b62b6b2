// The fit window's menus and commands: every row of menus 9300 and 9301 with
// its text, hint and key, the enablers in the states that change them, the
// curve-style dialog, the export of curves, copying and pasting whole fits,
// dropped files and the objects the file information hands over.
#include "fit/win/FitFrameCommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/ClipFormat.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetRecord.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "data/xdfile.h"
#include "diagram/Curve.h"
#include "fit/FitModel.h"
#include "fit/win/FitMenus.h"
#include "fit/win/FitWindow.h"
#include "plot/DiagPrnWin.h"
#include "plotwin/DiagSettingsDialog.h"
#include "plotwin/PlotDialogs.h"
#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "shell/MenuDescr.h"
#include "shell/PrinterSetup.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "platform/QtPrompts.h"
#include "support/ModalDriver.h"
#include "support/RecordingWindowSets.h"
#include "support/TestEnv.h"
#include "FitFrameFixture.h"

namespace ORV_UNITY_ID {

using fitwin_fixture::Fixture;

namespace {

// One menu entry in flat form, so that a whole menu can be compared as a vector, order included.
// The tests below work on two levels: this one reads the built menus without a window, the others
// send command ids to a frame and look at the document, the clipboard, the recorded loads or the
// recorded prompts. A separator is a row with id 0 and empty strings.
struct Row {
    std::string popup;
    int id;
    std::string text;
    std::string hint;
    bool operator==(const Row&) const = default;
};

// Goes depth first and joins the titles with "|", so an entry of the export submenu gets the path
// "&Datei  |E&xport". A submenu's own entry adds no row; its title shows only in the paths of its
// entries. The submenu test has to come first, because such an action would otherwise be recorded
// as a command.
void Walk(const QMenu& menu, const std::string& path, std::vector<Row>& out)
{
    for (QAction* a : menu.actions()) {
        if (a->menu())
            Walk(*a->menu(), path + "|" + a->text().toStdString(), out);
        else if (a->isSeparator())
            out.push_back({path, 0, "", ""});
        else
            out.push_back({path, ActionCommandId(a), a->text().toStdString(), a->statusTip().toStdString()});
    }
}

// The popups are built for a local owner. The rows hold copies of the strings, so the result stays
// valid after the owner and its menus are gone.
std::vector<Row> MenuRows(int menu)
{
    QWidget owner;
    MenuDescr descr = BuildFitMenu(menu, &owner, nullptr);
    std::vector<Row> rows;
    for (QMenu* popup : descr.popups)
        Walk(*popup, popup->title().toStdString(), rows);
    return rows;
}

const std::string kFile = "&Datei  ";
const std::string kEdit = "&Bearbeiten  ";
// The padding is part of the title: 8 characters and 68 spaces make 76, and kPlainEdit's 11 and 85
// make 96. The menu test checks both totals.
const std::string kView = "&Anzeige" + std::string(68, ' ');
const std::string kPlainEdit = "&Bearbeiten" + std::string(85, ' ');

// The clipboard's data set: its Y values and title.
std::vector<double> ClipboardSet(std::string& title)
{
    QtClipboardPort port;
    XtdClipbdFile clip(port, ClipDataSet);
    // An empty result stands for both an empty clipboard and a failed read, so callers that expect
    // data must check for it before comparing values.
    if (!clip.HasClipboardData())
        return {};
    Arry* read[3] = {};
    // Y is the second of the three arrays. The caller owns what was read, so the values are copied
    // out before the arrays are deleted; deleting an entry that stayed null does nothing.
    if (clip.ReadDataSetArrays(0, read, -3, -1, &title, nullptr))
        return {};
    std::vector<double> y = read[1] ? FitValues(*read[1]) : std::vector<double>{};
    for (Arry* a : read)
        delete a;
    return y;
}

// The clipboard outlives a single test, so a test that expects it empty must clear it first. Close
// is called only after a successful Open.
void ClearClipboard()
{
    QtClipboardPort port;
    if (port.Open()) {
        port.Empty();
        port.Close();
    }
}

}  // namespace

TEST(FitFrameMenus, EveryRowOfBothMenusWithItsHint)
{
    const std::string open = "Fitdatei öffnen, Daten und Modell laden";
    const std::string copySet = "Einen Datensatz als Basis für Kurvenfits kopieren";
    const std::string copyAll = "Fitobjekt vollständig in die Zwischenablage kopieren";
    const std::string paste = "Fitobjekt, Daten oder Diagrammteile aus der Zwischenablage einfügen";
    const std::string base = kFile + "|&Datenbasis", exp = kFile + "|E&xport";
    const std::string opts = kEdit + "|&Diagrammoptionen", scale = opts + "|Skalie&rung", copy = kEdit + "|&Kopieren";
    // The expected rows of the model menu in display order. Some commands stand in more than one
    // place, such as 9358 under both edit and view, and are listed each time, since the text may
    // differ: 9364 has a longer one in the view menu.
    const std::vector<Row> model = {
        {kFile, 9311, "Fit öffnen...\tStrg+O", open},
        {kFile, 9312, "Fit speichern...\tStrg+S", ""},
        {kFile, 9313, "Fit speichern unter...", ""},
        {kFile, 9314, "Datei-&Info", ""},
        {kFile, 9315, "Fit&modell wählen", ""},
        {kFile, 9316, "Fitmodell &laden", ""},
        {base, 9318, "&Aus Datei laden", ""},
        {base, 9319, "&Datensatz kopieren", copySet},
        {base, 9320, "Datensatz &referenzieren", ""},
        {exp, 9322, "&Fit in Datensatz exportieren", ""},
        {exp, 9323, "D&ifferenz in Datensatz exportieren", ""},
        {exp, 9324, "&Daten in Datensatz exportieren", ""},
        {exp, 0, "", ""},
        {exp, 9325, "&Plot-Objekt...", ""},
        {kFile, 0, "", ""},
        {kFile, 9330, "Plot&optionen...", ""},
        {kFile, 9331, "&Plot erstellen...\tStrg+P", ""},
        {kFile, 0, "", ""},
        {kFile, 9350, "Drucken...", "Fitfenster direkt drucken"},
        {kFile, 11714, "Drucker &einrichten...", kPrinterSetupHint},
        {kFile, 24310, "Beenden\tAlt+F4", ""},
        {kEdit, 9358, "&Fitparameter...\tStrg+M", ""},
        {kEdit, 9315, "Fit&modell wählen", ""},
        {kEdit, 9359, "Fitf&unktion...", ""},
        {kEdit, 9360, "&Gewichtung...", ""},
        {kEdit, 9361, "&Ausschnitt...\tStrg+A", ""},
        {kEdit, 9362, "Bes&chreibung...", ""},
        {opts, 9364, "&Punktdichte\tStrg+U", ""},
        {scale, 9366, "log (&X)", ""},
        {scale, 9367, "log (&Y)", ""},
        {opts, 9370, "&Grenzen anpassen", ""},
        {opts, 9385, "Grenzen &exakt anpassen", ""},
        {opts, 9371, "Grenzen &fixieren", ""},
        {opts, 9373, "Achsen &skalieren...", ""},
        {opts, 9374, "&Kurvendarstellung...", ""},
        {opts, 9372, "&Layout automatisch", ""},
        {kEdit, 0, "", ""},
        {copy, 9377, "&Fitkurve", ""},
        {copy, 9378, "D&ifferenzwerte", ""},
        {copy, 9379, "&Datenwerte", ""},
        {copy, 9380, "&Alles kopieren\tStrg+Shift+C", copyAll},
        {kEdit, 9381, "&Einfügen", paste},
        {kView, 9358, "&Fitparameter...\tStrg+M", ""},
        {kView, 9382, "Fit&modell anzeigen", ""},
        {kView, 9383, "Fit&kurve", ""},
        {kView, 9384, "D&ifferenzkurve", ""},
        {kView, 9370, "&Diagrammgrenzen anpassen", ""},
        {kView, 9372, "&Layout automatisch", ""},
        {kView, 9364, "&Punktdichte und Fitanzeigebereich...\tStrg+U", ""},
    };
    // Without a model only loading, choosing a model, printer setup and pasting remain. Ctrl+M is
    // shown beside 9315 here, while in the model menu it belongs to 9358.
    const std::vector<Row> plain = {
        {kFile, 9311, "Fit öffnen...\tStrg+O", open},
        {kFile, 9314, "Datei-&Info", ""},
        {kFile, 9315, "Fit&modell wählen...\tStrg+M", ""},
        {kFile, 9316, "Fitmodell &laden", ""},
        {base, 9318, "&Aus Datei laden", ""},
        {base, 9319, "&Datensatz kopieren", copySet},
        {base, 9320, "Datensatz &referenzieren", ""},
        {kFile, 0, "", ""},
        {kFile, 11714, "Drucker &einrichten...", kPrinterSetupHint},
        {kFile, 24310, "Beenden\tAlt+F4", ""},
        {kPlainEdit, 9315, "Fit&modell wählen...\tStrg+M", ""},
        {kPlainEdit, 0, "", ""},
        {kPlainEdit, 9381, "&Einfügen", paste},
    };
    EXPECT_EQ(MenuRows(kFitModelMenu), model);
    EXPECT_EQ(MenuRows(kFitPlainMenu), plain);
    EXPECT_EQ(kView.size(), 76u);
    EXPECT_EQ(kPlainEdit.size(), 96u);
    // This command stands in neither table above, so its hint is checked by itself.
    EXPECT_STREQ(FitCommandHint(9332), "Fit- und Datenkurve einem Plot hinzufügen");

    // Each key runs the command its menu names beside the text.
    constexpr int C = Qt::CTRL, S = Qt::SHIFT;
    struct Key {
        int menu, key, command;
    };
    const Key keys[] = {
        {kFitModelMenu, C | Qt::Key_O, 9311}, {kFitModelMenu, C | Qt::Key_S, 9312},
        {kFitModelMenu, C | Qt::Key_P, 9331}, {kFitModelMenu, C | Qt::Key_M, 9358},
        {kFitModelMenu, C | Qt::Key_A, 9361}, {kFitModelMenu, C | Qt::Key_U, 9364},
        {kFitModelMenu, C | S | Qt::Key_C, 9380}, {kFitPlainMenu, C | Qt::Key_O, 9311},
        {kFitPlainMenu, C | Qt::Key_M, 9315},
    };
    // Counts the expected keys per menu, seven and two. Comparing these with the table sizes at
    // the end also catches an additional key, which the lookup alone would never notice.
    size_t count[2] = {};
    for (const Key& k : keys) {
        ++count[k.menu == kFitModelMenu ? 0 : 1];
        // Stays 0 if the key is not in the table, which matches none of the expected commands.
        int found = 0;
        for (const FitMenuKey& m : FitMenuKeys(k.menu))
            if (m.key == k.key)
                found = m.command;
        EXPECT_EQ(found, k.command) << k.menu << " " << k.key;
    }
    EXPECT_EQ(FitMenuKeys(kFitModelMenu).size(), count[0]);
    EXPECT_EQ(FitMenuKeys(kFitPlainMenu).size(), count[1]);
}

TEST(FitFrameCommands, EnablersFollowModelCurvesAndMarks)
{
    Fixture f;
    // Asks the frame in the same way a menu does before it opens, with a fresh enabler for each id
    // so that no state carries over between queries.
    auto enabled = [&](int id) {
        CommandEnabler ce(id);
        f.frame->EnableCommand(ce);
        return ce.enabled;
    };
    auto checked = [&](int id) {
        CommandEnabler ce(id);
        f.frame->EnableCommand(ce);
        return ce.checked;
    };
    // No model: the plain menu, saving and model curves off.
    EXPECT_EQ(f.frame->MenuId(), kFitPlainMenu);
    for (int id : {9312, 9313, 9322, 9323, 9377, 9383, 9384})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {9311, 9314, 9316, 9318, 9319, 9320, 9324, 9379, 9380, 9362, 9361, 9331, 9332})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(enabled(9315));
    EXPECT_TRUE(enabled(9374));

    f.ShowModel();
    // The frame keeps its old menu until it is told to switch, so this has to follow ShowModel
    // before MenuId is read.
    f.frame->SwitchMenu();
    EXPECT_EQ(f.frame->MenuId(), kFitModelMenu);
    for (int id : {9312, 9313, 9322, 9323, 9377, 9378, 9383, 9384})
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_EQ(checked(9383), 1);
    EXPECT_EQ(checked(9384), 0);
    // The command toggles the difference curve, which starts hidden, so the check mark goes from 0
    // to 1. The model curve starts shown, and 9383 takes its mark away in the same manner.
    f.frame->HandleCommand(9384, 0, nullptr);
    EXPECT_EQ(checked(9384), 1);
    // The model curve hidden: still enabled, unchecked.
    f.frame->HandleCommand(9383, 0, nullptr);
    EXPECT_TRUE(enabled(9383));
    EXPECT_EQ(checked(9383), 0);
    // Curves shown without a model still let themselves be switched off.
    f.Doc().CloseModel();
    // The command above has just hidden the model curve and now the model is gone as well, so
    // there is neither something to show nor something to switch off.
    EXPECT_FALSE(enabled(9383));
    {
        // Sets the display flags directly while there is no model. A shown curve is enough to
        // enable its command; otherwise it could not be switched off any more.
        FitDisplay display = f.Doc().Display();
        display.displayFlags |= FitDisplay::kShowModel | FitDisplay::kShowDiff;
        f.Doc().CommitDisplay(display);
    }
    EXPECT_TRUE(enabled(9383));
    EXPECT_TRUE(enabled(9384));
    {
        // Clears both flags again, so that the last part starts without curves left over from this
        // one.
        FitDisplay display = f.Doc().Display();
        display.displayFlags &= ~(FitDisplay::kShowModel | FitDisplay::kShowDiff);
        f.Doc().CommitDisplay(display);
    }
    // The marked object's commands.
    f.ShowModel();
    // Without a marked object the command is off, and marking a curve is enough to turn it on.
    EXPECT_FALSE(enabled(6674));
    ASSERT_TRUE(f.Mark(DOK_Curve, 1));
    EXPECT_TRUE(enabled(6674));
}

TEST(FitFrameCommands, ExportingTheHiddenModelCurveEvaluatesItFirst)
{
    Fixture f;
    // Clears what an earlier test may have copied, or the empty result expected next would prove
    // nothing.
    ClearClipboard();
    // Without a model nothing goes out.
    EXPECT_FALSE(f.frame->Commands().ExportCurve(1, true));
    std::string title;
    EXPECT_TRUE(ClipboardSet(title).empty());

    f.ShowModel();
    f.frame->HandleCommand(9383, 0, nullptr);  // hidden
    // Fills the hidden curve with -1 at every point, in the length of modelX. If the export took
    // the stored curve as it stands, these values would reach the clipboard.
    f.Doc().Curves().modelY = FitArrayOf(std::vector<double>(FitValues(f.Doc().Curves().modelX).size(), -1.0));
    f.frame->HandleCommand(9377, 0, nullptr);
    const std::vector<double> y = ClipboardSet(title);
    ASSERT_FALSE(y.empty());
    const std::vector<double> x = FitValues(f.Doc().Curves().modelX);
    ASSERT_EQ(y.size(), x.size());
    // The line y = 2x of the data, fitted by the linear model's defaults
    // or not: the values are the model's, never the stale -1.
    std::vector<double> expected = FitTestCurve(*f.Doc().Model(), x);
    // The expected values are computed from the model at the same x values, so they hold whatever
    // parameters it has.
    EXPECT_EQ(y, expected);
    EXPECT_EQ(title.find('\\'), std::string::npos);

    // The data with the window's description.
    f.Doc().SetDescription("Messung");
    f.frame->HandleCommand(9379, 0, nullptr);
    // The data command must copy the five measured values and not the curve, and here the window's
    // description becomes the title of the set.
    EXPECT_EQ(ClipboardSet(title), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(title, "Messung");
}

TEST(FitFrameCommands, CurvesExportedToASetGoThroughTheClientsSetPort)
{
    // Created before the fixture, so the main window's recording client is in place for the
    // frame's whole lifetime and is destroyed after it.
    WindowSetsFrame main;
    Fixture f;
    // Makes the window's data come from a data set, so the export goes to a set through the port
    // rather than to the clipboard.
    ASSERT_EQ(f.pairs->TransferDataSet(2, false), nullptr);
    f.Doc().SetDescription("Messung");
    f.frame->HandleCommand(9324, 0, nullptr);
    RecordingWindowSets& sets = main.client->sets;
    // The port writes one line per call, and the vector comparison also fixes the order: the
    // arrays are stored first and the changed set is activated afterwards.
    EXPECT_EQ(sets.calls, (std::vector<std::string>{"StoreArrays -2 Messung", "ActivateChangedSet 7"}));
    ASSERT_NE(sets.stored, nullptr);
    EXPECT_EQ(FitValues(*sets.stored), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_TRUE(main.client->messages.empty());
}

TEST(FitFrameCommands, AFitCopiedAndPastedArrivesWholeWithoutAQuestion)
{
    Fixture a;
    a.ShowModel();
    // Weights, curve colour and axis limits are given unusual values before copying. Both fixtures
    // start with the same data, so equal y values alone would not show that anything was
    // transferred.
    a.Doc().SetWeights(FitArrayOf({1, 2, 3, 4, 5}));
    a.Doc().Curves().plotCurves[1]->style.colorNumber = 9;
    a.view->diagram.GetAxisAt(0, 0)->SetLimits(-3, 12, 5);
    a.frame->HandleCommand(9380, 0, nullptr);

    Fixture b;
    // The receiving window has no model yet, so the paste has to bring everything.
    b.frame->HandleCommand(9381, 0, nullptr);
    FitDocument& doc = b.Doc();
    ASSERT_NE(doc.Model(), nullptr);
    EXPECT_EQ(doc.Model()->Id(), a.Doc().Model()->Id());
    EXPECT_EQ(FitValues(doc.Data().dataY), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(FitValues(doc.Weighting().weights), (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc.Curves().plotCurves[1]->style.colorNumber, 9);
    double limits[2] = {};
    b.view->diagram.GetAxisAt(0, 0)->LimitsInData(limits);
    EXPECT_DOUBLE_EQ(limits[0], -3);
    // The pasted fit counts as a change to the document.
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Files().fileFlag, 0);
    // Unlike in the enabler test, nobody calls SwitchMenu here: the paste itself must change to
    // the model menu.
    EXPECT_EQ(b.frame->MenuId(), kFitModelMenu);
    EXPECT_TRUE(b.prompts.Boxes().empty());
}

// "&Einfügen" is there whatever the clipboard holds: an empty one is
// answered by the paste itself, in both menus.
TEST(FitFrameCommands, PasteStaysOpenOnAnEmptyClipboardAndSaysWhy)
{
    // Run once for each menu. The frame stays on the plain menu until SwitchMenu is called, so the
    // second pass needs both the model and the switch.
    for (bool withModel : {false, true}) {
        Fixture f;
        if (withModel) {
            f.ShowModel();
            f.frame->SwitchMenu();
        }
        ClearClipboard();
        QWidget owner;
        MenuDescr descr = BuildFitMenu(f.frame->MenuId(), &owner, f.frame);
        QAction* paste = nullptr;
        for (QMenu* popup : descr.popups) {
            // Qt emits aboutToShow when a popup opens. As nothing is displayed here, the signal is
            // sent by hand and the enablers are run before the entry is looked up. Pasting stands
            // directly in a popup in both menus, so submenus need no search.
            emit popup->aboutToShow();
            RunMenuEnablers(popup, f.frame);
            for (QAction* a : popup->actions())
                if (ActionCommandId(a) == 9381)
                    paste = a;
        }
        ASSERT_NE(paste, nullptr) << withModel;
        EXPECT_TRUE(paste->isEnabled()) << withModel;
        // Stores -1 where there is no model, so that "still no model" and "still the same model"
        // can be checked by one comparison.
        const int model = f.Doc().Model() ? f.Doc().Model()->Id() : -1;
        // QAction::trigger does nothing on a disabled action, so the message box below also
        // depends on the entry being enabled.
        paste->trigger();
        ASSERT_EQ(f.prompts.Boxes().size(), 1u) << withModel;
        EXPECT_EQ(f.prompts.Boxes()[0].caption, "Fehler beim Einfügen");
        EXPECT_EQ(f.prompts.Boxes()[0].text, "Kein geeignetes Datenformat!");
        EXPECT_EQ(f.Doc().Model() ? f.Doc().Model()->Id() : -1, model) << "nothing changed";
    }
}

TEST(FitFrameCommands, PastingWithAMarkedObjectNeverReadsAFitOrASet)
{
    Fixture a;
    a.frame->HandleCommand(9380, 0, nullptr);  // a fit without a model on the clipboard
    Fixture b;
    b.ShowModel();
    const int id = b.Doc().Model()->Id();
    // With a mark set, pasting is meant for the marked object. The copied fit has no model, so if
    // it were read as a whole, this window's model would be lost, which the two checks after the
    // paste would show.
    ASSERT_TRUE(b.Mark(DOK_Curve, 0));
    b.frame->HandleCommand(9381, 0, nullptr);
    ASSERT_NE(b.Doc().Model(), nullptr);
    EXPECT_EQ(b.Doc().Model()->Id(), id);
    EXPECT_EQ(FitValues(b.Doc().Data().dataY), (std::vector<double>{2, 4, 6, 8, 10}));
}

TEST(FitFrameCommands, ThreeDroppedFilesAnsweredNoOpenOnlyTheFirst)
{
    Fixture f;
    struct Case {
        int answer;
        std::vector<std::string> loads;
    };
    // "No" loads the first file into this window, and "Cancel" loads nothing. "Yes" leaves this
    // window's own load list empty as well, so it must not load the first file here.
    const Case cases[] = {{IDNO, {"/d/a.xdf"}}, {IDCANCEL, {}}, {IDYES, {}}};
    for (const Case& c : cases) {
        // All cases share one fixture, so loads and boxes are emptied before each; otherwise the
        // counts would add up from case to case.
        f.pairs->loads.clear();
        f.prompts.Clear();
        f.prompts.QueueAnswer(c.answer);
        f.frame->Commands().DropFiles({"/d/a.xdf", "/d/b.xdf", "/d/c.xdf"});
        EXPECT_EQ(f.pairs->loads, c.loads);
        ASSERT_EQ(f.prompts.Boxes().size(), 1u);
        EXPECT_EQ(f.prompts.Boxes()[0].caption, "Dateien öffnen");
        EXPECT_EQ(f.prompts.Boxes()[0].text, FitFrameCommands::kDropQuestion);
        // The window must be usable again after the question, whichever answer was given.
        EXPECT_TRUE(f.frame->isEnabled());
    }
    // One file opens without a question.
    f.pairs->loads.clear();
    f.prompts.Clear();
    f.frame->Commands().DropFiles({"/d/one.xdf"});
    EXPECT_EQ(f.pairs->loads, std::vector<std::string>{"/d/one.xdf"});
    EXPECT_TRUE(f.prompts.Boxes().empty());
}

TEST(FitFrameCommands, ObjectsOfTheFileInformationLoad)
{
    // A file with a data set, a store data set and a fit (with its diagram).
    const std::string path = TestTempPath("fit_objects.xdf");
    (void)::unlink(path.c_str());
    {
        // The inner block ends with the file closed and the source window gone, so the loading
        // below can rely only on what was written.
        Fixture source;
        source.ShowModel();
        xdfile out;
        ASSERT_EQ(out.Create(path.c_str(), 0, ""), nullptr);
        // The three sources have different y values: 9, 8, 7 for the plain data set, 4, 3 for the
        // store set and 2 to 10 for the fit. A wrongly chosen entry therefore shows up in the
        // loaded data.
        Arry x = FitArrayOf({1, 2, 3}), y = FitArrayOf({9, 8, 7});
        const Arry* arrays[2] = {&x, &y};
        ASSERT_EQ(out.WriteArrays(arrays, 2, 0, "Satz", 0), nullptr);
        DataSetStore store;
        ASSERT_TRUE(store.EnsureSet(0));
        store.GetSet(0)->X = FitArrayOf({0, 1});
        store.GetSet(0)->Y = FitArrayOf({4, 3});
        ASSERT_EQ(WriteSetRecord(out, store, 0), nullptr);
        ASSERT_EQ(source.Doc().WriteFit(out, 3), nullptr);
        ASSERT_EQ(out.Close(true), nullptr);
    }
    xdfile probe;
    ASSERT_EQ(probe.Open(path.c_str(), 0), nullptr);
    // Looks up the first entry of a type, because writing the fit also adds its diagram and the
    // positions should not be fixed here. LastEntry is an index, not a count, hence the <=. It
    // returns -1 if there is none, which stops the test below.
    auto indexOf = [&](uint16_t type) {
        for (uint32_t k = 0; k <= probe.LastEntry(); ++k)
            if (probe.GetEntryType(k) == type)
                return static_cast<int32_t>(k);
        return int32_t(-1);
    };
    struct Case {
        uint16_t type;
        std::vector<double> y;
        bool model;
        const char* refusal;
    };
    // The fit is the only entry that brings a model. A diagram cannot be used in a fit, so it
    // expects a message instead of data.
    const Case cases[] = {
        {XdfDataSet, {9, 8, 7}, false, nullptr},
        {XdfStoreSet, {4, 3}, false, nullptr},
        {XdfCurveFit, {2, 4, 6, 8, 10}, true, nullptr},
        {XdfDiagram, {}, false, "Objekte dieses Typs können nicht in Fits verwendet werden!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new window for each case, so that data, model and boxes from the entry before can't
        // satisfy the checks.
        Fixture f;
        const int32_t index = indexOf(c.type);
        ASSERT_GE(index, 0);
        LoadFileRequest request{2, index, path};
        EXPECT_EQ(SendPayloadTo(f.frame, UM_LOADFILE, 0, request), 0);
        EXPECT_EQ(f.Doc().Model() != nullptr, c.model);
        // A refusal must name the reason and the file in one single box; a successful load must
        // stay silent.
        if (c.refusal) {
            ASSERT_EQ(f.prompts.Boxes().size(), 1u);
            EXPECT_NE(f.prompts.Boxes()[0].text.find(c.refusal), std::string::npos);
            EXPECT_NE(f.prompts.Boxes()[0].text.find(path), std::string::npos);
        } else {
            EXPECT_EQ(FitValues(f.Doc().Data().dataY), c.y);
            EXPECT_TRUE(f.prompts.Boxes().empty());
        }
    }
    (void)probe.Close(false);
}

// "Kurvendarstellung..." opens the view's curve-style dialog on the model
// curve; a second call brings up the same dialog.
TEST(FitFrameCommands, CurveStyleCommandOpensTheViewsDialog)
{
    // The settings dialogs as the program installs them at start-up.
    InstallPlotDialogs();
    // Undoes the installation in its destructor, so it also happens when an ASSERT leaves the test
    // early. It is declared before the fixture and therefore runs after the window has been
    // destroyed.
    struct Uninstall {
        ~Uninstall() { UninstallPlotDialogs(); }
    } uninstall;
    Fixture f;
    f.ShowModel();
    // The frame must be shown, or the dialog might not count as visible in the check below.
    f.frame->show();
    ASSERT_EQ(f.view->Dialog(SDK_CurveStyle), nullptr);
    f.frame->HandleCommand(9374, 0, nullptr);
    DiagSettingsDialog* d = f.view->Dialog(SDK_CurveStyle);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->windowTitle().toStdString(), SettingsDialogCaption(SDK_CurveStyle, f.view->GetTitle()) + " - 1. Kurve");
    f.frame->HandleCommand(9374, 0, nullptr);
    // The same pointer as before: the second call reuses the open dialog rather than creating
    // another one.
    EXPECT_EQ(f.view->Dialog(SDK_CurveStyle), d);
}

TEST(FitFrameCommands, ThePlotObjectBoxExplainsAndOffersAPlot)
{
    Fixture f;
    QtPrompts real;
    // Puts real message boxes in place of the fixture's scripted prompts, as this test takes a
    // picture of the box. The scope is declared after the fixture, so it ends first.
    PromptsScope realScope(real);
    ModalDriver driver;
    std::string caption;
    QImage shot;
    // Runs while the command below is waiting in the modal box. Caption and picture are copied out
    // before the click, since the box closes with it, and are checked once the command has
    // returned. Answering "No" declines the plot that the box offers.
    driver.Then([&](QWidget* box) {
        caption = box->windowTitle().toStdString();
        shot = box->grab().toImage();
        ModalDriver::ClickCtrl(box, IDNO);
    });
    f.frame->HandleCommand(9325, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(caption, "Plot als Objekt exportieren");
    ASSERT_FALSE(shot.isNull());
    EXPECT_LE(shot.width(), 1280);
    EXPECT_LE(shot.height(), 720);
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts/dialogs";
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/fit_plot_object_box.png"));
}

}  // namespace ORV_UNITY_ID
