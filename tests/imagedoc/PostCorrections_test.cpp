// The star and background corrections on a document: anti-blooming of the
// image in force (colour and mosaic, nothing bright), reflex light added to
// a new or an existing dark with its description, a closed progress, and
// the surface correction shown with its master switched on.
#include "imagedoc/PostCorrections.h"

#include <gtest/gtest.h>

#include "base/ArryDim.h"
#include "base/ProgressInfo.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <cmath>
#include <string>
#include <utility>

namespace ORV_UNITY_ID {

namespace {

class PostCorrections : public ::testing::Test {
protected:
    PostCorrections() : doc(questions)
    {
        doc.View().ownParams.correctionFlags = 0x1C;
        doc.View().ownParams.rawFlags = 0;
    }
    void SetImage(Arry&& image, uint16_t format = kKindRGB16)
    {
        doc.SetLocalImage(std::move(image), false);
        doc.View().ownParams.format = format;
    }
    dRGB16Pixel Local(int x, int y) const { return PixelAt(doc.LocalImage(), x, y); }

    ScriptedImageQuestions questions;
    ImageDocument doc;
};

// A column of sky under a saturated pixel at (2, 30).
Arry Streak()
{
    return MasterImage(5, 40, [](int x, int y) {
        const uint16_t v = (x == 2 && y == 30) ? 65000 : 1000;
        return dRGB16Pixel(v, v, v);
    });
}

}  // namespace

TEST_F(PostCorrections, AntiBloomingReplacesTheImageOnlyWhenSomethingIsBright)
{
    SetImage(Streak());
    AntiBloomingParams p;
    p.decay = 0;
    const char* error = "unset";
    EXPECT_EQ(AntiBloomImage(doc, p, nullptr, nullptr, &error), 3);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Local(2, 29).Green(), 1005);
    EXPECT_EQ(Local(2, 0).Blue(), 1005);
    EXPECT_EQ(Local(1, 0).Red(), 1000);

    SetImage(Streak());
    p.tolerance = 0;
    EXPECT_EQ(AntiBloomImage(doc, p, nullptr, nullptr, &error), 0);
    EXPECT_STREQ(error, kNoBrightPixels);
    EXPECT_EQ(Local(2, 29).Green(), 1000);

    // A marked region: the walk starts in it and goes on to row 0.
    SetImage(Streak());
    p.tolerance = 15;
    const SubFieldRange region[2] = {{2, 1, 1}, {25, 10, 1}};
    EXPECT_EQ(AntiBloomImage(doc, p, region, nullptr, &error), 3);
    EXPECT_EQ(Local(2, 3).Red(), 1005);
}

TEST_F(PostCorrections, AntiBloomingWalksTheFourMosaicPlanes)
{
    // Pattern 1; one saturated sample in every plane.
    SetImage(MasterImage(8, 40, [](int x, int y) {
                 const bool star = (x == 2 || x == 3) && (y == 30 || y == 31);
                 const uint16_t v = star ? 60000 : 500;
                 return dRGB16Pixel(v, 0, 0);
             }),
             uint16_t(int(kKindRGB16) | int(kFormatBayer) | (1 << 5)));
    AntiBloomingParams p;
    p.decay = 0;
    const char* error = nullptr;
    EXPECT_EQ(AntiBloomImage(doc, p, nullptr, nullptr, &error), 4);
    for (int x : {2, 3})
        for (int y : {0, 1, 28, 29})
            EXPECT_EQ(Local(x, y).Red(), 505) << x << "," << y;
    EXPECT_EQ(Local(4, 10).Red(), 500);
}

TEST_F(PostCorrections, ReflexLightGoesIntoANewDarkWithItsDescription)
{
    SetImage(MasterImage(41, 41, [](int x, int y) {
        return (x == 20 && y == 20) ? dRGB16Pixel(65535, 65535, 65535) : dRGB16Pixel(10, 10, 10);
    }));
    ReflexParams p;
    p.radius = 4;
    p.angle = 0.0;
    p.strength = 1.0;
    ASSERT_EQ(ReflexIntoDark(doc, p, false, nullptr), nullptr);
    const Arry& dark = doc.Masters().dark.image;
    ASSERT_EQ(dark.GetDimSize(0), 41u);
    // s x V x 2^-24 x 65535 per channel at the centre: 255.99.. -> 255.
    EXPECT_EQ(PixelAt(dark, 20, 20).Red(), 255);
    EXPECT_EQ(PixelAt(dark, 24, 20).Green(), 255);
    EXPECT_EQ(PixelAt(dark, 25, 20).Blue(), 0);
    EXPECT_EQ(doc.Masters().dark.description, "Reflex(r=4,w=0,s=1,R*1,G*1,Limit=1)");

    // A second correction adds on top and extends the description.
    ASSERT_EQ(ReflexIntoDark(doc, ReflexParams::Scatter(), true, nullptr), nullptr);
    EXPECT_EQ(doc.Masters().dark.description,
              "Reflex(r=4,w=0,s=1,R*1,G*1,Limit=1) + Streukegel(r=100,Expon=4,s=0.01,R*1,G*1,Limit=1)");
}

TEST_F(PostCorrections, ReflexNeedsAChannelAndStopsOnAClosedProgress)
{
    SetImage(GreyImage(20, 20, 65535));
    doc.View().ownParams.correctionFlags = 0;
    EXPECT_STREQ(ReflexIntoDark(doc, ReflexParams::Reflex(), false, nullptr), kNoPeakVisible);
    doc.View().ownParams.correctionFlags = 0x1C;
    ClosedProgress closed;
    EXPECT_STREQ(ReflexIntoDark(doc, ReflexParams::Reflex(), false, &closed), "");
    EXPECT_TRUE(doc.Masters().dark.image.IsEmpty());
}

TEST_F(PostCorrections, SurfaceDarkIsInstalledBesideTheUnchangedImage)
{
    const int w = 90, h = 60;
    SetImage(MasterImage(w, h, [](int x, int) {
        const uint16_t v = uint16_t(2000 + 10 * x);
        return dRGB16Pixel(v, v, v);
    }));
    // One fit of the planes' white share, in this window.
    PolyCorrOptions o = PolyCorrOptions::Dark();
    o.checkBits = PolyCorrFlags::kCombine | PolyCorrFlags::kWhiteShare;
    const char* error = nullptr;
    ImageDocument* shown = PolyCorrectImage(doc, o, false, nullptr, &error);
    ASSERT_EQ(shown, &doc);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Local(45, 30).Red(), 2450);
    const Arry& dark = doc.Masters().dark.image;
    ASSERT_EQ(dark.GetDimSize(0), uint32_t(w));
    EXPECT_NEAR(PixelAt(dark, 45, 30).Red(), 2450, 1);
    EXPECT_NEAR(PixelAt(dark, 0, 59).Blue(), 2000, 1);
    EXPECT_EQ(doc.Masters().dark.description.rfind("Dark aus Polynom-Fit: Poly(1)\r\n  Poly: ", 0), 0u)
        << doc.Masters().dark.description;
    EXPECT_NE(doc.CurrentDescription().find("\r\nDark zur Untergrundkorrektur berechnet:\r\n Poly(1)"),
              std::string::npos);
    EXPECT_TRUE(doc.View().ownParams.correctionFlags & kCorrDark);
}

// The background subtraction as its dialog first opens: each colour plane
// fitted on its own (a sky whose planes differ keeps its colour balance,
// where one fit of the planes' minimum would take the same dark from all
// three), the result asked for in a new window.
TEST_F(PostCorrections, SurfaceDarkDefaultsFitEachPlaneForANewWindow)
{
    const int w = 90, h = 60;
    SetImage(MasterImage(w, h, [](int x, int y) {
        return dRGB16Pixel(uint16_t(2000 + 10 * x), uint16_t(6000 - 20 * y), uint16_t(3000 + 5 * x + 7 * y));
    }));
    PolyCorrOptions o = PolyCorrOptions::Dark();
    EXPECT_TRUE(o.Has(PolyCorrFlags::kNewWindow));
    o.checkBits &= ~PolyCorrFlags::kNewWindow;  // no window to open here
    const char* error = nullptr;
    ASSERT_EQ(PolyCorrectImage(doc, o, false, nullptr, &error), &doc);
    EXPECT_EQ(error, nullptr);
    const Arry& dark = doc.Masters().dark.image;
    ASSERT_EQ(dark.GetDimSize(0), uint32_t(w));
    for (const auto& [x, y] : {std::pair{45, 30}, std::pair{3, 57}, std::pair{80, 4}}) {
        const dRGB16Pixel d = PixelAt(dark, x, y);
        EXPECT_NEAR(d.Red(), 2000 + 10 * x, 1) << x << "," << y;
        EXPECT_NEAR(d.Green(), 6000 - 20 * y, 1) << x << "," << y;
        EXPECT_NEAR(d.Blue(), 3000 + 5 * x + 7 * y, 1) << x << "," << y;
    }
}

TEST_F(PostCorrections, AFailedSurfaceFitChangesNothing)
{
    SetImage(GreyImage(30, 20, 40000));
    PolyCorrOptions o = PolyCorrOptions::Flat();
    o.limit = 10.0;
    const char* error = nullptr;
    EXPECT_EQ(PolyCorrectImage(doc, o, true, nullptr, &error), nullptr);
    EXPECT_STREQ(error, "Der Polynomfit konnte nicht durchgeführt werden!\r\nMöglicherweise wurde die "
                        "Helligkeitsgrenze zu niedrig\noder die Gewichtungsgrenze zu hoch gewählt.");
    EXPECT_TRUE(doc.Masters().flat.image.IsEmpty());
    // No channel switched on: nothing at all.
    doc.View().ownParams.correctionFlags = 0;
    EXPECT_EQ(PolyCorrectImage(doc, o, true, nullptr, &error), nullptr);
    EXPECT_EQ(error, nullptr);
}

}  // namespace ORV_UNITY_ID
