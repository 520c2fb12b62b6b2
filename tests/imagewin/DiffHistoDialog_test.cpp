// Dialog 19360 on image lists, offscreen: its boxes and their enable rules,
// the settings kept for the program run, the two displays (screenshots in
// build/tests/artefacts/) and its close codes.
#include "imagewin/DiffHistoDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagControl.h"
#include "stack/DeviationHistogram.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"

namespace ORV_UNITY_ID {

namespace {

// A master and frames with spread mismatches; frame k unmarked when listed.
ImageList Frames(int n, const std::vector<int>& unmarked = {})
{
    ImageList list;
    uint32_t seed = 7;
    for (int p = 0; p <= n; ++p) {
        list.SetEntry(p, "f" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        seed = seed * 1664525u + 1013904223u;
        // About 1.5 px with a tail towards 4 px.
        e.Mismatch = static_cast<uint16_t>(p == 0 ? 0 : 200 + (seed >> 24) + ((seed >> 16) & 0xFF) * ((seed >> 30) + 1) / 2);
        e.Select = ImageListEntry::kMarked;
        for (int u : unmarked)
            if (u == p)
                e.Select = 0;
        list.PutEntry(p, e);
    }
    list.SetMaster(0);
    return list;
}

bool Checked(QWidget* w, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(w, id);
    return b && b->isChecked();
}

bool Enabled(QWidget* w, int id)
{
    QWidget* c = FindCtrl(w, id);
    return c && c->isEnabled();
}

void Shoot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name, "PNG"));
}

class DiffHistoDialogTest : public testing::Test {
protected:
    DiffHistoDialogTest()
    {
        DiffHistoDialog::Options() = kDiffHistoOptionsInitial;
        DiffHistoDialog::Mode() = kDiffHistoModeInitial;
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    RecordingHelpPort help;
    HelpScope helpScope{help};

    // Runs the dialog; the action sees it shown, then it closes by id.
    int Run(const ImageList& list, const std::function<void(DiffHistoDialog&)>& act, int closeId)
    {
        DiffHistoDialog dialog(nullptr, list);
        driver.Then([&](QWidget*) {
            act(dialog);
            ModalDriver::ClickCtrl(&dialog, closeId);
        });
        return dialog.Execute();
    }

    ModalDriver driver;
};

}  // namespace

TEST_F(DiffHistoDialogTest, HistogramWithIntegralThenTheCourse)
{
    const ImageList list = Frames(120);
    const int code = Run(
        list,
        [&](DiffHistoDialog& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Histogramm der Ausrichtungsabweichungen");
            EXPECT_EQ(FindCtrlAs<QAbstractButton>(&d, IDOK)->text().toStdString(), "&Zurück");
            EXPECT_EQ(FindCtrlAs<QAbstractButton>(&d, IDCANCEL)->text().toStdString(), "A&bbrechen");
            // No block in force, every frame marked.
            EXPECT_FALSE(Enabled(&d, 19362));
            EXPECT_FALSE(Enabled(&d, 19363));
            EXPECT_TRUE(Checked(&d, 19364));
            EXPECT_TRUE(Checked(&d, 19368));
            // The group's report after showing drew the histogram once.
            EXPECT_EQ(d.Recomputes(), 1);
            Diagram* diagram = d.Control()->GetCurrentDiagram();
            ASSERT_NE(diagram, nullptr);
            EXPECT_EQ(diagram->CurveCount(), 2);
            EXPECT_EQ(d.Deviations().Points().X.GetSize1D(), static_cast<uint32_t>(DeviationBinCount(120)));
            d.resize(760, 440);
            QApplication::processEvents();
            Shoot(&d, "deviation_histogram.png");

            FindCtrlAs<QAbstractButton>(&d, 19367)->click();
            EXPECT_EQ(DiffHistoDialog::Mode(), kDiffHistoCourse);
            diagram = d.Control()->GetCurrentDiagram();
            ASSERT_NE(diagram, nullptr);
            ASSERT_EQ(diagram->CurveCount(), 1);
            EXPECT_EQ(d.Deviations().Points().X.GetSize1D(), 120u);
            QApplication::processEvents();
            Shoot(&d, "deviation_course.png");

            // The integral box only draws in the histogram.
            FindCtrlAs<QAbstractButton>(&d, 19364)->click();
            EXPECT_EQ(DiffHistoDialog::Options(), kDiffHistoBlockOnly);
            ModalDriver::ClickCtrl(&d, CM_HELPBUTTON);
        },
        IDOK);
    EXPECT_EQ(code, IDOK);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, DiffHistoDialog::kHelpTopic);
    // The choices stay for the next opening.
    EXPECT_EQ(DiffHistoDialog::Mode(), kDiffHistoCourse);
    EXPECT_EQ(DiffHistoDialog::Options(), kDiffHistoBlockOnly);
}

TEST_F(DiffHistoDialogTest, UnmarkedStackingChecksTheBoxForLaterOpenings)
{
    ImageList withUnmarked = Frames(10, {3});
    withUnmarked.StackOptions = StackOptUnmarked;
    EXPECT_EQ(Run(
                  withUnmarked,
                  [](DiffHistoDialog& d) {
                      EXPECT_TRUE(Checked(&d, 19363));
                      EXPECT_TRUE(Enabled(&d, 19363));
                  },
                  IDCANCEL),
              IDCANCEL);
    EXPECT_TRUE(DiffHistoDialog::Options() & kDiffHistoUnmarkedToo);
    // A list that stacks marked frames only keeps the bit.
    ImageList marked = Frames(10);
    marked.StackOptions = 0;
    Run(marked, [](DiffHistoDialog& d) { EXPECT_TRUE(Checked(&d, 19363)); }, IDCANCEL);
}

TEST_F(DiffHistoDialogTest, TheBlockBoxNeedsABlock)
{
    ImageList list = Frames(30);
    list.StackOptions = StackOptBlock;
    list.SetBlock(5, 14);
    Run(
        list,
        [](DiffHistoDialog& d) {
            EXPECT_TRUE(Enabled(&d, 19362));
            EXPECT_TRUE(Checked(&d, 19362));
            // Ten frames of the block: ten bins.
            EXPECT_EQ(d.Deviations().Points().X.GetSize1D(), 10u);
        },
        IDCANCEL);
}

}  // namespace ORV_UNITY_ID
