// The choices of the image window's save dialog and the objects the
// file-information dialog hands the window, offscreen with scripted
// dialogs: weights as alpha, Bayer encoding with the matrix dialog, raw data
// cut to the active section, reloading the written file, the master dark as
// a file of its own, and UM_LOADFILE taking an array, a record or copying
// one to the clipboard.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>
#include <filesystem>
#include <fstream>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "calib/MasterFrame.h"
#include "calib/MasterImages.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "image/ImageFileType.h"
#include "imagedoc/BayerMosaic.h"
#include "imagewin/BayerPatternDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StarFieldFits.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "stack/ImageList.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/XdfObjects.h"

namespace ORV_UNITY_ID {

namespace {

// Gives all 64 bits of each pixel, the fourth word included, column after column. The pixels are
// compared as integers because a packed pixel read as a double can be a NaN, which is unequal even
// to itself.
std::vector<uint64_t> Bits(const Arry& a)
{
    std::vector<uint64_t> out;
    Arr2DIter it;
    it.Init(&a);
    for (uint32_t x = 0; x < a.GetDimSize(0); ++x)
        for (uint32_t y = 0; y < a.GetDimSize(1); ++y)
            out.push_back(dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y))).Bits());
    return out;
}

// Red, green and blue of every pixel (the fourth word left out).
std::vector<uint64_t> Colours(const Arry& a)
{
    std::vector<uint64_t> out = Bits(a);
    // The three colours fill the low 48 bits, 16 bits each, so the mask clears bits 48 to 63.
    for (uint64_t& v : out)
        v &= 0xFFFFFFFFFFFFull;
    return out;
}

// Copies the image the window holds now, so a result taken before a save stays valid when the
// window reloads. A failed copy is recorded as a test failure but does not stop the caller.
Arry Current(BitmapView* view)
{
    Arry copy;
    EXPECT_TRUE(view->Document().CopyCurrentImage(copy, true, false));
    return copy;
}

// Colour pixels whose fourth word is a weight.
Arry Weighted(int w, int h)
{
    // Red depends on x alone and green on y alone, so swapped or shifted axes show up in a
    // comparison. At 12 by 9 the weights run from 1 to 1 + 11 + 24 = 36, and no channel passes 16
    // bits.
    return MasterImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(500 * x), static_cast<uint16_t>(700 * y),
                           static_cast<uint16_t>(20000 + x * y), static_cast<uint16_t>(1 + x + 3 * y));
    });
}

// The tests queue their answers first and then send the command, because the command runs its
// dialogs to the end before it returns. File names come from prompts and clicks from the driver's
// steps, which are used up in the order they were queued.
class SaveChoicesTest : public ImageWindowTest {
protected:
    SaveChoicesTest()
    {
        client.resize(800, 600);
        // Has to be visible before windows are opened in it, since Qt's repaint() does nothing for
        // a hidden widget.
        client.show();
    }

    BitmapFrame* Open(const std::string& file)
    {
        BitmapFrame* frame = OpenImageWindow(client, counter, file, 640, 480);
        BitmapView* view = frame->ImageView();
        // Paints at once instead of waiting for the event loop, so the window has been drawn
        // before the test goes on.
        view->viewport()->repaint();
        return frame;
    }
    BitmapView* StarWindow(const char* name, int w, int h)
    {
        const std::string path = TestTempPath(name);
        // The writer reports success with a null pointer. A failure here is recorded, and the
        // window is opened all the same.
        EXPECT_EQ(WriteStarField(path, w, h, 12), nullptr);
        return Open(path)->ImageView();
    }
    // The save dialog answered with the boxes given and "&Speichern".
    void SaveDialogChecks(std::vector<int> boxes, int radio = 18974)
    {
        // The boxes and the radio button are captured by value, since the step runs after this
        // method has returned. The radio button is clicked before the boxes. A click toggles a
        // box, so naming one that the dialog already proposes unticks it.
        driver.Then([boxes, radio](QWidget* w) {
            ModalDriver::ClickCtrl(w, radio);
            for (int id : boxes)
                ModalDriver::ClickCtrl(w, id);
            ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
        });
    }
};

TEST_F(SaveChoicesTest, WeightsAreOfferedForAWeightedImageAndComeBackAsAlpha)
{
    const std::string source = TestTempPath("gewichtet.xdf");
    ASSERT_EQ(WriteXdfImage(source.c_str(), Weighted(12, 9), true, "Gewichte"), nullptr);
    BitmapView* view = Open(source)->ImageView();
    ASSERT_TRUE(view->Saver().HasWeights());
    CommandEnabler weights(CM_SAVEIMAGEWEIGHTS);
    view->EnableCommand(weights);
    EXPECT_TRUE(weights.enabled);

    const std::string out = TestTempPath("mit-alpha.xdf");
    // A file left by an earlier run could bring up the overwrite question, or pass for the new
    // output.
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    // Written out instead of using SaveDialogChecks because the weights box must be seen to be
    // enabled before it is clicked.
    driver.Then([](QWidget* w) {
        EXPECT_TRUE(FindCtrl(w, 18979)->isEnabled());
        ModalDriver::ClickCtrl(w, 18979);
        ModalDriver::ClickCtrl(w, 18980);   // the raw data, as read
        ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
    });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Bild mit Pixel-Gewichten als Alpha-Layer exportieren:");
    BitmapView* reopened = Open(out)->ImageView();
    // Bits and not Colours: the fourth word has to survive the way through the file, or the
    // weights were lost.
    EXPECT_EQ(Bits(Current(reopened)), Bits(Current(view)));
}

TEST_F(SaveChoicesTest, BayerEncodingAsksTheMatrixAndWritesTheMosaicOfTheComputedImage)
{
    BitmapView* view = StarWindow("bayer-quelle.fits", 30, 20);
    // The expected mosaic is built from the computed image before the save, by the same function
    // and pattern number that the dialog choice below stands for.
    Arry expected;
    ASSERT_TRUE(view->Document().ComputeImage(&expected, 0));
    ASSERT_EQ(MakeBayerMosaic(expected, 2), 0);   // RG/GB from the top of an even height
    const std::string out = TestTempPath("mosaik.png");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    SaveDialogChecks({18981});
    // Second step, for the matrix dialog that follows the save button. The image is 20 rows high,
    // an even number, so the notice about odd sizes must be missing.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Bayer-Bild erzeugen");
        EXPECT_EQ(FindCtrl(w, BayerPatternDialog::kOddNotice), nullptr);
        // The last 2 is the pattern number given to MakeBayerMosaic above; the two must be changed
        // together.
        ModalDriver::ClickCtrl(w, BayerPatternDialog::kGroup + 1 + 2);
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    BitmapView* reopened = Open(out)->ImageView();
    EXPECT_EQ(Colours(Current(reopened)), Colours(expected));
}

TEST_F(SaveChoicesTest, RawDataWithASectionWritesOnlyTheSectionUnlessTheWholeImageIsAsked)
{
    BitmapView* view = StarWindow("ausschnitt.fits", 40, 30);
    // Each range gives a start and then a count: 12 columns from column 5 and 9 rows from row 3,
    // well inside the 40 by 30 image.
    const SubFieldRange s[2] = {{5, 12, 1}, {3, 9, 1}};
    view->Document().Sections().Set(2, s);
    view->Document().Sections().SetActive(2);
    Arry section;
    // Cuts the expected pixels from the window's image in memory, so the written file is compared
    // with something that never went through a file.
    ASSERT_TRUE(view->Document().Sections().CutToSection(section, Current(view)));
    // Box 18980 asks for the raw data and 18978 for the whole image. With the first alone the file
    // is 12 by 9, with both it is 40 by 30 in spite of the active section.
    struct Row {
        std::vector<int> boxes;
        uint32_t width, height;
    } rows[] = {{{18980}, 12, 9}, {{18980, 18978}, 40, 30}};
    for (const Row& r : rows) {
        // The dialog's choices are remembered between saves. Without this reset the raw data box
        // could open ticked in the second pass, and the click would switch it off.
        RememberedDialogs().saveAs = SaveAsOptions{};
        const std::string out = TestTempPath("teil" + std::to_string(r.width) + ".fits");
        std::remove(out.c_str());
        prompts.QueueFiles({out}, 1);
        SaveDialogChecks(r.boxes);
        view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
        const Arry written = Current(Open(out)->ImageView());
        EXPECT_EQ(written.GetDimSize(0), r.width);
        EXPECT_EQ(written.GetDimSize(1), r.height);
        // The first pass also compares pixels, because a cut of the right size could still come
        // from the wrong place.
        if (r.width == 12) {
            EXPECT_EQ(Colours(written), Colours(section));
        }
    }
}

// A stretched star field saved as a graphic with the dialog as it opens: the
// raw data are proposed, and the file holds them where its type holds data;
// a 16-bit PNG, a picture format, gets the stretched picture.
TEST_F(SaveChoicesTest, AStretchedImageProposesItsDataForTheTypesThatHoldData)
{
    // The filter is the file type index the scripted file dialog returns, and data tells whether
    // the file must hold the unstretched pixels.
    const struct {
        const char* name;
        int filter;
        bool data;
    } cases[] = {{"gedehnt.fits", 6, true}, {"gedehnt.tif", 4, true}, {"gedehnt.png", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RememberedDialogs().saveAs = SaveAsOptions{};
        BitmapView* view = StarWindow("sterne.fits", 24, 16);
        // The gamma makes the picture differ from the data; with default parameters the PNG case
        // could not tell the two apart.
        view->Document().View().ownParams.gamma = 2.0;
        const Arry own = Current(view);
        const std::string out = TestTempPath(c.name);
        std::remove(out.c_str());
        prompts.QueueFiles({out}, c.filter);
        bool proposed = false;
        // Capturing by reference is fine here, as the step runs inside HandleCommand below while
        // proposed is still alive. The box is read after the graphics choice and is not clicked,
        // since a click would withdraw the proposal.
        driver.Then([&](QWidget* w) {
            ModalDriver::ClickCtrl(w, 18974);
            proposed = FindCtrlAs<QAbstractButton>(w, SaveDialog::kFirstCheck + 2)->isChecked();
            ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
        });
        view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
        EXPECT_TRUE(proposed);
        const Arry written = Current(Open(out)->ImageView());
        // Compares the outcome with the flag, so the PNG has to differ from the data just as the
        // other two have to match it.
        EXPECT_EQ(Colours(written) == Colours(own), c.data);
    }
}

TEST_F(SaveChoicesTest, ReloadingShowsTheWrittenFileWithoutMastersAndWithDefaultParameters)
{
    BitmapView* view = StarWindow("neu-laden.fits", 24, 16);
    MasterFrame& dark = view->Document().Masters().GetMaster(MasterKind::Dark);
    // Gives the dark the size of the star field and a constant value. It exists so that the reload
    // has a master to drop.
    dark.image = MasterImage(24, 16, [](int, int) { return dRGB16Pixel(10, 10, 10); });
    view->Document().View().ownParams.gamma = 2.0;
    const std::string out = TestTempPath("neu-geladen.tif");
    std::remove(out.c_str());
    // Box 18982 asks for the written file to be reloaded, which the checks after the command
    // depend on.
    prompts.QueueFiles({out}, 1);
    // The stretched image proposes its raw data; the user unticks it for
    // the picture.
    SaveDialogChecks({18982, 18980});
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    // The master is fetched anew instead of through dark, so the check does not rely on that
    // reference outliving the reload.
    EXPECT_FALSE(view->Document().Masters().GetMaster(MasterKind::Dark).HasImage());
    EXPECT_EQ(view->Document().FileImage().name, out);
    ASSERT_NE(view->OwnList(), nullptr);
    EXPECT_EQ(view->OwnList()->Count(), 1);
    EXPECT_EQ(view->OwnList()->Name(0), out);
    EXPECT_TRUE(view->OwnList()->HasMaster());
    // The default gamma comes from Init() and not from a literal, so the test follows a changed
    // default.
    ImageViewParams defaults;
    defaults.Init();
    EXPECT_EQ(view->Document().View().ownParams.gamma, defaults.gamma);
    // An argument of -1 asks for the window's mark without setting it; the mark is expected to be
    // on after the reload.
    EXPECT_TRUE(view->Frame()->StateRequest(-1));
}

TEST_F(SaveChoicesTest, TheMasterDarkSavedAsFitsBecomesItsFileWithoutTheEightBitQuestion)
{
    BitmapView* view = StarWindow("dunkel.fits", 20, 14);
    MasterFrame& dark = view->Document().Masters().GetMaster(MasterKind::Dark);
    dark.image = MasterImage(20, 14, [](int x, int y) { return dRGB16Pixel(x * 100, y * 100, 7); });
    const std::string out = TestTempPath("master-dunkel.fits");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    // Radio button 18975 selects the master dark. No box is clicked, so the dialog's own proposals
    // stand.
    SaveDialogChecks({}, 18975);
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());
    // The save writes the new path into the document's own master, which dark refers to, so no
    // second fetch is needed.
    EXPECT_EQ(dark.path, out);
    EXPECT_TRUE(dark.flags & MasterFrame::kFileBacked);
}

TEST_F(SaveChoicesTest, LoadFileTakesAnArrayLoadsARecordCopiesOneAndRefusesABadIndex)
{
    const std::string xdf = TestTempPath("objekte.xdf");
    const Arry array = Weighted(10, 6);
    ASSERT_EQ(WriteXdfImage(xdf.c_str(), array, false, "Feld"), nullptr);
    BitmapView* view = Open("")->ImageView();
    LoadFileRequest r;
    r.kind = 2;
    r.fileName = xdf;
    // The index is looked up by entry type, so the test does not depend on the order in which the
    // writer stores its entries.
    r.index = XdfEntryOf(xdf, XdfArray);
    // A load answers 0, and so does the refused index further down. The return value alone proves
    // nothing, which is why the boxes, the pixels and the description are checked too.
    EXPECT_EQ(SendPayloadTo(view, UM_LOADFILE, 0, r), 0);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(Colours(view->Document().LocalImage()), Colours(array));
    // The window takes the path of the file as its description after loading a bare array.
    EXPECT_EQ(view->Document().CurrentDescription(), xdf);

    // A record of an image-processing file, and the same copied.
    view->Document().SetDescription("Sitzung");
    const std::string qim = TestTempPath("objekte.qim");
    ASSERT_EQ(view->Document().SaveProcessingFile(qim), nullptr);
    // A second, empty window makes sure that the pixels and the description come from the record
    // and not from the window that saved it.
    BitmapView* other = Open("")->ImageView();
    LoadFileRequest q;
    q.kind = 2;
    q.fileName = qim;
    q.index = XdfEntryOf(qim, XdfImageSession);
    EXPECT_EQ(SendPayloadTo(other, UM_LOADFILE, 0, q), 0);
    EXPECT_EQ(other->Document().CurrentDescription(), "Sitzung");
    EXPECT_EQ(Colours(other->Document().LocalImage()), Colours(array));
    // Emptied first, so that content from an earlier copy cannot satisfy the format check.
    QApplication::clipboard()->clear();
    // With 2 as the message parameter the object goes to the clipboard instead of the window, and
    // success is answered with 1.
    EXPECT_EQ(SendPayloadTo(other, UM_LOADFILE, 2, q), 1);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->hasFormat(QtClipboardPort::MimeType("Quelmo-Bitmapansicht")));
    // An array is not copied on the dialog's behalf.
    EXPECT_EQ(SendPayloadTo(other, UM_LOADFILE, 2, r), 0);

    LoadFileRequest bad = q;
    // Far beyond the entries of the file. The request is otherwise a copy of q, so the index is
    // the one reason for the refusal.
    bad.index = 100000;
    EXPECT_EQ(SendPayloadTo(other, UM_LOADFILE, 0, bad), 0);
    // Exactly one box also shows that none of the earlier requests raised one. The ASSERT guards
    // the access to the first element that follows.
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Ungültiger Objektindex!"), std::string::npos);
    EXPECT_EQ(other->Document().CurrentDescription(), "Sitzung");
}

// Command 18130: one entry takes the chosen file, several move to the
// chosen file's folder.
TEST_F(SaveChoicesTest, ThePathChangeTakesTheChosenFileOrItsFolder)
{
    const std::string root = TestTempPath("pfadwechsel");
    std::filesystem::create_directories(root + "/neu");
    // These three files exist in the new folder, while the old folder "alt" is not created here,
    // so the entries set below start with paths out of date.
    for (const char* f : {"/neu/a.fit", "/neu/b.fit", "/neu/anders.fit"})
        std::ofstream(root + f) << "x";
    BitmapView* view = Open("")->ImageView();
    ImageList list;
    list.SetEntry(0, root + "/alt/a.fit");
    list.SetMaster(0);
    // The document works on the test's local list from here on. It must be given back before the
    // list goes out of scope, because the window lives until the fixture is torn down.
    view->Document().LendList(&list);
    prompts.QueueFiles({root + "/neu/anders.fit"}, 1);
    view->Frame()->HandleCommand(CM_LISTPATHS, 0, nullptr);
    EXPECT_EQ(list.Name(0), root + "/neu/anders.fit");
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Neues Verzeichnis / Datei suchen");
    EXPECT_TRUE(view->Frame()->StateRequest(-1));

    // The first part rewrote entry 0, so it gets its old path again; the second entry turns the
    // change into one of a folder.
    list.SetEntry(0, root + "/alt/a.fit");
    list.SetEntry(1, root + "/alt/b.fit");
    // No file of this name was created. Just its folder counts, and the entries keep their own
    // names, a.fit and b.fit.
    prompts.QueueFiles({root + "/neu/irgendwas.fit"}, 1);
    // The result is the number of entries changed, here both.
    EXPECT_EQ(view->Processing().ChangeImagePath(-1, false), 2);
    EXPECT_EQ(list.Name(0), root + "/neu/a.fit");
    EXPECT_EQ(list.Name(1), root + "/neu/b.fit");
    EXPECT_EQ(prompts.FileQuestions().back().question.caption, "Neues Verzeichnis suchen (Dateiname wird ignoriert!)");
    EXPECT_TRUE(prompts.Boxes().empty());
    // Ends the loan while the list still exists.
    view->Document().LendList(nullptr);
}

// Settings are taken into the window or copied, a list record becomes the
// window's list, and a data set gives its last two-dimensional array.
TEST_F(SaveChoicesTest, LoadFileTakesViewSettingsAndTheImageOfADataSet)
{
    const std::string path = TestTempPath("einstellungen.xdf");
    WriteSettingsSetAndList(path, Weighted(4, 3));
    // A failed ASSERT in the helper leaves only the helper, so the test has to stop itself before
    // it reads a file that may be incomplete.
    if (HasFatalFailure())
        return;
    BitmapView* view = Open("")->ImageView();
    LoadFileRequest r;
    r.kind = 2;
    r.fileName = path;
    r.index = XdfEntryOf(path, XdfColorSettings);
    EXPECT_EQ(SendPayloadTo(view, UM_LOADFILE, 0, r), 0);
    EXPECT_DOUBLE_EQ(view->Document().View().ownParams.gamma, 1.7);
    EXPECT_TRUE(view->Frame()->StateRequest(-1));
    QApplication::clipboard()->clear();
    EXPECT_EQ(SendPayloadTo(view, UM_LOADFILE, 2, r), 1);
    ASSERT_NE(QApplication::clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QtClipboardPort::MimeType("Quelmo-Farbeinstellungen")));

    // The same request is used again with another index; the file name and kind stay valid because
    // all the records lie in one file.
    r.index = XdfEntryOf(path, XdfImageFileList);
    EXPECT_EQ(SendPayloadTo(view, UM_LOADFILE, 0, r), 0);
    ASSERT_NE(view->OwnList(), nullptr);
    EXPECT_EQ(view->OwnList()->Count(), 3);
    EXPECT_EQ(view->OwnList()->Name(2), "/bilder/drei.fit");

    r.index = XdfEntryOf(path, XdfDataSet);
    EXPECT_EQ(SendPayloadTo(view, UM_LOADFILE, 0, r), 0);
    // The helper was given the same 4 by 3 array, so the data set must yield exactly these
    // colours.
    EXPECT_EQ(Colours(view->Document().LocalImage()), Colours(Weighted(4, 3)));
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Without a display image only the image processing can be chosen, and the
// remembered graphics choice falls back to it; "speichern unter" asks for
// the name and the description, "Speichern" then writes the same file again.
TEST_F(SaveChoicesTest, AnEmptyWindowSavesItsImageProcessingAndSaveAsAsksForNameAndDescription)
{
    BitmapView* view = Open("")->ImageView();
    const std::string qim = TestTempPath("leer.qim");
    std::remove(qim.c_str());
    prompts.QueueFiles({qim}, 1);
    // First step, for the save dialog. The file name is answered by prompts and takes no step of
    // the driver.
    driver.Then([](QWidget* w) {
        EXPECT_FALSE(FindCtrl(w, 18974)->isEnabled());
        auto* processing = qobject_cast<QAbstractButton*>(FindCtrl(w, 18973));
        ASSERT_NE(processing, nullptr);
        EXPECT_TRUE(processing->isChecked());
        ModalDriver::ClickCtrl(w, SaveDialog::kSaveAsButton);
    });
    bool editorShown = false;
    // The title is carried out in a flag and checked after the command, since an EXPECT in the
    // step would go unnoticed if the editor did not open.
    driver.Then([&](QWidget* w) {
        editorShown = w->windowTitle().toStdString() == "Bildbearbeitung speichern:";
        ModalDriver::ClickCtrl(w, IDOK);
    });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_TRUE(view->Document().Source().processingFileNamed);
    EXPECT_EQ(view->Document().Source().processingFile, qim);
    EXPECT_EQ(view->Document().CurrentDescription(), "");  // the generated text is not kept

    // With the file gone, its existence at the end proves that the second save really wrote it.
    std::remove(qim.c_str());
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton); });
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    // The count is still 1, so the second save went to the remembered name without asking.
    EXPECT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(qim));
}

// The computed image of a section, reloaded: the section now starts at the
// origin of the written file, and the old description is kept.
TEST_F(SaveChoicesTest, ReloadingACutImageMovesTheSectionToTheOrigin)
{
    BitmapView* view = StarWindow("ausschnitt-neu.fits", 40, 30);
    // The section covers 20 columns from column 6 and 12 rows from row 4, so after the reload both
    // starts must drop to 0 and the image must be 20 wide.
    const SubFieldRange s[2] = {{6, 20, 1}, {4, 12, 1}};
    view->Document().Sections().Set(2, s);
    view->Document().Sections().SetActive(2);
    view->Document().SetDescription("Vorher");
    const std::string out = TestTempPath("ausschnitt-neu.png");
    std::remove(out.c_str());
    prompts.QueueFiles({out}, 1);
    SaveDialogChecks({18982});
    view->Frame()->HandleCommand(CM_SAVEPROCESSING, 0, nullptr);
    const SubFieldRange* moved = view->Document().Sections().Get(2);
    // Get() may yield no section, so the pointer is checked before it is read.
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved[0].start, 0u);
    EXPECT_EQ(moved[1].start, 0u);
    EXPECT_EQ(Current(view).GetDimSize(0), 20u);
    // Searches for the old text instead of comparing the whole, which leaves room for additions to
    // the description.
    EXPECT_NE(view->Document().CurrentDescription().find("Vorher"), std::string::npos);
}

} // namespace

}  // namespace ORV_UNITY_ID
