// The alignment and total-size dialogs offscreen: the alignment log and the
// messages to the aligning window, Retry that reads the same frame again,
// Abort, an empty selection and a window that stops the job; the total-size
// dialog's buttons, its area against the plain loop, the quarter turn and
// the same-size choice that spares the file reads.
#include "imagewin/AlignProgressDialog.h"
#include "imagewin/TotSizeProgressDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>

#include "JobFixtures.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

class JobDialogTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    AligningWindow window;
    ImageViewParams view;
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // The log the window was given at the end, once the dialog is gone.
    std::string PostedLog()
    {
        EXPECT_EQ(window.result, "<none>");
        QApplication::processEvents();
        return window.result;
    }
};

std::string FilePart(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Frames as they come before alignment: neither marked nor aligned.
ImageList UnalignedList(const std::string& stem, int frames, int missing)
{
    ImageList list = TextureList(stem, frames, missing);
    for (int f = 0; f < frames; ++f) {
        ImageListEntry e = list.GetEntry(f);
        e.Select = 0;
        e.X = e.Y = 0;
        list.PutEntry(f, e);
    }
    return list;
}

} // namespace

TEST_F(JobDialogTest, AlignmentSendsEachFrameToTheWindowAndPostsTheLog)
{
    const ImageList list = UnalignedList("ajd_run", 4, -1);
    AlignJob job(view, list);
    window.answers = {17, 17, 17};
    AlignProgressDialog dlg(&window, window, &job, false);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Ausrichtung wird durchgeführt:");
    EXPECT_EQ(dlg.FormatText(), "%d von 3 Bildern ausgerichtet");
    EXPECT_EQ(dlg.Execute(), IDOK);
    // "&Beenden" is hidden from the first step on.
    EXPECT_TRUE(dlg.Item(IDC_PROGRESS_END)->isHidden());
    // Three frames, then the master's star values.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"frame", "frame", "frame", "master"}));
    const std::string expected = "1: " + FilePart(list.Name(0)) +
                                 ": < MASTER (0) >, Stern-Mittel: FWHM=0, Exz.=0 (0°), Deform.: 0, Drift: 0.0\r\n" + "2: " +
                                 FilePart(list.Name(1)) + ": \r\n" + "3: " + FilePart(list.Name(2)) + ": \r\n" +
                                 "4: " + FilePart(list.Name(3)) + ": \r\n";
    EXPECT_EQ(PostedLog(), expected);
}

TEST_F(JobDialogTest, AnEmptySelectionLogsThatNoFrameQualifiesAndWhy)
{
    // After "Alle Einträge markieren" every frame is marked, and the default
    // skips marked frames: the log names that setting. Frames left out as
    // aligned get the plain message.
    struct EmptyCase {
        uint16_t select;
        uint16_t mismatch;
        uint32_t flags;
        const char* log;
    };
    const EmptyCase cases[] = {
        {ImageListEntry::kMarked, 0, 0x4,
         "Kein Bild erfüllt die Auswahlkriterien!\r\n"
         "Die Bilder sind markiert und \"Schon markierte Bilder ignorieren\" ist gewählt."},
        {0, 256, 0x80, "Kein Bild erfüllt die Auswahlkriterien!"},
    };
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.flags);
        window.calls.clear();
        window.result = "<none>";
        ImageList list = UnalignedList("ajd_empty", 3, -1);
        for (int f = 0; f < 3; ++f) {
            ImageListEntry e = list.GetEntry(f);
            e.Select = c.select;
            e.Mismatch = c.mismatch;
            list.PutEntry(f, e);
        }
        AlignJob job(view, list);
        job.settings.flags |= c.flags;
        AlignProgressDialog dlg(&window, window, &job, false);
        EXPECT_EQ(dlg.Execute(), IDOK);
        EXPECT_EQ(window.calls, (std::vector<std::string>{"master"}));
        EXPECT_EQ(PostedLog(), c.log);
    }
}

TEST_F(JobDialogTest, RetryReadsTheSameFrameAgainAndIgnoreGoesOn)
{
    const ImageList list = UnalignedList("ajd_retry", 4, 2);
    AlignJob job(view, list);
    window.answers = {17, 17};
    prompts.QueueAnswer(IDRETRY);
    prompts.QueueAnswer(IDIGNORE);
    AlignProgressDialog dlg(&window, window, &job, false);
    EXPECT_EQ(dlg.Execute(), IDOK);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    for (const ScriptedPrompts::Shown& box : prompts.Boxes()) {
        EXPECT_EQ(box.caption, "Fehler beim Lesen von:");
        EXPECT_EQ(box.text.rfind(list.Name(2) + ":\n\n", 0), 0u) << box.text;
        EXPECT_EQ(box.style & MB_TYPEMASK, static_cast<unsigned>(MB_ABORTRETRYIGNORE));
    }
    EXPECT_EQ(job.Aligned(), 2);
    // Each try of the missing frame has its own line.
    const std::string log = PostedLog();
    size_t tries = 0;
    for (size_t at = log.find("3: " + FilePart(list.Name(2))); at != std::string::npos;
         at = log.find("3: " + FilePart(list.Name(2)), at + 1))
        ++tries;
    EXPECT_EQ(tries, 2u) << log;
}

TEST_F(JobDialogTest, AbortOrAWindowThatStopsEndsTheJobAsCancelled)
{
    {
        const ImageList list = UnalignedList("ajd_abort", 3, 1);
        AlignJob job(view, list);
        prompts.QueueAnswer(IDABORT);
        AlignProgressDialog dlg(&window, window, &job, false);
        EXPECT_EQ(dlg.Execute(), IDCANCEL);
        EXPECT_EQ(job.Aligned(), 0);
        // The aborted frame's line ends the log.
        const std::string log = PostedLog();
        const std::string last = "2: " + FilePart(list.Name(1)) + ": Die Bild-Datei konnte nicht geöffnet werden!\r\n";
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), last.size())), last);
    }
    {
        const ImageList list = UnalignedList("ajd_stop", 3, -1);
        AlignJob job(view, list);
        window.calls.clear();
        window.result = "<none>";
        window.answers = {16};
        AlignProgressDialog dlg(&window, window, &job, false);
        EXPECT_EQ(dlg.Execute(), IDCANCEL);
        EXPECT_EQ(window.calls, (std::vector<std::string>{"frame", "master"}));
        EXPECT_EQ(PostedLog().empty(), false);
    }
}

TEST_F(JobDialogTest, AWindowThatHasGoneEndsTheJobWithoutAStep)
{
    const ImageList list = UnalignedList("ajd_gone", 3, -1);
    AlignJob job(view, list);
    AligningWindow target;
    auto* gone = new QWidget;
    AlignProgressDialog dlg(gone, target, &job, false);
    dlg.setParent(nullptr, dlg.windowFlags());
    delete gone;
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(job.Aligned(), 0);
    // Nothing reaches the receiver of a window that has gone.
    QApplication::processEvents();
    EXPECT_TRUE(target.calls.empty());
}

TEST_F(JobDialogTest, TotalSizeDialogMeasuresTheAreaAsTheLoopDoes)
{
    ImageList list = TextureList("tsd_area", 5, -1);
    // A quarter turn: the frame's sides swap in the area.
    ImageListEntry turned = list.GetEntry(3);
    turned.Angle = static_cast<float>(M_PI / 2);
    turned.X = turned.Y = 0;
    list.PutEntry(3, turned);

    ImageList loopList = list;
    StackGeometry loopArea{kTexW, kTexH, kTexW, kTexH, 0, 0};
    TotSizeJob loop(loopList, loopArea);
    loop.Prepare();
    ASSERT_EQ(RunJobLoop(loop), StepFinished);
    // Turned about its centre, the frame reaches 4 rows further down.
    EXPECT_EQ(loopArea.height, kTexW - (kTexW - kTexH) / 2);

    StackGeometry area{kTexW, kTexH, kTexW, kTexH, 0, 0};
    StackJob job(list, view);
    TotSizeProgressDialog dlg(nullptr, area, job);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Gesamtbildgröße wird berechnet:");
    EXPECT_EQ(dlg.FormatText(), "%d von 4 Bildern ausgewertet");
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(dlg.Item(IDC_PROGRESS_END)->isHidden());
        EXPECT_EQ(CtrlText(dlg.Item(IDOK)), "&Für alle Bilder dieselbe Größe annehmen");
        EXPECT_EQ(CtrlText(dlg.Item(IDCANCEL)), "&Abbrechen");
    });
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_EQ(area.width, loopArea.width);
    EXPECT_EQ(area.height, loopArea.height);
    EXPECT_EQ(area.left, loopArea.left);
    EXPECT_EQ(area.top, loopArea.top);
    EXPECT_EQ(dlg.Job().LookedAt(), 4);
    // The sizes read stay with the list's entries.
    EXPECT_EQ(list.GetEntry(4).Width, kTexW);
}

TEST_F(JobDialogTest, SameSizeButtonSparesTheFileReads)
{
    for (const bool same : {false, true}) {
        ImageList list = TextureList(same ? "tsd_same" : "tsd_each", 6, -1);
        StackGeometry area{kTexW, kTexH, kTexW, kTexH, 0, 0};
        StackJob job(list, view);
        TotSizeProgressDialog dlg(nullptr, area, job);
        if (same)
            dlg.CmSameSize();
        EXPECT_EQ(dlg.Item(IDOK)->isEnabled(), !same);
        EXPECT_EQ(dlg.Execute(), IDOK);
        // Only the first frame's size has to be read when all are alike.
        EXPECT_EQ(dlg.Job().FilesRead(), same ? 1 : 5);
        EXPECT_EQ(list.GetEntry(5).Width, kTexW);
        EXPECT_EQ(list.GetEntry(5).Height, kTexH);
    }
}

TEST_F(JobDialogTest, CancelEndsTheTotalSizeDialogBetweenTwoSteps)
{
    // Many frames whose headers cannot be read: one file try per step.
    ImageList list;
    const std::string missing = TestTempPath("tsd_missing.fits");
    for (int p = 0; p < 3000; ++p) {
        list.SetEntry(p, missing);
        ImageListEntry e = MarkedEntry(p);
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    StackGeometry area{kTexW, kTexH, kTexW, kTexH, 0, 0};
    StackJob job(list, view);
    TotSizeProgressDialog dlg(nullptr, area, job);
    driver.Then([&](QWidget*) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.Job().LookedAt() > 0; }, 30000));
        ModalDriver::ClickCtrl(&dlg, IDCANCEL);
    });
    EXPECT_EQ(dlg.Execute(), IDCANCEL);
    EXPECT_LT(dlg.Job().LookedAt(), 2999);
    // A frame whose header could not be read keeps its unknown size.
    EXPECT_EQ(list.GetEntry(1).Width, 0);
}

}  // namespace ORV_UNITY_ID
