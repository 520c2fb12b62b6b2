// The image import into data sets: the frame of a multi-image file or of a
// video's key frames is asked for (one key frame loads unasked), the target
// format comes from the dialog or the flags, the set is filled and named
// "Bitmap (name)", format 4 opens an image window instead, and a cancel or a
// file that cannot be read leaves the sets alone.
#include "imagedoc/ImageImport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fitsio.h>
#include <fstream>
#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "data/DataImporter.h"
#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/HandAvi.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the dialogs and windows of the import. It hands out the prepared format answers in
// order and keeps what it was asked, so a test can check both the question and its effect.
class RecordingUi : public ImageImportUi {
public:
    int ChooseImportFormat(int start, bool offerWeighted) override
    {
        // Recorded before the answer is looked up, so a cancelled dialog is in the list too.
        asked.push_back({start, offerWeighted});
        if (answers.empty())
            return -1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Returned by reference: the import reads the start value from it and writes the choice back
    // into it.
    int& KeptImportFormat() override { return kept; }
    void ShowFileNote(const char* fileName, const char* text) override
    {
        // A null text is recorded as an empty one, since appending a null pointer to a std::string
        // is undefined.
        notes.push_back(std::string(fileName) + "|" + (text ? text : ""));
    }
    bool OpenImageWindow(const char* fileName) override
    {
        windows.push_back(fileName);
        return true;
    }

    std::deque<int> answers;  // empty: cancel
    int kept = kImport48Bit;  // the dialog's start next time
    std::vector<std::pair<int, bool>> asked;
    std::vector<std::string> notes;
    std::vector<std::string> windows;
};

// Everything one import needs, fresh for each run, so set 0 is always the set of that run. The
// importer is built from store and host and therefore has to be declared after them: members are
// constructed in the order of declaration.
struct Import {
    Import() : importer(store, host) {}

    // The result has three meanings: nullopt for success, an empty string for a cancel, and other
    // text for an error. request.fileName points into path and is valid only as long as the
    // caller's string. After a call with a temporary, such as Run(WriteAvi(...), ...), it must not
    // be read any more.
    std::optional<std::string> Run(const std::string& path, uint32_t flags)
    {
        request.fileName = path.c_str();
        request.target = 0;
        return RunImageImport(importer, request, ui, flags, FileKindUnknown);
    }
    // Gives null while nothing is stored, which the tests rule out with an ASSERT before they use
    // the set.
    const QuelmoData* Set() const { return store.SetCount() ? store.GetSet(0) : nullptr; }

    DataSetStore store;
    ScriptedImportHost host;
    DataImporter importer;
    RecordingUi ui;
    ImportRequest request;
};

// Planes of w x h, each plane's samples all planeValue(plane).
std::string WriteFlatFits(const std::string& name, int w, int h, int planes, uint16_t (*planeValue)(int))
{
    const std::string path = ImportTestPath("bildimport", name);
    // The writer calls back with a plane number and a buffer to fill. The buffer is treated as w *
    // h unsigned 16-bit samples.
    const char* error = WriteFitsPlanes(path.c_str(), w, h, planes, false, false, [&](int plane, void* samples) {
        auto* out = static_cast<uint16_t*>(samples);
        for (int i = 0; i < w * h; ++i)
            out[i] = planeValue(plane);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

// A FITS file of three grey 3 x 2 images whose samples are 100, 200, 300.
std::string WriteThreeImageFits()
{
    const std::string path = ImportTestPath("bildimport", "drei.fits");
    // CFITSIO refuses to create a file that already exists, so one left by an earlier run has to
    // go first.
    std::remove(path.c_str());
    fitsfile* f = nullptr;
    // CFITSIO passes the status along, and its routines do nothing once it holds an error, so the
    // single check at the end covers the whole sequence.
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    long axes[2] = {3, 2};
    for (int k = 0; k < 3; ++k) {
        std::vector<uint16_t> data(6, static_cast<uint16_t>(100 * (k + 1)));
        // Each call appends another image to the file, and the write after it goes to the image
        // just made. That makes three images in one file instead of three planes of one image.
        fits_create_img(f, USHORT_IMG, 2, axes, &status);
        fits_write_img(f, TUSHORT, 1, data.size(), data.data(), &status);
    }
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

std::string WriteAvi(const std::string& name, std::vector<int> keys)
{
    videotest::HandAvi avi;
    avi.keys = std::move(keys);
    const std::vector<uint8_t> bytes = videotest::WriteHandAvi(avi);
    const std::string path = ImportTestPath("bildimport", name);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Returns the elements row by row, x running fastest. It fits only two-dimensional arrays of
// double, which the 24-bit and grey formats give. The address comes from the byte steps of both
// lanes, so no assumption is made about padding between rows, and memcpy makes none about
// alignment.
std::vector<double> Values(const Arry& a)
{
    std::vector<double> v;
    Arr2DIter it;
    it.Init(&a);
    for (uint32_t y = 0; y < it.Lane(1).count; ++y)
        for (uint32_t x = 0; x < it.Lane(0).count; ++x) {
            double d;
            __builtin_memcpy(&d, it.Ptr() + y * it.Lane(1).byteStep + x * it.Lane(0).byteStep, sizeof d);
            v.push_back(d);
        }
    return v;
}

// The high and low bytes all differ, so a swapped channel or the wrong byte of a sample changes
// the result.
uint16_t ColourPlane(int plane)
{
    return plane == 0 ? 0x1234 : plane == 1 ? 0x5678 : 0x9ABC;
}

uint16_t GreyPlane(int)
{
    return 0x4000;
}

}  // namespace

TEST(ImageImportRun, EachChosenFormatFillsTheSetAndNamesIt)
{
    const double r = 0x1234, g = 0x5678, b = 0x9ABC;
    // The 24-bit value takes the high byte of each sample with red lowest: 0x12 + (0x56 << 8) +
    // (0x9A << 16) = 0x9A5612. The mean grey is (4660 + 22136 + 39612) * 0.001302083333, about
    // 86.47, because the factor is close to 1 / (3 * 256) and brings 16-bit samples to the range
    // of a byte.
    const struct {
        int format;
        double value;
    } cases[] = {
        {kImport24Bit, double(0x9A5612)},
        {kImportWeightedGrey, r * 0.00116796875 + g * 0.002292879184406859 + b * 0.0004453125},
        {kImportMeanGrey, (r + g + b) * 0.001302083333},
    };
    const std::string path = WriteFlatFits("farbe.fits", 4, 3, 3, ColourPlane);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Import run;
        // The dialog has to start at this value, and afterwards it must have been replaced by the
        // format chosen.
        run.ui.kept = kImportMeanGrey;
        run.ui.answers = {c.format};
        ASSERT_EQ(run.Run(path, kImportAskFormat), std::nullopt);
        EXPECT_EQ(run.ui.asked, (std::vector<std::pair<int, bool>>{{kImportMeanGrey, true}}));
        EXPECT_EQ(run.ui.kept, c.format);
        ASSERT_NE(run.Set(), nullptr);
        // The axes are plain pixel indices: 0 to 3 for the width of 4, 0 to 2 for the height of 3,
        // and Z holds the 12 values.
        EXPECT_EQ(ImportedValues(run.Set()->X), (std::vector<double>{0, 1, 2, 3}));
        EXPECT_EQ(ImportedValues(run.Set()->Y), (std::vector<double>{0, 1, 2}));
        ASSERT_EQ(run.Set()->Z.Rank(), 2);
        // Compared without a tolerance, so the factors and the order of the additions must agree
        // with the conversion exactly.
        EXPECT_EQ(Values(run.Set()->Z), std::vector<double>(12, c.value));
        EXPECT_STREQ(run.Set()->Title(), "Bitmap (farbe.fits)");
        EXPECT_EQ(run.request.setsRead, 1);
        // The FITS header is the file's information, shown with its name.
        ASSERT_EQ(run.ui.notes.size(), 1u);
        // rfind with position 0 tests only the start of the string, so the note has to begin with
        // the path and the bar.
        EXPECT_EQ(run.ui.notes[0].rfind(path + "|", 0), 0u) << run.ui.notes[0];
        EXPECT_NE(run.ui.notes[0].find("BITPIX"), std::string::npos) << run.ui.notes[0];
    }
}

// The kept weighted grey is not on offer for one plane, so the dialog starts at kImport48Bit
// instead. The single plane serves as all three channels: 3 * 16384 * 0.001302083333 is about 64.
TEST(ImageImportRun, AGreyFrameStartsTheDialogWithoutTheWeightedGrey)
{
    const std::string path = WriteFlatFits("grau.fits", 2, 2, 1, GreyPlane);
    Import run;
    run.ui.kept = kImportWeightedGrey;
    run.ui.answers = {kImportMeanGrey};
    ASSERT_EQ(run.Run(path, kImportAskFormat | kImportNoFileNote), std::nullopt);
    EXPECT_EQ(run.ui.asked, (std::vector<std::pair<int, bool>>{{kImport48Bit, false}}));
    EXPECT_TRUE(run.ui.notes.empty());
    ASSERT_NE(run.Set(), nullptr);
    EXPECT_EQ(Values(run.Set()->Z), std::vector<double>(4, 3 * 0x4000 * 0.001302083333));
}

TEST(ImageImportRun, WithoutTheDialogTheFlagsGiveTheFormat)
{
    const std::string path = WriteFlatFits("ohne.fits", 2, 1, 3, ColourPlane);
    Import run;
    ASSERT_EQ(run.Run(path, kImport24Bit | kImportNoFileNote), std::nullopt);
    EXPECT_TRUE(run.ui.asked.empty());
    ASSERT_NE(run.Set(), nullptr);
    EXPECT_EQ(Values(run.Set()->Z), std::vector<double>(2, double(0x9A5612)));
    // Only a dialog changes the kept format; one given by the flags leaves it as it was.
    EXPECT_EQ(run.ui.kept, kImport48Bit);
}

TEST(ImageImportRun, AMultiImageFileAsksWhichImageAndACancelImportsNothing)
{
    const std::string path = WriteThreeImageFits();
    Import run;
    // The index counts from 0, so 2 is the third image with samples of 300. The second image would
    // give 200 and fail the check of the values.
    run.host.indexAnswers = {{2, false}};
    ASSERT_EQ(run.Run(path, kImportMeanGrey | kImportNoFileNote), std::nullopt);
    EXPECT_EQ(run.host.log,
              std::vector<std::string>{"index|Bild aus Datei laden:|Welches Bild der Datei soll geladen werden?|3|0|<none>|off"});
    ASSERT_NE(run.Set(), nullptr);
    EXPECT_EQ(Values(run.Set()->Z), std::vector<double>(6, 3 * 300 * 0.001302083333));

    // No index answer is prepared, so the question is cancelled. The empty string reports that,
    // and neither the store nor the request counts a set.
    Import cancelled;
    EXPECT_EQ(cancelled.Run(path, kImportMeanGrey), std::string());
    EXPECT_EQ(cancelled.store.SetCount(), 0u);
    EXPECT_EQ(cancelled.request.setsRead, 0);
}

TEST(ImageImportRun, AVideoAsksForAKeyFrameOnlyWhenItHasSeveral)
{
    // Blue of frame n at column 0 is 8 n (HandAviPixel).
    auto blue = [](const Arry& z) { return (static_cast<uint32_t>(Values(z)[0]) >> 16) & 0xFF; };
    {
        Import run;
        // Index 1 picks the second key frame, number 20, whose blue is 8 * 20 = 160 and still fits
        // into a byte.
        run.host.indexAnswers = {{1, false}};
        ASSERT_EQ(run.Run(WriteAvi("zwei.avi", {10, 20}), kImport24Bit | kImportNoFileNote), std::nullopt);
        EXPECT_EQ(run.host.log, std::vector<std::string>{
                                    "index|Bild aus Video laden:|Welcher (Key-)Frame des Videos soll geladen werden?|2|0|<none>|off"});
        ASSERT_NE(run.Set(), nullptr);
        EXPECT_EQ(blue(run.Set()->Z), 8u * 20);
    }
    {
        Import run;
        // No answer is prepared, so a question would end in a cancel and fail this line. The
        // expected blue of 0 is that of frame 0; frame 10 would give 80.
        ASSERT_EQ(run.Run(WriteAvi("eins.avi", {10}), kImport24Bit | kImportNoFileNote), std::nullopt);
        EXPECT_TRUE(run.host.log.empty());
        ASSERT_NE(run.Set(), nullptr);
        EXPECT_EQ(blue(run.Set()->Z), 0u);
    }
}

// Opening a window counts as success although no set is stored, so windowsOpened is what tells
// this result from a set that was read.
TEST(ImageImportRun, TheWindowChoiceOpensTheFileAndACancelledDialogStoresNothing)
{
    const std::string path = WriteFlatFits("fenster.fits", 2, 2, 3, ColourPlane);
    Import window;
    window.ui.answers = {kImportWindow};
    ASSERT_EQ(window.Run(path, kImportAskFormat | kImportNoFileNote), std::nullopt);
    EXPECT_EQ(window.ui.windows, std::vector<std::string>{path});
    EXPECT_EQ(window.request.windowsOpened, 1);
    EXPECT_EQ(window.store.SetCount(), 0u);
    EXPECT_EQ(window.ui.kept, kImportWindow);

    // The next import starts at that choice; cancelling keeps it.
    Import cancelled;
    // Each Import has its own ui, so the kept choice is carried over by hand to act as the next
    // import of the same program.
    cancelled.ui.kept = window.ui.kept;
    EXPECT_EQ(cancelled.Run(path, kImportAskFormat | kImportNoFileNote), std::string());
    EXPECT_EQ(cancelled.store.SetCount(), 0u);
    EXPECT_TRUE(cancelled.ui.windows.empty());
    EXPECT_EQ(cancelled.ui.asked, (std::vector<std::pair<int, bool>>{{kImportWindow, true}}));
    EXPECT_EQ(cancelled.ui.kept, kImportWindow);
}

TEST(ImageImportRun, AFileThatCannotBeReadGivesTheReadersText)
{
    const std::string path = ImportTestPath("bildimport", "kaputt.fits");
    // This is only the beginning of a FITS header, far short of the 2880-byte block the format
    // requires.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "SIMPLE  =                    T";
    Import run;
    run.ui.answers = {kImport48Bit};
    const std::optional<std::string> result = run.Run(path, kImportAskFormat);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->empty());
    // An answer was ready, so an empty list proves that reading failed before the format was asked
    // for. A cancel would have given an empty text.
    EXPECT_TRUE(run.ui.asked.empty());
    EXPECT_EQ(run.store.SetCount(), 0u);
}

}  // namespace ORV_UNITY_ID
