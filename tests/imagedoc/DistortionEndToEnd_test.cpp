// End to end: an undistorted master and twelve frames of one seeded star
// field seen through one barrel distortion (3 px at the corners), each with
// its own shift and rotation, written as FITS files. Aligned with third
// order, the template is taken from one frame's alignment and the frames
// aligned again with it by the alignment job: the model the job fits
// (correction of the frame's stars, then the linear part) meets the
// generated stars across the field, where a plain linear alignment misses
// the corners.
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
#include "align/StarList.h"
#include "align/Trans.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/DistortionTemplate.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSize = 512;
constexpr double kHalf = kSize / 2.0;
constexpr double kSky = 1000.0, kReadNoise = 5.0;
constexpr int kFrames = 12;
// Barrel: u (1 + k |u|^2), 3 px at the corners.
const double kBarrel = 3.0 / std::pow(kHalf * std::sqrt(2.0), 3);

void Barrel(double& x, double& y)
{
    const double f = 1.0 + kBarrel * (x * x + y * y);
    x *= f;
    y *= f;
}

// Where the generator put the image of master point (x, y) in frame f.
void Truth(const TRANS& linear, double& x, double& y)
{
    TransApply(linear, x, y, 1);
    Barrel(x, y);
}

struct Series {
    ImageList list;
    std::vector<TRANS> linear;  // per frame, frame 0 the master
};

Series WriteSeries()
{
    const std::vector<FieldStar> catalogue = StarCatalogue(2024, 160, kHalf - 10.0, kSky, kReadNoise);
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> shift(-12.0, 12.0), turn(-0.4, 0.4);
    Series out;
    for (int f = 0; f <= kFrames; ++f) {
        TRANS t;
        // Frame 1, which gives the template, lies nearly on the master.
        if (f == 1)
            t.SetRotScale(0.3, -0.2, 0.0, 1.0);
        else if (f > 1)
            t.SetRotScale(shift(rng), shift(rng), turn(rng) * M_PI / 180.0, 1.0);
        StarField field(kSize, kSize, kSky, kReadNoise, 700 + f);
        for (const FieldStar& s : catalogue) {
            FieldStar i = s;
            if (f > 0)
                Truth(t, i.x, i.y);
            if (std::fabs(i.x) > kHalf - 8 || std::fabs(i.y) > kHalf - 8)
                continue;
            i.x += kHalf, i.y += kHalf;
            field.AddStar(i);
        }
        const StarPlane plane = field.Render();
        const std::string path = TestTempPath("distortion_e2e_" + std::to_string(f) + ".fits");
        EXPECT_EQ(WriteFitsPlanes(path.c_str(), kSize, kSize, 1, false, false, [&](int, void* samples) {
            std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSize * kSize);
        }, nullptr), nullptr);
        out.list.SetEntry(f, path);
        ImageListEntry e = GetDefaultEntry();
        e.Number = f;
        out.list.PutEntry(f, e);
        out.linear.push_back(t);
    }
    out.list.Master_Index = 0;
    out.list.Is_Active = true;
    return out;
}

void RunAlignment(ImageDocument& doc, const Arry* distortionTemplate)
{
    AlignJob job(doc.View().ownParams, doc.List());
    job.settings = doc.Alignment().matchSettings;
    job.masterStars = doc.Alignment().masterStars;
    job.window = &doc;
    if (distortionTemplate)
        job.distortionTemplate.AssignCopy(*distortionTemplate, 0);
    job.Prepare();
    ASSERT_EQ(job.ToAlign(), kFrames);
    EXPECT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.Aligned(), kFrames);
    job.Finish(StepFinished);
}

struct Misfit {
    double rms = 0.0;     // over a grid across the field
    double corner = 0.0;  // largest at the four corners
};

// How far the job's model of entry e misses the generated stars: the
// generated position corrected as the job corrects a frame's stars, against
// the entry's linear part of the master point.
Misfit Measure(const ImageListEntry& e, const TRANS& linear)
{
    std::vector<std::pair<double, double>> points;
    const double edge = kHalf - 12.0;
    for (double x = -edge; x <= edge + 1e-9; x += edge / 8)
        for (double y = -edge; y <= edge + 1e-9; y += edge / 8)
            points.emplace_back(x, y);
    StarList generated;
    generated.Allocate(static_cast<int32_t>(points.size()));
    for (size_t k = 0; k < points.size(); ++k) {
        StarRecord& s = generated.Star(static_cast<int32_t>(k));
        s = StarRecord{};
        s.x = points[k].first, s.y = points[k].second;
        Truth(linear, s.x, s.y);
    }
    generated.ApplyDistortion(e.Trans);
    Misfit m;
    for (size_t k = 0; k < points.size(); ++k) {
        double x = points[k].first, y = points[k].second;
        TransApply(e.Trans, x, y, 1);
        const StarRecord& s = generated.Star(static_cast<int32_t>(k));
        const double d = std::hypot(s.x - x, s.y - y);
        m.rms += d * d;
        if (std::fabs(points[k].first) > edge - 1e-9 && std::fabs(points[k].second) > edge - 1e-9)
            m.corner = std::max(m.corner, d);
    }
    m.rms = std::sqrt(m.rms / static_cast<double>(points.size()));
    return m;
}

} // namespace

TEST(DistortionEndToEnd, TemplateFromOneFrameAlignsTheBarrelSeries)
{
    Series s = WriteSeries();
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&s.list);
    doc.Alignment().matchSettings.scalingMode = 3;
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    // Every run aligns every frame again.
    doc.Alignment().matchSettings.flags &= ~static_cast<uint32_t>(MatchFlagSkipMarked | MatchFlagSkipAligned);
    ImageFileIter iter;
    ASSERT_TRUE(iter.Open(s.list.Name(0).c_str(), 0, true, FileKindUnknown)) << iter.ErrorText();
    ASSERT_NE(iter.GetArray(), nullptr);
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    ASSERT_GE(doc.Alignment().masterStars.DetectInImage(*iter.GetArray(), 0, nullptr, false), 100);

    // Linear only: the corners are missed.
    RunAlignment(doc, nullptr);
    double linearCorner = 0.0;
    for (int f = 1; f <= kFrames; ++f)
        linearCorner = std::max(linearCorner, Measure(s.list.GetEntry(f), s.linear[size_t(f)]).corner);

    // Third order, and the template from frame 1 (entry 2 of the list).
    doc.Alignment().matchSettings.flags |= MatchFlagThirdOrder;
    RunAlignment(doc, nullptr);
    for (int f = 1; f <= kFrames; ++f)
        ASSERT_EQ(s.list.GetEntry(f).Trans.order, 3) << f;
    questions.integers = {2};
    questions.answers = {MasterQuestions::Cancel};
    EXPECT_EQ(doc.Distortion().FromAlignment(), DistortionTemplate::Use::None);
    ASSERT_TRUE(doc.Distortion().Has());

    // Linear with the template.
    doc.Alignment().matchSettings.flags &= ~static_cast<uint32_t>(MatchFlagThirdOrder);
    const Arry distortionTemplate = [&] {
        Arry a;
        a.AssignCopy(doc.Distortion().Array(), 0);
        return a;
    }();
    RunAlignment(doc, &distortionTemplate);
    double worstRms = 0.0, sumRms = 0.0;
    for (int f = 1; f <= kFrames; ++f) {
        const ImageListEntry e = s.list.GetEntry(f);
        EXPECT_EQ(e.Trans.order, 4) << f;
        const Misfit m = Measure(e, s.linear[size_t(f)]);
        worstRms = std::max(worstRms, m.rms);
        sumRms += m.rms;
    }
    std::cout << "[ accuracy ] barrel series with template: mean rms " << sumRms / kFrames << " px, worst "
              << worstRms << " px; linear alone: worst corner " << linearCorner << " px\n";
    EXPECT_LE(worstRms, 0.02);
    EXPECT_GT(linearCorner, 0.5);
}

}  // namespace ORV_UNITY_ID
