// The peak analysis and the Bayer-artefact correction on a document: the
// report's planes follow the channels switched on and the mosaic, and the
// artefact pattern planted in the image is measured on its display, shown
// as a preview that leaves the display alone, and removed from the image.
#include "imagedoc/PeakAndArtefacts.h"

#include "base/ArryDim.h"
#include "calib/PeakFit.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// Gains of the four cell positions per channel; the greens share the
// diagonal's level, as the two greens of a mosaic do.
const double kGain[3][4] = {{1.00, 1.04, 0.97, 1.02}, {1.00, 1.04, 0.97, 1.00}, {0.97, 1.02, 1.00, 1.04}};

double Planted(int k, int x, int y)
{
    return (x < 16 ? 100.0 : 200.0) * 256.0 * kGain[k][(x & 1) + 2 * (y & 1)];
}

class PeakAndArtefacts : public ::testing::Test {
protected:
    PeakAndArtefacts() : doc(questions)
    {
        ImageViewParams& p = doc.View().ownParams;
        p.format = kKindRGB16;
        p.correctionFlags = 0x1C;
        p.displayFlags = 0x1C;
        p.gradationType = kGradationGamma;
        p.gamma = 1.0;
        p.rawFlags = 0;
    }
    void SetImage(Arry&& image, uint16_t format = kKindRGB16)
    {
        doc.SetLocalImage(std::move(image), false);
        doc.View().ownParams.format = format;
    }

    ScriptedImageQuestions questions;
    ImageDocument doc;
};

Arry StarImage()
{
    return DocImage(40, 40, [](int x, int y) {
        const double r2 = (x - 20.3) * (x - 20.3) + (y - 18.6) * (y - 18.6);
        const auto v = uint16_t(std::lround(800.0 + 20000.0 * std::exp(-r2 / 4.0)));
        return dRGB16Pixel(v, v, v);
    });
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST_F(PeakAndArtefacts, PeakReportHasALineForEveryChannelSwitchedOn)
{
    struct Case {
        uint16_t channels;
        uint16_t format;
        std::vector<const char*> labels;
    };
    const uint16_t mosaic = uint16_t(int(kKindRGB16) | int(kFormatBayer));
    const Case cases[] = {
        {0x1C, kKindRGB16, {"\nR: ", "\nG: ", "\nB: "}},
        {0x14, kKindRGB16, {"\nR: ", "\nB: "}},
        {0x1C, mosaic, {"\nR:  ", "\nG1:", "\nB:  ", "\nG2:"}},
        {0x08, mosaic, {"\nG1:", "\nG2:"}},
    };
    const SubFieldRange click[2] = {{20, 1, 1}, {19, 1, 1}};
    for (const Case& c : cases) {
        SetImage(StarImage(), c.format);
        doc.View().ownParams.correctionFlags = c.channels;
        std::string report;
        ASSERT_TRUE(AnalysePeak(doc, click, report));
        EXPECT_EQ(report.rfind(kPeakReportHeader, 0), 0u);
        EXPECT_EQ(Count(report, "\n") - 1, int(c.labels.size())) << report;
        for (const char* label : c.labels)
            EXPECT_EQ(Count(report, label), 1) << label << " in " << report;
        EXPECT_EQ(report.find("nan"), std::string::npos) << report;
    }
    // The colour lines give the star's position, rows counted from the bottom.
    SetImage(StarImage());
    doc.View().ownParams.correctionFlags = 0x04;
    std::string report;
    ASSERT_TRUE(AnalysePeak(doc, click, report));
    EXPECT_NE(report.find("\nR:  20.3  20.4\t "), std::string::npos) << report;

    doc.View().ownParams.correctionFlags = 0;
    EXPECT_FALSE(AnalysePeak(doc, click, report));
}

TEST_F(PeakAndArtefacts, PlantedPatternIsPreviewedAndRemoved)
{
    // Whole display bytes: 100 or 200 times the gains, in 16 bits x 256.
    SetImage(DocImage(32, 24, [](int x, int y) {
        return dRGB16Pixel(uint16_t(std::lround(Planted(0, x, y))), uint16_t(std::lround(Planted(1, x, y))),
                           uint16_t(std::lround(Planted(2, x, y))));
    }));
    ASSERT_TRUE(doc.ComputeImage(nullptr, 0));
    ArtefaktParams params;
    ASSERT_TRUE(MeasureBayerArtefacts(doc, params));
    EXPECT_NEAR(params.ratioRight[0], 1.0 / 1.04, 1e-9);
    EXPECT_NEAR(params.ratioNext[2], 0.97, 1e-9);

    // The preview leaves the display as it was; a colour switched off is
    // black in the preview only.
    const Dib& shown = *doc.Display().viewDib;
    const std::vector<uint8_t> before(shown.Bits(), shown.Bits() + size_t(shown.RowBytes()) * 24);
    params.flags = kArtefaktShowRed | kArtefaktShowBlue;
    ASSERT_TRUE(doc.ShowArtefactPreview(&params));
    EXPECT_EQ(doc.Display().previewDib->Row(3)[1], 0);
    EXPECT_GT(doc.Display().previewDib->Row(3)[2], 90);
    ASSERT_TRUE(doc.ShowArtefactPreview(nullptr));
    ASSERT_EQ(doc.Display().viewDib.get(), &shown);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shown.Bits()));

    ImageDocument* target = CorrectBayerArtefacts(doc, params);
    ASSERT_EQ(target, &doc);
    // Each position at the mean level of the four, within a step of the
    // factor table.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const dRGB16Pixel p = DocPixel(doc.LocalImage(), x, y);
            const uint16_t got[3] = {p.Red(), p.Green(), p.Blue()};
            for (int k = 0; k < 3; ++k) {
                const double* g = kGain[k];
                const double level = (x < 16 ? 100.0 : 200.0) * 256.0 * (g[0] + g[1] + g[2] + g[3]) / 4.0;
                ASSERT_LE(std::fabs(got[k] - level), Planted(k, x, y) / 1024.0 + 1.0) << x << ", " << y << " c" << k;
            }
        }
    std::string description;
    doc.AppendImageDescription(description, "\r\n", 255);
    EXPECT_NE(description.find(kBayerArtefactText), std::string::npos) << description;
}

}  // namespace ORV_UNITY_ID
