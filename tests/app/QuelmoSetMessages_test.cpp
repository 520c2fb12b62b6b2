// What the client answers its windows about data sets: the sets marked for a
// data view keep the marks of the last saved xdf file, the set port opens a
// set's input window and publishes a changed set, the input windows hear
// of changed sets and of saves, a set with a Z of three dimensions is edited
// in X and Y, projects' input windows and data views take their stored
// placement, a curve sharing a set's data opens the set's input window, sets
// dropped on a plot go to the diagram under the cursor, a file dropped on a
// data view is loaded and shown there, and the command language asks the
// kind of a window by its id.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/IndexList.h"
#include "data/QuelmoData.h"
#include "data/WindowSetPort.h"
#include "data/XtdMemFile.h"
#include "plot/CurveCommands.h"
#include "plot/DataWindow.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/GridFrame.h"
#include "plotwin/PlotCurveHost.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/ClientWindowRequests.h"
#include "script/CmdPorts.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdValue.h"
#include "shell/PrivateMessages.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/TextInDialog.h"
#include "ui/DListBox.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridMessages.h"
#include "ui/grid/GridViewState.h"

namespace ORV_UNITY_ID {

namespace {

class SetMessages : public testing::Test {
protected:
    SetMessages()
    {
        app.InitMainWindow();
        for (int i = 0; i < 4; ++i)
            Pair(i);
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return *app.Client(); }
    DataSetStore& Sets() { return Client().Sets(); }
    void Pair(int n)
    {
        ASSERT_TRUE(Sets().EnsureSet(n));
        QuelmoData* set = Sets().GetSet(static_cast<uint32_t>(n));
        set->X.InitCopy(*ValuesArry({0, 1, 2, 3, 4}), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry({4, 1, 3, 2, 5.0 + n}), ArryElemType::Double, 0);
        set->Set2D(true);
    }
    std::vector<GridFrame*> InputWindows()
    {
        std::vector<GridFrame*> out;
        for (DMDIChild* child : Client().Children())
            if (auto* frame = dynamic_cast<GridFrame*>(child))
                out.push_back(frame);
        return out;
    }
    uint32_t Flags(int n) { return Sets().GetSet(static_cast<uint32_t>(n))->flags; }
    // The caption of the data view made last.
    std::string NewestViewCaption()
    {
        DMDIChild* newest = nullptr;
        for (DMDIChild* child : Client().Children())
            if (child->Kind() == WK_DATAVIEW && (!newest || child->WindowId() > newest->WindowId()))
                newest = child;
        return newest ? newest->windowTitle().toStdString() : std::string();
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

// A run of dropped files: the dialogs it shows (titles with "|" after each)
// and the sets it loads.
struct DropRunCase {
    const char* what;
    size_t files;
    bool cancel;          // the set chooser answered with cancel
    std::string dialogs;  // the dialogs shown, in order
    int loaded;           // sets loaded from the files
};

// The runs both roads of dropped files take: the set chosen for the first
// file holds for the next, and a cancel of the chooser stops the run.
std::vector<DropRunCase> DropRuns()
{
    const std::string text = "Datei im Textformat laden|";
    const std::string chooser = "Datensatzauswahl|";
    return {
        {"two files", 2, false, text + chooser + text, 2},
        {"a cancel stops the run", 3, true, text + chooser, 0},
    };
}

// Small two-column text files of those names in a new folder of the test's
// own; their full names.
std::vector<std::string> SmallCsvFiles(const char* folder, std::initializer_list<const char*> names)
{
    const std::string dir = TestTempPath(folder);
    QDir().mkpath(QString::fromStdString(dir));
    std::vector<std::string> files;
    for (const char* name : names) {
        files.push_back(dir + "/" + name);
        std::ofstream(files.back(), std::ios::binary) << "x;y\n1;2\n3;4\n";
    }
    return files;
}

}  // namespace

TEST_F(SetMessages, SetsMarkedForADataViewKeepTheMarksOfTheSavedFile)
{
    // Each way of showing set 2 in a new data view.
    const std::vector<std::pair<const char*, std::function<void(Quelmo&)>>> ways = {
        {"set in view", [](Quelmo& c) { c.ShowSetInDataView(2, false); }},
        {"dropped", [](Quelmo& c) { c.DropSets(1, {2}, false, QPoint(200, 200)); }},
        {"a program's view",
         [](Quelmo& c) {
             auto* ports = dynamic_cast<CmdClient*>(c.findChild<QObject*>(kCmdClientObjectName));
             ASSERT_NE(ports, nullptr);
             ClientWindowOps(*ports->ScriptPorts().clientWindows).ShowSetsInDataView({2});
         }},
    };
    for (const auto& [name, show] : ways) {
        SCOPED_TRACE(name);
        for (int n = 0; n < 4; ++n)
            Sets().GetSet(static_cast<uint32_t>(n))->SetFlags(n < 2, CSF_InSavedFile);
        show(Client());
        EXPECT_TRUE(Flags(0) & CSF_InSavedFile);
        EXPECT_TRUE(Flags(1) & CSF_InSavedFile);
        EXPECT_FALSE(Flags(2) & CSF_InSavedFile);
        // The new view shows set 2 only: the file marks do not count as marks for a view.
        EXPECT_EQ(NewestViewCaption(), "Datenansicht D3");
        // And a save's marks leave the view marks alone.
        Sets().SetFlagsOfAllSets(0, CSF_InSavedFile);
        EXPECT_TRUE(Flags(2) & kDataViewMarkFlag);
    }
}

TEST_F(SetMessages, TheSetPortOpensTheSetsInputWindow)
{
    WindowSetPort& sets = *Client().WindowSets();
    EXPECT_TRUE(sets.HasInputWindows());
    EXPECT_TRUE(InputWindows().empty());
    EXPECT_FALSE(sets.OpenInputWindow(99));
    EXPECT_TRUE(InputWindows().empty());
    EXPECT_TRUE(sets.OpenInputWindow(2));
    ASSERT_EQ(InputWindows().size(), 1u);
    EXPECT_EQ(InputWindows()[0]->SetIndex(), 2);
}

TEST_F(SetMessages, TheSetPortActivatesAndPublishesAChangedSet)
{
    WindowSetPort& port = *Client().WindowSets();
    Sets().SelectActiveSet(0);
    Sets().MarkSetQuiet(3, false);
    // Set 1 shares set 3's Y: an edit written in place changed it too.
    Sets().GetSet(1)->Y.ShareBufferOf(Sets().GetSet(3)->Y);
    port.ActivateChangedSet(3);
    EXPECT_EQ(Sets().ActiveSet(), 3);
    EXPECT_TRUE(Flags(3) & CSF_Modified);
    EXPECT_TRUE(Flags(3) & CSF_Changed);
    EXPECT_TRUE(Flags(1) & CSF_Changed);
    EXPECT_FALSE(Flags(0) & CSF_Changed);
    // A set that does not exist changes nothing; set requests other than
    // the offer of the sets are not served, 22 no longer travels by message.
    port.ActivateChangedSet(9);
    EXPECT_EQ(Sets().ActiveSet(), 3);
    EXPECT_EQ(SendMessageTo(&Client(), UM_SETREQUEST, 7, 1), 0);
    EXPECT_EQ(SendMessageTo(&Client(), UM_SETREQUEST, 22, 0), 0);
    EXPECT_EQ(Sets().ActiveSet(), 3);
}

TEST_F(SetMessages, InputWindowHearsOfChangesElsewhereButNotOfItsOwnTransfer)
{
    app.Frame()->show();
    auto* frame = dynamic_cast<GridFrame*>(Client().OpenInputWindow(1));
    ASSERT_NE(frame, nullptr);
    // With the focus in the grid, a notice of a change asks at once.
    app.Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.Frame(), 30000));
    frame->Grid()->Grid()->setFocus();
    ASSERT_TRUE(frame->Grid()->HasFocus());
    frame->Grid()->Grid()->SetCell(0, 2, 7.5);
    frame->Grid()->Transfer();
    // Once more, now in step with the set: its own change is no news to it.
    frame->Grid()->Transfer();
    EXPECT_EQ(Sets().GetSet(1)->Y.GetDouble1D(0), 7.5);
    EXPECT_EQ(frame->Grid()->GetSyncState(), GRID_SYNCED);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(Sets().ActiveSet(), 1);

    // Changed by someone else: the window waits for its focus to ask (or
    // asks at once when it has it).
    prompts.QueueAnswer(IDNO);
    Sets().ShowSet(1, false);
    const bool asked = !prompts.Boxes().empty();
    EXPECT_TRUE(asked || frame->Grid()->GetSyncState() == GRID_RELOAD_PENDING);
    // Another set's change is not its business.
    frame->Grid()->SetSyncState(GRID_SYNCED);
    Sets().ShowSet(2, false);
    EXPECT_EQ(frame->Grid()->GetSyncState(), GRID_SYNCED);
}

TEST_F(SetMessages, InputWindowOfASetWithAZOfThreeDimensionsEditsXAndYAndKeepsZ)
{
    QuelmoData& set = *Sets().GetSet(1);
    const int32_t extents[3] = {5, 4, 3};
    set.Z.InitN(ArryElemType::Double, 3, extents);
    set.Set2D(false);
    const uint8_t* zData = set.Z.Data();
    auto* frame = dynamic_cast<GridFrame*>(Client().OpenInputWindow(1));
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->Grid()->IsMatrixMode());
    EXPECT_EQ(frame->size(), QSize(320, 480));
    frame->Grid()->Grid()->SetCell(0, 2, 6.5);
    frame->Grid()->Transfer();
    EXPECT_EQ(set.Y.GetDouble1D(0), 6.5);
    EXPECT_EQ(set.Z.Rank(), 3);
    EXPECT_EQ(set.Z.Data(), zData);
    EXPECT_FALSE(set.Is2D());
}

TEST_F(SetMessages, InputWindowWithEditsMayStopTheSave)
{
    auto* frame = dynamic_cast<GridFrame*>(Client().OpenInputWindow(1));
    ASSERT_NE(frame, nullptr);
    IndexList sets;
    sets.Add(0);
    sets.Add(1);
    EXPECT_TRUE(Client().OfferGridObjects(sets));
    EXPECT_TRUE(prompts.Boxes().empty());

    frame->Grid()->Grid()->SetCell(0, 2, 9.0);
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Client().OfferGridObjects(sets));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Dateneingaben vor dem Speichern in den Datensatz übertragen?");
    // Yes transfers first and lets the save go on.
    prompts.QueueAnswer(IDYES);
    EXPECT_TRUE(Client().OfferGridObjects(sets));
    EXPECT_EQ(Sets().GetSet(1)->Y.GetDouble1D(0), 9.0);
}

TEST_F(SetMessages, ProjectInputWindowTakesItsPlacementLayersAndView)
{
    XtdMemFile f;
    f.InitForWriting(0, "");
    GridViewState state;
    state.owner = 2;
    state.row = 3;
    state.digits = 4;
    const ChildPlacement placement{30, 40, 330, 260, 0};
    ASSERT_EQ(Client().LoadInputWindow(state, f, 5110, &placement, 0x00050000u), nullptr);
    ASSERT_EQ(InputWindows().size(), 1u);
    GridFrame* frame = InputWindows()[0];
    EXPECT_EQ(frame->WindowId(), 5110);
    EXPECT_EQ(frame->SetIndex(), 2);
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 330, 260));
    EXPECT_EQ(frame->LayerWord(), 0x00050000u);
    GridViewState shown;
    frame->Grid()->Grid()->GetViewState(shown);
    EXPECT_EQ(shown.row, 3);
    EXPECT_EQ(shown.digits, 4);
    EXPECT_EQ(frame->Grid()->GetSyncState(), GRID_SYNCED);
}

TEST_F(SetMessages, ProjectDataViewTakesItsPlacementLayersAndSets)
{
    DataFrame* source = Client().ShowSetInDataView(2, false);
    ASSERT_NE(source, nullptr);
    int32_t kind = 0;
    int32_t words[7] = {};
    const int count = source->GetProjectState(kind, words, 7);
    XtdMemFile w;
    w.InitForWriting(PlotFile::kProjectKind | 1, "");
    ASSERT_EQ(source->WriteProjectData(w), nullptr);
    ASSERT_EQ(w.Close(true), nullptr);
    const std::vector<uint8_t> bytes(w.Bytes(), w.Bytes() + w.DataLength());
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    const ChildPlacement placement{20, 30, 420, 310, 0};
    ASSERT_EQ(Client().LoadDataView(words, count, r, 140, &placement, 0x00030000u), nullptr);
    auto* frame = dynamic_cast<DataFrame*>(Client().FindChildById(140));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), QRect(20, 30, 420, 310));
    EXPECT_EQ(frame->LayerWord(), 0x00030000u);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Datenansicht D3");
    auto* view = dynamic_cast<DataWidget*>(frame->View());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Core().IsShown(2));
    EXPECT_FALSE(view->Core().IsShown(0));
    // The limits were free when stored; they are fixed only while the frame is made.
    EXPECT_FALSE(view->options & DPO_FixedLimits);
}

TEST_F(SetMessages, SetDroppedOnAPlotGoesUnderTheCursorAndItsCurveOpensTheSetsInputWindow)
{
    app.Frame()->show();
    PlotFrame* frame = Client().NewPlotWindow(nullptr, "Plot", nullptr);
    ASSERT_NE(frame, nullptr);
    PlotWidget* view = frame->PlotView();
    for (double x : {0.05, 0.55}) {
        auto* d = new Diagram(DT_2D);
        AddPlainAxes(*d, 2);
        d->SetPosition(x, 0.1);
        d->SetSize(0.4, 0.8, 0);
        view->AddDiagram(d, true, "", -1);
    }
    view->diagrams.SetCurrent(1);
    frame->resize(600, 400);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame, 30000));
    view->repaint();
    // A point inside the drawn left diagram only.
    const DiagRect left = view->diagrams.GetDiagram(0)->LastDrawing().extent;
    const DiagRect right = view->diagrams.GetDiagram(1)->LastDrawing().extent;
    QPoint at(-1, -1);
    for (int y = 0; y < view->height() && at.x() < 0; y += 4)
        for (int x = 0; x < view->width() && at.x() < 0; x += 4) {
            double px = 0, py = 0;
            view->Page().Mapping().DeviceToPage(x, y, px, py);
            const bool inLeft = px > left.x0 && px < left.x1 && py > left.y0 && py < left.y1;
            const bool inRight = px >= right.x0 && px <= right.x1 && py >= right.y0 && py <= right.y1;
            if (inLeft && !inRight)
                at = QPoint(x, y);
        }
    ASSERT_GE(at.x(), 0);
    SetDragRecord record;
    record.point = view->mapToGlobal(at);
    record.keys.Add(1);
    record.code = 8;  // Ctrl: the curve refers to the set's arrays
    EXPECT_EQ(SendPayloadTo(view, UM_DROPSETS, 1, record), 1);
    Diagram& target = *view->diagrams.GetDiagram(0);
    ASSERT_EQ(target.CurveCount(), 1);
    EXPECT_EQ(view->diagrams.GetDiagram(1)->CurveCount(), 0);
    EXPECT_EQ(view->diagrams.GetCurrentIndex(), 1);

    PlotCurveHost& host = PlotCurveHost::Of(*view);
    EditCurveData(*view, host, target, 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(host.HasEditor(*target.GetCurve(0)));
    ASSERT_EQ(InputWindows().size(), 1u);
    EXPECT_EQ(InputWindows()[0]->SetIndex(), 1);
}

TEST_F(SetMessages, FileDroppedOnADataViewIsLoadedAndShownThere)
{
    const std::string dir = TestTempPath("view_drop");
    QDir().mkpath(QString::fromStdString(dir));
    const std::string path = dir + "/messung.csv";
    std::ofstream(path, std::ios::binary) << "x;y\n1;2\n3;4\n5;3\n";
    app.Frame()->resize(900, 700);
    app.Frame()->show();
    DataFrame* frame = Client().ShowSetInDataView(0, false);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<DataWidget*>(frame->View());
    ASSERT_NE(view, nullptr);
    QApplication::processEvents();
    // The text dialog, then the target set as proposed.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drop);
    QApplication::processEvents();
    EXPECT_EQ(driver.Acted(), 2);
    int32_t loaded = -1;
    for (uint32_t n = 0; n < Sets().SetCount(); ++n)
        if (std::string(Sets().GetSet(n)->Title()).find("messung.csv") != std::string::npos)
            loaded = static_cast<int32_t>(n);
    ASSERT_GE(loaded, 0);
    EXPECT_TRUE(Flags(loaded) & CSF_Imported);
    EXPECT_TRUE(view->Core().IsShown(static_cast<uint32_t>(loaded)));
    EXPECT_TRUE(view->Core().IsShown(0));
    EXPECT_TRUE(view->acceptDrops());
}

TEST_F(SetMessages, DroppedFilesLoadWithDropsRefusedAndACancelStopsTheRun)
{
    const std::vector<std::string> files = SmallCsvFiles("drop_run", {"teil1.csv", "teil2.csv", "teil3.csv"});
    app.Frame()->show();
    for (const DropRunCase& c : DropRuns()) {
        std::string dialogs;
        bool dropsRefused = true;
        ModalDriver caseDriver;
        for (int i = 0; i < 8; ++i)
            caseDriver.Then([&](QWidget* d) {
                dropsRefused = dropsRefused && !app.Frame()->acceptDrops();
                dialogs += d->windowTitle().toStdString() + "|";
                const bool isChooser = d->windowTitle() == QString("Datensatzauswahl");
                ModalDriver::ClickCtrl(d, isChooser && c.cancel ? IDCANCEL : IDOK);
            });
        const int32_t read = Client().LoadDroppedFiles({files.begin(), files.begin() + static_cast<long>(c.files)});
        QApplication::processEvents();
        EXPECT_EQ(dialogs, c.dialogs) << c.what;
        EXPECT_EQ(read, c.loaded) << c.what;
        EXPECT_TRUE(dropsRefused) << c.what;
        EXPECT_TRUE(app.Frame()->acceptDrops()) << c.what;
        EXPECT_FALSE(caseDriver.TimedOut()) << c.what;
    }
}

// Files dropped on the main window run the start-up files' road with the
// drop target -1: the loader asks for the set once, the next file follows
// into the next set, and a cancel there stops the run. A start-up step that
// comes up during the questions takes none of the dropped files.
TEST_F(SetMessages, FilesDroppedOnTheFrameAskForTheSetOnceAndACancelStopsTheRun)
{
    const std::vector<std::string> files = SmallCsvFiles("frame_drop", {"reihe1.csv", "reihe2.csv", "reihe3.csv"});
    app.Frame()->show();
    // Sets whose title names one of the files.
    const auto SetsNamedFrom = [&](const std::vector<std::string>& names) {
        int n = 0;
        for (uint32_t k = 0; k < Sets().SetCount(); ++k)
            for (const std::string& name : names)
                if (std::string(Sets().GetSet(k)->Title()).find(name.substr(name.rfind('/') + 1)) != std::string::npos)
                    ++n;
        return n;
    };
    for (const DropRunCase& c : DropRuns()) {
        std::string dialogs;
        ModalDriver caseDriver;
        for (int i = 0; i < 8; ++i)
            caseDriver.Then([&](QWidget* d) {
                dialogs += d->windowTitle().toStdString() + "|";
                const bool isChooser = d->windowTitle() == QString("Datensatzauswahl");
                ModalDriver::ClickCtrl(d, isChooser && c.cancel ? IDCANCEL : IDOK);
            });
        QMimeData data;
        QList<QUrl> urls;
        for (size_t i = 0; i < c.files; ++i)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(files[i])));
        data.setUrls(urls);
        const int before = SetsNamedFrom(files);
        // A start-up step waits in the queue while the questions run.
        Client().SetStartupStage(0);
        PostCommand(&Client(), CM_STARTUPSTEP);
        QDragEnterEvent enter(QPoint(50, 80), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(app.Frame(), &enter);
        QDropEvent drop(QPointF(50, 80), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(app.Frame(), &drop);
        QApplication::processEvents();
        EXPECT_EQ(dialogs, c.dialogs) << c.what;
        const int loaded = SetsNamedFrom(files) - before;
        EXPECT_EQ(loaded, c.loaded) << c.what;
        EXPECT_TRUE(app.Frame()->acceptDrops()) << c.what;
        EXPECT_FALSE(caseDriver.TimedOut()) << c.what;
    }
}

TEST_F(SetMessages, TheCommandLanguageAsksTheKindOfAWindowById)
{
    // The command window hands its runs the client's ports.
    class ClientHost : public CmdHost {
    public:
        explicit ClientHost(Quelmo& c) : client(c) {}
        Quelmo& client;

        CmdPorts Ports() override
        {
            QObject* child = client.findChild<QObject*>(kCmdClientObjectName, Qt::FindDirectChildrenOnly);
            auto* ports = dynamic_cast<CmdClient*>(child);
            return ports ? ports->ScriptPorts() : CmdPorts{};
        }

    protected:
    };
    ClientHost host(Client());
    CmdSession session(nullptr, "");
    session.SetHost(&host);
    CmdSessionScope scope(&session);
    Client().NewDataView(0);
    Client().NewDataView(0);
    PlotFrame* plot = Client().NewPlotWindow(nullptr, "Plot", nullptr);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(CmdWindowCodeToKind(plot->WindowId()), CmdValueKind::Plot);
    EXPECT_EQ(CmdWindowCodeToKind(101), CmdValueKind::DataView);
}

}  // namespace ORV_UNITY_ID
