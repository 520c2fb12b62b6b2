// The printable diagram window on the screen: the page it prints to PDF and
// the question while a job runs, and the family of its modeless settings
// dialogs (a stand-in dialog plays each member): captions, a new object
// after closing, hiding with the frame, packed positions and refreshes.
#include "plotwin/DiagPrnWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "diagram/Axis.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/DialogMessages.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

// A member of the family that records what the window asks of it.
class StandIn : public DiagSettingsDialog {
public:
    // Keeps its own copy of the arguments, so tests can compare them long after the factory call
    // has returned.
    StandIn(QWidget* parent, const SettingsDialogArgs& a) : DiagSettingsDialog(parent, DialogDescr{}), args(a)
    {
        // The caption reaches the window title through this line alone; the caption test reads it
        // back there.
        setWindowTitle(QString::fromStdString(a.caption));
        resize(200, 100);
    }
    // Records the call and does nothing else, so the lists hold exactly what the window asked for,
    // in order.
    void SelectObject(int index, int part) override { selected.emplace_back(index, part); }
    void Refresh(int arg) override { refreshed.push_back(arg); }

    SettingsDialogArgs args;
    std::vector<std::pair<int, int>> selected;
    std::vector<int> refreshed;
};

// Gives null for a null pointer as well as for a dialog of another class, so one check after the
// call covers both.
StandIn* AsStandIn(DiagSettingsDialog* d)
{
    return dynamic_cast<StandIn*>(d);
}

// A window with data to show that records the page it prints and can close
// itself while the job runs.
class Window : public DiagPrnWidget {
public:
    Window() : DiagPrnWidget(nullptr, "Daten 1")
    {
        AddPlainAxes(diagram, 2);
        diagram.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true,
                         false);
        // A stopped window draws nothing, and the tests that render or print need a drawing.
        drawingStopped = false;
    }
    // A copy made during the job. It is needed because the window has its screen layout back by
    // the time Print returns.
    DiagSettings atPrint;
    bool printingAtPrint = false;
    std::vector<bool> closeAnswers;

protected:
    DiagError DrawPrintedPage() override
    {
        // Settings and flag are saved before the base class draws, while the print layout is in
        // force.
        atPrint = diagram.s;
        printingAtPrint = printing;
        // Tries to close in the middle of the job. This brings up the question and uses the queued
        // answer; one entry is added per page drawn.
        closeAnswers.push_back(CanClose());
        return DiagPrnWidget::DrawPrintedPage();
    }
};

struct FamilyTest : testing::Test {
    void SetUp() override
    {
        DiagPrnWidget::SetSettingsDialogFactory(
            [](DiagPrnWidget& owner, const SettingsDialogArgs& a) { return new StandIn(&owner, a); });
    }
    void TearDown() override { DiagPrnWidget::SetSettingsDialogFactory(nullptr); }
    // Calls the function of each member with its own fixed arguments, which the tests expect to
    // find again: Show(SDK_AxisScaling) must arrive as index 4 and part 1. With show left at true,
    // a second call for an open dialog selects its object.
    DiagSettingsDialog* Show(int kind, bool show = true)
    {
        switch (kind) {
        case SDK_Layout: return w.ShowLayoutDialog(show);
        case SDK_Legend: return w.ShowLegendDialog(show, 3);
        case SDK_AxisScaling: return w.ShowAxisScalingDialog(show, 4, true);
        case SDK_CurveStyle: return w.ShowCurveStyleDialog(show, 1, 2);
        default: return w.ShowPolynomDialog(show, 1);
        }
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    Window w;
};

// Creates the folder on first use and returns a path in it, so the printed files can be looked at
// after a run.
QString ArtefactPath(const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

}  // namespace

TEST_F(FamilyTest, CaptionsCarryTheWindowTitleAndClosingForgetsTheDialog)
{
    // The array is indexed by the kind of dialog, so its order must follow the SDK_ constants.
    const char* captions[SDK_Count] = {"Symbole und Kurven-Stile (Daten 1)", "Diagrammlayout (Daten 1)",
                                       "Legende (Daten 1)", "Achsenteilung (Daten 1)", "Polynom (Daten 1)"};
    for (int k = 0; k < SDK_Count; ++k) {
        SCOPED_TRACE(k);
        // QPointer turns null when its object is deleted, which lets the test see the deletion
        // without touching a dead dialog.
        QPointer<DiagSettingsDialog> first = Show(k);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsCreated());
        EXPECT_EQ(first->windowTitle().toStdString(), captions[k]);
        EXPECT_EQ(w.Dialog(k), first);
        // Asking again brings up the same dialog.
        EXPECT_EQ(Show(k), first);
        first->Destroy(IDCANCEL);
        // The window forgets the dialog at once, although the object itself lives until its
        // deferred delete is handled.
        EXPECT_EQ(w.Dialog(k), nullptr);
        // No event loop runs here, so the pending deletion is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());
        DiagSettingsDialog* second = Show(k);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(second->IsCreated());
        second->Destroy(IDCANCEL);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FamilyTest, ArgumentsSelectionsAndRefreshesFollowTheMember)
{
    StandIn* axis = AsStandIn(Show(SDK_AxisScaling));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->args.index, 4);
    EXPECT_EQ(axis->args.part, 1);
    // The dialog is already open: instead of a second object, the first gets SelectObject with the
    // same index and part.
    Show(SDK_AxisScaling);
    EXPECT_EQ(axis->selected, (std::vector<std::pair<int, int>>{{4, 1}}));
    StandIn* layout = AsStandIn(Show(SDK_Layout));
    Show(SDK_Layout);
    // The layout dialog has no object to select, so asking for it again passes nothing on.
    EXPECT_TRUE(layout->selected.empty());
    StandIn* legend = AsStandIn(Show(SDK_Legend));

    // Both bits are needed: DC_Legend names the dialog and DC_RefreshDialog asks for the refresh.
    // The next change leaves out the second bit and the count stays at 1.
    DiagChange legendChange{DC_Legend | DC_RefreshDialog};
    w.DiagramChanged(&legendChange);
    EXPECT_EQ(legend->refreshed, std::vector<int>{-2});
    DiagChange noRefresh{DC_Legend};
    w.DiagramChanged(&noRefresh);
    EXPECT_EQ(legend->refreshed.size(), 1u);
    // A fit of the axes refreshes the axis dialog, keeping its axis.
    EXPECT_TRUE(w.FitAxes(true));
    EXPECT_EQ(axis->refreshed, std::vector<int>{-2});
    w.RefreshDialogs();
    // Exactly one entry, so neither the legend change nor the fit of the axes reached the layout
    // dialog.
    EXPECT_EQ(layout->refreshed, std::vector<int>{0});
    EXPECT_EQ(legend->refreshed, (std::vector<int>{-2, -2}));
}

TEST_F(FamilyTest, ObjectKindsOpenTheirDialogs)
{
    struct Case {
        int kind, index, sub;
        int dialog;   // -1 none
        int part;
    };
    // Kinds 0x10 and 8 lead to the same axis dialog and differ in the part, 1 and 0. Kind 0x200
    // opens the curve style with part 32, and 0x40 has no dialog, so the call must answer false.
    const Case cases[] = {
        {4, 0, 0, SDK_Legend, 0},      {0x10, 3, 0, SDK_AxisScaling, 1}, {8, 3, 0, SDK_AxisScaling, 0},
        {0x20, 1, 2, SDK_CurveStyle, 2}, {0x400, 1, 0, SDK_Polynom, 0},  {0x200, 1, 0, SDK_CurveStyle, 32},
        {1, 0, 0, SDK_Layout, 0},      {2, 0, 0, SDK_Layout, 0},         {0x40, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(w.OpenDialogOf(c.kind, c.index, c.sub), c.dialog >= 0);
        if (c.dialog < 0)
            continue;
        StandIn* d = AsStandIn(w.Dialog(c.dialog));
        ASSERT_NE(d, nullptr);
        // The part is left unchecked for the layout dialog, which serves two kinds here.
        if (c.dialog != SDK_Layout) {
            EXPECT_EQ(d->args.part, c.part);
        }
        // Closing keeps the cases apart. With the axis dialog of kind 0x10 still open, kind 8
        // would arrive through SelectObject and args.part would stay 1 where 0 is expected.
        d->Destroy(IDCANCEL);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FamilyTest, DialogsHideAndShowWithTheFrame)
{
    DiagSettingsDialog* a = Show(SDK_Legend);
    DiagSettingsDialog* b = Show(SDK_Polynom);
    // Hiding and showing commands alternate, so each one has to change the state the previous one
    // left; a command that was ignored would fail.
    const struct {
        int command;
        bool visible;
    } cases[] = {{0, false}, {1, true}, {2, false}, {9, true}, {6, false}, {5, true}, {7, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        SendMessageTo(&w, UM_SHOWOWNEDDIALOGS, c.command, 0);
        EXPECT_EQ(a->isVisible(), c.visible);
        EXPECT_EQ(b->isVisible(), c.visible);
    }
    // Dialogs that come back with the frame must not take the activation from it.
    EXPECT_TRUE(a->testAttribute(Qt::WA_ShowWithoutActivating));
}

TEST_F(FamilyTest, PositionsArePackedAndRestored)
{
    // Filled with 1, a value the call does not write here, so the entries beyond the five dialogs
    // can be seen to stay untouched.
    int32_t positions[7] = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(w.GetDialogPositions(positions, 7), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(positions[k], kNoDialogPos);
    EXPECT_EQ(positions[5], 1);

    const QRect screen(0, 0, 1600, 1000);
    DiagSettingsDialog* layout = Show(SDK_Layout);
    // The screen is passed in, so the outcome does not hang on the display the test runs on.
    SetDialogPos(layout, PackDialogPos(120, 80), nullptr, &screen);
    // Room for two entries limits the result to two; the layout dialog is kind 1 and just fits in.
    EXPECT_EQ(w.GetDialogPositions(positions, 2), 2);
    EXPECT_EQ(positions[0], kNoDialogPos);
    // x sits in the upper 16 bits and y in the lower: 120 and 80 give 0x00780050.
    EXPECT_EQ(uint32_t(positions[1]), (120u << 16) | 80u);
    // The dialog has to be gone before the restore, or finding it afterwards would prove nothing.
    layout->Destroy(IDCANCEL);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Only the entries with a position open their dialogs.
    const int32_t stored[5] = {kNoDialogPos, PackDialogPos(30, 40), kNoDialogPos, kNoDialogPos, kNoDialogPos};
    w.RestoreDialogs(stored, 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(w.Dialog(k) != nullptr, k == SDK_Layout) << k;
    ASSERT_NE(w.Dialog(SDK_Layout), nullptr);
    EXPECT_EQ(AsStandIn(w.Dialog(SDK_Layout))->args.kind, SDK_Layout);
}

TEST_F(FamilyTest, SetDialogPosKeepsAnEighthOnTheScreen)
{
    DiagSettingsDialog* d = Show(SDK_Legend);
    const QRect screen(0, 0, 1600, 1000);
    // The limit is an eighth of the frame width, so it is measured on the dialog and not taken
    // from the 200 it was resized to.
    const int width = d->frameGeometry().width();
    SetDialogPos(d, PackDialogPos(5000, -30), nullptr, &screen);
    // With a frame 200 wide, x = 5000 is pulled back to 1600 - 25 = 1575, and the negative y is
    // raised to 0.
    EXPECT_EQ(d->pos(), QPoint(1600 - width / 8, 0));
    SetDialogPos(d, PackDialogPos(-5000, 100), nullptr, &screen);
    // On the left the last eighth stays visible: a width of 200 gives 25 - 200 = -175. The y of
    // 100 is within range and kept.
    EXPECT_EQ(d->pos(), QPoint(width / 8 - width, 100));
    // The closed marker moves nothing.
    SetDialogPos(d, kNoDialogPos, nullptr, &screen);
    EXPECT_EQ(d->pos(), QPoint(width / 8 - width, 100));
}

TEST_F(FamilyTest, WithoutFactoryNoDialogOpens)
{
    DiagPrnWidget::SetSettingsDialogFactory(nullptr);
    EXPECT_EQ(w.ShowLayoutDialog(true), nullptr);
    // Kind 4 opens the legend when a factory is set, so the false comes from the missing factory
    // and not from the kind.
    EXPECT_FALSE(w.OpenDialogOf(4, 0, 0));
}

TEST(DiagPrnWidget, DrawsNothingUntilDrawingIsAllowed)
{
    Window w;
    w.resize(300, 200);
    w.drawingStopped = true;
    QImage image(300, 200, QImage::Format_RGB32);
    w.RenderTo(image);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);
    // The same window and image are used again, so the flag alone accounts for the difference.
    w.drawingStopped = false;
    w.RenderTo(image);
    dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
}

TEST(DiagPrnWidget, WithoutPrinterPrintingSaysSo)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Window w;
    // No AppPrinter has been created in this test, so Print has nothing to work with: it answers
    // false and shows one box.
    EXPECT_FALSE(w.Print());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Kann Drucker nicht ansprechen!"), std::string::npos);
}

TEST(DiagPrnWidget, PrintsToPdfWithFixedMarginsAndAsksBeforeClosingDuringTheJob)
{
    struct Case {
        const char* file;
        QPageLayout::Orientation orientation;
        int answer;
        bool closes;
    };
    // The answer decides the job: IDNO refuses the closing and lets the print finish, IDYES agrees
    // to it and makes Print return false.
    const Case cases[] = {
        {"diagram_landscape.pdf", QPageLayout::Landscape, IDNO, false},
        {"diagram_portrait.pdf", QPageLayout::Portrait, IDYES, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        // Queued before the job starts, because the question comes up inside DrawPrintedPage while
        // Print is still running.
        prompts.QueueAnswer(c.answer);
        Window w;
        const DiagSettings before = w.diagram.s;
        const PageFont font = w.Page().Settings().GetPageFontRaw();
        AppPrinter app;
        QPrinter& printer = app.Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = ArtefactPath(c.file);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(c.orientation);
        // With the full page and no printer margins, widthMM and heightMM give the whole sheet,
        // and the margins found below come from the window.
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        DiagPrintout printout(w, app);
        // Print returns after the page is drawn and the window has its own layout back, so
        // everything about the job is read from the recorded copies.
        EXPECT_EQ(app.Print(&w, printout, false), !c.closes);
        EXPECT_TRUE(w.printingAtPrint);
        // The flag was set during the page and must be down again even when the job was broken
        // off.
        EXPECT_FALSE(w.printing);
        // Closing during the job asks; "Nein" keeps the window and the job.
        EXPECT_EQ(w.closeAnswers, std::vector<bool>{c.closes});
        // Counted before the CanClose below, so the one box belongs to the attempt during the job.
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Applikationsdrucker");
        EXPECT_NE(prompts.Boxes()[0].text.find("Laufenden Ausdruck abbrechen?"), std::string::npos);
        EXPECT_TRUE(w.CanClose());

        const double W = printer.widthMM(), H = printer.heightMM();
        // widthMM gives whole millimetres, hence the tolerance of 1. The box is then compared with
        // the printer's own W and H.
        EXPECT_NEAR(W, c.orientation == QPageLayout::Landscape ? 297 : 210, 1);
        EXPECT_DOUBLE_EQ(w.atPrint.boxX, 28 / W);
        EXPECT_DOUBLE_EQ(w.atPrint.boxY, 20 / H);
        // 43 is the left margin of 28 and 15 on the right; 40 is 20 above and 20 below. On 297 x
        // 210 the box starts at 28 / 297 = 0.094 and is 1 - 43 / 297 = 0.855 wide and 1 - 40 / 210
        // = 0.81 high.
        EXPECT_DOUBLE_EQ(w.atPrint.boxWidth, 1 - 43 / W);
        EXPECT_DOUBLE_EQ(w.atPrint.boxHeight, 1 - 40 / H);
        // The screen layout returns.
        EXPECT_EQ(w.diagram.s.boxX, before.boxX);
        EXPECT_EQ(w.diagram.s.boxY, before.boxY);
        EXPECT_EQ(w.diagram.s.boxWidth, before.boxWidth);
        EXPECT_EQ(w.diagram.s.boxHeight, before.boxHeight);
        EXPECT_EQ(w.Page().Settings().GetPageFontRaw(), font);
        // A job that was broken off makes no promise about its file, so the size is checked for
        // the finished one.
        if (!c.closes) {
            EXPECT_GT(QFile(path).size(), 0);
        }
    }
}

TEST(DiagPrnWidget, AskPrintModeReturnsTheChosenButton)
{
    ModalDriver driver;
    Window w;
    std::string caption;
    // Queued first, because AskPrintMode blocks until a button of its dialog is clicked.
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 1);
    });
    // Buttons are counted from one in the result: IDC_BUTTON_FIRST + 1 is the second button and
    // gives 2.
    EXPECT_EQ(w.AskPrintMode(), 2);
    EXPECT_EQ(caption, "Datendiagramm drucken");
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
