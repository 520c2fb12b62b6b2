// Objects of files handed to a document without a window: each kind of xdf
// object taken in changes what it should and says what the window must
// follow, the copyable kinds reach the clipboard in their own format, an
// array is not copied, and a bad index or a missing file leaves the
// document as it was.
#include "imagedoc/FileObjectLoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/FakeClipboard.h"
#include "data/XdfEntryType.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/DocTestSupport.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"
#include "support/XdfObjects.h"

namespace ORV_UNITY_ID {

namespace {

// The first two arguments grow by 300 per column and 500 per row, so every pixel of a pattern
// differs from its neighbours. At the sizes used here, x reaches 6 and y reaches 4, which gives
// 1800 and 2000 at most and keeps both casts to uint16_t exact.
Arry Pattern(int w, int h)
{
    return MasterImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(300 * x), static_cast<uint16_t>(500 * y), 1000, 0);
    });
}

// One xdf file with view settings (gamma 1.7), a data set whose Z is a
// 4 x 3 image, and a list of three files; an array in a file of its own;
// an image processing with a description.
struct Files {
    // The three paths are set by their initialisers before the constructor body runs, so the body
    // can already write to them.
    std::string objects = TestTempPath("objekte-dokument.xdf");
    std::string array = TestTempPath("feld-dokument.xdf");
    std::string session = TestTempPath("sitzung-dokument.qim");

    Files()
    {
        WriteSettingsSetAndList(objects, Pattern(4, 3));
        // The images are 6, 4 and 5 wide in the array, the data set and the session, so the width
        // alone later tells which object arrived in the document.
        EXPECT_EQ(WriteXdfImage(array.c_str(), Pattern(6, 5), false, "Feld"), nullptr);

        ScriptedImageQuestions q;
        ImageDocument doc(q);
        // Image and description must both be in the document before it is saved, since the session
        // case expects width 5 and this description back from the file.
        doc.SetLocalImage(Pattern(5, 4), false);
        doc.SetDescription("Gespeicherte Sitzung");
        EXPECT_EQ(doc.SaveProcessingFile(session), nullptr);
    }
};

// The tests use what = 0 to take the object into the document and what = 2 to copy it. The index
// is looked up in the file itself, so the file must already be written when this is called.
FileObjectParams Object(const std::string& file, uint16_t type, int what)
{
    FileObjectParams p;
    p.what = what;
    p.kind = 2;
    p.fileName = file;
    p.index = XdfEntryOf(file, type);
    return p;
}

} // namespace

TEST(FileObjectLoad, EachObjectKindIsTakenIntoTheDocumentAndTellsWhatChanged)
{
    // Must outlive the table below: its rows hold references to these paths, and two descriptions
    // are pointers into them.
    const Files files;
    struct Case {
        const char* name;
        const std::string& file;
        uint16_t type;
        bool modified, paramsTaken, sessionLoaded;
        uint32_t width;           // of the local image afterwards, 0 none
        double gamma;             // of the view settings afterwards
        int listCount;
        const char* description;  // afterwards
    };
    ImageViewParams defaults;
    defaults.Init();
    // An array or a data set leaves its file path as the description, a session brings its own,
    // and settings and lists leave it empty. A session is reported through sessionLoaded and does
    // not count as a modification; the other four kinds do.
    const Case cases[] = {
        {"array", files.array, XdfArray, true, false, false, 6, defaults.gamma, 0, files.array.c_str()},
        {"data set", files.objects, XdfDataSet, true, false, false, 4, defaults.gamma, 0, files.objects.c_str()},
        {"settings", files.objects, XdfColorSettings, true, true, false, 0, 1.7, 0, ""},
        {"image list", files.objects, XdfImageFileList, true, false, false, 0, defaults.gamma, 3, ""},
        {"image processing", files.session, XdfImageSession, false, false, true, 5, defaults.gamma, 0,
         "Gespeicherte Sitzung"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        // Brings the window's parameters to the same state as `defaults`, so that a gamma other
        // than the default can only come from the loaded object.
        doc.View().ownParams.Init();
        FakeClipboard clipboard;
        const FileObjectResult r = LoadFileObject(doc, Object(c.file, c.type, 0), clipboard, q);
        EXPECT_EQ(r.error, nullptr);
        EXPECT_EQ(r.answer, 0);
        EXPECT_EQ(r.modified, c.modified);
        EXPECT_EQ(r.paramsTaken, c.paramsTaken);
        EXPECT_EQ(r.sessionLoaded, c.sessionLoaded);
        // An empty image is mapped to 0 before its size is asked for, matching the 0 in the table
        // for kinds that bring no image.
        EXPECT_EQ(doc.LocalImage().IsEmpty() ? 0u : doc.LocalImage().GetDimSize(0), c.width);
        EXPECT_DOUBLE_EQ(doc.View().currentParams->gamma, c.gamma);
        EXPECT_EQ(doc.List().Count(), c.listCount);
        EXPECT_EQ(doc.CurrentDescription(), c.description);
        EXPECT_TRUE(clipboard.formats.empty());
        EXPECT_TRUE(q.errors.empty());
    }
}

TEST(FileObjectLoad, TheCopyableKindsReachTheClipboardInTheirOwnFormatAndAnArrayDoesNot)
{
    const Files files;
    const struct {
        const std::string& file;
        uint16_t type;
        const char* format;  // null: nothing copied
    } cases[] = {
        {files.objects, XdfColorSettings, "Quelmo-Farbeinstellungen"},
        {files.objects, XdfImageFileList, "Quelmo-Bilderliste"},
        {files.session, XdfImageSession, "Quelmo-Bitmapansicht"},
        {files.array, XdfArray, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format ? c.format : "array");
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        // A marker that shows an unwanted take: a session loaded by mistake would replace it with
        // "Gespeicherte Sitzung".
        doc.SetDescription("bleibt");
        FakeClipboard clipboard;
        const FileObjectResult r = LoadFileObject(doc, Object(c.file, c.type, 2), clipboard, q);
        EXPECT_EQ(r.error, nullptr);
        // The answer is 1 when something was copied. The array gives 0 and still no error, so a
        // refused copy is told by the answer alone.
        EXPECT_EQ(r.answer, c.format ? 1 : 0);
        // For the array there is no expected format, so the lookup uses "Quelmo-Array" and must
        // find nothing.
        EXPECT_EQ(clipboard.HasData(c.format ? c.format : "Quelmo-Array"), c.format != nullptr);
        EXPECT_FALSE(r.modified);
        EXPECT_TRUE(doc.LocalImage().IsEmpty());
        EXPECT_EQ(doc.CurrentDescription(), "bleibt");
    }
}

TEST(FileObjectLoad, ABadIndexOrAMissingFileIsAnErrorAndLeavesTheDocument)
{
    const Files files;
    FileObjectParams badIndex = Object(files.objects, XdfColorSettings, 0);
    // File and type stay valid here, so the index is the one thing that can make the load fail.
    badIndex.index = 100000;
    // Built from the existing file first, because the index lookup needs a readable file; the name
    // is exchanged afterwards. The removal clears a file that an earlier run may have left under
    // that name.
    FileObjectParams missing = Object(files.objects, XdfColorSettings, 0);
    missing.fileName = TestTempPath("gibt-es-nicht.xdf");
    std::remove(missing.fileName.c_str());
    const struct {
        FileObjectParams params;
        const char* error;  // null: the file layer's own text
    } cases[] = {{badIndex, "Ungültiger Objektindex!"}, {missing, nullptr}};
    for (const auto& c : cases) {
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        doc.View().ownParams.Init();
        doc.SetDescription("bleibt");
        // Taken after Init and before the load, so the comparison at the end covers just what the
        // failed load might have touched.
        const double gamma = doc.View().currentParams->gamma;
        FakeClipboard clipboard;
        const FileObjectResult r = LoadFileObject(doc, c.params, clipboard, q);
        ASSERT_NE(r.error, nullptr);
        if (c.error) {
            EXPECT_STREQ(r.error, c.error);
        }
        EXPECT_FALSE(r.modified);
        EXPECT_FALSE(r.paramsTaken);
        EXPECT_EQ(doc.CurrentDescription(), "bleibt");
        EXPECT_EQ(doc.View().currentParams->gamma, gamma);
    }
}

TEST(FileObjectLoad, AWholeImageFileIsLoadedOnlyWhenTaken)
{
    const std::string fits = TestTempPath("ganz.fits");
    ASSERT_EQ(WriteImageFile(ImageFileType::Fits, fits.c_str(), Pattern(7, 3), false, 85, false, ""), nullptr);
    for (int what : {0, 2}) {
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        // Only the name and the action are set; kind and index keep their defaults, which is how a
        // whole file is asked for instead of an object in it.
        FileObjectParams p;
        p.what = what;
        p.fileName = fits;
        FakeClipboard clipboard;
        const FileObjectResult r = LoadFileObject(doc, p, clipboard, q);
        // Taking (0) fills the document, copying (2) loads nothing and leaves it empty. The answer
        // is 0 both times, so imageLoaded is what tells the cases apart.
        EXPECT_EQ(r.imageLoaded, what == 0);
        EXPECT_EQ(doc.IsEmpty(), what != 0);
        EXPECT_EQ(r.answer, 0);
    }
}

}  // namespace ORV_UNITY_ID
