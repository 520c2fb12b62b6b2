// The reflex and scatter light of one marked star: a synthetic saturated
// star is fitted, its light goes into a new dark (only inside the window
// around the star) when the report is answered Yes, No keeps the dark and
// goes on to the next star's tool, Cancel ends; a region without a peak
// asks to try again; a closed progress and an image without a shown
// channel change nothing.
#include "imagedoc/PeakReflex.h"

#include <gtest/gtest.h>

#include "base/ArryDim.h"
#include "base/ProgressInfo.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/PostCorrections.h"

#include "DocTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

class Answers : public PeakReflexQuestions {
public:
    explicit Answers(Answer a) : answer(a) {}
    Answer AskReport(const std::string& text) override
    {
        texts.push_back(text);
        return answer;
    }
    Answer answer;
    std::vector<std::string> texts;
};

constexpr int kW = 120, kH = 100, kStarX = 40, kStarY = 60;

// A star of height 120000 above a sky of 1000, clipped at 65535.
Arry SaturatedStar()
{
    return MasterImage(kW, kH, [](int x, int y) {
        const double r2 = double((x - kStarX) * (x - kStarX) + (y - kStarY) * (y - kStarY));
        const uint16_t v = uint16_t(std::min(65535.0, 1000.0 + 120000.0 * std::exp(-r2 / 9.0)));
        return dRGB16Pixel(v, v, v);
    });
}

class PeakReflex : public ::testing::Test {
protected:
    PeakReflex() : doc(questions)
    {
        doc.View().ownParams.correctionFlags = 0x1C;
        doc.View().ownParams.rawFlags = MasterSet::kRawDark;
        doc.SetLocalImage(SaturatedStar(), false);
        doc.View().ownParams.format = kKindRGB16;
        region[0] = SubFieldRange{kStarX - 6, 13, 1};
        region[1] = SubFieldRange{kStarY - 6, 13, 1};
    }

    bool HasDark() const { return !doc.Masters().dark.image.IsEmpty(); }
    dRGB16Pixel Dark(int x, int y) const { return PixelAt(doc.Masters().dark.image, x, y); }

    ScriptedImageQuestions questions;
    ImageDocument doc;
    SubFieldRange region[2];
};

}  // namespace

TEST_F(PeakReflex, YesAddsTheModelLightInsideTheWindowOnly)
{
    ReflexParams p = ReflexParams::Reflex();
    p.radius = 8;
    p.angle = 0.0;
    p.extrapolatedOnly = 0;
    Answers answers(PeakReflexQuestions::Yes);
    const char* error = nullptr;
    EXPECT_EQ(CorrectPeakReflex(doc, region, 0, p, nullptr, answers, &error), 18);
    EXPECT_EQ(error, nullptr);
    ASSERT_EQ(answers.texts.size(), 1u);
    const std::string& report = answers.texts[0];
    const std::string ask = "\n\nPeak korrigieren?";
    ASSERT_GT(report.size(), ask.size());
    EXPECT_EQ(report.substr(report.size() - ask.size()), ask) << report;
    EXPECT_NE(report.find("\nR: "), std::string::npos);
    ASSERT_TRUE(HasDark());
    EXPECT_FALSE(doc.View().ownParams.rawFlags & MasterSet::kRawDark);
    // The disc light is largest at the star and falls off symmetrically.
    const dRGB16Pixel centre = Dark(kStarX, kStarY);
    EXPECT_GT(centre.Red(), 0);
    EXPECT_NEAR(centre.Red(), centre.Blue(), 1);
    EXPECT_NEAR(Dark(kStarX - 5, kStarY).Red(), Dark(kStarX + 5, kStarY).Red(), 1);
    EXPECT_NEAR(Dark(kStarX, kStarY - 5).Green(), Dark(kStarX, kStarY + 5).Green(), 1);
    EXPECT_GE(centre.Red(), Dark(kStarX + 5, kStarY).Red());
    // Window: R + 3 + 7 = 18 pixels on each side of the centre.
    EXPECT_EQ(Dark(kStarX + 19, kStarY).Red(), 0);
    EXPECT_EQ(Dark(kStarX, kStarY - 19).Red(), 0);
    EXPECT_EQ(Dark(2, 2).Red(), 0);
    // The image itself stays.
    EXPECT_EQ(PixelAt(doc.LocalImage(), kStarX, kStarY).Red(), 65535);
}

TEST_F(PeakReflex, TheReflexMovesAwayFromTheImageCentre)
{
    ReflexParams p = ReflexParams::Reflex();
    p.radius = 4;
    p.angle = 0.2;  // 20 px off centre: 4 px further out
    p.extrapolatedOnly = 0;
    Answers answers(PeakReflexQuestions::Yes);
    const char* error = nullptr;
    ASSERT_EQ(CorrectPeakReflex(doc, region, 0, p, nullptr, answers, &error), 18);
    // Centre (60, 50): the star at (40, 60) reflects towards (36, 62).
    EXPECT_GT(Dark(36, 62).Red(), Dark(44, 58).Red());
    EXPECT_EQ(Dark(48, 60).Red(), 0);
}

TEST_F(PeakReflex, NoKeepsTheDarkAndCancelEnds)
{
    const ReflexParams p = ReflexParams::Scatter();
    const char* error = nullptr;
    Answers no(PeakReflexQuestions::No);
    EXPECT_EQ(CorrectPeakReflex(doc, region, 10, p, nullptr, no, &error), 28);
    EXPECT_FALSE(HasDark());
    Answers cancel(PeakReflexQuestions::Cancel);
    EXPECT_EQ(CorrectPeakReflex(doc, region, 11, p, nullptr, cancel, &error), -1);
    EXPECT_FALSE(HasDark());
    EXPECT_EQ(doc.View().ownParams.rawFlags, MasterSet::kRawDark);
}

TEST_F(PeakReflex, WithoutAPeakTheBoxAsksToTryAgain)
{
    doc.SetLocalImage(GreyDocImage(kW, kH, 0), false);
    const char* error = nullptr;
    Answers yes(PeakReflexQuestions::Yes);
    EXPECT_EQ(CorrectPeakReflex(doc, region, 0, ReflexParams::Reflex(), nullptr, yes, &error), 18);
    ASSERT_EQ(yes.texts.size(), 1u);
    EXPECT_NE(yes.texts[0].find("\n\nNochmal versuchen?"), std::string::npos);
    Answers no(PeakReflexQuestions::No);
    EXPECT_EQ(CorrectPeakReflex(doc, region, 1, ReflexParams::Reflex(), nullptr, no, &error), -1);
    EXPECT_FALSE(HasDark());
}

TEST_F(PeakReflex, AClosedProgressOrNoChannelChangesNothing)
{
    const char* error = nullptr;
    Answers yes(PeakReflexQuestions::Yes);
    ClosedProgress closed;
    EXPECT_EQ(CorrectPeakReflex(doc, region, 0, ReflexParams::Reflex(), &closed, yes, &error), -1);
    EXPECT_TRUE(yes.texts.empty());
    EXPECT_FALSE(HasDark());
    doc.View().ownParams.correctionFlags = 0;
    EXPECT_EQ(CorrectPeakReflex(doc, region, 0, ReflexParams::Reflex(), nullptr, yes, &error), -1);
    EXPECT_STREQ(error, kNoPeakVisible);
}

}  // namespace ORV_UNITY_ID
