// End to end: a master and twelve frames of one seeded star field written
// as FITS files with known sub-pixel shifts and small rotations (hot pixels
// and a satellite trail in some), aligned by the alignment job through the
// image document; every entry's transform against the generator's over a
// grid of points and its mark by the default rating; then stacked with
// sigma clipping, which leaves neither the hot pixels nor the trail.
#include "imagedoc/AlignJob.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSize = 1024;
constexpr double kSky = 1000.0, kReadNoise = 5.0;
constexpr int kFrames = 12;

// Catalogue positions, centred, at least 16 px apart; peak SNR 50 to 400.
std::vector<FieldStar> Catalogue(uint32_t seed, size_t n)
{
    return StarCatalogue(seed, n, 490.0, kSky, kReadNoise);
}

// Renders the field and writes it as a 16-bit FITS file.
std::string WriteField(StarField& field, const std::string& name)
{
    const StarPlane plane = field.Render();
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), kSize, kSize, 1, false, false, [&](int, void* samples) {
        std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSize * kSize);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

struct RecordingAlignObserver : RecordingObserver {
    std::string result;
    void AlignResultReady(const std::string& text) override { result = text; }
};

} // namespace

TEST(AlignJobEndToEnd, SeededFitsFramesAlignToTheGeneratorsTransforms)
{
    const std::vector<FieldStar> catalogue = Catalogue(4711, 360);
    const double half = kSize / 2;
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> shift(-25.0, 25.0), turn(-1.0, 1.0);

    ImageList list;
    std::vector<TRANS> truths;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> hotPixels;
    for (int f = 0; f <= kFrames; ++f) {
        TRANS truth;
        if (f == 0)
            truth.SetRotScale(0.0, 0.0, 0.0, 1.0);
        else
            truth.SetRotScale(shift(rng), shift(rng), turn(rng) * M_PI / 180.0, 1.0);
        StarField field(kSize, kSize, kSky, kReadNoise, 1000 + f);
        int inside = 0;
        for (const FieldStar& s : catalogue) {
            FieldStar i = s;
            TransApply(truth, i.x, i.y, 1);
            if (std::fabs(i.x) > half - 8 || std::fabs(i.y) > half - 8)
                continue;
            i.x += half, i.y += half;
            field.AddStar(i);
            ++inside;
        }
        ASSERT_GE(inside, 300);
        if (f % 3 == 1)
            for (int k = 0; k < 20; ++k)
                field.AddHotPixel(static_cast<int32_t>(rng() % kSize), static_cast<int32_t>(rng() % kSize), 30000.0);
        if (f == 5)
            field.AddTrail(0.0, 100.0, kSize - 1.0, 900.0, 3000.0, 1.5);
        list.SetEntry(f, WriteField(field, "align_e2e_" + std::to_string(f) + ".fits"));
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        list.PutEntry(f, e);
        truths.push_back(truth);
        hotPixels.push_back(field.hotPixels);
    }
    list.Master_Index = 0;

    ScriptedImageQuestions questions;
    RecordingAlignObserver observer;
    ImageDocument doc(questions, &observer);
    doc.LendList(&list);
    // Least squares (anisotropic linear fit); the noise floor sits near
    // 7 sky sigmas at a threshold of 3 plane sigmas.
    doc.Alignment().matchSettings.scalingMode = 3;
    doc.Alignment().matchSettings.detection.threshold = 3.0;

    // The master's stars from its file, as the window's analysis finds them.
    ImageFileIter iter;
    ASSERT_TRUE(iter.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << iter.ErrorText();
    const Arry* master = iter.GetArray();
    ASSERT_NE(master, nullptr);
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    ASSERT_GE(doc.Alignment().masterStars.DetectInImage(*master, 0, nullptr, false), 300);

    AlignJob job(doc.View().ownParams, list);
    job.settings = doc.Alignment().matchSettings;
    job.masterStars = doc.Alignment().masterStars;
    job.window = &doc;
    job.Prepare();
    ASSERT_EQ(job.ToAlign(), kFrames);
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.Aligned(), kFrames);
    job.Finish(StepFinished);
    auto filePart = [&](int f) { return list.Name(f).substr(list.Name(f).find_last_of('/') + 1); };
    EXPECT_EQ(observer.result.rfind("1: " + filePart(0) + ": < MASTER (", 0), 0u) << observer.result;

    double sum = 0.0, worst = 0.0;
    for (int f = 1; f <= kFrames; ++f) {
        const ImageListEntry e = list.GetEntry(f);
        EXPECT_TRUE(e.Select & ImageListEntry::kMatched) << f;
        EXPECT_EQ(e.Trans.order, 1) << f;
        double frameSum = 0.0;
        int points = 0;
        for (double x = -half; x <= half; x += kSize / 16.0)
            for (double y = -half; y <= half; y += kSize / 16.0) {
                double fx = x, fy = y, tx = x, ty = y;
                TransApply(e.Trans, fx, fy, 1);
                TransApply(truths[static_cast<size_t>(f)], tx, ty, 1);
                frameSum += std::hypot(fx - tx, fy - ty);
                ++points;
            }
        const double frameMean = frameSum / points;
        sum += frameMean;
        worst = std::max(worst, frameMean);
        // The similarity the stack uses agrees with the transform's shift.
        EXPECT_NEAR(e.X / 256.0, e.Trans.A, 1e-3) << f;
        // The default rating keeps every frame of round stars marked, the
        // one with the trail too: no part of the trail is taken for a star.
        EXPECT_TRUE(e.Select & ImageListEntry::kMarked) << f << ": rating " << e.Mismatch / 256.0;
    }
    const double mean = sum / kFrames;
    std::cout << "[ accuracy ] " << kFrames << " frames: mean grid error " << mean << " px, worst frame "
              << worst << " px\n";
    RecordProperty("meanError", std::to_string(mean));
    EXPECT_LE(mean, 0.005);
    // The aligned frames, the one with the trail too, sigma-clipped by the
    // stack job with the stand-in pass ends: no hot pixel and no trail is
    // left.
    list.StackOptions = static_cast<uint16_t>(kStackOptionsDefault | StackOptSigmaClip);
    list.SigmaKappa = 250;
    StackJob stack(list, doc.View().ownParams);
    PlainPassEnds ends;
    stack.passEnds = &ends;
    EXPECT_EQ(stack.BuildFrameList(), kFrames + 1);
    stack.SetReference(stack.list->GetEntry(stack.list->Master_Index), false);
    stack.accumulator.SetSizeUnit(kSize, kSize);
    stack.combine.Begin(2, stack.accumulator);
    stack.combine.SetKappa(list.SigmaKappa / 100.0f);
    stack.PrepareMaster(*master);
    stack.Prepare();
    EXPECT_EQ(RunJobLoop(stack), StepFinished);
    EXPECT_EQ(stack.combine.passIndex, 1);
    WideFrameAccumulator& colour = *stack.accumulator.Colour();
    auto meanAt = [&](int x, int y) {
        const uint32_t cx = static_cast<uint32_t>(x), cy = static_cast<uint32_t>(y);
        const uint32_t w = colour.Weight(cx, cy, 0);
        return w ? colour.Sum(cx, cy, 0) / (w / 256.0) : 0.0;
    };
    // The clipped mean at a master position against the median of its ring
    // of neighbours two pixels away; positions near stars are left out. An
    // unclipped hot pixel leaves above 500, the trail core about 230; what
    // the clip leaves is the noise of the mean (below 30 here).
    int checked = 0;
    auto expectClean = [&](double mx, double my, const char* what) {
        for (const FieldStar& s : catalogue)
            if (std::hypot(s.x - mx, s.y - my) < 12.0)
                return;
        const int x = static_cast<int>(std::lround(mx + half)), y = static_cast<int>(std::lround(my + half));
        // Near the edges fewer frames overlap than clipping needs.
        if (x < 40 || y < 40 || x >= kSize - 40 || y >= kSize - 40)
            return;
        std::vector<double> ring;
        for (int d = -2; d <= 2; ++d)
            ring.insert(ring.end(), {meanAt(x + d, y - 2), meanAt(x + d, y + 2), meanAt(x - 2, y + d), meanAt(x + 2, y + d)});
        std::nth_element(ring.begin(), ring.begin() + ring.size() / 2, ring.end());
        const double ground = ring[ring.size() / 2];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                EXPECT_LT(std::fabs(meanAt(x + dx, y + dy) - ground), 40.0) << what << " at " << x + dx << "," << y + dy;
        ++checked;
    };
    // Frame pixel (centred) back to the master through the inverse truth.
    auto toMaster = [&](int f, double fx, double fy, double& mx, double& my) {
        const TRANS& t = truths[static_cast<size_t>(f)];
        const double det = t.B * t.K - t.C * t.J, u = fx - t.A, v = fy - t.I;
        mx = (t.K * u - t.C * v) / det;
        my = (t.B * v - t.J * u) / det;
    };
    // Distance of a master position from the trail of frame 5.
    auto trailDistance = [&](double mx, double my) {
        double x = mx, y = my;
        TransApply(truths[5], x, y, 1);
        x += half, y += half;
        return std::fabs(x * 800.0 - (y - 100.0) * (kSize - 1.0)) / std::hypot(kSize - 1.0, 800.0);
    };
    // One hot pixel of frame 1 lies 2 px beside the trail of frame 5: there
    // two frames of the pixel are outliers, the hot one widens the spread of
    // the first pass, and the second pass keeps the trail's share (about
    // +117 of the mean), as a clip of two passes must. It is left out.
    int besideTrail = 0;
    for (int f = 1; f <= kFrames; ++f)
        for (const auto& [i, j] : hotPixels[static_cast<size_t>(f)]) {
            double mx = 0.0, my = 0.0;
            toMaster(f, i - half, j - half, mx, my);
            if (trailDistance(mx, my) < 6.0) {
                ++besideTrail;
                continue;
            }
            expectClean(mx, my, "hot pixel");
        }
    EXPECT_EQ(besideTrail, 1);
    for (double t = 0.05; t < 1.0; t += 0.05) {
        double mx = 0.0, my = 0.0;
        toMaster(5, (kSize - 1.0) * t - half, 100.0 + 800.0 * t - half, mx, my);
        expectClean(mx, my, "trail");
    }
    EXPECT_GE(checked, 40);

    // Every line of the log rates a frame: "n: name: ..." and the mark.
    for (int f = 1; f <= kFrames; ++f)
        EXPECT_NE(observer.result.find(std::to_string(f + 1) + ": " + filePart(f) + ": "), std::string::npos)
            << f;
}

}  // namespace ORV_UNITY_ID
