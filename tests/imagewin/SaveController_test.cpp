// The image window's save controller offscreen with scripted dialogs: its
// own table routes the save commands, each command writes the same bytes
// as the use case run headless on a document of the same file, a failed
// save through any of them leaves the old file and no temporary beside it,
// and what a save throws is shown in the save box.
#include "imagewin/SaveController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "ImageWindowOpen.h"
#include "calib/MasterFrame.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageSave.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/ListWindow.h"
#include "imagewin/SaveDialog.h"
#include "imagewin/StarFieldFits.h"
#include "calib/MasterImages.h"
#include "support/DecliningImageQuestions.h"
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

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Colour pixels whose fourth word is a weight.
Arry Weighted(int w, int h)
{
    return MasterImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(900 * x), static_cast<uint16_t>(400 * y),
                           static_cast<uint16_t>(10000 + x * y), static_cast<uint16_t>(2 + x + y));
    });
}

// A save command, the file it is given and the type that name means.
struct SaveCase {
    const char* name;
    int command;
    const char* file;
    int code;
    const char* caption;
};

const SaveCase kSaveCases[] = {
    {"image", CM_SAVEIMAGEAS, "bild.png", ImageFileType::Png16, "Bild speichern als ..."},
    {"bayer", CM_SAVEIMAGEBAYER, "bayer.png", ImageFileType::Png16, "Bild speichern als ..."},
    {"weights", CM_SAVEIMAGEWEIGHTS, "gewichte.xdf", ImageFileType::Xdf,
     "Bild mit Pixel-Gewichten als Alpha-Layer exportieren:"},
};

class SaveControllerTest : public ImageWindowTest {
protected:
    SaveControllerTest()
    {
        client.resize(800, 600);
        client.show();
        source = TestTempPath("quelle-gewichtet.xdf");
        EXPECT_EQ(WriteXdfImage(source.c_str(), Weighted(14, 10), true, "Quelle"), nullptr);
    }

    BitmapView* Open(const std::string& file)
    {
        BitmapView* view = OpenImageFrame(client, counter, file)->ImageView();
        view->viewport()->repaint();
        return view;
    }
    // An empty folder of its own for a case.
    static std::string Folder(const std::string& name)
    {
        const std::string dir = TestTempPath(name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }

    std::string source;
};

TEST_F(SaveControllerTest, EachSaveCommandRunsThroughTheControllerAndWritesWhatTheUseCaseWritesHeadless)
{
    BitmapView* view = Open(source);
    const uint16_t format = view->Document().View().ownParams.format;
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        // The Bayer save writes the mosaic of a Bayer image, which the
        // display shows decoded.
        view->Document().View().ownParams.format =
            c.command == CM_SAVEIMAGEBAYER ? static_cast<uint16_t>((format & ~0x70u) | kFormatBayer | (2u << 5))
                                           : format;
        EXPECT_TRUE(SaveController::kTable.Handles(c.command));
        EXPECT_TRUE(BitmapView::HandlesOwnCommand(c.command));
        const std::string dir = Folder(std::string("steuerung-") + c.name);
        const std::string out = dir + "/" + c.file;
        prompts.QueueFiles({out}, 1);
        EXPECT_TRUE(SaveController::kTable.Handle(view->Saver(), c.command, 0, nullptr));
        ASSERT_FALSE(prompts.FileQuestions().empty());
        EXPECT_EQ(prompts.FileQuestions().back().question.caption, c.caption);
        EXPECT_TRUE(prompts.Boxes().empty());

        // The same answers given to the use case on a document without a window.
        DecliningImageQuestions questions;
        ImageDocument doc(questions);
        ASSERT_TRUE(doc.LoadImageFile(source.c_str(), 0));
        // The window's view settings (its detected data kind and levels).
        doc.View().ownParams.Assign(view->Document().View().ownParams);
        ImageSaveParams params;
        params.comment = view->Document().CurrentDescription();
        params.withWeights = c.command == CM_SAVEIMAGEWEIGHTS;
        params.options.flags = c.command == CM_SAVEIMAGEBAYER ? kImageSaveMosaic : 0;
        params.jpegQuality = view->Settings().jpegQuality;
        const std::string headless = dir + "/ohne-fenster-" + c.file;
        EXPECT_GT(WriteImageSave(doc, c.code, headless, params), 0);
        const std::string written = Bytes(out);
        EXPECT_FALSE(written.empty());
        // Compared as a whole without printing the bytes.
        EXPECT_EQ(written.size(), Bytes(headless).size());
        EXPECT_TRUE(written == Bytes(headless));
    }
}

TEST_F(SaveControllerTest, AFailedSaveThroughAnyCommandLeavesTheOldFileAndNoTemporaryFile)
{
    BitmapView* view = Open(source);
    for (const SaveCase& c : kSaveCases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        const std::string dir = Folder(std::string("fehlschlag-") + c.name);
        const std::string out = dir + "/" + c.file;
        std::ofstream(out, std::ios::binary) << "die alte Datei " << c.name;
        prompts.QueueFiles({out}, 1);
        prompts.QueueSaveConflict(FileQuestions::kOverwriteButton);
        WithWriteFault(1, [&] { SaveController::kTable.Handle(view->Saver(), c.command, 0, nullptr); });
        EXPECT_EQ(Bytes(out), std::string("die alte Datei ") + c.name);
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{c.file});
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_NE(prompts.Boxes()[0].text.find(out), std::string::npos);
    }

    // The save dialog's graphics choice, raw data.
    prompts.Clear();
    const std::string dir = Folder("fehlschlag-dialog");
    const std::string out = dir + "/roh.fits";
    std::ofstream(out, std::ios::binary) << "alt";
    prompts.QueueFiles({out}, 1);
    prompts.QueueSaveConflict(FileQuestions::kOverwriteButton);
    driver.Then([](QWidget* w) {
        ModalDriver::ClickCtrl(w, 18974);   // graphics
        ModalDriver::ClickCtrl(w, 18980);   // raw data
        ModalDriver::ClickCtrl(w, 18982);   // reload the written file
        ModalDriver::ClickCtrl(w, SaveDialog::kSaveButton);
    });
    const std::string shownBefore = view->Document().FileImage().name;
    WithWriteFault(1, [&] { SaveController::kTable.Handle(view->Saver(), CM_SAVEPROCESSING, 0, nullptr); });
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(Bytes(out), "alt");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"roh.fits"});
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    // Nothing was written, so nothing is reloaded.
    EXPECT_EQ(view->Document().FileImage().name, shownBefore);
}

// What a save lets through reaches the user in the save box with its own
// text; lack of memory is named as such, anything else as an exception.
TEST_F(SaveControllerTest, WhatASaveThrowsIsShownInTheSaveBox)
{
    BitmapView* view = Open(source);
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(std::runtime_error("Datei ist schreibgeschützt")), "Datei ist schreibgeschützt"},
        {std::make_exception_ptr(std::bad_alloc()), "Nicht ausreichend Speicher verfügbar!"},
        {std::make_exception_ptr(7), "Ausnahmefehler"},
    };
    for (const auto& c : cases) {
        prompts.Clear();
        view->Saver().ReportCommandFailure(CM_SAVEIMAGEAS, c.error);
        ASSERT_EQ(prompts.Boxes().size(), 1u);
        EXPECT_EQ(prompts.Boxes()[0].text, c.text);
        EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
