// The crop commands of the image window driven through their dialogs: the
// enabling of 18335 and 18337, the start values from a section, Cancel
// leaving everything, the size error shown before the dialog comes back,
// and a crop of a FITS frame that moves the sections through the
// adaptation dialog. Screenshots of both dialogs go to the artefacts folder.
#include "imagewin/CropController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <string>

#include "ImageWindowOpen.h"
#include "base/ArryDim.h"
#include "calib/MasterImages.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/CropEdit.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Pending events are handled first so that the picture shows the dialog laid out and painted.
// Saving is itself an expectation: a folder that cannot be written makes the test fail.
void Shot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// Fields of the crop dialog: left, right, top, bottom, then the box.
constexpr int kFields[4] = {1221, 1222, 1223, 1224};
// The check box that keeps the minimum image size automatically. Its state carries over between
// dialogs, so a test that depends on it sets it explicitly.
constexpr int kKeepMinimum = 1235;

class CropWindow : public ImageWindowTest {
protected:
    CropWindow() : ImageWindowTest(20502) {}
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // Opens a window with no file, the state in which there is no frame to crop.
    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        return view;
    }
    // Writes a star field 100 wide and 80 high and opens it; the margins and widths expected in
    // the tests are worked out from this size. Each test passes its own file name, so they do not
    // overwrite each other's frames.
    BitmapView* OpenFits(const char* name)
    {
        const std::string path = TestTempPath(name);
        EXPECT_EQ(WriteStarField(path, 100, 80, 6), nullptr);
        BitmapView* view = Open();
        EXPECT_TRUE(view->OpenImage(path));
        // The picture is thrown away; grabbing makes the view paint once before the test goes on.
        view->grab();
        return view;
    }
};

// Sets section 0 and makes it the active one. The arguments go start and width in x, then start
// and height in y, with step 1 in both directions.
void SetSection(ImageDocument& doc, uint32_t x, uint32_t w, uint32_t y, uint32_t h)
{
    const SubFieldRange s[2] = {{x, w, 1}, {y, h, 1}};
    doc.Sections().Set(0, s);
    doc.Sections().SetActive(0);
}

}  // namespace

TEST_F(CropWindow, EditIsAlwaysOpenAndTheSectionCommandNeedsAnActiveSection)
{
    BitmapView* empty = Open();
    BitmapView* plain = OpenFits("crop_plain.fits");
    BitmapView* section = OpenFits("crop_section.fits");
    SetSection(section->Document(), 10, 50, 5, 40);
    // The window with a frame but no section separates the two conditions: a loaded picture alone
    // must not enable the section command, while editing is possible even in the empty window.
    const struct {
        BitmapView* view;
        bool edit, fromSection;
    } rows[] = {{empty, true, false}, {plain, true, false}, {section, true, true}};
    for (const auto& r : rows) {
        EXPECT_TRUE(BitmapView::HandlesOwnCommand(CM_CROPEDIT));
        EXPECT_TRUE(BitmapView::HandlesOwnCommand(CM_CROPSECTION));
        CommandEnabler a(CM_CROPEDIT), b(CM_CROPSECTION);
        r.view->EnableCommand(a);
        r.view->EnableCommand(b);
        EXPECT_EQ(a.enabled, r.edit);
        EXPECT_EQ(b.enabled, r.fromSection);
    }
}

TEST_F(CropWindow, TheSectionGivesTheStartValuesAndCancelChangesNothing)
{
    BitmapView* view = OpenFits("crop_cancel.fits");
    ImageDocument& doc = view->Document();
    SetSection(doc, 10, 50, 5, 40);
    driver.Then([](QWidget* d) {
        EXPECT_EQ(CtrlText(d), "Eingangsbilder zuschneiden (Crop):");
        // The margins are what the section leaves over, in the order left, right, top, bottom. In
        // x: 10 and 100 - 10 - 50 = 40. In y, which counts from the bottom: top 80 - 5 - 40 = 35
        // and bottom 5.
        const char* values[4] = {"10", "40", "35", "5"};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(CtrlText(FindCtrl(d, kFields[k])), values[k]) << k;
        auto* keep = FindCtrlAs<QAbstractButton>(d, kKeepMinimum);
        // ASSERT leaves only this handler, not the test, so a missing box also means that the
        // click on Cancel below does not happen.
        ASSERT_NE(keep, nullptr);
        EXPECT_EQ(CtrlText(keep), "&Mindestgröße des Bildes automatisch einhalten");
        Shot(d, "crop_dialog");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    view->HandleCommand(CM_CROPSECTION, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(CurrentCrop(doc).IsZero());
    // No bad pixel map may appear either, since the crop is removed together with that map.
    EXPECT_TRUE(doc.Masters().badPixels.image.IsEmpty());
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 100u);
    EXPECT_EQ(doc.Sections().Get(0)[0].start, 10u);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(CropWindow, WithoutTheMinimumSizeAndAListMasterTheSizeIsRefusedAndAskedAgain)
{
    BitmapView* view = OpenFits("crop_refused.fits");
    driver.Then([](QWidget* d) {
        // With the box off, a left margin of 3 is refused, although it would leave 97 of the
        // frame's 100 columns. The window has no image list here.
        FindCtrlAs<QAbstractButton>(d, kKeepMinimum)->setChecked(false);
        SetCtrlText(FindCtrl(d, kFields[0]), "3");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // The second handler answers the repeated dialog; without it the command would wait for input
    // after the error box.
    driver.Then([](QWidget* d) {
        // Shown again with the values entered.
        EXPECT_EQ(CtrlText(FindCtrl(d, kFields[0])), "3");
        EXPECT_FALSE(FindCtrlAs<QAbstractButton>(d, kKeepMinimum)->isChecked());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    view->HandleCommand(CM_CROPEDIT, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Die resultierende Bildbreite ist kleiner als ein Pixel!"),
              std::string::npos);
    EXPECT_TRUE(CurrentCrop(view->Document()).IsZero());
}

TEST_F(CropWindow, ACropReadsTheFrameAgainAndMovesTheSections)
{
    BitmapView* view = OpenFits("crop_apply.fits");
    ImageDocument& doc = view->Document();
    // Starts at column 1, closer to the edge than the left margin of 2 used below, so moving it
    // along with the crop would give a negative start.
    const SubFieldRange s[2] = {{1, 20, 1}, {10, 20, 1}};
    doc.Sections().Set(1, s);
    driver.Then([](QWidget* d) {
        // The box is remembered for the session: on for this crop.
        FindCtrlAs<QAbstractButton>(d, kKeepMinimum)->setChecked(true);
        SetCtrlText(FindCtrl(d, kFields[0]), "2");
        SetCtrlText(FindCtrl(d, kFields[1]), "3");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // This dialog follows because the document has a section to move; a window without sections
    // and list is not asked.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(CtrlText(d), "Ausrichtung und Ausschnitte korrigieren nach Crop-Änderung:");
        // The alignment item is disabled, as no image list is open, but it is still checked like
        // the other two. Enabled and checked are therefore tested separately.
        const struct {
            int id;
            const char* text;
            bool enabled;
        } items[] = {{1231, "&Ausrichtung der Bilder an die neue Crop-Einstellung anpassen?", false},
                     {1232,
                      "Ausschnitte so &verschieben, dass sie nach der Crop-Änderung noch den gleichen Bildbereich "
                      "zeigen?",
                      true},
                     {1233, "Ausschnitte an der &Crop-Kante abschneiden?\n   (Verhindert ungültige Einträge.)", true}};
        for (const auto& i : items) {
            auto* box = FindCtrlAs<QAbstractButton>(d, i.id);
            ASSERT_NE(box, nullptr) << i.id;
            EXPECT_EQ(CtrlText(box), i.text);
            EXPECT_EQ(box->isEnabled(), i.enabled) << i.id;
            EXPECT_TRUE(box->isChecked()) << i.id;
        }
        Shot(d, "crop_adaptation_dialog");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_CROPEDIT, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    // 100 columns less the margins 2 and 3 leave 95, which shows that the frame was read again
    // with the new crop.
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 95u);
    // Moving by the left margin would give 1 - 2 = -1; the start stops at 0 and the count remains
    // 20.
    EXPECT_EQ(doc.Sections().Get(1)[0].start, 0u);
    EXPECT_EQ(doc.Sections().Get(1)[0].count, 20u);
    EXPECT_EQ(CurrentCrop(doc).right, 3);
    EXPECT_TRUE(view->Frame()->StateRequest(-1)) << "marked modified";
}

// 18336 removes the map only after the crop went back to none; the frame
// is then read at its full size.
TEST_F(CropWindow, RemovingTheMapTakesTheCropBackAndReadsTheFrameAgain)
{
    BitmapView* view = OpenFits("crop_remove.fits");
    ImageDocument& doc = view->Document();
    // Sets the crop directly, without dialogs, so the driver's count stays at zero and the check
    // after the command speaks for the command alone.
    ASSERT_TRUE(ApplyCropMargins(doc, CropMargins{2, 3, 0, 0}));
    ASSERT_EQ(doc.GetImageArray()->GetDimSize(0), 95u);
    CommandEnabler ce(CM_BADPIXREMOVE);
    view->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);
    view->HandleCommand(CM_BADPIXREMOVE, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 0);  // nothing to adapt: no sections, no list
    // The map is gone and the width is back from 95 to 100; one without the other would leave the
    // document and its picture out of step.
    EXPECT_FALSE(doc.Masters().badPixels.HasImage());
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 100u);
}

}  // namespace ORV_UNITY_ID
