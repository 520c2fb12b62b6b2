// Border fading: the ramp of a plain border, the zigzag fringe, the
// brightness limit, the zones of a section out to the image edge, the
// weights, the texts, and the command's raw and computed paths.
#include "imagedoc/BorderFade.h"

#include <gtest/gtest.h>

#include "base/Arr2DIter.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kWeight = 30000;

Arry Flat(int w, int h, uint16_t v, uint16_t fourth = dRGB16Pixel::kTag)
{
    return DocImage(w, h, [&](int, int) { return dRGB16Pixel(v, v, v, fourth); });
}

// A value scaled by j / (w + 1), as the ramp computes it.
uint16_t Ramp(uint16_t v, int j, int steps)
{
    // The order of the operations and the final cut to an integer follow the ramp. Writing v * j /
    // steps instead can land on the other side of a whole number and differ by one, and the tests
    // compare exactly.
    return static_cast<uint16_t>(v * (j * (1.0 / steps)));
}

void Fade(Arry& image, const BorderFadePlan& plan)
{
    // The iterator works on the array itself, so the caller's image is changed and a second run
    // needs a fresh one.
    Arr2DIter it;
    it.Init(&image);
    FadeBorderPixels(it, plan);
}

BorderFadePlan Plain(int32_t width)
{
    BorderFadePlan p;
    std::fill(p.zones.w, p.zones.w + 4, width);
    return p;
}

// Black pixels at the bottom of column x.
int BlackBelow(const Arry& a, int x)
{
    int n = 0;
    // The size is tested before the pixel is read, so a wholly black column ends at the image
    // height. Counting stops at the first pixel with any red, whatever lies above it.
    while (n < int(a.GetDimSize(1)) && DocPixel(a, x, n).Red() == 0)
        ++n;
    return n;
}

} // namespace

TEST(BorderFadePixels, PlainBorderRampsToOneTwentyFirstAtTheEdge)
{
    Arry image = Flat(200, 100, 42000);
    Fade(image, Plain(20));
    struct Case {
        int x, y;
        uint16_t expected;
    };
    // In a corner both ramps apply one after the other, each cutting to an integer, hence the
    // nested Ramp. Pixel (5, 10) is the 6th from the left and the 11th from the bottom: 42000 * 11
    // / 21 is 22000, and 6 / 21 of that gives 6285.
    const Case cases[] = {
        {0, 50, Ramp(42000, 1, 21)},   {19, 50, Ramp(42000, 20, 21)}, {20, 50, 42000},
        {199, 50, Ramp(42000, 1, 21)}, {180, 50, Ramp(42000, 20, 21)}, {179, 50, 42000},
        {100, 0, Ramp(42000, 1, 21)},  {100, 99, Ramp(42000, 1, 21)}, {100, 80, Ramp(42000, 20, 21)},
        {100, 20, 42000},              {0, 0, Ramp(Ramp(42000, 1, 21), 1, 21)},
        {199, 99, Ramp(Ramp(42000, 1, 21), 1, 21)}, {5, 10, Ramp(Ramp(42000, 11, 21), 6, 21)},
    };
    for (const Case& c : cases) {
        const dRGB16Pixel p = DocPixel(image, c.x, c.y);
        EXPECT_EQ(p.Red(), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ(p.Blue(), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
    }
}

TEST(BorderFadePixels, ZigzagFringeWalksFromColumnToColumn)
{
    Arry image = Flat(200, 100, 42000);
    BorderFadePlan plan = Plain(20);
    // Integer arithmetic: 475 / 100 is cut to 4. The table below holds for depth 4 only, so the
    // assertion ends the test if the numbers change.
    plan.depth = (20 - 1) * 25 / 100;
    ASSERT_EQ(plan.depth, 4);
    plan.fringe = true;
    Fade(image, plan);
    // The offset climbs from 1 to the depth and falls back to 0, which repeats every 2 * depth = 8
    // columns. It follows from x itself, not from the distance to the zone: column 20 has 20 % 8 =
    // 4 and so 3 black pixels.
    const int zigzag[8] = {1, 2, 3, 4, 3, 2, 1, 0};
    // The columns left of 20 and from 180 on belong to the side zones, whose ramps would scale
    // these values a second time.
    for (int x = 20; x < 180; ++x) {
        const int n = zigzag[x % 8];
        ASSERT_EQ(BlackBelow(image, x), n) << "column " << x;
        // The ramp starts at the fringe with 1 / (w - n + 1) and ends at the zone.
        EXPECT_EQ(DocPixel(image, x, n).Green(), Ramp(42000, 1, 21 - n)) << "column " << x;
        // The ramp is squeezed into the rows the fringe leaves. With n = 4 it has 17 steps: row 4
        // gets 1 / 17 and row 19, the last of the zone, 16 / 17.
        EXPECT_EQ(DocPixel(image, x, 19).Green(), Ramp(42000, 20 - n, 21 - n)) << "column " << x;
        EXPECT_EQ(DocPixel(image, x, 99 - n).Green(), Ramp(42000, 1, 21 - n)) << "column " << x;
        EXPECT_EQ(DocPixel(image, x, 50).Green(), 42000);
    }
}

TEST(BorderFadePixels, RandomFringeStaysInsideTheDepthAndRepeats)
{
    BorderFadePlan plan = Plain(20);
    plan.depth = 19 * 50 / 100;
    plan.fringe = plan.random = true;
    Arry a = Flat(120, 60, 42000), b = Flat(120, 60, 42000);
    // Both runs must start the generator afresh. If its state were carried over from one image to
    // the next, the second fringe would differ.
    Fade(a, plan);
    Fade(b, plan);
    std::vector<int> seen(plan.depth + 1, 0);
    for (int x = 20; x < 100; ++x) {
        const int n = BlackBelow(a, x);
        // This has to be fatal, because n is the index into seen just below and a count past the
        // depth would write outside the vector.
        ASSERT_LT(n, plan.depth) << "column " << x;
        ++seen[n];
        EXPECT_EQ(BlackBelow(b, x), n);
    }
    // At least three different offsets must turn up in the 80 columns, which rules out a constant
    // fringe and one that flips between two values.
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [](int c) { return c > 0; }), 2);

    // The generator is the classic 15-bit one started from 1.
    FringeRandom r;
    EXPECT_EQ(r.Next(), 16838);
    EXPECT_EQ(r.Next(), 5758);
    EXPECT_EQ(r.Next(), 10113);
}

TEST(BorderFadePixels, BrightPixelsStayInTheRampButNotInTheFringe)
{
    // The limit is compared with the sum of the three 16-bit channels: 50 * 3 * 256 is 38400.
    // Fractions are cut, so 0.01 gives 7.68 and then 7. At 255 the result is -1, which means no
    // limit.
    EXPECT_EQ(FadeBrightnessLimit(50.0), 38400);
    EXPECT_EQ(FadeBrightnessLimit(0.01), 7);
    EXPECT_EQ(FadeBrightnessLimit(255.0), -1);
    struct Case {
        uint16_t v;
        bool spared;
    };
    // The two greys sit on either side of the limit: 3 * 13000 = 39000 is above it and spared, 3 *
    // 12800 = 38400 only equals it and still fades.
    for (const Case& c : {Case{13000, true}, Case{12800, false}}) {
        Arry image = Flat(60, 40, c.v);
        BorderFadePlan plan = Plain(10);
        plan.depth = 3;
        plan.fringe = true;
        plan.limit = 38400;
        Fade(image, plan);
        // Column 20 has fringe offset (20 mod 6) of 1, 2, 3, 2, 1, 0: 3.
        EXPECT_EQ(BlackBelow(image, 20), 3) << c.v;
        // A zone of 10 less an offset of 3 leaves 7 rows and 8 steps, so row 3 is the first with 1
        // / 8. A spared pixel keeps its full value there although the three rows below it are
        // black.
        EXPECT_EQ(DocPixel(image, 20, 3).Red(), c.spared ? c.v : Ramp(c.v, 1, 8)) << c.v;
    }
}

TEST(BorderFadePixels, WeightsFadeInsteadOfTheColour)
{
    Arry image = Flat(40, 40, 5000, kWeight);
    BorderFadePlan plan = Plain(4);
    plan.weights = true;
    // With depth 1 the zigzag is just 1, 0: even columns lose one pixel and odd ones none, which
    // is why columns 20 and 21 are both read below.
    plan.depth = 1;
    plan.fringe = true;
    Fade(image, plan);
    for (int x : {0, 2, 20})
        for (int y : {0, 1, 3, 20}) {
            const dRGB16Pixel p = DocPixel(image, x, y);
            EXPECT_EQ(p.Red(), 5000);
            EXPECT_EQ(p.Green(), 5000);
        }
    EXPECT_EQ(DocPixel(image, 20, 0).Fourth(), 0); // column 20: the fringe's one black pixel
    EXPECT_EQ(DocPixel(image, 21, 0).Fourth(), Ramp(kWeight, 1, 5));
    EXPECT_EQ(DocPixel(image, 20, 20).Fourth(), kWeight);
}

TEST(BorderFadeZones, SectionDistancesSplitIntoOffsetAndZone)
{
    // x 50 .. 149 and y 30 .. 89 of a 200 x 100 image.
    const SubFieldRange section[2] = {{50, 100, 1}, {30, 60, 1}};
    const SubFieldRange atLeft[2] = {{0, 100, 1}, {30, 60, 1}};
    struct Case {
        const char* name;
        int32_t b;
        const SubFieldRange* s;
        BorderZones expected;
    };
    // The sides run left, right, bottom, top, and the first section lies 50, 50, 30 and 10 pixels
    // from the edges. The width is capped by that distance and the rest becomes the offset: 20 of
    // the 30 at the bottom leave 10, while the top has room for 10 and no offset. Width 0 takes
    // the whole distance.
    const Case cases[] = {
        {"no section", 20, nullptr, {{20, 20, 20, 20}, {0, 0, 0, 0}}},
        {"width 0: all the way out", 0, section, {{50, 50, 30, 10}, {0, 0, 0, 0}}},
        {"width 20 next to the section", 20, section, {{20, 20, 20, 10}, {30, 30, 10, 0}}},
        {"section at the left edge", 20, atLeft, {{0, 20, 20, 10}, {0, 80, 10, 0}}},
    };
    for (const Case& c : cases) {
        const BorderZones z = BorderFadeZones(c.b, c.s, 200, 100);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(z.w[i], c.expected.w[i]) << c.name << ", side " << i;
            EXPECT_EQ(z.o[i], c.expected.o[i]) << c.name << ", side " << i;
        }
    }
}

TEST(BorderFadeZones, OutsideTheSectionRampsToTheImageEdge)
{
    const SubFieldRange section[2] = {{50, 100, 1}, {30, 60, 1}};
    Arry image = Flat(200, 100, 42000);
    BorderFadePlan plan;
    plan.zones = BorderFadeZones(0, section, 200, 100);
    Fade(image, plan);
    // Row 60 runs through the section, so only the left ramp acts here. It is 50 pixels wide and
    // has 51 steps; column 50 is the first of the section.
    EXPECT_EQ(DocPixel(image, 0, 60).Red(), Ramp(42000, 1, 51));
    EXPECT_EQ(DocPixel(image, 49, 60).Red(), Ramp(42000, 50, 51));
    EXPECT_EQ(DocPixel(image, 50, 60).Red(), 42000);
    EXPECT_EQ(DocPixel(image, 100, 95).Red(), Ramp(42000, 5, 11));

    // With width 20 the offset beyond the zone is black.
    Arry offset = Flat(200, 100, 42000);
    plan.zones = BorderFadeZones(20, section, 200, 100);
    Fade(offset, plan);
    EXPECT_EQ(DocPixel(offset, 29, 60).Red(), 0);
    EXPECT_EQ(DocPixel(offset, 30, 60).Red(), Ramp(42000, 1, 21));
    EXPECT_EQ(DocPixel(offset, 49, 60).Red(), Ramp(42000, 20, 21));

    // A zone of width 0 at the left edge changes nothing on that side.
    const SubFieldRange atLeft[2] = {{0, 100, 1}, {0, 100, 1}};
    Arry left = Flat(200, 100, 42000);
    plan.zones = BorderFadeZones(0, atLeft, 200, 100);
    Fade(left, plan);
    EXPECT_EQ(DocPixel(left, 0, 50).Red(), 42000);
    EXPECT_EQ(DocPixel(left, 199, 50).Red(), Ramp(42000, 1, 101));
}

TEST(BorderFadeText, DescribesTheRun)
{
    FadeBorderSettings plain;
    plain.fringePercent = 0;
    plain.brightness = 255.5;
    FadeBorderSettings all;
    all.brightness = 7.5;
    all.randomFringe = true;
    // Without a section the zones come from the width alone, so an image size of 0 x 0 will do.
    const BorderZones even = BorderFadeZones(20, nullptr, 0, 0);
    const SubFieldRange section[2] = {{50, 100, 1}, {30, 60, 1}};
    const BorderZones uneven = BorderFadeZones(0, section, 200, 100);
    struct Case {
        FadeBorderSettings s;
        const BorderZones* z;
        bool weights, outside;
        const char* expected;
    };
    const Case cases[] = {
        {plain, &even, false, false, "\r\nRandabblendung 20 Pixel"},
        {FadeBorderSettings{}, &even, false, false,
         "\r\nRandabblendung 20 Pixel (Grenzhelligkeit 50), Fransentiefe 25%"},
        {all, &even, true, false,
         "\r\nRandabblendung der Gewichtung 20 Pixel (Grenzhelligkeit 7.50), Fransentiefe 25% (Zufall)"},
        {plain, &uneven, false, true,
         "\r\nRandabblendung 50, 50, 30, 10 Pixel (L,R,U,O) um <S>, Außenbereich ausgeblendet"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BorderFadeText(c.s, *c.z, c.weights, c.outside, "<S>"), c.expected);
}

class FadeCommand : public ::testing::Test {
protected:
    FadeCommand() : doc(windows.questions, &windows)
    {
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
        doc.SetLocalImage(Flat(60, 40, 42000, kWeight), false);
        doc.View().ownParams.format = kKindRGB16;
        doc.SetDescription("Bild");
    }

    // Declared before doc because doc's constructor receives its address. Members are built in
    // this order and destroyed in reverse, so the windows outlive the document.
    NewWindows windows;
    ImageDocument doc;
};

TEST_F(FadeCommand, RawDataKeepsTheSettingsAndFadesInsideTheSection)
{
    const SubFieldRange section[2] = {{10, 40, 1}, {10, 20, 1}};
    doc.Sections().Set(2, section);
    doc.Sections().SetActive(2);
    doc.View().ownParams.noiseThreshold = 0;
    FadeBorderSettings s;
    s.width = 5;
    s.fringePercent = 0;
    // This switches the brightness limit off. The pixels sum to 126000, so the default limit of
    // 50, which is 38400, would spare them all and nothing would fade.
    s.brightness = 255.9961;
    s.rawData = true;
    s.newWindow = false;
    ASSERT_EQ(FadeBorders(doc, 0, s), &doc);
    const Arry& out = doc.LocalImage();
    ASSERT_EQ(out.GetDimSize(0), 60u);
    EXPECT_EQ(DocPixel(out, 5, 20).Red(), 42000);                  // outside the section
    EXPECT_EQ(DocPixel(out, 10, 20).Red(), Ramp(42000, 1, 6));    // its left edge
    EXPECT_EQ(DocPixel(out, 14, 20).Red(), Ramp(42000, 5, 6));
    EXPECT_EQ(DocPixel(out, 10, 20).Fourth(), kWeight);
    const std::string& d = doc.CurrentDescription();
    // Searching backwards from position 0 can match only at the very start, so this also checks
    // that the old description stays in front of the new text.
    EXPECT_EQ(d.rfind("Bild\r\nRandabblendung 5 Pixel innerhalb\r\nAusschnitt: ", 0), 0u) << d;
}

TEST_F(FadeCommand, WeightModeFadesTheWeightsOfAWeightedImage)
{
    // Dim pixels: the brightness limit of 50 spares none of them.
    doc.SetLocalImage(Flat(60, 40, 5000, kWeight), false);
    FadeBorderSettings s;
    s.width = 4;
    s.fringePercent = 0;
    s.rawData = true;
    s.newWindow = false;
    ASSERT_EQ(FadeBorders(doc, 2, s), &doc);
    const Arry& out = doc.LocalImage();
    EXPECT_EQ(DocPixel(out, 0, 20).Red(), 5000);
    EXPECT_EQ(DocPixel(out, 0, 20).Fourth(), Ramp(kWeight, 1, 5));
    EXPECT_NE(doc.CurrentDescription().find("\r\nRandabblendung der Gewichtung 4 Pixel (Grenzhelligkeit 50)"),
              std::string::npos);

    // Without weights the same mode fades the colour.
    doc.SetLocalImage(Flat(60, 40, 5000), false);
    ASSERT_EQ(FadeBorders(doc, 2, s), &doc);
    EXPECT_EQ(DocPixel(doc.LocalImage(), 0, 20).Red(), Ramp(5000, 1, 5));
}

TEST_F(FadeCommand, ComputedImageGoesToANewWindowWithResetSettings)
{
    doc.View().ownParams.format = kKindRGB16;
    FadeBorderSettings s;
    s.width = 3;
    s.fringePercent = 0;
    s.brightness = 255.0;
    ImageDocument* target = FadeBorders(doc, 0, s);
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target, windows.made.get());
    EXPECT_EQ(DocPixel(doc.LocalImage(), 0, 20).Red(), 42000); // the source is untouched
    const Arry& out = target->LocalImage();
    ASSERT_EQ(out.GetDimSize(0), 60u);
    // The reference is read from the middle of the result, which a fade of width 3 cannot reach.
    // The ramp is thus checked whatever the computation makes of the source value 42000.
    const uint16_t centre = DocPixel(out, 30, 20).Red();
    EXPECT_EQ(DocPixel(out, 0, 20).Red(), Ramp(centre, 1, 4));
    EXPECT_EQ(DocPixel(out, 2, 20).Red(), Ramp(centre, 3, 4));
    EXPECT_NE(target->CurrentDescription().find("\r\nRandabblendung 3 Pixel"), std::string::npos);
}

TEST_F(FadeCommand, NothingHappensWithoutAnImage)
{
    ImageDocument empty(windows.questions, &windows);
    EXPECT_EQ(FadeBorders(empty, 0, FadeBorderSettings{}), nullptr);
    // The image is 60 x 40, so 20 is half its shorter side; -1 tells the caller that there is no
    // image.
    EXPECT_EQ(MaxFadeBorderWidth(doc), 20);
    EXPECT_EQ(MaxFadeBorderWidth(empty), -1);
}

}  // namespace ORV_UNITY_ID
