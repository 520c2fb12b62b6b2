// An image saved by a command file's SAVEIMG and the same image saved
// through the save use case directly (WriteImageSave with the parameters
// the save dialog would hand it) give the same file byte for byte: the
// command reaches the same writer with the same image, description and
// options, for the computed image and the raw data, by extension and by
// the type code in the save flags.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSave.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "../imagewin/StarFieldFits.h"

namespace ORV_UNITY_ID {

namespace {

struct SaveCase {
    const char* file;   // the name written, its extension choosing the type
    int32_t flags;      // SAVEIMG's save flags (0x40 raw data, bits 8-10 the type)
    int code;           // the file type the use case is asked for
};

const SaveCase kSaveCases[] = {
    {"berechnet.png", 0, ImageFileType::Png16},
    {"roh.png", 0x40, ImageFileType::Png16},
    {"berechnet.tif", 0, ImageFileType::Tiff16},
    {"roh.tif", 0x40, ImageFileType::Tiff16},
    {"roh.fits", 0x40, ImageFileType::Fits},
    {"typ.dat", 0x40 | (ImageFileType::Tiff16 << 8), ImageFileType::Tiff16},
};

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(SaveThroughLanguage, SaveImgWritesWhatTheSaveUseCaseWrites)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const std::string field = TestTempPath("feld.fits");
    ASSERT_EQ(WriteStarField(field, 120, 80, 12), nullptr);

    std::ostringstream body;
    body << "@HANDLE W\n@W = IMAGE()\n@W.OPENIMG(\"" << field << "\")\n";
    std::vector<std::string> byCommand;
    for (const SaveCase& c : kSaveCases) {
        byCommand.push_back(TestTempPath(std::string("befehl_") + c.file));
        body << "@PRINT(W.SAVEIMG(\"" << byCommand.back() << "\", 0, " << c.flags << ", 0))\n";
    }
    const std::string job = TestTempPath("speichern.qcm");
    std::ofstream(job) << body.str();

    QuelmoApp app{{"orvanex", job}};
    app.InitMainWindow();
    app.Frame()->show();
    app.ProcessStartFiles();
    CmdFrame* output = CmdFrame::Find(app.Client());
    ASSERT_NE(output, nullptr);
    const std::string printed = output->Edit()->toPlainText().toStdString();

    BitmapView* view = nullptr;
    for (DMDIChild* child : app.Client()->Children())
        if (auto* frame = dynamic_cast<BitmapFrame*>(child))
            view = frame->ImageView();
    ASSERT_NE(view, nullptr) << printed;
    ImageDocument& doc = view->Document();
    ASSERT_NE(doc.GetImageArray(), nullptr) << printed;

    for (size_t k = 0; k < std::size(kSaveCases); ++k) {
        const SaveCase& c = kSaveCases[k];
        SCOPED_TRACE(c.file);
        ImageSaveParams params;
        params.image = (c.flags & 0x40) ? doc.GetImageArray() : nullptr;
        params.comment = doc.CurrentDescription().empty() ? doc.BuildDefaultDescription() : doc.CurrentDescription();
        params.jpegQuality = doc.View().jpegQuality;
        const std::string direct = TestTempPath(std::string("direkt_") + c.file);
        ASSERT_GT(WriteImageSave(doc, c.code, direct, params), 0);
        const std::vector<char> expected = FileBytes(direct);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(FileBytes(byCommand[k]) == expected) << printed;
    }
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
