// Pixel weights: each operation's rule and text, the questions where only a
// part would get weights (Cancel changing nothing), the Gauss function's
// geometry with its two mends, region passes and the pixel mask.
#include "imagedoc/PixelWeights.h"

#include <gtest/gtest.h>

#include "base/Arr2DIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageWeights.h"
#include "imagedoc/PixelMask.h"
#include "imagedoc/RegionList.h"
#include "image/ImageDataFormat.h"
#include "stack/ImageList.h"

#include "DocTestSupport.h"

#include <cmath>
#include <functional>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// An image filled with this fourth sample counts as unweighted, and removing weights writes it
// back.
constexpr uint16_t kTag = dRGB16Pixel::kTag;

// Runs the weight operations on a document whose questions are answered from a script. Sections
// and regions belong to the document, not the image, so they stay in force when a test sets a
// fresh image.
class Weights : public ::testing::Test {
protected:
    Weights() : doc(questions)
    {
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
        doc.View().ownParams.format = kKindRGB16;
        doc.SetDescription("Bild");
    }

    void SetImage(int w, int h, std::function<dRGB16Pixel(int, int)> fn)
    {
        // The picture is replaced first and its format written afterwards, so the local image is
        // read as 16-bit colour whatever format was set before.
        doc.SetLocalImage(DocImage(w, h, fn), false);
        doc.View().ownParams.format = kKindRGB16;
    }
    // All pixels start alike, so a weight that differs afterwards comes from the operation under
    // test.
    void SetWeighted(int w, int h, uint16_t weight)
    {
        SetImage(w, h, [&](int, int) { return dRGB16Pixel(1000, 2000, 3000, weight); });
    }
    // Takes start and length for x, then for y: (20, 100, 10, 50) covers x 20 to 119 and y 10 to
    // 59. The section must also be made active, as setting it alone does not select it.
    void SetSection(uint32_t x, uint32_t w, uint32_t y, uint32_t h)
    {
        const SubFieldRange s[2] = {{x, w, 1}, {y, h, 1}};
        doc.Sections().Set(2, s);
        doc.Sections().SetActive(2);
    }
    uint16_t W(int x, int y) const { return DocPixel(doc.LocalImage(), x, y).Fourth(); }
    bool Apply(int code, const PixelWeightSettings& s) { return ApplyPixelWeights(doc, code, s, questions); }

    // Declared before the document because the constructor hands it over, and members are built in
    // the order of declaration.
    ScriptedImageQuestions questions;
    ImageDocument doc;
};

} // namespace

TEST_F(Weights, EachOperationFollowsItsRuleAndWritesItsText)
{
    struct Case {
        const char* name;
        int op;
        PixelWeightSettings s;
        dRGB16Pixel before, after;
        const char* text;
    };
    PixelWeightSettings base;
    // Copies the default settings and changes one field, so each row depends on that field alone.
    auto with = [&](std::function<void(PixelWeightSettings&)> f) {
        PixelWeightSettings s = base;
        f(s);
        return s;
    };
    // The sign of a setting picks the variant. Limit -100 raises weights to at least 100, while
    // 100 caps them. Threshold 50 clears the whole pixel at weight 49 but keeps it at 50, and -50
    // clears only the weight. A negative brightness factor uses 1 minus the brightness. Scaling
    // saturates: 30000 * 2.5 = 75000 becomes 65535, and 1001 * 0.3 = 300.3 becomes 300.
    const Case cases[] = {
        {"define", 0, with([](auto& s) { s.fixedWeight = 700; }), {1, 2, 3, 5}, {1, 2, 3, 700}, "\r\nGewicht = 700"},
        {"scale", 1, with([](auto& s) { s.factor = 2.5; }), {1, 2, 3, 30000}, {1, 2, 3, 65535}, "\r\nGewicht * 2.5"},
        {"scale down", 1, with([](auto& s) { s.factor = 0.3; }), {1, 2, 3, 1001}, {1, 2, 3, 300}, "\r\nGewicht * 0.3"},
        {"lower bound", 2, with([](auto& s) { s.limit = -100; }), {1, 2, 3, 40}, {1, 2, 3, 100}, "\r\nGewicht >= 100"},
        {"lower bound keeps", 2, with([](auto& s) { s.limit = -100; }), {1, 2, 3, 400}, {1, 2, 3, 400},
         "\r\nGewicht >= 100"},
        {"upper bound", 2, with([](auto& s) { s.limit = 100; }), {1, 2, 3, 400}, {1, 2, 3, 100}, "\r\nGewicht <= 100"},
        {"upper bound keeps", 2, with([](auto& s) { s.limit = 100; }), {1, 2, 3, 40}, {1, 2, 3, 40},
         "\r\nGewicht <= 100"},
        {"delete blackens", 4, with([](auto& s) { s.threshold = 50; }), {1, 2, 3, 49}, {0, 0, 0, 0},
         "\r\nSchwarz für Gewicht < 50"},
        {"delete keeps", 4, with([](auto& s) { s.threshold = 50; }), {1, 2, 3, 50}, {1, 2, 3, 50},
         "\r\nSchwarz für Gewicht < 50"},
        {"delete weight only", 4, with([](auto& s) { s.threshold = -50; }), {1, 2, 3, 49}, {1, 2, 3, 0},
         "\r\nGewicht 0 für Gewicht < 50"},
        {"white keeps its weight", 5, with([](auto& s) { s.brightnessFactor = 1; }), {65535, 65535, 65535, 900},
         {65535, 65535, 65535, 900}, "\r\nGewicht * rel. Helligkeit * 1"},
        {"black loses it", 5, with([](auto& s) { s.brightnessFactor = 1; }), {0, 0, 0, 900}, {0, 0, 0, 0},
         "\r\nGewicht * rel. Helligkeit * 1"},
        {"inverse: white loses it", 5, with([](auto& s) { s.brightnessFactor = -1; }), {65535, 65535, 65535, 900},
         {65535, 65535, 65535, 0}, "\r\nGewicht * (1 - rel. Helligkeit) * 1"},
        {"inverse: black keeps it", 5, with([](auto& s) { s.brightnessFactor = -1; }), {0, 0, 0, 900},
         {0, 0, 0, 900}, "\r\nGewicht * (1 - rel. Helligkeit) * 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetImage(4, 3, [&](int, int) { return c.before; });
        ASSERT_TRUE(Apply(c.op, c.s));
        // Comparing the packed bits checks the three colours and the weight together. The pixel is
        // not the first one, whose weight can be shifted to mark the image.
        EXPECT_EQ(DocPixel(doc.LocalImage(), 2, 1).Bits(), c.after.Bits());
        const std::string& d = doc.CurrentDescription();
        // Without this check a shorter description would make the unsigned subtraction below wrap
        // around. Only the end is compared, so text left by earlier rows does not matter.
        ASSERT_GE(d.size(), std::string(c.text).size());
        EXPECT_EQ(d.substr(d.size() - std::string(c.text).size()), c.text);
        // With no section active the whole image is changed, so there is nothing to ask.
        EXPECT_TRUE(questions.texts.empty());
    }
}

TEST_F(Weights, DefiningTheTagValueStillMarksTheImageWeighted)
{
    SetWeighted(6, 4, kTag);
    EXPECT_FALSE(HasWeightFlag(doc));
    PixelWeightSettings s;
    // This is the value that would make the image look unweighted. The first pixel therefore gets
    // one less, 0xBF8C, and the others keep the requested value.
    s.fixedWeight = 0xBF8D;
    ASSERT_TRUE(Apply(kWeightDefine, s));
    EXPECT_EQ(W(0, 0), 0xBF8C);
    EXPECT_EQ(W(1, 0), 0xBF8D);
    EXPECT_EQ(W(5, 3), 0xBF8D);
    EXPECT_TRUE(HasWeightFlag(doc));
}

TEST_F(Weights, RemovingAskedForASectionWholeOrPart)
{
    PixelWeightSettings s;
    const char* question = "Wenn nur für einen Ausschnitt des Bildes Gewichte definiert oder entfernt werden, entsteht "
                           "ein inkonsistenter Zustand!\n\nSoll die Gewichtung auf das gesamte Bild angewandt werden?";
    // Yes: every weight goes, and with it the flag.
    SetWeighted(20, 10, 500);
    // Covers x 0 to 9 and y 0 to 4, so it includes the first pixel, which decides the outcome of
    // the No case below.
    SetSection(0, 10, 0, 5);
    questions.answers = {MasterQuestions::Yes};
    ASSERT_TRUE(Apply(kWeightRemove, s));
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0], question);
    EXPECT_EQ(questions.captions[0], "Gewichte definieren:");
    EXPECT_EQ(W(0, 0), kTag);
    // This corner lies outside the section, so it shows that Yes widened the removal to the whole
    // image.
    EXPECT_EQ(W(19, 9), kTag);
    EXPECT_FALSE(HasWeightFlag(doc));

    // No: only the section's weights go; the first pixel keeps the image weighted.
    SetWeighted(20, 10, 500);
    questions.answers = {MasterQuestions::No};
    ASSERT_TRUE(Apply(kWeightRemove, s));
    // The first pixel is in the section but gets 0xBF8C instead of the tag; otherwise the image
    // would count as unweighted although weights of 500 remain outside.
    EXPECT_EQ(W(0, 0), 0xBF8C);
    // (9, 4) is the section's last pixel; (10, 4) and (5, 5) are the first ones beyond it in x and
    // in y.
    EXPECT_EQ(W(9, 4), kTag);
    EXPECT_EQ(W(10, 4), 500);
    EXPECT_EQ(W(5, 5), 500);
    EXPECT_TRUE(HasWeightFlag(doc));
}

TEST_F(Weights, CancelChangesNothing)
{
    SetWeighted(20, 10, kTag);
    SetSection(2, 10, 2, 5);
    // The pixel lies inside the section, where either operation would have changed it.
    const uint64_t before = DocPixel(doc.LocalImage(), 5, 5).Bits();
    const std::string description = doc.CurrentDescription();
    for (int code : {int(kWeightDefine), int(kWeightGauss)}) {
        // The script is filled again for each operation, as both ask their own question.
        questions.answers = {MasterQuestions::Cancel};
        PixelWeightSettings s;
        s.factor = 0.5;
        EXPECT_FALSE(Apply(code, s));
        EXPECT_EQ(DocPixel(doc.LocalImage(), 5, 5).Bits(), before);
        EXPECT_EQ(doc.CurrentDescription(), description);
    }
    EXPECT_EQ(questions.captions.back(), "Gewichte mit einer Gauss-Funktion skalieren:");
}

// The factor is the scale reached at the middle of an edge. With dx and dy measured in half widths
// and half heights from the centre, the weight is multiplied by factor^(dx² + dy²).
TEST_F(Weights, GaussHalvesTheSectionsEdgeMiddles)
{
    PixelWeightSettings s;
    s.factor = 0.5;
    struct Case {
        // The centre is (20 + 50, 10 + 25) = (70, 35). The left edge has dx = -1, giving 1001 *
        // 0.5 = 500.5, expected as 501. The corner has exponent 2, giving 250.25, expected as 251.
        // At x = 0, dx = -70 / 50 = -1.4, so the exponent is 1.96 and 257.3 is expected as 258.
        // Fractions go up to the next whole number here.
        const char* name;
        MasterQuestions::Answer answer;
        int x, y; // in the image
        uint16_t expected;
    };
    // Section x 20 .. 119, y 10 .. 59 of a 140 x 80 image; weight 1001.
    const Case cases[] = {
        {"left edge middle", MasterQuestions::No, 20, 35, 501},
        {"centre", MasterQuestions::No, 70, 35, 1001},
        {"corner", MasterQuestions::No, 20, 10, 251},
        {"top edge middle", MasterQuestions::No, 70, 10, 501},
        {"outside untouched", MasterQuestions::No, 5, 35, 1001},
        {"whole: centre stays the section's", MasterQuestions::Yes, 70, 35, 1001},
        {"whole: left edge middle", MasterQuestions::Yes, 20, 35, 501},
        {"whole: beyond the edge (0.5^1.96)", MasterQuestions::Yes, 0, 35, 258},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gauss scales the weights it finds, so each case needs a fresh image; otherwise the
        // factors would multiply.
        SetWeighted(140, 80, 1001);
        SetSection(20, 100, 10, 50);
        // No limits the change to the section, while Yes applies it to the whole image but still
        // takes centre and widths from the section.
        questions.answers = {c.answer};
        ASSERT_TRUE(Apply(kWeightGauss, s));
        EXPECT_EQ(W(c.x, c.y), c.expected);
    }
}

TEST_F(Weights, GaussFactorZeroKeepsOnlyTheCentre)
{
    SetWeighted(9, 7, 800);
    PixelWeightSettings s;
    // A power of 0 is 1 only for exponent 0, so the centre has to fall exactly on a pixel: 9 / 2 =
    // 4 and 7 / 2 = 3, rounded down. A centre at 4.5 would leave no weight at all.
    s.factor = 0.0;
    ASSERT_TRUE(Apply(kWeightGauss, s));
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 7; ++y)
            ASSERT_EQ(W(x, y), x == 4 && y == 3 ? 800 : 0) << x << ", " << y;
}

TEST_F(Weights, GaussOutsideTheRegionsUsesTheCursorsFrame)
{
    // With a section: its geometry, positions counted from its start.
    SetWeighted(60, 40, 1001);
    doc.Sections().Regions().AddRegion(ImageSection{{{40, 4, 1}, {12, 4, 1}}});
    // The section covers x 10 to 49 and y 10 to 29, so its centre is (30, 20) and its half width
    // 20.
    SetSection(10, 40, 10, 20);
    PixelWeightSettings s;
    s.factor = 0.5;
    ASSERT_TRUE(Apply(kWeightRegions | kWeightOutside | kWeightGauss, s));
    EXPECT_EQ(W(30, 20), 1001); // the section's centre
    EXPECT_EQ(W(10, 20), 501);  // its left edge middle
    EXPECT_EQ(W(41, 13), 1001); // inside the region: excluded
    EXPECT_EQ(W(5, 20), 1001);  // outside the section: not reached

    // Without one: the whole image's.
    SetWeighted(60, 40, 1001);
    // The image's centre is also (30, 20), so the edge tells the two frames apart: the half width
    // is now 30 and the halved weight moves from x = 10 to x = 0. The region stays excluded.
    doc.Sections().ClearActive();
    ASSERT_TRUE(Apply(kWeightRegions | kWeightOutside | kWeightGauss, s));
    EXPECT_EQ(W(30, 20), 1001);
    EXPECT_EQ(W(0, 20), 501);
    EXPECT_EQ(W(41, 13), 1001);
}

TEST_F(Weights, RegionsAreCutToTheSectionAndNamedInTheText)
{
    SetWeighted(60, 40, 500);
    doc.Sections().Regions().AddRegion(ImageSection{{{5, 10, 1}, {5, 10, 1}}});   // reaches into the section
    doc.Sections().Regions().AddRegion(ImageSection{{{50, 5, 1}, {30, 5, 1}}});   // outside it
    // The section covers x 10 to 39 and y 10 to 29, so only x 10 to 14, y 10 to 14 of the first
    // region is left, and nothing of the second.
    SetSection(10, 30, 10, 20);
    PixelWeightSettings s;
    s.factor = 2;
    ASSERT_TRUE(Apply(kWeightRegions | kWeightScale, s));
    EXPECT_EQ(W(12, 12), 1000);
    EXPECT_EQ(W(7, 7), 500);   // in the region, outside the section
    EXPECT_EQ(W(52, 32), 500);
    EXPECT_EQ(W(20, 20), 500);
    const std::string& d = doc.CurrentDescription();
    EXPECT_NE(d.find("\r\nGewicht * 2 in Bereichsliste\r\n  "), std::string::npos) << d;

    // Outside the section: everything but its rectangle.
    SetWeighted(60, 40, 500);
    // Without the regions flag, outside refers to the section, and the region list plays no part.
    ASSERT_TRUE(Apply(kWeightOutside | kWeightScale, s));
    EXPECT_EQ(W(5, 5), 1000);
    EXPECT_EQ(W(20, 20), 500);
    EXPECT_NE(doc.CurrentDescription().find("\r\nGewicht * 2 im Ausschnitt: (10, "), std::string::npos);
}

TEST_F(Weights, PromptsAndEnablersFollowTheImage)
{
    SetWeighted(20, 10, kTag);
    WeightPrompt p;
    ASSERT_TRUE(WeightPromptFor(doc, kWeightGauss, p));
    EXPECT_EQ(p.caption, "Pixelgewichtung");
    EXPECT_EQ(p.prompt, "Pixelgewichte skalieren mit einer Gauss-Funktion,\n Skalierungsfaktor an der Rand-Mitte des "
                        "Bildes:\n -- Negativ für Skalierung mit (1 - Gauss)");
    EXPECT_DOUBLE_EQ(p.minimum, -0.999);
    // Removing takes no value, so there is nothing to prompt for.
    EXPECT_FALSE(WeightPromptFor(doc, kWeightRemove, p));
    EXPECT_TRUE(PixelWeightsEnabled(doc, kWeightDefine));
    // Scaling needs existing weights, while defining does not. The outside and regions variants
    // further need a section or a region, and neither is set yet.
    EXPECT_FALSE(PixelWeightsEnabled(doc, kWeightScale));
    EXPECT_FALSE(PixelWeightsEnabled(doc, kWeightOutside | kWeightDefine));
    EXPECT_FALSE(PixelWeightsEnabled(doc, kWeightRegions | kWeightDefine));

    SetSection(2, 5, 2, 5);
    doc.Sections().Regions().AddRegion(ImageSection{{{1, 2, 1}, {1, 2, 1}}});
    ASSERT_TRUE(WeightPromptFor(doc, kWeightOutside | kWeightDelete, p));
    EXPECT_EQ(p.caption, "Pixelgewichtung außerhalb des aktuellen Ausschnitts");
    ASSERT_TRUE(WeightPromptFor(doc, kWeightRegions | kWeightOutside | kWeightLimit, p));
    EXPECT_EQ(p.caption, "Pixelgewichtung außerhalb der Bereichsliste");
    EXPECT_TRUE(p.integer);
    EXPECT_EQ(p.maximum, 65534);
    EXPECT_TRUE(PixelWeightsEnabled(doc, kWeightRegions | kWeightDefine));
    // A region alone is not enough for scaling, as the image still has no weights.
    EXPECT_FALSE(PixelWeightsEnabled(doc, kWeightRegions | kWeightScale));
    SetWeighted(20, 10, 3);
    EXPECT_TRUE(PixelWeightsEnabled(doc, kWeightRegions | kWeightOutside | kWeightBrightness));

    // Values outside the limits are held to them.
    PixelWeightSettings s;
    // The operation code picks the field that receives the value, and that operation's limits are
    // applied first. Cut to 16 bits instead, 70000 would turn into 4464.
    SetWeightValue(s, kWeightGauss, -5);
    EXPECT_DOUBLE_EQ(s.factor, -0.999);
    SetWeightValue(s, kWeightDefine, 70000);
    EXPECT_EQ(s.fixedWeight, 65535);
}

TEST_F(Weights, EditingAnImageNotOwnedSwitchesTheListOffWithAWarning)
{
    // The attached data set's image is in force: the weights are defined on
    // a local copy, and the active list is switched off.
    const Arry shown = DocImage(8, 6, [](int, int) { return dRGB16Pixel(5, 6, 7); });
    // The local image has to go first, so that the data set's image is the one in force.
    doc.ClearImage();
    doc.Source().dataSetImage = &shown;
    doc.List().AddStrings("a.fits", 1);
    doc.List().Is_Active = true;
    PixelWeightSettings s;
    s.fixedWeight = 9;
    ASSERT_TRUE(Apply(kWeightDefine, s));
    ASSERT_EQ(questions.texts.size(), 1u);
    EXPECT_EQ(questions.texts[0], "Achtung: Die Bilderliste wurde deaktiviert!");
    EXPECT_EQ(questions.captions[0], "Bearbeitetes Bild lokal verwenden");
    EXPECT_FALSE(doc.IsImageListActive());
    EXPECT_EQ(DocPixel(doc.LocalImage(), 3, 3).Fourth(), 9);
    EXPECT_EQ(DocPixel(shown, 3, 3).Fourth(), kTag) << "the data set is not touched";
    // The document belongs to the fixture and outlives the local image, so the pointer is taken
    // back before that image is destroyed.
    doc.Source().dataSetImage = nullptr;
}

TEST_F(Weights, AGreyImageBecomesColourBeforeItGetsWeights)
{
    Arry grey;
    // One double per pixel leaves no place for a weight, so the image has to be converted before
    // one can be stored.
    const int32_t ext[2] = {6, 4};
    grey.InitN(ArryElemType::Double, 2, ext);
    ForEachDoubleElement(grey, [](double* e) { *e = 10.0; });
    doc.SetLocalImage(std::move(grey), false);
    doc.View().ownParams.format = kKindGrey88;
    PixelWeightSettings s;
    s.fixedWeight = 77;
    ASSERT_TRUE(Apply(kWeightDefine, s));
    EXPECT_EQ(doc.View().ownParams.format & kFormatKindMask, kKindRGB16);
    const dRGB16Pixel p = DocPixel(doc.LocalImage(), 2, 2);
    // A grey value of 10.0 becomes 10 * 256 = 2560 in each 16-bit colour.
    EXPECT_EQ(p.Red(), 2560);
    EXPECT_EQ(p.Blue(), 2560);
    EXPECT_EQ(p.Fourth(), 77);
}

TEST(PixelMask, ExcludesTheRectangleOrTheRegionsAtTheCursorsOrigin)
{
    RegionList regions;
    regions.AddRegion(ImageSection{{{10, 5, 1}, {20, 5, 1}}});
    const SubFieldRange section[2] = {{8, 20, 1}, {15, 20, 1}};
    PixelMask m;
    // A mask with neither rectangle nor regions excludes nothing.
    EXPECT_FALSE(m.SkipExcluded(0, 0));
    // Positions now count from the section's start (8, 15) while regions stay in image
    // coordinates, so (2, 5) means image (10, 20). Likewise (7, 9) is image x 15, just past the
    // region, and (10, 20) is image (18, 35), not the region's corner.
    m.SetRegions(&regions, section);
    EXPECT_TRUE(m.SkipExcluded(2, 5));   // image (10, 20)
    EXPECT_TRUE(m.SkipExcluded(6, 9));   // image (14, 24)
    EXPECT_FALSE(m.SkipExcluded(7, 9));
    EXPECT_FALSE(m.SkipExcluded(10, 20));
    PixelMask r;
    // A rectangle is tested in image coordinates, without an offset. It ends at 8 + 20 - 1 = 27
    // and 15 + 20 - 1 = 34, both still excluded.
    r.SetRect(section);
    EXPECT_TRUE(r.SkipExcluded(8, 15));
    EXPECT_TRUE(r.SkipExcluded(27, 34));
    EXPECT_FALSE(r.SkipExcluded(28, 34));
    EXPECT_FALSE(r.SkipExcluded(7, 20));
}

}  // namespace ORV_UNITY_ID
