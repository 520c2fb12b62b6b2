// The client's fit windows: 7495 opens one on the active set, and a change
// of that set reaches its document.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <fstream>
#include <memory>
#include <vector>

#include "app/ClientCommands.h"
#include "app/ClientFixture.h"
#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "fit/FitArrays.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitWindow.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "fit/FitPlots.h"
#include "data/TextImportSettings.h"
#include "plot/DiagPrnWin.h"
#include "script/WindowRegistry.h"
#include "support/TestEnv.h"
#include "fit/win/FitFrameDialogs.h"
#include "fit/win/FitPSelDialog.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/IdxListBox.h"
#include "../fit/win/FitDialogShots.h"
#include "script/CmdWindowRequests.h"
#include "script/FitPort.h"
#include "script/WindowRegistry.h"
#include "shell/ProjectWindowRecord.h"
#include "support/ModalDriver.h"
#include "ui/InputDialogs.h"
#include "support/ScriptedPrompts.h"
#include "../fit/FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// The result follows the order of client.Children(), and that order is what lets the tests address
// windows as [0] and [1]. The pointers are borrowed: a list taken before a window opens or is
// deleted is out of date, so callers fetch a new one.
std::vector<FitFrame*> FitWindows(Quelmo& client)
{
    std::vector<FitFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<FitFrame*>(child))
            out.push_back(frame);
    return out;
}

// Fills set n as a 2-D set. It sends no notification, so a test that wants open windows to follow
// a change does that itself. The ASSERT returns from this helper alone; the calling test runs on
// after a failure here.
void Pair(Quelmo& client, int n, const std::vector<double>& x, const std::vector<double>& y)
{
    ASSERT_TRUE(client.Sets().EnsureSet(n));
    QuelmoData* set = client.Sets().GetSet(static_cast<uint32_t>(n));
    // Swap exchanges contents with these named locals, so the set's former arrays end up in ax and
    // ay and go away with them on return.
    Arry ax = FitArrayOf(x);
    Arry ay = FitArrayOf(y);
    set->X.Swap(ax);
    set->Y.Swap(ay);
    set->Set2D(true);
}

// Takes a snapshot like FitWindows. Tests call it again after each command that may have made a
// plot.
std::vector<PlotFrame*> Plots(Quelmo& client)
{
    std::vector<PlotFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* p = dynamic_cast<PlotFrame*>(child))
            out.push_back(p);
    return out;
}

// A diagram with the default axes of group 0.
std::unique_ptr<Diagram> AxesDiagram()
{
    auto d = std::make_unique<Diagram>(DT_2D);
    // Directions 0 and 1 give the diagram one axis pair, so curves can be added to it at once.
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec axis;
        axis.InitDefault(dir, 0);
        d->AddAxis(axis);
    }
    return d;
}

// The members exist before the constructor body runs and are still alive in the destructor body.
// The main window is therefore registered when it is built and deregistered before it goes away.
class ClientFitsTest : public testing::Test {
protected:
    // The plot choice lists the client's plot windows.
    ClientFitsTest() { SetAppMainWindow(&window.main); }
    ~ClientFitsTest() override { SetAppMainWindow(nullptr); }

    // The order of these three members matters. The scope refers to prompts, and window comes last
    // so that it is destroyed first, while the scripted prompts can still answer what its closing
    // may raise.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ClientWindow window;
};

}  // namespace

// Sends the curve fit command twice to show that each call opens a further window with the next
// id. The first window's document is then followed through a change of set 0.
TEST_F(ClientFitsTest, CurveFitCommandOpensAWindowOnTheActiveSet)
{
    Pair(*window.client, 0, {1, 2, 3, 4}, {3, 5, 7, 9});
    window.client->HandleCommand(CM_CURVEFIT, 0, nullptr);
    window.client->HandleCommand(CM_CURVEFIT, 0, nullptr);
    const std::vector<FitFrame*> fits = FitWindows(*window.client);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0]->WindowId(), 10303);
    EXPECT_EQ(fits[1]->WindowId(), 10304);
    EXPECT_EQ(fits[0]->size(), QSize(600, 450));
    EXPECT_EQ(fits[0]->Window()->ViewTitle(), "Kurvenfit 1");
    FitDocument& doc = fits[0]->Document();
    EXPECT_EQ(doc.Data().setNumber, 0);
    EXPECT_EQ(doc.Data().dataSource, 1);
    // The values are the set's Y column, which shows that the window loaded the active set on
    // opening, without another command.
    EXPECT_EQ(FitValues(doc.Data().dataY), (std::vector<double>{3, 5, 7, 9}));
    EXPECT_EQ(fits[0]->Window()->State(FitView::kDataCurve), DiagFitWin::Shown);
    EXPECT_TRUE(prompts.Boxes().empty());

    // The referenced set changes: the window reads it again.
    Pair(*window.client, 0, {1, 2, 3}, {0, 1, 0});
    // The test raises the changed flag on the set and then notifies the windows, since Pair does
    // not notify them. The document reference from above stays in use, so the same window must
    // have reread its data: four values become three.
    window.client->Sets().GetSet(0)->flags |= CSF_Changed;
    window.client->NotifyWindows(0x4);
    EXPECT_EQ(FitValues(doc.Data().dataY), (std::vector<double>{0, 1, 0}));
}

// Makes a round trip through a memory file: a fit window is written, its bytes are copied, and a
// second window is loaded from them into the same client. The first window stays open throughout.
TEST_F(ClientFitsTest, FitWindowComesBackFromTheProjectStream)
{
    Pair(*window.client, 0, {1, 2, 3, 4, 5}, {2, 4, 6, 8, 10});
    FitFrame* frame = window.client->NewFitWindow(nullptr);
    ASSERT_NE(frame, nullptr);
    FitDocument& doc = frame->Document();
    doc.SetModel(FitTestModel(FitModelPolynomial, 2));
    doc.SetDescription("Gerade");
    doc.Files().fitFile.SetName("/daten/gerade.fmo", 0);
    // Set to 1 before writing so that the check after loading can tell a restored flag from a
    // reset one.
    doc.Files().fileFlag = 1;
    frame->Window()->options |= DPO_FixedLimits;

    ProjectWindowRecord record;
    record.kind = WK_FIT;
    record.placement = {10, 20, 500, 400, 0};
    record.layerWord = 0x00020001;
    // Both start at -1, so the 0 expected in pair[0] must have been written by ReportState. The
    // pair then goes into the record as its descriptor.
    int32_t pair[2] = {-1, -1};
    EXPECT_EQ(frame->ReportState(pair), FitFrame::kStateMarker);
    EXPECT_EQ(pair[0], 0);
    record.descriptor[0] = pair[0];
    record.descriptor[1] = pair[1];

    XtdMemFile f;
    f.InitForWriting(0x50726A01, "");
    // A null result means success here, as it does for AttachForeign and LoadFitWindow below.
    ASSERT_EQ(frame->WriteProjectData(f), nullptr);
    (void)f.Close(true);
    // Copied after Close, once the file is complete. The vector is declared before the reader and
    // so outlives it, which keeps the attached bytes valid.
    const std::vector<uint8_t> bytes(f.Bytes(), f.Bytes() + f.DataLength());

    XtdMemFile in;
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    // LastEntry is an index and not a count, hence the <=. The search stops at the first curve fit
    // entry and puts the cursor there, because LoadFitWindow is handed the file without an entry
    // number.
    for (uint32_t k = 0; k <= in.LastEntry(); ++k)
        if (in.GetEntryType(k) == XdfCurveFit) {
            in.SetCursor(k);
            break;
        }
    // The caller chooses the id. Nine above the base gives the title "Kurvenfit 9" checked below,
    // although just two fit windows are open.
    const int32_t id = FitWindow::kFirstWindowId + 9;
    ASSERT_EQ(window.client->LoadFitWindow(record, in, id), nullptr);
    FitFrame* loaded = nullptr;
    // The window written from is in this list too, so the loaded one is picked by its id and not
    // by position.
    for (FitFrame* w : FitWindows(*window.client))
        if (w->WindowId() == id)
            loaded = w;
    ASSERT_NE(loaded, nullptr);
    FitDocument& back = loaded->Document();
    ASSERT_NE(back.Model(), nullptr);
    EXPECT_EQ(back.Files().description, "Gerade");
    EXPECT_EQ(FitValues(back.Data().dataY), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(std::string(back.Files().fitFile.GetName()), "/daten/gerade.fmo");
    // The flag was 1 when written and comes back as 0, while the file name next to it survives.
    EXPECT_EQ(back.Files().fileFlag, 0);
    EXPECT_NE(loaded->Window()->options & DPO_FixedLimits, 0u);
    EXPECT_EQ(loaded->LayerWord(), 0x00020001u);
    EXPECT_EQ(loaded->Window()->ViewTitle(), "Kurvenfit 9");
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Runs the plot choice three times on one fit: without a model, with a model and all curves, and
// cancelled. The plot number, the legends and the kept options are checked along the way.
TEST_F(ClientFitsTest, FitPlotsAreNumberedAndCarryTheChosenCurves)
{
    Pair(*window.client, 0, {0, 1, 2, 3, 4}, {1, 3, 5, 7, 9});
    FitFrame* frame = window.client->NewFitWindow(nullptr);
    ASSERT_NE(frame, nullptr);
    FitDocument& doc = frame->Document();
    // These options are shared by all fit windows and outlive a test, so they are reset to keep an
    // earlier plot or curve choice from being preselected.
    TheFitPlotOptions() = FitPlotOptions{};
    // Without a model only the data curve is offered, and checked.
    ModalDriver driver;
    std::vector<bool> offered, checkedBoxes;
    // The handler is queued before the command because the dialog is modal: HandleCommand comes
    // back after the dialog has closed. For the same reason the handler may capture locals by
    // reference.
    driver.Then([&](QWidget* d) {
        // This order fixes the meaning of the vectors compared below: {false, true, false} is
        // simulation off, data on, difference off.
        for (int id : {FitPSelDialog::kSimulation, FitPSelDialog::kData, FitPSelDialog::kDifference}) {
            auto* box = FindCtrlAs<QAbstractButton>(d, id);
            ASSERT_NE(box, nullptr);
            offered.push_back(box->isEnabled());
            checkedBoxes.push_back(box->isChecked());
        }
        EXPECT_EQ(d->windowTitle().toStdString(), "Fit plotten");
        auto* dialog = static_cast<FitPSelDialog*>(d);
        // Key 0 is the choice of a new plot, and accepting it unchanged makes the first plot
        // window.
        EXPECT_EQ(dialog->Plots()->GetSelKey(), 0);
        SaveFitDialogShot(d, "fit_plot_choice");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    frame->HandleCommand(9331, 0, nullptr);
    EXPECT_EQ(offered, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(checkedBoxes, (std::vector<bool>{false, true, false}));
    std::vector<PlotFrame*> made = Plots(*window.client);
    ASSERT_EQ(made.size(), 1u);
    const std::string caption = frame->windowTitle().toStdString();
    // rfind with position 0 can match at the start alone, so this tests for a prefix. Whatever
    // follows the fit window's caption in the title is left open.
    EXPECT_EQ(made[0]->windowTitle().toStdString().rfind("Fit-Plot (1): " + caption, 0), 0u)
        << made[0]->windowTitle().toStdString();
    const Diagram* first = made[0]->PlotView()->diagrams.GetDiagram(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CurveCount(), 1);
    EXPECT_EQ(TheFitPlotOptions().plot, made[0]->WindowId());

    // With a model every curve is offered; the three chosen go into a new
    // plot through the fit dialog's plot command.
    doc.SetModel(FitTestModel(FitModelPolynomial, 1));
    doc.SetDescription("Gerade");
    doc.ShowFitCurve();
    driver.Then([&](QWidget* d) {
        auto* dialog = static_cast<FitPSelDialog*>(d);
        // The first run left its plot's id in the options, so key 0 is selected explicitly to get
        // a second plot instead of a further curve in the first.
        dialog->Plots()->SelectKey(0);
        for (int id : {FitPSelDialog::kSimulation, FitPSelDialog::kData, FitPSelDialog::kDifference}) {
            auto* box = FindCtrlAs<QAbstractButton>(d, id);
            EXPECT_TRUE(box->isEnabled()) << id;
            box->setChecked(true);
        }
        ModalDriver::ClickCtrl(d, IDOK);
    });
    frame->Dialogs().DialogCommand(9616);
    EXPECT_FALSE(driver.TimedOut());
    made = Plots(*window.client);
    ASSERT_EQ(made.size(), 2u);
    PlotFrame* second = made[1];
    EXPECT_EQ(second->windowTitle().toStdString().rfind("Fit-Plot (2): ", 0), 0u);
    const Diagram* d = second->PlotView()->diagrams.GetDiagram(0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->CurveCount(), 3);
    // The legends are built from the description: curve 0 carries it alone, curve 1 puts
    // "Simulation" before it, and curve 2 has a fixed text.
    EXPECT_EQ(d->GetCurve(0)->legend.text, "Gerade");
    EXPECT_EQ(d->GetCurve(1)->legend.text, "Simulation Gerade");
    EXPECT_EQ(d->GetCurve(2)->legend.text, "Differenz");
    // The axes of the new diagram draw no grid lines.
    for (int dir = 0; dir < 2; ++dir) {
        const Axis* a = d->GetAxisAt(dir, 0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->sides[0].grid, 0) << dir;
    }
    EXPECT_EQ(doc.Curves().plotCount, 2u);
    // All three curve bits are set: 1 + 2 + 4 = 7.
    EXPECT_EQ(TheFitPlotOptions().curves, 7u);
    // Cancelled, nothing is plotted.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    frame->HandleCommand(9331, 0, nullptr);
    EXPECT_EQ(Plots(*window.client).size(), 2u);
    EXPECT_FALSE(driver.TimedOut());
    // Reports each unexpected message with its text, which tells more than a failed count would.
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// Walks through the ways a target is found, in order: chosen in the dialog, kept from the last
// time, the active plot once the kept one is gone, and a new plot when none is left. Each stage
// relies on the options left by the one before.
TEST_F(ClientFitsTest, AddingToAPlotTakesTheChosenOrTheActivePlotsDiagram)
{
    Pair(*window.client, 0, {0, 1, 2, 3}, {1, 2, 3, 4});
    FitFrame* fit = window.client->NewFitWindow(nullptr);
    ASSERT_NE(fit, nullptr);
    fit->Document().SetModel(FitTestModel(FitModelPolynomial, 1));
    fit->Document().Files().fitFile.SetName("/daten/messung.fmo", 0);
    int32_t plotId = 0;
    PlotFrame* plot = window.client->NewPlotWindow(nullptr, "Ziel", &plotId);
    ASSERT_NE(plot, nullptr);
    PlotWidget& page = *plot->PlotView();
    auto one = AxesDiagram();
    one->AddCurve(new Arry(FitArrayOf({0, 1})), new Arry(FitArrayOf({5, 6})), nullptr, 1, true, false);
    // release() gives the diagram up to the page, so one is empty afterwards.
    page.AddDiagram(one.release(), true, nullptr, -1);
    TheFitPlotOptions() = FitPlotOptions{};

    // Chosen in the dialog: the plot (a new diagram in it), the data alone.
    ModalDriver driver;
    driver.Then([&](QWidget* d) {
        auto* dialog = static_cast<FitPSelDialog*>(d);
        dialog->Plots()->SelectKey(plotId);
        // The plot's diagram is offered, its current one chosen.
        EXPECT_EQ(dialog->Diagrams()->RowCount(), 2);
        EXPECT_EQ(dialog->Diagrams()->GetSelKey(), 1);
        dialog->Diagrams()->SelectKey(0);
        // A model is set, so the simulation can be chosen too; both boxes are set explicitly to
        // leave the data as the one curve plotted.
        FindCtrlAs<QAbstractButton>(d, FitPSelDialog::kSimulation)->setChecked(false);
        FindCtrlAs<QAbstractButton>(d, FitPSelDialog::kData)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    fit->HandleCommand(9331, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_EQ(page.diagrams.Count(), 2);
    EXPECT_EQ(page.diagrams.GetDiagram(0)->CurveCount(), 1);
    ASSERT_EQ(page.diagrams.GetDiagram(1)->CurveCount(), 1);
    EXPECT_EQ(TheFitPlotOptions().plot, plotId);
    // The choice was key 0, but the number of the diagram made is kept: 2, at index 1. That is why
    // the next command adds to this diagram instead of making a third.
    EXPECT_EQ(TheFitPlotOptions().diagram, 2);
    // The new diagram's curve holds the fit's data, those of set 1.
    const Curve* data = page.diagrams.GetDiagram(1)->GetCurve(0);
    EXPECT_EQ(FitTestValues(*data->GetArray(0)), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(FitTestValues(*data->GetArray(1)), (std::vector<double>{1, 2, 3, 4}));

    // 9332 without a question: the kept plot and diagram.
    fit->HandleCommand(9332, 0, nullptr);
    ASSERT_EQ(page.diagrams.Count(), 2);
    EXPECT_EQ(page.diagrams.GetDiagram(1)->CurveCount(), 2);
    // The kept plot gone: the active plot's current diagram.
    int32_t otherId = 0;
    PlotFrame* other = window.client->NewPlotWindow(nullptr, "Andere", &otherId);
    ASSERT_NE(other, nullptr);
    auto two = AxesDiagram();
    other->PlotView()->AddDiagram(two.release(), true, nullptr, -1);
    plot->StateRequest(STATE_MARK_FORCED);
    // page refers into this window and must not be used from here on. The options still hold the
    // deleted window's id, which is the case the next command has to resolve.
    delete plot;
    window.client->setActiveSubWindow(other);
    fit->HandleCommand(9332, 0, nullptr);
    EXPECT_EQ(TheFitPlotOptions().plot, otherId);
    // This diagram was added with axes and no curves, so the single curve is the one just plotted.
    EXPECT_EQ(other->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 1);
    for (const auto& box : prompts.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;

    // No plot at all: a new one named after the fit file.
    other->StateRequest(STATE_MARK_FORCED);
    delete other;
    fit->HandleCommand(9332, 0, nullptr);
    const std::vector<PlotFrame*> made = Plots(*window.client);
    ASSERT_EQ(made.size(), 1u);
    // The name is that of the fit file without its extension: "/daten/messung.fmo" gives
    // "/daten/messung".
    EXPECT_STREQ(made[0]->PlotView()->PlotFile().GetName(), "/daten/messung");
    EXPECT_EQ(TheFitPlotOptions().diagram, 1);
}

// Sends the fit view's print command to a plot window, then changes the fit's data to show that
// the plot has arrays of its own.
TEST_F(ClientFitsTest, PrintingIntoAPlotWindowCopiesTheViewsDiagram)
{
    Pair(*window.client, 0, {0, 1, 2, 3}, {2, 4, 6, 8});
    FitFrame* frame = window.client->NewFitWindow(nullptr);
    ASSERT_NE(frame, nullptr);
    frame->Document().SetDescription("Messreihe");
    ModalDriver driver;
    // Of the numbered buttons, first + 1 is the one that leads to a plot window.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 1); });
    frame->HandleCommand(9350, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    PlotFrame* plot = nullptr;
    for (DMDIChild* child : window.client->Children())
        if (auto* p = dynamic_cast<PlotFrame*>(child))
            plot = p;
    ASSERT_NE(plot, nullptr);
    const Diagram* d = plot->PlotView()->diagrams.GetDiagram(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->s.title, "Messreihe");
    ASSERT_EQ(d->CurveCount(), 1);
    // The copy keeps its data when the fit window's data change.
    Pair(*window.client, 0, {0, 1}, {5, 5});
    // Points the document at set 0 as its source, so that the transfer below really loads the two
    // new values into the fit window.
    frame->Document().Data().dataSource = 1;
    frame->Document().Data().setNumber = 0;
    frame->DataClient()->TransferDataSet(0, false);
    EXPECT_EQ(FitValues(*d->GetCurve(0)->GetArray(1)), (std::vector<double>{2, 4, 6, 8}));
}

// Drives AddToPlot through the port with explicit numbers. For diagram and curves, 0 asks the user
// and -1 keeps the current choice; the answer is the plot's window id, or 0 when nothing was
// plotted.
TEST_F(ClientFitsTest, AddToPlotFillsAPlotOrMakesOneWhenItIsGone)
{
    Pair(*window.client, 0, {0, 1, 2, 3}, {1, 2, 3, 4});
    FitFrame* fit = window.client->NewFitWindow(nullptr);
    ASSERT_NE(fit, nullptr);
    int32_t plotId = 0;
    PlotFrame* plot = window.client->NewPlotWindow(nullptr, "Ziel", &plotId);
    ASSERT_NE(plot, nullptr);
    TheFitPlotOptions() = FitPlotOptions{};
    // ADDTOPLOT's call on the window's port, found in the client's registry.
    FitPort* port = window.client->Windows()->Fit(fit->WindowId()).port;
    ASSERT_NE(port, nullptr);
    auto addToPlot = [&](int32_t target, int32_t diagram, int32_t curves) {
        return port->AddToPlot(FitPlotTarget{target, diagram, curves});
    };
    // Diagram and curves 0 ask; cancelled, nothing is plotted.
    ModalDriver driver;
    int asked = 0;
    driver.Then([&](QWidget* d) {
        ++asked;
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(addToPlot(plotId, 0, 0), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(plot->PlotView()->diagrams.Count(), 0);
    // Into the plot, the data alone (curves bit 0 is the data).
    EXPECT_EQ(addToPlot(plotId, -1, 1), plotId);
    ASSERT_EQ(plot->PlotView()->diagrams.Count(), 1);
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 1);
    EXPECT_EQ(TheFitPlotOptions().curves, uint32_t(kFitPlotData));
    // A model: curves 1 sets the data bit, not the simulation bit, and
    // -1 keeps curves and diagram: the data again into diagram 1.
    fit->Document().SetModel(FitTestModel(FitModelPolynomial, 1));
    EXPECT_EQ(addToPlot(plotId, 1, 1), plotId);
    EXPECT_EQ(TheFitPlotOptions().curves, uint32_t(kFitPlotData));
    EXPECT_EQ(addToPlot(plotId, -1, -1), plotId);
    EXPECT_EQ(TheFitPlotOptions().diagram, 1);
    // Three calls have added the data to the same diagram: the one that made it, the one naming
    // diagram 1, and the one keeping everything.
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 3);
    // Asked with a model, the user's choice plots.
    driver.Then([&](QWidget* d) {
        static_cast<FitPSelDialog*>(d)->Diagrams()->SelectKey(0);
        FindCtrlAs<QAbstractButton>(d, FitPSelDialog::kSimulation)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Target 0 asks for the plot. The handler leaves the plot list alone, so the kept plot stays
    // chosen and its id is the answer. The new diagram gets two curves, the data still checked
    // from before and the simulation checked by the handler.
    EXPECT_EQ(addToPlot(0, -1, -1), plotId);
    ASSERT_EQ(plot->PlotView()->diagrams.Count(), 2);
    EXPECT_EQ(plot->PlotView()->diagrams.GetDiagram(1)->CurveCount(), 2);
    EXPECT_FALSE(driver.TimedOut());
    // The plot closed: the message, and a new plot.
    plot->StateRequest(STATE_MARK_FORCED);
    delete plot;
    // Emptied so that the count of one below covers just the message about the missing plot.
    prompts.Clear();
    const int32_t made = addToPlot(plotId, -1, 1);
    EXPECT_NE(made, 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!"),
              std::string::npos);
    auto* madeFrame = dynamic_cast<PlotFrame*>(window.client->FindChildById(made));
    ASSERT_NE(madeFrame, nullptr);
    // The number is 1 although the fit has been plotted several times: the earlier calls added to
    // an existing plot, and this is the first plot window made for this fit.
    EXPECT_EQ(madeFrame->windowTitle().toStdString().rfind("Fit-Plot (1): " + fit->windowTitle().toStdString(), 0),
              0u);
}

// Uses the port as a program would, first to load text columns into the fit document and then to
// set limits and text on the view's axis.
TEST_F(ClientFitsTest, ProgramsReadTextDataAndSetTheFitViewsAxes)
{
    Pair(*window.client, 0, {0, 1, 2, 3}, {1, 2, 3, 4});
    FitFrame* fit = window.client->NewFitWindow(nullptr);
    ASSERT_NE(fit, nullptr);
    FitDocument& doc = fit->Document();
    const std::string path = TestTempPath("fitdaten.txt");
    {
        // The inner block closes the stream at its end, so the three lines are on disk before the
        // port opens the file.
        std::ofstream f(path);
        f << "1 10\n2 20\n3 30\n";
    }
    TextImportSettings options(GetDefaultTextImportOptions());
    options.layout = TextColumns;
    // No dialog handler is queued in this test, so the import must run on the given options
    // without asking.
    options.flags |= TextImportSettings::kNoDialog;
    // The text is read through the window's document port, as OPENTXT does.
    FitPort* port = window.client->Windows()->Fit(fit->WindowId()).port;
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->OpenDocumentText(path, &options), 1);
    EXPECT_EQ(FitValues(doc.Data().dataX), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(FitValues(doc.Data().dataY), (std::vector<double>{10, 20, 30}));
    EXPECT_STREQ(doc.Data().dataFile.GetName(), path.c_str());
    EXPECT_TRUE(prompts.Boxes().empty());
    // A missing file: 0 with the error shown, the data kept.
    EXPECT_EQ(port->OpenDocumentText(path + ".fehlt", &options), 0);
    // The list was still empty after the successful read, so this one message belongs to the
    // missing file.
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(FitValues(doc.Data().dataY), (std::vector<double>{10, 20, 30}));

    // The view's X axis takes limits and a text.
    AxisRequest axis;
    axis.axis = 0;
    // The flags name the limits the request sets; here both, matching the two values filled in
    // below.
    axis.flags = ARF_Lower | ARF_Upper;
    AxisValues limits;
    limits.lower = -5;
    limits.upper = 5;
    EXPECT_EQ(port->SetAxis(axis, limits), 1);
    const Axis* x = fit->Window()->diagram.GetAxisAt(0, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ(x->scale.lower, -5);
    EXPECT_DOUBLE_EQ(x->scale.upper, 5);
    EXPECT_EQ(port->SetAxisText(axis, "Zeit"), 1);
    // Read through the pointer fetched before the text was set, so the axis is changed in place
    // and not replaced.
    EXPECT_EQ(x->text, "Zeit");
    // No such axis: 0.
    AxisRequest none;
    none.axis = 40;
    EXPECT_EQ(port->SetAxisText(none, "Zeit"), 0);
}

}  // namespace ORV_UNITY_ID
