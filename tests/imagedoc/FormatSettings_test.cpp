// The format and preview settings without a screen: the decoding choice with
// its questions and the data-format switch it makes, the text and mark rules, the black-level factor and the
// preview with its pending levels and re-reads.
#include "imagedoc/FormatSettings.h"

#include <gtest/gtest.h>

#include <fitsio.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "calib/MasterImages.h"
#include "image/DngFixture.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "stack/ImageList.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// Both sides are even, so the 2 x 2 pattern cells fill the frame completely and a 2 x 2 superpixel
// read gives exactly half the width, 12.
constexpr int kW = 24, kH = 22;

// A 16-bit mosaic FITS with its pattern named from the bottom row.
std::string WriteBayerFits(const char* name)
{
    // A file left by an earlier run has to go first, since fits_create_diskfile does not overwrite
    // an existing one.
    const std::string path = TestTempPath(std::string(name) + ".fits");
    ::unlink(path.c_str());
    std::vector<uint16_t> data(static_cast<size_t>(kW) * kH);
    // Values run from 1000 to 1000 + 37 * 96 = 4552. The period of 97 is no multiple of the row
    // length 24, so neighbouring rows differ.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint16_t>(1000 + 37 * (i % 97));
    long axes[2] = {kW, kH};
    fitsfile* f = nullptr;
    // One status runs through all the calls: cfitsio routines do nothing once it is set, so the
    // single check after closing catches a failure in any step.
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, USHORT_IMG, 2, axes, &status);
    char pattern[] = "GBRG";
    fits_write_key(f, TSTRING, "BAYERPAT", pattern, "mosaic from the bottom row", &status);
    fits_write_img(f, TUSHORT, 1, data.size(), data.data(), &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

// A camera RAW mosaic (RGGB) of kW x kH.
std::string WriteCameraDng(const char* name)
{
    const std::string path = TestTempPath(std::string(name) + ".dng");
    EXPECT_TRUE(dngtest::WriteDng(path, dngtest::MakeDng(kW, kH, dngtest::kRggb, 3)));
    return path;
}

// Turns the parameters into their byte record, so two sets can be compared with a single == over
// everything the record holds.
std::vector<uint8_t> Record(const ImageViewParams& p)
{
    std::vector<uint8_t> bytes(ImageViewParams::kRecordSize);
    p.EncodeRecord(bytes.data());
    return bytes;
}

// A document showing a file with the window's parameters, and the working
// copy the settings edit.
struct Settings {
    // The format is set before the file is loaded, and the working copy is taken only afterwards,
    // so `work` starts out equal to the window's parameters as they stand once the image is shown.
    explicit Settings(const std::string& file)
    {
        doc.View().ownParams.format = static_cast<uint16_t>(kFormatBayer | 0x60 | kKindRGB16);
        EXPECT_TRUE(doc.LoadImageFile(file.c_str(), 0)) << (q.errors.empty() ? "" : q.errors[0]);
        work.Assign(doc.View().ownParams);
    }
    // The order of these members matters: they are initialised from top to bottom, and `doc` is
    // built from `q`, the model from all three others.
    ScriptedImageQuestions q;
    ImageDocument doc{q};
    ImageViewParams work;
    FormatSettingsModel model{doc, work, q};
};

}  // namespace

TEST(FormatSettingsModel, SuperpixelWithDivisorThenMonochromeAsksUnderTheBinningTitle)
{
    Settings s(WriteCameraDng("fs-superpixel"));
    ASSERT_TRUE(s.doc.IsDeepFileImage());
    ASSERT_TRUE(s.model.Facts().shownFormat & 0x20000) << "a decodable mosaic";
    // "NxN Superpixel": size 3, divisor 2 (of at most 5 colour cells).
    s.q.integers = {3, 2};
    ASSERT_TRUE(s.model.DecodeChoiceChanged(1));
    // The code for size 3 is 6 and sits in the low bits, the divisor starts at bit 7: 2 * 128 + 6
    // = 262.
    EXPECT_EQ(s.work.decodeChoice, (2 << 7) | 6);
    EXPECT_EQ(s.q.captions, (std::vector<std::string>{"Superpixel Bayerdekodierung", "Superpixel Bayerdekodierung"}));
    EXPECT_EQ(s.q.texts[0], "Verkleinerungsfaktor:");
    DecodeCombo c = s.model.FillDecodeCombo(0);
    // Six fixed entries come first; the seventh describes the block size and divisor now in use
    // and is the one selected.
    ASSERT_EQ(c.entries.size(), 7u);
    EXPECT_EQ(c.entries[6], "3x3 Superpixel F(1/2)");
    EXPECT_EQ(c.selection, 6);
    EXPECT_EQ(DataFormatIndex(s.work.format), 1) << "decoding turns the 16-bit mosaic into RGB";

    // Monochrome asks the divisor again: 10 is refused (3 x 3 = 9 at most).
    s.q.texts.clear();
    // Emptied so that the checks below see only the question raised by the switch to monochrome.
    s.q.captions.clear();
    s.q.integers = {10, 9};
    EXPECT_TRUE(s.model.RawFlagsChanged(true, true, true, s.work.rawFlags & 0x08));
    c = s.model.FillDecodeCombo(2);
    EXPECT_EQ(s.q.captions, std::vector<std::string>{"Filter anpassen für NxN Binning"});
    EXPECT_EQ(s.q.refusedIntegers, std::vector<int32_t>{10});
    // The size code 6 survives the switch and only the divisor is replaced: 9 * 128 + 6 = 1158.
    EXPECT_EQ(s.work.decodeChoice, (9 << 7) | 6);
    // The monochrome list has three entries instead of seven, so the entry for the current size
    // moves from index 6 to index 2.
    EXPECT_EQ(c.entries, (std::vector<std::string>{"Keine Dekodierung", "NxN Binning", "3x3 Binning F(1/9)"}));
    EXPECT_EQ(c.selection, 2);

    // In colour the same question offers 5 at most.
    s.q.captions.clear();
    s.q.refusedIntegers.clear();
    // The divisor 9 chosen in monochrome is above the colour limit of 5, so it must be asked
    // again: 6 is refused, 5 is taken.
    s.q.integers = {6, 5};
    s.model.RawFlagsChanged(false, true, true, s.work.rawFlags & 0x08);
    c = s.model.FillDecodeCombo(2);
    EXPECT_EQ(s.q.captions, std::vector<std::string>{"Filter anpassen für Superpixel Bayerdekodierung"});
    EXPECT_EQ(s.q.refusedIntegers, std::vector<int32_t>{6});
    EXPECT_EQ(c.entries[6], "3x3 Superpixel F(1/5)");
}

TEST(FormatSettingsModel, CancelledSizeKeepsTheChoiceAndTheLastEntryAsksOnlyTheDivisor)
{
    Settings s(WriteCameraDng("fs-cancel"));
    const uint16_t before = s.work.decodeChoice;
    // No answers are scripted in this test, so each question counts as cancelled. Without a size
    // there is nothing to apply, and the call reports no change.
    EXPECT_FALSE(s.model.DecodeChoiceChanged(1)) << "size question cancelled";
    EXPECT_EQ(s.work.decodeChoice, before);
    // The last entry ("2x2 Superpixel") asks the divisor only; cancelling it
    // makes the divisor 0.
    EXPECT_TRUE(s.model.DecodeChoiceChanged(6));
    // Size 2 has the code 1, and a divisor of 0 adds nothing above bit 7, so the whole value is 1.
    EXPECT_EQ(s.work.decodeChoice, 1);
    // One question from the cancelled size and one for the divisor. A third caption would mean
    // that the last entry had asked for the size as well.
    EXPECT_EQ(s.q.captions.size(), 2u);
    // With divisor 0 the entry carries no "F(1/n)" suffix.
    EXPECT_EQ(s.model.FillDecodeCombo(0).entries[6], "2x2 Superpixel");
}

TEST(FormatSettingsModel, InterpolationSwitchesBetweenMosaicAndColourWithTheFilePattern)
{
    Settings s(WriteCameraDng("fs-vng"));
    // Starts from "Bayer-Pattern, 16 Bit" with the pattern bits cleared, so the pattern found
    // after going back must come from the shown file and not from the working copy.
    s.work.format = static_cast<uint16_t>(WithDataFormatIndex(s.work.format, 4) & ~kFormatPatternMask);
    ASSERT_TRUE(s.model.DecodeChoiceChanged(3));  // "VNG-Interpolation"
    EXPECT_EQ(s.work.decodeChoice, 3);
    EXPECT_EQ(DataFormatIndex(s.work.format), 1) << "\"Bayer-Pattern, 16 Bit\" becomes \"RGB, 16 Bit\"";
    ASSERT_TRUE(s.model.DecodeChoiceChanged(0));  // "Keine Dekodierung"
    EXPECT_EQ(DataFormatIndex(s.work.format), 4);
    EXPECT_EQ(s.work.format & kFormatPatternMask, s.model.Facts().shownFormat & kFormatPatternMask)
        << "the file's own pattern";
    // The return value tells whether something changed, so a caller can skip the preview on false.
    EXPECT_FALSE(s.model.DecodeChoiceChanged(0)) << "the same choice again changes nothing";
}

TEST(FormatSettingsModel, CameraRawFrameOffersOnlyTheSixteenBitChoices)
{
    // The camera frame shown as the list's master: its format is not free.
    Settings camera(WriteBayerFits("fs-own"));
    // The document first shows the FITS file; the camera file becomes the image only through the
    // list, as its master, once the list image is reloaded.
    camera.doc.List().AddStrings(WriteCameraDng("fs-camera").c_str(), 1);
    camera.doc.SetListMaster(0);
    ASSERT_TRUE(camera.doc.ReloadListImage(false));
    camera.work.format = static_cast<uint16_t>((camera.work.format & ~kFormatKindMask) | kKindRGB16);
    ASSERT_TRUE(camera.doc.IsCameraRawFile());
    ASSERT_FALSE(camera.doc.IsFormatFree());
    FormatButtons b = camera.model.UpdateFormatButtons(0);
    // Each bit enables the data format with that index: 18 = 2 + 16 stands for index 1, "RGB, 16
    // Bit", and index 4, "Bayer-Pattern, 16 Bit".
    EXPECT_EQ(b.mask, 18);
    EXPECT_STREQ(b.rgbText, "RGB");
    EXPECT_STREQ(b.bayerText, "Bayer-Pattern");
    EXPECT_TRUE(camera.model.Enables().cameraWhiteBalance);
    EXPECT_TRUE(camera.model.Enables().decodeCombo);
    camera.model.RawFlagsChanged(true, true, true, false);
    b = camera.model.UpdateFormatButtons(0);
    // Only bit 1 is left: in monochrome mode the Bayer choice goes away and the RGB button is
    // relabelled.
    EXPECT_EQ(b.mask, 2);
    EXPECT_EQ(b.check, 1);
    EXPECT_STREQ(b.rgbText, "RGB (monochrom)");
    EXPECT_FALSE(camera.model.Enables().cameraWhiteBalance) << "not in monochrome mode";

    Settings fits(WriteBayerFits("fs-fits"));
    EXPECT_FALSE(fits.model.Enables().cameraWhiteBalance);
    EXPECT_FALSE(fits.model.Enables().autoSaturation);
    // -1 has all bits set, so no format button is disabled.
    EXPECT_EQ(fits.model.UpdateFormatButtons(0).mask, -1) << "a FITS image may take any format";
}

TEST(FormatSettingsRules, HotPixelTextsAndBiasMark)
{
    // The hot-pixel flag turns the weight field into a threshold: the box text gains "Schwelle:",
    // the weight label is emptied and the note becomes a percentage.
    const HotPixelTexts hot = HotPixelTextsOf(kCorrDark | kCorrHotPixelsOnly);
    EXPECT_STREQ(hot.box, "Nur Hotpi&xel,    Schwelle:");
    EXPECT_STREQ(hot.weightLabel, "");
    EXPECT_STREQ(hot.noteLabel, "x 50%");
    const HotPixelTexts plain = HotPixelTextsOf(kCorrDark);
    EXPECT_STREQ(plain.box, "Nur Hotpi&xel");
    EXPECT_STREQ(plain.weightLabel, "Gewichtung:");
    EXPECT_STREQ(plain.noteLabel, "(Hotpixel >= 192 unskaliert!)");

    // The first row shows the mark; each of the next four changes one condition (weight, dark
    // flag, bias, dark frame) and hides it. The last row shows that hot pixels only brings the
    // mark up even without frames and at weight 1.
    const struct {
        bool bias, dark;
        uint16_t flags;
        double weight;
        bool shown;
    } cases[] = {
        {true, true, kCorrDark, 0.5, true},
        {true, true, kCorrDark, 1.0, false},
        {true, true, 0, 0.5, false},
        {false, true, kCorrDark, 0.5, false},
        {true, false, kCorrDark, 0.5, false},
        {false, false, kCorrDark | kCorrHotPixelsOnly, 1.0, true},
    };
    for (const auto& c : cases) {
        ImageViewParams p;
        p.correctionFlags = c.flags;
        p.darkWeight = c.weight;
        FormatFacts f;
        f.biasExists = c.bias;
        f.darkExists = c.dark;
        EXPECT_EQ(BiasMarkShown(p, f), c.shown) << c.bias << c.dark << c.flags << " " << c.weight;
    }
}

TEST(FormatSettingsRules, BlackLevelFactorAndDecodeCodes)
{
    ImageViewParams p;
    p.darkWeight = 0.25;
    p.correctionFlags = kCorrDark;
    FormatFacts f;
    // The first argument is the black-level choice: 0 is automatic, 1 never corrects, 2 always
    // does. Choices 1 and 2 give the fixed factors 0 and 1; the automatic one depends on the facts
    // and the dark correction.
    EXPECT_EQ(BlackLevelFactor(0, p, f), 1.0) << "not raw data";
    EXPECT_EQ(BlackLevelFactor(2, p, f), 1.0);
    EXPECT_EQ(BlackLevelFactor(1, p, f), 0.0);
    f.rawData = true;
    // For raw data the automatic factor is what the weighted dark leaves over: 1 - 0.25 = 0.75.
    EXPECT_EQ(BlackLevelFactor(0, p, f), 0.75);
    f.biasExists = true;
    EXPECT_EQ(BlackLevelFactor(0, p, f), 0.0) << "a bias with a weight other than 1";

    // Sizes 0 and 1 mean no blocks and give 0, size 2 gives 1, and from 3 on the tested codes are
    // the size plus 3, as in 32 to 35.
    const int codes[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 6}, {8, 11}, {32, 35}};
    for (const auto& c : codes)
        EXPECT_EQ(BlockSizeToDecodeChoice(c[0]), c[1]) << c[0];
    // Setting an index and reading it back must agree for all five formats, also when other bits
    // of the format word are already set.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(DataFormatIndex(WithDataFormatIndex(0x60, i)), i);
}

TEST(FormatSettingsModel, BlackLevelOnAnImageWithoutRawValuesReadsNothing)
{
    Settings s(WriteBayerFits("fs-black"));
    // The result is the preview level needed, and it follows the factor, not the choice: 0 here
    // although the choice itself is stored.
    EXPECT_EQ(s.model.BlackLevelChosen(2), 0) << "\"automatisch\" -> \"immer anpassen\": both factors 1";
    // The choice occupies bits 5 and 6 of rawFlags, so 2 is stored as 0x40.
    EXPECT_EQ((s.work.rawFlags >> 5) & 3, 2);
    // Here the factor drops from 1 to 0, which asks for level 2, the level at which the preview
    // reads the file again.
    EXPECT_EQ(s.model.BlackLevelChosen(1), 2) << "\"nie korrigieren\" changes the factor";
}

TEST(FormatSettingsModel, PreviewKeepsLevelsPendingAndCancelReadsWithTheOwnParameters)
{
    Settings s(WriteCameraDng("fs-preview"));
    // The window's own parameters and the read counter are noted before any preview, as the base
    // for all later comparisons.
    const std::vector<uint8_t> own = Record(s.doc.View().ownParams);
    const int reads = s.doc.Source().fileReads;
    // Continuous preview: the window renders with the working copy.
    s.work.gain = 4.0;
    EXPECT_EQ(s.model.PreviewChanged(1, true), FormatSettingsModel::PreviewApplied);
    // The view points at the working copy itself, so later edits to `work` reach it without
    // another assignment.
    EXPECT_EQ(s.doc.View().currentParams, &s.work);
    EXPECT_EQ(s.doc.View().previewState, 1);
    // Off: only the histogram; the levels wait.
    s.model.continuous = false;
    EXPECT_EQ(s.model.PreviewChanged(2, true), FormatSettingsModel::PreviewHistogram);
    EXPECT_EQ(s.model.PreviewChanged(1, true), FormatSettingsModel::PreviewHistogram);
    // Levels gather as bits, 2 | 1 = 3, so the order of the changes does not matter and none is
    // lost while the preview is off.
    EXPECT_EQ(s.model.pending, 3);
    EXPECT_EQ(s.doc.Source().fileReads, reads);
    // Checked again: one read with everything pending.
    s.model.continuous = true;
    s.work.decodeChoice = 1;
    // Level 0 adds nothing of its own; the call carries out what was pending. The level 2 bit
    // makes it a read, and that one read also covers level 1.
    EXPECT_EQ(s.model.PreviewChanged(0, true), FormatSettingsModel::PreviewReread);
    EXPECT_EQ(s.model.pending, 0);
    EXPECT_EQ(s.doc.Source().fileReads, reads + 1);
    EXPECT_EQ(s.doc.View().previewState, 2);
    ASSERT_NE(s.doc.GetImageArray(), nullptr);
    // Decode choice 1 means blocks of 2, so the width goes from 24 to 12, which proves that the
    // working copy was used for the read.
    EXPECT_EQ(s.doc.GetImageArray()->GetDimSize(0), uint32_t(kW / 2)) << "read as 2 x 2 superpixels";
    EXPECT_EQ(s.model.PreviewChanged(0, true), FormatSettingsModel::PreviewNone);
    // Cancel: read once more with the window's own parameters, unchanged.
    s.doc.SetPreviewParams(nullptr);
    // The shown image came from a read with the working copy, so dropping the preview needs a
    // second read to get back the full width of 24.
    EXPECT_EQ(s.doc.Source().fileReads, reads + 2);
    EXPECT_EQ(s.doc.View().previewState, 0);
    EXPECT_EQ(s.doc.View().currentParams, &s.doc.View().ownParams);
    EXPECT_EQ(s.doc.GetImageArray()->GetDimSize(0), uint32_t(kW));
    EXPECT_EQ(Record(s.doc.View().ownParams), own);
}

TEST(FormatSettingsModel, DarkSwitchedOnClearsItsIgnoreMarkAndSetsTheLevel)
{
    Settings s(WriteBayerFits("fs-dark"));
    // The dark has the size of the shown image; its ignore mark is set by hand so that the test
    // can see it being cleared.
    s.doc.Masters().SetMasterFromArray(MasterKind::Dark, GreyImage(kW, kH, 100), 0, -1);
    s.doc.Masters().dark.flags |= MasterFrame::kIgnoreMisfit;
    // Both flags start cleared, so that ticking the dark box below is a real change and not a
    // repetition.
    s.work.correctionFlags &= static_cast<uint16_t>(~(kCorrDark | kCorrHotPixelsOnly));
    s.work.rawFlags &= static_cast<uint16_t>(~0x08);
    bool dark = false;
    const uint16_t row = static_cast<uint16_t>(s.work.correctionFlags | kCorrDark);
    // The second argument is the flat-zero box, which is the inverse of bit 0x100. Passing the
    // negated bit leaves it as it is, so only the dark changes, and the result asks for level 1.
    EXPECT_EQ(s.model.CorrectionBoxChanged(row, !(s.work.rawFlags & 0x100), &dark), 1);
    EXPECT_TRUE(dark);
    EXPECT_FALSE(s.doc.Masters().dark.flags & MasterFrame::kIgnoreMisfit);
    EXPECT_TRUE(s.model.Enables().negativeSums);
    // Hot pixels only as well: "Negative Zwischensummen" is greyed.
    EXPECT_EQ(s.model.CorrectionBoxChanged(row | kCorrHotPixelsOnly, !(s.work.rawFlags & 0x100), &dark), 1);
    EXPECT_FALSE(s.model.Enables().negativeSums);
    // The flat-zero box alone, without a flat in use, changes nothing more.
    EXPECT_EQ(s.model.CorrectionBoxChanged(s.work.correctionFlags, (s.work.rawFlags & 0x100) != 0, &dark), 0);
}

}  // namespace ORV_UNITY_ID
