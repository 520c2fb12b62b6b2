// The elements dialog driven as a user would: the parts and modes a file
// offers, the target lists with their new-diagram and new-curve rows, the
// replace-axes box that follows "&Achsen", and what OK and "&Übergehen"
// leave in the window's options, and the source file's details behind
// "&Info".
#include "plotwin/PlotLoadDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>
#include <string>
#include <vector>

#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "ui/FileInfoOpener.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kAxes = 2507, kLayout = 2508, kCurves = 2510, kReplaceAxes = 2512;

// A control that the dialog does not have counts as disabled.
bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}

bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

// A missing list or a row past the end gives an empty string, so a wrong row count shows up as a
// failed comparison and not as a crash.
std::string Row(QWidget* dialog, int id, int row)
{
    auto* list = FindCtrlAs<QListWidget>(dialog, id);
    return list && row < list->count() ? list->item(row)->text().toStdString() : std::string();
}

// A page of two diagrams, the first with two curves.
struct Page {
    // Only the first diagram gets curves, so a curve list offers two curves plus its row for a new
    // one when diagram 1 is the target. AddDiagram receives the released pointer, so the
    // unique_ptr no longer deletes the diagram.
    PlotWindow window{"Plot 1"};
    Page()
    {
        for (int i = 0; i < 2; ++i) {
            auto d = std::make_unique<Diagram>(DT_2D);
            AddPlainAxes(*d, 2);
            if (i == 0)
                for (int k = 0; k < 2; ++k)
                    d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({1, 2}).release(), nullptr, 1, true, false);
            window.AddDiagram(d.release(), true, nullptr, -1);
        }
    }
};

// Checks after every test that the driver did not run out of time waiting for a dialog.
struct PlotLoadDialogTest : testing::Test {
    ModalDriver driver;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
};

}  // namespace

TEST_F(PlotLoadDialogTest, PartsFollowTheFileAndOkStoresTheChoice)
{
    Page page;
    PlotLoadOptions o;
    o.contents = kHasData | kHasAxes | kHasCurves;
    o.mode = kLoadDiagramParts;
    // Layout is asked for although the contents above do not offer it; the dialog has to drop it
    // and keep the curves.
    o.parts = kPartLayout | kPartCurves;
    o.targetDiagram = 1;
    // Targets count from 1. The row for a new curve stands last, so curve 2 is row 1; the row for
    // a new diagram stands first, so diagram 1 is row 1 as well.
    o.targetCurve = 2;
    PlotLoadDialog d(nullptr, page.window, o, "/daten/teile.xdf");
    // The step must be queued before Execute, which returns only when the dialog closes.
    driver.Then([&](QWidget* w) {
        EXPECT_FALSE(Enabled(w, 2501)) << "no page records: no whole plot";
        EXPECT_FALSE(Enabled(w, 2503)) << "no diagram records";
        EXPECT_TRUE(Checked(w, 2504));
        EXPECT_FALSE(Checked(w, kLayout)) << "stored parts are limited to the offered ones";
        EXPECT_FALSE(Enabled(w, kLayout));
        EXPECT_TRUE(Checked(w, kCurves));
        EXPECT_FALSE(Enabled(w, kReplaceAxes));
        EXPECT_FALSE(Enabled(w, PlotLoadDialog::IDC_SKIP)) << "a single file";
        EXPECT_FALSE(Enabled(w, PlotLoadDialog::IDC_SAME));
        EXPECT_EQ(Row(w, PlotLoadDialog::IDC_DIAGRAMS, 0), "<Neues Diagramm erzeugen>");
        EXPECT_EQ(Row(w, PlotLoadDialog::IDC_DIAGRAMS, 1), "Diagramm 1");
        auto* curves = FindCtrlAs<QListWidget>(w, PlotLoadDialog::IDC_CURVES);
        ASSERT_NE(curves, nullptr);
        EXPECT_EQ(curves->count(), 3);
        EXPECT_EQ(curves->currentRow(), 1) << "the stored target curve";
        EXPECT_EQ(Row(w, PlotLoadDialog::IDC_CURVES, 2), "<Neue Kurve>");
        ModalDriver::ClickCtrl(w, kAxes);
        EXPECT_TRUE(Enabled(w, kReplaceAxes));
        // Works only after the click on the axes box, since the replace box is disabled until
        // then.
        ModalDriver::ClickCtrl(w, kReplaceAxes);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    EXPECT_EQ(d.Execute(), IDOK);
    EXPECT_EQ(o.mode, kLoadDiagramParts);
    // The dialog writes its result into the caller's options: the axes and replace boxes were
    // added by the clicks, the curves were kept, and the layout part is gone.
    EXPECT_EQ(o.parts, kPartAxes | kPartCurves | kPartReplaceAxes);
    EXPECT_EQ(o.targetDiagram, 1);
    EXPECT_EQ(o.targetCurve, 2);
    EXPECT_FALSE(o.abort);
}

// "&Info" shows the source file's details in the file information of the
// diagram files; the dialog stays open.
TEST_F(PlotLoadDialogTest, InfoShowsTheSourceFilesDetails)
{
    std::vector<FileInfoRequest> requests;
    // The opener holds a reference to the local vector, so it has to be taken out again before the
    // test ends.
    SetFileInfoOpener([&requests](const FileInfoRequest& r) { requests.push_back(r); });
    Page page;
    PlotLoadOptions o;
    o.contents = kHasData | kHasPage | kHasDiagrams;
    PlotLoadDialog d(nullptr, page.window, o, "/daten/messreihe 3.dgm");
    driver.Then([&](QWidget* w) {
        EXPECT_TRUE(Enabled(w, PlotLoadDialog::IDC_INFO));
        ModalDriver::ClickCtrl(w, PlotLoadDialog::IDC_INFO);
        EXPECT_TRUE(w->isVisible());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    EXPECT_EQ(d.Execute(), IDCANCEL);
    SetFileInfoOpener(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    // The request names the dialog itself as owner, not the plot window behind it.
    EXPECT_EQ(requests[0].owner, &d);
    EXPECT_EQ(requests[0].mode, 3);
    EXPECT_EQ(requests[0].section, "PlotWin");
    EXPECT_EQ(requests[0].fileName, "/daten/messreihe 3.dgm");
    EXPECT_TRUE(requests[0].loadableTypes.empty());
}

TEST_F(PlotLoadDialogTest, BatchButtonsKeepOrSkip)
{
    struct Case {
        int button;
        int code;
        int32_t state;
        uint16_t same;
        bool abort;
    };
    // All three rounds start with more files to follow. OK moves the state on to a later file of
    // the batch; the other two buttons leave it alone. Skip and Cancel both return IDCANCEL, so
    // only the abort flag tells whether one file or the whole batch is given up.
    for (const Case k : {Case{IDOK, IDOK, kLaterFileOfBatch, 1, false},
                         Case{PlotLoadDialog::IDC_SKIP, IDCANCEL, kMoreFilesFollow, 0, false},
                         Case{IDCANCEL, IDCANCEL, kMoreFilesFollow, 0, true}}) {
        Page page;
        PlotLoadOptions o;
        o.contents = kHasData | kHasPage | kHasDiagrams;
        o.multiState = kMoreFilesFollow;
        PlotLoadDialog d(nullptr, page.window, o, "/daten/a.plt");
        driver.Then([&](QWidget* w) {
            EXPECT_TRUE(Checked(w, 2503));
            EXPECT_TRUE(Enabled(w, PlotLoadDialog::IDC_SKIP));
            EXPECT_TRUE(Enabled(w, PlotLoadDialog::IDC_SAME));
            EXPECT_FALSE(Enabled(w, PlotLoadDialog::IDC_CURVES)) << "no curve target in mode 2";
            // Ticked in every round, yet only OK may carry it into the options: the expected value
            // is 1 for OK and 0 for Skip and Cancel.
            ModalDriver::ClickCtrl(w, PlotLoadDialog::IDC_SAME);
            ModalDriver::ClickCtrl(w, k.button);
        });
        EXPECT_EQ(d.Execute(), k.code) << k.button;
        EXPECT_EQ(o.multiState, k.state) << k.button;
        EXPECT_EQ(o.sameForFollowing, k.same) << k.button;
        EXPECT_EQ(o.abort, k.abort) << k.button;
    }
}

}  // namespace ORV_UNITY_ID
