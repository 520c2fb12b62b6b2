// The graphics save as a use case without a window: what each choice of
// the save dialog writes (raw data cut to the active section or whole, the
// computed image, a Bayer mosaic of a copy), what stops it, and the written
// file shown afterwards without the masters it already holds.
#include "imagedoc/ImageSave.h"

#include "DocTestSupport.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileType.h"
#include "imagedoc/BayerMosaic.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace ORV_UNITY_ID {

namespace {

// Red is 2000 * x + 5 * y, which differs for each pixel at the sizes used here, so a section cut
// at the wrong place cannot compare equal. At 12 x 8 the largest red is 22035 and the smallest
// blue 45100, so the 16-bit casts lose nothing.
Arry Gradient(int w, int h)
{
    return DocImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(2000 * x + 5 * y), static_cast<uint16_t>(20000 + 13 * x * y),
                           static_cast<uint16_t>(50000 - 700 * y));
    });
}

// Flattens the image row by row, x fastest, into the raw pixel words. The size is not part of the
// result, so a test that cares about the width has to check it separately.
std::vector<uint64_t> Words(const Arry& a)
{
    std::vector<uint64_t> out;
    for (int y = 0; y < static_cast<int>(a.GetDimSize(1)); ++y)
        for (int x = 0; x < static_cast<int>(a.GetDimSize(0)); ++x)
            out.push_back(DocPixel(a, x, y).Bits());
    return out;
}

// A 12 x 8 image with the active section 3..8 x 2..6.
void WithSection(ImageDocument& doc)
{
    doc.SetLocalImage(Gradient(12, 8), false);
    // Each range gives the start first and then the count: 3 with 6 pixels covers columns 3 to 8,
    // 2 with 5 covers rows 2 to 6.
    const SubFieldRange s[2] = {{3, 6, 1}, {2, 5, 1}};
    doc.Sections().Set(2, s);
    // Storing the ranges under number 2 and making number 2 active are two steps, and the save
    // cuts to the active section.
    doc.Sections().SetActive(2);
}

} // namespace

TEST(GraphicsSave, EachChoiceGivesItsImageAndDescriptionAndLeavesTheDocumentsImage)
{
    struct Case {
        const char* name;
        GraphicsSaveParams params;
        int bayerAnswer;      // -1: the question is not expected
        // Says where the prepared image lives. Computed leaves the pointer null, Whole points at
        // the document's own image, and Section and Own point at the copy held in the result. The
        // last two differ only in that a Section can be compared with a plain cut.
        enum { Computed, Own, Section, Whole } image;
        uint32_t width;       // of the written copy, 0 none
        bool cut;
        // Pattern number of the mosaic that was made, or -1 when none was.
        int pattern;
        const char* textEnd;  // the description ends so, null: not checked
    };
    // Both Bayer rows answer the question with 2 and get the same description text, but the
    // pattern comes out as 0 for the 8 rows of the whole image and 2 for the 5 rows of the
    // section. Code that needs the pattern has to take it from the result, not from the answer.
    const Case cases[] = {
        {"raw section", {true, false, false, false, false}, -1, Case::Section, 6, true, -1, nullptr},
        {"raw whole", {true, true, false, false, false}, -1, Case::Whole, 0, false, -1, nullptr},
        {"computed", {false, false, false, false, false}, -1, Case::Computed, 0, true, -1, nullptr},
        {"computed weights", {false, false, false, true, false}, -1, Case::Computed, 0, true, -1, nullptr},
        {"raw Bayer", {true, true, true, false, false}, 2, Case::Own, 12, false, 0, " - Bayer-kodiert (RG/GB).\r\n"},
        // The computed image covers the section, of odd height 5.
        {"computed Bayer", {false, false, true, false, false}, 2, Case::Own, 6, true, 2, " - Bayer-kodiert (RG/GB).\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the document that refers to it, so it is destroyed after it.
        ScriptedImageQuestions q;
        if (c.bayerAnswer >= 0)
            q.bayerAnswers.push_back(c.bayerAnswer);
        ImageDocument doc(q);
        WithSection(doc);
        // Taken before the save is prepared and compared at the end of the case: the mosaic and
        // the cut have to work on copies.
        const std::vector<uint64_t> before = Words(doc.LocalImage());
        GraphicsSaveImage out;
        PrepareGraphicsSave(doc, c.params, out);
        EXPECT_EQ(out.outcome, GraphicsSaveImage::Ready);
        EXPECT_EQ(out.cut, c.cut);
        EXPECT_EQ(out.pattern, c.pattern);
        // One recorded preset means that the question was put once; the choices without a mosaic
        // must not ask at all.
        EXPECT_EQ(q.bayerPresets.size(), c.bayerAnswer >= 0 ? 1u : 0u);
        switch (c.image) {
        case Case::Computed: EXPECT_EQ(out.image, nullptr); break;
        // Comparing addresses shows that the whole raw image is passed on without a copy. The
        // result therefore depends on the document and is valid only as long as that image is.
        case Case::Whole: EXPECT_EQ(out.image, &doc.LocalImage()); break;
        case Case::Section:
        case Case::Own:
            ASSERT_EQ(out.image, &out.own);
            EXPECT_EQ(out.own.GetDimSize(0), c.width);
            break;
        }
        if (c.image == Case::Section) {
            Arry expected;
            // The expected pixels come from the section's own cut of the document's image, so the
            // test compares two ways to the same section and writes no numbers down.
            ASSERT_TRUE(doc.Sections().CutToSection(expected, doc.LocalImage()));
            EXPECT_EQ(Words(out.own), Words(expected));
        }
        if (c.textEnd) {
            const size_t n = std::strlen(c.textEnd);
            // Must be fatal: with a shorter text the unsigned subtraction below would wrap to a
            // huge position and substr would throw.
            ASSERT_GE(out.text.size(), n);
            EXPECT_EQ(out.text.substr(out.text.size() - n), c.textEnd);
        }
        // The request writes the prepared image as the choice says.
        const ImageSaveParams request = GraphicsSaveRequest(c.params, out);
        EXPECT_EQ(request.image, out.image);
        EXPECT_EQ(request.comment, out.text);
        EXPECT_EQ(request.options.flags, c.params.bayer ? kImageSaveMosaic : 0);
        // Weights go along only without a mosaic; the mosaic choice overrules them in the request.
        EXPECT_EQ(request.withWeights, c.params.weights && !c.params.bayer);
        EXPECT_EQ(Words(doc.LocalImage()), before);
    }
}

TEST(GraphicsSave, ARawBayerCopyIsTheMosaicOfTheImage)
{
    ScriptedImageQuestions q;
    // The same 2 is handed to MakeBayerMosaic below. Only with equal numbers do the prepared copy
    // and the expected mosaic have to agree.
    q.bayerAnswers.push_back(2);
    ImageDocument doc(q);
    doc.SetLocalImage(Gradient(10, 6), false);
    GraphicsSaveParams params;
    params.rawData = true;
    params.bayer = true;
    GraphicsSaveImage out;
    PrepareGraphicsSave(doc, params, out);
    ASSERT_EQ(out.outcome, GraphicsSaveImage::Ready);
    Arry expected;
    // MakeBayerMosaic changes its argument in place, so it gets its own array filled from the
    // document's image.
    expected.Assign(doc.LocalImage(), 0);
    // The return value is the resulting pattern, which has to match the one reported by the
    // prepared save.
    ASSERT_EQ(MakeBayerMosaic(expected, 2), out.pattern);
    // No section is set, so equal words also mean that all 10 x 6 = 60 pixels were taken.
    EXPECT_EQ(Words(out.own), Words(expected));
}

TEST(GraphicsSave, WhatStopsASaveIsTold)
{
    // In the second case no answer is queued, which counts as a cancelled question. The third case
    // asks for a mosaic too and has no answer either, yet ends as ComputeFailed: the missing image
    // is reported ahead of the pattern.
    const struct {
        const char* name;
        bool image;
        GraphicsSaveParams params;
        GraphicsSaveImage::Outcome outcome;
    } cases[] = {
        {"raw data without image", false, {true, false, false, false, false}, GraphicsSaveImage::NoImageData},
        {"Bayer pattern cancelled", true, {true, false, true, false, false}, GraphicsSaveImage::Cancelled},
        {"computed without image", false, {false, false, true, false, false}, GraphicsSaveImage::ComputeFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        if (c.image)
            WithSection(doc);
        // A fresh result for each case, so that no outcome is left over from the one before.
        GraphicsSaveImage out;
        PrepareGraphicsSave(doc, c.params, out);
        EXPECT_EQ(out.outcome, c.outcome);
    }
}

TEST(GraphicsSave, TheWrittenFileIsShownWithoutTheMastersItHoldsAndWithItsPattern)
{
    // The same settings run twice, as raw data and computed. The two differ in what the file
    // already contains, and so in what the document has to drop when it shows that file.
    for (const bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "raw data" : "computed");
        ScriptedImageQuestions q;
        q.bayerAnswers.push_back(2);
        ImageDocument doc(q);
        WithSection(doc);
        // The flat has the size of the image, 12 x 8, so it can be applied when the image is
        // computed.
        doc.Masters().GetMaster(MasterKind::Flat).image = GreyDocImage(12, 8, 1000);
        doc.View().ownParams.gamma = 2.5;
        GraphicsSaveParams params;
        params.rawData = raw;
        params.wholeRaw = true;
        params.bayer = true;
        params.reload = true;
        GraphicsSaveImage prepared;
        PrepareGraphicsSave(doc, params, prepared);
        ASSERT_EQ(prepared.outcome, GraphicsSaveImage::Ready);
        const std::string path = TestTempPath(raw ? "gezeigt-roh.fits" : "gezeigt.fits");
        // A file left by an earlier run would otherwise be in the way or pass for the new one.
        std::remove(path.c_str());
        ASSERT_GT(WriteImageSave(doc, ImageFileType::Fits, path, GraphicsSaveRequest(params, prepared)), 0);
        // Showing comes after writing, because it opens the file just written. It also needs the
        // prepared result, which carries the pattern.
        ASSERT_TRUE(ShowSavedImage(doc, path, params, prepared));
        EXPECT_EQ(doc.FileImage().name, path);
        ASSERT_EQ(doc.List().Count(), 1);
        EXPECT_EQ(doc.List().Name(0), path);
        EXPECT_TRUE(doc.List().HasMaster());
        // The computed image already holds the flat and the view settings.
        EXPECT_EQ(doc.Masters().GetMaster(MasterKind::Flat).HasImage(), raw);
        ImageViewParams defaults;
        defaults.Init();
        // A raw file still needs the gamma of 2.5, so it stays. In the computed file the gamma is
        // already worked into the pixels, and keeping it would apply it twice.
        EXPECT_EQ(doc.View().ownParams.gamma, raw ? 2.5 : defaults.gamma);
        EXPECT_NE(doc.View().ownParams.format & kFormatBayer, 0);
        // The pattern number sits in bits 5 and 6 of the format: pattern 2 is stored as 0x40, and
        // (0x40 >> 5) & 3 gives 2 again.
        EXPECT_EQ((doc.View().ownParams.format >> 5) & 3, prepared.pattern);
    }
}

}  // namespace ORV_UNITY_ID
