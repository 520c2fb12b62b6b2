// The image window's automatic alignment offscreen: "Bilder &ausrichten..."
// from the settings dialog through the alignment job to the result window
// (a screenshot goes to build/tests/artefacts/), the dialog's states by
// caller mode, its returns to the dialog, the alignment messages, the
// rating weights and the correction after a change of image size.
#include "imagewin/BitmapView.h"
#include "ImageWindowOpen.h"
#include "imagedoc/AlignSetup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>

#include "align/StarField.h"
#include "align/Trans.h"
#include "data/UnknownFile.h"
#include "imagedoc/AlignJob.h"
#include "image/FitsWriter.h"
#include "imagewin/AlignMessages.h"
#include "imagewin/AutoMatchDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "support/AlignGridError.h"
#include "support/CaseNames.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// The edge length in pixels of the square test frames. GridError measures over the same square,
// and the quarter section in the last test is derived from it, so a change moves all of them
// together.
constexpr int32_t kSize = 400;
constexpr double kSky = 1000.0, kNoise = 5.0;

// Both members share one index: truths[f] is the transform that was drawn into the file of list
// entry f. The master is included at 0 with no shift and no rotation, so five frames give six
// entries and f needs no offset.
struct Frames {
    ImageList list;
    std::vector<TRANS> truths;
};

// A master and `frames` frames of one seeded field with known sub-pixel
// shifts and small rotations (frame 0 the master); blank frames have no stars.
Frames WriteFrames(const std::string& stem, int frames, bool blank = false)
{
    // The catalogue is made once and reused for every frame, so all frames show the same stars.
    // Its positions are relative to the image centre.
    const std::vector<FieldStar> catalogue = StarCatalogue(812, 90, kSize / 2.0 - 12.0, kSky, kNoise);
    // The fixed seed repeats the same draws in each run. Which draw becomes x, y or the angle
    // depends on the order in which the compiler evaluates the arguments below, but the tests
    // compare with the stored truth and not with fixed numbers.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> shift(-12.0, 12.0), turn(-0.8, 0.8);
    Frames out;
    // The loop includes the upper bound because file 0 is the master: frames = 5 writes six files,
    // _0 to _5.
    for (int f = 0; f <= frames; ++f) {
        TRANS truth;
        truth.SetRotScale(f ? shift(rng) : 0.0, f ? shift(rng) : 0.0, f ? turn(rng) * M_PI / 180.0 : 0.0, 1.0);
        StarField field(kSize, kSize, kSky, kNoise, 300 + f);
        const double half = kSize / 2.0;
        for (const FieldStar& s : catalogue) {
            if (blank)
                break;
            // A copy, because TransApply changes the coordinates in place and the catalogue is
            // needed unchanged for the next frame.
            FieldStar i = s;
            // The transform is applied while the position is still relative to the centre, so the
            // frame turns about its middle. The truth therefore leads from the master's position
            // to the frame's.
            TransApply(truth, i.x, i.y, 1);
            // Stars that end up less than 8 pixels from the border are left out. With half = 200
            // the limit is 192: a star at x = 185 shifted by 10 lands at 195 and is skipped in
            // this frame, though the master still shows it.
            if (std::fabs(i.x) > half - 8 || std::fabs(i.y) > half - 8)
                continue;
            // From centred to pixel coordinates: -100 becomes 100. This must follow the border
            // test, which expects centred values.
            i.x += half, i.y += half;
            field.AddStar(i);
        }
        const StarPlane plane = field.Render();
        const std::string path = TestTempPath(stem + "_" + std::to_string(f) + ".fits");
        // The writer returns an error text, so nullptr means success. The callback ignores the
        // plane number because one plane is written, and it copies the whole plane at once: 400 x
        // 400 samples of 2 bytes, 320000 bytes.
        EXPECT_EQ(WriteFitsPlanes(path.c_str(), kSize, kSize, 1, false, false, [&](int, void* samples) {
            std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSize * kSize);
        }, nullptr), nullptr);
        // The entry is created with its file name first, then its data is replaced by defaults
        // carrying its own number. The frames thus start out unaligned.
        out.list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        out.list.PutEntry(f, e);
        out.truths.push_back(truth);
    }
    out.list.Master_Index = 0;
    return out;
}

// Mean distance over a grid of points between the entry's transform and the truth.
double GridError(const TRANS& got, const TRANS& truth)
{
    return align_grid::GridError(got, truth, kSize, kSize);
}

// When no control is found under the id the answer is false, the same as for a disabled control.
bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}
// isHidden looks at the control's own state, whereas isVisible would also be false whenever a
// parent is not on screen. The answer therefore tells whether the dialog hid this control.
bool Visible(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && !w->isHidden();
}
// The cast to QAbstractButton lets one helper serve both check boxes and radio buttons. A missing
// control reads as not checked.
bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

// The fixture for the alignment tests. A test queues its dialog steps with driver.Then and its box
// answers in prompts before it starts a command, because the dialogs are answered while that call
// or the following wait is still running. The steps are used in the order in which they were
// queued.
class AlignWindowTest : public ImageWindowTest {
protected:
    AlignWindowTest()
    {
        client.resize(900, 700);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // Opens the window on the master's file and then replaces the document's list by a copy of the
    // prepared one. The caller's list stays as it was, whatever the window does to its own. The
    // threshold is set here so that the star counts do not hang on the default settings.
    BitmapView* Open(const Frames& frames)
    {
        BitmapView* view = OpenImageWindow(client, counter, frames.list.Name(0), 400, 300)->ImageView();
        view->Document().List() = frames.list;
        view->Document().Alignment().matchSettings.detection.threshold = 5.0;
        return view;
    }
};

} // namespace

TEST_F(AlignWindowTest, AlignImagesRunsFromTheDialogToTheResultWindow)
{
    const Frames frames = WriteFrames("aw_run", 5);
    BitmapView* view = Open(frames);
    view->Document().Alignment().matchSettings.scalingMode = 3;
    std::string shownLog;
    // The first of two steps: it confirms the settings dialog, and the next one handles the result
    // window. Checking the button text here ties 19339 to OK, which other tests click by number
    // alone.
    driver.Then([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Bilder automatisch ausrichten:");
        EXPECT_EQ(CtrlText(FindCtrl(dialog, 19339)), "&Ok");
        ModalDriver::ClickCtrl(dialog, 19339);
    });
    driver.Then([&](QWidget* result) {
        EXPECT_EQ(result->windowTitle().toStdString(), "Ausrichtungs-Ergebnis");
        // Lets pending layout and paint events run first, so that the picture shows the finished
        // window.
        QApplication::processEvents();
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(dir);
        EXPECT_TRUE(result->grab().save(dir + "/align_result_window.png"));
        // The texts of all edit fields are joined because the check below only searches for lines.
        // They have to be read before the click that closes the window.
        for (QPlainTextEdit* edit : result->findChildren<QPlainTextEdit*>())
            shownLog += FromQ(edit->toPlainText());
        ModalDriver::ClickCtrl(result, IDCANCEL);
    });
    view->HandleCommand(CM_ALIGN, 0, nullptr);
    // The work goes on after the command has returned, so the test waits until both dialogs have
    // been handled, at most 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driver.Acted() == 2; }, 30000));
    QApplication::processEvents();

    const ImageList& list = view->Document().List();
    double sum = 0.0;
    // Starts at 1 because the master is the reference and has no match of its own.
    for (int f = 1; f <= 5; ++f) {
        const ImageListEntry e = list.GetEntry(f);
        EXPECT_TRUE(e.Select & ImageListEntry::kMatched) << f;
        // The truths include the master at 0, so the list index fits directly. The error is in
        // pixels, and less than a tenth of a pixel is demanded of every single frame, not just of
        // the mean.
        const double error = GridError(e.Trans, frames.truths[static_cast<size_t>(f)]);
        EXPECT_LT(error, 0.1) << f;
        sum += error;
    }
    std::cout << "[ accuracy ] 5 frames: mean grid error " << sum / 5 << " px\n";
    // The title counts the frames as the alignment left them selected.
    const std::string title = FromQ(client.subWindowList().value(0)->windowTitle());
    // The count is compared only for an active list of more than one image. With six frames still
    // selected, the title has to contain "(6 ausgewählt)".
    if (list.Is_Active && list.Count() > 1) {
        EXPECT_NE(title.find("(" + std::to_string(list.CountSelected(false)) + " ausgewählt)"), std::string::npos)
            << title;
    }
    // The master's star values came back; the result window showed one line per frame.
    EXPECT_GT(list.GetEntry(0).N, 50);
    for (int f = 0; f <= 5; ++f) {
        // The log shows the bare file name behind a number that counts from 1, so frame 0 is
        // looked up as "1: aw_run_0.fits: ". If the name had no slash, npos + 1 would be 0 and the
        // whole name would be used.
        const std::string name = list.Name(f).substr(list.Name(f).find_last_of('/') + 1);
        EXPECT_NE(shownLog.find(std::to_string(f + 1) + ": " + name + ": "), std::string::npos) << shownLog;
    }
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(AlignWindowTest, CtrlAOpensTheSettingsOnlyWithAFrameBesidesTheMaster)
{
    const Frames frames = WriteFrames("aw_key", 1);
    BitmapView* view = Open(frames);
    view->setFocus();
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bilder automatisch ausrichten:");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return driver.Acted() == 1; }, 30000));
    // With the master alone nothing opens.
    view->Document().List().RemoveEntry(1);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    // The counter runs on through the test, so an unchanged 1 means that the second key press
    // brought up no dialog for the driver.
    EXPECT_EQ(driver.Acted(), 1);
}

// The blank frames hold sky and noise but no stars. A single AutoMatchSetup call goes through
// three openings of the dialog: OK fails with the first box, the analysis button 19340 fails with
// the second, and Cancel finally ends the call with false.
TEST_F(AlignWindowTest, TooFewMasterStarsReturnToTheDialog)
{
    const Frames frames = WriteFrames("aw_blank", 1, true);
    BitmapView* view = Open(frames);
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, 19339); });
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, 19340); });
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDCANCEL); });
    // A copy by value taken before the call, so the comparison after Cancel has the old settings
    // and not a reference to the live ones.
    const MatchSettings before = view->Document().Alignment().matchSettings;
    EXPECT_FALSE(view->Aligner().AutoMatchSetup(true, 0));
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Im Masterframe konnten nicht genügend Sterne identifiziert werden!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Achtung:");
    EXPECT_EQ(prompts.Boxes()[1].text,
              "Im Master konnten mit den aktuellen Einstellungen keine Sterne identifiziert werden.\n(Farbebenen, "
              "Schwelle und Filtereinstellung überprüfen!)");
    EXPECT_EQ(prompts.Boxes()[1].caption, "Master ausrichten:");
    // Cancel keeps options, scale mode and minimum star count.
    EXPECT_EQ(view->Document().Alignment().matchSettings.flags, before.flags);
    EXPECT_EQ(view->Document().Alignment().matchSettings.scalingMode, before.scalingMode);
    EXPECT_EQ(view->Document().Alignment().matchSettings.minStars, before.minStars);
}

// The first opening analyses the master, the second accepts the result with the box that forbids a
// new analysis. Both happen within one AutoMatchSetup call, which returns true because it ends
// with OK.
TEST_F(AlignWindowTest, AnalysingTheMasterReportsItsStarsAndOkKeepsThemWithoutANewDetection)
{
    const Frames frames = WriteFrames("aw_analyse", 1);
    BitmapView* view = Open(frames);
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, 19340); });
    int32_t found = 0;
    driver.Then([&](QWidget* dialog) {
        // Read at the second opening, when the analysis has already stored its stars in the
        // document.
        found = view->Document().Alignment().masterStars.Count();
        // "Master nicht erneut analysieren": OK takes the stars found.
        FindCtrlAs<QAbstractButton>(dialog, 19316)->setChecked(true);
        // A threshold this high makes a new detection show itself: it would hardly return the same
        // number of stars. The equal count after the call therefore means that the stars found
        // earlier were kept.
        view->Document().Alignment().matchSettings.detection.threshold = 1000.0;
        ModalDriver::ClickCtrl(dialog, 19339);
    });
    EXPECT_TRUE(view->Aligner().AutoMatchSetup(true, 0));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Master ausrichten:");
    // rfind with start position 0 yields 0 only if the text begins with the sentence. What follows
    // it in the box is left open.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("Im Master wurden " + std::to_string(found) + " Sterne identifiziert.", 0),
              0u)
        << prompts.Boxes()[0].text;
    EXPECT_GT(found, 50);
    EXPECT_EQ(view->Document().Alignment().masterStars.Count(), found);
    // The box is clear again at the next opening.
    driver.Then([](QWidget* dialog) {
        EXPECT_FALSE(Checked(dialog, 19316));
        ModalDriver::ClickCtrl(dialog, IDCANCEL);
    });
    EXPECT_FALSE(view->Aligner().AutoMatchSetup(true, 0));
    // Without force, enough known stars answer at once.
    EXPECT_TRUE(view->Aligner().AutoMatchSetup(false, 0));
}

namespace {

// The expected dialog state for one caller mode. box19323 and box19324 stand for visibility, while
// box19325 and the other flags stand for being enabled. radios covers the two controls 19329 and
// 19332 together.
struct ModeCase {
    const char* name;
    int mode;
    const char* caption;
    bool radios, keepBox, limitEdit, minEdit, criteriaButton, box19323, box19324, box19325;
};

// GoogleTest uses this to print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name; }

class AutoMatchModes : public AlignWindowTest, public testing::WithParamInterface<ModeCase> {};

} // namespace

TEST_P(AutoMatchModes, TheCallersModeShapesTheDialog)
{
    const ModeCase& c = GetParam();
    // The case name is part of the file stem, so the cases do not overwrite each other's frames.
    const Frames frames = WriteFrames(std::string("aw_mode_") + c.name, 2);
    BitmapView* view = Open(frames);
    // Leaves the list without an upper end for the block, so the dialog has to fall back on the
    // list length. That is 3 here, the master and two frames, as expected in control 19307.
    view->Document().List().RangeLast = 0;
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(Enabled(d, 19329), c.radios);
        EXPECT_EQ(Enabled(d, 19332), c.radios);
        EXPECT_EQ(Enabled(d, 19316), c.keepBox);
        EXPECT_EQ(Enabled(d, 19303), c.limitEdit);
        EXPECT_EQ(Enabled(d, 19305), c.minEdit);
        EXPECT_EQ(Enabled(d, 19341), c.criteriaButton);
        EXPECT_EQ(Visible(d, 19323), c.box19323);
        EXPECT_EQ(Visible(d, 19324), c.box19324);
        // Template mode with bit 3 presets the master's correction.
        if (c.box19324) {
            EXPECT_TRUE(Checked(d, 19324));
        }
        EXPECT_EQ(Enabled(d, 19325), c.box19325);
        // Green is the plane when none is set; the block opens as 1 .. list length.
        EXPECT_TRUE(Checked(d, 19321));
        EXPECT_EQ(CtrlText(FindCtrl(d, 19306)), "1");
        EXPECT_EQ(CtrlText(FindCtrl(d, 19307)), "3");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // Clears all three bits under 0x700 so that no plane is chosen, which is the situation where
    // box 19321 has to come up checked. It must happen before the call below, which opens the
    // dialog.
    view->Document().Alignment().matchSettings.flags &= ~0x700u;
    EXPECT_FALSE(view->Aligner().AutoMatchSetup(true, c.mode));
}

// The mode is tested as a set of bits: 12 is binary 1100, so bit 3 is set and the box 19324 is
// both shown and checked. The lambda turns the name into the test's suffix, which is why the names
// contain only letters.
INSTANTIATE_TEST_SUITE_P(
    Modes, AutoMatchModes,
    testing::Values(
        ModeCase{"List", 0, "Bilder automatisch ausrichten:", true, true, true, true, true, true, false, true},
        ModeCase{"StarsOnly", 2, "Bilder automatisch ausrichten:", false, false, false, false, false, true, false,
                 true},
        ModeCase{"Manual", 1, "Bilder automatisch ausrichten:", true, true, true, true, false, true, false, true},
        ModeCase{"TemplateWithMaster", 12, "Bilder ausrichten mit Verzeichnungskorrekturvorlage", true, true, true,
                 true, true, false, true, false}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The messages are told apart by their answers: 17 for a list request or note that was handled, 0
// for the stacked code sent without a note, and 1 for the result message.
TEST_F(AlignWindowTest, AlignMessagesAnswerByCode)
{
    const Frames frames = WriteFrames("aw_msg", 2);
    BitmapView* view = Open(frames);
    ImageList& list = view->Document().List();
    EXPECT_EQ(SendMessageTo(view, UM_ALIGNIMAGE, ALIGN_STACKED, 0), 0);
    AlignListRequest request;
    EXPECT_EQ(SendPayloadTo(view, UM_ALIGNIMAGE, ALIGN_LIST, request), 17);
    // The request comes back with the address of the window's own list, not of a copy, so the
    // receiver works on live entries.
    EXPECT_EQ(request.list, &list);

    // A frame aligned while stacking fills an unaligned entry only.
    AlignEntryNote note{list.GetEntry(1), list.Name(1)};
    note.entry.X = 512;
    note.entry.Trans.A = 2.0;
    note.entry.Mismatch = 300;
    EXPECT_EQ(SendPayloadTo(view, UM_ALIGNIMAGE, ALIGN_STACKED, note), 17);
    EXPECT_EQ(list.GetEntry(1).X, 512);
    EXPECT_EQ(list.GetEntry(1).Mismatch, 300);
    note.entry.X = 1024;
    // The same note with another X is sent again. The entry counts as aligned since the first
    // note, so it keeps 512.
    SendPayloadTo(view, UM_ALIGNIMAGE, ALIGN_STACKED, note);
    EXPECT_EQ(list.GetEntry(1).X, 512);

    // The master's star values.
    AlignEntryNote master{list.GetEntry(0), list.Name(0)};
    master.entry.N = 77;
    master.entry.FWHM = 2.5;
    EXPECT_EQ(SendPayloadTo(view, UM_ALIGNRESULT, 1, master), 1);
    EXPECT_EQ(list.GetEntry(0).N, 77);
    EXPECT_EQ(list.GetEntry(0).FWHM, 2.5);
    // Whether results are welcome: yes, and nothing is shown.
    EXPECT_EQ(SendMessageTo(view, UM_ALIGNRESULT, 0, 0), 1);
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(AlignWindowTest, RatingWeightsAreStoredOnOk)
{
    const Frames frames = WriteFrames("aw_weights", 2);
    BitmapView* view = Open(frames);
    // Cancel has to come first: it expects the untouched defaults 1.0 and 10.0, which the pass
    // with OK overwrites by 2.5 and 42.
    for (const bool ok : {false, true}) {
        driver.Then([&](QWidget* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), "Koeffizienten für die Beiträge zur Match-Bewertung:");
            // Six values, then the unmark box and the block rows (1221 + k, 1231 + k).
            SetCtrlText(FindCtrl(d, 1221), "2.5");
            // The order of the fields is not that of the array: 1221 ends up in criteria[1], but
            // 1226, the last of the six, in criteria[0].
            SetCtrlText(FindCtrl(d, 1226), "42");
            FindCtrlAs<QAbstractButton>(d, 1237)->setChecked(true);
            EXPECT_TRUE(Enabled(d, 1238));
            FindCtrlAs<QAbstractButton>(d, 1238)->setChecked(true);
            SetCtrlText(FindCtrl(d, 1229), "2");
            SetCtrlText(FindCtrl(d, 1230), "3");
            ModalDriver::ClickCtrl(d, ok ? IDOK : IDCANCEL);
        });
        // The bit starts clear in both passes, so finding it set afterwards shows that this pass's
        // OK stored it.
        view->Document().Alignment().matchSettings.flags &= ~0x2u;
        EXPECT_EQ(view->Aligner().AskWeights(true), ok);
        const MatchSettings& ms = view->Document().Alignment().matchSettings;
        EXPECT_EQ(ms.criteria[1], ok ? 2.5 : 1.0);
        EXPECT_EQ(ms.criteria[0], ok ? 42.0 : 10.0);
        EXPECT_EQ((ms.flags & 0x2) != 0, ok);
        EXPECT_EQ(view->Document().List().IsBlockActive(), ok);
    }
    EXPECT_EQ(view->Document().List().RangeFirst, 2);
    EXPECT_EQ(view->Document().List().RangeLast, 3);
    // From the settings dialog the block rows stay disabled.
    driver.Then([](QWidget* d) {
        EXPECT_FALSE(Enabled(d, 1238));
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_FALSE(view->Aligner().AskWeights(false));
}

// The factor 2 is typed into 1276. Shifts, section starts and section counts double with it, for
// example -512 to -1024 and a section of 10, 100 to 20, 200.
TEST_F(AlignWindowTest, ResizeCorrectionScalesAlignmentsSizesAndSections)
{
    const Frames frames = WriteFrames("aw_resize", 2);
    BitmapView* view = Open(frames);
    ImageList& list = view->Document().List();
    ImageListEntry e = list.GetEntry(1);
    e.X = 256;
    e.Y = -512;
    e.Width = 400;
    e.Height = 400;
    list.PutEntry(1, e);
    const SubFieldRange section[2] = {{10, 100, 1}, {20, 50, 1}};
    view->Document().Sections().Set(2, section);
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Ausrichtungen korrigieren nach Größenänderung");
        EXPECT_TRUE(Checked(d, 1279));
        SetCtrlText(FindCtrl(d, 1276), "2");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_ALIGNRESIZE, 0, nullptr);
    EXPECT_EQ(list.GetEntry(1).X, 512);
    EXPECT_EQ(list.GetEntry(1).Y, -1024);
    // The stored size is not scaled to 800 but reset to 0.
    EXPECT_EQ(list.GetEntry(1).Width, 0);
    const SubFieldRange* scaled = view->Document().Sections().Get(2);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled[0].start, 20u);
    EXPECT_EQ(scaled[0].count, 200u);
    EXPECT_EQ(scaled[1].start, 40u);
    EXPECT_EQ(scaled[1].count, 100u);
}

namespace {

// Both answers make the window reply 17 to the job, so the reply does not tell whether the data
// was taken over. Only the stored flag separates the cases.
struct DuplicateCase {
    const char* name;
    int answer;         // to the question
    intptr_t expected;  // the window's answer to the job
    bool stored;
};

std::ostream& operator<<(std::ostream& os, const DuplicateCase& c) { return os << c.name; }

class AlignDuplicateEntry : public AlignWindowTest, public testing::WithParamInterface<DuplicateCase> {};

} // namespace

TEST_P(AlignDuplicateEntry, AMovedEntryThatExistsTwiceIsStoredOnlyWhenTheUserAgrees)
{
    const DuplicateCase& c = GetParam();
    const Frames frames = WriteFrames(std::string("aw_dup_") + c.name, 1);
    BitmapView* view = Open(frames);
    // Has to run before the job is set up, since the job receives a copy of the stars found here.
    ASSERT_GT(DetectMasterStars(view->Document(), &view->Document().Alignment().matchSettings.detection, nullptr, true, 2), 50);
    // The job's own copy of the list; meanwhile the window's list holds the
    // frame twice under other numbers.
    AlignJob job(view->Document().View().ownParams, frames.list);
    job.settings = view->Document().Alignment().matchSettings;
    job.settings.scalingMode = 3;
    job.masterStars = view->Document().Alignment().masterStars;
    job.index = 1;
    ASSERT_TRUE(job.reader.Open(frames.list.Name(1).c_str(), 0, true, FileKindUnknown));
    ImageList& own = view->Document().List();
    // Puts the file at positions 1 and 2 with the numbers 5 and 6, while the job knows it at
    // position 1 with number 1. Neither copy matches the job's entry, and the name alone fits
    // both, which forces the question.
    for (int copy = 0; copy < 2; ++copy) {
        ImageListEntry e = frames.list.GetEntry(1);
        e.Number = 5 + copy;
        own.SetEntry(1 + copy, frames.list.Name(1));
        own.PutEntry(1 + copy, e);
    }
    prompts.QueueAnswer(c.answer);
    EXPECT_EQ(view->Aligner().AlignFrame(job), c.expected);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler beim Ausrichten von:");
    EXPECT_EQ(prompts.Boxes()[0].text,
              frames.list.Name(1) +
                  ":\n\nDieser Eintrag befindet sich nicht mehr an seiner ursprünglichen Position und ist zudem "
                  "mehrfach vorhanden, so dass er nicht mehr eindeutig identifiziert werden kann!\n\n"
                  "Ausrichtungsdaten in den ersten gefunden Eintrag übernehmen?");
    // After Yes the first copy holds the measured transform, close to the truth. After No it still
    // has its default one, whose error has to be 0.1 or more.
    EXPECT_EQ(GridError(own.GetEntry(1).Trans, frames.truths[1]) < 0.1, c.stored);
    // The second copy is never touched.
    EXPECT_TRUE(own.GetEntry(2).IsIdentity());
}

INSTANTIATE_TEST_SUITE_P(Answers, AlignDuplicateEntry,
                         testing::Values(DuplicateCase{"Yes", IDYES, 17, true}, DuplicateCase{"No", IDNO, 17, false}),
                         [](const testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

TEST_F(AlignWindowTest, ASectionOfAQuarterDetectsFourTimesTheStarLimitAndKeepsTheStoredOne)
{
    const Frames frames = WriteFrames("aw_quarter", 1);
    BitmapView* view = Open(frames);
    ImageDocument& doc = view->Document();
    // Half the width and half the height: 200 x 200 of 400 x 400 pixels, a quarter of the area.
    // The star limit of 10 is therefore raised to 40 for the detection.
    const SubFieldRange quarter[2] = {{0, kSize / 2, 1}, {0, kSize / 2, 1}};
    doc.Sections().Set(2, quarter);
    doc.Sections().SetActive(2);
    ASSERT_TRUE(doc.Sections().HasActiveSubField());
    doc.Alignment().matchSettings.detection.maxStars = 10;
    driver.Then([](QWidget* d) {
        EXPECT_TRUE(Enabled(d, 19312));
        FindCtrlAs<QAbstractButton>(d, 19312)->setChecked(true);
        ModalDriver::ClickCtrl(d, 19340);
    });
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    EXPECT_FALSE(view->Aligner().AutoMatchSetup(true, 0));
    EXPECT_EQ(doc.Alignment().masterStars.settings.maxStars, 40);
    EXPECT_EQ(doc.Alignment().masterStars.Count(), 40);
    // The larger limit belongs to this detection alone. Were it written back, the next analysis
    // would multiply it again.
    EXPECT_EQ(doc.Alignment().matchSettings.detection.maxStars, 10);
    // The report counts the stars inside the section too.
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // With an active section the sentence goes on after "identifiziert" with a comma and the
    // second count, where the report without a section ends in a full stop.
    const std::string inside = ", " + std::to_string(doc.Alignment().masterStars.sectionCount) +
                               " davon im aktuell eingestellten Ausschnitt.";
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("Im Master wurden 40 Sterne identifiziert" + inside, 0), 0u)
        << prompts.Boxes()[0].text;
}

}  // namespace ORV_UNITY_ID
