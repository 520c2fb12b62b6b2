// The master-creation commands of the image window driven offscreen: files
// chosen in the scripted file dialog summed into a dark through the option
// dialog and the progress dialog, the current image taken as a master, and
// the commands that end without a master.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "image/FitsWriter.h"
#include "image/dRGB16Pixel.h"
#include "base/Arr2DIter.h"
#include "data/DroppedFiles.h"
#include "imagedoc/MasterSetup.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/MasterDialogs.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/CmntDialog.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "imagedoc/DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// The size of the written frames and of the dark made by InstallDark. Both numbers are even, so
// decoding by two gives exactly 20 x 15.
constexpr int kW = 40, kH = 30;

// Writes a one-plane frame whose value rises by 1 per column and 2 per row, so a test can work out
// any pixel by itself. The unequal steps reveal swapped axes: (7, 3) adds 13, but (3, 7) adds 17.
// The ramp adds at most 39 + 58 = 97, so the bases used here stay well within 16 bits.
std::string WriteFrame(const std::string& name, int base)
{
    const std::string path = TestTempPath(name);
    // The writer reports failure by a text and success by nullptr. The callback fills the samples
    // row by row, x running fastest.
    const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
        auto* s = static_cast<uint16_t*>(samples);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                s[y * kW + x] = static_cast<uint16_t>(base + x + 2 * y);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// Reads one pixel through the iterator and lets dRGB16Pixel unpack the element. The red part is
// enough for these tests, since their frames are written with a single plane.
uint16_t Red(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y))).Red();
}

// The fixture for the master commands. File choices, box answers and dialog steps are queued
// before HandleCommand, which uses them up while it runs; most tests then read the result from the
// document. An empty file name in Open gives a window without an image, which makes some commands
// ask one question more.
class MasterCommandTest : public ImageWindowTest {
protected:
    MasterCommandTest()
    {
        client.resize(800, 600);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open(const std::string& file)
    {
        BitmapView* view = OpenImageWindow(client, counter, file, 640, 480)->ImageView();
        return view;
    }
    // Looks for the exact text anywhere among the boxes shown so far, so further boxes and their
    // order do not matter.
    bool BoxShown(const std::string& text) const
    {
        const auto& boxes = prompts.Boxes();
        return std::any_of(boxes.begin(), boxes.end(), [&](const auto& b) { return b.text == text; });
    }
};

} // namespace

TEST_F(MasterCommandTest, ChosenDarksAreSummedIntoTheMasterDark)
{
    BitmapView* view = Open(std::string());
    std::vector<std::string> files;
    for (int f = 0; f < 4; ++f)
        files.push_back(WriteFrame("cmd_dark_" + std::to_string(f) + ".fits", 400 + 10 * f));
    prompts.QueueFiles(files);
    prompts.QueueAnswer(IDNO); // the format question of an empty window
    // Accepts the option dialog with whatever it proposes.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    view->HandleCommand(CM_DARKCREATE, 0, nullptr);

    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Darks auswählen");
    EXPECT_TRUE(prompts.FileQuestions()[0].question.flags & OFN_ALLOWMULTISELECT);
    const MasterFrame& dark = view->Document().Masters().dark;
    ASSERT_TRUE(dark.HasImage());
    // The weight is the number of frames summed, not the number of pixels or an exposure.
    EXPECT_EQ(dark.weight, 4);
    // Mean of 400, 410, 420 and 430 plus the ramp.
    EXPECT_EQ(Red(dark.image, 0, 0), 415);
    // The ramp at column 7, row 3 adds 7 + 2 * 3 = 13 to the mean, so 428 is expected.
    EXPECT_EQ(Red(dark.image, 7, 3), 415 + 7 + 6);
    EXPECT_NE(dark.description.find(", Stack(4)"), std::string::npos) << dark.description;
    // Creating a dark also switches its correction on, without a separate command.
    EXPECT_TRUE(view->Document().View().ownParams.correctionFlags & MasterSet::kDarkOn);
}

TEST_F(MasterCommandTest, CancelledFileDialogChangesNothing)
{
    BitmapView* view = Open(std::string());
    // No file is queued, so the scripted file dialog ends without a choice, which counts as
    // Cancel. The command has to stop there without showing a box.
    view->HandleCommand(CM_FLATCREATE, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Flats auswählen");
    EXPECT_FALSE(view->Document().Masters().flat.HasImage());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(MasterCommandTest, ListCommandWithoutAnyImageSaysSo)
{
    BitmapView* view = Open(std::string());
    view->HandleCommand(CM_FLATFROMLIST, 0, nullptr);
    EXPECT_TRUE(BoxShown("Es sind keine Bilder zur Verarbeitung in der Bilderliste eingetragen!"));
    EXPECT_FALSE(view->Document().Masters().flat.HasImage());
}

TEST_F(MasterCommandTest, CurrentImageTakenDirectlyAsTheMasterFlat)
{
    BitmapView* view = Open(WriteFrame("cmd_flat_image.fits", 2000));
    view->Document().SetDescription("Himmelsflat");
    // Yes takes the image as it is. No option dialog follows, so no driver step is queued.
    prompts.QueueAnswer(IDYES);
    view->HandleCommand(CM_FLATFROMLIST, 0, nullptr);
    const MasterFrame& flat = view->Document().Masters().flat;
    ASSERT_TRUE(flat.HasImage());
    EXPECT_EQ(Red(flat.image, 5, 4), 2000 + 5 + 8);
    // An image taken over directly is not a sum of frames and gets weight 0. Summing the same kind
    // of image after No gives weight 1, as the next test shows.
    EXPECT_EQ(flat.weight, 0);
    EXPECT_EQ(flat.description, "Himmelsflat");
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes().back().caption, "Master-Flat erzeugen");
}

// No sends the single image through the option dialog and the summing. The values stay the same,
// 304 at (2, 1), but the result counts as computed: weight 1 and no file path.
TEST_F(MasterCommandTest, CurrentImageSummedAfterNoIsTheDarkOfOneFrame)
{
    BitmapView* view = Open(WriteFrame("cmd_dark_image.fits", 300));
    prompts.QueueAnswer(IDNO);
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    view->HandleCommand(CM_DARKFROMLIST, 0, nullptr);
    const MasterFrame& dark = view->Document().Masters().dark;
    ASSERT_TRUE(dark.HasImage());
    EXPECT_EQ(Red(dark.image, 2, 1), 300 + 2 + 2);
    EXPECT_EQ(dark.weight, 1);
    EXPECT_EQ(dark.path, "");
}

namespace {


// A master command answered with the dialog's preset: frames from chosen
// files or the window's current image.
struct MasterAnswers {
    const char* name;
    int command;
    // Must fit the command: the command drives the window, the kind drives the headless build, and
    // the two results are compared under the record of this kind.
    int kind;
    bool fromFiles;
};

// GoogleTest finds this by its name and prints the case's name instead of its bytes.
void PrintTo(const MasterAnswers& a, std::ostream* os) { *os << a.name; }

// The answers the kind's dialog gave, as it keeps them after "&Ok".
MasterParams DialogAnswers(int kind, MasterParams p)
{
    // A ticked option counts only while its box is enabled. Bits 110 with the enabled mask 011
    // leave 010: the topmost option is ticked but disabled and drops out.
    const auto effective = [](const AutoOptions& o) {
        return static_cast<uint32_t>(o.bits) & static_cast<uint32_t>(o.checkEnable);
    };
    // The remembered answers are shared state that the dialog fills on OK, so this function is
    // meaningful only after the window's command has run. Any kind other than flat and dark is
    // read from the hot-pixel dialog.
    if (kind == MasterKind::Flat) {
        p.flat = RememberedDialogs().flat.values;
        p.options = effective(RememberedDialogs().flat.options);
    } else if (kind == MasterKind::Dark) {
        p.dark = RememberedDialogs().dark.values;
        p.options = effective(RememberedDialogs().dark.options);
    } else {
        p.hot = RememberedDialogs().hotPixel.values;
        p.options = effective(RememberedDialogs().hotPixel.options);
    }
    // Only the values of one kind and the options were replaced; everything else is still the
    // preset handed in.
    return p;
}

class MasterAnswersTest : public MasterCommandTest, public testing::WithParamInterface<MasterAnswers> {};

} // namespace

// Runs the same master twice, once through the window with its dialogs and once through
// MasterSetup without any, and demands equal results. The answers of the window's dialog are
// carried over to the second build, so both work from the same settings.
TEST_P(MasterAnswersTest, TheHeadlessUseCaseBuildsWhatTheWindowBuilds)
{
    const MasterAnswers& a = GetParam();
    std::vector<std::string> files;
    for (int f = 0; f < 4; ++f)
        files.push_back(WriteFrame(std::string("answers_") + a.name + std::to_string(f) + ".fits", 900 + 37 * f));
    // Without chosen files the window opens on the first frame, which then serves as the current
    // image.
    BitmapView* view = Open(a.fromFiles ? std::string() : files[0]);
    ScriptedImageQuestions none;
    ImageDocument doc(none);
    // Copied before the command runs, so that both builds start from the same state. Afterwards
    // the window's document would already contain the new master.
    ASSERT_TRUE(doc.CopyStateFrom(view->Document()));
    if (a.fromFiles)
        prompts.QueueFiles(files);
    prompts.QueueAnswer(IDNO); // the format question of an empty window, or "take the image directly?"
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    if (a.fromFiles)
        driver.Then([](QWidget*) {}); // the summing runs on its own
    view->HandleCommand(a.command, 0, nullptr);

    DroppedFiles chosen;
    // Writing at index Count() appends, which keeps the files in the order in which the file
    // dialog returned them.
    for (const std::string& name : files)
        chosen.SetEntry(chosen.Count(), name);
    // A null list stands for the current image as the source.
    MasterSetup setup(doc, a.kind, false, a.fromFiles ? &chosen : nullptr);
    HeadlessMasterQuestions questions;
    ASSERT_TRUE(setup.Build(DialogAnswers(a.kind, setup.Preset()), questions));
    // The streamed text is evaluated only if the expectation fails, that is, when there is at
    // least one error, so front() has an element to return.
    EXPECT_TRUE(questions.fileErrors.empty()) << questions.fileErrors.front();
    // The build's boxes are the window's.
    for (const BuildMessage& m : questions.messages)
        EXPECT_TRUE(BoxShown(m.text)) << m.text;

    const int record = setup.Facts().Record();
    const MasterFrame& got = view->Document().Masters().GetMaster(record);
    const MasterFrame& expected = doc.Masters().GetMaster(record);
    ASSERT_TRUE(got.HasImage());
    ASSERT_TRUE(expected.HasImage());
    // The element counts must agree before the bytes are compared, because memcmp takes its length
    // from one of the two images only.
    ASSERT_EQ(got.image.GetElemCount(), expected.image.GetElemCount());
    // Compares the pixels byte for byte at 8 bytes per element, so not even a rounding difference
    // passes. An image of 40 x 30 elements means 9600 bytes.
    EXPECT_EQ(std::memcmp(got.image.Data(), expected.image.Data(), 8 * expected.image.GetElemCount()), 0);
    EXPECT_EQ(got.weight, expected.weight);
    EXPECT_EQ(got.description, expected.description);
    EXPECT_EQ(got.flags, expected.flags);
}

INSTANTIATE_TEST_SUITE_P(
    DialogPresets, MasterAnswersTest,
    testing::Values(MasterAnswers{"DarkOfFiles", CM_DARKCREATE, MasterKind::Dark, true},
                    MasterAnswers{"FlatOfFiles", CM_FLATCREATE, MasterKind::Flat, true},
                    MasterAnswers{"HotPixelsOfFiles", CM_HOTPIXELCREATE, MasterKind::HotPixel, true},
                    MasterAnswers{"DarkOfTheImage", CM_DARKFROMLIST, MasterKind::Dark, false},
                    MasterAnswers{"FlatOfTheImage", CM_FLATFROMLIST, MasterKind::Flat, false}),
    [](const testing::TestParamInfo<MasterAnswers>& info) { return std::string(info.param.name); });

TEST_F(MasterCommandTest, AddingCommandsNeedAMasterAndAnActiveList)
{
    BitmapView* view = Open(std::string());
    // Every command gets a fresh CommandEnabler, since the view writes its answer into it and an
    // old answer must not carry over.
    for (int id : {CM_DARKADDLIST, CM_FLATADDLIST}) {
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        EXPECT_FALSE(ce.enabled) << id;
    }
    // Choosing files needs nothing; the selection needs the image, adding
    // files the master they go into.
    for (int id : {CM_DARKCREATE, CM_HOTPIXELCREATE, CM_FLATCREATE}) {
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        EXPECT_TRUE(ce.enabled) << id;
    }
    for (int id : {CM_DARKFROMLIST, CM_HOTPIXELFROMLIST, CM_FLATFROMLIST, CM_DARKADD, CM_FLATADD}) {
        CommandEnabler ce(id);
        view->EnableCommand(ce);
        EXPECT_FALSE(ce.enabled) << id;
    }
}

// --- The master menus. ---

namespace {

// A computed dark of weight w, switched on.
void InstallDark(BitmapView* view, int32_t w)
{
    // Builds the dark directly in the document, without a file or a dialog. It has no path, which
    // is what makes it a computed master for the save test.
    ImageDocument& doc = view->Document();
    // Drops any earlier image, so that InitN sets up an empty array.
    doc.Masters().dark.image = Arry();
    const int32_t ext[2] = {kW, kH};
    doc.Masters().dark.image.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&doc.Masters().dark.image);
    for (int x = 0; x < kW; ++x)
        for (int y = 0; y < kH; ++y)
            dRGB16Pixel(500, 500, 500).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
    // The weight is entered before the master is installed, so the installation already finds the
    // finished record.
    doc.Masters().dark.weight = w;
    doc.Masters().InstallMaster(MasterKind::Dark, true, 1);
}

} // namespace

TEST_F(MasterCommandTest, ComputedDarkIsSavedUnderTheProposedNameAndBecomesItsFile)
{
    BitmapView* view = Open(std::string());
    InstallDark(view, 12);
    const std::string target = TestTempPath("gespeichert_S12.fits");
    prompts.QueueFiles({target}, 6);
    view->HandleCommand(CM_DARKSAVE, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    const std::string proposed = prompts.FileQuestions()[0].question.fileName;
    // Only the part behind the last slash is compared, because the folder depends on the machine.
    // The weight 12 appears in the name as _S12.
    EXPECT_EQ(proposed.substr(proposed.find_last_of('/') + 1), "Master-Dark_S12");
    const MasterFrame& dark = view->Document().Masters().dark;
    EXPECT_EQ(dark.path, target);
    // Saving turns the computed dark into one that belongs to its file. The second save depends on
    // this, as it offers that path instead of a made-up name.
    EXPECT_TRUE(dark.flags & MasterFrame::kFileBacked);
    // FITS keeps 16 bits: no question about an 8-bit file.
    EXPECT_TRUE(prompts.Boxes().empty());

    // Saved again: offered under its own file.
    view->HandleCommand(CM_DARKSAVE, 0, nullptr);
    // No second file is queued. Only the name offered in the question matters here.
    ASSERT_EQ(prompts.FileQuestions().size(), 2u);
    EXPECT_EQ(prompts.FileQuestions()[1].question.fileName, target);
}

TEST_F(MasterCommandTest, SwitchingTheDarkTogglesItsCorrectionAndWithoutOneAsksForAFile)
{
    BitmapView* view = Open(std::string());
    view->HandleCommand(CM_DARKON, 0, nullptr);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Master-Dark auswählen (*.bmp, *.png, ...)");

    InstallDark(view, 3);
    // A reference to the live flags, so the checks below see every change that the commands make.
    uint16_t& flags = view->Document().View().ownParams.correctionFlags;
    ASSERT_TRUE(flags & MasterSet::kDarkOn);
    view->HandleCommand(CM_DARKON, 0, nullptr);
    EXPECT_FALSE(flags & MasterSet::kDarkOn);
    // A new enabler for each state: the menu's check mark has to follow the correction flag, 0
    // while off and 1 while on.
    CommandEnabler off(CM_DARKON);
    view->EnableCommand(off);
    EXPECT_EQ(off.checked, 0);
    view->HandleCommand(CM_DARKON, 0, nullptr);
    EXPECT_TRUE(flags & MasterSet::kDarkOn);
    CommandEnabler on(CM_DARKON);
    view->EnableCommand(on);
    EXPECT_EQ(on.checked, 1);
    // Still the one question from the beginning: with a dark present the command just toggles and
    // does not ask for a file.
    EXPECT_EQ(prompts.FileQuestions().size(), 1u);
}

TEST_F(MasterCommandTest, LoadedFlatIsReadAndNamedAfterItsFile)
{
    BitmapView* view = Open(std::string());
    const std::string file = WriteFrame("geladenes_flat.fits", 3000);
    prompts.QueueFiles({file});
    view->HandleCommand(CM_FLATLOAD, 0, nullptr);
    const MasterFrame& flat = view->Document().Masters().flat;
    ASSERT_TRUE(flat.HasImage());
    // The ramp gives 3000 + 3 + 2 * 2 = 3007 at (3, 2), so the pixels really come from the chosen
    // file.
    EXPECT_EQ(Red(flat.image, 3, 2), 3000 + 3 + 4);
    EXPECT_EQ(flat.path, file);
    EXPECT_EQ(flat.description, file.substr(file.find_last_of('/') + 1));

    // A flat read from its file may also be stored with the evaluations.
    CommandEnabler keep(CM_FLATKEEPFILE);
    view->EnableCommand(keep);
    EXPECT_TRUE(keep.enabled);
    EXPECT_EQ(keep.checked, 0);
    view->HandleCommand(CM_FLATKEEPFILE, 0, nullptr);
    // The reference taken above shows the document's own record, so the flag set by the command is
    // visible without fetching the flat again.
    EXPECT_TRUE(flat.flags & MasterFrame::kStoreInSession);

    view->HandleCommand(CM_FLATREMOVE, 0, nullptr);
    EXPECT_FALSE(view->Document().Masters().flat.HasImage());
}

// With the dark switched off the bias is not read yet. The document notes its path and the pending
// flag, and that is already enough for the remove command to be offered.
TEST_F(MasterCommandTest, BiasChosenWhileTheDarkIsOffIsOnlyRecorded)
{
    BitmapView* view = Open(std::string());
    const std::string file = WriteFrame("bias.fits", 100);
    prompts.QueueFiles({file});
    view->HandleCommand(CM_BIASLOAD, 0, nullptr);
    const MasterFrame& bias = view->Document().Masters().bias;
    EXPECT_FALSE(bias.HasImage());
    EXPECT_TRUE(bias.flags & MasterFrame::kPending);
    EXPECT_EQ(bias.path, file);
    CommandEnabler remove(CM_BIASREMOVE);
    view->EnableCommand(remove);
    EXPECT_TRUE(remove.enabled);
}

TEST_F(MasterCommandTest, WeightAndDescriptionAreEditedInTheirDialogs)
{
    BitmapView* view = Open(std::string());
    InstallDark(view, 3);
    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        auto* edit = FindCtrlAs<QLineEdit>(d, 1276);
        // A failed assertion leaves only this lambda and not the test, so the OK click below is
        // skipped as well.
        ASSERT_NE(edit, nullptr);
        edit->setText("25");
        // setText clears the field's modified mark, whereas typing would set it. It is set by hand
        // so that the dialog sees an edited field.
        edit->setModified(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_DARKWEIGHT, 0, nullptr);
    EXPECT_EQ(caption, "Gewicht des Master-Dark definieren");
    EXPECT_EQ(view->Document().Masters().dark.weight, 25);

    view->Document().Masters().dark.description = "alt";
    driver.Then([&](QWidget* d) {
        caption = d->windowTitle().toStdString();
        QWidget* w = FindCtrl(d, CmntDialog::kFirstEdit);
        ASSERT_NE(w, nullptr);
        // The description field may be a multi-line or a single-line edit. In both cases the old
        // text is selected first, so that the typed one replaces "alt" instead of being added to
        // it.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            plain->selectAll();
        else if (auto* line = qobject_cast<QLineEdit*>(w))
            line->selectAll();
        QTest::keyClicks(w, "Darks vom Mai");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_DARKDESCRIPTION, 0, nullptr);
    EXPECT_EQ(caption, "Beschreibung des Master-Dark:");
    EXPECT_EQ(view->Document().Masters().dark.description, "Darks vom Mai");
}

// Decodes the same dark twice. Linear interpolation keeps 40 x 30, clears the raw mark and adds
// its note behind the old description. The second command then asks two dialogs and halves both
// sides.
TEST_F(MasterCommandTest, RawDarkIsDebayeredReducedOrAtFullSize)
{
    BitmapView* view = Open(std::string());
    InstallDark(view, 5);
    MasterFrame& dark = view->Document().Masters().dark;
    // The mark and the mosaic format are set by hand, because InstallDark makes an ordinary dark.
    dark.flags |= MasterFrame::kRawMark;
    dark.description = "Roh";
    view->Document().View().ownParams.format = 0x10; // a Bayer mosaic

    view->HandleCommand(CM_DARKDEBAYER_FIRST + 1, 0, nullptr); // linear interpolation
    EXPECT_EQ(dark.Width(), kW);
    EXPECT_EQ(dark.Height(), kH);
    EXPECT_FALSE(dark.flags & MasterFrame::kRawMark);
    EXPECT_EQ(dark.description.rfind("Roh, ", 0), 0u) << dark.description;

    std::vector<std::string> captions;
    for (const char* value : {"2", "0"})
        driver.Then([&, value](QWidget* d) {
            captions.push_back(d->windowTitle().toStdString());
            auto* edit = FindCtrlAs<QLineEdit>(d, 1276);
            ASSERT_NE(edit, nullptr);
            edit->setText(value);
            edit->setModified(true);
            ModalDriver::ClickCtrl(d, IDOK);
        });
    view->HandleCommand(CM_DARKDEBAYER_FIRST, 0, nullptr);
    EXPECT_EQ(captions, (std::vector<std::string>{"Bayer-Darkframe dekodieren", "Bayer-Bild dekodieren"}));
    // The answer 2 in the first dialog reduces 40 x 30 to 20 x 15.
    EXPECT_EQ(dark.Width(), kW / 2);
    EXPECT_EQ(dark.Height(), kH / 2);
}

// The fixture for the question whether to save a new dark before it is decoded. Build runs the
// whole creation, leaves the document in doc for further checks and returns the document's own
// dark, not a copy.
class SuperpixelDark : public MasterCommandTest {
protected:
    // Builds a dark from two FITS files while the frames are decoded by
    // 2 x 2 superpixels, answering the save question with answer.
    const MasterFrame& Build(int answer)
    {
        BitmapView* view = Open(std::string());
        doc = &view->Document();
        doc->View().ownParams.decodeChoice = 1; // 2 x 2 superpixels
        std::vector<std::string> files;
        for (int f = 0; f < 2; ++f)
            files.push_back(WriteFrame("super_dark_" + std::to_string(f) + ".fits", 400));
        prompts.QueueFiles(files);
        // The answers are used in the order in which they are queued, so the one to the format
        // question has to come before the one to the save question.
        prompts.QueueAnswer(IDNO);   // the format question
        prompts.QueueAnswer(answer); // save before decoding?
        driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        driver.Then([](QWidget*) {}); // the summing runs on its own
        // Cancel ends the work before the decoding, so its dialog does not come up and no step may
        // be queued for it.
        if (answer != IDCANCEL) // the hot-pixel question of the reduced decoding
            driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
        view->HandleCommand(CM_DARKCREATE, 0, nullptr);
        EXPECT_EQ(prompts.Boxes().back().caption, "2x2 Superpixel Dekodierung des Master-Dark:");
        return doc->Masters().dark;
    }
    ImageDocument* doc = nullptr;
};

// No means decoding without saving first. The dark then has half the size and is switched on.
TEST_F(SuperpixelDark, NoDecodesTheDarkByTwo)
{
    const MasterFrame& dark = Build(IDNO);
    ASSERT_TRUE(dark.HasImage());
    EXPECT_EQ(dark.Width(), kW / 2);
    EXPECT_EQ(dark.Height(), kH / 2);
    EXPECT_TRUE(doc->View().ownParams.correctionFlags & MasterSet::kDarkOn);
}

// Cancel throws nothing away: the summed dark stays at its full width of 40. It is left switched
// off, since it does not have the size of frames decoded by superpixels.
TEST_F(SuperpixelDark, CancelKeepsTheDarkUndecodedAndSwitchedOff)
{
    const MasterFrame& dark = Build(IDCANCEL);
    ASSERT_TRUE(dark.HasImage());
    EXPECT_EQ(dark.Width(), kW);
    EXPECT_FALSE(doc->View().ownParams.correctionFlags & MasterSet::kDarkOn);
}

}  // namespace ORV_UNITY_ID
