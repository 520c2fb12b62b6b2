// The convert command in the image window, offscreen: the options dialog and
// the target choice scripted, the frames of the window's list written by the
// modeless job dialog into the chosen folder; a Bayer image at scale 2x is
// refused and the dialog shown again; a section that would change the Bayer
// pattern is enlarged when the user agrees.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <string>
#include <sys/stat.h>

#include "ImageWindowOpen.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ConvertCommand.h"
#include "imagedoc/ConvertJob.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/CnvProgressDialog.h"
#include "imagewin/ConvertDialog.h"
#include "imagewin/ImageWindowCommands.h"
#include "calib/MasterImages.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ListWindow.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

// Size of the frames written by WriteFrames; the expected pixel values and section sizes in the
// tests depend on it.
constexpr int kW = 64, kH = 48;

// Uses stat, so a directory of that name counts as existing too.
bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Three grey frames of a ramp; frame f adds 1000 (f + 1).
ImageList WriteFrames(const std::string& tag)
{
    ImageList list;
    for (int f = 0; f < 3; ++f) {
        const std::string path = TestTempPath("conv_" + tag + std::to_string(f) + ".fits");
        // The callback fills one plane of 16-bit samples, row by row with x running fastest. The
        // largest value, 3000 + 7 * 63 + 3 * 47 = 3582, fits easily. Since x, y and the frame
        // number each have their own weight, a read-back pixel shows a wrong frame or a shifted
        // origin.
        const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
            auto* s = static_cast<uint16_t*>(samples);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    s[y * kW + x] = static_cast<uint16_t>(1000 * (f + 1) + 7 * x + 3 * y);
        }, nullptr);
        EXPECT_EQ(error, nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = MarkedEntry(f);
        list.PutEntry(f, e);
    }
    list.Master_Index = 0;
    list.Is_Active = true;
    return list;
}

// Expected output path: the frame's name without folder and extension, placed in dir. A frame
// "/t/conv_plain0.fits" gives dir + "/conv_plain0.fits". Without a slash find_last_of returns
// npos, and npos + 1 wraps to 0, so the whole name is used.
std::string OutName(const std::string& dir, const std::string& frame)
{
    std::string stem = frame.substr(frame.find_last_of('/') + 1);
    return dir + "/" + stem.substr(0, stem.rfind('.')) + ".fits";
}

class ConvertCommandTest : public ImageWindowTest {
protected:
    ConvertCommandTest()
    {
        client.resize(900, 700);
        client.show();
    }
    // A scripted dialog that never appeared or never closed shows up here, whichever test queued
    // it.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* OpenWithList(const ImageList& list) { return OpenListWindow(client, counter, list); }

    // Returns an empty folder under the test's temporary path. Removing the old one first matters,
    // because files left by an earlier run would otherwise pass for output of this one.
    std::string OutDir(const std::string& name)
    {
        const std::string dir = TestTempPath(name);
        QDir(QString::fromStdString(dir)).removeRecursively();
        mkdir(dir.c_str(), 0755);
        return dir;
    }

    // The job dialog runs modeless and closes itself at the end.
    void WaitForTheJob()
    {
        // Polls while events are processed, for up to 30 seconds, until no progress dialog is left
        // among the application's widgets. It is satisfied at once if none exists, so it must be
        // called after the command that starts the job.
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                for (QWidget* w : QApplication::allWidgets())
                    if (dynamic_cast<CnvProgressDialog*>(w))
                        return false;
                return true;
            },
            30000));
        QApplication::processEvents();
    }
};

// A control that is not found counts as not checked, so an EXPECT_TRUE on the result also covers
// its existence.
bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

// Reads the first image of the file and hands back the channel count through channels. A failed
// open is reported with the iterator's error text, but the function goes on, so callers check the
// size with ASSERT before they look at pixels.
Arry ReadBack(const std::string& path, int32_t& channels)
{
    ImageFileIter it;
    Arry image;
    EXPECT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << path << ": " << it.ErrorText();
    EXPECT_TRUE(it.ReadInto(image));
    channels = it.channels;
    return image;
}

uint16_t Red(const Arry& image, uint32_t x, uint32_t y)
{
    return static_cast<uint16_t>(PixelAt(image, static_cast<int>(x), static_cast<int>(y)).Red());
}

} // namespace

TEST_F(ConvertCommandTest, EveryFrameOfTheListIsWrittenIntoTheChosenFolder)
{
    const ImageList list = WriteFrames("plain");
    BitmapView* view = OpenWithList(list);
    const std::string dir = OutDir("konvertiert_plain");

    // The handler runs inside HandleCommand, while the options dialog is open. The captures by
    // reference stay valid because the test function is still on the stack then.
    driver.Then([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bilder konvertieren");
        // A colour view: no Bayer box; no section: no section box; the
        // boxes of stacking options are hidden.
        EXPECT_FALSE(FindCtrl(w, 19220)->isEnabled());
        EXPECT_FALSE(FindCtrl(w, 19212)->isEnabled());
        EXPECT_FALSE(FindCtrl(w, 19215)->isVisible());
        EXPECT_TRUE(FindCtrl(w, 19219)->isVisible());
        EXPECT_TRUE(Checked(w, 19219));
        EXPECT_TRUE(Checked(w, 19228));
        const QString shots = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(shots);
        EXPECT_TRUE(w->grab().save(shots + "/convert_options_dialog.png", "PNG"));
        ModalDriver::ClickCtrl(w, IDC_CONVERT_OK);
    });
    // The target question wants a file name, but only its folder counts: the frames are written
    // under their own names, and the last part of the test checks that egal.fits was not created.
    prompts.QueueFiles({dir + "/egal.fits"}, 1);
    view->HandleCommand(CM_CONVERT, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    const FileQuestion& asked = prompts.FileQuestions()[0].question;
    EXPECT_EQ(asked.caption, kConvertTargetCaption);
    // Folder and name are joined before searching, so the suggested target may stand in either
    // part.
    EXPECT_NE((asked.folder + "/" + asked.fileName).find(kConvertTargetName), std::string::npos)
        << asked.folder << " | " << asked.fileName;
    WaitForTheJob();
    // The streamed text is evaluated only when the check fails, that is when there is a box, so
    // front() is not called on an empty list.
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;

    for (int f = 0; f < 3; ++f) {
        int32_t channels = 0;
        const Arry image = ReadBack(OutName(dir, list.Name(f)), channels);
        ASSERT_EQ(image.GetDimSize(0), uint32_t(kW));
        // Pixel (10, 5) holds 7 * 10 + 3 * 5 = 85 above the frame's base, so the files must read
        // 1085, 2085 and 3085 in list order.
        EXPECT_EQ(Red(image, 10, 5), 1000 * (f + 1) + 70 + 15) << f;
    }
    EXPECT_FALSE(Exists(dir + "/egal.fits"));
    EXPECT_EQ(view->OwnList()->StackOptions, 0x80);
}

TEST_F(ConvertCommandTest, BayerImagesAtScaleTwoAreRefusedAndTheDialogShownAgain)
{
    const ImageList list = WriteFrames("bayer2x");
    BitmapView* view = OpenWithList(list);
    view->Document().View().ownParams.format = 0x71;
    // Clearing the flag turns decoding off, which together with the format above leaves the view
    // showing the raw mosaic. The complement is an int, so the cast brings it back to the width of
    // the flags.
    view->Document().View().ownParams.correctionFlags &= static_cast<uint16_t>(~kCorrDebayer);

    driver.Then([](QWidget* w) {
        // An undecoded mosaic is saved as a Bayer image unless the user says no.
        EXPECT_TRUE(FindCtrl(w, 19220)->isEnabled());
        EXPECT_TRUE(Checked(w, 19220));
        FindCtrlAs<QAbstractButton>(w, 19229)->click();
        ModalDriver::ClickCtrl(w, IDC_CONVERT_OK);
    });
    // The refusal brings the dialog up a second time with the chosen scale still set. Cancel is
    // needed to end the exchange, since accepting again would be the same forbidden combination.
    driver.Then([](QWidget* w) {
        EXPECT_TRUE(Checked(w, 19229));
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    view->HandleCommand(CM_CONVERT, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Bayer-Bilder können nur mit Skalierungsfaktor eins erzeugt werden!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Nicht erlaubte Kombination von Optionen:");
    // The check comes before the target is asked for, so no file dialog was opened.
    EXPECT_TRUE(prompts.FileQuestions().empty());
}

TEST_F(ConvertCommandTest, AnOddSectionIsEnlargedToKeepTheBayerPattern)
{
    const ImageList list = WriteFrames("oddsection");
    BitmapView* view = OpenWithList(list);
    view->Document().View().ownParams.format = 0x71;
    view->Document().View().ownParams.correctionFlags &= static_cast<uint16_t>(~kCorrDebayer);
    // x from 5 (odd), 20 wide; y from 4 at the bottom, 30 high: 14 rows above.
    const SubFieldRange section[2] = {{5, 20, 1}, {4, 30, 1}};
    view->Document().Sections().Set(1, section);
    view->Document().Sections().SetActive(1);
    ASSERT_TRUE(view->Document().Sections().HasActiveSubField());
    const std::string dir = OutDir("konvertiert_odd");

    driver.Then([](QWidget* w) {
        EXPECT_TRUE(FindCtrl(w, 19212)->isEnabled());
        FindCtrlAs<QAbstractButton>(w, 19212)->setChecked(true);
        ModalDriver::ClickCtrl(w, IDC_CONVERT_OK);
    });
    // Both answers must be queued before the command: IDYES for the question about the pattern,
    // then the target folder.
    prompts.QueueAnswer(IDYES);
    prompts.QueueFiles({dir + "/egal.fits"}, 1);
    view->HandleCommand(CM_CONVERT, 0, nullptr);
    ASSERT_GE(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, kConvertPatternQuestion);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bilder konvertieren:");
    WaitForTheJob();
    // Still the single question from before: the job itself reported nothing.
    EXPECT_EQ(prompts.Boxes().size(), 1u);

    int32_t channels = 0;
    const Arry image = ReadBack(OutName(dir, list.Name(1)), channels);
    EXPECT_EQ(channels, 1);
    // The odd start 5 moves down to 4 while the right edge stays at column 24, so the width grows
    // from 20 to 21. The start in y is even already and the height stays 30.
    ASSERT_EQ(image.GetDimSize(0), 21u);
    ASSERT_EQ(image.GetDimSize(1), 30u);
    // Column 0 is image column 4: the mosaic's own values, undecoded.
    EXPECT_EQ(Red(image, 0, 0), 2000 + 7 * 4 + 3 * 4);
    // Output (3, 2) is image column 7 and row 6, so 2000 + 49 + 18 = 2067. If the section still
    // began at column 5, the pixel above would be 2047 instead of 2040.
    EXPECT_EQ(Red(image, 3, 2), 2000 + 7 * 7 + 3 * 6);
}

}  // namespace ORV_UNITY_ID
