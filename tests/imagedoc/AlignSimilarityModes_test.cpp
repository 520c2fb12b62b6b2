// The similarity modes of the alignment ("frei, isotrop" and "einrasten")
// on seeded star fields written as FITS files with known sub-pixel shifts
// and rotations up to one degree: the least-squares similarity fit brings
// every frame well within 0.005 px (mean over a grid of points) of the
// generator's transform.
#include "imagedoc/AlignJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "align/Trans.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSide = 1024;
constexpr int kTurnedFrames = 8;

class AlignSimilarityModes : public testing::TestWithParam<int> {};

TEST_P(AlignSimilarityModes, ReachTheGeneratorsTransforms)
{
    const int mode = GetParam();
    const double half = kSide / 2;
    const std::vector<FieldStar> catalogue = StarCatalogue(815, 360, 490.0, 1000.0, 5.0);
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> shift(-20.0, 20.0), turn(-1.0, 1.0);
    ImageList list;
    std::vector<TRANS> truths;
    for (int f = 0; f <= kTurnedFrames; ++f) {
        TRANS truth;
        truth.SetRotScale(f ? shift(rng) : 0.0, f ? shift(rng) : 0.0, f ? turn(rng) * M_PI / 180.0 : 0.0, 1.0);
        StarField field(kSide, kSide, 1000.0, 5.0, 2000u + uint32_t(f));
        for (FieldStar s : catalogue) {
            TransApply(truth, s.x, s.y, 1);
            if (std::fabs(s.x) < half - 8 && std::fabs(s.y) < half - 8) {
                s.x += half, s.y += half;
                field.AddStar(s);
            }
        }
        const StarPlane plane = field.Render();
        const std::string path = TestTempPath("similarity_" + std::to_string(mode) + "_" + std::to_string(f) + ".fits");
        ASSERT_EQ(WriteFitsPlanes(path.c_str(), kSide, kSide, 1, false, false, [&](int, void* samples) {
            std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSide * kSide);
        }, nullptr), nullptr);
        list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        list.PutEntry(f, e);
        truths.push_back(truth);
    }
    list.Master_Index = 0;

    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&list);
    doc.Alignment().matchSettings.scalingMode = static_cast<int16_t>(mode);
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    ImageFileIter iter;
    ASSERT_TRUE(iter.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << iter.ErrorText();
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    ASSERT_GE(doc.Alignment().masterStars.DetectInImage(*iter.GetArray(), 0, nullptr, false), 300);
    AlignJob job(doc.View().ownParams, list);
    job.settings = doc.Alignment().matchSettings;
    job.masterStars = doc.Alignment().masterStars;
    job.window = &doc;
    job.Prepare();
    ASSERT_EQ(job.ToAlign(), kTurnedFrames);
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    ASSERT_EQ(job.Aligned(), kTurnedFrames);
    job.Finish(StepFinished);

    double sum = 0.0;
    for (int f = 1; f <= kTurnedFrames; ++f) {
        const TRANS& fitted = list.GetEntry(f).Trans;
        double frameSum = 0.0;
        int points = 0;
        for (double x = -half; x <= half; x += kSide / 16.0)
            for (double y = -half; y <= half; y += kSide / 16.0) {
                double fx = x, fy = y, tx = x, ty = y;
                TransApply(fitted, fx, fy, 1);
                TransApply(truths[size_t(f)], tx, ty, 1);
                frameSum += std::hypot(fx - tx, fy - ty);
                ++points;
            }
        sum += frameSum / points;
    }
    const double mean = sum / kTurnedFrames;
    std::cout << "[ accuracy ] scale mode " << mode << ": mean grid error " << mean << " px\n";
    // The least-squares fit reaches about 0.0012 px (free) and 0.0010 px
    // (snapped) here; averaging the angles of star pairs gave 0.0030 and
    // 0.0020 px.
    EXPECT_LE(mean, 0.0015);
}

} // namespace

// One suite each, so each runs on its own within the time limit.
INSTANTIATE_TEST_SUITE_P(FreeIsotropic, AlignSimilarityModes, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Snapped, AlignSimilarityModes, testing::Values(2));

}  // namespace ORV_UNITY_ID
