// The image window's save commands offscreen with scripted dialogs: an image
// saved as FITS by 18240 opens in a new window with the same pixels, the raw
// data saved through the save dialog comes back unchanged, a stack exported
// through the window's file dialog opens as its result, a save that fails
// leaves the old file and the window as they were, and an image processing
// saved and opened again restores the window while a damaged one changes
// nothing.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "ImageWindowOpen.h"
#include "image/ImageFileIter.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageFileChoice.h"
#include "imagedoc/StackJob.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StackRun.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"

namespace ORV_UNITY_ID {

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The pixels of an image array as 64-bit words (packed pixels compared as
// bit patterns), column after column.
std::vector<uint64_t> Words(const Arry& a)
{
    std::vector<uint64_t> out;
    Arr2DIter it;
    it.Init(&a);
    for (uint32_t x = 0; x < a.GetDimSize(0); ++x)
        for (uint32_t y = 0; y < a.GetDimSize(1); ++y) {
            const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
            out.push_back(uint64_t(p.Red()) | uint64_t(p.Green()) << 16 | uint64_t(p.Blue()) << 32);
        }
    return out;
}

std::vector<uint64_t> CurrentWords(BitmapView* view)
{
    Arry copy;
    EXPECT_TRUE(view->Document().CopyCurrentImage(copy, true, false));
    return Words(copy);
}

class SaveCommandsTest : public ImageWindowTest {
protected:
    SaveCommandsTest()
    {
        client.resize(800, 600);
        client.show();
    }

    BitmapFrame* Open(const std::string& file)
    {
        BitmapFrame* frame = OpenImageWindow(client, counter, file, 640, 480);
        BitmapView* view = frame->ImageView();
        view->viewport()->repaint();
        return frame;
    }
    static std::string StarFile(const char* name, int w, int h)
    {
        const std::string path = TestTempPath(name);
        EXPECT_EQ(WriteStarField(path, w, h, 25), nullptr);
        return path;
    }
};

TEST_F(SaveCommandsTest, TheProcessedImageSavedAsFitsOpensInANewWindowWithTheSamePixels)
{
    BitmapView* view = Open(StarFile("sicht.fits", 120, 80))->ImageView();
    Arry computed;
    ASSERT_TRUE(view->Document().ComputeImage(&computed, 0));
    const std::string out = TestTempPath("bearbeitet.fits");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    view->Frame()->HandleCommand(CM_SAVEIMAGEAS, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Bild speichern als ...");
    EXPECT_TRUE(prompts.Boxes().empty());
    BitmapView* reopened = Open(out)->ImageView();
    EXPECT_EQ(CurrentWords(reopened), Words(computed));
    EXPECT_FALSE(reopened->Shown().isNull());
}

TEST_F(SaveCommandsTest, RawDataSavedThroughTheSaveDialogComesBackUnchangedAndTheDialogOffersWhatExists)
{
    BitmapView* view = Open(StarFile("roh.fits", 90, 60))->ImageView();
    const std::vector<uint64_t> before = CurrentWords(view);
    const std::string out = TestTempPath("rohdaten.fits");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bild(er) speichern als:");
        EXPECT_FALSE(FindCtrl(w, 18972)->isEnabled());   // project
        EXPECT_TRUE(FindCtrl(w, 18973)->isEnabled());    // image processing
        EXPECT_TRUE(FindCtrl(w, 18974)->isEnabled());    // graphics
        EXPECT_FALSE(FindCtrl(w, 18975)->isEnabled());   // no dark
        EXPECT_FALSE(FindCtrl(w, 18978)->isEnabled());   // no section
        EXPECT_FALSE(FindCtrl(w, 18979)->isEnabled());   // no weights
        ModalDriver::ClickCtrl(w, 18980);                // raw data
        const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/save_dialog.png", "PNG"));
        ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
    });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(RememberedDialogs().saveAs.Checks(), kSaveRawData);
    BitmapView* reopened = Open(out)->ImageView();
    EXPECT_EQ(CurrentWords(reopened), before);
    EXPECT_EQ(reopened->Shown(), view->Shown());
}

TEST_F(SaveCommandsTest, AFailedSaveLeavesTheOldFileByteForByteAndTheWindowUnchanged)
{
    BitmapView* view = Open(StarFile("fehler.fits", 64, 48))->ImageView();
    const std::vector<uint64_t> before = CurrentWords(view);
    const QImage shown = view->Shown();
    const std::string out = TestTempPath("vorhanden.fits");
    {
        std::ofstream(out, std::ios::binary) << "die alte Datei";
    }
    prompts.QueueFiles({out}, 1);
    prompts.QueueSaveConflict(FileQuestions::kOverwriteButton);
    WithWriteFault(1, [&] { view->Frame()->HandleCommand(CM_SAVEIMAGEAS, 0, nullptr); });
    EXPECT_EQ(Bytes(out), "die alte Datei");
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find(out), std::string::npos);
    view->viewport()->repaint();
    EXPECT_EQ(CurrentWords(view), before);
    EXPECT_EQ(view->Shown(), shown);
}

TEST_F(SaveCommandsTest, AStackExportedThroughTheWindowOpensAsItsResult)
{
    BitmapView* view = Open(StarFile("stapel.fits", 40, 30))->ImageView();
    StackAccumulator acc;
    acc.SetSizeUnit(40, 30);
    Arry frame;
    ASSERT_TRUE(view->Document().CopyCurrentImage(frame, true, false));
    for (int i = 0; i < 3; ++i) {
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        ImageListEntry e;
        ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, nullptr));
    }
    const std::string out = TestTempPath("stapel-ergebnis.png");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 3);
    EXPECT_EQ(ExportStackAs(view->Saver().ImageFiles(), 0, 0, acc, 0, 1.0, "Stapel"), 2);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Bilder-Stack exportieren:");
    StackAccumulator copy;
    copy.CopyFrom(acc);
    Arry result;
    copy.GetResult(0, 1.0, result);
    BitmapView* reopened = Open(out)->ImageView();
    EXPECT_EQ(CurrentWords(reopened), Words(result));
}

TEST_F(SaveCommandsTest, AnImageProcessingSavedAndOpenedAgainRestoresTheWindowAndADamagedOneChangesNothing)
{
    BitmapView* view = Open(StarFile("sitzung.fits", 50, 40))->ImageView();
    view->Document().SetDescription("Meine Beschreibung");
    view->Document().List().SetEntry(0, TestTempPath("liste-a.fit"));
    view->Document().List().SetEntry(1, TestTempPath("liste-b.fit"));
    const std::vector<uint64_t> before = CurrentWords(view);
    const std::string qim = TestTempPath("sitzung.qim");
    std::remove(qim.c_str());
    prompts.QueueFiles({qim}, 1);
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });   // the description editor
    view->Frame()->HandleCommand(CM_SAVEPROCESSINGAS, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(view->Document().Source().processingFileNamed);

    BitmapView* other = Open("")->ImageView();
    prompts.QueueFiles({qim}, 1);
    other->Frame()->HandleCommand(CM_OPENPROCESSING, 0, nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(CurrentWords(other), before);
    EXPECT_EQ(other->Document().CurrentDescription(), "Meine Beschreibung");
    ASSERT_NE(other->OwnList(), nullptr);
    EXPECT_EQ(other->OwnList()->Count(), 2);

    // A file cut short: the error is shown and the window keeps its state.
    const std::string bytes = Bytes(qim);
    const std::string damaged = TestTempPath("kaputt.qim");
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    other->Document().SetDescription("bleibt");
    prompts.QueueFiles({damaged}, 1);
    other->Frame()->HandleCommand(CM_OPENPROCESSING, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find(damaged), std::string::npos);
    EXPECT_EQ(CurrentWords(other), before);
    EXPECT_EQ(other->Document().CurrentDescription(), "bleibt");
}

// Yes to the question on closing saves the image processing: asked for a
// file the first time, written again without a dialog afterwards.
TEST_F(SaveCommandsTest, YesOnClosingSavesTheImageProcessingToItsFile)
{
    BitmapFrame* frame = Open(StarFile("schliessen.fits", 30, 20));
    const std::string qim = TestTempPath("beim-schliessen.qim");
    std::remove(qim.c_str());
    frame->StateRequest(1);
    prompts.QueueAnswer(IDYES);
    prompts.QueueFiles({qim}, 1);
    EXPECT_TRUE(frame->CanClose());
    EXPECT_FALSE(frame->StateRequest(-1));
    const std::string first = Bytes(qim);
    EXPECT_FALSE(first.empty());

    frame->StateRequest(1);
    prompts.QueueAnswer(IDYES);
    EXPECT_TRUE(frame->CanClose());
    EXPECT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_FALSE(frame->StateRequest(-1));

    // A cancelled file dialog keeps the window and its mark.
    BitmapFrame* unnamed = Open(StarFile("behalten.fits", 30, 20));
    unnamed->StateRequest(1);
    prompts.QueueAnswer(IDYES);
    EXPECT_FALSE(unnamed->CanClose());
    EXPECT_TRUE(unnamed->StateRequest(-1));
}

// The window's JPEG quality setting reaches the writer.
TEST_F(SaveCommandsTest, AJpegIsWrittenWithTheWindowsQuality)
{
    BitmapView* view = Open(StarFile("qualitaet.fits", 160, 120))->ImageView();
    std::vector<size_t> sizes;
    for (int quality : {5, 95}) {
        view->Settings().jpegQuality = quality;
        const std::string out = TestTempPath("q" + std::to_string(quality) + ".jpg");
        std::remove(out.c_str());
        prompts.QueueFiles({out}, 1);
        view->Frame()->HandleCommand(CM_SAVEIMAGEAS, 0, nullptr);
        sizes.push_back(Bytes(out).size());
    }
    EXPECT_GT(sizes[0], 0u);
    EXPECT_LT(sizes[0], sizes[1]);
}

// A ".png" named while the 8-bit PNG filter is selected is written with 8
// bits, under the 16-bit filter with 16 (the bit depth at byte 24 of a PNG).
TEST_F(SaveCommandsTest, ThePngFilterInForceChoosesTheDepth)
{
    BitmapView* view = Open(StarFile("tiefe.fits", 40, 30))->ImageView();
    for (int filter : {1, 2}) {
        const std::string out = TestTempPath("tiefe" + std::to_string(filter) + ".png");
        std::remove(out.c_str());
        prompts.QueueFiles({out}, filter);
        view->Frame()->HandleCommand(CM_SAVEIMAGEAS, 0, nullptr);
        const std::string png = Bytes(out);
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(static_cast<int>(png[24]), filter == 1 ? 16 : 8);
    }
}

// A stack job's export (option 0x200) asks through the window's file data
// and writes the sums with their weights.
TEST_F(SaveCommandsTest, TheStackJobsExportAsksForTheFileAndWritesTheSums)
{
    BitmapView* view = Open(StarFile("stapel-export.fits", 40, 30))->ImageView();
    StackAccumulator acc;
    acc.SetSizeUnit(40, 30);
    Arry frame;
    ASSERT_TRUE(view->Document().CopyCurrentImage(frame, true, false));
    ImageFileIter it;
    ASSERT_TRUE(it.SetArray(&frame));
    ImageListEntry e;
    ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, nullptr));
    const std::string out = TestTempPath("stapel-summen.fits");
    prompts.QueueFiles({out}, 2);
    PlainPassEnds ends;
    StackRun run(*view, nullptr, ends);
    run.ExportStack(acc, 0, 1.0, "Summen");
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Bilder-Stack exportieren:");
    EXPECT_TRUE(prompts.Boxes().empty());
    // 32-bit samples of the colour sums and the weight plane.
    const std::string fits = Bytes(out);
    EXPECT_EQ(fits.rfind("SIMPLE", 0), 0u);
    EXPECT_NE(fits.find("BITPIX  =                   32"), std::string::npos);
    EXPECT_NE(fits.find("NAXIS3  =                    4"), std::string::npos);
}

} // namespace

// What a save or load throws reaches the user with its own text; only a
// lack of memory is reported as such.
TEST_F(SaveCommandsTest, AnErrorThrownWhileSavingIsShownWithItsOwnText)
{
    BitmapView* view = Open(StarFile("guarded.fits", 64, 48))->ImageView();
    EXPECT_EQ(view->Saver().Guarded([]() -> int { throw std::runtime_error("Datei ist schreibgeschützt"); }), 0);
    EXPECT_EQ(view->Saver().Guarded([]() -> int { throw std::bad_alloc(); }), 0);
    EXPECT_EQ(view->Saver().Guarded([] { return 2; }), 2);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Datei ist schreibgeschützt");
    EXPECT_EQ(prompts.Boxes()[1].text, "Nicht ausreichend Speicher verfügbar!");
}

}  // namespace ORV_UNITY_ID
